#include <gtest/gtest.h>

#include "commandline/HelpTexts.h"
#include "base/Text.h"

namespace stampra::test {

TEST(VersionText, ShowsTheNumbersThatMatterOrTheFailureCode) {
    auto ok = [](unsigned a, unsigned b, unsigned c, unsigned d) { return ProgramVersion{true, {a, b, c, d}, {}, {}}; };
    const struct {
        ProgramVersion version;
        std::string text;
    } cases[] = {
        {ok(6, 5, 0, 0), "6.5"},
        {ok(6, 5, 2, 0), "6.5.2"},
        {ok(6, 5, 0, 7), "6.5.0.7"},
        {ok(10, 0, 65535, 65535), "10.0.65535.65535"},
        {{false, {}, "-2.1", "not found"}, "-2.1"},
        {{false, {}, "-2.4", "no size"}, "-2.4"},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionText(c.version), c.text);
}

TEST(Banner, NamesVersionAndArchitecture) {
    EXPECT_EQ(BannerLine("6.5").rfind(std::string("Stampra v6.5 ") + BuildArchitecture() + "  ", 0), 0u);
}

TEST(Text, UpperCaseAndFirstCharsWorkOnCharactersNotBytes) {
    EXPECT_EQ(UpperCase("-ignore=été,ÿ,ı,ß,ǆ,ł,ž,ά,ς,ё,ѣ,ա,ｚ,ḁ,ǎ"), "-IGNORE=ÉTÉ,Ÿ,I,ß,Ǆ,Ł,Ž,Ά,Σ,Ё,Ѣ,Ա,Ｚ,Ḁ,Ǎ");
    EXPECT_EQ(UpperCase("\xFF\xC3(abc"), "\xFF\xC3(ABC");
    // Bytes that begin no character pass through with whatever follows them.
    EXPECT_EQ(UpperCase("\xFF\xBF\xBF" "a\xF8\x80\x80\x80\x80" "b\xF5\x80\x80\x80"),
              "\xFF\xBF\xBF" "A\xF8\x80\x80\x80\x80" "B\xF5\x80\x80\x80");
    EXPECT_EQ(FirstChars("ééé", 2), "éé");
    EXPECT_EQ(FirstChars("ab", 5), "ab");
    EXPECT_EQ(FirstChars("", 0), "");
}

}  // namespace stampra::test
