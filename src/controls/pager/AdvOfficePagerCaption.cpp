/*
 * Fits and paints tab captions and paints tab images with one colour left out. Both public
 * trimming functions lead to one template that shortens a text from its end and measures again.
 * DrawTabCaption uses them when it draws with an ellipsis, measures the final text so the caller
 * learns its box, and then paints it through GDI+ or plain GDI. The image functions save a graphic
 * to memory, reopen the bytes as a GDI+ bitmap and paint that. Nothing is remembered between
 * calls.
 */
#include "controls/pager/AdvOfficePagerCaption.h"

#include "controls/ACXPVS.h"
#include "controls/AdvDWM.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"

#include <memory>

using namespace AdvOfficePagerTypes;

namespace AdvOfficePager {

namespace {

// The length available along the tab.
Integer Available(const TRect& R, TTabPosition TabPosition) {
    // Side tabs run downwards, so a rectangle 24 wide and 120 high offers 120 on the left or right
    // but 24 at the top or bottom.
    return (TabPosition == tpLeft || TabPosition == tpRight) ? R.Bottom - R.Top : R.Right - R.Left;
}

// The two overloads let the templates below measure either string type without caring which one
// they hold.
WideString Wide(const AnsiString& S) {
    return AnsiToWide(S);
}
WideString Wide(const WideString& S) {
    return S;
}

// The right edge of Text measured by GDI on one line in a 1000 x 100 box.
template <class S> Integer GdiRight(TCanvas* Canvas, const S& Text) {
    TRect M{0, 0, 1000, 100};
    WideString W = Wide(Text);
    // DT_CALCRECT only measures and paints nothing. Because M starts at 0, its right edge
    // afterwards is the text's width in the canvas's current font.
    DrawTextW(Canvas->GetHandle(), reinterpret_cast<LPCWSTR>(W.c_str()), static_cast<int>(W.size()), &M,
              DT_CALCRECT | DT_SINGLELINE);
    return M.Right;
}

template <class S> REAL GdipWidth(TGPGraphics* Graphics, TGPFont* Font, const S& Text, const TRect& R) {
    TGPRectF Box{};
    WideString W = Wide(Text);
    // The layout is 1000 wide instead of as wide as the tab, so a caption longer than the tab is
    // not wrapped at the tab's edge and reports its real width.
    Graphics->MeasureString(W, static_cast<Integer>(W.size()), Font,
                            MakeRect(REAL(R.Left), REAL(R.Top), 1000, REAL(R.Bottom - R.Top)), nullptr, Box);
    return Box.Width;
}

// Takes one character at a time off the end and measures again with the suffix attached, until the
// result is strictly shorter than the room or no character is left. By GDI, with room for 50 and
// every character 10 wide, "Settings" (80) becomes "S..." (40), since "Se..." is exactly 50 and
// does not pass. If even the suffix is too long, the suffix alone comes back.
template <class S>
S TrimToFit(const S& Text, const TRect& R, bool UseGdiPlus, bool NoTrim, TTabPosition TabPosition,
            bool Ellipsis, TGPFont* Font, TCanvas* Canvas, TGPGraphics* Graphics) {
    // The callers here pass their word wrap setting as NoTrim, so a wrapping caption stays whole.
    if (NoTrim) return Text;
    Integer Length = Available(R, TabPosition);
    S Suffix;
    if (Ellipsis) Suffix = S(3, '.');
    S Result = Text;
    // One pass more than there are characters: a text of three loses them in three passes and the
    // fourth finds it empty and stops. The emptiness test comes before pop_back, which must not
    // run on an empty string.
    const auto Steps = static_cast<Integer>(Text.size()) + 1;
    if (UseGdiPlus) {
        if (!Graphics || !Font) return Text;
        // The GDI+ route keeps 2 pixels of the length free; the GDI route below uses all of it.
        Length -= 2;
        // The whole text is tried without the suffix first, so dots appear only when something has
        // to be cut.
        if (Length > GdipWidth(Graphics, Font, Text, R)) return Text;
        for (Integer I = 0; I < Steps; ++I) {
            if (Length > GdipWidth(Graphics, Font, Result + Suffix, R) || Result.empty()) break;
            Result.pop_back();
        }
    } else {
        if (!Canvas) return Text;
        // Trailing blanks take no visible room (the tab's own length is
        // measured without them): a caption padded with blanks is not cut
        // for their sake.
        S Visible = Text;
        // Only this measuring copy loses its blanks. A text that fits is returned with them, and
        // one that must be cut loses them first, as the loop below works from the end.
        while (!Visible.empty() && Visible.back() == ' ')
            Visible.pop_back();
        if (GdiRight(Canvas, Visible) < Length) return Text;
        for (Integer I = 0; I < Steps; ++I) {
            if (GdiRight(Canvas, Result + Suffix) < Length || Result.empty()) break;
            Result.pop_back();
        }
    }
    return Result + Suffix;
}

} // namespace

AnsiString TrimTextToFit(const AnsiString& Text, const TRect& R, bool UseGdiPlus, bool NoTrim,
                         TTabPosition TabPosition, bool Ellipsis, TGPFont* Font, TCanvas* Canvas,
                         TGPGraphics* Graphics) {
    return TrimToFit(Text, R, UseGdiPlus, NoTrim, TabPosition, Ellipsis, Font, Canvas, Graphics);
}

WideString TrimWideTextToFit(const WideString& Text, const TRect& R, bool UseGdiPlus, bool NoTrim,
                             TTabPosition TabPosition, bool Ellipsis, TGPFont* Font, TCanvas* Canvas,
                             TGPGraphics* Graphics) {
    return TrimToFit(Text, R, UseGdiPlus, NoTrim, TabPosition, Ellipsis, Font, Canvas, Graphics);
}

TTabFont::TTabFont(TFont* Source) {
    Family = std::make_unique<TGPFontFamily>(AnsiToWide(Source->GetName()));
    // A failed constructor shows in the object's status. Only the two "not found" results lead to
    // Arial; with any other status the family stays as it was made.
    TGPStatus St = Family->GetLastStatus();
    if (St == TGPStatus::FontFamilyNotFound || St == TGPStatus::FontStyleNotFound)
        Family = std::make_unique<TGPFontFamily>(u"Arial");
    // The style values are single bits and can be combined: bold with underline is 1 | 4 = 5.
    Integer Style = FontStyleRegular;
    if (Source->GetStyle().Contains(fsBold)) Style |= FontStyleBold;
    if (Source->GetStyle().Contains(fsItalic)) Style |= FontStyleItalic;
    if (Source->GetStyle().Contains(fsUnderline)) Style |= FontStyleUnderline;
    Font = std::make_unique<TGPFont>(Family.get(), REAL(Source->GetSize()), Style, UnitPoint);
}

// Kept out of the header, which itself only forward-declares the two classes: unique_ptr needs
// their full definitions to delete them.
TTabFont::~TTabFont() = default;

void DrawTabCaption(TCanvas* Canvas, TAlignment Alignment, const TRect& R, const AnsiString& Caption,
                    const WideString& WideCaption, TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias,
                    TTabPosition TabPosition, bool Ellipsis, bool WordWrap, TRect& TextRect) {
    if (Caption.empty() && WideCaption.empty()) return;
    try {
        // The Ansi caption wins whenever it has text; the wide one counts only when the Ansi one
        // is empty.
        const bool UseAnsi = !Caption.empty();
        TGPRectF Layout = MakeRect(REAL(R.Left), REAL(R.Top), REAL(R.Right - R.Left), REAL(R.Bottom - R.Top));
        if (AntiAlias != aaNone) {
            TGPGraphics Graphics(Canvas->GetHandle());
            TTabFont Made(Font);
            TGPFont& GFont = *Made.Font;
            Graphics.SetSmoothingMode(SmoothingModeAntiAlias);
            // The vertical flag is set only for drawing on right tabs. A call that just measures
            // gets the box of horizontal text there too.
            TGPStringFormat Format(Draw && TabPosition == tpRight ? StringFormatFlagsDirectionVertical : 0);
            TGPSolidBrush Brush(ColorToARGB(Enabled ? Font->GetColor() : TColor(0x808080)));
            Format.SetAlignment(Alignment == taRightJustify ? StringAlignmentFar
                                : Alignment == taCenter     ? StringAlignmentCenter
                                                            : StringAlignmentNear);
            Format.SetLineAlignment(StringAlignmentCenter);
            // An ampersand underlines the character after it and is not shown itself. The same
            // format serves measuring and drawing, so the box agrees with what is painted.
            Format.SetHotkeyPrefix(HotkeyPrefixShow);
            Graphics.SetTextRenderingHint(AntiAlias == aaClearType ? TextRenderingHintClearTypeGridFit
                                                                   : TextRenderingHintAntiAlias);
            AnsiString A = Caption;
            WideString W = WideCaption;
            // Shortening happens only when drawing, so a measuring call reports the size of the
            // full caption.
            if (Draw && Ellipsis) {
                if (UseAnsi)
                    A = TrimTextToFit(A, R, true, WordWrap, TabPosition, true, &GFont, Canvas, &Graphics);
                else
                    W = TrimWideTextToFit(W, R, true, WordWrap, TabPosition, true, &GFont, Canvas, &Graphics);
            }
            WideString Text = UseAnsi ? AnsiToWide(A) : W;
            TGPRectF Box{};
            // Measured inside Layout with the alignment applied, so the box lies where the text
            // will stand in R and not at the origin.
            Graphics.MeasureString(Text, static_cast<Integer>(Text.size()), &GFont, Layout, &Format, Box);
            // The right edge rounds the sum, but top and height are rounded apart: X 10.4 with
            // width 20.4 ends at 31, while Y 2.4 with height 13.4 ends at 2 + 13 = 15.
            TextRect = TRect{static_cast<Integer>(Round(Box.X)), static_cast<Integer>(Round(Box.Y)),
                             static_cast<Integer>(Round(Box.X + Box.Width)),
                             static_cast<Integer>(Round(Box.Y)) + static_cast<Integer>(Round(Box.Height))};
            if (Draw)
                Graphics.DrawString(Text, static_cast<Integer>(Text.size()), &GFont, Layout, &Format, &Brush);
            return;
        }
        // GDI: the canvas's own font and colour.
        TRect M{static_cast<Integer>(Round(Layout.X)), static_cast<Integer>(Round(Layout.Y)),
                static_cast<Integer>(Round(Layout.X)) + 65535, 0};
        AnsiString A = Caption;
        WideString W = WideCaption;
        if (Draw && Ellipsis) {
            if (UseAnsi)
                A = TrimTextToFit(A, R, false, WordWrap, TabPosition, true, nullptr, Canvas, nullptr);
            else
                W = TrimWideTextToFit(W, R, false, WordWrap, TabPosition, true, nullptr, Canvas, nullptr);
        }
        WideString Text = UseAnsi ? AnsiToWide(A) : W;
        HDC DC = Canvas->GetHandle();
        // M is 65535 wide, so the tab's edge causes no wrapping here, though line breaks in the
        // text still make the box higher. The box stands at R's top left corner whatever the
        // alignment.
        DrawTextW(DC, reinterpret_cast<LPCWSTR>(Text.c_str()), static_cast<int>(Text.size()), &M,
                  DT_CALCRECT | (Ellipsis ? DT_END_ELLIPSIS : DT_WORDBREAK));
        TextRect = TRect{M.Left, M.Top, M.Right, M.Top + (M.Bottom - M.Top)};
        if (!Draw) return;
        // With a clear brush the text is painted without a filled box behind it.
        Canvas->GetBrush()->SetStyle(bsClear);
        // Both edges move 3 to the right, so the width stays: 10 to 90 becomes 13 to 93.
        TRect D{R.Left + 3, R.Top, R.Right + 3, R.Bottom};
        UINT Align = Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
        // Asked for again after the brush change, because a VCL canvas applies changed tools when
        // its handle is requested.
        DC = Canvas->GetHandle();
        // DT_VCENTER works only together with DT_SINGLELINE.
        DrawTextW(DC, reinterpret_cast<LPCWSTR>(Text.c_str()), static_cast<int>(Text.size()), &D,
                  DT_SINGLELINE | DT_VCENTER | Align);
    } catch (...) {
        // A caption that cannot be measured or drawn leaves the tab without text.
    }
}

Integer WideTextWidth(TCanvas* Canvas, const WideString& WideText) {
    if (WideText.empty()) return 0;
    SIZE S{};
    // Unlike DrawText, this counts an ampersand as an ordinary character with its own width.
    GetTextExtentPoint32W(Canvas->GetHandle(), reinterpret_cast<LPCWSTR>(WideText.c_str()),
                          static_cast<int>(WideText.size()), &S);
    return S.cx;
}

namespace {

// Draws Image at Pt with the colour of its pixel (KeyX, KeyY) transparent.
void DrawKeyedImage(TGPGraphics* G, TGPBitmap* Image, TPoint Pt, Integer KeyX, Integer KeyY) {
    Integer W = static_cast<Integer>(Image->GetWidth()), H = static_cast<Integer>(Image->GetHeight());
    ARGB Key = 0;
    Image->GetPixel(KeyX, KeyY, Key);
    TGPImageAttributes Attributes;
    // The lowest and highest key are the same, so exactly this one colour drops out and near
    // shades stay visible.
    Attributes.SetColorKey(Key, Key);
    G->DrawImage(Image, MakeRect(REAL(Pt.x), REAL(Pt.y), REAL(W), REAL(H)), 0, 0, REAL(W), REAL(H), UnitPixel,
                 &Attributes);
}

// A graphic's bytes opened as a library bitmap.
struct TGraphicImage {
    TMemoryStream Data;
    IStream* Stream = nullptr;
    std::unique_ptr<TGPBitmap> Image;
    explicit TGraphicImage(TGraphic* Graphic) {
        Graphic->SaveToStream(&Data);
        Stream = OpenImageStream(Data.GetMemory(), static_cast<std::size_t>(Data.GetSize()));
        Image = std::make_unique<TGPBitmap>(Stream);
    }
    ~TGraphicImage() {
        // The bitmap goes before its stream, since GDI+ may read from the stream for as long as
        // the bitmap lives.
        Image.reset();
        if (Stream) Stream->Release();
    }
};

} // namespace

void DrawImageListImage(TGPGraphics* Graphics, TCanvas* Canvas, TPoint Pt, TCustomImageList* ImageList,
                        Integer Index, bool Enabled) {
    if (!ImageList || Index < 0 || (!Graphics && !Canvas)) return;
    std::unique_ptr<TGPGraphics> Own;
    // Without a surface from the caller a temporary one is made on the canvas. The test above has
    // made sure that a canvas exists in that case.
    if (!Graphics) {
        Own = std::make_unique<TGPGraphics>(Canvas->GetHandle());
        Own->SetSmoothingMode(SmoothingModeAntiAlias);
        Graphics = Own.get();
    }
    TBitmap Bitmap;
    Bitmap.SetWidth(ImageList->GetWidth());
    Bitmap.SetHeight(ImageList->GetHeight());
    // The list paints into a bitmap of its own first, so that there is a pixel to take the key
    // colour from: for an image 16 high, the one at (0, 15).
    ImageList->Draw(Bitmap.GetCanvas(), 0, 0, Index, Enabled);
    TGraphicImage Image(&Bitmap);
    DrawKeyedImage(Graphics, Image.Image.get(), Pt, 0, static_cast<Integer>(Image.Image->GetHeight()) - 1);
}

void DrawGraphicImage(TGPGraphics* Graphics, TCanvas* Canvas, TPoint Pt, TGraphic* Graphic, bool Keyed) {
    if (!Graphic || (!Graphics && !Canvas)) return;
    std::unique_ptr<TGPGraphics> Own;
    if (!Graphics) {
        Own = std::make_unique<TGPGraphics>(Canvas->GetHandle());
        Own->SetSmoothingMode(SmoothingModeAntiAlias);
        Graphics = Own.get();
    }
    TGraphicImage Image(Graphic);
    // The format comes from the reopened bitmap, not from the graphic's class. PNG can carry its
    // own transparency and needs no key colour.
    if (Keyed && Image.Image->GetFormat() != ifPNG)
        DrawKeyedImage(Graphics, Image.Image.get(), Pt, 0, 0);
    else
        Graphics->DrawImage(Image.Image.get(), Pt.x, Pt.y);
}

// There is no common-controls library of version 6 on this platform: check
// boxes on tabs take the frame-control road.
bool IsComCtlVersion6() {
    return false;
}

bool IsDesktopCompositionOn() {
    BOOL Enabled = FALSE;
    // A failing call counts as composition being off, whatever it left in Enabled.
    return CallDwmIsCompositionEnabled(Enabled) >= 0 && Enabled != FALSE;
}

} // namespace AdvOfficePager
