// The predefined colour styles of the pager's office styler. Two rows are
// kept in full (the office styler's default and the look of every pager's
// own styler); the others start from the nearer of the two and carry their
// characteristic colours: tab row background, selected tab, hot tab, text,
// page and page border.
#include "controls/GlowButtonAppearance.h"
#include "controls/pager/AdvOfficePagerStylers.h"

namespace {

// Filled by position, so the order of the fields must match GlowDefault: four borders, then four
// colours each for the normal, hot, down and checked states, twenty in all. A TColor holds blue,
// green and red from high byte to low: 0xE0B99B is red 0x9B, green 0xB9, blue 0xE0.
struct TGlowRow {
    TColor BorderColor, BorderColorHot, BorderColorDown, BorderColorChecked;
    TColor Color, ColorTo, ColorMirror, ColorMirrorTo;
    TColor ColorHot, ColorHotTo, ColorMirrorHot, ColorMirrorHotTo;
    TColor ColorDown, ColorDownTo, ColorMirrorDown, ColorMirrorDownTo;
    TColor ColorChecked, ColorCheckedTo, ColorMirrorChecked, ColorMirrorCheckedTo;
};

// One complete style, also filled by position: a field added or moved here needs the same change
// in both full rows. The flags SetHighLightColor and SetBorderColorChecked say whether a colour is
// written at all; when false, the appearance keeps the value it had.
struct TStyleRow {
    TColor BackGround, BackGroundTo;
    bool BackGroundVertical; // sets Direction to gdVertical
    TColor BorderColor, BorderColorHot, BorderColorSelected, BorderColorSelectedHot;
    TColor ColorSelected, ColorSelectedTo, ColorMirrorSelected, ColorMirrorSelectedTo;
    TColor ColorDisabled, ColorDisabledTo, ColorMirrorDisabled, ColorMirrorDisabledTo;
    TColor ColorHot, ColorHotTo, ColorMirrorHot, ColorMirrorHotTo;
    TGDIPGradient GradientHot, GradientMirrorHot;
    TColor TextColor, TextColorHot, TextColorSelected;
    TColor ShadowColor;
    bool SetHighLightColor;
    TColor HighLightColor, HighLightColorHot, HighLightColorSelected, HighLightColorSelectedHot,
        HighLightColorDown;
    TColor PageBorder, PageColor, PageColorTo, PageColorMirror, PageColorMirrorTo;
    bool SetBorderColorChecked;
    TGlowRow Glow;
    bool RoundEdges;
    // Percentage of white in the page border's colour; 50 except for psOffice2003Classic.
    Integer BlendFactor;
};

// Both full rows copy this, and StyleRow never replaces it, so all predefined styles share the
// same glow-button colours.
const TGlowRow GlowDefault = {0xE0B99B, 0x99CEDB, 0x45667B, 0x45667B, 0xEEDBC8, 0xF6DDC9, 0xEDD4C0,
                              0xF7E1D0, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x76AFF1, 0x4190F3,
                              0x0E72F1, 0x4C9FFD, 0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE};

// clang-format off
const TStyleRow Office2003Blue = {
    0xE4AE88, 0xFADAC4, false,                                     // background
    clNone, clHighlight, 0x000000, 0x60CCF9,                        // borders
    0xFCDCC4, 0xFAF1E9, 0xFAF1E9, 0xF6EAE0,                         // selected
    0xFFFFFF, 0xC0C0C0, 0xFFFFFF, 0xC0C0C0,                         // disabled
    0xCCF4FF, 0xCCF4FF, 0xCCF4FF, 0x91D0FF,                         // hot
    ggVertical, ggVertical,                                         // hot gradients
    0x000000, 0x000000, 0x000000,                                   // text
    0xA3673F,                                                       // shadow
    true, 0xFFFABF, 0xFDF4ED, 0x63CCF8, 0xBDFFFF, 0xFFFBD0,         // highlights
    0xE3B28D, 0xFDEADA, 0xFADAC4, 0xFADAC4, 0xFADAC4,               // page
    false, GlowDefault, true, 50};

// Also the base for the styles outside Is2003Family: what a characteristic row does not name comes
// from here, for instance the shadow colour 0xE8C7AE in psOffice2010Blue.
const TStyleRow Office2007Luna = {
    0xFFDBBF, clNone, false,
    clNone, 0xEABC99, 0xE3B28D, 0x60CCF9,
    0xFEF6F0, 0xFAF1E9, 0xFAF1E9, 0xF6EAE0,
    0xFFFFFF, 0xC0C0C0, 0xFFFFFF, 0xC0C0C0,
    0xDDE5E4, 0xFFDEC5, 0xD5DFDD, 0xA3D3E1,
    ggRadial, ggVertical,
    0x8B4215, 0x8B4215, 0x8B4215,
    0xE8C7AE,
    true, 0xFFFABF, 0xFDF4ED, 0x63CCF8, 0xBDFFFF, 0xFFFBD0,
    0xE3B28D, 0xFAF1E9, 0xEDD8C7, 0xEDD8C7, 0xFFF2E7,
    true, GlowDefault, true, 50};
// clang-format on

// The colours that tell one style from another.
struct TCharacteristic {
    // The key StyleRow searches by. Keep one row per style, since the search stops at the first
    // match.
    TOfficePagerStyle Style;
    TColor BackGround, BackGroundTo;
    TColor SelectedFrom, SelectedTo, SelectedMirrorFrom, SelectedMirrorTo;
    // ColorHot fills both ends of the hot gradient, and TextColor serves normal, hot and selected
    // text.
    TColor ColorHot, TextColor;
    // PageColorTo also becomes the start of the mirror gradient, and PageBorder also becomes the
    // border of the selected tab.
    TColor PageColor, PageColorTo, PageColorMirrorTo, PageBorder;
    bool RoundEdges;
};

// Holds the thirteen styles that have no full row. A new enum value needs an entry here or a full
// row, otherwise choosing it changes no colours. Names such as clBtnFace and clHighlight are
// system colours, so those entries follow the user's Windows settings instead of a fixed value.
const TCharacteristic Characteristics[] = {
    {psOffice2003Silver, 0xE6D8D8, 0xE6D8D8, 0x927476, 0xF7F3F3, 0xE6D8D8, 0xF7F3F3, 0xCCF4FF, 0x000000,
     0xF7F3F3, 0xE6D8D8, 0xE6D8D8, 0x927476, true},
    {psOffice2003Olive, 0x8CC0B1, 0xCFF0EA, 0x8CC0B1, 0xCFF0EA, 0xCFF0EA, 0xCFF0EA, 0xCCF4FF, 0x000000,
     0xCFF0EA, 0xCFF0EA, 0xCFF0EA, 0x8CC0B1, true},
    {psOffice2003Classic, 0xC9D1D5, 0xFFFFFF, 0xC9D1D5, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xCCF4FF, 0x000000,
     0xFFFFFF, 0xC9D1D5, 0xFFFFFF, 0x000000, true},
    {psOffice2007Obsidian, 0x535353, 0x3A3A3A, 0xEFEEED, 0xEFEEED, 0xD2D2CE, 0xD2D2CE, 0x5B7078, 0xFFFFFF,
     0xCFC6C1, 0xC5BBB4, 0xECECE5, 0xB4B0AE, true},
    {psWindowsXP, clBtnFace, clBtnFace, 0xEFD3C6, clBtnFace, clBtnFace, clBtnFace, 0xEFD3C6, 0x000000,
     clBtnFace, clBtnFace, clBtnFace, 0x000000, false},
    {psWhidbey, 0x859D9D, 0xADC4C4, 0xADC4C4, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xCCF4FF, 0xFFFFFF, 0xFFFFFF,
     0xD9E9EC, 0xFFFFFF, 0x000000, true},
    {psOffice2007Silver, 0xDDD4D0, clNone, 0xF8F8F4, 0xEFE7E2, 0xEFE7E2, 0xEFE7E2, 0xCEE1E9, 0x5C534C,
     0xF9F5F3, 0xE7DCD5, 0xFBFAF0, 0xBEBEBE, true},
    {psWindowsVista, 0xFFFDF9, 0xFFFAF0, 0xFEF9F0, 0xFDF0D7, 0xFDF0D7, 0xFEF9F0, 0xFFFDF9, 0x000000, 0xFFFDF9,
     0xFDF0D7, 0xFEF9F0, 0xFCF2DA, false},
    {psWindows7, 0xFCEBDC, 0xFCDBC1, 0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCEBDC, 0xFDFBFA, 0x000000, 0xFCEBDC,
     0xFCDBC1, 0xFCEBDC, 0xCEA27D, false},
    {psTerminal, clBtnFace, clBtnFace, clHighlight, clHighlight, clHighlight, clHighlight, 0xC0C0C0, 0x000000,
     clBtnFace, clBtnFace, clBtnFace, 0x808080, false},
    {psOffice2010Blue, 0xF0DAC7, 0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xF0DAC7, 0xF0DAC7, 0xF2EBE4, 0x000000,
     0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xC7B29F, false},
    {psOffice2010Silver, 0xEDE5E0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFDFBFA, 0x000000,
     0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xD2CDC8, false},
    {psOffice2010Black, 0x919191, 0xBFBFBF, 0xC9C9C9, 0xC9C9C9, 0xC9C9C9, 0xC9C9C9, 0x949494, 0x000000,
     0xBFBFBF, 0x919191, 0x919191, 0x6D6D6D, false},
};

// Chooses the base row and helps decide whether the checked border is written. psWindowsXP and
// psWhidbey count as members, so they too start from Office2003Blue.
bool Is2003Family(TOfficePagerStyle S) {
    return S == psOffice2003Blue || S == psOffice2003Silver || S == psOffice2003Olive ||
           S == psOffice2003Classic || S == psWindowsXP || S == psWhidbey;
}

// False when Style has no row (psCustom).
bool StyleRow(TOfficePagerStyle Style, TStyleRow& Row) {
    // The comma expression copies the row first and then returns true.
    if (Style == psOffice2003Blue) return Row = Office2003Blue, true;
    if (Style == psOffice2007Luna) return Row = Office2007Luna, true;
    for (const TCharacteristic& C : Characteristics) {
        if (C.Style != Style) continue;
        // The whole base is copied before the overrides below, so this must come first. Fields not
        // overridden keep the base value: the normal and hot tab borders, disabled colours, mirror
        // hot colours, shadow, highlights and glow colours.
        Row = Is2003Family(Style) ? Office2003Blue : Office2007Luna;
        Row.BackGround = C.BackGround;
        Row.BackGroundTo = C.BackGroundTo;
        // Both base rows hold false, so psOffice2007Obsidian is the only style that sets the
        // direction.
        Row.BackGroundVertical = Style == psOffice2007Obsidian;
        Row.ColorSelected = C.SelectedFrom;
        Row.ColorSelectedTo = C.SelectedTo;
        Row.ColorMirrorSelected = C.SelectedMirrorFrom;
        Row.ColorMirrorSelectedTo = C.SelectedMirrorTo;
        Row.ColorHot = C.ColorHot;
        // Equal ends make this part of the hot tab one flat colour, while the mirror part keeps
        // the base's gradient. For psOffice2007Silver that is 0xCEE1E9 throughout, then 0xD5DFDD
        // to 0xA3D3E1.
        Row.ColorHotTo = C.ColorHot;
        Row.TextColor = Row.TextColorHot = Row.TextColorSelected = C.TextColor;
        Row.PageColor = C.PageColor;
        // The mirror gradient starts with the colour the first one ends with, so the two join
        // without a step. For psOffice2007Silver: 0xF9F5F3 to 0xE7DCD5, then 0xE7DCD5 to 0xFBFAF0.
        Row.PageColorTo = Row.PageColorMirror = C.PageColorTo;
        Row.PageColorMirrorTo = C.PageColorMirrorTo;
        // Gives the selected tab and the page the same outline. In psOffice2003Olive both are
        // 0x8CC0B1, replacing the base's black tab border and 0xE3B28D page border.
        Row.PageBorder = Row.BorderColorSelected = C.PageBorder;
        Row.RoundEdges = C.RoundEdges;
        // Has to be set for every style, because the Office2007Luna base is radial: psWindowsVista
        // would otherwise inherit that instead of ggVertical.
        Row.GradientHot =
            (Style == psOffice2007Obsidian || Style == psOffice2007Silver) ? ggRadial : ggVertical;
        Row.GradientMirrorHot = Style == psOffice2007Obsidian ? ggRadial : ggVertical;
        // False for the six styles listed. Their row still carries the base's 0xFFFABF, but
        // ApplyPagerStyle does not write it.
        Row.SetHighLightColor =
            !(Style == psWindowsVista || Style == psWindows7 || Style == psTerminal ||
              Style == psOffice2010Blue || Style == psOffice2010Silver || Style == psOffice2010Black);
        // Replaces the base's flag. psTerminal starts from Office2007Luna, where it is true, and
        // gets false here.
        Row.SetBorderColorChecked = !(Is2003Family(Style) || Style == psTerminal);
        Row.BlendFactor = Style == psOffice2003Classic ? 80 : 50;
        return true;
    }
    // Reached for psCustom. Row has not been written, so the caller must not read it.
    return false;
}

// Copies the row's colours into the glow-button appearance. The gradients are not part of the row:
// they are ggVertical for every style.
void ApplyGlow(TGlowButtonAppearance* G, const TGlowRow& R, bool SetBorderChecked) {
    G->SetBorderColor(R.BorderColor);
    G->SetBorderColorHot(R.BorderColorHot);
    G->SetBorderColorDown(R.BorderColorDown);
    // When skipped, as for psOffice2003Blue, the checked border keeps whatever colour it had, so
    // it can still be the one an earlier style wrote.
    if (SetBorderChecked) G->SetBorderColorChecked(R.BorderColorChecked);
    G->SetColor(R.Color);
    G->SetColorTo(R.ColorTo);
    G->SetColorMirror(R.ColorMirror);
    G->SetColorMirrorTo(R.ColorMirrorTo);
    G->SetColorHot(R.ColorHot);
    G->SetColorHotTo(R.ColorHotTo);
    G->SetColorMirrorHot(R.ColorMirrorHot);
    G->SetColorMirrorHotTo(R.ColorMirrorHotTo);
    G->SetColorDown(R.ColorDown);
    G->SetColorDownTo(R.ColorDownTo);
    G->SetColorMirrorDown(R.ColorMirrorDown);
    G->SetColorMirrorDownTo(R.ColorMirrorDownTo);
    G->SetColorChecked(R.ColorChecked);
    G->SetColorCheckedTo(R.ColorCheckedTo);
    G->SetColorMirrorChecked(R.ColorMirrorChecked);
    G->SetColorMirrorCheckedTo(R.ColorMirrorCheckedTo);
    G->SetGradient(ggVertical);
    G->SetGradientMirror(ggVertical);
    G->SetGradientHot(ggVertical);
    G->SetGradientMirrorHot(ggVertical);
    G->SetGradientDown(ggVertical);
    G->SetGradientMirrorDown(ggVertical);
    G->SetGradientChecked(ggVertical);
    G->SetGradientMirrorChecked(ggVertical);
}

} // namespace

// Looks up the row, then writes the tab, page and glow-button appearances and last the styler's
// own two settings. Styler must not be null once a row is found. The objects are changed in place,
// so pointers to them stay valid.
void ApplyPagerStyle(TCustomAdvOfficePagerStyler* Styler, TOfficePagerStyle Style) {
    TStyleRow R;
    // R has no defined content until StyleRow returns true, so this return must come before any
    // use of it. It also leaves the styler wholly untouched for psCustom.
    if (!StyleRow(Style, R)) return;
    TTabAppearance* T = Styler->GetTabAppearance();
    T->GetBackGround()->SetColor(R.BackGround);
    T->GetBackGround()->SetColorTo(R.BackGroundTo);
    // Written only when the row asks for it; otherwise the present direction stays.
    if (R.BackGroundVertical) T->GetBackGround()->SetDirection(gdVertical);
    T->SetBorderColor(R.BorderColor);
    // Not taken from the row: disabled tabs get clNone as border in every predefined style.
    T->SetBorderColorDisabled(clNone);
    T->SetBorderColorHot(R.BorderColorHot);
    T->SetBorderColorSelected(R.BorderColorSelected);
    T->SetBorderColorSelectedHot(R.BorderColorSelectedHot);
    T->SetColorSelected(R.ColorSelected);
    T->SetColorSelectedTo(R.ColorSelectedTo);
    T->SetColorMirrorSelected(R.ColorMirrorSelected);
    T->SetColorMirrorSelectedTo(R.ColorMirrorSelectedTo);
    T->SetColorDisabled(R.ColorDisabled);
    T->SetColorDisabledTo(R.ColorDisabledTo);
    T->SetColorMirrorDisabled(R.ColorMirrorDisabled);
    T->SetColorMirrorDisabledTo(R.ColorMirrorDisabledTo);
    T->SetColorHot(R.ColorHot);
    T->SetColorHotTo(R.ColorHotTo);
    T->SetColorMirrorHot(R.ColorMirrorHot);
    T->SetColorMirrorHotTo(R.ColorMirrorHotTo);
    T->SetGradient(ggVertical);
    T->SetGradientMirror(ggVertical);
    // Of the tab gradients only these two hot ones vary by style; the others are fixed at
    // ggVertical.
    T->SetGradientHot(R.GradientHot);
    T->SetGradientMirrorHot(R.GradientMirrorHot);
    T->SetGradientSelected(ggVertical);
    T->SetGradientMirrorSelected(ggVertical);
    T->SetGradientDisabled(ggVertical);
    T->SetGradientMirrorDisabled(ggVertical);
    T->SetTextColor(R.TextColor);
    T->SetTextColorHot(R.TextColorHot);
    T->SetTextColorSelected(R.TextColorSelected);
    // The same mid grey for every style, whatever the row's text colours.
    T->SetTextColorDisabled(0x808080);
    T->SetShadowColor(R.ShadowColor);
    // Only the normal highlight is optional; the hot, selected, selected-hot and down highlights
    // below are written for every style.
    if (R.SetHighLightColor) T->SetHighLightColor(R.HighLightColor);
    T->SetHighLightColorHot(R.HighLightColorHot);
    T->SetHighLightColorSelected(R.HighLightColorSelected);
    T->SetHighLightColorSelectedHot(R.HighLightColorSelectedHot);
    T->SetHighLightColorDown(R.HighLightColorDown);

    TVistaBackground* P = Styler->GetPageAppearance();
    // Matches the selected tab's border in all styles but psOffice2003Blue, whose row pairs a
    // black tab border with 0xE3B28D here.
    P->SetBorderColor(R.PageBorder);
    P->SetColor(R.PageColor);
    P->SetColorTo(R.PageColorTo);
    P->SetColorMirror(R.PageColorMirror);
    P->SetColorMirrorTo(R.PageColorMirrorTo);
    P->SetGradient(ggVertical);
    P->SetGradientMirror(ggVertical);

    ApplyGlow(Styler->GetGlowButtonAppearance(), R.Glow, R.SetBorderColorChecked);
    // This setter notifies the pagers itself, so it comes after the colours: a pager that reacts
    // at once already finds the new ones.
    Styler->SetRoundEdges(R.RoundEdges);
    // Overwrites the 50 that SetStyle put in beforehand, for example with 80 for
    // psOffice2003Classic. It only stores the number; a caller other than SetStyle has to notify
    // the pagers afterwards.
    Styler->SetBlendFactor(R.BlendFactor);
    Styler->GetGlowButtonAppearance()->SetGradientMirrorChecked(ggVertical);
}
