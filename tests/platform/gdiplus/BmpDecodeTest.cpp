/*
 * Builds small bitmaps in memory, or reads them from fixtures, and passes them to DecodeBmp.
 * Headers that cannot be read must be refused with false. Missing pixel data and palette indices
 * out of range must come out as opaque black instead. Decoded pixels are compared as 0xAARRGGBB
 * values, top row first.
 */
#include "platform/gdiplus/BmpDecode.h"

#include "GdiPlusTestSupport.h"

#include <filesystem>

namespace {

// The buffer holds 54 header bytes, room for 256 palette entries of 4 bytes, and 256 pixel bytes,
// so pixels start at 1078 and the total is 1,334. A negative H wraps to its two's complement bits,
// which mark a top-down picture.
std::vector<std::uint8_t> Bmp(int W, int H, int Bits, std::uint32_t Compression = 0) {
    std::vector<std::uint8_t> D(54 + 1024 + 256, 0);
    // Writes the low N bytes of V, lowest first: 1078 is 0x436 and is stored as 36 04 00 00.
    auto Put = [&](std::size_t At, std::uint32_t V, int N) {
        for (int I = 0; I < N; ++I)
            D[At + I] = static_cast<std::uint8_t>(V >> (8 * I));
    };
    D[0] = 'B', D[1] = 'M';
    Put(10, 54 + 1024, 4);
    Put(14, 40, 4);
    Put(18, W, 4);
    Put(22, static_cast<std::uint32_t>(H), 4);
    Put(26, 1, 2);
    Put(28, Bits, 2);
    Put(30, Compression, 4);
    return D;
}

struct TRefusal {
    const char* Name;
    std::vector<std::uint8_t> Data;
};

TEST(BmpDecode, RefusesHeadersItCannotRead) {
    std::vector<TRefusal> Cases = {
        {"empty", {}},
        {"not BM", {'X', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"zero width", Bmp(0, 4, 8)},
        {"huge", Bmp(30000, 30000, 24)},
        {"4096 x 4096 in 1,334 bytes", Bmp(4096, 4096, 32)},
        {"7 bits", Bmp(4, 4, 7)},
        {"run-length", Bmp(4, 4, 8, 1)},
    };
    for (const TRefusal& C : Cases) {
        TBmpPixels Out;
        EXPECT_FALSE(DecodeBmp(C.Data.data(), C.Data.size(), Out)) << C.Name;
    }
}

TEST(BmpDecode, TopDownRowsAndShortDataReadAsBlack) {
    // Two 24-bit pixels take 6 bytes, padded to 8, so the resize below keeps exactly one row.
    // Bytes are stored blue, green, red: 10 20 30 becomes 0xFF302010.
    auto D = Bmp(2, -2, 24);
    D[54 + 1024] = 0x10, D[54 + 1024 + 1] = 0x20, D[54 + 1024 + 2] = 0x30;
    D.resize(54 + 1024 + 8); // the second row is missing
    TBmpPixels Out;
    ASSERT_TRUE(DecodeBmp(D.data(), D.size(), Out));
    EXPECT_EQ(Out.Pixels[0], 0xFF302010u);
    EXPECT_EQ(Out.Pixels[2], 0xFF000000u);
    EXPECT_EQ(Out.Pixels[3], 0xFF000000u);
}

TEST(BmpDecode, PaletteIndicesPastThePaletteReadAsBlack) {
    auto D = Bmp(4, 1, 8);
    D[46] = 2; // two colours used
    // Palette entries are stored blue first: byte 54 is the blue of entry 0, and byte 59 the green
    // of entry 1.
    D[54] = 0xFF, D[58 + 1] = 0xFF;
    D[54 + 1024] = 0, D[54 + 1024 + 1] = 1, D[54 + 1024 + 2] = 200;
    TBmpPixels Out;
    ASSERT_TRUE(DecodeBmp(D.data(), D.size(), Out));
    EXPECT_EQ(Out.Pixels[0], 0xFF0000FFu);
    EXPECT_EQ(Out.Pixels[1], 0xFF00FF00u);
    EXPECT_EQ(Out.Pixels[2], 0xFF000000u);
}

TEST(BmpDecode, AFieldMaskOfAllBitsKeepsItsTopByte) {
    std::vector<std::uint8_t> D = ReadFixture("fuzz/bitfield-full-mask.bmp");
    TBmpPixels Out;
    ASSERT_TRUE(DecodeBmp(D.data(), D.size(), Out));
    EXPECT_EQ(Out.Pixels[0], 0xFF125600u);
    EXPECT_EQ(Out.Pixels[1], 0xFFFFFF00u);
}

// Inputs the fuzzer once tripped over decode (or are refused) without harm.
TEST(BmpDecode, FuzzFindingsStayHarmless) {
    std::filesystem::path Dir = std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/gdiplus/fuzz";
    if (!std::filesystem::exists(Dir)) GTEST_SKIP();
    for (const auto& E : std::filesystem::directory_iterator(Dir)) {
        std::vector<std::uint8_t> D = ReadFixture(("fuzz/" + E.path().filename().string()).c_str());
        TBmpPixels Out;
        if (DecodeBmp(D.data(), D.size(), Out)) {
            // The cast comes before the multiplication, so the product is formed in size_t and not
            // in int.
            EXPECT_EQ(Out.Pixels.size(), static_cast<std::size_t>(Out.Width) * Out.Height);
        }
    }
}

} // namespace
