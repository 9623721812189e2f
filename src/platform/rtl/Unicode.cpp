/*
 * Converts text between the 8-bit code page, UTF-16 and UTF-8, with UTF-16 as the hub: ANSI to
 * UTF-8 and back both pass through a WideString. The code page is one process-wide record which
 * ByteToWide and WideToByte read for every character, falling back to the built-in Windows-1252
 * pair when it holds no functions. That record is read without a lock, so it has to be installed
 * before threads start converting. DecodeUtf8Char is the single UTF-8 reader, so conversion and
 * validation agree on what is well-formed.
 */
#include "platform/rtl/Unicode.h"

#include "platform/rtl/Utf8Char.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; the undefined ones keep their C1 control.
constexpr WideChar Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A local static is built on first use, so conversions also work while other static objects are
// being constructed.
TAnsiCodePage& Installed() {
    static TAnsiCodePage CodePage;
    return CodePage;
}

WideChar ByteToWide(Byte B) {
    const TAnsiCodePage& CP = Installed();
    return CP.ToWide ? CP.ToWide(B) : Cp1252ToWide(B);
}

bool WideToByte(WideChar C, Byte& B) {
    const TAnsiCodePage& CP = Installed();
    return CP.FromWide ? CP.FromWide(C, B) : WideToCp1252(C, B);
}

constexpr char32_t Replacement = 0xFFFD;

bool IsHighSurrogate(char32_t C) {
    return C >= 0xD800 && C <= 0xDBFF;
}
bool IsLowSurrogate(char32_t C) {
    return C >= 0xDC00 && C <= 0xDFFF;
}

// Expects a code point that is no surrogate, as there is no check here; WideToUtf8 replaces those
// first. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(UTF8String& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

// Above U+FFFF the value less 0x10000 has 20 bits, split ten and ten. U+1F600 leaves 0xF600, which
// gives D83D and DE00.
void AppendUtf16(WideString& Out, char32_t C) {
    if (C < 0x10000) {
        Out += static_cast<WideChar>(C);
    } else {
        C -= 0x10000;
        Out += static_cast<WideChar>(0xD800 + (C >> 10));
        Out += static_cast<WideChar>(0xDC00 + (C & 0x3FF));
    }
}

} // namespace

// The second byte's range depends on the first byte.
char32_t DecodeUtf8Char(const unsigned char* S, std::size_t Length, std::size_t I, std::size_t& Used) {
    const unsigned char B0 = S[I];
    Used = 1;
    if (B0 < 0x80) return B0;
    int Count;
    char32_t C;
    // These bounds apply to the second byte only; the loop widens them to 80..BF after its first
    // pass.
    unsigned char Lo = 0x80, Hi = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (B0 >= 0xC2 && B0 <= 0xDF) {
        Count = 1;
        C = B0 & 0x1F;
    } else if (B0 >= 0xE0 && B0 <= 0xEF) {
        Count = 2;
        C = B0 & 0x0F;
        if (B0 == 0xE0) Lo = 0xA0; // no overlong forms
        if (B0 == 0xED) Hi = 0x9F; // no surrogates
    } else if (B0 >= 0xF0 && B0 <= 0xF4) {
        Count = 3;
        C = B0 & 0x07;
        // A smaller second byte would encode a value below 0x10000, which belongs in three bytes.
        if (B0 == 0xF0) Lo = 0x90;
        if (B0 == 0xF4) Hi = 0x8F; // nothing above U+10FFFF
    } else {
        return Replacement; // a continuation byte or a byte never used
    }
    for (int K = 0; K < Count; ++K) {
        const std::size_t J = I + 1 + static_cast<std::size_t>(K);
        if (J >= Length) return Replacement;
        const unsigned char B = S[J];
        // The failing byte is not counted in Used, so the caller starts again on it: E2 82 41
        // consumes two bytes as one U+FFFD and then reads 'A'.
        if (B < Lo || B > Hi) return Replacement;
        Lo = 0x80;
        Hi = 0xBF;
        C = (C << 6) | (B & 0x3F);
        ++Used;
    }
    return C;
}

WideChar Cp1252ToWide(Byte B) {
    if (B >= 0x80 && B <= 0x9F) return Cp1252High[B - 0x80];
    return B;
}

bool WideToCp1252(WideChar C, Byte& B) {
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF)) {
        B = static_cast<Byte>(C);
        return true;
    }
    // The search also finds the C1 controls kept in the table, so U+0081 gives 0x81, while U+0080
    // has no byte and fails.
    for (int I = 0; I < 32; ++I)
        if (Cp1252High[I] == C) {
            B = static_cast<Byte>(0x80 + I);
            return true;
        }
    return false;
}

void SetAnsiCodePage(const TAnsiCodePage& CodePage) {
    Installed() = CodePage;
    // Half a code page is dropped whole, number included, so that the two directions never use
    // different tables.
    if (!CodePage.ToWide || !CodePage.FromWide) Installed() = TAnsiCodePage();
}

const TAnsiCodePage& GetAnsiCodePage() {
    return Installed();
}

Word GetACPValue() {
    return Installed().CodePage;
}

WideString AnsiToWide(const char* S, std::size_t Length) {
    WideString R;
    if (!S) return R;
    R.resize(Length);
    for (std::size_t I = 0; I < Length; ++I)
        R[I] = ByteToWide(static_cast<Byte>(S[I]));
    return R;
}

WideString AnsiToWide(const AnsiString& S) {
    return AnsiToWide(S.data(), S.size());
}

AnsiString WideToAnsi(const WideChar* S, std::size_t Length, char DefaultChar, bool* UsedDefault) {
    AnsiString R;
    bool Defaulted = false;
    if (S) {
        R.reserve(Length);
        for (std::size_t I = 0; I < Length; ++I) {
            Byte B;
            if (WideToByte(S[I], B)) {
                R += static_cast<char>(B);
                continue;
            }
            // A surrogate pair is one character and gets one default.
            if (IsHighSurrogate(S[I]) && I + 1 < Length && IsLowSurrogate(S[I + 1])) ++I;
            R += DefaultChar;
            Defaulted = true;
        }
    }
    // Written for a null S too, so the caller need not set it beforehand.
    if (UsedDefault) *UsedDefault = Defaulted;
    return R;
}

AnsiString WideToAnsi(const WideString& S, char DefaultChar, bool* UsedDefault) {
    return WideToAnsi(S.data(), S.size(), DefaultChar, UsedDefault);
}

UTF8String WideToUtf8(const WideString& S) {
    UTF8String R;
    R.reserve(S.size());
    for (std::size_t I = 0; I < S.size(); ++I) {
        char32_t C = S[I];
        if (IsHighSurrogate(C) && I + 1 < S.size() && IsLowSurrogate(S[I + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            C = 0x10000 + ((C - 0xD800) << 10) + (S[I + 1] - 0xDC00);
            ++I;
        } else if (IsHighSurrogate(C) || IsLowSurrogate(C)) {
            C = Replacement;
        }
        AppendUtf8(R, C);
    }
    return R;
}

WideString Utf8ToWide(const char* S, std::size_t Length) {
    WideString R;
    if (!S) return R;
    // Length units are enough: four bytes make at most two units, and an ill-formed part of one or
    // more bytes makes one.
    R.reserve(Length);
    const auto* P = reinterpret_cast<const unsigned char*>(S);
    std::size_t I = 0;
    while (I < Length) {
        std::size_t Used;
        AppendUtf16(R, DecodeUtf8Char(P, Length, I, Used));
        I += Used;
    }
    return R;
}

WideString Utf8ToWide(const UTF8String& S) {
    return Utf8ToWide(S.data(), S.size());
}

UTF8String UTF8Encode(const WideString& S) {
    return WideToUtf8(S);
}

WideString UTF8Decode(const UTF8String& S) {
    return Utf8ToWide(S);
}

UTF8String AnsiToUtf8(const AnsiString& S) {
    return WideToUtf8(AnsiToWide(S));
}

AnsiString Utf8ToAnsi(const UTF8String& S) {
    return WideToAnsi(Utf8ToWide(S));
}

bool IsValidUtf8(const char* S, std::size_t Length) {
    if (!S) return Length == 0;
    const auto* P = reinterpret_cast<const unsigned char*>(S);
    std::size_t I = 0;
    while (I < Length) {
        std::size_t Used;
        // Replacement alone does not tell an error from a real U+FFFD, so the bytes decide. Used
        // == 3 also guarantees that P[I + 2] lies within the text.
        if (DecodeUtf8Char(P, Length, I, Used) == Replacement) {
            // A literal U+FFFD (EF BF BD) is well-formed.
            if (!(Used == 3 && P[I] == 0xEF && P[I + 1] == 0xBF && P[I + 2] == 0xBD)) return false;
        }
        I += Used;
    }
    return true;
}

WideString WideFromPWideChar(const WideChar* S) {
    if (!S) return WideString();
    return WideString(S);
}
