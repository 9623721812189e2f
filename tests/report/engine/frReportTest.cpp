/*
 * Checks how a report turns names, script calls and format references into values and text. A
 * fixture builds a new TfrReport for each test, gives it a one-page set of views and activates it,
 * which connects it to the global hooks that the interpreter and parser call. The tests then pass
 * expression text through GetValue, GetFormattedValue or DoFunction and look at the returned
 * value, the views or the variable stores. Globals such as CurView, PageIndex and
 * CollectAggregates steer the evaluation, so they are set before a call and have to be put back
 * for the next test.
 */
#include "report/engine/frReport.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/Interpretator.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frParser.h"
#include "report/engine/frVariables.h"
#include "report/engine/frView.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Stands in for a report's pages with a single page. GetObjects ignores the page index and appends
// raw pointers to Out without clearing it; the views stay owned by this object.
class TTestPages : public TfrPagesBase {
public:
    Integer GetCount() const override { return 1; }
    void GetObjects(Integer, std::vector<TfrView*>& Out) const override {
        for (auto& V : Views)
            Out.push_back(V.get());
    }
    std::vector<std::unique_ptr<TfrView>> Views;
};

class ReportComponent : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        Report = std::make_unique<TfrReport>();
        Report->SetName("Report1");
        // The fixture never deletes this object. It hands it to the report and keeps the raw
        // pointer so that Add can put views on the page.
        Pages = new TTestPages;
        Report->SetPages(Pages);
        Report->Activate();
        // These globals outlive a test, and some tests below change them without restoring them,
        // so each test starts from known values.
        PageIndex = 0;
        CollectAggregates = false;
        EvaluatingName.clear();
    }
    void TearDown() override {
        // CurView may still point at a view the test created, so it is cleared before the report
        // is released.
        CurView = nullptr;
        Report.reset();
        // The hooks are emptied after the report has gone, so one that a test left behind cannot
        // be called by a later test.
        for (auto* Hook : {&frFindReportObject})
            *Hook = nullptr;
        frFindReportPage = nullptr;
        frBeforePrint = nullptr;
        ReportAssignValue = nullptr;
        ReportGlobals::TearDown();
    }
    // The returned pointer stays good while more views are added: the vector may move its
    // unique_ptr elements, but the views themselves do not move.
    TfrView* Add(const AnsiString& Name) {
        Pages->Views.push_back(std::make_unique<TfrView>());
        Pages->Views.back()->Name = Name;
        return Pages->Views.back().get();
    }
    Variant Value(const AnsiString& Name) {
        Variant V;
        Report->GetValue(Name, V);
        return V;
    }
    AnsiString Formatted(const AnsiString& Reference) {
        AnsiString Text;
        Report->GetFormattedValue(Reference, Text);
        return Text;
    }
    std::unique_ptr<TfrReport> Report;
    TTestPages* Pages = nullptr;
};

TEST_F(ReportComponent, Construction) {
    EXPECT_EQ(Report->FileName, "Untitled");
    EXPECT_EQ(Report->InfoGenerator, 88);
    EXPECT_TRUE(Report->ModalPreview);
    EXPECT_EQ(Report->DefaultCopies, 1);
    TfrView* M = Add("Memo1");
    // Objects are found without regard to case, so "MEMO1" finds "Memo1"; an unknown name gives a
    // null pointer.
    EXPECT_EQ(Report->FindObject("MEMO1"), M);
    EXPECT_EQ(Report->FindObject("Memo2"), nullptr);
}

TEST_F(ReportComponent, TheDictionaryComesBeforeSpecialNames) {
    PageIndex = 2;
    EXPECT_EQ(Value("PAGE#").AsInteger(), 3);
    // PageIndex counts from zero, so index 2 reads as page 3. A dictionary entry of the same name
    // wins over that, and its text is evaluated as an expression: "40+2" gives 42.
    Report->Dictionary->Variables->SetVariable("PAGE#", AnsiString("40+2"));
    EXPECT_EQ(Value("PAGE#").AsInteger(), 42);
}

TEST_F(ReportComponent, SpecialNamesAreComparedWithCase) {
    PageIndex = 4;
    std::vector<AnsiString> Asked;
    // The handler records the name but assigns no value, so the lookup carries on past it. That is
    // how one request can show up here twice.
    Report->OnGetValue = [&](const AnsiString& Name, Variant&) { Asked.push_back(Name); };
    // "Page#" is no special name: it is evaluated, and the evaluator hands
    // the bare name back upper-cased.
    EXPECT_EQ(Value("Page#").AsInteger(), 5);
    EXPECT_EQ(Asked, (std::vector<AnsiString>{"Page#", "PAGE#"}));
}

TEST_F(ReportComponent, BuildStateAndReportInformation) {
    // The fixture's SetUp does not reset TotalPageCount, so the guard does it when the test body
    // is left.
    ScopeGuard Reset([] {
        TotalPageCount = 0;
        PageIndex = 0;
    });
    BuildDate = EncodeDate(2024, 3, 9);
    BuildTime = EncodeTime(9, 5, 7, 0);
    TotalPageCount = 12;
    Report->InfoAuthor = "Ann";
    Report->InfoVersionBuild = "77";
    Report->InfoCreated = EncodeDate(2020, 1, 2);
    struct Case {
        const char* Name;
        Variant Expected;
    };
    const Case Cases[] = {
        {"DATE", VarFromDateTime(BuildDate)},
        {"TIME", VarFromDateTime(BuildTime)},
        {"TOTALPAGES", 12},
        {"REPORTAUTOR", AnsiString("Ann")},
        {"VBUILD", AnsiString("77")},
        {"REPORTDATE", VarFromDateTime(EncodeDate(2020, 1, 2))},
    };
    for (const Case& C : Cases) {
        // Every page of one build sees the same values.
        for (Integer Page : {0, 1}) {
            PageIndex = Page;
            // Both sides are turned into strings, so one loop can compare dates, integers and
            // text.
            EXPECT_EQ(VarToStr(Value(C.Name)), VarToStr(C.Expected)) << C.Name;
        }
    }
    frLibraryValues()->SetVariable("N", 5);
    Variant V;
    // DEC takes the name of the variable, not its value, and writes the result back: N goes from 5
    // to 4.
    Report->DoFunction("DEC", "N", "", "", V);
    EXPECT_EQ(frLibraryValues()->GetVariable("N").AsInteger(), 4);
}

TEST_F(ReportComponent, SelfReference) {
    // An unknown name raises an error in normal evaluation. While aggregates are being collected,
    // the same name yields 0 instead.
    try {
        Value("X");
        ADD_FAILURE();
    } catch (const EParserError& E) {
        EXPECT_EQ(E.GetMessage(), "Undefined symbol \"X\"");
    }
    CollectAggregates = true;
    EXPECT_EQ(Value("X").AsInteger(), 0);
}

TEST_F(ReportComponent, ObjectPropertiesAndConstants) {
    TfrView* M = Add("Memo1");
    M->Width = 77;
    EXPECT_EQ(Value("Memo1.Width").AsInteger(), 77);
    EXPECT_EQ(Value("clRed").AsInteger(), 0xFF);
    CurView = M;
    EXPECT_EQ(Value("CALCWIDTH").AsInteger(), 77);
    TfrMemoView Text;
    Text.Memo->Add("wide enough text");
    CurView = &Text;
    // A plain view answers CALCWIDTH with its Width. A memo answers with the measured width of its
    // text plus 6, so a text measuring 100 would give 106.
    EXPECT_EQ(Value("CALCWIDTH").AsInteger(), Text.MeasureText("wide enough text") + 1 + 2 * 2 + 1);
    // Text is a local object, so CurView is moved off it before it goes out of scope.
    CurView = M;
    // Assignments from scripts reach properties; unknown names the library.
    frInterpreter()->SetValue("Memo1.Left", 12);
    EXPECT_EQ(M->Left, 12);
    frInterpreter()->SetValue("Fresh", 3);
    EXPECT_EQ(frLibraryValues()->GetVariable("Fresh").AsInteger(), 3);
    // The name has to exist in the dictionary first: the assignment below then updates that entry,
    // whereas "Fresh" above went to the library variables.
    Report->Dictionary->Variables->SetVariable("Dict", AnsiString("1"));
    frInterpreter()->SetValue("Dict", 9);
    EXPECT_EQ(Report->Dictionary->Variables->GetVariable("Dict").AsInteger(), 9);
}

TEST_F(ReportComponent, Arrays) {
    Variant V;
    // An array element is kept as an ordinary library variable whose name joins the array name and
    // the index. An element that was never set reads as Null, as index 2 shows.
    Report->DoFunction("SETARRAY", "A", "1", "5", V);
    EXPECT_EQ(frLibraryValues()->GetVariable("Arr_A_1").AsInteger(), 5);
    Report->DoFunction("GETARRAY", "A", "1", "", V);
    EXPECT_EQ(V.AsInteger(), 5);
    Report->DoFunction("GETARRAY", "A", "2", "", V);
    EXPECT_TRUE(VarIsNull(V));
    TfrView* M = Add("Memo1");
    M->Memo->Add("a");
    M->Memo->Add("b");
    // When the name refers to a memo's text, the index selects a line, counted from zero, so index
    // 1 replaces "b". The value is an expression, which is why the text z needs its own quotes.
    Report->DoFunction("SETARRAY", "Memo1.Memo", "1", "'z'", V);
    EXPECT_EQ(M->Memo->Get(1), "z");
    Report->DoFunction("GETARRAY", "Memo1.Memo", "0", "", V);
    EXPECT_EQ(VarToStr(V), "a");
}

TEST_F(ReportComponent, ProceduresAndMethods) {
    TfrView* M = Add("Memo1");
    Variant V;
    // Object and method names match in any case. The argument is evaluated, so the memo receives x
    // without the quotes, and GetText ends the line with CR LF.
    Report->DoFunction("MEMO1.MEMO.ADD", "'x'", "", "", V);
    EXPECT_EQ(M->Memo->GetText(), "x\r\n");
    Report->DoFunction("Memo1.Hide", "", "", "", V);
    EXPECT_EQ(M->Visible, 0);
    // A bare method name is the active object's.
    TfrView* Other = Add("Memo2");
    CurView = Other;
    Report->DoFunction("HIDE", "", "", "", V);
    EXPECT_EQ(Other->Visible, 0);
    Report->DoFunction("SHOW", "", "", "", V);
    // Visible counts as shown for any nonzero value, so the test does not ask for a particular
    // one.
    EXPECT_NE(Other->Visible, 0);
    EXPECT_EQ(M->Visible, 0);
    CurView = nullptr;
    frLibraryValues()->SetVariable("N", 1);
    Report->DoFunction("INC", "N", "", "", V);
    EXPECT_EQ(frLibraryValues()->GetVariable("N").AsInteger(), 2);
    Report->DoFunction("STOPREPORT", "", "", "", V);
    EXPECT_TRUE(Report->StopRequested);
    bool Asked = false;
    // A function name the report does not handle itself reaches this handler, and what it puts in
    // Val becomes the result of DoFunction.
    Report->OnUserFunction = [&](const AnsiString& Name, const Variant&, const Variant&, const Variant&,
                                 Variant& Val) {
        Asked = Name == "MINE";
        Val = 7;
    };
    Report->DoFunction("MINE", "", "", "", V);
    EXPECT_TRUE(Asked);
    EXPECT_EQ(V.AsInteger(), 7);
}

TEST_F(ReportComponent, ReferenceFormats) {
    frLibraryValues()->SetVariable("DAY", VarFromDateTime(EncodeDate(2024, 3, 9)));
    struct Case {
        const char* Reference;
        const char* Text;
    };
    // The part after " #" is the format. In "N0,2" the comma becomes the decimal separator and 2
    // the number of decimals, giving "1234,50", while "N#,##0.00" is used as a mask. For "BNo;Yes"
    // the first word stands for false and the second for true.
    const Case Cases[] = {
        {"1234.5 #N0,2", "1234,50"}, {"1234.5 #N#,##0.00", "1,234.50"},
        {"1234.5 #2", "1235"},       {"1=1 #BNo;Yes", "Yes"},
        {"1=2 #BNo;Yes", "No"},      {"DAY #Ddd.mm.yyyy", "09.03.2024"},
        {"'plain'", "plain"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Formatted(C.Reference), C.Text) << C.Reference;
        // DecimalSeparator is global, so a format that uses a comma must leave the point in place
        // for whatever is formatted next.
        EXPECT_EQ(DecimalSeparator, '.') << C.Reference;
    }
}

TEST_F(ReportComponent, PredefinedFormatWords) {
    // Packs a format into one integer: kind from bit 24, sub-format from bit 16, decimals from bit
    // 8, separator in the low byte. Word(1, 1, 2, ',') is 0x0101022C. The cast to Byte keeps a
    // negative char from spreading its sign over the upper fields.
    auto Word = [](Integer Kind, Integer Sub, Integer Decimals, char Separator) {
        return Kind << 24 | Sub << 16 | Decimals << 8 | Integer(Byte(Separator));
    };
    const Variant Number = 1234.5, Day = VarFromDateTime(EncodeDate(2024, 3, 9)),
                  Clock = VarFromDateTime(EncodeTime(9, 5, 7, 0));
    struct Case {
        Variant Value;
        Integer Format;
        const char* Text;
    };
    // For numbers, sub-formats 0 and 2 drop trailing zeros despite the 2 decimals asked for, while
    // 1 and 3 pad to "50". The two numeric date formats put the month first, so 9 March reads
    // "03.09".
    const Case Cases[] = {
        {Number, Word(0, 0, 2, '.'), "1234.5"},
        {Number, Word(1, 0, 2, '.'), "1234.5"},
        {Number, Word(1, 1, 2, ','), "1234,50"},
        {Number, Word(1, 2, 2, '.'), "1,234.5"},
        {Number, Word(1, 3, 2, '.'), "1,234.50"},
        {Day, Word(2, 0, 0, '.'), "03.09.24"},
        {Day, Word(2, 1, 0, '.'), "03.09.2024"},
        {Day, Word(2, 2, 0, '.'), "9 Mar 2024"},
        {Clock, Word(3, 0, 0, '.'), "09:05:07"},
        {Clock, Word(3, 1, 0, '.'), "9:05:07"},
        {Clock, Word(3, 2, 0, '.'), "09:05"},
        {Clock, Word(3, 3, 0, '.'), "9:05"},
        {true, Word(4, 0, 0, '.'), "1"},
        {false, Word(4, 0, 0, '.'), "0"},
        {true, Word(4, 1, 0, '.'), "Yes"},
        {false, Word(4, 1, 0, '.'), "No"},
        {true, Word(4, 2, 0, '.'), "x"},
        {false, Word(4, 2, 0, '.'), "_"},
        {true, Word(4, 3, 0, '.'), "True"},
        {false, Word(4, 3, 0, '.'), "False"},
        // Nothing to show, and a value the format cannot take.
        {Variant(), Word(1, 1, 2, '.'), ""},
        {Null(), Word(1, 1, 2, '.'), ""},
        {AnsiString("  "), Word(1, 1, 2, '.'), ""},
        {AnsiString("abc"), Word(1, 1, 2, ','), "abc"},
        {AnsiString("abc"), Word(4, 1, 0, '.'), "abc"},
    };
    for (const Case& C : Cases) {
        // Starts with old text to prove that the result is always overwritten, even when it is
        // empty.
        AnsiString Text = "stale";
        TfrReport::ApplyDisplayFormat(C.Value, C.Format, Text, "");
        EXPECT_EQ(Text, C.Text) << std::hex << C.Format << " " << VarToStr(C.Value);
        EXPECT_EQ(DecimalSeparator, '.');
    }
}

TEST_F(ReportComponent, HideZeros) {
    TfrView* M = Add("Memo1");
    // With this bit set on the active view, a numeric zero is shown as nothing. The quoted '0' is
    // text and stays, and so does 0.5.
    M->Flags |= 0x40;
    CurView = M;
    EXPECT_EQ(Formatted("0"), "");
    EXPECT_EQ(Formatted("0.5"), "0.5");
    EXPECT_EQ(Formatted("'0'"), "0");
}

TEST_F(ReportComponent, CalculationErrorText) {
    TfrView* M = Add("Memo1");
    M->Memo->Add("[X]");
    CurView = M;
    // The object name and memo text in the message come from CurView. The call stores the message
    // in globals and also asks the report to stop.
    Report->FormatCalcError("boom");
    EXPECT_TRUE(ErrorFlag);
    EXPECT_EQ(ErrorStr, "An error occured during calculating\r[X]\r\rReport: Report1\rObject: Memo1\r\rboom");
    EXPECT_TRUE(Report->StopRequested);
    ErrorFlag = false;
    // Without a view, both the memo text and the "Object:" line are left out.
    EXPECT_EQ(frCalcErrorText("R", nullptr, "m"), "An error occured during calculating\r\rReport: R\r\rm");
}

// A memo of many or long lines stands in the message shortened: its first
// ten lines, each cut after 100 characters, "..." where something is left out.
TEST_F(ReportComponent, TheCalculationErrorShowsAtMostTenLinesOfAHundredCharacters) {
    TfrView* M = Add("Memo1");
    const struct {
        const char* Name;
        std::vector<AnsiString> Lines;
        AnsiString Shown; // between the first text and the report's name
    } Cases[] = {
        {"two short lines", {"[A]", "[B]"}, "\r[A]\r[B]"},
        {"a line of 100", {AnsiString(100, 'a')}, "\r" + AnsiString(100, 'a')},
        {"a line of 101", {AnsiString(101, 'a')}, "\r" + AnsiString(100, 'a') + "..."},
        {"ten lines", std::vector<AnsiString>(10, "x"), "\rx\rx\rx\rx\rx\rx\rx\rx\rx\rx"},
        {"eleven lines", std::vector<AnsiString>(11, "x"), "\rx\rx\rx\rx\rx\rx\rx\rx\rx\rx\r..."},
        {"a thousand lines of 32 KiB", std::vector<AnsiString>(1000, AnsiString(32768, 'b')), ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        M->Memo->Clear();
        for (const AnsiString& L : C.Lines)
            M->Memo->Add(L);
        AnsiString Shown = C.Shown;
        // The big case leaves Shown empty in the table and is picked out by its line count. Its
        // text is built here: ten lines of 100 characters, each with "...", then a last "..." for
        // the other 990 lines.
        if (C.Lines.size() == 1000) {
            for (int I = 0; I < 10; ++I)
                Shown += "\r" + AnsiString(100, 'b') + "...";
            Shown += "\r...";
        }
        EXPECT_EQ(frCalcErrorText("Report1", M, "boom"), "An error occured during calculating" + Shown +
                                                             "\r\rReport: Report1\rObject: Memo1\r\rboom");
    }
}

TEST_F(ReportComponent, AReportTakesBackOnlyItsOwnHooksWhenItGoes) {
    TfrView* M = Add("Memo1");
    auto Other = std::make_unique<TfrReport>();
    Other->SetPages(new TTestPages);
    Other->Activate();
    // Activating again takes the hooks back from Other, so by the time Other is destroyed none of
    // them belongs to it any more.
    Report->Activate();
    // The other report's hooks were replaced: its going leaves this one's.
    Other.reset();
    // The next statement calls this hook, so the test stops here if it is empty.
    ASSERT_TRUE(frFindReportObject);
    EXPECT_EQ(frFindReportObject("Memo1"), M);
    EXPECT_TRUE(frFindReportPage);
    EXPECT_TRUE(frBeforePrint);
    EXPECT_TRUE(ReportAssignValue);
    EXPECT_TRUE(frFormatReference);
    ASSERT_NE(frParser(), nullptr);
    EXPECT_TRUE(frParser()->OnGetValue);
    EXPECT_TRUE(frParser()->OnFunction);
    EXPECT_EQ(CurReport, Report.get());

    // A hook that someone else installed after it stays.
    Integer Seen = 0;
    // This replaces one hook of the active report. Destroying the report must then empty its
    // remaining hooks and both report pointers but leave this one, and the call further down
    // proves it by raising Seen to 1.
    frFormatReference = [&Seen](const AnsiString&, AnsiString&) { ++Seen; };
    Report.reset();
    EXPECT_FALSE(frFindReportObject);
    EXPECT_FALSE(frFindReportPage);
    EXPECT_FALSE(frBeforePrint);
    EXPECT_FALSE(ReportAssignValue);
    EXPECT_FALSE(frParser()->OnGetValue);
    EXPECT_FALSE(frParser()->OnFunction);
    EXPECT_EQ(CurReport, nullptr);
    EXPECT_EQ(MasterReport, nullptr);
    ASSERT_TRUE(frFormatReference);
    AnsiString Text;
    frFormatReference("x", Text);
    EXPECT_EQ(Seen, 1);
    // The lambda holds a reference to the local Seen, so it must be removed before the test
    // returns.
    frFormatReference = nullptr;
}

} // namespace
