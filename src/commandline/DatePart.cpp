// Seam: the date-changes work replaces this file.
#include "commandline/DatePart.h"

#include "driver/Error.h"

namespace stampra {

void ParseDatePart(RunContext&, const std::string& argument, const std::string&) {
    throw StampraError("Date parts are not supported yet: " + argument);
}

void SetDateFormat(RunContext& run, const std::string& value) {
    run.settings.dateFormat = value;
    run.settings.shortDateFormat = value;
    if (!run.settings.quiet) run.consoleWriteLine("Changing date format to " + value);
}

}  // namespace stampra
