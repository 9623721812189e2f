// TfrPrinter: the one object through which the report library reaches
// printers. It lists the platform's printers followed by the "Virtual
// printer", which needs no device and offers the papers of PaperTable; it
// applies a page's paper, orientation and bin and computes the page metrics
// in device pixels and in report pixels.
//
// Paper ids are the system's paper numbers (9 = A4, 256 = custom size, -1 =
// none applied yet); sizes are tenths of a millimetre, as oriented; bin -1 is
// the default bin. System printers are the platform's (the print
// scheduler's); a printer that gives no usable device mode is replaced by
// the virtual printer.
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/SystemTypes.h"
#include "platform/rtl/Types.h"

#include <array>
#include <cstdint>
#include <memory>

class TPrinter;
class TStringList;

struct TPaperInfo {
    Integer Typ;
    AnsiString Name; // text 55008 + row, filled by LoadPaperNames
    Integer X;       // portrait width
    Integer Y;       // portrait height
};

constexpr Integer PAPERCOUNT = 67;
constexpr Integer frCustomPaper = 256;
extern std::array<TPaperInfo, PAPERCOUNT> PaperTable;

// Twelve int32 in this order; a prepared page's page-info record holds one.
struct TfrPageMetrics {
    Integer DevPageWidth = 0, DevPageHeight = 0; // physical sheet, device pixels
    Integer PageWidth = 0, PageHeight = 0;       // the same, report pixels
    Integer DevOffsetX = 0, DevOffsetY = 0;      // non-printable margin, device pixels
    Integer OffsetX = 0, OffsetY = 0;            // the same, report pixels
    Integer DevPrintableWidth = 0, DevPrintableHeight = 0;
    Integer PrintableWidth = 0, PrintableHeight = 0;
};

class TfrPrinter : public TObject {
    K_CLASS(TfrPrinter, TObject)
public:
    TfrPrinter();
    ~TfrPrinter() override;

    void LoadPaperNames();
    // Binds to the platform's printer and rebuilds the printer list.
    void SetPrinter(TPrinter* APrinter);
    TPrinter* GetPrinter() const { return FPrinter; }
    // Selects an entry of Printers; nothing when it is selected already or
    // names no entry.
    void SetPrinterIndex(Integer Value);
    Integer GetPrinterIndex() const { return FPrinterIndex; }
    bool IsVirtual() const { return FPrinterIndex == FVirtualPrinterIndex; }
    void ReadPrinterSettings();
    void Refresh() { ReadPrinterSettings(); }
    // Writes the paper into the printer, or takes the virtual printer's
    // paper; a printer that refuses the paper raises an Exception.
    virtual void ApplyPaperSettings();
    bool IsEqual(Integer pgSize, Integer pgWidth, Integer pgHeight, Integer pgBin, Byte pgOr) const;
    void SetPrinterInfo(Integer pgSize, Integer pgWidth, Integer pgHeight, Integer pgBin, Byte pgOr,
                        bool Force);
    void FillPrnInfo(TfrPageMetrics& Metrics);
    // Position of the id in PaperIDs, else PaperCount - 1.
    Integer GetPaperSizeIndex(Integer Id) const;
    // Position of the id in BinIDs, else 0.
    Integer GetBinIndex(Integer Id) const;
    // The printer's own properties dialog; cancelled, nothing changes.
    void ShowProperties();

    // Names of the selected printer (zero-terminated) and its device mode.
    char Device[128] = {};
    char Driver[128] = {};
    char Port[128] = {};
    HGLOBAL DeviceMode = nullptr;

    TStringList* PaperNames; // of the selected printer
    TStringList* BinNames;   // "Default" first
    TStringList* Printers;   // the platform's printers, then "Virtual printer"
    Integer VirtualPrinterIndex() const { return FVirtualPrinterIndex; }

    Byte Orientation = 0; // 0 portrait, 1 landscape
    Integer PaperSize = 9;
    Integer PaperWidth = 0;
    Integer PaperHeight = 0;
    Integer Bin = -1;
    std::array<std::uint16_t, 256> PaperIDs{};
    Integer PaperCount = 0;
    std::array<std::uint16_t, 256> BinIDs{};
    Integer BinCount = 0;

private:
    void SelectVirtual();
    TPrinter* FPrinter = nullptr;
    Integer FPrinterIndex = 0;
    Integer FVirtualPrinterIndex = 0;
};

// The report printer of the process (null before InitReportPrinter).
extern TfrPrinter* ReportPrinter;
// Paper id of the default printer at start-up; -1 when none gave a device mode.
extern Integer DefaultPaperSize;

// Start-up of the printer unit: creates the report printer, binds it to the
// platform's printer, takes the default paper and sets PrinterReady (also
// when a step failed). Shut-down frees it and the paper names.
void InitReportPrinter();
// A new movable, zeroed block with Mem's size and bytes; 0 for 0 or when
// there is no room.
HGLOBAL CopyGlobalMemory(HGLOBAL Mem);
void DoneReportPrinter();
