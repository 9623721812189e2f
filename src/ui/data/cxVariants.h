// The one ordering of variants that sorting, lookup lists and filter operators
// use, the equality that lets a Boolean match its text, a few array routines,
// and the typed value stream.
//
// Typed value stream: one value is a tag byte followed by its payload, all
// numbers little-endian.
//
//   tag  value               payload
//    0   Null                -
//    1   list                count as a typed integer (tag 2, 3 or 4), then
//                            each element as a typed value
//    2   8-bit integer       1 byte, signed
//    3   16-bit integer      2 bytes, signed
//    4   32-bit integer      4 bytes, signed
//    5   extended float      10 bytes: 64-bit significand with explicit
//                            integer bit, 15-bit exponent biased by 16383,
//                            sign in the top bit (read back as a double)
//    6   short string        1 length byte, the bytes
//    8   false               -
//    9   true                -
//   12   long string         4-byte length, the bytes
//   13   Empty               -
//   15   single float        4 bytes, IEEE single
//   16   currency            8 bytes, count of ten-thousandths
//   17   date                8 bytes, IEEE double
//   18   wide string         4-byte count of UTF-16 units, the units
//
// Any other tag, a negative length, or a length or count that the rest of the
// stream cannot hold raises EReadError "Stream read error"; nothing is
// allocated from a count before it is checked.
#pragma once

#include "platform/rtl/Types.h"

class Variant;
class TStream;
class Currency;

// -1, 0 or 1. Arrays above non-arrays and element by element; Null first;
// otherwise the platform's variant equality and less-than. A pair the
// platform cannot compare (a text that is no number against a number) gives
// -1 whichever way round it is asked.
int CompareVariants(const Variant& V1, const Variant& V2);
// The array part of CompareVariants.
int CompareVariantArrays(const Variant& V1, const Variant& V2);
bool VariantsCompareEqual(const Variant& V1, const Variant& V2);
// As VariantsCompareEqual, except that a Boolean meets the other value as
// its text ("True", "False").
bool VariantsEqual(const Variant& V1, const Variant& V2);

bool IsDateTimeVarType(Word VType);
bool IsDateTimeVariant(const Variant& V);
bool IsNumericOrBcdVariant(const Variant& V);
bool IsNullOrEmptyStringVariant(const Variant& V);

Variant MakeVarArrayOfOne(const Variant& V);
Variant MakeVarArrayOfTwo(const Variant& V1, const Variant& V2);
// Replaces the one-dimensional array 0..n-1 by 0..n with V last.
void AppendToVarArray(Variant& VarArray, const Variant& V);

// One value of the typed value stream. Writing an array of more than one
// dimension, or a value with no text form, raises EWriteError
// "Stream write error".
void WriteTypedValue(TStream* Stream, const Variant& V);
void ReadTypedValue(TStream* Stream, Variant& V);

// Raw routines (no tag).
void WriteLongString(TStream* Stream, const AnsiString& S); // 4-byte length, bytes
AnsiString ReadLongString(TStream* Stream);
void WriteWideText(TStream* Stream, const WideString& S); // 4-byte unit count, units
WideString ReadWideText(TStream* Stream);
void WriteByteValue(TStream* Stream, Byte V);
Byte ReadByteValue(TStream* Stream);
void WriteBooleanValue(TStream* Stream, bool V); // one byte, 0 or 1
bool ReadBooleanValue(TStream* Stream);
void WriteSmallIntValue(TStream* Stream, SmallInt V);
SmallInt ReadSmallIntValue(TStream* Stream);
void WriteWordValue(TStream* Stream, Word V);
Word ReadWordValue(TStream* Stream);
void WriteIntegerValue(TStream* Stream, Integer V);
Integer ReadIntegerValue(TStream* Stream);
void WriteInt64Value(TStream* Stream, Int64 V);
Int64 ReadInt64Value(TStream* Stream);
void WriteCurrencyValue(TStream* Stream, const Currency& V); // 8-byte scaled count
Currency ReadCurrencyValue(TStream* Stream);
void WriteDateTimeValue(TStream* Stream, TDateTime V); // 8-byte double
TDateTime ReadDateTimeValue(TStream* Stream);
void WriteFloatValue(TStream* Stream, Double V); // 10-byte extended
Double ReadFloatValue(TStream* Stream);

// The 10-byte extended form of a double and back.
void DoubleToExtended80(Double V, Byte (&Bytes)[10]);
Double Extended80ToDouble(const Byte (&Bytes)[10]);
