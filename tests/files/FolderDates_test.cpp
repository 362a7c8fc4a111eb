#include <gmock/gmock.h>

#include "FilesFixture.h"
#include "base/Error.h"

namespace stampra::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::string T(FILETIME t) { return t.value ? std::to_string(t.value) : "-"; }

// top holds sub (files made at hours 10/20 and 30/15 as creation/modified) and a file of its own.
class FolderDatesTest : public FilesTest {
protected:
    FolderDatesTest() {
        s.recurse = true;
        s.changeFields = 0;
        fs.addFolder("top");
        fs.addFolder("top/sub");
        fs.addFile("top/sub/a.txt", Hours(20), Hours(10));
        fs.addFile("top/sub/b.txt", Hours(15), Hours(30));
        fs.addFile("top/c.txt", Hours(40), Hours(5));
    }
    std::string Set(const std::string& path, FILETIME c, FILETIME w) {
        return "setTimes " + path + " Folder c=" + T(c) + " a=- w=" + T(w);
    }
};

TEST_F(FolderDatesTest, EachModeTakesItsTimes) {
    struct Case {
        FolderMode mode;
        FILETIME subC, subW, topC, topW;
    };
    const Case cases[] = {
        {FolderMode::DirOldest, Hours(15), Hours(15), Hours(15), Hours(15)},
        {FolderMode::DirNewest, Hours(20), Hours(20), Hours(40), Hours(40)},
        {FolderMode::DirFix, Hours(10), Hours(20), Hours(5), Hours(40)},
    };
    for (const Case& c : cases) {
        faults.log.clear();
        s.folderMode = c.mode;
        Walk();
        EXPECT_THAT(LogOf("setTimes"), ElementsAre(Set("top/sub", c.subC, c.subW), Set("top", c.topC, c.topW)))
            << static_cast<int>(c.mode);
    }
    EXPECT_EQ(fs.at("top/sub").creationTime, Hours(10));
    EXPECT_EQ(fs.at("top/sub").lastWriteTime, Hours(20));
    // Files are never written in the folder modes.
    EXPECT_EQ(fs.at("top/c.txt").creationTime, Hours(5));
}

TEST_F(FolderDatesTest, FolderWithoutCountedFiles) {
    fs.addFolder("top/empty");
    fs.addFile("top/empty/.h", Hours(1), Hours(1), {}, kAttrHidden);
    s.ignoreHidden = true;
    s.folderMode = FolderMode::DirOldest;
    Walk();
    EXPECT_THAT(LogOf("setTimes top/empty"), IsEmpty());
    faults.log.clear();
    s.folderMode = FolderMode::DirFix;
    Walk();
    EXPECT_THAT(LogOf("setTimes top/empty"), ElementsAre(Set("top/empty", {}, {})));
}

TEST_F(FolderDatesTest, ReadOnlySubFolderIsSkippedButItsFilesStillCount) {
    fs.at("top/sub").attributes |= kAttrReadOnly;
    s.folderMode = FolderMode::DirOldest;
    Walk();
    EXPECT_EQ(con.consoleText, "top/sub-Skipped - read-only - use option '-readonly' to change\n");
    EXPECT_THAT(LogOf("set"), ElementsAre(Set("top", Hours(15), Hours(15))));

    faults.log.clear();
    s.changeReadOnly = true;
    Walk();
    EXPECT_THAT(LogOf("set"), ElementsAre(Set("top/sub", Hours(15), Hours(15)), Set("top", Hours(15), Hours(15))));
}

TEST_F(FolderDatesTest, EscAtAFolderStepSetsTheReadOnlyBitAgain) {
    fs.at("top/sub").attributes |= kAttrReadOnly;
    s.folderMode = FolderMode::DirFix;
    s.changeReadOnly = true;
    s.confirmEach = true;
    con.keys = {Key(27)};
    EXPECT_THROW(Walk(), StampraError);
    EXPECT_EQ(fs.at("top/sub").attributes & kAttrReadOnly, kAttrReadOnly);
    EXPECT_THAT(LogOf("setTimes"), IsEmpty());
}

TEST_F(FolderDatesTest, PreviewAndOnlyFiles) {
    s.folderMode = FolderMode::DirFix;
    s.preview = true;
    Walk();
    EXPECT_THAT(LogOf("setTimes"), IsEmpty());
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/sub/a.txt", "top/sub/b.txt", "top/sub - setting date", "top/sub",
                                             "top/c.txt", "top/ - setting date"));
    con.stdoutLines.clear();
    s.preview = false;
    s.onlyFiles = true;
    Walk();
    EXPECT_THAT(LogOf("setTimes"), IsEmpty());
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/sub/a.txt", "top/sub/b.txt", "top/sub", "top/c.txt"));
}

TEST_F(FolderDatesTest, FailedFolderStepIsReportedAndItsValuesStillTravelUp) {
    faults.fail("setTimes", "top/sub", 32);
    s.folderMode = FolderMode::DirNewest;
    Walk();
    EXPECT_EQ(con.consoleText, "Error with SetFileTime - system error 32\n\n");
    EXPECT_THAT(LogOf("setTimes top "), ElementsAre(Set("top", Hours(40), Hours(40))));
    EXPECT_TRUE(run.failureReported);
}

// The folder that cannot be opened still gets its line and its prompt; the failure is told where
// the times would be set, so preview tells nothing.
TEST_F(FolderDatesTest, FolderThatCannotBeOpenedIsAskedAboutFirst) {
    faults.fail("setTimes", "top/sub", 32);
    s.folderMode = FolderMode::DirNewest;
    s.confirmEach = true;
    con.keys = {Key('y'), Key('n')};
    Walk();
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/sub/a.txt", "top/sub/b.txt", "top/sub - setting date", "top/sub",
                                             "top/c.txt", "top/ - setting date"));
    EXPECT_EQ(con.consoleText,
              "Change? Y/N/A for all/Esc: Yes\nError with SetFileTime - system error 32\n\n"
              "Change? Y/N/A for all/Esc: No\n");
    con.consoleText.clear();
    s.preview = true;
    Walk();
    EXPECT_EQ(con.consoleText, "");
}

TEST_F(FolderDatesTest, WhereCreationCannotBeSetOnlyTheModifiedTimeIsWrittenQuietly) {
    fs.creationSettable = false;
    s.folderMode = FolderMode::DirFix;
    Walk();
    EXPECT_THAT(LogOf("setTimes"), ElementsAre(Set("top/sub", {}, Hours(20)), Set("top", {}, Hours(40))));
    EXPECT_EQ(con.consoleText, "");
    EXPECT_FALSE(run.failureReported);
}

TEST_F(FolderDatesTest, SameEarliestTimeTwiceAndSignedComparison) {
    fs.addFolder("top/twins");
    fs.addFile("top/twins/1", Hours(7));
    fs.addFile("top/twins/2", Hours(7));
    s.folderMode = FolderMode::DirOldest;
    s.recurse = false;
    Walk("top/twins/");
    EXPECT_THAT(LogOf("setTimes"), ElementsAre(Set("top/twins", Hours(7), Hours(7))));
}

// A volume label and a read-only file are passed over after they have counted; a listed or a
// hidden (while ignored) file is passed over before, and never counts.
TEST_F(FolderDatesTest, WhichSkippedFilesCount) {
    fs.addFolder("top/mix");
    fs.addFile("top/mix/label", Hours(2), Hours(2), {}, kAttrVolumeLabel);
    fs.addFile("top/mix/ro", Hours(50), Hours(50), {}, kAttrReadOnly);
    fs.addFile("top/mix/listed", Hours(60), Hours(1));
    fs.addFile("top/mix/.hidden", Hours(60), Hours(1), {}, kAttrHidden);
    s.ignoreFiles = {"LISTED"};
    s.ignoreHidden = true;
    s.folderMode = FolderMode::DirFix;
    s.quiet = true;
    Walk("top/mix/");
    EXPECT_THAT(LogOf("setTimes"), ElementsAre(Set("top/mix", Hours(2), Hours(50))));
}

TEST(FileFix, OnlyWhenModifiedIsEarlier) {
    struct Case {
        FILETIME modified, creation;
        bool fixed;
    };
    for (const Case& c : {Case{Hours(1), Hours(2), true}, Case{Hours(2), Hours(2), false}, Case{Hours(3), Hours(2), false}}) {
        MemPlatform p;
        RunContext r(p);
        r.settings.fileFix = true;
        p.memFiles.addFolder("d");
        p.memFiles.addFile("d/f", c.modified, c.creation);
        FILETIME o, n;
        WalkFolder(r, "d/", "*.*", o, n);
        EXPECT_EQ(p.memConsole.stdoutLines.size(), c.fixed ? 2u : 1u);
        EXPECT_EQ(p.memFiles.at("d/f").creationTime, c.fixed ? c.modified : c.creation);
    }
}

}  // namespace
}  // namespace stampra::test
