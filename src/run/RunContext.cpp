#include "run/RunContext.h"

#include "base/Text.h"
#include "run/Change.h"
#include "run/WalkedFolders.h"

namespace stampra {

RunContext::RunContext(Platform& p) : platform(p) {}
RunContext::~RunContext() = default;

// On a terminal the names in a text are shown escaped; anywhere else they are written exactly,
// so that a redirected result names the very entry.
void RunContext::consoleWrite(std::string_view text) {
    Console& console = platform.console();
    if (console.consoleIsTerminal()) console.write(ShownOnTerminal(text, true));
    else console.write(text);
}

void RunContext::consoleWriteLine(std::string_view text) {
    std::string line(text);
    line += '\n';
    consoleWrite(line);
}

void RunContext::stdoutLine(std::string_view line) {
    Console& console = platform.console();
    // One result is one line: a line end inside it is a name's, and is shown escaped too.
    if (console.stdoutIsTerminal()) console.stdoutLine(ShownOnTerminal(line, false));
    else console.stdoutLine(line);
}

void RunContext::reportError(std::string_view call, uint32_t code, std::string_view subject) {
    std::string line = "Error with ";
    line += call;
    line += " - ";
    // Before the system's text, which may end in a line break of its own.
    if (!subject.empty()) {
        line += subject;
        line += " - ";
    }
    line += platform.env().systemErrorText(code);
    consoleWriteLine(line);
    markFailed();
}

}  // namespace stampra
