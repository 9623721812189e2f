// Drag and drop between controls, with the drag image.
#include "platform/vcl/Controls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>

using namespace VclDetail;

// Runs one drag at a time, held in shared state: DragControl is the source, DragObject the thing
// dragged, and DragActive and DragStarted tell how far it has come. BeginDrag sets this up and
// captures the mouse, DragTo takes a mouse position and sends enter, move and leave to the
// targets, and DragDone ends in a drop or a cancel. Dock drags branch off in DragTo and DragDone:
// they talk to dock sites through DockOver, show no drag image and end in DockInto.
void TControl::BeginAutoDrag() {
    BeginDrag(Mouse->GetDragImmediate(), Mouse->GetDragThreshold());
}

// --- drag image
namespace {
// The drag image is drawn over the top-level window the drag started in, in
// coordinates relative to that window's top-left corner.
HWND DragImageWnd = nullptr;

TPoint ScreenToDragWindow(TPoint Pos) {
    TRect R{0, 0, 0, 0};
    // The window rectangle includes the frame, so this differs from client coordinates. With the
    // window at (100,50), screen point (130,70) becomes (30,20).
    GetWindowRect(DragImageWnd, &R);
    return TPoint{Pos.x - R.Left, Pos.y - R.Top};
}

void StartDragImage(TDragObject* Obj, TControl* Source, TPoint Pos) {
    // Stays null if there are no images or the topmost parent has no window, and MoveDragImage
    // then does nothing.
    DragImageWnd = nullptr;
    TDragImageList* L = Obj ? Obj->GetDragImages() : nullptr;
    if (!L || !Source) return;
    TControl* Top = Source;
    while (Top->GetParent())
        Top = Top->GetParent();
    auto* W = dynamic_cast<TWinControl*>(Top);
    if (!W || !W->HandleAllocated()) return;
    DragImageWnd = W->GetHandle();
    Pos = ScreenToDragWindow(Pos);
    L->BeginDrag(DragImageWnd, Pos.x, Pos.y);
    // Shown once the mouse is over a target that wants it.
    L->HideDragImage();
}

void MoveDragImage(TDragObject* Obj, TPoint Pos, TControl* Target) {
    TDragImageList* L = Obj->GetDragImages();
    if (!L || !L->GetDragging() || !DragImageWnd) return;
    Pos = ScreenToDragWindow(Pos);
    L->DragMove(Pos.x, Pos.y);
    // The image shows only over targets whose style asks for it, and is hidden again over others
    // and over empty space.
    if (Target && Target->GetControlStyle().Contains(csDisplayDragImage))
        Obj->ShowDragImage();
    else
        Obj->HideDragImage();
}

void EndDragImage(TDragObject* Obj) {
    if (TDragImageList* L = Obj->GetDragImages()) L->EndDrag();
    DragImageWnd = nullptr;
}
} // namespace

void TControl::BeginDrag(bool Immediate, Integer Threshold) {
    // DragControl is set before the start handler runs, so this also turns away a second drag
    // begun from inside that handler.
    if (DragControl) return;
    if (Threshold < 0) Threshold = Mouse->GetDragThreshold();
    DragControl = this;
    // A drag object the control supplies is the drag's to free, as the
    // one made here when it supplies none.
    TDragObject* Supplied = nullptr;
    // DragActive is still false here, so a CancelDrag from the handler only clears DragControl,
    // and the test below notices that.
    DoStartDrag(Supplied);
    if (DragControl != this) {
        // The start was refused (CancelDrag).
        delete Supplied;
        return;
    }
    if (Supplied)
        DragObject = Supplied;
    else if (FDragKind == dkDock && dynamic_cast<TWinControl*>(this))
        DragObject = new TDragDockObject(this);
    else
        DragObject = new TDragControlObject(this);
    DragOwned = true;
    DragObject->FDropped = false;
    DragObject->FCancelling = false;
    ::GetCursorPos(&DragStartPos);
    DragThreshold = Threshold;
    DragActive = true;
    // Without Immediate the drag is armed but not started: the image and the messages to targets
    // wait until DragTo sees the threshold crossed.
    DragStarted = Immediate;
    if (Immediate) StartDragImage(DragObject, this, DragStartPos);
    // With the capture set, mouse messages keep coming to the source even when the mouse is over
    // another control.
    SetCaptureControl(this);
    // The target under the starting point is told at once, without waiting for the first mouse
    // move.
    if (Immediate) DragTo(DragStartPos);
}

bool TControl::Dragging() const {
    return DragControl == this && DragActive;
}

void TControl::EndDrag(bool Drop) {
    // Only the source can end its drag this way; on another control the call does nothing.
    if (Dragging()) DragDone(Drop);
}

void TControl::DoStartDrag(TDragObject*&) {
    // A dock drag without an OnStartDock handler falls back to OnStartDrag. The object parameter
    // is left as it came, so BeginDrag makes its own.
    if (FDragKind == dkDock && OnStartDock)
        OnStartDock(this);
    else if (OnStartDrag)
        OnStartDrag(this);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
    if (FDragKind == dkDock && OnEndDock)
        OnEndDock(this, Target, X, Y);
    else if (OnEndDrag)
        OnEndDrag(this, Target, X, Y);
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // Without a handler the control refuses. With one, Accept starts as true, so a handler that
    // leaves it alone accepts.
    Accept = false;
    if (OnDragOver) {
        Accept = true;
        OnDragOver(this, Source, X, Y, State, Accept);
    }
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
    if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

TDragObject* GetDragObject() {
    return DragActive ? DragObject : nullptr;
}

TObject* DragSourceControl(TObject* Source) {
    // Handlers get the drag object as their source; this finds the control behind it, and returns
    // any other source unchanged.
    if (auto* Control = dynamic_cast<TDragControlObject*>(Source)) return Control->GetControl();
    return Source;
}

namespace {
// The dock site under Pos for the dragged control: the nearest window with
// DockSite set, neither the control nor inside it.
TWinControl* DockSiteAt(TPoint Pos, TControl* Dragged) {
    TControl* Under = FindDragTarget(Pos, false);
    TWinControl* Site = dynamic_cast<TWinControl*>(Under);
    if (!Site && Under) Site = Under->GetParent();
    auto* DraggedWin = dynamic_cast<TWinControl*>(Dragged);
    // Docking a control into itself or one of its children would close the parent chain into a
    // loop, so such sites are passed over on the way up.
    while (Site &&
           (!Site->GetDockSite() || Site == Dragged || (DraggedWin && DraggedWin->ContainsControl(Site))))
        Site = Site->GetParent();
    return Site;
}

} // namespace

void DragTo(TPoint Pos) {
    if (!DragActive || !DragObject) return;
    if (auto* Dock = dynamic_cast<TDragDockObject*>(DragObject)) {
        if (!DragStarted) {
            // Either axis is enough: with a threshold of 5, a move of (4,4) is still a click and
            // one of (5,0) starts the drag.
            if (std::abs(Pos.x - DragStartPos.x) < DragThreshold &&
                std::abs(Pos.y - DragStartPos.y) < DragThreshold)
                return;
            DragStarted = true;
        }
        // The sites under the mouse hear DockOver instead of DragOver; the
        // dock rectangle starts as the control's size at the mouse.
        TControl* Dragged = Dock->GetControl();
        Dock->SetDockRect(TRect{Pos.x, Pos.y, Pos.x + Dragged->GetWidth(), Pos.y + Dragged->GetHeight()});
        TWinControl* Site = DockSiteAt(Pos, Dragged);
        bool Accept = false;
        // The old site hears leave before the new one hears enter. The answers are not kept,
        // because DragDone asks again at the drop.
        if (Site != Dock->FDragTarget) {
            if (auto* Old = dynamic_cast<TWinControl*>(Dock->FDragTarget)) {
                TPoint P = Old->ScreenToClient(Pos);
                Old->DockOver(Dock, P.x, P.y, dsDragLeave, Accept);
            }
            Dock->FDragTarget = Site;
            if (Site) {
                TPoint P = Site->ScreenToClient(Pos);
                Site->DockOver(Dock, P.x, P.y, dsDragEnter, Accept);
            }
        } else if (Site) {
            TPoint P = Site->ScreenToClient(Pos);
            Site->DockOver(Dock, P.x, P.y, dsDragMove, Accept);
        }
        // DragDone gets no position of its own and uses this last one.
        Dock->FDragPos = Pos;
        return;
    }
    if (!DragStarted) {
        // A press that only jitters stays a click: nothing is dragged until
        // the mouse has moved the threshold's distance either way.
        if (std::abs(Pos.x - DragStartPos.x) < DragThreshold &&
            std::abs(Pos.y - DragStartPos.y) < DragThreshold)
            return;
        DragStarted = true;
        // The image begins at the point of the press, and MoveDragImage below brings it to the
        // current position.
        StartDragImage(DragObject, DragControl, DragStartPos);
    }
    TControl* Target = FindDragTarget(Pos, false);
    bool Accept = false;
    TPoint P{};
    if (Target != DragObject->FDragTarget) {
        if (TControl* Old = DragObject->FDragTarget) {
            // The old target's answer goes into a variable of its own, so it cannot pass for the
            // new target's consent.
            bool Left = false;
            TPoint OldP = Old->ScreenToClient(Pos);
            Old->DragOver(DragObject, OldP.x, OldP.y, dsDragLeave, Left);
        }
        DragObject->FDragTarget = Target;
        if (Target) {
            P = Target->ScreenToClient(Pos);
            Target->DragOver(DragObject, P.x, P.y, dsDragEnter, Accept);
        }
    } else if (Target) {
        P = Target->ScreenToClient(Pos);
        Target->DragOver(DragObject, P.x, P.y, dsDragMove, Accept);
    }
    DragObject->FDragPos = Pos;
    // The mouse is captured: the cursor is the drag's to show, the source's
    // DragCursor where the drop would be taken and no-drop elsewhere.
    if (DragActive && DragObject && Screen)
        ::SetCursor(Screen->GetCursors(DragObject->GetDragCursor(Accept && Target, P.x, P.y)));
    // DragDone clears DragObject, so a drag that ended while the cursor was being chosen has no
    // image left to move.
    if (!DragActive || !DragObject) return;
    MoveDragImage(DragObject, Pos, Target);
}

void DragDone(bool Drop) {
    if (!DragActive || !DragObject) return;
    if (auto* Dock = dynamic_cast<TDragDockObject*>(DragObject)) {
        // A dock drag ends by docking into the site that accepts the drop.
        auto* Site = dynamic_cast<TWinControl*>(Dock->FDragTarget);
        TControl* Source = DragControl;
        bool Accept = false;
        if (Site) {
            TPoint P = Site->ScreenToClient(Dock->FDragPos);
            Site->DockOver(Dock, P.x, P.y, dsDragLeave, Accept);
            // The answer to the leave message does not count: for a drop, the site is asked once
            // more at the last position.
            if (Drop) {
                Accept = false;
                Site->DockOver(Dock, P.x, P.y, dsDragMove, Accept);
            }
        }
        // The drag counts as over before the docking and the end events run, so an EndDrag or
        // CancelDrag made from them cannot finish it a second time.
        DragActive = false;
        DragControl = nullptr;
        SetCaptureControl(nullptr);
        Dock->FDropped = Drop && Accept && Site;
        Dock->FCancelling = !Drop;
        TPoint TP = Site ? Site->ScreenToClient(Dock->FDragPos) : Dock->FDragPos;
        if (Dock->FDropped) {
            auto* Control = dynamic_cast<TWinControl*>(Source);
            // DockInto fails if the old site vetoes, and the new site then gets no DockDrop.
            if (Control && Control->DockInto(Site, Dock->GetDockRect())) Site->DockDrop(Dock, TP.x, TP.y);
        } else if (Source)
            Source->DragCanceled();
        // A null target tells the source that nothing was dropped; the coordinates are the site's,
        // or the screen's if there is no site.
        if (Source) Source->DoEndDrag(Dock->FDropped ? Site : nullptr, TP.x, TP.y);
        DragObject = nullptr;
        if (DragOwned) delete Dock;
        return;
    }
    TDragObject* Obj = DragObject;
    TControl* Source = DragControl;
    TControl* Target = Obj->FDragTarget;
    TPoint Pos = Obj->FDragPos;
    bool Accept = false;
    if (Target) {
        TPoint P = Target->ScreenToClient(Pos);
        Target->DragOver(Obj, P.x, P.y, dsDragLeave, Accept);
        // As with docking, consent is asked afresh, so a target that changed its mind since the
        // last move can still refuse.
        if (Drop) {
            Accept = false;
            Target->DragOver(Obj, P.x, P.y, dsDragMove, Accept);
        }
    }
    // The image is taken down before any drop handler runs, so it does not lie over what the
    // handler draws or opens.
    EndDragImage(Obj);
    DragActive = false;
    DragControl = nullptr;
    SetCaptureControl(nullptr);
    Obj->FDropped = Drop && Accept;
    Obj->FCancelling = !Drop;
    // Without a target, the end event gets screen coordinates.
    TPoint TP = Target ? Target->ScreenToClient(Pos) : Pos;
    if (Obj->FDropped && Target)
        Target->DragDrop(Obj, TP.x, TP.y);
    else if (Source)
        Source->DragCanceled();
    // The source is told after the target has handled the drop and before the drag object is
    // deleted, so both can still use the object.
    if (Source) Source->DoEndDrag(Obj->FDropped ? Target : nullptr, TP.x, TP.y);
    DragObject = nullptr;
    if (DragOwned) delete Obj;
}

void CancelDrag() {
    // With no active drag, clearing DragControl is what makes BeginDrag give up once its start
    // handler returns.
    if (DragActive)
        DragDone(false);
    else
        DragControl = nullptr; // a drag being started
}

TDragImageList* TDragControlObject::GetDragImages() {
    // The images come from the source control, so a drag object without one shows none.
    return FControl ? FControl->GetDragImages() : nullptr;
}

void TDragObject::ShowDragImage() {
    // Asks for the list on each call, so a drag without images needs no special case in the
    // callers.
    if (TDragImageList* L = GetDragImages()) L->ShowDragImage();
}

void TDragObject::HideDragImage() {
    if (TDragImageList* L = GetDragImages()) L->HideDragImage();
}
