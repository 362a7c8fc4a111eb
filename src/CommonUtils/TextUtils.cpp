/*
 * Implements the text helpers: ASCII case folding and comparison, trimming, extension changes, the
 * date and time texts of the logs and readable exception class names. Case handling touches only A
 * to Z, so other bytes, UTF-8 sequences included, compare as they are. The per-line timestamp
 * texts build their digits by hand, while the archive, log and detail stamps use Format with fixed
 * widths.
 */
#include "CommonUtils/TextUtils.h"

#include <typeinfo>
#if defined(__GNUC__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace stampra {

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    // Sizes are compared first, so texts of different length are never lowered.
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

bool StartsWithTextAscii(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && SameTextAscii(s.substr(0, prefix.size()), prefix);
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

const char* BoolStr(bool b) { return b ? "True" : "False"; }

std::string ChangeExtension(std::string_view path, std::string_view separators, std::string_view ext) {
    std::string name = FileNamePart(path, separators);
    size_t dot = name.rfind('.');
    // The folder part plus the name up to its last dot: "dir/x.log" gives 9 - 5 + 1 = 5, "dir/x";
    // a name without a dot is kept whole, and dots in the folder are never looked at.
    size_t keep = path.size() - name.size() + (dot == std::string::npos ? name.size() : dot);
    return std::string(path.substr(0, keep)) + std::string(ext);
}

std::string WithTrailingSeparator(std::string_view folder, char separator) {
    std::string out(folder);
    // An empty folder stays empty rather than becoming a bare separator.
    if (!out.empty() && out.back() != separator) out += separator;
    return out;
}

namespace {
// By hand: every log line's timestamp comes through here, and a format call per field costs
// more than the rest of the line.
std::string Digits(unsigned v, int width) {
    char buf[16];
    char* end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (end - p < width) *--p = '0';
    return std::string(p, end);
}
}  // namespace

std::string FormatShortDate(const SYSTEMTIME& t, const DateFormat& f) {
    // An empty pattern falls back to the default "yyyy-MM-dd".
    const std::string& p = f.shortDate.empty() ? DateFormat{}.shortDate : f.shortDate;
    std::string out;
    for (size_t i = 0; i < p.size();) {
        char c = p[i];
        size_t n = 1;
        while (i + n < p.size() && p[i + n] == c) ++n;
        if (c == 'd' || c == 'D') out += Digits(t.wDay, n >= 2 ? 2 : 1);
        else if (c == 'M' || c == 'm') out += Digits(t.wMonth, n >= 2 ? 2 : 1);
        else if (c == 'y' || c == 'Y') out += n <= 2 ? Digits(t.wYear % 100, 2) : Digits(t.wYear, 4);
        else if (c == '/') for (size_t k = 0; k < n; ++k) out += f.dateSeparator;
        else out.append(n, c);
        i += n;
    }
    return out;
}

std::string FormatLongTime(const SYSTEMTIME& t, const DateFormat& f) {
    const std::string& s = f.timeSeparator;
    // The separator also stands before the milliseconds, which always take three digits.
    return Digits(t.wHour, 2) + s + Digits(t.wMinute, 2) + s + Digits(t.wSecond, 2) + s + Digits(t.wMilliseconds, 3);
}

std::string FormatArchiveStamp(const SYSTEMTIME& t) {
    return Format("%04u-%02u-%02u %02u-%02u-%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::string FormatLogDate(const SYSTEMTIME& t) {
    return Format("%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

std::string FormatDetailTime(const SYSTEMTIME& t) {
    return Format("%04u-%02u-%02u %02u:%02u:%02u:%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond, t.wMilliseconds);
}

std::string ExceptionClassName(const std::exception& e) {
    const char* raw = typeid(e).name();
#if defined(__GNUC__)
    int status = 0;
    // The result is allocated with malloc, hence free; when demangling fails the raw name is
    // returned.
    char* dem = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && dem) {
        std::string out(dem);
        std::free(dem);
        // An exception thrown with a nested one is named after its own type.
        const std::string nested = "std::_Nested_exception<";
        // libstdc++ wraps a type thrown with a nested exception in std::_Nested_exception<...>;
        // the wrapper is stripped from the name.
        if (out.starts_with(nested) && out.ends_with(">")) out = out.substr(nested.size(), out.size() - nested.size() - 1);
        return out;
    }
#endif
    // Without the GNU demangler typeid's name is returned as it is.
    return raw;
}

}  // namespace stampra
