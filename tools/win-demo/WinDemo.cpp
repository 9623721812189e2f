// Opens a window that draws lines, shapes, regions, a bitmap copy and text,
// and answers clicks by marking the point. Options: see common/DemoOptions.h.
#include "common/DemoOptions.h"
#include "platform/rtl/Ticks.h"
#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Click points in client coordinates. WM_LBUTTONDOWN appends here and Paint redraws the whole
// list, so the marks survive a repaint.
std::vector<TPoint> Clicks;
// Set once the first WM_PAINT has finished; the loop in main takes no snapshot before that.
bool Painted = false;

// Redraws the whole scene from nothing but Clicks. Each object selected into a DC is swapped out
// again before it is deleted, because GDI does not delete a pen, brush, font or bitmap properly
// while it is selected.
void Paint(HDC DC, const TRect& Client) {
    FillRect(DC, &Client, GetSysColorBrush(COLOR_BTNFACE));
    // Pen styles.
    const UINT Styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
    SetBkMode(DC, TRANSPARENT);
    for (int I = 0; I < 5; ++I) {
        HPEN P = CreatePen(static_cast<int>(Styles[I]), 1, RGB(0, 0, 128));
        HGDIOBJ Old = SelectObject(DC, P);
        // The five lines sit 6 pixels apart, at y = 10, 16, 22, 28 and 34.
        MoveToEx(DC, 10, 10 + I * 6, nullptr);
        LineTo(DC, 150, 10 + I * 6);
        SelectObject(DC, Old);
        DeleteObject(P);
    }
    // Filled shapes.
    HBRUSH Red = CreateSolidBrush(RGB(220, 40, 40)), Green = CreateSolidBrush(RGB(40, 160, 60));
    HBRUSH Hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 200));
    HGDIOBJ OldBrush = SelectObject(DC, Red);
    Rectangle(DC, 10, 50, 70, 100);
    SelectObject(DC, Green);
    Ellipse(DC, 80, 50, 150, 100);
    SelectObject(DC, Hatch);
    RoundRect(DC, 160, 50, 230, 100, 16, 16);
    TPoint Star[] = {{270, 45}, {290, 100}, {240, 65}, {300, 65}, {250, 100}};
    // The star's outline crosses itself. WINDING fills the middle as well, where the alternate
    // mode would leave it empty.
    SetPolyFillMode(DC, WINDING);
    SelectObject(DC, Red);
    Polygon(DC, Star, 5);
    SelectObject(DC, OldBrush);
    // Region algebra: a ring.
    HRGN Outer = CreateEllipticRgn(320, 45, 390, 105), Inner = CreateEllipticRgn(340, 60, 370, 90);
    // Outer is both a source and the destination, so from here on it holds the ring; Inner is only
    // read.
    CombineRgn(Outer, Outer, Inner, RGN_DIFF);
    FillRgn(DC, Outer, Green);
    FrameRgn(DC, Outer, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
    DeleteObject(Outer);
    DeleteObject(Inner);
    // Edges and a focus rectangle.
    TRect E{10, 110, 120, 140};
    // BF_ADJUST shrinks the rectangle to the area inside the edge, so the focus rectangle below
    // lands within the border. S is treated the same way before its fill and its text.
    DrawEdge(DC, &E, EDGE_RAISED, BF_RECT | BF_ADJUST);
    DrawFocusRect(DC, &E);
    TRect S{130, 110, 240, 140};
    DrawEdge(DC, &S, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(DC, &S, GetSysColorBrush(COLOR_WINDOW));
    // Text: a few faces and DrawText flags.
    HFONT Sans = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HFONT Bold = CreateFont(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HFONT Mono = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New");
    HGDIOBJ OldFont = SelectObject(DC, Sans);
    SetTextColor(DC, RGB(0, 0, 0));
    DrawTextA(DC, "Sunken &edit", -1, &S, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    TRect Wrap{260, 110, 390, 170};
    DrawTextA(DC, "Word-wrapped text that runs over more than one line.", -1, &Wrap, DT_WORDBREAK);
    SelectObject(DC, Bold);
    SetTextColor(DC, RGB(10, 36, 106));
    TextOutA(DC, 10, 150, "Keldro window layer", 19);
    SelectObject(DC, Mono);
    SetTextColor(DC, RGB(90, 90, 90));
    TRect Path{10, 175, 250, 190};
    DrawTextA(DC, "C:\\Program Files\\Keldro\\Patterns\\archive.ptrn", -1, &Path,
              DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_NOPREFIX);
    SelectObject(DC, OldFont);
    DeleteObject(Sans);
    DeleteObject(Bold);
    DeleteObject(Mono);
    // An off-screen bitmap copied with a raster operation.
    HDC Mem = CreateCompatibleDC(DC);
    // Made compatible with DC, not Mem: a new memory DC holds a 1x1 monochrome bitmap, so a bitmap
    // matched to it would lose the red.
    HBITMAP B = CreateCompatibleBitmap(DC, 40, 20);
    HGDIOBJ OldB = SelectObject(Mem, B);
    TRect BR{0, 0, 40, 20};
    FillRect(Mem, &BR, Red);
    TRect Half{20, 0, 40, 20};
    FillRect(Mem, &Half, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BitBlt(DC, 300, 175, 40, 20, Mem, 0, 0, SRCCOPY);
    // Inverts the source: the red half (220, 40, 40) comes out as (35, 215, 215) and the white
    // half as black.
    BitBlt(DC, 345, 175, 40, 20, Mem, 0, 0, NOTSRCCOPY);
    SelectObject(Mem, OldB);
    DeleteObject(B);
    DeleteDC(Mem);
    DeleteObject(Red);
    DeleteObject(Green);
    DeleteObject(Hatch);
    // The clicks so far.
    for (const TPoint& P : Clicks) {
        // LineTo leaves out its end point, so -4 to +5 draws nine pixels centred on the click.
        MoveToEx(DC, P.X - 4, P.Y, nullptr);
        LineTo(DC, P.X + 5, P.Y);
        MoveToEx(DC, P.X, P.Y - 4, nullptr);
        LineTo(DC, P.X, P.Y + 5);
    }
}

LRESULT DemoProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_PAINT: {
        PAINTSTRUCT PS;
        // BeginPaint validates the update region; without it WM_PAINT would keep coming.
        HDC DC = BeginPaint(Wnd, &PS);
        TRect Client;
        GetClientRect(Wnd, &Client);
        Paint(DC, Client);
        EndPaint(Wnd, &PS);
        Painted = true;
        return 0;
    }
    case WM_LBUTTONDOWN:
        Clicks.push_back({GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)});
        // FALSE skips the background erase, since Paint fills the client area itself.
        InvalidateRect(Wnd, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        if (WParam == VK_ESCAPE) DestroyWindow(Wnd);
        return 0;
    case WM_DESTROY:
        // Ends the loop in main; every way of closing the window comes through here.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(Wnd, Msg, WParam, LParam);
    }
}

} // namespace

int main(int Argc, char** Argv) {
    TDemoOptions Options;
    // A negative status means carry on; zero or more is the exit code.
    if (const int Status = ParseDemoOptions(Argc, Argv, Options); Status >= 0) return Status;
    const char* Snapshot = Options.Snapshot;
    const int Seconds = Options.Seconds;
    ChooseWinBackend();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("backend: %s\n", IsX11Backend() ? "X11" : "headless");
    WNDCLASSA C{};
    C.style = CS_DBLCLKS;
    C.lpfnWndProc = DemoProc;
    // A class brush may be given as a system colour index plus one, which keeps index 0 distinct
    // from null.
    C.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
    C.lpszClassName = "KeldroWinDemo";
    RegisterClassA(&C);
    HWND W = CreateWindowExA(0, "KeldroWinDemo", "Keldro window layer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60,
                             60, 420, 240, nullptr, nullptr, nullptr, nullptr);
    if (!W) return 1;
    // Without a display nobody could close the window: paint it and end.
    if (Seconds <= 0 && !Snapshot && !IsX11Backend()) {
        std::printf("no display: the window was shown and closed\n");
        // Paints at once, without the message loop. DestroyWindow then posts the quit message, so
        // the loop below still runs but ends.
        UpdateWindow(W);
        DestroyWindow(W);
    }
    if (Seconds > 0)
        SetTimer(W, 1, static_cast<UINT>(Seconds) * 1000,
                 [](HWND H, UINT, UINT_PTR, DWORD) { DestroyWindow(H); });
    // Keeps the loop turning while a snapshot is waited for.
    if (Snapshot) SetTimer(W, 2, 100, nullptr);
    UInt64 Start = GetTickCount64();
    MSG M;
    while (GetMessageA(&M, nullptr, 0, 0)) {
        TranslateMessage(&M);
        DispatchMessageA(&M);
        // Tested only after a message is dispatched, hence the 100 ms timer. The wait must exceed
        // 300 ms, so it usually passes around the fourth tick.
        if (Snapshot && Painted && GetTickCount64() - Start > 300) {
            bool Ok = SaveWindowPng(W, Snapshot);
            std::printf("snapshot %s: %s\n", Snapshot, Ok ? "written" : "failed");
            DestroyWindow(W);
            // Stops a second snapshot while the remaining messages are drained.
            Snapshot = nullptr;
        }
    }
    return static_cast<int>(M.wParam);
}
