/*
 * Draws controls with the Windows theme API and measures them from the same theme parts. A themed
 * method asks OpenThemeByType for its control's theme on each call; a null handle means no theme,
 * and the inherited painter does the work instead. Otherwise a table turns the button state into
 * the theme's state number, Background paints the part, and DrawThemedText or CallDrawThemeText
 * adds the text. Size methods use ContentRect and PartSize, which return the caller's own value
 * when the theme call fails. A few marks have no theme part here and are painted the classic way
 * in both cases.
 */
#include "ui/foundation/cxWinXPLookAndFeelPainter.h"

#include "platform/rtl/Unicode.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxClassicPainterRoutines.h"
#include "ui/foundation/cxFlatLookAndFeelPainter.h"
#include "ui/foundation/dxThemeManager.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Theme parts and their state tables, indexed by TcxButtonState.
constexpr int BP_PUSHBUTTON = 1, BP_RADIOBUTTON = 2, BP_CHECKBOX = 3;
constexpr int HP_HEADERITEM = 1;
constexpr int WP_SMALLCLOSEBUTTON = 19;
constexpr int CP_DROPDOWNBUTTON = 1;
constexpr int EBP_HEADERPIN = 3, EBP_NORMALGROUPCOLLAPSE = 6, EBP_NORMALGROUPEXPAND = 7;
constexpr int TABP_TABITEM = 1, TABP_PANE = 9;
constexpr int TVP_GLYPH = 2;
constexpr int TTP_STANDARD = 1;
constexpr int SBP_ARROWBTN = 1, SBP_THUMBBTNHORZ = 2, SBP_THUMBBTNVERT = 3, SBP_GRIPPERHORZ = 8,
              SBP_GRIPPERVERT = 9;
// The track before the thumb (page up) and after it (page down).
constexpr int SBP_PAGEUPHORZ = 4, SBP_PAGEDOWNHORZ = 5, SBP_PAGEUPVERT = 6, SBP_PAGEDOWNVERT = 7;
constexpr int LVP_BORDER = 5;
// The fill colour of a part, taken as a push button's face colour.
constexpr int TMT_FILLCOLOR = 3802;

// The columns run default, normal, hot, pressed, disabled. Push buttons have a theme state of
// their own for default, 5; the other tables give default the same number as normal.
constexpr int PushButtonStates[] = {5, 1, 2, 3, 4};
// The first row is unchecked, the second checked. Radio buttons number their states in the same
// way, so DrawRadioButton reads this table too.
constexpr int CheckBoxStates[2][5] = {{1, 1, 2, 3, 4}, {5, 5, 6, 7, 8}};
// Header items have no disabled state in the theme, so a disabled header looks like a normal one.
constexpr int HeaderStates[] = {1, 1, 2, 3, 1};
constexpr int SmallCloseStates[] = {1, 1, 2, 3, 4};
constexpr int DropDownStates[] = {1, 1, 2, 3, 4};
constexpr int PinStates[] = {1, 1, 2, 3, 1};
// For tabs the pressed column means selected: DrawTab treats cxbsPressed as the current tab.
constexpr int TabStates[] = {1, 1, 2, 3, 4};
constexpr int GroupButtonStates[] = {1, 1, 2, 3, 1};
constexpr int ScrollPartStates[] = {1, 1, 2, 3, 4};

// The theme numbers arrow buttons in blocks of four states per direction, so the order of
// TcxArrowDirection must match the order of the blocks. A hot button whose direction has the value
// 1 gives 4 * 1 + 2 = 6.
int ScrollArrowState(TcxArrowDirection ADirection, TcxButtonState AState) {
    static const int Offsets[] = {1, 1, 2, 3, 4};
    return 4 * ADirection + Offsets[AState];
}

// A nominal area for measuring borders. In it, the content's Left is the left border's width and
// 100 minus its Right is the right border's.
const TRect Hundred{0, 0, 100, 100};

// The content rectangle of a part within ABounds; ABounds itself when the
// call fails.
TRect ContentRect(HTHEME Theme, HDC DC, int Part, int State, const TRect& ABounds, bool* Ok = nullptr) {
    TRect C = ABounds;
    HRESULT Result = CallGetThemeBackgroundContentRect(Theme, DC, Part, State, &ABounds, &C);
    if (Ok) *Ok = Result == S_OK;
    // The call may have written to C before failing, so it is set again. A caller that measures
    // with Hundred then sees borders of 0, and one that must tell failure from a borderless part
    // passes Ok.
    if (Result != S_OK) C = ABounds;
    return C;
}

// The true size of a part; ADefault when the call fails.
TSize PartSize(HTHEME Theme, HDC DC, int Part, int State, TSize ADefault) {
    TSize S = ADefault;
    if (CallGetThemePartSize(Theme, DC, Part, State, nullptr, TS_TRUE, &S) != S_OK) S = ADefault;
    return S;
}

void Background(TcxCanvas* ACanvas, HTHEME Theme, int Part, int State, const TRect& R,
                const TRect* Clip = nullptr) {
    CallDrawThemeBackground(Theme, ACanvas->GetHandle(), Part, State, &R, Clip);
    // Part and state are packed into one number for whoever listens to the canvas: a checked check
    // box, part 3 in state 5, is reported as 305. The packing stays readable while states are
    // below 100.
    ACanvas->Notify({cpkOther, R, clNone, clNone, {}, {}, Part * 100 + State});
}

// Calls made through this class reference run the standard painter's methods all the way down. A
// call qualified with TcxStandardLookAndFeelPainterMeta differs: it keeps this object, so virtual
// calls inside it come back to the overrides in this file.
TcxLookAndFeelPainterClass StandardPainter() {
    return TcxStandardLookAndFeelPainter::ClassRef();
}

} // namespace

// Gives other code access to the push button table, which is local to this file. The state is used
// as an index without a range check, so it must be one of the five enumerated values.
int GetThemedButtonState(TcxButtonState AState) {
    return PushButtonStates[AState];
}

void TransposeBitmap(TBitmap* ABitmap) {
    // Width and height are read before SetSize swaps them; both loops below depend on the old
    // values.
    const int W = ABitmap->GetWidth(), H = ABitmap->GetHeight();
    ABitmap->SetPixelFormat(pf32bit);
    // Moves the pixel at (x, y) to (y, x). The copy is needed because the bitmap is resized before
    // it is written back. In a bitmap 3 wide and 2 high, pixel (2, 1) is stored at 2 * 2 + 1 = 5,
    // which the second loop reads for row 2, column 1 of the new 2 by 3 bitmap.
    std::vector<std::uint32_t> Pixels(static_cast<size_t>(W * H));
    for (int Y = 0; Y < H; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(ABitmap->GetScanLine(Y));
        for (int X = 0; X < W; ++X) Pixels[static_cast<size_t>(X * H + Y)] = Row[X];
    }
    ABitmap->SetSize(H, W);
    for (int Y = 0; Y < W; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(ABitmap->GetScanLine(Y));
        for (int X = 0; X < H; ++X) Row[X] = Pixels[static_cast<size_t>(Y * H + X)];
    }
}

void RotatePinBitmap(TBitmap* ABitmap) {
    // Source (x, y) goes to (y, W - 1 - x): the top edge becomes the left.
    const int W = ABitmap->GetWidth(), H = ABitmap->GetHeight();
    // One pixel has to be exactly one 32-bit value for the row pointers below to step correctly.
    ABitmap->SetPixelFormat(pf32bit);
    std::vector<std::uint32_t> Pixels(static_cast<size_t>(W * H));
    for (int Y = 0; Y < H; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(ABitmap->GetScanLine(Y));
        // A quarter turn to the left, unlike TransposeBitmap, which mirrors. With W = 3 and H = 2
        // the top right pixel (2, 0) is stored at 0 and becomes the top left one, while (0, 0) is
        // stored at 4 and lands at the bottom left.
        for (int X = 0; X < W; ++X) Pixels[static_cast<size_t>((W - 1 - X) * H + Y)] = Row[X];
    }
    ABitmap->SetSize(H, W);
    for (int Y = 0; Y < W; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(ABitmap->GetScanLine(Y));
        for (int X = 0; X < H; ++X) Row[X] = Pixels[static_cast<size_t>(Y * H + X)];
    }
}

void TcxWinXPLookAndFeelPainterMeta::DrawArrow(TcxCanvas* ACanvas, const TRect& R, TcxArrowDirection ADirection,
                                               TColor AColor) const {
    // Goes straight to the custom painter's arrow, passing over whatever the standard painter
    // does.
    TcxCustomLookAndFeelPainterMeta::DrawArrow(ACanvas, R, ADirection, AColor);
}

void TcxWinXPLookAndFeelPainterMeta::DrawScrollBarArrow(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                        TcxArrowDirection ADirection, bool ADrawButton) const {
    // The themed part holds both the button and its arrow, so ADrawButton matters only in the
    // fallback.
    if (HTHEME Theme = OpenThemeByType(tokScrollBar))
        Background(ACanvas, Theme, SBP_ARROWBTN, ScrollArrowState(ADirection, AState), R);
    else
        TcxCustomLookAndFeelPainterMeta::DrawScrollBarArrow(ACanvas, R, AState, ADirection, ADrawButton);
}

void TcxWinXPLookAndFeelPainterMeta::DrawArrowButton(TcxCanvas* ACanvas, const TRect& R,
                                                     TcxButtonState AState) const {
    if (HTHEME Theme = OpenThemeByType(tokButton))
        Background(ACanvas, Theme, BP_PUSHBUTTON, GetThemedButtonState(AState), R);
    else
        TcxCustomLookAndFeelPainterMeta::DrawArrowButton(ACanvas, R, AState);
}

Integer TcxWinXPLookAndFeelPainterMeta::GetBorderSize() const {
    // Stays at 1 whatever the theme's own border measures, because DrawControlBorder lets only the
    // outermost pixel through.
    return OpenThemeByType(tokListView) ? 1 : TcxStandardLookAndFeelPainterMeta::GetBorderSize();
}

void TcxWinXPLookAndFeelPainterMeta::DrawControlBorder(TcxCanvas* ACanvas, const TRect& R) const {
    HTHEME Theme = OpenThemeByType(tokListView);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawControlBorder(ACanvas, R);
        return;
    }
    // Only a one-pixel themed border shows.
    HDC DC = ACanvas->GetHandle();
    // The inside is cut out of the clip region so that the theme cannot paint over the control's
    // content. For R = {0, 0, 100, 50} the area {1, 1, 99, 49} is excluded and a ring one pixel
    // wide remains. Saving and restoring the DC brings the caller's clip region back.
    const int Saved = SaveDC(DC);
    const TRect Inner = cxShrink(R);
    ExcludeClipRect(DC, Inner.Left, Inner.Top, Inner.Right, Inner.Bottom);
    Background(ACanvas, Theme, LVP_BORDER, 0, R);
    RestoreDC(DC, Saved);
}

Integer TcxWinXPLookAndFeelPainterMeta::GetButtonBorderSize(TcxButtonState AState) const {
    // The left border stands for all four sides. If the theme call fails, the content equals
    // Hundred and the size is 0.
    if (HTHEME Theme = OpenThemeByType(tokButton))
        return ContentRect(Theme, nullptr, BP_PUSHBUTTON, GetThemedButtonState(AState), Hundred).Left;
    return TcxStandardLookAndFeelPainterMeta::GetButtonBorderSize(AState);
}

TColor TcxWinXPLookAndFeelPainterMeta::GetButtonColor(TcxButtonState AState) const {
    HTHEME Theme = OpenThemeByType(tokButton);
    if (!Theme) return TcxStandardLookAndFeelPainterMeta::GetButtonColor(AState);
    // Two different failures are covered: without a theme the inherited colour is used, while a
    // theme that names no fill colour gives clBtnFace as a system colour constant, not its
    // resolved value.
    COLORREF Color = ColorToRGB(clBtnFace);
    if (CallGetThemeColor(Theme, BP_PUSHBUTTON, GetThemedButtonState(AState), TMT_FILLCOLOR, &Color) != S_OK)
        return clBtnFace;
    return static_cast<TColor>(Color);
}

TRect TcxWinXPLookAndFeelPainterMeta::GetButtonFocusRect(TcxCanvas* ACanvas, const TRect& R) const {
    if (HTHEME Theme = OpenThemeByType(tokButton)) {
        bool Ok;
        // The normal state is measured for every button state. Ok is needed because a failed call
        // returns R itself, which looks like a valid answer; the custom painter's rectangle is
        // wanted then.
        TRect C = ContentRect(Theme, ACanvas->GetHandle(), BP_PUSHBUTTON, 1, R, &Ok);
        if (Ok) return C;
    }
    return TcxCustomLookAndFeelPainterMeta::GetButtonFocusRect(ACanvas, R);
}

TRect TcxWinXPLookAndFeelPainterMeta::GetButtonGroupBorderSizes(Integer AButtonCount, Integer AButtonIndex) const {
    HTHEME Theme = OpenThemeByType(tokButton);
    if (!Theme) return TcxStandardLookAndFeelPainterMeta::GetButtonGroupBorderSizes(AButtonCount, AButtonIndex);
    // The screen's DC serves only for measuring and must be released before the method goes on.
    HDC DC = GetDC(nullptr);
    const TRect C = ContentRect(Theme, DC, BP_PUSHBUTTON, 1, Hundred);
    ReleaseDC(nullptr, DC);
    // Turns the content rectangle into widths for the four sides. A content of {3, 3, 97, 97}
    // gives {3, 3, 3, 3}, and {4, 4, 4, 4} if the part is partly transparent. Position in the
    // group plays no role with a theme, unlike in the inherited method.
    TRect Result{C.Left, C.Top, 100 - C.Right, 100 - C.Bottom};
    if (CallIsThemeBackgroundPartiallyTransparent(Theme, BP_PUSHBUTTON, 1)) {
        ++Result.Left, ++Result.Top;
        ++Result.Right, ++Result.Bottom;
    }
    return Result;
}

TColor TcxWinXPLookAndFeelPainterMeta::GetButtonSymbolColor(TcxButtonState AState) const {
    // Read up front because it serves three ways: as the answer without a theme, as the starting
    // value for the theme call, and as the answer when that call fails.
    const TColor Default = TcxStandardLookAndFeelPainterMeta::GetButtonSymbolColor(AState);
    HTHEME Theme = OpenThemeByType(tokButton);
    if (!Theme) return Default;
    COLORREF Color = ColorToRGB(Default);
    if (CallGetThemeColor(Theme, BP_PUSHBUTTON, GetThemedButtonState(AState), TMT_TEXTCOLOR, &Color) != S_OK)
        return Default;
    return static_cast<TColor>(Color);
}

void TcxWinXPLookAndFeelPainterMeta::DrawButton(TcxCanvas* ACanvas, TRect R, const AnsiString& ACaption,
                                                TcxButtonState AState, bool ADrawBorder, TColor AColor,
                                                TColor ATextColor) const {
    HTHEME Theme = OpenThemeByType(tokButton);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawButton(ACanvas, R, ACaption, AState, ADrawBorder, AColor, ATextColor);
        return;
    }
    const int State = GetThemedButtonState(AState);
    // The theme image brings its own border and colours, so ADrawBorder, AColor and ATextColor
    // count only in the fallback.
    Background(ACanvas, Theme, BP_PUSHBUTTON, State, R);
    if (ACaption.empty()) return;
    WideString Text = AnsiToWide(ACaption);
    // The text call below works on the raw DC, so the canvas must first have created its handle
    // and selected its font into it.
    ACanvas->GetCanvas()->RequiredState({csHandleValid, csFontValid});
    // DT_NOPREFIX is not among the flags, so an ampersand in a caption marks the access key,
    // unlike in DrawThemedText. The length -1 means the text ends at its null character.
    CallDrawThemeText(Theme, ACanvas->GetHandle(), BP_PUSHBUTTON, State, Text.c_str(), -1,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, &R);
    ACanvas->Notify({cpkFormattedText, R, clNone, clNone, {}, ACaption,
                     static_cast<Integer>(DT_CENTER | DT_VCENTER | DT_SINGLELINE)});
}

void TcxWinXPLookAndFeelPainterMeta::DrawTreeExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                          TColor AColor) const {
    HTHEME Theme = OpenThemeByType(tokTreeView);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawTreeExpandButton(ACanvas, R, AExpanded, AColor);
        return;
    }
    Background(ACanvas, Theme, TVP_GLYPH, AExpanded ? 2 : 1, R);
    // Keeps the row's later background painting off the glyph, so it has to come after the glyph
    // is drawn.
    ACanvas->ExcludeFromClip(R);
}

void TcxWinXPLookAndFeelPainterMeta::DrawGroupChevronButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                            TcxButtonState AState) const {
    // The part is named after what a click would do, so an expanded group shows the collapse
    // button.
    if (HTHEME Theme = OpenThemeByType(tokExplorerBar))
        Background(ACanvas, Theme, AExpanded ? EBP_NORMALGROUPCOLLAPSE : EBP_NORMALGROUPEXPAND,
                   GroupButtonStates[AState], R);
    else
        TcxStandardLookAndFeelPainterMeta::DrawGroupChevronButton(ACanvas, R, AExpanded, AState);
}

void TcxWinXPLookAndFeelPainterMeta::DrawSmallExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                           TColor, TColor AColor) const {
    // The theme has one glyph size for trees, so the small button is the ordinary one.
    // GetSmallExpandButtonSize makes the same choice, and the two must stay in step.
    if (OpenThemeByType(tokTreeView))
        DrawTreeExpandButton(ACanvas, R, AExpanded, clDefault);
    else
        TcxCustomLookAndFeelPainterMeta::DrawSmallExpandButton(ACanvas, R, AExpanded, AColor, clDefault);
}

Integer TcxWinXPLookAndFeelPainterMeta::GetExpandButtonSize() const {
    const Integer Standard = TcxStandardLookAndFeelPainterMeta::GetExpandButtonSize();
    // Only the width is used, as the button is taken to be square. The standard size goes in as
    // the default, so a failed call still gives a usable number.
    if (HTHEME Theme = OpenThemeByType(tokTreeView))
        return PartSize(Theme, nullptr, TVP_GLYPH, 2, TSize{Standard, Standard}).cx;
    return Standard;
}

Integer TcxWinXPLookAndFeelPainterMeta::GetGroupChevronButtonSize() const {
    const Integer Default = TcxStandardLookAndFeelPainterMeta::GetGroupChevronButtonSize();
    if (HTHEME Theme = OpenThemeByType(tokExplorerBar))
        return PartSize(Theme, nullptr, EBP_NORMALGROUPEXPAND, 1, TSize{Default, Default}).cx;
    return Default;
}

bool TcxWinXPLookAndFeelPainterMeta::HitTestGroupChevronButton(const TRect& R, const TPoint& P) const {
    if (HTHEME Theme = OpenThemeByType(tokExplorerBar)) {
        // The themed button need not be rectangular, so the point is tested against the part's
        // region. The caller owns that region and must delete it after the test. If the theme
        // supplies none, the inherited test decides.
        HRGN Region = nullptr;
        if (CallGetThemeBackgroundRegion(Theme, nullptr, EBP_NORMALGROUPEXPAND, 1, &R, &Region) == S_OK && Region) {
            const bool Result = PtInRegion(Region, P.X, P.Y);
            DeleteObject(Region);
            return Result;
        }
    }
    return TcxStandardLookAndFeelPainterMeta::HitTestGroupChevronButton(R, P);
}

Integer TcxWinXPLookAndFeelPainterMeta::GetSmallExpandButtonSize() const {
    if (OpenThemeByType(tokTreeView)) return GetExpandButtonSize();
    return TcxStandardLookAndFeelPainterMeta::GetSmallExpandButtonSize();
}

Integer TcxWinXPLookAndFeelPainterMeta::GetCheckBorderSize() const {
    // The themed check box image includes its border. That is why this is 0, why DrawCheckBoxFrame
    // paints nothing under a theme, and why DrawCheckMarkBox draws the whole box; the three belong
    // together.
    return OpenThemeByType(tokButton) ? 0 : TcxStandardLookAndFeelPainterMeta::GetCheckBorderSize();
}

void TcxWinXPLookAndFeelPainterMeta::DrawCheckMarkBox(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                      bool AChecked, TColor AColor) const {
    if (HTHEME Theme = OpenThemeByType(tokButton))
        Background(ACanvas, Theme, BP_CHECKBOX, CheckBoxStates[AChecked ? 1 : 0][AState], R);
    else
        TcxStandardLookAndFeelPainterMeta::DrawCheckMarkBox(ACanvas, R, AState, AChecked, AColor);
}

void TcxWinXPLookAndFeelPainterMeta::DrawCheckBoxFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    if (!OpenThemeByType(tokButton)) TcxStandardLookAndFeelPainterMeta::DrawCheckBoxFrame(ACanvas, R, AState);
}

void TcxWinXPLookAndFeelPainterMeta::DrawRadioButton(TcxCanvas* ACanvas, Integer X, Integer Y,
                                                     TcxButtonState AState, bool AChecked, bool AFocused,
                                                     TColor ABackgroundColor, bool AHighlighted) const {
    HTHEME Theme = OpenThemeByType(tokButton);
    if (!Theme) {
        // The standard painter's images, not the native look's.
        StandardPainter()->DrawRadioButton(ACanvas, X, Y, AState, AChecked, AFocused, ABackgroundColor,
                                           AHighlighted);
        return;
    }
    const int State = CheckBoxStates[AChecked ? 1 : 0][AState];
    // The caller gives only the top left corner; the size comes from the theme, or is 13 by 13 if
    // the theme does not tell.
    const TSize Size = PartSize(Theme, ACanvas->GetHandle(), BP_RADIOBUTTON, State, TSize{13, 13});
    Background(ACanvas, Theme, BP_RADIOBUTTON, State, Bounds(X, Y, Size.cx, Size.cy));
}

void TcxWinXPLookAndFeelPainterMeta::DrawHeader(TcxCanvas* ACanvas, const TRect& ABounds,
                                                const TRect& ATextAreaBounds, TcxNeighbors ANeighbors,
                                                TcxBorders ABorders, TcxButtonState AState,
                                                TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                                                TFont* AFont, TColor ATextColor, TColor ABkColor,
                                                const TcxDrawBackgroundEvent& AOnDrawBackground) const {
    HTHEME Theme = OpenThemeByType(tokHeader);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawHeader(ACanvas, ABounds, ATextAreaBounds, ANeighbors, ABorders, AState,
                                                      AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis,
                                                      AText, AFont, ATextColor, ABkColor, AOnDrawBackground);
        return;
    }
    const int State = HeaderStates[AState];
    Background(ACanvas, Theme, HP_HEADERITEM, State, ABounds);
    TRect TextRect = ATextAreaBounds;
    // The text moves one pixel right and down while the header is pressed; the background stays in
    // place.
    if (AState == cxbsPressed) OffsetRect(&TextRect, 1, 1);
    // Neighbours, borders and the background event have no effect under a theme, since the part
    // paints its own edges and fill.
    DrawThemedText(ACanvas, Theme, HP_HEADERITEM, State, ABounds, TextRect, AAlignmentHorz, AAlignmentVert,
                   AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor);
}

void TcxWinXPLookAndFeelPainterMeta::DrawSortOrderMark(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const {
    DrawSortMark(ACanvas, R, clBtnShadow, clBtnShadow, AAscending);
}

Integer TcxWinXPLookAndFeelPainterMeta::GetHeaderBorderSize() const {
    if (HTHEME Theme = OpenThemeByType(tokHeader)) {
        const TRect C = ContentRect(Theme, nullptr, HP_HEADERITEM, 1, Hundred);
        // Left and top borders are averaged into one number with integer division, so 3 and 2 give
        // 2. A failed measurement gives 0.
        return (C.Left + C.Top) / 2;
    }
    return TcxStandardLookAndFeelPainterMeta::GetHeaderBorderSize();
}

void TcxWinXPLookAndFeelPainterMeta::DrawFooterFrame(TcxCanvas* ACanvas, const TRect& R) const {
    HTHEME Theme = OpenThemeByType(tokEdit);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawFooterFrame(ACanvas, R);
        return;
    }
    // Required as an output argument for the edge call; the remaining inner area is not used
    // afterwards.
    TRect Content = R;
    CallDrawThemeEdge(Theme, ACanvas->GetHandle(), 0, 0, &R, BDR_RAISEDINNER, BF_RECT, &Content);
    // Edge and flags are packed for listeners in the way Background packs part and state: 4 *
    // 0x100 + 15 = 1039.
    ACanvas->Notify({cpkOther, R, clNone, clNone, {}, {}, static_cast<Integer>(BDR_RAISEDINNER * 0x100 + BF_RECT)});
}

void TcxWinXPLookAndFeelPainterMeta::DrawFooterCell(TcxCanvas* ACanvas, const TRect& ABounds,
                                                    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                    bool AMultiLine, const AnsiString& AText, TFont* AFont,
                                                    TColor ATextColor, TColor ABkColor,
                                                    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
    HTHEME Theme = OpenThemeByType(tokToolTip);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawFooterCell(ACanvas, ABounds, AAlignmentHorz, AAlignmentVert,
                                                          AMultiLine, AText, AFont, ATextColor, ABkColor,
                                                          AOnDrawBackground);
        return;
    }
    Background(ACanvas, Theme, TTP_STANDARD, 1, ABounds);
    // Footer cells borrow the tooltip's box, and GetFooterCellBorderSize measures that same part.
    // The text never gets an end ellipsis here.
    DrawThemedText(ACanvas, Theme, TTP_STANDARD, 1, ABounds, GetFooterCellTextAreaBounds(ABounds), AAlignmentHorz,
                   AAlignmentVert, AMultiLine, false, AText, AFont, ATextColor, ABkColor);
}

Integer TcxWinXPLookAndFeelPainterMeta::GetFooterCellBorderSize() const {
    if (HTHEME Theme = OpenThemeByType(tokToolTip)) return ContentRect(Theme, nullptr, TTP_STANDARD, 1, Hundred).Left;
    return TcxStandardLookAndFeelPainterMeta::GetFooterCellBorderSize();
}

void TcxWinXPLookAndFeelPainterMeta::DrawFilterCloseButton(TcxCanvas* ACanvas, TRect R,
                                                           TcxButtonState AState) const {
    if (HTHEME Theme = OpenThemeByType(tokWindow))
        Background(ACanvas, Theme, WP_SMALLCLOSEBUTTON, SmallCloseStates[AState], R);
    else
        TcxStandardLookAndFeelPainterMeta::DrawFilterCloseButton(ACanvas, R, AState);
}

void TcxWinXPLookAndFeelPainterMeta::DrawFilterDropDownButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                              bool AActive) const {
    if (HTHEME Theme = OpenThemeByType(tokComboBox))
        Background(ACanvas, Theme, CP_DROPDOWNBUTTON, DropDownStates[AState], R);
    else
        TcxStandardLookAndFeelPainterMeta::DrawFilterDropDownButton(ACanvas, R, AState, AActive);
}

TSize TcxWinXPLookAndFeelPainterMeta::GetFilterActivateButtonSize() const {
    const TSize Default = TcxStandardLookAndFeelPainterMeta::GetFilterActivateButtonSize();
    // Measured as a checked check box in its normal state, with the inherited size as the default.
    if (HTHEME Theme = OpenThemeByType(tokButton)) return PartSize(Theme, nullptr, BP_CHECKBOX, 5, Default);
    return Default;
}

TSize TcxWinXPLookAndFeelPainterMeta::GetFilterCloseButtonSize() const {
    const TSize Default = TcxStandardLookAndFeelPainterMeta::GetFilterCloseButtonSize();
    HTHEME Theme = OpenThemeByType(tokWindow);
    if (!Theme) return Default;
    // A separate variable, rather than PartSize, because only a size that came from the theme is
    // enlarged. A 13 by 13 part becomes 17 by 17, while the inherited default is returned as it
    // is.
    TSize S{};
    if (CallGetThemePartSize(Theme, nullptr, WP_SMALLCLOSEBUTTON, 1, nullptr, TS_TRUE, &S) != S_OK) return Default;
    return TSize{S.cx + 4, S.cy + 4};
}

TSize TcxWinXPLookAndFeelPainterMeta::GetAutoHideButtonSize() const {
    const TSize Default = TcxStandardLookAndFeelPainterMeta::GetAutoHideButtonSize();
    if (HTHEME Theme = OpenThemeByType(tokExplorerBar)) return PartSize(Theme, nullptr, EBP_HEADERPIN, 1, Default);
    return Default;
}

void TcxWinXPLookAndFeelPainterMeta::DrawPlusButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
    HTHEME Theme = OpenThemeByType(tokButton);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawPlusButton(ACanvas, R, AState);
        return;
    }
    Background(ACanvas, Theme, BP_PUSHBUTTON, GetThemedButtonState(AState), R);
    // The glyph stays 2 pixels inside the themed button, and a disabled one is shifted by one
    // pixel to the right and down.
    R = cxShrink(R, 2);
    if (AState == cxbsDisabled) OffsetRect(&R, 1, 1);
    StandardPainter()->DrawPlusGlyph(ACanvas, R, AState);
}

void TcxWinXPLookAndFeelPainterMeta::DrawAutoHideButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                                        bool APinned, TColor AColor) const {
    HTHEME Theme = OpenThemeByType(tokExplorerBar);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawAutoHideButton(ACanvas, R, AState, APinned, AColor);
        return;
    }
    // The theme has no image for the unpinned position, so the pin is drawn into a bitmap that can
    // be turned before it is copied to the canvas. The fill with AColor must come first, as it
    // shows through wherever the pin image is transparent.
    TBitmap Bitmap(R.Width(), R.Height());
    Bitmap.SetPixelFormat(pf32bit);
    TcxCanvas BitmapCanvas(Bitmap.GetCanvas());
    BitmapCanvas.FillRect(TRect{0, 0, R.Width(), R.Height()}, AColor);
    Background(&BitmapCanvas, Theme, EBP_HEADERPIN, PinStates[AState], TRect{0, 0, R.Width(), R.Height()});
    if (!APinned) RotatePinBitmap(&Bitmap);
    ACanvas->DrawGraphic(R.Left, R.Top, &Bitmap);
}

void TcxWinXPLookAndFeelPainterMeta::DrawTab(TcxCanvas* ACanvas, TRect R, TcxBorders ABorders,
                                             const AnsiString& AText, TcxButtonState AState, bool AVertical,
                                             TFont* AFont, TColor ATextColor, TColor ABkColor) const {
    HTHEME Theme = OpenThemeByType(tokTab);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawTab(ACanvas, R, ABorders, AText, AState, AVertical, AFont, ATextColor,
                                                   ABkColor);
        return;
    }
    const int State = TabStates[AState];
    // Kept because a vertical tab replaces R with local coordinates just below.
    const TPoint Origin = R.TopLeft();
    std::unique_ptr<TBitmap> Bitmap;
    std::unique_ptr<TcxCanvas> Target;
    if (AVertical) {
        // The theme draws only upright tabs, so a vertical one is painted lying down in a bitmap
        // and transposed later. A tab at {10, 20, 40, 120} is 30 wide and 100 high; here R becomes
        // {0, 0, 100, 30}.
        R = TRect{0, 0, R.Height(), R.Width()};
        Bitmap = std::make_unique<TBitmap>(R.Width(), R.Height());
        Bitmap->SetPixelFormat(pf32bit);
        Target = std::make_unique<TcxCanvas>(Bitmap->GetCanvas());
    }
    TRect I = R;
    if (!ABorders.Contains(AVertical ? bTop : bLeft)) I.Left -= 2;
    if (!ABorders.Contains(AVertical ? bBottom : bRight)) I.Right += 2;
    if (AState == cxbsPressed)
        ++I.Bottom;
    else
        --R.Bottom;
    Background(AVertical ? Target.get() : ACanvas, Theme, TABP_TABITEM, State, I, &R);
    if (AVertical) {
        // From here on the rectangles are brought back to the canvas. An unselected tab from {10,
        // 20, 40, 120} has R = {0, 0, 100, 29}, which is swapped to {0, 0, 29, 100} and moved to
        // {10, 20, 39, 120}.
        TransposeBitmap(Bitmap.get());
        auto Swap = [](const TRect& Q) { return TRect{Q.Top, Q.Left, Q.Bottom, Q.Right}; };
        R = Swap(R);
        I = Swap(I);
        ACanvas->DrawGraphic(Origin.X, Origin.Y, Bitmap.get());
        OffsetRect(&R, Origin.X, Origin.Y);
        OffsetRect(&I, Origin.X, Origin.Y);
    }
    // Takes back the pixel added above and one more, so the centred text of the selected tab sits
    // slightly further from the page. For a vertical tab that side is now the right one.
    if (AState == cxbsPressed) {
        if (AVertical)
            I.Right -= 2;
        else
            I.Bottom -= 2;
    }
    // Drawn straight on the canvas after the bitmap, because text put into the bitmap would come
    // out mirrored by the transposition. It runs horizontally on vertical tabs too.
    DrawThemedText(ACanvas, Theme, TABP_TABITEM, State, R, I, taCenter, vaCenter, false, false, AText, AFont,
                   ATextColor, ABkColor);
}

void TcxWinXPLookAndFeelPainterMeta::DrawTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder,
                                                  TcxBorders ABorders, bool AVertical) const {
    // The themed tab image has its own edges, so there is nothing to add.
    if (!OpenThemeByType(tokTab))
        TcxStandardLookAndFeelPainterMeta::DrawTabFrame(ACanvas, R, ABorder, ABorders, AVertical);
}

void TcxWinXPLookAndFeelPainterMeta::DrawTabStripBackground(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                                            bool AVertical) const {
    HTHEME Theme = OpenThemeByType(tokTab);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawTabStripBackground(ACanvas, R, ABorders, AVertical);
        return;
    }
    // A pane's border may be wider at the far end than at the near end. With 2 pixels at the left
    // and 4 at the right, P grows by 2, and clipping to R leaves 2 visible at both ends. The extra
    // 10 pixels in the other direction push the opposite edge out of the clip. A failed
    // measurement makes the first correction 0.
    const TRect C = ContentRect(Theme, nullptr, TABP_PANE, 0, R);
    TRect P = R;
    if (AVertical) {
        P.Bottom += (R.Bottom - C.Bottom) - (C.Top - R.Top);
        P.Right += 10;
    } else {
        P.Right += (R.Right - C.Right) - (C.Left - R.Left);
        P.Bottom += 10;
    }
    // Only the pane's edge along the strip shows.
    Background(ACanvas, Theme, TABP_PANE, 0, P, &R);
}

bool TcxWinXPLookAndFeelPainterMeta::IsDrawTabImplemented(bool AVertical) const {
    return OpenThemeByType(tokTab) ? true : TcxStandardLookAndFeelPainterMeta::IsDrawTabImplemented(AVertical);
}

bool TcxWinXPLookAndFeelPainterMeta::HasTabHotTracking(bool AVertical) const {
    return OpenThemeByType(tokTab) ? true : TcxStandardLookAndFeelPainterMeta::HasTabHotTracking(AVertical);
}

void TcxWinXPLookAndFeelPainterMeta::DrawIndicatorItem(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                       TColor AColor,
                                                       const TcxDrawBackgroundEvent& AOnDrawBackground) const {
    // Borrowed from the flat painter with or without a theme, as no theme part is used for
    // indicators.
    TcxFlatLookAndFeelPainter::ClassRef()->DrawIndicatorItem(ACanvas, R, AKind, AColor, AOnDrawBackground);
}

void TcxWinXPLookAndFeelPainterMeta::DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, TRect R,
                                                       TcxScrollBarPart APart, TcxButtonState AState) const {
    HTHEME Theme = OpenThemeByType(tokScrollBar);
    if (!Theme) {
        TcxStandardLookAndFeelPainterMeta::DrawScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
        return;
    }
    // Parts can shrink to nothing on a short scroll bar; this is tested only for the themed path,
    // after the fallback has had its turn.
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    switch (APart) {
    case sbpLineUp:
    case sbpLineDown:
        DrawScrollBarArrow(ACanvas, R, AState, GetScrollArrowDirection(AHorizontal, APart), true);
        break;
    case sbpThumb:
        // Unlike the classic painters, a disabled thumb is drawn.
        Background(ACanvas, Theme, AHorizontal ? SBP_THUMBBTNHORZ : SBP_THUMBBTNVERT, ScrollPartStates[AState], R);
        // The grip lies on top of the thumb, so it must be drawn second.
        Background(ACanvas, Theme, AHorizontal ? SBP_GRIPPERHORZ : SBP_GRIPPERVERT, 0, R);
        break;
    case sbpPageUp:
        Background(ACanvas, Theme, AHorizontal ? SBP_PAGEUPHORZ : SBP_PAGEUPVERT, ScrollPartStates[AState],
                   R);
        break;
    case sbpPageDown:
        Background(ACanvas, Theme, AHorizontal ? SBP_PAGEDOWNHORZ : SBP_PAGEDOWNVERT, ScrollPartStates[AState],
                   R);
        break;
    default:
        break;
    }
}

void TcxWinXPLookAndFeelPainterMeta::DrawThemedText(TcxCanvas* ACanvas, HTHEME ATheme, int APartId, int AStateId,
                                                    const TRect&, const TRect& ATextRect, TAlignment AAlignmentHorz,
                                                    TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                    bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                                    TColor ATextColor, TColor) const {
    // With no text the canvas font is left untouched too.
    if (AText.empty()) return;
    // A null font means the one already set on the canvas is used.
    if (AFont) ACanvas->SetFont(AFont);
    ACanvas->GetFont()->SetColor(ATextColor);
    // Both tables are indexed by the alignment enumerations, so their order must follow the order
    // of those values: left, right, centre and top, bottom, centre.
    static const DWORD Horz[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    static const DWORD Vert[] = {DT_TOP, DT_BOTTOM, DT_VCENTER};
    // DT_NOPREFIX prints ampersands as they are, since this is data and not a caption. Windows
    // applies DT_BOTTOM and DT_VCENTER only together with DT_SINGLELINE, so multi-line text starts
    // at the top whatever AAlignmentVert says.
    DWORD Flags = DT_EDITCONTROL | DT_NOPREFIX | Horz[AAlignmentHorz] | Vert[AAlignmentVert] |
                  (AMultiLine ? DT_WORDBREAK : DT_SINGLELINE);
    if (AShowEndEllipsis) Flags |= DT_END_ELLIPSIS;
    WideString Text = AnsiToWide(AText);
    // Must follow the font changes above, so that the DC has the current font selected when the
    // theme draws with it.
    ACanvas->GetCanvas()->RequiredState({csHandleValid, csFontValid});
    CallDrawThemeText(ATheme, ACanvas->GetHandle(), APartId, AStateId, Text.c_str(), -1, Flags, 0, &ATextRect);
    ACanvas->Notify({cpkFormattedText, ATextRect, ATextColor, clNone, {}, AText, static_cast<Integer>(Flags)});
}
