// The real environment backend of the platform this test runs on.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/Backends.h"
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/posix/Backends.h"
#endif

namespace stampra::test {

#ifdef _WIN32

TEST(Win32Environment, OptionVariableIsReadWholeAndLossless) {
    std::wstring value(5000, L'x');
    value[0] = 0xD800;  // an unpaired surrogate
    ASSERT_TRUE(SetEnvironmentVariableW(L"STAMPRA", value.c_str()));
    auto env = win32::makeEnvironment(0, nullptr);
    const auto got = env->optionVariable();
    SetEnvironmentVariableW(L"STAMPRA", nullptr);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->size(), 3u + 4999u);
    EXPECT_EQ(got->substr(0, 3), "\xED\xA0\x80");
    EXPECT_FALSE(env->optionVariable().has_value());
}

TEST(Win32Environment, DefaultParamsComeFromTheRegistry) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Vantorelle\\Stampra", 0, nullptr, 0,
                              KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Keep what a user may have stored, and put it back.
    DWORD type = 0, size = 0;
    const bool had = RegQueryValueExW(key, L"DefaultParams", nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    std::string saved(size, '\0');
    if (had) RegQueryValueExW(key, L"DefaultParams", nullptr, &type, reinterpret_cast<BYTE*>(saved.data()), &size);

    auto env = win32::makeEnvironment(0, nullptr);
    const std::wstring text = L"-R \"C:\\My Files\\\" \u00E9";
    RegSetValueExW(key, L"DefaultParams", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    EXPECT_EQ(env->defaultParams(), "-R \"C:\\My Files\\\" \xC3\xA9");
    const DWORD number = 7;
    RegSetValueExW(key, L"DefaultParams", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    EXPECT_EQ(env->defaultParams(), "");

    if (had)
        RegSetValueExW(key, L"DefaultParams", 0, type, reinterpret_cast<const BYTE*>(saved.data()), size);
    else
        RegDeleteValueW(key, L"DefaultParams");
    RegCloseKey(key);
}

TEST(Win32Environment, ProgramFileVersionTextsAndRules) {
    auto env = win32::makeEnvironment(0, nullptr);
    EXPECT_NE(env->programPath().find("platform_tests.exe"), std::string::npos);
    ASSERT_TRUE(env->commandLine().has_value());
    EXPECT_NE(env->commandLine()->find("platform_tests"), std::string::npos);
    // The test program carries no version resource.
    const ProgramVersion v = env->programVersion();
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.failureCode, "-2.4");
    const std::string text = env->systemErrorText(ERROR_FILE_NOT_FOUND);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");  // untrimmed, as the system gives it
    EXPECT_EQ(env->pathRules().defaultFileSpec, ".\\*.*");
    EXPECT_TRUE(env->pathRules().lastFileSpecWins);
}

#else

class PosixEnvironmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/stampra-env-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        mkdir((dir_ + "/Vantorelle").c_str(), 0700);
        mkdir((dir_ + "/Vantorelle/Stampra").c_str(), 0700);
        file_ = dir_ + "/Vantorelle/Stampra/DefaultParams";
    }
    void TearDown() override {
        unlink(file_.c_str());
        rmdir((dir_ + "/Vantorelle/Stampra").c_str());
        rmdir((dir_ + "/Vantorelle").c_str());
        rmdir(dir_.c_str());
        unsetenv("XDG_CONFIG_HOME");
    }
    std::string dir_, file_;
};

TEST_F(PosixEnvironmentTest, DefaultParamsFileDropsOneLineEndAndIgnoresWhatIsNoFile) {
    auto env = posix::makeEnvironment(0, nullptr);
    EXPECT_EQ(env->defaultParams(), "");
    std::ofstream(file_) << "-R \"a b\"\r\n";
    EXPECT_EQ(env->defaultParams(), "-R \"a b\"");
    std::ofstream(file_) << "-P\n\n";
    EXPECT_EQ(env->defaultParams(), "-P\n");
    unlink(file_.c_str());
    ASSERT_EQ(mkfifo(file_.c_str(), 0600), 0);
    EXPECT_EQ(env->defaultParams(), "");  // and no wait for a writer
    unlink(file_.c_str());
    setenv("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ(env->defaultParams(), "");
}

TEST_F(PosixEnvironmentTest, OptionVariableInAnyLetterCase) {
    auto env = posix::makeEnvironment(0, nullptr);
    unsetenv("STAMPRA");
    setenv("sTaMpRa", "-R", 1);
    EXPECT_EQ(env->optionVariable(), std::optional<std::string>("-R"));
    setenv("STAMPRA", "-P", 1);
    EXPECT_EQ(env->optionVariable(), std::optional<std::string>("-P"));
    unsetenv("STAMPRA");
    unsetenv("sTaMpRa");
    EXPECT_FALSE(env->optionVariable().has_value());
}

TEST_F(PosixEnvironmentTest, ProgramErrorTextsAndRules) {
    char arg0[] = "stampra";
    char* argv[] = {arg0, nullptr};
    auto env = posix::makeEnvironment(1, argv);
    EXPECT_EQ(env->arguments(), std::vector<std::string>{"stampra"});
    EXPECT_FALSE(env->commandLine().has_value());
    EXPECT_NE(env->programPath().find("platform_tests"), std::string::npos);
    EXPECT_EQ(env->systemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(env->pathRules().defaultFileSpec, "./*.*");
    EXPECT_FALSE(env->pathRules().lastFileSpecWins);
    EXPECT_TRUE(env->pathRules().shellScriptReport);
}

#endif

}  // namespace stampra::test
