// Docking a windowed control into a dock site and floating it again.
#include "platform/vcl/Controls.h"
#include "platform/vcl/Messages.h"

// Moves a windowed control between dock sites, or out of them when the new site is null.
// ManualDock works out the control's present screen rectangle and hands it to DockInto, which asks
// the old site for consent, lets the new one take the control in, and tells the old one last. The
// sites are addressed by messages whose handlers, CMUnDockClient and CMDockClient, stand here too.
// FHostDockSite records the current site and is set by the site that receives the control.
bool TWinControl::ManualDock(TWinControl* NewDockSite, TControl*, TAlign) {
    const TPoint Origin =
        FParent ? FParent->ClientToScreen(TPoint{GetLeft(), GetTop()}) : TPoint{GetLeft(), GetTop()};
    return DockInto(NewDockSite, TRect{Origin.X, Origin.Y, Origin.X + GetWidth(), Origin.Y + GetHeight()});
}

bool TWinControl::DockInto(TWinControl* NewDockSite, const TRect& DockRect) {
    // Docked again into its own site: the site hears CM_DOCKCLIENT again and
    // nothing leaves it.
    TWinControl* Old = NewDockSite == FHostDockSite ? nullptr : FHostDockSite;
    if (Old) {
        // A nonzero answer is a veto; it comes before anything has changed, so the control simply
        // stays docked.
        if (Old->Perform(CM_UNDOCKCLIENT, reinterpret_cast<WPARAM>(NewDockSite),
                         reinterpret_cast<LPARAM>(this)) != 0)
            return false;
        FHostDockSite = nullptr;
    }
    if (NewDockSite) {
        TDockClientInfo Info;
        Info.Control = this;
        Info.DockRect = DockRect;
        Info.MousePos = TPoint{DockRect.Left, DockRect.Top};
        // Info lives on the stack, so its address is good only until Perform returns.
        NewDockSite->Perform(CM_DOCKCLIENT, 0, reinterpret_cast<LPARAM>(&Info));
    } else {
        SetParent(nullptr);
    }
    // The old site is told only now, when the control has already moved.
    if (Old) Old->DoRemoveDockClient(this);
    return true;
}

void TWinControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
    // A site without a handler accepts, whereas DragOver refuses by default.
    Accept = true;
    if (OnDockOver) OnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragDockObject* Source, int X, int Y) {
    if (OnDockDrop) OnDockDrop(this, Source, X, Y);
}

bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
    bool Allow = true;
    if (OnUnDock) OnUnDock(this, Client, NewTarget, Allow);
    return Allow;
}

void TWinControl::CMUnDockClient(TMessage& M) {
    M.Result =
        DoUnDock(reinterpret_cast<TWinControl*>(M.WParam), reinterpret_cast<TControl*>(M.LParam)) ? 0 : 1;
}

void TWinControl::CMDockClient(TMessage& M) {
    M.Result = 0;
    auto* Info = reinterpret_cast<TDockClientInfo*>(M.LParam);
    if (!Info || !Info->Control) return;
    Info->Control->FHostDockSite = this;
    DoAddDockClient(Info->Control, Info->DockRect);
}

void TWinControl::DoAddDockClient(TControl* Client, const TRect& ARect) {
    // The parent is set first because SetBounds counts from it. With the client area's corner at
    // screen (100,50), a rectangle from (130,70) to (230,120) gives position (30,20) and size 100
    // by 50.
    Client->SetParent(this);
    TPoint P = ScreenToClient(TPoint{ARect.Left, ARect.Top});
    Client->SetBounds(P.X, P.Y, ARect.Right - ARect.Left, ARect.Bottom - ARect.Top);
}
