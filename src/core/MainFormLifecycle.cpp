// The main window's life: what its creation sets up once the components
// exist, and what its close writes back. The stored tables are read here at
// start and written here at close only; between the two every named copy
// lives in the memory mirrors.
//
// Keldro.ini, section "frmMain" (decimal integers; booleans "1"/"0", read
// as integers, non-zero true):
//   ClientHeight  client height   600
//   ClientWidth   client width    800
//   sound         sound switch    1
//   readonly      cbReadOnly      1
#include "core/BackupMigration.h"
#include "core/DamagedTables.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/FilesFolder.h"
#include "core/MainForm.h"
#include "core/PendingEdits.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/StoredText.h"
#include "core/TableAsLoaded.h"
#include "core/TableRewrite.h"
#include "core/hid/HidController.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/OSNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/CloseRequests.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StoredBounds.h"
#include "platform/win/Input.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfFile.h"
#include "storage/dbf/DbfMemo.h"
#include "storage/memtable/MemTable.h"
#include "support/JvAppIniStorage.h"
#include "support/JvFormPlacement.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGridDBTableView.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* SettingsSection = "frmMain";
constexpr const char* SettingsFileName = "Keldro.ini";

// The stored tables in the order of loading and of writing back.
constexpr TStoredTable MirrorOrder[5] = {TStoredTable::Backup, TStoredTable::Preferences,
                                         TStoredTable::UniversalSettings, TStoredTable::Modes,
                                         TStoredTable::Patterns};

// Why the settings file FileName is not read (larger than the program reads);
// empty when it is read (or missing, or no plain file).
AnsiString SettingsFileTooLarge(const AnsiString& FileName) {
    struct stat St {};
    if (::stat(PathToOS(FileName).c_str(), &St) != 0 || !S_ISREG(St.st_mode) ||
        static_cast<std::uintmax_t>(St.st_size) <= MaxIniFileSize)
        return AnsiString();
    return "is too large (" + IntToStr(static_cast<Int64>(St.st_size)) +
           " bytes; Keldro reads settings of at most " + IntToStr(static_cast<Int64>(MaxIniFileSize)) + ")";
}

} // namespace

void TfrmMain::PublishLifecycle(TPublisher& P) {
    P.Method("FormCreate", &TfrmMain::FormCreate);
    P.Method("FormClose", &TfrmMain::FormClose);
}

void TfrmMain::ShowStartPage() {
    pcMain->SetHideTabs(true);
    pcMain->SetActivePage(tsStart);
}

namespace {

// Every grid table view the window owns, in component order.
std::vector<TcxGridDBTableView*> GridViews(TComponent* Owner) {
    std::vector<TcxGridDBTableView*> Views;
    for (Integer I = 0; I < Owner->GetComponentCount(); ++I)
        if (auto* V = dynamic_cast<TcxGridDBTableView*>(Owner->GetComponent(I))) Views.push_back(V);
    return Views;
}

} // namespace

void TfrmMain::RestoreGridLayouts(const AnsiString& IniFileName) {
    for (TcxGridDBTableView* V : GridViews(this)) {
        // A damaged section costs that view its stored layout, not the start.
        try {
            V->RestoreLayoutFromIni(IniFileName, false, "", TcxGridLayoutOptions{gloFilter}, false);
        } catch (const Exception& E) {
            FEventLog->LogEvent(" Layout of " + V->GetName() + " not restored: " + E.GetMessage());
        }
    }
}

void TfrmMain::StoreGridLayouts(const AnsiString& IniFileName) {
    for (TcxGridDBTableView* V : GridViews(this))
        V->StoreLayoutToIni(IniFileName, false, "", TcxGridLayoutOptions{gloFilter});
}

void TfrmMain::FormCreate(TObject*) {
    ShowStartPage();
    const AnsiString OwnDirectory = ProgramDirectory();
    const TFilesFolder Folder = ChooseFilesFolder(OwnDirectory);
    // Another copy works on these files: opening them too would let the
    // last close undo what the other saved. This copy reads nothing and
    // writes nothing (its close finds no folder), and ends.
    if (Folder.InUse) {
        FRefused = true;
        TellWarning(FilesFolderInUseMessage(Folder));
        return;
    }
    // A letter the user's code page lacks goes into a box as "?": the user
    // is told once, after the key has typed it.
    SetLackingTextHandler([this](const WideString& Lacking) {
        if (FLackingLettersTold || !HandleAllocated()) return;
        FLackingLettersTold = true;
        FLackingLetters = Lacking;
        PostMessageA(GetHandle(), WM_LACKINGLETTERS, 0, 0);
    });
    FFilesLock = Folder.Lock;
    FFilesWritable = Folder.Writable;
    FProgramDirectory = Folder.Directory;
    // A file dialog starts in the current folder, often the program's own;
    // where the program cannot write, the folder of its files is the one
    // where something can be saved (unless it cannot be written now).
    if (FProgramDirectory != OwnDirectory && FFilesWritable) {
        SaveDialog->SetInitialDir(FProgramDirectory);
        OpenDialog->SetInitialDir(FProgramDirectory);
    }
    std::vector<AnsiString> LinksToNothing;
    if (FFilesWritable) {
        ReplaceLinkedSettings(FProgramDirectory);
        LinksToNothing = RemoveTableLinksToNothing(FProgramDirectory);
    }
    const AnsiString IniName = FProgramDirectory + "\\" + SettingsFileName;
    // A settings file larger than any the program writes is not read: it
    // starts with the defaults, and leaves the file as it was at its close,
    // which would otherwise replace it with the defaults.
    FSettingsLeft = SettingsFileTooLarge(IniName);
    if (!FSettingsLeft.empty()) storageMain->SetFlushOnDestroy(false);
    storageMain->SetFileName(IniName);
    // The list is empty here; a detector already plugged in is claimed by
    // the controller's first scan once the message loop runs.
    USB->Enumerate();
    // The live tables were seeded when the window's loading ended.

    FSettings = std::make_unique<TIniFile>(IniName);
    // The file can hold anything: a size past the screen would cost a
    // buffer of that size, and one of 0 a window nobody can find.
    SetClientHeight(
        FitStoredClientHeight(this, FSettings->ReadInteger(SettingsSection, "ClientHeight", 600), 600, 100));
    SetClientWidth(
        FitStoredClientWidth(this, FSettings->ReadInteger(SettingsSection, "ClientWidth", 800), 800, 100));
    SetSoundOn(FSettings->ReadBool(SettingsSection, "sound", true));
    cbReadOnly->SetChecked(FSettings->ReadBool(SettingsSection, "readonly", true));

    FEventLog->LogEvent(" Application Keldro started");
    for (const AnsiString& Name : LinksToNothing)
        FEventLog->LogEvent(" Table file " + Name + " was a link that led nowhere; removed, made anew here");
    ShowSoundSwitch(GetSoundOn());
    RestoreGridLayouts(IniName);

    // A close interrupted by a crash is finished (or undone) before any
    // table is read. One that cannot be finished costs that table this run:
    // it is left unopened and is not written at close, so its files (the
    // new one waiting to replace it among them) stay as they are for the
    // next start to finish.
    std::vector<TTableDamage> Damage;
    std::vector<TStoredTable> Unrecovered;
    for (TStoredTable T : MirrorOrder) {
        try {
            // A backup table of an older layout is converted once it is
            // open: its fields are not held to today's.
            const TRefusedCommit Refused =
                TTableRewrite(FProgramDirectory, StoredFileName(T))
                    .Recover(T == TStoredTable::Backup ? nullptr : &StoredLayout(T));
            if (!Refused.Reason.empty()) {
                TTableDamage Entry;
                Entry.FileName = StoredFileName(T);
                Entry.Unsaved = Refused.Reason;
                Entry.KeptAs = Refused.KeptAs;
                Entry.HasMemo = Refused.HasMemo && !Refused.TableMissing;
                FEventLog->LogEvent(" Table " + Entry.FileName +
                                    ": the save left unfinished was not put in place (" + Refused.Reason +
                                    "); its new files kept as " + Refused.KeptAs +
                                    ", the table left as it was");
                Damage.push_back(Entry);
            }
        } catch (const Exception& E) {
            TTableDamage Entry;
            Entry.FileName = StoredFileName(T);
            Entry.Reason = "an interrupted save cannot be finished: " + E.GetMessage();
            FEventLog->LogEvent(" Table " + Entry.FileName + " not recovered: " + E.GetMessage() +
                                "; left as it is");
            Damage.push_back(Entry);
            Unrecovered.push_back(T);
        }
    }
    const auto Recovered = [&Unrecovered](TStoredTable T) {
        return std::find(Unrecovered.begin(), Unrecovered.end(), T) == Unrecovered.end();
    };
    for (TStoredTable T : {TStoredTable::Preferences, TStoredTable::UniversalSettings, TStoredTable::Modes,
                           TStoredTable::Patterns})
        if (Recovered(T)) OpenStoredTable(T, Damage);
    if (Recovered(TStoredTable::Backup)) OpenBackup(Damage);
    LoadMirrors(Damage);
    if (Folder.Moved)
        FEventLog->LogEvent(" Files kept in " + ShownPath(FProgramDirectory) + ": " +
                            ShownPath(OwnDirectory) + " cannot be written");
    for (const auto& [Name, Aside] : Folder.SetAside)
        FEventLog->LogEvent(" " + Name + " in " + ShownPath(FProgramDirectory) +
                            " was none of Keldro's tables; kept aside as " + Aside);
    if (Folder.TakenOver)
        FEventLog->LogEvent(" Files kept in " + ShownPath(FProgramDirectory) + ": " +
                            (!Folder.TakenFrom.empty() ? "moved there from " + ShownPath(Folder.TakenFrom) +
                                                             ", which is no longer there"
                             : Folder.OriginUnreadable ? AnsiString("taken over, its origin cannot be read")
                                                       : AnsiString("an earlier version moved them there")));
    if (!Folder.CopyError.empty())
        FEventLog->LogEvent(" Files not copied to " + ShownPath(UserDataDirectory()) + ": " +
                            Folder.CopyError);
    // Nowhere to write, a copy that failed: told now, not first at the close.
    AnsiString Told = FilesFolderMessage(OwnDirectory, Folder);
    if (!FSettingsLeft.empty()) {
        const AnsiString Left = ShownPath(IniName) + " " + FSettingsLeft +
                                ": Keldro starts with its default settings and leaves the file as it was.";
        FEventLog->LogEvent(" Settings not read: " + ShownPath(IniName) + " " + FSettingsLeft);
        Told += (Told.empty() ? "" : "\n\n") + Left;
    }
    if (!Damage.empty())
        Told += AnsiString(Told.empty() ? "" : "\n\n") + "Keldro's tables in " +
                ShownPath(FProgramDirectory) + ":\n\n" + DamageMessage(Damage);
    if (!Told.empty()) {
        TellWarning(Told);
        // A box ended by a close from outside (a logout) was not read: the
        // next start tells the folder's news again.
        if (!TCloseRequests::Requested()) FilesFolderTold(Folder);
    }
}

namespace {

// Opening a file takes its fields as the definitions; a table created in
// its place must get the layout again.
void ResetDefs(TDbf* D, TStoredTable T) {
    D->Close();
    D->GetFieldDefs()->Clear();
    DefineFields(D, StoredLayout(T));
}

// Raises when the open table lacks a field of its layout or its header
// disagrees with its fields.
void CheckLayout(TDbf* D, TStoredTable T) {
    for (const TTableColumn& C : StoredLayout(T))
        if (D->FindField(C.Name) == nullptr) {
            D->Close();
            throw Exception("the field \"" + C.Name + "\" is missing");
        }
    if (!TableHeaderAgreesWithFields(D)) {
        D->Close();
        throw Exception("its header does not match its fields");
    }
}

// Opens D in Directory with the fields of its layout, or raises; the file
// is judged read-only first. A table that reads well but cannot be opened
// for writing (a protected file or folder) is opened read-only: it is not
// damaged, only not saved at close. True when it could be opened for writing.
// Cut, when given, learns of records cut short; such a table is copied aside
// before the open for writing mends it, or, when it cannot be, opened
// read-only so that it stays as it is. ReadOnly: a run that saves nothing
// opens every table read-only, so that not even a mended header is written.
bool OpenWithLayout(TDbf* D, TStoredTable T, const AnsiString& Directory, TTableDamage* Cut = nullptr,
                    bool ReadOnly = false) {
    D->Close();
    D->SetFilePath(Directory + "\\");
    const AnsiString FileName = Directory + "\\" + StoredFileName(T);
    ProbeReadOnly(D, FileName, [T, Cut](TDbf* Probed) {
        CheckLayout(Probed, T);
        if (Cut != nullptr) Cut->CutRecords = RecordsCutShort(Probed);
    });
    if (ReadOnly || (Cut != nullptr && Cut->CutRecords > 0 && !KeepDamagedTable(Directory, *Cut, false))) {
        D->SetReadOnly(true);
        D->Open();
        CheckLayout(D, T);
        return false;
    }
    try {
        D->Open();
    } catch (const Exception&) {
        if (!FileExists(FileName)) throw;
        D->Close();
        D->SetReadOnly(true);
        D->Open();
        CheckLayout(D, T);
        return false;
    }
    CheckLayout(D, T);
    return true;
}

} // namespace

void TfrmMain::SetAsideDamaged(TStoredTable T, const AnsiString& Reason, std::vector<TTableDamage>& Damage) {
    TDbf* D = FTables->Stored(T);
    ResetDefs(D, T);
    TTableDamage Entry;
    Entry.FileName = StoredFileName(T);
    Entry.Reason = Reason;
    if (KeepDamagedTable(FProgramDirectory, Entry, true)) {
        try {
            OpenWithLayout(D, T, FProgramDirectory);
        } catch (const Exception& E) {
            // The new table cannot be made either: the list stays empty and
            // nothing is written for it at close.
            ResetDefs(D, T);
            Entry.Reason += "; a new table cannot be made: " + E.GetMessage();
        }
    }
    FEventLog->LogEvent(" Table " + Entry.FileName + " damaged: " + Entry.Reason +
                        (Entry.KeptAs.empty() ? AnsiString("; left as it is") : "; kept as " + Entry.KeptAs));
    Damage.push_back(Entry);
}

void TfrmMain::OpenStoredTable(TStoredTable T, std::vector<TTableDamage>& Damage) {
    TTableDamage Cut;
    Cut.FileName = StoredFileName(T);
    try {
        OpenWithLayout(FTables->Stored(T), T, FProgramDirectory, &Cut, !FFilesWritable);
    } catch (const Exception& E) {
        SetAsideDamaged(T, E.GetMessage(), Damage);
        return;
    }
    // Told with what the load finds.
    if (Cut.CutRecords > 0) Damage.push_back(Cut);
}

void TfrmMain::OpenBackup(std::vector<TTableDamage>& Damage) {
    TTableDamage Cut;
    Cut.FileName = StoredFileName(TStoredTable::Backup);
    // Told with what the load finds.
    ScopeGuard Told([&] {
        if (Cut.CutRecords > 0) Damage.push_back(Cut);
    });
    try {
        OpenBackupTable(*FTables, FProgramDirectory, &Cut, !FFilesWritable);
        return;
    } catch (const EOldBackupLayout&) {
        // An old layout: migrated below.
    } catch (const Exception& E) {
        Cut.CutRecords = 0;
        SetAsideDamaged(TStoredTable::Backup, E.GetMessage(), Damage);
        return;
    }
    try {
        MigrateBackupTable(*FTables, FProgramDirectory);
    } catch (const Exception& E) {
        ResetDefs(FTables->tbB, TStoredTable::Backup);
        TTableDamage Entry;
        Entry.FileName = StoredFileName(TStoredTable::Backup);
        Entry.Reason = "it is of an older layout and cannot be converted: " + E.GetMessage();
        FEventLog->LogEvent(" Table " + Entry.FileName + " not converted: " + E.GetMessage());
        Damage.push_back(Entry);
    }
}

namespace {

// Where a Warning goes when no box can show it, in the terminal's UTF-8: a
// folder named in letters the code page lacks reads as it is named.
void TellOnTerminal(const AnsiString& Text) {
    std::fprintf(stderr, "%s\n", ShownUtf8(Text).c_str());
}

// A Warning of the close goes to the log as well: after a close from
// outside, which shows no box, the log is where it is found. The first line
// is an event, the others follow it indented.
void LogWarning(TEventLog* Log, const AnsiString& Text) {
    bool First = true;
    std::size_t Start = 0;
    while (Start <= Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == AnsiString::npos) End = Text.size();
        const AnsiString Line = Text.substr(Start, End - Start);
        Start = End + 1;
        if (Line.empty()) continue;
        if (First)
            Log->LogEvent(" WARNING: " + Line);
        else
            Log->LogLine("    " + Line);
        First = false;
    }
}

// Why a file was not saved, as the user can act on it.
AnsiString Reason(const Exception& E) {
    return NoRoomFor(E) ? AnsiString("the disk is full") : E.GetMessage();
}

AnsiString NotSavedMessage(const AnsiString& Directory, const std::vector<AnsiString>& NotSaved) {
    AnsiString Text = "Keldro could not save everything in " + ShownPath(Directory) + ":\n";
    for (const AnsiString& Item : NotSaved)
        Text += "\n" + Item;
    return Text + "\n\nWhat these held before this run is kept; the changes of this run are lost.";
}

} // namespace

void TfrmMain::WMLackingLetters(TMessage&) {
    // A box would take the keys typed after the letter (a space or Enter
    // would answer it): the notice tells it and leaves them to the field.
    ShowNotice(LackingLettersMessage(FLackingLetters));
}

void TfrmMain::TellNotKept(const AnsiString& Text) {
    LogWarning(FEventLog, Text);
    TellWarning(Text);
}

bool TfrmMain::TellWithoutBox(const AnsiString& Text) {
    if (!TCloseRequests::Requested()) return false;
    LogWarning(FEventLog, Text);
    TellOnTerminal(Text);
    return true;
}

void TfrmMain::TellWarning(const AnsiString& Text) {
    // A close asked for from outside (a signal at logout) must end: no box
    // may hold it up, and the terminal is where it can be read.
    if (TCloseRequests::Requested()) {
        TellOnTerminal(Text);
        return;
    }
    // A Warning of the start comes before the window shows: the window takes
    // its place in the screen's centre first (where showing it puts it
    // too), so that it does not sit in the corner behind the Warning.
    if (!GetVisible())
        SetBounds((GetSystemMetrics(SM_CXSCREEN) - GetWidth()) / 2,
                  (GetSystemMetrics(SM_CYSCREEN) - GetHeight()) / 2, GetWidth(), GetHeight());
    try {
        MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}, 0);
    } catch (const EUnansweredDialog&) {
        // No display to show it on: the terminal is where it can be read.
        TellOnTerminal(Text);
    }
}

void TfrmMain::LoadMirrors(std::vector<TTableDamage>& Damage) {
    for (std::size_t K = 0; K < 5; ++K)
        FTables->Mirror(MirrorOrder[K])->DisableControls();
    // Controls come back whatever happens.
    ScopeGuard Enable([this] {
        for (TStoredTable T : MirrorOrder)
            FTables->Mirror(T)->EnableControls();
    });
    for (std::size_t K = 0; K < 5; ++K) {
        const TStoredTable T = MirrorOrder[K];
        TkbmMemTable* M = FTables->Mirror(T);
        TDbf* D = FTables->Stored(T);
        // A table that could not be opened nor made anew is not written at
        // close: its file stays as it is.
        if (!D->GetActive()) continue;
        // Records cut short were found, and the file kept aside, at the open.
        TTableDamage Entry;
        Entry.FileName = StoredFileName(T);
        if (const auto Cut = std::find_if(
                Damage.begin(), Damage.end(),
                [&Entry](const TTableDamage& D) { return D.FileName == Entry.FileName && D.CutRecords > 0; });
            Cut != Damage.end()) {
            Entry = *Cut;
            Damage.erase(Cut);
        }
        try {
            M->LoadFromDataSet(D, 0);
        } catch (const Exception&) {
            Entry.BadValues = LoadTolerantly(D, M);
        }
        Entry.OutOfRange = CountOutOfRange(M, StoredLayout(T));
        if (TDbfFile* File = D->GetDbfFile(); File != nullptr && File->GetMemoFile() != nullptr) {
            Entry.ShortMemos = File->GetMemoFile()->GetShortReads();
            Entry.MemoCut = MemoFileCutShort(D);
        }
        if (Entry.BadValues > 0 || Entry.OutOfRange > 0 || Entry.ShortMemos > 0 || Entry.CutRecords > 0) {
            // What was lost in reading would be lost for good at close: the
            // file as it was is kept first, or the table is not written.
            // Values kept as they are lose nothing.
            const bool Lost = Entry.BadValues > 0 || Entry.ShortMemos > 0 || Entry.CutRecords > 0;
            const bool Kept =
                !Lost || (Entry.CutRecords > 0 ? !Entry.KeptAs.empty()
                                               : KeepDamagedTable(FProgramDirectory, Entry, false));
            FEventLog->LogEvent(" Table " + Entry.FileName + " read in part: " + IntToStr(Entry.CutRecords) +
                                " records cut short, " + IntToStr(Entry.BadValues) + " values lost, " +
                                IntToStr(Entry.OutOfRange) + " out of range, " + IntToStr(Entry.ShortMemos) +
                                " memos lost" +
                                (Kept ? "; kept as " + Entry.KeptAs : AnsiString("; left as it is")));
            Damage.push_back(Entry);
            if (!Kept) continue;
        }
        FLoaded[K].Take(D, M,
                        Entry.BadValues == 0 && Entry.OutOfRange == 0 && Entry.ShortMemos == 0 &&
                            Entry.CutRecords == 0);
        FMirrorLoaded[K] = true;
        RefuseTextTheTableCannotHold(M, D, Entry.FileName);
    }
    for (TStoredTable T : MirrorOrder)
        FTables->T0amAfterDelete(FTables->Mirror(T));
}

bool TfrmMain::DiskHoldsWhatWasRead(TStoredTable T) const {
    // The table still holds the file it was read from open: that file is
    // what was read, whatever stands at its path now.
    auto OnDisk = std::unique_ptr<TDbf, void (*)(TDbf*)>(new TDbf(nullptr), [](TDbf* D) { D->Free(); });
    OnDisk->SetTableLevel(4);
    OnDisk->SetFilePath(FProgramDirectory + "\\");
    OnDisk->SetTableName(StoredFileName(T));
    OnDisk->SetReadOnly(true);
    try {
        OnDisk->Open();
        const bool Same = SameRecords(OnDisk.get(), FTables->Stored(T), StoredLayout(T));
        OnDisk->Close();
        return Same;
    } catch (const Exception&) {
        // Not a table the program can read: not what was read either.
        OnDisk->Close();
        return false;
    }
}

std::vector<AnsiString> TfrmMain::RewriteStoredTables(std::vector<TTableDamage>& KeptAside) {
    std::vector<AnsiString> NotSaved;
    for (TStoredTable T : MirrorOrder)
        FTables->Mirror(T)->DisableControls();
    // Controls come back whatever happens.
    ScopeGuard Enable([this] {
        for (TStoredTable T : MirrorOrder)
            FTables->Mirror(T)->EnableControls();
    });
    for (std::size_t K = 0; K < 5; ++K) {
        // A mirror that never loaded holds nothing of the table's: writing
        // it back would empty the table.
        if (!FMirrorLoaded[K]) continue;
        const TStoredTable T = MirrorOrder[K];
        // A table opened read-only cannot take the changes; one that fails
        // to be written stays as it was (the rewrite replaces it whole or
        // not at all): either way the close goes on.
        if (FTables->Stored(T)->GetReadOnly()) {
            // In a run that saves nothing (told at its start), a table
            // nobody changed loses nothing; one that was changed is named,
            // so that no change is lost without a word.
            if (!FFilesWritable &&
                FLoaded[K].Unchanged(FTables->Mirror(T), FTables->Stored(T), StoredLayout(T)))
                continue;
            FEventLog->LogEvent(" Table " + AnsiString(StoredFileName(T)) +
                                " not saved: it cannot be written");
            NotSaved.push_back(AnsiString(StoredFileName(T)) + " (it cannot be written)");
            continue;
        }
        // Another program may have deleted the file, or put one of its own
        // in its place, while the table was held open: what stands at the
        // path is what the close must keep or replace.
        const AnsiString Name = StoredFileName(T);
        bool Gone = false;
        switch (FLoaded[K].OnDisk()) {
        case TTableAsLoaded::TOnDisk::Loaded:
            break;
        case TTableAsLoaded::TOnDisk::Missing:
            Gone = true;
            FEventLog->LogEvent(" Table " + Name + " was deleted while Keldro ran; written again");
            break;
        case TTableAsLoaded::TOnDisk::Other: {
            if (DiskHoldsWhatWasRead(T)) break;
            // Neither side is lost: the other file goes aside, told, and
            // the program's records take the path.
            TTableDamage Entry;
            Entry.FileName = Name;
            if (!KeepDamagedTable(FProgramDirectory, Entry, true, "other")) {
                FEventLog->LogEvent(" Table " + Name +
                                    " replaced while Keldro ran; it cannot be moved aside");
                NotSaved.push_back(Name +
                                   " (another program put a file of its own in its place, which cannot be "
                                   "moved aside)");
                continue;
            }
            FEventLog->LogEvent(" Table " + Name + " replaced while Keldro ran; kept as " + Entry.KeptAs);
            KeptAside.push_back(Entry);
            Gone = true;
            break;
        }
        }
        // A table nobody changed is left as it is: its file may hold
        // letters the user's code page lacks, or more than the program reads.
        if (!Gone && FLoaded[K].Unchanged(FTables->Mirror(T), FTables->Stored(T), StoredLayout(T))) continue;
        try {
            TTableRewrite(FProgramDirectory, StoredFileName(T))
                .Rewrite(FTables->Mirror(T), StoredLayout(T), FTables->Stored(T), &FLoaded[K]);
        } catch (const Exception& E) {
            FEventLog->LogEvent(" Table " + AnsiString(StoredFileName(T)) + " not saved: " + E.GetMessage());
            NotSaved.push_back(AnsiString(StoredFileName(T)) + " (" + E.GetMessage() + ")");
        }
    }
    return NotSaved;
}

void TfrmMain::FormClose(TObject*, TCloseAction&) {
    // A creation that stopped before the program directory was known has
    // nothing to write back, and nowhere to write it.
    if (FProgramDirectory.empty()) return;
    // The files are another copy's once everything is written.
    ScopeGuard Unlock([this] { FFilesLock.reset(); });
    // A value still in the box being typed into, or in the record being
    // edited, is written with its table, as if the focus had left it first.
    std::vector<TPendingTable> Pending;
    for (TStoredTable T : MirrorOrder)
        Pending.push_back({FTables->Mirror(T), StoredFileName(T)});
    const AnsiString NotPosted = NotPostedMessage(PostPendingEdits(Pending));
    const AnsiString IniName = FProgramDirectory + "\\" + SettingsFileName;
    // Everything is written before anything is told: a box waits for the
    // user, and a session that ends does not wait past its grace time.
    // Nothing that cannot be written holds the close up either: what was
    // not saved is told once, and the close ends.
    std::vector<TTableDamage> KeptAside;
    std::vector<AnsiString> NotSaved = RewriteStoredTables(KeptAside);
    AnsiString SettingsError;
    const auto Saving = [&](const std::function<void()>& Step) {
        try {
            Step();
        } catch (const Exception& E) {
            if (SettingsError.empty()) SettingsError = Reason(E);
        }
    };
    // A run that saves nothing (told so at its start) writes nothing at all:
    // a settings file or a log that could be written in place in a folder
    // that cannot be written is left as it was, as the tables are.
    const bool Saves = FFilesWritable;
    // A settings file too large to be read is left as it was, and said so.
    const bool SavesSettings = Saves && FSettingsLeft.empty();

    if (timerConnection->GetEnabled() && FLink->GetClaimedDevice() != nullptr) {
        TJvHidDevice* Device = FLink->GetClaimedDevice();
        FLink->SetClaimedDevice(nullptr);
        FLink->DeviceReleased();
        Device->Free();
    } else {
        FLink->SetClaimedDevice(nullptr);
    }

    if (storageMain != nullptr) {
        storageMain->BeginUpdate();
        if (!SavesSettings) storageMain->SetFlushOnDestroy(false);
        Saving([this] { FreeAndNil(storageMain); });
        storageMain = nullptr;
    }
    FreeAndNil(fsMain);

    if (FSettings && SavesSettings) {
        Saving([this] {
            FSettings->WriteInteger(SettingsSection, "ClientHeight", GetClientHeight());
            FSettings->WriteInteger(SettingsSection, "ClientWidth", GetClientWidth());
            FSettings->WriteBool(SettingsSection, "sound", GetSoundOn());
            FSettings->WriteBool(SettingsSection, "readonly", cbReadOnly->GetChecked());
        });
        Saving([this] { FSettings.reset(); });
    }
    FSettings.reset();
    // Before the log is written, so that a layout that cannot be stored is
    // in the log with the rest of what the close tells.
    if (SavesSettings) Saving([&] { StoreGridLayouts(IniName); });
    if (!SettingsError.empty()) NotSaved.push_back(AnsiString(SettingsFileName) + " (" + SettingsError + ")");
    if (Saves && !FSettingsLeft.empty())
        NotSaved.push_back(AnsiString(SettingsFileName) + " (it " + FSettingsLeft +
                           ", and is left as it was)");

    std::vector<AnsiString> Told;
    if (!NotPosted.empty()) Told.push_back(NotPosted);
    if (!KeptAside.empty())
        Told.push_back("Keldro's tables in " + ShownPath(FProgramDirectory) + ":\n\n" +
                       ReplacedMessage(KeptAside));
    for (const AnsiString& Text : Told)
        LogWarning(FEventLog, Text);
    if (!NotSaved.empty()) LogWarning(FEventLog, NotSavedMessage(FProgramDirectory, NotSaved));
    FEventLog->LogEvent(" Application Keldro closed");
    // A log that cannot be written loses its lines, nothing more.
    try {
        if (Saves) FEventLog->SaveLogFile(FProgramDirectory + "\\" + LogFileName);
    } catch (const Exception& E) {
        NotSaved.push_back(AnsiString(LogFileName) + " (" + Reason(E) + ")");
    }
    // In a run that saves nothing, only the tables changed in it are named:
    // the start said that nothing is saved, the close says what that cost.
    if (!NotSaved.empty()) Told.push_back(NotSavedMessage(FProgramDirectory, NotSaved));
    // One box: the user reads it all and answers once.
    AnsiString Text;
    for (const AnsiString& Part : Told)
        Text += (Text.empty() ? "" : "\n\n") + Part;
    if (!Text.empty()) TellWarning(Text);
}
