// The whole-detector image ".duzuz": 3372 raw bytes.
//
// Twelve pattern records at fixed offsets b, each the packed pattern at
// b..b+249 with 24 at b-2 (slot: see PatternSlots.h):
//   record  1    2    3    4    5     6     7     8     9     10    11    12
//   b       42   336  630  924  1218  1518  1784  2050  2316  2582  2848  3114
//   slot    1    9    10   11   12    2     3     4     5     6     7     8
// Records 1..5 are the modes Current Mode, My Mode 1..4, with the mode's
// settings at b-28..b-17 and DF BA m at b-16..b-14 (m = 08, 04, 05, 06, 07):
//   b-28 volume gain   b-27 response 0..3   b-26 tones 0..3
//   b-25 tone ID sounds (0 on)   b-24 variability   b-23 limits
//   b-22 recovery fast (1 on)    b-21 recovery deep (1 on)   b-20 0
//   b-19 ground (0 on)   b-18 0   b-17 trash density (1 on)
// Trailers: 294 12, 296 01; 586..588 2C 8F 0E, 590 01; 880..882 2C 8F 0F,
// 884 01; 1174..1176 2C 8F 10, 1178 01; 1468..1470 2C 8F 11; 1770 13;
// for records 7..12: 2C 8F at b+250, b+251 and 14..19 at b+252.
// The rest:
//   0..3      48 01 CD BA
//   1472      sensitivity (1 manual)   1473 manual level
//   1474      auto level (signed byte)  1475 1E   1476 volume limit
//   1477      threshold level   1478 1E   1479 threshold pitch
//   1480      noise cancel   1481..1483 05 01 01   1486, 1487 30 E3
//   1490      pinpoint (1 on)   1497 show sensitivity   1498 display timeout
//   1499      show mode info   1501 contrast   1502, 1503 48 06
//   3368..3371 sum of bytes 0..3367 as signed bytes, 32-bit little-endian
// Every other byte is 0. Readers examine neither constants nor the sum.
#pragma once

#include "core/LiveValues.h"
#include "core/PatternSlots.h"

#include <array>
#include <vector>

constexpr int DetectorImageFileSize = 3372;

struct TDetectorImage {
    TPreferenceValues Preferences;
    TUniversalValues Universal;
    // Current Mode, My Mode 1..4.
    std::array<TModeValues, LiveModeCount> Modes;
    // Index 1..12 by slot; index 0 unused.
    std::array<TPatternGrid, PatternSlotCount + 1> SlotPatterns;
};

// The slot of record 1..12.
Integer ImageRecordSlot(Integer Record);

std::vector<Byte> BuildDetectorImageFile(const TDetectorImage& Image);
// The image in a file's bytes, or nothing when the file is refused: shorter
// than 3372 bytes, or holding a number outside its setting's range (another
// kind of file). Bytes past 3372 are ignored. Booleans other than 0 and 1,
// codes outside 0..3 and an auto level outside -3..3 give no value.
std::optional<TDetectorImage> ParseDetectorImageFile(const std::vector<Byte>& Bytes);
