// The printer dialogs: the page setup common dialog over a printer's device
// mode and device names, and the printer properties prompt behind
// DocumentProperties. Both are dialog requests (Dialogs.h), answered by the
// installed responder or, on a display, by a small form of this layer.
#pragma once

#include "platform/vcl/Dialogs.h"
#include "platform/win/DrawDefs.h"

// The device names block: offsets (in characters) of the driver, device and
// port names that follow it in the same global memory block.
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};

constexpr DWORD PSD_MARGINS = 0x00000002;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
// The record size callers put into lStructSize.
constexpr DWORD PageSetupRecordSize = 84;

struct PAGESETUPDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    DWORD Flags;
    POINT ptPaperSize;
    RECT rtMinMargin;
    RECT rtMargin;
};
using PAGESETUPDLG = PAGESETUPDLGA;

// Shows the page setup for the printer of hDevMode (the selected printer's
// when 0). On OK: hDevMode holds the chosen device mode (a new block when
// it was 0), hDevNames a new device-names block (the caller frees both),
// ptPaperSize the paper and, with PSD_MARGINS, rtMargin the margins, in
// hundredths of a millimetre. FALSE on cancel, a wrong record size or no
// printer; nothing changes then.
BOOL PageSetupDlgA(PAGESETUPDLGA* Setup);
inline BOOL PageSetupDlg(PAGESETUPDLGA* Setup) {
    return PageSetupDlgA(Setup);
}

// The printer properties prompt of DocumentProperties as a dialog request
// (installed by the printer object).
void InstallPrinterPropertiesPrompt();
