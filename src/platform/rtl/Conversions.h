// Numbers and booleans to text and back.
//
// Integers: IntToStr, IntToHex; StrToInt and friends accept an optional sign
// after leading blanks, decimal digits, or hexadecimal after "$", "0x"/"0X"
// or "x"/"X"; nothing may follow the number (not even a blank). Hexadecimal
// fills the type's unsigned range ("$FFFFFFFF" is -1 as an Integer).
// Errors: EConvertError "'%s' is not a valid integer value".
//
// Floats: text uses the decimal separator of the settings (no thousands
// separators), an optional exponent "E"/"e" with optional sign, and blanks
// at both ends. Errors: EConvertError "'%s' is not a valid floating point
// value". Float to text rounds half away from zero on the decimal digits
// after the value has been taken to its significant digits (15 unless a
// precision says otherwise), and never shows a minus sign on a result that
// rounds to zero. Infinities and NaN read "INF", "-INF" and "NAN".
//
// Every conversion that depends on the regional settings has an overload
// taking its own TFormatSettings; the others use the global FormatSettings.
#pragma once

#include "platform/rtl/Currency.h"
#include "platform/rtl/Forward.h"
#include "platform/rtl/Types.h"

#include <type_traits>

enum TFloatFormat : Byte { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
enum TFloatValue : Byte { fvExtended, fvCurrency };

// A number taken apart into decimal digits: Value = 0.Digits x 10^Exponent.
// Digits holds no trailing zeros and is empty for zero. Exponent is 0x7FFF
// for infinities (Digits "INF") and NaN (Digits "NAN").
struct TFloatRec {
    SmallInt Exponent = 0;
    bool Negative = false;
    char Digits[21] = {};
};

// Integers.
AnsiString IntToStr(Integer Value);
AnsiString IntToStr(Int64 Value);
// Upper-case hexadecimal, at least Digits digits (two's complement for
// negative numbers: IntToHex(-1, 2) is "FFFFFFFF").
// The value of one hexadecimal digit, or -1 for any other character.
int HexDigitValue(char C);

AnsiString IntToHex(Integer Value, Integer Digits);
AnsiString IntToHex(Int64 Value, Integer Digits);
// Other integer types (unsigned, size_t, Word ...) go through Int64.
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, Integer> &&
                                        !std::is_same_v<T, Int64> && !std::is_same_v<T, bool>,
                                    int> = 0>
AnsiString IntToStr(T Value) {
    return IntToStr(static_cast<Int64>(Value));
}
template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, Integer> &&
                                        !std::is_same_v<T, Int64> && !std::is_same_v<T, bool>,
                                    int> = 0>
AnsiString IntToHex(T Value, Integer Digits) {
    if constexpr (sizeof(T) <= sizeof(Integer))
        return IntToHex(static_cast<Integer>(Value), Digits);
    else
        return IntToHex(static_cast<Int64>(Value), Digits);
}
Integer StrToInt(const AnsiString& S);
Integer StrToIntDef(const AnsiString& S, Integer Default);
bool TryStrToInt(const AnsiString& S, Integer& Value);
Int64 StrToInt64(const AnsiString& S);
Int64 StrToInt64Def(const AnsiString& S, Int64 Default);
bool TryStrToInt64(const AnsiString& S, Int64& Value);
// The classic Val: Code is 0 on success, else the 1-based position of the
// first character that stopped the conversion.
void Val(const AnsiString& S, Integer& Value, Integer& Code);
void Val(const AnsiString& S, Int64& Value, Integer& Code);

// Decomposition: Precision significant digits (1..20 for floats, 1..19 for
// currency) and at most Decimals digits after the decimal point (9999 for no
// limit); rounding half away from zero.
void FloatToDecimal(TFloatRec& Result, Extended Value, Integer Precision, Integer Decimals);
void CurrToDecimal(TFloatRec& Result, const Currency& Value, Integer Precision, Integer Decimals);

// Float to text.
AnsiString FloatToStr(Extended Value);
AnsiString FloatToStr(Extended Value, const TFormatSettings& Settings);
// Formats: ffGeneral (shortest of fixed or scientific with Precision
// significant digits; Digits = least exponent digits), ffExponent
// ("-d.ddd...E+dddd": Precision digits, Digits = least exponent digits),
// ffFixed ("-ddd.ddd", Digits decimals), ffNumber (ffFixed with thousands
// separators), ffCurrency (CurrencyString by CurrencyFormat/NegCurrFormat,
// thousands separators, Digits decimals). ffFixed, ffNumber and ffCurrency
// fall back to ffGeneral when the integer part has more digits than
// Precision.
AnsiString FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits);
AnsiString FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                       const TFormatSettings& Settings);
// Writes into Buffer (which must hold 64 characters plus the currency
// string twice) and returns the length.
Integer FloatToText(char* Buffer, const void* Value, TFloatValue ValueType, TFloatFormat Format,
                    Integer Precision, Integer Digits);
Integer FloatToText(char* Buffer, const void* Value, TFloatValue ValueType, TFloatFormat Format,
                    Integer Precision, Integer Digits, const TFormatSettings& Settings);
// The same, returning a string (no buffer to size).
AnsiString FloatToTextStr(const void* Value, TFloatValue ValueType, TFloatFormat Format, Integer Precision,
                          Integer Digits, const TFormatSettings& Settings);
// A decomposed number as text (Precision and Digits as for FloatToStrF).
AnsiString FloatRecToText(const TFloatRec& Rec, TFloatFormat Format, Integer Precision, Integer Digits,
                          const TFormatSettings& Settings);

// Custom formats: up to three sections separated by ';' (positive; negative;
// zero). In a section: '0' a digit (or 0), '#' a digit (or nothing), '.' the
// decimal separator (the first one), ',' anywhere in the integer part:
// thousands separators, "E+"/"E-"/"e+"/"e-" followed by '0's: scientific,
// '...' and "..." literal text, any other character itself. An empty format
// gives FloatToStr. An empty negative section uses the positive one with a
// minus sign; a value that rounds to zero in its section uses the zero
// section when there is one.
AnsiString FormatFloat(const AnsiString& Format, Extended Value);
AnsiString FormatFloat(const AnsiString& Format, Extended Value, const TFormatSettings& Settings);
AnsiString FormatCurr(const AnsiString& Format, const Currency& Value);
AnsiString FormatCurr(const AnsiString& Format, const Currency& Value, const TFormatSettings& Settings);
// FormatFloat into a buffer, which must hold the whole result (the format's
// literal text included); returns the length.
Integer FloatToTextFmt(char* Buffer, Extended Value, const char* Format, const TFormatSettings& Settings);

// Text to float.
Extended StrToFloat(const AnsiString& S);
Extended StrToFloat(const AnsiString& S, const TFormatSettings& Settings);
Extended StrToFloatDef(const AnsiString& S, Extended Default);
Extended StrToFloatDef(const AnsiString& S, Extended Default, const TFormatSettings& Settings);
bool TryStrToFloat(const AnsiString& S, Extended& Value);
bool TryStrToFloat(const AnsiString& S, Extended& Value, const TFormatSettings& Settings);
bool TryStrToFloat(const AnsiString& S, Double& Value);
bool TryStrToFloat(const AnsiString& S, Double& Value, const TFormatSettings& Settings);
bool TryStrToFloat(const AnsiString& S, Single& Value);
// Value points at an Extended (fvExtended) or a Currency (fvCurrency).
bool TextToFloat(const char* Buffer, void* Value, TFloatValue ValueType);
bool TextToFloat(const char* Buffer, void* Value, TFloatValue ValueType, const TFormatSettings& Settings);
bool TextToFloat(const AnsiString& S, Extended& Value);
bool TextToFloat(const AnsiString& S, Extended& Value, const TFormatSettings& Settings);

// Currency.
AnsiString CurrToStr(const Currency& Value);
AnsiString CurrToStr(const Currency& Value, const TFormatSettings& Settings);
AnsiString CurrToStrF(const Currency& Value, TFloatFormat Format, Integer Digits);
AnsiString CurrToStrF(const Currency& Value, TFloatFormat Format, Integer Digits,
                      const TFormatSettings& Settings);
Currency StrToCurr(const AnsiString& S);
Currency StrToCurr(const AnsiString& S, const TFormatSettings& Settings);
Currency StrToCurrDef(const AnsiString& S, const Currency& Default);
Currency StrToCurrDef(const AnsiString& S, const Currency& Default, const TFormatSettings& Settings);
bool TryStrToCurr(const AnsiString& S, Currency& Value);
bool TryStrToCurr(const AnsiString& S, Currency& Value, const TFormatSettings& Settings);
Currency FloatToCurr(Extended Value);
bool TryFloatToCurr(Extended Value, Currency& Result);

// Booleans. BoolToStr gives "-1"/"0", or "True"/"False" with UseBoolStrs.
// StrToBool accepts "True"/"False" (any case) and numbers (non-zero true);
// EConvertError "'%s' is not a valid boolean value" otherwise.
AnsiString BoolToStr(bool B, bool UseBoolStrs = false);
bool StrToBool(const AnsiString& S);
bool StrToBoolDef(const AnsiString& S, bool Default);
bool TryStrToBool(const AnsiString& S, bool& Value);
