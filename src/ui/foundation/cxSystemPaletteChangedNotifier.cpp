/*
 * Passes the system colour change message on to notifier objects. Each notifier registers with a
 * single shared listener in its constructor and leaves it in its destructor; the first one brings
 * the listener and its hidden window into being, the last one takes them down. WM_SYSCOLORCHANGE
 * reaches WndProc, which has Notify walk the primary list and then the normal one, calling
 * DoChanged, which fires OnPaletteChanged.
 */
#include "ui/foundation/cxSystemPaletteChangedNotifier.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The one listener, alive while at least one notifier exists.
class TcxSystemPaletteChangedListener {
public:
    TcxSystemPaletteChangedListener() : FWindow(AllocateHWnd(&WndProc)) {}
    ~TcxSystemPaletteChangedListener() { DeallocateHWnd(FWindow); }

    void Add(TcxSystemPaletteChangedNotifier* N) { (N->GetIsPrimary() ? FPrimary : FNormal).push_back(N); }
    // The primary flag is set in the notifier's constructor and not changed afterwards, so this
    // picks the same list that Add used.
    void Remove(TcxSystemPaletteChangedNotifier* N) {
        auto& List = N->GetIsPrimary() ? FPrimary : FNormal;
        List.erase(std::remove(List.begin(), List.end(), N), List.end());
    }
    bool Empty() const { return FPrimary.empty() && FNormal.empty(); }
    // A window system started anew (between tests) has taken the window
    // with it: the listener makes another.
    HWND Window() {
        if (!IsWindow(FWindow)) FWindow = AllocateHWnd(&WndProc);
        return FWindow;
    }

private:
    static LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    void Notify();
    HWND FWindow;
    std::vector<TcxSystemPaletteChangedNotifier*> FPrimary;
    std::vector<TcxSystemPaletteChangedNotifier*> FNormal;
};

std::unique_ptr<TcxSystemPaletteChangedListener>& Listener() {
    static std::unique_ptr<TcxSystemPaletteChangedListener> L;
    return L;
}

void TcxSystemPaletteChangedListener::Notify() {
    // Copies: a notifier may be freed by another's handler.
    for (auto* List : {&FPrimary, &FNormal}) {
        // A normal notifier created by a primary handler is still told in this round, because its
        // list is copied later; one added to the list being walked is not.
        std::vector<TcxSystemPaletteChangedNotifier*> Copy = *List;
        for (TcxSystemPaletteChangedNotifier* N : Copy)
            if (std::find(List->begin(), List->end(), N) != List->end()) N->DoChanged();
    }
}

LRESULT TcxSystemPaletteChangedListener::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // The inner block must close before the return, since the guard writes Result as it leaves
    // scope.
    LRESULT Result = 0;
    {
        // Every message gets the default answer, also after an error.
        ScopeGuard Default([&] { Result = DefWindowProc(Wnd, Msg, WParam, LParam); });
        if (Msg == WM_SYSCOLORCHANGE && Listener()) Listener()->Notify();
    }
    return Result;
}

} // namespace

TcxSystemPaletteChangedNotifier::TcxSystemPaletteChangedNotifier(bool AIsPrimary) : FIsPrimary(AIsPrimary) {
    if (!Listener()) Listener() = std::make_unique<TcxSystemPaletteChangedListener>();
    Listener()->Add(this);
}

TcxSystemPaletteChangedNotifier::~TcxSystemPaletteChangedNotifier() {
    if (!Listener()) return;
    Listener()->Remove(this);
    if (Listener()->Empty()) Listener().reset();
}

void TcxSystemPaletteChangedNotifier::DoChanged() {
    if (OnPaletteChanged) OnPaletteChanged(this);
}

HWND GetSystemPaletteListenerWindow() {
    return Listener() ? Listener()->Window() : nullptr;
}
