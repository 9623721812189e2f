// Variant arrays: creation, bounds, element access, redimensioning and the
// lock that hands out the element storage.
//
// Raw element layout (VarArrayLock of a scalar array), little-endian:
//   varShortInt, varByte          1 byte
//   varSmallint, varWord          2 bytes
//   varBoolean                    2 bytes, -1 (true) or 0 (false)
//   varInteger, varLongWord       4 bytes
//   varSingle                     4 bytes IEEE single
//   varDouble, varDate            8 bytes IEEE double
//   varCurrency                   8 bytes, count of ten-thousandths
//   varInt64                      8 bytes
// Elements follow each other with the first index varying fastest.
#include "platform/rtl/Currency.h"
#include "platform/rtl/Variant.h"
#include "platform/rtl/VariantInternal.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

[[noreturn]] void VarArrayCreateError() {
    throw EVariantArrayCreateError("Error creating variant or safe array");
}

// Arrays larger than this many bytes of element storage are refused rather
// than attempted.
constexpr Int64 MaxArrayBytes = Int64(1) << 31;

// Gives write access even through a const Variant, which is what lets VarArrayLock and
// VarArrayUnlock change the lock count of an array they receive as const.
TVarArrayData& ArrayOf(const Variant& A) {
    if (!VarIsArray(A)) VarNotArrayError();
    return *TVariantAccess::Array(A);
}

// The flat position of an element; raises for a wrong number of indexes or
// an index outside its bounds.
size_t FlatIndex(const TVarArrayData& D, const Integer* Indices, size_t Count) {
    if (Count != D.Bounds.size()) VarBadIndexError();
    // With bounds 0..2 and 1..4 the indexes (1, 3) have offsets 1 and 2. The stride is 1 for the
    // first dimension and 3 for the second, so the position is 1 + 2 * 3 = 7.
    Int64 Pos = 0, Stride = 1;
    for (size_t I = 0; I < Count; ++I) {
        const TVarArrayBound& B = D.Bounds[I];
        // Widened before subtracting, as an Integer index minus a negative low bound can leave the
        // 32-bit range.
        Int64 Offset = static_cast<Int64>(Indices[I]) - B.LowBound;
        if (Offset < 0 || Offset >= B.ElementCount) VarBadIndexError();
        Pos += Offset * Stride;
        Stride *= B.ElementCount;
    }
    return static_cast<size_t>(Pos);
}

// Rebuilds a variant of the element's own type from its bytes. P points into a byte buffer, so
// memcpy is used instead of a typed pointer, which would break C++ aliasing rules.
Variant ReadRaw(TVarType T, const Byte* P) {
    switch (T) {
    case varShortInt: {
        ShortInt V;
        std::memcpy(&V, P, 1);
        return Variant(V);
    }
    case varByte:
        return Variant(*P);
    case varSmallint: {
        SmallInt V;
        std::memcpy(&V, P, 2);
        return Variant(V);
    }
    case varWord: {
        Word V;
        std::memcpy(&V, P, 2);
        return Variant(V);
    }
    case varBoolean: {
        SmallInt V;
        std::memcpy(&V, P, 2);
        // Any non-zero pattern reads as True, so a 1 written through the locked pointer is
        // accepted as well as -1.
        return Variant(V != 0);
    }
    case varInteger: {
        Integer V;
        std::memcpy(&V, P, 4);
        return Variant(V);
    }
    case varLongWord: {
        LongWord V;
        std::memcpy(&V, P, 4);
        return Variant(V);
    }
    case varSingle: {
        Single V;
        std::memcpy(&V, P, 4);
        return Variant(V);
    }
    case varDouble: {
        Double V;
        std::memcpy(&V, P, 8);
        return Variant(V);
    }
    case varDate: {
        Double V;
        std::memcpy(&V, P, 8);
        // Building the variant directly from V would make it a Double and lose the date type.
        return VarFromDateTime(V);
    }
    case varCurrency: {
        Int64 V;
        std::memcpy(&V, P, 8);
        // The stored number already counts ten-thousandths, so 12.5 lies here as 125000 and must
        // not be scaled again.
        return Variant::MakeCurrencyRaw(V);
    }
    // Only varInt64 arrives here, since GetAt calls this for types with a non-zero element size
    // and the others have their own case. A new scalar type needs a case here, in WriteRaw and in
    // VarArrayElementSize.
    default: {
        Int64 V;
        std::memcpy(&V, P, 8);
        return Variant(V);
    }
    }
}

// The counterpart of ReadRaw. Each case converts the value completely before touching the storage,
// so a conversion that raises leaves the old element intact.
void WriteRaw(TVarType T, Byte* P, const Variant& Value) {
    switch (T) {
    case varShortInt: {
        ShortInt V = Value.AsShortInt();
        std::memcpy(P, &V, 1);
        break;
    }
    case varByte:
        *P = Value.AsByte();
        break;
    case varSmallint: {
        SmallInt V = Value.AsSmallInt();
        std::memcpy(P, &V, 2);
        break;
    }
    case varWord: {
        Word V = Value.AsWord();
        std::memcpy(P, &V, 2);
        break;
    }
    case varBoolean: {
        SmallInt V = Value.AsBoolean() ? -1 : 0;
        std::memcpy(P, &V, 2);
        break;
    }
    case varInteger: {
        Integer V = Value.AsInteger();
        std::memcpy(P, &V, 4);
        break;
    }
    case varLongWord: {
        LongWord V = Value.AsLongWord();
        std::memcpy(P, &V, 4);
        break;
    }
    case varSingle: {
        Single V = Value.AsSingle();
        std::memcpy(P, &V, 4);
        break;
    }
    case varDouble: {
        Double V = Value.AsDouble();
        std::memcpy(P, &V, 8);
        break;
    }
    case varDate: {
        Double V = Value.AsDateTime();
        std::memcpy(P, &V, 8);
        break;
    }
    case varCurrency: {
        Int64 V = Value.AsCurrency().GetRaw();
        std::memcpy(P, &V, 8);
        break;
    }
    default: {
        Int64 V = Value.AsInt64();
        std::memcpy(P, &V, 8);
        break;
    }
    }
}

// A fresh element of the item-held types.
Variant BlankItem(TVarType T) {
    // Elements of a wide string array start as empty text, so they have the element type from the
    // beginning; the others start as a default Variant.
    return T == varOleStr ? Variant(WideString()) : Variant();
}

// Sizes the storage of D for Count elements, new ones blank.
void Resize(TVarArrayData& D, Int64 Count) {
    Integer Size = VarArrayElementSize(D.ElementType);
    // Types without a raw size are charged sizeof(Variant) per element. The limit itself is still
    // allowed: 268435456 Doubles take exactly 2^31 bytes and pass.
    if (Count < 0 || Count * (Size ? Size : static_cast<Integer>(sizeof(Variant))) > MaxArrayBytes)
        VarArrayCreateError();
    try {
        if (Size)
            D.Raw.resize(static_cast<size_t>(Count * Size), 0);
        else
            D.Items.resize(static_cast<size_t>(Count), BlankItem(D.ElementType));
    } catch (const std::bad_alloc&) {
        // Running out of memory is reported like any other failed creation, so callers need to
        // handle one exception type only.
        VarArrayCreateError();
    }
}

// Returns an element by value, so later changes to the array do not reach the variant handed out.
// Pos must come from FlatIndex, as no range is checked here.
Variant GetAt(const TVarArrayData& D, size_t Pos) {
    Integer Size = VarArrayElementSize(D.ElementType);
    if (Size) return ReadRaw(D.ElementType, D.Raw.data() + Pos * Size);
    return D.Items[Pos];
}

// Items of a wide string array are converted on the way in, which keeps each of them a varOleStr;
// other item-held arrays take the value with whatever type it has.
void PutAt(TVarArrayData& D, size_t Pos, const Variant& Value) {
    Integer Size = VarArrayElementSize(D.ElementType);
    if (Size)
        WriteRaw(D.ElementType, D.Raw.data() + Pos * Size, Value);
    else if (D.ElementType == varOleStr)
        D.Items[Pos] = Variant(Value.AsWideString());
    else
        D.Items[Pos] = Value;
}

} // namespace

// The result also decides where elements live. Non-zero means packed bytes in Raw, and 0 means one
// Variant per element in Items; Resize, GetAt, PutAt and VarArrayLock all branch on it, so they
// must agree.
Integer VarArrayElementSize(TVarType ElementType) {
    switch (ElementType) {
    case varShortInt:
    case varByte:
        return 1;
    case varSmallint:
    case varWord:
    case varBoolean:
        return 2;
    case varInteger:
    case varLongWord:
    case varSingle:
        return 4;
    case varDouble:
    case varDate:
    case varCurrency:
    case varInt64:
        return 8;
    default:
        return 0;
    }
}

Variant VarArrayCreate(const std::vector<Integer>& Bounds, TVarType AVarType) {
    // Bounds come as low, high pairs, one per dimension, so the count must be even and is limited
    // to 64 dimensions.
    if (Bounds.empty() || Bounds.size() % 2 != 0 || Bounds.size() > 2 * 64) VarInvalidArgError();
    if (!VarTypeIsValidArrayType(AVarType)) VarArrayCreateError();
    auto* D = new TVarArrayData;
    Variant Result = TVariantAccess::MakeArray(AVarType, D);
    // Has to be set before Resize, which reads it to choose the storage and the element size.
    D->ElementType = AVarType;
    Int64 Count = 1;
    for (size_t I = 0; I < Bounds.size(); I += 2) {
        // The pair 1, 0 gives zero elements and is a legal empty dimension; 1, -1 gives -1 and is
        // refused. The subtraction is done in 64 bits so that extreme bounds cannot wrap.
        Int64 Elements = static_cast<Int64>(Bounds[I + 1]) - Bounds[I] + 1;
        if (Elements < 0 || Elements > std::numeric_limits<Integer>::max()) VarArrayCreateError();
        D->Bounds.push_back({static_cast<Integer>(Elements), Bounds[I]});
        Count *= Elements;
        // Checked after every dimension, not just at the end: Count is then at most 2^31 before
        // the next factor below 2^31, so the product stays within Int64.
        if (Count > MaxArrayBytes) VarArrayCreateError();
    }
    Resize(*D, Count);
    return Result;
}

Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType AVarType) {
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // function again.
    return VarArrayCreate(std::vector<Integer>(Bounds), AVarType);
}

Variant VarArrayOf(const std::vector<Variant>& Values) {
    // An empty list gives the bounds 0, -1 and thus a valid array without elements.
    Variant Result = VarArrayCreate({0, static_cast<Integer>(Values.size()) - 1}, varVariant);
    // Replaces the blank items in one go. The number of values equals the element count just
    // created, so bounds and storage still match.
    TVariantAccess::Array(Result)->Items = Values;
    return Result;
}

Variant VarArrayOf(std::initializer_list<Variant> Values) {
    return VarArrayOf(std::vector<Variant>(Values));
}

// Answers 0 for anything that is not an array, whereas the bound functions below raise.
Integer VarArrayDimCount(const Variant& A) {
    if (!VarIsArray(A)) return 0;
    return static_cast<Integer>(TVariantAccess::Array(A)->Bounds.size());
}

// Dimensions are numbered from 1, so Dim 1 is the one that varies fastest in storage.
Integer VarArrayLowBound(const Variant& A, Integer Dim) {
    const TVarArrayData& D = ArrayOf(A);
    if (Dim < 1 || Dim > static_cast<Integer>(D.Bounds.size())) VarBadIndexError();
    return D.Bounds[Dim - 1].LowBound;
}

Integer VarArrayHighBound(const Variant& A, Integer Dim) {
    const TVarArrayData& D = ArrayOf(A);
    if (Dim < 1 || Dim > static_cast<Integer>(D.Bounds.size())) VarBadIndexError();
    const TVarArrayBound& B = D.Bounds[Dim - 1];
    // An empty dimension reports a high bound one below its low bound, so a loop from low to high
    // runs zero times.
    return static_cast<Integer>(static_cast<Int64>(B.LowBound) + B.ElementCount - 1);
}

Variant VarArrayGet(const Variant& A, std::initializer_list<Integer> Indices) {
    const TVarArrayData& D = ArrayOf(A);
    return GetAt(D, FlatIndex(D, Indices.begin(), Indices.size()));
}

void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<Integer> Indices) {
    TVarArrayData& D = ArrayOf(A);
    // A value taken from this very array stays valid: it was copied in.
    PutAt(D, FlatIndex(D, Indices.begin(), Indices.size()), Value);
}

// Works for arrays of one dimension; with more, the single index fails the count check in
// FlatIndex and raises.
Variant Variant::GetElement(Integer Index) const {
    return VarArrayGet(*this, {Index});
}

void Variant::PutElement(Integer Index, const Variant& Value) {
    VarArrayPut(*this, Value, {Index});
}

void VarArrayRedim(Variant& A, Integer HighBound) {
    TVarArrayData& D = ArrayOf(A);
    // Resizing may move the storage and leave a pointer from VarArrayLock dangling, so a locked
    // array is refused.
    if (D.LockCount > 0) VarArrayLockedError();
    TVarArrayBound& Last = D.Bounds.back();
    // A high bound one below the low bound empties the array; anything lower is an invalid
    // argument.
    Int64 Elements = static_cast<Int64>(HighBound) - Last.LowBound + 1;
    if (Elements < 0) VarInvalidArgError();
    if (Elements > std::numeric_limits<Integer>::max()) VarArrayCreateError();
    // The last dimension varies slowest, so its elements are a tail of the
    // storage and resizing keeps every remaining element in place.
    Int64 Others = 1;
    // Multiplies all dimensions but the last. For 3 by 4 elements cut to 3 by 2, Others is 3 and
    // the storage shrinks from 12 to 6, keeping positions 0 to 5.
    for (size_t I = 0; I + 1 < D.Bounds.size(); ++I)
        Others *= D.Bounds[I].ElementCount;
    Resize(D, Others * Elements);
    // Changed only after Resize has succeeded; if that raises, the old bounds still describe the
    // old storage.
    Last.ElementCount = static_cast<Integer>(Elements);
}

// Returns packed element bytes for scalar types, but a pointer to Variant objects for item-held
// ones. Locks are counted, so each call needs its own VarArrayUnlock before VarArrayRedim works
// again.
void* VarArrayLock(const Variant& A) {
    TVarArrayData& D = ArrayOf(A);
    ++D.LockCount;
    if (VarArrayElementSize(D.ElementType)) return D.Raw.data();
    return D.Items.data();
}

void VarArrayUnlock(const Variant& A) {
    TVarArrayData& D = ArrayOf(A);
    // An unlock without a matching lock raises instead of driving the count below zero.
    if (D.LockCount == 0) throw EVariantError("Variant or safe array is not locked");
    --D.LockCount;
}

bool VarArrayIsLocked(const Variant& A) {
    return ArrayOf(A).LockCount > 0;
}
