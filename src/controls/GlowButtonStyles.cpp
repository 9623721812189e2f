/*
 * Fills a glow button appearance with one of the predefined colour sets held in a constant table.
 * ApplyGlowButtonStyle picks the entry by style number, and SetLook copies the looks of the four
 * button states into the matching colour slots through the appearance's setters. Afterwards all
 * eight gradient kinds are set to vertical, except for style 12. The table is read only, so the
 * sole state changed is that of the appearance passed in.
 */
#include "controls/GlowButtonStyles.h"

#include "controls/GlowButtonAppearance.h"

namespace {

// Marks a border that the appearance keeps as it is. SetLook tests only Border for it, so in one
// of the four face fields it would be passed on as a colour.
constexpr TColor Unchanged = -1;

// Four face colours (Color, ColorTo, ColorMirror, ColorMirrorTo) and a border.
struct TLook {
    // The hexadecimal digits run blue, green, red: 0xEBFDFF is red 0xFF, green 0xFD and blue 0xEB.
    TColor Color, ColorTo, Mirror, MirrorTo, Border;
};

struct TStyle {
    TLook Normal, Hot, Down, Checked;
    bool HotSetFirst; // the hot, down and checked set goes in before the normal look
};

constexpr TLook Four(TColor C, TColor Border) {
    return {C, C, C, C, Border};
}

// Set A: the hot, down and checked looks shared by most styles; the checked
// border is left alone, or set for the styles that name it.
constexpr TLook AHot{0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x99CEDB};
constexpr TLook ADown{0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B};
// Same faces as ACheckedBorder below; a change to one set of face colours normally belongs in
// both.
constexpr TLook AChecked{0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE, Unchanged};
constexpr TLook ACheckedBorder{0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE, 0x45667B};
constexpr TLook BHot{0x8AE3FD, 0xD9F9FD, 0xD9F9FD, 0x8AE3FD, 0x58CAF1};
constexpr TLook BDown{0x6CD0FF, 0x7BEEFF, 0x7BEEFF, 0x6CD0FF, 0x308AC2};
constexpr TLook BChecked{0xD9F9FD, 0x6CD0FF, 0x6CD0FF, 0x6CD0FF, 0x308AC2};
constexpr TColor Highlight = clHighlight;

// The index is the style number, so an entry's position matters. The empty entry 8 keeps 9 to 15
// in place, and its zero colours are not applied because ApplyGlowButtonStyle returns first.
const TStyle Styles[16] = {
    /* 0 */ {{0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B}, AHot, ADown, AChecked, true},
    /* 1 */ {{0xE6E9E2, 0xE6D8D8, 0xE6E9E2, 0xC8B2B3, 0x927476}, AHot, ADown, AChecked, true},
    /* 2 */ {{0xCFF0EA, 0xCFF0EA, 0xCFF0EA, 0x8CC0B1, 0x8CC0B1}, AHot, ADown, AChecked, true},
    /* 3 */ {{0xFFFFFF, 0xC9D1D5, 0xFFFFFF, 0xC9D1D5, 0x000000}, AHot, ADown, AChecked, false},
    /* 4 */ {{0xEEDBC8, 0xF6DDC9, 0xEDD4C0, 0xF7E1D0, 0xE0B99B}, AHot, ADown, ACheckedBorder, false},
    /* 5 */ {{0xDFDED6, 0xE4E2DB, 0xD7D5CE, 0xE7E5E0, 0xC0BCB2}, AHot, ADown, ACheckedBorder, false},
    /* 6 */
    {{0xFFFFFF, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC, 0xB9D8DC},
     Four(0xEFD3C6, Highlight),
     Four(0xB59284, Highlight),
     Four(0xB9D8DC, 0x000000),
     false},
    /* 7 */ {{0xFFFFFF, 0xDFEDF0, 0xDFEDF0, 0xDFEDF0, 0x99A8AC}, AHot, ADown, AChecked, true},
    /* 8 */ {},
    /* 9 */ {{0xF3F3F1, 0xF5F5F3, 0xEEEAE7, 0xF8F7F6, 0xCCCAC9}, AHot, ADown, ACheckedBorder, false},
    /* 10 */
    {{0xFDF8F1, 0xFDF8F1, 0xFCEFD5, 0xFDF8F1, 0xFDDE99},
     {clNone, 0xFFFAF0, 0xFFFAF0, 0xFFFAF0, 0xFCF2DA},
     {0xFCEFD5, 0xFCEFD5, 0xFDF4E3, 0xFDF4E3, 0xFEDF9A},
     {0xFCEFD5, 0xFAE9C6, 0xF7DAA2, 0xFBEDD3, 0xFEDF9A},
     false},
    /* 11 */
    {{0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCDBC1, 0xCEA27D},
     {0xFDFBFA, 0xFDF3EB, 0xFDF3EB, 0xFDFBFA, 0xFBD6B8},
     {0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCEBDC, 0xCEA27D},
     {0xFDFBFA, 0xFDF3EB, 0xFCEBDC, 0xFCEBDC, Highlight},
     false},
    /* 12 */
    {Four(clBtnFace, Unchanged), Four(0xC0C0C0, 0x808080), Four(Highlight, Highlight),
     Four(0x808080, 0x808080), false},
    /* 13 */ {{0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xF0DAC7, 0xC7B29F}, BHot, BDown, BChecked, false},
    /* 14 */ {{0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xEDE5E0, 0xD2CDC8}, BHot, BDown, BChecked, false},
    /* 15 */ {{0xBFBFBF, 0x919191, 0x919191, 0x919191, 0x6D6D6D}, BHot, BDown, BChecked, false},
};

void SetLook(TGlowButtonAppearance* A, const TLook& L, TGlowColor C, TGlowColor CTo, TGlowColor M,
             TGlowColor MTo, TGlowColor Border) {
    A->SetColorValue(C, L.Color);
    A->SetColorValue(CTo, L.ColorTo);
    A->SetColorValue(M, L.Mirror);
    A->SetColorValue(MTo, L.MirrorTo);
    if (L.Border != Unchanged) A->SetColorValue(Border, L.Border);
}

// Writes fifteen slots at most: with AChecked the checked border is skipped, which makes fourteen.
void SetHotDownChecked(TGlowButtonAppearance* A, const TStyle& S) {
    SetLook(A, S.Hot, gcColorHot, gcColorHotTo, gcColorMirrorHot, gcColorMirrorHotTo, gcBorderColorHot);
    SetLook(A, S.Down, gcColorDown, gcColorDownTo, gcColorMirrorDown, gcColorMirrorDownTo, gcBorderColorDown);
    SetLook(A, S.Checked, gcColorChecked, gcColorCheckedTo, gcColorMirrorChecked, gcColorMirrorCheckedTo,
            gcBorderColorChecked);
}

} // namespace

void ApplyGlowButtonStyle(TGlowButtonAppearance* A, Byte Style) {
    // Both tests come before the table is indexed: a Byte can hold up to 255, but the table ends
    // at 15.
    if (Style > 15 || Style == 8) return;
    const TStyle& S = Styles[Style];
    // The normal look and the other three use different slots, so the flag changes only the order
    // of the setter calls, not which values are passed.
    if (S.HotSetFirst) SetHotDownChecked(A, S);
    SetLook(A, S.Normal, gcColor, gcColorTo, gcColorMirror, gcColorMirrorTo, gcBorderColor);
    if (!S.HotSetFirst) SetHotDownChecked(A, S);
    if (Style == 12) return; // keeps its gradients
    for (Integer G : {ggGradient, ggGradientMirror, ggGradientHot, ggGradientMirrorHot, ggGradientDown,
                      ggGradientMirrorDown, ggGradientChecked, ggGradientMirrorChecked})
        A->SetGradientValue(G, ggVertical);
}
