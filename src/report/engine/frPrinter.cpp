// The report printer (see frPrinter.h).
#include "report/engine/frPrinter.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Printers.h"
#include "platform/os/GlobalMemory.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinSpool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Report pixels per inch as the page metrics compute them.
constexpr double MetricsPixelsPerInch = 91.6256;
// An inch is 25.4 mm, so dividing a size in tenths of a millimetre by this gives inches.
constexpr double TenthsPerInch = 254;
// The virtual printer's non-printable margin: 5 mm on every side.
constexpr Integer VirtualOffsetTenths = 50;
constexpr Integer TextVirtualPrinter = 55007;
constexpr Integer TextFirstPaper = 55008;
constexpr Integer TextDefaultBin = 55435;

// Value is a length in units of which PerInch make an inch: tenths of a millimetre with 254,
// device pixels with the device's DPI. A width of 2100 tenths gives 2100 * 91.6256 / 254 = 757.5,
// rounded to 758.
Integer ToPixels(double Value, double PerInch) {
    return static_cast<Integer>(Round(Value * MetricsPixelsPerInch / PerInch));
}
} // namespace

std::array<TPaperInfo, PAPERCOUNT> PaperTable{{
    {1, "", 2159, 2794},  {2, "", 2159, 2794},   {3, "", 2794, 4318},  {4, "", 4318, 2794},
    {5, "", 2159, 3556},  {6, "", 1397, 2159},   {7, "", 1842, 2667},  {8, "", 2970, 4200},
    {9, "", 2100, 2970},  {10, "", 2100, 2970},  {11, "", 1480, 2100}, {12, "", 2500, 3540},
    {13, "", 1820, 2570}, {14, "", 2159, 3302},  {15, "", 2150, 2750}, {16, "", 2540, 3556},
    {17, "", 2794, 4318}, {18, "", 2159, 2794},  {19, "", 984, 2254},  {20, "", 1048, 2413},
    {21, "", 1143, 2635}, {22, "", 1207, 2794},  {23, "", 1270, 2921}, {24, "", 4318, 5588},
    {25, "", 5588, 8636}, {26, "", 8636, 11176}, {27, "", 1100, 2200}, {28, "", 1620, 2290},
    {29, "", 3240, 4580}, {30, "", 2290, 3240},  {31, "", 1140, 1620}, {32, "", 1140, 2290},
    {33, "", 2500, 3530}, {34, "", 1760, 2500},  {35, "", 1760, 1250}, {36, "", 1100, 2300},
    {37, "", 984, 1905},  {38, "", 920, 1651},   {39, "", 3778, 2794}, {40, "", 2159, 3048},
    {41, "", 2159, 3302}, {42, "", 2500, 3530},  {43, "", 1000, 1480}, {44, "", 2286, 2794},
    {45, "", 2540, 2794}, {46, "", 3810, 2794},  {47, "", 2200, 2200}, {50, "", 2355, 3048},
    {51, "", 2355, 3810}, {52, "", 2969, 4572},  {53, "", 2354, 3223}, {54, "", 2101, 2794},
    {55, "", 2100, 2970}, {56, "", 2355, 3048},  {57, "", 2270, 3560}, {58, "", 3050, 4870},
    {59, "", 2159, 3223}, {60, "", 2100, 3300},  {61, "", 1480, 2100}, {62, "", 1820, 2570},
    {63, "", 3220, 4450}, {64, "", 1740, 2350},  {65, "", 2010, 2760}, {66, "", 4200, 5940},
    {67, "", 2970, 4200}, {68, "", 3220, 4450},  {256, "", 0, 0},
}};

TfrPrinter* ReportPrinter = nullptr;
Integer DefaultPaperSize = -1;

// Printers is still empty here, so LoadPaperNames fills only the table; the virtual printer gets
// its entry in SetPrinter.
TfrPrinter::TfrPrinter() : PaperNames(new TStringList), BinNames(new TStringList), Printers(new TStringList) {
    LoadPaperNames();
}

TfrPrinter::~TfrPrinter() {
    delete PaperNames;
    delete BinNames;
    delete Printers;
}

// Can be called again to reload the texts. PaperNames is a separate copy and keeps its old texts
// until the paper list is next rebuilt.
void TfrPrinter::LoadPaperNames() {
    for (Integer I = 0; I < PAPERCOUNT; ++I)
        PaperTable[static_cast<std::size_t>(I)].Name = LoadReportString(TextFirstPaper + I);
    // SetPrinter adds the virtual printer after the system ones, so the last entry is the one to
    // rename.
    if (Printers->GetCount() > 0)
        Printers->Put(Printers->GetCount() - 1, LoadReportString(TextVirtualPrinter));
}

// APrinter is borrowed: the destructor does not free it. Null, or a platform without printers,
// selects the virtual printer.
void TfrPrinter::SetPrinter(TPrinter* APrinter) {
    Printers->Clear();
    FPrinterIndex = 0;
    FPrinter = APrinter;
    bool System = FPrinter && FPrinter->GetPrinters()->GetCount() > 0;
    if (System) {
        Printers->Assign(FPrinter->GetPrinters());
        FPrinterIndex = FPrinter->GetPrinterIndex();
    }
    // Added last, so entries before it keep the platform's own indices, which SetPrinterIndex
    // passes on unchanged. With three system printers the virtual one has index 3.
    FVirtualPrinterIndex = Printers->Add(LoadReportString(TextVirtualPrinter));
    // The index has to be settled before the next step, because ApplyPaperSettings asks IsVirtual
    // which way to go.
    if (!System) FPrinterIndex = FVirtualPrinterIndex;
    if (!System)
        ApplyPaperSettings();
    else
        ReadPrinterSettings();
}

void TfrPrinter::SetPrinterIndex(Integer Value) {
    // An index that names no printer would leave a selection nothing can measure.
    if (Value == FPrinterIndex || Value < 0 || Value >= Printers->GetCount()) return;
    // Stored before anything is applied, since IsVirtual compares this field. If the chosen
    // printer then turns out unusable, ReadPrinterSettings moves the selection to the virtual
    // printer, so the index afterwards may differ from Value.
    FPrinterIndex = Value;
    if (IsVirtual()) {
        ApplyPaperSettings();
    } else if (FPrinter && FPrinter->GetPrinters()->GetCount() > 0) {
        FPrinter->SetPrinterIndex(Value);
        ReadPrinterSettings();
    }
}

// The fallback of the system branches. With the virtual index set first, ApplyPaperSettings takes
// its table branch and cannot come back here. PaperSize and Orientation are kept.
void TfrPrinter::SelectVirtual() {
    FPrinterIndex = FVirtualPrinterIndex;
    ApplyPaperSettings();
}

namespace {
// The locked DEVMODE of a handle, unlocked again on every way out.
struct TDevModeLock {
    HGLOBAL Handle;
    DEVMODEA* Mode;
    // Mode stays null when the block is smaller than a DEVMODEA or cannot be locked, so users test
    // Mode before reading it.
    explicit TDevModeLock(HGLOBAL H)
        : Handle(H), Mode(GlobalSize(H) >= sizeof(DEVMODEA) ? static_cast<DEVMODEA*>(GlobalLock(H)) : nullptr) {}
    ~TDevModeLock() {
        if (Mode) GlobalUnlock(Handle);
    }
    // A copy would unlock the same handle a second time.
    TDevModeLock(const TDevModeLock&) = delete;
    TDevModeLock& operator=(const TDevModeLock&) = delete;
};

// The tables hold this many entries; a printer announcing more keeps the first.
constexpr int MaxPapers = 256;
// One less than the 256 slots of BinIDs, because slot 0 is taken by the default bin.
constexpr int MaxBins = 255;
} // namespace

// Loads paper, bins and orientation from the selected system printer. Any Exception on the way,
// like a missing device mode, ends in SelectVirtual, so callers must check IsVirtual afterwards
// instead of expecting an error.
void TfrPrinter::ReadPrinterSettings() {
    try {
        if (!FPrinter) throw EPrinter("Printer selected is not valid");
        FPrinter->GetPrinter(Device, Driver, Port, DeviceMode);
        // Asked once more when the first call brought no device mode; if there is still none, the
        // lock below stays empty and the virtual printer takes over.
        if (!DeviceMode) FPrinter->GetPrinter(Device, Driver, Port, DeviceMode);
        TDevModeLock Lock(DeviceMode);
        if (!Lock.Mode) {
            SelectVirtual();
            return;
        }
        // dmPaperSize is a signed 16-bit field. Going through WORD keeps ids above 32767 positive,
        // so they match the unsigned values in PaperIDs.
        PaperSize = static_cast<WORD>(Lock.Mode->dmPaperSize);
        HDC DC = FPrinter->GetHandle();
        const double DpiX = GetDeviceCaps(DC, LOGPIXELSX), DpiY = GetDeviceCaps(DC, LOGPIXELSY);
        if (DpiX <= 0 || DpiY <= 0) throw EPrinter("Printer selected is not valid");
        // Device pixels over DPI are inches: 4960 pixels at 600 DPI give 8.267 inches, or 2100
        // tenths of a millimetre.
        PaperWidth = static_cast<Integer>(Round(GetDeviceCaps(DC, PHYSICALWIDTH) / DpiX * TenthsPerInch));
        PaperHeight = static_cast<Integer>(Round(GetDeviceCaps(DC, PHYSICALHEIGHT) / DpiY * TenthsPerInch));

        PaperIDs.fill(0);
        // DeviceCapabilities answers -1 on failure, which the clamp turns into an empty list.
        PaperCount = std::clamp(DeviceCapabilitiesA(Device, Port, DC_PAPERS, nullptr, Lock.Mode), 0, MaxPapers);
        // Sized for the full announced count, not the clamped one: the call that fills it takes no
        // buffer length and writes every id.
        std::vector<WORD> Ids(static_cast<std::size_t>(std::max(0, DeviceCapabilitiesA(Device, Port, DC_PAPERS,
                                                                                       nullptr, Lock.Mode))));
        if (!Ids.empty()) DeviceCapabilitiesA(Device, Port, DC_PAPERS, reinterpret_cast<LPSTR>(Ids.data()), Lock.Mode);
        PaperCount = std::min<Integer>(PaperCount, static_cast<Integer>(Ids.size()));
        for (Integer I = 0; I < PaperCount; ++I)
            PaperIDs[static_cast<std::size_t>(I)] = Ids[static_cast<std::size_t>(I)];
        std::vector<char> Names(Ids.size() * PaperNameChars + 1, 0);
        if (!Ids.empty()) DeviceCapabilitiesA(Device, Port, DC_PAPERNAMES, Names.data(), Lock.Mode);
        PaperNames->Clear();
        for (Integer I = 0; I < PaperCount; ++I) {
            // Names lie in slots of fixed width, and one that fills its slot has no terminator,
            // hence the bounded length.
            const char* Slot = Names.data() + static_cast<std::size_t>(I) * PaperNameChars;
            PaperNames->Add(AnsiString(Slot, strnlen(Slot, PaperNameChars)));
        }

        Bin = Lock.Mode->dmDefaultSource;
        const Integer Bins = std::max(0, DeviceCapabilitiesA(Device, Port, DC_BINS, nullptr, Lock.Mode));
        std::vector<WORD> BinIds(static_cast<std::size_t>(Bins));
        std::vector<char> BinTexts(static_cast<std::size_t>(Bins) * BinNameChars + 1, 0);
        if (Bins) {
            DeviceCapabilitiesA(Device, Port, DC_BINS, reinterpret_cast<LPSTR>(BinIds.data()), Lock.Mode);
            DeviceCapabilitiesA(Device, Port, DC_BINNAMES, BinTexts.data(), Lock.Mode);
        }
        const Integer Kept = std::min<Integer>(Bins, MaxBins);
        BinNames->Clear();
        BinNames->Add(LoadReportString(TextDefaultBin));
        BinIDs.fill(0);
        // The low 16 bits of bin -1, so GetBinIndex(-1) finds this first row.
        BinIDs[0] = 0xFFFF;
        for (Integer I = 0; I < Kept; ++I) {
            BinIDs[static_cast<std::size_t>(I) + 1] = BinIds[static_cast<std::size_t>(I)];
            const char* Slot = BinTexts.data() + static_cast<std::size_t>(I) * BinNameChars;
            BinNames->Add(AnsiString(Slot, strnlen(Slot, BinNameChars)));
        }
        // Counts the default entry as well as the printer's own bins.
        BinCount = Kept + 1;
        Orientation = Lock.Mode->dmOrientation == DMORIENT_PORTRAIT ? 0 : 1;
    } catch (const Exception&) {
        SelectVirtual();
    }
}

// For a system printer, writes the paper fields into its device mode, hands that back and rereads
// the result. For the virtual printer, refills the paper list from PaperTable and looks up the
// size.
void TfrPrinter::ApplyPaperSettings() {
    if (!IsVirtual()) {
        // Without the platform's printer there is nothing to write into.
        if (!FPrinter) {
            ReadPrinterSettings();
            return;
        }
        FPrinter->GetPrinter(Device, Driver, Port, DeviceMode);
        {
            // The inner block ends the lock before the handle goes to the platform's printer.
            TDevModeLock Lock(DeviceMode);
            if (!Lock.Mode) {
                SelectVirtual();
                return;
            }
            DEVMODEA& M = *Lock.Mode;
            if (PaperSize == frCustomPaper) {
                M.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
                // The field is a signed 16-bit number, so lengths stop at 32767 tenths, about 3.28
                // m, instead of wrapping to a negative value.
                M.dmPaperLength = static_cast<SHORT>(std::clamp<Integer>(PaperHeight, 0, 0x7FFF));
                M.dmPaperWidth = static_cast<SHORT>(std::clamp<Integer>(PaperWidth, 0, 0x7FFF));
            } else {
                // With these flags cleared, the driver takes the size from the paper number and
                // not from lengths left by an earlier custom page.
                M.dmFields &= ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
            }
            // Paper number, orientation, copies and bin are written only where the driver has
            // marked the field as used.
            if (M.dmFields & DM_PAPERSIZE) M.dmPaperSize = static_cast<SHORT>(PaperSize);
            if (M.dmFields & DM_ORIENTATION)
                M.dmOrientation = Orientation == 0 ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
            if (M.dmFields & DM_COPIES) M.dmCopies = 1;
            // Bin -1 and 65535 share the low bits 0xFFFF; both leave the printer's current source
            // alone.
            if ((M.dmFields & DM_DEFAULTSOURCE) && (Bin & 0xFFFF) != 0xFFFF) M.dmDefaultSource = static_cast<SHORT>(Bin);
        }
        FPrinter->SetPrinter(Device, Driver, Port, DeviceMode);
        // The fields now hold what the printer reports, which may differ from what was asked for.
        ReadPrinterSettings();
        return;
    }
    PaperNames->Clear();
    for (Integer I = 0; I < PAPERCOUNT; ++I) {
        const TPaperInfo& P = PaperTable[static_cast<std::size_t>(I)];
        PaperNames->Add(P.Name);
        PaperIDs[static_cast<std::size_t>(I)] = static_cast<std::uint16_t>(P.Typ);
        // A custom page keeps the width and height the caller set, and so does an id the table
        // lacks. A known paper is turned to the orientation: id 9 in landscape becomes 2970 by
        // 2100.
        if (PaperSize != frCustomPaper && PaperSize == P.Typ) {
            PaperWidth = Orientation == 0 ? P.X : P.Y;
            PaperHeight = Orientation == 0 ? P.Y : P.X;
        }
    }
    PaperCount = PAPERCOUNT;
}

// For a standard paper the width and height are ignored, since the id fixes them; for a custom one
// the bin is ignored. A requested default bin matches whatever bin is set.
bool TfrPrinter::IsEqual(Integer pgSize, Integer pgWidth, Integer pgHeight, Integer pgBin, Byte pgOr) const {
    if (pgSize != PaperSize) return false;
    // Sizes come from files unchecked: their difference may not fit an integer.
    auto Near = [](Integer A, Integer B) { return std::abs(Int64(A) - Int64(B)) <= 1; };
    // One tenth of a millimetre of rounding is allowed: 2100 matches 2101 but not 2102.
    if (pgSize == frCustomPaper)
        return Near(pgWidth, PaperWidth) && Near(pgHeight, PaperHeight) && pgOr == Orientation;
    return pgOr == Orientation && (pgBin == Bin || (pgBin & 0xFFFF) == 0xFFFF);
}

void TfrPrinter::SetPrinterInfo(Integer pgSize, Integer pgWidth, Integer pgHeight, Integer pgBin, Byte pgOr,
                                bool Force) {
    // The paper cannot change while a job is printing; the request is dropped, even with Force.
    if (FPrinter && FPrinter->GetPrinting()) return;
    // Spares the round trip through the driver when the page needs nothing new.
    if (!Force && IsEqual(pgSize, pgWidth, pgHeight, pgBin, pgOr)) return;
    PaperSize = pgSize;
    PaperWidth = pgWidth;
    PaperHeight = pgHeight;
    Orientation = pgOr;
    Bin = pgBin;
    ApplyPaperSettings();
}

// For the virtual printer the Dev fields are left as the caller passed them, as there is no device
// to measure.
void TfrPrinter::FillPrnInfo(TfrPageMetrics& M) {
    if (IsVirtual()) {
        M.PageWidth = ToPixels(PaperWidth, TenthsPerInch);
        M.PageHeight = ToPixels(PaperHeight, TenthsPerInch);
        M.OffsetX = M.OffsetY = ToPixels(VirtualOffsetTenths, TenthsPerInch);
        // An upright A4 sheet is 758 wide with offsets of 18, which leaves 758 - 36 = 722.
        M.PrintableWidth = M.PageWidth - 2 * M.OffsetX;
        M.PrintableHeight = M.PageHeight - 2 * M.OffsetY;
        return;
    }
    HDC DC = FPrinter->GetHandle();
    double DpiX = GetDeviceCaps(DC, LOGPIXELSX), DpiY = GetDeviceCaps(DC, LOGPIXELSY);
    if (DpiX <= 0 || DpiY <= 0) throw EPrinter("Printer selected is not valid");
    M.DevPageWidth = GetDeviceCaps(DC, PHYSICALWIDTH);
    // Each axis is scaled by its own DPI, as the two may differ: 4960 pixels at 600 DPI become
    // 757.
    M.PageWidth = ToPixels(M.DevPageWidth, DpiX);
    M.DevPageHeight = GetDeviceCaps(DC, PHYSICALHEIGHT);
    M.PageHeight = ToPixels(M.DevPageHeight, DpiY);
    M.DevOffsetX = GetDeviceCaps(DC, PHYSICALOFFSETX);
    M.OffsetX = ToPixels(M.DevOffsetX, DpiX);
    M.DevOffsetY = GetDeviceCaps(DC, PHYSICALOFFSETY);
    M.OffsetY = ToPixels(M.DevOffsetY, DpiY);
    M.DevPrintableWidth = FPrinter->GetPageWidth();
    M.PrintableWidth = ToPixels(M.DevPrintableWidth, DpiX);
    M.DevPrintableHeight = FPrinter->GetPageHeight();
    M.PrintableHeight = ToPixels(M.DevPrintableHeight, DpiY);
}

Integer TfrPrinter::GetPaperSizeIndex(Integer Id) const {
    for (Integer I = 0; I < PaperCount; ++I)
        if (PaperIDs[static_cast<std::size_t>(I)] == Id) return I;
    // In the virtual printer's list the last row is the custom paper. An empty list gives -1, so
    // check before indexing.
    return PaperCount - 1;
}

Integer TfrPrinter::GetBinIndex(Integer Id) const {
    // Id is cut to 16 bits like the stored values, so -1 and 65535 both find the default bin.
    for (Integer I = 0; I < BinCount; ++I)
        if (BinIDs[static_cast<std::size_t>(I)] == static_cast<std::uint16_t>(Id)) return I;
    return 0;
}

// The dialog edits a copy of the device mode, which replaces the current one only on OK. PaperSize
// and the other fields are not reread here; Refresh does that.
void TfrPrinter::ShowProperties() {
    if (!FPrinter || IsVirtual()) return;
    FPrinter->GetPrinter(Device, Driver, Port, DeviceMode);
    HGLOBAL Copy = CopyGlobalMemory(DeviceMode);
    if (!Copy) return;
    LONG Result = -1;
    {
        TDevModeLock Lock(Copy);
        HANDLE_PRINTER Handle = nullptr;
        if (Lock.Mode && OpenPrinterA(Device, &Handle, nullptr)) {
            HWND Owner = Application ? Application->GetHandle() : nullptr;
            Result = DocumentPropertiesA(Owner, Handle, Device, Lock.Mode, Lock.Mode,
                                         DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
            ClosePrinter(Handle);
        }
    }
    // Anything but OK (cancelled, or no printer) leaves the device mode as it was.
    if (Result != 1) {
        GlobalFree(Copy);
        return;
    }
    // The copy is handed over and not freed here. DeviceMode follows, so both sides refer to the
    // same block.
    FPrinter->SetPrinter(Device, Driver, Port, Copy);
    DeviceMode = Copy;
}

HGLOBAL CopyGlobalMemory(HGLOBAL Mem) {
    if (!Mem) return nullptr;
    const std::size_t Size = GlobalSize(Mem);
    HGLOBAL Copy = Size ? GlobalAlloc(GHND, Size) : nullptr;
    if (!Copy) return nullptr;
    const void* From = GlobalLock(Mem);
    void* To = GlobalLock(Copy);
    if (From && To) std::memcpy(To, From, Size);
    if (From) GlobalUnlock(Mem);
    if (To) GlobalUnlock(Copy);
    // If either lock failed nothing was copied, and the caller must not receive a block of zeros
    // as if it were a device mode.
    if (!From || !To) {
        GlobalFree(Copy);
        return nullptr;
    }
    return Copy;
}

// An Exception in here does not reach the caller, and ReportPrinter stays null if its construction
// fails.
void InitReportPrinter() {
    try {
        ReportPrinter = new TfrPrinter;
        ReportPrinter->SetPrinter(Printer());
        if (ReportPrinter->DeviceMode) {
            DefaultPaperSize = ReportPrinter->PaperSize;
        } else {
            try {
                ReportPrinter->SetPrinterIndex(ReportPrinter->VirtualPrinterIndex());
                // No real paper has this id, so IsEqual fails for the first page and its paper is
                // applied.
                ReportPrinter->PaperSize = -1;
            } catch (const Exception&) {
                // The virtual printer cannot fail; the library comes up regardless.
            }
            DefaultPaperSize = -1;
        }
    } catch (const Exception&) {
        // A printer that fails at start-up leaves the library without one.
    }
    PrinterReady = true;
}

// PaperTable is static and outlives the printer, so its names are emptied separately.
void DoneReportPrinter() {
    delete ReportPrinter;
    ReportPrinter = nullptr;
    for (TPaperInfo& P : PaperTable)
        P.Name = AnsiString();
    PrinterReady = false;
}
