// Scrolling: moving a window's pixels and pending update region with
// ScrollWindowEx, and the scroll-bar state of the standard bars.
#include "platform/win/Windows.h"

#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace WinImpl;

namespace {

// Moves the pixels of the destination region Moved (client coordinates)
// from DX, DY away, row by row. Rows go in the order that reads every
// source row before it is overwritten (from the far side of the move), and
// spans within a row likewise, so overlapping moves need no buffer.
void MovePixels(TSurface& S, const TRegionData& Moved, TPoint Origin, int DX, int DY) {
    // A destination rectangle is cut into one span per row so that the copying order can be chosen
    // across the whole region, not rectangle by rectangle.
    struct TSpan {
        int Y, X1, X2; // surface coordinates of the destination
    };
    std::vector<TSpan> Spans;
    for (const TRect& Q : Moved.GetRects()) {
        // Clips the destination so that both it and its source, DX to the left, stay on the
        // surface. With a width of 100 and DX 10, a destination of 0 to 100 becomes 10 to 100,
        // read from 0 to 90. The row test below does the same for Y.
        const int X1 = std::max({Q.Left + Origin.X, DX, 0});
        const int X2 = std::min({Q.Right + Origin.X, S.Width + DX, S.Width});
        if (X1 >= X2) continue;
        for (int Y = Q.Top + Origin.Y; Y < Q.Bottom + Origin.Y; ++Y)
            if (Y >= 0 && Y < S.Height && Y - DY >= 0 && Y - DY < S.Height) Spans.push_back({Y, X1, X2});
    }
    // With DY 5, row 15 must be read into row 20 before row 10 is written over it, so the lowest
    // row goes first. With DY 0, source and destination share a row and the X order decides; an
    // overlap inside one span is left to memmove.
    std::sort(Spans.begin(), Spans.end(), [DX, DY](const TSpan& A, const TSpan& B) {
        if (A.Y != B.Y) return DY > 0 ? A.Y > B.Y : A.Y < B.Y;
        return DX > 0 ? A.X1 > B.X1 : A.X1 < B.X1;
    });
    for (const TSpan& P : Spans)
        std::memmove(S.Row(P.Y) + P.X1, S.Row(P.Y - DY) + (P.X1 - DX),
                     static_cast<std::size_t>(P.X2 - P.X1) * sizeof(std::uint32_t));
}

} // namespace

// Scrolls in client coordinates: pixels first, then the pending update region, then the children,
// and last the invalidation of what the move left without valid pixels. Returns the kind of that
// uncovered region, or ERROR if the window is not valid or is gone after its children were moved.
int ScrollWindowEx(HWND Wnd, int DX, int DY, LPCRECT Scroll, LPCRECT ClipRect, HRGN UpdateRgn,
                   LPRECT UpdateRect, UINT Flags) {
    TWindow* W = Valid(Wnd);
    if (!W) return ERROR;
    // The caret does not travel with the scrolled pixels.
    bool CaretHere = Caret.Wnd == Wnd && Caret.Drawn;
    if (CaretHere) LiftCaret();
    TRect Client{0, 0, W->Client.Width(), W->Client.Height()};
    TRect Area = Scroll ? *Scroll : Client;
    TRect Clip = ClipRect ? *ClipRect : Client;
    TRect Bound;
    IntersectRect(&Bound, &Area, &Clip);
    TRegionData Vis = VisibleClientRegion(W, false);
    // Only pixels visible now can be a source. Where another window covers the source, the
    // destination drops out of Moved and so ends up in Uncovered.
    TRegionData Source = Vis.IntersectRect(Area).IntersectRect(Clip);
    TRegionData Moved = Source;
    Moved.Offset(DX, DY);
    Moved = Moved.IntersectRect(Bound);
    TPoint Origin;
    // Without a surface no pixels move, but the regions below are still worked out. Origin turns
    // client coordinates into those of the surface.
    if (TSurface* S = SurfaceOf(W, Origin, false)) {
        MovePixels(*S, Moved, Origin, DX, DY);
        TRect Box = Moved.GetBox();
        NoteUnpresented(Root(W), {Box.Left + Origin.X, Box.Top + Origin.Y, Box.Right + Origin.X, Box.Bottom + Origin.Y});
    }
    // The pending update region moves with the pixels.
    TRegionData OldUpdate = W->Update.IntersectRect(Bound);
    if (!OldUpdate.IsEmpty()) {
        // The old place is taken out before the shifted copy is added; otherwise it would stay
        // invalid too. Parts shifted out of the client area are dropped.
        W->Update = W->Update.Subtract(OldUpdate);
        OldUpdate.Offset(DX, DY);
        W->Update = W->Update.Union(OldUpdate.IntersectRect(Client));
        PaintMayBePending = true;
    }
    // In a fully visible client area 50 high, DY -10 moves rows 10 to 50 up to 0 to 40, leaving 40
    // to 50 uncovered.
    TRegionData Uncovered = TRegionData(Bound).Subtract(Moved);
    // The loop runs over a copy of the child list, and looks each handle up again, because moving
    // a child may change the list. With a Scroll rectangle only children touching it move.
    if (Flags & SW_SCROLLCHILDREN)
        for (HWND C : std::vector<HWND>(W->Children)) {
            TWindow* Child = Find(C);
            if (!Child) continue;
            TRect CR = Child->Rect;
            TRect I;
            if (Scroll && !IntersectRect(&I, &CR, &Area)) continue;
            SetWindowPos(C, nullptr, CR.Left + DX, CR.Top + DY, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    // W is looked up afresh because the window may have been destroyed while its children were
    // moved.
    if (!(W = Find(Wnd))) return ERROR;
    if (Flags & SW_INVALIDATE) AddInvalid(W, Uncovered, Flags & SW_ERASE, false);
    if (CaretHere) DropCaret();
    PresentWindow(Wnd);
    if (TRegionObject* R = GdiRegion(UpdateRgn)) R->Data = Uncovered;
    if (UpdateRect) *UpdateRect = Uncovered.GetBox();
    return Uncovered.GetKind();
}

BOOL ScrollWindow(HWND Wnd, int DX, int DY, LPCRECT Scroll, LPCRECT Clip) {
    // Children travel along only when the whole client area scrolls.
    return ScrollWindowEx(Wnd, DX, DY, Scroll, Clip, nullptr, nullptr,
                          SW_INVALIDATE | SW_ERASE | (Scroll ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

// ---------------------------------------------------------- scroll state
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL) {
    TWindow* W = Valid(Wnd);
    if (!W || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return 0;
    SCROLLINFO& S = W->Scroll[Bar];
    // Fields not named in fMask keep their stored values, but page and position are limited again
    // after every call, since a new range can make either too large.
    if (Info->fMask & SIF_RANGE) {
        S.nMin = Info->nMin;
        S.nMax = Info->nMax;
    }
    if (Info->fMask & SIF_PAGE) S.nPage = Info->nPage;
    if (Info->fMask & SIF_POS) S.nPos = Info->nPos;
    int Range = S.nMax - S.nMin + 1;
    if (S.nPage > static_cast<UINT>(std::max(0, Range))) S.nPage = static_cast<UINT>(std::max(0, Range));
    // The last position is the one where the page ends at nMax: with 0 to 99 and a page of 10 it
    // is 90, so 95 becomes 90. The inner max keeps the clamp's bounds in order when nMax is below
    // nMin.
    int MaxPos = S.nMax - std::max(0, static_cast<int>(S.nPage) - 1);
    S.nPos = std::clamp(S.nPos, S.nMin, std::max(S.nMin, MaxPos));
    S.nTrackPos = S.nPos;
    return S.nPos;
}

BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info) {
    TWindow* W = Valid(Wnd);
    if (!W || !Info || (Bar != SB_HORZ && Bar != SB_VERT)) return FALSE;
    const SCROLLINFO& S = W->Scroll[Bar];
    // Only the fields asked for are written; the others keep the caller's values.
    if (Info->fMask & SIF_RANGE) {
        Info->nMin = S.nMin;
        Info->nMax = S.nMax;
    }
    if (Info->fMask & SIF_PAGE) Info->nPage = S.nPage;
    if (Info->fMask & SIF_POS) Info->nPos = S.nPos;
    if (Info->fMask & SIF_TRACKPOS) Info->nTrackPos = S.nTrackPos;
    return TRUE;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw) {
    SCROLLINFO Old{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    // Read before the new position is stored; if the call fails, the zero set above is returned.
    GetScrollInfo(Wnd, Bar, &Old);
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, Pos, 0};
    SetScrollInfo(Wnd, Bar, &S, Redraw);
    return Old.nPos;
}

int GetScrollPos(HWND Wnd, int Bar) {
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(Wnd, Bar, &S) ? S.nPos : 0;
}

BOOL SetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw) {
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_RANGE, Min, Max, 0, 0, 0};
    return SetScrollInfo(Wnd, Bar, &S, Redraw) >= 0;
}

BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    // Any Bar other than SB_HORZ and SB_VERT stands for both bars.
    DWORD Bits = (Bar == SB_HORZ ? WS_HSCROLL : Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL | WS_VSCROLL);
    DWORD New = Show ? (W->Style | Bits) : (W->Style & ~Bits);
    // The frame is recalculated only when a style bit really changes.
    if (New != W->Style) {
        W->Style = New;
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

BOOL GetScrollBarInfo(HWND Wnd, LONG IdObject, SCROLLBARINFO* Info) {
    TWindow* W = Valid(Wnd);
    if (!W || !Info || Info->cbSize != sizeof(SCROLLBARINFO) ||
        (IdObject != OBJID_HSCROLL && IdObject != OBJID_VSCROLL))
        return FALSE;
    bool Horz = IdObject == OBJID_HSCROLL;
    bool Shown = W->Style & (Horz ? WS_HSCROLL : WS_VSCROLL);
    TPoint O = ScreenOrigin(W);
    int SW = GetSystemMetrics(SM_CXVSCROLL), SH = GetSystemMetrics(SM_CYHSCROLL);
    TRect C = W->Client;
    // The bar lies just outside the client rectangle, below it or to its right, and is computed
    // even when hidden; the state then tells the difference.
    Info->rcScrollBar = Horz ? TRect{O.X + C.Left, O.Y + C.Bottom, O.X + C.Right, O.Y + C.Bottom + SH}
                             : TRect{O.X + C.Right, O.Y + C.Top, O.X + C.Right + SW, O.Y + C.Bottom};
    Info->dxyLineButton = Horz ? SH : SW;
    Info->xyThumbTop = Info->dxyLineButton;
    Info->xyThumbBottom = Info->dxyLineButton * 2;
    Info->reserved = 0;
    std::memset(Info->rgstate, 0, sizeof(Info->rgstate));
    if (!Shown) Info->rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    const SCROLLINFO& S = W->Scroll[Horz ? SB_HORZ : SB_VERT];
    // Nothing can scroll when the page holds the whole range: for 0 to 99, a page of 100 disables
    // the bar and one of 99 does not.
    if (S.nMax <= S.nMin || (S.nPage && static_cast<int>(S.nPage) > S.nMax - S.nMin))
        Info->rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
    return TRUE;
}
