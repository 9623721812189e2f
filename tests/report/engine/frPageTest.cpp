// Design pages: the paper they take from the report printer, the edges of
// their printable area, the script properties, the page record and the page
// list.
#include "report/engine/frPage.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/ReportStream.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPrinter.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <memory>
#include <utility>

namespace {
// Fixture that gives each test a fresh report with an empty page list installed and activated.
// Pages is a plain pointer which the fixture hands to the report through SetPages and never
// deletes itself.
class DesignPages : public ReportGlobals {
protected:
    void SetUp() override {
        ReportGlobals::SetUp();
        Report = std::make_unique<TfrReport>();
        Pages = new TfrPages(Report.get());
        Report->SetPages(Pages);
        Report->Activate();
        // DocMode is a global that changes what the edge methods and margin properties return, so
        // every test starts from 0 and those that need 1 set it themselves.
        DocMode = 0;
    }
    // The report goes before the hooks are cleared and before the base class tears down, so its
    // destructor still runs with the globals it was used with. Resetting DocMode, frVersion and
    // the hooks keeps one test's settings from reaching the next.
    void TearDown() override {
        DocMode = 0;
        frVersion = 25;
        Report.reset();
        frFindReportObject = nullptr;
        frFindReportPage = nullptr;
        frBeforePrint = nullptr;
        frPlacementOf = nullptr;
        ReportAssignValue = nullptr;
        ReportGlobals::TearDown();
    }
    std::unique_ptr<TfrReport> Report;
    TfrPages* Pages = nullptr;
};

// A printer whose driver refuses A4.
class TRefusingPrinter : public TfrPrinter {
public:
    // Only paper 9 throws; other sizes go through to the ordinary printer, so a page can still
    // fall back to another size on this same printer.
    void ApplyPaperSettings() override {
        if (PaperSize == 9) throw Exception("The driver refuses the paper");
        TfrPrinter::ApplyPaperSettings();
    }
};
} // namespace

TEST_F(DesignPages, ANewPageTakesThePrintersDefaultPaperAndOffsets) {
    TfrPage* P = Pages->GetPage(Pages->Add());
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->pgSize, 9); // no printer gave a default paper: A4
    EXPECT_EQ(P->pgWidth, 2100);
    EXPECT_EQ(P->pgHeight, 2970);
    EXPECT_EQ(P->pgOr, 0);
    EXPECT_EQ(P->pgBin, 0xFFFF);
    EXPECT_NE(P->UseMargins, 0);
    // All four margins are zero while UseMargins is on. In that case the edges come from the
    // printer's own offsets of 18 pixels: 758 - 2 * 18 = 722 wide and 1071 - 2 * 18 = 1035 high,
    // which puts the right edge at 740 and the bottom at 1053.
    EXPECT_EQ(P->pgMargins, (TRect{0, 0, 0, 0}));
    EXPECT_EQ(P->PrnInfo.PageWidth, 758);
    EXPECT_EQ(P->PrnInfo.PageHeight, 1071);
    EXPECT_EQ(P->TopMargin(), 18);
    EXPECT_EQ(P->LeftMargin(), 18);
    EXPECT_EQ(P->BottomMargin(), 18 + 1035);
    EXPECT_EQ(P->RightMargin(), 18 + 722);
    EXPECT_EQ(P->Caption, "Form");
    EXPECT_EQ(P->Color, 0xFF00000Fu);
    EXPECT_EQ(P->BorderStyle, 3);
    EXPECT_EQ(P->Position, 4);
    // TRect serves here only as a group of four numbers to compare at once; its last two hold a
    // width and a height, not a right and bottom edge.
    EXPECT_EQ((TRect{P->Left, P->Top, P->Width, P->Height}), (TRect{220, 120, 380, 300}));
}

TEST_F(DesignPages, EdgesFollowTheMarginsAndTheUseMarginsFlag) {
    // The arguments are paper, width, height, orientation and bin. Orientation 1 turns the sheet,
    // so the 2970 side becomes the width and the pixel page is 1071 wide and 758 high.
    TfrPage P(9, 0, 0, 1, -1);
    EXPECT_EQ(P.pgWidth, 2970);
    EXPECT_EQ(P.PrnInfo.PageHeight, 758);
    P.pgMargins = {36, 36, 36, 36};
    struct TCase {
        SmallInt UseMargins;
        Integer Doc, Footer;
        Integer Top, Left, Bottom, Right;
    };
    // With UseMargins on, nonzero margins are measured from the sheet's edge: the bottom is 758 -
    // 36 = 722, and a footer of 20 takes it to 702 once DocMode is 1. With the flag off the edges
    // are the whole sheet, without the printer's offsets, but the footer is still taken off.
    const TCase Cases[] = {
        {-1, 0, 0, 36, 36, 758 - 36, 1071 - 36},
        {-1, 1, 20, 36, 36, 758 - 36 - 20, 1071 - 36},
        {-1, 0, 20, 36, 36, 758 - 36, 1071 - 36}, // the footer counts only while building
        {0, 0, 0, 0, 0, 758, 1071},
        {0, 1, 20, 0, 0, 758 - 20, 1071},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.UseMargins << " " << C.Doc << " " << C.Footer);
        P.UseMargins = C.UseMargins;
        DocMode = C.Doc;
        P.PageFooterHeight = C.Footer;
        EXPECT_EQ(P.TopMargin(), C.Top);
        EXPECT_EQ(P.LeftMargin(), C.Left);
        EXPECT_EQ(P.BottomMargin(), C.Bottom);
        EXPECT_EQ(P.RightMargin(), C.Right);
    }
}

TEST_F(DesignPages, ScriptPropertiesConvertPaperAndMargins) {
    TfrPage P(9, 0, 0, 0, -1);
    // Scripts give the paper size in pixels while pgWidth and pgHeight hold tenths of a
    // millimetre, at 25/9 to the pixel: 756 gives exactly 2100. A height of 1069 gives 2969.4 and
    // is kept as 2969, one short of A4's 2970, so a trip through pixels can lose a unit.
    P.SetPropValue("Width", Variant(756));
    EXPECT_EQ(P.pgWidth, 2100);
    EXPECT_EQ(P.GetPropValue("WIDTH").AsInteger(), 756);
    P.SetPropValue("height", Variant(1069));
    EXPECT_EQ(P.pgHeight, 2969);
    // This property is UseMargins turned round: true stores 0, and reading it back gives true for
    // a stored 0.
    P.SetPropValue("StretchToPrintable", Variant(true));
    EXPECT_EQ(P.UseMargins, 0);
    EXPECT_TRUE(P.GetPropValue("STRETCHTOPRINTABLE").AsBoolean());
    P.SetPropValue("StretchToPrintable", Variant(false));
    P.SetPropValue("TopMargin", Variant(0));
    EXPECT_EQ(P.GetPropValue("TOPMARGIN").AsInteger(), 0);
    // The same property has two readings. Outside DocMode it returns the stored margin, 0 here; in
    // DocMode 1 it returns the effective edge, which for a zero margin is the printer's offset of
    // 18.
    DocMode = 1;
    EXPECT_EQ(P.GetPropValue("TOPMARGIN").AsInteger(), 18);
    // A dialog page's Width is its form's.
    P.SetPropValue("Type", Variant(1));
    P.SetPropValue("Width", Variant(500));
    EXPECT_EQ(P.Width, 500);
    EXPECT_EQ(P.pgWidth, 2100);
}

TEST_F(DesignPages, PropertyListsDependOnThePageType) {
    TfrPage P(9, 0, 0, 0, -1);
    EnsurePropertiesDefined(&P);
    TfrPropRec* Size = P.FindPropRec("Size");
    ASSERT_NE(Size, nullptr);
    EXPECT_EQ(Size->Enum->GetCount(), 67);
    EXPECT_EQ(Size->Enum->Get(8), "A4 210 x 297 mm");
    EXPECT_NE(P.FindPropRec("OnBeforePrint"), nullptr);
    EXPECT_EQ(P.FindPropRec("Caption"), nullptr);
    // Assigning PageType directly does not rebuild the property list, so DefineProperties has to
    // run again. It replaces the report page's records, so the Size pointer taken above must not
    // be used after it.
    P.PageType = ptDialog;
    P.DefineProperties();
    EXPECT_NE(P.FindPropRec("Caption"), nullptr);
    EXPECT_NE(P.FindPropRec("OnActivate"), nullptr);
    EXPECT_EQ(P.FindPropRec("Size"), nullptr);
}

TEST_F(DesignPages, ARefusedPaperBecomesACustomPaperOfThatSize) {
    TRefusingPrinter Refusing;
    // The printer starts on a paper it accepts, so the refusal comes from the page's own request
    // for paper 9.
    Refusing.PaperSize = 1;
    Refusing.SetPrinter(nullptr);
    // Puts the shared printer back when the test ends, even if it leaves early. Locals die in
    // reverse order: the page first, then this guard, then Refusing, so ReportPrinter never points
    // at a destroyed printer.
    struct TSwap {
        TfrPrinter* Saved;
        ~TSwap() { ReportPrinter = Saved; }
    } Swap{std::exchange(ReportPrinter, &Refusing)};
    // The size is passed explicitly because a custom paper has no standard dimensions to look up.
    // It is kept as given: despite orientation 1 the width stays 2100, whereas an accepted paper 9
    // would be turned to 2970.
    TfrPage P(9, 2100, 2970, 1, -1);
    EXPECT_EQ(P.pgSize, 256);
    EXPECT_EQ(P.pgWidth, 2100);
    EXPECT_EQ(P.pgHeight, 2970);
    EXPECT_EQ(P.pgOr, 1);
    EXPECT_EQ(P.PrnInfo.PageWidth, 758);
}

TEST_F(DesignPages, PageRecordsOfEveryVersion) {
    TfrPage* P = Pages->GetPage(Pages->Add());
    P->ChangePaper(9, 0, 0, 1, -1);
    P->Name = "Main";
    P->pgMargins = {36, 30, 20, 10};
    P->Columns = 2;
    P->ColumnGap = 5;
    P->Script->Add("a := 1;");
    TMemoryStream S;
    P->SaveToStream(&S);
    S.SetPosition(0);
    // Loading picks the record's layout by this global, so it must be set before LoadFromStream.
    frVersion = 25;
    // The target starts with another paper and orientation, so the values checked below can only
    // have come from the stream.
    TfrPage Q(1, 0, 0, 0, -1);
    Q.LoadFromStream(&S);
    // Ending exactly at the stream's end shows that the reader takes as many bytes as the writer
    // put down. One byte too many or too few would shift whatever follows a page in a report.
    EXPECT_EQ(S.GetPosition(), S.GetSize());
    EXPECT_EQ(Q.Name, "Main");
    EXPECT_EQ(Q.pgSize, 9);
    EXPECT_EQ(Q.pgWidth, 2970);
    EXPECT_EQ(Q.pgOr, 1);
    EXPECT_EQ(Q.pgMargins, (TRect{36, 30, 20, 10}));
    EXPECT_EQ(Q.Columns, 2);
    EXPECT_EQ(Q.ColumnGap, 5);
    ASSERT_EQ(Q.Script->GetCount(), 1);
    EXPECT_EQ(Q.Script->Get(0), "a := 1;");

    // Older records: no marker, so no script; below 24 no name either.
    Pages->GetPage(Pages->Add())->Name = "Page1";
    // Page1 and Page3 are taken, so a record without a name should get the lowest free one, Page2.
    Pages->GetPage(Pages->Add())->Name = "Page3";
    for (Integer V : {22, 23}) {
        SCOPED_TRACE(V);
        TMemoryStream Old;
        // Paper, width and height, then the four margins. The orientation byte that follows is 1,
        // so the page reads back 2970 wide although the record says 2100: paper 9 is turned again
        // on loading.
        for (Integer X : {9, 2100, 2970, 0, 0, 0, 0})
            WriteStreamInteger(&Old, X);
        WriteStreamByte(&Old, 1);
        // Records below 23 carry six more bytes here. Their filler value would spoil the columns
        // and the final position if the reader did not skip them.
        if (V < 23)
            for (int I = 0; I < 6; ++I)
                WriteStreamByte(&Old, 0xEE);
        WriteStreamWord(&Old, 0);
        WriteStreamWord(&Old, Word(-1));
        WriteStreamInteger(&Old, 2);
        WriteStreamInteger(&Old, 0);
        Old.SetPosition(0);
        frVersion = V;
        TfrPage R(1, 0, 0, 0, -1);
        // A record without a script must empty the script the page already had, not leave it in
        // place.
        R.Script->Add("left over");
        R.LoadFromStream(&Old);
        EXPECT_EQ(Old.GetPosition(), Old.GetSize());
        EXPECT_EQ(R.Script->GetCount(), 0);
        EXPECT_EQ(R.Name, "Page2");
        EXPECT_EQ(R.PageType, ptReport);
        EXPECT_EQ(R.pgSize, 9);
        EXPECT_EQ(R.pgOr, 1);
        EXPECT_EQ(R.pgWidth, 2970);
        EXPECT_EQ(R.Columns, 2);
    }
}

TEST_F(DesignPages, OldDialogBytesReadAsTheirNewValues) {
    struct TCase {
        Byte Border, Position;
        Byte WantBorder, WantPosition;
    };
    // Each row is saved and loaded once. Border 0 becomes 3 and 1 becomes 2, while 2 and 3 stay as
    // they are; position 0 stays 0 and the nonzero positions 1, 4 and 7 come back as 4. Values
    // already in the new form therefore survive another round.
    const TCase Cases[] = {{0, 0, 3, 0}, {1, 1, 2, 4}, {3, 7, 3, 4}, {2, 4, 2, 4}};
    for (const TCase& C : Cases) {
        TfrPage P(9, 0, 0, 0, -1);
        P.BorderStyle = C.Border;
        P.Position = C.Position;
        TMemoryStream S;
        P.SaveToStream(&S);
        S.SetPosition(0);
        frVersion = 25;
        TfrPage Q(9, 0, 0, 0, -1);
        Q.LoadFromStream(&S);
        EXPECT_EQ(Q.BorderStyle, C.WantBorder) << int(C.Border);
        EXPECT_EQ(Q.Position, C.WantPosition) << int(C.Position);
    }
}

TEST_F(DesignPages, ObjectsAndPagesAreFoundMovedAndDeleted) {
    TfrPage* P = Pages->GetPage(Pages->Add());
    for (const char* N : {"Memo1", "Band1", "Memo2"}) {
        auto* V = new TfrView;
        V->Name = N;
        // The IDs run 10, 11, 12, apart from the indexes 0, 1, 2, so a lookup that mixed the two
        // up would fail.
        V->ID = static_cast<Integer>(P->Objects.size()) + 10;
        P->Objects.push_back(V);
    }
    EXPECT_EQ(P->FindObject("BAND1"), P->Objects[1]);
    EXPECT_EQ(P->FindObject("Nothing"), nullptr);
    // FindObjectByID returns an index into Objects, or -1, whereas FindObject returns the object
    // itself, or null, and ignores letter case.
    EXPECT_EQ(P->FindObjectByID(12), 2);
    EXPECT_EQ(P->FindObjectByID(99), -1);
    // Delete takes an index. Later objects move down, so Memo2 is now at 1, and an index kept from
    // before the call is stale.
    P->Delete(1);
    EXPECT_EQ(P->Objects.size(), 2u);
    EXPECT_EQ(P->FindObject("Band1"), nullptr);
    EXPECT_EQ(Report->FindObject("memo2"), P->Objects[1]);

    Pages->Add();
    Pages->GetPage(1)->Name = "Second";
    // Move carries the page from index 1 to index 0, so the Delete(0) below removes "Second" and
    // leaves the first page.
    Pages->Move(1, 0);
    EXPECT_EQ(Pages->GetPage(0)->Name, "Second");
    Pages->Delete(0);
    EXPECT_EQ(Pages->GetCount(), 1);
    EXPECT_EQ(Pages->GetPage(5), nullptr);
}

TEST_F(DesignPages, AReportHoldsDesignPagesFromItsStart) {
    TfrReport Fresh;
    auto* Own = dynamic_cast<TfrPages*>(Fresh.GetPages());
    ASSERT_NE(Own, nullptr);
    EXPECT_EQ(Own->GetReport(), &Fresh);
    EXPECT_EQ(Own->GetCount(), 0);
    TfrPage* P = Own->GetPage(Own->Add());
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->pgWidth, 2100);
    EXPECT_EQ(P->PrnInfo.PageHeight, 1071);
    auto* V = new TfrView;
    V->Name = "Memo9";
    P->Objects.push_back(V);
    EXPECT_EQ(Fresh.FindObject("MEMO9"), V);
    // Taking the pages away still leaves the report design pages of its own.
    Fresh.SetPages(nullptr);
    // The list is fetched again because SetPages has replaced it; the earlier Own, P and V must
    // not be used from here on.
    Own = dynamic_cast<TfrPages*>(Fresh.GetPages());
    ASSERT_NE(Own, nullptr);
    EXPECT_EQ(Own->GetReport(), &Fresh);
}

TEST_F(DesignPages, EnumeratedPropertiesCarryTheirTextsAndValues) {
    struct TCase {
        Byte Type;
        const char* Name;
        const char* Texts;
        std::vector<int> Values;
    };
    // Texts and values are matched by position, and a value need not equal its position: bsDialog
    // stands first but has the value 3. Code that stored the list index would set the wrong style.
    const TCase Cases[] = {
        {ptReport, "Type", "ptReport,ptDialog", {0, 1}},
        {ptReport, "Orientation", "poPortrait,poLandscape", {0, 1}},
        {ptDialog, "BorderStyle", "bsDialog,bsSizeable", {3, 2}},
        {ptDialog, "Position", "poDesigned,poScreenCenter", {0, 4}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TfrPage P(9, 0, 0, 0, -1);
        P.PageType = C.Type;
        P.DefineProperties();
        TfrPropRec* R = P.FindPropRec(C.Name);
        ASSERT_NE(R, nullptr);
        EXPECT_EQ(R->PropType, frdtEnum);
        EXPECT_EQ(R->Enum->GetCommaText(), C.Texts);
        for (std::size_t I = 0; I < C.Values.size(); ++I)
            EXPECT_EQ(R->EnumValues.GetElement(Integer(I)).AsInteger(), C.Values[I]);
    }
    // The papers are named by the report printer and valued by their ids.
    TfrPage P(9, 0, 0, 0, -1);
    P.DefineProperties();
    TfrPropRec* Size = P.FindPropRec("Size");
    ASSERT_NE(Size, nullptr);
    // Paper ids have gaps, so entry 47 has id 50 and the last of the 67 entries has id 256. An id
    // must be read from EnumValues, never worked out from the index.
    EXPECT_EQ(Size->EnumValues.GetElement(47).AsInteger(), 50);
    EXPECT_EQ(Size->EnumValues.GetElement(66).AsInteger(), 256);
    EXPECT_EQ(Size->Enum->Get(66), "Custom");
    for (const char* Name : {"Width", "LeftMargin", "StretchToPrintable", "PrintToPrevPage", "Columns",
                             "ColumnWidth", "ColumnGap", "Visible"})
        EXPECT_NE(P.FindPropRec(Name), nullptr) << Name;
    // Without papers there is one entry, "No data".
    struct TSwap {
        TfrPrinter* Saved;
        ~TSwap() { ReportPrinter = Saved; }
    } Swap{std::exchange(ReportPrinter, nullptr)};
    // The list is built from ReportPrinter at the time of the call, so it has to be defined again
    // to show the missing printer. The quotes in the result come from the comma text form, which
    // quotes an entry containing a space.
    P.DefineProperties();
    EXPECT_EQ(P.FindPropRec("Size")->Enum->GetCommaText(), "\"No data\"");
}

TEST_F(DesignPages, AlignedObjectsSettleBetweenThePrintableEdges) {
    frPlacementOf = nullptr;
    TfrReport Fresh;
    auto* Own = static_cast<TfrPages*>(Fresh.GetPages());
    TfrPage* P = Own->GetPage(Own->Add());
    // A4 portrait without margins: the printable area runs from 18 to 740.
    struct TCase {
        Byte Align;
        Integer Left, Width;
    };
    // Every object starts at left 100 with width 100. Centred, it moves to 18 + 622 / 2 = 329;
    // right-aligned, to 640; baWidth alone changes the width, filling all 722 pixels.
    const TCase Cases[] = {{baNone, 100, 100}, {baCenter, 18 + (722 - 100) / 2, 100}, {baWidth, 18, 722},
                           {baRight, 740 - 100, 100}, {baLeft, 18, 100}};
    for (const TCase& C : Cases) {
        auto* V = new TfrView;
        // Tops go up by 20 while the height is 10, so no two objects overlap.
        V->SetBounds(100, 40 + 20 * Integer(P->Objects.size()), 100, 10);
        V->BandAlign = C.Align;
        P->Objects.push_back(V);
    }
    TfrView Active;
    // The layout must leave the caller's CurView as it found it. Active lives on the stack, so the
    // deletions further down, which end with CurView null, also keep the global from pointing at
    // it after the test.
    CurView = &Active;
    Own->LayoutAlignedObjects();
    EXPECT_EQ(CurView, &Active);
    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        SCOPED_TRACE(int(Cases[I].Align));
        EXPECT_EQ(P->Objects[I]->Left, Cases[I].Left);
        EXPECT_EQ(P->Objects[I]->Width, Cases[I].Width);
    }
    // The active object does not outlive the page's objects.
    CurView = P->Objects[1];
    P->Delete(1);
    EXPECT_EQ(CurView, nullptr);
    CurView = P->Objects[0];
    P->Clear();
    EXPECT_EQ(CurView, nullptr);
    frPlacementOf = nullptr;
}

TEST_F(DesignPages, ThePageTakesTheBinTheRequestNamed) {
    struct TCase {
        Integer Requested, Want;
    };
    // -1 is the default bin whatever bin the printer kept.
    for (const TCase& C : {TCase{-1, 0xFFFF}, TCase{7, 7}, TCase{0xFFFF, 0xFFFF}, TCase{-1, 0xFFFF}}) {
        TfrPage P(9, 0, 0, 0, C.Requested);
        EXPECT_EQ(P.pgBin, C.Want) << C.Requested;
    }
}

TEST_F(DesignPages, ScriptPropertiesReadBackWhatWasSet) {
    TfrPage P(9, 0, 0, 0, -1);
    struct TCase {
        const char* Name;
        Variant Value;
    };
    // All rows act on one page, so their order matters. TYPE comes last because it turns the page
    // into a dialog, on which a name such as Width refers to the form instead of the paper.
    const TCase Cases[] = {
        {"LEFT", Variant(11)},          {"TOP", Variant(12)},          {"CAPTION", Variant("Ask")},
        {"NAME", Variant("Main")},      {"COLOR", Variant(255)},       {"POSITION", Variant(0)},
        {"BORDERSTYLE", Variant(2)},    {"SIZE", Variant(11)},         {"LEFTMARGIN", Variant(30)},
        {"TOPMARGIN", Variant(31)},     {"RIGHTMARGIN", Variant(32)},  {"BOTTOMMARGIN", Variant(33)},
        {"ORIENTATION", Variant(1)},    {"PRINTTOPREVPAGE", Variant(true)}, {"COLUMNS", Variant(3)},
        {"COLUMNGAP", Variant(7)},      {"COLUMNWIDTH", Variant(90)},  {"VISIBLE", Variant(false)},
        {"TYPE", Variant(1)},
    };
    for (const TCase& C : Cases) {
        P.SetPropValue(C.Name, C.Value);
        EXPECT_EQ(VarToStr(P.GetPropValue(C.Name)), VarToStr(C.Value)) << C.Name;
    }
    // The margins are held as left, top, right, bottom, and they survive the orientation change
    // that was set after them.
    EXPECT_EQ(P.pgMargins, (TRect{30, 31, 32, 33}));
    EXPECT_EQ(P.PageType, ptDialog);
    EXPECT_EQ(P.Caption, "Ask");
}

// A script or the inspector sets a page's column count within 0 to 16,383
// (on the widest page a report holds each column is then a pixel wide)
// and its gap within the bounds of positions; outside them the value is
// refused, named with its bounds, and the page keeps what it had.
TEST_F(DesignPages, ColumnsAndTheirGapAreSetOnlyWithinTheirBounds) {
    const struct {
        const char* Name;
        Variant Value;
        const char* Said; // empty: set
    } Cases[] = {
        {"Columns", Variant(16383), ""},
        {"Columns", Variant(0), ""},
        {"Columns", Variant(16384), "Columns 16384 is out of range: a page has 0 to 16383 columns"},
        {"Columns", Variant(0x00FFFFFF), "Columns 16777215 is out of range: a page has 0 to 16383 columns"},
        {"Columns", Variant(-1), "Columns -1 is out of range: a page has 0 to 16383 columns"},
        {"Columns", Variant(1e300), "is out of range: a page has 0 to 16383 columns"},
        {"ColumnGap", Variant(-16383), ""},
        {"ColumnGap", Variant(16384),
         "ColumnGap 16384 is out of range: positions and sizes lie between -16383 and 16383"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(std::string(C.Name) + " " + VarToStr(C.Value).c_str());
        TfrPage P(9, 0, 0, 0, -1);
        P.Columns = 2;
        P.ColumnGap = 5;
        const AnsiString Said = C.Said;
        if (Said.empty()) {
            P.SetPropValue(C.Name, C.Value);
            EXPECT_EQ(VarToStr(P.GetPropValue(C.Name)), VarToStr(C.Value));
            continue;
        }
        try {
            P.SetPropValue(C.Name, C.Value);
            // Reached only if the setter did not throw. The failure is recorded without leaving
            // the test, so the checks after the handler still run.
            ADD_FAILURE() << "set";
        } catch (const EParserError& E) {
            EXPECT_NE(E.GetMessage().find(Said), AnsiString::npos) << E.GetMessage();
        }
        // Both fields are checked whichever one was refused, so a refusal may not leave the page
        // partly changed.
        EXPECT_EQ(P.Columns, 2);
        EXPECT_EQ(P.ColumnGap, 5);
    }
}

TEST_F(DesignPages, ANewPageAfterAnotherPaperStillHasASheet) {
    // No printer gave a default paper: a new page takes the virtual printer's A4
    // whatever paper the last page applied, never a sheet of no size.
    ASSERT_EQ(DefaultPaperSize, -1);
    TfrPage* First = Pages->GetPage(Pages->Add());
    // Paper 8 on its side is 4200 wide, and applying it leaves the shared printer with another
    // size and orientation than a new page should get.
    First->ChangePaper(8, 0, 0, 1, -1);
    EXPECT_EQ(First->pgWidth, 4200);
    // The first round follows the turned larger sheet, the second follows an ordinary new page;
    // both must give the same upright A4.
    for (int I = 0; I < 2; ++I) {
        TfrPage* P = Pages->GetPage(Pages->Add());
        EXPECT_EQ(P->pgSize, 9);
        EXPECT_EQ(P->pgWidth, 2100);
        EXPECT_EQ(P->pgHeight, 2970);
        EXPECT_EQ(P->pgOr, 0);
        EXPECT_EQ(P->PrnInfo.PageWidth, 758);
        EXPECT_EQ(P->PrnInfo.PrintableHeight, 1071 - 36);
    }
}

TEST_F(DesignPages, MarginsBeyondTheIntegerRangeHoldTheEdgesAtItsEnds) {
    TfrPage P(9, 0, 0, 0, -1);
    const Integer Min = std::numeric_limits<Integer>::min(), Max = std::numeric_limits<Integer>::max();
    // Taking the lowest Integer from 758 or 1071 gives a result above the highest one, so the edge
    // stops at Max instead of wrapping round to a negative number.
    P.pgMargins = {0, 0, Min, Min};
    EXPECT_EQ(P.RightMargin(), Max);
    EXPECT_EQ(P.BottomMargin(), Max);
    P.pgMargins = {0, 0, Max, Max};
    // This difference, -2147482889, still fits an Integer, so it is returned exactly and not held
    // at an end.
    EXPECT_EQ(P.RightMargin(), 758 - Max);
    DocMode = 1;
    // Margin and footer are both taken off: 1071 - Max - Max is about -4.29 billion, below the
    // range, so the edge stops at Min. The whole sum has to be limited, since the margin alone
    // would still fit.
    P.PageFooterHeight = Max;
    EXPECT_EQ(P.BottomMargin(), Min);
}
