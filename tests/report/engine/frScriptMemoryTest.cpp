// What the scripts of a build hold is bounded: values kept under names and
// lines added to objects' memos count together against one budget, a name
// assigned again or a list cleared gives its bytes back, and a script that
// would hold more ends the build with a script error that says so.
#include "report/engine/frScriptMemory.h"

#include "ReportBuildSupport.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

class ScriptMemory : public ReportBuild {
protected:
    void SetUp() override {
        ReportBuild::SetUp();
        ScriptMemoryLimit = UInt64(1) << 20; // small values show the rule as well as large ones
        frLibraryValues()->Clear();
    }
    void TearDown() override {
        ScriptMemoryLimit = UInt64(64) << 20;
        frScriptMemory::Reset();
        frLibraryValues()->Clear();
        ReportBuild::TearDown();
    }
};

// s is 32 KiB after 12 doublings (a memo line prints up to 64 KiB); 40 of
// them are 1.25 MiB, past the 1 MiB budget of these tests.
AnsiString Script(const AnsiString& Loop) {
    return "begin\r\n  s := 'xxxxxxxx';\r\n  i := 0;\r\n  while i < 12 do\r\n  begin\r\n    s := s + s;\r\n"
           "    i := i + 1\r\n  end;\r\n  n := 0;\r\n  while n < 40 do\r\n  begin\r\n" +
           Loop + ";\r\n    n := n + 1\r\n  end\r\nend";
}

TEST_F(ScriptMemory, WhatTheScriptsOfABuildHoldIsBounded) {
    const struct {
        const char* Name;
        AnsiString Loop;
        bool Exhausted;
    } Cases[] = {
        {"lines added to a memo", "    Memo1.Memo.Add(s)", true},
        {"values kept under different names", "    A[n] := s", true},
        {"empty lines count too",
         "    Memo1.Memo.Add(''); Memo1.Memo.Add(''); Memo1.Memo.Add('');"
         " j := 0; while j < 1000 do begin Memo1.Memo.Add(''); j := j + 1 end",
         true},
        {"one name assigned again and again", "    v := s", false},
        {"one array item assigned again and again", "    A[1] := s", false},
        {"a memo cleared before each line", "    Memo1.Memo.Clear; Memo1.Memo.Add(s)", false},
        {"a memo's last line deleted after each line", "    Memo1.Memo.Add(s); Memo1.Memo.Delete(0)", false},
        {"a memo's line replaced again and again", "    if n = 0 then Memo1.Memo.Add(''); Memo1.Memo[0] := s",
         false},
        {"a memo assigned as a whole", "    Memo1.Memo := s", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Page->Clear();
        frLibraryValues()->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1")->Script->SetText(Script(C.Loop));
        AddMemo("Memo1", 0, 40, 100, 18, "");
        AddMemo("M", 0, 40, 100, 18, "[n]");
        const bool Built = Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        const bool Said = Report->ErrorText.find("Script memory exhausted") != AnsiString::npos;
        EXPECT_EQ(Said, C.Exhausted) << Report->ErrorText.substr(0, 200);
        EXPECT_EQ(Built, !C.Exhausted) << Report->ErrorText.substr(0, 200);
        const Integer Rounds = frLibraryValues()->GetVariable("n").AsInteger();
        if (C.Exhausted)
            EXPECT_LT(Rounds, 40);
        else
            EXPECT_EQ(Rounds, 40);
        EXPECT_LE(frScriptMemory::Held(), ScriptMemoryLimit);
    }
}

// Each build starts from nothing: what one build's scripts held does not
// count against the next.
TEST_F(ScriptMemory, EachBuildHasItsOwnBudget) {
    AddBand(btMasterData, 40, 20, "Master", "1")->Script->SetText(Script("    A[n mod 5] := s"));
    AddMemo("M", 0, 40, 100, 18, "[n]");
    for (int Build = 0; Build < 3; ++Build) {
        SCOPED_TRACE(Build);
        EXPECT_TRUE(Report->PrepareReportPages()) << Report->ErrorText.substr(0, 200);
        Page = Pages->GetPage(0);
        EXPECT_GT(frScriptMemory::Held(), UInt64(5) << 15);
    }
}

// The book itself: a store past the limit is refused before it counts.
TEST_F(ScriptMemory, AStorePastTheLimitIsRefusedBeforeItCounts) {
    frScriptMemory::Reset();
    const AnsiString Half(UInt64(1) << 19, 'x');
    TStringList L;
    frScriptMemory::AddLine(&L, Half);
    EXPECT_EQ(frScriptMemory::Held(), Half.size() + ScriptItemOverhead);
    EXPECT_THROW(frScriptMemory::Assign("v", Variant(Half + Half)), EParserError);
    EXPECT_EQ(frScriptMemory::Held(), Half.size() + ScriptItemOverhead);
    frScriptMemory::ListReplaced(&L);
    EXPECT_EQ(frScriptMemory::Held(), 0u);
    frScriptMemory::Assign("v", Variant(Half));
    frScriptMemory::Assign("V", Variant(AnsiString("y")));
    EXPECT_EQ(frScriptMemory::Held(), 1 + 1 + ScriptItemOverhead);
}

// A line that assigns the same size again is not charged again, unless
// something held changed since: here each name's long text comes back on
// the last round, after another line made it a number, and the 40 texts
// pass the budget.
TEST_F(ScriptMemory, ANameChargedBeforeIsChargedAgainOnceAnotherLineChangedIt) {
    AnsiString Body;
    for (int K = 1; K <= 40; ++K)
        Body += "    if n > 0 then x" + IntToStr(K) + " := s;\r\n    if n < 2 then x" + IntToStr(K) +
                " := 0;\r\n";
    AddBand(btMasterData, 40, 20, "Master", "1")
        ->Script->SetText(
            "begin\r\n  s := 'xxxxxxxx';\r\n  i := 0;\r\n  while i < 12 do\r\n  begin\r\n"
            "    s := s + s;\r\n    i := i + 1\r\n  end;\r\n  n := 0;\r\n  while n < 3 do\r\n  begin\r\n" +
            Body + "    n := n + 1\r\n  end\r\nend");
    AddMemo("M", 0, 40, 100, 18, "[n]");
    EXPECT_FALSE(Report->PrepareReportPages());
    Page = Pages->GetPage(0);
    EXPECT_NE(Report->ErrorText.find("Script memory exhausted"), AnsiString::npos)
        << Report->ErrorText.substr(0, 200);
    EXPECT_EQ(frLibraryValues()->GetVariable("n").AsInteger(), 2) << "refused on the last round";
    EXPECT_LE(frScriptMemory::Held(), ScriptMemoryLimit);
}

// A line deleted gives its text and its share back; a line replaced counts
// the new text in place of the old one.
TEST_F(ScriptMemory, ALineDeletedOrReplacedGivesItsBytesBack) {
    frScriptMemory::Reset();
    TStringList L;
    const AnsiString A(1000, 'a'), B(10, 'b');
    frScriptMemory::AddLine(&L, A);
    frScriptMemory::AddLine(&L, B);
    EXPECT_EQ(frScriptMemory::Held(), A.size() + B.size() + 2 * ScriptItemOverhead);
    frScriptMemory::RemoveLine(&L, A);
    EXPECT_EQ(frScriptMemory::Held(), B.size() + ScriptItemOverhead);
    frScriptMemory::ReplaceLine(&L, B, A);
    EXPECT_EQ(frScriptMemory::Held(), A.size() + ScriptItemOverhead);
    frScriptMemory::ReplaceLine(&L, A, B);
    EXPECT_EQ(frScriptMemory::Held(), B.size() + ScriptItemOverhead);
    frScriptMemory::RemoveLine(&L, B);
    EXPECT_EQ(frScriptMemory::Held(), 0u);
    // Lines replaced over and over stay within a budget that holds one.
    ScriptMemoryLimit = 4 * (A.size() + ScriptItemOverhead);
    frScriptMemory::AddLine(&L, A);
    for (int I = 0; I < 100; ++I)
        frScriptMemory::ReplaceLine(&L, A, A);
    EXPECT_EQ(frScriptMemory::Held(), A.size() + ScriptItemOverhead);
}

} // namespace
