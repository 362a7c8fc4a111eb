/*
 * Tests of the folder walker on the fixture's in-memory tree, settings `s`, console `con` and run
 * context `run`. Each test builds a tree, walks it with Walk or WalkFolder, and checks the
 * progress lines, the logged file-system calls or the entries written. The tests cover the order
 * of entries and folder steps, filters, links and folders reached more than once across several
 * specs, an enumeration that fails partway, names holding control characters, and a
 * ten-thousand-level tree that a forwarding file system makes up on demand.
 */
#include <gmock/gmock.h>

#include "FilesFixture.h"
#include "support/Forwarding.h"
#include "base/Error.h"

namespace stampra::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class WalkerTest : public FilesTest {};

// With DirOldest, top/a gets its folder step and then its own entry line, both after its contents
// and before top's later file b.txt. Top's own folder step comes last.
TEST_F(WalkerTest, SubFoldersAreFinishedBeforeTheFolderOwnEntries) {
    fs.addFolder("top");
    fs.addFolder("top/a");
    fs.addFile("top/a/x.txt");
    fs.addFile("top/b.txt");
    s.folderMode = FolderMode::DirOldest;
    s.recurse = true;
    Walk();
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/a/x.txt", "top/a - setting date", "top/a", "top/b.txt",
                                             "top/ - setting date"));
}

TEST_F(WalkerTest, WalksDepthFirstInEnumerationOrder) {
    fs.addFolder("top");
    fs.addFolder("top/z");
    fs.addFolder("top/z/deep");
    fs.addFile("top/z/deep/1.jpg");
    fs.addFile("top/z/2.jpg");
    fs.addFolder("top/a");
    fs.addFile("top/a/3.jpg");
    fs.addFile("top/4.jpg");
    fs.addFile("top/skip.txt");
    s.recurse = true;
    Walk("top/", "*.jpg");
    // "z" is added before "a" and is also walked first, so the walk keeps the enumeration's order
    // and does not sort.
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/z/deep/1.jpg", "top/z/2.jpg", "top/a/3.jpg", "top/4.jpg"));
    // Each pass closes its enumeration before the next level opens one.
    EXPECT_EQ(fs.maxOpenEnumerations, 1);
}

TEST_F(WalkerTest, WithoutRecurseSubFoldersStillGetTheirFolderStep) {
    fs.addFolder("top");
    fs.addFolder("top/a");
    fs.addFile("top/a/x.txt", Hours(3));
    s.folderMode = FolderMode::DirFix;
    Walk("top/", "*.txt");
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/a - setting date", "top/ - setting date"));
    // Without recursion top/a is never listed (see the next check), so its step finds no dates and
    // writes each time as "-".
    EXPECT_THAT(LogOf("setTimes"), ElementsAre("setTimes top/a Folder c=- a=- w=-", "setTimes top Folder c=- a=- w=-"));
    EXPECT_THAT(LogOf("enumerate top/a"), IsEmpty());
}

TEST_F(WalkerTest, Filters) {
    fs.addFolder("top");
    fs.addFolder("top/Skipdir");
    fs.addFile("top/Skipdir/inside.txt");
    fs.addFolder("top/.hiddendir", kAttrHidden);
    fs.addFile("top/.hiddendir/seen.txt");
    fs.addFile("top/thumbs.db");
    fs.addFile("top/.hidden.txt", {}, {}, {}, kAttrHidden);
    fs.addFile("top/label", {}, {}, {}, kAttrVolumeLabel);
    fs.addFile("top/ro.txt", {}, {}, {}, kAttrReadOnly);
    fs.addFile("top/plain.txt");
    s.recurse = true;
    s.ignoreHidden = true;
    // The list says "SKIPDIR" but the folder is "Skipdir", and it is still not entered, so folder
    // names match here regardless of case.
    s.ignoreDirs = {"SKIPDIR"};
    Walk();
    // The ignored folder is not entered but is still an entry; the hidden folder is entered but
    // is no entry; the listed file, the hidden file and the volume label give no line.
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/.hiddendir/seen.txt", "top/Skipdir", "top/ro.txt", "top/plain.txt"));
}

TEST_F(WalkerTest, IgnoreFilesAlsoHidesFoldersAsEntriesButNotFromTheWalk) {
    fs.addFolder("top");
    fs.addFolder("top/Sub");
    fs.addFile("top/Sub/in.txt");
    s.recurse = true;
    s.ignoreFiles = {"SUB", "*.TXT"};  // whole names only: the wildcard matches nothing else
    Walk();
    // top/Sub gives no line of its own, yet in.txt inside it is still reached, so the ignore list
    // does not stop the walk from entering the folder.
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/Sub/in.txt"));
}

TEST_F(WalkerTest, QuietAndReportWriteNoProgressLines) {
    fs.addFolder("top");
    fs.addFile("top/a.txt");
    s.quiet = true;
    Walk();
    s.quiet = false;
    s.folderMode = FolderMode::Report;
    // Nothing is asked to change. The lines from both walks pile up in stdoutLines, and both walks
    // leave it empty.
    s.changeFields = 0;
    Walk();
    EXPECT_THAT(con.stdoutLines, IsEmpty());
}

TEST_F(WalkerTest, LinkBackUpThePathIsNotEnteredAgain) {
    fs.addFolder("top");
    fs.addFolder("top/a");
    fs.addFile("top/a/x.txt");
    // "up" leads back to top, a folder already on the path. The link still gives its line, but the
    // walk does not go through it again.
    fs.addLink("top/a/up", "top", true);
    s.recurse = true;
    Walk();
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/a/x.txt", "top/a/up", "top/a"));
}

TEST_F(WalkerTest, LinkToAFolderElsewhereIsEntered) {
    fs.addFolder("top");
    fs.addFolder("other");
    fs.addFile("other/o.txt");
    fs.addLink("top/link", "other", true);
    s.recurse = true;
    Walk();
    // Through the link, the contents of "other" are shown under the link's path. "other" itself
    // lies outside the spec and gives no line of its own.
    EXPECT_THAT(con.stdoutLines, ElementsAre("top/link/o.txt", "top/link"));
}

// One run over several file specifications, as the driver runs them.
void WalkSpecs(RunContext& run, const std::vector<std::pair<std::string, std::string>>& specs) {
    // The record of walked folders is cleared once for the whole run, not once per spec. A folder
    // walked by an earlier spec therefore counts as done for the later ones.
    run.walkedFolders.reset();
    for (const auto& [folder, mask] : specs) {
        FILETIME oldest, newest;
        // The top folder's rule runs only when WalkFolder returns true, and then uses the oldest
        // and newest dates that the walk filled in.
        if (WalkFolder(run, folder, mask, oldest, newest)) ApplyTopFolderRule(run, folder, oldest, newest);
    }
}

TEST_F(WalkerTest, EachEntryIsChangedOnceInARunWhateverReachesIt) {
    struct Case {
        const char* name;
        bool recurse;
        std::vector<std::pair<std::string, std::string>> specs;
        std::vector<std::string> written;
    };
    // In the recursive cases top/other is first reached through top/sub/back. e.jpg is written
    // once under that path, never under top/link or top/other.
    const Case cases[] = {
        {"letter case", false, {{"top/", "*.jpg"}, {"top/", "*.JPG"}}, {"top/a.jpg", "top/b.JPG"}},
        {"wider mask after", false, {{"top/", "a*"}, {"top/", "*.*"}}, {"top/a.jpg", "top/b.JPG", "top/c.txt"}},
        {"other mask after", false, {{"top/", "*.jpg"}, {"top/", "*.txt"}}, {"top/a.jpg", "top/b.JPG", "top/c.txt"}},
        {"sub-folder after", true, {{"top/", "*.jpg"}, {"top/sub/", "*.jpg"}},
         {"top/sub/back/e.jpg", "top/sub/d.jpg", "top/a.jpg", "top/b.JPG"}},
        {"sub-folder first", true, {{"top/sub/", "*.jpg"}, {"top/", "*.jpg"}},
         {"top/sub/back/e.jpg", "top/sub/d.jpg", "top/a.jpg", "top/b.JPG"}},
    };
    fs.addFolder("top");
    fs.addFolder("top/sub");
    fs.addFolder("top/other");
    AddStale("top/sub/d.jpg");
    AddStale("top/other/e.jpg");
    fs.addLink("top/link", "top/other", true);
    fs.addLink("top/sub/back", "top/other", true);
    AddStale("top/a.jpg");
    AddStale("top/b.JPG");
    AddStale("top/c.txt");
    s.fileFix = true;
    s.onlyFiles = true;
    for (const Case& c : cases) {
        faults.log.clear();
        for (const char* f : {"top/sub/d.jpg", "top/other/e.jpg", "top/a.jpg", "top/b.JPG", "top/c.txt"})
            fs.at(f).creationTime = Hours(5);
        s.recurse = c.recurse;
        WalkSpecs(run, c.specs);
        EXPECT_EQ(Written(), c.written) << c.name;
    }
}

// A folder reached again through a link is not walked again, yet the folder step of the link
// and of the folder itself get the dates its walk found, whichever way came first.
TEST_F(WalkerTest, FolderReachedAgainKeepsTheDatesOfItsWalk) {
    fs.addFolder("top");
    fs.addLink("top/a-link", "top/b", true);
    fs.addFolder("top/b");
    fs.addFile("top/b/x", Hours(7), Hours(3));
    s.recurse = true;
    s.folderMode = FolderMode::DirFix;
    s.quiet = true;
    Walk();
    // top/b never shows in this log: it was already walked through a-link, which was added first.
    // Each walked folder is enumerated twice, once per pass.
    EXPECT_THAT(LogOf("enumerate top/"), ElementsAre("enumerate top/|*.*", "enumerate top/a-link/|*.*",
                                                    "enumerate top/a-link/|*.*", "enumerate top/|*.*"));
    // Hours(3) is the oldest creation date and Hours(7) the newest write date in the one walk of
    // top/b. The link, top/b and top all receive those same dates.
    EXPECT_THAT(LogOf("setTimes"),
                ElementsAre("setTimes top/a-link ReparseFolder c=" + std::to_string(Hours(3).value) + " a=- w=" +
                                std::to_string(Hours(7).value),
                            "setTimes top/b Folder c=" + std::to_string(Hours(3).value) + " a=- w=" +
                                std::to_string(Hours(7).value),
                            "setTimes top Folder c=" + std::to_string(Hours(3).value) + " a=- w=" +
                                std::to_string(Hours(7).value)));
}

TEST_F(WalkerTest, EnumerationThatFailsMidwayIsReportedAndTheWalkGoesOn) {
    fs.addFolder("top");
    fs.addFolder("top/a");
    AddStale("top/a/1.txt");
    AddStale("top/a/2.txt");
    AddStale("top/b.txt");
    faults.endEnumerationAfter("top/a", 1);
    s.recurse = true;
    s.fileFix = true;
    Walk();
    EXPECT_THAT(Written(), ElementsAre("top/a/1.txt", "top/b.txt"));
    // Both passes over top/a end early for the same reason: it is told once, naming the folder.
    const std::string line = "Error with FindNextFile - top/a/ - system error 59";
    EXPECT_NE(con.consoleText.find(line), std::string::npos);
    EXPECT_EQ(con.consoleText.find(line), con.consoleText.rfind(line));
    // The walk went on after the failure, but the run keeps the fact that one was reported.
    EXPECT_TRUE(run.failureReported);
}

// A name may hold escape sequences: shown escaped where a terminal would act on them, written
// exactly where the results are redirected.
TEST_F(WalkerTest, ControlCharactersInNamesAreEscapedOnlyOnATerminal) {
    // The name holds ESC, BEL and a line feed, all bytes that a terminal would act on.
    const std::string name = "top/a\x1b]0;owned\x07\n.txt";
    fs.addFolder("top");
    fs.addFolder("top/ro\x1b[2J", kAttrReadOnly);
    fs.addFile(name);
    s.folderMode = FolderMode::DirFix;
    s.recurse = true;
    for (const bool terminal : {true, false}) {
        con.terminal = terminal;
        con.stdoutLines.clear();
        con.consoleText.clear();
        Walk();
        // On a terminal each control byte is shown as \x followed by two upper-case hex digits.
        // Without a terminal the bytes are written as they are.
        EXPECT_THAT(con.stdoutLines, testing::Contains(terminal ? "top/a\\x1B]0;owned\\x07\\x0A.txt" : name));
        // The read-only folder under DirFix is skipped, and the message about it goes to the
        // console text with the same escaping.
        EXPECT_EQ(con.consoleText, terminal ? "top/ro\\x1B[2J-Skipped - read-only - use option '-readonly' to change\n"
                                            : "top/ro\x1b[2J-Skipped - read-only - use option '-readonly' to change\n");
    }
}

// A folder that does not exist and a mask that matches nothing both produce no output and no
// recorded failure.
TEST_F(WalkerTest, MissingFolderOrNoMatchIsSilent) {
    fs.addFolder("top");
    Walk("nowhere/");
    Walk("top/", "*.none");
    EXPECT_THAT(con.stdoutLines, IsEmpty());
    EXPECT_EQ(con.consoleText, "");
    EXPECT_FALSE(run.failureReported);
}

// A tree as deep as wanted without storing it: every folder holds one folder "d" and one file,
// down to the given depth.
class DeepFileSystem final : public ForwardingFileSystem {
public:
    DeepFileSystem(FileSystem& inner, int depth) : ForwardingFileSystem(inner), depth_(depth) {}
    // Counts every setTimes call, which this file system accepts without writing anything.
    int folderSteps = 0;
    // The deepest level enumerated, counted in slashes.
    int maxSeen = 0;

    Result<std::unique_ptr<DirEnumeration>> enumerate(const std::string& folder, const std::string&,
                                                      EnumNeeds) override {
        // Depth counts slashes: "t/" is 1 and "t/d/" is 2.
        const int d = Depth(folder);
        maxSeen = std::max(maxSeen, d);
        // Levels up to depth_ list a sub-folder "d" and a file. The level below lists only the
        // file, which ends the descent.
        return std::unique_ptr<DirEnumeration>(std::make_unique<Listing>(d <= depth_));
    }
    Status setTimes(const std::string&, OpenVariant, const FILETIME*, const FILETIME*, const FILETIME*) override {
        ++folderSteps;
        return {};
    }
    Result<FolderId> folderId(const std::string& path) override {
        // Paths holding ".." fail, so nothing above the top can be looked up.
        if (path.find("..") != std::string::npos) return Fail(2);  // no folders above the top
        // The identity is the depth, so every level is a different folder and none looks like one
        // already walked.
        return FolderId{1, static_cast<uint64_t>(Depth(path))};
    }
    // Entering is looking the identity up, of this tree and not the inner one.
    Result<FolderId> enterFolder(const std::string& path, FolderStep step) override {
        return FileSystem::enterFolder(path, step);
    }

private:
    static int Depth(const std::string& path) { return static_cast<int>(std::count(path.begin(), path.end(), '/')); }
    struct Listing final : DirEnumeration {
        // left counts the entries still to give: 2 gives "d" and then "f", and 1 gives "f" only.
        explicit Listing(bool hasSub) : left(hasSub ? 2 : 1) {}
        int left;
        Result<bool> next(EntryRecord& e) override {
            if (left == 0) return false;
            e = EntryRecord{};
            e.name = left == 2 ? "d" : "f";
            e.attributes = left == 2 ? kAttrDirectory : 0;
            // "d" is dated Hours(2) and "f" Hours(1), so the oldest date the walk can find is
            // Hours(1).
            e.lastWriteTime = e.creationTime = Hours(left);
            --left;
            return true;
        }
    };
    int depth_;
};

TEST(DeepWalk, TenThousandLevelsDoNotExhaustTheStack) {
    constexpr int kDepth = 10000;
    MemPlatform mem;
    DeepFileSystem deep{mem.memFiles, kDepth};
    Platform p = mem.with(deep);
    RunContext run(p);
    run.settings.recurse = true;
    run.settings.quiet = true;
    run.settings.folderMode = FolderMode::DirFix;
    FILETIME oldest, newest;
    // The walk must get to the bottom of ten thousand nested folders and back without exhausting
    // the stack.
    WalkFolder(run, "t/", "*.*", oldest, newest);
    // Levels t/ (depth 1) through depth kDepth each hold a "d". The last "d" is listed at depth
    // kDepth + 1, which holds only a file.
    EXPECT_EQ(deep.maxSeen, kDepth + 1);
    // There is one folder step for each "d", kDepth in all. The top "t/" gets none, because
    // ApplyTopFolderRule is not called here.
    EXPECT_EQ(deep.folderSteps, kDepth);
    EXPECT_EQ(oldest, Hours(1));
}

}  // namespace
}  // namespace stampra::test
