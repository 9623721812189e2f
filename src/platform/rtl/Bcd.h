// TBcd: a packed decimal number of up to 64 digits, and its conversions and
// arithmetic.
//
// Layout (34 bytes, no padding; stored and streamed as is):
//
//   offset  size  field               meaning
//   0       1     Precision           number of digits held, 1..64 (0 only in a zeroed record, read as 0)
//   1       1     SignSpecialPlaces   bit 7 (0x80): negative; bit 6 (0x40): special (unused, kept clear);
//                                     bits 0..5 (0x3F): Places, digits after the decimal point (<= Precision)
//   2       32    Fraction            the digits, two per byte, most significant first: digit i is the
//                                     high nibble of Fraction[i / 2] when i is even, the low nibble when
//                                     odd; nibbles at i >= Precision are written as zero and never read
//
// The value is the Precision digits read as an integer, divided by 10^Places, negated when the sign bit
// is set. Precision - Places digits stand before the decimal point. A nibble above 9 is invalid; readers
// treat a record holding one (or Places > Precision, or Precision > 64) as a bad value and raise
// EBcdException instead of reading past what the record says.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

enum TFloatFormat : Byte;

K_EXCEPTION(EBcdException, Exception);
K_EXCEPTION(EBcdOverflowException, EBcdException);

struct TBcd {
    Byte Precision = 0;
    Byte SignSpecialPlaces = 0;
    Byte Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34, "TBcd is a 34-byte record");

constexpr int MaxFMTBcdFractionSize = 64;
constexpr Byte BcdSignBit = 0x80;
constexpr Byte BcdSpecialBit = 0x40;
constexpr Byte BcdPlacesMask = 0x3F;

// Messages (EBcdException and its overflow child).
extern const char* const SBcdOverflow;       // "BCD overflow"
extern const char* const SInvalidBcdValue;   // "%s is not a valid BCD value"
extern const char* const SInvalidFormatType; // "Invalid format type for BCD"

// The zero value (Precision 1, one zero digit).
TBcd NullBcd();

// Text. BcdToStr writes the shortest exact form: "-" for negatives, the integer digits ("0" when none), and
// the fraction digits without trailing zeros after the decimal separator of the global settings.
// StrToBcd reads optional blanks, a sign, digits with at most one decimal separator ("." is always
// accepted too) and an optional exponent "E[+|-]n"; an empty or blank text is zero. Places beyond 63 or
// digits beyond 64 in all are rounded off the fraction (half away from zero); an integer part longer than
// 64 digits raises EBcdOverflowException, other bad text EBcdException (SInvalidBcdValue).
AnsiString BcdToStr(const TBcd& Bcd);
AnsiString BcdToStr(const TBcd& Bcd, const TFormatSettings& Settings);
TBcd StrToBcd(const AnsiString& Value);
TBcd StrToBcd(const AnsiString& Value, const TFormatSettings& Settings);
bool TryStrToBcd(const AnsiString& Value, TBcd& Bcd);
bool TryStrToBcd(const AnsiString& Value, TBcd& Bcd, const TFormatSettings& Settings);

// Formats like FloatToStrF but from the exact digits (ffGeneral, ffExponent, ffFixed, ffNumber,
// ffCurrency). Precision counts significant digits for general and exponent; Digits is the fraction digits
// for fixed, number and currency (the least number of exponent digits for exponent). As with floats,
// Precision is held to 1..20 and Digits to 0..18.
AnsiString BcdToStrF(const TBcd& Bcd, TFloatFormat Format, int Precision, int Digits);
AnsiString BcdToStrF(const TBcd& Bcd, TFloatFormat Format, int Precision, int Digits,
                     const TFormatSettings& Settings);

// -1, 0 or 1. Compares values, not layouts: 1.50 equals 1.5, -0 equals 0.
int BcdCompare(const TBcd& Bcd1, const TBcd& Bcd2);

double BcdToDouble(const TBcd& Bcd);
// Raises EBcdException for an infinite or NaN value. 15 significant digits are kept, as the float text
// conversions keep them.
TBcd DoubleToBcd(double Value);
void DoubleToBcd(double Value, TBcd& Bcd);
TBcd IntegerToBcd(Integer Value);
TBcd Int64ToBcd(Int64 Value);
// Truncate false rounds half away from zero; true drops the fraction. Out of range raises
// EBcdOverflowException.
Integer BcdToInteger(const TBcd& Bcd, bool Truncate = false);
Int64 BcdToInt64(const TBcd& Bcd, bool Truncate = false);

// Currency <-> BCD. CurrToBCD gives Decimals fraction digits (0..4; the value rounded half away from zero
// when fewer than 4) in a record of exactly Precision digits (leading zeros fill it); false when it does
// not fit. BCDToCurr rounds to 4 places half to even (as every conversion into Currency does) and answers
// false when the value is out of Currency's range or the record is bad.
bool CurrToBCD(const Currency& Curr, TBcd& BCD, int Precision = 32, int Decimals = 4);
bool BCDToCurr(const TBcd& BCD, Currency& Curr);
// The same on the raw value of a Currency (the amount times 10 000).
bool CurrValueToBCD(Int64 Scaled, TBcd& BCD, int Precision = 32, int Decimals = 4);
bool BCDToCurrValue(const TBcd& BCD, Int64& Scaled);

// Rescales to Prec digits with Scale places (fraction rounded half away from zero when cut); false when
// the integer part does not fit in Prec - Scale digits (OutBcd then holds nothing useful).
bool NormalizeBcd(const TBcd& InBcd, TBcd& OutBcd, int Prec, int Scale);

// BcdPrecision: the digits before the decimal point, leading zeros not counted (0 for |value| < 1).
// BcdScale: the places after it as stored.
Word BcdPrecision(const TBcd& Bcd);
Word BcdScale(const TBcd& Bcd);
bool IsBcdNegative(const TBcd& Bcd);
bool IsBcdZero(const TBcd& Bcd);

// Arithmetic on the exact digits. Sums and products keep the places of their operands (the larger, the
// sum of them); a result beyond 64 digits or 63 places has its fraction rounded half away from zero, and an
// integer part beyond 64 digits raises EBcdOverflowException. BcdDivide raises EZeroDivide ("Division by
// zero") for a zero divisor; its quotient is rounded half away from zero to as many places as 64 digits
// leave (63 at most), trailing zeros dropped.
void BcdAdd(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut);
void BcdSubtract(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut);
void BcdMultiply(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut);
void BcdDivide(const TBcd& Dividend, const TBcd& Divisor, TBcd& BcdOut);

bool operator==(const TBcd& A, const TBcd& B); // BcdCompare == 0
