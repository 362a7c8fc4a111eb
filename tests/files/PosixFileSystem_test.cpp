#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "FilesFixture.h"
#include "platform/posix/Backends.h"

namespace stampra::test {
namespace {

namespace stdfs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr uint64_t kUnixEpoch = 116444736000000000ULL;

FILETIME FromTimespec(const timespec& ts) {
    return FILETIME{kUnixEpoch + uint64_t(ts.tv_sec) * 10000000ULL + uint64_t(ts.tv_nsec) / 100};
}

struct stat Lstat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

class TempTree {
public:
    TempTree() {
        std::string pattern = (stdfs::temp_directory_path() / "stampra-files-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        root += '/';
    }
    ~TempTree() {
        // Make everything writable again so it can be removed.
        std::error_code ec;
        for (auto it = stdfs::recursive_directory_iterator(root, ec); it != stdfs::recursive_directory_iterator(); ++it)
            if (!it->is_symlink()) ::chmod(it->path().c_str(), 0755);
        stdfs::remove_all(root, ec);
    }
    void File(const std::string& name, mode_t mode = 0644) {
        std::ofstream(root + name) << name;
        ::chmod((root + name).c_str(), mode);
    }
    void Folder(const std::string& name) { stdfs::create_directory(root + name); }
    void Link(const std::string& name, const std::string& target) { stdfs::create_symlink(target, root + name); }
    std::string root;
};

class PosixFileSystemTest : public testing::Test {
protected:
    PosixFileSystemTest() {
        t.File("a.txt");
        t.File(".hidden");
        t.File("ro.txt", 0444);
        t.Folder("sub");
        t.File("sub/x");
        t.Link("link-file", "a.txt");
        t.Link("link-dir", "sub");
        t.Link("dangling", "nowhere");
        t.Link("sub/loop", "..");
        t.File("bad\xff.txt");
    }
    std::map<std::string, EntryRecord> List(const std::string& folder, const std::string& pattern, EnumNeeds needs) {
        std::map<std::string, EntryRecord> out;
        auto e = fs->enumerate(folder, pattern, needs);
        if (!e.ok()) return out;
        EntryRecord r;
        Result<bool> more = false;
        while ((more = e.value()->next(r)).ok() && more.value()) out[r.name] = r;
        EXPECT_EQ(more.error(), 0u);
        return out;
    }

    TempTree t;
    std::unique_ptr<FileSystem> fs = posix::makeFileSystem();
};

TEST_F(PosixFileSystemTest, EntryRecords) {
    auto all = List(t.root, "*.*", EnumNeeds::Times);
    std::set<std::string> names;
    for (auto& [n, r] : all) names.insert(n);
    EXPECT_EQ(names, (std::set<std::string>{".hidden", "a.txt", "bad\xff.txt", "dangling", "link-dir", "link-file",
                                            "ro.txt", "sub"}));
    EXPECT_EQ(all["a.txt"].attributes, kAttrArchive);
    EXPECT_EQ(all[".hidden"].attributes, kAttrArchive | kAttrHidden);
    EXPECT_EQ(all["ro.txt"].attributes, kAttrArchive | kAttrReadOnly);
    EXPECT_EQ(all["sub"].attributes, kAttrDirectory);
    EXPECT_EQ(all["link-file"].attributes, kAttrReparsePoint);
    EXPECT_EQ(all["link-dir"].attributes, kAttrReparsePoint | kAttrDirectory);
    EXPECT_EQ(all["dangling"].attributes, kAttrReparsePoint);
    EXPECT_EQ(all["a.txt"].size, 5u);

    // A link's own times, not its target's.
    const struct stat link = Lstat(t.root + "link-file");
    EXPECT_EQ(all["link-file"].lastWriteTime, FromTimespec(link.st_mtim));
    EXPECT_EQ(all["a.txt"].lastAccessTime, FromTimespec(Lstat(t.root + "a.txt").st_atim));
    EXPECT_NE(all["a.txt"].creationTime.value, 0u);

    // The folder pass asks for no times.
    auto kinds = List(t.root, "*", EnumNeeds::KindOnly);
    EXPECT_EQ(kinds["a.txt"].lastWriteTime.value, 0u);
    EXPECT_EQ(kinds["sub"].attributes, kAttrDirectory);
    EXPECT_EQ(kinds["link-dir"].attributes, kAttrReparsePoint | kAttrDirectory);
}

// The folder pass followed at once by the entries pass of the same folder reads the folder once;
// what the second pass yields must be what a fresh read yields, large folders included.
TEST_F(PosixFileSystemTest, EntriesPassAfterTheFolderPassSeesWhatAFreshReadSees) {
    for (int i = 0; i < 5000; ++i) t.File("sub/many" + std::to_string(i));
    for (const std::string& folder : {t.root, t.root + "sub/"}) {
        for (const char* mask : {"*.*", "*.txt", "a*"}) {
            const auto fresh = List(folder, mask, EnumNeeds::Times);
            List(folder, "*.*", EnumNeeds::KindOnlyThenTimes);
            const auto second = List(folder, mask, EnumNeeds::Times);
            ASSERT_EQ(second.size(), fresh.size()) << folder << mask;
            for (const auto& [name, r] : fresh) {
                ASSERT_TRUE(second.count(name)) << name;
                EXPECT_EQ(second.at(name).attributes, r.attributes) << name;
                EXPECT_EQ(second.at(name).lastWriteTime, r.lastWriteTime) << name;
            }
        }
    }
    // A folder pass left unfinished, or another folder read in between, keeps nothing.
    auto partial = fs->enumerate(t.root, "*.*", EnumNeeds::KindOnlyThenTimes);
    EntryRecord r;
    ASSERT_TRUE(partial.value()->next(r).value());
    partial.value().reset();
    EXPECT_EQ(List(t.root, "*.*", EnumNeeds::Times).size(), 8u);
}

TEST_F(PosixFileSystemTest, SetTimesToTheHundredNanosecondAsTheSystemReadsIt) {
    const FILETIME w{kUnixEpoch + 15000000000000000ULL + 1234567}, a{kUnixEpoch + 15500000000000000ULL + 7654321};
    ASSERT_TRUE(fs->setTimes(t.root + "a.txt", OpenVariant::File, nullptr, &a, &w));
    struct stat st = Lstat(t.root + "a.txt");
    EXPECT_EQ(FromTimespec(st.st_mtim), w);
    EXPECT_EQ(FromTimespec(st.st_atim), a);

    // Before 1970 as well.
    const FILETIME old{kUnixEpoch - 3000000000000000ULL + 100};
    ASSERT_TRUE(fs->setTimes(t.root + "sub", OpenVariant::Folder, nullptr, nullptr, &old));
    EXPECT_EQ(FromTimespec(Lstat(t.root + "sub").st_mtim).value, old.value);

    // An entry that has become a link since it was listed is not followed by the file variant.
    const FILETIME later{w.value + 10000000};
    ASSERT_TRUE(fs->setTimes(t.root + "link-file", OpenVariant::File, nullptr, nullptr, &later));
    EXPECT_EQ(FromTimespec(Lstat(t.root + "link-file").st_mtim), later);
    EXPECT_EQ(FromTimespec(Lstat(t.root + "a.txt").st_mtim), w);

    EXPECT_EQ(fs->setTimes(t.root + "missing", OpenVariant::File, nullptr, nullptr, &w).error(), uint32_t(ENOENT));
    // Nothing to set still finds out that the entry is not there.
    EXPECT_EQ(fs->setTimes(t.root + "missing", OpenVariant::Folder, nullptr, nullptr, nullptr).error(), uint32_t(ENOENT));
    EXPECT_FALSE(fs->canSetCreationTime());
}

TEST_F(PosixFileSystemTest, ReadOnlyIsTheOwnerWriteBit) {
    ::chmod((t.root + "a.txt").c_str(), 0664);
    ASSERT_TRUE(fs->setAttributes(t.root + "a.txt", kAttrArchive | kAttrReadOnly));
    EXPECT_EQ(Lstat(t.root + "a.txt").st_mode & 07777, 0464u);
    ASSERT_TRUE(fs->setAttributes(t.root + "a.txt", kAttrArchive));
    EXPECT_EQ(Lstat(t.root + "a.txt").st_mode & 07777, 0664u);
    // A link has no permissions of its own; its target is not touched through it.
    ASSERT_TRUE(fs->setAttributes(t.root + "link-file", kAttrReadOnly));
    EXPECT_EQ(Lstat(t.root + "a.txt").st_mode & 07777, 0664u);
}

TEST_F(PosixFileSystemTest, WalkEndsAtTheLoopAndReachesEveryName) {
    MemPlatform mem;
    auto real = posix::makeFileSystem();
    Platform p = mem.with(*real);
    RunContext run(p);
    run.settings.recurse = true;
    run.settings.changeFields = kFieldModified;
    run.settings.folderMode = FolderMode::DirNewest;
    FILETIME oldest, newest;
    WalkFolder(run, t.root, "*.*", oldest, newest);
    std::vector<std::string> lines;
    for (auto& l : mem.memConsole.stdoutLines) lines.push_back(l.substr(t.root.size()));
    // sub/loop leads back to the top: not entered again. sub and link-dir are one folder: its
    // entries are reached once, by whichever way the walk came first.
    auto count = [&](const char* name) { return std::count(lines.begin(), lines.end(), name); };
    EXPECT_EQ(count("sub/x") + count("link-dir/x"), 1);
    EXPECT_EQ(count("sub/loop") + count("link-dir/loop"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "bad\xff.txt"), 1);
    for (auto& l : lines) EXPECT_THAT(l, testing::Not(HasSubstr("loop/"))) << l;
    EXPECT_EQ(mem.memConsole.consoleText, "");

    // The folder step reached the folder through its name: its modified time is its file's.
    EXPECT_EQ(FromTimespec(Lstat(t.root + "sub").st_mtim), FromTimespec(Lstat(t.root + "sub/x").st_mtim));
}

TEST_F(PosixFileSystemTest, NameThatIsNotUtf8ReachesTheSameEntry) {
    auto all = List(t.root, "bad?.txt", EnumNeeds::Times);
    ASSERT_EQ(all.size(), 1u);
    const FILETIME w{kUnixEpoch + 16000000000000000ULL};
    ASSERT_TRUE(fs->setTimes(t.root + all.begin()->first, OpenVariant::File, nullptr, nullptr, &w));
    EXPECT_EQ(FromTimespec(Lstat(t.root + "bad\xff.txt").st_mtim), w);
}

// A folder the walk has entered and that is then swapped for a link to another folder: the
// calls for paths in it still reach the folder entered, wherever it was moved, never the link's
// target. Entering it again refuses the link unless it was listed as one.
// The folder entered last is read through the walk's own descriptor: each listing of it starts
// at its first entry, also while another listing of it is under way.
TEST_F(PosixFileSystemTest, FolderEnteredIsListedWholeEveryTime) {
    for (int i = 0; i < 3000; ++i) t.File("many" + std::to_string(i));  // more than one block
    const size_t all = List(t.root, "*.*", EnumNeeds::Times).size();
    ASSERT_TRUE(fs->enterFolder(t.root, FolderStep::Top).ok());
    EXPECT_EQ(List(t.root, "*.*", EnumNeeds::KindOnly).size(), all);
    EXPECT_EQ(List(t.root, "*.*", EnumNeeds::Times).size(), all);

    auto first = fs->enumerate(t.root, "*.*", EnumNeeds::KindOnly);
    ASSERT_TRUE(first.ok());
    std::set<std::string> names;
    EntryRecord r;
    for (int i = 0; i < 10 && first.value()->next(r).value(); ++i) names.insert(r.name);
    EXPECT_EQ(List(t.root, "*.*", EnumNeeds::Times).size(), all);
    while (first.value()->next(r).value()) names.insert(r.name);
    EXPECT_EQ(names.size(), all);
    first.value().reset();
    EXPECT_EQ(List(t.root, "*.*", EnumNeeds::KindOnlyThenTimes).size(), all);
}

TEST(PosixFolderChain, FolderSwappedForALinkAfterItWasEnteredLeadsNowhereElse) {
    TempTree t;
    t.Folder("top");
    t.Folder("top/a");
    t.File("top/a/x");
    t.File("top/a/inside");
    t.Folder("outside");
    t.File("outside/x");
    const FILETIME before = FromTimespec(Lstat(t.root + "outside/x").st_mtim);
    auto fs = posix::makeFileSystem();
    ASSERT_TRUE(fs->enterFolder(t.root + "top/", FolderStep::Top).ok());
    ASSERT_TRUE(fs->enterFolder(t.root + "top/a/", FolderStep::Sub).ok());
    ASSERT_EQ(::rename((t.root + "top/a").c_str(), (t.root + "top/moved").c_str()), 0);
    t.Link("top/a", "../outside");

    std::set<std::string> names;
    auto e = fs->enumerate(t.root + "top/a/", "*.*", EnumNeeds::Times);
    ASSERT_TRUE(e.ok());
    for (EntryRecord r; e.value()->next(r).value();) names.insert(r.name);
    EXPECT_EQ(names, (std::set<std::string>{"x", "inside"}));
    const FILETIME w{kUnixEpoch + 16000000000000000ULL};
    ASSERT_TRUE(fs->setTimes(t.root + "top/a/x", OpenVariant::File, nullptr, nullptr, &w));
    ASSERT_TRUE(fs->setAttributes(t.root + "top/a/x", kAttrReadOnly));
    EXPECT_EQ(FromTimespec(Lstat(t.root + "top/moved/x").st_mtim), w);
    EXPECT_EQ(Lstat(t.root + "top/moved/x").st_mode & S_IWUSR, 0u);
    EXPECT_EQ(FromTimespec(Lstat(t.root + "outside/x").st_mtim), before);
    EXPECT_NE(Lstat(t.root + "outside/x").st_mode & S_IWUSR, 0u);

    EXPECT_EQ(fs->enterFolder(t.root + "top/a/", FolderStep::Sub).error(), kErrorFolderReplaced);
    const Result<FolderId> outside = fs->folderId(t.root + "outside/");
    ASSERT_TRUE(outside.ok());
    const Result<FolderId> link = fs->enterFolder(t.root + "top/a/", FolderStep::SubLink);
    ASSERT_TRUE(link.ok());
    EXPECT_EQ(link.value(), outside.value());
}

// Deeper than any path the system accepts: the walk goes through the open folders, not their
// paths, so it reaches the bottom.
TEST(PosixDeepTree, TenThousandLevelsAreWalkedToTheBottom) {
    TempTree t;
    int fd = ::open(t.root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int child = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(child, 0);
        fd = child;
    }
    ::close(fd);
    MemPlatform mem;
    auto real = posix::makeFileSystem();
    Platform p = mem.with(*real);
    RunContext run(p);
    run.settings.recurse = true;
    run.settings.folderMode = FolderMode::DirFix;
    FILETIME oldest, newest;
    WalkFolder(run, t.root, "*.*", oldest, newest);
    // Every folder had its folder step, the deepest one included.
    const auto& lines = mem.memConsole.stdoutLines;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with(" - setting date"); }),
              10000);
    EXPECT_EQ(mem.memConsole.consoleText, "");
    EXPECT_FALSE(run.failureReported);
    // What the destructor cannot remove by path, the system's rm removes by descriptor.
    EXPECT_EQ(std::system(("rm -rf '" + t.root + "d'").c_str()), 0);
}

// Listed but not searchable (read without execute permission): the entries cannot be looked
// at, and the enumeration says why instead of ending as if the folder were empty. Root may look
// at everything, so the check runs as an ordinary user in a child process.
TEST(PosixUnsearchableFolder, EnumerationEndsWithTheReason) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        int code = 1;
        {
            TempTree t;
            t.Folder("closed");
            t.File("closed/f");
            ::chmod((t.root + "closed").c_str(), 0600);
            auto e = posix::makeFileSystem()->enumerate(t.root + "closed/", "*.*", EnumNeeds::Times);
            EntryRecord r;
            if (e.ok() && e.value()->next(r).error() == EACCES) code = 0;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace stampra::test
#endif
