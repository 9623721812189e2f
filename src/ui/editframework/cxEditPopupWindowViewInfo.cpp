/*
 * Lays out and paints the frame around a popup's client area. Calculate turns Bounds and the style
 * fields into the client, sizing, grip and close button rectangles; Paint reads them, so layout
 * has to run again before painting when its inputs change. Both work in window coordinates
 * starting at 0,0. The class's methods forward to free functions, which call back through
 * GetBorderExtent, GetSysPanelHeight and DrawPopupBorder, so an override takes part in the whole.
 * The panel's own rectangle is not stored but derived from ClientRect each time.
 */
#include "ui/editframework/cxEditPopupWindowViewInfo.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxRegion.h"
#include "ui/foundation/dxThemeManager.h"

#include <algorithm>
#include <memory>

namespace {

// Theme numbers of the Window and ScrollBar classes.
constexpr int WP_SMALLCLOSEBUTTON = 19;
constexpr int SBP_SIZEBOX = 10, SZB_RIGHTALIGN = 1;
// Pixels of shadow at the right and bottom. The border extent reserves them, and the sizing
// region, the painting and the window region take them off again, so all must use the same number.
constexpr int ShadowSize = 3;

bool IsTopCorner(TcxPopupSizeGripCorner C) {
    return C == sgcTopLeft || C == sgcTopRight;
}

bool IsLeftCorner(TcxPopupSizeGripCorner C) {
    return C == sgcTopLeft || C == sgcBottomLeft;
}

TRect Inflated(const TRect& R, int D) {
    return TRect{R.Left - D, R.Top - D, R.Right + D, R.Bottom + D};
}

int ThemedPartHeight(TdxThemedObjectKind Kind, int Part, int State) {
    HTHEME Theme = OpenThemeByType(Kind);
    TSize S{};
    if (Theme && CallGetThemePartSize(Theme, nullptr, Part, State, nullptr, 1, &S) == S_OK) return S.cy;
    return 0;
}

// A separator line lies between panel and client with a single or themed border.
bool HasPanelSeparator(TcxCustomEditPopupWindowViewInfo* V) {
    return V->NativeStyle || V->PopupBorderStyle == epbsSingle;
}

// The system panel: between the border and the client area, on the grip's side.
TRect GetSysPanelRect(TcxCustomEditPopupWindowViewInfo* V) {
    if (!V->SysPanelStyle) return TRect{};
    const int H = V->GetSysPanelHeight();
    const int Sep = HasPanelSeparator(V) ? 1 : 0;
    TRect R{V->ClientRect.Left, 0, V->ClientRect.Right, 0};
    const int Edge = GetPopupClientEdgeWidth(V) * (V->ClientEdge ? 1 : 0);
    R.Left -= Edge;
    R.Right += Edge;
    // With a single border, a client edge and a panel 17 high, the top extent is 1 + 2 + 17 + 1 =
    // 21. The panel then gets rows 1 to 17, the separator row 18 and the edge rows 19 and 20.
    if (IsTopCorner(V->SizeGripCorner)) {
        R.Bottom = V->ClientRect.Top - Edge - Sep;
        R.Top = R.Bottom - H;
    } else {
        R.Top = V->ClientRect.Bottom + Edge + Sep;
        R.Bottom = R.Top + H;
    }
    return R;
}

} // namespace

int GetPopupClientEdgeWidth(TcxCustomEditPopupWindowViewInfo* V) {
    if (V->NativeStyle) return 2;
    static const int ByStyle[] = {0, 2, 2, 1}; // default, single, frame 3D, flat
    return ByStyle[V->PopupBorderStyle];
}

int GetPopupWindowBorderWidth(TcxCustomEditPopupWindowViewInfo* V, bool AWithClientEdge) {
    // These widths must equal the number of rings DrawPopupWindowBorder draws for the style, or
    // the panel and client area would overlap the border or leave a gap.
    static const int ByStyle[] = {0, 1, 4, 2};
    int W = V->NativeStyle ? 1 : ByStyle[V->PopupBorderStyle];
    if (AWithClientEdge && V->ClientEdge) W += GetPopupClientEdgeWidth(V);
    return W;
}

int GetPopupSysPanelHeight(TcxCustomEditPopupWindowViewInfo* V) {
    int H = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL));
    if (V->NativeStyle) {
        H = std::max(H, ThemedPartHeight(tokWindow, WP_SMALLCLOSEBUTTON, 1));
        H = std::max(H, ThemedPartHeight(tokScrollBar, SBP_SIZEBOX, SZB_RIGHTALIGN));
    }
    return H;
}

void GetPopupWindowBorderExtent(TcxCustomEditPopupWindowViewInfo* V, TRect& R) {
    const int W = GetPopupWindowBorderWidth(V, true);
    R = TRect{W, W, W, W};
    if (V->Shadow) {
        R.Right += ShadowSize;
        R.Bottom += ShadowSize;
    }
    if (V->SysPanelStyle) {
        const int H = V->GetSysPanelHeight() + (HasPanelSeparator(V) ? 1 : 0);
        if (IsTopCorner(V->SizeGripCorner))
            R.Top += H;
        else
            R.Bottom += H;
    }
    // The strip width is set here as a side effect, so an override of GetBorderExtent that does
    // not call this function leaves it unset unless it sets it itself.
    V->SizingOffset = std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CXVSCROLL));
}

void CalculatePopupWindowViewInfo(TcxCustomEditPopupWindowViewInfo* V) {
    const TRect B{0, 0, V->Bounds.Right - V->Bounds.Left, V->Bounds.Bottom - V->Bounds.Top};
    TRect E;
    V->GetBorderExtent(E);
    V->ClientRect = TRect{B.Left + E.Left, B.Top + E.Top, B.Right - E.Right, B.Bottom - E.Bottom};
    const int W = GetPopupWindowBorderWidth(V, false);
    V->SizingRegionBounds = Inflated(B, -W);
    if (V->Shadow) {
        V->SizingRegionBounds.Right -= ShadowSize;
        V->SizingRegionBounds.Bottom -= ShadowSize;
    }
    // Nonzero only for a native look with a theme to draw from; DrawPopupCloseButton takes it as
    // the sign to use the theme.
    V->CloseButtonNativeState = OpenThemeByType(tokWindow) && V->NativeStyle ? V->CloseButtonState : 0;
    // Cleared before the early return, so a popup without a panel keeps no rectangles from an
    // earlier layout.
    V->SizeGripRect = TRect{};
    V->CloseButtonRect = TRect{};
    if (!V->SysPanelStyle) return;
    const TRect Panel = GetSysPanelRect(V);
    const int H = Panel.Bottom - Panel.Top;
    const bool GripLeft = IsLeftCorner(V->SizeGripCorner);
    if (V->Sizeable) {
        // The grip is pushed into its corner: in the classic look a panel 17 high gives a side of
        // 15, set against the panel's outer edge.
        int Side = H - 2;
        if (V->NativeStyle)
            Side = std::max(Side, ThemedPartHeight(tokScrollBar, SBP_SIZEBOX, SZB_RIGHTALIGN) + 2);
        const int Top = IsTopCorner(V->SizeGripCorner) ? Panel.Top : Panel.Bottom - Side;
        V->SizeGripRect = GripLeft ? TRect{Panel.Left, Top, Panel.Left + Side, Top + Side}
                                   : TRect{Panel.Right - Side, Top, Panel.Right, Top + Side};
    }
    if (V->CloseButton) {
        // The button goes to the end opposite the grip, centred in height. In a classic panel 17
        // high the side is 13, starting 2 pixels down.
        int Side = H - 4;
        if (V->NativeStyle) {
            const int Themed = ThemedPartHeight(tokWindow, WP_SMALLCLOSEBUTTON, 1);
            if (Themed > 0) Side = Themed;
        }
        const int Top = Panel.Top + (H - Side) / 2;
        V->CloseButtonRect = GripLeft ? TRect{Panel.Right - 2 - Side, Top, Panel.Right - 2, Top + Side}
                                      : TRect{Panel.Left + 2, Top, Panel.Left + 2 + Side, Top + Side};
    }
}

// R is narrowed past each ring drawn, so on return it is the area inside the border. The default
// style without the native look draws nothing and leaves R as it was.
void DrawPopupWindowBorder(TcxCanvas* ACanvas, TcxCustomEditPopupWindowViewInfo* V, TRect& R) {
    if (V->NativeStyle || V->PopupBorderStyle == epbsSingle) {
        ACanvas->FrameRect(R, clBtnText);
        R = Inflated(R, -1);
        return;
    }
    if (V->PopupBorderStyle != epbsFlat && V->PopupBorderStyle != epbsFrame3D) return;
    ACanvas->DrawEdge(R, false, true);
    R = Inflated(R, -1);
    ACanvas->DrawEdge(R, false, false);
    R = Inflated(R, -1);
    if (V->PopupBorderStyle != epbsFrame3D) return;
    ACanvas->FrameRect(R, V->ClientEdge ? clInactiveBorder : clBtnFace);
    R = Inflated(R, -1);
    if (V->ClientEdge)
        ACanvas->FrameRect(R, clBtnFace);
    else
        ACanvas->DrawEdge(R, true, true);
    R = Inflated(R, -1);
}

// For the 3D style this draws the rings that DrawPopupWindowBorder draws with a client edge,
// whatever ClientEdge says. There are four of them, matching the width of 4 that layout reserves.
void DrawPopupEditPopupBorder(TcxCanvas* ACanvas, TcxCustomEditPopupWindowViewInfo* V, TRect& R) {
    if (V->NativeStyle || V->PopupBorderStyle != epbsFrame3D) {
        DrawPopupWindowBorder(ACanvas, V, R);
        return;
    }
    ACanvas->DrawEdge(R, false, true);
    R = Inflated(R, -1);
    ACanvas->DrawEdge(R, false, false);
    R = Inflated(R, -1);
    ACanvas->FrameRect(R, clInactiveBorder);
    R = Inflated(R, -1);
    ACanvas->FrameRect(R, clBtnFace);
    R = Inflated(R, -1);
}

void DrawPopupCloseButton(TcxCanvas* ACanvas, TcxCustomEditPopupWindowViewInfo* V) {
    TRect R = V->CloseButtonRect;
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    if (V->CloseButtonNativeState != 0) {
        if (HTHEME Theme = OpenThemeByType(tokWindow)) {
            // A theme part with see-through pixels needs the face colour beneath it, or what was
            // there before would show.
            if (CallIsThemeBackgroundPartiallyTransparent(Theme, WP_SMALLCLOSEBUTTON,
                                                          V->CloseButtonNativeState))
                ACanvas->FillRect(R, clBtnFace);
            CallDrawThemeBackground(Theme, ACanvas->GetHandle(), WP_SMALLCLOSEBUTTON,
                                    V->CloseButtonNativeState, &R);
            return;
        }
    }
    // States 0 and 1 both map to normal, and the clamp keeps other numbers inside the table. This
    // code is also reached when the theme does not open at paint time.
    static const TcxButtonState ByState[] = {cxbsNormal, cxbsNormal, cxbsHot, cxbsPressed};
    GetLookAndFeelPainterClass(false, V->LookAndFeelKind)
        ->DrawFilterCloseButton(ACanvas, R, ByState[std::clamp(V->CloseButtonState, 0, 3)]);
}

void DrawSizeGrip(TcxCanvas* ACanvas, const TRect& R, TcxPopupSizeGripCorner ACorner, bool ATransparent,
                  bool ANativeStyle) {
    const int W = R.Right - R.Left, H = R.Bottom - R.Top;
    if (W <= 0 || H <= 0) return;
    const bool MirrorX = IsLeftCorner(ACorner), MirrorY = IsTopCorner(ACorner);
    HTHEME Theme = ANativeStyle ? OpenThemeByType(tokScrollBar) : nullptr;
    if (ATransparent && !Theme) {
        // Diagonal strokes over whatever lies beneath, as the grip of a
        // bottom-right corner; mirrored for the others.
        const int Step = std::max(1, (H - 2) / 12);
        // Takes coordinates of a bottom-right grip, drops those outside it and mirrors the rest:
        // for a left corner X = 0 lands on column W - 1.
        auto Pixel = [&](int X, int Y, TColor C) {
            if (X < 0 || Y < 0 || X >= W || Y >= H) return;
            ACanvas->SetPixel(R.Left + (MirrorX ? W - 1 - X : X), R.Top + (MirrorY ? H - 1 - Y : Y), C);
        };
        // Each group is two shadow lines and a highlight, running from the bottom edge to the
        // right edge. With H = 14 the step is 1, so the first group lies 4, 3 and 2 pixels from
        // the corner and the next 8, 7 and 6, leaving diagonal 5 free.
        for (int Group = 0; Group < 3; ++Group) {
            const int Base = (Group + 1) * 4 * Step;
            const TColor Colors[] = {clBtnShadow, clBtnShadow, clBtnHighlight};
            for (int Line = 0; Line < 3; ++Line) {
                const int D = Base - Line * Step;
                for (int K = 0; K <= D; ++K)
                    Pixel(W - 1 - D + K, H - 1 - K, Colors[Line]);
            }
        }
        return;
    }
    // The glyph is drawn off screen in its right-hand form, then copied pixel by pixel and
    // mirrored where the corner asks for it.
    TBitmap Grip;
    Grip.SetSize(W, H);
    TRect G{0, 0, W, H};
    Grip.GetCanvas()->GetBrush()->SetColor(clBtnFace);
    Grip.GetCanvas()->FillRect(G);
    if (Theme)
        CallDrawThemeBackground(Theme, Grip.GetCanvas()->GetHandle(), SBP_SIZEBOX, SZB_RIGHTALIGN, &G);
    else
        DrawFrameControl(Grip.GetCanvas()->GetHandle(), &G, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    HDC Src = Grip.GetCanvas()->GetHandle();
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            ACanvas->SetPixel(R.Left + (MirrorX ? W - 1 - X : X), R.Top + (MirrorY ? H - 1 - Y : Y),
                              static_cast<TColor>(GetPixel(Src, X, Y)));
}

void DrawPopupWindowFrame(TcxCanvas* ACanvas, TcxCustomEditPopupWindowViewInfo* V) {
    TRect R{0, 0, V->Bounds.Right - V->Bounds.Left, V->Bounds.Bottom - V->Bounds.Top};
    if (V->Shadow) {
        R.Right -= ShadowSize;
        R.Bottom -= ShadowSize;
        DrawContainerShadow(ACanvas, R);
    }
    // Shrinks R to the inside of the border; the separator below takes its left and right ends
    // from the result.
    V->DrawPopupBorder(ACanvas, R);
    const TRect Panel = GetSysPanelRect(V);
    if (V->SysPanelStyle && HasPanelSeparator(V)) {
        // The row beside the panel on the client's side, which GetSysPanelRect left free.
        const int Y = IsTopCorner(V->SizeGripCorner) ? Panel.Bottom : Panel.Top - 1;
        ACanvas->FillRect(TRect{R.Left, Y, R.Right, Y + 1}, clBtnText);
    }
    if (V->ClientEdge) {
        const int EdgeWidth = GetPopupClientEdgeWidth(V);
        if (EdgeWidth > 0) {
            TRect E = Inflated(V->ClientRect, EdgeWidth);
            ACanvas->DrawEdge(E, true, true);
            if (EdgeWidth > 1 && (V->NativeStyle || V->PopupBorderStyle != epbsFlat))
                ACanvas->DrawEdge(Inflated(E, -1), true, false);
        }
    }
    if (V->SysPanelStyle) {
        if (V->Sizeable) {
            TRect G = Inflated(V->SizeGripRect, -2);
            DrawSizeGrip(ACanvas, G, V->SizeGripCorner, false, V->NativeStyle);
            // The drawn parts are cut out of the clip region so that the panel fill further down
            // does not paint over them; that fill has to come after both.
            ACanvas->ExcludeFromClip(V->SizeGripRect);
        }
        if (V->CloseButton) {
            DrawPopupCloseButton(ACanvas, V);
            ACanvas->ExcludeFromClip(V->CloseButtonRect);
        }
        ACanvas->FillRect(Panel, clBtnFace);
    }
    ACanvas->FillRect(V->ClientRect, clBtnFace);
}

void DrawPopupWindowShadow(HWND AWindow, const TRect& AWindowRect, bool AShadow, bool ANativeStyle,
                           TcxPopupSizeGripCorner ACorner, const TRect& AOwnerRect) {
    if (!AShadow || ANativeStyle) return;
    const int W = AWindowRect.Right - AWindowRect.Left, H = AWindowRect.Bottom - AWindowRect.Top;
    // Region coordinates are relative to the window. For 100 by 60 the two rectangles are
    // 0,0,97,57 and 3,3,100,60; their union leaves out a 3 by 3 square at the top right and at the
    // bottom left.
    HRGN Region = CreateRectRgn(0, 0, W - ShadowSize, H - ShadowSize);
    HRGN Moved = CreateRectRgn(ShadowSize, ShadowSize, W, H);
    CombineRgn(Region, Region, Moved, RGN_OR);
    DeleteObject(Moved);
    if (IsTopCorner(ACorner)) {
        // The popup sits above its editor: its shadow must not cover it.
        HRGN Owner = CreateRectRgn(AOwnerRect.Left - AWindowRect.Left, AOwnerRect.Top - AWindowRect.Top,
                                   AOwnerRect.Right - AWindowRect.Left, AOwnerRect.Bottom - AWindowRect.Top);
        CombineRgn(Region, Region, Owner, RGN_DIFF);
        DeleteObject(Owner);
    }
    // Once set, the system owns the region, so it must not be deleted or used afterwards.
    SetWindowRgn(AWindow, Region, TRUE);
}

void TcxCustomEditPopupWindowViewInfo::Paint(TcxCanvas* ACanvas) {
    DrawPopupWindowFrame(ACanvas, this);
}

void TcxCustomEditPopupWindowViewInfo::Calculate() {
    CalculatePopupWindowViewInfo(this);
}

void TcxCustomEditPopupWindowViewInfo::DrawPopupBorder(TcxCanvas* ACanvas, TRect& R) {
    DrawPopupWindowBorder(ACanvas, this, R);
}

void TcxCustomEditPopupWindowViewInfo::GetBorderExtent(TRect& R) {
    GetPopupWindowBorderExtent(this, R);
}

int TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() {
    const int H = GetPopupSysPanelHeight(this);
    // The minimum can only raise the height, and 0 or less means none: 17 with a minimum of 20
    // gives 20.
    return MinSysPanelHeight > 0 ? std::max(H, MinSysPanelHeight) : H;
}

bool TcxCustomEditPopupWindowViewInfo::IsSizingPlace(TPoint P) {
    if (!Sizeable) return false;
    const TRect& S = SizingRegionBounds;
    const bool InContent = P.X >= S.Left && P.X < S.Right && P.Y >= S.Top && P.Y < S.Bottom;
    const TRect& G = SizeGripRect;
    // The panel and its grip lie inside SizingRegionBounds, so the grip needs its own test. An
    // empty grip rectangle matches no point.
    const bool OnGrip = P.X >= G.Left && P.X < G.Right && P.Y >= G.Top && P.Y < G.Bottom;
    return OnGrip || !InContent;
}
