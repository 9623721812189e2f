/*
 * Converts a whole detector image between TDetectorImage and its fixed byte layout. Building
 * starts from zeros, fills the twelve pattern records, adds fixed marks and global settings and
 * closes with the sum. Parsing reads the same offsets back and refuses a file on its size or its
 * setting ranges. RecordOffset and RecordSlot serve both directions, but setting offsets and
 * boolean polarities are written out in each and must be changed together.
 */
#include "core/DetectorImageFile.h"

#include "core/DetectorFrame.h"

#include <algorithm>

namespace {

constexpr Integer RecordOffset[PatternSlotCount] = {42,   336,  630,  924,  1218, 1518,
                                                    1784, 2050, 2316, 2582, 2848, 3114};
// Parallel to RecordOffset: record 2 sits at 336 and holds slot 9. Slots do not follow record
// order, so patterns are looked up through this table.
constexpr Integer RecordSlot[PatternSlotCount] = {1, 9, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8};
constexpr Byte ModeMark[LiveModeCount] = {0x08, 0x04, 0x05, 0x06, 0x07};

// Overwrites bytes already in B and never grows it, so At plus the number of bytes must not pass
// its end.
void Put(std::vector<Byte>& B, std::size_t At, std::initializer_list<Byte> Bytes) {
    std::copy(Bytes.begin(), Bytes.end(), B.begin() + static_cast<std::ptrdiff_t>(At));
}

} // namespace

Integer ImageRecordSlot(Integer Record) {
    // Any other record gives 0, the index SlotPatterns leaves unused.
    return Record >= 1 && Record <= PatternSlotCount ? RecordSlot[Record - 1] : 0;
}

std::vector<Byte> BuildDetectorImageFile(const TDetectorImage& Image) {
    std::vector<Byte> B(DetectorImageFileSize, 0);
    Put(B, 0, {0x48, 0x01, 0xCD, 0xBA});
    for (Integer R = 0; R < PatternSlotCount; ++R) {
        const std::size_t At = static_cast<std::size_t>(RecordOffset[R]);
        B[At - 2] = 0x24;
        const TPackedPattern Packed =
            PackPattern(Image.SlotPatterns[static_cast<std::size_t>(RecordSlot[R])]);
        std::copy(Packed.begin(), Packed.end(), B.begin() + static_cast<std::ptrdiff_t>(At));
        // R counts from 0, so 0 to 4 are the modes. R 5 takes neither branch; its trailer byte is
        // put at 1770 below (1518 + 252).
        if (R < LiveModeCount) {
            const TModeValues& V = Image.Modes[static_cast<std::size_t>(R)];
            B[At - 28] = LowByte(V.VolumeGain);
            B[At - 27] = ResponseCode(V.Response);
            B[At - 26] = TonesCode(V.Tones);
            B[At - 25] = BoolToByte(V.ToneIdSounds, false);
            B[At - 24] = LowByte(V.Variability);
            B[At - 23] = LowByte(V.Limits);
            B[At - 22] = BoolToByte(V.RecoveryFast, true);
            B[At - 21] = BoolToByte(V.RecoveryDeep, true);
            B[At - 19] = BoolToByte(V.Ground, false);
            B[At - 17] = BoolToByte(V.TrashDensity, true);
            Put(B, At - 16, {0xDF, 0xBA, ModeMark[R]});
        } else if (R >= 6) {
            // The last byte counts up with the record: R 6 writes 0x14 at 1784 + 252 = 2036, R 11
            // writes 0x19 at 3366.
            Put(B, At + 250, {0x2C, 0x8F, static_cast<Byte>(0x14 + (R - 6))});
        }
    }
    Put(B, 294, {0x12});
    Put(B, 296, {0x01});
    Put(B, 586, {0x2C, 0x8F, 0x0E});
    Put(B, 590, {0x01});
    Put(B, 880, {0x2C, 0x8F, 0x0F});
    Put(B, 884, {0x01});
    Put(B, 1174, {0x2C, 0x8F, 0x10});
    Put(B, 1178, {0x01});
    Put(B, 1468, {0x2C, 0x8F, 0x11});
    Put(B, 1770, {0x13});

    const TUniversalValues& U = Image.Universal;
    B[1472] = BoolToByte(U.Sensitivity, true);
    B[1473] = LowByte(U.ManualLevel);
    B[1474] = LowByte(U.AutoLevel);
    B[1475] = 0x1E;
    B[1476] = LowByte(U.VolumeLimit);
    B[1477] = LowByte(U.ThresholdLevel);
    B[1478] = 0x1E;
    B[1479] = LowByte(U.ThresholdPitch);
    B[1480] = LowByte(U.NoiseCancel);
    Put(B, 1481, {0x05, 0x01, 0x01});
    Put(B, 1486, {0x30, 0xE3});
    const TPreferenceValues& P = Image.Preferences;
    B[1490] = BoolToByte(P.PinpointMode, true);
    B[1497] = BoolToByte(P.ShowSensitivity, true);
    B[1498] = BoolToByte(P.DisplayTimeout, true);
    B[1499] = BoolToByte(P.ShowModeInfo, true);
    B[1501] = LowByte(P.Contrast);
    Put(B, 1502, {0x48, 0x06});
    // Must come last, since it sums every byte before its own four. The opening 48 01 CD BA adds
    // 72 + 1 - 51 - 70 = -48.
    PutLittleEndian32(B.data() + 3368, SignedByteSum(B.data(), 3368));
    return B;
}

std::optional<TDetectorImage> ParseDetectorImageFile(const std::vector<Byte>& B) {
    // This check covers every fixed index below, and the pattern pointers too: the last pattern
    // ends at 3363.
    if (B.size() < static_cast<std::size_t>(DetectorImageFileSize)) return std::nullopt;
    TDetectorImage Image;
    for (Integer R = 0; R < PatternSlotCount; ++R) {
        const std::size_t At = static_cast<std::size_t>(RecordOffset[R]);
        Image.SlotPatterns[static_cast<std::size_t>(RecordSlot[R])] = UnpackPattern(B.data() + At);
        if (R >= LiveModeCount) continue;
        TModeValues& V = Image.Modes[static_cast<std::size_t>(R)];
        V.VolumeGain = B[At - 28];
        V.Response = ResponseText(B[At - 27]);
        V.Tones = TonesText(B[At - 26]);
        V.ToneIdSounds = BoolFromByte(B[At - 25], false);
        V.Variability = B[At - 24];
        V.Limits = B[At - 23];
        V.RecoveryFast = BoolFromByte(B[At - 22], true);
        V.RecoveryDeep = BoolFromByte(B[At - 21], true);
        V.Ground = BoolFromByte(B[At - 19], false);
        V.TrashDensity = BoolFromByte(B[At - 17], true);
        // One mode out of range refuses the whole file, and the partly filled Image is dropped.
        if (!ModeInRange(V)) return std::nullopt;
    }
    TUniversalValues& U = Image.Universal;
    U.Sensitivity = BoolFromByte(B[1472], true);
    U.ManualLevel = B[1473];
    // The auto level is signed: -3 is stored as FD, which a plain byte read like its neighbours'
    // would turn into 253.
    U.AutoLevel = AutoLevelFromByte(B[1474]);
    U.VolumeLimit = B[1476];
    U.ThresholdLevel = B[1477];
    U.ThresholdPitch = B[1479];
    U.NoiseCancel = B[1480];
    TPreferenceValues& P = Image.Preferences;
    P.PinpointMode = BoolFromByte(B[1490], true);
    P.ShowSensitivity = BoolFromByte(B[1497], true);
    P.DisplayTimeout = BoolFromByte(B[1498], true);
    P.ShowModeInfo = BoolFromByte(B[1499], true);
    P.Contrast = B[1501];
    if (!UniversalInRange(U) || !PreferencesInRange(P)) return std::nullopt;
    return Image;
}
