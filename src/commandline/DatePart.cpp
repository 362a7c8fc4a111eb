#include "commandline/DatePart.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <memory>
#include <vector>

#include "changes/ChangeTypes.h"
#include "changes/ExifChange.h"
#include "base/Error.h"
#include "base/Text.h"

namespace stampra {
namespace {

enum class Component { Year, Month, Day, Hour, Minute, Second, MSecond };

struct ComponentName {
    std::string_view name;
    Component component;
    int64_t unit;  // 100-ns ticks of one step of a signed value
};

constexpr ComponentName kComponentNames[] = {
    {"HOUR", Component::Hour, 36000000000},
    {"MIN", Component::Minute, 600000000},
    {"MINUTE", Component::Minute, 600000000},
    {"SEC", Component::Second, 10000000},
    {"SECOND", Component::Second, 10000000},
    {"MSEC", Component::MSecond, 10000},
    {"MSECOND", Component::MSecond, 10000},
    {"DAY", Component::Day, 864000000000},
    {"MONTH", Component::Month, 25920000000000},
    {"MON", Component::Month, 25920000000000},
    {"YEAR", Component::Year, 315360000000000},
};

using Changes = std::vector<std::unique_ptr<TChange>>;

uint16_t CurrentOf(const SYSTEMTIME& now, Component c) {
    switch (c) {
        case Component::Year: return now.wYear;
        case Component::Month: return now.wMonth;
        case Component::Day: return now.wDay;
        case Component::Hour: return now.wHour;
        case Component::Minute: return now.wMinute;
        case Component::Second: return now.wSecond;
        case Component::MSecond: return now.wMilliseconds;
    }
    return 0;
}

// An absolute component value; the class's constructor checks its own range.
void AddComponent(RunContext& run, Changes& made, Component c, int32_t n, bool quiet) {
    if (n < 0 || n > 65535) throw StampraError("Range check error");
    const auto v = static_cast<uint16_t>(n);
    switch (c) {
        case Component::Year: made.push_back(std::make_unique<TChangeYear>(run, v, quiet)); break;
        case Component::Month: made.push_back(std::make_unique<TChangeMonth>(run, v, quiet)); break;
        case Component::Day: made.push_back(std::make_unique<TChangeDay>(run, v, quiet)); break;
        case Component::Hour: made.push_back(std::make_unique<TChangeHour>(run, v, quiet)); break;
        case Component::Minute: made.push_back(std::make_unique<TChangeMinute>(run, v, quiet)); break;
        case Component::Second: made.push_back(std::make_unique<TChangeSecond>(run, v, quiet)); break;
        case Component::MSecond: made.push_back(std::make_unique<TChangeMSecond>(run, v, quiet)); break;
    }
}

// The objects that make adds join the list all or none: made in place (a restore makes seven
// for every line), and taken out again when one cannot be made.
template <typename Make>
void AllOrNone(RunContext& run, Make make) {
    Changes& made = run.changeList;
    const size_t before = made.size();
    try {
        make(made);
    } catch (...) {
        made.resize(before);
        throw;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the number at the front of value ends: the text after it is what no later read may take.
size_t NumberEnd(const std::string& value) {
    size_t pos = 0;
    if (!value.empty() && (value[0] == '$' || value[0] == '+' || value[0] == '-')) ++pos;
    if (pos == 0 || value[0] != '$')
        while (pos < value.size() && IsDigit(value[pos])) ++pos;
    return pos;
}

// Reads like ReadNumber and keeps the text after the number in rest.
ReadNumberResult ReadKeepingRest(std::string& value, uint16_t current, std::string& rest) {
    rest.assign(value, NumberEnd(value));
    return ReadNumber(value, current);
}

void ParseComponent(RunContext& run, Changes& made, const ComponentName& part, std::string& value,
                    const SYSTEMTIME& now, bool quiet, std::string& rest) {
    const ReadNumberResult r = ReadKeepingRest(value, CurrentOf(now, part.component), rest);
    if (!r.relative) {
        AddComponent(run, made, part.component, r.number, quiet);
        return;
    }
    const int64_t steps = r.number < 0 ? -static_cast<int64_t>(r.number) : r.number;
    int64_t amount = 0;
    if (__builtin_mul_overflow(steps, part.unit, &amount)) throw StampraError("Integer overflow");
    if (r.number >= 1)
        made.push_back(std::make_unique<TChangeAdd>(amount));
    else
        made.push_back(std::make_unique<TChangeSubtract>(amount));
}

// A month above 12 where the date order puts day and month first: most likely the other order.
[[noreturn]] void RefuseMonth(RunContext& run, const StampraError& error, int32_t month, const std::string& argument) {
    const std::string& format = run.settings.dateFormat;
    std::string order;
    for (const char letter : format)
        if ((letter == 'D' || letter == 'M' || letter == 'Y') && order.find(letter) == std::string::npos) order += letter;
    if (month < 13 || month > 31 || order.size() < 2 || order[0] == 'Y' || order[1] == 'Y') throw error;
    const bool monthFirst = order[0] == 'M';
    throw StampraError(std::string(error.what()) + "\nThe date order in force is " + format + ", " +
                       (monthFirst ? "month first: to give the day first, put -DATEFORMAT=D/M/Y"
                                   : "day first: to give the month first, put -DATEFORMAT=M/D/Y") +
                       " before " + argument);
}

// Every run of equal letters D, M or Y in the format is one field and reads one number. A
// first number of four digits is a year: where the format does not begin with the year, such a
// date is year, month, day.
void ParseDate(RunContext& run, Changes& made, std::string& value, const SYSTEMTIME& now, bool quiet,
               const std::string& argument, std::string& rest) {
    size_t digits = 0;
    while (digits < value.size() && IsDigit(value[digits])) ++digits;
    const std::string& ownFormat = run.settings.dateFormat;
    const size_t firstField = ownFormat.find_first_of("DMY");
    const bool yearFirst = firstField != std::string::npos && ownFormat[firstField] == 'Y';
    const std::string_view format = digits == 4 && !yearFirst ? std::string_view("YMD") : std::string_view(ownFormat);
    char field = 0;
    for (const char letter : format) {
        if (field != 0 && letter == field) continue;
        field = 0;
        Component c;
        if (letter == 'D')
            c = Component::Day;
        else if (letter == 'M')
            c = Component::Month;
        else if (letter == 'Y')
            c = Component::Year;
        else
            continue;
        field = letter;
        const int32_t number = ReadKeepingRest(value, CurrentOf(now, c), rest).number;
        try {
            AddComponent(run, made, c, number, quiet);
        } catch (const StampraError& e) {
            if (c != Component::Month) throw;
            RefuseMonth(run, e, number, argument);
        }
    }
}

// rest ends as the text after the last number read; unit: the letter that may follow it.
void ParseTime(RunContext& run, Changes& made, std::string& value, const SYSTEMTIME& now, bool quiet,
               std::string& rest, char& unit) {
    AddComponent(run, made, Component::Hour, ReadKeepingRest(value, now.wHour, rest).number, quiet);
    unit = 'H';
    int32_t minute = 0, second = 0;
    if (!value.empty()) minute = ReadKeepingRest(value, now.wMinute, rest).number, unit = 'M';
    AddComponent(run, made, Component::Minute, minute, quiet);
    if (!value.empty()) second = ReadKeepingRest(value, now.wSecond, rest).number, unit = 'S';
    AddComponent(run, made, Component::Second, second, quiet);
}

// The clock's date and time to the millisecond, read once.
void ParseNow(RunContext& run, Changes& made, bool quiet) {
    const SYSTEMTIME now = run.platform.clock().localNow();
    const std::pair<Component, uint16_t> parts[] = {
        {Component::Year, now.wYear},     {Component::Month, now.wMonth},   {Component::Day, now.wDay},
        {Component::Hour, now.wHour},     {Component::Minute, now.wMinute}, {Component::Second, now.wSecond},
        {Component::MSecond, now.wMilliseconds}};
    for (const auto& [c, v] : parts) AddComponent(run, made, c, v, quiet);
}

// Text that a part's numbers leave unread is ignored: a warning, unless it is only separators
// or the unit letter of the time's last number. The hint is made only for a warning: a restore
// parses date parts for every line.
template <typename Hint>
void WarnIgnored(RunContext& run, const std::string& argument, const std::string& rest, char unit, Hint hint) {
    if (rest.empty() || (rest.size() == 1 && rest[0] == unit)) return;
    const bool meaningful = std::any_of(rest.begin(), rest.end(), [](char ch) {
        const unsigned char u = static_cast<unsigned char>(ch);
        return IsDigit(ch) || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0x80;
    });
    if (!meaningful) return;
    // As typed: the value was read upper-cased.
    const std::string typed = rest.size() <= argument.size() ? argument.substr(argument.size() - rest.size()) : rest;
    run.consoleWriteLine("Ignored \"" + typed + "\" at the end of " + argument + " - " + hint());
}

int32_t KeywordField(std::string_view upper) {
    if (upper == "CURRENT_MODIFY" || upper == "CURRENT_MODIFIED") return 1;
    if (upper == "CURRENT_ACCESS" || upper == "CURRENT_ACCESSED") return 2;
    if (upper == "CURRENT_CREATE" || upper == "CURRENT_CREATED") return 3;
    return 0;
}

int32_t RefFileField(std::string_view name) {
    if (name == "FILE" || name == "FILEM") return 0;
    if (name == "FILEC") return 1;
    if (name == "FILEA") return 2;
    return -1;
}

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Parses the digits of text from pos to the end; false on anything else or on overflow.
bool ParseMagnitude(std::string_view text, size_t pos, bool hex, bool negative, int64_t& result) {
    if (pos >= text.size()) return false;
    uint64_t magnitude = 0;
    const uint64_t base = hex ? 16 : 10;
    // Hexadecimal spells the 64-bit pattern itself; decimal must fit the signed range.
    const uint64_t limit = hex ? std::numeric_limits<uint64_t>::max()
                               : static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    for (; pos < text.size(); ++pos) {
        const int digit = hex ? HexDigit(text[pos]) : (IsDigit(text[pos]) ? text[pos] - '0' : -1);
        if (digit < 0) return false;
        if (magnitude > (limit - static_cast<uint64_t>(digit)) / base) return false;
        magnitude = magnitude * base + static_cast<uint64_t>(digit);
    }
    const uint64_t bits = negative ? 0 - magnitude : magnitude;
    result = static_cast<int64_t>(bits);
    return true;
}

}  // namespace

ReadNumberResult ReadNumber(std::string& value, uint16_t current) {
    ReadNumberResult r;
    size_t pos = 0;
    if (!value.empty() && value[0] == '$') {
        pos = 1;
        r.number = current;
    } else {
        if (!value.empty() && (value[0] == '+' || value[0] == '-')) {
            r.relative = true;
            pos = 1;
        }
        while (pos < value.size() && IsDigit(value[pos])) ++pos;
        // The sign and the digits, read where they stand.
        const std::string_view digits(value.data(), pos);
        int64_t n = 0;
        const bool negative = !digits.empty() && digits[0] == '-';
        if (!ParseMagnitude(digits, r.relative ? 1 : 0, false, negative, n) ||
            n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            throw StampraError("Invalid integer " + std::string(digits));
        r.number = static_cast<int32_t>(n);
    }
    // The separator before the next number, whatever it is.
    while (pos < value.size() && value[pos] != '$' && !IsDigit(value[pos])) ++pos;
    value.erase(0, pos);
    return r;
}

int64_t ReadAmount(const std::string& value) {
    size_t pos = 0;
    while (pos < value.size() && (value[pos] == ' ' || value[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < value.size() && (value[pos] == '+' || value[pos] == '-')) negative = value[pos++] == '-';
    bool hex = false;
    if (pos < value.size() && value[pos] == '$') {
        hex = true;
        pos += 1;
    } else if (value.compare(pos, 2, "0X") == 0 || value.compare(pos, 2, "0x") == 0) {
        hex = true;
        pos += 2;
    }
    int64_t amount = 0;
    if (!ParseMagnitude(value, pos, hex, negative, amount)) throw StampraError("Invalid integer " + value);
    return amount;
}

namespace {

enum class PartKind { Unknown, Component, Date, Time, Add, Sub, RefFile };

struct NamedPart {
    PartKind kind = PartKind::Unknown;
    std::string_view name;                     // before the "=", upper case, leading "-" dropped
    const ComponentName* component = nullptr;  // for PartKind::Component
};

// What the text before the "=" names. Views and lengths first: a restore asks this for every
// argument of every line.
PartKind KindOf(std::string_view name, const ComponentName** component) {
    for (const auto& c : kComponentNames) {
        if (name == c.name) {
            if (component) *component = &c;
            return PartKind::Component;
        }
    }
    if (name == "DATE" || name == "D") return PartKind::Date;
    if (name == "TIME" || name == "T") return PartKind::Time;
    if (name == "ADD") return PartKind::Add;
    if (name == "SUB" || name == "SUBTRACT") return PartKind::Sub;
    if (RefFileField(name) >= 0) return PartKind::RefFile;
    return PartKind::Unknown;
}

std::string_view PartName(std::string_view upper) {
    std::string_view name = upper.substr(0, upper.find('='));
    if (!name.empty() && name[0] == '-') name.remove_prefix(1);
    return name;
}

NamedPart NameOf(const std::string& upper) {
    NamedPart part;
    const std::string_view name = PartName(upper);
    part.kind = KindOf(name, &part.component);
    part.name = name;
    return part;
}

}  // namespace

bool NamesDatePart(const std::string& upper) {
    if (upper == "EXIF" || upper == "EXIFDATE" || KeywordField(upper) != 0) return true;
    if (upper == "TAKEN" || upper == "EXIFTAKEN") return true;
    if (upper == "NOW") return true;
    return upper.find('=') != std::string::npos && KindOf(PartName(upper), nullptr) != PartKind::Unknown;
}

namespace {

void ParseDatePartInto(RunContext& run, Changes& made, const std::string& argument, const std::string& upper) {
    const bool quiet = run.settings.quiet;

    if (upper == "EXIF" || upper == "EXIFDATE") {
        made.push_back(std::make_unique<TChangeToExifDate>(run));
    } else if (upper == "TAKEN" || upper == "EXIFTAKEN") {
        made.push_back(std::make_unique<TChangeToTakenDate>(run));
    } else if (const int32_t which = KeywordField(upper); which != 0) {
        made.push_back(std::make_unique<TChangeToOtherDateField>(run, which));
    } else if (upper == "NOW") {
        ParseNow(run, made, quiet);
    } else {
        const size_t eq = upper.find('=');
        const NamedPart part = NameOf(upper);
        std::string value =
            eq == std::string::npos ? std::string() : FirstChars(std::string_view(upper).substr(eq + 1), kMaxValueChars);
        // The clock matters only to a "$" (the current value); a restore parses date parts for
        // every line.
        const SYSTEMTIME now = value.find('$') == std::string::npos ? SYSTEMTIME{} : run.platform.clock().localNow();

        std::string rest;
        char unit = 0;
        switch (part.kind) {
            case PartKind::Component:
                ParseComponent(run, made, *part.component, value, now, quiet, rest);
                WarnIgnored(run, argument, rest, unit,
                            [&] { return argument.substr(0, argument.find('=')) + "= takes one number"; });
                break;
            case PartKind::Date:
                ParseDate(run, made, value, now, quiet, argument, rest);
                WarnIgnored(run, argument, rest, unit,
                            [&] { return "a date is three numbers in the order " + run.settings.dateFormat; });
                break;
            case PartKind::Time:
                ParseTime(run, made, value, now, quiet, rest, unit);
                WarnIgnored(run, argument, rest, unit, [] { return "a time is hh[:mm[:ss]] on the 24-hour clock"; });
                break;
            case PartKind::Add: made.push_back(std::make_unique<TChangeAdd>(ReadAmount(value))); break;
            case PartKind::Sub: made.push_back(std::make_unique<TChangeSubtract>(ReadAmount(value))); break;
            case PartKind::RefFile: {
                // Where names are case-sensitive, the reference is looked up as written.
                std::string filename = value;
                if (run.platform.env().pathRules().caseSensitiveNames)
                    filename = FirstChars(argument.substr(argument.find('=') + 1), kMaxValueChars);
                made.push_back(std::make_unique<TChangeToRefFile>(run, filename, RefFileField(part.name), quiet));
                break;
            }
            case PartKind::Unknown:
                run.consoleWriteLine("Possibly invalid date/time part " + std::string(part.name));
                run.consoleWriteLine(
                    "Valid parts are T/TIME,D/DATE,HOUR,MIN/MINUTE,SEC/SECOND,MSEC/MSECOND,YEAR,MON/MONTH and DAY,ADD,SUB");
                run.settings.fileSpec = argument;
                break;
        }
    }
}

}  // namespace

void ParseDatePart(RunContext& run, const std::string& argument, const std::string& upper) {
    AllOrNone(run, [&](Changes& made) { ParseDatePartInto(run, made, argument, upper); });
}

void AddReportedDate(RunContext& run, const ReportedDate& date) {
    // The text would say the same: a date of two-digit fields never begins with a four-digit
    // year unless the order does, and every value is in range, with nothing after it.
    const bool quiet = run.settings.quiet;
    AllOrNone(run, [&](Changes& made) {
        for (size_t k = 0; k < 3; ++k) {
            const char f = date.order[k];
            AddComponent(run, made, f == 'D' ? Component::Day : f == 'M' ? Component::Month : Component::Year,
                         date.date[k], quiet);
        }
        AddComponent(run, made, Component::Hour, date.hour, quiet);
        AddComponent(run, made, Component::Minute, date.minute, quiet);
        AddComponent(run, made, Component::Second, date.second, quiet);
        AddComponent(run, made, Component::MSecond, date.millisecond, quiet);
    });
}

void SetDateFormat(RunContext& run, const std::string& value) {
    const std::string format = FirstChars(value, kMaxValueChars);
    run.settings.dateFormat = format;
    run.settings.shortDateFormat = format;
    if (!run.settings.quiet) run.consoleWriteLine("Changing date format to " + format);
}

}  // namespace stampra
