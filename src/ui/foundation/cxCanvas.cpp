/*
 * Draws pixels, lines, frames, glyphs, images and text on a wrapped TCanvas, or directly through
 * GDI on its handle. After painting, the drawing calls describe the result through Notify, while
 * the composed ones, such as frames, are reported by the FillRect calls they are made of. Before
 * raw GDI text calls, RequiredState makes the canvas put its handle, font or brush into the device
 * context. Pen, brush and font are shared state that many calls change and leave changed. The free
 * functions at the end build on this for image lists, fills around a rectangle, cached brushes and
 * blended system colours.
 */
#include "ui/foundation/cxCanvas.h"

#include "platform/rtl/Arith.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Division and remainder rounding toward minus infinity, so that tiles of
// content scrolled to negative coordinates line up like the others.
Integer FloorDiv(Integer A, Integer B) {
    // C++ division truncates toward zero, so a negative inexact quotient is one too high. With B =
    // 16, A = -1 gives 0 and is lowered to -1, while A = -16 divides evenly and stays -1. B must
    // not be zero.
    Integer Q = A / B;
    if ((A % B != 0) && ((A < 0) != (B < 0))) --Q;
    return Q;
}

// The largest clip rectangle, standing for "no clipping".
constexpr Integer cxMaxRegionSize = 107374182;

} // namespace

// Prefix handling is the reverse of the platform's default: an ampersand is plain text unless
// ctfShowPrefix takes DT_NOPREFIX away again. DT_LEFT and DT_TOP are zero, so left and top
// alignment are simply the absence of the other alignment bits.
UINT CanvasTextFlagsToDrawTextFlags(Integer Flags) {
    UINT Result = DT_NOPREFIX;
    if (Flags & ctfAlignLeft) Result |= DT_LEFT;
    if (Flags & ctfAlignRight) Result |= DT_RIGHT;
    if (Flags & ctfAlignHCenter) Result |= DT_CENTER;
    if (Flags & ctfAlignTop) Result |= DT_TOP;
    if (Flags & ctfAlignBottom) Result |= DT_BOTTOM;
    if (Flags & ctfAlignVCenter) Result |= DT_VCENTER;
    if (Flags & ctfSingleLine) Result |= DT_SINGLELINE;
    if (Flags & ctfDontClip) Result |= DT_NOCLIP;
    if (Flags & ctfExpandTabs) Result |= DT_EXPANDTABS;
    if (Flags & ctfShowPrefix) Result &= ~DT_NOPREFIX;
    // DT_EDITCONTROL makes DrawText leave out a last line that would be only partly visible.
    if (Flags & ctfWordBreak) Result |= DT_WORDBREAK | DT_EDITCONTROL;
    if (Flags & ctfEndEllipsis) Result |= DT_END_ELLIPSIS;
    if (Flags & ctfCalcRect) Result |= DT_CALCRECT;
    if (Flags & ctfPathEllipsis) Result |= DT_PATH_ELLIPSIS;
    return Result;
}

TcxCanvas::TcxCanvas(TCanvas* ACanvas) : FCanvas(ACanvas) {}

TPoint TcxCanvas::GetWindowOrg() const {
    TPoint P;
    GetWindowOrgEx(GetHandle(), &P);
    return P;
}

void TcxCanvas::SetBrushColor(TColor Value) {
    // When the colour already matches, the brush is not touched at all, so its style stays as it
    // was too; FillRect with a colour depends on knowing this.
    if (GetBrush()->GetColor() != Value) GetBrush()->SetColor(Value);
}

void TcxCanvas::SetPixel(Integer X, Integer Y, TColor Color) {
    FCanvas->SetPixel(X, Y, Color);
    Notify({cpkPixel, TRect{X, Y, X + 1, Y + 1}, Color, clNone, {TPoint{X, Y}}});
}

void TcxCanvas::MoveTo(Integer X, Integer Y) {
    FCanvas->MoveTo(X, Y);
}

void TcxCanvas::LineTo(Integer X, Integer Y) {
    // The start point has to be read first, because LineTo moves the pen position to its end
    // point.
    TPoint From = FCanvas->GetPenPos();
    FCanvas->LineTo(X, Y);
    Notify({cpkPolyline, TRect{}, clNone, GetPen()->GetColor(), {From, TPoint{X, Y}}});
}

void TcxCanvas::Polygon(const std::vector<TPoint>& Points) {
    FCanvas->Polygon(Points);
    Notify({cpkPolygon, TRect{}, GetBrush()->GetColor(), GetPen()->GetColor(), Points});
}

void TcxCanvas::Polyline(const std::vector<TPoint>& Points) {
    FCanvas->Polyline(Points);
    Notify({cpkPolyline, TRect{}, clNone, GetPen()->GetColor(), Points});
}

void TcxCanvas::CopyRectFrom(const TRect& ADest, TCanvas* ACanvas, const TRect& ASource) {
    FCanvas->CopyRect(ADest, ACanvas, ASource);
    Notify({cpkCopyRect, ADest});
}

void TcxCanvas::DrawGraphic(Integer X, Integer Y, TGraphic* AGraphic) {
    FCanvas->Draw(X, Y, AGraphic);
    // The size for the report comes from the graphic, so a null one is not reported.
    if (AGraphic) Notify({cpkGlyph, Bounds(X, Y, AGraphic->GetWidth(), AGraphic->GetHeight())});
}

void TcxCanvas::TextOut(Integer X, Integer Y, const AnsiString& Text) {
    FCanvas->TextOut(X, Y, Text);
    TSize S = TextExtent(Text);
    Notify({cpkText, Bounds(X, Y, S.cx, S.cy), GetFont()->GetColor(), clNone, {}, Text});
}

// Tiles are anchored at the logical origin, not at the corner of R, so neighbouring fills join
// without a seam. With no bitmap, or an empty one, the current brush fills R instead.
void TcxCanvas::FillRect(const TRect& R, TBitmap* ABitmap) {
    if (!ABitmap || ABitmap->GetEmpty()) {
        FCanvas->FillRect(R);
        Notify({cpkFillRect, R, GetBrush()->GetColor()});
        return;
    }
    // For W = 16, Left = -5 and Right = 20, the columns run from -1 to 1, which are tiles starting
    // at -16, 0 and 16.
    const Integer W = ABitmap->GetWidth(), H = ABitmap->GetHeight();
    // The last column and row are those holding the pixel before Right and
    // Bottom.
    const Integer FirstCol = FloorDiv(R.Left, W), LastCol = FloorDiv(R.Right - 1, W);
    const Integer FirstRow = FloorDiv(R.Top, H), LastRow = FloorDiv(R.Bottom - 1, H);
    if (LastRow < FirstRow || LastCol < FirstCol) return;
    for (Integer Row = FirstRow; Row <= LastRow; ++Row)
        for (Integer Col = FirstCol; Col <= LastCol; ++Col) {
            TRect Tile = Bounds(Col * W, Row * H, W, H);
            TRect Part;
            if (!IntersectRect(&Part, &Tile, &R)) continue;
            TRect Source = Part;
            // Moves the visible part into the tile's own coordinates: for the tile at -16, the
            // part from -5 to 0 is copied from bitmap columns 11 to 16.
            OffsetRect(&Source, -Tile.Left, -Tile.Top);
            FCanvas->CopyRect(Part, ABitmap->GetCanvas(), Source);
        }
    Notify({cpkFillBitmap, R});
}

void TcxCanvas::FillRect(const TRect& R, TColor AColor) {
    SetBrushColor(AColor);
    // A brush left clear (text drawn on a transparent background) that
    // already has the colour would paint nothing.
    if (GetBrush()->GetStyle() == bsClear) GetBrush()->SetStyle(bsSolid);
    FillRect(R);
}

void TcxCanvas::FrameRect(const TRect& R, TColor AColor, Integer ALineWidth, TcxBorders ABorders) {
    // clDefault means the brush's present colour is used for the frame.
    if (AColor != clDefault) SetBrushColor(AColor);
    if (ABorders.Contains(bLeft)) FillRect(TRect{R.Left, R.Top, R.Left + ALineWidth, R.Bottom});
    if (ABorders.Contains(bRight)) FillRect(TRect{R.Right - ALineWidth, R.Top, R.Right, R.Bottom});
    if (ABorders.Contains(bTop)) FillRect(TRect{R.Left, R.Top, R.Right, R.Top + ALineWidth});
    if (ABorders.Contains(bBottom)) FillRect(TRect{R.Left, R.Bottom - ALineWidth, R.Right, R.Bottom});
}

// The order of the sides decides the corners: right and bottom are painted last, so with all
// borders on, the top right and bottom left corners get ARightBottomColor.
void TcxCanvas::DrawComplexFrame(const TRect& R, TColor ALeftTopColor, TColor ARightBottomColor, TcxBorders ABorders,
                                 Integer ABorderWidth) {
    if (ABorders.Contains(bLeft)) FillRect(TRect{R.Left, R.Top, R.Left + ABorderWidth, R.Bottom}, ALeftTopColor);
    if (ABorders.Contains(bTop)) FillRect(TRect{R.Left, R.Top, R.Right, R.Top + ABorderWidth}, ALeftTopColor);
    if (ABorders.Contains(bRight))
        FillRect(TRect{R.Right - ABorderWidth, R.Top, R.Right, R.Bottom}, ARightBottomColor);
    if (ABorders.Contains(bBottom))
        FillRect(TRect{R.Left, R.Bottom - ABorderWidth, R.Right, R.Bottom}, ARightBottomColor);
}

// Paints one of the two one-pixel rings of a classic 3D edge. For both, call it with AOuter on and
// then off with R shrunk by one pixel on each side.
void TcxCanvas::DrawEdge(const TRect& R, bool ASunken, bool AOuter, TcxBorders ABorders) {
    TColor LeftTop, RightBottom;
    if (AOuter) {
        LeftTop = ASunken ? clBtnShadow : cl3DLight;
        RightBottom = ASunken ? clBtnHighlight : cl3DDkShadow;
    } else {
        LeftTop = ASunken ? cl3DDkShadow : clBtnHighlight;
        RightBottom = ASunken ? cl3DLight : clBtnShadow;
    }
    DrawComplexFrame(R, LeftTop, RightBottom, ABorders, 1);
}

void TcxCanvas::DrawFocusRect(const TRect& R) {
    // The brush and font colours are not put back, so a caller that goes on drawing must set its
    // own.
    SetBrushColor(clWhite);
    GetFont()->SetColor(clBlack);
    FCanvas->RequiredState({csHandleValid, csFontValid});
    FCanvas->DrawFocusRect(R);
    Notify({cpkFocusRect, R});
}

// DSTINVERT ignores the source and flips the destination pixels, so a second call with the same R
// restores the picture. The copy mode ends as SRCCOPY whatever it was before.
void TcxCanvas::InvertRect(const TRect& R) {
    FCanvas->SetCopyMode(DSTINVERT);
    FCanvas->CopyRect(R, FCanvas, R);
    FCanvas->SetCopyMode(SRCCOPY);
    Notify({cpkInvert, R});
}

// An ABackgroundColor of clNone keeps what is already on the canvas behind the glyph; another
// colour is painted in place of the glyph's transparent pixels. The glyph must not be null, since
// its size is read first.
void TcxCanvas::DrawGlyph(Integer X, Integer Y, TBitmap* AGlyph, bool AEnabled, TColor ABackgroundColor) {
    const Integer W = AGlyph->GetWidth(), H = AGlyph->GetHeight();
    if (AEnabled) {
        // Giving the brush a colour can change its style, so the style is saved and put back; the
        // colour itself stays changed.
        TBrushStyle SavedStyle = GetBrush()->GetStyle();
        if (ABackgroundColor == clNone) {
            // A clear brush: the glyph's transparent colour lets the
            // background show.
            FCanvas->RequiredState({csHandleValid});
            // TransparentBlt compares real pixel values, so a system colour has to be resolved to
            // RGB first.
            TransparentBlt(GetHandle(), X, Y, W, H, AGlyph->GetCanvas()->GetHandle(), 0, 0, W, H,
                           ColorToRGB(AGlyph->GetTransparentColor()));
        } else {
            GetBrush()->SetColor(ABackgroundColor);
            FCanvas->BrushCopy(Bounds(X, Y, W, H), AGlyph, TRect{0, 0, W, H}, AGlyph->GetTransparentColor());
        }
        GetBrush()->SetStyle(SavedStyle);
    } else {
        // The disabled look comes from the image list's own drawing, so the glyph is put into a
        // temporary one-image list and drawn as image 0 with enabled off.
        TImageList Images(nullptr);
        Images.SetWidth(W);
        Images.SetHeight(H);
        Images.AddMasked(AGlyph, AGlyph->GetTransparentMode() == tmFixed ? AGlyph->GetTransparentColor() : clDefault);
        if (ABackgroundColor != clNone) {
            // Background and image are put together off screen, so the canvas receives the
            // finished picture in one step.
            TBitmap Bitmap(W, H);
            Bitmap.GetCanvas()->GetBrush()->SetColor(ABackgroundColor);
            Bitmap.GetCanvas()->FillRect(TRect{0, 0, W, H});
            Images.Draw(Bitmap.GetCanvas(), 0, 0, 0, false);
            FCanvas->Draw(X, Y, &Bitmap);
        } else
            Images.Draw(FCanvas, X, Y, 0, false);
    }
    Notify({cpkGlyph, Bounds(X, Y, W, H), ABackgroundColor, clNone, {}, {}, AEnabled ? 1 : 0});
}

void TcxCanvas::DrawImage(TCustomImageList* AImages, Integer X, Integer Y, Integer AIndex, bool AEnabled) {
    AImages->Draw(FCanvas, X, Y, AIndex, AEnabled);
    Notify({cpkImage, Bounds(X, Y, AImages->GetWidth(), AImages->GetHeight()), clNone, clNone, {}, {}, AIndex});
}

TSize TcxCanvas::TextExtent(const AnsiString& Text) {
    // Empty text is answered without asking for a handle or font.
    if (Text.empty()) return TSize{0, 0};
    FCanvas->RequiredState({csHandleValid, csFontValid});
    return FCanvas->TextExtent(Text);
}

Integer TcxCanvas::FontHeight(TFont* AFont) {
    // The font is not put back, so the canvas goes on with AFont after the measurement.
    SetFont(AFont);
    return TextHeight("Qq");
}

// On entry R gives the space available, its width being the limit for word wrapping; on return it
// is the rectangle of the text, aligned within that space.
void TcxCanvas::CalcTextRect(const AnsiString& Text, TRect& R, Integer AFlags) {
    // DrawText overwrites R with the measured size, so the original size is kept for the alignment
    // below. A text 40 wide in a space 100 wide moves right by 30 when centred and by 60 when
    // right aligned.
    const Integer W = R.Width(), H = R.Height();
    const UINT Flags = CanvasTextFlagsToDrawTextFlags(AFlags);
    FCanvas->RequiredState({csHandleValid, csFontValid});
    ::DrawTextA(GetHandle(), Text.data(), static_cast<int>(Text.size()), &R, (Flags & ~DT_VCENTER) | DT_CALCRECT);
    if (Flags & DT_CENTER)
        OffsetRect(&R, (W - R.Width()) / 2, 0);
    else if (Flags & DT_RIGHT)
        OffsetRect(&R, W - R.Width(), 0);
    if (Flags & DT_VCENTER)
        OffsetRect(&R, 0, (H - R.Height()) / 2);
    else if (Flags & DT_BOTTOM)
        OffsetRect(&R, 0, H - R.Height());
}

// Plain single-line text is positioned here and goes to ExtTextOut; several lines, prefixes and
// ellipses need DrawText. Disabled text is drawn twice to look engraved. R is a copy, so the
// caller's rectangle does not change.
void TcxCanvas::DrawText(const AnsiString& Text, TRect R, Integer AFlags, bool AEnabled) {
    if (Text.empty()) return;
    const bool UseDrawText =
        !(AFlags & ctfSingleLine) || (AFlags & (ctfShowPrefix | ctfEndEllipsis | ctfPathEllipsis));
    // The light copy of disabled text lies one pixel further right and down, so right and bottom
    // alignment keep one pixel free for it.
    const Integer Shift = AEnabled ? 0 : 1;
    TSize Size = TextExtent(Text);
    // Text smaller than R in both directions cannot run over the edge, so clipping is switched off
    // for it.
    if (Size.cx < R.Width() && Size.cy < R.Height()) AFlags |= ctfDontClip;
    UINT Flags;
    if (UseDrawText) {
        // DrawText honours bottom and vertical centring only for a single line, so the top is
        // worked out from the wrapped height. In R from 0 to 60 with 26 of text, centred text
        // starts at 17 and disabled bottom-aligned text at 33.
        if (!(AFlags & ctfSingleLine) && (AFlags & (ctfAlignBottom | ctfAlignVCenter))) {
            TRect Calc{0, 0, R.Width() - Shift, 0};
            // Only the height of Calc is used afterwards, so the shift that the alignment flags
            // cause in it does no harm.
            CalcTextRect(Text, Calc, AFlags);
            const Integer Height = Calc.Height();
            if (AFlags & ctfAlignBottom)
                R.Top = R.Bottom - Height - Shift;
            else
                R.Top = (R.Top + R.Bottom - Height) / 2;
        }
        Flags = CanvasTextFlagsToDrawTextFlags(AFlags);
    } else {
        // Text as wide as R or wider keeps R.Left, so its beginning stays visible. For R from 10
        // to 110 and text 40 wide, right alignment starts at 70 and centring at 40.
        if (Size.cx < R.Width()) {
            if (AFlags & ctfAlignRight)
                R.Left = R.Right - Size.cx - Shift;
            else if (AFlags & ctfAlignHCenter)
                R.Left = (R.Left + R.Right - Size.cx) / 2;
        }
        if (Size.cy < R.Height()) {
            if (AFlags & ctfAlignBottom)
                R.Top = R.Bottom - Size.cy - Shift;
            else if (AFlags & ctfAlignVCenter)
                R.Top = (R.Top + R.Bottom - Size.cy) / 2;
        }
        Flags = (AFlags & ctfDontClip) ? 0 : ETO_CLIPPED;
    }
    const TBrushStyle SavedBrushStyle = GetBrush()->GetStyle();
    const TColor SavedFontColor = GetFont()->GetColor();
    if (!AEnabled) {
        OffsetRect(&R, 1, 1);
        // With a solid brush the second pass would paint its background over the light copy.
        GetBrush()->SetStyle(bsClear);
        GetFont()->SetColor(clBtnHighlight);
        DoDrawText(Text, R, UseDrawText, Flags);
        OffsetRect(&R, -1, -1);
        GetFont()->SetColor(clBtnShadow);
    }
    DoDrawText(Text, R, UseDrawText, Flags);
    if (GetBrush()->GetStyle() != SavedBrushStyle) GetBrush()->SetStyle(SavedBrushStyle);
    GetFont()->SetColor(SavedFontColor);
}

// Draws one pass and reports it, so disabled text produces two reports. The last field of the
// report holds DT_ flags for cpkFormattedText and ETO_ flags for cpkText.
void TcxCanvas::DoDrawText(const AnsiString& Text, TRect R, bool UseDrawText, UINT Flags) {
    FCanvas->RequiredState({csHandleValid, csFontValid, csBrushValid});
    if (UseDrawText)
        ::DrawTextA(GetHandle(), Text.data(), static_cast<int>(Text.size()), &R, Flags);
    else
        ExtTextOutA(GetHandle(), R.Left, R.Top, Flags, &R, Text.data(), static_cast<UINT>(Text.size()), nullptr);
    Notify({UseDrawText ? cpkFormattedText : cpkText, R, GetFont()->GetColor(), clNone, {}, Text,
            static_cast<Integer>(Flags)});
}

void TcxCanvas::ExcludeFromClip(const TRect& R) {
    ExcludeClipRect(GetHandle(), R.Left, R.Top, R.Right, R.Bottom);
}

void TcxCanvas::IntersectClip(const TRect& R) {
    ::IntersectClipRect(GetHandle(), R.Left, R.Top, R.Right, R.Bottom);
}

bool TcxCanvas::RectVisible(const TRect& R) {
    return ::RectVisible(GetHandle(), &R);
}

// The caller owns the returned region and must free it. Its coordinates are device units, not
// moved by the window origin.
TcxRegion* TcxCanvas::GetClipRegion() {
    TcxRegion* Result = TcxRegion::CreateEmpty();
    // GetClipRgn returns 1 only when a clip region is set; otherwise the huge rectangle takes its
    // place, so that combining with it works like combining with an unclipped surface.
    if (GetClipRgn(GetHandle(), Result->GetHandle()) != 1)
        SetRectRgn(Result->GetHandle(), 0, 0, cxMaxRegionSize, cxMaxRegionSize);
    return Result;
}

// With rcmCopy the region is selected as it is, in device units, which suits one obtained from
// GetClipRegion. For the other modes it is expected in logical coordinates. AFreeRegion hands
// ownership to this call.
void TcxCanvas::SetClipRegion(TcxRegion* ARegion, TcxRegionCombineMode AOperation, bool AFreeRegion) {
    if (AOperation == rcmCopy)
        SelectClipRgn(GetHandle(), ARegion->GetHandle());
    else {
        const TPoint Org = GetWindowOrg();
        // Converts logical to device coordinates: with the window origin at Y = 100, a region at
        // 120 moves to 20, where the current clip region can be combined with it.
        ARegion->Offset(-Org.X, -Org.Y);
        TcxRegion* Clip = GetClipRegion();
        Clip->Combine(ARegion, AOperation, false);
        // SelectClipRgn works with a copy, so the region objects can be freed right after it.
        SelectClipRgn(GetHandle(), Clip->GetHandle());
        Clip->Free();
        // A region the caller keeps comes back in its own coordinates.
        if (!AFreeRegion) ARegion->Offset(Org.X, Org.Y);
    }
    if (AFreeRegion) ARegion->Free();
}

TScreenCanvas::~TScreenCanvas() {
    if (FDC) {
        // The canvas has to let go of the handle before the device context is released, or it
        // would still hold a dead one.
        SetHandle(nullptr);
        ReleaseDC(nullptr, FDC);
        FDC = nullptr;
    }
}

void TScreenCanvas::CreateHandle() {
    // The screen's device context is fetched once and kept until the destructor, so later calls
    // set the same handle again.
    if (!FDC) FDC = GetDC(nullptr);
    SetHandle(FDC);
}

TcxScreenCanvas::TcxScreenCanvas() : TcxCanvas(new TScreenCanvas()) {}

// The TScreenCanvas made in the constructor belongs to this object and is freed here.
TcxScreenCanvas::~TcxScreenCanvas() {
    GetCanvas()->Free();
}

// The image is composed on a solid background in a bitmap and then copied in one step. ABitmap is
// an optional work buffer that callers can reuse: it is resized to the image size when it differs,
// and its old content is lost. Only the top left corner of R is used.
void DrawImageListGlyph(TcxCanvas* ACanvas, TCustomImageList* AImages, Integer AIndex, TBitmap* ABitmap,
                        bool AEnabled, TColor ABackgroundColor, const TRect& R) {
    const Integer W = AImages->GetWidth(), H = AImages->GetHeight();
    std::unique_ptr<TBitmap> Temporary;
    TBitmap* Bitmap = ABitmap;
    if (!Bitmap) {
        Temporary = std::make_unique<TBitmap>(W, H);
        Bitmap = Temporary.get();
    } else if (Bitmap->GetWidth() != W || Bitmap->GetHeight() != H)
        Bitmap->SetSize(W, H);
    TCanvas* C = Bitmap->GetCanvas();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(ABackgroundColor);
    C->FillRect(TRect{0, 0, W, H});
    AImages->Draw(C, 0, 0, AIndex, AEnabled);
    ACanvas->GetCanvas()->Draw(R.Left, R.Top, Bitmap);
    ACanvas->Notify({cpkImage, Bounds(R.Left, R.Top, W, H), ABackgroundColor, clNone, {}, {}, AIndex});
}

// Fills AOuter except for the part covered by AInner, which is never painted, not even briefly.
// When the two do not overlap, all of AOuter is filled.
void FillRectOutside(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, TColor AColor) {
    TRect Inner;
    if (!IntersectRect(&Inner, &AOuter, &AInner)) {
        ACanvas->FillRect(AOuter, AColor);
        return;
    }
    ACanvas->SetBrushColor(AColor);
    // The top and bottom bands take the full width and the side bands only the height between
    // them, so no pixel is filled twice. For an outer 0,0,100,50 and an inner 10,5,90,45, the left
    // band is 0,5,10,45.
    if (Inner.Top > AOuter.Top) ACanvas->FillRect(TRect{AOuter.Left, AOuter.Top, AOuter.Right, Inner.Top});
    if (Inner.Left > AOuter.Left) ACanvas->FillRect(TRect{AOuter.Left, Inner.Top, Inner.Left, Inner.Bottom});
    if (Inner.Right < AOuter.Right) ACanvas->FillRect(TRect{Inner.Right, Inner.Top, AOuter.Right, Inner.Bottom});
    if (Inner.Bottom < AOuter.Bottom)
        ACanvas->FillRect(TRect{AOuter.Left, Inner.Bottom, AOuter.Right, AOuter.Bottom});
}

// The brush stays in the cache and later calls for the same colour return the same handle, so
// callers must not delete it.
HBRUSH GetCxCanvasSolidBrush(TcxCanvas*, TColor AColor) {
    static std::map<TColor, HBRUSH> Brushes;
    auto It = Brushes.find(AColor);
    if (It != Brushes.end()) return It->second;
    HBRUSH Brush = CreateSolidBrush(ColorToRGB(AColor));
    Brushes.emplace(AColor, Brush);
    return Brush;
}

TColor GetNearestScreenColor(TColor AColor) {
    HDC DC = GetDC(nullptr);
    COLORREF Result = GetNearestColor(DC, ColorToRGB(AColor));
    ReleaseDC(nullptr, DC);
    return static_cast<TColor>(Result);
}

// Mixes the three system colours channel by channel. A percentage may be negative and the sum need
// not be 100; each channel is clamped to 0..255. A pure black or white button face skips the
// mixing and gives the highlight colour.
TColor BlendSystemColors(signed char AFacePercent, signed char AHighlightPercent, signed char AWindowPercent) {
    const COLORREF Face = ColorToRGB(clBtnFace) & 0xFFFFFF;
    const COLORREF Highlight = ColorToRGB(clHighlight) & 0xFFFFFF;
    if (Face == 0 || Face == 0xFFFFFF) return static_cast<TColor>(Highlight);
    const COLORREF Window = ColorToRGB(clWindow) & 0xFFFFFF;
    auto Channel = [&](int Shift) {
        auto Of = [Shift](COLORREF C) { return static_cast<Integer>((C >> Shift) & 0xFF); };
        // MulDiv rounds to the nearest integer. With -2, 30 and 72 percent, channel values of 240,
        // 120 and 255 give -5 + 36 + 184 = 215.
        Integer V = MulDiv(Of(Face), AFacePercent, 100) + MulDiv(Of(Highlight), AHighlightPercent, 100) +
                    MulDiv(Of(Window), AWindowPercent, 100);
        return static_cast<COLORREF>(std::clamp(V, 0, 255)) << Shift;
    };
    return static_cast<TColor>(Channel(0) | Channel(8) | Channel(16));
}

TColor GetHotBlendColor() {
    // The weights add up to 100, and the negative one pushes the result slightly away from the
    // button face.
    return GetNearestScreenColor(BlendSystemColors(-2, 30, 72));
}

TColor GetPressedBlendColor() {
    // These weights add up to 98, so the result is slightly darker than a full mix: a channel that
    // is 255 in all three colours becomes 36 + 112 + 102 = 250.
    return GetNearestScreenColor(BlendSystemColors(14, 44, 40));
}
