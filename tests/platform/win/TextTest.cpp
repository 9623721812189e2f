/*
 * Calls the GDI text functions on an in-memory bitmap and judges them by the pixels read back and
 * the extents they report. Tests run in one of two modes, chosen by a switch that belongs to no
 * device context. With fixed metrics glyphs are plain boxes, so expected rectangles are exact
 * numbers; with real fonts the numbers depend on what is installed, so the tests compare two
 * renderings or two measurements with each other. The fixture turns fixed metrics on before each
 * of its tests and off after, while the free-standing tests set the mode they need first. For
 * characters a face lacks, fontconfig is also queried directly, which gives an expectation that
 * does not come from the drawing code.
 */
#include "platform/win/Gdi.h"

#include "platform/rtl/Files.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// White doubles as "nothing drawn here": the pixel scans count whatever differs from it, including
// the grey edges of real glyphs.
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);

// Gives each test a fresh 120 x 60 white canvas with a height 10 font already selected. Text
// colour, alignment and clip start at the defaults of a new device context, so a test changes just
// what it is about and leaves no drawing state to the next one.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFixedFontMetrics(true);
        DC = CreateCompatibleDC(nullptr);
        Bitmap = CreateCompatibleBitmap(nullptr, 120, 60);
        OldBitmap = SelectObject(DC, Bitmap);
        Clear();
        // Fixed metrics for height 10: ascent 8, descent 2, every cell 5 wide.
        Font = CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
        OldFont = SelectObject(DC, Font);
        // A new device context draws text opaque, filling the cells behind the glyphs with the
        // background colour. Transparent mode leaves the glyph boxes alone on the canvas, which
        // the expected ink rectangles rely on.
        SetBkMode(DC, TRANSPARENT);
    }
    void TearDown() override {
        // The original objects go back first, because GDI objects must not be deleted while a
        // device context still has them selected. The context itself goes last.
        SelectObject(DC, OldFont);
        SelectObject(DC, OldBitmap);
        DeleteObject(Font);
        DeleteObject(Bitmap);
        DeleteDC(DC);
        // The switch outlives the device context, so it has to be put back for whatever test runs
        // next.
        SetFixedFontMetrics(false);
    }
    // FillRect obeys the clip region, so a test that clips has to drop its clip before it calls
    // this, or old ink stays outside the clipped area.
    void Clear() {
        TRect All{0, 0, 120, 60};
        FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    // The bounding box of the non-white pixels (empty when none).
    TRect Ink() const {
        // The box starts inside out, so the first inked pixel sets all four sides. Right and
        // bottom are exclusive: a single pixel at (10, 6) gives (10, 6, 11, 7). A right side still
        // at -1 means no pixel was found, and the caller then gets an all-zero rectangle.
        TRect Box{1000, 1000, -1, -1};
        for (int Y = 0; Y < 60; ++Y)
            for (int X = 0; X < 120; ++X)
                if (GetPixel(DC, X, Y) != White) {
                    Box.Left = std::min<LONG>(Box.Left, X);
                    Box.Top = std::min<LONG>(Box.Top, Y);
                    Box.Right = std::max<LONG>(Box.Right, X + 1);
                    Box.Bottom = std::max<LONG>(Box.Bottom, Y + 1);
                }
        return Box.Right < 0 ? TRect{} : Box;
    }
    HDC DC = nullptr;
    HBITMAP Bitmap = nullptr;
    HFONT Font = nullptr;
    // What the device context held before SetUp selected its own objects; TearDown needs both to
    // release the bitmap and the font.
    HGDIOBJ OldBitmap = nullptr, OldFont = nullptr;
};

} // namespace

TEST_F(TextTest, WordWrappingCountsCharacterExtraAndJustification) {
    // Cells 5 wide; "aa bb cc" in 30 pixels.
    struct TCase {
        const char* Name;
        // BreakExtra is shared out over BreakCount spaces, so 10 over 1 widens a space from 5 to
        // 15 pixels; a count of 0 goes with no justification.
        int CharExtra, BreakExtra, BreakCount;
        TRect Expected;
    };
    // Plain, "aa bb" takes 5 x 5 = 25 of the 30 pixels and "cc" wraps, giving two lines of 10.
    // With 2 extra the cells are 7 wide, so "aa bb" needs 35 and each word gets its own line, 14
    // wide. With wider spaces "aa bb" needs 10 + 15 + 10 = 35, which again leaves one word a line,
    // now 10 wide.
    const TCase Cases[] = {
        {"plain: \"aa bb\" fits", 0, 0, 0, {0, 0, 25, 20}},
        {"2 more per character: one word a line", 2, 0, 0, {0, 0, 14, 30}},
        {"10 more per space: one word a line", 0, 10, 1, {0, 0, 10, 30}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        SetTextCharacterExtra(DC, C.CharExtra);
        SetTextJustification(DC, C.BreakExtra, C.BreakCount);
        // DT_CALCRECT overwrites the rectangle with the measured one, so every case needs a new
        // one with the 30 pixel wrapping width.
        TRect R{0, 0, 30, 50};
        DrawTextA(DC, "aa bb cc", -1, &R, DT_WORDBREAK | DT_CALCRECT);
        EXPECT_EQ(R, C.Expected);
    }
    SetTextCharacterExtra(DC, 0);
    SetTextJustification(DC, 0, 0);
}

TEST_F(TextTest, FixedMetricsDependOnTheHeightOnly) {
    TEXTMETRICA TM;
    ASSERT_TRUE(GetTextMetricsA(DC, &TM));
    EXPECT_EQ(TM.tmHeight, 10);
    EXPECT_EQ(TM.tmAscent, 8);
    EXPECT_EQ(TM.tmDescent, 2);
    EXPECT_EQ(TM.tmAveCharWidth, 5);
    SIZE S;
    GetTextExtentPoint32A(DC, "Hello", 5, &S);
    EXPECT_EQ(S, (SIZE{25, 10}));
    // The extra is added after the last character too: 5 x (5 + 2) = 35, not 33.
    SetTextCharacterExtra(DC, 2);
    GetTextExtentPoint32A(DC, "Hello", 5, &S);
    EXPECT_EQ(S.cx, 35);
    SetTextCharacterExtra(DC, 0);
    int Fit = 0, Dx[5];
    // Two cells end at 5 and 10, within the limit of 12, and the third would end at 15, so two
    // characters fit. The positions are still filled in for the whole string, which is why the
    // last one reads 25.
    GetTextExtentExPointA(DC, "Hello", 5, 12, &Fit, Dx, &S);
    EXPECT_EQ(Fit, 2);
    EXPECT_EQ(Dx[4], 25);
    // The euro sign lies outside Latin-1 but is one UTF-16 unit, so it takes one cell like the
    // letter after it: 2 x 5 = 10.
    GetTextExtentPoint32W(DC, u"\u20ACx", 2, &S);
    EXPECT_EQ(S.cx, 10);
}

TEST_F(TextTest, TextOutDrawsBoxesAtTheAlignedReferencePoint) {
    SetTextColor(DC, Black);
    // The cells start at x 10 and 15 with their top at 5, which puts the baseline at 5 + 8 = 13.
    // The boxes therefore cover rows 6 to 12 and columns 10 to 13 and 15 to 18, leaving column 14
    // white.
    TextOutA(DC, 10, 5, "ab", 2);
    // Each glyph box spans the cell's top + 1 to the baseline, one pixel narrower than the cell.
    EXPECT_EQ(Ink(), Rect(10, 6, 19, 13));
    EXPECT_EQ(GetPixel(DC, 14, 8), White) << "the gap between the two glyphs";
    Clear();
    // With this alignment the point (40, 20) is the right end of the baseline. The 10 pixel run
    // starts at 30, and the cell top lies 8 above the baseline at 12, so the boxes start at row
    // 13.
    SetTextAlign(DC, TA_RIGHT | TA_BASELINE);
    TextOutA(DC, 40, 20, "ab", 2);
    EXPECT_EQ(Ink(), Rect(30, 13, 39, 20));
    SetTextAlign(DC, TA_LEFT | TA_TOP);
    Clear();
    SetBkMode(DC, OPAQUE);
    SetBkColor(DC, RGB(0, 0, 255));
    TextOutA(DC, 0, 0, "a b", 3);
    // Column 7 is in the space's cell and row 0 is above the glyph boxes, so only the background
    // can have coloured this pixel.
    EXPECT_EQ(GetPixel(DC, 7, 0), RGB(0, 0, 255)) << "an opaque background fills the whole cell row";
    EXPECT_EQ(Ink(), Rect(0, 0, 15, 10));
}

TEST_F(TextTest, ExtTextOutOpaqueAndClipped) {
    SetTextColor(DC, Black);
    SetBkColor(DC, RGB(0, 255, 0));
    TRect R{5, 5, 12, 30};
    // Four cells from x 5 would reach 25, well past the right side at 12. Because the green fill
    // is not white, the ink equals the whole rectangle exactly when the fill is complete and no
    // glyph leaks out.
    ExtTextOutA(DC, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &R, "abcd", 4, nullptr);
    EXPECT_EQ(Ink(), R) << "the rectangle is filled and the text does not leave it";
    EXPECT_EQ(GetPixel(DC, 11, 20), RGB(0, 255, 0));
    Clear();
    // The advances replace the cell widths: glyphs start at 0, 10 and 20, and the last box is 4
    // wide, so the ink ends at 24.
    INT Spacing[3] = {10, 10, 10};
    ExtTextOutA(DC, 0, 0, 0, nullptr, "aaa", 3, Spacing);
    EXPECT_EQ(Ink(), Rect(0, 1, 24, 8)) << "glyphs placed by the spacing array";
}

TEST_F(TextTest, DrawTextCalcRectForEachFlag) {
    struct TCase {
        const char* Name;
        const char* Text;
        // The width offered to DrawText. It limits wrapping and ellipses, while text with neither
        // may come out wider or narrower.
        int Width;
        UINT Flags;
        TRect Expected;
        int Height;
    };
    const TCase Cases[] = {
        {"single line", "abc", 100, DT_SINGLELINE, {0, 0, 15, 10}, 10},
        {"two lines", "ab\r\ncdef", 100, 0, {0, 0, 20, 20}, 20},
        {"line feed alone", "ab\ncdef\nx", 100, 0, {0, 0, 20, 30}, 30},
        {"single line ignores breaks", "ab\ncd", 100, DT_SINGLELINE | DT_NOPREFIX, {0, 0, 25, 10}, 10},
        {"word break", "aa bb cc", 30, DT_WORDBREAK, {0, 0, 25, 20}, 20},
        {"long word stays whole", "abcdefgh", 20, DT_WORDBREAK, {0, 0, 40, 10}, 10},
        {"edit control breaks words", "abcdefgh", 20, DT_WORDBREAK | DT_EDITCONTROL, {0, 0, 20, 20}, 20},
        {"prefix removed", "&File", 100, DT_SINGLELINE, {0, 0, 20, 10}, 10},
        {"double ampersand", "a&&b", 100, DT_SINGLELINE, {0, 0, 15, 10}, 10},
        {"no prefix", "&File", 100, DT_SINGLELINE | DT_NOPREFIX, {0, 0, 25, 10}, 10},
        {"end ellipsis", "abcdefghij", 30, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 30, 10}, 10},
        {"fits without ellipsis", "abc", 30, DT_SINGLELINE | DT_END_ELLIPSIS, {0, 0, 15, 10}, 10},
        {"path ellipsis", "c:\\dir\\sub\\file.txt", 60, DT_SINGLELINE | DT_PATH_ELLIPSIS, {0, 0, 60, 10}, 10},
        {"expand tabs", "a\tb", 100, DT_SINGLELINE | DT_EXPANDTABS, {0, 0, 45, 10}, 10},
        {"empty", "", 100, DT_SINGLELINE, {0, 0, 0, 10}, 10},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TRect R{0, 0, C.Width, 50};
        int H = DrawTextA(DC, C.Text, -1, &R, C.Flags | DT_CALCRECT);
        EXPECT_EQ(R, C.Expected);
        EXPECT_EQ(H, C.Height);
    }
    // Nothing was drawn on the canvas before this point, so one check after the loop covers all
    // the cases.
    EXPECT_EQ(Ink(), TRect{}) << "DT_CALCRECT draws nothing";
}

TEST_F(TextTest, DrawTextPlacesAlignedText) {
    struct TCase {
        const char* Name;
        UINT Flags;
        // The glyph boxes, not the cell: for a cell at (20, 10) they span 20 to 29 and 11 to 18,
        // one pixel in from the cell's top and right and two above its bottom.
        TRect Ink;
        // DrawText returns the distance from the rectangle's top to the bottom of the text, which
        // equals the text height only when the text sits at the top.
        int Result;
    };
    // "ab" (10 x 10 cell) in (20, 10, 60, 30).
    const TCase Cases[] = {
        {"left top", DT_SINGLELINE, {20, 11, 29, 18}, 10},
        {"centre", DT_SINGLELINE | DT_CENTER | DT_VCENTER, {35, 16, 44, 23}, 15},
        {"right bottom", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {50, 21, 59, 28}, 20},
        {"vertical centre needs a single line", DT_CENTER | DT_VCENTER, {35, 11, 44, 18}, 10},
    };
    SetTextColor(DC, Black);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Clear();
        TRect R{20, 10, 60, 30};
        EXPECT_EQ(DrawTextA(DC, "ab", 2, &R, C.Flags), C.Result);
        EXPECT_EQ(Ink(), C.Ink);
    }
}

TEST_F(TextTest, DrawTextClipsUnlessAskedNotTo) {
    SetTextColor(DC, Black);
    TRect R{0, 0, 12, 5};
    // The rectangle cuts through the third glyph, which spans columns 10 to 13, and through the
    // boxes' rows 1 to 7. With DT_NOCLIP the full run shows, 4 x 5 - 1 = 19 wide and down to row
    // 8.
    DrawTextA(DC, "abcd", 4, &R, DT_SINGLELINE);
    EXPECT_EQ(Ink(), Rect(0, 1, 12, 5));
    Clear();
    DrawTextA(DC, "abcd", 4, &R, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(Ink(), Rect(0, 1, 19, 8));
    // The clip of the DC itself is kept after DrawText.
    HRGN Probe = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn answers 0 when the device context has no clip region of its own, so a clip left
    // behind by DrawText would show here. It needs an existing region to copy into, hence the
    // empty probe.
    EXPECT_EQ(GetClipRgn(DC, Probe), 0);
    DeleteObject(Probe);
}

TEST_F(TextTest, PrefixedCharacterIsUnderlined) {
    SetTextColor(DC, Black);
    TRect R{0, 0, 100, 20};
    // The ampersand takes no cell, so "a" is the second one, columns 5 to 9. The glyph boxes end
    // at row 7, which leaves the underline as the only ink possible on row 9; columns 4 and 10
    // prove that it has the cell's exact width.
    DrawTextA(DC, "x&ab", 4, &R, DT_SINGLELINE);
    // The underline sits one pixel below the baseline, under the second cell.
    EXPECT_EQ(GetPixel(DC, 5, 9), Black);
    EXPECT_EQ(GetPixel(DC, 9, 9), Black);
    EXPECT_EQ(GetPixel(DC, 4, 9), White);
    EXPECT_EQ(GetPixel(DC, 10, 9), White);
    Clear();
    // DT_HIDEPREFIX still swallows the ampersand but draws no underline.
    DrawTextA(DC, "x&ab", 4, &R, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_EQ(GetPixel(DC, 5, 9), White);
}

TEST_F(TextTest, TabbedTextUsesTheGivenStops) {
    // After "a" ends at 5, the tab moves to the stop at 30 and "b" fills 30 to 35. The extent
    // packs the width in the low word and the height in the high word.
    INT Stops[] = {30};
    DWORD Extent = GetTabbedTextExtentA(DC, "a\tb", 3, 1, Stops);
    EXPECT_EQ(LOWORD(Extent), 35);
    EXPECT_EQ(HIWORD(Extent), 10);
    SetTextColor(DC, Black);
    TabbedTextOutA(DC, 0, 0, "a\tb", 3, 1, Stops, 0);
    EXPECT_EQ(GetPixel(DC, 30, 3), Black);
    // This pixel lies in the stretch the tab skips, which has to stay blank.
    EXPECT_EQ(GetPixel(DC, 10, 3), White);
}

// The lower-case "tahoma" checks that the lookup ignores case. A name without a mapping comes back
// unchanged, so that a face with that very name can still be found.
TEST(TextFontTest, FaceNamesMapToInstalledMetricCompatibleFaces) {
    EXPECT_EQ(MapFontFace("MS Sans Serif"), "Liberation Sans");
    EXPECT_EQ(MapFontFace("tahoma"), "Liberation Sans");
    EXPECT_EQ(MapFontFace("Courier New"), "Liberation Mono");
    EXPECT_EQ(MapFontFace("Times New Roman"), "Liberation Serif");
    EXPECT_EQ(MapFontFace("Some Face"), "Some Face");
}

TEST(TextFontTest, RealFontsMeasureAndDrawConsistently) {
    SetFixedFontMetrics(false);
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP B = CreateCompatibleBitmap(nullptr, 200, 40);
    HGDIOBJ OldB = SelectObject(DC, B);
    TRect All{0, 0, 200, 40};
    FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // A negative height asks for the size of the characters without the internal leading, so the
    // cell measured below may be taller than 11 but not shorter.
    HFONT Sans = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HFONT Mono = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New");
    HGDIOBJ OldF = SelectObject(DC, Sans);
    TEXTMETRICA TM;
    GetTextMetricsA(DC, &TM);
    EXPECT_GE(TM.tmHeight, 11);
    EXPECT_EQ(TM.tmHeight, TM.tmAscent + TM.tmDescent);
    SIZE S;
    GetTextExtentPoint32A(DC, "Hello", 5, &S);
    int Widths[256];
    GetCharWidth32A(DC, 0, 255, Widths);
    // Plain char may be signed, and a character above 0x7F would then index before the start of
    // the table.
    auto Width = [&Widths](char C) { return Widths[static_cast<unsigned char>(C)]; };
    // The extent has to be the plain sum of the single widths, with no kerning or rounding across
    // the run; otherwise positions summed by a caller would drift from the measured text.
    EXPECT_EQ(S.cx, Width('H') + Width('e') + 2 * Width('l') + Width('o'));
    EXPECT_GT(S.cx, 15);
    EXPECT_GT(Width('W'), Width('i')) << "a proportional face";
    SetBkMode(DC, TRANSPARENT);
    TextOutA(DC, 10, 10, "Hello", 5);
    int Dark = 0, Outside = 0;
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 200; ++X) {
            COLORREF C = GetPixel(DC, X, Y);
            if (C == White) continue;
            // The measured box, with one column of slack on the right for a glyph edge that spills
            // over its advance.
            bool In = X >= 10 && X < 10 + S.cx + 1 && Y >= 10 && Y < 10 + S.cy;
            (In ? Dark : Outside) += 1;
        }
    EXPECT_GT(Dark, 20);
    EXPECT_EQ(Outside, 0) << "glyphs stay inside the measured box";
    SelectObject(DC, Mono);
    SIZE Narrow, Wide;
    GetTextExtentPoint32A(DC, "iii", 3, &Narrow);
    GetTextExtentPoint32A(DC, "MMM", 3, &Wide);
    EXPECT_EQ(Narrow.cx, Wide.cx) << "the monospace face is fixed pitch";
    SelectObject(DC, OldF);
    SelectObject(DC, OldB);
    DeleteObject(Sans);
    DeleteObject(Mono);
    DeleteObject(B);
    DeleteDC(DC);
}

// A file name's characters outside the code page, carried in 8-bit text,
// draw and measure as the characters themselves; the bytes of a carried run
// after its first take no room, so that positions in the text keep their
// meaning for carets and selections.
TEST(TextFontTest, CarriedFileNameCharactersDrawAsThemselves) {
    SetFixedFontMetrics(false);
    // The input is UTF-8 with 2, 3 and 2 bytes to the characters. The carried form spends three
    // characters on each byte, which gives the lengths 6, 9 and 6 checked below.
    const AnsiString Carried = PathFromOS("\xD0\x94\xE2\x98\x83\xD0\xB6"); // "Д☃ж"
    const std::u16string Wide = u"\u0414\u2603\u0436";
    ASSERT_EQ(Carried.size(), 6u + 9u + 6u) << "each byte of the three characters carried";
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP B = CreateCompatibleBitmap(nullptr, 120, 30);
    HGDIOBJ OldB = SelectObject(DC, B);
    HFONT Sans = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HGDIOBJ OldF = SelectObject(DC, Sans);
    SetBkMode(DC, TRANSPARENT);
    // Runs one drawing on a white canvas and returns all its pixels row by row, so that two ways
    // of drawing can be compared as whole pictures.
    auto Drawn = [&](const std::function<void()>& Draw) {
        TRect All{0, 0, 120, 30};
        FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        Draw();
        std::vector<COLORREF> Pixels;
        for (int Y = 0; Y < 30; ++Y)
            for (int X = 0; X < 120; ++X)
                Pixels.push_back(GetPixel(DC, X, Y));
        return Pixels;
    };
    const auto ByBytes = Drawn([&] { TextOutA(DC, 4, 4, Carried.data(), static_cast<int>(Carried.size())); });
    const auto ByChars = Drawn([&] { TextOutW(DC, 4, 4, reinterpret_cast<LPCWSTR>(Wide.data()), 3); });
    EXPECT_EQ(ByBytes, ByChars);
    // An empty drawing gives the blank canvas. Without this check, two calls that both drew
    // nothing would pass as equal.
    EXPECT_NE(ByBytes, Drawn([] {})) << "something was drawn";
    SIZE A{}, W{};
    GetTextExtentPoint32A(DC, Carried.data(), static_cast<int>(Carried.size()), &A);
    GetTextExtentPoint32W(DC, reinterpret_cast<LPCWSTR>(Wide.data()), 3, &W);
    EXPECT_EQ(A.cx, W.cx);
    // One entry for each byte, holding the width of the text up to and including that byte.
    std::vector<int> Dx(Carried.size());
    GetTextExtentExPointA(DC, Carried.data(), static_cast<int>(Carried.size()), 1000, nullptr, Dx.data(),
                          nullptr);
    SIZE First{};
    GetTextExtentPoint32W(DC, reinterpret_cast<LPCWSTR>(Wide.data()), 1, &First);
    // The first character takes six carried bytes. The first of them brings the full width and the
    // other five add nothing, so all six entries are equal.
    for (std::size_t I = 0; I < 6; ++I)
        EXPECT_EQ(Dx[I], First.cx) << I;
    EXPECT_EQ(Dx.back(), W.cx);
    SelectObject(DC, OldF);
    SelectObject(DC, OldB);
    DeleteObject(Sans);
    DeleteObject(B);
    DeleteDC(DC);
}

TEST(TextFontTest, FamiliesAreEnumeratedWithTheAliases) {
    std::vector<std::string> Names;
    // The callback is a plain function pointer and cannot capture, so the list travels through the
    // LPARAM. Returning 1 keeps the walk going.
    EnumFontFamiliesExA(
        nullptr, nullptr,
        [](const LOGFONTA* F, const TEXTMETRICA*, DWORD Type, LPARAM P) -> int {
            EXPECT_EQ(Type, TRUETYPE_FONTTYPE);
            reinterpret_cast<std::vector<std::string>*>(P)->push_back(F->lfFaceName);
            return 1;
        },
        reinterpret_cast<LPARAM>(&Names), 0);
    EXPECT_NE(std::find(Names.begin(), Names.end(), "Liberation Sans"), Names.end());
    EXPECT_NE(std::find(Names.begin(), Names.end(), "Tahoma"), Names.end());
    EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end()));
    // One family by name; the callback can stop the walk.
    LOGFONTA Only{};
    // "courier new" is an alias in another case than the one MapFontFace is tested with. Returning
    // 0 ends the walk, so the callback must have run exactly once.
    std::strcpy(Only.lfFaceName, "courier new");
    int Calls = 0;
    EnumFontFamiliesExA(
        nullptr, &Only,
        [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM P) -> int {
            ++*reinterpret_cast<int*>(P);
            return 0;
        },
        reinterpret_cast<LPARAM>(&Calls), 0);
    EXPECT_EQ(Calls, 1);
}

TEST_F(TextTest, EscapementTurnsTheTextAboutItsReferencePoint) {
    // Fixed metrics, height 10: a cell 5 wide; the glyph box spans rows 1..7
    // and columns 0..3 of its cell.
    HFONT Up = CreateFont(-10, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(DC, Up);
    SetTextColor(DC, Black);
    // Down in the cell becomes right on the canvas, so box rows 1 to 7 land on columns 21 to 27.
    // The two boxes use columns 0 to 8 of the run, which climb from row 39 to row 31.
    TextOutA(DC, 20, 40, "ab", 2);
    // Turned a quarter counter-clockwise: the run goes up from (20, 40), the
    // cell's top edge on the left.
    EXPECT_EQ(Ink(), Rect(21, 31, 28, 40));
    SIZE S;
    GetTextExtentPoint32A(DC, "ab", 2, &S);
    EXPECT_EQ(S, (SIZE{10, 10})) << "extents stay along the baseline";
    Clear();
    HFONT Down =
        CreateFont(-10, 0, 2700, 2700, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(DC, Down);
    // Here down in the cell becomes left, so box rows 1 to 7 land on columns 38 down to 32, and
    // the run's columns 0 to 8 go down from row 10 to row 18.
    TextOutA(DC, 40, 10, "ab", 2);
    EXPECT_EQ(Ink(), Rect(32, 10, 39, 19))
        << "a quarter clockwise: the run goes down, the cell's top edge on the right";
    // The turned font must leave the device context before it is deleted, and TearDown expects to
    // find the fixture's own font there.
    SelectObject(DC, Font);
    DeleteObject(Up);
    DeleteObject(Down);
}

// A turned run renders only what turns into the area drawn on (a huge run
// of which a corner shows costs that corner): clipped, it draws exactly
// what the whole run draws there, at any angle.
TEST_F(TextTest, ATurnedRunClippedDrawsWhatTheWholeRunDrawsThere) {
    // Overrides the mode chosen by SetUp, so that real glyph shapes are turned instead of boxes.
    SetFixedFontMetrics(false);
    for (int Angle : {900, 300, 2700}) {
        SCOPED_TRACE(Angle);
        HFONT Turned =
            CreateFont(-28, 0, Angle, Angle, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
        SelectObject(DC, Turned);
        SetTextColor(DC, Black);
        // At 2700 the run goes down and has to start near the top edge; at the other two angles it
        // climbs, so it starts near the bottom.
        const TPoint At = Angle == 2700 ? TPoint{70, 2} : TPoint{40, 58};
        Clear();
        TextOutA(DC, At.X, At.Y, "Hgjy", 4);
        std::vector<COLORREF> Whole;
        for (int Y = 0; Y < 60; ++Y)
            for (int X = 0; X < 120; ++X)
                Whole.push_back(GetPixel(DC, X, Y));
        // At least one pixel must differ from white, or the comparison below would hold for two
        // blank pictures.
        EXPECT_NE(std::count(Whole.begin(), Whole.end(), White), std::ptrdiff_t(Whole.size())) << "ink";
        const TRect Clip{45, 20, 70, 40};
        Clear();
        // The clip is set after Clear, so that the entire canvas is white and any ink outside the
        // clip comes from the clipped drawing.
        IntersectClipRect(DC, Clip.Left, Clip.Top, Clip.Right, Clip.Bottom);
        TextOutA(DC, At.X, At.Y, "Hgjy", 4);
        // The clip is dropped before the pixels are read, since GetPixel gives no colour outside
        // the clip region, and before the next round's Clear, which would be cut short as well.
        SelectClipRgn(DC, nullptr);
        for (int Y = 0; Y < 60; ++Y)
            for (int X = 0; X < 120; ++X) {
                const bool Inside = X >= Clip.Left && X < Clip.Right && Y >= Clip.Top && Y < Clip.Bottom;
                // The index follows the order in which the whole picture was stored: 120 pixels a
                // row, top row first.
                ASSERT_EQ(GetPixel(DC, X, Y), Inside ? Whole[size_t(Y * 120 + X)] : White) << X << "," << Y;
            }
        SelectObject(DC, Font);
        DeleteObject(Turned);
    }
    SetFixedFontMetrics(true);
}

TEST_F(TextTest, DrawTextExAppliesMarginsAndReportsTheLength) {
    SetTextColor(DC, Black);
    // The two middle numbers are the left margin of 10 and the right margin of 5. The last field
    // is an output, the count of characters processed.
    DRAWTEXTPARAMS P{sizeof(DRAWTEXTPARAMS), 0, 10, 5, 0};
    TRect R{0, 0, 60, 20};
    char Text[] = "ab";
    DrawTextExA(DC, Text, -1, &R, DT_SINGLELINE, &P);
    EXPECT_EQ(Ink().Left, 10);
    EXPECT_EQ(P.uiLengthDrawn, 2u);
    TRect Calc{0, 0, 60, 20};
    // Measuring adds both margins to the text: 10 + 10 + 5 = 25.
    DrawTextExA(DC, Text, -1, &Calc, DT_SINGLELINE | DT_CALCRECT, &P);
    EXPECT_EQ(Calc, Rect(0, 0, 25, 10)) << "margins included";
    // Four bytes cover no more than the size field itself, so the call has to refuse the record
    // and return 0.
    P.cbSize = 4;
    EXPECT_EQ(DrawTextExA(DC, Text, -1, &R, DT_SINGLELINE, &P), 0) << "the record size is checked";
}

namespace {

// A font measured once keeps no stale face when the metrics change under it.
TEST(TextFontTest, AFontMeasuresAfreshWhenTheMetricsChange) {
    SetFixedFontMetrics(true);
    HDC DC = CreateCompatibleDC(nullptr);
    HFONT Sans = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Tahoma");
    HGDIOBJ OldF = SelectObject(DC, Sans);
    SIZE Fixed{}, Real{}, FixedAgain{};
    // Fixed metrics: every cell half the height, rounded up.
    GetTextExtentPoint32A(DC, "iiiiWWWW", 8, &Fixed);
    EXPECT_EQ(Fixed.cx, 8 * 6);
    // The font stays selected while the mode changes, so a measurement remembered from the fixed
    // mode would surface in the next extent.
    SetFixedFontMetrics(false);
    GetTextExtentPoint32A(DC, "iiiiWWWW", 8, &Real);
    int Widths[256];
    GetCharWidth32A(DC, 0, 255, Widths);
    auto Width = [&Widths](char C) { return Widths[static_cast<unsigned char>(C)]; };
    EXPECT_EQ(Real.cx, 4 * Width('i') + 4 * Width('W'));
    EXPECT_NE(Width('i'), Width('W')) << "a proportional face";
    // Going back must give the first result again, so the real face may not linger either.
    SetFixedFontMetrics(true);
    GetTextExtentPoint32A(DC, "iiiiWWWW", 8, &FixedAgain);
    EXPECT_EQ(FixedAgain.cx, Fixed.cx);
    SelectObject(DC, OldF);
    DeleteObject(Sans);
    DeleteDC(DC);
    SetFixedFontMetrics(false);
}

} // namespace

TEST_F(TextTest, TextInsideAPathRecordsTheLetterShapes) {
    SetTextColor(DC, Black);
    HFONT Up = CreateFont(-10, 0, 900, 900, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    struct Case {
        HFONT Font;
        const char* Name;
    };
    // Both directions go through the same steps, because turned text could be recorded at another
    // place than it is drawn.
    for (const Case& C : {Case{Font, "level"}, Case{Up, "turned"}}) {
        SCOPED_TRACE(C.Name);
        SelectObject(DC, C.Font);
        Clear();
        TextOutA(DC, 20, 40, "ab", 2);
        TRect Drawn = Ink();
        ASSERT_NE(Drawn, TRect{});
        Clear();
        ASSERT_TRUE(BeginPath(DC));
        // Between BeginPath and EndPath the same call adds outlines to the path and puts no pixels
        // on the canvas.
        TextOutA(DC, 20, 40, "ab", 2);
        ASSERT_TRUE(EndPath(DC));
        EXPECT_EQ(Ink(), TRect{}) << "recording draws nothing";
        // FillPath paints with the selected brush. Black makes its result comparable with the
        // drawn text.
        HGDIOBJ OldBrush = SelectObject(DC, GetStockObject(BLACK_BRUSH));
        ASSERT_TRUE(FillPath(DC));
        EXPECT_EQ(Ink(), Drawn) << "the filled outlines cover the drawn letters";
        // The outlines as the clip: only the letters take a fill.
        Clear();
        // Filling used the path up, so the letters are recorded again before they can serve as a
        // clip.
        BeginPath(DC);
        TextOutA(DC, 20, 40, "ab", 2);
        EndPath(DC);
        ASSERT_TRUE(SelectClipPath(DC, RGN_COPY));
        TRect All{0, 0, 120, 60};
        FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // With the letter clip still in place, the pixel scan and the next round's Clear could not
        // reach the rest of the canvas.
        SelectClipRgn(DC, nullptr);
        EXPECT_EQ(Ink(), Drawn);
        EXPECT_EQ(GetPixel(DC, 0, 0), White);
        SelectObject(DC, OldBrush);
    }
    SelectObject(DC, Font);
    DeleteObject(Up);
}

TEST(TextFontTest, TextInsideAPathFollowsAnOutlineFace) {
    SetFixedFontMetrics(false);
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP B = CreateCompatibleBitmap(nullptr, 100, 80);
    HGDIOBJ OldB = SelectObject(DC, B);
    TRect All{0, 0, 100, 80};
    FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT Big = CreateFont(-48, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ OldF = SelectObject(DC, Big);
    SetBkMode(DC, TRANSPARENT);
    // Returns the ink's box together with the pixel count. On a blank canvas the box stays inside
    // out, which is why the count is asserted before the drawn box is used.
    auto InkBox = [&] {
        TRect Box{1000, 1000, -1, -1};
        int Count = 0;
        for (int Y = 0; Y < 80; ++Y)
            for (int X = 0; X < 100; ++X)
                if (GetPixel(DC, X, Y) != White) {
                    ++Count;
                    Box.Left = std::min<LONG>(Box.Left, X);
                    Box.Top = std::min<LONG>(Box.Top, Y);
                    Box.Right = std::max<LONG>(Box.Right, X + 1);
                    Box.Bottom = std::max<LONG>(Box.Bottom, Y + 1);
                }
        return std::pair{Box, Count};
    };
    TextOutA(DC, 10, 10, "O", 1);
    auto [Drawn, DrawnCount] = InkBox();
    ASSERT_GT(DrawnCount, 100);
    FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BeginPath(DC);
    TextOutA(DC, 10, 10, "O", 1);
    EndPath(DC);
    HGDIOBJ OldBrush = SelectObject(DC, GetStockObject(BLACK_BRUSH));
    ASSERT_TRUE(FillPath(DC));
    auto [Filled, FilledCount] = InkBox();
    // Glyph drawing and path filling may round the curved edges differently, so each side may be
    // off by one pixel instead of having to match exactly.
    EXPECT_NEAR(Filled.Left, Drawn.Left, 1);
    EXPECT_NEAR(Filled.Top, Drawn.Top, 1);
    EXPECT_NEAR(Filled.Right, Drawn.Right, 1);
    EXPECT_NEAR(Filled.Bottom, Drawn.Bottom, 1);
    // The middle of the box is the hole of the "O". It stays white only if the inner outline cuts
    // the outer one open instead of being filled as well.
    EXPECT_EQ(GetPixel(DC, (Filled.Left + Filled.Right) / 2, (Filled.Top + Filled.Bottom) / 2), White)
        << "the letter's counter stays open";
    EXPECT_GT(FilledCount, DrawnCount / 2);
    SelectObject(DC, OldBrush);
    SelectObject(DC, OldF);
    SelectObject(DC, OldB);
    DeleteObject(Big);
    DeleteObject(B);
    DeleteDC(DC);
}

// Right-to-left reading shows the characters in their visual order: drawn so,
// a text gives the pixels of its visual order drawn left to right.
TEST(TextFontTest, RightToLeftReadingOrdersTheCharacters) {
    SetFixedFontMetrics(false);
    struct TCase {
        // Logical is the order in which the text is stored, Visual the order from left to right on
        // the canvas.
        std::u16string Logical, Visual;
    } Cases[] = {
        {u"abc def", u"abc def"},                               // one left-to-right run keeps its blanks
        {u"abc.", u".abc"},                                     // the sign at the end goes to the left
        {u"\u05D0\u05D1\u05D2:", u":\u05D2\u05D1\u05D0"},       // right-to-left letters turn round
        {u"\u05D0\u05D1 12 \u05D2", u"\u05D2 12 \u05D1\u05D0"}, // digits keep their order
    };
    for (const TCase& C : Cases) {
        // Builds and tears down a complete canvas for each call, so the two pictures share no
        // drawing state and differ only through the text and the options.
        auto Draw = [](const std::u16string& S, UINT Options) {
            HDC DC = CreateCompatibleDC(nullptr);
            HBITMAP B = CreateCompatibleBitmap(nullptr, 160, 30);
            HGDIOBJ OldB = SelectObject(DC, B);
            TRect All{0, 0, 160, 30};
            FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            HFONT F = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
            HGDIOBJ OldF = SelectObject(DC, F);
            SetBkMode(DC, TRANSPARENT);
            ExtTextOutW(DC, 5, 5, Options, nullptr, reinterpret_cast<LPCWSTR>(S.data()),
                        static_cast<UINT>(S.size()), nullptr);
            std::vector<COLORREF> P;
            for (int Y = 0; Y < 30; ++Y)
                for (int X = 0; X < 160; ++X)
                    P.push_back(GetPixel(DC, X, Y));
            SelectObject(DC, OldF);
            SelectObject(DC, OldB);
            DeleteObject(F);
            DeleteObject(B);
            DeleteDC(DC);
            return P;
        };
        const auto Rtl = Draw(C.Logical, ETO_RTLREADING);
        // Equal pixels also mean that the reading flag does not move the run: both start at x 5.
        EXPECT_EQ(Rtl, Draw(C.Visual, 0)) << C.Logical.size();
        // Where the two orders differ, drawing the stored order without the flag must look
        // different, or an ignored flag would go unnoticed. The first case is the same in both
        // orders and is left out.
        if (C.Logical != C.Visual) {
            EXPECT_NE(Rtl, Draw(C.Logical, 0)) << C.Logical.size();
        }
    }
}

// The symbol face's check mark and cross have no face of their own here: they
// are drawn and measured as the Unicode marks, while other codes keep their
// 8-bit meaning and the bytes stay what the caller gave.
TEST(TextFontTest, SymbolFaceMarksAreDrawnAndMeasuredAsMarks) {
    SetFixedFontMetrics(false);
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP B = CreateCompatibleBitmap(nullptr, 80, 40);
    HGDIOBJ OldB = SelectObject(DC, B);
    HFONT Symbol = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "Wingdings");
    HFONT Sans = CreateFont(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 0, 0, "DejaVu Sans");
    HGDIOBJ OldF = SelectObject(DC, Sans);
    // Measures the wide text with the font now selected, then one byte with the symbol font. It
    // expects Sans to be selected on entry and selects it again before returning; the later
    // measurements of 0xFC depend on that.
    auto Widths = [&](const std::u16string& Wide, const char* Ansi) {
        SIZE W{}, A{};
        GetTextExtentPoint32W(DC, reinterpret_cast<LPCWSTR>(Wide.c_str()), int(Wide.size()), &W);
        SelectObject(DC, Symbol);
        GetTextExtentPoint32A(DC, Ansi, 1, &A);
        SelectObject(DC, Sans);
        return std::make_pair(W.cx, A.cx);
    };
    auto [CheckW, CheckA] = Widths(u"\u2713", "\xFC");
    auto [CrossW, CrossA] = Widths(u"\u2717", "\xFB");
    EXPECT_GT(CheckW, 0);
    EXPECT_EQ(CheckA, CheckW);
    EXPECT_EQ(CrossA, CrossW);
    // 0xFC under another face is still the letter it names in Windows-1252.
    SIZE Letter{}, Mark{};
    GetTextExtentPoint32A(DC, "\xFC", 1, &Letter);
    GetTextExtentPoint32W(DC, reinterpret_cast<LPCWSTR>(u"\u00FC"), 1, &Mark);
    EXPECT_EQ(Letter.cx, Mark.cx);
    // Drawn: ink inside the cell of the mark.
    SelectObject(DC, Symbol);
    TRect All{0, 0, 80, 40};
    FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, RGB(0, 0, 0));
    TextOutA(DC, 10, 5, "\xFB", 1);
    int Inked = 0;
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 80; ++X)
            if (GetPixel(DC, X, Y) != RGB(255, 255, 255)) {
                ++Inked;
                // The ink must keep to the measured width, with one column of slack on the right.
                EXPECT_GE(X, 10);
                EXPECT_LT(X, 10 + CrossA + 1);
            }
    EXPECT_GT(Inked, 20);
    SelectObject(DC, OldF);
    SelectObject(DC, OldB);
    DeleteObject(Symbol);
    DeleteObject(Sans);
    DeleteObject(B);
    DeleteDC(DC);
}

// ---- characters the font's face lacks

namespace {

// A character no installed font has: a face shows its sign for a missing
// glyph, the empty box.
const std::u16string Missing = u"\U0010FFFD";

// Wide text drawn at (4, 4) on white, and what was measured for it.
struct TWideDrawing {
    // Row by row from the top, TWideCanvas::W entries a row, so pixel (X, Y) is at Y * W + X.
    std::vector<COLORREF> Pixels;
    SIZE Extent{};
    TRect Ink{}; // the non-white pixels' bounding box
};

// Owns a device context with one face at one size, always with real metrics. Since the canvases
// share their size and the start at x 4, the pictures of two faces can be compared pixel by pixel.
class TWideCanvas {
public:
    static constexpr int W = 240, H = 40;
    explicit TWideCanvas(const char* Face, int Height = -13) {
        SetFixedFontMetrics(false);
        DC = CreateCompatibleDC(nullptr);
        Bitmap = CreateCompatibleBitmap(nullptr, W, H);
        OldBitmap = SelectObject(DC, Bitmap);
        Font = CreateFont(Height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, Face);
        OldFont = SelectObject(DC, Font);
        SetBkMode(DC, TRANSPARENT);
    }
    ~TWideCanvas() {
        SelectObject(DC, OldFont);
        SelectObject(DC, OldBitmap);
        DeleteObject(Font);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    // Wipes the canvas, draws, measures and returns copies, so earlier results stay valid after
    // further calls. With TA_BASELINE, Y is the baseline instead of the cell's top. The margin of
    // 4 pixels makes ink that spills to the left or above visible instead of losing it at the
    // edge.
    TWideDrawing Draw(const std::u16string& S, UINT Align = TA_LEFT | TA_TOP, int Y = 4) {
        TRect All{0, 0, W, H};
        FillRect(DC, &All, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextAlign(DC, Align);
        const auto* Units = reinterpret_cast<LPCWSTR>(S.data());
        TextOutW(DC, 4, Y, Units, static_cast<int>(S.size()));
        TWideDrawing D;
        GetTextExtentPoint32W(DC, Units, static_cast<int>(S.size()), &D.Extent);
        TRect Box{1000, 1000, -1, -1};
        for (int PY = 0; PY < H; ++PY)
            for (int PX = 0; PX < W; ++PX) {
                D.Pixels.push_back(GetPixel(DC, PX, PY));
                if (D.Pixels.back() == White) continue;
                Box = {std::min<LONG>(Box.Left, PX), std::min<LONG>(Box.Top, PY),
                       std::max<LONG>(Box.Right, PX + 1), std::max<LONG>(Box.Bottom, PY + 1)};
            }
        D.Ink = Box.Right < 0 ? TRect{} : Box;
        return D;
    }
    // Public so that a test can measure through it without drawing.
    HDC DC = nullptr;

private:
    HBITMAP Bitmap = nullptr;
    HFONT Font = nullptr;
    HGDIOBJ OldBitmap = nullptr, OldFont = nullptr;
};

// The characters of UTF-16 text, one string each.
std::vector<std::u16string> CharactersOf(const std::u16string& S) {
    std::vector<std::u16string> Out;
    for (std::size_t I = 0; I < S.size(); ++I) {
        // A high surrogate with a unit after it is taken together with that unit: U+1F4F7 is
        // stored as D83D DCF7 and yields one string of two units. A high surrogate at the very end
        // stays a string of its own, so nothing is read past the text.
        const bool Pair = S[I] >= 0xD800 && S[I] < 0xDC00 && I + 1 < S.size();
        Out.push_back(S.substr(I, Pair ? 2 : 1));
        if (Pair) ++I;
    }
    return Out;
}

// The family fontconfig proposes for a character that the sans-serif face
// lacks; empty when no installed font has it.
std::string FamilyWith(char32_t C) {
    // The query starts from Liberation Sans because that is the face "Tahoma" maps to, so
    // fontconfig ranks its candidates as for the face under test.
    FcPattern* P = FcNameParse(reinterpret_cast<const FcChar8*>("Liberation Sans"));
    FcCharSet* Set = FcCharSetCreate();
    FcCharSetAddChar(Set, C);
    FcPatternAddCharSet(P, FC_CHARSET, Set);
    // The pattern keeps its own hold on the set, so this one can be released already.
    FcCharSetDestroy(Set);
    // Both substitutions have to be applied before matching; FcFontMatch expects a completed
    // pattern.
    FcConfigSubstitute(nullptr, P, FcMatchPattern);
    FcDefaultSubstitute(P);
    FcResult R;
    FcPattern* Match = FcFontMatch(nullptr, P, &R);
    FcPatternDestroy(P);
    std::string Family;
    // Both pointers will point into Match, so the name is copied into a string before Match is
    // destroyed.
    FcCharSet* Has = nullptr;
    FcChar8* Name = nullptr;
    // FcFontMatch returns the nearest font even when that font lacks the character. The set of the
    // matched font is therefore checked, and the result stays empty if the character is not in it.
    if (Match && FcPatternGetCharSet(Match, FC_CHARSET, 0, &Has) == FcResultMatch &&
        FcCharSetHasChar(Has, C) && FcPatternGetString(Match, FC_FAMILY, 0, &Name) == FcResultMatch)
        Family = reinterpret_cast<const char*>(Name);
    if (Match) FcPatternDestroy(Match);
    return Family;
}

} // namespace

// Names of folders a desktop makes for its users, in scripts the program's
// faces lack, show as their letters, never as the empty box of a missing
// glyph; they measure as they draw, so that carets, ellipses and alignment
// fall where the letters are. The fonts come with scripts/install-deps test:
// without them this fails rather than passing unseen.
TEST(TextFontTest, CharactersTheFaceLacksShowAsThemselvesAndMeasureAsDrawn) {
    struct TCase {
        const char* What;
        std::u16string Text;
    };
    const TCase Cases[] = {
        {"CJK", u"\u5199\u771F"}, // 写真
        {"Cyrillic, in the face itself",
         u"\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B"}, // Документы
        {"a symbol", u"\u2603"},                                     // ☃
        {"a pictograph beyond the first plane", u"\U0001F4F7"},      // 📷
        {"a folder name mixing them", u"\u5199\u771F/u_p\u2603"},
    };
    TWideCanvas Canvas("Tahoma");
    // The reference picture of the missing-glyph box; a character drawn with the same pixels was
    // not found in any face.
    const TWideDrawing Box = Canvas.Draw(Missing);
    ASSERT_GT(Box.Ink.Right, 0) << "the missing-glyph sign is drawn";
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        const TWideDrawing D = Canvas.Draw(C.Text);
        ASSERT_GT(D.Ink.Right, 0) << "something was drawn";
        EXPECT_GE(D.Ink.Left, 4);
        EXPECT_GE(D.Ink.Top, 4);
        EXPECT_LE(D.Ink.Right, 4 + D.Extent.cx + 1) << "the letters stay inside the measured width";
        EXPECT_LE(D.Ink.Bottom, 4 + D.Extent.cy);
        // Together with the check above, this pins the right edge of the ink to between 3 pixels
        // short of the measured width and 1 pixel past it. An extent measured with another face
        // than the one drawn would tend to fall outside.
        EXPECT_GE(D.Ink.Right, 4 + D.Extent.cx - 3) << "the measured width ends where the letters do";
        // Each character is drawn alone, because in the full text a single box among real letters
        // would not stand out.
        for (const std::u16string& One : CharactersOf(C.Text)) {
            const TWideDrawing Alone = Canvas.Draw(One);
            EXPECT_TRUE(Alone.Pixels != Box.Pixels) << "U+" << std::hex << static_cast<int>(One[0])
                                                    << " shows as the empty box: no installed font has it "
                                                       "(scripts/install-deps test installs the fonts)";
        }
    }
    EXPECT_TRUE(Canvas.Draw(u"\u5199").Pixels != Canvas.Draw(u"\u771F").Pixels) << "two ideographs differ";
}

// A character the face lacks is measured and drawn as the face fontconfig
// proposes for it measures and draws it, on the same baseline; text the face
// has draws as it always did.
TEST(TextFontTest, ACharacterTheFaceLacksIsTheProposedFacesOwn) {
    struct TCase {
        const char* What;
        char32_t Char;
        std::u16string Text;
    };
    const TCase Cases[] = {
        {"CJK", U'\u5199', u"\u5199\u771F"},
        {"a symbol", U'\u2603', u"\u2603"},
        {"a pictograph beyond the first plane", U'\U0001F4F7', u"\U0001F4F7"},
    };
    TWideCanvas Sans("Tahoma");
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        const std::string Family = FamilyWith(C.Char);
        ASSERT_FALSE(Family.empty()) << "no installed font has the character (scripts/install-deps test)";
        // If the proposed face were the canvas's own, the comparison below would set a face
        // against itself and prove nothing.
        ASSERT_NE(Family, "Liberation Sans");
        TWideCanvas Own(Family.c_str());
        // Faces differ in ascent, so aligning by the top would put their glyphs on different rows.
        // On a shared baseline at 24 the pictures can be equal.
        const TWideDrawing InSans = Sans.Draw(C.Text, TA_BASELINE, 24);
        const TWideDrawing InOwn = Own.Draw(C.Text, TA_BASELINE, 24);
        EXPECT_EQ(InSans.Extent.cx, InOwn.Extent.cx) << Family;
        EXPECT_TRUE(InSans.Pixels == InOwn.Pixels) << Family;
    }
    // Text mixing both: the face's own letters where they were alone.
    const TWideDrawing Latin = Sans.Draw(u"u_p");
    const TWideDrawing Mixed = Sans.Draw(u"u_p\u5199");
    // Covers all rows but only the columns up to the end of the Latin part, which the added
    // ideograph must leave unchanged.
    for (int Y = 0; Y < TWideCanvas::H; ++Y)
        for (int X = 0; X < 4 + Latin.Extent.cx; ++X)
            ASSERT_EQ(Mixed.Pixels[Y * TWideCanvas::W + X], Latin.Pixels[Y * TWideCanvas::W + X])
                << X << "," << Y;
}

// A face found for one character of a block of 256 is tried first for the
// block's later characters, but only for those it has: a later one it
// lacks is drawn by the face that has it, never as a missing-glyph box.
TEST(TextFontTest, AFaceFoundForABlockDrawsOnlyTheCharactersItHas) {
    const char32_t First = U'\u2603', Later = U'\u26C4'; // ☃ then ⛄, one block
    const std::string FirstFamily = FamilyWith(First), LaterFamily = FamilyWith(Later);
    ASSERT_FALSE(FirstFamily.empty()) << "scripts/install-deps test installs the fonts";
    ASSERT_FALSE(LaterFamily.empty()) << "scripts/install-deps test installs the fonts";
    // With a single family for both characters, the remembered face would be right for the second
    // one too, and the case under test would not arise.
    ASSERT_NE(FirstFamily, LaterFamily) << "two faces share the block";
    // A size no other test uses: the face's memory of blocks starts empty.
    TWideCanvas Sans("Tahoma", -21);
    TWideCanvas Own(LaterFamily.c_str(), -21);
    // This draw has to come first: it makes the face for U+2603 the one remembered for the block,
    // which U+26C4 then has to get past.
    ASSERT_GT(Sans.Draw(u"\u2603").Ink.Right, 0);
    const TWideDrawing InSans = Sans.Draw(u"\u26C4", TA_BASELINE, 30);
    const TWideDrawing InOwn = Own.Draw(u"\u26C4", TA_BASELINE, 30);
    EXPECT_EQ(InSans.Extent.cx, InOwn.Extent.cx) << LaterFamily;
    EXPECT_TRUE(InSans.Pixels == InOwn.Pixels) << "drawn by " << LaterFamily;
}

// Characters no installed face has ask fontconfig nothing: text of
// thousands of them (a private-use range) costs no match each.
TEST(TextFontTest, CharactersNoFaceHasAskForNoFace) {
    std::u16string Text;
    // 0x800 characters of two units each, 4096 units in all. The first, U+10F000, less 0x10000 is
    // 0xFF000; its upper part 0x3FC gives DBFC and its lower ten bits give DC00.
    for (char32_t C = 0x10F000; C < 0x10F800; ++C) {
        Text.push_back(static_cast<char16_t>(0xD800 + ((C - 0x10000) >> 10)));
        Text.push_back(static_cast<char16_t>(0xDC00 + ((C - 0x10000) & 0x3FF)));
    }
    // Three samples, the first, the last and one in between, confirm that no installed font covers
    // the range; otherwise the count below would mean something else.
    for (char32_t C : {U'\U0010F000', U'\U0010F3FF', U'\U0010F7FF'})
        ASSERT_TRUE(FamilyWith(C).empty()) << "an installed font has U+" << std::hex << static_cast<int>(C);
    TWideCanvas Sans("Tahoma", -23);
    // The counter also includes the work of earlier tests, so only its growth from here on is
    // meaningful.
    const unsigned long Before = CharFaceMatchesForTesting();
    SIZE Size{};
    ASSERT_TRUE(GetTextExtentPoint32W(Sans.DC, reinterpret_cast<LPCWSTR>(Text.data()),
                                      static_cast<int>(Text.size()), &Size));
    EXPECT_GT(Size.cx, 0) << "each shows the face's missing-glyph box";
    EXPECT_EQ(CharFaceMatchesForTesting(), Before);
    // A character another face has is still asked for, once.
    const std::u16string Ideograph = u"\u5199";
    // The first pass asks fontconfig once and the second must use the remembered answer, so the
    // count grows by one in total.
    for (int Pass = 0; Pass < 2; ++Pass)
        GetTextExtentPoint32W(Sans.DC, reinterpret_cast<LPCWSTR>(Ideograph.data()), 1, &Size);
    EXPECT_EQ(CharFaceMatchesForTesting(), Before + 1);
}

// A character spacing, justification or advances up to the largest int
// (read from a damaged report) give widths that do not wrap round: very
// wide text measures very wide, very narrow very narrow, and drawing it
// draws nothing off the bitmap.
TEST_F(TextTest, HugeSpacingsAndAdvancesGiveWidthsThatDoNotWrap) {
    // Wide tells the direction in which the widths must run: up to very large values, or down to
    // very negative ones.
    struct TCase {
        const char* What;
        int Extra, Break;
        bool Wide;
        // A huge extra pushes even the first character past 100, so none fit. With a negative one
        // every prefix is narrower than 100, so all 17 fit. Justification widens just the spaces,
        // so "a" and "b" still fit at 5 and 10 before the first space does the damage.
        int Fit; // of the characters within 100 pixels
    } Cases[] = {
        {"the largest extra", INT_MAX, 0, true, 0},
        {"a large extra", 1 << 29, 0, true, 0},
        {"the smallest extra", INT_MIN, 0, false, 17},
        {"a large negative extra", -(1 << 29), 0, false, 17},
        {"the largest justification", 0, INT_MAX, true, 2},
    };
    const char Text[] = "ab cd\tef gh ij kl";
    const int N = static_cast<int>(std::strlen(Text));
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        SetTextCharacterExtra(DC, C.Extra);
        SetTextJustification(DC, C.Break, C.Break ? 1 : 0);
        SIZE Size{};
        ASSERT_TRUE(GetTextExtentPoint32A(DC, Text, N, &Size));
        // Four characters with 1 << 29 extra already sum to 2^31, more than an int holds. A
        // wrapped sum would turn up with the wrong sign or far too small.
        EXPECT_TRUE(C.Wide ? Size.cx >= (1 << 29) : Size.cx <= -(1 << 29)) << Size.cx;
        std::vector<int> Dx(static_cast<std::size_t>(N));
        int Fit = -1;
        ASSERT_TRUE(GetTextExtentExPointA(DC, Text, N, 100, &Fit, Dx.data(), &Size));
        // Positions may stay equal once they reach a limit, but must never turn back; a step the
        // other way would mean that the sum wrapped.
        for (int I = 1; I < N; ++I)
            EXPECT_TRUE(C.Wide ? Dx[I] >= Dx[I - 1] : Dx[I] <= Dx[I - 1]) << I;
        EXPECT_EQ(Fit, C.Fit);
        TRect R{0, 0, 100, 40};
        DrawTextA(DC, Text, N, &R, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
        if (C.Extra > 0) {
            EXPECT_GE(R.Right, 1 << 29);
        }
        // Measuring has overwritten the rectangle. The calls that follow have no result to
        // compare; they have to get through the extreme widths and return.
        R = {0, 0, 100, 40};
        DrawTextA(DC, Text, N, &R, DT_WORDBREAK | DT_EXPANDTABS);
        TextOutA(DC, 2, 2, Text, N);
        TabbedTextOutA(DC, 2, 20, Text, N, 0, nullptr, 0);
        GetTabbedTextExtentA(DC, Text, N, 0, nullptr);
        // The reset after the last case matters, because the ExtTextOut below must see the given
        // advances without any extra.
        SetTextCharacterExtra(DC, 0);
        SetTextJustification(DC, 0, 0);
    }
    // Advances given with the text.
    const std::vector<INT> Dx(static_cast<std::size_t>(N), INT_MAX);
    Clear();
    ExtTextOutA(DC, 2, 2, 0, nullptr, Text, static_cast<UINT>(N), Dx.data());
    const TRect Drawn = Ink();
    EXPECT_LE(Drawn.Right, 2 + 5) << "nothing past the first character's cell";
}
