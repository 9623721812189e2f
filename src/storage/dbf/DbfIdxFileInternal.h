// What the sources of TIndexFile share: page geometry and the damage text.
#pragma once

#include "platform/rtl/Object.h"

#include <bit>
#include <cstring>

namespace DbfIdxDetail {

// Our own: a tree whose pages lead in circles or nowhere.
inline constexpr const char* STRING_INDEX_DAMAGED = "Index file \"%s\" is damaged.";

inline constexpr Integer MdxHeaderSize = 2048;
inline constexpr Integer MdxPageSize = 1024;
inline constexpr Integer NdxPageSize = 512;
inline constexpr Integer BlockSize = 512;
// Deeper than any tree of 2^31 records: a page chain this long is a loop.
inline constexpr Integer MaxDepth = 32;

// The value of a 12-byte .mdx numeric key.
double DecodeMdxNumber(const Byte* Key);

// A 12-byte .mdx numeric key as bytes whose memcmp order is CompareMdxNumbers'.
inline constexpr Integer MdxSortFormLen = 13;
void MdxSortForm(const Byte* Key, Byte* Out);
// MdxSortForm's first eight bytes and its last five, each read as one
// big-endian number, without laying the form out.
inline void MdxSortWords(const Byte* Key, UInt64& Head, UInt64& Tail) {
    const bool Negative = Key[1] & 0x80;
    if (((Key[1] & 0x7F) >> 3) == 0) { // zero
        Head = Negative ? UInt64(1) << 48 : UInt64(1) << 56;
        Tail = 0;
        return;
    }
    UInt64 Lead, Rest;
    std::memcpy(&Lead, Key + 2, 8);
    std::memcpy(&Rest, Key + 4, 8);
    if constexpr (std::endian::native == std::endian::little) {
        Lead = __builtin_bswap64(Lead);
        Rest = __builtin_bswap64(Rest);
    }
    // Exponent and the first ten digits after the two marks; the last ten digits.
    Head = UInt64(Key[0]) << 40 | Lead >> 24;
    Tail = Rest & 0xFFFFFFFFFFu;
    if (Negative) {
        Head ^= 0xFFFFFFFFFFFFu;
        Tail ^= 0xFFFFFFFFFFu;
    } else {
        Head |= UInt64(0x0101) << 48;
    }
}

// The 12-byte .mdx key of a number field's text (Size bytes as stored),
// packed from its digits: the bytes the decoded value would give. A field
// that decodes to a double has IntegerBytes 0; one that decodes to an
// integer of 2, 4 or 8 bytes has that. Answers false, writing nothing, where
// the text is not a plain number (asterisks of an overflow, signs other than
// a leading minus, stray characters), holds more significant digits than a
// double keeps or lies beyond its integer's range: the decoded value decides
// those.
bool MdxKeyFromFieldText(const Byte* Text, Integer Size, Integer IntegerBytes, Byte* Dest);
// The same, one digit at a time: the path of texts too long for the packed
// word, and the model the packed path must agree with.
bool MdxKeyFromLongFieldText(const Byte* Text, Integer Size, Integer IntegerBytes, Byte* Dest);

} // namespace DbfIdxDetail
