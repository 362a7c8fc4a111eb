// Time and locale: the clock, time-zone conversions with the rule in force at a date, and the
// user's short date format.
#pragma once
#include <cstdint>
#include <string>

#include "base/Result.h"
#include "base/Types.h"

namespace stampra {

class Clock {
public:
    virtual ~Clock() = default;

    virtual SYSTEMTIME localNow() = 0;
    virtual FILETIME utcNow() = 0;

    // UTC to local and back with the zone rule in force at that date.
    virtual Result<SYSTEMTIME> utcToLocal(const SYSTEMTIME& utc) = 0;
    virtual Result<SYSTEMTIME> localToUtc(const SYSTEMTIME& local) = 0;
    // File time to local file time with the offset in force now.
    virtual Result<FILETIME> fileTimeToLocalFileTime(FILETIME utc) = 0;

    // The user's short date format as the system spells it ("dd/MM/yyyy"), and the date and
    // time separators. Empty when it cannot be had.
    virtual std::string shortDateFormat() = 0;
    virtual std::string dateSeparator() = 0;
    virtual std::string timeSeparator() = 0;
};

}  // namespace stampra
