// The default window procedure: frames and hit testing, erasing and
// printing, cursors, activation, text, sizing messages, system commands and
// the modal move/size loop.
#include "platform/win/Windows.h"

#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cstring>

using namespace WinImpl;

namespace {
// The classic frame: a raised edge (thick frames get a face-coloured band
// inside it), and a caption bar in the active or inactive colour with the
// title in bold.
void PaintFrame(HWND Wnd) {
    TWindow* W = Find(Wnd);
    if (!W) return;
    // This DC covers the frame as well as the client area, so R is built from the window's size at
    // 0,0 and not from its position in the parent.
    HDC DC = GetWindowDC(Wnd);
    TRect R{0, 0, W->Rect.Width(), W->Rect.Height()};
    int B = BorderWidth(W->Style, W->ExStyle);
    // What is left of the border once the inner client or static edge is taken off. A border of 5
    // with WS_EX_CLIENTEDGE gives 3: two pixels of raised edge and one face-coloured ring from the
    // loop below.
    int Edge = B - ((W->ExStyle & WS_EX_CLIENTEDGE) ? 2 : 0) - ((W->ExStyle & WS_EX_STATICEDGE) ? 1 : 0);
    if (Edge == 1) {
        FrameRect(DC, &R, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&R, -1, -1);
    } else if (Edge >= 2) {
        // BF_ADJUST shrinks R past the edge just drawn, so each later part lands inside the one
        // before it.
        DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
        for (int I = 2; I < Edge; ++I) {
            FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&R, -1, -1);
        }
    }
    if (int CH = CaptionHeight(W->Style, W->ExStyle)) {
        // ActiveLook is what the last WM_NCACTIVATE left behind; being the active window is enough
        // by itself.
        bool Active = W->ActiveLook || ActiveWnd == Wnd;
        // The bar leaves the last row of the caption height to a face-coloured line: a height of
        // 19 gives 18 rows of bar and 1 of line.
        TRect Caption{R.Left, R.Top, R.Right, R.Top + CH - 1};
        FillRect(DC, &Caption, GetSysColorBrush(Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        TRect Line{R.Left, R.Top + CH - 1, R.Right, R.Top + CH};
        FillRect(DC, &Line, GetSysColorBrush(COLOR_BTNFACE));
        // A negative height asks for a character height of 11 rather than a cell height.
        HFONT Font = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
        HGDIOBJ Old = SelectObject(DC, Font);
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, GetSysColor(Active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        TRect Text{Caption.Left + 4, Caption.Top, Caption.Right - 4, Caption.Bottom};
        DrawTextA(DC, W->Text.c_str(), -1, &Text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The old font goes back first, because a font still selected into a DC must not be
        // deleted.
        SelectObject(DC, Old);
        DeleteObject(Font);
        // The sunken edge below then frames the client area alone, not the caption.
        R.Top += CH;
    }
    if (W->ExStyle & WS_EX_CLIENTEDGE)
        DrawEdge(DC, &R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else if (W->ExStyle & WS_EX_STATICEDGE)
        DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    ReleaseDC(Wnd, DC);
}

// Moves (Kind SC_MOVE) or sizes (SC_SIZE, Edge 1..8 = left, right, top,
// top-left, top-right, bottom, bottom-left, bottom-right) a window with the
// mouse until the button is released or Esc restores the start.
void MoveSizeLoop(HWND Wnd, UINT Kind, int Edge) {
    TRect Start;
    if (!GetWindowRect(Wnd, &Start)) return;
    TWindow* W = Find(Wnd);
    // SetWindowPos takes a child's position relative to its parent. With the parent's client
    // origin at 100,50 on the screen, a child at 130,90 starts from 30,40.
    if (W->Parent) {
        TPoint P = Start.TopLeft();
        ScreenToClient(W->Parent, &P);
        Start = {P.X, P.Y, P.X + Start.Width(), P.Y + Start.Height()};
    }
    // Where the press was taken from the queue: the pointer may have moved
    // on since (input queued behind the press).
    const DWORD Pressed = GetMessagePos();
    const TPoint Anchor{GET_X_LPARAM(Pressed), GET_Y_LPARAM(Pressed)};
    // Capture comes before the first message is sent, as the loop below runs only while this
    // window holds it.
    SetCapture(Wnd);
    SendMessageA(Wnd, WM_ENTERSIZEMOVE, 0, 0);
    MSG M;
    while (GetCapture() == Wnd && GetMessageA(&M, nullptr, 0, 0)) {
        if (M.message == WM_KEYDOWN && M.wParam == VK_ESCAPE) {
            SetWindowPos(Wnd, nullptr, Start.Left, Start.Top, Start.Width(), Start.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        if (M.message == WM_LBUTTONUP || M.message == WM_NCLBUTTONUP) break;
        // Everything but mouse moves is dispatched as usual, so painting and timers go on during
        // the drag.
        if (M.message != WM_MOUSEMOVE && M.message != WM_NCMOUSEMOVE) {
            TranslateMessage(&M);
            DispatchMessageA(&M);
            continue;
        }
        // The offset is the whole way from the press and is applied to Start, not to the last
        // rectangle, so a clamped step leaves no error in the next one.
        int DX = M.pt.X - Anchor.X, DY = M.pt.Y - Anchor.Y;
        TRect R = Start;
        if (Kind == SC_MOVE) {
            OffsetRect(&R, DX, DY);
        } else {
            // A corner sets two flags: Edge 4 moves Left and Top together.
            bool Left = Edge == 1 || Edge == 4 || Edge == 7, Right = Edge == 2 || Edge == 5 || Edge == 8;
            bool Top = Edge == 3 || Edge == 4 || Edge == 5, Bottom = Edge == 6 || Edge == 7 || Edge == 8;
            MINMAXINFO MM{};
            // The window is asked at every step, so limits set by its own procedure apply.
            SendMessageA(Wnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&MM));
            // The clamp holds the dragged side and leaves the opposite one fixed. With left 100,
            // right 300, a minimum of 120 and DX 150, the left side stops at min(250, 180) = 180.
            if (Left) R.Left = std::min(R.Left + DX, R.Right - MM.ptMinTrackSize.X);
            if (Right) R.Right = std::max(R.Right + DX, R.Left + MM.ptMinTrackSize.X);
            if (Top) R.Top = std::min(R.Top + DY, R.Bottom - MM.ptMinTrackSize.Y);
            if (Bottom) R.Bottom = std::max(R.Bottom + DY, R.Top + MM.ptMinTrackSize.Y);
        }
        // The handler of the message just sent may have destroyed the window.
        if (!IsWindow(Wnd)) return;
        SetWindowPos(Wnd, nullptr, R.Left, R.Top, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (IsWindow(Wnd)) {
        // Capture may have gone to another window meanwhile, which must keep it.
        if (GetCapture() == Wnd) ReleaseCapture();
        SendMessageA(Wnd, WM_EXITSIZEMOVE, 0, 0);
    }
}
} // namespace

// ---------------------------------------------------------- DefWindowProc
LRESULT DefWindowProcA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Found once for all cases. A case that sends messages and needs W afterwards looks it up
    // again, because a handler may have destroyed the window.
    TWindow* W = Find(Wnd);
    if (!W) return 0;
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCCALCSIZE: {
        auto* P = reinterpret_cast<NCCALCSIZE_PARAMS*>(LParam);
        if (!P) return 0;
        TRect R = P->rgrc[0];
        // The client area is worked out for a window at 0,0 and then shifted back. A 200 by 100
        // window at 50,40 with client 4,23 to 196,96 yields 54,63 to 246,136.
        TRect C = DefaultClient(W, {0, 0, R.Width(), R.Height()});
        P->rgrc[0] = {R.Left + C.Left, R.Top + C.Top, R.Left + C.Right, R.Top + C.Bottom};
        return 0;
    }
    case WM_NCHITTEST: {
        TPoint P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        TPoint O = ScreenOrigin(W);
        // Relative to the window's corner, the same coordinates that W->Client uses.
        TPoint L{P.X - O.X, P.Y - O.Y};
        if (L.X < 0 || L.Y < 0 || L.X >= W->Rect.Width() || L.Y >= W->Rect.Height()) return HTNOWHERE;
        if (PtInRect(&W->Client, L)) return HTCLIENT;
        TRect C = W->Client;
        // The scroll bars lie outside the client area, to its right and below it. The corner where
        // they meet matches neither test and falls through to the border tests.
        if ((W->Style & WS_VSCROLL) && L.X >= C.Right && L.Y >= C.Top && L.Y < C.Bottom) return HTVSCROLL;
        if ((W->Style & WS_HSCROLL) && L.Y >= C.Bottom && L.X >= C.Left && L.X < C.Right) return HTHSCROLL;
        int B = BorderWidth(W->Style, W->ExStyle);
        if (W->Style & WS_THICKFRAME) {
            bool Left = L.X < B, Right = L.X >= W->Rect.Width() - B, Top = L.Y < B,
                 Bottom = L.Y >= W->Rect.Height() - B;
            // Corners are tested before sides, since a corner point satisfies two of the flags:
            // with B = 4, the point 2,2 is both Left and Top.
            if (Top && Left) return HTTOPLEFT;
            if (Top && Right) return HTTOPRIGHT;
            if (Bottom && Left) return HTBOTTOMLEFT;
            if (Bottom && Right) return HTBOTTOMRIGHT;
            if (Left) return HTLEFT;
            if (Right) return HTRIGHT;
            if (Top) return HTTOP;
            if (Bottom) return HTBOTTOM;
        }
        if (CaptionHeight(W->Style, W->ExStyle) && L.Y >= B && L.Y < B + CaptionHeight(W->Style, W->ExStyle))
            return HTCAPTION;
        // Not one of the sizing codes, so a press here starts no drag in WM_NCLBUTTONDOWN.
        return HTBORDER;
    }
    case WM_ERASEBKGND: {
        HBRUSH Brush = W->Class->Cls.hbrBackground;
        // 0 tells the sender that the background was not erased.
        if (!Brush) return 0;
        TRect R{0, 0, W->Client.Width(), W->Client.Height()};
        FillRect(reinterpret_cast<HDC>(WParam), &R, Brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT PS;
        // Nothing is drawn, but the pair validates the update region; without it WM_PAINT would
        // keep coming back.
        BeginPaint(Wnd, &PS);
        EndPaint(Wnd, &PS);
        return 0;
    }
    case WM_PRINT: {
        HDC DC = reinterpret_cast<HDC>(WParam);
        if ((LParam & PRF_CHECKVISIBLE) && !IsWindowVisible(Wnd)) return 0;
        if (LParam & PRF_NONCLIENT) SendMessageA(Wnd, WM_NCPAINT, 1, 0);
        if (LParam & PRF_ERASEBKGND) SendMessageA(Wnd, WM_ERASEBKGND, WParam, 0);
        if (LParam & PRF_CLIENT) SendMessageA(Wnd, WM_PRINTCLIENT, WParam, LParam);
        // The messages above may have destroyed the window, hence the new lookup. The children are
        // walked backwards so that the first in the list is drawn last, over its siblings.
        if ((LParam & PRF_CHILDREN) && (W = Find(Wnd)))
            for (auto It = W->Children.rbegin(); It != W->Children.rend(); ++It) {
                TWindow* C = Find(*It);
                if (!C || !(C->Style & WS_VISIBLE)) continue;
                int Saved = SaveDC(DC);
                // Moving the origin by minus the child's position puts its 0,0 at that position: a
                // child at 30,40 draws from 30,40. SaveDC and RestoreDC keep the shift from adding
                // up over the siblings.
                OffsetWindowOrgEx(DC, -(C->Rect.Left), -(C->Rect.Top), nullptr);
                // LParam still carries PRF_CHILDREN, so a child with this default handling prints
                // its own children in turn.
                SendMessageA(*It, WM_PRINT, WParam, LParam | PRF_NONCLIENT | PRF_ERASEBKGND | PRF_CLIENT);
                RestoreDC(DC, Saved);
            }
        return 0;
    }
    case WM_SETCURSOR: {
        // The parent is asked first and a nonzero answer ends the matter, which lets a container
        // override the cursor of its children.
        if (W->Parent && SendMessageA(W->Parent, WM_SETCURSOR, WParam, LParam)) return TRUE;
        if (LOWORD(static_cast<DWORD_PTR>(LParam)) == HTCLIENT && (W = Find(Wnd)) && W->Class->Cls.hCursor)
            SetCursor(W->Class->Cls.hCursor);
        else if (LOWORD(static_cast<DWORD_PTR>(LParam)) != HTCLIENT)
            SetCursor(IDC_ARROW);
        // FALSE lets a child that asked this window as its parent go on to set its own cursor,
        // replacing any set here.
        return FALSE;
    }
    case WM_MOUSEACTIVATE:
        if (W->Parent) {
            LRESULT R = SendMessageA(W->Parent, WM_MOUSEACTIVATE, WParam, LParam);
            // A nonzero answer from the parent decides; otherwise the click activates.
            if (R) return R;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // The low word holds the activation state and the high word is nonzero for a minimized
        // window, which gets no focus.
        if (LOWORD(WParam) != WA_INACTIVE && !HIWORD(WParam)) SetFocus(Wnd);
        return 0;
    // WS_CAPTION consists of two style bits, so both are compared; a window with a plain border
    // has just one of them. ActiveLook is stored before WM_NCPAINT is sent, because PaintFrame
    // reads it during that call.
    case WM_NCACTIVATE:
        // The caption changes colour at once.
        if ((W->Style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(Wnd)) {
            W->ActiveLook = WParam != 0;
            SendMessageA(Wnd, WM_NCPAINT, 1, 0);
        }
        return TRUE;
    case WM_NCPAINT:
        PaintFrame(Wnd);
        return 0;
    case WM_CLOSE:
        DestroyWindow(Wnd);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_GETTEXT: {
        auto* Buffer = reinterpret_cast<char*>(LParam);
        // The zero check also keeps WParam - 1 below from wrapping round to a huge count.
        if (!Buffer || WParam == 0) return 0;
        // WParam counts the terminator: a size of 5 with the text "Window" copies "Wind", ends it
        // with a zero and returns 4.
        std::size_t N = std::min<std::size_t>(WParam - 1, W->Text.size());
        std::memcpy(Buffer, W->Text.data(), N);
        Buffer[N] = 0;
        return static_cast<LRESULT>(N);
    }
    case WM_GETTEXTLENGTH:
        // Without the terminator, so a buffer for WM_GETTEXT needs one character more.
        return static_cast<LRESULT>(W->Text.size());
    case WM_SETTEXT:
        W->Text = LParam ? reinterpret_cast<const char*>(LParam) : "";
        if (W->Surface) Backend()->WindowTitle(Wnd, W->Text);
        if ((W->Style & WS_CAPTION) == WS_CAPTION && IsWindowVisible(Wnd))
            SendMessageA(Wnd, WM_NCPAINT, 1, 0);
        return TRUE;
    case WM_RBUTTONUP: {
        TPoint P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
        // The button message carries client coordinates, WM_CONTEXTMENU screen coordinates.
        ClientToScreen(Wnd, &P);
        SendMessageA(Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Wnd), PointToLParam(P.X, P.Y));
        return 0;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
        // Climbs one parent at a time until a procedure handles the message or a window without a
        // parent is reached.
        if (W->Parent) return SendMessageA(W->Parent, Msg, WParam, LParam);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        auto* WP = reinterpret_cast<WINDOWPOS*>(LParam);
        if (!WP) return 0;
        // WM_MOVE reports the corner of the client area, not of the window: a window at 30,40 with
        // its client at 4,23 sends 34,63.
        if (!(WP->flags & SWP_NOMOVE))
            SendMessageA(Wnd, WM_MOVE, 0,
                         PointToLParam(W->Rect.Left + W->Client.Left, W->Rect.Top + W->Client.Top));
        // The WM_MOVE handler may have destroyed the window, and W is read again below.
        if (!(W = Find(Wnd))) return 0;
        // A frame change can alter the client size while the outer size stays the same, so it
        // sends WM_SIZE too.
        if (!(WP->flags & SWP_NOSIZE) || (WP->flags & SWP_FRAMECHANGED)) {
            WPARAM Kind = W->ShowState == SW_SHOWMAXIMIZED   ? SIZE_MAXIMIZED
                          : W->ShowState == SW_SHOWMINIMIZED ? SIZE_MINIMIZED
                                                             : SIZE_RESTORED;
            SendMessageA(
                Wnd, WM_SIZE, Kind,
                MAKELPARAM(static_cast<WORD>(W->Client.Width()), static_cast<WORD>(W->Client.Height())));
        }
        return 0;
    }
    case WM_GETMINMAXINFO: {
        auto* MM = reinterpret_cast<MINMAXINFO*>(LParam);
        if (!MM) return 0;
        TRect Work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &Work, 0);
        MM->ptMaxSize = {Work.Width(), Work.Height()};
        MM->ptMaxPosition = {Work.Left, Work.Top};
        // The move/size loop takes its lower limits from here unless the window's own procedure
        // changes them.
        MM->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        MM->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits carry a detail of the command and are masked off to find it: SC_SIZE |
        // 4 selects SC_SIZE and passes 4 as the edge.
        switch (WParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(Wnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(Wnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(Wnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(Wnd, SW_RESTORE);
            return 0;
        case SC_MOVE:
        case SC_SIZE:
            MoveSizeLoop(Wnd, static_cast<UINT>(WParam & 0xFFF0), static_cast<int>(WParam & 0xF));
            return 0;
        default:
            return 0;
        }
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is held. The command goes to the root window, so Alt+F4 in a
        // child control closes the whole top-level window.
        if (WParam == VK_F4 && (LParam & (1 << 29)))
            SendMessageA(Root(W)->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_CANCELMODE:
        // Also ends a running move/size loop, whose condition is the capture.
        if (CaptureWnd == Wnd) ReleaseCapture();
        return 0;
    case WM_SETREDRAW:
        W->Redraw = WParam != 0;
        PaintMayBePending = true;
        return 0;
    case WM_NCLBUTTONDOWN:
        // The caption moves the window and the borders size it, also for a
        // borderless window whose WM_NCHITTEST answers so.
        if (WParam == HTCLOSE) SendMessageA(Wnd, WM_SYSCOMMAND, SC_CLOSE, LParam);
        if (WParam == HTCAPTION) SendMessageA(Wnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, LParam);
        // The hit codes from HTLEFT to HTBOTTOMRIGHT are consecutive and in the order of the
        // loop's edges: HTTOPLEFT (13) less HTLEFT (10) plus 1 gives edge 4.
        if (WParam >= static_cast<WPARAM>(HTLEFT) && WParam <= static_cast<WPARAM>(HTBOTTOMRIGHT))
            SendMessageA(Wnd, WM_SYSCOMMAND, SC_SIZE | (WParam - HTLEFT + 1), LParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // Without a maximize box a double click on the caption does nothing.
        if (WParam == HTCAPTION && (W->Style & WS_MAXIMIZEBOX))
            SendMessageA(Wnd, WM_SYSCOMMAND, IsZoomed(Wnd) ? SC_RESTORE : SC_MAXIMIZE, LParam);
        return 0;
    default:
        return 0;
    }
}
