// Windows metafiles written from enhanced records play back as the enhanced
// picture does, and read through the Windows metafile reader.
#include "platform/win/Gdi.h"
#include "platform/win/Metafile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Plays either kind of metafile on a fresh white sheet and returns its pixels row by row. The
// player's result is not checked here: a file that fails to play shows up as a sheet that differs
// from the expected one.
std::vector<COLORREF> Play(const std::vector<std::uint8_t>& Bits, bool Enhanced, int W, int H) {
    HDC DC = CreateCompatibleDC(nullptr);
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = W;
    Info.bmiHeader.biHeight = -H;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    void* Pixels = nullptr;
    HBITMAP B = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, &Pixels, nullptr, 0);
    HGDIOBJ Old = SelectObject(DC, B);
    TRect R{0, 0, W, H};
    FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (Enhanced)
        PlayEnhMetaFileBits(DC, Bits.data(), Bits.size(), &R);
    else
        PlayWinMetaFileBits(DC, Bits.data(), Bits.size(), &R);
    std::vector<COLORREF> Out;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Out.push_back(GetPixel(DC, X, Y));
    // The old bitmap is selected again first, since GDI does not delete one that a DC still holds.
    SelectObject(DC, Old);
    DeleteObject(B);
    DeleteDC(DC);
    return Out;
}

std::vector<std::uint8_t> Record(int W, int H, const std::function<void(HDC)>& Draw) {
    // Hundredths of a millimetre, rounded down: 100 pixels make 2645 and 60 make 1587, both a
    // little short of the exact size.
    TRect Frame{0, 0, W * 2540 / 96, H * 2540 / 96};
    HDC DC = CreateEnhMetaFileA(nullptr, nullptr, &Frame, nullptr);
    Draw(DC);
    return CloseEnhMetaFileBits(DC);
}

TEST(GdiMetafileWmf, WrittenPicturePlaysAsTheEnhancedOne) {
    struct Case {
        const char* Name;
        std::function<void(HDC)> Draw;
    } Cases[] = {
        {"pens, brushes, rectangles, ellipses",
         [](HDC DC) {
             HPEN P = CreatePen(PS_SOLID, 3, RGB(0, 0, 255));
             HBRUSH B = CreateSolidBrush(RGB(255, 0, 0));
             SelectObject(DC, P);
             SelectObject(DC, B);
             Rectangle(DC, 5, 5, 40, 30);
             Ellipse(DC, 45, 5, 90, 40);
             // Selecting stock objects frees the pen and the brush for deletion below, and gives
             // the next rectangle a fill without an outline.
             SelectObject(DC, GetStockObject(NULL_PEN));
             SelectObject(DC, GetStockObject(BLACK_BRUSH));
             Rectangle(DC, 10, 40, 30, 58);
             DeleteObject(P);
             DeleteObject(B);
         }},
        {"polygons, lines and a pie",
         [](HDC DC) {
             HBRUSH B = CreateSolidBrush(RGB(0, 160, 0));
             SelectObject(DC, B);
             const TPoint Pts[] = {{5, 55}, {30, 5}, {55, 55}};
             Polygon(DC, Pts, 3);
             MoveToEx(DC, 60, 5, nullptr);
             LineTo(DC, 95, 58);
             // The slice runs counter-clockwise from the direction of (95, 28), at the right, to
             // that of (78, 10), at the top.
             Pie(DC, 60, 10, 95, 45, 95, 28, 78, 10);
             SelectObject(DC, GetStockObject(WHITE_BRUSH));
             DeleteObject(B);
         }},
        {"text",
         [](HDC DC) {
             LOGFONTA L{};
             // A negative height asks for characters 14 units high, not for a cell of that height.
             L.lfHeight = -14;
             std::strcpy(L.lfFaceName, "Liberation Sans");
             HFONT F = CreateFontIndirectA(&L);
             SelectObject(DC, F);
             SetTextColor(DC, RGB(128, 0, 0));
             SetBkMode(DC, TRANSPARENT);
             TextOutA(DC, 4, 20, "Chart 42", 8);
             SelectObject(DC, GetStockObject(SYSTEM_FONT));
             DeleteObject(F);
         }},
    };
    for (const Case& C : Cases) {
        const auto Emf = Record(100, 60, C.Draw);
        const auto Wmf = EnhToWinMetaFileBits(Emf.data(), Emf.size());
        ASSERT_TRUE(IsWinMetaFileBits(Wmf.data(), Wmf.size())) << C.Name;
        TMetaFileInfo Info;
        ASSERT_TRUE(GetWinMetaFileInfo(Wmf.data(), Wmf.size(), Info));
        // The size has to come back whole although the frame was rounded down when it was
        // recorded.
        EXPECT_EQ(Info.Width, 100) << C.Name;
        EXPECT_EQ(Info.Height, 60) << C.Name;
        const auto Want = Play(Emf, true, 100, 60);
        const auto Got = Play(Wmf, false, 100, 60);
        int Differ = 0, Drawn = 0;
        for (std::size_t I = 0; I < Want.size(); ++I) {
            // The top byte of a COLORREF is no part of the colour, so it is masked off.
            Differ += (Want[I] & 0xFFFFFF) != (Got[I] & 0xFFFFFF);
            Drawn += (Want[I] & 0xFFFFFF) != 0xFFFFFF;
        }
        // Two blank sheets would also be equal; more than 50 coloured pixels rule that out.
        EXPECT_GT(Drawn, 50) << C.Name;
        EXPECT_EQ(Differ, 0) << C.Name;
    }
}

TEST(GdiMetafileWmf, BitmapsTravelAsStretchedDibs) {
    const auto Emf = Record(40, 40, [](HDC DC) {
        // In a 32-bit DIB the words are 0x00RRGGBB, so the first one is red. Each of the four
        // pixels is stretched to a block of 20 by 20.
        std::uint32_t Pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        Info.bmiHeader.biWidth = 2;
        Info.bmiHeader.biHeight = -2;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        StretchDIBits(DC, 0, 0, 40, 40, 0, 0, 2, 2, Pixels, &Info, DIB_RGB_COLORS, SRCCOPY);
    });
    const auto Wmf = EnhToWinMetaFileBits(Emf.data(), Emf.size());
    const auto Got = Play(Wmf, false, 40, 40);
    // Index 5 * 40 + 5 is the pixel (5, 5), well inside the top-left block. The next line makes
    // sure that it is not the white of an empty sheet.
    EXPECT_EQ(Got[5 * 40 + 5] & 0xFFFFFF, Play(Emf, true, 40, 40)[5 * 40 + 5] & 0xFFFFFF);
    EXPECT_NE(Got[5 * 40 + 5] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Got, Play(Emf, true, 40, 40));
}

TEST(GdiMetafileWmf, NoEnhancedPictureGivesNothing) {
    const std::uint8_t Junk[64] = {1, 2, 3};
    // Bytes that hold no enhanced header, and no bytes at all, both give an empty result.
    EXPECT_TRUE(EnhToWinMetaFileBits(Junk, sizeof(Junk)).empty());
    EXPECT_TRUE(EnhToWinMetaFileBits(nullptr, 0).empty());
}

} // namespace
