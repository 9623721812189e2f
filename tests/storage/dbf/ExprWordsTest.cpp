/*
 * Checks the parts an expression parser is built from, one at a time and without parsing an
 * expression: number formatting, the growing result buffer, the word list with its reference
 * counts, constants, function signatures and a string variable's evaluation. The words are built
 * by hand, and functions get a null evaluation routine because these tests look at their names and
 * argument counts.
 */
#include "storage/dbf/ExprWords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TEST(ExprWords, FixedWidthIntegerText) {
    struct TCase {
        Int64 Value;
        Integer Width;
        char Fill;
        const char* Text;
    };
    // Text is padded on the left, and a number that is too long loses leading digits: 123456 in
    // width 4 gives 3456. With a space fill the sign survives the cut, so -42 in width 2 gives -2;
    // with a zero fill -123 in width 3 gives 123.
    const std::vector<TCase> Cases = {
        {-42, 5, ' ', "  -42"}, {-42, 2, ' ', "-2"}, {123456, 4, ' ', "3456"},
        {-5, 4, ' ', "  -5"},   {7, 3, '0', "007"},  {-7, 3, '0', "-07"},
        {-123, 3, '0', "123"},  {0, 2, ' ', " 0"},   {-2147483648LL, 11, ' ', "-2147483648"},
    };
    for (const TCase& C : Cases) {
        // Zeroed, so the comparison finds an end to the text whether or not the function writes
        // one.
        char Buf[32] = {};
        IntToFixedText(static_cast<Integer>(C.Value), C.Width, Buf, C.Fill);
        EXPECT_STREQ(Buf, C.Text) << C.Value << " " << C.Width;
        char Buf64[32] = {};
        Int64ToFixedText(C.Value, C.Width, Buf64, C.Fill);
        EXPECT_STREQ(Buf64, C.Text);
    }
    // Width 0 must write nothing at all; even a lone closing zero would turn abc into an empty
    // string.
    char Untouched[4] = "abc";
    IntToFixedText(5, 0, Untouched, ' ');
    EXPECT_STREQ(Untouched, "abc");
    char Digits[24] = {};
    // The lowest 64-bit value has no positive counterpart, so plain negation would overflow. The
    // digits come without the sign, and the count of 19 leaves it out too.
    EXPECT_EQ(Int64Digits(-9223372036854775807LL - 1, Digits), 19);
    EXPECT_STREQ(Digits, "9223372036854775808");
    EXPECT_EQ(IntDigits(0, Digits), 1);
}

TEST(ExprWords, DynamicTypeGrowsInSteps) {
    char* Memory = new char[32]();
    char* Pos = Memory + 30;
    Integer Size = 32;
    // The addresses are passed because growing replaces the buffer. Three characters at offset 30
    // plus a closing zero need 34 bytes, so the size goes from 32 to 64 and Pos must point into
    // the new block.
    TDynamicType Dyn(&Memory, &Pos, &Size);
    Dyn.Append("xyz", 3);
    EXPECT_EQ(Size, 64);
    EXPECT_EQ(Pos - Memory, 33);
    EXPECT_EQ(Memory[33], 0);
    EXPECT_EQ(std::string(Memory + 30, 3), "xyz");
    delete[] Memory;
}

TEST(ExprWords, ListSearchesByNameAndShortName) {
    auto* Plus1 = new TFunction("+", 10, nullptr, vkInteger, "II");
    // The same name with another signature is accepted as a second entry, and the search for "+"
    // below lands on this one.
    auto* Plus2 = new TFunction("+", 10, nullptr, vkFloat, "FF");
    auto* Upper = new TFunction("UPPERCASE", "UPPER", "upper case", nullptr, vkString, -1, "S");
    TExpressList List;
    List.Insert(Plus1);
    List.Insert(Plus2);
    List.Insert(Upper);
    AnsiString Key = "+";
    Integer Index;
    ASSERT_TRUE(List.Search(&Key, Index));
    EXPECT_EQ(List.Get(Index), Plus2);
    // Case is ignored, and both the full name and the short name lead to the same word.
    for (const char* Name : {"upper", "Upper", "uppercase"}) {
        Key = Name;
        ASSERT_TRUE(List.Search(&Key, Index)) << Name;
        EXPECT_EQ(List.Get(Index), Upper);
    }
    Key = "lower";
    EXPECT_FALSE(List.Search(&Key, Index));
    EXPECT_EQ(Upper->GetMinArgs(), 1);
    // Plus1 was inserted first yet sits at index 1, so Insert does not simply append.
    EXPECT_EQ(List.IndexOf(Plus1), 1);
}

TEST(ExprWords, SharedWordsLiveUntilTheLastList) {
    auto* Word = new TIntegerConstant(5);
    auto First = std::make_unique<TExpressList>();
    auto Second = std::make_unique<TExpressList>();
    First->Insert(Word);
    Second->Insert(Word);
    EXPECT_EQ(Word->GetRefCount(), 2);
    First.reset();
    EXPECT_EQ(Word->GetRefCount(), 1);
    // Reading the name after the first list is gone shows that the word is still alive.
    EXPECT_EQ(Word->GetName(), "5");
    Second.reset(); // frees it; the sanitizer sees a leak or a double free otherwise
}

TEST(ExprWords, ConstantsAndFunctions) {
    EXPECT_EQ(TStringConstant("'abc'").GetValue(), "abc");
    EXPECT_EQ(TStringConstant("\"abc\"").GetValue(), "abc");
    // Quotes are stripped when both ends match; this mixed pair stays part of the value.
    EXPECT_EQ(TStringConstant("'abc\"").GetValue(), "'abc\"");
    EXPECT_EQ(TFloatConstant("f", "").GetValue(), 0.0);
    EXPECT_EQ(TFloatConstant("f", "2.5").GetValue(), 2.5);
    EXPECT_TRUE(TStringConstant("'a'").IsPlainValue());
    try {
        // Seven argument letters are over the limit, and the constructor itself refuses them.
        TFunction("F", "", "", nullptr, vkInteger, -1, "IIIIIII");
        FAIL();
    } catch (EParserException& E) {
        EXPECT_EQ(E.GetMessage(), "Too many arguments");
    }
    TFunction Op("*", 20, nullptr, vkInteger, "II");
    EXPECT_TRUE(Op.IsOperator());
    EXPECT_EQ(Op.GetMinArgs(), 2);
    EXPECT_EQ(Op.GetMaxArgs(), 2);
    EXPECT_EQ(KindOfSignatureLetter('D'), vkDateTime);
    EXPECT_EQ(KindOfSignatureLetter('x'), vkUnknown);
    // A string variable appends its fixed length or up to the zero.
    char Text[] = "hello";
    char* TextPtr = Text;
    TStringVariable Var("v", &TextPtr);
    // Starting from no buffer at all, the first append has to allocate one, which the test then
    // deletes.
    char* Memory = nullptr;
    char* Pos = nullptr;
    Integer Size = 0;
    TDynamicType Res(&Memory, &Pos, &Size);
    TExpressionRec Rec;
    Rec.ExprWord = &Var;
    Rec.ResBuf = &Res;
    Var.GetExprFunc()(&Rec);
    EXPECT_STREQ(Memory, "hello");
    Var.SetFixedLength(3);
    // Rewound so that the second run overwrites the first. Reading "hel" and not "hello" shows
    // that the closing zero is written after the fixed length.
    Pos = Memory;
    Var.GetExprFunc()(&Rec);
    EXPECT_STREQ(Memory, "hel");
    delete[] Memory;
}

// The items are plain numbers cast to pointers and are compared, not followed. The second one
// makes FreeItem throw, and the count must still be zero afterwards.
TEST(ExprWords, FreeAllResetsTheCountEvenWhenAFreeFails) {
    struct TThrowing : TOCollection {
        void FreeItem(Pointer Item) override {
            if (Item == reinterpret_cast<Pointer>(2)) throw Exception("boom");
        }
        // Leaves no items for the base destructor to find, even if the check on FreeAll fails.
        ~TThrowing() override { SetCount(0); }
    } List;
    List.Add(reinterpret_cast<Pointer>(1));
    List.Add(reinterpret_cast<Pointer>(2));
    EXPECT_THROW(List.FreeAll(), Exception);
    EXPECT_EQ(List.GetCount(), 0);
}

} // namespace
