#include <gmock/gmock.h>

#include "FilesFixture.h"
#include "driver/Main.h"

namespace stampra::test {
namespace {

using testing::HasSubstr;

// Whole runs: a failure on one entry ends the program with exit code 1 after the other entries
// are done.
class RunTest : public FilesTest {
protected:
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), "stampra");
        p.memEnv.args = args;
        return RunProgram(p);
    }
};

TEST_F(RunTest, FailedWriteGivesExitCodeOne) {
    fs.addFolder("top");
    AddStale("top/1.txt");
    AddStale("top/2.txt");
    faults.fail("setTimes", "top/1.txt", 1117);
    EXPECT_EQ(Run({"-FILEFIX", "top/*.*"}), 1);
    EXPECT_THAT(con.consoleText, HasSubstr("Error with SetFileTime - system error 1117"));
    EXPECT_EQ(fs.at("top/2.txt").creationTime, Hours(1));
}

TEST_F(RunTest, CreationDateThatCannotBeSetGivesExitCodeOne) {
    fs.creationSettable = false;
    fs.addFolder("top");
    AddStale("top/1.txt");
    AddStale("top/2.txt");
    EXPECT_EQ(Run({"-FILEFIX", "top/*.*"}), 1);
    const std::string text = con.consoleText;
    const std::string message = "Creation dates cannot be set on this system - left unchanged";
    ASSERT_NE(text.find(message), std::string::npos);
    EXPECT_EQ(text.find(message), text.rfind(message));
}

TEST_F(RunTest, DirFixWithoutAConsoleToConfirmEndsBeforeWriting) {
    fs.addFolder("top");
    fs.addFile("top/a.txt", Hours(3), Hours(2));
    con.keysAvailable = false;
    EXPECT_EQ(Run({"-DIRFIX", "-C", "top/"}), 1);
    EXPECT_THAT(con.consoleText, HasSubstr("Cannot ask for confirmation: no console"));
    EXPECT_THAT(LogOf("setTimes"), testing::IsEmpty());
}


// Report lines: "-RESTORING <field> <date parts> <path>".
class RestoringLineTest : public RunTest {
protected:
    RestoringLineTest() {
        fs.addFolder("top");
        fs.addFolder("top/sub");
        for (const char* name : {"a.txt", "A.TXT", "Thumbs.db", "year=2023", "a*b", "b", "b.", "sub/a.txt"})
            fs.addFile(std::string("top/") + name, Hours(1), Hours(1), Hours(1));
    }
    int Line(const std::string& path, const std::string& date = "-date=2020-01-02", std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"-RESTORING", "MODIFIED="};
        args.insert(args.end(), extra.begin(), extra.end());
        for (const char* a : {"-DATEFORMAT=YYYY-MM-DD", "", "-time=03:04:05", "-msec=250"}) args.push_back(*a ? a : date);
        args.push_back(path);
        return Run(args);
    }
};

constexpr FILETIME At20200102030405250{132224078452500000ULL};

// Each line sets its own entry and nothing else, whatever the name and whatever the defaults
// of the user who runs it say (-R, -P, msec=, an ignore list, the option variable).
TEST_F(RestoringLineTest, SetsExactlyItsOwnEntry) {
    p.memEnv.defaults = "-R -P MSEC=500 -IGNORE=a.txt";
    p.memEnv.optionVar = "-P -R";
    for (const char* name : {"a.txt", "A.TXT", "Thumbs.db", "year=2023", "a*b", "b", "b."}) {
        const std::string path = std::string("top/") + name;
        faults.log.clear();
        EXPECT_EQ(Line(path), 0) << name;
        EXPECT_EQ(Written(), std::vector<std::string>{path}) << name;
        EXPECT_THAT(LogOf("enumerate"), testing::IsEmpty()) << name;
        EXPECT_EQ(fs.at(path).lastWriteTime.value, At20200102030405250.value) << name;
    }
    EXPECT_EQ(fs.at("top/sub/a.txt").lastWriteTime.value, Hours(1).value);
    EXPECT_EQ(con.consoleText, "");
    EXPECT_THAT(con.stdoutLines, testing::IsEmpty());
}

// A line that cannot do its job says so and fails: its entry is gone (a case variant does not
// stand in for it), or has become read-only since the report.
TEST_F(RestoringLineTest, LineThatCannotDoItsJobSaysSoAndFails) {
    EXPECT_EQ(Line("top/B"), 1);
    EXPECT_THAT(con.consoleText, HasSubstr("Not restored: top/B - "));
    fs.at("top/b").attributes |= kAttrReadOnly;
    EXPECT_EQ(Line("top/b"), 1);
    EXPECT_THAT(con.consoleText, HasSubstr("Not restored: top/b - read-only"));
    EXPECT_THAT(Written(), testing::IsEmpty());
}

// The report writes any year a file time holds; a typed date keeps the narrower range.
TEST_F(RestoringLineTest, YearsBeyondTheTypedRangeOnlyFromALine) {
    EXPECT_EQ(Line("top/a.txt", "-date=30827-12-31"), 0);
    EXPECT_EQ(con.consoleText, "");
    EXPECT_EQ(Run({"MODIFIED=", "-DATEFORMAT=YYYY-MM-DD", "-date=2200-01-01", "top/b"}), 1);
    EXPECT_THAT(con.consoleText, HasSubstr("Year value 2200 is outside"));
    EXPECT_EQ(fs.at("top/b").lastWriteTime.value, Hours(1).value);
}

// -UTC: the date parts name UTC, so that both occurrences of a repeated local hour can be named.
TEST_F(RestoringLineTest, UtcDatePartsAreNotShiftedByTheZone) {
    p.memClock.offsetMinutes = 60;
    EXPECT_EQ(Line("top/a.txt", "-date=2020-01-02", {"-UTC"}), 0);
    EXPECT_EQ(fs.at("top/a.txt").lastWriteTime.value, At20200102030405250.value);
    EXPECT_EQ(Line("top/b", "-date=2020-01-02"), 0);
    EXPECT_EQ(fs.at("top/b").lastWriteTime.value, At20200102030405250.value - 36000000000ULL);
}

TEST_F(RestoringLineTest, SwitchOnlyAsTheFirstArgument) {
    EXPECT_EQ(Run({"MODIFIED=", "-RESTORING", "-date=2020-01-02", "top/a.txt"}), 1);
    EXPECT_THAT(con.consoleText, HasSubstr("-RESTORING works only as the first argument"));
    EXPECT_EQ(Run({"MODIFIED=", "-RESTORE=x.sh", "top/a.txt"}), 1);
    EXPECT_THAT(con.consoleText, HasSubstr("-RESTORE= works only as the first argument"));
    EXPECT_THAT(Written(), testing::IsEmpty());
}

// A line without its date restores nothing: that fails rather than passing for done.
TEST_F(RestoringLineTest, LineWithoutADateFails) {
    EXPECT_EQ(Run({"-RESTORING", "MODIFIED=", "top/a.txt"}), 1);
    EXPECT_THAT(con.consoleText, HasSubstr("No changes specified"));
    EXPECT_THAT(Written(), testing::IsEmpty());
}

// Without -R a name without wildcards is looked up by its path: no listing of a large folder,
// and where case tells names apart, no variant in its place.
TEST_F(RestoringLineTest, PlainNameWithoutRecursionIsLookedUp) {
    fs.remove("top/a.txt");
    // A typed name that is not there is a failure, said even when quiet.
    EXPECT_EQ(Run({"-QUIET", "MODIFIED=", "-DATEFORMAT=YYYY-MM-DD", "-date=2020-01-02", "top/a.txt"}), 1);
    EXPECT_THAT(con.consoleText, HasSubstr("No entry matches top/a.txt\n"));
    EXPECT_THAT(Written(), testing::IsEmpty());
    EXPECT_THAT(LogOf("enumerate"), testing::IsEmpty());
    EXPECT_EQ(Run({"-QUIET", "MODIFIED=", "-DATEFORMAT=YYYY-MM-DD", "-date=2020-01-02", "top/A.TXT"}), 0);
    EXPECT_EQ(Written(), std::vector<std::string>{"top/A.TXT"});
}

}  // namespace
}  // namespace stampra::test
