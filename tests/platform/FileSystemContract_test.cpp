// What every file system must do, run against the in-memory one and the real backend of the
// platform being built (the Win32 one under Wine in the Windows build).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/Text.h"
#include "base/WildcardCases.h"
#include "support/MemFileSystem.h"

#include "support/TempFolder.h"

#ifdef _WIN32
#include "platform/win32/Backends.h"
#else
#include "platform/posix/Backends.h"
#endif

namespace stampra::test {
namespace {

// A file system with a tree to build in it. Names are relative to root and use '/'.
class Subject {
public:
    virtual ~Subject() = default;
    virtual FileSystem& fs() = 0;
    virtual void file(const std::string& name, const std::string& content, bool readOnly = false) = 0;
    virtual void folder(const std::string& name, bool readOnly = false) = 0;
    // A link at name to target (a name in the same folder); false where links cannot be made here.
    virtual bool link(const std::string& name, const std::string& target, bool toFolder) = 0;
    // Whether a creation time written is read back, and one not written stays as it was (Wine on
    // Linux keeps none and shows another time in its place).
    virtual bool keepsCreationTime() { return fs().canSetCreationTime(); }
    virtual bool creationTimeStays() { return true; }

    // The full path of a name, a folder's with its trailing separator when asked.
    std::string path(const std::string& name, bool asFolder = false) const {
        std::string p = root + name;
        if (asFolder) p += '/';
        for (char& c : p)
            if (c == '/') c = separator;
        return p;
    }

    std::string root;  // ends in the separator
    char separator = '/';
    bool caseSensitiveNames = true;
};

class MemSubject final : public Subject {
public:
    MemSubject() {
        root = "t/";
        files.addFolder("t");
    }
    FileSystem& fs() override { return files; }
    void file(const std::string& name, const std::string& content, bool readOnly) override {
        auto& node = files.addFile(root + name, {}, {}, {}, readOnly ? kAttrArchive | kAttrReadOnly : 0);
        node.content = content;
        node.record.size = content.size();
    }
    void folder(const std::string& name, bool readOnly) override {
        files.addFolder(root + name, readOnly ? kAttrReadOnly : 0);
    }
    bool link(const std::string& name, const std::string& target, bool toFolder) override {
        files.addLink(root + name, root + target, toFolder);
        return true;
    }

    MemFileSystem files;
};

#ifdef _WIN32
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }
#endif

class RealSubject final : public Subject {
public:
    RealSubject() {
        root = temp.root;
        separator = TempFolder::kSeparator;
#ifdef _WIN32
        caseSensitiveNames = false;
#endif
    }
    FileSystem& fs() override { return *real; }
#ifdef _WIN32
    bool keepsCreationTime() override { return !UnderWine(); }
    bool creationTimeStays() override { return !UnderWine(); }
#endif
    void file(const std::string& name, const std::string& content, bool readOnly) override {
        ASSERT_TRUE(temp.makeFile(name, content, readOnly)) << name;
    }
    void folder(const std::string& name, bool readOnly) override {
        ASSERT_TRUE(temp.makeFolder(name, readOnly)) << name;
    }
    bool link(const std::string& name, const std::string& target, bool toFolder) override {
#ifdef _WIN32
        const DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
        return CreateSymbolicLinkW(win32::Wide(path(name)).c_str(), win32::Wide(target).c_str(),
                                   (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | unprivileged);
#else
        (void)toFolder;
        return ::symlink(target.c_str(), path(name).c_str()) == 0;
#endif
    }

private:
    TempFolder temp{"stampra-contract"};
#ifdef _WIN32
    std::unique_ptr<FileSystem> real = win32::makeFileSystem();
#else
    std::unique_ptr<FileSystem> real = posix::makeFileSystem();
#endif
};

struct Kind {
    const char* name;
    std::function<std::unique_ptr<Subject>()> make;
};
std::ostream& operator<<(std::ostream& os, const Kind& k) { return os << k.name; }

class FileSystemContract : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override { subject = GetParam().make(); }

    FileSystem& fs() { return subject->fs(); }
    std::string path(const std::string& name, bool asFolder = false) { return subject->path(name, asFolder); }

    // The entries of a folder by name, "." and ".." left out; the enumeration must end cleanly.
    std::map<std::string, EntryRecord> List(const std::string& folder, const std::string& pattern,
                                            EnumNeeds needs = EnumNeeds::Times) {
        std::map<std::string, EntryRecord> out;
        auto e = fs().enumerate(path(folder, true), pattern, needs);
        EXPECT_TRUE(e.ok()) << folder << pattern << " error " << e.error();
        if (!e.ok()) return out;
        EntryRecord r;
        Result<bool> more = false;
        while ((more = e.value()->next(r)).ok() && more.value())
            if (r.name != "." && r.name != "..") out[r.name] = r;
        EXPECT_EQ(more.error(), 0u) << folder << pattern;
        return out;
    }
    EntryRecord Look(const std::string& name) {
        const Result<EntryRecord> r = fs().lookUp(path(name));
        EXPECT_TRUE(r.ok()) << name << " error " << r.error();
        return r.value();
    }
    // Fails the test with the code when a call that must work fails.
    static testing::AssertionResult Done(const Status& s) {
        if (s) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "error " << s.error();
    }
    // Makes a file and a folder link; false (the test then skips) where links cannot be made,
    // or are made but not listed (Wine).
    bool Links() {
        subject->file("a.txt", "abc");
        subject->folder("sub");
        subject->file("sub/x", "x");
        return subject->link("link-file", "a.txt", false) && subject->link("link-dir", "sub", true) &&
               List("", "link-*").size() == 2;
    }

    std::unique_ptr<Subject> subject;
};

const FILETIME kC{130000000000000000ULL + 1234567}, kA{131000000000000000ULL + 7654321}, kW{132000000000000000ULL + 7};

TEST_P(FileSystemContract, WildcardsFollowTheDosRules) {
    std::set<std::string> made;
    for (const WildcardCase& c : kWildcardCases) {
        // Names that differ only in letter case are one name where letter case is ignored.
        if (made.insert(subject->caseSensitiveNames ? std::string(c.name) : UpperCase(c.name)).second)
            subject->file(c.name, "");
    }
    auto same = [&](const std::string& a, const std::string& b) {
        return subject->caseSensitiveNames ? a == b : UpperCase(a) == UpperCase(b);
    };
    for (const WildcardCase& c : kWildcardCases) {
        bool found = false;
        auto e = fs().enumerate(subject->root, c.pattern, EnumNeeds::KindOnly);
        for (EntryRecord r; e.ok() && e.value()->next(r).value();) found = found || same(r.name, c.name);
        EXPECT_EQ(found, c.matches) << c.name << " against " << c.pattern;
    }
}

TEST_P(FileSystemContract, EntryRecords) {
    subject->file("a.txt", "abcde");
    subject->file("ro.txt", "x", true);
    subject->folder("sub");
    const auto all = List("", "*.*");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at("a.txt").attributes & (kAttrDirectory | kAttrReadOnly | kAttrReparsePoint), 0u);
    EXPECT_EQ(all.at("a.txt").size, 5u);
    EXPECT_NE(all.at("a.txt").lastWriteTime.value, 0u);
    EXPECT_EQ(all.at("ro.txt").attributes & kAttrReadOnly, kAttrReadOnly);
    EXPECT_EQ(all.at("sub").attributes & (kAttrDirectory | kAttrReparsePoint), kAttrDirectory);
    // The folder pass gives the kinds all the same.
    const auto kinds = List("", "*", EnumNeeds::KindOnly);
    EXPECT_EQ(kinds.size(), 3u);
    EXPECT_EQ(kinds.at("sub").attributes & kAttrDirectory, kAttrDirectory);
    // lookUp gives what the listing gives, under the name as it was asked for.
    const EntryRecord a = Look("a.txt");
    EXPECT_EQ(a.name, "a.txt");
    EXPECT_EQ(a.lastWriteTime, all.at("a.txt").lastWriteTime);
    EXPECT_EQ(a.attributes, all.at("a.txt").attributes);
    EXPECT_EQ(Look("sub").attributes & kAttrDirectory, kAttrDirectory);
}

// Times to the 100 ns, each of the three alone; a time not given or given as zero stays as it is.
TEST_P(FileSystemContract, SetTimesWritesWhatIsGivenAndLeavesTheRest) {
    subject->file("a.txt", "abc");
    subject->folder("sub");
    const bool creation = subject->keepsCreationTime();
    ASSERT_TRUE(Done(fs().setTimes(path("a.txt"), OpenVariant::File, &kC, &kA, &kW)));
    EntryRecord r = Look("a.txt");
    if (creation) {
        EXPECT_EQ(r.creationTime, kC);
    }
    EXPECT_EQ(r.lastAccessTime, kA);
    EXPECT_EQ(r.lastWriteTime, kW);

    const FILETIME zero{}, later{kW.value + 10000000};
    const EntryRecord before = Look("a.txt");
    ASSERT_TRUE(Done(fs().setTimes(path("a.txt"), OpenVariant::File, nullptr, &zero, &later)));
    r = Look("a.txt");
    if (subject->creationTimeStays()) {
        EXPECT_EQ(r.creationTime, before.creationTime);
    }
    EXPECT_EQ(r.lastAccessTime, before.lastAccessTime);
    EXPECT_EQ(r.lastWriteTime, later);
    ASSERT_TRUE(Done(fs().setTimes(path("a.txt"), OpenVariant::File, &zero, nullptr, &zero)));
    EXPECT_EQ(Look("a.txt").lastWriteTime, later);
    EXPECT_EQ(Look("a.txt").lastAccessTime, before.lastAccessTime);

    // A folder, by its name and by its name with the separator (the top folder of a walk).
    ASSERT_TRUE(Done(fs().setTimes(path("sub"), OpenVariant::Folder, &kC, nullptr, &kW)));
    EXPECT_EQ(Look("sub").lastWriteTime, kW);
    if (creation) {
        EXPECT_EQ(Look("sub").creationTime, kC);
    }
    ASSERT_TRUE(Done(fs().setTimes(path("sub", true), OpenVariant::Folder, nullptr, nullptr, &later)));
    EXPECT_EQ(Look("sub").lastWriteTime, later);
    // Nothing to set, on an entry that is there.
    EXPECT_TRUE(Done(fs().setTimes(path("sub"), OpenVariant::Folder, nullptr, nullptr, nullptr)));
}

// Read-only entries get their times and keep the bit; the bit itself is set and cleared.
TEST_P(FileSystemContract, ReadOnlyEntriesGetTheirTimes) {
    subject->file("ro.txt", "x", true);
    subject->folder("rodir", true);
    ASSERT_TRUE(Done(fs().setTimes(path("ro.txt"), OpenVariant::File, nullptr, &kA, &kW)));
    EXPECT_EQ(Look("ro.txt").lastWriteTime, kW);
    EXPECT_EQ(Look("ro.txt").attributes & kAttrReadOnly, kAttrReadOnly);
    ASSERT_TRUE(Done(fs().setTimes(path("rodir"), OpenVariant::Folder, nullptr, nullptr, &kW)));
    EXPECT_EQ(Look("rodir").lastWriteTime, kW);

    subject->file("a.txt", "abc");
    ASSERT_TRUE(Done(fs().setAttributes(path("a.txt"), kAttrArchive | kAttrReadOnly)));
    EXPECT_EQ(Look("a.txt").attributes & kAttrReadOnly, kAttrReadOnly);
    ASSERT_TRUE(Done(fs().setTimes(path("a.txt"), OpenVariant::File, nullptr, nullptr, &kW)));
    EXPECT_EQ(Look("a.txt").attributes & kAttrReadOnly, kAttrReadOnly);
    ASSERT_TRUE(Done(fs().setAttributes(path("a.txt"), kAttrArchive)));
    EXPECT_EQ(Look("a.txt").attributes & kAttrReadOnly, 0u);
    // Reading a read-only file is no write either.
    auto f = fs().openRead(path("ro.txt"));
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_EQ(f.value()->size(), 1u);
}

TEST_P(FileSystemContract, OpenReadGivesTheContent) {
    subject->file("a.txt", "abcdef");
    auto f = fs().openRead(path("a.txt"));
    ASSERT_TRUE(f.ok()) << f.error();
    ReadableFile& file = *f.value();
    EXPECT_EQ(file.size(), 6u);
    char buffer[8] = {};
    Result<size_t> got = file.readAt(2, buffer, sizeof buffer);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(std::string(buffer, got.value()), "cdef");
    got = file.readAt(6, buffer, sizeof buffer);
    ASSERT_TRUE(got.ok()) << got.error();
    EXPECT_EQ(got.value(), 0u);
}

// A link is an entry of its own: listed and looked up as itself, its own times written by the
// reparse variants, its target left alone.
TEST_P(FileSystemContract, LinksAreEntriesOfTheirOwn) {
    if (!Links()) GTEST_SKIP() << "no links here";
    subject->link("dangling", "nowhere", false);
    const auto all = List("", "*");
    EXPECT_EQ(all.at("link-file").attributes & (kAttrReparsePoint | kAttrDirectory), kAttrReparsePoint);
    EXPECT_EQ(all.at("link-dir").attributes & (kAttrReparsePoint | kAttrDirectory), kAttrReparsePoint | kAttrDirectory);
    if (all.count("dangling")) {
        EXPECT_EQ(all.at("dangling").attributes & kAttrReparsePoint, kAttrReparsePoint);
    }
    EXPECT_EQ(Look("link-file").attributes & kAttrReparsePoint, kAttrReparsePoint);
    EXPECT_EQ(Look("link-dir").attributes & kAttrReparsePoint, kAttrReparsePoint);

    const EntryRecord target = Look("a.txt"), folder = Look("sub");
    ASSERT_TRUE(Done(fs().setTimes(path("link-file"), OpenVariant::ReparseFile, nullptr, nullptr, &kW)));
    ASSERT_TRUE(Done(fs().setTimes(path("link-dir"), OpenVariant::ReparseFolder, nullptr, nullptr, &kW)));
    EXPECT_EQ(Look("link-file").lastWriteTime, kW);
    EXPECT_EQ(Look("link-dir").lastWriteTime, kW);
    EXPECT_EQ(Look("a.txt").lastWriteTime, target.lastWriteTime);
    EXPECT_EQ(Look("sub").lastWriteTime, folder.lastWriteTime);
    if (all.count("dangling")) {
        EXPECT_TRUE(Done(fs().setTimes(path("dangling"), OpenVariant::ReparseFile, nullptr, nullptr, &kW)));
    }
    // A folder link walked into as a top folder, its path ending in the separator, is followed.
    const FILETIME later{kW.value + 10000000};
    ASSERT_TRUE(Done(fs().setTimes(path("link-dir", true), OpenVariant::Folder, nullptr, nullptr, &later)));
    EXPECT_EQ(Look("sub").lastWriteTime, later);
    // Listing through the link lists the target.
    EXPECT_EQ(List("link-dir", "*").count("x"), 1u);
}

TEST_P(FileSystemContract, FolderIdFollowsLinks) {
    subject->folder("other");
    const auto id = [&](const std::string& p) {
        const Result<FolderId> r = fs().folderId(p);
        EXPECT_TRUE(r.ok()) << p << " error " << r.error();
        return r.value();
    };
    const FolderId top = id(subject->root), other = id(path("other", true));
    EXPECT_NE(top, other);
    EXPECT_EQ(id(path("other", true)), other);
    if (!Links()) GTEST_SKIP() << "no links here";
    const FolderId sub = id(path("sub", true));
    EXPECT_EQ(id(path("link-dir", true)), sub);
    EXPECT_NE(sub, top);
    // Entering a listed folder refuses a link in its place, unless it was listed as a link.
    Result<FolderId> entered = fs().enterFolder(subject->root, FolderStep::Top);
    ASSERT_TRUE(entered.ok()) << entered.error();
    EXPECT_EQ(entered.value(), top);
    EXPECT_EQ(fs().enterFolder(path("link-dir", true), FolderStep::Sub).error(), kErrorFolderReplaced);
    ASSERT_TRUE(fs().enterFolder(subject->root, FolderStep::Top).ok());
    entered = fs().enterFolder(path("link-dir", true), FolderStep::SubLink);
    ASSERT_TRUE(entered.ok()) << entered.error();
    EXPECT_EQ(entered.value(), sub);
}

// lookUp names one entry: no wildcard stands in for a name, and no other letter case where
// names keep it.
TEST_P(FileSystemContract, LookUpTakesTheNameAsItIs) {
    subject->file("a.txt", "abc");
    EXPECT_NE(fs().lookUp(path("a?txt")).error(), 0u);
    EXPECT_FALSE(fs().lookUp(path("*.txt")).ok());
    const Result<EntryRecord> r = fs().lookUp(path("A.TXT"));
    EXPECT_EQ(r.ok(), !subject->caseSensitiveNames);
    if (r.ok()) {
        EXPECT_EQ(r->name, "A.TXT");
    }
}

// A missing entry is an error code, never a crash or a success.
TEST_P(FileSystemContract, MissingEntriesGiveAnErrorCode) {
    struct Call {
        const char* name;
        std::function<uint32_t(FileSystem&, const std::string&)> run;  // the error code
    };
    const FILETIME w = kW;
    const Call calls[] = {
        {"setTimes file", [&](FileSystem& f, const std::string& p) {
             return f.setTimes(p, OpenVariant::File, nullptr, nullptr, &w).error();
         }},
        {"setTimes folder, nothing to set", [](FileSystem& f, const std::string& p) {
             return f.setTimes(p, OpenVariant::Folder, nullptr, nullptr, nullptr).error();
         }},
        {"setAttributes", [](FileSystem& f, const std::string& p) { return f.setAttributes(p, 0).error(); }},
        {"lookUp", [](FileSystem& f, const std::string& p) { return f.lookUp(p).error(); }},
        {"openRead", [](FileSystem& f, const std::string& p) { return f.openRead(p).error(); }},
        {"enterFolder", [](FileSystem& f, const std::string& p) { return f.enterFolder(p, FolderStep::Top).error(); }},
        {"folderId", [](FileSystem& f, const std::string& p) { return f.folderId(p).error(); }},
    };
    for (const std::string& missing : {path("missing"), path("nofolder/missing")}) {
        for (const Call& c : calls) EXPECT_NE(c.run(fs(), missing), 0u) << c.name << " " << missing;
        // A folder that is not there has nothing to list: no entries, and no failure to report.
        auto e = fs().enumerate(missing + subject->separator, "*.*", EnumNeeds::Times);
        ASSERT_TRUE(e.ok()) << missing << " error " << e.error();
        EntryRecord r;
        const Result<bool> first = e.value()->next(r);
        EXPECT_TRUE(first.ok() && !first.value()) << missing;
    }
    // A pattern that matches nothing in a folder that is there: no entry, no error.
    EXPECT_TRUE(List("", "*.none").empty());
}

INSTANTIATE_TEST_SUITE_P(All, FileSystemContract,
                         testing::Values(Kind{"InMemory", [] { return std::unique_ptr<Subject>(new MemSubject); }},
                                         Kind{"System", [] { return std::unique_ptr<Subject>(new RealSubject); }}),
                         [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stampra::test
