// The decoders of ImageDecoders.h on files made to cost them: sizes the
// bytes cannot stand for are refused before any pixel is made; and the
// icon reader's choice among images of one size.
#include "platform/gdiplus/ImageDecoders.h"

#include "GdiPlusTestSupport.h"

#include <cstdint>
#include <vector>

namespace {

// The module is started, so that whole files can go through it too.
class ImageDecoders : public TGpCanvas {};

TEST_F(ImageDecoders, TheSizeBytesCanStandForIsBounded) {
    struct TCase {
        std::int64_t W, H;
        std::size_t Bytes;
        bool Held;
    } Cases[] = {
        {2048, 2048, 0, true},        // up to 4,194,304 pixels, any data
        {2049, 2048, 4097, false},    // above, a byte for every 1,024 pixels
        {2049, 2048, 4098, true},     //
        {4096, 4096, 16383, false},   //
        {4096, 4096, 16384, true},    //
        {4097, 4096, 1 << 30, false}, // never more than 16,777,216 pixels
        {0xFFFFFFFF, 0xFFFFFFFF, std::size_t(1) << 40, false},
        {0, 16, 100, false},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(ImageSizeHeld(C.W, C.H, C.Bytes), C.Held)
            << C.W << " x " << C.H << ", " << C.Bytes << " bytes";
}

bool DecodeIconFile(const std::vector<std::uint8_t>& D, TBmpPixels& Out) {
    const std::uint8_t* Png = nullptr;
    std::size_t PngSize = 0;
    return DecodeIcon(D.data(), D.size(), Out, Png, PngSize) && (!Out.Pixels.empty() || Png);
}

// Crafted files (also seeds of the image fuzz target) whose headers claim
// up to 16,777,216 pixels, or sizes no format holds, with a few bytes of
// image data: each is refused, and no pixels are made for it.
TEST_F(ImageDecoders, SizesTheDataCannotStandForAreRefused) {
    using TDecoder = bool (*)(const std::vector<std::uint8_t>&, TBmpPixels&);
    const TDecoder Icon = DecodeIconFile;
    const TDecoder Gif = [](const std::vector<std::uint8_t>& D, TBmpPixels& Out) {
        return DecodeGif(D.data(), D.size(), Out);
    };
    const TDecoder Tiff = [](const std::vector<std::uint8_t>& D, TBmpPixels& Out) {
        return DecodeTiff(D.data(), D.size(), Out);
    };
    struct TCase {
        const char* File;
        TDecoder Decode;
    } Cases[] = {
        {"fuzz/icon-png-huge-size.ico", Icon},      // PNG header of 0xFFFFFFFF x 0xFFFFFFFF
        {"fuzz/icon-header-only-4096.ico", Icon},   // 4096 x 4096 x 32 in 62 bytes
        {"fuzz/gif-screen-4096.gif", Gif},          // 4096 x 4096 from 8 code bytes
        {"fuzz/gif-frame-4096.gif", Gif},           // a 16 x 16 screen, a 4096 x 4096 frame of 8 code bytes
        {"fuzz/tiff-deflate-4096.tif", Tiff},       // 16 MB of grey deflated to 16 KB
        {"fuzz/tiff-shared-strips-4096.tif", Tiff}, // 4,096 strips reading one row
        {"fuzz/png-bilevel-4096.png", nullptr},     // 4096 x 4096 at 1 bit deflated to 2 KB
        {"fuzz/png-text-4096.png", nullptr},        // the same with a text chunk of 16 KB: not image data
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.File);
        const std::vector<std::uint8_t> D = ReadFixture(C.File);
        ASSERT_FALSE(D.empty());
        TBmpPixels Out;
        if (C.Decode) {
            EXPECT_FALSE(C.Decode(D, Out));
            EXPECT_TRUE(Out.Pixels.empty());
        }
        // The whole file through the module refuses it too.
        GpStatus Status = GpStatus::Ok;
        GpImage* Image = LoadImageBytes(D, &Status);
        EXPECT_EQ(Image, nullptr);
        EXPECT_EQ(Status, GpStatus::UnknownImageFormat);
        if (Image) GdipDisposeImage(Image);
    }
}

// An icon file of 2 x 2 images, each of one colour: red at 4 bits (a
// palette), green at 24 bits, in the order given.
std::vector<std::uint8_t> IconOfTwoSizes(const std::vector<int>& Bits) {
    std::vector<std::vector<std::uint8_t>> Images;
    for (int B : Bits) {
        std::vector<std::uint8_t> I;
        auto Put = [&I](std::uint32_t V, int N) {
            for (int K = 0; K < N; ++K)
                I.push_back(static_cast<std::uint8_t>(V >> (8 * K)));
        };
        Put(40, 4), Put(2, 4), Put(4, 4), Put(1, 2), Put(static_cast<std::uint32_t>(B), 2);
        Put(0, 4), Put(0, 4), Put(0, 4), Put(0, 4), Put(B == 4 ? 16 : 0, 4), Put(0, 4);
        if (B == 4) {
            Put(0x00FF0000, 4); // index 0: red
            for (int K = 1; K < 16; ++K)
                Put(0, 4);
            for (int Row = 0; Row < 2; ++Row)
                Put(0, 4);
        } else {
            for (int Row = 0; Row < 2; ++Row) {
                for (int X = 0; X < 2; ++X)
                    Put(0x00FF00, 3);
                Put(0, 2);
            }
        }
        for (int Row = 0; Row < 2; ++Row)
            Put(0, 4); // the mask: opaque
        Images.push_back(I);
    }
    std::vector<std::uint8_t> F = {0, 0, 1, 0, static_cast<std::uint8_t>(Images.size()), 0};
    std::size_t At = 6 + 16 * Images.size();
    for (const auto& I : Images) {
        const std::uint8_t Entry[16] = {2,
                                        2,
                                        0,
                                        0,
                                        1,
                                        0,
                                        0,
                                        0,
                                        static_cast<std::uint8_t>(I.size()),
                                        0,
                                        0,
                                        0,
                                        static_cast<std::uint8_t>(At),
                                        static_cast<std::uint8_t>(At >> 8),
                                        0,
                                        0};
        F.insert(F.end(), Entry, Entry + 16);
        At += I.size();
    }
    for (const auto& I : Images)
        F.insert(F.end(), I.begin(), I.end());
    return F;
}

TEST_F(ImageDecoders, OfIconImagesOfOneSizeTheOneWithMoreColoursIsTaken) {
    for (const std::vector<int>& Order : {std::vector<int>{4, 24}, std::vector<int>{24, 4}}) {
        SCOPED_TRACE(Order[0]);
        const std::vector<std::uint8_t> F = IconOfTwoSizes(Order);
        TBmpPixels Out;
        ASSERT_TRUE(DecodeIconFile(F, Out));
        ASSERT_EQ(Out.Width, 2);
        ASSERT_EQ(Out.Height, 2);
        for (std::uint32_t P : Out.Pixels)
            EXPECT_EQ(P, 0xFF00FF00u) << "the 24-bit image's green";
    }
    // Each alone decodes as its own colour.
    for (const auto& [Bits, Colour] : {std::pair{4, 0xFFFF0000u}, std::pair{24, 0xFF00FF00u}}) {
        TBmpPixels Out;
        ASSERT_TRUE(DecodeIconFile(IconOfTwoSizes({Bits}), Out));
        ASSERT_EQ(Out.Pixels.size(), 4u);
        EXPECT_EQ(Out.Pixels[0], Colour) << Bits;
    }
}

} // namespace
