// The memory table as a data set: a form-built table with persistent fields,
// editing and navigation, bookmarks, auto-increment, versioning, attached
// tables and the data links' view of it.
#include "storage/memtable/MemTableTestSupport.h"

#include "platform/db/BlobField.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Filer.h"

#include <gtest/gtest.h>

namespace {

// The program's stored-table mirror, built as a form would stream it.
struct TForm {
    TComponent Root;
    TkbmMemTable* Table = nullptr;
    TForm() {
        TLoadingScope Scope(&Root);
        Table = new TkbmMemTable(&Root);
        Table->SetName("T0am");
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

TEST(MemTable, FormBuiltTableEditsAndNavigates) {
    TForm Form;
    TkbmMemTable* T = Form.Table;
    ASSERT_TRUE(T->GetActive());
    EXPECT_EQ(T->GetFieldDefs()->GetCount(), 6);
    EXPECT_EQ(T->GetRecordCount(), 0);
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
    EXPECT_EQ(T->GetRecNo(), 3);
    EXPECT_THROW(T->FieldByName("CONTRAST")->SetAsInteger(5), EDatabaseError); // browse state
    T->Edit();
    EXPECT_THROW(T->FieldByName("CONTRAST")->SetAsInteger(0), EDatabaseError);
    T->FieldByName("CONTRAST")->SetAsInteger(30);
    T->Post();
    T->First();
    const TBookmark First = T->GetBookmark();
    T->Next();
    const TBookmark Second = T->GetBookmark();
    EXPECT_EQ(T->CompareBookmarks(First, Second), -1);
    T->Last();
    EXPECT_EQ(T->FieldByName("CONTRAST")->GetAsInteger(), 30);
    T->GotoBookmark(Second);
    EXPECT_EQ(T->FieldByName("ID")->GetAsString(), "set 2");
    EXPECT_EQ(T->FieldByName("DESCRIPT")->GetAsString(), "long text 2");
    EXPECT_EQ(T->FieldByName("DATE")->GetAsDateTime(), EncodeDate(2024, 1, 2));
    EXPECT_FALSE(T->FieldByName("PPMODE")->GetAsBoolean());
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

TEST(MemTable, BookmarkOfFreedRecordNeverReachesItsSuccessor) {
    auto T = MakeTable({{"N", ftInteger}});
    for (int I = 0; I < 3; ++I)
        AddRecord(T.get(), {Variant(I)});
    ASSERT_TRUE(T->Locate("N", Variant(1), {}));
    const TBookmark Mark = T->GetBookmark();
    T->Delete();
    AddRecord(T.get(), {Variant(99)}); // takes the freed slot
    EXPECT_EQ(T->GetCommon()->GetFreeSlotCount(), 0);
    EXPECT_FALSE(T->BookmarkValid(Mark));
    T->First();
    EXPECT_THROW(T->GotoBookmark(Mark), EDatabaseError);
    EXPECT_NE(T->FieldByName("N")->GetAsInteger(), 99);
}

TEST(MemTable, LargeIntegersSurviveKeysExactly) {
    auto T = MakeTable({{"BIG", ftLargeint}, {"N", ftInteger}});
    const Int64 Base = Int64(1) << 60;
    for (int I = 0; I < 3; ++I)
        AddRecord(T.get(), {Variant(static_cast<long long>(Base + I)), Variant(I)});
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        ASSERT_TRUE(T->Locate("BIG", Variant(static_cast<long long>(Base + I)), {}));
        EXPECT_EQ(T->FieldByName("N")->GetAsInteger(), I);
        EXPECT_EQ(T->FieldByName("BIG")->GetAsLargeInt(), Base + I);
    }
    EXPECT_FALSE(T->Locate("BIG", Variant(static_cast<long long>(Base + 3)), {}));
}

TEST(MemTable, InsertPlacesBeforeCurrentAppendPlacesLast) {
    auto T = MakeTable({{"S", ftString, 10}});
    for (const char* S : {"a", "b", "c", "d"})
        AddRecord(T.get(), {Variant(S)});
    T->First();
    T->Next();
    T->Next();
    EXPECT_EQ(T->GetRecNo(), 3);
    T->Insert();
    T->FieldByName("S")->SetAsString("new");
    T->Post();
    EXPECT_EQ(T->FieldByName("S")->GetAsString(), "new");
    EXPECT_EQ(T->GetRecNo(), 3);
    AddRecord(T.get(), {Variant("last")});
    EXPECT_EQ(Column(T.get(), "S"), (std::vector<std::string>{"a", "b", "new", "c", "d", "last"}));
}

TEST(MemTable, AutoIncrementValues) {
    auto T = MakeTable({{"ID", ftAutoInc}, {"S", ftString, 5}});
    T->Append();
    const Integer A = T->FieldByName("ID")->GetAsInteger();
    T->Cancel();
    T->Append();
    EXPECT_EQ(T->FieldByName("ID")->GetAsInteger(), A);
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
    for (Integer V : {0, 5, -3}) {
        T->SetRecNo(V);
        EXPECT_EQ(T->GetRecNo(), 1);
    }
    T->SetRecNo(3);
    EXPECT_EQ(T->FieldByName("N")->GetAsInteger(), 2);
    T->Close();
    try {
        T->GetRecordCount();
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot perform this operation on a closed dataset");
    }
}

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
        EXPECT_NE(E.GetMessage().find("Dataset is not in edit mode."), AnsiString::npos);
    }
    T->FieldByName("ID")->SetReadOnly(true);
    T->Edit();
    try {
        T->FieldByName("ID")->SetAsString("x");
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_NE(E.GetMessage().find("Field Short Description is read only"), AnsiString::npos);
    }
    T->Cancel();
}

TEST(MemTable, BlobsAndNulls) {
    auto T = MakeTable({{"B", ftBlob}, {"M", ftMemo}, {"S", ftString, 30}}, false);
    T->SetPerformance(mtpfBalanced);
    T->Open();
    AnsiString Bytes("a\0b\xff", 4);
    AddRecord(T.get(), {Variant(Bytes), Variant("memo"), Variant("a string longer than twelve")});
    AddRecord(T.get(), {Null(), Null(), Null()});
    T->First();
    EXPECT_EQ(T->FieldByName("B")->GetAsString(), Bytes);
    EXPECT_EQ(T->FieldByName("M")->GetAsString(), "memo");
    EXPECT_EQ(T->FieldByName("S")->GetAsString(), "a string longer than twelve");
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

TEST(MemTable, VersioningRollbackBringsDeletedRecordBack) {
    auto T = MakeTable({{"N", ftInteger}}, false);
    T->SetEnableVersioning(true);
    T->SetVersioningMode(mtvmAllSinceCheckPoint);
    T->Open();
    for (int I = 0; I < 3; ++I)
        AddRecord(T.get(), {Variant(I)});
    T->StartTransaction();
    ASSERT_TRUE(T->Locate("N", Variant(1), {}));
    T->Delete();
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
    EXPECT_EQ(Column(T.get(), "N"), (std::vector<std::string>{"0", "1", "2"}));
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

TEST(MemTable, AttachedTablesShareOneStore) {
    TkbmMemTable Master, Child;
    Master.GetFieldDefs()->Add("N", ftInteger);
    Master.SetAttachMaxCount(2);
    Child.SetAttachedTo(&Master);
    EXPECT_EQ(Child.GetCommon(), Master.GetCommon());
    Child.Open();
    EXPECT_TRUE(Master.GetActive());
    AddRecord(&Master, {Variant(1)});
    AddRecord(&Master, {Variant(2)});
    // AttachedAutoRefresh refreshed the child after each post.
    EXPECT_EQ(Child.GetRecordCount(), 2);
    Child.First();
    EXPECT_EQ(Child.FieldByName("N")->GetAsInteger(), 1);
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
    EXPECT_EQ(Child.FieldByName("N")->GetAsInteger(), 5);
    Child.Refresh();
    EXPECT_EQ(Child.FieldByName("N")->GetAsInteger(), 6);
    Child.SetIndexFieldNames("N:D");
    EXPECT_EQ(Column(&Child, "N"), (std::vector<std::string>{"6", "2"}));
    EXPECT_EQ(Column(&Master, "N"), (std::vector<std::string>{"6", "2"}));
    // Closing the owner empties the store and closes the child.
    Master.Close();
    EXPECT_FALSE(Child.GetActive());
    try {
        Child.SetAttachedTo(&Child);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Cant attach memorytable to it self.");
    }
    TkbmMemTable Third;
    try {
        Third.SetAttachedTo(&Child);
        FAIL();
    } catch (EMemTableError& E) {
        EXPECT_EQ(E.GetMessage(), "Cant attach to another table which itself is an attachment.");
    }
}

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
    Events.clear();
    T->Next();
    T->Edit();
    T->FieldByName("Name")->SetAsString("x");
    T->Post();
    EXPECT_EQ(Events, (Log{"L:deCheckBrowseMode",    "L.CheckBrowseMode",       "L:deDataSetScroll(-1)",
                           "L.DataSetScrolled(1)",   "L.DataSetChanged",        "L.RecordChanged(nil)",
                           "L:deCheckBrowseMode",    "L.CheckBrowseMode",       "L:deUpdateState",
                           "L.EditingChanged(true)", "L:deRecordChange",        "L.RecordChanged(nil)",
                           "L:deFieldChange(Name)",  "L.RecordChanged(Name)",   "L:deUpdateRecord",
                           "L.UpdateData",           "L:deCheckBrowseMode",     "L.CheckBrowseMode",
                           "L:deUpdateState",        "L.EditingChanged(false)", "L:deDataSetChange",
                           "L.DataSetChanged",       "L.RecordChanged(nil)"}));
    EXPECT_EQ(T->FieldByName("Name")->GetAsString(), "x");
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
    EXPECT_NE(std::find(Events.begin(), Events.end(), "L.DataSetChanged"), Events.end());
    EXPECT_TRUE(T->IsEmpty());
    EXPECT_EQ(T->GetRecordCount(), 0);
}

TEST(MemTable, MasterDetail) {
    auto Master = MakeTable({{"ID", ftInteger}});
    auto Detail = MakeTable({{"MID", ftInteger}, {"S", ftString, 5}});
    for (int I = 1; I <= 2; ++I)
        AddRecord(Master.get(), {Variant(I)});
    for (int I = 0; I < 5; ++I)
        AddRecord(Detail.get(), {Variant(I % 2 + 1), Variant("d" + std::to_string(I))});
    TDataSource Src;
    Src.SetDataSet(Master.get());
    Detail->SetDetailFields("MID");
    Detail->SetMasterFields("ID");
    Detail->SetMasterSource(&Src);
    Master->First();
    EXPECT_EQ(Column(Detail.get(), "S"), (std::vector<std::string>{"d0", "d2", "d4"}));
    Master->Next();
    EXPECT_EQ(Column(Detail.get(), "S"), (std::vector<std::string>{"d1", "d3"}));
    // A new detail record takes the master's key.
    Detail->Append();
    EXPECT_EQ(Detail->FieldByName("MID")->GetAsInteger(), 2);
    Detail->Cancel();
    TDataSource Own;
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
