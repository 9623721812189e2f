// The field's answers to the editor properties: limits, precision, blob
// kinds, read-only state and valid characters, and what an unbound provider
// answers.
#include "ui/editors/cxDBEditDefaultValuesProvider.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Currency.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

namespace {

// Binds a provider to the fields of a small in-memory table and reads back what an editor would be
// told about them. Each test builds the table here, passes a field to SetField and compares the
// provider's answers with the field's own settings. Several tests change the field or close the
// table after SetField and expect the next answer to follow, so nothing may be remembered from the
// moment of binding. Provider is declared after Table and is therefore destroyed first, while the
// fields it may point to still exist.
struct TProviderTable {
    // Strings get a size of 12 and other types 0; the 12 comes back as NAME's maximum length in
    // AnswersByFieldType. All definitions must be in place before Open, because the table builds
    // its fields from them.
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
    // True even with no field set, so IsDataBound can't tell a caller whether there is a field to
    // read; IsDataAvailable answers that.
    EXPECT_TRUE(P.IsDataBound());
    EXPECT_FALSE(P.IsDataAvailable());
}

TEST(DBEditDefaultValuesProvider, FloatLimitKeepsThePrecisionsDigits) {
    TProviderTable T({{"RATE", ftFloat}});
    auto* F = static_cast<TFloatField*>(T.Table.FieldByName("RATE"));
    // Precision counts significant digits, not decimals. With 4 of them 1.23456 is answered as
    // 1.235, and -0.00123456 as -0.001235, because the leading zeros don't count.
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
    // Blob kind 0 is shared by NAME, COUNT and the plain blob DATA, so only IsBlob tells a plain
    // blob from a field that is no blob at all. A maximum length of 0 stands for no limit taken
    // from the field.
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

// What an editor placed on a field takes from it: mask, alignment and the
// required flag of any field; display and edit formats of numeric fields
// only; a BCD field's limits in whole units and its precision.
TEST(DBEditDefaultValuesProvider, TheFieldsSettingsBecomeTheEditors) {
    TProviderTable T({{"NAME", ftString}, {"COUNT", ftInteger}, {"WHEN", ftDateTime}, {"PRICE", ftBCD}});
    TField* Name = T.Table.FieldByName("NAME");
    Name->SetEditMask("000;1;_");
    Name->SetAlignment(taCenter);
    Name->SetRequired(true);
    auto* Count = static_cast<TNumericField*>(T.Table.FieldByName("COUNT"));
    Count->SetDisplayFormat("#,##0 pcs");
    Count->SetEditFormat("0");
    // A case that must stay empty: the format is set, yet the WHEN row expects
    // GetDefaultDisplayFormat to answer "". HasDisplayFormat differs and does count a date-time
    // format.
    static_cast<TDateTimeField*>(T.Table.FieldByName("WHEN"))->SetDisplayFormat("yyyy");
    auto* Price = static_cast<TBCDField*>(T.Table.FieldByName("PRICE"));
    // A raw Currency counts ten-thousandths, so 1234567 is 123.4567 and -50000 is -5.
    Price->SetMaxValue(Currency::FromRaw(1234567));
    Price->SetMinValue(Currency::FromRaw(-50000));
    const struct {
        const char* Field;
        AnsiString Mask, Display, EditFormat;
        TAlignment Alignment;
        bool Required;
    } Cases[] = {
        {"NAME", "000;1;_", "", "", taCenter, true},
        {"COUNT", "", "#,##0 pcs", "0", taRightJustify, false},
        {"WHEN", "", "", "", taLeftJustify, false},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Field);
        T.Provider.SetField(T.Table.FieldByName(C.Field));
        // One string serves all three getters. For NAME it holds "000;1;_" when
        // GetDefaultDisplayFormat is called, so a getter with nothing to report has to empty the
        // string rather than leave it alone.
        AnsiString Text;
        T.Provider.GetDefaultEditMask(Text);
        EXPECT_EQ(Text, C.Mask);
        T.Provider.GetDefaultDisplayFormat(Text);
        EXPECT_EQ(Text, C.Display);
        T.Provider.GetDefaultEditFormat(Text);
        EXPECT_EQ(Text, C.EditFormat);
        EXPECT_EQ(T.Provider.GetDefaultAlignment(), C.Alignment);
        EXPECT_EQ(T.Provider.GetDefaultRequired(), C.Required);
    }
    T.Provider.SetField(Price);
    EXPECT_DOUBLE_EQ(static_cast<double>(T.Provider.GetDefaultMaxValue()), 123.4567);
    EXPECT_DOUBLE_EQ(static_cast<double>(T.Provider.GetDefaultMinValue()), -5);
    ASSERT_NE(Price->GetPrecision(), 15) << "would not tell the field's from the default";
    EXPECT_EQ(T.Provider.GetDefaultPrecision(), Price->GetPrecision());
    EXPECT_TRUE(T.Provider.IsDefaultFloatValue());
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
    // Without a text handler an integer field takes digits but no letters; the same 'x' is
    // accepted below once a handler is set.
    EXPECT_FALSE(T.Provider.IsValidChar('x'));
    // A text handler accepts every character and counts as a display format.
    EXPECT_FALSE(T.Provider.HasDisplayFormat(false));
    // Set after SetField, and the answers that follow already reflect it.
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
    // With the argument true the currency flag alone is enough; with false it isn't, and only the
    // explicit "0.00" set below turns that answer to true.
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
    // The setter is reached through three concrete types, so each is tried in turn. NAME matches
    // none of them, stays without a format and is the row that expects false.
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
        // Emptying the format again shows that the answer goes back to false and isn't kept from
        // the earlier call.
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
    // Lifted before the table closes, so that the read-only answer at the end can only come from
    // the closed table.
    F->SetReadOnly(false);
    T.Table.Close();
    EXPECT_FALSE(T.Provider.IsDataAvailable());
    EXPECT_TRUE(T.Provider.GetDefaultReadOnly());
}

TEST(DBEditDefaultValuesProvider, AFreedFieldIsForgotten) {
    TkbmMemTable Table;
    // The table owns the field, but deleting a component early takes it off its owner's list, so
    // the table won't free it a second time.
    auto* F = new TStringField(&Table);
    F->SetFieldName("NAME");
    F->SetSize(10);
    F->SetDataSet(&Table);
    TcxCustomDBEditDefaultValuesProvider P;
    P.SetField(F);
    ASSERT_EQ(P.GetField(), F);
    // The provider still refers to the field at this point. It has to drop the reference while the
    // field is being destroyed, or GetField would return a dangling pointer.
    delete F;
    EXPECT_EQ(P.GetField(), nullptr);
    EXPECT_FALSE(P.IsDataAvailable());
}

} // namespace
