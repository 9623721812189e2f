#include "report/engine/frInterpretator.h"

#include "report/engine/frGlobals.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// An interpreter that keeps its values in a table and records every
// assignment and call.
class TRecordingInterpretator : public TfrInterpretator {
public:
    void GetValue(const AnsiString& Name, Variant& Value) override {
        auto It = Values.find(UpperCase(Name));
        if (It != Values.end()) Value = It->second;
    }
    void SetValue(const AnsiString& Name, const Variant& Value) override {
        Assignments.push_back(Name + "=" + VarToStr(Value));
        Values[UpperCase(Name)] = Value;
    }
    void DoFunction(const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                    Variant& Value) override {
        Calls.push_back(Name + "(" + VarToStr(P1) + "|" + VarToStr(P2) + "|" + VarToStr(P3) + ")");
        if (Name == "GETARRAY") Value = 77;
    }
    std::map<AnsiString, Variant> Values;
    std::vector<AnsiString> Assignments;
    std::vector<AnsiString> Calls;
};

class ReportScript : public ::testing::Test {
protected:
    // Compiles the lines; returns the error list's first line ("" when clean).
    AnsiString Compile(const std::vector<AnsiString>& Lines) {
        FillStrings(&Source, Lines);
        I.PrepareScript(&Source, &PCode, &Errors);
        return Errors.GetCount() ? Errors.Get(0) : AnsiString();
    }
    AnsiString Compile(const AnsiString& Text) { return Compile(std::vector<AnsiString>{Text}); }
    void Run() { I.DoScript(&PCode); }
    Variant Value(const char* Name) { return I.Values[UpperCase(Name)]; }

    TRecordingInterpretator I;
    TStringList Source, PCode, Errors;
};

const std::vector<AnsiString> BandScript = {
    "begin",
    "  if [frmMain.tbBm.\"PRINT\"]=True then",
    "  begin",
    "    DATA.Visible:=True;",
    "    if [frmMain.tbBm.\"SENS\"]=True then lblQsens.Memo:='Manual' else lblQsens.Memo:='Auto';",
    "  end",
    "  else",
    "  begin",
    "    DATA.Visible:=False;",
    "  end;",
    "end",
};

TEST_F(ReportScript, TheProgramsBandScript) {
    EXPECT_EQ(Compile(BandScript), "");
    struct TCase {
        bool Print, Sens;
        std::vector<AnsiString> Assignments;
    };
    const TCase Cases[] = {
        {true, true, {"DATA.Visible=True", "lblQsens.Memo=Manual"}},
        {true, false, {"DATA.Visible=True", "lblQsens.Memo=Auto"}},
        {false, true, {"DATA.Visible=False"}},
    };
    for (const TCase& C : Cases) {
        I.Assignments.clear();
        I.Values["FRMMAIN.TBBM.\"PRINT\""] = C.Print;
        I.Values["FRMMAIN.TBBM.\"SENS\""] = C.Sens;
        Run();
        EXPECT_EQ(I.Assignments, C.Assignments);
    }
}

TEST_F(ReportScript, PCodeLines) {
    EXPECT_EQ(Compile("begin a := 1; b := 2 end"), "");
    ASSERT_EQ(PCode.GetCount(), 2);
    EXPECT_EQ(PCode.Get(0), "a 1 ");
    EXPECT_EQ(PCode.Get(1), "b 2 ");

    Compile("a := 1; b := 2"); // only the first top-level statement
    EXPECT_EQ(PCode.GetCount(), 1);

    Compile("begin A[2] := 5; b := A[2] end");
    ASSERT_EQ(PCode.GetCount(), 2);
    EXPECT_EQ(PCode.Get(0), "\x03SETARRAY(A, 2, 5)");
    Run();
    EXPECT_EQ(I.Calls, (std::vector<AnsiString>{"SETARRAY(A| 2| 5)", "GETARRAY(A| 2|)"}));
    EXPECT_TRUE(Value("b") == Variant(77));

    EXPECT_EQ(Compile(std::vector<AnsiString>{"{ only a comment }", "  // and another"}), "");
    EXPECT_EQ(PCode.GetCount(), 0);

    // The p-code may be compiled in place of the script.
    FillStrings(&Source, {"BEGIN X := 'a' END"});
    I.PrepareScript(&Source, &Source, &Errors);
    EXPECT_EQ(Source.GetCount(), 1);
    EXPECT_EQ(Source.Get(0), "X 'a' ");
}

TEST_F(ReportScript, Loops) {
    struct TCase {
        const char* Text;
        const char* Name;
        Variant Expected;
    };
    const TCase Cases[] = {
        {"begin s := 0; for i := 1 to 3 do s := s + i end", "i", 4.0},
        {"begin s := 0; for i := 1 to 3 do s := s + i end", "s", 6.0},
        {"begin i := 0; repeat i := i + 1; until i >= 10 end", "i", 10.0},
        {"begin i := 0; while i < 5 do i := i + 1 end", "i", 5.0},
        {"begin i := 0; 10: i := i + 1; if i < 3 then goto 10 end", "i", 3.0},
        {"begin x := 1; if x > 0 then begin y := 1 end else y := 2 end", "y", 1.0},
        {"begin x := 0; if x > 0 then begin y := 1 end else y := 2 end", "y", 2.0},
    };
    for (const TCase& C : Cases) {
        I.Values.clear();
        EXPECT_EQ(Compile(C.Text), "") << C.Text;
        Run();
        EXPECT_TRUE(Value(C.Name) == C.Expected) << C.Text << ": " << VarToStr(Value(C.Name));
    }
}

TEST_F(ReportScript, ExitEndsTheScript) {
    Compile("begin a := 1; exit; a := 2 end");
    Run();
    EXPECT_EQ(I.Assignments, std::vector<AnsiString>{"a=1"});
    I.Assignments.clear();
    Compile("begin a := 1; Exit(1); a := 2 end"); // a call with another argument
    Run();
    EXPECT_EQ(I.Assignments, (std::vector<AnsiString>{"a=1", "a=2"}));
    EXPECT_EQ(I.Calls, std::vector<AnsiString>{"EXIT(1||)"});
}

TEST_F(ReportScript, Errors) {
    struct TCase {
        std::vector<AnsiString> Lines;
        const char* Error;
    };
    const TCase Cases[] = {
        {{"begin {12345678}", "a := 1;", "  b c;", "end"}, "Line 3/5: Need \":=\" here"},
        {{"begin a := 1 b := 2 end"}, "Line 1/14: Need \";\" or \"end\" here"},
        {{"if a b := 1"}, "Line 1/6: Need \"then\" here"},
        {{"repeat a := 1 b"}, "Line 1/15: Need \";\" or \"until\" here"},
        {{"while a b := 1"}, "Line 1/9: Need \"do\" here"},
        {{"for i := 1 do a"}, "Line 1/12: Need \"to\" here"},
        {{"for i := 1 to 2 a"}, "Line 1/17: Need \"do\" here"},
        {{"goto x"}, "Line 1/6: \"goto\" label must be a number"},
        {{"a := (1 + 2"}, "Line 1/12: Need \")\" here"},
        {{"a := [b"}, "Line 1/8: Need \"]\" here"},
        {{"a := f(1 2)"}, "Line 1/10: Need \",\" or \")\" here"},
        {{"begin", "  a := 1;", "end."}, "Line 3/5: Need \":=\" here"},
        {{"begin", "  a := 1", "end."}, "Line 3/1: Need \";\" or \"end\" here"},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Compile(C.Lines), C.Error) << C.Lines[0];

    // What compiled before an error still runs.
    Compile(std::vector<AnsiString>{"begin", "  a := 1;", "end."});
    Run();
    EXPECT_EQ(I.Assignments, std::vector<AnsiString>{"a=1"});
}

// Comments go where the compiler looks for its next word; a bracketed name
// or a quoted constant is read whole, so a brace, "//" or apostrophe inside
// it is text and a comment after it is still a comment.
TEST_F(ReportScript, CommentsEndAtWordsAndLeaveNamesAndStringsWhole) {
    struct TCase {
        std::vector<AnsiString> Lines;
        const char* Value; // of x after the run
    };
    const TCase Cases[] = {
        {{"begin", "  x := [T.\"O'B\"] // note", "end"}, "ob"},
        {{"begin", "  x := [T.\"a{b}c\"]", "end"}, "abc"},
        {{"begin", "  x := [T.\"http://x\"]", "end"}, "web"},
        {{"begin", "  x := 'a b {c}'", "end"}, "a b {c}"},
        {{"begin", "  x := 'it''s // {kept}' {gone}", "end"}, "it's // {kept}"},
        {{"begin x := 1;// note", "  {one}x := x + 1{two};", "end;// done"}, "2"},
        {{"begin { a comment", "  over lines } x := [T.\"O'B\"]{c}", "end"}, "ob"},
    };
    for (const TCase& C : Cases) {
        I.Values.clear();
        I.Values["T.\"O'B\""] = "ob";
        I.Values["T.\"A{B}C\""] = "abc";
        I.Values["T.\"HTTP://X\""] = "web";
        EXPECT_EQ(Compile(C.Lines), "") << C.Lines[1];
        Run();
        EXPECT_EQ(VarToStr(Value("x")), C.Value) << C.Lines[1];
    }
}

// Keywords are words of their own; a limit is asked again at every round;
// what the compiler does not report.
TEST_F(ReportScript, GluedKeywordsLimitsAndUnreportedMistakes) {
    const std::pair<const char*, const char*> Errors[] = {
        {"for i := 1 to3 do a := 1", "Line 1/12: Need \"to\" here"},
        {"if a thenb := 1", "Line 1/6: Need \"then\" here"},
        {"while a dob := 1", "Line 1/9: Need \"do\" here"},
        {"a := 'abc", ""},
        {"begin goto 5 end", ""},
    };
    for (const auto& [Text, Error] : Errors)
        EXPECT_EQ(Compile(Text), Error) << Text;

    Compile("begin n := 3; for i := 1 to n do n := n - 1 end");
    Run();
    EXPECT_TRUE(Value("i") == Variant(3.0)) << VarToStr(Value("i"));
    EXPECT_TRUE(Value("n") == Variant(1.0)) << VarToStr(Value("n"));
}

TEST_F(ReportScript, LabelsAndGotos) {
    Compile("begin goto 10; 10: a := 1; 10: b := 2 end");
    ASSERT_EQ(PCode.GetCount(), 3);
    EXPECT_EQ(PCode.Get(0), AnsiString("\x02\x01\x00", 3)); // the first definition

    // A goto to a label that does not exist ends the script.
    Compile("begin a := 1; goto 2; a := 2; a := 3; a := 4 end");
    Run();
    EXPECT_EQ(I.Assignments, std::vector<AnsiString>{"a=1"});

    // Labels in a row all name the statement after them, however many.
    AnsiString Row = "begin goto 1000; a := 5; ";
    for (int N = 1; N <= 1000; ++N)
        Row += IntToStr(N) + ": ";
    EXPECT_EQ(Compile(Row + "b := 6 end"), "");
    ASSERT_EQ(PCode.GetCount(), 3);
    EXPECT_EQ(PCode.Get(0), AnsiString("\x02\x02\x00", 3));
    I.Assignments.clear();
    Run();
    EXPECT_EQ(I.Assignments, std::vector<AnsiString>{"b=6"});
}

TEST_F(ReportScript, LongScriptsAndManyLabels) {
    std::vector<AnsiString> Lines{"begin goto 2999;"};
    for (int N = 1; N <= 3000; ++N)
        Lines.push_back(IntToStr(N) + ": v" + IntToStr(N % 10) + " := " + IntToStr(N) + ";");
    Lines.push_back("end");
    EXPECT_EQ(Compile(Lines), "");
    EXPECT_EQ(PCode.GetCount(), 3001);
    Run();
    EXPECT_EQ(I.Assignments, (std::vector<AnsiString>{"v9=2999", "v0=3000"}));
}

// A bare name is a call with the argument 0 wherever a statement may end:
// before ';', END and ELSE.
TEST_F(ReportScript, ABareNameIsACallBeforeASemicolonEndOrElse) {
    const struct {
        const char* Text;
        std::vector<AnsiString> Calls;
    } Cases[] = {
        {"begin First; a := 1 end", {"FIRST(0||)"}},
        {"begin a := 1; Last end", {"LAST(0||)"}},
        {"if 1 = 1 then Yes else No;", {"YES(0||)"}},
        {"if 1 = 2 then Yes else No;", {"NO(0||)"}},
        {"begin if 1 = 1 then Yes else No; Done end", {"YES(0||)", "DONE(0||)"}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        I.Calls.clear();
        EXPECT_EQ(Compile(C.Text), "");
        Run();
        std::vector<AnsiString> Upper;
        for (const AnsiString& Call : I.Calls)
            Upper.push_back(UpperCase(Call));
        EXPECT_EQ(Upper, C.Calls);
    }
    // Before anything else (the end of the text too) it is an assignment
    // that lacks its ":=".
    EXPECT_EQ(Compile("begin Go until end"), "Line 1/10: Need \":=\" here");
    EXPECT_EQ(Compile("if 1 = 2 then Yes else No"), "Line 1/26: Need \":=\" here");
}

// Two characters address a jump target: a script that would need more
// p-code lines than they can address is refused where it grows past them,
// and what compiled before still runs.
TEST_F(ReportScript, AScriptTooLongToAddressIsRefused) {
    std::vector<AnsiString> Lines{"begin"};
    for (int N = 0; N < 0x10000; ++N)
        Lines.push_back("a := 1;");
    Lines.push_back("b := 2");
    Lines.push_back("end");
    const AnsiString Error = Compile(Lines);
    EXPECT_EQ(Error, "Line 65537/7: Script too long");
    EXPECT_EQ(PCode.GetCount(), 0xFFFF);
    Run();
    EXPECT_TRUE(Value("a") == Variant(1)) << VarToStr(Value("a"));
    EXPECT_TRUE(VarIsEmpty(Value("b")));
    Lines.erase(Lines.begin() + 1, Lines.begin() + 2);
    Lines.erase(Lines.begin() + 1, Lines.begin() + 2);
    EXPECT_EQ(Compile(Lines), "") << "0xFFFE assignments and one more fit";
}

TEST_F(ReportScript, NestingIsBounded) {
    AnsiString Deep = "a := " + AnsiString(200, '(') + "1" + AnsiString(200, ')');
    EXPECT_EQ(Compile(Deep).substr(0, 8), "Line 1/7");
    EXPECT_NE(Compile(Deep).find("nested too deeply"), AnsiString::npos);

    AnsiString Blocks;
    for (int N = 0; N < 1000; ++N)
        Blocks += "begin ";
    EXPECT_NE(Compile(Blocks).find("nested too deeply"), AnsiString::npos);
    EXPECT_EQ(Compile("a := ((((1))))"), "");
}

TEST_F(ReportScript, AnEndlessLoopCanBeStopped) {
    int Polls = 0;
    ScriptStopRequested = [&] { return ++Polls == 3; };
    ScopeGuard Restore([] { ScriptStopRequested = nullptr; });
    Compile("while 1 do a := 1");
    Run();
    EXPECT_EQ(Polls, 3);
}

// A call that stopped the report ends the script at once; the stop hook is
// asked after every call, not only every ScriptStepsPerPoll steps.
TEST_F(ReportScript, AScriptEndsRightAfterACallThatStoppedTheReport) {
    bool Stopped = false;
    ScriptStopRequested = [&] { return Stopped; };
    ScopeGuard Restore([] { ScriptStopRequested = nullptr; });
    struct TStopping : TRecordingInterpretator {
        bool* Flag = nullptr;
        void DoFunction(const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                        Variant& Value) override {
            TRecordingInterpretator::DoFunction(Name, P1, P2, P3, Value);
            if (Name == "STOPREPORT") *Flag = true;
        }
    } Stopping;
    Stopping.Flag = &Stopped;
    FillStrings(&Source,
                {"begin", "  a := 1;", "  StopReport;", "  a := 2;", "  while 1 = 1 do b := 1", "end"});
    Stopping.PrepareScript(&Source, &PCode, &Errors);
    ASSERT_EQ(Errors.GetCount(), 0);
    Stopping.DoScript(&PCode);
    EXPECT_EQ(Stopping.Assignments, (std::vector<AnsiString>{"a=1"}));
}

// A text growing step by step is a step the user may stop at: the stop is
// asked after an assignment of PollValueSize characters or more, however
// few steps ran.
TEST_F(ReportScript, ALongTextAssignedLetsTheUserStopTheScript) {
    TManualTickClock Clock(0, false); // no poll falls due by time
    TTickClockScope UseClock(&Clock);
    int Polls = 0;
    ScriptStopRequested = [&] { return ++Polls >= 1; };
    ScopeGuard Restore([] { ScriptStopRequested = nullptr; });
    // 2^17 characters after the 17th doubling; 2^16 after the 16th.
    Compile(std::vector<AnsiString>{"begin", "  s := 'x';", "  for i := 1 to 20 do s := s + s;", "  a := 1",
                                    "end"});
    ASSERT_EQ(Errors.GetCount(), 0);
    Run();
    EXPECT_EQ(Polls, 1);
    EXPECT_EQ(VarToStr(Value("s")).size(), size_t(1) << 16);
    EXPECT_TRUE(VarIsEmpty(Value("a"))) << "the script ended at the long text";
    EXPECT_EQ(size_t(TfrInterpretator::PollValueSize), size_t(1) << 16);
}

namespace {
constexpr UINT CancelMessage = WM_USER + 41;

// Stands for the progress window's Cancel: its message sets the flag the
// script's stop hook reads.
class TCancelTarget : public TForm {
public:
    TCancelTarget() : TForm(nullptr) {}
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CancelMessage) {
            Cancelled = true;
            return;
        }
        TForm::WndProc(Message);
    }
    bool Cancelled = false;
};

// An interpreter whose every call takes StepCost milliseconds of the clock.
struct TSlowCalls : TRecordingInterpretator {
    TManualTickClock* Clock = nullptr;
    UInt64 StepCost = 0;
    int CallCount = 0;
    void DoFunction(const AnsiString&, const Variant&, const Variant&, const Variant&,
                    Variant& Value) override {
        ++CallCount;
        Clock->Advance(StepCost);
        Value = 1;
    }
};
} // namespace

// A Cancel waits in the message queue until the script processes messages.
// However long each step takes (a long text handed to a call, a slow
// function), it is seen once a tenth of a second of the clock has passed,
// not only after ScriptStepsPerPoll steps.
TEST(ReportScriptCancel, ACancelReachesTheScriptWithinATenthOfASecond) {
    InitApplication();
    ScopeGuard Done([] { DoneApplication(); });
    for (UInt64 StepCost : {1, 30, 99, 250}) {
        SCOPED_TRACE(StepCost);
        TManualTickClock Clock(5000, false);
        TTickClockScope UseClock(&Clock);
        TCancelTarget Target;
        ScriptStopRequested = [&] { return Target.Cancelled; };
        ScopeGuard Restore([] { ScriptStopRequested = nullptr; });
        TSlowCalls I;
        I.Clock = &Clock;
        I.StepCost = StepCost;
        TStringList Source, PCode, Errors;
        FillStrings(&Source, {"while 1 = 1 do Work(s)"});
        I.PrepareScript(&Source, &PCode, &Errors);
        ASSERT_EQ(Errors.GetCount(), 0);
        PostMessageA(Target.GetHandle(), CancelMessage, 0, 0);
        I.DoScript(&PCode);
        EXPECT_TRUE(Target.Cancelled);
        // The step that passes the poll interval is the last one run.
        EXPECT_LE(Clock.Now() - 5000, std::max<UInt64>(100, StepCost));
        EXPECT_GE(I.CallCount, 1);
    }
}

// The clock is read every ScriptStepsPerClock steps of a script that calls
// nothing, and after every step that called a function (a call may take
// long: the Cancel test above).
TEST_F(ReportScript, TheClockIsReadEveryFewHundredStepsAndAfterCalls) {
    struct TCountingClock : TTickClock {
        UInt64 Now() override {
            ++Reads;
            return 1000;
        }
        void Sleep(Cardinal) override {}
        int Reads = 0;
    } Clock;
    TTickClockScope UseClock(&Clock);
    constexpr int PerClock = TfrInterpretator::ScriptStepsPerClock;
    // Three steps a round without the call (test, assignment, jump back),
    // four with it.
    const struct {
        const char* Name;
        const char* Loop;
        int LeastReads, MostReads;
    } Cases[] = {
        {"no calls", "while i < 10000 do i := i + 1", 3 * 10000 / PerClock, 3 * 10000 / PerClock + 2},
        {"a call in every round", "while i < 1000 do begin Work(i); i := i + 1 end", 1000,
         1000 + 4 * 1000 / PerClock + 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Clock.Reads = 0;
        I.Assignments.clear();
        Compile(std::vector<AnsiString>{"begin", "  i := 0;", AnsiString("  ") + C.Loop, "end"});
        ASSERT_EQ(Errors.GetCount(), 0);
        Run();
        EXPECT_LE(Clock.Reads, C.MostReads);
        EXPECT_GE(Clock.Reads, C.LeastReads);
    }
}

TEST_F(ReportScript, FindFunctionCalls) {
    Compile("begin a := SUM([x]) + 1; if MAX(y) > 0 then SUM(z); b := 2 end");
    TStringList Match, Found;
    Match.Add("SUM");
    Match.Add("MAX");
    I.FindFunctionCalls(&PCode, &Match, nullptr, &Found);
    ASSERT_EQ(Found.GetCount(), 3);
    EXPECT_EQ(Found.Get(0), "SUM([x])");
    EXPECT_EQ(Found.Get(1), "MAX(y)");
    EXPECT_EQ(Found.Get(2), "SUM(z)");
}

} // namespace

// Tabs are blanks to the compiler: they part words, keywords and
// operators, and one inside a quoted constant is a blank in its value.
TEST_F(ReportScript, TabsAreBlanks) {
    const struct {
        const char* Text;
        const char* Name;
        const char* Expected;
    } Cases[] = {
        {"begin\ta\t:=\t'x\ty';\tb\t:=\t1\tend", "a", "x y"},
        {"begin\ta\t:=\t'x\ty';\tb\t:=\t1\tend", "b", "1"},
        {"begin\tif\t1\t=\t1\tthen\tc\t:=\t2\telse\tc\t:=\t3\tend", "c", "2"},
        {"begin\ti\t:=\t0;\twhile\ti\t<\t3\tdo\ti\t:=\ti\t+\t1\tend", "i", "3"},
        {"\tbegin\n\tfor\tk\t:=\t1\tto\t2\tdo\tn\t:=\tk\t*\t10\nend", "n", "20"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        I.Values.clear();
        std::vector<AnsiString> Lines;
        AnsiString Text = C.Text;
        for (size_t Start = 0, End;; Start = End + 1) {
            End = Text.find('\n', Start);
            Lines.push_back(Text.substr(Start, End == AnsiString::npos ? AnsiString::npos : End - Start));
            if (End == AnsiString::npos) break;
        }
        EXPECT_EQ(Compile(Lines), "");
        for (Integer L = 0; L < PCode.GetCount(); ++L)
            EXPECT_EQ(PCode.Get(L).find('\t'), AnsiString::npos) << L;
        Run();
        EXPECT_EQ(VarToStr(Value(C.Name)), C.Expected);
    }
}

// The word operators and the signs in script expressions: MOD, AND and OR
// bind as * and / do (tighter than comparisons), NOT and the signs apply to
// what follows them.
TEST_F(ReportScript, WordOperatorsAndSigns) {
    const struct {
        const char* Expression;
        const char* Expected;
    } Cases[] = {
        {"7 mod 3", "1"},
        {"10 mod 4 * 3", "6"},
        {"-7 mod 3", "-1"},
        {"6 and 3", "2"},
        {"6 or 3", "7"},
        {"6 AND 3 OR 8", "10"},
        {"true and false", "False"},
        {"true or false", "True"},
        {"0 = 0 or 1", "0"},
        {"(0 = 0) or (1 = 2)", "1"},
        {"(1 < 2) and (3 < 4)", "1"},
        {"not 0", "1"},
        {"not 5", "0"},
        {"NOT (1 = 2)", "1"},
        {"not 1 + 1", "1"},
        {"-5 + 2", "-3"},
        {"+4", "4"},
        {"2 - -3", "5"},
        {"-(2 + 3) * 2", "-10"},
        {"- 2 * 3", "-6"},
        {"3 * -2", "-6"},
        {"x + -x", "0"},
        {"-x", "-4"},
        {"not x", "0"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Expression);
        I.Values.clear();
        I.Values["X"] = 4;
        EXPECT_EQ(Compile(AnsiString("begin r := ") + C.Expression + " end"), "");
        Run();
        EXPECT_EQ(VarToStr(Value("r")), C.Expected);
    }
    // In conditions too.
    I.Values.clear();
    I.Values["A"] = 2;
    EXPECT_EQ(Compile("begin if not (a = 1) and (a mod 2 = 0) then r := 1 else r := 2 end"), "");
    Run();
    EXPECT_EQ(VarToStr(Value("r")), "1");
}

// The six comparisons of a script expression, each one word of the
// condition's extent, binding looser than the arithmetic on both sides.
TEST_F(ReportScript, Comparisons) {
    const struct {
        const char* Condition;
        bool Holds;
    } Cases[] = {
        {"x >= 4", true}, {"x >= 5", false},   {"x <= 4", true},        {"x <= 3", false},
        {"x <> 3", true}, {"x <> 4", false},   {"x < 5", true},         {"x < 4", false},
        {"x = 4", true},  {"x = 2 + 2", true}, {"x > 3", true},         {"x > 4", false},
        {"x+1>=5", true}, {"x*2<>8", false},   {"'ab' <> 'ab'", false}, {"2 * x - 1 > x + 2", true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Condition);
        I.Values.clear();
        I.Values["X"] = 4;
        EXPECT_EQ(Compile(AnsiString("begin if ") + C.Condition + " then r := 1 else r := 2 end"), "");
        Run();
        EXPECT_EQ(VarToStr(Value("r")), C.Holds ? "1" : "2");
    }
}

// Labels belong to the script that defines them: a later script's goto to
// a label only an earlier script defined ends that script.
TEST_F(ReportScript, LabelsAreThoseOfTheScriptCompiled) {
    EXPECT_EQ(Compile("begin 5: a := 1 end"), "");
    EXPECT_EQ(Compile("begin b := 1; goto 5; b := 2 end"), "");
    Run();
    EXPECT_EQ(I.Assignments, std::vector<AnsiString>{"b=1"});
}

// A number constant may carry a decimal point; its fraction is kept.
TEST_F(ReportScript, NumbersWithADecimalPoint) {
    const struct {
        const char* Text;
        const char* Name;
        double Expected;
    } Cases[] = {
        {"begin x := 1.5 end", "x", 1.5},
        {"begin y := 10.25 * 2 end", "y", 20.5},
        {"begin z := 0.5 + 0.25 end", "z", 0.75},
        {"begin if 2.5 > 2 then w := 1 else w := 0 end", "w", 1.0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        I.Values.clear();
        EXPECT_EQ(Compile(C.Text), "");
        Run();
        const Variant V = Value(C.Name);
        ASSERT_FALSE(VarIsEmpty(V));
        EXPECT_DOUBLE_EQ(V.AsDouble(), C.Expected);
    }
}
