// The user's short date format as the clock backend reports it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "changes/ChangeTestKit.h"

#ifndef _WIN32
#include <locale.h>

#include "platform/posix/LocaleFormat.h"
#endif

namespace stampra::test {
namespace {

#ifndef _WIN32

// %e and %Od count as DD and %b as MMM. %D and %F expand to whole patterns, and E and O modifiers
// are dropped. A conversion with no letter, such as %A, and a lone % pass through unchanged.
TEST(LocaleFormat, StrftimePatternsMapToPatternLetters) {
    const struct {
        const char* pattern;
        const char* mapped;
    } cases[] = {
        {"%m/%d/%y", "MM/DD/YY"}, {"%d.%m.%Y", "DD.MM.YYYY"}, {"%Y-%m-%d", "YYYY-MM-DD"},
        {"%e-%b-%y", "DD-MMM-YY"}, {"%D", "MM/DD/YY"},        {"%F", "YYYY-MM-DD"},
        {"%Ey/%Om/%Od", "YY/MM/DD"}, {"%A %d", "%A DD"},      {"%", "%"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(posix::MapDateFormat(c.pattern), c.mapped) << c.pattern;
}

// The second argument is the fallback: %x has no literal character after it, so "/" comes back.
TEST(LocaleFormat, SeparatorIsTheFirstCharacterAfterAConversion) {
    EXPECT_EQ(posix::PatternSeparator("%d.%m.%Y", "/"), ".");
    EXPECT_EQ(posix::PatternSeparator("%H:%M:%S", "?"), ":");
    EXPECT_EQ(posix::PatternSeparator("%T", ":"), ":");
    EXPECT_EQ(posix::PatternSeparator("%x", "/"), "/");
}

// Sets one locale variable for the test and restores it afterwards.
class ScopedVar {
public:
    // Records whether the variable existed and its old value, so the destructor can restore that
    // exact state and unset a variable that was absent.
    ScopedVar(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        // setenv copies the value, but name_ keeps only the pointer, so the name must outlive the
        // object; every caller here passes a string literal.
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVar() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Forcing LC_ALL to "C" makes the expected month/day/year format independent of the machine's
// settings.
TEST(LocaleFormat, TheCLocaleGivesMonthDayYear) {
    ScopedVar all("LC_ALL", "C");
    auto clock = MakeSystemClock();
    EXPECT_EQ(clock->shortDateFormat(), "MM/DD/YY");
    EXPECT_EQ(clock->dateSeparator(), "/");
    EXPECT_EQ(clock->timeSeparator(), ":");
}

// Builds the German locale into a private folder when the system has none installed.
bool GermanLocaleAvailable(std::unique_ptr<ScopedVar>& locpath) {
    // newlocale with LC_TIME_MASK tests whether the locale loads without changing the program
    // locale, and freelocale releases the probe.
    auto has = [] {
        locale_t loc = newlocale(LC_TIME_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
        if (loc == static_cast<locale_t>(0)) return false;
        freelocale(loc);
        return true;
    };
    if (has()) return true;
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir = std::string(tmp ? tmp : "/tmp") + "/stampra-test-locales";
    // LOCPATH is set before the second probe and stays set for the caller's test, because the
    // caller owns locpath; it is restored when that test ends.
    locpath = std::make_unique<ScopedVar>("LOCPATH", dir);
    if (has()) return true;  // built by an earlier run
    // localedef may exit non-zero for mere warnings: the lookup below decides.
    const std::string command =
        "mkdir -p " + dir + " && localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    // Only a failure to start the shell returns false here; the exit status is ignored and the
    // final probe decides.
    if (std::system(command.c_str()) == -1) return false;
    return has();
}

TEST(LocaleFormat, GermanLocaleGivesDayMonthYear) {
    std::unique_ptr<ScopedVar> locpath;
    if (!GermanLocaleAvailable(locpath)) GTEST_SKIP() << "no de_DE locale and no localedef";
    ScopedVar all("LC_ALL", "de_DE.UTF-8");
    auto clock = MakeSystemClock();
    EXPECT_EQ(clock->shortDateFormat(), "DD.MM.YYYY");
    EXPECT_EQ(clock->dateSeparator(), ".");
}

TEST(LocaleFormat, LookingUpTheFormatLeavesTheProgramLocaleAlone) {
    ScopedVar all("LC_ALL", "C.UTF-8");
    // Copied into a std::string because a later setlocale call may overwrite the returned text.
    const std::string before = setlocale(LC_ALL, nullptr);
    MakeSystemClock()->shortDateFormat();
    EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
}

#else

// The user's format differs from machine to machine, so the test checks only that day, month and
// year letters are present and that the separators are non-empty.
TEST(LocaleFormat, TheUserShortDateFormatNamesDayMonthAndYear) {
    auto clock = MakeSystemClock();
    const std::string format = clock->shortDateFormat();
    EXPECT_NE(format.find_first_of("dD"), std::string::npos) << format;
    EXPECT_NE(format.find('M'), std::string::npos) << format;
    EXPECT_NE(format.find_first_of("yY"), std::string::npos) << format;
    EXPECT_FALSE(clock->dateSeparator().empty());
    EXPECT_FALSE(clock->timeSeparator().empty());
}

#endif

}  // namespace
}  // namespace stampra::test
