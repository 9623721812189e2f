// The page setup dialog and the printer properties prompt (see PrintDialogs.h).
#include "platform/vcl/PrintDialogs.h"

#include "platform/os/GlobalMemory.h"
#include "platform/vcl/Printers.h"
#include "platform/win/WinSpool.h"

#include <cstring>
#include <string>

namespace {

// Paper and bin numbers pass through WORD because the device mode holds them as signed 16-bit
// values: number 40000 is stored as -25536 and has to come out as 40000 again. An orientation
// other than landscape counts as portrait, 1.
TPrintSetup SetupOf(const char* Device, const TPrinterCaps& Caps, const DEVMODEA& Mode) {
    TPrintSetup S;
    S.Device = Device;
    for (const TPrinterPaper& P : Caps.Papers)
        S.Papers.emplace_back(P.Id, P.Name);
    for (const TPrinterBin& B : Caps.Bins)
        S.Bins.emplace_back(B.Id, B.Name);
    S.PaperSize = static_cast<WORD>(Mode.dmPaperSize);
    S.Orientation = Mode.dmOrientation == DMORIENT_LANDSCAPE ? 2 : 1;
    S.Copies = Mode.dmCopies;
    S.Bin = static_cast<WORD>(Mode.dmDefaultSource);
    return S;
}

// The reverse of SetupOf for the four values a user can change; the other members of Mode,
// dmFields among them, stay as they were.
void TakeSetup(const TPrintSetup& S, DEVMODEA& Mode) {
    Mode.dmPaperSize = static_cast<SHORT>(S.PaperSize);
    Mode.dmOrientation = S.Orientation == 2 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    Mode.dmCopies = static_cast<SHORT>(S.Copies);
    Mode.dmDefaultSource = static_cast<SHORT>(S.Bin);
}

// A device-names block for the three names.
HGLOBAL NewDevNames(const std::string& Driver, const std::string& Device, const std::string& Port) {
    const std::size_t Head = sizeof(DEVNAMES);
    // The 3 is for the closing zeros. Driver "PDF" with device and port "Office" takes 8 + 3 + 6 +
    // 6 + 3 = 26 bytes, with the names at offsets 8, 12 and 19.
    const std::size_t Size = Head + Driver.size() + Device.size() + Port.size() + 3;
    // The offsets are 16-bit, so a block they could not span is refused.
    if (Size > 0xFFFF) return nullptr;
    HGLOBAL H = GlobalAlloc(GHND, Size);
    auto* Bytes = static_cast<char*>(GlobalLock(H));
    if (!Bytes) {
        GlobalFree(H);
        return nullptr;
    }
    auto* Names = reinterpret_cast<DEVNAMES*>(Bytes);
    std::size_t At = Head;
    // Copies one name with its closing zero, moves At past it and returns where the name began;
    // the order of the calls is the order of the names in the block.
    auto Put = [&](const std::string& S) {
        const auto Offset = static_cast<WORD>(At);
        std::memcpy(Bytes + At, S.c_str(), S.size() + 1);
        At += S.size() + 1;
        return Offset;
    };
    Names->wDriverOffset = Put(Driver);
    Names->wDeviceOffset = Put(Device);
    Names->wOutputOffset = Put(Port);
    Names->wDefault = 0;
    GlobalUnlock(H);
    return H;
}

} // namespace

void InstallPrinterPropertiesPrompt() {
    SetPrinterPropertiesPrompt([](HWND, const TPrinterCaps& Caps, DEVMODEA& Mode) {
        TDialogRequest R;
        R.Kind = dkPrinterProperties;
        R.Title = AnsiString(Mode.dmDeviceName) + " Properties";
        R.PrintSetup = SetupOf(Mode.dmDeviceName, Caps, Mode);
        TDialogAnswer A = RunDialog(R);
        // Mode is written only on OK, so a cancelled prompt leaves the caller's device mode alone.
        if (A.Result != IDOK) return false;
        TakeSetup(A.PrintSetup, Mode);
        return true;
    });
}

BOOL PageSetupDlgA(PAGESETUPDLGA* Setup) {
    if (!Setup || Setup->lStructSize != PageSetupRecordSize) return FALSE;
    char Device[128], Driver[128], Port[128];
    HGLOBAL Selected = nullptr;
    // Selected is the printer object's own block: it may be read here but must be neither freed
    // nor handed to the caller.
    Printer()->GetPrinter(Device, Driver, Port, Selected);
    TPrinterCaps Caps;
    if (!Selected || !PrinterCaps(Device, Caps)) return FALSE;
    DEVMODEA Mode;
    DefaultDevMode(Caps, Device, Mode);
    HGLOBAL Given = Setup->hDevMode ? Setup->hDevMode : Selected;
    // A block too small for a device mode is passed over, and the dialog then opens with the
    // printer's defaults.
    if (GlobalSize(Given) >= sizeof(DEVMODEA)) {
        if (auto* M = static_cast<DEVMODEA*>(GlobalLock(Given))) {
            MergeDevMode(Caps, *M, Mode);
            GlobalUnlock(Given);
        }
    }
    TDialogRequest R;
    R.Kind = dkPageSetup;
    R.Title = "Page Setup";
    R.PrintSetup = SetupOf(Device, Caps, Mode);
    // Margins go to the dialog and back as the numbers the caller gave, with no conversion.
    if (Setup->Flags & PSD_MARGINS) {
        R.PrintSetup.MarginLeft = Setup->rtMargin.Left;
        R.PrintSetup.MarginTop = Setup->rtMargin.Top;
        R.PrintSetup.MarginRight = Setup->rtMargin.Right;
        R.PrintSetup.MarginBottom = Setup->rtMargin.Bottom;
    }
    TDialogAnswer A = RunDialog(R);
    if (A.Result != IDOK) return FALSE;
    DEVMODEA Chosen = Mode;
    TakeSetup(A.PrintSetup, Chosen);
    // The answer goes through the same merge as the given block did, instead of being copied to
    // the caller directly.
    MergeDevMode(Caps, Chosen, Mode);
    // Without a block from the caller a new one is made, even though Selected exists, because the
    // caller frees what it gets.
    HGLOBAL Out = Setup->hDevMode ? Setup->hDevMode : GlobalAlloc(GHND, sizeof(DEVMODEA));
    if (GlobalSize(Out) < sizeof(DEVMODEA)) return FALSE;
    auto* M = static_cast<DEVMODEA*>(GlobalLock(Out));
    if (!M) return FALSE;
    *M = Mode;
    GlobalUnlock(Out);
    Setup->hDevMode = Out;
    // The caller's old names handle is dead from here on. The new one may be null, when
    // NewDevNames cannot make a block.
    if (Setup->hDevNames) GlobalFree(Setup->hDevNames);
    Setup->hDevNames = NewDevNames(Driver, Device, Port);
    if (const TPrinterPaper* P = PaperOf(Caps, Mode)) {
        // Paper sizes are listed upright, so landscape swaps the sides: 2100 x 2970 tenths becomes
        // 29700 x 21000 hundredths.
        const bool Landscape = Mode.dmOrientation == DMORIENT_LANDSCAPE;
        // Tenths of a millimetre to hundredths.
        Setup->ptPaperSize = {(Landscape ? P->Height : P->Width) * 10, (Landscape ? P->Width : P->Height) * 10};
    }
    if (Setup->Flags & PSD_MARGINS)
        Setup->rtMargin = {A.PrintSetup.MarginLeft, A.PrintSetup.MarginTop, A.PrintSetup.MarginRight,
                           A.PrintSetup.MarginBottom};
    return TRUE;
}
