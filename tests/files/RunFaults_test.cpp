// Whole runs on real files with one call of the file system failing at a time: each failure is
// reported, the run ends with exit code 1, and every read-only bit is as it was.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FilesFixture.h"
#include "driver/Main.h"

#include "support/TempFolder.h"

#ifdef _WIN32
#include "platform/win32/Backends.h"
#else
#include "platform/posix/Backends.h"
#endif

namespace stampra::test {
namespace {

using testing::HasSubstr;

constexpr uint32_t kInjected = 1117;

// Entries of the tree: name (relative, '/'), folder or file, read-only.
struct Entry {
    const char* name;
    bool folder;
    bool readOnly;
};
const Entry kTree[] = {
    {"a.txt", false, false},    {"ro.txt", false, true},     {"sub", true, false},
    {"sub/b.txt", false, false}, {"sub/ro2.txt", false, true}, {"rosub", true, true},
    {"rosub/c.txt", false, true}, {"rosub/deep", true, false}, {"rosub/deep/d.txt", false, false},
};

// The tree on disk, read-only bits set last so that the folders could still be filled.
class RealTree : public TempFolder {
public:
    RealTree() : TempFolder("stampra-runfaults") {
        for (const Entry& e : kTree) EXPECT_TRUE(e.folder ? makeFolder(e.name) : makeFile(e.name, e.name)) << e.name;
        for (const Entry& e : kTree)
            if (e.readOnly) setReadOnly(e.name, e.folder);
    }
    static std::unique_ptr<FileSystem> System() {
#ifdef _WIN32
        return win32::makeFileSystem();
#else
        return posix::makeFileSystem();
#endif
    }
    static void Rules([[maybe_unused]] MemEnvironment& env) {
#ifdef _WIN32
        env.rules = PathRules{"\\:", '\\', ".\\*.*", true, false, false};
#endif
    }
};

struct Outcome {
    int exitCode = 0;
    std::string console;
    std::vector<std::string> log;
    std::string failedCall;            // the log line of the call that failed
    std::map<std::string, bool> before, after;  // read-only bit per entry
    std::map<std::string, bool> written;        // whether the entry's times were written
};

// A whole run over a fresh tree, changing the dates of every entry, read-only ones included;
// when call is given, its nth call (from 0) fails.
Outcome WholeRun(const std::string& call = {}, int nth = -1) {
    RealTree tree;
    MemPlatform mem;
    RealTree::Rules(mem.memEnv);
    auto system = RealTree::System();
    FaultyFileSystem faulty(*system);
    int seen = 0;
    Outcome out;
    faulty.rule = [&](const std::string& c, const std::string&) -> uint32_t {
        if (c != call || seen++ != nth) return 0;
        out.failedCall = faulty.log.back();
        return kInjected;
    };
    for (const Entry& e : kTree) out.before[e.name] = tree.readOnly(e.name);
    Platform platform = mem.with(faulty);
    mem.memEnv.args = {"stampra", "-R", "-READONLY", "-MODIFIED", "-LASTACCESS", "YEAR=2001", tree.root + "*.*"};
    out.exitCode = RunProgram(platform);
    out.console = mem.memConsole.consoleText;
    out.log = faulty.log;
    for (const Entry& e : kTree) {
        out.after[e.name] = tree.readOnly(e.name);
        const std::string line = "setTimes " + tree.path(e.name) + " ";
        out.written[e.name] = std::any_of(out.log.begin(), out.log.end(),
                                          [&](const std::string& l) { return l.rfind(line, 0) == 0; });
    }
    return out;
}

int Calls(const Outcome& clean, const std::string& call) {
    int n = 0;
    for (const auto& line : clean.log) n += line.rfind(call + " ", 0) == 0;
    return n;
}

class RunFaults : public testing::Test {
protected:
    static void SetUpTestSuite() { clean = new Outcome(WholeRun()); }
    static void TearDownTestSuite() {
        delete clean;
        clean = nullptr;
    }

    // Fails each call of the kind in turn; collects the failures that were not reported or did
    // not make the exit code 1 (the read-only bits are checked for every case).
    void FailEachInTurn(const std::string& call, std::vector<std::string>& unreported) {
        const int n = Calls(*clean, call);
        for (int i = 0; i < n; ++i) {
            const Outcome o = WholeRun(call, i);
            ASSERT_FALSE(o.failedCall.empty()) << call << " #" << i << " was not made this time";
            EXPECT_EQ(o.after, o.before) << "after failing " << o.failedCall;
            const bool reported = o.console.find("Error with ") != std::string::npos &&
                                  o.console.find(std::to_string(kInjected)) != std::string::npos;
            if (!reported || o.exitCode != 1) unreported.push_back(o.failedCall);
        }
    }

    static inline Outcome* clean = nullptr;
};

TEST_F(RunFaults, CleanRunChangesEveryEntryAndKeepsItsReadOnlyBit) {
    EXPECT_EQ(clean->exitCode, 0) << clean->console;
    EXPECT_THAT(clean->console, testing::Not(HasSubstr("Error with")));
    EXPECT_EQ(clean->after, clean->before);
    // The files are read-only as made (a folder's bit is left to the system: Wine keeps none).
    for (const Entry& e : kTree) {
        if (!e.folder) {
            EXPECT_EQ(clean->before.at(e.name), e.readOnly) << e.name;
        }
    }
    // Every file and sub-folder had its times written, the read-only ones included.
    for (const Entry& e : kTree) {
        EXPECT_TRUE(clean->written.at(e.name)) << e.name;
    }
    EXPECT_GE(Calls(*clean, "enumerate"), 4);
    // Times are written with the read-only bit in place: the bit is never touched.
    EXPECT_EQ(Calls(*clean, "setAttributes"), 0);
}

TEST_F(RunFaults, EachFailedSetTimesIsReported) {
    std::vector<std::string> unreported;
    ASSERT_NO_FATAL_FAILURE(FailEachInTurn("setTimes", unreported));
    EXPECT_THAT(unreported, testing::IsEmpty());
}

TEST_F(RunFaults, EachFailedSetAttributesIsReported) {
    std::vector<std::string> unreported;
    ASSERT_NO_FATAL_FAILURE(FailEachInTurn("setAttributes", unreported));
    EXPECT_THAT(unreported, testing::IsEmpty());
}

TEST_F(RunFaults, EachFailedEnumerationIsReported) {
    std::vector<std::string> unreported;
    ASSERT_NO_FATAL_FAILURE(FailEachInTurn("enumerate", unreported));
    EXPECT_THAT(unreported, testing::IsEmpty());
}

}  // namespace
}  // namespace stampra::test
