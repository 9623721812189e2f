// A column's header cell in a column container, with its small areas (the
// sizing edge, the filter button, the sorting mark and the glyph), and the
// painters that draw them through the look-and-feel painter.
#pragma once

#include "ui/grid/cxGridColumnContainerViewInfo.h"

#include <functional>
#include <vector>

class TcxGridColumnHeaderAreaViewInfo;
// Only a pointer to this metaclass is needed before the areas are defined, so the header class can
// name area classes in its signatures while both area types are still incomplete.
struct TcxGridColumnHeaderAreaViewInfoMeta;
using TcxGridColumnHeaderAreaViewInfoClass = const TcxGridColumnHeaderAreaViewInfoMeta*;

// --- the header cell ---------------------------------------------------------------

struct TcxGridColumnHeaderViewInfoMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    // The end of the fallback chain: when no class on the way down can be built from a container
    // and a column, the result is null, and callers must allow for that.
    virtual TcxGridColumnHeaderViewInfo* CreateHeader(TcxGridColumnContainerViewInfo* AContainer,
                                                      TcxGridColumn* AColumn) const {
        (void)AContainer, (void)AColumn;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TcxGridColumnHeaderViewInfo* CreateHeader(TcxGridColumnContainerViewInfo* AContainer,
                                                  TcxGridColumn* AColumn) const override {
            // Decided at compile time, so that `new Self` is not even instantiated for an abstract
            // class or one without this constructor. A descendant that inherits the constructor is
            // created as itself with no further code. One that needs other arguments still
            // compiles, but the request goes to Base and yields the nearest ancestor that can be
            // built, or null.
            if constexpr (std::is_constructible_v<Self, TcxGridColumnContainerViewInfo*, TcxGridColumn*> &&
                          !std::is_abstract_v<Self>)
                return new Self(AContainer, AColumn);
            else
                return Base::CreateHeader(AContainer, AColumn);
        }
    };
};

// The cell for one column's caption. It keeps a list of small area cells and one text rectangle,
// which the areas reduce as they are placed; the caption gets what remains. Container and column
// are held as plain pointers, so both must stay alive as long as the header is used.
class TcxGridColumnHeaderViewInfo : public TcxCustomGridViewCellViewInfo {
public:
    using MetaType = TcxGridColumnHeaderViewInfoMeta;
    K_CLASS(TcxGridColumnHeaderViewInfo, TcxCustomGridViewCellViewInfo)
public:
    TcxGridColumnHeaderViewInfo(TcxGridColumnContainerViewInfo* AContainer, TcxGridColumn* AColumn);
    ~TcxGridColumnHeaderViewInfo() override;

    // Overrides of the cell.
    void CalculateParams() override;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    TAlignment GetAlignmentHorz() override;
    TcxAlignmentVert GetAlignmentVert() override;
    TBitmap* GetBackgroundBitmap() override;
    // No side has a colour of its own, because TcxGridColumnHeaderPainter leaves DrawBorders empty
    // and the frame comes from the look-and-feel painter.
    TColor GetBorderColor(TcxBorder) override { return clNone; }
    TcxBorders GetBorders() override;
    Integer GetBorderWidth(TcxBorder) override;
    TcxCustomGridHitTestClass GetHitTestClass() override;
    bool GetHotTrack() override;
    bool GetHotTrackEnabled() override;
    bool GetMultiLine() override;
    bool GetMultiLinePainting() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    bool GetShowEndEllipsis() override;
    AnsiString GetText() override;
    // Returns the stored rectangle without computing it, so it has meaning only after the header
    // has been calculated. Until then it is the all-zero rectangle the field starts with.
    void GetTextAreaBounds(TRect& R) override { R = FTextAreaBounds; }
    void GetViewParams(TcxViewParams& AParams) override;
    Integer GetWidth() override;
    void SetWidth(Integer AValue) override;
    bool HasCustomDraw() override;
    bool DoCustomDraw(TcxCanvas* ACanvas) override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    bool IsHitTestOfClass(TcxCustomGridHitTest* AHitTest) override;
    void Offset(Integer DX, Integer DY) override;
    void BeforeRecalculation() override;
    void Calculate(Integer ALeft, Integer ATop, Integer AWidth = -1, Integer AHeight = -1) override;
    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    void StateChanged() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual bool HasLeftArea() { return FHasLeftArea; }
    virtual bool HasRightArea() { return FHasRightArea; }
    virtual void CalculateTextAreaBounds();
    virtual void CalculateVisible(Integer ALeft, Integer AWidth);
    virtual bool HasFilterButton();
    virtual bool HasSizingEdge();
    virtual bool CanPress() { return true; }
    virtual bool HasSortingMark();
    virtual void CheckWidth(Integer& AWidth);
    // Area classes are reported through a callback, so a descendant can add a class of its own by
    // overriding this and calling the inherited version as well.
    virtual void EnumerateAreaClasses(const std::function<void(TcxGridColumnHeaderAreaViewInfoClass)>& AProc);
    virtual Integer GetCellBorderWidth();
    // Data is measured back from the right edge, so any surplus of the header lies on the left.
    // With bounds from 10 to 110 and a data width of 95, the data starts at 110 - 95 = 15.
    virtual Integer GetDataLeft() { return Bounds().Right - GetDataWidth(); }
    virtual bool GetIsPressed();
    virtual Integer GetMaxWidth();
    virtual Integer GetMinWidth();
    virtual bool HasGlyph();
    virtual Integer CalculateBestFitWidth();

    // --- plain operations ---------------------------------------------------------
    Integer GetDataWidth();
    // The bounds less the shared left border line.
    TRect GetRealBounds();
    TcxGridColumn* GetColumn() const { return FColumn; }
    TcxGridColumnContainerViewInfo* GetContainer() const { return FContainer; }
    TcxGridTableView* GetTableView() const;
    Integer GetLeftBorderShift() const { return FLeftBorderShift; }
    TcxNeighbors GetNeighbors() const { return FNeighbors; }
    // The areas are made with the first parameters.
    Integer GetAreaCount();
    TcxGridColumnHeaderAreaViewInfo* GetArea(Integer AIndex);
    // The first area of the class, or null.
    TcxGridColumnHeaderAreaViewInfo* FindArea(TcxGridColumnHeaderAreaViewInfoClass AClass);
    const TRect& GetTextAreaBoundsField() const { return FTextAreaBounds; }

private:
    void CreateAreas();
    void DestroyAreas();

    TcxGridColumnContainerViewInfo* FContainer;
    TcxGridColumn* FColumn;
    // The vector holds plain pointers and deletes nothing by itself; removing an entry without
    // deleting its area would leak the area.
    std::vector<TcxGridColumnHeaderAreaViewInfo*> FAreas;
    // Kept apart from FAreas because an empty list is also a valid result: a header may have no
    // areas, and that must not look like areas that were never made.
    bool FAreasCreated = false;
    // The sides the look-and-feel draws for this header by itself.
    TcxBorders FOwnBorders = cxBordersAll;
    Integer FLeftBorderShift = 0;
    bool FHasLeftArea = false;
    bool FHasRightArea = false;
    TcxNeighbors FNeighbors;
    TRect FTextAreaBounds{};
    // Starts at -1, which no real width can be, so it cannot be confused with a header that is
    // zero pixels wide.
    Integer FWidth = -1;
};

// --- areas ---------------------------------------------------------------------------

struct TcxGridColumnHeaderAreaViewInfoMeta : TMetaClass {
    using TMetaClass::TMetaClass;
    // Null unless a class that can be built from a header overrides it through Impl.
    virtual TcxGridColumnHeaderAreaViewInfo* CreateArea(TcxGridColumnHeaderViewInfo* AHeader) const {
        (void)AHeader;
        return nullptr;
    }
    template <class Self, class Base> struct Impl : TMetaClass::Impl<Self, Base> {
        using TMetaClass::Impl<Self, Base>::Impl;
        TcxGridColumnHeaderAreaViewInfo* CreateArea(TcxGridColumnHeaderViewInfo* AHeader) const override {
            // The same compile-time choice as for headers, with the header as the single argument.
            // TcxGridColumnHeaderAreaViewInfo itself fails the test because GetIsPassive is pure,
            // so only its concrete descendants are created here.
            if constexpr (std::is_constructible_v<Self, TcxGridColumnHeaderViewInfo*> &&
                          !std::is_abstract_v<Self>)
                return new Self(AHeader);
            else
                return Base::CreateArea(AHeader);
        }
    };
};

// Common ground of the parts inside a header. Each is a full cell with its own size, alignment,
// painter class and hit test class, but it is placed by a second Calculate that works on the
// header's rectangle. Areas share the text rectangle by reference, so the order in which they are
// placed affects where the later ones land.
class TcxGridColumnHeaderAreaViewInfo : public TcxCustomGridViewCellViewInfo {
public:
    using MetaType = TcxGridColumnHeaderAreaViewInfoMeta;
    K_CLASS(TcxGridColumnHeaderAreaViewInfo, TcxCustomGridViewCellViewInfo)
public:
    explicit TcxGridColumnHeaderAreaViewInfo(TcxGridColumnHeaderViewInfo* AHeader);

    // Asked of the header at each call, so an area measures and draws on whatever canvas the
    // header is using, even when that is not the view's own.
    TcxCanvas* GetCanvas() override { return FHeader->GetCanvas(); }
    TcxAlignmentVert GetAlignmentVert() override { return vaCenter; }
    TColor GetBorderColor(TcxBorder) override { return clNone; }
    Integer GetBorderWidth(TcxBorder) override { return 0; }
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;
    bool IsHitTestOfClass(TcxCustomGridHitTest* AHitTest) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual bool GetOccupiesSpace() { return true; }
    // Pure, so each kind of area has to decide. The filter button is the one area here that
    // answers false, and it is also the one that can be pressed and hot-tracked.
    virtual bool GetIsPassive() = 0;
    // Places the area inside the header and takes its room from the text area.
    virtual void Calculate(const TRect& AHeaderBounds, TRect& ATextAreaBounds);

    using TcxCustomGridViewCellViewInfo::Calculate;
    TcxGridColumnHeaderViewInfo* GetHeader() const { return FHeader; }
    TcxGridColumn* GetColumn() const { return FHeader->GetColumn(); }

private:
    // Not owned. GetCanvas and GetColumn use it without a check, so it must not be null and the
    // header must outlive its areas.
    TcxGridColumnHeaderViewInfo* FHeader;
};

// An invisible strip for the mouse at the right end of the header. It has a hit test class but no
// painter, and reacts to a press through its own MouseDown.
class TcxGridColumnHeaderHorzSizingEdgeViewInfo : public TcxGridColumnHeaderAreaViewInfo {
    K_CLASS(TcxGridColumnHeaderHorzSizingEdgeViewInfo, TcxGridColumnHeaderAreaViewInfo)
public:
    using TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo;
    Integer CalculateHeight() override { return 0; }
    // A fixed width in pixels, independent of font and look-and-feel.
    Integer CalculateWidth() override { return 8; }
    TAlignment GetAlignmentHorz() override { return taRightJustify; }
    TcxCustomGridHitTestClass GetHitTestClass() override;
    // Null because there is nothing to draw; the strip exists only to be hit.
    TcxCustomGridCellPainterClass GetPainterClass() override { return nullptr; }
    // The strip lies over the caption and the other areas instead of pushing them aside. If it
    // claimed space, every header that can be sized would lose eight pixels of text.
    bool GetOccupiesSpace() override { return false; }
    bool GetIsPassive() override { return true; }
    bool MouseDown(TcxCustomGridHitTest* AHitTest, TMouseButton AButton, TShiftState AShift) override;
    // Declaring this overload hides the four-integer Calculate that the base brings in by a using
    // declaration, so that one must be called through a base reference or a qualified name.
    void Calculate(const TRect& AHeaderBounds, TRect& ATextAreaBounds) override;
};

// The one interactive area. A press changes the cell's state, and StateChanged answers the pressed
// state by dropping the list down, so the list follows the state and not the mouse message itself.
// BeforeStateChange gives it a step while the old state still holds.
class TcxGridColumnHeaderFilterButtonViewInfo : public TcxGridColumnHeaderAreaViewInfo {
    K_CLASS(TcxGridColumnHeaderFilterButtonViewInfo, TcxGridColumnHeaderAreaViewInfo)
public:
    using TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo;
    // A list still open for this button closes with it.
    ~TcxGridColumnHeaderFilterButtonViewInfo() override;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    TAlignment GetAlignmentHorz() override { return taRightJustify; }
    TcxCustomGridHitTestClass GetHitTestClass() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;
    void BeforeStateChange() override;
    // Pressed drops the column's filter list down.
    void StateChanged() override;
    bool GetHotTrack() override { return true; }
    bool GetHotTrackEnabled() override { return true; }
    // Needed for the list to open at all: the pressed state is what StateChanged waits for.
    bool GetIsPressable() override { return true; }
    bool GetIsPassive() override { return false; }
    // Whether the column takes part in the view's filter.
    bool GetActive();

    // --- introduced, in slot order ------------------------------------------
    virtual void CloseUp() {}
    // Virtual along with CloseUp, so a descendant can supply another kind of list while the state
    // handling stays as it is.
    virtual void DropDown();
};

// A drawn mark without behaviour of its own. It is right-justified like the filter button, so when
// both are present they share that end of the header and their placing order decides which is
// further out.
class TcxGridColumnHeaderSortingMarkViewInfo : public TcxGridColumnHeaderAreaViewInfo {
    K_CLASS(TcxGridColumnHeaderSortingMarkViewInfo, TcxGridColumnHeaderAreaViewInfo)
public:
    using TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    TAlignment GetAlignmentHorz() override { return taRightJustify; }
    // Null means the mark is no separate mouse target; a click on it belongs to the header.
    TcxCustomGridHitTestClass GetHitTestClass() override { return nullptr; }
    TcxCustomGridCellPainterClass GetPainterClass() override;
    bool GetIsPassive() override { return true; }
    bool GetSortOrderAscending();
};

// Unlike the other areas, the glyph fixes neither alignment here: both are worked out in
// overrides, replacing the vertical centring of the base.
class TcxGridColumnHeaderGlyphViewInfo : public TcxGridColumnHeaderAreaViewInfo {
    K_CLASS(TcxGridColumnHeaderGlyphViewInfo, TcxGridColumnHeaderAreaViewInfo)
public:
    using TcxGridColumnHeaderAreaViewInfo::TcxGridColumnHeaderAreaViewInfo;
    Integer CalculateHeight() override;
    Integer CalculateWidth() override;
    TAlignment GetAlignmentHorz() override;
    TcxAlignmentVert GetAlignmentVert() override;
    TcxCustomGridHitTestClass GetHitTestClass() override { return nullptr; }
    TcxCustomGridCellPainterClass GetPainterClass() override;
    bool GetIsPassive() override { return true; }
};

// --- painters --------------------------------------------------------------------------

class TcxGridColumnHeaderPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxGridColumnHeaderPainter, TcxCustomGridCellPainter)
public:
    using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
    // Left empty so the inherited border drawing does not put a second frame on the one from the
    // look-and-feel painter.
    void DrawBorders() override {}
    void DrawContent() override;
    // Takes the header's rectangle out of the clipping region, so anything painted later on the
    // same canvas cannot cover it. This relies on headers being painted before what lies around
    // and under them.
    bool ExcludeFromClipRect() override { return true; }
    void Paint() override;
    virtual void DrawPressed();
    TcxGridColumnHeaderViewInfo* GetHeader() const {
        // An unchecked cast: this painter must be created only for a TcxGridColumnHeaderViewInfo
        // or a descendant, otherwise the result is undefined.
        return static_cast<TcxGridColumnHeaderViewInfo*>(GetViewInfo());
    }

protected:
    // Painted on the view's own canvas (not into a drag image).
    bool IsMainCanvas();
    TcxButtonState GetButtonState();
    bool DrawHeaderBackground(TcxCanvas* ACanvas, const TRect& R);
};

// Gives the area painters typed access to their cell. Each descendant replaces Paint as a whole,
// so inherited steps such as background or borders run only where the override calls them.
class TcxGridColumnHeaderAreaPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxGridColumnHeaderAreaPainter, TcxCustomGridCellPainter)
public:
    using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
    TcxGridColumnHeaderAreaViewInfo* GetArea() const {
        // Valid only because area classes name these painters in GetPainterClass; the cast checks
        // nothing at run time.
        return static_cast<TcxGridColumnHeaderAreaViewInfo*>(GetViewInfo());
    }
};

class TcxGridColumnHeaderSortingMarkPainter : public TcxGridColumnHeaderAreaPainter {
    K_CLASS(TcxGridColumnHeaderSortingMarkPainter, TcxGridColumnHeaderAreaPainter)
public:
    using TcxGridColumnHeaderAreaPainter::TcxGridColumnHeaderAreaPainter;
    void Paint() override;
};

class TcxGridColumnHeaderFilterButtonPainter : public TcxGridColumnHeaderAreaPainter {
    K_CLASS(TcxGridColumnHeaderFilterButtonPainter, TcxGridColumnHeaderAreaPainter)
public:
    using TcxGridColumnHeaderAreaPainter::TcxGridColumnHeaderAreaPainter;
    void Paint() override;
};

class TcxGridColumnHeaderGlyphPainter : public TcxGridColumnHeaderAreaPainter {
    K_CLASS(TcxGridColumnHeaderGlyphPainter, TcxGridColumnHeaderAreaPainter)
public:
    using TcxGridColumnHeaderAreaPainter::TcxGridColumnHeaderAreaPainter;
    void Paint() override;
};
