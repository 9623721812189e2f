/*
 * Turns settings and patterns into the byte records sent to the detector, and reads the same
 * values back out of its replies. Each builder starts from a zero-filled vector of the record's
 * full length and writes by fixed offset, so any byte it does not set goes out as 0. The readers
 * use the builders' offsets moved by ReplyShift, so a field that moves in a builder must move in
 * its reader too. The functions keep no state, and the readers rely on the caller for a long
 * enough buffer.
 */
#include "core/DeviceRecords.h"

#include <algorithm>

namespace {

// Contrast, at upload offset 13, is thus read from buffer offset 24. The pattern offsets in the
// header already include the shift: 40 + 11 = 51 for a mode, 14 + 11 = 25 for a pattern.
constexpr int ReplyShift = 11;

// The mode's settings at payload offsets 12..23, the layout the reply and
// the upload share.
void PutModeSettings(Byte* P, const TModeValues& V) {
    P[12] = LowByte(V.VolumeGain);
    P[13] = ResponseCode(V.Response);
    P[14] = TonesCode(V.Tones);
    // The flag says which byte value means on: with false, on is sent as 0. GetModeSettings must
    // pass the same flag for the same field, or the setting comes back inverted.
    P[15] = BoolToByte(V.ToneIdSounds, false);
    P[16] = LowByte(V.Variability);
    P[17] = LowByte(V.Limits);
    P[18] = BoolToByte(V.RecoveryFast, true);
    P[19] = BoolToByte(V.RecoveryDeep, true);
    P[21] = BoolToByte(V.Ground, false);
    P[23] = BoolToByte(V.TrashDensity, true);
}

// P points at the start of the payload layout, not of the read buffer. Offsets 20 and 22 hold no
// setting and are skipped here as in PutModeSettings.
TModeValues GetModeSettings(const Byte* P) {
    TModeValues V;
    V.VolumeGain = P[12];
    V.Response = ResponseText(P[13]);
    V.Tones = TonesText(P[14]);
    V.ToneIdSounds = BoolFromByte(P[15], false);
    V.Variability = P[16];
    V.Limits = P[17];
    V.RecoveryFast = BoolFromByte(P[18], true);
    V.RecoveryDeep = BoolFromByte(P[19], true);
    V.Ground = BoolFromByte(P[21], false);
    V.TrashDensity = BoolFromByte(P[23], true);
    return V;
}

} // namespace

std::vector<Byte> PreferencesPayload(const TPreferenceValues& V) {
    std::vector<Byte> P(18, 0);
    P[0] = 1;
    P[1] = 1;
    P[2] = BoolToByte(V.PinpointMode, true);
    P[9] = BoolToByte(V.ShowSensitivity, true);
    P[10] = BoolToByte(V.DisplayTimeout, true);
    P[11] = BoolToByte(V.ShowModeInfo, true);
    P[13] = LowByte(V.Contrast);
    P[16] = 1;
    return P;
}

std::vector<Byte> UniversalPayload(const TUniversalValues& V) {
    std::vector<Byte> P(20, 0);
    P[1] = 1;
    P[2] = BoolToByte(V.Sensitivity, true);
    P[3] = LowByte(V.ManualLevel);
    P[4] = LowByte(V.AutoLevel);
    P[5] = LowByte(V.VolumeLimit);
    P[7] = LowByte(V.ThresholdLevel);
    P[9] = LowByte(V.ThresholdPitch);
    P[10] = LowByte(V.NoiseCancel);
    return P;
}

std::vector<Byte> ModePayload(Byte Selector, const TModeValues& V, const TPatternGrid& Pattern) {
    std::vector<Byte> P(294, 0);
    P[0] = Selector;
    P[1] = 1;
    PutModeSettings(P.data(), V);
    const Byte Fixed[] = {0x44, 0x02, 0x04, 0x01};
    std::copy(std::begin(Fixed), std::end(Fixed), P.begin() + 24);
    P[38] = 0x24;
    const TPackedPattern Packed = PackPattern(Pattern);
    // The 250 packed bytes fill 40..289, right up to the tail at 290. std::copy does not check the
    // room left in P, so another packed size needs new offsets and a new length.
    std::copy(Packed.begin(), Packed.end(), P.begin() + 40);
    P[290] = 0x2C;
    P[291] = 0x8F;
    P[292] = 0x0F;
    return P;
}

std::vector<Byte> PatternPayload(Byte Selector, const TPatternGrid& Pattern) {
    std::vector<Byte> P(268, 0);
    P[0] = Selector;
    P[1] = 1;
    P[12] = 0x24;
    const TPackedPattern Packed = PackPattern(Pattern);
    // Here the 250 bytes end at 263, which leaves 264..267 at 0.
    std::copy(Packed.begin(), Packed.end(), P.begin() + 14);
    return P;
}

TPreferenceValues PreferencesFromReply(const Byte* R) {
    TPreferenceValues V;
    V.PinpointMode = BoolFromByte(R[2 + ReplyShift], true);
    V.ShowSensitivity = BoolFromByte(R[9 + ReplyShift], true);
    V.DisplayTimeout = BoolFromByte(R[10 + ReplyShift], true);
    V.ShowModeInfo = BoolFromByte(R[11 + ReplyShift], true);
    V.Contrast = R[13 + ReplyShift];
    return V;
}

TUniversalValues UniversalFromReply(const Byte* R) {
    TUniversalValues V;
    V.Sensitivity = BoolFromByte(R[2 + ReplyShift], true);
    V.ManualLevel = R[3 + ReplyShift];
    // The auto level is a signed byte, so it needs its own conversion; the other levels are taken
    // as plain 0..255.
    V.AutoLevel = AutoLevelFromByte(R[4 + ReplyShift]);
    V.VolumeLimit = R[5 + ReplyShift];
    V.ThresholdLevel = R[7 + ReplyShift];
    V.ThresholdPitch = R[9 + ReplyShift];
    V.NoiseCancel = R[10 + ReplyShift];
    return V;
}

TModeValues ModeFromReply(const Byte* R) {
    // Moving the base pointer once lets the payload offsets serve unchanged: P[12], the volume
    // gain, is R[23].
    return GetModeSettings(R + ReplyShift);
}

TPatternGrid ModePatternFromReply(const Byte* R) {
    return UnpackPattern(R + ModeReplyPatternOffset);
}

TPatternGrid PatternFromReply(const Byte* R) {
    return UnpackPattern(R + PatternReplyOffset);
}
