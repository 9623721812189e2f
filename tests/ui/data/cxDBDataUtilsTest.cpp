/*
 * Covers the helpers that split semicolon-separated field names, move values between fields and
 * variants, and choose the field name used in filters.
 */
#include "ui/data/cxDBDataUtils.h"

#include "DBDataTestSupport.h"

#include <gtest/gtest.h>

TEST(DBDataUtilsTest, FieldNameLists) {
    struct Case {
        const char* Names;
        std::vector<AnsiString> List;
    } Cases[] = {
        {"", {}},
        {"A", {"A"}},
        {" A ; B", {"A", "B"}},
        {"A;;B;", {"A", "B"}},
        {";", {}},
        {"Field Name;X", {"Field Name", "X"}},
    };
    // Names are trimmed at the ends and empty ones dropped, so "A;;B;" counts as 2 and ";" as 0.
    // The count and the multiple check go by names, not separators.
    for (const Case& K : Cases) {
        std::vector<AnsiString> List;
        SplitFieldNames(K.Names, List);
        EXPECT_EQ(List, K.List) << K.Names;
        EXPECT_EQ(GetFieldNameCount(K.Names), static_cast<Integer>(K.List.size()));
        EXPECT_EQ(HasMultipleFieldNames(K.Names), K.List.size() > 1);
    }
}

TEST(DBDataUtilsTest, FieldValuesByFieldLists) {
    TTestTable T({{7, "seven"}});
    TField* Idx = T.Table.FieldByName("IDX");
    TField* Name = T.Table.FieldByName("NAME");
    Variant V;
    // The variant's shape depends on the list: no field gives Null, one gives the bare value,
    // several give an array indexed from 0 in list order.
    GetFieldValues(&T.Table, {}, V);
    EXPECT_TRUE(VarIsNull(V));
    GetFieldValues(&T.Table, {Idx}, V);
    EXPECT_EQ(static_cast<Integer>(V), 7);
    GetFieldValues(&T.Table, {Idx, Name}, V);
    ASSERT_TRUE(VarIsArray(V));
    EXPECT_EQ(VarToStr(V[1]), "seven");
    // Fields accept values only in an edit state, and Post stores them.
    T.Table.Edit();
    SetFieldValues(&T.Table, {Idx, Name}, VarArrayOf({Variant(8), Variant("eight")}));
    T.Table.Post();
    EXPECT_EQ(T.CurrentIdx(), 8);
    EXPECT_EQ(Name->GetAsString(), "eight");
}

TEST(DBDataUtilsTest, FilterFieldNames) {
    TTestTable T({});
    TField* Idx = T.Table.FieldByName("IDX");
    EXPECT_EQ(GetFilterFieldName(nullptr, true), "");
    EXPECT_EQ(GetFilterFieldName(Idx, false), "IDX");
    // Once set, the origin wins unless the second argument is true.
    Idx->SetOrigin("ORIG.IDX");
    EXPECT_EQ(GetFilterFieldName(Idx, false), "ORIG.IDX");
    EXPECT_EQ(GetFilterFieldName(Idx, true), "IDX");
    EXPECT_TRUE(IsEqualFieldNames("Idx", "IDX"));
    EXPECT_FALSE(IsEqualFieldNames("Idx", "IDY"));
    EXPECT_FALSE(LookupKeyFieldsCanModify(nullptr));
}
