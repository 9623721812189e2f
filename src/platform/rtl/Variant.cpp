// Variant storage, type tests, conversions and the custom type registry.
// Arrays are in VariantArray.cpp, operations and comparisons in
// VariantArith.cpp.
#include "platform/rtl/Variant.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/VariantFmtBcd.h"
#include "platform/rtl/VariantInternal.h"
#include "platform/rtl/VariantSqlTimeStamp.h"

#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

TNullCompareRule NullEqualityRule = ncrLoose;
TNullCompareRule NullMagnitudeRule = ncrLoose;
// While true, converting Null to another type raises in NullToDefault; while false, Null converts
// to 0, false or empty text.
bool NullStrictConvert = true;
// What VarToStr and VarToWideStr give for Null. They test for Null before converting, so
// NullStrictConvert has no effect on them.
AnsiString NullAsStringValue;

// The code a missing optional parameter carries.
const Variant EmptyParam = Variant::MakeError(static_cast<Integer>(0x80020004u));

// ---------------------------------------------------------------------------
// Errors

void VarCastError() {
    throw EVariantTypeCastError("Invalid variant type conversion");
}

void VarCastError(TVarType Source, TVarType Dest) {
    AnsiString S = VarTypeAsText(Source), D = VarTypeAsText(Dest);
    throw EVariantTypeCastError("Could not convert variant of type (%s) into type (%s)", {S, D});
}

void VarInvalidOp() {
    throw EVariantInvalidOpError("Invalid variant operation");
}
void VarInvalidNullOp() {
    throw EVariantInvalidNullOpError("Invalid NULL variant operation");
}
void VarOverflowError() {
    throw EVariantOverflowError("Variant overflow");
}
void VarBadIndexError() {
    throw EVariantBadIndexError("Variant or safe array index out of bounds");
}
void VarNotArrayError() {
    throw EVariantNotAnArrayError("Variant is not an array");
}
void VarInvalidArgError() {
    throw EVariantInvalidArgError("Invalid argument");
}
void VarArrayLockedError() {
    throw EVariantArrayLockedError("Variant or safe array is locked");
}

namespace {

[[noreturn]] void VarBadTypeError() {
    throw EVariantBadVarTypeError("Invalid variant type");
}

// ---------------------------------------------------------------------------
// Custom type registry: one slot per code from varFirstCustom to varTypeMask.

constexpr size_t CustomSlots = varTypeMask - varFirstCustom + 1;

// Slots are atomic so that lookups need no lock; Lock only serialises registering and removal. The
// registry does not own the types it points to.
struct TCustomRegistry {
    std::array<std::atomic<TCustomVariantType*>, CustomSlots> Slots{};
    std::mutex Lock;
};

// A local static lets custom types that are themselves static objects register in whatever order
// they are constructed. Being complete before such an object's constructor ends, it is also
// destroyed after that object.
TCustomRegistry& Registry() {
    static TCustomRegistry R;
    return R;
}

// Flag bits are not removed here. Callers mask them off or test varArray separately.
bool IsCustomCode(TVarType T) {
    return T >= varFirstCustom && T <= varTypeMask;
}

} // namespace

// Returns null for a standard code and for a custom code nobody registered. The acquire load pairs
// with the release store in the constructor, so a type found here has its FVarType set.
TCustomVariantType* FindCustomVariantType(TVarType AVarType) {
    // The array flag is lost here, so a caller that must tell an array from a single custom value
    // has to test varArray itself, as VarIsClear and VarIsCustom do.
    AVarType &= varTypeMask;
    if (!IsCustomCode(AVarType)) return nullptr;
    TCustomVariantType* T = Registry().Slots[AVarType - varFirstCustom].load(std::memory_order_acquire);
    if (T) return T;
    // The built-in types register on first use, also when first met by code.
    if (AVarType == varFMTBcdType)
        VarFMTBcd();
    else if (AVarType == varSQLTimeStampType)
        VarSQLTimeStamp();
    else
        return nullptr;
    // The calls above matter for the registration they cause, so the slot is read again.
    return Registry().Slots[AVarType - varFirstCustom].load(std::memory_order_acquire);
}

bool FindCustomVariantType(TVarType AVarType, TCustomVariantType*& CustomVariantType) {
    CustomVariantType = FindCustomVariantType(AVarType);
    return CustomVariantType != nullptr;
}

// Registers the built-in types first, since a search by name cannot find a type that has not yet
// been used. Slots are walked in code order, so with equal names the lowest code wins.
bool FindCustomVariantType(const AnsiString& TypeName, TCustomVariantType*& CustomVariantType) {
    VarFMTBcd();
    VarSQLTimeStamp();
    for (auto& Slot : Registry().Slots) {
        TCustomVariantType* T = Slot.load(std::memory_order_acquire);
        if (T && SameText(T->GetTypeName(), TypeName)) {
            CustomVariantType = T;
            return true;
        }
    }
    CustomVariantType = nullptr;
    return false;
}

// Zero asks for the first free code; another value asks for exactly that code. The lock is held
// from the search to the store, so two types constructed at once cannot take the same slot.
TCustomVariantType::TCustomVariantType(TVarType RequestedVarType) {
    TCustomRegistry& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    if (RequestedVarType == 0) {
        // The first codes are kept for the types with fixed codes.
        for (TVarType T = varSQLTimeStampType + 1; T <= varTypeMask; ++T)
            if (!R.Slots[T - varFirstCustom].load()) {
                RequestedVarType = T;
                break;
            }
        // Zero is not a custom code, so it still being zero means that the loop found no free
        // slot.
        if (RequestedVarType == 0) throw EVariantError("Too many custom variant types have been registered");
    }
    if (!IsCustomCode(RequestedVarType)) VarBadTypeError();
    TCustomVariantType* Holder = R.Slots[RequestedVarType - varFirstCustom].load();
    if (Holder)
        throw EVariantError("Custom variant type ($%s) already used by %s",
                            {IntToHex(static_cast<Integer>(RequestedVarType), 4), Holder->ClassName()});
    FVarType = RequestedVarType;
    // Storing comes last: a constructor that throws above leaves the registry as it was, which
    // matters because the destructor does not run for it.
    R.Slots[RequestedVarType - varFirstCustom].store(this, std::memory_order_release);
}

// Variants holding this type should be gone by now, because ReleaseValue and CopyFrom need the
// registered object to free or copy their data.
TCustomVariantType::~TCustomVariantType() {
    TCustomRegistry& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    TCustomVariantType* Self = this;
    // Clears the slot only if it still holds this object.
    R.Slots[FVarType - varFirstCustom].compare_exchange_strong(Self, nullptr);
}

// A custom type without its own test is never taken for clear by VarIsClear.
bool TCustomVariantType::IsClear(const Variant&) const {
    return false;
}

// The defaults for Cast and CastTo refuse each conversion; a type overrides the directions it
// supports. Cast makes a value of this type, and CastTo turns one into another type.
Variant TCustomVariantType::Cast(const Variant& Source) const {
    RaiseCastError(VarType(Source), FVarType);
}

Variant TCustomVariantType::CastTo(const Variant&, TVarType AVarType) const {
    RaiseCastError(FVarType, AVarType);
}

// By default both promotions name this type's own code, whatever the other operand and the
// operator are.
bool TCustomVariantType::RightPromotion(const Variant&, TVarOp, TVarType& RequiredVarType) const {
    RequiredVarType = FVarType;
    return true;
}

bool TCustomVariantType::LeftPromotion(const Variant&, TVarOp, TVarType& RequiredVarType) const {
    RequiredVarType = FVarType;
    return true;
}

// A type that does not override the operators and Compare raises an invalid operation error for
// them.
Variant TCustomVariantType::BinaryOp(const Variant&, const Variant&, TVarOp) const {
    VarInvalidOp();
}
Variant TCustomVariantType::UnaryOp(const Variant&, TVarOp) const {
    VarInvalidOp();
}
TVarCompareResult TCustomVariantType::Compare(const Variant&, const Variant&) const {
    VarInvalidOp();
}

void TCustomVariantType::RaiseCastError(TVarType Source, TVarType Dest) const {
    VarCastError(Source, Dest);
}

// ---------------------------------------------------------------------------
// Storage

// Copies and moves take the value through FInt64, which must cover every
// member of the union.
static_assert(sizeof(void*) <= sizeof(Int64) && sizeof(Double) <= sizeof(Int64));

Variant::Variant(unsigned long V) : Variant(static_cast<unsigned long long>(V)) {}

// There is no unsigned 64-bit kind, so 9223372036854775808 and above raise instead of turning
// negative.
Variant::Variant(unsigned long long V) : FVType(varInt64), FInt64(0) {
    if (V > static_cast<unsigned long long>(std::numeric_limits<Int64>::max())) VarOverflowError();
    FInt64 = static_cast<Int64>(V);
}

// In this and the other text constructors the type is set before the allocation. That does no harm
// if new throws, because the destructor does not run for an object whose constructor failed.
Variant::Variant(char V) : FVType(varString) {
    FString = new AnsiString(1, V);
}
Variant::Variant(char16_t V) : FVType(varOleStr) {
    FOleStr = new WideString(1, V);
}
// A null pointer gives an empty string, not the Null variant.
Variant::Variant(const char* V) : FVType(varString) {
    FString = new AnsiString(V ? V : "");
}
Variant::Variant(const AnsiString& V) : FVType(varString) {
    FString = new AnsiString(V);
}
Variant::Variant(AnsiString&& V) : FVType(varString) {
    FString = new AnsiString(std::move(V));
}
Variant::Variant(const char16_t* V) : FVType(varOleStr) {
    FOleStr = new WideString(V ? V : u"");
}
Variant::Variant(const WideString& V) : FVType(varOleStr) {
    FOleStr = new WideString(V);
}
Variant::Variant(WideString&& V) : FVType(varOleStr) {
    FOleStr = new WideString(std::move(V));
}
// The scaled integer is taken as it is, so no rounding takes place; Currency::FromRaw turns it
// back.
Variant::Variant(const Currency& V) : FVType(varCurrency), FInt64(V.GetRaw()) {}

Variant::Variant(const Variant& Other) : FVType(varEmpty), FInt64(0) {
    CopyFrom(Other);
}

// The source becomes Empty, so that a string, array or custom payload has one owner and is freed
// once.
Variant::Variant(Variant&& Other) noexcept : FVType(Other.FVType), FInt64(Other.FInt64) {
    Other.FVType = varEmpty;
    Other.FInt64 = 0;
}

// The copy is made before the old value is released. If copying throws, this variant keeps its
// value, and Other may be an element of the array that this variant is about to drop.
Variant& Variant::operator=(const Variant& Other) {
    if (this == &Other) return *this;
    Variant Copy(Other);
    return *this = std::move(Copy);
}

// Not noexcept, unlike the move constructor: a locked array may not be replaced. The lock is
// tested before anything changes, so both variants keep their values when it raises.
Variant& Variant::operator=(Variant&& Other) {
    if (this == &Other) return *this;
    if ((FVType & varArray) && FArray->LockCount > 0) VarArrayLockedError();
    ReleaseValue();
    FVType = Other.FVType;
    FInt64 = Other.FInt64;
    Other.FVType = varEmpty;
    Other.FInt64 = 0;
    return *this;
}

Variant::~Variant() {
    ReleaseValue();
}

// Leaves the variant Empty, so a second call frees nothing. It does not look at the array lock;
// the assignment operator does that before calling.
void Variant::ReleaseValue() noexcept {
    // An array's code combines the flag with an element type, so it is tested as a bit, while the
    // other kinds are compared whole.
    if (FVType & varArray)
        delete FArray;
    else if (FVType == varString)
        delete FString;
    else if (FVType == varOleStr)
        delete FOleStr;
    else if (IsCustomCode(FVType)) {
        if (TCustomVariantType* T = FindCustomVariantType(FVType)) T->FreeData(FPointer);
    }
    FVType = varEmpty;
    FInt64 = 0;
}

void Variant::CopyFrom(const Variant& Other) {
    // Requires: this is Empty.
    if (Other.FVType & varArray) {
        auto* Data = new TVarArrayData(*Other.FArray);
        // Locks belong to the original's data. A copy that kept the count could not be assigned
        // to, as no one would unlock it.
        Data->LockCount = 0;
        FArray = Data;
    } else if (Other.FVType == varString)
        FString = new AnsiString(*Other.FString);
    else if (Other.FVType == varOleStr)
        FOleStr = new WideString(*Other.FOleStr);
    else if (IsCustomCode(Other.FVType)) {
        TCustomVariantType* T = FindCustomVariantType(Other.FVType);
        if (!T) VarBadTypeError();
        // The custom type decides how its data is duplicated; copying the pointer alone would make
        // two variants free the same data.
        FPointer = T->CopyData(Other.FPointer);
    } else
        FInt64 = Other.FInt64;
    // The type is set last. If an allocation or CopyData throws above, the variant still counts as
    // Empty and owns nothing.
    FVType = Other.FVType;
}

// The variant takes over Data and later hands it to the type's FreeData, so the caller must not
// free it.
Variant Variant::MakeCustom(TVarType AVarType, void* Data) {
    Variant V;
    V.FVType = AVarType;
    V.FPointer = Data;
    return V;
}

Variant Variant::MakeError(Integer Code) {
    Variant V;
    V.FVType = varError;
    V.FError = Code;
    return V;
}

// A date shares the Double's storage, so changing the type code is all it takes.
Variant Variant::MakeDate(TDateTime Value) {
    Variant V(Value);
    V.FVType = varDate;
    return V;
}

// Scaled is the value times Currency::Scale: with four decimals, 12345 stands for 1.2345.
Variant Variant::MakeCurrencyRaw(Int64 Scaled) {
    Variant V(Scaled);
    V.FVType = varCurrency;
    return V;
}

// Null and Empty are different kinds. Conversions read Empty as 0, false or empty text, but refuse
// Null while NullStrictConvert is set.
Variant Null() {
    return TVariantAccess::MakeBare(varNull);
}

Variant Unassigned() {
    return Variant();
}

// ---------------------------------------------------------------------------
// Type tests

TVarType VarType(const Variant& V) {
    return V.GetVType();
}
// Compares the whole code, flags included, so an array of Integer is not varInteger.
bool VarIsType(const Variant& V, TVarType AVarType) {
    return V.GetVType() == AVarType;
}
bool VarIsType(const Variant& V, std::initializer_list<TVarType> Types) {
    for (TVarType T : Types)
        if (V.GetVType() == T) return true;
    return false;
}
bool VarIsNull(const Variant& V) {
    return V.GetVType() == varNull;
}
bool VarIsEmpty(const Variant& V) {
    return V.GetVType() == varEmpty;
}
// Null does not count as clear; besides Empty, only a custom value whose type says so does.
bool VarIsClear(const Variant& V) {
    if (V.GetVType() == varEmpty) return true;
    TCustomVariantType* T = FindCustomVariantType(V.GetVType());
    return T && !(V.GetVType() & varArray) && T->IsClear(V);
}
bool VarIsArray(const Variant& V) {
    return (V.GetVType() & varArray) != 0;
}
bool VarIsStr(const Variant& V) {
    TVarType T = V.GetVType();
    return T == varString || T == varOleStr || T == varStrArg;
}
// Boolean counts as ordinal, which agrees with VarOrdinalValue giving it a number.
bool VarIsOrdinal(const Variant& V) {
    switch (V.GetVType()) {
    case varSmallint:
    case varInteger:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}
// Currency counts as a float although it is stored as a scaled integer. A date does not, so
// VarIsNumeric is false for it even though it converts to a number.
bool VarIsFloat(const Variant& V) {
    TVarType T = V.GetVType();
    return T == varSingle || T == varDouble || T == varCurrency;
}
bool VarIsNumeric(const Variant& V) {
    return VarIsOrdinal(V) || VarIsFloat(V);
}
bool VarIsCustom(const Variant& V) {
    return !(V.GetVType() & varArray) && FindCustomVariantType(V.GetVType()) != nullptr;
}

// Text elements can only be varOleStr; varString is not accepted, and neither are custom codes.
bool VarTypeIsValidArrayType(TVarType AVarType) {
    switch (AVarType) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varOleStr:
    case varBoolean:
    case varVariant:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

// The table is indexed by the code itself, so its order must not change: "$000F" fills the gap at
// 15 to keep ShortInt at 16 and Byte at 17.
AnsiString VarTypeAsText(TVarType AVarType) {
    static const char* const Names[] = {"Empty",    "Null",     "Smallint", "Integer",  "Single",   "Double",
                                        "Currency", "Date",     "OleStr",   "Dispatch", "Error",    "Boolean",
                                        "Variant",  "Unknown",  "Decimal",  "$000F",    "ShortInt", "Byte",
                                        "Word",     "LongWord", "Int64"};
    TVarType Base = AVarType & varTypeMask;
    AnsiString Result;
    if (Base < sizeof(Names) / sizeof(Names[0]))
        Result = Names[Base];
    else if (Base == varString)
        Result = "String";
    else if (Base == varAny)
        Result = "Any";
    else if (Base == varStrArg)
        Result = "StrArg";
    else if (TCustomVariantType* T = FindCustomVariantType(Base))
        Result = T->GetTypeName();
    else
        Result = "$" + IntToHex(static_cast<Integer>(Base), 4);
    // The flags go in front one after the other, so an Integer code with both reads "ByRef Array
    // Integer".
    if (AVarType & varArray) Result = "Array " + Result;
    if (AVarType & varByRef) Result = "ByRef " + Result;
    return Result;
}

// ---------------------------------------------------------------------------
// Conversions

namespace {

// A value that has no conversion at all: arrays and the interface and error
// kinds.
[[noreturn]] void NoConversion(TVarType Source, TVarType Dest) {
    VarCastError(Source, Dest);
}

// Source is a custom value: its type converts it to Dest (a standard code).
Variant CustomTo(const Variant& V, TVarType Dest) {
    TCustomVariantType* T = FindCustomVariantType(V.GetVType());
    Variant R = T->CastTo(V, Dest);
    // A different standard kind is let through, because the caller converts the result once more.
    // A custom result is refused, otherwise the converters could call each other without end.
    if (R.GetVType() != Dest && IsCustomCode(R.GetVType())) VarCastError(V.GetVType(), Dest);
    return R;
}

// Either raises or returns true, after which the caller supplies the zero value of its own type.
bool NullToDefault(TVarType Dest) {
    if (NullStrictConvert) VarCastError(varNull, Dest);
    return true;
}

Int64 RoundToInt64(Extended X, Int64 Lo, Int64 Hi) {
    // Half to even, like the floating-point unit; NaN and values outside the
    // target's range overflow.
    if (std::isnan(X) || X < static_cast<Extended>(Lo) - 0.5L || X > static_cast<Extended>(Hi) + 0.5L)
        VarOverflowError();
    // The range is tested again because rounding can leave it: for a Byte, 255.4 gives 255, but
    // 255.5 passes the first test and rounds to 256, which overflows. Halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
    Extended R = std::nearbyint(X);
    if (R < static_cast<Extended>(Lo) || R > static_cast<Extended>(Hi)) VarOverflowError();
    return static_cast<Int64>(R);
}

// Text to number: an integer first (so large Int64 values stay exact), then
// a float.
bool TextToNumber(const AnsiString& S, Extended& Value, bool& IsInteger, Int64& IntValue) {
    if (TryStrToInt64(S, IntValue)) {
        IsInteger = true;
        Value = static_cast<Extended>(IntValue);
        return true;
    }
    IsInteger = false;
    return TryStrToFloat(S, Value);
}

// Only for varString and varOleStr. A wide character outside the code page becomes '?'.
AnsiString TextOf(const Variant& V) {
    return V.GetVType() == varOleStr ? WideToAnsi(TVariantAccess::OleStr(V)) : TVariantAccess::Str(V);
}

} // namespace

// The strict reader has the first say. Otherwise two or three leading numbers are taken as the
// date and the text after them as the time.
bool TryVarTextToDate(const AnsiString& S, TDateTime& Value) {
    if (TryStrToDateTime(S, Value)) return true;
    // Variant text is read more freely than StrToDateTime reads: the numbers
    // of the date may be separated by blanks, '/', '-', '.' or ',' whatever
    // DateSeparator is ("24 12 2009"), and a four-digit first number starts
    // a year-month-day date ("2009-12-24 10:30").
    auto IsSep = [](char C) { return C == ' ' || C == '/' || C == '-' || C == '.' || C == ',' || C == '\t'; };
    auto IsDigit = [](char C) { return C >= '0' && C <= '9'; };
    size_t I = 0;
    while (I < S.size() && S[I] == ' ')
        ++I;
    std::vector<AnsiString> Numbers;
    // Marks the end of the last number accepted for the date. Separators skipped after it are
    // given back to Rest, which is how the blank before a time survives: "24 12 10:30" leaves "
    // 10:30".
    size_t LastEnd = I;
    while (Numbers.size() < 3 && I < S.size() && IsDigit(S[I])) {
        size_t Start = I;
        while (I < S.size() && IsDigit(S[I]))
            ++I;
        // A number followed by the time separator starts the time.
        if (I < S.size() && (S[I] == ':' || S[I] == FormatSettings.TimeSeparator)) break;
        Numbers.push_back(S.substr(Start, I - Start));
        LastEnd = I;
        while (I < S.size() && IsSep(S[I]))
            ++I;
        if (I >= S.size() || !IsDigit(S[I])) break;
    }
    I = LastEnd;
    if (Numbers.size() < 2) return false;
    AnsiString Rest = S.substr(I);
    // Only a blank may follow the date, so "24.12.2009x" is refused.
    if (!Rest.empty() && Rest[0] != ' ') return false;
    if (Numbers.size() == 3 && Numbers[0].size() == 4) {
        TDateTime Date, Time = 0;
        Integer Y, M, D;
        if (!TryStrToInt(Numbers[0], Y) || !TryStrToInt(Numbers[1], M) || !TryStrToInt(Numbers[2], D))
            return false;
        // The ranges are tested before the casts to Word, because a month of 65537 would wrap
        // round to 1. Days that a given month lacks are left to TryEncodeDate.
        if (Y < 1 || Y > 9999 || M < 1 || M > 12 || D < 1 || D > 31) return false;
        if (!TryEncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D), Date))
            return false;
        AnsiString TimeText = Trim(Rest);
        if (!TimeText.empty() && !TryStrToTime(TimeText, Time)) return false;
        // Before 1899-12-30 the day number is negative and the time still counts away from zero:
        // 06:00 on 1899-12-29 is -1.25, so the time is subtracted.
        Value = Date >= 0 ? Date + Time : Date - Time;
        return true;
    }
    // Which number is the day and which the month stays with TryStrToDateTime. The numbers are
    // only joined again with the separator it expects, so "24 12 2009" becomes "24/12/2009" when
    // that is '/'.
    AnsiString Rebuilt = Numbers[0];
    for (size_t K = 1; K < Numbers.size(); ++K)
        Rebuilt += FormatSettings.DateSeparator + Numbers[K];
    return TryStrToDateTime(Rebuilt + Rest, Value);
}

// For ordinal kinds only: another kind gives 0 without an error, so callers select the type first.
Int64 VarOrdinalValue(const Variant& V) {
    switch (V.GetVType()) {
    case varSmallint:
        return TVariantAccess::Small(V);
    case varInteger:
        return TVariantAccess::Int(V);
    case varShortInt:
        return TVariantAccess::Short(V);
    case varByte:
        return TVariantAccess::Byt(V);
    case varWord:
        return TVariantAccess::Wrd(V);
    case varLongWord:
        return TVariantAccess::LongW(V);
    case varInt64:
        return TVariantAccess::I64(V);
    case varBoolean:
        // True is -1, as in COM's VARIANT_BOOL, where all bits are set.
        return TVariantAccess::Bool(V) ? -1 : 0;
    default:
        return 0;
    }
}

// Lo and Hi are the limits of the target type, while Dest only names it in errors. Fractions round
// through RoundToInt64, and a result out of range raises instead of being cut off.
Int64 VarToInt64Checked(const Variant& V, TVarType Dest, Int64 Lo, Int64 Hi) {
    TVarType T = V.GetVType();
    Int64 Result = 0;
    switch (T) {
    case varEmpty:
        return 0;
    case varNull:
        NullToDefault(Dest);
        return 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean:
        // True arrives as -1 and is subject to the range test below, so it overflows for the
        // unsigned targets.
        Result = VarOrdinalValue(V);
        break;
    case varSingle:
        return RoundToInt64(TVariantAccess::Sgl(V), Lo, Hi);
    case varDouble:
    case varDate:
        return RoundToInt64(TVariantAccess::Dbl(V), Lo, Hi);
    case varCurrency:
        Result = Currency::FromRaw(TVariantAccess::I64(V)).ToInt64();
        break;
    case varString:
    case varOleStr: {
        Extended X;
        bool IsInt;
        if (!TextToNumber(TextOf(V), X, IsInt, Result)) VarCastError(T, Dest);
        // Text such as "1e3" is no integer but reads as a float, giving 1000. Integer text goes on
        // to the range test below.
        if (!IsInt) return RoundToInt64(X, Lo, Hi);
        break;
    }
    default:
        // A custom value becomes an Int64 first and is then held to the target's range by the
        // second call.
        if (!(T & varArray) && IsCustomCode(T) && FindCustomVariantType(T))
            return VarToInt64Checked(CustomTo(V, varInt64), Dest, Lo, Hi);
        NoConversion(T, Dest);
    }
    if (Result < Lo || Result > Hi) VarOverflowError();
    return Result;
}

// Dest only names the target in errors; no range is tested here, which is left to AsSingle,
// AsDouble and AsCurrency. A date gives its day number, and True gives -1.
Extended VarToExtended(const Variant& V, TVarType Dest) {
    TVarType T = V.GetVType();
    switch (T) {
    case varEmpty:
        return 0;
    case varNull:
        NullToDefault(Dest);
        return 0;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean:
        return static_cast<Extended>(VarOrdinalValue(V));
    case varSingle:
        return TVariantAccess::Sgl(V);
    case varDouble:
    case varDate:
        return TVariantAccess::Dbl(V);
    case varCurrency:
        return Currency::FromRaw(TVariantAccess::I64(V)).ToExtended();
    case varString:
    case varOleStr: {
        Extended X;
        bool IsInt;
        Int64 I;
        if (!TextToNumber(TextOf(V), X, IsInt, I)) VarCastError(T, Dest);
        return X;
    }
    default:
        if (!(T & varArray) && IsCustomCode(T) && FindCustomVariantType(T))
            return VarToExtended(CustomTo(V, varDouble), Dest);
        NoConversion(T, Dest);
    }
}

// Numbers are true when they are not zero. Text has to be something TryStrToBool accepts,
// otherwise it raises a cast error.
bool VarToBooleanValue(const Variant& V) {
    TVarType T = V.GetVType();
    switch (T) {
    case varEmpty:
        return false;
    case varNull:
        NullToDefault(varBoolean);
        return false;
    case varBoolean:
        return TVariantAccess::Bool(V);
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return VarOrdinalValue(V) != 0;
    case varSingle:
        return TVariantAccess::Sgl(V) != 0;
    case varDouble:
    case varDate:
        return TVariantAccess::Dbl(V) != 0;
    case varCurrency:
        // The scaled integer is zero exactly when the amount is, so no conversion is needed.
        return TVariantAccess::I64(V) != 0;
    case varString:
    case varOleStr: {
        bool B;
        if (!TryStrToBool(TextOf(V), B)) VarCastError(T, varBoolean);
        return B;
    }
    default:
        if (!(T & varArray) && IsCustomCode(T) && FindCustomVariantType(T))
            return VarToBooleanValue(CustomTo(V, varBoolean));
        NoConversion(T, varBoolean);
    }
}

bool Variant::AsBoolean() const {
    return VarToBooleanValue(*this);
}
// The integer conversions differ only in the limits they pass. The checked call has already
// refused what does not fit, so the narrowing cast loses nothing.
ShortInt Variant::AsShortInt() const {
    return static_cast<ShortInt>(VarToInt64Checked(*this, varShortInt, -128, 127));
}
Byte Variant::AsByte() const {
    return static_cast<Byte>(VarToInt64Checked(*this, varByte, 0, 255));
}
SmallInt Variant::AsSmallInt() const {
    return static_cast<SmallInt>(VarToInt64Checked(*this, varSmallint, -32768, 32767));
}
Word Variant::AsWord() const {
    return static_cast<Word>(VarToInt64Checked(*this, varWord, 0, 65535));
}
Integer Variant::AsInteger() const {
    return static_cast<Integer>(VarToInt64Checked(*this, varInteger, std::numeric_limits<Integer>::min(),
                                                  std::numeric_limits<Integer>::max()));
}
LongWord Variant::AsLongWord() const {
    return static_cast<LongWord>(
        VarToInt64Checked(*this, varLongWord, 0, std::numeric_limits<LongWord>::max()));
}
Int64 Variant::AsInt64() const {
    return VarToInt64Checked(*this, varInt64, std::numeric_limits<Int64>::min(),
                             std::numeric_limits<Int64>::max());
}

Single Variant::AsSingle() const {
    if (FVType == varSingle) return FSingle;
    Extended X = VarToExtended(*this, varSingle);
    // Infinities and NaN pass through unchanged; only a finite number too large for the type
    // raises, such as 1e39 for a Single.
    if (std::isfinite(X) && std::fabs(X) > std::numeric_limits<Single>::max()) VarOverflowError();
    return static_cast<Single>(X);
}

Double Variant::AsDouble() const {
    if (FVType == varDouble || FVType == varDate) return FDouble;
    Extended X = VarToExtended(*this, varDouble);
    // Matters where Extended has a wider range than Double; where the two are the same type it
    // cannot trigger.
    if (std::isfinite(X) && std::fabs(X) > std::numeric_limits<Double>::max()) VarOverflowError();
    return static_cast<Double>(X);
}

Currency Variant::AsCurrency() const {
    switch (FVType) {
    case varCurrency:
        return Currency::FromRaw(FInt64);
    case varString:
    case varOleStr: {
        // Through the currency reader, so that four decimals stay exact.
        Currency C;
        if (TryStrToCurr(TextOf(*this), C)) return C;
        // Text the currency reader refuses is tried as a general number. Text that is no number
        // raises a cast error in this call, so the overflow below is about a number that does not
        // fit.
        Extended X = VarToExtended(*this, varCurrency);
        if (!TryFloatToCurr(X, C)) VarOverflowError();
        return C;
    }
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varBoolean: {
        Int64 I = VarOrdinalValue(*this);
        // Tested by division before the multiplication, as signed overflow is undefined in C++.
        // With a scale of 10000 the largest whole amount is 922337203685477.
        if (I > std::numeric_limits<Int64>::max() / Currency::Scale ||
            I < std::numeric_limits<Int64>::min() / Currency::Scale)
            VarOverflowError();
        return Currency::FromRaw(I * Currency::Scale);
    }
    default: {
        // The other kinds that end up here, such as Empty, Null, Double and Date, go through
        // Extended.
        if (!(FVType & varArray) && IsCustomCode(FVType) && FindCustomVariantType(FVType))
            return CustomTo(*this, varCurrency).AsCurrency();
        Extended X = VarToExtended(*this, varCurrency);
        Currency C;
        if (!TryFloatToCurr(X, C)) VarOverflowError();
        return C;
    }
    }
}

Variant::operator Currency() const {
    return AsCurrency();
}

// A number is taken as a day count from 1899-12-30, so 2 is 1900-01-01 and 1.5 is noon on
// 1899-12-31. Text goes through the freer date reader above.
TDateTime Variant::AsDateTime() const {
    switch (FVType) {
    case varDate:
    case varDouble:
        return FDouble;
    case varString:
    case varOleStr: {
        TDateTime D;
        if (!TryVarTextToDate(TextOf(*this), D)) VarCastError(FVType, varDate);
        return D;
    }
    default:
        if (!(FVType & varArray) && IsCustomCode(FVType) && FindCustomVariantType(FVType))
            return CustomTo(*this, varDate).AsDateTime();
        return static_cast<TDateTime>(VarToExtended(*this, varDate));
    }
}

AnsiString Variant::AsString() const {
    switch (FVType) {
    case varEmpty:
        return AnsiString();
    case varNull:
        NullToDefault(varString);
        return AnsiString();
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return IntToStr(VarOrdinalValue(*this));
    // Seven digits are all a Single holds; more would show its binary noise.
    case varSingle:
        return FloatToStrF(FSingle, ffGeneral, 7, 0);
    case varDouble:
        return FloatToStr(FDouble);
    case varCurrency:
        return CurrToStr(Currency::FromRaw(FInt64));
    case varDate:
        return DateTimeToStr(FDouble);
    case varBoolean:
        // The second argument asks for words, so True does not show as the -1 it has in numeric
        // conversions.
        return BoolToStr(FBoolean, true);
    case varString:
        return *FString;
    case varOleStr:
        return WideToAnsi(*FOleStr);
    default:
        if (!(FVType & varArray) && IsCustomCode(FVType) && FindCustomVariantType(FVType))
            return CustomTo(*this, varString).AsString();
        // Reached by arrays and by the interface and error kinds, which have no text form.
        NoConversion(FVType, varString);
    }
}

// Wide text is returned directly, because the way through AsString would lose characters the ANSI
// code page lacks. The other standard kinds are formatted there and widened afterwards.
WideString Variant::AsWideString() const {
    switch (FVType) {
    case varOleStr:
        return *FOleStr;
    case varNull:
        NullToDefault(varOleStr);
        return WideString();
    default:
        if (!(FVType & varArray) && IsCustomCode(FVType) && FindCustomVariantType(FVType))
            return CustomTo(*this, varOleStr).AsWideString();
        // These would fail in AsString too, but the error would then name varString as the target
        // instead of varOleStr.
        if ((FVType & varArray) || FVType == varDispatch || FVType == varUnknown || FVType == varError)
            NoConversion(FVType, varOleStr);
        return AnsiToWide(AsString());
    }
}

AnsiString VarToStr(const Variant& V) {
    if (VarIsNull(V)) return NullAsStringValue;
    return V.AsString();
}

AnsiString VarToStrDef(const Variant& V, const AnsiString& ADefault) {
    if (VarIsNull(V)) return ADefault;
    return V.AsString();
}

WideString VarToWideStr(const Variant& V) {
    if (VarIsNull(V)) return AnsiToWide(NullAsStringValue);
    return V.AsWideString();
}

WideString VarToWideStrDef(const Variant& V, const WideString& ADefault) {
    if (VarIsNull(V)) return ADefault;
    return V.AsWideString();
}

TDateTime VarToDateTime(const Variant& V) {
    return V.AsDateTime();
}

Variant VarFromDateTime(TDateTime DateTime) {
    return Variant::MakeDate(DateTime);
}

// A value that already has the type, or a request for varVariant, returns an unchanged copy.
// Otherwise arrays are refused on both sides, so an Integer array does not convert to a Double
// array.
Variant VarAsType(const Variant& V, TVarType AVarType) {
    TVarType Source = V.GetVType();
    if (Source == AVarType || AVarType == varVariant) return V;
    if ((AVarType & varArray) || (Source & varArray)) VarCastError(Source, AVarType);
    if (IsCustomCode(AVarType)) {
        TCustomVariantType* T = FindCustomVariantType(AVarType);
        if (!T) VarBadTypeError();
        if (Source == varNull) NullToDefault(AVarType);
        // When Null is allowed to convert, the custom type is given Empty in its place.
        Variant R = T->Cast(Source == varNull ? Variant() : V);
        // Guards against a Cast that returns some other kind, so the caller gets exactly the type
        // it asked for.
        if (R.GetVType() != AVarType) VarCastError(Source, AVarType);
        return R;
    }
    switch (AVarType) {
    case varEmpty:
        return Variant();
    // Every non-array value converts to Empty or Null; the old value is simply dropped.
    case varNull:
        return Null();
    case varSmallint:
        return Variant(V.AsSmallInt());
    case varInteger:
        return Variant(V.AsInteger());
    case varSingle:
        return Variant(V.AsSingle());
    case varDouble:
        return Variant(V.AsDouble());
    case varCurrency:
        return Variant(V.AsCurrency());
    case varDate:
        return VarFromDateTime(V.AsDateTime());
    case varOleStr:
        return Variant(V.AsWideString());
    case varBoolean:
        return Variant(V.AsBoolean());
    case varShortInt:
        return Variant(V.AsShortInt());
    case varByte:
        return Variant(V.AsByte());
    case varWord:
        return Variant(V.AsWord());
    case varLongWord:
        return Variant(V.AsLongWord());
    case varInt64:
        return Variant(V.AsInt64());
    case varString:
        return Variant(V.AsString());
    case varDispatch:
    case varUnknown:
    case varError:
    case varStrArg:
    case varAny:
        // Known codes that are no conversion target raise a cast error, while a code that names no
        // type raises the bad type error below.
        VarCastError(Source, AVarType);
    default:
        VarBadTypeError();
    }
}

void VarCast(Variant& Dest, const Variant& Source, TVarType AVarType) {
    // The conversion is complete before Dest is touched, so Dest may be the same variant as Source
    // and keeps its value if the conversion raises.
    Dest = VarAsType(Source, AVarType);
}

void VarClear(Variant& V) {
    // Goes through the move assignment, so clearing a locked array raises.
    V = Variant();
}

void VarCopy(Variant& Dest, const Variant& Source) {
    Dest = Source;
}

// ---------------------------------------------------------------------------
// Format's variant arguments: %s takes VarToStr, the number specifiers the
// numeric conversions; a value that does not convert makes Format report an
// incompatible argument.

namespace {

// The static object below installs the hook during start-up. Each function turns an Exception into
// a false result, so Format learns of a failed conversion from the return value; exceptions not
// derived from Exception pass through.
struct TFormatHookInstaller {
    TFormatHookInstaller() {
        TFormatVariantHook Hook;
        Hook.ToText = [](const Variant& V, AnsiString& Result) {
            try {
                // VarToStr gives NullAsStringValue for Null, where AsString could raise.
                Result = VarToStr(V);
                return true;
            } catch (const Exception&) {
                return false;
            }
        };
        Hook.ToInt64 = [](const Variant& V, Int64& Result) {
            try {
                // Fractions round here as in other integer conversions, so 2.5 gives 2. Null fails
                // while NullStrictConvert is set.
                Result = V.AsInt64();
                return true;
            } catch (const Exception&) {
                return false;
            }
        };
        Hook.ToExtended = [](const Variant& V, Extended& Result) {
            try {
                Result = VarToExtended(V, varDouble);
                return true;
            } catch (const Exception&) {
                return false;
            }
        };
        SetFormatVariantHook(Hook);
    }
} FormatHookInstaller;

} // namespace
