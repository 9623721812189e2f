/*
 * Watches the cursor for each tracked caller and reports once when it has left the tracked area.
 * BeginMouseTracking adds a tracker to Timers(); its thread timer fires TrackingTimerProc, which
 * looks the tracker up by timer id in Ids() and calls Tick. Tick returns while the cursor is
 * inside; otherwise it notifies the control's window if the cursor is outside its client area,
 * calls the caller's MouseLeave and ends the tracking. A tracker must leave both lists when it
 * goes: RemoveTimer handles Timers(), the destructor handles Ids().
 */
#include "ui/foundation/cxMouseTracking.h"

#include "platform/rtl/Component.h"
#include "platform/vcl/Controls.h"
#include "platform/win/CheckTimer.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// One tracker: a thread timer on the tick clock and, for a control, a free
// notification so that the control's destruction ends it.
class TMouseTrackingTimer : public TComponent {
    K_CLASS(TMouseTrackingTimer, TComponent)
public:
    TMouseTrackingTimer(TControl* AControl, const TRect& ARect, IcxMouseTrackingCaller* ACaller);
    ~TMouseTrackingTimer() override;
    IcxMouseTrackingCaller* GetCaller() const { return FCaller; }
    void Tick();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    IcxMouseTrackingCaller* FCaller;
    TControl* FControl;
    // In screen coordinates once the constructor is done, so Tick can test the cursor position
    // against it without conversion.
    TRect FBounds;
    UINT_PTR FTimerId = 0;
};

std::vector<TMouseTrackingTimer*>& Timers() {
    static std::vector<TMouseTrackingTimer*> List;
    return List;
}

TMouseTrackingTimer* FindTimer(IcxMouseTrackingCaller* Caller) {
    for (TMouseTrackingTimer* T : Timers())
        if (T->GetCaller() == Caller) return T;
    return nullptr;
}

TMouseTrackingTimer* FindTimerById(UINT_PTR Id);

void TrackingTimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
    if (TMouseTrackingTimer* T = FindTimerById(Id)) T->Tick();
}

// The timer callback receives nothing but the id, so these pairs lead back to the tracker. A tick
// whose tracker is gone finds no pair and is ignored.
std::vector<std::pair<UINT_PTR, TMouseTrackingTimer*>>& Ids() {
    static std::vector<std::pair<UINT_PTR, TMouseTrackingTimer*>> List;
    return List;
}

TMouseTrackingTimer* FindTimerById(UINT_PTR Id) {
    for (auto& [K, T] : Ids())
        if (K == Id) return T;
    return nullptr;
}

// Unlists the tracker before deleting it, so FindTimer cannot return it while its destructor runs.
void RemoveTimer(TMouseTrackingTimer* Timer) {
    auto& L = Timers();
    L.erase(std::remove(L.begin(), L.end(), Timer), L.end());
    delete Timer;
}

TMouseTrackingTimer::TMouseTrackingTimer(TControl* AControl, const TRect& ARect,
                                         IcxMouseTrackingCaller* ACaller)
    : TComponent(nullptr), FCaller(ACaller), FControl(AControl), FBounds(ARect) {
    if (FControl) {
        auto* W = dynamic_cast<TWinControl*>(FControl);
        if (W && W->HandleAllocated())
            MapWindowPoints(W->GetHandle(), nullptr, reinterpret_cast<LPPOINT>(&FBounds), 2);
        else {
            // Without a window handle only the corner is converted and the rectangle shifted by
            // the difference: (5,5,25,15) whose corner maps to (105,205) becomes
            // (105,205,125,215).
            const TPoint TopLeft = FControl->ClientToScreen(FBounds.TopLeft());
            OffsetRect(&FBounds, TopLeft.X - FBounds.Left, TopLeft.Y - FBounds.Top);
        }
        FControl->FreeNotification(this);
    }
    // A check timer: with the mouse resting on the control a tick only
    // looks at the cursor, and the loop does not go idle again for it.
    FTimerId = SetCheckTimer(MouseTrackingInterval, TrackingTimerProc);
    Ids().emplace_back(FTimerId, this);
}

TMouseTrackingTimer::~TMouseTrackingTimer() {
    KillTimer(nullptr, FTimerId);
    auto& L = Ids();
    L.erase(std::remove_if(L.begin(), L.end(), [this](const auto& E) { return E.second == this; }), L.end());
    if (FControl) FControl->RemoveFreeNotification(this);
}

void TMouseTrackingTimer::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FControl) {
        // The control goes: the tracking ends without telling the caller,
        // which may be the control itself.
        FControl = nullptr;
        // Deletes this object, so no member may be touched afterwards. FControl is cleared first,
        // which makes the destructor skip RemoveFreeNotification.
        RemoveTimer(this);
    }
}

void TMouseTrackingTimer::Tick() {
    POINT Cursor{0, 0};
    ::GetCursorPos(&Cursor);
    auto* W = dynamic_cast<TWinControl*>(FControl);
    bool Inside;
    TInterfacePtr<IcxMouseTrackingArea> Area;
    // A caller with its own area test replaces the rectangle test. Without a window handle it
    // counts as outside.
    if (Supports(static_cast<IInterface*>(FCaller), Area)) {
        Inside = false;
        if (W && W->HandleAllocated()) Inside = Area->PtInCaller(W->ScreenToClient(Cursor));
    } else
        Inside = PtInRect(&FBounds, Cursor);
    if (Inside) return;
    // Kept in a local because the message sent below can delete this tracker.
    IcxMouseTrackingCaller* Caller = FCaller;
    if (W && W->HandleAllocated()) {
        const TPoint P = W->ScreenToClient(Cursor);
        const TRect Client = W->GetClientRect();
        if (!PtInRect(&Client, P)) SendMessage(W->GetHandle(), CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(W));
    }
    // The leave handlers may have ended the tracking (or freed the control).
    if (FindTimer(Caller) != this) return;
    // The tracker is still listed here, so a BeginMouseTracking from within MouseLeave does
    // nothing. EndMouseTracking searches again and copes with a handler that has already ended the
    // tracking.
    Caller->MouseLeave();
    EndMouseTracking(Caller);
}

} // namespace

void BeginMouseTracking(TControl* Control, const TRect& Rect, IcxMouseTrackingCaller* Caller) {
    if (!Caller || FindTimer(Caller)) return;
    Timers().push_back(new TMouseTrackingTimer(Control, Rect, Caller));
}

void EndMouseTracking(IcxMouseTrackingCaller* Caller) {
    if (TMouseTrackingTimer* T = FindTimer(Caller)) RemoveTimer(T);
}

bool IsMouseTracking(IcxMouseTrackingCaller* Caller) {
    return FindTimer(Caller) != nullptr;
}

int GetMouseTrackingCount() {
    return static_cast<int>(Timers().size());
}

void FinalizeMouseTracking() {
    while (!Timers().empty())
        RemoveTimer(Timers().back());
}
