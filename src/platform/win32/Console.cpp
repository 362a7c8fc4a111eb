// Console channel with WriteConsoleW on the standard error handle, key input with
// ReadConsoleInputW, and the standard streams in the ANSI code page.
#include <windows.h>

#include <string>

#include "base/Error.h"
#include "platform/LineSplitter.h"
#include "platform/win32/Backends.h"
#include "platform/win32/WinText.h"

namespace stampra::win32 {
namespace {

HANDLE StandardHandle(DWORD which, const char* failure) {
    const HANDLE h = GetStdHandle(which);
    if (h == INVALID_HANDLE_VALUE) {
        const std::string line = std::string(failure) + "\r\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        ExitProcess(1);
    }
    return h;
}

// Result lines held while standard output is a file: a report run writes them 64 KiB at a time
// instead of one call a line. A console event that ends the program (Ctrl+C, Ctrl+Break,
// closing the window) runs its handler on a thread of its own: the lock keeps it and the walk
// apart, and once it has written what is held nothing more is written, so no line comes twice
// or after the end. The unhandled-error report writes what is held first as well.
constexpr size_t kHeldBytes = 64 * 1024;
SRWLOCK gOutLock = SRWLOCK_INIT;
HANDLE gHeldOut = nullptr;
std::string* gHeld = nullptr;  // the held lines, while there are any to hold
bool gEnded = false;

void WriteHeldLocked() {
    if (gHeld == nullptr || gHeld->empty()) return;
    DWORD error = 0;
    WriteAll(gHeldOut, gHeld->data(), gHeld->size(), error);
    gHeld->clear();
}

BOOL WINAPI WriteHeldOnConsoleEvent(DWORD) {
    AcquireSRWLockExclusive(&gOutLock);
    WriteHeldLocked();
    gEnded = true;
    ReleaseSRWLockExclusive(&gOutLock);
    return FALSE;  // the next handler, the system's, ends the program
}

class OutLock {
public:
    OutLock() { AcquireSRWLockExclusive(&gOutLock); }
    ~OutLock() { ReleaseSRWLockExclusive(&gOutLock); }
    OutLock(const OutLock&) = delete;
    OutLock& operator=(const OutLock&) = delete;
};

UINT BatchFileCodePage() {
    const UINT console = GetConsoleOutputCP();
    return console != 0 ? console : GetOEMCP();
}

class Win32Console final : public Console {
public:
    Win32Console()
        : out_(StandardHandle(STD_OUTPUT_HANDLE, "Cannot get console output handle.")),
          err_(StandardHandle(STD_ERROR_HANDLE, "Cannot get console error handle.")),
          in_(StandardHandle(STD_INPUT_HANDLE, "Cannot get console input handle.")) {
        // No standard input at all (a process started without one) is no list either.
        redirected_ = in_ != nullptr && GetFileType(in_) != FILE_TYPE_CHAR;
        // One key press at once, not echoed; Ctrl+C keeps ending the program.
        SetConsoleMode(in_, ENABLE_PROCESSED_INPUT);
        CONSOLE_SCREEN_BUFFER_INFO info;
        outputIsConsole_ = GetConsoleScreenBufferInfo(out_, &info) != 0;
        codePage_ = outputIsConsole_ ? GetConsoleOutputCP() : GetACP();
    }
    ~Win32Console() override {
        try {
            flushStdout();
        } catch (const StampraError&) {
        }
        OutLock lock;
        if (gHeld == &out_buffer_) gHeld = nullptr;
    }

    void write(std::string_view text) override {
        const std::wstring wide = Wide(WithCrLf(text));
        size_t pos = 0;
        while (pos < wide.size()) {
            size_t n = std::min<size_t>(wide.size() - pos, 8192);
            // Keep a surrogate pair in one piece.
            if (pos + n < wide.size() && wide[pos + n - 1] >= 0xD800 && wide[pos + n - 1] <= 0xDBFF) --n;
            DWORD written = 0;
            if (!WriteConsoleW(err_, wide.data() + pos, static_cast<DWORD>(n), &written, nullptr)) return;
            pos += n;
        }
    }

    KeyPress readKey() override {
        // The results so far reach their file before the wait, which Ctrl+C may end.
        if (!out_buffer_.empty()) flushStdout();
        while (true) {
            INPUT_RECORD record;
            DWORD read = 0;
            // The console is gone: no key will ever come.
            if (!ReadConsoleInputW(in_, &record, 1, &read) || read == 0) return {0, 79, true};
            if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
            const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
            // Shift, Ctrl or Alt alone, or with a key that gives no character, is no answer.
            if (key.uChar.UnicodeChar == 0 && key.wVirtualKeyCode != VK_NUMLOCK && key.wVirtualKeyCode != VK_SCROLL &&
                (key.dwControlKeyState & 0x1F) != 0)
                continue;
            const auto ch = static_cast<uint8_t>(key.uChar.UnicodeChar & 0xFF);
            return {ch, static_cast<uint8_t>(ch == 0 ? key.wVirtualScanCode & 0xFF : 0)};
        }
    }
    bool canReadKeys() override {
        DWORD mode = 0;
        return GetConsoleMode(in_, &mode) != 0;
    }

    // Each result is written as its entry is reached, so that Ctrl+C or a fatal error loses none;
    // a report into a file holds its lines (see gHeld).
    void stdoutLine(std::string_view line) override {
        DWORD error = 0;
        {
            OutLock lock;
            if (gEnded) return;
            out_buffer_ += ToCodePage(line, codePage_);
            out_buffer_ += "\r\n";
            if (holding_ && out_buffer_.size() < kHeldBytes) return;
            writeOut(error);
        }
        if (error != 0) failed(error);
    }
    void flushStdout() override {
        DWORD error = 0;
        {
            OutLock lock;
            if (gEnded) return;
            writeOut(error);
        }
        if (error != 0) failed(error);
    }
    void holdStdoutLines() override {
        const DWORD type = GetFileType(out_);
        if (type != FILE_TYPE_DISK && !(type == FILE_TYPE_CHAR && !outputIsConsole_)) return;
        {
            OutLock lock;
            holding_ = true;
            gHeldOut = out_;
            gHeld = &out_buffer_;
        }
        static const bool installed = SetConsoleCtrlHandler(WriteHeldOnConsoleEvent, TRUE) != FALSE;
        (void)installed;
    }

    // cmd reads a batch file in the console's code page, the OEM one unless changed; the ANSI
    // code page of other redirected results would turn ü, ß or ñ into other characters there.
    void stdoutAsBatchFile() override {
        flushStdout();
        codePage_ = BatchFileCodePage();
    }
    std::optional<std::string> batchFileLine(std::string_view bytes) override {
        // Every code page cmd may read in keeps ASCII as it is.
        bool ascii = true;
        for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) return std::string(bytes);
        return FromCodePage(bytes, BatchFileCodePage(), MB_ERR_INVALID_CHARS);
    }

    bool stdoutCarries(std::string_view text) override { return CodePageCarries(text, codePage_); }

    bool stdinLine(std::string& line) override {
        std::string bytes;
        const bool got = lines_.next(bytes, [this](char* buffer, size_t size) -> size_t {
            DWORD n = 0;
            if (ReadFile(in_, buffer, static_cast<DWORD>(size), &n, nullptr)) return n;
            // A pipe whose writer has finished ends the list; anything else is a failure.
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
            throw StampraError(StdinReadError(error));
        });
        if (got) line = FromCodePage(bytes, GetACP());
        return got;
    }
    bool inputRedirected() override { return redirected_; }
    // The console channel writes only to a console.
    bool consoleIsTerminal() override { return true; }
    bool stdoutIsTerminal() override { return outputIsConsole_; }

private:
    void writeOut(DWORD& error) {
        WriteAll(out_, out_buffer_.data(), out_buffer_.size(), error);
        out_buffer_.clear();
    }
    [[noreturn]] void failed(DWORD error) {
        if (out_ == nullptr)
            throw StampraError("I/O error " + std::to_string(error) +
                               ": standard output is closed; redirect it to a file or to NUL");
        throw StampraError("I/O error " + std::to_string(error));
    }

    HANDLE out_, err_, in_;
    bool redirected_ = false, outputIsConsole_ = false, holding_ = false;
    UINT codePage_ = CP_ACP;
    std::string out_buffer_;
    LineSplitter lines_;
};

}  // namespace

bool WriteAll(HANDLE out, const char* data, size_t left, DWORD& error) noexcept {
    while (left > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1u << 20));
        if (!WriteFile(out, data, chunk, &written, nullptr) || written == 0) {
            error = GetLastError();
            if (error == 0) error = ERROR_WRITE_FAULT;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

void WriteHeldStdout() noexcept {
    // A fault while the lock was taken (on this thread or another) leaves the lines held.
    if (!TryAcquireSRWLockExclusive(&gOutLock)) return;
    WriteHeldLocked();
    ReleaseSRWLockExclusive(&gOutLock);
}

std::unique_ptr<Console> makeConsole() { return std::make_unique<Win32Console>(); }

}  // namespace stampra::win32
