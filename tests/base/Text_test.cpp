#include <gtest/gtest.h>

#ifndef _WIN32
#include <locale.h>
#include <wctype.h>
#endif

#include "base/Text.h"
#include "base/Wildcard.h"
#include "CommonUtils/LoggerText.h"
#include "base/Wtf8.h"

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

// Letters the first, hand-made case table missed: names with them matched no mask of the
// other case.
TEST(UpperCase, LettersOfEveryScriptWithCase) {
    const struct {
        char32_t lower, upper;
    } cases[] = {
        {0x1F00, 0x1F08},  // Greek Extended
        {0x1F80, 0x1F88},  // with ypogegrammeni: one to one, not the two-letter full form
        {0x10D0, 0x1C90},  // Georgian
        {0xAB70, 0x13A0},  // Cherokee
        {0x1E922, 0x1E900},  // Adlam
        {0x00DF, 0x00DF},  // ß has no one-to-one capital
    };
    for (const auto& c : cases) {
        std::string lower, upper;
        AppendUtf8(lower, c.lower);
        AppendUtf8(upper, c.upper);
        EXPECT_EQ(UpperCase("a" + lower), "A" + upper) << std::hex << uint32_t(c.lower);
        EXPECT_TRUE(MatchesWildcard("x" + lower + ".txt", "X" + upper + "*")) << std::hex << uint32_t(c.lower);
    }
}

#ifndef _WIN32
// Every code point against the C library's own mapping of a UTF-8 locale.
TEST(UpperCase, EveryCodePointAsTheSystemMapsIt) {
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (utf8 == static_cast<locale_t>(nullptr)) GTEST_SKIP() << "no C.UTF-8 locale";
    int differences = 0;
    for (char32_t c = 0x80; c < 0x110000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text, expected;
        AppendUtf8(text, c);
        AppendUtf8(expected, static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8)));
        if (UpperCase(text) != expected && ++differences <= 10) ADD_FAILURE() << "U+" << std::hex << uint32_t(c);
    }
    freelocale(utf8);
    EXPECT_EQ(differences, 0);
}
#endif

}  // namespace stampra::test
