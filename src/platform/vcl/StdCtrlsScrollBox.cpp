// The scroll box: the content's extent, its scroll bars and scrolling by
// moving the children.
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Graphics.h"
#include "platform/vcl/VclInternal.h"
#include "platform/win/Windows.h"

#include <algorithm>

TScrollBox::TScrollBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetBounds(GetLeft(), GetTop(), 185, 41);
    TControlStyle S = GetControlStyle();
    S.Include(csAcceptsControls);
    SetControlStyle(S);
}

void TScrollBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::CreateWnd() {
    TCustomControl::CreateWnd();
    // Updates asked for before this point return at once for want of a handle, so a range set
    // earlier first reaches the bars here.
    UpdateScrollBars();
}

// Children carry their scrolled places, so adding FPos back gives an extent that does not depend
// on the scroll position. A child at Left 20, 100 wide, stands at -10 after scrolling by 30, and
// -10 + 100 + 30 is still 120. FRange is the least extent; hidden children add nothing.
TPoint TScrollBox::ContentSize() {
    TPoint S = FRange;
    for (Integer I = 0; I < GetControlCount(); ++I) {
        TControl* C = GetControl(I);
        if (!C->GetVisible()) continue;
        S.x = std::max(S.x, C->GetLeft() + C->GetWidth() + FPos.x);
        S.y = std::max(S.y, C->GetTop() + C->GetHeight() + FPos.y);
    }
    return S;
}

void TScrollBox::UpdateScrollBars() {
    if (!HandleAllocated()) return;
    const TPoint Size = ContentSize();
    const int CW = GetClientWidth(), CH = GetClientHeight();
    // A position the content no longer needs goes back.
    const TPoint Max{std::max(0, Size.x - CW), std::max(0, Size.y - CH)};
    if (FPos.x > Max.x || FPos.y > Max.y) ScrollTo(TPoint{std::min(FPos.x, Max.x), std::min(FPos.y, Max.y)});
    const bool H = Size.x > CW, V = Size.y > CH;
    ShowScrollBar(GetHandle(), SB_HORZ, H);
    ShowScrollBar(GetHandle(), SB_VERT, V);
    if (H) {
        // The thumb can reach the range's end less the page plus one, which makes Max.x the last
        // position: content 500 wide in a client width of 200 gives range 0..499, page 200 and
        // last position 300.
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     Size.x - 1,
                     static_cast<UINT>(CW),
                     FPos.x,
                     0};
        SetScrollInfo(GetHandle(), SB_HORZ, &S, TRUE);
    }
    if (V) {
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     Size.y - 1,
                     static_cast<UINT>(CH),
                     FPos.y,
                     0};
        SetScrollInfo(GetHandle(), SB_VERT, &S, TRUE);
    }
}

// P is taken as given, so callers clamp it first. Hidden children move too, which keeps them in
// step with the rest for when they are shown.
void TScrollBox::ScrollTo(TPoint P) {
    const TPoint By{P.x - FPos.x, P.y - FPos.y};
    if (By.x == 0 && By.y == 0) return;
    FPos = P;
    // With alignment held off, no AlignControls call set off by a SetBounds below measures the
    // content while FPos is new and some children still stand at their old places.
    DisableAlign();
    for (Integer I = 0; I < GetControlCount(); ++I) {
        TControl* C = GetControl(I);
        C->SetBounds(C->GetLeft() - By.x, C->GetTop() - By.y, C->GetWidth(), C->GetHeight());
    }
    EnableAlign();
    Invalidate();
}

void TScrollBox::SetHorzRange(Integer Value) {
    if (Value == FRange.x) return;
    FRange.x = std::max(0, Value);
    UpdateScrollBars();
}

void TScrollBox::SetVertRange(Integer Value) {
    if (Value == FRange.y) return;
    FRange.y = std::max(0, Value);
    UpdateScrollBars();
}

void TScrollBox::SetVertPosition(Integer Value) {
    const TPoint Size = ContentSize();
    // The inner max keeps the upper limit at 0 or more when the content is shorter than the client
    // area, as std::clamp needs ordered limits. With content 500 high and a client height of 200,
    // Value 400 becomes 300.
    ScrollTo(TPoint{FPos.x, std::clamp(Value, 0, std::max(0, Size.y - GetClientHeight()))});
    UpdateScrollBars();
}

void TScrollBox::SetHorzPosition(Integer Value) {
    const TPoint Size = ContentSize();
    ScrollTo(TPoint{std::clamp(Value, 0, std::max(0, Size.x - GetClientWidth())), FPos.y});
    UpdateScrollBars();
}

void TScrollBox::ScrollInView(TControl* Control) {
    if (Control == nullptr || Control->GetParent() != this) return;
    // Both targets are worked out before either setter runs, because scrolling changes the
    // control's own Left and Top. At FPos.y 50, a control with Top -20 gives Y 30, which brings
    // its top edge to 0.
    int X = FPos.x, Y = FPos.y;
    if (Control->GetLeft() < 0)
        X += Control->GetLeft();
    else if (Control->GetLeft() + Control->GetWidth() > GetClientWidth())
        X += Control->GetLeft() + Control->GetWidth() - GetClientWidth();
    if (Control->GetTop() < 0)
        Y += Control->GetTop();
    else if (Control->GetTop() + Control->GetHeight() > GetClientHeight())
        Y += Control->GetTop() + Control->GetHeight() - GetClientHeight();
    SetHorzPosition(X);
    SetVertPosition(Y);
}

void TScrollBox::AlignControls(TControl* AControl, TRect& Rect) {
    TCustomControl::AlignControls(AControl, Rect);
    UpdateScrollBars();
}

bool TScrollBox::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
    SetVertPosition(FPos.y + (WheelDelta > 0 ? -LineSize : LineSize));
    // The wheel counts as handled even at an end, where the clamp leaves the position unchanged.
    return true;
}

void TScrollBox::WndProc(TMessage& Message) {
    if (HandleAllocated() && FWindowBars.Handle(this, Message)) return;
    if (Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) {
        const bool Vert = Message.Msg == WM_VSCROLL;
        const TPoint Size = ContentSize();
        const Integer Pos = Vert ? FPos.y : FPos.x;
        const Integer Page = Vert ? GetClientHeight() : GetClientWidth();
        const Integer Last = std::max(0, (Vert ? Size.y : Size.x) - Page);
        Integer Target = Pos;
        // A code that names no place skips the setters, yet the message still ends here with
        // result 0.
        if (ScrollTarget(LOWORD(Message.WParam), Pos, LineSize, Page, HIWORD(Message.WParam), 0, Last,
                         Target)) {
            if (Vert)
                SetVertPosition(Target);
            else
                SetHorzPosition(Target);
        }
        Message.Result = 0;
        return;
    }
    TCustomControl::WndProc(Message);
}

void TScrollBox::Paint() {
    TCanvas* C = GetCanvas();
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(GetClientRect());
}
