/*
 * Converts between text and integers, floating-point numbers, currency and booleans, and applies
 * custom number formats. Numbers going out as float or currency text are first broken down into a
 * TFloatRec (a sign, significant digits read as 0.Digits, and a power of ten), already rounded;
 * the formatting code then only lays those digits out. Text coming in as a float or currency
 * passes through one scanner that yields digits and an exponent, and the two parsers turn these
 * into a binary value or a scaled integer. Integers have their own parser, which also reports the
 * position of an error. The Try functions report failure by their result, the StrTo functions
 * raise EConvertError or use a default, and overloads without settings use the global
 * FormatSettings.
 */
#include "platform/rtl/Conversions.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Marks a record that holds no number: Digits then contains the letters NAN or INF, so IsSpecial
// must be asked before Digits or Exponent is used as a value.
constexpr SmallInt SpecialExponent = 0x7FFF;
constexpr Integer MaxFloatPrecision = 18;
// Enough for the whole raw value of a currency: the largest Int64, 9223372036854775807, has 19
// digits.
constexpr Integer CurrencyPrecision = 19;
// Upper limit for the decimals of the fixed layouts. FloatValueToText applies it before rounding
// and FloatRecToText again, because the latter can be called directly with a record.
constexpr Integer MaxFixedDigits = 18;

// Must never return: callers such as StrToInt read their local result right after the failed test,
// and it is only set on success.
[[noreturn]] void RaiseInvalidInteger(const AnsiString& S) {
    throw EConvertError("'%s' is not a valid integer value", {S});
}

[[noreturn]] void RaiseInvalidFloat(const AnsiString& S) {
    throw EConvertError("'%s' is not a valid floating point value", {S});
}

// ---------------------------------------------------------------------------
// Decimal digits.

// Rounds a digit string (value 0.Digits x 10^Exponent) half away from zero
// so that at most Keep digits remain; trailing zeros are dropped. An empty
// result means zero.
void RoundDigits(std::string& Digits, int& Exponent, int Keep) {
    // A negative Keep means the first digit lies more than one place below the last kept position,
    // so the value is less than a tenth of a unit there and cannot round up. Keep 0 is different:
    // 0.7 to no decimals is "7" with Exponent 0, and the '7' still rounds it up to 1.
    if (Keep < 0) {
        Digits.clear();
    } else if (static_cast<std::size_t>(Keep) < Digits.size()) {
        const bool Up = Digits[static_cast<std::size_t>(Keep)] >= '5';
        Digits.resize(static_cast<std::size_t>(Keep));
        if (Up) {
            int I = Keep - 1;
            // The carry runs left through the nines. 9.96 is "996" with Exponent 1; with Keep 2
            // the '6' rounds up and both nines become '0'.
            while (I >= 0 && Digits[static_cast<std::size_t>(I)] == '9') {
                Digits[static_cast<std::size_t>(I)] = '0';
                --I;
            }
            if (I >= 0) {
                ++Digits[static_cast<std::size_t>(I)];
            } else {
                // The carry left the front, so the number gained a place: "00" becomes "100" and
                // Exponent goes from 1 to 2, which is 0.100 x 10^2 = 10. The string may now be
                // longer than Keep, but the extra characters are zeros and are dropped below.
                Digits.insert(Digits.begin(), '1');
                ++Exponent;
            }
        }
    }
    while (!Digits.empty() && Digits.back() == '0')
        Digits.pop_back();
    // Zero has one form, no digits and Exponent 0, so that the layout code can test for empty
    // digits and never sees a leftover exponent.
    if (Digits.empty()) Exponent = 0;
}

// Digits end with a zero byte because the buffer is cleared first and the copy stops one short of
// its size; readers rely on this when they turn Digits into a string. The sign is dropped when no
// digits are left, so a negative value that rounds to zero does not print as "-0".
void StoreRec(TFloatRec& Rec, const std::string& Digits, int Exponent, bool Negative) {
    std::memset(Rec.Digits, 0, sizeof(Rec.Digits));
    std::memcpy(Rec.Digits, Digits.data(), std::min(Digits.size(), sizeof(Rec.Digits) - 1));
    Rec.Exponent = static_cast<SmallInt>(Exponent);
    Rec.Negative = Negative && !Digits.empty();
}

// Precision first (the value's significant digits), then the decimals.
void RoundTo(std::string& Digits, int& Exponent, Integer Precision, Integer Decimals) {
    // The second call uses the Exponent left by the first, which may have grown by a carry.
    // Example: 1234.5678 with Precision 6 and Decimals 1 becomes "123457" with Exponent 4, then
    // keeps 4 + 1 = 5 digits and gives "12346", that is 1234.6. Decimals of 9999 or more means no
    // limit on decimals.
    RoundDigits(Digits, Exponent, Precision);
    if (!Digits.empty() && Decimals < 9999) RoundDigits(Digits, Exponent, Exponent + Decimals);
}

// The exponent alone decides; FloatToDecimal sets this value for NaN and infinity.
bool IsSpecial(const TFloatRec& Rec) {
    return Rec.Exponent == SpecialExponent;
}

// ---------------------------------------------------------------------------
// Float text from a decomposed number.

void AppendThousands(AnsiString& Out, const std::string& IntDigits, char Separator) {
    // Left counts the digits still to come, so groups are formed from the right: in "1234567" a
    // separator follows '1' (6 left) and '4' (3 left). The last digit has none after it, and a
    // zero separator turns grouping off.
    const std::size_t N = IntDigits.size();
    for (std::size_t I = 0; I < N; ++I) {
        Out += IntDigits[I];
        const std::size_t Left = N - 1 - I;
        if (Separator != '\0' && Left > 0 && Left % 3 == 0) Out += Separator;
    }
}

// The digits of |Value| as "integer part" and "decimals" (Decimals digits,
// zero-padded).
void SplitFixed(const TFloatRec& Rec, Integer Decimals, std::string& IntPart, std::string& DecPart) {
    // Positions outside the stored digits read as '0', on both sides. 1200 is stored as "12" with
    // Exponent 4, and the integer part is filled up to "1200". 0.05 is "5" with Exponent -1; for
    // two decimals the positions -1 and 0 give "05".
    const std::string Digits = Rec.Digits;
    const int E = Rec.Exponent;
    IntPart.clear();
    DecPart.clear();
    if (E > 0) {
        for (int I = 0; I < E; ++I)
            IntPart +=
                static_cast<std::size_t>(I) < Digits.size() ? Digits[static_cast<std::size_t>(I)] : '0';
    } else {
        IntPart = "0";
    }
    for (int I = 0; I < Decimals; ++I) {
        const int Index = E + I; // position in Digits
        DecPart += (Index >= 0 && static_cast<std::size_t>(Index) < Digits.size())
                       ? Digits[static_cast<std::size_t>(Index)]
                       : '0';
    }
}

// MinDigits pads with zeros but never shortens: exponent 5 with MinDigits 3 and AlwaysSign gives
// "E+005", and exponent 120 with MinDigits 2 stays "120".
AnsiString ExponentText(int Exp, Integer MinDigits, bool AlwaysSign) {
    AnsiString R = "E";
    if (Exp < 0)
        R += '-';
    else if (AlwaysSign)
        R += '+';
    AnsiString Num = std::to_string(Exp < 0 ? -Exp : Exp);
    while (static_cast<Integer>(Num.size()) < MinDigits)
        Num.insert(Num.begin(), '0');
    return R + Num;
}

AnsiString FormatGeneral(const TFloatRec& Rec, Integer Precision, Integer Digits, char DecSep) {
    const std::string D = Rec.Digits;
    if (D.empty()) return "0";
    const int E = Rec.Exponent;
    AnsiString R = Rec.Negative ? "-" : "";
    // Scientific notation is used when the integer part needs more digits than Precision, or when
    // more than three zeros would follow the decimal point. 0.0001 has Exponent -3 and prints as
    // 0.0001; 0.00001 has Exponent -4 and prints as 1E-5.
    if (E > Precision || E < -3) {
        R += D[0];
        if (D.size() > 1) {
            R += DecSep;
            R.append(D, 1, AnsiString::npos);
        }
        // One digit stands before the separator here, while the record counts from 0.Digits, hence
        // E - 1. In this layout Digits is the minimum number of exponent digits, held to 0..4.
        return R + ExponentText(E - 1, Digits < 0 ? 0 : (Digits > 4 ? 4 : Digits), false);
    }
    // For values below 1, -E is the number of zeros between the separator and the first
    // significant digit.
    if (E <= 0) {
        R += '0';
        R += DecSep;
        R.append(static_cast<std::size_t>(-E), '0');
        return R + D;
    }
    for (int I = 0; I < E; ++I)
        R += static_cast<std::size_t>(I) < D.size() ? D[static_cast<std::size_t>(I)] : '0';
    if (D.size() > static_cast<std::size_t>(E)) {
        R += DecSep;
        R.append(D, static_cast<std::size_t>(E), AnsiString::npos);
    }
    return R;
}

AnsiString FormatExponent(const TFloatRec& Rec, Integer Precision, Integer Digits, char DecSep) {
    std::string D = Rec.Digits;
    const bool Zero = D.empty();
    // The mantissa has exactly Precision digits, so missing ones are filled with zeros; for zero
    // this turns the empty string into all zeros. Precision must be at least 1 or D[0] would not
    // exist; FloatRecToText sees to that.
    D.resize(static_cast<std::size_t>(Precision), '0');
    AnsiString R = Rec.Negative ? "-" : "";
    R += D[0];
    if (Precision > 1) {
        R += DecSep;
        R.append(D, 1, AnsiString::npos);
    }
    // Zero has no leading digit to scale, so its exponent is given as 0 instead of Exponent - 1,
    // which would print E-1.
    return R + ExponentText(Zero ? 0 : Rec.Exponent - 1, Digits < 0 ? 0 : (Digits > 4 ? 4 : Digits), true);
}

// The currency placement of a number text N with symbol S.
AnsiString PlaceCurrency(const AnsiString& N, bool Negative, const TFormatSettings& Settings) {
    // N carries no sign of its own; the sign, or the parentheses that replace it, comes only from
    // the pattern chosen here. A format number outside the listed ones falls back to symbol
    // directly before the number, with a leading minus if negative.
    const AnsiString& S = Settings.CurrencyString;
    if (!Negative) {
        switch (Settings.CurrencyFormat) {
        case 1:
            return N + S;
        case 2:
            return S + " " + N;
        case 3:
            return N + " " + S;
        default:
            return S + N;
        }
    }
    switch (Settings.NegCurrFormat) {
    case 0:
        return "(" + S + N + ")";
    case 1:
        return "-" + S + N;
    case 2:
        return S + "-" + N;
    case 3:
        return S + N + "-";
    case 4:
        return "(" + N + S + ")";
    case 5:
        return "-" + N + S;
    case 6:
        return N + "-" + S;
    case 7:
        return N + S + "-";
    case 8:
        return "-" + N + " " + S;
    case 9:
        return "-" + S + " " + N;
    case 10:
        return N + " " + S + "-";
    case 11:
        return S + " " + N + "-";
    case 12:
        return S + " " + "-" + N;
    case 13:
        return N + "-" + " " + S;
    case 14:
        return "(" + S + " " + N + ")";
    case 15:
        return "(" + N + " " + S + ")";
    default:
        return "-" + S + N;
    }
}

// The two kinds treat a precision below 1 differently: a currency gets its full 19 digits, a float
// gets 1.
Integer ClampPrecision(Integer Precision, TFloatValue ValueType) {
    if (ValueType == fvCurrency)
        return (Precision < 1 || Precision > CurrencyPrecision) ? CurrencyPrecision : Precision;
    if (Precision < 1) return 1;
    return Precision > MaxFloatPrecision ? MaxFloatPrecision : Precision;
}

// Value is untyped, so ValueType must name the type it really points to: a Currency for
// fvCurrency, an Extended for anything else.
void Decompose(TFloatRec& Rec, const void* Value, TFloatValue ValueType, Integer Precision,
               Integer Decimals) {
    if (ValueType == fvCurrency)
        CurrToDecimal(Rec, *static_cast<const Currency*>(Value), Precision, Decimals);
    else
        FloatToDecimal(Rec, *static_cast<const Extended*>(Value), Precision, Decimals);
}

AnsiString FloatValueToText(const void* Value, TFloatValue ValueType, TFloatFormat Format, Integer Precision,
                            Integer Digits, const TFormatSettings& Settings) {
    Precision = ClampPrecision(Precision, ValueType);
    TFloatRec Rec;
    // Digits has two meanings. For ffExponent and ffGeneral it is the minimum width of the
    // exponent, so it must not limit the decimals, and 9999 is passed in its place. For the other
    // formats it is the number of decimals, and the value has to be rounded to it here, since the
    // layout step only cuts and pads.
    switch (Format) {
    case ffExponent:
    case ffGeneral:
        Decompose(Rec, Value, ValueType, Precision, 9999);
        break;
    default:
        Digits = Digits < 0 ? 0 : (Digits > MaxFixedDigits ? MaxFixedDigits : Digits);
        Decompose(Rec, Value, ValueType, Precision, Digits);
        break;
    }
    return FloatRecToText(Rec, Format, Precision, Digits, Settings);
}

// ---------------------------------------------------------------------------
// Text to numbers.

// A scanned decimal number: sign, up to the first 40 significant digits,
// the decimal exponent of the digit string's end, and whether more digits
// were dropped (they matter only for rounding).
struct TScannedNumber {
    bool Negative = false;
    std::string Digits; // significant digits, no leading zeros
    int Exponent = 0;   // value = Digits x 10^Exponent
    bool MoreNonZero = false;
};

// Counts control characters as well as the space, but not the zero byte, so a zero inside a
// counted string makes the scan fail instead of being skipped.
bool IsBlank(char C) {
    return C > '\0' && C <= ' ';
}

// N must come in freshly constructed, because digits are appended to it and flags are only
// switched on. On failure N may be partly filled and must not be used. The entire range must be
// consumed, apart from blanks at both ends.
bool ScanFloat(const char* P, const char* End, char DecSep, TScannedNumber& N) {
    while (P < End && IsBlank(*P))
        ++P;
    if (P < End && (*P == '+' || *P == '-')) N.Negative = *P++ == '-';
    bool AnyDigit = false;
    long long Exp = 0;
    auto TakeDigit = [&](char C, bool Fraction) {
        AnyDigit = true;
        // Leading zeros are not stored, but behind the decimal separator they still move the
        // value. In "0.005" the two zeros lower Exp to -2 and the 5 lowers it to -3, giving "5" x
        // 10^-3.
        if (N.Digits.empty() && C == '0') {
            if (Fraction) --Exp;
            return;
        }
        if (N.Digits.size() < 40) {
            N.Digits += C;
            if (Fraction) --Exp;
        } else {
            // Dropped: an integer digit still scales the value.
            if (!Fraction) ++Exp;
            if (C != '0') N.MoreNonZero = true;
        }
    };
    while (P < End && *P >= '0' && *P <= '9')
        TakeDigit(*P++, false);
    if (P < End && *P == DecSep) {
        ++P;
        while (P < End && *P >= '0' && *P <= '9')
            TakeDigit(*P++, true);
    }
    // At least one digit is needed on either side of the separator: "5." and ".5" are accepted, a
    // lone separator or sign is not. Skipped leading zeros count, so "0" passes with empty Digits.
    if (!AnyDigit) return false;
    if (P < End && (*P == 'E' || *P == 'e')) {
        ++P;
        bool NegExp = false;
        if (P < End && (*P == '+' || *P == '-')) NegExp = *P++ == '-';
        // An exponent letter commits to an exponent: "1E" and "1E+" are rejected as a whole, not
        // read as 1.
        if (P >= End || *P < '0' || *P > '9') return false;
        long long E = 0;
        while (P < End && *P >= '0' && *P <= '9') {
            // Further exponent digits are consumed but no longer counted once E has reached
            // 100000, so E stays below 1000000 and a very long exponent cannot overflow.
            if (E < 100000) E = E * 10 + (*P - '0');
            ++P;
        }
        Exp += NegExp ? -E : E;
    }
    while (P < End && IsBlank(*P))
        ++P;
    if (P != End) return false;
    // Keeps the sum of the written exponent and the digit shifts inside an int, with room for the
    // small additions the parsers make. Values this large or small are far outside the range of
    // either target type.
    if (Exp > 1000000) Exp = 1000000;
    if (Exp < -1000000) Exp = -1000000;
    N.Exponent = static_cast<int>(Exp);
    return true;
}

bool ParseFloat(const char* P, const char* End, char DecSep, Extended& Value) {
    TScannedNumber N;
    if (!ScanFloat(P, End, DecSep, N)) return false;
    // Only zeros were scanned. The result is plain zero even after a minus sign, and the exponent
    // is ignored, so "0E999999" is valid.
    if (N.Digits.empty()) {
        Value = 0;
        return true;
    }
    std::string Text = N.Digits;
    // The '1' stands for all the dropped digits. It adds one place to the digit string, so the
    // exponent is lowered by one to keep the scale.
    if (N.MoreNonZero) Text += '1'; // keeps the direction of rounding
    const int Exp = N.Exponent - (N.MoreNonZero ? 1 : 0);
    Text += 'e';
    Text += std::to_string(Exp);
    // The text has digits and an exponent but no decimal point, so the result does not depend on
    // the point character of the C locale. A value too large comes back as infinity and is
    // refused, while one too small to represent is accepted as zero or a tiny number. Value is
    // written only on success.
    const Extended V = std::strtold(Text.c_str(), nullptr);
    if (std::isinf(V) || std::isnan(V)) return false;
    Value = N.Negative ? -V : V;
    return true;
}

bool ParseCurrency(const char* P, const char* End, char DecSep, Currency& Value) {
    TScannedNumber N;
    if (!ScanFloat(P, End, DecSep, N)) return false;
    if (N.Digits.empty()) {
        Value = Currency();
        return true;
    }
    // Scale to ten-thousandths: Digits x 10^(Exponent + 4); the digits
    // that fall off decide the rounding, half to even as the floating-point
    // conversion rounds.
    const int Shift = N.Exponent + 4;
    // Keep is the number of digits of the scaled integer. "12" has Exponent 0, so Shift is 4 and
    // Keep is 6: the loop below reads two digits and adds four zeros, giving 120000. More than 19
    // digits cannot fit an Int64.
    const int Keep = static_cast<int>(N.Digits.size()) + Shift;
    if (Keep > 19) return false;
    if (Keep < 0) {
        // Below half a ten-thousandth whatever the digits are.
        Value = Currency();
        return true;
    }
    // A 19-digit number can exceed the Int64 range, so it is built in a wider type and compared
    // with the limits after rounding and negation. That order also lets the lowest Int64 value
    // through.
    __int128 Raw = 0;
    for (int I = 0; I < Keep; ++I)
        Raw =
            Raw * 10 +
            (static_cast<std::size_t>(I) < N.Digits.size() ? N.Digits[static_cast<std::size_t>(I)] - '0' : 0);
    if (Shift < 0) {
        // Dropped cannot be empty: a negative Shift makes Keep smaller than the number of digits.
        const std::string Dropped = N.Digits.substr(static_cast<std::size_t>(Keep));
        const char First = Dropped[0];
        bool Rest = N.MoreNonZero;
        for (std::size_t I = 1; I < Dropped.size(); ++I)
            if (Dropped[I] != '0') Rest = true;
        // An exact half goes to the even neighbour. "1.23455" gives Raw 12345 with '5' dropped;
        // Raw is odd, so it becomes 12346. "1.23445" gives 12344, which is even and stays. Any
        // non-zero digit behind the 5, including one the scanner did not store, makes it more than
        // half and rounds up.
        if (First > '5' || (First == '5' && (Rest || (Raw & 1) != 0))) ++Raw;
    }
    if (N.Negative) Raw = -Raw;
    if (Raw > std::numeric_limits<Int64>::max() || Raw < std::numeric_limits<Int64>::min()) return false;
    Value = Currency::FromRaw(static_cast<Int64>(Raw));
    return true;
}

// Code is 0 on success, otherwise the 1-based position where parsing stopped, and Value is then 0.
// Only spaces in front are skipped; a trailing space is an error. For "12a" the loop stops at
// index 2 and Code is 3; for an empty string Code is 1.
template <class T> bool ValImpl(const AnsiString& S, T& Value, Integer& Code) {
    using U = std::make_unsigned_t<T>;
    const std::size_t Len = S.size();
    std::size_t I = 0;
    Value = 0;
    while (I < Len && S[I] == ' ')
        ++I;
    bool Negative = false;
    if (I < Len && (S[I] == '+' || S[I] == '-')) Negative = S[I++] == '-';
    bool Hex = false;
    // Hexadecimal is announced by "$", "x" or "0x" in either case, after the sign: "-$10" gives
    // -16.
    if (I < Len && S[I] == '$') {
        Hex = true;
        ++I;
    } else if (I < Len && (S[I] == 'x' || S[I] == 'X')) {
        Hex = true;
        ++I;
    } else if (I + 1 < Len && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
        Hex = true;
        I += 2;
    }
    const std::size_t DigitsStart = I;
    U Acc = 0;
    // Hexadecimal text may use all bits of the type, so "$FFFFFFFF" read into a 32-bit type gives
    // -1. Decimal text is held to the signed range, which reaches one further on the negative
    // side: 2147483647, or 2147483648 after a minus.
    const U Limit = Hex ? std::numeric_limits<U>::max()
                        : static_cast<U>(std::numeric_limits<T>::max()) + (Negative ? 1u : 0u);
    for (; I < Len; ++I) {
        const char C = S[I];
        unsigned Digit;
        if (C >= '0' && C <= '9')
            Digit = static_cast<unsigned>(C - '0');
        else if (Hex && C >= 'a' && C <= 'f')
            Digit = static_cast<unsigned>(C - 'a' + 10);
        else if (Hex && C >= 'A' && C <= 'F')
            Digit = static_cast<unsigned>(C - 'A' + 10);
        else
            break;
        const unsigned Base = Hex ? 16 : 10;
        // Tests before multiplying, so Acc never wraps. With limit 2147483647 and Acc 214748364,
        // the next digit 7 gives (2147483647 - 7) / 10 = 214748364 and passes; the digit 8 gives
        // 214748363 and fails.
        if (Acc > (Limit - Digit) / Base) {
            Code = static_cast<Integer>(I) + 1;
            return false;
        }
        Acc = static_cast<U>(Acc * Base + Digit);
    }
    // Either no digit followed the sign or prefix, or a character that is not a digit ended the
    // loop early.
    if (I == DigitsStart || I < Len) {
        Code = static_cast<Integer>(I) + 1;
        return false;
    }
    // The negation is done in the unsigned type because the lowest value, such as -2147483648, has
    // no positive counterpart in T.
    Value = static_cast<T>(Negative ? static_cast<U>(0) - Acc : Acc);
    Code = 0;
    return true;
}

AnsiString HexDigits(UInt64 V, Integer Digits) {
    static const char Hex[] = "0123456789ABCDEF";
    AnsiString R;
    // Runs at least once, so zero gives "0". Digits is a minimum width, capped at 64; a longer
    // number is not cut.
    do {
        R.insert(R.begin(), Hex[V & 15]);
        V >>= 4;
    } while (V != 0);
    if (Digits > 64) Digits = 64;
    while (static_cast<Integer>(R.size()) < Digits)
        R.insert(R.begin(), '0');
    return R;
}

// ---------------------------------------------------------------------------
// FormatFloat.

struct TSection {
    const char* Begin = nullptr;
    const char* End = nullptr;
    bool Empty() const { return Begin == End; }
};

// Splits a format into its sections at ';' outside quotes.
int SplitSections(const char* Format, TSection* Sections) {
    int Count = 0;
    const char* P = Format;
    Sections[0].Begin = P;
    while (*P) {
        if (*P == '"' || *P == '\'') {
            const char Q = *P++;
            while (*P && *P != Q)
                ++P;
            if (*P) ++P;
        } else if (*P == ';') {
            Sections[Count].End = P;
            if (Count == 2) return 3; // a fourth section is ignored
            ++Count;
            Sections[Count].Begin = ++P;
        } else {
            ++P;
        }
    }
    Sections[Count].End = P;
    return Count + 1;
}

// What one section asks for, counted before any output because the first integer placeholder
// already has to know how many follow it. For "#,##0.00" the result is IntPlaces 4, FirstIntZero
// 3, DecPlaces 2, LastDecZero 1 and Thousands set.
struct TSectionLayout {
    int IntPlaces = 0;     // digit placeholders before the decimal point
    int FirstIntZero = -1; // index of the first '0' among them
    int DecPlaces = 0;     // after the decimal point
    int LastDecZero = -1;  // index of the last '0' among them
    bool Thousands = false;
    bool Scientific = false;
    int ExpDigits = 0;
};

// Must step over quotes, placeholders and the exponent just as ApplySection does; if the two
// disagree, digits land on the wrong placeholders.
TSectionLayout Analyse(const TSection& Sec) {
    TSectionLayout L;
    bool AfterPoint = false;
    for (const char* P = Sec.Begin; P < Sec.End; ++P) {
        const char C = *P;
        if (C == '"' || C == '\'') {
            ++P;
            while (P < Sec.End && *P != C)
                ++P;
            // An unclosed quote leaves P at the end; leaving here keeps the loop's own increment
            // from moving it past the end.
            if (P >= Sec.End) break;
        } else if (C == '0' || C == '#') {
            if (AfterPoint) {
                if (C == '0') L.LastDecZero = L.DecPlaces;
                ++L.DecPlaces;
            } else {
                if (C == '0' && L.FirstIntZero < 0) L.FirstIntZero = L.IntPlaces;
                ++L.IntPlaces;
            }
        } else if (C == '.') {
            AfterPoint = true;
        } else if (C == ',') {
            // The position of the comma does not matter: one anywhere outside quotes and before an
            // exponent switches grouping on for the section.
            L.Thousands = true;
        } else if ((C == 'E' || C == 'e') && P + 1 < Sec.End && (P[1] == '+' || P[1] == '-')) {
            L.Scientific = true;
            P += 2;
            while (P < Sec.End && *P == '0') {
                ++L.ExpDigits;
                ++P;
            }
            break; // placeholders after the exponent are exponent digits or text
        }
    }
    return L;
}

// Writes one section with the number's integer and decimal digits.
AnsiString ApplySection(const TSection& Sec, const TSectionLayout& L, const std::string& IntDigits,
                        const std::string& DecDigits, bool Negative, int ExpValue,
                        const TFormatSettings& Settings) {
    AnsiString Out;
    if (Negative) Out += '-';
    const int IntLen = static_cast<int>(IntDigits.size());
    // A '0' forces its decimal place and those before it, while a '#' shows only digits that
    // exist. DecDigits has no trailing zeros, so 1.5 in "0.0##" has Shown = max(0 + 1, 1) = 1 and
    // prints 1.5.
    const int Shown = std::max(L.LastDecZero + 1, static_cast<int>(DecDigits.size()));
    int IntIndex = 0, DecIndex = 0;
    bool AfterPoint = false, ExpDone = false;
    const bool Group = L.Thousands && !L.Scientific && Settings.ThousandSeparator != '\0';
    // RightIndex counts from the units digit, 0 being the units, so the separator goes behind
    // positions 3, 6 and so on. It must be below IntLen.
    auto PutIntDigit = [&](int RightIndex) {
        Out += IntDigits[static_cast<std::size_t>(IntLen - 1 - RightIndex)];
        if (Group && RightIndex > 0 && RightIndex % 3 == 0) Out += Settings.ThousandSeparator;
    };
    for (const char* P = Sec.Begin; P < Sec.End; ++P) {
        const char C = *P;
        if (C == '"' || C == '\'') {
            ++P;
            while (P < Sec.End && *P != C)
                Out += *P++;
            if (P >= Sec.End) break;
        } else if (C == '0' || C == '#') {
            // Placeholders after the exponent have no digits left to show.
            if (ExpDone) continue;
            if (!AfterPoint) {
                const int RightIndex = L.IntPlaces - 1 - IntIndex;
                // Analyse counted every placeholder before the exponent, so
                // this cannot run past them; stay safe if it ever did.
                if (RightIndex < 0) continue;
                if (IntIndex == 0) {
                    // The first placeholder takes every digit beyond the
                    // placeholders.
                    for (int R = IntLen - 1; R > RightIndex; --R)
                        PutIntDigit(R);
                }
                if (RightIndex < IntLen)
                    PutIntDigit(RightIndex);
                else if (C == '0' || (L.FirstIntZero >= 0 && IntIndex >= L.FirstIntZero)) {
                    Out += '0';
                    if (Group && RightIndex > 0 && RightIndex % 3 == 0) Out += Settings.ThousandSeparator;
                }
                ++IntIndex;
            } else {
                if (DecIndex < Shown)
                    Out += DecIndex < static_cast<int>(DecDigits.size())
                               ? DecDigits[static_cast<std::size_t>(DecIndex)]
                               : '0';
                ++DecIndex;
            }
        } else if (C == '.') {
            if (!AfterPoint) {
                // No integer placeholder at all: the integer digits go
                // before the point.
                if (L.IntPlaces == 0)
                    for (int R = IntLen - 1; R >= 0; --R)
                        PutIntDigit(R);
                AfterPoint = true;
                // No separator is written when no decimals follow: 3 in "0.##" prints as "3".
                if (Shown > 0) Out += Settings.DecimalSeparator;
            }
        } else if (C == ',') {
            // Only switches grouping on.
        } else if ((C == 'E' || C == 'e') && L.Scientific && !ExpDone && P + 1 < Sec.End &&
                   (P[1] == '+' || P[1] == '-')) {
            ExpDone = true;
            Out += C;
            const bool AlwaysSign = P[1] == '+';
            if (ExpValue < 0)
                Out += '-';
            else if (AlwaysSign)
                Out += '+';
            AnsiString Num = std::to_string(ExpValue < 0 ? -ExpValue : ExpValue);
            while (static_cast<int>(Num.size()) < L.ExpDigits)
                Num.insert(Num.begin(), '0');
            Out += Num;
            // Skips the letter, the sign and the zeros already used as the exponent width, then
            // steps back one because the loop moves on by itself.
            P += 2;
            while (P < Sec.End && *P == '0')
                ++P;
            --P;
        } else {
            Out += C;
        }
    }
    return Out;
}

// Formats the decomposition source (a float or a currency) with a custom
// format.
template <class Decomp>
AnsiString FormatWithSections(const char* Format, bool IsNegative, bool IsZero, Decomp DecomposeFn,
                              Integer Precision, const TFormatSettings& Settings) {
    TSection Sections[3];
    const int Count = SplitSections(Format, Sections);
    int Index = 0;
    // An empty section counts as absent, so "0.00;;" formats negative numbers and zero with the
    // first section.
    if (IsNegative && Count >= 2 && !Sections[1].Empty()) Index = 1;
    if (IsZero && Count >= 3 && !Sections[2].Empty()) Index = 2;

    for (int Pass = 0; Pass < 2; ++Pass) {
        const TSection& Sec = Sections[Index];
        const TSectionLayout L = Analyse(Sec);
        TFloatRec Rec;
        std::string IntDigits, DecDigits;
        int ExpValue = 0;
        if (L.Scientific) {
            // Scientific output is rounded to the number of placeholders. For 12345 in "0.00E+00",
            // Sig is 3 and the record holds "123" with Exponent 5. One digit goes before the point
            // and "23" after it, and the exponent is 5 - 1 = 4, giving 1.23E+04.
            const int Sig = std::max(1, std::min(L.IntPlaces + L.DecPlaces, static_cast<int>(Precision)));
            DecomposeFn(Rec, Sig, 9999);
            const std::string D = Rec.Digits;
            const int IntCount = L.IntPlaces;
            ExpValue = D.empty() ? 0 : Rec.Exponent - IntCount;
            if (!D.empty()) {
                IntDigits = D.substr(0, std::min(D.size(), static_cast<std::size_t>(IntCount)));
                // Fills the integer places when there are fewer significant digits: 5 in "000E+0"
                // becomes "500" with exponent 1 - 3 = -2.
                IntDigits.resize(static_cast<std::size_t>(IntCount), '0');
                if (static_cast<int>(D.size()) > IntCount)
                    DecDigits = D.substr(static_cast<std::size_t>(IntCount));
            }
        } else {
            DecomposeFn(Rec, Precision, L.DecPlaces);
            const std::string D = Rec.Digits;
            const int E = Rec.Exponent;
            // IntDigits stays empty for values below 1, which leaves the leading zero to the
            // placeholders: 0.5 prints as 0.5 in "0.0" but as .5 in "#.0".
            if (!D.empty() && E > 0)
                for (int I = 0; I < E; ++I)
                    IntDigits +=
                        static_cast<std::size_t>(I) < D.size() ? D[static_cast<std::size_t>(I)] : '0';
            if (!D.empty()) {
                // The record leaves out zeros directly behind the point, so they are restored
                // here: 0.05 is "5" with Exponent -1 and gives DecDigits "05".
                if (E < 0) DecDigits.assign(static_cast<std::size_t>(-E), '0');
                if (static_cast<int>(D.size()) > std::max(E, 0))
                    DecDigits += D.substr(static_cast<std::size_t>(std::max(E, 0)));
            }
        }
        // Looks at the rounded digits, not at the value. With "0.00;(0.00)" the value -0.004
        // starts in the second section, rounds to nothing, and is done again in the first, giving
        // 0.00 instead of (0.00).
        const bool RoundedToZero = Rec.Digits[0] == '\0';
        if (RoundedToZero && Index != 2) {
            // A value that shows as zero takes the zero section, or else the
            // positive one without a sign.
            const int ZeroIndex = (Count >= 3 && !Sections[2].Empty()) ? 2 : 0;
            if (ZeroIndex != Index && Pass == 0) {
                Index = ZeroIndex;
                continue;
            }
        }
        // The second section is expected to show negativity by its own text, so an automatic minus
        // is added only when a negative number uses the first.
        const bool ShowMinus = IsNegative && Index == 0 && !RoundedToZero;
        return ApplySection(Sec, L, IntDigits, DecDigits, ShowMinus, ExpValue, Settings);
    }
    // Not reached: the section can change only in the first pass, and the second pass returns.
    return AnsiString();
}

// Parses into a scratch value so Value is left untouched on failure.
template <class T> bool TryValImpl(const AnsiString& S, T& Value) {
    Integer Code;
    T V;
    if (!ValImpl(S, V, Code)) return false;
    Value = V;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Integers.

AnsiString IntToStr(Integer Value) {
    return std::to_string(Value);
}
AnsiString IntToStr(Int64 Value) {
    return std::to_string(Value);
}

AnsiString IntToHex(Integer Value, Integer Digits) {
    // The step through Cardinal keeps the sign from spreading into the upper half: -1 gives
    // FFFFFFFF, not sixteen F's.
    return HexDigits(static_cast<UInt64>(static_cast<Cardinal>(Value)), Digits);
}
AnsiString IntToHex(Int64 Value, Integer Digits) {
    return HexDigits(static_cast<UInt64>(Value), Digits);
}

// Unlike the Try functions, this sets Value to 0 when the text is invalid; the caller has to look
// at Code to tell that from a real zero.
void Val(const AnsiString& S, Integer& Value, Integer& Code) {
    ValImpl(S, Value, Code);
}
void Val(const AnsiString& S, Int64& Value, Integer& Code) {
    ValImpl(S, Value, Code);
}

bool TryStrToInt(const AnsiString& S, Integer& Value) {
    return TryValImpl(S, Value);
}

Integer StrToInt(const AnsiString& S) {
    Integer V;
    if (!TryStrToInt(S, V)) RaiseInvalidInteger(S);
    return V;
}

Integer StrToIntDef(const AnsiString& S, Integer Default) {
    Integer V;
    // V is read only on success; on failure it has no value.
    return TryStrToInt(S, V) ? V : Default;
}

bool TryStrToInt64(const AnsiString& S, Int64& Value) {
    return TryValImpl(S, Value);
}

Int64 StrToInt64(const AnsiString& S) {
    Int64 V;
    if (!TryStrToInt64(S, V)) RaiseInvalidInteger(S);
    return V;
}

Int64 StrToInt64Def(const AnsiString& S, Int64 Default) {
    Int64 V;
    return TryStrToInt64(S, V) ? V : Default;
}

// ---------------------------------------------------------------------------
// Decomposition.

void FloatToDecimal(TFloatRec& Result, Extended Value, Integer Precision, Integer Decimals) {
    // NaN is tested first. In both special cases Exponent is set after StoreRec, which would
    // otherwise overwrite the marker.
    if (std::isnan(Value)) {
        StoreRec(Result, "NAN", 0, false);
        Result.Exponent = SpecialExponent;
        return;
    }
    if (std::isinf(Value)) {
        StoreRec(Result, "INF", 0, Value < 0);
        Result.Exponent = SpecialExponent;
        return;
    }
    if (Precision < 1) Precision = 1;
    if (Precision > 20) Precision = 20;
    if (Value == 0) {
        StoreRec(Result, "", 0, false);
        return;
    }
    // 25 significant digits are more than the format holds: the rounding
    // below works on what is practically the exact value.
    char Buf[64];
    std::snprintf(Buf, sizeof(Buf), "%.24Le", std::fabs(Value));
    std::string Digits;
    const char* P = Buf;
    for (; *P && *P != 'e'; ++P)
        if (*P >= '0' && *P <= '9') Digits += *P;
    // The printed form has one digit before the point, the record has none, hence the + 1: 1.5
    // prints as 1.5...e+00 and becomes "15" with Exponent 1. Copying only the digit characters
    // also skips the decimal point, whatever character the C locale uses for it.
    int Exponent = (*P == 'e') ? std::atoi(P + 1) + 1 : 1;
    RoundTo(Digits, Exponent, Precision, Decimals);
    StoreRec(Result, Digits, Exponent, Value < 0);
}

void CurrToDecimal(TFloatRec& Result, const Currency& Value, Integer Precision, Integer Decimals) {
    const Int64 Raw = Value.GetRaw();
    // Negating in the unsigned type also works for the lowest Int64, whose magnitude does not fit
    // the signed type.
    UInt64 Mag = Raw < 0 ? static_cast<UInt64>(0) - static_cast<UInt64>(Raw) : static_cast<UInt64>(Raw);
    if (Mag == 0) {
        StoreRec(Result, "", 0, false);
        return;
    }
    std::string Digits = std::to_string(Mag);
    // Raw counts ten-thousandths, so the last four digits are decimals. 1.2345 is Raw 12345, five
    // digits, Exponent 1; 0.0005 is Raw 5, one digit, Exponent -3.
    int Exponent = static_cast<int>(Digits.size()) - 4;
    if (Precision < 1) Precision = 1;
    if (Precision > CurrencyPrecision) Precision = CurrencyPrecision;
    RoundTo(Digits, Exponent, Precision, Decimals);
    StoreRec(Result, Digits, Exponent, Raw < 0);
}

// ---------------------------------------------------------------------------
// Float to text.

AnsiString FloatRecToText(const TFloatRec& Rec, TFloatFormat Format, Integer Precision, Integer Digits,
                          const TFormatSettings& Settings) {
    if (IsSpecial(Rec)) return Rec.Negative ? AnsiString("-") + Rec.Digits : AnsiString(Rec.Digits);
    if (Precision < 1) Precision = 1;
    if (Precision > CurrencyPrecision) Precision = CurrencyPrecision;
    const char DecSep = Settings.DecimalSeparator;
    switch (Format) {
    case ffGeneral:
        return FormatGeneral(Rec, Precision, Digits, DecSep);
    case ffExponent:
        return FormatExponent(Rec, Precision, Digits, DecSep);
    default:
        break;
    }
    // The integer part has more places than there are significant digits, and a fixed layout would
    // fill them with zeros that look exact. 12345 at Precision 2 is "12" with Exponent 5, and with
    // Digits 2 it prints as 1.2E04.
    if (Rec.Exponent > Precision) return FormatGeneral(Rec, Precision, Digits, DecSep);
    if (Digits < 0) Digits = 0;
    if (Digits > MaxFixedDigits) Digits = MaxFixedDigits;
    std::string IntPart, DecPart;
    SplitFixed(Rec, Digits, IntPart, DecPart);
    AnsiString Number;
    if (Format == ffFixed)
        Number = IntPart;
    else
        AppendThousands(Number, IntPart, Settings.ThousandSeparator);
    if (Digits > 0) {
        Number += DecSep;
        Number += DecPart;
    }
    if (Format == ffCurrency) return PlaceCurrency(Number, Rec.Negative, Settings);
    return Rec.Negative ? "-" + Number : Number;
}

AnsiString FloatToTextStr(const void* Value, TFloatValue ValueType, TFloatFormat Format, Integer Precision,
                          Integer Digits, const TFormatSettings& Settings) {
    return FloatValueToText(Value, ValueType, Format, Precision, Digits, Settings);
}

// Buffer must have room for the whole text. No terminating zero is written; the result is the
// number of characters stored.
Integer FloatToText(char* Buffer, const void* Value, TFloatValue ValueType, TFloatFormat Format,
                    Integer Precision, Integer Digits, const TFormatSettings& Settings) {
    const AnsiString S = FloatValueToText(Value, ValueType, Format, Precision, Digits, Settings);
    std::memcpy(Buffer, S.data(), S.size());
    return static_cast<Integer>(S.size());
}

Integer FloatToText(char* Buffer, const void* Value, TFloatValue ValueType, TFloatFormat Format,
                    Integer Precision, Integer Digits) {
    return FloatToText(Buffer, Value, ValueType, Format, Precision, Digits, FormatSettings);
}

AnsiString FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                       const TFormatSettings& Settings) {
    return FloatValueToText(&Value, fvExtended, Format, Precision, Digits, Settings);
}

AnsiString FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits) {
    return FloatToStrF(Value, Format, Precision, Digits, FormatSettings);
}

AnsiString FloatToStr(Extended Value, const TFormatSettings& Settings) {
    // Fifteen significant digits hide the binary remainder of decimal fractions, so 0.1 prints as
    // 0.1. From 1E15 on the integer part needs 16 digits and the exponent form is used.
    return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}

AnsiString FloatToStr(Extended Value) {
    return FloatToStr(Value, FormatSettings);
}

AnsiString FormatFloat(const AnsiString& Format, Extended Value, const TFormatSettings& Settings) {
    if (Format.empty()) return FloatToStr(Value, Settings);
    // The special values must be caught before the sections are applied, because their records
    // hold letters where the section code expects digits.
    if (std::isnan(Value)) return "NAN";
    if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
    return FormatWithSections(
        Format.c_str(), Value < 0, Value == 0,
        [&](TFloatRec& Rec, Integer Precision, Integer Decimals) {
            FloatToDecimal(Rec, Value, Precision, Decimals);
        },
        15, Settings);
}

AnsiString FormatFloat(const AnsiString& Format, Extended Value) {
    return FormatFloat(Format, Value, FormatSettings);
}

// Sign and zero are taken from the raw integer and the digits from CurrToDecimal, so a currency
// never passes through floating point here.
AnsiString FormatCurr(const AnsiString& Format, const Currency& Value, const TFormatSettings& Settings) {
    if (Format.empty()) return CurrToStr(Value, Settings);
    return FormatWithSections(
        Format.c_str(), Value.GetRaw() < 0, Value.GetRaw() == 0,
        [&](TFloatRec& Rec, Integer Precision, Integer Decimals) {
            CurrToDecimal(Rec, Value, Precision, Decimals);
        },
        CurrencyPrecision, Settings);
}

AnsiString FormatCurr(const AnsiString& Format, const Currency& Value) {
    return FormatCurr(Format, Value, FormatSettings);
}

// A null Format is treated as an empty one and gives the FloatToStr text. As in FloatToText, the
// buffer must be large enough and gets no terminating zero.
Integer FloatToTextFmt(char* Buffer, Extended Value, const char* Format, const TFormatSettings& Settings) {
    const AnsiString S = FormatFloat(Format ? Format : "", Value, Settings);
    std::memcpy(Buffer, S.data(), S.size());
    return static_cast<Integer>(S.size());
}

// ---------------------------------------------------------------------------
// Text to float.

bool TextToFloat(const char* Buffer, void* Value, TFloatValue ValueType, const TFormatSettings& Settings) {
    if (!Buffer) return false;
    const char* End = Buffer + std::strlen(Buffer);
    if (ValueType == fvCurrency)
        return ParseCurrency(Buffer, End, Settings.DecimalSeparator, *static_cast<Currency*>(Value));
    return ParseFloat(Buffer, End, Settings.DecimalSeparator, *static_cast<Extended*>(Value));
}

bool TextToFloat(const char* Buffer, void* Value, TFloatValue ValueType) {
    return TextToFloat(Buffer, Value, ValueType, FormatSettings);
}

// Works on the counted length, so a zero byte inside S makes the conversion fail, where the
// pointer overloads would stop at it.
bool TextToFloat(const AnsiString& S, Extended& Value, const TFormatSettings& Settings) {
    return ParseFloat(S.data(), S.data() + S.size(), Settings.DecimalSeparator, Value);
}

bool TextToFloat(const AnsiString& S, Extended& Value) {
    return TextToFloat(S, Value, FormatSettings);
}

bool TryStrToFloat(const AnsiString& S, Extended& Value, const TFormatSettings& Settings) {
    return TextToFloat(S, Value, Settings);
}

bool TryStrToFloat(const AnsiString& S, Extended& Value) {
    return TryStrToFloat(S, Value, FormatSettings);
}

bool TryStrToFloat(const AnsiString& S, Double& Value, const TFormatSettings& Settings) {
    Extended E;
    if (!TextToFloat(S, E, Settings)) return false;
    // A text can be valid for Extended and still be out of range here, so the limit is checked
    // before narrowing. The Single version does the same: "1E39" parses but is refused there.
    if (std::fabs(E) > std::numeric_limits<Double>::max()) return false;
    Value = static_cast<Double>(E);
    return true;
}

bool TryStrToFloat(const AnsiString& S, Double& Value) {
    return TryStrToFloat(S, Value, FormatSettings);
}

bool TryStrToFloat(const AnsiString& S, Single& Value) {
    Extended E;
    if (!TextToFloat(S, E, FormatSettings)) return false;
    if (std::fabs(E) > std::numeric_limits<Single>::max()) return false;
    Value = static_cast<Single>(E);
    return true;
}

Extended StrToFloat(const AnsiString& S, const TFormatSettings& Settings) {
    Extended V;
    if (!TextToFloat(S, V, Settings)) RaiseInvalidFloat(S);
    return V;
}

Extended StrToFloat(const AnsiString& S) {
    return StrToFloat(S, FormatSettings);
}

Extended StrToFloatDef(const AnsiString& S, Extended Default, const TFormatSettings& Settings) {
    Extended V;
    return TextToFloat(S, V, Settings) ? V : Default;
}

Extended StrToFloatDef(const AnsiString& S, Extended Default) {
    return StrToFloatDef(S, Default, FormatSettings);
}

// ---------------------------------------------------------------------------
// Currency.

AnsiString CurrToStrF(const Currency& Value, TFloatFormat Format, Integer Digits,
                      const TFormatSettings& Settings) {
    // The full 19 digits are passed on, so only Digits can cause rounding.
    return FloatValueToText(&Value, fvCurrency, Format, CurrencyPrecision, Digits, Settings);
}

AnsiString CurrToStrF(const Currency& Value, TFloatFormat Format, Integer Digits) {
    return CurrToStrF(Value, Format, Digits, FormatSettings);
}

AnsiString CurrToStr(const Currency& Value, const TFormatSettings& Settings) {
    // With ffGeneral the 0 is the exponent width, not a number of decimals, so up to four decimals
    // are shown: 1.5 prints as "1.5". An exponent never appears, as the record's Exponent lies
    // between -3 and 15, inside the plain range of FormatGeneral.
    return CurrToStrF(Value, ffGeneral, 0, Settings);
}

AnsiString CurrToStr(const Currency& Value) {
    return CurrToStr(Value, FormatSettings);
}

// Digits beyond the fourth decimal are rounded, not refused; only bad syntax or a value outside
// the currency range fails.
bool TryStrToCurr(const AnsiString& S, Currency& Value, const TFormatSettings& Settings) {
    return ParseCurrency(S.data(), S.data() + S.size(), Settings.DecimalSeparator, Value);
}

bool TryStrToCurr(const AnsiString& S, Currency& Value) {
    return TryStrToCurr(S, Value, FormatSettings);
}

Currency StrToCurr(const AnsiString& S, const TFormatSettings& Settings) {
    Currency V;
    if (!TryStrToCurr(S, V, Settings)) RaiseInvalidFloat(S);
    return V;
}

Currency StrToCurr(const AnsiString& S) {
    return StrToCurr(S, FormatSettings);
}

Currency StrToCurrDef(const AnsiString& S, const Currency& Default, const TFormatSettings& Settings) {
    Currency V;
    return TryStrToCurr(S, V, Settings) ? V : Default;
}

Currency StrToCurrDef(const AnsiString& S, const Currency& Default) {
    return StrToCurrDef(S, Default, FormatSettings);
}

Currency FloatToCurr(Extended Value) {
    Currency C;
    if (!TryFloatToCurr(Value, C))
        throw EConvertError("'%s' is not a valid floating point value", {FloatToStr(Value)});
    return C;
}

bool TryFloatToCurr(Extended Value, Currency& Result) {
    if (std::isnan(Value) || std::isinf(Value)) return false;
    try {
        // The EOverflow raised for a value out of range is turned into a false result, and Result
        // then keeps its old value. Other exceptions pass through.
        Result = Currency(Value);
    } catch (const EOverflow&) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Booleans.

AnsiString BoolToStr(bool B, bool UseBoolStrs) {
    if (UseBoolStrs) return B ? "True" : "False";
    return B ? "-1" : "0";
}

bool TryStrToBool(const AnsiString& S, bool& Value) {
    if (AnsiSameText(S, "True")) {
        Value = true;
        return true;
    }
    if (AnsiSameText(S, "False")) {
        Value = false;
        return true;
    }
    // Any text that is a valid number under the global settings is accepted, with zero as false:
    // "0" gives false, "-1" and "2" give true. This lets both forms written by BoolToStr be read
    // back.
    Extended E;
    if (TextToFloat(S, E)) {
        Value = E != 0;
        return true;
    }
    return false;
}

bool StrToBool(const AnsiString& S) {
    bool B;
    if (!TryStrToBool(S, B)) throw EConvertError("'%s' is not a valid boolean value", {S});
    return B;
}

bool StrToBoolDef(const AnsiString& S, bool Default) {
    bool B;
    return TryStrToBool(S, B) ? B : Default;
}

// Returns -1 for a character that is not a hexadecimal digit, so test the result before combining
// it with other digits.
int HexDigitValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}
