// The memory table as a data set: a form-built table with persistent fields,
// editing and navigation, bookmarks, auto-increment, versioning, attached
// tables and the data links' view of it.
#include "storage/memtable/MemTableTestSupport.h"

#include "platform/db/BlobField.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Filer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// The program's stored-table mirror, built as a form would stream it.
struct TForm {
    // Owns the table and the fields, which are created with new and not deleted by hand: a
    // component frees what it owns.
    TComponent Root;
    TkbmMemTable* Table = nullptr;
    TForm() {
        // Lives until the constructor returns, so everything below happens in the loading state
        // and the request to open is carried out when the scope ends.
        TLoadingScope Scope(&Root);
        Table = new TkbmMemTable(&Root);
        Table->SetName("T0am");
        // Hands the field back so that a caller can go on setting it up; the result has the base
        // type TField, so CONTRAST needs a cast to reach its range setters.
        auto Add = [this](TField* F, const char* Name, const char* Label) {
            F->SetFieldName(Name);
            F->SetDisplayLabel(Label);
            F->SetDataSet(Table);
            return F;
        };
        Add(new TStringField(&Root), "ID", "Short Description")->SetSize(40);
        Add(new TDateField(&Root), "DATE", "Date");
        Add(new TMemoField(&Root), "DESCRIPT", "Full Description");
        auto* Contrast = static_cast<TIntegerField*>(Add(new TIntegerField(&Root), "CONTRAST", "Contrast"));
        // The limits are inclusive as far as the tests go: 30 is accepted below, 0 is refused.
        Contrast->SetMinValue(1);
        Contrast->SetMaxValue(30);
        Add(new TBooleanField(&Root), "PPMODE", "Pinpoint Mode");
        Add(new TIntegerField(&Root), "IDX", "IDX");
        Table->SetAttachedAutoRefresh(true);
        Table->SetLocaleID(1024);
        Table->SetActive(true);
        EXPECT_FALSE(Table->GetActive()); // applied when loading ends
    }
};

// Takes one table through a whole life: opened by loading, filled, edited, moved through by
// bookmark, reduced by a delete, then closed and reopened. The steps build on one another, so
// changing an early value changes what later checks expect.
TEST(MemTable, FormBuiltTableEditsAndNavigates) {
    TForm Form;
    TkbmMemTable* T = Form.Table;
    ASSERT_TRUE(T->GetActive());
    // No definitions were added by hand; the six persistent fields produce them.
    EXPECT_EQ(T->GetFieldDefs()->GetCount(), 6);
    EXPECT_EQ(T->GetRecordCount(), 0);
    // Record 2, which the bookmark checks return to, becomes "set 2", 2 January 2024, "long text
    // 2", contrast 12, pinpoint mode false (2 % 2 is 0) and IDX 2.
    for (int I = 1; I <= 3; ++I) {
        T->Append();
        T->FieldByName("ID")->SetAsString("set " + std::to_string(I));
        T->FieldByName("DATE")->SetAsDateTime(EncodeDate(2024, 1, I));
        T->FieldByName("DESCRIPT")->SetAsString("long text " + std::to_string(I));
        T->FieldByName("CONTRAST")->SetAsInteger(10 + I);
        T->FieldByName("PPMODE")->SetAsBoolean(I % 2 == 1);
        T->FieldByName("IDX")->SetAsInteger(I);
        T->Post();
    }
    EXPECT_EQ(T->GetRecordCount(), 3);
    // Posting leaves the cursor on the record just appended, so it stands on the third.
    EXPECT_EQ(T->GetRecNo(), 3);
    // The value 5 lies inside 1 to 30, so the error can come from the state alone and not from the
    // range check.
    EXPECT_THROW(T->FieldByName("CONTRAST")->SetAsInteger(5), EDatabaseError); // browse state
    T->Edit();
    // The table is in edit state now, so this refusal comes from the minimum of 1. The failed
    // assignment does not end the edit: the next one goes through and is posted.
    EXPECT_THROW(T->FieldByName("CONTRAST")->SetAsInteger(0), EDatabaseError);
    T->FieldByName("CONTRAST")->SetAsInteger(30);
    T->Post();
    T->First();
    const TBookmark First = T->GetBookmark();
    T->Next();
    const TBookmark Second = T->GetBookmark();
    // The result is negative because the first bookmark's record comes before the second's.
    EXPECT_EQ(T->CompareBookmarks(First, Second), -1);
    T->Last();
    // The third record was posted with 13 and then edited to 30.
    EXPECT_EQ(T->FieldByName("CONTRAST")->GetAsInteger(), 30);
    T->GotoBookmark(Second);
    EXPECT_EQ(T->FieldByName("ID")->GetAsString(), "set 2");
    EXPECT_EQ(T->FieldByName("DESCRIPT")->GetAsString(), "long text 2");
    EXPECT_EQ(T->FieldByName("DATE")->GetAsDateTime(), EncodeDate(2024, 1, 2));
    EXPECT_FALSE(T->FieldByName("PPMODE")->GetAsBoolean());
    // The cursor is on "set 2" through the bookmark, so this removes the record that Second points
    // to. That bookmark must turn invalid while the one for "set 1" stays usable.
    T->Delete();
    EXPECT_EQ(Column(T, "ID"), (std::vector<std::string>{"set 1", "set 3"}));
    EXPECT_FALSE(T->BookmarkValid(Second));
    EXPECT_TRUE(T->BookmarkValid(First));
    // Closing empties the table; opening gives an empty one.
    T->Close();
    T->Open();
    EXPECT_EQ(T->GetRecordCount(), 0);
    EXPECT_TRUE(T->Eof());
}

// Records live in slots that are reused after a delete. A bookmark that knew just the slot would
// lead to the newcomer, so the test forces such a reuse and then tries the old mark.
TEST(MemTable, BookmarkOfFreedRecordNeverReachesItsSuccessor) {
    auto T = MakeTable({{"N", ftInteger}});
    for (int I = 0; I < 3; ++I)
        AddRecord(T.get(), {Variant(I)});
    // Picks the middle of the records 0, 1 and 2.
    ASSERT_TRUE(T->Locate("N", Variant(1), {}));
    const TBookmark Mark = T->GetBookmark();
    T->Delete();
    AddRecord(T.get(), {Variant(99)}); // takes the freed slot
    // Checks the premise: with no free slot left, the record holding 99 must sit where the deleted
    // one was. Without this the checks below could pass for the wrong reason.
    EXPECT_EQ(T->GetCommon()->GetFreeSlotCount(), 0);
    EXPECT_FALSE(T->BookmarkValid(Mark));
    T->First();
    EXPECT_THROW(T->GotoBookmark(Mark), EDatabaseError);
    // First put the cursor on the record holding 0; the failed jump must not have carried it to
    // 99.
    EXPECT_NE(T->FieldByName("N")->GetAsInteger(), 99);
}

// Checks that 64-bit keys are compared as integers and not by way of a floating-point number.
TEST(MemTable, LargeIntegersSurviveKeysExactly) {
    auto T = MakeTable({{"BIG", ftLargeint}, {"N", ftInteger}});
    // Near 2 to the power 60 neighbouring doubles are 256 apart, so Base, Base + 1 and Base + 2
    // would all become the same double. A search that converted its key could not tell the three
    // records apart.
    const Int64 Base = Int64(1) << 60;
    for (int I = 0; I < 3; ++I)
        AddRecord(T.get(), {Variant(static_cast<long long>(Base + I)), Variant(I)});
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        ASSERT_TRUE(T->Locate("BIG", Variant(static_cast<long long>(Base + I)), {}));
        // N carries the loop number, so it shows which of the near-equal keys was really found.
        EXPECT_EQ(T->FieldByName("N")->GetAsInteger(), I);
        EXPECT_EQ(T->FieldByName("BIG")->GetAsLargeInt(), Base + I);
    }
    // One past the largest stored value; a rounded comparison would report a match here.
    EXPECT_FALSE(T->Locate("BIG", Variant(static_cast<long long>(Base + 3)), {}));
}

// Insert uses the cursor's place and append ignores it; both are tried in the same table.
TEST(MemTable, InsertPlacesBeforeCurrentAppendPlacesLast) {
    auto T = MakeTable({{"S", ftString, 10}});
    for (const char* S : {"a", "b", "c", "d"})
        AddRecord(T.get(), {Variant(S)});
    T->First();
    T->Next();
    T->Next();
    // Two steps from "a" lead to "c", the third record.
    EXPECT_EQ(T->GetRecNo(), 3);
    T->Insert();
    T->FieldByName("S")->SetAsString("new");
    T->Post();
    EXPECT_EQ(T->FieldByName("S")->GetAsString(), "new");
    // The new record takes position 3 and pushes "c" to 4, and the cursor stays with the new
    // record.
    EXPECT_EQ(T->GetRecNo(), 3);
    // The cursor still stands in the middle, on "new", yet the appended record goes to the end.
    AddRecord(T.get(), {Variant("last")});
    EXPECT_EQ(Column(T.get(), "S"), (std::vector<std::string>{"a", "b", "new", "c", "d", "last"}));
}

// Follows the counter through a cancelled append, a value set by hand, and the append after it.
TEST(MemTable, AutoIncrementValues) {
    auto T = MakeTable({{"ID", ftAutoInc}, {"S", ftString, 5}});
    T->Append();
    // The number is already in the field while the record is still being entered, before any post.
    const Integer A = T->FieldByName("ID")->GetAsInteger();
    T->Cancel();
    T->Append();
    // The cancelled record did not use up its number, so the next append is offered the same one.
    EXPECT_EQ(T->FieldByName("ID")->GetAsInteger(), A);
    // A value set by hand overrides the offered one and, once posted, moves the counter on: 10 is
    // stored and 11 comes next.
    T->FieldByName("ID")->SetAsInteger(10);
    T->Post();
    T->Append();
    EXPECT_EQ(T->FieldByName("ID")->GetAsInteger(), 11);
    T->Cancel();
}

TEST(MemTable, RecNoAndRecordCountRules) {
    auto T = MakeTable({{"N", ftInteger}});
    for (int I = 0; I < 4; ++I)
        AddRecord(T.get(), {Variant(I)});
    T->First();
    // With four records the valid numbers are 1 to 4. Just below, just above and negative are each
    // ignored without an error, and the cursor stays on record 1.
    for (Integer V : {0, 5, -3}) {
        T->SetRecNo(V);
        EXPECT_EQ(T->GetRecNo(), 1);
    }
    T->SetRecNo(3);
    // Record numbers start at 1 and the stored values at 0, so record 3 holds 2.
    EXPECT_EQ(T->FieldByName("N")->GetAsInteger(), 2);
    T->Close();
    try {
        T->GetRecordCount();
        // Reached when nothing was thrown. The try block is used here in place of EXPECT_THROW
        // because the message text is compared too.
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot perform this operation on a closed dataset");
    }
}

// Compares the wording of two refusals that a user may see: writing outside edit state, and
// writing to a read-only field.
TEST(MemTable, ReadOnlyAndEditModeTexts) {
    TForm Form;
    TkbmMemTable* T = Form.Table;
    T->Append();
    T->FieldByName("IDX")->SetAsInteger(1);
    T->Post();
    try {
        T->FieldByName("ID")->SetAsString("x");
        FAIL();
    } catch (EDatabaseError& E) {
        // Searches for a part of the text, so the message may hold more than this sentence.
        EXPECT_NE(E.GetMessage().find("Dataset is not in edit mode."), AnsiString::npos);
    }
    T->FieldByName("ID")->SetReadOnly(true);
    // The table must be in edit state here, or the first refusal would come again and hide the
    // read-only one.
    T->Edit();
    try {
        T->FieldByName("ID")->SetAsString("x");
        FAIL();
    } catch (EDatabaseError& E) {
        // The message names the field by its display label, "Short Description", and not by its
        // field name ID.
        EXPECT_NE(E.GetMessage().find("Field Short Description is read only"), AnsiString::npos);
    }
    T->Cancel();
}

// Stores binary data, a memo and a longer string, then changes two of the three in an edit and
// checks that the third comes through untouched.
TEST(MemTable, BlobsAndNulls) {
    // The last argument keeps the table closed, so that the performance mode is set before it
    // opens.
    auto T = MakeTable({{"B", ftBlob}, {"M", ftMemo}, {"S", ftString, 30}}, false);
    T->SetPerformance(mtpfBalanced);
    T->Open();
    // The length is passed explicitly because the second byte is zero; taken as a C string the
    // value would end after "a".
    AnsiString Bytes("a\0b\xff", 4);
    AddRecord(T.get(), {Variant(Bytes), Variant("memo"), Variant("a string longer than twelve")});
    // A record of nulls follows the full one, to show that absent values are told apart from
    // stored ones.
    AddRecord(T.get(), {Null(), Null(), Null()});
    T->First();
    EXPECT_EQ(T->FieldByName("B")->GetAsString(), Bytes);
    EXPECT_EQ(T->FieldByName("M")->GetAsString(), "memo");
    EXPECT_EQ(T->FieldByName("S")->GetAsString(), "a string longer than twelve");
    // The memo goes to null and the string from 27 characters to 5, while the blob is not
    // assigned. Posting must replace the first two and carry the blob over whole.
    T->Edit();
    T->FieldByName("M")->Clear();
    T->FieldByName("S")->SetAsString("short");
    T->Post();
    EXPECT_TRUE(T->FieldByName("M")->IsNull());
    EXPECT_EQ(T->FieldByName("S")->GetAsString(), "short");
    EXPECT_EQ(T->FieldByName("B")->GetAsString(), Bytes);
    T->Next();
    EXPECT_TRUE(T->FieldByName("B")->IsNull());
    EXPECT_TRUE(T->FieldByName("S")->IsNull());
}

// One transaction holds a delete, two edits of the same record and an append; a rollback has to
// undo all of them.
TEST(MemTable, VersioningRollbackBringsDeletedRecordBack) {
    auto T = MakeTable({{"N", ftInteger}}, false);
    T->SetEnableVersioning(true);
    // Keeps the successive versions since the checkpoint. The record edited twice below must go
    // back past its middle value 10 to 0.
    T->SetVersioningMode(mtvmAllSinceCheckPoint);
    T->Open();
    for (int I = 0; I < 3; ++I)
        AddRecord(T.get(), {Variant(I)});
    T->StartTransaction();
    ASSERT_TRUE(T->Locate("N", Variant(1), {}));
    T->Delete();
    // After the delete the first record is the one holding 0, and it is this one that is edited
    // twice.
    T->First();
    T->Edit();
    T->FieldByName("N")->SetAsInteger(10);
    T->Post();
    T->Edit();
    T->FieldByName("N")->SetAsInteger(20);
    T->Post();
    AddRecord(T.get(), {Variant(7)});
    EXPECT_EQ(Column(T.get(), "N"), (std::vector<std::string>{"20", "2", "7"}));
    T->RollbackTransaction();
    // The deleted 1 returns to its place between its neighbours, 20 is 0 again and the appended 7
    // is gone.
    EXPECT_EQ(Column(T.get(), "N"), (std::vector<std::string>{"0", "1", "2"}));
    // A table on which versioning was not switched on; it opens normally but refuses to start a
    // transaction.
    TkbmMemTable Plain;
    Plain.GetFieldDefs()->Add("N", ftInteger);
    Plain.Open();
    try {
        Plain.StartTransaction();
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Transactioning requires multiversion versioning.");
    }
}

// Two tables work on one store: changes made through either are seen by the other, with timing
// that depends on the automatic refresh.
TEST(MemTable, AttachedTablesShareOneStore) {
    // Locals are destroyed in reverse order, so the child goes before the table it is attached to.
    TkbmMemTable Master, Child;
    Master.GetFieldDefs()->Add("N", ftInteger);
    Master.SetAttachMaxCount(2);
    // The child has no field definitions of its own; it takes the structure and the records from
    // the master.
    Child.SetAttachedTo(&Master);
    EXPECT_EQ(Child.GetCommon(), Master.GetCommon());
    // Opening the attached table opens the owner as well, though Open was not called on the
    // master.
    Child.Open();
    EXPECT_TRUE(Master.GetActive());
    AddRecord(&Master, {Variant(1)});
    AddRecord(&Master, {Variant(2)});
    // AttachedAutoRefresh refreshed the child after each post.
    EXPECT_EQ(Child.GetRecordCount(), 2);
    Child.First();
    EXPECT_EQ(Child.FieldByName("N")->GetAsInteger(), 1);
    // Now the change goes the other way, from the child to the owner of the store.
    Child.Edit();
    Child.FieldByName("N")->SetAsInteger(5);
    Child.Post();
    Master.First();
    EXPECT_EQ(Master.FieldByName("N")->GetAsInteger(), 5);
    // Without the refresh the other table keeps its window until it moves.
    Master.SetAttachedAutoRefresh(false);
    Master.Edit();
    Master.FieldByName("N")->SetAsInteger(6);
    Master.Post();
    // The store already holds 6, but the child goes on showing the record it had fetched earlier,
    // until Refresh reads it anew.
    EXPECT_EQ(Child.FieldByName("N")->GetAsInteger(), 5);
    Child.Refresh();
    EXPECT_EQ(Child.FieldByName("N")->GetAsInteger(), 6);
    // The D after the colon asks for descending order, so 6 comes before 2.
    Child.SetIndexFieldNames("N:D");
    EXPECT_EQ(Column(&Child, "N"), (std::vector<std::string>{"6", "2"}));
    EXPECT_EQ(Column(&Master, "N"), (std::vector<std::string>{"6", "2"}));
    // Closing the owner empties the store and closes the child.
    Master.Close();
    EXPECT_FALSE(Child.GetActive());
    try {
        // Refused before anything changes: the child remains attached to the master, which the
        // next check relies on.
        Child.SetAttachedTo(&Child);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Cant attach memorytable to it self.");
    }
    TkbmMemTable Third;
    try {
        // Attachments go one level deep. The child is itself attached to the master, so a third
        // table cannot be attached to it.
        Third.SetAttachedTo(&Child);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Cant attach to another table which itself is an attachment.");
    }
}

// Pins the exact sequence of notifications for a move, an edit, a field change and a post.
// Data-aware controls depend on this order, so any change to it shows up here.
TEST(MemTable, DataLinksSeeThePlatformsEventOrder) {
    auto T = MakeTable({{"ID", ftInteger}, {"Name", ftString, 10}});
    for (int I = 1; I <= 3; ++I)
        AddRecord(T.get(), {Variant(I), Variant("r" + std::to_string(I))});
    T->First();
    TDataSource Src;
    Src.SetDataSet(T.get());
    Log Events;
    TLogLink Link(&Events, "L");
    Link.SetDataSource(&Src);
    // Connecting the link has already written entries of its own; they are dropped so that the log
    // starts with the move.
    Events.clear();
    T->Next();
    T->Edit();
    T->FieldByName("Name")->SetAsString("x");
    T->Post();
    // The 23 entries divide by call: six for Next, six for Edit, two for the field assignment and
    // nine for Post. An entry with a colon is the event that arrives, and the entries with a dot
    // after it are what the link makes of it. Post asks for pending input with deUpdateRecord
    // before it leaves edit state.
    EXPECT_EQ(Events, (Log{"L:deCheckBrowseMode",    "L.CheckBrowseMode",       "L:deDataSetScroll(-1)",
                           "L.DataSetScrolled(1)",   "L.DataSetChanged",        "L.RecordChanged(nil)",
                           "L:deCheckBrowseMode",    "L.CheckBrowseMode",       "L:deUpdateState",
                           "L.EditingChanged(true)", "L:deRecordChange",        "L.RecordChanged(nil)",
                           "L:deFieldChange(Name)",  "L.RecordChanged(Name)",   "L:deUpdateRecord",
                           "L.UpdateData",           "L:deCheckBrowseMode",     "L.CheckBrowseMode",
                           "L:deUpdateState",        "L.EditingChanged(false)", "L:deDataSetChange",
                           "L.DataSetChanged",       "L.RecordChanged(nil)"}));
    EXPECT_EQ(T->FieldByName("Name")->GetAsString(), "x");
    // The notifications did not move the cursor: it is still on the second record, where the edit
    // was made.
    EXPECT_EQ(T->FieldByName("ID")->GetAsInteger(), 2);
}

TEST(MemTable, EmptyTableTellsTheLinks) {
    auto T = MakeTable({{"ID", ftInteger}});
    AddRecord(T.get(), {Variant(1)});
    TDataSource Src;
    Src.SetDataSet(T.get());
    Log Events;
    TLogLink Link(&Events, "L");
    Link.SetDataSource(&Src);
    Events.clear();
    T->EmptyTable();
    // Looks for this one entry and leaves the rest of the sequence open, unlike the exact log in
    // the test before.
    EXPECT_NE(std::find(Events.begin(), Events.end(), "L.DataSetChanged"), Events.end());
    EXPECT_TRUE(T->IsEmpty());
    EXPECT_EQ(T->GetRecordCount(), 0);
}

// The detail table shows the records whose MID equals the master's current ID, and follows when
// the master moves.
TEST(MemTable, MasterDetail) {
    auto Master = MakeTable({{"ID", ftInteger}});
    auto Detail = MakeTable({{"MID", ftInteger}, {"S", ftString, 5}});
    for (int I = 1; I <= 2; ++I)
        AddRecord(Master.get(), {Variant(I)});
    // I % 2 + 1 alternates the keys: d0, d2 and d4 belong to master 1, d1 and d3 to master 2.
    for (int I = 0; I < 5; ++I)
        AddRecord(Detail.get(), {Variant(I % 2 + 1), Variant("d" + std::to_string(I))});
    TDataSource Src;
    Src.SetDataSet(Master.get());
    Detail->SetDetailFields("MID");
    Detail->SetMasterFields("ID");
    Detail->SetMasterSource(&Src);
    // Code that walks master chains asks any data set for its master source.
    EXPECT_EQ(static_cast<TDataSet*>(Detail.get())->GetDataSetMasterSource(), &Src);
    // The master has no master of its own, so the same question gives null.
    EXPECT_EQ(static_cast<TDataSet*>(Master.get())->GetDataSetMasterSource(), nullptr);
    Master->First();
    EXPECT_EQ(Column(Detail.get(), "S"), (std::vector<std::string>{"d0", "d2", "d4"}));
    // Moving the master is enough; the detail's window changes without a call on the detail
    // itself.
    Master->Next();
    EXPECT_EQ(Column(Detail.get(), "S"), (std::vector<std::string>{"d1", "d3"}));
    // A new detail record takes the master's key.
    Detail->Append();
    // The master stands on its second record, whose ID is 2.
    EXPECT_EQ(Detail->FieldByName("MID")->GetAsInteger(), 2);
    Detail->Cancel();
    TDataSource Own;
    // This source points back at the detail table, so using it as the master source would make the
    // table its own master.
    Own.SetDataSet(Detail.get());
    try {
        Detail->SetMasterSource(&Own);
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_NE(E.GetMessage().find("Selfreferencing master/detail relations not allowed."),
                  AnsiString::npos);
    }
}

} // namespace

namespace {

// Form streaming and property access by name rely on the published type information. For every
// listed property the kind is checked, and for the enumerations and sets the default of a fresh
// table too.
TEST(MemTable, PublishedPropertiesCarryTheirTypes) {
    struct Case {
        const char* Name;
        TTypeKind Kind;
        const char* Default; // as text: the enumeration name or the set
    };
    // A null default marks the class and method properties, whose values are not compared. The
    // Boolean LoadedCompletely counts as an enumeration here, with "False" as its text.
    const std::vector<Case> Cases = {
        {"Performance", tkEnumeration, "mtpfFast"},
        {"VersioningMode", tkEnumeration, "mtvm1SinceCheckPoint"},
        {"ProgressFlags", tkSet, "mtpcLoad, mtpcSave, mtpcCopy"},
        {"SortOptions", tkSet, ""},
        {"FilterOptions", tkSet, ""},
        {"DeltaHandler", tkClass, nullptr},
        {"DefaultFormat", tkClass, nullptr},
        {"PersistentFormat", tkClass, nullptr},
        {"FormFormat", tkClass, nullptr},
        {"IndexDefs", tkClass, nullptr},
        {"LoadedCompletely", tkEnumeration, "False"},
        {"OnProgress", tkMethod, nullptr},
        {"OnLoadRecord", tkMethod, nullptr},
        {"OnSaveField", tkMethod, nullptr},
        {"OnCompressBlobStream", tkMethod, nullptr},
        {"OnCompareFields", tkMethod, nullptr},
        {"OnFilterIndex", tkMethod, nullptr},
        {"OnSetupFieldProperties", tkMethod, nullptr},
    };
    TkbmMemTable T;
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        PPropInfo Info = GetPropInfo(&T, C.Name);
        // A missing name ends the test at once, since the lookups after it need the property to
        // exist.
        ASSERT_NE(Info, nullptr);
        EXPECT_TRUE(PropIsType(&T, C.Name, C.Kind));
        if (C.Kind == tkEnumeration && C.Default) {
            EXPECT_EQ(GetEnumProp(&T, C.Name), C.Default);
        }
        if (C.Kind == tkSet) {
            // The text of a set comes without brackets, its members parted by a comma and a space;
            // an empty set gives an empty string.
            EXPECT_EQ(GetSetProp(&T, C.Name), C.Default);
        }
    }
    // The setters run behind the names.
    SetEnumProp(&T, "Performance", "mtpfSmall");
    EXPECT_EQ(T.GetPerformance(), mtpfSmall);
    // Brackets and missing spaces are accepted on the way in, and the order of the names does not
    // matter: sort is named first here and empty first in the comparison.
    SetSetProp(&T, "ProgressFlags", "[mtpcSort,mtpcEmpty]");
    EXPECT_EQ(T.GetProgressFlags(), (TkbmProgressCodes{mtpcEmpty, mtpcSort}));
    // The name is not a member of the enumeration, so the conversion fails with an error.
    EXPECT_THROW(SetEnumProp(&T, "VersioningMode", "mtvmNever"), EPropertyConvertError);
}

// Writes a table to a stream and reads it into a fresh one. The performance, versioning and
// progress values differ from the defaults listed in the test above, so a property that was not
// carried over would be noticed.
TEST(MemTable, StreamingCarriesTheEnumAndSetProperties) {
    TkbmMemTable Source;
    Source.GetFieldDefs()->Add("N", ftInteger);
    Source.SetPerformance(mtpfBalanced);
    Source.SetVersioningMode(mtvmAllSinceCheckPoint);
    Source.SetProgressFlags({mtpcSort, mtpcUpdate});
    Source.SetSortOptions({mtcoDescending, mtcoUnique});
    Source.SetLoadLimit(7);
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Source);
    // Writing leaves the position at the end of the stream; without going back, the reader would
    // find nothing.
    Stream.SetPosition(0);
    TkbmMemTable Copy;
    ReadComponentFromStream(&Stream, &Copy);
    EXPECT_EQ(Copy.GetPerformance(), mtpfBalanced);
    EXPECT_EQ(Copy.GetVersioningMode(), mtvmAllSinceCheckPoint);
    EXPECT_EQ(Copy.GetProgressFlags(), (TkbmProgressCodes{mtpcSort, mtpcUpdate}));
    EXPECT_EQ(Copy.GetSortOptions(), (TkbmMemTableCompareOptions{mtcoDescending, mtcoUnique}));
    EXPECT_EQ(Copy.GetLoadLimit(), 7);
    // The field definitions travel with the simple properties.
    EXPECT_EQ(Copy.GetFieldDefs()->GetCount(), 1);
}

} // namespace

namespace {

// A table with a data field N and a calculated field D = N × Factor.
struct TCalcTable {
    TComponent Owner;
    TkbmMemTable* Table;
    // Read by the handler at the moment it runs. Changing it after construction makes a recomputed
    // D differ from the D already stored, which is how the tests tell the two apart.
    Integer Factor = 1;
    TCalcTable() {
        Table = new TkbmMemTable(&Owner);
        auto* N = new TIntegerField(&Owner);
        N->SetFieldName("N");
        N->SetDataSet(Table);
        auto* D = new TIntegerField(&Owner);
        D->SetFieldName("D");
        D->SetFieldKind(fkCalculated);
        D->SetDataSet(Table);
        // Captures the address of this object, so a TCalcTable must stay where it was constructed
        // and must not be copied. It is assigned before the table opens, so the five records below
        // are posted with D computed.
        Table->OnCalcFields = [this](TDataSet* DS) {
            DS->FieldByName("D")->SetAsInteger(DS->FieldByName("N")->GetAsInteger() * Factor);
        };
        Table->Open();
        for (int I = 1; I <= 5; ++I)
            AddRecord(Table, {Variant(I)});
    }
};

// Runs the same filter on D twice, once on the stored values and once with recalculation switched
// on.
TEST(MemTable, RecalcOnIndexComputesCalculatedFieldsBeforeTesting) {
    struct Case {
        bool Recalc;
        std::vector<std::string> Accepted;
    };
    // The stored records hold D as computed when they were posted (Factor 1).
    const std::vector<Case> Cases = {{false, {}}, {true, {"3", "4", "5"}}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Recalc);
        TCalcTable T;
        T.Factor = 10;
        T.Table->SetRecalcOnIndex(C.Recalc);
        T.Table->SetOnFilterRecord(
            [](TDataSet* DS, bool& Accept) { Accept = DS->FieldByName("D")->GetAsInteger() > 25; });
        T.Table->SetFiltered(true);
        EXPECT_EQ(Column(T.Table, "N"), C.Accepted);
        // The record count follows the filter too and does not report the five stored records.
        EXPECT_EQ(T.Table->GetRecordCount(), static_cast<Integer>(C.Accepted.size()));
    }
}

TEST(MemTable, SortingOnACalculatedFieldRecomputesIt) {
    TCalcTable T;
    T.Factor = -1; // the stored records still hold D = N
    T.Table->SetIndexFieldNames("D");
    // Recomputed, D runs from -1 to -5, so ascending order on D puts N = 5 first. The stored
    // values would have given 1 to 5.
    EXPECT_EQ(Column(T.Table, "N"), (std::vector<std::string>{"5", "4", "3", "2", "1"}));
}

TEST(MemTable, LocateOnACalculatedFieldRecomputesIt) {
    TCalcTable T;
    T.Factor = 10;
    // 40 exists just as a recomputed value, 4 times 10; the stored D of that record is 4.
    ASSERT_TRUE(T.Table->Locate("D", Variant(40), {}));
    EXPECT_TRUE(T.Table->GetRecalcOnIndex()); // a calculated key field asks for it
    EXPECT_EQ(T.Table->FieldByName("N")->GetAsInteger(), 4);
    // The opposite check: 4 is still in the store, but no recomputed value equals it.
    EXPECT_FALSE(T.Table->Locate("D", Variant(4), {}));
}

} // namespace

namespace {

// Copies three records between two tables, by loading and by saving, and compares the events in
// order and the records that arrived. In both runs one record is refused by a handler.
TEST(MemTable, CopyEventsComeInOrderAndVeto) {
    struct Case {
        const char* Name;
        bool Load; // else save
        std::vector<std::string> Log;
        // The values of N that the destination holds after the copy.
        std::vector<std::string> Copied;
    };
    // The order of field and record events differs between the two ways. A load fills the fields
    // first and then asks about the record, so the refused 2 still has a LoadField entry. A save
    // asks about the record first, so the refused 3 has no SaveField entry.
    const std::vector<Case> Cases = {
        {"load",
         true,
         {"Load(0)", "Progress(0,6)", "LoadField(0,N=1)", "LoadRecord(1)", "LoadField(0,N=2)",
          "LoadRecord(2)", "LoadField(0,N=3)", "LoadRecord(3)", "Progress(100,6)"},
         {"1", "3"}},
        {"save",
         false,
         {"Save(0)", "Progress(0,6)", "SaveRecord(1)", "SaveField(0,N=1)", "SaveRecord(2)",
          "SaveField(0,N=2)", "SaveRecord(3)", "Progress(100,6)"},
         {"1", "2"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Src = MakeTable({{"N", ftInteger}});
        auto Dst = MakeTable({{"N", ftInteger}});
        for (int I = 1; I <= 3; ++I)
            AddRecord(Src.get(), {Variant(I)});
        // The events belong to the table whose method is called: the destination when loading, the
        // source when saving.
        TkbmMemTable* Own = C.Load ? Dst.get() : Src.get();
        Log L;
        // The code is logged as its enumeration number; the expected logs show 6 for the copy in
        // both directions.
        Own->OnProgress = [&L](TDataSet*, Integer P, TkbmProgressCode Code) {
            L.push_back("Progress(" + std::to_string(P) + "," + std::to_string(Code) + ")");
        };
        Own->OnLoad = [&L](TDataSet*, TkbmMemTableStorageType T, TStream*) {
            L.push_back("Load(" + std::to_string(T) + ")");
        };
        Own->OnSave = [&L](TDataSet*, TkbmMemTableStorageType T, TStream*) {
            L.push_back("Save(" + std::to_string(T) + ")");
        };
        Own->OnLoadField = [&L](TDataSet*, Integer No, TField* F) {
            L.push_back("LoadField(" + std::to_string(No) + "," + F->GetFieldName() + "=" + F->GetAsString() +
                        ")");
        };
        Own->OnSaveField = [&L](TDataSet*, Integer No, TField* F) {
            L.push_back("SaveField(" + std::to_string(No) + "," + F->GetFieldName() + "=" + F->GetAsString() +
                        ")");
        };
        // The load refuses the record holding 2, the save the one holding 3.
        Own->OnLoadRecord = [&L](TDataSet* DS, bool& Accept) {
            const Integer N = DS->FieldByName("N")->GetAsInteger();
            L.push_back("LoadRecord(" + std::to_string(N) + ")");
            // Setting Accept to false leaves this one record out; the copy goes on with the next.
            Accept = N != 2;
        };
        Own->OnSaveRecord = [&L](TDataSet* DS, bool& Accept) {
            const Integer N = DS->FieldByName("N")->GetAsInteger();
            L.push_back("SaveRecord(" + std::to_string(N) + ")");
            Accept = N != 3;
        };
        if (C.Load)
            Dst->LoadFromDataSet(Src.get(), 0);
        else {
            Dst->EmptyTable();
            Src->SaveToDataSet(Dst.get(), 0);
        }
        EXPECT_EQ(L, C.Log);
        EXPECT_EQ(Column(Dst.get(), "N"), C.Copied);
    }
}

// Progress is reported for the sorting and searching that were asked for, while the emptying at
// the end stays silent.
TEST(MemTable, ProgressReportsOnlyTheCodesAskedFor) {
    auto T = MakeTable({{"N", ftInteger}});
    // 7 and 250 have no common factor, so I * 7 modulo 250 yields every number from 0 to 249 once,
    // in an order that gives the sort something to do.
    for (int I = 0; I < 250; ++I)
        AddRecord(T.get(), {Variant((I * 7) % 250)});
    Log L;
    T->OnProgress = [&L](TDataSet*, Integer P, TkbmProgressCode Code) {
        L.push_back(std::to_string(Code) + ":" + std::to_string(P));
    };
    T->SetProgressFlags({mtpcSort, mtpcSearch});
    T->SetIndexFieldNames("N"); // sorts
    // The entries read as code and percentage. Sorting reports its start and its end.
    EXPECT_EQ(L, (Log{"9:0", "9:100"}));
    L.clear();
    T->SetIndexFieldNames("");
    T->GetIndexes()->GetRowOrderIndex();
    bool Found;
    Integer Pos;
    // Clearing the index field names did not remove the index built for N; it can still be fetched
    // by its fields.
    TkbmIndex* Index = T->GetIndexes()->IndexByFields("N");
    ASSERT_NE(Index, nullptr);
    // Searching an index that is not in order walks it, reporting every 100 references.
    Index->SetIsOrdered(false);
    // The search compares against a key held in a record of its own. It comes from the table's
    // store and has to be given back there after the search.
    TkbmRecord* Key = T->GetCommon()->AllocRecord();
    // 1000 lies outside the stored 0 to 249, so the search finds nothing and has to go through the
    // whole index.
    T->SetRecordValue(Key, T->FieldByName("N"), Variant(1000));
    Index->SearchKey(Index->GetFieldList(), Key, Found, Pos, false, false);
    T->GetCommon()->FreeRecord(Key, true, false);
    EXPECT_FALSE(Found);
    // With 250 references the reports fall at 0, 100 and 200, which is 0, 40 and 80 percent, and a
    // last one marks the end.
    EXPECT_EQ(L, (Log{"5:0", "5:40", "5:80", "5:100"}));
    L.clear();
    T->EmptyTable(); // mtpcEmpty is not asked for
    EXPECT_TRUE(L.empty());
}

TEST(MemTable, FilterIndexSetupFieldAndCompressionEvents) {
    // OnFilterIndex leaves records out of an index.
    {
        auto T = MakeTable({{"N", ftInteger}});
        // Adds 6 down to 1, so that the order read back must come from the index and not from the
        // insertion.
        for (int I = 1; I <= 6; ++I)
            AddRecord(T.get(), {Variant(7 - I)});
        T->OnFilterIndex = [](TDataSet* DS, TkbmIndex* Index, bool& Accept) {
            EXPECT_EQ(Index->GetIndexFields(), "N");
            // Accepts the odd numbers. The even records stay in the table but have no entry in
            // this index, so a walk along it skips them.
            Accept = DS->FieldByName("N")->GetAsInteger() % 2 == 1;
        };
        T->SetIndexFieldNames("N");
        EXPECT_EQ(Column(T.get(), "N"), (std::vector<std::string>{"1", "3", "5"}));
    }
    // OnSetupField may keep a long string inside the record.
    for (bool Keep : {false, true}) {
        SCOPED_TRACE(Keep);
        auto T = MakeTable({{"NAME", ftString, 20}, {"N", ftInteger}}, false);
        T->SetPerformance(mtpfBalanced);
        std::vector<std::string> Asked;
        // Called while the table opens, which is why the handler is assigned beforehand. It is
        // asked about NAME but not about the integer N.
        T->OnSetupField = [&](TDataSet*, TField* F, Byte& Flags) {
            Asked.push_back(F->GetFieldName());
            // Clearing the flags removes the mark that would put the string into a block outside
            // the record.
            if (Keep) Flags = 0;
        };
        T->Open();
        EXPECT_EQ(Asked, (std::vector<std::string>{"NAME"}));
        // Field numbers start at 1 here, so 1 is NAME. Its indirect flag must be set exactly when
        // the handler left the flags alone.
        EXPECT_EQ((T->GetCommon()->GetFieldFlags(1) & kbmffIndirect) != 0, !Keep);
        AddRecord(T.get(), {Variant("a rather long name"), Variant(1)});
        // The value reads the same whichever way it is stored.
        EXPECT_EQ(Column(T.get(), "NAME"), (std::vector<std::string>{"a rather long name"}));
    }
    // OnCompressField / OnDecompressField: the store holds the compressed
    // form, reads, sorts and filters see the value.
    {
        auto T = MakeTable({{"NAME", ftString, 20}}, false);
        T->SetPerformance(mtpfSmall);
        // The handler returns a pointer into this buffer, so the buffer has to outlive the call. A
        // later call overwrites it, so the result must be used before then.
        static thread_local std::string Scratch;
        // Reversing twice gives the original text, so one function serves for both directions. The
        // size stays the same and is not changed.
        auto Reverse = [](TDataSet*, TField*, const char*& Data, Integer& Size) {
            Scratch.assign(Data, static_cast<std::size_t>(Size));
            // Size counts the closing zero, which has to remain last: for "cab" it is 4 and the
            // first three characters are turned round into "bac". The lower bound of 0 keeps a
            // size of zero from giving a negative range.
            std::reverse(Scratch.begin(), Scratch.begin() + std::max<Integer>(Size - 1, 0));
            Data = Scratch.data();
        };
        T->OnCompressField = Reverse;
        T->OnDecompressField = Reverse;
        T->Open();
        for (const char* S : {"cab", "abc", "bca"})
            AddRecord(T.get(), {Variant(S)});
        const char* Block = T->GetCommon()->ResolveVarBlock(T->GetCommon()->GetRecord(0), 1);
        ASSERT_NE(Block, nullptr);
        // Looks past the field into the store itself, where the first record must hold the
        // reversed text.
        EXPECT_STREQ(kbmValueData(Block), "bac");
        EXPECT_EQ(Column(T.get(), "NAME"), (std::vector<std::string>{"cab", "abc", "bca"}));
        T->SetIndexFieldNames("NAME");
        // Sorted by the stored forms "bac", "cba" and "acb", the result would be bca, cab, abc;
        // this order shows that the real values are compared.
        EXPECT_EQ(Column(T.get(), "NAME"), (std::vector<std::string>{"abc", "bca", "cab"}));
        // The stored form of this value is "acb", so a filter that looked at the store directly
        // would find nothing.
        T->SetFilter("NAME = 'bca'");
        T->SetFiltered(true);
        EXPECT_EQ(Column(T.get(), "NAME"), (std::vector<std::string>{"bca"}));
    }
    // OnCompressBlobStream / OnDecompressBlobStream.
    {
        auto T = MakeTable({{"DATA", ftBlob}});
        // Changes one byte at a time until the source gives no more. The same exclusive-or applied
        // twice restores the byte, so it serves for both directions.
        auto Flip = [](TDataSet*, TStream* From, TStream* To) {
            char C;
            while (From->Read(&C, 1) == 1) {
                C = static_cast<char>(C ^ 0x5A);
                To->Write(&C, 1);
            }
        };
        // The blob handlers are assigned to a table that is already open, unlike the field
        // handlers above, and still take effect on the record added next.
        T->OnCompressBlobStream = Flip;
        T->OnDecompressBlobStream = Flip;
        AddRecord(T.get(), {Variant("blob bytes")});
        const char* Block = T->GetCommon()->ResolveVarBlock(T->GetCommon()->GetRecord(0), 1);
        ASSERT_NE(Block, nullptr);
        // "blob bytes" has 10 bytes and the stored length is exactly that.
        ASSERT_EQ(kbmValueLength(Block), 10);
        EXPECT_EQ(kbmValueData(Block)[0], static_cast<char>('b' ^ 0x5A));
        T->First();
        EXPECT_EQ(T->FieldByName("DATA")->GetAsString(), "blob bytes");
    }
}

} // namespace

namespace {

// Runs a list of faulty calls and compares the full text of the error each one raises.
TEST(MemTable, KeyValueAndStructureErrorTexts) {
    auto T = MakeTable({{"A", ftInteger}, {"B", ftInteger}});
    AddRecord(T.get(), {Variant(1), Variant(2)});
    struct Case {
        const char* Name;
        std::function<void()> Action;
        const char* Message;
    };
    const std::vector<Case> Cases = {
        {"two-dimensional key",
         [&] {
             // The bounds 0 to 1 are given twice, which makes a two-by-two array; key values must
             // come as a single row.
             T->Locate("A", VarArrayCreate({0, 1, 0, 1}, varVariant), {});
         },
         "Values variant array has invalid dimension count"},
        {"one value for two fields", [&] { T->Locate("A;B", Variant(1), {}); }, "More fields than values"},
        {"too few values", [&] { T->Locate("A;B", VarArrayOf({Variant(1)}), {}); },
         "More fields than values"},
        {"no field",
         [&] {
             // The record is taken from the store by hand, so it has to be given back on the
             // failing path as well. The handler frees it and throws the error on, for the loop
             // below to compare.
             TkbmRecord* R = T->GetCommon()->AllocRecord();
             try {
                 T->SetRecordValues(R, "", Variant(1));
             } catch (...) {
                 T->GetCommon()->FreeRecord(R, true, false);
                 throw;
             }
             T->GetCommon()->FreeRecord(R, true, false);
         },
         "There must be at least one field"},
        {"too many definitions",
         [&] {
             TkbmMemTable Wide;
             // Counts up to and including the limit, which gives one definition more than is
             // allowed.
             for (int I = 0; I <= KBM_MAX_FIELDS; ++I)
                 Wide.GetFieldDefs()->Add("F" + std::to_string(I), ftInteger);
             TkbmMemTable Copy;
             Copy.GetFieldDefs()->Add("N", ftInteger);
             Copy.CopyStructure(&Wide, mtcfStructure);
         },
         "Too many fielddefs. Please raise KBM_MAX_FIELDS value."},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        try {
            C.Action();
            // Records the failure and lets the remaining cases run, where FAIL would leave the
            // whole test.
            ADD_FAILURE() << "no error";
        } catch (EMemTableError& E) {
            EXPECT_EQ(E.GetMessage(), C.Message);
        }
    }
    // A failed structure copy leaves this table's definitions as they were.
    TkbmMemTable Wide, Copy;
    for (int I = 0; I <= KBM_MAX_FIELDS; ++I)
        Wide.GetFieldDefs()->Add("F" + std::to_string(I), ftInteger);
    Copy.GetFieldDefs()->Add("N", ftInteger);
    EXPECT_THROW(Copy.CopyStructure(&Wide, mtcfStructure), EMemTableError);
    // The one definition N is still there after the refused copy.
    EXPECT_EQ(Copy.GetFieldDefs()->GetCount(), 1);
}

} // namespace

// A walk reads the stored records in the cursor's order and acceptance
// (index order, filter, deleted records) without moving the cursor or its
// buffers; its bookmarks lead the cursor to the record walked.
TEST(MemTable, AWalkReadsTheRecordsInTheCursorsOrderWithoutMovingIt) {
    struct TCase {
        const char* Name;
        const char* IndexFields;
        bool OddOnly;
        bool DeleteFirst;
        std::vector<std::string> Walked;
        // The count the walk knows beforehand; -1 where a filter hides it.
        int CountHint;
    };
    const TCase Cases[] = {
        {"plain", "", false, false, {"e", "c", "a", "d", "b"}, 5},
        {"by name", "NAME", false, false, {"a", "b", "c", "d", "e"}, 5},
        {"filtered", "", true, false, {"e", "c", "a"}, -1},
        {"a deleted record", "", false, true, {"c", "a", "d", "b"}, 4},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto T = MakeTable({{"IDX", ftInteger}, {"NAME", ftString, 10}});
        // The records go in as e, c, a, d, b, so insertion order, name order and the odd numbers
        // each give a different list.
        const std::pair<int, const char*> Rows[] = {{5, "e"}, {3, "c"}, {1, "a"}, {4, "d"}, {2, "b"}};
        for (auto [Idx, Name] : Rows)
            AddRecord(T.get(), {Variant(Idx), Variant(AnsiString(Name))});
        if (C.DeleteFirst) {
            // Removes "e", the first record added, while the table is still in insertion order.
            T->First();
            T->Delete();
        }
        T->SetIndexFieldNames(C.IndexFields);
        if (C.OddOnly) {
            T->SetOnFilterRecord(
                [](TDataSet* DS, bool& Accept) { Accept = DS->FieldByName("IDX")->GetAsInteger() % 2; });
            T->SetFiltered(true);
        }
        T->First();
        // The cursor's place, by value and by bookmark, is noted before the walk so that both can
        // be compared afterwards.
        const std::string Current = T->FieldByName("NAME")->GetAsString();
        const TBookmarkStr Before = T->GetBookmarkStr();
        // The table offers the walk through a separate interface, reached by a cast from the table
        // object.
        auto* Source = dynamic_cast<IDataSetWalkSource*>(T.get());
        ASSERT_NE(Source, nullptr);
        std::unique_ptr<TDataSetWalk> Walk = Source->CreateWalk();
        ASSERT_NE(Walk, nullptr);
        std::vector<std::string> Walked;
        std::vector<TBookmarkStr> Marks;
        // Before the first step the hint covers all records that are still to come.
        EXPECT_EQ(Walk->GetCountHint(), C.CountHint);
        while (Walk->Next()) {
            // The record it stands on and those after it.
            const int Left = C.CountHint < 0 ? -1 : C.CountHint - static_cast<int>(Walked.size());
            // Walked grows further down, after the hint is computed. With five records the hints
            // in the loop are therefore 5, 4, 3, 2 and 1.
            EXPECT_EQ(Walk->GetCountHint(), Left);
            // During the walk the table's own fields read the record walked, not the one under the
            // cursor.
            Walked.push_back(T->FieldByName("NAME")->GetAsString());
            Marks.push_back(Walk->GetBookmarkStr());
        }
        EXPECT_EQ(Walked, C.Walked);
        EXPECT_FALSE(Walk->Next()) << "a walk past its end stays there";
        EXPECT_EQ(T->FieldByName("NAME")->GetAsString(), Current)
            << "the fields read the cursor's record again";
        Walk.reset();
        EXPECT_EQ(T->GetBookmarkStr(), Before);
        // First set this state; stepping the cursor itself through the records would have cleared
        // it.
        EXPECT_TRUE(T->Bof());
        for (std::size_t I = 0; I < Marks.size(); ++I) {
            // The marks were taken from the walk while the cursor stood still, yet the cursor can
            // jump to them once the walk is gone.
            T->GotoBookmark(Marks[I]);
            EXPECT_EQ(T->FieldByName("NAME")->GetAsString(), C.Walked[I]);
        }
    }
}

// A walk offers each field kept in the record itself as bytes: the mark
// says whether the value is present and the bytes are the first of what
// the field's GetData gives (the rest zero), on every record walked; a
// value kept in a block of its own, and a field of another table, are
// read only through the field. Once the table closes, no record is read.
TEST(MemTable, AWalksRecordBytesHoldWhatEachFieldReads) {
    struct TCase {
        const char* Name;
        TkbmPerformance Performance;
        // The fields read only through themselves.
        std::vector<std::string> NoSlot;
    };
    const TCase Cases[] = {
        {"every value in the record", mtpfFast, {}},
        {"long texts in blocks of their own", mtpfBalanced, {"LONG"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto T = MakeTable({{"IDX", ftInteger},
                            {"NAME", ftString, 10},
                            {"LONG", ftString, 30},
                            {"W", ftFloat},
                            {"B", ftBoolean},
                            {"S", ftSmallint},
                            {"D", ftDate},
                            {"BIG", ftLargeint}},
                           false);
        T->SetPerformance(C.Performance);
        T->Open();
        // The texts fill their fields completely, 10 and 30 characters, and the last value needs
        // more than 32 bits.
        AddRecord(T.get(),
                  {Variant(1), Variant("ten chars!"), Variant(AnsiString(30, 'x')), Variant(0.1),
                   Variant(true), Variant(-7), Variant(EncodeDate(2024, 2, 29)), Variant(Int64(1) << 40)});
        // The smallest 32-bit integer is written as a difference because 2147483648 does not fit
        // an int literal.
        AddRecord(T.get(), {Variant(-2147483647 - 1), Null(), Variant("short"), Null(), Variant(false),
                            Null(), Null(), Variant(Int64(-1))});
        // 30 December 1899 is day zero of the date type. Its value is all zeros and yet present,
        // so it takes the mark to tell it from a null.
        AddRecord(T.get(), {Null(), Variant(""), Null(), Variant(-1.5e300), Null(), Variant(32767),
                            Variant(EncodeDate(1899, 12, 30)), Null()});
        auto Other = MakeTable({{"IDX", ftInteger}});
        T->First();
        std::unique_ptr<TDataSetWalk> Walk = dynamic_cast<IDataSetWalkSource&>(*T).CreateWalk();
        ASSERT_NE(Walk, nullptr);
        // A field of the same name in another table gets a negative offset, so a slot is tied to
        // the field object and not to its name.
        EXPECT_LT(Walk->SlotOf(Other->FieldByName("IDX")).Offset, 0);
        EXPECT_LT(Walk->SlotOf(nullptr).Offset, 0);
        int Records = 0;
        while (Walk->Next()) {
            ++Records;
            // Fetched anew after every step, since the bytes belong to the record the walk stands
            // on.
            const char* R = Walk->GetRecordBytes();
            ASSERT_NE(R, nullptr);
            for (Integer I = 0; I < T->GetFieldCount(); ++I) {
                TField* F = T->GetField(I);
                SCOPED_TRACE(F->GetFieldName() + " of record " + std::to_string(Records));
                const TDataSetWalk::TSlot Slot = Walk->SlotOf(F);
                const bool Through =
                    std::find(C.NoSlot.begin(), C.NoSlot.end(), F->GetFieldName()) != C.NoSlot.end();
                ASSERT_EQ(Slot.Offset < 0, Through);
                if (Through) continue;
                ASSERT_GE(Slot.Size, 0);
                // A slot may be shorter than the field's data size; the comparison below expects
                // the remainder to be zero.
                ASSERT_LE(Slot.Size, F->GetDataSize());
                // Filled with zeros first, so that bytes GetData leaves unwritten do not upset the
                // comparison.
                std::vector<char> Read(static_cast<std::size_t>(F->GetDataSize()), '\0');
                const bool Present = F->GetData(Read.data());
                // The byte at the offset is the mark, and the value itself begins one byte later.
                EXPECT_EQ(R[Slot.Offset] != 0, Present);
                // For an absent value the mark is all that counts; the bytes behind it are not
                // compared.
                if (!Present) continue;
                std::vector<char> Bytes(Read.size(), '\0');
                std::memcpy(Bytes.data(), R + Slot.Offset + 1, static_cast<std::size_t>(Slot.Size));
                EXPECT_EQ(Bytes, Read);
            }
        }
        // Makes sure that the loop really ran over all three records, as the checks inside it
        // would pass unnoticed with none.
        EXPECT_EQ(Records, 3);
        T->Close();
        EXPECT_EQ(Walk->GetRecordBytes(), nullptr);
    }
}

// Where moving the cursor does more than read, the table offers no walk.
TEST(MemTable, NoWalkWhereMovingTheCursorDoesMore) {
    struct TCase {
        const char* Name;
        // Applied after the cursor has been put on the one record, so that each case differs from
        // a walkable table in a single point. For the events an empty handler is enough.
        std::function<void(TkbmMemTable*)> Prepare;
    };
    const TCase Cases[] = {
        {"a scroll event before", [](TkbmMemTable* T) { T->BeforeScroll = [](TDataSet*) {}; }},
        {"a scroll event after", [](TkbmMemTable* T) { T->AfterScroll = [](TDataSet*) {}; }},
        {"editing", [](TkbmMemTable* T) { T->Edit(); }},
        {"empty", [](TkbmMemTable* T) { T->EmptyTable(); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto T = MakeTable({{"IDX", ftInteger}});
        AddRecord(T.get(), {Variant(1)});
        T->First();
        C.Prepare(T.get());
        // The refusal is a null result and not an error, so a caller has to test for it and move
        // the cursor instead.
        EXPECT_EQ(dynamic_cast<IDataSetWalkSource*>(T.get())->CreateWalk(), nullptr);
    }
    // This table has records and no scroll events; the calculated field D alone makes the walk
    // unavailable.
    TCalcTable Calc;
    Calc.Table->First();
    EXPECT_EQ(dynamic_cast<IDataSetWalkSource*>(Calc.Table)->CreateWalk(), nullptr) << "a calculated field";
}
