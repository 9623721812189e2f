// A windowed control's frame inside its window's own border: the bevel and
// the border band, both in the non-client area, so that the client area a
// control lays itself out in is what they leave.
//
// From the outside in, along each edge the bevel takes:
//   outer cut  BevelWidth pixels when BevelOuter is not bvNone
//   inner cut  BevelWidth pixels when BevelInner is not bvNone
// (only along the edges in BevelEdges, only when BevelKind is not bkNone);
// then BorderWidth pixels on every side in the control's colour.
// A lowered or raised cut is a one-pixel 3-D line at its outer side and
// the face colour for the rest of its width; a space cut is all face.
#include "platform/vcl/Controls.h"

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>

namespace {

UINT CutStyle(TBevelCut Cut, bool Outer) {
    switch (Cut) {
    case bvLowered:
        return Outer ? BDR_SUNKENOUTER : BDR_SUNKENINNER;
    case bvRaised:
        return Outer ? BDR_RAISEDOUTER : BDR_RAISEDINNER;
    default:
        return 0;
    }
}

// Fills Outer where it is not Inner.
void FillRing(HDC DC, const TRect& Outer, const TRect& Inner, HBRUSH Brush) {
    const TRect Strips[4] = {{Outer.Left, Outer.Top, Outer.Right, Inner.Top},
                             {Outer.Left, Inner.Bottom, Outer.Right, Outer.Bottom},
                             {Outer.Left, Inner.Top, Inner.Left, Inner.Bottom},
                             {Inner.Right, Inner.Top, Outer.Right, Inner.Bottom}};
    for (const TRect& S : Strips)
        if (S.Right > S.Left && S.Bottom > S.Top) FillRect(DC, &S, Brush);
}

TRect Deflated(const TRect& R, TBevelEdges Edges, Integer Size) {
    TRect Result = R;
    if (Edges.Contains(beLeft)) Result.Left += Size;
    if (Edges.Contains(beTop)) Result.Top += Size;
    if (Edges.Contains(beRight)) Result.Right -= Size;
    if (Edges.Contains(beBottom)) Result.Bottom -= Size;
    Result.Right = std::max(Result.Right, Result.Left);
    Result.Bottom = std::max(Result.Bottom, Result.Top);
    return Result;
}

} // namespace

bool TWinControl::HasFrame() const {
    return FBorderWidth > 0 || (FBevelKind != bkNone && (FBevelInner != bvNone || FBevelOuter != bvNone));
}

Integer TWinControl::BevelEdgeSize(TBevelEdge Edge) const {
    if (FBevelKind == bkNone || !FBevelEdges.Contains(Edge)) return 0;
    return (FBevelInner != bvNone ? FBevelWidth : 0) + (FBevelOuter != bvNone ? FBevelWidth : 0);
}

void TWinControl::FrameChanged() {
    if (!FHandle) return;
    SetWindowPos(FHandle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TWinControl::SetBevelEdges(TBevelEdges Value) {
    if (FBevelEdges == Value) return;
    FBevelEdges = Value;
    FrameChanged();
}

void TWinControl::SetBevelInner(TBevelCut Value) {
    if (FBevelInner == Value) return;
    FBevelInner = Value;
    FrameChanged();
}

void TWinControl::SetBevelOuter(TBevelCut Value) {
    if (FBevelOuter == Value) return;
    FBevelOuter = Value;
    FrameChanged();
}

void TWinControl::SetBevelKind(TBevelKind Value) {
    if (FBevelKind == Value) return;
    FBevelKind = Value;
    FrameChanged();
}

void TWinControl::SetBevelWidth(TBevelWidth Value) {
    Value = std::max<TBevelWidth>(Value, 1);
    if (FBevelWidth == Value) return;
    FBevelWidth = Value;
    FrameChanged();
}

void TWinControl::SetBorderWidth(TBorderWidth Value) {
    Value = std::max<TBorderWidth>(Value, 0);
    if (FBorderWidth == Value) return;
    FBorderWidth = Value;
    FrameChanged();
}

void TWinControl::WMNCCalcSize(TMessage& M) {
    DefaultHandler(M);
    auto* P = reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam);
    if (!P || !HasFrame()) return;
    TRect& R = P->rgrc[0];
    R.Left += BevelEdgeSize(beLeft) + FBorderWidth;
    R.Top += BevelEdgeSize(beTop) + FBorderWidth;
    R.Right -= BevelEdgeSize(beRight) + FBorderWidth;
    R.Bottom -= BevelEdgeSize(beBottom) + FBorderWidth;
    R.Right = std::max(R.Right, R.Left);
    R.Bottom = std::max(R.Bottom, R.Top);
}

void TWinControl::WMNCPaint(TMessage& M) {
    DefaultHandler(M);
    if (!FHandle || !HasFrame()) return;
    TRect Window{};
    ::GetWindowRect(FHandle, &Window);
    TPoint Origin{0, 0};
    ::ClientToScreen(FHandle, &Origin);
    TRect Client{};
    ::GetClientRect(FHandle, &Client);
    OffsetRect(&Client, Origin.x - Window.Left, Origin.y - Window.Top);
    TRect Band = Client;
    InflateRect(&Band, FBorderWidth, FBorderWidth);
    TRect Bevel{Band.Left - BevelEdgeSize(beLeft), Band.Top - BevelEdgeSize(beTop),
                Band.Right + BevelEdgeSize(beRight), Band.Bottom + BevelEdgeSize(beBottom)};
    HDC DC = GetWindowDC(FHandle);
    if (!DC) return;
    if (FBevelKind != bkNone) {
        const UINT Edges =
            (FBevelEdges.Contains(beLeft) ? BF_LEFT : 0) | (FBevelEdges.Contains(beTop) ? BF_TOP : 0) |
            (FBevelEdges.Contains(beRight) ? BF_RIGHT : 0) | (FBevelEdges.Contains(beBottom) ? BF_BOTTOM : 0);
        const UINT Kind = FBevelKind == bkFlat ? BF_FLAT : FBevelKind == bkSoft ? BF_SOFT : 0;
        TRect Cut = Bevel;
        for (const bool Outer : {true, false}) {
            const TBevelCut C = Outer ? FBevelOuter : FBevelInner;
            if (C == bvNone) continue;
            const TRect Next = Deflated(Cut, FBevelEdges, FBevelWidth);
            TRect Line = Cut;
            if (const UINT Style = CutStyle(C, Outer)) DrawEdge(DC, &Line, Style, Edges | Kind | BF_ADJUST);
            FillRing(DC, Line, Next, GetSysColorBrush(COLOR_BTNFACE));
            Cut = Next;
        }
    }
    if (FBorderWidth > 0) FillRing(DC, Band, Client, FBrush->GetHandle());
    ReleaseDC(FHandle, DC);
}
