// TPrinter: the application's printer object. It lists the scheduler's
// printers (CUPS_SERVER's, else the system's; none without a scheduler),
// keeps one device mode per printer in a global memory block, hands out the
// selected printer's names, device mode and device context, and prints:
// BeginDoc opens a PDF document on the device mode's paper at the printer's
// resolution, NewPage starts a sheet, EndDoc hands the document to the
// scheduler as one job (its title, copies, paper and bin), Abort drops it.
// Calls that need a selected printer raise EPrinter "Printer selected is
// not valid" without one.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SystemTypes.h"
#include "platform/win/DrawDefs.h"

#include <memory>
#include <string>
#include <vector>

K_EXCEPTION(EPrinter, Exception);

class TCanvas;

class TPrinter : public TObject {
    K_CLASS(TPrinter, TObject)
public:
    // Reads the scheduler's printers; the default one is selected.
    TPrinter();
    ~TPrinter() override;

    // The printer names, in the scheduler's order.
    TStrings* GetPrinters() const { return FPrinters.get(); }
    // Reads the scheduler's printers again: the selected printer stays
    // selected while it is listed (else the default is), and each printer
    // keeps its device mode. True when the list changed. Nothing while
    // printing.
    bool Refresh();
    // -1 while no printer is selected.
    Integer GetPrinterIndex() const { return FPrinterIndex; }
    // -1 selects the default printer; any other index outside the list
    // raises EPrinter.
    void SetPrinterIndex(Integer Value);
    // Device, driver and port names of the selected printer (each buffer of
    // at least 128 characters, zero-terminated) and its device mode handle,
    // which stays the printer object's; empty names and 0 when none is
    // selected or the printer announces nothing usable.
    void GetPrinter(char* ADevice, char* ADriver, char* APort, HGLOBAL& ADeviceMode);
    // Selects the printer of that device name with the given device mode,
    // which the printer object then owns; the printer keeps of it what it
    // offers (the rest stays as it was).
    void SetPrinter(const char* ADevice, const char* ADriver, const char* APort, HGLOBAL ADeviceMode);
    // True between BeginDoc and EndDoc or Abort.
    bool GetPrinting() const { return FPrinting; }
    bool GetAborted() const { return FAborted; }
    // The printable area of the selected printer's paper, device pixels.
    Integer GetPageWidth();
    Integer GetPageHeight();
    // While printing, the job's device context; otherwise an information
    // context of the selected printer's paper.
    HDC GetHandle();
    // The canvas of the running job.
    TCanvas* GetCanvas();
    AnsiString GetTitle() const { return FTitle; }
    void SetTitle(const AnsiString& Value) { FTitle = Value; }
    // The device mode's copies (1 without a device mode).
    Integer GetCopies();
    void SetCopies(Integer Value);
    Integer GetPageNumber() const { return FPageNumber; }
    void BeginDoc();
    void NewPage();
    // Ends the job and hands it to the scheduler (EPrinter when it refuses).
    void EndDoc();
    void Abort();
    // The scheduler's id of the last job handed over (0: none yet).
    int GetLastJobId() const { return FLastJobId; }

private:
    [[noreturn]] static void NoPrinter();
    // The selected printer's device mode block (made on first use); null
    // when the printer announces nothing usable.
    HGLOBAL DeviceModeOf(Integer Index);
    void DropContexts();
    std::unique_ptr<TStringList> FPrinters;
    std::vector<HGLOBAL> FDeviceModes;
    Integer FPrinterIndex = -1;
    bool FPrinting = false;
    bool FAborted = false;
    AnsiString FTitle;
    Integer FPageNumber = 0;
    HDC FInfo = nullptr;
    HDC FJob = nullptr;
    std::string FJobPath;
    std::unique_ptr<TCanvas> FCanvas;
    int FLastJobId = 0;
};

// The application's printer object, made on first use.
TPrinter* Printer();
// Replaces it (tests), returning the previous one; the caller owns that.
TPrinter* SetPrinter(TPrinter* NewPrinter);
