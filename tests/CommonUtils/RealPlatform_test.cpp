// The units against the real platform: a real environment report in the default log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CommonUtils/DiagnosticUnits.h"
#include "platform/SystemPlatform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace stampra::test {
namespace fs = std::filesystem;

namespace {
// Sets a process environment variable on either platform. On Windows, the name and value become
// wide strings through fs::path for the W call.
void SetVar(const char* name, const std::string& value) {
#ifdef _WIN32
    SetEnvironmentVariableW(fs::path(name).wstring().c_str(), fs::path(value).wstring().c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}
// Walks root recursively and returns the bytes of the first entry whose file name matches exactly,
// case included. Returns an empty string when none matches. The binary read keeps the CR LF pairs
// that the checks look for.
std::string FindAndRead(const fs::path& root, const std::string& name) {
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.path().filename() == name) {
            std::ifstream in(e.path(), std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
    return {};
}
}  // namespace

TEST(RealPlatform, EnvironmentReportInTheDefaultLog) {
    // Separate temp and local folders under one root keep the startup log and the default log
    // apart, and both inside the tree removed at the end.
    fs::path root = fs::temp_directory_path() / ("stampra-real-" + std::to_string(std::rand()));
    fs::create_directories(root / "temp");
    fs::create_directories(root / "local");
#ifndef _WIN32
    // Owner-only, so the POSIX facts use this folder directly instead of making a per-user
    // subfolder in it.
    fs::permissions(root / "temp", fs::perms::owner_all, fs::perm_options::replace);
#endif
    // TEMP and TMPDIR point at the same folder to cover both platforms; LOCALAPPDATA sets the data
    // root under which the default log is placed.
    SetVar("TEMP", (root / "temp").string());
    SetVar("TMPDIR", (root / "temp").string());
    SetVar("LOCALAPPDATA", (root / "local").string());
    {
        char arg0[] = "stampra";
        char* argv[] = {arg0, nullptr};
        auto parts = makeSystemParts(1, argv);
        Platform platform = parts.platform();
        // The module path only has to carry a program name the units accept; no file is read from
        // it.
        DiagnosticUnits units(platform, (root / "stampra.exe").string());
        units.initialize();
        // The report is written at the debugging level; the real command line has no -debug.
        units.loggers().SetGlobalLogLevel(llDebug);
        // Leaving this scope destroys the units and parts, which finalises the logs before they
        // are searched.
        units.stdRegistry().init();
    }
    // The subfolders under local are not fixed here, so the log is found by name.
    std::string log = FindAndRead(root / "local", "vantorelle.log");
#ifdef _WIN32
    EXPECT_NE(log.find(") InitSysInfo: IsWinNT = True\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Win32Platform = 2\r\n"), std::string::npos) << log;
#else
    EXPECT_NE(log.find(") InitSysInfo: IsWinNT = False\r\n"), std::string::npos) << log;
#endif
    EXPECT_NE(log.find(") GetWindowsVersion = wv"), std::string::npos) << log;
    EXPECT_NE(log.find(") GetWindowsEdition = we"), std::string::npos) << log;
    EXPECT_NE(log.find(") NtProductType = pt"), std::string::npos) << log;
    EXPECT_NE(log.find(") Interactive user name = "), std::string::npos) << log;
    EXPECT_NE(log.find("  IsElevated = "), std::string::npos) << log;
    // The startup log differs from the default log only in the case of its name, and the search
    // matches case exactly.
    std::string startup = FindAndRead(root / "temp", "Vantorelle.log");
    EXPECT_TRUE(startup.starts_with("Simple logging initialized.\r\n")) << startup;
    EXPECT_TRUE(startup.ends_with("Simple logging finalized.\r\n")) << startup;
    fs::remove_all(root);
}

}  // namespace stampra::test
