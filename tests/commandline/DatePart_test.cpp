/*
 * Tests ParseDatePart, which reads one date/time argument, given both as typed and upper-cased,
 * into change objects appended to the run's change list; it also tests AddReportedDate and
 * SetDateFormat. Describe turns each object into a line naming its kind and argument, so made()
 * lets a whole list be compared as strings. The fixture's clock supplies the "now" that "$" stands
 * for, and errorOf returns the text of the StampraError that ends a part. Settings such as
 * dateFormat and quiet are read at the moment each part is parsed, so only later parts see a
 * change to them.
 */
#include "commandline/DatePart.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "changes/ChangeTestKit.h"
#include "changes/ChangeTypes.h"
#include "changes/ExifChange.h"
#include "base/Text.h"
#include "base/Error.h"

namespace stampra::test {
namespace {

using Lines = std::vector<std::string>;

// One line per change object, enough to tell every kind and its argument apart.
std::string Describe(const TChange& c) {
    // The first cast that matches gives the name, so the order of these checks decides how an
    // object that matches more than one kind is shown.
    if (auto* to = dynamic_cast<const TChangeTo*>(&c)) return to->name + "=" + std::to_string(to->value);
    if (auto* sub = dynamic_cast<const TChangeSubtract*>(&c)) return "Sub " + std::to_string(sub->addAmount);
    if (auto* add = dynamic_cast<const TChangeAdd*>(&c)) return "Add " + std::to_string(add->addAmount);
    if (auto* other = dynamic_cast<const TChangeToOtherDateField*>(&c)) return "Other " + std::to_string(other->which);
    if (dynamic_cast<const TChangeToRefFile*>(&c)) return "Ref";
    if (dynamic_cast<const TChangeToExifDate*>(&c)) return "Exif";
    if (dynamic_cast<const TChangeToTakenDate*>(&c)) return "Taken";
    // No expected line uses "?", so any kind not listed here makes its comparison fail.
    return "?";
}

class DatePart : public ::testing::Test {
protected:
    MemPlatform mem;
    ScriptedFiles scripted{mem.memFiles};
    Platform platform = mem.with(scripted);
    RunContext run{platform};
    MemConsole& console = mem.memConsole;

    // The base order for each test; case tables set their own before each parse.
    void SetUp() override { run.settings.dateFormat = "M-D-Y"; }  // now: 2026-12-12 10:30:15.250

    // The upper-cased copy is passed as well: messages show it ("Invalid integer 12X"), while
    // reference paths keep the typed case where the path rules respect case.
    void parse(const std::string& argument) { ParseDatePart(run, argument, UpperCase(argument)); }

    Lines made() const {
        Lines out;
        for (const auto& c : run.changeList) out.push_back(Describe(*c));
        return out;
    }

    // "(no error)" makes a part that should have failed show up in the comparison.
    std::string errorOf(const std::string& argument) {
        try {
            parse(argument);
        } catch (const StampraError& e) {
            return e.what();
        }
        return "(no error)";
    }
};

// Ticks of 100 ns: an hour is 3600 × 10^7, a month counts as 30 days and a year as 365 days (365 ×
// 864000000000 = 315360000000000).
constexpr int64_t kHour = 36000000000, kDay = 864000000000, kMonth = 25920000000000, kYear = 315360000000000;

std::string Add(int64_t n) { return "Add " + std::to_string(n); }
std::string Sub(int64_t n) { return "Sub " + std::to_string(n); }

TEST_F(DatePart, EachNameAndKeywordMakesItsObjects) {
    const struct {
        const char* format;
        const char* argument;
        Lines objects;
    } cases[] = {
        {"M-D-Y", "hour=10", {"Hour=10"}},
        {"M-D-Y", "-Hour=7", {"Hour=7"}},
        {"M-D-Y", "min=5", {"Minute=5"}},
        {"M-D-Y", "minute=59", {"Minute=59"}},
        {"M-D-Y", "sec=7", {"Second=7"}},
        {"M-D-Y", "second=0", {"Second=0"}},
        {"M-D-Y", "msec=999", {"Millisecond=999"}},
        {"M-D-Y", "msecond=1", {"Millisecond=1"}},
        {"M-D-Y", "day=31", {"Day=31"}},
        {"M-D-Y", "month=12", {"Month=12"}},
        {"M-D-Y", "mon=3", {"Month=3"}},
        {"M-D-Y", "year=2016", {"Year=2016"}},
        {"M-D-Y", "hour=$", {"Hour=10"}},
        {"M-D-Y", "msec=$", {"Millisecond=250"}},
        {"M-D-Y", "year=$", {"Year=2026"}},
        {"M-D-Y", "hour=10:30", {"Hour=10"}},
        {"M-D-Y", "hour=007", {"Hour=7"}},
        {"M-D-Y", "day=+3", {Add(3 * kDay)}},
        {"M-D-Y", "day=-3", {Sub(3 * kDay)}},
        {"M-D-Y", "day=+0", {Sub(0)}},
        {"M-D-Y", "day=-0", {Sub(0)}},
        {"M-D-Y", "hour=+1", {Add(kHour)}},
        {"M-D-Y", "min=+1", {Add(600000000)}},
        {"M-D-Y", "sec=-1", {Sub(10000000)}},
        {"M-D-Y", "msec=+1", {Add(10000)}},
        {"M-D-Y", "month=+1", {Add(kMonth)}},
        {"M-D-Y", "mon=-2", {Sub(2 * kMonth)}},
        {"M-D-Y", "year=-1", {Sub(kYear)}},
        {"M-D-Y", "year=+29247", {Add(29247 * kYear)}},
        {"M-D-Y", "msec=-2147483648", {Sub(21474836480000)}},
        {"M-D-Y", "msec=+2147483647", {Add(21474836470000)}},
        {"M-D-Y", "add=600000000", {Add(600000000)}},
        {"M-D-Y", "add=-600000000", {Add(-600000000)}},
        {"M-D-Y", "add=  +5", {Add(5)}},
        {"M-D-Y", "add=0x1f", {Add(31)}},
        {"M-D-Y", "add=-$10", {Add(-16)}},
        {"M-D-Y", "add=9223372036854775807", {Add(INT64_MAX)}},
        {"M-D-Y", "add=-9223372036854775808", {Add(INT64_MIN)}},
        {"M-D-Y", "add=$FFFFFFFFFFFFFFFF", {Add(-1)}},
        {"M-D-Y", "sub=$10", {Sub(16)}},
        {"M-D-Y", "subtract=100", {Sub(100)}},
        {"DD/MM/YYYY", "d=25/12/2015", {"Day=25", "Month=12", "Year=2015"}},
        {"DD/MM/YYYY", "date=25.12.2015", {"Day=25", "Month=12", "Year=2015"}},
        {"DD/MM/YYYY", "d=25-12-2015", {"Day=25", "Month=12", "Year=2015"}},
        {"M-D-Y", "d=12/25/2015", {"Month=12", "Day=25", "Year=2015"}},
        {"YYYY-MM-DD", "d=2015-12-25", {"Year=2015", "Month=12", "Day=25"}},
        {"D.M.Y", "d=25 12 2015 trailing", {"Day=25", "Month=12", "Year=2015"}},
        {"DD-MMM-YY", "d=25-12-2015", {"Day=25", "Month=12", "Year=2015"}},
        {"DD/MM/YYYY", "d=$/$/2015", {"Day=12", "Month=12", "Year=2015"}},
        {"DD/MM/YYYY", "d=+3/12/2015", {"Day=3", "Month=12", "Year=2015"}},
        {"M-D-Y", "t=14", {"Hour=14", "Minute=0", "Second=0"}},
        {"M-D-Y", "t=14:30", {"Hour=14", "Minute=30", "Second=0"}},
        {"M-D-Y", "time=14h30m15s", {"Hour=14", "Minute=30", "Second=15"}},
        {"M-D-Y", "t=14:30:15:500", {"Hour=14", "Minute=30", "Second=15"}},
        {"M-D-Y", "t=$", {"Hour=10", "Minute=0", "Second=0"}},
        {"M-D-Y", "t=14:$", {"Hour=14", "Minute=30", "Second=0"}},
        {"M-D-Y", "exif", {"Exif"}},
        {"M-D-Y", "EXIFDATE", {"Exif"}},
        {"M-D-Y", "taken", {"Taken"}},
        {"M-D-Y", "ExifTaken", {"Taken"}},
        {"M-D-Y", "current_modify", {"Other 1"}},
        {"M-D-Y", "Current_Modified", {"Other 1"}},
        {"M-D-Y", "current_access", {"Other 2"}},
        {"M-D-Y", "CURRENT_ACCESSED", {"Other 2"}},
        {"M-D-Y", "current_create", {"Other 3"}},
        {"M-D-Y", "current_created", {"Other 3"}},
        // A four-digit first number is a year under any order.
        {"M-D-Y", "d=2015-12-25", {"Year=2015", "Month=12", "Day=25"}},
        {"DD/MM/YYYY", "d=2015/12/25", {"Year=2015", "Month=12", "Day=25"}},
        // A format that puts the year first keeps its own order: a report written under it
        // must restore.
        {"YYYY/DD/MM", "d=2015/25/12", {"Year=2015", "Day=25", "Month=12"}},
        {"M-D-Y", "Now", {"Year=2026", "Month=12", "Day=12", "Hour=10", "Minute=30", "Second=15", "Millisecond=250"}},
    };
    // Absolute names make one object with a fixed value, and "$" takes that part of now. A signed
    // value makes an Add or Sub of that many units, and "+0" and "-0" both give Sub(0).
    // year=+29247 × kYear still fits in int64. add= and sub= take raw ticks, written in decimal,
    // with 0x or with $ for hex, and $FFFFFFFFFFFFFFFF wraps to -1. A four-digit first number
    // makes a date read year first unless the format already puts the year first. t= fills any
    // missing minute and second with 0, and "Now" makes all seven absolute parts.
    for (const auto& c : cases) {
        run.changeList.clear();
        run.settings.dateFormat = c.format;
        parse(c.argument);
        EXPECT_EQ(made(), c.objects) << c.argument;
    }
    // Text that no number reads is named, as typed; separators and unit letters are not.
    EXPECT_EQ(console.consoleText,
              "Ignored \":30\" at the end of hour=10:30 - hour= takes one number\n"
              "Ignored \" trailing\" at the end of d=25 12 2015 trailing - a date is three numbers in the order D.M.Y\n"
              "Ignored \":500\" at the end of t=14:30:15:500 - a time is hh[:mm[:ss]] on the 24-hour clock\n");
}

// A report line's date, made into objects from its checked numbers: the objects its -date=,
// -time= and -msec= make as text, whatever the order of its -DATEFORMAT=.
TEST_F(DatePart, ReportedDateMakesWhatItsArgumentsMake) {
    // quiet keeps the "Setting" lines away from this comparison; restoring is set as it is when a
    // report is read back.
    run.settings.restoring = true;
    run.settings.quiet = true;
    const struct {
        const char* format;
        const char* dateText;
        ReportedDate date;
    } cases[] = {
        {"DD.MM.YYYY", "30.10.2016", {{'D', 'M', 'Y'}, {30, 10, 2016}, 2, 30, 0, 250}},
        {"MM/DD/YYYY", "12/31/1601", {{'M', 'D', 'Y'}, {12, 31, 1601}, 23, 59, 59, 999}},
        {"YYYY-MM-DD", "30827-12-31", {{'Y', 'M', 'D'}, {30827, 12, 31}, 0, 0, 0, 0}},
        {"YYYY/DD/MM", "2015/25/12", {{'Y', 'D', 'M'}, {2015, 25, 12}, 10, 5, 7, 1}},
    };
    // The same numbers are parsed as -date=, -time= and -msec= text and then given as a
    // ReportedDate; both must make the same seven lines in the same order. The year 30827 case
    // parses without the 1601..2199 error while restoring is set.
    for (const auto& c : cases) {
        run.changeList.clear();
        run.settings.dateFormat = c.format;
        char time[32], msec[16];
        std::snprintf(time, sizeof time, "-time=%02u:%02u:%02u", c.date.hour, c.date.minute, c.date.second);
        std::snprintf(msec, sizeof msec, "-msec=%03u", c.date.millisecond);
        for (const std::string& argument : {"-date=" + std::string(c.dateText), std::string(time), std::string(msec)})
            parse(argument);
        const Lines parsed = made();
        // Stops a case before the comparison if any part made fewer objects than expected.
        ASSERT_EQ(parsed.size(), 7u) << c.format;
        run.changeList.clear();
        AddReportedDate(run, c.date);
        EXPECT_EQ(made(), parsed) << c.format;
    }
}

TEST_F(DatePart, BadValuesEndTheRunWithTheirMessageAndAddNothing) {
    const struct {
        const char* format;
        const char* argument;
        const char* message;
    } cases[] = {
        {"M-D-Y", "hour=", "Invalid integer "},
        {"M-D-Y", "hour=x", "Invalid integer "},
        {"M-D-Y", "hour=+", "Invalid integer +"},
        {"M-D-Y", "min=-", "Invalid integer -"},
        {"M-D-Y", "hour=99999999999", "Invalid integer 99999999999"},
        {"M-D-Y", "day=+2147483648", "Invalid integer +2147483648"},
        {"M-D-Y", "hour=70000", "Range check error"},
        {"M-D-Y", "hour=65536", "Range check error"},
        {"M-D-Y", "hour=65535", "Hour value 65535 is outside the valid range of 0..23"},
        {"M-D-Y", "hour=24", "Hour value 24 is outside the valid range of 0..23"},
        {"M-D-Y", "year=+29248", "Integer overflow"},
        {"M-D-Y", "year=-29248", "Integer overflow"},
        {"M-D-Y", "day=-2147483648", "Integer overflow"},
        {"M-D-Y", "year=1600", "Year value 1600 is outside the valid range of 1601..2199"},
        {"M-D-Y", "year=2200", "Year value 2200 is outside the valid range of 1601..2199"},
        {"M-D-Y", "month=13", "Month value 13 is outside the valid range of 1..12"},
        {"M-D-Y", "day=0", "Day value 0 is outside the valid range of 1..31"},
        {"M-D-Y", "min=60", "Minute value 60 is outside the valid range of 0..59"},
        {"M-D-Y", "sec=60", "Second value 60 is outside the valid range of 0..59"},
        {"M-D-Y", "msec=1000", "Millisecond value 1000 is outside the valid range of 0..999"},
        {"DD/MM/YYYY", "d=25/12", "Invalid integer "},
        {"DD/MM/YYYY", "d=25/12/15", "Year value 15 is outside the valid range of 1601..2199"},
        {"DD/MM/YYYY", "d=-3/12/2015", "Range check error"},
        {"M-D-Y", "t=-1", "Range check error"},
        {"M-D-Y", "t=25", "Hour value 25 is outside the valid range of 0..23"},
        {"M-D-Y", "add=", "Invalid integer "},
        {"M-D-Y", "add=12x", "Invalid integer 12X"},
        {"M-D-Y", "add=1 ", "Invalid integer 1 "},
        {"M-D-Y", "add=$", "Invalid integer $"},
        {"M-D-Y", "add=0x", "Invalid integer 0X"},
        {"M-D-Y", "sub=--5", "Invalid integer --5"},
        {"M-D-Y", "add=9223372036854775808", "Invalid integer 9223372036854775808"},
        {"M-D-Y", "add=$1FFFFFFFFFFFFFFFF", "Invalid integer $1FFFFFFFFFFFFFFFF"},
        // A month that would be a day: the order in force and the option for the other one.
        {"MM/DD/YY", "d=25/12/2015",
         "Month value 25 is outside the valid range of 1..12\nThe date order in force is MM/DD/YY, month first: "
         "to give the day first, put -DATEFORMAT=D/M/Y before d=25/12/2015"},
        {"D.M.Y", "Date=12.31.2015",
         "Month value 31 is outside the valid range of 1..12\nThe date order in force is D.M.Y, day first: "
         "to give the month first, put -DATEFORMAT=M/D/Y before Date=12.31.2015"},
        {"D.M.Y", "d=1.32.2015", "Month value 32 is outside the valid range of 1..12"},
        {"Y-D-M", "d=15-1-13", "Year value 15 is outside the valid range of 1601..2199"},
    };
    // hour=65536 and hour=70000 fail the range check before the hour rule does, while 65535
    // reaches the hour rule. +2147483648 is no integer at all, but -2147483648 days overflows once
    // it is converted to ticks. A two-digit year is not widened, and a negative number inside a
    // date fails the range check. The hint about the date order appears only when swapping day and
    // month would give a valid date: 25/12 gets it, but 1.32 does not.
    for (const auto& c : cases) {
        run.changeList.clear();
        run.settings.dateFormat = c.format;
        EXPECT_EQ(errorOf(c.argument), c.message) << c.argument;
        // Even when the first numbers of a date were valid, a failing part leaves nothing in the
        // list.
        EXPECT_TRUE(run.changeList.empty()) << c.argument;
    }
}

TEST_F(DatePart, SettingLinesFollowQuietAsItStandsWhenThePartIsRead) {
    parse("t=14:30");
    run.settings.quiet = true;  // -QUIET after the first date part
    parse("hour=5");
    run.settings.quiet = false;
    parse("day=+1");
    // Only the absolute parts parsed while quiet was off print "Setting" lines; hour=5 was read
    // under quiet, and the relative day=+1 prints none.
    EXPECT_EQ(console.stdoutLines, (Lines{"Setting Hour=14", "Setting Minute=30", "Setting Second=0"}));
    EXPECT_EQ(made(), (Lines{"Hour=14", "Minute=30", "Second=0", "Hour=5", Add(kDay)}));
}

TEST_F(DatePart, ListKeepsArgumentOrder) {
    parse("hour=5");
    parse("hour=+1");
    parse("current_created");
    EXPECT_EQ(made(), (Lines{"Hour=5", Add(kHour), "Other 3"}));
}

// Once per argument whatever its "$" count, and not at all without one (a restore parses date
// parts for every line).
TEST_F(DatePart, CurrentTimeIsTakenOncePerArgumentThatUsesIt) {
    // One argument reads now once, however many "$" it has, and an argument without "$" never
    // reads it.
    parse("t=$:$:$");
    EXPECT_EQ(mem.memClock.localNowCalls, 1);
    parse("hour=4");
    EXPECT_EQ(mem.memClock.localNowCalls, 1);
    parse("min=$");
    EXPECT_EQ(mem.memClock.localNowCalls, 2);
    EXPECT_EQ(made(), (Lines{"Hour=10", "Minute=30", "Second=15", "Hour=4", "Minute=30"}));
}

TEST_F(DatePart, UnknownNameWarnsAndBecomesTheFileSpecification) {
    run.settings.quiet = true;
    for (const char* argument : {"years=5", "-Years=5", "modified=x"}) {
        console.consoleText.clear();
        parse(argument);
        // The warning names the part upper-cased, without its leading '-' and cut at the first
        // '=', while fileSpec keeps the argument exactly as typed.
        const std::string name = std::string(argument) == "modified=x" ? "MODIFIED" : "YEARS";
        EXPECT_EQ(console.consoleText,
                  "Possibly invalid date/time part " + name +
                      "\nValid parts are T/TIME,D/DATE,HOUR,MIN/MINUTE,SEC/SECOND,MSEC/MSECOND,YEAR,MON/MONTH and "
                      "DAY,ADD,SUB\n");
        EXPECT_EQ(run.settings.fileSpec, argument);
    }
    // A path that contains '=' is read as an unknown part named by the text before the '=', and it
    // still becomes the file specification.
    parse("C:\\a=b\\*.txt");
    EXPECT_EQ(run.settings.fileSpec, "C:\\a=b\\*.txt");
    EXPECT_NE(console.consoleText.find("Possibly invalid date/time part C:\\A\n"), std::string::npos);
    EXPECT_TRUE(run.changeList.empty());
    EXPECT_TRUE(console.stdoutLines.empty());
}

TEST_F(DatePart, DateFormatOptionAppliesToLaterDateParts) {
    parse("d=12/25/2015");
    // Objects made earlier keep the order they were read under; only later parts use Y/M/D.
    SetDateFormat(run, "Y/M/D");
    parse("d=2015/12/25");
    EXPECT_EQ(made(), (Lines{"Month=12", "Day=25", "Year=2015", "Year=2015", "Month=12", "Day=25"}));
    EXPECT_EQ(run.settings.dateFormat, "Y/M/D");
    EXPECT_EQ(run.settings.shortDateFormat, "Y/M/D");
    EXPECT_EQ(console.consoleText, "Changing date format to Y/M/D\n");

    run.settings.quiet = true;
    // Under quiet no "Changing" line is printed, and the 5000-character format is cut to 4096.
    SetDateFormat(run, std::string(5000, 'D'));
    EXPECT_EQ(run.settings.dateFormat.size(), 4096u);
    EXPECT_EQ(console.consoleText, "Changing date format to Y/M/D\n");
}

// search is the folder and name, joined by '|', that the scripted list records for a lookup; line
// is what follows "Getting reference date/time " on stdout.
struct RefCase {
    const char* argument;
    const char* search;
    const char* line;
};

TEST_F(DatePart, ReferenceFilesAreLookedUpAsWrittenWhereCaseMatters) {
    EntryRecord ref;
    ref.name = "Ref.txt";
    ref.lastWriteTime = Utc(2015, 3, 4);
    // Both entries start as copies of ref, and then only the second is renamed, so "a=b c" is
    // found in the folder "".
    scripted.entries = {{"/home/Ann/", ref}, {"", ref}};
    scripted.entries[1].record.name = "a=b c";
    // file and filem read the modified time, filec the creation time and filea the last access
    // time; a leading '-' is allowed.
    const RefCase cases[] = {
        {"file=/home/Ann/Ref.txt", "/home/Ann/|Ref.txt", "(modified) from file /home/Ann/Ref.txt"},
        {"FILEM=/home/Ann/Ref.txt", "/home/Ann/|Ref.txt", "(modified) from file /home/Ann/Ref.txt"},
        {"filec=/home/Ann/Ref.txt", "/home/Ann/|Ref.txt", "(creation) from file /home/Ann/Ref.txt"},
        {"-filea=/home/Ann/Ref.txt", "/home/Ann/|Ref.txt", "(last access) from file /home/Ann/Ref.txt"},
        {"file=a=b c", "|a=b c", "(modified) from file a=b c"},
    };
    for (const auto& c : cases) {
        console.stdoutLines.clear();
        parse(c.argument);
        EXPECT_EQ(scripted.searches.back(), c.search);
        EXPECT_EQ(console.stdoutLines, Lines{std::string("Getting reference date/time ") + c.line});
    }
    // Where case matters, the lower-case path finds no entry, and the error shows the path as
    // typed; the failed lookup adds nothing to the five objects already in the list.
    EXPECT_EQ(errorOf("file=/home/ann/ref.txt"), "Couldn't open reference file /home/ann/ref.txt");
    EXPECT_EQ(run.changeList.size(), 5u);
}

TEST_F(DatePart, ReferenceFilesAreUpperCasedWhereCaseDoesNotMatter) {
    // Under these rules case does not matter, so the path is looked up and reported upper-cased.
    mem.memEnv.rules = PathRules{"\\:", '\\', ".\\*.*", true, false, false};
    EntryRecord ref;
    ref.name = "REF.TXT";
    scripted.entries = {{"C:\\", ref}};
    run.settings.quiet = true;
    parse("file=c:\\ref.txt");
    EXPECT_EQ(scripted.searches.back(), "C:\\|REF.TXT");
    // quiet also suppresses the "Getting reference" line.
    EXPECT_TRUE(console.stdoutLines.empty());
    EXPECT_EQ(errorOf("filec=c:\\data\\ref.txt"), "Couldn't open reference file C:\\DATA\\REF.TXT");
}

}  // namespace
}  // namespace stampra::test
