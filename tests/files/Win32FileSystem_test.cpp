#ifdef _WIN32
#include <windows.h>

#include <gmock/gmock.h>

#include <map>
#include <set>

#include "FilesFixture.h"
#include "support/TempFolder.h"
#include "platform/win32/Backends.h"
#include "platform/win32/WinText.h"
#include "base/Text.h"

namespace stampra::test {
namespace {

using win32::Narrow;
using win32::Wide;

// Wine on Linux keeps no creation time it could set, and running as root it opens read-only
// files for writing all the same.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

class TempTree : public TempFolder {
public:
    TempTree() : TempFolder("stampra-files") {}
    bool File(const std::string& name, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        HANDLE h = CreateFileW(Wide(root + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD n;
        WriteFile(h, "data", 4, &n, nullptr);
        CloseHandle(h);
        return true;
    }
    void Folder(const std::string& name) { CreateDirectoryW(Wide(root + name).c_str(), nullptr); }
};

// The path rules of Windows, for the in-memory environment in front of the real file system.
const PathRules kWindowsRules{"\\:", '\\', ".\\*.*", true, false, false};

std::map<std::string, EntryRecord> List(FileSystem& fs, const std::string& folder, const std::string& pattern) {
    std::map<std::string, EntryRecord> out;
    auto e = fs.enumerate(folder, pattern, EnumNeeds::Times);
    if (!e.ok()) return out;
    EntryRecord r;
    Result<bool> more = false;
    while ((more = e.value()->next(r)).ok() && more.value()) out[r.name] = r;
    EXPECT_EQ(more.error(), 0u);
    return out;
}

TEST(Win32FileSystem, EntryRecordsAndTimes) {
    TempTree t;
    auto fs = win32::makeFileSystem();
    ASSERT_TRUE(t.File("a.txt"));
    ASSERT_TRUE(t.File("ro.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(t.File("hid.txt", FILE_ATTRIBUTE_HIDDEN));
    t.Folder("sub");
    ASSERT_TRUE(t.File("sub\\x"));
    ASSERT_TRUE(t.File("gr\xc3\xbc\xc3\x9f \xf0\x9f\x93\xb7.txt"));  // non-ASCII and a character beyond 16 bits

    auto all = List(*fs, t.root, "*.*");
    EXPECT_TRUE(all.count("."));  // the enumeration filters nothing; the walker skips these
    EXPECT_EQ(all["ro.txt"].attributes & kAttrReadOnly, kAttrReadOnly);
    EXPECT_EQ(all["hid.txt"].attributes & kAttrHidden, kAttrHidden);
    EXPECT_EQ(all["sub"].attributes & kAttrDirectory, kAttrDirectory);
    EXPECT_EQ(all["a.txt"].size, 4u);
    ASSERT_TRUE(all.count("gr\xc3\xbc\xc3\x9f \xf0\x9f\x93\xb7.txt"));

    const FILETIME c{130000000000000000ULL + 1234567}, a{131000000000000000ULL}, w{132000000000000000ULL + 7};
    for (const char* name : {"a.txt", "gr\xc3\xbc\xc3\x9f \xf0\x9f\x93\xb7.txt"}) {
        const Status set = fs->setTimes(t.root + name, OpenVariant::File, &c, &a, &w);
        ASSERT_TRUE(set) << name << " " << set.error();
        const EntryRecord r = List(*fs, t.root, name)[name];
        if (!UnderWine()) {
            EXPECT_EQ(r.creationTime, c);
        }
        EXPECT_EQ(r.lastAccessTime, a);
        EXPECT_EQ(r.lastWriteTime, w);
    }
    // A file that another program holds open, sharing or not, gets its times.
    for (const DWORD share : {DWORD(FILE_SHARE_READ), DWORD(0)}) {
        HANDLE viewer = CreateFileW(Wide(t.root + "a.txt").c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
        const FILETIME held{w.value + 30000000 + share};
        const Status set = fs->setTimes(t.root + "a.txt", OpenVariant::File, nullptr, nullptr, &held);
        EXPECT_TRUE(set) << "share " << share << " error " << set.error();
        CloseHandle(viewer);
        EXPECT_EQ(List(*fs, t.root, "a.txt")["a.txt"].lastWriteTime, held) << "share " << share;
    }

    EXPECT_EQ(fs->setTimes(t.root + "missing", OpenVariant::File, nullptr, nullptr, &w).error(),
              uint32_t(ERROR_FILE_NOT_FOUND));
}

TEST(Win32FileSystem, WalkOfARealTree) {
    TempTree t;
    t.Folder("sub");
    ASSERT_TRUE(t.File("sub\\x.jpg"));
    ASSERT_TRUE(t.File("y.jpg"));
    ASSERT_TRUE(t.File("z.txt"));
    MemPlatform mem;
    mem.memEnv.rules = kWindowsRules;
    auto real = win32::makeFileSystem();
    Platform platform = mem.with(*real);
    RunContext run(platform);
    run.settings.recurse = true;
    run.settings.folderMode = FolderMode::DirNewest;
    FILETIME oldest, newest;
    WalkFolder(run, t.root, "*.JPG", oldest, newest);
    EXPECT_THAT(mem.memConsole.stdoutLines,
                testing::ElementsAre(t.root + "sub\\x.jpg", t.root + "sub - setting date", t.root + "y.jpg"));
}

// The folders the walk is in can be neither renamed nor removed, so no link can take their
// place; once the walk has left them they can.
TEST(Win32FileSystem, FoldersOfTheWalkCannotBeSwapped) {
    TempTree t;
    t.Folder("top");
    t.Folder("top\\a");
    auto fs = win32::makeFileSystem();
    ASSERT_TRUE(fs->enterFolder(t.root + "top\\", FolderStep::Top).ok());
    ASSERT_TRUE(fs->enterFolder(t.root + "top\\a\\", FolderStep::Sub).ok());
    // Times can still be written while it is held.
    const FILETIME w{132000000000000000ULL};
    EXPECT_TRUE(fs->setTimes(t.root + "top\\a", OpenVariant::Folder, nullptr, nullptr, &w));
    if (UnderWine()) GTEST_SKIP() << "Wine removes and renames folders that are held without delete sharing";
    const std::wstring a = Wide(t.root + "top\\a"), moved = Wide(t.root + "top\\moved");
    EXPECT_FALSE(RemoveDirectoryW(a.c_str()));
    EXPECT_FALSE(MoveFileExW(a.c_str(), moved.c_str(), 0));
    ASSERT_TRUE(fs->enterFolder(t.root, FolderStep::Top).ok());
    EXPECT_TRUE(MoveFileExW(a.c_str(), moved.c_str(), 0)) << GetLastError();
}

// A date outside 1970..2037 is read back: setTimes says whether the file system kept it (under
// Wine on a Linux file system, 1601 is not kept).
TEST(Win32FileSystem, DateTheFileSystemDoesNotKeepIsAFailure) {
    TempTree t;
    ASSERT_TRUE(t.File("f"));
    auto fs = win32::makeFileSystem();
    const FILETIME w{1000000000000000ULL};  // 1604
    const Status set = fs->setTimes(t.root + "f", OpenVariant::File, nullptr, nullptr, &w);
    const bool kept = List(*fs, t.root, "f")["f"].lastWriteTime == w;
    EXPECT_EQ(set.ok(), kept);
    if (!set) {
        EXPECT_EQ(set.error(), kErrorTimeNotKept);
    }
}

TEST(Win32FileSystem, SymbolicLinksWhereTheSystemAllowsThem) {
    TempTree t;
    t.Folder("sub");
    ASSERT_TRUE(t.File("sub\\x.txt"));
    ASSERT_TRUE(t.File("a.txt"));
    const DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (!CreateSymbolicLinkW(Wide(t.root + "link-file").c_str(), L"a.txt", unprivileged) ||
        !CreateSymbolicLinkW(Wide(t.root + "sub\\up").c_str(), Wide(t.root).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY | unprivileged)) {
        GTEST_SKIP() << "no symbolic links here: " << GetLastError();
    }
    auto fs = win32::makeFileSystem();
    auto all = List(*fs, t.root, "*");
    if (!all.count("link-file")) GTEST_SKIP() << "links are made but not listed here (Wine)";

    MemPlatform mem;
    mem.memEnv.rules = kWindowsRules;
    auto real = win32::makeFileSystem();
    Platform platform = mem.with(*real);
    RunContext run(platform);
    run.settings.recurse = true;
    FILETIME oldest, newest;
    WalkFolder(run, t.root, "*.txt", oldest, newest);
    // The link back up is not walked again.
    EXPECT_THAT(mem.memConsole.stdoutLines, testing::ElementsAre(t.root + "sub\\x.txt", t.root + "a.txt"));
}

}  // namespace
}  // namespace stampra::test
#endif
