/*
 * Converts the universal values to the 26-byte settings file and back; both directions use the
 * same fixed byte positions, so a change to one has to be matched in the other.
 */
#include "core/UniversalSettingsFile.h"

#include "core/ProgramTables.h"

std::vector<Byte> BuildUniversalSettingsFile(const TUniversalValues& V) {
    std::vector<Byte> B(UniversalSettingsFileSize, 0);
    B[0] = 0x33;
    B[1] = 0x02;
    B[2] = 0xAA;
    B[3] = 0xDE;
    B[4] = BoolToByte(V.Sensitivity, true);
    B[5] = LowByte(V.ManualLevel);
    B[6] = LowByte(V.AutoLevel);
    B[7] = LowByte(V.VolumeLimit);
    B[8] = 0x1E;
    B[9] = LowByte(V.ThresholdLevel);
    B[10] = 0x1E;
    B[11] = LowByte(V.ThresholdPitch);
    B[12] = LowByte(V.NoiseCancel);
    B[14] = 0x01;
    B[15] = 0x01;
    B[20] = 0x01;
    B[22] = static_cast<Byte>(B[4] + B[5] + B[6] + B[7] + B[9] + B[11] + B[12] - 4);
    return B;
}

std::optional<TUniversalValues> ParseUniversalSettingsFile(const std::vector<Byte>& B) {
    if (B.size() < static_cast<std::size_t>(UniversalSettingsFileSize)) return std::nullopt;
    TUniversalValues V;
    V.Sensitivity = BoolFromByte(B[4], true);
    V.ManualLevel = B[5];
    // The file keeps this level as a signed byte, so a negative one reads back as a large number:
    // FD is 253, and 253 - 256 gives -3. Bytes 0 to 3 stand as they are.
    V.AutoLevel = B[6] <= 3 ? Integer(B[6]) : Integer(B[6]) - 256;
    V.VolumeLimit = B[7];
    V.ThresholdLevel = B[9];
    V.ThresholdPitch = B[11];
    V.NoiseCancel = B[12];
    return UniversalInRange(V) ? std::optional<TUniversalValues>(V) : std::nullopt;
}
