// Metafiles recorded through a canvas and played back: the picture comes out
// pixel for pixel as drawing directly does, its text records carry their
// characters and bounds, and its bytes save unchanged.
#include "platform/vcl/Metafile.h"
#include "platform/rtl/Stream.h"
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {
// Size of the scene in pixels; the sample points and the expected header values below depend on
// it.
constexpr int W = 160, H = 100;

// Everything a report picture draws: pens and brushes of several kinds,
// shapes, text with and without a background, a clipped text, a bitmap.
void DrawScene(TCanvas* C) {
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(TRect{0, 0, W, H});
    C->GetPen()->SetColor(clRed);
    C->GetPen()->SetWidth(3);
    C->GetBrush()->SetColor(clYellow);
    C->Rectangle(5, 5, 60, 40);
    // Back to width 1 before the dotted style: GDI draws the simple dotted pens as dots at that
    // width alone.
    C->GetPen()->SetWidth(1);
    C->GetPen()->SetStyle(psDot);
    C->MoveTo(0, 50);
    C->LineTo(150, 52);
    C->GetPen()->SetStyle(psSolid);
    C->GetBrush()->SetColor(clBlue);
    C->Ellipse(70, 5, 110, 35);
    // A clear brush leaves the polygon as an outline; the solid style must be set again before the
    // next fill.
    C->GetBrush()->SetStyle(bsClear);
    C->Polygon({{120, 5}, {155, 20}, {125, 40}});
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clLime);
    C->FillRect(TRect{5, 60, 25, 70});
    C->GetFont()->SetName("Arial");
    C->GetFont()->SetSize(10);
    C->GetFont()->SetColor(clNavy);
    C->GetBrush()->SetStyle(bsClear);
    C->TextOut(30, 58, "Report 1");
    C->GetFont()->SetStyle(TFontStyles{fsBold});
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clSilver);
    // The text is wider than the 40 pixels from 90 to 130, so the clipping has something to cut
    // off.
    C->TextRect(TRect{90, 60, 130, 75}, 92, 60, "Clipped text here");
    // Red grows by 40 per column and green by 60 per row, up to 200 and 180, so no two pixels
    // share a colour and a swapped or shifted one shows up.
    TBitmap B(6, 4);
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 6; ++X)
            B.GetCanvas()->SetPixel(X, Y, static_cast<TColor>(RGB(X * 40, Y * 60, 200)));
    C->Draw(10, 80, &B);
    // 6 x 4 goes into 12 x 8, exactly twice the size, next to the unscaled copy.
    C->StretchDraw(TRect{40, 80, 52, 88}, &B);
}

std::vector<std::uint32_t> Pixels(TBitmap& B) {
    std::vector<std::uint32_t> P;
    for (int Y = 0; Y < B.GetHeight(); ++Y)
        for (int X = 0; X < B.GetWidth(); ++X)
            P.push_back(static_cast<std::uint32_t>(B.GetCanvas()->GetPixel(X, Y)));
    return P;
}

// Records what Draw paints into M. The size is set before the canvas opens, and the recording is
// finished when the canvas is destroyed on return, so M must not be read before that.
void Record(TMetafile& M, const std::function<void(TCanvas*)>& Draw) {
    M.SetWidth(W);
    M.SetHeight(H);
    TMetafileCanvas C(&M, nullptr);
    Draw(&C);
}
} // namespace

TEST(Metafile, RecordedPicturePlaysBackToThePixelsOfDrawingDirectly) {
    TBitmap Direct(W, H);
    DrawScene(Direct.GetCanvas());
    TMetafile M;
    Record(M, DrawScene);
    ASSERT_FALSE(M.GetEmpty());
    EXPECT_TRUE(M.GetEnhanced());
    EXPECT_EQ(M.GetWidth(), W);
    EXPECT_EQ(M.GetHeight(), H);
    TBitmap Played(W, H);
    Played.GetCanvas()->StretchDraw(TRect{0, 0, W, H}, &M);
    std::vector<std::uint32_t> A = Pixels(Direct), B = Pixels(Played);
    // Counted rather than expected pixel by pixel, so a broken picture gives one number and not up
    // to 16000 messages.
    int Differ = 0;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (A[I] != B[I]) ++Differ;
    EXPECT_EQ(Differ, 0);
    // Not a blank picture that trivially matches.
    EXPECT_EQ(Played.GetCanvas()->GetPixel(30, 20), clYellow);
    // The centre of the ellipse: (70 + 110) / 2 = 90 and (5 + 35) / 2 = 20.
    EXPECT_EQ(Played.GetCanvas()->GetPixel(90, 20), clBlue);
}

// Records one ANSI and one wide text, then walks the raw records and reads their fields by byte
// offset from the start of the record.
TEST(Metafile, TextRecordsCarryCharactersOffsetAndBounds) {
    TMetafile M;
    Record(M, [](TCanvas* C) {
        C->GetFont()->SetName("Arial");
        C->GetFont()->SetSize(10);
        C->TextOut(20, 30, "Hello");
        WCHAR Wide[] = {u'\x041C', u'a', 0};
        // Goes to the device context directly, past the canvas, to get a wide record. The length 2
        // leaves out the closing zero.
        TextOutW(C->GetHandle(), 40, 60, Wide, 2);
    });
    const auto& D = M.GetData();
    int Ansi = 0, Unicode = 0;
    ASSERT_TRUE(
        EnumEnhMetaFileBits(D.data(), D.size(), [&](DWORD Type, const std::uint8_t* R, std::size_t Size) {
            // Copies the four bytes out, since a record is a plain byte pointer with no promised
            // alignment for a 32-bit read.
            auto I32 = [&](std::size_t At) {
                std::int32_t V;
                std::memcpy(&V, R + At, 4);
                return V;
            };
            // Returning true goes on to the next record; false would stop the walk early.
            if (Type != EMR_EXTTEXTOUTA && Type != EMR_EXTTEXTOUTW) return true;
            std::int32_t Chars = I32(44), Off = I32(48);
            // The characters must end inside the record. Off counts from the record's start, and a
            // wide character takes two bytes, so "Hello" needs 5 bytes and the wide text 4.
            EXPECT_LE(static_cast<std::size_t>(Off + Chars * (Type == EMR_EXTTEXTOUTW ? 2 : 1)), Size);
            TRect Bounds{I32(8), I32(12), I32(16), I32(20)};
            if (Type == EMR_EXTTEXTOUTA) {
                ++Ansi;
                EXPECT_EQ(Chars, 5);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(R + Off), 5), "Hello");
                // The reference point at 36 and 40 is the position given to TextOut.
                EXPECT_EQ(I32(36), 20);
                EXPECT_EQ(I32(40), 30);
                EXPECT_EQ(Bounds.Left, 20);
                EXPECT_EQ(Bounds.Top, 30);
                EXPECT_GT(Bounds.Right, 40);
                EXPECT_GT(Bounds.Bottom, 40);
            } else {
                ++Unicode;
                EXPECT_EQ(Chars, 2);
                // Each wide character is stored low byte first: 0x041C becomes 0x1C, 0x04, and the
                // next character starts at Off + 2.
                EXPECT_EQ(R[Off], 0x1C);
                EXPECT_EQ(R[Off + 1], 0x04);
                EXPECT_EQ(R[Off + 2], 'a');
                EXPECT_EQ(Bounds.Left, 40);
            }
            return true;
        }));
    // Without these counts the test would pass if no text record came at all, as the expectations
    // above run inside the callback.
    EXPECT_EQ(Ansi, 1);
    EXPECT_EQ(Unicode, 1);
}

TEST(Metafile, BytesSaveUnchangedAndUnknownRecordsAreSkipped) {
    TMetafile M;
    Record(M, [](TCanvas* C) {
        C->GetBrush()->SetColor(clRed);
        C->FillRect(TRect{10, 10, 30, 30});
    });
    std::vector<std::uint8_t> Bytes = M.GetData();
    // A record of a kind the player does not know, before the end record.
    std::vector<std::uint8_t> Unknown{0x0F, 0x27, 0, 0, 16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<std::uint8_t> Extended = Bytes;
    // The end record is 20 bytes long, so this puts the new one right before it. The inserted
    // record says so itself: kind 0x270F, size 16, then eight bytes of content.
    Extended.insert(Extended.end() - 20, Unknown.begin(), Unknown.end());
    for (const auto* Data : {&Bytes, &Extended}) {
        TMemoryStream In;
        In.WriteBuffer(Data->data(), static_cast<LongInt>(Data->size()));
        // Writing leaves the position at the end; loading starts from the current position, so the
        // stream is rewound first.
        In.SetPosition(0);
        TMetafile L;
        L.LoadFromStream(&In);
        TMemoryStream Out;
        L.SaveToStream(&Out);
        // Must stop the test on a mismatch, because memcmp below reads that many bytes from the
        // output.
        ASSERT_EQ(Out.GetSize(), static_cast<Int64>(Data->size()));
        EXPECT_EQ(std::memcmp(Out.GetMemory(), Data->data(), Data->size()), 0);
        TBitmap P(W, H);
        P.GetCanvas()->StretchDraw(TRect{0, 0, W, H}, &L);
        EXPECT_EQ(P.GetCanvas()->GetPixel(20, 20), clRed);
        EXPECT_EQ(P.GetCanvas()->GetPixel(29, 29), clRed);
        // The right and bottom edges of a filled rectangle are not painted: 10 to 30 covers pixels
        // 10 to 29.
        EXPECT_EQ(P.GetCanvas()->GetPixel(30, 30), clWhite);
    }
}

// Playing 160 x 100 into 320 x 200 doubles the coordinates, so the square from 10 to 20 lands at
// 20 to 40. The samples stay a little off the edges: 21 and 38 are inside, 15 and 42 outside.
TEST(Metafile, PlaysStretchedIntoTheRectangle) {
    TMetafile M;
    Record(M, [](TCanvas* C) {
        C->GetBrush()->SetColor(clRed);
        C->FillRect(TRect{10, 10, 20, 20});
    });
    TBitmap P(2 * W, 2 * H);
    P.GetCanvas()->StretchDraw(TRect{0, 0, 2 * W, 2 * H}, &M);
    EXPECT_EQ(P.GetCanvas()->GetPixel(21, 21), clRed);
    EXPECT_EQ(P.GetCanvas()->GetPixel(38, 38), clRed);
    EXPECT_EQ(P.GetCanvas()->GetPixel(15, 15), clWhite);
    EXPECT_EQ(P.GetCanvas()->GetPixel(42, 42), clWhite);
}

TEST(Metafile, RefusesWhatIsNoMetafile) {
    // From nothing at all to a nearly right start: the last case has the record kind and the
    // signature at offset 40, but claims 255 bytes and holds 44.
    const std::vector<std::vector<std::uint8_t>> Cases{
        {},
        {1, 2, 3},
        std::vector<std::uint8_t>(100, 0),
        // An enhanced header whose size runs past the data.
        {1, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,    0,    0,
         0, 0, 0, 0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x45, 0x4D, 0x46},
    };
    for (const auto& Data : Cases) {
        TMemoryStream S;
        // The data pointer of an empty vector may be null, so nothing is written for that case and
        // the stream stays empty.
        if (!Data.empty()) S.WriteBuffer(Data.data(), static_cast<LongInt>(Data.size()));
        S.SetPosition(0);
        TMetafile M;
        EXPECT_THROW(M.LoadFromStream(&S), EInvalidGraphic);
        // A refused load must leave no half-read picture behind.
        EXPECT_TRUE(M.GetEmpty());
    }
}

TEST(Metafile, FilesOfBothKindsLoadAndDraw) {
    // Width and Height are the size expected after loading, in pixels. For the Windows file that
    // is 400 / 1440 * 96 = 26.7, rounded to 27, and 300 / 1440 * 96 = 20.
    struct TCase {
        const char* File;
        bool Enhanced;
        int Width, Height;
        int RedX, RedY; // inside the red-filled rectangle
    };
    // The enhanced file is 40 x 30 pixels; the Windows file 400 x 300 units at
    // 1440 per inch, drawn here into 80 x 60.
    const TCase Cases[] = {{"shapes-text-bitmap.emf", true, 40, 30, 10, 8},
                           {"shapes-text-bitmap.wmf", false, 27, 20, 20, 15}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.File);
        std::ifstream In(std::string(KELDRO_FIXTURES) + "/seeds/metafile_reader_fuzz/" + C.File,
                         std::ios::binary);
        // The extra parentheses around the first argument keep the compiler from reading this as a
        // function declaration.
        std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        // A file that could not be opened reads as empty, so a missing fixture stops here.
        ASSERT_FALSE(Bytes.empty());
        TMemoryStream S;
        S.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
        S.SetPosition(0);
        TMetafile M;
        M.LoadFromStream(&S);
        EXPECT_EQ(M.GetEnhanced(), C.Enhanced);
        EXPECT_EQ(M.GetWidth(), C.Width);
        EXPECT_EQ(M.GetHeight(), C.Height);
        TBitmap B(80, 60);
        // The Windows file shrinks from 400 x 300 units to 80 x 60 pixels, a fifth, so the sample
        // at 20, 15 is unit 100, 75. The enhanced one is drawn at its own size.
        B.GetCanvas()->StretchDraw(C.Enhanced ? TRect{0, 0, 40, 30} : TRect{0, 0, 80, 60}, &M);
        EXPECT_EQ(B.GetCanvas()->GetPixel(C.RedX, C.RedY), clRed);
    }
}

// The pieces the report's export filters take pictures through.
namespace {
std::unique_ptr<TMetafile> Scene() {
    auto M = std::make_unique<TMetafile>();
    M->SetWidth(W);
    M->SetHeight(H);
    // The canvas keeps the raw pointer. Returning M moves the owner but not the metafile, so the
    // pointer still holds when the canvas is destroyed and completes the recording.
    TMetafileCanvas C(M.get(), nullptr);
    DrawScene(&C);
    return M;
}

// Draws at the metafile's own size from the top left corner; Width and Height size just the bitmap
// and do not scale the picture.
std::unique_ptr<TBitmap> Played(TMetafile* M, int Width, int Height) {
    auto B = std::make_unique<TBitmap>();
    B->SetPixelFormat(pf24bit);
    B->SetSize(Width, Height);
    B->GetCanvas()->Draw(0, 0, M);
    return B;
}
} // namespace

TEST(MetafileExportPieces, StretchedIntoASecondMetafileAtTwiceTheSize) {
    auto M = Scene();
    TMetafile Big;
    StretchMetafile(M.get(), &Big, 2 * W, 2 * H);
    ASSERT_FALSE(Big.GetEmpty());
    EXPECT_TRUE(Big.GetEnhanced());
    EXPECT_EQ(Big.GetWidth(), 2 * W);
    EXPECT_EQ(Big.GetHeight(), 2 * H);
    // Drawn, the copy shows the scene scaled: the yellow rectangle's inside
    // (10..30 x 10..20 at the original size) lands at twice its place.
    auto Small = Played(M.get(), W, H);
    auto Large = Played(&Big, 2 * W, 2 * H);
    EXPECT_EQ(Small->GetCanvas()->GetPixel(30, 20), clYellow);
    EXPECT_EQ(Large->GetCanvas()->GetPixel(60, 40), clYellow);
    EXPECT_EQ(Large->GetCanvas()->GetPixel(2 * 90, 2 * 20), Small->GetCanvas()->GetPixel(90, 20));
    // The copy records anew: it is no byte copy of the source.
    EXPECT_NE(Big.GetData(), M->GetData());
}

TEST(MetafileExportPieces, FrameRectangleAndTheAnisotropicWindowsForm) {
    auto M = Scene();
    TRect Frame{};
    ASSERT_TRUE(GetMetafileFrame(M.get(), Frame));
    // 160 x 100 pixels at 96 per inch, in 0.01 mm.
    EXPECT_NEAR(Frame.Right, 4233, 30);
    EXPECT_NEAR(Frame.Bottom, 2646, 30);
    const std::vector<std::uint8_t> Wmf = MetafileToAnisotropicWMF(M.get());
    ASSERT_GT(Wmf.size(), 40u);
    // Values are stored low byte first; U32 joins two 16-bit halves the same way.
    const auto U16 = [&](std::size_t At) { return unsigned(Wmf[At] | Wmf[At + 1] << 8); };
    const auto U32 = [&](std::size_t At) { return U16(At) | U16(At + 2) << 16; };
    // No placeable header: the file starts with the Windows header.
    EXPECT_EQ(U16(0), 1u);
    // The header's own length in 16-bit words: 9 words are 18 bytes, which is why the first record
    // is read at 18.
    EXPECT_EQ(U16(2), 9u);
    EXPECT_EQ(U16(4), 0x0300u);
    // The file size is counted in words as well, hence the doubling.
    EXPECT_EQ(U32(6) * 2, Wmf.size());
    // Mapping mode 8 first, then the window's origin and extent.
    EXPECT_EQ(U32(18), 4u);
    EXPECT_EQ(U16(22), 0x0103u);
    EXPECT_EQ(U16(24), 8u);
    EXPECT_EQ(U16(30), 0x020Bu);
    EXPECT_EQ(U16(40), 0x020Cu);
    // Parameters are stored last one first, so the height comes before the width.
    EXPECT_EQ(U16(42), unsigned(H));
    EXPECT_EQ(U16(44), unsigned(W));
    // It plays back: the yellow rectangle is there.
    TMetafile Back;
    TMemoryStream S;
    S.WriteBuffer(Wmf.data(), LongInt(Wmf.size()));
    S.SetPosition(0);
    Back.LoadFromStream(&S);
    EXPECT_FALSE(Back.GetEnhanced());
    // Without a placeable header the picture has no size of its own: it is
    // played into a box, which the anisotropic mapping fills.
    auto Shown = std::make_unique<TBitmap>();
    Shown->SetPixelFormat(pf24bit);
    Shown->SetSize(W, H);
    Shown->GetCanvas()->StretchDraw(TRect{0, 0, W, H}, &Back);
    auto Source = Played(M.get(), W, H);
    EXPECT_EQ(Shown->GetCanvas()->GetPixel(30, 20), clYellow);
    EXPECT_EQ(Shown->GetCanvas()->GetPixel(90, 20), Source->GetCanvas()->GetPixel(90, 20));
    TMetafile Empty;
    // An empty metafile is no error here: there is no frame to give, and the converted form has no
    // bytes.
    EXPECT_FALSE(GetMetafileFrame(&Empty, Frame));
    EXPECT_TRUE(MetafileToAnisotropicWMF(&Empty).empty());
}

TEST(MetafileExportPieces, CoreHeaderAndPixelsOfA24BitBitmap) {
    // The result is 24-bit whatever the format of the source bitmap.
    for (TPixelFormat Format : {pf24bit, pf32bit, pf8bit}) {
        TBitmap B;
        B.SetPixelFormat(Format);
        B.SetSize(3, 2);
        B.GetCanvas()->SetPixel(0, 0, clRed);   // top row, first pixel
        B.GetCanvas()->SetPixel(2, 1, clBlue);  // bottom row, last pixel
        B.GetCanvas()->SetPixel(1, 1, clWhite);
        const std::vector<std::uint8_t> D = BitmapCoreDIB(&B);
        // Rows of 3 x 3 = 9 bytes padded to 12, two of them.
        ASSERT_EQ(D.size(), 12u + 24u) << Format;
        const std::vector<std::uint8_t> Header(D.begin(), D.begin() + 12);
        // After the 32-bit header length 12 come 16-bit fields: width 3, height 2, one plane, 24
        // bits.
        EXPECT_EQ(Header, (std::vector<std::uint8_t>{12, 0, 0, 0, 3, 0, 2, 0, 1, 0, 24, 0})) << Format;
        // Bottom-up, blue-green-red.
        EXPECT_EQ(std::vector<std::uint8_t>(D.begin() + 12 + 3, D.begin() + 12 + 9),
                  (std::vector<std::uint8_t>{255, 255, 255, 255, 0, 0}))
            << Format;
        // The top row is stored second, at 12 + 12 = 24; red reads 0, 0, 255.
        EXPECT_EQ(std::vector<std::uint8_t>(D.begin() + 24, D.begin() + 27), (std::vector<std::uint8_t>{0, 0, 255}))
            << Format;
    }
}

TEST(MetafileExportPieces, EveryPixelFormatSavesAsABitmapFile) {
    // The number is the bit count expected in the file. 15-bit pixels are stored in 16, and 0
    // means the depth of the device format is left open.
    const std::pair<TPixelFormat, int> Formats[] = {{pfDevice, 0}, {pf1bit, 1},   {pf4bit, 4},
                                                    {pf8bit, 8},   {pf15bit, 16}, {pf16bit, 16},
                                                    {pf24bit, 24}, {pf32bit, 32}};
    for (auto [Format, Bits] : Formats) {
        TBitmap B;
        B.SetPixelFormat(Format);
        B.SetSize(5, 3);
        // Black can be held exactly by each of these formats, even with one bit per pixel.
        B.GetCanvas()->SetPixel(0, 0, clBlack);
        TMemoryStream S;
        B.SaveToStream(&S);
        const auto* P = static_cast<const std::uint8_t*>(S.GetMemory());
        // 14 bytes of file header and 40 of info header must be there before the fields below are
        // read.
        ASSERT_GE(S.GetSize(), 54) << Format;
        const auto U32 = [&](std::size_t At) { return unsigned(P[At] | P[At + 1] << 8 | P[At + 2] << 16 | P[At + 3] << 24); };
        EXPECT_EQ(P[0], 'B');
        EXPECT_EQ(P[1], 'M');
        EXPECT_EQ(U32(2), unsigned(S.GetSize())) << Format;
        EXPECT_EQ(U32(18), 5u);
        EXPECT_EQ(U32(22), 3u);
        const unsigned Count = unsigned(P[28] | P[29] << 8);
        if (Bits) {
            EXPECT_EQ(Count, unsigned(Bits)) << Format;
        }
        // Rows are padded to 32 bits. Five pixels at 1 bit give (5 + 31) / 32 * 4 = 4 bytes, at 24
        // bits (120 + 31) / 32 * 4 = 16.
        const unsigned Row = (5 * Count + 31) / 32 * 4;
        // Offset 10 holds where the pixels start, past any colour table, so three rows from there
        // must end exactly at the end of the file.
        EXPECT_EQ(U32(10) + Row * 3, unsigned(S.GetSize())) << Format;
        // It reads back at its size.
        S.SetPosition(0);
        TBitmap Back;
        Back.LoadFromStream(&S);
        EXPECT_EQ(Back.GetWidth(), 5) << Format;
        EXPECT_EQ(Back.GetCanvas()->GetPixel(0, 0), clBlack) << Format;
    }
    // A custom format is no format a bitmap can be made in.
    TBitmap Custom;
    EXPECT_THROW(Custom.SetPixelFormat(pfCustom), Exception);
}
