// The bands a table view stacks above and below its rows (parts), the part
// that shows one header cell per column (column container), the drop zones
// of a column being dragged into a container, and the hit tests of column
// headers and containers.
#pragma once

#include "ui/grid/cxCustomGridCellViewInfo.h"
#include "ui/grid/cxCustomGridPainter.h"

#include <vector>

class TcxGridColumn;
class TcxGridColumnHeaderViewInfo;
class TcxGridTableView;
class TcxGridTableViewInfo;
struct TcxGridColumnHeaderViewInfoMeta;
using TcxGridColumnHeaderViewInfoClass = const TcxGridColumnHeaderViewInfoMeta*;

// Where a column hit test or a column drag object belongs.
using TcxGridColumnContainerKind = Integer;
constexpr TcxGridColumnContainerKind ckNone = 0, ckHeader = 1, ckGroupByBox = 2, ckCustomizationForm = 3,
                                     ckFooter = 4;

// The vertical place of a part: stacked from the top or from the bottom.
constexpr Integer gpaTop = 0, gpaBottom = 1;

// --- hit tests -----------------------------------------------------------------

class TcxCustomGridColumnHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxCustomGridColumnHitTest, TcxCustomGridViewHitTest)
public:
    TcxCustomGridColumnHitTest() = default;
    TcxGridColumn* Column = nullptr;
    TcxGridColumnContainerKind ColumnContainerKind = ckNone;
};

class TcxGridColumnHeaderHitTest : public TcxCustomGridColumnHitTest {
    K_CLASS(TcxGridColumnHeaderHitTest, TcxCustomGridColumnHitTest)
public:
    TcxGridColumnHeaderHitTest() = default;
    static Integer HitTestCode() { return htColumnHeader; }
    // The controller's moving object when the column can move.
    TcxCustomGridDragAndDropObjectClass GetDragAndDropObjectClass() const override;
};

class TcxGridColumnHeaderHorzSizingEdgeHitTest : public TcxCustomGridColumnHitTest {
    K_CLASS(TcxGridColumnHeaderHorzSizingEdgeHitTest, TcxCustomGridColumnHitTest)
public:
    TcxGridColumnHeaderHorzSizingEdgeHitTest() = default;
    static Integer HitTestCode() { return htColumnHeaderHorzSizingEdge; }
    static TCursor HitTestCursor() { return crcxGridHorzSize; }
    static TcxCustomGridDragAndDropObjectClass HitTestDragAndDropObjectClass();
};

class TcxGridColumnHeaderFilterButtonHitTest : public TcxCustomGridColumnHitTest {
    K_CLASS(TcxGridColumnHeaderFilterButtonHitTest, TcxCustomGridColumnHitTest)
public:
    TcxGridColumnHeaderFilterButtonHitTest() = default;
    static Integer HitTestCode() { return htColumnHeaderFilterButton; }
};

class TcxGridHeaderHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridHeaderHitTest, TcxCustomGridViewHitTest)
public:
    TcxGridHeaderHitTest() = default;
    static Integer HitTestCode() { return htHeader; }
};

class TcxGridGroupByBoxHitTest : public TcxCustomGridViewHitTest {
    K_CLASS(TcxGridGroupByBoxHitTest, TcxCustomGridViewHitTest)
public:
    TcxGridGroupByBoxHitTest() = default;
    static Integer HitTestCode() { return htGroupByBox; }
};

// --- the part base ---------------------------------------------------------------

class TcxCustomGridPartViewInfo : public TcxCustomGridViewCellViewInfo {
    K_CLASS(TcxCustomGridPartViewInfo, TcxCustomGridViewCellViewInfo)
public:
    // Joins the table view info's list of parts.
    explicit TcxCustomGridPartViewInfo(TcxGridTableViewInfo* AGridViewInfo);
    ~TcxCustomGridPartViewInfo() override;

    TColor GetBorderColor(TcxBorder) override { return clNone; }
    Integer GetBorderWidth(TcxBorder) override { return 0; }
    Integer GetHeight() override;
    bool HasCustomDrawBackground() override;
    bool DoCustomDrawBackground(TcxCanvas* ACanvas) override;
    void InitHitTest(TcxCustomGridHitTest* AHitTest) override;

    // --- virtual operations, in slot order ----------------------------------
    virtual void GetPartBounds(TRect& R);
    virtual void CalculateInvisible();
    virtual void CalculateVisible();
    virtual Integer GetAlignment() = 0;
    virtual bool GetIsFullWidth() = 0;
    virtual bool GetIsPart() { return true; }
    virtual bool GetIsScrollable() = 0;

    void MainCalculate();
    Integer GetIndex();
    // The part's calculated height; 0 when it is not shown.
    Integer GetPartHeight() const { return FHeight; }
    TcxGridTableViewInfo* GetTableViewInfo() const;
    TcxGridTableView* GetTableView() const;

protected:
    void SetPartHeight(Integer Value) { FHeight = Value; }

private:
    Integer FHeight = 0;
    bool FRegistered = false;
};

// Draws a part: its background (or bitmap), its text and its borders.
class TcxCustomGridPartPainter : public TcxCustomGridCellPainter {
    K_CLASS(TcxCustomGridPartPainter, TcxCustomGridCellPainter)
public:
    using TcxCustomGridCellPainter::TcxCustomGridCellPainter;
};

// --- zones ---------------------------------------------------------------------------

class TcxGridColumnContainerZone : public TObject {
    K_CLASS(TcxGridColumnContainerZone, TObject)
public:
    explicit TcxGridColumnContainerZone(Integer AItemIndex = 0) : ItemIndex(AItemIndex) {}
    bool IsEqual(const TcxGridColumnContainerZone* AZone) const {
        return AZone && AZone->ItemIndex == ItemIndex;
    }
    Integer ItemIndex;
};

// --- the column container ----------------------------------------------------------

class TcxGridColumnContainerViewInfo : public TcxCustomGridPartViewInfo {
    K_CLASS(TcxGridColumnContainerViewInfo, TcxCustomGridPartViewInfo)
public:
    explicit TcxGridColumnContainerViewInfo(TcxGridTableViewInfo* AGridViewInfo);
    ~TcxGridColumnContainerViewInfo() override;

    TcxCustomGridHitTest* GetHitTest(TPoint P) override;
    void Offset(Integer DX, Integer DY) override;
    void BeforeRecalculation() override;
    TcxCustomGridCellPainterClass GetPainterClass() override;

    // --- virtual operations, in slot order ----------------------------------
    virtual Integer CalculateItemHeight();
    virtual bool GetAutoHeight() { return false; }
    virtual TcxGridColumn* GetColumn(Integer AIndex) = 0;
    virtual Integer GetColumnCount() = 0;
    virtual Integer GetColumnMinWidth(TcxGridColumn* AColumn);
    virtual TcxNeighbors GetColumnNeighbors(TcxGridColumn* AColumn) {
        (void)AColumn;
        return TcxNeighbors{};
    }
    virtual Integer GetColumnWidth(TcxGridColumn* AColumn);
    virtual TcxGridColumnHeaderViewInfoClass GetItemClass();
    virtual bool GetItemMultiLinePainting() { return false; }
    virtual void GetItemsAreaBounds(TRect& R) { R = Bounds(); }
    virtual TcxGridColumnContainerKind GetKind() = 0;
    virtual void GetZonesAreaBounds(TRect& R);
    // Null unless the container is visible and P lies in its zones area;
    // the caller owns the answer.
    virtual TcxGridColumnContainerZone* GetZone(TPoint P);

    // The level indents the first visible column's header covers.
    Integer GetColumnAdditionalWidth(TcxGridColumn* AColumn);
    Integer GetItemCount();
    // Made on first access.
    TcxGridColumnHeaderViewInfo* GetItem(Integer AIndex);
    // The header of AColumn, or null when the container does not show it.
    TcxGridColumnHeaderViewInfo* FindItem(TcxGridColumn* AColumn);
    // Computed once.
    Integer GetItemHeight();

private:
    void CreateItems();

    Integer FItemHeight = -1;
    std::vector<TcxGridColumnHeaderViewInfo*> FItems;
    bool FItemsCreated = false;
};

// Paints the items before or after the container's own background and text.
class TcxGridColumnContainerPainter : public TcxCustomGridPartPainter {
    K_CLASS(TcxGridColumnContainerPainter, TcxCustomGridPartPainter)
public:
    using TcxCustomGridPartPainter::TcxCustomGridPartPainter;
    void DrawContent() override;
    bool ExcludeFromClipRect() override { return true; }
    virtual void DrawItems();
    virtual bool DrawItemsFirst() { return true; }
    TcxGridColumnContainerViewInfo* GetContainer() const {
        return static_cast<TcxGridColumnContainerViewInfo*>(GetViewInfo());
    }
};
