// The grid's demo form on a real display (for example under xvfb-run);
// skipped without one. The form is read back from the X server: the grey
// grid lines at the cells' edges, the header frames and the sort mark, the
// indicator's glyphs, and the group-by box's and the filter bar's texts.
#include "../../../tools/grid-demo/GridDemoForm.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableFilter.h"
#include "ui/grid/cxGridFilterPopup.h"
#include "ui/editors/cxListBox.h"
#include "ui/data/cxDataFilter.h"
#include "ui/data/cxFilterValueList.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridTableIndicator.h"
#include "ui/grid/cxGridMasterDataRowViewInfo.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableViewInfo.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridMovingObject.h"
#include "ui/grid/cxGridEditingController.h"
#include "ui/editframework/cxEdit.h"
#include "ui/grid/cxNavigatorControlButtons.h"
#include "ui/grid/cxNavigatorViewInfo.h"
// Xlib's names come last: they would clash with the grid's.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Gives each test its own shown demo form. Pixel tests first call Grab, then read colours with At
// in the grabbed window's coordinates; view infos speak site coordinates, so points go through
// OnForm on the way.
class GridDemoX11Test : public TX11DemoTest {
protected:
    void SetUp() override {
        TX11DemoTest::SetUp();
        // Without a started application Form stays null, so nothing below the base SetUp may rely
        // on it.
        if (!FStarted) return;
        // The form is owned by Application; the fixture keeps only a plain pointer.
        // AfterConstruction is called by hand, as a C++ constructor does not run it, and comes
        // before Show.
        Form = new TGridDemoForm(Application);
        Form->AfterConstruction();
        Form->Show();
    }
    TcxGridTableViewInfo* VI() { return Form->View->GetViewInfo(); }
    // A point of the view's site in the form's client coordinates.
    TPoint OnForm(Integer X, Integer Y) {
        // Screen coordinates are the common ground, so this holds however deeply the site is
        // nested in the form.
        const TPoint P = Form->View->GetSite()->ClientToScreen(TPoint{X, Y});
        return Form->ScreenToClient(P);
    }
    // One pixel and the colour it must have, or must not have when Equal is false.
    struct TProbe {
        std::string What;
        TPoint P; // site coordinates
        TColor Expected;
        bool Equal = true;
    };
    bool Holds(const TProbe& P) {
        const TPoint F = OnForm(P.P.X, P.P.Y);
        // The colour comparison is itself compared with Equal: a probe with Equal false holds
        // exactly when the pixel differs from Expected.
        return (At(F.X, F.Y) == Rgb(P.Expected)) == P.Equal;
    }
    // The probes are asked for anew each round: every layout makes new view infos.
    void ExpectAll(const std::function<std::vector<TProbe>()>& AProbes) {
        // Waits for one grab in which all probes hold at once, as the server may show a
        // half-painted form for a while.
        EXPECT_TRUE(PumpUntil([&] {
            if (!TX11DemoTest::Grab(Form)) return false;
            for (const TProbe& P : AProbes())
                if (!Holds(P)) return false;
            return true;
        })) << "the grid reaches the display";
        // The wait yields only yes or no. A second grab checks the probes one by one, so that a
        // failure names its probe, point and colour.
        ASSERT_TRUE(TX11DemoTest::Grab(Form));
        for (const TProbe& P : AProbes()) {
            SCOPED_TRACE(P.What);
            const TPoint F = OnForm(P.P.X, P.P.Y);
            EXPECT_EQ(At(F.X, F.Y) == Rgb(P.Expected), P.Equal)
                << P.P.X << "," << P.P.Y << " shows " << std::hex << At(F.X, F.Y);
        }
    }
    // Whether some pixel of R (site coordinates) has the colour.
    bool AnyIn(const TRect& R, TColor AColor) {
        // Right and Bottom are exclusive, so an empty rectangle gives false. The pixels come from
        // the last Grab, which the caller must have made.
        for (Integer Y = R.Top; Y < R.Bottom; ++Y)
            for (Integer X = R.Left; X < R.Right; ++X) {
                const TPoint F = OnForm(X, Y);
                if (At(F.X, F.Y) == Rgb(AColor)) return true;
            }
        return false;
    }
    // Tests wait for this before they touch view infos: a window on the display may still have no
    // rows, and then there is no row 0 to ask.
    bool LaidOut() { return IsOnDisplay(Form->GetHandle()) && VI()->GetRowsViewInfo()->GetCount() > 0; }
    // Clicks a point of the site through the display.
    bool ClickSite(Integer X, Integer Y) {
        const TPoint F = OnForm(X, Y);
        return ClickOnDisplay(Form->GetHandle(), F.X, F.Y, 1);
    }
    TRect NavigatorButton(Integer AIndex) {
        TcxNavigatorViewInfo* Bar = VI()->GetNavigatorViewInfo();
        // Yields an empty rectangle when there is no navigator or the button is not in it, so
        // callers can wait for Width() > 0.
        const Integer I = Bar ? Bar->IndexOfButton(Form->View->GetNavigatorButtons()->GetButton(AIndex)) : -1;
        return I >= 0 ? Bar->GetItem(I).Bounds : TRect{};
    }
    Integer FocusedRow() { return Form->View->GetDataController()->GetFocusedRowIndex(); }
    AnsiString FirstRowName() {
        TcxCustomDataController* D = Form->View->GetDataController();
        // Values are addressed by record, not by row, so row 0 is first turned into its record
        // index. That is what makes the result follow the sort order.
        return VarToStr(D->GetValue(D->GetRowInfo(0).RecordIndex, 0));
    }
    TGridDemoForm* Form = nullptr;
};

TEST_F(GridDemoX11Test, GreyGridLinesAtTheCellEdges) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    ExpectAll([&]() -> std::vector<TProbe> {
        auto* Row = static_cast<TcxGridDataRowViewInfo*>(VI()->GetRowsViewInfo()->GetRow(1));
        const TRect C = Row->GetCellViewInfo(0)->Bounds();
        const Integer MidX = (C.Left + C.Right) / 2, MidY = (C.Top + C.Bottom) / 2;
        // Bounds exclude Right and Bottom, so the lines lie one pixel inside them. In a cell from
        // 10 to 70 the line is at x 69, and x 67 must already be free of grey.
        return {{"right edge", TPoint{C.Right - 1, MidY}, clGray},
                {"bottom edge", TPoint{MidX, C.Bottom - 1}, clGray},
                {"inside", TPoint{C.Right - 3, MidY}, clGray, false}};
    });
}

TEST_F(GridDemoX11Test, HeaderFramesAndTheAscendingSortMark) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    ExpectAll([&]() -> std::vector<TProbe> {
        TcxGridColumnHeaderViewInfo* Header = VI()->GetHeaderViewInfo()->GetItem(TGridDemoForm::SortedColumn);
        const TRect B = Header->Bounds();
        TcxGridColumnHeaderAreaViewInfo* Mark =
            Header->FindArea(TcxGridColumnHeaderSortingMarkViewInfo::ClassRef());
        // A layout without the mark gives a single stand-alone probe with a telling name, which
        // avoids following a null pointer.
        if (!Mark) return {{"the sorted column's mark", TPoint{-1, -1}, clNone}};
        const TRect M = Mark->Bounds();
        // The mark is taken as 7 pixel rows centred in its area. For Top 10 and Bottom 27, Y0 is
        // (37 - 7) / 2 = 15 and the base is row 21. XC is the column just left of the middle: 103
        // for an area from 100 to 108.
        const Integer XC = (M.Left + M.Right) / 2 - 1, Y0 = (M.Top + M.Bottom - 7) / 2;
        return {{"header top", TPoint{B.Left + 4, B.Top}, clBtnHighlight},
                {"header bottom", TPoint{B.Left + 4, B.Bottom - 1}, clBtnShadow},
                {"sort mark base", TPoint{XC, Y0 + 6}, clBtnHighlight},
                {"sort mark apex side", TPoint{XC, Y0}, clBtnShadow}};
    });
}

TEST_F(GridDemoX11Test, IndicatorGlyphsAndTheTextsOfTheBoxAndTheBar) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    TcxGridIndicatorRowItemViewInfo* Insert =
        VI()->GetRowsViewInfo()->GetNewItemRowViewInfo()->GetIndicatorItem();
    TcxGridIndicatorRowItemViewInfo* Arrow = VI()->GetRowsViewInfo()->GetRow(0)->GetIndicatorItem();
    TcxGridIndicatorRowItemViewInfo* Empty = VI()->GetRowsViewInfo()->GetRow(1)->GetIndicatorItem();
    // The kinds are settled before any pixel is read: the new item row inserts, row 0 has the
    // focus arrow, and row 1 serves as the blank counterpart.
    ASSERT_EQ(Insert->GetIndicatorKind(), ikInsert);
    ASSERT_EQ(Arrow->GetIndicatorKind(), ikArrow);
    ASSERT_EQ(Empty->GetIndicatorKind(), ikNone);
    TRect Hint, FilterText;
    VI()->GetGroupByBoxViewInfo()->GetTextAreaBounds(Hint);
    VI()->GetFilterViewInfo()->GetTextAreaBounds(FilterText);
    // Takes the rectangle by value and trims two pixels from each side, so that a cell's edges are
    // not counted as part of its glyph.
    auto Inner = [](TRect R) {
        InflateRect(&R, -2, -2);
        return R;
    };
    // Only the things that must appear are waited for. The checks after it read the same last
    // grab, so the blank indicator of row 1 is judged once the other glyphs are known to be drawn.
    EXPECT_TRUE(PumpUntil([&] {
        return TX11DemoTest::Grab(Form) && AnyIn(Inner(Insert->Bounds()), clBlack) &&
               AnyIn(Inner(Arrow->Bounds()), clBlack) && AnyIn(Hint, clBtnFace) &&
               AnyIn(FilterText, clBtnHighlight);
    })) << "glyphs and texts reach the display";
    EXPECT_TRUE(AnyIn(Inner(Insert->Bounds()), clBlack)) << "insert glyph";
    EXPECT_TRUE(AnyIn(Inner(Arrow->Bounds()), clBlack)) << "arrow glyph";
    EXPECT_FALSE(AnyIn(Inner(Empty->Bounds()), clBlack)) << "no glyph";
    EXPECT_TRUE(AnyIn(Hint, clBtnFace)) << "the group-by box's hint";
    EXPECT_TRUE(AnyIn(FilterText, clBtnHighlight)) << "\"<Filter is Empty>\"";
}

TEST_F(GridDemoX11Test, NavigatorGlyphsAndItsNextButtonMovesTheFocus) {
    // The navigator is waited for as well as the rows, since NavigatorButton gives an empty
    // rectangle until the Next button has a place.
    ASSERT_TRUE(PumpUntil([&] { return LaidOut() && NavigatorButton(NBDI_NEXT).Width() > 0; }));
    // An index of -1 means the bar has no item for that button.
    EXPECT_EQ(VI()->GetNavigatorViewInfo()->IndexOfButton(Form->View->GetNavigatorButtons()->GetInsert()), -1)
        << "the Insert button is hidden";
    TRect Next = NavigatorButton(NBDI_NEXT);
    InflateRect(&Next, -2, -2);
    EXPECT_TRUE(PumpUntil([&] { return TX11DemoTest::Grab(Form) && AnyIn(Next, clBlack); })) << "the Next glyph";
    const Integer Before = FocusedRow();
    // The bounds are asked for again, because Next was shrunk for the glyph check and a layout may
    // have run while pumping.
    const TRect B = NavigatorButton(NBDI_NEXT);
    ASSERT_TRUE(ClickSite((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2));
    EXPECT_TRUE(PumpUntil([&] { return FocusedRow() == Before + 1; }));
    EXPECT_TRUE(PumpUntil([&] {
        // The row is looked up anew each round and may be missing for a moment while the view is
        // laid out again.
        auto* Row = VI()->GetRowsViewInfo()->GetRow(FocusedRow());
        return Row && Row->GetIndicatorItem()->GetIndicatorKind() == ikArrow;
    })) << "the indicator arrow follows";
}

#ifdef KELDRO_HAVE_XTEST
namespace {
// Presses at From, moves past the drag threshold and on to To through the
// display's pointer (site coordinates), waiting for the site to follow.
bool DragOnDisplay(TGridDemoForm* Form, const std::function<TPoint(Integer, Integer)>& OnForm, TPoint From,
                   TPoint To, const std::function<bool(std::function<bool()>)>& PumpUntil) {
    // Returns false at the first step that fails. On success the button is still held down, so the
    // caller can inspect the drag and must then release it.
    TcxGridSite* Site = Form->View->GetSite();
    // The middle point lies 15 pixels to the right of the press, enough to turn a pending drag
    // into a running one before the pointer goes to its goal.
    const TPoint F = OnForm(From.X, From.Y), M = OnForm(From.X + 15, From.Y), T = OnForm(To.X, To.Y);
    if (!PressOnDisplay(Form->GetHandle(), F.X, F.Y)) return false;
    // Each move waits until the site has taken in the step before it; otherwise the pointer could
    // reach To before the press or the threshold was handled.
    if (!PumpUntil([&] { return Site->GetDragAndDropState() != dpNone; })) return false;
    if (!PointerOnDisplay(Form->GetHandle(), M.X, M.Y)) return false;
    if (!PumpUntil([&] { return Site->GetDragAndDropState() == dpDragging; })) return false;
    if (!PointerOnDisplay(Form->GetHandle(), T.X, T.Y)) return false;
    // The position is compared in site coordinates, so the last move has arrived only when the
    // drag object itself reports To.
    return PumpUntil([&] { return Site->GetDragAndDropObject()->GetCurMousePos() == To; });
}
} // namespace

TEST_F(GridDemoX11Test, AHeaderDraggedIntoTheGroupByBoxShowsArrowsThenGroups) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    TcxGridColumn* Kind = Form->View->GetColumn(2);
    // The bounds are copied out now; the drop changes the layout and with it the header items.
    const TRect H = VI()->GetHeaderViewInfo()->FindItem(Kind)->Bounds();
    const TRect Box = VI()->GetGroupByBoxViewInfo()->Bounds();
    const TPoint To{Box.Left + 30, (Box.Top + Box.Bottom) / 2};
    // DragOnDisplay stands outside the fixture, so the fixture's pumping and coordinate conversion
    // are handed to it as callables.
    auto Pump = [&](std::function<bool()> Done) { return PumpUntil(Done); };
    auto Place = [&](Integer X, Integer Y) { return OnForm(X, Y); };
    ASSERT_TRUE(DragOnDisplay(Form, Place, TPoint{(H.Left + H.Right) / 2, (H.Top + H.Bottom) / 2}, To, Pump));
    // The button is still down here, so the site has its drag object. The cast gives null for any
    // other kind of drag than a moved header.
    auto* Moving = dynamic_cast<TcxGridColumnHeaderMovingObject*>(Form->View->GetSite()->GetDragAndDropObject());
    ASSERT_TRUE(Moving);
    EXPECT_EQ(Moving->GetDestinationKind(), ckGroupByBox);
    // The lime arrows of the empty box, read back from the display.
    TRect Arrow;
    // The arrow's rectangle is taken during the drag, while the drop place is still being shown.
    Moving->GetArrowBounds(adDown, Arrow);
    EXPECT_TRUE(PumpUntil([&] { return Grab(Form) && AnyIn(Arrow, static_cast<TColor>(0x00FF00)); }))
        << "the arrow above the drop place";
    const TPoint F = OnForm(To.X, To.Y);
    ASSERT_TRUE(ReleaseOnDisplay(Form->GetHandle(), F.X, F.Y));
    // The effects are awaited in turn: the column becomes the first grouping level, its header
    // enters the box, and then the rows are rebuilt as groups.
    EXPECT_TRUE(PumpUntil([&] { return Kind->GetGroupIndex() == 0; }));
    EXPECT_TRUE(PumpUntil([&] { return VI()->GetGroupByBoxViewInfo()->GetItemCount() == 1; }))
        << "the box shows the column's header";
    EXPECT_TRUE(PumpUntil([&] {
        // The count is checked first because row 0 may not exist during the new layout. A group
        // row is told from a data row by its record.
        return VI()->GetRowsViewInfo()->GetCount() > 0 && !VI()->GetRowsViewInfo()->GetRow(0)->GetGridRecord()->GetIsData();
    })) << "group rows";
    const TRect Button = VI()->GetRowsViewInfo()->GetRow(0)->GetExpandButtonBounds();
    // With an empty rectangle the search for the sign below could never find a pixel, so that case
    // is reported separately.
    ASSERT_GT(Button.Width(), 0) << "the group row's expand button";
    EXPECT_TRUE(PumpUntil([&] { return Grab(Form) && AnyIn(Button, clBlack); })) << "its sign, drawn";
}

TEST_F(GridDemoX11Test, AHeaderDraggedAlongMovesItsColumnAndAnEdgeSizesIt) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    auto Pump = [&](std::function<bool()> Done) { return PumpUntil(Done); };
    auto Place = [&](Integer X, Integer Y) { return OnForm(X, Y); };
    TcxGridColumn* First = Form->View->GetColumn(0);
    const TRect H0 = VI()->GetHeaderViewInfo()->GetItem(0)->Bounds();
    const TRect H2 = VI()->GetHeaderViewInfo()->GetItem(2)->Bounds();
    // Three pixels into the third header is its left part, so the drop lands in front of it.
    // Columns 0, 1, 2 become 1, 0, 2, which gives the first column the visible index 1.
    const TPoint To{H2.Left + 3, (H2.Top + H2.Bottom) / 2};
    ASSERT_TRUE(DragOnDisplay(Form, Place, TPoint{(H0.Left + H0.Right) / 2, (H0.Top + H0.Bottom) / 2}, To, Pump));
    TPoint F = OnForm(To.X, To.Y);
    ASSERT_TRUE(ReleaseOnDisplay(Form->GetHandle(), F.X, F.Y));
    EXPECT_TRUE(PumpUntil([&] { return First->GetVisibleIndex() == 1; })) << "now the second column";
    // Its right edge dragged 30 pixels further widens it by as much.
    ASSERT_TRUE(PumpUntil([&] { return VI()->GetHeaderViewInfo()->FindItem(First) != nullptr; }));
    // Width and bounds are read after the move has been laid out; the old H0 no longer tells where
    // this column's header is.
    const Integer Width = First->GetWidth();
    const TRect H = VI()->GetHeaderViewInfo()->FindItem(First)->Bounds();
    // Two pixels inside the right edge is close enough to grab it for sizing. The drag then runs
    // from the press on, so no step past a threshold is needed.
    const TPoint Edge{H.Right - 2, (H.Top + H.Bottom) / 2};
    F = OnForm(Edge.X, Edge.Y);
    ASSERT_TRUE(PressOnDisplay(Form->GetHandle(), F.X, F.Y));
    ASSERT_TRUE(PumpUntil([&] { return Form->View->GetSite()->GetDragAndDropState() == dpDragging; }));
    // The two-pixel gap to the edge is kept at both ends, so only the distance counts: a width of
    // 100 becomes 130.
    F = OnForm(Edge.X + 30, Edge.Y);
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), F.X, F.Y));
    // The release must wait for this, or the column could be sized to a position short of the
    // goal.
    ASSERT_TRUE(PumpUntil([&] {
        return Form->View->GetSite()->GetDragAndDropObject()->GetCurMousePos() == TPoint{Edge.X + 30, Edge.Y};
    }));
    ASSERT_TRUE(ReleaseOnDisplay(Form->GetHandle(), F.X, F.Y));
    EXPECT_TRUE(PumpUntil([&] { return First->GetWidth() == Width + 30; }));
}

TEST_F(GridDemoX11Test, TheFilterButtonDropsTheValuesAndOneFiltersTheRows) {
    // Row index 2 is read below, so a layout with a single row is not enough here.
    ASSERT_TRUE(PumpUntil([&] { return LaidOut() && VI()->GetRowsViewInfo()->GetCount() > 3; }));
    TcxGridColumn* Name = Form->View->GetColumn(0);
    TcxGridColumnHeaderViewInfo* Header = VI()->GetHeaderViewInfo()->FindItem(Name);
    // FindArea searches by class, which makes the static cast fit. A null result stays null
    // through the cast and is caught by the assertion.
    auto* Button = static_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(
        Header->FindArea(TcxGridColumnHeaderFilterButtonViewInfo::ClassRef()));
    ASSERT_NE(Button, nullptr);
    const TRect B = Button->Bounds();
    // Where the third row's cell ends: a grey line now, nothing once filtered.
    const TRect Third = static_cast<TcxGridDataRowViewInfo*>(VI()->GetRowsViewInfo()->GetRow(2))
                            ->GetCellViewInfo(0)->Bounds();
    // Kept as a plain point because the row and its cell will be gone once the filter is applied.
    const TPoint ThirdEdge{Third.Right - 1, (Third.Top + Third.Bottom) / 2};
    // The grey line must be seen first; without this, its absence at the end would prove nothing
    // about the filter.
    ASSERT_TRUE(PumpUntil([&] {
        if (!Grab(Form)) return false;
        const TPoint F = OnForm(ThirdEdge.X, ThirdEdge.Y);
        return At(F.X, F.Y) == Rgb(clGray);
    }));
    TcxGridFilterPopup* Popup = Form->View->GetController()->GetFilterPopup();
    AnsiString Chosen;
    bool FrameSeen = false, Clicked = false;
    // The list runs its own loop: the test goes on from inside it.
    Popup->OnShowed = [&](TObject*) {
        // Returning early leaves FrameSeen and Clicked false, and the expectations after the click
        // then report it.
        if (!PumpUntil([&] { return IsOnDisplay(Popup->GetHandle()); })) return;
        TcxListBox* List = Popup->GetListBox();
        EXPECT_EQ(List->GetItems()->Get(0), "(All)");
        EXPECT_EQ(List->GetItems()->Get(1), "(Custom...)");
        // The value list tells where real values begin, after entries such as (All) and
        // (Custom...), and the same index serves the list box.
        const Integer I = Popup->GetValueList()->FirstValueIndex();
        Chosen = List->GetItems()->Get(I);
        // Grabbing the popup makes At read in the popup's own coordinates, so (0, 0) and (width -
        // 1, height - 1) are opposite corners of its frame.
        FrameSeen = PumpUntil([&] {
            return Grab(Popup) && At(0, 0) == Rgb(clWindowText) &&
                   At(Popup->GetWidth() - 1, Popup->GetHeight() - 1) == Rgb(clWindowText);
        });
        // Snapshots are written only when the environment variable names a directory; the test's
        // outcome does not depend on them.
        if (const char* Dir = std::getenv("KELDRO_SNAPSHOTS"))
            SaveWindowPng(Popup->GetHandle(), (std::string(Dir) + "/grid-filter-list.png").c_str());
        const Integer IH = List->GetItemHeight();
        // Aims at the middle of item I, counted from an unscrolled list: with a height of 16 and I
        // = 2 this is y = 32 + 8 = 40.
        const TPoint S = List->GetInnerListBox()->ClientToScreen(TPoint{10, I * IH + IH / 2});
        // The pointer is placed relative to the form's window, so the popup's point is converted
        // through the screen. It may lie outside the form.
        const TPoint F = Form->ScreenToClient(S);
        Clicked = PointerOnDisplay(Form->GetHandle(), F.X, F.Y, 1);
    };
    // The handler has to be in place by now, since this click is what opens the list. Its
    // references to locals hold because the waiting below stays within this test.
    ASSERT_TRUE(ClickSite((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2));
    TcxCustomDataController* D = Form->View->GetDataController();
    // Three things must come together: the handler made its click, the list has closed, and the
    // filter has taken effect.
    EXPECT_TRUE(PumpUntil([&] { return Clicked && !Popup->IsShown() && D->GetFilter()->GetActive(); }))
        << "a value chosen on the display";
    EXPECT_TRUE(FrameSeen) << "the list's frame read back";
    EXPECT_EQ(Chosen, "Find 1");
    // The data controller's count changes with the filter itself, while the visible rows follow
    // with the next layout and are therefore waited for.
    EXPECT_EQ(D->GetFilteredRecordCount(), 1);
    EXPECT_TRUE(PumpUntil([&] { return VI()->GetRowsViewInfo()->GetCount() == 1; })) << "one row left";
    EXPECT_NE(VI()->GetFilterViewInfo()->GetText(), "<Filter is Empty>") << "the filter bar shows the filter";
    ExpectAll([&]() -> std::vector<TProbe> {
        return {{"no third row", ThirdEdge, clGray, false}};
    });
    if (const char* Dir = std::getenv("KELDRO_SNAPSHOTS"))
        SaveWindowPng(Form->GetHandle(), (std::string(Dir) + "/grid-filtered.png").c_str());
}
#endif

TEST_F(GridDemoX11Test, HeaderClicksSortAndReverse) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    TcxGridColumn* Name = Form->View->GetColumn(0);
    struct TCase {
        // The sort order and the first name expected after each click on the same header. The
        // cases build on each other: the second click reverses what the first set.
        TcxDataSortOrder Order;
        const char* First;
    } Cases[] = {{soAscending, "Find 1"}, {soDescending, "Find 9999"}};
    // Each click lands well apart from the one before, so the two are not
    // taken for a double click.
    Integer Offset = 20;
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.First);
        // Read anew for each click, as the sort before it may have led to a new layout.
        const TRect H = VI()->GetHeaderViewInfo()->GetItem(0)->Bounds();
        ASSERT_TRUE(ClickSite(H.Left + Offset, (H.Top + H.Bottom) / 2));
        Offset += 60;
        EXPECT_TRUE(PumpUntil([&] { return Name->GetSortOrder() == C.Order; }));
        // The form opens sorted by this column, so soNone shows that the click replaced that sort
        // and did not add to it.
        EXPECT_EQ(Form->View->GetColumn(TGridDemoForm::SortedColumn)->GetSortOrder(), soNone)
            << "a plain click sorts by that column alone";
        EXPECT_EQ(FirstRowName(), C.First);
        EXPECT_TRUE(PumpUntil([&] {
            // The area is looked up through the view info each round, because the mark appears
            // only when the header has been laid out with the new order.
            return VI()->GetHeaderViewInfo()->GetItem(0)->FindArea(
                       TcxGridColumnHeaderSortingMarkViewInfo::ClassRef()) != nullptr;
        })) << "the sort mark";
    }
}

TEST_F(GridDemoX11Test, TypedLettersMoveTheFocusAndPageDownTheTopRecord) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    // A click on a cell would open its editor, which takes the letters: the
    // first column is focused without one.
    Form->View->GetController()->SetFocusedItem(Form->View->GetColumn(0));
    Form->View->GetSite()->SetFocus();
    // The keys are meant for the site's window, so typing starts only when it really has the
    // focus.
    ASSERT_TRUE(PumpUntil([&] { return Form->View->GetSite()->Focused(); }));
    ASSERT_TRUE(TypeKeys(Form->View->GetSite()->GetHandle(), {XK_F, XK_i, XK_n, XK_d, XK_space, XK_7, XK_7, XK_7}));
    TcxCustomDataController* D = Form->View->GetDataController();
    EXPECT_TRUE(PumpUntil([&] {
        // Searching backwards from position 0 makes this a prefix test: "Find 777" passes and so
        // does "Find 7770", but not "A Find 777".
        return VarToStr(D->GetValue(D->GetRowInfo(FocusedRow()).RecordIndex, 0)).rfind("Find 777", 0) == 0;
    })) << "the focus moves to a match";
    // Taken after the search, which may itself have scrolled the view, so that only PageDown can
    // account for a larger index.
    const Integer Top = Form->View->GetController()->GetTopRecordIndex();
    // XK_Next is X's name for the PageDown key.
    ASSERT_TRUE(TypeKeys(Form->View->GetSite()->GetHandle(), {XK_Escape, XK_Next}));
    EXPECT_TRUE(PumpUntil([&] { return Form->View->GetController()->GetTopRecordIndex() > Top; }))
        << "PageDown moves the top record";
}

TEST_F(GridDemoX11Test, EnterTypingAndEnterWriteANewValueThatLeavingTheRowPosts) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    auto* Row = static_cast<TcxGridDataRowViewInfo*>(VI()->GetRowsViewInfo()->GetRow(1));
    const TRect Cell = Row->GetCellViewInfo(0)->Bounds();
    ASSERT_TRUE(ClickSite(Cell.Left + 4, (Cell.Top + Cell.Bottom) / 2));
    ASSERT_TRUE(PumpUntil([&] {
        return FocusedRow() == 1 && Form->View->GetController()->GetFocusedItem() == Form->View->GetColumn(0);
    }));
    TcxCustomDataController* D = Form->View->GetDataController();
    const AnsiString Old = VarToStr(D->GetValue(D->GetRowInfo(1).RecordIndex, 0));
    // Names have the form "Find <number>". Dropping the first five characters of "Find 12" leaves
    // "12", the record's IDX. It is taken before the edit, because the new name no longer contains
    // it.
    const Variant Key = Variant(StrToInt(Old.substr(5)));
    // The click may have opened the editor already. Escape leaves it, so that Enter is what opens
    // it for the part being tested.
    ASSERT_TRUE(TypeKeys(Form->View->GetSite()->GetHandle(), {XK_Escape, XK_Return}));
    ASSERT_TRUE(PumpUntil([&] { return Form->View->GetController()->IsEditing(); })) << "Enter opens the editor";
    TcxCustomEdit* Edit = Form->View->GetController()->GetEditingController()->GetEdit();
    ASSERT_NE(Edit, nullptr);
    // IsEditing turns true before the editor's window is sure to be on the display, and keys sent
    // too early would miss it.
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Edit->GetHandle()); }));
    // The typed letters replace the old text as a whole: the value read afterwards is "Zed",
    // without any of the old name.
    ASSERT_TRUE(TypeKeys(Edit->GetHandle(), {XK_Z, XK_e, XK_d, XK_Return}));
    // Enter writes the value into the record; leaving the row posts it.
    ASSERT_TRUE(PumpUntil([&] { return !Form->View->GetController()->IsEditing(); })) << "Enter closes the editor";
    // The table still stands on the edited record here, so the field shows the written value
    // before the record is posted.
    EXPECT_EQ(VarToStr(Form->Table.FieldByName("NAME")->GetValue()), "Zed");
    ASSERT_TRUE(TypeKeys(Form->View->GetSite()->GetHandle(), {XK_Down}));
    // dsBrowse means that no edit is pending any more; the moved focus alone would not prove the
    // post.
    EXPECT_TRUE(PumpUntil([&] { return FocusedRow() == 2 && Form->Table.GetState() == dsBrowse; }))
        << "leaving the row posts the record";
    // Looked up by key because the table now stands on another record. The next check confirms
    // that the controller's row 1 shows the same value.
    EXPECT_EQ(VarToStr(Form->Table.Lookup("IDX", Key, "NAME")), "Zed");
    EXPECT_EQ(VarToStr(D->GetValue(D->GetRowInfo(1).RecordIndex, 0)), "Zed");
}

} // namespace

namespace {

// A point of a detail view's site in the form's client coordinates.
TPoint OnDetailSite(TGridDemoForm* Form, TcxCustomGridView* ADetail, Integer X, Integer Y) {
    // A detail has its own site, whose origin differs from the master's, so the fixture's OnForm
    // would give wrong points for it.
    return Form->ScreenToClient(ADetail->GetSite()->ClientToScreen(TPoint{X, Y}));
}

} // namespace

TEST_F(GridDemoX11Test, AMasterRowsExpandButtonShowsItsDetailRows) {
    ASSERT_TRUE(PumpUntil([&] { return LaidOut(); }));
    auto* Master = dynamic_cast<TcxGridMasterDataRowViewInfo*>(VI()->GetRowsViewInfo()->GetRow(0));
    ASSERT_NE(Master, nullptr) << "the view is a master of the detail level";
    // The record index is kept, not the row's view info, since expanding the row leads to a new
    // layout.
    const Integer RecordIndex = Master->GetGridRecord()->GetRecordIndex();
    const TRect B = Master->GetExpandButtonBounds();
    ASSERT_FALSE(IsRectEmpty(&B));
    ASSERT_TRUE(ClickSite((B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2));
    TcxCustomDataController* D = Form->View->GetDataController();
    ASSERT_TRUE(PumpUntil([&] { return D->GetDetailExpanding(RecordIndex); })) << "the click expands the row";
    auto* Detail = dynamic_cast<TcxGridDBTableView*>(D->GetDetailLinkObject(RecordIndex, 0));
    ASSERT_NE(Detail, nullptr);
    // Fetched at each use, so that the current layout's rows are counted and probed.
    auto DetailRows = [&] { return Detail->GetViewInfo()->GetRowsViewInfo(); };
    ASSERT_TRUE(PumpUntil([&] {
        // HandleAllocated comes first because asking for the handle would create the window, and
        // the wait would then disturb what it observes.
        return Detail->GetSite()->HandleAllocated() && IsWindowVisible(Detail->GetSite()->GetHandle()) &&
               DetailRows()->GetCount() == TGridDemoForm::DetailsPerMaster;
    })) << "the master's three finds are shown";
    // Under the master's cells, right of the expand-button column.
    auto* Row = dynamic_cast<TcxGridMasterDataRowViewInfo*>(VI()->GetRowsViewInfo()->GetRow(0));
    ASSERT_NE(Row, nullptr);
    const TRect Site = Row->GetDetailsSiteViewInfo()->GetBounds();
    // An expanded row is its own cells at base height with the details directly below: a row at 40
    // with a base height of 18 has them start at 58.
    EXPECT_EQ(Site.Top, Row->Bounds().Top + Row->GetBaseHeight());
    EXPECT_EQ(Site.Left, Row->GetExpandButtonCellViewInfo()->Bounds().Right);
    // The detail rows' grey grid lines reach the display, and the frame
    // around them.
    auto Probes = [&] {
        auto* First = static_cast<TcxGridDataRowViewInfo*>(DetailRows()->GetRow(0));
        const TRect C = First->GetCellViewInfo(0)->Bounds();
        const Integer MidX = (C.Left + C.Right) / 2, MidY = (C.Top + C.Bottom) / 2;
        // Unlike TProbe, P is already in form coordinates, as these points are measured from the
        // detail's site. Grey tells whether the line's colour must be there or must not.
        struct TDetailProbe {
            const char* What;
            TPoint P;
            bool Grey;
        };
        return std::vector<TDetailProbe>{{"right edge", OnDetailSite(Form, Detail, C.Right - 1, MidY), true},
                                         {"bottom edge", OnDetailSite(Form, Detail, MidX, C.Bottom - 1), true},
                                         {"inside", OnDetailSite(Form, Detail, C.Right - 3, MidY), false}};
    };
    EXPECT_TRUE(PumpUntil([&] {
        if (!TX11DemoTest::Grab(Form)) return false;
        for (const auto& P : Probes())
            if ((At(P.P.X, P.P.Y) == Rgb(clGray)) != P.Grey) return false;
        return true;
    })) << "the detail rows are drawn";
    // As in ExpectAll, a fresh grab is checked probe by probe so that a failure names its place.
    ASSERT_TRUE(TX11DemoTest::Grab(Form));
    for (const auto& P : Probes()) {
        SCOPED_TRACE(P.What);
        EXPECT_EQ(At(P.P.X, P.P.Y) == Rgb(clGray), P.Grey) << std::hex << At(P.P.X, P.P.Y);
    }
    // The details area belongs to the master's layout, so OnForm is right again here. Its leftmost
    // pixel column carries the frame.
    const TPoint Frame = OnForm(Site.Left, (Site.Top + Site.Bottom) / 2);
    EXPECT_EQ(At(Frame.X, Frame.Y), Rgb(Form->Grid->GetLookAndFeelPainter()->GetDefaultDetailFrameColor()))
        << "the details frame";
}
