// Variant: the tagged value type that carries field values, editor values,
// filter operands and report expression results.
//
// A variant holds one value of a type given by its type code (VarType): the
// scalar codes below, strings (8-bit varString, wide varOleStr), arrays
// (varArray or'ed with the element type) and custom types registered through
// TCustomVariantType (codes above varString: the BCD and SQL time-stamp types
// live in VariantFmtBcd.h and VariantSqlTimeStamp.h).
//
// Conversion, comparison and arithmetic rules (one place, used by every
// caller):
// - Empty converts to 0, "" or False; Null raises a cast error when converted
//   to anything but a variant (NullStrictConvert), VarToStr gives "".
// - Text converts to numbers, dates and Booleans with the current format
//   settings; a text that does not read raises EVariantTypeCastError
//   "Could not convert variant of type (String) into type (Double)" (a
//   variant error, not the text readers' EConvertError, so that callers that
//   catch variant errors catch every failed conversion). A date text reads
//   with StrToDateTime, or with its numbers separated by blanks, '/', '-',
//   '.' or ',', or as year-month-day when the first number has four digits.
// - Arithmetic: Null in, Null out; Empty takes the other operand's type as its
//   zero; integer widths widen to Integer (Int64 for LongWord/Int64 or when the
//   result needs it); any float makes a Double; Currency stays Currency with
//   integers and Currency; Date +/- number stays a Date; a text meets a number
//   as a Double; two texts concatenate on + and are numbers otherwise.
// - Comparison: numbers by value across widths, dates by value, texts by byte
//   (code unit) order, a text against a number as numbers. Null follows
//   NullEqualityRule and NullMagnitudeRule (loose by default: Null equals only
//   Null and sorts before every other value).
#pragma once

#include "platform/rtl/Exceptions.h"

#include <initializer_list>
#include <vector>

using TVarType = Word;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varStrArg = 0x0048;
constexpr TVarType varString = 0x0100;
constexpr TVarType varAny = 0x0101;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;

// Custom variant types take codes from here up to varTypeMask. The BCD type is
// always varFirstCustom + 1 and the SQL time-stamp type varFirstCustom + 2, so
// that their codes do not depend on which is used first.
constexpr TVarType varFirstCustom = 0x010F;
constexpr TVarType varFMTBcdType = 0x0110;
constexpr TVarType varSQLTimeStampType = 0x0111;

// Operation codes of VarBinaryOp/VarUnaryOp and of the custom types.
using TVarOp = Integer;
constexpr TVarOp opAdd = 0;
constexpr TVarOp opSubtract = 1;
constexpr TVarOp opMultiply = 2;
constexpr TVarOp opDivide = 3;
constexpr TVarOp opIntDivide = 4;
constexpr TVarOp opModulus = 5;
constexpr TVarOp opShiftLeft = 6;
constexpr TVarOp opShiftRight = 7;
constexpr TVarOp opAnd = 8;
constexpr TVarOp opOr = 9;
constexpr TVarOp opXor = 10;
constexpr TVarOp opCompare = 11;
constexpr TVarOp opNegate = 12;
constexpr TVarOp opNot = 13;
constexpr TVarOp opCmpEQ = 14;
constexpr TVarOp opCmpNE = 15;
constexpr TVarOp opCmpLT = 16;
constexpr TVarOp opCmpLE = 17;
constexpr TVarOp opCmpGT = 18;
constexpr TVarOp opCmpGE = 19;

enum TVarCompareResult { crLessThan, crEqual, crGreaterThan };
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

// How comparisons treat Null: ncrError raises, ncrStrict makes every
// comparison with a Null false, ncrLoose lets Null equal Null only and sort
// before everything else.
enum TNullCompareRule { ncrError, ncrStrict, ncrLoose };

extern TNullCompareRule NullEqualityRule;  // ncrLoose
extern TNullCompareRule NullMagnitudeRule; // ncrLoose
// When true (the default), converting Null to a scalar raises; when false,
// Null converts like Empty.
extern bool NullStrictConvert;
// The text VarToStr gives for Null.
extern AnsiString NullAsStringValue;

// The variant error family. Catching EVariantError catches them all.
K_EXCEPTION(EVariantInvalidOpError, EVariantError);
K_EXCEPTION(EVariantInvalidNullOpError, EVariantInvalidOpError);
K_EXCEPTION(EVariantTypeCastError, EVariantError);
K_EXCEPTION(EVariantOverflowError, EVariantError);
K_EXCEPTION(EVariantInvalidArgError, EVariantError);
K_EXCEPTION(EVariantBadVarTypeError, EVariantError);
K_EXCEPTION(EVariantBadIndexError, EVariantError);
K_EXCEPTION(EVariantArrayLockedError, EVariantError);
K_EXCEPTION(EVariantNotAnArrayError, EVariantError);
K_EXCEPTION(EVariantArrayCreateError, EVariantError);

class TCustomVariantType;
struct TVarArrayData;

class Variant {
public:
    Variant() noexcept : FVType(varEmpty), FInt64(0) {}
    Variant(bool V) noexcept : FVType(varBoolean), FInt64(0) { FBoolean = V; }
    Variant(signed char V) noexcept : FVType(varShortInt), FInt64(0) { FShortInt = V; }
    Variant(unsigned char V) noexcept : FVType(varByte), FInt64(0) { FByte = V; }
    Variant(short V) noexcept : FVType(varSmallint), FInt64(0) { FSmallInt = V; }
    Variant(unsigned short V) noexcept : FVType(varWord), FInt64(0) { FWord = V; }
    Variant(int V) noexcept : FVType(varInteger), FInt64(0) { FInteger = V; }
    Variant(unsigned V) noexcept : FVType(varLongWord), FInt64(0) { FLongWord = V; }
    Variant(long V) noexcept : FVType(varInt64), FInt64(V) {}
    Variant(long long V) noexcept : FVType(varInt64), FInt64(V) {}
    // Values above the Int64 range raise EVariantOverflowError.
    Variant(unsigned long V);
    Variant(unsigned long long V);
    Variant(float V) noexcept : FVType(varSingle), FInt64(0) { FSingle = V; }
    Variant(double V) noexcept : FVType(varDouble), FDouble(V) {}
    Variant(long double V) noexcept : FVType(varDouble), FDouble(static_cast<double>(V)) {}
    // A character is a one-character text, as in the language's Char.
    Variant(char V);
    Variant(char16_t V);
    Variant(const char* V);
    Variant(char* V) : Variant(static_cast<const char*>(V)) {}
    Variant(const AnsiString& V);
    Variant(AnsiString&& V);
    Variant(const char16_t* V);
    Variant(char16_t* V) : Variant(static_cast<const char16_t*>(V)) {}
    Variant(const WideString& V);
    Variant(WideString&& V);
    Variant(const Currency& V);
    // No variant of a pointer: it would silently become a Boolean.
    Variant(std::nullptr_t) = delete;
    template <class T> Variant(T*) = delete;

    Variant(const Variant& Other);
    Variant(Variant&& Other) noexcept;
    Variant& operator=(const Variant& Other);
    // Assigning over a locked array raises EVariantArrayLockedError.
    Variant& operator=(Variant&& Other);
    ~Variant();

    // The type code (VarType).
    TVarType GetVType() const { return FVType; }

    // Conversions by the rules above; they raise EVariantError (or
    // EVariantTypeCastError, EVariantOverflowError) when the value does not
    // convert. The explicit operators let code read `Integer(V)`.
    bool AsBoolean() const;
    ShortInt AsShortInt() const;
    Byte AsByte() const;
    SmallInt AsSmallInt() const;
    Word AsWord() const;
    Integer AsInteger() const;
    LongWord AsLongWord() const;
    Int64 AsInt64() const;
    Single AsSingle() const;
    Double AsDouble() const;
    Currency AsCurrency() const;
    TDateTime AsDateTime() const;
    AnsiString AsString() const;
    WideString AsWideString() const;

    explicit operator bool() const { return AsBoolean(); }
    explicit operator signed char() const { return AsShortInt(); }
    explicit operator unsigned char() const { return AsByte(); }
    explicit operator short() const { return AsSmallInt(); }
    explicit operator unsigned short() const { return AsWord(); }
    explicit operator int() const { return AsInteger(); }
    explicit operator unsigned() const { return AsLongWord(); }
    explicit operator long() const { return AsInt64(); }
    explicit operator long long() const { return AsInt64(); }
    explicit operator float() const { return AsSingle(); }
    explicit operator double() const { return AsDouble(); }
    explicit operator long double() const { return AsDouble(); }
    explicit operator AnsiString() const { return AsString(); }
    explicit operator WideString() const { return AsWideString(); }
    explicit operator Currency() const;

    // Array elements (one-dimensional access by index; see VarArrayGet/Put for
    // several dimensions). Reading a varVariant array gives a copy of the
    // element; writing a typed array converts the value to the element type.
    // Indexes outside the bounds raise EVariantBadIndexError.
    Variant GetElement(Integer Index) const;
    void PutElement(Integer Index, const Variant& Value);

    class TElementRef {
    public:
        TElementRef(Variant& AArray, Integer AIndex) : FArray(AArray), FIndex(AIndex) {}
        TElementRef& operator=(const Variant& Value) {
            FArray.PutElement(FIndex, Value);
            return *this;
        }
        TElementRef& operator=(const TElementRef& Other) { return *this = Variant(Other); }
        operator Variant() const { return FArray.GetElement(FIndex); }

    private:
        Variant& FArray;
        Integer FIndex;
    };
    // A temporary array gives its element by value, so no reference outlives
    // it.
    TElementRef operator[](Integer Index) & { return TElementRef(*this, Index); }
    Variant operator[](Integer Index) const& { return GetElement(Index); }
    Variant operator[](Integer Index) && { return GetElement(Index); }

    // Raw access for custom variant types: the pointer a custom value keeps,
    // and the one way to make a custom value, which takes ownership of Data
    // (the type's FreeData releases it).
    // Requires: AVarType is a registered custom type and Data was made for it.
    void* GetVPointer() const { return FPointer; }
    static Variant MakeCustom(TVarType AVarType, void* Data);

    // Raw scalar access without conversion, for code that has checked
    // VarType (cells, streams): the caller guarantees the type.
    Int64 GetVInt64Raw() const { return FInt64; }                // varInt64, varCurrency (scaled by 10000)
    Double GetVDoubleRaw() const { return FDouble; }             // varDouble, varDate
    const AnsiString& GetVStringRaw() const { return *FString; } // varString
    // Hands the text of a varString value over to the caller, who frees it;
    // the variant becomes Empty.
    // Requires: the value is varString.
    AnsiString* ReleaseVStringRaw() noexcept {
        AnsiString* S = FString;
        FString = nullptr;
        FVType = varEmpty;
        return S;
    }
    const WideString& GetVOleStrRaw() const { return *FOleStr; } // varOleStr

    // Makes an error value (varError) with the given code (EmptyParam).
    static Variant MakeError(Integer Code);
    // Makes a date value (varDate).
    static Variant MakeDate(TDateTime Value);
    // Makes a Currency value from its count of ten-thousandths.
    static Variant MakeCurrencyRaw(Int64 Scaled);

private:
    friend struct TVariantAccess;
    void ReleaseValue() noexcept;
    void CopyFrom(const Variant& Other);

    TVarType FVType;
    union {
        SmallInt FSmallInt;
        Integer FInteger;
        Single FSingle;
        Double FDouble; // also varDate
        Boolean FBoolean;
        ShortInt FShortInt;
        Byte FByte;
        Word FWord;
        LongWord FLongWord;
        Int64 FInt64; // also varCurrency (scaled by 10000)
        Integer FError;
        AnsiString* FString;
        WideString* FOleStr;
        TVarArrayData* FArray;
        void* FPointer; // custom types
    };
};

// Factories and globals.
Variant Null();
Variant Unassigned();
extern const Variant EmptyParam; // an error variant meaning "parameter not given"

// Type tests.
TVarType VarType(const Variant& V);
bool VarIsType(const Variant& V, TVarType AVarType);
bool VarIsType(const Variant& V, std::initializer_list<TVarType> Types);
bool VarIsNull(const Variant& V);
bool VarIsEmpty(const Variant& V);
bool VarIsClear(const Variant& V);
bool VarIsArray(const Variant& V);
bool VarIsStr(const Variant& V);
bool VarIsOrdinal(const Variant& V); // integer widths and Boolean
bool VarIsFloat(const Variant& V);   // Single, Double, Currency
bool VarIsNumeric(const Variant& V); // ordinal or float
bool VarIsCustom(const Variant& V);
bool VarTypeIsValidArrayType(TVarType AVarType);
// "Integer", "Array Variant", the custom type's name, or "$0123" for a code
// nobody knows.
AnsiString VarTypeAsText(TVarType AVarType);

// Conversions.
AnsiString VarToStr(const Variant& V); // Null gives NullAsStringValue
AnsiString VarToStrDef(const Variant& V, const AnsiString& ADefault);
WideString VarToWideStr(const Variant& V);
WideString VarToWideStrDef(const Variant& V, const WideString& ADefault);
TDateTime VarToDateTime(const Variant& V);
Variant VarFromDateTime(TDateTime DateTime);
Variant VarAsType(const Variant& V, TVarType AVarType);
void VarCast(Variant& Dest, const Variant& Source, TVarType AVarType);
void VarClear(Variant& V);
void VarCopy(Variant& Dest, const Variant& Source);

// Comparison. VarSameValue: both Empty, both Null, or neither and equal.
// VarCompareValue: vrNotEqual when Empty or Null meets anything else.
bool VarSameValue(const Variant& A, const Variant& B);
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);

// Arrays. Bounds are pairs (low, high) per dimension; the element type is one
// of the scalar codes, varOleStr or varVariant. Dimensions count from 1.
Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType AVarType);
Variant VarArrayCreate(const std::vector<Integer>& Bounds, TVarType AVarType);
Variant VarArrayOf(std::initializer_list<Variant> Values); // 0..n-1 of varVariant
Variant VarArrayOf(const std::vector<Variant>& Values);
Integer VarArrayDimCount(const Variant& A); // 0 for a non-array
Integer VarArrayLowBound(const Variant& A, Integer Dim);
Integer VarArrayHighBound(const Variant& A, Integer Dim);
Variant VarArrayGet(const Variant& A, std::initializer_list<Integer> Indices);
void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<Integer> Indices);
// Changes the high bound of the last dimension, keeping the elements that
// remain inside; new elements are zero, empty text or Empty.
void VarArrayRedim(Variant& A, Integer HighBound);
// The element storage, contiguous in index order (first index fastest): the
// raw values for scalar element types (a Boolean takes 2 bytes: -1 or 0),
// Variant objects for varVariant and varOleStr arrays. While locked the array
// cannot be resized or cleared.
void* VarArrayLock(const Variant& A);
void VarArrayUnlock(const Variant& A);
bool VarArrayIsLocked(const Variant& A);

// Operations. VarBinaryOp takes opAdd..opXor, VarUnaryOp opNegate and opNot.
Variant VarBinaryOp(const Variant& Left, const Variant& Right, TVarOp Op);
Variant VarUnaryOp(const Variant& V, TVarOp Op);
// Compares for one of opCmpEQ..opCmpGE, with the Null rules.
bool VarCompareOp(const Variant& Left, const Variant& Right, TVarOp Op);

Variant operator+(const Variant& L, const Variant& R);
Variant operator-(const Variant& L, const Variant& R);
Variant operator*(const Variant& L, const Variant& R);
Variant operator/(const Variant& L, const Variant& R);
Variant operator%(const Variant& L, const Variant& R); // mod
Variant operator&(const Variant& L, const Variant& R); // and
Variant operator|(const Variant& L, const Variant& R); // or
Variant operator^(const Variant& L, const Variant& R); // xor
Variant operator-(const Variant& V);
Variant operator~(const Variant& V); // not
Variant& operator+=(Variant& L, const Variant& R);
Variant& operator-=(Variant& L, const Variant& R);
Variant& operator*=(Variant& L, const Variant& R);
Variant& operator/=(Variant& L, const Variant& R);
Variant VarIntDiv(const Variant& L, const Variant& R); // div
Variant VarMod(const Variant& L, const Variant& R);
Variant VarAnd(const Variant& L, const Variant& R);
Variant VarOr(const Variant& L, const Variant& R);
Variant VarXor(const Variant& L, const Variant& R);
Variant VarNot(const Variant& V);
Variant VarNeg(const Variant& V);

bool operator==(const Variant& L, const Variant& R);
bool operator!=(const Variant& L, const Variant& R);
bool operator<(const Variant& L, const Variant& R);
bool operator<=(const Variant& L, const Variant& R);
bool operator>(const Variant& L, const Variant& R);
bool operator>=(const Variant& L, const Variant& R);

// A custom variant type: registered for its code on construction and
// unregistered on destruction. It owns the data of its variants (Clear, Copy)
// and decides how they convert and combine with other values.
class TCustomVariantType : public TObject {
    K_CLASS(TCustomVariantType, TObject)
public:
    // Requires: RequestedVarType is 0 (take the next free code) or a free
    // code between varFirstCustom and varTypeMask.
    explicit TCustomVariantType(TVarType RequestedVarType = 0);
    ~TCustomVariantType() override;

    TVarType GetVarType() const { return FVarType; }
    virtual AnsiString GetTypeName() const = 0;

    // Storage of the data a value of this type points at (GetVPointer).
    virtual void FreeData(void* Data) const noexcept = 0;
    virtual void* CopyData(const void* Data) const = 0;
    // VarIsClear of a value of this type.
    virtual bool IsClear(const Variant& V) const;

    // Dest := Source (a value of another type) as this type. Default: cast
    // error.
    virtual Variant Cast(const Variant& Source) const;
    // Source (of this type) as the standard type AVarType. Default: cast
    // error.
    virtual Variant CastTo(const Variant& Source, TVarType AVarType) const;

    // Which type an operation of this type (on the left) with V (on the
    // right) works in: true and RequiredVarType set when V may take part.
    // Default: V is converted to this type.
    virtual bool RightPromotion(const Variant& V, TVarOp Op, TVarType& RequiredVarType) const;
    // The same with this type on the right and V on the left.
    virtual bool LeftPromotion(const Variant& V, TVarOp Op, TVarType& RequiredVarType) const;
    // Both operands are of this type. Defaults raise "Invalid variant
    // operation".
    virtual Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const;
    virtual Variant UnaryOp(const Variant& V, TVarOp Op) const;
    virtual TVarCompareResult Compare(const Variant& Left, const Variant& Right) const;

protected:
    // For Cast/BinaryOp implementations: the error raises of the family.
    [[noreturn]] void RaiseCastError(TVarType Source, TVarType Dest) const;

private:
    TVarType FVarType;
};

// The registered type of a code, or null.
TCustomVariantType* FindCustomVariantType(TVarType AVarType);
bool FindCustomVariantType(TVarType AVarType, TCustomVariantType*& CustomVariantType);
// By name, case-insensitive.
bool FindCustomVariantType(const AnsiString& TypeName, TCustomVariantType*& CustomVariantType);

// The raisers of the family, for code that converts variants by hand.
[[noreturn]] void VarCastError(); // "Invalid variant type conversion"
[[noreturn]] void VarCastError(TVarType Source, TVarType Dest);
[[noreturn]] void VarInvalidOp();
[[noreturn]] void VarInvalidNullOp();
[[noreturn]] void VarOverflowError();
[[noreturn]] void VarBadIndexError();
[[noreturn]] void VarNotArrayError();
[[noreturn]] void VarInvalidArgError();
[[noreturn]] void VarArrayLockedError();
