// The universal-settings file ".glb": 26 raw bytes.
//   0..3   33 02 AA DE
//   4      sensitivity: 1 manual, 0 auto
//   5      manual sensitivity level
//   6      auto sensitivity level as a signed byte (-3 is FD)
//   7      audio volume limit
//   8      1E
//   9      audio threshold level
//   10     1E
//   11     audio threshold pitch
//   12     noise cancel
//   13..15 00 01 01
//   16..19 0
//   20, 21 01 00
//   22     check: (b4 + b5 + b6 + b7 + b9 + b11 + b12 - 4) mod 256
//   23..25 0
// Readers examine neither the first four bytes nor the check byte.
#pragma once

#include "core/LiveValues.h"

#include <vector>

constexpr int UniversalSettingsFileSize = 26;

std::vector<Byte> BuildUniversalSettingsFile(const TUniversalValues& Values);
// The values of a file's bytes, or nothing when the file is refused: shorter
// than 26 bytes, or holding a number outside its setting's range (another
// kind of file). A sensitivity byte other than 0 and 1 gives no value.
// Bytes past the 26th are ignored.
std::optional<TUniversalValues> ParseUniversalSettingsFile(const std::vector<Byte>& Bytes);
