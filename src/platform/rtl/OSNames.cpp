// Names of the file system inside code-page text (see OSNames.h).
#include "platform/rtl/OSNames.h"

#include "platform/rtl/Unicode.h"
#include "platform/rtl/Utf8Char.h"

#include <cstring>
#include <vector>

namespace {

constexpr char32_t NameReplacement = 0xFFFD;

// One UTF-8 character at S[I]: its code point and length, or NameReplacement
// with length 1 where the bytes are not a well-formed character, so that
// each byte of an ill-formed part is carried on its own.
char32_t DecodeNameChar(const unsigned char* S, std::size_t Length, std::size_t I, std::size_t& Used) {
    const char32_t C = DecodeUtf8Char(S, Length, I, Used);
    // A well-formed U+FFFD is the three bytes EF BF BD.
    if (C == NameReplacement && !(Used == 3 && S[I] == 0xEF)) Used = 1;
    return C;
}

// Bytes a name never shows as themselves in code-page text.
bool IsCarriedByte(unsigned char B) {
    return B < 0x20 || B == 0x7F || B == '\\' || B == ':' || B == '*' || B == '?';
}

// The code page's byte for C, where the code page holds C and gives it back
// unchanged.
bool CodePageByteOf(char32_t C, char& B) {
    if (C > 0xFFFF || (C >= 0xD800 && C <= 0xDFFF)) return false;
    const WideChar W = static_cast<WideChar>(C);
    bool Defaulted = false;
    const AnsiString A = WideToAnsi(&W, 1, '?', &Defaulted);
    if (Defaulted || A.size() != 1 || IsCarriedByte(static_cast<unsigned char>(A[0])) || A[0] == '/')
        return false;
    const WideString Back = AnsiToWide(A);
    if (Back.size() != 1 || Back[0] != W) return false;
    B = A[0];
    return true;
}

constexpr char NameHexDigits[] = "0123456789ABCDEF";

void CarryByte(AnsiString& Out, unsigned char B) {
    Out += NameEscape;
    Out += NameHexDigits[B >> 4];
    Out += NameHexDigits[B & 0x0F];
}

int NameHexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// The byte carried at Text[I], when an escape with two digits starts there.
bool CarriedByteAt(const char* Text, std::size_t Length, std::size_t I, unsigned char& B) {
    if (Text[I] != NameEscape || I + 2 >= Length) return false;
    const int High = NameHexValue(Text[I + 1]), Low = NameHexValue(Text[I + 2]);
    // No name holds a NUL: carried, it would end the name where callers pass
    // it on, and the text would say more than the name opened.
    if (High < 0 || Low < 0 || High + Low == 0) return false;
    B = static_cast<unsigned char>(High * 16 + Low);
    return true;
}

void AppendNameUtf16(WideString& Out, char32_t C) {
    if (C < 0x10000) {
        Out += static_cast<WideChar>(C);
    } else {
        C -= 0x10000;
        Out += static_cast<WideChar>(0xD800 + (C >> 10));
        Out += static_cast<WideChar>(0xDC00 + (C & 0x3FF));
    }
}

} // namespace

AnsiString TextOfSystemName(const std::string& Name) {
    AnsiString Out;
    Out.reserve(Name.size());
    const auto* S = reinterpret_cast<const unsigned char*>(Name.data());
    std::size_t I = 0;
    while (I < Name.size()) {
        const unsigned char B0 = S[I];
        if (B0 == '/') {
            Out += '\\';
            ++I;
            continue;
        }
        if (B0 < 0x80 && !IsCarriedByte(B0)) {
            Out += static_cast<char>(B0);
            ++I;
            continue;
        }
        std::size_t Used;
        const char32_t C = DecodeNameChar(S, Name.size(), I, Used);
        char B;
        if (C >= 0x80 && !(C == NameReplacement && Used == 1) && CodePageByteOf(C, B)) {
            Out += B;
        } else {
            for (std::size_t K = 0; K < Used; ++K)
                CarryByte(Out, S[I + K]);
        }
        I += Used;
    }
    return Out;
}

std::string SystemNameOf(const AnsiString& Text) {
    std::string Out;
    Out.reserve(Text.size());
    AnsiString Plain; // a run of code-page characters, converted at once
    auto Flush = [&] {
        if (Plain.empty()) return;
        Out += AnsiToUtf8(Plain);
        Plain.clear();
    };
    for (std::size_t I = 0; I < Text.size(); ++I) {
        unsigned char B;
        if (Text[I] == '\\' || Text[I] == '/') {
            Flush();
            Out += '/';
        } else if (CarriedByteAt(Text.data(), Text.size(), I, B)) {
            Flush();
            Out += static_cast<char>(B);
            I += 2;
        } else {
            Plain += Text[I];
        }
    }
    Flush();
    return Out;
}

std::vector<TCarriedChar> CarriedChars(const char* Text, std::size_t Length) {
    std::vector<TCarriedChar> Out;
    if (!Text || !std::memchr(Text, NameEscape, Length)) return Out;
    std::string Bytes;
    std::vector<std::size_t> Starts; // where each carried byte starts in the text
    std::size_t I = 0;
    while (I < Length) {
        unsigned char B;
        if (!CarriedByteAt(Text, Length, I, B)) {
            ++I;
            continue;
        }
        // A run of carried bytes, decoded as one.
        Bytes.clear();
        Starts.clear();
        while (I < Length && CarriedByteAt(Text, Length, I, B)) {
            Bytes += static_cast<char>(B);
            Starts.push_back(I);
            I += 3;
        }
        const auto* S = reinterpret_cast<const unsigned char*>(Bytes.data());
        for (std::size_t K = 0; K < Bytes.size();) {
            std::size_t Used;
            const char32_t C = DecodeNameChar(S, Bytes.size(), K, Used);
            Out.push_back(TCarriedChar{Starts[K], Starts[K] + 3 * Used, C});
            K += Used;
        }
    }
    return Out;
}

std::u32string ShownChars(const char* Text, std::size_t Length) {
    std::u32string Out;
    if (!Text) return Out;
    Out.reserve(Length);
    std::size_t I = 0;
    // The code-page characters up to End, in runs between escapes.
    auto Plain = [&](std::size_t End) {
        while (I < End) {
            std::size_t Stop = I + 1;
            while (Stop < End && Text[Stop] != NameEscape)
                ++Stop;
            for (WideChar W : AnsiToWide(Text + I, Stop - I))
                Out += W;
            I = Stop;
        }
    };
    for (const TCarriedChar& C : CarriedChars(Text, Length)) {
        Plain(C.Start);
        Out += C.Char;
        Out.append(C.End - C.Start - 1, ShownNothing);
        I = C.End;
    }
    Plain(Length);
    return Out;
}

WideString ShownWide(const AnsiString& Text) {
    WideString Out;
    for (char32_t C : ShownChars(Text.data(), Text.size()))
        if (C != ShownNothing) AppendNameUtf16(Out, C);
    return Out;
}

std::string ShownUtf8(const AnsiString& Text) {
    return WideToUtf8(ShownWide(Text));
}

AnsiString NameTextOfShown(const WideString& Shown) {
    AnsiString Out;
    Out.reserve(Shown.size());
    for (std::size_t I = 0; I < Shown.size(); ++I) {
        char32_t C = Shown[I];
        std::size_t Units = 1;
        if (C >= 0xD800 && C < 0xDC00 && I + 1 < Shown.size() && Shown[I + 1] >= 0xDC00 &&
            Shown[I + 1] < 0xE000) {
            C = 0x10000 + ((C - 0xD800) << 10) + (Shown[I + 1] - 0xDC00);
            Units = 2;
        }
        char B;
        if (C >= 0x20 && C < 0x7F) {
            Out += static_cast<char>(C);
        } else if (C >= 0x80 && CodePageByteOf(C, B)) {
            Out += B;
        } else {
            for (unsigned char U : WideToUtf8(Shown.substr(I, Units)))
                CarryByte(Out, U);
        }
        I += Units - 1;
    }
    return Out;
}
