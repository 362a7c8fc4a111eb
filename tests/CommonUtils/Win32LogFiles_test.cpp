// Log files on Windows: a link (reparse point) at a log path is refused, never followed.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/Backends.h"
#include "platform/win32/LogFiles.h"

namespace stampra::test {
namespace fs = std::filesystem;

namespace {
// What the system would report for a link planted at the path (Wine cannot make one).
DWORD AsPlantedLink(HANDLE h) { return win32::HandleAttributes(h) | FILE_ATTRIBUTE_REPARSE_POINT; }

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct LinkFolder {
    fs::path root = fs::temp_directory_path() / ("stampra-links-" + std::to_string(GetCurrentProcessId()));
    fs::path target = root / "target.txt";
    LinkFolder() {
        fs::create_directories(root);
        std::ofstream(target, std::ios::binary) << "keep";
    }
    ~LinkFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

// Every log open through the facts: appending, rewriting and the size read of the cycling.
void ExpectRefused(SystemFacts& facts, const fs::path& at, const fs::path& target) {
    std::string path = at.string();
    EXPECT_EQ(facts.appendToFile(path, "line\r\n").step(), AppendResult::Failed);
    EXPECT_FALSE(facts.writeFile(path, "header\r\n"));
    EXPECT_FALSE(facts.fileSize(path).ok());
    EXPECT_EQ(Read(target), "keep");
}
}  // namespace

TEST(Win32LogFiles, AReparsePointAtALogPathIsNeitherWrittenNorEmptied) {
    LinkFolder f;
    auto planted = win32::makeSystemFacts(AsPlantedLink);
    ExpectRefused(*planted, f.target, f.target);

    // The same file as an ordinary entry is written as always; its last line lacks a line
    // end, so the appended one starts on a line of its own.
    auto real = win32::makeSystemFacts();
    EXPECT_EQ(real->appendToFile(f.target.string(), "+more").step(), AppendResult::Ok);
    EXPECT_EQ(Read(f.target), "keep\r\n+more");
    EXPECT_EQ(real->fileSize(f.target.string()).value(), 11);
    EXPECT_TRUE(real->writeFile(f.target.string(), "new"));
    EXPECT_EQ(Read(f.target), "new");
}

TEST(Win32LogFiles, ARealSymbolicLinkIsNotFollowed) {
    LinkFolder f;
    fs::path link = f.root / "vantorelle.log";
    const DWORD allowUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    CreateSymbolicLinkW(link.wstring().c_str(), f.target.wstring().c_str(), allowUnprivileged);
    DWORD a = GetFileAttributesW(link.wstring().c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) GTEST_SKIP() << "this system makes no symbolic links";
    auto facts = win32::makeSystemFacts();
    ExpectRefused(*facts, link, f.target);
}

}  // namespace stampra::test
#endif
