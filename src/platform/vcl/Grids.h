// Grids: TCustomGrid (rows and columns of cells, fixed rows and columns at
// the top and left, a current cell and a rectangular selection) and
// TStringGrid (a text and an object per cell).
//
// Geometry: a column's extent is its width plus the grid-line width when
// lines are drawn in that area; the line lies right of (below) the cell and
// belongs to it for hit tests. Fixed columns come first, then the columns
// from LeftCol on; rows likewise from TopRow.
#pragma once

#include "platform/vcl/Controls.h"

#include <map>
#include <vector>

enum TGridOption {
    goFixedVertLine,
    goFixedHorzLine,
    goVertLine,
    goHorzLine,
    goRangeSelect,
    goDrawFocusSelected,
    goRowSizing,
    goColSizing,
    goRowMoving,
    goColMoving,
    goEditing,
    goTabs,
    goRowSelect,
    goAlwaysShowEditor,
    goThumbTracking
};
K_ENUM_INFO(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
            goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
            goRowSelect, goAlwaysShowEditor, goThumbTracking)
using TGridOptions = TSet<TGridOption, 15>;
K_SET_INFO(TGridOptions)

enum TGridDrawStateFlag { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSet<TGridDrawStateFlag, 3>;

struct TGridRect {
    Integer Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TGridRect&) const = default;
};
struct TGridCoord {
    Integer X = 0, Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

using TDrawCellEvent =
    TMethodPtr<void(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State)>;
using TSelectCellEvent = TMethodPtr<void(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect)>;

class TCustomGrid : public TCustomControl {
    K_CLASS(TCustomGrid, TCustomControl)
public:
    explicit TCustomGrid(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);

    Integer GetColCount() const { return FColCount; }
    void SetColCount(Integer Value);
    Integer GetRowCount() const { return FRowCount; }
    void SetRowCount(Integer Value);
    Integer GetFixedCols() const { return FFixedCols; }
    // Raises EInvalidGridOperation "Fixed column count must be less than column count".
    void SetFixedCols(Integer Value);
    Integer GetFixedRows() const { return FFixedRows; }
    void SetFixedRows(Integer Value);
    Integer GetDefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(Integer Value);
    Integer GetDefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(Integer Value);
    Integer GetColWidths(Integer Index) const;
    void SetColWidths(Integer Index, Integer Value);
    Integer GetRowHeights(Integer Index) const;
    void SetRowHeights(Integer Index, Integer Value);
    Integer GetGridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(Integer Value);
    TGridOptions GetOptions() const { return FOptions; }
    void SetOptions(TGridOptions Value);
    TColor GetFixedColor() const { return FFixedColor; }
    void SetFixedColor(TColor Value);
    bool GetDefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool Value) { FDefaultDrawing = Value; }

    Integer GetCol() const { return FCurrent.X; }
    void SetCol(Integer Value);
    Integer GetRow() const { return FCurrent.Y; }
    void SetRow(Integer Value);
    TGridRect GetSelection() const;
    void SetSelection(const TGridRect& Value);
    Integer GetTopRow() const { return FTopLeft.Y; }
    void SetTopRow(Integer Value);
    Integer GetLeftCol() const { return FTopLeft.X; }
    void SetLeftCol(Integer Value);
    Integer GetVisibleColCount();
    Integer GetVisibleRowCount();

    // The cell's rectangle in client coordinates without its grid line;
    // empty for a cell that is not visible.
    TRect CellRect(Integer ACol, Integer ARow);
    // The cell under a client point; -1 for a coordinate past the last
    // column or row.
    void MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow);
    TGridCoord MouseCoord(Integer X, Integer Y);
    void InvalidateCell(Integer ACol, Integer ARow);
    void InvalidateCol(Integer ACol);
    void InvalidateRow(Integer ARow);

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TNotifyEvent OnTopLeftChanged;

protected:
    void Paint() override;
    virtual void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState);
    virtual bool SelectCell(Integer ACol, Integer ARow);
    virtual void SizeChanged(Integer /*OldColCount*/, Integer /*OldRowCount*/) {}
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& M) override;
    void FocusCell(Integer ACol, Integer ARow, bool MoveAnchor);
    void MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
    void ClampInView(TGridCoord Coord);
    void InvalidateGridRect(const TGridRect& R);

private:
    Integer ColExtent(Integer Col) const;
    Integer RowExtent(Integer Row) const;
    Integer AxisFromPoint(Integer P, bool Horizontal);

    Integer FColCount = 5, FRowCount = 5;
    Integer FFixedCols = 1, FFixedRows = 1;
    Integer FDefaultColWidth = 64, FDefaultRowHeight = 24;
    std::vector<Integer> FColWidths, FRowHeights;
    Integer FGridLineWidth = 1;
    TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    TColor FFixedColor = clBtnFace;
    bool FDefaultDrawing = true;
    TGridCoord FCurrent{1, 1};
    TGridCoord FAnchor{1, 1};
    TGridCoord FTopLeft{1, 1};
    bool FSelecting = false;
};

K_EXCEPTION(EInvalidGridOperation, Exception);

class TStringGrid : public TCustomGrid {
    K_CLASS(TStringGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;

    AnsiString GetCells(Integer ACol, Integer ARow) const;
    void SetCells(Integer ACol, Integer ARow, const AnsiString& Value);
    TObject* GetObjects(Integer ACol, Integer ARow) const;
    void SetObjects(Integer ACol, Integer ARow, TObject* Value);

protected:
    void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;

private:
    std::map<std::pair<Integer, Integer>, AnsiString> FCells;
    std::map<std::pair<Integer, Integer>, TObject*> FObjects;
};
