// Result lines held for standard output while it is a file: written a block at a time instead
// of one call a line, and still written when a signal ends the process.
#pragma once
#include <signal.h>

#include <string_view>

namespace stampra::posix {

// Writes all of text to fd, going on after an interruption. 0, or the errno of the write that
// failed. Async-signal-safe.
int WriteFully(int fd, std::string_view text) noexcept;

// Adds the line and its line end to what is held; false when it does not fit beside it (write
// what is held first) or is larger than the whole block.
bool HoldLine(std::string_view line) noexcept;
// Writes what is held with the ending and fatal signals blocked, so that a handler never writes
// the same lines twice. 0, or the errno of the write that failed (what is held is then dropped).
int WriteHeld() noexcept;
// For signal handlers and the unhandled-error report: writes what is held. Async-signal-safe.
void WriteHeldFromSignal() noexcept;
// The signals that end a process by default and that a handler can catch.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2};
// Their handler: writes what is held, puts the terminal back, then ends the process as the
// signal would have.
void EndOnSignal(int sig);
// The signals the unhandled-error report catches. Sent by kill they arrive at any point, also
// between the write of a block and the mark that it is out.
inline constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// From here on an ending signal (Ctrl+C, SIGTERM, SIGHUP...) writes what is held before it
// ends the process as it would have. A signal ignored from the start stays ignored.
void WriteHeldOnEndingSignals() noexcept;

}  // namespace stampra::posix
