#include <gtest/gtest.h>

#include "commandline/Text.h"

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

}  // namespace stampra::test
