// Files and folders through kernel32: FindFirstFileExW for the passes, CreateFileW with the
// open variant of the entry and one SetFileTime for the times.
#include <windows.h>

#include "files/Wildcard.h"
#include "platform/win32/Backends.h"
#include "platform/win32/ReadFile.h"
#include "platform/win32/WinText.h"

namespace stampra::win32 {
namespace {

FILETIME FromWin(const ::FILETIME& t) {
    return FILETIME{(uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime};
}

::FILETIME ToWin(FILETIME t) {
    ::FILETIME w;
    w.dwLowDateTime = static_cast<DWORD>(t.value);
    w.dwHighDateTime = static_cast<DWORD>(t.value >> 32);
    return w;
}

void Fill(const WIN32_FIND_DATAW& d, EntryRecord& e) {
    e.attributes = d.dwFileAttributes;
    e.creationTime = FromWin(d.ftCreationTime);
    e.lastAccessTime = FromWin(d.ftLastAccessTime);
    e.lastWriteTime = FromWin(d.ftLastWriteTime);
    e.size = (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
    e.name = Narrow(d.cFileName);
}

// The system's matching also looks at 8.3 short names ("*.txt" would take "a.txt2") and
// differs between versions in what '?' takes; the core's rules decide instead, the same on
// every platform. The system is asked with each '?' widened to '*', which yields a superset.
class FindEnumeration final : public DirEnumeration {
public:
    FindEnumeration(HANDLE h, const WIN32_FIND_DATAW& first, std::string pattern)
        : h_(h), data_(first), pattern_(std::move(pattern)), filter_(!MatchesEveryName(pattern_)) {}
    ~FindEnumeration() override { FindClose(h_); }

    bool next(EntryRecord& entry) override {
        for (;;) {
            if (!first_ && !FindNextFileW(h_, &data_)) {
                const DWORD e = GetLastError();
                error_ = e == ERROR_NO_MORE_FILES ? 0 : e;
                return false;
            }
            first_ = false;
            Fill(data_, entry);
            if (!filter_ || MatchesWildcard(entry.name, pattern_)) return true;
        }
    }
    uint32_t error() const override { return error_; }

private:
    HANDLE h_;
    WIN32_FIND_DATAW data_;
    std::string pattern_;
    bool filter_;
    bool first_ = true;
    uint32_t error_ = 0;
};

// The open of each variant: the reparse variants open the link itself, not its target.
HANDLE OpenForTimes(const std::wstring& path, OpenVariant v) {
    switch (v) {
        case OpenVariant::File:
            return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        case OpenVariant::Folder:
            return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        case OpenVariant::ReparseFile:
            return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        case OpenVariant::ReparseFolder:
            return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    }
    return INVALID_HANDLE_VALUE;
}

class Win32FileSystem final : public FileSystem {
public:
    std::unique_ptr<DirEnumeration> enumerate(const std::string& folder, const std::string& pattern,
                                              EnumNeeds) override {
        std::string wide = pattern;
        for (char& c : wide)
            if (c == '?') c = '*';
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileExW(Wide(folder + wide).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (h == INVALID_HANDLE_VALUE) return nullptr;
        return std::make_unique<FindEnumeration>(h, data, pattern);
    }

    bool setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation, const FILETIME* lastAccess,
                  const FILETIME* lastWrite, uint32_t& error) override {
        HANDLE h = OpenForTimes(Wide(path), variant);
        if (h == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            return false;
        }
        ::FILETIME c{}, a{}, w{};
        const bool hasC = creation && creation->value, hasA = lastAccess && lastAccess->value,
                   hasW = lastWrite && lastWrite->value;
        if (hasC) c = ToWin(*creation);
        if (hasA) a = ToWin(*lastAccess);
        if (hasW) w = ToWin(*lastWrite);
        const BOOL ok = SetFileTime(h, hasC ? &c : nullptr, hasA ? &a : nullptr, hasW ? &w : nullptr);
        if (!ok) error = GetLastError();
        CloseHandle(h);
        return ok != FALSE;
    }

    bool canSetCreationTime() override { return true; }

    bool setAttributes(const std::string& path, uint32_t attributes, uint32_t& error) override {
        // Only these bits can be written; the kind bits of the enumerated word are not.
        constexpr DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                                   FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        DWORD value = attributes & settable;
        if (value == 0) value = FILE_ATTRIBUTE_NORMAL;
        if (!SetFileAttributesW(Wide(path).c_str(), value)) {
            error = GetLastError();
            return false;
        }
        return true;
    }

    // The attributes and times of the entry itself: a reparse point is not followed.
    bool lookUp(const std::string& path, EntryRecord& entry, uint32_t& error) override {
        WIN32_FILE_ATTRIBUTE_DATA d;
        if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &d)) {
            error = GetLastError();
            return false;
        }
        entry.attributes = d.dwFileAttributes;
        entry.creationTime = FromWin(d.ftCreationTime);
        entry.lastAccessTime = FromWin(d.ftLastAccessTime);
        entry.lastWriteTime = FromWin(d.ftLastWriteTime);
        entry.size = (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        const size_t cut = path.find_last_of("\\/:");
        entry.name = cut == std::string::npos ? path : path.substr(cut + 1);
        return true;
    }

    bool folderId(const std::string& path, FolderId& id) override {
        HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        BY_HANDLE_FILE_INFORMATION info;
        const BOOL ok = GetFileInformationByHandle(h, &info);
        CloseHandle(h);
        if (!ok) return false;
        id = {info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
        return true;
    }

    std::unique_ptr<ReadableFile> openRead(const std::string& path, uint32_t& error) override {
        return OpenReadableFile(path, error);
    }
};

}  // namespace

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace stampra::win32
