#include "files/Report.h"

#include <cstdio>

namespace stampra {
namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kTicksPerDay = 86400 * kTicksPerSecond;

// UTC file time to its broken-down form (to the second); false for values the platform
// rejects (the top bit set).
bool SplitFileTime(FILETIME t, SYSTEMTIME& st) {
    if (t.value >= 0x8000000000000000ULL) return false;
    uint64_t days = t.value / kTicksPerDay;
    const uint64_t rest = t.value % kTicksPerDay;
    st.wDayOfWeek = static_cast<uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    // Civil date from days since 1601-01-01 (a 400-year cycle starts there).
    const uint64_t cycles = days / 146097;
    days %= 146097;
    uint64_t centuries = days / 36524;
    if (centuries == 4) centuries = 3;
    days -= centuries * 36524;
    const uint64_t quads = days / 1461;
    days %= 1461;
    uint64_t years = days / 365;
    if (years == 4) years = 3;
    days -= years * 365;
    const uint64_t year = 1601 + cycles * 400 + centuries * 100 + quads * 4 + years;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    for (; month < 12; ++month) {
        const uint64_t len = kMonthDays[month] + (month == 1 && leap ? 1 : 0);
        if (days < len) break;
        days -= len;
    }
    st.wYear = static_cast<uint16_t>(year);
    st.wMonth = static_cast<uint16_t>(month + 1);
    st.wDay = static_cast<uint16_t>(days + 1);
    const uint64_t seconds = rest / kTicksPerSecond;
    st.wHour = static_cast<uint16_t>(seconds / 3600);
    st.wMinute = static_cast<uint16_t>(seconds / 60 % 60);
    st.wSecond = static_cast<uint16_t>(seconds % 60);
    st.wMilliseconds = static_cast<uint16_t>(rest % kTicksPerSecond / 10000);
    return true;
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

std::string Quoted(const std::string& text, bool shellScript) {
    std::string out;
    out.reserve(text.size() + 2);
    if (shellScript) {
        out += '\'';
        for (char c : text) {
            if (c == '\'') out += "'\\''";
            else out += c;
        }
        out += '\'';
    } else {
        out += '"';
        for (char c : text) {
            if (c == '%') out += "%%";
            else out += c;
        }
        out += '"';
    }
    return out;
}

std::string ShortDatePattern(RunContext& run) {
    if (!run.settings.shortDateFormat.empty()) return run.settings.shortDateFormat;
    std::string system = run.platform.clock().shortDateFormat();
    return system.empty() ? "MM/dd/yyyy" : system;
}

}  // namespace

std::vector<std::string> ReportHeaderLines(bool shellScript) {
    if (shellScript) {
        return {"#!/bin/sh", "# Generating Stampra Report", "# Save this batch file in the target folder and then run it",
                "# The following line controls STAMPRA settings to be applied to all lines in this file",
                "STAMPRA=-QUIET; export STAMPRA"};
    }
    return {"@echo off", "rem Generating Stampra Report", "rem Save this batch file in the target folder and then run it",
            "rem The following line controls STAMPRA settings to be applied to all lines in this file",
            "set STAMPRA=-QUIET"};
}

std::string FormatReportDate(RunContext& run, FILETIME time) {
    SYSTEMTIME utc, local;
    if (!SplitFileTime(time, utc)) {
        run.reportError("FileTimeToSystemTime", run.platform.env().invalidParameterCode());
        return {};
    }
    Clock& clock = run.platform.clock();
    uint32_t error = 0;
    // The zone rule in force at that date: the restoring run converts back with the same rule.
    if (!clock.utcToLocal(utc, local, error)) {
        run.reportError("SystemTimeToTzSpecificLocalTime", error);
        return {};
    }
    std::string dateSep = clock.dateSeparator();
    if (!SafeSeparator(dateSep, "/.-")) dateSep = "/";
    std::string timeSep = clock.timeSeparator();
    if (!SafeSeparator(timeSep, ":.-")) timeSep = ":";
    const DateLayout layout = LayoutOf(ShortDatePattern(run), dateSep);

    std::string order, date;
    char number[8];
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            order += layout.separators[k - 1];
            date += layout.separators[k - 1];
        }
        switch (layout.order[k]) {
            case 'D': order += "DD"; std::snprintf(number, sizeof number, "%02u", unsigned{local.wDay}); break;
            case 'M': order += "MM"; std::snprintf(number, sizeof number, "%02u", unsigned{local.wMonth}); break;
            default: order += "YYYY"; std::snprintf(number, sizeof number, "%04u", unsigned{local.wYear}); break;
        }
        date += number;
    }
    char clockText[32];
    std::snprintf(clockText, sizeof clockText, "%02u%s%02u%s%02u", unsigned{local.wHour}, timeSep.c_str(),
                  unsigned{local.wMinute}, timeSep.c_str(), unsigned{local.wSecond});
    return "-DATEFORMAT=" + order + " -date=" + date + " -time=" + clockText;
}

void ReportEntry(RunContext& run, const std::string& entryPath, const EntryRecord& entry) {
    const RunSettings& s = run.settings;
    const bool folder = entry.isDirectory();
    if (s.onlyFiles != s.onlyDirs && (folder ? s.onlyFiles : s.onlyDirs)) return;

    const bool shellScript = run.platform.env().pathRules().shellScriptReport;
    const std::string program = Quoted(run.platform.env().programPath(), shellScript);
    const std::string path = Quoted(entryPath, shellScript);
    struct Field {
        int32_t bit;
        const char* keyword;
        FILETIME time;
    };
    const Field fields[] = {{kFieldModified, "MODIFIED=", entry.lastWriteTime},
                            {kFieldCreation, "CREATION=", entry.creationTime},
                            {kFieldLastAccess, "LASTACCESS=", entry.lastAccessTime}};
    for (const Field& f : fields) {
        if (!(s.changeFields & f.bit)) continue;
        run.stdoutLine(program + " " + f.keyword + " " + FormatReportDate(run, f.time) + " " + path);
    }
}

}  // namespace stampra
