// Field and index definitions.
#include "platform/db/FieldDefs.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/BlobField.h"
#include "platform/db/FieldTypes.h"

#include <gtest/gtest.h>

// Definitions are built on in-memory data sets, then looked up, copied or turned into fields, with
// results and error texts compared. Field definitions come from the data set's own collection, so
// their changes reach its DefChanged hook and CreateField adds to its field list. Index
// definitions live in a separate collection that is handed the data set, whose name then prefixes
// its errors. Name lookups ignore case in both collections.
TEST(FieldDefs, AddFindAndCreateFields) {
    TArrayDataSet DS;
    DS.SetName("T");
    TFieldDefs* Defs = DS.GetFieldDefs();
    Defs->Add("Code", ftString, 8, true);
    Defs->Add("Amount", ftBCD, 2);
    TFieldDef* Def = Defs->AddFieldDef();
    Def->SetName("Notes");
    Def->SetDataType(ftMemo);
    Def->SetAttributes({faReadonly});
    ASSERT_EQ(Defs->GetCount(), 3);
    // FieldNo counts from 1 while IndexOf counts from 0, so the second definition has number 2 and
    // the third has index 2.
    EXPECT_EQ(Defs->Find("amount")->GetFieldNo(), 2);
    EXPECT_EQ(Defs->IndexOf("NOTES"), 2);
    EXPECT_EQ(Defs->FindDef("x"), nullptr);
    try {
        Defs->Find("x");
        // FAIL records a failure and returns from the test, so a lookup that does not throw cannot
        // slip past the message check.
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "T: Field 'x' not found");
    }
    EXPECT_THROW(Defs->Add("", ftInteger), EDatabaseError);

    TField* Code = Defs->Find("Code")->CreateField(&DS);
    EXPECT_TRUE(Is<TStringField>(Code));
    EXPECT_EQ(Code->GetSize(), 8);
    EXPECT_TRUE(Code->GetRequired());
    EXPECT_EQ(Code->GetDataSet(), &DS);
    TField* Notes = Defs->Find("Notes")->CreateField(&DS);
    EXPECT_TRUE(Is<TMemoField>(Notes));
    EXPECT_TRUE(Notes->GetReadOnly());
    auto* Amount = static_cast<TBCDField*>(Defs->Find("Amount")->CreateField(&DS));
    EXPECT_EQ(Amount->GetSize(), 2);
    EXPECT_EQ(DS.GetFieldCount(), 3);

    // ftCursor has no field class to create, so CreateField throws; this message carries no data
    // set name, unlike the one from Find.
    TFieldDef Unknown(Defs);
    Unknown.SetName("Cur");
    Unknown.SetDataType(ftCursor);
    try {
        Unknown.CreateField(&DS);
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Field 'Cur' is of an unknown type");
    }
}

TEST(FieldDefs, ChangesReachTheDataSetsHook) {
    class THooked : public TArrayDataSet {
    public:
        int Changes = 0;

    protected:
        void DefChanged(TObject*) override { ++Changes; }
    } DS;
    DS.GetFieldDefs()->Add("A", ftInteger);
    EXPECT_EQ(DS.Changes, 1) << "one change for the bracketed add";
    // An integer definition already has size 0, so this setter stores nothing new and must stay
    // silent.
    DS.GetFieldDefs()->GetFieldDef(0)->SetSize(0);
    EXPECT_EQ(DS.Changes, 1) << "no change, no notice";
    DS.GetFieldDefs()->GetFieldDef(0)->SetName("B");
    EXPECT_EQ(DS.Changes, 2);
    DS.GetFieldDefs()->Clear();
    EXPECT_EQ(DS.Changes, 3);
}

TEST(FieldDefs, ChildDefsAndAssign) {
    TArrayDataSet DS;
    TFieldDefs* Defs = DS.GetFieldDefs();
    TFieldDef* Adt = Defs->AddFieldDef();
    Adt->SetName("Point");
    Adt->SetDataType(ftADT);
    Adt->GetChildDefs()->Add("X", ftInteger);
    Adt->GetChildDefs()->Add("Y", ftInteger);
    EXPECT_TRUE(Adt->HasChildDefs());
    EXPECT_EQ(Adt->GetChildDefs()->GetParentDef(), Adt);
    TArrayDataSet Copy;
    // Assign copies the nested definitions too: one top-level entry arrives, with X and Y still
    // beneath it.
    Copy.GetFieldDefs()->Assign(Defs);
    ASSERT_EQ(Copy.GetFieldDefs()->GetCount(), 1);
    EXPECT_EQ(Copy.GetFieldDefs()->GetFieldDef(0)->GetChildDefs()->GetCount(), 2);
}

TEST(IndexDefs, FindByNameAndByFields) {
    TArrayDataSet DS;
    DS.SetName("T");
    TIndexDefs Indexes(&DS);
    Indexes.Add("ByName", "Name;Code", {ixCaseInsensitive});
    Indexes.Add("Primary", "ID", {ixPrimary, ixUnique});
    Indexes.Add("Expr", "UPPER(NAME)", {ixExpression});
    EXPECT_EQ(Indexes.Find("primary")->GetFields(), "ID");
    EXPECT_TRUE(Indexes.Find("Primary")->GetOptions().Contains(ixUnique));
    try {
        Indexes.Add("byname", "X", {});
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "T: Duplicate index name 'byname'");
    }
    struct Case {
        const char* Fields;
        bool CaseInsensitive;
        const char* Expected;
    };
    // A field list matches whole or as the leading part of an index: "Name" finds "Name;Code", but
    // "Code" does not. Asking for case insensitivity rules out Primary, which lacks that option,
    // while not asking still accepts ByName. Expression indexes are passed over even when the text
    // is equal.
    const Case Cases[] = {
        {"id", false, "Primary"}, {"Name", false, "ByName"}, {"name;code", true, "ByName"},
        {"ID", true, nullptr},    {"Code", false, nullptr},  {"UPPER(NAME)", false, nullptr},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Fields);
        TIndexDef* Def = Indexes.GetIndexForFields(C.Fields, C.CaseInsensitive);
        if (!C.Expected) {
            EXPECT_EQ(Def, nullptr);
        } else {
            ASSERT_NE(Def, nullptr);
            EXPECT_EQ(Def->GetName(), C.Expected);
        }
    }
    try {
        Indexes.FindIndexForFields("Code");
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "T: Index 'Code' not found");
    }
}
