/*
 * Builds small icon files byte by byte and checks that the icon readers take the well-formed ones
 * and refuse the damaged ones, then covers the hex, XOR, word, memory, variant and GUID helpers
 * with literal inputs. IconFile puts the bodies from ImageBody behind a directory, and ReadWidth
 * feeds the result to ReadIconFromStream, so the size and failure tests share one path. Tests that
 * damage a file patch fixed offsets, so they depend on the exact layout those two builders write.
 * The pixels are red on an opaque mask, which lets the drawing test tell icon from background.
 */
#include "corelib/JvCommonUtils.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icons.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Writes the low byte first because icon files are little-endian; bits above 16 are dropped by the
// casts.
void Put16(std::vector<Byte>& V, std::uint32_t X) {
    V.push_back(static_cast<Byte>(X));
    V.push_back(static_cast<Byte>(X >> 8));
}

void Put32(std::vector<Byte>& V, std::uint32_t X) {
    Put16(V, X & 0xFFFF);
    Put16(V, X >> 16);
}

struct TImageSpec {
    int Width, Height, Bits;
    Byte ColorCount;
    // Zero means a full palette of 1 << Bits entries; another value shortens the palette to that
    // many.
    std::uint32_t ClrUsed = 0;
    // Must be at least 40, since ImageBody writes 40 bytes of fields and then resizes to this
    // length.
    std::uint32_t HeaderSize = 40;
};

// One icon image: header, palette (red at index 1), colour rows all index
// 1 (or red), mask rows all opaque.
std::vector<Byte> ImageBody(const TImageSpec& S) {
    std::vector<Byte> V;
    Put32(V, S.HeaderSize);
    Put32(V, S.Width);
    // An icon's bitmap header counts the colour rows and the mask rows together, hence twice the
    // image height.
    Put32(V, S.Height * 2);
    Put16(V, 1);
    Put16(V, S.Bits);
    // These six fields start 16 bytes into the header with the compression, which stays 0. Index 4
    // is the used colour count, so it lands at offset 16 + 4 * 4 = 32, the byte the short palette
    // test patches.
    for (int I = 0; I < 6; ++I)
        Put32(V, I == 4 ? S.ClrUsed : 0);
    // Pads a longer header with zeros so that the palette starts where HeaderSize says; with 40
    // nothing is added.
    V.resize(S.HeaderSize, 0);
    int Colors = S.Bits <= 8 ? (S.ClrUsed ? S.ClrUsed : 1 << S.Bits) : 0;
    for (int C = 0; C < Colors; ++C)
        Put32(V, C == 1 ? 0x00FF0000 : 0x00FFFFFF); // BGRX: index 1 is red
    // Rows are padded to whole 32-bit units. Sixteen pixels of 4 bits are 64 bits, (64 + 31) / 32
    // = 2 units, so 8 bytes.
    int Row = ((S.Width * S.Bits + 31) / 32) * 4;
    for (int Y = 0; Y < S.Height; ++Y)
        for (int X = 0; X < Row; ++X) {
            Byte B = 0;
            // Two pixels share a byte here, so both halves hold index 1.
            if (S.Bits == 4) B = 0x11;
            if (S.Bits == 8) B = 1;
            if (S.Bits == 32) B = X % 4 == 2 ? 0xFF : 0; // B G R A: red
            if (S.Bits == 24) B = X % 3 == 2 ? 0xFF : 0;
            V.push_back(B);
        }
    // The mask has one bit per pixel with the same 32-bit padding: 16 pixels still take 4 bytes a
    // row. Zero bits mean opaque.
    int MaskRow = ((S.Width + 31) / 32) * 4;
    V.insert(V.end(), static_cast<std::size_t>(MaskRow * S.Height), 0);
    return V;
}

std::vector<Byte> IconFile(const std::vector<TImageSpec>& Images) {
    std::vector<Byte> V;
    Put16(V, 0);
    Put16(V, 1);
    Put16(V, static_cast<std::uint32_t>(Images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image, so a single image
    // begins at byte 22. The entries need the body sizes for their offsets, which is why the
    // bodies are built before the directory is written.
    std::uint32_t Offset = 6 + 16 * static_cast<std::uint32_t>(Images.size());
    std::vector<std::vector<Byte>> Bodies;
    for (const TImageSpec& S : Images)
        Bodies.push_back(ImageBody(S));
    for (std::size_t I = 0; I < Images.size(); ++I) {
        V.push_back(static_cast<Byte>(Images[I].Width));
        V.push_back(static_cast<Byte>(Images[I].Height));
        V.push_back(Images[I].ColorCount);
        V.push_back(0);
        Put16(V, 1);
        Put16(V, Images[I].Bits);
        Put32(V, static_cast<std::uint32_t>(Bodies[I].size()));
        Put32(V, Offset);
        Offset += static_cast<std::uint32_t>(Bodies[I].size());
    }
    for (const auto& B : Bodies)
        V.insert(V.end(), B.begin(), B.end());
    return V;
}

// ReadIconFromStream over a whole file; the icon's size, or -1 when refused.
int ReadWidth(const std::vector<Byte>& File, int* Height = nullptr) {
    TMemoryStream S;
    if (!File.empty()) S.WriteBuffer(File.data(), static_cast<LongInt>(File.size()));
    // The reader is called with the 6-byte file header already passed. A file shorter than that
    // starts at 0 with a count of 0.
    S.SetPosition(File.size() >= 6 ? 6 : 0);
    int Count = File.size() >= 6 ? File[4] | (File[5] << 8) : 0;
    HICON Icon = nullptr;
    if (!ReadIconFromStream(&S, Icon, Count, 6)) {
        // A refusal must also leave the handle null, so this check runs for each damaged file that
        // is turned down.
        EXPECT_EQ(nullptr, Icon);
        return -1;
    }
    Integer W = 0, H = 0;
    GetIconHandleSize(Icon, W, H);
    // The caller of ReadIconFromStream owns the handle, and the damage test makes well over a
    // thousand calls, so it is released as soon as the size is known.
    DestroyIcon(Icon);
    if (Height) *Height = H;
    return W;
}

} // namespace

// Checks which directory entry is picked for a screen colour count. With {2, 4, 16} and 256 the
// 16-colour entry wins, with {2, 16} and 16 the exact one does, and when each entry exceeds the
// screen, as {256, 16} does for 2, the answer is index 0.
TEST(JvCommonUtils, IconImageChoice) {
    struct Case {
        std::vector<Word> Colors;
        Word Screen;
        Integer Expected;
    };
    const Case Cases[] = {
        {{16, 2, 0}, 256, 0}, {{2, 16}, 16, 1},     {{2, 16, 256}, 1, 0},
        {{256, 16}, 2, 0},    {{2, 4, 16}, 256, 2}, {{0, 16}, 0, 0},
    };
    for (const Case& C : Cases) {
        std::vector<Byte> Entries(C.Colors.size() * 16, 0);
        for (std::size_t I = 0; I < C.Colors.size(); ++I) {
            // The count is spread over bytes 2 and 3 of the entry, low byte first: 256 is stored
            // as 0 and 1, which keeps it distinct from a true 0.
            Entries[I * 16 + 2] = static_cast<Byte>(C.Colors[I]);
            Entries[I * 16 + 3] = static_cast<Byte>(C.Colors[I] >> 8);
        }
        EXPECT_EQ(C.Expected,
                  ChooseIconImage(Entries.data(), static_cast<Integer>(C.Colors.size()), C.Screen));
    }
}

TEST(JvCommonUtils, IconsReadAtTheirStoredSize) {
    int Height = 0;
    EXPECT_EQ(16, ReadWidth(IconFile({{16, 16, 4, 16}}), &Height));
    EXPECT_EQ(16, Height);
    EXPECT_EQ(48, ReadWidth(IconFile({{48, 24, 32, 0}}), &Height));
    EXPECT_EQ(24, Height);
    EXPECT_EQ(20, ReadWidth(IconFile({{20, 20, 8, 0, 3}})));      // a short palette (biClrUsed)
    EXPECT_EQ(16, ReadWidth(IconFile({{16, 16, 24, 0, 0, 56}}))); // a longer header
}

TEST(JvCommonUtils, BadIconsGiveNoIcon) {
    std::vector<Byte> Good = IconFile({{16, 16, 4, 16}});
    // Overwrites bytes in a copy of the good file without changing its length, so At plus the
    // patch must stay inside it. Offsets from 6 fall in the directory entry and offsets from 22 in
    // the bitmap header.
    auto With = [&](std::size_t At, std::vector<Byte> Bytes) {
        std::vector<Byte> V = Good;
        std::memcpy(V.data() + At, Bytes.data(), Bytes.size());
        return V;
    };
    const std::pair<const char*, std::vector<Byte>> Cases[] = {
        {"no images", With(4, {0, 0})},
        {"more images than the directory holds", With(4, {200, 0})},
        {"image past the end", With(6 + 12, {0xF0, 0xFF, 0, 0})},
        {"image larger than the file", With(6 + 8, {0xFF, 0xFF, 0, 0})},
        {"bitmap header of 12 bytes", With(22, {12, 0, 0, 0})},
        {"bitmap header larger than the image", With(22, {0xFF, 0xFF, 0, 0})},
        {"rows past the image", With(22 + 4, {0xFF, 0x0F, 0, 0})},
        {"compressed image", With(22 + 16, {1, 0, 0, 0})},
        {"bit count 3", With(22 + 14, {3, 0})},
        {"cut short", std::vector<Byte>(Good.begin(), Good.end() - 10)},
    };
    for (const auto& [What, File] : Cases)
        EXPECT_EQ(-1, ReadWidth(File)) << What;
    // A short palette grown past the image.
    std::vector<Byte> Short = IconFile({{16, 16, 8, 0, 2}});
    // Proves the file is readable before the patch, so the refusal below can only come from the
    // changed palette count.
    ASSERT_EQ(16, ReadWidth(Short));
    // Raises the used colour count from 2 to 255, so the palette would need 1020 bytes instead of
    // 8, more than the image has left.
    Short[22 + 32] = 0xFF;
    EXPECT_EQ(-1, ReadWidth(Short));
}

// Runs the reader over truncated and altered files without expecting a particular size, since some
// changes leave a readable icon. What matters is that each call returns and that a refusal gives a
// null handle.
TEST(JvCommonUtils, DamagedIconsAreReadWithinTheirBytes) {
    std::vector<Byte> Good = IconFile({{16, 16, 4, 16}, {32, 32, 8, 0, 4}});
    for (std::size_t N = 6; N < Good.size(); N += 7)
        ReadWidth(std::vector<Byte>(Good.begin(), Good.begin() + N));
    // A fixed seed makes the damage the same on each run, so a failing round can be repeated.
    std::uint32_t Seed = 99;
    for (int Round = 0; Round < 1500; ++Round) {
        std::vector<Byte> V = Good;
        for (int K = 0; K < 2; ++K) {
            Seed = Seed * 1103515245u + 12345u;
            // Skips the first 6 bytes, so the image count stays 2 and the damage reaches the
            // entries and bodies.
            V[6 + (Seed >> 8) % (V.size() - 6)] = static_cast<Byte>(Seed >> 24);
        }
        ReadWidth(V);
    }
}

TEST(JvCommonUtils, IconDrawnAtItsNaturalSize) {
    std::vector<Byte> File = IconFile({{16, 16, 4, 16}});
    TMemoryStream S;
    S.WriteBuffer(File.data(), static_cast<LongInt>(File.size()));
    // LoadFromStream reads the file header itself, so it starts at 0, unlike ReadWidth, which
    // starts at 6.
    S.SetPosition(0);
    TIcon Icon;
    Icon.LoadFromStream(&S);
    TBitmap Bitmap;
    Bitmap.SetSize(64, 64);
    Bitmap.GetCanvas()->GetBrush()->SetColor(clWhite);
    Bitmap.GetCanvas()->FillRect(Rect(0, 0, 64, 64));
    DrawIconNaturalSize(Bitmap.GetCanvas(), &Icon, 4, 4);
    EXPECT_EQ(clRed, Bitmap.GetCanvas()->GetPixel(5, 5));
    // Drawn at 4, a 16-pixel icon covers 4 to 19, so 19 is its last pixel and 20 is background
    // again.
    EXPECT_EQ(clRed, Bitmap.GetCanvas()->GetPixel(19, 19));
    EXPECT_EQ(clWhite, Bitmap.GetCanvas()->GetPixel(20, 20));
    TIcon Empty;
    EXPECT_EQ(nullptr, CreateNaturalSizeIcon(&Empty));
}

TEST(JvCommonUtils, HexText) {
    Byte Buffer[10] = {};
    // An odd digit count is read as if a zero stood in front: "ABC" becomes 0A BC. The last
    // argument caps the bytes written, so a limit of 1 returns 1.
    EXPECT_EQ(2, HexTextToBytes("ABC", Buffer, 10));
    EXPECT_EQ(0x0A, Buffer[0]);
    EXPECT_EQ(0xBC, Buffer[1]);
    EXPECT_EQ(1, HexTextToBytes("ABC", Buffer, 1));
    EXPECT_EQ(0, HexTextToBytes("", Buffer, 10));
    EXPECT_THROW(HexTextToBytes("zz", Buffer, 10), EConvertError);
    const Byte Bytes[] = {0x00, 0x7F, 0xFF};
    EXPECT_EQ("007FFF", BytesToHexText(Bytes, 3));
    EXPECT_EQ("", BytesToHexText(Bytes, 0));
    EXPECT_EQ("", BytesToHexText(Bytes, -1));
}

TEST(JvCommonUtils, XorText) {
    struct Case {
        const char* Key;
        const char* Text;
        const char* Hex;
    };
    // The key repeats over the text: with "ab" and "abc" the third byte is 'c' ^ 'a' = 0x63 ^ 0x61
    // = 02. With "k", 'A' gives 0x41 ^ 0x6B = 2a.
    const Case Cases[] = {{"", "Az", "417a"}, {"k", "Az", "2a11"}, {"ab", "abc", "000002"}, {"", "", ""}};
    for (const Case& C : Cases) {
        EXPECT_EQ(C.Hex, XorTextToHex(C.Key, C.Text)) << C.Key << "/" << C.Text;
        EXPECT_EQ(C.Text, XorHexToText(C.Key, C.Hex)) << C.Key << "/" << C.Hex;
    }
    // The digit left over after the last full pair is dropped.
    EXPECT_EQ("A", XorHexToText("", "417"));
    EXPECT_EQ(" A", XorHexToText("", "zz41"));
    // A pair that is not hex decodes as a space, and the key is then applied to that space as to
    // other bytes.
    EXPECT_EQ(AnsiString(1, ' ' ^ 'k'), XorHexToText("k", "zz"));
}

TEST(JvCommonUtils, Words) {
    TCharSet256 Comma = CharSetOf(",");
    // Positions count from 1 and a run of delimiters separates like a single one, so the words of
    // ",,a,,b" start at 3 and 6. A word number past the last gives 0, and an empty string when
    // extracted.
    EXPECT_EQ(3, WordPositionInText(1, ",,a,,b", Comma));
    EXPECT_EQ(6, WordPositionInText(2, ",,a,,b", Comma));
    EXPECT_EQ(0, WordPositionInText(3, ",,a,,b", Comma));
    EXPECT_EQ("", ExtractWordFromText(3, ",,a,,b", Comma));
    EXPECT_EQ("bc", ExtractWordFromText(2, "a, bc;d", CharSetOf(", ;")));
    EXPECT_EQ(0, WordPositionInText(1, ",,,", Comma));
    EXPECT_TRUE(CharInCharSet(',', Comma));
    EXPECT_FALSE(CharInCharSet('a', Comma));
}

TEST(JvCommonUtils, Memory) {
    void* P = AllocZeroedGlobalMem(0);
    EXPECT_EQ(nullptr, P);
    FreeGlobalMemAndNil(P);
    P = AllocZeroedGlobalMem(7);
    ASSERT_NE(nullptr, P);
    const Byte Zero[7] = {};
    EXPECT_TRUE(MemoryBlocksEqual(P, Zero, 7));
    static_cast<Byte*>(P)[6] = 1;
    EXPECT_FALSE(MemoryBlocksEqual(P, Zero, 7));
    // The difference sits in byte 6, so comparing the first 6 bytes does not see it.
    EXPECT_TRUE(MemoryBlocksEqual(P, Zero, 6));
    EXPECT_TRUE(MemoryBlocksEqual(P, Zero, 0));
    static_cast<Byte*>(P)[1] = 1;
    EXPECT_FALSE(MemoryBlocksEqual(P, Zero, 4));
    FreeGlobalMemAndNil(P);
    EXPECT_EQ(nullptr, P);
    char Text[] = "abcdef";
    // Source and target overlap by three bytes. A plain forward copy would repeat the first letter
    // and give "aaaaaf", so the result shows that overlap is handled.
    CopyMemoryBlock(Text + 1, Text, 4);
    EXPECT_STREQ("aabcdf", Text);
    EXPECT_EQ(Text + 3, OffsetPointer(Text, 3));
}

TEST(JvCommonUtils, OrdinalVariants) {
    EXPECT_TRUE(VarIsOrdinalInteger(Variant(Integer(3))));
    EXPECT_TRUE(VarIsOrdinalInteger(Variant(Byte(3))));
    EXPECT_FALSE(VarIsOrdinalInteger(Variant(3.5)));
    // Int64 is not counted as ordinal even when the value would fit an Integer; the variant's type
    // decides, not its value.
    EXPECT_FALSE(VarIsOrdinalInteger(Variant(Int64(3))));
    EXPECT_FALSE(VarIsOrdinalInteger(Variant(AnsiString("3"))));
}

TEST(JvCommonUtils, Guids) {
    TGUID A = StringToGUID("{7DAD5220-46EA-11D5-B0C0-4854E825F345}");
    TGUID B = A;
    EXPECT_TRUE(IsSameGuid(A, B));
    // Flips one bit of the last byte, so a comparison that stopped early would still call the two
    // equal.
    B.D4[7] ^= 1;
    EXPECT_FALSE(IsSameGuid(A, B));
    EXPECT_TRUE(CheckWin32Success(true));
    EXPECT_THROW(CheckWin32Success(false), EOSError);
}
