// The POSIX facts against the real system: private folders and files, links never followed.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/posix/Backends.h"

namespace stampra::test {
namespace fs = std::filesystem;

namespace {
// Creates a uniquely named folder under the system temp folder through mkdtemp, which replaces the
// six X's and makes the folder accessible to its owner only. The destructor deletes the whole
// tree, so each test starts empty and leaves nothing behind.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp rewrites its argument in place, so the template has to sit in a writable
        // std::string.
        std::string templ = (fs::temp_directory_path() / "stampra-facts-XXXXXX").string();
        path = mkdtemp(templ.data());
    }
    ~TempDir() { fs::remove_all(path); }
};
// Sets an environment variable for one scope. On destruction it puts back the earlier value, or
// removes the variable if there was none. Guards on the same name must unwind in reverse order to
// end at the original value.
struct EnvGuard {
    std::string name;
    std::optional<std::string> old;
    EnvGuard(const char* n, const std::string& v) : name(n) {
        // The getenv result is copied into the optional at once, before setenv can replace the
        // storage it points to.
        if (const char* o = std::getenv(n)) old = o;
        setenv(n, v.c_str(), 1);
    }
    ~EnvGuard() {
        if (old) setenv(name.c_str(), old->c_str(), 1);
        else unsetenv(name.c_str());
    }
};
std::string Read(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// lstat reports a link's own bits rather than its target's. Masking with 0777 drops the file type
// and the setuid, setgid and sticky bits, leaving plain permissions to compare with 0700 or 0600.
mode_t Mode(const fs::path& p) {
    struct stat st {};
    lstat(p.c_str(), &st);
    return st.st_mode & 0777;
}
}  // namespace

// makeFolders creates missing parents, and the folders and log files it makes are private to the
// owner. Appends keep their order, sizes are in bytes, and a moved file can be overwritten whole.
TEST(PosixFacts, PrivateFoldersAndFiles) {
    TempDir t;
    auto facts = posix::makeSystemFacts();
    std::string folder = (t.path / "a/b").string();
    ASSERT_TRUE(facts->makeFolders(folder));
    // Only the innermost folder is checked; "a" is created on the way.
    EXPECT_EQ(Mode(folder), 0700u);
    std::string file = folder + "/x.log";
    // A file that does not exist yet reports size zero rather than a failure.
    EXPECT_EQ(facts->fileSize(file).value(), 0);
    EXPECT_EQ(facts->appendToFile(file, "one\r\n").step(), AppendResult::Ok);
    EXPECT_EQ(facts->appendToFile(file, "two\r\n").step(), AppendResult::Ok);
    EXPECT_EQ(Read(file), "one\r\ntwo\r\n");
    EXPECT_EQ(Mode(file), 0600u);
    // Ten bytes: two lines of three letters plus CR and LF, five bytes each.
    EXPECT_EQ(facts->fileSize(file).value(), 10);
    EXPECT_TRUE(facts->moveFile(file, folder + "/y.log"));
    EXPECT_FALSE(facts->fileExists(file));
    EXPECT_TRUE(facts->writeFile(folder + "/y.log", "new"));
    EXPECT_EQ(Read(folder + "/y.log"), "new");
}

// Appending, rewriting and reading the size all refuse a symbolic link at the path, whether it
// points at an existing file or at nothing.
TEST(PosixFacts, LinkAtALogPathIsAWriteFailure) {
    TempDir t;
    auto facts = posix::makeSystemFacts();
    fs::path target = t.path / "target.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, t.path / "x.log");
    fs::create_symlink(t.path / "missing.txt", t.path / "dangling.log");
    EXPECT_EQ(facts->appendToFile((t.path / "x.log").string(), "evil").step(), AppendResult::Failed);
    // Writing through a dangling link would create missing.txt; the last check confirms no such
    // file appeared.
    EXPECT_EQ(facts->appendToFile((t.path / "dangling.log").string(), "evil").step(), AppendResult::Failed);
    EXPECT_FALSE(facts->writeFile((t.path / "x.log").string(), "evil"));
    // Even the size read refuses the link, rather than reporting the target's four bytes.
    EXPECT_FALSE(facts->fileSize((t.path / "x.log").string()).ok());
    EXPECT_EQ(Read(target), "keep");
    EXPECT_FALSE(fs::exists(t.path / "missing.txt"));
}

// The file stays open between lines; what happens to its path in between still counts: at
// once when this process moved it, after the last look stops standing when another did.
TEST(PosixFacts, OpenLogFollowsItsPathNotItsOldFile) {
    // The same facts object is used throughout, so its open handle and its last look at the path
    // carry over from one append to the next.
    TempDir t;
    auto facts = posix::makeSystemFacts();
    const std::string file = (t.path / "x.log").string();
    // Sleeps 5 ms past posix::kLogLookHolds, so the next append looks at the path again instead of
    // relying on its recent look.
    auto lookStopsStanding = [] { std::this_thread::sleep_for(posix::kLogLookHolds + std::chrono::milliseconds(5)); };
    ASSERT_EQ(facts->appendToFile(file, "one\r\n").step(), AppendResult::Ok);
    // A move made through the facts counts at once: the next append, with no wait, writes a fresh
    // file at the old path.
    ASSERT_TRUE(facts->moveFile(file, file + ".old"));
    ASSERT_EQ(facts->appendToFile(file, "two\r\n").step(), AppendResult::Ok);
    EXPECT_EQ(Read(file + ".old"), "one\r\n");
    EXPECT_EQ(Read(file), "two\r\n");
    // Someone else cut the file short behind the open handle: the next line starts afresh.
    std::ofstream(file, std::ios::app) << "cut sh";
    lookStopsStanding();
    ASSERT_EQ(facts->appendToFile(file, "three\r\n").step(), AppendResult::Ok);
    // The outside text "cut sh" has no line end, so the append first ends that line with CR LF and
    // only then writes "three".
    EXPECT_EQ(Read(file), "two\r\ncut sh\r\nthree\r\n");
    // Someone else moved it away: the next line goes to a new file at the path.
    fs::rename(file, file + ".theirs");
    lookStopsStanding();
    // After the outside rename the path is empty, so the append creates a new file there. The
    // renamed file, still behind the old handle, gets nothing more.
    ASSERT_EQ(facts->appendToFile(file, "four\r\n").step(), AppendResult::Ok);
    EXPECT_EQ(Read(file), "four\r\n");
    EXPECT_EQ(Read(file + ".theirs"), "two\r\ncut sh\r\nthree\r\n");
    fs::path target = t.path / "target.txt";
    std::ofstream(target) << "keep";
    fs::remove(file);
    // The path now holds a link instead of the file it held when last looked at. After the wait,
    // the new look finds the link, and the append fails instead of writing to the target.
    fs::create_symlink(target, file);
    lookStopsStanding();
    EXPECT_EQ(facts->appendToFile(file, "evil").step(), AppendResult::Failed);
    EXPECT_EQ(Read(target), "keep");
}

// When TMPDIR is a sticky, world-writable folder (01777), tempFolder returns a subfolder named
// after the numeric uid with mode 0700. An owner-only folder is returned as it is. Both results
// end with a slash.
TEST(PosixFacts, SharedTempFolderGetsAPrivateSubFolder) {
    TempDir t;
    fs::path shared = t.path / "shared";
    fs::create_directory(shared);
    chmod(shared.c_str(), 01777);
    {
        EnvGuard tmp("TMPDIR", shared.string());
        auto facts = posix::makeSystemFacts();
        std::string temp = facts->tempFolder();
        EXPECT_EQ(temp, (shared / ("stampra-" + std::to_string(getuid()))).string() + "/");
        // The trailing slash is cut off so that lstat reads the folder itself.
        EXPECT_EQ(Mode(temp.substr(0, temp.size() - 1)), 0700u);
    }
    // Only root can hand a link to another owner with lchown, so this case runs only as root.
    if (getuid() == 0) {
        // Another user planted a link where the private folder goes: no temporary folder at all.
        fs::path other = t.path / "shared2";
        fs::create_directory(other);
        chmod(other.c_str(), 01777);
        fs::create_directory(t.path / "elsewhere");
        fs::path link = other / ("stampra-" + std::to_string(getuid()));
        fs::create_directory_symlink(t.path / "elsewhere", link);
        // The link now belongs to another uid. tempFolder returns an empty string instead of
        // following the link to elsewhere.
        ASSERT_EQ(lchown(link.c_str(), 12345, 12345), 0);
        EnvGuard tmp("TMPDIR", other.string());
        EXPECT_EQ(posix::makeSystemFacts()->tempFolder(), "");
    }
    {
        fs::path own = t.path / "own";
        fs::create_directory(own);
        chmod(own.c_str(), 0700);
        EnvGuard tmp("TMPDIR", own.string());
        EXPECT_EQ(posix::makeSystemFacts()->tempFolder(), own.string() + "/");
    }
}

// With LOCALAPPDATA and APPDATA empty, XDG_STATE_HOME decides, so an empty value counts as unset.
// A relative XDG_STATE_HOME is passed over for HOME/.local/state, and a set APPDATA wins over
// both. Every result ends with a slash.
TEST(PosixFacts, DataRootOrder) {
    EnvGuard local("LOCALAPPDATA", "");
    EnvGuard app("APPDATA", "");
    EnvGuard state("XDG_STATE_HOME", "/state/x");
    EXPECT_EQ(posix::makeSystemFacts()->dataRoot(), "/state/x/");
    EnvGuard home("HOME", "/home/q");
    // This second guard on the same name unwinds before the first, so the original value comes
    // back in the end.
    EnvGuard relative("XDG_STATE_HOME", "relative");
    EXPECT_EQ(posix::makeSystemFacts()->dataRoot(), "/home/q/.local/state/");
    EnvGuard app2("APPDATA", "/appdata");
    EXPECT_EQ(posix::makeSystemFacts()->dataRoot(), "/appdata/");
}

// On POSIX the version query is reported as failed with platform 0, but the service-pack text is
// still filled. The product name must appear in the PRETTY_NAME line of /etc/os-release when that
// line exists.
TEST(PosixFacts, ReportFacts) {
    auto facts = posix::makeSystemFacts();
    WindowsVersionFacts v = facts->versionFacts();
    EXPECT_EQ(v.platform, 0u);
    EXPECT_FALSE(v.versionQueryOk);
    EXPECT_FALSE(v.csdVersion.empty());
    // The name read from the system files, where one says it.
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        // rfind starting at position 0 matches only at the start of the line, so this is a prefix
        // test.
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            EXPECT_FALSE(v.productName.empty());
            EXPECT_NE(line.find(v.productName), std::string::npos) << line;
        }
    }
    UserFacts u = facts->userFacts(v);
    EXPECT_TRUE(u.interactiveUserName.ok);
    if (const passwd* pw = getpwuid(getuid())) {
        EXPECT_EQ(u.interactiveUserName.value, pw->pw_name);
    }
    EXPECT_EQ(u.elevated.value, geteuid() == 0);
    if (getuid() == 0) {
        // For root the first group entry is set. Every other group entry is expected false for any
        // user.
        EXPECT_TRUE(u.groups[0].value);
    }
    for (size_t i = 1; i < u.groups.size(); ++i) EXPECT_FALSE(u.groups[i].value);
    EXPECT_FALSE(u.uacEnabled.value);
    EXPECT_FALSE(facts->moduleLongName().empty());
}

}  // namespace stampra::test
#endif
