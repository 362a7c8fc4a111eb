// The operating system's side of the last-resort error report: catching fatal signals or
// structured exceptions (stack overflow included) and writing to standard output without
// allocating, from a context where little else is safe.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace stampra::crash {

// Error numbers of the fatal failures.
inline constexpr int kDivideByZero = 200;
inline constexpr int kStackOverflow = 202;
inline constexpr int kAccessViolation = 216;
inline constexpr int kUnhandledException = 217;
inline constexpr int kIllegalInstruction = 218;

// Called once with the error number of a fatal failure; must only use WriteStdoutRaw.
using FatalReport = void (*)(int errorNumber);

// Installs the handlers of fatal failures: each restores the terminal, calls report and ends
// the process with the error number as exit code.
void InstallFatalHandlers(FatalReport report);

// Bytes to standard output, unbuffered; safe inside a signal handler.
void WriteStdoutRaw(const char* data, size_t size);

// UTF-8 text with '\n' line ends as standard output carries it (code page, line ends).
std::string StdoutText(std::string_view utf8);

// Ends the process at once with code, running no exit handlers.
[[noreturn]] void EndProcess(int code);

}  // namespace stampra::crash
