// What the sources of TIndexFile share: page geometry and the damage text.
#pragma once

#include "platform/rtl/Object.h"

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
void MdxSortWords(const Byte* Key, UInt64& Head, UInt64& Tail);

// The 12-byte .mdx key of a number field's text (Size bytes as stored),
// packed from its digits: the bytes the decoded value would give. A field
// that decodes to a double has IntegerBytes 0; one that decodes to an
// integer of 2, 4 or 8 bytes has that. Answers false, writing nothing, where
// the text is not a plain number (asterisks of an overflow, signs other than
// a leading minus, stray characters), holds more significant digits than a
// double keeps or lies beyond its integer's range: the decoded value decides
// those.
bool MdxKeyFromFieldText(const Byte* Text, Integer Size, Integer IntegerBytes, Byte* Dest);

} // namespace DbfIdxDetail
