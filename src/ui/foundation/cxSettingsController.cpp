/*
 * Keeps a list of controls and a hidden window that exists just while the list is not empty, and
 * passes a change of the system's non-client metrics on to them. The window receives
 * WM_SETTINGCHANGE in MainWndProc, which finds the single Instance and hands over to WndProc, and
 * that calls NotifyControls.
 */
#include "ui/foundation/cxSettingsController.h"

#include "platform/vcl/Controls.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxControl.h"

#include <algorithm>

namespace {
TcxSettingsController* Instance = nullptr;
} // namespace

TcxSettingsController* GetSettingsController() {
    if (!Instance) Instance = new TcxSettingsController;
    return Instance;
}

void FinalizeSettingsController() {
    delete Instance;
    Instance = nullptr;
}

TcxSettingsController::~TcxSettingsController() {
    if (FWindow) DeallocateHWnd(FWindow);
}

void TcxSettingsController::AddControl(TWinControl* Control) {
    if (std::find(FControls.begin(), FControls.end(), Control) != FControls.end()) return;
    FControls.push_back(Control);
    if (!FWindow) FWindow = AllocateHWnd(MainWndProc);
}

void TcxSettingsController::RemoveControl(TWinControl* Control) {
    FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
    if (FControls.empty() && FWindow) {
        DeallocateHWnd(FWindow);
        FWindow = nullptr;
    }
}

void TcxSettingsController::NotifyControls() {
    // A copy is walked because SendNotifyMessage calls the window procedure directly for windows
    // of the same thread, and a control may remove itself from FControls there.
    const std::vector<TWinControl*> Controls = FControls;
    for (TWinControl* C : Controls)
        if (C->HandleAllocated()) SendNotifyMessage(C->GetHandle(), CXM_NCMETRICSCHANGED, 0, 0);
}

LRESULT TcxSettingsController::MainWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    // Messages sent while AllocateHWnd is still running arrive before FWindow is set and get the
    // default handling.
    if (Instance && Instance->FWindow == Wnd) {
        try {
            return Instance->WndProc(Wnd, Msg, WParam, LParam);
        } catch (...) {
            if (ApplicationHandleException) {
                ApplicationHandleException(Instance);
                return 0;
            }
            throw;
        }
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

LRESULT TcxSettingsController::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_SETTINGCHANGE && WParam == SPI_SETNONCLIENTMETRICS) {
        NotifyControls();
        return 0;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}
