// The designer's two bounded histories of changes to the objects of design
// pages. An entry names the page it was recorded on and, per object, its ID
// and list position; delete and edit entries also own a full copy of the
// object, so that restoring does not depend on the command that made the
// change.
//
// Actions: 0 insert, 1 delete, 2 edit, 3 order change. Undoing an entry
// records its inverse in the other buffer: insert <-> delete, edit -> edit
// (a copy of the present state), order -> order (the present positions).
//
// Objects are found again by ID, never by list position alone, and a record
// whose object has gone meanwhile is passed over: an entry never writes one
// object's state onto another.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Types.h"

#include <array>
#include <memory>
#include <vector>

class TfrPage;
class TfrView;

// Their own scope: the program also sees the support library's acEdit.
namespace frUndo {
constexpr Byte acInsert = 0, acDelete = 1, acEdit = 2, acOrder = 3;
} // namespace frUndo
// Entries each buffer holds; the oldest is dropped to make room.
constexpr Integer MaxUndoBuffer = 100;

struct UndoRecord {
    Integer ObjectID = 0;
    // Delete and edit: the object's copy, with the object's ID. Never set
    // for insert and order entries.
    std::unique_ptr<TfrView> SavedObject;
    // Index in the page's object list (delete, edit, order).
    Integer Position = 0;
    UndoRecord();
    UndoRecord(UndoRecord&&) noexcept;
    UndoRecord& operator=(UndoRecord&&) noexcept;
    ~UndoRecord();
};

struct UndoEntry {
    Byte Action = frUndo::acInsert;
    Integer PageIndex = 0;
    std::vector<UndoRecord> Records; // in the order the objects were listed
};

// One (object, list position) pair the entry is recorded from.
struct TfrUndoPair {
    TfrView* Object = nullptr;
    Integer Position = 0;
};

enum TfrUndoBufferKind { ubUndo, ubRedo };

class TfrDesignerUndo {
public:
    // The pairs an entry of Action records from Page: the selected objects
    // (every object for an order change) in list order, never one whose
    // Flags carry flDontUndo.
    static std::vector<TfrUndoPair> CollectPairs(const TfrPage* Page, Byte Action);

    // Records Page's selection as a new undo entry (the redo buffer is
    // emptied first); nothing at all while DisableUndo.
    void AddUndoAction(Byte Action, const TfrPage* Page, Integer PageIndex, bool DisableUndo);
    // Appends one entry to Buffer, dropping the oldest when it is full.
    // Nothing is recorded when copying an object fails.
    void AddUndoEntry(TfrUndoBufferKind Buffer, Byte Action, Integer PageIndex,
                      const std::vector<TfrUndoPair>& Pairs);
    // Undoes Buffer's newest entry on Page and records its inverse in the
    // other buffer. False, with nothing changed, when Buffer is empty or its
    // newest entry was recorded on another page than PageIndex.
    bool PerformUndo(TfrUndoBufferKind Buffer, TfrPage* Page, Integer PageIndex);
    void ClearUndo() { Clear(ubUndo); }
    void ClearRedo() { Clear(ubRedo); }
    void Clear(TfrUndoBufferKind Buffer);

    Integer Length(TfrUndoBufferKind Buffer) const { return Buffer == ubUndo ? UndoLength : RedoLength; }
    const UndoEntry& Newest(TfrUndoBufferKind Buffer) const;

    // Slots 0..Length - 1 are in use, the newest last.
    std::array<UndoEntry, MaxUndoBuffer> UndoBuffer;
    Integer UndoLength = 0;
    std::array<UndoEntry, MaxUndoBuffer> RedoBuffer;
    Integer RedoLength = 0;

private:
    std::array<UndoEntry, MaxUndoBuffer>& Slots(TfrUndoBufferKind Buffer) {
        return Buffer == ubUndo ? UndoBuffer : RedoBuffer;
    }
    Integer& LengthOf(TfrUndoBufferKind Buffer) { return Buffer == ubUndo ? UndoLength : RedoLength; }
};

// A copy of View made the way the undo buffers and the clipboard make them:
// an object of the same kind and class holding View's record and ID.
std::unique_ptr<TfrView> frCopyView(TfrView* View);
