#include "files/Report.h"

#include "base/TimeConvert.h"
#include "commandline/Options.h"

namespace stampra {
namespace {

constexpr std::string_view kShellHeader[] = {
    "#!/bin/sh",
    "# Generating Stampra Report",
    "# Save this batch file in the target folder and then run it",
    "# The following line controls STAMPRA settings to be applied to all lines in this file",
    "STAMPRA=-QUIET; export STAMPRA",
    "rc=0",
};
constexpr std::string_view kBatchHeader[] = {
    "@echo off",
    "rem Generating Stampra Report",
    "rem Save this batch file in the target folder and then run it",
    "rem The following line controls STAMPRA settings to be applied to all lines in this file",
    "set STAMPRA=-QUIET",
    "setlocal",
    "set STAMPRA_RC=0",
};

// A restoring run whose standard input is redirected would take its file specifications from
// there and pass over the path on its line: a script run as `cat report | sh` would even feed
// its own later lines to the first one. Each line reads from the null device. cmd's "||" is not
// kept by every cmd (Wine's runs the right side always); "if errorlevel" asks the code itself.
constexpr ReportForm kShellForm{kShellHeader, 3, "# Or restore it in one run: stampra -RESTORE=<this file>", false,
                                " </dev/null || rc=1", "# Left out: ", "exit $rc", "@echo off"};
constexpr ReportForm kBatchForm{kBatchHeader, 3, "rem Or restore it in one run: stampra -RESTORE=<this file>", true,
                                " <nul & if errorlevel 1 set STAMPRA_RC=1", "rem Left out: ", "exit /b %STAMPRA_RC%",
                                "#!/bin/sh"};

// A number with leading zeros to the width (every line has six of them).
void AppendDigits(std::string& out, unsigned value, int width) {
    char digits[8];
    for (int k = width - 1; k >= 0; --k, value /= 10) digits[k] = static_cast<char>('0' + value % 10);
    out.append(digits, static_cast<size_t>(width));
}

// Day, month and year in the given order; a year beyond 9999 keeps all its digits.
void AppendDate(std::string& text, const SYSTEMTIME& t, const char (&order)[3], const std::string (&separators)[2]) {
    for (int k = 0; k < 3; ++k) {
        if (k > 0) text += separators[k - 1];
        switch (order[k]) {
            case 'D': AppendDigits(text, t.wDay, 2); break;
            case 'M': AppendDigits(text, t.wMonth, 2); break;
            default: AppendDigits(text, t.wYear, t.wYear > 9999 ? 5 : 4); break;
        }
    }
}

void AppendTime(std::string& text, const SYSTEMTIME& t, const std::string& separator) {
    AppendDigits(text, t.wHour, 2);
    text += separator;
    AppendDigits(text, t.wMinute, 2);
    text += separator;
    AppendDigits(text, t.wSecond, 2);
}

// Separators that survive both the script's shell and the reading side's number scan.
bool SafeSeparator(const std::string& text, const char* allowed) {
    if (text.empty()) return false;
    for (char c : text) {
        if (std::string_view(allowed).find(c) == std::string_view::npos) return false;
    }
    return true;
}

// The short date pattern reduced to what the restoring run reads back: three numbers (day,
// month, four-digit year) in the pattern's order with its separators, and the date order
// that names them.
struct DateLayout {
    char order[3] = {'M', 'D', 'Y'};
    std::string separators[2] = {"/", "/"};
};

DateLayout LayoutOf(const std::string& pattern, const std::string& dateSeparator) {
    DateLayout layout;
    int fields = 0;
    std::string gap;
    bool inQuote = false;
    char last = 0;
    for (char raw : pattern) {
        if (raw == '\'') { inQuote = !inQuote; continue; }
        const char c = static_cast<char>((raw >= 'a' && raw <= 'z') ? raw - 32 : raw);
        if (!inQuote && (c == 'D' || c == 'M' || c == 'Y')) {
            if (c == last) continue;
            last = c;
            bool seen = false;
            for (int k = 0; k < fields; ++k) seen = seen || layout.order[k] == c;
            if (seen || fields == 3) continue;
            if (fields > 0 && SafeSeparator(gap, "/.-")) layout.separators[fields - 1] = gap;
            layout.order[fields++] = c;
            gap.clear();
        } else {
            last = 0;
            if (fields > 0 && !inQuote) gap += (raw == '/') ? dateSeparator : std::string(1, raw);
        }
    }
    // Fields the pattern leaves out follow in day, month, year order.
    for (char c : {'D', 'M', 'Y'}) {
        bool seen = false;
        for (int k = 0; k < fields; ++k) seen = seen || layout.order[k] == c;
        if (!seen) layout.order[fields++] = c;
    }
    return layout;
}

std::string ShortDatePattern(RunContext& run) {
    if (!run.settings.shortDateFormat.empty()) return run.settings.shortDateFormat;
    std::string system = run.platform.clock().shortDateFormat();
    return system.empty() ? "MM/dd/yyyy" : system;
}

// Separators as the date report writes them: ones its reading side cannot mistake.
std::string DateSeparator(Clock& clock) {
    std::string separator = clock.dateSeparator();
    return SafeSeparator(separator, "/.-") ? separator : "/";
}

std::string TimeSeparator(Clock& clock) {
    std::string separator = clock.timeSeparator();
    return SafeSeparator(separator, ":.-") ? separator : ":";
}

}  // namespace

const ReportForm& ReportFormOf(const PathRules& rules) { return rules.shellScriptReport ? kShellForm : kBatchForm; }

std::string ShownDate(RunContext& run, const SYSTEMTIME& t, bool withTime) {
    Clock& clock = run.platform.clock();
    const DateLayout layout = LayoutOf(ShortDatePattern(run), DateSeparator(clock));
    std::string text;
    AppendDate(text, t, layout.order, layout.separators);
    if (!withTime) return text;
    text += ' ';
    AppendTime(text, t, TimeSeparator(clock));
    text += '.';
    AppendDigits(text, t.wMilliseconds, 3);
    return text;
}

DateReport::DateReport(RunContext& run) : run_(run) {
    Environment& env = run.platform.env();
    Clock& clock = run.platform.clock();
    form_ = &ReportFormOf(env.pathRules());
    program_ = quoted(env.programPath());
    timeSeparator_ = TimeSeparator(clock);
    const DateLayout layout = LayoutOf(ShortDatePattern(run), DateSeparator(clock));
    order_ = "-DATEFORMAT=";
    for (int k = 0; k < 3; ++k) {
        fields_[k] = layout.order[k];
        if (k > 0) order_ += separators_[k - 1] = layout.separators[k - 1];
        order_ += fields_[k] == 'D' ? "DD" : fields_[k] == 'M' ? "MM" : "YYYY";
    }
    order_ += " -date=";
    creationSettable_ = run.platform.files().canSetCreationTime();
    if (!creationSettable_ && (run.settings.changeFields & kFieldCreation))
        run.consoleWriteLine("Creation dates are left out of the report: this system cannot set them");
}

void WriteReportEnd(RunContext& run) {
    // The script's exit code says whether every line did its job.
    run.stdoutLine(ReportFormOf(run.platform.env().pathRules()).lastLine);
}

void DateReport::leaveOut(const std::string& entryPath, std::string_view comment, const char* reason) {
    run_.consoleWriteLine("Left out of the report: " + entryPath + " - " + reason);
    run_.markFailed();
    run_.stdoutLine(std::string(form_->leftOut) + std::string(comment));
}

std::string DateReport::quoted(const std::string& text) const {
    std::string out;
    appendQuoted(out, text);
    return out;
}

void DateReport::appendQuoted(std::string& out, std::string_view first, std::string_view second) const {
    out.reserve(out.size() + first.size() + second.size() + 2);
    const bool batch = form_->batchFile;
    out += batch ? '"' : '\'';
    for (std::string_view part : {first, second}) {
        for (char c : part) {
            // Single quotes take everything literally; a quote itself is closed, escaped,
            // reopened. cmd reads %% as %.
            if (!batch && c == '\'') out += "'\\''";
            else if (batch && c == '%') out += "%%";
            else out += c;
        }
    }
    out += batch ? '"' : '\'';
}

std::string DateReport::date(FILETIME time) {
    std::string text;
    (void)appendDate(text, time);
    return text;
}

bool DateReport::appendDate(std::string& text, FILETIME time) {
    SYSTEMTIME utc;
    if (!FileTimeToSystemTime(time, utc)) {
        run_.reportError("FileTimeToSystemTime", run_.platform.env().invalidParameterCode());
        return false;
    }
    // The zone rule in force at that date: the restoring run converts back with the same rule.
    const Result<SYSTEMTIME> converted = run_.platform.clock().utcToLocal(utc);
    if (!converted.ok()) {
        run_.reportError("SystemTimeToTzSpecificLocalTime", converted.error());
        return false;
    }
    const SYSTEMTIME& local = converted.value();
    // A local time that reads back as another instant (the repeated hour when daylight saving
    // ends) is written in UTC instead, so that the line names the very instant.
    const Result<SYSTEMTIME> backResult = run_.platform.clock().localToUtc(local);
    const SYSTEMTIME& back = backResult.value();
    const bool exact = backResult.ok() && back.wYear == utc.wYear &&
                       back.wMonth == utc.wMonth && back.wDay == utc.wDay && back.wHour == utc.wHour &&
                       back.wMinute == utc.wMinute && back.wSecond == utc.wSecond;
    const SYSTEMTIME& t = exact ? local : utc;
    if (!exact) text += "-UTC ";
    text += order_;
    AppendDate(text, t, fields_, separators_);
    text += " -time=";
    AppendTime(text, t, timeSeparator_);
    text += " -msec=";
    AppendDigits(text, t.wMilliseconds, 3);
    return true;
}

void DateReport::entry(const std::string& entryPath, const EntryRecord& record) {
    const RunSettings& s = run_.settings;
    const bool folder = record.isDirectory();
    if (s.onlyFiles != s.onlyDirs && (folder ? s.onlyFiles : s.onlyDirs)) return;
    // A character that standard output's code page lacks would come out as '?', a wildcard
    // that the restoring run would apply to other entries.
    // The program's path is the same on every line: asked once, at the first entry (after the
    // header has set the code page).
    Console& console = run_.platform.console();
    if (programCarried_ < 0) programCarried_ = console.stdoutCarries(program_) ? 1 : 0;
    if (!programCarried_ || !console.stdoutCarries(entryPath)) {
        leaveOut(entryPath, kLeftOutUncarried,
                 "its path holds characters that the code page of the report cannot hold");
        return;
    }

    // A relative path starts with "./": no name (one with '=', one with a leading '-') can then
    // read as anything but a path.
    const PathRules& rules = run_.platform.env().pathRules();
    auto isSeparator = [&](size_t k) {
        return k < entryPath.size() && rules.separators.find(entryPath[k]) != std::string::npos;
    };
    const bool drive = entryPath.size() > 1 && entryPath[1] == ':';
    const bool dotFirst = entryPath[0] == '.' && isSeparator(1);
    const bool relative = !isSeparator(0) && !drive && !dotFirst;
    const char dotFolder[] = {'.', rules.separator};
    path_.clear();
    if (relative) appendQuoted(path_, std::string_view(dotFolder, 2), entryPath);
    else appendQuoted(path_, entryPath);
    struct Field {
        int32_t bit;
        const char* keyword;
        FILETIME time;
    };
    const Field fields[] = {{kFieldModified, " MODIFIED= ", record.lastWriteTime},
                            {kFieldCreation, " CREATION= ", record.creationTime},
                            {kFieldLastAccess, " LASTACCESS= ", record.lastAccessTime}};
    // The restoring run passes over read-only files unless told otherwise.
    const bool readOnlyFile = !folder && (record.attributes & kAttrReadOnly);
    for (const Field& f : fields) {
        if (!(s.changeFields & f.bit) || (f.bit == kFieldCreation && !creationSettable_)) continue;
        line_.assign(program_);
        line_ += ' ';
        line_ += kRestoringSwitch;
        line_ += f.keyword;
        if (readOnlyFile) line_ += "-READONLY ";
        // A line without its date would restore nothing and still succeed.
        if (!appendDate(line_, f.time)) {
            leaveOut(entryPath, kLeftOutNoDate, "its date cannot be written");
            continue;
        }
        line_ += ' ';
        line_ += path_;
        line_ += form_->lineEnding;
        run_.stdoutLine(line_);
    }
}

}  // namespace stampra
