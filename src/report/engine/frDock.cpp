/*
 * Lets tool bars be dragged along the rows of docks, pulled off into floating windows and dropped
 * back. The grip passes its mouse events to its bar, whose MouseMove turns cursor travel into
 * MoveTo; that places the bar and has the dock close up its rows, or makes the bar float. The
 * floating window then drags an outline until the cursor enters a dock that suits the bar, docks
 * it there and hands the drag back through the bar's StartDrag. Bar and window point at each
 * other, so both links must be cleared when they part.
 */
#include "report/engine/frDock.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <vector>

namespace {

// FloatAt takes this width off the window's client area, where the grip is hidden, so grip and
// window must use the same value.
constexpr int GripSize = 11;
// A bar dragged this far before the start of its row floats.
constexpr int FloatDistance = 20;
// Controls past this number are neither turned nor counted in the bar's length.
constexpr std::size_t MaxBarControls = 100;

void RaisedFrame(TCanvas* C, const TRect& R) {
    TPen* Pen = C->GetPen();
    Pen->SetWidth(1);
    Pen->SetStyle(psSolid);
    Pen->SetColor(clBtnHighlight);
    C->Polyline({TPoint{R.Left, R.Bottom - 1}, TPoint{R.Left, R.Top}, TPoint{R.Right - 1, R.Top}});
    // GDI leaves out the last point of a polyline. The highlight therefore stops short of the top
    // right corner, which the shadow draws, and the shadow runs to Left - 1 to cover the bottom
    // left pixel.
    Pen->SetColor(clBtnShadow);
    C->Polyline(
        {TPoint{R.Right - 1, R.Top}, TPoint{R.Right - 1, R.Bottom - 1}, TPoint{R.Left - 1, R.Bottom - 1}});
}

bool IsSideAlign(TAlign A) {
    return A == alLeft || A == alRight;
}

// Position and length of a control across the rows of a dock (Top and
// Height in a horizontal dock) and along them.
int AcrossStart(TControl* C, bool Horz) {
    return Horz ? C->GetTop() : C->GetLeft();
}
int AcrossLength(TControl* C, bool Horz) {
    return Horz ? C->GetHeight() : C->GetWidth();
}
int AlongStart(TControl* C, bool Horz) {
    return Horz ? C->GetLeft() : C->GetTop();
}
int AlongLength(TControl* C, bool Horz) {
    return Horz ? C->GetWidth() : C->GetHeight();
}
void MoveAcross(TControl* C, bool Horz, int By) {
    if (Horz)
        C->SetTop(C->GetTop() + By);
    else
        C->SetLeft(C->GetLeft() + By);
}

// Hidden bars are left out, so they neither hold a row open in a dock nor block a bar being moved.
std::vector<TControl*> VisibleControls(TWinControl* W) {
    std::vector<TControl*> List;
    for (Integer I = 0; I < W->GetControlCount(); ++I)
        if (W->GetControl(I)->GetVisible()) List.push_back(W->GetControl(I));
    return List;
}

} // namespace

// ------------------------------------------------------------------ dock
TfrDock::TfrDock(TComponent* AOwner) : TPanel(AOwner) {
    SetBevelOuter(bvNone);
    SetFullRepaint(false);
}

void TfrDock::Published(TPublisher& P) {
    P.Prop("RowSize", &TfrDock::GetRowSize, &TfrDock::SetRowSize).Default(26);
}

void TfrDock::Loaded() {
    TPanel::Loaded();
    AdjustBounds();
}

bool TfrDock::IsHorizontal() const {
    // Whatever is not aligned left or right counts as horizontal, alNone included.
    return !IsSideAlign(GetAlign());
}

Integer TfrDock::Thickness() const {
    return IsHorizontal() ? GetHeight() : GetWidth();
}

void TfrDock::SetThickness(Integer Value) {
    if (IsHorizontal())
        SetHeight(Value);
    else
        SetWidth(Value);
}

// Closes empty rows and fits the dock's thickness to its visible bars. Top and left docks count
// rows from 0; bottom and right docks count back from the edge of the form, which has to stay
// where it is. A dock without controls keeps one pixel, so a floating bar's cursor can still hit
// it.
void TfrDock::AdjustBounds() {
    if (GetControlCount() == 0) {
        SetThickness(1);
        return;
    }
    const bool Horz = IsHorizontal();
    const bool Far = GetAlign() == alBottom || GetAlign() == alRight;
    // Keeps the division below from dividing by zero.
    const int RowSize = FRowSize > 0 ? FRowSize : 1;
    std::vector<TControl*> Controls = VisibleControls(this);
    const int Current = Thickness();
    int Rows = Current / RowSize;
    int Need = Rows * RowSize + 1;
    auto Start = [&](TControl* C) { return AcrossStart(C, Horz); };
    auto End = [&](TControl* C) { return AcrossStart(C, Horz) + AcrossLength(C, Horz); };
    if (!Far) {
        // Line is the start of the row being tested. When a row is empty the bars beyond it move
        // one row back and Line stays, since the next row has just moved into its place; each turn
        // raises Tested or lowers Rows, so the loop ends. With rows of 26, a thickness of 79 and
        // bars 26 high at 0 and 52, row 26 is empty: the second bar moves to 26 and Need falls
        // from 79 to 53.
        int Line = 0;
        for (int Tested = 0; Tested < Rows;) {
            bool Occupied = false;
            for (TControl* C : Controls)
                Occupied |= Start(C) == Line || (Start(C) < Line && End(C) > Line);
            if (Occupied) {
                Line += RowSize;
                ++Tested;
                continue;
            }
            for (TControl* C : Controls)
                if (Start(C) > Line) MoveAcross(C, Horz, -RowSize);
            --Rows;
            Need -= RowSize;
        }
        for (TControl* C : Controls)
            if (End(C) > Need) {
                Need = End(C) + 1;
                break;
            }
        SetThickness(Need);
        return;
    }
    // Here Line is the end of a row and steps back from the far edge, so the number of turns is
    // fixed beforehand. With rows of 26, a thickness of 78 and bars ending at 78 and 26, the row
    // ending at 52 is empty: the first bar moves back to end at 52 and the dock shrinks to 52.
    int Line = Current;
    for (int K = 0, Count = Rows; K < Count; ++K, Line -= RowSize) {
        bool Occupied = false;
        for (TControl* C : Controls)
            Occupied |= End(C) == Line || (Start(C) < Line && End(C) > Line);
        if (Occupied) continue;
        for (TControl* C : Controls)
            if (End(C) > Line) MoveAcross(C, Horz, -RowSize);
        --Rows;
        Need -= RowSize;
    }
    int Lowest = 0;
    for (TControl* C : Controls)
        Lowest = std::min(Lowest, Start(C));
    // A bar put before the start opens a new row, and the whole dock's content shifts to make
    // room. DockToNewRow puts a bar 26 high at -25: the shift is 26, so that bar lands at 1 and
    // one that stood at 1 moves to 27.
    if (Lowest < 0) {
        for (TControl* C : Controls)
            MoveAcross(C, Horz, 1 - Lowest);
        Need += 1 - Lowest;
    }
    Need = 0;
    for (TControl* C : Controls)
        Need = std::max(Need, End(C));
    if (Need < 1) Need = 1;
    // Growth has to go away from the form's edge, so position and size change together: at Top 400
    // and Height 27, a Need of 53 gives Top 374 and the bottom stays at 427.
    if (Need > Current) {
        if (Horz)
            SetBounds(GetLeft(), GetTop() + GetHeight() - Need, GetWidth(), Need);
        else
            SetBounds(GetLeft() + GetWidth() - Need, GetTop(), Need, GetHeight());
    } else {
        SetThickness(Need);
    }
}

void TfrDock::Paint() {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(GetClientRect());
    if (IsDesigning()) {
        C->GetPen()->SetColor(clBtnShadow);
        C->GetBrush()->SetStyle(bsClear);
        C->Rectangle(GetClientRect());
    }
}

// ------------------------------------------------------------------ grip
TfrDragBox::TfrDragBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, GripSize, GripSize);
}

// Null when the grip sits on something other than a tool bar; the callers test for it.
TfrToolBar* TfrDragBox::Bar() const {
    return dynamic_cast<TfrToolBar*>(GetParent());
}

void TfrDragBox::Paint() {
    TCanvas* C = GetCanvas();
    const int W = GetWidth(), H = GetHeight();
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(TRect{0, 0, W, H});
    TfrToolBar* B = Bar();
    if (B == nullptr || B->IsHorizontal()) {
        RaisedFrame(C, TRect{2, 0, 5, H});
        RaisedFrame(C, TRect{5, 0, 8, H});
    } else {
        RaisedFrame(C, TRect{0, 2, W, 5});
        RaisedFrame(C, TRect{0, 5, W, 8});
    }
}

void TfrDragBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    // The offset turns the grip's coordinates into the bar's. The drag itself reads the cursor's
    // screen position instead.
    if (TfrToolBar* B = Bar()) B->MouseDown(Button, Shift, X + GetLeft(), Y + GetTop());
}

void TfrDragBox::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (TfrToolBar* B = Bar()) B->MouseMove(Shift, X + GetLeft(), Y + GetTop());
}

void TfrDragBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (TfrToolBar* B = Bar()) B->MouseUp(Button, Shift, X + GetLeft(), Y + GetTop());
}

// ------------------------------------------------------------------ float window
TfrFloatWindow::TfrFloatWindow(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetShowHint(true);
}

TfrFloatWindow::~TfrFloatWindow() {
    // An outline still on the screen is erased by drawing it once more.
    if (FDragging) DrawOutline();
    if (FToolBar != nullptr && FToolBar->FFloatWindow == this) FToolBar->FFloatWindow = nullptr;
}

void TfrFloatWindow::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Above the form it belongs to.
    if (auto* F = dynamic_cast<TWinControl*>(Owner()); F != nullptr && F->HandleAllocated())
        Params.WndParent = F->GetHandle();
}

void TfrFloatWindow::WndProc(TMessage& Message) {
    TForm::WndProc(Message);
    // The caption drags like the client area: the window moves itself.
    if (Message.Msg == WM_NCHITTEST && Message.Result == HTCAPTION) Message.Result = HTCLIENT;
}

// DrawFocusRect inverts, so a second call with the same FRect removes the outline. Hence FRect may
// change during a drag only after the old outline has been erased. The four nested rectangles make
// a frame four pixels thick.
void TfrFloatWindow::DrawOutline() {
    const HDC DC = GetDC(nullptr);
    TRect R = FRect;
    for (int I = 0; I < 4; ++I) {
        DrawFocusRect(DC, &R);
        R = TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
    }
    ReleaseDC(nullptr, DC);
}

// Waiting paints run before the outline is drawn, as a repaint beneath it would leave marks when
// it is inverted again. FDragging is set after that, so a mouse message handled meanwhile does not
// erase an outline that is not there yet.
void TfrFloatWindow::StartDrag() {
    const TPoint P = Mouse->GetCursorPos();
    FRect = TRect{P.x, P.y, P.x + GetWidth(), P.y + GetHeight()};
    Application->ProcessMessages();
    DrawOutline();
    FDragging = true;
    SetCapture(GetHandle());
}

void TfrFloatWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TForm::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) StartDrag();
}

void TfrFloatWindow::MouseMove(TShiftState Shift, int X, int Y) {
    TForm::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    // Erases the outline at its old place. It is drawn again at the end, unless the bar docks on
    // the way.
    DrawOutline();
    const TPoint P = Mouse->GetCursorPos();
    FRect = TRect{P.x, P.y, P.x + GetWidth(), P.y + GetHeight()};
    auto* OwnerForm = dynamic_cast<TWinControl*>(Owner());
    // A local copy, because DockTo clears FToolBar and the bar is needed afterwards.
    TfrToolBar* Bar = FToolBar;
    if (OwnerForm != nullptr && Bar != nullptr) {
        const TPoint Q = OwnerForm->ScreenToClient(P);
        // Only docks placed directly on the owner form are found.
        for (Integer I = 0; I < OwnerForm->GetControlCount(); ++I) {
            auto* Dock = dynamic_cast<TfrDock*>(OwnerForm->GetControl(I));
            if (Dock == nullptr) continue;
            const TRect R = Dock->GetBoundsRect();
            if (Q.x < R.Left || Q.x > R.Right || Q.y < R.Top || Q.y > R.Bottom) continue;
            const bool Side = IsSideAlign(Dock->GetAlign());
            if ((Side && Bar->GetOrientation() == toHorzOnly) ||
                (!Side && Bar->GetOrientation() == toVertOnly))
                continue;
            int DX, DY;
            // The bar is put one pixel inside the dock's inner edge, or mostly before the start of
            // a right or bottom dock, so that Dock->AdjustBounds opens a row for it. Along the
            // dock it follows the cursor but stays within the length: 500 pixels into a dock 600
            // wide, a bar 200 wide goes to 400. The inner max keeps the upper limit from falling
            // below 0 for a bar longer than the dock, which std::clamp does not allow.
            if (Side) {
                DX = Dock->GetAlign() == alRight ? 1 - Bar->GetHeight() : Dock->GetWidth() - 1;
                DY = std::clamp(Q.y - R.Top, 0, std::max(0, Dock->GetHeight() - Bar->GetWidth()));
            } else {
                DX = std::clamp(Q.x - R.Left, 0, std::max(0, Dock->GetWidth() - Bar->GetWidth()));
                DY = Dock->GetAlign() == alBottom ? 1 - Bar->GetHeight() : Dock->GetHeight() - 1;
            }
            // Cleared before docking, as the destructor would otherwise draw the erased outline
            // again.
            FDragging = false;
            ReleaseCapture();
            // Docking releases this window; nothing of it is touched after.
            Bar->DockTo(Dock, DX, DY);
            Bar->StartDrag();
            return;
        }
    }
    DrawOutline();
}

void TfrFloatWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TForm::MouseUp(Button, Shift, X, Y);
    if (!FDragging) return;
    DrawOutline();
    FDragging = false;
    ReleaseCapture();
    SetBounds(FRect.Left, FRect.Top, GetWidth(), GetHeight());
    Show();
}

// ------------------------------------------------------------------ tool bar
TfrToolBar::TfrToolBar(TComponent* AOwner) : TPanel(AOwner), FDragBox(new TfrDragBox(this)) {
    SetBevelOuter(bvNone);
    SetFullRepaint(false);
    FDragBox->SetParent(this);
    FDragBox->SetAlign(alLeft);
}

TfrToolBar::~TfrToolBar() {
    if (FFloatWindow != nullptr) {
        // Both links go first, so that the window's destructor does not reach back into a bar
        // being destroyed. The bar then leaves its parent, or deleting the window would free it a
        // second time.
        TfrFloatWindow* W = FFloatWindow;
        FFloatWindow = nullptr;
        W->FToolBar = nullptr;
        SetParent(nullptr);
        W->Hide();
        delete W;
    }
}

void TfrToolBar::Published(TPublisher& P) {
    P.Prop("CanFloat", &TfrToolBar::GetCanFloat, &TfrToolBar::SetCanFloat).Default(true);
    P.Prop("Orientation", &TfrToolBar::GetOrientation, &TfrToolBar::SetOrientation);
}

void TfrToolBar::Loaded() {
    TPanel::Loaded();
    AdjustBounds();
}

bool TfrToolBar::IsHorizontal() {
    TWinControl* P = GetParent();
    return P == nullptr || !IsSideAlign(P->GetAlign());
}

// A floating bar stays visible inside its window, so it is the window that is shown, hidden and
// asked.
bool TfrToolBar::GetVisibleState() {
    return FFloating && FFloatWindow != nullptr ? FFloatWindow->GetVisible() : GetVisible();
}

void TfrToolBar::SetVisibleState(bool Value) {
    if (FFloating && FFloatWindow != nullptr)
        FFloatWindow->SetVisible(Value);
    else
        SetVisible(Value);
}

void TfrToolBar::Resize() {
    TPanel::Resize();
    // The size is reset before the alignment, as the previous alignment has stretched the grip
    // along one side. DockTo and FloatAt call Resize themselves because the direction depends on
    // the parent, which may change without a change of size.
    FDragBox->SetBounds(0, 0, GripSize, GripSize);
    FDragBox->SetAlign(IsHorizontal() ? alLeft : alTop);
}

// Lays the bar out for the direction its parent gives it and sets its length. Contents still
// aligned for the other direction are turned; those already aligned for this one are passed over,
// so repeated calls do no harm. Alignment is off meanwhile, so half-turned controls are not
// rearranged.
void TfrToolBar::AdjustBounds() {
    std::vector<TControl*> List;
    for (Integer I = 0; I < GetControlCount() && List.size() < MaxBarControls; ++I)
        List.push_back(GetControl(I));
    const bool Horz = IsHorizontal();
    DisableAlign();
    if (Horz) {
        // Taller than wide means the bar still has its vertical shape: 27 by 180 becomes 180 by
        // 27.
        if (GetHeight() > GetWidth()) SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
        std::stable_sort(List.begin(), List.end(),
                         [](TControl* A, TControl* B) { return A->GetLeft() < B->GetLeft(); });
        for (TControl* C : List) {
            if (!C->GetVisible() || IsSideAlign(C->GetAlign())) continue;
            if (C->GetAlign() == alBottom) {
                C->SetAlign(alRight);
            } else {
                // The place down the bar becomes the place along it, since left-aligned controls
                // line up by Left: one at Top 60 goes to Left 60 and keeps its turn. The vertical
                // branch does the reverse.
                C->SetLeft(C->GetTop());
                C->SetAlign(alLeft);
            }
        }
    } else {
        if (GetWidth() > GetHeight()) SetBounds(GetLeft(), GetTop(), GetHeight(), GetWidth());
        std::stable_sort(List.begin(), List.end(), [](TControl* A, TControl* B) {
            const bool AV = A->GetAlign() == alTop || A->GetAlign() == alBottom;
            const bool BV = B->GetAlign() == alTop || B->GetAlign() == alBottom;
            return AV && BV && A->GetTop() < B->GetTop();
        });
        for (TControl* C : List) {
            if (!C->GetVisible() || C->GetAlign() == alTop || C->GetAlign() == alBottom) continue;
            if (C->GetAlign() == alRight) {
                C->SetAlign(alBottom);
            } else {
                C->SetTop(C->GetLeft());
                C->SetAlign(alTop);
            }
        }
    }
    // The grip counts while hidden too: a floating window's client leaves
    // its width out again.
    int Length = 4;
    // With a grip of 11 and two buttons of 23 the length is 4 + 11 + 46 = 61.
    for (TControl* C : List)
        if (C->GetVisible() || C == FDragBox) Length += Horz ? C->GetWidth() : C->GetHeight();
    if (Horz)
        SetWidth(Length);
    else
        SetHeight(Length);
    EnableAlign();
}

void TfrToolBar::Paint() {
    TCanvas* C = GetCanvas();
    const TRect R{0, 0, GetWidth(), GetHeight()};
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(R);
    if (!FFloating) RaisedFrame(C, R);
}

void TfrToolBar::AdjustClientRect(TRect& Rect) {
    // Leaves room for the frame that Paint draws; both depend on FFloating and must agree.
    if (!FFloating) Rect = TRect{Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1};
}

// Takes up a drag that began on the floating window, without a press on the bar. The grip holds
// the capture and passes the mouse events on.
void TfrToolBar::StartDrag() {
    const TPoint P = Mouse->GetCursorPos();
    FLastX = P.x;
    FLastY = P.y;
    FDragging = true;
    FDragBox->SetMouseCapture(true);
}

void TfrToolBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPanel::MouseDown(Button, Shift, X, Y);
    const TPoint P = Mouse->GetCursorPos();
    FLastX = P.x;
    FLastY = P.y;
    FDragging = true;
}

void TfrToolBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPanel::MouseUp(Button, Shift, X, Y);
    FDragging = false;
}

void TfrToolBar::MouseMove(TShiftState Shift, int X, int Y) {
    TPanel::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    if (FFloating) {
        FDragging = false;
        return;
    }
    auto* Dock = dynamic_cast<TfrDock*>(GetParent());
    const int RowSize = Dock != nullptr && Dock->GetRowSize() > 0 ? Dock->GetRowSize() : 26;
    const TPoint P = Mouse->GetCursorPos();
    int DX = P.x - FLastX, DY = P.y - FLastY;
    // Across the dock the bar moves by whole rows, and the division cuts towards zero: with rows
    // of 26, a travel of 40 gives 26, 20 gives 0 and -30 gives -26.
    if (IsHorizontal())
        DY = DY / RowSize * RowSize;
    else
        DX = DX / RowSize * RowSize;
    if (DX == 0 && DY == 0) return;
    // A refused move leaves the last position alone, so travel goes on adding up from the last
    // accepted place. An axis that did not move keeps its position for the same reason: several
    // small steps together make a row.
    if (!MoveTo(GetLeft() + DX, GetTop() + DY)) return;
    if (DX != 0) FLastX = P.x;
    if (DY != 0) FLastY = P.y;
}

// Places the bar as near to X, Y as the dock's ends and its neighbours allow, or makes it float.
// False means the bar stayed where it was.
bool TfrToolBar::MoveTo(int X, int Y) {
    auto* Dock = dynamic_cast<TfrDock*>(GetParent());
    if (Dock == nullptr) return false;
    const bool Horz = Dock->IsHorizontal();
    // A reference, so corrections reach X or Y and with them the SetBounds below.
    int& Along = Horz ? X : Y;
    const int Across = Horz ? Y : X;
    const int Len = Horz ? GetWidth() : GetHeight();
    const int AcrossLen = Horz ? GetHeight() : GetWidth();
    const int DockLen = Horz ? Dock->GetWidth() : Dock->GetHeight();
    bool Floating = false;
    bool Changed = true;
    int Pass = 0;
    // One correction may cause another, so passes repeat until nothing changes. In a dock 300
    // wide, a bar of 100 asked to go to 250 is set to 200, and the second pass accepts it. A
    // neighbour from 150 to 260 would push it on to 260 and the dock's end back to 200, until the
    // passes run out and the move is refused.
    for (; Pass < 4 && Changed && !Floating; ++Pass) {
        Changed = false;
        // Tested before the correction to 0, which would hide how far the bar was pulled.
        if (Along < -FloatDistance && FCanFloat) {
            Floating = true;
            break;
        }
        if (Along < 0) {
            Along = 0;
            Changed = true;
        }
        if (Along + Len > DockLen) {
            Along = DockLen - Len;
            Changed = true;
        }
        for (TControl* C : VisibleControls(Dock)) {
            if (C == this) continue;
            const int CA = AcrossStart(C, Horz);
            // Only bars that share some of the rows asked for can be in the way.
            if (!(Across < CA + AcrossLength(C, Horz) && CA < Across + AcrossLen)) continue;
            const int CS = AlongStart(C, Horz), CE = CS + AlongLength(C, Horz);
            // A bar starting inside a neighbour goes behind it; one that reaches into it from
            // before ends where the neighbour starts.
            if (Along >= CS && Along < CE) {
                Along = CE;
                Changed = true;
            } else if (CS >= Along && CS < Along + Len) {
                Along = CS - Len;
                Changed = true;
            }
        }
    }
    if (Floating) {
        FloatAtCursor();
        return true;
    }
    // A third pass ran: the bar found no room.
    if (Pass > 2) return false;
    const TRect Old = GetBoundsRect();
    const int Before = Dock->Thickness();
    SetBounds(X, Y, GetWidth(), GetHeight());
    Dock->AdjustBounds();
    // Asked for a place outside the dock, yet the dock did not grow: the bar was alone in its row
    // and closing the gap brought it back, so it is taken as pulled off. A single bar 26 high in a
    // top dock of 27, dragged down to 26, is moved back to 0 and floats; with another bar left in
    // the first row the dock grows to 53 instead.
    const bool Outside = Across < 0 || Across + AcrossLen > Before;
    if (Outside && Dock->Thickness() == Before && FCanFloat) {
        FloatAtCursor();
        return true;
    }
    // A bar that would be left outside its dock's rows stays where it was.
    const int Now = Horz ? GetTop() : GetLeft();
    if (Now < 0 || Now >= Dock->Thickness()) {
        SetBoundsRect(Old);
        Dock->AdjustBounds();
        return false;
    }
    return true;
}

// Moves the bar into Dock from a floating window, another dock or the same one. It changes parent
// before the window goes, so the window does not take it along.
void TfrToolBar::DockTo(TfrDock* Dock, int X, int Y) {
    Hide();
    TfrFloatWindow* W = FFloatWindow;
    auto* OldDock = dynamic_cast<TfrDock*>(GetParent());
    SetParent(Dock);
    if (W != nullptr) {
        FFloatWindow = nullptr;
        W->FToolBar = nullptr;
        W->Hide();
        // Release and not delete: the call may come from the window's own MouseMove, which still
        // has to return.
        W->Release();
    }
    if (OldDock != nullptr && OldDock != Dock) OldDock->AdjustBounds();
    FFloating = false;
    FDragBox->Show();
    Resize();
    AdjustBounds();
    // Placed after AdjustBounds, which may swap the bar's sides.
    SetBounds(X, Y, GetWidth(), GetHeight());
    Show();
    // Comes after Show, since the dock counts only visible bars when it looks for empty rows.
    Dock->AdjustBounds();
}

// Puts the bar just past the rows in use: in a top dock 27 high it starts at 26, the second row
// when rows are 26. In bottom and right docks the start is negative, which the dock's AdjustBounds
// answers by shifting everything along.
void TfrToolBar::DockToNewRow(TfrDock* Dock) {
    int X = 0, Y = 0;
    switch (Dock->GetAlign()) {
    case alTop:
        Y = Dock->GetHeight() - 1;
        break;
    case alBottom:
        Y = 1 - GetHeight();
        break;
    case alLeft:
        X = Dock->GetWidth() - 1;
        break;
    case alRight:
        X = 1 - GetWidth();
        break;
    default:
        break;
    }
    DockTo(Dock, X, Y);
}

void TfrToolBar::FloatAt(int X, int Y) {
    FFloating = true;
    // A bar that already has its window is only moved.
    if (FFloatWindow != nullptr) {
        FFloatWindow->SetBounds(X, Y, FFloatWindow->GetWidth(), FFloatWindow->GetHeight());
        return;
    }
    Hide();
    FDragBox->Hide();
    // Dock and form are looked up before SetParent, which changes the answer to both. The form
    // becomes the window's owner, and it is there that the window looks for docks.
    auto* OldDock = dynamic_cast<TfrDock*>(GetParent());
    TCustomForm* Form = GetParentForm(this);
    FFloatWindow = new TfrFloatWindow(Form);
    FFloatWindow->FToolBar = this;
    FFloatWindow->SetCaption(GetCaption());
    FFloatWindow->SetBounds(X, Y, FFloatWindow->GetWidth(), FFloatWindow->GetHeight());
    SetParent(FFloatWindow);
    Resize();
    AdjustBounds();
    if (OldDock != nullptr) OldDock->AdjustBounds();
    // The bar's length includes the hidden grip, so a bar 61 long gets a client area 50 wide.
    FFloatWindow->SetClientWidth(GetWidth() - GripSize);
    FFloatWindow->SetClientHeight(GetHeight());
    SetBounds(0, 0, GetWidth(), GetHeight());
    Show();
    FFloatWindow->Show();
}

// Hands a running drag over to the floating window: the grip gives up the capture first, then the
// window's StartDrag takes it and draws the outline.
void TfrToolBar::FloatAtCursor() {
    const TPoint P = Mouse->GetCursorPos();
    FDragging = false;
    FDragBox->SetMouseCapture(false);
    FloatAt(P.x, P.y);
    if (FFloatWindow != nullptr) FFloatWindow->StartDrag();
}
