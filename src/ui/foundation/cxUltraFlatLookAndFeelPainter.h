// The ultra-flat look (the default kind): single-colour one-pixel lines,
// highlight-coloured hot and pressed buttons.
#pragma once

#include "ui/foundation/cxLookAndFeelPainter.h"

// Holds the virtual methods of the look; the painter class below only names this type as its
// MetaType. The short getters here give the sizes that layout code reserves, while the drawing
// methods in the source file paint to those sizes, so a changed number needs a matching change in
// the drawing. Base class constructors are inherited because this class adds no data of its own.
class TcxUltraFlatLookAndFeelPainterMeta : public TcxCustomLookAndFeelPainterMeta {
public:
    using TcxCustomLookAndFeelPainterMeta::TcxCustomLookAndFeelPainterMeta;

    TcxLookAndFeelStyle GetLookAndFeelStyle() const override { return lfsUltraFlat; }
    TColor GetPlusGlyphColor() const override { return clNavy; }
    Integer GetBorderSize() const override { return 1; }
    void DrawControlBorder(TcxCanvas* ACanvas, const TRect& R) const override;
    // The default button has a second frame inside the first, hence 2.
    Integer GetButtonBorderSize(TcxButtonState AState = cxbsNormal) const override {
        return AState == cxbsDefault ? 2 : 1;
    }
    TColor GetButtonColor(TcxButtonState AState) const override;
    TRect GetButtonFocusRect(TcxCanvas* ACanvas, const TRect& R) const override;
    TRect GetButtonGroupBorderSizes(Integer AButtonCount, Integer AButtonIndex) const override;
    Integer GetButtonTextOffset() const override { return 2; }
    Integer GetButtonTextShift() const override { return 0; }
    TColor GetButtonSymbolColor(TcxButtonState AState) const override;
    // Symbols are asked for in the normal state whatever the button does; the state shows through
    // GetButtonSymbolColor instead.
    TcxButtonState GetButtonSymbolState(TcxButtonState) const override { return cxbsNormal; }
    void DrawButtonFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const override;
    void DrawCaptionlessButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, Integer AButtonCount,
                               Integer AButtonIndex, TColor ABorderColor) const override;
    void DrawNavigatorBorder(TcxCanvas* ACanvas, const TRect& R, bool ASelected, bool AHot) const override;
    void DrawTreeExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
    // An odd size: the one-pixel frame leaves 9 by 9 inside, so a one-pixel plus or minus can sit
    // exactly in the middle.
    Integer GetExpandButtonSize() const override { return 11; }
    bool HasButtonHotTracking() const override { return true; }
    void DrawCheckBoxFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const override;
    void DrawHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                         TcxBorders ABorders) const override;
    void DrawHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
                           TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                           TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                           bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor,
                           TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground = nullptr) const override;
    void DrawSortOrderMark(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
    // Leaves out the left or top line where a neighbour on that side already draws it as its own
    // right or bottom line.
    TcxBorders GetHeaderBorders(TcxNeighbors ANeighbors) const override;
    Integer GetHeaderBorderSize() const override { return 1; }
    TSize GetSortOrderMarkSize() const override { return TSize{7, 8}; }
    // Must name the same two sides that DrawFooterFrame paints.
    TcxBorders GetFooterBorders() const override { return TcxBorders{bRight, bBottom}; }
    Integer GetFooterBorderSize() const override { return 1; }
    Integer GetFooterCellBorderSize() const override { return 1; }
    Integer GetFooterCellOffset() const override { return 2; }
    void DrawFooterFrame(TcxCanvas* ACanvas, const TRect& R) const override;
    void DrawFooterCellFrame(TcxCanvas* ACanvas, const TRect& R) const override;
    void DrawFilterDropDownButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, bool AActive) const override;
    TSize GetFilterCloseButtonSize() const override { return TSize{16, 15}; }
    void DrawTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder, TcxBorders ABorders,
                      bool AVertical) const override;
    void DrawTabStripBackground(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                bool AVertical) const override;
    // One pixel in both directions; DrawTabFrame shortens a horizontal tab's far edge by this
    // amount.
    Integer GetTabBorderSize(bool AVertical) const override {
        (void)AVertical;
        return 1;
    }
    void DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, TRect R, TcxScrollBarPart APart,
                           TcxButtonState AState) const override;

    // Its own colours.
    virtual TColor GetButtonBorderColor(TcxButtonState AState) const {
        // Only the normal state gets the shadow colour; default, hot, pressed and disabled buttons
        // share the highlight colour.
        return AState == cxbsNormal ? clBtnShadow : clHighlight;
    }
    virtual TColor GetTabBorderColor() const { return clBtnShadow; }
    // Used for the far edge of a tab, right or bottom depending on direction, while the other
    // edges take GetTabBorderColor.
    virtual TColor GetTabDarkBorderColor() const { return clBtnText; }
    // Colours the lines between grouped buttons and the frame of a hot navigator item that is not
    // selected.
    virtual TColor GetHighlightBorderColor() const { return clHighlight; }
};

class TcxUltraFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
public:
    using MetaType = TcxUltraFlatLookAndFeelPainterMeta;
    K_CLASS(TcxUltraFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter)
protected:
    // Protected, so outside code cannot create a painter directly; the drawing methods are on the
    // meta type and need no painter instance.
    TcxUltraFlatLookAndFeelPainter() = default;
};
