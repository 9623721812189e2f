// The pattern file ".ptrn": 274 raw bytes.
//   0..15    77 FF 23 0A, ten bytes 00, 24 00
//   16..265  packed pattern
//   266..269 0
//   270..273 sum of bytes 0..266 as signed bytes, 32-bit little-endian
// Readers use bytes 16..265 only; the program refuses a file whose size
// or sum is not the layout's.
#pragma once

#include "core/PatternGrid.h"

#include <vector>

constexpr int PatternFileSize = 274;

std::vector<Byte> BuildPatternFile(const TPatternGrid& Pattern);
// Bytes is a whole pattern file: exactly the layout's size, its sum right.
bool IsPatternFile(const std::vector<Byte>& Bytes);
// Pattern bytes a short file lacks leave their cells accept.
TPatternGrid ParsePatternFile(const std::vector<Byte>& Bytes);
