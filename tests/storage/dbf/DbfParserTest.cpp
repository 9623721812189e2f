/*
 * Checks how expressions over table fields are compiled and evaluated, both as index keys and as
 * filters. The fixture creates a table, opens it and prepares one blank record in memory; tests
 * set fields in that buffer and evaluate it directly, without storing the record in the file.
 * ParseExpression has to come before EvaluateRecord, which takes the record anew on each call. The
 * switches for patterns, case and fields in place can be changed after parsing and act on the next
 * evaluation.
 */
#include "storage/dbf/DbfParser.h"

#include "platform/rtl/DateTime.h"
#include "storage/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class DbfParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        TDbfFieldDefs Defs;
        // The widths given here return in the expected key lengths: 20 for NAME and 5 for STR make
        // 25 for their sum.
        AddDefs(&Defs, "NAME:S20;N:I;PAID:L;BORN:D;NOTES:M;STR:S5;PRICE:F10,2");
        CreateDbf(Dir / "p.dbf", xBaseIV, &Defs);
        File = OpenDbf(Dir / "p.dbf", pfExclusiveOpen);
        // The record size is known only once the table is open. InitRecord then makes the record
        // blank, which is not the same as all zero bytes.
        Rec.assign(static_cast<std::size_t>(File->GetRecordSize()), 0);
        File->InitRecord(Rec.data());
    }

    // Members are destroyed in reverse order, so the table is closed before the object for its
    // directory goes.
    TDbfTempDir Dir;
    std::unique_ptr<TDbfFile> File;
    std::vector<Byte> Rec;
};

// The result arrives as a char pointer whatever its kind; for a logical one the first byte holds
// the value.
bool EvalBool(TDbfParser& P, const Byte* Rec) {
    return P.EvaluateRecord(Rec)[0] != 0;
}

TEST_F(DbfParserTest, SingleStringFieldIsNotCompiled) {
    TDbfIndexParser P(File.get());
    P.ParseExpression("NAME");
    EXPECT_FALSE(P.GetIsExpression());
    EXPECT_EQ(P.GetResultKind(), vkString);
    EXPECT_EQ(P.GetKeyLength(), 20);
    SetStr(*File, Rec.data(), "NAME", "abc");
    char* Key = P.EvaluateRecord(Rec.data());
    // A pointer into the record buffer itself.
    EXPECT_EQ(reinterpret_cast<Byte*>(Key), Rec.data() + File->FindField("NAME")->GetOffset());
    // The key is read with an explicit length because the field in the record buffer has no
    // terminating zero; blanks fill it up to 20.
    EXPECT_EQ(AnsiString(Key, 20), "abc                 ");
}

TEST_F(DbfParserTest, ExpressionWidthsAreMeasuredOrFixed) {
    struct TCase {
        const char* Text;
        TValueKind Kind;
        Integer Length;
    };
    const std::vector<TCase> Cases = {
        {"UPPER(NAME)", vkString, 20}, {"NAME + STR", vkString, 25}, {"N", vkInteger, 4},
        {"N + 1", vkInteger, 4},       {"PRICE", vkFloat, 8},        {"BORN", vkDateTime, 8},
        {"DTOS(BORN)", vkString, 8},   {"PAID", vkBoolean, 1},       {"SUBSTR(NAME, 1, 3)", vkString, 3},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        TDbfIndexParser P(File.get());
        P.ParseExpression(C.Text);
        EXPECT_EQ(P.GetResultKind(), C.Kind);
        EXPECT_EQ(P.GetKeyLength(), C.Length);
    }
}

TEST_F(DbfParserTest, LargeIntegerKeysAreEightBytes) {
    TDbfTempDir Dir7;
    TDbfFieldDefs Defs;
    Defs.SetDbfVersion(xBaseVII);
    Defs.Add("BIG", ftLargeint);
    CreateDbf(Dir7 / "l.dbf", xBaseVII, &Defs);
    auto F7 = OpenDbf(Dir7 / "l.dbf", pfExclusiveOpen, xBaseVII);
    ASSERT_EQ(F7->FindField("BIG")->GetFieldType(), ftLargeint);
    std::vector<Byte> R(static_cast<std::size_t>(F7->GetRecordSize()));
    F7->InitRecord(R.data());
    // A key handled as four bytes would lose this value entirely, since its only set bit is bit
    // 32.
    const Int64 Value = 0x0000000100000000LL; // its low bytes are zero
    F7->EncodeField(F7->FindField("BIG"), ftLargeint, false, R.data(), &Value);
    for (const char* Text : {"BIG", "BIG + 1"}) {
        SCOPED_TRACE(Text);
        TDbfIndexParser P(F7.get());
        P.ParseExpression(Text);
        EXPECT_EQ(P.GetResultKind(), vkLargeInt);
        EXPECT_EQ(P.GetKeyLength(), 8);
        Int64 Got;
        std::memcpy(&Got, P.EvaluateRecord(R.data()), 8);
        // Text[3] is the terminating zero for "BIG" and a blank for "BIG + 1", so it picks the
        // expected value.
        EXPECT_EQ(Got, Text[3] ? Value + 1 : Value);
    }
}

TEST_F(DbfParserTest, FieldValuesAreReloadedPerRecord) {
    TDbfParser P(File.get());
    P.ParseExpression("N * 2 + 1 > 10 AND NOT PAID");
    // 5 * 2 + 1 = 11 passes the test against 10; further down, 4 * 2 + 1 = 9 does not.
    SetInt(*File, Rec.data(), "N", 5);
    EXPECT_TRUE(EvalBool(P, Rec.data()));
    SetBool(*File, Rec.data(), "PAID", true);
    EXPECT_FALSE(EvalBool(P, Rec.data()));
    SetBool(*File, Rec.data(), "PAID", false);
    SetInt(*File, Rec.data(), "N", 4);
    EXPECT_FALSE(EvalBool(P, Rec.data()));
}

TEST_F(DbfParserTest, BlankLogicalCountsAsFalse) {
    TDbfParser P(File.get());
    P.ParseExpression("NOT PAID");
    // PAID is never set, so it still has the blank state that InitRecord gave it.
    EXPECT_TRUE(EvalBool(P, Rec.data()));
}

TEST_F(DbfParserTest, DtosOfADateField) {
    TDbfParser P(File.get());
    P.ParseExpression("DTOS(BORN)");
    SetDate(*File, Rec.data(), "BORN", EncodeDate(2009, 7, 4));
    EXPECT_STREQ(P.EvaluateRecord(Rec.data()), "20090704");
}

TEST_F(DbfParserTest, PatternsFollowTheSwitch) {
    TDbfParser P(File.get());
    P.SetFieldsInPlace(false);
    P.ParseExpression("NAME = 'ab*'");
    SetStr(*File, Rec.data(), "NAME", "abc");
    // Without patterns the asterisk is an ordinary character, so "abc" does not match, but the
    // stored text "ab*" does at the end of the test.
    EXPECT_FALSE(EvalBool(P, Rec.data()));
    P.SetPatternEquals(true);
    EXPECT_EQ(P.GetText(), "NAME = 'ab*'");
    EXPECT_TRUE(EvalBool(P, Rec.data()));
    SetStr(*File, Rec.data(), "NAME", "ab*");
    P.SetPatternEquals(false);
    EXPECT_TRUE(EvalBool(P, Rec.data()));
}

TEST_F(DbfParserTest, IgnoreCaseRecompiles) {
    TDbfParser P(File.get());
    P.SetFieldsInPlace(false);
    P.ParseExpression("NAME = 'X'");
    SetStr(*File, Rec.data(), "NAME", "x");
    // Case is ignored by default, so 'X' matches "x" until the switch is turned off.
    EXPECT_TRUE(EvalBool(P, Rec.data()));
    P.SetIgnoreCase(false);
    EXPECT_FALSE(EvalBool(P, Rec.data()));
}

TEST_F(DbfParserTest, InPlaceFieldsKeepTheirBlanks) {
    TDbfParser P(File.get());
    P.ParseExpression("NAME + '|'");
    SetStr(*File, Rec.data(), "NAME", "ab");
    EXPECT_EQ(AnsiString(P.EvaluateRecord(Rec.data())), "ab                  |");
    P.SetFieldsInPlace(false);
    EXPECT_EQ(AnsiString(P.EvaluateRecord(Rec.data())), "ab|");
}

TEST_F(DbfParserTest, FieldNamedLikeAFunctionIsTheField) {
    TDbfParser P(File.get());
    P.SetFieldsInPlace(false);
    P.ParseExpression("STR + 'x'");
    SetStr(*File, Rec.data(), "STR", "q");
    // The name STR alone means the field; followed by a parenthesis, as below, it means the
    // function, which right-aligns 7 in a width of 3.
    EXPECT_STREQ(P.EvaluateRecord(Rec.data()), "qx");
    P.ParseExpression("STR(N, 3)");
    SetInt(*File, Rec.data(), "N", 7);
    EXPECT_STREQ(P.EvaluateRecord(Rec.data()), "  7");
}

TEST_F(DbfParserTest, ErrorsNameTheField) {
    struct TCase {
        const char* Text;
        const char* Message;
    };
    // The last case exceeds the limit of 100 through field widths alone, 6 * 20 = 120, whatever
    // the record holds.
    const std::vector<TCase> Cases = {
        {"NOPE + 1", "Index based on unknown field \"NOPE\"."},
        {"NOTES", "Field \"NOTES\" is an invalid field type to base index on."},
        {"UPPER(NOTES)", "Field \"NOTES\" is an invalid field type to base index on."},
        {"-N", "Index based on unknown field \"-\"."},
        {"NAME + NAME + NAME + NAME + NAME + NAME",
         "Index result for \"NAME + NAME + NAME + NAME + NAME + NAME\" "
         "too long, >100 characters (120)."},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        TDbfIndexParser P(File.get());
        try {
            P.ParseExpression(C.Text);
            ADD_FAILURE() << "compiled";
        } catch (const EDbfError& E) {
            EXPECT_EQ(E.GetMessage(), C.Message);
        }
        // A failed parse must leave the parser usable: the same object then compiles a valid
        // expression.
        P.ParseExpression("N");
        EXPECT_EQ(P.GetKeyLength(), 4);
    }
}

} // namespace
