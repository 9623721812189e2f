// The application's printer object (see Printers.h).
#include "platform/vcl/Printers.h"

#include "platform/os/GlobalMemory.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/PrintDialogs.h"
#include "platform/win/Gdi.h"
#include "platform/win/Printer.h"
#include "platform/win/Spooler.h"
#include "platform/win/WinSpool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <utility>

namespace {
// The one owner of the application's printer, shared by Printer and the free SetPrinter; empty
// until one of them fills it.
std::unique_ptr<TPrinter>& Instance() {
    static std::unique_ptr<TPrinter> P;
    return P;
}

void CopyName(char* Buffer, const std::string& Name) {
    if (!Buffer) return;
    // Longer names are cut to 127 characters, so with the closing zero a buffer must have room for
    // 128.
    std::size_t N = std::min<std::size_t>(Name.size(), 127);
    std::memcpy(Buffer, Name.data(), N);
    Buffer[N] = 0;
}

// The device mode inside a block, or null when the block is too small to be one.
struct TLockedMode {
    HGLOBAL Handle;
    DEVMODEA* Mode;
    // Mode stays null both for a block that is too small and for a failed lock, so users have one
    // test to make before touching it.
    explicit TLockedMode(HGLOBAL H) : Handle(H), Mode(nullptr) {
        if (GlobalSize(H) >= sizeof(DEVMODEA)) Mode = static_cast<DEVMODEA*>(GlobalLock(H));
    }
    ~TLockedMode() {
        if (Mode) GlobalUnlock(Handle);
    }
    // A copy would unlock the same block a second time.
    TLockedMode(const TLockedMode&) = delete;
    TLockedMode& operator=(const TLockedMode&) = delete;
};
} // namespace

TPrinter::TPrinter() : FPrinters(std::make_unique<TStringList>()) {
    InstallPrinterPropertiesPrompt();
    ForgetPrinterCaps();
    int Default = -1;
    for (const std::string& Name : SpoolerPrinters(Default))
        FPrinters->Add(Name);
    // One entry per printer, in the order of FPrinters. An entry stays null until DeviceModeOf
    // first needs it or SetPrinter stores a block there.
    FDeviceModes.assign(static_cast<std::size_t>(FPrinters->GetCount()), nullptr);
    FPrinterIndex = Default;
}

TPrinter::~TPrinter() {
    // A running document is aborted first, while its device context and canvas still exist; that
    // also removes its temporary file.
    if (FPrinting) Abort();
    DropContexts();
    for (HGLOBAL H : FDeviceModes)
        if (H) GlobalFree(H);
}

bool TPrinter::Refresh() {
    // EndDoc looks the printer up by FPrinterIndex, so the list must not move under a running
    // document.
    if (FPrinting) return false;
    int Default = -1;
    const std::vector<std::string> Names = SpoolerPrinters(Default);
    bool Same = static_cast<Integer>(Names.size()) == FPrinters->GetCount();
    // Order counts too: the same names in another order are a change, because the indexes differ.
    for (std::size_t I = 0; Same && I < Names.size(); ++I)
        Same = FPrinters->Get(static_cast<Integer>(I)) == Names[I];
    if (Same) return false;
    // A printer that went may come back with another description.
    ForgetPrinterCaps();
    // The selection is remembered by name, as its index may shift. With A and B listed and B
    // selected, a new list C, A, B selects index 2; the modes of A and B move to 1 and 2, and C
    // starts with none.
    const std::string Selected =
        FPrinterIndex >= 0 && FPrinterIndex < FPrinters->GetCount() ? FPrinters->Get(FPrinterIndex) : "";
    std::vector<HGLOBAL> Modes(Names.size(), nullptr);
    for (std::size_t I = 0; I < Names.size(); ++I) {
        const Integer Was = FPrinters->IndexOf(Names[I]);
        if (Was < 0) continue;
        // The swap leaves null behind, so what is still set in the old array belongs to printers
        // that went and is freed below. This has to happen before FPrinters is cleared, since
        // IndexOf searches the old list.
        std::swap(Modes[I], FDeviceModes[static_cast<std::size_t>(Was)]);
    }
    for (HGLOBAL H : FDeviceModes)
        if (H) GlobalFree(H);
    FDeviceModes = std::move(Modes);
    FPrinters->Clear();
    for (const std::string& Name : Names)
        FPrinters->Add(Name);
    const Integer Kept = Selected.empty() ? -1 : FPrinters->IndexOf(Selected);
    FPrinterIndex = Kept >= 0 ? Kept : Default;
    DropContexts();
    return true;
}

void TPrinter::NoPrinter() {
    throw EPrinter("Printer selected is not valid");
}

// Drops the cached information context, which was made for one printer and one device mode; the
// next GetHandle makes another. A running document's context is not touched.
void TPrinter::DropContexts() {
    if (FInfo) DeleteDC(FInfo);
    FInfo = nullptr;
}

void TPrinter::SetPrinterIndex(Integer Value) {
    // Minus one asks for the first printer, not for none; the index stays -1 only when the list is
    // empty.
    if (Value == -1)
        Value = FPrinters->GetCount() > 0 ? 0 : -1;
    else if (Value < 0 || Value >= FPrinters->GetCount())
        NoPrinter();
    if (FPrinting) throw EPrinter("Cannot change the printer while printing");
    FPrinterIndex = Value;
    DropContexts();
}

HGLOBAL TPrinter::DeviceModeOf(Integer Index) {
    if (Index < 0 || Index >= FPrinters->GetCount()) return nullptr;
    // A reference into the array, so the block made below is kept for later calls and freed by
    // Refresh, SetPrinter or the destructor.
    HGLOBAL& H = FDeviceModes[static_cast<std::size_t>(Index)];
    if (H) return H;
    const std::string Name = FPrinters->Get(Index);
    TPrinterCaps Caps;
    if (!PrinterCaps(Name.c_str(), Caps)) return nullptr;
    H = GlobalAlloc(GHND, sizeof(DEVMODEA));
    TLockedMode Locked(H);
    if (!Locked.Mode) {
        GlobalFree(H);
        H = nullptr;
        return nullptr;
    }
    DefaultDevMode(Caps, Name.c_str(), *Locked.Mode);
    return H;
}

void TPrinter::GetPrinter(char* ADevice, char* ADriver, char* APort, HGLOBAL& ADeviceMode) {
    // Cleared before anything else, so that without a valid selection the caller gets empty names
    // and a null handle. A handle given out still belongs to this object.
    for (char* Buffer : {ADevice, ADriver, APort})
        if (Buffer) *Buffer = 0;
    ADeviceMode = nullptr;
    if (FPrinterIndex < 0 || FPrinterIndex >= FPrinters->GetCount()) return;
    const std::string Name = FPrinters->Get(FPrinterIndex);
    CopyName(ADevice, Name);
    CopyName(ADriver, "PDF");
    CopyName(APort, Name);
    ADeviceMode = DeviceModeOf(FPrinterIndex);
}

void TPrinter::SetPrinter(const char* ADevice, const char*, const char*, HGLOBAL ADeviceMode) {
    if (!ADevice) NoPrinter();
    Integer Index = FPrinters->IndexOf(ADevice);
    if (Index < 0) NoPrinter();
    if (FPrinting) throw EPrinter("Cannot change the printer while printing");
    FPrinterIndex = Index;
    DropContexts();
    if (!ADeviceMode) return;
    HGLOBAL& Own = FDeviceModes[static_cast<std::size_t>(Index)];
    TPrinterCaps Caps;
    if (!PrinterCaps(ADevice, Caps)) {
        // The caller may hand back the very block GetPrinter gave it; freeing that one would leave
        // FDeviceModes with a dead handle.
        if (ADeviceMode != Own) GlobalFree(ADeviceMode);
        return;
    }
    // The printer keeps what it offers of the given mode; the block must
    // hold a whole device mode to be taken at all.
    if (GlobalSize(ADeviceMode) < sizeof(DEVMODEA)) {
        if (ADeviceMode != Own) GlobalFree(ADeviceMode);
        return;
    }
    {
        TLockedMode Given(ADeviceMode);
        if (!Given.Mode) return;
        DEVMODEA Kept;
        DefaultDevMode(Caps, ADevice, Kept);
        MergeDevMode(Caps, *Given.Mode, Kept);
        // The flags for a free paper length and width are taken out, while orientation, paper size
        // and copies are marked as set whatever the given block said. The bin is marked only for a
        // printer that has bins.
        Kept.dmFields = Given.Mode->dmFields & ~(DM_PAPERLENGTH | DM_PAPERWIDTH);
        Kept.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
        if (!Caps.Bins.empty()) Kept.dmFields |= DM_DEFAULTSOURCE;
        *Given.Mode = Kept;
    }
    // The earlier block goes only after the new one has been filled in and unlocked, and not when
    // they are the same block.
    if (Own && Own != ADeviceMode) GlobalFree(Own);
    Own = ADeviceMode;
}

namespace {
// Mode is a copy, so callers may use it after the lock is gone. False means that no printer is
// selected, that its description or device mode cannot be had, or that PageOf finds no page for
// them.
bool CurrentPage(TPrinter& P, TPrinterCaps& Caps, DEVMODEA& Mode, TPrinterPage& Page) {
    char Device[128];
    HGLOBAL H = nullptr;
    P.GetPrinter(Device, nullptr, nullptr, H);
    if (!H || !PrinterCaps(Device, Caps)) return false;
    TLockedMode Locked(H);
    if (!Locked.Mode) return false;
    Mode = *Locked.Mode;
    return PageOf(Caps, Mode, Page);
}
} // namespace

HDC TPrinter::GetHandle() {
    // A running document comes first, so that page sizes are measured on what is being drawn to;
    // otherwise the cached information context serves. The context stays this object's, and
    // callers must not delete it. A change written straight into the device mode block does not
    // reach a cached context until SetPrinter or SetPrinterIndex drops it.
    if (FPrinting && FJob) return FJob;
    if (FInfo) return FInfo;
    TPrinterCaps Caps;
    DEVMODEA Mode;
    TPrinterPage Page;
    if (!CurrentPage(*this, Caps, Mode, Page)) NoPrinter();
    FInfo = CreatePrinterIC(Page);
    if (!FInfo) NoPrinter();
    return FInfo;
}

Integer TPrinter::GetPageWidth() {
    return GetDeviceCaps(GetHandle(), HORZRES);
}

Integer TPrinter::GetPageHeight() {
    return GetDeviceCaps(GetHandle(), VERTRES);
}

TCanvas* TPrinter::GetCanvas() {
    // One canvas serves every document; BeginDoc, NewPage, EndDoc and Abort only change the handle
    // it draws on.
    if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
    return FCanvas.get();
}

Integer TPrinter::GetCopies() {
    char Device[128];
    HGLOBAL H = nullptr;
    GetPrinter(Device, nullptr, nullptr, H);
    TLockedMode Locked(H);
    // A stored count of zero or less reads as 1, as does a missing device mode.
    return Locked.Mode ? std::max<Integer>(1, Locked.Mode->dmCopies) : 1;
}

void TPrinter::SetCopies(Integer Value) {
    char Device[128];
    HGLOBAL H = nullptr;
    GetPrinter(Device, nullptr, nullptr, H);
    TLockedMode Locked(H);
    if (!Locked.Mode) NoPrinter();
    // Written into the printer's own block, so it lasts beyond this document. The limits turn 0
    // into 1 and 12000 into 9999, which fits a SHORT.
    Locked.Mode->dmCopies = static_cast<SHORT>(std::clamp<Integer>(Value, 1, 9999));
}

void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter("Printing in progress");
    TPrinterCaps Caps;
    DEVMODEA Mode;
    TPrinterPage Page;
    if (!CurrentPage(*this, Caps, Mode, Page)) NoPrinter();
    std::string Pattern = (std::filesystem::temp_directory_path() / "keldro-job-XXXXXX").string();
    // Creates the file and writes its final name into Pattern in place. Only the name is needed
    // further on, so the descriptor is closed at once.
    int Fd = ::mkstemp(Pattern.data());
    if (Fd < 0) throw EPrinter("Cannot create the print document");
    ::close(Fd);
    FJob = CreatePrinterDC(Pattern.c_str(), Page);
    DOCINFOA Info{sizeof(DOCINFOA), FTitle.c_str(), nullptr, nullptr, 0};
    // Each step runs only if the one before it worked. On failure the context and the file go, and
    // FPrinting has not been set yet, so BeginDoc can be called again.
    if (!FJob || StartDocA(FJob, &Info) <= 0 || StartPage(FJob) <= 0) {
        if (FJob) DeleteDC(FJob);
        FJob = nullptr;
        ::unlink(Pattern.c_str());
        throw EPrinter("Cannot create the print document");
    }
    FJobPath = Pattern;
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
    GetCanvas()->SetHandle(FJob);
}

void TPrinter::NewPage() {
    if (!FPrinting) throw EPrinter("Printing not in progress");
    // The canvas lets go of the context while the page changes and takes it up again once the next
    // page has started.
    GetCanvas()->SetHandle(nullptr);
    EndPage(FJob);
    StartPage(FJob);
    GetCanvas()->SetHandle(FJob);
    ++FPageNumber;
}

void TPrinter::EndDoc() {
    if (!FPrinting) throw EPrinter("Printing not in progress");
    GetCanvas()->SetHandle(nullptr);
    // The leading colons pick the GDI function; without them the name would mean this method.
    const bool Written = ::EndDoc(FJob) > 0;
    DeleteDC(FJob);
    FJob = nullptr;
    // The printing state is cleared before the job is submitted, so a refused job still leaves the
    // printer ready for another BeginDoc.
    FPrinting = false;
    std::string Path = std::exchange(FJobPath, std::string());
    TPrinterCaps Caps;
    DEVMODEA Mode;
    TPrinterPage Page;
    int Id = 0;
    // The device mode is read now, not at BeginDoc, so a copy count set while printing still
    // applies.
    if (Written && CurrentPage(*this, Caps, Mode, Page)) {
        TSpoolerJob Job;
        Job.Printer = FPrinters->Get(FPrinterIndex);
        Job.File = Path;
        Job.Title = FTitle;
        Job.Copies = std::max<int>(1, Mode.dmCopies);
        if (const TPrinterPaper* P = PaperOf(Caps, Mode)) Job.Media = P->Keyword;
        for (const TPrinterBin& B : Caps.Bins)
            if (B.Id == static_cast<WORD>(Mode.dmDefaultSource)) Job.Source = B.Keyword;
        Job.Landscape = Mode.dmOrientation == DMORIENT_LANDSCAPE;
        Id = SpoolerSubmit(Job);
    }
    ::unlink(Path.c_str());
    // Id is still 0 when the document was not written or no page could be worked out. The
    // temporary file is gone by now either way, and FLastJobId keeps its earlier value on failure.
    if (Id <= 0) throw EPrinter("The printer did not take the document");
    FLastJobId = Id;
}

void TPrinter::Abort() {
    // Without a running document this does nothing, so the destructor and callers may call it
    // freely. FAborted then stays true until the next BeginDoc.
    if (!FPrinting) return;
    GetCanvas()->SetHandle(nullptr);
    AbortDoc(FJob);
    DeleteDC(FJob);
    FJob = nullptr;
    ::unlink(FJobPath.c_str());
    FJobPath.clear();
    FPrinting = false;
    FAborted = true;
}

TPrinter* Printer() {
    auto& P = Instance();
    if (!P) P = std::make_unique<TPrinter>();
    return P.get();
}

TPrinter* SetPrinter(TPrinter* NewPrinter) {
    // Released, not destroyed: the old printer passes to the caller, while NewPrinter is owned
    // here from now on. After a null NewPrinter the next call of Printer makes a new one.
    TPrinter* Old = Instance().release();
    Instance().reset(NewPrinter);
    return Old;
}
