// One character of UTF-8 text, decoded by the well-formed byte table.
#pragma once

#include <cstddef>

// The character at S[I] (I < Length): its code point, or U+FFFD for an
// ill-formed part. Used is the number of bytes consumed (at least 1): the
// whole character, or the bytes of an ill-formed part up to where it fails.
char32_t DecodeUtf8Char(const unsigned char* S, std::size_t Length, std::size_t I, std::size_t& Used);
