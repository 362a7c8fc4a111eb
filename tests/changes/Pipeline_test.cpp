/*
 * Tests ChangeFileTime, which runs the run's change list over one file time. The time is read as a
 * SYSTEMTIME, turned into local time, handed to each change object (advised of the file name, then
 * called, in list order), and sent back through local-to-UTC and to a file time. PipelineInMemory
 * uses a MemPlatform whose clock is a fixed 60 minutes east and whose file list is scripted.
 * RealZone puts the system clock in its place under a named zone and restores TZ afterwards. A
 * failed conversion prints an "Error with <call> - system error <n>" line and keeps the field,
 * while an error thrown by a change object leaves the call as a StampraError.
 */
#include "changes/Pipeline.h"

#include <gtest/gtest.h>

#include "changes/ChangeTestKit.h"
#include "changes/ChangeTypes.h"
#include "base/Error.h"

namespace stampra::test {
namespace {

// Records that it was called and with which name; changes nothing.
class Probe final : public TChange {
public:
    // Points at the test's own vector, which must outlive every pipeline call that reaches this
    // probe.
    std::vector<std::string>* calls;
    explicit Probe(std::vector<std::string>* c) : calls(c) {}
    void adviseFilename(const std::string& name) override { calls->push_back("advise " + name); }
    // Leaves the date and the flag alone, so the pipeline sees no change and keeps the field
    // exactly.
    void change(SYSTEMTIME&, bool&) override { calls->push_back("change"); }
};

// Hands back a UTC form that no file time can hold, to reach the last conversion.
class OutOfRangeClock final : public ForwardingClock {
public:
    using ForwardingClock::ForwardingClock;
    // Only the way back is replaced; utcToLocal still goes to the wrapped clock, so the changes
    // run normally and only the final SystemTimeToFileTime step sees a year past the file-time
    // range.
    Result<SYSTEMTIME> localToUtc(const SYSTEMTIME&) override { return Date(30828, 1, 1); }
};

// Objects run in the order they are appended, so the order of Append calls is the order a test
// expects.
template <class T, class... A>
void Append(RunContext& run, A&&... args) {
    run.changeList.push_back(std::make_unique<T>(std::forward<A>(args)...));
}

struct Outcome {
    FILETIME time;
    bool changed = false;
};

// One field through the pipeline, with changed cleared first as the walker does per entry.
Outcome Pass(RunContext& run, FILETIME time) {
    // Only time is given, so changed starts false for each pass.
    Outcome out{time};
    ChangeFileTime(run, "x", out.time, out.changed);
    return out;
}

class PipelineInMemory : public ::testing::Test {
protected:
    MemPlatform mem;
    // Members are initialised in declaration order, and each one reads the one before it, so mem,
    // scripted, platform and run must stay in this order.
    ScriptedFiles scripted{mem.memFiles};
    Platform platform = mem.with(scripted);
    RunContext run{platform};
    std::string& console = mem.memConsole.consoleText;

    // A one-hour offset: 09:15 UTC reads as 10:15 local, which the hour tests rely on.
    void SetUp() override { mem.memClock.offsetMinutes = 60; }
    template <class T, class... A>
    void add(A&&... args) {
        Append<T>(run, std::forward<A>(args)...);
    }
};

TEST_F(PipelineInMemory, EmptyListLeavesEverythingAsItWas) {
    // The last argument adds 1234 ticks below the millisecond, which a SYSTEMTIME cannot hold, so
    // an exact match proves the field was never rebuilt.
    const FILETIME ft = Utc(2016, 5, 1, 9, 0, 0, 0, 1234);
    const Outcome out = Pass(run, ft);
    EXPECT_EQ(out.time, ft);
    EXPECT_FALSE(out.changed);
    EXPECT_EQ(console, "");
}

TEST_F(PipelineInMemory, EveryObjectIsAdvisedThenCalledInListOrder) {
    std::vector<std::string> calls;
    add<Probe>(&calls);
    add<Probe>(&calls);
    FILETIME ft = Utc(2016, 5, 1);
    bool changed = false;
    ChangeFileTime(run, "/a/b.txt", ft, changed);
    EXPECT_EQ(calls, (std::vector<std::string>{"advise /a/b.txt", "change", "advise /a/b.txt", "change"}));
    EXPECT_FALSE(changed);
}

TEST_F(PipelineInMemory, NoChangeKeepsTheExactValueIncludingFinerTicks) {
    // Setting the hour to the value it already has counts as no change, so the 4567 extra ticks
    // survive.
    add<TChangeHour>(run, 10, true);  // 09:15 UTC is 10:15 local
    const FILETIME ft = Utc(2016, 5, 1, 9, 15, 30, 123, 4567);
    const Outcome out = Pass(run, ft);
    EXPECT_EQ(out.time, ft);
    EXPECT_FALSE(out.changed);
}

TEST_F(PipelineInMemory, ARewrittenFieldLosesOnlyItsFinerTicks) {
    // Minute 15 becomes 0, so the field is rebuilt from a SYSTEMTIME: the 123 milliseconds stay
    // but the 4567 finer ticks are lost.
    add<TChangeMinute>(run, 0, true);
    const Outcome out = Pass(run, Utc(2016, 5, 1, 8, 15, 30, 123, 4567));
    EXPECT_EQ(out.time, Utc(2016, 5, 1, 8, 0, 30, 123));
    EXPECT_TRUE(out.changed);
}

// The flag is only ever set, so one flag can collect the result of several fields.
TEST_F(PipelineInMemory, ChangedIsNeverCleared) {
    FILETIME ft = Utc(2016, 5, 1);
    bool changed = true;
    ChangeFileTime(run, "x", ft, changed);
    EXPECT_TRUE(changed);
}

TEST_F(PipelineInMemory, UnreadableFileTimeSkipsTheChanges) {
    std::vector<std::string> calls;
    add<Probe>(&calls);
    // This value is one above the largest file time (0x7FFFFFFFFFFFFFFF), so the first conversion
    // fails with 87, no object is advised or called, the field is untouched, and the run records
    // the failure.
    const Outcome out = Pass(run, FILETIME{0x8000000000000000});
    EXPECT_EQ(console, "Error with FileTimeToSystemTime - system error 87\n\n");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(out.time.value, 0x8000000000000000u);
    EXPECT_TRUE(run.failureReported);
}

TEST_F(PipelineInMemory, FailedZoneConversionStillRunsTheChangesFromAnEmptyDate) {
    EntryRecord ref;
    ref.name = "ref";
    ref.lastWriteTime = Utc(2015, 3, 4, 5, 6, 7, 8);
    // The reference file "ref" is found in the folder "" of the scripted list.
    scripted.entries = {{"", ref}};
    add<TChangeToRefFile>(run, "ref", 0, true);
    mem.memClock.failUtcToLocal = true;
    mem.memClock.failCode = 1234;

    // utcToLocal fails, so the changes start from an empty date. The reference change fills in the
    // whole date, so the rest of the pipeline still produces the reference's time.
    Outcome out = Pass(run, Utc(2016, 5, 1));
    EXPECT_EQ(console, "Error with SystemTimeToTzSpecificLocalTime - system error 1234\n\n");
    EXPECT_EQ(out.time, ref.lastWriteTime) << "a change that sets the whole date still works";
    EXPECT_TRUE(out.changed);

    console.clear();
    run.changeList.clear();
    add<TChangeHour>(run, 10, true);
    // An hour alone leaves the date empty, so localToUtc fails and the field keeps its value.
    out = Pass(run, Utc(2016, 5, 1));
    EXPECT_EQ(out.time, Utc(2016, 5, 1)) << "an hour alone never makes a date";
    EXPECT_FALSE(out.changed);
    EXPECT_NE(console.find("Error with TzSpecificLocalTimeToSystemTime - "), std::string::npos);
}

TEST_F(PipelineInMemory, ImpossibleDatesAreRejectedAndTheFieldKept) {
    // Day 31 of April, or of February in a common year, is refused with 87 instead of rolling into
    // the next month.
    add<TChangeDay>(run, 31, true);
    const SYSTEMTIME starts[] = {Date(2015, 4, 10, 9), Date(2015, 2, 10, 9)};  // April; February of a common year
    for (const auto& start : starts) {
        console.clear();
        FILETIME ft;
        SystemTimeToFileTime(start, ft);
        const Outcome out = Pass(run, ft);
        EXPECT_EQ(console, "Error with TzSpecificLocalTimeToSystemTime - system error 87\n\n");
        EXPECT_EQ(out.time, ft);
        EXPECT_FALSE(out.changed);
    }
}

TEST_F(PipelineInMemory, UtcFormBeyondFileTimesIsRejectedLast) {
    OutOfRangeClock outOfRange{mem.memClock};
    // run was built from platform, and the expected error line shows that this later swap of the
    // clock reaches the pipeline.
    platform = platform.with(outOfRange);
    add<TChangeHour>(run, 3, true);
    const Outcome out = Pass(run, Utc(2016, 5, 1));
    EXPECT_EQ(console, "Error with SystemTimeToFileTime - system error 87\n\n");
    EXPECT_EQ(out.time, Utc(2016, 5, 1));
    EXPECT_FALSE(out.changed);
}

TEST_F(PipelineInMemory, ErrorsOfChangeObjectsPassThrough) {
    add<TChangeDay>(run, 31, true);
    // The day change leaves 31 April. Adding one tick then needs that date as a file time, and the
    // StampraError this throws is not caught the way the pipeline's own conversion failures are.
    add<TChangeAdd>(1);
    try {
        Pass(run, Utc(2015, 4, 10));
        ADD_FAILURE() << "no error";
    } catch (const StampraError& e) {
        EXPECT_STREQ(e.what(), "Error in SystemTimeToFileTime");
    }
}

// The real clock of this platform under zones with northern, southern and no daylight saving.
struct Zone {
    const char* name;
    int januaryOffset, julyOffset;  // hours east of UTC
    // Only the date is used; each test sets the hour itself.
    SYSTEMTIME springDay;          // the day the clocks go forward at 02:00
};

// Lets gtest print a failing zone by its name.
std::ostream& operator<<(std::ostream& os, const Zone& z) { return os << z.name; }

// A local wall-clock time as the file time it stands for, given the offset at that time.
FILETIME Local(const SYSTEMTIME& wall, int offsetHours, uint64_t ticks = 0) {
    FILETIME ft;
    // A fixture date that cannot be converted ends the process.
    if (!SystemTimeToFileTime(wall, ft)) std::abort();
    return FILETIME{ft.value - static_cast<uint64_t>(Hours(offsetHours).value) + ticks};
}

class RealZone : public ::testing::TestWithParam<Zone> {
protected:
    MemPlatform mem;
    ScriptedFiles scripted{mem.memFiles};
    Platform platform = mem.with(scripted);
    RunContext run{platform};
    // Owned by the fixture so that it outlives every use through platform.
    std::unique_ptr<Clock> systemClock;
    std::string savedTz;
    bool hadTz = false;

    // TZ is saved before UseZone changes it, so TearDown can put back exactly what was there,
    // including its absence.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            hadTz = true;
            savedTz = tz;
        }
        // UseZone reports false when this run cannot take the zone, and the test is skipped.
        if (!UseZone(GetParam().name)) GTEST_SKIP() << "this run has another zone";
        systemClock = MakeSystemClock();
        platform = platform.with(*systemClock);
    }
    void TearDown() override {
#ifndef _WIN32
        if (hadTz)
            setenv("TZ", savedTz.c_str(), 1);
        else
            unsetenv("TZ");
        // tzset makes the restored TZ take effect in the C library.
        tzset();
#endif
    }
    template <class T, class... A>
    void add(A&&... args) {
        Append<T>(run, std::forward<A>(args)...);
    }
    FILETIME run1(FILETIME ft) { return Pass(run, ft).time; }
};

TEST_P(RealZone, HourIsSetInTheLocalTimeOfThatDate) {
    const Zone& z = GetParam();
    add<TChangeHour>(run, 12, true);
    // The hour uses the offset of the file's own date. In Berlin, 09:30 UTC is 10:30 local in
    // January and becomes 12:30 local, which is 11:30 UTC; in July the offset is 2, so 12:30 local
    // is 10:30 UTC.
    EXPECT_EQ(run1(Utc(2026, 1, 15, 9, 30)), Local(Date(2026, 1, 15, 12, 30), z.januaryOffset));
    EXPECT_EQ(run1(Utc(2026, 7, 15, 9, 30)), Local(Date(2026, 7, 15, 12, 30), z.julyOffset));
}

TEST_P(RealZone, DayShiftAcrossTheSpringChangeKeepsTheClockTime) {
    const Zone& z = GetParam();
    // Sydney (11 in January, 10 in July) is southern, so its spring change runs from the July
    // offset to the January one. In UTC, where both are 0, before and after are equal.
    const bool north = z.januaryOffset < z.julyOffset;
    const int before = north ? z.januaryOffset : z.julyOffset;
    const int after = north ? z.julyOffset : z.januaryOffset;
    SYSTEMTIME eve = z.springDay, day = z.springDay;
    eve.wDay -= 1;
    eve.wHour = day.wHour = 10;
    // 864000000000 ticks is one day. It is added to local time, so 10:00 on the eve stays 10:00 on
    // the change day even though only 23 hours pass in Berlin.
    add<TChangeAdd>(864000000000);
    EXPECT_EQ(run1(Local(eve, before)), Local(day, after));
}

TEST_P(RealZone, CopiesEqualTheirSourceToTheMillisecondInBothPeriods) {
    EntryRecord ref;
    ref.name = "ref.txt";
    // Both sources carry 4321 ticks below the millisecond; a copy keeps the milliseconds and drops
    // those ticks.
    for (const FILETIME source : {Utc(2025, 1, 20, 6, 7, 8, 9, 4321), Utc(2025, 7, 20, 6, 7, 8, 9, 4321)}) {
        run.changeList.clear();
        EntryRecord entry;
        entry.lastWriteTime = source;
        entry.creationTime = Utc(2020, 3, 3);
        // The other-field change reads from the current entry (field 1 is the modified time), so
        // the pipeline is given entry.creationTime itself, as the walker does.
        run.currentEntry = &entry;
        add<TChangeToOtherDateField>(run, 1);
        bool changed = false;
        ChangeFileTime(run, "x", entry.creationTime, changed);  // in the record, as the walker passes it
        EXPECT_EQ(entry.creationTime.value, source.value - 4321);
        EXPECT_TRUE(changed);

        ref.lastWriteTime = source;
        scripted.entries = {{"/r/", ref}};
        run.changeList.clear();
        // The scripted folder "/r/" answers the lookup of "/r/ref.txt".
        add<TChangeToRefFile>(run, "/r/ref.txt", 0, true);
        EXPECT_EQ(run1(Utc(2001, 1, 1)).value, source.value - 4321);
    }
    // No conversion in either period printed an error line.
    EXPECT_EQ(mem.memConsole.consoleText, "");
}

TEST_P(RealZone, UnchangedFieldKeepsItsExactValue) {
    const Zone& z = GetParam();
    add<TChangeHour>(run, 10, true);
    // 10:11 local already has hour 10, so the 9999 extra ticks must survive.
    const FILETIME ft = Local(Date(2026, 7, 15, 10, 11, 12, 13), z.julyOffset, 9999);
    const Outcome out = Pass(run, ft);
    EXPECT_EQ(out.time, ft);
    EXPECT_FALSE(out.changed);
}

TEST_P(RealZone, ImpossibleDatesGiveTheErrorLineAndKeepTheField) {
    const Zone& z = GetParam();
    struct Case {
        SYSTEMTIME start;
        uint16_t day;
    } cases[] = {{Date(2026, 4, 10, 12), 31}, {Date(2026, 2, 10, 12), 29}};
    const std::string line = "Error with TzSpecificLocalTimeToSystemTime - ";
    for (const auto& c : cases) {
        mem.memConsole.consoleText.clear();
        run.changeList.clear();
        add<TChangeDay>(run, c.day, true);
        const FILETIME start = Local(c.start, z.januaryOffset);
        const Outcome out = Pass(run, start);
        EXPECT_EQ(out.time, start) << c.day;
        EXPECT_FALSE(out.changed);
        const std::string& text = mem.memConsole.consoleText;
        // rfind with position 0 checks that the text begins with the line, and find from position
        // 1 checks that there is no second error line.
        EXPECT_EQ(text.rfind(line, 0), 0u) << text;
        EXPECT_EQ(text.find("Error with", 1), std::string::npos) << text;
    }
}

TEST_P(RealZone, SubtractionBefore1601EndsTheRun) {
    // A day before noon on 1601-01-01 is below the first file time, so the subtraction throws and
    // the run ends.
    add<TChangeSubtract>(864000000000);
    try {
        Pass(run, Utc(1601, 1, 1, 12));
        ADD_FAILURE() << "no error";
    } catch (const StampraError& e) {
        EXPECT_STREQ(e.what(), "Error in FileTimeToSystemTime");
    }
}

TEST_P(RealZone, ConversionsCoverTheWholeRangeOfFileTimes) {
    const Zone& z = GetParam();
    Clock& clock = platform.clock();
    // Dates near the end of the range still follow the zone's summer and winter offsets.
    Result<SYSTEMTIME> local = clock.utcToLocal(Date(30827, 7, 1, 12));
    ASSERT_TRUE(local.ok());
    EXPECT_EQ(local->wHour, 12 + z.julyOffset);
    local = clock.utcToLocal(Date(30827, 1, 15, 12));
    ASSERT_TRUE(local.ok());
    EXPECT_EQ(local->wHour, 12 + z.januaryOffset);
    // Round trips at the start, middle and end of the range must come back to the same file time.
    for (const SYSTEMTIME utc : {Date(1601, 1, 2, 12, 0, 0, 1), Date(1900, 6, 1), Date(30827, 12, 30, 23, 59, 59, 999)}) {
        local = clock.utcToLocal(utc);
        ASSERT_TRUE(local.ok()) << utc.wYear;
        const Result<SYSTEMTIME> back = clock.localToUtc(local.value());
        ASSERT_TRUE(back.ok()) << utc.wYear;
        FILETIME a, b;
        ASSERT_TRUE(SystemTimeToFileTime(utc, a));
        ASSERT_TRUE(SystemTimeToFileTime(back.value(), b)) << back->wYear;
        EXPECT_EQ(a, b) << utc.wYear;
    }
}

#ifndef _WIN32
// Today's offset added to the last file time must be refused, not wrap around.
TEST_P(RealZone, LocalFileTimeBeyondTheLastFileTimeIsRefused) {
    const Zone& z = GetParam();
    // The largest file time: any positive offset takes it past the range, so only a zone with zero
    // offset in both periods accepts it, and one tick more is refused in every zone.
    const FILETIME last{0x7FFFFFFFFFFFFFFFull};
    EXPECT_EQ(platform.clock().fileTimeToLocalFileTime(last).ok(), z.januaryOffset == 0 && z.julyOffset == 0);
    EXPECT_FALSE(platform.clock().fileTimeToLocalFileTime(FILETIME{last.value + 1}).ok());
}
#endif

TEST_P(RealZone, ImpossibleLocalDatesAreRejectedNotNormalised) {
    Clock& clock = platform.clock();
    // 31 April, 30 February, month 0, 29 February 2026 and hour 24 must each fail with a non-zero
    // code rather than be normalised.
    for (const SYSTEMTIME local : {Date(2026, 4, 31, 12), Date(2026, 2, 30, 12), Date(2026, 0, 10, 12),
                                   Date(2026, 2, 29, 12), Date(2026, 1, 1, 24)}) {
        const Result<SYSTEMTIME> utc = clock.localToUtc(local);
        EXPECT_FALSE(utc.ok()) << local.wMonth << "/" << local.wDay;
        EXPECT_NE(utc.error(), 0u);
    }
}

// A local time the clocks skip (gap) or show twice (overlap) is mapped by the platform's own
// rule. POSIX (this program's tz-database conversion): a skipped time takes the offset in force
// before the change, so 02:30 comes out as 03:30 of the new offset; a repeated time is its
// first occurrence, in daylight time. Windows (as Wine does it): both are read in daylight
// time, so a skipped 02:30 comes out as 01:30 of the old offset.
TEST_P(RealZone, GapsAndOverlapsFollowThePlatformRule) {
    struct Case {
        const char* zone;
        SYSTEMTIME local;
        SYSTEMTIME posixUtc, windowsUtc;
    } cases[] = {
        {"Europe/Berlin", Date(2026, 3, 29, 2, 30), Date(2026, 3, 29, 1, 30), Date(2026, 3, 29, 0, 30)},
        {"Europe/Berlin", Date(2026, 10, 25, 2, 30), Date(2026, 10, 25, 0, 30), Date(2026, 10, 25, 0, 30)},
        {"Australia/Sydney", Date(2026, 10, 4, 2, 30), Date(2026, 10, 3, 16, 30), Date(2026, 10, 3, 15, 30)},
        {"Australia/Sydney", Date(2026, 4, 5, 2, 30), Date(2026, 4, 4, 15, 30), Date(2026, 4, 4, 15, 30)},
    };
    // Only the cases of the zone under test run. Example: in Berlin on 29 March, 02:30 is skipped.
    // Under POSIX it takes the old offset of +1 and gives 01:30 UTC; under Windows it takes
    // daylight time at +2 and gives 00:30 UTC.
    for (const auto& c : cases) {
        if (std::string(c.zone) != GetParam().name) continue;
        const Result<SYSTEMTIME> converted = platform.clock().localToUtc(c.local);
        ASSERT_TRUE(converted.ok());
        const SYSTEMTIME& utc = converted.value();
#ifdef _WIN32
        const SYSTEMTIME& expected = c.windowsUtc;
#else
        const SYSTEMTIME& expected = c.posixUtc;
#endif
        // Only day, hour and minute are compared, which are enough to tell the two rules apart.
        EXPECT_EQ(utc.wDay, expected.wDay) << c.zone << " " << c.local.wMonth;
        EXPECT_EQ(utc.wHour, expected.wHour) << c.zone << " " << c.local.wMonth;
        EXPECT_EQ(utc.wMinute, expected.wMinute) << c.zone << " " << c.local.wMonth;
    }
}

// gtest test names allow only letters, digits and underscores, so the '/' in a zone name becomes
// '_'.
INSTANTIATE_TEST_SUITE_P(Zones, RealZone,
                         ::testing::Values(Zone{"Europe/Berlin", 1, 2, Date(2026, 3, 29)},
                                           Zone{"Australia/Sydney", 11, 10, Date(2026, 10, 4)},
                                           Zone{"UTC", 0, 0, Date(2026, 3, 29)}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (c == '/') c = '_';
                             return n;
                         });

}  // namespace
}  // namespace stampra::test
