/*
 * Exercises the GDI+ wrappers from two sides: the statuses their calls return and record, and the
 * pixels they leave. Drawing tests make a white bitmap, draw on its device context in an inner
 * block, then read the canvas back and count, bound or sample what is no longer white. Expected
 * positions leave a margin where smoothing or glyph shapes decide the edge. A wrapper keeps a
 * recorded failure even after a later success, so a test that needs a fresh status makes a new
 * object. The last test shuts GDI+ down and therefore runs in a child process.
 */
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

// Reads in binary mode, so that no byte is translated. A file that cannot be opened yields an
// empty vector and no error here; it shows only in the test that uses it.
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
    // GetSysColor answers 0x00BBGGRR and ARGB is 0xAARRGGBB, so red and blue trade places and the
    // alpha is set to opaque. The literal case below shows it: 0x123456 has red 0x56, green 0x34
    // and blue 0x12, giving 0xFF563412.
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
    // An ellipse is stored as four Bezier curves that share their end points: one start point plus
    // 4 x 3 makes 13. The cases below depend on it, as 14 colours must be one too many.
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
        // Each case gets its own brush because a failed status stays recorded; a shared one would
        // still report InvalidParameter in the two cases that succeed. Count is a local copy, so a
        // change made by the call shows against C.Count.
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
    // Three bytes that open as a stream but not as a picture. The image object is still made and
    // can be asked; its status tells of the failure.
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
    // The scan covers all 200 columns and keeps the rightmost one that is not pure white. With the
    // last ink at X = 29 the result is 30; starting from -1, a blank bitmap gives 0.
    int Right = -1;
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 200; ++X)
            if ((B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF) != 0xFFFFFF) Right = std::max(Right, X);
    return Right + 1;
}

TEST(AdvGDIP, DrawStringPassesOnlyTheCharactersItHolds) {
    // Length 3 is exactly the text and serves as the measure. With 40, characters read from past
    // the string's end could move the right edge; with 1 a single M must end further left.
    int Whole = InkWidth("MMM", 3);
    EXPECT_GT(Whole, 0);
    EXPECT_EQ(InkWidth("MMM", 40), Whole) << "a length beyond the text draws the text, nothing past it";
    EXPECT_LT(InkWidth("MMM", 1), Whole);
}

TEST(AdvGDIP, WideTextDrawsThroughTheCodePage) {
    // U+0410 has no 8-bit equivalent: it draws as the code page's substitute.
    EXPECT_EQ(InkWidth(AnsiString("?"), -1), [] {
        // Repeats the steps of InkWidth, which takes an AnsiString, for the WideString overload.
        // Only the right edges are compared, not the glyphs' shapes.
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
    // 42 is no dash style, so the call fails and is recorded. The success that follows does not
    // clear the record: only the return value tells of the latest call.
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
    // Anything but pure white counts as ink, including the pale pixels that smoothing leaves along
    // an edge. A test that needs exact rows has to switch smoothing off or allow for them.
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
        // Starts inside out, so that the first inked pixel sets all four sides: one pixel at (3,
        // 6) gives {3, 6, 4, 7}. A blank 40 x 30 surface keeps {40, 30, 0, 0}, so an upper limit
        // on Right holds without any ink and needs a check of a pixel beside it.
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
    // Box starts at zero, so a call that filled nothing would fail the check that Whole is above
    // 0. As in DrawString, 99 is cut to the 3 characters there are and -1 takes them all.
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
            // Smoothing could spread the line's edge over neighbouring rows in grey, which Inked
            // counts. Without it a pen of width 3 fills 3 rows, counted in column 20, halfway
            // along the line.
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
    // Counts the inked pixels and, if Right is given, also reports the column after the last one.
    // Setup is a plain function pointer, so lambdas passed to it cannot capture. NoWrap keeps text
    // wider than Width on one line, where trimming can act on it.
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
    // Without the "&" the M moves left, which gives Hidden < Shown; Hidden above 0 shows that the
    // M itself was still drawn.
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
    // Each row holds a call that must fail, one that must succeed and the query for the record,
    // all on one object. A curve through a single point has nothing to span, and 99 is no
    // alignment. The lambdas capture by reference, so the objects above must outlive the table.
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
    // The path gets a line and the other objects are valid, so that the null under test is what
    // makes each call fail.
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
    // Constructors count as calls too: a wrapper made from a null family or path still exists and
    // holds InvalidParameter. Afterwards the surface must be blank, so a refused call has drawn
    // nothing.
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
        // The outline covers columns 5 to 35 and rows 10 to 20. The bounds are exclusive, hence 5
        // + 30 + 1 = 36 and 10 + 10 + 1 = 21.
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
            // Were this clip still in force after the reset, only the pixels of a 4 x 4 ellipse
            // would be inked instead of all 20 x 20 = 400.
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
        // A 5 x 4 picture at (3, 6) ends at 3 + 5 = 8 and 6 + 4 = 10. The bounds miss white
        // pixels, so another fixture would need ink in its outer rows and columns.
        EXPECT_EQ(S.InkBounds(), (TRect{3, 6, 8, 10})) << "its own size, unstretched";
    }
}

// The colour left at a point, as 0xRRGGBB.
unsigned RGBAt(TSurface& S, int X, int Y) {
    // A TColor holds blue above red, so the two are swapped: 0x0000FF, pure red, comes back as
    // 0xFF0000. The mask clears the top byte, which Reddish and Bluish rely on when they shift by
    // 16.
    const TColor C = S.B.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF;
    return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

// Red must lead blue by more than 100; green is not looked at. White has 255 in both and is
// neither reddish nor bluish, so an unpainted point fails both tests.
bool Reddish(unsigned RGB) {
    return (RGB >> 16) > (RGB & 0xFF) + 100;
}

bool Bluish(unsigned RGB) {
    return (RGB & 0xFF) > (RGB >> 16) + 100;
}

TEST(AdvGDIP, LinearGradientsRunTheirModesWayAndTile) {
    struct TCase {
        GpLinearGradientMode Mode;
        TPoint Red, Blue; // near the first and the second colour's end of the 20 x 20 rectangle
    };
    const TCase Cases[] = {
        {LinearGradientModeHorizontal, {1, 10}, {18, 10}},
        {LinearGradientModeVertical, {10, 1}, {10, 18}},
        {LinearGradientModeForwardDiagonal, {1, 1}, {18, 18}},
        {LinearGradientModeBackwardDiagonal, {18, 1}, {1, 18}},
    };
    // The fill is twice as wide and high as the gradient's rectangle, so it holds four tiles.
    // Adding 20 to both coordinates reaches the same place in the diagonal neighbour: {1, 10}
    // becomes {21, 30}. A mirrored tile would show its blue end there.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(int(C.Mode));
        TSurface S(40, 40);
        {
            TGPGraphics G(S.DC());
            TGPLinearGradientBrush Brush(MakeRect(0, 0, 20, 20), 0xFFFF0000, 0xFF0000FF, C.Mode);
            EXPECT_EQ(Brush.GetLastStatus(), TGPStatus::Ok);
            EXPECT_EQ(G.FillRectangle(&Brush, 0, 0, 40, 40), TGPStatus::Ok);
        }
        EXPECT_TRUE(Reddish(RGBAt(S, C.Red.X, C.Red.Y))) << std::hex << RGBAt(S, C.Red.X, C.Red.Y);
        EXPECT_TRUE(Bluish(RGBAt(S, C.Blue.X, C.Blue.Y))) << std::hex << RGBAt(S, C.Blue.X, C.Blue.Y);
        // Past the rectangle the gradient starts over, unflipped.
        EXPECT_TRUE(Reddish(RGBAt(S, C.Red.X + 20, C.Red.Y + 20)))
            << std::hex << RGBAt(S, C.Red.X + 20, C.Red.Y + 20);
        EXPECT_TRUE(Bluish(RGBAt(S, C.Blue.X + 20, C.Blue.Y + 20)))
            << std::hex << RGBAt(S, C.Blue.X + 20, C.Blue.Y + 20);
    }
}

TEST(AdvGDIP, PathGradientsFadeFromTheirCentreToTheirSurround) {
    struct TCase {
        const char* Name;
        TGPPoint Centre; // set when X >= 0
        TPoint Red;
    };
    // The negative X leaves the brush its own centre, (20, 20) in the 40 x 40 ellipse. The second
    // case moves it to (10, 20), and the red has to move along.
    for (TCase C : {TCase{"own centre", {-1, -1}, {20, 20}}, TCase{"moved centre", {10, 20}, {10, 20}}}) {
        SCOPED_TRACE(C.Name);
        TSurface S(40, 40);
        {
            TGPGraphics G(S.DC());
            TGPGraphicsPath Path;
            Path.AddEllipse(0, 0, 40, 40);
            TGPPathGradientBrush Brush(&Path);
            EXPECT_EQ(Brush.SetCenterColor(0xFFFF0000), TGPStatus::Ok);
            ARGB Blue = 0xFF0000FF;
            Integer Count = 1;
            EXPECT_EQ(Brush.SetSurroundColors(&Blue, Count), TGPStatus::Ok);
            EXPECT_EQ(Count, 1);
            if (C.Centre.X >= 0) {
                EXPECT_EQ(Brush.SetCenterPoint(C.Centre), TGPStatus::Ok);
            }
            EXPECT_EQ(G.FillRectangle(&Brush, 0, 0, 40, 40), TGPStatus::Ok);
        }
        EXPECT_TRUE(Reddish(RGBAt(S, C.Red.X, C.Red.Y))) << std::hex << RGBAt(S, C.Red.X, C.Red.Y);
        // Near the right edge in both cases: from a centre at 20 the point is 18/20 = 0.9 of the
        // way out, from 10 it is 28/30, about 0.93, so blue prevails. The corner (1, 1) is about
        // 27 from the ellipse's middle, beyond its radius of 20.
        EXPECT_TRUE(Bluish(RGBAt(S, 38, 20))) << std::hex << RGBAt(S, 38, 20);
        EXPECT_EQ(RGBAt(S, 1, 1), 0xFFFFFFu) << "outside the path";
    }
}

TEST(AdvGDIP, AClipKeepsTheFillInsideTheRegion) {
    TSurface S(20, 20);
    {
        TGPGraphics G(S.DC());
        TGPGraphicsPath Path;
        Path.AddEllipse(0, 0, 10, 10);
        TGPRegion Region(&Path);
        EXPECT_EQ(Region.GetLastStatus(), TGPStatus::Ok);
        EXPECT_EQ(G.SetClip(&Region), TGPStatus::Ok);
        TGPSolidBrush Black(0xFF000000);
        G.FillRectangle(&Black, 0, 0, 20, 20);
    }
    // The ellipse ends at 10, and the limit of 11 leaves room for one partly covered row or
    // column. A blank surface would pass both limits, so this pixel must be inked as well.
    EXPECT_TRUE(S.Inked(5, 5));
    EXPECT_FALSE(S.Inked(0, 0)) << "the ellipse's corner";
    EXPECT_LE(S.InkBounds().Right, 11);
    EXPECT_LE(S.InkBounds().Bottom, 11);
    EXPECT_FALSE(S.Inked(15, 15));
}

// Each figure drawn with a thin pen in a 40 x 40 surface: where ink is and
// is not.
TEST(AdvGDIP, PathFiguresLandWhereTheirArgumentsSay) {
    struct TCase {
        const char* Name;
        void (*Build)(TGPGraphicsPath&);
        TPoint Inked, Blank;
    };
    // The arc's circle has its centre and radius at 19; at 45 degrees it passes 19 + 19 x 0.707,
    // about 32.4, on both axes, hence (32, 32). The opposite quarter would pass near (6, 6). The
    // Beziers and the curve have their points in one line, so those figures are straight and easy
    // to place.
    const TCase Cases[] = {
        // Angles run clockwise from the X axis: 0 to 90 is the lower right quarter.
        {"arc",
         [](TGPGraphicsPath& P) { EXPECT_EQ(P.AddArc(0, 0, 38, 38, 0, 90), TGPStatus::Ok); },
         {32, 32},
         {6, 6}},
        {"bezier",
         [](TGPGraphicsPath& P) { EXPECT_EQ(P.AddBezier(2, 30, 12, 30, 24, 30, 36, 30), TGPStatus::Ok); },
         {20, 30},
         {20, 10}},
        {"bezier of points",
         [](TGPGraphicsPath& P) {
             EXPECT_EQ(P.AddBezier(GpPointF{30, 2}, GpPointF{30, 12}, GpPointF{30, 24}, GpPointF{30, 36}),
                       TGPStatus::Ok);
         },
         {30, 4},
         {10, 20}},
        {"closed figure",
         [](TGPGraphicsPath& P) {
             // Two sides are drawn, along the top and down the right. CloseFigure adds the third,
             // from (35, 35) back to (5, 5), whose middle is (20, 20); without it that point stays
             // blank.
             P.AddLine(5, 5, 35, 5);
             P.AddLine(35, 5, 35, 35);
             EXPECT_EQ(P.CloseFigure(), TGPStatus::Ok);
         },
         {20, 20},
         {10, 30}},
        {"curve",
         [](TGPGraphicsPath& P) {
             const TGPPoint Points[3] = {{2, 20}, {20, 20}, {38, 20}};
             EXPECT_EQ(P.AddCurve(Points, 3, 0.5f), TGPStatus::Ok);
         },
         {30, 20},
         {30, 10}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TSurface S(40, 40);
        {
            TGPGraphics G(S.DC());
            G.SetSmoothingMode(SmoothingModeNone);
            TGPPen Pen(0xFF000000, 2);
            TGPGraphicsPath Path;
            C.Build(Path);
            EXPECT_EQ(G.DrawPath(&Pen, &Path), TGPStatus::Ok);
        }
        // A pen 2 wide can lie on either side of its line, so the pixel or one of its four direct
        // neighbours is enough. The blank points lie far from their figures and need no such
        // margin.
        EXPECT_TRUE(S.Inked(C.Inked.X, C.Inked.Y) || S.Inked(C.Inked.X + 1, C.Inked.Y) ||
                    S.Inked(C.Inked.X, C.Inked.Y + 1) || S.Inked(C.Inked.X - 1, C.Inked.Y) ||
                    S.Inked(C.Inked.X, C.Inked.Y - 1));
        EXPECT_FALSE(S.Inked(C.Blank.X, C.Blank.Y));
    }
}

// Text set by a format's alignments: where its ink's middle lands in a
// 200 x 60 rectangle.
TEST(AdvGDIP, StringAlignmentsPlaceTheText) {
    struct TCase {
        Integer Align, LineAlign;
        int MidX, MidY; // expected within 10 pixels; -1 for near the start
    };
    const TCase Cases[] = {
        {StringAlignmentNear, StringAlignmentNear, -1, -1},
        {StringAlignmentCenter, StringAlignmentNear, 100, -1},
        {StringAlignmentFar, StringAlignmentNear, 190, -1},
        {StringAlignmentNear, StringAlignmentCenter, -1, 30},
        {StringAlignmentNear, StringAlignmentFar, -1, 52},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Align) + "/" + std::to_string(C.LineAlign));
        TSurface S(200, 60);
        {
            TGPGraphics G(S.DC());
            TGPFontFamily Family(u"Arial");
            TGPFont Font(&Family, 10);
            TGPSolidBrush Black(0xFF000000);
            TGPStringFormat Format;
            EXPECT_EQ(Format.SetAlignment(C.Align), TGPStatus::Ok);
            EXPECT_EQ(Format.SetLineAlignment(C.LineAlign), TGPStatus::Ok);
            G.DrawString(AnsiString("MM"), -1, &Font, MakeRect(0, 0, 200, 60), &Format, &Black);
        }
        const TRect Ink = S.InkBounds();
        // A blank surface would give (100, 30), the very middle, but no case centres both axes, so
        // missing text fails on the other one. Far text is expected at 190, not 200, because half
        // its own width lies before the edge.
        const int X = (Ink.Left + Ink.Right) / 2, Y = (Ink.Top + Ink.Bottom) / 2;
        if (C.MidX < 0) {
            EXPECT_LT(X, 20);
        } else {
            EXPECT_NEAR(X, C.MidX, 10);
        }
        if (C.MidY < 0) {
            EXPECT_LT(Y, 15);
        } else {
            EXPECT_NEAR(Y, C.MidY, 10);
        }
    }
}

// A part of an image drawn with a colour key: the part lands in the
// destination, the keyed colour leaves what was beneath.
TEST(AdvGDIP, ImagePartsDrawWithTheirKeyedColourLeftOut) {
    std::vector<std::uint8_t> Data = Fixture("rgb.png"); // 5 x 4, every pixel its own colour
    IStream* Stream = OpenImageStream(Data.data(), Data.size());
    {
        TGPBitmap Image(Stream);
        ARGB Keyed = 0, Kept = 0;
        ASSERT_EQ(Image.GetPixel(2, 1, Keyed), TGPStatus::Ok);
        ASSERT_EQ(Image.GetPixel(3, 1, Kept), TGPStatus::Ok);
        EXPECT_EQ(Keyed, 0xFFCB1971u) << "RGB(203, 25, 113) of the file";
        ARGB Outside = 0;
        EXPECT_NE(Image.GetPixel(9, 9, Outside), TGPStatus::Ok);
        TSurface S(20, 20);
        {
            TGPGraphics G(S.DC());
            TGPImageAttributes Attributes;
            // The lower and upper bounds are the same colour, so only an exact match is left out.
            EXPECT_EQ(Attributes.SetColorKey(Keyed, Keyed), TGPStatus::Ok);
            // Source columns 2 and 3 of row 1, each drawn 8 x 8 from (4, 4).
            EXPECT_EQ(G.DrawImage(&Image, MakeRect(4, 4, 16, 8), 2, 1, 2, 1, UnitPixel, &Attributes),
                      TGPStatus::Ok);
        }
        // Two source pixels stretched to 16 x 8 from (4, 4) give the keyed one columns 4 to 11 and
        // the kept one 12 to 19. Stretching blends neighbours, which may tint the keyed block
        // towards column 12; from 8 on this is accepted. Right and Bottom are 4 + 16 = 20 and 4 +
        // 8 = 12.
        EXPECT_EQ(RGBAt(S, 7, 8), 0xFFFFFFu) << "the keyed pixel";
        EXPECT_EQ(RGBAt(S, 16, 8), Kept & 0xFFFFFF);
        const TRect Ink = S.InkBounds();
        EXPECT_GE(Ink.Left, 8) << "the keyed block shows only the blend at its edge";
        EXPECT_EQ(Ink.Right, 20);
        EXPECT_EQ(Ink.Top, 4);
        EXPECT_EQ(Ink.Bottom, 12);
    }
    Stream->Release();
}

// What a font's unit, a format's flags and a text hint do to text in a
// 60 x 80 rectangle: the height of its ink.
TEST(AdvGDIP, FontUnitsAndFormatFlagsShapeTheText) {
    struct TCase {
        const char* Name;
        GpUnit Unit;
        Integer Flags;
        int MinHeight, MaxHeight;
    };
    const TCase Cases[] = {
        {"pixels, one line", UnitPixel, StringFormatFlagsNoWrap, 8, 16},
        {"points, one line", UnitPoint, StringFormatFlagsNoWrap, 11, 22},
        {"pixels, wrapped", UnitPixel, 0, 24, 80},
    };
    // The first two ranges overlap, 8 to 16 against 11 to 22, so the heights are kept and compared
    // after the loop. At 96 dots per inch 14 points are 14 x 96 / 72, about 18.7 pixels. The
    // wrapped minimum of 24 is above the 16 allowed for one line.
    int Heights[3] = {};
    for (int I = 0; I < 3; ++I) {
        const TCase& C = Cases[I];
        SCOPED_TRACE(C.Name);
        TSurface S(60, 80);
        {
            TGPGraphics G(S.DC());
            EXPECT_EQ(G.SetTextRenderingHint(TextRenderingHintAntiAlias), TGPStatus::Ok);
            TGPFontFamily Family(u"Arial");
            TGPFont Font(&Family, 14, FontStyleRegular, C.Unit);
            TGPSolidBrush Black(0xFF000000);
            TGPStringFormat Format(C.Flags);
            G.DrawString(AnsiString("MM MM MM MM"), -1, &Font, MakeRect(0, 0, 60, 80), &Format, &Black);
        }
        const TRect Ink = S.InkBounds();
        Heights[I] = Ink.Bottom - Ink.Top;
        EXPECT_GE(Heights[I], C.MinHeight);
        EXPECT_LE(Heights[I], C.MaxHeight);
    }
    EXPECT_GT(Heights[1], Heights[0]) << "a point is more than a pixel";
    // A hint out of range is recorded.
    TSurface S(4, 4);
    TGPGraphics G(S.DC());
    EXPECT_EQ(G.SetTextRenderingHint(static_cast<GpTextRenderingHint>(42)), TGPStatus::InvalidParameter);
    EXPECT_EQ(G.GetLastStatus(), TGPStatus::InvalidParameter);
}

// When the library's memory is gone (the library was shut down), a wrapper
// starts the library again and is made.
TEST(AdvGDIP, AWrapperIsMadeAfterTheLibraryWasShutDown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process keeps the shutdown away from the other tests. Its exit code tells how far
    // it came: 1 when memory could still be had after the shutdowns, 2 when the pen was not made,
    // 0 when it was.
    EXPECT_EXIT(
        {
            int Stops = 0;
            for (void* P; (P = GdipAlloc(8)) != nullptr && Stops < 10; ++Stops) {
                // An allocation that succeeds means the library still runs, so the block is given
                // back before one more shutdown. Several starts may need as many stops; the limit
                // of 10 ends the loop if memory never runs out.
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
