/*
 * Checks font family lookup, text measuring and text drawing with one 10-point Arial font on a 200
 * by 60 canvas. Measuring tests compare boxes and line counts with those of a single word measured
 * in the same run, so they don't depend on exact font metrics. Drawing tests scan the canvas for
 * pixels that are no longer white and judge the extent of the ink.
 */
#include "GdiPlusTestSupport.h"

namespace {

class TGdiPlusText : public TGpCanvas {
protected:
    // The base class goes first because it starts the module that the font calls need. Its default
    // canvas is then replaced by a wider one.
    void SetUp() override {
        TGpCanvas::SetUp();
        Make(200, 60);
        ASSERT_EQ(GdipCreateFontFamilyFromName(u"Arial", nullptr, &Family), GpStatus::Ok);
        ASSERT_EQ(GdipCreateFont(Family, 10, FontStyleRegular, UnitPoint, &Font), GpStatus::Ok);
    }
    void TearDown() override {
        // The font objects have to go before the base class shuts the module down.
        GdipDeleteFont(Font);
        GdipDeleteFontFamily(Family);
        TGpCanvas::TearDown();
    }
    // Builds a new string format for each call, so flags, prefix mode and trimming never carry
    // over from one measurement to the next. The length -1 means the text ends at its null
    // character, and Lines may stay null when the count is not wanted.
    GpRectF Measure(const char16_t* Text, GpRectF Layout, Integer Flags = 0,
                    Integer Prefix = HotkeyPrefixNone, Integer* Lines = nullptr,
                    GpStringTrimming Trimming = StringTrimmingNone) {
        GpStringFormat* F = nullptr;
        GdipCreateStringFormat(Flags, 0, &F);
        GdipSetStringFormatHotkeyPrefix(F, Prefix);
        GdipSetStringFormatTrimming(F, Trimming);
        GpRectF Box{};
        EXPECT_EQ(GdipMeasureString(Graphics(), Text, -1, Font, &Layout, F, &Box, nullptr, Lines),
                  GpStatus::Ok);
        GdipDeleteStringFormat(F);
        return Box;
    }
    GpFontFamily* Family = nullptr;
    GpFont* Font = nullptr;
};

TEST_F(TGdiPlusText, FamiliesResolveOrReportNotFound) {
    struct TCase {
        const char16_t* Name;
        GpStatus Status;
    };
    for (TCase C : {TCase{u"Tahoma", GpStatus::Ok}, TCase{u"Liberation Sans", GpStatus::Ok},
                    TCase{u"No Such Face 123", GpStatus::FontFamilyNotFound},
                    TCase{u"", GpStatus::FontFamilyNotFound}}) {
        GpFontFamily* F = nullptr;
        EXPECT_EQ(GdipCreateFontFamilyFromName(C.Name, nullptr, &F), C.Status);
        // The out pointer must agree with the status: it stays null when the family is not found.
        EXPECT_EQ(F != nullptr, C.Status == GpStatus::Ok);
        if (F) GdipDeleteFontFamily(F);
    }
}

TEST_F(TGdiPlusText, LineBreaksWrappingAndPrefixesShapeTheMeasure) {
    // Large enough that only explicit line breaks can split the short texts measured in it.
    GpRectF Wide{0, 0, 4096, 4096};
    Integer Lines = 0;
    GpRectF One = Measure(u"Backup", Wide, 0, HotkeyPrefixNone, &Lines);
    EXPECT_EQ(Lines, 1);
    EXPECT_GT(One.Width, 20);
    GpRectF Two = Measure(u"Back\n\rup", Wide, 0, HotkeyPrefixNone, &Lines);
    EXPECT_EQ(Lines, 2) << "LF CR is one break";
    EXPECT_NEAR(Two.Height, 2 * One.Height, 0.5);
    // CR LF is one break and the second LF another, which leaves an empty line in the middle and
    // gives three.
    Measure(u"Back\r\n\nup", Wide, 0, HotkeyPrefixNone, &Lines);
    EXPECT_EQ(Lines, 3);
    GpRectF Wrapped =
        Measure(u"Backup and Restore", GpRectF{0, 0, One.Width + 2, 4096}, 0, HotkeyPrefixNone, &Lines);
    EXPECT_GE(Lines, 2);
    EXPECT_LE(Wrapped.Width, One.Width + 2);
    // The same narrow box as before, so the single line is due to the flag alone.
    Measure(u"Backup and Restore", GpRectF{0, 0, One.Width + 2, 4096}, StringFormatFlagsNoWrap,
            HotkeyPrefixNone, &Lines);
    EXPECT_EQ(Lines, 1);
    // In this mode the ampersand marks the next letter and takes no width of its own.
    GpRectF Prefixed = Measure(u"&Backup", Wide, 0, HotkeyPrefixShow);
    EXPECT_FLOAT_EQ(Prefixed.Width, One.Width);
    GpRectF Trimmed = Measure(u"Backup and Restore", GpRectF{0, 0, One.Width, 4096}, StringFormatFlagsNoWrap,
                              HotkeyPrefixNone, nullptr, StringTrimmingEllipsisCharacter);
    EXPECT_LE(Trimmed.Width, One.Width);
}

// Blanks where a line breaks hang past its end: a caption ending in blanks
// narrower than its blanks stays one line, and a wrapped line's successor
// does not start with the blanks of the break.
TEST_F(TGdiPlusText, BlanksAtABreakHangPastTheLine) {
    GpRectF Wide{0, 0, 4096, 4096};
    Integer Lines = 0;
    const GpRectF Word = Measure(u"Print", Wide, 0, HotkeyPrefixNone, &Lines);
    // Unwrapped, the blanks take their room.
    const GpRectF Blanks = Measure(u"Print       ", Wide, StringFormatFlagsNoWrap, HotkeyPrefixNone, &Lines);
    // The boxes below leave 6 units beyond the word. Blanks wider than 10 would overflow them if
    // they counted, so the cases really test hanging blanks.
    ASSERT_GT(Blanks.Width, Word.Width + 10);
    struct TCase {
        const char16_t* Text;
        Integer Lines;
    };
    // The first text keeps its trailing blanks on its only line. In the second the blanks vanish
    // at the break, and in the third the line breaks between the words while the last blanks hang.
    // The width must stay that of one word each time.
    for (TCase C : {TCase{u"Print       ", 1}, TCase{u"Print       Print", 2}, TCase{u"Print Print   ", 2}}) {
        const GpRectF Box = Measure(C.Text, GpRectF{0, 0, Word.Width + 6, 4096}, 0, HotkeyPrefixNone, &Lines);
        EXPECT_EQ(Lines, C.Lines) << std::string(C.Text, C.Text + 5);
        EXPECT_NEAR(Box.Height, C.Lines * Word.Height, 0.5);
        EXPECT_LE(Box.Width, Word.Width + 0.5);
    }
}

TEST_F(TGdiPlusText, CentredTextStaysInsideItsRectangle) {
    GpBrush* Black = nullptr;
    GdipCreateSolidFill(0xFF000000, &Black);
    GpStringFormat* F = nullptr;
    GdipCreateStringFormat(0, 0, &F);
    GdipSetStringFormatAlign(F, StringAlignmentCenter);
    GdipSetStringFormatLineAlign(F, StringAlignmentCenter);
    GpRectF R{50, 10, 100, 40};
    ASSERT_EQ(GdipDrawString(Graphics(), u"Modes", -1, Font, &R, F, Black), GpStatus::Ok);
    // Left and Right start at opposite ends, so the first inked pixel sets both.
    int Inked = 0, Left = 200, Right = 0;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            if (Pixel(X, Y) != 0xFFFFFF) {
                ++Inked;
                EXPECT_TRUE(X >= 50 && X < 150 && Y >= 10 && Y < 50) << X << "," << Y;
                Left = std::min(Left, X), Right = std::max(Right, X);
            }
    EXPECT_GT(Inked, 20);
    // The rectangle runs from 50 to 150, so its middle is 100. The tolerance leaves room for
    // uneven space at the sides of the glyphs.
    EXPECT_NEAR((Left + Right) / 2.0, 100, 3) << "centred";
    GdipDeleteStringFormat(F);
    GdipDeleteBrush(Black);
}

TEST_F(TGdiPlusText, VerticalTextRunsDownItsRectangle) {
    GpBrush* Black = nullptr;
    GdipCreateSolidFill(0xFF000000, &Black);
    struct TCase {
        Integer Flags;
        bool Taller;
    };
    for (TCase C : {TCase{0, false}, TCase{StringFormatFlagsDirectionVertical, true}}) {
        // Wipes the ink of the previous case; Graphics() then makes a new object for the new
        // canvas. The brush is not tied to a canvas and serves both rounds.
        Make(Width, Height);
        GpStringFormat* F = nullptr;
        GdipCreateStringFormat(C.Flags, 0, &F);
        GpRectF R{10, 5, 150, 50};
        ASSERT_EQ(GdipDrawString(Graphics(), u"Modes", -1, Font, &R, F, Black), GpStatus::Ok);
        // With no ink at all Right stays -1 and Left stays at Width, which the assertion after the
        // scan catches.
        int Left = Width, Right = -1, Top = Height, Bottom = -1;
        for (int Y = 0; Y < Height; ++Y)
            for (int X = 0; X < Width; ++X)
                if (Pixel(X, Y) != 0xFFFFFF) {
                    Left = std::min(Left, X), Right = std::max(Right, X);
                    Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
                }
        ASSERT_GE(Right, Left) << C.Flags;
        // The same word must leave ink wider than tall without the flag and taller than wide with
        // it.
        EXPECT_EQ(Bottom - Top > Right - Left, C.Taller) << C.Flags;
        GdipDeleteStringFormat(F);
    }
    GdipDeleteBrush(Black);
}

} // namespace
