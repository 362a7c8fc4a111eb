// Files and folders through kernel32: FindFirstFileExW for the passes, CreateFileW with the
// open variant of the entry and one SetFileTime for the times.
#include <windows.h>

#include <string>
#include <vector>

#include "base/Path.h"
#include "base/TimeConvert.h"
#include "base/Wildcard.h"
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

    Result<bool> next(EntryRecord& entry) override {
        for (;;) {
            if (!first_ && !FindNextFileW(h_, &data_)) {
                const DWORD e = GetLastError();
                if (e == ERROR_NO_MORE_FILES) return false;
                return Fail(e);
            }
            first_ = false;
            Fill(data_, entry);
            if (!filter_ || MatchesWildcard(entry.name, pattern_)) return true;
        }
    }

private:
    HANDLE h_;
    WIN32_FIND_DATAW data_;
    std::string pattern_;
    bool filter_;
    bool first_ = true;
};

// The open of each variant: the reparse variants open the link itself, not its target. Setting
// times needs the right to write attributes alone, which a read-only entry grants and no other
// program's open denies: a read-only entry needs no lift and a file held open still gets its dates.
// The plain variants do not follow a link either: an entry swapped for one after it was listed
// gets the write itself (or fails) instead of passing it to the link's target.
HANDLE OpenForTimes(const std::wstring& path, OpenVariant v) {
    constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    switch (v) {
        case OpenVariant::File: flags = FILE_FLAG_OPEN_REPARSE_POINT; break;
        case OpenVariant::Folder: flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT; break;
        case OpenVariant::ReparseFile: flags = FILE_FLAG_OPEN_REPARSE_POINT; break;
        case OpenVariant::ReparseFolder: flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT; break;
    }
    return CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING, flags, nullptr);
}

// Only these bits can be written; the kind bits of an enumerated word are not.
DWORD Settable(DWORD attributes) {
    constexpr DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                               FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                               FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const DWORD value = attributes & settable;
    return value != 0 ? value : FILE_ATTRIBUTE_NORMAL;
}

// Sets the times through h (which may be the failed open's) and closes it.
Status WriteTimes(HANDLE h, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite) {
    if (h == INVALID_HANDLE_VALUE) return Fail(GetLastError());
    ::FILETIME c{}, a{}, w{};
    const bool hasC = creation && creation->value, hasA = lastAccess && lastAccess->value,
               hasW = lastWrite && lastWrite->value;
    if (hasC) c = ToWin(*creation);
    if (hasA) a = ToWin(*lastAccess);
    if (hasW) w = ToWin(*lastWrite);
    const BOOL ok = SetFileTime(h, hasC ? &c : nullptr, hasA ? &a : nullptr, hasW ? &w : nullptr);
    const DWORD error = ok ? 0 : GetLastError();
    CloseHandle(h);
    if (!ok) return Fail(error);
    return {};
}

// Some systems refuse even the attribute-only open of a read-only entry (Wine for an ordinary
// user). There the bit is lifted for the one write, under a lock that a console event ending
// the program (Ctrl+C, Ctrl+Break, closing the window, log-off, shut-down) takes first: it puts
// the bit back and keeps the lock, so no further lift starts before the program ends.
SRWLOCK gLiftLock = SRWLOCK_INIT;
std::wstring gLiftedPath;
DWORD gLiftedAttributes = 0;
bool gLifted = false;

BOOL WINAPI PutBackLiftedBit(DWORD) {
    AcquireSRWLockExclusive(&gLiftLock);
    if (gLifted) SetFileAttributesW(gLiftedPath.c_str(), gLiftedAttributes);
    gLifted = false;
    return FALSE;  // the next handler, the system's, ends the program
}

Status WriteTimesLifted(const std::wstring& path, OpenVariant variant, const FILETIME* creation,
                        const FILETIME* lastAccess, const FILETIME* lastWrite) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
        return Fail(ERROR_ACCESS_DENIED);
    static const bool handlerInstalled = SetConsoleCtrlHandler(PutBackLiftedBit, TRUE) != FALSE;
    (void)handlerInstalled;
    AcquireSRWLockExclusive(&gLiftLock);
    Status written = Fail(ERROR_ACCESS_DENIED);
    if (SetFileAttributesW(path.c_str(), Settable(attributes) & ~FILE_ATTRIBUTE_READONLY)) {
        gLiftedPath = path;
        gLiftedAttributes = Settable(attributes);
        gLifted = true;
        written = WriteTimes(OpenForTimes(path, variant), creation, lastAccess, lastWrite);
        // A bit that cannot be put back must not be lost without a word: the entry fails.
        if (!SetFileAttributesW(path.c_str(), gLiftedAttributes)) written = Fail(GetLastError());
        gLifted = false;
    }
    ReleaseSRWLockExclusive(&gLiftLock);
    return written;
}

// A file system that keeps dates only within limits (FAT before 1980; under Wine, the
// host's) may keep another date in silence: a date outside 1970..2037 is read back. The last
// access time may be kept to the day only.
bool Outside1970To2037(const FILETIME* t) {
    constexpr uint64_t k1970 = kUnixEpochTicks, k2038 = 137919572000000000ull;
    return t && t->value && (t->value < k1970 || t->value >= k2038);
}

// Only a date outside 1970..2037 is compared: another may differ for other reasons (Wine
// gives the time of the last change as the creation time).
bool Kept(const FILETIME* wanted, const ::FILETIME& kept, uint64_t slackSeconds) {
    if (!Outside1970To2037(wanted)) return true;
    const uint64_t k = FromWin(kept).value, slack = slackSeconds * kTicksPerSecond;
    return (k > wanted->value ? k - wanted->value : wanted->value - k) <= slack;
}

class Win32FileSystem final : public FileSystem {
public:
    ~Win32FileSystem() override { Unpin(0); }

    Result<std::unique_ptr<DirEnumeration>> enumerate(const std::string& folder, const std::string& pattern,
                                                      EnumNeeds) override {
        std::string wide = pattern;
        for (char& c : wide)
            if (c == '?') c = '*';
        WIN32_FIND_DATAW data;
        HANDLE h = FindFirstFileExW(Wide(folder + wide).c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (h == INVALID_HANDLE_VALUE) {
            // No match, no such folder, or a name no folder can have: nothing to list. Any other
            // failure (access denied, a device error) is the walk's to report.
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES ||
                error == ERROR_INVALID_NAME || error == ERROR_DIRECTORY || error == ERROR_BAD_NETPATH)
                return std::unique_ptr<DirEnumeration>(std::make_unique<NoEntries>());
            return Fail(error);
        }
        return std::unique_ptr<DirEnumeration>(std::make_unique<FindEnumeration>(h, data, pattern));
    }

    Status setTimes(const std::string& path, OpenVariant variant, const FILETIME* creation, const FILETIME* lastAccess,
                    const FILETIME* lastWrite) override {
        const std::wstring wide = Wide(path);
        HANDLE h = OpenForTimes(wide, variant);
        Status written = h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED
                             ? WriteTimesLifted(wide, variant, creation, lastAccess, lastWrite)
                             : WriteTimes(h, creation, lastAccess, lastWrite);
        if (written && (Outside1970To2037(creation) || Outside1970To2037(lastAccess) || Outside1970To2037(lastWrite))) {
            WIN32_FILE_ATTRIBUTE_DATA kept;
            if (GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &kept) &&
                !(Kept(creation, kept.ftCreationTime, 2) && Kept(lastAccess, kept.ftLastAccessTime, 86400) &&
                  Kept(lastWrite, kept.ftLastWriteTime, 2)))
                return Fail(kErrorTimeNotKept);
        }
        return written;
    }

    bool canSetCreationTime() override { return true; }

    Status setAttributes(const std::string& path, uint32_t attributes) override {
        if (!SetFileAttributesW(Wide(path).c_str(), Settable(attributes))) return Fail(GetLastError());
        return {};
    }

    // The attributes and times of the entry itself: a reparse point is not followed.
    Result<EntryRecord> lookUp(const std::string& path) override {
        WIN32_FILE_ATTRIBUTE_DATA d;
        if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &d)) return Fail(GetLastError());
        EntryRecord entry;
        entry.attributes = d.dwFileAttributes;
        entry.creationTime = FromWin(d.ftCreationTime);
        entry.lastAccessTime = FromWin(d.ftLastAccessTime);
        entry.lastWriteTime = FromWin(d.ftLastWriteTime);
        entry.size = (uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
        entry.name = FileNamePart(path, "\\/:");
        return entry;
    }

    Result<FolderId> folderId(const std::string& path) override {
        HANDLE h = CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return Fail(GetLastError());
        BY_HANDLE_FILE_INFORMATION info;
        const BOOL ok = GetFileInformationByHandle(h, &info);
        const DWORD error = ok ? 0 : GetLastError();
        CloseHandle(h);
        if (!ok) return Fail(error);
        return FolderId{info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }

    // Each folder the walk is in stays open without delete sharing until the walk leaves it: it
    // can then be neither renamed nor removed, so no link can take its place and the paths
    // through it lead where they led when it was entered.
    Result<FolderId> enterFolder(const std::string& path, FolderStep step) override {
        if (step == FolderStep::Top) Unpin(0);
        size_t keep = pinned_.size();
        while (keep > 0 && path.compare(0, pinned_[keep - 1].path.size(), pinned_[keep - 1].path) != 0) --keep;
        Unpin(keep);
        const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (step == FolderStep::Sub ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
        HANDLE h = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, flags, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            const bool gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
            return Fail(step != FolderStep::Top && gone ? kErrorFolderGone : error);
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(h, &info)) {
            const DWORD error = GetLastError();
            CloseHandle(h);
            return Fail(error);
        }
        if (step == FolderStep::Sub && ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                                        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))) {
            CloseHandle(h);
            return Fail(kErrorFolderReplaced);
        }
        pinned_.push_back({path, h});
        return FolderId{info.dwVolumeSerialNumber, (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    }

    Result<std::unique_ptr<ReadableFile>> openRead(const std::string& path) override { return OpenReadableFile(path); }

    // Writing times needs the right to write attributes, which owners and administrators have.
    std::string whoMayChangeTimes(const std::string&, uint32_t error) override {
        return error == ERROR_ACCESS_DENIED ? "only its owner or an administrator" : std::string();
    }

private:
    void Unpin(size_t keep) {
        while (pinned_.size() > keep) {
            CloseHandle(pinned_.back().handle);
            pinned_.pop_back();
        }
    }

    struct Pinned {
        std::string path;
        HANDLE handle;
    };
    std::vector<Pinned> pinned_;
};

}  // namespace

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace stampra::win32
