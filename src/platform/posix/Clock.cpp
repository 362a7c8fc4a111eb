// The clock and time zones through the C library and the tz database (TZ), for the whole range
// of file times. mktime is not used: it normalises impossible dates (31 April becomes 1 May)
// where the conversion must reject them.
#include <langinfo.h>
#include <locale.h>
#include <sys/mman.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "base/TimeConvert.h"
#include "platform/posix/Backends.h"
#include "platform/posix/LocaleFormat.h"

namespace stampra::posix {

std::string MapDateFormat(std::string_view pattern) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        size_t j = i + 1;
        if ((pattern[j] == 'E' || pattern[j] == 'O') && j + 1 < pattern.size()) ++j;
        switch (pattern[j]) {
            case 'd': case 'e': out += "DD"; break;
            case 'm': out += "MM"; break;
            case 'y': out += "YY"; break;
            case 'Y': out += "YYYY"; break;
            case 'b': case 'h': out += "MMM"; break;
            case 'D': out += "MM/DD/YY"; break;
            case 'F': out += "YYYY-MM-DD"; break;
            default: out.append(pattern.substr(i, j - i + 1)); break;
        }
        i = j;
    }
    return out;
}

std::string PatternSeparator(std::string_view pattern, const char* fallback) {
    bool afterConversion = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%') {
            ++i;
            if (i < pattern.size() && (pattern[i] == 'E' || pattern[i] == 'O')) ++i;
            afterConversion = true;
        } else if (afterConversion) {
            return std::string(1, pattern[i]);
        }
    }
    return fallback;
}

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// UTC offset in seconds at the instant t (seconds since 1970).
bool OffsetAt(int64_t t, int64_t& offset) {
    const time_t tt = static_cast<time_t>(t);
    struct tm parts;
    if (localtime_r(&tt, &parts) == nullptr) return false;
    offset = parts.tm_gmtoff;
    return true;
}

// Offsets by the hour, remembered: the pipeline converts every date field of every entry twice,
// and the C library's conversion costs about as much as the system call that writes the dates.
// An hour whose first and last second share an offset has that offset throughout (no zone
// changes its offset twice within an hour); an hour with a change is always asked afresh.
class ZoneOffsets {
public:
    bool at(int64_t t, int64_t& offset) {
        const int64_t hour = (t >= 0 ? t : t - kHour + 1) / kHour;
        if (!slots_) return OffsetAt(t, offset);
        Slot& slot = slots_[static_cast<uint64_t>(hour) % kSlots];
        if (!slot.used || slot.hour != hour) {
            int64_t first = 0, last = 0;
            if (!OffsetAt(hour * kHour, first) || !OffsetAt(hour * kHour + kHour - 1, last)) return false;
            slot = Slot{true, first != last, hour, first};
        }
        if (slot.changing) return OffsetAt(t, offset);
        offset = slot.offset;
        return true;
    }

private:
    static constexpr int64_t kHour = 3600;
    static constexpr size_t kSlots = 4096;
    struct Slot {
        bool used = false;
        bool changing = false;
        int64_t hour = 0;
        int64_t offset = 0;
    };
    // Zeroed pages mapped from the system (the C library's allocator clears the whole table):
    // a start that converts a few dates touches a page or two of it.
    struct Unmap {
        void operator()(Slot* p) const { munmap(p, kSlots * sizeof(Slot)); }
    };
    static Slot* MapSlots() {
        void* p = mmap(nullptr, kSlots * sizeof(Slot), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<Slot*>(p);
    }
    std::unique_ptr<Slot[], Unmap> slots_{MapSlots()};
};

// A valid broken-down time read as UTC: its file time and its whole seconds since 1970.
bool ToSeconds(const SYSTEMTIME& st, FILETIME& ft, int64_t& seconds) {
    if (!SystemTimeToFileTime(st, ft)) return false;
    seconds = static_cast<int64_t>(ft.value / kTicksPerSecond) - static_cast<int64_t>(kUnixEpochTicks / kTicksPerSecond);
    return true;
}

// st (whose file time is ft) moved by offset seconds. Within the same day only the clock
// fields change, which spares the calendar arithmetic on the pipeline's path.
bool Shift(const SYSTEMTIME& st, FILETIME ft, int64_t offset, SYSTEMTIME& out) {
    const int64_t second = st.wHour * 3600 + st.wMinute * 60 + st.wSecond + offset;
    if (second >= 0 && second < kSecondsPerDay) {
        out = st;
        out.wHour = static_cast<uint16_t>(second / 3600);
        out.wMinute = static_cast<uint16_t>(second / 60 % 60);
        out.wSecond = static_cast<uint16_t>(second % 60);
        out.wDayOfWeek = static_cast<uint16_t>((ft.value / kTicksPerDay + 1) % 7);
        return true;
    }
    const int64_t ticks = static_cast<int64_t>(ft.value) + offset * static_cast<int64_t>(kTicksPerSecond);
    return ticks >= 0 && FileTimeToSystemTime(FILETIME{static_cast<uint64_t>(ticks)}, out);
}

class PosixClock final : public Clock {
public:
    PosixClock() { tzset(); }
    ~PosixClock() override {
        if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
    }

    SYSTEMTIME localNow() override {
        SYSTEMTIME utc;
        if (!FileTimeToSystemTime(utcNow(), utc)) return {};
        return utcToLocal(utc).value();
    }

    FILETIME utcNow() override {
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        return FILETIME{static_cast<uint64_t>(now.tv_sec) * kTicksPerSecond + kUnixEpochTicks +
                        static_cast<uint64_t>(now.tv_nsec) / 100};
    }

    Result<SYSTEMTIME> utcToLocal(const SYSTEMTIME& utc) override {
        FILETIME ft;
        SYSTEMTIME local;
        int64_t t = 0, offset = 0;
        if (!ToSeconds(utc, ft, t) || !offsets_.at(t, offset) || !Shift(utc, ft, offset, local)) return Fail(EINVAL);
        return local;
    }

    // The offset that makes the local time come out again. In a gap (a time the clocks skip)
    // there is none: the offset before the change is used, so 02:30 becomes 03:30 of the new
    // offset. In an overlap (a time that occurs twice) the earlier instant is taken.
    Result<SYSTEMTIME> localToUtc(const SYSTEMTIME& local) override {
        FILETIME ft;
        SYSTEMTIME utc;
        int64_t wall = 0, before = 0, after = 0;
        if (!ToSeconds(local, ft, wall) || !offsets_.at(wall - kSecondsPerDay, before) ||
            !offsets_.at(wall + kSecondsPerDay, after))
            return Fail(EINVAL);
        int64_t chosen = before;
        if (before != after) {  // the offset changes near this time
            bool found = false;
            for (const int64_t offset : {before, after}) {
                int64_t actual = 0;
                if (!offsets_.at(wall - offset, actual) || actual != offset) continue;
                if (!found || offset > chosen) chosen = offset;  // the larger offset is the earlier instant
                found = true;
            }
        }
        if (!Shift(local, ft, -chosen, utc)) return Fail(EINVAL);
        return utc;
    }

    Result<FILETIME> fileTimeToLocalFileTime(FILETIME utc) override {
        int64_t offset = 0;
        if (!offsets_.at(static_cast<int64_t>(time(nullptr)), offset)) return Fail(EINVAL);
        if (utc.value > 0x7FFFFFFFFFFFFFFFull) return Fail(EINVAL);
        int64_t value = 0;
        if (__builtin_add_overflow(static_cast<int64_t>(utc.value), offset * static_cast<int64_t>(kTicksPerSecond), &value) ||
            value < 0)
            return Fail(EINVAL);
        return FILETIME{static_cast<uint64_t>(value)};
    }

    std::string shortDateFormat() override { return MapDateFormat(langinfo(D_FMT)); }
    std::string dateSeparator() override { return PatternSeparator(langinfo(D_FMT), "/"); }
    std::string timeSeparator() override { return PatternSeparator(langinfo(T_FMT), ":"); }

private:
    ZoneOffsets offsets_;  // the program is single-threaded: no lock


    // The name of the user's LC_TIME locale, as the C library chooses it.
    static std::string_view TimeLocaleName() {
        for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* value = std::getenv(name);
            if (value != nullptr && *value != '\0') return value;
        }
        return {};
    }
    static bool IsCLocale(std::string_view name) {
        return name.empty() || name == "C" || name == "POSIX" || name == "C.UTF-8" || name == "C.utf8";
    }
    // The user's LC_TIME locale (LC_ALL, LC_TIME, LANG) in a locale object of its own, so the
    // program's global locale stays as it is. Loaded once: each load reads the locale's files.
    std::string langinfo(nl_item item) {
        if (!localeTried_) {
            localeTried_ = true;
            // The C locale is built in: loading it by name under C.UTF-8 reads the locale archive
            // and the aliases for the same patterns.
            locale_ = newlocale(LC_TIME_MASK, IsCLocale(TimeLocaleName()) ? "C" : "", static_cast<locale_t>(0));
            if (locale_ == static_cast<locale_t>(0)) locale_ = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
        }
        if (locale_ == static_cast<locale_t>(0)) return {};
        return nl_langinfo_l(item, locale_);
    }
    bool localeTried_ = false;
    locale_t locale_ = static_cast<locale_t>(0);
};

}  // namespace

std::unique_ptr<Clock> makeClock() { return std::make_unique<PosixClock>(); }

}  // namespace stampra::posix
