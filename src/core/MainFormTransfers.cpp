// The main window's transfer buttons: each plays its click where the button
// has one of its own, then hands its inputs (the selected slot, a file name
// asked through the dialogs) to the tables, transfers, copies and files.
#include "core/MainForm.h"

#include "controls/JvImageButton.h"
#include "core/DetectorCommand.h"
#include "core/DetectorLink.h"
#include "core/FileTransfers.h"
#include "core/HourGlass.h"
#include "core/LiveValues.h"
#include "core/NamedCopies.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "core/Sounds.h"
#include "core/TransferBatches.h"
#include "core/Transfers.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "storage/memtable/MemTable.h"

namespace {

// The status strip along the bottom edge of the design size; the transfer
// status fills the gap between the connection clock and the read-only
// switch.
constexpr Integer TransferStatusTop = 600 - 21;
// The strip's top works out to 600 - 21 = 579 and its left edge is fixed at 408, both in the
// coordinates of the 800 by 600 design size.
constexpr Integer TransferStatusLeft = 408;
// 800 - 128 - 8 - 408 gives 256: the text runs from 408 to 664 and stops 8 short of 672, where the
// rightmost 128 begin. Moving the left edge narrows the text by as much, so the right end stays
// put.
constexpr Integer TransferStatusWidth = 800 - 128 - 8 - TransferStatusLeft;
// How long a refused click stays told once nothing runs.
constexpr Cardinal RefusedNoteTime = 4000;
// These short texts go into the caption of the status strip; the long explanation of each goes
// into its hint, through NoteRefusedClick.
const char* const DownloadRunningNote = "Click not taken: a download is running";
const char* const DownloadHeldNote = "Click not taken: a download is waiting";
const char* const DownloadDroppedNote = "Download dropped: an upload started";
const char* const BatchRunningNote = "Click not taken: a transfer is running";
const char* const BatchRunningWhy =
    "The detector's values are being transferred; what they are read from or written to is left alone "
    "meanwhile. Please try again when the transfer has ended.";

} // namespace

// The order matters: the transfers take the tables' raw pointer, the batches take the transfers',
// and the status and parsers are hung on FLink, which must exist before this is called. FPatterns
// is handed out by address to transfers, batches, copies and files, so that they work on one set
// of patterns and on the same selected slot.
void TfrmMain::BuildTransfers() {
    // The tables open when the window's loading ends; the live records are
    // seeded after that (LoadedTransfers).
    FTables = std::make_unique<TProgramTables>(this);
    FTransfers = std::make_unique<TDetectorTransfers>(FLink, FTables.get(), &FPatterns);
    // Replies reach the transfers through the window's parsers.
    FLink->SetParser(CmdDownloadPreferences.Name, [this] { DownloadPreferences(); });
    FLink->SetParser(CmdDownloadUniversalSettings.Name, [this] { DownloadUniversalSettings(); });
    FLink->SetParser(CmdDownloadModes.Name, [this] { DownloadModes(); });
    // The two pattern commands keep separate parsers, as one reply goes through ParsePattern and
    // the other through ParsePatternForEditor.
    FLink->SetParser(CmdDownloadPattern.Name, [this] { DownloadPattern(); });
    FLink->SetParser(CmdDownloadPatternE.Name, [this] { DownloadPatternE(); });
    FBatches = std::make_unique<TTransferBatches>(FTransfers.get(), FLink, &FPatterns);
    FBatches->OnPlaySound = [this](const AnsiString& Name) { PlaySound(Name); };
    FBatches->OnEnded = [this](const TBatchOutcome& Outcome) { ShowBatchOutcome(Outcome); };
    // The timer stands still until NoteReply starts it, and ShowReplyNotes stops it again, so each
    // start gives one firing. The interval of 1 ms only serves to get out of the current call and
    // back into the message loop.
    FReplyNoticeTimer = new TTimer(this);
    FReplyNoticeTimer->SetEnabled(false);
    FReplyNoticeTimer->SetInterval(1);
    FReplyNoticeTimer->SetOnTimer(TNotifyEvent([this](TObject*) { ShowReplyNotes(); }));
    // This takes up a close that CloseQuery refused while the batch ran. The flag is cleared
    // before Close, since Close asks CloseQuery again and that may set it anew.
    FBatches->OnFinished = [this] {
        if (!FCloseAfterBatch) return;
        FCloseAfterBatch = false;
        Close();
    };
    // The status comes after the batches because it hooks the link's callbacks, which from then on
    // may call ShowTransferState and NoteDownloadBusy at any state change.
    BuildTransferStatus();
    FCopies = std::make_unique<TNamedCopies>(FTables.get(), &FPatterns, bmp->GetPicture()->GetBitmap());
    FFiles = std::make_unique<TFileTransfers>(FTables.get(), &FPatterns);
}

// The parser writes into the live records while the link or a batch still counts as busy, which
// LiveBeforeEdit would otherwise refuse. Raising FTakingReply lets these edits through. The guard
// lowers it again even when the parse throws; left raised, it would let the user's typing through
// during every later transfer. A counter, not a flag, keeps nested replies right.
void TfrmMain::DownloadPreferences() {
    ++FTakingReply;
    ScopeGuard Taken([this] { --FTakingReply; });
    FTransfers->ParsePreferences();
}

void TfrmMain::DownloadUniversalSettings() {
    ++FTakingReply;
    ScopeGuard Taken([this] { --FTakingReply; });
    FTransfers->ParseUniversalSettings();
}

void TfrmMain::DownloadModes() {
    ++FTakingReply;
    ScopeGuard Taken([this] { --FTakingReply; });
    FTransfers->ParseMode();
}

// FTakingReply is not raised for the two pattern replies. Should a pattern parse ever come to edit
// a live record, it would need the same guard as the three above, or LiveBeforeEdit would abort it
// during a transfer.
void TfrmMain::DownloadPattern() {
    FTransfers->ParsePattern();
}

void TfrmMain::DownloadPatternE() {
    FTransfers->ParsePatternForEditor();
}

void TfrmMain::LoadedTransfers() {
    // The seeding comes first, so that its own edits do not run through LiveBeforeEdit, which is
    // hung on just below.
    FTables->initTableT0();
    // A value typed into a page while a transfer moves the live values would
    // be overwritten by the reply, or go up in one part and not in another.
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode)
        FTables->Live(Mode)->BeforeEdit = TDataSetNotifyEvent(this, &TfrmMain::LiveBeforeEdit);
}

// Abort raises the silent exception that cancels the edit before the record enters edit mode, so
// no error box appears. The counter is tested first: TransferActionsWait also puts up a refusal
// note, which must not appear for the reply's own writing.
void TfrmMain::LiveBeforeEdit(TDataSet*) {
    if (FTakingReply == 0 && TransferActionsWait()) Abort();
}

bool TfrmMain::CloseQuery() {
    // Closing from inside a batch's wait would free what the batch still
    // uses: the close is taken up when the batch ends, which a download
    // does at once (it tells what it read), as for a close from outside.
    if (FBatches != nullptr && FBatches->IsRunning()) {
        // The flag is set before StopForClose, so that a batch ending within that call already
        // finds it in OnFinished.
        FCloseAfterBatch = true;
        FBatches->StopForClose();
        // The window stays open for now; OnFinished calls Close again once the batch is over.
        return false;
    }
    return TForm::CloseQuery();
}

void TfrmMain::PlayClickSound() {
    if (GetSoundOn()) PlaySound(SoundClick);
}

// True tells the caller to drop the click, and the user has then already been told why. Before
// BuildTransfers there is no batch object, which counts as idle. A single running download is not
// looked at here; TransferActionsWait adds that.
bool TfrmMain::SlotActionsWait() {
    if (FBatches == nullptr || !FBatches->IsRunning()) return false;
    NoteRefusedClick(BatchRunningNote, BatchRunningWhy);
    return true;
}

// The batch is asked about first: its own downloads also show up as the link's running command,
// and the user should read that a transfer is running, not about one part of it. A download that
// is still held back counts as running too. As the refusal is shown from in here, call this once
// per click and only where a refusal should be told.
bool TfrmMain::TransferActionsWait() {
    if (SlotActionsWait()) return true;
    if (FLink == nullptr || FLink->GetRunningCommand().empty()) return false;
    NoteDownloadBusy();
    return true;
}

namespace {

// Two parts "A" and "B" become "A, B". An empty list becomes "nothing", so that the outcome reads
// "Written: nothing." and not a bare colon and full stop.
AnsiString JoinParts(const std::vector<AnsiString>& Parts) {
    if (Parts.empty()) return "nothing";
    AnsiString Text;
    for (std::size_t I = 0; I < Parts.size(); ++I)
        Text += (I == 0 ? "" : ", ") + Parts[I];
    return Text;
}

// Each line brings its own leading line break. The callers' heading already ends in one, which
// leaves a blank line between the heading and the first note.
AnsiString JoinLines(const std::vector<AnsiString>& Lines) {
    AnsiString Text;
    for (const AnsiString& L : Lines)
        Text += "\n" + L;
    return Text;
}

// The values the pages show, by their live field names.
const char* ValueCaption(const AnsiString& FieldName) {
    namespace F = LiveField;
    static const std::pair<const char*, const char*> Captions[] = {
        {F::Contrast, "Contrast"},
        {F::SensitivityManualLevel, "Manual Level"},
        {F::SensitivityAutoLevel, "Auto Level"},
        {F::AudioThresholdLevel, "Threshold Level"},
        {F::AudioVolumeLimit, "Volume Limit"},
        {F::AudioThresholdPitch, "Threshold Pitch"},
        {F::NoiseCancel, "Noise Cancel"},
        {F::AudioVolumeGain, "Volume Gain"},
        {F::AudioToneIdVariability, "Tone ID Variability"},
        {F::AudioToneIdLimits, "Tone ID Limits"},
    };
    for (const auto& [Name, Caption] : Captions)
        if (FieldName == Name) return Caption;
    // A field without a caption yields null; SkippedValueNote then falls back on the field name
    // itself.
    return nullptr;
}

// What the download asked for, as the user reads it: a mode or a pattern
// by its name, where its selector names one.
AnsiString DownloadWhat(const AnsiString& Command, Integer Selector) {
    // Commands are compared by name, and whatever is not one of the first three is described as a
    // pattern. An empty command would therefore also read as "the pattern", so check that a
    // command is running before asking.
    if (Command == CmdDownloadPreferences.Name) return "the preferences";
    if (Command == CmdDownloadUniversalSettings.Name) return "the universal settings";
    if (Command == CmdDownloadModes.Name) {
        for (const TDetectorSelector& M : ModeSelectors())
            if (M.Selector == Selector) return M.Text;
        // A selector that matches no known mode still gives a readable phrase.
        return "the mode";
    }
    // The selector is turned back into its slot by trying the slots from 1 up. Slot 3 gives "the
    // pattern " and its text, slot 9 "the pattern of " and its text; a selector that belongs to no
    // slot ends at the general phrase below.
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot) {
        if (PatternSlotSelector(Slot) != Selector) continue;
        // Slots 9..12 hold the My Modes' patterns.
        return AnsiString(Slot > 8 ? "the pattern of " : "the pattern ") + PatternSlotText(Slot);
    }
    return "the pattern";
}

} // namespace

void TfrmMain::BuildTransferStatus() {
    // In the status strip, between the connection clock and the read-only
    // switch, whose place follows the window's right edge.
    lblTransferStatus = new TStaticText(this);
    lblTransferStatus->SetName("lblTransferStatus");
    lblTransferStatus->SetParent(this);
    lblTransferStatus->SetBounds(TransferStatusLeft, TransferStatusTop, TransferStatusWidth, 17);
    // Anchored left, right and bottom, the label widens with the window and moves down with its
    // lower edge, which keeps the gap to the switch on its right.
    lblTransferStatus->SetAnchors(TAnchors{akLeft, akRight, akBottom});
    lblTransferStatus->SetCaption("");
    lblTransferStatus->GetFont()->SetColor(clWhite);
    lblTransferStatus->SetShowHint(true);
    // A refused click is told for a while after the link fell idle.
    FRefusedNoteTimer = new TTimer(this);
    FRefusedNoteTimer->SetEnabled(false);
    FRefusedNoteTimer->SetInterval(RefusedNoteTime);
    FRefusedNoteTimer->SetOnTimer(TNotifyEvent([this](TObject*) {
        // The timer is stopped by hand to make it fire once per refusal. Clearing the note then
        // lets ShowTransferState fall back to whatever the link is doing by now. The hint text may
        // stay, as it is read only while the note is not empty.
        FRefusedNoteTimer->SetEnabled(false);
        FRefusedNote.clear();
        ShowTransferState();
    }));
    FLink->SetOnStateChanged([this] { ShowTransferState(); });
    // The single download buttons do not ask beforehand whether the link is busy; a request the
    // link turns down is told here. The refused command is ignored because the note names the
    // download in the way, not the one that was clicked.
    FLink->SetOnRefused([this](const TDetectorCommand&) { NoteDownloadBusy(); });
}

// The wording follows the link's state at this moment: a held request has not been sent yet and
// waits for the detector to fall quiet, while any other is already under way.
void TfrmMain::NoteDownloadBusy() {
    const AnsiString What = DownloadWhat(FLink->GetRunningCommand(), FLink->GetRunningSelector());
    if (FLink->IsRequestHeld())
        NoteRefusedClick(DownloadHeldNote, "The download of " + What +
                                               " waits for the detector to finish what it is sending; only "
                                               "one thing is done with the detector's values at a time. "
                                               "Click again when it is done.");
    else
        NoteRefusedClick(DownloadRunningNote, "The download of " + What +
                                                  " is still running; only one thing is done with the "
                                                  "detector's values at a time. Click again when it is done.");
}

// This redraws everything from the present state and keeps no history, so it may be called as
// often as wanted. Before the label is built it does nothing.
void TfrmMain::ShowTransferState() {
    if (lblTransferStatus == nullptr) return;
    const AnsiString Running = FLink->GetRunningCommand();
    // A download that runs or waits shows the hourglass, whoever started it.
    if (!Running.empty() && FDownloadWait == nullptr) FDownloadWait = std::make_unique<THourGlass>();
    // The hourglass lives in a member because it has to outlast this call: it is made once when a
    // command first shows up, kept through the changes in between, and released when the link is
    // idle.
    if (Running.empty()) FDownloadWait.reset();
    AnsiString Text, Hint;
    // A refusal goes before the link's own state, or the next state change would wipe it before it
    // could be read. After it come the held request, the running one, and finally empty texts,
    // which clear the strip.
    if (!FRefusedNote.empty()) {
        Text = FRefusedNote;
        Hint = FRefusedNoteHint;
    } else if (!Running.empty() && FLink->IsRequestHeld()) {
        Text = "Waiting to download " + DownloadWhat(Running, FLink->GetRunningSelector());
        // The two hints tell apart a wait for leftovers that are known to be due and a wait for
        // quiet because stray reports could be mistaken for the answer.
        Hint = FLink->IsSuspectHeld()
                   ? AnsiString("An earlier request may still send reports that the answer could not be told "
                                "from; the download is asked for once the detector has been quiet long enough.")
                   : AnsiString("The detector is still sending what it owed an earlier request; the download "
                                "is asked for as soon as it has finished.");
    } else if (!Running.empty()) {
        Text = "Downloading " + DownloadWhat(Running, FLink->GetRunningSelector());
    }
    // The echo label, when one is set, shows the same text, hint and colour; yellow marks a
    // refused click.
    for (TStaticText* Status : {lblTransferStatus, FTransferStatusEcho}) {
        if (Status == nullptr) continue;
        Status->GetFont()->SetColor(FRefusedNote.empty() ? clWhite : clYellow);
        Status->SetCaption(Text);
        Status->SetHint(Hint);
    }
}

// Passing null takes the echo away, which must happen before that label is freed, since the
// pointer is kept and used at every state change. A new echo is filled at once and does not wait
// for the next change; during the window's destruction nothing is redrawn.
void TfrmMain::SetTransferStatusEcho(TStaticText* Echo) {
    FTransferStatusEcho = Echo;
    if (Echo != nullptr && !IsDestroying()) ShowTransferState();
}

void TfrmMain::NoteRefusedClick(const AnsiString& Text, const AnsiString& Why) {
    FRefusedNote = Text;
    FRefusedNoteHint = Why;
    // Told anew for every refused click.
    FRefusedNoteTimer->SetEnabled(false);
    // Switching off and on restarts the full interval: a second refusal 3000 ms after the first
    // keeps its note until 7000 ms, where the first timer would have cleared it at 4000.
    FRefusedNoteTimer->SetEnabled(true);
    ShowTransferState();
}

// The sentence is put together from caption, mode, value and range. With limits of 0 and 30 and a
// value of 31, the middle part reads "the detector's value 31 is out of range (0 to 30)".
AnsiString TfrmMain::SkippedValueNote(TDataSet* DataSet, const AnsiString& FieldName, Integer Value) const {
    const char* Caption = ValueCaption(FieldName);
    AnsiString Name = Caption != nullptr ? AnsiString(Caption) : FieldName;
    // A mode's value names its mode; t0 holds the Current Mode's.
    bool ModeField = false;
    // Only fields of the mode layout get a mode's name added; for the others ModeField stays false
    // and the loop over the modes does not run at all.
    for (const TTableColumn& C : ModeLiveLayout())
        ModeField = ModeField || C.Name == FieldName;
    for (Integer Mode = 0; Mode < LiveModeCount && ModeField; ++Mode)
        if (DataSet == FTables->Live(Mode)) Name += AnsiString(" of ") + LiveModeText(Mode);
    // Limits of 0 and 0 stand for a column without a stated range, and the brackets are then left
    // out.
    AnsiString Range;
    for (const TTableColumn& C : LiveLayout())
        if (C.Name == FieldName && (C.Min != 0 || C.Max != 0))
            Range = " (" + IntToStr(C.Min) + " to " + IntToStr(C.Max) + ")";
    return Name + ": the detector's value " + IntToStr(Value) + " is out of range" + Range +
           "; it was not taken and the value stays as it was.";
}

// The reasons are compared as exact text, so a change in the link's wording must be repeated here.
// A reason that is not listed is passed over in silence.
void TfrmMain::NoteAbandoned(const AnsiString& Command, const AnsiString& Reason) {
    // The request is no longer the running one, so its selector comes from GetAbandonedSelector.
    const AnsiString What = DownloadWhat(Command, FLink->GetAbandonedSelector());
    if (Reason == "upload started") {
        // The upload took the link over (the user's own click, or a batch of
        // uploads): the download is not asked for again by itself.
        NoteRefusedClick(DownloadDroppedNote,
                         "The download of " + What +
                             " was waiting when an upload started, and was dropped: nothing was read. "
                             "Download again when the upload is done.");
        // This case returns before the batch test below, as a dropped download is told even while
        // a batch is running.
        return;
    }
    // A batch names its parts given up on itself; an unplug is no news to
    // the user.
    if (FBatches != nullptr && FBatches->IsRunning()) return;
    if (Reason == "no complete reply")
        NoteReply("The detector did not answer the download of " + What +
                  " completely in time: nothing was changed.");
    else if (Reason == "reply not accepted")
        NoteReply("The detector's answer to the download of " + What +
                  " could not be taken: nothing was changed.");
    else if (Reason == "reply cut short")
        NoteReply("The detector's answer to the download of " + What +
                  " came cut short: nothing was changed.");
    else if (Reason == "reply not told apart")
        NoteReply("The detector sent something else while the download of " + What +
                  " waited, so that its answer could not be told apart: nothing was changed.");
    else if (Reason == "the detector kept sending")
        NoteReply("The detector kept sending without a pause, so the download of " + What +
                  " was not asked for: nothing was changed.");
}

// Notes gather in FReplyNotes, so several values skipped in one reply end up in one box. While a
// batch runs the timer is left alone and the notes wait for ShowBatchOutcome.
void TfrmMain::NoteReply(const AnsiString& Note) {
    FReplyNotes.push_back(Note);
    // Told from the loop, not from inside the reply's handling; a batch
    // tells them with its outcome.
    if (FReplyNoticeTimer != nullptr && (FBatches == nullptr || !FBatches->IsRunning()))
        FReplyNoticeTimer->SetEnabled(true);
}

void TfrmMain::ShowReplyNotes() {
    // Stopped before the box opens: the box runs its own message loop, in which the timer would go
    // on firing every millisecond.
    FReplyNoticeTimer->SetEnabled(false);
    // A batch may have started since the timer was set. The notes then stay in the list and are
    // told with its outcome.
    if (FBatches != nullptr && FBatches->IsRunning()) return;
    // The list is emptied before the box is shown, so that notes arriving while it is open start a
    // new list and are neither lost nor told twice.
    const std::vector<AnsiString> Notes = std::move(FReplyNotes);
    FReplyNotes.clear();
    if (Notes.empty()) return;
    const AnsiString Text = "Not everything the detector sent was taken:\n" + JoinLines(Notes);
    if (TellWithoutBox(Text)) return;
    MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// A download's headline takes the first cause that applies: a disconnected detector, then a
// requested close, then unanswered requests alone, then refused answers alone, and last both
// together. An upload tells only a disconnect from everything else.
void TfrmMain::ShowBatchOutcome(const TBatchOutcome& Outcome) {
    // The notes are taken over even when no part is missing; a complete batch may still have
    // skipped single values.
    const std::vector<AnsiString> Notes = std::move(FReplyNotes);
    FReplyNotes.clear();
    // A batch that got everything through and left no notes ends without a message.
    if (Outcome.Missing.empty() && Notes.empty()) return;
    // Text stays empty when only notes are to be told; the notes then stand alone, without the
    // blank line that otherwise parts them from the list of parts.
    AnsiString Text;
    if (!Outcome.Missing.empty() && Outcome.Upload) {
        Text = (Outcome.DetectorGone ? "The detector was disconnected during the upload"
                                     : AnsiString("Not every part of the upload could be sent")) +
               ": it was only partly written.\n\nWritten: " + JoinParts(Outcome.Done) +
               ".\nNot written: " + JoinParts(Outcome.Missing) + ".\n\n" +
               (Outcome.DetectorGone ? "Connect the detector and upload again." : "Upload again.");
    } else if (!Outcome.Missing.empty()) {
        // What was not read keeps the values it had before the download.
        Text = (Outcome.DetectorGone ? "The detector was disconnected during the download"
                : Outcome.Closing    ? "Keldro was asked to close during the download"
                : !Outcome.NotTaken  ? "The detector did not answer every request in time"
                : !Outcome.Unanswered
                    ? "Not every answer of the detector could be taken"
                    : AnsiString("The detector did not answer every request in time, and not every answer "
                                 "could be taken")) +
               ": it was only partly read.\n\nRead: " + JoinParts(Outcome.Done) +
               ".\nNot read (unchanged): " + JoinParts(Outcome.Missing) + ".\n\n" +
               (Outcome.DetectorGone ? "Connect the detector and download again." : "Download again.");
    }
    if (!Notes.empty())
        Text += (Text.empty() ? AnsiString() : AnsiString("\n\n")) +
                "Not everything the detector sent was taken:\n" + JoinLines(Notes);
    // A session that ends waits on no box.
    if (TellWithoutBox(Text)) return;
    MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

// The shared frame of the backup page's copy buttons: click, busy check, work under the hourglass,
// closing sound. If Body throws, the hourglass is still released and the closing sound is skipped.
// As the template is defined in this source file, its callers belong below it.
template <class F> void TfrmMain::Busy(F&& Body) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    {
        // The inner block ends the hourglass before the closing sound is played.
        THourGlass Wait;
        Body();
    }
    if (GetSoundOn()) PlaySound(SoundDone);
}

void TfrmMain::btnPreferencesRestoreDefaultsClick(TObject*) {
    // The click sounds before the busy check, so a refused press is heard as well; the same order
    // holds in the handlers that follow this pattern.
    PlayClickSound();
    if (TransferActionsWait()) return;
    FTransfers->RestorePreferenceDefaults();
}

void TfrmMain::btnUniversalSettingsRestoreDefaultsClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    FTransfers->RestoreUniversalDefaults();
}

void TfrmMain::btnpreferencesSaveClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->SavePreferencesAs();
}

void TfrmMain::btnUniversalSettingsSaveClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->SaveUniversalSettingsAs();
}

void TfrmMain::btnPreferencesLoadClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->LoadPreferences();
}

void TfrmMain::btnUniversalSettingsLoadClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->LoadUniversalSettings();
}

// A single transfer clicked inside a batch would take the link from the
// batch's own request (an upload drops the download in flight) or move
// values the batch has yet to read or write: refused as the slot buttons are.
void TfrmMain::btnPreferencesDownloadClick(TObject*) {
    if (SlotActionsWait()) return;
    FTransfers->DownloadPreferences(); // the link plays the click
}

void TfrmMain::btnUniversalSettingsDownloadClick(TObject*) {
    if (SlotActionsWait()) return;
    FTransfers->DownloadUniversalSettings();
}

void TfrmMain::btnPreferencesUploadClick(TObject*) {
    // Only a batch holds an upload back here. A waiting download does not: the upload takes the
    // link over, and NoteAbandoned tells the user that the download was dropped.
    if (SlotActionsWait()) return;
    FTransfers->UploadPreferences();
}

void TfrmMain::btnUniversalSettingsUploadClick(TObject*) {
    if (SlotActionsWait()) return;
    FTransfers->UploadUniversalSettings();
}

void TfrmMain::btnUniversalSettingsExportClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    // An empty name means that no file was chosen, and nothing is written. The busy check comes
    // before the question, so no dialog opens for an action that would be refused.
    const AnsiString Name = AskFileName(SaveDialog, UniversalSettingsFileKind);
    if (!Name.empty()) FFiles->ExportUniversalSettings(Name);
}

void TfrmMain::btnUniversalSettingsImportClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    const AnsiString Name = AskFileName(OpenDialog, UniversalSettingsFileKind);
    if (!Name.empty()) FFiles->ImportUniversalSettings(Name);
}

void TfrmMain::btnPDownloadClick(TObject*) {
    if (SlotActionsWait()) return;
    // The slot is read at the moment of the click, so the request goes to the slot selected then.
    FTransfers->DownloadPattern(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPUploadClick(TObject*) {
    if (SlotActionsWait()) return;
    FTransfers->UploadPattern(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPDownloadAllClick(TObject*) {
    // A batch steps through the slots and ends on the last one: that slot
    // is the selected one afterwards, its panel marked, so that what the
    // slot buttons work on is the slot shown as selected.
    if (FBatches->DownloadAllPatterns())
        SelectPatternSlot(PatternSlotCount);
    else
        NoteRefusedClick(BatchRunningNote, BatchRunningWhy);
}

void TfrmMain::btnPUploadAllClick(TObject*) {
    // False is taken to mean that a batch is already under way, which gives the same note as
    // SlotActionsWait; the selection then stays where it is.
    if (FBatches->UploadAllPatterns())
        SelectPatternSlot(PatternSlotCount);
    else
        NoteRefusedClick(BatchRunningNote, BatchRunningWhy);
}

void TfrmMain::btnPExportClick(TObject*) {
    // Without a valid slot selected the button does nothing at all, not even click, which is why
    // this test stands before the sound.
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (TransferActionsWait()) return;
    const AnsiString Name = AskFileName(SaveDialog, PatternFileKind);
    if (!Name.empty()) FFiles->ExportPattern(FPatterns.SelectedPatternSlot, Name);
}

void TfrmMain::btnPImportClick(TObject*) {
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (TransferActionsWait()) return;
    const AnsiString Name = AskFileName(OpenDialog, PatternFileKind);
    if (Name.empty()) return;
    FFiles->ImportPattern(FPatterns.SelectedPatternSlot, Name);
    // The slot's contents may have changed under its panel, so the picture is drawn anew; the
    // export needs no such step.
    RepaintPatternSlot(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPSaveAsNewClick(TObject*) {
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->SavePatternAs(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPSaveClick(TObject*) {
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->SavePattern(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnPLoadClick(TObject*) {
    if (!IsPatternSlot(FPatterns.SelectedPatternSlot)) return;
    PlayClickSound();
    if (TransferActionsWait()) return;
    FCopies->LoadPattern(FPatterns.SelectedPatternSlot);
    // Repainted as after an import, since the loaded copy replaces what the slot showed.
    RepaintPatternSlot(FPatterns.SelectedPatternSlot);
}

void TfrmMain::btnBSaveAsNewClick(TObject* Sender) {
    // "Save" shares this handler on the backup page.
    if (Sender != nullptr && Sender == static_cast<TObject*>(btnBSave)) {
        // btnBSaveClick plays its own click and does its own busy check; going on from here would
        // save twice.
        btnBSaveClick(Sender);
        return;
    }
    Busy([this] { FCopies->SaveBackupAs(); });
}

void TfrmMain::btnBSaveClick(TObject*) {
    Busy([this] { FCopies->SaveBackup(); });
}

void TfrmMain::btnBLoadClick(TObject*) {
    Busy([this] { FCopies->LoadBackup(); });
}

void TfrmMain::btnBDownloadClick(TObject*) {
    PlayClickSound();
    // The selector is changed only while no batch runs: a click that is about to be refused must
    // not switch the running batch to the other mode box. It is set before the start, so the batch
    // has it from its first step.
    if (!FBatches->IsRunning()) FBatchModeSelector = cbModeDownload;
    if (FBatches->DownloadEverything())
        SelectPatternSlot(PatternSlotCount);
    else
        NoteRefusedClick(BatchRunningNote, BatchRunningWhy);
}

void TfrmMain::btnBUploadClick(TObject*) {
    PlayClickSound();
    // As for the download, but with the upload's own mode box.
    if (!FBatches->IsRunning()) FBatchModeSelector = cbModeUpload;
    if (FBatches->UploadEverything())
        SelectPatternSlot(PatternSlotCount);
    else
        NoteRefusedClick(BatchRunningNote, BatchRunningWhy);
}

// Busy is not used here because the file name is asked for in between: leaving the dialog without
// a name must end the action without the closing sound.
void TfrmMain::btnBExportClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    const AnsiString Name = AskFileName(SaveDialog, DetectorImageFileKind);
    if (Name.empty()) return;
    FFiles->ExportImage(Name);
    if (GetSoundOn()) PlaySound(SoundDone);
}

void TfrmMain::btnBImportClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    const AnsiString Name = AskFileName(OpenDialog, DetectorImageFileKind);
    if (Name.empty()) return;
    // The closing sound comes only after ImportImage has returned; an exception from it skips the
    // sound.
    FFiles->ImportImage(Name);
    if (GetSoundOn()) PlaySound(SoundDone);
}

// The handlers are bound by their names as text. Renaming a method means changing its string here
// and wherever the form's description refers to it, and the compiler does not notice a string left
// behind.
void TfrmMain::PublishTransferHandlers(TPublisher& P) {
    P.Method("btnPreferencesRestoreDefaultsClick", &TfrmMain::btnPreferencesRestoreDefaultsClick);
    P.Method("btnUniversalSettingsRestoreDefaultsClick", &TfrmMain::btnUniversalSettingsRestoreDefaultsClick);
    // The small "p" is part of this handler's name, in the string as in the method; keep both
    // alike.
    P.Method("btnpreferencesSaveClick", &TfrmMain::btnpreferencesSaveClick);
    P.Method("btnUniversalSettingsSaveClick", &TfrmMain::btnUniversalSettingsSaveClick);
    P.Method("btnPreferencesLoadClick", &TfrmMain::btnPreferencesLoadClick);
    P.Method("btnUniversalSettingsLoadClick", &TfrmMain::btnUniversalSettingsLoadClick);
    P.Method("btnPreferencesDownloadClick", &TfrmMain::btnPreferencesDownloadClick);
    P.Method("btnUniversalSettingsDownloadClick", &TfrmMain::btnUniversalSettingsDownloadClick);
    P.Method("btnPreferencesUploadClick", &TfrmMain::btnPreferencesUploadClick);
    P.Method("btnUniversalSettingsUploadClick", &TfrmMain::btnUniversalSettingsUploadClick);
    P.Method("btnUniversalSettingsExportClick", &TfrmMain::btnUniversalSettingsExportClick);
    P.Method("btnUniversalSettingsImportClick", &TfrmMain::btnUniversalSettingsImportClick);
    P.Method("btnPDownloadClick", &TfrmMain::btnPDownloadClick);
    P.Method("btnPUploadClick", &TfrmMain::btnPUploadClick);
    P.Method("btnPDownloadAllClick", &TfrmMain::btnPDownloadAllClick);
    P.Method("btnPUploadAllClick", &TfrmMain::btnPUploadAllClick);
    P.Method("btnPExportClick", &TfrmMain::btnPExportClick);
    P.Method("btnPImportClick", &TfrmMain::btnPImportClick);
    P.Method("btnPSaveAsNewClick", &TfrmMain::btnPSaveAsNewClick);
    P.Method("btnPSaveClick", &TfrmMain::btnPSaveClick);
    P.Method("btnPLoadClick", &TfrmMain::btnPLoadClick);
    // This one handler serves both "Save as new" and "Save", told apart by their sender.
    P.Method("btnBSaveAsNewClick", &TfrmMain::btnBSaveAsNewClick);
    P.Method("btnBSaveClick", &TfrmMain::btnBSaveClick);
    P.Method("btnBLoadClick", &TfrmMain::btnBLoadClick);
    P.Method("btnBDownloadClick", &TfrmMain::btnBDownloadClick);
    P.Method("btnBUploadClick", &TfrmMain::btnBUploadClick);
    P.Method("btnBExportClick", &TfrmMain::btnBExportClick);
    P.Method("btnBImportClick", &TfrmMain::btnBImportClick);
}
