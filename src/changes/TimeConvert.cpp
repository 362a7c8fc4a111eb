/*
 * Converts between FILETIME tick counts since 1601-01-01 and calendar SYSTEMTIME fields with
 * integer day arithmetic over 400-year Gregorian eras. Both directions count days from 1600-03-01
 * so a leap day always falls last in its year. SystemTimeToFileTime validates every field before
 * converting, while FileTimeToSystemTime refuses only values above the signed 64-bit maximum.
 */
#include "changes/TimeConvert.h"

namespace stampra {
namespace {

constexpr uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;
constexpr int64_t kDaysPerEra = 146097;  // 400 Gregorian years

// Days counted from 1600-03-01: the 400-year era then ends with its leap day, and 1601-01-01
// is day 306.
constexpr int64_t kDaysTo1601 = 306;

// Example: 1601-01-01 gives y = 0 and mp = 10, so doy = 1532 / 5 = 306 and the result is 306 - 306
// = day 0.
int64_t DaysSince1601(int year, int month, int day) {
    const int64_t y = year - 1600 - (month <= 2 ? 1 : 0);  // years counted from March
    const int64_t era = y / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (month + 9) % 12;  // March = 0
    // Maps the March-based month to its first day of the year: mp 0 (March) gives 0, mp 10
    // (January) gives 306.
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * kDaysPerEra + doe - kDaysTo1601;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, since it indexes kDays directly; both callers check this first.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

bool FileTimeToSystemTime(FILETIME fileTime, SYSTEMTIME& st) {
    if (fileTime.value > kMaxFileTime) return false;
    const uint64_t ms = fileTime.value / kTicksPerMillisecond;
    const uint64_t days = ms / 86400000;
    uint64_t msOfDay = ms % 86400000;

    const int64_t z = static_cast<int64_t>(days) + kDaysTo1601;
    const int64_t era = z / kDaysPerEra;
    const int64_t doe = z - era * kDaysPerEra;
    // Removes the era's leap days before dividing by 365, so the last day of a leap year (doe
    // 1460) still counts as year 3.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before them, hence the extra year.
    const int64_t year = 1600 + era * 400 + yoe + (month <= 2 ? 1 : 0);

    st.wYear = static_cast<uint16_t>(year);
    st.wMonth = static_cast<uint16_t>(month);
    st.wDay = static_cast<uint16_t>(day);
    st.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    st.wHour = static_cast<uint16_t>(msOfDay / 3600000);
    msOfDay %= 3600000;
    st.wMinute = static_cast<uint16_t>(msOfDay / 60000);
    msOfDay %= 60000;
    st.wSecond = static_cast<uint16_t>(msOfDay / 1000);
    st.wMilliseconds = static_cast<uint16_t>(msOfDay % 1000);
    return true;
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& fileTime) {
    if (st.wYear < 1601 || st.wYear > 30827) return false;
    if (st.wMonth < 1 || st.wMonth > 12) return false;
    if (st.wDay < 1 || st.wDay > DaysInMonth(st.wYear, st.wMonth)) return false;
    if (st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 || st.wMilliseconds > 999) return false;
    const uint64_t days = static_cast<uint64_t>(DaysSince1601(st.wYear, st.wMonth, st.wDay));
    // days is never negative here, because the year check above keeps every date at or after
    // 1601-01-01.
    const uint64_t ms = ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 +
                        st.wSecond * 1000ull + st.wMilliseconds;
    fileTime.value = ms * kTicksPerMillisecond;
    return true;
}

}  // namespace stampra
