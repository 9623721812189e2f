// The LIKE matcher against its table of cases and, as an outside check,
// against SQLite's case-sensitive LIKE on random patterns; the ";" tokens.
#include "OutsideTool.h"

#include "ui/data/cxFilterUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One row of input and expected result. The Table test checks it directly and AgreesWithSqlite
// puts the same rows before its random pairs.
struct TLikeCase {
    const char* Text;
    const char* Pattern;
    bool Match;
};

// The rows with "%%" pin the rule for a final run of wildcards: "a" fails against "a%%" because
// nothing is left after the "a", while "ab" passes. An empty text matches "" and "%", but not "%%"
// or "_".
const TLikeCase LikeCases[] = {
    {"abc", "abc%", true},    {"abcdef", "abc%", true}, {"b", "%b%", true},       {"abc", "a_c", true},
    {"ac", "a_c", false},     {"a", "a%%", false},      {"ab", "a%%", true},      {"", "%", true},
    {"", "%%", false},        {"x", "%%", true},        {"", "", true},           {"a", "", false},
    {"", "_", false},         {"ABC", "abc", false},    {"abc", "%c", true},      {"abc", "%b", false},
    {"aXbXc", "a%b%c", true}, {"abab", "%ab", true},    {"aab", "a%ab", true},    {"ab", "a%ab", false},
    {"abc", "_%_", true},     {"a", "_%_", false},      {"abcabd", "%abd", true}, {"xay", "%a%", true},
};

TEST(MatchLikePattern, Table) {
    for (const TLikeCase& C : LikeCases)
        EXPECT_EQ(MatchLikePattern(C.Text, C.Pattern, '%', '_'), C.Match) << C.Text << " LIKE " << C.Pattern;
}

TEST(MatchLikePattern, OtherWildcardsAndEscape) {
    // The wildcards are arguments, so with '*' and '?' in use a '%' in the pattern is an ordinary
    // character.
    EXPECT_TRUE(MatchLikePattern("abc", "a*", '*', '?'));
    EXPECT_TRUE(MatchLikePattern("a%c", "a%c", '*', '?'));
    EXPECT_TRUE(MatchLikePattern("abc", "a?c", '*', '?'));
    EXPECT_TRUE(MatchLikePattern("a%", "a\\%", '%', '_', '\\'));
    EXPECT_FALSE(MatchLikePattern("ab", "a\\%", '%', '_', '\\'));
    EXPECT_TRUE(MatchLikePattern("a_b", "a\\_b", '%', '_', '\\'));
}

TEST(MatchLikePattern, LongTextStaysFast) {
    // A pattern that makes a backtracking matcher explode.
    std::string Text(20000, 'a');
    std::string Pattern;
    for (int I = 0; I < 30; ++I)
        Pattern += "%a";
    // The text holds no "b", so the match must fail, and a naive matcher would first try every way
    // to place thirty "a"s among 20000. Adding a "b" to the text makes the same pattern succeed.
    Pattern += "%b";
    EXPECT_FALSE(MatchLikePattern(Text, Pattern, '%', '_'));
    EXPECT_TRUE(MatchLikePattern(Text + "b", Pattern, '%', '_'));
}

// Our only departure from SQLite: a run of two or more final wildcards needs a
// character left where it starts.
bool EndsWithDoubleWildcard(const std::string& P) {
    // The size test must come first: for a shorter string, size() - 2 would wrap round and substr
    // would throw.
    return P.size() >= 2 && P.substr(P.size() - 2) == "%%";
}

const char* const SqliteScript = R"PY(import sqlite3
import sys
con = sqlite3.connect(':memory:')
con.execute('PRAGMA case_sensitive_like=ON')
out = []
for line in open(sys.argv[1], encoding='latin-1'):
    text, pattern = line.rstrip('\n').split('\t')
    out.append(str(con.execute('SELECT ? LIKE ?', (text, pattern)).fetchone()[0]))
print(''.join(out))
)PY";

TEST(MatchLikePattern, AgreesWithSqlite) {
    const std::string Python = "/usr/bin/python3";
    if (::access(Python.c_str(), X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no " << Python;
    // The fixed seed gives the same pairs on each run, so a failure can be repeated.
    std::mt19937 Gen(20261212);
    // Five characters and the closing zero; the % 5 below keeps the zero out of the patterns.
    const char Alphabet[] = "abA%_";
    std::vector<std::pair<std::string, std::string>> Pairs;
    for (const TLikeCase& C : LikeCases)
        Pairs.emplace_back(C.Text, C.Pattern);
    for (int I = 0; I < 400; ++I) {
        std::string Text, Pattern;
        // Lengths run from 0 to 6 for the text and 0 to 5 for the pattern, so empty strings are
        // covered too. Neither alphabet has a tab or a newline, which the input file uses as
        // separators.
        int TLen = static_cast<int>(Gen() % 7), PLen = static_cast<int>(Gen() % 6);
        for (int K = 0; K < TLen; ++K)
            Text += "abA"[Gen() % 3];
        for (int K = 0; K < PLen; ++K)
            Pattern += Alphabet[Gen() % 5];
        Pairs.emplace_back(Text, Pattern);
    }
    // A writable array, because mkdtemp replaces the X's in place.
    char Dir[] = "/tmp/keldro-like-XXXXXX";
    ASSERT_NE(::mkdtemp(Dir), nullptr);
    const std::string Input = std::string(Dir) + "/pairs.txt", Script = std::string(Dir) + "/like.py";
    {
        // The enclosing block closes this stream, which flushes the pairs to disk before Python
        // opens the file.
        std::ofstream Out(Input);
        for (auto& P : Pairs)
            Out << P.first << '\t' << P.second << '\n';
        std::ofstream(Script) << SqliteScript;
    }
    std::string Output;
    // Error output joins the pipe, so a Python traceback appears in the message if the exit status
    // check fails.
    FILE* Pipe = ::popen((Python + " '" + Script + "' '" + Input + "' 2>&1").c_str(), "r");
    ASSERT_NE(Pipe, nullptr);
    char Buf[512];
    while (std::fgets(Buf, sizeof(Buf), Pipe))
        Output += Buf;
    int Status = ::pclose(Pipe);
    // The temporary files go before the checks on status and size, since a failed ASSERT returns
    // from the test at once.
    std::remove(Input.c_str());
    std::remove(Script.c_str());
    ::rmdir(Dir);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Output;
    // Guards the indexing of Output below. It is not an equality because print adds a newline
    // after the digits.
    ASSERT_GE(Output.size(), Pairs.size());
    int Quirks = 0;
    for (size_t I = 0; I < Pairs.size(); ++I) {
        bool Sqlite = Output[I] == '1';
        bool Ours = MatchLikePattern(Pairs[I].first, Pairs[I].second, '%', '_');
        // Tolerates a difference in one direction: SQLite matches, ours does not, and the pattern
        // ends in "%%". The opposite difference still fails the test.
        if (Ours != Sqlite && !Ours && EndsWithDoubleWildcard(Pairs[I].second)) {
            ++Quirks;
            continue;
        }
        EXPECT_EQ(Ours, Sqlite) << "'" << Pairs[I].first << "' LIKE '" << Pairs[I].second << "'";
    }
    EXPECT_GT(Quirks, 0); // the table's "a%%" case at least
}

TEST(GetNextSemicolonToken, SplitsAndTrims) {
    struct TCase {
        const char* Text;
        std::vector<std::string> Tokens;
    };
    // An empty token is reported before or between semicolons, but not after a final one: "a;"
    // gives one token and ";a" gives two.
    const TCase Cases[] = {
        {"", {}},      {"a", {"a"}},      {" a ; b ", {"a", "b"}},
        {"a;", {"a"}}, {";a", {"", "a"}}, {"a;;b", {"a", "", "b"}},
    };
    for (const TCase& C : Cases) {
        std::vector<std::string> Got;
        // Positions are 1-based. Each call moves Pos past the token it returns, so the same
        // variable must be passed until the result is false.
        Integer Pos = 1;
        AnsiString Token;
        while (GetNextSemicolonToken(C.Text, Pos, Token))
            Got.push_back(Token);
        EXPECT_EQ(Got, C.Tokens) << C.Text;
    }
}

} // namespace
