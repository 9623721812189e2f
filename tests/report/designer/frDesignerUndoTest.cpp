// The designer's undo and redo buffers on real design pages: object lists,
// IDs and order through a script of changes, the bound of 100 entries, an
// entry of another page, DisableUndo, objects that are never recorded, and
// records whose objects have gone.
#include "report/designer/frDesignerUndo.h"

#include "DesignPagesSupport.h"
#include "report/engine/frPage.h"
#include "report/engine/frView.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// Runs the undo and redo buffers against design pages that the tests change by hand. AddUndoAction
// records the selected objects of a page, so each test selects first; a deletion, edit or
// reordering is recorded before the change is made, an insertion after it. PerformUndo then
// applies the newest entry of one buffer and leaves its counterpart in the other, which is why the
// tests watch both lengths. An entry belongs to one page index and is refused for another.
class DesignerUndo : public DesignPages {
protected:
    // Runs from the last object to the first, because a deletion moves the later ones down. The
    // signed index makes an empty page start at -1 and skip the loop.
    static void DeleteSelected(TfrPage* P) {
        for (Integer I = Integer(P->Objects.size()) - 1; I >= 0; --I)
            if (P->Objects[size_t(I)]->Selected) P->Delete(I);
    }
    bool Undo(Integer PageIndex = 0) { return History.PerformUndo(ubUndo, Page(PageIndex), PageIndex); }
    bool Redo(Integer PageIndex = 0) { return History.PerformUndo(ubRedo, Page(PageIndex), PageIndex); }

    TfrDesignerUndo History;
};
} // namespace

TEST_F(DesignerUndo, ScriptOfInsertDeleteEditAndOrderUndoesAndRedoes) {
    TfrPage* P = Page(0);
    for (const char* N : {"A", "B", "C", "D"})
        Add(P, N, 0);
    // Kept to check later that objects brought back have their old IDs, not new ones.
    const std::vector<Integer> Before = IDs(P);
    Add(P, "E", 0); // inserted, then recorded
    Select(P, "E");
    History.AddUndoAction(frUndo::acInsert, P, 0, false);
    const std::vector<Integer> WithE = IDs(P);

    // These stand at 0, 2 and 4, so undoing the deletion has to put them back between B and D, not
    // at the end.
    Select(P, "ACE");
    History.AddUndoAction(frUndo::acDelete, P, 0, false);
    DeleteSelected(P);
    ASSERT_EQ(Names(P), "BD");

    Select(P, "B");
    // Taken before the edit, so the entry holds B with Left 0 and an empty memo.
    History.AddUndoAction(frUndo::acEdit, P, 0, false);
    P->Objects[0]->Left = 500;
    P->Objects[0]->Memo->Add("changed");

    // Only B is selected, but the swap moves D as well, so the entry has to cover the order of
    // unselected objects too.
    Select(P, "B");
    History.AddUndoAction(frUndo::acOrder, P, 0, false);
    std::swap(P->Objects[0], P->Objects[1]);
    ASSERT_EQ(Names(P), "DB");
    EXPECT_EQ(History.UndoLength, 4);
    EXPECT_EQ(History.RedoLength, 0);

    // The state expected after one step. LeftOfB also stands for the memo: 500 goes with one line,
    // 0 with none.
    struct Step {
        bool Redo;
        std::string Names;
        Integer LeftOfB;
        Integer UndoLength, RedoLength;
    };
    // Each step moves one entry across, so the two lengths add up to 4 in each row.
    const Step Steps[] = {
        {false, "BD", 500, 3, 1},  // the order comes back, unselected D included
        {false, "BD", 0, 2, 2},    // the edit
        {false, "ABCDE", 0, 1, 3}, // the three at their places, with their IDs
        {false, "ABCD", 0, 0, 4},  // the insert
        {true, "ABCDE", 0, 1, 3},  {true, "BD", 0, 2, 2}, {true, "BD", 500, 3, 1}, {true, "DB", 500, 4, 0},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Names + (S.Redo ? " redo" : " undo"));
        ASSERT_TRUE(S.Redo ? Redo() : Undo());
        EXPECT_EQ(Names(P), S.Names);
        EXPECT_EQ(P->FindObject("B")->Left, S.LeftOfB);
        EXPECT_EQ(P->FindObject("B")->Memo->GetCount(), S.LeftOfB ? 1 : 0);
        EXPECT_EQ(History.UndoLength, S.UndoLength);
        EXPECT_EQ(History.RedoLength, S.RedoLength);
        if (S.Names == "ABCDE") {
            EXPECT_EQ(IDs(P), WithE);
        }
        if (S.Names == "ABCD") {
            EXPECT_EQ(IDs(P), Before);
        }
    }
    EXPECT_FALSE(Redo()); // nothing left to redo
}

TEST_F(DesignerUndo, TheHundredAndFirstEntryDropsTheOldest) {
    TfrPage* P = Page(0);
    TfrView* V = Add(P, "A", 0);
    V->Selected = 1;
    // The loop runs once more than the bound: 101 entries, holding Left 0 to 100.
    for (Integer I = 0; I <= MaxUndoBuffer; ++I) {
        P->Objects[0]->Left = I;
        History.AddUndoAction(frUndo::acEdit, P, 0, false);
    }
    P->Objects[0]->Left = 1000;
    EXPECT_EQ(History.UndoLength, 100);
    // The first undo brings back Left 100 and the hundredth Left 1.
    for (Integer I = 0; I < 100; ++I)
        ASSERT_TRUE(Undo());
    EXPECT_EQ(P->Objects[0]->Left, 1); // entry 0, holding Left 0, was dropped
    EXPECT_FALSE(Undo());
    EXPECT_EQ(History.RedoLength, 100);
}

TEST_F(DesignerUndo, AnEntryOfAnotherPageWaitsForItsPage) {
    TfrPage* P = Page(1);
    Add(P, "A", 0)->Selected = 1;
    History.AddUndoAction(frUndo::acDelete, P, 1, false);
    DeleteSelected(P);
    // The refused undo must leave the entry where it is and touch neither page.
    EXPECT_FALSE(Undo(0));
    EXPECT_EQ(History.UndoLength, 1);
    EXPECT_EQ(History.RedoLength, 0);
    EXPECT_TRUE(Page(0)->Objects.empty());
    EXPECT_TRUE(Undo(1));
    EXPECT_EQ(Names(P), "A");
}

TEST_F(DesignerUndo, DisableUndoRecordsNothingAndKeepsRedo) {
    TfrPage* P = Page(0);
    Add(P, "A", 0)->Selected = 1;
    History.AddUndoAction(frUndo::acEdit, P, 0, false);
    ASSERT_TRUE(Undo());
    // The last argument switches recording off; the redo entry left by the undo above must survive
    // this call.
    History.AddUndoAction(frUndo::acEdit, P, 0, true);
    EXPECT_EQ(History.UndoLength, 0);
    EXPECT_EQ(History.RedoLength, 1);
    History.AddUndoAction(frUndo::acEdit, P, 0, false); // a new change empties redo
    EXPECT_EQ(History.UndoLength, 1);
    EXPECT_EQ(History.RedoLength, 0);
}

TEST_F(DesignerUndo, ObjectsMarkedNeverUndoneAreNotRecorded) {
    TfrPage* P = Page(0);
    Add(P, "A", 0)->Flags |= flDontUndo;
    Add(P, "B", 0);
    Select(P, "AB");
    History.AddUndoAction(frUndo::acDelete, P, 0, false);
    DeleteSelected(P);
    ASSERT_EQ(History.UndoLength, 1);
    // A is deleted as well but leaves no record, so the undo can bring back B alone.
    EXPECT_EQ(History.Newest(ubUndo).Records.size(), 1u);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Names(P), "B");

    // Only such objects selected: no entry at all.
    Add(P, "C", 0)->Flags |= flDontUndo;
    Select(P, "C");
    History.AddUndoAction(frUndo::acDelete, P, 0, false);
    // The undo above had already emptied this buffer, so 0 means the call added nothing.
    EXPECT_EQ(History.UndoLength, 0);
}

TEST_F(DesignerUndo, RecordsWhoseObjectsHaveGoneArePassedOver) {
    TfrPage* P = Page(0);
    Add(P, "A", 0);
    Add(P, "B", 0);
    Select(P, "B");
    History.AddUndoAction(frUndo::acEdit, P, 0, false); // B at index 1, Left 0
    P->Delete(1);                               // gone without a record
    // C now has the index recorded for B. Restoring by index alone would overwrite its Left of 77
    // with B's 0.
    TfrView* C = Add(P, "C", 77);               // another object at index 1
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Names(P), "AC");
    EXPECT_EQ(C->Left, 77);
    // The entry crosses to redo even though it restored nothing and holds no records.
    EXPECT_EQ(History.RedoLength, 1);
    EXPECT_TRUE(History.Newest(ubRedo).Records.empty());

    Select(P, "C");
    History.AddUndoAction(frUndo::acInsert, P, 0, false);
    P->Delete(1);
    ASSERT_TRUE(Undo()); // nothing to take away
    EXPECT_EQ(Names(P), "A");

    Add(P, "D", 0);
    // Records A at 0 and D at 1. Once A is deleted and E added the page reads D, E, so the undo
    // moves D back to 1 and does not bring A back.
    History.AddUndoAction(frUndo::acOrder, P, 0, false);
    P->Delete(0);
    Add(P, "E", 0);
    ASSERT_TRUE(Undo()); // D back at its recorded index 1, E not lost
    EXPECT_EQ(Names(P), "ED");
}

TEST_F(DesignerUndo, ClearingEmptiesBothBuffersApart) {
    TfrPage* P = Page(0);
    Add(P, "A", 0)->Selected = 1;
    History.AddUndoAction(frUndo::acEdit, P, 0, false);
    History.AddUndoAction(frUndo::acEdit, P, 0, false);
    // Leaves one entry in each buffer, so clearing one can be seen to spare the other.
    ASSERT_TRUE(Undo());
    History.ClearUndo();
    EXPECT_EQ(History.UndoLength, 0);
    EXPECT_EQ(History.RedoLength, 1);
    History.ClearRedo();
    EXPECT_EQ(History.RedoLength, 0);
    EXPECT_FALSE(Undo());
    EXPECT_FALSE(Redo());
}
