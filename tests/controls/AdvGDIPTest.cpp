#include "controls/AdvGDIP.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/SysColors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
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
    for (TCase C : {TCase{"rgb24.bmp", ifBMP}, TCase{"pal8.bmp", ifBMP}, TCase{"rgb.png", ifPNG},
                    TCase{"blocks.jpg", ifJPEG}, TCase{"pal.gif", ifGIF}, TCase{"rgb.tif", ifTIFF},
                    TCase{"mask4.ico", ifIcon}}) {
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

// A white surface to draw on, and what the drawing left on it.
struct TSurface {
    TBitmap B;
    TSurface(int W, int H) {
        B.SetWidth(W);
        B.SetHeight(H);
        B.GetCanvas()->GetBrush()->SetColor(clWhite);
        B.GetCanvas()->FillRect(TRect{0, 0, W, H});
    }
    HDC DC() { return B.GetCanvas()->GetHandle(); }
    bool Inked(int X, int Y) { return (B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF) != 0xFFFFFF; }
    int Ink() {
        int N = 0;
        for (int Y = 0; Y < B.GetHeight(); ++Y)
            for (int X = 0; X < B.GetWidth(); ++X)
                N += Inked(X, Y) ? 1 : 0;
        return N;
    }
    // The inked area's bounds (Right and Bottom exclusive); empty when none.
    TRect InkBounds() {
        TRect R{B.GetWidth(), B.GetHeight(), 0, 0};
        for (int Y = 0; Y < B.GetHeight(); ++Y)
            for (int X = 0; X < B.GetWidth(); ++X)
                if (Inked(X, Y)) {
                    R.Left = std::min<int>(R.Left, X);
                    R.Top = std::min<int>(R.Top, Y);
                    R.Right = std::max<int>(R.Right, X + 1);
                    R.Bottom = std::max<int>(R.Bottom, Y + 1);
                }
        return R;
    }
};

TEST(AdvGDIP, MeasureStringPassesOnlyTheCharactersItHolds) {
    TSurface S(100, 30);
    TGPGraphics G(S.DC());
    TGPFontFamily Family(u"Arial");
    TGPFont Font(&Family, 10);
    TGPStringFormat Format;
    auto Width = [&](Integer Length) {
        TGPRectF Box{};
        EXPECT_EQ(G.MeasureString(u"MMM", Length, &Font, MakeRect(0, 0, 100, 30), &Format, Box),
                  TGPStatus::Ok);
        return Box.Width;
    };
    const REAL Whole = Width(3);
    EXPECT_GT(Whole, 0);
    EXPECT_EQ(Width(99), Whole) << "a length beyond the text measures the text";
    EXPECT_EQ(Width(-1), Whole);
    EXPECT_LT(Width(1), Whole);
}

TEST(AdvGDIP, APensWidthInksAsManyRows) {
    for (REAL PenWidth : {1.0f, 3.0f}) {
        TSurface S(40, 40);
        {
            TGPGraphics G(S.DC());
            G.SetSmoothingMode(SmoothingModeNone);
            TGPPen Pen(0xFF000000, PenWidth);
            TGPGraphicsPath Path;
            Path.AddLine(5, 20, 35, 20);
            EXPECT_EQ(G.DrawPath(&Pen, &Path), TGPStatus::Ok);
        }
        int Rows = 0;
        for (int Y = 0; Y < 40; ++Y)
            Rows += S.Inked(20, Y) ? 1 : 0;
        EXPECT_EQ(Rows, int(PenWidth));
    }
}

// Ink of Text drawn in Arial with a style and a format set up by Setup.
int TextInk(const WideString& Text, Integer Style, REAL Width, void (*Setup)(TGPStringFormat&), int* Right) {
    TSurface S(200, 40);
    {
        TGPGraphics G(S.DC());
        TGPFontFamily Family(u"Arial");
        TGPFont Font(&Family, 12, Style);
        TGPSolidBrush Black(0xFF000000);
        TGPStringFormat Format(StringFormatFlagsNoWrap);
        Setup(Format);
        EXPECT_EQ(G.DrawString(Text, -1, &Font, MakeRect(0, 0, Width, 40), &Format, &Black), TGPStatus::Ok);
    }
    if (Right) *Right = S.InkBounds().Right;
    return S.Ink();
}

void NoSetup(TGPStringFormat&) {}

TEST(AdvGDIP, BoldTextInksMoreThanRegular) {
    EXPECT_GT(TextInk(u"Hello", FontStyleBold, 200, NoSetup, nullptr),
              TextInk(u"Hello", FontStyleRegular, 200, NoSetup, nullptr));
}

TEST(AdvGDIP, StringFormatSettingsShowInTheText) {
    // Ellipsis trimming in a narrow rectangle draws other marks than none.
    const int Plain = TextInk(
        u"MMMMMMMMMMMM", FontStyleRegular, 60, [](TGPStringFormat& F) { F.SetTrimming(StringTrimmingNone); },
        nullptr);
    const int Ellipsis = TextInk(
        u"MMMMMMMMMMMM", FontStyleRegular, 60,
        [](TGPStringFormat& F) { F.SetTrimming(StringTrimmingEllipsisCharacter); }, nullptr);
    EXPECT_NE(Plain, Ellipsis);
    // A hidden hot-key prefix is not drawn; with none the "&" is.
    int Shown = 0, Hidden = 0;
    TextInk(
        u"&M", FontStyleRegular, 200, [](TGPStringFormat& F) { F.SetHotkeyPrefix(HotkeyPrefixNone); },
        &Shown);
    TextInk(
        u"&M", FontStyleRegular, 200, [](TGPStringFormat& F) { F.SetHotkeyPrefix(HotkeyPrefixHide); },
        &Hidden);
    EXPECT_LT(Hidden, Shown);
    EXPECT_GT(Hidden, 0);
}

TEST(AdvGDIP, EachWrapperRecordsAFailureAndKeepsItAfterOk) {
    TSurface S(10, 10);
    TGPGraphics G(S.DC());
    TGPGraphicsPath Path;
    TGPStringFormat Format;
    const TGPPoint Points[3] = {{0, 0}, {5, 5}, {10, 0}};
    struct TCase {
        const char* Name;
        std::function<TGPStatus()> Fail, Ok, Last;
    };
    const TCase Cases[] = {
        {"graphics", [&] { return G.DrawPath(nullptr, nullptr); },
         [&] { return G.SetSmoothingMode(SmoothingModeAntiAlias); }, [&] { return G.GetLastStatus(); }},
        {"path", [&] { return Path.AddCurve(Points, 1, 0.5f); },
         [&] { return Path.AddCurve(Points, 3, 0.5f); }, [&] { return Path.GetLastStatus(); }},
        {"string format", [&] { return Format.SetAlignment(99); }, [&] { return Format.SetAlignment(1); },
         [&] { return Format.GetLastStatus(); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(C.Last(), TGPStatus::Ok);
        const TGPStatus Failed = C.Fail();
        EXPECT_NE(Failed, TGPStatus::Ok);
        EXPECT_EQ(C.Last(), Failed);
        EXPECT_EQ(C.Ok(), TGPStatus::Ok);
        EXPECT_EQ(C.Last(), Failed);
    }
}

TEST(AdvGDIP, MissingWrappersAreInvalidParametersNotCrashes) {
    TSurface S(10, 10);
    TGPGraphics G(S.DC());
    TGPFontFamily Family(u"Arial");
    TGPFont Font(&Family, 10);
    TGPSolidBrush Brush(0xFF000000);
    TGPPen Pen(0xFF000000);
    TGPGraphicsPath Path;
    Path.AddLine(0, 0, 5, 5);
    struct TCase {
        const char* Name;
        std::function<TGPStatus()> Call;
    };
    const TCase Cases[] = {
        {"path's pen", [&] { return G.DrawPath(nullptr, &Path); }},
        {"path", [&] { return G.DrawPath(&Pen, nullptr); }},
        {"rectangle's pen", [&] { return G.DrawRectangle(nullptr, 0, 0, 5, 5); }},
        {"fill's brush", [&] { return G.FillRectangle(nullptr, MakeRect(0, 0, 5, 5)); }},
        {"image at a point", [&] { return G.DrawImage(nullptr, 0, 0); }},
        {"image stretched", [&] { return G.DrawImage(nullptr, 0, 0, 5, 5); }},
        {"image part", [&] { return G.DrawImage(nullptr, MakeRect(0, 0, 5, 5), 0, 0, 5, 5, UnitPixel); }},
        {"clip region", [&] { return G.SetClip(nullptr); }},
        {"text's font",
         [&] { return G.DrawString(AnsiString("A"), -1, nullptr, MakeRect(0, 0, 9, 9), nullptr, &Brush); }},
        {"text's brush",
         [&] { return G.DrawString(AnsiString("A"), -1, &Font, MakeRect(0, 0, 9, 9), nullptr, nullptr); }},
        {"measured font",
         [&] {
             TGPRectF Box{};
             return G.MeasureString(u"A", -1, nullptr, MakeRect(0, 0, 9, 9), nullptr, Box);
         }},
        {"font's family", [&] { return TGPFont(nullptr, 10).GetLastStatus(); }},
        {"region's path", [&] { return TGPRegion(nullptr).GetLastStatus(); }},
        {"gradient's path", [&] { return TGPPathGradientBrush(nullptr).GetLastStatus(); }},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(C.Call(), TGPStatus::InvalidParameter) << C.Name;
    EXPECT_EQ(S.Ink(), 0);
}

TEST(AdvGDIP, RectanglesClipsAndImagesLandWhereAsked) {
    {
        SCOPED_TRACE("outline");
        TSurface S(40, 30);
        {
            TGPGraphics G(S.DC());
            TGPPen Pen(0xFF000000);
            EXPECT_EQ(G.DrawRectangle(&Pen, 5, 10, 30, 10), TGPStatus::Ok);
        }
        EXPECT_EQ(S.InkBounds(), (TRect{5, 10, 36, 21}));
        EXPECT_FALSE(S.Inked(20, 15)) << "only the outline";
    }
    {
        SCOPED_TRACE("clip reset");
        TSurface S(20, 20);
        {
            TGPGraphics G(S.DC());
            TGPGraphicsPath Path;
            Path.AddEllipse(0, 0, 4, 4);
            TGPRegion Region(&Path);
            EXPECT_EQ(G.SetClip(&Region), TGPStatus::Ok);
            EXPECT_EQ(G.ResetClip(), TGPStatus::Ok);
            TGPSolidBrush Black(0xFF000000);
            G.FillRectangle(&Black, 0, 0, 20, 20);
        }
        EXPECT_EQ(S.Ink(), 400);
    }
    {
        SCOPED_TRACE("image at a point");
        std::vector<std::uint8_t> Data = Fixture("rgb.png"); // 5 x 4
        IStream* Stream = OpenImageStream(Data.data(), Data.size());
        TSurface S(20, 20);
        {
            TGPImage Image(Stream);
            TGPGraphics G(S.DC());
            EXPECT_EQ(G.DrawImage(&Image, 3, 6), TGPStatus::Ok);
        }
        Stream->Release();
        EXPECT_EQ(S.InkBounds(), (TRect{3, 6, 8, 10})) << "its own size, unstretched";
    }
}

// When the library's memory is gone (the library was shut down), a wrapper
// starts the library again and is made.
TEST(AdvGDIP, AWrapperIsMadeAfterTheLibraryWasShutDown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int Stops = 0;
            for (void* P; (P = GdipAlloc(8)) != nullptr && Stops < 10; ++Stops) {
                GdipFree(P);
                GdiplusShutdown(0);
            }
            if (GdipAlloc(8)) std::exit(1);
            auto* Pen = new TGPPen(0xFF000000, 2);
            const bool Made = Pen->Native() && Pen->GetLastStatus() == TGPStatus::Ok;
            delete Pen;
            std::exit(Made ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
