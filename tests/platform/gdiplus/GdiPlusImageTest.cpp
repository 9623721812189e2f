/*
 * Decodes image fixtures and handmade byte arrays through LoadImageBytes and checks the reported
 * format, the pixels read back, the pixels drawn and the refusal of damaged data. Each test starts
 * on the white canvas that TGpCanvas builds, so a drawing can be judged by which pixels stopped
 * being white. The format and decode suites also run outside programs on the same fixture file as
 * a second opinion. When those programs give no output, the decode test skips while the format
 * test fails. One last test exercises the memory stream that LoadImageBytes feeds to the decoder.
 */
#include "GdiPlusTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

namespace {

using TGdiPlusImage = TGpCanvas;

// Builds the same path that ReadFixture opens, so the outside programs and the module look at one
// file. The callers put it between single quotes in a shell command, so neither the source
// directory nor a fixture name may contain a single quote.
std::string Fixture(const char* Name) {
    return std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/gdiplus/" + Name;
}

// Returns what the command wrote to standard output. The exit status is dropped, so a command that
// fails shows up only as empty or short text, which callers have to detect themselves.
std::string RunCommand(const std::string& Command) {
    std::unique_ptr<FILE, int (*)(FILE*)> P(popen(Command.c_str(), "r"), pclose);
    std::string Out;
    char Buf[4096];
    std::size_t N;
    // P is tested first because fread must not be given a null stream. When popen fails the loop
    // is passed over, the result is empty, and unique_ptr does not call pclose on null.
    while (P && (N = fread(Buf, 1, sizeof Buf, P.get())) > 0)
        Out.append(Buf, N);
    return Out;
}

// One fixture with two independent expectations: the GUID the module must report and a phrase that
// must occur somewhere in the output of `file`.
struct TFormatCase {
    const char* File;
    TGUID Format;
    const char* FileWord; // what `file` calls it
};

class TGdiPlusImageFormat : public TGpCanvas, public ::testing::WithParamInterface<TFormatCase> {};

TEST_P(TGdiPlusImageFormat, RawFormatFollowsTheLeadingBytes) {
    const TFormatCase& C = GetParam();
    GpImage* Image = LoadImageBytes(ReadFixture(C.File));
    ASSERT_NE(Image, nullptr);
    TGUID Raw{};
    ASSERT_EQ(GdipGetImageRawFormat(Image, &Raw), GpStatus::Ok);
    EXPECT_TRUE(Raw == C.Format);
    GdipDisposeImage(Image);
    // The -b option leaves the file name out of the output, so the phrase can only match the
    // description. Without the program the output is empty and the check below fails.
    std::string Said = RunCommand("/usr/bin/file -b '" + Fixture(C.File) + "'");
    EXPECT_NE(Said.find(C.FileWord), std::string::npos) << Said;
}

INSTANTIATE_TEST_SUITE_P(Files, TGdiPlusImageFormat,
                         ::testing::Values(TFormatCase{"rgb.png", ImageFormatPNG, "PNG image"},
                                           TFormatCase{"rgba.png", ImageFormatPNG, "PNG image"},
                                           TFormatCase{"rgb24.bmp", ImageFormatBMP, "PC bitmap"},
                                           TFormatCase{"mono.bmp", ImageFormatBMP, "PC bitmap"},
                                           TFormatCase{"pal8.bmp", ImageFormatBMP, "PC bitmap"},
                                           TFormatCase{"rgb565.bmp", ImageFormatBMP, "PC bitmap"},
                                           TFormatCase{"blocks.jpg", ImageFormatJPEG, "JPEG image"},
                                           TFormatCase{"grey.jpg", ImageFormatJPEG, "JPEG image"},
                                           TFormatCase{"pal.gif", ImageFormatGIF, "GIF image"},
                                           TFormatCase{"interlaced.gif", ImageFormatGIF, "GIF image"},
                                           TFormatCase{"rgb.tif", ImageFormatTIFF, "TIFF image"},
                                           TFormatCase{"rgba-lzw.tif", ImageFormatTIFF, "TIFF image"},
                                           TFormatCase{"mask4.ico", ImageFormatIcon, "icon resource"},
                                           TFormatCase{"alpha32.ico", ImageFormatIcon, "icon resource"},
                                           TFormatCase{"png.ico", ImageFormatIcon, "icon resource"}));

// Every pixel as an independent decoder reads it.
struct TDecodeCase {
    const char* Name;
    // Widening a 5- or 6-bit field to 8 bits: this decoder repeats the top
    // bits (as ImageMagick does), the reference truncates, one step apart.
    int FieldSlack;
};

class TGdiPlusImageDecode : public TGpCanvas, public ::testing::WithParamInterface<TDecodeCase> {};

TEST_P(TGdiPlusImageDecode, AgreesWithAnIndependentDecoderPixelForPixel) {
    const char* Name = GetParam().Name;
    // The script prints width and height, then one aarrggbb word per pixel, row by row. Alpha is
    // moved to the front to match the ARGB layout: opaque red comes out as ffff0000.
    std::string Dump =
        RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1])."
                   "convert('RGBA'); print(im.width, im.height); "
                   "print(' '.join('%02x%02x%02x%02x' % (a, r, g, b) for (r, g, b, a) in im.getdata()))\" '" +
                   Fixture(Name) + "'");
    std::istringstream In(Dump);
    int W = 0, H = 0;
    In >> W >> H;
    // W stays 0 when the dump is empty, whether Python or Pillow is absent or the file could not
    // be opened there. All of these count as a skip, not a failure.
    if (W == 0) GTEST_SKIP() << "no independent decoder";
    GpImage* Image = LoadImageBytes(ReadFixture(Name));
    ASSERT_NE(Image, nullptr);
    UINT IW = 0, IH = 0;
    GdipGetImageWidth(Image, &IW);
    GdipGetImageHeight(Image, &IH);
    ASSERT_EQ(int(IW), W);
    ASSERT_EQ(int(IH), H);
    // The loops must run row by row and read one word per pixel, because the dump carries no
    // coordinates. Leaving a pixel before its word is read would shift every later comparison.
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            std::string Hex;
            In >> Hex;
            // If the dump ends early, Hex is empty and stoul throws, which ends the test as a
            // failure.
            ARGB Expected = static_cast<ARGB>(std::stoul(Hex, nullptr, 16)), Got = 0;
            ASSERT_EQ(GdipBitmapGetPixel(Image, X, Y, &Got), GpStatus::Ok);
            unsigned A = Expected >> 24;
            ASSERT_EQ(Got >> 24, A) << X << "," << Y;
            // With alpha 0 the premultiplied colour is zero as well, so there is no straight
            // colour left to compare.
            if (A == 0) continue;
            // Partly transparent pixels are kept premultiplied: the straight
            // colour read back is good to half a premultiplied step, and one.
            int Slack = A == 255 ? GetParam().FieldSlack : 1 + 128 / int(A);
            // The division is integral: alpha 200 allows a difference of 1, alpha 128 allows 2,
            // alpha 64 allows 3 and alpha 1 allows 129. FieldSlack counts for opaque pixels only.
            for (int Shift : {16, 8, 0})
                ASSERT_NEAR(int((Got >> Shift) & 0xFF), int((Expected >> Shift) & 0xFF), Slack)
                    << Name << " " << X << "," << Y;
        }
    GdipDisposeImage(Image);
}

// The two JPEG files are given a slack of 1 too, since decoders may round the inverse transform
// differently. A slack of 0 demands equal opaque pixels.
INSTANTIATE_TEST_SUITE_P(Files, TGdiPlusImageDecode,
                         ::testing::Values(TDecodeCase{"rgb.png", 0}, TDecodeCase{"rgba.png", 0},
                                           TDecodeCase{"pal.png", 0}, TDecodeCase{"rgb24.bmp", 0},
                                           TDecodeCase{"mono.bmp", 0}, TDecodeCase{"pal8.bmp", 0},
                                           TDecodeCase{"rgb565.bmp", 1}, TDecodeCase{"blocks.jpg", 1},
                                           TDecodeCase{"grey.jpg", 1}, TDecodeCase{"pal.gif", 0},
                                           TDecodeCase{"interlaced.gif", 0}, TDecodeCase{"rgb.tif", 0},
                                           TDecodeCase{"rgba-lzw.tif", 0}, TDecodeCase{"mask4.ico", 0},
                                           TDecodeCase{"alpha32.ico", 0}, TDecodeCase{"png.ico", 0}));

// Each format draws its own pixels where it is put: opaque ones as they
// are, transparent ones leave the canvas as it was.
class TGdiPlusImageDraw : public TGpCanvas, public ::testing::WithParamInterface<const char*> {};

TEST_P(TGdiPlusImageDraw, DrawsItsPixelsAtNaturalSize) {
    // Make comes before Graphics() because it throws away the existing graphics object. Pixel does
    // no bounds check, and the test also reads one column and one row past the image, so with the
    // offset of 2,3 a fixture here may be at most 37 wide and 26 high.
    Make(40, 30);
    GpImage* Image = LoadImageBytes(ReadFixture(GetParam()));
    ASSERT_NE(Image, nullptr);
    UINT W = 0, H = 0;
    GdipGetImageWidth(Image, &W);
    GdipGetImageHeight(Image, &H);
    ASSERT_GT(W, 0u);
    ASSERT_GT(H, 0u);
    ASSERT_EQ(GdipDrawImageI(Graphics(), Image, 2, 3), GpStatus::Ok);
    int Opaque = 0, Clear = 0;
    for (UINT Y = 0; Y < H; ++Y)
        for (UINT X = 0; X < W; ++X) {
            ARGB P = 0;
            GdipBitmapGetPixel(Image, static_cast<Integer>(X), static_cast<Integer>(Y), &P);
            // Pixels with an alpha between the two extremes are not checked, since their result is
            // a blend with the white canvas. For opaque ones the alpha is masked off because Pixel
            // returns just the 24 colour bits.
            if (P >> 24 == 0xFF) {
                ++Opaque;
                EXPECT_EQ(Pixel(2 + int(X), 3 + int(Y)), P & 0xFFFFFF) << X << "," << Y;
            } else if (P >> 24 == 0) {
                ++Clear;
                EXPECT_EQ(Pixel(2 + int(X), 3 + int(Y)), 0xFFFFFFu) << X << "," << Y;
            }
        }
    // Without an opaque pixel the loop would have compared no drawn colour at all.
    EXPECT_GT(Opaque, 0);
    // The image covers columns 2 to W + 1 and rows 3 to H + 2, so these two probes sit on the
    // first column and the first row outside it.
    EXPECT_EQ(Pixel(2 + int(W), 3), 0xFFFFFFu) << "nothing beside it";
    EXPECT_EQ(Pixel(2, 3 + int(H)), 0xFFFFFFu) << "nothing below it";
    GdipDisposeImage(Image);
}

// BMP files are not in this list; rgb24.bmp and pal8.bmp are drawn by tests of their own further
// down.
INSTANTIATE_TEST_SUITE_P(Files, TGdiPlusImageDraw,
                         ::testing::Values("blocks.jpg", "grey.jpg", "pal.gif", "interlaced.gif", "rgb.tif",
                                           "rgba-lzw.tif", "mask4.ico", "alpha32.ico", "png.ico"));

// Refusal means both a null image and UnknownImageFormat. The inputs keep a recognisable start
// where they can, so the refusal has to come from the decoding and not just from an unknown
// signature.
TEST_F(TGdiPlusImage, RefusesWhatItCannotDecode) {
    GpStatus S;
    EXPECT_EQ(LoadImageBytes({'G', 'I', 'F', '8', '9', 'a'}, &S), nullptr);
    EXPECT_EQ(S, GpStatus::UnknownImageFormat);
    EXPECT_EQ(LoadImageBytes({'B', 'M', 0, 0}, &S), nullptr);
    EXPECT_EQ(S, GpStatus::UnknownImageFormat);
    std::vector<std::uint8_t> Png = ReadFixture("rgb.png");
    // Half the file keeps the PNG signature but loses the end of the data.
    Png.resize(Png.size() / 2);
    EXPECT_EQ(LoadImageBytes(Png, &S), nullptr);
    EXPECT_EQ(S, GpStatus::UnknownImageFormat);
    // Damaged and hostile files of the other formats.
    auto Cut = [](const char* Name, std::size_t Keep) {
        // The min keeps resize from padding a file shorter than Keep with zeros, which would make
        // it longer instead of cut.
        std::vector<std::uint8_t> D = ReadFixture(Name);
        D.resize(std::min(D.size(), Keep));
        return D;
    };
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Data;
    } Cases[] = {
        {"a JPEG cut inside its header", Cut("blocks.jpg", 20)},
        {"a JPEG marker alone", {0xFF, 0xD8, 0xFF}},
        {"a GIF screen wider than allowed", {'G',  'I', 'F', '8', '9', 'a',  0x40, 0x9C, 1, 0, 0, 0, 0,
                                             0x2C, 0,   0,   0,   0,   0x40, 0x9C, 1,    0, 0, 2, 0}},
        {"a GIF frame past its end", {'G', 'I', 'F', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, 0x2C, 0, 0}},
        {"a GIF without a frame", {'G', 'I', 'F', '8', '7', 'a', 4, 0, 4, 0, 0, 0, 0, 0x3B}},
        {"a GIF with a code size out of range",
         {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 12, 0}},
        {"an icon of no images", {0, 0, 1, 0, 0, 0}},
        {"an icon pointing past its end",
         {0, 0, 1, 0, 1, 0, 8, 8, 0, 0, 1, 0, 4, 0, 0xFF, 0, 0, 0, 22, 0, 0, 0}},
        {"an icon cut inside its image", Cut("mask4.ico", 60)},
        {"a TIFF header alone", {'I', 'I', 42, 0, 8, 0, 0, 0}},
        {"a TIFF cut inside its directory", Cut("rgb.tif", 12)},
    };
    for (const auto& C : Cases) {
        // Adds the case name to any failure reported in this round of the loop.
        SCOPED_TRACE(C.Name);
        // Starting from Ok means the check below passes only if the load really reported a
        // failure.
        GpStatus Status = GpStatus::Ok;
        GpImage* Image = LoadImageBytes(C.Data, &Status);
        EXPECT_EQ(Image, nullptr);
        EXPECT_EQ(Status, GpStatus::UnknownImageFormat);
        if (Image) GdipDisposeImage(Image);
    }
}

// The natural-size copy fills columns 3 to 7 and the stretched one starts at column 10, so the two
// drawings share a canvas without overlapping. The stretched rectangle covers columns 10 to 29 and
// rows 10 to 21, which makes 29,21 its last pixel and 30,21 and 29,22 the first ones outside. The
// fixture's bottom right corner must not be white for this to work.
TEST_F(TGdiPlusImage, DrawsAtNaturalSizeAndStretched) {
    GpImage* Image = LoadImageBytes(ReadFixture("rgb24.bmp"));
    ASSERT_NE(Image, nullptr);
    ARGB TopLeft = 0;
    GdipBitmapGetPixel(Image, 0, 0, &TopLeft);
    ASSERT_EQ(GdipDrawImageI(Graphics(), Image, 3, 4), GpStatus::Ok);
    EXPECT_EQ(Pixel(3, 4), TopLeft & 0xFFFFFF);
    EXPECT_EQ(Pixel(2, 4), 0xFFFFFFu);
    EXPECT_EQ(Pixel(8, 4), 0xFFFFFFu) << "five pixels wide";
    ASSERT_EQ(GdipDrawImageRect(Graphics(), Image, 10, 10, 20, 12), GpStatus::Ok);
    EXPECT_NE(Pixel(29, 21), 0xFFFFFFu);
    EXPECT_EQ(Pixel(30, 21), 0xFFFFFFu);
    EXPECT_EQ(Pixel(29, 22), 0xFFFFFFu);
    GdipDisposeImage(Image);
}

TEST_F(TGdiPlusImage, ColourKeyMakesTheKeyedColourTransparent) {
    // pal8.bmp uses palette entry 3, magenta, among others.
    GpImage* Image = LoadImageBytes(ReadFixture("pal8.bmp"));
    ASSERT_NE(Image, nullptr);
    GpImageAttributes* A = nullptr;
    ASSERT_EQ(GdipCreateImageAttributes(&A), GpStatus::Ok);
    // The two colours are the lower and upper bounds of the key. Being equal, they select exactly
    // one colour.
    ASSERT_EQ(GdipSetImageAttributesColorKeys(A, ColorAdjustTypeDefault, TRUE, 0xFFFF00FF, 0xFFFF00FF),
              GpStatus::Ok);
    ASSERT_EQ(
        GdipDrawImageRectRect(Graphics(), Image, 0, 0, 7, 5, 0, 0, 7, 5, UnitPixel, A, nullptr, nullptr),
        GpStatus::Ok);
    int Keyed = 0;
    for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 7; ++X) {
            ARGB Source = 0;
            // This reads the image itself, without the attributes, so the keyed pixels still show
            // magenta here while the canvas must have stayed white.
            GdipBitmapGetPixel(Image, X, Y, &Source);
            if ((Source & 0xFFFFFF) == 0xFF00FF) {
                EXPECT_EQ(Pixel(X, Y), 0xFFFFFFu);
                ++Keyed;
            } else {
                EXPECT_EQ(Pixel(X, Y), Source & 0xFFFFFF);
            }
        }
    // Guards against a fixture without the keyed colour, with which the test would prove nothing
    // about keying.
    EXPECT_GT(Keyed, 0);
    GdipDisposeImageAttributes(A);
    GdipDisposeImage(Image);
}

TEST_F(TGdiPlusImage, MemoryStreamsReadBackWhatWasWritten) {
    IStream* S = CreateMemoryStream();
    ULONG N = 0;
    EXPECT_EQ(S->Write("abcdef", 6, &N), S_OK);
    std::uint64_t Pos = 9;
    // The origin 0 counts from the start. Pos was preset to 9, so reading 2 shows that the call
    // stored the new position.
    EXPECT_EQ(S->Seek(2, 0, &Pos), S_OK);
    EXPECT_EQ(Pos, 2u);
    char Buf[8] = {};
    // Four of the six bytes remain after position 2. A read that asks for 8 hands over those four
    // and reports the shortfall with S_FALSE instead of an error.
    EXPECT_EQ(S->Read(Buf, 8, &N), S_FALSE);
    EXPECT_EQ(N, 4u);
    EXPECT_EQ(std::string(Buf, 4), "cdef");
    // A position before the start must be refused; the null pointer says that the new position is
    // not wanted.
    EXPECT_NE(S->Seek(-1, 0, nullptr), S_OK);
    S->Release();
}

} // namespace
