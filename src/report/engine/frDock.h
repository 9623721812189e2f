// The report library's own tool bars. A TfrDock is a strip along one edge of
// a form holding tool bars in rows RowSize thick; a TfrToolBar is dragged by
// its grip (TfrDragBox) along and across the rows, into another dock, or off
// the dock into a small floating tool window (TfrFloatWindow) and back.
//
// Rows are counted from a dock's inner edge (top, left); an alBottom or
// alRight dock keeps its outer edge, so it grows and shrinks on its inner
// side. A bar in an alTop or alBottom dock (or floating) is horizontal, in an
// alLeft or alRight dock vertical.
#pragma once

#include "report/engine/Forward.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

class TfrToolBar;

enum TfrOrientation { toAny, toVertOnly, toHorzOnly };
K_ENUM_INFO(TfrOrientation, toAny, toVertOnly, toHorzOnly)

class TfrDock : public TPanel {
    K_CLASS(TfrDock, TPanel)
public:
    explicit TfrDock(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    void Loaded() override;
    // Sizes the dock to its rows: empty rows close up; a bar dropped before
    // the start of a bottom or right dock grows it on its inner side.
    void AdjustBounds();
    Integer GetRowSize() const { return FRowSize; }
    void SetRowSize(Integer Value) { FRowSize = Value; }
    // Height of an alTop or alBottom dock, Width of an alLeft or alRight one.
    Integer Thickness() const;
    bool IsHorizontal() const;

protected:
    void Paint() override;

private:
    void SetThickness(Integer Value);
    Integer FRowSize = 26;
};

// The grip of a tool bar; its mouse is the bar's.
class TfrDragBox : public TGraphicControl {
    K_CLASS(TfrDragBox, TGraphicControl)
public:
    explicit TfrDragBox(TComponent* AOwner = nullptr);

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    TfrToolBar* Bar() const;
};

// The window a floating bar lives in; dragged by its own client area, it
// offers the bar to the owner form's docks as it goes.
class TfrFloatWindow : public TForm {
    K_CLASS(TfrFloatWindow, TForm)
public:
    explicit TfrFloatWindow(TComponent* AOwner = nullptr);
    ~TfrFloatWindow() override;
    // Starts moving the window's outline with the mouse (at the cursor).
    void StartDrag();
    bool GetDragging() const { return FDragging; }
    TfrToolBar* FToolBar = nullptr;

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void DrawOutline();
    TRect FRect{};
    bool FDragging = false;
};

class TfrToolBar : public TPanel {
    K_CLASS(TfrToolBar, TPanel)
public:
    explicit TfrToolBar(TComponent* AOwner = nullptr);
    ~TfrToolBar() override;
    static void Published(TPublisher& P);
    void Loaded() override;

    bool GetCanFloat() const { return FCanFloat; }
    void SetCanFloat(bool Value) { FCanFloat = Value; }
    TfrOrientation GetOrientation() const { return FOrientation; }
    void SetOrientation(TfrOrientation Value) { FOrientation = Value; }

    // Visibility of the float window while floating, else of the bar.
    bool GetVisibleState();
    void SetVisibleState(bool Value);
    // Arranges the controls along the bar and sizes it.
    void AdjustBounds();
    void DockTo(TfrDock* Dock, int X, int Y);
    void DockToNewRow(TfrDock* Dock);
    // Floats the bar with its window's top-left corner at a screen point.
    void FloatAt(int X, int Y);
    TfrFloatWindow* GetFloatWindow() const { return FFloatWindow; }
    bool GetFloating() const { return FFloating; }
    bool GetDragging() const { return FDragging; }
    TfrDragBox* GetDragBox() const { return FDragBox; }
    // Whether the bar runs left to right (its parent is not alLeft/alRight).
    bool IsHorizontal();
    // Moves the docked bar to (X, Y) of its dock by the dragging rules;
    // false when the move is refused.
    bool MoveTo(int X, int Y);
    // Starts a bar drag from the cursor's position (the grip captures).
    void StartDrag();

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    friend class TfrDragBox;
    friend class TfrFloatWindow;
    void FloatAtCursor();

    TfrDragBox* FDragBox;
    TfrFloatWindow* FFloatWindow = nullptr;
    bool FCanFloat = true;
    TfrOrientation FOrientation = toAny;
    bool FFloating = false;
    bool FDragging = false;
    int FLastX = 0, FLastY = 0;
};
