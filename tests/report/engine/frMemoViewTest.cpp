#include "report/engine/frMemoView.h"

#include "ReportBuildSupport.h"
#include "ReportGlobalsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frInterpretator.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frParser.h"
#include "report/engine/frProgress.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Ticks.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

const AnsiString Mark(1, frParagraphMark);

class MemoView : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        // Breaks are taken from the real faces the report's fonts map to.
        SetFixedFontMetrics(false);
        ASSERT_EQ(MapFontFace("Arial"), "Liberation Sans") << "Arial must resolve to Liberation Sans";
        Report = std::make_unique<TfrReport>();
        Report->SetName("Report1");
        Report->Activate();
        DocMode = 1;
        frVersion = 25;
        M.SetBounds(0, 0, 100, 200);
    }
    void TearDown() override {
        DocMode = 0;
        CurView = nullptr;
        frExportText = nullptr;
        Report.reset();
        ReportGlobals::TearDown();
    }
    std::vector<AnsiString> Wrap(const std::vector<AnsiString>& Lines) {
        M.ExpandedMemo->Clear();
        for (const AnsiString& L : Lines)
            M.ExpandedMemo->Add(L);
        M.WrapMemo();
        std::vector<AnsiString> Out;
        for (Integer I = 0; I < M.WrappedLines->GetCount(); ++I)
            Out.push_back(M.WrappedLines->Get(I));
        return Out;
    }
    // The smallest size at which Fits is at most Limit wide and Whole is not.
    Integer SizeWhere(const AnsiString& Fits, const AnsiString& Whole, Integer Limit) {
        for (Integer Size = 6; Size < 60; ++Size) {
            M.GetFont()->SetSize(Size);
            if (M.MeasureText(Fits) <= Limit && M.MeasureText(Whole) > Limit) return Size;
        }
        ADD_FAILURE() << "no size separates the two texts";
        return 10;
    }
    std::unique_ptr<TfrReport> Report;
    TfrMemoView M;
};

TEST_F(MemoView, WrapsAtTheLastBlankThatFits) {
    SizeWhere("abc def", "abc def ghi", 96);
    EXPECT_EQ(Wrap({"abc def ghi"}), (std::vector<AnsiString>{"abc def", "ghi" + Mark}));
    EXPECT_EQ(M.TextHeight, 2 * M.LineAdvance + 2 * M.GapY);
}

TEST_F(MemoView, LongParagraphsWrapGreedilyByWords) {
    // Words shorter than the width, one blank apart: every line takes as
    // many words as fit.
    AnsiString Text;
    std::vector<AnsiString> Words;
    for (int N = 0; N < 400; ++N) {
        AnsiString Word(size_t(1 + (N * 7) % 11), char('a' + N % 26));
        if (M.MeasureText(Word) > 96) continue;
        Text += (Words.empty() ? "" : " ") + Word;
        Words.push_back(Word);
    }
    std::vector<AnsiString> Expected;
    AnsiString Line;
    for (const AnsiString& Word : Words) {
        AnsiString Longer = Line.empty() ? Word : Line + " " + Word;
        if (!Line.empty() && M.MeasureText(Longer) > 96) {
            Expected.push_back(Line);
            Line = Word;
        } else {
            Line = Longer;
        }
    }
    Expected.push_back(Line + Mark);
    std::vector<AnsiString> Got = Wrap({Text});
    ASSERT_EQ(Got.size(), Expected.size());
    for (size_t I = 0; I < Got.size(); ++I)
        EXPECT_EQ(Got[I], Expected[I]) << I;
}

TEST_F(MemoView, CutsAnOverlongWordBeforeTheFirstCharacterThatDoesNotFit) {
    const AnsiString Word = "abcdefghijklmnopqrstuvwxyz";
    std::vector<AnsiString> Lines = Wrap({Word});
    ASSERT_GE(Lines.size(), 2u);
    AnsiString Joined;
    for (const AnsiString& L : Lines)
        Joined += L;
    EXPECT_EQ(Joined, Word + Mark);
    const AnsiString& First = Lines[0];
    EXPECT_LE(M.MeasureText(First), 96);
    EXPECT_GT(M.MeasureText(First + Word[First.size()]), 96);
}

// Letters each wider than the line (a large font in a narrow memo): each
// stands on a line of its own, and no empty line comes before the first.
TEST_F(MemoView, LettersWiderThanTheLineEachTakeALineOfTheirOwn) {
    M.GetFont()->SetSize(200);
    ASSERT_GT(M.MeasureText("x"), 96);
    EXPECT_EQ(Wrap({"xxx"}), (std::vector<AnsiString>{"x", "x", "x" + Mark}));
    EXPECT_EQ(Wrap({"ab xy"}), (std::vector<AnsiString>{"a", "b", "x", "y" + Mark}));
}

TEST_F(MemoView, BreaksLinesInsideValues) {
    EXPECT_EQ(Wrap({"a\r\nb"}), (std::vector<AnsiString>{"a" + Mark, "b" + Mark}));
    M.Flags &= ~flWordWrap;
    EXPECT_EQ(Wrap({"abc def ghi jkl mno pqr stu"}),
              (std::vector<AnsiString>{"abc def ghi jkl mno pqr stu" + Mark}));
}

TEST_F(MemoView, SyllableBreaks) {
    const AnsiString Mama = "\xCC\xC0\xCC\xC0"; // МАМА in code page 1251
    EXPECT_EQ(BreakPositions(Mama), (std::vector<Integer>{2}));
    EXPECT_EQ(BreakPositions("\xEC\xe0\xec\xe0"), (std::vector<Integer>{2})); // lower case too
    EXPECT_TRUE(BreakPositions("\xCC\xC0\xCC").empty());
    // ЖАЖА breaks the same way; its wide first letter keeps "ЖАЖ" wider
    // than "ЖА-" in any face.
    const AnsiString Word = "\xC6\xC0\xC6\xC0";
    M.Flags |= flWordBreak;
    M.GapX = 0;
    M.GetFont()->SetSize(10);
    // The word is taken from after the last blank, so it follows one.
    M.Width = M.MeasureText("a \xC6\xC0-");
    ASSERT_GT(M.MeasureText("a \xC6\xC0\xC6"), M.Width);
    EXPECT_EQ(Wrap({"a " + Word}), (std::vector<AnsiString>{"a \xC6\xC0-", "\xC6\xC0" + Mark}));
}

TEST_F(MemoView, SyllableBreaksThatDoNotFitEndAndKeepEveryCharacter) {
    // Blanks at breaks and added hyphens aside, nothing is lost.
    // A narrow memo where the scan, sent back by a break that does not fit,
    // would meet the same overflow again and again.
    const AnsiString Text = "-W \xDA\xC0\xDA.-\r\xDA"
                            "c\r- b\xE0W\xC6\xE0-\r\xC0\xC6\xC5\xC5\xDA,\r\n\xE0"
                            "dedc\xC5"
                            "c\xE0";
    M.Flags |= flWordBreak;
    M.Width = 31;
    M.GapX = 2;
    M.CharSpacing = -1;
    M.GetFont()->SetSize(13);
    const std::vector<AnsiString> Lines = Wrap({Text});
    auto Kept = [](AnsiString S) {
        S.erase(std::remove_if(S.begin(), S.end(),
                               [](char C) {
                                   return C == ' ' || C == '-' || C == '\r' || C == '\n' ||
                                          C == frParagraphMark;
                               }),
                S.end());
        return S;
    };
    AnsiString Joined;
    for (const AnsiString& L : Lines)
        Joined += L;
    EXPECT_EQ(Kept(Joined), Kept(Text));
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines.back().back(), frParagraphMark);
}

TEST_F(MemoView, JustifiedLastLineIsLeftAligned) {
    M.Alignment = frtaJustify;
    M.Memo->Add("aaa bbb ccc ddd eee fff ggg");
    std::vector<std::pair<AnsiString, Integer>> Seen;
    frExportText = [&](const TRect&, Integer X, Integer, const AnsiString& Text, Integer, TfrView*) {
        Seen.emplace_back(Text, X);
    };
    M.ExportData();
    ASSERT_GE(Seen.size(), 2u);
    for (const auto& [Text, X] : Seen)
        EXPECT_EQ(X, M.Left + M.GapX) << Text;
    EXPECT_EQ(Seen.back().first.find(frParagraphMark), AnsiString::npos);
}

TEST_F(MemoView, VerticalTextRunsUpFromTheBottomOrEndsAtTheTop) {
    M.SetBounds(10, 10, 40, 100);
    M.Memo->Add("abc");
    std::vector<std::pair<Integer, Integer>> Starts;
    frExportText = [&](const TRect&, Integer X, Integer Y, const AnsiString&, Integer Frame, TfrView*) {
        Starts.emplace_back(X, Y);
        EXPECT_EQ(Frame, 0);
    };
    const Integer Width = M.MeasureText("abc");
    struct Case {
        Integer Alignment;
        Integer Y;
    };
    // The drawing rectangle ends one pixel below the object.
    const Case Cases[] = {
        {frtaVertical, 10 + 100 + 1 - M.GapY},
        {frtaVertical | frtaRight, 10 + M.GapY + Width},
        {frtaVertical | frtaCenter, 10 + 100 + 1 - 1 - M.GapY - (100 + 1 - 2 * M.GapY - Width) / 2},
    };
    for (const Case& C : Cases) {
        Starts.clear();
        M.Alignment = C.Alignment;
        M.ExportData();
        ASSERT_EQ(Starts.size(), 1u) << C.Alignment;
        EXPECT_EQ(Starts[0], std::make_pair(10 + M.GapX, C.Y)) << C.Alignment;
    }
}

TEST_F(MemoView, ExpansionAndSuppression) {
    frLibraryValues()->SetVariable("ZERO", 0);
    struct Case {
        Word Flags;
        const char* Line;
        const char* Text;
    };
    const Case Cases[] = {
        {0, "[1+2] items", "3 items\r\n"}, {flTextOnly, "[1+2] items", "[1+2] items\r\n"},
        {flHideZeros, "[ZERO]", "\r\n"},   {flHideZeros, "['0']", "0\r\n"},
        {flHideZeros, "[0.5]", "0.5\r\n"},
    };
    for (const Case& C : Cases) {
        M.Flags = flStretched | flWordWrap | C.Flags;
        M.Memo->SetText(C.Line);
        CurView = &M;
        M.ExpandMemo();
        EXPECT_EQ(M.ExpandedMemo->GetText(), C.Text) << C.Line;
    }
}

// The lines of a prepared record that Print wrote after its kind byte.
std::vector<AnsiString> PrintedLines(TMemoryStream& S) {
    S.SetPosition(0);
    EXPECT_EQ(ReadStreamByte(&S), gtMemo);
    TfrMemoView Back;
    Back.StreamMode = 1;
    Back.LoadFromStream(&S);
    std::vector<AnsiString> Lines;
    for (Integer I = 0; I < Back.Memo->GetCount(); ++I)
        Lines.push_back(Back.Memo->Get(I));
    return Lines;
}

TEST_F(MemoView, ABlobFieldAndTheBeforePrintEventGiveTheText) {
    TArrayDataSet Table(nullptr);
    Table.GetFieldDefs()->Add("M", ftMemo);
    Table.GetFieldDefs()->Add("I", ftInteger);
    Table.AddRow({});
    Table.Rows()[0].Cells[0] = {false, "first\r\nsecond"};
    Table.Rows()[0].Cells[1] = {false, "7"};
    Table.Open();
    std::vector<std::pair<AnsiString, TfrView*>> Seen;
    Report->OnBeforePrint = [&](TStringList* Lines, TfrView* View) {
        Seen.emplace_back(Lines->GetText(), View);
    };
    M.Memo->Add("[1+1]");
    M.StreamMode = 1;
    M.BlobDataSet = &Table;
    struct Case {
        const char* Field;
        const char* SeenText;
        std::vector<AnsiString> Printed;
    };
    const Case Cases[] = {
        // A blob field replaces the text, which is then not expanded.
        {"M", "first\r\nsecond\r\n", {"first", "second"}},
        // Another field loads nothing: the text is expanded as usual.
        {"I", "[1+1]\r\n", {"2"}},
        {"NONE", "[1+1]\r\n", {"2"}},
    };
    for (const Case& C : Cases) {
        Seen.clear();
        M.BlobFieldName = C.Field;
        TMemoryStream S;
        M.Print(&S);
        ASSERT_EQ(Seen.size(), 1u) << C.Field;
        EXPECT_EQ(Seen[0].first, C.SeenText) << C.Field;
        EXPECT_EQ(Seen[0].second, &M);
        EXPECT_EQ(PrintedLines(S), C.Printed) << C.Field;
    }
}

// The height calculation runs the before-print step with or without a
// handler: a blob field's text replaces the lines and is not expanded.
TEST_F(MemoView, TheHeightCalculationTakesABlobFieldsTextUnexpanded) {
    TArrayDataSet Table(nullptr);
    Table.GetFieldDefs()->Add("M", ftMemo);
    Table.GetFieldDefs()->Add("I", ftInteger);
    Table.AddRow({});
    Table.Rows()[0].Cells[0] = {false, "first [1+2]\r\nsecond"};
    Table.Rows()[0].Cells[1] = {false, "7"};
    Table.Open();
    M.Memo->Add("[1+1]");
    M.StreamMode = 1;
    M.BlobDataSet = &Table;
    const struct {
        const char* Field;
        std::vector<AnsiString> Printed;
    } Cases[] = {
        {"M", {"first [1+2]" + Mark, "second" + Mark}},
        {"I", {"2" + Mark}},
    };
    for (const auto& C : Cases) {
        M.BlobFieldName = C.Field;
        EXPECT_GT(M.CalcHeight(), 0) << C.Field;
        TMemoryStream S;
        M.Print(&S);
        EXPECT_EQ(PrintedLines(S), C.Printed) << C.Field;
    }
}

TEST_F(MemoView, AHighlightConditionChangesFontAndFillOfWhatIsPrinted) {
    M.Memo->Add("x");
    M.StreamMode = 1;
    M.HighlightFontColor = 0xFF;
    M.HighlightColor = 0x00FF00;
    struct Case {
        const char* Condition;
        bool Highlighted;
    };
    // A condition that fails to evaluate leaves the object plain.
    const Case Cases[] = {{"1=1", true}, {"1=2", false}, {"", false}, {"1+", false}};
    for (const Case& C : Cases) {
        M.HighlightCondition = C.Condition;
        TMemoryStream S;
        M.Print(&S);
        S.SetPosition(0);
        ReadStreamByte(&S);
        TfrMemoView Back;
        Back.StreamMode = 1;
        Back.LoadFromStream(&S);
        EXPECT_EQ(Back.GetFont()->GetStyle().Contains(fsBold), C.Highlighted) << C.Condition;
        EXPECT_EQ(Back.GetFont()->GetColor(), TColor(C.Highlighted ? 0xFF : 0)) << C.Condition;
        EXPECT_EQ(Back.FillColor, C.Highlighted ? 0x00FF00u : clNoColor) << C.Condition;
        // The object itself keeps its own font and fill.
        EXPECT_FALSE(M.GetFont()->GetStyle().Contains(fsBold));
        EXPECT_EQ(M.FillColor, clNoColor);
    }
}

TEST_F(MemoView, HeightsAndTheSplitOfATextAcrossPages) {
    M.GetFont()->SetSize(10); // 13 pixels high, 15 with the spacing of 2
    for (const char* Line : {"l1", "l2", "l3", "l4", "l5", "l6"})
        M.Memo->Add(Line);
    M.StreamMode = 1;
    EXPECT_EQ(M.CalcHeight(), 6 * 15 + 2 * M.GapY);
    EXPECT_EQ(M.LineAdvance, 15);
    EXPECT_EQ(M.PrintPhase, 1);
    EXPECT_EQ(M.MinHeight(), 2 + 2 + 2 * M.GapY + 13);
    M.Height = 50;
    EXPECT_EQ(M.RemainHeight(), (50 - 2 - 2 * M.GapY) % 15 + 2 * M.GapY + 2);
    // Lines start at GapY and need 15 pixels each within the 50: three fit.
    M.PrintPhase = 2;
    TMemoryStream S;
    M.Print(&S);
    EXPECT_EQ(M.LineCount, 3);
    EXPECT_EQ(PrintedLines(S), (std::vector<AnsiString>{"l1" + Mark, "l2" + Mark, "l3" + Mark}));
    ASSERT_EQ(M.ExpandedMemo->GetCount() - M.FirstUnprintedLine(), 3);
    EXPECT_EQ(M.ExpandedMemo->Get(M.FirstUnprintedLine()), "l4" + Mark);
    EXPECT_EQ(M.PrintPhase, 0);
}

// A split left unfinished (a build stopped on its way) leaves nothing for
// the next text: after its height is calculated its first part starts with
// its first line.
TEST_F(MemoView, TheNextTextsFirstPartStartsWithItsFirstLine) {
    M.GetFont()->SetSize(10);
    M.Height = 50; // three lines a part
    M.StreamMode = 1;
    const auto FirstPart = [&](std::initializer_list<const char*> Lines) {
        M.Memo->Clear();
        for (const char* Line : Lines)
            M.Memo->Add(Line);
        M.CalcHeight();
        M.PrintPhase = 2;
        TMemoryStream S;
        M.Print(&S);
        return PrintedLines(S);
    };
    ASSERT_EQ(FirstPart({"a1", "a2", "a3", "a4", "a5", "a6", "a7"}),
              (std::vector<AnsiString>{"a1" + Mark, "a2" + Mark, "a3" + Mark}));
    EXPECT_EQ(FirstPart({"b1", "b2", "b3", "b4"}), (std::vector<AnsiString>{"b1" + Mark, "b2" + Mark, "b3" + Mark}));
}

// A long text printed part by part: each part holds the lines that fit,
// starting with the first line the part before it left, and a part that
// ends inside a paragraph gets a line of the mark alone. The last part
// leaves nothing over.
TEST_F(MemoView, EveryPartOfALongSplitTextStartsWhereTheOneBeforeStopped) {
    M.GetFont()->SetSize(10); // 15 pixels a line: 50 hold three, each 15 more one more
    M.Height = 50 + 4 * 15;
    M.StreamMode = 1;
    const Integer PerPart = 7;
    const struct {
        const char* Name;
        Integer Lines;
        Integer EndsEvery; // a paragraph ends after every so many lines
    } Cases[] = {
        {"a remainder in the last part", 1000, 10},
        {"whole parts only", 700, 10},
        {"less than a part", 5, 10},
        {"a paragraph ends on every line", 100, 1},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::vector<AnsiString> Input;
        for (Integer I = 1; I <= C.Lines; ++I)
            Input.push_back("line " + IntToStr(I) +
                            (I % C.EndsEvery == 0 || I == C.Lines ? Mark : AnsiString()));
        std::vector<std::vector<AnsiString>> Expected;
        for (size_t From = 0; From < Input.size(); From += size_t(PerPart)) {
            std::vector<AnsiString> Part(Input.begin() + std::ptrdiff_t(From),
                                         Input.begin() +
                                             std::ptrdiff_t(std::min(Input.size(), From + PerPart)));
            if (std::none_of(Part.begin(), Part.end(),
                             [](const AnsiString& L) { return L.back() == frParagraphMark; }))
                Part.push_back(Mark);
            Expected.push_back(Part);
        }
        M.ExpandedMemo->Clear();
        for (const AnsiString& L : Input)
            M.ExpandedMemo->Add(L);
        std::vector<std::vector<AnsiString>> Parts;
        while (M.ExpandedMemo->GetCount() > M.FirstUnprintedLine() && Parts.size() <= Input.size()) {
            M.PrintPhase = 2;
            TMemoryStream S;
            M.Print(&S);
            Parts.push_back(PrintedLines(S));
        }
        EXPECT_EQ(Parts, Expected);
        EXPECT_EQ(M.ExpandedMemo->GetCount(), 0);
    }
}

TEST_F(MemoView, PrintPlacesAgainstTheBandBeingPrintedAndDropsThoseAlignments) {
    Byte BandType = 3;
    auto Saved = std::exchange(frPlacementOf, [&](TfrView*, TfrPlacement& P) {
        P.LeftLimit = 20;
        P.RightLimit = 420;
        P.Band.Present = true;
        P.Band.Top = 200;
        P.Band.Width = 60;
        P.Band.Height = 30;
        P.Band.Type = BandType;
        return true;
    });
    struct Restore {
        decltype(Saved)& Hook;
        ~Restore() { frPlacementOf = Hook; }
    } Back{Saved};
    M.Memo->Add("x");
    M.StreamMode = 1;
    struct Case {
        Byte Align, Type;
        Integer Top, Width;
        Byte Written;
    };
    // Bottom alignment is left to the stretching band.
    const Case Cases[] = {{baTop, 3, 200, 40, baTop},     {baBottom, 3, 215, 40, baNone},
                          {baWidth, 19, 215, 60, baNone}, {baWidth, 3, 215, 40, baWidth}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Align));
        BandType = C.Type;
        M.SetBounds(310, 215, 40, 10);
        M.BandAlign = C.Align;
        TMemoryStream S;
        M.Print(&S);
        EXPECT_EQ(M.Top, 215);
        EXPECT_EQ(M.Width, 40);
        EXPECT_EQ(M.BandAlign, C.Align);
        S.SetPosition(0);
        ASSERT_EQ(ReadStreamByte(&S), gtMemo);
        TfrMemoView Printed;
        Printed.StreamMode = 1;
        Printed.LoadFromStream(&S);
        EXPECT_EQ(Printed.Top, C.Top);
        EXPECT_EQ(Printed.Width, C.Width);
        EXPECT_EQ(Printed.BandAlign, C.Written);
    }
}

TEST_F(MemoView, SuppressWritesARepeatedTextOnce) {
    M.Flags |= flSuppress;
    M.Memo->Add("[1+1]");
    M.StreamMode = 1;
    TMemoryStream S;
    M.Print(&S);
    const Int64 Once = S.GetSize();
    EXPECT_GT(Once, 0);
    M.Print(&S);
    EXPECT_EQ(S.GetSize(), Once);
    M.Memo->SetText("[1+2]");
    M.Print(&S);
    EXPECT_GT(S.GetSize(), Once);
}

TEST_F(MemoView, RecordRoundTripsAndVersionRules) {
    M.GetFont()->SetSize(14);
    M.Alignment = frtaCenter | frtaMiddle;
    M.HighlightCondition = "[X] > 1";
    M.LineSpacing = 5;
    M.CharSpacing = 1;
    M.Flags = flStretched;
    TMemoryStream S;
    M.SaveToStream(&S);
    S.SetPosition(0);
    TfrMemoView B;
    B.LoadFromStream(&S);
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    EXPECT_EQ(B.GetFont()->GetSize(), 14);
    EXPECT_EQ(B.Alignment, frtaCenter | frtaMiddle);
    EXPECT_EQ(B.HighlightCondition, "[X] > 1");
    EXPECT_EQ(B.LineSpacing, 5);
    EXPECT_EQ(B.CharSpacing, 1);

    // A version-21 design record: legacy strings, no name, versions, script,
    // restrictions, gaps, alignment byte or spacing.
    TMemoryStream Old;
    for (Integer V : {0, 0, 50, 20})
        WriteStreamInteger(&Old, V);
    WriteStreamWord(&Old, flStretched);
    WriteStreamWord(&Old, 0);
    WriteStreamInteger(&Old, 1);
    WriteStreamInteger(&Old, 0);
    WriteStreamWord(&Old, 0);
    WriteStreamInteger(&Old, 0x1FFFFFFF);
    WriteStreamInteger(&Old, 0);
    Old.WriteBuffer("\0", 1);
    Old.WriteBuffer("x\0", 2);
    Old.WriteBuffer("Arial\0", 6);
    WriteStreamInteger(&Old, 10);
    WriteStreamWord(&Old, 0);
    WriteStreamInteger(&Old, 0);
    WriteStreamInteger(&Old, 0);
    WriteStreamWord(&Old, 204);
    WriteStreamWord(&Old, 2);
    WriteStreamInteger(&Old, 0);
    WriteStreamInteger(&Old, 0xFFFFFF);
    Old.WriteBuffer("\0", 1);
    Old.SetPosition(0);
    frVersion = 21;
    TfrMemoView C;
    C.Flags = flStretched;
    C.LoadFromStream(&Old);
    EXPECT_EQ(Old.GetPosition(), Old.GetSize());
    EXPECT_TRUE(C.Flags & flWordWrap);
    EXPECT_EQ(C.LineSpacing, 2);
    EXPECT_EQ(C.Memo->Get(0), "x");
}

TEST_F(MemoView, AnyFontSizeFromAFileReads) {
    for (Integer Size : {Integer(0x80000000), Integer(0x7FFFFFFF), -5, 12}) {
        TfrMemoView A;
        TMemoryStream S;
        A.SaveToStream(&S);
        // The font size follows the common record and the font name.
        TfrView Common;
        TMemoryStream Head;
        Common.SaveToStream(&Head);
        S.SetPosition(Head.GetSize() + 3 + 5);
        WriteStreamInteger(&S, Size);
        S.SetPosition(0);
        TfrMemoView B;
        B.LoadFromStream(&S);
        EXPECT_EQ(S.GetPosition(), S.GetSize());
        EXPECT_EQ(B.GetFont()->GetSize(), std::clamp(Size, -100000, 100000)) << Size;
    }
}

TEST_F(MemoView, ANegativeSpacingNeverDividesByZero) {
    M.GetFont()->SetSize(10);
    M.LineSpacing = 13; // advance 26
    M.Height = 60;
    EXPECT_EQ(M.RemainHeight(), (60 - 2 - 2) % 26 + 2 + 2);
    M.LineSpacing = -13; // the line height exactly: no advance
    EXPECT_EQ(M.RemainHeight(), 0 + 2 + 2);
    M.LineSpacing = -40;
    EXPECT_EQ(M.RemainHeight(), 2 + 2);
    M.Flags |= flUnderlines;
    auto RuledRows = [&] {
        TBitmap B;
        B.SetSize(120, 220);
        TCanvas* C = B.GetCanvas();
        C->GetBrush()->SetColor(TColor(0xFFFFFF));
        C->FillRect(TRect{0, 0, 120, 220});
        M.Draw(C);
        Integer Rows = 0;
        for (Integer Y = 0; Y < 220; ++Y) {
            bool Whole = true;
            for (Integer X = M.Left + 1; X < M.Left + M.Width - 1 && Whole; ++X)
                Whole = (C->GetPixel(X, Y) & 0xFFFFFF) == 0;
            Rows += Whole;
        }
        return Rows;
    };
    M.Memo->Add("x");
    M.LineSpacing = 13;
    EXPECT_EQ(RuledRows(), M.Height / 26);
    for (Integer Spacing : {-13, -40}) {
        M.LineSpacing = Spacing;
        EXPECT_EQ(RuledRows(), 0) << Spacing;
    }
}

TEST_F(MemoView, ScriptPropertiesAndInspectorRows) {
    struct Case {
        const char* Name;
        Variant Value;
        Word Bit; // the Flags bit a Boolean property sets, or 0
    };
    const Case Cases[] = {
        {"Font.Name", AnsiString("Courier New"), 0},
        {"FONT.SIZE", 14, 0},
        {"font.color", 0xFF, 0},
        {"Alignment", frtaCenter | frtaMiddle, 0},
        {"LineSpacing", 5, 0},
        {"CharSpacing", 1, 0},
        {"WordWrap", false, flWordWrap},
        {"WORDBREAK", true, flWordBreak},
        {"AutoWidth", true, flAutoWidth},
        {"TextOnly", true, flTextOnly},
        {"Suppress", true, flSuppress},
        {"HideZeros", true, flHideZeros},
        {"Underlines", true, flUnderlines},
        {"RTLReading", true, flRTLReading},
    };
    for (const Case& C : Cases) {
        const Word Before = M.Flags;
        M.SetPropValue(C.Name, C.Value);
        EXPECT_EQ(VarToStr(M.GetPropValue(C.Name)), VarToStr(C.Value)) << C.Name;
        if (C.Bit) {
            EXPECT_EQ(M.Flags ^ Before, C.Bit) << C.Name;
        }
    }
    EXPECT_EQ(M.GetFont()->GetName(), "Courier New");
    EXPECT_EQ(M.GetFont()->GetSize(), 14);
    EXPECT_EQ(M.LineSpacing, 5);
    M.Memo->Add("a");
    EXPECT_EQ(M.GetPropValue("LINES.COUNT").AsInteger(), 1);
    M.DoMethod("LINES.ADD", AnsiString("'b'"), Variant(), Variant());
    EXPECT_EQ(M.Memo->GetText(), "a\r\nb\r\n");
    M.DoMethod("LINES.CLEAR", Variant(), Variant(), Variant());
    EXPECT_EQ(M.Memo->GetCount(), 0);

    M.DefineProperties();
    struct Row {
        const char* Name;
        Word Type;
    };
    const Row Rows[] = {{"Font.Name", 0},   {"Font.Size", 0},   {"Font.Style", 0},     {"Font.Color", 0},
                        {"Font", 64},       {"Alignment", 0},   {"DisplayFormat", 64}, {"Highlight", 64},
                        {"LineSpacing", 2}, {"CharSpacing", 2}, {"GapX", 2},           {"GapY", 2},
                        {"Stretched", 8},   {"WordWrap", 8},    {"WordBreak", 8},      {"AutoWidth", 8},
                        {"TextOnly", 8},    {"Suppress", 8},    {"HideZeros", 8},      {"Lines.Count", 0},
                        {"Underlines", 8},  {"RTLReading", 8}};
    const Integer First = M.PropertyCount() - Integer(std::size(Rows));
    ASSERT_GE(First, 0);
    EXPECT_EQ(M.Property(First - 1)->PropName, "Restrictions");
    for (Integer I = 0; I < Integer(std::size(Rows)); ++I) {
        EXPECT_EQ(M.Property(First + I)->PropName, Rows[I].Name) << I;
        EXPECT_EQ(M.Property(First + I)->PropType, Rows[I].Type) << Rows[I].Name;
    }
}

TEST_F(MemoView, FactoryMakesMemos) {
    std::unique_ptr<TfrView> V(CreateReportObject(gtMemo, ""));
    ASSERT_NE(dynamic_cast<TfrMemoView*>(V.get()), nullptr);
    EXPECT_EQ(V->Kind, gtMemo);
    EXPECT_EQ(V->Flags, flStretched | flWordWrap);
}

// Each top-level bracketed expression of a line is replaced by its value
// once: brackets nest, those inside quotes do not count, a value is not
// scanned again (the scan goes on after it), and an unclosed bracket stays.
TEST_F(MemoView, EachBracketedExpressionIsReplacedOnceByItsValue) {
    auto Saved = std::exchange(frFormatReference, [](const AnsiString& Reference, AnsiString& Text) {
        Text = Reference == "v" ? AnsiString("[w]") : "<" + Reference + ">";
    });
    ScopeGuard Back([&] { frFormatReference = Saved; });
    const struct {
        const char* Line;
        const char* Text;
    } Cases[] = {
        {"a [x] b [y] c", "a <x> b <y> c"},
        {"[v][x] [v]", "[w]<x> [w]"},
        {"[a[b]c]d", "<a[b]c>d"},
        {"['x]y' + \"]\"]!", "<'x]y' + \"]\">!"},
        {"no [closing", "no [closing"},
        {"[x] [", "<x> ["},
        {"x] y", "x] y"},
    };
    M.Flags = flStretched;
    CurView = &M;
    for (const auto& C : Cases) {
        M.Memo->SetText(C.Line);
        M.ExpandMemo();
        EXPECT_EQ(M.ExpandedMemo->GetText(), AnsiString(C.Text) + "\r\n") << C.Line;
    }
}

// The tag is expanded for the printed record only, and without the
// object's display format: tags are never formatted.
TEST_F(MemoView, TheTagIsExpandedUnformattedAndPutBack) {
    const Integer Format = 1 << 24 | 1 << 16 | 2 << 8 | ','; // fixed, two decimals, ","
    M.DisplayFormat = Format;
    M.Memo->Add("[1234.5]");
    M.Tag = "t[1234.5]";
    M.StreamMode = 1;
    TMemoryStream S;
    M.Print(&S);
    EXPECT_EQ(M.Tag, "t[1234.5]");
    EXPECT_EQ(M.DisplayFormat, Format);
    S.SetPosition(0);
    ASSERT_EQ(ReadStreamByte(&S), gtMemo);
    TfrMemoView Back;
    Back.StreamMode = 1;
    Back.LoadFromStream(&S);
    EXPECT_EQ(Back.Memo->GetText(), "1234,50\r\n");
    EXPECT_EQ(Back.Tag, "t1234.5");
}

// The height calculation expands and wraps the text; the print that follows
// it writes those lines without asking for the values again. A print of
// its own expands afresh.
TEST_F(MemoView, APrintAfterTheHeightWritesTheLinesTheHeightExpanded) {
    int Asked = 0;
    Report->OnGetValue = [&](const AnsiString& Name, Variant& Value) {
        if (SameText(Name, "n")) Value = ++Asked;
    };
    ScopeGuard Unhook([&] { Report->OnGetValue = nullptr; });
    M.Memo->Add("[n]");
    M.StreamMode = 1;
    EXPECT_GT(M.CalcHeight(), 0);
    EXPECT_EQ(Asked, 1);
    TMemoryStream AfterHeight;
    M.Print(&AfterHeight);
    EXPECT_EQ(PrintedLines(AfterHeight), std::vector<AnsiString>{"1" + Mark});
    EXPECT_EQ(Asked, 1);
    TMemoryStream Alone;
    M.Print(&Alone);
    EXPECT_EQ(PrintedLines(Alone), std::vector<AnsiString>{"2"});
    EXPECT_EQ(Asked, 2);
}

// With Suppress, a text equal to the one the object last wrote needs no
// height. Only what was written counts, except in the first pass of a
// two-pass report, which writes nothing: there the height takes the text.
TEST_F(MemoView, ASuppressedRepeatNeedsNoHeight) {
    M.Flags |= flSuppress;
    M.StreamMode = 1;
    M.Memo->Add("[1+1]");
    const Integer Height = M.CalcHeight();
    EXPECT_GT(Height, 0);
    EXPECT_EQ(M.CalcHeight(), Height) << "nothing written yet";
    TMemoryStream S;
    M.Print(&S);
    EXPECT_GT(S.GetSize(), 0);
    EXPECT_EQ(M.CalcHeight(), 0);
    M.Memo->SetText("[1+2]");
    EXPECT_EQ(M.CalcHeight(), Height);
    EXPECT_EQ(M.CalcHeight(), Height) << "a single pass takes only what it wrote";
    Report->TwoPass = 1;
    Report->FinalPass = false;
    M.Memo->SetText("[2+2]");
    EXPECT_EQ(M.CalcHeight(), Height);
    EXPECT_EQ(M.CalcHeight(), 0) << "the first pass takes the text";
    Report->FinalPass = true;
    M.Memo->SetText("[2+3]");
    EXPECT_EQ(M.CalcHeight(), Height);
    EXPECT_EQ(M.CalcHeight(), Height) << "the final pass takes only what it wrote";
}

// A prepared record's lines that carry the end-of-paragraph mark were wrapped
// when the report was built and are drawn as they are; unwrapped expanded
// lines are wrapped by Draw.
TEST_F(MemoView, DrawWrapsOnlyLinesThatCameUnwrapped) {
    SizeWhere("abc def", "abc def ghi", 96);
    TBitmap B;
    B.SetSize(160, 240);
    const struct {
        AnsiString Line;
        Integer Drawn;
    } Cases[] = {{"abc def ghi", 2}, {"abc def ghi" + Mark, 1}};
    for (const auto& C : Cases) {
        M.Memo->Clear();
        M.Memo->Add(C.Line);
        M.Draw(B.GetCanvas());
        EXPECT_EQ(M.LineCount, C.Drawn) << int(C.Drawn);
    }
}

// In the designer a memo shows its text unexpanded; one whose only line is
// an expression too long for it stays on one line and shows its end.
TEST_F(MemoView, TheDesignerShowsAnOverlongExpressionsEndOnOneLine) {
    DocMode = 0;
    const AnsiString Expression = "[x" + AnsiString(200, ' ') + "]";
    EXPECT_EQ(Wrap({Expression}), std::vector<AnsiString>{Expression});
    // Two lines, or one not starting with a bracket, wrap as any text does.
    EXPECT_GT(Wrap({"x" + Expression}).size(), 1u);
    EXPECT_GT(Wrap({Expression, "y"}).size(), 2u);
    TBitmap B;
    B.SetSize(120, 60);
    TCanvas* C = B.GetCanvas();
    auto Ink = [&](Integer From, Integer To) {
        for (Integer Y = 2; Y < 38; ++Y) // inside the outline the designer draws
            for (Integer X = From; X < To; ++X)
                if ((C->GetPixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) return true;
        return false;
    };
    const struct {
        AnsiString Line;
        bool Left, Right; // ink in the first and the last quarter
    } Cases[] = {{Expression, false, true}, {"x" + Expression, true, false}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Line.substr(0, 3));
        C->GetBrush()->SetColor(TColor(0xFFFFFF));
        C->FillRect(TRect{0, 0, 120, 60});
        M.SetBounds(0, 0, 100, 40);
        M.Flags = flStretched; // no wrapping: one line either way
        M.Memo->SetText(K.Line);
        M.Draw(C);
        EXPECT_EQ(M.LineCount, 1);
        EXPECT_EQ(Ink(2, 25), K.Left);
        EXPECT_EQ(Ink(75, 97), K.Right);
    }
}

} // namespace

namespace {

TEST_F(MemoView, DrawsEveryLineOverItsFrame) {
    TBitmap B;
    B.SetSize(160, 120);
    TCanvas* C = B.GetCanvas();
    C->GetBrush()->SetColor(TColor(0xFFFFFF));
    C->FillRect(TRect{0, 0, 160, 120});
    M.SetBounds(10, 10, 120, 90);
    M.FrameTyp = 15;
    M.Memo->Add("aaa bbb ccc ddd eee fff ggg hhh");
    M.Draw(C);
    ASSERT_GE(M.LineCount, 2);
    auto InkInRow = [&](Integer Top, Integer Bottom) {
        for (Integer Y = Top; Y < Bottom; ++Y)
            for (Integer X = M.Left + 2; X < M.Left + M.Width - 2; ++X)
                if ((C->GetPixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) return true;
        return false;
    };
    // Each line keeps the ones drawn before it, and the frame stays whole.
    const Integer First = M.Top + M.GapY, Advance = M.LineAdvance;
    EXPECT_TRUE(InkInRow(First + 1, First + Advance - 1));
    EXPECT_TRUE(InkInRow(First + Advance + 1, First + 2 * Advance - 1));
    for (Integer X : {M.Left + 5, M.Left + M.Width / 2, M.Left + M.Width - 5})
        EXPECT_EQ(C->GetPixel(X, M.Top) & 0xFFFFFF, 0u) << X;
}

} // namespace

namespace {

// A line never ends between the two bytes of a double-byte character of
// the code page the font's character set names.
TEST_F(MemoView, DoubleByteCharactersStayWholeAcrossLines) {
    M.GetFont()->SetCharset(128); // code page 932
    AnsiString Text = "a";
    for (int I = 0; I < 30; ++I)
        Text += I % 7 == 3 ? AnsiString(" \x82\xA0") : AnsiString("\x82\xA0");
    for (Integer Width = 24; Width <= 90; Width += 3) {
        SCOPED_TRACE(Width);
        M.SetBounds(0, 0, Width, 200);
        std::vector<AnsiString> Lines = Wrap({Text});
        ASSERT_GE(Lines.size(), 2u);
        for (size_t L = 0; L + 1 < Lines.size(); ++L) {
            const AnsiString& Line = Lines[L];
            // Walk the line by characters: it must end on a character's end.
            size_t I = 0;
            while (I < Line.size())
                I += IsDBCSLeadByteEx(932, Byte(Line[I])) ? 2 : 1;
            EXPECT_EQ(I, Line.size()) << L;
        }
    }
}

// With right-to-left reading a line shows its characters in visual order at
// the place the alignment gives the line.
TEST_F(MemoView, RightToLeftReadingDrawsTheVisualOrder) {
    auto Draw = [&](const AnsiString& Text, bool Rtl) {
        TfrMemoView V;
        V.SetBounds(10, 10, 120, 40);
        V.Alignment = frtaRight;
        V.Memo->Add(Text);
        if (Rtl) V.Flags |= flRTLReading;
        TBitmap B;
        B.SetSize(160, 60);
        TCanvas* C = B.GetCanvas();
        C->GetBrush()->SetColor(TColor(0xFFFFFF));
        C->FillRect(TRect{0, 0, 160, 60});
        V.Draw(C);
        std::vector<TColor> P;
        for (Integer Y = 0; Y < 60; ++Y)
            for (Integer X = 0; X < 160; ++X)
                P.push_back(C->GetPixel(X, Y));
        return P;
    };
    const auto Rtl = Draw("total: 12.", true);
    EXPECT_EQ(Rtl, Draw(".total: 12", false));
    EXPECT_NE(Rtl, Draw("total: 12.", false));
}

// A record read without the file's bounds (a copy, a paste, a fuzzer's)
// may carry spacing or a frame width far beyond any page: the line
// positions, the gaps and the heights saturate instead of overflowing, and
// the first line is drawn where it belongs.
TEST_F(MemoView, SpacingGapsAndFramesFarBeyondAnyPageDrawWithoutOverflow) {
    constexpr Integer Most = std::numeric_limits<Integer>::max();
    const struct {
        const char* Name;
        Integer LineSpacing, GapX;
        Single FrameWidth;
        bool FirstLineShown;
    } Cases[] = {
        {"line spacing", Most - 8, 2, 1, true},
        {"negative line spacing", -Most + 8, 2, 1, true},
        {"frame width", 2, 2, 2e6f, false},
        {"frame width and gap", 2, frGeometryLimit - 1, 2e6f, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TfrMemoView V;
        V.SetBounds(10, 10, 120, 40);
        V.Memo->SetText("one\r\ntwo\r\nthree");
        V.LineSpacing = C.LineSpacing;
        V.GapX = C.GapX;
        V.FrameWidth = C.FrameWidth;
        V.FrameTyp = 15;
        TBitmap B;
        B.SetSize(160, 60);
        TCanvas* Canvas = B.GetCanvas();
        Canvas->GetBrush()->SetColor(TColor(0xFFFFFF));
        Canvas->FillRect(TRect{0, 0, 160, 60});
        V.Draw(Canvas);
        bool Ink = false;
        for (Integer Y = 12; Y < 26; ++Y)
            for (Integer X = 14; X < 40; ++X)
                Ink = Ink || GetRValue(Canvas->GetPixel(X, Y)) < 128;
        if (C.FirstLineShown) {
            EXPECT_TRUE(Ink) << "the first line is drawn";
        }
        // Lines wrap at every character where the frame leaves no room.
        EXPECT_GE(V.LineCount, 3);
        EXPECT_EQ(V.Left, 10) << "the coordinates are put back";
        EXPECT_EQ(V.GapX, C.GapX);
        // Heights saturate rather than wrap round.
        if (C.LineSpacing == Most - 8) {
            EXPECT_EQ(V.MinHeight(), Most);
        }
        V.RemainHeight();
    }
}

// --- Expansion while a report is built ------------------------------------------

class MemoExpansion : public ReportBuild {
protected:
    void SetUp() override {
        ReportBuild::SetUp();
        frLibraryValues()->Clear();
    }
    void TearDown() override {
        frLibraryValues()->Clear();
        ReportBuild::TearDown();
    }
};

// The lines of a printed text as the build support joins them.
std::vector<AnsiString> Pieces(const AnsiString& Text) {
    std::vector<AnsiString> Lines;
    size_t From = 0;
    for (;;) {
        const size_t Bar = Text.find('|', From);
        Lines.push_back(Text.substr(From, Bar == AnsiString::npos ? AnsiString::npos : Bar - From));
        if (Bar == AnsiString::npos) return Lines;
        From = Bar + 1;
    }
}

AnsiString Repeated(const AnsiString& Text, int Times, const AnsiString& Between = AnsiString()) {
    AnsiString Result;
    for (int I = 0; I < Times; ++I)
        Result += (I ? Between : AnsiString()) + Text;
    return Result;
}

// A band script doubles an eight-character text: 19 times make 4 MiB, the
// most one value may hold. A memo naming it many times would take all the
// copies' memory (and, past 2 GiB, its positions overflowed): the expanded
// text is held to what one value may hold, and the build ends with the
// error as soon as the text would pass it.
TEST_F(MemoExpansion, AValueNamedAgainAndAgainStopsAtTheTextBound) {
    const struct {
        const char* Name;
        int Doublings;
        AnsiString Text;
        size_t Printed; // characters of the printed text; 0: refused
    } Cases[] = {
        {"[s] a hundred times in one line", 19, Repeated("[s]", 100), 0},
        {"[s] six hundred times in one line", 19, Repeated("[s]", 600), 0},
        {"a hundred lines of [s]", 19, Repeated("[s]", 100, "\r\n"), 0},
        {"a hundred short lines of [s] within the bound", 3, Repeated("[s]", 100, "\r\n"), 100 * 64},
        {"three in one line within the bound", 11, "[s][s][s]", 3 * (8 << 11)},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Page->Clear();
        frLibraryValues()->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1")
            ->Script->SetText("begin s := 'xxxxxxxx'; i := 0; while i < " + IntToStr(C.Doublings) +
                              " do begin s := s + s; i := i + 1 end end");
        TfrMemoView* M = AddMemo("M", 0, 40, 100, 18, "");
        M->Memo->SetText(C.Text);
        M->Flags = flStretched; // lines as they are, no wrapping
        const bool Built = Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        EXPECT_EQ(VarToStr(frLibraryValues()->GetVariable("s")).size(), size_t(8) << C.Doublings);
        if (C.Printed == 0) {
            EXPECT_FALSE(Built);
            EXPECT_NE(Report->ErrorText.find("Text too long: an expanded text may hold at most " +
                                             IntToStr(Int64(TfrParser::MaxTextSize)) + " characters"),
                      AnsiString::npos)
                << Report->ErrorText.substr(0, 300);
            continue;
        }
        EXPECT_TRUE(Built) << Report->ErrorText.substr(0, 300);
        size_t Printed = 0;
        for (const AnsiString& T : TextsOf("M"))
            Printed += std::count(T.begin(), T.end(), 'x');
        EXPECT_EQ(Printed, C.Printed);
    }
}

// The text a memo's lines expand to is appended line by line: a value with
// line breaks starts new lines, and one ending in a break adds no empty line.
TEST_F(MemoExpansion, LinesOfValuesAreAppendedAsTheWholeTextJoinedWouldGive) {
    frLibraryValues()->SetVariable("A", AnsiString("one\r\ntwo\r\n"));
    frLibraryValues()->SetVariable("B", AnsiString("\nthree\rfour"));
    TfrMemoView M;
    M.Memo->SetText("[A]\r\n\r\n[B] five\r\nsix");
    CurView = &M;
    M.ExpandMemo();
    EXPECT_EQ(M.ExpandedMemo->GetText(), "one\r\ntwo\r\n\r\n\r\nthree\r\nfour five\r\nsix\r\n");
}

// Cancel pressed while a memo of a hundred lines expands, each value taking
// 20 ms of the clock: seen within a tenth of a second, it ends the build
// with no error.
TEST_F(MemoExpansion, ACancelStopsALongExpansionWithinATenthOfASecond) {
    TManualTickClock Clock(10000);
    TTickClockScope UseClock(&Clock);
    AddBand(btMasterData, 40, 20, "Master", "1");
    TfrMemoView* M = AddMemo("M", 0, 40, 100, 18, "");
    M->Memo->SetText(Repeated("[s]", 100, "\r\n"));
    M->Flags = flStretched;
    Report->ShowProgress = true;
    const AnsiString Long(32768, 'x');
    int Asked = 0, AfterCancel = -1;
    Report->OnGetValue = [&](const AnsiString& Name, Variant& Value) {
        if (!SameText(Name, "s")) return;
        ++Asked;
        Clock.Advance(20);
        if (AfterCancel >= 0) {
            ++AfterCancel;
        } else if (Clock.Now() - 10000 >= 1000) {
            // Waits in the queue until the build looks.
            const TPoint P = frProgressForm()->Button1->ClientToScreen({37, 12});
            InjectMouseMove(P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
            AfterCancel = 0;
        }
        Value = Long;
    };
    EXPECT_FALSE(Report->PrepareReportPages());
    Report->OnGetValue = nullptr;
    Page = Pages->GetPage(0);
    EXPECT_TRUE(Report->StopRequested);
    EXPECT_TRUE(Report->ErrorText.empty()) << Report->ErrorText.substr(0, 300);
    ASSERT_GE(AfterCancel, 0) << "Cancel was pressed at 1 s";
    EXPECT_LE(AfterCancel * 20, 100) << "seen within a tenth of a second";
    EXPECT_LT(Asked, 100);
}

// The bound holds the memo's whole expanded text, not each line alone:
// five lines each naming a value of a million characters are refused at the
// fifth (the text bound is 4,194,304); and a line stops growing as soon as
// what it holds with the lines before it passes the bound, without asking
// for the values it would still name.
TEST_F(MemoExpansion, TheBoundHoldsTheWholeTextAndStopsALineAsItPassesIt) {
    const struct {
        const char* Name;
        AnsiString Text;
        int Asked;   // values asked for
        int Refused; // the memo line named in the refusal
    } Cases[] = {
        {"five lines of one value", Repeated("[v]", 5, "\r\n"), 5, 5},
        {"three lines, then four values in one line",
         Repeated("[v]", 3, "\r\n") + "\r\n" + Repeated("[v]", 4), 5, 4},
        {"one line of five values", Repeated("[v]", 5), 5, 1},
    };
    const AnsiString Value(1000000, 'x');
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Page->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1");
        TfrMemoView* M = AddMemo("M", 0, 40, 100, 18, "");
        M->Memo->SetText(C.Text);
        M->Flags = flStretched;
        int Asked = 0;
        Report->OnGetValue = [&](const AnsiString& Name, Variant& V) {
            if (!SameText(Name, "v")) return;
            ++Asked;
            V = Value;
        };
        const bool Built = Report->PrepareReportPages();
        Report->OnGetValue = nullptr;
        Page = Pages->GetPage(0);
        EXPECT_FALSE(Built);
        EXPECT_NE(
            Report->ErrorText.find("Text too long: an expanded text may hold at most 4194304 characters "
                                   "(memo line " +
                                   IntToStr(C.Refused) + ")"),
            AnsiString::npos)
            << Report->ErrorText.substr(0, 300);
        EXPECT_EQ(Asked, C.Asked);
    }
}

// The message of a refused expansion names the object and the line; the
// memo's own lines stand in it shortened, not whole: 500 lines of 32 KiB
// made a message of 16 million characters.
TEST_F(MemoExpansion, ARefusedExpansionsMessageNamesTheLineNotTheWholeText) {
    const AnsiString Long(32768, 'y');
    for (int Lines : {500}) {
        SCOPED_TRACE(Lines);
        Page->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1");
        TfrMemoView* M = AddMemo("Memo1", 0, 40, 100, 18, "");
        TStringList Text;
        for (int I = 0; I < Lines; ++I)
            Text.Add(Long);
        M->Memo->Assign(&Text);
        M->Flags = flStretched | flTextOnly;
        EXPECT_FALSE(Report->PrepareReportPages());
        Page = Pages->GetPage(0);
        const AnsiString& E = Report->ErrorText;
        EXPECT_LT(E.size(), 2000u);
        EXPECT_NE(E.find("Object: Memo1"), AnsiString::npos) << E;
        // 128 lines of 32 KiB fill the bound: the 129th passes it.
        EXPECT_NE(E.find("(memo line 129)"), AnsiString::npos) << E;
        EXPECT_NE(E.find("\r" + Long.substr(0, 100) + "...\r"), AnsiString::npos) << E;
    }
}

// Only a memo's first lines stand in the message: the error of any
// expression names the line it stands on, once.
TEST_F(MemoExpansion, TheLineOfAFailedExpressionIsNamedOnce) {
    const AnsiString Third(3000000, 'x');
    Report->OnGetValue = [&](const AnsiString& Name, Variant& V) {
        if (SameText(Name, "v")) V = Third;
    };
    ScopeGuard Unhook([&] { Report->OnGetValue = nullptr; });
    const struct {
        const char* Name;
        AnsiString Text;
        const char* Said;
        int Line;
    } Cases[] = {
        {"an unknown name on the twelfth line", Repeated("x", 11, "\r\n") + "\r\na [NOSUCHNAME] b\r\nc",
         "Undefined symbol", 12},
        {"an expression that cannot be read on the first line", "[1 +]", "", 1},
        {"the bound passed within the third line", "a\r\nb\r\n[v] [v]", "Text too long", 3},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Page->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1");
        TfrMemoView* M = AddMemo("M", 0, 40, 100, 18, "");
        M->Memo->SetText(C.Text);
        EXPECT_FALSE(Report->PrepareReportPages());
        Page = Pages->GetPage(0);
        const AnsiString& E = Report->ErrorText;
        EXPECT_NE(E.find(C.Said), AnsiString::npos) << E.substr(0, 500);
        const AnsiString Named = "(memo line " + IntToStr(C.Line) + ")";
        EXPECT_EQ(E.size() - E.rfind(Named), Named.size()) << E.substr(0, 500);
        EXPECT_EQ(E.find("(memo line "), E.rfind(Named)) << E.substr(0, 500);
    }
}

// A value of 64 KiB or more makes the expansion look for Cancel at once,
// however little of the clock has passed: pressed while one is fetched, it
// is seen as soon as that value is in, before the next is asked for.
TEST_F(MemoExpansion, ALongValueLooksForCancelAtOnce) {
    TManualTickClock Clock(10000); // never advanced
    TTickClockScope UseClock(&Clock);
    AddBand(btMasterData, 40, 20, "Master", "1");
    TfrMemoView* M = AddMemo("M", 0, 40, 100, 18, "");
    M->Memo->SetText(Repeated("[s]", 100, "\r\n"));
    M->Flags = flStretched;
    Report->ShowProgress = true;
    const AnsiString Long(TfrInterpretator::PollValueSize, 'x');
    int Asked = 0, AfterCancel = -1;
    Report->OnGetValue = [&](const AnsiString& Name, Variant& Value) {
        if (!SameText(Name, "s")) return;
        ++Asked;
        if (AfterCancel >= 0) {
            ++AfterCancel;
        } else if (Asked == 10) {
            const TPoint P = frProgressForm()->Button1->ClientToScreen({37, 12});
            InjectMouseMove(P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, true, P.X, P.Y);
            InjectMouseButton(TInjectedButton::Left, false, P.X, P.Y);
            AfterCancel = 0;
        }
        Value = Long;
    };
    EXPECT_FALSE(Report->PrepareReportPages());
    Report->OnGetValue = nullptr;
    Page = Pages->GetPage(0);
    EXPECT_TRUE(Report->StopRequested);
    EXPECT_TRUE(Report->ErrorText.empty()) << Report->ErrorText.substr(0, 300);
    EXPECT_EQ(AfterCancel, 0) << "no value asked for after the Cancel";
    EXPECT_EQ(Asked, 10);
}

// --- Geometry and spacing a script sets ----------------------------------------

// A script sets positions, sizes, gaps and spacing within the bounds a
// template is read with; beyond them (where Top + Height and the line
// positions overflowed) the build ends with an error that names the value.
// A prepared page holds a line of at most 65,535 characters and as many
// lines: in a band that is not stretched the expanded lines are written as
// they are, so that, well within the expansion's 4 MiB, is the bound a
// long value meets first. The build stops with an error that names the
// object and the memo line the value stood on, as the 4 MiB bound does; a
// text a before-print handler gave names its printed line. Wrapped in a
// stretched band, the same value is written.
TEST_F(MemoExpansion, ALineOrALineCountAPageCannotHoldIsRefusedNamingTheMemoLine) {
    const AnsiString Long(70000, 'x'), Most(65535, 'y');
    AnsiString Lines;
    for (int I = 0; I < 70000; ++I)
        Lines += "z\r\n";
    const struct {
        const char* Name;
        AnsiString Text;   // the memo's lines
        AnsiString Given;  // what a before-print handler gives instead, if anything
        bool Stretched;    // the band stretched and the memo wrapping its words
        AnsiString Said;   // the error's end; empty: built
    } Cases[] = {
        {"a line of 70,000 on memo line 3", "a\r\nb\r\n[v]", "", false,
         "Text too long: a line written to a page may hold at most 65535 characters, and this one has 70000 "
         "(memo line 3)"},
        {"70,000 lines from memo line 2", "top\r\n[w]\r\nbottom", "", false,
         "Text too long: a text written to a page may hold at most 65535 lines (memo line 2)"},
        {"a handler's line of 70,000, after a record of the memo's own", "a", Long, false,
         "Text too long: a line written to a page may hold at most 65535 characters, and this one has 70000 "
         "(printed line 1)"},
        {"a line of 65,535", "a\r\n[m]", "", false, ""},
        {"a line of 70,000 wrapped", "a\r\nb\r\n[v]", "", true, ""},
    };
    Report->OnGetValue = [&](const AnsiString& Name, Variant& V) {
        if (SameText(Name, "v")) V = Long;
        if (SameText(Name, "w")) V = Lines;
        if (SameText(Name, "m")) V = Most;
    };
    ScopeGuard Unhook([&] {
        Report->OnGetValue = nullptr;
        Report->OnBeforePrint = TEnterRectEvent();
    });
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Page->Clear();
        // Two records: a handler gives its text for the second only.
        TfrBandView* Band = AddBand(btMasterData, 40, 20, "Master", C.Given.empty() ? "1" : "2");
        TfrMemoView* M = AddMemo("M", 0, 40, 300, 18, C.Text);
        if (C.Stretched) {
            Band->Flags |= flStretched;
            M->Flags = flStretched | flWordWrap;
        }
        const AnsiString Given = C.Given;
        Report->OnBeforePrint = TEnterRectEvent();
        int Calls = 0;
        if (!Given.empty())
            Report->OnBeforePrint = [Given, &Calls](TStringList* Lines, TfrView* View) {
                if (View->Name == "M" && ++Calls == 2) Lines->SetText(Given);
            };
        const bool Built = Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        const AnsiString& E = Report->ErrorText;
        EXPECT_EQ(Built, C.Said.empty()) << E.substr(0, 300);
        if (!C.Said.empty()) {
            EXPECT_NE(E.find("Object: M\r"), AnsiString::npos) << E.substr(0, 300);
            ASSERT_GE(E.size(), C.Said.size());
            EXPECT_EQ(E.substr(E.size() - C.Said.size()), C.Said);
            continue;
        }
        size_t Printed = 0;
        for (const AnsiString& T : TextsOf("M"))
            Printed += size_t(std::count(T.begin(), T.end(), C.Stretched ? 'x' : 'y'));
        EXPECT_EQ(Printed, C.Stretched ? Long.size() : Most.size());
    }
}

// In a stretched band a memo's lines end with the paragraph mark, which is
// no character of the text: a line of 65,535 characters is written whole,
// one of 65,536 is refused with its own length.
TEST_F(MemoExpansion, ALongLineInAStretchedBandIsCountedWithoutItsParagraphMark) {
    AnsiString Value;
    Report->OnGetValue = [&](const AnsiString& Name, Variant& V) {
        if (SameText(Name, "v")) V = Value;
    };
    ScopeGuard Unhook([&] { Report->OnGetValue = nullptr; });
    for (const size_t Length : {size_t(65535), size_t(65536)}) {
        SCOPED_TRACE(Length);
        Value = AnsiString(Length, 'x');
        Page->Clear();
        TfrBandView* Band = AddBand(btMasterData, 40, 20, "Master", "1");
        Band->Flags |= flStretched;
        TfrMemoView* M = AddMemo("M", 0, 40, 300, 18, "a\r\n[v]");
        M->Flags = flStretched;
        const bool Built = Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        const AnsiString& E = Report->ErrorText;
        if (Length > 65535) {
            EXPECT_FALSE(Built);
            const AnsiString Said = "Text too long: a line written to a page may hold at most 65535 characters, "
                                    "and this one has 65536 (memo line 2)";
            ASSERT_GE(E.size(), Said.size()) << E.substr(0, 300);
            EXPECT_EQ(E.substr(E.size() - Said.size()), Said);
            continue;
        }
        ASSERT_TRUE(Built) << E.substr(0, 300);
        size_t Printed = 0;
        for (const AnsiString& T : TextsOf("M"))
            Printed += size_t(std::count(T.begin(), T.end(), 'x'));
        EXPECT_EQ(Printed, Length);
    }
}

// A long text in a narrow, word-wrapped memo of a stretched band goes on
// over many pages: every word is written once, in its order, and each page
// part starts where the one before it stopped.
TEST_F(MemoExpansion, ALongWrappedTextGoesOnOverPagesWordByWord) {
    AnsiString Text;
    const int Words = 3000;
    for (int I = 1; I <= Words; ++I)
        Text += (I > 1 ? " w" : "w") + IntToStr(I);
    Report->OnGetValue = [&](const AnsiString& Name, Variant& V) {
        if (SameText(Name, "t")) V = Text;
    };
    ScopeGuard Unhook([&] { Report->OnGetValue = nullptr; });
    TfrBandView* Band = AddBand(btMasterData, 40, 20, "Master", "1");
    Band->Flags |= flStretched;
    TfrMemoView* M = AddMemo("M", 0, 40, 100, 18, "[t]");
    M->Flags = flStretched | flWordWrap;
    ASSERT_TRUE(Report->PrepareReportPages()) << Report->ErrorText.substr(0, 300);
    Page = Pages->GetPage(0);
    const std::vector<AnsiString> Parts = TextsOf("M");
    ASSERT_GT(Parts.size(), 3u);
    int Next = 1;
    for (const AnsiString& Part : Parts) {
        AnsiString Word;
        for (const char C : Part + " ") {
            if (C == ' ' || C == '|' || C == '\r' || C == '\n' || C == frParagraphMark) {
                if (!Word.empty()) {
                    ASSERT_EQ(Word, "w" + IntToStr(Next)) << Part.substr(0, 200);
                    ++Next;
                }
                Word.clear();
            } else {
                Word += C;
            }
        }
    }
    EXPECT_EQ(Next, Words + 1);
}

// A memo of many short lines in a stretched band goes on over many pages,
// one part a page: the parts hold the memo's lines in their order, each
// once, and every page between the first and the last holds as many.
TEST_F(MemoExpansion, ALongMemoOverManyPagesGivesEachPageTheLinesThatFollow) {
    const int Lines = 2000;
    AnsiString Text;
    std::vector<AnsiString> Input;
    for (int I = 1; I <= Lines; ++I) {
        Text += "line " + IntToStr(I) + "\r\n";
        Input.push_back("line " + IntToStr(I) + Mark);
    }
    TfrBandView* Band = AddBand(btMasterData, 40, 20, "Master", "1");
    Band->Flags |= flStretched;
    TfrMemoView* M = AddMemo("M", 0, 40, 300, 18, Text);
    M->Flags = flStretched | flWordWrap;
    ASSERT_TRUE(Report->PrepareReportPages()) << Report->ErrorText.substr(0, 300);
    Page = Pages->GetPage(0);
    const std::vector<TPrinted> Parts = Named("M");
    ASSERT_GT(Parts.size(), 10u);
    std::vector<AnsiString> Printed;
    std::vector<size_t> Counts;
    for (size_t P = 0; P < Parts.size(); ++P) {
        EXPECT_EQ(Parts[P].Page, Integer(P));
        const std::vector<AnsiString> Own = Pieces(Parts[P].Text);
        Printed.insert(Printed.end(), Own.begin(), Own.end());
        Counts.push_back(Own.size());
    }
    EXPECT_EQ(Printed, Input);
    for (size_t P = 2; P + 1 < Counts.size(); ++P)
        EXPECT_EQ(Counts[P], Counts[1]) << "page " << P;
}

// A line a page cannot hold, far down a memo split over pages, is refused
// naming the memo line it came from; one at the bound is written whole.
TEST_F(MemoExpansion, ALineTooLongOnALaterPageOfASplitMemoNamesItsMemoLine) {
    AnsiString Value;
    Report->OnGetValue = [&](const AnsiString& Name, Variant& V) {
        if (SameText(Name, "v")) V = Value;
    };
    ScopeGuard Unhook([&] { Report->OnGetValue = nullptr; });
    AnsiString Above;
    for (int I = 1; I <= 300; ++I)
        Above += "line " + IntToStr(I) + "\r\n";
    for (const size_t Length : {size_t(65535), size_t(70000)}) {
        SCOPED_TRACE(Length);
        Value = AnsiString(Length, 'x');
        Page->Clear();
        TfrBandView* Band = AddBand(btMasterData, 40, 20, "Master", "1");
        Band->Flags |= flStretched;
        TfrMemoView* M = AddMemo("M", 0, 40, 300, 18, Above + "[v]\r\nbelow");
        M->Flags = flStretched;
        const bool Built = Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        const AnsiString& E = Report->ErrorText;
        if (Length > 65535) {
            EXPECT_FALSE(Built);
            const AnsiString Said =
                "Text too long: a line written to a page may hold at most 65535 characters, "
                "and this one has 70000 (memo line 301)";
            ASSERT_GE(E.size(), Said.size()) << E.substr(0, 300);
            EXPECT_EQ(E.substr(E.size() - Said.size()), Said);
            continue;
        }
        ASSERT_TRUE(Built) << E.substr(0, 300);
        const std::vector<TPrinted> Parts = Named("M");
        ASSERT_GT(Parts.size(), 3u);
        size_t Printed = 0;
        for (const TPrinted& P : Parts)
            Printed += size_t(std::count(P.Text.begin(), P.Text.end(), 'x'));
        EXPECT_EQ(Printed, Length);
        EXPECT_EQ(Parts.back().Text.substr(Parts.back().Text.size() - 6), "below" + Mark);
    }
}

// At the line-count bound itself: 65,535 lines are written whole, the
// 65,536th is refused and the message names the memo line it came from.
TEST_F(MemoExpansion, ALineCountAtTheBoundIsWrittenAndOneMoreIsRefused) {
    AnsiString Lines;
    Report->OnGetValue = [&](const AnsiString& Name, Variant& V) {
        if (SameText(Name, "w")) V = Lines;
    };
    ScopeGuard Unhook([&] { Report->OnGetValue = nullptr; });
    for (const int Total : {65535, 65536}) {
        SCOPED_TRACE(Total);
        // "top" on memo line 1, the rest from the value on memo line 2.
        Lines.clear();
        for (int I = 1; I < Total; ++I)
            Lines += "z\r\n";
        Page->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1");
        AddMemo("M", 0, 40, 300, 18, "top\r\n[w]");
        const bool Built = Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        const AnsiString& E = Report->ErrorText;
        if (Total > 65535) {
            EXPECT_FALSE(Built);
            const AnsiString Said = "Text too long: a text written to a page may hold at most 65535 lines (memo line 2)";
            ASSERT_GE(E.size(), Said.size()) << E.substr(0, 300);
            EXPECT_EQ(E.substr(E.size() - Said.size()), Said);
            continue;
        }
        ASSERT_TRUE(Built) << E.substr(0, 300);
        size_t Printed = 0, Tops = 0;
        for (const AnsiString& T : TextsOf("M")) {
            Printed += size_t(std::count(T.begin(), T.end(), 'z'));
            Tops += T.find("top") != AnsiString::npos;
        }
        EXPECT_EQ(Printed, size_t(Total - 1));
        EXPECT_EQ(Tops, 1u);
    }
}

TEST_F(MemoExpansion, GeometryAScriptSetsIsHeldToTheBoundsOfATemplate) {
    const struct {
        const char* Assignment;
        bool Refused;
    } Cases[] = {
        {"Master.Height := 2147483647", true},
        {"Master.Top := -2147483648", true},
        {"M.Top := 2147483648", true},
        {"M.Left := 16000; M.Width := 16384", true},
        {"M.Height := -2147483648", true},
        {"M.GapX := 1000000", true},
        {"M.LineSpacing := 2147483647", true},
        {"M.CharSpacing := -2147483647", true},
        {"M.FrameWidth := 100000", true},
        {"Master.Height := 30; M.Height := 20", false},
        {"M.Left := 5; M.Width := 200; M.LineSpacing := 4; M.CharSpacing := 1; M.FrameWidth := 2", false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Assignment);
        Page->Clear();
        AddBand(btMasterData, 40, 20, "Master", "1")
            ->Script->SetText(AnsiString("begin ") + C.Assignment + " end");
        AddMemo("M", 0, 40, 100, 18, "text");
        const bool Built = Report->PrepareReportPages();
        Page = Pages->GetPage(0);
        EXPECT_EQ(Built, !C.Refused) << Report->ErrorText.substr(0, 300);
        EXPECT_EQ(
            Report->ErrorText.find("is out of range: positions and sizes lie between -16383 and 16383") !=
                AnsiString::npos,
            C.Refused)
            << Report->ErrorText.substr(0, 300);
        if (!C.Refused) {
            EXPECT_EQ(TextsOf("M"), std::vector<AnsiString>{"text"});
        }
    }
}

} // namespace
