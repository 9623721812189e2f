/*
 * Draws a scrollable grid of cells and handles its mouse, keyboard and selection. Layout is not
 * stored: hit tests, cell rectangles and painting add up the same column and row extents, first
 * the fixed cells, then those from FTopLeft on. Clicks, drags, arrow keys and SetCol/SetRow end in
 * MoveCurrent, which asks SelectCell, updates FCurrent and FAnchor, scrolls and repaints the old
 * and new selection. The setters keep the fixed counts below the total counts, and the clamps rely
 * on that. The string grid adds sparse maps of texts and objects and draws the text in its
 * DrawCell override.
 */
#include "platform/vcl/Grids.h"

#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    // Mouse capture keeps the moves of a drag selection coming when the pointer leaves the grid.
    // csOpaque promises that painting covers the whole client area, which is why Paint also fills
    // the space beyond the last column and row.
    FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks};
    FWidth = 320;
    FHeight = 120;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    // The grid has its own window colour, so it must not take over the parent's.
    FParentColor = false;
    SetTabStop(true);
}

void TCustomGrid::Published(TPublisher& P) {
    // The defaults given here repeat the field initialisers in the class; change both together.
    // SetFixedCols and SetFixedRows throw unless the matching count is already larger than the new
    // value.
    P.Prop("ColCount", &TCustomGrid::GetColCount, &TCustomGrid::SetColCount).Default(5);
    P.Prop("RowCount", &TCustomGrid::GetRowCount, &TCustomGrid::SetRowCount).Default(5);
    P.Prop("FixedCols", &TCustomGrid::GetFixedCols, &TCustomGrid::SetFixedCols).Default(1);
    P.Prop("FixedRows", &TCustomGrid::GetFixedRows, &TCustomGrid::SetFixedRows).Default(1);
    P.Prop("DefaultColWidth", &TCustomGrid::GetDefaultColWidth, &TCustomGrid::SetDefaultColWidth).Default(64);
    P.Prop("DefaultRowHeight", &TCustomGrid::GetDefaultRowHeight, &TCustomGrid::SetDefaultRowHeight)
        .Default(24);
    P.Prop("GridLineWidth", &TCustomGrid::GetGridLineWidth, &TCustomGrid::SetGridLineWidth).Default(1);
    // 0x1F has the five lowest bits set: 1 + 2 + 4 + 8 + 16 = 31. These stand for the first five
    // options, goFixedVertLine to goRangeSelect, with which FOptions starts.
    P.Prop("Options", &TCustomGrid::GetOptions, &TCustomGrid::SetOptions).Default(0x1F);
    P.Prop("DefaultDrawing", &TCustomGrid::GetDefaultDrawing, &TCustomGrid::SetDefaultDrawing).Default(true);
}

// --- sizes
void TCustomGrid::SetColCount(Integer Value) {
    if (Value < 1) Value = 1;
    if (Value == FColCount) return;
    // Keeps at least one scrolling column, and must come before the clamps below, since std::clamp
    // needs its lower bound not to exceed the upper. Shrinking to 1 column with 1 fixed gives 0
    // fixed, and the clamps then run from 0 to 0.
    if (Value <= FFixedCols) FFixedCols = Value - 1;
    Integer Old = FColCount;
    FColCount = Value;
    // An empty vector means that all columns have the default width, so it stays empty. Otherwise
    // its size must equal FColCount: kept columns retain their widths and new ones get the
    // default.
    if (!FColWidths.empty()) FColWidths.resize(static_cast<std::size_t>(Value), FDefaultColWidth);
    FCurrent.X = std::clamp(FCurrent.X, FFixedCols, FColCount - 1);
    FAnchor.X = std::clamp(FAnchor.X, FFixedCols, FColCount - 1);
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, FColCount - 1);
    // The hook runs when the new count and the clamped positions are in place, and receives the
    // old counts; here the row count has not changed.
    SizeChanged(Old, FRowCount);
    Invalidate();
}

void TCustomGrid::SetRowCount(Integer Value) {
    if (Value < 1) Value = 1;
    if (Value == FRowCount) return;
    // Same order as for columns: lower the fixed count first, so that the clamps below have a
    // valid range.
    if (Value <= FFixedRows) FFixedRows = Value - 1;
    Integer Old = FRowCount;
    FRowCount = Value;
    if (!FRowHeights.empty()) FRowHeights.resize(static_cast<std::size_t>(Value), FDefaultRowHeight);
    FCurrent.Y = std::clamp(FCurrent.Y, FFixedRows, FRowCount - 1);
    FAnchor.Y = std::clamp(FAnchor.Y, FFixedRows, FRowCount - 1);
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, FRowCount - 1);
    SizeChanged(FColCount, Old);
    Invalidate();
}

void TCustomGrid::SetFixedCols(Integer Value) {
    if (Value < 0) throw EInvalidGridOperation("Grid index out of range");
    // An equal count is refused too, because the current cell needs a scrolling column to stand
    // in.
    if (Value >= FColCount) throw EInvalidGridOperation("Fixed column count must be less than column count");
    FFixedCols = Value;
    // The grid starts over at its first scrolling column, fewer fixed
    // columns or more: with none, that is column 0.
    FCurrent.X = FAnchor.X = FTopLeft.X = Value;
    Invalidate();
}

void TCustomGrid::SetFixedRows(Integer Value) {
    if (Value < 0) throw EInvalidGridOperation("Grid index out of range");
    if (Value >= FRowCount) throw EInvalidGridOperation("Fixed row count must be less than row count");
    FFixedRows = Value;
    // Current cell, anchor and scroll position all return to the first scrolling row, which also
    // drops a selection spanning several rows.
    FCurrent.Y = FAnchor.Y = FTopLeft.Y = Value;
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(Integer Value) {
    FDefaultColWidth = Value;
    // Dropping the individual widths puts all columns back to the default, including those set
    // through SetColWidths.
    FColWidths.clear();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(Integer Value) {
    FDefaultRowHeight = Value;
    FRowHeights.clear();
    Invalidate();
}

Integer TCustomGrid::GetColWidths(Integer Index) const {
    // Reading outside the grid yields the default width, whereas SetColWidths throws for the same
    // index.
    if (Index < 0 || Index >= FColCount) return FDefaultColWidth;
    return FColWidths.empty() ? FDefaultColWidth : FColWidths[static_cast<std::size_t>(Index)];
}

void TCustomGrid::SetColWidths(Integer Index, Integer Value) {
    if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation("Grid index out of range");
    // The first individual width fills the vector with defaults for all columns, so that the
    // others keep their size and indexing is valid.
    if (FColWidths.empty()) FColWidths.assign(static_cast<std::size_t>(FColCount), FDefaultColWidth);
    FColWidths[static_cast<std::size_t>(Index)] = Value;
    Invalidate();
}

Integer TCustomGrid::GetRowHeights(Integer Index) const {
    if (Index < 0 || Index >= FRowCount) return FDefaultRowHeight;
    return FRowHeights.empty() ? FDefaultRowHeight : FRowHeights[static_cast<std::size_t>(Index)];
}

void TCustomGrid::SetRowHeights(Integer Index, Integer Value) {
    if (Index < 0 || Index >= FRowCount) throw EInvalidGridOperation("Grid index out of range");
    // Creates the per-row list on first use, as SetColWidths does for columns.
    if (FRowHeights.empty()) FRowHeights.assign(static_cast<std::size_t>(FRowCount), FDefaultRowHeight);
    FRowHeights[static_cast<std::size_t>(Index)] = Value;
    Invalidate();
}

void TCustomGrid::SetGridLineWidth(Integer Value) {
    // A negative width counts as 0; otherwise the extents would come out smaller than the cells.
    FGridLineWidth = std::max(Value, 0);
    Invalidate();
}

void TCustomGrid::SetOptions(TGridOptions Value) {
    // The extents read the options on each call, so switching a line option moves the cells at
    // once and the whole grid needs repainting.
    FOptions = Value;
    Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value) {
    FFixedColor = Value;
    Invalidate();
}

// The extent of a column or row with its line; the line is drawn only
// where the options ask for it.
Integer TCustomGrid::ColExtent(Integer Col) const {
    // Fixed and scrolling columns have separate line options. With the defaults a column takes 64
    // + 1 = 65 pixels; without its line option it takes 64.
    bool Line = Col < FFixedCols ? FOptions.Contains(goFixedVertLine) : FOptions.Contains(goVertLine);
    return GetColWidths(Col) + (Line ? FGridLineWidth : 0);
}

Integer TCustomGrid::RowExtent(Integer Row) const {
    bool Line = Row < FFixedRows ? FOptions.Contains(goFixedHorzLine) : FOptions.Contains(goHorzLine);
    return GetRowHeights(Row) + (Line ? FGridLineWidth : 0);
}

// Walks the axis from the client edge until the running end passes P, jumping from the last fixed
// index straight to the first scrolled one. With default sizes, one fixed column and LeftCol 3,
// column 0 covers 0 to 64 and column 3 covers 65 to 129, so P = 70 gives 3. The result is -1 for a
// negative P or one beyond the last cell.
Integer TCustomGrid::AxisFromPoint(Integer P, bool Horizontal) {
    if (P < 0) return -1;
    Integer Fixed = Horizontal ? FFixedCols : FFixedRows;
    Integer Count = Horizontal ? FColCount : FRowCount;
    Integer First = Horizontal ? FTopLeft.X : FTopLeft.Y;
    Integer Pos = 0;
    for (Integer I = 0; I < Fixed; ++I) {
        Pos += Horizontal ? ColExtent(I) : RowExtent(I);
        if (P < Pos) return I;
    }
    for (Integer I = First; I < Count; ++I) {
        Pos += Horizontal ? ColExtent(I) : RowExtent(I);
        if (P < Pos) return I;
    }
    return -1;
}

TGridCoord TCustomGrid::MouseCoord(Integer X, Integer Y) {
    TGridCoord C{AxisFromPoint(X, true), AxisFromPoint(Y, false)};
    // A miss on one axis makes both coordinates -1, so callers never get half a cell.
    if (C.X < 0 || C.Y < 0) return TGridCoord{-1, -1};
    return C;
}

void TCustomGrid::MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) {
    TGridCoord C = MouseCoord(X, Y);
    ACol = C.X;
    ARow = C.Y;
}

TRect TCustomGrid::CellRect(Integer ACol, Integer ARow) {
    // Finds where a column or row starts, or returns false if it is out of range or scrolled away
    // behind the fixed ones. With default sizes, one fixed column and LeftCol 3, column 4 starts
    // at 65 + 65 = 130, while columns 1 and 2 have no position. Out is left unset on false.
    auto Start = [&](Integer Index, bool Horizontal, Integer& Out) {
        Integer Fixed = Horizontal ? FFixedCols : FFixedRows;
        Integer First = Horizontal ? FTopLeft.X : FTopLeft.Y;
        Integer Count = Horizontal ? FColCount : FRowCount;
        if (Index < 0 || Index >= Count || (Index >= Fixed && Index < First)) return false;
        Integer Pos = 0;
        for (Integer I = 0; I < std::min(Index, Fixed); ++I)
            Pos += Horizontal ? ColExtent(I) : RowExtent(I);
        if (Index >= Fixed)
            for (Integer I = First; I < Index; ++I)
                Pos += Horizontal ? ColExtent(I) : RowExtent(I);
        Out = Pos;
        return true;
    };
    Integer L, T;
    if (!Start(ACol, true, L) || !Start(ARow, false, T)) return TRect{0, 0, 0, 0};
    TRect ClientR = GetClientRect();
    // A cell starting at or past the client edge counts as not visible. One that starts inside is
    // returned in full, even where it runs over the edge.
    if (L >= ClientR.Right || T >= ClientR.Bottom) return TRect{0, 0, 0, 0};
    return TRect{L, T, L + GetColWidths(ACol), T + GetRowHeights(ARow)};
}

// Counts the scrolling columns that fit completely, grid line included. In a client width of 320
// with default sizes and LeftCol 1, the ends are 130, 195, 260 and 325, so the result is 3. It can
// be 0, which is why the callers raise it to at least 1.
Integer TCustomGrid::GetVisibleColCount() {
    TRect R = GetClientRect();
    Integer Pos = 0, N = 0;
    for (Integer I = 0; I < FFixedCols; ++I)
        Pos += ColExtent(I);
    for (Integer I = FTopLeft.X; I < FColCount && Pos + ColExtent(I) <= R.Right; ++I, ++N)
        Pos += ColExtent(I);
    return N;
}

Integer TCustomGrid::GetVisibleRowCount() {
    TRect R = GetClientRect();
    Integer Pos = 0, N = 0;
    for (Integer I = 0; I < FFixedRows; ++I)
        Pos += RowExtent(I);
    for (Integer I = FTopLeft.Y; I < FRowCount && Pos + RowExtent(I) <= R.Bottom; ++I, ++N)
        Pos += RowExtent(I);
    return N;
}

void TCustomGrid::InvalidateCell(Integer ACol, Integer ARow) {
    // Without a window there is nothing on screen to repaint.
    if (!HandleAllocated()) return;
    TRect R = CellRect(ACol, ARow);
    if (R.Right <= R.Left) return;
    // CellRect leaves out the grid lines, so they are added here to be repainted with the cell.
    R.Right = R.Left + ColExtent(ACol);
    R.Bottom = R.Top + RowExtent(ARow);
    InvalidateRect(GetHandle(), &R, FALSE);
}

void TCustomGrid::InvalidateCol(Integer ACol) {
    for (Integer R = 0; R < FRowCount; ++R)
        InvalidateCell(ACol, R);
}

void TCustomGrid::InvalidateRow(Integer ARow) {
    for (Integer C = 0; C < FColCount; ++C)
        InvalidateCell(C, ARow);
}

// Both ends of the rectangle are inclusive; cells that are out of view drop out in InvalidateCell.
void TCustomGrid::InvalidateGridRect(const TGridRect& G) {
    for (Integer R = G.Top; R <= G.Bottom; ++R)
        for (Integer C = G.Left; C <= G.Right; ++C)
            InvalidateCell(C, R);
}

// --- current cell and selection
TGridRect TCustomGrid::GetSelection() const {
    // Anchor and current cell may lie in any order, so the corners are sorted: anchor (3,1) and
    // current (1,2) give columns 1 to 3 and rows 1 to 2.
    TGridRect R{std::min(FCurrent.X, FAnchor.X), std::min(FCurrent.Y, FAnchor.Y),
                std::max(FCurrent.X, FAnchor.X), std::max(FCurrent.Y, FAnchor.Y)};
    // Row selection widens the result to all scrolling columns; FCurrent and FAnchor keep their
    // own columns.
    if (FOptions.Contains(goRowSelect)) {
        R.Left = FFixedCols;
        R.Right = FColCount - 1;
    }
    return R;
}

void TCustomGrid::SetSelection(const TGridRect& Value) {
    // The anchor takes the top-left corner, the current cell the bottom-right.
    TGridRect Old = GetSelection();
    // Corners outside the scrolling area are pulled into it. Unlike MoveCurrent, this neither asks
    // SelectCell nor scrolls the selection into view.
    FAnchor = TGridCoord{std::clamp(Value.Left, FFixedCols, FColCount - 1),
                         std::clamp(Value.Top, FFixedRows, FRowCount - 1)};
    FCurrent = TGridCoord{std::clamp(Value.Right, FFixedCols, FColCount - 1),
                          std::clamp(Value.Bottom, FFixedRows, FRowCount - 1)};
    InvalidateGridRect(Old);
    InvalidateGridRect(GetSelection());
}

bool TCustomGrid::SelectCell(Integer ACol, Integer ARow) {
    // The move is allowed unless a handler sets Can to false through the reference.
    bool Can = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, Can);
    return Can;
}

void TCustomGrid::MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
    // Fixed cells and targets outside the grid are ignored without an error, so SetCol and SetRow
    // do nothing for such values.
    if (ACol < FFixedCols || ARow < FFixedRows || ACol >= FColCount || ARow >= FRowCount) return;
    // The veto comes before any state changes, so a refused move leaves selection and scroll
    // position as they were.
    if (!SelectCell(ACol, ARow)) return;
    TGridRect Old = GetSelection();
    FCurrent = TGridCoord{ACol, ARow};
    // If the anchor stays, the selection stretches from it to the new cell. Without goRangeSelect
    // it follows every move, so no range can form.
    if (MoveAnchor || !FOptions.Contains(goRangeSelect)) FAnchor = FCurrent;
    // Scrolling comes before the invalidation, because InvalidateCell works out positions from the
    // current FTopLeft.
    if (Show) ClampInView(FCurrent);
    InvalidateGridRect(Old);
    InvalidateGridRect(GetSelection());
}

void TCustomGrid::FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) {
    MoveCurrent(ACol, ARow, MoveAnchor, true);
}

void TCustomGrid::SetCol(Integer Value) {
    FocusCell(Value, FCurrent.Y, true);
}
void TCustomGrid::SetRow(Integer Value) {
    FocusCell(FCurrent.X, Value, true);
}

void TCustomGrid::SetTopRow(Integer Value) {
    Value = std::clamp(Value, FFixedRows, FRowCount - 1);
    // Returning early here means that OnTopLeftChanged fires for real changes and not for repeated
    // or clamped-away values.
    if (Value == FTopLeft.Y) return;
    FTopLeft.Y = Value;
    Invalidate();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::SetLeftCol(Integer Value) {
    Value = std::clamp(Value, FFixedCols, FColCount - 1);
    if (Value == FTopLeft.X) return;
    FTopLeft.X = Value;
    Invalidate();
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::ClampInView(TGridCoord Coord) {
    if (Coord.X < FTopLeft.X)
        SetLeftCol(Coord.X);
    else {
        // The minimum of 1 matters when no column fits completely: with 0, the scroll below would
        // go one column past the target.
        Integer Visible = std::max(1, GetVisibleColCount());
        if (Coord.X >= FTopLeft.X + Visible) SetLeftCol(Coord.X - Visible + 1);
    }
    if (Coord.Y < FTopLeft.Y)
        SetTopRow(Coord.Y);
    else {
        Integer Visible = std::max(1, GetVisibleRowCount());
        // Scrolls just far enough to make the target the last of the visible rows. With TopRow 1
        // and 3 rows visible, row 5 gives 5 - 3 + 1 = 3, so rows 3 to 5 show.
        if (Coord.Y >= FTopLeft.Y + Visible) SetTopRow(Coord.Y - Visible + 1);
    }
}

// --- input
void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !Focused()) SetFocus();
    // The grid takes no click events of the control's own: its double
    // click is told here, where the second press arrives.
    if (Button == mbLeft && Shift.Contains(ssDouble))
        DblClick();
    else if (Button == mbLeft) {
        TGridCoord C = MouseCoord(X, Y);
        // Also rejects a miss, since -1 is below any fixed count. A press on a fixed cell moves
        // nothing and starts no drag.
        if (C.X >= FFixedCols && C.Y >= FFixedRows) {
            bool Extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
            // With Shift and range selection the old anchor stays and the selection extends to the
            // clicked cell; a plain press starts a new one.
            MoveCurrent(C.X, C.Y, !Extend, true);
            FSelecting = FOptions.Contains(goRangeSelect);
            // The anchor stays where the drag began.
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, int X, int Y) {
    if (FSelecting) {
        TGridCoord C = MouseCoord(X, Y);
        // Moves within the current cell are skipped; otherwise each of them would call
        // OnSelectCell and repaint the selection. The anchor is left alone, so the drag stretches
        // the range.
        if (C.X >= FFixedCols && C.Y >= FFixedRows && !(C == FCurrent)) MoveCurrent(C.X, C.Y, false, true);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FSelecting = false;
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomGrid::WMGetDlgCode(TMessage& M) {
    // A dialog normally uses the arrow keys to move between controls; this answer has them sent to
    // the grid instead.
    M.Result = DLGC_WANTARROWS;
    if (FOptions.Contains(goTabs)) M.Result |= DLGC_WANTTAB;
}

void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // The inherited handling runs first and gets Key by reference; a key set to 0 there counts as
    // used up.
    if (Key == 0) return;
    TGridCoord C = FCurrent;
    // A page is the number of completely visible rows, at least 1 so that the page keys still move
    // in a very low grid.
    Integer Page = std::max(1, GetVisibleRowCount());
    switch (Key) {
    case VK_LEFT:
        // Each key limits its target to the scrolling area, since MoveCurrent would ignore one
        // outside it. Page Down from row 2 by 3 in a grid of 5 rows thus goes to row 4 instead of
        // nowhere.
        C.X = std::max(FFixedCols, C.X - 1);
        break;
    case VK_RIGHT:
        C.X = std::min(FColCount - 1, C.X + 1);
        break;
    case VK_UP:
        C.Y = std::max(FFixedRows, C.Y - 1);
        break;
    case VK_DOWN:
        C.Y = std::min(FRowCount - 1, C.Y + 1);
        break;
    case VK_PRIOR:
        C.Y = std::max(FFixedRows, C.Y - Page);
        break;
    case VK_NEXT:
        C.Y = std::min(FRowCount - 1, C.Y + Page);
        break;
    case VK_HOME:
        C.X = FFixedCols;
        break;
    case VK_END:
        C.X = FColCount - 1;
        break;
    default:
        // Other keys must leave before the move below, which would otherwise drop a selected range
        // by resetting the anchor.
        return;
    }
    bool Extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
    MoveCurrent(C.X, C.Y, !Extend, true);
}

// --- painting
void TCustomGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

void TCustomGrid::Paint() {
    TRect ClientR = GetClientRect();
    TCanvas* C = FCanvas;
    TGridRect Sel = GetSelection();
    bool HasFocus = Focused();
    std::vector<Integer> Cols, Rows;
    // Lists the indexes on one axis that start inside the client area, including a last one that
    // is cut off, and returns where they end. That end may lie past the client edge.
    auto Collect = [&](std::vector<Integer>& Out, Integer Fixed, Integer First, Integer Count,
                       bool Horizontal) {
        Integer Pos = 0, Limit = Horizontal ? ClientR.Right : ClientR.Bottom;
        for (Integer I = 0; I < Fixed && Pos < Limit; ++I) {
            Out.push_back(I);
            Pos += Horizontal ? ColExtent(I) : RowExtent(I);
        }
        for (Integer I = First; I < Count && Pos < Limit; ++I) {
            Out.push_back(I);
            Pos += Horizontal ? ColExtent(I) : RowExtent(I);
        }
        return Pos;
    };
    Integer Right = Collect(Cols, FFixedCols, FTopLeft.X, FColCount, true);
    Integer Bottom = Collect(Rows, FFixedRows, FTopLeft.Y, FRowCount, false);
    for (Integer Row : Rows)
        for (Integer Col : Cols) {
            TRect R = CellRect(Col, Row);
            TRect WithLine{R.Left, R.Top, R.Left + ColExtent(Col), R.Top + RowExtent(Row)};
            // Cells outside the region being repainted are skipped, so invalidating one cell does
            // not redraw the others or call their handlers.
            if (!RectVisible(C->GetHandle(), &WithLine)) continue;
            TGridDrawState State;
            bool Fixed = Col < FFixedCols || Row < FFixedRows;
            if (Fixed)
                State.Include(gdFixed);
            else {
                bool Focus = Col == FCurrent.X && Row == FCurrent.Y && HasFocus;
                if (Focus) State.Include(gdFocused);
                // The bounds are inclusive. While the grid lacks the focus, the current cell is
                // highlighted like the rest of the selection.
                bool InSel = Col >= Sel.Left && Col <= Sel.Right && Row >= Sel.Top && Row <= Sel.Bottom;
                // The focused cell is drawn selected only when asked to.
                if (InSel &&
                    (!(Col == FCurrent.X && Row == FCurrent.Y) || FOptions.Contains(goDrawFocusSelected) ||
                     FOptions.Contains(goRowSelect) || !HasFocus))
                    State.Include(gdSelected);
            }
            if (FDefaultDrawing) {
                C->GetBrush()->SetStyle(bsSolid);
                C->GetBrush()->SetColor(Fixed                        ? FFixedColor
                                        : State.Contains(gdSelected) ? clHighlight
                                                                     : FColor);
                // The font is set anew for each cell, because the highlight colour of the cell
                // before would otherwise carry over.
                C->GetFont()->Assign(FFont);
                if (State.Contains(gdSelected)) C->GetFont()->SetColor(clHighlightText);
                C->FillRect(R);
            }
            // Comes after the background, which would cover it, and before the focus frame and the
            // lines, which go on top.
            DrawCell(Col, Row, R, State);
            if (FDefaultDrawing && State.Contains(gdFocused) && !FOptions.Contains(goRowSelect))
                C->DrawFocusRect(R);
            // The grid lines right of and below the cell.
            bool VLine = Col < FFixedCols || Row < FFixedRows ? FOptions.Contains(goFixedVertLine)
                                                              : FOptions.Contains(goVertLine);
            bool HLine = Col < FFixedCols || Row < FFixedRows ? FOptions.Contains(goFixedHorzLine)
                                                              : FOptions.Contains(goHorzLine);
            if (FGridLineWidth > 0 && (VLine || HLine)) {
                C->GetBrush()->SetStyle(bsSolid);
                C->GetBrush()->SetColor(Fixed ? clBlack : clSilver);
                // Looks at the column alone, as ColExtent does, so a line is filled only where the
                // extent has room for it. The line also runs through the corner below the cell.
                if (Col < FFixedCols ? FOptions.Contains(goFixedVertLine) : FOptions.Contains(goVertLine))
                    C->FillRect(TRect{R.Right, R.Top, R.Right + FGridLineWidth, R.Bottom + FGridLineWidth});
                if (Row < FFixedRows ? FOptions.Contains(goFixedHorzLine) : FOptions.Contains(goHorzLine))
                    C->FillRect(TRect{R.Left, R.Bottom, R.Right + FGridLineWidth, R.Bottom + FGridLineWidth});
            }
        }
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(FColor);
    // Fills what the cells leave free: first the strip to the right at full height, then the part
    // below the rows, only as wide as the columns so that the two do not overlap.
    if (Right < ClientR.Right) C->FillRect(TRect{Right, 0, ClientR.Right, ClientR.Bottom});
    if (Bottom < ClientR.Bottom)
        C->FillRect(TRect{0, Bottom, std::min(Right, ClientR.Right), ClientR.Bottom});
}

// ------------------------------------------------------------------ string grid
AnsiString TStringGrid::GetCells(Integer ACol, Integer ARow) const {
    auto It = FCells.find({ACol, ARow});
    // A cell that was never set, or was set to an empty text, has no entry and reads as empty.
    return It == FCells.end() ? AnsiString() : It->second;
}

void TStringGrid::SetCells(Integer ACol, Integer ARow, const AnsiString& Value) {
    if (ACol < 0 || ARow < 0) throw EInvalidGridOperation("Grid index out of range");
    // Empty texts are removed rather than stored, so the map grows with the filled cells and not
    // with the grid size.
    if (Value.empty())
        FCells.erase({ACol, ARow});
    else
        FCells[{ACol, ARow}] = Value;
    // The upper counts are not checked above: a text beyond them is stored, and this call then
    // finds no visible cell to repaint.
    InvalidateCell(ACol, ARow);
}

TObject* TStringGrid::GetObjects(Integer ACol, Integer ARow) const {
    auto It = FObjects.find({ACol, ARow});
    return It == FObjects.end() ? nullptr : It->second;
}

void TStringGrid::SetObjects(Integer ACol, Integer ARow, TObject* Value) {
    if (ACol < 0 || ARow < 0) throw EInvalidGridOperation("Grid index out of range");
    // Keeps the bare pointer without owning it; the grid never deletes the object, so the caller
    // manages its lifetime. Nothing is repainted, as objects are not drawn.
    FObjects[{ACol, ARow}] = Value;
}

void TStringGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
    if (GetDefaultDrawing()) {
        // Uses the brush and font that Paint has just set for this cell, so selected text gets the
        // highlight colours. The text starts 2 pixels in from the left and top.
        AnsiString S = GetCells(ACol, ARow);
        if (!S.empty()) FCanvas->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, S);
    }
    // Calling the base last fires OnDrawCell after the text, so a handler can draw over it.
    TCustomGrid::DrawCell(ACol, ARow, ARect, AState);
}
