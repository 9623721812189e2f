/*
 * Checks Variant beyond its arithmetic: construction and type codes, conversion between types,
 * text and date reading, copying, arrays, and custom types. Table rows and single calls go through
 * Attempt, and the TOutcome it returns goes on to ExpectValue, which compares type and value, or
 * to ExpectError, which compares class name and message. Array tests follow a path of create,
 * index, lock, unlock and resize, where a lock blocks resizing and clearing. Custom types are
 * found through a registry of type codes, with BCD, SQL time stamps and a small test type as
 * examples. Several tests change shared format or Null settings, so the fixture restores them on
 * teardown.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/VariantFmtBcd.h"
#include "platform/rtl/VariantSqlTimeStamp.h"

#include "RtlTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <ostream>

// googletest calls this to show a Variant in a failure message. It is found by argument-dependent
// lookup, so it stands outside the unnamed namespace below.
void PrintTo(const Variant& V, std::ostream* OS) {
    *OS << VarTypeAsText(VarType(V));
    // Showing a failure must not raise another error. Arrays are left out because VarToStr raises
    // on them, and for a value that does not convert the type name already written has to do.
    try {
        if (!VarIsArray(V) && !VarIsNull(V)) *OS << " " << VarToStr(V);
    } catch (const Exception&) {
    }
}

namespace {

// The value must have the expected type and be equal to it.
void ExpectValue(const TOutcome& R, const Variant& Expected) {
    // A fatal check inside a helper leaves just the helper, so a table loop in the caller goes on
    // with its next row.
    ASSERT_FALSE(R.Raised) << R.ErrorClass << ": " << R.Message;
    EXPECT_EQ(VarTypeAsText(VarType(R.Value)), VarTypeAsText(VarType(Expected)));
    // Says nothing about the type, since 1 and 1.0 count as the same value; the line above covers
    // that.
    EXPECT_TRUE(VarSameValue(R.Value, Expected)) << VarToStr(R.Value) << " vs " << VarToStr(Expected);
}

// Compares the class name as text, so a derived error class does not pass, unlike with
// EXPECT_THROW. Callers thereby pin the precise class and wording of an error.
void ExpectError(const TOutcome& R, const char* Class, const char* Message) {
    ASSERT_TRUE(R.Raised) << "no error, got " << VarTypeAsText(VarType(R.Value));
    EXPECT_EQ(R.ErrorClass, Class);
    EXPECT_EQ(R.Message, Message);
}

class VariantTest : public ::testing::Test {
protected:
    void SetUp() override { RestoreDefaultFormatSettings(); }
    // Undoes what tests in this class change: the separators and the date format, the strict
    // conversion of Null, and the text shown for Null. Resetting here as well as in SetUp keeps
    // the changes from reaching other test classes in the same program.
    void TearDown() override {
        RestoreDefaultFormatSettings();
        // The Null rows in Conversions expect an error, which they get only while this is true.
        NullStrictConvert = true;
        NullEqualityRule = ncrLoose;
        NullMagnitudeRule = ncrLoose;
        NullAsStringValue.clear();
    }
};

TEST_F(VariantTest, ConstructionGivesTheTypeCodes) {
    struct TCase {
        Variant V;
        TVarType Type;
    };
    // A few choices are not obvious from the argument. An unsigned 64-bit value is stored as
    // Int64. A single character is a String, not a small integer. An array carries the varArray
    // bit together with the code of its elements.
    const TCase Cases[] = {
        {Variant(), varEmpty},
        {Null(), varNull},
        {Unassigned(), varEmpty},
        {Variant(true), varBoolean},
        {Variant(static_cast<ShortInt>(-5)), varShortInt},
        {Variant(static_cast<Byte>(5)), varByte},
        {Variant(static_cast<SmallInt>(5)), varSmallint},
        {Variant(static_cast<Word>(5)), varWord},
        {Variant(5), varInteger},
        {Variant(5u), varLongWord},
        {Variant(static_cast<Int64>(5)), varInt64},
        {Variant(5ull), varInt64},
        {Variant(1.5f), varSingle},
        {Variant(1.5), varDouble},
        {Variant(Currency(1.5)), varCurrency},
        {VarFromDateTime(2.5), varDate},
        {Variant("abc"), varString},
        {Variant(AnsiString("abc")), varString},
        {Variant('x'), varString},
        {Variant(u"abc"), varOleStr},
        {Variant(WideString(u"abc")), varOleStr},
        {EmptyParam, varError},
        {VarArrayOf({1, 2}), static_cast<TVarType>(varArray | varVariant)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(VarTypeAsText(C.Type));
        EXPECT_EQ(VarType(C.V), C.Type);
    }
    // The fixed constants and the functions must name the same code, as the tests use either form
    // for the same type.
    EXPECT_EQ(varFMTBcdType, VarFMTBcd());
    EXPECT_EQ(varSQLTimeStampType, VarSQLTimeStamp());
    // The character must not be promoted to its number, which would read "120".
    EXPECT_EQ(Variant('x').AsString(), "x");
    // The largest unsigned 64-bit value lies above the Int64 range, so the constructor raises and
    // does not store -1.
    EXPECT_THROW(Variant(~0ull), EVariantOverflowError);
}

// Pins the numbers behind the names, so that reordering or renumbering the constants is noticed.
// The codes up to 20 are those of OLE Automation variants.
TEST_F(VariantTest, TypeCodesHaveTheirValues) {
    EXPECT_EQ(varEmpty, 0);
    EXPECT_EQ(varNull, 1);
    EXPECT_EQ(varSmallint, 2);
    EXPECT_EQ(varInteger, 3);
    EXPECT_EQ(varSingle, 4);
    EXPECT_EQ(varDouble, 5);
    EXPECT_EQ(varCurrency, 6);
    EXPECT_EQ(varDate, 7);
    EXPECT_EQ(varOleStr, 8);
    EXPECT_EQ(varBoolean, 11);
    EXPECT_EQ(varVariant, 12);
    EXPECT_EQ(varShortInt, 16);
    EXPECT_EQ(varByte, 17);
    EXPECT_EQ(varWord, 18);
    EXPECT_EQ(varLongWord, 19);
    EXPECT_EQ(varInt64, 20);
    EXPECT_EQ(varString, 256);
    // A single bit above the element codes, so it can be combined with one of them: varArray with
    // varByte is 0x2011, and both parts can be read back.
    EXPECT_EQ(varArray, 0x2000);
    // Custom types take codes above varString, clear of the built-in codes checked here.
    EXPECT_GT(VarFMTBcd(), varString);
    EXPECT_GT(VarSQLTimeStamp(), varString);
}

// These names also appear inside the conversion error messages, so changing one breaks the wording
// that other tests expect.
TEST_F(VariantTest, VarTypeAsText) {
    struct TCase {
        TVarType Type;
        const char* Text;
    };
    // With the varArray bit set, the text is "Array" followed by the name of the element type. A
    // code that belongs to no type is written as $ and four hexadecimal digits instead of raising.
    const TCase Cases[] = {
        {varEmpty, "Empty"},
        {varNull, "Null"},
        {varSmallint, "Smallint"},
        {varInteger, "Integer"},
        {varSingle, "Single"},
        {varDouble, "Double"},
        {varCurrency, "Currency"},
        {varDate, "Date"},
        {varOleStr, "OleStr"},
        {varBoolean, "Boolean"},
        {varVariant, "Variant"},
        {varShortInt, "ShortInt"},
        {varByte, "Byte"},
        {varWord, "Word"},
        {varLongWord, "LongWord"},
        {varInt64, "Int64"},
        {varString, "String"},
        {static_cast<TVarType>(varArray | varVariant), "Array Variant"},
        {static_cast<TVarType>(varArray | varByte), "Array Byte"},
        {varFMTBcdType, "FMTBcd"},
        {varSQLTimeStampType, "SQLTimeStamp"},
        {0x0ABC, "$0ABC"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        EXPECT_EQ(VarTypeAsText(C.Type), C.Text);
    }
}

TEST_F(VariantTest, TypeTests) {
    struct TCase {
        const char* Name;
        Variant V;
        // The flags stand in the order of the checks in the loop below; a new flag must be added
        // at the same place in both and in each row.
        bool Null, Empty, Clear, Array, Str, Ordinal, Float, Numeric;
    };
    // The groups do not follow storage. A Boolean is ordinal and numeric, and Currency counts as a
    // float. A Date holds a number of days but is neither float nor numeric, and a BCD value is
    // not numeric either. Clear is wider than Empty: a blank time stamp is clear although it has a
    // type, while Null is not clear.
    const TCase Cases[] = {
        {"Empty", Variant(), false, true, true, false, false, false, false, false},
        {"Null", Null(), true, false, false, false, false, false, false, false},
        {"Integer", Variant(1), false, false, false, false, false, true, false, true},
        {"Int64", Variant(Int64(1)), false, false, false, false, false, true, false, true},
        {"Byte", Variant(Byte(1)), false, false, false, false, false, true, false, true},
        {"Boolean", Variant(true), false, false, false, false, false, true, false, true},
        {"Double", Variant(1.0), false, false, false, false, false, false, true, true},
        {"Currency", Variant(Currency(1)), false, false, false, false, false, false, true, true},
        {"Date", VarFromDateTime(1), false, false, false, false, false, false, false, false},
        {"String", Variant("x"), false, false, false, false, true, false, false, false},
        {"OleStr", Variant(u"x"), false, false, false, false, true, false, false, false},
        {"Array", VarArrayOf({1}), false, false, false, true, false, false, false, false},
        {"BCD", VarFMTBcdCreate(), false, false, false, false, false, false, false, false},
        {"blank time stamp", VarSQLTimeStampCreate(), false, false, true, false, false, false, false, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(VarIsNull(C.V), C.Null);
        EXPECT_EQ(VarIsEmpty(C.V), C.Empty);
        EXPECT_EQ(VarIsClear(C.V), C.Clear);
        EXPECT_EQ(VarIsArray(C.V), C.Array);
        EXPECT_EQ(VarIsStr(C.V), C.Str);
        EXPECT_EQ(VarIsOrdinal(C.V), C.Ordinal);
        EXPECT_EQ(VarIsFloat(C.V), C.Float);
        EXPECT_EQ(VarIsNumeric(C.V), C.Numeric);
    }
    EXPECT_TRUE(VarIsType(Variant(1), varInteger));
    // With a list, one matching code is enough.
    EXPECT_TRUE(VarIsType(Variant(1.0), {varSingle, varDouble}));
    EXPECT_FALSE(VarIsType(Variant(1), {varSingle, varDouble}));
    EXPECT_TRUE(VarIsCustom(VarFMTBcdCreate()));
    EXPECT_FALSE(VarIsCustom(Variant(1)));
}

TEST_F(VariantTest, Conversions) {
    const TDateTime Jan2 = EncodeDate(2003, 1, 2);
    // Whole days plus the part of a day for 4:05:06, so the date and the time travel in one
    // number.
    const TDateTime Jan2At4 = Jan2 + EncodeTime(4, 5, 6, 0);
    struct TCase {
        const char* Name;
        Variant Source;
        TVarType Target;
        Variant Expected; // ignored when Error is set
        const char* ErrorClass;
        const char* Error;
    };
    const char* Cast = "EVariantTypeCastError";
    const char* Over = "EVariantOverflowError";
    // Two kinds of failure are kept apart: a source that cannot be read as the target gives a cast
    // error naming both types, while a readable number outside the range gives an overflow. Halves
    // go to the even neighbour, for texts too: 2.5 and "12.5" become 2 and 12, 3.5 and "13.5"
    // become 4 and 14. 1.23456 as Currency is raw 12346, four decimals. "$1A" is hexadecimal, 1 *
    // 16 + 10 = 26. Single 0.1 prints as "0.1", without the extra digits it shows when widened to
    // Double. A known code without a conversion fails as a cast, an unknown one as a bad type.
    const TCase Cases[] = {
        // Integers.
        {"int to string", Variant(123), varString, Variant("123"), nullptr, nullptr},
        {"negative int64 to string", Variant(Int64(-9000000000)), varString, Variant("-9000000000"), nullptr,
         nullptr},
        {"int to double", Variant(123), varDouble, Variant(123.0), nullptr, nullptr},
        {"int to boolean", Variant(2), varBoolean, Variant(true), nullptr, nullptr},
        {"zero to boolean", Variant(0), varBoolean, Variant(false), nullptr, nullptr},
        {"int to smallint", Variant(123), varSmallint, Variant(SmallInt(123)), nullptr, nullptr},
        {"int to byte", Variant(255), varByte, Variant(Byte(255)), nullptr, nullptr},
        {"int to byte overflow", Variant(256), varByte, {}, Over, "Variant overflow"},
        {"negative to longword", Variant(-1), varLongWord, {}, Over, "Variant overflow"},
        {"int64 to integer overflow", Variant(Int64(1) << 40), varInteger, {}, Over, "Variant overflow"},
        {"int to currency", Variant(7), varCurrency, Variant(Currency(7)), nullptr, nullptr},
        {"int to date", Variant(2), varDate, VarFromDateTime(2), nullptr, nullptr},
        {"int to olestr", Variant(42), varOleStr, Variant(u"42"), nullptr, nullptr},
        // Floats: rounded half to even.
        {"2.5 to integer", Variant(2.5), varInteger, Variant(2), nullptr, nullptr},
        {"3.5 to integer", Variant(3.5), varInteger, Variant(4), nullptr, nullptr},
        {"-2.5 to integer", Variant(-2.5), varInteger, Variant(-2), nullptr, nullptr},
        {"1e10 to integer", Variant(1e10), varInteger, {}, Over, "Variant overflow"},
        {"1e10 to int64", Variant(1e10), varInt64, Variant(Int64(10000000000)), nullptr, nullptr},
        {"double to string", Variant(0.1), varString, Variant("0.1"), nullptr, nullptr},
        {"single to string", Variant(0.1f), varString, Variant("0.1"), nullptr, nullptr},
        {"double to single overflow", Variant(1e300), varSingle, {}, Over, "Variant overflow"},
        {"double to currency", Variant(1.23456), varCurrency, Variant(Currency::FromRaw(12346)), nullptr,
         nullptr},
        {"1e20 to currency", Variant(1e20), varCurrency, {}, Over, "Variant overflow"},
        {"currency to string", Variant(Currency(1.5)), varString, Variant("1.5"), nullptr, nullptr},
        {"currency to integer", Variant(Currency(2.5)), varInteger, Variant(2), nullptr, nullptr},
        // Texts.
        {"'123' to integer", Variant("123"), varInteger, Variant(123), nullptr, nullptr},
        {"'12.5' to integer", Variant("12.5"), varInteger, Variant(12), nullptr, nullptr},
        {"'13.5' to integer", Variant("13.5"), varInteger, Variant(14), nullptr, nullptr},
        {"'$1A' to integer", Variant("$1A"), varInteger, Variant(26), nullptr, nullptr},
        {"' 1.5 ' to double", Variant(" 1.5 "), varDouble, Variant(1.5), nullptr, nullptr},
        {"'1E3' to double", Variant("1E3"), varDouble, Variant(1000.0), nullptr, nullptr},
        {"big text to int64", Variant("9223372036854775807"), varInt64, Variant(Int64(9223372036854775807LL)),
         nullptr, nullptr},
        {"'12.3456' to currency", Variant("12.3456"), varCurrency, Variant(Currency::FromRaw(123456)),
         nullptr, nullptr},
        {"'abc' to integer",
         Variant("abc"),
         varInteger,
         {},
         Cast,
         "Could not convert variant of type (String) into type (Integer)"},
        {"'abc' to double",
         Variant("abc"),
         varDouble,
         {},
         Cast,
         "Could not convert variant of type (String) into type (Double)"},
        {"'' to integer",
         Variant(""),
         varInteger,
         {},
         Cast,
         "Could not convert variant of type (String) into type (Integer)"},
        {"olestr 'x' to currency",
         Variant(u"x"),
         varCurrency,
         {},
         Cast,
         "Could not convert variant of type (OleStr) into type (Currency)"},
        {"'True' to boolean", Variant("True"), varBoolean, Variant(true), nullptr, nullptr},
        {"'false' to boolean", Variant("false"), varBoolean, Variant(false), nullptr, nullptr},
        {"'yes' to boolean",
         Variant("yes"),
         varBoolean,
         {},
         Cast,
         "Could not convert variant of type (String) into type (Boolean)"},
        {"date text to date", Variant("1/2/2003"), varDate, VarFromDateTime(Jan2), nullptr, nullptr},
        {"date-time text to date", Variant("1/2/2003 4:05:06"), varDate, VarFromDateTime(Jan2At4), nullptr,
         nullptr},
        {"bad date text",
         Variant("1/2/x"),
         varDate,
         {},
         Cast,
         "Could not convert variant of type (String) into type (Date)"},
        {"olestr to string", Variant(u"caf\u00e9"), varString, Variant("caf\xe9"), nullptr, nullptr},
        {"string to olestr", Variant("caf\xe9"), varOleStr, Variant(u"caf\u00e9"), nullptr, nullptr},
        // Booleans.
        {"true to string", Variant(true), varString, Variant("True"), nullptr, nullptr},
        {"false to string", Variant(false), varString, Variant("False"), nullptr, nullptr},
        {"true to integer", Variant(true), varInteger, Variant(-1), nullptr, nullptr},
        {"true to double", Variant(true), varDouble, Variant(-1.0), nullptr, nullptr},
        // Dates.
        {"date to string", VarFromDateTime(Jan2), varString, Variant("1/2/2003"), nullptr, nullptr},
        {"date-time to string", VarFromDateTime(Jan2At4), varString, Variant("1/2/2003 4:05:06"), nullptr,
         nullptr},
        {"date to double", VarFromDateTime(Jan2), varDouble, Variant(Jan2), nullptr, nullptr},
        // Empty and Null.
        {"empty to integer", Variant(), varInteger, Variant(0), nullptr, nullptr},
        {"empty to string", Variant(), varString, Variant(""), nullptr, nullptr},
        {"empty to boolean", Variant(), varBoolean, Variant(false), nullptr, nullptr},
        {"null to integer",
         Null(),
         varInteger,
         {},
         Cast,
         "Could not convert variant of type (Null) into type (Integer)"},
        {"null to string",
         Null(),
         varString,
         {},
         Cast,
         "Could not convert variant of type (Null) into type (String)"},
        {"null to date",
         Null(),
         varDate,
         {},
         Cast,
         "Could not convert variant of type (Null) into type (Date)"},
        {"null to null", Null(), varNull, Null(), nullptr, nullptr},
        {"value to empty", Variant(5), varEmpty, Variant(), nullptr, nullptr},
        {"value to null", Variant(5), varNull, Null(), nullptr, nullptr},
        {"anything as variant", Variant(5), varVariant, Variant(5), nullptr, nullptr},
        // No conversion at all.
        {"array to integer",
         VarArrayOf({1}),
         varInteger,
         {},
         Cast,
         "Could not convert variant of type (Array Variant) into type (Integer)"},
        {"array to string",
         VarArrayOf({1}),
         varString,
         {},
         Cast,
         "Could not convert variant of type (Array Variant) into type (String)"},
        {"integer to dispatch",
         Variant(1),
         varDispatch,
         {},
         Cast,
         "Could not convert variant of type (Integer) into type (Dispatch)"},
        {"error to integer",
         EmptyParam,
         varInteger,
         {},
         Cast,
         "Could not convert variant of type (Error) into type (Integer)"},
        {"unknown code", Variant(1), 0x0ABC, {}, "EVariantBadVarTypeError", "Invalid variant type"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TOutcome R = Attempt([&] { return VarAsType(C.Source, C.Target); });
        // Error alone selects the branch, so a row with an ErrorClass but no Error would be
        // checked as a success.
        if (C.Error)
            ExpectError(R, C.ErrorClass, C.Error);
        else
            ExpectValue(R, C.Expected);
    }
}

TEST_F(VariantTest, ConversionErrorsAreVariantErrors) {
    // Callers catch the family: every conversion failure is an EVariantError.
    EXPECT_THROW(Variant("abc").AsInteger(), EVariantError);
    // Raises because NullStrictConvert is on; with it off the same call returns an empty text.
    EXPECT_THROW(Null().AsString(), EVariantError);
    // 300 is beyond the Byte maximum of 255. This is an overflow, not a failed cast, and still
    // belongs to the family.
    EXPECT_THROW(Variant(300).AsByte(), EVariantError);
}

TEST_F(VariantTest, AccessorsAndExplicitCasts) {
    // One text serves all the casts that follow, so each has to parse it and not merely unwrap a
    // stored number.
    Variant V("42");
    EXPECT_EQ(Integer(V), 42);
    EXPECT_EQ(static_cast<Int64>(V), 42);
    EXPECT_DOUBLE_EQ(double(V), 42.0);
    EXPECT_EQ(AnsiString(V), "42");
    EXPECT_EQ(WideString(V), u"42");
    EXPECT_EQ(Currency(V), Currency(42));
    EXPECT_TRUE(bool(Variant("True")));
    // The raw value of a Currency is the amount times 10000, so 1.5 is 15000.
    EXPECT_EQ(Variant(1.5).AsCurrency().GetRaw(), 15000);
    EXPECT_EQ(Variant(static_cast<SmallInt>(-3)).AsShortInt(), -3);
    EXPECT_EQ(Variant(65535).AsWord(), 65535);
    EXPECT_FLOAT_EQ(Variant("0.25").AsSingle(), 0.25f);
    EXPECT_DOUBLE_EQ(VarToDateTime(Variant("1/2/2003")), EncodeDate(2003, 1, 2));
}

TEST_F(VariantTest, ConversionsFollowTheDecimalSeparator) {
    // The setting acts in both directions, on numbers written as text and on text read as numbers.
    DecimalSeparator = ',';
    EXPECT_EQ(VarToStr(Variant(1.5)), "1,5");
    EXPECT_DOUBLE_EQ(Variant("2,25").AsDouble(), 2.25);
    // There is no second try with a point: with the comma set, "2.25" is not a number and raises.
    EXPECT_THROW(Variant("2.25").AsDouble(), EVariantTypeCastError);
}

TEST_F(VariantTest, TextReadsAsDateWithAnySeparator) {
    DateSeparator = '.';
    // The format supplies the order day, month, year. The separator in the text need not be the
    // one set above; a blank, a slash or a dash works as well.
    ShortDateFormat = "dd.MM.yyyy";
    const TDateTime Christmas = EncodeDate(2009, 12, 24);
    const TDateTime Morning = EncodeTime(10, 30, 0, 0);
    struct TCase {
        const char* Text;
        bool Reads;
        TDateTime Expected;
    };
    // A text that begins with a four-digit year is read as year, month, day whatever the format
    // says, and month 13 then fails without another order being tried. A time alone gives just the
    // part of a day: 10:30 is 10.5 / 24 = 0.4375. Blanks around the text are ignored, but a stray
    // letter makes the whole text fail, so nothing is read from its valid beginning.
    const TCase Cases[] = {
        {"24.12.2009", true, Christmas},
        {"24 12 2009", true, Christmas},
        {" 24/12/2009 ", true, Christmas},
        {"24-12-2009", true, Christmas},
        {"24 12 2009 10:30", true, Christmas + Morning},
        {"24 12 2009 10:30 AM", true, Christmas + Morning},
        {"2009-12-24", true, Christmas},
        {"2009-12-24 10:30", true, Christmas + Morning},
        {"10:30", true, Morning},
        {"2009-13-24", false, 0},
        {"24 x 2009", false, 0},
        {"24 12 2009x", false, 0},
        {"", false, 0},
        {"hello", false, 0},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        TOutcome R = Attempt([&] { return VarAsType(Variant(C.Text), varDate); });
        if (!C.Reads) {
            ExpectError(R, "EVariantTypeCastError",
                        "Could not convert variant of type (String) into type (Date)");
            // Expected is a filler 0 in such rows and must not be compared.
            continue;
        }
        ASSERT_FALSE(R.Raised) << R.Message;
        // Compared with a tolerance of a few units in the last place, because date and time are
        // added as floating point numbers.
        EXPECT_DOUBLE_EQ(R.Value.AsDateTime(), C.Expected);
    }
    // Comparisons with dates read the text the same way.
    EXPECT_TRUE(VarFromDateTime(Christmas) == Variant("24 12 2009"));
}

// VarToStr gives Null a text where AsString raises: it returns NullAsStringValue, which the
// fixture keeps empty.
TEST_F(VariantTest, VarToStrAndFriends) {
    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(VarToStr(Variant()), "");
    EXPECT_EQ(VarToStr(Variant(true)), "True");
    EXPECT_EQ(VarToStr(Variant(-7)), "-7");
    EXPECT_EQ(VarToStrDef(Null(), "none"), "none");
    // The default stands in for Null alone; Empty has a text of its own, the empty one.
    EXPECT_EQ(VarToStrDef(Variant(), "none"), "");
    EXPECT_EQ(VarToStrDef(Variant(3), "none"), "3");
    EXPECT_EQ(VarToWideStr(Null()), u"");
    EXPECT_EQ(VarToWideStr(Variant(false)), u"False");
    EXPECT_EQ(VarToWideStrDef(Null(), u"d"), u"d");
    NullAsStringValue = "<null>";
    EXPECT_EQ(VarToStr(Null()), "<null>");
    // Being lenient with Null does not extend to arrays, which have no text form and still raise.
    EXPECT_THROW(VarToStr(VarArrayOf({1})), EVariantTypeCastError);
}

// With the switch off, Null takes the zero of the target type: 0, an empty text, False or 0.0. It
// is turned off before the first conversion, and the fixture turns it on again.
TEST_F(VariantTest, NullStrictConvertOffMakesNullConvertLikeEmpty) {
    NullStrictConvert = false;
    EXPECT_EQ(Null().AsInteger(), 0);
    EXPECT_EQ(Null().AsString(), "");
    EXPECT_FALSE(Null().AsBoolean());
    // ExpectValue also confirms that the result is a Double, not a Null that merely reads as zero.
    ExpectValue(Attempt([] { return VarAsType(Null(), varDouble); }), Variant(0.0));
}

TEST_F(VariantTest, FormatTakesVariantArguments) {
    // The Variants are passed to Format as they are, and the specifier decides the conversion: %d
    // reads the text "12" as a number, and %s writes a Boolean as "True". Null prints as nothing
    // instead of raising.
    Variant S("abc"), I(42), N = Null();
    EXPECT_EQ(Format("[%s]", {S}), "[abc]");
    EXPECT_EQ(Format("[%s]", {Variant(true)}), "[True]");
    EXPECT_EQ(Format("[%s]", {N}), "[]");
    EXPECT_EQ(Format("%d", {I}), "42");
    EXPECT_EQ(Format("%.2f", {Variant(1.5)}), "1.50");
    EXPECT_EQ(Format("%d", {Variant("12")}), "12");
    // A value that does not convert is an incompatible argument.
    try {
        Format("%d", {Variant("abc")});
        // Reached only when Format returns normally; without it a missing error would let the test
        // pass.
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& E) {
        // The failed conversion comes out as an EConvertError that quotes the specifier, so a
        // caller of Format does not have to catch Variant errors for this.
        EXPECT_EQ(E.GetMessage(), "Format '%d' invalid or incompatible with argument");
    }
}

TEST_F(VariantTest, CopyMoveAndClear) {
    Variant A("text");
    Variant B = A;
    EXPECT_EQ(VarToStr(B), "text");
    // A moved-from Variant is Empty, not merely in some valid state, so it can be tested and used
    // again.
    Variant C = std::move(A);
    EXPECT_TRUE(VarIsEmpty(A));
    EXPECT_EQ(VarToStr(C), "text");
    // The reference hides the self-assignment from the compiler, which might warn about a plain C
    // = C. Freeing the old value before copying would lose the text here.
    Variant& Same = C;
    C = Same; // self-assignment keeps the value
    EXPECT_EQ(VarToStr(C), "text");
    B = 5;
    EXPECT_EQ(VarType(B), varInteger);
    VarClear(B);
    EXPECT_TRUE(VarIsEmpty(B));
    // The target comes first, the source second, and C keeps its value.
    VarCopy(B, C);
    EXPECT_EQ(VarToStr(B), "text");
    // Converts the text "12" and stores the result in B, replacing the text B held before.
    VarCast(B, Variant("12"), varInteger);
    EXPECT_EQ(VarType(B), varInteger);
    EXPECT_EQ(B.AsInteger(), 12);

    // Arrays copy deeply.
    Variant X = VarArrayOf({1, "two"});
    Variant Y = X;
    Y[0] = 10;
    // Indexing gives an element object, not a Variant, so it is converted before AsInteger can be
    // called. X still holds 1, which shows that Y got elements of its own.
    EXPECT_EQ(X[0].operator Variant().AsInteger(), 1);
    EXPECT_EQ(Variant(Y[0]).AsInteger(), 10);
}

// ---------------------------------------------------------------------------
// Arrays

TEST_F(VariantTest, ArrayCreateBoundsAndDims) {
    struct TCase {
        const char* Name;
        // Pairs of low and high bound, one pair for each dimension: {1, 2, 0, 3} means 1..2 by
        // 0..3.
        std::vector<Integer> Bounds;
        TVarType Type;
        Integer Dims;
    };
    // A high bound one below the low bound is allowed and makes an array without elements.
    const TCase Cases[] = {
        {"0..4 variant", {0, 4}, varVariant, 1},
        {"-1..3 integer", {-1, 3}, varInteger, 1},
        {"empty 0..-1", {0, -1}, varVariant, 1},
        {"two dims", {1, 2, 0, 3}, varDouble, 2},
        {"byte", {0, 9}, varByte, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Variant A = VarArrayCreate(C.Bounds, C.Type);
        EXPECT_TRUE(VarIsArray(A));
        EXPECT_EQ(VarType(A), varArray | C.Type);
        EXPECT_EQ(VarArrayDimCount(A), C.Dims);
        // Dimensions count from 1 while the list counts from 0, so the pair for dimension D starts
        // at 2 * (D - 1): dimension 2 has its bounds at positions 2 and 3.
        for (Integer D = 1; D <= C.Dims; ++D) {
            EXPECT_EQ(VarArrayLowBound(A, D), C.Bounds[2 * (D - 1)]);
            EXPECT_EQ(VarArrayHighBound(A, D), C.Bounds[2 * (D - 1) + 1]);
        }
    }
}

TEST_F(VariantTest, ArrayErrors) {
    struct TCase {
        const char* Name;
        // Holding the call as a function delays it until Attempt runs it; calling it while the
        // table is built would raise outside Attempt.
        std::function<Variant()> Fn;
        const char* Class;
        const char* Message;
    };
    // Bounds 5..2 fail because a high bound may lie at most one below the low one. In the "too
    // large" row both dimensions are valid by themselves, but the product of their sizes, near
    // 2^62 bytes, is beyond what can be allocated. An index must lie within the bounds, which need
    // not start at 0, and there must be as many indexes as dimensions. String elements are
    // refused, while OleStr elements are allowed, as ArrayElementsKeepTheirTypes shows.
    const TCase Cases[] = {
        {"odd bounds",
         [] {
             return VarArrayCreate({0, 1, 2}, varVariant);
         },
         "EVariantInvalidArgError", "Invalid argument"},
        {"no bounds", [] { return VarArrayCreate(std::vector<Integer>{}, varVariant); },
         "EVariantInvalidArgError", "Invalid argument"},
        {"string elements",
         [] {
             return VarArrayCreate({0, 1}, varString);
         },
         "EVariantArrayCreateError", "Error creating variant or safe array"},
        {"high below low - 1",
         [] {
             return VarArrayCreate({5, 2}, varVariant);
         },
         "EVariantArrayCreateError", "Error creating variant or safe array"},
        {"too large",
         [] {
             return VarArrayCreate({0, 0x7FFFFFF0, 0, 0x7FFFFFF0}, varByte);
         },
         "EVariantArrayCreateError", "Error creating variant or safe array"},
        {"index above",
         [] {
             // The two elements have the indexes 0 and 1, so 2 is the first one past the end.
             return VarArrayOf({1, 2})[2];
         },
         "EVariantBadIndexError", "Variant or safe array index out of bounds"},
        {"index below",
         [] {
             return VarArrayCreate({1, 2}, varInteger)[0];
         },
         "EVariantBadIndexError", "Variant or safe array index out of bounds"},
        {"wrong index count",
         [] {
             return VarArrayGet(VarArrayCreate({0, 1, 0, 1}, varInteger), {0});
         },
         "EVariantBadIndexError", "Variant or safe array index out of bounds"},
        {"bound of missing dim", [] { return Variant(VarArrayHighBound(VarArrayOf({1}), 2)); },
         "EVariantBadIndexError", "Variant or safe array index out of bounds"},
        {"bound of non-array", [] { return Variant(VarArrayLowBound(Variant(1), 1)); },
         "EVariantNotAnArrayError", "Variant is not an array"},
        {"element of non-array", [] { return Variant(5)[0]; }, "EVariantNotAnArrayError",
         "Variant is not an array"},
        {"put text into integer array",
         [] {
             Variant A = VarArrayCreate({0, 1}, varInteger);
             // The conversion to the element type happens at the moment of the assignment, so the
             // error comes from here and not from a later read.
             A[0] = "abc";
             return A;
         },
         "EVariantTypeCastError", "Could not convert variant of type (String) into type (Integer)"},
        {"redim below low",
         [] {
             Variant A = VarArrayCreate({3, 5}, varInteger);
             // The second argument is the new high bound. With the low bound at 3, the smallest
             // one allowed is 2, which would empty the array; 1 is below that.
             VarArrayRedim(A, 1);
             return A;
         },
         "EVariantInvalidArgError", "Invalid argument"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        ExpectError(Attempt(C.Fn), C.Class, C.Message);
    }
    // Asking for the number of dimensions is allowed on any value and gives 0, whereas asking a
    // non-array for a bound raises.
    EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
}

TEST_F(VariantTest, ArrayElementsKeepTheirTypes) {
    struct TCase {
        TVarType Type;
        Variant Put;
        Variant Expected;
    };
    // The value put is converted to the element type and comes back as that type: the text "12" is
    // read back as the Integer 12, and Integer 1 from a Boolean array as True. Variant elements
    // keep what they are given, Null included.
    const TCase Cases[] = {
        {varVariant, Variant("x"), Variant("x")},
        {varVariant, Null(), Null()},
        {varInteger, Variant("12"), Variant(12)},
        {varByte, Variant(200), Variant(Byte(200))},
        {varSmallint, Variant(-5), Variant(SmallInt(-5))},
        {varWord, Variant(65535), Variant(Word(65535))},
        {varShortInt, Variant(-100), Variant(ShortInt(-100))},
        {varLongWord, Variant(Int64(4000000000)), Variant(4000000000u)},
        {varInt64, Variant(Int64(1) << 40), Variant(Int64(1) << 40)},
        {varSingle, Variant(0.5), Variant(0.5f)},
        {varDouble, Variant(1), Variant(1.0)},
        {varCurrency, Variant(1.25), Variant(Currency(1.25))},
        {varDate, Variant(3.5), VarFromDateTime(3.5)},
        {varBoolean, Variant(1), Variant(true)},
        {varOleStr, Variant("abc"), Variant(u"abc")},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(VarTypeAsText(C.Type));
        // The low bound of -1 makes sure that it is subtracted from the index: -1 is the first
        // element and 1 the last.
        Variant A = VarArrayCreate({-1, 1}, C.Type);
        // New elements are zero, empty text or Empty.
        Variant Blank = A[-1];
        // varVariant names a kind of element, not a kind of value, so a new element of that type
        // reports varEmpty. The other types report their own code from the start.
        if (C.Type == varVariant)
            EXPECT_TRUE(VarIsEmpty(Blank));
        else
            EXPECT_EQ(VarType(Blank), C.Type);
        A[1] = C.Put;
        ExpectValue(Attempt([&] { return Variant(A[1]); }), C.Expected);
    }
    // An overflowing put leaves the element alone.
    Variant B = VarArrayCreate({0, 0}, varByte);
    // 256 is one more than a Byte holds. The conversion fails before anything is stored, so the
    // element keeps its 0.
    EXPECT_THROW(B[0] = 256, EVariantOverflowError);
    EXPECT_EQ(Variant(B[0]).AsInteger(), 0);
}

TEST_F(VariantTest, VarArrayOfAndNestedArrays) {
    // An array given as an element is nested as a single value, not spread out, so the outer array
    // has four elements, 0 to 3.
    Variant A = VarArrayOf({1, "two", 3.0, VarArrayOf({4, 5})});
    EXPECT_EQ(VarArrayLowBound(A, 1), 0);
    EXPECT_EQ(VarArrayHighBound(A, 1), 3);
    EXPECT_EQ(VarType(A[1]), varString);
    Variant Inner = A[3];
    EXPECT_TRUE(VarIsArray(Inner));
    EXPECT_EQ(Variant(Inner[1]).AsInteger(), 5);
    // An empty list still makes an array, with the bounds 0..-1.
    Variant Empty = VarArrayOf({});
    EXPECT_EQ(VarArrayHighBound(Empty, 1), -1);
    // Copying an element of the array into itself.
    A[0] = A[1];
    EXPECT_EQ(VarToStr(A[0]), "two");
}

TEST_F(VariantTest, MultiDimensionalArrays) {
    Variant A = VarArrayCreate({1, 2, 0, 2}, varInteger);
    // The value encodes its own position, so element (2, 1) holds 21 and a mixed-up index shows in
    // the number.
    for (Integer I = 1; I <= 2; ++I)
        for (Integer J = 0; J <= 2; ++J)
            VarArrayPut(A, I * 10 + J, {I, J});
    for (Integer I = 1; I <= 2; ++I)
        for (Integer J = 0; J <= 2; ++J)
            EXPECT_EQ(VarArrayGet(A, {I, J}).AsInteger(), I * 10 + J);
    // The first index varies fastest in the storage.
    auto* P = static_cast<Integer*>(VarArrayLock(A));
    // With two rows, element (I, J) lies at (I - 1) + 2 * J. P[1] is therefore (2, 0), holding 20,
    // and P[2] is (1, 1), holding 11. Code that fills the locked memory directly depends on this
    // order.
    EXPECT_EQ(P[0], 10);
    EXPECT_EQ(P[1], 20);
    EXPECT_EQ(P[2], 11);
    // The lock must be released before the resize that follows, which would raise on a locked
    // array.
    VarArrayUnlock(A);
    // Redim changes the last dimension and keeps what remains.
    VarArrayRedim(A, 3);
    EXPECT_EQ(VarArrayHighBound(A, 2), 3);
    // As the first index varies fastest, a longer last dimension adds elements behind the old
    // ones, and (2, 2) keeps its 22. The new elements start at 0.
    EXPECT_EQ(VarArrayGet(A, {2, 2}).AsInteger(), 22);
    EXPECT_EQ(VarArrayGet(A, {2, 3}).AsInteger(), 0);
}

// Takes one array through growing, shrinking and emptying.
TEST_F(VariantTest, RedimGrowsAndShrinks) {
    Variant A = VarArrayOf({"a", "b", "c"});
    // The argument is a high bound, not a count, so 4 makes five elements. The two new ones are
    // Empty because the elements are Variants.
    VarArrayRedim(A, 4);
    EXPECT_EQ(VarArrayHighBound(A, 1), 4);
    EXPECT_EQ(VarToStr(A[2]), "c");
    EXPECT_TRUE(VarIsEmpty(A[4]));
    VarArrayRedim(A, 0);
    EXPECT_EQ(VarArrayHighBound(A, 1), 0);
    EXPECT_EQ(VarToStr(A[0]), "a");
    // One below the low bound removes the last element but leaves an array that can still report
    // its bounds.
    VarArrayRedim(A, -1);
    EXPECT_EQ(VarArrayHighBound(A, 1), -1);
    Variant NotArray(1);
    EXPECT_THROW(VarArrayRedim(NotArray, 3), EVariantNotAnArrayError);
}

TEST_F(VariantTest, ByteArrayLockGivesTheBytes) {
    Variant A = VarArrayCreate({0, 3}, varByte);
    // The lock hands out the storage itself, one byte per element here, so what is written through
    // P becomes the content of the array. P may be used until the unlock.
    auto* P = static_cast<Byte*>(VarArrayLock(A));
    std::memcpy(P, "\x01\x02\xFE\xFF", 4);
    EXPECT_TRUE(VarArrayIsLocked(A));
    // While locked the array keeps its size and stays.
    ExpectError(Attempt([&] {
                    // The resize is what must raise; the Variant returned after it just gives the
                    // lambda a result.
                    VarArrayRedim(A, 10);
                    return Variant();
                }),
                "EVariantArrayLockedError", "Variant or safe array is locked");
    // Clearing or assigning would release the storage that P points to, so both are refused, as
    // the resize is.
    EXPECT_THROW(VarClear(A), EVariantArrayLockedError);
    EXPECT_THROW(A = 5, EVariantArrayLockedError);
    // A copy is a new, unlocked array.
    Variant Copy = A;
    // The lock belongs to one array's storage, not to its content, so the copy made during the
    // lock can be changed or cleared at once.
    EXPECT_FALSE(VarArrayIsLocked(Copy));
    VarArrayUnlock(A);
    EXPECT_FALSE(VarArrayIsLocked(A));
    // Locks and unlocks must pair up; an unlock without a lock raises and is not ignored.
    EXPECT_THROW(VarArrayUnlock(A), EVariantError);
    // Reads back as 254: the byte is unsigned, not -2.
    EXPECT_EQ(Variant(A[2]).AsInteger(), 0xFE);
    EXPECT_EQ(VarType(A[3]), varByte);
    // The copy was taken after the write through P, so it contains those bytes.
    EXPECT_EQ(Variant(Copy[0]).AsInteger(), 1);
    VarClear(A);
    EXPECT_TRUE(VarIsEmpty(A));
}

// ---------------------------------------------------------------------------
// Custom types

TEST_F(VariantTest, BcdVariants) {
    // The numbers after the text are the precision and the scale: up to 10 digits, 3 of them after
    // the point.
    Variant B = VarFMTBcdCreate("12.345", 10, 3);
    EXPECT_TRUE(VarIsFMTBcd(B));
    EXPECT_EQ(VarType(B), VarFMTBcd());
    EXPECT_EQ(VarToStr(B), "12.345");
    EXPECT_DOUBLE_EQ(B.AsDouble(), 12.345);
    EXPECT_EQ(B.AsInteger(), 12);
    // 12.345 times 10000; the third decimal fits the four that Currency keeps.
    EXPECT_EQ(B.AsCurrency().GetRaw(), 123450);
    EXPECT_TRUE(B.AsBoolean());
    EXPECT_EQ(VarAsType(B, varOleStr).AsWideString(), u"12.345");

    // Round trip through text and copies.
    Variant C = B;
    EXPECT_EQ(BcdToStr(VarToBcd(C)), "12.345");
    EXPECT_EQ(VarToStr(VarFMTBcdCreate(VarToBcd(B))), "12.345");
    EXPECT_EQ(VarToStr(VarFMTBcdCreate(2.5)), "2.5");
    // Decimals beyond the scale are given up without an error, so two remain.
    EXPECT_EQ(VarToStr(VarFMTBcdCreate("1.23456", 10, 2)), "1.23");
    // Six digits before the point do not fit a precision of four. Unlike surplus decimals this
    // cannot be shortened, so creation raises, with the BCD layer's own error class.
    EXPECT_THROW(VarFMTBcdCreate("123456", 4, 0), EBcdOverflowException);

    // Other values become BCD.
    EXPECT_EQ(BcdToStr(VarToBcd(Variant(5))), "5");
    EXPECT_EQ(BcdToStr(VarToBcd(Variant("-0.5"))), "-0.5");
    EXPECT_EQ(BcdToStr(VarToBcd(Variant(Currency(1.25)))), "1.25");
    ExpectError(Attempt([] { return VarAsType(Variant("abc"), VarFMTBcd()); }), "EVariantTypeCastError",
                "Could not convert variant of type (String) into type (FMTBcd)");
    ExpectError(
        Attempt([] { return VarAsType(Variant(std::numeric_limits<double>::infinity()), VarFMTBcd()); }),
        "EVariantTypeCastError", "Could not convert variant of type (Double) into type (FMTBcd)");
    // Starts from a valid record, so that the digit pair overwritten next is the one thing wrong
    // with it.
    TBcd Damaged = VarToBcd(Variant(5));
    // BCD packs two decimal digits into a byte, and the hexadecimal digit A is no decimal digit.
    // Creating the Variant does not report this; the conversion to text does, as a cast error.
    Damaged.Fraction[0] = 0xAA;
    ExpectError(Attempt([&] { return VarAsType(VarFMTBcdCreate(Damaged), varString); }),
                "EVariantTypeCastError", "Could not convert variant of type (FMTBcd) into type (String)");
    ExpectError(Attempt([] { return VarAsType(VarFMTBcdCreate("1e30", 40, 0), varInteger); }),
                "EVariantOverflowError", "Variant overflow");

    // Comparison with BCD and with other numbers, exactly.
    EXPECT_TRUE(B == VarFMTBcdCreate("12.3450", 10, 4));
    // 12.345 has no exact binary form, yet the Double and the BCD value made from the same digits
    // must compare equal.
    EXPECT_TRUE(B == Variant(12.345));
    EXPECT_TRUE(B < Variant(13));
    EXPECT_TRUE(Variant(12) < B);
    EXPECT_TRUE(B > VarFMTBcdCreate("-100", 10, 0));
    EXPECT_TRUE(B == Variant("12.345"));
    EXPECT_FALSE(B == Null());

    // Arithmetic stays BCD.
    Variant Sum = B + Variant(1);
    EXPECT_TRUE(VarIsFMTBcd(Sum));
    EXPECT_EQ(VarToStr(Sum), "13.345");
    // The text is read as a decimal number, not joined on. The sum is 12.350, and the trailing
    // zero is not printed.
    EXPECT_EQ(VarToStr(Variant("0.005") + B), "12.35");
    EXPECT_EQ(VarToStr(B * Variant(2)), "24.69");
    // The quotient may have more decimals than its operands: 1 with a scale of 0, divided by 4,
    // keeps both digits of 0.25.
    EXPECT_EQ(VarToStr(VarFMTBcdCreate("1", 5, 0) / Variant(4)), "0.25");
    EXPECT_EQ(VarToStr(-B), "-12.345");
    // The exception to the rule above: mod works on integers, so 12.345 counts as 12, and 12 mod 5
    // gives 2 as an Int64.
    EXPECT_EQ(VarType(VarMod(B, Variant(5))), varInt64);
    EXPECT_EQ(VarMod(B, Variant(5)).AsInteger(), 2);
    // Null wins over a custom type, just as it does over the built-in ones.
    EXPECT_TRUE(VarIsNull(B + Null()));

    // Held in arrays and copied with them.
    Variant A = VarArrayOf({B, VarFMTBcdCreate("7", 5, 0)});
    // Copying the array must also copy the data behind its BCD elements. The next line overwrites
    // the element in the original, and the copy still has to read "12.345".
    Variant ACopy = A;
    A[0] = 1;
    EXPECT_TRUE(VarIsFMTBcd(ACopy[0]));
    EXPECT_EQ(VarToStr(ACopy[0]), "12.345");
    EXPECT_EQ(VarToStr(ACopy[1]), "7");
}

TEST_F(VariantTest, SqlTimeStampVariants) {
    TSQLTimeStamp S;
    S.Year = 2003;
    S.Month = 1;
    S.Day = 2;
    S.Hour = 4;
    S.Minute = 5;
    S.Second = 6;
    Variant T = VarSQLTimeStampCreate(S);
    EXPECT_TRUE(VarIsSQLTimeStamp(T));
    EXPECT_EQ(VarType(T), VarSQLTimeStamp());
    const TDateTime Expected = EncodeDateTime(2003, 1, 2, 4, 5, 6, 0);
    EXPECT_DOUBLE_EQ(VarToDateTime(T), Expected);
    EXPECT_EQ(VarToStr(T), "1/2/2003 4:05:06");
    // Goes to a date and back without losing a field, so at whole seconds the two forms can stand
    // for each other.
    EXPECT_TRUE(VarToSQLTimeStamp(VarAsType(T, varDate)) == S);
    EXPECT_TRUE(VarToSQLTimeStamp(Variant("1/2/2003 4:05:06")) == S);
    EXPECT_TRUE(VarToSQLTimeStamp(VarSQLTimeStampCreate(Expected)) == S);
    Variant Copy = T;
    EXPECT_TRUE(VarToSQLTimeStamp(Copy) == S);
    EXPECT_FALSE(VarIsClear(T));
    // A blank stamp counts as clear although its type code is not varEmpty.
    EXPECT_TRUE(VarIsClear(VarSQLTimeStampCreate()));

    // Compared with dates as a date; with time stamps field by field.
    EXPECT_TRUE(T == VarFromDateTime(Expected));
    EXPECT_TRUE(T < VarFromDateTime(Expected + 1));
    EXPECT_TRUE(VarFromDateTime(Expected - 1) < T);
    // T was created from a copy of the record, so changing S leaves it at second 6. The stamps
    // made from S below are one second later.
    S.Second = 7;
    EXPECT_TRUE(T < VarSQLTimeStampCreate(S));
    EXPECT_TRUE(VarSQLTimeStampCreate(S) > T);

    // Arithmetic works on the date.
    Variant Later = T + Variant(1);
    // Adding a number gives an ordinary date, not a time stamp; code that needs the stamp type has
    // to convert back.
    EXPECT_EQ(VarType(Later), varDate);
    EXPECT_DOUBLE_EQ(Later.AsDouble(), Expected + 1);
    // As with two dates, the difference is a plain number of days.
    EXPECT_EQ(VarType(VarSQLTimeStampCreate(S) - T), varDouble);
    ExpectError(Attempt([] { return VarAsType(Variant("not a date"), VarSQLTimeStamp()); }),
                "EVariantTypeCastError",
                "Could not convert variant of type (String) into type (SQLTimeStamp)");

    // Values the time stamp cannot hold, and damaged records, fail as
    // variant conversions.
    ExpectError(Attempt([] { return VarAsType(Variant(1e10), VarSQLTimeStamp()); }), "EVariantTypeCastError",
                "Could not convert variant of type (Double) into type (SQLTimeStamp)");
    // Creation accepts month 13 without checking it. The error appears when the record is turned
    // into a date, so the test has to convert the Variant to see it.
    TSQLTimeStamp Bad = S;
    Bad.Month = 13;
    ExpectError(Attempt([&] { return VarAsType(VarSQLTimeStampCreate(Bad), varDate); }),
                "EVariantTypeCastError", "Could not convert variant of type (SQLTimeStamp) into type (Date)");
}

// A minimal custom type whose data is a single Integer on the heap, owned by the Variant that
// points to it. It supplies the name, freeing, copying and casting to other types. Arithmetic and
// casting into the type are left to the base class, which refuses them.
class TPairVariantType : public TCustomVariantType {
    K_CLASS(TPairVariantType, TCustomVariantType)
public:
    using TCustomVariantType::TCustomVariantType;
    // Brings in the constructor without arguments, used for a newly assigned code, and the one
    // that asks for a given code.
    AnsiString GetTypeName() const override { return "TestPair"; }
    // Must match the new in CopyData and at the MakeCustom call. It is noexcept, so it must not
    // let an error escape.
    void FreeData(void* Data) const noexcept override { delete static_cast<Integer*>(Data); }
    // Has to allocate a new Integer: returning the same pointer would leave two Variants freeing
    // one object.
    void* CopyData(const void* Data) const override {
        return new Integer(*static_cast<const Integer*>(Data));
    }
    // Wraps the number in an ordinary Variant and hands the rest to VarAsType, so the targets an
    // Integer can reach work here too, texts included.
    Variant CastTo(const Variant& Source, TVarType AVarType) const override {
        return VarAsType(Variant(*static_cast<Integer*>(Source.GetVPointer())), AVarType);
    }
};

TEST_F(VariantTest, CustomTypeRegistry) {
    // Declared outside the block, because the code is looked up once more after its type is gone.
    TVarType Code;
    {
        // Constructing the object registers it, and destroying it takes it out of the registry. It
        // must outlive the Variants that carry its code; V and W are declared later in the same
        // block and so are destroyed first.
        TPairVariantType Type;
        Code = Type.GetVarType();
        EXPECT_GT(Code, varSQLTimeStampType);
        EXPECT_EQ(FindCustomVariantType(Code), &Type);
        TCustomVariantType* Found = nullptr;
        // The lookup by name ignores case: "testpair" finds the type that calls itself "TestPair".
        EXPECT_TRUE(FindCustomVariantType("testpair", Found));
        EXPECT_EQ(Found, &Type);
        EXPECT_TRUE(FindCustomVariantType("FMTBcd", Found));
        EXPECT_EQ(Found->GetVarType(), varFMTBcdType);
        EXPECT_EQ(VarTypeAsText(Code), "TestPair");

        // The Variant takes over the new Integer and releases it through FreeData, so nothing is
        // deleted here.
        Variant V = Variant::MakeCustom(Code, new Integer(7));
        // Goes through CopyData, so V and W each have an Integer of their own to free at the end
        // of the block.
        Variant W = V;
        EXPECT_EQ(VarToStr(W), "7");
        EXPECT_EQ(W.AsInteger(), 7);
        // The default operations refuse.
        ExpectError(Attempt([&] { return V + W; }), "EVariantInvalidOpError", "Invalid variant operation");
        // CastTo covers the way out of the type, not the way in, so making a TestPair from an
        // Integer is refused.
        ExpectError(Attempt([&] { return VarAsType(Variant(1), Code); }), "EVariantTypeCastError",
                    "Could not convert variant of type (Integer) into type (TestPair)");
        // A code in use cannot be taken twice.
        EXPECT_THROW(TPairVariantType Second(varFMTBcdType), EVariantError);
        // Done a second time to read the message, which EXPECT_THROW gives no access to. If
        // nothing were raised here, the check above would already have failed.
        try {
            TPairVariantType Second(varFMTBcdType);
        } catch (const EVariantError& E) {
            EXPECT_EQ(E.GetMessage(), "Custom variant type ($0110) already used by TFMTBcdVariantType");
        }
    }
    // The destructor has removed the registration, so the old code leads to no object and not to a
    // dangling one.
    EXPECT_EQ(FindCustomVariantType(Code), nullptr);
}

} // namespace
