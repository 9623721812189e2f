// The design surface: the current design page at its printed size, where
// objects are selected, inserted, moved and resized with the mouse. The
// surface's client origin is the page's top-left corner; coordinates are
// report pixels of the page.
//
// Drawing order: objects later in the page's list lie above earlier ones.
// Objects that paint all of their region (bands, filled texts and pictures)
// are drawn from the top down, each clipped to what the opaque objects above
// it leave free (a band to what every object above it leaves free), so that
// no pixel is painted twice; the background follows, into what they left;
// then the objects without fill are drawn from the bottom up over what lies
// beneath them, as the printed page shows them (no flicker: the erase
// message does nothing).
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/win/DrawDefs.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TBitmap;
class TCanvas;
class TfrPage;
class TfrView;

// Surface cursors besides the framework's own (default 0, cross -3, the size
// cursors -6 .. -9, the split cursor -14): the line tool's pencil.
constexpr Integer crPencil = 11;

// Tags of the Objects bar's buttons: the select tool, then the object kinds;
// add-in objects from frAddInToolTag on (index = tag - frAddInToolTag).
constexpr Integer frSelectToolTag = -1, frLineToolTag = 4, frBandToolTag = 2, frAddInToolTag = 10;

// Where the surface lies in its scroll box, and the scroll ranges.
struct TfrSurfacePlacement {
    TRect Bounds;
    Integer VertRange = 0, HorzRange = 0;
};
// Requires: PageWidth, PageHeight >= 0.
TfrSurfacePlacement ComputeSurfacePlacement(Integer ClientWidth, Integer PageWidth, Integer PageHeight,
                                            Integer PagePosition, bool UnlimitedHeight,
                                            Integer VertScrollBarWidth);

// Bands first (keeping their order), the first overlay band at the very
// front, the cross bands at the end of the band block.
void SortBands(std::vector<TfrView*>& Objects);

// The grid-step rule of drags: with alignment a distance below one step in
// both directions is ignored (false); otherwise each part is cut to whole
// steps towards zero.
bool GridStep(bool Align, Integer GridSize, Integer& DX, Integer& DY);

// The object placed at index Index of the scaled group: saved rectangle
// (SX, SW) along one axis, the group's origin O and the scale K. The right
// edge lands on the rounded scaled right edge; K is 1 where the group had no
// extent.
void ScaleAxis(Integer SX, Integer SW, Integer O, Double K, Integer& X, Integer& W);

// The position box's texts: a pair of sizes in pixels ("x;y"), millimetres or
// inches ("x.xx; y.yy"), and the scale of a group resize in per cent, 0 in a
// direction where the group had no extent.
AnsiString PositionText(Integer A, Integer B, Integer Units);
AnsiString GroupScaleText(const TRect& Frame, const TRect& Saved);

// A region the surface owns for the length of a scope.
struct TfrRegion {
    HRGN H;
    explicit TfrRegion(HRGN R) : H(R) {}
    ~TfrRegion();
    TfrRegion(TfrRegion&& Other) noexcept : H(Other.H) { Other.H = nullptr; }
    TfrRegion(const TfrRegion&) = delete;
    TfrRegion& operator=(const TfrRegion&) = delete;
};

class TfrDesignerPage : public TPanel {
    K_CLASS(TfrDesignerPage, TPanel)
public:
    explicit TfrDesignerPage(TfrDesignerForm* AOwnerWindow);
    ~TfrDesignerPage() override;

    void Place();
    // Everything up to LastIndex of the page's list, Region (or the canvas's
    // clip rectangle when null) bounding what unselected objects repaint.
    // Objects without fill above LastIndex are drawn again too: what lies
    // beneath them may have been painted over.
    void Draw(Integer LastIndex, HRGN Region);
    // 0 draws the selected objects, 1 toggles their handles, 2 their outlines.
    void DrawMarks(Byte Kind);
    // The page's background within Free: its colour, with the grid when shown.
    void DrawBackground(TCanvas* C, HRGN Free);
    void ComputeSelectionBounds();
    Integer TopSelected() const;
    void ResetMouseState();
    void SnapToGrid(Integer& X, Integer& Y) const;
    // Index in the page's list of the topmost object at (X, Y), -1 for none.
    Integer HitTest(Integer X, Integer Y) const;
    void DrawPositionBox();
    // The frame being dragged in its XOR form (insertion frame, rubber band)
    // or, with the line tool, in NOT form.
    void DrawFrame();
    void DrawSplitter();

    // --- mouse editing (frDesignerMouse.cpp) ---
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    void CMMouseLeave(TMessage& M) override;
    // What the mouse-leave handler does (the Esc key calls it too).
    void MouseLeft();
    // Freed, a page or an object, is about to be freed: the splitter's
    // objects and the saved rectangles forget it.
    void ObjectFreeing(TObject* Freed);
    // Another tool of the Objects bar was pressed: the cursor goes back to
    // the default, so that the next move takes up the new tool.
    void ToolChanged();

    TfrDesignerForm* OwnerWindow;
    bool ButtonDown = false;
    bool MovedSinceDown = false;
    bool SkipNextDown = false;
    bool RubberBanding = false;
    Byte ToolMode = 1;
    Byte ResizeCorner = 0;
    Integer PrevX = 0, PrevY = 0;
    struct {
        TRect Line{};
        Integer StartX = 0;
        TfrView* LeftObject = nullptr;
        TfrView* RightObject = nullptr;
    } Splitter;
    Integer BottomRightIndex = -1;
    TPoint SelectionTopLeft{10000, 10000};
    bool FirstMove = false;
    bool CtrlAtDown = false;
    bool DragInsert = false;
    bool DrawingDisabled = false;
    // The scroll ranges Place asks of the scroll box around the surface.
    Integer HorzRange = 0, VertRange = 0;

protected:
    void Paint() override;
    void WMEraseBkgnd(TMessage& M) override;

private:
    TfrPage* CurPage() const;
    std::vector<TfrView*>& Objects() const;
    bool IsReportPage() const;
    void DrawObject(TCanvas* C, TfrView* View);
    // The page's colour, without the grid, within Where.
    void FillPlain(TCanvas* C, HRGN Where);
    void DrawMargins(TCanvas* C);
    void DrawHandles(TCanvas* C, TfrView* View, bool Single, bool Marked);
    void DrawOutline(TCanvas* C, const TRect& R);
    bool NearHandle(Integer X, Integer Y, Integer A, Integer B, Integer T) const;

    // --- mouse editing helpers (frDesignerMouse.cpp) ---
    void UnselectAll();
    void SetCursorKind(Integer Kind);
    void ChooseCursor(Integer X, Integer Y);
    bool Aligned(TShiftState Shift) const;
    void LineToolDown(Integer& X, Integer& Y);
    void MoveSelection(TShiftState Shift, Integer DX, Integer DY);
    void ResizeOne(Integer DX, Integer DY);
    void ScaleGroup(Integer DX, Integer DY);
    void ChangedObjects(const std::vector<TfrView*>& Changed, HRGN Before, bool CrossTab);
    void AutoScroll(TShiftState Shift, Integer X, Integer Y);
    void InsertObject(const TRect& Frame, bool Dropped);
    void FinishInsertTool();
    void FinishLine();
    void FinishRubberBand();
    void FinishDrag();
    void RedrawSelection();
    HRGN SelectedRegion() const;

    Integer FCursorKind = 0;
    // Each selected object's rectangle when the group's bounds were last
    // computed; kept here, as drawing an object overwrites its own saved
    // coordinates.
    std::unordered_map<const TfrView*, TRect> FSavedRects;
    std::unique_ptr<TBitmap> ScriptMark, HighlightMark;
    bool MarksLoaded = false;
    std::unique_ptr<TBitmap> GridBitmap;
    Integer GridBitmapSize = 0;
    TColor GridBitmapColor = clWhite;
};
