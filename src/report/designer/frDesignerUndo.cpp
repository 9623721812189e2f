/*
 * Records changes to a page's objects and takes them back. AddUndoAction turns the selection into
 * pairs and appends an entry; PerformUndo first stores the inverse of the newest entry in the
 * other buffer, then changes the page and drops the entry, so undo and redo share one path. The
 * form's methods pass in the current page and refresh the commands and the view. RunCommand also
 * uses the history to withdraw entries of commands that changed nothing.
 */
#include "report/designer/frDesignerUndo.h"
#include "report/designer/frDesign.h"

#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frView.h"

#include "platform/rtl/Stream.h"

#include "platform/vcl/Menus.h"

#include <algorithm>
#include <string>
#include <utility>

// The four members are defined here because the header merely declares TfrView, and destroying a
// std::unique_ptr<TfrView> needs the complete type.
UndoRecord::UndoRecord() = default;
UndoRecord::UndoRecord(UndoRecord&&) noexcept = default;
UndoRecord& UndoRecord::operator=(UndoRecord&&) noexcept = default;
UndoRecord::~UndoRecord() = default;

std::unique_ptr<TfrView> frCopyView(TfrView* View) {
    std::unique_ptr<TfrView> Copy(CreateReportObject(View->Kind, View->ClassName()));
    if (!Copy) return nullptr;
    Copy->Assign(View);
    // Set separately so that the copy answers to the same ID as its source, whatever Assign does
    // with it: the history finds objects by ID.
    Copy->ID = View->ID;
    return Copy;
}

std::vector<TfrUndoPair> TfrDesignerUndo::CollectPairs(const TfrPage* Page, Byte Action) {
    std::vector<TfrUndoPair> Pairs;
    if (!Page) return Pairs;
    for (std::size_t I = 0; I < Page->Objects.size(); ++I) {
        TfrView* View = Page->Objects[I];
        // An order change records unselected objects too, since moving one object shifts the
        // indexes of others.
        if ((View->Selected || Action == frUndo::acOrder) && !(View->Flags & flDontUndo))
            Pairs.push_back({View, static_cast<Integer>(I)});
    }
    return Pairs;
}

void TfrDesignerUndo::AddUndoAction(Byte Action, const TfrPage* Page, Integer PageIndex, bool DisableUndo) {
    if (DisableUndo) return;
    // Redo entries are dropped even if no pair is found below, because the page is about to leave
    // the state they were recorded from.
    ClearRedo();
    const std::vector<TfrUndoPair> Pairs = CollectPairs(Page, Action);
    if (!Pairs.empty()) AddUndoEntry(ubUndo, Action, PageIndex, Pairs);
}

void TfrDesignerUndo::AddUndoEntry(TfrUndoBufferKind Buffer, Byte Action, Integer PageIndex,
                                   const std::vector<TfrUndoPair>& Pairs) {
    // The records are complete before the buffer changes, so a copy that
    // fails leaves the history as it was.
    UndoEntry Entry;
    Entry.Action = Action;
    Entry.PageIndex = PageIndex;
    Entry.Records.reserve(Pairs.size());
    for (const TfrUndoPair& Pair : Pairs) {
        UndoRecord Record;
        Record.ObjectID = Pair.Object->ID;
        // Insert entries need no more than the ID. Delete and edit entries need the state as well,
        // and an object that yields no copy is left out of the entry.
        if (Action == frUndo::acDelete || Action == frUndo::acEdit) {
            Record.SavedObject = frCopyView(Pair.Object);
            if (!Record.SavedObject) continue;
            Record.Position = Pair.Position;
        } else if (Action == frUndo::acOrder) {
            Record.Position = Pair.Position;
        }
        Entry.Records.push_back(std::move(Record));
    }
    auto& Entries = Slots(Buffer);
    Integer& Length = LengthOf(Buffer);
    // When full, slots 1..99 move down to 0..98 and the length becomes 99; the new entry then
    // takes slot 99 and the length is 100 again.
    if (Length >= MaxUndoBuffer) {
        std::move(Entries.begin() + 1, Entries.end(), Entries.begin());
        Length = MaxUndoBuffer - 1;
    }
    Entries[static_cast<std::size_t>(Length)] = std::move(Entry);
    ++Length;
}

// Throws std::out_of_range on an empty buffer: the index -1 becomes a huge unsigned value, which
// at() rejects.
const UndoEntry& TfrDesignerUndo::Newest(TfrUndoBufferKind Buffer) const {
    const auto& Entries = Buffer == ubUndo ? UndoBuffer : RedoBuffer;
    return Entries.at(static_cast<std::size_t>(Length(Buffer) - 1));
}

bool TfrDesignerUndo::PerformUndo(TfrUndoBufferKind Buffer, TfrPage* Page, Integer PageIndex) {
    Integer& Length = LengthOf(Buffer);
    if (Length <= 0 || !Page) return false;
    // This reference stays good while the inverse is recorded, because the inverse goes to the
    // other buffer and nothing shifts in this one.
    UndoEntry& Entry = Slots(Buffer)[static_cast<std::size_t>(Length - 1)];
    if (Entry.PageIndex != PageIndex) return false;

    // The objects the records name, where they still are.
    std::vector<TfrView*> Found(Entry.Records.size(), nullptr);
    std::vector<TfrUndoPair> Pairs;
    Byte Inverse = frUndo::acEdit;
    for (std::size_t I = 0; I < Entry.Records.size(); ++I) {
        UndoRecord& Record = Entry.Records[I];
        if (Entry.Action == frUndo::acDelete) {
            // For a delete entry the pairs point at the saved copies. That is enough, as the
            // inverse is an insert entry and takes just their IDs.
            if (Record.SavedObject) Pairs.push_back({Record.SavedObject.get(), Record.Position});
            continue;
        }
        const Integer Index = Page->FindObjectByID(Record.ObjectID);
        if (Index < 0) continue;
        Found[I] = Page->Objects[static_cast<std::size_t>(Index)];
        Pairs.push_back({Found[I], Index});
    }
    switch (Entry.Action) {
    case frUndo::acInsert:
        Inverse = frUndo::acDelete;
        break;
    case frUndo::acDelete:
        Inverse = frUndo::acInsert;
        break;
    case frUndo::acEdit:
        Inverse = frUndo::acEdit;
        break;
    default:
        Inverse = frUndo::acOrder;
        break;
    }
    // Must come before the page changes: the inverse copies the objects as they are now and notes
    // their present positions.
    AddUndoEntry(Buffer == ubUndo ? ubRedo : ubUndo, Inverse, PageIndex, Pairs);

    auto& Objects = Page->Objects;
    switch (Entry.Action) {
    case frUndo::acInsert:
        // The index is looked up anew for each object, since every deletion shifts those behind
        // it.
        for (TfrView* View : Found)
            if (View) Page->Delete(Page->FindObjectByID(View->ID));
        break;
    case frUndo::acDelete:
        // Records are in list order, so each index is right when its turn comes: with B and D gone
        // from A B C D, B enters A C at 1, then D enters A B C at 3. A position past the end is
        // clamped to the end.
        for (UndoRecord& Record : Entry.Records) {
            if (!Record.SavedObject) continue;
            const auto At = static_cast<std::size_t>(
                std::clamp<Integer>(Record.Position, 0, static_cast<Integer>(Objects.size())));
            // Ownership is released after the insert, so if the insert throws, the record still
            // owns the object.
            Objects.insert(Objects.begin() + static_cast<std::ptrdiff_t>(At), Record.SavedObject.get());
            Record.SavedObject.release();
        }
        break;
    case frUndo::acEdit:
        for (std::size_t I = 0; I < Entry.Records.size(); ++I)
            if (Found[I] && Entry.Records[I].SavedObject)
                Found[I]->Assign(Entry.Records[I].SavedObject.get());
        break;
    default: {
        // Every recorded object goes back to its recorded index; objects the
        // entry does not know (none, unless the list changed unrecorded)
        // keep their order in the slots left over.
        std::vector<std::pair<Integer, TfrView*>> Moves;
        for (std::size_t I = 0; I < Entry.Records.size(); ++I)
            if (Found[I]) Moves.emplace_back(Entry.Records[I].Position, Found[I]);
        std::stable_sort(Moves.begin(), Moves.end(),
                         [](const auto& A, const auto& B) { return A.first < B.first; });
        // All moved objects leave the list before the first returns. Inserted in ascending order,
        // each finds the lower positions already filled.
        for (const auto& Move : Moves)
            Objects.erase(std::find(Objects.begin(), Objects.end(), Move.second));
        for (const auto& Move : Moves) {
            const auto At = static_cast<std::size_t>(
                std::clamp<Integer>(Move.first, 0, static_cast<Integer>(Objects.size())));
            Objects.insert(Objects.begin() + static_cast<std::ptrdiff_t>(At), Move.second);
        }
        break;
    }
    }
    Entry = UndoEntry();
    --Length;
    return true;
}

void TfrDesignerUndo::Clear(TfrUndoBufferKind Buffer) {
    auto& Entries = Slots(Buffer);
    Integer& Length = LengthOf(Buffer);
    // The slots live as long as the history, so they are emptied here to free the object copies
    // they own.
    for (Integer I = 0; I < Length; ++I)
        Entries[static_cast<std::size_t>(I)] = UndoEntry();
    Length = 0;
}

// ---- The window's side: the current page, its index and the commands

void TfrDesignerForm::AddUndoAction(Byte Action) {
    History.AddUndoAction(Action, Page, CurrentPageIndex, DisableUndo);
    // The report counts as modified even when DisableUndo or an empty selection left nothing to
    // record.
    UndoCommandsUpdate();
    SetModified(true);
}

void TfrDesignerForm::AddUndoEntry(TfrUndoBufferKind Buffer, Byte Action,
                                   const std::vector<TfrUndoPair>& Pairs) {
    History.AddUndoEntry(Buffer, Action, CurrentPageIndex, Pairs);
    UndoCommandsUpdate();
    SetModified(true);
}

namespace {

// The page's objects as they stand: their order and their design records.
std::string PageImage(TfrPage* Page) {
    std::string Image;
    if (!Page) return Image;
    TMemoryStream M;
    for (TfrView* V : Page->Objects) {
        const Integer ID = V->ID;
        M.WriteBuffer(&ID, sizeof ID);
        // StreamMode is set to 0 for the saving and put back after it, so images taken before and
        // after a command are comparable and the object is unchanged.
        const Byte Mode = V->StreamMode;
        V->StreamMode = 0;
        V->SaveToStream(&M);
        V->StreamMode = Mode;
    }
    return std::string(static_cast<const char*>(M.GetMemory()), size_t(M.GetSize()));
}

} // namespace

// On an unmodified page, a command that marks it modified but leaves its image the same is treated
// as not having happened: its undo entries and the modified mark are removed. If the page was
// already modified, no image is taken.
void TfrDesignerForm::RunCommand(const std::function<void()>& Command) {
    if (GetModified() || !Page) {
        Command();
        return;
    }
    TfrPage* Before = Page;
    const Integer Steps = History.UndoLength;
    const std::string Image = PageImage(Page);
    Command();
    if (!GetModified() || Page != Before || PageImage(Page) != Image) return;
    // Clears from the newest entry down: with 3 steps before and 5 now, slots 4 and 3 are emptied.
    while (History.UndoLength > Steps)
        History.UndoBuffer[size_t(--History.UndoLength)] = UndoEntry();
    UndoCommandsUpdate();
    SetModified(false);
}

void TfrDesignerForm::PerformUndo(TfrUndoBufferKind Buffer) {
    if (!History.PerformUndo(Buffer, Page, CurrentPageIndex)) return;
    SetModified(true);
    ResetSelection();
    SurfaceSortBands();
    RedrawPage();
    UndoCommandsUpdate();
    InspectorRefresh();
}

void TfrDesignerForm::ClearUndo() {
    History.ClearUndo();
    UndoCommandsUpdate();
}

void TfrDesignerForm::ClearRedo() {
    History.ClearRedo();
    UndoCommandsUpdate();
}

void TfrDesignerForm::UndoCommandsUpdate() {
    if (!N46) return;
    const bool CanUndo = History.UndoLength > 0, CanRedo = History.RedoLength > 0;
    SetCommandAvailable(N46, CanUndo);
    SetCommandAvailable(UndoB, CanUndo);
    SetCommandAvailable(N48, CanRedo);
    SetCommandAvailable(RedoB, CanRedo);
    if (BarsChanged) ArrangeBars();
}

void TfrDesignerForm::HistoryClear() {
    ClearUndo();
    ClearRedo();
}

void TfrDesignerForm::HistoryRecordEdit() {
    AddUndoAction(frUndo::acEdit);
}
