/*
 * Wraps a packed pattern in a fixed-size file image closed by a sum, and reads one back.
 * ParsePatternFile checks neither size nor sum, so IsPatternFile has to come first where a damaged
 * file must be refused.
 */
#include "core/PatternFile.h"

#include "core/DetectorFrame.h"

#include <algorithm>

std::vector<Byte> BuildPatternFile(const TPatternGrid& Pattern) {
    std::vector<Byte> B(PatternFileSize, 0);
    B[0] = 0x77;
    B[1] = 0xFF;
    B[2] = 0x23;
    B[3] = 0x0A;
    B[14] = 0x24;
    const TPackedPattern Packed = PackPattern(Pattern);
    std::copy(Packed.begin(), Packed.end(), B.begin() + 16);
    // Summed last, once the header and pattern bytes are in place.
    PutLittleEndian32(B.data() + 270, SignedByteSum(B.data(), 267));
    return B;
}

bool IsPatternFile(const std::vector<Byte>& B) {
    // Tested first, so that the sum and the comparison at 270 stay inside the vector.
    if (B.size() != static_cast<std::size_t>(PatternFileSize)) return false;
    Byte Sum[4];
    PutLittleEndian32(Sum, SignedByteSum(B.data(), 267));
    return std::equal(std::begin(Sum), std::end(Sum), B.begin() + 270);
}

TPatternGrid ParsePatternFile(const std::vector<Byte>& B) {
    TPackedPattern Packed{};
    // A 20-byte input fills only Packed[0..3], rows 1..32 of column 1.
    for (std::size_t I = 0; I < Packed.size() && 16 + I < B.size(); ++I)
        Packed[I] = B[16 + I];
    return UnpackPattern(Packed.data());
}
