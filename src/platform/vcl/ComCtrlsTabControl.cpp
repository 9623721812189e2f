// The tab control and the status bar (see ComCtrls.h).
#include "platform/vcl/ComCtrls.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>

namespace {
// Room the selected tab grows into on each side.
constexpr int TabMargin = 2;
// Added once to the caption's width, not per side: a 40 pixel caption makes a 52 pixel tab, and
// centring leaves 6 on each side.
constexpr int TabPadding = 12;
} // namespace

TTabControl::TTabControl(TComponent* AOwner) : TCustomControl(AOwner), FTabs(std::make_unique<TStringList>()) {
    FControlStyle = TControlStyle{csAcceptsControls, csDoubleClicks, csOpaque, csClickEvents};
    SetTabStop(true);
    FWidth = 289;
    FHeight = 193;
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
    FParentColor = false;
    // Edits to the list reach the control through this handler, which captures this; the
    // destructor must therefore unhook it.
    FTabs->OnChange = [this](TObject*) { TabsChanged(); };
}

TTabControl::~TTabControl() {
    // The list is a member and outlives this body, so it must not call back into a control that is
    // being destroyed.
    FTabs->OnChange = nullptr;
}

void TTabControl::Published(TPublisher& P) {
    P.Prop("MultiLine", &TTabControl::GetMultiLine, &TTabControl::SetMultiLine).Default(false);
    P.Prop("TabIndex", &TTabControl::GetTabIndex, &TTabControl::SetTabIndex).Default(-1);
}

TStrings* TTabControl::GetTabs() const {
    return FTabs.get();
}

void TTabControl::TabsChanged() {
    // Keeps the index within the list after tabs are removed: with index 2 and two tabs left it
    // becomes 1, and with none left it becomes -1, which means no selection.
    if (FTabIndex >= FTabs->GetCount()) FTabIndex = FTabs->GetCount() - 1;
    Realign();
    Invalidate();
}

void TTabControl::SetTabIndex(Integer Value) {
    // An index outside the list clears the selection instead of failing. No event is raised here;
    // MouseDown raises OnChanging and OnChange around its call.
    if (Value < -1 || Value >= FTabs->GetCount()) Value = -1;
    if (Value == FTabIndex) return;
    FTabIndex = Value;
    Realign();
    Invalidate();
}

void TTabControl::SetMultiLine(bool Value) {
    if (Value == FMultiLine) return;
    FMultiLine = Value;
    // Wrapping changes the number of rows, and with it the room left by GetDisplayRect.
    Realign();
    Invalidate();
}

// Measures with a screen DC, so no window of the control is needed. The old font goes back before
// the DC is released. A text height of 13 gives rows of 19.
Integer TTabControl::RowHeight() {
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, FFont->GetHandle());
    TSize Size{};
    GetTextExtentPoint32A(DC, "Wg", 2, &Size);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    return Size.cy + 6;
}

// Rows fill from the top; the row of the selected tab is then moved to the
// bottom, next to the client area, as the rows swap places on a selection.
std::vector<TTabControl::TTabPlace> TTabControl::Layout() {
    std::vector<TTabPlace> Places;
    const Integer Count = FTabs->GetCount();
    if (Count == 0) return Places;
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, FFont->GetHandle());
    const int Limit = std::max(1, FWidth - TabMargin);
    int X = TabMargin;
    Integer Row = 0;
    for (Integer I = 0; I < Count; ++I) {
        const AnsiString Caption = FTabs->Get(I);
        TSize Size{};
        GetTextExtentPoint32A(DC, Caption.c_str(), static_cast<int>(Caption.size()), &Size);
        const int W = Size.cx + TabPadding;
        // The X > TabMargin test keeps the first tab of a row where it is: a tab wider than the
        // control gets a row to itself, not an empty row before it.
        if (FMultiLine && X > TabMargin && X + W > Limit) {
            ++Row;
            X = TabMargin;
        }
        // Top and bottom stay 0 until the number of rows is known.
        Places.push_back(TTabPlace{TRect{X, 0, X + W, 0}, Row});
        X += W;
    }
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    const Integer Rows = Row + 1;
    // With no tab selected, row 0 counts as the selected one. With three rows and the selection in
    // row 0, rows 0, 1 and 2 are shown as 2, 0 and 1.
    const Integer Selected = FTabIndex >= 0 && FTabIndex < Count ? Places[static_cast<std::size_t>(FTabIndex)].Row : 0;
    const int H = RowHeight();
    for (TTabPlace& P : Places) {
        // The selected row goes last; those after it move up by one.
        Integer Shown = P.Row == Selected ? Rows - 1 : (P.Row > Selected ? P.Row - 1 : P.Row);
        // Just the rectangle moves. Row keeps the order of filling, which GetRowCount depends on.
        P.R.Top = TabMargin + Shown * H;
        P.R.Bottom = P.R.Top + H;
    }
    return Places;
}

Integer TTabControl::GetRowCount() {
    std::vector<TTabPlace> Places = Layout();
    // Rows are filled in tab order, so the last tab has the highest Row, wherever that row is
    // shown.
    return Places.empty() ? 0 : Places.back().Row + 1;
}

TRect TTabControl::TabRect(Integer Index) {
    std::vector<TTabPlace> Places = Layout();
    // An index without a tab gives an empty rectangle.
    if (Index < 0 || Index >= static_cast<Integer>(Places.size())) return TRect{0, 0, 0, 0};
    return Places[static_cast<std::size_t>(Index)].R;
}

Integer TTabControl::IndexOfTabAt(int X, int Y) {
    std::vector<TTabPlace> Places = Layout();
    const TPoint P{X, Y};
    // PtInRect leaves out the right and bottom edges, so a point between two tabs belongs to one
    // of them. The selected tab is tested at its plain size, without the growth Paint gives it.
    for (Integer I = 0; I < static_cast<Integer>(Places.size()); ++I)
        if (PtInRect(&Places[static_cast<std::size_t>(I)].R, P)) return I;
    return -1;
}

// The area below the tab rows, less 4 pixels on each side. A client area of 289 by 193 with two
// rows of 19 has its body at 40 and gives 4, 44, 285, 189. The max calls keep a small control from
// yielding a rectangle turned inside out.
TRect TTabControl::GetDisplayRect() {
    const TRect R = GetClientRect();
    const Integer Rows = GetRowCount();
    const int Top = Rows > 0 ? TabMargin + Rows * RowHeight() : 0;
    return TRect{R.Left + 4, Top + 4, std::max(R.Left + 4, R.Right - 4), std::max(Top + 4, R.Bottom - 4)};
}

void TTabControl::AdjustClientRect(TRect& Rect) {
    // Replaces the rectangle passed in rather than shrinking it.
    Rect = GetDisplayRect();
}

void TTabControl::WMSize(TMessage& M) {
    TCustomControl::WMSize(M);
    // Rows depend on the width.
    if (FMultiLine) Realign();
    Invalidate();
}

void TTabControl::Paint() {
    TCanvas* C = FCanvas;
    const TRect R = GetClientRect();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(FColor);
    C->FillRect(R);
    const Integer Rows = GetRowCount();
    // The body starts where the lowest row ends, which is the row of the selected tab.
    TRect Body{R.Left, Rows > 0 ? TabMargin + Rows * RowHeight() : 0, R.Right, R.Bottom};
    DrawEdge(C->GetHandle(), &Body, EDGE_RAISED, BF_RECT | BF_SOFT);
    C->SetFont(FFont);
    std::vector<TTabPlace> Places = Layout();
    // The selected tab is painted last, because it grows over its neighbours and must cover their
    // edges.
    std::vector<Integer> Order;
    for (Integer I = 0; I < static_cast<Integer>(Places.size()); ++I)
        if (I != FTabIndex) Order.push_back(I);
    if (FTabIndex >= 0 && FTabIndex < static_cast<Integer>(Places.size())) Order.push_back(FTabIndex);
    for (Integer I : Order) {
        TRect T = Places[static_cast<std::size_t>(I)].R;
        const bool Selected = I == FTabIndex;
        // Grows by 2 on each side, so 54, 2, 106, 21 becomes 52, 0, 108, 23. The fill then wipes
        // the body's top edge under the tab, and with no bottom edge drawn the two look joined.
        if (Selected) InflateRect(&T, TabMargin, TabMargin);
        C->GetBrush()->SetStyle(bsSolid);
        C->GetBrush()->SetColor(FColor);
        C->FillRect(T);
        TRect E = T;
        DrawEdge(C->GetHandle(), &E, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        const AnsiString Caption = FTabs->Get(I);
        C->GetBrush()->SetStyle(bsClear);
        C->GetFont()->SetColor(FFont->GetColor());
        TRect TextR{T.Left, T.Top + (Selected ? 1 : 0), T.Right, T.Bottom - (Selected ? 2 : 0)};
        DrawTextA(C->GetHandle(), Caption.c_str(), static_cast<int>(Caption.size()), &TextR,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        C->GetBrush()->SetStyle(bsSolid);
    }
    TCustomControl::Paint();
}

void TTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        const Integer I = IndexOfTabAt(X, Y);
        if (I >= 0 && I != FTabIndex) {
            bool Allow = true;
            // A handler can refuse the change by clearing Allow. The index is set before OnChange,
            // so that handler already sees the new tab.
            if (OnChanging) OnChanging(this, Allow);
            if (Allow) {
                SetTabIndex(I);
                if (OnChange) OnChange(this);
            }
        }
    }
    // Runs for all buttons and after any tab change, so what it triggers finds the new selection
    // in place.
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// ------------------------------------------------------------------ status bar

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csAcceptsControls, csClickEvents, csDoubleClicks, csOpaque};
    FHeight = 19;
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
    FParentColor = false;
    SetAlign(alBottom);
}

// The reference leads into FPanels and is meant for filling in the new panel at once; ClearPanels
// ends its life. Text written through it asks for no repaint, while SetPanelText does.
TStatusPanel& TStatusBar::AddPanel(Integer Width) {
    FPanels.push_back(TStatusPanel{Width, {}});
    Invalidate();
    return FPanels.back();
}

TStatusPanel& TStatusBar::GetPanel(Integer Index) {
    // A bad index throws std::out_of_range, a negative one too, as the cast makes it huge.
    // SetPanelText and PanelRect quietly ignore such an index.
    return FPanels.at(static_cast<std::size_t>(Index));
}

void TStatusBar::SetPanelText(Integer Index, const AnsiString& Text) {
    if (Index < 0 || Index >= GetPanelCount()) return;
    TStatusPanel& P = FPanels[static_cast<std::size_t>(Index)];
    // Setting the same text again costs no repaint, which helps callers that update the bar often.
    if (P.Text == Text) return;
    P.Text = Text;
    Invalidate();
}

void TStatusBar::ClearPanels() {
    FPanels.clear();
    Invalidate();
}

TRect TStatusBar::PanelRect(Integer Index) {
    if (Index < 0 || Index >= GetPanelCount()) return TRect{0, 0, 0, 0};
    const TRect Client = GetClientRect();
    int X = 0;
    for (Integer I = 0; I < Index; ++I)
        X += FPanels[static_cast<std::size_t>(I)].Width;
    // The last panel runs to the right edge, whatever its own width. Panels of 50, 80 and 30 in a
    // client area 289 wide lie at 0-50, 50-130 and 130-289. If earlier panels already pass the
    // edge, the last one has width 0, not a negative one.
    const int Right =
        Index == GetPanelCount() - 1 ? std::max(X, Client.Right) : X + FPanels[static_cast<std::size_t>(Index)].Width;
    return TRect{X, Client.Top + 2, Right, Client.Bottom};
}

void TStatusBar::Paint() {
    TCanvas* C = FCanvas;
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(FColor);
    C->FillRect(GetClientRect());
    C->SetFont(FFont);
    for (Integer I = 0; I < GetPanelCount(); ++I) {
        TRect R = PanelRect(I);
        // Stopping 2 pixels short leaves a gap between neighbouring frames. DrawEdge is not asked
        // to adjust the rectangle, so the text area below can be measured from it.
        TRect Frame{R.Left, R.Top, R.Right - 2, R.Bottom};
        DrawEdge(C->GetHandle(), &Frame, BDR_SUNKENOUTER, BF_RECT);
        const AnsiString& Text = FPanels[static_cast<std::size_t>(I)].Text;
        TRect TextR{Frame.Left + 3, Frame.Top + 1, Frame.Right - 2, Frame.Bottom - 1};
        C->GetBrush()->SetStyle(bsClear);
        // Text too long for its panel is cut with an ellipsis.
        DrawTextA(C->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &TextR,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        C->GetBrush()->SetStyle(bsSolid);
    }
    TCustomControl::Paint();
}
