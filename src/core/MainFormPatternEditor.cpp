// The main window's three ways into the pattern editor: the selected slot
// ("Edit" and a double click on a slot grid), the archive's current record
// ("Edit Pattern" on the archive page and a double click on the archive
// lists and previews) and the shown mode ("Edit Pattern" on the modes page
// and a double click on its preview). Each runs the editor modally on a
// copy of the pattern and frees it afterwards; the editor writes back
// itself when its changes are accepted, and the opener repaints what shows
// the pattern.
#include "core/MainForm.h"
#include "core/PatternEditor.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Grids.h"
#include "storage/memtable/MemTable.h"

#include <memory>

namespace {

// The editor, freed however its modal run ends.
using TEditor = std::unique_ptr<TfrmPattern, void (*)(TfrmPattern*)>;

TEditor CreateEditor(TfrmMain* Main) {
    TEditor Editor(new TfrmPattern(Main), [](TfrmPattern* E) { E->Free(); });
    Editor->AfterConstruction();
    return Editor;
}

} // namespace

void TfrmMain::PublishPatternEditorOpeners(TPublisher& P) {
    P.Method("btnPEditClick", &TfrmMain::btnPEditClick);
    P.Method("btnEditPatternAClick", &TfrmMain::btnEditPatternAClick);
    P.Method("btnModeEditPatternClick", &TfrmMain::btnModeEditPatternClick);
}

void TfrmMain::btnPEditClick(TObject*) {
    // Without a selected slot there is nothing to edit.
    const Integer Slot = FPatterns.SelectedPatternSlot;
    if (!IsPatternSlot(Slot) || TransferActionsWait()) return;
    TEditor Editor = CreateEditor(this);
    Editor->SetPattern(FPatterns.Slot(Slot));
    Editor->ShowModal();
    Editor.reset();
    if (TStringGrid* Grid = PatternSlotGrid(Slot)) Grid->Invalidate();
}

void TfrmMain::btnEditPatternAClick(TObject*) {
    // Accepting writes into the current record: there must be one.
    TDataSet* Archive = FTables->tbPm;
    if (Archive->GetRecordCount() == 0) return;
    // Accepting writes into the selected slot too.
    if (TransferActionsWait()) return;
    TEditor Editor(nullptr, [](TfrmPattern*) {});
    {
        // The editor's list binds to the archive while it is made.
        Archive->DisableControls();
        ScopeGuard Enable([Archive] { Archive->EnableControls(); });
        Editor = CreateEditor(this);
        Editor->ShowForArchive();
        // The pattern the editor writes back to is the current record's.
        FPatterns.ArchivePattern = PatternFromText(Archive->FieldByName("PATTERN")->GetAsString());
        Editor->SetPattern(FPatterns.ArchivePattern);
        Editor->CallerTag = PatternEditorCallerArchive;
    }
    Editor->ShowModal();
    Editor.reset();
    // The pages that show the pattern are built elsewhere; a grid not
    // there (yet) needs no repainting.
    if (gridPatternA != nullptr) gridPatternA->Invalidate();
}

void TfrmMain::btnModeEditPatternClick(TObject*) {
    PlayClickSound();
    if (TransferActionsWait()) return;
    TEditor Editor = CreateEditor(this);
    Editor->SetPattern(FPatterns.ModePattern(ShownMode()));
    Editor->CallerTag = PatternEditorCallerMode;
    Editor->ShowModal();
    Editor.reset();
    gridModesPattern->Invalidate();
}
