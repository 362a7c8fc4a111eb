#include "run/RunContext.h"

#include "base/Text.h"
#include "run/Change.h"
#include "run/WalkedFolders.h"

namespace stampra {

RunContext::RunContext(Platform& p) : platform(p) {}
RunContext::~RunContext() = default;

// On a terminal the names in a text are shown escaped; anywhere else they are written exactly,
// so that a redirected result names the very entry.
namespace {
constexpr uint64_t kFirstDrawAfter = 5000000;  // half a second: short runs show nothing
constexpr uint64_t kRedrawEvery = 2500000;     // four times a second at most
}  // namespace

void RunContext::drawProgress() {
    Console& console = platform.console();
    if (progress_.state == 0) {
        // Results on the terminal tell the progress already; a quiet run wants nothing said.
        progress_.state = console.consoleIsTerminal() && !console.stdoutIsTerminal() && !settings.quiet ? 1 : -1;
        progress_.start = platform.clock().utcNow().value;
    }
    if (progress_.state < 0) return;
    const uint64_t now = platform.clock().utcNow().value;
    if (now < progress_.start + kFirstDrawAfter || now < progress_.lastDraw + kRedrawEvery) return;
    progress_.lastDraw = now;
    const uint64_t perSecond = progress_.entries * 10000000 / (now - progress_.start);
    std::string line = std::to_string(progress_.entries) + " entries done, " + std::to_string(perSecond) +
                       " entries per second";
    const size_t width = line.size();
    // Blanks over what a longer line before left.
    if (width < progress_.width) line.append(progress_.width - width, ' ');
    console.write("\r" + line);
    progress_.width = width;
}

void RunContext::endProgress() {
    if (progress_.width == 0) return;
    const size_t width = progress_.width;
    progress_.width = 0;
    platform.console().write("\r" + std::string(width, ' ') + "\r");
}

void RunContext::consoleWrite(std::string_view text) {
    endProgress();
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
