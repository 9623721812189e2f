// The flat look: one-pixel light and shadow edges.
#pragma once

#include "ui/foundation/cxLookAndFeelPainter.h"

// Supplies the measures and the frame drawing that make the base painter's composite methods come
// out flat. The base asks these getters how far to inset fills, text and symbols, and calls the
// draw overrides for the edges themselves, so a getter and its matching draw method must be
// changed together. The painter keeps no fields of its own; everything it draws follows from the
// arguments and these constants.
class TcxFlatLookAndFeelPainterMeta : public TcxCustomLookAndFeelPainterMeta {
public:
    using TcxCustomLookAndFeelPainterMeta::TcxCustomLookAndFeelPainterMeta;

    TcxLookAndFeelStyle GetLookAndFeelStyle() const override { return lfsFlat; }
    Integer GetBorderSize() const override { return 1; }
    void DrawControlBorder(TcxCanvas* ACanvas, const TRect& R) const override;
    // Depends on the state: the default button has an extra black ring. In DrawButton a
    // 20-pixel-high button thus keeps 16 pixels inside when default and 18 otherwise.
    Integer GetButtonBorderSize(TcxButtonState AState = cxbsNormal) const override {
        return AState == cxbsDefault ? 2 : 1;
    }
    Integer GetButtonTextOffset() const override { return 1; }
    // How far the base moves a caption or arrow right and down while the button is pressed.
    Integer GetButtonTextShift() const override { return 1; }
    void DrawButtonFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const override;
    void DrawTreeExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const override;
    // Odd, so that the plus or minus has a true middle row and column.
    Integer GetExpandButtonSize() const override { return 11; }
    void DrawCheckBoxFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const override;
    void DrawHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                         TcxBorders ABorders) const override;
    void DrawSortOrderMark(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const override;
    Integer GetHeaderBorderSize() const override { return 1; }
    // The even width gives the mark a two-pixel apex in DrawSortMark, which also takes its height
    // from here.
    TSize GetSortOrderMarkSize() const override { return TSize{8, 7}; }
    Integer GetFooterBorderSize() const override { return 1; }
    Integer GetFooterCellBorderSize() const override { return 1; }
    Integer GetFooterCellOffset() const override { return 1; }
    void DrawFooterFrame(TcxCanvas* ACanvas, const TRect& R) const override;
    void DrawFooterCellFrame(TcxCanvas* ACanvas, const TRect& R) const override;
    void DrawFilterDropDownButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, bool AActive) const override;
    void DrawPlusGlyph(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const override;
    void DrawTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder, TcxBorders ABorders,
                      bool AVertical) const override;
    void DrawTabStripBackground(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                bool AVertical) const override;
    Integer GetTabBorderSize(bool AVertical) const override {
        (void)AVertical;
        return 1;
    }
    void DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, TRect R, TcxScrollBarPart APart,
                           TcxButtonState AState) const override;
};

// Ties the painter to its metaclass, where all the drawing lives. Callers reach it through
// ClassRef, as GetPainterClassOfKind does.
class TcxFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
public:
    using MetaType = TcxFlatLookAndFeelPainterMeta;
    K_CLASS(TcxFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter)
protected:
    // Protected, since painting goes through the class reference and needs no instance.
    TcxFlatLookAndFeelPainter() = default;
};
