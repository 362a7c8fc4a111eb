// Shared pieces of the date-change tests: times spelled as dates, a scripted file system for
// reference files, and the real clock of this platform under a chosen time zone.
#pragma once
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/TimeConvert.h"
#include "base/Text.h"
#include "support/Forwarding.h"
#include "support/MemPlatform.h"

#ifdef _WIN32
#include "platform/win32/Backends.h"
#else
#include "platform/posix/Backends.h"
#endif

namespace stampra::test {

inline SYSTEMTIME Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME st;
    st.wYear = static_cast<uint16_t>(y);
    st.wMonth = static_cast<uint16_t>(mo);
    st.wDay = static_cast<uint16_t>(d);
    st.wHour = static_cast<uint16_t>(h);
    st.wMinute = static_cast<uint16_t>(mi);
    st.wSecond = static_cast<uint16_t>(s);
    st.wMilliseconds = static_cast<uint16_t>(ms);
    return st;
}

// A UTC date as a file time, plus extra 100-ns ticks below the millisecond.
inline FILETIME Utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0, uint64_t ticks = 0) {
    FILETIME ft;
    if (!SystemTimeToFileTime(Date(y, mo, d, h, mi, s, ms), ft)) std::abort();
    ft.value += ticks;
    return ft;
}

inline FILETIME Hours(int64_t h) { return FILETIME{static_cast<uint64_t>(h * 36000000000)}; }

// Folder entries for the reference-file tests: each search returns the entries whose folder
// and pattern match exactly (or every entry of the folder for "*"), in order. Every other call
// goes to the in-memory file system.
class ScriptedFiles final : public ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    struct Entry {
        std::string folder;
        EntryRecord record;
    };
    std::vector<Entry> entries;
    std::vector<std::string> searches;  // folder + "|" + pattern of each search
    bool ignoreCase = false;            // names match as the real platforms match them

    Result<std::unique_ptr<DirEnumeration>> enumerate(const std::string& folder, const std::string& pattern,
                                                      EnumNeeds) override {
        searches.push_back(folder + "|" + pattern);
        auto found = std::make_unique<List>();
        for (const auto& e : entries)
            if (e.folder == folder && (pattern == "*" || pattern == e.record.name ||
                                       (ignoreCase && UpperCase(pattern) == UpperCase(e.record.name))))
                found->records.push_back(e.record);
        if (found->records.empty()) return Fail(2);
        return std::unique_ptr<DirEnumeration>(std::move(found));
    }

private:
    struct List final : DirEnumeration {
        std::vector<EntryRecord> records;
        size_t at = 0;
        Result<bool> next(EntryRecord& entry) override {
            if (at >= records.size()) return false;
            entry = records[at++];
            return true;
        }
    };
};

inline std::unique_ptr<Clock> MakeSystemClock() {
#ifdef _WIN32
    return win32::makeClock();
#else
    return posix::makeClock();
#endif
}

// Makes zone the process's time zone. POSIX switches in-process; Windows (and Wine) read the
// zone once at start, so there the zone must come from the environment the test was started
// with (see extra.cmake), and false means "not this run".
inline bool UseZone(const char* zone) {
#ifdef _WIN32
    const char* current = std::getenv("TZ");
    return current != nullptr && std::string(current) == zone;
#else
    setenv("TZ", zone, 1);
    tzset();
    return true;
#endif
}

}  // namespace stampra::test
