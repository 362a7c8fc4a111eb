#include "base/TimeConvert.h"

namespace stampra {
namespace {

// Days in 400 Gregorian years, which is also four times the mean days of a century.
constexpr uint32_t kDaysPer400Years = 146097;

// Days counted from 1600-03-01: the 400-year era then ends with its leap day, and 1601-01-01
// is day 306. Every value fits 32 unsigned bits, which keeps this hot path cheap.
constexpr uint32_t kDaysTo1601 = 306;

uint32_t DaysSince1601(uint32_t year, uint32_t month, uint32_t day) {
    const bool janFeb = month <= 2;
    const uint32_t y = year - 1600 - (janFeb ? 1 : 0);  // years counted from March
    const uint32_t m = janFeb ? month + 12 : month;
    const uint32_t century = y / 100;
    const uint32_t yearDays = 1461 * y / 4 - century + century / 4;
    const uint32_t monthDays = (979 * m - 2919) / 32;
    return yearDays + monthDays + day - 1 - kDaysTo1601;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

bool FileTimeToSystemTime(FILETIME fileTime, SYSTEMTIME& st) {
    if (IsOutOfRange(fileTime)) return false;
    const uint64_t ms = fileTime.value / kTicksPerMillisecond;
    const auto days = static_cast<uint32_t>(ms / 86400000);
    auto msOfDay = static_cast<uint32_t>(ms - uint64_t{days} * 86400000);

    // Calendar from a day count with multiplications only (Neri and Schneider's Euclidean
    // affine functions), on the March-based count from 1600-03-01.
    const uint32_t n1 = 4 * (days + kDaysTo1601) + 3;
    const uint32_t century = n1 / kDaysPer400Years;
    const uint32_t n2 = (n1 % kDaysPer400Years) | 3;
    const uint64_t p2 = 2939745ull * n2;
    const auto yearOfCentury = static_cast<uint32_t>(p2 >> 32);
    const uint32_t dayOfYear = static_cast<uint32_t>(p2) / 2939745 / 4;
    const uint32_t n3 = 2141 * dayOfYear + 197913;
    const bool janFeb = dayOfYear >= 306;
    const uint32_t month = (n3 >> 16) - (janFeb ? 12 : 0);
    const uint32_t day = (n3 & 0xFFFF) / 2141 + 1;
    const uint32_t year = 1600 + 100 * century + yearOfCentury + (janFeb ? 1 : 0);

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
    const uint64_t days = DaysSince1601(st.wYear, st.wMonth, st.wDay);
    const uint64_t ms = ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000 +
                        st.wSecond * 1000ull + st.wMilliseconds;
    fileTime.value = ms * kTicksPerMillisecond;
    return true;
}

}  // namespace stampra
