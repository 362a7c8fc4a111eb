// The core's own vocabulary for times and folder entries. The Win32 backend converts to and
// from <windows.h> at its edge; nothing here depends on an operating system.
#pragma once
#include <cstdint>
#include <string>

namespace stampra {

// 100-ns intervals since 1601-01-01 00:00 UTC. 0 stands for "no time" where a time is optional.
struct FILETIME {
    uint64_t value = 0;
    friend bool operator==(const FILETIME&, const FILETIME&) = default;
};

// The last time a FILETIME can hold (30828-09-14). A backend gives a time that its file system
// holds beyond 1601..30828 as kTimeOutOfRange, so that it is never taken for another date.
inline constexpr uint64_t kMaxFileTimeValue = 0x7FFFFFFFFFFFFFFFull;
inline constexpr FILETIME kTimeOutOfRange{~0ull};
inline bool IsOutOfRange(FILETIME t) { return t.value > kMaxFileTimeValue; }

// Broken-down time, fields as the Win32 structure names them.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

// Attribute bits of an entry record.
inline constexpr uint32_t kAttrReadOnly = 0x1;
inline constexpr uint32_t kAttrHidden = 0x2;
inline constexpr uint32_t kAttrSystem = 0x4;
inline constexpr uint32_t kAttrVolumeLabel = 0x8;
inline constexpr uint32_t kAttrDirectory = 0x10;
inline constexpr uint32_t kAttrArchive = 0x20;
inline constexpr uint32_t kAttrNormal = 0x80;
inline constexpr uint32_t kAttrReparsePoint = 0x400;

// Identity of a folder on its volume (device and inode, or volume serial and file index),
// used to refuse walking into a folder that is already on the current path.
struct FolderId {
    uint64_t volume = 0;
    uint64_t index = 0;
    friend bool operator==(const FolderId&, const FolderId&) = default;
};

// One folder entry as an enumeration yields it.
struct EntryRecord {
    uint32_t attributes = 0;
    FILETIME creationTime;
    FILETIME lastAccessTime;
    FILETIME lastWriteTime;
    uint64_t size = 0;
    std::string name;  // UTF-8 (WTF-8 on Windows, bytes as they are on POSIX)

    bool isDirectory() const { return (attributes & kAttrDirectory) != 0; }
};

}  // namespace stampra
