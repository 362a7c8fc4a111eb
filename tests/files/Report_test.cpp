#include <gmock/gmock.h>

#include <chrono>

#include "FilesFixture.h"
#include "support/Forwarding.h"
#include "files/Report.h"

namespace stampra::test {
namespace {

using namespace std::chrono;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint64_t kUnixEpoch = 116444736000000000ULL;

FILETIME Utc(int y, unsigned mo, unsigned d, int h, int mi, int sec) {
    const auto t = sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{sec};
    return FILETIME{kUnixEpoch + static_cast<uint64_t>(t.time_since_epoch().count()) * 10000000ULL};
}

// Central European time with the EU rule (summer time from 01:00 UTC on the last Sunday of March
// to 01:00 UTC on the last Sunday of October), so both sides of a change are fixed.
class BerlinClock final : public ForwardingClock {
public:
    using ForwardingClock::ForwardingClock;

    static sys_seconds LastSunday(int y, unsigned m) {
        const sys_days last{year{y} / month{m} / Sunday[std::chrono::last]};
        return last + hours{1};
    }
    Result<SYSTEMTIME> utcToLocal(const SYSTEMTIME& u) override {
        const sys_seconds t = sys_days{year{u.wYear} / month{u.wMonth} / day{u.wDay}} + hours{u.wHour} +
                              minutes{u.wMinute} + seconds{u.wSecond};
        const bool summer = t >= LastSunday(u.wYear, 3) && t < LastSunday(u.wYear, 10);
        const sys_seconds local = t + hours{summer ? 2 : 1};
        const year_month_day ymd{floor<days>(local)};
        const hh_mm_ss hms{local - floor<days>(local)};
        return SYSTEMTIME{static_cast<uint16_t>(int(ymd.year())), static_cast<uint16_t>(unsigned(ymd.month())), 0,
                          static_cast<uint16_t>(unsigned(ymd.day())), static_cast<uint16_t>(hms.hours().count()),
                          static_cast<uint16_t>(hms.minutes().count()), static_cast<uint16_t>(hms.seconds().count()),
                          u.wMilliseconds};
    }
    // The earlier of the instants that read as this local time, as the real clock does.
    Result<SYSTEMTIME> localToUtc(const SYSTEMTIME& l) override {
        for (int offset : {2, 1}) {
            const sys_seconds t = sys_days{year{l.wYear} / month{l.wMonth} / day{l.wDay}} + hours{l.wHour - offset} +
                                  minutes{l.wMinute} + seconds{l.wSecond};
            const year_month_day ymd{floor<days>(t)};
            const hh_mm_ss hms{t - floor<days>(t)};
            SYSTEMTIME candidate{static_cast<uint16_t>(int(ymd.year())), static_cast<uint16_t>(unsigned(ymd.month())),
                                 0, static_cast<uint16_t>(unsigned(ymd.day())), static_cast<uint16_t>(hms.hours().count()),
                                 static_cast<uint16_t>(hms.minutes().count()),
                                 static_cast<uint16_t>(hms.seconds().count()), l.wMilliseconds};
            const Result<SYSTEMTIME> back = utcToLocal(candidate);
            if (back.ok() && back->wHour == l.wHour && back->wDay == l.wDay) return candidate;
        }
        return Fail(87);
    }
};

class ReportTest : public testing::Test {
protected:
    MemPlatform mem;
    BerlinClock berlin{mem.memClock};
    Platform p = mem.with(berlin);
    RunContext run{p};
    MemFileSystem& fs = mem.memFiles;
    MemEnvironment& env = mem.memEnv;
    std::vector<std::string>& out = mem.memConsole.stdoutLines;

    ReportTest() {
        mem.memClock.dateFormat = "dd.MM.yyyy";
        mem.memClock.dateSep = ".";
        run.settings.folderMode = FolderMode::Report;
        run.settings.changeFields = kFieldModified;
        fs.addFolder("top");
    }
    void Walk(const std::string& folder = "top/") {
        run.walkedFolders.reset();  // each call a run of its own
        FILETIME o, n;
        WalkFolder(run, folder, "*.*", o, n);
    }
};

TEST_F(ReportTest, EachDateIsWrittenWithTheZoneRuleOfItsOwnDate) {
    fs.addFile("top/winter.txt", FILETIME{Utc(2015, 12, 25, 12, 14, 15).value + 2500000});
    fs.addFile("top/summer.txt", Utc(2015, 7, 1, 22, 30, 59));
    fs.addFile("top/before-change.txt", Utc(2016, 3, 27, 0, 59, 59));
    fs.addFile("top/after-change.txt", Utc(2016, 3, 27, 1, 0, 0));
    // 02:30 occurs twice on 30 October 2016: the second time is written in UTC.
    fs.addFile("top/first-0230.txt", Utc(2016, 10, 30, 0, 30, 0));
    fs.addFile("top/second-0230.txt", Utc(2016, 10, 30, 1, 30, 0));
    Walk();
    const std::string prog = "'/opt/stampra/stampra' -RESTORING MODIFIED= ";
    const std::string order = "-DATEFORMAT=DD.MM.YYYY ";
    const std::string end = " </dev/null || rc=1";
    EXPECT_THAT(out, ElementsAre(prog + order + "-date=25.12.2015 -time=13:14:15 -msec=250 './top/winter.txt'" + end,
                                 prog + order + "-date=02.07.2015 -time=00:30:59 -msec=000 './top/summer.txt'" + end,
                                 prog + order + "-date=27.03.2016 -time=01:59:59 -msec=000 './top/before-change.txt'" + end,
                                 prog + order + "-date=27.03.2016 -time=03:00:00 -msec=000 './top/after-change.txt'" + end,
                                 prog + order + "-date=30.10.2016 -time=02:30:00 -msec=000 './top/first-0230.txt'" + end,
                                 prog + "-UTC " + order + "-date=30.10.2016 -time=01:30:00 -msec=000 './top/second-0230.txt'" + end));
}

TEST_F(ReportTest, DateIsNumbersInThePatternOrder) {
    struct Case {
        const char* pattern;
        const char* dateSep;
        const char* expected;
    };
    const Case cases[] = {
        {"dd/MM/yyyy", "/", "-DATEFORMAT=DD/MM/YYYY -date=05/03/2009"},
        {"M/d/yy", "/", "-DATEFORMAT=MM/DD/YYYY -date=03/05/2009"},
        {"yyyy-MM-dd", "/", "-DATEFORMAT=YYYY-MM-DD -date=2009-03-05"},
        {"dd-MMM-yy", "/", "-DATEFORMAT=DD-MM-YYYY -date=05-03-2009"},
        {"d/M/y", ".", "-DATEFORMAT=DD.MM.YYYY -date=05.03.2009"},
        {"yyyy/MM/dd", "%", "-DATEFORMAT=YYYY/MM/DD -date=2009/03/05"},
        {"dd MM yyyy", "/", "-DATEFORMAT=DD/MM/YYYY -date=05/03/2009"},
        {"Y/M/D", "/", "-DATEFORMAT=YYYY/MM/DD -date=2009/03/05"},
        {"'Day' d, MM", "/", "-DATEFORMAT=DD/MM/YYYY -date=05/03/2009"},
    };
    for (const Case& c : cases) {
        run.settings.shortDateFormat = c.pattern;
        mem.memClock.dateSep = c.dateSep;
        EXPECT_EQ(FormatReportDate(run, Utc(2009, 3, 5, 11, 0, 0)), std::string(c.expected) + " -time=12:00:00 -msec=000")
            << c.pattern;
    }
}

TEST_F(ReportTest, FieldsInOrderAndFolderEntriesFilteredByOnlyFilesOrOnlyDirs) {
    fs.addFile("top/f", Utc(2001, 1, 1, 0, 0, 0), Utc(2002, 1, 1, 0, 0, 0), Utc(2003, 1, 1, 0, 0, 0), kAttrReadOnly);
    fs.addFolder("top/d").record.lastWriteTime = Utc(2001, 1, 1, 0, 0, 0);
    run.settings.changeFields = kFieldModified | kFieldCreation | kFieldLastAccess;
    run.settings.quiet = true;
    run.settings.preview = true;
    Walk();
    ASSERT_EQ(out.size(), 6u);
    // A read-only file's lines say so, or the restoring run would pass over it.
    EXPECT_THAT(out[0], testing::HasSubstr("MODIFIED= -READONLY -DATEFORMAT=DD.MM.YYYY -date=01.01.2001"));
    EXPECT_THAT(out[1], testing::HasSubstr("CREATION= -READONLY -DATEFORMAT=DD.MM.YYYY -date=01.01.2002"));
    EXPECT_THAT(out[2], testing::HasSubstr("LASTACCESS= -READONLY -DATEFORMAT=DD.MM.YYYY -date=01.01.2003"));
    EXPECT_THAT(out[3], testing::EndsWith("MODIFIED= -DATEFORMAT=DD.MM.YYYY -date=01.01.2001 -time=01:00:00 -msec=000 './top/d' </dev/null || rc=1"));

    struct Case {
        bool onlyFiles, onlyDirs;
        size_t lines;
    };
    for (const Case& c : {Case{true, false, 3}, Case{false, true, 3}, Case{true, true, 6}}) {
        out.clear();
        run.settings.onlyFiles = c.onlyFiles;
        run.settings.onlyDirs = c.onlyDirs;
        Walk();
        EXPECT_EQ(out.size(), c.lines);
    }
}

TEST_F(ReportTest, ShellScriptQuotesEveryPath) {
    env.path = "/opt/it's/stampra";
    for (const char* name : {"$(touch pwned)", "back`tick`", "dq\"uote", "it's", "new\nline", "100%"})
        fs.addFile(std::string("top/") + name, Utc(2020, 1, 1, 0, 0, 0));
    Walk();
    const std::string prog =
        "'/opt/it'\\''s/stampra' -RESTORING MODIFIED= -DATEFORMAT=DD.MM.YYYY -date=01.01.2020 -time=01:00:00 -msec=000 ";
    const std::string end = " </dev/null || rc=1";
    EXPECT_THAT(out, ElementsAre(prog + "'./top/$(touch pwned)'" + end, prog + "'./top/back`tick`'" + end,
                                 prog + "'./top/dq\"uote'" + end, prog + "'./top/it'\\''s'" + end,
                                 prog + "'./top/new\nline'" + end, prog + "'./top/100%'" + end));
}

// The walk lists a sub-folder before the folder's own entries are reported: the report takes
// the sub-folder's last access date from before that listing.
TEST_F(ReportTest, FolderLastAccessDateFromBeforeTheWalkListedIt) {
    fs.addFolder("top/sub").record.lastAccessTime = Utc(2001, 1, 1, 0, 0, 0);
    fs.addFile("top/sub/f", Utc(2002, 1, 1, 0, 0, 0));
    fs.listingSetsLastAccess = Utc(2026, 12, 12, 0, 0, 0);
    run.settings.recurse = true;
    run.settings.changeFields = kFieldLastAccess;
    Walk();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_THAT(out[1], testing::HasSubstr("LASTACCESS= -DATEFORMAT=DD.MM.YYYY -date=01.01.2001 -time=01:00:00"));
}

// A line names its entry exactly (the restoring run looks it up by its path): a name with a
// wildcard character is written like any other.
TEST_F(ReportTest, NameWithAWildcardIsWrittenLikeAnyOther) {
    fs.addFile("top/what?.pdf", Utc(2020, 1, 1, 0, 0, 0));
    fs.addFile("top/a*b", Utc(2020, 1, 1, 0, 0, 0));
    Walk();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_THAT(out[0], testing::EndsWith("'./top/what?.pdf' </dev/null || rc=1"));
    EXPECT_THAT(out[1], testing::EndsWith("'./top/a*b' </dev/null || rc=1"));
    EXPECT_FALSE(run.failureReported);
}

// A path that standard output's code page cannot hold would come out with '?' in it, a
// wildcard for the restoring run: such an entry is left out (and said), the others stay.
TEST_F(ReportTest, PathTheCodePageCannotHoldIsLeftOut) {
    env.rules.shellScriptReport = false;
    mem.memConsole.uncarried = "\xE6\x97\xA5";  // a character the code page lacks
    fs.addFile("top/\xE6\x97\xA5.txt", Utc(2020, 1, 1, 0, 0, 0));
    fs.addFile("top/plain.txt", Utc(2020, 1, 1, 0, 0, 0));
    Walk();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], "rem Left out: a path that the code page of the report cannot hold");
    EXPECT_THAT(out[1], testing::EndsWith("\"./top/plain.txt\" <nul & if errorlevel 1 set STAMPRA_RC=1"));
    EXPECT_THAT(mem.memConsole.consoleText, testing::HasSubstr("Left out of the report: top/\xE6\x97\xA5.txt - "));
    EXPECT_TRUE(run.failureReported);
}

TEST_F(ReportTest, BatchFileDoublesPercentSigns) {
    env.rules.shellScriptReport = false;
    env.path = "C:\\100%\\stampra.exe";
    fs.addFile("top/50%off.txt", Utc(2020, 1, 1, 0, 0, 0));
    Walk();
    EXPECT_THAT(out, ElementsAre("\"C:\\100%%\\stampra.exe\" -RESTORING MODIFIED= -DATEFORMAT=DD.MM.YYYY -date=01.01.2020 "
                                 "-time=01:00:00 -msec=000 \"./top/50%%off.txt\" <nul & if errorlevel 1 set STAMPRA_RC=1"));
}

TEST_F(ReportTest, TimeThatCannotBeConvertedLeavesTheDateOut) {
    fs.addFile("top/bad", FILETIME{0x8000000000000001ULL});
    Walk();
    EXPECT_THAT(out, ElementsAre("'/opt/stampra/stampra' -RESTORING MODIFIED=  './top/bad' </dev/null || rc=1"));
    EXPECT_EQ(mem.memConsole.consoleText, "Error with FileTimeToSystemTime - system error 87\n\n");
    EXPECT_TRUE(run.failureReported);
}

TEST(ReportDates, CalendarEdges) {
    MemPlatform p;  // UTC
    RunContext run(p);
    run.settings.shortDateFormat = "yyyy-MM-dd";
    struct Case {
        FILETIME t;
        const char* text;
    };
    const Case cases[] = {
        {FILETIME{1}, "-date=1601-01-01 -time=00:00:00"},
        {Utc(1700, 2, 28, 23, 59, 59), "-date=1700-02-28 -time=23:59:59"},
        {Utc(1700, 3, 1, 0, 0, 0), "-date=1700-03-01 -time=00:00:00"},
        {Utc(2000, 2, 29, 12, 34, 56), "-date=2000-02-29 -time=12:34:56"},
        {Utc(2000, 12, 31, 23, 0, 0), "-date=2000-12-31 -time=23:00:00"},
        {Utc(2100, 3, 1, 6, 7, 8), "-date=2100-03-01 -time=06:07:08"},
        {Utc(1970, 1, 1, 0, 0, 0), "-date=1970-01-01 -time=00:00:00"},
        {Utc(2200, 1, 1, 0, 0, 0), "-date=2200-01-01 -time=00:00:00"},
        // The last millisecond a file time holds: five digits of year, not cut to four.
        {FILETIME{0x7FFF35F4F06C58F0ULL}, "-date=30827-12-31 -time=23:59:59 -msec=999"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        if (text.find("-msec=") == std::string::npos) text += " -msec=000";
        EXPECT_EQ(FormatReportDate(run, c.t), "-DATEFORMAT=YYYY-MM-DD " + text);
    }
}

}  // namespace
}  // namespace stampra::test
