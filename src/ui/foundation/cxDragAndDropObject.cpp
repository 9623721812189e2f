/*
 * Tracks a drag within a control and tells a drag from a click. Start records the cursor, each
 * Move shifts the positions and calls DragAndDrop, and Finish runs AfterDragAndDrop before
 * EndDragAndDrop. DoDragDetection stands apart: it runs a message loop of its own until the press
 * proves to be a drag, a click or a cancel.
 */
#include "ui/foundation/cxDragAndDropObject.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxControl.h"

TcxDragAndDropObject::TcxDragAndDropObject(TcxControl* AControl)
    : FControl(AControl), FCanvas(AControl ? AControl->GetCanvas() : nullptr) {}

void TcxDragAndDropObject::DragAndDrop(TPoint P, bool& Accepted) {
    (void)P;
    SetDirty(false);
    Screen->SetCursor(GetDragAndDropCursor(Accepted));
}

void TcxDragAndDropObject::AfterDragAndDrop(bool Accepted) {
    (void)Accepted;
    SetDirty(true);
}

void TcxDragAndDropObject::Start() {
    POINT Cursor{0, 0};
    ::GetCursorPos(&Cursor);
    // Both positions start equal, so the first Move measures from the starting point.
    FCurMousePos = FPrevMousePos = FControl->ScreenToClient(Cursor);
    BeginDragAndDrop();
}

void TcxDragAndDropObject::MoveTo(TPoint P) {
    FPrevMousePos = FCurMousePos;
    FCurMousePos = P;
}

void TcxDragAndDropObject::Move(TPoint P, bool& Accepted) {
    // The positions are updated first, so that DragAndDrop sees the current and previous points of
    // this move.
    MoveTo(P);
    DragAndDrop(P, Accepted);
}

void TcxDragAndDropObject::Finish(bool Accepted) {
    AfterDragAndDrop(Accepted);
    EndDragAndDrop(Accepted);
}

void TcxDragAndDropObject::SetDirty(bool Value) {
    // DirtyChanged runs only on a real change, not on every mouse move.
    if (FDirty == Value) return;
    FDirty = Value;
    DirtyChanged();
}

TCursor TcxDragControlObject::GetDragCursor(bool Accepted, int X, int Y) {
    auto* Control = dynamic_cast<TcxControl*>(GetControl());
    if (Accepted && Control && Control->IsDragCopyRequested()) return crDragCopy;
    return TDragControlObject::GetDragCursor(Accepted, X, Y);
}

TcxDragDetect DoDragDetection(HWND Window) {
    POINT Start{0, 0};
    ::GetCursorPos(&Start);
    const int Threshold = Mouse->GetDragThreshold();
    // The right and bottom edges lie outside the box.
    const TRect Box{Start.X - Threshold, Start.Y - Threshold, Start.X + Threshold, Start.Y + Threshold};
    SetCapture(Window);
    TcxDragDetect Result = ddCancel;
    ScopeGuard Release([Window] {
        if (GetCapture() == Window) ReleaseCapture();
    });
    MSG Msg{};
    // If another window takes the capture, the loop ends and the result stays ddCancel.
    while (GetCapture() == Window) {
        const BOOL Got = GetMessage(&Msg, nullptr, 0, 0);
        if (Got == -1) break;
        if (Got == 0) {
            // WM_QUIT was consumed here, so it is posted again for the outer message loop.
            PostQuitMessage(static_cast<int>(Msg.wParam));
            break;
        }
        bool Stop = false;
        switch (Msg.message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
            Stop = Msg.wParam == VK_ESCAPE;
            break;
        case WM_MOUSEMOVE: {
            TPoint P = SmallPointToPoint(Msg.lParam);
            ClientToScreen(Msg.hwnd, &P);
            if (!PtInRect(&Box, P)) {
                Result = ddDrag;
                Stop = true;
            }
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            Result = ddNone;
            Stop = true;
            break;
        default:
            break;
        }
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
        // Stops only after dispatching, so the window still receives the deciding message.
        if (Stop) break;
    }
    return Result;
}
