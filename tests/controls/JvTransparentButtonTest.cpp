/*
 * Tests a button that can be see-through, flat, latched in a group and fitted with glyphs from a
 * bitmap or from image lists. Some tests read the generated image list and the chosen glyph index,
 * others read pixels from the form after simulated mouse input. Bitmap glyphs give the strip's
 * images followed by a grey and a disabled one, whereas image lists give five fixed slots. Hover
 * and press state stay with the button between steps, so loops release the mouse and move it away
 * before the next case.
 */
#include "controls/JvTransparentButton.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/VclInputSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor Back = 0x00FF00FF; // the glyphs' transparent corner colour

// A strip of N square images of Size pixels: image k is filled with
// Colors[k], except for its bottom-left pixel (the transparent colour).
TBitmap* MakeStrip(int N, int Size, const std::vector<TColor>& Colors) {
    // The caller frees the returned bitmap.
    auto* B = new TBitmap(N * Size, Size);
    TCanvas* C = B->GetCanvas();
    for (int K = 0; K < N; ++K) {
        // The index wraps round, so a single colour fills every image of the strip. Colors must
        // not be empty, as the remainder by its size would divide by zero.
        C->GetBrush()->SetColor(Colors[static_cast<std::size_t>(K) % Colors.size()]);
        C->FillRect(TRect{K * Size, 0, (K + 1) * Size, Size});
        // Painted after the fill, which would otherwise cover it. The row is Size - 1 because y
        // grows downwards.
        C->SetPixel(K * Size, Size - 1, Back);
    }
    return B;
}

class JvTransparentButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        // Blue is the colour that shows wherever a transparent button lets the form through, and
        // the expected pixels below rely on it.
        Form->SetColor(clBlue);
        Form->Show();
    }
    void TearDown() override {
        // Takes along the buttons that the form owns, while their window still exists.
        Form->Free();
        // The application's hidden window (the hint timer's) dies with the
        // window system, so the application goes too.
        DoneApplication();
        TestResetWindowSystem();
    }
    TJvTransparentButton* NewButton(int Left, int Top, int W, int H) {
        // The form is the owner, so a test may free the button early or leave it to TearDown.
        auto* B = new TJvTransparentButton(Form);
        B->SetParent(Form);
        B->SetBounds(Left, Top, W, H);
        return B;
    }
    static void Move(TControl* C, int X, int Y) {
        // The point is relative to the control but may lie outside it, which is how the tests
        // leave a button: Move(B, 250, 180) ends beyond its edge.
        const TPoint P = C->ClientToScreen(TPoint{X, Y});
        TestMouseMove(P.x, P.y);
        TestPumpMessages();
    }
    static void Press(TControl* C, bool Down, int X, int Y) {
        // Sends only the button event. Where hovering matters, Move has to come first.
        const TPoint P = C->ClientToScreen(TPoint{X, Y});
        TestMouseButton(true, Down, P.x, P.y);
        TestPumpMessages();
    }
    // The colour at a point of the button, as the form shows it.
    COLORREF Pixel(TControl* C, int X, int Y) {
        TestPumpMessages();
        return TestWindowPixel(Form->GetHandle(), C->GetLeft() + X, C->GetTop() + Y);
    }
    // The box of pixels that differ from Background (empty: Right < Left).
    TRect InkBox(TControl* C, COLORREF Background) {
        TestPumpMessages();
        // The start values are beyond any pixel on the wrong side, so the first differing pixel
        // sets all four edges. Right and Bottom are exclusive: a single pixel at (5, 7) gives (5,
        // 7, 6, 8), and no difference at all leaves Right at -1.
        TRect R{1 << 20, 1 << 20, -1, -1};
        for (int Y = 0; Y < C->GetHeight(); ++Y)
            for (int X = 0; X < C->GetWidth(); ++X)
                if (TestWindowPixel(Form->GetHandle(), C->GetLeft() + X, C->GetTop() + Y) != Background) {
                    R.Left = std::min(R.Left, X);
                    R.Top = std::min(R.Top, Y);
                    R.Right = std::max(R.Right, X + 1);
                    R.Bottom = std::max(R.Bottom, Y + 1);
                }
        return R;
    }

    TForm* Form = nullptr;
};

// Turns a system colour such as clBtnShadow into the actual value that a pixel has.
COLORREF Sys(TColor C) {
    return ColorToRGB(C);
}

} // namespace

TEST_F(JvTransparentButtonTest, ConstructionDefaults) {
    // Has neither owner nor parent, so it shows the constructor's values alone and must be freed
    // by the test.
    auto* B = new TJvTransparentButton(nullptr);
    EXPECT_TRUE(B->GetAutoGray());
    EXPECT_TRUE(B->GetShowPressed());
    EXPECT_EQ(1u, B->GetBorderWidth());
    EXPECT_TRUE(B->GetTransparent());
    EXPECT_FALSE(B->GetFlat()); // follows Transparent only once it is set
    EXPECT_EQ(1, B->GetPressOffset());
    EXPECT_EQ(2, B->GetSpacing());
    EXPECT_EQ(ttaCenter, B->GetTextAlign());
    EXPECT_FALSE(B->GetWordWrap());
    EXPECT_EQ(fsExplorer, B->GetFrameStyle());
    EXPECT_EQ(1, B->GetNumGlyphs());
    EXPECT_TRUE(B->GetGlyph()->GetEmpty());
    EXPECT_EQ(0, B->GetGlyphCount());
    // Flat is recomputed when the style or transparency changes: fsNone with Transparent gives a
    // flat button, and making it opaque ends that.
    B->SetFrameStyle(fsNone);
    EXPECT_TRUE(B->GetFlat());
    B->SetTransparent(false);
    EXPECT_FALSE(B->GetFlat());
    // A button can stay down only as a member of a group, so with group index 0 the request has no
    // effect.
    B->SetDown(true); // no group
    EXPECT_FALSE(B->GetDown());
    // Published for streaming.
    for (const char* Name : {"FrameStyle", "Glyph", "NumGlyphs", "TextAlign", "Transparent", "HotTrackFont",
                             "GroupIndex", "Down", "AllowAllUp", "AutoGray", "OnMouseEnter"})
        EXPECT_TRUE(IsPublishedProp(B, Name)) << Name;
    B->Free();
}

TEST_F(JvTransparentButtonTest, GlyphStripSetsNumGlyphs) {
    // Before is the count set by hand and After the one in force once the strip is assigned.
    struct Case {
        int Width, Height, Before, After;
    };
    // A width that is a whole multiple of the height sets the count: 64 by 16 gives 4. Five images
    // are too many and give 1. A width of 50 is no multiple of 16, so the count of 2 stays and
    // each image is 25 wide.
    const Case Cases[] = {{64, 16, 1, 4}, {80, 16, 2, 1}, {50, 16, 2, 2}, {32, 16, 1, 2}, {16, 16, 3, 1}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Width << "x" << C.Height);
        auto* B = new TJvTransparentButton(nullptr);
        B->SetNumGlyphs(C.Before);
        auto* G = new TBitmap(C.Width, C.Height);
        B->SetGlyph(G);
        // The button goes on working after the bitmap is freed, so it does not depend on the
        // caller's copy.
        G->Free();
        EXPECT_EQ(C.After, B->GetNumGlyphs());
        // The strip's images, then grey and disabled.
        ASSERT_EQ(C.After + 2, B->GetGlyphCount());
        EXPECT_EQ(C.Width / C.After, B->GetGlyphList()->GetWidth());
        EXPECT_EQ(C.Height, B->GetGlyphList()->GetHeight());
        B->Free();
    }
}

TEST_F(JvTransparentButtonTest, GlyphPartsGreyAndDisabledImages) {
    auto* B = new TJvTransparentButton(nullptr);
    // Two 8 x 8 images: the first a black 2 x 2 square at (3, 3) and a red
    // pixel at (1, 1) on the transparent colour, the second all lime.
    TBitmap* Strip = MakeStrip(2, 8, {Back, clLime});
    TCanvas* C = Strip->GetCanvas();
    // Draws into the first image only. Its ground is the transparent colour, so just the square
    // and the one pixel count as figure.
    C->GetBrush()->SetColor(clBlack);
    C->FillRect(TRect{3, 3, 5, 5});
    C->SetPixel(1, 1, clRed);
    B->SetGlyph(Strip);
    Strip->Free();
    // Two images from the strip, then the grey one at index 2 and the disabled one at index 3,
    // both made from the first image.
    ASSERT_EQ(4, B->GetGlyphCount());
    TImageList* L = B->GetGlyphList();
    // Pixel values have red in the lowest byte, so 0x0000FF is red and 0x00FF00 is lime.
    EXPECT_EQ(0x0000FFu, L->PixelAt(0, 1, 1));
    EXPECT_EQ(0x00FF00u, L->PixelAt(1, 1, 1));
    // Each image keeps its own transparent colour, its bottom-left pixel.
    struct Tr {
        int Image, X, Y;
        bool Transparent;
    };
    // Image 1 is lime all over, so its one transparent pixel is the bottom-left corner. The grey
    // image keeps the mask of image 0. In the disabled image the highlight at (2, 2) is opaque as
    // well, although image 0 is transparent there.
    const Tr Transparency[] = {{0, 0, 0, true},  {0, 1, 1, false}, {0, 3, 3, false}, {1, 0, 7, true},
                               {1, 1, 7, false}, {2, 0, 0, true},  {2, 1, 1, false}, {3, 6, 6, true},
                               {3, 3, 3, false}, {3, 2, 2, false}};
    for (const Tr& T : Transparency)
        EXPECT_EQ(T.Transparent, L->TransparentAt(T.Image, T.X, T.Y)) << T.Image << ":" << T.X << "," << T.Y;
    // Grey: (11 R + 59 G + 30 B) div 100 of the colour value.
    EXPECT_EQ(RGB(28, 28, 28), L->PixelAt(2, 1, 1));
    // The red pixel above gives 11 * 255 div 100 = 28 for all three channels; black stays 0.
    EXPECT_EQ(RGB(0, 0, 0), L->PixelAt(2, 3, 3));
    // Disabled: the figure (everything but white and the top-left colour) in
    // shadow, its highlight one pixel down and right, the rest button face.
    struct Px {
        int X, Y;
        TColor Expected;
    };
    // The red pixel at (1, 1) throws its highlight onto (2, 2). At (4, 4) the figure and the
    // highlight of (3, 3) meet and the shadow colour wins, while (5, 5) and (5, 4) lie outside the
    // square and show the highlight.
    const Px Pixels[] = {{1, 1, clBtnShadow}, {2, 2, clBtnHighlight}, {3, 3, clBtnShadow},
                         {4, 4, clBtnShadow}, {5, 5, clBtnHighlight}, {5, 4, clBtnHighlight}};
    for (const Px& P : Pixels)
        EXPECT_EQ(Sys(P.Expected), L->PixelAt(3, P.X, P.Y)) << P.X << "," << P.Y;
    B->Free();
}

TEST_F(JvTransparentButtonTest, GlyphIndexByStateAndCount) {
    // With N images in the strip, index N is the grey image and N + 1 the disabled one. Disabled
    // uses the strip's second image when there is one, so two and three images give 1, while a
    // single image falls back to the made one at 2.
    struct Case {
        const char* Name;
        int NumGlyphs;
        TJvFrameStyle Style;
        bool Transparent, Enabled, Hover, Press;
        int Expected;
    };
    // fsNone + opaque is not flat (no grey); fsExplorer and flat buttons are.
    const Case Cases[] = {
        {"one, normal", 1, fsNone, false, true, false, false, 0},
        {"one, disabled", 1, fsNone, false, false, false, false, 2},
        {"two, disabled", 2, fsNone, false, false, false, false, 1},
        {"four, pressed", 4, fsNone, false, true, true, true, 2},
        {"three, disabled", 3, fsNone, false, false, false, false, 1},
        {"four, hover", 4, fsNone, false, true, true, false, 0},
        {"flat, not hovered: grey", 1, fsNone, true, true, false, false, 1},
        {"flat, hovered: colour", 1, fsNone, true, true, true, false, 0},
        {"explorer, not hovered: grey", 4, fsExplorer, false, true, false, false, 4},
        {"flat and disabled: disabled image", 1, fsNone, true, false, false, false, 2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new button for each case, so neither the glyph count nor the Flat state carries over.
        TJvTransparentButton* B = NewButton(10, 10, 40, 40);
        TBitmap* Strip = MakeStrip(C.NumGlyphs, 16, {clRed});
        B->SetGlyph(Strip);
        Strip->Free();
        B->SetFrameStyle(C.Style);
        B->SetTransparent(!C.Transparent); // force the Flat update, then the wanted value
        B->SetTransparent(C.Transparent);
        // Hover comes before the press, and disabling comes last, since a disabled button would
        // not take the mouse input.
        if (C.Hover) Move(B, 20, 20);
        if (C.Press) Press(B, true, 20, 20);
        B->SetEnabled(C.Enabled);
        EXPECT_EQ(C.Expected, B->GlyphIndex());
        // The release and the move away end the mouse state before the button is freed; the next
        // button takes the same place.
        if (C.Press) Press(B, false, 20, 20);
        Move(B, 250, 180);
        B->Free();
    }
}

TEST_F(JvTransparentButtonTest, GlyphAndCaptionOrigins) {
    // A 100 x 60 button, spacing 2, a 16 x 16 glyph, a 30 x 10 caption.
    struct Case {
        TJvTextAlign Align;
        TPoint Glyph, Caption;
    };
    // For ttaTopLeft the glyph is centred across, (100 - 16) div 2 = 42, and sits 2 above the
    // bottom edge, 60 - 16 - 2 = 42. The caption starts 2 from the left and ends 2 above the
    // glyph, 42 - 2 - 10 = 30. For ttaRight the glyph is at the left edge and the caption ends 2
    // before the right one, 100 - 30 - 2 = 68.
    const Case Cases[] = {
        {ttaTopLeft, {42, 42}, {2, 30}},     {ttaTop, {42, 42}, {35, 30}},
        {ttaTopRight, {42, 42}, {68, 30}},   {ttaRight, {2, 22}, {68, 25}},
        {ttaBottomRight, {42, 2}, {68, 20}}, {ttaBottom, {42, 2}, {35, 20}},
        {ttaBottomLeft, {42, 2}, {2, 20}},   {ttaLeft, {82, 22}, {2, 25}},
        {ttaCenter, {42, 22}, {35, 25}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Align);
        const TPoint G = GlyphOrigin(C.Align, 100, 60, 2, 16, 16);
        EXPECT_EQ(C.Glyph.x, G.x);
        EXPECT_EQ(C.Glyph.y, G.y);
        // The caption is placed from the glyph's rectangle, so the glyph's origin has to be worked
        // out first.
        const TPoint T = CaptionOrigin(C.Align, 100, 60, 2, TRect{G.x, G.y, G.x + 16, G.y + 16}, 30, 10);
        EXPECT_EQ(C.Caption.x, T.x);
        EXPECT_EQ(C.Caption.y, T.y);
    }
    // Divisions round toward zero: an odd text in an odd button.
    const TPoint T = CaptionOrigin(ttaCenter, 27, 27, 2, TRect{13, 13, 13, 13}, 7, 5);
    // Half of 27 is 13 and half of the width 7 is 3, so the text starts at 10. The height 5 gives
    // 13 - 2 = 11. The empty rectangle stands for a button without a glyph.
    EXPECT_EQ(13 - 3, T.x);
    EXPECT_EQ(13 - 2, T.y);
}

TEST_F(JvTransparentButtonTest, WindowButtonPaintsOnlyItsGlyph) {
    // As the sound button: fsNone, transparent, a glyph, grey until hovered.
    TJvTransparentButton* B = NewButton(20, 20, 27, 27);
    // With no frame, no border and a transparent face, pixels outside the glyph must show the blue
    // form.
    B->SetFrameStyle(fsNone);
    B->SetBorderWidth(0);
    B->SetHotTrack(true);
    TBitmap* Strip = MakeStrip(1, 15, {clRed});
    B->SetGlyph(Strip);
    Strip->Free();
    // The glyph sits at (27 - 15) div 2 = 6.
    const COLORREF GreyRed = RGB(28, 28, 28);
    // At6 and At20 are the left and right edge columns of the glyph; Corner and Face lie outside
    // it.
    struct Step {
        const char* Name;
        int Action; // 0 none, 1 hover, 2 press, 3 release and leave
        COLORREF At6, At20, Corner, Face;
    };
    // The steps build on each other: the press needs the hover before it, and the last one undoes
    // both. The glyph covers columns 6 to 20. Pressed, it covers 7 to 21, so column 6 turns blue
    // while column 20 is still red.
    const Step Steps[] = {
        {"idle: grey", 0, GreyRed, GreyRed, Sys(clBlue), Sys(clBlue)},
        {"hovered: colour", 1, 0x0000FF, 0x0000FF, Sys(clBlue), Sys(clBlue)},
        // Pressed: one pixel right and down, so column 6 shows the form.
        {"pressed: shifted", 2, Sys(clBlue), 0x0000FF, Sys(clBlue), Sys(clBlue)},
        {"left: grey again", 3, GreyRed, GreyRed, Sys(clBlue), Sys(clBlue)},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Name);
        if (S.Action == 1) Move(B, 10, 10);
        if (S.Action == 2) Press(B, true, 10, 10);
        // The release comes before the move, so that the button does not keep the mouse while the
        // pointer leaves.
        if (S.Action == 3) {
            Press(B, false, 10, 10);
            Move(B, 200, 150);
        }
        EXPECT_EQ(S.At6, Pixel(B, 6, 10));
        EXPECT_EQ(S.At20, Pixel(B, 20, 20));
        EXPECT_EQ(S.Corner, Pixel(B, 0, 0));
        EXPECT_EQ(S.Face, Pixel(B, 3, 24));
    }
    // The glyph's own transparent corner lets the form through.
    EXPECT_EQ(Sys(clBlue), Pixel(B, 6, 6 + 14));
}

TEST_F(JvTransparentButtonTest, TabButtonFillsItsFaceAndPlacesItsCaption) {
    TJvTransparentButton* B = NewButton(10, 30, 120, 24);
    // An opaque fsNone button is not flat and has no frame, so the face colour reaches the
    // outermost pixels.
    B->SetFrameStyle(fsIndent); // set, then the tab setting
    B->SetFrameStyle(fsNone);
    B->SetTransparent(false);
    B->SetTextAlign(ttaLeft);
    B->SetBorderWidth(0);
    B->SetColor(0x515151);
    B->GetFont()->SetColor(clWhite);
    B->SetHotTrack(true);
    // The hot-track font has the same colour as the normal one, so hovering shows up only as the
    // underline.
    B->GetHotTrackFont()->SetColor(clWhite);
    B->GetHotTrackFont()->SetStyle(TFontStyles{fsUnderline});
    B->SetCaption(" Patterns ");
    EXPECT_EQ(0x515151u, Pixel(B, 0, 0)); // face filled, no frame at run time
    EXPECT_EQ(0x515151u, Pixel(B, 119, 23));
    // The face is a single colour, so what differs from it is the caption's ink.
    const TRect Idle = InkBox(B, 0x515151);
    // Without this check an empty box would give meaningless values to the comparisons that
    // follow.
    ASSERT_GE(Idle.Right, Idle.Left);
    EXPECT_GE(Idle.Left, 2); // starts Spacing pixels from the left (the blank adds more)
    EXPECT_LT(Idle.Left, 12);
    const int MidIdle = (Idle.Top + Idle.Bottom) / 2;
    // Half of the height of 24, with some tolerance because the ink's height depends on the
    // letters and on the font.
    EXPECT_NEAR(12, MidIdle, 3); // vertically centred
    Move(B, 50, 10);
    const TRect Hover = InkBox(B, 0x515151);
    EXPECT_GT(Hover.Bottom, Idle.Bottom - 1); // the underline reaches at least as low
    Press(B, true, 50, 10);
    const TRect Pressed = InkBox(B, 0x515151);
    // Compared with the hovered box and not with the idle one, since both use the hot-track font;
    // the difference is then the press offset of 1.
    EXPECT_EQ(Hover.Left + 1, Pressed.Left);
    EXPECT_EQ(Hover.Top + 1, Pressed.Top);
    Press(B, false, 50, 10);
}

TEST_F(JvTransparentButtonTest, FrameStylesPaintTheirRings) {
    // Each case names the colours at four points of a 30 by 20 button: the corner, one pixel
    // further in, the far corner and the middle. The second point tells a one-pixel frame from a
    // wider one.
    struct Case {
        const char* Name;
        TJvFrameStyle Style;
        bool Transparent;
        Cardinal BorderWidth;
        bool Hover, Press;
        TColor At00, At11, AtBR, AtMid; // AtBR: (W-1, H-1)
    };
    // Differs from the blue form, so the middle pixel tells a filled face from a see-through one.
    const TColor Face = clYellow;
    // With BorderWidth 2 the explorer frame is still one pixel wide when idle, so (1, 1) shows the
    // form; only hovering widens it. Pressing swaps highlight and shadow. fsNone paints no frame
    // even with a border width of 1 and the mouse over it.
    const Case Cases[] = {
        {"explorer idle: outline only", fsExplorer, true, 2, false, false, clBtnHighlight, clBlue,
         clBtnShadow, clBlue},
        {"explorer hovered: wide frame", fsExplorer, true, 2, true, false, clBtnHighlight, clBtnHighlight,
         clBtnShadow, clBlue},
        {"explorer pressed: sunken", fsExplorer, true, 2, true, true, clBtnShadow, clBtnShadow,
         clBtnHighlight, clBlue},
        {"explorer opaque fills", fsExplorer, false, 1, false, false, clBtnHighlight, Face, clBtnShadow,
         Face},
        {"regular opaque: raised", fsRegular, false, 1, false, false, clBtnHighlight, 0xDFDFDF, clBlack,
         Face},
        {"regular opaque pressed", fsRegular, false, 1, true, true, clBlack, clBtnShadow, clBtnHighlight,
         Face},
        {"none opaque: no frame", fsNone, false, 1, true, false, Face, Face, Face, Face},
        {"none transparent: nothing", fsNone, true, 1, true, false, clBlue, clBlue, clBlue, clBlue},
        {"light transparent hovered", fsLight, true, 1, true, false, clBtnHighlight, clBlue, clBtnShadow,
         clBlue},
        {"dark opaque", fsDark, false, 1, false, false, clBtnFace, Face, cl3DDkShadow, Face},
        {"mono opaque pressed", fsMono, false, 1, true, true, cl3DDkShadow, Face, clBtnHighlight, Face},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TJvTransparentButton* B = NewButton(40, 40, 30, 20);
        // The properties are set before the mouse arrives, so the pixels read afterwards belong to
        // the finished setup.
        B->SetColor(Face);
        B->SetFrameStyle(C.Style);
        B->SetTransparent(C.Transparent);
        B->SetBorderWidth(C.BorderWidth);
        if (C.Hover) Move(B, 15, 10);
        if (C.Press) Press(B, true, 15, 10);
        EXPECT_EQ(Sys(C.At00), Pixel(B, 0, 0));
        EXPECT_EQ(Sys(C.At11), Pixel(B, 1, 1));
        EXPECT_EQ(Sys(C.AtBR), Pixel(B, 29, 19));
        EXPECT_EQ(Sys(C.AtMid), Pixel(B, 15, 10));
        if (C.Press) Press(B, false, 15, 10);
        Move(B, 250, 180);
        B->Free();
        // Lets the form deal with the removed button before the next one is put in the same
        // rectangle.
        TestPumpMessages();
    }
}

TEST_F(JvTransparentButtonTest, ClickAndGroups) {
    TJvTransparentButton* A = NewButton(10, 10, 30, 30);
    TJvTransparentButton* B = NewButton(50, 10, 30, 30);
    // The shared, non-zero index makes the two exclude each other.
    A->SetGroupIndex(7);
    B->SetGroupIndex(7);
    int Clicks = 0;
    A->SetOnClick(TNotifyEvent([&](TObject*) { ++Clicks; }));
    Move(A, 5, 5);
    // Press and release on the same button make one click, and in a group that click also latches
    // the button.
    Press(A, true, 5, 5);
    Press(A, false, 5, 5);
    EXPECT_EQ(1, Clicks);
    EXPECT_TRUE(A->GetDown());
    // Setting one button down from code releases the other as well, without a click.
    B->SetDown(true);
    EXPECT_FALSE(A->GetDown());
    // Latched: the explorer frame shows sunken without the mouse.
    Move(B, 200, 150);
    // At the top-left corner the shadow colour stands for a sunken frame; a raised one would have
    // the highlight there.
    EXPECT_EQ(Sys(clBtnShadow), Pixel(B, 0, 0));
}

namespace {

// A 16 x 16 image list of solid images (magenta corners transparent).
TImageList* MakeList(const std::vector<TColor>& Colors) {
    // The caller owns the list and frees it.
    auto* L = new TImageList(nullptr);
    L->SetWidth(16);
    L->SetHeight(16);
    for (TColor Color : Colors) {
        TBitmap* B = MakeStrip(1, 16, {Color});
        // The masked colour makes the bottom-left pixel transparent. The bitmap is freed straight
        // afterwards, so the list cannot rely on it.
        L->AddMasked(B, Back);
        B->Free();
    }
    return L;
}

} // namespace

TEST_F(JvTransparentButtonTest, GlyphFromImageLists) {
    // Image 2 is blue, the same system of numbers as below: red 0, lime 1, blue 2. Hot holds a
    // single yellow image.
    TImageList* List = MakeList({clRed, clLime, clBlue});
    TImageList* Hot = MakeList({clYellow});
    TJvTransparentButton* B = NewButton(10, 10, 40, 40);
    TJvTransparentButtonImages* I = B->GetImages();
    I->SetActiveImage(List);
    // A list alone gives no glyph; an index has to select an image from it.
    EXPECT_EQ(0, B->GetGlyphCount()); // no index yet
    I->SetActiveIndex(0);
    // The five slots are active, disabled, down, grey and hot, in this order. Those without a list
    // of their own are made from the active image.
    ASSERT_EQ(5, B->GetGlyphCount());
    // This list object is kept through the rebuilds below, so G can be read again after each
    // change.
    TImageList* G = B->GetGlyphList();
    struct Img {
        const char* Name;
        int Index;
        COLORREF At55;
    };
    // With just the red active image, the down and hot slots repeat it, grey gives 28 in each
    // channel, and disabled shows the shadow colour inside the figure.
    const Img Made[] = {{"active", 0, 0x0000FF},
                        {"disabled: embossed", 1, ColorToRGB(clBtnShadow)},
                        {"down: the active", 2, 0x0000FF},
                        {"grey", 3, RGB(28, 28, 28)},
                        {"hot: the active", 4, 0x0000FF}};
    for (const Img& M : Made) {
        SCOPED_TRACE(M.Name);
        EXPECT_EQ(M.At55, G->PixelAt(M.Index, 5, 5));
        EXPECT_TRUE(G->TransparentAt(M.Index, 0, 15)); // the active image's mask is kept
    }
    // Images of their own lists replace the made ones.
    I->SetHotImage(Hot);
    // A slot is replaced only when both its list and its index are set.
    I->SetHotIndex(0);
    I->SetDownIndex(2); // no list: ignored
    EXPECT_EQ(0x00FFFFu, G->PixelAt(4, 5, 5));
    // The down slot has an index but no list, so it still shows the red active image.
    EXPECT_EQ(0x0000FFu, G->PixelAt(2, 5, 5));
    I->SetDownImage(List);
    // The index 2 set earlier takes effect once the list is there, and image 2 is blue.
    EXPECT_EQ(0xFF0000u, G->PixelAt(2, 5, 5));
    // A change inside a list rebuilds the glyph.
    TBitmap* Green = MakeStrip(1, 16, {clGreen});
    // The button is told of the change by the list itself; no property of the button is touched
    // here.
    List->ReplaceMasked(0, Green, Back);
    Green->Free();
    EXPECT_EQ(0x008000u, G->PixelAt(0, 5, 5));

    // Which image shows.
    struct Case {
        const char* Name;
        bool Enabled, Hover, Press, Down;
        TJvFrameStyle Style;
        int Expected;
    };
    // Being disabled comes before the grey of an idle explorer button, and a press comes before
    // hovering. A latched button shows the down image with no mouse over it.
    const Case Cases[] = {
        {"explorer idle: grey", true, false, false, false, fsExplorer, 3},
        {"hover with hot track: hot", true, true, false, false, fsExplorer, 4},
        {"pressed: down", true, true, true, false, fsExplorer, 2},
        {"latched: down", true, false, false, true, fsNone, 2},
        {"disabled", false, false, false, false, fsExplorer, 1},
        {"none idle: active", true, false, false, false, fsNone, 0},
    };
    // Needed for the hover case, which expects the hot image.
    B->SetHotTrack(true);
    B->SetGroupIndex(5);
    // Lets the only button of its group go up again; the loop relies on that when it sets Down to
    // false.
    B->SetAllowAllUp(true);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        B->SetFrameStyle(C.Style);
        B->SetDown(C.Down);
        if (C.Hover) Move(B, 20, 20);
        if (C.Press) Press(B, true, 20, 20);
        B->SetEnabled(C.Enabled);
        EXPECT_EQ(C.Expected, B->GlyphIndex());
        if (C.Press) Press(B, false, 20, 20);
        Move(B, 250, 180);
        B->SetEnabled(true);
        // A click on a grouped button can latch it, so Down is cleared along with the other states
        // before the next case.
        B->SetDown(false);
    }

    // A glyph bitmap wins; clearing it brings the lists back.
    TBitmap* Strip = MakeStrip(1, 8, {clAqua});
    B->SetGlyph(Strip);
    // One image from the strip plus grey and disabled, as for any bitmap glyph.
    EXPECT_EQ(3, B->GetGlyphCount());
    auto* Empty = new TBitmap();
    // An empty bitmap counts as no glyph, so the five slots are filled from the lists again.
    B->SetGlyph(Empty);
    Empty->Free();
    Strip->Free();
    EXPECT_EQ(5, B->GetGlyphCount());

    // Copying a set takes its lists and indexes; other sources are refused.
    auto* Other = new TJvTransparentButtonImages();
    // The copy refers to the same lists, as the pointer comparisons show; it does not duplicate
    // the images.
    Other->Assign(I);
    EXPECT_EQ(List, Other->GetActiveImage());
    EXPECT_EQ(Hot, Other->GetHotImage());
    EXPECT_EQ(2, Other->GetDownIndex());
    EXPECT_ANY_THROW(Other->Assign(Strip == nullptr ? nullptr : B->GetFont()));
    Other->Free();

    // A list that goes away leaves its slots.
    Hot->Free();
    // The slot is cleared when its list is destroyed, so no pointer to it remains. The hot image
    // is made from the active one again, which has been green since the replacement.
    EXPECT_EQ(nullptr, I->GetHotImage());
    EXPECT_EQ(0x008000u, G->PixelAt(4, 5, 5));
    // The list has images 0 to 2.
    I->SetActiveIndex(7); // past the end: no glyph rather than a failure
    EXPECT_EQ(0, B->GetGlyphCount());
    // The lists have no owner, so the test frees them; the button is still there and must let go
    // of the active one too.
    List->Free();
    EXPECT_EQ(nullptr, I->GetActiveImage());
}

TEST_F(JvTransparentButtonTest, ActionLinkFollowsCheckedAndImages) {
    TImageList* List = MakeList({clRed, clLime, clBlue});
    auto* Actions = new TActionList(Form);
    Actions->SetImages(List);
    auto* A = new TAction(Form);
    A->SetActionList(Actions);
    A->SetCaption("Go");
    A->SetImageIndex(2);
    // Image and checked state are set before the action is linked, so the link has to copy
    // existing values and not only pass on later changes.
    A->SetChecked(true);
    TJvTransparentButton* B = NewButton(10, 10, 40, 40);
    // The button needs a group to stay down, and AllowAllUp to come up again when the action is
    // unchecked.
    B->SetGroupIndex(4);
    B->SetAllowAllUp(true);
    TBitmap* Strip = MakeStrip(1, 8, {clAqua});
    // Gives the button a bitmap first, so that its removal by the action's image can be seen.
    B->SetGlyph(Strip);
    Strip->Free();
    B->SetAction(A);
    ASSERT_NE(nullptr, dynamic_cast<TJvTransparentButtonActionLink*>(B->GetActionLink()));
    EXPECT_TRUE(B->GetDown());              // Checked
    EXPECT_TRUE(B->GetGlyph()->GetEmpty()); // the action's image replaces the glyph
    EXPECT_EQ(List, B->GetImages()->GetActiveImage());
    EXPECT_EQ(2, B->GetImages()->GetActiveIndex());
    ASSERT_EQ(5, B->GetGlyphCount());
    // Image 2 of the list is blue, so the action's index has reached the generated glyph.
    EXPECT_EQ(0xFF0000u, B->GetGlyphList()->PixelAt(0, 5, 5));
    EXPECT_EQ("Go", B->GetCaption());
    // Checked follows while Down still equals it.
    A->SetChecked(false);
    EXPECT_FALSE(B->GetDown());
    A->SetChecked(true);
    EXPECT_TRUE(B->GetDown());
    // An image index goes to all five indexes; group indexes stay apart.
    A->SetImageIndex(1);
    // Goes through the slots by name, so the check does not depend on their order.
    for (auto Slot : {TJvTransparentButtonImages::Active, TJvTransparentButtonImages::Gray,
                      TJvTransparentButtonImages::Disabled, TJvTransparentButtonImages::Down,
                      TJvTransparentButtonImages::Hot})
        EXPECT_EQ(1, B->GetImages()->GetIndex(Slot));
    A->SetGroupIndex(9);
    // The action's 9 is not passed on; the button keeps the 4 it was given.
    EXPECT_EQ(4, B->GetGroupIndex());
    // Unlinks the action before the button goes. The action and its list belong to the form, while
    // the image list has no owner and is freed by the test.
    B->SetAction(nullptr);
    B->Free();
    List->Free();
}

TEST_F(JvTransparentButtonTest, HintShowsWithTheButtonsColour) {
    // As the sound button: its hint says what a click will do.
    Application->SetShowHint(true);
    // Differs from aqua, so an inherited colour can be told from the button's own.
    Application->SetHintColor(0x00C0FFFF);
    TJvTransparentButton* B = NewButton(20, 20, 27, 27);
    B->SetHint("Sound OFF");
    B->SetShowHint(true);
    struct Case {
        const char* Name;
        TColor HintColor;
        COLORREF Expected;
    };
    // Aqua is green and blue, which gives 0xFFFF00 with red in the lowest byte. The other two
    // cases end at the application's colour.
    const Case Cases[] = {
        {"own colour", clAqua, 0xFFFF00},
        {"clNone: the application's", clNone, 0x00C0FFFF},
        {"clDefault: the form leaves the application's", clDefault, 0x00C0FFFF},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        B->SetHintColor(C.HintColor);
        // Starting with an empty text, clNone and null makes a handler that is not called show up
        // as a failure.
        AnsiString Shown;
        TColor Colour = clNone;
        TControl* For = nullptr;
        // The handler stores what the application is about to show. It refers to the locals of
        // this pass, so it must be removed before they go out of scope.
        Application->OnShowHint = TShowHintEvent([&](AnsiString& HintStr, bool& CanShow, THintInfo& Info) {
            Shown = HintStr;
            Colour = Info.HintColor;
            For = Info.HintControl;
            CanShow = false; // the window itself is the framework's business
        });
        Move(B, 10, 10);
        // Asks for the hint directly instead of waiting for the hint timer.
        Application->ActivateHint(B->ClientToScreen(TPoint{10, 10}));
        EXPECT_EQ("Sound OFF", Shown);
        EXPECT_EQ(C.Expected, static_cast<COLORREF>(Colour));
        EXPECT_EQ(B, For);
        Application->OnShowHint = nullptr;
        Move(B, 250, 180);
    }
}

TEST_F(JvTransparentButtonTest, PublishesWhatFormsStream) {
    auto* B = new TJvTransparentButton(nullptr);
    // A form file can set only published properties, so a name missing here would make forms that
    // use it fail to load.
    for (const char* Name : {"Action",
                             "Align",
                             "Anchors",
                             "Constraints",
                             "Caption",
                             "Enabled",
                             "Font",
                             "ParentFont",
                             "ParentShowHint",
                             "PopupMenu",
                             "ShowHint",
                             "Visible",
                             "OnClick",
                             "OnDragDrop",
                             "OnDragOver",
                             "OnEndDrag",
                             "OnMouseDown",
                             "OnMouseMove",
                             "OnMouseUp",
                             "OnStartDrag",
                             "DropDownMenu",
                             "DropArrow",
                             "HotTrack",
                             "HotTrackFontOptions",
                             "OnDropDownMenu",
                             "BorderWidth",
                             "Color",
                             "Images",
                             "KeepMouseLeavePressed",
                             "PressOffset",
                             "ShowPressed",
                             "Spacing",
                             "WordWrap",
                             "OnMouseLeave",
                             "OnParentColorChange"})
        EXPECT_TRUE(IsPublishedProp(B, Name)) << Name;
    B->Free();
}

TEST_F(JvTransparentButtonTest, OpaqueFaceTakesTheParentsColourUntilItHasItsOwn) {
    TJvTransparentButton* B = NewButton(10, 10, 60, 24);
    B->SetFrameStyle(fsNone);
    B->SetTransparent(false);
    // No colour has been set on the button so far, so its opaque face has to follow the form.
    Form->SetColor(clMaroon);
    EXPECT_EQ(static_cast<COLORREF>(clMaroon), Pixel(B, 30, 12));
    B->SetColor(clTeal);
    EXPECT_EQ(static_cast<COLORREF>(clTeal), Pixel(B, 30, 12));
    // Once SetColor has been called, a further change of the form's colour no longer reaches the
    // button.
    Form->SetColor(clNavy);
    EXPECT_EQ(static_cast<COLORREF>(clTeal), Pixel(B, 30, 12)) << "its own colour stays";
}

TEST_F(JvTransparentButtonTest, DisabledCaptionIsEmbossed) {
    TJvTransparentButton* B = NewButton(10, 10, 80, 24);
    B->SetFrameStyle(fsNone);
    B->SetTransparent(false);
    B->SetColor(clWhite);
    B->GetFont()->SetColor(clRed);
    // Large bold letters have strokes wide enough to contain pixels of the pure colour, which the
    // exact comparisons below need.
    B->GetFont()->SetSize(14);
    B->GetFont()->SetStyle(TFontStyles{fsBold});
    B->SetCaption("MMMM");
    B->SetEnabled(false);
    // Counts pixels over the whole 80 by 24 face; each comparison adds 1 when it holds.
    int Shadow = 0, Red = 0;
    for (int Y = 0; Y < 24; ++Y)
        for (int X = 0; X < 80; ++X) {
            const COLORREF P = Pixel(B, X, Y);
            Shadow += P == Sys(clBtnShadow);
            Red += P == 0x0000FF;
        }
    EXPECT_GT(Shadow, 10) << "the caption in the shadow colour";
    EXPECT_EQ(0, Red) << "not in the font's colour";
    // The same scan on the enabled button has to find red. This shows that the count of 0 above
    // came from the disabled state and not from a missing caption.
    B->SetEnabled(true);
    Red = 0;
    for (int Y = 0; Y < 24; ++Y)
        for (int X = 0; X < 80; ++X)
            Red += Pixel(B, X, Y) == 0x0000FF;
    EXPECT_GT(Red, 10);
}
