/*
 * Builds the pop-up list of a tab control's enabled visible tabs and records which one the user
 * picked. Show fills and sizes the list, then anchors the pop-up to the painter's list button. The
 * list box reports Return, Escape or a left click through OnItemChosen, and the dialog turns that
 * into a tab's visible index, or -1 for none, before it closes. The selection in the tab control
 * is not changed here; the result is read with GetChosenTab.
 */
#include "ui/foundation/cxPCGoDialog.h"

#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPC.h"
#include "ui/foundation/cxPCPainters.h"
#include "ui/foundation/cxPCTabs.h"

#include <algorithm>

TcxPCGoDialogListBox::TcxPCGoDialogListBox(TcxPCGoDialog* ADialog) : TcxCustomInnerListBox(ADialog) {
    SetBorderStyle(bsNone);
}

// Return and Escape are swallowed by zeroing Key, so the inherited list never acts on them. Return
// passes the current item, which may be -1 when nothing is selected; Escape passes -2 so that the
// dialog can tell a cancel from that case.
void TcxPCGoDialogListBox::KeyDown(Word& Key, TShiftState Shift) {
    if (Key == VK_RETURN) {
        if (OnItemChosen) OnItemChosen(GetItemIndex());
        Key = 0;
        return;
    }
    if (Key == VK_ESCAPE) {
        if (OnItemChosen) OnItemChosen(-2);
        Key = 0;
        return;
    }
    TcxCustomInnerListBox::KeyDown(Key, Shift);
}

void TcxPCGoDialogListBox::MouseMove(TShiftState Shift, int X, int Y) {
    TcxCustomInnerListBox::MouseMove(Shift, X, Y);
    // While the list itself holds the mouse capture, the inherited handler alone tracks the drag;
    // otherwise the selection follows the pointer, as in a menu.
    if (GetCapture() == GetHandle()) return;
    const Integer I = ItemAtPos(TPoint{X, Y}, true);
    if (I != -1 && I != GetItemIndex()) SetItemIndex(I);
}

void TcxPCGoDialogListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TcxCustomInnerListBox::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const Integer I = ItemAtPos(TPoint{X, Y}, true);
    // Releasing the button over no item leaves the pop-up open with no choice made.
    if (I == -1) return;
    // The capture is let go first, because the callback closes the pop-up.
    ReleaseCapture();
    if (OnItemChosen) OnItemChosen(I);
}

TcxPCGoDialog::TcxPCGoDialog(TcxCustomTabControl* ATabControl)
    : TcxCustomPopupWindow(ATabControl), FTabControl(ATabControl) {
    SetCaptureFocus(true);
    SetTopMost(true);
    // The list sizes the dialog itself, frame included; fitting it to its
    // children again would cut the frame off on every show.
    SetAutoFit(false);
    SetBounds(0, 0, DefaultWidth, DefaultHeight);
    FListBox = new TcxPCGoDialogListBox(this);
    FListBox->SetParent(this);
    FListBox->GetLookAndFeel()->SetMasterLookAndFeel(ATabControl->GetLookAndFeel());
    FListBox->OnItemChosen = [this](Integer I) {
        if (I == -2) {
            FChosenTab = -1;
            ClosePopup(false);
            return;
        }
        Choose(I);
    };
}

TcxPCGoDialog::~TcxPCGoDialog() {
    // The item objects are freed while the list box still exists; as an owned component it goes
    // only in the base destructor.
    ClearItems();
}

// The string list does not own its objects, so the TcxTabIndex objects made in FillList are
// deleted here before the strings are cleared.
void TcxPCGoDialog::ClearItems() {
    if (!FListBox) return;
    TStrings* Items = FListBox->GetItems();
    for (Integer I = 0; I < Items->GetCount(); ++I)
        delete Items->GetObject(I);
    Items->Clear();
}

void TcxPCGoDialog::SetSorted(bool Value) {
    FListBox->SetSorted(Value);
}

void TcxPCGoDialog::FillList(Integer MainTabVisibleIndex) {
    ClearItems();
    TStrings* Items = FListBox->GetItems();
    TCanvas* Canvas = FListBox->GetCanvas();
    Canvas->SetFont(FListBox->GetFont());
    int Widest = 0;
    for (Integer V = 0; V < FTabControl->GetVisibleTabCount(); ++V) {
        TcxTab* Tab = FTabControl->GetVisibleTabs()->GetTab(V);
        if (!Tab->GetRealEnabled()) continue;
        // The item carries the tab's visible index because its position can differ from it:
        // disabled tabs are skipped and a sorted list reorders. With tabs 0 to 3 and tab 1
        // disabled, unsorted item 1 stands for tab 2.
        Items->AddObject(Tab->GetDisplayCaption(), new TcxTabIndex(V));
        Widest = std::max<int>(Widest, Canvas->TextWidth(Tab->GetDisplayCaption()));
    }
    // Searched by stored value after filling, since a later insertion into a sorted list can move
    // earlier items. It stays -1 when the main tab is not listed.
    Integer Current = -1;
    for (Integer I = 0; I < Items->GetCount(); ++I)
        if (static_cast<TcxTabIndex*>(Items->GetObject(I))->Value == MainTabVisibleIndex) Current = I;
    FListBox->SetItemIndex(Current);
    FChosenTab = -1;
    // Size: seven rows at most; scroll bars when the list is longer or wider.
    const int N = Items->GetCount();
    int W = DefaultWidth;
    int H = std::min(N, static_cast<int>(MaxVisibleRows)) * FListBox->GetItemHeight();
    FListBox->SetHorizontalExtent(Widest + 4);
    // A vertical scroll bar narrows the room for text, which may in turn call for a horizontal
    // one. With a bar 17 wide, the room is 125 - 17 = 108, so a caption 110 wide (114 with its
    // margin) adds a horizontal bar's height; with seven items or fewer it would fit.
    int Room = W;
    if (N > MaxVisibleRows) Room -= GetSystemMetrics(SM_CXVSCROLL);
    if (Widest + 4 > Room) H += GetSystemMetrics(SM_CYHSCROLL);
    SetBounds(GetLeft(), GetTop(), W + 2 * FrameWidth, H + 2 * FrameWidth);
    FListBox->SetBounds(FrameWidth, FrameWidth, W, H);
}

void TcxPCGoDialog::Show(Integer MainTabVisibleIndex) {
    FillList(MainTabVisibleIndex);
    const TcxTabPosition P = FTabControl->GetTabPosition();
    const TcxPCNavigatorPosition N = FTabControl->GetNavigatorPosition();
    // With tabs at the left or right, the tab side sets the horizontal alignment and the navigator
    // position the vertical one; with tabs at top or bottom it is the reverse. Bottom tabs with
    // the navigator at npLeftTop give phaLeft and pvaTop.
    const bool Side = P == tpLeft || P == tpRight;
    const bool AlignLeft = P == tpLeft || (!Side && (N == npLeftTop || N == npLeftBottom));
    const bool Above = P == tpBottom || (Side && (N == npLeftBottom || N == npRightBottom));
    SetHorzAlign(AlignLeft ? phaLeft : phaRight);
    SetVertAlign(Above ? pvaTop : pvaBottom);
    SetAnchorParent(FTabControl);
    SetAnchorBounds(FTabControl->GetPainter()->GetListButtonBounds());
    Popup(FListBox);
}

void TcxPCGoDialog::Choose(Integer ItemIndex) {
    TStrings* Items = FListBox->GetItems();
    if (ItemIndex >= 0 && ItemIndex < Items->GetCount()) {
        FListBox->SetItemIndex(ItemIndex);
        FChosenTab = static_cast<TcxTabIndex*>(Items->GetObject(ItemIndex))->Value;
    } else {
        // An index outside the list, such as -1 from Return with nothing selected, closes the
        // pop-up without a choice. FChosenTab is set before ClosePopup, so it is already right for
        // code that runs during the close.
        FChosenTab = -1;
    }
    ClosePopup(false);
}

void TcxPCGoDialog::Paint() {
    TcxCanvas* C = GetcxCanvas();
    TRect R{0, 0, GetWidth(), GetHeight()};
    C->DrawEdge(R, false, true);
    // The second edge starts one pixel further in; both belong to the FrameWidth border that
    // FillList leaves around the list box.
    InflateRect(&R, -1, -1);
    C->DrawEdge(R, false, false);
}
