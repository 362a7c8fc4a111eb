// The date report: a script that, run in the target folder, gives every reported entry the
// dates it has now.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "run/RunContext.h"

namespace stampra {

// The fixed text of the report in the form of this system's shell (a POSIX sh script or a
// Windows .BAT file): what the report writes and what -RESTORE= reads back.
struct ReportForm {
    std::span<const std::string_view> header;  // without the line about -RESTORE=
    size_t restoreLineAfter;                   // that line follows this many header lines
    std::string_view restoreLine;
    bool batchFile;                 // read by cmd: "..." quotes, %% for %, the console's code page
    std::string_view lineEnding;    // after each entry line's path
    std::string_view leftOut;       // begins the comment line of an entry the report leaves out
    std::string_view lastLine;
    std::string_view otherFirstLine;  // how the other system's report begins
};
const ReportForm& ReportFormOf(const PathRules& rules);

// What a "Left out:" comment line says after its prefix.
inline constexpr std::string_view kLeftOutUncarried = "a path that the code page of the report cannot hold";
inline constexpr std::string_view kLeftOutNoDate = "an entry whose date cannot be written";

// The report of one walk: what every line shares (the program, the date layout) is settled
// once, as the run's settings no longer change.
class DateReport {
public:
    explicit DateReport(RunContext& run);

    // The report lines of one entry, one per selected date field.
    void entry(const std::string& entryPath, const EntryRecord& record);

    // "-DATEFORMAT=<order> -date=<date> -time=<time> -msec=<ms>" for a UTC file time, written
    // as the local time of that date, or after "-UTC " in UTC where that local time occurs
    // twice; empty after a failed conversion (reported).
    std::string date(FILETIME time);

private:
    std::string quoted(const std::string& text) const;
    // Appends the text of the parts one after the other, quoted as one word of the script.
    void appendQuoted(std::string& out, std::string_view first, std::string_view second = {}) const;
    // Appends the date text; false, with nothing appended, after a failed conversion (reported).
    bool appendDate(std::string& out, FILETIME time);
    void leaveOut(const std::string& entryPath, std::string_view comment, const char* reason);

    RunContext& run_;
    const ReportForm* form_;
    bool creationSettable_;
    std::string program_;     // quoted
    int programCarried_ = -1;  // whether standard output can carry program_; -1 until asked
    std::string line_, path_;  // kept from entry to entry: their room is reused
    std::string order_;       // "-DATEFORMAT=DD/MM/YYYY -date="
    char fields_[3];          // 'D', 'M', 'Y' in the pattern's order
    std::string separators_[2];
    std::string timeSeparator_;
};

// The report's last line: the script ends with a failure when any line failed.
void WriteReportEnd(RunContext& run);

// A local date as the user reads it: day, month and four-digit year in the order and with the
// separators of the date in force, and with the time to the millisecond when asked.
std::string ShownDate(RunContext& run, const SYSTEMTIME& local, bool withTime);

inline std::string FormatReportDate(RunContext& run, FILETIME time) { return DateReport(run).date(time); }

}  // namespace stampra
