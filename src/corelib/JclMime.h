// Base64 of 8-bit strings with the MIME alphabet and padding.
//
// Encoded layout: groups of 4 characters per 3 input bytes; after every 57
// input bytes (76 characters) a CR LF, except after the last line; the last
// group padded with "=" (one or two). The decoder skips every character
// outside the alphabet (line breaks, blanks, "=") and never raises.
#pragma once

#include "platform/rtl/Types.h"

#include <cstddef>

constexpr std::size_t MimeLineBytes = 57;

// The state of a decoder between chunks: pending bits and the sextet slots
// left before the next 3 bytes.
struct TMimeDecodeState {
    Cardinal Accu = 0;
    Integer Slots = 4;
};

Integer Base64EncodedLength(Integer N);
Integer Base64DecodedMaxLength(Integer N);
AnsiString Base64EncodeText(const AnsiString& S);
AnsiString Base64DecodeText(const AnsiString& S);
// Requires: Output holds Base64EncodedLength(Count) characters.
void Base64EncodeBuffer(const void* Input, std::size_t Count, char* Output);
// Return the bytes written: at most 3 per 4 alphabet characters of Input,
// and 0 to 2 when finishing.
std::size_t Base64DecodeChunk(const void* Input, std::size_t Count, void* Output, TMimeDecodeState& State);
std::size_t Base64DecodeFinish(void* Output, TMimeDecodeState& State);
