// Date parts: an argument that says how a date is to change becomes its change objects.
#pragma once
#include <cstdint>
#include <string>

#include "run/RunContext.h"

namespace stampra {

// The longest value of an option or date part that is kept, in characters.
inline constexpr size_t kMaxValueChars = 4096;

// argument as given; upper is its upper-cased copy. Either appends change objects to
// run.changeList, or (an unknown part name) warns and makes the argument the file
// specification. Errors are raised as StampraError.
void ParseDatePart(RunContext& run, const std::string& argument, const std::string& upper);

// The -date=, -time= and -msec= of a date report's line, its shape checked: day, month and
// year in the order of its -DATEFORMAT= (order holds 'D', 'M' and 'Y'), two-digit fields, the
// year of four or five digits.
struct ReportedDate {
    char order[3] = {'M', 'D', 'Y'};
    uint16_t date[3] = {1, 1, 1601};
    uint16_t hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Appends to run.changeList what ParseDatePart makes of those three arguments: the date's
// fields in their order, then hour, minute, second and millisecond.
void AddReportedDate(RunContext& run, const ReportedDate& date);

// Whether the upper-cased argument names a date part that ParseDatePart knows (a keyword, or
// a known part name before its "=", with or without a leading "-").
bool NamesDatePart(const std::string& upper);

// -DATEFORMAT=: value is the upper-cased text after the "=".
void SetDateFormat(RunContext& run, const std::string& value);

struct ReadNumberResult {
    int32_t number = 0;
    bool relative = false;  // the number came with a sign
};

// Reads one number from the front of value ("$" is current) and skips the separator after
// it; value is shortened accordingly. Raises "Invalid integer <digits>".
ReadNumberResult ReadNumber(std::string& value, uint16_t current);

// The whole value as a signed 64-bit integer: blanks, a sign, decimal digits or hexadecimal
// after "$" or "0X". Raises "Invalid integer <value>".
int64_t ReadAmount(const std::string& value);

}  // namespace stampra
