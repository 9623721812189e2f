// The painter interface: every border, button, arrow, check box, radio
// button, header and footer cell, expand button, tab, scroll-bar part and
// record indicator of the library is drawn through it, and styles take
// their default colours from it.
//
// Painters are classes, never instances: each painter class's metaclass
// carries the operations as class-level virtual methods, so a control asks
// its look-and-feel for the painter class (TcxLookAndFeelPainterClass) and
// calls Painter->DrawButton(...). A painter class derives its metaclass
// from its parent's and overrides what it changes.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeelPainterTypes.h"

#include <array>

// Gives each drawing operation, metric and default colour a base answer that a painter class can
// replace piece by piece. Most frame, border and glyph hooks do nothing here, and the sizes that
// go with them are mostly 0, so the base is a neutral starting point rather than a finished look.
// Sizes, colours and drawing are separate virtual calls that have to agree: a painter that draws a
// frame must also report its width. The metaclass adds no data fields and its operations are
// const, so what a call needs arrives in its arguments. Some defaults call other virtual methods,
// so one override can change several results.
class TCustomImageList;

// True when the caller painted the background and the painter must not.
using TcxDrawBackgroundEvent = TMethodPtr<bool(TcxCanvas* ACanvas, const TRect& ABounds)>;

using TcxArrowPoints = std::array<TPoint, 3>;

// An override has to match the base signature exactly, including the trailing const. Otherwise it
// only hides the base method, and calls made through the base pointer still reach the default.
// Writing "override" lets the compiler catch this.
class TcxCustomLookAndFeelPainterMeta : public TMetaClass {
public:
    using TMetaClass::TMetaClass;

    // General.
    virtual void DrawDownArrowMark(TcxCanvas* ACanvas, const TRect& R, TColor AColor) const;
    // The background callback has no default here, unlike in the header, footer and indicator
    // calls, so each caller must pass one or an explicit nullptr. A callback that returns true has
    // already filled the background, and filling it again with ABkColor would cover what the
    // caller drew.
    virtual void DrawContent(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
                             TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                             bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor,
                             TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground,
                             bool AIsFooter = false) const;
    // Takes the cell rectangle by const reference and returns a new one, so the caller still has
    // the outer bounds for drawing the frame.
    virtual TRect GetFooterCellContentBounds(const TRect& R) const;
    virtual TRect GetFooterCellTextAreaBounds(const TRect& R) const;
    // A painter that does not override this reports lfsStandard, whatever it draws.
    virtual TcxLookAndFeelStyle GetLookAndFeelStyle() const { return lfsStandard; }

    // Default colours.
    virtual TColor GetPlusGlyphColor() const { return clWindowText; }
    // Content background and text colours are a pair. Override them together, or text may end up
    // on a background it does not contrast with; the same holds for the other background and text
    // pairs below.
    virtual TColor GetDefaultContentColor() const { return clWindow; }
    virtual TColor GetDefaultContentTextColor() const { return clWindowText; }
    // The filter box is dark with light text, the reverse of the usual scheme, so changing only
    // one of the two colours can make the text hard to read.
    virtual TColor GetDefaultFilterBoxColor() const { return clBtnShadow; }
    virtual TColor GetDefaultFilterBoxTextColor() const { return clBtnHighlight; }
    virtual TColor GetDefaultDetailFrameColor() const { return clBtnText; }
    virtual TColor GetDefaultFooterColor() const { return clBtnFace; }
    virtual TColor GetDefaultFooterTextColor() const { return clBtnText; }
    virtual TColor GetDefaultGridLineColor() const { return clBtnShadow; }
    virtual TColor GetDefaultGroupColor() const { return clBtnFace; }
    virtual TColor GetDefaultGroupTextColor() const { return clBtnText; }
    // Uses the shadow colour behind face-coloured text, which sets the box apart from headers,
    // whose background is clBtnFace.
    virtual TColor GetDefaultGroupByBoxColor() const { return clBtnShadow; }
    virtual TColor GetDefaultGroupByBoxTextColor() const { return clBtnFace; }
    virtual TColor GetDefaultHeaderColor() const { return clBtnFace; }
    virtual TColor GetDefaultHeaderTextColor() const { return clBtnText; }
    virtual TColor GetDefaultInactiveColor() const { return clBtnFace; }
    virtual TColor GetDefaultInactiveTextColor() const { return clBtnText; }
    virtual TColor GetDefaultPreviewTextColor() const { return clBlue; }
    // Follows the grid line colour through a virtual call: a painter that overrides only
    // GetDefaultGridLineColor gets matching row separators. Override this one too when the two
    // must differ.
    virtual TColor GetDefaultRowSeparatorColor() const { return GetDefaultGridLineColor(); }
    virtual TColor GetDefaultSelectionColor() const { return clHighlight; }
    virtual TColor GetDefaultSelectionTextColor() const { return clHighlightText; }
    virtual TColor GetDefaultTabColor() const { return clBtnFace; }
    virtual TColor GetDefaultTabTextColor() const { return clBtnText; }
    virtual TColor GetDefaultTabsBackgroundColor() const { return clBtnFace; }

    // Arrows and borders.
    virtual void DrawArrow(TcxCanvas* ACanvas, const TRect& R, TcxArrowDirection ADirection, TColor AColor) const;
    // R is passed by value, so an implementation can shrink or shift its copy without changing the
    // caller's rectangle. The other drawing methods that take a plain TRect work the same way.
    virtual void DrawScrollBarArrow(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                    TcxArrowDirection ADirection, bool ADrawButton = true) const;
    virtual void DrawArrowButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const;
    virtual void DrawButtonArrow(TcxCanvas* ACanvas, TRect R, TcxButtonState AState,
                                 TcxArrowDirection ADirection) const;
    // Width 0 goes with the empty DrawControlBorder below. A painter that draws a border should
    // override both, so that the reported size equals the pixels drawn.
    virtual Integer GetBorderSize() const { return 0; }
    virtual void DrawControlBorder(TcxCanvas* ACanvas, const TRect& R) const { (void)ACanvas, (void)R; }

    // Buttons.
    virtual Integer GetButtonBorderSize(TcxButtonState AState = cxbsNormal) const {
        (void)AState;
        // The same width for each state, so content does not move when a button becomes hot or
        // pressed. An override that varies by state gives that up.
        return 0;
    }
    virtual TColor GetButtonColor(TcxButtonState AState) const {
        (void)AState;
        // The state makes no difference here; a painter that shows hot or pressed buttons by
        // colour must override this.
        return clBtnFace;
    }
    virtual TRect GetButtonFocusRect(TcxCanvas* ACanvas, const TRect& R) const;
    // The left, top, right and bottom border widths of a button in a row.
    virtual TRect GetButtonGroupBorderSizes(Integer AButtonCount, Integer AButtonIndex) const;
    virtual Integer GetButtonTextOffset() const { return 0; }
    virtual Integer GetButtonTextShift() const { return 0; }
    virtual TColor GetButtonSymbolColor(TcxButtonState AState) const;
    // The symbol follows the button's state by default. Overriding this lets a painter show the
    // symbol in one state while the button itself is drawn in another.
    virtual TcxButtonState GetButtonSymbolState(TcxButtonState AState) const { return AState; }
    // Default arguments come from the static type of the pointer, not from the override that runs.
    // An override declaring other defaults would still receive these when called through
    // TcxLookAndFeelPainterClass, so repeat the same values.
    virtual void DrawButton(TcxCanvas* ACanvas, TRect R, const AnsiString& ACaption, TcxButtonState AState,
                            bool ADrawBorder = true, TColor AColor = clDefault, TColor ATextColor = clDefault) const;
    // The count and index are the same pair that GetButtonGroupBorderSizes takes, so one button's
    // position in its row can be used both for measuring and for drawing.
    virtual void DrawCaptionlessButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, Integer AButtonCount,
                                       Integer AButtonIndex, TColor ABorderColor) const;
    virtual void DrawButtonFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
        (void)ACanvas, (void)R, (void)AState;
    }
    virtual void DrawNavigatorBorder(TcxCanvas* ACanvas, const TRect& R, bool ASelected, bool AHot) const {
        (void)ACanvas, (void)R, (void)ASelected, (void)AHot;
    }

    // Expand buttons.
    virtual void DrawTreeExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor) const {
        (void)ACanvas, (void)R, (void)AExpanded, (void)AColor;
    }
    // Answers true even though the base draws no tree expand button, so a painter that draws an
    // unfilled one must override this as well.
    virtual bool IsTreeExpandButtonFilled() const { return true; }
    virtual void DrawGroupChevronButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                        TcxButtonState AState) const;
    virtual void DrawSmallExpandButton(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor ABorderColor,
                                       TColor AColor = clDefault) const;
    // Size 0 matches the empty DrawTreeExpandButton; a painter that draws the button must also
    // give it a size.
    virtual Integer GetExpandButtonSize() const { return 0; }
    virtual Integer GetGroupChevronButtonSize() const { return 15; }
    virtual bool HasButtonHotTracking() const { return false; }
    virtual bool HitTestGroupChevronButton(const TRect& R, const TPoint& P) const;
    // An odd size leaves a true middle pixel: with 9, the centre is at offset 4 with four pixels
    // on each side, so a one-pixel line can be centred exactly.
    virtual Integer GetSmallExpandButtonSize() const { return 9; }

    // Check boxes and radio buttons.
    virtual Integer GetCheckBorderSize() const { return 2; }
    virtual TColor GetCheckButtonColor(TcxButtonState AState) const;
    virtual void DrawCheckMarkBox(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, bool AChecked,
                                  TColor AColor) const;
    // Draws nothing, although the base check border size is 2. A painter therefore supplies the
    // frame itself and should keep it within the width it reports.
    virtual void DrawCheckBoxFrame(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const {
        (void)ACanvas, (void)R, (void)AState;
    }
    virtual void DrawCheckButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, bool AChecked) const;
    // Takes a position instead of a rectangle, so the caller cannot stretch the button; its extent
    // is up to the painter.
    virtual void DrawRadioButton(TcxCanvas* ACanvas, Integer X, Integer Y, TcxButtonState AState, bool AChecked,
                                 bool AFocused, TColor ABackgroundColor, bool AHighlighted = false) const;

    // Header cells.
    virtual void DrawHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
                            TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                            TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                            bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor,
                            TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    // Has the same parameter list as DrawHeader, so either call can pass its arguments on to the
    // other unchanged. A change to one list should be made to both.
    virtual void DrawHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextAreaBounds,
                                   TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                   TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                   bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor,
                                   TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    virtual void DrawHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                                 TcxBorders ABorders) const {
        (void)ACanvas, (void)R, (void)ANeighbors, (void)ABorders;
    }
    // Inverting works on the pixels already there, so the header must be painted first. Inverting
    // the same area twice restores it, which means this must run once per paint. Unlike the empty
    // defaults around it, it uses ACanvas, which must not be null.
    virtual void DrawHeaderPressed(TcxCanvas* ACanvas, const TRect& R) const { ACanvas->InvertRect(R); }
    virtual void DrawSortOrderMark(TcxCanvas* ACanvas, const TRect& R, bool AAscending) const {
        (void)ACanvas, (void)R, (void)AAscending;
    }
    virtual TcxBorders GetHeaderBorders(TcxNeighbors ANeighbors) const {
        (void)ANeighbors;
        // Neighbours are ignored and all four borders are returned. A painter whose adjacent
        // headers share an edge must override this, or the edge is counted for both cells.
        return cxBordersAll;
    }
    virtual Integer GetHeaderBorderSize() const { return 0; }
    virtual TRect GetHeaderBounds(const TRect& ABounds, TcxNeighbors ANeighbors, TcxBorders ABorders) const;
    virtual TRect GetHeaderContentBounds(const TRect& ABounds, TcxBorders ABorders) const;
    virtual bool HeaderDrawCellsFirst() const { return true; }
    // Height needs only the font height, while GetHeaderWidth also needs the canvas, text and font
    // because width depends on the actual characters.
    virtual Integer GetHeaderHeight(Integer AFontHeight) const;
    virtual Integer GetHeaderWidth(TcxCanvas* ACanvas, TcxBorders ABorders, const AnsiString& AText,
                                   TFont* AFont) const;
    virtual bool HasHeaderHotTracking() const { return false; }
    virtual TSize GetSortOrderMarkAreaSize() const;
    // A zero size goes with the empty DrawSortOrderMark. Override the two together, so that a mark
    // that is drawn also has space reserved for it.
    virtual TSize GetSortOrderMarkSize() const { return TSize{0, 0}; }

    // Footer cells.
    virtual void DrawFooterCell(TcxCanvas* ACanvas, const TRect& ABounds, TAlignment AAlignmentHorz,
                                TcxAlignmentVert AAlignmentVert, bool AMultiLine, const AnsiString& AText,
                                TFont* AFont, TColor ATextColor, TColor ABkColor,
                                const TcxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    virtual TcxBorders GetFooterBorders() const { return cxBordersAll; }
    virtual Integer GetFooterBorderSize() const { return 0; }
    // Footer, footer cell border and cell offset all start at 0, in line with the empty frame
    // methods below. A painter that draws those frames must raise the matching sizes.
    virtual Integer GetFooterCellBorderSize() const { return 0; }
    virtual Integer GetFooterCellOffset() const { return 0; }
    virtual bool FooterDrawCellsFirst() const { return true; }
    virtual TColor GetFooterSeparatorColor() const { return clBtnShadow; }
    // The separator is one pixel thick by default, unlike the zero footer borders, so footer
    // layout has to allow for it even with the base metrics.
    virtual Integer GetFooterSeparatorSize() const { return 1; }
    virtual void DrawFooterFrame(TcxCanvas* ACanvas, const TRect& R) const { (void)ACanvas, (void)R; }
    virtual void DrawFooterCellFrame(TcxCanvas* ACanvas, const TRect& R) const { (void)ACanvas, (void)R; }
    virtual void DrawFooterSeparator(TcxCanvas* ACanvas, const TRect& R) const;

    // Filter buttons and popups.
    virtual void DrawFilterActivateButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                          bool AChecked) const;
    virtual void DrawFilterCloseButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const;
    // The matching default size is 15 by 0, so R must already carry the row's height: in a row 20
    // high the button is 15 by 20. Passing the size on unchanged would give an empty rectangle.
    virtual void DrawFilterDropDownButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, bool AActive) const {
        (void)ACanvas, (void)R, (void)AState, (void)AActive;
    }
    virtual TSize GetFilterActivateButtonSize() const { return TSize{13, 13}; }
    virtual TSize GetFilterCloseButtonSize() const { return TSize{16, 14}; }
    // Height 0: the caller takes the height from the row.
    virtual TSize GetFilterDropDownButtonSize() const { return TSize{15, 0}; }
    virtual Integer GetPopupBorderStyle() const { return 1; }

    // Further buttons.
    virtual TSize GetAutoHideButtonSize() const { return TSize{16, 14}; }
    virtual void DrawPlusButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const;
    virtual void DrawPlusGlyph(TcxCanvas* ACanvas, TRect R, TcxButtonState AState) const;
    virtual void DrawAutoHideButton(TcxCanvas* ACanvas, TRect R, TcxButtonState AState, bool APinned,
                                    TColor AColor) const;

    // Tabs.
    virtual void DrawTab(TcxCanvas* ACanvas, TRect R, TcxBorders ABorders, const AnsiString& AText,
                         TcxButtonState AState, bool AVertical, TFont* AFont, TColor ATextColor,
                         TColor ABkColor) const {
        (void)ACanvas, (void)R, (void)ABorders, (void)AText, (void)AState, (void)AVertical, (void)AFont,
            (void)ATextColor, (void)ABkColor;
    }
    virtual void DrawTabFrame(TcxCanvas* ACanvas, TRect R, TcxBorder ABorder, TcxBorders ABorders,
                              bool AVertical) const {
        (void)ACanvas, (void)R, (void)ABorder, (void)ABorders, (void)AVertical;
    }
    virtual void DrawTabStripBackground(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                        bool AVertical) const {
        (void)ACanvas, (void)R, (void)ABorders, (void)AVertical;
    }
    virtual bool IsDrawTabImplemented(bool AVertical) const {
        (void)AVertical;
        // False matches the empty DrawTab. A painter that overrides DrawTab must also return true
        // here for each orientation it handles, or callers that ask first are told it cannot draw
        // tabs.
        return false;
    }
    virtual bool HasTabHotTracking(bool AVertical) const {
        (void)AVertical;
        return false;
    }
    virtual Integer GetTabBorderSize(bool AVertical) const {
        (void)AVertical;
        // No tab border in either orientation, in line with the empty DrawTabFrame.
        return 0;
    }

    // Record indicators, scroll bars and the rest.
    virtual void DrawIndicatorItem(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor AColor,
                                   const TcxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    virtual void DrawIndicatorItemSection(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                          TColor AColor,
                                          const TcxDrawBackgroundEvent& AOnDrawBackground = nullptr) const;
    virtual bool IndicatorDrawItemsFirst() const { return true; }
    // One method covers the parts of both horizontal and vertical bars, so an override has to
    // check AHorizontal as well as APart.
    virtual void DrawScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, TRect R, TcxScrollBarPart APart,
                                   TcxButtonState AState) const {
        (void)ACanvas, (void)AHorizontal, (void)R, (void)APart, (void)AState;
    }
    // Forwards through a virtual call, so a painter that overrides DrawControlBorder gets the same
    // border here for free. With the base painter alone nothing is drawn.
    virtual void DrawRectBorder(TcxCanvas* ACanvas, const TRect& R) const { DrawControlBorder(ACanvas, R); }

    // Shared drawing routines of the painters (not part of the interface;
    // they ask this painter for its sizes and colours).
    void DrawButtonCross(TcxCanvas* ACanvas, const TRect& R, TColor AColor, TcxButtonState AState) const;
    void DrawChevronMark(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TcxButtonState AState) const;
    void DrawHeaderArrows(TcxCanvas* ACanvas, TRect R, TcxHeaderArrows AArrows, Integer ASideWidth,
                          TColor AColor) const;
    void DrawSortMark(TcxCanvas* ACanvas, const TRect& R, TColor ALightColor, TColor ADarkColor,
                      bool AAscending) const;
};

// The base painter class; painter classes are never instantiated.
class TcxCustomLookAndFeelPainter : public TObject {
public:
    using MetaType = TcxCustomLookAndFeelPainterMeta;
    K_CLASS(TcxCustomLookAndFeelPainter, TObject)
protected:
    // Protected, so outside code cannot create a painter, while derived painter classes can still
    // be declared.
    TcxCustomLookAndFeelPainter() = default;
};

using TcxLookAndFeelPainterClass = const TcxCustomLookAndFeelPainterMeta*;

// Shared routines.
TcxArrowPoints CalcArrowPoints(TRect R, TcxArrowDirection ADirection, bool ASquare);
// A free function has no painter to ask for colours, so the caller passes the colour in.
void DrawPlusMinusMark(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor);
void DrawIndicatorImage(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind);
// Depends on orientation as well as on the part, because the same arrow part points along a
// different axis in a horizontal bar than in a vertical one.
TcxArrowDirection GetScrollArrowDirection(bool AHorizontal, TcxScrollBarPart APart);
// The check mark's three strokes in a box (pen colour).
void DrawCheckMark(TcxCanvas* ACanvas, const TRect& R, TColor AColor);
// A filled triangle in one colour.
void DrawTriangle(TcxCanvas* ACanvas, const TcxArrowPoints& P, TColor AColor);
