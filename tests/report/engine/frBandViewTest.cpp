// Band objects: inspector rows by band type, the band record of every
// version, script flags and the title tab.
#include "report/engine/frBandView.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frBandEngine.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frParser.h"
#include "report/engine/frPrinter.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

using BandView = ReportGlobals;

// Each case uses a fresh band and sets its type before DefineProperties, because the rows are
// chosen from the type at that call. Has and HasNot are samples that tell neighbouring types
// apart. The next test compares the full list in order.
TEST_F(BandView, InspectorRowsDependOnTheBandType) {
    struct TCase {
        Byte Type;
        std::vector<const char*> Has, HasNot;
    };
    const TCase Cases[] = {
        {btPageFooter,
         {"OnFirstPage", "OnLastPage", "EOF", "OnBeforePrint"},
         {"ChildBand", "Stretched", "Breaked", "PrintChildIfInvisible", "FrameTyp", "FrameWidth", "FrameColor",
          "FrameStyle", "FillColor", "Tag", "BandAlign", "Memo"}},
        {btMasterData,
         {"ChildBand", "Stretched", "FormNewPage", "PrintIfSubsetEmpty", "Breaked", "Columns", "ColumnWidth",
          "ColumnGap", "DataSource"},
         {"OnFirstPage", "RepeatHeader", "Condition"}},
        {btGroupHeader, {"Condition", "Master", "RepeatHeader", "Breaked", "FormNewPage"}, {"Columns"}},
        {btCrossData, {"DataSource"}, {"Stretched", "Columns"}},
        {btOverlay, {"ChildBand", "EOF"}, {"Stretched", "Breaked", "FormNewPage"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Type));
        TfrBandView B;
        B.SetBandType(C.Type);
        B.DefineProperties();
        for (const char* P : C.Has)
            EXPECT_NE(B.FindPropRec(P), nullptr) << P;
        for (const char* P : C.HasNot)
            EXPECT_EQ(B.FindPropRec(P), nullptr) << P;
    }
}

// Every band type: its display name, and the inspector's rows after the
// view's own, in order and with their editor types.
TEST_F(BandView, EveryBandTypeHasItsNameAndItsRows) {
    // The position in this table is the numeric band type: 0 is the report title, 3 the page
    // footer, 16 the group header, 19 cross data and 22 none. The Bands sets below use the same
    // numbers, so a type inserted in the middle shifts both tables.
    const char* const Names[] = {"Report title",     "Report summary",  "Page header",      "Page footer",
                                 "Master header",    "Master data",     "Master footer",    "Detail header",
                                 "Detail data",      "Detail footer",   "Subdetail header", "Subdetail data",
                                 "Subdetail footer", "Overlay",         "Column header",    "Column footer",
                                 "Group header",     "Group footer",    "Cross header",     "Cross data",
                                 "Cross footer",     "Child",           "None"};
    using Types = std::vector<int>;
    auto In = [](int T, const Types& Set) { return std::find(Set.begin(), Set.end(), T) != Set.end(); };
    const Types All = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    Types AllButFooter = All;
    // All holds each number at its own index, so erasing the element at index 3 removes type 3,
    // the page footer.
    AllButFooter.erase(AllButFooter.begin() + 3);
    // The order of the entries is the order expected in the inspector. Type 5, for example, picks
    // up ChildBand, PrintChildIfInvisible, Stretched, FormNewPage, PrintIfSubsetEmpty, Breaked,
    // Columns, ColumnWidth, ColumnGap, DataSource and EOF. A new row must be inserted where
    // DefineProperties adds it, or the comparison fails.
    const struct {
        const char* Name;
        Word Type;
        Types Bands;
    } Rows[] = {
        {"ChildBand", frdtEnum, AllButFooter},
        {"PrintChildIfInvisible", 8, AllButFooter},
        {"Stretched", 8, {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 21}},
        {"FormNewPage", 8, {0, 1, 5, 6, 8, 9, 11, 12, 16}},
        {"PrintIfSubsetEmpty", 8, {5, 8}},
        {"Breaked", 8, {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 21}},
        {"OnFirstPage", 8, {2, 3}},
        {"OnLastPage", 8, {3}},
        {"RepeatHeader", 8, {4, 7, 10, 16, 18}},
        {"DataSource", 64, {19}},
        {"Columns", 2, {5, 8, 11}},
        {"ColumnWidth", 128, {5, 8, 11}},
        {"ColumnGap", 128, {5, 8, 11}},
        {"DataSource", 64, {5, 8, 11}},
        {"Condition", 1, {16}},
        {"Master", frdtEnum, {16}},
        {"EOF", 0, All},
    };
    // Stops the test before the loop reads Names by type if a type was added or removed: 23 names
    // go with btNone being 22.
    ASSERT_EQ(std::size(Names), size_t(btNone) + 1);
    for (int T : All) {
        SCOPED_TRACE(Names[T]);
        EXPECT_EQ(frBandNames[size_t(T)], Names[T]);
        TfrBandView B;
        B.SetBandType(Byte(T));
        B.DefineProperties();
        std::vector<std::pair<AnsiString, Word>> Want, Have;
        for (const auto& R : Rows)
            if (In(T, R.Bands)) Want.emplace_back(R.Name, R.Type);
        // The band's own rows follow the view's, which end with Restrictions.
        bool Own = false;
        for (Integer I = 0; I < B.PropertyCount(); ++I) {
            const TfrPropRec* P = B.Property(I);
            if (Own) Have.emplace_back(P->PropName, P->PropType);
            // Own is updated after it is tested, so the Restrictions row itself is left out and
            // collecting starts with the row after it. If that row ever disappeared, Have would
            // stay empty and the comparison would fail, since EOF is wanted for every type.
            Own = Own || P->PropName == "Restrictions";
        }
        EXPECT_EQ(Have, Want);
    }
}

// Two routes into LoadFromStream are covered: a record saved by the band itself under version 25,
// and one put together by hand under version 23. frVersion is a global, so it has to be set before
// the calls that depend on it.
TEST_F(BandView, RecordsOfEveryVersion) {
    TfrBandView B;
    B.SetBandType(btMasterData);
    B.ChildBand = "Child1";
    B.Master = "Master1";
    B.Columns = 3;
    B.ColumnWidth = 150;
    B.ColumnGap = 5;
    B.NewColumnAfter = 2;
    frVersion = 25;
    TMemoryStream S;
    B.SaveToStream(&S);
    // Saving leaves the revision at 1, the one that carries Master. The record of revision 0 has
    // its own test further down.
    EXPECT_EQ(B.RecordRevision, 1);
    S.SetPosition(0);
    TfrBandView R;
    R.LoadFromStream(&S);
    // The loader must use up exactly what the saver wrote. In a report the next object's record
    // follows directly, so one field too many or too few would shift everything behind it.
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    EXPECT_EQ(R.GetBandType(), btMasterData);
    EXPECT_EQ(R.ChildBand, "Child1");
    EXPECT_EQ(R.Master, "Master1");
    EXPECT_EQ((std::vector<Integer>{R.Columns, R.ColumnWidth, R.ColumnGap, R.NewColumnAfter}),
              (std::vector<Integer>{3, 150, 5, 2}));

    // A version-23 record has none of the band's own fields.
    frVersion = 23;
    // The calls below are the record's layout, field after field, so neither their order nor their
    // widths (word or integer) can be changed without changing what the loader sees.
    TMemoryStream V23;
    WriteStreamString(&V23, "Band7");
    for (Integer X : {0, 40, 500, 30})
        WriteStreamInteger(&V23, X);
    WriteStreamWord(&V23, 48);
    // The band type travels in the word that a plain view uses for its frame type, which is why
    // GetBandType gives btGroupHeader after loading.
    WriteStreamWord(&V23, btGroupHeader);
    for (Integer X : {1, 0})
        WriteStreamInteger(&V23, X);
    WriteStreamWord(&V23, 0);
    WriteStreamInteger(&V23, 0x1FFFFFFF);
    WriteStreamInteger(&V23, 0);
    // This text comes back in DisplayFormatText, the field in which a group header keeps its
    // condition.
    WriteStreamString(&V23, "[Cond]");
    TStringList Empty;
    WriteStreamStrings(&V23, &Empty);
    WriteStreamStrings(&V23, &Empty);
    WriteStreamWord(&V23, Word(-1));
    V23.SetPosition(0);
    TfrBandView G;
    G.LoadFromStream(&V23);
    EXPECT_EQ(V23.GetPosition(), V23.GetSize());
    EXPECT_EQ(G.GetBandType(), btGroupHeader);
    EXPECT_EQ(G.DisplayFormatText, "[Cond]");
    // Fields the record lacks must still hold usable values: one column, 200 wide, with a gap of
    // 20, a new column after 1, and no child or master band.
    EXPECT_EQ(G.Columns, 1);
    EXPECT_EQ(G.ColumnWidth, 200);
    EXPECT_EQ(G.ColumnGap, 20);
    EXPECT_EQ(G.NewColumnAfter, 1);
    EXPECT_EQ(G.ChildBand, "");
    EXPECT_EQ(G.Master, "");
    frVersion = 25;
}

// The boolean script properties share the one Flags word. The starting value 48 is 16 + 32, so a
// new band has OnFirstPage and OnLastPage switched on and the other listed flags off.
TEST_F(BandView, ScriptFlagsAndValues) {
    TfrBandView B;
    EXPECT_EQ(B.Flags, 48);
    EXPECT_EQ(B.Kind, gtBand);
    EXPECT_EQ(B.DisplayFormat, 0);
    struct TCase {
        const char* Name;
        Word Bit;
    };
    const TCase Cases[] = {{"FormNewPage", 2},
                           {"PrintIfSubsetEmpty", 4},
                           {"Breaked", 8},
                           {"OnFirstPage", 16},
                           {"OnLastPage", 32},
                           {"RepeatHeader", 64},
                           {"PrintChildIfInvisible", 128}};
    for (const TCase& C : Cases) {
        // Clearing the word first lets the equality below prove that a property sets its own bit
        // and touches no other.
        B.Flags = 0;
        B.SetPropValue(C.Name, Variant(true));
        EXPECT_EQ(B.Flags, C.Bit) << C.Name;
        EXPECT_TRUE(B.GetPropValue(C.Name).AsBoolean());
    }
    // Condition has no field of its own: it is written to DisplayFormatText, the same field that
    // the version-23 record fills.
    B.SetPropValue("Condition", Variant("[Group]"));
    EXPECT_EQ(B.DisplayFormatText, "[Group]");
    EXPECT_FALSE(B.GetPropValue("EOF").AsBoolean());
    // The top bit is not part of the type: 0x80 | 21 is 0x95, and GetBandType still answers 21.
    B.SetBandType(0x80 | btChild);
    EXPECT_EQ(B.GetBandType(), btChild);
}

// The width is the larger of 100 and the name's text width plus 8. The short name "Child" ends at
// the minimum, and the long name set below goes past it.
TEST_F(BandView, TitleTabsAreAtLeastAHundredPixelsWide) {
    TfrBandView B;
    B.SetBandType(btChild);
    EXPECT_EQ(B.TitleWidth(), 100);
    frBandNames[btChild] = "A rather long band name that is wide";
    // The name is measured on the shared scratch bitmap's canvas. The sum W + 8 can only match if
    // TitleWidth measures with the same font as this canvas.
    TCanvas* C = TfrGlobals::Instance()->ScratchBitmap->GetCanvas();
    Integer W = C->TextWidth(frBandNames[btChild]);
    // At 92 the text plus 8 just reaches 100. With a narrower text the minimum would win and the
    // next check would compare the wrong case.
    ASSERT_GE(W, 92);
    EXPECT_EQ(B.TitleWidth(), W + 8);
    // The name was changed in a global table, so the tables are loaded again before other tests
    // read them.
    LoadReportTables();
}

namespace {
// A portrait A4 report page as the designer's current page.
struct TCurrentPage {
    TfrPage Page{9, 0, 0, 0, -1};
    // Member initializers run before the constructor's body, so Saved takes the previous page
    // before CurPage is pointed at this one.
    TfrPage* Saved = CurPage;
    TCurrentPage() { CurPage = &Page; }
    // The page dies with this object, so CurPage must be set back first or it would point at a
    // destroyed page.
    ~TCurrentPage() { CurPage = Saved; }
};

// Takes over the region: it is deleted once its bounding box has been read, so the caller must not
// use the handle again. The box's right and bottom lie one past the last pixel.
TRect BoxOf(HRGN R) {
    TRect Box;
    GetRgnBox(R, &Box);
    DeleteObject(R);
    return Box;
}
} // namespace

// Draw does more than paint: it writes corrected bounds back into the band. A normal band is
// stretched across the printable width and keeps its top and height. A cross band is stretched
// down the printable height and keeps its left and width.
TEST_F(BandView, DrawnBandsSpanThePrintableAreaAndKeepIt) {
    TCurrentPage Current;
    TfrPage& Page = Current.Page;
    Page.pgMargins = {30, 20, 40, 50};
    // The page is 758 x 1071; its printable area runs 30..718 across and 20..1021 down.
    struct TCase {
        Byte Type;
        TRect Bounds; // Left, Top, Width, Height as placed
        TRect Want;   // as drawn
    };
    // The width 688 is 718 - 30 and the height 1001 is 1021 - 20. So the master band placed at
    // left 55 with width 10 ends at 0 and 688, and the cross band placed at top 70 with height 5
    // ends at 0 and 1001.
    const TCase Cases[] = {
        {btMasterData, {55, 40, 10, 30}, {0, 40, 688, 30}},
        {btPageFooter, {-5, 900, 2000, 25}, {0, 900, 688, 25}},
        {btCrossData, {300, 70, 40, 5}, {300, 0, 40, 1001}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Type));
        TfrBandView B;
        B.SetBandType(C.Type);
        B.SetBounds(C.Bounds.Left, C.Bounds.Top, C.Bounds.Right, C.Bounds.Bottom);
        // A value other than 1, so that the check after drawing shows Draw setting the frame width
        // itself.
        B.FrameWidth = 3;
        TBitmap Sheet(800, 1100);
        B.Draw(Sheet.GetCanvas());
        EXPECT_EQ((TRect{B.Left, B.Top, B.Width, B.Height}), C.Want);
        EXPECT_EQ(B.FrameWidth, 1);
    }
    // Without margins in use the band spans the whole sheet.
    Page.UseMargins = 0;
    TfrBandView B;
    B.SetBandType(btMasterData);
    TBitmap Sheet(800, 200);
    B.Draw(Sheet.GetCanvas());
    // Now the full paper width of 758 counts, not the 688 left between the margins.
    EXPECT_EQ(B.Width, 758);
}

TEST_F(BandView, TheTitleTabIsDrawnAndClippedWithTheBand) {
    TCurrentPage Current;
    // clBtnFace stands for a system colour and is not an RGB value, while GetPixel returns real
    // colours. Painting one pixel and reading it back gives a value that can be compared.
    TBitmap Face(1, 1);
    Face.GetCanvas()->GetBrush()->SetColor(clBtnFace);
    Face.GetCanvas()->FillRect(TRect{0, 0, 1, 1});
    const TColor ButtonFace = Face.GetCanvas()->GetPixel(0, 0);
    TfrBandView B;
    B.SetBandType(btMasterData);
    B.SetBounds(0, 40, 0, 30);
    TBitmap Sheet(800, 120);
    Sheet.GetCanvas()->GetBrush()->SetColor(clWhite);
    Sheet.GetCanvas()->FillRect(TRect{0, 0, 800, 120});
    B.Draw(Sheet.GetCanvas());
    const Integer T = B.TitleWidth();
    // The pixel positions below count back from the tab's right end, so its width is pinned first.
    // The tab is 18 pixels high: for a band at 40 it starts at y = 22, and the sample at y = 21
    // lies just above it.
    ASSERT_EQ(T, 100);
    TCanvas* C = Sheet.GetCanvas();
    EXPECT_EQ(C->GetPixel(T - 6, 40 - 2), ButtonFace);
    EXPECT_EQ(C->GetPixel(T - 1, 40 - 9), clBlack);
    EXPECT_EQ(C->GetPixel(T + 5, 40 - 9), clWhite); // right of the tab
    EXPECT_EQ(C->GetPixel(T - 6, 40 - 19), clWhite); // above it

    struct TCase {
        Byte Type;
        bool Titles, Enlarged;
        TRect Bounds, Want;
    };
    // The tab adds 18 pixels above a band (50 - 18 = 32) or left of a cross band (40 - 18 = 22).
    // Right and bottom take one pixel more for the outline: 0 + 200 + 1 = 201 and 50 + 30 + 1 =
    // 81. Enlarged adds 10 on a side instead, giving -10, 210 and 90, while the top stays at 32
    // because that already lies above 50 - 10 = 40.
    const TCase Cases[] = {
        {btMasterData, true, false, {0, 50, 200, 30}, {0, 32, 201, 81}},
        {btMasterData, true, true, {0, 50, 200, 30}, {-10, 32, 210, 90}},
        {btCrossData, true, false, {40, 0, 30, 300}, {22, 0, 71, 301}},
        {btMasterData, false, false, {0, 50, 200, 30}, {0, 50, 201, 81}},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(testing::Message() << int(K.Type) << " " << K.Titles << " " << K.Enlarged);
        frShowBandTitles = K.Titles;
        TfrBandView V;
        V.SetBandType(K.Type);
        V.SetBounds(K.Bounds.Left, K.Bounds.Top, K.Bounds.Right, K.Bounds.Bottom);
        EXPECT_EQ(BoxOf(V.GetClipRgn(K.Enlarged)), K.Want);
    }
    frShowBandTitles = true;
}

// What a band draws: the pattern over its area, its outline in the button
// face, and the title tab with its edges and the type's name (above a band,
// left of a cross band, turned), or without titles the name alone inside.
TEST_F(BandView, ABandDrawsItsPatternOutlineTabAndName) {
    TCurrentPage Current;
    // Turns a system colour into the value GetPixel reports for it, so that the expected colours
    // follow the desktop's settings.
    auto Shown = [](TColor C) {
        TBitmap One(1, 1);
        One.GetCanvas()->GetBrush()->SetColor(C);
        One.GetCanvas()->FillRect(TRect{0, 0, 1, 1});
        return One.GetCanvas()->GetPixel(0, 0);
    };
    const TColor Face = Shown(clBtnFace), Shadow = Shown(clBtnShadow), Light = Shown(clBtnHighlight);
    // The dark pixels (a name's) in Area.
    auto Dark = [](TCanvas* C, const TRect& Area) {
        int N = 0;
        for (Integer Y = Area.Top; Y < Area.Bottom; ++Y)
            for (Integer X = Area.Left; X < Area.Right; ++X) {
                const COLORREF P = C->GetPixel(X, Y);
                // A true comparison adds 1. All three channels must be below 100, so neither the
                // white nor the silver of the pattern (192 in each channel) is taken for text.
                N += GetRValue(P) < 100 && GetGValue(P) < 100 && GetBValue(P) < 100;
            }
        return N;
    };
    // The loop ends with titles switched off, and the flag is global. The guard puts it back
    // however the test is left.
    ScopeGuard Restore([] { frShowBandTitles = true; });
    for (bool Titles : {true, false}) {
        SCOPED_TRACE(Titles);
        frShowBandTitles = Titles;
        TfrBandView B;
        B.SetBandType(btMasterData);
        B.SetBounds(0, 60, 0, 30);
        TBitmap Sheet(800, 200);
        Sheet.GetCanvas()->GetBrush()->SetColor(clWhite);
        Sheet.GetCanvas()->FillRect(TRect{0, 0, 800, 200});
        B.Draw(Sheet.GetCanvas());
        TCanvas* C = Sheet.GetCanvas();
        // The pattern alternates white and silver from pixel to pixel. Two neighbours are read and
        // either order is accepted, so the test doesn't depend on where the pattern starts.
        const TColor A = C->GetPixel(300, 75), N = C->GetPixel(301, 75);
        EXPECT_TRUE((A == clWhite && N == clSilver) || (A == clSilver && N == clWhite)) << "the pattern";
        // One point for each side: left at x = 0, right at x = Width, top at 60 and bottom at 60 +
        // 30 = 90. The right and bottom lines lie on the bounds themselves, which is why the clip
        // region needs its extra pixel.
        for (const TPoint P : {TPoint{0, 75}, TPoint{B.Width, 75}, TPoint{300, 60}, TPoint{300, 90}})
            EXPECT_EQ(C->GetPixel(P.X, P.Y), Face) << "the outline at " << P.X << ", " << P.Y;
        const Integer T = B.TitleWidth();
        if (Titles) {
            EXPECT_EQ(C->GetPixel(T - 2, 50), Shadow);
            EXPECT_GT(Dark(C, TRect{4, 43, T - 4, 60}), 0) << "the name on the tab";
            // The name belongs on the tab alone. Dark pixels between y = 62 and 89 would mean it
            // was drawn inside the band as well.
            EXPECT_EQ(Dark(C, TRect{4, 62, T, 89}), 0);
        } else {
            EXPECT_EQ(C->GetPixel(T - 6, 50), clWhite) << "no tab";
            EXPECT_GT(Dark(C, TRect{4, 62, 100, 76}), 0) << "the name inside the band";
        }

        // A cross band at x = 200, from the page's top down.
        TfrBandView X;
        X.SetBandType(btCrossData);
        X.SetBounds(200, 0, 40, 0);
        // The sheet is this tall because Draw stretches a cross band down the page whatever height
        // it was given.
        TBitmap Tall(400, 1100);
        Tall.GetCanvas()->GetBrush()->SetColor(clWhite);
        Tall.GetCanvas()->FillRect(TRect{0, 0, 400, 1100});
        X.Draw(Tall.GetCanvas());
        TCanvas* D = Tall.GetCanvas();
        // For a cross band the title's width is measured down the page, as the text is turned. The
        // tab therefore covers x = 182 to 200 and ends near y = U, where its edge goes from face
        // through shadow to black.
        const Integer U = X.TitleWidth();
        if (Titles) {
            EXPECT_EQ(D->GetPixel(190, U - 4), Face) << "the tab left of the band";
            EXPECT_EQ(D->GetPixel(190, U - 2), Shadow);
            EXPECT_EQ(D->GetPixel(190, U - 1), clBlack);
            EXPECT_EQ(D->GetPixel(182, 10), Light);
            EXPECT_GT(Dark(D, TRect{183, 2, 200, U - 3}), 0) << "the name on the tab";
            EXPECT_EQ(Dark(D, TRect{201, 2, 239, 200}), 0);
        } else {
            EXPECT_EQ(D->GetPixel(190, 50), clWhite) << "no tab";
            EXPECT_GT(Dark(D, TRect{201, 10, 220, 96}), 0) << "the name turned, up from y = 94";
            EXPECT_EQ(Dark(D, TRect{201, 97, 239, 200}), 0);
        }
    }
}

TEST_F(BandView, ChildAndMasterRowsNameTheOtherBandsOfThePage) {
    TCurrentPage Current;
    struct TBand {
        const char* Name;
        Byte Type;
    };
    // The order matters twice: the tests below pick objects by index (0 is Child1, 4 is Head1),
    // and the lists offered follow the order on the page.
    const TBand Bands[] = {{"Child1", btChild},  {"Child2", btChild},     {"Data1", btMasterData},
                           {"Data2", btDetailData}, {"Head1", btGroupHeader}, {"Data3", btSubDetailData}};
    for (const TBand& B : Bands) {
        auto* V = new TfrBandView;
        V->Name = B.Name;
        V->SetBandType(B.Type);
        Current.Page.Objects.push_back(V);
    }
    auto* Child1 = static_cast<TfrBandView*>(Current.Page.Objects[0]);
    Child1->DefineProperties();
    // A band is not offered itself as its child, so Child1 sees only Child2, whereas Head1 below
    // sees both.
    EXPECT_EQ(Child1->FindPropRec("ChildBand")->Enum->GetCommaText(), "Child2");
    // EnumValues runs parallel to Enum: the value at an index is what choosing the text at that
    // index stores.
    EXPECT_EQ(Child1->FindPropRec("ChildBand")->EnumValues.GetElement(0).AsString(), "Child2");
    auto* Head = static_cast<TfrBandView*>(Current.Page.Objects[4]);
    Head->DefineProperties();
    // Master offers the master, detail and subdetail data bands, and leaves out the child bands
    // and the group header itself.
    EXPECT_EQ(Head->FindPropRec("Master")->Enum->GetCommaText(), "Data1,Data2,Data3");
    EXPECT_EQ(Head->FindPropRec("ChildBand")->Enum->GetCommaText(), "Child1,Child2");
    EXPECT_EQ(Head->BaseName, "Band");
    // While printing the child list is empty.
    DocMode = 1;
    // The lists are built inside DefineProperties, so it has to run again before a change of
    // DocMode shows. In comma text a pair of quotes is one blank entry, while a list without
    // entries gives no text at all.
    Head->DefineProperties();
    EXPECT_EQ(Head->FindPropRec("ChildBand")->Enum->GetCommaText(), "\"\"");
    DocMode = 0;
}

TEST_F(BandView, ScriptPropertiesOfTheBandsOwnFields) {
    TfrBandView B;
    struct TCase {
        const char* Name;
        Variant Value;
    };
    const TCase Cases[] = {{"CHILDBAND", Variant("Child1")}, {"MASTER", Variant("Data1")},
                           {"COLUMNS", Variant(3)},          {"COLUMNWIDTH", Variant(120)},
                           {"COLUMNGAP", Variant(6)},        {"NEWCOLUMNAFTER", Variant(4)}};
    // Both sides are compared as text, so one loop serves names and numbers. The fields are
    // checked directly afterwards, since a getter and a setter that agreed on a wrong field would
    // pass the loop.
    for (const TCase& C : Cases) {
        B.SetPropValue(C.Name, C.Value);
        EXPECT_EQ(VarToStr(B.GetPropValue(C.Name)), VarToStr(C.Value)) << C.Name;
    }
    EXPECT_EQ(B.ChildBand, "Child1");
    EXPECT_EQ(B.Master, "Data1");
    EXPECT_EQ((std::vector<Integer>{B.Columns, B.ColumnWidth, B.ColumnGap, B.NewColumnAfter}),
              (std::vector<Integer>{3, 120, 6, 4}));
}

TEST_F(BandView, PageColumnsAreDrawnOnlyWhereTheBandIs) {
    TCurrentPage Current;
    // Rectangles a master-data band draws on a recording canvas.
    auto Rectangles = [](Integer Columns, Integer Width, Integer Gap) {
        TfrBandView B;
        B.SetBandType(btMasterData);
        B.SetBounds(0, 40, 0, 30);
        B.Columns = Columns;
        B.ColumnWidth = Width;
        B.ColumnGap = Gap;
        TMetafile M;
        M.SetWidth(800);
        M.SetHeight(200);
        {
            // The recording is completed when the metafile canvas is destroyed, so the canvas gets
            // its own block and M is read only after that block has closed.
            TMetafileCanvas Canvas(&M, nullptr);
            B.Draw(&Canvas);
        }
        int Count = 0;
        const auto& D = M.GetData();
        EnumEnhMetaFileBits(D.data(), D.size(), [&](DWORD Type, const std::uint8_t*, std::size_t) {
            Count += Type == EMR_RECTANGLE;
            return true;
        });
        return Count;
    };
    // The band's own drawing may contain rectangles too. Their number is taken as a base, so the
    // cases count nothing but column outlines.
    const int Plain = Rectangles(1, 200, 20); // one column draws no column outline
    // The band spans 688 pixels from the left edge 18; columns of 200 + 20.
    struct TCase {
        Integer Columns, Width, Gap;
        int Drawn;
    };
    // The band ends at 18 + 688 = 706, so the column starting at 678 is drawn and the next, at
    // 898, is not. A step of 10 - 50 = -40 puts the second column at -22, left of the band, and a
    // step of 0 never moves on, so both stop after one. Without these stops the largest count
    // would mean over two billion passes.
    const TCase Cases[] = {
        {3, 200, 20, 3},
        {1000, 200, 20, 4},       // 18, 238, 458, 678 start inside the band
        {2147483647, 200, 20, 4}, // a record's column count is no drawing budget
        {2147483647, 0, 0, 1},    // all in one place
        {2147483647, 10, -50, 1}, // running off to the left
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Rectangles(C.Columns, C.Width, C.Gap), Plain + C.Drawn) << C.Columns << " " << C.Gap;

    // Where they stand: from the page's left limit, a column width and a gap
    // apart, as high as the band, in a dotted pen.
    Current.Page.pgMargins = {30, 20, 40, 50};
    TfrBandView B;
    B.SetBandType(btMasterData);
    B.SetBounds(0, 40, 0, 30);
    B.Columns = 3;
    B.ColumnWidth = 100;
    B.ColumnGap = 20;
    TMetafile M;
    M.SetWidth(800);
    M.SetHeight(200);
    {
        TMetafileCanvas Canvas(&M, nullptr);
        B.Draw(&Canvas);
    }
    std::vector<TRect> Boxes;
    std::vector<std::int32_t> Pens;
    const auto& D = M.GetData();
    // Offsets follow the enhanced metafile format. Every record starts with 8 bytes of type and
    // size. A rectangle's box of four 32-bit values comes next, so 24 bytes are needed. A pen
    // record first has a 4-byte handle index, so its style sits at 12 and 16 bytes are needed. The
    // sizes are tested before anything is copied.
    EnumEnhMetaFileBits(D.data(), D.size(), [&](DWORD Type, const std::uint8_t* Record, std::size_t Size) {
        std::int32_t V[4] = {};
        if (Type == EMR_RECTANGLE && Size >= 24) {
            std::memcpy(V, Record + 8, 16);
            Boxes.push_back(TRect{V[0], V[1], V[2], V[3]});
        }
        if (Type == EMR_CREATEPEN && Size >= 16) {
            std::memcpy(V, Record + 12, 4);
            Pens.push_back(V[0]);
        }
        return true;
    });
    const Integer L = Current.Page.LeftMargin();
    ASSERT_EQ(L, 30);
    // With a left limit of 30 and a step of 100 + 20, the columns start at 30, 150 and 270. Each
    // is 100 wide and runs from the band's top at 40 to 70.
    const std::vector<TRect> Want = {{30, 40, 130, 70}, {150, 40, 250, 70}, {270, 40, 370, 70}};
    // The three columns in order, and no other box of their height.
    EXPECT_NE(std::search(Boxes.begin(), Boxes.end(), Want.begin(), Want.end()), Boxes.end());
    EXPECT_EQ(std::count_if(Boxes.begin(), Boxes.end(), [](const TRect& R) { return R.Bottom - R.Top == 30; }),
              3);
    EXPECT_NE(std::find(Pens.begin(), Pens.end(), PS_DOT), Pens.end()) << "a dotted pen";
}

TEST_F(BandView, ARecordOfRevisionZeroHasNoMaster) {
    frVersion = 25;
    // A plain view writes just the part common to all objects, with the band type in FrameTyp and
    // the revision set to 0. The band's own fields are then added by hand without a Master text.
    TfrView Common;
    Common.Name = "Band3";
    Common.FrameTyp = btGroupHeader;
    Common.RecordRevision = 0;
    TMemoryStream S;
    Common.SaveToStream(&S);
    WriteStreamString(&S, "Child4");
    // Columns, column width, gap and the new-column value, in the order in which the loader reads
    // them.
    for (Integer X : {2, 150, 10, 1})
        WriteStreamInteger(&S, X);
    WriteStreamByte(&S, 0x5A); // what follows the record
    S.SetPosition(0);
    TfrBandView B;
    B.LoadFromStream(&S);
    EXPECT_EQ(B.ChildBand, "Child4");
    EXPECT_EQ(B.Columns, 2);
    EXPECT_EQ(B.Master, "");
    // Had the loader looked for a Master text, it would have eaten into this byte. Reading it back
    // shows that loading stopped at the right place.
    EXPECT_EQ(ReadStreamByte(&S), 0x5A);
}

TEST_F(BandView, WhilePrintingScriptsChangeTheBandBeingBuilt) {
    TCurrentPage Current;
    auto* Data = new TfrBandView;
    Data->Name = "Data1";
    Data->SetBandType(btMasterData);
    Data->SetBounds(0, 40, 700, 20);
    auto* Child = new TfrBandView;
    Child->Name = "Child1";
    Child->SetBandType(btChild);
    Current.Page.Objects.push_back(Data);
    Current.Page.Objects.push_back(Child);
    // The built band is a separate object from the band view. BandView links it to its view, and
    // BandsByType lets it be found from the page. While DocMode is 1, property access on the view
    // is passed on to the built band.
    auto* DataBand = new TfrBand(btMasterData, &Current.Page);
    DataBand->BandView = Data;
    DataBand->Top = 40;
    auto* ChildBand = new TfrBand(btChild, &Current.Page);
    ChildBand->BandView = Child;
    Current.Page.BandsByType[btMasterData] = DataBand;
    Current.Page.BandsByType[btChild] = ChildBand;
    TfrDataset Rows;
    // The set ends after a count of 2 records, so two NEXT calls run it to its end and PRIOR then
    // returns to record 1.
    Rows.RangeEnd = reCount;
    Rows.RangeEndCount = 2;
    DataBand->DataSet = &Rows;
    // The guard is declared after Current and Rows, so it runs before either is destroyed: the
    // build is released while the page and the data set it refers to still exist.
    ScopeGuard Release([&] {
        DocMode = 0;
        Current.Page.ReleaseBuild();
    });
    DocMode = 1;
    struct TCase {
        const char* Name;
        Integer Value;
        Integer TfrBand::*Field;
    };
    // Each property is paired with a pointer to the built band's field, so one loop can check both
    // the field itself and the value read back through the view.
    const TCase Bounds[] = {{"LEFT", 7, &TfrBand::Left},
                            {"TOP", 300, &TfrBand::Top},
                            {"WIDTH", 650, &TfrBand::Width},
                            {"HEIGHT", 55, &TfrBand::Height}};
    for (const TCase& C : Bounds) {
        Data->SetPropValue(C.Name, Variant(C.Value));
        EXPECT_EQ(DataBand->*C.Field, C.Value) << C.Name;
        EXPECT_EQ(Data->GetPropValue(C.Name).AsInteger(), C.Value) << C.Name;
    }
    // The band object keeps its design bounds.
    EXPECT_EQ((std::vector<Integer>{Data->Left, Data->Top, Data->Width, Data->Height}),
              (std::vector<Integer>{0, 40, 700, 20}));
    Data->SetPropValue("VISIBLE", Variant(false));
    EXPECT_FALSE(DataBand->Visible);
    EXPECT_TRUE(Data->Visible);
    EXPECT_FALSE(Data->GetPropValue("VISIBLE").AsBoolean());
    Data->SetPropValue("BREAKED", Variant(true));
    EXPECT_TRUE(DataBand->Breaked);
    // Changing the built band behind the view's back shows that the getter reads the built band
    // and keeps no copy.
    DataBand->Breaked = false;
    EXPECT_FALSE(Data->GetPropValue("BREAKED").AsBoolean());
    // The name is looked up without regard to case and stored as a pointer to the other built
    // band. A name that matches no band clears the pointer.
    Data->SetPropValue("CHILDBAND", Variant(AnsiString("child1")));
    EXPECT_EQ(DataBand->ChildBandRef, ChildBand);
    Data->SetPropValue("CHILDBAND", Variant(AnsiString("Nothing")));
    EXPECT_EQ(DataBand->ChildBandRef, nullptr);
    // The condition is kept in two forms: the text in the view, and the parser's postfix form in
    // the built band.
    Data->SetPropValue("CONDITION", Variant(AnsiString("1+2")));
    EXPECT_EQ(DataBand->ConditionPostfix, frParser()->ConvertToPostfix("1+2"));
    EXPECT_EQ(Data->DisplayFormatText, "1+2");
    // The band's data set: walked by the script methods, its end read by EOF.
    EXPECT_FALSE(Data->GetPropValue("EOF").AsBoolean());
    Data->DoMethod("NEXT", Variant(), Variant(), Variant());
    Data->DoMethod("NEXT", Variant(), Variant(), Variant());
    EXPECT_TRUE(Data->GetPropValue("EOF").AsBoolean());
    Data->DoMethod("PRIOR", Variant(), Variant(), Variant());
    EXPECT_EQ(Rows.RecNo, 1);
    Data->DoMethod("FIRST", Variant(), Variant(), Variant());
    EXPECT_EQ(Rows.RecNo, 0);
    // While designing the object changes itself.
    DocMode = 0;
    Data->SetPropValue("TOP", Variant(90));
    EXPECT_EQ(Data->Top, 90);
    // 300 is left over from the TOP case above, which proves that the design-time change did not
    // reach the built band.
    EXPECT_EQ(DataBand->Top, 300);
    // Outside printing the data set methods have no effect, so the record number stays at 0.
    Data->DoMethod("NEXT", Variant(), Variant(), Variant());
    EXPECT_EQ(Rows.RecNo, 0);
    DocMode = 1;
    Data->SetPropValue("DATASOURCE", Variant(AnsiString("")));
    EXPECT_EQ(DataBand->DataSet, nullptr);
    // A record count binds a data set of that many records.
    Data->SetPropValue("DATASOURCE", Variant(AnsiString("3")));
    ASSERT_NE(DataBand->DataSet, nullptr);
    EXPECT_EQ(DataBand->DataSet->RangeEnd, reCount);
    EXPECT_EQ(DataBand->DataSet->RangeEndCount, 3);
}
