// The report library's speed button: glyph strips and their looks, groups,
// the flat and grayed looks under real mouse input, and the placement of
// glyph and caption.
#include "report/engine/frSpeedButton.h"

#include "../../platform/vcl/VclInputSupport.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tests compare exact pixels, so the two colours are written as TColor values with red in the
// low byte. The key colour appears nowhere else in a glyph, which makes a key pixel in the output
// tell a masking error from a drawn one.
constexpr TColor Key = 0x00FF00FF; // the glyphs' transparent colour (bottom-left pixel)
constexpr TColor Red = 0x000000FF;

// A strip W x H filled with Fill, with the transparent colour at the
// bottom-left pixel and in a one-pixel border of every image.
std::unique_ptr<TBitmap> MakeGlyph(int W, int H, TColor Fill = Red) {
    auto B = std::make_unique<TBitmap>(W, H);
    TCanvas* C = B->GetCanvas();
    C->GetBrush()->SetColor(Key);
    C->FillRect(TRect{0, 0, W, H});
    C->GetBrush()->SetColor(Fill);
    // One filled square is drawn per H x H image, inset by one pixel on every side. For 64 x 16, X
    // takes 0, 16, 32 and 48. For 40 x 16 it stops after 16, because 32 + 16 is more than 40, and
    // the last 8 columns keep the transparent colour.
    for (int X = 0; X + H <= W; X += H)
        C->FillRect(TRect{X + 1, 1, X + H - 1, H - 1});
    return B;
}

// System colours such as clBtnFace are indexes, not colour values, so they must be resolved before
// they can be compared with a pixel. The mask drops the top byte, as the pixel reads in the tests
// do too.
COLORREF Sys(TColor C) {
    return ColorToRGB(C) & 0xFFFFFF;
}

// Gives each test a shown form to put buttons on, and helpers that send mouse input in a button's
// own coordinates and read back what was painted. The form is shown because the input and pixel
// helpers work on a real window. A test that only checks properties or layout makes its button
// with no owner and no parent.
class SpeedButton : public ::testing::Test {
protected:
    void SetUp() override {
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Form->Show();
    }
    void TearDown() override {
        Form->Free();
        DoneApplication();
        TestResetWindowSystem();
    }
    // The form owns the button, so TearDown frees it with the form. A test that loops over cases
    // deletes its buttons itself, or those of the last round would still lie at the same place and
    // share the group.
    TfrSpeedButton* NewButton(int Left, int Top, int W = 22, int H = 22) {
        auto* B = new TfrSpeedButton(Form);
        B->SetParent(Form);
        B->SetBounds(Left, Top, W, H);
        return B;
    }
    // The messages are pumped before returning, so the button has handled the move by the time the
    // caller checks its state. X and Y may lie outside the control, which is how the tests leave a
    // button or drag off it.
    static void Move(TControl* C, int X, int Y) {
        const TPoint P = C->ClientToScreen(TPoint{X, Y});
        TestMouseMove(P.x, P.y);
        TestPumpMessages();
    }
    static void Press(TControl* C, bool Down, int X, int Y) {
        const TPoint P = C->ClientToScreen(TPoint{X, Y});
        TestMouseButton(true, Down, P.x, P.y);
        TestPumpMessages();
    }
    static void ClickOn(TControl* C) {
        Move(C, 5, 5);
        Press(C, true, 5, 5);
        Press(C, false, 5, 5);
    }
    // A speed button has no window of its own and paints on its parent's, so the pixel is read
    // from the form at the button's offset. Pumping first lets a pending repaint happen; without
    // it the old look could be read.
    COLORREF Pixel(TControl* C, int X, int Y) {
        TestPumpMessages();
        return TestWindowPixel(Form->GetHandle(), C->GetLeft() + X, C->GetTop() + Y) & 0xFFFFFF;
    }

public:
    // Public because each test body is a member of a class derived from this one, and C++ does not
    // let such a class form &SpeedButton::Clicked from a protected member. It serves as the
    // handler for clicks and for mouse enter and leave alike.
    void Clicked(TObject*) { ++Clicks; }

protected:
    TForm* Form = nullptr;
    int Clicks = 0;
};

} // namespace

TEST_F(SpeedButton, ConstructionDefaults) {
    TfrSpeedButton B(nullptr);
    EXPECT_EQ(22, B.GetWidth());
    EXPECT_EQ(22, B.GetHeight());
    EXPECT_EQ(blGlyphLeft, B.GetLayout());
    EXPECT_EQ(-1, B.GetMargin());
    EXPECT_EQ(4, B.GetSpacing());
    EXPECT_TRUE(B.GetGrayedInactive());
    EXPECT_TRUE(B.GetParentFont());
    EXPECT_FALSE(B.GetFlat());
    EXPECT_EQ(1, B.GetNumGlyphs());
    EXPECT_FALSE(B.GetControlStyle().Contains(csClickEvents));
    B.SetMargin(-5); // below -1: ignored
    EXPECT_EQ(-1, B.GetMargin());
    for (const char* Name : {"AllowAllUp", "GroupIndex", "Down", "Flat", "Glyph", "GrayedInactive", "Layout",
                             "Margin", "NumGlyphs", "Spacing", "OnMouseEnter", "OnMouseLeave"})
        EXPECT_TRUE(IsPublishedProp(&B, Name)) << Name;
}

TEST_F(SpeedButton, GlyphWidthGivesImageCount) {
    struct Case {
        int W, H, Images;
    } Cases[] = {{64, 16, 4}, {80, 16, 1}, {40, 16, 1}, {16, 16, 1}, {32, 16, 2}, {48, 16, 3}};
    // 64 / 16 gives 4 images, while 80 / 16 would be 5, above the limit of 4, and gives 1. The
    // count is set to 3 beforehand so that a count left alone can be told from one reset to 1: 40
    // x 16 has a remainder of 8 and keeps the 3.
    for (const Case& C : Cases) {
        TfrSpeedButton B(nullptr);
        B.SetNumGlyphs(3);
        auto G = MakeGlyph(C.W, C.H);
        B.SetGlyph(G.get());
        // A width that is not a multiple keeps the count set before.
        const int Expected = C.W % C.H == 0 ? C.Images : 3;
        EXPECT_EQ(Expected, B.GetNumGlyphs()) << C.W << " x " << C.H;
        EXPECT_EQ(C.W, B.GetGlyph()->GetWidth());
    }
}

TEST_F(SpeedButton, NumGlyphsClamped) {
    struct Case {
        int Set, Got;
    } Cases[] = {{7, 4}, {4, 4}, {2, 2}, {0, 1}};
    // The count is held within 1 to 4. Each row has a new button, so a value that was ignored
    // instead of clamped would show as the default 1, not as 4.
    for (const Case& C : Cases) {
        TfrSpeedButton B(nullptr);
        B.SetNumGlyphs(C.Set);
        EXPECT_EQ(C.Got, B.GetNumGlyphs()) << C.Set;
    }
}

TEST_F(SpeedButton, DownWithoutGroupStaysUp) {
    TfrSpeedButton* B = NewButton(10, 10);
    B->SetDown(true);
    EXPECT_FALSE(B->GetDown());
    EXPECT_EQ(bsUp, B->GetState());
}

TEST_F(SpeedButton, GroupsByClicks) {
    struct Case {
        bool AllowAllUp;
        bool SecondClickLeavesDown;
    } Cases[] = {{false, true}, {true, false}};
    // With AllowAllUp false, the second click on B leaves it down, since the group must keep one
    // button down. With true, the same click releases it. SetDown(true) then brings B down in both
    // cases, so SetDown(false) starts from the same state.
    for (const Case& C : Cases) {
        TfrSpeedButton* A = NewButton(10, 10);
        TfrSpeedButton* B = NewButton(40, 10);
        for (TfrSpeedButton* X : {A, B}) {
            X->SetGroupIndex(1);
            X->SetAllowAllUp(C.AllowAllUp);
        }
        ClickOn(A);
        EXPECT_TRUE(A->GetDown());
        ClickOn(B);
        EXPECT_TRUE(B->GetDown());
        EXPECT_FALSE(A->GetDown()) << "one button of a group is down";
        ClickOn(B);
        EXPECT_EQ(C.SecondClickLeavesDown, B->GetDown()) << C.AllowAllUp;
        // Setting Down false does the same as the click.
        B->SetDown(true);
        B->SetDown(false);
        EXPECT_EQ(!C.AllowAllUp, B->GetDown());
        delete A;
        delete B;
    }
}

TEST_F(SpeedButton, GroupTakesSendersAllowAllUp) {
    TfrSpeedButton* A = NewButton(10, 10);
    TfrSpeedButton* B = NewButton(40, 10);
    // Both buttons join group 2 before the property is set on A alone. B's value must follow, so
    // that members of one group cannot disagree on whether all of them may be up.
    A->SetGroupIndex(2);
    B->SetGroupIndex(2);
    A->SetAllowAllUp(true);
    EXPECT_TRUE(B->GetAllowAllUp());
}

TEST_F(SpeedButton, ClickOnlyWhenReleasedInside) {
    TfrSpeedButton* B = NewButton(10, 10);
    B->OnClick = TNotifyEvent(this, &SpeedButton::Clicked);
    ClickOn(B);
    EXPECT_EQ(1, Clicks);
    Move(B, 5, 5);
    Press(B, true, 5, 5);
    EXPECT_EQ(bsDown, B->GetState());
    // 60 is past the button's width of 22. The button has to keep receiving the mouse after the
    // press to notice that it left, and the release out there must not count as a click.
    Move(B, 60, 5);
    EXPECT_EQ(bsUp, B->GetState()) << "dragged off it shows up";
    Press(B, false, 60, 5);
    EXPECT_EQ(1, Clicks);
}

TEST_F(SpeedButton, AcceleratorClicksOnlyAnEnabledButton) {
    TfrSpeedButton* B = NewButton(10, 10, 60, 22);
    B->SetCaption("&Open");
    B->OnClick = TNotifyEvent(this, &SpeedButton::Clicked);
    struct Case {
        char Char;
        bool Enabled;
        int Clicks;
    } Cases[] = {{'o', true, 1}, {'O', true, 1}, {'p', true, 0}, {'o', false, 0}};
    for (const Case& C : Cases) {
        Clicks = 0;
        B->SetEnabled(C.Enabled);
        // The accelerator is the letter after the ampersand, matched without regard to case. The
        // result must be nonzero only when the button acted: a zero leaves the character to other
        // controls, so a disabled button must not swallow it.
        const LRESULT Handled = B->Perform(CM_DIALOGCHAR, static_cast<WPARAM>(C.Char), 0);
        EXPECT_EQ(C.Clicks, Clicks) << C.Char << C.Enabled;
        EXPECT_EQ(C.Clicks != 0, Handled != 0) << C.Char << C.Enabled;
    }
}

TEST_F(SpeedButton, DoubleClickReachesOnlyADownButton) {
    struct Case {
        Integer GroupIndex;
        bool Down;
        int DblClicks;
    } Cases[] = {{1, true, 1}, {1, false, 0}, {0, false, 0}};
    for (const Case& C : Cases) {
        TfrSpeedButton* B = NewButton(10, 10);
        // The group has to be set first, because a button without a group ignores SetDown(true).
        B->SetGroupIndex(C.GroupIndex);
        B->SetDown(C.Down);
        int DblClicks = 0;
        struct TCounter {
            int* N;
            void Hit(TObject*) { ++*N; }
        } Counter{&DblClicks};
        // The event points at a local counter, so the button is deleted before the round ends and
        // the counter goes away.
        B->OnDblClick = TNotifyEvent(&Counter, &TCounter::Hit);
        B->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        B->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(C.DblClicks, DblClicks) << C.GroupIndex << C.Down;
        delete B;
    }
}

TEST_F(SpeedButton, DrawGlyphGivesTheUpOrDisabledLook) {
    TfrSpeedButton* B = NewButton(10, 10);
    // The bitmap is destroyed at the end of this statement, so the drawing below relies on the
    // button keeping its own copy.
    B->SetGlyph(MakeGlyph(16, 16).get());
    TBitmap Menu(40, 20);
    Menu.GetCanvas()->GetBrush()->SetColor(clWhite);
    Menu.GetCanvas()->FillRect(TRect{0, 0, 40, 20});
    B->DrawGlyph(Menu.GetCanvas(), 2, 2, true);
    B->DrawGlyph(Menu.GetCanvas(), 22, 2, false);
    EXPECT_EQ(Sys(Red), Menu.PixelAt(2 + 8, 2 + 8) & 0xFFFFFF) << "the up look in its colours";
    EXPECT_EQ(Sys(clBtnFace), Menu.PixelAt(2, 2) & 0xFFFFFF) << "not transparent: the face behind it";
    EXPECT_EQ(Sys(clBtnShadow), Menu.PixelAt(22 + 8, 2 + 8) & 0xFFFFFF) << "the embossed look";
}

TEST_F(SpeedButton, FlatGrayedUntilHover) {
    TfrSpeedButton* B = NewButton(10, 10, 30, 30);
    // A white form makes the button's own face stand out, so the corner check below proves that
    // the inactive button fills its background.
    Form->SetColor(clWhite);
    B->SetFlat(true);
    auto G = MakeGlyph(16, 16);
    B->SetGlyph(G.get());
    Move(B, 100, 100); // the mouse is elsewhere
    // Centred: (30 - 16 + 1) / 2 = 7; the glyph's inside starts one pixel in.
    const int Gray = (77 * 255) >> 8;
    EXPECT_EQ(RGB(Gray, Gray, Gray), Pixel(B, 12, 12));
    EXPECT_EQ(Sys(clBtnFace), Pixel(B, 0, 0)) << "no frame while inactive";
    Move(B, 3, 3);
    EXPECT_TRUE(B->GetMouseInControl());
    EXPECT_EQ(0x0000FFu, Pixel(B, 12, 12)) << "the coloured glyph under the mouse";
    EXPECT_EQ(Sys(clBtnHighlight), Pixel(B, 0, 0)) << "raised frame";
    EXPECT_EQ(Sys(clBtnShadow), Pixel(B, 29, 29));
    Move(B, 100, 3);
    EXPECT_FALSE(B->GetMouseInControl());
    EXPECT_EQ(RGB(Gray, Gray, Gray), Pixel(B, 12, 12));
}

TEST_F(SpeedButton, MouseEventsOnlyForFlatEnabled) {
    struct Case {
        bool Flat, Enabled;
        int Events;
    } Cases[] = {{true, true, 2}, {false, true, 0}, {true, false, 0}};
    for (const Case& C : Cases) {
        TfrSpeedButton* B = NewButton(10, 10);
        B->SetFlat(C.Flat);
        B->SetEnabled(C.Enabled);
        Clicks = 0;
        B->OnMouseEnter = TNotifyEvent(this, &SpeedButton::Clicked);
        B->OnMouseLeave = TNotifyEvent(this, &SpeedButton::Clicked);
        // Starting outside makes the next move a real entry. An active button then counts one
        // enter and one leave, 2 in all.
        Move(B, 100, 100);
        Move(B, 5, 5);
        Move(B, 100, 100);
        EXPECT_EQ(C.Events, Clicks) << C.Flat << C.Enabled;
        delete B;
    }
}

TEST_F(SpeedButton, DisabledEmbossedWithGreyCaption) {
    // The font and the glyph are both black, so any black pixel left in the caption would mean it
    // was drawn with its normal ink.
    Form->GetFont()->SetColor(clBlack);
    TfrSpeedButton* B = NewButton(10, 10, 80, 30);
    B->SetGrayedInactive(false);
    auto G = MakeGlyph(16, 16, clBlack);
    B->SetGlyph(G.get());
    B->SetCaption("WWW");
    B->SetEnabled(false);
    TestPumpMessages();
    // The glyph sits at the margin, vertically centred at y 7.
    TPoint GlyphPos;
    TRect Text;
    std::unique_ptr<TBitmap> Probe = std::make_unique<TBitmap>(1, 1);
    Probe->GetCanvas()->SetFont(B->GetFont());
    // The text's place depends on the font's measurements, so it is computed rather than written
    // down. The rectangle is the 80 x 30 button less one pixel on each side, and -1 and 4 are the
    // button's default margin and spacing.
    B->GetButtonGlyph()->CalcButtonLayout(Probe->GetCanvas(), TRect{1, 1, 79, 29}, TPoint{0, 0}, "WWW",
                                          blGlyphLeft, -1, 4, GlyphPos, Text);
    // The figure's top-left pixel is shadow; the highlight shows one pixel
    // below and right of the figure's bottom-right corner.
    EXPECT_EQ(Sys(clBtnShadow), Pixel(B, GlyphPos.x + 1, GlyphPos.y + 1));
    // The figure covers offsets 1 to 14 in the 16 x 16 image. Offset 15 is transparent border, so
    // only the highlight copy, shifted by one, can colour it.
    EXPECT_EQ(Sys(clBtnHighlight), Pixel(B, GlyphPos.x + 15, GlyphPos.y + 15));
    // The caption: grey ink and white ink, no black.
    bool Grey = false, White = false, Black = false;
    // The scan goes one pixel past the right and bottom edges to take in the white copy of the
    // text, which is shifted like the glyph's highlight.
    for (int Y = Text.Top; Y < Text.Bottom + 1; ++Y)
        for (int X = Text.Left; X < Text.Right + 1; ++X) {
            const COLORREF P = Pixel(B, X, Y);
            Grey |= P == 0x808080;
            White |= P == 0xFFFFFF;
            Black |= P == 0;
        }
    EXPECT_TRUE(Grey);
    EXPECT_TRUE(White);
    EXPECT_FALSE(Black);
}

TEST_F(SpeedButton, LooksAreSharedAndFreed) {
    {
        // Both buttons use images of 16 x 16 and so draw from one list, each with its own entries.
        // The inner block ends their lives before the last check, which expects the cache to go
        // with its last user.
        TfrSpeedButton A(nullptr), B(nullptr);
        auto G = MakeGlyph(32, 16);
        A.SetGlyph(G.get());
        B.SetGlyph(G.get());
        const Integer IA = A.GetButtonGlyph()->CreateButtonGlyph(bsUp);
        const Integer IB = B.GetButtonGlyph()->CreateButtonGlyph(bsUp);
        EXPECT_EQ(A.GetButtonGlyph()->GetGlyphList(), B.GetButtonGlyph()->GetGlyphList());
        EXPECT_NE(IA, IB);
        EXPECT_EQ(IA, A.GetButtonGlyph()->CreateButtonGlyph(bsUp)) << "made once";
        // Down with fewer than 3 images is the up look.
        EXPECT_EQ(IA, A.GetButtonGlyph()->CreateButtonGlyph(bsDown));
        TGlyphList* List = A.GetButtonGlyph()->GetGlyphList();
        EXPECT_EQ(2, List->GetUsedCount());
        // A new glyph drops A's looks; its slot is taken again.
        A.SetGlyph(G.get());
        EXPECT_EQ(1, List->GetUsedCount());
        // This is a look A has not made since its glyph was replaced. Getting index IA back shows
        // that the freed slot is filled before the list grows.
        EXPECT_EQ(IA, A.GetButtonGlyph()->CreateButtonGlyph(bsExclusive));
        EXPECT_TRUE(frGlyphCacheExists());
    }
    EXPECT_FALSE(frGlyphCacheExists());
}

TEST_F(SpeedButton, GrayedLookFormula) {
    TfrSpeedButton B(nullptr);
    auto G = MakeGlyph(16, 16, static_cast<TColor>(RGB(200, 100, 50)));
    B.SetGlyph(G.get());
    TBitmap Out(16, 16);
    Out.GetCanvas()->GetBrush()->SetColor(clWhite);
    Out.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    TButtonGlyph* Glyph = B.GetButtonGlyph();
    Glyph->DrawButtonGlyph(Out.GetCanvas(), TPoint{0, 0}, bsGrayed, true);
    // The weights 77, 150 and 29 add up to 256, so white stays 255 and the shift cannot overflow a
    // byte. Here 15400 + 15000 + 1450 = 31850, which gives 124.
    const int V = (77 * 200 + 150 * 100 + 29 * 50) >> 8;
    EXPECT_EQ(RGB(V, V, V), Out.PixelAt(5, 5) & 0xFFFFFF);
    EXPECT_EQ(0xFFFFFFu, Out.PixelAt(0, 15) & 0xFFFFFF) << "transparent colour stays out";
}

TEST_F(SpeedButton, PlacementOfGlyphAndCaption) {
    // Client 40 x 30, glyph 16 x 16, no caption: every rule on one axis.
    struct Case {
        TButtonLayout Layout;
        int Margin, Spacing;
        TPoint Glyph;
    } Cases[] = {
        {blGlyphLeft, -1, 4, {12, 7}},   // centred: (40 - 16 + 1) / 2
        {blGlyphLeft, 3, 4, {3, 7}},     // at the margin
        {blGlyphRight, 3, 4, {21, 7}},   // 40 - 3 - 16
        {blGlyphTop, 2, 4, {12, 2}},     // (40 - 16 + 1) / 2 across
        {blGlyphBottom, 2, 4, {12, 12}}, // 30 - 2 - 16
        {blGlyphLeft, -1, -1, {12, 7}},  // no caption: spacing 0, centred
    };
    TBitmap Probe(1, 1);
    // Spacing must not count when the caption is empty. If the 4 did, the first row would give (40
    // - 16 - 4 + 1) / 2 = 10 instead of 12. The 1 x 1 bitmap only lends a canvas for measuring
    // text.
    for (const Case& C : Cases) {
        TfrSpeedButton B(nullptr);
        auto G = MakeGlyph(16, 16);
        B.SetGlyph(G.get());
        TPoint P{0, 0};
        TRect Text;
        B.GetButtonGlyph()->CalcButtonLayout(Probe.GetCanvas(), TRect{0, 0, 40, 30}, TPoint{0, 0}, "",
                                             C.Layout, C.Margin, C.Spacing, P, Text);
        EXPECT_EQ(C.Glyph.x, P.x) << C.Layout << " " << C.Margin << " " << C.Spacing;
        EXPECT_EQ(C.Glyph.y, P.y) << C.Layout << " " << C.Margin << " " << C.Spacing;
    }
    // With a caption the glyph and text sit side by side, spacing apart.
    TfrSpeedButton B(nullptr);
    auto G = MakeGlyph(16, 16);
    B.SetGlyph(G.get());
    TPoint P{0, 0};
    TRect Text;
    B.GetButtonGlyph()->CalcButtonLayout(Probe.GetCanvas(), TRect{1, 1, 101, 31}, TPoint{0, 0}, "Ab",
                                         blGlyphLeft, -1, 4, P, Text);
    const int TW = Text.Right - Text.Left;
    EXPECT_GT(TW, 0);
    EXPECT_EQ(P.x + 16 + 4, Text.Left);
    // Glyph, gap and text are centred as one block in the client width of 100, which starts at 1.
    // With a text 20 wide the block is 40, so the glyph is at 1 + 61 / 2 = 31 and the text at 51.
    EXPECT_EQ(1 + (100 - (16 + 4 + TW) + 1) / 2, P.x);
}
