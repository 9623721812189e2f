// Icons and cursors: the file reader and writer, drawing through the mask,
// conversions to and from bitmaps, pictures by extension, and cursor
// resources made into cursor handles.
#include "platform/vcl/Icons.h"

#include "VclTestSupport.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/Stream.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {
// The bytes are copied out before returning because the memory behind GetMemory belongs to the
// stream, which is destroyed when the function ends.
std::vector<Byte> Save(TIcon& I) {
    TMemoryStream S;
    I.SaveToStream(&S);
    const Byte* P = static_cast<const Byte*>(S.GetMemory());
    return std::vector<Byte>(P, P + S.GetSize());
}

void Load(TIcon& I, const std::vector<Byte>& Bytes) {
    TMemoryStream S;
    // An empty vector skips the write, so the icon is asked to load from a stream of no bytes.
    if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    // Writing leaves the position at the end; without the rewind the icon would find nothing to
    // read.
    S.SetPosition(0);
    I.LoadFromStream(&S);
}

// An icon file of the given image bodies (each a BITMAPINFOHEADER image or
// PNG data) with their directory.
struct TBody {
    // Width and Height go into the directory entry, while the image header inside Data carries its
    // own size, so the two can be made to differ.
    int Width, Height, Bits;
    std::vector<Byte> Data;
    // Written to the directory when the file type is 2, and ignored for icons.
    int HotX = 0, HotY = 0;
};
// Lays out a 6-byte header, a 16-byte entry per body, then the bodies in the same order. With two
// bodies the first starts at 6 + 16 * 2 = 38 and the second at 38 plus the size of the first.
std::vector<Byte> IconFile(const std::vector<TBody>& Bodies, int Type = 1) {
    std::vector<Byte> V;
    Put16(V, 0);
    Put16(V, static_cast<std::uint16_t>(Type));
    Put16(V, static_cast<std::uint16_t>(Bodies.size()));
    std::uint32_t Offset = static_cast<std::uint32_t>(6 + 16 * Bodies.size());
    for (const TBody& B : Bodies) {
        // The entry has one byte per dimension, so a width of 256 would be written as 0.
        V.push_back(static_cast<Byte>(B.Width));
        V.push_back(static_cast<Byte>(B.Height));
        // 1 bit gives 2 colours and 4 bits give 16; from 8 bits up the count does not fit into a
        // byte and is written as 0.
        V.push_back(B.Bits < 8 ? static_cast<Byte>(1 << B.Bits) : 0);
        V.push_back(0);
        // The meaning of these two words depends on the type: planes and bits per pixel for an
        // icon, the hot spot for a cursor.
        Put16(V, static_cast<std::uint16_t>(Type == 2 ? B.HotX : 1));
        Put16(V, static_cast<std::uint16_t>(Type == 2 ? B.HotY : B.Bits));
        Put32(V, static_cast<std::uint32_t>(B.Data.size()));
        Put32(V, Offset);
        Offset += static_cast<std::uint32_t>(B.Data.size());
    }
    for (const TBody& B : Bodies)
        V.insert(V.end(), B.Data.begin(), B.Data.end());
    return V;
}

// A BMP-style image body: header, palette, colour rows, mask rows as given.
std::vector<Byte> ImageBody(int Width, int Height, int Bits, const std::vector<COLORREF>& Palette,
                            const std::vector<Byte>& XorRows, const std::vector<Byte>& AndRows) {
    std::vector<Byte> V;
    Put32(V, 40);
    Put32(V, static_cast<std::uint32_t>(Width));
    // The header height counts colour rows and mask rows together, so an image of 2 rows is stored
    // as 4.
    Put32(V, static_cast<std::uint32_t>(Height * 2));
    Put16(V, 1);
    Put16(V, static_cast<std::uint16_t>(Bits));
    // The six remaining header fields (compression, image size, two resolutions, two colour
    // counts) stay zero and fill the header up to the 40 bytes announced in its first field.
    for (int I = 0; I < 6; ++I)
        Put32(V, 0);
    PutQuads(V, Palette);
    V.insert(V.end(), XorRows.begin(), XorRows.end());
    V.insert(V.end(), AndRows.begin(), AndRows.end());
    return V;
}

// A 2 x 2 one-bit icon: top row black, white; bottom row white, and a
// transparent pixel.
std::vector<Byte> TinyBody() {
    // Rows run from the bottom up, are padded to 4 bytes and hold the leftmost pixel in the
    // highest bit. Bottom colour row 0x80 is white, black; top row 0x40 is black, white. The
    // bottom mask row 0x40 sets just pixel (1, 1). The body takes 40 + 8 + 8 + 8 = 64 bytes, which
    // makes a one-image file of 86.
    return ImageBody(2, 2, 1, {RGB(0, 0, 0), RGB(255, 255, 255)}, {0x80, 0, 0, 0, /* top */ 0x40, 0, 0, 0},
                     {0x40, 0, 0, 0, /* top */ 0x00, 0, 0, 0});
}

const Byte PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// A load that succeeds ends the helper at FAIL, and an exception of another type passes on to the
// test. After the expected exception the icon must still be empty, so a refused file may not leave
// a half-read image behind.
void ExpectInvalid(const std::vector<Byte>& Bytes, const char* Name) {
    SCOPED_TRACE(Name);
    TIcon I;
    try {
        Load(I, Bytes);
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& E) {
        EXPECT_EQ(E.GetMessage(), "Icon image is not valid");
    }
    EXPECT_TRUE(I.GetEmpty());
}

// A 3 x 2 image of the bit count with a mask in the middle column.
TIconImage Sample(int Bits) {
    TIconImage I;
    I.Width = 3;
    I.Height = 2;
    I.BitCount = Bits;
    std::vector<COLORREF> Colors;
    switch (Bits) {
    case 1:
        Colors = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255),
                  RGB(0, 0, 0), RGB(0, 0, 0),       RGB(0, 0, 0)};
        break;
    // These colours belong to the standard 16-colour palette and Palette stays empty, so the round
    // trip also shows that they survive without a palette being supplied.
    case 4:
        Colors = {RGB(128, 0, 0), RGB(0, 0, 0), RGB(255, 255, 0),
                  RGB(0, 0, 255), RGB(0, 0, 0), RGB(192, 192, 192)};
        break;
    // An 8-bit image stores indexes, so Palette lists the colours used below, including the black
    // of the clear pixels.
    case 8:
        I.Palette = {RGB(0, 0, 0), RGB(10, 20, 30), RGB(40, 50, 60), RGB(70, 80, 90), RGB(100, 110, 120)};
        Colors = {RGB(10, 20, 30), RGB(0, 0, 0), RGB(40, 50, 60),
                  RGB(70, 80, 90), RGB(0, 0, 0), RGB(100, 110, 120)};
        break;
    default:
        Colors = {RGB(1, 2, 3), RGB(0, 0, 0), RGB(200, 100, 50),
                  RGB(9, 8, 7), RGB(0, 0, 0), RGB(255, 254, 253)};
        break;
    }
    for (int K = 0; K < 6; ++K) {
        // K counts row by row, so K % 3 is the column and K = 1 and K = 4 are the clear pixels. In
        // the 1-bit case K = 1 is white under a set mask, a screen-inverting pixel that saving has
        // to keep.
        bool Clear = K % 3 == 1;
        // COLORREF has red in its lowest byte and Pixels has blue there, so the two are swapped:
        // RGB(1, 2, 3) is 0x030201 and becomes 0x010203.
        std::uint32_t P = ((Colors[K] & 0xFF) << 16) | (Colors[K] & 0xFF00) | ((Colors[K] >> 16) & 0xFF);
        // At 32 bits the top byte is alpha; it is set to agree with the mask, 0xFF where opaque
        // and 0 where clear.
        if (Bits == 32) P |= Clear ? 0u : 0xFF000000u;
        I.Pixels.push_back(P);
        I.Mask.push_back(Clear);
    }
    return I;
}
} // namespace

TEST(Icon, ReadsAHandMadeOneBitIconWithItsMask) {
    TIcon I;
    Load(I, IconFile({{2, 2, 1, TinyBody()}}));
    EXPECT_FALSE(I.GetEmpty());
    EXPECT_EQ(I.GetWidth(), 2);
    EXPECT_EQ(I.GetHeight(), 2);
    EXPECT_FALSE(I.GetIsCursor());
    EXPECT_EQ(I.GetImage(0).BitCount, 1);
    // The body stores its bottom row first, so finding black, white at y = 0 shows that the reader
    // turns the rows over.
    EXPECT_EQ(I.PixelAt(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(I.PixelAt(1, 0), RGB(255, 255, 255));
    EXPECT_EQ(I.PixelAt(0, 1), RGB(255, 255, 255));
    EXPECT_FALSE(I.TransparentAt(0, 0));
    EXPECT_FALSE(I.TransparentAt(0, 1));
    EXPECT_TRUE(I.TransparentAt(1, 1));
    EXPECT_TRUE(I.GetTransparent());
}

TEST(Icon, DrawsThroughItsMask) {
    TIcon I;
    Load(I, IconFile({{2, 2, 1, TinyBody()}}));
    TBitmap B(4, 4);
    B.GetCanvas()->GetBrush()->SetColor(clRed);
    B.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
    // Icon pixel (x, y) lands on (x + 1, y + 1): the masked pixel (1, 1) falls on (2, 2), and a
    // border one pixel wide stays untouched around the icon.
    B.GetCanvas()->Draw(1, 1, &I);
    EXPECT_EQ(B.PixelAt(1, 1), RGB(0, 0, 0));
    EXPECT_EQ(B.PixelAt(2, 1), RGB(255, 255, 255));
    EXPECT_EQ(B.PixelAt(1, 2), RGB(255, 255, 255));
    // The transparent pixel shows the red beneath, as does everything around.
    EXPECT_EQ(B.PixelAt(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(B.PixelAt(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(B.PixelAt(3, 3), RGB(255, 0, 0));
}

TEST(Icon, ScreenInvertingPixelsOfCursorsInvert) {
    // Mask 1 with a white colour pixel: the screen is inverted there.
    TIconImage Img;
    Img.Width = 1;
    Img.Height = 1;
    Img.BitCount = 1;
    Img.Pixels = {0xFFFFFF};
    Img.Mask = {1};
    TIcon I;
    I.SetImage(Img);
    TBitmap B(1, 1);
    B.GetCanvas()->SetPixel(0, 0, static_cast<TColor>(RGB(0x12, 0x34, 0x56)));
    B.GetCanvas()->Draw(0, 0, &I);
    // Inverting is an XOR of each channel with 0xFF: 0x12 becomes 0xED, 0x34 becomes 0xCB and 0x56
    // becomes 0xA9.
    EXPECT_EQ(B.PixelAt(0, 0), RGB(0xED, 0xCB, 0xA9));
}

TEST(Icon, EveryBitCountRoundTrips) {
    for (int Bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(Bits);
        TIcon I;
        I.SetImage(Sample(Bits));
        std::vector<Byte> Bytes = Save(I);
        // Directory: reserved 0, type 1, one image; the entry's colour count.
        ASSERT_GE(Bytes.size(), 22u);
        EXPECT_EQ(Bytes[2], 1);
        EXPECT_EQ(Bytes[4], 1);
        // The first directory entry starts at byte 6 with width, height and colour count; its bit
        // count is at 12.
        EXPECT_EQ(Bytes[6], 3);
        EXPECT_EQ(Bytes[7], 2);
        EXPECT_EQ(Bytes[8], Bits < 8 ? 1 << Bits : 0);
        EXPECT_EQ(Bytes[12], Bits);
        TIcon J;
        Load(J, Bytes);
        ASSERT_EQ(J.GetImageCount(), 1);
        const TIconImage& A = I.GetImage(0);
        const TIconImage& B = J.GetImage(0);
        EXPECT_EQ(B.Width, 3);
        EXPECT_EQ(B.Height, 2);
        EXPECT_EQ(B.BitCount, Bits);
        EXPECT_EQ(B.Mask, A.Mask);
        // This also compares the colours under the mask and, at 32 bits, the alpha byte.
        EXPECT_EQ(B.Pixels, A.Pixels);
        // The same bytes again when saved once more.
        EXPECT_EQ(Save(J), Bytes);
    }
}

TEST(Icon, ChoosesTheImageOfTheRequestedSize) {
    TIconImage Small = Sample(4), Big = Sample(24);
    // The pixel and mask counts have to match width times height, so all four are replaced
    // together; what remains of the sample is its 24-bit depth.
    Big.Width = 32;
    Big.Height = 32;
    Big.Pixels.assign(32 * 32, 0x00FF0000);
    Big.Mask.assign(32 * 32, 0);
    TIcon One, Two;
    One.SetImage(Small);
    Two.SetImage(Big);
    std::vector<Byte> A = Save(One), B = Save(Two);
    // A saved file with one image starts with 6 + 16 = 22 bytes of header and directory. Dropping
    // them leaves the bare image body, which IconFile can place under a new directory.
    std::vector<Byte> File = IconFile({{3, 2, 4, std::vector<Byte>(A.begin() + 22, A.end())},
                                       {32, 32, 24, std::vector<Byte>(B.begin() + 22, B.end())}});
    TIcon I;
    Load(I, File);
    EXPECT_EQ(I.GetImageCount(), 2);
    // The larger image is current after loading although it is the second entry.
    EXPECT_EQ(I.GetWidth(), 32);
    EXPECT_EQ(I.PixelAt(5, 5), RGB(255, 0, 0));
    int Changes = 0;
    // The handler is set after loading, so Changes counts just the switch made by SetSize.
    I.SetOnChange([&](TObject*) { ++Changes; });
    // SetSize picks among the loaded images and scales nothing, which is why it is allowed where
    // SetWidth throws.
    I.SetSize(3, 2);
    EXPECT_EQ(I.GetWidth(), 3);
    EXPECT_EQ(I.GetCurrentImage(), 0);
    EXPECT_EQ(Changes, 1);
    // No image of that size: the first one.
    I.SetSize(48, 48);
    EXPECT_EQ(I.GetCurrentImage(), 0);
    // Saving keeps every image.
    TIcon Copy;
    Load(Copy, Save(I));
    EXPECT_EQ(Copy.GetImageCount(), 2);
}

TEST(Icon, PngImagesAreSkippedAndAFileOfNothingElseRefused) {
    std::vector<Byte> Png(PngSignature, PngSignature + 8);
    // The bytes after the signature are filler, so the reader has to skip the image without being
    // able to decode it.
    Png.resize(40, 0x55);
    TIcon I;
    // With the PNG data first, the readable image is reached through its own entry, at offset 38 +
    // 40 = 78.
    Load(I, IconFile({{0, 0, 32, Png}, {2, 2, 1, TinyBody()}}));
    EXPECT_EQ(I.GetImageCount(), 1);
    EXPECT_EQ(I.GetWidth(), 2);
    ExpectInvalid(IconFile({{0, 0, 32, Png}}), "PNG only");
}

TEST(Icon, MalformedFilesAreRefused) {
    std::vector<Byte> Good = IconFile({{2, 2, 1, TinyBody()}});
    // Works on a copy, so Good stays intact for the next case. The image header starts at byte 22,
    // which makes 22 + n its byte n; the fields are little-endian, so changing their low byte is
    // enough.
    auto With = [&](std::size_t At, Byte Value) {
        std::vector<Byte> V = Good;
        V[At] = Value;
        return V;
    };
    std::vector<Byte> Short = Good;
    // 86 - 9 leaves 77 bytes, 55 of them image: 40 of header, 8 of palette and 7 of the 8 colour
    // bytes.
    Short.resize(Good.size() - 9); // into the colour rows
    // The entry's byte count is lowered to match; otherwise the file would be refused for an image
    // size past the end, not for its rows.
    Short[14] = static_cast<Byte>(Short.size() - 22);
    std::vector<Byte> NoMask = Good;
    NoMask.resize(Good.size() - 8);
    std::vector<Byte> NoMaskEntry = NoMask;
    // 56 bytes remain: header, palette and complete colour rows, but no mask.
    NoMaskEntry[14] = static_cast<Byte>(NoMaskEntry.size() - 22); // entry byte count
    ExpectInvalid({}, "empty");
    ExpectInvalid({0, 0, 1, 0}, "shorter than the directory");
    ExpectInvalid(With(0, 1), "reserved word not zero");
    ExpectInvalid(With(2, 3), "type 3");
    ExpectInvalid(With(4, 0), "no images");
    // The second entry is then read from the first image's header. Its offset field falls on the
    // planes and bit count, 1 and 1, giving 65537, far past the 86 bytes.
    ExpectInvalid(With(4, 2), "more entries than the file holds");
    ExpectInvalid(With(18, 0xF0), "image offset past the end");
    ExpectInvalid(With(14, 0xF0), "image size past the end");
    ExpectInvalid(With(22 + 14, 16), "16 bits per pixel");
    ExpectInvalid(With(22 + 4, 0), "zero width");
    // A header height of 1 halves to 0 rows.
    ExpectInvalid(With(22 + 8, 1), "no rows");
    ExpectInvalid(With(22 + 16, 1), "compressed");
    ExpectInvalid(With(22 + 12, 2), "two planes");
    ExpectInvalid(With(22, 20), "short header");
    ExpectInvalid(Short, "colour rows cut off");
    ExpectInvalid(NoMaskEntry, "a 1-bit image without its mask");
}

TEST(Icon, SizeIsFixedAndEmptyIconsCannotBeSaved) {
    TIcon I;
    Load(I, IconFile({{2, 2, 1, TinyBody()}}));
    try {
        I.SetWidth(5);
        FAIL() << "no exception";
    } catch (const EInvalidGraphicOperation& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot change the size of an icon");
    }
    EXPECT_THROW(I.SetHeight(5), EInvalidGraphicOperation);
    TIcon Empty;
    EXPECT_TRUE(Empty.GetEmpty());
    EXPECT_EQ(Empty.GetHandle(), nullptr);
    TMemoryStream S;
    EXPECT_THROW(Empty.SaveToStream(&S), EInvalidGraphic);
    TIconImage Bad = Sample(24);
    // Leaves 5 mask entries for 6 pixels.
    Bad.Mask.pop_back();
    EXPECT_THROW(Empty.SetImage(Bad), EInvalidGraphic);
}

TEST(Icon, CursorFilesKeepTheirHotSpot) {
    TBody Body{2, 2, 1, TinyBody(), 1, 0};
    TIcon I;
    Load(I, IconFile({Body}, 2));
    EXPECT_TRUE(I.GetIsCursor());
    EXPECT_EQ(I.GetHotSpot().x, 1);
    EXPECT_EQ(I.GetHotSpot().y, 0);
    std::vector<Byte> Bytes = Save(I);
    EXPECT_EQ(Bytes[2], 2);
    // A cursor's entry has the hot spot where an icon's has planes and bit count.
    EXPECT_EQ(Bytes[10], 1);
    EXPECT_EQ(Bytes[12], 0);
    ICONINFO Info{};
    ASSERT_TRUE(GetIconInfo(I.GetHandle(), &Info));
    EXPECT_FALSE(Info.fIcon);
    EXPECT_EQ(Info.xHotspot, 1u);
    // GetIconInfo creates both bitmaps for the caller, who has to delete them.
    DeleteObject(Info.hbmMask);
    DeleteObject(Info.hbmColor);
}

TEST(Icon, CursorResourcesBecomeCursorHandles) {
    HMODULE Module = CreateResourceModule();
    TBody Body{2, 2, 1, TinyBody(), 1, 1};
    std::vector<Byte> Cur = IconFile({Body}, 2);
    std::vector<Byte> Ico = IconFile({{2, 2, 1, TinyBody()}});
    RegisterResourceCopy(Module, RT_CURSOR, "TESTCURSOR", Cur.data(), Cur.size());
    RegisterResourceCopy(Module, RT_CURSOR, "BADCURSOR", "junk", 4);
    RegisterResourceCopy(Module, RT_ICON, "TESTICON", Ico.data(), Ico.size());
    // The name was registered in capitals; the lookup ignores case.
    HCURSOR C = LoadCursorFromResourceName(Module, "testcursor");
    ASSERT_NE(C, nullptr);
    ICONINFO Info{};
    ASSERT_TRUE(GetIconInfo(C, &Info));
    EXPECT_FALSE(Info.fIcon);
    EXPECT_EQ(Info.xHotspot, 1u);
    EXPECT_EQ(Info.yHotspot, 1u);
    BITMAP BM{};
    GetObject(Info.hbmMask, sizeof(BM), &BM);
    EXPECT_EQ(BM.bmWidth, 2);
    DeleteObject(Info.hbmMask);
    DeleteObject(Info.hbmColor);
    EXPECT_TRUE(DestroyIcon(C));
    // An icon file under the cursor type points with its middle.
    RegisterResourceCopy(Module, RT_CURSOR, "ICONASCURSOR", Ico.data(), Ico.size());
    C = LoadCursorFromResourceName(Module, "ICONASCURSOR");
    ASSERT_NE(C, nullptr);
    ASSERT_TRUE(GetIconInfo(C, &Info));
    EXPECT_FALSE(Info.fIcon);
    // The middle of a 2 x 2 image is 2 / 2 = 1 in both directions.
    EXPECT_EQ(Info.xHotspot, 1u);
    EXPECT_EQ(Info.yHotspot, 1u);
    DeleteObject(Info.hbmMask);
    DeleteObject(Info.hbmColor);
    DestroyIcon(C);
    EXPECT_EQ(LoadCursorFromResourceName(Module, "NOSUCHCURSOR"), nullptr);
    EXPECT_EQ(LoadCursorFromResourceName(Module, "BADCURSOR"), nullptr);
    HICON Icon = LoadIconFromResourceName(Module, "TESTICON");
    ASSERT_NE(Icon, nullptr);
    ASSERT_TRUE(GetIconInfo(Icon, &Info));
    EXPECT_TRUE(Info.fIcon);
    DeleteObject(Info.hbmMask);
    DeleteObject(Info.hbmColor);
    DestroyIcon(Icon);
    TIcon FromRes;
    FromRes.LoadFromResourceName(Module, "TESTICON");
    EXPECT_EQ(FromRes.GetWidth(), 2);
    EXPECT_THROW(FromRes.LoadFromResourceName(Module, "NOSUCHICON"), EResNotFound);
    FreeResourceModule(Module);
}

TEST(Icon, HandlesCarryTheImageBothWays) {
    TIcon I;
    I.SetImage(Sample(24));
    HICON H = I.ReleaseHandle();
    ASSERT_NE(H, nullptr);
    EXPECT_FALSE(I.HandleAllocated());
    TIcon J;
    J.SetHandle(H);
    EXPECT_EQ(J.GetHandle(), H);
    ASSERT_EQ(J.GetImageCount(), 1);
    EXPECT_EQ(J.GetImage(0).Mask, I.GetImage(0).Mask);
    // Colours are compared at the opaque pixels; the transparent ones are covered by the mask
    // comparison above.
    for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 3; ++X)
            if (!I.TransparentAt(X, Y)) {
                EXPECT_EQ(J.PixelAt(X, Y), I.PixelAt(X, Y)) << X << "," << Y;
            }
    J.SetHandle(nullptr);
    EXPECT_TRUE(J.GetEmpty());
}

TEST(Icon, AssignsToAndFromBitmaps) {
    TIcon I;
    I.SetImage(Sample(24));
    TBitmap B;
    B.Assign(&I);
    EXPECT_EQ(B.GetWidth(), 3);
    EXPECT_EQ(B.GetHeight(), 2);
    EXPECT_EQ(B.PixelAt(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(B.PixelAt(2, 0), RGB(200, 100, 50));
    // Transparent pixels show the white the icon was drawn on.
    EXPECT_EQ(B.PixelAt(1, 0), RGB(255, 255, 255));

    TBitmap Src(2, 1);
    Src.GetCanvas()->SetPixel(0, 0, clRed);
    Src.GetCanvas()->SetPixel(1, 0, clLime);
    Src.SetTransparentColor(clLime);
    Src.SetTransparent(true);
    TIcon K;
    K.Assign(&Src);
    EXPECT_EQ(K.GetWidth(), 2);
    EXPECT_FALSE(K.TransparentAt(0, 0));
    EXPECT_TRUE(K.TransparentAt(1, 0));
    EXPECT_EQ(K.PixelAt(0, 0), RGB(255, 0, 0));
    // The same bitmap without transparency must replace the earlier mask, so the lime pixel
    // becomes opaque.
    Src.SetTransparent(false);
    K.Assign(&Src);
    EXPECT_FALSE(K.TransparentAt(1, 0));

    TIcon L;
    L.Assign(&K);
    EXPECT_EQ(L.GetImage(0).Pixels, K.GetImage(0).Pixels);
    L.Assign(nullptr);
    EXPECT_TRUE(L.GetEmpty());
}

TEST(Icon, PicturesLoadIconFilesByExtension) {
    EXPECT_EQ(TPicture::FindGraphicClass("ICO"), TIcon::ClassRef());
    EXPECT_EQ(TPicture::GraphicExtension(TIcon::ClassRef()), "ico");
    std::string Path = (std::filesystem::temp_directory_path() / "keldro_icon_test.ico").string();
    {
        TIcon I;
        I.SetImage(Sample(8));
        I.SaveToFile(Path);
    }
    TPicture P;
    P.LoadFromFile(Path);
    // Removed before the assertions, so a failing one does not leave the file behind.
    std::remove(Path.c_str());
    ASSERT_TRUE(Is<TIcon>(P.GetGraphic()));
    EXPECT_EQ(P.GetWidth(), 3);
    EXPECT_EQ(P.GetIcon()->PixelAt(0, 0), RGB(10, 20, 30));
    // A picture takes a copy of an icon.
    TPicture R;
    int Changes = 0;
    R.SetOnChange([&](TObject*) { ++Changes; });
    R.SetIcon(P.GetIcon());
    ASSERT_TRUE(Is<TIcon>(R.GetGraphic()));
    // Two different objects with equal pixels: R does not share the icon of P.
    EXPECT_NE(R.GetIcon(), P.GetIcon());
    EXPECT_EQ(R.GetIcon()->GetImage(0).Pixels, P.GetIcon()->GetImage(0).Pixels);
    EXPECT_EQ(Changes, 1);
    // A picture that holds a bitmap gives it up for an empty icon.
    TPicture Q;
    Q.GetBitmap()->SetSize(2, 2);
    EXPECT_TRUE(Q.GetIcon()->GetEmpty());
}

TEST(Icon, TheProgramsCursorFilesAreValidCursors) {
    // The cursors the program embeds (resources/CURSOR): the framework's
    // drag, scroll and size cursors and the designer's pencil.
    const char* const Names[] = {"CX_DRAGCOPYCURSOR",   "CX_FULLSCROLLCURSOR", "CX_HORSCROLLCURSOR",
                                 "CX_VERSCROLLCURSOR",  "CX_UPSCROLLCURSOR",   "CX_RIGHTSCROLLCURSOR",
                                 "CX_DOWNSCROLLCURSOR", "CX_LEFTSCROLLCURSOR", "CX_REMOVECURSOR",
                                 "CX_VERTSIZECURSOR",   "CX_HORZSIZECURSOR",   "CX_MULTIDRAGCURSOR",
                                 "CX_NODROPCURSOR",     "CX_DRAGCURSOR",       "FR_PENCIL"};
    HMODULE Module = CreateResourceModule();
    for (const char* Name : Names) {
        SCOPED_TRACE(Name);
        TIcon I;
        I.LoadFromFile(std::string(KELDRO_SOURCE_DIR) + "/resources/CURSOR/" + Name + ".cur");
        EXPECT_TRUE(I.GetIsCursor());
        EXPECT_EQ(I.GetWidth(), 32);
        EXPECT_EQ(I.GetHeight(), 32);
        EXPECT_LT(I.GetHotSpot().x, 32);
        EXPECT_LT(I.GetHotSpot().y, 32);
        // The hot spot is on a drawn pixel or right beside one.
        bool Near = false;
        // Looks at the 3 x 3 block around the hot spot. For a hot spot at (0, 0) this asks for
        // (-1, -1), so TransparentAt must accept coordinates outside the image.
        for (int DY = -1; DY <= 1; ++DY)
            for (int DX = -1; DX <= 1; ++DX)
                Near = Near || !I.TransparentAt(I.GetHotSpot().x + DX, I.GetHotSpot().y + DY);
        EXPECT_TRUE(Near);
        // The resource is made from the saved bytes, so the writer is tested along with the cursor
        // loader.
        std::vector<Byte> Bytes = Save(I);
        RegisterResourceCopy(Module, RT_CURSOR, Name, Bytes.data(), Bytes.size());
        HCURSOR C = LoadCursorFromResourceName(Module, Name);
        EXPECT_NE(C, nullptr);
        DestroyIcon(C);
    }
    FreeResourceModule(Module);
}
