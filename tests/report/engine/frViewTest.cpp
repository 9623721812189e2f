/*
 * Tests the base report object: its stream records in current and older layouts, its frame and gap
 * geometry, its alignment against bands and page limits, its script properties, and the tables of
 * add-ins, export filters and designer tools. Tests on the ReportView fixture share a list of
 * owned views that name lookups search. Globals steer the code under test: frVersion picks the
 * record layout, DocMode separates designing (0) from printing (1), and frPlacementOf supplies
 * limits, bands and neighbours. They outlive a test, so a changed one has to be put back by the
 * fixture or a guard.
 */
#include "report/engine/frView.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace {

class ReportView : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        // Tests of older layouts lower this global, so it is set afresh before each test.
        frVersion = 25;
        DocMode = 0;
        // The hook captures the fixture's address, so it must not outlive the fixture; TearDown
        // clears it.
        frFindReportObject = [this](const AnsiString& Name) -> TfrView* {
            // Names match without regard to case, the first match wins, and a miss gives nullptr.
            for (auto& V : Objects)
                if (SameText(V->Name, Name)) return V.get();
            return nullptr;
        };
    }
    void TearDown() override {
        frFindReportObject = nullptr;
        // ObjectPaths points this at a view on its own stack, which is gone by the time TearDown
        // runs.
        CurView = nullptr;
        ReportGlobals::TearDown();
    }
    // The fixture keeps ownership. Each view has its own heap block, so the returned pointer stays
    // good while the list grows and ends only when its entry is removed.
    TfrView* Add(const AnsiString& Name) {
        Objects.push_back(std::make_unique<TfrView>());
        Objects.back()->Name = Name;
        return Objects.back().get();
    }
    std::vector<std::unique_ptr<TfrView>> Objects;
};

TEST(FrameWidth, CodesBothWays) {
    // Back differs from Width only where the code cannot hold the width exactly.
    struct Case {
        Single Width;
        Integer Code;
        Single Back;
    };
    const Case Cases[] = {{0.5f, 500, 0.5f},    {3, 3, 3},       {1, 1, 1},
                          {10, 10, 10},         {12, 12000, 12}, {0.005f, 11, 0.011f},
                          {2.25f, 2250, 2.25f}, {0, 0, 0}};
    // Whole widths from 1 to 10 are their own code, and other widths are stored in thousandths. So
    // 12 becomes 12000, because a plain 12 would read back as 0.012. A width of 0.005 would give
    // 5, which means five pixels, so it is raised to 11, the smallest code read as thousandths,
    // and comes back as 0.011.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Width);
        EXPECT_EQ(TfrView::FrameWidthCode(C.Width), C.Code);
        EXPECT_FLOAT_EQ(TfrView::FrameWidthFromCode(C.Code), C.Back);
    }
    // Codes older writers left: 12 is thousandths, 5 whole pixels.
    EXPECT_FLOAT_EQ(TfrView::FrameWidthFromCode(12), 0.012f);
    EXPECT_FLOAT_EQ(TfrView::FrameWidthFromCode(5), 5.0f);
}

// Fills a view with distinct values, writes it in design mode and reads it into a fresh view, so a
// field left out of either side shows up as a mismatch.
TEST_F(ReportView, DesignRecordRoundTrips) {
    TfrView A;
    A.Name = "Memo7";
    A.SetBounds(10, 20, 30, 40);
    A.FrameTyp = 15;
    A.FrameWidth = 0.5f;
    A.FrameColor = 0xFF;
    A.FrameStyle = 3;
    A.FillColor = 0xFFFF00;
    A.DisplayFormatText = "#,##0";
    A.Memo->Add("[Total]");
    A.Script->Add("begin end");
    A.Visible = 0;
    A.Restrictions = 9;
    A.Tag = "t";
    A.GapX = 5;
    A.GapY = 6;
    A.BandAlign = baRight;
    TMemoryStream S;
    A.SaveToStream(&S);
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    S.SetPosition(0);
    TfrView B;
    B.LoadFromStream(&S);
    // The reader must use up exactly what the writer produced. A field skipped or read twice shows
    // here even if the values compared below happen to agree.
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    EXPECT_EQ(B.Name, "Memo7");
    EXPECT_EQ(B.Left + B.Top + B.Width + B.Height, 100);
    EXPECT_EQ(B.FrameTyp, 15);
    EXPECT_FLOAT_EQ(B.FrameWidth, 0.5f);
    EXPECT_EQ(B.FrameColor, 0xFFu);
    EXPECT_EQ(B.FrameStyle, 3);
    EXPECT_EQ(B.FillColor, 0xFFFF00u);
    EXPECT_EQ(B.DisplayFormatText, "#,##0");
    EXPECT_EQ(B.Memo->GetText(), A.Memo->GetText());
    EXPECT_EQ(B.Script->GetText(), A.Script->GetText());
    EXPECT_EQ(B.Visible, 0);
    EXPECT_EQ(B.Restrictions, 9);
    EXPECT_EQ(B.Tag, "t");
    EXPECT_EQ(B.GapX, 5);
    EXPECT_EQ(B.GapY, 6);
    EXPECT_EQ(B.BandAlign, baRight);
}

// Saves one object in both modes and compares the sizes, then reads the prepared record back to
// see which fields it touches.
TEST_F(ReportView, PreparedRecordCarriesTheExpandedLinesOnly) {
    TfrView A;
    A.StreamMode = 1;
    A.Memo->Add("[Total]");
    A.ExpandedMemo->Add("42");
    A.Script->Add("begin end");
    A.DisplayFormat = 77;
    TMemoryStream Design, Prepared;
    A.SaveToStream(&Prepared);
    A.StreamMode = 0;
    A.SaveToStream(&Design);
    // Display format (4 + 3), script (3 + 11) and Visible (2) are left out,
    // and the one line differs by "[Total]" against "42".
    EXPECT_EQ(Design.GetSize() - Prepared.GetSize(), 7 + (3 + 2 + 9) + 2 + 5);
    Prepared.SetPosition(0);
    TfrView B;
    B.StreamMode = 1;
    // A prepared record does not carry this field, so the value set here has to survive the load.
    B.DisplayFormat = 1;
    B.LoadFromStream(&Prepared);
    EXPECT_EQ(Prepared.GetPosition(), Prepared.GetSize());
    // The expanded lines of the writer arrive as the plain Memo of the reader.
    EXPECT_EQ(B.Memo->GetText(), "42\r\n");
    EXPECT_EQ(B.DisplayFormat, 1);
    EXPECT_EQ(B.Script->GetCount(), 0);
}

// Builds an old record by hand, field by field in the order the reader expects, and then checks
// that saving it again gives the current layout.
TEST_F(ReportView, Version22RecordGetsAGeneratedNameAndDefaults) {
    // Takes the first generated name, so the loaded view has to move on to View2.
    Add("View1");
    TMemoryStream S;
    for (Integer V : {1, 2, 3, 4})
        WriteStreamInteger(&S, V);
    WriteStreamWord(&S, 1);
    WriteStreamWord(&S, 15);
    WriteStreamInteger(&S, 2);
    WriteStreamInteger(&S, 0);
    WriteStreamWord(&S, 0);
    WriteStreamInteger(&S, 0xFFFFFF);
    WriteStreamInteger(&S, 558);
    S.WriteBuffer("\0", 1);       // legacy empty string
    // Each line ends in a carriage return and a zero byte ends the list. The length is passed
    // explicitly because of that zero: a, CR, b, CR, zero make 5 bytes.
    S.WriteBuffer("a\rb\r\0", 5); // legacy list of two lines
    WriteStreamByte(&S, 7);       // not part of the record
    S.SetPosition(0);
    // The layout is taken from this global, so it has to be set before the load.
    frVersion = 22;
    TfrView B;
    B.LoadFromStream(&S);
    // The position must stop just before the extra byte. A reader that looked for an alignment
    // byte in this layout would swallow the 7 and end at the full size.
    EXPECT_EQ(S.GetPosition(), S.GetSize() - 1);
    EXPECT_EQ(B.Name, "View2");
    // The record holds no gaps, so these are the values a new view starts with, 2 and 1.
    EXPECT_EQ(B.GapX, 2);
    EXPECT_EQ(B.GapY, 1);
    EXPECT_EQ(B.BandAlign, baNone);
    EXPECT_FLOAT_EQ(B.FrameWidth, 2);
    EXPECT_EQ(B.Memo->GetCount(), 2);
    // Written again it is a current record: its alignment byte is read back.
    frVersion = 25;
    TMemoryStream Again;
    // The old record left baNone here; another value is needed to prove that the byte is written
    // and read.
    B.BandAlign = baCenter;
    B.SaveToStream(&Again);
    Again.SetPosition(0);
    TfrView C;
    C.LoadFromStream(&Again);
    EXPECT_EQ(Again.GetPosition(), Again.GetSize());
    EXPECT_EQ(C.BandAlign, baCenter);
}

// Makes version-23 records by cutting bytes out of current ones, once for each stream mode.
TEST_F(ReportView, Version23NameDependsOnTheStreamMode) {
    for (Byte Mode : {0, 1}) {
        TfrView A;
        A.Name = "Named";
        A.StreamMode = Mode;
        frVersion = 25;
        TMemoryStream S;
        A.SaveToStream(&S);
        // A version-23 record has no version bytes and, prepared, no name.
        TMemoryStream Old;
        Integer Skip = Mode == 0 ? 0 : 8;
        const char* P = static_cast<const char*>(S.GetMemory());
        // The name takes the first 8 bytes, 3 of overhead and the 5 letters of "Named", and the
        // two version bytes follow. Design mode keeps the name and drops bytes 8 and 9; prepared
        // mode drops the first ten.
        if (Mode == 0) Old.WriteBuffer(P, 8);
        Old.WriteBuffer(P + 10, LongInt(S.GetSize() - 10));
        (void)Skip;
        Old.SetPosition(0);
        frVersion = 23;
        TfrView B;
        B.StreamMode = Mode;
        B.LoadFromStream(&Old);
        // Without a name in the record the view makes one up. Objects is empty here, so the first
        // number is free.
        EXPECT_EQ(B.Name, Mode == 0 ? "Named" : "View1") << int(Mode);
    }
}

TEST_F(ReportView, CalcGapsAtScaleOne) {
    TfrView V;
    V.SetBounds(10, 20, 100, 50);
    V.FrameTyp = 15;
    V.ScaleX = 3; // ignored while designing
    V.CalcGaps();
    // The right and bottom edges lie one past the bounds: 10 + 100 + 1 = 111 and 20 + 50 + 1 = 71.
    EXPECT_EQ(V.PaintRect, (TRect{10, 20, 111, 71}));
    // A one-pixel frame's half rounds to even (0): the gaps stay.
    EXPECT_EQ(V.GapX, 2);
    EXPECT_EQ(V.GapY, 1);
    // CalcGaps adds to the gaps in place, so the design values have to be restored before it runs
    // again, or the additions would pile up.
    V.RestoreCoord();
    V.FrameWidth = 3;
    V.CalcGaps();
    // Half of 3 is 1.5, which rounds to the even 2, and that is added to both gaps.
    EXPECT_EQ(V.GapX, 2 + 2);
    EXPECT_EQ(V.GapY, 1 + 1);
    V.RestoreCoord();
    EXPECT_EQ(V.GapX, 2);
    EXPECT_EQ(V.Width, 100);
}

// A record read without the file's bounds (the chart_record_fuzz seed
// record-huge-frame-width: gaps near 2^31 and a frame two million pixels
// wide) overflowed the gaps: they and the drawing rectangle saturate, and
// the design values come back.
TEST_F(ReportView, CalcGapsSaturatesFarBeyondAnyPage) {
    constexpr Integer Most = std::numeric_limits<Integer>::max();
    TfrView V;
    V.SetBounds(Most - 100, -Most, 100, 50);
    V.GapX = Most - 16;
    V.GapY = Most - 16;
    V.FrameWidth = 2147483.647f;
    V.FrameTyp = 15;
    V.CalcGaps();
    // Half the frame is about 1073742 pixels, far more than the 16 left below the limit, so the
    // sum stops at the largest integer.
    EXPECT_EQ(V.GapX, Most);
    EXPECT_EQ(V.GapY, Most);
    EXPECT_EQ(V.PaintRect.Left, Most) << "the left frame's half pushes the left edge past the range";
    // The bottom edge moves up by the same half: -Most + 51 less about 1073742 falls below the
    // range and stops at the smallest integer.
    EXPECT_EQ(V.PaintRect.Bottom, std::numeric_limits<Integer>::min()) << "and the bottom frame's the bottom";
    V.RestoreCoord();
    // A saturated sum cannot be undone by subtracting, so this holds only if the design values
    // were kept aside.
    EXPECT_EQ(V.GapX, Most - 16);
    EXPECT_EQ(V.Left, Most - 100);
}

TEST_F(ReportView, AFrameStyleFromADamagedFileDrawsSolid) {
    // Printing: no corner marks, only the top line.
    DocMode = 1;
    // Puts the mode back even when an assertion leaves the test early.
    ScopeGuard Designing([] { DocMode = 0; });
    // Draws just a top line on a white sheet and counts the pixels of row 10 under it that are not
    // black. Zero means the line is unbroken.
    auto TopLineGaps = [](Word Style) {
        TBitmap B;
        B.SetSize(80, 60);
        TCanvas* C = B.GetCanvas();
        C->GetBrush()->SetColor(TColor(0xFFFFFF));
        C->FillRect(TRect{0, 0, 80, 60});
        TfrView V;
        V.SetBounds(10, 10, 50, 30);
        V.FrameTyp = frftTop;
        V.FrameStyle = Style;
        V.Draw(C);
        Integer Gaps = 0;
        for (Integer X = 10; X < 60; ++X)
            if ((C->GetPixel(X, 10) & 0xFFFFFF) != 0) ++Gaps;
        return Gaps;
    };
    EXPECT_GT(TopLineGaps(1), 0); // dashes leave gaps
    // Style 0 is the plain solid line. The valid styles end at 5, so 6, 9 and 0xFFFF are out of
    // range and must draw the same unbroken line.
    for (Word Style : {Word(0), Word(6), Word(9), Word(0xFFFF)})
        EXPECT_EQ(TopLineGaps(Style), 0) << Style;
}

namespace {
// Counts the drawing calls made on a canvas.
struct TDrawCounter : TObject {
    Integer Calls = 0;
    void Changing(TObject*) { ++Calls; }
};
} // namespace

// A dashed frame line W pixels wide is W one-pixel strokes side by side:
// only those the canvas shows are drawn, however wide the line (a damaged
// record's width runs to millions), and what shows is what all of them
// would draw. On a recording canvas, which shows anything, the strokes
// reach as far as a page does.
TEST_F(ReportView, AWideDashedFrameDrawsOnlyTheStrokesTheCanvasShows) {
    DocMode = 1;
    ScopeGuard Designing([] { DocMode = 0; });
    constexpr Integer W = 2000;
    auto Frame = [](Integer Left, Integer Top, Single Width) {
        auto V = std::make_unique<TfrView>();
        V->SetBounds(Left, Top, 40, 20);
        V->FrameTyp = 15;
        V->FrameStyle = 1; // dashes
        V->FrameWidth = Width;
        return V;
    };
    // On a sheet that holds every stroke, and on a small one.
    constexpr Integer Shift = W / 2 + 10;
    TBitmap Whole, Small;
    Whole.SetSize(80 + 2 * Shift, 60 + 2 * Shift);
    Small.SetSize(80, 60);
    // Both sheets start out white, so a pixel can differ only through the strokes.
    for (TBitmap* B : {&Whole, &Small}) {
        B->GetCanvas()->GetBrush()->SetColor(clWhite);
        B->GetCanvas()->FillRect(TRect{0, 0, B->GetWidth(), B->GetHeight()});
    }
    Frame(10 + Shift, 10 + Shift, W)->Draw(Whole.GetCanvas());
    TDrawCounter Counter;
    // Hooked up after the background fill, so that only the frame's own calls are counted.
    Small.GetCanvas()->SetOnChanging(TNotifyEvent(&Counter, &TDrawCounter::Changing));
    Frame(10, 10, W)->Draw(Small.GetCanvas());
    Small.GetCanvas()->SetOnChanging(TNotifyEvent());
    // A stroke across each column for the sides that run down, across each
    // row for those that run along, and the fill.
    EXPECT_LE(Counter.Calls, 2 * 80 + 2 * 60 + 8);
    Integer Differ = 0, Ink = 0;
    for (Integer Y = 0; Y < 60; ++Y)
        for (Integer X = 0; X < 80; ++X) {
            const TColor P = Small.GetCanvas()->GetPixel(X, Y);
            // Pixel X, Y of the small sheet matches X + Shift, Y + Shift of the large one, since
            // the same frame was drawn there moved by Shift.
            Differ += P != Whole.GetCanvas()->GetPixel(X + Shift, Y + Shift);
            Ink += (P & 0xFFFFFF) == 0;
        }
    EXPECT_EQ(Differ, 0);
    // Guards the comparison above, which two blank sheets would pass too.
    EXPECT_GT(Ink, 80 * 60 / 4) << "the strokes cover much of the sheet";
    // A recording canvas: no more strokes than a page's reach on either
    // side (one side drawn).
    TMetafile Meta;
    Meta.SetWidth(80);
    Meta.SetHeight(60);
    {
        // The recording reaches the metafile when its canvas is destroyed, so the canvas has its
        // own block that closes before the bits are read.
        TMetafileCanvas Canvas(&Meta, nullptr);
        auto V = Frame(10, 10, 1e6f);
        V->FrameTyp = frftTop;
        V->Draw(&Canvas);
    }
    Integer Strokes = 0;
    EnumEnhMetaFileBits(Meta.GetData().data(), Meta.GetData().size(),
                        [&](DWORD Type, const std::uint8_t*, std::size_t) {
                            // One line record stands for one stroke; returning true keeps the
                            // enumeration going to the end.
                            Strokes += Type == EMR_LINETO;
                            return true;
                        });
    // The lower bound shows that the strokes are not cut to the metafile's 80 by 60 size.
    EXPECT_GT(Strokes, frGeometryLimit);
    EXPECT_LE(Strokes, 2 * frGeometryLimit + 1);
}

// With true the region starts 13 pixels outside the left edge, at 37; with false it ends 3 past
// the right edge, at 63.
TEST_F(ReportView, DoubleFrameClipRegion) {
    TfrView V;
    V.SetBounds(50, 50, 10, 10);
    V.FrameTyp = 15;
    V.FrameStyle = 5;
    V.FrameWidth = 2;
    EXPECT_EQ(V.GetClipRect(true).Left, 50 - 3 - 10);
    // Inside: Round(2.5) = 2.
    EXPECT_EQ(V.GetClipRect(false).Right, 50 + 10 + 2 + 1);
}

// Numbers are tried upwards after BaseName until one is free: Memo1 is taken, Memo2 is not, and so
// the later Memo3 does not matter.
TEST_F(ReportView, UniqueNameFillsTheFirstGap) {
    Add("Memo1");
    Add("Memo3");
    TfrView V;
    V.BaseName = "Memo";
    V.CreateUniqueName();
    EXPECT_EQ(V.Name, "Memo2");
}

TEST_F(ReportView, ScriptProperties) {
    TfrView V;
    V.Flags = 0x8000;
    V.SetPropValue("stretched", Variant(true));
    // Setting the property changes its own bit, 0x0001, and leaves the 0x8000 already there alone.
    EXPECT_EQ(V.Flags, 0x8001);
    EXPECT_EQ(VarToStr(V.GetPropValue("DATAFIELD")), "");
    V.SetPropValue("Memo", Variant(AnsiString("a\r\nb")));
    EXPECT_EQ(V.GetPropValue("MEMO.COUNT").AsInteger(), 2);
    // The property value has no line break after the last line, unlike the list's own GetText,
    // which ends every line with one.
    EXPECT_EQ(VarToStr(V.GetPropValue("memo")), "a\r\nb");
    V.DoMethod("HIDE", Variant(), Variant(), Variant());
    EXPECT_FALSE(V.GetPropValue("VISIBLE").AsBoolean());
    // The property records are filled in here, so this comes before FindPropRec.
    V.DefineProperties();
    ASSERT_NE(V.FindPropRec("framestyle"), nullptr);
    EXPECT_EQ(V.FindPropRec("FrameStyle")->Enum->GetCount(), 6);
    EXPECT_EQ(V.FindPropRec("Name")->PropType, 257);
}

// Script arguments reach the memo methods as expressions, not as finished text: a quoted literal
// loses its quotes, X is looked up in Names and 2+3 is worked out to 5.
TEST_F(ReportView, MemoAddEvaluatesItsArgument) {
    TfrView V;
    Names["X"] = 42;
    V.DoMethod("MEMO.ADD", Variant(AnsiString("'text'")), Variant(), Variant());
    V.DoMethod("MEMO.ADD", Variant(AnsiString("X")), Variant(), Variant());
    V.DoMethod("MEMO.ADD", Variant(AnsiString("2+3")), Variant(), Variant());
    ASSERT_EQ(V.Memo->GetCount(), 3);
    EXPECT_EQ(V.Memo->Get(0), "text");
    EXPECT_EQ(V.Memo->Get(1), "42");
    EXPECT_EQ(V.Memo->Get(2), "5");
    EXPECT_EQ(V.DoMethod("MEMO.INDEXOF", Variant(AnsiString("'42'")), Variant(), Variant()).AsInteger(), 1);
    V.DoMethod("MEMO.DELETE", Variant(AnsiString("0")), Variant(), Variant());
    V.DoMethod("MEMO.DELETE", Variant(AnsiString("99")), Variant(), Variant()); // out of range: ignored
    EXPECT_EQ(V.Memo->GetCount(), 2);
    // After the deletion the lines are 42 and 5, so index 1 replaces the 5. The new value is given
    // without quotes and stored as it stands.
    V.DoMethod("SETINDEXPROPERTY", Variant(AnsiString("MEMO")), Variant(1), Variant(AnsiString("z")));
    EXPECT_EQ(VarToStr(V.DoMethod("GETINDEXPROPERTY", Variant(AnsiString("MEMO")), Variant(1), Variant())),
              "z");
}

TEST_F(ReportView, PrintWritesTheKindClassAndPreparedRecord) {
    // Turns a reference such as [A] into <A>, so an expanded text can be told from the original.
    frFormatReference = [](const AnsiString& Reference, AnsiString& Text) { Text = "<" + Reference + ">"; };
    ScopeGuard Unhook([] { frFormatReference = nullptr; });
    TfrView V;
    V.Name = "View1";
    V.StreamMode = 1;
    V.Memo->Add("line");
    V.Tag = "t[A]";
    TMemoryStream S;
    V.Print(&S);
    EXPECT_EQ(V.Tag, "t[A]"); // put back after printing
    S.SetPosition(0);
    // The kind byte and the class name come before the record; a reader needs both to create the
    // right object before it can load the rest.
    EXPECT_EQ(ReadStreamByte(&S), gtAddIn);
    EXPECT_EQ(ReadStreamString(&S), "TfrView");
    TfrView Back;
    Back.StreamMode = 1;
    Back.LoadFromStream(&S);
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    EXPECT_EQ(Back.Tag, "t<A>");
    EXPECT_EQ(Back.Memo->GetText(), "line\r\n");
    // An invisible object writes nothing.
    V.Visible = 0;
    TMemoryStream None;
    V.Print(&None);
    EXPECT_EQ(None.GetSize(), 0);
}

// A prefix that names an object picks that object and leaves the rest as the property. Otherwise
// the whole path belongs to CurView: no object is called just Memo, so Memo.Count stays in one
// piece.
TEST_F(ReportView, ObjectPaths) {
    TfrView* Memo1 = Add("Memo1");
    TfrView Active;
    CurView = &Active;
    TfrObject* Object = nullptr;
    AnsiString Prop;
    ResolveObjectPath("Memo1.Width", Object, Prop);
    EXPECT_EQ(Object, Memo1);
    EXPECT_EQ(Prop, "Width");
    ResolveObjectPath("Height", Object, Prop);
    EXPECT_EQ(Object, &Active);
    EXPECT_EQ(Prop, "Height");
    ResolveObjectPath("Memo.Count", Object, Prop);
    EXPECT_EQ(Object, &Active);
    EXPECT_EQ(Prop, "Memo.Count");
}

TEST_F(ReportView, BandAlignmentPlacesWithinThePage) {
    // Page limits 20..420; a row at Top 10 holding a left-aligned object at
    // 20 (width 50) and a right-aligned one at 300 (width 40).
    TfrView* L = Add("L");
    L->SetBounds(20, 10, 50, 5);
    L->BandAlign = baLeft;
    TfrView* R = Add("R");
    R->SetBounds(300, 10, 40, 5);
    R->BandAlign = baRight;
    // Left-aligned like the first object but at Top 30, so it is not on the row and must not push
    // anything.
    TfrView* Other = Add("Below");
    Other->SetBounds(100, 30, 10, 5);
    Other->BandAlign = baLeft;
    frPlacementOf = [this](TfrView*, TfrPlacement& P) {
        P.LeftLimit = 20;
        P.RightLimit = 420;
        for (auto& V : Objects) P.Objects.push_back(V.get());
        return true;
    };
    struct Case {
        Byte Align;
        Integer Left, Width;
    };
    const Case Cases[] = {{baLeft, 70, 30},    {baRight, 300 - 30 - 1, 30}, {baCenter, 20 + (400 - 30) / 2, 30},
                          {baWidth, 20, 400},  {baRest, 70, 300 - 70},       {baNone, 150, 30}};
    // Worked through: left packs behind the first object, 20 + 50 = 70; right stops one short of
    // the second, 300 - 30 - 1 = 269; centre is 20 + 370 / 2 = 205; rest fills 70 to 300, a width
    // of 230.
    for (const Case& C : Cases) {
        TfrView* V = Add("V");
        V->SetBounds(150, 10, 30, 5);
        V->BandAlign = C.Align;
        V->BeginDraw(nullptr);
        EXPECT_EQ(V->Left, C.Left) << int(C.Align);
        EXPECT_EQ(V->Width, C.Width) << int(C.Align);
        // Destroys the view just placed, so the next case does not find it as a neighbour on the
        // row.
        Objects.pop_back();
    }
    frPlacementOf = nullptr;
}

TEST_F(ReportView, DesignAlignmentsFollowTheBandUnderTheObject) {
    // Two overlapping horizontal bands (rows 100..140 and 140..180) and a
    // cross band at x 300..360; page limits 20..420.
    auto AddBand = [&](Integer L, Integer T, Integer W, Integer H, Byte Type) {
        TfrView* B = Add("Band" + IntToStr(Integer(Objects.size())));
        B->Kind = gtBand;
        // For a band this field holds the band type; type 19 makes the cross band below.
        B->FrameTyp = Type;
        B->SetBounds(L, T, W, H);
        return B;
    };
    TfrView* Upper = AddBand(0, 100, 440, 40, 3);
    TfrView* Lower = AddBand(0, 140, 440, 40, 4);
    TfrView* Cross = AddBand(300, 0, 60, 500, 19);
    frPlacementOf = [this](TfrView*, TfrPlacement& P) {
        P.LeftLimit = 20;
        P.RightLimit = 420;
        for (auto& V : Objects) P.Objects.push_back(V.get());
        return true;
    };
    ScopeGuard Unhook([] { frPlacementOf = nullptr; });
    struct Case {
        Integer Left, Top;
        TfrView* Under;
    };
    // Edges count; of several bands the last in page order wins.
    const Case Under[] = {{10, 120, Upper}, {0, 100, Upper},   {440, 140, Lower}, {10, 160, Lower},
                          {320, 120, Cross}, {300, 500, Cross}, {10, 181, nullptr}, {441, 120, nullptr}};
    // The point 440, 140 lies on the edges of both horizontal bands and the later one wins. Row
    // 181 is one past the lower band's 140 + 40, and column 441 one past the right edge, so
    // neither finds a band.
    for (const Case& C : Under) {
        TfrView V;
        V.SetBounds(C.Left, C.Top, 10, 10);
        EXPECT_EQ(V.FindBandUnder(), C.Under) << C.Left << "," << C.Top;
    }
    struct Placed {
        Byte Align;
        Integer Left, Top;
        Integer WantLeft, WantTop, WantWidth;
    };
    // Top and bottom align to the band under the object, so 140 - 10 = 130 for the bottom. Width
    // takes the band's extent over the cross band only; elsewhere it spans the page limits, 20 to
    // 420.
    const Placed Cases[] = {
        {baTop, 50, 120, 50, 100, 30},    {baBottom, 50, 120, 50, 140 - 10, 30},
        {baTop, 50, 190, 50, 190, 30},    {baBottom, 50, 190, 50, 190, 30}, // no band: stays
        {baWidth, 310, 120, 300, 120, 60}, {baWidth, 50, 120, 20, 120, 400},
        {baWidth, 50, 190, 20, 190, 400},
    };
    for (const Placed& C : Cases) {
        TfrView V;
        V.SetBounds(C.Left, C.Top, 30, 10);
        V.BandAlign = C.Align;
        V.BeginDraw(nullptr);
        SCOPED_TRACE(int(C.Align));
        EXPECT_EQ(V.Left, C.WantLeft);
        EXPECT_EQ(V.Top, C.WantTop);
        EXPECT_EQ(V.Width, C.WantWidth);
    }
}

TEST_F(ReportView, PrintingRowsCompareOtherObjectsRelativeToTheBand) {
    // The band being printed stands at page y 200; the object printed is
    // moved there, a left-aligned object of another band is not.
    TfrView BandObject;
    TfrView* Other = Add("Other");
    Other->SetBounds(20, 10, 50, 5);
    Other->BandAlign = baLeft;
    TfrView* Same = Add("Same");
    Same->SetBounds(30, 210, 60, 5);
    Same->BandAlign = baLeft;
    bool Stretched = false;
    // Captures by reference, so each case can switch Stretched without installing the hook again.
    frPlacementOf = [&](TfrView*, TfrPlacement& P) {
        P.LeftLimit = 20;
        P.RightLimit = 420;
        for (auto& V : Objects) P.Objects.push_back(V.get());
        P.Band.Present = true;
        P.Band.View = &BandObject;
        P.Band.Top = 200;
        P.Band.Height = 30;
        P.Band.Stretched = Stretched;
        return true;
    };
    ScopeGuard Unhook([] {
        frPlacementOf = nullptr;
        DocMode = 0;
    });
    DocMode = 1;
    struct Case {
        bool Stretched;
        TfrView* OtherParent;
        TfrView* SameParent;
        Integer Left;
    };
    const Case Cases[] = {
        {false, nullptr, nullptr, 70},           // Other's 10 is 210 - 200
        {true, nullptr, nullptr, 90},            // Same's unadjusted 210 counts too, later by Left
        {false, nullptr, &BandObject, 90},       // Same belongs to the band: compared directly
        {false, &BandObject, nullptr, 20},       // neither is on the row
    };
    // The printed object's 210 is 10 within the band. Other's 10 matches, which gives 20 + 50 =
    // 70. Same's 210 matches only when the band is stretched or is its parent, which gives 30 + 60
    // = 90. With no match the object goes to the left limit, 20.
    for (const Case& C : Cases) {
        Stretched = C.Stretched;
        Other->ParentBand = C.OtherParent;
        Same->ParentBand = C.SameParent;
        TfrView V;
        V.SetBounds(150, 210, 30, 5);
        V.BandAlign = baLeft;
        V.ParentBand = &BandObject;
        V.BeginDraw(nullptr);
        EXPECT_EQ(V.Left, C.Left) << C.Stretched;
    }
}

TEST_F(ReportView, PrintPlacesAgainstTheBandBeingPrinted) {
    Byte BandType = 3;
    frPlacementOf = [&](TfrView*, TfrPlacement& P) {
        P.LeftLimit = 20;
        P.RightLimit = 420;
        P.Band.Present = true;
        P.Band.Left = 300;
        P.Band.Top = 200;
        P.Band.Width = 60;
        P.Band.Height = 30;
        P.Band.Type = BandType;
        return true;
    };
    ScopeGuard Unhook([] {
        frPlacementOf = nullptr;
        DocMode = 0;
    });
    DocMode = 1;
    struct Case {
        Byte Align, Type;
        Integer Top, Width;
    };
    // While printing, width alignment takes the band's 60 for type 19 and leaves the object's 40
    // for type 3. Bottom gives 200 + 30 - 10 = 220.
    const Case Cases[] = {{baTop, 3, 200, 40},   {baBottom, 3, 200 + 30 - 10, 40}, {baWidth, 19, 215, 60},
                          {baWidth, 3, 215, 40}, {baNone, 3, 215, 40}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Align));
        BandType = C.Type;
        TfrView V;
        V.StreamMode = 1;
        V.SetBounds(310, 215, 40, 10);
        V.BandAlign = C.Align;
        TMemoryStream S;
        V.Print(&S);
        // The design values stay; the prepared record is placed.
        EXPECT_EQ(V.Top, 215);
        EXPECT_EQ(V.Width, 40);
        S.SetPosition(0);
        // Steps over the kind byte and class name that Print puts in front of the record.
        ReadStreamByte(&S);
        ReadStreamString(&S);
        TfrView Back;
        Back.StreamMode = 1;
        Back.LoadFromStream(&S);
        EXPECT_EQ(Back.Top, C.Top);
        EXPECT_EQ(Back.Width, C.Width);
    }
}

TEST_F(ReportView, AssignCopiesTheRecord) {
    TfrView A, B;
    A.Name = "M";
    A.Memo->Add("x");
    A.FrameWidth = 1.5f;
    // In prepared mode a record carries the expanded lines, which are empty here. The copy still
    // has to bring over Memo, and the source's mode and the global version must be as before
    // afterwards.
    A.StreamMode = 1;
    B.Assign(&A);
    EXPECT_EQ(B.Name, "M");
    EXPECT_EQ(B.Memo->GetText(), "x\r\n");
    EXPECT_FLOAT_EQ(B.FrameWidth, 1.5f);
    EXPECT_EQ(A.StreamMode, 1);
    EXPECT_EQ(frVersion, 25);
}

// --- Registry ----------------------------------------------------------------

class TTestAddIn : public TfrView {
    K_CLASS(TTestAddIn, TfrView)
public:
    TTestAddIn() { BaseName = "AddIn"; }
};

class TTestFilter : public TComponent {
    K_CLASS(TTestFilter, TComponent)
public:
    TTestFilter() : TComponent(nullptr) {}
};

TEST_F(ReportView, AddInsRegisterOnceAndByExactName) {
    RegisterReportObject(TTestAddIn::ClassRef(), nullptr, "55000");
    // The second registration of a class is ignored, so the first hint stays.
    RegisterReportObject(TTestAddIn::ClassRef(), nullptr, "again");
    ScopeGuard Guard([] { UnregisterReportObject(TTestAddIn::ClassRef()); });
    EXPECT_EQ(frAddInCount(), 1);
    EXPECT_EQ(frAddIn(0).ButtonHint, "55000");
    std::unique_ptr<TfrView> V(CreateReportObject(gtAddIn, "TTestAddIn"));
    ASSERT_NE(V, nullptr);
    EXPECT_EQ(V->Kind, gtAddIn);
    EXPECT_EQ(V->BaseName, "AddIn");
    std::unique_ptr<TfrView> W(CreateReportObject(gtAddIn, "TTestAddIn"));
    EXPECT_EQ(W->ID, V->ID + 1);
    // Cleared because the exact text is compared below: the failed lookup leaves the class name
    // and a carriage return.
    ErrorStr.clear();
    EXPECT_THROW(CreateReportObject(gtAddIn, "TTESTADDIN"), EClassNotFound);
    EXPECT_TRUE(ErrorFlag);
    EXPECT_EQ(ErrorStr, "TTESTADDIN\r");
    // The flag is global and would otherwise still be raised for whatever runs next.
    ErrorFlag = false;
    // A kind without a class gives nullptr, whereas an unknown add-in name throws.
    for (Byte K : {5, 9, 11, 255})
        EXPECT_EQ(CreateReportObject(K, ""), nullptr);
}

TEST_F(ReportView, FiltersKeepDistinctMasksAndRefuseTheSixtyFifth) {
    TTestFilter A, B;
    EXPECT_TRUE(RegisterExportFilter(&A, "One (*.one)", "*.one"));
    EXPECT_TRUE(RegisterExportFilter(&B, "Two (*.two)", "*.two"));
    // The mask alone decides what is a duplicate; another description does not help.
    EXPECT_FALSE(RegisterExportFilter(&B, "One again", "*.one"));
    EXPECT_EQ(frFilterCount(), 2);
    std::vector<std::unique_ptr<TTestFilter>> More;
    // Adds 62 filters to the two above, which fills the table to its 64 places.
    for (Integer I = 2; I < 64; ++I) {
        More.push_back(std::make_unique<TTestFilter>());
        EXPECT_TRUE(RegisterExportFilter(More.back().get(), "", "*." + IntToStr(I)));
    }
    TTestFilter Extra;
    EXPECT_FALSE(RegisterExportFilter(&Extra, "", "*.x"));
    EXPECT_EQ(frFilterCount(), 64);
    for (Integer I = 0; I < 64; ++I)
        UnregisterExportFilter(&A);
    EXPECT_EQ(frFilterCount(), 0);
}

// Each N makes a class with a ClassRef of its own, which the registry needs to see them as
// different add-ins.
template <int N> class TNumberedAddIn : public TfrView { K_CLASS(TNumberedAddIn, TfrView) };

// The fold over the comma operator runs from left to right, so the class numbered N lands at index
// N.
template <int... N> void RegisterNumbered(std::integer_sequence<int, N...>) {
    (RegisterReportObject(TNumberedAddIn<N>::ClassRef(), nullptr, ""), ...);
}
template <int... N> void UnregisterNumbered(std::integer_sequence<int, N...>) {
    (UnregisterReportObject(TNumberedAddIn<N>::ClassRef()), ...);
}

TEST_F(ReportView, TheSixtyFifthAddInIsRefused) {
    RegisterNumbered(std::make_integer_sequence<int, 65>());
    EXPECT_EQ(frAddInCount(), 64);
    // Index 63 is the last place; the class numbered 64 was turned away.
    EXPECT_EQ(frAddIn(63).ClassRef, TNumberedAddIn<63>::ClassRef());
    UnregisterNumbered(std::make_integer_sequence<int, 65>());
    EXPECT_EQ(frAddInCount(), 0);
}

TEST(HexString, Codes) {
    EXPECT_EQ(EncodeHexString("AZ"), "415A");
    EXPECT_EQ(DecodeHexString("415a"), "AZ");
    // A last digit without a partner is dropped: 41 gives A and the 5 is ignored.
    EXPECT_EQ(DecodeHexString("415"), "A");
    // The length is given because the second byte is zero and would end a plain literal.
    EXPECT_EQ(EncodeHexString(AnsiString("\xff\x00", 2)), "FF00");
    EXPECT_EQ(DecodeHexString("FF00"), AnsiString("\xff\x00", 2));
}

} // namespace

TEST(DesignerTools, TheTableKeepsItsOrderAndHoldsAtMostItsBound) {
    ScopeGuard Empty([] {
        while (frToolsCount() > 0) UnregisterTool(frTool(0).Caption);
    });
    for (Integer I = 0; I <= frMaxRegistrations; ++I)
        RegisterTool("Tool " + IntToStr(I), nullptr, TNotifyEvent{});
    ASSERT_EQ(frToolsCount(), frMaxRegistrations); // the one past the bound is refused
    EXPECT_EQ(frTool(0).Caption, "Tool 0");
    EXPECT_EQ(frTool(frMaxRegistrations - 1).Caption, "Tool " + IntToStr(frMaxRegistrations - 1));
    // Removing an entry moves the later ones down, so Tool 2 takes index 1; an unknown caption
    // changes nothing.
    UnregisterTool("Tool 1");
    UnregisterTool("No such tool");
    ASSERT_EQ(frToolsCount(), frMaxRegistrations - 1);
    EXPECT_EQ(frTool(1).Caption, "Tool 2");
}
