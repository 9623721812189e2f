// The content style of the focused column: the column that takes the focus
// gets the window's focused-column style (the main window's ContentEven, the
// pattern editor's Content2) in its content slot, every other column of the
// view has its content style cleared.
#pragma once

class TcxCustomGridTableItem;
class TcxCustomGridTableView;
class TcxCustomStyle;

// Focused may be null (no column focused: every column is cleared); Style
// may be null (every column is cleared).
void SetFocusedColumnStyle(TcxCustomGridTableView* View, TcxCustomGridTableItem* Focused,
                           TcxCustomStyle* Style);
