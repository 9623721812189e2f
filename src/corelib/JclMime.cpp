/*
 * Turns bytes into lines of Base64 text and back, with whole-string functions built on buffer
 * functions. Encoding first computes the exact text length and then fills a buffer of that size
 * without bounds checks, so Base64EncodedLength and Base64EncodeBuffer must agree on line breaks
 * and padding. Decoding runs any number of chunks over one TMimeDecodeState, which carries an
 * incomplete group from call to call, and ends with one finish call that writes the remaining
 * bytes.
 */
#include "corelib/JclMime.h"

namespace {

const char EncodeTable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr Byte Skip = 255;

struct TDecodeTable {
    Byte Value[256];
    // Inverts EncodeTable, so the two directions cannot drift apart. Skip is outside the sextet
    // range 0 to 63 and cannot be mistaken for a value.
    TDecodeTable() {
        for (Byte& V : Value)
            V = Skip;
        for (int I = 0; I < 64; ++I)
            Value[static_cast<Byte>(EncodeTable[I])] = static_cast<Byte>(I);
    }
};

const TDecodeTable DecodeTable;

char* EncodeGroups(const Byte* In, std::size_t Groups, char* Out) {
    for (std::size_t G = 0; G < Groups; ++G, In += 3) {
        *Out++ = EncodeTable[In[0] >> 2];
        *Out++ = EncodeTable[((In[0] & 3) << 4) + (In[1] >> 4)];
        *Out++ = EncodeTable[((In[1] & 15) << 2) + (In[2] >> 6)];
        *Out++ = EncodeTable[In[2] & 63];
    }
    return Out;
}

} // namespace

Integer Base64EncodedLength(Integer N) {
    if (N <= 0) return N;
    // The second term counts breaks between lines only: 57 bytes give 76 + 0 characters, 58 bytes
    // give 80 + 2 = 82.
    return ((N + 2) / 3) * 4 + ((N - 1) / static_cast<Integer>(MimeLineBytes)) * 2;
}

Integer Base64DecodedMaxLength(Integer N) {
    // An upper bound, since skipped characters count too: "TQ==" gives 3 although it decodes to
    // one byte.
    return ((N + 3) / 4) * 3;
}

void Base64EncodeBuffer(const void* Input, std::size_t Count, char* Output) {
    const Byte* In = static_cast<const Byte*>(Input);
    const std::size_t Lines = Count / MimeLineBytes;
    char* Out = Output;
    for (std::size_t L = 0; L < Lines; ++L) {
        if (L > 0) {
            *Out++ = '\r';
            *Out++ = '\n';
        }
        // MimeLineBytes is a multiple of 3, so a full line needs no padding.
        Out = EncodeGroups(In, MimeLineBytes / 3, Out);
        In += MimeLineBytes;
    }
    const std::size_t Rest = Count % MimeLineBytes;
    // Without this return, input that ends on a full line would get a trailing CR LF.
    if (Rest == 0) return;
    if (Lines > 0) {
        *Out++ = '\r';
        *Out++ = '\n';
    }
    Out = EncodeGroups(In, Rest / 3, Out);
    In += (Rest / 3) * 3;
    switch (Rest % 3) {
    case 1:
        *Out++ = EncodeTable[In[0] >> 2];
        *Out++ = EncodeTable[(In[0] & 3) << 4];
        *Out++ = '=';
        *Out++ = '=';
        break;
    case 2:
        *Out++ = EncodeTable[In[0] >> 2];
        *Out++ = EncodeTable[((In[0] & 3) << 4) + (In[1] >> 4)];
        *Out++ = EncodeTable[(In[1] & 15) << 2];
        *Out++ = '=';
        break;
    }
}

std::size_t Base64DecodeChunk(const void* Input, std::size_t Count, void* Output, TMimeDecodeState& State) {
    const Byte* In = static_cast<const Byte*>(Input);
    Byte* Out = static_cast<Byte*>(Output);
    Byte* Start = Out;
    for (std::size_t I = 0; I < Count; ++I) {
        Byte V = DecodeTable.Value[In[I]];
        if (V == Skip) continue;
        State.Accu = (State.Accu << 6) | V;
        // Slots is 1 when this sextet is the fourth, which completes 24 bits.
        if (State.Slots == 1) {
            *Out++ = static_cast<Byte>(State.Accu >> 16);
            *Out++ = static_cast<Byte>(State.Accu >> 8);
            *Out++ = static_cast<Byte>(State.Accu);
            State.Accu = 0;
            State.Slots = 4;
        } else {
            --State.Slots;
        }
    }
    return static_cast<std::size_t>(Out - Start);
}

std::size_t Base64DecodeFinish(void* Output, TMimeDecodeState& State) {
    Byte* Out = static_cast<Byte*>(Output);
    std::size_t N = 0;
    // Three pending sextets hold 18 bits, two bytes and 2 spare bits; two hold 12, one byte and 4
    // spare. For "TQ==" the sextets 19 and 16 make 1232, and 1232 >> 4 is 77, "M". A single
    // pending sextet is less than a byte and is dropped.
    if (State.Slots == 1) {
        Out[0] = static_cast<Byte>(State.Accu >> 10);
        Out[1] = static_cast<Byte>(State.Accu >> 2);
        N = 2;
    } else if (State.Slots == 2) {
        Out[0] = static_cast<Byte>(State.Accu >> 4);
        N = 1;
    }
    State = TMimeDecodeState();
    return N;
}

AnsiString Base64EncodeText(const AnsiString& S) {
    if (S.empty()) return AnsiString();
    AnsiString R(static_cast<std::size_t>(Base64EncodedLength(static_cast<Integer>(S.size()))), '\0');
    Base64EncodeBuffer(S.data(), S.size(), R.data());
    return R;
}

AnsiString Base64DecodeText(const AnsiString& S) {
    if (S.empty()) return AnsiString();
    AnsiString R(static_cast<std::size_t>(Base64DecodedMaxLength(static_cast<Integer>(S.size()))), '\0');
    TMimeDecodeState State;
    std::size_t N = Base64DecodeChunk(S.data(), S.size(), R.data(), State);
    N += Base64DecodeFinish(R.data() + N, State);
    R.resize(N);
    return R;
}
