/*
 * Moves preferences, universal settings, modes and patterns between the detector and the program's
 * live tables and pattern arrays. A download only starts a request on the link; the values arrive
 * later, when the link runs the parser registered under that command's name, which decodes the
 * read buffer and then clears the running command. Requests for a mode, a slot or the editor's
 * grid first note where the reply belongs, and the parser reads that note. Uploads build their
 * payload from the live values at the moment of the call.
 */
#include "core/Transfers.h"

#include "core/DetectorCommand.h"
#include "core/DetectorLink.h"
#include "core/DeviceRecords.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "platform/rtl/ScopeGuard.h"
#include "storage/memtable/MemTable.h"

namespace {

// The detector's selector of an editable mode as an upload target.
Byte LiveModeSelector(Integer Mode) {
    // Modes 1 to 4 give 0x06 to 0x09, and mode 0 gives 0x0A. The range is not checked here, so
    // callers test the mode first.
    return Mode == 0 ? Byte(0x0A) : static_cast<Byte>(0x05 + Mode);
}

} // namespace

TDetectorTransfers::TDetectorTransfers(TDetectorLink* Link, TProgramTables* Tables, TPatternArrays* Patterns)
    : FLink(Link), FTables(Tables), FPatterns(Patterns) {
    // The parsers capture this, so the object must outlive any call the link makes to them.
    FLink->SetParser(CmdDownloadPreferences.Name, [this] { ParsePreferences(); });
    FLink->SetParser(CmdDownloadUniversalSettings.Name, [this] { ParseUniversalSettings(); });
    FLink->SetParser(CmdDownloadModes.Name, [this] { ParseMode(); });
    FLink->SetParser(CmdDownloadPattern.Name, [this] { ParsePattern(); });
    FLink->SetParser(CmdDownloadPatternE.Name, [this] { ParsePatternForEditor(); });
}

void TDetectorTransfers::RestorePreferenceDefaults() {
    // Live table 0 holds the preferences and universal settings beside the values of mode 0; the
    // name list picks which fields are written.
    TDataSet* T0 = FTables->Live(0);
    EditAndPost(T0, [&] { AssignPreferences(T0, LivePreferenceNames, DefaultPreferences()); });
}

void TDetectorTransfers::RestoreUniversalDefaults() {
    TDataSet* T0 = FTables->Live(0);
    EditAndPost(T0, [&] { AssignUniversal(T0, LiveUniversalNames, DefaultUniversal()); });
}

bool TDetectorTransfers::DownloadPreferences() {
    return FLink->StartDownload(CmdDownloadPreferences, 0x01);
}

bool TDetectorTransfers::DownloadUniversalSettings() {
    return FLink->StartDownload(CmdDownloadUniversalSettings, 0x00);
}

void TDetectorTransfers::UploadPreferences() {
    FLink->StartUpload(CmdUploadPreferences,
                       PreferencesPayload(ReadPreferences(FTables->Live(0), LivePreferenceNames)));
}

void TDetectorTransfers::UploadUniversalSettings() {
    FLink->StartUpload(CmdUploadUniversalSettings,
                       UniversalPayload(ReadUniversal(FTables->Live(0), LiveUniversalNames)));
}

void TDetectorTransfers::RestoreModeDefaults(Integer Mode) {
    if (!IsLiveMode(Mode)) return;
    // Only the table's fields are reset; the mode's pattern in FPatterns keeps its value.
    TDataSet* T = FTables->Live(Mode);
    EditAndPost(T, [&] { AssignMode(T, LiveModeNames(), DefaultMode(24)); });
}

namespace {

// Points Target at Value for the request Start makes; a refused request
// (another download still running) leaves the running one's target.
template <class T, class F> bool StartBound(T& Target, T Value, F&& Start) {
    // With slot 3 being read, a refused request for slot 5 takes the target from 3 to 5 and back
    // to 3, so the running reply still lands in slot 3.
    const T Running = Target;
    Target = Value;
    if (Start()) return true;
    Target = Running;
    return false;
}

} // namespace

bool TDetectorTransfers::DownloadMode(const AnsiString& Source, Integer Target) {
    if (!IsLiveMode(Target)) return false;
    // Source chooses what the detector sends and Target the live mode that receives it, so the two
    // may differ.
    return StartBound(FModeTarget, Target,
                      [&] { return FLink->StartDownload(CmdDownloadModes, ModeSelector(Source)); });
}

bool TDetectorTransfers::UploadMode(Integer Mode, Integer Target) {
    if (!IsLiveMode(Mode) || !IsLiveMode(Target)) return false;
    // Mode picks the values and pattern to send, Target only the selector byte in the payload.
    const TModeValues Values = ReadMode(FTables->Live(Mode), LiveModeNames());
    return FLink->StartUpload(CmdUploadMode,
                              ModePayload(LiveModeSelector(Target), Values, FPatterns->ModePattern(Mode)));
}

bool TDetectorTransfers::DownloadPattern(Integer Slot) {
    if (!IsPatternSlot(Slot)) return false;
    return StartBound(FSlotTarget, Slot,
                      [&] { return FLink->StartDownload(CmdDownloadPattern, PatternSlotSelector(Slot)); });
}

bool TDetectorTransfers::UploadPattern(Integer Slot) {
    if (!IsPatternSlot(Slot)) return false;
    return UploadPattern(Slot, FPatterns->Slot(Slot));
}

bool TDetectorTransfers::UploadPattern(Integer Slot, const TPatternGrid& Pattern) {
    if (!IsPatternSlot(Slot)) return false;
    return FLink->StartUpload(CmdUploadPattern, PatternPayload(PatternSlotSelector(Slot), Pattern));
}

bool TDetectorTransfers::DownloadPatternForEditor(Integer Slot, TPatternGrid* Target,
                                                  std::function<void()> Changed) {
    if (!IsPatternSlot(Slot) || Target == nullptr) return false;
    if (!StartBound(FEditorTarget, Target,
                    [&] { return FLink->StartDownload(CmdDownloadPatternE, PatternSlotSelector(Slot)); }))
        return false;
    // Replaced only once the request is accepted, so a refused one leaves the running download its
    // own callback.
    FEditorChanged = std::move(Changed);
    return true;
}

// Must be called before the grid given as Target is destroyed: a reply still on its way then finds
// a null target and is dropped instead of being written through a dangling pointer.
void TDetectorTransfers::EditorClosed() {
    FEditorTarget = nullptr;
    FEditorChanged = nullptr;
}

void TDetectorTransfers::ParsePreferences() {
    TDataSet* T0 = FTables->Live(0);
    const TPreferenceValues V = PreferencesFromReply(FLink->GetReadBuffer());
    EditAndPost(T0, [&] { AssignPreferences(T0, LivePreferenceNames, V); });
    FLink->SetRunningCommand("");
}

void TDetectorTransfers::ParseUniversalSettings() {
    TDataSet* T0 = FTables->Live(0);
    const TUniversalValues V = UniversalFromReply(FLink->GetReadBuffer());
    EditAndPost(T0, [&] { AssignUniversal(T0, LiveUniversalNames, V); });
    FLink->SetRunningCommand("");
}

void TDetectorTransfers::ParseMode() {
    const Integer Mode = FModeTarget;
    // The target is used up by one reply; a further download must set it again.
    FModeTarget = -1;
    // Clears the running command on every way out, including the early return, and only after
    // OnModeReceived has run. Without it a batch would go on waiting for this download.
    ScopeGuard Idle([this] { FLink->SetRunningCommand(""); });
    if (!IsLiveMode(Mode)) return;
    const Byte* Reply = FLink->GetReadBuffer();
    FPatterns->ModePattern(Mode) = ModePatternFromReply(Reply);
    TDataSet* T = FTables->Live(Mode);
    const TModeValues V = ModeFromReply(Reply);
    EditAndPost(T, [&] { AssignMode(T, LiveModeNames(), V); });
    if (OnModeReceived) OnModeReceived(Mode);
}

void TDetectorTransfers::ParsePattern() {
    const Integer Slot = FSlotTarget;
    FSlotTarget = 0;
    ScopeGuard Idle([this] { FLink->SetRunningCommand(""); });
    if (!IsPatternSlot(Slot)) return;
    FPatterns->Slot(Slot) = PatternFromReply(FLink->GetReadBuffer());
    if (OnSlotReceived) OnSlotReceived(Slot);
}

void TDetectorTransfers::ParsePatternForEditor() {
    ScopeGuard Idle([this] { FLink->SetRunningCommand(""); });
    // Unlike the mode and slot targets, this one is kept after a reply, until EditorClosed or the
    // next accepted request.
    if (FEditorTarget == nullptr) return;
    *FEditorTarget = PatternFromReply(FLink->GetReadBuffer());
    if (FEditorChanged) FEditorChanged();
}
