// The typed value stream and the raw routines it is made of (layout in
// cxVariants.h).
#include "ui/data/cxVariants.h"

#include "platform/rtl/Currency.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"

#include <cmath>
#include <cstring>

namespace {

// Deeper lists than this are refused: the reader recurses per level, and a
// damaged stream must not exhaust the stack.
constexpr int MaxListDepth = 256;

[[noreturn]] void ReadError() {
    throw EReadError("Stream read error");
}

[[noreturn]] void WriteError() {
    throw EWriteError("Stream write error");
}

// Counts from the current position, so a length must already have been consumed before it is
// checked against this.
Int64 Remaining(TStream* Stream) {
    return Stream->GetSize() - Stream->GetPosition();
}

// A length or count read from the stream is checked against what is left
// before anything is allocated from it.
void CheckLength(TStream* Stream, Int64 Length, Int64 UnitSize) {
    // The negative test comes first because a negative product would pass the size test. The
    // arithmetic is 64-bit, so a count of 2147483647 two-byte units gives 4294967294 instead of
    // wrapping.
    if (Length < 0 || Length * UnitSize > Remaining(Stream)) ReadError();
}

template <class T> void WriteLE(TStream* Stream, T V) {
    Byte B[sizeof(T)];
    std::memcpy(B, &V, sizeof(T)); // the platform is little-endian
    Stream->WriteBuffer(B, sizeof(T));
}

template <class T> T ReadLE(TStream* Stream) {
    T V;
    Stream->ReadBuffer(&V, sizeof(T));
    return V;
}

void WriteTag(TStream* Stream, Byte Tag) {
    Stream->WriteBuffer(&Tag, 1);
}

// Picks the narrowest tag by value: 127 takes 2 bytes with its tag, 128 takes 3, and 32768 takes
// 5. List counts are written this way too, which is why ReadList has to look at a tag before
// reading its count.
void WriteTypedInteger(TStream* Stream, Integer V) {
    if (V >= -128 && V <= 127) {
        WriteTag(Stream, vaInt8);
        WriteLE<ShortInt>(Stream, static_cast<ShortInt>(V));
    } else if (V >= -32768 && V <= 32767) {
        WriteTag(Stream, vaInt16);
        WriteLE<SmallInt>(Stream, static_cast<SmallInt>(V));
    } else {
        WriteTag(Stream, vaInt32);
        WriteLE<Integer>(Stream, V);
    }
}

void WriteTypedString(TStream* Stream, const AnsiString& S) {
    // 255 is the largest length that fits the single length byte; a string of 256 bytes switches
    // to the 4-byte length.
    if (S.size() <= 255) {
        WriteTag(Stream, vaString);
        WriteLE<Byte>(Stream, static_cast<Byte>(S.size()));
        Stream->WriteBuffer(S.data(), static_cast<LongInt>(S.size()));
    } else {
        WriteTag(Stream, vaLString);
        WriteLongString(Stream, S);
    }
}

// Both string tags end here. The check precedes the allocation, so a damaged length raises before
// memory is taken for it.
AnsiString ReadBytes(TStream* Stream, Int64 Length) {
    CheckLength(Stream, Length, 1);
    AnsiString S(static_cast<std::size_t>(Length), '\0');
    if (Length > 0) Stream->ReadBuffer(S.data(), static_cast<LongInt>(Length));
    return S;
}

// Declared ahead because ReadList and ReadValue call each other, once per nesting level.
void ReadValue(TStream* Stream, Variant& V, int Depth);

void ReadList(TStream* Stream, Variant& V, int Depth) {
    // The outermost value has depth 0, so 256 lists nested in one another are read and the 257th
    // raises.
    if (Depth >= MaxListDepth) ReadError();
    Integer Count;
    switch (ReadLE<Byte>(Stream)) {
    case vaInt8:
        Count = ReadLE<ShortInt>(Stream);
        break;
    case vaInt16:
        Count = ReadLE<SmallInt>(Stream);
        break;
    default:
        Count = ReadLE<Integer>(Stream);
        break;
    }
    // Every element takes at least its tag byte.
    CheckLength(Stream, Count, 1);
    // The bounds start at 0 whatever they were when written; a count of 0 asks for bounds 0 to -1.
    Variant A = VarArrayCreate({0, Count - 1}, varVariant);
    for (Integer I = 0; I < Count; ++I) {
        Variant E;
        ReadValue(Stream, E, Depth + 1);
        A.PutElement(I, E);
    }
    // The list is handed over only once all its elements are read, so an error part way leaves V
    // as it was.
    V = std::move(A);
}

void ReadValue(TStream* Stream, Variant& V, int Depth) {
    switch (ReadLE<Byte>(Stream)) {
    case vaNull:
        V = Null();
        break;
    case vaList:
        ReadList(Stream, V, Depth);
        break;
    case vaInt8:
        V = Variant(static_cast<signed char>(ReadLE<ShortInt>(Stream)));
        break;
    case vaInt16:
        V = Variant(static_cast<short>(ReadLE<SmallInt>(Stream)));
        break;
    case vaInt32:
        V = Variant(static_cast<int>(ReadLE<Integer>(Stream)));
        break;
    case vaExtended:
        V = Variant(ReadFloatValue(Stream));
        break;
    case vaString:
        V = Variant(ReadBytes(Stream, ReadLE<Byte>(Stream)));
        break;
    case vaFalse:
        V = Variant(false);
        break;
    case vaTrue:
        V = Variant(true);
        break;
    case vaLString:
        V = Variant(ReadLongString(Stream));
        break;
    case vaNil:
        V = Unassigned();
        break;
    case vaSingle:
        V = Variant(ReadLE<Single>(Stream));
        break;
    case vaCurrency:
        // The payload is already the scaled count, 12500 for 1.25, and must not be converted as a
        // number.
        V = Variant::MakeCurrencyRaw(ReadLE<Int64>(Stream));
        break;
    case vaDate:
        V = Variant::MakeDate(ReadLE<Double>(Stream));
        break;
    case vaWString:
        V = Variant(ReadWideText(Stream));
        break;
    default:
        ReadError();
    }
}

} // namespace

// Splits the double into sign, 11-bit exponent and 52-bit fraction, then rebuilds them in the
// wider layout. The 53 significant bits fit in 64, so nothing is rounded. For 1.0 the exponent
// 1023 becomes 16383 and only the top bit of the significand is set.
void DoubleToExtended80(Double V, Byte (&Bytes)[10]) {
    UInt64 Bits;
    std::memcpy(&Bits, &V, 8);
    const bool Negative = (Bits >> 63) != 0;
    Integer Exponent = static_cast<Integer>((Bits >> 52) & 0x7FF);
    UInt64 Fraction = Bits & ((UInt64(1) << 52) - 1);
    UInt64 Mantissa = 0;
    Word Exp15 = 0;
    if (Exponent == 0x7FF) { // infinity or NaN
        Exp15 = 0x7FFF;
        // Infinity leaves just the integer bit set, while a NaN keeps nonzero fraction bits; the
        // reader tells them apart by this.
        Mantissa = (UInt64(1) << 63) | (Fraction << 11);
    } else if (Exponent == 0 && Fraction == 0) {
        // Zero keeps an all-zero significand without the integer bit. The sign is still added
        // below, so -0.0 survives.
        Exp15 = 0;
    } else {
        if (Exponent == 0) { // subnormal: normalise
            Exponent = 1;
            // Shifts until the leading one reaches bit 52, lowering the exponent to match. The
            // loop ends because Fraction is nonzero here. For the smallest double, 2^-1074, it
            // takes 52 shifts, the exponent goes from 1 to -51, and Exp15 becomes 15309.
            while ((Fraction & (UInt64(1) << 52)) == 0) {
                Fraction <<= 1;
                --Exponent;
            }
            Fraction &= (UInt64(1) << 52) - 1;
        }
        Exp15 = static_cast<Word>(Exponent - 1023 + 16383);
        // The 52 fraction bits land directly below the explicit integer bit in bit 63, leaving the
        // low 11 bits zero.
        Mantissa = (UInt64(1) << 63) | (Fraction << 11);
    }
    if (Negative) Exp15 |= 0x8000;
    std::memcpy(Bytes, &Mantissa, 8);
    std::memcpy(Bytes + 8, &Exp15, 2);
}

// Splits the significand into its upper 53 and lower 11 bits, each of which a double holds
// exactly, scales both and adds them. For 1.0 the upper part is 2^52, scaled by 2^-52. Values made
// by DoubleToExtended80 have a zero lower part and come back unchanged.
Double Extended80ToDouble(const Byte (&Bytes)[10]) {
    UInt64 Mantissa;
    Word Exp15;
    std::memcpy(&Mantissa, Bytes, 8);
    std::memcpy(&Exp15, Bytes + 8, 2);
    const bool Negative = (Exp15 & 0x8000) != 0;
    const Integer Exponent = Exp15 & 0x7FFF;
    Double R;
    if (Exponent == 0x7FFF) {
        // The shift drops the integer bit, so only the fraction decides between infinity and NaN.
        R = (Mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    } else {
        // Two halves, so that no precision is lost before the final rounding.
        R = std::ldexp(static_cast<Double>(Mantissa >> 11), Exponent - 16383 - 52) +
            std::ldexp(static_cast<Double>(Mantissa & 0x7FF), Exponent - 16383 - 63);
    }
    return Negative ? -R : R;
}

void WriteTypedValue(TStream* Stream, const Variant& V) {
    if (VarIsArray(V)) {
        // Checked before the tag goes out, so a refused array adds nothing to the stream itself.
        if (VarArrayDimCount(V) != 1) WriteError();
        const Integer Low = VarArrayLowBound(V, 1), High = VarArrayHighBound(V, 1);
        WriteTag(Stream, vaList);
        // Only the count is stored, not the low bound: bounds 2 to 4 write 3 and read back as 0 to
        // 2.
        WriteTypedInteger(Stream, High - Low + 1);
        for (Integer I = Low; I <= High; ++I)
            WriteTypedValue(Stream, V.GetElement(I));
        return;
    }
    switch (VarType(V) & varTypeMask) {
    case varEmpty:
        WriteTag(Stream, vaNil);
        break;
    case varNull:
        WriteTag(Stream, vaNull);
        break;
    // The value, not the variant's type, sets the width, so a varInteger holding 5 comes back as
    // an 8-bit integer.
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
        WriteTypedInteger(Stream, V.AsInteger());
        break;
    case varSingle:
        WriteTag(Stream, vaSingle);
        WriteLE<Single>(Stream, V.AsSingle());
        break;
    case varDouble:
        WriteTag(Stream, vaExtended);
        WriteFloatValue(Stream, V.GetVDoubleRaw());
        break;
    case varCurrency:
        WriteTag(Stream, vaCurrency);
        WriteLE<Int64>(Stream, V.GetVInt64Raw());
        break;
    case varDate:
        WriteTag(Stream, vaDate);
        WriteLE<Double>(Stream, V.GetVDoubleRaw());
        break;
    case varOleStr:
        WriteTag(Stream, vaWString);
        WriteWideText(Stream, V.GetVOleStrRaw());
        break;
    case varBoolean:
        WriteTag(Stream, V.AsBoolean() ? vaTrue : vaFalse);
        break;
    case varString:
        WriteTypedString(Stream, V.GetVStringRaw());
        break;
    // Kinds without a case above are stored as text and come back as strings, a varInt64 among
    // them.
    default: {
        AnsiString S;
        // The conversion runs before a tag is written, so a failure leaves no half-written value
        // behind.
        try {
            S = VarToStr(V);
        } catch (const EVariantError&) {
            WriteError();
        }
        WriteTypedString(Stream, S);
        break;
    }
    }
}

void ReadTypedValue(TStream* Stream, Variant& V) {
    ReadValue(Stream, V, 0);
}

void WriteLongString(TStream* Stream, const AnsiString& S) {
    WriteLE<Integer>(Stream, static_cast<Integer>(S.size()));
    if (!S.empty()) Stream->WriteBuffer(S.data(), static_cast<LongInt>(S.size()));
}

AnsiString ReadLongString(TStream* Stream) {
    return ReadBytes(Stream, ReadLE<Integer>(Stream));
}

void WriteWideText(TStream* Stream, const WideString& S) {
    WriteLE<Integer>(Stream, static_cast<Integer>(S.size()));
    if (!S.empty()) Stream->WriteBuffer(S.data(), static_cast<LongInt>(S.size() * 2));
}

WideString ReadWideText(TStream* Stream) {
    const Integer Count = ReadLE<Integer>(Stream);
    // Each unit takes two bytes: a count of 10 with 19 bytes left raises.
    CheckLength(Stream, Count, 2);
    WideString S(static_cast<std::size_t>(Count), u'\0');
    if (Count > 0) Stream->ReadBuffer(S.data(), Count * 2);
    return S;
}

void WriteByteValue(TStream* Stream, Byte V) {
    WriteLE(Stream, V);
}
Byte ReadByteValue(TStream* Stream) {
    return ReadLE<Byte>(Stream);
}
void WriteBooleanValue(TStream* Stream, bool V) {
    WriteLE<Byte>(Stream, V ? 1 : 0);
}
// Accepts any nonzero byte as true, though the writer produces only 0 and 1.
bool ReadBooleanValue(TStream* Stream) {
    return ReadLE<Byte>(Stream) != 0;
}
void WriteSmallIntValue(TStream* Stream, SmallInt V) {
    WriteLE(Stream, V);
}
SmallInt ReadSmallIntValue(TStream* Stream) {
    return ReadLE<SmallInt>(Stream);
}
void WriteWordValue(TStream* Stream, Word V) {
    WriteLE(Stream, V);
}
Word ReadWordValue(TStream* Stream) {
    return ReadLE<Word>(Stream);
}
void WriteIntegerValue(TStream* Stream, Integer V) {
    WriteLE(Stream, V);
}
Integer ReadIntegerValue(TStream* Stream) {
    return ReadLE<Integer>(Stream);
}
void WriteInt64Value(TStream* Stream, Int64 V) {
    WriteLE(Stream, V);
}
Int64 ReadInt64Value(TStream* Stream) {
    return ReadLE<Int64>(Stream);
}
void WriteCurrencyValue(TStream* Stream, const Currency& V) {
    WriteLE<Int64>(Stream, V.GetRaw());
}
Currency ReadCurrencyValue(TStream* Stream) {
    return Currency::FromRaw(ReadLE<Int64>(Stream));
}
// Stored as a plain 8-byte double, unlike WriteFloatValue, so the two formats cannot be read with
// each other's routine.
void WriteDateTimeValue(TStream* Stream, TDateTime V) {
    WriteLE<Double>(Stream, V);
}
TDateTime ReadDateTimeValue(TStream* Stream) {
    return ReadLE<Double>(Stream);
}

void WriteFloatValue(TStream* Stream, Double V) {
    Byte B[10];
    DoubleToExtended80(V, B);
    Stream->WriteBuffer(B, 10);
}

// Consumes exactly 10 bytes and narrows them to a double; it also reads the payload of the
// extended float tag.
Double ReadFloatValue(TStream* Stream) {
    Byte B[10];
    Stream->ReadBuffer(B, 10);
    return Extended80ToDouble(B);
}
