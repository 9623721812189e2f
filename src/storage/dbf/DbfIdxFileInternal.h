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

} // namespace DbfIdxDetail
