// The field's answers to the editor properties: limits, precision, blob
// kinds, read-only state and valid characters, and what an unbound provider
// answers.
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxDBEditDefaultValuesProvider.h"

#include <gtest/gtest.h>

namespace {

struct TProviderTable {
    explicit TProviderTable(std::initializer_list<std::pair<const char*, TFieldType>> Fields) {
        for (auto [Name, Type] : Fields)
            Table.GetFieldDefs()->Add(Name, Type, Type == ftString ? 12 : 0);
        Table.Open();
    }
    TkbmMemTable Table;
    TcxCustomDBEditDefaultValuesProvider Provider;
};

TEST(DBEditDefaultValuesProvider, UnboundAnswers) {
    TcxCustomDBEditDefaultValuesProvider P;
    EXPECT_TRUE(P.GetDefaultReadOnly());
    EXPECT_FALSE(P.GetDefaultCanModify());
    EXPECT_FALSE(P.IsValidChar('a'));
    EXPECT_EQ(P.GetDefaultPrecision(), 15);
    EXPECT_EQ(P.GetDefaultBlobKind(), 0);
    EXPECT_EQ(P.GetDefaultAlignment(), taLeftJustify);
    EXPECT_TRUE(P.IsDataBound());
    EXPECT_FALSE(P.IsDataAvailable());
}

TEST(DBEditDefaultValuesProvider, FloatLimitKeepsThePrecisionsDigits) {
    TProviderTable T({{"RATE", ftFloat}});
    auto* F = static_cast<TFloatField*>(T.Table.FieldByName("RATE"));
    F->SetPrecision(4);
    F->SetMaxValue(1.23456);
    F->SetMinValue(-0.00123456);
    T.Provider.SetField(F);
    EXPECT_DOUBLE_EQ(static_cast<double>(T.Provider.GetDefaultMaxValue()), 1.235);
    EXPECT_DOUBLE_EQ(static_cast<double>(T.Provider.GetDefaultMinValue()), -0.001235);
    EXPECT_EQ(T.Provider.GetDefaultPrecision(), 4);
    EXPECT_TRUE(T.Provider.IsDefaultFloatValue());
}

TEST(DBEditDefaultValuesProvider, AnswersByFieldType) {
    TProviderTable T({{"NAME", ftString},
                      {"COUNT", ftInteger},
                      {"NOTE", ftMemo},
                      {"PICTURE", ftGraphic},
                      {"DATA", ftBlob}});
    const struct {
        const char* Field;
        int BlobKind;
        int MaxLength;
        bool Blob;
    } Cases[] = {
        {"NAME", 0, 12, false}, {"COUNT", 0, 0, false}, {"NOTE", 3, 0, true},
        {"PICTURE", 2, 0, true}, {"DATA", 0, 0, true},
    };
    for (const auto& C : Cases) {
        T.Provider.SetField(T.Table.FieldByName(C.Field));
        EXPECT_EQ(T.Provider.GetDefaultBlobKind(), C.BlobKind) << C.Field;
        EXPECT_EQ(T.Provider.GetDefaultMaxLength(), C.MaxLength) << C.Field;
        EXPECT_EQ(T.Provider.IsBlob(), C.Blob) << C.Field;
        EXPECT_FALSE(T.Provider.GetDefaultReadOnly()) << C.Field;
        EXPECT_TRUE(T.Provider.GetDefaultCanModify()) << C.Field;
    }
}

TEST(DBEditDefaultValuesProvider, IntegerLimitsAndCharacters) {
    TProviderTable T({{"COUNT", ftInteger}});
    auto* F = static_cast<TIntegerField*>(T.Table.FieldByName("COUNT"));
    F->SetMinValue(1);
    F->SetMaxValue(30);
    T.Provider.SetField(F);
    EXPECT_EQ(T.Provider.GetDefaultMaxValue(), 30);
    EXPECT_EQ(T.Provider.GetDefaultMinValue(), 1);
    EXPECT_TRUE(T.Provider.IsValidChar('7'));
    EXPECT_FALSE(T.Provider.IsValidChar('x'));
    // A text handler accepts every character and counts as a display format.
    EXPECT_FALSE(T.Provider.HasDisplayFormat(false));
    F->OnGetText = [](TField*, AnsiString& Text, bool) { Text = "?"; };
    EXPECT_TRUE(T.Provider.IsValidChar('x'));
    EXPECT_TRUE(T.Provider.HasDisplayFormat(false));
    EXPECT_TRUE(T.Provider.HasFieldTextHandler());
}

TEST(DBEditDefaultValuesProvider, CurrencyCountsAsFormatOnlyInPlace) {
    TProviderTable T({{"PRICE", ftFloat}});
    auto* F = static_cast<TFloatField*>(T.Table.FieldByName("PRICE"));
    F->SetCurrency(true);
    T.Provider.SetField(F);
    EXPECT_TRUE(T.Provider.HasDisplayFormat(true));
    EXPECT_FALSE(T.Provider.HasDisplayFormat(false));
    F->SetDisplayFormat("0.00");
    EXPECT_TRUE(T.Provider.HasDisplayFormat(false));
}

// A date-time, SQL time-stamp or numeric field with a display format has
// one; without it, none.
TEST(DBEditDefaultValuesProvider, AFieldsDisplayFormatCountsForEveryFormattedKind) {
    TProviderTable T(
        {{"WHEN", ftDateTime}, {"STAMP", ftTimeStamp}, {"COUNT", ftInteger}, {"NAME", ftString}});
    const auto SetFormat = [](TField* F, const AnsiString& Format) {
        if (auto* D = dynamic_cast<TDateTimeField*>(F)) D->SetDisplayFormat(Format);
        if (auto* S = dynamic_cast<TSQLTimeStampField*>(F)) S->SetDisplayFormat(Format);
        if (auto* N = dynamic_cast<TNumericField*>(F)) N->SetDisplayFormat(Format);
    };
    const struct {
        const char* Field;
        bool Formatted;
    } Cases[] = {{"WHEN", true}, {"STAMP", true}, {"COUNT", true}, {"NAME", false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Field);
        TField* F = T.Table.FieldByName(C.Field);
        T.Provider.SetField(F);
        EXPECT_FALSE(T.Provider.HasDisplayFormat(false));
        EXPECT_FALSE(T.Provider.HasDisplayFormat(true));
        SetFormat(F, "yyyy");
        EXPECT_EQ(T.Provider.HasDisplayFormat(false), C.Formatted);
        EXPECT_EQ(T.Provider.HasDisplayFormat(true), C.Formatted);
        SetFormat(F, "");
        EXPECT_FALSE(T.Provider.HasDisplayFormat(false));
    }
}

TEST(DBEditDefaultValuesProvider, ReadOnlyFieldAndClosedTable) {
    TProviderTable T({{"NAME", ftString}});
    TField* F = T.Table.FieldByName("NAME");
    T.Provider.SetField(F);
    F->SetReadOnly(true);
    EXPECT_TRUE(T.Provider.GetDefaultReadOnly());
    EXPECT_FALSE(T.Provider.GetDefaultCanModify());
    F->SetReadOnly(false);
    T.Table.Close();
    EXPECT_FALSE(T.Provider.IsDataAvailable());
    EXPECT_TRUE(T.Provider.GetDefaultReadOnly());
}

TEST(DBEditDefaultValuesProvider, AFreedFieldIsForgotten) {
    TkbmMemTable Table;
    auto* F = new TStringField(&Table);
    F->SetFieldName("NAME");
    F->SetSize(10);
    F->SetDataSet(&Table);
    TcxCustomDBEditDefaultValuesProvider P;
    P.SetField(F);
    ASSERT_EQ(P.GetField(), F);
    delete F;
    EXPECT_EQ(P.GetField(), nullptr);
    EXPECT_FALSE(P.IsDataAvailable());
}

} // namespace
