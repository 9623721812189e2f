// The progress bar: its defaults and the range rules of the setters, the
// display text, the bar length (also for ranges below one), LED blocks and
// their gaps in both orientations, the overload zone, the peak marker, the
// bitmap LEDs and the text inverted over the bar, read back as pixels.
#include "ui/editors/cxProgressBar.h"

#include "ControlTestSupport.h"
#include "PainterTestSupport.h"
#include "TestThemeSupport.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

// The registry lookup is by class, and its result is checked with ASSERT so that a missing
// registration ends the test here instead of passing a negative index to GetDescription. The rest
// pins the values a freshly constructed properties object has before any setter runs.
TEST(ProgressBarProperties, DefaultsAndRegistration) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxProgressBarProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "ProgressBar|Represents a ProgressBar");
    TcxProgressBarProperties P;
    EXPECT_EQ(P.GetBeginColor(), clNavy);
    EXPECT_EQ(P.GetEndColor(), clWhite);
    EXPECT_EQ(P.GetMax(), 100);
    EXPECT_EQ(P.GetOverloadValue(), 80);
    EXPECT_EQ(P.GetOverloadBeginColor(), static_cast<TColor>(0x8080FF));
    EXPECT_EQ(P.GetOverloadEndColor(), clFuchsia);
    EXPECT_EQ(P.GetPeakColor(), clRed);
    EXPECT_EQ(P.GetPeakSize(), 2);
    EXPECT_EQ(P.GetSpecialFeatures(), 133);
    EXPECT_TRUE(P.GetShowText());
    EXPECT_TRUE(P.GetTransparentImage());
    EXPECT_TRUE(P.IsForegroundImageEmpty());
}

// One object is driven through a chain of setters, so each expectation depends on the state the
// previous lines left. Min starts at 0, so Max -5 is refused and 100 stays; the overload value 150
// is cut to 100 and then follows Max down to 50. Changing the order of the calls changes the
// expected numbers.
TEST(ProgressBarProperties, TheSettersKeepTheRange) {
    TcxProgressBarProperties P;
    P.SetMax(-5);
    EXPECT_EQ(P.GetMax(), 100) << "a Max not above Min is ignored";
    P.SetOverloadValue(150);
    EXPECT_EQ(P.GetOverloadValue(), 100);
    P.SetMax(50);
    EXPECT_EQ(P.GetOverloadValue(), 50) << "clamped with the range";
    P.SetPeakValue(500);
    EXPECT_EQ(P.GetPeakValue(), 500) << "the peak itself is not clamped";
    // Min 200 is above the current Max of 50, so this one call moves three other values: Max goes
    // above 200, the peak of 500 comes down to the new Max, and the overload value of 50 is raised
    // to the new Min.
    P.SetMin(200);
    EXPECT_GT(P.GetMax(), P.GetMin()) << "Min above Max pulls Max up, keeping a range";
    EXPECT_EQ(P.GetPeakValue(), P.GetMax());
    EXPECT_EQ(P.GetOverloadValue(), 200);
    TcxProgressBarProperties Copy;
    Copy.Assign(&P);
    EXPECT_EQ(Copy.GetMin(), 200);
    EXPECT_EQ(Copy.GetMax(), P.GetMax());
    // Where a unit is lost in Min's magnitude the range still stays open.
    for (double Min : {1e20, -1e300, 1e308}) {
        SCOPED_TRACE(Min);
        TcxProgressBarProperties Q;
        Q.SetMin(Min);
        EXPECT_EQ(Q.GetMin(), Min);
        // Doubles near 1e20 are 16384 apart, so adding 1 to such a Min gives the same number back
        // and the range would collapse to nothing. For -1e300 the default Max of 100 already lies
        // above, so that case only checks that the range survives a huge negative Min.
        EXPECT_LT(Q.GetMin(), Q.GetMax());
    }
    TcxProgressBarProperties Top;
    // DBL_MAX is the largest finite double, so the setter has to refuse the value, and Min keeps
    // its default.
    Top.SetMin(DBL_MAX);
    EXPECT_EQ(Top.GetMin(), 0) << "no Max could lie above it";
}

// Two different conversions are compared. GetDisplayText formats an edit value as it stands, while
// GetBarText turns a position into a share of the range. The range 10 to 20 is chosen so that
// scaling or clamping 30 would show up as a text other than "30 %".
TEST(ProgressBarProperties, DisplayValuesAndTexts) {
    TcxProgressBarProperties P;
    P.SetMin(10);
    P.SetMax(20);
    const struct {
        Variant Value;
        const char* Text;
    } Cases[] = {{Variant(30), "30 %"},
                 {Variant(AnsiString("12.5")), "12.5 %"},
                 {Variant(AnsiString("12x")), "0 %"},
                 {Null(), "0 %"},
                 {VarArrayOf({Variant(1)}), "0 %"}};
    // Numeric strings are converted, but a string that is only partly a number, such as "12x",
    // counts as 0, as do Null and an array. None of them may raise an exception.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        WideString Text;
        P.GetDisplayText(C.Value, Text, false);
        EXPECT_EQ(WideToAnsi(Text), C.Text) << "the value itself, whatever the range";
    }
    // In the position style the number is shown alone, without the percent sign.
    P.SetShowTextStyle(cxtsPosition);
    WideString Text;
    P.GetDisplayText(Variant(7), Text, false);
    EXPECT_EQ(WideToAnsi(Text), "7");
    // A fresh object has the range 0 to 100, so here a position equals its percentage and only the
    // rounding is under test. Rounding halves up would give 1 for 0.5 and 3 for 2.5 instead of 0
    // and 2.
    TcxProgressBarProperties Q;
    // Rounded half to even, at most 100.
    const struct {
        double Position;
        const char* Text;
    } Bars[] = {{50, "50 %"}, {0.5, "0 %"}, {1.5, "2 %"}, {2.5, "2 %"}, {100, "100 %"}};
    for (const auto& B : Bars)
        EXPECT_EQ(Q.GetBarText(B.Position), B.Text);
}

// A cell-sized bar drawn on a bitmap: the view data's layout, then the bar.
struct ProgressBarPaint : ::testing::Test {
    // Larger than the bars drawn on it, which are at most 101 by 20 or 40 by 120 pixels.
    TPaintSurface S{130, 130};
    // The tests change this object; V works on a copy that Draw renews, so a setter called after
    // Draw has no effect on V until the next Assign.
    TcxProgressBarProperties P;
    TcxEditStyle Style{nullptr, false};
    // Lives for the whole test, so an Image or Themed set by a test stays in force for each later
    // Draw.
    TcxCustomProgressBarViewInfo V;
    // Runs one full paint cycle: copy the properties, clamp the position, derive the text, lay out
    // the bar, then paint it. The layout must come before DrawBar, because it fills the rectangles
    // such as BarRect that the tests read afterwards. The default width of 101 is odd on purpose
    // for the checks: half of it is 50.5, which shows whether lengths are truncated.
    void Draw(double Position, int Width = 101, int Height = 20) {
        TcxCustomProgressBarViewData D(&P, &Style, true);
        V.Properties.Assign(&P);
        V.Position = P.ClampPosition(Position);
        // Uses the clamped position, so text and bar length agree even when the requested position
        // is out of range.
        V.Text = P.GetBarText(V.Position);
        V.TextColor = clBlack;
        D.CalculateBar(&V, Rect(0, 0, Width, Height), Rect(0, 0, Width, Height));
        // Wipes what an earlier Draw left, since several tests draw more than once and then look
        // for white beyond the bar.
        S.Clear(clWhite);
        V.DrawBar(&S.Canvas);
    }
    COLORREF Px(int X, int Y) { return S.Pixel(X, Y); }
    // Converts a TColor to the form in which Px returns pixels, so the two can be compared
    // directly.
    static COLORREF Rgb(TColor C) { return TPaintSurface::Rgb(C); }
};

// 50 of 100 over 101 pixels is 50.5, truncated to 50, so columns 0 to 49 are filled and column 50
// is the first empty one.
TEST_F(ProgressBarPaint, HalfOfAHundredAndOnePixelsIsFifty) {
    P.SetShowText(false);
    Draw(50);
    EXPECT_EQ(RectWidth(V.BarRect), 50);
    EXPECT_EQ(Px(49, 10), Rgb(clNavy));
    EXPECT_EQ(Px(50, 10), Rgb(clWhite));
    EXPECT_EQ(V.Text, "50 %");
}

// 0.25 / 0.5 * 101 is 50.5, again 50 pixels. Treating the range as at least one would give 25
// pixels instead.
TEST_F(ProgressBarPaint, ARangeBelowOneStillSpansTheBar) {
    P.SetMax(0.5);
    P.SetShowText(false);
    Draw(0.25);
    EXPECT_EQ(RectWidth(V.BarRect), 50) << "a quarter of a half is half the bar";
    EXPECT_EQ(V.Text, "50 %");
}

// Max minus Min is 2e308, which overflows a double to infinity. Dividing by that difference would
// give 0 for the middle position and NaN for the top one, so both the length and the percentage
// need a calculation that avoids it.
TEST_F(ProgressBarPaint, ARangeWiderThanTheLargestNumber) {
    P.SetMax(1e308);
    P.SetMin(-1e308);
    P.SetShowText(false);
    const struct {
        double Position;
        int Width;
        const char* Text;
    } Cases[] = {{1e308, 101, "100 %"}, {0, 50, "50 %"}, {-1e308, 0, "0 %"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        Draw(C.Position);
        EXPECT_EQ(RectWidth(V.BarRect), C.Width);
        EXPECT_EQ(V.Text, C.Text);
    }
}

// One block and its gap take 15 columns, so six of them end at column 90. The 11 columns left over
// are too few for a whole block of 13, yet at Max they are filled, which column 100 shows.
TEST_F(ProgressBarPaint, HorizontalLEDsAtMaxFillToTheEnd) {
    P.SetBarStyle(cxbsLEDs);
    P.SetShowText(false);
    Draw(100);
    // Blocks of 13 (two thirds of 20) and gaps of 2.
    EXPECT_EQ(Px(12, 10), Rgb(clNavy));
    EXPECT_EQ(Px(13, 10), Rgb(clWhite));
    EXPECT_EQ(Px(14, 10), Rgb(clWhite));
    EXPECT_EQ(Px(15, 10), Rgb(clNavy));
    EXPECT_EQ(Px(100, 10), Rgb(clNavy)) << "the space after the last block too";
    Draw(50);
    EXPECT_EQ(Px(100, 10), Rgb(clWhite));
}

TEST_F(ProgressBarPaint, VerticalLEDsKeepTheBottomRow) {
    P.SetBarStyle(cxbsLEDs);
    P.SetOrientation(cxorVertical);
    P.SetShowText(false);
    // Width and height are swapped, so the bar is still 20 thick and the blocks are again 13 long.
    // They are counted upwards from row 99: block 99 to 87, gap 86 and 85, next block from 84.
    Draw(100, 20, 101);
    EXPECT_EQ(Px(10, 100), Rgb(clWhite)) << "the lowest row stays unfilled";
    EXPECT_EQ(Px(10, 99), Rgb(clNavy));
    EXPECT_EQ(Px(10, 87), Rgb(clNavy));
    EXPECT_EQ(Px(10, 86), Rgb(clWhite));
    EXPECT_EQ(Px(10, 85), Rgb(clWhite));
    EXPECT_EQ(Px(10, 84), Rgb(clNavy));
    EXPECT_EQ(Px(10, 0), Rgb(clNavy)) << "filled to the top at Max";
}

// The zone starts at 80 * 101 / 100, truncated to column 80, and ends with the bar: position 90
// gives 90 pixels, so columns 80 to 89 take the overload colour and column 79 is the last one in
// the normal colour.
TEST_F(ProgressBarPaint, TheOverloadZoneFromItsValue) {
    P.SetShowOverload(true);
    P.SetShowText(false);
    const COLORREF Over = Rgb(static_cast<TColor>(0x8080FF));
    Draw(90);
    EXPECT_EQ(Px(50, 10), Rgb(clNavy));
    EXPECT_EQ(Px(85, 10), Over);
    EXPECT_EQ(Px(79, 10), Rgb(clNavy));
    EXPECT_EQ(Px(80, 10), Over);
    Draw(70);
    EXPECT_EQ(S.Count(static_cast<TColor>(0x8080FF)), 0) << "below the overload value nothing changes colour";
    P.SetBarStyle(cxbsGradient);
    // With the overload value at Min the zone starts at column 0, which leaves its gradient a
    // length of zero. That length is a divisor in the colour formula, so it needs a case of its
    // own.
    P.SetOverloadValue(0);
    Draw(10);
    EXPECT_EQ(Px(0, 10), Over) << "an overload gradient with no length draws its begin colour";
}

// Column X has the colour X * 255 / 101, truncated. Column 1 gets 2 and column 100 gets 252, so
// the end colour itself is not reached within the bar.
TEST_F(ProgressBarPaint, GradientColoursSpreadOverTheBarAndTheOverloadZone) {
    P.SetBarStyle(cxbsGradient);
    P.SetBeginColor(clBlack);
    P.SetEndColor(clWhite);
    P.SetShowText(false);
    Draw(100);
    const struct {
        int X;
        int Grey;
    } Cases[] = {{0, 0}, {1, 2}, {50, 50 * 255 / 101}, {100, 100 * 255 / 101}};
    for (const auto& C : Cases)
        EXPECT_EQ(Px(C.X, 10), RGB(C.Grey, C.Grey, C.Grey)) << "column " << C.X;
    // The overload zone from 80: its own gradient, from the column before the zone.
    P.SetShowOverload(true);
    Draw(90);
    ASSERT_EQ(V.OverloadRect.Left, 80);
    const COLORREF Begin = Rgb(static_cast<TColor>(0x8080FF)), End = Rgb(clFuchsia);
    auto G = [&](int I, int N) {
        auto C = [&](int Shift) {
            const int B = (Begin >> Shift) & 0xFF, E = (End >> Shift) & 0xFF;
            return static_cast<COLORREF>(std::trunc(double(I) * (E - B) / N + B)) << Shift;
        };
        return C(0) | C(8) | C(16);
    };
    EXPECT_EQ(Px(78, 10), RGB(78 * 255 / 101, 78 * 255 / 101, 78 * 255 / 101));
    // The overload gradient begins one column before OverloadRect.Left, with step -1, so column 79
    // has a colour slightly beyond the begin colour. Column 78 still belongs to the normal
    // gradient.
    EXPECT_EQ(Px(79, 10), G(-1, 80));
    EXPECT_EQ(Px(85, 10), G(5, 80));
    EXPECT_EQ(Px(89, 10), G(9, 80));
    EXPECT_EQ(Px(90, 10), Rgb(clWhite)) << "nothing past the position";
}

TEST_F(ProgressBarPaint, GradientLEDsTakeTheColourOfTheirEnd) {
    P.SetBarStyle(cxbsGradientLEDs);
    P.SetBeginColor(clBlack);
    P.SetEndColor(clWhite);
    P.SetShowText(false);
    Draw(100);
    // Blocks of 13 and gaps of 2; a block is drawn in the colour at the column after its gap.
    const int First = 15 * 255 / 101, Second = 30 * 255 / 101;
    EXPECT_EQ(Px(0, 10), RGB(First, First, First));
    EXPECT_EQ(Px(12, 10), RGB(First, First, First));
    EXPECT_EQ(Px(13, 10), Rgb(clWhite));
    EXPECT_EQ(Px(14, 10), Rgb(clWhite));
    EXPECT_EQ(Px(15, 10), RGB(Second, Second, Second));
}

TEST_F(ProgressBarPaint, BevelsFrameTheBarButNotTheBitmap) {
    P.SetShowText(false);
    Draw(50);
    EXPECT_EQ(Px(0, 10), Rgb(clNavy)) << "no bevel by default";
    // Indexed by whether the bevel is raised: 0 holds the lowered edge, 1 the raised one.
    COLORREF LeftEdge[2] = {};
    for (TcxProgressBarBevelOuter Bevel : {cxbvLowered, cxbvRaised}) {
        SCOPED_TRACE(Bevel);
        P.SetBarBevelOuter(Bevel);
        Draw(50);
        EXPECT_NE(Px(0, 10), Rgb(clNavy)) << "the left edge";
        EXPECT_NE(Px(25, 0), Rgb(clNavy)) << "the top edge";
        EXPECT_NE(Px(49, 10), Rgb(clNavy)) << "the right edge";
        EXPECT_NE(Px(25, 19), Rgb(clNavy)) << "the bottom edge";
        // The middle keeps its colour and column 50 stays white, so the bevel is drawn inside the
        // bar and does not enlarge it.
        EXPECT_EQ(Px(25, 10), Rgb(clNavy));
        EXPECT_EQ(Px(50, 10), Rgb(clWhite));
        LeftEdge[Bevel == cxbvRaised] = Px(0, 10);
    }
    EXPECT_NE(LeftEdge[0], LeftEdge[1]) << "sunken and raised are lit from opposite sides";
    TBitmap Image;
    Image.SetWidth(4);
    Image.SetHeight(4);
    TcxCanvas IC(Image.GetCanvas());
    IC.FillRect(Rect(0, 0, 4, 4), clLime);
    // The raised bevel from the last pass of the loop is still set, so the lime edge proves that
    // the bitmap style leaves it out.
    P.SetBarStyle(cxbsBitmap);
    // V owns its image through a unique_ptr and gets a bitmap of its own filled by Assign, not a
    // pointer to the local one.
    V.Image = std::make_unique<TBitmap>();
    V.Image->Assign(&Image);
    Draw(50);
    EXPECT_EQ(Px(0, 10), Rgb(clLime)) << "the bitmap styles draw no bevel";
    EXPECT_EQ(Px(49, 19), Rgb(clLime));
    EXPECT_EQ(Px(50, 10), Rgb(clWhite));
}

TEST_F(ProgressBarPaint, ThemedBarsAreSlicesOfTheThemesChunk) {
    TTestThemeLibrary Themes;
    P.SetShowText(false);
    P.SetShowOverload(true);
    // 10 lies well below the drawn position of 50, so an unthemed bar would have an active zone
    // here.
    P.SetOverloadValue(10);
    V.Themed = true;
    // Slices of the chunk part, one pixel wide, left to right.
    auto Slices = [&] {
        std::vector<int> X;
        for (const TThemeCall& C : Themes.CallsOf("DrawThemeBackground")) {
            EXPECT_EQ(C.Class, "PROGRESS");
            EXPECT_EQ(C.Part, 3);
            EXPECT_EQ(RectWidth(C.R), 1);
            X.push_back(C.R.Left);
        }
        return X;
    };
    // The recorded calls pile up across draws; without this the slices of an earlier Draw would be
    // counted again.
    Themes.Calls().clear();
    Draw(50);
    // In place the theme's bar is inset by 2: 97 pixels, of which half is 48.
    EXPECT_EQ(V.BarRect, Rect(2, 2, 50, 18));
    EXPECT_FALSE(V.OverloadActive) << "no overload zone in a themed bar";
    std::vector<int> X = Slices();
    ASSERT_EQ(X.size(), 48u) << "a solid bar is drawn as a gradient of slices";
    EXPECT_EQ(X.front(), 2);
    EXPECT_EQ(X.back(), 49);
    P.SetBarStyle(cxbsLEDs);
    Themes.Calls().clear();
    Draw(50);
    X = Slices();
    // Blocks as thick as two thirds of the bar's own height (10 of 16) and gaps of 2;
    // the rest after the last block is filled.
    std::vector<int> Expected;
    // Two thirds of 16 is truncated to 10, and with the gap the blocks start 12 apart. The rest
    // from column 38 is 12 wide, just a block and its gap, but it is filled throughout, so columns
    // 48 and 49 are expected as well.
    for (int Block : {2, 14, 26})
        for (int I = Block; I < Block + 10; ++I)
            Expected.push_back(I);
    for (int I = 38; I < 50; ++I)
        Expected.push_back(I);
    EXPECT_EQ(X, Expected);
}

// The peak is remembered in P, not in V's copy, so it survives the second, lower Draw. 60 maps to
// column 60, and the default peak size of 2 covers columns 60 and 61, while the bar itself ends at
// column 29.
TEST_F(ProgressBarPaint, ThePeakKeepsTheHighestPosition) {
    P.SetShowPeak(true);
    P.SetShowText(false);
    Draw(60);
    Draw(30);
    EXPECT_EQ(P.GetPeakValue(), 60);
    EXPECT_EQ(Px(60, 10), Rgb(clRed));
    EXPECT_EQ(Px(61, 10), Rgb(clRed));
    EXPECT_EQ(Px(62, 10), Rgb(clWhite));
    EXPECT_EQ(Px(29, 10), Rgb(clNavy));
}

// Block and gap repeat every seven columns, so blocks start at 0, 7 and so on to 49. At position
// 50 the bar ends at column 50 and cuts the last block to one column; at 100 the block from 98 is
// cut after column 100. The image is higher than the bar, so its height plays no part.
TEST_F(ProgressBarPaint, HorizontalBitmapLEDsAreAsWideAsTheImage) {
    TBitmap Image;
    Image.SetWidth(5);
    Image.SetHeight(40);
    TcxCanvas IC(Image.GetCanvas());
    IC.FillRect(Rect(0, 0, 5, 40), clLime);
    P.SetBarStyle(cxbsBitmapLEDs);
    P.SetShowText(false);
    V.Image = std::make_unique<TBitmap>();
    V.Image->Assign(&Image);
    Draw(50);
    // Blocks of five, gaps of two; the last column of the bar starts a block of its own.
    const struct {
        int X;
        bool Lime;
    } Cases[] = {{0, true},  {4, true},   {5, false},  {6, false}, {7, true},
                 {46, true}, {47, false}, {48, false}, {49, true}, {50, false}};
    for (const auto& C : Cases)
        EXPECT_EQ(Px(C.X, 10) == Rgb(clLime), C.Lime) << "column " << C.X;
    Draw(100);
    EXPECT_EQ(Px(100, 10), Rgb(clLime)) << "at Max the last block reaches the end";
    V.Image.reset();
    Draw(50);
    EXPECT_EQ(S.Count(clLime), 0) << "no image, nothing drawn";
}

// The block length now comes from the image height of 4. Counted upwards, row 100 is left empty,
// the first block covers rows 99 to 96, the gap is 95 and 94, and the next block covers 93 to 90.
TEST_F(ProgressBarPaint, VerticalBitmapLEDsAreAsLongAsTheImageIsHigh) {
    TBitmap Image;
    Image.SetWidth(5);
    Image.SetHeight(4);
    TcxCanvas IC(Image.GetCanvas());
    IC.FillRect(Rect(0, 0, 5, 4), clLime);
    P.SetForegroundImage(&Image);
    P.SetTransparentImage(false);
    P.SetBarStyle(cxbsBitmapLEDs);
    P.SetOrientation(cxorVertical);
    P.SetShowText(false);
    V.Image = std::make_unique<TBitmap>();
    V.Image->Assign(&Image);
    Draw(50, 20, 101);
    const int Rows[] = {100, 99, 98, 97, 96, 95, 94, 93, 90, 89};
    const bool Lime[] = {false, true, true, true, true, false, false, true, true, false};
    for (std::size_t I = 0; I < std::size(Rows); ++I)
        EXPECT_EQ(Px(10, Rows[I]) == Rgb(clLime), Lime[I]) << "row " << Rows[I];
}

TEST_F(ProgressBarPaint, TextOverTheBarIsInverted) {
    // Text pixels may be blended with what lies under them: counted as not the background.
    auto NotNavy = [&](const TRect& R) { return RectWidth(R) * RectHeight(R) - S.Count(clNavy, R); };
    // Flips the three colour bytes and leaves the top byte clear, so the result is still a plain
    // colour that Count can look for.
    const COLORREF Inverse = Rgb(clNavy) ^ 0xFFFFFF;
    Draw(100);
    EXPECT_GT(S.Count(static_cast<TColor>(Inverse)), 0) << "text over the bar in the inverse of its colour";
    EXPECT_EQ(S.Count(clBlack, V.BarRect), 0);
    P.SetSolidTextColor(true);
    Draw(100);
    EXPECT_EQ(S.Count(static_cast<TColor>(Inverse)), 0);
    EXPECT_GT(NotNavy(V.BarRect), 0) << "one colour even over the bar";
    P.SetSolidTextColor(false);
    // An empty bar has nothing to invert against, so the text must appear without a single
    // inverted pixel. The surface has 130 * 130 pixels, and fewer white ones mean that some text
    // was drawn.
    Draw(0);
    EXPECT_LT(S.Count(clWhite), 130 * 130) << "text beside the bar is drawn plainly";
    EXPECT_EQ(S.Count(static_cast<TColor>(Inverse)), 0);
}

TEST_F(ProgressBarPaint, VerticalTextIsTurnedAndCentred) {
    // The extent of the text's pixels on an empty bar.
    auto Extent = [&] {
        // Starts inside out, so the first text pixel found sets all four sides. Right and Bottom
        // are one past the last pixel, as usual for a TRect.
        TRect R{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int Y = 0; Y < 130; ++Y)
            for (int X = 0; X < 130; ++X)
                if (Px(X, Y) != Rgb(clWhite)) {
                    R.Left = std::min(R.Left, X);
                    R.Top = std::min(R.Top, Y);
                    R.Right = std::max(R.Right, X + 1);
                    R.Bottom = std::max(R.Bottom, Y + 1);
                }
        return R;
    };
    P.SetShowTextStyle(cxtsPosition);
    V.Text = "";
    Draw(0, 40, 120);
    ASSERT_EQ(V.Text, "0");
    // Draw derives the text from the position and would put "0" back, so the longer text is set
    // afterwards and painted with DrawBar alone, using the layout already calculated.
    V.Text = "1000";
    V.DrawBar(&S.Canvas);
    const TRect Flat = Extent();
    ASSERT_GT(RectWidth(Flat), RectHeight(Flat)) << "four digits side by side";
    P.SetTextOrientation(cxorVertical);
    // DrawBar reads V's own copy, so the new orientation has to be copied over by hand, as Draw is
    // not called again here.
    V.Properties.Assign(&P);
    S.Clear(clWhite);
    V.DrawBar(&S.Canvas);
    const TRect Turned = Extent();
    EXPECT_GT(RectHeight(Turned), RectWidth(Turned)) << "the digits one above the other";
    // The bar is 40 by 120, so its centre is at 20, 60; three pixels of slack allow for the shape
    // of the digits.
    EXPECT_NEAR((Turned.Top + Turned.Bottom) / 2.0, 60, 3) << "centred in the bar's height";
    EXPECT_NEAR((Turned.Left + Turned.Right) / 2.0, 20, 3) << "and in its width";
}

struct ProgressBarControl : TControlTest {
    TcxProgressBar* Bar = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        // The form is the owner and frees the bar. AfterConstruction is called explicitly, because
        // C++ does not run it as part of new, and it comes before the control gets its parent.
        Bar = new TcxProgressBar(Form);
        Bar->AfterConstruction();
        Bar->SetParent(Form);
        Pump();
    }
};

TEST_F(ProgressBarControl, CreatedSmallAndClampingItsPosition) {
    // Has neither owner nor parent, so its size comes from construction alone and not from a form.
    TcxProgressBar B(nullptr);
    B.AfterConstruction();
    EXPECT_EQ(B.GetWidth(), 121);
    EXPECT_EQ(B.GetHeight(), 21);
    EXPECT_FALSE(B.CanFocus());
    Bar->SetPosition(150);
    EXPECT_EQ(Bar->GetPosition(), 100);
    Bar->SetPosition(-5);
    EXPECT_EQ(Bar->GetPosition(), 0);
    Bar->SetPosition(42);
    EXPECT_EQ(Bar->GetPosition(), 42);
    // Nothing sets the position here: shrinking the range below 42 has to pull it down by itself.
    Bar->GetProperties()->SetMax(40);
    EXPECT_EQ(Bar->GetPosition(), 40) << "clamped when the range shrinks";
    EXPECT_TRUE(GetPropInfo(Bar, "Position"));
}

TEST_F(ProgressBarControl, ATransparentBarShowsWhatLiesUnderIt) {
    Form->SetColor(clYellow);
    Bar->SetBounds(10, 10, 121, 21);
    Bar->GetProperties()->SetShowText(false);
    Bar->SetPosition(50);
    Bar->GetStyle()->SetColor(clAqua);
    Pump();
    TcxCustomProgressBarViewInfo* V = Bar->GetProgressBarViewInfo();
    // BarRect is relative to the view's Origin, which must be added to get window coordinates. One
    // sample point lies two pixels inside the filled part, the other ten pixels past its end; the
    // text is hidden so that it cannot cover either.
    const int Row = V->Origin.Y + (V->BarRect.Top + V->BarRect.Bottom) / 2;
    const int Filled = V->Origin.X + V->BarRect.Left + 2, Empty = V->Origin.X + V->BarRect.Right + 10;
    EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), Filled, Row), ColorToRGB(clNavy));
    // Taken before the bar turns transparent, because the later repaint replaces this pixel.
    const COLORREF Opaque = TestWindowPixel(Bar->GetHandle(), Empty, Row);
    Bar->GetProperties()->SetTransparent(true);
    Bar->Invalidate();
    Pump();
    EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), Filled, Row), ColorToRGB(clNavy));
    EXPECT_EQ(TestWindowPixel(Bar->GetHandle(), Empty, Row), ColorToRGB(clYellow))
        << "the form under the bar";
    EXPECT_EQ(Opaque, ColorToRGB(clAqua)) << "an opaque bar fills with its own colour";
}

TEST_F(ProgressBarControl, AutoSizeFollowsTheFont) {
    ASSERT_TRUE(Bar->GetAutoSize());
    Bar->SetBounds(10, 10, 121, 21);
    Pump();
    const int Small = Bar->GetHeight();
    Bar->GetStyle()->GetFont()->SetSize(Bar->GetStyle()->GetFont()->GetSize() * 3);
    // Asks for the old height of 21 again; with auto size on, the larger font must win over the
    // requested height. Once auto size is off, the requested 15 is taken as it is.
    Bar->SetBounds(10, 10, 121, 21);
    Pump();
    EXPECT_GT(Bar->GetHeight(), Small) << "a line of the larger text fits";
    Bar->SetAutoSize(false);
    Bar->SetBounds(10, 10, 121, 15);
    EXPECT_EQ(Bar->GetHeight(), 15);
}

TEST_F(ProgressBarControl, ATransparentImageIsFlattenedOverTheBackground) {
    // Magenta in the corner that names the image's transparent colour, lime on the left half.
    TBitmap Image;
    Image.SetWidth(8);
    Image.SetHeight(8);
    TcxCanvas IC(Image.GetCanvas());
    IC.FillRect(Rect(0, 0, 8, 8), clFuchsia);
    // The lime stops above the last row, so the bottom left pixel, from which a bitmap takes its
    // transparent colour by default, remains magenta.
    IC.FillRect(Rect(0, 0, 4, 7), clLime);
    IC.FillRect(Rect(0, 7, 1, 8), clFuchsia);
    Bar->SetBounds(10, 10, 121, 21);
    // A colour that does not occur in the image, so aqua found within the bar can only be
    // background showing through.
    Bar->GetStyle()->SetColor(clAqua);
    TcxCustomProgressBarProperties* P = Bar->GetProperties();
    P->SetShowText(false);
    P->SetForegroundImage(&Image);
    P->SetBarStyle(cxbsBitmap);
    Bar->SetPosition(100);
    // Repaints first, so that changed properties take effect, then counts the matches along one
    // row of the bar. The view info is fetched after the repaint to read the current BarRect.
    auto Count = [&](TColor C) {
        Bar->Invalidate();
        Pump();
        TcxCustomProgressBarViewInfo* V = Bar->GetProgressBarViewInfo();
        int N = 0;
        for (int X = V->BarRect.Left; X < V->BarRect.Right; ++X)
            N += TestWindowPixel(Bar->GetHandle(), V->Origin.X + X, V->Origin.Y + V->BarRect.Top + 3) ==
                 ColorToRGB(C);
        return N;
    };
    EXPECT_EQ(Count(clFuchsia), 0) << "the transparent colour takes the background's";
    EXPECT_GT(Count(clAqua), 0);
    EXPECT_GT(Count(clLime), 0);
    P->SetTransparentImage(false);
    EXPECT_GT(Count(clFuchsia), 0) << "drawn as it is";
    EXPECT_EQ(Count(clAqua), 0);
}

} // namespace
