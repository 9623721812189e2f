/*
 * Moves values between variants, streams and untyped cells, with one class per storage form.
 * Inline types keep the bytes of the value in the cell, while string and variant types keep a
 * pointer to a value the cell owns, null until the first write. CellToHeld turns a cell into the
 * address of its value, which CompareHeld and HeldToVariant take. The lowest bit of a string or
 * variant pointer tells whether the value sits in room owned elsewhere, so code that follows or
 * frees one must go through HeapValue or DisposeHeld. A registry of the classes closes the code.
 */
#include "ui/data/cxValueType.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/VariantFmtBcd.h"
#include "platform/rtl/VariantSqlTimeStamp.h"
#include "ui/data/cxVariants.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Copying bytes works at any address, so a cell need not be aligned for T. T must be trivially
// copyable, which is why strings are held by pointer.
template <class T> T Load(const void* P) {
    T V;
    std::memcpy(&V, P, sizeof(T));
    return V;
}

template <class T> void Store(void* P, const T& V) {
    std::memcpy(P, &V, sizeof(T));
}

// Compares without subtracting, so no pair of values can overflow.
template <class T> int Sign(const T& A, const T& B) {
    return A < B ? -1 : (B < A ? 1 : 0);
}

// Absent held values (cells never written) come first.
int CompareAbsent(const void* H1, const void* H2, bool& Decided) {
    Decided = H1 == nullptr || H2 == nullptr;
    if (!Decided) return 0;
    // Here at most one pointer is set: null against a value gives 0 - 1 = -1, and two nulls give
    // 0.
    return (H1 != nullptr) - (H2 != nullptr);
}

// A held value placed in room its storage owns carries this mark in the
// stored pointer's lowest bit (cxPlaceCellText).
constexpr std::uintptr_t PlacedMark = 1;

// Clears the mark before the pointer is used: a stored 0x1001 yields 0x1000. An empty cell stays
// null, as zero has no mark.
template <class T> T* HeapValue(const void* Cell) {
    return reinterpret_cast<T*>(Load<std::uintptr_t>(Cell) & ~PlacedMark);
}

// An existing value is reused where it lies, placed or not, so its mark stays valid. Only an empty
// cell gets a new heap value, stored without the mark so that DisposeHeld deletes it.
template <class T> T& HeapValueForWrite(void* Cell) {
    T* P = HeapValue<T>(Cell);
    if (!P) {
        P = new T();
        Store(Cell, P);
    }
    return *P;
}

// Strings held on the heap: absent first, then code-unit order.
template <class S> int CompareHeldStrings(const void* H1, const void* H2) {
    bool Decided;
    const int R = CompareAbsent(H1, H2, Decided);
    if (Decided) return R;
    // compare may return any magnitude, so the result is reduced to -1, 0 or 1.
    const int C = static_cast<const S*>(H1)->compare(*static_cast<const S*>(H2));
    return (C > 0) - (C < 0);
}

// The variant receives a copy, so it may outlive the cell. An absent value becomes Null, not an
// empty T.
template <class T> void HeldValueToVariant(const void* Held, Variant& V) {
    if (Held)
        V = Variant(*static_cast<const T*>(Held));
    else
        V = Null();
}

// A placed value ends in place: its room goes back with its storage's.
template <class T> void DisposeHeld(std::uintptr_t Stored) {
    // T must be the type the value was created with, since its destructor runs here. An empty cell
    // comes in as zero and ends in deleting a null pointer, which does nothing.
    T* P = reinterpret_cast<T*>(Stored & ~PlacedMark);
    if (Stored & PlacedMark)
        P->~T();
    else
        delete P;
}

template <class T> void FreeHeapValue(void* Cell) {
    DisposeHeld<T>(Load<std::uintptr_t>(Cell));
    // Clearing the cell makes a second free harmless and lets the next write start with a fresh
    // heap value.
    Store<T*>(Cell, nullptr);
}

} // namespace

// The cell must hold no value yet, because its old pointer is overwritten without being freed.
// Room must be large enough and aligned for an AnsiString, which also keeps the lowest address bit
// free for the mark, and it must stay valid until the cell is freed.
void cxPlaceCellText(void* Cell, void* Room, AnsiString&& Text) {
    auto* P = new (Room) AnsiString(std::move(Text));
    Store(Cell, reinterpret_cast<std::uintptr_t>(P) | PlacedMark);
}

// Returns null for a cell never written. The string still belongs to the cell, so the caller must
// not delete it.
AnsiString* cxCellText(const void* Cell) {
    return HeapValue<AnsiString>(Cell);
}

// --- TcxValueType ----------------------------------------------------------

int TcxValueType::CompareCells(const void* Cell1, const void* Cell2) const {
    return CompareHeld(Cell1, Cell2);
}

// The default suits inline types, whose cells own nothing outside their own bytes.
void TcxValueType::FreeCell(void*) const {}

// A text cell is a string pointer whatever the value type, so this does not depend on how the type
// stores its values.
void TcxValueType::FreeTextCell(void* TextCell) const {
    FreeHeapValue<AnsiString>(TextCell);
}

Integer TcxValueType::CellSize() const {
    return 0;
}

void TcxValueType::CellToVariant(const void*, Variant& V) const {
    V = Null();
}

// Goes by way of a variant, which a type can bypass when that would lose digits, as the BCD type
// does.
void TcxValueType::CellToText(const void* Cell, AnsiString& Text) const {
    try {
        Variant V;
        CellToVariant(Cell, V);
        Text = VarToStr(V);
    } catch (const EVariantError&) {
        // A value that has no text form shows as empty. Other exceptions still reach the caller.
        Text.clear();
    }
}

void TcxValueType::TextCellToText(const void* TextCell, AnsiString& Text) const {
    const AnsiString* P = HeapValue<AnsiString>(TextCell);
    Text = P ? *P : AnsiString();
}

// Must mirror WriteCell: the value travels as a typed variant, so a type that overrides one of the
// two has to override the other in the same format.
void TcxValueType::ReadCell(void* Cell, TStream* Stream) const {
    Variant V;
    ReadTypedValue(Stream, V);
    VariantToCell(Cell, V);
}

void TcxValueType::ReadTextCell(void* TextCell, TStream* Stream) const {
    TextToTextCell(TextCell, ReadLongString(Stream));
}

void TcxValueType::VariantToCell(void*, const Variant&) const {}

// Empty text is stored as a real empty string; TextCellToText gives the same result for it as for
// an empty cell.
void TcxValueType::TextToTextCell(void* TextCell, const AnsiString& Text) const {
    HeapValueForWrite<AnsiString>(TextCell) = Text;
}

void TcxValueType::WriteCell(const void* Cell, TStream* Stream) const {
    Variant V;
    CellToVariant(Cell, V);
    WriteTypedValue(Stream, V);
}

void TcxValueType::WriteTextCell(const void* TextCell, TStream* Stream) const {
    AnsiString Text;
    TextCellToText(TextCell, Text);
    WriteLongString(Stream, Text);
}

// Strips the prefix and the 9 characters of "ValueType": TcxLargeIntValueType becomes LargeInt. A
// name without these parts is returned unchanged.
AnsiString TcxValueType::ShortName() const {
    AnsiString Name = ClassName();
    if (Name.compare(0, 3, "Tcx") == 0) Name.erase(0, 3);
    const auto P = Name.find("ValueType");
    if (P != AnsiString::npos) Name.erase(P, 9);
    return Name;
}

// Treats the held address as a cell, which is right only while CellToHeld returns the cell itself.
// A type with pointer cells has to override this, HeldToVariant and CellToHeld together.
int TcxValueType::CompareHeld(const void* Held1, const void* Held2) const {
    Variant V1, V2;
    CellToVariant(Held1, V1);
    CellToVariant(Held2, V2);
    return CompareVariants(V1, V2);
}

void TcxValueType::HeldToVariant(const void* Held, Variant& V) const {
    CellToVariant(Held, V);
}

// varVariant stands for no fixed type, and ConformValue then accepts a value as it is.
Word TcxValueType::VariantTypeCode() const {
    return varVariant;
}

// Null passes without conversion. V is assigned only after VarAsType has succeeded, so on false it
// still has its old value.
bool TcxValueType::ConformValue(Variant& V) const {
    if (VarIsNull(V) || VariantTypeCode() == varVariant) return true;
    try {
        V = VarAsType(V, VariantTypeCode());
        return true;
    } catch (const EVariantError&) {
        return false;
    }
}

bool TcxValueType::IsStringType() const {
    return false;
}

// By default the cell is the value, so the address passes through.
const void* TcxValueType::CellToHeld(const void* Cell) const {
    return Cell;
}

// --- strings ---------------------------------------------------------------

int TcxStringValueType::CompareCells(const void* Cell1, const void* Cell2) const {
    // The pointers are followed first, since CompareHeld expects the addresses of the strings, not
    // of the cells.
    return CompareHeld(CellToHeld(Cell1), CellToHeld(Cell2));
}

void TcxStringValueType::FreeCell(void* Cell) const {
    FreeHeapValue<AnsiString>(Cell);
}

Integer TcxStringValueType::CellSize() const {
    return sizeof(void*);
}

void TcxStringValueType::CellToVariant(const void* Cell, Variant& V) const {
    HeldToVariant(CellToHeld(Cell), V);
}

// The text is streamed directly, not as a typed value as in the base class, so this and WriteCell
// must keep one format.
void TcxStringValueType::ReadCell(void* Cell, TStream* Stream) const {
    HeapValueForWrite<AnsiString>(Cell) = ReadLongString(Stream);
}

void TcxStringValueType::VariantToCell(void* Cell, const Variant& V) const {
    // The text is made before the cell changes, so a failed conversion
    // leaves the old value; then moved in, not copied.
    AnsiString Text = VarToStr(V);
    HeapValueForWrite<AnsiString>(Cell) = std::move(Text);
}

void TcxStringValueType::VariantToCellMove(void* Cell, Variant&& V) const {
    // Only a variant that already holds an AnsiString can give its text away; others are converted
    // and leave V as it was.
    if (VarType(V) != varString) return VariantToCell(Cell, V);
    // The variant's own text becomes the cell's: nothing is copied.
    const auto Old = Load<std::uintptr_t>(Cell);
    // The cell takes over the released string without the mark, so a later FreeCell deletes it.
    // Old had to be read first, as this overwrites the only pointer to the former text.
    Store(Cell, V.ReleaseVStringRaw());
    DisposeHeld<AnsiString>(Old);
}

void TcxStringValueType::WriteCell(const void* Cell, TStream* Stream) const {
    const AnsiString* P = HeapValue<AnsiString>(Cell);
    // A cell never written goes out as empty text, so ReadCell brings it back as an empty string
    // and no longer as Null.
    WriteLongString(Stream, P ? *P : AnsiString());
}

int TcxStringValueType::CompareHeld(const void* Held1, const void* Held2) const {
    return CompareHeldStrings<AnsiString>(Held1, Held2);
}

void TcxStringValueType::HeldToVariant(const void* Held, Variant& V) const {
    HeldValueToVariant<AnsiString>(Held, V);
}

Word TcxStringValueType::VariantTypeCode() const {
    return varString;
}
bool TcxStringValueType::IsStringType() const {
    return true;
}
// Removes the mark as well, so that callers get an address they can read through, or null.
const void* TcxStringValueType::CellToHeld(const void* Cell) const {
    return HeapValue<const void>(Cell);
}

// The value is a WideString, so it must be freed as one; the AnsiString form would run the wrong
// destructor.
void TcxWideStringValueType::FreeCell(void* Cell) const {
    FreeHeapValue<WideString>(Cell);
}

void TcxWideStringValueType::CellToVariant(const void* Cell, Variant& V) const {
    HeldToVariant(CellToHeld(Cell), V);
}

void TcxWideStringValueType::ReadCell(void* Cell, TStream* Stream) const {
    HeapValueForWrite<WideString>(Cell) = ReadWideText(Stream);
}

void TcxWideStringValueType::VariantToCell(void* Cell, const Variant& V) const {
    // Converted before the cell is touched, so a failure leaves the old text in place.
    WideString Text = VarToWideStr(V);
    HeapValueForWrite<WideString>(Cell) = std::move(Text);
}

void TcxWideStringValueType::WriteCell(const void* Cell, TStream* Stream) const {
    // The UTF-16 units as they are: no 8-bit round trip that would lose
    // characters outside the code page.
    const WideString* P = HeapValue<WideString>(Cell);
    WriteWideText(Stream, P ? *P : WideString());
}

int TcxWideStringValueType::CompareHeld(const void* Held1, const void* Held2) const {
    return CompareHeldStrings<WideString>(Held1, Held2);
}

void TcxWideStringValueType::HeldToVariant(const void* Held, Variant& V) const {
    HeldValueToVariant<WideString>(Held, V);
}

Word TcxWideStringValueType::VariantTypeCode() const {
    return varOleStr;
}

// --- inline types ----------------------------------------------------------

#define CX_INLINE_STREAM(Name, CType)                                                                        \
    void Name::ReadCell(void* Cell, TStream* Stream) const {                                                 \
        CType V;                                                                                             \
        Stream->ReadBuffer(&V, sizeof V);                                                                    \
        Store(Cell, V);                                                                                      \
    }                                                                                                        \
    void Name::WriteCell(const void* Cell, TStream* Stream) const {                                          \
        Stream->WriteBuffer(Cell, sizeof(CType));                                                            \
    }

// The streamed form is the plain bytes of the cell, so the C type given here fixes both the size
// and the byte order in the stream. It must match the type that the Load and Store calls of the
// same class use. Reading goes through a local, so if ReadBuffer raises, the cell keeps its old
// value.
CX_INLINE_STREAM(TcxSmallintValueType, SmallInt)
CX_INLINE_STREAM(TcxIntegerValueType, Integer)
CX_INLINE_STREAM(TcxWordValueType, Word)
CX_INLINE_STREAM(TcxBooleanValueType, Byte)
CX_INLINE_STREAM(TcxFloatValueType, Double)
CX_INLINE_STREAM(TcxCurrencyValueType, Int64)
CX_INLINE_STREAM(TcxDateTimeValueType, Double)
CX_INLINE_STREAM(TcxLargeIntValueType, Int64)

void TcxSmallintValueType::CellToVariant(const void* Cell, Variant& V) const {
    V = Variant(static_cast<short>(Load<SmallInt>(Cell)));
}
void TcxSmallintValueType::VariantToCell(void* Cell, const Variant& V) const {
    Store(Cell, static_cast<SmallInt>(V.AsInteger()));
}
int TcxSmallintValueType::CompareHeld(const void* H1, const void* H2) const {
    // Both operands are widened to int, so the difference cannot overflow. It is not reduced to -1
    // or 1, so callers may rely on its sign only.
    return Load<SmallInt>(H1) - Load<SmallInt>(H2);
}
Word TcxSmallintValueType::VariantTypeCode() const {
    return varSmallint;
}

void TcxIntegerValueType::CellToVariant(const void* Cell, Variant& V) const {
    V = Variant(static_cast<int>(Load<Integer>(Cell)));
}
void TcxIntegerValueType::VariantToCell(void* Cell, const Variant& V) const {
    Store(Cell, V.AsInteger());
}
int TcxIntegerValueType::CompareHeld(const void* H1, const void* H2) const {
    // A difference could overflow here: 2000000000 minus -2000000000 does not fit in 32 bits.
    return Sign(Load<Integer>(H1), Load<Integer>(H2));
}
Word TcxIntegerValueType::VariantTypeCode() const {
    return varInteger;
}

void TcxWordValueType::CellToVariant(const void* Cell, Variant& V) const {
    V = Variant(static_cast<unsigned short>(Load<Word>(Cell)));
}
void TcxWordValueType::VariantToCell(void* Cell, const Variant& V) const {
    Store(Cell, static_cast<Word>(V.AsInteger()));
}
int TcxWordValueType::CompareHeld(const void* H1, const void* H2) const {
    // The unsigned values become int before the subtraction, so 1 against 2 gives -1 and does not
    // wrap around.
    return Load<Word>(H1) - Load<Word>(H2);
}
Word TcxWordValueType::VariantTypeCode() const {
    return varWord;
}

void TcxBooleanValueType::CellToVariant(const void* Cell, Variant& V) const {
    V = Variant(Load<Byte>(Cell) != 0);
}
void TcxBooleanValueType::VariantToCell(void* Cell, const Variant& V) const {
    // Stores exactly 0 or 1, so for cells written here the byte comparison below puts false before
    // true.
    Store<Byte>(Cell, V.AsBoolean() ? 1 : 0);
}
int TcxBooleanValueType::CompareHeld(const void* H1, const void* H2) const {
    return Load<Byte>(H1) - Load<Byte>(H2);
}
Word TcxBooleanValueType::VariantTypeCode() const {
    return varBoolean;
}

void TcxFloatValueType::CellToVariant(const void* Cell, Variant& V) const {
    V = Variant(Load<Double>(Cell));
}
void TcxFloatValueType::VariantToCell(void* Cell, const Variant& V) const {
    Store(Cell, V.AsDouble());
}
int TcxFloatValueType::CompareHeld(const void* H1, const void* H2) const {
    // A difference cut to int would make 0.25 and 0.5 equal.
    return Sign(Load<Double>(H1), Load<Double>(H2));
}
Word TcxFloatValueType::VariantTypeCode() const {
    return varDouble;
}

void TcxCurrencyValueType::CellToVariant(const void* Cell, Variant& V) const {
    // The cell keeps the raw integer behind the currency, so storing, comparing and streaming
    // involve no floating-point rounding.
    V = Variant::MakeCurrencyRaw(Load<Int64>(Cell));
}
void TcxCurrencyValueType::VariantToCell(void* Cell, const Variant& V) const {
    Store(Cell, V.AsCurrency().GetRaw());
}
int TcxCurrencyValueType::CompareHeld(const void* H1, const void* H2) const {
    return Sign(Load<Int64>(H1), Load<Int64>(H2));
}
Word TcxCurrencyValueType::VariantTypeCode() const {
    return varCurrency;
}

void TcxDateTimeValueType::CellToVariant(const void* Cell, Variant& V) const {
    // The cell holds a plain double as in the float type; MakeDate is what makes the variant a
    // date again.
    V = Variant::MakeDate(Load<Double>(Cell));
}
void TcxDateTimeValueType::VariantToCell(void* Cell, const Variant& V) const {
    Store(Cell, V.AsDateTime());
}
int TcxDateTimeValueType::CompareHeld(const void* H1, const void* H2) const {
    return Sign(Load<Double>(H1), Load<Double>(H2));
}
Word TcxDateTimeValueType::VariantTypeCode() const {
    return varDate;
}

void TcxLargeIntValueType::CellToVariant(const void* Cell, Variant& V) const {
    V = Variant(static_cast<long long>(Load<Int64>(Cell)));
}
void TcxLargeIntValueType::VariantToCell(void* Cell, const Variant& V) const {
    Store(Cell, V.AsInt64());
}
int TcxLargeIntValueType::CompareHeld(const void* H1, const void* H2) const {
    // A 64-bit difference cut to int can lose its value: 4294967296 against 0 would come out as 0.
    return Sign(Load<Int64>(H1), Load<Int64>(H2));
}
Word TcxLargeIntValueType::VariantTypeCode() const {
    return varInt64;
}

// --- BCD and time stamps ---------------------------------------------------

Integer TcxFMTBcdValueType::CellSize() const {
    return sizeof(TBcd);
}
void TcxFMTBcdValueType::CellToVariant(const void* Cell, Variant& V) const {
    // The variant carries a double, so digits beyond its precision are lost on this path.
    V = Variant(BcdToDouble(Load<TBcd>(Cell)));
}
void TcxFMTBcdValueType::CellToText(const void* Cell, AnsiString& Text) const {
    // Formats the BCD itself, not the variant, and so keeps digits that a double cannot hold.
    Text = BcdToStr(Load<TBcd>(Cell));
}
void TcxFMTBcdValueType::VariantToCell(void* Cell, const Variant& V) const {
    Store(Cell, VarToBcd(V));
}
int TcxFMTBcdValueType::CompareHeld(const void* H1, const void* H2) const {
    // Compared as BCD, so two values that would round to the same double still differ.
    return BcdCompare(Load<TBcd>(H1), Load<TBcd>(H2));
}
Word TcxFMTBcdValueType::VariantTypeCode() const {
    // The code comes from a call, not from a constant like those of the built-in variant types.
    return VarFMTBcd();
}

Integer TcxSQLTimeStampValueType::CellSize() const {
    return sizeof(TSQLTimeStamp);
}
void TcxSQLTimeStampValueType::CellToVariant(const void* Cell, Variant& V) const {
    // Becomes a date variant, while the cell itself keeps the separate fields that CompareHeld
    // reads.
    V = Variant::MakeDate(SQLTimeStampToDateTime(Load<TSQLTimeStamp>(Cell)));
}
void TcxSQLTimeStampValueType::VariantToCell(void* Cell, const Variant& V) const {
    Store(Cell, VarToSQLTimeStamp(V));
}
int TcxSQLTimeStampValueType::CompareHeld(const void* H1, const void* H2) const {
    const TSQLTimeStamp A = Load<TSQLTimeStamp>(H1), B = Load<TSQLTimeStamp>(H2);
    // The first field that differs decides; the sign only, so that callers
    // comparing against -1 and 1 see the order.
    if (A.Year != B.Year) return Sign(A.Year, B.Year);
    // Each test is reached only when the larger units are equal, so 31 January comes before 1
    // February of the same year although its day is the larger one.
    if (A.Month != B.Month) return Sign(A.Month, B.Month);
    if (A.Day != B.Day) return Sign(A.Day, B.Day);
    if (A.Hour != B.Hour) return Sign(A.Hour, B.Hour);
    if (A.Minute != B.Minute) return Sign(A.Minute, B.Minute);
    if (A.Second != B.Second) return Sign(A.Second, B.Second);
    return Sign(A.Fractions, B.Fractions);
}
Word TcxSQLTimeStampValueType::VariantTypeCode() const {
    return VarSQLTimeStamp();
}

// --- variants --------------------------------------------------------------

int TcxVariantValueType::CompareCells(const void* Cell1, const void* Cell2) const {
    return CompareHeld(CellToHeld(Cell1), CellToHeld(Cell2));
}
void TcxVariantValueType::FreeCell(void* Cell) const {
    FreeHeapValue<Variant>(Cell);
}
Integer TcxVariantValueType::CellSize() const {
    return sizeof(void*);
}
void TcxVariantValueType::CellToVariant(const void* Cell, Variant& V) const {
    HeldToVariant(CellToHeld(Cell), V);
}
void TcxVariantValueType::VariantToCell(void* Cell, const Variant& V) const {
    // Stores a copy, and the cell's variant takes whatever type V has, with no conversion.
    HeapValueForWrite<Variant>(Cell) = V;
}
int TcxVariantValueType::CompareHeld(const void* Held1, const void* Held2) const {
    bool Decided;
    int R = CompareAbsent(Held1, Held2, Decided);
    // A cell never written comes before one that holds Null, although both read back as Null.
    if (Decided) return R;
    return CompareVariants(*static_cast<const Variant*>(Held1), *static_cast<const Variant*>(Held2));
}
void TcxVariantValueType::HeldToVariant(const void* Held, Variant& V) const {
    HeldValueToVariant<Variant>(Held, V);
}
Word TcxVariantValueType::VariantTypeCode() const {
    return varVariant;
}
const void* TcxVariantValueType::CellToHeld(const void* Cell) const {
    return HeapValue<const void>(Cell);
}

// --- objects ---------------------------------------------------------------

int TcxObjectValueType::CompareCells(const void* Cell1, const void* Cell2) const {
    // The cell holds the object pointer itself, with no mark, so it is passed on as it is.
    return CompareHeld(Cell1, Cell2);
}
void TcxObjectValueType::FreeCell(void* Cell) const {
    TObject* Obj = Load<TObject*>(Cell);
    // The cell is cleared before the object is freed, so code that runs during Free and looks at
    // this cell finds null, not a dying object.
    Store<TObject*>(Cell, nullptr);
    if (Obj) Obj->Free();
}
Integer TcxObjectValueType::CellSize() const {
    return sizeof(void*);
}
void TcxObjectValueType::CellToVariant(const void* Cell, Variant& V) const {
    // The pointer travels as an integer, so the variant neither owns the object nor keeps it
    // alive.
    V = Variant(static_cast<long long>(Load<std::intptr_t>(Cell)));
}
// Objects are not streamed: an address means nothing to a later reader. Reading and writing both
// skip the cell, which keeps the stream in step for the values around it.
void TcxObjectValueType::ReadCell(void*, TStream*) const {}
void TcxObjectValueType::VariantToCell(void* Cell, const Variant& V) const {
    // Only the pointer is replaced. The former object is not freed here; that happens in FreeCell,
    // which must run first if the cell owns one.
    Store(Cell, static_cast<std::intptr_t>(V.AsInt64()));
}
void TcxObjectValueType::WriteCell(const void*, TStream*) const {}
int TcxObjectValueType::CompareHeld(const void* H1, const void* H2) const {
    // Orders by address: 0 means the same object, and the order says nothing about the contents.
    return Sign(Load<std::intptr_t>(H1), Load<std::intptr_t>(H2));
}
Word TcxObjectValueType::VariantTypeCode() const {
    return varInt64;
}

// --- registry --------------------------------------------------------------

TcxValueTypeClassList::TcxValueTypeClassList() {
    // The built-in types are entered in this order, and classes registered later follow them.
    for (TcxValueTypeClass C :
         {cxValueTypeClass<TcxStringValueType>(), cxValueTypeClass<TcxWideStringValueType>(),
          cxValueTypeClass<TcxSmallintValueType>(), cxValueTypeClass<TcxIntegerValueType>(),
          cxValueTypeClass<TcxWordValueType>(), cxValueTypeClass<TcxBooleanValueType>(),
          cxValueTypeClass<TcxFloatValueType>(), cxValueTypeClass<TcxCurrencyValueType>(),
          cxValueTypeClass<TcxDateTimeValueType>(), cxValueTypeClass<TcxLargeIntValueType>(),
          cxValueTypeClass<TcxFMTBcdValueType>(), cxValueTypeClass<TcxSQLTimeStampValueType>(),
          cxValueTypeClass<TcxVariantValueType>(), cxValueTypeClass<TcxObjectValueType>()})
        RegisterClass(C);
}

void TcxValueTypeClassList::RegisterClass(TcxValueTypeClass AClass) {
    // A class is listed once however often it is registered, so a single UnregisterClass removes
    // it.
    if (std::find(FItems.begin(), FItems.end(), AClass) == FItems.end()) FItems.push_back(AClass);
}

void TcxValueTypeClassList::UnregisterClass(TcxValueTypeClass AClass) {
    // Removing a class that is not listed changes nothing.
    FItems.erase(std::remove(FItems.begin(), FItems.end(), AClass), FItems.end());
}

TcxValueTypeClassList& cxValueTypeClassList() {
    // Built on the first call, so registrations made during static initialization of other units
    // already find a complete list.
    static TcxValueTypeClassList List;
    return List;
}
