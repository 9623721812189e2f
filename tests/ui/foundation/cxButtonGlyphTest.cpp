/*
 * Tests how a button's glyph strip becomes drawable images. The strip is cut into images side by
 * side, the button's state picks a kind, and the first draw of that kind puts its image into a
 * slot of a list, which glyphs with images of the same size share through one cache. Replacing or
 * editing the bitmap frees the slots again, and an unused list leaves the cache. The earlier tests
 * drive TcxButtonGlyph directly; the later ones reach it through TcxButton, where painting, an
 * action or the creation of the window sets the same steps off.
 */
#include "ui/foundation/cxButtonGlyph.h"

#include "ControlTestSupport.h"

#include "platform/vcl/ActnList.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxButtons.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A strip of N images of Size x Size on an olive background: image k has a
// black square in its middle and a white dot at (1, 1).
std::unique_ptr<TBitmap> Strip(int N, int Size) {
    auto B = std::make_unique<TBitmap>(N * Size, Size);
    TCanvas* C = B->GetCanvas();
    C->GetBrush()->SetColor(static_cast<TColor>(0x008080));
    C->FillRect(TRect{0, 0, N * Size, Size});
    for (int K = 0; K < N; ++K) {
        C->GetBrush()->SetColor(clBlack);
        // FillRect leaves out the right and bottom edges, so with Size 16 the square covers pixels
        // 3 to 12 and (13, 13) is the first one diagonally past it. The disabled-image test relies
        // on these positions.
        C->FillRect(TRect{K * Size + 3, 3, K * Size + Size - 3, Size - 3});
        C->SetPixel(K * Size + 1, 1, clWhite);
    }
    return B;
}

struct TcxButtonGlyphTest : TControlTest {
    void TearDown() override {
        TControlTest::TearDown();
        // The test body has returned by now, so glyphs local to it are already destroyed and have
        // given back their slots. A glyph that outlives its test fails here.
        EXPECT_EQ(TcxGlyphCache::Instance(), nullptr) << "the cache goes with the last glyph";
    }
};

TEST_F(TcxButtonGlyphTest, KindsByStateAndImageCount) {
    struct TCase {
        TcxButtonState State;
        Integer NumGlyphs;
        TcxGlyphKind Kind;
    };
    // Default and hot share the up image even when the strip has four. Pressed needs a third image
    // to be Down and falls back to Up with two. Disabled is a kind of its own even with one image,
    // since its picture is then derived from the first.
    const TCase Cases[] = {
        {cxbsNormal, 1, TcxGlyphKind::Up},
        {cxbsDefault, 4, TcxGlyphKind::Up},
        {cxbsHot, 4, TcxGlyphKind::Up},
        {cxbsPressed, 2, TcxGlyphKind::Up},
        {cxbsPressed, 3, TcxGlyphKind::Down},
        {cxbsDisabled, 1, TcxGlyphKind::Disabled},
        {cxbsDisabled, 2, TcxGlyphKind::Disabled},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(TcxButtonGlyph::KindFor(C.State, C.NumGlyphs), C.Kind) << C.State << " " << C.NumGlyphs;
}

TEST_F(TcxButtonGlyphTest, ButtonsShareOneListPerSizeAndFreeSlotsAreReused) {
    TBitmap Target(64, 64);
    TcxButtonGlyph A, B, Other;
    // Each temporary strip dies at the end of its statement, while the draws come later, so this
    // works only if SetGlyph keeps what it needs from the bitmap.
    A.SetGlyph(Strip(1, 16).get());
    B.SetGlyph(Strip(2, 16).get());
    // Images of 12 x 12 cannot go into the 16 x 16 list that A and B share, hence the two lists
    // counted below.
    Other.SetGlyph(Strip(1, 12).get());
    EXPECT_EQ(A.GetList(), nullptr) << "images are made on first use";
    A.Draw(Target.GetCanvas(), 0, 0, cxbsNormal);
    B.Draw(Target.GetCanvas(), 0, 0, cxbsNormal);
    B.Draw(Target.GetCanvas(), 0, 0, cxbsDisabled);
    Other.Draw(Target.GetCanvas(), 0, 0, cxbsNormal);
    ASSERT_NE(A.GetList(), nullptr);
    EXPECT_EQ(A.GetList(), B.GetList());
    EXPECT_NE(A.GetList(), Other.GetList());
    EXPECT_EQ(TcxGlyphCache::Instance()->GetListCount(), 2);
    TcxGlyphList* List = A.GetList();
    // Slots are handed out in the order of first drawing: A's up image, B's up image, then B's
    // disabled one.
    EXPECT_EQ(List->GetUsedCount(), 3);
    EXPECT_EQ(A.GetImageIndex(TcxGlyphKind::Up), 0);
    EXPECT_EQ(B.GetImageIndex(TcxGlyphKind::Up), 1);
    EXPECT_EQ(B.GetImageIndex(TcxGlyphKind::Disabled), 2);
    // Drawing again makes nothing new.
    A.Draw(Target.GetCanvas(), 0, 0, cxbsHot);
    // Hot maps to Up, which A already has in slot 0.
    EXPECT_EQ(List->GetUsedCount(), 3);
    // Dropping A's glyph frees its slot; the next image takes it.
    A.SetGlyph(nullptr);
    // B's two images keep the list alive, so the List pointer may still be used after A has let
    // go.
    EXPECT_EQ(List->GetUsedCount(), 2);
    EXPECT_FALSE(List->IsUsed(0));
    // Pressed resolves to B's existing up image in slot 1. If this draw made a new image, it would
    // take the free slot 0 that C is to get below.
    B.Draw(Target.GetCanvas(), 0, 0, cxbsPressed);
    EXPECT_EQ(B.GetImageIndex(TcxGlyphKind::Up), 1) << "pressed with two images shows up";
    TcxButtonGlyph C;
    C.SetGlyph(Strip(1, 16).get());
    C.Draw(Target.GetCanvas(), 0, 0, cxbsNormal);
    EXPECT_EQ(C.GetImageIndex(TcxGlyphKind::Up), 0) << "the first free slot";
    // GetCount counts slots, free ones included, while GetUsedCount counts the images in them.
    EXPECT_EQ(List->GetCount(), 3) << "the list did not grow";
    // A list without used images leaves the cache.
    Other.SetGlyph(nullptr);
    EXPECT_EQ(TcxGlyphCache::Instance()->GetListCount(), 1);
}

TEST_F(TcxButtonGlyphTest, DisabledImagesAreEmbossedOrRecoloured) {
    TBitmap Target(40, 20);
    // Red occurs nowhere in the strips, so a red pixel after drawing can only be the target
    // showing through.
    Target.GetCanvas()->GetBrush()->SetColor(clRed);
    Target.GetCanvas()->FillRect(TRect{0, 0, 40, 20});
    // One image: derived. The black square's pixels turn shadow, the pixel
    // right below its bottom-right corner highlight; the olive background
    // stays transparent.
    TcxButtonGlyph One;
    One.SetGlyph(Strip(1, 16).get());
    One.Draw(Target.GetCanvas(), 0, 0, cxbsDisabled);
    EXPECT_EQ(Target.PixelAt(5, 5), ColorToRGB(clBtnShadow));
    // The highlight is the square's shape moved one pixel right and down: its corner (12, 12)
    // lands on (13, 13), which the shadow does not cover.
    EXPECT_EQ(Target.PixelAt(13, 13), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(Target.PixelAt(15, 0), ColorToRGB(clRed)) << "the background shows through";
    // Two images: the second is the disabled one, its white turning
    // highlight, grey shadow and olive face.
    auto Two = Strip(2, 16);
    // This puts one grey pixel into the second image's black square, at (5, 5) within that image.
    // The strip has no grey otherwise, and (6, 6) beside it stays black for the last check.
    Two->GetCanvas()->SetPixel(16 + 5, 5, static_cast<TColor>(0x808080));
    TcxButtonGlyph G;
    G.SetGlyph(Two.get());
    // With a count of 1 the disabled image would be derived by embossing, and the colours checked
    // below would not apply.
    ASSERT_EQ(G.GetNumGlyphs(), 2);
    G.Draw(Target.GetCanvas(), 20, 0, cxbsDisabled);
    EXPECT_EQ(Target.PixelAt(20 + 1, 1), ColorToRGB(clBtnHighlight)) << "white";
    EXPECT_EQ(Target.PixelAt(20 + 5, 5), ColorToRGB(clBtnShadow)) << "grey";
    EXPECT_EQ(Target.PixelAt(20 + 6, 6), 0x000000u) << "black stays";
}

TEST_F(TcxButtonGlyphTest, ZeroHeightIsNoGlyphAndStripsSetTheImageCount) {
    struct TCase {
        int W, H, Before, After;
        bool Empty;
    };
    // The count becomes width / height when that is whole and at most 4: 64 / 16 gives 4 and 32 /
    // 16 gives 2. 100 / 16 is not whole, so the 3 set before stays; 96 / 16 = 6 is too many and
    // ends as 1. A height of 0 must leave the count alone without dividing.
    const TCase Cases[] = {{64, 16, 1, 4, false},
                           {100, 16, 3, 3, false},
                           {96, 16, 1, 1, false},
                           {32, 16, 1, 2, false},
                           {16, 0, 2, 2, true}};
    for (const TCase& C : Cases) {
        TcxButtonGlyph G;
        G.SetNumGlyphs(C.Before);
        TBitmap B(C.W, C.H);
        G.SetGlyph(&B);
        EXPECT_EQ(G.GetNumGlyphs(), C.After) << C.W << "x" << C.H;
        EXPECT_EQ(G.IsEmpty(), C.Empty) << C.W << "x" << C.H;
    }
}

TEST_F(TcxButtonGlyphTest, AButtonRepaintsWhenItsGlyphBitmapChanges) {
    auto* Button = new TcxButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(10, 10, 100, 30);
    Button->SetGlyph(Strip(1, 16).get());
    Pump();
    TcxGlyphList* List = Button->GetButtonGlyph()->GetList();
    ASSERT_NE(List, nullptr) << "painting made the up image";
    EXPECT_EQ(List->GetUsedCount(), 1);
    // Drawing into the bitmap drops the images made from it.
    Button->GetGlyph()->GetCanvas()->SetPixel(0, 0, clRed);
    // -1 means that no image of this kind exists. The check has to come before the next Pump,
    // whose repaint makes the image again.
    EXPECT_EQ(Button->GetButtonGlyph()->GetImageIndex(TcxGlyphKind::Up), -1);
    Pump();
    EXPECT_NE(Button->GetButtonGlyph()->GetImageIndex(TcxGlyphKind::Up), -1) << "made again on repaint";
    delete Button;
}

TEST_F(TcxButtonGlyphTest, AnActionsImageBecomesTheGlyphOnlyWhenThereIsNone) {
    auto* Images = new TImageList(Form);
    Images->SetWidth(12);
    Images->SetHeight(12);
    TBitmap Red(12, 12);
    Red.GetCanvas()->GetBrush()->SetColor(clRed);
    Red.GetCanvas()->FillRect(TRect{0, 0, 12, 12});
    Images->Add(&Red, nullptr);
    auto* List = new TActionList(Form);
    List->SetImages(Images);
    auto* Action = new TAction(Form);
    Action->SetActionList(List);
    Action->SetImageIndex(0);
    struct TCase {
        const char* What;
        bool OwnGlyph;
        int Width;
        COLORREF Pixel;
    };
    // Width and pixel both tell the source apart: the action's image is 12 wide and red (a
    // COLORREF keeps red in its low byte), while the strip is 16 wide and black at (6, 6), inside
    // its square.
    for (TCase C : {TCase{"taken from the action", false, 12, 0x0000FF},
                    TCase{"its own glyph stays", true, 16, 0x000000}}) {
        auto* Button = new TcxButton(Form);
        Button->SetParent(Form);
        // The glyph has to be there before SetAction, since that call decides whether the action's
        // image is taken.
        if (C.OwnGlyph) Button->SetGlyph(Strip(1, 16).get());
        Button->SetAction(Action);
        EXPECT_EQ(Button->GetGlyph()->GetWidth(), C.Width) << C.What;
        EXPECT_EQ(Button->GetGlyph()->PixelAt(6, 6), C.Pixel) << C.What;
        // Having a glyph turns system painting off, whichever way the glyph came.
        EXPECT_FALSE(Button->GetUseSystemPaint()) << C.What;
        delete Button;
    }
}

// Creating the window makes the glyph's image for the button's state
// before anything is painted: up when enabled, disabled otherwise.
TEST_F(TcxButtonGlyphTest, CreatingTheWindowPreparesTheImage) {
    for (bool Enabled : {true, false}) {
        auto* Button = new TcxButton(Form);
        Button->SetBounds(10, 10, 100, 30);
        Button->SetEnabled(Enabled);
        TBitmap B(16, 16);
        Button->SetGlyph(&B);
        TcxButtonGlyph* G = Button->GetButtonGlyph();
        // Setting the glyph alone makes no image, so whatever is found further down came from
        // creating the window.
        ASSERT_EQ(G->GetImageIndex(TcxGlyphKind::Up), -1);
        Button->SetParent(Form);
        // No Pump runs between this and the checks, so they see the state before any painting.
        Button->HandleNeeded();
        EXPECT_EQ(G->GetImageIndex(TcxGlyphKind::Up) >= 0, Enabled);
        // Just one kind is made for each state: a disabled button gets its disabled image and its
        // up index stays -1.
        EXPECT_EQ(G->GetImageIndex(TcxGlyphKind::Disabled) >= 0, !Enabled);
        delete Button;
    }
}

} // namespace
