/*
 * Tests how the folder walk writes entry dates on the in-memory platform: which entries get a
 * setTimes call and what it carries, and how prompts, preview, read-only bits, links and failures
 * behave. Most tests use the fixture, which turns on the stale-file fix for the modified and
 * creation fields, adds a folder named top, runs the walk and reads back the platform's call log,
 * console and stored records. Tests that need a fresh platform for each case build a MemPlatform
 * and RunContext themselves and call WalkFolder directly. Two TChange subclasses shift a date by
 * one second; one records what it sees and the other throws at a chosen file.
 */
#include <gmock/gmock.h>

#include "FilesFixture.h"
#include "changes/ChangeTypes.h"
#include "base/Error.h"
#include "files/EntryDates.h"

namespace stampra::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The file fix is this subsystem's own source of changes: stale files (modified before
// created) get their creation time set to the modified time.
class EntryDatesTest : public FilesTest {
protected:
    // Only modified and creation are selected, so last access changes in a test only when that
    // test sets changeFields itself.
    EntryDatesTest() {
        s.fileFix = true;
        s.changeFields = kFieldModified | kFieldCreation;
        fs.addFolder("top");
    }
    // Modified at Hours(1) and created at Hours(5), so the fix moves the creation time four hours
    // back to Hours(1).
    void AddStaleFolder(const std::string& path, uint32_t attributes = 0) {
        EntryRecord& r = fs.addFolder(path, attributes).record;
        r.lastWriteTime = Hours(1);
        r.creationTime = Hours(5);
    }
};

TEST_F(EntryDatesTest, WritesAllThreeTimesInOneCall) {
    AddStale("top/a.txt");
    Walk();
    // One call carries creation, access and write together: creation becomes the modified time
    // Hours(1), write stays Hours(1) and access goes in as Hours(9).
    EXPECT_THAT(LogOf("setTimes"), ElementsAre("setTimes top/a.txt File c=" + std::to_string(Hours(1).value) +
                                               " a=" + std::to_string(Hours(9).value) +
                                               " w=" + std::to_string(Hours(1).value)));
    // The path is printed first, then the line that names the fix.
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/a.txt", "Fixing file create date - top/a.txt"));
    EXPECT_EQ(fs.at("top/a.txt").creationTime, Hours(1));
}

// Dates the file system did not keep as written: the entry gets back the dates it had and an
// error line that names it. Dates no FILETIME holds: the entry is not written at all.
TEST_F(EntryDatesTest, DatesNotKeptOrOutOfRangeLeaveTheEntryAsItWas) {
    AddStale("top/a.txt");
    // Arguments run modified, creation, access (compare the fresh file below, modified Hours(5)
    // and created Hours(1)), so only b.txt's modified time is out of range.
    fs.addFile("top/b.txt", kTimeOutOfRange, Hours(5), Hours(9));
    // The first setTimes on a.txt reports that another date was kept, and the walk then writes the
    // original creation time Hours(5) back.
    faults.fail("setTimes", "top/a.txt", kErrorTimeNotKept);
    Walk();
    const std::string a = std::to_string(Hours(1).value), c = std::to_string(Hours(5).value),
                      x = std::to_string(Hours(9).value);
    // Two calls for a.txt, the new dates and then the restored ones, and none for b.txt.
    EXPECT_THAT(LogOf("setTimes"), ElementsAre("setTimes top/a.txt File c=" + a + " a=" + x + " w=" + a,
                                               "setTimes top/a.txt File c=" + c + " a=" + x + " w=" + a));
    EXPECT_EQ(con.consoleText,
              "Error with top/a.txt - the file system cannot hold the new date and keeps another - left unchanged\n"
              "Error with top/b.txt - a date lies before 1601 or after 30828 - left unchanged\n");
    EXPECT_TRUE(run.failureReported);
}

TEST_F(EntryDatesTest, NothingChangedMeansNoPromptAndNoWrite) {
    // Modified after created, so the file is not stale; with no change object there is nothing to
    // write and so nothing to ask about.
    fs.addFile("top/fresh.txt", Hours(5), Hours(1));
    s.confirmEach = true;
    Walk();
    EXPECT_THAT(LogOf("setTimes"), IsEmpty());
    EXPECT_EQ(con.consoleText, "");
}

// One prompt scenario: the keys typed in order, the paths expected to be written, and the expected
// console text, which holds only the prompts and their echoed answers.
struct PromptCase {
    const char* keys;
    std::vector<std::string> written;
    const char* console;
};

TEST_F(EntryDatesTest, PromptAnswers) {
    // Case does not matter; a answers yes for this and every later entry, so only one prompt
    // shows; x, ? and carriage return are read and skipped without an echo.
    const PromptCase cases[] = {
        {"yy", {"top/1.txt", "top/2.txt"}, "Change? Y/N/A for all/Esc: Yes\nChange? Y/N/A for all/Esc: Yes\n"},
        {"Nn", {}, "Change? Y/N/A for all/Esc: No\nChange? Y/N/A for all/Esc: No\n"},
        {"a", {"top/1.txt", "top/2.txt"}, "Change? Y/N/A for all/Esc: Yes\n"},
        {"x?\rYN", {"top/1.txt"}, "Change? Y/N/A for all/Esc: Yes\nChange? Y/N/A for all/Esc: No\n"},
    };
    for (const PromptCase& c : cases) {
        MemPlatform p;
        RunContext r(p);
        r.settings.fileFix = true;
        r.settings.confirmEach = true;
        p.memFiles.addFolder("top");
        p.memFiles.addFile("top/1.txt", Hours(1), Hours(2));
        p.memFiles.addFile("top/2.txt", Hours(1), Hours(2));
        for (const char* k = c.keys; *k; ++k) p.memConsole.keys.push_back(Key(*k));
        FILETIME o, n;
        WalkFolder(r, "top/", "*.*", o, n);
        std::vector<std::string> written;
        for (const auto& l : p.faults.log)
            if (l.rfind("setTimes ", 0) == 0) written.push_back(l.substr(9, l.find(' ', 9) - 9));
        EXPECT_EQ(written, c.written) << c.keys;
        EXPECT_EQ(p.memConsole.consoleText, c.console) << c.keys;
        // Only the a answer clears confirmEach in the settings, which is how later entries go
        // unasked.
        EXPECT_EQ(r.settings.confirmEach, std::string(c.keys) != "a") << c.keys;
    }
}

// Esc, and the end of the input (a terminal that hung up), end the run the same way.
TEST_F(EntryDatesTest, EscOrEndOfInputEndsTheRunAndKeepsWhatWasWritten) {
    // true queues y then Esc (27); false queues only y, so the second prompt finds the input used
    // up.
    for (const bool esc : {true, false}) {
        MemPlatform p;
        RunContext r(p);
        r.settings.fileFix = true;
        r.settings.confirmEach = true;
        r.settings.changeReadOnly = true;
        p.memFiles.addFolder("top");
        p.memFiles.addFile("top/1.txt", Hours(1), Hours(2), {});
        // The second file is read-only, so the test can check that ending the run at its prompt
        // leaves the bit set.
        p.memFiles.addFile("top/2.txt", Hours(1), Hours(2), {}, kAttrReadOnly);
        p.memConsole.keys = {Key('y')};
        if (esc) p.memConsole.keys.push_back(Key(27));
        FILETIME o, n;
        try {
            WalkFolder(r, "top/", "*.*", o, n);
            ADD_FAILURE() << "not ended, esc " << esc;
        } catch (const StampraError& e) {
            EXPECT_STREQ(e.what(), "Operation aborted") << esc;
        }
        // 1.txt was confirmed and keeps its new creation time after the abort; 2.txt keeps
        // Hours(2).
        EXPECT_EQ(p.memFiles.at("top/1.txt").creationTime, Hours(1)) << esc;
        EXPECT_EQ(p.memFiles.at("top/2.txt").creationTime, Hours(2)) << esc;
        EXPECT_EQ(p.memFiles.at("top/2.txt").attributes & kAttrReadOnly, kAttrReadOnly) << esc;
        // The walk clears its current-entry pointer even when it is left by an exception.
        EXPECT_EQ(r.currentEntry, nullptr) << esc;
    }
}

TEST_F(EntryDatesTest, NoConsoleEndsTheRunAtTheFirstPromptWithNothingWritten) {
    AddStale("top/1.txt");
    s.confirmEach = true;
    // With no keys available the first prompt throws before any setTimes call.
    con.keysAvailable = false;
    try {
        Walk();
        FAIL() << "no error";
    } catch (const StampraError& e) {
        EXPECT_STREQ(e.what(), "Cannot ask for confirmation: no console");
    }
    EXPECT_THAT(LogOf("setTimes"), IsEmpty());
}

TEST_F(EntryDatesTest, PreviewComputesButNeitherAsksNorWrites) {
    AddStale("top/1.txt");
    s.preview = true;
    s.confirmEach = true;
    // Preview still runs the fix and prints each field's old and new date, but makes no set call
    // and shows no prompt even though confirmEach is on.
    Walk();
    // Each selected field shows its date now and the one it would get, in the user's date order.
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/1.txt", "Fixing file create date - top/1.txt",
                                             "  modified    14/10/2009 14:20:00.000 -> same date",
                                             "  creation    14/10/2009 18:20:00.000 -> 14/10/2009 14:20:00.000"));
    EXPECT_THAT(LogOf("set"), IsEmpty());
    EXPECT_EQ(con.consoleText, "");
}

TEST_F(EntryDatesTest, OnlyFilesAndOnlyFolders) {
    AddStale("top/file.txt");
    AddStaleFolder("top/dir");
    struct Case {
        bool onlyFiles, onlyDirs;
        std::vector<std::string> written;
    };
    const Case cases[] = {{false, false, {"top/file.txt", "top/dir"}},
                          {true, false, {"top/file.txt"}},
                          {false, true, {"top/dir"}},
                          {true, true, {}}};
    for (const Case& c : cases) {
        // The fixture is shared by the cases, so the log is cleared and both creation times are
        // made stale again after the previous case's walk fixed them.
        faults.log.clear();
        fs.at("top/file.txt").creationTime = Hours(5);
        fs.at("top/dir").creationTime = Hours(5);
        s.onlyFiles = c.onlyFiles;
        s.onlyDirs = c.onlyDirs;
        Walk();
        // Setting both flags selects nothing, so nothing is written.
        EXPECT_EQ(Written(), c.written) << c.onlyFiles << c.onlyDirs;
    }
}

TEST_F(EntryDatesTest, ReadOnlyFiles) {
    AddStale("top/ro.txt", kAttrReadOnly | kAttrArchive);
    Walk();
    // Without changeReadOnly the read-only file is still listed but gets no set call of any kind.
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/ro.txt"));
    EXPECT_THAT(LogOf("set"), IsEmpty());

    s.changeReadOnly = true;
    con.stdoutLines.clear();
    Walk();
    // The times are written with the bit in place: no moment in which an interruption loses it.
    EXPECT_THAT(LogOf("set"), ElementsAre(testing::StartsWith("setTimes top/ro.txt File")));
    // Attributes come out exactly as they went in, read-only and archive both set, since the only
    // logged set call is setTimes.
    EXPECT_EQ(fs.at("top/ro.txt").attributes, kAttrReadOnly | kAttrArchive);
    EXPECT_EQ(fs.at("top/ro.txt").creationTime, Hours(1));
}

TEST_F(EntryDatesTest, ReadOnlyFolderEntryKeepsItsAttributes) {
    // changeReadOnly is off, yet the folder is written: a read-only bit does not hold folders
    // back.
    AddStaleFolder("top/rodir", kAttrReadOnly);
    Walk();
    EXPECT_THAT(LogOf("set"), ElementsAre(testing::StartsWith("setTimes top/rodir Folder")));
}

TEST_F(EntryDatesTest, LinksGetTheirOwnTimes) {
    fs.addFolder("target");
    // flink points at a path that does not exist and dlink at the real folder target; both links
    // are stale themselves.
    for (auto* n : {&fs.addLink("top/flink", "target/none", false), &fs.addLink("top/dlink", "target", true)}) {
        n->record.creationTime = Hours(5);
        n->record.lastWriteTime = Hours(1);
    }
    Walk();
    EXPECT_THAT(LogOf("setTimes"), ElementsAre(testing::StartsWith("setTimes top/flink ReparseFile"),
                                               testing::StartsWith("setTimes top/dlink ReparseFolder")));
    // The link's own creation time changes and its target's does not, so the times were set on the
    // link and not through it.
    EXPECT_EQ(fs.at("top/dlink").creationTime, Hours(1));
    EXPECT_NE(fs.at("target").creationTime, Hours(1));
}

// After every fault: the failure is reported, every other entry is done, every read-only bit
// is as it was, and the run ends with exit code 1.
struct FaultCase {
    const char* name;
    // Arms the fault on the fresh platform before the walk; each case aims it at top/2.txt only.
    void (*inject)(MemPlatform&);
    const char* message;
};

TEST_F(EntryDatesTest, Faults) {
    const FaultCase cases[] = {
        {"open fails", [](MemPlatform& p) { p.faults.fail("setTimes", "top/2.txt", 32); }, "Error with SetFileTime - system error 32"},
        {"set fails", [](MemPlatform& p) { p.faults.fail("setTimes", "top/2.txt", 1117); },
         "Error with SetFileTime - system error 1117"},
        {"entry vanishes", [](MemPlatform& p) { p.memFiles.vanishAfterEnumeration.insert("top/2.txt"); },
         "Error with SetFileTime - system error 2"},
    };
    for (const FaultCase& c : cases) {
        MemPlatform p;
        RunContext r(p);
        r.settings.fileFix = true;
        r.settings.changeReadOnly = true;
        MemFileSystem& f = p.memFiles;
        f.addFolder("top");
        f.addFile("top/1.txt", Hours(1), Hours(2), {}, kAttrReadOnly);
        f.addFile("top/2.txt", Hours(1), Hours(2), {}, kAttrReadOnly);
        f.addFile("top/3.txt", Hours(1), Hours(2), {}, kAttrReadOnly);
        c.inject(p);
        FILETIME o, n;
        // No exception is expected: the failed entry is reported and the walk goes on to 3.txt.
        WalkFolder(r, "top/", "*.*", o, n);
        EXPECT_THAT(p.memConsole.consoleText, HasSubstr(c.message)) << c.name;
        EXPECT_TRUE(r.failureReported) << c.name;
        for (const char* done : {"top/1.txt", "top/3.txt"}) {
            EXPECT_EQ(f.at(done).creationTime, Hours(1)) << c.name << " " << done;
            EXPECT_EQ(f.at(done).attributes & kAttrReadOnly, kAttrReadOnly) << c.name << " " << done;
        }
        // In the vanishing case 2.txt may be gone, so its bit is checked only when it is still
        // found.
        if (f.find("top/2.txt")) {
            EXPECT_EQ(f.at("top/2.txt").attributes & kAttrReadOnly, kAttrReadOnly) << c.name;
        }
    }
}

TEST_F(EntryDatesTest, CreationDatesThatCannotBeSetAreSaidOnceAndFailTheRun) {
    // With creation times unsettable the fix has nothing it could write, so one console line
    // covers both files.
    fs.creationSettable = false;
    AddStale("top/1.txt");
    AddStale("top/2.txt");
    s.confirmEach = true;  // no prompt either: nothing could be written
    Walk();
    EXPECT_EQ(con.consoleText, "Creation dates cannot be set on this system - left unchanged\n");
    EXPECT_THAT(LogOf("setTimes"), IsEmpty());
    EXPECT_TRUE(run.failureReported);
}

// One second later (the fixture's times all fall on a whole minute).
class ShiftSecond final : public TChange {
public:
    // Modified time of the current entry at each change call, in call order.
    std::vector<FILETIME> seenModified;
    RunContext* run = nullptr;
    // One more second stays inside the minute because the fixture's times fall on whole minutes;
    // hasChanged tells the walk the field was altered.
    void change(SYSTEMTIME& st, bool& hasChanged) override {
        if (run && run->currentEntry) seenModified.push_back(run->currentEntry->lastWriteTime);
        ++st.wSecond;
        hasChanged = true;
    }
};

// FILETIME counts 100-nanosecond ticks, so 10,000,000 ticks are one second: Later(Hours(10)) is
// what ShiftSecond makes of Hours(10).
FILETIME Later(FILETIME t) { return FILETIME{t.value + 10000000}; }

TEST_F(EntryDatesTest, FieldsRunInOrderAndSeeEarlierResults) {
    s.fileFix = false;
    // With fileFix off, the only change comes from the change object, called once for each
    // selected field.
    s.changeFields = kFieldModified | kFieldCreation | kFieldLastAccess;
    fs.addFile("top/a.txt", Hours(10), Hours(20), Hours(30));
    auto change = std::make_unique<ShiftSecond>();
    ShiftSecond& shift = *change;
    shift.run = &run;
    run.changeList.push_back(std::move(change));
    Walk();
    // Three fields mean three calls; the first sees the untouched modified time Hours(10).
    ASSERT_EQ(shift.seenModified.size(), 3u);
    EXPECT_EQ(shift.seenModified[0], Hours(10));
    EXPECT_EQ(shift.seenModified[1], Later(Hours(10)));  // modified already written back to the record
    // Last access ends at Hours(30) plus one second.
    EXPECT_EQ(fs.at("top/a.txt").lastAccessTime, Later(Hours(30)));
    EXPECT_EQ(run.currentEntry, nullptr);
}

// A change object that ends the run at the second entry, as a reference file that cannot be read does.
class FailAt final : public TChange {
public:
    std::string failing;
    void adviseFilename(const std::string& filename) override {
        // Throwing from the per-entry filename notice ends the run before the named entry gets any
        // new date.
        if (filename == failing) throw StampraError("Cannot open reference");
    }
    void change(SYSTEMTIME& st, bool& hasChanged) override {
        ++st.wSecond;
        hasChanged = true;
    }
};

TEST_F(EntryDatesTest, ErrorFromAChangeEndsTheRunWithEveryReadOnlyBitInPlace) {
    s.fileFix = false;
    s.changeReadOnly = true;
    fs.addFile("top/1.txt", Hours(10), Hours(20), {}, kAttrReadOnly);
    fs.addFile("top/2.txt", Hours(10), Hours(20), {}, kAttrReadOnly);
    fs.addFile("top/3.txt", Hours(10), Hours(20), {}, kAttrReadOnly);
    auto change = std::make_unique<FailAt>();
    change->failing = "top/2.txt";
    run.changeList.push_back(std::move(change));
    // 1.txt is written, the throw comes at 2.txt, and 3.txt is never reached.
    EXPECT_THROW(Walk(), StampraError);
    EXPECT_THAT(Written(), ElementsAre("top/1.txt"));
    for (const char* path : {"top/1.txt", "top/2.txt", "top/3.txt"})
        EXPECT_EQ(fs.at(path).attributes & kAttrReadOnly, kAttrReadOnly) << path;
    EXPECT_EQ(fs.at("top/2.txt").lastWriteTime, Hours(10));
    EXPECT_EQ(run.currentEntry, nullptr);
    // Zero open enumerations means the folder listing was closed while the exception left the
    // walk.
    EXPECT_EQ(fs.openEnumerations, 0);
}

// The modified time is written, the creation time is left as it is, and the run fails.
TEST_F(EntryDatesTest, WhereCreationCannotBeSetTheOtherTwoAreStillWritten) {
    fs.creationSettable = false;
    s.fileFix = false;
    s.changeFields = kFieldModified | kFieldCreation;
    fs.addFile("top/a.txt", Hours(10), Hours(20), Hours(30));
    run.changeList.push_back(std::make_unique<ShiftSecond>());
    Walk();
    // c=- means the creation time is left out of the call; access goes in unchanged and write gets
    // Hours(10) plus one second.
    EXPECT_THAT(LogOf("setTimes"), ElementsAre("setTimes top/a.txt File c=- a=" + std::to_string(Hours(30).value) +
                                               " w=" + std::to_string(Later(Hours(10)).value)));
    EXPECT_THAT(con.consoleText, HasSubstr("Creation dates cannot be set on this system - left unchanged"));
    EXPECT_TRUE(run.failureReported);
}

}  // namespace
}  // namespace stampra::test
