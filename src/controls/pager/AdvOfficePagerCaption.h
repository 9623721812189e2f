// Measuring, fitting and drawing tab captions (through the anti-aliased
// module unless AntiAlias is aaNone, else through GDI text calls), drawing
// tab images with a colour key, and the two capability tests behind the
// pager's glass mode.
#pragma once

#include "controls/AdvGDIP.h"
#include "controls/pager/AdvOfficePagerAppearance.h"

#include <memory>

class TGPFont;
class TGPFontFamily;
class TCustomImageList;

namespace AdvOfficePager {

// A canvas font made for the 2-D library: family (Arial when the font's own
// family is missing), size in points, bold, italic and underline.
struct TTabFont {
    explicit TTabFont(TFont* Source);
    ~TTabFont();
    std::unique_ptr<TGPFontFamily> Family;
    std::unique_ptr<TGPFont> Font;
};

// TextRect receives the caption's box; with Draw the caption is also drawn
// in R. Both captions empty: nothing happens. Errors are swallowed.
void DrawTabCaption(TCanvas* Canvas, TAlignment Alignment, const TRect& R, const AnsiString& Caption,
                    const WideString& WideCaption, TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias,
                    AdvOfficePagerTypes::TTabPosition TabPosition, bool Ellipsis, bool WordWrap,
                    TRect& TextRect);

// Text shortened (with "..." when Ellipsis) until it fits R's length;
// NoTrim answers Text. UseGdiPlus measures with Font on Graphics, else with
// Canvas's font.
AnsiString TrimTextToFit(const AnsiString& Text, const TRect& R, bool UseGdiPlus, bool NoTrim,
                         AdvOfficePagerTypes::TTabPosition TabPosition, bool Ellipsis, TGPFont* Font,
                         TCanvas* Canvas, TGPGraphics* Graphics);
WideString TrimWideTextToFit(const WideString& Text, const TRect& R, bool UseGdiPlus, bool NoTrim,
                             AdvOfficePagerTypes::TTabPosition TabPosition, bool Ellipsis, TGPFont* Font,
                             TCanvas* Canvas, TGPGraphics* Graphics);

Integer WideTextWidth(TCanvas* Canvas, const WideString& WideText);

// Nothing without a list, with Index < 0 or without a surface or canvas.
// The image's bottom-left pixel is transparent.
void DrawImageListImage(TGPGraphics* Graphics, TCanvas* Canvas, TPoint Pt, TCustomImageList* ImageList,
                        Integer Index, bool Enabled);
// Keyed (and not PNG): the colour of the picture's top-left pixel is
// transparent; otherwise drawn as it is, unscaled.
void DrawGraphicImage(TGPGraphics* Graphics, TCanvas* Canvas, TPoint Pt, TGraphic* Graphic, bool Keyed);

bool IsComCtlVersion6();
bool IsDesktopCompositionOn();

} // namespace AdvOfficePager
