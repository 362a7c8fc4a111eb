/*
 * Runs the shared wildcard table through MatchesWildcard, passing name first and pattern second.
 * It then checks case folding beyond ASCII and names whose bytes are not UTF-8.
 */
#include <gtest/gtest.h>

#include "WildcardCases.h"
#include "base/Wildcard.h"

namespace stampra::test {

TEST(Wildcard, DosRules) {
    for (const WildcardCase& c : kWildcardCases) {
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " against " << c.pattern;
    }
}

TEST(Wildcard, IgnoresLetterCaseBeyondAscii) {
    EXPECT_TRUE(MatchesWildcard("ÄRGER.TXT", "ärger.*"));
    EXPECT_TRUE(MatchesWildcard("fähre.jpg", "F?HRE.JPG"));
    EXPECT_FALSE(MatchesWildcard("fähre.jpg", "F?HRE.JPEG"));
}

TEST(Wildcard, NameThatIsNotUtf8IsOneCharacterPerByte) {
    // A byte that is not UTF-8 counts as one character, so ? matches 0xFF, while 0xFF and 0xFE
    // stay unequal even though case is ignored.
    EXPECT_TRUE(MatchesWildcard("a\xff.txt", "a?.txt"));
    EXPECT_TRUE(MatchesWildcard("a\xff.txt", "*.TXT"));
    EXPECT_FALSE(MatchesWildcard("a\xff.txt", "a\xfe.txt"));
}

}  // namespace stampra::test
