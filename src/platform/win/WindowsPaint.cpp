// Painting: device contexts of windows, BeginPaint and EndPaint, update
// regions and their invalidation (children with their parent unless it
// clips them), UpdateWindow and RedrawWindow.
#include "platform/win/Windows.h"

#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>

using namespace WinImpl;


// Works out which pixels of a window can be drawn, hands out device contexts clipped to them, and
// tracks what still needs painting or presenting. Invalid areas gather in a window's Update
// region, in client coordinates, until UpdateWindow sends WM_PAINT and BeginPaint moves the region
// into its DC. Drawing lands in the surface of the top-level window, whose Unpresented box grows
// until PresentWindow sends it to the display. EndPaint must follow BeginPaint, and ReleaseDC must
// follow GetDC, since the closing call frees the DC and presents.
TRegionData WinImpl::VisibleClientRegion(TWindow* W, bool WholeWindow) {
    if (!IsVisibleChain(W)) return {};
    // Everything below is measured from this point, so screen positions have Base subtracted
    // before they meet Vis.
    TPoint Base = WholeWindow ? ScreenOrigin(W) : ClientScreenOrigin(W);
    TRect Own = WholeWindow ? TRect{0, 0, W->Rect.Width(), W->Rect.Height()}
                            : TRect{0, 0, W->Client.Width(), W->Client.Height()};
    TRegionData Vis(Own);
    if (W->WindowRgn) {
        TRegionData R = *W->WindowRgn;
        // The window region counts from the window's corner, a client DC from the client's. With
        // the client at (4, 24), a region starting at (10, 30) starts at (6, 6) here.
        if (!WholeWindow) R.Offset(-W->Client.Left, -W->Client.Top);
        Vis = Vis.Intersect(R);
    }
    if ((W->Style & WS_CLIPCHILDREN) && !WholeWindow)
        for (HWND C : W->Children) {
            TWindow* Child = Find(C);
            if (!Child || !(Child->Style & WS_VISIBLE)) continue;
            // A child with a window region hides only that region: the
            // parent shows through the rest of its rectangle.
            if (Child->WindowRgn) {
                TRegionData CR = *Child->WindowRgn;
                CR.Offset(Child->Rect.Left, Child->Rect.Top);
                Vis = Vis.Subtract(CR);
            } else
                Vis = Vis.Subtract(TRegionData(Child->Rect));
        }
    // Climb: each ancestor's client area bounds it; siblings above clip a
    // window that asks for it.
    for (TWindow* Cur = W; Cur->Parent; Cur = Find(Cur->Parent)) {
        TWindow* Parent = Find(Cur->Parent);
        TPoint PO = ClientScreenOrigin(Parent);
        // With the parent's client at screen (100, 100) and Base at (110, 130), the parent's area
        // starts at (-10, -30).
        TRegionData ParentArea({PO.X - Base.X, PO.Y - Base.Y, PO.X - Base.X + Parent->Client.Width(),
                                PO.Y - Base.Y + Parent->Client.Height()});
        Vis = Vis.Intersect(ParentArea);
        if (Cur->Style & WS_CLIPSIBLINGS) {
            for (HWND S : Parent->Children) {
                // Children are listed topmost first, so stopping at Cur subtracts only the
                // siblings above it.
                if (S == Cur->Handle) break;
                TWindow* Sib = Find(S);
                if (!Sib || !(Sib->Style & WS_VISIBLE)) continue;
                TRegionData SR({PO.X + Sib->Rect.Left - Base.X, PO.Y + Sib->Rect.Top - Base.Y,
                                PO.X + Sib->Rect.Right - Base.X, PO.Y + Sib->Rect.Bottom - Base.Y});
                Vis = Vis.Subtract(SR);
            }
        }
    }
    return Vis;
}

// Only the top-level window's surface is used; a child draws into it at its offset from that
// window's outer corner. Null means there is nothing to draw on.
TSurface* WinImpl::SurfaceOf(TWindow* W, TPoint& OriginInSurface, bool WholeWindow) {
    TWindow* R = Root(W);
    if (!R || !R->Surface) return nullptr;
    TPoint P = WholeWindow ? ScreenOrigin(W) : ClientScreenOrigin(W);
    TPoint RO = ScreenOrigin(R);
    OriginInSurface = {P.X - RO.X, P.Y - RO.Y};
    return R->Surface.get();
}

void WinImpl::NoteUnpresented(TWindow* Top, const TRect& Box) {
    if (!Top || Box.Left >= Box.Right || Box.Top >= Box.Bottom) return;
    TRect& U = Top->Unpresented;
    if (U.Left >= U.Right || U.Top >= U.Bottom) {
        U = Box;
        return;
    }
    // One bounding box is kept, not a region: {0, 0, 10, 10} and {50, 50, 60, 60} become {0, 0,
    // 60, 60}.
    U = {std::min(U.Left, Box.Left), std::min(U.Top, Box.Top), std::max(U.Right, Box.Right),
         std::max(U.Bottom, Box.Bottom)};
}

namespace {
// A DC over a window's pixels; what it draws is noted for the display's
// next present of its top-level window, so that a caret's blink or a typed
// character sends only the pixels they changed.
HDC WindowDC(TWindow* W, bool WholeWindow, const TRegionData* Within) {
    TPoint Origin;
    TSurface* S = SurfaceOf(W, Origin, WholeWindow);
    TRegionData Vis;
    // Without a surface Vis stays empty. BeginPaint passes the update region as Within, so
    // painting cannot touch pixels outside it.
    if (S) Vis = Within ? VisibleClientRegion(W, WholeWindow).Intersect(*Within) : VisibleClientRegion(W, WholeWindow);
    HDC DC = GdiCreateWindowDC(W->Handle, S, Origin, Vis);
    if (TDCObject* D = S ? GdiDC(DC) : nullptr) D->Drawn = &Root(W)->Unpresented;
    return DC;
}
} // namespace

HDC GetDC(HWND Wnd) {
    if (!Wnd) return ScreenDC();
    TWindow* W = Valid(Wnd);
    if (!W) return nullptr;
    return WindowDC(W, false, nullptr);
}

HDC GetWindowDC(HWND Wnd) {
    if (!Wnd) return GetDC(nullptr);
    TWindow* W = Valid(Wnd);
    if (!W) return nullptr;
    return WindowDC(W, true, nullptr);
}

void WinImpl::PresentWindow(HWND Wnd) {
    TWindow* W = Find(Wnd);
    TWindow* R = W ? Root(W) : nullptr;
    if (!R || !R->Surface || !(R->Style & WS_VISIBLE)) return;
    const TRect U = R->Unpresented;
    const TRect Box{std::max<LONG>(U.Left, 0), std::max<LONG>(U.Top, 0), std::min<LONG>(U.Right, R->Surface->Width),
                    std::min<LONG>(U.Bottom, R->Surface->Height)};
    // Cleared before Present and the hook run, so anything drawn during them is noted for the next
    // present. A hidden window returned earlier and keeps its box.
    R->Unpresented = TRect{0, 0, 0, 0};
    if (Box.Left >= Box.Right || Box.Top >= Box.Bottom) return;
    Backend()->Present(R->Handle, *R->Surface, Box);
    if (PresentHook) PresentHook(R->Handle, Box);
}

int ReleaseDC(HWND, HDC DC) {
    TDCObject* D = GdiDC(DC);
    if (!D) return 0;
    if (IsScreenDC(*D)) return ReleaseScreenDC(DC);
    // Read before the DC is freed, as D is not to be used afterwards.
    HWND Wnd = D->Wnd;
    GdiFreeWindowDC(DC);
    if (Wnd) PresentWindow(Wnd);
    return 1;
}

HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint) {
    TWindow* W = Valid(Wnd);
    if (!W || !Paint) return nullptr;
    if (W->NcDirty) {
        // The frame is painted only where the client does not fill the whole window. The
        // WM_NCPAINT handler may destroy the window, hence the new lookup after it.
        W->NcDirty = false;
        if (!(W->Client == TRect{0, 0, W->Rect.Width(), W->Rect.Height()}))
            SendMessageA(Wnd, WM_NCPAINT, 1, 0);
        if (!(W = Find(Wnd))) return nullptr;
    }
    if (Caret.Wnd == Wnd) LiftCaret();
    // The region and the erase flag are taken out before WM_ERASEBKGND is sent. Whatever a handler
    // invalidates from here on therefore counts as new and survives for the next paint.
    TRegionData Update = W->Update;
    bool Erase = W->Erase;
    W->Update.Clear();
    W->Erase = false;
    HDC DC = WindowDC(W, false, &Update);
    *Paint = PAINTSTRUCT{};
    Paint->hdc = DC;
    Paint->rcPaint = Update.GetBox();
    Paint->fErase = FALSE;
    // A handler that returns 0 did not erase, so fErase tells the caller to do it.
    if (Erase) Paint->fErase = SendMessageA(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0) == 0;
    return DC;
}

BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint) {
    if (!Paint) return FALSE;
    GdiFreeWindowDC(Paint->hdc);
    if (Caret.Wnd == Wnd) DropCaret();
    PresentWindow(Wnd);
    return TRUE;
}

void WinImpl::AddInvalid(TWindow* W, const TRegionData& Rgn, bool Erase, bool Children) {
    // With Redraw off the request is dropped for the window and its children, not saved for later.
    if (!W->Redraw) return;
    TRegionData Area = Rgn.IntersectRect({0, 0, W->Client.Width(), W->Client.Height()});
    if (Area.IsEmpty()) return;
    W->Update = W->Update.Union(Area);
    PaintMayBePending = true;
    if (Erase) W->Erase = true;
    // A parent that does not clip its children paints over them: they are
    // invalidated with it.
    if (!Children && (W->Style & WS_CLIPCHILDREN)) return;
    for (HWND C : W->Children) {
        TWindow* Child = Find(C);
        if (!Child || !(Child->Style & WS_VISIBLE)) continue;
        TRegionData Sub = Area;
        // From the parent's client coordinates to the child's. For a child at (20, 10) whose
        // client starts at (2, 2), {0, 0, 100, 50} becomes {-22, -12, 78, 38}, which the recursive
        // call cuts to the child's client area.
        Sub.Offset(-(Child->Rect.Left + Child->Client.Left), -(Child->Rect.Top + Child->Client.Top));
        AddInvalid(Child, Sub, Erase, Children);
    }
}

// Only sets flags; the frame is painted when the window next goes through BeginPaint.
void WinImpl::MarkFramesDirty(TWindow* W, bool Children) {
    if (!W->Redraw) return;
    W->NcDirty = true;
    if (!Children) return;
    for (HWND C : W->Children)
        if (TWindow* Child = Find(C); Child && (Child->Style & WS_VISIBLE)) MarkFramesDirty(Child, true);
}

BOOL InvalidateRect(HWND Wnd, LPCRECT R, BOOL Erase) {
    if (!Wnd) {
        for (HWND H : TopLevels)
            InvalidateRect(H, R, Erase);
        return TRUE;
    }
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    TRect Area = R ? *R : TRect{0, 0, W->Client.Width(), W->Client.Height()};
    AddInvalid(W, TRegionData(Area), Erase, false);
    return TRUE;
}

BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return InvalidateRect(Wnd, nullptr, Erase);
    AddInvalid(W, R->Data, Erase, false);
    return TRUE;
}

namespace {
// The caret's steps held for a paint that validating took away go to the
// display now.
void PresentHeldCaret(HWND Wnd) {
    if (Caret.Wnd == Wnd) PresentWindow(Wnd);
}
} // namespace

BOOL ValidateRect(HWND Wnd, LPCRECT R) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    if (!R) {
        W->Update.Clear();
        W->Erase = false;
    } else {
        // The erase flag stays set, since part of the area may still be waiting.
        W->Update = W->Update.Subtract(TRegionData(*R));
    }
    PresentHeldCaret(Wnd);
    return TRUE;
}

BOOL ValidateRgn(HWND Wnd, HRGN Rgn) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    TRegionObject* R = GdiRegion(Rgn);
    if (!R) return ValidateRect(Wnd, nullptr);
    W->Update = W->Update.Subtract(R->Data);
    PresentHeldCaret(Wnd);
    return TRUE;
}

BOOL GetUpdateRect(HWND Wnd, LPRECT R, BOOL Erase) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    if (R) *R = W->Update.GetBox();
    if (Erase && W->Erase && !W->Update.IsEmpty()) {
        // Cleared first, so a later BeginPaint does not erase the same area again unless something
        // sets the flag anew.
        W->Erase = false;
        HDC DC = GetDC(Wnd);
        SendMessageA(Wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
        ReleaseDC(Wnd, DC);
    }
    // The erase handler may have destroyed the window, so W is looked up again.
    W = Find(Wnd);
    return W && !W->Update.IsEmpty();
}

int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL) {
    TWindow* W = Valid(Wnd);
    TRegionObject* R = GdiRegion(Rgn);
    if (!W || !R) return ERROR;
    R->Data = W->Update;
    return R->Data.GetKind();
}

BOOL UpdateWindow(HWND Wnd) {
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    if (!W->Update.IsEmpty() && IsVisibleChain(W)) SendMessageA(Wnd, WM_PAINT, 0, 0);
    // Children with pending paint follow their parent.
    if (!(W = Find(Wnd))) return TRUE;
    // A copy, because paint handlers may add or remove children during the loop.
    std::vector<HWND> Children = W->Children;
    for (HWND C : Children)
        if (IsWindow(C)) UpdateWindow(C);
    return TRUE;
}

BOOL RedrawWindow(HWND Wnd, LPCRECT R, HRGN Rgn, UINT Flags) {
    if (!Wnd) {
        // Copied because RDW_UPDATENOW runs paint handlers, which may change TopLevels.
        for (HWND H : std::vector<HWND>(TopLevels))
            RedrawWindow(H, R, Rgn, Flags);
        return TRUE;
    }
    TWindow* W = Valid(Wnd);
    if (!W) return FALSE;
    TRegionData Area;
    if (TRegionObject* RO = GdiRegion(Rgn))
        Area = RO->Data;
    else
        Area = TRegionData(R ? *R : TRect{0, 0, W->Client.Width(), W->Client.Height()});
    // The flags are worked through in this order so that the update at the end paints what this
    // same call invalidated, less what it validated.
    if (Flags & RDW_INVALIDATE) AddInvalid(W, Area, Flags & RDW_ERASE, Flags & RDW_ALLCHILDREN);
    if ((Flags & RDW_INVALIDATE) && (Flags & RDW_FRAME)) MarkFramesDirty(W, Flags & RDW_ALLCHILDREN);
    if (Flags & RDW_VALIDATE) {
        W->Update = W->Update.Subtract(Area);
        if (Flags & RDW_NOERASE) W->Erase = false;
        PresentHeldCaret(Wnd);
    }
    if (Flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(Wnd);
    return TRUE;
}

BOOL LockWindowUpdate(HWND) {
    return TRUE;
}
