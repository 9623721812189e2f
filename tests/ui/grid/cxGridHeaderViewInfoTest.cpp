// The column header panel and the group-by box: header widths and shared
// border lines, the areas of a header, best fit and sizing limits, drop
// zones, the group-by box staircase, and what they paint in the classic look.
#include "ColumnViewTestSupport.h"

#include "PainterTestSupport.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridTableViewInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The three test columns are 60 pixels wide each, 180 together, so the site leaves free room on
// the right: auto width has something to hand out, and points beyond the last header can be tried.
constexpr Integer SiteWidth = 400, SiteHeight = 200;

// The header panel and the box under test are built by hand on the view's view info, beside
// whatever the view lays out itself. A test first sets its columns and options and then calls
// MakeHeader or MakeBox, since bounds are worked out in those calls.
class TGridHeaderTest : public TColumnViewTest {
protected:
    void SetUp() override {
        // This is a static setting shared by all tests that use the view class. It has to be in
        // place before the base SetUp runs, so that a view made there already picks it up, and
        // TearDown sets it back to null for the tests that follow.
        TTestColumnView::ViewInfoClass = TcxGridTableViewInfo::ClassRef();
        TColumnViewTest::SetUp();
        // The expected pixel numbers depend on the border lines of the look, so the look is fixed
        // here. A test that needs another one goes through UseLook.
        Grid->GetLookAndFeel()->SetKind(lfStandard);
        Fill(4);
        Layout();
    }
    void TearDown() override {
        // Both parts were built on the view's view info, so they go before the base TearDown takes
        // the grid apart. Left to the smart pointers alone they would live until the fixture
        // itself is destroyed, which is after TearDown.
        Box.reset();
        Header.reset();
        TColumnViewTest::TearDown();
        TTestColumnView::ViewInfoClass = nullptr;
    }
    // Run this again after grouping a column, adding a level or changing the look. Parts already
    // made by MakeHeader or MakeBox are not laid out again by these calls, so make them
    // afterwards.
    void Layout() {
        Grid->SetBounds(0, 0, SiteWidth, SiteHeight);
        View->GetViewInfo()->MainCalculate(TRect{0, 0, SiteWidth, SiteHeight});
    }
    TcxGridTableViewInfo* VI() { return View->GetViewInfo(); }
    // A header panel of our own, laid out at the given place.
    TcxGridHeaderViewInfo* MakeHeader(Integer ALeft = 0, Integer ATop = 40) {
        // The old panel is destroyed before the new one is built. With the second reset alone, the
        // new panel would be constructed while the old one still stood in the view info's list of
        // parts. Pointers to the old panel, its items and its areas are dead from here on.
        Header.reset();
        Header.reset(new TcxGridHeaderViewInfo(VI()));
        // Width and height come from the panel's own calculations, so the tests see natural sizes.
        // Nothing stretches the panel to the site.
        Header->Calculate(ALeft, ATop, Header->CalculateWidth(), Header->CalculateHeight());
        return Header.get();
    }
    // The box starts at the site's top left corner and spans its full width, while its height
    // follows from its content. As with MakeHeader, a second call destroys the earlier box.
    TcxGridGroupByBoxViewInfo* MakeBox() {
        Box.reset();
        Box.reset(new TcxGridGroupByBoxViewInfo(VI()));
        Box->Calculate(0, 0, SiteWidth, Box->CalculateHeight());
        return Box.get();
    }
    // Gives the text height that the expected heights are built from. Params without a font fall
    // back on the font the canvas holds at that moment, so the result can depend on what was set
    // on the canvas before.
    Integer QqHeight(TcxViewParams P) {
        TcxCanvas* C = VI()->GetCanvas();
        return C->FontHeight(P.Font ? P.Font : C->GetFont());
    }
    // Changing the look changes the border lines, so the view is laid out again. Call MakeHeader
    // after this to get a panel measured in the new look.
    void UseLook(TcxLookAndFeelKind AKind) {
        Grid->GetLookAndFeel()->SetKind(AKind);
        Layout();
    }
    // These own the parts; MakeHeader and MakeBox hand out plain pointers that stay good until the
    // next call of the same method or TearDown.
    std::unique_ptr<TcxGridHeaderViewInfo> Header;
    std::unique_ptr<TcxGridGroupByBoxViewInfo> Box;
};

TEST_F(TGridHeaderTest, HeadersSitSideBySideAsWideAsTheirColumns) {
    // One column gets a width of its own, so a panel that used one common width would fail:
    // starting at 10, the left edges must be 10, 70 and 150.
    Column(1)->SetWidth(80);
    TcxGridHeaderViewInfo* H = MakeHeader(10, 40);
    ASSERT_EQ(H->GetItemCount(), 3);
    Integer Left = 10;
    for (Integer I = 0; I < 3; ++I) {
        TcxGridColumnHeaderViewInfo* Item = H->GetItem(I);
        EXPECT_EQ(Item->GetColumn(), Column(I));
        EXPECT_EQ(Item->Bounds().Left, Left) << I;
        EXPECT_EQ(Item->GetWidth(), Column(I)->GetWidth()) << I;
        EXPECT_EQ(Item->GetDataWidth(), Column(I)->GetWidth()) << I;
        Left += Column(I)->GetWidth();
    }
    EXPECT_EQ(H->CalculateWidth(), 60 + 80 + 60);
    TcxViewParams P;
    // Null asks for the header style that belongs to no single column, which is the one the row
    // height is measured with.
    View->GetStyles()->GetHeaderParams(nullptr, P);
    // The text height gets 2 pixels of padding above and below, which makes the 4, and one border
    // line above and below, which makes the 2.
    EXPECT_EQ(H->GetItemHeight(), QqHeight(P) + 4 + 2);
    EXPECT_EQ(H->CalculateHeight(), H->GetItemHeight());
    Options()->SetHeaderHeight(31);
    // A height set in the options replaces the one measured from the text. The call also destroys
    // the panel behind H, so H must not be used after this line.
    EXPECT_EQ(MakeHeader()->CalculateHeight(), 31);
}

// Two grouped columns and one child level make three indents, and the first header has to stretch
// over all of them so that the headers line up with the data cells. The column is read from the
// header item because grouping may change which columns the panel shows.
TEST_F(TGridHeaderTest, FirstHeaderCoversTheLevelIndents) {
    Column(1)->SetGroupIndex(0);
    Column(2)->SetGroupIndex(1);
    Column(0)->SetVisible(true);
    Level->AddChild(new TcxGridLevel(Form));
    Layout();
    const Integer Indent = VI()->GetLevelIndent();
    // With an indent of zero the checks below would pass without proving anything.
    ASSERT_GT(Indent, 0);
    TcxGridHeaderViewInfo* H = MakeHeader();
    TcxGridColumnHeaderViewInfo* First = H->GetItem(0);
    // The extra room belongs to the header alone: the data width stays the column's own. The
    // minimum grows by the same three indents, so sizing the header down to its minimum still
    // leaves the column its own minimum width.
    EXPECT_EQ(First->GetWidth(), First->GetColumn()->GetWidth() + 3 * Indent);
    EXPECT_EQ(First->GetDataWidth(), First->GetColumn()->GetWidth());
    EXPECT_EQ(First->GetMinWidth(), First->GetColumn()->GetMinWidth() + 3 * Indent);
    for (Integer I = 1; I < H->GetItemCount(); ++I)
        EXPECT_EQ(H->GetItem(I)->GetWidth(), H->GetItem(I)->GetColumn()->GetWidth()) << I;
}

// In the ultra flat look the second header starts one pixel early and lies over its neighbour's
// right line: with columns of 60 its bounds run from 59 to 120, 61 pixels. GetWidth and
// GetRealBounds leave the overlap out and still say 60 wide from 60, so column widths do not drift
// with the look.
TEST_F(TGridHeaderTest, AHeaderWithoutItsLeftLineCoversItsNeighboursLine) {
    struct Case {
        TcxLookAndFeelKind Kind;
        Integer Shift;
    } const Cases[] = {{lfStandard, 0}, {lfUltraFlat, 1}};
    for (const Case& C : Cases) {
        UseLook(C.Kind);
        TcxGridHeaderViewInfo* H = MakeHeader(0, 40);
        TcxGridColumnHeaderViewInfo* Second = H->GetItem(1);
        EXPECT_EQ(Second->GetLeftBorderShift(), C.Shift) << C.Kind;
        EXPECT_EQ(Second->Bounds().Left, 60 - C.Shift) << C.Kind;
        EXPECT_EQ(Second->Bounds().Width(), 60 + C.Shift) << C.Kind;
        EXPECT_EQ(Second->GetWidth(), 60) << C.Kind;
        EXPECT_EQ(Second->GetRealBounds().Left, 60) << C.Kind;
        // The first header has no left neighbour.
        EXPECT_EQ(H->GetItem(0)->GetLeftBorderShift(), 0) << C.Kind;
    }
}

// Each area that takes room cuts its piece off the right end of what the one before it left over.
// For a header from 0 to 60 the filter button lies at 42 to 57, the sorting mark at 26 to 42, and
// the caption runs from 3 to 24. A change of the list order would move them all.
TEST_F(TGridHeaderTest, AreasTakeTheRightEndInListOrder) {
    Column(0)->SetSortOrder(soAscending);
    ASSERT_TRUE(Column(0)->CanFilter());
    TcxGridHeaderViewInfo* H = MakeHeader(0, 40);
    TcxGridColumnHeaderViewInfo* Item = H->GetItem(0);
    ASSERT_EQ(Item->GetAreaCount(), 3);
    auto* Edge = Item->FindArea(TcxGridColumnHeaderHorzSizingEdgeViewInfo::ClassRef());
    auto* Filter = Item->FindArea(TcxGridColumnHeaderFilterButtonViewInfo::ClassRef());
    auto* Mark = Item->FindArea(TcxGridColumnHeaderSortingMarkViewInfo::ClassRef());
    // The casts and pointer uses below need all three areas, so a missing one ends the test here.
    ASSERT_TRUE(Edge && Filter && Mark);
    EXPECT_EQ(Item->GetArea(0), Edge);
    EXPECT_EQ(Item->GetArea(1), Filter);
    EXPECT_EQ(Item->GetArea(2), Mark);
    const TRect& B = Item->Bounds();
    // The sizing edge straddles the right edge and takes no room.
    EXPECT_EQ(Edge->Bounds().Width(), 8);
    // The edge reaches 4 pixels into this header and 4 beyond it, 56 to 64 for a header that ends
    // at 60, so the border can be grabbed from either side.
    EXPECT_EQ(Edge->Bounds().Left, B.Right - 4);
    EXPECT_EQ(Edge->Bounds().Height(), B.Height());
    // Filter button at the right end of the text area, the mark to its left.
    EXPECT_EQ(Filter->Bounds().Width(), 15);
    // One pixel for the border line and two for the padding of the text area.
    EXPECT_EQ(Filter->Bounds().Right, B.Right - 1 - 2);
    EXPECT_EQ(Mark->Bounds().Width(), 16);
    EXPECT_EQ(Mark->Bounds().Height(), 7);
    EXPECT_EQ(Mark->Bounds().Right, Filter->Bounds().Left);
    EXPECT_EQ(Mark->Bounds().Top, B.Top + (B.Height() - 7) / 2);
    // The caption ends two pixels before the mark.
    EXPECT_EQ(Item->GetTextAreaBoundsField().Right, Mark->Bounds().Left - 2);
    EXPECT_EQ(Item->GetTextAreaBoundsField().Left, B.Left + 1 + 2);
    // Without sorting, filtering and sizing there are no areas.
    View->GetOptionsCustomize()->SetColumnFiltering(false);
    // The second column is checked because it is not sorted; the first would still have its mark.
    // MakeHeader destroys the panel used above, so Item and the area pointers are no longer valid.
    View->GetOptionsCustomize()->SetColumnHorzSizing(false);
    EXPECT_EQ(MakeHeader()->GetItem(1)->GetAreaCount(), 0);
}

// The areas lie on top of the header, so a point inside both must go to the area. Two pixels left
// of the right edge is within the header, yet it is the sizing edge that has to answer.
TEST_F(TGridHeaderTest, AreasAreHitBeforeTheHeader) {
    Column(0)->SetSortOrder(soDescending);
    TcxGridHeaderViewInfo* H = MakeHeader(0, 40);
    TcxGridColumnHeaderViewInfo* Item = H->GetItem(0);
    auto* Filter = Item->FindArea(TcxGridColumnHeaderFilterButtonViewInfo::ClassRef());
    const TRect& B = Item->Bounds();
    struct Case {
        TPoint P;
        Integer Code;
    } const Cases[] = {
        {{B.Left + 5, B.Top + 5}, htColumnHeader},
        {{B.Right - 2, B.Top + 5}, htColumnHeaderHorzSizingEdge},
        {{Filter->Bounds().Left + 3, B.Top + 5}, htColumnHeaderFilterButton},
    };
    for (const Case& C : Cases) {
        TcxCustomGridHitTest* Hit = H->GetHitTest(C.P);
        ASSERT_NE(Hit, nullptr);
        EXPECT_EQ(Hit->GetHitTestCode(), C.Code) << C.P.X;
        auto* ColumnHit = dynamic_cast<TcxCustomGridColumnHitTest*>(Hit);
        ASSERT_NE(ColumnHit, nullptr);
        // Whichever of the three is hit, the result carries the column and the kind of container,
        // so code that handles a hit needs no second lookup.
        EXPECT_EQ(ColumnHit->Column, Column(0));
        EXPECT_EQ(ColumnHit->ColumnContainerKind, ckHeader);
    }
}

TEST_F(TGridHeaderTest, DoubleClickOnTheSizingEdgeAppliesBestFitNotAClick) {
    int Clicks = 0;
    Column(0)->OnHeaderClick = [&](TObject*) { ++Clicks; };
    TcxGridHeaderViewInfo* H = MakeHeader(0, 40);
    TcxGridColumnHeaderViewInfo* Item = H->GetItem(0);
    auto* Edge = Item->FindArea(TcxGridColumnHeaderHorzSizingEdgeViewInfo::ClassRef());
    ASSERT_NE(Edge, nullptr);
    // The fit is taken before the double click, and it must differ from the current 60; otherwise
    // the width check after the click would hold even if nothing had happened.
    const Integer Fit = Column(0)->CalculateBestFitWidth();
    ASSERT_NE(Fit, 60);
    // A double click on the body is no click.
    EXPECT_FALSE(Item->MouseDown(nullptr, mbLeft, TShiftState{ssLeft, ssDouble}));
    EXPECT_EQ(Clicks, 0);
    EXPECT_EQ(Column(0)->GetWidth(), 60);
    // The edge handles the double click itself and sets the column's width to the best fit. The
    // header's click event must stay silent.
    EXPECT_TRUE(Edge->MouseDown(nullptr, mbLeft, TShiftState{ssLeft, ssDouble}));
    EXPECT_EQ(Column(0)->GetWidth(), Fit);
    EXPECT_EQ(Clicks, 0);
    // A single press on the body clicks and presses the column.
    EXPECT_TRUE(Item->MouseDown(nullptr, mbLeft, TShiftState{ssLeft}));
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(View->GetController()->GetPressedColumn(), Column(0));
    EXPECT_TRUE(Item->GetIsPressed());
}

TEST_F(TGridHeaderTest, HeaderBestFitCountsCaptionBordersAndAreas) {
    TcxGridHeaderViewInfo* H = MakeHeader();
    TcxGridColumnHeaderViewInfo* Item = H->GetItem(1);
    TcxCanvas* C = VI()->GetCanvas();
    // The caption must be measured with the header's own font, or the expected width would be
    // built on a different text width than the one the header uses.
    if (Item->Params().Font) C->SetFont(Item->Params().Font);
    const Integer Text = C->TextWidth(Column(1)->GetCaption());
    // Standard look: both side lines are its own; the filter button takes room.
    ASSERT_TRUE(Column(1)->CanFilter());
    // Border line, caption, 4 pixels of padding, border line, then a gap of 2 and the 15 of the
    // filter button. A caption 40 pixels wide gives 63, and 46 once filtering is off. The sizing
    // edge is present but adds nothing, as it takes no room.
    EXPECT_EQ(Item->CalculateBestFitWidth(), 1 + Text + 4 + 1 + 2 + 15);
    View->GetOptionsCustomize()->SetColumnFiltering(false);
    EXPECT_EQ(MakeHeader()->GetItem(1)->CalculateBestFitWidth(), 1 + Text + 4 + 1);
}

// With auto width on, the columns must fit the client area together, so one column's limit depends
// on what the others can give up. The last column may push all the others down to their minimums.
TEST_F(TGridHeaderTest, AutoWidthLimitsTheLastColumn) {
    Options()->SetColumnAutoWidth(true);
    Layout();
    TcxGridHeaderViewInfo* H = MakeHeader();
    TRect Client;
    VI()->GetClientBounds(Client);
    TcxGridColumnHeaderViewInfo* Last = H->GetItem(2);
    const Integer OthersMin = H->GetItem(0)->GetMinWidth() + H->GetItem(1)->GetMinWidth();
    EXPECT_EQ(Last->GetMaxWidth(), Client.Width() - OthersMin);
    Integer W = 100000;
    // CheckWidth changes its argument in place and forces it into the range from minimum to
    // maximum. A value far too large and one far too small try both ends.
    Last->CheckWidth(W);
    EXPECT_EQ(W, Client.Width() - OthersMin);
    W = 1;
    Last->CheckWidth(W);
    EXPECT_EQ(W, Last->GetMinWidth());
    // A middle column: the current widths on its left, minimums on its right.
    TcxGridColumnHeaderViewInfo* Middle = H->GetItem(1);
    // Sizing a middle column leaves those on its left alone, so their present widths count in
    // full, while those on its right can still shrink. In a client of 400, with 100 on the left
    // and a minimum of 20 on the right, the limit is 280.
    EXPECT_EQ(Middle->GetMaxWidth(),
              Client.Width() - H->GetItem(0)->GetWidth() - H->GetItem(2)->GetMinWidth());
    Options()->SetColumnAutoWidth(false);
    // Without auto width the panel may grow past the client area, so there is no upper limit. The
    // same item answers differently as soon as the option changes.
    EXPECT_EQ(Last->GetMaxWidth(), std::numeric_limits<Integer>::max());
}

TEST_F(TGridHeaderTest, AutoWidthSharesTheClientWidth) {
    Options()->SetColumnAutoWidth(true);
    Layout();
    TcxGridHeaderViewInfo* H = MakeHeader();
    // The sharing happens in the header items first. The sum must match exactly, so when the
    // client width does not divide evenly the leftover pixels still have to land on some column.
    H->CheckAutoWidths();
    TRect Client;
    VI()->GetClientBounds(Client);
    EXPECT_EQ(H->CalculateWidth(), Client.Width());
    // Only this call carries the shared widths over from the header items to the columns, which is
    // why the column widths are summed after it.
    H->StoreWidths();
    Integer Sum = 0;
    for (Integer I = 0; I < 3; ++I)
        Sum += Column(I)->GetWidth();
    EXPECT_EQ(Sum, Client.Width());
}

// Some columns keep their width while the rest share what is left. Sizing a middle column holds it
// and those on its left, so only the columns on its right adjust. The last column has none on its
// right, so it alone is held and the others take up the difference.
TEST_F(TGridHeaderTest, AutoWidthKeepsFixedColumns) {
    Options()->SetColumnAutoWidth(true);
    Layout();
    TRect Client;
    VI()->GetClientBounds(Client);
    struct Case {
        const char* Name;
        std::function<void()> Fix;
        // The columns that must still be 60 wide after sharing.
        std::vector<Integer> Fixed;
    } const Cases[] = {
        {"not sizable", [&] { Column(1)->GetOptions()->SetHorzSizing(false); }, {1}},
        {"being sized in the middle", [&] { View->GetController()->SetSizingColumn(Column(1)); }, {0, 1}},
        {"being sized last", [&] { View->GetController()->SetSizingColumn(Column(2)); }, {2}},
        {"best fit in the middle", [&] { View->GetController()->SetItemBeingSized(Column(1)); }, {0, 1}},
    };
    for (const Case& C : Cases) {
        // The cases all work on the same view, so the settings of the one before are cleared
        // first; a leftover sizing column would hold more columns than the case lists. StoreWidths
        // is not called here, so the columns themselves enter each case with their 60.
        Column(1)->GetOptions()->SetHorzSizing(true);
        View->GetController()->SetSizingColumn(nullptr);
        View->GetController()->SetItemBeingSized(nullptr);
        C.Fix();
        TcxGridHeaderViewInfo* H = MakeHeader();
        H->CheckAutoWidths();
        EXPECT_EQ(H->CalculateWidth(), Client.Width()) << C.Name;
        for (Integer I : C.Fixed) EXPECT_EQ(H->GetItem(I)->GetWidth(), 60) << C.Name << " column " << I;
    }
    // The last case leaves an item being sized in the controller, and that is cleared before the
    // fixture takes the view down.
    View->GetController()->SetSizingColumn(nullptr);
    View->GetController()->SetItemBeingSized(nullptr);
}

// The index is the place where a dropped column would go: left of a header's middle means before
// it, and the middle itself already counts as after. With headers at 0, 60 and 120 the splits are
// at 30, 90 and 150, so 29 gives 0, 30 gives 1, 95 gives 2 and 150 gives 3. Past the last header
// the index stays 3.
TEST_F(TGridHeaderTest, DropZonesSplitAtTheHeaderMiddles) {
    TcxGridHeaderViewInfo* H = MakeHeader(0, 40);
    // A panel that is not shown offers no zones, so it has to be visible here.
    H->SetVisible(true);
    const TRect& B = H->Bounds();
    struct Case {
        Integer X, Y, Zone;
    } const Cases[] = {
        {0, B.Top, 0},       {29, B.Top, 0},         {30, B.Top, 1},
        {95, B.Top, 2},      {150, B.Top, 3},        {SiteWidth - 1, B.Top, 3},
        {40, B.Top - 15, 1}, {40, B.Bottom + 14, 1},
    };
    for (const Case& C : Cases) {
        // GetZone makes a new zone for each question and the caller owns it. Points up to 15
        // pixels above or below the panel still count, so a drag need not stay exactly on the
        // header row.
        std::unique_ptr<TcxGridColumnContainerZone> Z(H->GetZone(TPoint{C.X, C.Y}));
        ASSERT_NE(Z, nullptr) << C.X << "," << C.Y;
        EXPECT_EQ(Z->ItemIndex, C.Zone) << C.X << "," << C.Y;
    }
    std::unique_ptr<TcxGridColumnContainerZone> Outside(H->GetZone(TPoint{40, B.Bottom + 16}));
    EXPECT_EQ(Outside, nullptr);
    // Two zones are equal when their indexes are, even if they are separate objects. A null zone
    // equals none, so a caller can compare with a zone that does not exist yet.
    TcxGridColumnContainerZone A(2), Same(2), Other(1);
    EXPECT_TRUE(A.IsEqual(&Same));
    EXPECT_FALSE(A.IsEqual(&Other));
    EXPECT_FALSE(A.IsEqual(nullptr));
}

// With no grouped column the box is sized for its hint: the text height, the 6 pixels a header
// also adds to its text, and a margin of 8 above and below. The hint starts 6 pixels in, where a
// first header would stand, plus 2 of padding.
TEST_F(TGridHeaderTest, EmptyGroupByBoxShowsItsHint) {
    TcxGridGroupByBoxViewInfo* B = MakeBox();
    TcxViewParams P;
    View->GetStyles()->GetViewParams(TcxGridTableViewStyles::vsGroupByBox, nullptr, nullptr, P);
    EXPECT_EQ(B->GetItemCount(), 0);
    EXPECT_EQ(B->CalculateHeight(), QqHeight(P) + 6 + 16);
    EXPECT_EQ(B->GetTextField(), "Drag a column header here to group by that column");
    TRect Text;
    B->GetTextAreaBounds(Text);
    EXPECT_EQ(Text.Left, B->Bounds().Left + 2 + 6);
}

// The headers follow the group order, not the column order, and each stands half a header lower
// than the one before. Columns 2 and 0 are grouped in that order to tell the two orders apart.
TEST_F(TGridHeaderTest, GroupedColumnsFormAStaircase) {
    Column(2)->SetGroupIndex(0);
    Column(0)->SetGroupIndex(1);
    Layout();
    TcxGridGroupByBoxViewInfo* B = MakeBox();
    ASSERT_EQ(B->GetItemCount(), 2);
    EXPECT_EQ(B->GetItem(0)->GetColumn(), Column(2));
    EXPECT_EQ(B->GetItem(1)->GetColumn(), Column(0));
    EXPECT_EQ(B->GetTextField(), "");
    const Integer IH = B->GetItemHeight();
    // Each header after the first adds half a header, rounded down, and the odd pixel is counted
    // once. For a header height of 19 this is 27 + 1 + 16 = 44: the second header runs from 17 to
    // 36 and leaves the same 8 pixels below it as there are above the first.
    EXPECT_EQ(B->CalculateHeight(), IH / 2 * 3 + IH % 2 + 16);
    TcxGridColumnHeaderViewInfo* First = B->GetItem(0);
    TcxGridColumnHeaderViewInfo* Second = B->GetItem(1);
    EXPECT_EQ(First->Bounds().Left, 6);
    EXPECT_EQ(First->Bounds().Top, 8);
    EXPECT_EQ(First->Bounds().Height(), IH);
    // In the box a header is as wide as its content needs, whatever the width of its column.
    EXPECT_EQ(First->GetWidth(), First->CalculateBestFitWidth());
    EXPECT_EQ(Second->Bounds().Left, First->Bounds().Right + 4);
    EXPECT_EQ(Second->Bounds().Top, 8 + IH / 2);
    // Group-by box headers have no sizing edge.
    EXPECT_EQ(First->FindArea(TcxGridColumnHeaderHorzSizingEdgeViewInfo::ClassRef()), nullptr);
    TRect V, H;
    // The connector is an L of two lines one pixel thick: down from 8 pixels before the first
    // header's right end, then right to the second header's left edge. For a header that ends at
    // 66, the vertical line is at 58 and the horizontal one runs from 58 to 70. They overlap in
    // the corner pixel, so no gap shows.
    B->GetConnectorBounds(0, V, H);
    const TRect& F = First->Bounds();
    EXPECT_EQ(V, (TRect{F.Right - 8, F.Bottom, F.Right - 7, F.Bottom + 4}));
    EXPECT_EQ(H, (TRect{F.Right - 8, F.Bottom + 3, F.Right + 4, F.Bottom + 4}));
}

TEST_F(TGridHeaderTest, GlyphTakesItsSideOfTheTextArea) {
    // With filtering and sizing off the glyph is the only area, so the whole text area is shared
    // between it and the caption.
    View->GetOptionsCustomize()->SetColumnFiltering(false);
    View->GetOptionsCustomize()->SetColumnHorzSizing(false);
    TBitmap Glyph;
    Glyph.SetWidth(10);
    Glyph.SetHeight(8);
    Column(0)->SetHeaderGlyph(&Glyph);
    struct Case {
        TAlignment Horz;
        TcxAlignmentVert Vert;
    } const Cases[] = {{taLeftJustify, vaCenter}, {taRightJustify, vaTop}, {taCenter, vaBottom}};
    for (const Case& C : Cases) {
        // Both alignments are set before the header is made, since the glyph is placed while the
        // header is laid out. Three pairs are enough to use each horizontal and each vertical
        // value once.
        Column(0)->SetHeaderGlyphAlignmentHorz(C.Horz);
        Column(0)->SetHeaderGlyphAlignmentVert(C.Vert);
        TcxGridColumnHeaderViewInfo* Item = MakeHeader(0, 40)->GetItem(0);
        ASSERT_EQ(Item->GetAreaCount(), 1) << C.Horz;
        auto* G = Item->FindArea(TcxGridColumnHeaderGlyphViewInfo::ClassRef());
        ASSERT_NE(G, nullptr);
        EXPECT_FALSE(G->GetHotTrack());
        const TRect& B = Item->Bounds();
        // The text area before the areas: the content less 2 pixels a side.
        const TRect Text{B.Left + 1 + 2, B.Top + 1 + 2, B.Right - 1 - 2, B.Bottom - 1 - 2};
        const TRect& GB = G->Bounds();
        const TRect& T = Item->GetTextAreaBoundsField();
        EXPECT_EQ(GB.Width(), 10) << C.Horz;
        EXPECT_EQ(GB.Height(), 8) << C.Horz;
        // For a header from 0 to 60 the text area runs from 3 to 57. On the left the glyph takes 3
        // to 13 and the caption starts at 15; on the right it takes 47 to 57 and the caption ends
        // at 45; centred it starts at 25 and the caption gives up nothing.
        switch (C.Horz) {
        case taLeftJustify:
            EXPECT_EQ(GB.Left, Text.Left);
            EXPECT_EQ(T.Left, GB.Right + 2);
            EXPECT_EQ(T.Right, Text.Right);
            break;
        case taRightJustify:
            EXPECT_EQ(GB.Right, Text.Right);
            EXPECT_EQ(T.Right, GB.Left - 2);
            EXPECT_EQ(T.Left, Text.Left);
            break;
        case taCenter:
            // Centred over the caption, which keeps the whole text area.
            EXPECT_EQ(GB.Left, Text.Left + (Text.Width() - 10) / 2);
            EXPECT_EQ(T, Text);
            break;
        }
        switch (C.Vert) {
        case vaTop: EXPECT_EQ(GB.Top, Text.Top); break;
        case vaBottom: EXPECT_EQ(GB.Bottom, Text.Bottom); break;
        case vaCenter: EXPECT_EQ(GB.Top, Text.Top + (Text.Height() - 8) / 2); break;
        }
        // The glyph's 10 pixels are counted in each case, but the gap of 2 is there only when the
        // glyph stands beside the caption. A centred glyph lies over the caption and has nothing
        // to be kept apart from.
        EXPECT_EQ(Item->CalculateBestFitWidth(),
                  1 + VI()->GetCanvas()->TextWidth(Column(0)->GetCaption()) + 4 + 1 + 10 +
                      (C.Horz == taCenter ? 0 : 2))
            << C.Horz;
    }
}

// Areas are passive unless they react to the mouse themselves. Here the three answers have to
// agree: the filter button is hot, pressable and not passive, and the sizing edge and sorting mark
// are the opposite in each.
TEST_F(TGridHeaderTest, OnlyTheFilterButtonTracksTheMouse) {
    Column(0)->SetSortOrder(soAscending);
    TcxGridColumnHeaderViewInfo* Item = MakeHeader(0, 40)->GetItem(0);
    ASSERT_EQ(Item->GetAreaCount(), 3);
    for (Integer I = 0; I < Item->GetAreaCount(); ++I) {
        TcxGridColumnHeaderAreaViewInfo* A = Item->GetArea(I);
        const bool IsFilter = A->ClassType() == TcxGridColumnHeaderFilterButtonViewInfo::ClassRef();
        EXPECT_EQ(A->GetHotTrack(), IsFilter) << I;
        EXPECT_EQ(A->GetIsPressable(), IsFilter) << I;
        EXPECT_EQ(A->GetIsPassive(), !IsFilter) << I;
    }
    // The classic look has no hot headers.
    EXPECT_FALSE(Item->GetHotTrack());
}

// A double press also carries the left button, so testing the button alone is not enough; the
// shift state decides between the last two cases.
TEST_F(TGridHeaderTest, OnlyALeftSinglePressClicksTheHeader) {
    int Clicks = 0;
    Column(1)->OnHeaderClick = [&](TObject*) { ++Clicks; };
    TcxGridColumnHeaderViewInfo* Item = MakeHeader(0, 40)->GetItem(1);
    struct Case {
        TMouseButton Button;
        TShiftState Shift;
        int Clicks;
    } const Cases[] = {
        {mbRight, TShiftState{ssRight}, 0},
        {mbMiddle, TShiftState{ssMiddle}, 0},
        {mbLeft, TShiftState{ssLeft, ssDouble}, 0},
        {mbLeft, TShiftState{ssLeft}, 1},
    };
    for (const Case& C : Cases) {
        // The counter starts over for each case, so a click counted too early cannot be mistaken
        // for the one the last case expects.
        Clicks = 0;
        Item->MouseDown(nullptr, C.Button, C.Shift);
        EXPECT_EQ(Clicks, C.Clicks) << C.Button;
    }
    // A single press does not apply best fit on the sizing edge either.
    auto* Edge = Item->FindArea(TcxGridColumnHeaderHorzSizingEdgeViewInfo::ClassRef());
    ASSERT_NE(Edge, nullptr);
    // The result is false, so the edge does not count a single press as handled here, and the
    // column keeps its width.
    EXPECT_FALSE(Edge->MouseDown(nullptr, mbLeft, TShiftState{ssLeft}));
    EXPECT_EQ(Column(1)->GetWidth(), 60);
}

TEST_F(TGridHeaderTest, AHiddenHeaderPanelStillPlacesItsCells) {
    Options()->SetHeader(false);
    Header.reset(new TcxGridHeaderViewInfo(VI()));
    // MainCalculate is used in place of MakeHeader because the panel has to find out by itself
    // that it is hidden; MakeHeader would force a size on it.
    Header->MainCalculate();
    // The panel takes no height and has empty bounds, yet its items are calculated with their
    // places and widths, so code that asks for a column's position still gets an answer.
    EXPECT_EQ(Header->GetPartHeight(), 0);
    EXPECT_EQ(Header->GetHeight(), 0);
    EXPECT_TRUE(IsRectEmpty(&Header->Bounds()));
    ASSERT_EQ(Header->GetItemCount(), 3);
    // The start is read from the first item, so the loop checks that the items follow one another,
    // wherever the panel begins.
    Integer Left = Header->GetItem(0)->GetRealBounds().Left;
    for (Integer I = 0; I < 3; ++I) {
        TcxGridColumnHeaderViewInfo* Item = Header->GetItem(I);
        EXPECT_TRUE(Item->GetCalculated()) << I;
        EXPECT_EQ(Item->GetRealBounds().Left, Left) << I;
        EXPECT_EQ(Item->GetWidth(), 60) << I;
        Left += 60;
    }
    // No drop zones in a panel that is not shown.
    std::unique_ptr<TcxGridColumnContainerZone> Z(Header->GetZone(Header->GetItem(0)->GetRealBounds().TopLeft()));
    EXPECT_EQ(Z, nullptr);
}

// The same column can be reached in the header panel and in the box, so the kind of container is
// what tells the two hits apart. A point beside the headers reports the box itself.
TEST_F(TGridHeaderTest, GroupByBoxHitsNameTheirContainer) {
    Column(2)->SetGroupIndex(0);
    Layout();
    TcxGridGroupByBoxViewInfo* B = MakeBox();
    ASSERT_EQ(B->GetItemCount(), 1);
    const TRect& R = B->GetItem(0)->Bounds();
    TcxCustomGridHitTest* Hit = B->GetHitTest(TPoint{R.Left + 3, R.Top + 3});
    auto* ColumnHit = dynamic_cast<TcxCustomGridColumnHitTest*>(Hit);
    ASSERT_NE(ColumnHit, nullptr);
    EXPECT_EQ(ColumnHit->Column, Column(2));
    EXPECT_EQ(ColumnHit->ColumnContainerKind, ckGroupByBox);
    TcxCustomGridHitTest* Empty = B->GetHitTest(TPoint{SiteWidth - 10, R.Top + 3});
    ASSERT_NE(Empty, nullptr);
    EXPECT_EQ(Empty->GetHitTestCode(), htGroupByBox);
    // Zones of the box: before and after its one header.
    std::unique_ptr<TcxGridColumnContainerZone> Before(B->GetZone(TPoint{R.Left + 1, R.Top + 3}));
    std::unique_ptr<TcxGridColumnContainerZone> After(B->GetZone(TPoint{R.Right + 20, R.Top + 3}));
    ASSERT_TRUE(Before && After);
    EXPECT_EQ(Before->ItemIndex, 0);
    EXPECT_EQ(After->ItemIndex, 1);
}

TEST_F(TGridHeaderTest, APressedHeaderHoldsTheMouse) {
    TcxGridColumnHeaderViewInfo* Item = MakeHeader(0, 40)->GetItem(1);
    TcxGridSite* Site = View->GetSite();
    // The capture must be free at the start, or the checks below could not tell who took it.
    ASSERT_EQ(Site->GetMouseCaptureObject(), nullptr);
    // Entering the pressed state takes the site's mouse capture and leaving it gives it back, so a
    // release outside the header can still reach the header. The two must stay paired, or the site
    // would go on sending the mouse to a header that is no longer pressed.
    Item->SetState(gcsPressed);
    EXPECT_EQ(Site->GetMouseCaptureObject(), Item);
    EXPECT_TRUE(Item->GetIsPressed());
    Item->SetState(gcsNone);
    EXPECT_EQ(Site->GetMouseCaptureObject(), nullptr);
    EXPECT_FALSE(Item->GetIsPressed());
    // Scrolling the panel releases a pressed header.
    Item->SetState(gcsPressed);
    // Header is the panel that Item belongs to. Moving it resets the item's state, and the capture
    // goes with the state.
    Header->Offset(-5, 0);
    EXPECT_EQ(Item->GetState(), gcsNone);
    EXPECT_EQ(Site->GetMouseCaptureObject(), nullptr);
}

// InitHitTest writes the area's column and container into the hit. An area recognises a hit only
// if class, column and container all match, and each of the three is broken in turn below.
// Matching by class alone would make the sizing edges of all columns answer to one hit.
TEST_F(TGridHeaderTest, AnAreaOwnsOnlyHitsOfItsColumnAndContainer) {
    TcxGridHeaderViewInfo* H = MakeHeader(0, 40);
    auto* Edge0 = H->GetItem(0)->FindArea(TcxGridColumnHeaderHorzSizingEdgeViewInfo::ClassRef());
    auto* Edge1 = H->GetItem(1)->FindArea(TcxGridColumnHeaderHorzSizingEdgeViewInfo::ClassRef());
    ASSERT_TRUE(Edge0 && Edge1);
    TcxGridColumnHeaderHorzSizingEdgeHitTest Hit;
    Edge0->InitHitTest(&Hit);
    EXPECT_EQ(Hit.Column, Column(0));
    EXPECT_EQ(Hit.ColumnContainerKind, ckHeader);
    EXPECT_TRUE(Edge0->IsHitTestOfClass(&Hit));
    EXPECT_FALSE(Edge1->IsHitTestOfClass(&Hit));
    Hit.ColumnContainerKind = ckFooter;
    EXPECT_FALSE(Edge0->IsHitTestOfClass(&Hit));
    TcxGridColumnHeaderFilterButtonHitTest Other;
    H->GetItem(0)->FindArea(TcxGridColumnHeaderFilterButtonViewInfo::ClassRef())->InitHitTest(&Other);
    EXPECT_FALSE(Edge0->IsHitTestOfClass(&Other));
}

TEST_F(TGridHeaderTest, PartsTellWhereTheyStackAndWhatTheyShow) {
    TcxGridHeaderViewInfo* H = MakeHeader();
    // The header panel is made first and the box second; the index check below relies on that
    // order.
    TcxGridGroupByBoxViewInfo* B = MakeBox();
    EXPECT_EQ(H->GetAlignment(), gpaTop);
    EXPECT_FALSE(H->GetIsFullWidth());
    EXPECT_TRUE(H->GetIsScrollable());
    EXPECT_EQ(H->GetKind(), ckHeader);
    EXPECT_TRUE(H->GetCalculateWhenInvisible());
    EXPECT_EQ(B->GetAlignment(), gpaTop);
    EXPECT_TRUE(B->GetIsFullWidth());
    EXPECT_FALSE(B->GetIsScrollable());
    EXPECT_EQ(B->GetKind(), ckGroupByBox);
    // Both joined the view info's list of parts in the order they were made.
    EXPECT_GE(H->GetIndex(), 0);
    EXPECT_EQ(B->GetIndex(), H->GetIndex() + 1);
    // The panel's own colours: the view's header style without a column.
    bool AskedWithoutColumn = false;
    // The flag shows that the style is really asked for without a column. The colour alone would
    // not prove it, as the handler leaves the style untouched and the default colour comes back
    // either way.
    View->GetStyles()->OnGetHeaderStyle = [&](TcxGridTableView*, TcxGridColumn* AColumn, TcxStyle*&) {
        if (!AColumn) AskedWithoutColumn = true;
    };
    TcxViewParams P;
    H->GetViewParams(P);
    EXPECT_TRUE(AskedWithoutColumn);
    EXPECT_EQ(P.Color, View->LookAndFeelPainter()->GetDefaultHeaderColor());
    B->GetViewParams(P);
    EXPECT_EQ(P.Color, View->LookAndFeelPainter()->GetDefaultGroupByBoxColor());
    // A fixed header height is painted as several lines.
    EXPECT_FALSE(H->GetHasFixedHeight());
    EXPECT_FALSE(H->GetItem(0)->GetMultiLinePainting());
    Options()->SetHeaderHeight(40);
    // The panel is made again so that its items are laid out with the new height. A fixed height
    // turns on painting in several lines, while GetMultiLine stays false: they are separate
    // answers.
    H = MakeHeader();
    EXPECT_TRUE(H->GetHasFixedHeight());
    EXPECT_TRUE(H->GetItem(0)->GetMultiLinePainting());
    EXPECT_FALSE(H->GetItem(0)->GetMultiLine());
    EXPECT_EQ(H->GetItem(0)->Bounds().Height(), 40);
}

// --- what they paint in the classic look --------------------------------------------------

class TGridHeaderPaintTest : public TGridHeaderTest {
protected:
    COLORREF At(TPaintSurface& S, Integer X, Integer Y) { return S.Pixel(X, Y); }
};

TEST_F(TGridHeaderPaintTest, HeaderFramesAndSortArrows) {
    Column(0)->SetSortOrder(soAscending);
    Column(1)->SetSortOrder(soDescending);
    View->GetOptionsCustomize()->SetColumnFiltering(false);
    // The panel is placed at the top so that its coordinates are also those of the surface.
    TcxGridHeaderViewInfo* H = MakeHeader(0, 0);
    // The surface starts out lime, a colour the classic look does not use, so lime left over marks
    // pixels that nothing painted.
    TPaintSurface S(SiteWidth, 40, clLime);
    H->Paint(&S.Canvas);
    for (Integer I = 0; I < 3; ++I) {
        const TRect& B = H->GetItem(I)->Bounds();
        // Raised frame: light outer top-left, dark outer bottom-right.
        EXPECT_EQ(At(S, B.Left, B.Top + 5), TPaintSurface::Rgb(clBtnHighlight)) << I;
        EXPECT_EQ(At(S, B.Left + 5, B.Top), TPaintSurface::Rgb(clBtnHighlight)) << I;
        EXPECT_EQ(At(S, B.Right - 1, B.Top + 5), TPaintSurface::Rgb(clBtnShadow)) << I;
        EXPECT_EQ(At(S, B.Left + 5, B.Bottom - 1), TPaintSurface::Rgb(clBtnShadow)) << I;
    }
    // The arrows: drawn inside the mark area only, light and dark lines.
    std::vector<TcxCanvasPrimitive> Marks;
    for (Integer I = 0; I < 2; ++I) {
        auto* Mark = H->GetItem(I)->FindArea(TcxGridColumnHeaderSortingMarkViewInfo::ClassRef());
        ASSERT_NE(Mark, nullptr);
        const TRect& M = Mark->Bounds();
        // Counting within the mark's bounds checks that both line colours are there without tying
        // the test to the exact shape of the arrow.
        const Integer Light = S.Count(clBtnHighlight, M), Dark = S.Count(clBtnShadow, M);
        EXPECT_GT(Light, 0) << I;
        EXPECT_GT(Dark, 0) << I;
    }
    // Ascending and descending differ: the dark pixels of one arrow are
    // not where the other has them.
    auto DarkRows = [&](Integer I) {
        const TRect& M =
            H->GetItem(I)->FindArea(TcxGridColumnHeaderSortingMarkViewInfo::ClassRef())->Bounds();
        std::string Rows;
        for (Integer Y = M.Top; Y < M.Bottom; ++Y)
            Rows += std::to_string(S.Count(clBtnShadow, TRect{M.Left, Y, M.Right, Y + 1})) + ",";
        return Rows;
    };
    EXPECT_NE(DarkRows(0), DarkRows(1));
    // No mark on the unsorted column.
    EXPECT_EQ(H->GetItem(2)->FindArea(TcxGridColumnHeaderSortingMarkViewInfo::ClassRef()), nullptr);
    // The caption is drawn in the header text colour.
    TRect Text = H->GetItem(2)->GetTextAreaBoundsField();
    EXPECT_GT(S.Count(clBtnText, Text), 0);
}

TEST_F(TGridHeaderPaintTest, GroupByBoxTextAndConnectors) {
    TcxGridGroupByBoxViewInfo* B = MakeBox();
    TPaintSurface S(SiteWidth, B->Bounds().Height(), clLime);
    B->Paint(&S.Canvas);
    TRect Text;
    B->GetTextAreaBounds(Text);
    EXPECT_GT(S.Count(clBtnFace, Text), 0) << "hint drawn in the box's text colour";
    EXPECT_GT(S.Count(clBtnShadow, Text), 0) << "on the box's colour";
    // The box must cover its whole area: not a single pixel of the starting colour may be left.
    EXPECT_EQ(S.Count(clLime), 0);

    Column(2)->SetGroupIndex(0);
    Column(0)->SetGroupIndex(1);
    Column(1)->SetGroupIndex(2);
    Layout();
    B = MakeBox();
    // Three steps make the box higher than the empty one, so it needs a new surface of its own
    // height.
    TPaintSurface G(SiteWidth, B->Bounds().Height(), clLime);
    G.Canvas.SetHook(nullptr);
    B->Paint(&G.Canvas);
    for (Integer I = 0; I < 2; ++I) {
        TRect V, H;
        B->GetConnectorBounds(I, V, H);
        // A count equal to the area of the rectangle means the line is drawn solid, with no gap.
        EXPECT_EQ(G.Count(clBtnText, V), V.Width() * V.Height()) << I;
        EXPECT_EQ(G.Count(clBtnText, H), H.Width() * H.Height()) << I;
    }
    TRect V, H;
    // GetConnectorBounds works out a rectangle for the last header too, although nothing follows
    // it. That rectangle must not be filled like the other two.
    B->GetConnectorBounds(2, V, H);
    EXPECT_LT(G.Count(clBtnText, H), H.Width() * H.Height()) << "no connector after the last header";
}

} // namespace

namespace {

// The column's handler comes first, and the view's is asked only if the column's left the drawing
// undone. The third case has both handlers, but the column reports it is done, so the view must
// not appear in the log.
TEST_F(TGridHeaderTest, CustomDrawingAsksTheColumnThenTheView) {
    struct Case {
        bool ColumnHandler, ColumnDone, ViewHandler;
        const char* Expected;
    } const Cases[] = {
        {false, false, false, ""},           {true, false, false, "column;"}, {true, true, true, "column;"},
        {true, false, true, "column;view;"}, {false, false, true, "view;"},
    };
    for (const Case& C : Cases) {
        std::string Log;
        // The column and the view outlive each case, and the handlers of the case before refer to
        // its log, so both are cleared before the new ones are set.
        Column(0)->OnCustomDrawHeader = nullptr;
        View->OnCustomDrawColumnHeader = nullptr;
        if (C.ColumnHandler)
            Column(0)->OnCustomDrawHeader = [&](TcxGridTableView*, TcxCanvas*,
                                                TcxGridColumnHeaderViewInfo* AViewInfo, bool& ADone) {
                EXPECT_EQ(AViewInfo->GetColumn(), Column(0));
                Log += "column;";
                ADone = C.ColumnDone;
            };
        if (C.ViewHandler)
            View->OnCustomDrawColumnHeader = [&](TcxGridTableView*, TcxCanvas*, TcxGridColumnHeaderViewInfo*,
                                                 bool& ADone) {
                Log += "view;";
                ADone = true;
            };
        TcxGridColumnHeaderViewInfo* Item = MakeHeader(0, 0)->GetItem(0);
        EXPECT_EQ(Item->HasCustomDraw(), C.ColumnHandler || C.ViewHandler);
        TPaintSurface S(SiteWidth, 40, clLime);
        // One item is painted instead of the whole panel; otherwise the view's handler would be
        // called for the other headers too and log more than once.
        Item->Paint(&S.Canvas);
        EXPECT_EQ(Log, C.Expected);
    }
}

TEST_F(TGridHeaderTest, PartBackgroundGoesToTheViewsEvent) {
    TcxCustomGridCellViewInfo* Seen = nullptr;
    TcxGridGroupByBoxViewInfo* B = MakeBox();
    EXPECT_FALSE(B->HasCustomDrawBackground());
    View->OnCustomDrawPartBackground = [&](TcxGridTableView*, TcxCanvas* ACanvas,
                                           TcxCustomGridCellViewInfo* AViewInfo, bool& ADone) {
        Seen = AViewInfo;
        ACanvas->FillRect(AViewInfo->Bounds(), clRed);
        ADone = true;
    };
    // The answer follows the handler at once, so the box need not be made again after the event is
    // set.
    EXPECT_TRUE(B->HasCustomDrawBackground());
    TPaintSurface S(SiteWidth, B->Bounds().Height(), clLime);
    B->Paint(&S.Canvas);
    EXPECT_EQ(Seen, B);
    // The handler reported the background as done, so its red must survive. The point is near the
    // top right corner, well away from the hint text, which starts at the left.
    EXPECT_EQ(S.Pixel(SiteWidth - 2, 2), TPaintSurface::Rgb(clRed));
}

TEST_F(TGridHeaderTest, ScrolledHeadersKnowWhetherTheyAreOnScreen) {
    TcxGridHeaderViewInfo* H = MakeHeader(0, 40);
    for (Integer I = 0; I < 3; ++I)
        EXPECT_TRUE(H->GetItem(I)->GetVisible()) << I;
    // Offset moves by a distance, not to a position. At -70 the first header lies from -70 to -10
    // and is off the screen, while the second runs from -10 to 50. Being partly in view counts as
    // visible.
    H->Offset(-70, 0);
    EXPECT_FALSE(H->GetItem(0)->GetVisible());
    EXPECT_TRUE(H->GetItem(1)->GetVisible());
    EXPECT_EQ(H->GetItem(1)->Bounds().Left, -10);
    H->Offset(70, 0);
    EXPECT_TRUE(H->GetItem(0)->GetVisible());
}

} // namespace

namespace {

TEST_F(TGridHeaderTest, PressingAColumnRepaintsOnlyItsHeaders) {
    // The view's own header panel, as its view info laid it out.
    TcxGridHeaderViewInfo* H = VI()->GetHeaderViewInfo();
    ASSERT_NE(H, nullptr);
    TcxGridSite* Site = View->GetSite();
    ASSERT_TRUE(Site->HandleAllocated());
    // Any painting still pending is done now, and the check below makes sure nothing is left.
    // Otherwise the dirty area read later could include older requests.
    Site->Update();
    RECT Dirty{};
    ASSERT_FALSE(GetUpdateRect(Site->GetHandle(), &Dirty, FALSE));
    // The column is pressed through the controller, without a mouse message, so the only thing to
    // repaint is what this call asks for.
    View->GetController()->SetPressedColumn(Column(1));
    ASSERT_TRUE(GetUpdateRect(Site->GetHandle(), &Dirty, FALSE));
    // Windows reports the smallest rectangle around everything marked for repainting. If it equals
    // the header's bounds, nothing outside that header was marked.
    EXPECT_EQ((TRect{Dirty.left, Dirty.top, Dirty.right, Dirty.bottom}), H->GetItem(1)->Bounds());
}

} // namespace
