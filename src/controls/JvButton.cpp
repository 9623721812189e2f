/*
 * Implements a windowless button that keeps its own hover and pressed state and draws through
 * overridable hooks. Presses, drags, releases and disabling edit FStates and then call
 * RepaintBackground, so Paint sees the new state. Latching goes through SetDown, which stores
 * FDown and then sends CM_JVBUTTONPRESSED to the parent's children; siblings answer in
 * GroupButtonPressed. CM_FORCESIZE spreads a size over the form's children in a similar way. A
 * left press with a menu attached runs from MouseDown through ShowDropDownMenu to a MouseUp that
 * the button calls itself.
 */
#include "controls/JvButton.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

TBitmap* CreateDitherPattern() {
    auto* Pattern = new TBitmap(8, 8);
    TCanvas* C = Pattern->GetCanvas();
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(TRect{0, 0, 8, 8});
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            if ((X % 2) == (Y % 2)) C->SetPixel(X, Y, clWhite);
    return Pattern;
}

TJvCustomGraphicButton::TJvCustomGraphicButton(TComponent* AOwner) : TJvExGraphicControl(AOwner) {
    FHotTrackFont = new TFont();
    TControlStyle Style = GetControlStyle();
    Style.Exclude(csOpaque);
    Style.Exclude(csDoubleClicks);
    SetControlStyle(Style);
    SetBounds(0, 0, 40, 40);
}

void TJvCustomGraphicButton::BeforeDestruction() {
    SetDropDownMenu(nullptr);
    TJvExGraphicControl::BeforeDestruction();
    // Freed after the inherited call, since HandleFontChange and PaintFace use this font for as
    // long as the control works.
    FreeAndNil(FHotTrackFont);
}

// ------------------------------------------------------------------ properties
void TJvCustomGraphicButton::SetFlat(bool Value) {
    FFlat = Value;
    TControlStyle Style = GetControlStyle();
    if (Value)
        Style.Exclude(csOpaque);
    else
        Style.Include(csOpaque);
    SetControlStyle(Style);
    RepaintBackground();
}

void TJvCustomGraphicButton::SetDropDownMenu(TPopupMenu* Value) {
    if (ReplaceComponentReference(this, Value, FDropDownMenu) && FDropArrow) Invalidate();
}

void TJvCustomGraphicButton::SetDown(bool Value) {
    // A button outside a group can't latch: with FGroupIndex 0, SetDown(true) is treated as
    // SetDown(false).
    if (FGroupIndex == 0) Value = false;
    if (Value == FDown) return;
    // A down button of a group goes up only through another member.
    if (FDown && !FAllowAllUp) return;
    // Stored before the message goes out, because the siblings read GetDown() from the sender to
    // decide whether to go up.
    FDown = Value;
    SendGroupMessage();
    Invalidate();
}

void TJvCustomGraphicButton::SetAllowAllUp(bool Value) {
    if (FAllowAllUp == Value) return;
    FAllowAllUp = Value;
    SendGroupMessage();
}

void TJvCustomGraphicButton::SetGroupIndex(Integer Value) {
    if (FGroupIndex == Value) return;
    // The new index is stored first, so the message reaches the group being joined: if this button
    // is down, that group's down member goes up, and the group takes over this button's
    // FAllowAllUp.
    FGroupIndex = Value;
    SendGroupMessage();
}

void TJvCustomGraphicButton::SetHotTrackFont(TFont* Value) {
    FHotTrackFont->Assign(Value);
}

void TJvCustomGraphicButton::SetHotTrackFontOptions(TJvTrackFontOptions Value) {
    if (FHotTrackFontOptions == Value) return;
    FHotTrackFontOptions = Value;
    SyncHotTrackFont(FHotTrackFont, GetFont(), FHotTrackFontOptions);
}

void TJvCustomGraphicButton::SetDropArrow(bool Value) {
    if (FDropArrow == Value) return;
    FDropArrow = Value;
    Invalidate();
}

void TJvCustomGraphicButton::Notification(TComponent* AComponent, TOperation Operation) {
    TJvExGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

// ------------------------------------------------------------------ groups
void TJvCustomGraphicButton::SendGroupMessage() {
    TWinControl* P = GetParent();
    if (FGroupIndex == 0 || P == nullptr) return;
    // A receiver may change the list (not in this system), so take a copy.
    std::vector<TControl*> Children;
    for (Integer I = 0; I < P->GetControlCount(); ++I)
        Children.push_back(P->GetControl(I));
    // The sender and unrelated controls get the message too; the receiver does the filtering.
    for (TControl* C : Children)
        C->Perform(CM_JVBUTTONPRESSED, static_cast<WPARAM>(FGroupIndex), reinterpret_cast<LPARAM>(this));
}

void TJvCustomGraphicButton::GroupButtonPressed(TJvCustomGraphicButton* Sender, Integer GroupIndex) {
    if (GroupIndex != FGroupIndex || Sender == this || Sender == nullptr) return;
    if (Sender->GetDown() && FDown) {
        // FDown is written directly: SetDown would refuse to raise the button while FAllowAllUp is
        // false, and would send another round of messages.
        FDown = false;
        FStates.Exclude(bsMouseDown);
        RepaintBackground();
    }
    FAllowAllUp = Sender->GetAllowAllUp();
}

void TJvCustomGraphicButton::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_JVBUTTONPRESSED:
        GroupButtonPressed(dynamic_cast<TJvCustomGraphicButton*>(reinterpret_cast<TObject*>(Message.LParam)),
                           static_cast<Integer>(Message.WParam));
        break;
    case CM_FORCESIZE:
        // Calling the inherited SetBounds keeps a resized button from sending CM_FORCESIZE itself;
        // two buttons with FForceSameSize would otherwise answer each other without end.
        if (reinterpret_cast<TControl*>(Message.LParam) != this)
            TJvExGraphicControl::SetBounds(GetLeft(), GetTop(), LOWORD(Message.WParam),
                                           HIWORD(Message.WParam));
        break;
    case CM_SYSCOLORCHANGE:
        TJvExGraphicControl::WndProc(Message);
        RepaintBackground();
        break;
    default:
        TJvExGraphicControl::WndProc(Message);
        break;
    }
}

void TJvCustomGraphicButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    TJvExGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!FForceSameSize) return;
    TCustomForm* Form = GetParentForm(this);
    if (Form == nullptr) return;
    // Read back after the inherited call, so the size sent is the one really in force. 120 by 30
    // packs as 0x001E0078; each side has 16 bits.
    const WPARAM Size = MAKEWPARAM(static_cast<WORD>(GetWidth()), static_cast<WORD>(GetHeight()));
    std::vector<TControl*> Children;
    for (Integer I = 0; I < Form->GetControlCount(); ++I)
        Children.push_back(Form->GetControl(I));
    for (TControl* C : Children)
        C->Perform(CM_FORCESIZE, Size, reinterpret_cast<LPARAM>(this));
}

// ------------------------------------------------------------------ painting
void TJvCustomGraphicButton::Paint() {
    TCanvas* Canvas = GetCanvas();
    PaintBackground(Canvas);
    PaintFace(Canvas);
    if (FDropArrow && FDropDownMenu != nullptr) {
        const Integer W = GetWidth(), H = GetHeight();
        // A 100 by 30 button gets the rectangle 84, 15, 91, 24; a press shifts it by one pixel
        // both ways.
        TRect R{W - 16, H / 2, W - 9, H / 2 + 9};
        if (FStates.Contains(bsMouseDown)) R = TRect{R.Left + 1, R.Top + 1, R.Right + 1, R.Bottom + 1};
        DrawDropArrow(Canvas, R);
    }
}

void TJvCustomGraphicButton::PaintBackground(TCanvas*) {}

void TJvCustomGraphicButton::PaintFace(TCanvas* Canvas) {
    if (FStates.Contains(bsMouseInside) && FHotTrack)
        Canvas->SetFont(FHotTrackFont);
    else
        Canvas->SetFont(GetFont());
}

void TJvCustomGraphicButton::DrawDropArrow(TCanvas* Canvas, const TRect& R) {
    Canvas->GetPen()->SetColor(GetEnabled() ? clWindowText : clInactiveCaption);
    // LineTo leaves out its end point, so a rectangle 7 wide gives rows of 7, 5, 3 and 1 pixels, a
    // triangle pointing down.
    for (int I = 0; I <= 3; ++I) {
        if (R.Right - I < R.Left + I) break;
        Canvas->MoveTo(R.Left + I, R.Top + I);
        Canvas->LineTo(R.Right - I, R.Top + I);
    }
}

bool TJvCustomGraphicButton::IsInsideButton(int X, int Y) {
    return X >= 0 && Y >= 0 && X < GetWidth() && Y < GetHeight();
}

void TJvCustomGraphicButton::RepaintBackground() {
    TWinControl* P = GetParent();
    if (P != nullptr && P->HandleAllocated()) {
        const TRect R = GetBoundsRect();
        RECT WR{R.Left, R.Top, R.Right, R.Bottom};
        InvalidateRect(P->GetHandle(), &WR, TRUE);
    }
    Repaint();
}

// ------------------------------------------------------------------ routed operations
bool TJvCustomGraphicButton::HandleSpecialKey(Word Key, TShiftState Shift, const WideString& KeyText) {
    // Other flags, such as held mouse buttons, are masked off, so Alt+letter matches and
    // Alt+Shift+letter does not.
    const TShiftState Keys = Shift * TShiftState{ssShift, ssAlt, ssCtrl};
    if (IsAccel(Key, GetCaption()) && GetEnabled() && Keys == TShiftState{ssAlt}) {
        Click();
        return true;
    }
    return TJvExGraphicControl::HandleSpecialKey(Key, Shift, KeyText);
}

void TJvCustomGraphicButton::HandleEnabledChange() {
    TJvExGraphicControl::HandleEnabledChange();
    // MouseLeave and MouseUp return early on a disabled button, so a hover or press not cleared
    // here would stick.
    if (!GetEnabled()) FStates = TJvButtonMouseState{};
    RepaintBackground();
}

void TJvCustomGraphicButton::HandleFontChange() {
    TJvExGraphicControl::HandleFontChange();
    SyncHotTrackFont(FHotTrackFont, GetFont(), FHotTrackFontOptions);
}

void TJvCustomGraphicButton::HandleTextChange() {
    TJvExGraphicControl::HandleTextChange();
    RepaintBackground();
}

void TJvCustomGraphicButton::MouseEnter(TControl* AControl) {
    if (IsDesigning() || !GetEnabled() || GetMouseOver()) return;
    FStates.Include(bsMouseInside);
    TJvExGraphicControl::MouseEnter(AControl);
    if (FFlat) RepaintBackground();
    if (FHotTrack) Repaint();
}

void TJvCustomGraphicButton::MouseLeave(TControl* AControl) {
    if (!GetEnabled() || !GetMouseOver()) return;
    FStates.Exclude(bsMouseInside);
    TJvExGraphicControl::MouseLeave(AControl);
    if (FFlat) RepaintBackground();
    if (FHotTrack) Repaint();
}

// ------------------------------------------------------------------ mouse and click
void TJvCustomGraphicButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (!GetEnabled()) return;
    TJvExGraphicControl::MouseDown(Button, Shift, X, Y);
    if (IsInsideButton(X, Y)) {
        FStates = TJvButtonMouseState{bsMouseInside, bsMouseDown};
        RepaintBackground();
    }
    // Capture keeps moves and the release coming after the pointer leaves the button. It is taken
    // before the menu opens, since the MouseUp that ends ShowDropDownMenu gives it back.
    SetMouseCapture(true);
    const TPoint P = ClientToScreen(TPoint{0, GetHeight()});
    ShowDropDownMenu(Button, Shift, P.x, P.y);
}

void TJvCustomGraphicButton::MouseMove(TShiftState Shift, int X, int Y) {
    TJvExGraphicControl::MouseMove(Shift, X, Y);
    // Without capture, MouseEnter and MouseLeave keep track of the hover; during a drag the test
    // below does, and repaints only on crossing the edge.
    if (!GetMouseCapture()) return;
    const bool Inside = IsInsideButton(X, Y);
    if (Inside == FStates.Contains(bsMouseInside)) return;
    if (Inside)
        FStates.Include(bsMouseInside);
    else
        FStates.Exclude(bsMouseInside);
    RepaintBackground();
}

void TJvCustomGraphicButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Capture is released before the enabled test, so a button disabled while held down still lets
    // go of the mouse.
    if (GetMouseCapture()) SetMouseCapture(false);
    if (!GetEnabled()) return;
    TJvExGraphicControl::MouseUp(Button, Shift, X, Y);
    FStates.Exclude(bsMouseDown);
    RepaintBackground();
}

void TJvCustomGraphicButton::Click() {
    // With FAllowAllUp a click toggles; without it a click on the down member changes nothing. The
    // latch moves before the handler runs, so OnClick sees the new FDown.
    if (FGroupIndex != 0) SetDown(FAllowAllUp ? !FDown : true);
    // Runs only if the inherited Click throws; it clears the pressed state but does not undo the
    // latch.
    ScopeFailGuard Released([this] {
        FStates.Exclude(bsMouseDown);
        RepaintBackground();
    });
    TJvExGraphicControl::Click();
}

bool TJvCustomGraphicButton::ShowDropDownMenu(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft || FDropDownMenu == nullptr) return false;
    FDropDownMenu->SetPopupComponent(this);
    // For a button 100 wide and X = 200, paRight opens at 300 and paCenter at 250.
    if (FDropDownMenu->GetAlignment() == paRight)
        X += GetWidth();
    else if (FDropDownMenu->GetAlignment() == paCenter)
        X += GetWidth() / 2;
    bool Handled = false;
    if (FOnDropDownMenu) FOnDropDownMenu(this, TPoint{X, Y}, Handled);
    if (Handled) return true;
    FDropDownMenu->Popup(X, Y);
    // Clicks made while the menu was up are not the button's.
    MSG Msg;
    while (PeekMessage(&Msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    const TPoint P = ScreenToClient(TPoint{X, Y});
    // The menu loop swallows the real release, so this call ends the press and the capture.
    // FOnDropDownClose comes after it and finds bsMouseDown cleared.
    MouseUp(Button, Shift, P.x, P.y);
    if (FOnDropDownClose) FOnDropDownClose(this);
    return true;
}
