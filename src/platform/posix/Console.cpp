// Console channel on standard error, key input from the terminal in raw mode, and the
// standard streams as bytes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/Error.h"
#include "platform/LineSplitter.h"
#include "platform/TerminalKeys.h"
#include "platform/posix/Backends.h"
#include "platform/posix/HeldOutput.h"
#include "platform/posix/Terminal.h"

namespace stampra::posix {
namespace {

struct termios gSavedMode;
volatile sig_atomic_t gRawMode = 0;

// Raw mode for exactly one key: no echo, no line editing, signals kept (Ctrl+C still ends).
class RawModeScope {
public:
    RawModeScope() {
        if (tcgetattr(STDIN_FILENO, &gSavedMode) != 0) return;
        struct sigaction sa {};
        sa.sa_handler = EndOnSignal;  // the terminal is put back first
        sigemptyset(&sa.sa_mask);
        // A signal ignored from the start (nohup) stays ignored.
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
            sigaction(kEndingSignals[i], nullptr, &old_[i]);
            if (old_[i].sa_handler != SIG_IGN) sigaction(kEndingSignals[i], &sa, nullptr);
        }
        struct termios raw = gSavedMode;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IXON);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        gRawMode = 1;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) gRawMode = 0;
        active_ = true;
    }
    ~RawModeScope() {
        if (!active_) return;
        RestoreTerminal();
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &old_[i], nullptr);
    }
    RawModeScope(const RawModeScope&) = delete;
    RawModeScope& operator=(const RawModeScope&) = delete;

private:
    bool active_ = false;
    struct sigaction old_[std::size(kEndingSignals)] {};
};

// One byte from the terminal; waitMs < 0 waits for ever. false at the end or on timeout.
bool ReadByte(unsigned char& b, int waitMs) {
    while (true) {
        if (waitMs >= 0) {
            struct pollfd p {STDIN_FILENO, POLLIN, 0};
            const int r = poll(&p, 1, waitMs);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        const ssize_t n = read(STDIN_FILENO, &b, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

class TerminalBytes final : public KeyByteSource {
public:
    bool next(unsigned char& b, int waitMs) override { return ReadByte(b, waitMs); }
};

KeyPress ReadTerminalKey() {
    RawModeScope raw;
    TerminalBytes bytes;
    return DecodeTerminalKey(bytes);
}

// A closed standard descriptor would be taken by the next file opened; give it /dev/null.
// Standard output gets it for reading only, so that a result written to it still fails
// (EBADF) rather than vanishing. Each descriptor is asked once whether it is a terminal: the
// answer also tells a closed one.
struct StandardDescriptors {
    bool terminal[3] = {};
    bool stdoutClosed = false;
};
StandardDescriptors KeepStandardDescriptorsOpen() {
    StandardDescriptors d;
    for (int fd = 0; fd <= 2; ++fd) {
        struct termios mode {};
        if (tcgetattr(fd, &mode) == 0) {
            d.terminal[fd] = true;
        } else if (errno == EBADF) {
            if (fd == STDOUT_FILENO) d.stdoutClosed = true;
            const int null = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                close(null);
            }
        }
    }
    return d;
}

class PosixConsole final : public Console {
public:
    PosixConsole() {
        const StandardDescriptors standard = KeepStandardDescriptorsOpen();
        stdoutClosed_ = standard.stdoutClosed;
        stdinTerminal_ = standard.terminal[STDIN_FILENO];
        stdoutTerminal_ = standard.terminal[STDOUT_FILENO];
        consoleTerminal_ = standard.terminal[STDERR_FILENO];
        // A closed pipe then fails the write with EPIPE instead of killing the process.
        signal(SIGPIPE, SIG_IGN);
        struct stat st {};
        redirected_ = fstat(STDIN_FILENO, &st) == 0 && !S_ISCHR(st.st_mode);
    }
    ~PosixConsole() override {
        try {
            flushStdout();
        } catch (const StampraError&) {
        }
    }

    // Results still held are written first, so that both channels keep their order when
    // they go to the same place (2>&1). A failed write is told at the next result line.
    void write(std::string_view text) override {
        if (pendingError_ == 0) pendingError_ = WriteHeld();
        if (!out_.empty() && pendingError_ == 0) {
            pendingError_ = WriteAll(STDOUT_FILENO, out_);
            out_.clear();
        }
        WriteAll(STDERR_FILENO, text);
    }
    KeyPress readKey() override { return stdinTerminal_ ? ReadTerminalKey() : KeyPress{0, 79}; }
    bool canReadKeys() override { return stdinTerminal_; }

    // Each result is written as its entry is reached: a run ended by a signal keeps every line
    // of the entries it reached, and a reader of a pipe sees them as they come.
    void stdoutLine(std::string_view line) override {
        if (holding_ && pendingError_ == 0) {
            if (HoldLine(line)) return;
            flushStdout();
            if (HoldLine(line)) return;
        }
        out_.append(line);
        out_ += '\n';
        flushStdout();
    }
    // A report run changes nothing, and its script is a whole only at its last line: its lines
    // may wait in a block while standard output is a file (not a pipe, whose reader waits for
    // each line, nor a terminal). An ending or fatal signal still writes them.
    void holdStdoutLines() override {
        struct stat st {};
        if (fstat(STDOUT_FILENO, &st) != 0 || stdoutTerminal_) return;
        if (!S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) return;
        holding_ = true;
        WriteHeldOnEndingSignals();
    }
    void flushStdout() override {
        int error = pendingError_;
        pendingError_ = 0;
        if (error == 0) error = WriteHeld();
        if (error == 0 && !out_.empty()) error = WriteAll(STDOUT_FILENO, out_);
        out_.clear();
        if (error == 0) return;
        if (stdoutClosed_)
            throw StampraError("I/O error " + std::to_string(error) +
                               ": standard output is closed; redirect it to a file or to /dev/null");
        throw StampraError("I/O error " + std::to_string(error));
    }
    bool stdinLine(std::string& line) override {
        return lines_.next(line, [](char* buffer, size_t size) -> size_t {
            while (true) {
                const ssize_t n = read(STDIN_FILENO, buffer, size);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) throw StampraError(StdinReadError(errno));
                return static_cast<size_t>(n);
            }
        });
    }
    bool inputRedirected() override { return redirected_; }
    bool consoleIsTerminal() override { return consoleTerminal_; }
    bool stdoutIsTerminal() override { return stdoutTerminal_; }

private:
    // 0, or the error number of the write that failed.
    static int WriteAll(int fd, std::string_view text) { return WriteFully(fd, text); }

    bool redirected_ = false, stdinTerminal_ = false, stdoutTerminal_ = false, consoleTerminal_ = false,
         stdoutClosed_ = false, holding_ = false;
    int pendingError_ = 0;
    std::string out_;
    LineSplitter lines_;
};

}  // namespace

void RestoreTerminal() noexcept {
    if (gRawMode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &gSavedMode);
        gRawMode = 0;
    }
}

std::unique_ptr<Console> makeConsole() { return std::make_unique<PosixConsole>(); }

}  // namespace stampra::posix
