// The radio-button images of the classic painters: one image per focus,
// highlight, look, check and state, generated from a code map of the
// system's radio glyph in the current system colours.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/vcl/Graphics.h"

#include <vector>

class TCustomImageList;
class TcxCanvas;
enum TcxButtonState : int;
enum TcxLookAndFeelStyle : int;

class TcxRadioButtonImageList : public TObject {
    K_CLASS(TcxRadioButtonImageList, TObject)
public:
    // Pixel codes of the map.
    enum TCode : Byte {
        rcNone = 0,       // outside the glyph
        rcOuterLight = 1, // outline, on and above the anti-diagonal
        rcOuterDark = 2,  // outline, below it
        rcInnerLight = 3, // ring inside the outline, above
        rcInnerDark = 4,  // ring inside the outline, below
        rcInside = 5,
        rcDot = 6
    };

    TcxRadioButtonImageList();
    ~TcxRadioButtonImageList() override;

    // 48 Focused + 24 Highlighted + 8 style + 4 Checked + (State - 1; 0
    // for cxbsDefault).
    static Integer ImageIndex(TcxButtonState AState, TcxLookAndFeelStyle AStyle, bool AChecked, bool AFocused,
                              bool AHighlighted);
    // Draws image AIndex at (X, Y): through the mask with clDefault,
    // otherwise on a background of ABackgroundColor.
    void Draw(TcxCanvas* ACanvas, Integer X, Integer Y, Integer AIndex, TColor ABackgroundColor);
    // Forgets the images (they are built again on the next use).
    void Reset();
    // Builds the images when the list is empty.
    void Prepare();

    Integer GetWidth() const { return FWidth; }
    Integer GetHeight() const { return FHeight; }
    TRect GetDotRect() const { return FDot; }
    TCode GetCode(Integer X, Integer Y) const { return static_cast<TCode>(FPattern[Y * FWidth + X]); }
    Integer GetImageCount() const;

private:
    void Measure();
    void BuildPattern();
    void BuildImages();

    TCustomImageList* FImages;
    TBitmap* FMask = nullptr;
    std::vector<Byte> FPattern;
    Integer FWidth = 0, FHeight = 0;
    TRect FDot{};
};
