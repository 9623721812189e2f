// What the designer's commands do to the objects of the current page,
// apart from the window: choosing the neighbour an arrow key selects,
// keyboard moves and resizes, fit to grid, z-order and deletion. The
// window's commands (frDesignerCommands.cpp, methods of TfrDesignerForm)
// record the undo steps and redraw around them.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Types.h"

class TfrPage;
class TfrView;

// An arrow key's direction: Left (-1, 0), Up (0, -1), Right (1, 0), Down (0, 1).
struct TfrArrow {
    Integer DX = 0;
    Integer DY = 0;
};

// The score of candidate C for the arrow from S; 10000 and above never wins.
Integer frArrowScore(const TfrView* S, const TfrView* C, TfrArrow Arrow);
// The unselected non-band object with the smallest score below 10000 (the
// first of equal ones), or null.
TfrView* frFindArrowNeighbour(const TfrPage* Page, const TfrView* S, TfrArrow Arrow);
// Alt with an arrow: S moves against R when a gap lies between them in the
// arrow's direction; false when nothing moved.
bool frMoveAgainst(TfrView* S, const TfrView* R, TfrArrow Arrow);
// Ctrl (Resize false) or Shift (true) with an arrow: every selected object
// moves by the arrow, or grows or shrinks by it; an object that may not be
// sized moves instead, unless it may not be moved either.
void frNudgeSelection(TfrPage* Page, TfrArrow Arrow, bool Resize);

// Value rounded to the nearest multiple of GridSize, halves to even.
Integer frRoundToGrid(Integer Value, Integer GridSize);
// Every selected object's left, top, width and height to the grid; a size
// that comes to 0 becomes GridSize.
void frFitSelectionToGrid(TfrPage* Page, Integer GridSize);

// Selected objects that may be moved go to the end (front) or the start
// (back) of the page's list, keeping their order.
void frBringSelectionToFront(TfrPage* Page);
void frSendSelectionToBack(TfrPage* Page);

// Removes and frees every selected object that may be deleted, from the last
// to the first; a child band's removal empties every reference to it.
// Answers how many went.
Integer frDeleteSelection(TfrPage* Page);
