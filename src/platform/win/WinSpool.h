// Printers as the drawing interface sees them: the device mode record,
// device capabilities, document properties and printer device contexts,
// over the scheduler's destinations (Spooler.h). A destination's
// announcement becomes a capability table (TPrinterCaps): papers with the
// system's paper ids, bins with its bin ids, the resolution; a device mode
// on that table gives the page geometry in device pixels.
#pragma once

#include "platform/win/DrawDefs.h"
#include "platform/win/Spooler.h"

#include <functional>
#include <string>
#include <vector>

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

// The device mode: what a print job asks of its printer.
struct DEVMODEA {
    char dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength; // tenths of a millimetre
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality; // horizontal dots per inch
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    char dmFormName[CCHFORMNAME];
};
using DEVMODE = DEVMODEA;
using LPDEVMODEA = DEVMODEA*;

constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_DEFAULTSOURCE = 0x00000200;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_COLLATE = 0x00008000;

constexpr SHORT DMORIENT_PORTRAIT = 1;
constexpr SHORT DMORIENT_LANDSCAPE = 2;
constexpr int DMPAPER_USER = 256;
constexpr int DMBIN_USER = 256;

// DocumentProperties modes and results.
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_PROMPT = 4;
constexpr DWORD DM_IN_BUFFER = 8;

// DeviceCapabilities queries.
constexpr WORD DC_PAPERS = 2;
constexpr WORD DC_PAPERSIZE = 3;
constexpr WORD DC_BINS = 6;
constexpr WORD DC_BINNAMES = 12;
constexpr WORD DC_PAPERNAMES = 16;
constexpr int PaperNameChars = 64;
constexpr int BinNameChars = 24;

// A paper of a printer: size in tenths of a millimetre, portrait; the
// printable area in points from the sheet's edges (left, top, right,
// bottom margins), as announced.
struct TPrinterPaper {
    WORD Id = 0;
    std::string Keyword;
    std::string Name; // at most 63 characters
    double WidthPt = 0, LengthPt = 0;
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
    int Width = 0, Height = 0;
};

struct TPrinterBin {
    WORD Id = 0;
    std::string Keyword;
    std::string Name; // at most 23 characters
};

struct TPrinterCaps {
    std::vector<TPrinterPaper> Papers;
    std::vector<TPrinterBin> Bins;
    int XDpi = 0, YDpi = 0;
    WORD DefaultPaper = 0;
    WORD DefaultBin = 0; // 0: the printer has no bins
};

// The page of a device mode in device pixels.
struct TPrinterPage {
    int Dpi = 0, YDpi = 0;
    int Width = 0, Height = 0;             // the whole sheet, as oriented
    int OffsetX = 0, OffsetY = 0;          // printable area's corner
    int PrintWidth = 0, PrintHeight = 0;   // printable area
};

// The capability table of an announcement: papers without a positive size
// up to 5 metres, or with a printable area outside the sheet, are left
// out; a resolution outside 1 to 9600 dots per inch, or no paper left,
// refuses the printer (false).
bool BuildPrinterCaps(const TSpoolerPrinter& Announced, TPrinterCaps& Caps);
// The printer's own device mode: its default paper, portrait, one copy,
// its default bin, its resolution.
void DefaultDevMode(const TPrinterCaps& Caps, const char* Device, DEVMODEA& Mode);
// Takes from In what its dmFields announce and the printer offers (a paper
// id it lists, an orientation, copies from 1 to 9999, a bin it has) into Out.
void MergeDevMode(const TPrinterCaps& Caps, const DEVMODEA& In, DEVMODEA& Out);
// The paper a device mode selects (its default for an unknown id).
const TPrinterPaper* PaperOf(const TPrinterCaps& Caps, const DEVMODEA& Mode);
// The page a device mode prints on; false when the sheet in device pixels
// would be empty or unreasonably large.
bool PageOf(const TPrinterCaps& Caps, const DEVMODEA& Mode, TPrinterPage& Page);

// The capability table of a scheduler destination (false: none).
bool PrinterCaps(const char* Device, TPrinterCaps& Caps);
// Forgets the capability tables read so far (the scheduler may change).
void ForgetPrinterCaps();

// Fills Output per query (null: only the count): DC_PAPERS WORD ids,
// DC_PAPERNAMES 64-character slots, DC_PAPERSIZE POINTs in tenths of a
// millimetre, DC_BINS WORD ids, DC_BINNAMES 24-character slots. The count,
// or -1 for an unknown printer or query.
int DeviceCapabilitiesA(LPCSTR Device, LPCSTR Port, WORD Capability, LPSTR Output, const DEVMODEA* Mode);
inline int DeviceCapabilities(LPCSTR Device, LPCSTR Port, WORD Capability, LPSTR Output,
                              const DEVMODEA* Mode) {
    return DeviceCapabilitiesA(Device, Port, Capability, Output, Mode);
}

using HANDLE_PRINTER = void*;
BOOL OpenPrinterA(LPCSTR Name, HANDLE_PRINTER* Printer, void* Defaults);
BOOL ClosePrinter(HANDLE_PRINTER Printer);
// Mode 0: the size of the device mode record. DM_OUT_BUFFER: writes the
// printer's device mode into Out, merged with In under DM_IN_BUFFER and,
// under DM_IN_PROMPT, as the properties prompt changed it. IDOK (1), IDCANCEL
// (2) when the prompt was cancelled (Out is then untouched), below 1 on failure.
LONG DocumentPropertiesA(HWND Wnd, HANDLE_PRINTER Printer, LPSTR Device, DEVMODEA* Out, const DEVMODEA* In,
                         DWORD Mode);

// The properties prompt: shows the device mode's choices (the window layer
// above installs it); true with Mode changed, false when cancelled.
using TPrinterPropertiesPrompt = std::function<bool(HWND Owner, const TPrinterCaps& Caps, DEVMODEA& Mode)>;
TPrinterPropertiesPrompt SetPrinterPropertiesPrompt(TPrinterPropertiesPrompt Prompt);

// A printer device context for a job written as PDF to Path: the whole
// sheet is the surface, device (0, 0) the printable area's corner. Null
// when the page is not positive or too large.
HDC CreatePrinterDC(const char* Path, const TPrinterPage& Page);
// An information context answering GetDeviceCaps for that page.
HDC CreatePrinterIC(const TPrinterPage& Page);
