// The date report: a script that, run in the target folder, gives every reported entry the
// dates it has now.
#pragma once
#include <string>
#include <vector>

#include "driver/RunContext.h"

namespace stampra {

// The lines that open the report: a .BAT file, or an sh script where the platform wants one.
std::vector<std::string> ReportHeaderLines(bool shellScript);

// The report lines of one entry, one per selected date field.
void ReportEntry(RunContext& run, const std::string& entryPath, const EntryRecord& entry);

// "-DATEFORMAT=<order> -date=<date> -time=<time>" for a UTC file time, written as the local
// time of that date; empty after a failed conversion (reported).
std::string FormatReportDate(RunContext& run, FILETIME time);

}  // namespace stampra
