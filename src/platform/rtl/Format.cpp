/*
 * Turns a format string and an array of tagged arguments into text, one specifier at a time. The
 * public functions at the end all reach TFormatter::Run, which copies literal text, parses each
 * specifier, fetches its argument through NextArg and hands both to Convert, then pads the piece
 * to the width. A single argument cursor is shared by indexes, "*" values and converted values, so
 * the order in which they are read matters. Variants are converted by callbacks kept in one
 * process-wide hook, which must be set before a variant is formatted. Bad specifiers and missing
 * arguments leave by exception, so no partial result is returned.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Unicode.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The function-local static is built on first use, so another unit's static initializer can
// install the hook whatever the initialization order.
TFormatVariantHook& VariantHook() {
    static TFormatVariantHook Hook;
    return Hook;
}

// Widths and precisions beyond this are taken for a broken format rather
// than a request for megabytes of blanks.
constexpr Integer MaxWidth = 1 << 20;

// Holds the state of one formatting call. The format, arguments and settings are borrowed, not
// copied, so they must outlive Run; FNext is not reset, so an instance serves one Run.
class TFormatter {
public:
    TFormatter(const char* Fmt, std::size_t Len, const TVarRec* Args, int Count,
               const TFormatSettings& Settings)
        : FFmt(Fmt), FLen(Len), FArgs(Args), FCount(Count), FSettings(Settings) {}

    AnsiString Run();

private:
    // The text is quoted by length, since FFmt need not end in a null character.
    [[noreturn]] void Invalid() const {
        throw EConvertError("Format '%s' invalid or incompatible with argument", {AnsiString(FFmt, FLen)});
    }
    [[noreturn]] void NoArgument() const {
        throw EConvertError("No argument for format '%s'", {AnsiString(FFmt, FLen)});
    }

    // The range is checked here rather than where an index is parsed, so this also catches an
    // index past the end and a negative one taken from "*".
    const TVarRec& NextArg() {
        if (FNext < 0 || FNext >= FCount) NoArgument();
        return FArgs[FNext++];
    }

    // A number or "*"; false when neither is there.
    bool ReadNumber(std::size_t& I, Integer& Value);

    Int64 IntegerArg(const TVarRec& A, bool& Is64);
    void FloatArg(const TVarRec& A, Extended& E, Currency& C, bool& IsCurrency);
    AnsiString TextArg(const TVarRec& A);
    AnsiString Convert(char Type, Integer Precision, const TVarRec& A);

    const char* FFmt;
    std::size_t FLen;
    const TVarRec* FArgs;
    int FCount;
    const TFormatSettings& FSettings;
    // Zero-based position of the next argument; "n:" overwrites it, and "*" advances it just as a
    // converted value does.
    int FNext = 0;
};

bool TFormatter::ReadNumber(std::size_t& I, Integer& Value) {
    if (I < FLen && FFmt[I] == '*') {
        ++I;
        const TVarRec& A = NextArg();
        if (A.VType == TVarRec::vtInteger)
            Value = A.VInteger;
        else if (A.VType == TVarRec::vtInt64 && A.VInt64 >= INT32_MIN && A.VInt64 <= INT32_MAX)
            Value = static_cast<Integer>(A.VInt64);
        else
            Invalid();
        return true;
    }
    if (I >= FLen || FFmt[I] < '0' || FFmt[I] > '9') return false;
    Int64 V = 0;
    while (I < FLen && FFmt[I] >= '0' && FFmt[I] <= '9') {
        V = V * 10 + (FFmt[I] - '0');
        // Tested after each digit, so V stops far below the Int64 limit however long the digit run
        // is.
        if (V > MaxWidth) Invalid();
        ++I;
    }
    Value = static_cast<Integer>(V);
    return true;
}

// Is64 tells Convert how many bits "u" and "x" should show; "d" ignores it.
Int64 TFormatter::IntegerArg(const TVarRec& A, bool& Is64) {
    Is64 = false;
    switch (A.VType) {
    case TVarRec::vtInteger:
        return A.VInteger;
    case TVarRec::vtInt64:
        Is64 = true;
        return A.VInt64;
    case TVarRec::vtVariant: {
        Int64 V;
        // The hook is installed by the variant unit; without it a variant
        // is an incompatible argument.
        if (VariantHook().ToInt64 && A.VVariant && VariantHook().ToInt64(*A.VVariant, V)) {
            // A variant's value decides its size: -1 counts as 32 bits and gives FFFFFFFF under
            // "x", while 3000000000 is above INT32_MAX and is shown from its 64 bits.
            Is64 = V < INT32_MIN || V > INT32_MAX;
            return V;
        }
        Invalid();
    }
    default:
        Invalid();
    }
}

// Fills either E or C, and IsCurrency says which. Integer arguments are refused, so "%f" with the
// integer 5 raises.
void TFormatter::FloatArg(const TVarRec& A, Extended& E, Currency& C, bool& IsCurrency) {
    IsCurrency = false;
    switch (A.VType) {
    case TVarRec::vtExtended:
        E = A.VExtended;
        return;
    case TVarRec::vtCurrency:
        if (!A.VCurrency) Invalid();
        C = *A.VCurrency;
        IsCurrency = true;
        return;
    case TVarRec::vtVariant:
        if (VariantHook().ToExtended && A.VVariant && VariantHook().ToExtended(*A.VVariant, E)) return;
        Invalid();
    default:
        Invalid();
    }
}

// A null string pointer of the ANSI, PChar or WideString kind gives empty text, but a null variant
// pointer raises. Numbers are not converted to text here.
AnsiString TFormatter::TextArg(const TVarRec& A) {
    switch (A.VType) {
    case TVarRec::vtAnsiString:
        return A.VAnsiString ? *A.VAnsiString : AnsiString();
    case TVarRec::vtPChar:
        return A.VPChar ? AnsiString(A.VPChar) : AnsiString();
    case TVarRec::vtChar:
        return AnsiString(1, A.VChar);
    case TVarRec::vtWideChar:
        return WideToAnsi(WideString(1, A.VWideChar));
    case TVarRec::vtPWideChar:
        return WideToAnsi(WideFromPWideChar(A.VPWideChar));
    case TVarRec::vtWideString:
        return A.VWideString ? WideToAnsi(*A.VWideString) : AnsiString();
    case TVarRec::vtVariant: {
        AnsiString S;
        if (VariantHook().ToText && A.VVariant && VariantHook().ToText(*A.VVariant, S)) return S;
        Invalid();
    }
    default:
        Invalid();
    }
}

AnsiString UnsignedText(UInt64 V) {
    return std::to_string(V);
}

AnsiString HexText(UInt64 V) {
    return IntToHex(static_cast<Int64>(V), 0);
}

// Only lengthens: "42" with precision 5 becomes "00042", while precision -1 (none given) or a
// smaller one changes nothing.
void ZeroPad(AnsiString& Digits, Integer Precision) {
    if (Precision > static_cast<Integer>(Digits.size()))
        Digits.insert(0, static_cast<std::size_t>(Precision) - Digits.size(), '0');
}

// Fixed formats show every integer digit of a double (up to 18) rather than
// switching to an exponent at 15.
Integer FixedPrecision(Extended E) {
    const Extended A = std::fabs(E);
    // Written as a negated comparison so that NaN, which fails every ordering test, also takes
    // this exit; NaN and infinity must not reach the cast to int below.
    if (!(A >= 1E15L) || std::isinf(A)) return 15;
    // For 1234567890123456 the logarithm is about 15.09, so the result is 16 digits.
    const int Digits = static_cast<int>(std::floor(std::log10(A))) + 1;
    return Digits > 18 ? 18 : Digits;
}

// Expects Type in lower case and Precision -1 when none was given; each type picks its own default
// from that. Width is left to Run.
AnsiString TFormatter::Convert(char Type, Integer Precision, const TVarRec& A) {
    switch (Type) {
    case 'd': {
        bool Is64;
        const Int64 V = IntegerArg(A, Is64);
        // Negating in unsigned arithmetic avoids overflow for the lowest Int64, whose magnitude
        // 9223372036854775808 has no signed form. The sign is added after padding, so "%.5d" of
        // -42 gives "-00042".
        const UInt64 Mag = V < 0 ? static_cast<UInt64>(0) - static_cast<UInt64>(V) : static_cast<UInt64>(V);
        AnsiString Digits = UnsignedText(Mag);
        ZeroPad(Digits, Precision);
        return V < 0 ? "-" + Digits : Digits;
    }
    case 'u':
    case 'x': {
        bool Is64;
        const Int64 V = IntegerArg(A, Is64);
        // An Integer is shown as its 32 bits.
        const UInt64 U = Is64 ? static_cast<UInt64>(V) : static_cast<UInt64>(static_cast<std::uint32_t>(V));
        AnsiString Digits = Type == 'u' ? UnsignedText(U) : HexText(U);
        ZeroPad(Digits, Precision);
        return Digits;
    }
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm': {
        Extended E = 0;
        Currency C;
        bool IsCurrency;
        FloatArg(A, E, C, IsCurrency);
        // The pointer loses its type here, so VT must always name the variable it points to.
        const void* Value = IsCurrency ? static_cast<const void*>(&C) : static_cast<const void*>(&E);
        const TFloatValue VT = IsCurrency ? fvCurrency : fvExtended;
        switch (Type) {
        case 'e':
            return FloatToTextStr(Value, VT, ffExponent, Precision < 0 ? 15 : Precision, 3, FSettings);
        case 'g':
            return FloatToTextStr(Value, VT, ffGeneral, Precision < 0 ? 15 : Precision, 0, FSettings);
        case 'f':
        case 'n':
            return FloatToTextStr(Value, VT, Type == 'f' ? ffFixed : ffNumber,
                                  IsCurrency ? 19 : FixedPrecision(E), Precision < 0 ? 2 : Precision,
                                  FSettings);
        default:
            return FloatToTextStr(Value, VT, ffCurrency, IsCurrency ? 19 : FixedPrecision(E),
                                  Precision < 0 ? FSettings.CurrencyDecimals : Precision, FSettings);
        }
    }
    case 's': {
        AnsiString S = TextArg(A);
        // Counted after conversion to ANSI: "%.3s" of "abcdef" gives "abc", and "%.0s" gives
        // nothing.
        if (Precision >= 0 && static_cast<std::size_t>(Precision) < S.size())
            S.resize(static_cast<std::size_t>(Precision));
        return S;
    }
    case 'c':
        switch (A.VType) {
        case TVarRec::vtChar:
            return AnsiString(1, A.VChar);
        case TVarRec::vtWideChar:
            return WideToAnsi(WideString(1, A.VWideChar));
        case TVarRec::vtInteger:
            // Only the low 8 bits of the code are kept, so 321 gives the same character as 65.
            return AnsiString(1, static_cast<char>(A.VInteger));
        case TVarRec::vtInt64:
            return AnsiString(1, static_cast<char>(A.VInt64));
        default:
            Invalid();
        }
    case 'p': {
        const void* P;
        switch (A.VType) {
        case TVarRec::vtPointer:
            P = A.VPointer;
            break;
        case TVarRec::vtObject:
            P = A.VObject;
            break;
        case TVarRec::vtClass:
            P = A.VClass;
            break;
        case TVarRec::vtPChar:
            P = A.VPChar;
            break;
        case TVarRec::vtPWideChar:
            P = A.VPWideChar;
            break;
        default:
            Invalid();
        }
        AnsiString Digits = HexText(reinterpret_cast<std::uintptr_t>(P));
        // The minimum is fixed at 8 and a given precision is ignored; longer addresses keep all
        // their digits.
        ZeroPad(Digits, 8);
        return Digits;
    }
    default:
        Invalid();
    }
}

AnsiString TFormatter::Run() {
    AnsiString Out;
    Out.reserve(FLen + 16);
    std::size_t I = 0;
    while (I < FLen) {
        const char Ch = FFmt[I];
        if (Ch != '%') {
            Out += Ch;
            ++I;
            continue;
        }
        ++I;
        // Only an immediate second "%" is literal; in "%5%" the last character is read as a type
        // and raises.
        if (I < FLen && FFmt[I] == '%') {
            Out += '%';
            ++I;
            continue;
        }
        Integer Number = 0, Width = 0, Precision = -1;
        bool HaveWidth = false, Left = false;
        // A leading number is ambiguous until the next character is seen: "%1:s" selects the
        // second argument, "%1s" sets a width of 1.
        if (ReadNumber(I, Number)) {
            if (I < FLen && FFmt[I] == ':') {
                ++I;
                FNext = Number; // the following specifiers continue after it
            } else {
                Width = Number;
                HaveWidth = true;
            }
        }
        // Reached after an index or when no number came first, so "-" is accepted in both "%-5d"
        // and "%0:-5d".
        if (!HaveWidth) {
            if (I < FLen && FFmt[I] == '-') {
                Left = true;
                ++I;
            }
            HaveWidth = ReadNumber(I, Width);
        }
        if (I < FLen && FFmt[I] == '.') {
            ++I;
            // A bare dot means zero, so "%.f" shows no decimals while "%f" shows two.
            if (!ReadNumber(I, Precision)) Precision = 0;
            if (Precision < 0) Precision = -1; // a negative "*" means none
        }
        if (I >= FLen) Invalid();
        char Type = FFmt[I++];
        if (Type >= 'A' && Type <= 'Z') Type = static_cast<char>(Type + 32);
        // strchr also matches the terminating null of its list, so a null character in the format
        // needs its own test.
        if (std::strchr("duxefgnmscp", Type) == nullptr || Type == '\0') Invalid();
        const TVarRec& A = NextArg();
        AnsiString Piece = Convert(Type, Precision, A);
        if (Width < 0) {
            // A negative width from "*" aligns left.
            Left = true;
            // INT32_MIN has no positive counterpart, so it is replaced by the largest width
            // allowed.
            Width = Width == INT32_MIN ? MaxWidth : -Width;
        }
        // Written widths were already limited in ReadNumber; this stops large ones that came from
        // "*".
        if (Width > MaxWidth) Invalid();
        if (static_cast<std::size_t>(Width) > Piece.size()) {
            const std::size_t Pad = static_cast<std::size_t>(Width) - Piece.size();
            if (Left)
                Piece.append(Pad, ' ');
            else
                Piece.insert(0, Pad, ' ');
        }
        Out += Piece;
    }
    return Out;
}

} // namespace

// Replaces all three converters together; one left null makes variants an incompatible argument
// for its specifiers.
void SetFormatVariantHook(const TFormatVariantHook& Hook) {
    VariantHook() = Hook;
}

// With null Args the count is taken as 0, so plain text still formats and the first specifier that
// needs an argument raises.
AnsiString Format(const AnsiString& Fmt, const TVarRec* Args, int Count, const TFormatSettings& Settings) {
    return TFormatter(Fmt.data(), Fmt.size(), Args, Args ? Count : 0, Settings).Run();
}

AnsiString Format(const AnsiString& Fmt, const TVarRec* Args, int Count) {
    return Format(Fmt, Args, Count, FormatSettings);
}

AnsiString Format(const AnsiString& Fmt, TVarRecs Args) {
    return Format(Fmt, Args.begin(), static_cast<int>(Args.size()), FormatSettings);
}

AnsiString Format(const AnsiString& Fmt, TVarRecs Args, const TFormatSettings& Settings) {
    return Format(Fmt, Args.begin(), static_cast<int>(Args.size()), Settings);
}

// Result is assigned only after formatting succeeds, so it keeps its old value when Format raises,
// and it may be the same string as Fmt.
void FmtStr(AnsiString& Result, const AnsiString& Fmt, TVarRecs Args) {
    Result = Format(Fmt, Args);
}

void FmtStr(AnsiString& Result, const AnsiString& Fmt, TVarRecs Args, const TFormatSettings& Settings) {
    Result = Format(Fmt, Args, Settings);
}

// The whole text is built first and then cut: "12345" with BufLen 4 stores "1234" and returns 4,
// with no sign of the loss. A null Buffer returns 0, though the formatting still runs and can
// raise; a null Fmt counts as empty.
Cardinal FormatBuf(char* Buffer, Cardinal BufLen, const char* Fmt, Cardinal FmtLen, const TVarRec* Args,
                   int Count, const TFormatSettings& Settings) {
    if (!Fmt) FmtLen = 0;
    const AnsiString S = TFormatter(Fmt ? Fmt : "", FmtLen, Args, Args ? Count : 0, Settings).Run();
    const Cardinal N = S.size() < BufLen ? static_cast<Cardinal>(S.size()) : BufLen;
    if (Buffer && N) std::memcpy(Buffer, S.data(), N);
    return Buffer ? N : 0;
}

Cardinal FormatBuf(char* Buffer, Cardinal BufLen, const char* Fmt, Cardinal FmtLen, const TVarRec* Args,
                   int Count) {
    return FormatBuf(Buffer, BufLen, Fmt, FmtLen, Args, Count, FormatSettings);
}
