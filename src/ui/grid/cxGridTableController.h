// The controller of the row-and-column table view, as far as layout and
// painting ask it: how far the columns are scrolled (LeftPos), the column
// whose header is pressed, and the columns being sized or moved.
#pragma once

#include "ui/grid/cxCustomGridTableController.h"

class TcxGridColumn;
class TcxGridTableView;

class TcxGridTableController : public TcxCustomGridTableController {
    K_CLASS(TcxGridTableController, TcxCustomGridTableController)
public:
    explicit TcxGridTableController(TcxCustomGridView* AGridView) : TcxCustomGridTableController(AGridView) {}

    // Whether AColumn keeps its width while the sizing column is dragged:
    // the sizing column itself and, unless it is the last visible column,
    // the columns to its left.
    virtual bool IsColumnFixedDuringSizing(TcxGridColumn* AColumn);
    virtual void LeftPosChangedWithoutScrolling();

    TcxGridTableView* GetGridView() const;
    Integer GetLeftPos() const { return FLeftPos; }
    // Negative values become 0.
    void SetLeftPos(Integer Value);
    TcxGridColumn* GetPressedColumn() const { return FPressedColumn; }
    // Repaints the old and the new pressed column's headers.
    void SetPressedColumn(TcxGridColumn* Value);
    TcxGridColumn* GetSizingColumn() const { return FSizingColumn; }
    void SetSizingColumn(TcxGridColumn* Value) { FSizingColumn = Value; }
    TcxGridColumn* GetMovingColumn() const { return FMovingColumn; }
    void SetMovingColumn(TcxGridColumn* Value) { FMovingColumn = Value; }
    bool GetCustomizing() const { return FCustomizing; }
    // Forgets a column that goes away.
    void ColumnRemoved(TcxGridColumn* AColumn);

private:
    void InvalidateHeader(TcxGridColumn* AColumn);

    bool FCustomizing = false;
    Integer FLeftPos = 0;
    TcxGridColumn* FPressedColumn = nullptr;
    TcxGridColumn* FSizingColumn = nullptr;
    TcxGridColumn* FMovingColumn = nullptr;
};
