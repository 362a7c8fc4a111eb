#include "platform/posix/HeldOutput.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/posix/Terminal.h"

namespace stampra::posix {
namespace {

// A fixed block, so that a handler can write it without touching the heap. A line counts as
// held once the length covers it: a handler never sees half a line.
constexpr size_t kHeldBytes = 64 * 1024;
char gHeld[kHeldBytes];
volatile sig_atomic_t gHeldLength = 0;

}  // namespace

int WriteFully(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

void EndOnSignal(int sig) {
    WriteHeldFromSignal();
    RestoreTerminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

bool HoldLine(std::string_view line) noexcept {
    const size_t length = static_cast<size_t>(gHeldLength);
    if (line.size() + 1 > kHeldBytes - length) return false;
    std::memcpy(gHeld + length, line.data(), line.size());
    gHeld[length + line.size()] = '\n';
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gHeldLength = static_cast<sig_atomic_t>(length + line.size() + 1);
    return true;
}

int WriteHeld() noexcept {
    if (gHeldLength == 0) return 0;
    sigset_t ending, before;
    sigemptyset(&ending);
    for (int sig : kEndingSignals) sigaddset(&ending, sig);
    for (int sig : kFatalSignals) sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int error = WriteFully(STDOUT_FILENO, std::string_view(gHeld, static_cast<size_t>(gHeldLength)));
    gHeldLength = 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

void WriteHeldFromSignal() noexcept {
    const int saved = errno;
    const size_t length = static_cast<size_t>(gHeldLength);
    gHeldLength = 0;
    if (length > 0) (void)WriteFully(STDOUT_FILENO, std::string_view(gHeld, length));
    errno = saved;
}

void WriteHeldOnEndingSignals() noexcept {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction sa {};
    sa.sa_handler = EndOnSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kEndingSignals) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_DFL) sigaction(sig, &sa, nullptr);
    }
}

}  // namespace stampra::posix
