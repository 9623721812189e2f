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
#include <string>

namespace {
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
    C->GetPen()->SetWidth(1);
    C->GetPen()->SetStyle(psDot);
    C->MoveTo(0, 50);
    C->LineTo(150, 52);
    C->GetPen()->SetStyle(psSolid);
    C->GetBrush()->SetColor(clBlue);
    C->Ellipse(70, 5, 110, 35);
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
    C->TextRect(TRect{90, 60, 130, 75}, 92, 60, "Clipped text here");
    TBitmap B(6, 4);
    for (int Y = 0; Y < 4; ++Y)
        for (int X = 0; X < 6; ++X)
            B.GetCanvas()->SetPixel(X, Y, static_cast<TColor>(RGB(X * 40, Y * 60, 200)));
    C->Draw(10, 80, &B);
    C->StretchDraw(TRect{40, 80, 52, 88}, &B);
}

std::vector<std::uint32_t> Pixels(TBitmap& B) {
    std::vector<std::uint32_t> P;
    for (int Y = 0; Y < B.GetHeight(); ++Y)
        for (int X = 0; X < B.GetWidth(); ++X)
            P.push_back(static_cast<std::uint32_t>(B.GetCanvas()->GetPixel(X, Y)));
    return P;
}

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
    int Differ = 0;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (A[I] != B[I]) ++Differ;
    EXPECT_EQ(Differ, 0);
    // Not a blank picture that trivially matches.
    EXPECT_EQ(Played.GetCanvas()->GetPixel(30, 20), clYellow);
    EXPECT_EQ(Played.GetCanvas()->GetPixel(90, 20), clBlue);
}

TEST(Metafile, TextRecordsCarryCharactersOffsetAndBounds) {
    TMetafile M;
    Record(M, [](TCanvas* C) {
        C->GetFont()->SetName("Arial");
        C->GetFont()->SetSize(10);
        C->TextOut(20, 30, "Hello");
        WCHAR Wide[] = {u'\x041C', u'a', 0};
        TextOutW(C->GetHandle(), 40, 60, Wide, 2);
    });
    const auto& D = M.GetData();
    int Ansi = 0, Unicode = 0;
    ASSERT_TRUE(
        EnumEnhMetaFileBits(D.data(), D.size(), [&](DWORD Type, const std::uint8_t* R, std::size_t Size) {
            auto I32 = [&](std::size_t At) {
                std::int32_t V;
                std::memcpy(&V, R + At, 4);
                return V;
            };
            if (Type != EMR_EXTTEXTOUTA && Type != EMR_EXTTEXTOUTW) return true;
            std::int32_t Chars = I32(44), Off = I32(48);
            EXPECT_LE(static_cast<std::size_t>(Off + Chars * (Type == EMR_EXTTEXTOUTW ? 2 : 1)), Size);
            TRect Bounds{I32(8), I32(12), I32(16), I32(20)};
            if (Type == EMR_EXTTEXTOUTA) {
                ++Ansi;
                EXPECT_EQ(Chars, 5);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(R + Off), 5), "Hello");
                EXPECT_EQ(I32(36), 20);
                EXPECT_EQ(I32(40), 30);
                EXPECT_EQ(Bounds.Left, 20);
                EXPECT_EQ(Bounds.Top, 30);
                EXPECT_GT(Bounds.Right, 40);
                EXPECT_GT(Bounds.Bottom, 40);
            } else {
                ++Unicode;
                EXPECT_EQ(Chars, 2);
                EXPECT_EQ(R[Off], 0x1C);
                EXPECT_EQ(R[Off + 1], 0x04);
                EXPECT_EQ(R[Off + 2], 'a');
                EXPECT_EQ(Bounds.Left, 40);
            }
            return true;
        }));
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
    Extended.insert(Extended.end() - 20, Unknown.begin(), Unknown.end());
    for (const auto* Data : {&Bytes, &Extended}) {
        TMemoryStream In;
        In.WriteBuffer(Data->data(), static_cast<LongInt>(Data->size()));
        In.SetPosition(0);
        TMetafile L;
        L.LoadFromStream(&In);
        TMemoryStream Out;
        L.SaveToStream(&Out);
        ASSERT_EQ(Out.GetSize(), static_cast<Int64>(Data->size()));
        EXPECT_EQ(std::memcmp(Out.GetMemory(), Data->data(), Data->size()), 0);
        TBitmap P(W, H);
        P.GetCanvas()->StretchDraw(TRect{0, 0, W, H}, &L);
        EXPECT_EQ(P.GetCanvas()->GetPixel(20, 20), clRed);
        EXPECT_EQ(P.GetCanvas()->GetPixel(29, 29), clRed);
        EXPECT_EQ(P.GetCanvas()->GetPixel(30, 30), clWhite);
    }
}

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
        if (!Data.empty()) S.WriteBuffer(Data.data(), static_cast<LongInt>(Data.size()));
        S.SetPosition(0);
        TMetafile M;
        EXPECT_THROW(M.LoadFromStream(&S), EInvalidGraphic);
        EXPECT_TRUE(M.GetEmpty());
    }
}

TEST(Metafile, FilesOfBothKindsLoadAndDraw) {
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
        std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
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
        B.GetCanvas()->StretchDraw(C.Enhanced ? TRect{0, 0, 40, 30} : TRect{0, 0, 80, 60}, &M);
        EXPECT_EQ(B.GetCanvas()->GetPixel(C.RedX, C.RedY), clRed);
    }
}
