/*
 * Turns a mode's values and its pattern into the fixed byte layout of a mode file and back.
 * BuildModeFile and ParseModeFile share the same offsets, so a change to one needs the same change
 * in the other. ParseModeFile tests neither size nor sum itself; that is IsModeFile's part.
 */
#include "core/ModeFile.h"

#include "core/DetectorFrame.h"

#include <algorithm>

std::vector<Byte> BuildModeFile(const TModeValues& V, const TPatternGrid& Pattern) {
    std::vector<Byte> B(ModeFileSize, 0);
    const Byte Head[] = {0x01, 0xCC, 0xBB, 0xAA, 0x00, 0x9F};
    std::copy(std::begin(Head), std::end(Head), B.begin());
    B[16] = LowByte(V.VolumeGain);
    B[17] = ResponseCode(V.Response);
    B[18] = TonesCode(V.Tones);
    B[19] = BoolToByte(V.ToneIdSounds, false);
    B[20] = LowByte(V.Variability);
    B[21] = LowByte(V.Limits);
    B[22] = BoolToByte(V.RecoveryFast, true);
    B[23] = BoolToByte(V.RecoveryDeep, true);
    B[25] = BoolToByte(V.Ground, false);
    B[27] = BoolToByte(V.TrashDensity, false);
    const TPackedPattern Packed = PackPattern(Pattern);
    std::copy(Packed.begin(), Packed.end(), B.begin() + 44);
    // Comes last: the sum covers bytes 0..297, so a change to them after it would make IsModeFile
    // refuse the file.
    PutLittleEndian32(B.data() + 298, SignedByteSum(B.data(), 298));
    return B;
}

bool IsModeFile(const std::vector<Byte>& B) {
    // The size goes first, since the sum and the comparison read up to byte 301.
    if (B.size() != static_cast<std::size_t>(ModeFileSize)) return false;
    Byte Sum[4];
    PutLittleEndian32(Sum, SignedByteSum(B.data(), 298));
    return std::equal(std::begin(Sum), std::end(Sum), B.begin() + 298);
}

TModeFileContent ParseModeFile(const std::vector<Byte>& B) {
    // With 20 bytes Read is 19: the tones at offset 18 are set, the tone ID sounds at 19 are not
    // touched.
    const std::size_t Read = B.empty() ? 0 : B.size() - 1;
    auto Has = [&](std::size_t Offset) { return Offset < Read; };
    TModeFileContent C;
    TModeValues& V = C.Values;
    if (Has(16)) V.VolumeGain = B[16];
    if (Has(17)) V.Response = ResponseText(B[17]);
    if (Has(18)) V.Tones = TonesText(B[18]);
    if (Has(19)) V.ToneIdSounds = BoolFromByte(B[19], false);
    if (Has(20)) V.Variability = B[20];
    if (Has(21)) V.Limits = B[21];
    if (Has(22)) V.RecoveryFast = BoolFromByte(B[22], true);
    if (Has(23)) V.RecoveryDeep = BoolFromByte(B[23], true);
    if (Has(25)) V.Ground = BoolFromByte(B[25], false);
    if (Has(27)) V.TrashDensity = BoolFromByte(B[27], false);
    TPackedPattern Packed{};
    for (std::size_t I = 0; I < Packed.size() && Has(44 + I); ++I)
        Packed[I] = B[44 + I];
    C.Pattern = UnpackPattern(Packed.data());
    return C;
}
