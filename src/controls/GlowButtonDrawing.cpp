/*
 * Holds the colour arithmetic and the drawing steps from which a glow button is built: gradient
 * faces, outlines for single and grouped buttons, arrows and pictures. Colours are resolved to
 * plain RGB, worked on channel by channel and packed again with clipping. Most shapes go through
 * the library's graphics object, while banded gradients, arrows and stretched Windows bitmaps go
 * straight to the canvas. Pictures are opened anew from their stored bytes for each drawing, and
 * image list entries are turned into a picture first so that they can share that route.
 */
#include "controls/GlowButtonDrawing.h"

#include "controls/AdvGDIP.h"
#include "controls/GDIPicture.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ImgList.h"

#include <algorithm>
#include <memory>

namespace {

// The three readers split a colour with red in the low byte: 0xF9D2B2 gives red 0xB2, green 0xD2
// and blue 0xF9.
Integer R8(TColor C) {
    return C & 0xFF;
}
Integer G8(TColor C) {
    return (C >> 8) & 0xFF;
}
Integer B8(TColor C) {
    return (C >> 16) & 0xFF;
}

// P is a percentage for a channel above zero and an absolute level for a channel at zero. The
// factor is capped at 100, so a positive P leaves a lit channel alone: 200 with -10 gives 180, 200
// with 20 stays 200, and 0 with 20 gives 20. Below -100 the result turns negative, which
// FromChannels clips to 0.
Integer AdjustChannel(Integer V, Integer P) {
    if (V > 0) return static_cast<Integer>(Round(Extended(V) * std::min(100, 100 + P) / 100));
    return std::max(0, P);
}

// Clipping comes before the shifts, as a value such as 300 or -5 would otherwise spill into the
// neighbouring channels.
TColor FromChannels(Integer R, Integer G, Integer B) {
    auto Clip = [](Integer V) { return std::clamp(V, 0, 255); };
    return Clip(R) | (Clip(G) << 8) | (Clip(B) << 16);
}

// A picture's bytes on a library stream with the image open on it.
struct TOpenedImage {
    // Declared first and so destroyed last: the bytes outlive the stream and the image opened on
    // them.
    TMemoryStream Data;
    IStream* Stream = nullptr;
    std::unique_ptr<TGPBitmap> Image;
    // The picture is only read, through its SaveToStream. The unique_ptr member rules out copying
    // this object, so the stream has a single owner to release it.
    explicit TOpenedImage(TGDIPPicture* Picture) {
        Picture->SaveToStream(&Data);
        Stream = OpenImageStream(Data.GetMemory(), static_cast<std::size_t>(Data.GetSize()));
        Image.reset(new TGPBitmap(Stream));
    }
    ~TOpenedImage() {
        // The image has to go before the stream it reads from. Left to the member's own
        // destructor, it would be freed only after the Release below.
        Image.reset();
        Stream->Release();
    }
};

// Draws a bitmap through the library with its bottom-left colour keyed out.
void DrawKeyed(TGPGraphics* Graphics, TGPBitmap* Image, TPoint P) {
    // The destination is as large as the source, so the image is not scaled. Every pixel of the
    // corner's colour is left out, including those inside the picture.
    Integer W = static_cast<Integer>(Image->GetWidth()), H = static_cast<Integer>(Image->GetHeight());
    ARGB Corner = 0;
    Image->GetPixel(0, H - 1, Corner);
    ARGB Key = MakeColor(GetRed(Corner), GetGreen(Corner), GetBlue(Corner));
    TGPImageAttributes Attributes;
    // Equal low and high ends make the key a single colour rather than a range.
    Attributes.SetColorKey(Key, Key);
    Graphics->DrawImage(Image, MakeRect(REAL(P.x), REAL(P.y), REAL(W), REAL(H)), 0, 0, REAL(W), REAL(H),
                        UnitPixel, &Attributes);
}

void Line(TGPGraphics* Graphics, TColor Color, REAL X1, REAL Y1, REAL X2, REAL Y2) {
    TGPPen Pen(ColorToARGB(Color), 1);
    TGPGraphicsPath Path;
    Path.AddLine(X1, Y1, X2, Y2);
    Graphics->DrawPath(&Pen, &Path);
}

// The closed outline of a rounded rectangle.
void RoundPath(TGPGraphicsPath& Path, REAL X, REAL Y, REAL W, REAL H, REAL Radius) {
    // The arcs take the full diameter as their box. Each straight piece ends or starts a radius
    // short of its arc, and the path joins the two along the same edge: with X 0, W 100 and Radius
    // 5 the top line runs from 5 to 90 and the arc starts at 95. W and H should be at least twice
    // the radius, or the corners overlap.
    REAL D = 2 * Radius;
    Path.AddLine(X + Radius, Y, X + W - D, Y);
    Path.AddArc(X + W - D, Y, D, D, 270, 90);
    Path.AddLine(X + W, Y + Radius, X + W, Y + H - D);
    Path.AddArc(X + W - D, Y + H - D, D, D, 0, 90);
    Path.AddLine(X + W - D, Y + H, X + Radius, Y + H);
    Path.AddArc(X, Y + H - D, D, D, 90, 90);
    Path.AddLine(X, Y + H - D, X, Y + Radius);
    Path.AddArc(X, Y, D, D, 180, 90);
    Path.CloseFigure();
}

// Draws the left edge of a middle or right group segment. Highlighted, it is a full-height line in
// the darkened border colour; otherwise a pale grey one, two units shorter at each end, so for Y 0
// and H 22 it runs from 2 to 20.
void GroupLeftLine(TGPGraphics* Graphics, TColor Color, REAL X, REAL Y, REAL H, bool Highlighted) {
    if (Highlighted)
        Line(Graphics, DarkenColor(Color, -5), X, Y, X, Y + H);
    else
        Line(Graphics, DarkenColor(clWhite, -10), X, Y + 2, X, Y + H - 2);
}

} // namespace

// System colours are resolved first, since their raw values hold no channels; the result is a
// plain RGB colour.
TColor AdjustColor(TColor Color, Integer PercentRed, Integer PercentGreen, Integer PercentBlue) {
    COLORREF C = ColorToRGB(Color);
    return FromChannels(AdjustChannel(R8(C), PercentRed), AdjustChannel(G8(C), PercentGreen),
                        AdjustChannel(B8(C), PercentBlue));
}

// Darkening takes a negative Percent: -5 turns a channel of 200 into 190.
TColor DarkenColor(TColor Color, Integer Percent) {
    return AdjustColor(Color, Percent, Percent, Percent);
}

// Percent is the share of Color1: at 25, channels of 200 and 100 mix to 125. At or beyond either
// end the input colour is returned as it came, so a system colour stays unresolved there.
TColor BlendColor(TColor Color1, TColor Color2, Integer Percent) {
    if (Percent >= 100) return Color1;
    if (Percent <= 0) return Color2;
    COLORREF A = ColorToRGB(Color1), B = ColorToRGB(Color2);
    Extended X = Extended(Percent) / 100;
    auto Mix = [&](Integer C1, Integer C2) {
        return std::min<Integer>(255, static_cast<Integer>(Round(X * C1 + (1 - X) * C2)));
    };
    return FromChannels(Mix(R8(A), R8(B)), Mix(G8(A), G8(B)), Mix(B8(A), B8(B)));
}

void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& R,
                  Integer Steps) {
    // Avoids dividing by zero below. A negative count draws nothing, as the loop never starts.
    if (Steps == 0) Steps = 1;
    COLORREF From = ColorToRGB(FromColor), To = ColorToRGB(ToColor);
    Extended DR = Extended(R8(To) - R8(From)) / Steps, DG = Extended(G8(To) - G8(From)) / Steps,
             DB = Extended(B8(To) - B8(From)) / Steps;
    Extended Band = Extended(Horizontal ? R.Right - R.Left : R.Bottom - R.Top) / Steps;
    for (SmallInt I = 0; I < Steps; ++I) {
        // The signed steps are added to the packed colour; each channel stays between its two end
        // values, so nothing carries over. The last band stops one step short of ToColor: red from
        // 0 to 200 in 4 steps gives 0, 50, 100, 150.
        TColor C = static_cast<TColor>(From + Round(I * DR) + Round(I * DG) * 256 + Round(I * DB) * 65536);
        Canvas->GetPen()->SetColor(C);
        Canvas->GetBrush()->SetColor(C);
        // Each offset is rounded from the exact product, so rounding errors do not add up. For a
        // width of 10 in 3 steps the offsets are 0, 3 and 7 with size 3; the extra pixel in the
        // calls below closes the gap at pixel 6. The canvas keeps the last band's pen and brush
        // colours.
        SmallInt Offset = static_cast<SmallInt>(Round(I * Band));
        SmallInt Size = static_cast<SmallInt>(Round(Band));
        if (Horizontal)
            Canvas->Rectangle(R.Left + Offset, R.Top, R.Left + Offset + Size + 1, R.Bottom);
        else
            Canvas->Rectangle(R.Left, R.Top + Offset, R.Right, R.Top + Offset + Size + 1);
    }
}

// With a radial gradient the upper half shows Color2 at the middle of its top edge, fading to
// Color1 at the rim; the lower half shows Color1 at the middle of its bottom edge, fading to
// Color2. The linear kinds run from Color1 to Color2 in both halves.
void DrawHalfFace(TCanvas*, TGPGraphics* Graphics, const TRect& R, TColor Color1, TColor Color2,
                  TGDIPGradient Gradient, bool Upper) {
    Integer W = R.Right - R.Left, H = R.Bottom - R.Top;
    TGPSolidBrush Solid(ColorToARGB(Upper ? Color1 : Color2));
    TGPRectF Fill = MakeRect(REAL(R.Left), REAL(R.Top), REAL(R.Right), REAL(R.Bottom));
    // The radial brush paints only inside its ellipse, so this base, in the same colour as the
    // rim, shows in the corners.
    Graphics->FillRectangle(&Solid, Fill);
    TGPGraphicsPath Ellipse;
    if (Upper)
        Ellipse.AddEllipse(REAL(R.Left), REAL(R.Top - H / 2 + 2), REAL(R.Right), REAL(R.Bottom));
    else
        Ellipse.AddEllipse(REAL(R.Left), REAL(R.Top), REAL(R.Right), REAL(R.Bottom));
    if (Gradient == ggRadial) {
        TGPPathGradientBrush Brush(&Ellipse);
        Brush.SetCenterPoint(MakePoint(R.Left + W / 2, Upper ? R.Top : R.Bottom));
        Brush.SetCenterColor(ColorToARGB(Upper ? Color2 : Color1));
        ARGB Surround = ColorToARGB(Upper ? Color1 : Color2);
        Integer Count = 1;
        Brush.SetSurroundColors(&Surround, Count);
        Graphics->FillRectangle(&Brush, Fill);
    } else {
        // A linear gradient brush cannot be made on an empty rectangle.
        if (W <= 0 || H <= 0) return;
        // Any kind other than radial, vertical or forward diagonal is drawn as backward diagonal.
        GpLinearGradientMode Mode = Gradient == ggVertical          ? LinearGradientModeVertical
                                    : Gradient == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                                                    : LinearGradientModeBackwardDiagonal;
        TGPLinearGradientBrush Brush(MakeRect(REAL(R.Left), REAL(R.Top), REAL(W), REAL(H)),
                                     ColorToARGB(Color1), ColorToARGB(Color2), Mode);
        Graphics->FillRectangle(&Brush, Fill);
    }
}

void DrawRoundRect(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H,
                   Integer Radius) {
    TGPPen Pen(ColorToARGB(Color), 1);
    // A zero radius would ask for arcs of no size, so square corners use the plain rectangle.
    if (Radius == 0) {
        Graphics->DrawRectangle(&Pen, REAL(X), REAL(Y), REAL(W), REAL(H));
        return;
    }
    TGPGraphicsPath Path;
    RoundPath(Path, REAL(X), REAL(Y), REAL(W), REAL(H), REAL(Radius));
    Graphics->DrawPath(&Pen, &Path);
}

// Radius goes straight into the arcs of RoundPath, so it should be above zero.
void DrawDottedRoundRect(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H,
                         Integer Radius) {
    TGPPen Pen(ColorToARGB(Color), 1);
    Pen.SetDashStyle(DashStyleDot);
    TGPGraphicsPath Path;
    RoundPath(Path, REAL(X), REAL(Y), REAL(W), REAL(H), REAL(Radius));
    Graphics->DrawPath(&Pen, &Path);
}

// The outline runs from the bottom right round the left side to the top right and is left open,
// because the right edge gets its own line, five per cent darker.
void DrawGroupLeft(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H,
                   Integer Radius) {
    REAL D = REAL(2 * Radius), R = REAL(Radius);
    TGPPen Pen(ColorToARGB(Color), 1);
    TGPGraphicsPath Path;
    Path.AddLine(REAL(X + W), REAL(Y + H), X + R, REAL(Y + H));
    Path.AddArc(REAL(X), Y + H - D, D, D, 90, 90);
    Path.AddLine(REAL(X), Y + H - D, REAL(X), Y + R);
    Path.AddArc(REAL(X), REAL(Y), D, D, 180, 90);
    Path.AddLine(X + R, REAL(Y), REAL(X + W), REAL(Y));
    Graphics->DrawPath(&Pen, &Path);
    Line(Graphics, DarkenColor(Color, -5), REAL(X + W), REAL(Y), REAL(X + W), REAL(Y + H));
}

// Has no rounded corners, so the radius is ignored. The top and bottom lines start one unit left
// of X to reach the neighbouring segment.
void DrawGroupMiddle(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H, Integer,
                     bool Highlighted) {
    Line(Graphics, Color, REAL(X - 1), REAL(Y + H), REAL(X + W), REAL(Y + H));
    Line(Graphics, Color, REAL(X - 1), REAL(Y), REAL(X + W), REAL(Y));
    Line(Graphics, DarkenColor(Color, -5), REAL(X + W), REAL(Y), REAL(X + W), REAL(Y + H));
    GroupLeftLine(Graphics, Color, REAL(X), REAL(Y), REAL(H), Highlighted);
}

// The mirror image of DrawGroupLeft: the path stays open on the left, where GroupLeftLine draws
// the edge afterwards.
void DrawGroupRight(TGPGraphics* Graphics, TColor Color, Integer X, Integer Y, Integer W, Integer H,
                    Integer Radius, bool Highlighted) {
    REAL D = REAL(2 * Radius), R = REAL(Radius);
    TGPPen Pen(ColorToARGB(Color), 1);
    TGPGraphicsPath Path;
    Path.AddLine(REAL(X), REAL(Y), X + W - D, REAL(Y));
    Path.AddArc(X + W - D, REAL(Y), D, D, 270, 90);
    Path.AddLine(REAL(X + W), Y + R, REAL(X + W), Y + H - D);
    Path.AddArc(X + W - D, Y + H - D, D, D, 0, 90);
    Path.AddLine(REAL(X + W), REAL(Y + H), REAL(X), REAL(Y + H));
    Graphics->DrawPath(&Pen, &Path);
    GroupLeftLine(Graphics, Color, REAL(X), REAL(Y), REAL(H), Highlighted);
}

void DrawArrow(TCanvas* Canvas, TPoint P, TColor Color, TColor HighlightColor, bool Down) {
    // The down arrow's pixels; the right arrow mirrors them across the diagonal.
    static const int Body[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {1, 1}, {2, 1}, {3, 1}, {2, 2}};
    // Each highlight pixel lies just below the lowest body pixel of its column, so the two sets
    // never overlap. Body pixel {4, 0} at P (10, 20) lands on (14, 20) for the down arrow and on
    // (10, 24) for the right one.
    static const int Light[][2] = {{0, 1}, {4, 1}, {1, 2}, {3, 2}, {2, 3}};
    for (const auto& B : Body)
        Canvas->SetPixel(P.x + (Down ? B[0] : B[1]), P.y + (Down ? B[1] : B[0]), Color);
    for (const auto& L : Light)
        Canvas->SetPixel(P.x + (Down ? L[0] : L[1]), P.y + (Down ? L[1] : L[0]), HighlightColor);
}

// Windows bitmaps go to Canvas and the other formats to Graphics, so both must stand for the same
// surface.
void DrawPictureStretched(TGPGraphics* Graphics, TCanvas* Canvas, const TRect& R, TGDIPPicture* Picture) {
    TOpenedImage O(Picture);
    if (O.Image->GetFormat() == ifBMP) {
        TBitmap Bitmap;
        // Filling and opening Data can leave its position away from the start, and the bitmap
        // loads from the current position.
        O.Data.Seek(Int64(0), soBeginning);
        Bitmap.LoadFromStream(&O.Data);
        Bitmap.SetTransparentMode(tmAuto);
        Bitmap.SetTransparent(true);
        Canvas->StretchDraw(R, &Bitmap);
    } else {
        Graphics->DrawImage(O.Image.get(), R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
    }
}

// Draws at the image's own pixel size. Both routes stay on Graphics, so no canvas is needed.
void DrawPicture(TGPGraphics* Graphics, TPoint P, TGDIPPicture* Picture) {
    TOpenedImage O(Picture);
    if (O.Image->GetFormat() == ifBMP)
        DrawKeyed(Graphics, O.Image.get(), P);
    else
        Graphics->DrawImage(O.Image.get(), P.x, P.y, static_cast<Integer>(O.Image->GetWidth()),
                            static_cast<Integer>(O.Image->GetHeight()));
}

void DrawImageListImage(TGPGraphics* Graphics, TPoint P, TCustomImageList* ImageList, bool Enabled,
                        Integer Index) {
    // Only a negative index is caught here; the upper bound is left to the caller.
    if (!ImageList || Index < 0 || !Graphics) return;
    TBitmap Bitmap;
    Bitmap.SetWidth(ImageList->GetWidth());
    Bitmap.SetHeight(ImageList->GetHeight());
    // The entry is drawn on a fresh bitmap whose bottom-left pixel then serves as the transparent
    // colour. An entry that covers that corner loses its own colour there instead.
    ImageList->Draw(Bitmap.GetCanvas(), 0, 0, Index, Enabled);
    TGDIPPicture Picture;
    Picture.Assign(&Bitmap);
    TOpenedImage O(&Picture);
    DrawKeyed(Graphics, O.Image.get(), P);
}
