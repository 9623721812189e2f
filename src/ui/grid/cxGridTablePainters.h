// The painters of the table view's footer, filter bar and its buttons, and
// indicator with its items, and the view painter, which orders
// the parts, draws every grid line of a paint in one call and scrolls by
// moving pixels when the moved pixels stay right.
#pragma once

#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxGridColumnHeaderViewInfo.h"

#include <memory>
#include <vector>

class TcxGridFooterViewInfo;
class TcxGridFooterCellViewInfo;
class TcxGridFilterViewInfo;
class TcxCustomGridFilterButtonViewInfo;
class TcxGridIndicatorViewInfo;
class TcxCustomGridIndicatorItemViewInfo;
class TcxGridTableView;
class TcxGridTableViewInfo;

// --- the footer ----------------------------------------------------------------------

class TcxGridFooterPainter : public TcxGridColumnContainerPainter {
    // The functions marked override vary steps that the column container painter already has;
    // DrawSeparator below is a step new to the footer.
    K_CLASS(TcxGridFooterPainter, TcxGridColumnContainerPainter)
public:
    using TcxGridColumnContainerPainter::TcxGridColumnContainerPainter;
    void DrawBorders() override;
    // The order matters when items cut themselves out of the clip region: drawn first, they can't
    // be covered by the background that follows.
    bool DrawItemsFirst() override;
    // --- virtual operations, in slot order ----------------------------------
    virtual void DrawSeparator();

    TcxGridFooterViewInfo* GetFooterViewInfo() const;
};

// A footer cell is painted as a variant of a column header cell: it keeps the header painter's
// sequence but switches off the border step and replaces the content step.
class TcxGridFooterCellPainter : public TcxGridColumnHeaderPainter {
    K_CLASS(TcxGridFooterCellPainter, TcxGridColumnHeaderPainter)
public:
    using TcxGridColumnHeaderPainter::TcxGridColumnHeaderPainter;
    // The empty body suppresses the inherited header borders, so edges drawn by the base step
    // don't appear around footer cells.
    void DrawBorders() override {}
    void DrawContent() override;
};

// --- the filter bar ----------------------------------------------------------------------

class TcxCustomGridFilterButtonPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxCustomGridFilterButtonPainter, TcxCustomGridCellPainter)
public:
    using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
    // Asks for the button's rectangle to leave the clip region once painted, so what is painted
    // later in the same pass, such as the bar behind it, does not cover the button.
    bool ExcludeFromClipRect() override { return true; }
    TcxCustomGridFilterButtonViewInfo* GetButtonViewInfo() const;
};

class TcxGridFilterCloseButtonPainter : public TcxCustomGridFilterButtonPainter {
    K_CLASS(TcxGridFilterCloseButtonPainter, TcxCustomGridFilterButtonPainter)
public:
    using TcxCustomGridFilterButtonPainter::TcxCustomGridFilterButtonPainter;
    void DrawContent() override;
};

class TcxGridFilterActivateButtonPainter : public TcxCustomGridFilterButtonPainter {
    K_CLASS(TcxGridFilterActivateButtonPainter, TcxCustomGridFilterButtonPainter)
public:
    using TcxCustomGridFilterButtonPainter::TcxCustomGridFilterButtonPainter;
    void DrawContent() override;
};

// This button replaces Paint as a whole, where the close and activate buttons replace just
// DrawContent; inherited steps such as background and borders run here only if the override calls
// them.
class TcxGridFilterCustomizeButtonPainter : public TcxCustomGridFilterButtonPainter {
    K_CLASS(TcxGridFilterCustomizeButtonPainter, TcxCustomGridFilterButtonPainter)
public:
    using TcxCustomGridFilterButtonPainter::TcxCustomGridFilterButtonPainter;
    void Paint() override;
};

class TcxGridFilterPainter : public TcxCustomGridPartPainter {
    K_CLASS(TcxGridFilterPainter, TcxCustomGridPartPainter)
public:
    using TcxCustomGridPartPainter::TcxCustomGridPartPainter;
    void Paint() override;
    // The filter bar leaves the clip region after its own paint, as its buttons do, so parts
    // painted later can't overdraw it.
    bool ExcludeFromClipRect() override { return true; }
    // --- virtual operations, in slot order ----------------------------------
    virtual void DrawButtons();

    TcxGridFilterViewInfo* GetFilterViewInfo() const;
};

// --- the indicator -----------------------------------------------------------------------

class TcxCustomGridIndicatorItemPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxCustomGridIndicatorItemPainter, TcxCustomGridCellPainter)
public:
    using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
    bool ExcludeFromClipRect() override { return true; }

protected:
    bool DrawBackgroundHandler(TcxCanvas* ACanvas, const TRect& ABounds);
};

class TcxGridIndicatorHeaderItemPainter : public TcxCustomGridIndicatorItemPainter {
    K_CLASS(TcxGridIndicatorHeaderItemPainter, TcxCustomGridIndicatorItemPainter)
public:
    using TcxCustomGridIndicatorItemPainter::TcxCustomGridIndicatorItemPainter;
    void DrawContent() override;
};

class TcxGridIndicatorRowItemPainter : public TcxCustomGridIndicatorItemPainter {
    K_CLASS(TcxGridIndicatorRowItemPainter, TcxCustomGridIndicatorItemPainter)
public:
    using TcxCustomGridIndicatorItemPainter::TcxCustomGridIndicatorItemPainter;
    void DrawContent() override;
};

// Unlike the header and row items, the footer item replaces the border step as well as the
// content.
class TcxGridIndicatorFooterItemPainter : public TcxCustomGridIndicatorItemPainter {
    K_CLASS(TcxGridIndicatorFooterItemPainter, TcxCustomGridIndicatorItemPainter)
public:
    using TcxCustomGridIndicatorItemPainter::TcxCustomGridIndicatorItemPainter;
    void DrawBorders() override;
    void DrawContent() override;
};

class TcxGridIndicatorPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxGridIndicatorPainter, TcxCustomGridCellPainter)
public:
    using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
    void DrawContent() override;
    bool ExcludeFromClipRect() override { return true; }
    // --- virtual operations, in slot order ----------------------------------
    virtual void DrawItems();
    // Declared as a new virtual because the cell painter base has no such question to override,
    // whereas the footer painter inherits one from its column container base. The items exclude
    // themselves from the clip region, so this answer decides whether they or the background win.
    virtual bool DrawItemsFirst();

    TcxGridIndicatorViewInfo* GetIndicatorViewInfo() const;
};

// --- the view painter ------------------------------------------------------------------

class TcxGridTablePainter : public TcxCustomGridTablePainter {
    K_CLASS(TcxGridTablePainter, TcxCustomGridTablePainter)
public:
    explicit TcxGridTablePainter(TcxCustomGridView* AGridView) : TcxCustomGridTablePainter(AGridView) {}
    ~TcxGridTablePainter() override;

    void PaintContent() override;
    bool CanScrollByCopy(Integer ARecordDelta) override;
    // Spans the time in which lines are collected: edges passed to AddGridLine by rows and cells
    // are held back and drawn together, which saves a separate fill for each edge.
    void DrawRecords() override;
    void ScrollRecords(Integer ADistance) override;
    void ScrollView(Integer ADX, Integer ADY) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void DrawFilterBar();
    virtual void DrawFooter();
    virtual void DrawGroupByBox();
    virtual void DrawHeaderPanel();
    virtual void DrawIndicator();

    // Collects a grid line while the records are drawn; outside that, the
    // line is filled at once.
    void AddGridLine(const TRect& R);
    // Whether grid lines are being collected.
    bool GetCollectingGridLines() const { return FGridLines != nullptr; }
    TcxGridTableView* GetTableView() const;
    TcxGridTableViewInfo* GetTableViewInfo() const;

    // The PolyPolyline calls made for grid lines so far, and the points of
    // the last one (two per line).
    Integer GetGridLineCallCount() const { return FGridLineCallCount; }
    // Returns a reference to the painter's own vector, so the next grid line call changes what the
    // caller sees; copy it to compare two paints. Three lines give six points.
    const std::vector<TPoint>& GetLastGridLinePoints() const { return FLastGridLinePoints; }

private:
    void DrawGridLines(const std::vector<std::unique_ptr<TRect>>& ALines);

    // Null means that nothing is being collected, which is what GetCollectingGridLines tests. The
    // elements own their rectangles, so clearing the list frees them.
    std::vector<std::unique_ptr<TRect>>* FGridLines = nullptr;
    // Counts calls and not lines: a paint that draws 200 collected lines together adds one.
    Integer FGridLineCallCount = 0;
    // Points are held by value and so outlast the rectangles they were made from.
    std::vector<TPoint> FLastGridLinePoints;
};
