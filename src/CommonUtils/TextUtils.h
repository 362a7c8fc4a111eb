// Small text helpers of the diagnostic units: printf-style formatting, ASCII case, trimming,
// path parts and the date texts of the logs.
#pragma once
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/Path.h"
#include "base/Types.h"

namespace stampra {

namespace detail {
template <typename T>
auto FormatArg(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) return v.c_str();
    else return v;
}
}  // namespace detail

// printf-style formatting; std::string arguments are passed as their text.
template <typename... Args>
std::string Format(const char* fmt, const Args&... args) {
    int n = std::snprintf(nullptr, 0, fmt, detail::FormatArg(args)...);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), fmt, detail::FormatArg(args)...);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string LowerAscii(std::string_view s);
bool SameTextAscii(std::string_view a, std::string_view b);
bool StartsWithTextAscii(std::string_view s, std::string_view prefix);
// Removes leading and trailing blanks and control characters.
std::string Trim(std::string_view s);
const char* BoolStr(bool b);

std::string ChangeExtension(std::string_view path, std::string_view separators, std::string_view ext);
std::string WithTrailingSeparator(std::string_view folder, char separator);

// Date and time as the logs print them. dateFormat uses d, dd, M, MM, yy, yyyy (letter case
// ignored for d and y); '/' stands for dateSeparator, other characters are copied.
struct DateFormat {
    std::string shortDate = "yyyy-MM-dd";
    std::string dateSeparator = "-";
    std::string timeSeparator = ":";
};
std::string FormatShortDate(const SYSTEMTIME& t, const DateFormat& f);
// hh:mm:ss:zzz with the time separator.
std::string FormatLongTime(const SYSTEMTIME& t, const DateFormat& f);
// yyyy-mm-dd hh-nn-ss, the archive stamp.
std::string FormatArchiveStamp(const SYSTEMTIME& t);
// yyyy-mm-dd hh:nn:ss, the comma-separated logs' date.
std::string FormatLogDate(const SYSTEMTIME& t);
// YYYY-MM-DD HH:NN:SS:ZZZ
std::string FormatDetailTime(const SYSTEMTIME& t);

// An exception's class name as the program spells it.
std::string ExceptionClassName(const std::exception& e);

}  // namespace stampra
