// Device modes, capabilities and document properties over the scheduler's
// destinations (see WinSpool.h).
#include "platform/win/WinSpool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace {

// Turns what the scheduler reports about a printer into paper, bin and resolution tables, and
// answers Windows-style spooler calls from them. PrinterCaps looks a name up in a shared,
// mutex-guarded cache; on a miss it describes the printer and has BuildPrinterCaps filter and
// number the sheets and sources. Device modes start from DefaultDevMode, and MergeDevMode lays a
// caller's or dialog's choices over them, keeping just those the tables support. PaperOf and
// PageOf then translate a mode back into a sheet and its pixel geometry. The capability, open and
// properties calls all go through PrinterCaps first, so an unknown printer fails there.
constexpr double TenthsPerPoint = 254.0 / 72.0;
// Five metres: no sheet a printer takes is larger.
constexpr double LargestPoints = 5000 / 25.4 * 72;
constexpr int HighestDpi = 9600;
// Size tolerance when a paper is recognised by its size (tenths of a millimetre).
constexpr int SizeTolerance = 4;
// Above the highest id in the table below, so a number handed out from here on can't equal a
// standard one.
constexpr WORD FirstOwnPaperId = 257;

// The system's paper ids with their standard keywords (where there is one)
// and portrait sizes in tenths of a millimetre.
struct TStandardPaper {
    WORD Id;
    const char* Keyword;
    int Width, Height;
};
// Order matters: the size search takes the first free entry that fits, so a 2159 x 2794 sheet
// without a known keyword becomes 1 before 2 or 18 is tried.
constexpr TStandardPaper StandardPapers[] = {
    {1, "Letter", 2159, 2794},     {2, "LetterSmall", 2159, 2794}, {3, "Tabloid", 2794, 4318},
    {4, "Ledger", 4318, 2794},     {5, "Legal", 2159, 3556},       {6, "Statement", 1397, 2159},
    {7, "Executive", 1842, 2667},  {8, "A3", 2970, 4200},          {9, "A4", 2100, 2970},
    {10, "A4Small", 2100, 2970},   {11, "A5", 1480, 2100},         {12, "B4", 2500, 3540},
    {13, "B5", 1820, 2570},        {14, "Folio", 2159, 3302},      {15, "Quarto", 2150, 2750},
    {16, "10x14", 2540, 3556},     {17, "11x17", 2794, 4318},      {18, "Note", 2159, 2794},
    {19, "Env9", 984, 2254},       {20, "Env10", 1048, 2413},      {21, "Env11", 1143, 2635},
    {22, "Env12", 1207, 2794},     {23, "Env14", 1270, 2921},      {24, "ARCHC", 4318, 5588},
    {25, "ARCHD", 5588, 8636},     {26, "ARCHE", 8636, 11176},     {27, "EnvDL", 1100, 2200},
    {28, "EnvC5", 1620, 2290},     {29, "EnvC3", 3240, 4580},      {30, "EnvC4", 2290, 3240},
    {31, "EnvC6", 1140, 1620},     {32, "EnvC65", 1140, 2290},     {33, "EnvB4", 2500, 3530},
    {34, "EnvB5", 1760, 2500},     {35, "EnvB6", 1760, 1250},      {36, "EnvItaly", 1100, 2300},
    {37, "EnvMonarch", 984, 1905}, {38, "EnvPersonal", 920, 1651}, {39, "FanFoldUS", 3778, 2794},
    {40, "FanFoldGerman", 2159, 3048}, {41, "FanFoldGermanLegal", 2159, 3302}, {42, "ISOB4", 2500, 3530},
    {43, "Postcard", 1000, 1480},  {44, "9x11", 2286, 2794},       {45, "10x11", 2540, 2794},
    {46, "15x11", 3810, 2794},     {47, "EnvInvite", 2200, 2200},  {50, "LetterExtra", 2355, 3048},
    {51, "LegalExtra", 2355, 3810}, {52, "TabloidExtra", 2969, 4572}, {53, "A4Extra", 2354, 3223},
    {54, "LetterTransverse", 2101, 2794}, {55, "A4Transverse", 2100, 2970},
    {56, "LetterExtraTransverse", 2355, 3048}, {57, "SuperA", 2270, 3560}, {58, "SuperB", 3050, 4870},
    {59, "LetterPlus", 2159, 3223}, {60, "A4Plus", 2100, 3300},    {61, "A5Transverse", 1480, 2100},
    {62, "B5Transverse", 1820, 2570}, {63, "A3Extra", 3220, 4450}, {64, "A5Extra", 1740, 2350},
    {65, "ISOB5Extra", 2010, 2760}, {66, "A2", 4200, 5940},        {67, "A3Transverse", 2970, 4200},
    {68, "A3ExtraTransverse", 3220, 4450},
};

// Media sources by their usual keywords and the system's bin ids; any
// other source gets an id from DMBIN_USER + 1 on, in announced order.
struct TStandardBin {
    const char* Keyword;
    WORD Id;
};
// Two keywords may share an id. When one printer announces both, the second finds the id in use
// and gets a number of its own instead.
constexpr TStandardBin StandardBins[] = {
    {"Upper", 1},         {"OnlyOne", 1},       {"Lower", 2},          {"Middle", 3},
    {"Manual", 4},        {"Envelope", 5},      {"ManualEnvelope", 6}, {"EnvManual", 6},
    {"Auto", 7},          {"AutoSelect", 7},    {"Tractor", 8},        {"SmallFormat", 9},
    {"LargeFormat", 10},  {"LargeCapacity", 11}, {"Cassette", 14},     {"FormSource", 15},
};

std::string Cut(const std::string& S, std::size_t Chars) {
    return S.size() > Chars ? S.substr(0, Chars) : S;
}

bool Finite(double V) {
    return std::isfinite(V);
}

// Tries the exact keyword first, then the size, then a fresh number, skipping ids already in Taken
// so that each sheet of a printer keeps a distinct id. For example, 595 x 842 points becomes 2099
// x 2970 tenths, which is within tolerance of A4 and gives 9, or 10 if 9 is taken. Width and
// height are compared as they stand, so a sheet given sideways doesn't match its portrait entry.
// The caller adds the result to Taken.
WORD PaperIdFor(const TSpoolerPaper& P, int Width, int Height, std::vector<WORD>& Taken, WORD& NextOwn) {
    auto Free = [&](WORD Id) { return std::find(Taken.begin(), Taken.end(), Id) == Taken.end(); };
    for (const TStandardPaper& S : StandardPapers)
        if (P.Keyword == S.Keyword && Free(S.Id)) return S.Id;
    for (const TStandardPaper& S : StandardPapers)
        if (std::abs(S.Width - Width) <= SizeTolerance && std::abs(S.Height - Height) <= SizeTolerance &&
            Free(S.Id))
            return S.Id;
    return NextOwn++;
}

int Round(double V) {
    return static_cast<int>(std::nearbyint(V));
}

// Guards every use of Cache(). Both are function-local statics, so they are created on first use
// and don't depend on the initialisation order of other files.
std::mutex& CacheLock() {
    static std::mutex M;
    return M;
}
std::map<std::string, TPrinterCaps>& Cache() {
    static std::map<std::string, TPrinterCaps> C;
    return C;
}

TPrinterPropertiesPrompt& Prompt() {
    static TPrinterPropertiesPrompt P;
    return P;
}

// An open printer: its name.
struct TOpenPrinter {
    std::string Name;
};

} // namespace

// Returns false when the resolution is out of range or no usable sheet remains; Caps may then be
// partly filled. A printer without sources is still accepted. Unusable sheets are skipped one by
// one rather than failing the printer.
bool BuildPrinterCaps(const TSpoolerPrinter& A, TPrinterCaps& Caps) {
    Caps = TPrinterCaps();
    if (A.XDpi < 1 || A.XDpi > HighestDpi || A.YDpi < 1 || A.YDpi > HighestDpi) return false;
    Caps.XDpi = A.XDpi;
    Caps.YDpi = A.YDpi;
    std::vector<WORD> Taken;
    WORD NextOwn = FirstOwnPaperId;
    for (const TSpoolerPaper& P : A.Papers) {
        // Must come before the range checks: comparisons with NaN are false, so a NaN would slip
        // through them and reach the conversion to int.
        if (!Finite(P.Width) || !Finite(P.Length) || !Finite(P.Left) || !Finite(P.Bottom) || !Finite(P.Right) ||
            !Finite(P.Top))
            continue;
        if (P.Width <= 0 || P.Length <= 0 || P.Width > LargestPoints || P.Length > LargestPoints) continue;
        // The four values are edge positions measured from the sheet's lower left corner, not
        // margins. The printable box has to lie inside the sheet and have a positive area.
        if (P.Left < 0 || P.Bottom < 0 || P.Right > P.Width || P.Top > P.Length || P.Left >= P.Right ||
            P.Bottom >= P.Top)
            continue;
        // Stops before the 16-bit counter can wrap to 0, which stands for "no default paper"
        // below. The remaining sheets are dropped.
        if (NextOwn == 0xFFFF) break;
        TPrinterPaper Out;
        Out.Width = Round(P.Width * TenthsPerPoint);
        Out.Height = Round(P.Length * TenthsPerPoint);
        // A sheet narrower than a tenth of a millimetre has no size to print on.
        if (Out.Width < 1 || Out.Height < 1) continue;
        Out.Id = PaperIdFor(P, Out.Width, Out.Height, Taken, NextOwn);
        Taken.push_back(Out.Id);
        Out.Keyword = P.Keyword;
        // One character less than the slot size leaves room for the terminating zero when
        // DeviceCapabilitiesA copies the name out.
        Out.Name = Cut(P.Text.empty() ? P.Keyword : P.Text, PaperNameChars - 1);
        Out.WidthPt = P.Width;
        Out.LengthPt = P.Length;
        Out.MarginLeft = P.Left;
        Out.MarginBottom = P.Bottom;
        // Turns an edge position into a margin: on a 612 point wide sheet a right edge at 594
        // gives 18.
        Out.MarginRight = P.Width - P.Right;
        Out.MarginTop = P.Length - P.Top;
        if (P.Keyword == A.DefaultPaper) Caps.DefaultPaper = Out.Id;
        Caps.Papers.push_back(std::move(Out));
    }
    if (Caps.Papers.empty()) return false;
    // The default may be missing or may have been skipped above as unusable, so the first accepted
    // sheet stands in. Zero can mean "not set" because no sheet ever gets that id.
    if (!Caps.DefaultPaper) Caps.DefaultPaper = Caps.Papers.front().Id;
    WORD NextBin = DMBIN_USER + 1;
    for (const TSpoolerSource& S : A.Sources) {
        TPrinterBin B;
        B.Keyword = S.Keyword;
        B.Name = Cut(S.Text.empty() ? S.Keyword : S.Text, BinNameChars - 1);
        for (const TStandardBin& K : StandardBins)
            if (S.Keyword == K.Keyword) B.Id = K.Id;
        bool Taken = std::any_of(Caps.Bins.begin(), Caps.Bins.end(), [&](const TPrinterBin& O) { return O.Id == B.Id; });
        if (!B.Id || Taken) {
            // Ids stay below 0x7FFF so that they fit the signed dmDefaultSource field without
            // turning negative.
            if (NextBin == 0x7FFF) break;
            B.Id = NextBin++;
        }
        if (S.Keyword == A.DefaultSource) Caps.DefaultBin = B.Id;
        Caps.Bins.push_back(std::move(B));
    }
    if (!Caps.Bins.empty() && !Caps.DefaultBin) Caps.DefaultBin = Caps.Bins.front().Id;
    return true;
}

// Expects Caps from a successful BuildPrinterCaps. DM_DEFAULTSOURCE is set just for printers with
// bins, so the field flags tell which settings mean something.
void DefaultDevMode(const TPrinterCaps& Caps, const char* Device, DEVMODEA& M) {
    std::memset(&M, 0, sizeof(M));
    // The structure was zeroed above, so copying at most CCHDEVICENAME - 1 characters always
    // leaves a terminator.
    if (Device) std::strncpy(M.dmDeviceName, Device, CCHDEVICENAME - 1);
    M.dmSpecVersion = 0x0401;
    M.dmSize = sizeof(DEVMODEA);
    M.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION;
    M.dmOrientation = DMORIENT_PORTRAIT;
    // Set before the PaperOf call, which finds the sheet through this field.
    M.dmPaperSize = static_cast<SHORT>(Caps.DefaultPaper);
    if (const TPrinterPaper* P = PaperOf(Caps, M)) {
        // Accepted sheets can reach 50000 tenths of a millimetre, more than a SHORT holds, so
        // larger sizes saturate at 32767. PageOf works from the sheet's own points and isn't
        // affected.
        M.dmPaperWidth = static_cast<SHORT>(std::min(P->Width, 0x7FFF));
        M.dmPaperLength = static_cast<SHORT>(std::min(P->Height, 0x7FFF));
    }
    M.dmScale = 100;
    M.dmCopies = 1;
    if (!Caps.Bins.empty()) {
        M.dmFields |= DM_DEFAULTSOURCE;
        M.dmDefaultSource = static_cast<SHORT>(Caps.DefaultBin);
    }
    M.dmPrintQuality = static_cast<SHORT>(Caps.XDpi);
    M.dmYResolution = static_cast<SHORT>(Caps.YDpi);
}

// Out must already hold a complete mode. A setting is taken over if its flag is set in In and the
// printer supports it; otherwise Out keeps its value. Resolution, scale and Out's own dmFields are
// never changed.
void MergeDevMode(const TPrinterCaps& Caps, const DEVMODEA& In, DEVMODEA& Out) {
    // The cast to WORD matters for ids above 32767, which are stored in the signed field as
    // negative numbers and would otherwise never compare equal.
    if ((In.dmFields & DM_PAPERSIZE) &&
        std::any_of(Caps.Papers.begin(), Caps.Papers.end(),
                    [&](const TPrinterPaper& P) { return P.Id == static_cast<WORD>(In.dmPaperSize); })) {
        Out.dmPaperSize = In.dmPaperSize;
        if (const TPrinterPaper* P = PaperOf(Caps, Out)) {
            Out.dmPaperWidth = static_cast<SHORT>(std::min(P->Width, 0x7FFF));
            Out.dmPaperLength = static_cast<SHORT>(std::min(P->Height, 0x7FFF));
        }
    }
    if ((In.dmFields & DM_ORIENTATION) &&
        (In.dmOrientation == DMORIENT_PORTRAIT || In.dmOrientation == DMORIENT_LANDSCAPE))
        Out.dmOrientation = In.dmOrientation;
    // Copies are clamped rather than rejected: 0 or -3 becomes 1.
    if (In.dmFields & DM_COPIES) Out.dmCopies = static_cast<SHORT>(std::clamp<int>(In.dmCopies, 1, 9999));
    if ((In.dmFields & DM_DEFAULTSOURCE) &&
        std::any_of(Caps.Bins.begin(), Caps.Bins.end(),
                    [&](const TPrinterBin& B) { return B.Id == static_cast<WORD>(In.dmDefaultSource); }))
        Out.dmDefaultSource = In.dmDefaultSource;
}

// Falls back from the mode's sheet to the default one, then to the first, and gives null just for
// an empty list. The pointer refers into Caps.Papers and is valid only as long as that list is
// left alone.
const TPrinterPaper* PaperOf(const TPrinterCaps& Caps, const DEVMODEA& Mode) {
    const TPrinterPaper* Default = nullptr;
    for (const TPrinterPaper& P : Caps.Papers) {
        if (P.Id == static_cast<WORD>(Mode.dmPaperSize)) return &P;
        if (P.Id == Caps.DefaultPaper) Default = &P;
    }
    return Default ? Default : (Caps.Papers.empty() ? nullptr : &Caps.Papers.front());
}

// Works in points and converts to pixels last, with separate horizontal and vertical factors.
// Letter at 600 dpi with 18 point margins gives a 5100 x 6600 page, an offset of 150 and a print
// width of 4800. Returns false if any page or print dimension rounds to nothing.
bool PageOf(const TPrinterCaps& Caps, const DEVMODEA& Mode, TPrinterPage& Page) {
    Page = TPrinterPage();
    const TPrinterPaper* P = PaperOf(Caps, Mode);
    if (!P || Caps.XDpi < 1 || Caps.YDpi < 1) return false;
    const bool Landscape = Mode.dmOrientation == DMORIENT_LANDSCAPE;
    // Turned a quarter to the left: the portrait bottom edge becomes the left one.
    const double W = Landscape ? P->LengthPt : P->WidthPt, H = Landscape ? P->WidthPt : P->LengthPt;
    // The margins turn together with the sheet: bottom, left, top and right become left, top,
    // right and bottom. Changing one of these four lines alone would shift the printable area.
    const double Left = Landscape ? P->MarginBottom : P->MarginLeft;
    const double Top = Landscape ? P->MarginLeft : P->MarginTop;
    const double Right = Landscape ? P->MarginTop : P->MarginRight;
    const double Bottom = Landscape ? P->MarginRight : P->MarginBottom;
    const double KX = Caps.XDpi / 72.0, KY = Caps.YDpi / 72.0;
    // Limits each side to 100000 pixels. A five metre sheet at 9600 dpi passes BuildPrinterCaps
    // but would be about 1.9 million pixels long.
    if (W * KX > 1e5 || H * KY > 1e5) return false;
    Page.Dpi = Caps.XDpi;
    Page.YDpi = Caps.YDpi;
    Page.Width = Round(W * KX);
    Page.Height = Round(H * KY);
    Page.OffsetX = Round(Left * KX);
    Page.OffsetY = Round(Top * KY);
    Page.PrintWidth = Round((W - Left - Right) * KX);
    Page.PrintHeight = Round((H - Top - Bottom) * KY);
    return Page.Width > 0 && Page.Height > 0 && Page.PrintWidth > 0 && Page.PrintHeight > 0;
}

// Failures aren't cached, so a printer that couldn't be described is asked for again on the next
// call.
bool PrinterCaps(const char* Device, TPrinterCaps& Caps) {
    if (!Device || !*Device) return false;
    {
        std::lock_guard<std::mutex> G(CacheLock());
        auto It = Cache().find(Device);
        if (It != Cache().end()) {
            Caps = It->second;
            return true;
        }
    }
    // The lock is released while the scheduler is asked, so a slow answer doesn't hold up lookups
    // of other printers. Two threads may describe the same printer at once; the later one simply
    // overwrites the entry.
    TSpoolerPrinter Announced;
    if (!SpoolerDescribe(Device, Announced) || !BuildPrinterCaps(Announced, Caps)) return false;
    std::lock_guard<std::mutex> G(CacheLock());
    Cache()[Device] = Caps;
    return true;
}

void ForgetPrinterCaps() {
    std::lock_guard<std::mutex> G(CacheLock());
    Cache().clear();
}

int DeviceCapabilitiesA(LPCSTR Device, LPCSTR, WORD Capability, LPSTR Output, const DEVMODEA*) {
    TPrinterCaps Caps;
    if (!PrinterCaps(Device, Caps)) return -1;
    switch (Capability) {
    case DC_PAPERS:
    case DC_PAPERNAMES:
    case DC_PAPERSIZE:
        if (Output)
            for (std::size_t I = 0; I < Caps.Papers.size(); ++I) {
                const TPrinterPaper& P = Caps.Papers[I];
                if (Capability == DC_PAPERS) {
                    reinterpret_cast<WORD*>(Output)[I] = P.Id;
                } else if (Capability == DC_PAPERSIZE) {
                    reinterpret_cast<POINT*>(Output)[I] = POINT{P.Width, P.Height};
                } else {
                    // Names sit in fixed-width slots without separators. Clearing the whole slot
                    // first pads and terminates short names.
                    char* Slot = Output + I * PaperNameChars;
                    std::memset(Slot, 0, PaperNameChars);
                    std::memcpy(Slot, P.Name.data(), std::min<std::size_t>(P.Name.size(), PaperNameChars - 1));
                }
            }
        return static_cast<int>(Caps.Papers.size());
    case DC_BINS:
    case DC_BINNAMES:
        if (Output)
            for (std::size_t I = 0; I < Caps.Bins.size(); ++I) {
                const TPrinterBin& B = Caps.Bins[I];
                if (Capability == DC_BINS) {
                    reinterpret_cast<WORD*>(Output)[I] = B.Id;
                } else {
                    char* Slot = Output + I * BinNameChars;
                    std::memset(Slot, 0, BinNameChars);
                    std::memcpy(Slot, B.Name.data(), std::min<std::size_t>(B.Name.size(), BinNameChars - 1));
                }
            }
        return static_cast<int>(Caps.Bins.size());
    default:
        return -1;
    }
}

// The handle owns a heap object holding the name, which the caller gives back through
// ClosePrinter. On failure *Printer is left null.
BOOL OpenPrinterA(LPCSTR Name, HANDLE_PRINTER* Printer, void*) {
    if (!Printer) return FALSE;
    *Printer = nullptr;
    TPrinterCaps Caps;
    // Also rejects a null or empty name, so the string built from Name below never starts from a
    // null pointer.
    if (!PrinterCaps(Name, Caps)) return FALSE;
    *Printer = new TOpenPrinter{Name};
    return TRUE;
}

BOOL ClosePrinter(HANDLE_PRINTER Printer) {
    if (!Printer) return FALSE;
    delete static_cast<TOpenPrinter*>(Printer);
    return TRUE;
}

// Hands back the previous prompt so that a caller can restore it later.
TPrinterPropertiesPrompt SetPrinterPropertiesPrompt(TPrinterPropertiesPrompt NewPrompt) {
    TPrinterPropertiesPrompt Old = std::move(Prompt());
    Prompt() = std::move(NewPrompt);
    return Old;
}

// Device takes precedence over the name in the handle. The mode is assembled in a local and
// written to Out at the very end, so In and Out may be the same buffer, and Out stays untouched on
// an error or a cancel.
LONG DocumentPropertiesA(HWND Wnd, HANDLE_PRINTER Printer, LPSTR Device, DEVMODEA* Out, const DEVMODEA* In,
                         DWORD Mode) {
    // A zero mode asks for the buffer size and is answered without looking at the printer.
    if (Mode == 0) return static_cast<LONG>(sizeof(DEVMODEA));
    const char* Name = Device ? Device : Printer ? static_cast<TOpenPrinter*>(Printer)->Name.c_str() : nullptr;
    TPrinterCaps Caps;
    if (!PrinterCaps(Name, Caps)) return -1;
    DEVMODEA Result;
    DefaultDevMode(Caps, Name, Result);
    if ((Mode & DM_IN_BUFFER) && In) MergeDevMode(Caps, *In, Result);
    if (Mode & DM_IN_PROMPT) {
        DEVMODEA Asked = Result;
        // With no prompt installed, the request counts as cancelled.
        if (!Prompt() || !Prompt()(Wnd, Caps, Asked)) return 2; // IDCANCEL
        // The dialog edits a copy. Restoring the flags makes the merge look at each supported
        // setting whatever the dialog did to dmFields, and the merge checks its choices like any
        // caller's.
        Asked.dmFields = Result.dmFields;
        MergeDevMode(Caps, Asked, Result);
    }
    if ((Mode & DM_OUT_BUFFER) && Out) *Out = Result;
    return 1; // IDOK
}
