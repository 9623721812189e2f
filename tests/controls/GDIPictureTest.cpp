/*
 * Checks how a TGDIPPicture takes in images, tells listeners about it, measures itself, draws, and
 * gives its bytes back. Tests that care about events attach a TEvents log through Watch, usually
 * after a first load, so the log shows just the step under test. Drawing tests fill a canvas with
 * a known colour, stretch the picture onto it and read pixels back, masked to their three colour
 * bytes. The last part examines the pager's button bitmaps held as resources: their file layout,
 * their transparency and the direction of their glyphs.
 */
#include "controls/GDIPicture.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string FixturePath(const char* Name) {
    return std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/gdiplus/" + Name;
}

// Both handlers append to one log, so a test can check the order of the two events as well as
// their number.
struct TEvents : TObject {
    std::vector<std::string> Log;
    void Change(TObject*) { Log.push_back("change"); }
    void Clear(TObject*) { Log.push_back("clear"); }
};

void Watch(TGDIPPicture& P, TEvents& E) {
    P.SetOnChange(TNotifyEvent(&E, &TEvents::Change));
    P.SetOnClear(TNotifyEvent(&E, &TEvents::Clear));
}

TEST(GDIPicture, AssignSourcesAndTheirEvents) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Events;
        bool Empty;
    };
    // The sources differ in size (5, 3 and 7 wide), so the size found after Assign tells which
    // source was really taken over.
    TGDIPPicture Loaded;
    Loaded.LoadFromFile(FixturePath("rgb.png"));
    TGDIPPicture EmptyPicture;
    TBitmap Bitmap;
    Bitmap.SetWidth(3);
    Bitmap.SetHeight(2);
    TBitmap Wide;
    Wide.SetWidth(7);
    Wide.SetHeight(2);
    TPicture HoldingBitmap;
    HoldingBitmap.SetGraphic(&Wide);
    TPicture WithoutGraphic;
    TFont Font;
    // Each case starts from a loaded picture. Nil reports change and then clear, an empty picture
    // reports change alone, and a framework picture without a graphic or an unrelated class such
    // as a font empties the target without any event.
    for (TCase C : {TCase{"nil", {"change", "clear"}, true}, TCase{"empty picture", {"change"}, true},
                    TCase{"picture", {"change"}, false}, TCase{"bitmap", {"change"}, false},
                    TCase{"framework picture", {"change"}, false},
                    TCase{"framework picture without graphic", {}, true}, TCase{"font", {}, true}}) {
        TGDIPPicture P;
        P.LoadFromFile(FixturePath("rgb24.bmp"));
        TEvents E;
        Watch(P, E);
        std::string N = C.Name;
        // The case name selects the source, and a name matched by no branch falls through to
        // Bitmap. A new case therefore needs its own branch here, or it silently tests the bitmap
        // again.
        TPersistent* Source = N == "nil"                 ? nullptr
                              : N == "empty picture"     ? static_cast<TPersistent*>(&EmptyPicture)
                              : N == "picture"           ? static_cast<TPersistent*>(&Loaded)
                              : N == "framework picture" ? static_cast<TPersistent*>(&HoldingBitmap)
                              : N == "framework picture without graphic"
                                  ? static_cast<TPersistent*>(&WithoutGraphic)
                              : N == "font" ? static_cast<TPersistent*>(&Font)
                                            : static_cast<TPersistent*>(&Bitmap);
        P.Assign(Source);
        EXPECT_EQ(E.Log, C.Events) << C.Name;
        EXPECT_EQ(P.GetEmpty(), C.Empty) << C.Name;
        if (N == "picture") {
            EXPECT_EQ(P.GetWidth(), 5);
        }
        if (N == "bitmap") {
            EXPECT_EQ(P.GetHeight(), 2);
        }
        if (N == "framework picture") {
            EXPECT_EQ(P.GetWidth(), 7);
        }
        if (!C.Empty) continue;
        // An empty picture draws nothing.
        TBitmap B;
        B.SetWidth(10);
        B.SetHeight(10);
        B.GetCanvas()->GetBrush()->SetColor(clWhite);
        B.GetCanvas()->FillRect(TRect{0, 0, 10, 10});
        B.GetCanvas()->StretchDraw(TRect{0, 0, 10, 10}, &P);
        int Inked = 0;
        // Counts the pixels that are no longer white. The mask drops the top byte of the colour,
        // which is not part of red, green or blue.
        for (int Y = 0; Y < 10; ++Y)
            for (int X = 0; X < 10; ++X)
                Inked += (B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        EXPECT_EQ(Inked, 0) << C.Name;
    }
}

TEST(GDIPicture, LoadingKeepsTheBytesAndAMissingFileLeavesItEmpty) {
    TGDIPPicture P;
    TEvents E;
    Watch(P, E);
    P.LoadFromFile(FixturePath("rgb.png"));
    // Loading from a file reports clear before change, even into a fresh picture. Loading from a
    // stream, tested further down, reports change alone.
    EXPECT_EQ(E.Log, (std::vector<std::string>{"clear", "change"}));
    EXPECT_FALSE(P.GetEmpty());
    EXPECT_EQ(P.GetWidth(), 5);
    EXPECT_EQ(P.GetHeight(), 4);
    std::ifstream In(FixturePath("rgb.png"), std::ios::binary);
    std::string Bytes((std::istreambuf_iterator<char>(In)), {});
    TMemoryStream Out;
    P.SaveToStream(&Out);
    // The saved stream must equal the file byte for byte, so the picture has to keep the original
    // data and not encode the image anew.
    EXPECT_EQ(std::string(static_cast<const char*>(Out.GetMemory()), static_cast<std::size_t>(Out.GetSize())),
              Bytes);

    TGDIPPicture Missing;
    EXPECT_NO_THROW(Missing.LoadFromFile(FixturePath("no-such-file.png")));
    EXPECT_TRUE(Missing.GetEmpty());
}

TEST(GDIPicture, PngStretchesToTheRectangleAndRecordsItsOwnSize) {
    TBitmap B;
    B.SetWidth(40);
    B.SetHeight(40);
    B.GetCanvas()->GetBrush()->SetColor(clWhite);
    B.GetCanvas()->FillRect(TRect{0, 0, 40, 40});
    TGDIPPicture P;
    TMemoryStream Data;
    Data.LoadFromFile(FixturePath("rgb.png"));
    Data.Seek(Int64(0), soBeginning);
    P.LoadFromStream(&Data);
    // The 5 x 4 image is stretched over 32 x 32 pixels, yet the size recorded afterwards must
    // still be that of the image and not of the rectangle.
    B.GetCanvas()->StretchDraw(TRect{4, 4, 36, 36}, &P);
    EXPECT_EQ(P.GetWidth(), 5);
    EXPECT_EQ(P.GetHeight(), 4);
    // Right and bottom of the rectangle are exclusive: 35 is the last column and row that is
    // painted, and 36 is already background. The upper edge is probed the same way with rows 4 and
    // 3.
    EXPECT_NE(B.GetCanvas()->GetPixel(35, 35) & 0xFFFFFF, 0xFFFFFF);
    EXPECT_NE(B.GetCanvas()->GetPixel(4, 4) & 0xFFFFFF, 0xFFFFFF);
    EXPECT_EQ(B.GetCanvas()->GetPixel(36, 20) & 0xFFFFFF, 0xFFFFFF);
    EXPECT_EQ(B.GetCanvas()->GetPixel(20, 3) & 0xFFFFFF, 0xFFFFFF);
}

// Every format the drawing layer decodes measures to its own size and
// draws stretched into the rectangle.
TEST(GDIPicture, EachDecodedFormatMeasuresAndDraws) {
    struct TCase {
        const char* File;
        int Width, Height;
        TPoint Opaque; // a pixel of the image that is not white
    };
    // The opaque points are in image coordinates, before stretching. They must name a pixel that
    // is visibly not white, or the drawing check below could not tell it from the canvas.
    const TCase Cases[] = {
        {"blocks.jpg", 16, 8, {2, 2}},      {"grey.jpg", 8, 8, {1, 1}}, {"pal.gif", 6, 4, {0, 0}},
        {"interlaced.gif", 16, 19, {0, 0}}, {"rgb.tif", 5, 3, {4, 0}},  {"mask4.ico", 8, 8, {1, 0}},
        {"alpha32.ico", 6, 5, {0, 0}},      {"png.ico", 3, 3, {1, 1}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.File);
        TGDIPPicture P;
        P.LoadFromFile(FixturePath(C.File));
        EXPECT_EQ(P.GetWidth(), C.Width);
        EXPECT_EQ(P.GetHeight(), C.Height);
        TBitmap B;
        // Twice the image size plus a border of 2 pixels on each side: a 5 x 3 image gets a 14 x
        // 10 canvas.
        B.SetWidth(2 * C.Width + 4);
        B.SetHeight(2 * C.Height + 4);
        B.GetCanvas()->GetBrush()->SetColor(clWhite);
        B.GetCanvas()->FillRect(TRect{0, 0, B.GetWidth(), B.GetHeight()});
        B.GetCanvas()->StretchDraw(TRect{2, 2, 2 + 2 * C.Width, 2 + 2 * C.Height}, &P);
        // An image pixel maps to the canvas as 2 + 2 * coordinate. For rgb.tif the point (4, 0) is
        // looked up at (10, 2).
        EXPECT_NE(B.GetCanvas()->GetPixel(2 + 2 * C.Opaque.X, 2 + 2 * C.Opaque.Y) & 0xFFFFFF, 0xFFFFFFu);
        // The first pixel diagonally past the lower right corner, (12, 8) for the 5 x 3 image. The
        // border keeps it on the canvas.
        EXPECT_EQ(B.GetCanvas()->GetPixel(2 + 2 * C.Width, 2 + 2 * C.Height) & 0xFFFFFF, 0xFFFFFFu)
            << "nothing outside the rectangle";
    }
}

TEST(GDIPicture, AssignedToItselfItKeepsItsBytes) {
    TGDIPPicture P;
    P.LoadFromFile(FixturePath("rgb.png"));
    TEvents E;
    Watch(P, E);
    // An Assign that emptied the target before copying from the source would lose the image here,
    // as both are the same object. The bytes and the width are checked afterwards for that reason.
    P.Assign(&P);
    EXPECT_FALSE(P.GetEmpty());
    EXPECT_EQ(E.Log, (std::vector<std::string>{"change"}));
    TMemoryStream Out;
    P.SaveToStream(&Out);
    std::ifstream In(FixturePath("rgb.png"), std::ios::binary);
    std::string Bytes((std::istreambuf_iterator<char>(In)), {});
    EXPECT_EQ(std::string(static_cast<const char*>(Out.GetMemory()), static_cast<std::size_t>(Out.GetSize())),
              Bytes);
    EXPECT_EQ(P.GetWidth(), 5);
}

std::string Bytes(TMemoryStream& S) {
    return std::string(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
}

std::string FileBytes(const char* Name) {
    std::ifstream In(FixturePath(Name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(In)), {});
}

// A filer that notes the binary properties a picture declares and what it
// would write.
struct TNotingFiler : TFiler {
    // No stream is handed to the base class, because the overrides below collect what they are
    // given themselves.
    TNotingFiler() : TFiler(nullptr) {}
    void DefineProperty(const AnsiString&, TReaderProc, TWriterProc, bool) override {}
    void DefineBinaryProperty(const AnsiString& Name, TStreamProc, TStreamProc WriteData,
                              bool HasData) override {
        Names.push_back(Name);
        // The writer is run at once, and only when the picture says it has data, so Written stays
        // empty for an empty picture.
        if (HasData) WriteData(&Written);
        Has.push_back(HasData);
    }
    std::vector<AnsiString> Names;
    std::vector<bool> Has;
    TMemoryStream Written;
};

// The using-declaration makes DefineProperties public, so the test can call it directly with its
// own filer.
struct TFiledPicture : TGDIPPicture {
    using TGDIPPicture::DefineProperties;
};

TEST(GDIPicture, DataIsWrittenOnlyWhenThePictureHoldsAnImage) {
    for (bool Loaded : {false, true}) {
        TFiledPicture P;
        if (Loaded) P.LoadFromFile(FixturePath("rgb.png"));
        TNotingFiler F;
        P.DefineProperties(&F);
        // The property is declared in both cases under the same name. What changes with the image
        // is the flag that says whether there is data to write.
        ASSERT_EQ(F.Names, std::vector<AnsiString>{"Data"});
        EXPECT_EQ(F.Has, std::vector<bool>{Loaded});
        EXPECT_EQ(Bytes(F.Written), Loaded ? FileBytes("rgb.png") : std::string()) << "the file itself";
    }
}

TEST(GDIPicture, LoadingFromStreamsAndResources) {
    struct TCase {
        const char* Name;
        // A plain function pointer is enough because the lambdas in the table capture nothing;
        // they get the picture as their argument.
        void (*Load)(TGDIPPicture&);
        std::vector<std::string> Events;
        bool Empty;
        std::string Data;
    };
    // Each case begins with rgb.png loaded. A null stream and an unknown resource must leave those
    // bytes in place, whereas a missing file empties the picture, and none of the three raises an
    // event.
    const TCase Cases[] = {
        {"no stream", [](TGDIPPicture& P) { P.LoadFromStream(nullptr); }, {}, false, FileBytes("rgb.png")},
        {"a stream",
         [](TGDIPPicture& P) {
             // The stream is destroyed when the lambda returns, so the bytes compared later must
             // come from the picture's own storage.
             TMemoryStream S;
             S.LoadFromFile(FixturePath("pal.gif"));
             S.Seek(Int64(0), soBeginning);
             P.LoadFromStream(&S);
         },
         {"change"},
         false,
         FileBytes("pal.gif")},
        {"a missing resource",
         [](TGDIPPicture& P) { P.LoadFromResourceName(HInstance, "NOSUCHPICTURE"); },
         {},
         false,
         FileBytes("rgb.png")},
        {"a missing file",
         [](TGDIPPicture& P) { P.LoadFromFile(FixturePath("no-such-file.png")); },
         {},
         true,
         std::string()},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TGDIPPicture P;
        P.LoadFromFile(FixturePath("rgb.png"));
        TEvents E;
        Watch(P, E);
        EXPECT_NO_THROW(C.Load(P));
        EXPECT_EQ(E.Log, C.Events);
        EXPECT_EQ(P.GetEmpty(), C.Empty);
        TMemoryStream Out;
        P.SaveToStream(&Out);
        // For a picture that ended up empty the saved content is not compared; the save merely has
        // to run.
        if (!C.Empty) {
            EXPECT_EQ(Bytes(Out), C.Data);
        }
    }
}

TEST(GDIPicture, ABitmapPictureDrawsTheSameEachTime) {
    TGDIPPicture P;
    P.LoadFromFile(FixturePath("rgb24.bmp"));
    ASSERT_FALSE(P.GetEmpty());
    // One pixel list for each draw of the same picture, each on a fresh black canvas. Drawing that
    // altered the picture's state would show up as a difference between the two.
    std::vector<TColor> Draws[2];
    for (std::vector<TColor>& Pixels : Draws) {
        TBitmap B;
        B.SetWidth(12);
        B.SetHeight(12);
        B.GetCanvas()->GetBrush()->SetColor(clBlack);
        B.GetCanvas()->FillRect(TRect{0, 0, 12, 12});
        B.GetCanvas()->StretchDraw(TRect{0, 0, 12, 12}, &P);
        for (int Y = 0; Y < 12; ++Y)
            for (int X = 0; X < 12; ++X)
                Pixels.push_back(B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF);
    }
    // The canvas has 12 x 12 = 144 pixels. If all were still black, two draws that painted nothing
    // would compare equal and the check below would prove nothing.
    EXPECT_NE(std::count(Draws[0].begin(), Draws[0].end(), TColor(0)), 144)
        << "the first draw shows the bitmap";
    EXPECT_EQ(Draws[0], Draws[1]);
}

TEST(GDIPicture, BytesNoLibraryDecodesMeasureNothingAndDrawNothing) {
    const char Junk[] = "this is no image at all";
    TMemoryStream S;
    // sizeof counts the terminating zero as well, so 24 bytes are written.
    S.Write(Junk, sizeof Junk);
    // Writing leaves the position at the end of the stream, so it is set back for the picture to
    // find the bytes.
    S.Seek(Int64(0), soBeginning);
    TGDIPPicture P;
    P.LoadFromStream(&S);
    // Empty means that no bytes are held, not that they cannot be decoded. Code that needs a
    // drawable image must look at the size too, which is 0 x 0 here.
    EXPECT_FALSE(P.GetEmpty());
    EXPECT_EQ(P.GetWidth(), 0);
    EXPECT_EQ(P.GetHeight(), 0);
    TBitmap B;
    B.SetWidth(10);
    B.SetHeight(10);
    B.GetCanvas()->GetBrush()->SetColor(clWhite);
    B.GetCanvas()->FillRect(TRect{0, 0, 10, 10});
    EXPECT_NO_THROW(B.GetCanvas()->StretchDraw(TRect{0, 0, 10, 10}, &P));
    for (int Y = 0; Y < 10; ++Y)
        for (int X = 0; X < 10; ++X)
            EXPECT_EQ(B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF, 0xFFFFFFu) << X << "," << Y;
    // The attempt to draw must not have recorded a size either.
    EXPECT_EQ(P.GetWidth(), 0);
}

// Loading measures before it tells of the change; assigning tells first and
// measures after.
TEST(GDIPicture, TheChangeSeesTheNewSizeWhenLoadedAndTheOldWhenAssigned) {
    struct TSizes : TObject {
        TGDIPPicture* P = nullptr;
        std::vector<int> Widths;
        // The width is read inside the handler, which captures what a listener sees at the moment
        // of the event and not what holds once the call is over.
        void Change(TObject*) { Widths.push_back(P->GetWidth()); }
    };
    struct TCase {
        const char* Name;
        void (*Load)(TGDIPPicture&);
        std::vector<int> Widths; // seen at each change, the picture being 5 wide before
    };
    const TCase Cases[] = {
        {"a file", [](TGDIPPicture& P) { P.LoadFromFile(FixturePath("blocks.jpg")); }, {16}},
        {"a stream",
         [](TGDIPPicture& P) {
             TMemoryStream S;
             S.LoadFromFile(FixturePath("blocks.jpg"));
             S.Seek(Int64(0), soBeginning);
             P.LoadFromStream(&S);
         },
         {16}},
        {"a picture",
         [](TGDIPPicture& P) {
             // Other is gone once the lambda returns, so the width of 16 read at the end must come
             // from data that P holds itself.
             TGDIPPicture Other;
             Other.LoadFromFile(FixturePath("blocks.jpg"));
             P.Assign(&Other);
         },
         {5}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TGDIPPicture P;
        P.LoadFromFile(FixturePath("rgb.png"));
        TSizes Seen;
        // Set before the handler is attached, because Change reads the width through this pointer.
        Seen.P = &P;
        P.SetOnChange(TNotifyEvent(&Seen, &TSizes::Change));
        C.Load(P);
        EXPECT_EQ(Seen.Widths, C.Widths);
        // For the assigned picture this differs from what the handler saw: 5 during the event, 16
        // afterwards.
        EXPECT_EQ(P.GetWidth(), 16) << "measured in the end";
    }
}

// The picture has no clipboard form: both calls leave it as it was and
// raise nothing.
TEST(GDIPicture, ClipboardFormatsChangeNothing) {
    TGDIPPicture P;
    P.LoadFromFile(FixturePath("rgb.png"));
    TEvents E;
    Watch(P, E);
    EXPECT_NO_THROW(P.LoadFromClipboardFormat(CF_BITMAP));
    EXPECT_NO_THROW(P.SaveToClipboardFormat());
    EXPECT_FALSE(P.GetEmpty());
    EXPECT_EQ(P.GetWidth(), 5);
    EXPECT_TRUE(E.Log.empty());
}

// A picture read from a form has no size until it is measured or drawn.
struct TFormPicture : TGDIPPicture {
    using TGDIPPicture::ReadData;
};

TEST(GDIPicture, DrawingAFormLoadedPngRecordsItsOwnSize) {
    struct TCase {
        const char* File;
        int Width, Height; // after drawing into 32 x 32
    };
    // The two files take different paths when drawn: the PNG gets its 5 x 4 recorded by drawing,
    // while the bitmap is painted correctly and still reports 0 x 0.
    for (TCase C : {TCase{"rgb.png", 5, 4}, TCase{"rgb24.bmp", 0, 0}}) {
        TFormPicture P;
        TMemoryStream Data;
        Data.LoadFromFile(FixturePath(C.File));
        Data.Seek(Int64(0), soBeginning);
        // ReadData is called directly, through the using-declaration in TFormPicture, to load the
        // bytes without the measuring that LoadFromStream does.
        P.ReadData(&Data);
        ASSERT_FALSE(P.GetEmpty());
        EXPECT_EQ(P.GetWidth(), 0) << "reading does not measure";
        TBitmap B;
        B.SetWidth(40);
        B.SetHeight(40);
        B.GetCanvas()->GetBrush()->SetColor(clWhite);
        B.GetCanvas()->FillRect(TRect{0, 0, 40, 40});
        B.GetCanvas()->StretchDraw(TRect{4, 4, 36, 36}, &P);
        EXPECT_EQ(P.GetWidth(), C.Width) << C.File << ": bitmaps draw through the framework unmeasured";
        EXPECT_EQ(P.GetHeight(), C.Height) << C.File;
        // The last pixel inside the rectangle is painted for both files, so the stretching cannot
        // depend on the recorded size, which was 0 when drawing began.
        EXPECT_NE(B.GetCanvas()->GetPixel(35, 35) & 0xFFFFFF, 0xFFFFFF) << C.File << ": stretched to 32 x 32";
        EXPECT_EQ(B.GetCanvas()->GetPixel(36, 36) & 0xFFFFFF, 0xFFFFFF) << C.File;
    }
}

TEST(GDIPicture, BitmapsDrawWithTheirBottomLeftColourTransparent) {
    // pal8.bmp: palette entry 4 is RGB(239, 239, 222); make the bottom-left
    // pixel that colour's index.
    std::ifstream In(FixturePath("pal8.bmp"), std::ios::binary);
    std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), {});
    // Pixel data starts at 1078: a 14-byte file header, a 40-byte info header and 256 palette
    // entries of 4 bytes each.
    Bytes[1078] = 4; // bottom row first: the bottom-left pixel
    TMemoryStream Data;
    Data.Write(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    Data.Seek(Int64(0), soBeginning);
    TGDIPPicture P;
    P.LoadFromStream(&Data);
    TBitmap B;
    B.SetWidth(7);
    B.SetHeight(5);
    // Black serves as the marker for transparency: where the keyed colour lies, the canvas shows
    // through as 0. The colours of the other indexes used in the image must not be black for this
    // to work.
    B.GetCanvas()->GetBrush()->SetColor(clBlack);
    B.GetCanvas()->FillRect(TRect{0, 0, 7, 5});
    // Drawn at 7 x 5 without scaling, so each canvas pixel answers to exactly one index byte.
    B.GetCanvas()->StretchDraw(TRect{0, 0, 7, 5}, &P);
    EXPECT_EQ(B.GetCanvas()->GetPixel(0, 4) & 0xFFFFFF, 0u) << "the keyed colour shows what was beneath";
    int Keyed = 0;
    for (int Y = 0; Y < 5; ++Y)
        for (int X = 0; X < 7; ++X) {
            // Rows are stored bottom-up and padded to a multiple of 4 bytes, so 7 pixels take 8.
            // Canvas pixel (0, 4) reads offset 1078, the byte patched above, and (6, 0) reads 1078
            // + 32 + 6 = 1116.
            std::uint8_t Index = static_cast<std::uint8_t>(Bytes[1078 + (4 - Y) * 8 + X]);
            TColor Got = B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF;
            if (Index == 4) {
                EXPECT_EQ(Got, 0) << X << "," << Y;
                ++Keyed;
            } else {
                EXPECT_NE(Got, 0) << X << "," << Y;
            }
        }
    EXPECT_GE(Keyed, 1);
}

} // namespace

namespace {

// Returns what the command prints to standard output. The exit status is dropped, so a command
// that fails without printing looks the same as one that could not be started: an empty string.
std::string RunCommand(const std::string& Command) {
    // pclose is the deleter, so the pipe is closed on each way out. When popen fails the pointer
    // is null, the deleter does not run and the loop below is not entered.
    std::unique_ptr<FILE, int (*)(FILE*)> P(popen(Command.c_str(), "r"), pclose);
    std::string Out;
    char Buf[4096];
    std::size_t N;
    while (P && (N = fread(Buf, 1, sizeof Buf, P.get())) > 0)
        Out.append(Buf, N);
    return Out;
}

// FileSize follows from the other two: 1078 bytes of headers and palette plus the padded rows. A 9
// x 9 picture has rows of 12 bytes and 1078 + 108 = 1186, a 16 x 9 one 1078 + 144 = 1222, and a 9
// x 16 one 1078 + 192 = 1270.
struct TPagerBitmap {
    const char* Name;
    int Width, Height, FileSize;
};

class PagerBitmaps : public ::testing::TestWithParam<TPagerBitmap> {};

// The pager's button pictures: embedded as raw data, loaded by name, laid out
// as the pager expects and read the same by an independent BMP reader.
TEST_P(PagerBitmaps, LoadByNameWithTheirLayoutAndTransparentBackground) {
    const TPagerBitmap& C = GetParam();
    TGDIPPicture P;
    P.LoadFromResourceName(HInstance, C.Name);
    ASSERT_FALSE(P.GetEmpty()) << C.Name;
    EXPECT_EQ(P.GetWidth(), C.Width);
    EXPECT_EQ(P.GetHeight(), C.Height);
    TMemoryStream Data;
    P.SaveToStream(&Data);
    // A fatal check, because the reads below index into the buffer without testing its length.
    ASSERT_EQ(Data.GetSize(), C.FileSize);
    const auto* B = static_cast<const std::uint8_t*>(Data.GetMemory());
    // Reads N bytes at offset At as a little-endian number by starting with the highest byte. The
    // bytes 36 04 00 00 in hex give 0x436, which is 1078.
    auto Le = [&](int At, int N) {
        std::uint32_t V = 0;
        for (int I = N - 1; I >= 0; --I)
            V = (V << 8) | B[At + I];
        return V;
    };
    EXPECT_EQ(Le(2, 4), std::uint32_t(C.FileSize));
    EXPECT_EQ(Le(6, 4), 0u) << "reserved words";
    EXPECT_EQ(Le(10, 4), 1078u);
    EXPECT_EQ(Le(14, 4), 40u);
    EXPECT_EQ(Le(18, 4), std::uint32_t(C.Width));
    EXPECT_EQ(Le(22, 4), std::uint32_t(C.Height)) << "positive: rows bottom-up";
    EXPECT_EQ(Le(26, 2), 1u);
    EXPECT_EQ(Le(28, 2), 8u);
    EXPECT_EQ(Le(30, 4), 0u) << "no compression";
    // The 16-wide pictures leave the image size 0 and use 3,780 pixels per metre.
    EXPECT_EQ(Le(34, 4), C.Width == 16 ? 0u : std::uint32_t(C.FileSize - 1078));
    EXPECT_EQ(Le(38, 4), C.Width == 16 ? 3780u : 3779u);
    EXPECT_EQ(Le(42, 4), C.Width == 16 ? 3780u : 3779u);
    EXPECT_EQ(Le(46, 4), 256u);
    EXPECT_EQ(Le(50, 4), 256u);
    // A palette entry is stored as blue, green, red and a spare byte, so read as one little-endian
    // number it comes out as 0xRRGGBB.
    EXPECT_EQ(Le(54, 4), 0x847B42u) << "outline";
    EXPECT_EQ(Le(58, 4), 0xEFEFDEu) << "background";
    EXPECT_EQ(Le(62, 4), 0xFFFFFFu) << "fill";
    // Index 1 is the background entry checked above. Drawing treats the colour of the bottom-left
    // pixel as transparent, so this byte decides that the background vanishes and not the outline
    // or the fill.
    EXPECT_EQ(B[1078], 1) << "the bottom-left pixel is background";

    // Drawn on black, the background disappears and the glyph stays.
    TBitmap Canvas;
    Canvas.SetWidth(C.Width);
    Canvas.SetHeight(C.Height);
    Canvas.GetCanvas()->GetBrush()->SetColor(clBlack);
    Canvas.GetCanvas()->FillRect(TRect{0, 0, C.Width, C.Height});
    Canvas.GetCanvas()->StretchDraw(TRect{0, 0, C.Width, C.Height}, &P);
    int White = 0;
    for (int Y = 0; Y < C.Height; ++Y)
        for (int X = 0; X < C.Width; ++X) {
            TColor Got = Canvas.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF;
            // This is the background 0xEFEFDE again with its bytes reversed, since a TColor keeps
            // red in the lowest byte.
            EXPECT_NE(Got, 0xDEEFEF) << X << "," << Y;
            if (Got == clWhite) ++White;
        }
    EXPECT_GT(White, 3);

    std::string File = std::string(KELDRO_SOURCE_DIR) + "/resources/RCDATA/" + C.Name + ".bmp";
    // The script prints format, width, height and the value of the bottom-left pixel. For a
    // palette image that value is the index, hence the 1 at the end of the expected text.
    std::string Read =
        RunCommand("/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]);"
                   " print(im.format, im.width, im.height, im.getpixel((0, im.height - 1)))\" '" +
                   File + "'");
    // Without Python or its imaging library there is no output, and the test is reported as
    // skipped. The checks above have run by then.
    if (Read.empty()) GTEST_SKIP() << "no independent reader";
    EXPECT_EQ(Read, "BMP " + std::to_string(C.Width) + " " + std::to_string(C.Height) + " 1\n");
}

// The lambda at the end names each test after its resource, so the names must be unique and fit
// for a test name.
INSTANTIATE_TEST_SUITE_P(
    All, PagerBitmaps,
    ::testing::Values(TPagerBitmap{"PGRAOCLOSE", 9, 9, 1186}, TPagerBitmap{"PGRAOLIST", 9, 9, 1186},
                      TPagerBitmap{"PGRAOPREV", 9, 9, 1186}, TPagerBitmap{"PGRAONEXT", 9, 9, 1186},
                      TPagerBitmap{"PGRAOFIRST", 16, 9, 1222}, TPagerBitmap{"PGRAOLAST", 16, 9, 1222},
                      TPagerBitmap{"PGRAODOWN", 9, 9, 1186}, TPagerBitmap{"PGRAOUP", 9, 9, 1186},
                      TPagerBitmap{"PGRAODOWNLAST", 9, 16, 1270}, TPagerBitmap{"PGRAOUPFIRST", 9, 16, 1270}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The white glyph of a pager button picture as drawn, and which way it
// points: its middle line reaches the glyph's edge on the pointing side while
// the first line does not; an X fills its corners and its centre.
struct TGlyph {
    // Stays '?' when the picture has no white pixel or its shape matches none of the tests in
    // ReadGlyph.
    char Points = '?';
    // The number of separate white strokes crossed along the pointing direction, so a double arrow
    // gives 2.
    int Chevrons = 0;
};

TGlyph ReadGlyph(const char* Name) {
    TGDIPPicture P;
    P.LoadFromResourceName(HInstance, Name);
    TBitmap B;
    B.SetWidth(P.GetWidth());
    B.SetHeight(P.GetHeight());
    B.GetCanvas()->GetBrush()->SetColor(clBlack);
    B.GetCanvas()->FillRect(TRect{0, 0, P.GetWidth(), P.GetHeight()});
    B.GetCanvas()->StretchDraw(TRect{0, 0, P.GetWidth(), P.GetHeight()}, &P);
    // Starts inside out, so the first white pixel sets all four sides. Right is still -1 if there
    // was none, which the test after the loops relies on.
    TRect Box{P.GetWidth(), P.GetHeight(), -1, -1}; // inclusive
    auto White = [&](int X, int Y) { return (B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF) == clWhite; };
    for (int Y = 0; Y < P.GetHeight(); ++Y)
        for (int X = 0; X < P.GetWidth(); ++X)
            if (White(X, Y)) {
                Box.Left = std::min<int>(Box.Left, X);
                Box.Top = std::min<int>(Box.Top, Y);
                Box.Right = std::max<int>(Box.Right, X);
                Box.Bottom = std::max<int>(Box.Bottom, Y);
            }
    TGlyph G;
    if (Box.Right < 0) return G;
    // Both sides are inclusive, so a box from 2 to 6 has its middle at 4. A box with an even
    // number of pixels rounds down.
    const int MidX = (Box.Left + Box.Right) / 2, MidY = (Box.Top + Box.Bottom) / 2;
    // Counts the white runs along the middle row or the middle column, within the box. A run is
    // counted where white follows something else, so white, white, black, white gives 2.
    auto Runs = [&](bool Row) {
        int N = 0;
        bool In = false;
        for (int I = Row ? Box.Left : Box.Top; I <= (Row ? Box.Right : Box.Bottom); ++I) {
            const bool W = Row ? White(I, MidY) : White(MidX, I);
            N += W && !In ? 1 : 0;
            In = W;
        }
        return N;
    };
    // The first matching test decides. An X is recognised by four white corners and a white
    // centre; the arrow tests below each require a bare corner on the pointing side.
    if (White(Box.Left, Box.Top) && White(Box.Right, Box.Top) && White(Box.Left, Box.Bottom) &&
        White(Box.Right, Box.Bottom) && White(MidX, MidY)) {
        G.Points = 'X';
        G.Chevrons = 1;
    } else if (White(Box.Right, MidY) && !White(Box.Right, Box.Top)) {
        G.Points = 'R';
        // Sideways glyphs are counted along the middle row, and upright ones along the middle
        // column, because the strokes of a double arrow follow each other in the pointing
        // direction.
        G.Chevrons = Runs(true);
    } else if (White(Box.Left, MidY) && !White(Box.Left, Box.Top)) {
        G.Points = 'L';
        G.Chevrons = Runs(true);
    } else if (White(MidX, Box.Bottom) && !White(Box.Left, Box.Bottom)) {
        G.Points = 'D';
        G.Chevrons = Runs(false);
    } else if (White(MidX, Box.Top) && !White(Box.Left, Box.Top)) {
        G.Points = 'U';
        G.Chevrons = Runs(false);
    }
    return G;
}

TEST(GDIPicture, PagerButtonGlyphsPointTheirWay) {
    struct TCase {
        const char* Name;
        char Points;
        int Chevrons;
    };
    const TCase Cases[] = {
        {"PGRAOCLOSE", 'X', 1},    {"PGRAOLIST", 'D', 1},    {"PGRAOPREV", 'L', 1}, {"PGRAONEXT", 'R', 1},
        {"PGRAOFIRST", 'L', 2},    {"PGRAOLAST", 'R', 2},    {"PGRAODOWN", 'D', 1}, {"PGRAOUP", 'U', 1},
        {"PGRAODOWNLAST", 'D', 2}, {"PGRAOUPFIRST", 'U', 2},
    };
    for (const TCase& C : Cases) {
        const TGlyph G = ReadGlyph(C.Name);
        EXPECT_EQ(G.Points, C.Points) << C.Name;
        EXPECT_EQ(G.Chevrons, C.Chevrons) << C.Name;
    }
}

// Only raw-data resources are pictures: a bitmap resource of the name is not.
TEST(GDIPicture, AResourceOfAnotherTypeLeavesThePictureUnchanged) {
    // Makes sure the name exists as a bitmap resource. Otherwise the load below would merely
    // repeat the case of a missing name.
    ASSERT_NE(FindResourceA(HInstance, "CXMENUIMAGE_COPY", RT_BITMAP), nullptr);
    TGDIPPicture P;
    P.LoadFromFile(FixturePath("rgb.png"));
    TEvents E;
    Watch(P, E);
    EXPECT_NO_THROW(P.LoadFromResourceName(HInstance, "CXMENUIMAGE_COPY"));
    EXPECT_TRUE(E.Log.empty());
    EXPECT_EQ(P.GetWidth(), 5);
    TMemoryStream Out;
    P.SaveToStream(&Out);
    EXPECT_EQ(Bytes(Out), FileBytes("rgb.png"));
}

TEST(GDIPicture, MissingResourceLeavesThePictureUnchanged) {
    TGDIPPicture P;
    // Here the picture is fresh, so unchanged means still empty. The case that begins with a
    // loaded image is in the table of stream and resource loads.
    P.LoadFromResourceName(HInstance, "NOSUCHPICTURE");
    EXPECT_TRUE(P.GetEmpty());
}

} // namespace
