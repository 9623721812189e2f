/*
 * Checks how text is cut into rows, placed and painted, using both the row records and the pixels
 * of an off-screen surface. Fixed metrics make widths multiples of 5 and heights multiples of 10,
 * so expected values can be worked out by hand. InitTextParams turns flags and the font in the
 * device context into parameters, LayoutTextRows cuts the text with them, and PositionTextRows
 * gives those rows coordinates, so the calls must come in that order. DrawFormattedText is tested
 * as a single step, through its answer, its rectangle and its ink.
 */
#include "ui/editframework/cxDrawTextUtils.h"

#include "PainterTestSupport.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixed metrics: a 10-pixel font whose characters are 5 pixels wide and
// draw as solid boxes.
class cxDrawTextUtils : public ::testing::Test {
protected:
    // The metrics are fixed before the surface and font exist, and RequiredState makes the canvas
    // hold a handle with that font selected. DC is read last so that measuring uses the 10-pixel
    // font.
    void SetUp() override {
        SetFixedFontMetrics(true);
        Surface = std::make_unique<TPaintSurface>(120, 80);
        Surface->Canvas.GetCanvas()->GetFont()->SetHeight(-10);
        Surface->Canvas.GetCanvas()->GetFont()->SetColor(clBlack);
        Surface->Canvas.GetCanvas()->RequiredState(TCanvasState{csHandleValid, csFontValid});
        DC = Surface->Canvas.GetCanvas()->GetHandle();
    }
    void TearDown() override {
        Surface.reset();
        SetFixedFontMetrics(false);
    }
    // Refills the shared Params from the flags before laying out, so earlier settings do not leak
    // in. A row is a slice of the text, so its Length bounds the copy.
    std::vector<std::string> Layout(const AnsiString& Text, int Flags, TRect R, int MaxLineCount = 0,
                                    bool* Complete = nullptr, TcxTextRows* Out = nullptr) {
        InitTextParams(DC, Flags, Params);
        TcxTextRows Rows;
        int Count = 0;
        bool Done = LayoutTextRows(DC, Text, R, MaxLineCount, Count, Rows, Params);
        if (Complete) *Complete = Done;
        std::vector<std::string> Result;
        for (int I = 0; I < Count; ++I)
            Result.emplace_back(Rows[I].Text, Rows[I].Length);
        if (Out) *Out = Rows;
        return Result;
    }
    // Exact text black is required, so neither the background nor a coloured highlight counts as
    // ink.
    bool IsInk(int X, int Y) { return Surface->Pixel(X, Y) == TPaintSurface::Rgb(clBlack); }

    std::unique_ptr<TPaintSurface> Surface;
    HDC DC = nullptr;
    TcxTextParams Params;
};

using Rows = std::vector<std::string>;

TEST_F(cxDrawTextUtils, ParamsFollowFlagsAndFont) {
    InitTextParams(DC, CXTO_RIGHT | CXTO_BOTTOM | CXTO_END_ELLIPSIS | CXTO_SINGLELINE, Params);
    EXPECT_EQ(Params.LineHeight, 10);
    EXPECT_EQ(Params.RowHeight, 10);
    EXPECT_EQ(Params.EndEllipsisWidth, 15) << "three characters of 5 pixels";
    EXPECT_EQ(Params.HorzAlignment, CXTO_RIGHT);
    EXPECT_EQ(Params.VertAlignment, CXTO_BOTTOM);
    EXPECT_TRUE(Params.SingleLine);
    EXPECT_FALSE(Params.IsWordWrap());
    EXPECT_FALSE(Params.CharBreak) << "the machine's code page is single-byte";
    // The same Params object is filled a second time, so the ellipsis width dropping from 15 to 0
    // shows that old values are replaced, not merged.
    InitTextParams(DC, CXTO_JUSTIFY, Params);
    EXPECT_TRUE(Params.IsWordWrap()) << "justification wraps";
    EXPECT_EQ(Params.EndEllipsisWidth, 0);
}

TEST_F(cxDrawTextUtils, RowBreaking) {
    // Rows are compared with the blank or tab that ends them. Such a blank may hang over the edge:
    // at width 20, "efgh" already fills four 5-pixel cells, yet its blank stays on that row. At
    // width 30, "aa bb " fits exactly in six cells and "cc" wraps.
    const struct {
        const char* Text;
        int Flags;
        int Width;
        Rows Expected;
    } Cases[] = {
        // An over-wide word runs on to its next break.
        {"abcdefgh ij", CXTO_WORDBREAK, 20, {"abcdefgh ", "ij"}},
        // ...or is cut where it stops fitting, keeping at least one character.
        {"abcdefgh ij", CXTO_WORDBREAK | CXTO_CHARBREAK, 20, {"abcd", "efgh ", "ij"}},
        {"abc", CXTO_WORDBREAK | CXTO_CHARBREAK, 3, {"a", "b", "c"}},
        {"aa bb cc", CXTO_WORDBREAK, 30, {"aa bb ", "cc"}},
        {"aa\r\nbb\ncc", 0, 100, {"aa", "bb", "cc"}},
        {"aa\r\n\r\nbb", 0, 100, {"aa", "", "bb"}},
        // A tab is a break: the row wraps after it.
        {"aa\tbb", CXTO_WORDBREAK, 20, {"aa\t", "bb"}},
        {"aa\tbb", CXTO_WORDBREAK, 100, {"aa\tbb"}},
        // A single line keeps line breaks as characters.
        {"aa\r\nbb", CXTO_SINGLELINE, 100, {"aa\r\nbb"}},
        // Justification drops the blanks that end a row.
        {"aa bb   cc", CXTO_JUSTIFY, 35, {"aa bb", "cc"}},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Layout(C.Text, C.Flags, TRect{0, 0, C.Width, 80}), C.Expected) << C.Text << " " << C.Flags;
}

TEST_F(cxDrawTextUtils, JustificationGapsPerAlignment) {
    // Breaks holds the gaps to stretch in each row. Plain justification gives the last row 0 so
    // that it is not spread, and a row ended by a line break is treated the same way: "aa bb"
    // before the break gets 0. "ee" has no gap in either mode.
    const struct {
        const char* Text;
        int Flags;
        std::vector<int> Breaks;
    } Cases[] = {
        {"aa bb cc dd", CXTO_JUSTIFY, {1, 0}},
        {"aa bb cc dd", CXTO_JUSTIFY_ALL, {1, 1}},
        {"aa bb\r\ncc dd ee", CXTO_JUSTIFY, {0, 1, 0}},
        {"aa bb\r\ncc dd ee", CXTO_JUSTIFY_ALL, {1, 1, 0}},
    };
    for (const auto& C : Cases) {
        TcxTextRows Out;
        Rows R = Layout(C.Text, C.Flags, TRect{0, 0, 30, 80}, 0, nullptr, &Out);
        std::vector<int> Breaks;
        for (const auto& Row : Out)
            Breaks.push_back(Row.BreakCount);
        EXPECT_EQ(Breaks, C.Breaks) << C.Text << " " << C.Flags;
    }
}

TEST_F(cxDrawTextUtils, JustifiedLastRowReachesTheRightEdgeOnlyWhenAllRowsJustify) {
    for (int Align : {CXTO_JUSTIFY, CXTO_JUSTIFY_ALL}) {
        Surface->Clear();
        TRect R{0, 0, 30, 40};
        DrawFormattedText(DC, "aa bb cc dd", R, Align, 0, 0, 0, 0);
        // Second row "cc dd" is 25 wide; spread over 30 its last box ends at 29.
        EXPECT_EQ(IsInk(27, 15), Align == CXTO_JUSTIFY_ALL) << Align;
        EXPECT_TRUE(IsInk(27, 5)) << "the first row is justified in both: " << Align;
    }
}

TEST_F(cxDrawTextUtils, MaxLineCountCutsTheLayout) {
    bool Complete = true;
    // At width 5 each letter needs its own row, so a limit of 2 leaves "c" over and the call
    // returns false.
    EXPECT_EQ(Layout("a b c", CXTO_WORDBREAK | CXTO_CENTER_VERTICALLY, TRect{0, 0, 5, 80}, 2, &Complete),
              (Rows{"a ", "b "}));
    EXPECT_FALSE(Complete);
    EXPECT_EQ(Layout("a b", CXTO_WORDBREAK | CXTO_CENTER_VERTICALLY, TRect{0, 0, 5, 80}, 2, &Complete),
              (Rows{"a ", "b"}));
    EXPECT_TRUE(Complete) << "nothing left over";
    // Top-aligned text stops at the rectangle's height instead.
    EXPECT_EQ(Layout("a b c d", CXTO_WORDBREAK, TRect{0, 0, 5, 15}, 0, &Complete), (Rows{"a ", "b "}));
    // A height of 15 holds one and a half rows of 10. The half-visible second row is kept by
    // default and dropped when full rows are asked for.
    EXPECT_EQ(Layout("a b c d", CXTO_WORDBREAK | CXTO_FULL_ROWS, TRect{0, 0, 5, 15}), (Rows{"a "}));
}

TEST_F(cxDrawTextUtils, VerticalPlacement) {
    const struct {
        int Flags;
        const char* Text;
        // Two rows take 20 of the 50 pixels, so centring starts at (50 - 20) / 2 = 15 and bottom
        // alignment at 30. With four rows, 40 / 3 is 13 with 1 left over, hence steps of 14, 13
        // and 13.
        std::vector<int> Tops;
    } Cases[] = {
        {CXTO_TOP, "a\nb", {0, 10}},
        {CXTO_CENTER_VERTICALLY, "a\nb", {15, 25}},
        {CXTO_BOTTOM, "a\nb", {30, 40}},
        // Spread: 50 - 10 over two gaps.
        {CXTO_DISTRIBUTE_VERTICALLY, "a\nb\nc", {0, 20, 40}},
        // The remainder goes one pixel each to the first gaps: 50 - 10 = 40 over 3 gaps.
        {CXTO_DISTRIBUTE_VERTICALLY, "a\nb\nc\nd", {0, 14, 27, 40}},
        {CXTO_DISTRIBUTE_VERTICALLY, "a", {0}},
    };
    for (const auto& C : Cases) {
        TRect R{0, 0, 50, 50};
        InitTextParams(DC, C.Flags, Params);
        TcxTextRows Rows;
        int Count = 0;
        LayoutTextRows(DC, C.Text, R, 0, Count, Rows, Params);
        // Placement works on the rows just filled in, so it gets the same rectangle, parameters
        // and count as the layout.
        PositionTextRows(DC, R, Params, Count, Rows);
        std::vector<int> Tops;
        for (int I = 0; I < Count; ++I)
            Tops.push_back(Rows[I].Top);
        EXPECT_EQ(Tops, C.Tops) << C.Flags << " " << C.Text;
    }
}

TEST_F(cxDrawTextUtils, HorizontalPlacement) {
    const std::pair<int, int> Cases[] = {{CXTO_LEFT, 10},
                                         {CXTO_CENTER_HORIZONTALLY, 10 + (40 - 15) / 2},
                                         {CXTO_RIGHT, 50 - 15},
                                         {CXTO_JUSTIFY, 10}};
    for (auto [Flags, Left] : Cases) {
        TRect R{10, 0, 50, 50};
        InitTextParams(DC, Flags, Params);
        TcxTextRows Rows;
        int Count = 0;
        LayoutTextRows(DC, "abc", R, 0, Count, Rows, Params);
        PositionTextRows(DC, R, Params, Count, Rows);
        EXPECT_EQ(Rows[0].Left, Left) << Flags;
    }
    // A row wider than the rectangle never starts left of it with 0x40.
    TRect R{10, 0, 20, 50};
    // Six characters take 30 pixels in a width of 10. Right alignment alone would start at 20 - 30
    // = -10, and the flag holds the start at 10.
    InitTextParams(DC, CXTO_RIGHT | CXTO_NO_LEFT_EXCEED, Params);
    TcxTextRows Rows;
    int Count = 0;
    LayoutTextRows(DC, "abcdef", R, 0, Count, Rows, Params);
    PositionTextRows(DC, R, Params, Count, Rows);
    EXPECT_EQ(Rows[0].Left, 10);
}

TEST_F(cxDrawTextUtils, BottomAlignmentPutsTheLastRowsCharactersOnTheBottom) {
    Surface->Clear();
    TRect R{0, 0, 50, 50};
    DrawFormattedText(DC, "a", R, CXTO_BOTTOM, 0, 0, 0, 0);
    // The box runs from the cell's top + 1 to the baseline (ascent 8): rows 41..47.
    EXPECT_FALSE(IsInk(1, 40));
    EXPECT_TRUE(IsInk(1, 41));
    EXPECT_TRUE(IsInk(1, 47));
}

TEST_F(cxDrawTextUtils, CalcRectMeasures) {
    const struct {
        const char* Text;
        int Flags;
        // The rectangle is input and output, and its top left corner stays put. At width 20, "aa
        // bb" wraps into "aa " and "bb", giving a width of 15 with the blank included and a height
        // of 20, although the height came in as 0.
        TRect In, Out;
        int Answer;
    } Cases[] = {
        {"a", CXTO_SINGLELINE | CXTO_CALCRECT, {5, 5, 100, 100}, {5, 5, 10, 15}, 10},
        {"aa bb", CXTO_WORDBREAK | CXTO_CALCRECT, {0, 0, 20, 0}, {0, 0, 15, 20}, 20},
        {"aa bb", CXTO_WORDBREAK | CXTO_CALCRECT | CXTO_CALCROWCOUNT, {0, 0, 20, 0}, {0, 0, 15, 20}, 2},
    };
    for (const auto& C : Cases) {
        TRect R = C.In;
        EXPECT_EQ(DrawFormattedText(DC, C.Text, R, C.Flags, 0, 0, 0, 0), C.Answer) << C.Text;
        EXPECT_EQ(R, C.Out) << C.Text;
    }
    Surface->Clear();
    TRect R{0, 0, 100, 100};
    DrawFormattedText(DC, "abc", R, CXTO_CALCRECT | CXTO_SINGLELINE, 0, 0, 0, 0);
    EXPECT_FALSE(IsInk(1, 5)) << "measuring draws nothing";
}

TEST_F(cxDrawTextUtils, NothingToDraw) {
    TRect R{0, 0, 50, 50};
    EXPECT_EQ(DrawFormattedText(DC, "", R, 0, 0, 0, 0, 0), 0);
    TRect Empty{0, 0, 0, 50};
    EXPECT_EQ(DrawFormattedText(DC, "abc", Empty, 0, 0, 0, 0, 0), 0);
    // The last two arguments of 10 use up the whole width of 20, which leaves no room for text.
    TRect Indented{0, 0, 20, 50};
    EXPECT_EQ(DrawFormattedText(DC, "abc", Indented, 0, 0, 0, 0, 0, 0, 10, 10), 0);
}

TEST_F(cxDrawTextUtils, EndEllipsisCutsTheLastRow) {
    Surface->Clear();
    TRect R{0, 0, 30, 10};
    DrawFormattedText(DC, "abcdefghij", R, CXTO_SINGLELINE | CXTO_END_ELLIPSIS, 0, 0, 0, 0);
    // 30 - 15 for the ellipsis leaves three characters, then "..." from 15.
    for (int X : {1, 6, 11, 16, 21, 26})
        EXPECT_TRUE(IsInk(X, 5)) << X;
    // A seventh character would start at 30 and put ink in column 31, so this probe catches text
    // running past the right edge.
    EXPECT_FALSE(IsInk(31, 5));
    // Without the ellipsis the text is just clipped at the edge.
    Surface->Clear();
    DrawFormattedText(DC, "abcdefghij", R, CXTO_SINGLELINE, 0, 0, 0, 0);
    EXPECT_TRUE(IsInk(26, 5));
    EXPECT_FALSE(IsInk(31, 5));
}

TEST_F(cxDrawTextUtils, Highlight) {
    const TColor SelBk = clRed;
    const struct {
        // Positions count from 0. Start 1 with length 1 marks "b", whose cell is 5 to 9, so the
        // gap at column 9 changes colour while the one at column 4, after "a", does not.
        int SelStart, SelLength;
        bool Start, Middle, Past;
    } Cases[] = {
        {1, 1, false, true, false},
        {0, 100, true, true, false},  // a range past the end is shortened
        {10, 2, false, false, false}, // a start past the end highlights nothing
        {-1, 2, false, false, false},
    };
    for (const auto& C : Cases) {
        Surface->Clear();
        TRect R{0, 0, 100, 20};
        DrawFormattedText(DC, "abc", R, 0, C.SelStart, C.SelLength, ColorToRGB(SelBk), ColorToRGB(clWhite));
        // The highlight fills the whole band; the 1-pixel gap right of each box shows it.
        EXPECT_EQ(Surface->Pixel(4, 5) == TPaintSurface::Rgb(SelBk), C.Start) << C.SelStart;
        EXPECT_EQ(Surface->Pixel(9, 5) == TPaintSurface::Rgb(SelBk), C.Middle) << C.SelStart;
        EXPECT_NE(Surface->Pixel(16, 5), TPaintSurface::Rgb(SelBk)) << C.SelStart;
    }
}

TEST_F(cxDrawTextUtils, DoubleByteCharactersAreNeverSplit) {
    // Four double-byte characters in a 15-pixel row that breaks inside words.
    const AnsiString Text = "\x82\xA0\x82\xA2\x82\xA4\x82\xA6";
    for (UINT CodePage : {932u, 1252u}) {
        InitTextParams(DC, CXTO_WORDBREAK, Params);
        // InitTextParams has already set up the machine's own code page, so the one under test
        // must be applied after it.
        SetTextParamsCodePage(Params, CodePage);
        EXPECT_EQ(Params.CharBreak, CodePage == 932) << "a far-east code page breaks inside words";
        // Forced on for both code pages, because the single-byte text has no break of its own and
        // would otherwise stay on one row.
        Params.CharBreak = true;
        TcxTextRows Rows;
        int Count = 0;
        // Each byte is 5 pixels wide, so three fit. Under 932 the third byte opens a new pair and
        // the row ends after two; under 1252 each byte is a character, which gives 3, 3 and 2.
        LayoutTextRows(DC, Text, TRect{0, 0, 15, 100}, 0, Count, Rows, Params);
        std::vector<int> Lengths;
        for (int I = 0; I < Count; ++I)
            Lengths.push_back(Rows[I].Length);
        if (CodePage == 932)
            EXPECT_EQ(Lengths, (std::vector<int>{2, 2, 2, 2}));
        else
            EXPECT_EQ(Lengths, (std::vector<int>{3, 3, 2}));
    }
}

TEST_F(cxDrawTextUtils, SmallHelpers) {
    TcxTextRows Rows(3);
    Rows[0].Width = 4;
    Rows[1].Width = 9;
    Rows[2].Width = 20;
    EXPECT_EQ(GetTextRowsWidth(Rows, 2), 9);
    EXPECT_EQ(GetTextRowsWidth(Rows, 0), 0);
    TRect R{10, 0, 50, 10};
    ShrinkRectHorz(R, 2, 3);
    EXPECT_EQ(R, (TRect{12, 0, 47, 10}));
    ExpandRectHorz(R, 2, 3);
    EXPECT_EQ(R, (TRect{10, 0, 50, 10}));
    TcxTextParams P;
    P.CalcRect = true;
    EXPECT_TRUE(HasTextArea(P, TRect{0, 0, 5, 0})) << "measuring needs a width only";
    P.CalcRect = false;
    EXPECT_FALSE(HasTextArea(P, TRect{0, 0, 5, 0}));
    // The clip is saved, narrowed and put back.
    HRGN Saved = SaveClipAndIntersect(DC, TRect{0, 0, 5, 5});
    EXPECT_EQ(Saved, nullptr) << "no clip before";
    RECT Box{};
    GetClipBox(DC, &Box);
    EXPECT_EQ(Box.right, 5);
    // A null saved region stands for no clip, so restoring it must remove the narrowed one. The
    // clip box then spans the surface's 120 pixels again.
    RestoreSavedClip(DC, Saved);
    GetClipBox(DC, &Box);
    EXPECT_EQ(Box.right, 120);
}

} // namespace
