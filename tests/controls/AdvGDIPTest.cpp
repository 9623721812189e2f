#include "controls/AdvGDIP.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/SysColors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Fixture(const char* Name) {
    std::ifstream In(std::string(KELDRO_SOURCE_DIR) + "/tests/fixtures/gdiplus/" + Name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(In), {});
}

TEST(AdvGDIP, ColorToARGBSwapsRedAndBlueAndResolvesSystemColours) {
    struct TCase {
        TColor Color;
        ARGB Expected;
    };
    COLORREF Face = GetSysColor(COLOR_BTNFACE);
    ARGB FaceARGB = 0xFF000000u | ((Face & 0xFF) << 16) | (Face & 0xFF00) | ((Face >> 16) & 0xFF);
    for (TCase C : {TCase{clRed, 0xFFFF0000u}, TCase{clBlue, 0xFF0000FFu}, TCase{0x123456, 0xFF563412u},
                    TCase{clBtnFace, FaceARGB}})
        EXPECT_EQ(ColorToARGB(C.Color), C.Expected) << std::hex << C.Color;
    EXPECT_EQ(MakeColor(0x12, 0x34, 0x56), 0xFF123456u);
    EXPECT_EQ(MakeColor(0x80, 0x12, 0x34, 0x56), 0x80123456u);
    EXPECT_EQ(GetRed(0xFF123456u), 0x12);
    EXPECT_EQ(GetGreen(0xFF123456u), 0x34);
    EXPECT_EQ(GetBlue(0xFF123456u), 0x56);
}

TEST(AdvGDIP, SurroundColoursAboveThePointCountRecordStatusTwo) {
    TGPGraphicsPath Path;
    Path.AddEllipse(0, 0, 20, 20);
    TGPPathGradientBrush Brush(&Path);
    ASSERT_EQ(Brush.GetPointCount(), 13);
    struct TCase {
        bool Given;
        Integer Count;
        TGPStatus Status;
    };
    ARGB Colors[14] = {};
    for (TCase C :
         {TCase{true, 14, TGPStatus::InvalidParameter}, TCase{false, 1, TGPStatus::InvalidParameter},
          TCase{true, 13, TGPStatus::Ok}, TCase{true, 1, TGPStatus::Ok}}) {
        TGPPathGradientBrush B(&Path);
        Integer Count = C.Count;
        EXPECT_EQ(B.SetSurroundColors(C.Given ? Colors : nullptr, Count), C.Status) << C.Count;
        EXPECT_EQ(Count, C.Count);
        EXPECT_EQ(B.GetLastStatus(), C.Status);
    }
}

TEST(AdvGDIP, ImageFormatFromTheStreamsBytes) {
    struct TCase {
        const char* File;
        TImageFormat Format;
    };
    for (TCase C : {TCase{"rgb24.bmp", ifBMP}, TCase{"pal8.bmp", ifBMP}, TCase{"rgb.png", ifPNG}}) {
        std::vector<std::uint8_t> Data = Fixture(C.File);
        IStream* S = OpenImageStream(Data.data(), Data.size());
        {
            TGPImage Image(S);
            EXPECT_EQ(Image.GetFormat(), C.Format) << C.File;
            EXPECT_GT(Image.GetWidth(), 0u);
        }
        S->Release();
    }
    std::uint8_t Junk[] = {1, 2, 3};
    IStream* S = OpenImageStream(Junk, sizeof Junk);
    TGPImage Image(S);
    EXPECT_EQ(Image.GetFormat(), ifUndefined);
    EXPECT_EQ(Image.GetWidth(), 0u);
    EXPECT_EQ(Image.GetLastStatus(), TGPStatus::InvalidParameter);
    S->Release();
}

TEST(AdvGDIP, FontFamilyKeepsItsNotFoundStatus) {
    TGPFontFamily Missing(u"No Such Face 123");
    EXPECT_EQ(Missing.GetLastStatus(), TGPStatus::FontFamilyNotFound);
    TGPFontFamily Arial(u"Arial");
    EXPECT_EQ(Arial.GetLastStatus(), TGPStatus::Ok);
}

// Ink left of X = 100 in a white 200 x 40 bitmap after drawing Text.
int InkWidth(const AnsiString& Text, Integer Length) {
    TBitmap B;
    B.SetWidth(200);
    B.SetHeight(40);
    B.GetCanvas()->GetBrush()->SetColor(clWhite);
    B.GetCanvas()->FillRect(TRect{0, 0, 200, 40});
    {
        TGPGraphics G(B.GetCanvas()->GetHandle());
        TGPFontFamily Family(u"Arial");
        TGPFont Font(&Family, 10);
        TGPSolidBrush Black(0xFF000000);
        TGPStringFormat Format;
        EXPECT_EQ(G.DrawString(Text, Length, &Font, MakeRect(0, 0, 200, 40), &Format, &Black), TGPStatus::Ok);
    }
    int Right = -1;
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 200; ++X)
            if ((B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) Right = std::max(Right, X);
    return Right + 1;
}

TEST(AdvGDIP, DrawStringPassesOnlyTheCharactersItHolds) {
    int Whole = InkWidth("MMM", 3);
    EXPECT_GT(Whole, 0);
    EXPECT_EQ(InkWidth("MMM", 40), Whole) << "a length beyond the text draws the text, nothing past it";
    EXPECT_LT(InkWidth("MMM", 1), Whole);
}

TEST(AdvGDIP, WideTextDrawsThroughTheCodePage) {
    // U+0410 has no 8-bit equivalent: it draws as the code page's substitute.
    EXPECT_EQ(InkWidth(AnsiString("?"), -1), [] {
        TBitmap B;
        B.SetWidth(200);
        B.SetHeight(40);
        B.GetCanvas()->GetBrush()->SetColor(clWhite);
        B.GetCanvas()->FillRect(TRect{0, 0, 200, 40});
        {
            TGPGraphics G(B.GetCanvas()->GetHandle());
            TGPFontFamily Family(u"Arial");
            TGPFont Font(&Family, 10);
            TGPSolidBrush Black(0xFF000000);
            G.DrawString(WideString(u"\u0410"), -1, &Font, MakeRect(0, 0, 200, 40), nullptr, &Black);
        }
        int Right = -1;
        for (int Y = 0; Y < 40; ++Y)
            for (int X = 0; X < 200; ++X)
                if ((B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) Right = std::max(Right, X);
        return Right + 1;
    }());
}

TEST(AdvGDIP, FailedCallsRecordTheirStatusAndOkLeavesIt) {
    TGPPen Pen(0xFF000000);
    EXPECT_EQ(Pen.SetDashStyle(static_cast<GpDashStyle>(42)), TGPStatus::InvalidParameter);
    EXPECT_EQ(Pen.GetLastStatus(), TGPStatus::InvalidParameter);
    EXPECT_EQ(Pen.SetDashStyle(DashStyleDot), TGPStatus::Ok);
    EXPECT_EQ(Pen.GetLastStatus(), TGPStatus::InvalidParameter);
}

} // namespace
