/*
 * Converts, rounds, compares and calculates with packed decimal records. Unpack checks a record
 * and turns it into a TDecimal, the helpers work on its digit string as on paper, and Pack or
 * PackExact writes the result back. Digit strings are kept without leading zeros, which CompareMag
 * relies on, and zero is the empty string without a sign. Pack chooses the shortest record and
 * raises on overflow; the conversions to a caller's precision use PackExact and return false when
 * the value does not fit.
 */
#include "platform/rtl/Bcd.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/FormatSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

const char* const SBcdOverflow = "BCD overflow";
const char* const SInvalidBcdValue = "%s is not a valid BCD value";
const char* const SInvalidFormatType = "Invalid format type for BCD";

namespace {

constexpr int MaxDigits = MaxFMTBcdFractionSize; // 64
constexpr int MaxPlaces = BcdPlacesMask;         // 63, what 6 bits hold

// A decimal number taken out of its record: Digits (ASCII, most significant first, no leading zeros;
// empty for zero) divided by 10^Scale.
struct TDecimal {
    // Stays false for zero, so that comparisons need not deal with a negative zero.
    bool Negative = false;
    AnsiString Digits;
    // May exceed the number of digits: 0.05 is "5" with Scale 2.
    int Scale = 0;
};

// Turns a string of zeros into the empty string, the form that IsZero tests for.
void StripLeadingZeros(AnsiString& S) {
    size_t I = 0;
    while (I < S.size() && S[I] == '0')
        ++I;
    S.erase(0, I);
}

bool IsZero(const TDecimal& D) {
    return D.Digits.empty();
}

// Magnitude comparison of digit strings without leading zeros.
int CompareMag(const AnsiString& A, const AnsiString& B) {
    // Without leading zeros the longer string is the larger number, and at equal length text order
    // is numeric order.
    if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
    const int C = A.compare(B);
    return C < 0 ? -1 : (C > 0 ? 1 : 0);
}

AnsiString AddMag(const AnsiString& A, const AnsiString& B) {
    AnsiString R;
    int Carry = 0;
    // Works from the last digits upwards and collects the sum in reverse. A carry left at the end
    // keeps the loop going, so 99 + 1 gets its third digit.
    for (size_t I = 0; I < A.size() || I < B.size() || Carry; ++I) {
        int Sum = Carry;
        if (I < A.size()) Sum += A[A.size() - 1 - I] - '0';
        if (I < B.size()) Sum += B[B.size() - 1 - I] - '0';
        R.push_back(static_cast<char>('0' + Sum % 10));
        Carry = Sum / 10;
    }
    AnsiString Out(R.rbegin(), R.rend());
    StripLeadingZeros(Out);
    return Out;
}

// Requires: A >= B.
AnsiString SubMag(const AnsiString& A, const AnsiString& B) {
    AnsiString R;
    int Borrow = 0;
    for (size_t I = 0; I < A.size(); ++I) {
        int Diff = (A[A.size() - 1 - I] - '0') - Borrow;
        if (I < B.size()) Diff -= B[B.size() - 1 - I] - '0';
        // 100 - 1 runs 0 - 1 = 9 borrow 1, 0 - 1 = 9 borrow 1, 1 - 1 = 0; the reversed "099" then
        // loses its zero.
        Borrow = Diff < 0 ? 1 : 0;
        if (Diff < 0) Diff += 10;
        R.push_back(static_cast<char>('0' + Diff));
    }
    AnsiString Out(R.rbegin(), R.rend());
    StripLeadingZeros(Out);
    return Out;
}

AnsiString MulMag(const AnsiString& A, const AnsiString& B) {
    if (A.empty() || B.empty()) return AnsiString();
    // A product has at most as many digits as both factors together, so the first cell never needs
    // to pass on a carry.
    std::vector<int> Acc(A.size() + B.size(), 0);
    for (size_t I = 0; I < A.size(); ++I)
        for (size_t J = 0; J < B.size(); ++J)
            Acc[I + J + 1] += (A[I] - '0') * (B[J] - '0');
    // Carries are settled once, after all partial products are in. With 64 digits a side a cell
    // holds at most 64 * 81 = 5184 before that.
    for (size_t K = Acc.size() - 1; K > 0; --K) {
        Acc[K - 1] += Acc[K] / 10;
        Acc[K] %= 10;
    }
    AnsiString Out;
    for (int V : Acc)
        Out.push_back(static_cast<char>('0' + V));
    StripLeadingZeros(Out);
    return Out;
}

// Long division; Quotient and Remainder without leading zeros. Requires: B not zero.
void DivMag(const AnsiString& A, const AnsiString& B, AnsiString& Quotient, AnsiString& Remainder) {
    Quotient.clear();
    Remainder.clear();
    for (char C : A) {
        Remainder.push_back(C);
        // A remainder of zero followed by the digits 0 and 3 must read "3", not "03", which
        // CompareMag would take as larger than the divisor 7.
        StripLeadingZeros(Remainder);
        int Q = 0;
        // The remainder was below B before the new digit came down, so at most nine subtractions
        // follow. With an empty B the loop would not end.
        while (CompareMag(Remainder, B) >= 0) {
            Remainder = SubMag(Remainder, B);
            ++Q;
        }
        Quotient.push_back(static_cast<char>('0' + Q));
    }
    StripLeadingZeros(Quotient);
}

// Appends zeros to reach Scale (Requires: Scale >= D.Scale).
void Widen(TDecimal& D, int Scale) {
    // Zero changes only its scale; appended zeros would make it look nonzero to IsZero.
    if (!D.Digits.empty()) D.Digits.append(Scale - D.Scale, '0');
    D.Scale = Scale;
}

// Cuts to Scale places; HalfEven rounds ties to even, otherwise half away from zero.
void RoundTo(TDecimal& D, int Scale, bool HalfEven = false) {
    if (Scale >= D.Scale) {
        Widen(D, Scale);
        return;
    }
    const int Cut = D.Scale - Scale;
    AnsiString Padded = D.Digits;
    // Guarantees a digit in front of the cut: "5" at Scale 3 cut to 1 place becomes "005", split
    // into "0" and "05".
    if (static_cast<int>(Padded.size()) < Cut + 1) Padded.insert(0, Cut + 1 - Padded.size(), '0');
    AnsiString Kept = Padded.substr(0, Padded.size() - Cut);
    const AnsiString Dropped = Padded.substr(Padded.size() - Cut);
    bool Up;
    if (HalfEven) {
        // Looks past the first dropped digit to tell a true tie from more than half: 2.5 goes to 2
        // and 3.5 to 4, but 2.51 goes to 3.
        const bool RestZero = Dropped.find_first_not_of('0', 1) == AnsiString::npos;
        if (Dropped[0] > '5' || (Dropped[0] == '5' && !RestZero))
            Up = true;
        else if (Dropped[0] == '5')
            Up = ((Kept.back() - '0') % 2) == 1;
        else
            Up = false;
    } else {
        Up = Dropped[0] >= '5';
    }
    // Stripped only after the parity test, which needs a last digit even when the kept part is
    // zero.
    StripLeadingZeros(Kept);
    if (Up) Kept = AddMag(Kept, "1");
    D.Digits = Kept;
    D.Scale = Scale;
    // -0.004 rounded to 2 places is plain zero.
    if (D.Digits.empty()) D.Negative = false;
}

// Digits before the point; 0 for values below one, where the scale is at least the digit count.
int IntegerDigits(const TDecimal& D) {
    const int N = static_cast<int>(D.Digits.size()) - D.Scale;
    return N > 0 ? N : 0;
}

void RaiseOverflow() {
    throw EBcdOverflowException(SBcdOverflow);
}

TDecimal Unpack(const TBcd& Bcd) {
    TDecimal D;
    const int Precision = Bcd.Precision;
    const int Places = Bcd.SignSpecialPlaces & BcdPlacesMask;
    // The places are part of the precision, so more places than digits is an invalid record. A
    // record with no digits and no places reads as zero.
    if (Precision > MaxDigits || Places > (Precision == 0 ? 0 : Precision))
        throw EBcdException("Invalid BCD value");
    D.Digits.reserve(Precision);
    for (int I = 0; I < Precision; ++I) {
        const Byte B = Bcd.Fraction[I / 2];
        // Two digits share a byte, the earlier one in the high half: 123 is stored as 12 30 in
        // hexadecimal.
        const int Nibble = (I % 2 == 0) ? (B >> 4) : (B & 0x0F);
        if (Nibble > 9) throw EBcdException("Invalid BCD value");
        D.Digits.push_back(static_cast<char>('0' + Nibble));
    }
    StripLeadingZeros(D.Digits);
    D.Scale = Places;
    D.Negative = (Bcd.SignSpecialPlaces & BcdSignBit) != 0 && !D.Digits.empty();
    return D;
}

// Writes exactly Precision digits with Places of them after the point.
// Requires: the value fits (IntegerDigits(D) <= Precision - Places) and D.Scale == Places.
TBcd PackExact(const TDecimal& D, int Precision, int Places) {
    TBcd Result;
    AnsiString Digits = D.Digits;
    // Fills up on the left: 1.50 with Precision 5 and 2 places is written as 00150.
    Digits.insert(0, Precision - Digits.size(), '0');
    for (int I = 0; I < Precision; ++I) {
        const Byte Nibble = static_cast<Byte>(Digits[I] - '0');
        // The even digit assigns the whole byte and the odd one is merged in, so the order within
        // a pair matters.
        if (I % 2 == 0)
            Result.Fraction[I / 2] = static_cast<Byte>(Nibble << 4);
        else
            Result.Fraction[I / 2] |= Nibble;
    }
    Result.Precision = static_cast<Byte>(Precision);
    Result.SignSpecialPlaces = static_cast<Byte>(Places);
    if (D.Negative && !D.Digits.empty()) Result.SignSpecialPlaces |= BcdSignBit;
    return Result;
}

// The shortest record for D: fraction digits beyond 63 places or 64 digits in all are rounded off; an
// integer part beyond 64 digits overflows.
TBcd Pack(TDecimal D) {
    // Checked first, so that the room left for places below cannot be negative.
    if (IntegerDigits(D) > MaxDigits) RaiseOverflow();
    int Scale = D.Scale;
    if (Scale > MaxPlaces) Scale = MaxPlaces;
    // Integer digits take precedence: 40 of them leave 24 places.
    if (IntegerDigits(D) + Scale > MaxDigits) Scale = MaxDigits - IntegerDigits(D);
    RoundTo(D, Scale);
    // Rounding up may have added an integer digit (9.99 -> 10.0).
    if (IntegerDigits(D) + D.Scale > MaxDigits) {
        if (D.Scale == 0) RaiseOverflow();
        // After such a carry the digits are a 1 followed by zeros, so this second cut drops a zero
        // and loses nothing.
        RoundTo(D, D.Scale - 1);
    }
    int Precision = IntegerDigits(D) + D.Scale;
    // Zero without places still takes one digit.
    if (Precision == 0) Precision = 1;
    return PackExact(D, Precision, D.Scale);
}

void DropTrailingFractionZeros(TDecimal& D) {
    // Stops at the decimal point: 120.0 becomes 120, not 12.
    while (D.Scale > 0 && !D.Digits.empty() && D.Digits.back() == '0') {
        D.Digits.pop_back();
        --D.Scale;
    }
    if (D.Digits.empty()) D.Scale = 0;
}

// Reads blanks, a sign, digits with one point and an exponent, and returns false if other text is
// left over. An exponent that makes the integer part too long raises an overflow instead, so
// callers must expect both.
bool ParseDecimal(const AnsiString& S, char DecimalSeparator, TDecimal& Out) {
    size_t P = 0;
    const size_t Len = S.size();
    auto SkipBlanks = [&] {
        while (P < Len && (S[P] == ' ' || S[P] == '\t'))
            ++P;
    };
    SkipBlanks();
    if (P == Len) { // an empty text is zero, as an empty field reads
        Out = TDecimal();
        return true;
    }
    TDecimal D;
    if (S[P] == '-' || S[P] == '+') D.Negative = S[P++] == '-';
    bool AnyDigit = false, SeenPoint = false;
    int FractionDigits = 0;
    for (; P < Len; ++P) {
        const char C = S[P];
        if (C >= '0' && C <= '9') {
            D.Digits.push_back(C);
            AnyDigit = true;
            if (SeenPoint) ++FractionDigits;
        } else if ((C == DecimalSeparator || C == '.') && !SeenPoint) {
            // A second separator ends the number, so "1.2.3" fails at the check for leftover text.
            SeenPoint = true;
        } else {
            break;
        }
    }
    if (!AnyDigit) return false;
    long Exponent = 0;
    if (P < Len && (S[P] == 'E' || S[P] == 'e')) {
        ++P;
        bool ExpNegative = false;
        if (P < Len && (S[P] == '-' || S[P] == '+')) ExpNegative = S[P++] == '-';
        if (P == Len || S[P] < '0' || S[P] > '9') return false;
        while (P < Len && S[P] >= '0' && S[P] <= '9') {
            // Stops growing below 1,000,000, while further exponent digits are still consumed, so
            // a long exponent cannot overflow.
            if (Exponent < 100000) Exponent = Exponent * 10 + (S[P] - '0');
            ++P;
        }
        if (ExpNegative) Exponent = -Exponent;
    }
    SkipBlanks();
    if (P != Len) return false;
    StripLeadingZeros(D.Digits);
    // "12.5E3" has one fraction digit, so Scale is 1 - 3 = -2 and the digits 125 get two zeros:
    // 12500.
    long Scale = FractionDigits - Exponent;
    if (D.Digits.empty()) { // zero keeps the places written ("0.00"), never a sign
        Out = TDecimal();
        Out.Scale = static_cast<int>(Scale < 0 ? 0 : (Scale > MaxPlaces ? MaxPlaces : Scale));
        return true;
    }
    if (Scale < 0) {
        // Tested before the zeros are appended, so 1E999999 does not build a million digits first.
        if (static_cast<long>(D.Digits.size()) - Scale > MaxDigits) RaiseOverflow();
        D.Digits.append(static_cast<size_t>(-Scale), '0');
        Scale = 0;
    }
    if (Scale > 100000) Scale = 100000; // far below anything a record holds: rounds to zero below
    D.Scale = static_cast<int>(Scale);
    if (D.Scale > MaxPlaces) RoundTo(D, MaxPlaces);
    Out = D;
    return true;
}

// Both operands at the larger scale.
void Align(TDecimal& A, TDecimal& B) {
    // Once the scales match, the digit strings compare and add like whole numbers: 1.5 and 0.25
    // become 150 and 25.
    const int Scale = A.Scale > B.Scale ? A.Scale : B.Scale;
    Widen(A, Scale);
    Widen(B, Scale);
}

TDecimal AddDecimal(TDecimal A, TDecimal B) {
    Align(A, B);
    TDecimal R;
    R.Scale = A.Scale;
    // Equal signs add the magnitudes. Otherwise the smaller is taken from the larger, as SubMag
    // requires, and the larger one's sign wins: 5 + -7 is -(7 - 5).
    if (A.Negative == B.Negative) {
        R.Digits = AddMag(A.Digits, B.Digits);
        R.Negative = A.Negative;
    } else if (CompareMag(A.Digits, B.Digits) >= 0) {
        R.Digits = SubMag(A.Digits, B.Digits);
        R.Negative = A.Negative;
    } else {
        R.Digits = SubMag(B.Digits, A.Digits);
        R.Negative = B.Negative;
    }
    if (R.Digits.empty()) R.Negative = false;
    return R;
}

// Rounds to Precision significant digits and at most Decimals places into the float decomposition.
void BcdToFloatRec(const TDecimal& In, int Precision, int Decimals, TFloatRec& Rec) {
    TDecimal D = In;
    Rec = TFloatRec();
    if (!IsZero(D)) {
        const int Significant = static_cast<int>(D.Digits.size());
        int Scale = D.Scale;
        // Scale may go negative here: 123456 at Precision 3 gets Scale -3 and digits "123", and
        // the exponent below is 3 + 3 = 6.
        if (Significant > Precision) Scale = D.Scale - (Significant - Precision);
        if (Scale > Decimals) Scale = Decimals;
        if (Scale < D.Scale) RoundTo(D, Scale);
    }
    if (IsZero(D)) return;
    AnsiString Digits = D.Digits;
    // Places the point in front of the first digit: 12.5 is 0.125 with exponent 2, 0.05 is 0.5
    // with exponent -1. Taken before the trailing zeros go, since their removal shortens the
    // string.
    const int Exponent = static_cast<int>(Digits.size()) - D.Scale;
    while (!Digits.empty() && Digits.back() == '0')
        Digits.pop_back();
    if (Digits.size() > sizeof(Rec.Digits) - 1) Digits.resize(sizeof(Rec.Digits) - 1);
    Rec.Negative = D.Negative;
    Rec.Exponent = static_cast<SmallInt>(Exponent);
    std::memcpy(Rec.Digits, Digits.data(), Digits.size());
}

} // namespace

TBcd NullBcd() {
    TBcd Result;
    Result.Precision = 1;
    return Result;
}

AnsiString BcdToStr(const TBcd& Bcd, const TFormatSettings& Settings) {
    TDecimal D = Unpack(Bcd);
    // Places stored but not needed are not shown: 1.50 prints as 1.5.
    DropTrailingFractionZeros(D);
    if (IsZero(D)) return "0";
    AnsiString Digits = D.Digits;
    // Ensures a digit before the separator: "5" with Scale 2 becomes "005" and prints as 0.05.
    if (static_cast<int>(Digits.size()) <= D.Scale) Digits.insert(0, D.Scale + 1 - Digits.size(), '0');
    AnsiString Result = D.Negative ? "-" : "";
    Result += Digits.substr(0, Digits.size() - D.Scale);
    if (D.Scale > 0) {
        Result += Settings.DecimalSeparator;
        Result += Digits.substr(Digits.size() - D.Scale);
    }
    return Result;
}

AnsiString BcdToStr(const TBcd& Bcd) {
    return BcdToStr(Bcd, FormatSettings);
}

bool TryStrToBcd(const AnsiString& Value, TBcd& Bcd, const TFormatSettings& Settings) {
    TDecimal D;
    try {
        if (!ParseDecimal(Value, Settings.DecimalSeparator, D)) return false;
        // Assigned only after Pack has returned, so a failure leaves Bcd as it was.
        Bcd = Pack(D);
    } catch (const EBcdException&) {
        return false;
    }
    return true;
}

bool TryStrToBcd(const AnsiString& Value, TBcd& Bcd) {
    return TryStrToBcd(Value, Bcd, FormatSettings);
}

TBcd StrToBcd(const AnsiString& Value, const TFormatSettings& Settings) {
    TDecimal D;
    if (!ParseDecimal(Value, Settings.DecimalSeparator, D)) throw EBcdException(SInvalidBcdValue, {Value});
    return Pack(D);
}

TBcd StrToBcd(const AnsiString& Value) {
    return StrToBcd(Value, FormatSettings);
}

AnsiString BcdToStrF(const TBcd& Bcd, TFloatFormat Format, int Precision, int Digits,
                     const TFormatSettings& Settings) {
    // Depends on the order of TFloatFormat: formats declared after ffCurrency are refused.
    if (Format > ffCurrency) throw EBcdException(SInvalidFormatType);
    const TDecimal D = Unpack(Bcd);
    // The text conversions carry at most 20 significant digits.
    if (Precision < 1) Precision = 1;
    if (Precision > 20) Precision = 20;
    // Stands for no limit on places in the formats where Digits does not mean decimals.
    int Decimals = 9999;
    if (Format == ffFixed || Format == ffNumber || Format == ffCurrency) {
        if (Digits < 0) Digits = 0;
        if (Digits > 18) Digits = 18;
        Decimals = Digits;
    }
    TFloatRec Rec;
    BcdToFloatRec(D, Precision, Decimals, Rec);
    return FloatRecToText(Rec, Format, Precision, Digits, Settings);
}

AnsiString BcdToStrF(const TBcd& Bcd, TFloatFormat Format, int Precision, int Digits) {
    return BcdToStrF(Bcd, Format, Precision, Digits, FormatSettings);
}

int BcdCompare(const TBcd& Bcd1, const TBcd& Bcd2) {
    TDecimal A = Unpack(Bcd1);
    TDecimal B = Unpack(Bcd2);
    // Unpack gives zero no sign, so different signs mean different values and settle the order.
    if (A.Negative != B.Negative) return A.Negative ? -1 : 1;
    Align(A, B);
    StripLeadingZeros(A.Digits);
    StripLeadingZeros(B.Digits);
    const int C = CompareMag(A.Digits, B.Digits);
    // Of two negative numbers the one with the larger magnitude is the smaller.
    return A.Negative ? -C : C;
}

// Compares values, not bytes: 1.5 and 1.50 are equal. A record that Unpack refuses raises here
// too.
bool operator==(const TBcd& A, const TBcd& B) {
    return BcdCompare(A, B) == 0;
}

double BcdToDouble(const TBcd& Bcd) {
    const TDecimal D = Unpack(Bcd);
    if (IsZero(D)) return 0.0;
    // "digitsE-scale" reads the same in every C locale (no decimal point).
    char Tail[16];
    std::snprintf(Tail, sizeof(Tail), "E-%d", D.Scale);
    const AnsiString Text = (D.Negative ? "-" : "") + D.Digits + Tail;
    return std::strtod(Text.c_str(), nullptr);
}

void DoubleToBcd(double Value, TBcd& Bcd) {
    if (!std::isfinite(Value))
        throw EBcdException(SInvalidBcdValue, {AnsiString(std::isnan(Value) ? "NAN" : "INF")});
    if (Value == 0) {
        Bcd = NullBcd();
        return;
    }
    // 15 significant digits: d.ddddddddddddddE+x.
    char Buf[64];
    // Printing 15 digits hides binary noise: 0.1 gives 1.00000000000000e-01 and is stored as
    // exactly 0.1.
    std::snprintf(Buf, sizeof(Buf), "%.14e", Value);
    TDecimal D;
    const char* P = Buf;
    if (*P == '-') {
        D.Negative = true;
        ++P;
    }
    // Takes digits only, so it does not matter which decimal point the C locale prints.
    for (; *P && *P != 'e'; ++P)
        if (*P >= '0' && *P <= '9') D.Digits.push_back(*P);
    const int Exponent = *P == 'e' ? std::atoi(P + 1) : 0;
    // The text has 14 digits after its point, which the exponent moves: 1234.5 prints with e+03,
    // so its 15 digits get Scale 11.
    int Scale = 14 - Exponent;
    if (Scale < 0) {
        D.Digits.append(-Scale, '0');
        Scale = 0;
    }
    D.Scale = Scale;
    StripLeadingZeros(D.Digits);
    if (D.Scale > MaxPlaces) RoundTo(D, MaxPlaces);
    DropTrailingFractionZeros(D);
    Bcd = Pack(D);
}

TBcd DoubleToBcd(double Value) {
    TBcd Result;
    DoubleToBcd(Value, Result);
    return Result;
}

TBcd Int64ToBcd(Int64 Value) {
    TDecimal D;
    D.Negative = Value < 0;
    // Through the unsigned magnitude: the smallest Int64 has no positive twin.
    const UInt64 Mag = D.Negative ? 0 - static_cast<UInt64>(Value) : static_cast<UInt64>(Value);
    // to_string would give "0" for zero, which IsZero does not take as zero.
    D.Digits = Mag == 0 ? AnsiString() : std::to_string(Mag);
    return Pack(D);
}

TBcd IntegerToBcd(Integer Value) {
    return Int64ToBcd(Value);
}

// Truncate drops the fraction; otherwise ties round away from zero: 2.5 gives 2 or 3, -2.5 gives
// -2 or -3.
Int64 BcdToInt64(const TBcd& Bcd, bool Truncate) {
    TDecimal D = Unpack(Bcd);
    if (Truncate) {
        // Limited to the digits present: 0.05 has one digit but two places, and cutting that one
        // leaves zero.
        const int Cut =
            D.Scale < static_cast<int>(D.Digits.size()) ? D.Scale : static_cast<int>(D.Digits.size());
        D.Digits.resize(D.Digits.size() - Cut);
        D.Scale = 0;
    } else {
        RoundTo(D, 0);
    }
    StripLeadingZeros(D.Digits);
    if (D.Digits.empty()) return 0;
    // 9223372036854775808 is the magnitude of the smallest Int64.
    const AnsiString Limit = D.Negative ? "9223372036854775808" : "9223372036854775807";
    // Compared as text before the conversion, so the sum below cannot overflow.
    if (CompareMag(D.Digits, Limit) > 0) RaiseOverflow();
    UInt64 Mag = 0;
    for (char C : D.Digits)
        Mag = Mag * 10 + static_cast<UInt64>(C - '0');
    // Negated as unsigned, which also works for the magnitude 2^63.
    return D.Negative ? static_cast<Int64>(0 - Mag) : static_cast<Int64>(Mag);
}

Integer BcdToInteger(const TBcd& Bcd, bool Truncate) {
    const Int64 V = BcdToInt64(Bcd, Truncate);
    if (V < std::numeric_limits<Integer>::min() || V > std::numeric_limits<Integer>::max()) RaiseOverflow();
    return static_cast<Integer>(V);
}

// Scaled is the value times 10,000: 123456 with 2 Decimals is stored as 12.35. Precision counts
// all digits including the decimals. BCD is left alone when the result is false.
bool CurrValueToBCD(Int64 Scaled, TBcd& BCD, int Precision, int Decimals) {
    if (Precision < 1 || Precision > MaxDigits || Decimals < 0 || Decimals > 4 || Decimals > Precision)
        return false;
    TDecimal D;
    D.Negative = Scaled < 0;
    const UInt64 Mag = D.Negative ? 0 - static_cast<UInt64>(Scaled) : static_cast<UInt64>(Scaled);
    D.Digits = Mag == 0 ? AnsiString() : std::to_string(Mag);
    D.Scale = 4;
    RoundTo(D, Decimals);
    // Checked after rounding, which can add a digit: 99.996 becomes 100.00 and no longer fits
    // Precision 4 with 2 Decimals.
    if (IntegerDigits(D) > Precision - Decimals) return false;
    BCD = PackExact(D, Precision, Decimals);
    return true;
}

bool CurrToBCD(const Currency& Curr, TBcd& BCD, int Precision, int Decimals) {
    return CurrValueToBCD(Curr.GetRaw(), BCD, Precision, Decimals);
}

bool BCDToCurrValue(const TBcd& BCD, Int64& Scaled) {
    TDecimal D;
    try {
        D = Unpack(BCD);
    } catch (const EBcdException&) {
        return false;
    }
    // Half to even, as every conversion into Currency rounds.
    RoundTo(D, 4, true);
    StripLeadingZeros(D.Digits);
    if (D.Digits.empty()) {
        Scaled = 0;
        return true;
    }
    const AnsiString Limit = D.Negative ? "9223372036854775808" : "9223372036854775807";
    if (CompareMag(D.Digits, Limit) > 0) return false;
    UInt64 Mag = 0;
    for (char C : D.Digits)
        Mag = Mag * 10 + static_cast<UInt64>(C - '0');
    Scaled = D.Negative ? static_cast<Int64>(0 - Mag) : static_cast<Int64>(Mag);
    return true;
}

bool BCDToCurr(const TBcd& BCD, Currency& Curr) {
    Int64 Scaled;
    if (!BCDToCurrValue(BCD, Scaled)) return false;
    Curr = Currency::FromRaw(Scaled);
    return true;
}

// Rewrites a record with exactly Prec digits and Scale places, padding with zeros or rounding half
// away from zero. OutBcd is written last, so it is unchanged on false and may be the same record
// as InBcd.
bool NormalizeBcd(const TBcd& InBcd, TBcd& OutBcd, int Prec, int Scale) {
    if (Prec < 1 || Prec > MaxDigits || Scale < 0 || Scale > MaxPlaces || Scale > Prec) return false;
    TDecimal D;
    try {
        D = Unpack(InBcd);
    } catch (const EBcdException&) {
        return false;
    }
    RoundTo(D, Scale);
    if (IntegerDigits(D) > Prec - Scale) return false;
    OutBcd = PackExact(D, Prec, Scale);
    return true;
}

Word BcdPrecision(const TBcd& Bcd) {
    // Counts the digits before the point, not the stored precision: 123.45 gives 3 and 0.5 gives
    // 0.
    return static_cast<Word>(IntegerDigits(Unpack(Bcd)));
}

Word BcdScale(const TBcd& Bcd) {
    // Reads the places as stored, trailing zeros included, without checking the digits.
    return static_cast<Word>(Bcd.SignSpecialPlaces & BcdPlacesMask);
}

bool IsBcdNegative(const TBcd& Bcd) {
    // A zero record with its sign bit set is not negative, since Unpack drops that sign.
    return Unpack(Bcd).Negative;
}

bool IsBcdZero(const TBcd& Bcd) {
    return IsZero(Unpack(Bcd));
}

void BcdAdd(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut) {
    // Both inputs are unpacked into copies first, so BcdOut may be one of them.
    BcdOut = Pack(AddDecimal(Unpack(BcdIn1), Unpack(BcdIn2)));
}

void BcdSubtract(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut) {
    TDecimal B = Unpack(BcdIn2);
    if (!IsZero(B)) B.Negative = !B.Negative;
    BcdOut = Pack(AddDecimal(Unpack(BcdIn1), B));
}

void BcdMultiply(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut) {
    const TDecimal A = Unpack(BcdIn1);
    const TDecimal B = Unpack(BcdIn2);
    TDecimal R;
    R.Digits = MulMag(A.Digits, B.Digits);
    // 1.5 * 0.25 is 15 * 25 = 375 with Scale 1 + 2, or 0.375. Pack rounds whatever exceeds the
    // record.
    R.Scale = A.Scale + B.Scale;
    R.Negative = A.Negative != B.Negative && !R.Digits.empty();
    BcdOut = Pack(R);
}

void BcdDivide(const TBcd& Dividend, const TBcd& Divisor, TBcd& BcdOut) {
    const TDecimal A = Unpack(Dividend);
    const TDecimal B = Unpack(Divisor);
    if (IsZero(B)) throw EZeroDivide("Division by zero");
    if (IsZero(A)) {
        BcdOut = NullBcd();
        return;
    }
    // Quotient digits before the point, at most: (digits of A before the point) - (those of B) + 1.
    const int IntA = static_cast<int>(A.Digits.size()) - A.Scale;
    const int IntB = static_cast<int>(B.Digits.size()) - B.Scale;
    int IntQ = IntA - IntB + 1;
    if (IntQ < 0) IntQ = 0;
    if (IntQ > MaxDigits) RaiseOverflow();
    // The digits not needed before the point go to places: 1 / 3 has IntQ 1 and so 63 places.
    int Scale = MaxDigits - IntQ;
    if (Scale > MaxPlaces) Scale = MaxPlaces;
    // R = round(A * 10^(B.Scale + Scale + 1) / (B * 10^A.Scale)) / 10, the extra digit deciding the rounding.
    AnsiString Num = A.Digits;
    AnsiString Den = B.Digits;
    // For 1 / 3 this is 0 + 63 + 1 - 0 = 64 zeros after the 1. A negative shift lengthens the
    // divisor instead, so the division stays in whole numbers.
    const int Shift = B.Scale + Scale + 1 - A.Scale;
    if (Shift >= 0)
        Num.append(Shift, '0');
    else
        Den.append(-Shift, '0');
    AnsiString Q, Rem;
    // Rem is not needed for rounding: with ties going away from zero, the one extra quotient digit
    // decides.
    DivMag(Num, Den, Q, Rem);
    TDecimal R;
    R.Digits = Q;
    R.Scale = Scale + 1;
    R.Negative = A.Negative != B.Negative;
    RoundTo(R, Scale);
    // Without this 1 / 4 would be stored with 63 places instead of as 0.25.
    DropTrailingFractionZeros(R);
    BcdOut = Pack(R);
}
