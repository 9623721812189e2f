// The caret: a steady inverted rectangle, taken off the surface whenever
// something paints under it.
#include "platform/win/Windows.h"

#include "platform/win/Gdi.h"
#include "platform/win/WinInternal.h"

using namespace WinImpl;

TCaret WinImpl::Caret;

namespace {
// Whether the caret's window will be painted: its paint presents whatever
// the caret changed meanwhile, so that a typed key, which moves the caret
// and repaints the line under it, sends the display one picture instead of
// one for each step of the caret.
bool PaintComing(HWND Wnd) {
    TWindow* W = WinImpl::Find(Wnd);
    return W && !W->Update.IsEmpty() && IsWindowVisible(Wnd);
}

void ToggleCaret() {
    if (!Caret.Wnd || !IsWindow(Caret.Wnd)) return;
    HDC DC = GetDC(Caret.Wnd);
    TRect R{Caret.Pos.X, Caret.Pos.Y, Caret.Pos.X + Caret.Width, Caret.Pos.Y + Caret.Height};
    InvertRect(DC, &R);
    if (PaintComing(Caret.Wnd))
        GdiFreeWindowDC(DC);
    else
        ReleaseDC(Caret.Wnd, DC);
    Caret.Drawn = !Caret.Drawn;
}
} // namespace

void WinImpl::LiftCaret() {
    if (Caret.Drawn) ToggleCaret();
}
void WinImpl::DropCaret() {
    if (!Caret.Drawn && Caret.Wnd && Caret.HideCount == 0 && IsWindowVisible(Caret.Wnd)) ToggleCaret();
}

BOOL CreateCaret(HWND Wnd, HBITMAP, int Width, int Height) {
    if (!IsWindow(Wnd)) return FALSE;
    LiftCaret();
    Caret = TCaret{Wnd, {0, 0}, Width ? Width : 1, Height ? Height : 16, 1, false};
    return TRUE;
}
BOOL DestroyCaret() {
    LiftCaret();
    Caret = TCaret{};
    return TRUE;
}
BOOL ShowCaret(HWND Wnd) {
    if (!Caret.Wnd || (Wnd && Wnd != Caret.Wnd)) return FALSE;
    if (Caret.HideCount > 0) --Caret.HideCount;
    DropCaret();
    return TRUE;
}
BOOL HideCaret(HWND Wnd) {
    if (!Caret.Wnd || (Wnd && Wnd != Caret.Wnd)) return FALSE;
    LiftCaret();
    ++Caret.HideCount;
    return TRUE;
}
BOOL SetCaretPos(int X, int Y) {
    if (!Caret.Wnd) return FALSE;
    // Set where it already is (an edit places it after each change), a
    // drawn caret is left as it is.
    if (Caret.Pos.X == X && Caret.Pos.Y == Y) {
        DropCaret();
        return TRUE;
    }
    LiftCaret();
    Caret.Pos = {X, Y};
    DropCaret();
    return TRUE;
}
UINT GetCaretBlinkTime() {
    return 530;
}
BOOL GetCaretPos(LPPOINT P) {
    if (!P) return FALSE;
    *P = Caret.Pos;
    return TRUE;
}
