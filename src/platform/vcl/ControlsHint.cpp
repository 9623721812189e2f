// The hint window.
#include "platform/vcl/Controls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/vcl/Forms.h"

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace VclDetail;

// Shows a hint text in a topmost pop-up window that does not take the activation. CalcHintRect
// measures the text, ActivateHint takes a rectangle, stores the text as the caption and shows the
// window, and Paint draws that caption. Measuring and drawing must share the canvas font and
// HintTextFlags, or the lines would break differently from the measured size.
THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
    FVisible = false;
    SetColor(clInfoBk);
    // The text is measured and drawn in the canvas's font.
    if (Screen) {
        SetFont(Screen->GetHintFont());
        FCanvas->SetFont(Screen->GetHintFont());
    }
    FCanvas->GetBrush()->SetStyle(bsClear);
}

void THintWindow::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    // Assigned rather than added, so the styles set by the inherited method are dropped; the class
    // style below is only extended.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = nullptr;
    Params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
}

void THintWindow::Dispatch(TMessage& M) {
    if (M.Msg == WM_NCHITTEST) {
        WMNCHitTest(M);
        return;
    }
    TCustomControl::Dispatch(M);
}

void THintWindow::WMNCHitTest(TMessage& M) {
    // The mouse passes through to what lies below.
    M.Result = HTTRANSPARENT;
}

namespace {
UINT HintTextFlags(const THintWindow* W) {
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next letter.
    UINT Flags = DT_LEFT | DT_NOPREFIX | DT_WORDBREAK;
    if (W->UseRightToLeftReading()) Flags |= DT_RTLREADING;
    return Flags;
}
} // namespace

void THintWindow::Paint() {
    // The frame is the window's border; the text sits 2 pixels inside it.
    TRect R = GetClientRect();
    R.Left += 2;
    R.Top += 2;
    FCanvas->GetFont()->SetColor(clInfoText);
    FCanvas->GetBrush()->SetStyle(bsClear);
    AnsiString Text = GetText();
    FCanvas->RequiredState(TCanvasState{csHandleValid, csFontValid, csBrushValid});
    DrawTextA(FCanvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &R, HintTextFlags(this));
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const AnsiString& AHint, void*) {
    TRect R{0, 0, MaxWidth, 0};
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, FCanvas->GetFont()->GetHandle());
    // DT_CALCRECT draws nothing and only adjusts R. A single word wider than MaxWidth makes R
    // wider than asked.
    DrawTextA(DC, AHint.c_str(), static_cast<int>(AHint.size()), &R, DT_CALCRECT | HintTextFlags(this));
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    // Frame and margins: 1 + 2 on each side across, 1 above and below here,
    // and 4 more down when the window is placed.
    R.Right += 6;
    R.Bottom += 2;
    return R;
}

void THintWindow::ActivateHint(TRect Rect, const AnsiString& AHint) {
    SetCaption(AHint);
    // A text of 100 by 13 was measured as 106 by 15 and becomes 19 high here. Inside the border
    // 104 by 17 remain, which leaves 2 pixels around the text.
    Rect.Bottom += 4;
    // Size is taken before the moves below, which change only Left and Top.
    int W = Rect.Right - Rect.Left, H = Rect.Bottom - Rect.Top;
    TRect Desk = Screen ? Screen->GetDesktopRect()
                        : TRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (Rect.Top + H > Desk.Bottom) Rect.Top = Desk.Bottom - H;
    if (Rect.Left + W > Desk.Right) Rect.Left = Desk.Right - W;
    // Left and top are checked last, so a hint larger than the desktop still shows its beginning.
    if (Rect.Left < Desk.Left) Rect.Left = Desk.Left;
    if (Rect.Top < Desk.Top) Rect.Top = Desk.Top;
    SetWindowPos(GetHandle(), HWND_TOPMOST, Rect.Left, Rect.Top, W, H, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Needed when only the text has changed and the window keeps its size and place.
    Invalidate();
}

void THintWindow::ActivateHintData(TRect Rect, const AnsiString& AHint, void*) {
    ActivateHint(Rect, AHint);
}

bool THintWindow::IsHintMsg(const MSG& Msg) {
    UINT M = Msg.message;
    // Plain mouse moves in the client area are left out by the strict comparison.
    return (M >= WM_KEYFIRST && M <= WM_KEYLAST) || M == CM_ACTIVATE || M == CM_DEACTIVATE ||
           M == CM_APPKEYDOWN || M == CM_APPSYSCOMMAND || M == WM_COMMAND ||
           (M > WM_MOUSEMOVE && M <= WM_MOUSELAST) || M == WM_NCMOUSEMOVE;
}
