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
    fs.failSetTimes["top/1.txt"] = 1117;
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

}  // namespace
}  // namespace stampra::test
