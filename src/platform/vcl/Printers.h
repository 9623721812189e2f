// TPrinter: the application's printer object. It lists the printers the
// spooler offers and hands out the selected one's names, device mode and
// device context. No spooler is connected yet, so the list is empty and
// every call that needs a selected printer raises EPrinter "Printer
// selected is not valid"; GetPrinter then gives empty names and no device
// mode, which callers take as "no printer".
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SystemTypes.h"
#include "platform/win/DrawDefs.h"

#include <memory>

K_EXCEPTION(EPrinter, Exception);

class TPrinter : public TObject {
    K_CLASS(TPrinter, TObject)
public:
    TPrinter();
    ~TPrinter() override;

    // The printer names, in the spooler's order.
    TStrings* GetPrinters() const { return FPrinters.get(); }
    // -1 while no printer is selected.
    Integer GetPrinterIndex() const { return FPrinterIndex; }
    // -1 selects the default printer; any other index outside the list
    // raises EPrinter.
    void SetPrinterIndex(Integer Value);
    // Device, driver and port names of the selected printer (each buffer of
    // at least 128 characters, zero-terminated) and its device mode handle;
    // empty names and 0 when none is selected.
    void GetPrinter(char* ADevice, char* ADriver, char* APort, HGLOBAL& ADeviceMode);
    // Selects the printer of that device name with the given device mode,
    // which the printer object then owns.
    void SetPrinter(const char* ADevice, const char* ADriver, const char* APort, HGLOBAL ADeviceMode);
    // True between BeginDoc and EndDoc.
    bool GetPrinting() const { return FPrinting; }
    // The printable area of the selected printer, device pixels.
    Integer GetPageWidth();
    Integer GetPageHeight();
    // The selected printer's device context.
    HDC GetHandle();

private:
    [[noreturn]] static void NoPrinter();
    std::unique_ptr<TStringList> FPrinters;
    Integer FPrinterIndex = -1;
    bool FPrinting = false;
};

// The application's printer object, made on first use.
TPrinter* Printer();
// Replaces it (tests), returning the previous one; the caller owns that.
TPrinter* SetPrinter(TPrinter* NewPrinter);
