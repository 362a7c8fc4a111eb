// Structured exceptions that nothing handled, and a stack overflow, which a vectored handler
// sees while a guaranteed reserve of stack is left.
#include <windows.h>

#include "platform/CrashHooks.h"
#include "platform/win32/Backends.h"
#include "platform/win32/WinText.h"

namespace stampra::crash {
namespace {

FatalReport gReport = nullptr;

int ErrorNumber(DWORD code) {
    switch (code) {
        case EXCEPTION_STACK_OVERFLOW: return kStackOverflow;
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_IN_PAGE_ERROR: return kAccessViolation;
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO: return kDivideByZero;
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_PRIV_INSTRUCTION: return kIllegalInstruction;
        default: return kUnhandledException;
    }
}

[[noreturn]] void ReportAndEnd(DWORD code) {
    const int number = ErrorNumber(code);
    if (gReport) gReport(number);
    EndProcess(number);
}

LONG WINAPI OnStackOverflow(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) ReportAndEnd(EXCEPTION_STACK_OVERFLOW);
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* info) { ReportAndEnd(info->ExceptionRecord->ExceptionCode); }

}  // namespace

void InstallFatalHandlers(FatalReport report) {
    gReport = report;
    ULONG reserve = 64 * 1024;
    SetThreadStackGuarantee(&reserve);
    AddVectoredExceptionHandler(1, OnStackOverflow);
    SetUnhandledExceptionFilter(OnUnhandled);
}

void WriteStdoutRaw(const char* data, size_t size) {
    // Result lines still held come before the report.
    win32::WriteHeldStdout();
    DWORD error = 0;
    (void)win32::WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), data, size, error);  // nowhere left to tell
}

std::string StdoutText(std::string_view utf8) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    const bool console = GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0;
    return win32::ToCodePage(win32::WithCrLf(utf8), console ? GetConsoleOutputCP() : GetACP());
}

void EndProcess(int code) {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    ExitProcess(static_cast<UINT>(code));
}

}  // namespace stampra::crash
