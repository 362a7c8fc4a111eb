#include "driver/RunContext.h"

#include "changes/ChangeTypes.h"
#include "files/Walker.h"

namespace stampra {

RunContext::RunContext(Platform& p) : platform(p) {}
RunContext::~RunContext() = default;

void RunContext::consoleWrite(std::string_view text) { platform.console().write(text); }

void RunContext::consoleWriteLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    platform.console().write(line);
}

void RunContext::stdoutLine(std::string_view line) { platform.console().stdoutLine(line); }

void RunContext::reportError(std::string_view call, uint32_t code) {
    std::string line = "Error with ";
    line += call;
    line += " - ";
    line += platform.env().systemErrorText(code);
    consoleWriteLine(line);
    failureReported = true;
}

}  // namespace stampra
