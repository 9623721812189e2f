// The customization form: where it opens, what it lists, dragging headers
// onto it and entries back out, and how it follows the application and the
// grid being hidden.
#include "TablePartsTestSupport.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Windows.h"
#include "ui/grid/cxGridCustomizationForm.h"
#include "ui/grid/cxGridMovingObject.h"

#include <functional>
#include <string>

namespace {

class TGridCustomizationFormTest : public TTablePartsTest {
protected:
    void Start() {
        View->GetOptionsView()->SetGroupByBox(false);
        Fill(4);
        Paint();
        Pump();
    }
    TcxGridSite* Site() { return View->GetSite(); }
    TcxGridTableController* C() { return View->GetController(); }
    TcxGridTableCustomizationForm* FormOf() { return C()->GetCustomizationForm(); }
    TcxGridTableColumnsListBox* List() { return FormOf()->GetItemsListBox(); }
    std::string Entries() {
        std::string Result;
        for (Integer I = 0; I < List()->GetItems()->GetCount(); ++I)
            Result += std::string(I ? " " : "") + List()->GetItems()->GetStrings(I).c_str();
        return Result;
    }
    TRect HeaderCell(TcxGridColumn* AColumn) { return VI()->GetHeaderViewInfo()->FindItem(AColumn)->Bounds(); }
    static TPoint Center(const TRect& R) { return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    // A point of the site (client coordinates) that lies over the form.
    TPoint OverTheForm() {
        RECT R;
        GetWindowRect(FormOf()->GetHandle(), &R);
        return Site()->ScreenToClient(TPoint{R.left + 20, R.top + 40});
    }
    void DragHeaderOntoTheForm(TcxGridColumn* AColumn) {
        const TPoint From = Center(HeaderCell(AColumn));
        Advance(1000);
        Press(Site(), From.X, From.Y);
        MoveTo(Site(), From.X + 12, From.Y);
        const TPoint To = OverTheForm();
        MoveTo(Site(), To.X, To.Y);
        Release(Site(), To.X, To.Y);
        Pump();
    }
};

TEST_F(TGridCustomizationFormTest, OpensAtTheSiteCornerBelowTheHeader) {
    Start();
    Column(0)->SetCaption("Zeta");
    Column(1)->SetCaption("Alpha");
    Column(2)->SetCaption("Mid");
    C()->SetCustomizing(true);
    ASSERT_TRUE(FormOf());
    EXPECT_TRUE(C()->GetCustomizing());
    EXPECT_EQ(FormOf()->GetCaption(), "Customization");
    EXPECT_EQ(FormOf()->GetBorderStyle(), bsSizeToolWin);
    EXPECT_EQ(FormOf()->GetColumnsPage()->GetCaption(), "Columns");
    EXPECT_TRUE(FormOf()->GetColumnsPage()->GetTabVisible());
    EXPECT_EQ(FormOf()->GetBorderWidth(), LineHeight() / 6);
    EXPECT_EQ(FormOf()->GetSpacing(), 2 * (LineHeight() / 6));
    EXPECT_TRUE(IsWindowVisible(FormOf()->GetHandle()));
    // Owned by the site's window, which makes the site's form its owner.
    EXPECT_EQ(GetWindow(FormOf()->GetHandle(), GW_OWNER), Form->GetHandle());
    RECT R;
    GetWindowRect(FormOf()->GetHandle(), &R);
    EXPECT_EQ(R.right - R.left, 180);
    EXPECT_EQ(R.bottom - R.top, 300);
    // The site (240 high) is smaller than the form: it is moved down to the
    // header's bottom, its right edge at the site's.
    const TPoint SiteCorner = Site()->ClientToScreen(TPoint{Site()->GetClientWidth(), 0});
    EXPECT_EQ(R.right, SiteCorner.X);
    EXPECT_EQ(R.top, Site()->ClientToScreen(TPoint{0, VI()->GetHeaderViewInfo()->Bounds().Bottom}).Y);
    // The entries are as high as a header line.
    EXPECT_EQ(List()->GetItemHeight(),
              List()->GetCxCanvas()->TextHeight("Qq") + 2 * Painter()->GetHeaderBorderSize() + 4);
    EXPECT_EQ(Entries(), "") << "no column is hidden";
    // Header borders of 1 pixel: the list draws its own sunken edge in a
    // pixel it keeps on every side.
    ASSERT_EQ(List()->GetBorderStyle(), bsNone);
    RECT Outer;
    GetWindowRect(List()->GetHandle(), &Outer);
    EXPECT_EQ(Outer.right - Outer.left - List()->GetClientWidth(), 2);
    EXPECT_EQ(Outer.bottom - Outer.top - List()->GetClientHeight(), 2);
    FormOf()->Repaint();
    Pump();
    const TPoint Corner = FormOf()->ScreenToClient(TPoint{Outer.left, Outer.top});
    const TPoint Far = FormOf()->ScreenToClient(TPoint{Outer.right - 1, Outer.bottom - 1});
    EXPECT_EQ(TestWindowPixel(FormOf()->GetHandle(), Corner.X + 5, Corner.Y), Rgb(clBtnShadow));
    EXPECT_EQ(TestWindowPixel(FormOf()->GetHandle(), Far.X - 5, Far.Y), Rgb(clBtnHighlight));
    // Hiding columns lists them by caption, in caption order.
    Column(0)->SetVisible(false);
    EXPECT_EQ(Entries(), "Zeta");
    Column(1)->SetVisible(false);
    EXPECT_EQ(Entries(), "Alpha Zeta");
    Column(1)->SetVisible(true);
    EXPECT_EQ(Entries(), "Zeta");
    // Columns marked Hidden never show, visible or not.
    Column(2)->SetHidden(true);
    Column(2)->SetVisible(false);
    EXPECT_EQ(Entries(), "Zeta");
    C()->SetCustomizing(false);
    EXPECT_EQ(FormOf(), nullptr);
    EXPECT_FALSE(C()->GetCustomizing());
}

TEST_F(TGridCustomizationFormTest, TheColumnsTabFollowsColumnMoving) {
    Start();
    View->GetOptionsCustomize()->SetColumnMoving(false);
    C()->SetCustomizing(true);
    EXPECT_FALSE(FormOf()->GetColumnsPage()->GetTabVisible());
}

TEST_F(TGridCustomizationFormTest, AHeaderDraggedOntoTheFormIsHiddenAndListed) {
    Start();
    C()->SetCustomizing(true);
    Pump();
    const TPoint Over = OverTheForm();
    EXPECT_EQ(VI()->GetHitTest(Over)->GetHitTestCode(), htCustomizationForm);
    DragHeaderOntoTheForm(Column(1));
    EXPECT_FALSE(Column(1)->GetVisible());
    EXPECT_EQ(Entries(), "Count");
    DragHeaderOntoTheForm(Column(0));
    EXPECT_EQ(Entries(), "Count Name");
}

TEST_F(TGridCustomizationFormTest, AnEntryDraggedIntoTheHeaderIsShownAndEscCancelsTheDrag) {
    Start();
    TcxGridColumn* Count = Column(1);
    Count->SetVisible(false);
    C()->SetCustomizing(true);
    Pump();
    ASSERT_EQ(Entries(), "Count");
    const TRect Item = List()->ItemRect(0);
    const TPoint From = Center(Item);
    // Esc during the drag ends it and the column stays hidden.
    Press(List(), From.X, From.Y);
    MoveTo(List(), From.X + 12, From.Y);
    auto* Moving = dynamic_cast<TcxGridColumnHeaderMovingObject*>(Site()->GetDragAndDropObject());
    ASSERT_TRUE(Moving);
    EXPECT_EQ(Site()->GetDragAndDropState(), dpDragging);
    EXPECT_TRUE(Moving->IsFromCustomizationForm());
    EXPECT_EQ(Moving->GetColumn(), Count);
    Word Key = VK_ESCAPE;
    List()->Perform(WM_KEYDOWN, Key, 0);
    Pump();
    EXPECT_EQ(Site()->GetDragAndDropState(), dpNone);
    Release(List(), From.X + 12, From.Y);
    EXPECT_FALSE(Count->GetVisible());
    EXPECT_EQ(Entries(), "Count");
    // Dragged into the header the column shows again where it is dropped.
    const TRect First = HeaderCell(Column(0));
    const TPoint Target = List()->ScreenToClient(Site()->ClientToScreen(TPoint{First.Left + 3, Center(First).Y}));
    Advance(1000);
    Press(List(), From.X, From.Y);
    MoveTo(List(), From.X + 12, From.Y);
    MoveTo(List(), Target.X, Target.Y);
    Release(List(), Target.X, Target.Y);
    Pump();
    EXPECT_TRUE(Count->GetVisible());
    EXPECT_EQ(std::string(View->GetVisibleColumn(0)->GetCaption().c_str()), "Count");
    EXPECT_EQ(Entries(), "");
}

TEST_F(TGridCustomizationFormTest, MinimisingHidesTheFormAndRestoringShowsItWithoutTheFocus) {
    Application->FormCreated(Form);
    ASSERT_EQ(Application->GetMainForm(), Form);
    Start();
    Site()->SetFocus();
    C()->SetCustomizing(true);
    Pump();
    const HWND FormWindow = FormOf()->GetHandle();
    Application->Minimize();
    Advance(150);
    EXPECT_FALSE(IsWindowVisible(FormWindow));
    Application->Restore();
    Site()->SetFocus();
    Advance(150);
    EXPECT_TRUE(IsWindowVisible(FormWindow));
    EXPECT_EQ(GetFocus(), Site()->GetHandle()) << "shown without taking the focus";
}

// The watch timer ends customizing once its own event is over: the form and
// the timer are freed by a posted release, not inside the timer's handler.
TEST_F(TGridCustomizationFormTest, AHiddenGridEndsCustomizingAfterTheTimerEvent) {
    Start();
    C()->SetCustomizing(true);
    Pump();
    ASSERT_TRUE(FormOf()->GetWatchTimer());
    Grid->SetVisible(false);
    FormOf()->CheckState();
    EXPECT_TRUE(FormOf()) << "still there while the timer's event runs";
    EXPECT_TRUE(C()->GetCustomizing());
    Pump();
    EXPECT_EQ(FormOf(), nullptr);
    EXPECT_FALSE(C()->GetCustomizing());
    // Driven by the timer itself.
    Grid->SetVisible(true);
    Pump();
    C()->SetCustomizing(true);
    Pump();
    Grid->SetVisible(false);
    Advance(150);
    Pump();
    EXPECT_EQ(FormOf(), nullptr);
    EXPECT_FALSE(C()->GetCustomizing());
}

TEST_F(TGridCustomizationFormTest, ClosingTheFormEndsCustomizing) {
    Start();
    C()->SetCustomizing(true);
    Pump();
    FormOf()->Close();
    Pump();
    EXPECT_EQ(FormOf(), nullptr);
    EXPECT_FALSE(C()->GetCustomizing());
}

TEST_F(TGridCustomizationFormTest, OpensAtTheSiteCornerWhenTheSiteIsTallEnough) {
    struct TCase {
        Integer SiteHeight;
        bool AtTheCorner;  // else moved down to the header's bottom
    } Cases[] = {{240, false}, {500, true}};
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.SiteHeight);
        Start();
        Paint(300, T.SiteHeight);
        Pump();
        C()->SetCustomizing(true);
        ASSERT_TRUE(FormOf());
        RECT R;
        GetWindowRect(FormOf()->GetHandle(), &R);
        const TPoint Corner = Site()->ClientToScreen(TPoint{Site()->GetClientWidth(), Site()->GetClientHeight()});
        const Integer HeaderBottom = Site()->ClientToScreen(TPoint{0, VI()->GetHeaderViewInfo()->Bounds().Bottom}).Y;
        EXPECT_EQ(R.right, Corner.X);
        EXPECT_EQ(R.bottom - R.top, 300);
        EXPECT_EQ(R.right - R.left, 180);
        if (T.AtTheCorner)
            EXPECT_EQ(R.bottom, Corner.Y);
        else
            EXPECT_EQ(R.top, HeaderBottom);
        EXPECT_GE(R.top, HeaderBottom);
        C()->SetCustomizing(false);
    }
}

TEST_F(TGridCustomizationFormTest, OpeningAndClosingFireOnCustomizationAndTheListIsAHeaderList) {
    Start();
    std::string Log;
    View->OnCustomization = [&](TObject*) { Log += C()->GetCustomizing() ? "open;" : "closed;"; };
    C()->SetCustomizing(true);
    EXPECT_EQ(Log, "open;");
    C()->SetCustomizing(true);
    EXPECT_EQ(Log, "open;") << "no change, no event";
    ASSERT_TRUE(FormOf()->GetWatchTimer());
    EXPECT_EQ(FormOf()->GetWatchTimer()->GetInterval(), 100u);
    EXPECT_EQ(List()->GetColor(), clBtnFace);
    EXPECT_TRUE(List()->GetSorted());
    EXPECT_EQ(List()->GetStyle(), lbOwnerDrawFixed);
    EXPECT_EQ(List()->GetParent(), FormOf()->GetColumnsPage());
    EXPECT_EQ(List()->GetAlign(), alClient);
    // The grid's font; the page control fills the client area less the
    // border width on every side, also once the form is placed.
    EXPECT_EQ(FormOf()->GetFont()->GetName(), Grid->GetFont()->GetName());
    EXPECT_EQ(FormOf()->GetFont()->GetSize(), Grid->GetFont()->GetSize());
    TRect Work = FormOf()->GetClientRect();
    InflateRect(&Work, -FormOf()->GetBorderWidth(), -FormOf()->GetBorderWidth());
    EXPECT_EQ(FormOf()->GetPageControl()->GetBoundsRect(), Work);
    C()->SetCustomizing(false);
    EXPECT_EQ(Log, "open;closed;");
    // The user closing the window ends customizing too.
    C()->SetCustomizing(true);
    FormOf()->Close();
    Pump();
    EXPECT_EQ(Log, "open;closed;open;closed;");
}

// The list follows every change of a column that decides whether or where
// it is listed.
TEST_F(TGridCustomizationFormTest, TheListFollowsCaptionsHiddenFlagsAndRemovedColumns) {
    Start();
    Column(0)->SetVisible(false);
    Column(1)->SetVisible(false);
    C()->SetCustomizing(true);
    Pump();
    ASSERT_EQ(Entries(), "Count Name");
    struct TCase {
        const char* Step;
        std::function<void()> Change;
        const char* Entries;
    } Cases[] = {
        {"a new caption takes its sorted place", [&] { Column(1)->SetCaption("Zero"); }, "Name Zero"},
        {"marked Hidden", [&] { Column(0)->SetHidden(true); }, "Zero"},
        {"no longer Hidden", [&] { Column(0)->SetHidden(false); }, "Name Zero"},
        {"a shown column's caption", [&] { Column(2)->SetCaption("Alpha"); }, "Name Zero"},
        {"removed", [&] { delete Column(1); }, "Name"},
    };
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Step);
        T.Change();
        EXPECT_EQ(Entries(), T.Entries);
    }
    FormOf()->Repaint();
    Pump();
    // A look-and-feel change reaches the view's clones and refreshes the
    // list with the new painter.
    List()->GetItems()->Clear();
    Grid->GetLookAndFeel()->SetKind(lfUltraFlat);
    EXPECT_EQ(Entries(), "Name");
}

// Out of the group-by box onto the form: ungrouped, and left hidden there
// even though it was shown before it was grouped.
TEST_F(TGridCustomizationFormTest, AGroupingColumnDroppedOnTheFormIsUngroupedAndStaysListed) {
    View->GetOptionsView()->SetGroupByBox(true);
    Fill(4);
    Paint();
    Pump();
    Column(2)->SetGroupIndex(0);
    Column(2)->SetVisible(false);
    Paint();
    Pump();
    C()->SetCustomizing(true);
    Pump();
    ASSERT_EQ(Entries(), "Kind");
    const TPoint From = Center(VI()->GetGroupByBoxViewInfo()->FindItem(Column(2))->Bounds());
    Advance(1000);
    Press(Site(), From.X, From.Y);
    MoveTo(Site(), From.X + 12, From.Y);
    const TPoint To = OverTheForm();
    MoveTo(Site(), To.X, To.Y);
    EXPECT_EQ(Screen->GetCursor(), crArrow) << "the form takes it";
    Release(Site(), To.X, To.Y);
    Pump();
    EXPECT_EQ(Column(2)->GetGroupIndex(), -1);
    EXPECT_FALSE(Column(2)->GetVisible());
    EXPECT_EQ(Entries(), "Kind");
}

// Only a press that is still held starts a drag: a release or a cancelled
// mode forgets the pressed entry.
TEST_F(TGridCustomizationFormTest, AMoveAfterTheEntryWasLetGoStartsNoDrag) {
    Start();
    Column(1)->SetVisible(false);
    C()->SetCustomizing(true);
    Pump();
    const TPoint From = Center(List()->ItemRect(0));
    struct TCase {
        const char* Name;
        UINT Message;
    } Cases[] = {{"released", WM_LBUTTONUP}, {"cancelled", WM_CANCELMODE}};
    for (const TCase& T : Cases) {
        SCOPED_TRACE(T.Name);
        Advance(1000);
        Press(List(), From.X, From.Y);
        EXPECT_EQ(List()->GetPressedIndex(), 0);
        if (T.Message == WM_LBUTTONUP)
            Release(List(), From.X, From.Y);
        else
            List()->Perform(WM_CANCELMODE, 0, 0);
        EXPECT_EQ(List()->GetPressedIndex(), -1);
        MoveTo(List(), From.X + 20, From.Y);
        Pump();
        EXPECT_EQ(Site()->GetDragAndDropState(), dpNone);
        EXPECT_FALSE(Column(1)->GetVisible());
        ReleaseCapture();
    }
}

// The form reads the view's columns and painter, so a view that goes away
// while customizing closes it before anything of the view is freed.
class TGridCustomizationFormFreeTest : public TGridCustomizationFormTest,
                                       public ::testing::WithParamInterface<bool> {};

TEST_P(TGridCustomizationFormFreeTest, AViewFreedWhileCustomizingClosesTheFormFirst) {
    Start();
    Column(1)->SetVisible(false);
    C()->SetCustomizing(true);
    Pump();
    ASSERT_EQ(Entries(), "Count");
    const HWND Window = FormOf()->GetHandle();
    if (GetParam())
        View->Free();
    else
        delete View;
    View = nullptr;
    Pump();
    EXPECT_FALSE(IsWindow(Window));
    Advance(150);
}

INSTANTIATE_TEST_SUITE_P(FreeOrDelete, TGridCustomizationFormFreeTest, ::testing::Bool());

} // namespace
