// The library's own drag and drop inside a control: the control creates
// the operation object, feeds it mouse positions and ends it; descendants
// draw feedback and decide acceptance. Also the drag detection loop run
// before the framework's automatic drag, and the drag object and image list
// a control supplies for that drag.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

class TcxCanvas;
class TcxControl;
class TcxDragAndDropObject;

struct TcxDragAndDropObjectMeta : TCreateMeta<TcxDragAndDropObject, TcxControl*> {
    using TCreateMeta::TCreateMeta;
};
using TcxDragAndDropObjectClass = const TcxDragAndDropObjectMeta*;

class TcxDragAndDropObject : public TObject {
public:
    using MetaType = TcxDragAndDropObjectMeta;
    K_CLASS(TcxDragAndDropObject, TObject)
public:
    explicit TcxDragAndDropObject(TcxControl* AControl);

    virtual void DirtyChanged() {}
    virtual TCursor GetDragAndDropCursor(bool Accepted) { return Accepted ? crDrag : crNoDrop; }
    virtual bool GetImmediateStart() { return false; }
    virtual void EndDragAndDrop(bool Accepted) { (void)Accepted; }
    virtual void BeginDragAndDrop() { DirtyChanged(); }
    virtual void DragAndDrop(TPoint P, bool& Accepted);
    virtual void AfterDragAndDrop(bool Accepted);

    // Current and previous position := the cursor in the control's client
    // coordinates, then BeginDragAndDrop.
    void Start();
    void Move(TPoint P, bool& Accepted);
    void Finish(bool Accepted);
    void SetDirty(bool Value);
    bool GetDirty() const { return FDirty; }
    TcxControl* GetControl() const { return FControl; }
    TcxCanvas* GetCanvas() const { return FCanvas; }
    TPoint GetCurMousePos() const { return FCurMousePos; }
    TPoint GetPrevMousePos() const { return FPrevMousePos; }

protected:
    void MoveTo(TPoint P);

private:
    TcxControl* FControl;
    TcxCanvas* FCanvas;
    bool FDirty = false;
    TPoint FCurMousePos{-1, -1};
    TPoint FPrevMousePos{-1, -1};
};

struct TcxDragControlObjectMeta : TCreateMeta<TDragControlObject, TControl*> {
    using TCreateMeta::TCreateMeta;
};

// The drag object a control supplies for the framework's automatic drag;
// the drag frees it when it ends.
class TcxDragControlObject : public TDragControlObject {
public:
    using MetaType = TcxDragControlObjectMeta;
    K_CLASS(TcxDragControlObject, TDragControlObject)
public:
    using TDragControlObject::TDragControlObject;
    // The copy cursor (2100) when accepted and the control asks for a copy.
    TCursor GetDragCursor(bool Accepted, int X, int Y) override;
};

class TcxDragImageList : public TDragImageList {
    K_CLASS(TcxDragImageList, TDragImageList)
public:
    using TDragImageList::TDragImageList;
};

enum TcxDragDetect { ddNone, ddDrag, ddCancel };

// Runs a message loop with Window capturing the mouse until the cursor
// leaves a box of twice the drag threshold around where it was (ddDrag), a
// button comes up (ddNone), or Esc, a lost capture or the end of the
// program (ddCancel). Every message taken is dispatched.
TcxDragDetect DoDragDetection(HWND Window);
