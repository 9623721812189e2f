// Run-length compressed bitmaps (8 and 4 bits) read from hand-made bytes.
#include "VclTestSupport.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
// Palette indexes of the test images and the colours they stand for.
const COLORREF Colors[4] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

// A BMP file: file header, 40-byte info header, a four-colour palette, the
// data as given.
std::vector<Byte> MakeBmp(int Width, int Height, int Bits, std::uint32_t Compression,
                          const std::vector<Byte>& Bits_, std::uint32_t SizeImage = 0) {
    std::vector<Byte> V{'B', 'M'};
    // File header, info header and four palette entries of 4 bytes put the pixel data at byte 70.
    std::uint32_t Offset = 14 + 40 + 16;
    Put32(V, static_cast<std::uint32_t>(Offset + Bits_.size()));
    Put32(V, 0);
    Put32(V, Offset);
    Put32(V, 40);
    Put32(V, static_cast<std::uint32_t>(Width));
    // A positive height means the rows are stored bottom row first.
    Put32(V, static_cast<std::uint32_t>(Height));
    Put16(V, 1);
    Put16(V, static_cast<std::uint16_t>(Bits));
    Put32(V, Compression);
    // Zero stands for the real data length; another value lets a test declare a size that differs
    // from the bytes supplied.
    Put32(V, SizeImage ? SizeImage : static_cast<std::uint32_t>(Bits_.size()));
    Put32(V, 0);
    Put32(V, 0);
    // The number of palette entries present. Left at zero, it would mean a full palette of 256 or
    // 16 colours, and the data would no longer start where the palette ends.
    Put32(V, 4);
    Put32(V, 0);
    PutQuads(V, Colors);
    V.insert(V.end(), Bits_.begin(), Bits_.end());
    return V;
}

void Load(TBitmap& B, const std::vector<Byte>& Bytes) {
    TMemoryStream S;
    S.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    // Writing leaves the position at the end, so without the rewind the bitmap would find nothing
    // to read.
    S.SetPosition(0);
    B.LoadFromStream(&S);
}

// The image's palette indexes row by row, top row first ("0123/1111").
std::string Indexes(TBitmap& B) {
    std::string S;
    for (int Y = 0; Y < B.GetHeight(); ++Y) {
        if (Y) S += '/';
        for (int X = 0; X < B.GetWidth(); ++X) {
            COLORREF C = B.PixelAt(X, Y);
            // A colour outside the four stays '?', so a wrong palette or pixel shows up in the
            // compared string.
            char Ch = '?';
            for (int I = 0; I < 4; ++I)
                if (Colors[I] == C) Ch = static_cast<char>('0' + I);
            S += Ch;
        }
    }
    return S;
}

constexpr std::uint32_t Rle8 = 1, Rle4 = 2;
} // namespace

// The data is a series of byte pairs: a count and a value to repeat. A count of zero is an escape:
// 0 ends the line, 1 ends the bitmap, 2 moves right and up by the next two bytes, and 3 or more
// copies that many literal pixels, padded to an even number of bytes.
TEST(BitmapRle, DecodesRunsAbsoluteRunsDeltasAndLineEnds) {
    struct TCase {
        const char* Name;
        int Width, Height, Bits;
        std::uint32_t Compression;
        std::vector<Byte> Data;
        const char* Expected;
    };
    // In the first case 3,1 and 1,2 fill the bottom row with 1112. After the line end, 0,3 copies
    // 1,2,3 and skips a padding byte, then 1,3 adds the last 3, giving 1233 on top. In the 4-bit
    // case 4,0x12 alternates the two nibbles to 1212, and the odd run takes 3,1,2 from 0x31,0x20
    // and ignores the last nibble.
    const TCase Cases[] = {
        {"rle8 runs and an absolute run",
         4,
         2,
         8,
         Rle8,
         {3, 1, 1, 2, 0, 0, /* top row */ 0, 3, 1, 2, 3, 0, 1, 3, 0, 1},
         "1233/1112"},
        {"rle4 alternating nibbles and an odd absolute run",
         4,
         2,
         4,
         Rle4,
         {4, 0x12, 0, 0, /* top row */ 0, 3, 0x31, 0x20, 1, 0x30, 0, 1},
         "3123/1212"},
        {"delta moves right and up, skipped pixels are index 0",
         4,
         3,
         8,
         Rle8,
         {0, 2, 1, 1, 2, 3, 0, 1},
         "0000/0330/0000"},
        {"end of line in the middle of a row", 3, 2, 8, Rle8, {1, 2, 0, 0, 3, 1, 0, 1}, "111/200"},
        {"end of bitmap leaves the rest unset", 2, 2, 8, Rle8, {2, 3, 0, 1, 2, 2}, "00/33"},
        {"a run past the row is clipped", 2, 1, 8, Rle8, {5, 1, 0, 1}, "11"},
        {"an absolute run past the row is clipped", 2, 1, 8, Rle8, {0, 4, 1, 2, 3, 1, 0, 1}, "12"},
        {"rows past the top are dropped", 2, 1, 8, Rle8, {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 1}, "11"},
        {"a delta past the image is dropped", 2, 1, 8, Rle8, {1, 3, 0, 2, 255, 255, 1, 1, 0, 1}, "30"},
        {"data that ends early", 4, 1, 8, Rle8, {3, 2}, "2220"},
        {"an absolute run cut off by the end of the data", 4, 1, 8, Rle8, {0, 4, 1, 2}, "1200"},
        {"an rle4 absolute run cut off after one byte", 4, 1, 4, Rle4, {0, 4, 0x23}, "2300"},
        {"a delta cut off by the end of the data", 2, 1, 8, Rle8, {1, 1, 0, 2, 1}, "10"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TBitmap B;
        // Clipped, misplaced or truncated data must not throw: what was decoded up to that point
        // is kept and pixels never reached read as index 0.
        ASSERT_NO_THROW(Load(B, MakeBmp(C.Width, C.Height, C.Bits, C.Compression, C.Data)));
        EXPECT_EQ(B.GetWidth(), C.Width);
        EXPECT_EQ(B.GetHeight(), C.Height);
        EXPECT_EQ(B.GetPixelFormat(), C.Bits == 8 ? pf8bit : pf4bit);
        EXPECT_EQ(Indexes(B), C.Expected);
    }
}

TEST(BitmapRle, SizeImageBoundsTheRunData) {
    // Only the first four bytes belong to the image: the run after them is
    // not read.
    TBitmap B;
    // The size field says 4 although eight bytes follow. The run 2,1 sets two pixels and the other
    // two keep index 0.
    Load(B, MakeBmp(4, 1, 8, Rle8, {2, 1, 0, 0, 2, 3, 0, 1}, 4));
    EXPECT_EQ(Indexes(B), "1100");
}

TEST(BitmapRle, SavedUncompressedAndReadBackAlike) {
    TBitmap B;
    // The same bytes as the 4-bit case above, so the expected picture is the same after the round
    // trip.
    Load(B, MakeBmp(4, 2, 4, Rle4, {4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 1, 0x30, 0, 1}));
    TMemoryStream S;
    B.SaveToStream(&S);
    S.SetPosition(0);
    TBitmap C;
    C.LoadFromStream(&S);
    EXPECT_EQ(C.GetPixelFormat(), pf4bit);
    EXPECT_EQ(Indexes(C), "3123/1212");
}

TEST(BitmapRle, BadRunLengthHeadersAreRefused) {
    struct TCase {
        const char* Name;
        std::vector<Byte> Bytes;
    };
    // The height field follows the info header's size and width, at 14 + 4 + 4 = 22, so bytes 22
    // to 25 are the ones to overwrite; all bits set is -1.
    std::vector<Byte> TopDown = MakeBmp(2, 1, 8, Rle8, {2, 1, 0, 1});
    // Height -1: run-length data cannot be top-down.
    TopDown[22] = 0xFF, TopDown[23] = 0xFF, TopDown[24] = 0xFF, TopDown[25] = 0xFF;
    // The run data itself is well formed for a two-pixel row, so the refusal has to come from the
    // header. The last case declares 8192 x 4096, over 33 million pixels, backed by two bytes.
    const TCase Cases[] = {
        {"rle8 with 4 bits", MakeBmp(2, 1, 4, Rle8, {2, 1, 0, 1})},
        {"rle4 with 8 bits", MakeBmp(2, 1, 8, Rle4, {2, 1, 0, 1})},
        {"rle8 with 24 bits", MakeBmp(2, 1, 24, Rle8, {2, 1, 0, 1})},
        {"top-down run-length data", TopDown},
        {"a huge image from a few bytes", MakeBmp(8192, 4096, 8, Rle8, {0, 1})},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TBitmap B;
        // Caught by hand so that the message can be compared too. An exception of another type
        // leaves the loop and fails the test.
        try {
            Load(B, C.Bytes);
            FAIL() << "no exception";
        } catch (const EInvalidGraphic& E) {
            EXPECT_EQ(E.GetMessage(), "Bitmap image is not valid");
        }
    }
}
