// Tells its owner when the system colours change. Primary notifiers (the
// painters' colour caches) are told before the others, so that caches are
// fresh when the look-and-feel objects report their change.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/win/WinDefs.h"

class TcxSystemPaletteChangedNotifier : public TObject {
    K_CLASS(TcxSystemPaletteChangedNotifier, TObject)
public:
    explicit TcxSystemPaletteChangedNotifier(bool AIsPrimary = false);
    ~TcxSystemPaletteChangedNotifier() override;

    virtual void DoChanged();
    bool GetIsPrimary() const { return FIsPrimary; }
    TNotifyEvent OnPaletteChanged;

private:
    bool FIsPrimary;
};

// The hidden window that receives the colour changes (null while no
// notifier exists).
HWND GetSystemPaletteListenerWindow();
