// The detector's records on the wire: the upload payloads built from the
// values, and the values read back from a reply in the read buffer. A reply
// carries the value of upload-payload offset p at read-buffer offset p + 11.
//
// Preferences upload (18 bytes; all others 0):
//   0 01   1 01   2 pinpoint   9 show sensitivity   10 display timeout
//   11 show mode info   13 contrast   16 01            (booleans 1 on, 0 off)
// Universal settings upload (20 bytes):
//   0 00   1 01   2 sensitivity (1 manual)   3 manual level
//   4 auto level (signed byte)   5 volume limit   7 threshold level
//   9 threshold pitch   10 noise cancel
// Mode upload (294 bytes, five slices):
//   0 selector (Current Mode 0A, My Mode 1..4 06..09)   1 01
//   12 volume gain   13 response 0..3   14 tones 0..3
//   15 tone ID sounds (0 on)   16 variability   17 limits
//   18 recovery fast (1 on)   19 recovery deep (1 on)   21 ground (0 on)
//   23 trash density (1 on)   24..27 44 02 04 01   38 24
//   40..289 packed pattern   290..292 2C 8F 0F
// Pattern upload (268 bytes, five slices):
//   0 slot selector   1 01   12 24   14..263 packed pattern
// Pattern reply: the packed pattern at read-buffer offsets 25..274.
#pragma once

#include "core/LiveValues.h"
#include "core/PatternGrid.h"

#include <vector>

constexpr int ModeReplyPatternOffset = 51;
constexpr int PatternReplyOffset = 25;

std::vector<Byte> PreferencesPayload(const TPreferenceValues& Values);
std::vector<Byte> UniversalPayload(const TUniversalValues& Values);
std::vector<Byte> ModePayload(Byte Selector, const TModeValues& Values, const TPatternGrid& Pattern);
std::vector<Byte> PatternPayload(Byte Selector, const TPatternGrid& Pattern);

// Requires: ReadBuffer holds at least 64 bytes (one report).
TPreferenceValues PreferencesFromReply(const Byte* ReadBuffer);
TUniversalValues UniversalFromReply(const Byte* ReadBuffer);
// Requires: ReadBuffer holds at least seven reports.
TModeValues ModeFromReply(const Byte* ReadBuffer);
TPatternGrid ModePatternFromReply(const Byte* ReadBuffer);
// Requires: ReadBuffer holds at least six reports.
TPatternGrid PatternFromReply(const Byte* ReadBuffer);
