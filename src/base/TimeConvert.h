// FILETIME <-> SYSTEMTIME with the validation rules of the Windows calls of the same names, so
// both platforms accept and reject exactly the same dates.
#pragma once
#include <cstdint>

#include "base/Types.h"

namespace stampra {

inline constexpr uint64_t kTicksPerMillisecond = 10000;
inline constexpr uint64_t kTicksPerSecond = 10000000;
inline constexpr uint64_t kTicksPerDay = 864000000000;
// 1601-01-01 to 1970-01-01 in 100-ns ticks.
inline constexpr uint64_t kUnixEpochTicks = 116444736000000000;

// Fails for values of 0x8000000000000000 and above. Fills wDayOfWeek (0 = Sunday). The
// sub-millisecond part of the value is dropped.
bool FileTimeToSystemTime(FILETIME fileTime, SYSTEMTIME& st);

// Fails for a month outside 1..12, a day the month does not have (Gregorian leap years), an
// hour, minute, second or millisecond out of range, or a year outside 1601..30827.
// wDayOfWeek is ignored.
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& fileTime);

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace stampra
