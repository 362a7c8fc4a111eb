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

#include "driver/Error.h"
#include "platform/posix/Backends.h"
#include "platform/posix/Terminal.h"

namespace stampra::posix {
namespace {

struct termios gSavedMode;
volatile sig_atomic_t gRawMode = 0;

// Ending signals while a key is read: put the terminal back, then end as the signal would.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnEndingSignal(int sig) {
    RestoreTerminal();
    signal(sig, SIG_DFL);
    raise(sig);
}

// Raw mode for exactly one key: no echo, no line editing, signals kept (Ctrl+C still ends).
class RawModeScope {
public:
    RawModeScope() {
        if (tcgetattr(STDIN_FILENO, &gSavedMode) != 0) return;
        struct sigaction sa {};
        sa.sa_handler = OnEndingSignal;
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &sa, &old_[i]);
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

constexpr int kSequenceWaitMs = 50;

// PC scan codes of the keys that escape sequences stand for.
unsigned char ScanOfLetter(unsigned char final) {
    switch (final) {
        case 'A': return 72;  // up
        case 'B': return 80;  // down
        case 'C': return 77;  // right
        case 'D': return 75;  // left
        case 'E': return 76;  // keypad centre
        case 'H': return 71;  // home
        case 'F': return 79;  // end
        case 'P': return 59;  // F1
        case 'Q': return 60;
        case 'R': return 61;
        case 'S': return 62;  // F4
        default: return 0;
    }
}

unsigned char ScanOfTilde(int code) {
    switch (code) {
        case 1: case 7: return 71;
        case 2: return 82;
        case 3: return 83;
        case 4: case 8: return 79;
        case 5: return 73;
        case 6: return 81;
        case 11: return 59; case 12: return 60; case 13: return 61; case 14: return 62; case 15: return 63;
        case 17: return 64; case 18: return 65; case 19: return 66; case 20: return 67; case 21: return 68;
        case 23: return 133; case 24: return 134;
        default: return 0;
    }
}

enum class Decoded { Key, Drop };

// After ESC '[': parameters, then a final byte. A modifier (Shift, Alt, Ctrl) on a key with
// no character drops the key, as the console does.
Decoded DecodeCsi(KeyPress& key) {
    int params[4] = {0, 0, 0, 0};
    int count = 0;
    unsigned char b = 0;
    for (int guard = 0; guard < 32; ++guard) {
        if (!ReadByte(b, kSequenceWaitMs)) return Decoded::Drop;
        if (b >= '0' && b <= '9') {
            if (count == 0) count = 1;
            if (count <= 4 && params[count - 1] < 1000) params[count - 1] = params[count - 1] * 10 + (b - '0');
        } else if (b == ';') {
            count = count == 0 ? 2 : count + 1;
        } else if (b == '[' && count == 0) {
            // Linux console: ESC [ [ A..E are F1..F5.
            if (!ReadByte(b, kSequenceWaitMs)) return Decoded::Drop;
            key = {0, static_cast<unsigned char>(b >= 'A' && b <= 'E' ? 59 + (b - 'A') : 0)};
            return Decoded::Key;
        } else if (b >= 0x40 && b <= 0x7E) {
            break;
        }
    }
    if (count >= 2 && params[1] > 1) return Decoded::Drop;
    if (b == 'Z') {  // Shift+Tab still carries the tab character
        key = {9, 0};
        return Decoded::Key;
    }
    key = {0, b == '~' ? ScanOfTilde(params[0]) : ScanOfLetter(b)};
    return Decoded::Key;
}

// The low 8 bits of the character that begins with lead, as the console reports it.
unsigned char CharacterCode(unsigned char lead) {
    if (lead < 0xC0) return lead == 0x7F ? 8 : lead;
    const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    unsigned cp = lead & (0x3F >> more);
    for (int i = 0; i < more; ++i) {
        unsigned char b = 0;
        if (!ReadByte(b, kSequenceWaitMs)) break;
        cp = (cp << 6) | (b & 0x3F);
    }
    return static_cast<unsigned char>(cp & 0xFF);
}

KeyPress ReadTerminalKey() {
    RawModeScope raw;
    while (true) {
        unsigned char b = 0;
        if (!ReadByte(b, -1)) return {0, 79};
        if (b == 0) continue;  // Ctrl+Space: no character, Ctrl held
        if (b != 0x1B) return {CharacterCode(b), 0};
        unsigned char next = 0;
        if (!ReadByte(next, kSequenceWaitMs)) return {27, 0};
        KeyPress key;
        if (next == '[') {
            if (DecodeCsi(key) == Decoded::Drop) continue;
            return key;
        }
        if (next == 'O') {
            unsigned char final = 0;
            if (!ReadByte(final, kSequenceWaitMs)) continue;
            return {0, ScanOfLetter(final)};
        }
        if (next == 0x1B) return {27, 0};
        return {CharacterCode(next), 0};  // Alt with a character: the character
    }
}

// A closed standard descriptor would be taken by the next file opened; give it /dev/null.
void KeepStandardDescriptorsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            const int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                close(null);
            }
        }
    }
}

class PosixConsole final : public Console {
public:
    PosixConsole() {
        KeepStandardDescriptorsOpen();
        // A closed pipe then fails the write with EPIPE instead of killing the process.
        signal(SIGPIPE, SIG_IGN);
        struct stat st {};
        redirected_ = fstat(STDIN_FILENO, &st) == 0 && !S_ISCHR(st.st_mode);
        stdinTerminal_ = isatty(STDIN_FILENO) == 1;
        stdoutTerminal_ = isatty(STDOUT_FILENO) == 1;
    }
    ~PosixConsole() override {
        try {
            flushStdout();
        } catch (const StampraError&) {
        }
    }

    void write(std::string_view text) override { WriteAll(STDERR_FILENO, text); }
    KeyPress readKey() override { return stdinTerminal_ ? ReadTerminalKey() : KeyPress{0, 79}; }
    bool canReadKeys() override { return stdinTerminal_; }

    void stdoutLine(std::string_view line) override {
        out_.append(line);
        out_ += '\n';
        if (stdoutTerminal_ || out_.size() >= kFlushAt) flushStdout();
    }
    void flushStdout() override {
        if (out_.empty()) return;
        const int error = WriteAll(STDOUT_FILENO, out_);
        out_.clear();
        if (error != 0) throw StampraError("I/O error " + std::to_string(error));
    }
    bool stdinLine(std::string& line) override {
        line.clear();
        while (true) {
            const size_t end = in_.find('\n', inPos_);
            if (end != std::string::npos) {
                line.assign(in_, inPos_, end - inPos_);
                inPos_ = end + 1;
                break;
            }
            if (inEnd_) {
                if (inPos_ >= in_.size()) return false;
                line.assign(in_, inPos_);
                inPos_ = in_.size();
                break;
            }
            in_.erase(0, inPos_);
            inPos_ = 0;
            char buffer[65536];
            const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) inEnd_ = true;
            else in_.append(buffer, static_cast<size_t>(n));
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }
    bool inputRedirected() override { return redirected_; }

private:
    static constexpr size_t kFlushAt = 64 * 1024;

    // 0, or the error number of the write that failed.
    static int WriteAll(int fd, std::string_view text) {
        while (!text.empty()) {
            const ssize_t n = ::write(fd, text.data(), text.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            text.remove_prefix(static_cast<size_t>(n));
        }
        return 0;
    }

    bool redirected_ = false, stdinTerminal_ = false, stdoutTerminal_ = false;
    std::string out_, in_;
    size_t inPos_ = 0;
    bool inEnd_ = false;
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
