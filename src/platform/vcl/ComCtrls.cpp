/*
 * Implements tabbed pages: a control draws a row of tabs and shows one sheet at a time below it.
 * The control's FPages and each sheet's FPageControl mirror each other, and InsertPage and
 * RemovePage change both together. Page changes go through ChangeActivePage, which moves focus and
 * visibility; clicks, arrow keys and Ctrl+Tab ask CanChange before it and call Change after it,
 * while SetActivePage does neither. Tab rectangles are not stored but measured again from the
 * captions for painting and hit testing. Page indexes count all sheets, tab indexes just those
 * whose tab is shown.
 */
#include "platform/vcl/ComCtrls.h"

#include "platform/rtl/Assert.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>

// ------------------------------------------------------------------ tab sheet
TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle = TControlStyle{csAcceptsControls, csClickEvents, csSetCaption, csDoubleClicks};
    // A sheet starts hidden; ChangeActivePage shows it when it becomes the active page.
    FVisible = false;
    SetAlign(alClient);
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
    FParentColor = false;
}

void TTabSheet::Published(TPublisher& P) {
    P.Prop("ImageIndex", &TTabSheet::GetImageIndex, &TTabSheet::SetImageIndex).Default(-1);
    P.Prop("TabVisible", &TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible).Default(true);
}

TTabSheet::~TTabSheet() {
    // Leaving the list here keeps FPages and FActivePage from pointing at a destroyed sheet.
    if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* Value) {
    if (FPageControl == Value) return;
    // RemovePage clears FPageControl, which InsertPage asserts to be null. The parent is set
    // before InsertPage because that call may show the page at once. A null Value just detaches
    // the sheet.
    if (FPageControl) FPageControl->RemovePage(this);
    SetParent(Value);
    if (Value) Value->InsertPage(this);
}

Integer TTabSheet::GetPageIndex() const {
    if (!FPageControl) return -1;
    auto& P = FPageControl->FPages;
    return static_cast<Integer>(std::find(P.begin(), P.end(), this) - P.begin());
}

void TTabSheet::SetPageIndex(Integer Value) {
    if (!FPageControl) return;
    auto& P = FPageControl->FPages;
    Integer MaxPageIndex = static_cast<Integer>(P.size()) - 1;
    // Both range checks come before the erase, so a refused index leaves the list as it was.
    if (Value > MaxPageIndex)
        throw EListError("%d is an invalid PageIndex value.  PageIndex must be between 0 and %d",
                         {Value, MaxPageIndex});
    if (Value < 0) throw EListError("List index out of bounds (%d)", {Value});
    Integer Cur = GetPageIndex();
    P.erase(P.begin() + Cur);
    // Value is the position after the move: with pages A, B, C, setting A to 2 leaves B, C after
    // the erase and gives B, C, A.
    P.insert(P.begin() + Value, this);
    FPageControl->Invalidate();
}

Integer TTabSheet::GetTabIndex() const {
    if (!FPageControl || !FTabVisible) return -1;
    Integer N = 0;
    for (TTabSheet* P : FPageControl->FPages) {
        if (P == this) return N;
        // Counts the shown tabs standing before this one: with A shown, B hidden and C shown, C
        // has page index 2 but tab index 1.
        if (P->FTabVisible) ++N;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool Value) {
    if (FTabVisible == Value) return;
    FTabVisible = Value;
    // The page stays active when its tab goes; only the tab row changes.
    if (FPageControl) {
        FPageControl->Realign();
        FPageControl->Invalidate();
    }
}

void TTabSheet::SetImageIndex(Integer Value) {
    FImageIndex = Value;
    if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::CMTextChanged(TMessage& M) {
    TWinControl::CMTextChanged(M);
    // The caption is drawn by the page control, not by the sheet, so it is the control that must
    // repaint.
    if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::CMShowingChanged(TMessage& M) {
    TWinControl::CMShowingChanged(M);
    // The events follow whether the sheet is really showing, which also depends on its parents,
    // and not merely whether it is the active page.
    if (GetShowing()) {
        if (OnShow) OnShow(this);
    } else if (OnHide)
        OnHide(this);
}

// ------------------------------------------------------------------ page control
TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csDoubleClicks, csOpaque};
    SetTabStop(true);
    FWidth = 289;
    FHeight = 193;
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
    FParentColor = false;
}

void TPageControl::Published(TPublisher& P) {
    P.Prop("TabHeight", &TPageControl::GetTabHeight, &TPageControl::SetTabHeight).Default(0);
    P.Prop("TabWidth", &TPageControl::GetTabWidth, &TPageControl::SetTabWidth).Default(0);
}

TPageControl::~TPageControl() {
    // The sheets are children: they go with the control; none may call back.
    for (TTabSheet* P : FPages)
        P->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

TTabSheet* TPageControl::GetPage(Integer Index) const {
    if (Index < 0 || Index >= GetPageCount()) throw EListError("List index out of bounds (%d)", {Index});
    return FPages[static_cast<std::size_t>(Index)];
}

void TPageControl::InsertPage(TTabSheet* Page) {
    // A page belongs to one page control at a time and stands in its list once.
    KELDRO_ASSERT(Page->FPageControl == nullptr);
    KELDRO_ASSERT(std::find(FPages.begin(), FPages.end(), Page) == FPages.end());
    FPages.push_back(Page);
    Page->FPageControl = this;
    // The first page added becomes active by itself, except while the control is loading.
    if (!FActivePage && !IsLoading()) ChangeActivePage(Page);
    Realign();
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
    // The successor is looked up before the erase, since the search starts from Page's own
    // position. Outside design mode it must have a shown tab. A lone page finds itself, which the
    // next line turns into no successor.
    TTabSheet* Next = FindNextPage(Page, true, !IsDesigning());
    if (Next == Page) Next = nullptr;
    KELDRO_ASSERT(Page->FPageControl == this);
    Page->FPageControl = nullptr;
    [[maybe_unused]] const std::size_t Was = FPages.size();
    FPages.erase(std::remove(FPages.begin(), FPages.end(), Page), FPages.end());
    KELDRO_ASSERT(Was == FPages.size() + 1);
    // Only the active page's removal moves the selection on.
    if (FActivePage == Page) {
        // Cleared first so that ChangeActivePage does not touch the focus or visibility of the
        // page that is leaving.
        FActivePage = nullptr;
        if (!IsDestroying()) ChangeActivePage(Next);
    }
    if (!IsDestroying()) {
        Realign();
        Invalidate();
    }
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
    if (FPages.empty()) return nullptr;
    Integer N = GetPageCount();
    auto It = std::find(FPages.begin(), FPages.end(), CurPage);
    // A page not in the list, null included, starts the search just outside the end it moves from:
    // with 3 pages, forward starts at 2 and tries 0 first, backward starts at 0 and tries 2 first.
    Integer Start = It == FPages.end() ? (GoForward ? N - 1 : 0) : static_cast<Integer>(It - FPages.begin());
    Integer I = Start;
    do {
        // Steps with wrap-around; adding N before subtracting keeps the backward index from going
        // negative. The starting page is tried last, so it can be the result itself.
        I = GoForward ? (I + 1) % N : (I + N - 1) % N;
        TTabSheet* P = FPages[static_cast<std::size_t>(I)];
        if (!CheckTabVisible || P->FTabVisible) return P;
    } while (I != Start);
    return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
    TTabSheet* Page = FindNextPage(FActivePage, GoForward, CheckTabVisible);
    if (Page && Page != FActivePage && CanChange()) {
        ChangeActivePage(Page);
        Change();
    }
}

void TPageControl::SetActivePage(TTabSheet* Page) {
    if (Page && Page->FPageControl != this) return;
    ChangeActivePage(Page);
}

void TPageControl::SetActivePageIndex(Integer Value) {
    // An index outside the list selects no page at all.
    SetActivePage(Value >= 0 && Value < GetPageCount() ? FPages[static_cast<std::size_t>(Value)] : nullptr);
}

void TPageControl::ChangeActivePage(TTabSheet* Page) {
    if (FActivePage == Page) return;
    TCustomForm* Form = GetParentForm(this);
    if (Form && FActivePage && FActivePage->ContainsControl(Form->GetActiveControl())) {
        // The focus leaves the old page first; a control that keeps it
        // keeps its page too.
        Form->SetActiveControl(FActivePage);
        if (Form->GetActiveControl() != FActivePage) return;
    }
    if (Page) {
        // The new page is shown before the old one is hidden, so it can take over the focus that
        // was parked on the old page above. If it cannot have the focus, the page control takes
        // it.
        Page->BringToFront();
        Page->SetVisible(true);
        if (Form && FActivePage && Form->GetActiveControl() == FActivePage) {
            if (Page->CanFocus())
                Form->SetActiveControl(Page);
            else
                Form->SetActiveControl(this);
        }
    }
    if (FActivePage) FActivePage->SetVisible(false);
    FActivePage = Page;
    Invalidate();
    // FActivePage is the new page by now. If it holds the focus, the focus goes on to a control
    // inside it.
    if (Form && FActivePage && Form->GetActiveControl() == FActivePage) FActivePage->SelectFirst();
}

bool TPageControl::CanChange() {
    bool Allow = true;
    if (OnChanging) OnChanging(this, Allow);
    return Allow;
}

void TPageControl::Change() {
    if (OnChange) OnChange(this);
}

void TPageControl::SelectTab(Integer TabIndex) {
    std::vector<TTabSheet*> Tabs = ShownTabs();
    if (TabIndex < 0 || TabIndex >= static_cast<Integer>(Tabs.size())) return;
    TTabSheet* Page = Tabs[static_cast<std::size_t>(TabIndex)];
    // Choosing the active tab again runs no events, and a refusal by OnChanging leaves the page as
    // it is.
    if (Page == FActivePage || !CanChange()) return;
    ChangeActivePage(Page);
    Change();
}

std::vector<TTabSheet*> TPageControl::ShownTabs() const {
    std::vector<TTabSheet*> R;
    for (TTabSheet* P : FPages)
        if (P->FTabVisible) R.push_back(P);
    return R;
}

Integer TPageControl::GetTabCount() {
    return static_cast<Integer>(ShownTabs().size());
}

void TPageControl::SetTabHeight(Integer Value) {
    FTabHeight = std::max(0, Value);
    // The height moves the area left for the pages, so they are realigned; SetTabWidth changes
    // just the row and needs a repaint alone.
    Realign();
    Invalidate();
}

void TPageControl::SetTabWidth(Integer Value) {
    FTabWidth = std::max(0, Value);
    Invalidate();
}

int TPageControl::TabRowHeight() {
    if (ShownTabs().empty()) return 0;
    if (FTabHeight > 0) return FTabHeight;
    // Measures on the screen's DC, which needs no window of the control's own. The old font goes
    // back in before the DC is released.
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, FFont->GetHandle());
    TSize Size{};
    GetTextExtentPoint32A(DC, "Wg", 2, &Size);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    return Size.cy + 6;
}

// The row of tabs starts 2 pixels in, so that the selected tab can grow
// by 2 on each side; the frame of the pages follows below the row.
TRect TPageControl::TabRect(Integer Index) {
    std::vector<TTabSheet*> Tabs = ShownTabs();
    if (Index < 0 || Index >= static_cast<Integer>(Tabs.size())) return TRect{0, 0, 0, 0};
    int H = TabRowHeight();
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, FFont->GetHandle());
    int X = 2;
    TRect R{0, 0, 0, 0};
    for (Integer I = 0; I <= Index; ++I) {
        AnsiString Caption = Tabs[static_cast<std::size_t>(I)]->GetCaption();
        TSize Size{};
        GetTextExtentPoint32A(DC, Caption.c_str(), static_cast<int>(Caption.size()), &Size);
        // Without a fixed width a tab is its caption plus 12 pixels. Captions 30 and 40 wide in a
        // row 19 high give {2, 2, 44, 21} and {44, 2, 96, 21}.
        int W = FTabWidth > 0 ? FTabWidth : Size.cx + 12;
        R = TRect{X, 2, X + W, 2 + H};
        X += W;
    }
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    return R;
}

Integer TPageControl::IndexOfTabAt(int X, int Y) {
    TPoint P{X, Y};
    for (Integer I = 0; I < GetTabCount(); ++I) {
        TRect R = TabRect(I);
        // PtInRect leaves out the right and bottom edges, so a point on the border of two
        // adjoining tabs belongs to the right one.
        if (PtInRect(&R, P)) return I;
    }
    return -1;
}

TRect TPageControl::GetDisplayRect() {
    TRect R = GetClientRect();
    int Row = TabRowHeight();
    int Top = Row > 0 ? 2 + Row : 0;
    // A client area of 289 by 193 with a row of 19 gives {4, 25, 285, 189}. The max calls keep the
    // rectangle from turning inside out when the control is smaller than its frame.
    return TRect{R.Left + 4, Top + 4, std::max(R.Left + 4, R.Right - 4), std::max(Top + 4, R.Bottom - 4)};
}

void TPageControl::AdjustClientRect(TRect& Rect) {
    Rect = GetDisplayRect();
}

void TPageControl::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Its painting must leave the pages and their controls alone.
    Params.Style |= WS_CLIPCHILDREN;
}

void TPageControl::Paint() {
    TCanvas* C = FCanvas;
    TRect R = GetClientRect();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(FColor);
    C->FillRect(R);
    int Row = TabRowHeight();
    TRect Body{R.Left, Row > 0 ? 2 + Row : 0, R.Right, R.Bottom};
    DrawEdge(C->GetHandle(), &Body, EDGE_RAISED, BF_RECT | BF_SOFT);
    std::vector<TTabSheet*> Tabs = ShownTabs();
    C->SetFont(FFont);
    // The selected tab last: it overlaps its neighbours by 2 pixels and
    // covers the frame's top edge below it, joining its page.
    std::vector<Integer> Order;
    for (Integer I = 0; I < static_cast<Integer>(Tabs.size()); ++I)
        if (Tabs[static_cast<std::size_t>(I)] != FActivePage) Order.push_back(I);
    for (Integer I = 0; I < static_cast<Integer>(Tabs.size()); ++I)
        if (Tabs[static_cast<std::size_t>(I)] == FActivePage) Order.push_back(I);
    for (Integer I : Order) {
        TTabSheet* Page = Tabs[static_cast<std::size_t>(I)];
        TRect T = TabRect(I);
        bool Selected = Page == FActivePage;
        if (Selected) {
            // A tab at {2, 2, 44, 21} grows to {0, 0, 46, 23}, reaching 2 pixels into the frame,
            // whose top is at 21.
            T.Left -= 2;
            T.Top -= 2;
            T.Right += 2;
            T.Bottom += 2;
        }
        C->GetBrush()->SetStyle(bsSolid);
        C->GetBrush()->SetColor(FColor);
        C->FillRect(T);
        TRect E = T;
        DrawEdge(C->GetHandle(), &E, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        AnsiString Caption = Page->GetCaption();
        C->GetBrush()->SetStyle(bsClear);
        C->GetFont()->SetColor(Page->GetEnabled() ? FFont->GetColor() : clGrayText);
        // Takes back most of the selected tab's growth in height, so the caption hardly moves when
        // its tab is chosen.
        TRect TextR{T.Left, T.Top + (Selected ? 1 : 0), T.Right, T.Bottom - (Selected ? 2 : 0)};
        DrawTextA(C->GetHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &TextR,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        C->GetBrush()->SetStyle(bsSolid);
        if (Selected && Focused()) {
            TRect F{T.Left + 3, T.Top + 3, T.Right - 3, T.Bottom - 3};
            C->DrawFocusRect(F);
        }
    }
    TCustomControl::Paint();
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        Integer I = IndexOfTabAt(X, Y);
        if (I >= 0) {
            if (CanFocus() && !Focused()) SetFocus();
            SelectTab(I);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPageControl::WMGetDlgCode(TMessage& M) {
    // Asks dialog navigation to leave the arrow keys to this control; KeyDown uses them to change
    // tabs.
    M.Result = DLGC_WANTARROWS;
}

void TPageControl::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key != VK_LEFT && Key != VK_RIGHT) return;
    Integer I = GetTabIndex();
    // Without an active page, or with its tab hidden, there is no tab to step from, and the key is
    // left unhandled.
    if (I < 0) return;
    // SelectTab ignores an index past either end, so the arrows stop at the first and last tab,
    // unlike Ctrl+Tab, which wraps. The key counts as used either way.
    SelectTab(Key == VK_LEFT ? I - 1 : I + 1);
    Key = 0;
}

void TPageControl::CMDialogKey(TMessage& M) {
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages while the focus is in the
    // control.
    if (M.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && HandleAllocated() &&
        (Focused() || IsChild(FHandle, GetFocus()))) {
        // A negative key state means the key is down, so the direction is forward unless Shift is
        // held.
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        M.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(M);
}

void TPageControl::WMSetFocus(TMessage& M) {
    // Paint draws the focus rectangle on the selected tab just while the control has the focus, so
    // gaining or losing it needs a repaint.
    Invalidate();
    TCustomControl::WMSetFocus(M);
}

void TPageControl::WMKillFocus(TMessage& M) {
    Invalidate();
    TCustomControl::WMKillFocus(M);
}

void TPageControl::CMFontChanged(TMessage& M) {
    Invalidate();
    TCustomControl::CMFontChanged(M);
}

void TPageControl::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    Invalidate();
}
