// Moving a column by dragging it: between header positions, into and out of
// the group-by box, and to and from the customization form. An image of the
// dragged cell follows the mouse and two arrows mark where it would land;
// both are drawn on the screen over what they cover, which is saved first
// and put back when they move or go.
#pragma once

#include "ui/foundation/cxLookAndFeelPainterTypes.h"
#include "ui/grid/cxGridColumnContainerViewInfo.h"
#include "ui/grid/cxGridDragAndDropObject.h"

class TBitmap;
class TcxCanvas;
class TcxGridTableColumnsListBox;

class TcxCustomGridMovingObject : public TcxGridDragAndDropObject {
    K_CLASS(TcxCustomGridMovingObject, TcxGridDragAndDropObject)
public:
    using TcxGridDragAndDropObject::TcxGridDragAndDropObject;
    ~TcxCustomGridMovingObject() override;
    void BeginDragAndDrop() override;
    void DirtyChanged() override;
    void DragAndDrop(TPoint P, bool& Accepted) override;
    void EndDragAndDrop(bool Accepted) override;
    void ShowFeedback() override { SetDirty(false); }
    void HideFeedback() override { SetDirty(true); }

    // --- virtual operations, in slot order ----------------------------------
    virtual bool AreArrowsVertical() { return true; }
    virtual void CalculateHotSpot(TPoint& P);
    virtual bool CanRemove() = 0;
    // The rectangle whose top and bottom the arrows stand on; its left edge
    // is where the marker is.
    virtual void GetArrowAreaBounds(TcxGridColumnContainerKind ADestinationKind, TRect& R) = 0;
    virtual void GetArrowBounds(TcxArrowDirection AArrow, TRect& R);
    virtual void GetArrowsClipRect(TRect& R);
    virtual TcxGridTableColumnsListBox* GetCustomizationListBox() = 0;
    virtual void GetDragImageBounds(TPoint P, TRect& R);
    // The entry of the customization form's list being dragged (-1: none).
    virtual Integer GetCustomizationItem() = 0;
    virtual void GetSourceBounds(TRect& R);
    virtual TcxCustomGridCellViewInfo* GetSourceCellViewInfo() { return nullptr; }
    virtual void PaintDragImage();
    virtual bool IsFromCustomizationForm() = 0;
    virtual bool CanDrop() = 0;

    // The container the arrows mark now (ckNone: none).
    virtual TcxGridColumnContainerKind GetArrowsDestinationKind() { return ckNone; }
    bool GetArrowsShown() const { return FArrowsShown; }
    bool GetDragImageShown() const { return FDragImageShown; }
    TBitmap* GetDragImage() const { return FDragImage; }
    TPoint GetHotSpot() const { return FHotSpot; }
    // Client coordinates of the image's top-left corner as last drawn.
    TPoint GetDragImagePos() const { return FDragImagePos; }

protected:
    // The arrows' marker line: the area's left edge, within the clip rect.
    Integer GetMarkerX(const TRect& AArea);

private:
    TRect ToScreen(const TRect& R);
    void ShowArrows();
    void HideArrows();
    void ShowDragImage();
    void HideDragImage();
    void MoveDragImage(TPoint P);
    void FreeImages();

    bool FArrowsShown = false;
    TRect FArrowsScreenBounds[2]{};
    TBitmap* FArrowsBackground = nullptr;
    TBitmap* FDragImage = nullptr;
    TcxCanvas* FDragImageCanvas = nullptr;
    TBitmap* FDragImageBackground = nullptr;
    TPoint FHotSpot{0, 0};
    TPoint FDragImagePos{0, 0};
    TPoint FPrevDragImagePos{0, 0};
    bool FDragImageShown = false;
};

class TcxGridColumnHeaderMovingObject : public TcxCustomGridMovingObject {
    K_CLASS(TcxGridColumnHeaderMovingObject, TcxCustomGridMovingObject)
public:
    using TcxCustomGridMovingObject::TcxCustomGridMovingObject;
    ~TcxGridColumnHeaderMovingObject() override;
    void Init(TPoint P, TcxCustomGridHitTest* AHitTest) override;
    void BeginDragAndDrop() override;
    void DragAndDrop(TPoint P, bool& Accepted) override;
    void EndDragAndDrop(bool Accepted) override;
    TCursor GetDragAndDropCursor(bool Accepted) override;
    bool CanRemove() override;
    void GetArrowAreaBounds(TcxGridColumnContainerKind ADestinationKind, TRect& R) override;
    TcxGridTableColumnsListBox* GetCustomizationListBox() override;
    Integer GetCustomizationItem() override;
    void GetSourceBounds(TRect& R) override;
    TcxCustomGridCellViewInfo* GetSourceCellViewInfo() override;
    void PaintDragImage() override;
    bool IsFromCustomizationForm() override { return FSourceKind == ckCustomizationForm; }
    bool CanDrop() override;
    TcxGridColumnContainerKind GetArrowsDestinationKind() override { return FDestinationKind; }

    // --- virtual operations, in slot order ----------------------------------
    virtual void MoveToHeaderZone();
    virtual void GetHeaderZoneBounds(TRect& R);
    virtual bool IsPositionChanged();

    TcxGridColumn* GetColumn() const { return FColumn; }
    TcxGridColumnContainerKind GetSourceKind() const { return FSourceKind; }
    TcxGridColumnContainerKind GetDestinationKind() const { return FDestinationKind; }
    TcxGridColumnContainerZone* GetDestinationZone() const { return FDestinationZone; }

private:
    void SetDestination(TcxGridColumnContainerKind AKind, TcxGridColumnContainerZone* AZone);
    bool CanGroupColumn();

    TcxGridColumnContainerKind FDestinationKind = ckNone;
    TcxGridColumnContainerZone* FDestinationZone = nullptr;
    TcxGridColumn* FColumn = nullptr;
    TcxGridColumnContainerKind FSourceKind = ckNone;
};
