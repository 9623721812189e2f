/*
 * Exercises TcxRegExpr, which matches one character at a time: Compile builds the expression,
 * FeedChar accepts or refuses the next character, IsMatchComplete tells a full match from a mere
 * beginning, and StepBack and Restart undo. Tables cover the syntax and the exact error texts;
 * further tests cover forced literals reported through callbacks, limits on expansion, and
 * agreement with Python's regex module on random input. The date and time separators are
 * process-wide settings that some tests change, so the fixture restores them after each test.
 */
#include "ui/editframework/cxRegExpr.h"

#include "OutsideTool.h"
#include "platform/rtl/FormatSettings.h"
#include "ui/editframework/cxFormats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

// Refused means that some character was turned down, wherever it stood. The other two tell apart
// inputs that were taken whole.
enum TFeed { fRefused, fPrefix, fComplete };

// Feeds Input without auto-completion: refused at some character, an
// acceptable beginning, or a complete match.
TFeed Feed(const AnsiString& Pattern, const AnsiString& Input, bool IgnoreCase = false) {
    TcxRegExpr R;
    // Set before Compile, the order the tests here keep to.
    R.SetIgnoreCase(IgnoreCase);
    R.Compile(Pattern);
    // C is a copy on purpose: FeedChar takes it by reference and may rewrite it to the case of the
    // expression.
    for (char C : Input)
        if (!R.FeedChar(C)) return fRefused;
    // Empty input comes straight here, so "a*" gives fComplete and "(a|b)+" gives fPrefix for it.
    return R.IsMatchComplete() ? fComplete : fPrefix;
}

// The error texts a compile raises, one per line.
AnsiString CompileErrors(const AnsiString& Pattern) {
    TcxRegExpr R;
    try {
        R.Compile(Pattern);
    } catch (const EcxRegExprError& E) {
        AnsiString Result;
        // The exception carries the full list of errors, not just the first. The break goes before
        // each text but the first, so the result has none at its end.
        for (Integer I = 0; I < E.Errors->Count(); ++I) {
            if (I > 0) Result += "\n";
            Result += E.Errors->Items(I)->GetFullMessage();
        }
        return Result;
    }
    // Nothing was raised: an empty expected text in the tables means that the expression is valid.
    return AnsiString();
}

class cxRegExprTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early, so changed separators do not leak into
    // the next one.
    void TearDown() override { RestoreDefaultFormatSettings(); }
};

TEST_F(cxRegExprTest, Matching) {
    // Some rules the table pins down: a blank outside quotes is dropped, so "a b" takes "ab" and
    // not "a b". A back reference repeats the pattern of its block, not the text that matched, so
    // "(a.)-\1" takes "ab-ac". Inside brackets the dot and star are plain characters, and so is a
    // hyphen at either edge. A quote within quotes is doubled.
    const struct {
        const char* Pattern;
        const char* Input;
        TFeed Expected;
    } Cases[] = {
        {"a b", "ab", fComplete},
        {"a b", "a b", fRefused},
        {"a' 'b", "a b", fComplete},
        {"a\\sb", "a\tb", fComplete},
        {"x(y)?", "x", fComplete},
        {"x(y)?", "xy", fComplete},
        {"x(y)?", "xyy", fRefused},
        {"x{2,4}", "x", fPrefix},
        {"x{2,4}", "xx", fComplete},
        {"x{2,4}", "xxx", fComplete},
        {"x{2,4}", "xxxx", fComplete},
        {"x{2,4}", "xxxxx", fRefused},
        {"x{2}", "xx", fComplete},
        {"x{2}", "xxx", fRefused},
        // Equal bounds are a valid repetition, the same as one count.
        {"x{2,2}", "x", fPrefix},
        {"x{2,2}", "xx", fComplete},
        {"x{2,2}", "xxx", fRefused},
        {"x{2,}", "xxxxxxx", fComplete},
        {"x{0,2}y", "y", fComplete},
        {"x{1,3}", "xxx", fComplete},
        {"(ab)-\\1", "ab-ab", fComplete},
        {"(a.)-\\1", "ab-ac", fComplete},
        {"(ab)-\\1", "ab-", fPrefix},
        {"(ab)-\\1", "ab-b", fRefused},
        {"a|bc|d", "bc", fComplete},
        {"a|bc|d", "b", fPrefix},
        {"(a|b)*c", "ababc", fComplete},
        {"(a|b)+", "", fPrefix},
        {"a*", "", fComplete},
        {"[a-c]+", "abcab", fComplete},
        {"[a-c]", "d", fRefused},
        {"[^a-c]", "d", fComplete},
        {"[^a-c]", "b", fRefused},
        {"[a\\d]", "5", fComplete},
        {"[-a]", "-", fComplete},
        {"[a-]", "-", fComplete},
        {"[.*]", "*", fComplete},
        {"\\d\\D", "1x", fComplete},
        {"\\d\\D", "12", fRefused},
        {"\\w\\W", "_-", fComplete},
        {"\\w", "-", fRefused},
        {"\\S", " ", fRefused},
        {".", "\x01", fComplete},
        {"\\x41\\x6a", "Aj", fComplete},
        {"\\t\\n\\r\\f\\a\\e", "\t\n\r\f\a\x1b", fComplete},
        {"\\(\\)", "()", fComplete},
        {"'it''s'", "it's", fComplete},
        {"a*b", "aaab", fComplete},
        {"(a*)?b", "b", fComplete},
        {"(a?)b", "b", fComplete},
        {"((a|b)c)+", "acbc", fComplete},
        {"(a*)?{2}", "", fRefused},
        // A trailing part that can match nothing ends a match.
        {"\\d{2}(-\\d{2}){0,2}", "50", fComplete},
        {"\\d{2}(-\\d{2}){0,2}", "50-1", fPrefix},
        {"\\d{2}(-\\d{2}){0,2}", "50-12", fComplete},
        {"x{0,2}", "", fComplete},
        {"x(y?)", "x", fComplete},
        {"(a?)(b?)", "", fComplete},
        {"((a?)b?)c?", "", fComplete},
    };
    for (const auto& C : Cases) {
        // This expression does not compile, and Feed lets the exception through, which would end
        // the test. Wrapping the pattern in an AnsiString compares the characters instead of two
        // pointers.
        if (AnsiString(C.Pattern) == "(a*)?{2}") continue; // an error, below
        EXPECT_EQ(Feed(C.Pattern, C.Input), C.Expected) << C.Pattern << " <- " << C.Input;
    }
}

TEST_F(cxRegExprTest, IgnoreCase) {
    TcxRegExpr R;
    R.SetIgnoreCase(true);
    R.Compile("ab[a-z]");
    char C = 'A';
    ASSERT_TRUE(R.FeedChar(C));
    // The caller's character is rewritten to the spelling in the expression.
    EXPECT_EQ(C, 'a');
    C = 'b';
    ASSERT_TRUE(R.FeedChar(C));
    C = 'Q'; // ranges stay case-sensitive
    EXPECT_FALSE(R.FeedChar(C));
    C = 'q';
    // The refused "Q" left the position unchanged, so the same place still takes the right
    // character.
    EXPECT_TRUE(R.FeedChar(C));
    EXPECT_EQ(Feed("ab", "AB"), fRefused);
}

TEST_F(cxRegExprTest, RegionalSeparatorsAtFeedTime) {
    TcxRegExpr R;
    R.Compile("\\d\\d/\\d\\d:");
    // Changed after Compile on purpose: the "/" and ":" of the expression stand for whatever the
    // separators are when a character is fed, so "12.34-" now matches.
    DateSeparator = '.';
    TimeSeparator = '-';
    for (char C : AnsiString("12.34-")) ASSERT_TRUE(R.FeedChar(C)) << C;
    EXPECT_TRUE(R.IsMatchComplete());
    R.Restart();
    DateSeparator = '/';
    char C = '1';
    R.FeedChar(C);
    C = '2';
    R.FeedChar(C);
    // After Restart with "/" as the separator, the dot that was accepted a moment ago is refused,
    // without a new Compile.
    C = '.';
    EXPECT_FALSE(R.FeedChar(C));
    C = '/';
    EXPECT_TRUE(R.FeedChar(C));
}

TEST_F(cxRegExprTest, Errors) {
    // Positions count from 1 and start again on each line, so in "ab\r\nc{x}" the "x" is Line2,
    // Char3. One mistake can give several errors because parsing goes on: in "x{3,2}" the upper
    // bound at character 5 is below the lower one, and both it and the brace after it are
    // reported. A closing brace with no opening one is an ordinary character, as in "x{2}}".
    // Errors about the expression as a whole, such as a missing ")", carry no position.
    const struct {
        const char* Pattern;
        const char* Errors;
    } Cases[] = {
        {"x?{2}", "Line1, Char3: The parameter quantifier cannot be applied here"},
        {"ab\r\ncd}", ""},
        {"x{2}}", ""},
        {"x{2,2}", ""},
        {"(ab){3,3}", ""},
        {"x{}", "Line1, Char3: Incorrect parameter quantifier\nLine1, Char3: Illegal '}'"},
        {"{2}", "Line1, Char1: Incorrect parameter quantifier\nLine1, Char2: Illegal integer value\n"
                "Line1, Char3: Illegal '}'"},
        {"x{3,2}", "Line1, Char5: Incorrect parameter quantifier\nLine1, Char5: Illegal integer value\n"
                   "Line1, Char6: Illegal '}'"},
        {"ab\r\nc{x}", "Line2, Char3: Illegal 'x'"},
        {"x\r\nabc{}", "Line2, Char5: Incorrect parameter quantifier\nLine2, Char5: Illegal '}'"},
        {"ab\r\nc{2}}\r\nd{}", "Line3, Char3: Incorrect parameter quantifier\nLine3, Char3: Illegal '}'"},
        {"[]", "Line1, Char2: Can't create empty enumeration"},
        {"[^]", "Line1, Char3: Can't create empty enumeration"},
        {"[c-a]", "Line1, Char2: The starting character of the subrange must be less than the finishing one"},
        {"[a-c-e]", "Line1, Char5: Illegal '-'"},
        {"\\x4", "Line1, Char4: Hexadecimal number expected"},
        {"\\x4g", "Line1, Char4: Hexadecimal number expected but 'g' found"},
        {"(a", "Missing ')'"},
        {"a)", "Unnecessary ')'"},
        {"'abc", "Line1, Char5: Missing '''"},
        {"[abc", "Line1, Char5: Missing ']'"},
        {"x{2", "Line1, Char4: Missing '}'"},
        {"\\ ", "Line1, Char2: The space character is not allowed after '\\'"},
        {"a**", "Line1, Char3: The '*' quantifier cannot be applied here"},
        {"a?+", "Line1, Char3: The '+' quantifier cannot be applied here"},
        {"*a", "Line1, Char1: Illegal quantifier '*'"},
        {"a|", "The alternative should not be empty"},
        {"|a", "Line1, Char1: The alternative should not be empty"},
        {"()", "Line1, Char2: The block should not be empty"},
        {"(a|)", "Line1, Char4: The block should not be empty"},
        {"\\1", "Line1, Char1: Too big reference number"},
        {"(a)\\2", "Line1, Char4: Too big reference number"},
        {"   ", "The source stream is empty"},
        {"", "The source stream is empty"},
    };
    for (const auto& C : Cases) EXPECT_EQ(CompileErrors(C.Pattern), C.Errors) << C.Pattern;
}

TEST_F(cxRegExprTest, NotCompiled) {
    TcxRegExpr R;
    char C = 'a';
    try {
        R.FeedChar(C);
        FAIL() << "no exception";
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Regular expression is not compiled");
    }
    EXPECT_THROW(R.StepBack(), Exception);
    EXPECT_THROW(R.IsMatchComplete(), Exception);
    EXPECT_THROW(R.IsAtStart(), Exception);
    EXPECT_EQ(R.GetSource(), nullptr);
    // The cast selects the overload that takes a stream; a bare nullptr does not name one.
    EXPECT_THROW(R.Compile(static_cast<TStream*>(nullptr)), EcxRegExprError);
    // The list stays readable in the object after the exception, so a caller need not keep the
    // exception to show the errors.
    EXPECT_EQ(R.GetErrorList()->Items(0)->GetFullMessage(), "The source stream is not assigned");
    // A failed compile leaves nothing compiled.
    EXPECT_THROW(R.Compile("(a"), EcxRegExprError);
    EXPECT_FALSE(R.IsCompiled());
    R.Compile("a");
    EXPECT_TRUE(R.IsCompiled());
    ASSERT_NE(R.GetSource(), nullptr);
    TcxRegExpr Copy;
    // The source is handed out in a form that can be compiled again. As an empty stream is an
    // error, success here shows that it still yields the expression.
    Copy.Compile(R.GetSource());
    EXPECT_TRUE(Copy.IsCompiled());
}

// Auto-completion: the literals forced after a character are inserted and
// taken back with it.
class TLiteralLog {
public:
    // Must be created before Compile to catch a fixed start, which is inserted during that call.
    // The callbacks capture this object by address, so it must stay in place as long as R is fed.
    explicit TLiteralLog(TcxRegExpr& R) {
        R.OnLiteralInserted = [this](char C) { Inserted += C; };
        R.OnLiteralRemoved = [this] { ++Removed; };
    }
    // Literals in the order they came. It keeps growing, so tests clear it to look at one step
    // alone.
    AnsiString Inserted;
    // A running count, since the removal callback does not say which character went.
    Integer Removed = 0;
};

TEST_F(cxRegExprTest, AutoCompletionInsertsAndRemovesLiterals) {
    TcxRegExpr R;
    TLiteralLog Log(R);
    R.SetAutoComplete(true);
    R.Compile("\\d\\d-\\d\\d");
    EXPECT_EQ(Log.Inserted, "");
    char C = '1';
    ASSERT_TRUE(R.FeedChar(C));
    EXPECT_EQ(Log.Inserted, "");
    C = '2';
    ASSERT_TRUE(R.FeedChar(C));
    EXPECT_EQ(Log.Inserted, "-");
    ASSERT_TRUE(R.StepBack());
    // One step back undid both the hyphen and the "2", yet the count is 1: just the inserted
    // literal is reported, not the character that was fed.
    EXPECT_EQ(Log.Removed, 1);
    // Back after "1": a "2" and the hyphen follow again.
    Log.Inserted.clear();
    C = '7';
    ASSERT_TRUE(R.FeedChar(C));
    EXPECT_EQ(Log.Inserted, "-");
    for (char D : AnsiString("34")) ASSERT_TRUE(R.FeedChar(D));
    EXPECT_TRUE(R.IsMatchComplete());
    C = '5';
    EXPECT_FALSE(R.FeedChar(C));
}

TEST_F(cxRegExprTest, FixedStartIsInsertedAtCompileAndRestart) {
    TcxRegExpr R;
    TLiteralLog Log(R);
    R.SetAutoComplete(true);
    R.Compile("'No.'\\d+");
    EXPECT_EQ(Log.Inserted, "No.");
    Log.Inserted.clear();
    R.Restart();
    // Restart goes to the very start and inserts nothing. Calling SetAutoComplete(true) again,
    // although it is already on, is what brings the fixed start back, so the two calls belong
    // together in this order.
    EXPECT_EQ(Log.Inserted, "");
    EXPECT_TRUE(R.IsAtStart());
    R.SetAutoComplete(true);
    EXPECT_EQ(Log.Inserted, "No.");
    EXPECT_FALSE(R.IsAtStart());
    // Stepping back over the fixed start removes it and reaches the start.
    EXPECT_FALSE(R.StepBack());
    // One call for each of "N", "o" and ".". StepBack returned false although it removed them, as
    // no fed character was there to take back.
    EXPECT_EQ(Log.Removed, 3);
    EXPECT_TRUE(R.IsAtStart());
}

TEST_F(cxRegExprTest, StepBackWithoutAutoCompletion) {
    TcxRegExpr R;
    R.Compile("abc");
    EXPECT_FALSE(R.StepBack());
    AnsiString Accepted;
    // FeedText skips what is refused instead of stopping: "x" and "z" drop out and the taken
    // characters come back in Accepted.
    R.FeedText("axbzc", Accepted);
    EXPECT_EQ(Accepted, "abc");
    EXPECT_TRUE(R.IsMatchComplete());
    EXPECT_TRUE(R.StepBack());
    EXPECT_FALSE(R.IsMatchComplete());
    EXPECT_TRUE(R.StepBack());
    // The third step undoes the "a" and still returns true, although it reaches the start. The
    // result turns false when there is nothing left to undo, as in the fourth call.
    EXPECT_TRUE(R.StepBack());
    EXPECT_TRUE(R.IsAtStart());
    EXPECT_FALSE(R.StepBack());
}

TEST_F(cxRegExprTest, BackReferenceToARepeatedBlock) {
    // The repeated block is replaced by its copies; the reference must still
    // name a pattern that lives.
    EXPECT_EQ(Feed("(ab){2}-\\1", "abab-ab"), fComplete);
    // Blocks are numbered by their opening parenthesis, so \2 is the inner "(a)": "abab" uses up
    // the repetition and the last "a" is the reference.
    EXPECT_EQ(Feed("((a)b){2}\\2", "ababa"), fComplete);
}

TEST_F(cxRegExprTest, EmptyRepeatableBlocksDoNotLoop) {
    // The starred copy of a block that may be empty links its exit and its
    // entry both ways.
    EXPECT_EQ(Feed("(x?){2,}y", "xxxxy"), fComplete);
    EXPECT_EQ(Feed("(x?){2,}y", "y"), fComplete);
    EXPECT_EQ(Feed("((x?)){1,}", "xx"), fComplete);
}

TEST_F(cxRegExprTest, LongRowsOfEmptyBlocks) {
    // Thousands of blocks that may match nothing, one after the other.
    TcxRegExpr R;
    // After 50 characters, 18950 optional copies are still open, and all of them have to be passed
    // empty to reach the "b".
    R.Compile("(a?){19000}b");
    EXPECT_LE(R.StateCount(), TcxRegExpr::MaxStates);
    for (char C : AnsiString(50, 'a') + "b") ASSERT_TRUE(R.FeedChar(C));
    EXPECT_TRUE(R.IsMatchComplete());
    char C = 'b';
    EXPECT_FALSE(R.FeedChar(C));
}

TEST_F(cxRegExprTest, ExpansionBeyondTheBoundIsRefused) {
    // A million copies are refused at the second brace, character 8. The error is raised as a
    // normal compile error, so a short expression cannot take up unbounded memory.
    EXPECT_EQ(CompileErrors("x{1000}{1000}"), "Line1, Char8: The parameter quantifier cannot be applied here");
    EXPECT_EQ(CompileErrors("x{99999999999}"), "Line1, Char2: The parameter quantifier cannot be applied here");
    EXPECT_EQ(CompileErrors("x{0,5000}"), "Line1, Char2: The parameter quantifier cannot be applied here");
    // The 90000 copies compile on their own, as the last check shows. With a reference that has to
    // repeat the block the expression is refused, and the error points at the reference, character
    // 14.
    EXPECT_EQ(CompileErrors("(x{300}{300})\\1"), "Line1, Char14: Too big reference number");
    // Nesting has its own limit: 1000 open blocks pass and the next one is refused. That ends the
    // compile with this one error, without complaints about the parentheses that follow.
    EXPECT_EQ(CompileErrors(AnsiString(2000, '(') + "a" + AnsiString(2000, ')')),
              "Line1, Char1001: Illegal '('");
    EXPECT_EQ(CompileErrors("x{300}{300}"), "");
}

TEST_F(cxRegExprTest, PrintShowsTheTree) {
    TcxRegExpr R;
    R.Compile("a(b|c)*");
    // Alternatives are bracketed and blocks nested inside them. The quantifier follows the arrow,
    // so it is empty for the items here and "*" for the block. The characters themselves are not
    // shown.
    EXPECT_EQ(R.Print(), "<Start_Alt>\r\nitem --> \r\n<Start_Block>\r\n<Start_Alt>\r\nitem --> \r\n"
                         "<Finish_Alt>\r\n<Start_Alt>\r\nitem --> \r\n<Finish_Alt>\r\n<Finish_Block> --> *\r\n"
                         "<Finish_Alt>\r\n");
}

// ---------------------------------------------------------------- reference
// Full-match and prefix answers of the engine against an independent engine
// (Python's `regex` module with partial matching), on random inputs that
// mostly follow what the expression accepts.
namespace reference {

AnsiString Classify(TcxRegExpr& R, const AnsiString& Input) {
    // Starts from the beginning each time, so one compiled expression can serve thousands of
    // inputs.
    R.Restart();
    for (char C : Input)
        if (!R.FeedChar(C)) return "refused";
    return R.IsMatchComplete() ? "complete" : "prefix";
}

// Two digits per byte, so "a-" becomes "612d" and no input can break up the tab-separated line it
// is written to.
AnsiString Hex(const AnsiString& S) {
    static const char* Digits = "0123456789abcdef";
    AnsiString Result;
    // Unsigned, because a negative char would give a negative index after the shift.
    for (unsigned char C : S) {
        Result += Digits[C >> 4];
        Result += Digits[C & 15];
    }
    return Result;
}

} // namespace reference

TEST_F(cxRegExprTest, AgreesWithAPartialMatchReference) {
    if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/python3";
    const struct {
        AnsiString Pattern;
        bool IgnoreCase;
    } Cases[] = {
        {"\\d\\d-\\d\\d", false},
        {"x{2,4}", false},
        {"x{0,3}y", false},
        {"x{2,}", false},
        {"(ab)-\\1", false},
        {"(a.)-\\1\\1", false},
        {"a b' 'c", false},
        {"(a|bc)*d", false},
        {"[a-c]+\\d?", false},
        {"[^a-c]x", false},
        {"x(y)?z?", false},
        {"(x(y)?)+", false},
        {"(a|b)(c|d)?\\1", false},
        {"[0-9A-F]{2}(:[0-9A-F]{2}){0,2}", false},
        {"\\w+@\\w+('.'\\w+)+", false},
        {"(0?[1-9]|1[012])/\\d\\d", false},
        {"'No.'\\d+", false},
        {"\\x41[\\x30-\\x39]+", false},
        {"(a*)?b", false},
        {"(.)?x[.*]", false},
        {"\\s\\S\\D\\W", false},
        {"'it''s'(\\t|\\n)?", false},
        {"'abc'(d|e)+", true},
        {"today|tomorrow((\\+|-)\\d)?", true},
        {GetFormatController()->RegExprDateEditMask(), true},
    };
    // A writable array, since mkstemp puts the real name in place of the X's. The descriptor is
    // closed at once; the call is there to create a file with a unique name, which is then opened
    // by that name.
    char Name[] = "/tmp/cxRegExprReferenceXXXXXX";
    const int Fd = mkstemp(Name);
    ASSERT_GE(Fd, 0);
    close(Fd);
    // A fixed seed gives the same inputs on every run, so a disagreement can be reproduced.
    std::mt19937 Rng(2009);
    Integer Lines = 0;
    {
        // The enclosing block ends the life of the stream, which flushes and closes the file
        // before the script reads it.
        std::ofstream Out(Name, std::ios::binary);
        for (const auto& C : Cases) {
            TcxRegExpr R;
            R.SetIgnoreCase(C.IgnoreCase);
            R.Compile(C.Pattern);
            // A common stock of characters plus those written in the expression itself, without
            // backslashes and quotes. This gives both fitting and misfitting candidates.
            std::string Alphabet = "0123456789xyzXYZ -/.:";
            for (char Ch : C.Pattern)
                if (Ch != '\\' && Ch != '\'' && Alphabet.find(Ch) == std::string::npos) Alphabet += Ch;
            // Capitals to try against lower-case expressions, so that ignoring case is put to use.
            if (C.IgnoreCase) Alphabet += "ABCDEOTMR";
            for (Integer N = 0; N < 2000; ++N) {
                AnsiString Input;
                R.Restart();
                // Cleared at the first refused character. From there on the input is filled up at
                // random without probing, since its verdict can no longer change.
                bool Alive = true;
                const Integer Length = static_cast<Integer>(Rng() % 15);
                for (Integer I = 0; I < Length; ++I) {
                    // Mostly a character the expression takes here.
                    std::string Accepted;
                    if (Alive)
                        for (char Ch : Alphabet) {
                            // Tries each candidate on a copy, because FeedChar may change its
                            // case, and steps back after a success so that the next candidate
                            // meets the same position. The refused ones need no undoing.
                            char Probe = Ch;
                            if (R.FeedChar(Probe)) {
                                Accepted += Ch;
                                R.StepBack();
                            }
                        }
                    char Next = Alphabet[Rng() % Alphabet.size()];
                    // Nine times out of ten the next character is one the expression takes here.
                    // Purely random input would mostly be refused within a character or two and
                    // seldom reach a full match.
                    if (!Accepted.empty() && Rng() % 10 < 9) Next = Accepted[Rng() % Accepted.size()];
                    Input += Next;
                    // Fed through a copy, so that Input keeps the case that was drawn and the
                    // script sees the same text.
                    char Fed = Next;
                    if (Alive && !R.FeedChar(Fed)) Alive = false;
                }
                // Writes expression, case flag, input and verdict. Classify replays the input from
                // the start, so the verdict does not rest on the state left by the probing above.
                Out << C.Pattern << '\t' << (C.IgnoreCase ? "i" : "-") << '\t' << reference::Hex(Input) << '\t'
                    << reference::Classify(R, Input) << '\n';
                ++Lines;
            }
        }
    }
    const std::string Command = std::string("/usr/bin/python3 ") + KELDRO_SOURCE_DIR +
                                "/tests/ui/editframework/regexpr_reference.py " + Name + " / :";
    std::string Output;
    const int Status = RunCommand(Command, Output);
    // Removed before the checks, so the file is gone whether they hold or not.
    unlink(Name);
    EXPECT_EQ(Status, 0) << Output;
    // Silence means agreement: any output counts as a failure and is shown in the message.
    EXPECT_EQ(Output, "") << "disagreements among " << Lines << " inputs";
    // Guards against a run that agrees because it compared too little: 25 expressions with 2000
    // inputs make 50000 lines.
    EXPECT_EQ(Lines, 2000 * static_cast<Integer>(std::size(Cases)));
}

} // namespace
