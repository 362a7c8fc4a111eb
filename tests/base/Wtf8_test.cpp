/*
 * Checks conversion between UTF-16 and the 8-bit form. Unpaired surrogates must be kept so that
 * any UTF-16 text round-trips, while malformed 8-bit input decodes to U+FFFD.
 */
#include <gtest/gtest.h>

#include "base/Wtf8.h"

namespace stampra::test {

TEST(Wtf8, RoundTripsEveryUtf16TextIncludingUnpairedSurrogates) {
    const std::u16string cases[] = {
        u"", u"plain.txt", u"\u00E9t\u00E9", u"\U0001F600 emoji", u"\xD800", u"a\xDC00" u"b", u"\xDBFF\xD800",
        std::u16string(1, u'\xFFFF'), u"\xD83D",
    };
    for (const auto& wide : cases) {
        const std::string utf8 = Utf16ToUtf8<char16_t>(wide);
        EXPECT_EQ(Utf8ToUtf16<char16_t>(utf8), wide);
    }
    EXPECT_EQ(Utf16ToUtf8<char16_t>(u"\xD800"), "\xED\xA0\x80");
    EXPECT_EQ(Utf16ToUtf8<char16_t>(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Wtf8, InvalidBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Utf8ToUtf16<char16_t>("a\xFF" "b"), u"a\xFFFD" u"b");
    EXPECT_EQ(Utf8ToUtf16<char16_t>("\xC3"), u"\xFFFD");
    // Each byte of an overlong or out-of-range sequence becomes its own U+FFFD, so two bytes give
    // two and four give four.
    EXPECT_EQ(Utf8ToUtf16<char16_t>("\xC0\xAF"), u"\xFFFD\xFFFD");          // overlong
    EXPECT_EQ(Utf8ToUtf16<char16_t>("\xF4\x90\x80\x80"), u"\xFFFD\xFFFD\xFFFD\xFFFD");  // beyond U+10FFFF
}

}  // namespace stampra::test
