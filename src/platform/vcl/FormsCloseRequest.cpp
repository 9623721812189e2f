// Closing the application on a request from outside the window: the request
// is counted on any thread and woken into the GUI thread's loop, which ends
// modal forms first and then closes the main form as its close box would.
#include "platform/vcl/Forms.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Thread.h"
#include "platform/win/Windows.h"

#include <algorithm>

void TApplication::RequestClose(bool Force) {
    if (Force) FForceClose.store(true);
    FCloseRequests.fetch_add(1);
    // An empty message only wakes the loop; the loop looks for requests
    // before it takes a message.
    PostThreadMessageA(MainThreadID.load(), WM_NULL, 0, 0);
}

void TApplication::DropCloseRequests() {
    FForceClose.store(false);
    FCloseRequestsServed = FCloseRequests.load();
    FCloseOnRequestFailed = false;
}

void TApplication::ModalStarted(TCustomForm* Form) {
    FModals.push_back({Form, ++FModalSerial});
}

void TApplication::ModalEnded(TCustomForm* Form) {
    auto It =
        std::find_if(FModals.begin(), FModals.end(), [Form](const TModalEntry& E) { return E.Form == Form; });
    if (It != FModals.end()) FModals.erase(It);
}

bool TApplication::ServeCloseRequest() {
    const Cardinal Requests = FCloseRequests.load();
    if (Requests == FCloseRequestsServed || FClosingOnRequest || FTerminate) return false;
    if (!FModals.empty()) {
        const TModalEntry Top = FModals.back();
        // A form that did not end when asked is asked again only by a new
        // request: it may be asking the user something.
        if (Top.Serial == FAskedModal && Requests == FAskedAtRequest) return false;
        FAskedModal = Top.Serial;
        FAskedAtRequest = Requests;
        EndModalAsEscape(Top.Form);
        return true;
    }
    // Before the main form exists the request waits for it.
    if (!FMainForm) return false;
    FClosingOnRequest = true;
    // Requests that came while the close ran were answered by it.
    ScopeGuard Served([this] {
        FClosingOnRequest = false;
        FCloseRequestsServed = FCloseRequests.load();
    });
    ScopeFailGuard Failed([this] {
        FCloseOnRequestFailed = true;
        if (FForceClose.load()) Terminate();
    });
    FMainForm->Close();
    return true;
}

void TApplication::EndModalAsEscape(TCustomForm* Form) {
    HWND Target = Form->EndsByEscape() && Form->HandleAllocated() ? Form->GetHandle() : nullptr;
    const HWND Focus = GetFocus();
    if (Target && Focus && IsChild(Target, Focus)) Target = Focus;
    if (Target) {
        for (UINT Message : {WM_KEYDOWN, WM_KEYUP}) {
            MSG Key{};
            Key.hwnd = Target;
            Key.message = Message;
            Key.wParam = VK_ESCAPE;
            Key.lParam = Message == WM_KEYDOWN ? 0x00010001 : static_cast<LPARAM>(0xC0010001u);
            DeliverMessage(Key);
            // The key may have destroyed what it was sent to (an in-place
            // editor); whether the form ended is asked below all the same.
            if (!IsWindow(Target)) break;
        }
    }
    // Still listed means still in its loop, so the form is alive.
    const bool Running =
        std::any_of(FModals.begin(), FModals.end(), [Form](const TModalEntry& E) { return E.Form == Form; });
    if (Running && Form->GetModalResult() == mrNone) Form->Close();
}
