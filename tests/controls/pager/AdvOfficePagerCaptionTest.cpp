/*
 * Checks the helpers that trim, measure and draw tab captions and their images, without building a
 * pager. The tests work on the canvas of a small white bitmap, set to a known font, which the
 * fixture builds anew for each of them. Expected widths are measured on that same canvas instead
 * of being written as numbers. Results are read from the returned text, from the box that the
 * drawing routine fills in, or from single pixels.
 */
#include "controls/pager/AdvOfficePagerCaption.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/ImgList.h"

#include <gtest/gtest.h>

#include <memory>

using namespace AdvOfficePager;
using namespace AdvOfficePagerTypes;

namespace {

class PagerCaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The platform layer and GDI+ are started before the first bitmap is made and before any
        // helper draws or measures.
        InitPlatformOS();
        StartGdiplus();
        Bmp = std::make_unique<TBitmap>();
        Bmp->SetWidth(200);
        Bmp->SetHeight(40);
        Bmp->GetCanvas()->GetBrush()->SetColor(clWhite);
        Bmp->GetCanvas()->FillRect(TRect{0, 0, 200, 40});
        Bmp->GetCanvas()->GetFont()->SetName("Tahoma");
        Bmp->GetCanvas()->GetFont()->SetSize(8);
    }
    TCanvas* C() { return Bmp->GetCanvas(); }
    std::unique_ptr<TBitmap> Bmp;
};

TEST_F(PagerCaptionTest, TrimmingFitsTheTextToTheLength) {
    const AnsiString Text = "Sensitivity settings";
    // The cases derive their lengths from these two widths, so they keep their meaning if the
    // font's metrics differ.
    const Integer Full = C()->TextWidth(Text);
    const Integer Dots = C()->TextWidth("...");
    struct TCase {
        const char* Name;
        Integer Length;
        bool Ellipsis, NoTrim;
        TTabPosition Position;
        std::function<void(const AnsiString&)> Check;
    };
    const std::vector<TCase> Cases = {
        {"fits: unchanged even with an ellipsis", Full + 5, true, false, tpTop,
         [&](const AnsiString& R) { EXPECT_EQ(R, Text); }},
        {"no trimming asked", 10, true, true, tpTop, [&](const AnsiString& R) { EXPECT_EQ(R, Text); }},
        {"narrower than the dots: only the dots", Dots - 1, true, false, tpTop,
         [&](const AnsiString& R) { EXPECT_EQ(R, "..."); }},
        {"half: a shorter text with dots", Full / 2, true, false, tpTop,
         [&](const AnsiString& R) {
             // Stops the test before the subtraction below: size() is unsigned, so a shorter text
             // would wrap to a huge start position and make substr throw.
             ASSERT_GT(R.size(), 3u);
             EXPECT_EQ(R.substr(R.size() - 3), "...");
             EXPECT_EQ(Text.substr(0, R.size() - 3), R.substr(0, R.size() - 3));
             // Strictly less: the text, dots included, has to stay below the available length, not
             // just reach it.
             EXPECT_LT(C()->TextWidth(R), Full / 2);
         }},
        {"half without ellipsis: no suffix", Full / 2, false, false, tpTop,
         [&](const AnsiString& R) {
             EXPECT_LT(R.size(), Text.size());
             EXPECT_EQ(Text.substr(0, R.size()), R);
             EXPECT_LT(C()->TextWidth(R), Full / 2);
         }},
        {"side tabs measure the height", Full + 5, true, false, tpLeft,
         [&](const AnsiString& R) { EXPECT_EQ(R, "..."); }},
    };
    for (const TCase& Case : Cases) {
        // For side tabs the length is the rectangle's height (here 10).
        TRect R = Case.Position == tpLeft ? TRect{0, 0, Case.Length, 10} : TRect{0, 0, Case.Length, 30};
        // The side tab case is as wide as the case that fits, Full + 5, but its height of 10 is
        // what counts, so only the dots remain.
        Case.Check(
            TrimTextToFit(Text, R, false, Case.NoTrim, Case.Position, Case.Ellipsis, nullptr, C(), nullptr));
    }
    EXPECT_EQ(
        TrimWideTextToFit(u"Audio", TRect{0, 0, 500, 20}, false, false, tpTop, true, nullptr, C(), nullptr),
        u"Audio");
    // A caption padded with blanks fits where its letters do.
    const AnsiString Padded = "Print       ";
    const Integer Letters = C()->TextWidth("Print");
    // Makes sure that the padded text as a whole is too wide for the box; otherwise the check
    // below would pass without the blanks being left out of the measurement. The text must still
    // come back with its blanks.
    ASSERT_GT(C()->TextWidth(Padded), Letters + 2);
    EXPECT_EQ(Padded, TrimTextToFit(Padded, TRect{0, 0, Letters + 2, 30}, false, false, tpTop, true, nullptr,
                                    C(), nullptr));
}

TEST_F(PagerCaptionTest, WithoutAntiAliasTheCanvasFontMeasures) {
    // Size 30 against the canvas's 8: if the passed font were used for measuring, the box would be
    // clearly larger than the canvas's own text size.
    TFont Big;
    Big.SetName("Tahoma");
    Big.SetSize(30);
    TRect Box{};
    DrawTabCaption(C(), taLeftJustify, TRect{0, 0, 1000, 100}, "Expert", u"", &Big, false, false, aaNone,
                   tpTop, false, false, Box);
    EXPECT_EQ(Box.Right - Box.Left, C()->TextWidth("Expert"));
    EXPECT_EQ(Box.Bottom - Box.Top, C()->TextHeight("Expert"));
    // Nothing drawn without Draw.
    for (Integer X = 0; X < 200; ++X)
        ASSERT_EQ(C()->GetPixel(X, 20) & 0xFFFFFF, TColor(0xFFFFFF));
    // Four different values, so that a write to any edge of the box would show.
    TRect Untouched{1, 2, 3, 4};
    DrawTabCaption(C(), taLeftJustify, TRect{0, 0, 100, 20}, "", u"", &Big, true, true, aaNone, tpTop, false,
                   false, Untouched);
    EXPECT_EQ(Untouched, (TRect{1, 2, 3, 4})) << "no caption: nothing happens";
}

TEST_F(PagerCaptionTest, DrawingPutsTheTextThreePixelsIn) {
    C()->GetFont()->SetColor(0x000000);
    TRect Box{};
    DrawTabCaption(C(), taLeftJustify, TRect{10, 0, 190, 40}, "Wide", u"", nullptr, true, true, aaNone, tpTop,
                   false, false, Box);
    // The scan goes column by column from the left and stops at the first dark pixel. If nothing
    // was drawn, it stays -1 and fails the lower bound.
    Integer First = -1;
    for (Integer X = 0; X < 200 && First < 0; ++X)
        for (Integer Y = 0; Y < 40; ++Y)
            if ((C()->GetPixel(X, Y) & 0xFF) < 0x80) {
                First = X;
                break;
            }
    // The rectangle starts at 10 and the text 3 pixels further in, at 13; the two pixels above
    // that allow for blank space at the left of the first letter.
    EXPECT_GE(First, 13);
    EXPECT_LE(First, 15);
}

TEST_F(PagerCaptionTest, WideTextWidth) {
    EXPECT_EQ(WideTextWidth(C(), u""), 0);
    EXPECT_EQ(WideTextWidth(C(), u"Print"), C()->TextWidth("Print"));
}

TEST_F(PagerCaptionTest, ImageListImagesNeedAListAndAnIndex) {
    TImageList List(8, 8);
    TBitmap Red;
    Red.SetWidth(8);
    Red.SetHeight(8);
    Red.GetCanvas()->GetBrush()->SetColor(0x0000FF);
    Red.GetCanvas()->FillRect(TRect{0, 0, 8, 8});
    // In an image 8 pixels high, (0, 7) is the bottom left pixel. No mask is passed to Add, so
    // this pixel's colour decides what is transparent.
    Red.GetCanvas()->SetPixel(0, 7, 0x00FF00); // the key colour
    List.Add(&Red, nullptr);
    // An index of -1, a missing list and a missing canvas must each make the call return without
    // drawing; the canvas is still white afterwards.
    AdvOfficePager::DrawImageListImage(nullptr, C(), TPoint{4, 4}, &List, -1, true);
    AdvOfficePager::DrawImageListImage(nullptr, C(), TPoint{4, 4}, nullptr, 0, true);
    AdvOfficePager::DrawImageListImage(nullptr, nullptr, TPoint{4, 4}, &List, 0, true);
    EXPECT_EQ(C()->GetPixel(6, 6) & 0xFFFFFF, TColor(0xFFFFFF));
    AdvOfficePager::DrawImageListImage(nullptr, C(), TPoint{4, 4}, &List, 0, true);
    // Drawn at (4, 4), the image covers 4 to 11 both ways: (6, 6) shows its red pixel (2, 2),
    // while (4, 11) falls on its key pixel (0, 7) and keeps the white background.
    EXPECT_EQ(C()->GetPixel(6, 6) & 0xFFFFFF, TColor(0x0000FF));
    EXPECT_EQ(C()->GetPixel(4, 11) & 0xFFFFFF, TColor(0xFFFFFF)) << "the bottom-left colour is transparent";
}

// On this platform layer both queries have to answer false.
TEST_F(PagerCaptionTest, GlassTestsAreOffHere) {
    EXPECT_FALSE(IsComCtlVersion6());
    EXPECT_FALSE(IsDesktopCompositionOn());
}

} // namespace
