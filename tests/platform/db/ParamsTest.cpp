/*
 * Fills a TParams list and reads it back, by single names in any letter case and by name lists
 * separated with semicolons. It also changes the type of a parameter that already holds a value,
 * which must either convert that value or leave the parameter null.
 */
#include "platform/db/Params.h"

#include <gtest/gtest.h>

TEST(Params, ValuesByNameAndByList) {
    TParams P;
    P.CreateParam(ftInteger, "Id", ptInput);
    P.CreateParam(ftString, "Name", ptInput);
    P.CreateParam(ftUnknown, "When", ptInput);
    P.SetParamValues("Id;Name", VarArrayOf({5, "five"}));
    EXPECT_EQ(P.ParamByName("id")->GetAsInteger(), 5);
    EXPECT_EQ(P.ParamByName("NAME")->GetAsString(), "five");
    P.ParamByName("When")->SetValue(Variant::MakeDate(45000.5));
    EXPECT_EQ(P.ParamByName("When")->GetDataType(), ftDateTime) << "an unknown type is taken from the value";
    // The blank after the semicolon does not count as part of the name. Two names give an array in
    // list order, while a single name gives its bare value.
    const Variant All = P.GetParamValues("Id; Name");
    ASSERT_TRUE(VarIsArray(All));
    EXPECT_EQ(All[0].AsInteger(), 5);
    EXPECT_EQ(All[1].AsString(), "five");
    EXPECT_EQ(P.GetParamValues("Name").AsString(), "five");
    EXPECT_TRUE(P.ParamByName("Id")->GetBound());
    P.ParamByName("Id")->Clear();
    EXPECT_TRUE(P.ParamByName("Id")->IsNull());
    EXPECT_EQ(P.FindParam("nope"), nullptr);
    // FindParam answers null for an unknown name where ParamByName throws.
    try {
        P.ParamByName("nope");
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Parameter 'nope' not found");
    }
}

TEST(Params, ChangingTheTypeConvertsTheValue) {
    TParams P;
    TParam* Param = P.CreateParam(ftString, "V", ptInput);
    Param->SetValue("12");
    Param->SetDataType(ftInteger);
    EXPECT_EQ(VarType(Param->GetValue()), varInteger);
    EXPECT_EQ(Param->GetAsInteger(), 12);
    Param->SetValue("abc");
    Param->SetDataType(ftFloat);
    EXPECT_TRUE(Param->IsNull()) << "a value that does not convert is dropped";
}
