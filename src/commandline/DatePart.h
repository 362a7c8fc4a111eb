// Date parts: an argument that says how a date is to change becomes its change objects.
#pragma once
#include <string>

#include "driver/RunContext.h"

namespace stampra {

// argument as given; upper is its upper-cased copy. Either appends change objects to
// run.changeList, or (an unknown part name) warns and makes the argument the file
// specification. Errors are raised as StampraError.
void ParseDatePart(RunContext& run, const std::string& argument, const std::string& upper);

// -DATEFORMAT=: value is the upper-cased text after the "=".
void SetDateFormat(RunContext& run, const std::string& value);

}  // namespace stampra
