// The mode file ".mode": 302 raw bytes.
//   0..5     01 CC BB AA 00 9F
//   6..15    0
//   16       audio volume gain
//   17       audio response 0..3 (as on the wire)
//   18       number of tones 0..3 (as on the wire)
//   19       tone ID sounds: 0 on, 1 off
//   20       tone ID variability
//   21       tone ID limits
//   22       recovery fast: 1 on
//   23       recovery deep: 1 on
//   24       0
//   25       ground: 0 on, 1 off
//   26       0
//   27       trash density: 0 on, 1 off   (inverted against the wire)
//   28..43   0
//   44..293  packed pattern
//   294..297 0
//   298..301 sum of bytes 0..297 as signed bytes, 32-bit little-endian
// The program refuses a file whose size or sum is not the layout's; the
// header is not examined.
#pragma once

#include "core/LiveValues.h"
#include "core/PatternGrid.h"

#include <vector>

constexpr int ModeFileSize = 302;

struct TModeFileContent {
    TModeValues Values;
    TPatternGrid Pattern;
};

std::vector<Byte> BuildModeFile(const TModeValues& Values, const TPatternGrid& Pattern);
// Bytes is a whole mode file: exactly the layout's size, its sum right.
bool IsModeFile(const std::vector<Byte>& Bytes);
// A byte counts only once the byte after it has been read, so the last
// byte of the file is never read: a file shorter than the layout sets the
// values of the bytes before its last one, and pattern bytes it lacks leave
// their cells accept. Codes and booleans outside their lists give no value.
TModeFileContent ParseModeFile(const std::vector<Byte>& Bytes);
