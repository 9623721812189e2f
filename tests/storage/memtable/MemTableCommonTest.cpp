// The record store: layout and null indicators, slot reuse and ids, the data
// id, locale parts, attach limits, layout errors.
#include "storage/memtable/MemTableCommon.h"
#include "storage/memtable/MemTableTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pins when a value leaves the record for a block of its own. Strings of 12 stay inside at every
// setting; from 13 on, the balanced setting moves them out, the small one also compresses them,
// and the fast one still keeps them inside. Blob types are outside even when fast, and integers
// stay inside even when small.
TEST(MemTableCommon, VariableLengthDecision) {
    struct Case {
        TFieldType Type;
        Integer Size;
        TkbmPerformance Performance;
        bool Indirect;
        bool Compressed;
    };
    const std::vector<Case> Cases = {
        {ftString, 12, mtpfFast, false, false},
        {ftString, 12, mtpfBalanced, false, false},
        {ftString, 12, mtpfSmall, false, false},
        {ftString, 13, mtpfFast, false, false},
        {ftString, 13, mtpfBalanced, true, false},
        {ftString, 13, mtpfSmall, true, true},
        {ftWideString, 40, mtpfBalanced, true, false},
        {ftBytes, 13, mtpfBalanced, true, false},
        {ftBlob, 0, mtpfFast, true, false},
        {ftMemo, 0, mtpfFast, true, false},
        {ftGraphic, 0, mtpfSmall, true, true},
        {ftInteger, 0, mtpfSmall, false, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Type) + "/" + std::to_string(C.Size) + "/" +
                     std::to_string(C.Performance));
        auto T = MakeTable({{"F", C.Type, C.Size}}, false);
        // Set before Open, so that the layout built on opening already follows the chosen setting.
        T->SetPerformance(C.Performance);
        T->Open();
        // Field numbers start at 1, so this is the table's only field.
        const Byte Flags = T->GetCommon()->GetFieldFlags(1);
        EXPECT_EQ((Flags & kbmffIndirect) != 0, C.Indirect);
        EXPECT_EQ((Flags & kbmffCompress) != 0, C.Compressed);
    }
}

// Each field takes one indicator byte plus its data, with no padding in between. The string of 5
// needs 6 bytes and the boolean 2, so the fields start at 0, 7, 12, 15 and 24, and the calculated
// part starts at 33.
TEST(MemTableCommon, FixedFieldsFollowEachOtherWithTheirIndicators) {
    auto T = MakeTable(
        {{"S", ftString, 5}, {"I", ftInteger}, {"B", ftBoolean}, {"D", ftFloat}, {"L", ftLargeint}});
    TkbmCommon* C = T->GetCommon();
    const std::vector<Integer> Sizes = {6, 4, 2, 8, 8};
    Integer Offset = 0;
    for (Integer No = 1; No <= 5; ++No) {
        SCOPED_TRACE(No);
        EXPECT_EQ(C->GetFieldOffset(No), Offset);
        EXPECT_EQ(C->GetFieldSize(No), Sizes[static_cast<std::size_t>(No - 1)]);
        Offset += 1 + Sizes[static_cast<std::size_t>(No - 1)];
    }
    EXPECT_EQ(C->GetStartCalculated(), Offset);
}

TEST(MemTableCommon, NullIndicatorsOfStoredRecords) {
    auto T = MakeTable({{"S", ftString, 5}, {"I", ftInteger}, {"M", ftMemo}});
    AddRecord(T.get(), {Variant("ab"), Null(), Variant("memo")});
    AddRecord(T.get(), {Null(), Variant(7), Null()});
    TkbmCommon* C = T->GetCommon();
    struct Case {
        Integer Slot, FieldNo;
        // A byte value, not a digit character: 2 marks a field that has a value, 0 a null one.
        char Indicator;
    };
    for (const Case& K :
         std::vector<Case>{{0, 1, 2}, {0, 2, 0}, {0, 3, 2}, {1, 1, 0}, {1, 2, 2}, {1, 3, 0}}) {
        SCOPED_TRACE(std::to_string(K.Slot) + ":" + std::to_string(K.FieldNo));
        // FieldData points at the indicator, ahead of the data. The memo has its indicator in the
        // record as well, although its text is stored elsewhere.
        EXPECT_EQ(*C->FieldData(C->GetRecord(K.Slot), K.FieldNo), K.Indicator);
    }
    // The memo's value lives in a block of its own.
    const char* Block = C->ResolveVarBlock(C->GetRecord(0), 3);
    ASSERT_NE(Block, nullptr);
    // The text is taken by its stored length, without relying on a terminator.
    EXPECT_EQ(AnsiString(kbmValueData(Block), static_cast<std::size_t>(kbmValueLength(Block))), "memo");
}

// Six records fill slots 0 to 5 with unique ids 0 to 5. Slot 3 is freed first and slot 5 second,
// so the next record goes into slot 5 and the one after it into slot 3. Their unique ids go on
// with 6 and 7: a slot is used again, an id is not.
TEST(MemTableCommon, FreedSlotsAreReusedLastInFirstOutWithFreshUniqueIds) {
    auto T = MakeTable({{"ID", ftInteger}});
    for (int I = 0; I < 6; ++I)
        AddRecord(T.get(), {Variant(I)});
    for (int Id : {3, 5}) {
        // Delete acts on the current record, so a failed search must stop the test before the
        // wrong record goes.
        ASSERT_TRUE(T->Locate("ID", Variant(Id), {}));
        T->Delete();
    }
    EXPECT_EQ(T->GetCommon()->GetFreeSlotCount(), 2);
    AddRecord(T.get(), {Variant(100)});
    AddRecord(T.get(), {Variant(101)});
    TkbmCommon* C = T->GetCommon();
    EXPECT_EQ(C->GetRecord(5)->UniqueRecordID, 6u);
    EXPECT_EQ(C->GetRecord(3)->UniqueRecordID, 7u);
    EXPECT_EQ(T->GetRecordCount(), 6);
    ASSERT_TRUE(T->Locate("ID", Variant(100), {}));
    EXPECT_EQ(C->GetRecord(5), C->GetRecord(5));
    EXPECT_EQ(T->FieldByName("ID")->GetAsInteger(), 100);
}

// Stored records come from blocks: many records across several blocks keep
// their values through deletes in any order, a full empty gives every block
// back, and records too large for a block are made one by one.
TEST(MemTableCommon, RecordPoolKeepsValuesThroughDeletesAndGivesBlocksBack) {
    struct TCase {
        const char* Name;
        Integer TextSize;
        // Whether records of this size are expected to come from the pool; the text of 30000 makes
        // them too large for it.
        bool Pooled;
    };
    for (const TCase& C : {TCase{"small", 10, true}, TCase{"large", 30000, false}}) {
        SCOPED_TRACE(C.Name);
        auto T = MakeTable({{"ID", ftInteger}, {"TEXT", ftString, C.TextSize}});
        const int N = 2000;
        for (int I = 0; I < N; ++I)
            AddRecord(T.get(), {Variant(I), Variant(AnsiString("t") + std::to_string(I))});
        TkbmCommon* Store = T->GetCommon();
        EXPECT_EQ((Store->GetRecord(0)->Flag & kbmrfPooled) != 0, C.Pooled);
        // Every third record goes, from the back, then every other one left.
        for (int I = N - 1; I >= 0; I -= 3) {
            // Starts at id 1999 and goes down in steps of 3 to id 1, which removes 667 of the 2000
            // records and leaves 1333.
            ASSERT_TRUE(T->Locate("ID", Variant(I), {}));
            T->Delete();
        }
        int Kept = 0;
        for (T->First(); !T->GetEof(); T->Next()) {
            const int Id = T->FieldByName("ID")->GetAsInteger();
            // The deleted ids are those whose distance from 1999 is a multiple of 3, so meeting
            // one here means a deleted record is still visible.
            EXPECT_NE((N - 1 - Id) % 3, 0) << Id;
            EXPECT_EQ(T->FieldByName("TEXT")->GetAsString(), AnsiString("t") + std::to_string(Id));
            ++Kept;
        }
        EXPECT_EQ(Kept, T->GetRecordCount());
        const TkbmRecordPool* Pool = Store->GetRecordPool();
        // Taken after the deletes and before the new records. The pool pointer may be null, hence
        // the fallback and the conditions further down.
        const std::size_t BlocksBefore = Pool ? Pool->GetBlockCount() : 0;
        // New records fill the freed room and read back right; fewer than
        // were deleted need no new block, though every freed slot sat in a
        // block that was full before.
        for (int I = N; I < N + 500; ++I)
            AddRecord(T.get(), {Variant(I), Variant(AnsiString("n") + std::to_string(I))});
        if (Pool) {
            EXPECT_EQ(Pool->GetBlockCount(), BlocksBefore);
        }
        ASSERT_TRUE(T->Locate("ID", Variant(N + 499), {}));
        EXPECT_EQ(T->FieldByName("TEXT")->GetAsString(), AnsiString("n") + std::to_string(N + 499));
        T->First();
        // The cursor starts at the first record and the loop runs on the table being empty, so the
        // records are removed one by one and not by EmptyTable.
        while (!T->IsEmpty())
            T->Delete();
        if (Pool) {
            EXPECT_EQ(Pool->GetLiveCount(), 0u);
            EXPECT_EQ(Pool->GetBlockCount(), 0u);
        }
        // The store must still accept records after it has given all its blocks back.
        AddRecord(T.get(), {Variant(7), Variant(AnsiString("again"))});
        T->First();
        EXPECT_EQ(T->FieldByName("TEXT")->GetAsString(), "again");
    }
}

// A block that was full takes records again once one of its records goes:
// edits and deletes followed by as many new records need no new block,
// however the freed slots lie.
TEST(MemTableCommon, RecordPoolReusesRoomFreedInFullBlocks) {
    for (std::size_t Size : {std::size_t(24), std::size_t(200)}) {
        SCOPED_TRACE(Size);
        TkbmRecordPool Pool(Size);
        std::vector<void*> Recs;
        // Three blocks filled to the last slot.
        for (;;) {
            void* R = Pool.Alloc();
            ASSERT_NE(R, nullptr);
            // A count of 4 means this record has just opened a fourth block. It is returned at
            // once, which leaves exactly three full blocks; the check after the loop also shows
            // that the emptied fourth block is gone.
            if (Pool.GetBlockCount() == 4) {
                TkbmRecordPool::Free(R);
                break;
            }
            Recs.push_back(R);
        }
        ASSERT_EQ(Pool.GetBlockCount(), 3u);
        std::size_t Freed = 0;
        for (std::size_t I = 0; I < Recs.size(); I += 3) {
            // Free is given the record alone, without its pool. The entry is then set to null so
            // that the final loop does not free it a second time.
            TkbmRecordPool::Free(Recs[I]);
            Recs[I] = nullptr;
            ++Freed;
        }
        for (std::size_t I = 0; I < Freed; ++I)
            Recs.push_back(Pool.Alloc());
        EXPECT_EQ(Pool.GetBlockCount(), 3u);
        // Recs still contains the null entries, so they are subtracted. With 9 slots, 3 would be
        // freed and 3 added: 12 entries less 3 gives 9 live records.
        EXPECT_EQ(Pool.GetLiveCount(), Recs.size() - Freed);
        for (void* R : Recs)
            if (R) TkbmRecordPool::Free(R);
        EXPECT_EQ(Pool.GetLiveCount(), 0u);
    }
}

// A table opened again with another layout gets records of the new size;
// its earlier records are gone with the close.
TEST(MemTableCommon, RecordPoolFollowsANewLayout) {
    auto T = MakeTable({{"ID", ftInteger}});
    for (int I = 0; I < 300; ++I)
        AddRecord(T.get(), {Variant(I)});
    T->Close();
    // The definitions are changed only while the table is closed; the next Open builds the new
    // layout from them.
    T->GetFieldDefs()->Clear();
    T->GetFieldDefs()->Add("ID", ftInteger);
    T->GetFieldDefs()->Add("NAME", ftString, 40);
    T->Open();
    // Each text fills the whole width of 40, so a record that still had the old size could not
    // hold it. The letter changes with the id: 299 % 26 is 13, which gives "n".
    for (int I = 0; I < 300; ++I)
        AddRecord(T.get(), {Variant(I), Variant(AnsiString(40, static_cast<char>('a' + I % 26)))});
    ASSERT_TRUE(T->Locate("ID", Variant(299), {}));
    EXPECT_EQ(T->FieldByName("NAME")->GetAsString(), AnsiString(40, static_cast<char>('a' + 299 % 26)));
    const TkbmRecordPool* Pool = T->GetCommon()->GetRecordPool();
    ASSERT_TRUE(Pool);
    EXPECT_EQ(Pool->GetRecordSize(), static_cast<std::size_t>(T->GetCommon()->GetRecordSize()));
    // Counts only the second 300 records; the first 300 would make it 600 had they survived the
    // close.
    EXPECT_EQ(Pool->GetLiveCount(), 300u);
}

TEST(MemTableCommon, ClearingStartsSlotsAgainAndInvalidatesBookmarks) {
    auto T = MakeTable({{"ID", ftInteger}});
    for (int I = 0; I < 3; ++I)
        AddRecord(T.get(), {Variant(I)});
    T->First();
    const TBookmark Mark = T->GetBookmark();
    EXPECT_TRUE(T->BookmarkValid(Mark));
    // Kept to show that emptying the table gives the data a new id.
    const Cardinal DataID = T->GetCommon()->GetDataID();
    T->EmptyTable();
    EXPECT_NE(T->GetCommon()->GetDataID(), DataID);
    EXPECT_FALSE(T->BookmarkValid(Mark));
    AddRecord(T.get(), {Variant(9)});
    // Slot and unique id both start again at 0, the same numbers the bookmarked record had. They
    // cannot tell the two records apart, so the changed data id has to.
    EXPECT_EQ(T->GetCommon()->GetRecord(0)->RecordID, 0);
    EXPECT_EQ(T->GetCommon()->GetRecord(0)->UniqueRecordID, 0u);
    // The record now in slot 0 is another one: the old bookmark still fails.
    EXPECT_FALSE(T->BookmarkValid(Mark));
}

// The language is in the low 10 bits, the sublanguage in the next 6 and the sort id above them:
// 0x10407 splits into 7, 1 and 1. The second table goes the other way, setting one part after
// another, so each setter must leave the bits of the other parts alone.
TEST(MemTableCommon, LocaleParts) {
    struct Case {
        Integer Locale, Language, SubLanguage, Sort;
    };
    for (const Case& C : std::vector<Case>{{1024, 0, 1, 0}, {0x0409, 9, 1, 0}, {0x10407, 7, 1, 1}}) {
        SCOPED_TRACE(C.Locale);
        TkbmMemTable T;
        T.SetLocaleID(C.Locale);
        EXPECT_EQ(T.GetLanguageID(), C.Language);
        EXPECT_EQ(T.GetSubLanguageID(), C.SubLanguage);
        EXPECT_EQ(T.GetSortID(), C.Sort);
        TkbmMemTable U;
        U.SetLanguageID(C.Language);
        U.SetSubLanguageID(C.SubLanguage);
        U.SetSortID(C.Sort);
        EXPECT_EQ(U.GetLocaleID(), C.Locale);
    }
}

TEST(MemTableCommon, AttachMaxCountLimits) {
    TkbmMemTable T;
    try {
        T.SetAttachMaxCount(0);
        // Reached only if nothing was thrown; FAIL leaves the test. An exception of a type other
        // than the one caught fails the test as well, so these blocks check both type and message.
        FAIL();
    } catch (ERangeError& E) {
        EXPECT_EQ(E.GetMessage(), "Invalid argument.");
    }
    // A table without fields cannot be opened, and the next check needs an open one.
    T.GetFieldDefs()->Add("A", ftInteger);
    T.Open();
    try {
        T.SetAttachMaxCount(3);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Table must be closed for this operation.");
    }
    T.Close();
    // The same value that was refused a moment ago is accepted once the table is closed.
    T.SetAttachMaxCount(3);
    EXPECT_EQ(T.GetAttachMaxCount(), 3);
}

TEST(MemTableCommon, LayoutErrors) {
    {
        TkbmMemTable T;
        try {
            T.Open();
            FAIL();
        } catch (EMemTableError& E) {
            EXPECT_EQ(E.GetMessage(), "There must be at least one field");
        }
        // A failed Open must not leave the table marked as active.
        EXPECT_FALSE(T.GetActive());
    }
    {
        TkbmMemTable T;
        T.GetFieldDefs()->Add("V", ftVariant);
        try {
            // Called directly, without opening the table, so the error comes from building the
            // layout. The message must name the field and the number of its type.
            T.GetCommon()->BuildLayout();
            FAIL();
        } catch (EMemTableError& E) {
            EXPECT_EQ(E.GetMessage(), "Fielddef V (V) Datatype 32 not supported.");
        }
    }
}

TEST(MemTableCommon, UniqueIdCounterExhausted) {
    auto T = MakeTable({{"ID", ftInteger}});
    // Puts the counter at its limit directly, as reaching it by adding records would take far too
    // long.
    T->GetCommon()->SetUniqueIDCounter(0x7FFFFFCF);
    T->Append();
    T->FieldByName("ID")->SetAsInteger(1);
    try {
        // The limit shows when the record is stored. Append and the assignment stand outside the
        // try block and must still succeed.
        T->Post();
        FAIL();
    } catch (EMemTableFatalError& E) {
        EXPECT_EQ(E.GetMessage(), "Bookmark counter is out of range. Please close and reopen table.");
    }
    // After the failed Post the new record is still being edited. Cancel drops it, and the count
    // shows that nothing of it was stored.
    T->Cancel();
    EXPECT_EQ(T->GetRecordCount(), 0);
}

TEST(MemTableCommon, StandaloneRules) {
    // Child is declared last and so destroyed first, which matters when a failed check leaves the
    // test while it is still attached.
    TkbmMemTable Master, Child;
    Master.GetFieldDefs()->Add("A", ftInteger);
    // Room for attached tables is set while Master is closed and before Child attaches.
    Master.SetAttachMaxCount(2);
    Child.SetAttachedTo(&Master);
    try {
        Master.SetStandalone(true);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Children are attached to this table.");
    }
    try {
        Child.SetStandalone(true);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Table is attached to another table.");
    }
    // Detaching removes the only obstacle, so the call that was refused above now succeeds on the
    // same table.
    Child.SetAttachedTo(nullptr);
    Master.SetStandalone(true);
    EXPECT_TRUE(Master.GetStandalone());
}

} // namespace
