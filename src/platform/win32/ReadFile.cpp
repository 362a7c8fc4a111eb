#include "platform/win32/ReadFile.h"

#include <windows.h>

#include <algorithm>

namespace stampra::win32 {
namespace {

// WTF-8 to UTF-16: unpaired surrogates encoded in three bytes come back as they were, so a
// name read from the file system reaches the same file. Bytes that are no UTF-8 become U+FFFD.
std::wstring WidenPath(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    auto continuation = [&](size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
    while (i < n) {
        const unsigned char c = s[i];
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF && continuation(1)) {
            cp = (c & 0x1Fu) << 6 | (s[i + 1] & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && continuation(1) && continuation(2)) {
            const uint32_t v = (c & 0x0Fu) << 12 | (s[i + 1] & 0x3Fu) << 6 | (s[i + 2] & 0x3Fu);
            if (v >= 0x800) {
                cp = v;
                len = 3;
            }
        } else if (c >= 0xF0 && c <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
            const uint32_t v = (c & 0x07u) << 18 | (s[i + 1] & 0x3Fu) << 12 | (s[i + 2] & 0x3Fu) << 6 |
                               (s[i + 3] & 0x3Fu);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                cp = v;
                len = 4;
            }
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<wchar_t>(cp));
        }
        i += len;
    }
    return out;
}

class Win32ReadableFile final : public ReadableFile {
public:
    Win32ReadableFile(HANDLE h, uint64_t size) : h_(h), size_(size) {}
    ~Win32ReadableFile() override { CloseHandle(h_); }
    Win32ReadableFile(const Win32ReadableFile&) = delete;
    Win32ReadableFile& operator=(const Win32ReadableFile&) = delete;

    uint64_t size() const override { return size_; }

    bool readAt(uint64_t offset, void* buffer, size_t n, size_t& got, uint32_t& error) override {
        got = 0;
        while (got < n) {
            OVERLAPPED at{};
            const uint64_t pos = offset + got;
            at.Offset = static_cast<DWORD>(pos);
            at.OffsetHigh = static_cast<DWORD>(pos >> 32);
            const DWORD want = static_cast<DWORD>(std::min<size_t>(n - got, 1u << 30));
            DWORD read = 0;
            if (!ReadFile(h_, static_cast<char*>(buffer) + got, want, &read, &at)) {
                const DWORD e = GetLastError();
                if (e == ERROR_HANDLE_EOF) break;
                error = e;
                return false;
            }
            if (read == 0) break;
            got += read;
        }
        return true;
    }

private:
    HANDLE h_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<ReadableFile> OpenReadableFile(const std::string& path, uint32_t& error) {
    const std::wstring wide = WidenPath(path);
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return nullptr;
    }
    // A device name such as COM1.JPG opens a device, not a file: nothing to read there.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        error = ERROR_INVALID_FUNCTION;
        return nullptr;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) {
        error = GetLastError();
        CloseHandle(h);
        return nullptr;
    }
    return std::make_unique<Win32ReadableFile>(h, static_cast<uint64_t>(size.QuadPart));
}

}  // namespace stampra::win32
