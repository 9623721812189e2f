/*
 * Tests the GIF picture from raw bytes to pixels and back: small files are put together in memory
 * or made from bitmaps, loaded, saved, searched for expected bytes and loaded again. Load and Save
 * carry the bytes through memory streams, and MessageOf turns a raised exception into text to
 * compare. Many tests patch bytes at fixed offsets: a 13-byte header, 6 bytes for a two-colour
 * table, then the blocks, where an image has a 10-byte descriptor before its code size. The tests
 * share the global GIFTolerateCorruption, which some switch off and teardown switches on again.
 */
#include "controls/JvGIF.h"

#include "GIFBuilderSupport.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Clipboard.h"
#include "platform/win/WindowDefs.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// Copies the bytes into a stream and rewinds it before loading. If loading raises, the exception
// reaches the caller and the half-loaded picture is freed by its unique_ptr.
std::unique_ptr<TJvGIFImage> Load(const TBytes& Bytes) {
    auto G = std::make_unique<TJvGIFImage>();
    TMemoryStream S;
    S.Write(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    S.SetPosition(0);
    G->LoadFromStream(&S);
    return G;
}

// Saves to a stream, then reads the whole stream back from position 0. ReadBuffer raises if it
// cannot deliver the full count, so a short result cannot pass unnoticed.
TBytes Save(TJvGIFImage* G) {
    TMemoryStream S;
    G->SaveToStream(&S);
    TBytes B(static_cast<std::size_t>(S.GetSize()));
    S.SetPosition(0);
    S.ReadBuffer(B.data(), static_cast<LongInt>(B.size()));
    return B;
}

// The colours are set in 24 bits and converted at the end, so the palette of a smaller format is
// made with all the pixels known.
template <class F> std::unique_ptr<TBitmap> MakeBitmap(int W, int H, TPixelFormat Format, F Color) {
    auto B = std::make_unique<TBitmap>(W, H);
    B->SetPixelFormat(pf24bit);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            B->GetCanvas()->SetPixel(X, Y, Color(X, Y));
    B->SetPixelFormat(Format);
    return B;
}

// Gives the message of the Exception that F raises, or a fixed text when F returns normally, so a
// missing error shows up as a plain mismatch. Other exception types pass through and fail the
// test.
std::string MessageOf(const std::function<void()>& F) {
    try {
        F();
    } catch (const Exception& E) {
        return E.GetMessage();
    }
    return "(nothing raised)";
}

// Returns the offset of the first match, or Hay.size() when there is none. That is why callers
// check that the result is below the size.
std::size_t Find(const TBytes& Hay, const TBytes& Needle) {
    return static_cast<std::size_t>(std::search(Hay.begin(), Hay.end(), Needle.begin(), Needle.end()) -
                                    Hay.begin());
}

// A component with a published picture, as a form's image has.
class TPictureHolder : public TComponent {
    K_CLASS(TPictureHolder, TComponent)
public:
    explicit TPictureHolder(TComponent* AOwner = nullptr) : TComponent(AOwner), FPicture(new TPicture) {}
    ~TPictureHolder() override { delete FPicture; }
    static void Published(TPublisher& P) {
        // Publishing the property is what lets component streaming find the picture.
        P.Prop("Picture", &TPictureHolder::GetPicture, &TPictureHolder::SetPicture);
    }
    TPicture* GetPicture() const { return FPicture; }
    // Copies the content into the holder's own TPicture and does not take over the pointer, so the
    // destructor deletes just what the constructor made.
    void SetPicture(TPicture* Value) { FPicture->Assign(Value); }

private:
    TPicture* FPicture;
};

class JvGIFTest : public ::testing::Test {
protected:
    void SetUp() override { InitPlatformOS(); }
    // Runs even when an ASSERT ends a test early, so a test that turned the tolerance off cannot
    // affect the next one.
    void TearDown() override { GIFTolerateCorruption = true; }
};

} // namespace

TEST_F(JvGIFTest, WrittenCodeSizeFollowsTheBitCount) {
    struct Case {
        TPixelFormat Format;
        Byte MinCodeSize;
        Integer Colors;
    };
    // A 1-bit picture has two colours but a code size of 2, the smallest that GIF allows. The low
    // three bits of byte 10 hold the table's bits less one: 16 colours need 4 bits and store 3,
    // 256 need 8 and store 7.
    for (const Case& C :
         {Case{pf1bit, 2, 2}, Case{pf4bit, 4, 16}, Case{pf8bit, 8, 256}, Case{pf24bit, 8, 256}}) {
        auto B = MakeBitmap(9, 5, C.Format, [](int X, int Y) { return (X + Y) % 3 ? clWhite : clBlack; });
        TJvGIFImage G;
        G.Assign(B.get());
        const TBytes F = Save(&G);
        ASSERT_EQ(G.GetCount(), 1);
        EXPECT_EQ(G.GetFrame(0)->GetCodeStream().at(0), C.MinCodeSize) << int(C.Format);
        EXPECT_EQ(G.GetColorTable().Count, C.Colors) << int(C.Format);
        // The global table's bits in the screen descriptor.
        EXPECT_EQ(F.at(10) & 7, ColorsToBits(C.Colors) - 1);
        // Read back: the same black and white pattern.
        auto Back = Load(F);
        TBitmap* R = Back->CurrentBitmap();
        for (int Y = 0; Y < 5; ++Y)
            for (int X = 0; X < 9; ++X)
                ASSERT_EQ(R->PixelAt(X, Y) & 0xFFFFFF, (X + Y) % 3 ? 0xFFFFFFu : 0u) << X << "," << Y;
    }
}

TEST_F(JvGIFTest, TrueColourIsSavedThroughTheHistogram) {
    // Red most often, then green, then blue: palette entries 0, 1, 2.
    auto B = MakeBitmap(10, 1, pf24bit, [](int X, int) { return X < 5 ? clRed : X < 8 ? clLime : clBlue; });
    TJvGIFImage G;
    G.Assign(B.get());
    const TBytes F = Save(&G);
    const TGIFColorTable& T = G.GetColorTable();
    // Three colours are used, yet the table of a 24-bit picture has the full 256 entries. Counts
    // of 5, 3 and 2 pixels fix the order of the first three.
    EXPECT_EQ(T.Count, 256);
    EXPECT_EQ((TBytes{T.Colors[0][0], T.Colors[0][1], T.Colors[0][2]}), (TBytes{255, 0, 0}));
    EXPECT_EQ((TBytes{T.Colors[1][0], T.Colors[1][1], T.Colors[1][2]}), (TBytes{0, 255, 0}));
    EXPECT_EQ((TBytes{T.Colors[2][0], T.Colors[2][1], T.Colors[2][2]}), (TBytes{0, 0, 255}));
    auto Back = Load(F);
    EXPECT_EQ(Back->CurrentBitmap()->PixelAt(9, 0) & 0xFFFFFF, ColorToRGB(clBlue));
}

TEST_F(JvGIFTest, AnEightBitBitmapKeepsItsPalette) {
    auto B = MakeBitmap(4, 4, pf8bit, [](int X, int Y) { return RGB(10 * X, 20 * Y, 7); });
    const std::vector<COLORREF> Palette = B->GetPaletteColors();
    TJvGIFImage G;
    G.Assign(B.get());
    Save(&G);
    const TGIFColorTable& T = G.GetColorTable();
    // Compares entry by entry, so a palette that keeps its colours but changes their order fails
    // too.
    for (std::size_t I = 0; I < Palette.size(); ++I)
        ASSERT_EQ(RGB(T.Colors[I][0], T.Colors[I][1], T.Colors[I][2]), Palette[I]) << I;
}

TEST_F(JvGIFTest, GreyScaleFramesGetAGreyPalette) {
    auto B = MakeBitmap(3, 1, pf24bit, [](int X, int) { return X == 0 ? clRed : X == 1 ? clLime : clBlue; });
    TJvGIFImage G;
    G.Assign(B.get());
    G.GetFrame(0)->SetGrayScale(true);
    Save(&G);
    const TGIFColorTable& T = G.GetColorTable();
    for (int I : {0, 77, 128, 255})
        EXPECT_TRUE(T.Colors[I][0] == I && T.Colors[I][1] == I && T.Colors[I][2] == I) << I;
}

TEST_F(JvGIFTest, LoopCountIsCappedOnReadingAndWrittenAsStored) {
    // The data sub-block is an id of 1 and a loop count, low byte first: FF FF is 65535, which
    // loading must bring down to 30000.
    const TBytes Loop = Extension(0xFF, {11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'},
                                  {std::string("\x01\xFF\xFF", 3)});
    auto G = Load(GifFile(Cat({Loop, OnePixelImage(), OnePixelImage()})));
    EXPECT_TRUE(G->GetLooping());
    EXPECT_EQ(G->GetRepeatCount(), 30000);
    EXPECT_EQ(G->GetCount(), 2);
    const TBytes F = Save(G.get());
    const std::size_t At = Find(F, {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
    // Must hold before the slice below, which would otherwise run past the end of the data.
    ASSERT_LT(At, F.size());
    // After the 11-byte name come the sub-block length 3, the id 1, the count and the terminator.
    // 30000 is 0x7530, so its bytes are 0x30, 0x75.
    EXPECT_EQ((TBytes{F.begin() + At + 11, F.begin() + At + 16}), (TBytes{3, 1, 0x30, 0x75, 0}));
}

TEST_F(JvGIFTest, GraphicControlSetsDelayTransparencyAndDisposal) {
    struct Case {
        bool PlainTextBetween;
        Word Delay;
        TColor Transparent;
        Byte Disposal;
    };
    for (const Case& C : {Case{false, 500, clWhite, 2}, Case{true, 0, clNone, 0}}) {
        // Flag bit 0 turns transparency on, and 2 << 2 is disposal method 2. The delay of 50
        // hundredths reads as 500 milliseconds, and index 1 is white. A graphic control applies to
        // the next block that draws; plain text is such a block, so in the second case it uses up
        // the control and the image keeps the defaults.
        TBytes Body = GraphicControl(1 | (2 << 2), 50, 1);
        if (C.PlainTextBetween)
            Body = Cat({Body, Extension(0x01, {12, 0, 0, 0, 0, 8, 0, 8, 0, 8, 8, 0, 1}, {"text"})});
        auto G = Load(GifFile(Cat({Body, OnePixelImage()})));
        TJvGIFFrame* F = G->GetFrame(0);
        EXPECT_EQ(F->GetAnimationDelay(), C.Delay);
        EXPECT_EQ(F->GetTransparentColor(), C.Transparent);
        EXPECT_EQ(F->GetDisposalMethod(), C.Disposal);
        EXPECT_EQ(G->GetTransparent(), C.Transparent != clNone);
    }
}

TEST_F(JvGIFTest, ATransparentColourFoundTwiceIsMadeUnique) {
    TBytes File = GifFile(Cat({GraphicControl(1, 0, 1), OnePixelImage()}));
    File[13] = File[14] = File[15] = 255; // entry 0 white like entry 1
    // The control names entry 1, which now has the same colour as entry 0. A transparent colour is
    // kept as a colour, so it could not tell the two apart; entry 1 therefore loses one step of
    // blue and becomes 255, 255, 254.
    auto G = Load(File);
    EXPECT_EQ(G->GetFrame(0)->GetTransparentColor(), static_cast<TColor>(RGB(255, 255, 254)));
    EXPECT_EQ(G->GetColorTable().Colors[1][2], 254);
}

TEST_F(JvGIFTest, CommentsAfterTheLastImageBecomeTheImageComment) {
    auto G = Load(GifFile(Cat({OnePixelImage(), Extension(0xFE, {}, {"made", "here"})})));
    ASSERT_EQ(G->GetComment()->GetCount(), 2);
    EXPECT_EQ(G->GetComment()->Get(0), "made");
    // Saving writes it back and forces version 2.
    const TBytes F = Save(G.get());
    // Each comment line goes out as its own sub-block with its length in front, and a zero ends
    // the extension.
    EXPECT_LT(Find(F, {0x21, 0xFE, 4, 'm', 'a', 'd', 'e', 4, 'h', 'e', 'r', 'e', 0}), F.size());
    // Byte 4 tells GIF87a from GIF89a; comment extensions belong to the latter.
    EXPECT_EQ(F[4], '9');
}

TEST_F(JvGIFTest, ZeroBytesBetweenBlocksAreSkipped) {
    // Zeros stand before and after the image. They must neither add a frame nor mark the picture
    // as corrupt.
    auto G = Load(GifFile(Cat({TBytes{0, 0, 0}, OnePixelImage(), TBytes{0, 0}})));
    EXPECT_EQ(G->GetCount(), 1);
    EXPECT_FALSE(G->GetCorrupt());
}

TEST_F(JvGIFTest, DamagedDataLoadsAsFarAsItGoes) {
    // The last sub-block claims 5 bytes; 2 are there.
    TBytes Image = OnePixelImage();
    // Dropping the terminator leaves the two data bytes at the end of the file. Byte 11, after the
    // descriptor and the code size, is the sub-block's length.
    Image.resize(Image.size() - 1);
    Image[11] = 5;
    auto G = Load(GifFile(Image, 1, 1, false));
    ASSERT_EQ(G->GetCount(), 1);
    EXPECT_TRUE(G->GetFrame(0)->GetCorrupt());
    EXPECT_EQ(G->GetWidth(), 1);
    // Without the tolerance the same file is refused.
    GIFTolerateCorruption = false;
    EXPECT_EQ(MessageOf([&] { Load(GifFile(Image, 1, 1, false)); }), "Stream read error");
}

TEST_F(JvGIFTest, DataEndingAfterAWholeSubBlockNeedsNoTerminator) {
    TBytes Image = OnePixelImage();
    // Removes just the zero terminator. The sub-block before it is complete, so the pixel decodes
    // and the frame is not marked corrupt.
    Image.pop_back();
    auto G = Load(GifFile(Image, 1, 1, false));
    EXPECT_FALSE(G->GetFrame(0)->GetCorrupt());
    EXPECT_EQ(G->CurrentBitmap()->PixelAt(0, 0) & 0xFFFFFF, 0u);
}

TEST_F(JvGIFTest, DelaysAreWrittenInHundredths) {
    auto B = MakeBitmap(2, 2, pf1bit, [](int, int) { return clBlack; });
    TJvGIFImage G;
    G.Assign(B.get());
    G.GetFrame(0)->SetAnimationDelay(250);
    const TBytes F = Save(&G);
    // The control block has flags 0, then the delay low byte first: 250 milliseconds are 25
    // hundredths, stored as 25, 0. Index 0 and the terminator follow.
    EXPECT_LT(Find(F, {0x21, 0xF9, 4, 0, 25, 0, 0, 0}), F.size());
    EXPECT_EQ(F[4], '9');
    EXPECT_EQ(Load(F)->GetFrame(0)->GetAnimationDelay(), 250);
}

TEST_F(JvGIFTest, ErrorsCarryTheirTexts) {
    struct Case {
        TBytes File;
        const char* Message;
    };
    TBytes BadVersion = GifFile(OnePixelImage());
    BadVersion[5] = 'b';
    TBytes BadSignature = GifFile(OnePixelImage());
    BadSignature[0] = 'J';
    TBytes BigCode = GifFile(OnePixelImage());
    // Skips the header, the two-colour table and the descriptor to reach the minimum code size,
    // where 12 is out of range.
    BigCode[13 + 6 + 10] = 12;
    const Case Cases[] = {
        {BadVersion, "Unknown GIF version"},
        {BadSignature, "Unknown GIF version"},
        {GifFile(Cat({TBytes{0x21, 0x3A}, OnePixelImage()})), "Unrecognized extension block: 3a"},
        // Extensions followed by neither an image nor the trailer.
        {GifFile(Cat({GraphicControl(0, 0, 0), TBytes{'?', 1}, OnePixelImage()})), "Stream read error"},
        // A fixed-size body cut short is not read past the data.
        {GifFile(TBytes{0x21, 0xF9, 4, 0}, 1, 1, false), "Stream read error"},
        {GifFile(TBytes{0x2C, 0, 0, 0}, 1, 1, false), "Stream read error"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(MessageOf([&] { Load(C.File); }), C.Message);
    // After an image, an unknown byte simply ends the file.
    EXPECT_EQ(Load(GifFile(Cat({OnePixelImage(), TBytes{'?', 1}})))->GetCount(), 1);
    // The code size error needs the tolerance off; with it on, a size out of range is clamped and
    // decoding goes on.
    GIFTolerateCorruption = false;
    EXPECT_EQ(MessageOf([&] { Load(BigCode); }), "GIF code size not in range 2 to 9");
    TJvGIFImage Empty;
    TMemoryStream S;
    EXPECT_EQ(MessageOf([&] { Empty.SaveToStream(&S); }), "No GIF Data to write");
    EXPECT_EQ(MessageOf([&] { Empty.SetWidth(3); }), "Cannot change the Size of a GIF image");
}

TEST_F(JvGIFTest, AHugeFrameIsRefusedNotAllocated) {
    TBytes Image = OnePixelImage();
    // Bytes 5 to 8 are the width and height, low byte first. Together they ask for about 4.3
    // billion pixels, so the size has to be refused before memory is taken for it.
    Image[5] = Image[6] = Image[7] = Image[8] = 0xFF; // 65535 x 65535
    const std::string M = MessageOf([&] { Load(GifFile(Image)); });
    EXPECT_EQ(M, "GIF image is too large");
}

TEST_F(JvGIFTest, FormDataLengthIsCappedToTheBytesThere) {
    const TBytes File = GifFile(OnePixelImage());
    TMemoryStream S;
    // The length in front is stored low byte first and reads as 0x7FFFFFFF, about two billion,
    // while just a small file follows. The reader must go by what the stream holds.
    const Byte Length[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    S.Write(Length, 4);
    S.Write(File.data(), static_cast<LongInt>(File.size()));
    S.SetPosition(0);
    TJvGIFImage G;
    G.ReadData(&S);
    EXPECT_EQ(G.GetCount(), 1);
    // Written form data: the exact length first.
    TMemoryStream Out;
    G.WriteData(&Out);
    const TBytes Saved = Save(&G);
    // The extra 4 bytes are the length field itself.
    EXPECT_EQ(Out.GetSize(), static_cast<Int64>(Saved.size() + 4));
}

TEST_F(JvGIFTest, LargeImagesRestartTheCodeTableAt4094) {
    // Noise makes new strings all the time, so the table fills many times.
    std::mt19937 Rng(7);
    // At most 64 colours over 19200 pixels: they fit an 8-bit palette and still make few repeated
    // strings.
    auto B = MakeBitmap(160, 120, pf8bit,
                        [&](int, int) { return RGB(Rng() % 4 * 80, Rng() % 4 * 80, Rng() % 4 * 80); });
    TJvGIFImage G;
    G.Assign(B.get());
    const TBytes F = Save(&G);
    // Walk the codes as a reader does and look at every clear after the first.
    const TGIFBytes& S = G.GetFrame(0)->GetCodeStream();
    // With a code size of 8 the clear code is 256, the end code 257 and the first free entry 258,
    // which is why Next starts at Clear + 2.
    const int M = S[0], Clear = 1 << M;
    std::vector<int> Codes;
    std::vector<int> NextAtClear;
    {
        std::uint64_t Buffer = 0;
        int Bits = 0, Width = M + 1, Next = Clear + 2;
        bool First = true;
        std::size_t Pos = 1;
        int Left = 0;
        for (;;) {
            // Collects bytes until a whole code is there. The first byte added is the lowest, and
            // Left counts what remains of the current sub-block; a length of zero ends the data.
            while (Bits < Width) {
                if (Left == 0) {
                    Left = S.at(Pos++);
                    if (Left == 0) break;
                }
                Buffer |= std::uint64_t(S.at(Pos++)) << Bits;
                Bits += 8;
                --Left;
            }
            // The break inside the inner loop leaves just that loop, so the end of the data has to
            // be caught again here.
            if (Bits < Width) break;
            const int Code = static_cast<int>(Buffer & ((1u << Width) - 1));
            Buffer >>= Width;
            Bits -= Width;
            Codes.push_back(Code);
            if (Code == Clear + 1) break;
            if (Code == Clear) {
                // Records how far the table had grown when the clear came. For the opening clear
                // this is still the starting value.
                NextAtClear.push_back(Next);
                Width = M + 1;
                Next = Clear + 2;
                First = true;
                continue;
            }
            // The first code after a clear makes no entry, as there is no earlier code to extend;
            // each later one makes one. The width grows when the next entry no longer fits: at 512
            // the codes go from 9 to 10 bits. It stops at 12 bits, and the table at 4096.
            if (!First && Next < 4096 && ++Next == (1 << Width) && Width < 12) ++Width;
            First = false;
        }
    }
    // The first clear opens the stream; every later one comes when the
    // entries up to 4094 are made (the reader's next code is then 4095).
    ASSERT_GE(NextAtClear.size(), 3u);
    // Starts at 1 to leave out the clear that opens the stream.
    for (std::size_t I = 1; I < NextAtClear.size(); ++I)
        EXPECT_EQ(NextAtClear[I], 4095) << I;
    EXPECT_EQ(Codes.back(), Clear + 1);
    // And it reads back to the same picture.
    auto Back = Load(F);
    TBitmap* R = Back->CurrentBitmap();
    for (int Y = 0; Y < 120; ++Y)
        for (int X = 0; X < 160; ++X)
            ASSERT_EQ(R->PixelAt(X, Y) & 0xFFFFFF, B->PixelAt(X, Y) & 0xFFFFFF) << X << "," << Y;
}

TEST_F(JvGIFTest, EmptyPictureFacts) {
    TJvGIFImage G;
    EXPECT_TRUE(G.GetEmpty());
    EXPECT_EQ(G.GetWidth(), 0);
    EXPECT_TRUE(G.GetTransparent() == false);
    // Asking an empty picture for its bitmap gives an empty bitmap, not null, and afterwards the
    // picture counts one frame. The checks for emptiness therefore come first.
    TBitmap* B = G.CurrentBitmap();
    EXPECT_TRUE(B->GetEmpty());
    EXPECT_EQ(G.GetCount(), 1);
    EXPECT_EQ(G.GetFrameIndex(), 0);
}

TEST_F(JvGIFTest, AssigningSharesTheDataAndFramesGetLocalColours) {
    auto A = Load(GifFile(OnePixelImage()));
    TJvGIFImage B;
    B.Assign(A.get());
    EXPECT_TRUE(B.Equals(A.get()));
    EXPECT_EQ(B.GetCount(), 1);
    TJvGIFImage C;
    C.AppendFrame(A.get());
    // A frame taken from another picture brings its colours as a local table, so C differs from A
    // although the pixels come from there.
    EXPECT_TRUE(C.GetFrame(0)->GetLocalColors());
    EXPECT_FALSE(C.Equals(A.get()));
}

TEST_F(JvGIFTest, RegisteredAsAPictureFormat) {
    EXPECT_EQ(TPicture::FindGraphicClass("gif"), TJvGIFImage::ClassRef());
    EXPECT_NE(TPicture::GraphicFilter(TGraphic::ClassRef()).find("CompuServe GIF Image (*.gif)"),
              std::string::npos);
}

TEST_F(JvGIFTest, PicturesCarryTheirGifInFormData) {
    InitApplication();
    auto G = Load(GifFile(Cat({GraphicControl(1, 7, 1), OnePixelImage()})));
    std::unique_ptr<TPictureHolder> Image(new TPictureHolder(nullptr));
    Image->SetName("Logo");
    Image->GetPicture()->SetGraphic(G.get());
    TMemoryStream S;
    WriteComponentToStream(&S, Image.get());
    // The data: the class name, the length, then the file itself.
    const TBytes Saved = Save(G.get());
    TBytes All(static_cast<std::size_t>(S.GetSize()));
    S.SetPosition(0);
    S.ReadBuffer(All.data(), static_cast<LongInt>(All.size()));
    const std::string Name = "TJvGIFImage";
    // The class name is stored with one length byte in front, here 11.
    TBytes Data{Byte(Name.size())};
    Data.insert(Data.end(), Name.begin(), Name.end());
    const std::uint32_t N = static_cast<std::uint32_t>(Saved.size());
    // The file length takes four bytes, low byte first.
    Data.insert(Data.end(), {Byte(N), Byte(N >> 8), Byte(N >> 16), Byte(N >> 24)});
    Data.insert(Data.end(), Saved.begin(), Saved.end());
    EXPECT_LT(Find(All, Data), All.size());
    std::unique_ptr<TPictureHolder> Back(new TPictureHolder(nullptr));
    S.SetPosition(0);
    ReadComponentFromStream(&S, Back.get());
    // The cast succeeds only if reading made a graphic of the class named in the data, since the
    // new holder had none to start with.
    auto* Read = dynamic_cast<TJvGIFImage*>(Back->GetPicture()->GetGraphic());
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->GetCount(), 1);
    EXPECT_EQ(Read->GetFrame(0)->GetAnimationDelay(), 70);
    EXPECT_EQ(Read->GetWidth(), 1);
}

TEST_F(JvGIFTest, TheClipboardGetsTheGifOnlyWhenEveryFrameIsEncoded) {
    InitApplication();
    auto B = MakeBitmap(4, 3, pf1bit, [](int X, int) { return X % 2 ? clWhite : clBlack; });
    struct Case {
        bool Saved;
        bool HasGif;
    };
    // The two cases differ just in whether the picture was saved first, which encodes its frame.
    // Without that the clipboard gets the bitmap alone.
    for (const Case& C : {Case{false, false}, Case{true, true}}) {
        TJvGIFImage G;
        G.Assign(B.get());
        if (C.Saved) Save(&G);
        // Puts text there first, so the check below shows that assigning the picture replaces the
        // old contents.
        Clipboard()->SetAsText("before");
        Clipboard()->Assign(&G);
        EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
        EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
        EXPECT_EQ(Clipboard()->HasFormat(CF_JVGIF()), C.HasGif);
        // Pasted into a picture: a GIF when the clipboard holds one, else the bitmap.
        TPicture Pasted;
        Pasted.Assign(Clipboard());
        ASSERT_NE(Pasted.GetGraphic(), nullptr);
        EXPECT_EQ(dynamic_cast<TJvGIFImage*>(Pasted.GetGraphic()) != nullptr, C.HasGif);
        EXPECT_EQ(Pasted.GetGraphic()->GetWidth(), 4);
        TJvGIFImage Back;
        // The bitmap is there in both cases, and loading it makes a GIF picture of one frame.
        Back.LoadFromClipboardFormat(CF_BITMAP);
        ASSERT_EQ(Back.GetCount(), 1);
        EXPECT_EQ(Back.GetWidth(), 4);
        EXPECT_EQ(Back.CurrentBitmap()->PixelAt(1, 0) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST_F(JvGIFTest, TheGifClipboardFormatIsRegisteredWithPictures) {
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_JVGIF()));
    EXPECT_EQ(TPicture::ClipboardFormatOf(TJvGIFImage::ClassRef()), CF_JVGIF());
    // Registering a name a second time returns the same format number, so other code can reach the
    // format by its name.
    EXPECT_EQ(RegisterClipboardFormatA("JvGIF Image"), CF_JVGIF());
}

TEST_F(JvGIFTest, AnAbortWhileEncodingLeavesAnEmptyFrame) {
    auto B = MakeBitmap(4, 40, pf8bit, [](int X, int Y) { return RGB(X, Y, 0); });
    TJvGIFImage G;
    G.Assign(B.get());
    G.OnProgress = [](TGIFProgressStage Stage, Byte Percent, const AnsiString&) {
        // Raised from inside the progress call, in the middle of encoding. The exception must
        // reach the caller of SaveToStream, and the codes made up to then must not stay in the
        // frame.
        if (Stage == gpsRunning && Percent >= 50) throw EAbort("Operation aborted");
    };
    TMemoryStream S;
    EXPECT_THROW(G.SaveToStream(&S), EAbort);
    EXPECT_TRUE(G.GetFrame(0)->GetCodeStream().empty());
}

TEST_F(JvGIFTest, AFrameWithoutAreaIsRefusedWithoutDecodingPastItsPixels) {
    // A width or height of 0 falls back to the screen's, which is 0 as well:
    // no pixel is placed, and the empty bitmap is not a valid picture.
    for (auto [W, H] : {std::pair{0, 1}, {1, 0}, {0, 0}}) {
        TBytes Image = OnePixelImage();
        // Bytes 5 and 7 are the low bytes of the width and height; the high bytes are already 0
        // for a one-pixel image.
        Image[5] = static_cast<Byte>(W);
        Image[7] = static_cast<Byte>(H);
        const TBytes File = GifFile(Image, W == 0 ? 0 : 1, H == 0 ? 0 : 1);
        EXPECT_EQ(MessageOf([&] { Load(File); }), "Bitmap image is not valid") << W << "x" << H;
    }
}

TEST_F(JvGIFTest, CodecErrorsCarryTheirTexts) {
    // No colour table anywhere: the frame has no bits to decode with.
    TBytes NoColours = GifFile(OnePixelImage());
    // Clears the flags that announce a global table; the six bytes of that table are then removed
    // so that the image follows the header directly.
    NoColours[10] = 0;
    NoColours.erase(NoColours.begin() + 13, NoColours.begin() + 19);
    EXPECT_EQ(MessageOf([&] { Load(NoColours); }), "Wrong number of colors; must be a power of 2");

    // Codes that make entries 6 and 7 each other's prefix: decoding 6 then
    // walks round the loop (minimum code size 2, two colours, 64 x 64).
    TBytes Stream{2};
    {
        std::uint32_t Bits = 0;
        int Count = 0;
        TBytes Data;
        // Code 4 clears. Then 7 comes first, 6 makes entry 6 with prefix 7, and the next 7 makes
        // entry 7 with prefix 6. The next entry would be 8, so the codes grow to 4 bits, and the
        // following 6 meets the loop. Code 5 ends the stream.
        for (auto [Code, Size] : {std::pair{4, 3}, {7, 3}, {6, 3}, {7, 3}, {6, 4}, {5, 4}}) {
            Bits |= static_cast<std::uint32_t>(Code) << Count;
            Count += Size;
            while (Count >= 8) {
                Data.push_back(static_cast<Byte>(Bits));
                Bits >>= 8;
                Count -= 8;
            }
        }
        // The codes have 20 bits in all, so 4 of them are left for a last, partly filled byte.
        if (Count > 0) Data.push_back(static_cast<Byte>(Bits));
        Stream.push_back(static_cast<Byte>(Data.size()));
        Stream.insert(Stream.end(), Data.begin(), Data.end());
        Stream.push_back(0);
    }
    // An image descriptor at 0, 0 with size 64 x 64 and no local table.
    TBytes Loop{0x2C, 0, 0, 0, 0, 64, 0, 64, 0, 0};
    Loop.insert(Loop.end(), Stream.begin(), Stream.end());
    auto Tolerated = Load(GifFile(Loop, 64, 64));
    EXPECT_TRUE(Tolerated->GetFrame(0)->GetCorrupt());
    GIFTolerateCorruption = false;
    EXPECT_EQ(MessageOf([&] { Load(GifFile(Loop, 64, 64)); }), "GIF encoded data is corrupt");

    // Only 1, 4 and 8-bit bitmap files are encoded.
    auto B = MakeBitmap(3, 2, pf24bit, [](int, int) { return clRed; });
    TMemoryStream S;
    B->SaveToStream(&S);
    const TGIFBytes File(static_cast<const Byte*>(S.GetMemory()),
                         static_cast<const Byte*>(S.GetMemory()) + S.GetSize());
    TGIFColorTable Colors;
    Integer W = 0, H = 0;
    EXPECT_EQ(MessageOf([&] { EncodeGIFFrame(File, Colors, W, H); }), "GIF image encoding error");
    // Twenty bytes are less than the 54 of the bitmap headers, so the cut file must be refused
    // before its fields are used.
    EXPECT_EQ(MessageOf([&] { EncodeGIFFrame(TGIFBytes(File.begin(), File.begin() + 20), Colors, W, H); }),
              "GIF image encoding error");
}

// The encoder finds the strings it made: a picture of one colour goes out
// as ever longer runs (about the square root of twice its pixels in codes,
// table restarts aside), where an encoder that missed them would write a
// code a pixel; and runs across many restarts read back exactly.
TEST_F(JvGIFTest, TheEncoderFindsTheStringsItMadeAcrossRestarts) {
    // Runs of 1, 2, 3 and so on reach a million pixels after about 1414 codes, some 2000 bytes. A
    // code for each pixel would take over a million bytes, so the limit of 20000 separates the two
    // clearly.
    auto Flat = MakeBitmap(1000, 1000, pf8bit, [](int, int) { return RGB(0, 128, 0); });
    TJvGIFImage G;
    G.Assign(Flat.get());
    EXPECT_LT(G.GetFrame(0)->GetCodeStream().size(), 20000u);
    // Stripes of two colours long enough to fill the table many times over.
    auto Stripes =
        MakeBitmap(700, 300, pf4bit, [](int X, int Y) { return ((X / 3 + Y) % 5) ? clRed : clBlue; });
    TJvGIFImage H;
    H.Assign(Stripes.get());
    auto Back = Load(Save(&H));
    TBitmap* R = Back->CurrentBitmap();
    for (int Y = 0; Y < 300; ++Y)
        for (int X = 0; X < 700; ++X)
            ASSERT_EQ(R->PixelAt(X, Y) & 0xFFFFFF, Stripes->PixelAt(X, Y) & 0xFFFFFF) << X << "," << Y;
}

// 35 bytes that declare a frame of 1025 x 8968 pixels (under the pixel cap):
// a code stream that places one pixel of colour 1 and ends, so the rest of
// the frame takes colour 0. The whole frame is made, and no pixel is left as
// the memory held it.
TEST_F(JvGIFTest, AFewBytesDeclaringALargeFrameLoadItWhole) {
    // The screen is 1 x 1, but the frame's bytes 01 04 and 08 23 read as 0x0401 = 1025 and 0x2308
    // = 8968. The code bytes 4C 01 hold three 3-bit codes from the low end: 4 clears, 1 is the
    // white pixel, 5 ends.
    const TBytes File = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                         0x00, 0x12, 0x34, 0x56, 0xFF, 0xFF, 0xFF, 0x2C, 0x00, 0x00, 0x00, 0x00,
                         0x01, 0x04, 0x08, 0x23, 0x00, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B};
    ASSERT_EQ(File.size(), 35u);
    const auto G = Load(File);
    TBitmap* B = G->CurrentBitmap();
    ASSERT_NE(B, nullptr);
    ASSERT_EQ(B->GetWidth(), 1025);
    ASSERT_EQ(B->GetHeight(), 8968);
    EXPECT_EQ(B->PixelAt(0, 0), RGB(0xFF, 0xFF, 0xFF));
    // Samples the pixel right after the decoded one, the row ends, the middle and the last row, so
    // a fill that stops early is found.
    for (auto [X, Y] : {std::pair{1, 0}, {1024, 0}, {0, 1}, {512, 4484}, {1024, 8967}, {0, 8967}})
        EXPECT_EQ(B->PixelAt(X, Y), RGB(0x12, 0x34, 0x56)) << X << "," << Y;
}

// A frame with a transparent colour lets the canvas show through where it
// has that colour and stretches the rest onto the target rectangle.
TEST_F(JvGIFTest, ATransparentFrameIsDrawnStretchedOverTheCanvas) {
    struct Case {
        const char* Name;
        bool PictureTransparent;
        TColor FrameTransparent;
        TRect Target;
        TColor Left, Right; // the target's left and right halves after drawing
    };
    // Both settings are needed for the canvas to show through: the third case turns off the
    // picture's flag, the fourth gives the frame no transparent colour, and in both the left half
    // stays white.
    const Case Cases[] = {
        {"transparent white", true, clWhite, TRect{0, 0, 4, 2}, clBlue, clRed},
        {"at an offset", true, clWhite, TRect{2, 1, 6, 3}, clBlue, clRed},
        {"the picture drawn opaque", false, clWhite, TRect{0, 0, 4, 2}, clWhite, clRed},
        {"a frame without a transparent colour", true, clNone, TRect{0, 0, 4, 2}, clWhite, clRed},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // 2 x 1: white, red.
        auto Strip = MakeBitmap(2, 1, pf24bit, [](int X, int) { return X == 0 ? clWhite : clRed; });
        TJvGIFImage G;
        G.Assign(Strip.get());
        G.GetFrame(0)->SetTransparentColor(C.FrameTransparent);
        G.SetTransparent(C.PictureTransparent);
        // Leaves at least a column to the right and a row below even for the offset target, which
        // ends at x 6 and y 3; the last two checks look there.
        TBitmap Target(7, 4);
        Target.SetPixelFormat(pf24bit);
        Target.GetCanvas()->GetBrush()->SetColor(clBlue);
        Target.GetCanvas()->FillRect(TRect{0, 0, 7, 4});
        Target.GetCanvas()->StretchDraw(C.Target, &G);
        const int X = C.Target.Left, Y = C.Target.Top;
        for (int Dy : {0, 1}) {
            // Two source pixels are stretched over four columns and two rows, so each colour fills
            // a 2 x 2 square.
            EXPECT_EQ(C.Left, Target.GetCanvas()->GetPixel(X, Y + Dy)) << Dy;
            EXPECT_EQ(C.Left, Target.GetCanvas()->GetPixel(X + 1, Y + Dy)) << Dy;
            EXPECT_EQ(C.Right, Target.GetCanvas()->GetPixel(X + 2, Y + Dy)) << Dy;
            EXPECT_EQ(C.Right, Target.GetCanvas()->GetPixel(X + 3, Y + Dy)) << Dy;
        }
        EXPECT_EQ(clBlue, Target.GetCanvas()->GetPixel(X + 4, Y)) << "beyond the target rectangle";
        EXPECT_EQ(clBlue, Target.GetCanvas()->GetPixel(X, Y + 2)) << "below the target rectangle";
    }
}

TEST_F(JvGIFTest, AnEmptyTargetShowsNoFrame) {
    auto Strip = MakeBitmap(2, 1, pf24bit, [](int X, int) { return X == 0 ? clWhite : clRed; });
    for (bool PictureTransparent : {true, false}) {
        SCOPED_TRACE(PictureTransparent ? "transparent" : "opaque");
        TJvGIFImage G;
        G.Assign(Strip.get());
        G.GetFrame(0)->SetTransparentColor(clWhite);
        G.SetTransparent(PictureTransparent);
        TBitmap Target(4, 4);
        Target.SetPixelFormat(pf24bit);
        Target.GetCanvas()->GetBrush()->SetColor(clBlue);
        Target.GetCanvas()->FillRect(TRect{0, 0, 4, 4});
        // The first rectangle has no width, the second no height. Neither may change one of the 16
        // blue pixels, whether the picture is drawn transparent or opaque.
        for (const TRect& R : {TRect{1, 1, 1, 3}, TRect{1, 1, 3, 1}}) {
            Target.GetCanvas()->StretchDraw(R, &G);
            for (int Y = 0; Y < 4; ++Y)
                for (int X = 0; X < 4; ++X)
                    EXPECT_EQ(clBlue, Target.GetCanvas()->GetPixel(X, Y)) << X << "," << Y;
        }
    }
}
