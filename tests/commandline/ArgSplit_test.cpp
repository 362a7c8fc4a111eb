#include <gtest/gtest.h>

#include "commandline/ArgSplit.h"

namespace stampra::test {

using Args = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheProcessCommandLineRule) {
    const struct {
        std::string line;
        Args expected;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"stampra", {"stampra"}},
        {"\"C:\\Program Files\\stampra.exe\" -R", {"C:\\Program Files\\stampra.exe", "-R"}},
        {"p  -R\t-P\r\n*.txt", {"p", "-R", "-P", "*.txt"}},
        {"p \"\" -R", {"p", "-R"}},                     // a pair of quotes before an argument is skipped
        {"p \"\"\"\" x", {"p", "x"}},
        {"p a\"b c\"d", {"p", "ab cd"}},                // quotes open and close anywhere
        {"p \"a\tb\"", {"p", "a\tb"}},                  // control characters inside quotes belong
        {"p \\\"x y\\\"", {"p", "\\x y\\"}},            // no escape character
        {"p \"unterminated arg", {"p", "unterminated arg"}},
        {"p x \"", {"p", "x"}},                         // a lone quote at the end names nothing
        {"p d=\"1/1/2000\"", {"p", "d=1/1/2000"}},
        {"p \xC3\xA4\xED\xA0\x80", {"p", "\xC3\xA4\xED\xA0\x80"}},  // text and unpaired surrogates pass
    };
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

TEST(SplitParams, CutsAtBlanksBackspacesAndYDiaeresisOutsideQuotes) {
    const struct {
        std::string text;
        Args expected;
    } cases[] = {
        {"", {}},
        {"-R  d=1/1/2000", {"-R", "d=1/1/2000"}},
        {"  -R  ", {"-R"}},
        {"-R\t-P", {"-R\t-P"}},                                 // a tab is no separator
        {"-R\b-P\xC3\xBF-C", {"-R", "-P", "-C"}},
        {"file=\"C:\\My Files\\ref.txt\" -R", {"file=C:\\My Files\\ref.txt", "-R"}},
        {"\"a\xC3\xBF b\b\"", {"a\xC3\xBF b\b"}},
        {"\"\" \"\"", {}},
        {"a\xFF" "b", {"a\xFF" "b"}},                             // a lone 0xFF byte is no character
        {"x\"", {"x"}},
        {"-P\n-R\r\n\"a\nb\"\r\n", {"-P", "-R", "a\nb"}},   // one option per line
    };
    for (const auto& c : cases) EXPECT_EQ(SplitParams(c.text), c.expected) << c.text;
}

TEST(SplitParams, SurvivesHostileText) {
    EXPECT_EQ(SplitParams(std::string(1 << 20, 'a')).size(), 1u);
    EXPECT_EQ(SplitParams(std::string(1 << 20, ' ')).size(), 0u);
    std::string many;
    for (int i = 0; i < 10000; ++i) many += "-R ";
    EXPECT_EQ(SplitParams(many).size(), 10000u);
    EXPECT_EQ(SplitParams(std::string(1 << 20, '"')).size(), 0u);
    EXPECT_EQ(SplitCommandLine(std::string(1 << 20, '"')).size(), 0u);
}

}  // namespace stampra::test
