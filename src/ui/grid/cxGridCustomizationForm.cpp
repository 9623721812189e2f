/*
 * Shows a table view's columns that are out of sight in a floating tool window and lets the user
 * drag them back. The form builds a page with a list, and the list draws its entries as column
 * headers with the view's look-and-feel painter. A left press is only remembered; moving the mouse
 * far enough turns it into a drag, which the grid's site then carries out. The view and painter
 * are looked up through the controller at each use, and either may be null. While the form is
 * shown, a timer hides it with a minimized main window and releases it once the site is gone or
 * invisible.
 */
#include "ui/grid/cxGridCustomizationForm.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridColumnContainerViewInfo.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableView.h"

#include <cstdlib>

const TResStringRec scxGridCustomizationFormCaption = {0, "scxGridCustomizationFormCaption", "Customization"};
const TResStringRec scxGridCustomizationFormColumnsPageCaption = {0, "scxGridCustomizationFormColumnsPageCaption",
                                                                  "Columns"};

namespace {
// Accepts a null form or controller and returns null for both, so callers have a single test to
// make.
TcxGridTableView* ViewOf(TcxGridTableCustomizationForm* AForm) {
    return AForm && AForm->GetController() ? AForm->GetController()->GetGridView() : nullptr;
}

TcxLookAndFeelPainterClass PainterOf(TcxGridTableCustomizationForm* AForm) {
    TcxGridTableView* View = ViewOf(AForm);
    return View ? View->LookAndFeelPainter() : nullptr;
}
} // namespace

// --- the list -------------------------------------------------------------------------------------

TcxCustomGridTableItemsListBox::TcxCustomGridTableItemsListBox(TcxGridTableCustomizationForm* AForm)
    : TListBox(AForm), FForm(AForm) {
    SetColor(clBtnFace);
    // Entries are ordered by caption, so an entry's index says nothing about the column's index in
    // the view. The column is therefore found through the object stored with the entry.
    SetSorted(true);
    SetStyle(lbOwnerDrawFixed);
    TcxLookAndFeelPainterClass Painter = PainterOf(AForm);
    // A header border of 2 gives the list a standard border; with 1, or without a painter, it has
    // none and WndProc draws a one-pixel edge instead.
    SetBorderStyle(Painter && Painter->GetHeaderBorderSize() > 1 ? bsSingle : bsNone);
    // Wraps the list's own canvas and must exist before the window does, because CreateWnd
    // measures the item height through it.
    FCxCanvas = new TcxCanvas(GetCanvas());
}

TcxCustomGridTableItemsListBox::~TcxCustomGridTableItemsListBox() { delete FCxCanvas; }

void TcxCustomGridTableItemsListBox::CreateParams(TCreateParams& Params) {
    TListBox::CreateParams(Params);
    // Entries stretch across the list, so a change of width must repaint the whole row and not
    // just the uncovered strip.
    Params.WindowClass.style |= CS_HREDRAW;
}

Integer TcxCustomGridTableItemsListBox::CalculateItemHeight() {
    TcxLookAndFeelPainterClass Painter = PainterOf(FForm);
    GetCanvas()->SetFont(GetFont());
    // With text 13 high and a header border of 2 this gives 13 + 4 + 4 = 21; without a painter it
    // is 17. The font is selected first because the measurement depends on it.
    return FCxCanvas->TextHeight("Qq") + 2 * (Painter ? Painter->GetHeaderBorderSize() : 0) + 4;
}

void TcxCustomGridTableItemsListBox::CreateWnd() {
    TListBox::CreateWnd();
    SetItemHeight(CalculateItemHeight());
}

void TcxCustomGridTableItemsListBox::RefreshItems() {
    // Without a window there is nothing to update yet; CreateWnd sets the height when the window
    // is made.
    if (HandleAllocated()) SetItemHeight(CalculateItemHeight());
}

void TcxCustomGridTableItemsListBox::WndProc(TMessage& Message) {
    // Without a border of its own the list keeps one pixel on every side
    // and draws a sunken edge there.
    if (GetBorderStyle() == bsNone) {
        if (Message.Msg == WM_NCCALCSIZE) {
            TListBox::WndProc(Message);
            // LParam points either to a RECT or to NCCALCSIZE_PARAMS, which begins with one, so
            // the cast fits both forms. The client area loses one pixel per side, leaving room for
            // the edge.
            if (auto* R = reinterpret_cast<RECT*>(Message.LParam)) InflateRect(R, -1, -1);
            return;
        }
        if (Message.Msg == WM_NCPAINT) {
            TListBox::WndProc(Message);
            // A window DC has its origin at the window's corner, not the client's, so the edge
            // falls on the pixel kept free above.
            HDC DC = GetWindowDC(GetHandle());
            RECT R{0, 0, GetWidth(), GetHeight()};
            DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT);
            ReleaseDC(GetHandle(), DC);
            return;
        }
    }
    // The system is cancelling mouse capture, so the pending press is dropped; a later move would
    // otherwise start a drag.
    if (Message.Msg == WM_CANCELMODE) FPressedIndex = -1;
    TListBox::WndProc(Message);
}

void TcxCustomGridTableItemsListBox::DrawEntry(TcxCanvas* ACanvas, const TRect& R, Integer AIndex, bool AFocused) {
    TcxLookAndFeelPainterClass Painter = PainterOf(FForm);
    TcxGridTableView* View = ViewOf(FForm);
    // Windows can ask for item -1 to be drawn when an owner-drawn list is empty but focused.
    if (!Painter || !View || AIndex < 0 || AIndex >= GetItems()->GetCount()) return;
    const Integer Border = Painter->GetHeaderBorderSize();
    TRect Text = R;
    // For a row of 200 by 21 and a border of 2, the text spans 2 to 198 and 2 to 19; the next step
    // narrows it to 4 to 196.
    InflateRect(&Text, -Border, -Border);
    InflateRect(&Text, -2, 0);
    ACanvas->SetFont(GetFont());
    Painter->DrawHeader(ACanvas, R, Text, TcxNeighbors{}, cxBordersAll, AFocused ? cxbsHot : cxbsNormal,
                        taLeftJustify, vaCenter, false, View->GetOptionsView()->GetHeaderEndEllipsis(),
                        GetItems()->GetStrings(AIndex), GetFont(), clBtnText, clBtnFace);
    // Drawn after the header, which would otherwise paint over the pressed look and the focus
    // rectangle.
    if (AFocused) {
        Painter->DrawHeaderPressed(ACanvas, Text);
        ACanvas->DrawFocusRect(Text);
    }
}

void TcxCustomGridTableItemsListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    DrawEntry(FCxCanvas, Rect, Index, State.Contains(odFocused));
}

void TcxCustomGridTableItemsListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TListBox::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // Below the last entry this is -1, which makes MouseMove ignore the press.
    FPressedIndex = ItemAtPos(TPoint{X, Y}, true);
    FPressPoint = TPoint{X, Y};
}

void TcxCustomGridTableItemsListBox::MouseMove(TShiftState Shift, int X, int Y) {
    TListBox::MouseMove(Shift, X, Y);
    if (FPressedIndex < 0) return;
    const int Threshold = Mouse ? Mouse->GetDragThreshold() : 5;
    // One axis is enough. With a threshold of 5, moving from (10, 10) to (15, 10) starts the drag,
    // while (14, 14) does so only if it lies on another entry.
    const bool Left = std::abs(X - FPressPoint.X) >= Threshold || std::abs(Y - FPressPoint.Y) >= Threshold;
    const Integer Over = ItemAtPos(TPoint{X, Y}, true);
    if (Left || (Over >= 0 && Over != FPressedIndex)) BeginItemDrag();
}

void TcxCustomGridTableItemsListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FPressedIndex = -1;
    TListBox::MouseUp(Button, Shift, X, Y);
}

void TcxCustomGridTableItemsListBox::BeginItemDrag() {
    const Integer Index = FPressedIndex;
    // Cleared before anything else happens, so one press starts at most one drag even if more
    // mouse moves arrive meanwhile.
    FPressedIndex = -1;
    TcxGridTableView* View = ViewOf(FForm);
    TcxGridSite* Site = View ? View->GetSite() : nullptr;
    if (!Site || !Site->HandleAllocated()) return;
    TcxCustomGridHitTest* HitTest = CreateHitTest(Index);
    if (!HitTest) return;
    // Uses the point of the press, not the current one, and goes through screen coordinates
    // because list and site are different windows.
    const TPoint P = Site->ScreenToClient(ClientToScreen(FPressPoint));
    // A leftover operation object of the site would be reused otherwise.
    Site->FinishDragAndDrop(false);
    Site->SetDragAndDropObjectClass(HitTest->GetDragAndDropObjectClass());
    if (!Site->GetDragAndDropObjectClass()) return;
    // The class has to be set before the object is requested, and the object needs its start point
    // and hit test before the drag begins.
    if (auto* Object = dynamic_cast<TcxCustomGridDragAndDropObject*>(Site->GetDragAndDropObject()))
        Object->Init(P, HitTest);
    Site->BeginDragAndDrop();
}

void TcxCustomGridTableItemsListBox::KeyDown(Word& Key, TShiftState Shift) {
    // The list may hold the keyboard focus while the site runs the drag, so Escape is passed on
    // from here to cancel it.
    if (Key == VK_ESCAPE) {
        TcxGridTableView* View = ViewOf(FForm);
        if (TcxGridSite* Site = View ? View->GetSite() : nullptr) Site->FinishDragAndDrop(false);
    }
    TListBox::KeyDown(Key, Shift);
}

TcxCustomGridHitTest* TcxGridTableColumnsListBox::CreateHitTest(Integer AIndex) {
    TcxGridColumn* Column = GetColumnOfEntry(AIndex);
    if (!Column) return nullptr;
    auto* HitTest = cxGridHitTest<TcxGridColumnHeaderHitTest>(TPoint{-1, -1});
    // No header cell stands behind this hit test, so users of it must rely on Column and accept a
    // null ViewInfo.
    HitTest->ViewInfo = nullptr;
    HitTest->GridView = Column->GetGridView();
    HitTest->Column = Column;
    HitTest->ColumnContainerKind = ckCustomizationForm;
    return HitTest;
}

void TcxGridTableColumnsListBox::RefreshItems() {
    TcxCustomGridTableItemsListBox::RefreshItems();
    TcxGridTableView* View = ViewOf(GetForm());
    GetItems()->BeginUpdate();
    // Ends the update on every way out, including the early return without a view, which leaves
    // the list empty.
    ScopeGuard End([this] { GetItems()->EndUpdate(); });
    GetItems()->Clear();
    if (!View) return;
    for (Integer I = 0; I < View->GetColumnCount(); ++I) {
        TcxGridColumn* Column = View->GetColumn(I);
        // A column marked hidden is not offered at all; a visible one is already in the view.
        if (!Column->GetHidden() && !Column->GetVisible()) GetItems()->AddObject(Column->GetCaption(), Column);
    }
}

TcxGridColumn* TcxGridTableColumnsListBox::GetColumnOfEntry(Integer AIndex) {
    if (AIndex < 0 || AIndex >= GetItems()->GetCount()) return nullptr;
    // The cast holds because RefreshItems stores nothing but columns. They are not owned, so the
    // list must be refreshed before a deleted column's entry is used.
    return static_cast<TcxGridColumn*>(GetItems()->GetObject(AIndex));
}

Integer TcxGridTableColumnsListBox::IndexOfColumn(TcxGridColumn* AColumn) {
    return GetItems()->IndexOfObject(AColumn);
}

// --- the form ---------------------------------------------------------------------------------------

TcxGridTableCustomizationForm::TcxGridTableCustomizationForm(TcxGridTableController* AController)
    : TCustomForm(nullptr), FController(AController) {
    SetCaption(LoadResString(&scxGridCustomizationFormCaption));
    SetBorderStyle(bsSizeToolWin);
    // The font comes first: CalculateConsts measures it, and CreateControls needs the resulting
    // border width.
    if (TcxGridTableView* View = FController->GetGridView())
        if (View->GetControl()) GetFont()->Assign(View->GetControl()->GetFont());
    CalculateConsts();
    CreateControls();
}

TcxGridTableCustomizationForm::~TcxGridTableCustomizationForm() {
    // Set before SetCustomizing, which calls back into the controller while this form is already
    // being destroyed.
    FBeingFreed = true;
    FreeWatchTimer();
    if (FController) FController->SetCustomizing(false);
}

void TcxGridTableCustomizationForm::CalculateConsts() {
    GetCanvas()->SetFont(GetFont());
    const Integer H = GetCanvas()->TextHeight("Qq");
    FBorderWidth = H / 6;
    // The division rounds down before doubling: a height of 17 gives a border of 2 and a spacing
    // of 4, not 5.
    FSpacing = 2 * (H / 6);
}

void TcxGridTableCustomizationForm::GetWorkBounds(TRect& R) {
    R = GetClientRect();
    InflateRect(&R, -FBorderWidth, -FBorderWidth);
}

void TcxGridTableCustomizationForm::GetPageClientBounds(TRect& R) {
    R = FColumnsPage ? FColumnsPage->GetClientRect() : TRect{0, 0, 0, 0};
}

TcxGridItemsListBoxClass TcxGridTableCustomizationForm::GetItemsListBoxClass() {
    return TcxGridTableColumnsListBox::ClassRef();
}

void TcxGridTableCustomizationForm::CreateControls() {
    FPageControl = new TPageControl(this);
    FPageControl->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
    TRect R;
    GetPageControlBounds(R);
    FPageControl->SetBoundsRect(R);
    FPageControl->SetParent(this);
    CreatePages();
    // An override of GetItemsListBoxClass must return a creatable descendant of
    // TcxGridTableColumnsListBox, since the result is cast and used unchecked.
    FItemsListBox = static_cast<TcxGridTableColumnsListBox*>(GetItemsListBoxClass()->CreateList(this));
    FItemsListBox->SetAlign(alClient);
    FItemsListBox->SetParent(FColumnsPage);
    FItemsListBox->RefreshItems();
}

void TcxGridTableCustomizationForm::CreatePages() {
    FColumnsPage = new TTabSheet(this);
    FColumnsPage->SetCaption(LoadResString(&scxGridCustomizationFormColumnsPageCaption));
    FColumnsPage->SetPageControl(FPageControl);
    TcxGridTableView* View = FController->GetGridView();
    FColumnsPage->SetTabVisible(View && View->GetOptionsCustomize()->GetColumnMoving());
}

void TcxGridTableCustomizationForm::RefreshData() {
    if (FItemsListBox) FItemsListBox->RefreshItems();
}

void TcxGridTableCustomizationForm::ActivateColumnsPage() {
    if (FColumnsPage && FColumnsPage->GetTabVisible()) FPageControl->SetActivePage(FColumnsPage);
}

void TcxGridTableCustomizationForm::CreateParams(TCreateParams& Params) {
    TCustomForm::CreateParams(Params);
    Params.Style |= WS_POPUP;
    TcxGridTableView* View = FController->GetGridView();
    TcxGridSite* Site = View ? View->GetSite() : nullptr;
    // For a popup window this is its owner, not a container: the form floats above the grid's
    // window without being clipped to it.
    if (Site && Site->HandleAllocated()) Params.WndParent = Site->GetHandle();
}

void TcxGridTableCustomizationForm::DoShow() {
    if (!FWatchTimer) {
        // Has no owner, so FreeWatchTimer must delete it.
        FWatchTimer = new TTimer(nullptr);
        FWatchTimer->SetInterval(100);
        FWatchTimer->SetOnTimer(TNotifyEvent(this, &TcxGridTableCustomizationForm::WatchTimerHandler));
    }
    TCustomForm::DoShow();
}

void TcxGridTableCustomizationForm::DoClose(TCloseAction& Action) {
    FreeWatchTimer();
    Action = caFree;
}

void TcxGridTableCustomizationForm::FreeWatchTimer() {
    delete FWatchTimer;
    // Lets a second call do nothing, as when closing is followed by destruction, and lets DoShow
    // make a new timer.
    FWatchTimer = nullptr;
}

void TcxGridTableCustomizationForm::WatchTimerHandler(TObject*) { CheckState(); }

void TcxGridTableCustomizationForm::CheckState() {
    if (FReleasing) return;
    TCustomForm* Main = Application ? Application->GetMainForm() : nullptr;
    if (Main && Main->HandleAllocated() && IsIconic(Main->GetHandle())) {
        // Hidden directly and not closed, because closing would free the form and it could not
        // return with the main window.
        if (HandleAllocated() && IsWindowVisible(GetHandle())) ShowWindow(GetHandle(), SW_HIDE);
        return;
    }
    TcxGridTableView* View = FController->GetGridView();
    TcxGridSite* Site = View ? View->GetSite() : nullptr;
    if (!Site || !Site->HandleAllocated() || !IsWindowVisible(Site->GetHandle())) {
        // Freed once this timer event has returned: the timer that runs it
        // goes with the form.
        FReleasing = true;
        // Release takes effect later, so the timer is stopped to prevent further ticks until then.
        if (FWatchTimer) FWatchTimer->SetEnabled(false);
        Release();
        return;
    }
    if (!HandleAllocated() || !IsWindowVisible(GetHandle())) {
        // Brings the form back without taking the activation from the window the user is working
        // in.
        ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
        SetVisible(true);
    }
}
