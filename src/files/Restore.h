// -RESTORE=<script>: a date report's script applied in this one process, line by line, with the
// dates, messages and exit code that running the script gives.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "commandline/DatePart.h"
#include "run/RunContext.h"

namespace stampra {

inline constexpr const char* kRestoreSwitch = "-RESTORE=";

// One entry line of a report, its shape checked: what the script would hand the program after
// -RESTORING.
struct RestoringLine {
    std::vector<std::string> options;  // the date's name, then -READONLY, -UTC, -DATEFORMAT= as written
    ReportedDate date;                 // what -date=, -time= and -msec= say
    std::string path;
};

// Runs one restoring line as a separate start of the program would.
using RestoringLineRunner = std::function<void(RunContext& run, const RestoringLine& line)>;

// Reads the script twice: first every line is checked (the first one that the report would not
// have written ends the run with StampraError, nothing touched), then every entry line is
// handed to runLine in order. Returns the exit code of the script.
int RestoreScript(RunContext& run, const std::string& script, const RestoringLineRunner& runLine);

}  // namespace stampra
