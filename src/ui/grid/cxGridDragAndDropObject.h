// The table view's own drag-and-drop operations: the base that reaches the
// table controller, view and view info, and sizing a column's width or a
// row's height by dragging its edge, shown by a one-pixel inverted mark on
// the site until the mouse is released.
#pragma once

#include "ui/grid/cxCustomGridTableController.h"

class TcxGridColumn;
class TcxGridColumnHeaderViewInfo;
class TcxCustomGridRowViewInfo;
class TcxGridTableController;
class TcxGridTableView;
class TcxGridTableViewInfo;

class TcxGridDragAndDropObject : public TcxCustomGridTableDragAndDropObject {
    K_CLASS(TcxGridDragAndDropObject, TcxCustomGridTableDragAndDropObject)
public:
    using TcxCustomGridTableDragAndDropObject::TcxCustomGridTableDragAndDropObject;
    // Around each step of the controller's scrolling during a drag.
    virtual void ShowFeedback() {}
    virtual void HideFeedback() {}

    TcxGridTableController* GetGridController() const;
    TcxGridTableView* GetGridTableView() const;
    TcxGridTableViewInfo* GetGridViewInfo() const;
};

class TcxCustomGridSizingObject : public TcxGridDragAndDropObject {
    K_CLASS(TcxCustomGridSizingObject, TcxGridDragAndDropObject)
public:
    using TcxGridDragAndDropObject::TcxGridDragAndDropObject;
    void DirtyChanged() override;
    TCursor GetDragAndDropCursor(bool Accepted) override;
    bool GetImmediateStart() override { return true; }

    // --- virtual operations, in slot order ----------------------------------
    // The starting size moved by the mouse, within the item's limits.
    virtual Integer GetCurrentSize() { return FStartingSize + GetDeltaSize(); }
    virtual Integer GetDeltaSize();
    virtual void GetHorzSizingMarkBounds(TRect& R);
    virtual bool IsHorizontalSizing() { return true; }
    virtual void GetSizingItemBounds(TRect& R) = 0;
    virtual void GetSizingMarkBounds(TRect& R);
    virtual Integer GetSizingMarkWidth() = 0;
    virtual void GetVertSizingMarkBounds(TRect& R);

    TPoint GetDestPoint() const { return FDestPoint; }
    void SetDestPointX(Integer Value);
    void SetDestPointY(Integer Value);
    Integer GetStartingSize() const { return FStartingSize; }

    void DragAndDrop(TPoint P, bool& Accepted) override;

protected:
    void SetStartingSize(Integer Value) { FStartingSize = Value; }
    void InitDestPoint(TPoint P) { FDestPoint = P; }

private:
    TPoint FDestPoint{0, 0};
    Integer FStartingSize = 0;
    // Where the mark is inverted now (empty when it is not).
    TRect FMarkShown{0, 0, 0, 0};
};

class TcxCustomGridColumnSizingObject : public TcxCustomGridSizingObject {
    K_CLASS(TcxCustomGridColumnSizingObject, TcxCustomGridSizingObject)
public:
    using TcxCustomGridSizingObject::TcxCustomGridSizingObject;
    void Init(TPoint P, TcxCustomGridHitTest* AHitTest) override;
    void GetSizingItemBounds(TRect& R) override;
    Integer GetSizingMarkWidth() override { return 1; }
    TcxGridColumn* GetColumn() const { return FColumn; }
    // The column's cell in the header (nil when the header does not show it).
    TcxGridColumnHeaderViewInfo* GetHeaderCell() const;

private:
    TcxGridColumn* FColumn = nullptr;
};

class TcxGridColumnHorzSizingObject : public TcxCustomGridColumnSizingObject {
    K_CLASS(TcxGridColumnHorzSizingObject, TcxCustomGridColumnSizingObject)
public:
    using TcxCustomGridColumnSizingObject::TcxCustomGridColumnSizingObject;
    void BeginDragAndDrop() override;
    void EndDragAndDrop(bool Accepted) override;
    Integer GetCurrentSize() override;
    void DragAndDrop(TPoint P, bool& Accepted) override;
};

class TcxGridRowSizingObject : public TcxCustomGridSizingObject {
    K_CLASS(TcxGridRowSizingObject, TcxCustomGridSizingObject)
public:
    using TcxCustomGridSizingObject::TcxCustomGridSizingObject;
    void Init(TPoint P, TcxCustomGridHitTest* AHitTest) override;
    void BeginDragAndDrop() override;
    void EndDragAndDrop(bool Accepted) override;
    Integer GetCurrentSize() override;
    bool IsHorizontalSizing() override { return false; }
    void GetSizingItemBounds(TRect& R) override;
    Integer GetSizingMarkWidth() override { return 1; }
    // The row's view info now (nil when the row is not laid out).
    TcxCustomGridRowViewInfo* GetRowViewInfo() const;
    void DragAndDrop(TPoint P, bool& Accepted) override;

private:
    // Kept by index: the view may make its record objects again meanwhile.
    Integer FRecordIndex = -1;
};
