#include <gtest/gtest.h>

#include "base/Text.h"
#include "base/Wildcard.h"
#include "CommonUtils/LoggerText.h"

namespace stampra::test {

TEST(ShownOnTerminal, ControlCharactersBecomeVisibleAndEverythingElseStays) {
    const struct {
        std::string text;
        bool keepLineEnds;
        std::string shown;
    } cases[] = {
        {"a\x1b[2Jb.txt", false, "a\\x1B[2Jb.txt"},                 // clear the screen
        {"x\ry\tz\x7f", false, "x\\x0Dy\\x09z\\x7F"},
        {"two\nlines", false, "two\\x0Alines"},                      // one result line stays one
        {"two\nlines\r\n", true, "two\nlines\r\n"},                  // a message keeps its line ends
        {"lone\r", true, "lone\\x0D"},
        {"csi \xc2\x9b" "31m", false, "csi \\u009B31m"},             // C1 as a character
        {"raw \x9b" "31m \xff", false, "raw \\x9B31m \xff"},         // C1 as a raw byte, other bytes kept
        {"gr\xc3\xbc\xc3\x9f \xf0\x9f\x93\xb7 \xc2\xa0", false, "gr\xc3\xbc\xc3\x9f \xf0\x9f\x93\xb7 \xc2\xa0"},
        {"cut \xe2\x82", false, "cut \xe2" "\\x82"},                 // a character cut short
        {std::string("nul\0x", 5), false, "nul\\x00x"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownOnTerminal(c.text, c.keepLineEnds), c.shown) << c.text;
}

// Every reader of UTF-8 takes the same bytes for the same characters: an overlong form is no
// letter (upper-casing once turned it into one, so a name matched a mask it does not hold), and
// a lone surrogate is one character, as Windows names may hold them.
TEST(Utf8Rule, OneReadingOfOverlongFormsAndSurrogatesForEveryCaller) {
    const std::string overlongA = "\xE0\x81\xA1";  // 'a' in three bytes
    const std::string surrogate = "\xED\xA0\x80";  // U+D800
    EXPECT_EQ(UpperCase(overlongA), overlongA);
    EXPECT_EQ(UpperCase("x" + surrogate + "y"), "X" + surrogate + "Y");
    EXPECT_FALSE(MatchesWildcard(overlongA, "A"));
    EXPECT_FALSE(MatchesWildcard(overlongA, "?"));  // three bytes that are no character are three
    EXPECT_TRUE(MatchesWildcard(surrogate, "?"));
    EXPECT_EQ(EscapeUnprintable(overlongA).find('a'), std::string::npos);
}

}  // namespace stampra::test
