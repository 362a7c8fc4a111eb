/*
 * Tests the date-change objects applied to a SYSTEMTIME: single-field setters with range checks,
 * fixed tick shifts, copying a time from a reference file, and copying another time of the entry
 * in hand. Fixtures build a MemPlatform, route its file system through ScriptedFiles, and hand the
 * resulting Platform to a RunContext. The constructors use that RunContext for console lines,
 * folder searches and the clock offset. Failures surface as StampraError exceptions, whose message
 * text the tests compare.
 */
#include "changes/ChangeTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "changes/ChangeTestKit.h"
#include "base/Error.h"
#include "run/RunContext.h"

namespace stampra::test {
namespace {

using Factory = std::function<std::unique_ptr<TChangeTo>(RunContext&, uint16_t, bool)>;

// Wraps a component change type in a Factory so the table rows can build any of them with the same
// (run, value, quiet) call.
template <class T>
Factory Make() {
    return [](RunContext& run, uint16_t v, bool quiet) { return std::make_unique<T>(run, v, quiet); };
}

// Returns the StampraError message, or "(no error)" if nothing was thrown. Other exception types
// pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const StampraError& e) {
        return e.what();
    }
    return "(no error)";
}

// One row per settable field: its display name, its factory, its inclusive accepted range, and a
// pointer to the SYSTEMTIME member the change must write.
struct ComponentCase {
    const char* name;
    Factory make;
    int min, max;
    uint16_t SYSTEMTIME::*field;
};

class ComponentChanges : public ::testing::Test {
protected:
    // Declaration order matters: scripted wraps mem's files, platform is built from both, and run
    // takes platform, so each must be declared after the one it uses.
    MemPlatform mem;
    ScriptedFiles scripted{mem.memFiles};
    Platform platform = mem.with(scripted);
    RunContext run{platform};
    const std::vector<ComponentCase> cases{
        {"Year", Make<TChangeYear>(), 1601, 2199, &SYSTEMTIME::wYear},
        {"Month", Make<TChangeMonth>(), 1, 12, &SYSTEMTIME::wMonth},
        {"Day", Make<TChangeDay>(), 1, 31, &SYSTEMTIME::wDay},
        {"Hour", Make<TChangeHour>(), 0, 23, &SYSTEMTIME::wHour},
        {"Minute", Make<TChangeMinute>(), 0, 59, &SYSTEMTIME::wMinute},
        {"Second", Make<TChangeSecond>(), 0, 59, &SYSTEMTIME::wSecond},
        {"Millisecond", Make<TChangeMSecond>(), 0, 999, &SYSTEMTIME::wMilliseconds},
    };
};

// Both ends of each range must construct without error, keep the name, min and max, and print one
// "Setting Name=value" line apiece.
TEST_F(ComponentChanges, RangeBoundsAreAcceptedAndAnnounced) {
    for (const auto& c : cases) {
        mem.memConsole.stdoutLines.clear();
        auto low = c.make(run, static_cast<uint16_t>(c.min), false);
        auto high = c.make(run, static_cast<uint16_t>(c.max), false);
        EXPECT_EQ(low->name, c.name);
        EXPECT_EQ(low->min, c.min);
        EXPECT_EQ(low->max, c.max);
        EXPECT_EQ(mem.memConsole.stdoutLines,
                  (std::vector<std::string>{std::string("Setting ") + c.name + "=" + std::to_string(c.min),
                                            std::string("Setting ") + c.name + "=" + std::to_string(c.max)}));
    }
}

TEST_F(ComponentChanges, ValuesOutsideTheRangeRaiseTheRangeMessage) {
    for (const auto& c : cases) {
        const std::string range = " is outside the valid range of " + std::to_string(c.min) + ".." + std::to_string(c.max);
        // Fields whose minimum is 0 skip this check, because min - 1 would wrap to 65535, which
        // the check after the next one already covers.
        if (c.min > 0) {
            EXPECT_EQ(ErrorOf([&] { c.make(run, static_cast<uint16_t>(c.min - 1), false); }),
                      std::string(c.name) + " value " + std::to_string(c.min - 1) + range);
        }
        EXPECT_EQ(ErrorOf([&] { c.make(run, static_cast<uint16_t>(c.max + 1), false); }),
                  std::string(c.name) + " value " + std::to_string(c.max + 1) + range);
        EXPECT_EQ(ErrorOf([&] { c.make(run, 65535, false); }), std::string(c.name) + " value 65535" + range);
    }
    EXPECT_TRUE(mem.memConsole.stdoutLines.empty()) << "a rejected value is never announced";
}

TEST_F(ComponentChanges, QuietMakesNoSettingLine) {
    TChangeMinute minute(run, 5, true);
    EXPECT_TRUE(mem.memConsole.stdoutLines.empty());
    TChangeMinute loud(run, 5, false);
    EXPECT_EQ(mem.memConsole.stdoutLines, std::vector<std::string>{"Setting Minute=5"});
}

TEST_F(ComponentChanges, SetsOnlyItsFieldAndReportsOnlyARealChange) {
    for (const auto& c : cases) {
        // Every field of the test date differs from min + 1, so the first change must report true.
        // Applying it again finds the value already there and must leave changed false.
        auto change = c.make(run, static_cast<uint16_t>(c.min + 1), true);
        SYSTEMTIME st = Date(2015, 4, 10, 10, 20, 30, 400);
        // The day of week is set so the test can check that a component change leaves it
        // untouched.
        st.wDayOfWeek = 5;
        SYSTEMTIME expected = st;
        expected.*c.field = static_cast<uint16_t>(c.min + 1);
        bool changed = false;
        change->change(st, changed);
        EXPECT_EQ(st, expected) << c.name;
        EXPECT_TRUE(changed) << c.name;

        changed = false;
        change->change(st, changed);
        EXPECT_FALSE(changed) << c.name << ": already that value";
    }
}

// Day 31 in a 30-day month is written as asked; refusing the impossible date is left to the later
// conversion to FILETIME.
TEST_F(ComponentChanges, ImpossibleDatesStayForTheConversionBackToReject) {
    TChangeDay day31(run, 31, true);
    SYSTEMTIME st = Date(2015, 4, 10, 9);
    bool changed = false;
    day31.change(st, changed);
    EXPECT_EQ(st, Date(2015, 4, 31, 9));
    EXPECT_TRUE(changed);
}

struct ShiftCase {
    SYSTEMTIME from;
    int64_t amount;  // negative: a subtraction of -amount
    SYSTEMTIME to;
};

TEST(ShiftChanges, ShiftTheWallClockByFixedAmounts) {
    // Amounts are 100-ns ticks, with a month fixed at 30 days and a year at 365. Adding a year
    // before a leap day therefore lands one day early, as the first year row shows, while the row
    // starting in the next year keeps its day.
    const int64_t hour = 36000000000, day = 24 * hour, month = 30 * day, year = 365 * day;
    const ShiftCase cases[] = {
        {Date(2016, 3, 1, 10), -day, Date(2016, 2, 29, 10)},
        {Date(2016, 2, 28, 23), 2 * hour, Date(2016, 2, 29, 1)},
        {Date(2016, 3, 31), -month, Date(2016, 3, 1)},
        {Date(2016, 12, 30), 3 * day, Date(2017, 1, 2)},
        {Date(2016, 1, 10, 10), year, Date(2017, 1, 9, 10)},
        {Date(2017, 1, 10, 10), year, Date(2018, 1, 10, 10)},
        {Date(2016, 1, 31), month, Date(2016, 3, 1)},
        {Date(2016, 1, 1, 0, 1), -600000000, Date(2016, 1, 1)},
        {Date(2016, 1, 1, 0, 0, 0, 5), 10000, Date(2016, 1, 1, 0, 0, 0, 6)},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TChange> change;
        if (c.amount >= 0)
            change = std::make_unique<TChangeAdd>(c.amount);
        else
            change = std::make_unique<TChangeSubtract>(-c.amount);
        SYSTEMTIME st = c.from;
        bool changed = false;
        change->change(st, changed);
        SYSTEMTIME expected = c.to;
        FILETIME ft;
        // The expected date goes through FILETIME and back only to fill in its day of week, since
        // the shift recomputes that field.
        SystemTimeToFileTime(expected, ft);
        FileTimeToSystemTime(ft, expected);  // with its day of week
        EXPECT_EQ(st, expected) << c.from.wYear << "-" << c.from.wMonth << "-" << c.from.wDay << " " << c.amount;
        EXPECT_TRUE(changed);
    }
}

// Even a zero shift converts through FILETIME, so changed is set and the day of week is recomputed
// to 1.
TEST(ShiftChanges, ZeroStillCountsAsAChangeAndFixesTheDayOfWeek) {
    TChangeSubtract zero(0);
    SYSTEMTIME st = Date(2016, 2, 29, 12);
    bool changed = false;
    zero.change(st, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(st.wDayOfWeek, 1);  // a Monday
}

// An impossible input date fails the first conversion. A result before tick 0, or a negative add,
// fails the conversion back. An amount whose sum or negation does not fit in 64 bits reports
// Integer overflow.
TEST(ShiftChanges, FailuresEndTheRunWithTheirMessages) {
    struct Case {
        SYSTEMTIME from;
        std::function<std::unique_ptr<TChange>()> make;
        const char* message;
    } cases[] = {
        {Date(2015, 4, 31), [] { return std::make_unique<TChangeAdd>(1); }, "Error in SystemTimeToFileTime"},
        {Date(1600, 12, 31), [] { return std::make_unique<TChangeAdd>(1); }, "Error in SystemTimeToFileTime"},
        {Date(1601, 1, 1, 12), [] { return std::make_unique<TChangeSubtract>(864000000000); },
         "Error in FileTimeToSystemTime"},
        {Date(1601, 1, 1), [] { return std::make_unique<TChangeAdd>(-1); }, "Error in FileTimeToSystemTime"},
        {Date(2016, 1, 1), [] { return std::make_unique<TChangeAdd>(std::numeric_limits<int64_t>::max()); },
         "Integer overflow"},
        {Date(2016, 1, 1),
         [] { return std::make_unique<TChangeSubtract>(std::numeric_limits<int64_t>::min()); },
         "Integer overflow"},
    };
    for (auto& c : cases) {
        auto change = c.make();
        SYSTEMTIME st = c.from;
        bool changed = false;
        EXPECT_EQ(ErrorOf([&] { change->change(st, changed); }), c.message);
    }
}

class RefFileChange : public ::testing::Test {
protected:
    MemPlatform mem;
    ScriptedFiles scripted{mem.memFiles};
    Platform platform = mem.with(scripted);
    RunContext run{platform};

    void SetUp() override {
        // Local time here is one hour ahead of UTC, which is why each expected local time below is
        // one hour later than its Utc value.
        mem.memClock.offsetMinutes = 60;
        EntryRecord ref;
        ref.name = "ref.txt";
        // The 789 extra ticks sit below the millisecond and are lost when the time is read as a
        // SYSTEMTIME.
        ref.creationTime = Utc(2015, 1, 2, 3, 4, 5, 6, 789);
        ref.lastAccessTime = Utc(2015, 2, 3, 4, 5, 6, 7);
        ref.lastWriteTime = Utc(2015, 3, 4, 5, 6, 7, 8);
        // ref.txt is listed before other.txt, so the wildcard search below returns it first.
        scripted.entries.push_back({"/home/ann/", ref});
        EntryRecord second = ref;
        second.name = "other.txt";
        second.lastWriteTime = Utc(2001, 1, 1);
        scripted.entries.push_back({"/home/ann/", second});
    }
};

// which picks the field: 0 is modified, 1 is creation and 2 is last access. Another value, such as
// 7, falls back to modified, as the last row shows.
TEST_F(RefFileChange, ReadsTheChosenTimeAsLocalTimeWhenMade) {
    struct Case {
        int32_t which;
        SYSTEMTIME local;
        const char* line;
    } cases[] = {
        {0, Date(2015, 3, 4, 6, 6, 7, 8), "Getting reference date/time (modified) from file /home/ann/ref.txt"},
        {1, Date(2015, 1, 2, 4, 4, 5, 6), "Getting reference date/time (creation) from file /home/ann/ref.txt"},
        {2, Date(2015, 2, 3, 5, 5, 6, 7), "Getting reference date/time (last access) from file /home/ann/ref.txt"},
        {7, Date(2015, 3, 4, 6, 6, 7, 8), "Getting reference date/time (modified) from file /home/ann/ref.txt"},
    };
    for (const auto& c : cases) {
        mem.memConsole.stdoutLines.clear();
        TChangeToRefFile change(run, "/home/ann/ref.txt", c.which, false);
        SYSTEMTIME expected = c.local;
        FILETIME ft;
        SystemTimeToFileTime(expected, ft);
        FileTimeToSystemTime(ft, expected);
        EXPECT_EQ(change.refFile, expected) << c.which;
        EXPECT_EQ(mem.memConsole.stdoutLines, std::vector<std::string>{c.line});

        // Copying always reports a change, even when st already equals refFile.
        SYSTEMTIME st = change.refFile;
        bool changed = false;
        change.change(st, changed);
        EXPECT_TRUE(changed) << "copying reports a change even when nothing differs";
    }
    // The search receives folder and name separately, split after the last separator.
    EXPECT_EQ(scripted.searches.front(), "/home/ann/|ref.txt");
}

TEST_F(RefFileChange, WildcardsTakeTheFirstEntryAndQuietSaysNothing) {
    TChangeToRefFile change(run, "/home/ann/*", 0, true);
    EXPECT_EQ(change.refFile.wYear, 2015);
    EXPECT_TRUE(mem.memConsole.stdoutLines.empty());
}

TEST_F(RefFileChange, NameWithoutFolderSearchesTheCurrentFolder) {
    // A name with no separator searches with an empty folder string, so this entry is filed under
    // "".
    scripted.entries.push_back({"", scripted.entries[0].record});
    TChangeToRefFile change(run, "ref.txt", 0, true);
    EXPECT_EQ(scripted.searches.back(), "|ref.txt");
}

TEST_F(RefFileChange, WindowsSeparatorsSplitAtTheLastOfEither) {
    // With both backslash and colon as separators, "C:REF.TXT" splits after the colon.
    mem.memEnv.rules.separators = "\\:";
    scripted.entries.push_back({"C:", scripted.entries[0].record});
    scripted.entries.back().record.name = "REF.TXT";
    TChangeToRefFile change(run, "C:REF.TXT", 0, true);
    EXPECT_EQ(scripted.searches.back(), "C:|REF.TXT");
}

// Ref.txt is inserted first and matches ignoring case. While names are case-sensitive, an exactly
// spelled match still wins. Without one, or once caseSensitiveNames is false, the first entry
// returned is used.
TEST_F(RefFileChange, WhereCaseMattersTheNameSpelledExactlyWins) {
    scripted.ignoreCase = true;
    EntryRecord variant = scripted.entries[0].record;
    variant.name = "Ref.txt";
    variant.lastWriteTime = Utc(1999, 9, 9);
    scripted.entries.insert(scripted.entries.begin(), {"/home/ann/", variant});
    EXPECT_EQ(TChangeToRefFile(run, "/home/ann/ref.txt", 0, true).refFile.wYear, 2015);
    EXPECT_EQ(TChangeToRefFile(run, "/home/ann/REF.TXT", 0, true).refFile.wYear, 1999);  // no exact name: the first
    mem.memEnv.rules.caseSensitiveNames = false;
    EXPECT_EQ(TChangeToRefFile(run, "/home/ann/ref.txt", 0, true).refFile.wYear, 1999);
}

// A search that finds nothing throws before any Getting line is printed, whether quiet or not.
TEST_F(RefFileChange, NothingFoundEndsTheRun) {
    EXPECT_EQ(ErrorOf([&] { TChangeToRefFile(run, "/home/ann/REF.TXT", 0, false); }),
              "Couldn't open reference file /home/ann/REF.TXT");
    EXPECT_EQ(ErrorOf([&] { TChangeToRefFile(run, "/nowhere/x", 1, true); }),
              "Couldn't open reference file /nowhere/x");
    EXPECT_TRUE(mem.memConsole.stdoutLines.empty());
}

TEST(OtherDateField, CopiesTheChosenTimeOfTheEntryInHand) {
    MemPlatform mem;
    ScriptedFiles scripted{mem.memFiles};
    Platform platform = mem.with(scripted);
    RunContext run(platform);
    // An offset of -300 minutes turns noon UTC into 7:00 local time, the hour each copy below must
    // show.
    mem.memClock.offsetMinutes = -300;
    EntryRecord entry;
    entry.lastWriteTime = Utc(2016, 6, 1, 12);
    entry.lastAccessTime = Utc(2016, 6, 2, 12);
    entry.creationTime = Utc(2016, 6, 3, 12);
    // The change reads times from run.currentEntry, so the entry must be set before change() is
    // called.
    run.currentEntry = &entry;
    const SYSTEMTIME start = Date(2000, 1, 1);

    const int expectedDay[] = {0, 1, 2, 3};
    // which 1, 2 and 3 copy last write, last access and creation, which fall on days 1, 2 and 3 of
    // the month.
    for (int32_t which = 1; which <= 3; ++which) {
        TChangeToOtherDateField change(run, which);
        SYSTEMTIME st = start;
        bool changed = false;
        change.change(st, changed);
        EXPECT_TRUE(changed);
        EXPECT_EQ(st.wDay, expectedDay[which]);
        EXPECT_EQ(st.wHour, 7);
    }
    // which 0 and 4 copy nothing, leaving the time as it was and changed false.
    for (int32_t which : {0, 4}) {
        TChangeToOtherDateField change(run, which);
        SYSTEMTIME st = start;
        bool changed = false;
        change.change(st, changed);
        EXPECT_FALSE(changed);
        EXPECT_EQ(st, start);
    }
}

}  // namespace
}  // namespace stampra::test
