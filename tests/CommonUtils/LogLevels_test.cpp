#include <gtest/gtest.h>

#include <stdexcept>

#include "CommonUtils/LogLevels.h"

namespace stampra::test {

TEST(LogLevels, NamesRoundTripIgnoringCase) {
    for (int i = 0; i <= 7; ++i) {
        auto level = static_cast<TLogLevel>(i);
        EXPECT_EQ(StrToLogLevel(LogLevelToStr(level)), level);
    }
    EXPECT_EQ(LogLevelToStr(llFullDebug), "FullDebug");
    EXPECT_EQ(StrToLogLevel("debug"), llDebug);
    EXPECT_EQ(StrToLogLevel("FULLDEBUG"), llFullDebug);
}

TEST(LogLevels, InvalidNameNamesThePrefixedText) {
    const std::pair<const char*, const char*> cases[] = {
        {"llDebug", "LogLevel name \"llllDebug\" is not valid."},
        {"verbose", "LogLevel name \"llverbose\" is not valid."},
        {"", "LogLevel name \"ll\" is not valid."},
    };
    for (const auto& [name, message] : cases) {
        try {
            StrToLogLevel(name);
            ADD_FAILURE() << name;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

TEST(LogLevels, OlderLevelsMapAndPrint) {
    const std::tuple<TLevels, TLogLevel, const char*> rows[] = {
        {lvNone, llNone, "**"},     {lvDebug, llDebug, "Debug"},     {lvInfo, llInfo, "Info"},
        {lvWarning, llWarn, "Warning"}, {lvError, llError, "Error"}, {lvLogNothing, llDebug, "**"},
    };
    for (const auto& [lv, ll, text] : rows) {
        EXPECT_EQ(LevelToLogLevel(lv), ll);
        EXPECT_EQ(LevelToStr(lv), text);
    }
    EXPECT_EQ(LevelToLogLevel(static_cast<TLevels>(17)), llDebug);
}

}  // namespace stampra::test
