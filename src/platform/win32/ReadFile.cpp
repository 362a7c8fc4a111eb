// Minimal reader; the EXIF work brings the full one.
#include "platform/win32/ReadFile.h"

#include <windows.h>

#include "platform/win32/PathText.h"

namespace stampra::win32 {
namespace {

class Win32Readable final : public ReadableFile {
public:
    Win32Readable(HANDLE h, uint64_t size) : h_(h), size_(size) {}
    ~Win32Readable() override { CloseHandle(h_); }
    uint64_t size() const override { return size_; }
    bool readAt(uint64_t offset, void* buffer, size_t n, size_t& got, uint32_t& error) override {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        DWORD read = 0;
        const DWORD want = n > 0x40000000 ? 0x40000000 : static_cast<DWORD>(n);
        if (!ReadFile(h_, buffer, want, &read, &at) && GetLastError() != ERROR_HANDLE_EOF) {
            error = GetLastError();
            got = 0;
            return false;
        }
        got = read;
        return true;
    }

private:
    HANDLE h_;
    uint64_t size_;
};

}  // namespace

std::unique_ptr<ReadableFile> OpenReadableFile(const std::string& path, uint32_t& error) {
    HANDLE h = CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return error = GetLastError(), nullptr;
    LARGE_INTEGER size;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
        error = GetLastError() ? GetLastError() : ERROR_INVALID_FUNCTION;
        CloseHandle(h);
        return nullptr;
    }
    return std::make_unique<Win32Readable>(h, static_cast<uint64_t>(size.QuadPart));
}

}  // namespace stampra::win32
