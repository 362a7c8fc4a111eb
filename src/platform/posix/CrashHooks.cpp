// Fatal signals are caught on an alternate stack, so that a stack overflow can be reported.
#include "platform/CrashHooks.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/posix/HeldOutput.h"
#include "platform/posix/Terminal.h"

namespace stampra::crash {
namespace {

FatalReport gReport = nullptr;
uintptr_t gStackLow = 0, gStackHigh = 0;

// The stack grows down from about here, as far as the limit allows. (Asking the thread library
// instead reads and parses the whole memory map at every start.)
void FindMainStack() {
    int here = 0;
    struct rlimit limit {};
    size_t size = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) size = limit.rlim_cur;
    gStackHigh = reinterpret_cast<uintptr_t>(&here) + 65536;
    gStackLow = gStackHigh > size ? gStackHigh - size : 0;
}

bool IsStackOverflow(const siginfo_t* info) {
    const auto addr = reinterpret_cast<uintptr_t>(info->si_addr);
    // A fault in or just below the stack (its guard pages) is the stack running out.
    const uintptr_t slack = 1u << 20;
    return gStackHigh != 0 && addr < gStackHigh && addr + slack >= gStackLow;
}

int ErrorNumber(int sig, const siginfo_t* info) {
    switch (sig) {
        case SIGSEGV:
        case SIGBUS: return IsStackOverflow(info) ? kStackOverflow : kAccessViolation;
        case SIGFPE: return kDivideByZero;
        case SIGILL: return kIllegalInstruction;
        default: return kUnhandledException;
    }
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    const int saved = errno;
    posix::RestoreTerminal();
    const int number = ErrorNumber(sig, info);
    if (gReport) gReport(number);
    errno = saved;
    _exit(number);
}

}  // namespace

void InstallFatalHandlers(FatalReport report) {
    gReport = report;
    FindMainStack();
    static char* altStack = nullptr;
    const size_t altSize = 64 * 1024 + static_cast<size_t>(SIGSTKSZ);
    if (altStack == nullptr) altStack = static_cast<char*>(std::malloc(altSize));
    if (altStack != nullptr) {
        stack_t ss{};
        ss.ss_sp = altStack;
        ss.ss_size = altSize;
        sigaltstack(&ss, nullptr);
    }
    struct sigaction sa {};
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : posix::kFatalSignals) sigaction(sig, &sa, nullptr);
}

void WriteStdoutRaw(const char* data, size_t size) {
    // Result lines still held come before the report.
    posix::WriteHeldFromSignal();
    (void)posix::WriteFully(STDOUT_FILENO, std::string_view(data, size));
}

std::string StdoutText(std::string_view utf8) { return std::string(utf8); }

void EndProcess(int code) { _exit(code); }

}  // namespace stampra::crash
