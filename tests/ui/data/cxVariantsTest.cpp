/*
 * Checks how variants are ordered and compared, how the small array helpers build and grow arrays,
 * and which bytes a variant becomes when it is written to a stream. The stream tests work on plain
 * byte vectors: Written turns a value into bytes and ReadBack turns bytes into a value, so a
 * layout can be pinned in both directions and then sent round again. The comparison table names
 * its operands, and KindByName finds them in one shared list of samples. Damaged input is fed to
 * the reader directly, because there the exception is the result under test.
 */
#include "ui/data/cxVariants.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/VariantFmtBcd.h"
#include "platform/rtl/VariantSqlTimeStamp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<Byte>;

// Copies the bytes out while the stream is still alive, since its buffer goes away with S at the
// end of the function.
Bytes Written(const Variant& V) {
    TMemoryStream S;
    WriteTypedValue(&S, V);
    const Byte* P = static_cast<const Byte*>(S.GetMemory());
    return Bytes(P, P + S.GetSize());
}

// Takes the bytes of exactly one value: leftover bytes fail the position check. That check is an
// EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. A read
// error passes through to the caller.
Variant ReadBack(const Bytes& B) {
    TMemoryStream S;
    // An empty vector may hand out a null data pointer, so the write is skipped for it.
    if (!B.empty()) S.WriteBuffer(B.data(), static_cast<LongInt>(B.size()));
    // Writing leaves the position at the end, where the reader would find nothing.
    S.SetPosition(0);
    Variant V;
    ReadTypedValue(&S, V);
    EXPECT_EQ(S.GetPosition(), S.GetSize()) << "the reader must consume the whole value";
    return V;
}

// One representative value of every kind the engine meets.
struct TKind {
    // Serves both as the key used by the comparison table and as the label in failure messages.
    const char* Name;
    Variant Value;
};

// The names must stay unique, because KindByName returns the first match. A kind added here
// automatically joins the loop over all pairs in PairsOfKinds.
std::vector<TKind> Kinds() {
    return {
        {"Empty", Unassigned()},
        {"Null", Null()},
        {"False", Variant(false)},
        {"True", Variant(true)},
        {"Int0", Variant(0)},
        {"Int5", Variant(5)},
        {"Small5", Variant(short(5))},
        {"Double1.5", Variant(1.5)},
        {"Currency2", Variant(Currency(2))},
        {"Date", Variant::MakeDate(45000.5)},
        {"StrEmpty", Variant("")},
        {"StrA", Variant("a")},
        {"StrB", Variant("B")},
        {"StrNum7", Variant("7")},
        {"WideA", Variant(WideString(u"a"))},
        {"Array12", VarArrayOf({Variant(1), Variant(2)})},
    };
}

// Returns a reference into K, so the vector must outlive the result. An unknown name throws, which
// makes a misspelt table entry fail the test instead of passing unnoticed.
const TKind& KindByName(const std::vector<TKind>& K, const std::string& Name) {
    for (const TKind& X : K)
        if (Name == X.Name) return X;
    throw std::runtime_error("no kind " + Name);
}

} // namespace

// Every ordered pair of kinds: the sign of CompareVariants (a, b). The table
// holds the expectations that the ordering rules give; pairs not listed must
// at least be antisymmetric unless they are uncomparable (-1 both ways).
TEST(CompareVariantsTest, PairsOfKinds) {
    // A and B are names from Kinds, and Expected is the exact result for that order of the
    // operands. The reverse order needs an entry of its own.
    struct TCase {
        const char* A;
        const char* B;
        int Expected;
    };
    // Some results are easy to get wrong. Empty equals both 0 and the empty string, yet ranks
    // above Null. True ranks below 0 while False equals it. "a" ranks above "B", as the character
    // codes 97 and 66 do, so case is not ignored. "a" against 5 gives -1 in both orders because
    // the text is no number.
    const TCase Cases[] = {
        {"Null", "Null", 0},           {"Null", "Int0", -1},           {"Int0", "Null", 1},
        {"Null", "Empty", -1},         {"Empty", "Null", 1},           {"Empty", "Empty", 0},
        {"Empty", "Int0", 0},          {"Empty", "StrEmpty", 0},       {"Empty", "Int5", -1},
        {"False", "True", -1},         {"True", "False", 1},           {"True", "Int0", -1},
        {"False", "Int0", 0},          {"Int5", "Small5", 0},          {"Int5", "Double1.5", 1},
        {"Currency2", "Double1.5", 1}, {"Double1.5", "Currency2", -1}, {"StrA", "StrB", 1},
        {"StrB", "StrA", -1},          {"StrA", "WideA", 0},           {"WideA", "StrB", 1},
        {"StrNum7", "Int5", 1},        {"Int5", "StrNum7", -1},        {"StrA", "Int5", -1},
        {"Int5", "StrA", -1},          {"Array12", "Int5", 1},         {"Int5", "Array12", -1},
        {"Array12", "Null", 1},        {"Null", "Array12", -1},        {"Array12", "Array12", 0},
        {"Date", "Double1.5", 1},      {"StrA", "Date", -1},           {"Date", "StrA", -1},
    };
    // Kept in a local for the whole test, since KindByName returns references into it.
    const auto K = Kinds();
    for (const TCase& C : Cases)
        EXPECT_EQ(CompareVariants(KindByName(K, C.A).Value, KindByName(K, C.B).Value), C.Expected)
            << C.A << " vs " << C.B;
    // Every pair: the result is -1, 0 or 1, equal kinds compare 0, and a pair
    // is either antisymmetric or the uncomparable -1/-1.
    for (const TKind& A : K)
        for (const TKind& B : K) {
            // Both orders are taken so that they can be checked against each other: 1 and -1 pass,
            // 0 and 0 pass, -1 and -1 pass as uncomparable, but 1 and 1 or 0 and 1 fail.
            const int AB = CompareVariants(A.Value, B.Value), BA = CompareVariants(B.Value, A.Value);
            EXPECT_TRUE(AB >= -1 && AB <= 1) << A.Name << " vs " << B.Name;
            // The addresses are compared, so this picks the element paired with itself and not two
            // kinds of equal value such as Int5 and Small5. It needs its own check because -1 both
            // ways would satisfy the test below.
            if (&A == &B) {
                EXPECT_EQ(AB, 0) << A.Name;
            }
            EXPECT_TRUE(AB == -BA || (AB == -1 && BA == -1)) << A.Name << " vs " << B.Name;
        }
}

// Arrays that share a beginning are ordered by length, so {1, 2} ranks below {1, 2, 3}. With equal
// lengths the first differing element decides: {1, 3} against {1, 2} gives 1.
TEST(CompareVariantsTest, Arrays) {
    const Variant A12 = VarArrayOf({Variant(1), Variant(2)});
    const Variant A123 = VarArrayOf({Variant(1), Variant(2), Variant(3)});
    const Variant A13 = VarArrayOf({Variant(1), Variant(3)});
    EXPECT_LT(CompareVariants(A12, A123), 0);
    EXPECT_GT(CompareVariants(A123, A12), 0);
    EXPECT_EQ(CompareVariants(A13, A12), 1);
    // Operands that are not arrays are accepted too and compared as plain values.
    EXPECT_EQ(CompareVariantArrays(Variant(1), Variant(2)), -1);
    // The difference of the high bounds, not just its sign.
    EXPECT_EQ(CompareVariantArrays(VarArrayOf({Variant(1), Variant(1), Variant(1), Variant(1)}), A12), 2);
}

// Text that cannot become a number gives -1 in both orders and no exception, so a -1 alone does
// not prove that the first operand is smaller. Equality is false for such a pair, but true for 1
// and 1.0, whose types differ and whose values match.
TEST(CompareVariantsTest, OnlyConversionErrorsAreSwallowed) {
    EXPECT_EQ(CompareVariants(Variant("abc"), Variant(5)), -1);
    EXPECT_EQ(CompareVariants(Variant(5), Variant("abc")), -1);
    EXPECT_TRUE(VariantsCompareEqual(Variant(1), Variant(1.0)));
    EXPECT_FALSE(VariantsCompareEqual(Variant("abc"), Variant(5)));
}

// This equality is stricter than the ordering. True matches the text "True" but neither 1 nor -1,
// Null does not match False, and text is compared with its case. Numbers of different types still
// match, as 1 and 1.0 do.
TEST(VariantsEqualTest, BooleansMeetTheirText) {
    struct TCase {
        Variant A, B;
        bool Expected;
    };
    const TCase Cases[] = {
        {Variant(true), Variant("True"), true},
        {Variant("False"), Variant(false), true},
        {Variant(true), Variant(1), false},
        {Variant(true), Variant(-1), false},
        {Null(), Null(), true},
        {Null(), Variant(false), false},
        {Variant(true), Variant(true), true},
        {Variant(1), Variant(1.0), true},
        {Variant("a"), Variant("A"), false},
        {Variant(true), VarArrayOf({Variant(1)}), false},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(VariantsEqual(C.A, C.B), C.Expected)
            << VarToStrDef(C.A, "?") << " / " << VarToStrDef(C.B, "?");
}

// The edges of each group matter here: a Boolean counts as numeric, while the text "1" does not,
// although it could be converted.
TEST(VariantRoutinesTest, Classification) {
    EXPECT_TRUE(IsDateTimeVarType(varDate));
    EXPECT_TRUE(IsDateTimeVarType(varSQLTimeStampType));
    EXPECT_FALSE(IsDateTimeVarType(varDouble));
    EXPECT_TRUE(IsDateTimeVariant(VarSQLTimeStampCreate(45000.0)));
    EXPECT_FALSE(IsDateTimeVariant(Variant(1.0)));
    EXPECT_TRUE(IsNumericOrBcdVariant(Variant(true)));
    EXPECT_TRUE(IsNumericOrBcdVariant(Variant(Currency(1))));
    EXPECT_TRUE(IsNumericOrBcdVariant(VarFMTBcdCreate(1.5)));
    EXPECT_FALSE(IsNumericOrBcdVariant(Variant("1")));
    // Null and empty text of either string type are accepted. Unassigned is not, even though
    // CompareVariants calls it equal to the empty string, and neither is a single blank.
    EXPECT_TRUE(IsNullOrEmptyStringVariant(Null()));
    EXPECT_TRUE(IsNullOrEmptyStringVariant(Variant("")));
    EXPECT_TRUE(IsNullOrEmptyStringVariant(Variant(WideString())));
    EXPECT_FALSE(IsNullOrEmptyStringVariant(Unassigned()));
    EXPECT_FALSE(IsNullOrEmptyStringVariant(Variant(" ")));
}

// The helpers build arrays that start at 0, so the high bound is the count less one: one element
// gives 0, and appending a second to the same variant raises it to 1.
TEST(VariantRoutinesTest, Arrays) {
    Variant A = MakeVarArrayOfOne(Variant(7));
    EXPECT_EQ(VarArrayHighBound(A, 1), 0);
    AppendToVarArray(A, Variant("x"));
    // An ASSERT, because reading element 1 makes no sense if the append did not grow the array.
    ASSERT_EQ(VarArrayHighBound(A, 1), 1);
    EXPECT_EQ(A.GetElement(0).AsInteger(), 7);
    EXPECT_EQ(A.GetElement(1).AsString(), "x");
    Variant B = MakeVarArrayOfTwo(Variant(1), Null());
    EXPECT_EQ(VarArrayHighBound(B, 1), 1);
    EXPECT_TRUE(VarIsNull(B.GetElement(1)));
}

// The exact bytes of every tag, and the value each reads back as.
TEST(TypedValueStreamTest, BytesOfEveryTag) {
    // ReadType is kept apart from the type of Value because the format does not preserve every
    // type: a byte of 200 returns as a 16-bit integer, and a word of 7 returns as the text "7".
    struct TCase {
        const char* Name;
        Variant Value;
        Bytes Expected;
        TVarType ReadType;
    };
    // The first byte is the tag. Integers take the narrowest signed width that holds them, low
    // byte first: 100 fits one byte, 1000 is 0x03E8 and is stored as E8 03, and 200 exceeds the
    // signed byte limit of 127 and so needs two bytes. The count of a list is itself a tagged
    // integer, which is why the empty list reads 1, 2, 0.
    const TCase Cases[] = {
        {"Null", Null(), {0}, varNull},
        {"Int8", Variant(100), {2, 100}, varShortInt},
        {"Int8Neg", Variant(-128), {2, 0x80}, varShortInt},
        {"Int16", Variant(1000), {3, 0xE8, 0x03}, varSmallint},
        {"Int16Edge", Variant(short(-32768)), {3, 0x00, 0x80}, varSmallint},
        {"Int32", Variant(100000), {4, 0xA0, 0x86, 0x01, 0x00}, varInteger},
        {"Byte", Variant(static_cast<unsigned char>(200)), {3, 200, 0}, varSmallint},
        {"Extended1", Variant(1.0), {5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, varDouble},
        {"ExtendedNeg2", Variant(-2.0), {5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}, varDouble},
        {"Extended0", Variant(0.0), {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, varDouble},
        {"ShortStr", Variant("ab"), {6, 2, 'a', 'b'}, varString},
        {"False", Variant(false), {8}, varBoolean},
        {"True", Variant(true), {9}, varBoolean},
        {"Empty", Unassigned(), {13}, varEmpty},
        {"Single", Variant(1.0f), {15, 0, 0, 0x80, 0x3F}, varSingle},
        {"Currency", Variant(Currency(1)), {16, 0x10, 0x27, 0, 0, 0, 0, 0, 0}, varCurrency},
        {"Date", Variant::MakeDate(2.0), {17, 0, 0, 0, 0, 0, 0, 0, 0x40}, varDate},
        {"Wide", Variant(WideString(u"A\u20AC")), {18, 2, 0, 0, 0, 'A', 0, 0xAC, 0x20}, varOleStr},
        {"WordAsText", Variant(static_cast<unsigned short>(7)), {6, 1, '7'}, varString},
        {"Int64AsText", Variant(static_cast<long long>(12)), {6, 2, '1', '2'}, varString},
        {"EmptyList", VarArrayOf(std::vector<Variant>{}), {1, 2, 0}, varArray | varVariant},
        {"List", VarArrayOf({Variant(1), Variant("x")}), {1, 2, 2, 2, 1, 6, 1, 'x'}, varArray | varVariant},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(Written(C.Value), C.Expected) << C.Name;
        // Reads the expected bytes and not the ones just written, so that a mistake in the writer
        // cannot hide one in the reader.
        Variant R = ReadBack(C.Expected);
        EXPECT_EQ(VarType(R), C.ReadType) << C.Name;
        // Words and 64-bit integers come back as text, so only their type is checked here. The
        // contents of lists are compared in ListsRoundTrip.
        if (!VarIsArray(R) && VarType(C.Value) != varWord && VarType(C.Value) != varInt64) {
            EXPECT_EQ(CompareVariants(R, C.Value), 0) << C.Name;
        }
    }
}

// A one-byte length reaches 255 at most. One character more switches to tag 12 with a four-byte
// length, low byte first, so 256 becomes 0, 1, 0, 0. The overhead grows from 2 bytes to 5.
TEST(TypedValueStreamTest, StringLengthBoundary) {
    const AnsiString S255(255, 'x'), S256(256, 'y');
    Bytes B255 = Written(Variant(S255)), B256 = Written(Variant(S256));
    // The size is asserted first because the checks after it index into the bytes.
    ASSERT_EQ(B255.size(), 2u + 255);
    EXPECT_EQ(B255[0], 6);
    EXPECT_EQ(B255[1], 255);
    ASSERT_EQ(B256.size(), 5u + 256);
    EXPECT_EQ(B256[0], 12);
    EXPECT_EQ(Bytes(B256.begin() + 1, B256.begin() + 5), (Bytes{0, 1, 0, 0}));
    EXPECT_EQ(ReadBack(B255).AsString(), S255);
    EXPECT_EQ(ReadBack(B256).AsString(), S256);
}

// The inner list and its Null have to survive as well, since the comparison of the outer arrays
// gives 0 only if the elements match. An empty list comes back with the high bound -1.
TEST(TypedValueStreamTest, ListsRoundTrip) {
    Variant Nested = VarArrayOf({Variant(1.25), VarArrayOf({Variant("a"), Null()}), Variant(true)});
    Variant R = ReadBack(Written(Nested));
    ASSERT_TRUE(VarIsArray(R));
    EXPECT_EQ(VarArrayLowBound(R, 1), 0);
    EXPECT_EQ(VarArrayHighBound(R, 1), 2);
    EXPECT_EQ(CompareVariants(R, Nested), 0);
    Variant Empty = ReadBack(Written(VarArrayOf(std::vector<Variant>{})));
    EXPECT_EQ(VarArrayHighBound(Empty, 1), -1);
}

TEST(TypedValueStreamTest, ExtendedKeepsEveryDouble) {
    // Besides ordinary numbers these include the smallest subnormal double, the smallest normal
    // one and negative zero, which need separate care when the exponent is converted.
    const Double Values[] = {
        1.0, -1.0, 0.1, 1e300, -1e-300, 4.9e-324, 2.2250738585072014e-308, 123456789.123456789, -0.0};
    for (Double D : Values) {
        Byte B[10];
        DoubleToExtended80(D, B);
        // Negative zero equals positive zero in this comparison, so its sign is checked only by
        // the byte comparison further down.
        EXPECT_EQ(Extended80ToDouble(B), D) << D;
        // The same bytes the x87 unit gives.
        long double L = D;
        // Just ten bytes are compared, because a long double in the x87 format occupies more
        // memory than that and the rest is padding.
        EXPECT_EQ(std::memcmp(&L, B, 10), 0) << D;
    }
}

TEST(TypedValueStreamTest, UnwritableValues) {
    // The bounds come in low and high pairs, so this is a two by two array. The list format has
    // room for one count only.
    Variant TwoDims = VarArrayCreate({0, 1, 0, 1}, varVariant);
    TMemoryStream S;
    try {
        WriteTypedValue(&S, TwoDims);
        FAIL() << "a two-dimensional array was written";
    } catch (const EWriteError& E) {
        EXPECT_EQ(E.GetMessage(), "Stream write error");
    }
}

// Damaged streams: each must raise "Stream read error" and nothing else.
TEST(TypedValueStreamTest, DamagedStreamsRaiseReadError) {
    struct TCase {
        const char* Name;
        Bytes Data;
    };
    // The cases cover tags without a meaning, values cut short, and lengths or counts that are
    // negative or larger than the data. For example, 6, 5, 'a' promises five characters and
    // supplies one. A huge length must end in the same read error: an exception of another type,
    // such as one from a failed allocation, is not caught below and fails the test.
    std::vector<TCase> Cases = {
        {"NoTag", {}},
        {"Tag7", {7}},
        {"Tag10", {10}},
        {"Tag11", {11}},
        {"Tag14", {14}},
        {"Tag19", {19}},
        {"Tag255", {255}},
        {"ShortInt16", {3, 1}},
        {"ShortExtended", {5, 0, 0, 0}},
        {"ShortStringPast", {6, 5, 'a'}},
        {"LongStringNegative", {12, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"LongStringHuge", {12, 0xFF, 0xFF, 0xFF, 0x7F, 'a'}},
        {"WideNegative", {18, 0x00, 0x00, 0x00, 0x80}},
        {"WideOdd", {18, 2, 0, 0, 0, 'a', 0, 'b'}},
        {"ListNegative", {1, 2, 0xFF}},
        {"ListHugeCount", {1, 4, 0xFF, 0xFF, 0xFF, 0x7F, 0}},
        {"ListShort", {1, 2, 3, 0, 0}},
        {"ListBadElement", {1, 2, 1, 7}},
        {"ListNoCount", {1}},
    };
    // Each triple is a list of one element, and that element is the next triple, which gives
    // 100000 levels. The reader has to report a read error before such nesting exhausts the call
    // stack.
    Bytes Deep;
    for (int I = 0; I < 100000; ++I)
        Deep.insert(Deep.end(), {1, 2, 1});
    Cases.push_back({"DeepNesting", Deep});
    for (const TCase& C : Cases) {
        TMemoryStream S;
        if (!C.Data.empty()) S.WriteBuffer(C.Data.data(), static_cast<LongInt>(C.Data.size()));
        S.SetPosition(0);
        Variant V;
        try {
            ReadTypedValue(&S, V);
            // ADD_FAILURE records the problem and lets the loop go on to the remaining cases,
            // where FAIL would leave the test.
            ADD_FAILURE() << C.Name << " was read";
        } catch (const EReadError& E) {
            EXPECT_EQ(E.GetMessage(), "Stream read error") << C.Name;
        }
    }
}

// These routines write no tags, so the reads must follow in the same order and with the same
// widths as the writes.
TEST(RawStreamTest, FixedWidthRoutines) {
    TMemoryStream S;
    WriteByteValue(&S, 0xAB);
    WriteBooleanValue(&S, true);
    WriteSmallIntValue(&S, -2);
    WriteWordValue(&S, 0xFFFE);
    WriteIntegerValue(&S, -3);
    WriteInt64Value(&S, Int64(1) << 40);
    WriteCurrencyValue(&S, Currency(3));
    WriteDateTimeValue(&S, 1.5);
    WriteFloatValue(&S, 2.5);
    WriteLongString(&S, "hey");
    WriteWideText(&S, u"wi");
    // The float takes 10 bytes. Both strings carry a four-byte length: "hey" needs 4 + 3 = 7
    // bytes, and "wi" needs 4 + 2 * 2 = 8.
    EXPECT_EQ(S.GetSize(), 1 + 1 + 2 + 2 + 4 + 8 + 8 + 8 + 10 + 7 + 8);
    S.SetPosition(0);
    EXPECT_EQ(ReadByteValue(&S), 0xAB);
    EXPECT_TRUE(ReadBooleanValue(&S));
    // -2 and 0xFFFE are the same 16 bits, so these two reads show that each routine keeps its own
    // signedness.
    EXPECT_EQ(ReadSmallIntValue(&S), -2);
    EXPECT_EQ(ReadWordValue(&S), 0xFFFE);
    EXPECT_EQ(ReadIntegerValue(&S), -3);
    EXPECT_EQ(ReadInt64Value(&S), Int64(1) << 40);
    // The raw currency value counts ten-thousandths, so 3 is held as 30000.
    EXPECT_EQ(ReadCurrencyValue(&S).GetRaw(), 30000);
    EXPECT_EQ(ReadDateTimeValue(&S), 1.5);
    EXPECT_EQ(ReadFloatValue(&S), 2.5);
    EXPECT_EQ(ReadLongString(&S), "hey");
    EXPECT_EQ(ReadWideText(&S), u"wi");
}

// Found by the fuzz target: a 32-bit integer tag holding a small value reads
// as a 32-bit integer, leaves what follows unread, and writes back in the
// narrowest tag, which is stable from then on.
TEST(TypedValueStreamTest, FuzzFindingIntegerNormalForm) {
    std::ifstream In(KELDRO_FIXTURES "/ui/data/typed-value/int32-zero-trailing", std::ios::binary);
    ASSERT_TRUE(In);
    const Bytes Data(std::istreambuf_iterator<char>(In), {});
    TMemoryStream S;
    S.WriteBuffer(Data.data(), static_cast<LongInt>(Data.size()));
    S.SetPosition(0);
    Variant V;
    ReadTypedValue(&S, V);
    // The reader keeps the width named by the tag, even though 0 would fit a single byte.
    EXPECT_EQ(VarType(V), varInteger);
    EXPECT_EQ(V.AsInteger(), 0);
    // One tag byte and four value bytes. ReadBack is not used for this data because its check
    // would reject the bytes that follow.
    EXPECT_EQ(S.GetPosition(), 5);
    const Bytes Once = Written(V);
    EXPECT_EQ(Once, (Bytes{2, 0}));
    // Reading the short form and writing it again must change nothing.
    EXPECT_EQ(Written(ReadBack(Once)), Once);
}
