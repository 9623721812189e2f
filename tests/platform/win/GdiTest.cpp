/*
 * Checks drawing on memory DCs pixel by pixel, and then how long GDI handles stay valid. The
 * drawing tests share a fixture that gives each of them a fresh white sheet with direct access to
 * its memory; expected shapes are written as sets of coordinates and compared with the set of
 * pixels that are no longer white. The handle tests need no sheet: they ask for the type of live
 * and freed handles and compare object counts with those taken at their start. The last test lets
 * a child process exit and reads the answer from its exit code.
 */
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
// A COLORREF has red in its low byte, so this is 0x0000FF, while the same red in the sheet's
// memory is the word 0xFF0000. Tests that read Bits directly have to use the second form.
constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

// A memory DC over a 32-bit top-down section, cleared to white.
class TCanvasFixture : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test and calls this first, so no test sees
    // the drawing or the DC state of another.
    void SetUp() override { Make(24, 24); }
    // Puts the first bitmap back before deleting the sheet's own, which GDI would not delete while
    // selected. Bits points into that bitmap's memory and is invalid afterwards.
    void TearDown() override {
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    // Sets up the sheet and its DC. It overwrites the handles without freeing what they held, so a
    // test that wants another size calls TearDown first.
    void Make(int W, int H) {
        BITMAPINFO Info{};
        Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        Info.bmiHeader.biWidth = W;
        // Top-down rows, so pixel (X, Y) is Bits[Y * Width + X].
        Info.bmiHeader.biHeight = -H;
        Info.bmiHeader.biPlanes = 1;
        Info.bmiHeader.biBitCount = 32;
        DC = CreateCompatibleDC(nullptr);
        // The section owns the memory that Bits receives; it goes when the bitmap is deleted and
        // must not be freed separately.
        Bitmap = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, reinterpret_cast<void**>(&Bits), nullptr, 0);
        ASSERT_NE(Bitmap, nullptr);
        Old = SelectObject(DC, Bitmap);
        Width = W;
        Height = H;
        TRect All{0, 0, W, H};
        FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The set of pixels that are not white.
    std::set<std::pair<int, int>> Painted() const {
        // White paint leaves no trace here, so a white fill has to be checked with GetPixel. The
        // coordinates are logical: a test that has moved the window origin sets it back before
        // asking.
        std::set<std::pair<int, int>> P;
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                if (GetPixel(DC, X, Y) != White) P.insert({X, Y});
        return P;
    }
    // The pixels of a box without its right column and bottom row, as GDI counts them: Rect(2, 3,
    // 6, 5) has 4 by 2 pixels. Inside the fixture it hides the global function of the same name,
    // which is why some tests write ::Rect for a TRect.
    static std::set<std::pair<int, int>> Rect(int L, int T, int R, int B) {
        std::set<std::pair<int, int>> P;
        for (int Y = T; Y < B; ++Y)
            for (int X = L; X < R; ++X)
                P.insert({X, Y});
        return P;
    }
    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    HGDIOBJ Old = nullptr;
    std::uint32_t* Bits = nullptr;
    int Width = 0, Height = 0;
};

using TPix = std::set<std::pair<int, int>>;

// Takes the pixels as listed and works out nothing between them, so an expected line is spelled
// out point by point.
TPix Line(std::initializer_list<std::pair<int, int>> Points) {
    return TPix(Points);
}

} // namespace

using GdiTest = TCanvasFixture;

TEST_F(GdiTest, FillRectExcludesRightAndBottomEdges) {
    HBRUSH B = CreateSolidBrush(Red);
    TRect R{2, 3, 6, 5};
    // The box is 4 by 2 pixels; column 6 and row 5 stay white.
    FillRect(DC, &R, B);
    EXPECT_EQ(Painted(), Rect(2, 3, 6, 5));
    EXPECT_EQ(GetPixel(DC, 2, 3), Red);
    // The section's memory is the bitmap: 0x00RRGGBB words, top-down.
    EXPECT_EQ(Bits[3 * Width + 2] & 0xFFFFFF, 0xFF0000u);
    DeleteObject(B);
}

TEST_F(GdiTest, LinesOmitTheirEndPoint) {
    struct TCase {
        const char* Name;
        TPoint From, To;
        TPix Expected;
    };
    // The leftward and anti-diagonal cases show that the pixel left out is the one the line runs
    // to, not the right or lower one. A line to its own start draws nothing.
    const TCase Cases[] = {
        {"horizontal", {2, 2}, {6, 2}, Line({{2, 2}, {3, 2}, {4, 2}, {5, 2}})},
        {"horizontal leftwards", {6, 2}, {2, 2}, Line({{6, 2}, {5, 2}, {4, 2}, {3, 2}})},
        {"vertical", {4, 1}, {4, 4}, Line({{4, 1}, {4, 2}, {4, 3}})},
        {"diagonal", {1, 1}, {5, 5}, Line({{1, 1}, {2, 2}, {3, 3}, {4, 4}})},
        {"anti-diagonal", {5, 1}, {1, 5}, Line({{5, 1}, {4, 2}, {3, 3}, {2, 4}})},
        {"single point", {3, 3}, {3, 3}, TPix{}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRect All{0, 0, Width, Height};
        FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        MoveToEx(DC, C.From.X, C.From.Y, nullptr);
        LineTo(DC, C.To.X, C.To.Y);
        EXPECT_EQ(Painted(), C.Expected);
        TPoint Pos;
        GetCurrentPositionEx(DC, &Pos);
        // The position moves to the end point although that pixel is not drawn. The next LineTo
        // starts there and draws it, so a chain of lines draws each joint once.
        EXPECT_EQ(Pos, C.To);
    }
}

// The grid draws all its lines of a paint in one call: each polyline leaves
// out its own last point, and none moves the current position.
TEST_F(GdiTest, PolyPolylineDrawsEachLineWithoutItsEndPoint) {
    HPEN P = CreatePen(PS_SOLID, 1, Red);
    HGDIOBJ OldPen = SelectObject(DC, P);
    // Puts the current position away from all the points below, so that any move by PolyPolyline
    // would be noticed.
    MoveToEx(DC, 20, 20, nullptr);
    const TPoint Points[] = {{2, 2}, {6, 2}, {8, 1}, {8, 4}, {1, 6}, {3, 6}, {5, 6}};
    // The counts split the seven points in order: two, two and three.
    const DWORD Counts[] = {2, 2, 3};
    EXPECT_TRUE(PolyPolyline(DC, Points, Counts, 3));
    // In the third polyline (3, 6) ends one segment and starts the next, so it is drawn; just the
    // last point (5, 6) is left out.
    EXPECT_EQ(Painted(),
              Line({{2, 2}, {3, 2}, {4, 2}, {5, 2}, {8, 1}, {8, 2}, {8, 3}, {1, 6}, {2, 6}, {3, 6}, {4, 6}}));
    EXPECT_EQ(GetPixel(DC, 3, 2), Red);
    TPoint Pos;
    GetCurrentPositionEx(DC, &Pos);
    EXPECT_EQ(Pos, (TPoint{20, 20}));
    // Null points or null counts are refused, while a count of zero polylines is a success that
    // draws nothing.
    EXPECT_FALSE(PolyPolyline(DC, nullptr, Counts, 1));
    EXPECT_FALSE(PolyPolyline(DC, Points, nullptr, 1));
    EXPECT_TRUE(PolyPolyline(DC, Points, Counts, 0)) << "nothing to draw";
    SelectObject(DC, OldPen);
    DeleteObject(P);
}

TEST_F(GdiTest, RectangleOutlinesInsideTheBoxAndFillsWithTheBrush) {
    HBRUSH B = CreateSolidBrush(Blue);
    HGDIOBJ OldBrush = SelectObject(DC, B);
    Rectangle(DC, 2, 2, 8, 6);
    // The box has 6 by 4 pixels. Taking out the 4 by 2 inside leaves the 16 pixels of the outline.
    TPix Outline = Rect(2, 2, 8, 6);
    TPix Inside = Rect(3, 3, 7, 5);
    for (auto P : Inside)
        Outline.erase(P);
    for (auto P : Outline)
        EXPECT_EQ(GetPixel(DC, P.first, P.second), Black) << P.first << "," << P.second;
    for (auto P : Inside)
        EXPECT_EQ(GetPixel(DC, P.first, P.second), Blue);
    EXPECT_EQ(GetPixel(DC, 8, 2), White);
    EXPECT_EQ(GetPixel(DC, 2, 6), White);
    // Without a pen the filled area is one pixel smaller than the box.
    TRect All{0, 0, Width, Height};
    FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // With the null pen the fill is 5 by 3 pixels, ending before column 7 and row 5. The right and
    // bottom edges where the outline would run are not given to the brush.
    SelectObject(DC, GetStockObject(NULL_PEN));
    Rectangle(DC, 2, 2, 8, 6);
    EXPECT_EQ(Painted(), Rect(2, 2, 7, 5));
    SelectObject(DC, OldBrush);
    DeleteObject(B);
}

TEST_F(GdiTest, EllipseStaysInsideItsBox) {
    Ellipse(DC, 3, 4, 15, 12);
    // The white inside does not count as painted, so this loop looks at the black outline.
    for (auto P : Painted()) {
        EXPECT_GE(P.first, 3);
        EXPECT_LT(P.first, 15);
        EXPECT_GE(P.second, 4);
        EXPECT_LT(P.second, 12);
    }
    // Column 9 is the middle of the box from 3 to 15, so the outline touches the top row there.
    EXPECT_EQ(GetPixel(DC, 9, 4), Black) << "top of the outline";
    EXPECT_EQ(GetPixel(DC, 9, 8), White) << "inside, white brush";
    EXPECT_EQ(GetPixel(DC, 3, 4), White) << "corner of the box";
}

// A rounded rectangle or ellipse of 200,000 rows, more than any shape is
// built with row by row, is built only where the bitmap shows it: its
// rounded corner is drawn there as a small one would be, not its box.
TEST_F(GdiTest, AShapeFarTallerThanAnyDeviceKeepsItsCurveWhereItShows) {
    // The offsets place one telling part of a huge shape on the 24-pixel sheet. A start of -200000
    // + 24 makes the box end exactly at the sheet's right and bottom edges; a top of -100000 + 12
    // puts the ellipse's leftmost point on row 12.
    const struct {
        const char* Name;
        int Left, Top; // the shape's box starts here and is 200,000 pixels square
        bool Ellipse;
    } Cases[] = {
        {"rounded rectangle, its top-left corner", 0, 0, false},
        {"rounded rectangle, its bottom-right corner", -200000 + 24, -200000 + 24, false},
        {"ellipse, its leftmost point", 0, -100000 + 12, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRect All{0, 0, Width, Height};
        FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (C.Ellipse) {
            Ellipse(DC, C.Left, C.Top, C.Left + 200000, C.Top + 200000);
            // Row 12 holds the leftmost point, so the outline is at column 0. If the box were
            // filled in place of the curve, the check could not rely on the white inside at (12,
            // 12).
            EXPECT_EQ(GetPixel(DC, 0, 12), Black) << "the outline";
            EXPECT_EQ(GetPixel(DC, 12, 12), White) << "inside";
            continue;
        }
        // Corner ellipses of 40 by 40 give a radius of 20, small enough for the whole curve to fit
        // on the sheet.
        RoundRect(DC, C.Left, C.Top, C.Left + 200000, C.Top + 200000, 40, 40);
        // The corner of the bitmap lies outside the rounded corner; the
        // edges run along the bitmap's sides further along.
        const bool TopLeft = C.Left == 0;
        // The straight edges are probed 22 pixels from the corner, just past the radius of 20: at
        // 22 for the top-left corner, and at 1 for the bottom-right one, whose corner pixel is 23.
        const int Corner = TopLeft ? 0 : 23, Along = TopLeft ? 22 : 1;
        EXPECT_EQ(GetPixel(DC, Corner, Corner), White) << "outside the curve";
        EXPECT_EQ(GetPixel(DC, Corner, Along), Black) << "the side edge";
        EXPECT_EQ(GetPixel(DC, Along, Corner), Black) << "the top or bottom edge";
        EXPECT_EQ(GetPixel(DC, 12, 12), White) << "the brush inside";
    }
}

TEST_F(GdiTest, PenMixModes) {
    struct TCase {
        int Mode;
        COLORREF Dest, Pen, Expected;
    };
    // The modes work bit by bit on each channel. For R2_NOTXORPEN the red values 0xF0 and 0xFF
    // differ in 0x0F, and inverting that gives 0xF0; blue 0xAA against 0 gives 0x55.
    const TCase Cases[] = {
        {R2_COPYPEN, RGB(10, 20, 30), RGB(200, 100, 50), RGB(200, 100, 50)},
        {R2_XORPEN, RGB(0xF0, 0x0F, 0xAA), RGB(0xFF, 0xFF, 0x00), RGB(0x0F, 0xF0, 0xAA)},
        {R2_NOT, RGB(0x12, 0x34, 0x56), RGB(1, 2, 3), RGB(0xED, 0xCB, 0xA9)},
        {R2_NOTXORPEN, RGB(0xF0, 0x0F, 0xAA), RGB(0xFF, 0xFF, 0x00), RGB(0xF0, 0x0F, 0x55)},
        {R2_BLACK, White, Red, Black},
        {R2_WHITE, Black, Red, White},
        {R2_NOP, RGB(1, 2, 3), Red, RGB(1, 2, 3)},
        {R2_MASKPEN, RGB(0xF0, 0xF0, 0xF0), RGB(0x3C, 0x3C, 0x3C), RGB(0x30, 0x30, 0x30)},
        {R2_MERGEPEN, RGB(0xF0, 0x00, 0x0F), RGB(0x0F, 0x00, 0xF0), RGB(0xFF, 0x00, 0xFF)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Mode);
        SetPixel(DC, 1, 1, C.Dest);
        HPEN P = CreatePen(PS_SOLID, 1, C.Pen);
        HGDIOBJ OldPen = SelectObject(DC, P);
        SetROP2(DC, C.Mode);
        // From (1, 1) to (2, 1) the line draws a single pixel, since the end point is left out.
        // That is the pixel set to the case's start colour above.
        MoveToEx(DC, 1, 1, nullptr);
        LineTo(DC, 2, 1);
        SetROP2(DC, R2_COPYPEN);
        // The old pen goes back so that this case's pen can be deleted before the next one is
        // made.
        SelectObject(DC, OldPen);
        DeleteObject(P);
        EXPECT_EQ(GetPixel(DC, 1, 1), C.Expected);
    }
}

TEST_F(GdiTest, DashedPenLeavesGapsInBackgroundModeTransparent) {
    HPEN P = CreatePen(PS_DOT, 1, Black);
    SelectObject(DC, P);
    SetBkMode(DC, TRANSPARENT);
    MoveToEx(DC, 0, 0, nullptr);
    LineTo(DC, 12, 0);
    std::string Row;
    for (int X = 0; X < 12; ++X)
        Row += GetPixel(DC, X, 0) == Black ? '#' : '.';
    // A dotted pen of width 1 draws three pixels and skips three, beginning with a dot at the
    // line's start.
    EXPECT_EQ(Row, "###...###...");
    SetBkMode(DC, OPAQUE);
    SetBkColor(DC, Red);
    MoveToEx(DC, 0, 1, nullptr);
    LineTo(DC, 6, 1);
    // Pixel 4 lies in the gap of pixels 3 to 5. In transparent mode that gap kept what was there.
    EXPECT_EQ(GetPixel(DC, 4, 1), Red) << "opaque gaps take the background colour";
    // A stock pen takes the place of the dotted one, which can then be deleted.
    SelectObject(DC, GetStockObject(BLACK_PEN));
    DeleteObject(P);
}

// A straight line far longer than the surface draws only what shows, its
// dash going on from where it started, and hands the dash on to the next
// line as a short line would.
TEST_F(GdiTest, ALongStraightDashedLineDrawsWhatShowsInItsDash) {
    HPEN P = CreatePen(PS_DOT, 1, Black);
    SelectObject(DC, P);
    SetBkMode(DC, TRANSPARENT);
    // Dots of 3 on, 3 off, counted from the line's start at x = 1000000009.
    MoveToEx(DC, 1000000009, 0, nullptr);
    LineTo(DC, -1000000000, 0);
    std::string Row;
    for (int X = 0; X < 12; ++X)
        Row += GetPixel(DC, X, 0) == Black ? '#' : '.';
    // The dash repeats every 6 steps. Pixel 0 is 1000000009 steps from the start, which leaves 1
    // when divided by 6 and so falls in a dot; pixel 1 leaves 0 and is that dot's first; pixel 2
    // leaves 5 and is a gap.
    EXPECT_EQ(Row, "##...###...#");
    // Down from far above, then across: the second line takes the dash on.
    const TPoint Corner[] = {{0, -1000000002}, {0, 10}, {12, 10}};
    Polyline(DC, Corner, 3);
    std::string Column, Next;
    // Row 0 is left out, because the line drawn before has already coloured its first pixel.
    for (int Y = 1; Y < 10; ++Y)
        Column += GetPixel(DC, 0, Y) == Black ? '#' : '.';
    for (int X = 0; X < 12; ++X)
        Next += GetPixel(DC, X, 10) == Black ? '#' : '.';
    // Row 1 is 1000000003 steps down, which leaves 1 when divided by 6: the second pixel of a dot.
    EXPECT_EQ(Column, "##...###.");
    // The corner leaves 4 when divided by 6, so the second line begins with the last two pixels of
    // a gap. A dash started anew at the corner would begin with three black ones.
    EXPECT_EQ(Next, "..###...###.") << "1000000012 steps before it";
    SelectObject(DC, GetStockObject(BLACK_PEN));
    DeleteObject(P);
}

// A wide pen's straight line is one band of pixels, each drawn once: in
// NOT mode every pixel of the band is inverted (none twice, back to white),
// and a pen far wider and a line far longer than the surface draw only what
// shows, at once.
TEST_F(GdiTest, AWideStraightLineDrawsEachPixelOfItsBandOnce) {
    struct TCase {
        const char* Name;
        int Width, Mode;
        TPoint From, To;
        TPix Expected;
    };
    // The boxes are what a square of the pen's width covers when it is put on the line's pixels,
    // end point left out. Width 3 reaches one pixel to both sides, so columns 2 to 7 become 1 to
    // 8. Width 2 reaches one pixel up and left: row 5 becomes rows 4 and 5. The last line is
    // 4000000000 long, more than a signed 32-bit number holds.
    const TCase Cases[] = {
        {"across, width 3", 3, R2_COPYPEN, {2, 5}, {8, 5}, Rect(1, 4, 9, 7)},
        {"leftwards, width 2", 2, R2_COPYPEN, {8, 5}, {2, 5}, Rect(2, 4, 9, 6)},
        {"down, width 4, NOT", 4, R2_NOT, {6, 2}, {6, 9}, Rect(4, 0, 8, 10)},
        {"across, width 2, NOT", 2, R2_NOT, {1, 1}, {10, 1}, Rect(0, 0, 10, 2)},
        {"far wider and longer than the surface",
         1000000,
         R2_COPYPEN,
         {-2000000000, 12},
         {2000000000, 12},
         Rect(0, 0, 24, 24)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRect All{0, 0, Width, Height};
        FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HPEN P = CreatePen(PS_SOLID, C.Width, Black);
        HGDIOBJ OldPen = SelectObject(DC, P);
        // Two inversions would turn a pixel white again, and it would then be missing from the
        // painted set.
        SetROP2(DC, C.Mode);
        MoveToEx(DC, C.From.X, C.From.Y, nullptr);
        LineTo(DC, C.To.X, C.To.Y);
        SetROP2(DC, R2_COPYPEN);
        SelectObject(DC, OldPen);
        DeleteObject(P);
        EXPECT_EQ(Painted(), C.Expected);
        // Being painted just means not white; this asks for full black as well.
        for (const auto& [X, Y] : C.Expected)
            ASSERT_EQ(GetPixel(DC, X, Y), Black) << X << "," << Y;
    }
}

TEST_F(GdiTest, ClipRegionsAreInDeviceCoordinatesAndSurviveOriginChanges) {
    HRGN Clip = CreateRectRgn(4, 4, 10, 10);
    SelectClipRgn(DC, Clip);
    // A window origin of -2 adds 2 on the way to the device, so the fill below covers device
    // pixels 2 to 21. The clip region was given in device units and stays at 4 to 9.
    SetWindowOrgEx(DC, -2, -2, nullptr); // logical (0,0) is device (2,2)
    HBRUSH B = CreateSolidBrush(Red);
    TRect R{0, 0, 20, 20};
    FillRect(DC, &R, B);
    // Painted asks by logical coordinates, so the origin goes back to zero to make them equal to
    // device pixels.
    SetWindowOrgEx(DC, 0, 0, nullptr);
    EXPECT_EQ(Painted(), Rect(4, 4, 10, 10));
    SetWindowOrgEx(DC, -2, -2, nullptr);
    // With the origin moved again, the device box 4 to 10 reads as 2 to 8 in logical units.
    TRect Box;
    EXPECT_EQ(GetClipBox(DC, &Box), SIMPLEREGION);
    EXPECT_EQ(Box, ::Rect(2, 2, 8, 8)) << "the clip box is logical";
    // Outside starts at 8, exactly where the clip ends. Touching the exclusive edge does not make
    // a rectangle visible.
    TRect Inside{2, 2, 3, 3}, Outside{8, 8, 12, 12};
    EXPECT_TRUE(RectVisible(DC, &Inside));
    EXPECT_FALSE(RectVisible(DC, &Outside));
    DeleteObject(Clip);
    DeleteObject(B);
}

TEST_F(GdiTest, SaveDCAndRestoreDCBringBackClipAndOrigins) {
    // GetClipRgn writes its answer into a region that has to exist already. It returns 0 when the
    // DC has no clip region and 1 when it has.
    HRGN Probe = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(DC, Probe), 0) << "no clip region at first";
    int Saved = SaveDC(DC);
    // Clip, origin and text colour are all changed after the save, so one RestoreDC has several
    // kinds of state to bring back. The origin is moved last and so does not shift the two clip
    // rectangles.
    IntersectClipRect(DC, 1, 1, 5, 5);
    ExcludeClipRect(DC, 2, 2, 3, 3);
    SetWindowOrgEx(DC, 7, 7, nullptr);
    SetTextColor(DC, Red);
    EXPECT_EQ(GetClipRgn(DC, Probe), 1);
    // Pixel (2, 2) is the one the exclusion cut out of the box from 1 to 5, while (1, 1) is still
    // in it.
    EXPECT_FALSE(PtInRegion(Probe, 2, 2));
    EXPECT_TRUE(PtInRegion(Probe, 1, 1));
    int Nested = SaveDC(DC);
    EXPECT_EQ(Nested, Saved + 1);
    // Drops the clip inside the nested level. RestoreDC with -1 undoes the latest save and must
    // bring the clip back.
    SelectClipRgn(DC, nullptr);
    EXPECT_TRUE(RestoreDC(DC, -1));
    EXPECT_EQ(GetClipRgn(DC, Probe), 1) << "the nested save held the clip";
    // A positive number names a level directly. Restoring it removes that level, so the same
    // number fails at the end.
    EXPECT_TRUE(RestoreDC(DC, Saved));
    EXPECT_EQ(GetClipRgn(DC, Probe), 0);
    TPoint Org;
    GetWindowOrgEx(DC, &Org);
    EXPECT_EQ(Org, Point(0, 0));
    EXPECT_EQ(GetTextColor(DC), Black);
    EXPECT_FALSE(RestoreDC(DC, Saved)) << "a level can be restored once";
    DeleteObject(Probe);
}

// Each fill follows the clip the DC has at that moment, however the clip
// came (excluded, intersected, offset, restored), also when two clips in a
// row have the same number of rectangles.
TEST_F(GdiTest, EachFillFollowsTheClipOfTheMoment) {
    // Reads the section's memory in place of asking the DC, so the clip and the origin in force
    // have no part in the answer.
    auto Drawn = [&] {
        TPix P;
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                if ((Bits[Y * Width + X] & 0xFFFFFF) != 0xFFFFFF) P.insert({X, Y});
        return P;
    };
    auto Without = [](TPix P, const TPix& Q) {
        for (auto Q1 : Q)
            P.erase(Q1);
        return P;
    };
    auto Shifted = [](const TPix& P, int DX, int DY) {
        TPix Out;
        for (auto Q : P)
            Out.insert({Q.first + DX, Q.second + DY});
        return Out;
    };
    HBRUSH Red1 = CreateSolidBrush(Red);
    HBRUSH White1 = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const TRect All{0, 0, 24, 24};
    const TPix Hole1 = Without(Rect(0, 0, 24, 24), Rect(2, 2, 5, 5));
    const TPix Hole2 = Without(Hole1, Rect(6, 6, 8, 8));
    // A ring: a box of 10 by 10 with 6 by 6 cut out. As a region it is four rectangles, one above,
    // one on each side and one below, and the moved ring has four as well. A fill that noticed a
    // new clip just by its number of rectangles would go on using the old one.
    const TPix Frame = Without(Rect(1, 1, 11, 11), Rect(3, 3, 9, 9));
    struct TStep {
        const char* Name;
        std::function<void()> Do;
        TPix Expected;
    };
    // The steps share this level and build on each other's clip, so they have to run in the order
    // given: the third saves, the fifth restores.
    int Saved = 0;
    // The step that narrows the clip works on the two holes just restored, so it expects that
    // shape without row 7 and below.
    const TStep Steps[] = {
        {"one hole", [&] { ExcludeClipRect(DC, 2, 2, 5, 5); }, Hole1},
        {"two holes", [&] { ExcludeClipRect(DC, 6, 6, 8, 8); }, Hole2},
        {"saved, then a frame of as many bands",
         [&] {
             Saved = SaveDC(DC);
             HRGN F = CreateRectRgn(1, 1, 11, 11), In = CreateRectRgn(3, 3, 9, 9);
             CombineRgn(F, F, In, RGN_DIFF);
             // SelectClipRgn takes a copy of the region, so both regions can be deleted at once
             // while the clip stays in force.
             SelectClipRgn(DC, F);
             DeleteObject(F);
             DeleteObject(In);
         },
         Frame},
        {"the frame moved", [&] { OffsetClipRgn(DC, 1, 0); }, Shifted(Frame, 1, 0)},
        {"restored", [&] { RestoreDC(DC, Saved); }, Hole2},
        {"narrowed", [&] { IntersectClipRect(DC, 0, 0, 24, 7); }, Without(Hole2, Rect(0, 7, 24, 24))},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.Name);
        S.Do();
        // White everywhere first, past the clip.
        const int Level = SaveDC(DC);
        SelectClipRgn(DC, nullptr);
        FillRect(DC, &All, White1);
        RestoreDC(DC, Level);
        // The red fill is the one under test. It runs after the clip was lifted and restored, so
        // it must not work with the clip of the white fill before it.
        FillRect(DC, &All, Red1);
        EXPECT_EQ(Drawn(), S.Expected);
    }
    DeleteObject(Red1);
}

TEST_F(GdiTest, BitBltRasterOperationsOnKnownPixels) {
    // Source pixel S, destination D, brush P; expected per operation.
    const COLORREF S = RGB(0xF0, 0xCC, 0x0F), D = RGB(0xAA, 0x0F, 0x33), P = RGB(0x3C, 0x55, 0xFF);
    auto Bytes = [](COLORREF C) { return C; };
    struct TCase {
        const char* Name;
        DWORD Rop;
        std::function<COLORREF(COLORREF, COLORREF, COLORREF)> Expected;
    };
    // The lambdas state each operation in plain bit arithmetic, with the result cut to 24 bits
    // because ~ also sets the top byte. In 0x00E20746 the source chooses: its 1 bits take the
    // brush, its 0 bits keep the destination. For red, 0xF0, 0xAA and 0x3C give 0x30 from the
    // brush and 0x0A from the destination, together 0x3A.
    const TCase Cases[] = {
        {"SRCCOPY", SRCCOPY, [](COLORREF S, COLORREF, COLORREF) { return S; }},
        {"SRCPAINT", SRCPAINT, [](COLORREF S, COLORREF D, COLORREF) { return S | D; }},
        {"SRCAND", SRCAND, [](COLORREF S, COLORREF D, COLORREF) { return S & D; }},
        {"SRCINVERT", SRCINVERT, [](COLORREF S, COLORREF D, COLORREF) { return S ^ D; }},
        {"SRCERASE", SRCERASE, [](COLORREF S, COLORREF D, COLORREF) { return S & (~D & 0xFFFFFF); }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](COLORREF S, COLORREF, COLORREF) { return ~S & 0xFFFFFF; }},
        {"DSTINVERT", DSTINVERT, [](COLORREF, COLORREF D, COLORREF) { return ~D & 0xFFFFFF; }},
        {"PATCOPY", PATCOPY, [](COLORREF, COLORREF, COLORREF P) { return P; }},
        {"PATINVERT", PATINVERT, [](COLORREF, COLORREF D, COLORREF P) { return P ^ D; }},
        {"MERGECOPY", MERGECOPY, [](COLORREF S, COLORREF, COLORREF P) { return S & P; }},
        {"MERGEPAINT", MERGEPAINT, [](COLORREF S, COLORREF D, COLORREF) { return (~S & 0xFFFFFF) | D; }},
        {"0x00E20746", 0x00E20746,
         [](COLORREF S, COLORREF D, COLORREF P) { return (S & P) | (~S & D & 0xFFFFFF); }},
        {"BLACKNESS", BLACKNESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF(0); }},
        {"WHITENESS", WHITENESS, [](COLORREF, COLORREF, COLORREF) { return COLORREF(0xFFFFFF); }},
    };
    HDC Src = CreateCompatibleDC(DC);
    // Made to match the fixture's DC, which holds a 32-bit bitmap. A new memory DC holds a
    // monochrome one, and a bitmap made to match that would lose the colours.
    HBITMAP SrcBitmap = CreateCompatibleBitmap(DC, 4, 4);
    HGDIOBJ OldSrc = SelectObject(Src, SrcBitmap);
    HBRUSH SB = CreateSolidBrush(S), PB = CreateSolidBrush(P), DB = CreateSolidBrush(D);
    TRect Four{0, 0, 4, 4};
    FillRect(Src, &Four, SB);
    // The pattern operations take their brush from the destination DC.
    HGDIOBJ OldBrush = SelectObject(DC, PB);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRect Dest{5, 5, 9, 9};
        // Each operation starts again from the destination colour, not from the result of the one
        // before.
        FillRect(DC, &Dest, DB);
        BitBlt(DC, 5, 5, 4, 4, Src, 0, 0, C.Rop);
        EXPECT_EQ(GetPixel(DC, 6, 6), Bytes(C.Expected(S, D, P)));
        EXPECT_EQ(GetPixel(DC, 9, 9), White) << "nothing outside the block";
    }
    SelectObject(DC, OldBrush);
    SelectObject(Src, OldSrc);
    DeleteObject(SrcBitmap);
    DeleteDC(Src);
    for (HBRUSH B : {SB, PB, DB})
        DeleteObject(B);
}

TEST_F(GdiTest, MonochromeBitmapsConvertThroughTextAndBackgroundColours) {
    // A 2 x 1 mask: black at 0, white at 1.
    HDC Mono = CreateCompatibleDC(DC);
    BYTE Row[2] = {0x40, 0}; // bit 7 = pixel 0 black, bit 6 = pixel 1 white
    // One plane of one bit per pixel. The rows of such a bitmap are padded to 16 bits, so two
    // pixels still take two bytes.
    HBITMAP Mask = CreateBitmap(2, 1, 1, 1, Row);
    HGDIOBJ Old = SelectObject(Mono, Mask);
    EXPECT_EQ(GetPixel(Mono, 0, 0), Black);
    EXPECT_EQ(GetPixel(Mono, 1, 0), White);
    SetTextColor(DC, Red);
    SetBkColor(DC, Blue);
    // The colours come from the DC drawn on, not from the one that holds the mask.
    BitBlt(DC, 0, 0, 2, 1, Mono, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(DC, 0, 0), Red) << "0 bits take the text colour";
    EXPECT_EQ(GetPixel(DC, 1, 0), Blue) << "1 bits take the background colour";
    // Colour to monochrome: the source's background colour becomes white.
    SetPixel(DC, 5, 5, RGB(1, 2, 3));
    SetPixel(DC, 6, 5, RGB(9, 9, 9));
    SetBkColor(DC, RGB(1, 2, 3));
    // Here the colours of the source DC decide. The pixel of colour (1, 2, 3) equals its
    // background colour and becomes white; (9, 9, 9) does not and becomes black.
    BitBlt(Mono, 0, 0, 2, 1, DC, 5, 5, SRCCOPY);
    EXPECT_EQ(GetPixel(Mono, 0, 0), White);
    EXPECT_EQ(GetPixel(Mono, 1, 0), Black);
    SelectObject(Mono, Old);
    DeleteObject(Mask);
    DeleteDC(Mono);
}

TEST_F(GdiTest, StretchBltAndOverlappingCopies) {
    SetPixel(DC, 0, 0, Red);
    SetPixel(DC, 1, 0, Blue);
    // Each source pixel becomes a block of 2 by 2, red at columns 10 and 11 and blue at 12 and 13.
    StretchBlt(DC, 10, 10, 4, 2, DC, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(DC, 10, 10), Red);
    EXPECT_EQ(GetPixel(DC, 11, 11), Red);
    EXPECT_EQ(GetPixel(DC, 12, 10), Blue);
    EXPECT_EQ(GetPixel(DC, 13, 11), Blue);
    // Mirrored: a negative destination width flips.
    StretchBlt(DC, 4, 0, -2, 1, DC, 0, 0, 2, 1, SRCCOPY);
    // With start 4 and width -2 the copy covers columns 3 and 2, in that order, so the source's
    // first pixel lands at 3.
    EXPECT_EQ(GetPixel(DC, 2, 0), Blue);
    EXPECT_EQ(GetPixel(DC, 3, 0), Red);
    // Overlap: a block moved by one pixel onto itself keeps its content.
    BitBlt(DC, 1, 0, 3, 1, DC, 0, 0, SRCCOPY);
    // Copying in place from the left would carry the red on into column 2. Blue there shows that
    // the source was read before it was overwritten.
    EXPECT_EQ(GetPixel(DC, 1, 0), Red);
    EXPECT_EQ(GetPixel(DC, 2, 0), Blue);
}

TEST_F(GdiTest, FocusRectangleDrawnTwiceRestoresThePixels) {
    TRect R{2, 2, 9, 7};
    HBRUSH B = CreateSolidBrush(RGB(10, 200, 30));
    FillRect(DC, &R, B);
    DrawFocusRect(DC, &R);
    int Changed = 0;
    // On row 2 the inverted pixels are those with an even column: 2, 4, 6 and 8.
    for (int X = 2; X < 9; ++X)
        Changed += GetPixel(DC, X, 2) != RGB(10, 200, 30);
    EXPECT_EQ(Changed, 4) << "every other pixel of the frame is inverted";
    EXPECT_EQ(GetPixel(DC, 4, 4), RGB(10, 200, 30)) << "the inside is untouched";
    // Inverting the same pixels again gives the first colours back. This is how a focus frame is
    // taken away without a repaint, and it needs the same rectangle both times.
    DrawFocusRect(DC, &R);
    for (int Y = 2; Y < 7; ++Y)
        for (int X = 2; X < 9; ++X)
            EXPECT_EQ(GetPixel(DC, X, Y), RGB(10, 200, 30));
    DeleteObject(B);
}

TEST_F(GdiTest, FocusRectangleCheckerboardRunsAlongAllFourEdges) {
    const COLORREF Green = RGB(10, 200, 30);
    // Inverting a channel is the same as taking it from 255.
    const COLORREF Inverted = RGB(255 - 10, 255 - 200, 255 - 30);
    // The sides are odd in length and the box starts at an odd column and an even row. Its
    // top-left corner is therefore not inverted, which a pattern anchored at the box itself would
    // get wrong.
    TRect R{3, 2, 12, 9};
    HBRUSH B = CreateSolidBrush(Green);
    FillRect(DC, &R, B);
    DeleteObject(B);
    DrawFocusRect(DC, &R);
    // Each edge: its pixels alternate, inverted where X + Y is even (the
    // checkerboard is anchored at the device origin).
    struct TEdge {
        const char* Name;
        int X0, Y0, DX, DY, Count;
    };
    // The walks start at the corners, so each corner pixel is looked at from two edges and has to
    // fit both. Subtracting 1 from right and bottom gives the last column and row inside the box.
    const TEdge Edges[] = {
        {"top", R.Left, R.Top, 1, 0, R.Width()},
        {"bottom", R.Left, R.Bottom - 1, 1, 0, R.Width()},
        {"left", R.Left, R.Top, 0, 1, R.Height()},
        {"right", R.Right - 1, R.Top, 0, 1, R.Height()},
    };
    for (const TEdge& E : Edges) {
        SCOPED_TRACE(E.Name);
        int Flipped = 0;
        for (int I = 0; I < E.Count; ++I) {
            int X = E.X0 + I * E.DX, Y = E.Y0 + I * E.DY;
            EXPECT_EQ(GetPixel(DC, X, Y), ((X + Y) & 1) == 0 ? Inverted : Green) << X << "," << Y;
            Flipped += GetPixel(DC, X, Y) == Inverted;
        }
        // Half, rounded down, is the least an alternating row can have: the top edge has 9 pixels
        // and inverts columns 4, 6, 8 and 10.
        EXPECT_GE(Flipped, E.Count / 2);
    }
    for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
        for (int X = R.Left + 1; X < R.Right - 1; ++X)
            EXPECT_EQ(GetPixel(DC, X, Y), Green) << "inside " << X << "," << Y;
    EXPECT_EQ(GetPixel(DC, R.Right, R.Top), White) << "the right edge is exclusive";
    EXPECT_EQ(GetPixel(DC, R.Left, R.Bottom), White) << "the bottom edge is exclusive";
}

TEST_F(GdiTest, PatternAndHatchBrushesAlignToTheBrushOrigin) {
    // A 2 x 2 checker pattern.
    HDC P = CreateCompatibleDC(DC);
    HBITMAP PB = CreateCompatibleBitmap(DC, 2, 2);
    HGDIOBJ Old = SelectObject(P, PB);
    SetPixel(P, 0, 0, Red);
    SetPixel(P, 1, 0, Blue);
    SetPixel(P, 0, 1, Blue);
    SetPixel(P, 1, 1, Red);
    // The brush keeps the pattern for itself, so the bitmap can be deleted below while the brush
    // is still alive.
    HBRUSH Pattern = CreatePatternBrush(PB);
    TRect R{3, 3, 7, 7};
    FillRect(DC, &R, Pattern);
    // The pattern is anchored at the device origin, not at the rectangle:
    // (3, 3) shows pattern pixel (1, 1).
    EXPECT_EQ(GetPixel(DC, 3, 3), Red);
    EXPECT_EQ(GetPixel(DC, 4, 3), Blue);
    EXPECT_EQ(GetPixel(DC, 4, 4), Red);
    // Moving the origin one to the right makes (3, 3) show pattern pixel (0, 1), because 3 - 1 is
    // even.
    SetBrushOrgEx(DC, 1, 0, nullptr);
    FillRect(DC, &R, Pattern);
    EXPECT_EQ(GetPixel(DC, 3, 3), Blue) << "a shifted brush origin shifts the pattern";
    SetBrushOrgEx(DC, 0, 0, nullptr);
    SelectObject(P, Old);
    DeleteObject(PB);
    DeleteDC(P);
    DeleteObject(Pattern);
    // A hatch on a transparent background leaves the gaps alone.
    HBRUSH H = CreateHatchBrush(HS_HORIZONTAL, Black);
    SetBkMode(DC, TRANSPARENT);
    TRect Band{10, 0, 14, 8};
    FillRect(DC, &Band, H);
    EXPECT_EQ(GetPixel(DC, 10, 3), Black);
    EXPECT_EQ(GetPixel(DC, 10, 2), White);
    DeleteObject(H);
}

TEST_F(GdiTest, DIBSectionsOfOtherDepthsRoundTrip) {
    struct TCase {
        int Bits;
    };
    // One bit, four and eight go through a colour table, while 24 bits store the colour itself.
    // The same drawing has to read back alike from all four.
    for (TCase C : {TCase{1}, TCase{4}, TCase{8}, TCase{24}}) {
        SCOPED_TRACE(C.Bits);
        // BITMAPINFO has room for a single table entry. This lays out the header with up to 256
        // entries behind it, as many as 8 bits can index.
        struct {
            BITMAPINFOHEADER H;
            RGBQUAD Colors[256];
        } Info{};
        Info.H.biSize = sizeof(BITMAPINFOHEADER);
        Info.H.biWidth = 3;
        Info.H.biHeight = 2; // bottom-up
        Info.H.biPlanes = 1;
        Info.H.biBitCount = static_cast<WORD>(C.Bits);
        // An RGBQUAD runs blue, green, red. Entry 0 is black, so the pixels of a new section,
        // whose memory starts as zeros, are black.
        Info.Colors[0] = {0, 0, 0, 0};
        Info.Colors[1] = {255, 255, 255, 0};
        Info.Colors[2] = {0, 0, 255, 0}; // red
        BYTE* Bits = nullptr;
        HBITMAP B = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&Info), DIB_RGB_COLORS,
                                     reinterpret_cast<void**>(&Bits), nullptr, 0);
        ASSERT_NE(B, nullptr);
        HDC M = CreateCompatibleDC(nullptr);
        HGDIOBJ Old = SelectObject(M, B);
        SetPixel(M, 0, 0, White);
        SetPixel(M, 2, 1, Black);
        HBRUSH WB = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        // The box from 1 to 2 covers the single pixel (1, 1).
        TRect R{1, 1, 2, 2};
        FillRect(M, &R, WB);
        SelectObject(M, Old); // writes the section's own bits
        DeleteDC(M);
        // More than enough room: two rows of 3 pixels take 9 bytes each, padded to 12, so 24 in
        // all.
        std::vector<BYTE> Out(64);
        struct {
            BITMAPINFOHEADER H;
            RGBQUAD Colors[2];
        } Get{};
        Get.H = Info.H;
        // Asks for 24 bits whatever the section's own depth, so one set of byte offsets fits all
        // the cases. Size and bottom-up order are kept from the section's header.
        Get.H.biBitCount = 24;
        ASSERT_EQ(
            GetDIBits(nullptr, B, 0, 2, Out.data(), reinterpret_cast<BITMAPINFO*>(&Get), DIB_RGB_COLORS), 2);
        // Bottom-up: scan 0 is the bottom row (y = 1); 24-bit rows are padded to 12 bytes.
        EXPECT_EQ(Out[12 + 0], 255) << "top-left is white";
        EXPECT_EQ(Out[3], 255) << "(1,1) white";
        EXPECT_EQ(Out[6], 0) << "(2,1) black";
        DeleteObject(B);
    }
}

TEST_F(GdiTest, SystemColourBrushesAndIndices) {
    TRect R{0, 0, 2, 2};
    // In place of a brush handle FillRect takes a system colour's index plus one. The one is added
    // so that colour 0 does not look like a null handle.
    FillRect(DC, &R, reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(GetPixel(DC, 0, 0), GetSysColor(COLOR_BTNFACE));
    TRect S{2, 0, 4, 2};
    FillRect(DC, &S, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(GetPixel(DC, 2, 0), GetSysColor(COLOR_HIGHLIGHT));
    // System brushes belong to the system and are shared, so DeleteObject reports success without
    // freeing them.
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_HIGHLIGHT))) << "deleting a system brush is ignored";
    FillRect(DC, &S, GetSysColorBrush(COLOR_WINDOWTEXT));
    EXPECT_EQ(GetPixel(DC, 2, 0), GetSysColor(COLOR_WINDOWTEXT));
}

TEST_F(GdiTest, FrameRgnDrawsTheBorderOfARegion) {
    HRGN R = CreateRectRgn(2, 2, 8, 7);
    // The two numbers are the thickness of the upright and of the level parts of the frame. The
    // frame is drawn inside the region, so taking the box one pixel smaller on each side from the
    // region leaves just what is expected.
    FrameRgn(DC, R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
    TPix Expected = Rect(2, 2, 8, 7);
    for (auto P : Rect(3, 3, 7, 6))
        Expected.erase(P);
    EXPECT_EQ(Painted(), Expected);
    DeleteObject(R);
}

TEST_F(GdiTest, DrawEdgeUsesTheClassicColours) {
    TRect R{0, 0, 10, 10};
    // A raised edge is two pixels deep: column 0 and column 9 carry the outer pair of colours,
    // columns 1 and 8 the inner pair. BF_ADJUST then shrinks R to what is left inside, from 2 to
    // 8.
    DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
    EXPECT_EQ(GetPixel(DC, 0, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(GetPixel(DC, 9, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(DC, 1, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(GetPixel(DC, 8, 5), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(R, ::Rect(2, 2, 8, 8));
}

TEST_F(GdiTest, PathsFillStrokeAndClip) {
    HBRUSH B = CreateSolidBrush(Red);
    HGDIOBJ OldBrush = SelectObject(DC, B);
    // Between BeginPath and EndPath the shapes are collected and not drawn. A path can be filled,
    // stroked or made a clip once EndPath has closed the collection.
    BeginPath(DC);
    Rectangle(DC, 2, 2, 6, 5);
    EndPath(DC);
    EXPECT_EQ(Painted(), TPix{}) << "recording draws nothing";
    // Fills with the brush alone; there is no black outline from the pen.
    FillPath(DC);
    EXPECT_EQ(Painted(), Rect(2, 2, 6, 5));
    // FillPath takes the path out of the DC, so a second call has nothing to fill and fails.
    EXPECT_FALSE(FillPath(DC)) << "the path is used up";
    // A clip path: a triangle.
    BeginPath(DC);
    MoveToEx(DC, 10, 10, nullptr);
    LineTo(DC, 20, 10);
    LineTo(DC, 10, 20);
    // Adds the missing side from (10, 20) back to (10, 10).
    CloseFigure(DC);
    EndPath(DC);
    SelectClipPath(DC, RGN_COPY);
    TRect All{0, 0, Width, Height};
    // The fill asks for the whole sheet, so what stays uncoloured shows the clip. The slanted side
    // runs where x + y is 30: (11, 11) is inside with 22 and (18, 18) outside with 36.
    FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(DC, 11, 11), Black);
    EXPECT_EQ(GetPixel(DC, 18, 18), White) << "outside the triangle";
    EXPECT_EQ(GetPixel(DC, 3, 3), Red) << "outside the clip path";
    // Lifts the clip, which would otherwise stay in force for any drawing after it.
    SelectClipRgn(DC, nullptr);
    SelectObject(DC, OldBrush);
    DeleteObject(B);
}

TEST_F(GdiTest, PieAndArcFollowTheEllipse) {
    // A quarter pie from the right (3 o'clock) counter-clockwise to the top.
    HBRUSH B = CreateSolidBrush(Blue);
    SelectObject(DC, B);
    // The last two points are directions from the centre (10, 10): (20, 10) points right and (10,
    // 0) points up. The default direction is counter-clockwise; the other way round the slice
    // would be the remaining three quarters.
    Pie(DC, 0, 0, 20, 20, 20, 10, 10, 0);
    EXPECT_EQ(GetPixel(DC, 14, 5), Blue) << "inside the upper-right quarter";
    EXPECT_EQ(GetPixel(DC, 5, 14), White) << "the other quarters stay";
    EXPECT_EQ(GetPixel(DC, 5, 5), White);
    // Takes the blue brush out of the DC so that it can be deleted.
    SelectObject(DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(B);
    TRect All{0, 0, Width, Height};
    FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Arc(DC, 0, 0, 21, 21, 0, 10, 20, 10); // the lower half, left to right
    // Going counter-clockwise from the left to the right leads through the bottom, so row 20 is
    // drawn and row 0 is not.
    EXPECT_EQ(GetPixel(DC, 10, 20), Black);
    EXPECT_EQ(GetPixel(DC, 10, 0), White);
}

TEST_F(GdiTest, FloodFillStopsAtTheBorderColour) {
    Rectangle(DC, 2, 2, 12, 12); // black border, white inside
    HBRUSH B = CreateSolidBrush(Red);
    SelectObject(DC, B);
    // In this form the colour names the border: the fill spreads over any other colour until it
    // meets black.
    EXPECT_TRUE(FloodFill(DC, 5, 5, Black));
    EXPECT_EQ(GetPixel(DC, 3, 3), Red);
    EXPECT_EQ(GetPixel(DC, 10, 10), Red);
    EXPECT_EQ(GetPixel(DC, 2, 2), Black);
    EXPECT_EQ(GetPixel(DC, 13, 13), White) << "outside the border";
    // Surface mode: fills the connected area of one colour.
    EXPECT_TRUE(ExtFloodFill(DC, 20, 20, White, FLOODFILLSURFACE));
    // The white around the box is one connected area, so a fill started at (20, 20) reaches (0,
    // 0). The black outline stops it, and the red inside comes from the first fill.
    EXPECT_EQ(GetPixel(DC, 0, 0), Red);
    EXPECT_EQ(GetPixel(DC, 5, 5), Red);
    EXPECT_EQ(GetPixel(DC, 2, 2), Black);
    SelectObject(DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(B);
}

TEST_F(GdiTest, FrameControlsDrawClassicGlyphs) {
    struct TCase {
        const char* Name;
        UINT Type, State;
        TPoint Probe;
        COLORREF Expected;
    };
    // The probes are points of a 13 by 13 glyph. (6, 6) is its centre, where a mark, dot or arrow
    // sits; (3, 3) is inside the box but off the mark; (0, 6) is on the left edge and (0, 0) in
    // the corner.
    const TCase Cases[] = {
        {"unchecked box is white inside", DFC_BUTTON, DFCS_BUTTONCHECK, {6, 6}, GetSysColor(COLOR_WINDOW)},
        {"checked box shows the mark",
         DFC_BUTTON,
         DFCS_BUTTONCHECK | DFCS_CHECKED,
         {6, 6},
         GetSysColor(COLOR_WINDOWTEXT)},
        {"inactive check is grey",
         DFC_BUTTON,
         DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE,
         {6, 6},
         GetSysColor(COLOR_GRAYTEXT)},
        {"undecided three-state mark is grey",
         DFC_BUTTON,
         DFCS_BUTTONCHECK | DFCS_BUTTON3STATE | DFCS_CHECKED,
         {6, 6},
         GetSysColor(COLOR_BTNSHADOW)},
        {"undecided three-state box is face inside",
         DFC_BUTTON,
         DFCS_BUTTONCHECK | DFCS_BUTTON3STATE | DFCS_CHECKED,
         {3, 3},
         GetSysColor(COLOR_BTNFACE)},
        {"unchecked three-state box is white inside", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_BUTTON3STATE, {3, 3},
         GetSysColor(COLOR_WINDOW)},
        {"sunken edge of the box", DFC_BUTTON, DFCS_BUTTONCHECK, {0, 6}, GetSysColor(COLOR_BTNSHADOW)},
        {"flat box frame", DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT, {0, 6}, GetSysColor(COLOR_BTNSHADOW)},
        {"checked radio dot",
         DFC_BUTTON,
         DFCS_BUTTONRADIO | DFCS_CHECKED,
         {6, 6},
         GetSysColor(COLOR_WINDOWTEXT)},
        {"radio mask is black", DFC_BUTTON, DFCS_BUTTONRADIOMASK, {6, 6}, Black},
        {"radio mask corner is white", DFC_BUTTON, DFCS_BUTTONRADIOMASK, {0, 0}, White},
        {"push button face", DFC_BUTTON, DFCS_BUTTONPUSH, {6, 6}, GetSysColor(COLOR_BTNFACE)},
        {"scroll down arrow", DFC_SCROLL, DFCS_SCROLLDOWN, {6, 6}, GetSysColor(COLOR_BTNTEXT)},
        {"inactive arrow is embossed",
         DFC_SCROLL,
         DFCS_SCROLLDOWN | DFCS_INACTIVE,
         {6, 6},
         GetSysColor(COLOR_BTNSHADOW)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRect All{0, 0, Width, Height};
        FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The box ends before column and row 13, so (13, 13) is the first pixel that has to stay
        // white.
        TRect R{0, 0, 13, 13};
        EXPECT_TRUE(DrawFrameControl(DC, &R, C.Type, C.State));
        EXPECT_EQ(GetPixel(DC, C.Probe.X, C.Probe.Y), C.Expected);
        EXPECT_EQ(GetPixel(DC, 13, 13), White) << "nothing outside the rectangle";
    }
}

TEST_F(GdiTest, IconsCombineMaskAndColour) {
    // 2 x 1 icon: pixel 0 opaque red, pixel 1 transparent.
    BYTE MaskBits[2] = {0x40, 0};
    HBITMAP Mask = CreateBitmap(2, 1, 1, 1, MaskBits);
    HBITMAP Color = CreateCompatibleBitmap(DC, 2, 1);
    HDC M = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(M, Color);
    SetPixel(M, 0, 0, Red);
    // The pixel that is to be transparent is black in the colour bitmap: where the mask keeps the
    // background, the colour is combined with it by exclusive or, and black changes nothing.
    SetPixel(M, 1, 0, Black);
    // The colour bitmap leaves the DC before it is handed on to make the icon.
    SelectObject(M, Old);
    DeleteDC(M);
    // TRUE makes it an icon and not a cursor; the two zeros are the hot spot.
    ICONINFO Info{TRUE, 0, 0, Mask, Color};
    HICON Icon = CreateIconIndirect(&Info);
    ASSERT_NE(Icon, nullptr);
    DeleteObject(Mask);
    DeleteObject(Color); // the icon keeps its own copies
    SetPixel(DC, 5, 5, Blue);
    SetPixel(DC, 6, 5, Blue);
    // Width and height of 0 draw the icon in its own size.
    EXPECT_TRUE(DrawIconEx(DC, 5, 5, Icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(DC, 5, 5), Red);
    EXPECT_EQ(GetPixel(DC, 6, 5), Blue) << "the transparent pixel keeps the background";
    ICONINFO Back{};
    // GetIconInfo makes new bitmaps for the caller, so both are deleted below, apart from the
    // icon.
    EXPECT_TRUE(GetIconInfo(Icon, &Back));
    BITMAP BM;
    GetObject(Back.hbmColor, sizeof(BM), &BM);
    EXPECT_EQ(BM.bmWidth, 2);
    DeleteObject(Back.hbmMask);
    DeleteObject(Back.hbmColor);
    EXPECT_TRUE(DestroyIcon(Icon));
    // The first call freed the icon, so the handle no longer names one and a second call fails.
    EXPECT_FALSE(DestroyIcon(Icon));
}

// The stock application icon: 32 x 32, opaque where its window is and
// transparent around it; one shared handle for both of its names, which
// DestroyIcon leaves; other names give none.
TEST_F(GdiTest, TheStockApplicationIconIsSharedAndDrawsAWindow) {
    // Frees the sheet that SetUp made before Make overwrites its handles. The TearDown that runs
    // after the test then frees the larger one.
    TearDown(); // a canvas the icon fits on
    Make(40, 40);
    HICON Icon = LoadIconA(nullptr, MakeIntResource(IDI_WINLOGO));
    ASSERT_NE(Icon, nullptr);
    EXPECT_EQ(Icon, LoadIconA(nullptr, MakeIntResource(IDI_APPLICATION)));
    EXPECT_EQ(nullptr, LoadIconA(nullptr, MakeIntResource(32513)));
    // Stock icons are found with a null module; the same number with a module given yields
    // nothing.
    EXPECT_EQ(nullptr, LoadIconA(reinterpret_cast<HINSTANCE>(1), MakeIntResource(IDI_WINLOGO)));
    ICONINFO Info{};
    ASSERT_TRUE(GetIconInfo(Icon, &Info));
    BITMAP BM{};
    GetObject(Info.hbmColor, sizeof(BM), &BM);
    EXPECT_EQ(32, BM.bmWidth);
    EXPECT_EQ(32, BM.bmHeight);
    DeleteObject(Info.hbmMask);
    DeleteObject(Info.hbmColor);

    TRect All{0, 0, 40, 40};
    HBRUSH Ground = CreateSolidBrush(Red);
    FillRect(DC, &All, Ground);
    DeleteObject(Ground);
    // Drawn at (4, 4) the icon covers pixels 4 to 35, so (4, 4) and (35, 35) are its opposite
    // corners. The probes written as 4 + n are at column and row n of the icon.
    EXPECT_TRUE(DrawIconEx(DC, 4, 4, Icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(Red, GetPixel(DC, 4, 4)) << "the ground shows around the window";
    EXPECT_EQ(Red, GetPixel(DC, 35, 35));
    EXPECT_EQ(White, GetPixel(DC, 4 + 16, 4 + 20)) << "the window's client area";
    EXPECT_NE(Red, GetPixel(DC, 4 + 16, 4 + 6)) << "its title bar";

    EXPECT_TRUE(DestroyIcon(Icon));
    // Fills Info with two new bitmaps, so they have to be deleted a second time.
    EXPECT_TRUE(GetIconInfo(Icon, &Info)) << "a shared icon outlives DestroyIcon";
    DeleteObject(Info.hbmMask);
    DeleteObject(Info.hbmColor);
    EXPECT_EQ(Icon, LoadIconA(nullptr, MakeIntResource(IDI_WINLOGO)));
}

TEST_F(GdiTest, PlgBltMapsOntoAParallelogram) {
    HDC Src = CreateCompatibleDC(DC);
    HBITMAP B = CreateCompatibleBitmap(DC, 3, 2);
    HGDIOBJ Old = SelectObject(Src, B);
    // Each pixel has its own shade of red, so a pixel that lands in the wrong place is recognised.
    const COLORREF C[2][3] = {{RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0)},
                              {RGB(4, 0, 0), RGB(5, 0, 0), RGB(6, 0, 0)}};
    for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 3; ++X)
            SetPixel(Src, X, Y, C[Y][X]);
    // The identity.
    TPoint Same[3] = {{10, 10}, {13, 10}, {10, 12}};
    // The three points are where the source's upper-left, upper-right and lower-left corners go;
    // the fourth corner follows from them. The points are edges, so (13, 10) ends a block of three
    // columns. A null mask copies all the pixels.
    EXPECT_TRUE(PlgBlt(DC, Same, Src, 0, 0, 3, 2, nullptr, 0, 0));
    for (int Y = 0; Y < 2; ++Y)
        for (int X = 0; X < 3; ++X)
            EXPECT_EQ(GetPixel(DC, 10 + X, 10 + Y), C[Y][X]);
    // A quarter turn clockwise: source x runs down, source y runs left.
    TPoint Turned[3] = {{2, 2}, {2, 5}, {0, 2}};
    EXPECT_TRUE(PlgBlt(DC, Turned, Src, 0, 0, 3, 2, nullptr, 0, 0));
    // Source pixel (x, y) lands at column 1 - y and row 2 + x: (0, 0) goes to (1, 2), (2, 0) to
    // (1, 4) and (0, 1) to (0, 2).
    EXPECT_EQ(GetPixel(DC, 1, 2), C[0][0]);
    EXPECT_EQ(GetPixel(DC, 1, 4), C[0][2]);
    EXPECT_EQ(GetPixel(DC, 0, 2), C[1][0]);
    SelectObject(Src, Old);
    DeleteObject(B);
    DeleteDC(Src);
}

TEST_F(GdiTest, MaskBltChoosesTheOperationPerMaskPixel) {
    HDC Src = CreateCompatibleDC(DC);
    HBITMAP B = CreateCompatibleBitmap(DC, 2, 1);
    HGDIOBJ Old = SelectObject(Src, B);
    SetPixel(Src, 0, 0, Red);
    SetPixel(Src, 1, 0, Red);
    BYTE MaskBits[2] = {0x80, 0}; // pixel 0 white, pixel 1 black
    HBITMAP Mask = CreateBitmap(2, 1, 1, 1, MaskBits);
    SetPixel(DC, 0, 0, Blue);
    SetPixel(DC, 1, 0, Blue);
    // MAKEROP4 packs two operations, the first for white mask pixels and the second for black
    // ones. The second, 0x00AA0029, leaves the destination as it is.
    EXPECT_TRUE(MaskBlt(DC, 0, 0, 2, 1, Src, 0, 0, Mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029)));
    EXPECT_EQ(GetPixel(DC, 0, 0), Red) << "white mask: the foreground copy";
    EXPECT_EQ(GetPixel(DC, 1, 0), Blue) << "black mask: the destination kept";
    SelectObject(Src, Old);
    DeleteObject(B);
    DeleteObject(Mask);
    DeleteDC(Src);
}

TEST_F(GdiTest, StretchDIBitsReadsBottomUpRows) {
    struct {
        BITMAPINFOHEADER H;
        RGBQUAD Unused;
    } Info{};
    Info.H.biSize = sizeof(BITMAPINFOHEADER);
    Info.H.biWidth = 1;
    Info.H.biHeight = 2; // bottom-up: the first row in memory is the bottom one
    Info.H.biPlanes = 1;
    Info.H.biBitCount = 24;
    BYTE Bits[8] = {0, 0, 255, 0, 255, 0, 0, 0}; // bottom red, top blue (B, G, R order; rows padded to 4)
    Bits[4] = 255;
    Bits[5] = 0;
    Bits[6] = 0;
    // The result is the number of source rows read, which is 2, and not the 4 rows drawn.
    EXPECT_EQ(StretchDIBits(DC, 0, 0, 2, 4, 0, 0, 1, 2, Bits, reinterpret_cast<BITMAPINFO*>(&Info),
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    // Each source pixel covers 2 by 2 on the sheet. The blue row is second in memory and so the
    // upper one, at rows 0 and 1; red follows at rows 2 and 3.
    EXPECT_EQ(GetPixel(DC, 0, 0), Blue);
    EXPECT_EQ(GetPixel(DC, 1, 1), Blue);
    EXPECT_EQ(GetPixel(DC, 0, 2), Red);
    EXPECT_EQ(GetPixel(DC, 1, 3), Red);
}

TEST_F(GdiTest, CheckBoxSheetHoldsTheGlyphsInTheirCells) {
    HBITMAP Sheet = LoadBitmapA(nullptr, MakeIntResource(OBM_CHECKBOXES));
    ASSERT_NE(Sheet, nullptr);
    BITMAP BM;
    GetObject(Sheet, sizeof(BM), &BM);
    // The sheet has four columns and three rows of cells, each 13 by 13.
    EXPECT_EQ(BM.bmWidth, 52);
    EXPECT_EQ(BM.bmHeight, 39);
    HDC M = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(M, Sheet);
    EXPECT_EQ(GetPixel(M, 6, 6), GetSysColor(COLOR_WINDOW)) << "unchecked box";
    // Adding 13 moves one cell to the right, and adding it to both coordinates one cell right and
    // one down. The 6 is the centre of a cell, as in the tests of the single glyphs.
    EXPECT_EQ(GetPixel(M, 13 + 6, 6), GetSysColor(COLOR_WINDOWTEXT)) << "checked box";
    EXPECT_EQ(GetPixel(M, 13 + 6, 13 + 6), GetSysColor(COLOR_WINDOWTEXT)) << "checked radio";
    SelectObject(M, Old);
    DeleteDC(M);
    DeleteObject(Sheet);
    EXPECT_EQ(LoadBitmapA(nullptr, "CX_ARROWBITMAP"), nullptr)
        << "named resources are not the window layer's";
}

// A freed handle's slot is taken again by the next object; the old handle
// must still name nothing, and the new one only the new object.
TEST(GdiHandleTest, AFreedHandleNeverNamesTheObjectInItsSlot) {
    HBRUSH Old = CreateSolidBrush(Red);
    ASSERT_NE(Old, nullptr);
    ASSERT_TRUE(DeleteObject(Old));
    // A pen and not another brush, so that an old handle wrongly leading to the slot's new object
    // would show a different type.
    HPEN New = CreatePen(PS_SOLID, 1, Blue);
    ASSERT_NE(New, nullptr);
    EXPECT_NE(static_cast<HGDIOBJ>(New), static_cast<HGDIOBJ>(Old));
    EXPECT_EQ(GetObjectType(Old), 0u);
    EXPECT_FALSE(DeleteObject(Old)) << "a second delete finds nothing";
    EXPECT_EQ(GetObjectType(New), static_cast<DWORD>(OBJ_PEN)) << "and leaves the new object alone";
    LOGPEN L{};
    // GetObject returns the number of bytes it wrote, so the full size shows that the pen was
    // found and described.
    ASSERT_EQ(GetObject(New, sizeof(L), &L), static_cast<int>(sizeof(L)));
    EXPECT_EQ(L.lopnColor, Blue);
    EXPECT_TRUE(DeleteObject(New));
    // Handles that were never made name nothing either.
    for (std::uintptr_t Made : {std::uintptr_t(0), std::uintptr_t(1), std::uintptr_t(0x10001),
                                std::uintptr_t(0x10000) | (std::uintptr_t(1) << 40), ~std::uintptr_t(0)})
        EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(Made)), 0u) << Made;
}

// A slot made and freed a billion times over (a long run of painting that
// makes an object per cell) still hands out handles that name their object,
// and a handle freed there names none of the later ones.
TEST(GdiHandleTest, ASlotReusedPastTheHandlesGenerationBitsStillNamesItsObject) {
    // The ages lie just under 2^30, at 2^31 and just under the top of 32 bits, near the points
    // where a count kept in 30 or 32 bits would start again from zero.
    for (const std::uint32_t Age : {(std::uint32_t(1) << 30) - 2, std::uint32_t(1) << 31, 0xFFFFFFFEu}) {
        SCOPED_TRACE(Age);
        const int Brushes = CountGdiObjects(OBJ_BRUSH);
        // A brush made and freed at once, so that there is at least one free slot for the ageing
        // call to work on.
        HBRUSH Seed = CreateSolidBrush(Red);
        ASSERT_TRUE(DeleteObject(Seed));
        WinImpl::GdiAgeFreeSlots(Age);
        std::vector<HBRUSH> Freed;
        for (int I = 0; I < 4; ++I) {
            const COLORREF Colour = RGB(10 + I, 20, 30);
            HBRUSH B = CreateSolidBrush(Colour);
            ASSERT_NE(B, nullptr);
            ASSERT_EQ(GetObjectType(B), static_cast<DWORD>(OBJ_BRUSH)) << "reuse " << I;
            LOGBRUSH L{};
            ASSERT_EQ(GetObject(B, sizeof(L), &L), static_cast<int>(sizeof(L)));
            EXPECT_EQ(L.lbColor, Colour);
            EXPECT_EQ(CountGdiObjects(OBJ_BRUSH), Brushes + 1);
            // Each new brush is checked against the handles freed in the earlier rounds, not just
            // the latest one. An old handle that named an object again would be found here.
            for (HBRUSH Old : Freed)
                EXPECT_EQ(GetObjectType(Old), 0u) << "a freed handle names nothing";
            ASSERT_TRUE(DeleteObject(B));
            EXPECT_EQ(GetObjectType(B), 0u);
            Freed.push_back(B);
        }
        EXPECT_EQ(CountGdiObjects(OBJ_BRUSH), Brushes);
    }
}

TEST(GdiHandleTest, SharedBrushesAndPensAreOnePerValueAndOutliveDeleteObject) {
    // Taken before the first shared object is made, so that the counts at the end show whether
    // shared ones are included.
    const int Brushes = CountGdiObjects(OBJ_BRUSH), Pens = CountGdiObjects(OBJ_PEN);
    HBRUSH B = GdiSharedSolidBrush(RGB(1, 2, 3));
    EXPECT_EQ(GdiSharedSolidBrush(RGB(1, 2, 3)), B);
    EXPECT_NE(GdiSharedSolidBrush(RGB(1, 2, 4)), B);
    // A shared pen is found by style, width and colour together. The two checks for a different
    // handle below change style and width one at a time.
    HPEN P = GdiSharedPen(PS_DOT, 1, RGB(1, 2, 3));
    EXPECT_EQ(GdiSharedPen(PS_DOT, 1, RGB(1, 2, 3)), P);
    EXPECT_NE(GdiSharedPen(PS_SOLID, 1, RGB(1, 2, 3)), P);
    EXPECT_NE(GdiSharedPen(PS_DOT, 2, RGB(1, 2, 3)), P);
    // DeleteObject reports success, so a caller may treat shared and own brushes alike, but the
    // handle goes on working for the others who hold it.
    EXPECT_TRUE(DeleteObject(B));
    EXPECT_TRUE(DeleteObject(P));
    EXPECT_EQ(GetObjectType(B), static_cast<DWORD>(OBJ_BRUSH)) << "a shared brush stays";
    EXPECT_EQ(GetObjectType(P), static_cast<DWORD>(OBJ_PEN));
    LOGBRUSH L{};
    ASSERT_EQ(GetObject(B, sizeof(L), &L), static_cast<int>(sizeof(L)));
    EXPECT_EQ(L.lbColor, RGB(1, 2, 3));
    EXPECT_EQ(CountGdiObjects(OBJ_BRUSH), Brushes) << "shared objects count as stock";
    EXPECT_EQ(CountGdiObjects(OBJ_PEN), Pens);
}

TEST(GdiHandleTest, PastTheSharedLimitBrushesAreTheCallersOwn) {
    // Far more distinct colours than are shared: the later ones are new
    // objects each time, freed by DeleteObject, and still the right colour.
    const int Before = CountGdiObjects(OBJ_BRUSH);
    std::vector<HBRUSH> Made;
    for (int I = 0; I < 3000; ++I) {
        // Gives a different colour for each I: 299 becomes RGB(43, 1, 77) and 300 becomes RGB(44,
        // 1, 77).
        const COLORREF C = RGB(I & 0xFF, (I >> 8) & 0xFF, 77);
        HBRUSH B = GdiSharedSolidBrush(C);
        LOGBRUSH L{};
        ASSERT_EQ(GetObject(B, sizeof(L), &L), static_cast<int>(sizeof(L)));
        ASSERT_EQ(L.lbColor, C);
        // Keeps the handles without noting which are shared, because the same DeleteObject call
        // serves for both kinds.
        Made.push_back(B);
    }
    EXPECT_GT(CountGdiObjects(OBJ_BRUSH), Before) << "some are the caller's own";
    for (HBRUSH B : Made)
        EXPECT_TRUE(DeleteObject(B));
    // The shared brushes outlive the loop but are not counted, so the count returns to where it
    // began.
    EXPECT_EQ(CountGdiObjects(OBJ_BRUSH), Before) << "and DeleteObject frees exactly those";
}

namespace {
// Global because an exit handler takes no arguments.
HPEN PenFreedAtExit = nullptr;
void FreePenAtExit() {
    // Ends the process at once with the outcome as its code, 0 if the pen was found and deleted
    // and 3 if not. It uses _Exit because calling exit again from within an exit handler is
    // undefined.
    std::_Exit(DeleteObject(PenFreedAtExit) ? 0 : 3);
}
} // namespace

// A holder destroyed at exit (a program-wide bitmap, a form the application
// still owns) frees its handle after the statics made on first use are gone;
// the handle table must still be there. The child runs this test alone, so
// the table comes to life after the exit handler is registered.
TEST(GdiExitTest, AHandleFreedAtExitStillFindsItsObject) {
    // In this style the child starts the test program afresh, so no handle table is inherited from
    // tests that ran earlier in the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers and the destructors of statics run in the reverse order of their registration.
    // The handler is registered first and the pen made after it, so statics that come to life with
    // the pen are destroyed before the handler runs. An exit code of 0 then means that the pen
    // could still be deleted.
    EXPECT_EXIT(
        {
            std::atexit(FreePenAtExit);
            PenFreedAtExit = CreatePen(PS_SOLID, 1, Black);
            std::exit(PenFreedAtExit ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
