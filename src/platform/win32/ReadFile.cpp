/*
 * Gives the EXIF reader read-only access to a file on disk. OpenReadableFile opens the path and
 * refuses handles that are not disk files. It records the size once and hands the handle to
 * Win32ReadableFile, which owns it and closes it. Reads name their offset each time, so calls to
 * readAt need no seek and need no particular order.
 */
#include "platform/win32/ReadFile.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/WinText.h"

namespace stampra::win32 {
namespace {

// Owns one open handle. Copying is deleted so the destructor closes that handle exactly once.
class Win32ReadableFile final : public ReadableFile {
public:
    Win32ReadableFile(HANDLE h, uint64_t size) : h_(h), size_(size) {}
    ~Win32ReadableFile() override { CloseHandle(h_); }
    Win32ReadableFile(const Win32ReadableFile&) = delete;
    Win32ReadableFile& operator=(const Win32ReadableFile&) = delete;

    // The size captured at open time; this is not queried again.
    uint64_t size() const override { return size_; }

    // Returns how many bytes were read, which is fewer than n only when the end of the file is
    // reached. Any other read error fails the whole call, even if part of the buffer was already
    // filled.
    Result<size_t> readAt(uint64_t offset, void* buffer, size_t n) override {
        size_t got = 0;
        while (got < n) {
            OVERLAPPED at{};
            const uint64_t pos = offset + got;
            at.Offset = static_cast<DWORD>(pos);
            at.OffsetHigh = static_cast<DWORD>(pos >> 32);
            // Each request is capped at 1 GiB so the count fits a DWORD. Larger reads loop, with
            // the offset moving forward by what was read.
            const DWORD want = static_cast<DWORD>(std::min<size_t>(n - got, 1u << 30));
            DWORD read = 0;
            if (!ReadFile(h_, static_cast<char*>(buffer) + got, want, &read, &at)) {
                const DWORD e = GetLastError();
                // A positioned read starting at or past the end fails with ERROR_HANDLE_EOF. That
                // is treated as the end of the data, not as an error.
                if (e == ERROR_HANDLE_EOF) break;
                return Fail(e);
            }
            if (read == 0) break;
            got += read;
        }
        return got;
    }

private:
    HANDLE h_;
    uint64_t size_;
};

}  // namespace

Result<std::unique_ptr<ReadableFile>> OpenReadableFile(const std::string& path) {
    const std::wstring wide = Wide(path);
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    // FILE_SHARE_READ alone makes the open fail while another process holds the file for writing.
    if (h == INVALID_HANDLE_VALUE) return Fail(GetLastError());
    // A device name such as COM1.JPG opens a device, not a file: nothing to read there.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return Fail(ERROR_INVALID_FUNCTION);
    }
    LARGE_INTEGER size{};
    // On failure the error code is taken before CloseHandle, which could overwrite it.
    if (!GetFileSizeEx(h, &size)) {
        const DWORD error = GetLastError();
        CloseHandle(h);
        return Fail(error);
    }
    // Ownership of the handle passes to the object. From here on only its destructor closes it.
    return std::unique_ptr<ReadableFile>(std::make_unique<Win32ReadableFile>(h, static_cast<uint64_t>(size.QuadPart)));
}

}  // namespace stampra::win32
