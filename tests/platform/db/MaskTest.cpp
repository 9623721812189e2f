/*
 * Runs file masks against a table of names and against a table of malformed masks. Rows of the
 * first table go through both the free function MatchesMask and a TMask object, so the two routes
 * must agree. A malformed mask must make both routes throw EMaskException, and the TMask route is
 * also checked for the position it reports. The last test matches one TMask against several names.
 */
#include "platform/db/Mask.h"

#include <gtest/gtest.h>

namespace {

struct TMaskCase {
    const char* Mask;
    const char* Name;
    bool Matches;
};

TEST(MaskTest, MatchesTable) {
    // In "*ab" against "aab" the star first takes nothing, 'b' then fails on the second 'a', and
    // the match succeeds once the star has taken one letter. The long run of a's holds no 'b', so
    // it must fail without the work exploding as the stars are retried.
    const TMaskCase Cases[] = {
        // literals, case ignored
        {"abc", "abc", true},
        {"abc", "ABC", true},
        {"ABC", "abc", true},
        {"abc", "abcd", false},
        {"abc", "ab", false},
        {"", "", true},
        {"", "a", false},
        // star
        {"*", "", true},
        {"*", "anything at all", true},
        {"a*", "A", true},
        {"a*", "Alpha", true},
        {"a*", "beta", false},
        {"*.txt", "notes.TXT", true},
        {"*.txt", "notes.txt.bak", false},
        {"*.*", "noext", false},
        {"*.*", "a.b", true},
        {"a**b", "ab", true},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXcYYb", false},
        {"*ab", "aab", true}, // needs a retry from the star
        {"*aab", "aaab", true},
        {"*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        // question mark
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"??*", "ab", true},
        {"??*", "a", false},
        // sets
        {"[abc]", "b", true},
        {"[abc]", "B", true},
        {"[abc]", "d", false},
        {"[a-c]x", "Bx", true},
        {"[a-c]x", "dx", false},
        {"[A-Z]", "q", true},
        {"[0-9][0-9]", "42", true},
        {"[0-9][0-9]", "4a", false},
        {"[!a-c]", "d", true},
        {"[!a-c]", "B", false},
        {"[!a-c]", "", false},
        {"[-a]", "-", true},
        {"[a-]", "-", true},
        {"[a-]", "b", false},
        {"[*]", "*", true},
        {"[*]", "x", false},
        {"[?]x", "?x", true},
        {"[[]", "[", true},
        // Windows-1252 letters: case ignored through the locale's upper case
        {"\xe9*", "\xc9t\xe9", true},  // é / É
        {"[\xe0-\xe9]", "\xc8", true}, // à-é holds è, È matches
    };
    for (const TMaskCase& C : Cases) {
        SCOPED_TRACE(std::string("mask '") + C.Mask + "' name '" + C.Name + "'");
        // The free function takes the name first and the mask second.
        EXPECT_EQ(MatchesMask(C.Name, C.Mask), C.Matches);
        EXPECT_EQ(TMask(C.Mask).Matches(C.Name), C.Matches);
    }
}

struct TBadMask {
    const char* Mask;
    int Position;
};

TEST(MaskTest, InvalidMasks) {
    // Positions count from 1. An unclosed set reports its '[' ("ab[c" gives 3), an empty one its
    // ']' ("x[!]" gives 4), and a reversed range its first letter ("[z-a]" gives 2).
    const TBadMask Cases[] = {
        {"[abc", 1}, {"ab[c", 3}, {"[", 1}, {"[!", 1}, {"[]", 2}, {"x[!]", 4}, {"[z-a]", 2}, {"*[a-", 2},
    };
    for (const TBadMask& C : Cases) {
        SCOPED_TRACE(C.Mask);
        try {
            TMask M(C.Mask);
            ADD_FAILURE() << "no error";
        } catch (const EMaskException& E) {
            EXPECT_EQ(E.GetMessage(),
                      std::string("Invalid mask '") + C.Mask + "' at position " + std::to_string(C.Position));
            EXPECT_EQ(E.Position, C.Position);
        }
        EXPECT_THROW(MatchesMask("abc", C.Mask), EMaskException);
    }
}

TEST(MaskTest, MaskIsReusable) {
    TMask M("k*.dbf");
    EXPECT_TRUE(M.Matches("Keldro.DBF"));
    EXPECT_FALSE(M.Matches("Keldro.mdx"));
    EXPECT_TRUE(M.Matches("k.dbf"));
}

} // namespace
