// The themed painter: draws with the system's visual themes, and does what
// the standard painter does wherever the theme of a part's kind cannot be
// opened (themes can go away while the program runs).
#pragma once

#include "ui/foundation/cxStandardLookAndFeelPainter.h"
#include "ui/foundation/dxUxTheme.h"

// The push-button state of a button state: 5 1 2 3 4.
int GetThemedButtonState(TcxButtonState AState);

// Adds no fields of its own and declares its methods const, so nothing is remembered here between
// calls: canvas, rectangle, state and colours come in as arguments. The members with a body here
// give a fixed answer that does not depend on the theme, so they stay the same when themes go
// away, and layouts built on them stay valid.
class TcxWinXPLookAndFeelPainterMeta : public TcxStandardLookAndFeelPainterMeta {
public:
    using TcxStandardLookAndFeelPainterMeta::TcxStandardLookAndFeelPainterMeta;

    // Reports the native style even while the drawing falls back to the standard look, so this
    // value does not tell whether themes are active; AreThemesAvailable does.
    TcxLookAndFeelStyle GetLookAndFeelStyle() const override { return lfsNative; }
    TColor GetPlusGlyphColor() const override { return clNavy; }
    void DrawArrow(TcxCanvas* ACanvas, const TRect& R, TcxArrowDirection ADirection, TColor AColor) const override;
    // R comes by value here, unlike in DrawArrow, so the body can change its own copy without
    // touching the caller's rectangle. A default argument such as ADrawButton is taken from the
    // static type at the call, so it has to equal the one in the base class; otherwise the same
    // painter would behave differently through the two types.
    void DrawScrollBarArrow(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, TcxArrowDirection ADirection,
                            bool ADrawButton = true) const override;
    void DrawArrowButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const override;
    Integer GetBorderSize() const override;
    void DrawControlBorder(TcxCanvas* ACanvas, const TRect& R) const override;

    Integer GetButtonBorderSize(TcxButtonState AState = cxbsNormal) const override;
    TColor GetButtonColor(TcxButtonState AState) const override;
    TRect GetButtonFocusRect(TcxCanvas* ACanvas, const TRect& R) const override;
    TRect GetButtonGroupBorderSizes(Integer AButtonCount, Integer AButtonIndex) const override;
    TColor GetButtonSymbolColor(TcxButtonState AState) const override;
    Integer GetButtonTextOffset() const override { return 2; }
    // Takes no state and gives 0, so a caption placed by adding this value stays where it is when
    // the button goes down.
    Integer GetButtonTextShift() const override { return 0; }
    // clDefault is a marker for no particular colour, so it has to be replaced by a real colour
    // before anything is painted with it.
    void DrawButton(TcxCanvas* ACanvas, TRect R, const AnsiString& ACaption, TcxButtonState AState,
                    bool ADrawBorder = true, TColor AColor = clDefault, TColor ATextColor = clDefault) const override;

    void DrawTreeExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
    bool IsTreeExpandButtonFilled() const override { return false; }
    void DrawGroupChevronButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                TcxButtonState AState) const override;
    void DrawSmallExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor ABorderColor,
                               TColor AColor = clDefault) const override;
    Integer GetExpandButtonSize() const override;
    Integer GetGroupChevronButtonSize() const override;
    // True without asking the theme, so callers that track the mouse go on doing so while the
    // standard drawing stands in.
    bool HasButtonHotTracking() const override { return true; }
    // R has to be the rectangle given to DrawGroupChevronButton, or the clickable area and the
    // picture drift apart.
    bool HitTestGroupChevronButton(const TRect& R, const TPoint& P) const override;
    Integer GetSmallExpandButtonSize() const override;

    Integer GetCheckBorderSize() const override;
    void DrawCheckMarkBox(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, bool AChecked,
                          TColor AColor) const override;
    void DrawCheckBoxFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const override;
    // X and Y give a position but no size, unlike the rectangle of DrawCheckMarkBox, so the caller
    // cannot scale the mark.
    void DrawRadioButton(TcxCanvas* ACanvas, Integer X, Integer Y, TcxButtonState AState, bool AChecked,
                         bool AFocused, TColor ABackgroundColor, bool AHighlighted = false) const override;

    // AOnDrawBackground may be left out and is then empty, so it has to be tested before it is
    // called.
    void DrawHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds, TcxNeighbors ANeighbors,
                    TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
                    TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                    TFont* AFont, TColor ATextColor, TColor ABkColor,
                    const TcxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    // Leaves the canvas untouched, so a pressed look has to come from the AState given to
    // DrawHeader. Without this override the inherited version would run instead. The casts only
    // mark the parameters as unused.
    void DrawHeaderPressed(TcxCanvas* ACanvas, const TRect& R) const override { (void)ACanvas, (void)R; }
    void DrawSortOrderMark(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
    Integer GetHeaderBorderSize() const override;
    bool HeaderDrawCellsFirst() const override { return false; }
    bool HasHeaderHotTracking() const override { return true; }
    // Seven wide and eight high whatever the theme, so room reserved for the mark need not be
    // measured again after a theme change.
    TSize GetSortOrderMarkSize() const override { return TSize{7, 8}; }

    void DrawFooterFrame(TcxCanvas* ACanvas, const TRect& R) const override;
    void DrawFooterCell(TcxCanvas* ACanvas, const TRect& ABounds, TAlignment AAlignmentHorz,
                        TcxAlignmentVert AAlignmentVert, bool AMultiLine, const AnsiString& AText, TFont* AFont,
                        TColor ATextColor, TColor ABkColor,
                        const TcxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    Integer GetFooterBorderSize() const override { return 1; }
    Integer GetFooterCellBorderSize() const override;
    Integer GetFooterCellOffset() const override { return 1; }
    bool FooterDrawCellsFirst() const override { return false; }

    void DrawFilterCloseButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const override;
    void DrawFilterDropDownButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, bool AActive) const override;
    TSize GetFilterActivateButtonSize() const override;
    TSize GetFilterCloseButtonSize() const override;
    TSize GetAutoHideButtonSize() const override;
    void DrawPlusButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const override;
    void DrawAutoHideButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, bool APinned,
                            TColor AColor) const override;

    void DrawTab(TcxCanvas* ACanvas, TRect R, TcxBorders ABorders, const AnsiString& AText, TcxButtonState AState,
                 bool AVertical, TFont* AFont, TColor ATextColor, TColor ABkColor) const override;
    void DrawTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder, TcxBorders ABorders,
                      bool AVertical) const override;
    void DrawTabStripBackground(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                bool AVertical) const override;
    // Takes the orientation, as DrawTab does: a caller has to ask with the same AVertical it is
    // going to pass there.
    bool IsDrawTabImplemented(bool AVertical) const override;
    bool HasTabHotTracking(bool AVertical) const override;
    // The same 1 for horizontal and vertical tabs.
    Integer GetTabBorderSize(bool AVertical) const override {
        (void)AVertical;
        return 1;
    }

    void DrawIndicatorItem(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor AColor,
                           const TcxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    void DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, TRect R, TcxScrollBarPart APart,
                           TcxButtonState AState) const override;

    // Its own operation: text through the theme.
    virtual void DrawThemedText(TcxCanvas* ACanvas, HTHEME ATheme, int APartId, int AStateId, const TRect& ABounds,
                                const TRect& ATextRect, TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                TColor ATextColor, TColor ABkColor) const;
};

// Adds no drawing of its own: the behaviour is in the class named by MetaType, so a new override
// belongs there.
class TcxWinXPLookAndFeelPainter : public TcxStandardLookAndFeelPainter {
public:
    using MetaType = TcxWinXPLookAndFeelPainterMeta;
    // The two names repeat the class and its base from the declaration above and have to change
    // together with it.
    K_CLASS(TcxWinXPLookAndFeelPainter, TcxStandardLookAndFeelPainter)
protected:
    TcxWinXPLookAndFeelPainter() = default;
};

// Transposes a 32-bit bitmap: row y column x becomes row x column y.
void TransposeBitmap(TBitmap* ABitmap);
// Turns a bitmap a quarter counter-clockwise (the pin of an unpinned
// auto-hide button).
void RotatePinBitmap(TBitmap* ABitmap);
