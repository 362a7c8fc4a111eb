// A program that links the unhandled-error report and fails on purpose, in the way its first
// argument names, so that the report and the exit code can be checked from outside. "keys"
// reads key presses through the real console and prints their codes.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/Error.h"
#include "driver/WinErrTrap.h"
#include "platform/SystemPlatform.h"

namespace {

volatile int gSink = 0;

// Recursion that no optimiser can turn into a loop.
int Deeper(int depth) {
    volatile char frame[1024];
    frame[depth % 1024] = static_cast<char>(depth);
    return Deeper(depth + 1) + frame[(depth + 1) % 1024];
}

// A real access violation; the sanitizers of the debug build must not catch it first.
__attribute__((no_sanitize("undefined", "address"))) void TouchNowhere() {
    volatile int* nowhere = reinterpret_cast<volatile int*>(static_cast<uintptr_t>(16));
    gSink = *nowhere;
}

int Start(int argc, char** argv) {
    auto parts = stampra::makeSystemParts(argc, argv);
    const auto args = parts.env->arguments();
    stampra::SetErrorReportCommandLine(args);
    const std::string mode = args.size() > 1 ? args[1] : "";
    if (mode == "early") throw std::runtime_error("before the report knows the program");
    stampra::SetErrorReportInfo("Stampra", "6.5");
    if (mode == "throw") throw std::runtime_error("nobody catches this");
    if (mode == "stampra-error") throw stampra::StampraError("escaped the driver");
    if (mode == "rethrow") {
        try {
            throw std::runtime_error("handled, then passed on");
        } catch (...) {
            throw;
        }
    }
    if (mode == "segv") TouchNowhere();
    if (mode == "overflow") gSink = Deeper(0);
    if (mode == "keys") {
        for (int i = 0; i < 3; ++i) {
            const auto key = parts.console->readKey();
            parts.console->stdoutLine(std::to_string(key.ch) + " " + std::to_string(key.ext));
        }
    }
    return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int, wchar_t**) { return stampra::RunTrapped(Start, 0, nullptr); }
#else
int main(int argc, char** argv) { return stampra::RunTrapped(Start, argc, argv); }
#endif
