// The settings controller: a hidden window, present while at least one
// control is registered, that notices a change of the system's non-client
// metrics (scroll-bar sizes) and sends every registered control that has a
// window CXM_NCMETRICSCHANGED.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/win/WindowDefs.h"

#include <vector>

class TWinControl;

class TcxSettingsController : public TObject {
    K_CLASS(TcxSettingsController, TObject)
public:
    TcxSettingsController() = default;
    ~TcxSettingsController() override;
    void AddControl(TWinControl* Control);
    void RemoveControl(TWinControl* Control);
    void NotifyControls();
    HWND GetWindow() const { return FWindow; }
    int GetControlCount() const { return static_cast<int>(FControls.size()); }

protected:
    virtual LRESULT WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

private:
    static LRESULT MainWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
    std::vector<TWinControl*> FControls;
    HWND FWindow = nullptr;
};

// The one instance, made on first use.
TcxSettingsController* GetSettingsController();
// Frees the instance (the library's end).
void FinalizeSettingsController();
