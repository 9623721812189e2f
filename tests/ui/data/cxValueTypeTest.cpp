/*
 * Checks the value types, each of which knows how to keep one kind of value in a block of raw
 * bytes called a cell. Tables of cases send a Variant into a cell and take it out as a Variant, a
 * text, a comparison result or a stream. Some types keep a pointer in the cell, so a cell must
 * start as zero bytes and be released through its own type. TCell does both, while text cells and
 * the object test manage their bytes by hand.
 */
#include "ui/data/cxValueType.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/VariantFmtBcd.h"
#include "platform/rtl/VariantSqlTimeStamp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A cell with room for any type, freed through its type.
struct TCell {
    // Zero bytes mean a cell never written. The Comparisons test depends on this for its empty
    // cells, and it lets the destructor free a cell that received nothing.
    explicit TCell(TcxValueTypeClass AType)
        : Type(AType), Bytes(static_cast<std::size_t>(AType->CellSize()) + 1, 0) {}
    // Cells are used in place and not copied: a copy would hold the same pointer and free it a
    // second time.
    ~TCell() { Type->FreeCell(Bytes.data()); }
    void* Get() { return Bytes.data(); }
    TcxValueTypeClass Type;
    std::vector<Byte> Bytes;
};

} // namespace

TEST(ValueTypeTest, CellsVariantsAndNames) {
    struct TCase {
        TcxValueTypeClass Type;
        const char* ShortName;
        Integer CellSize;
        // The type's own code, kept apart from OutType because the two can differ: FMTBcd comes
        // back as a double, SQLTimeStamp as a date, and Variant as whatever was stored.
        Word VarCode;
        Variant In;
        Word OutType;
        const char* Text;
    };
    // Input of another type is converted, and the 16-bit types wrap instead of failing: 70000 -
    // 65536 = 4464 for Smallint and 65537 - 65536 = 1 for Word. Dates count days from 12/30/1899,
    // so 2.0 is 1/1/1900 and 2.5 is noon of that day.
    const TCase Cases[] = {
        {cxValueTypeClass<TcxStringValueType>(), "String", sizeof(void*), varString, Variant(12), varString,
         "12"},
        {cxValueTypeClass<TcxWideStringValueType>(), "WideString", sizeof(void*), varOleStr, Variant("ab"),
         varOleStr, "ab"},
        {cxValueTypeClass<TcxSmallintValueType>(), "Smallint", 2, varSmallint, Variant(70000), varSmallint,
         "4464"},
        {cxValueTypeClass<TcxIntegerValueType>(), "Integer", 4, varInteger, Variant("-5"), varInteger, "-5"},
        {cxValueTypeClass<TcxWordValueType>(), "Word", 2, varWord, Variant(65537), varWord, "1"},
        {cxValueTypeClass<TcxBooleanValueType>(), "Boolean", 1, varBoolean, Variant(1), varBoolean, "True"},
        {cxValueTypeClass<TcxFloatValueType>(), "Float", 8, varDouble, Variant(2.5), varDouble, "2.5"},
        {cxValueTypeClass<TcxCurrencyValueType>(), "Currency", 8, varCurrency, Variant(1.25), varCurrency,
         "1.25"},
        {cxValueTypeClass<TcxDateTimeValueType>(), "DateTime", 8, varDate, Variant(2.0), varDate, "1/1/1900"},
        {cxValueTypeClass<TcxLargeIntValueType>(), "LargeInt", 8, varInt64, Variant(1LL << 40), varInt64,
         "1099511627776"},
        {cxValueTypeClass<TcxFMTBcdValueType>(), "FMTBcd", 34, varFMTBcdType, Variant(1.5), varDouble, "1.5"},
        {cxValueTypeClass<TcxSQLTimeStampValueType>(), "SQLTimeStamp", 16, varSQLTimeStampType,
         Variant::MakeDate(2.5), varDate, "1/1/1900 12:00:00"},
        {cxValueTypeClass<TcxVariantValueType>(), "Variant", sizeof(void*), varVariant, Variant(true),
         varBoolean, "True"},
        {cxValueTypeClass<TcxObjectValueType>(), "Object", sizeof(void*), varInt64, Variant(0), varInt64,
         "0"},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(C.Type->ShortName(), C.ShortName);
        EXPECT_EQ(C.Type->CellSize(), C.CellSize) << C.ShortName;
        EXPECT_EQ(C.Type->VariantTypeCode(), C.VarCode) << C.ShortName;
        // String and WideString must answer true and the other types false, Variant included,
        // though it can hold a string.
        EXPECT_EQ(C.Type->IsStringType(), C.VarCode == varString || C.VarCode == varOleStr) << C.ShortName;
        TCell Cell(C.Type);
        C.Type->VariantToCell(Cell.Get(), C.In);
        Variant Out;
        C.Type->CellToVariant(Cell.Get(), Out);
        EXPECT_EQ(VarType(Out), C.OutType) << C.ShortName;
        AnsiString Text;
        C.Type->CellToText(Cell.Get(), Text);
        EXPECT_EQ(Text, C.Text) << C.ShortName;
    }
    // The registry lists every type once, in registration order.
    TcxValueTypeClassList& L = cxValueTypeClassList();
    ASSERT_EQ(L.GetCount(), 14);
    EXPECT_EQ(L.GetItem(0), cxValueTypeClass<TcxStringValueType>());
    EXPECT_EQ(L.GetItem(13), cxValueTypeClass<TcxObjectValueType>());
    // Registering a type again must leave the list as it is.
    L.RegisterClass(cxValueTypeClass<TcxStringValueType>());
    EXPECT_EQ(L.GetCount(), 14);
}

TEST(ValueTypeTest, Comparisons) {
    struct TCase {
        TcxValueTypeClass Type;
        Variant A, B;
        // The exact result and not just its sign: Smallint and Word return the difference, 7 - 3 =
        // 4 and 3 - 65000 = -64997, while the other unequal rows give 1 or -1.
        int Expected;
    };
    // The Integer rows differ by 4000000000, which would overflow a 32-bit subtraction and flip
    // the sign. The LargeInt rows have equal low 32 bits, so a difference cut to an int would be
    // 0. Strings compare by character code without regard to language: "a" (97) comes after "B"
    // (66), and byte E9 counts as 233, not as a negative number.
    const TCase Cases[] = {
        {cxValueTypeClass<TcxIntegerValueType>(), Variant(2000000000), Variant(-2000000000), 1},
        {cxValueTypeClass<TcxIntegerValueType>(), Variant(-2000000000), Variant(2000000000), -1},
        {cxValueTypeClass<TcxLargeIntValueType>(), Variant((1LL << 32) + 1), Variant(1LL), 1},
        {cxValueTypeClass<TcxLargeIntValueType>(), Variant(-(1LL << 33) + 5), Variant(5LL), -1},
        {cxValueTypeClass<TcxSmallintValueType>(), Variant(7), Variant(3), 4},
        {cxValueTypeClass<TcxWordValueType>(), Variant(3), Variant(65000), -64997},
        {cxValueTypeClass<TcxBooleanValueType>(), Variant(false), Variant(true), -1},
        {cxValueTypeClass<TcxFloatValueType>(), Variant(0.5), Variant(0.25), 1},
        {cxValueTypeClass<TcxCurrencyValueType>(), Variant(Currency(1)), Variant(Currency(2)), -1},
        {cxValueTypeClass<TcxDateTimeValueType>(), Variant(3.0), Variant(3.0), 0},
        {cxValueTypeClass<TcxStringValueType>(), Variant("a"), Variant("B"), 1},
        {cxValueTypeClass<TcxStringValueType>(), Variant("\xE9"), Variant("z"), 1},
        {cxValueTypeClass<TcxWideStringValueType>(), Variant(WideString(u"\u20AC")),
         Variant(WideString(u"z")), 1},
        {cxValueTypeClass<TcxVariantValueType>(), Variant(1), Variant("x"), -1},
        {cxValueTypeClass<TcxFMTBcdValueType>(), VarFMTBcdCreate(1.5), VarFMTBcdCreate(1.25), 1},
        // Days differ by one but seconds by much more: the sign, not a
        // difference of one field that could overflow or mislead.
        {cxValueTypeClass<TcxSQLTimeStampValueType>(), Variant::MakeDate(2.0), Variant::MakeDate(1.9), 1},
        {cxValueTypeClass<TcxSQLTimeStampValueType>(), Variant::MakeDate(400.0), Variant::MakeDate(1.0), 1},
    };
    for (const TCase& C : Cases) {
        TCell A(C.Type), B(C.Type);
        C.Type->VariantToCell(A.Get(), C.A);
        C.Type->VariantToCell(B.Get(), C.B);
        EXPECT_EQ(C.Type->CompareCells(A.Get(), B.Get()), C.Expected) << C.Type->ShortName();
    }
    // A pointer-held cell never written sorts first.
    for (TcxValueTypeClass T :
         {cxValueTypeClass<TcxStringValueType>(), cxValueTypeClass<TcxWideStringValueType>(),
          cxValueTypeClass<TcxVariantValueType>()}) {
        TCell Empty1(T), Empty2(T), Full(T);
        // An empty string is still a written value, so it must sort after a cell that was never
        // written.
        T->VariantToCell(Full.Get(), Variant(""));
        EXPECT_EQ(T->CompareCells(Empty1.Get(), Full.Get()), -1) << T->ShortName();
        EXPECT_EQ(T->CompareCells(Full.Get(), Empty1.Get()), 1) << T->ShortName();
        EXPECT_EQ(T->CompareCells(Empty1.Get(), Empty2.Get()), 0) << T->ShortName();
        Variant V;
        // Reading a cell never written gives Null and not an empty string.
        T->CellToVariant(Empty1.Get(), V);
        EXPECT_TRUE(VarIsNull(V)) << T->ShortName();
    }
}

TEST(ValueTypeTest, CellStreams) {
    struct TCase {
        TcxValueTypeClass Type;
        Variant Value;
        // Bytes in the stream, which need not equal the cell size. Strings take a 4-byte length
        // and their characters: "abc" is 4 + 3 = 7, and two wide characters are 4 + 2 * 2 = 8.
        // SQLTimeStamp writes 9 bytes for its 16-byte cell, and a null object writes nothing.
        Int64 Size;
    };
    const TCase Cases[] = {
        {cxValueTypeClass<TcxStringValueType>(), Variant("abc"), 7},
        {cxValueTypeClass<TcxWideStringValueType>(), Variant(WideString(u"\u0416\u20AC")), 8},
        {cxValueTypeClass<TcxSmallintValueType>(), Variant(-3), 2},
        {cxValueTypeClass<TcxIntegerValueType>(), Variant(-3), 4},
        {cxValueTypeClass<TcxWordValueType>(), Variant(3), 2},
        {cxValueTypeClass<TcxBooleanValueType>(), Variant(true), 1},
        {cxValueTypeClass<TcxFloatValueType>(), Variant(0.1), 8},
        {cxValueTypeClass<TcxCurrencyValueType>(), Variant(Currency(5)), 8},
        {cxValueTypeClass<TcxDateTimeValueType>(), Variant::MakeDate(45000.25), 8},
        {cxValueTypeClass<TcxLargeIntValueType>(), Variant(1LL << 50), 8},
        {cxValueTypeClass<TcxFMTBcdValueType>(), Variant(2.5), 11},
        {cxValueTypeClass<TcxSQLTimeStampValueType>(), Variant::MakeDate(45000.5), 9},
        {cxValueTypeClass<TcxVariantValueType>(), Variant("x"), 3},
        {cxValueTypeClass<TcxObjectValueType>(), Variant(0), 0},
    };
    for (const TCase& C : Cases) {
        TCell In(C.Type), Out(C.Type);
        C.Type->VariantToCell(In.Get(), C.Value);
        TMemoryStream S;
        C.Type->WriteCell(In.Get(), &S);
        EXPECT_EQ(S.GetSize(), C.Size) << C.Type->ShortName();
        S.SetPosition(0);
        C.Type->ReadCell(Out.Get(), &S);
        // Reading must consume exactly what was written; otherwise the next cell in a stream would
        // start at the wrong byte.
        EXPECT_EQ(S.GetPosition(), C.Size) << C.Type->ShortName();
        EXPECT_EQ(C.Type->CompareCells(In.Get(), Out.Get()), 0) << C.Type->ShortName();
    }
    // A wide string outside the 8-bit code page keeps every unit.
    TCell W(cxValueTypeClass<TcxWideStringValueType>());
    W.Type->VariantToCell(W.Get(), Variant(WideString(u"\u0416")));
    TMemoryStream S;
    W.Type->WriteCell(W.Get(), &S);
    // The length counts characters, not bytes: 1 in four bytes, lowest first, then the unit 0416
    // in the same byte order.
    const Byte Expected[] = {1, 0, 0, 0, 0x16, 0x04};
    ASSERT_EQ(S.GetSize(), 6);
    EXPECT_EQ(std::memcmp(S.GetMemory(), Expected, 6), 0);
    // Display-text cells: a 4-byte length and the bytes.
    TCell T(cxValueTypeClass<TcxIntegerValueType>());
    // A text cell is pointer-sized whatever the value type. It is not a TCell because it needs
    // FreeTextCell where TCell calls FreeCell.
    std::vector<Byte> TextCell(sizeof(void*), 0);
    T.Type->TextToTextCell(TextCell.data(), "shown");
    TMemoryStream TS;
    T.Type->WriteTextCell(TextCell.data(), &TS);
    // 4 bytes of length and the 5 of "shown".
    EXPECT_EQ(TS.GetSize(), 9);
    // Freeing must leave the cell empty but usable: it reads as "" and is then filled again from
    // the stream.
    T.Type->FreeTextCell(TextCell.data());
    AnsiString Text;
    T.Type->TextCellToText(TextCell.data(), Text);
    EXPECT_EQ(Text, "");
    TS.SetPosition(0);
    T.Type->ReadTextCell(TextCell.data(), &TS);
    T.Type->TextCellToText(TextCell.data(), Text);
    EXPECT_EQ(Text, "shown");
    T.Type->FreeTextCell(TextCell.data());
}

TEST(ValueTypeTest, ConformValue) {
    Variant V("12");
    // The conversion happens in place, so the string "12" is an integer afterwards.
    EXPECT_TRUE(cxValueTypeClass<TcxIntegerValueType>()->ConformValue(V));
    EXPECT_EQ(VarType(V), varInteger);
    Variant Bad("twelve");
    // Text that is no number is reported by the result and not by an exception.
    EXPECT_FALSE(cxValueTypeClass<TcxIntegerValueType>()->ConformValue(Bad));
    Variant N = Null();
    // Null counts as valid, even for a numeric type.
    EXPECT_TRUE(cxValueTypeClass<TcxFloatValueType>()->ConformValue(N));
    Variant Any("x");
    // The Variant type accepts the string as it is and leaves its type unchanged.
    EXPECT_TRUE(cxValueTypeClass<TcxVariantValueType>()->IsValueValid(Any));
    EXPECT_EQ(VarType(Any), varString);
}

TEST(ValueTypeTest, ObjectCellFreesItsObject) {
    // Reports its own destruction through the reference, so the flag must outlive the object.
    struct TWatched : TObject {
        explicit TWatched(bool& AFreed) : Freed(AFreed) {}
        ~TWatched() override { Freed = true; }
        bool& Freed;
    };
    bool Freed = false;
    TcxValueTypeClass T = cxValueTypeClass<TcxObjectValueType>();
    // Plain bytes and not a TCell, because the test frees the cell itself and then reads it again.
    std::vector<Byte> Cell(sizeof(void*), 0);
    // The object's address travels as a 64-bit integer. From here the cell owns the object, and
    // FreeCell deletes it.
    T->VariantToCell(Cell.data(),
                     Variant(static_cast<long long>(reinterpret_cast<std::intptr_t>(new TWatched(Freed)))));
    T->FreeCell(Cell.data());
    EXPECT_TRUE(Freed);
    Variant V;
    // After the free the cell must read as 0 and not as the address of the deleted object.
    T->CellToVariant(Cell.data(), V);
    EXPECT_EQ(V.AsInt64(), 0);
}
