// Format and its relatives: printf-like formatting of an open array of
// arguments with the run-time layer's rules.
//
// A specifier is "%" [index ":"] ["-"] [width] ["." precision] type, where
// index, width and precision are decimal numbers or "*" (taken from the next
// argument, which must be an integer); "%%" is a percent sign. After an
// index the following specifiers continue with the next argument.
//   d  decimal integer; precision = least digits (zero-padded after the sign)
//   u  the same, unsigned (an Integer as 32 bits, an Int64 as 64)
//   x  hexadecimal, upper case (X the same); precision zero-pads
//   e  "-d.ddd...E+ddd": precision = significant digits (15), 3 exponent digits at least
//   f  "-ddd.ddd": precision = decimals (2); the settings' decimal separator
//      (15 significant digits, more for integer parts up to 18 digits)
//   g  shortest of fixed and scientific, precision = significant digits (15)
//   n  like f with thousands separators
//   m  money: CurrencyString placed by CurrencyFormat / NegCurrFormat,
//      thousands separators, CurrencyDecimals unless a precision is given
//   s  text (strings, PChar, characters, wide text converted to ANSI);
//      precision = most characters
//   c  one character (a character or an integer code)
//   p  pointer, at least 8 upper-case hexadecimal digits
// Width pads with blanks on the left ("-": on the right); it never cuts.
// Integers: Integer and Int64 arguments; floats: Extended and Currency.
// Errors raise EConvertError: "Format '%s' invalid or incompatible with
// argument" (bad specifier or argument type) and "No argument for format
// '%s'" (too few arguments), quoting the whole format.
#pragma once

#include "platform/rtl/VarRec.h"

AnsiString Format(const AnsiString& Fmt, TVarRecs Args);
AnsiString Format(const AnsiString& Fmt, const TVarRec* Args, int Count);
AnsiString Format(const AnsiString& Fmt, TVarRecs Args, const TFormatSettings& Settings);
AnsiString Format(const AnsiString& Fmt, const TVarRec* Args, int Count, const TFormatSettings& Settings);
void FmtStr(AnsiString& Result, const AnsiString& Fmt, TVarRecs Args);
void FmtStr(AnsiString& Result, const AnsiString& Fmt, TVarRecs Args, const TFormatSettings& Settings);
// Formats into Buffer, writing at most BufLen characters (no terminator);
// returns the number written.
Cardinal FormatBuf(char* Buffer, Cardinal BufLen, const char* Fmt, Cardinal FmtLen, const TVarRec* Args,
                   int Count);
Cardinal FormatBuf(char* Buffer, Cardinal BufLen, const char* Fmt, Cardinal FmtLen, const TVarRec* Args,
                   int Count, const TFormatSettings& Settings);

// Variants reach Format through this hook, which the variant unit installs:
// it converts the variant for the given specifier type ('s' text, 'd' 'u'
// 'x' integer, 'e' 'f' 'g' 'n' 'm' float) and returns false when it cannot.
struct TFormatVariantHook {
    bool (*ToText)(const Variant& V, AnsiString& Result) = nullptr;
    bool (*ToInt64)(const Variant& V, Int64& Result) = nullptr;
    bool (*ToExtended)(const Variant& V, Extended& Result) = nullptr;
};
void SetFormatVariantHook(const TFormatVariantHook& Hook);
