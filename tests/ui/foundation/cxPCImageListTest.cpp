/*
 * Tests the wrapper that draws images from a TImageList, optionally turned by a quarter for
 * vertical tab text. Turned copies are made when an image is first drawn and kept until the
 * rotation or the list changes. A callback given to the constructor reports changes, and the tests
 * count its calls. The last test goes through a real tab control, where the tab position and text
 * direction select the rotation.
 */
#include "ui/foundation/cxPCImageList.h"

#include "ControlTestSupport.h"

#include "platform/vcl/ImgList.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxPC.h"
#include "ui/foundation/cxPCTabs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct TcxPCImageListTest : TControlTest {
    // A list of 16 x 8 images: red on the left half, blue on the right.
    TImageList* MakeList(int Count) {
        // The form owns the list, but a test may delete it earlier to see how its users react.
        auto* L = new TImageList(Form);
        L->SetWidth(16);
        L->SetHeight(8);
        for (int I = 0; I < Count; ++I) {
            TBitmap B(16, 8);
            B.GetCanvas()->GetBrush()->SetColor(clRed);
            B.GetCanvas()->FillRect(TRect{0, 0, 8, 8});
            B.GetCanvas()->GetBrush()->SetColor(clBlue);
            B.GetCanvas()->FillRect(TRect{8, 0, 16, 8});
            L->Add(&B, nullptr);
        }
        return L;
    }
};

TEST_F(TcxPCImageListTest, DrawRefusesAMissingListAndABadIndex) {
    int Changes = 0;
    TcxPCImageList W([&] { ++Changes; });
    TBitmap Target(40, 40);
    TcxCanvas C(Target.GetCanvas());
    struct TCase {
        const char* What;
        Integer Index;
        const char* Message;
    };
    try {
        W.Draw(&C, 0, 0, 0, clWhite, true);
        // FAIL leaves the test at once, whereas ADD_FAILURE in the loop below records the problem
        // and goes on with the next index.
        FAIL() << "no list";
    } catch (const EcxPCError& E) {
        EXPECT_EQ(std::string(E.GetMessage()), "TcxPCImageList.Draw: BaseImages is not assigned");
    }
    W.SetImages(MakeList(2));
    EXPECT_EQ(Changes, 1);
    // With two images the valid range is 0 to 1, so -1 and 2 are the nearest values outside it on
    // either side.
    for (TCase K : {TCase{"below", -1, "TcxPCImageList.Draw: Index (-1) must be between 0 and 1"},
                    TCase{"past the end", 2, "TcxPCImageList.Draw: Index (2) must be between 0 and 1"}}) {
        try {
            W.Draw(&C, 0, 0, K.Index, clWhite, true);
            ADD_FAILURE() << K.What;
        } catch (const EcxPCError& E) {
            EXPECT_EQ(std::string(E.GetMessage()), K.Message) << K.What;
        }
    }
}

TEST_F(TcxPCImageListTest, TurnedImagesSwapTheirSizeAndAreCachedPerColour) {
    int Changes = 0;
    TcxPCImageList W([&] { ++Changes; });
    W.SetRotationKind(1);
    EXPECT_EQ(W.GetRotationKind(), 0) << "taken only while the list holds images";
    TImageList* L = MakeList(2);
    W.SetImages(L);
    EXPECT_EQ(W.GetWidth(), 16);
    EXPECT_EQ(W.GetHeight(), 8);
    struct TCase {
        Integer Kind;
        TPoint Red, Blue; // where the left and the right half end up
    };
    // The 16 x 8 image becomes 8 x 16. Kind 1 turns it counterclockwise: the red left half moves
    // to the bottom, around (4, 12), and blue to the top, around (4, 4). Kind 2 turns it clockwise
    // and swaps the two.
    for (TCase K : {TCase{1, TPoint{4, 12}, TPoint{4, 4}}, TCase{2, TPoint{4, 4}, TPoint{4, 12}}}) {
        const int Before = Changes;
        W.SetRotationKind(K.Kind);
        EXPECT_EQ(Changes, Before + 1);
        EXPECT_EQ(W.GetWidth(), 8);
        EXPECT_EQ(W.GetHeight(), 16);
        // The cache has a slot per image even before anything is drawn. In the second round the
        // false answer for image 1 also shows that the new rotation dropped the copy drawn in the
        // first.
        EXPECT_EQ(W.GetCacheCount(), 2);
        EXPECT_FALSE(W.IsCached(1));
        TBitmap Target(20, 20);
        TcxCanvas C(Target.GetCanvas());
        W.Draw(&C, 0, 0, 1, clWhite, true);
        EXPECT_TRUE(W.IsCached(1));
        EXPECT_FALSE(W.IsCached(0));
        EXPECT_EQ(Target.PixelAt(K.Red.X, K.Red.Y), ColorToRGB(clRed)) << K.Kind;
        EXPECT_EQ(Target.PixelAt(K.Blue.X, K.Blue.Y), ColorToRGB(clBlue)) << K.Kind;
    }
    // A change of the list drops the turned copies.
    TBitmap Extra(16, 8);
    L->Add(&Extra, nullptr);
    EXPECT_EQ(W.GetCacheCount(), 3);
    EXPECT_FALSE(W.IsCached(1));
    // Freeing the list leaves the wrapper without one.
    const int Before = Changes;
    // The wrapper has to notice this itself; keeping the old pointer would make the calls below
    // use a freed list.
    delete L;
    EXPECT_EQ(W.GetImages(), nullptr);
    EXPECT_GT(Changes, Before);
    EXPECT_EQ(W.GetWidth(), 0);
}

TEST_F(TcxPCImageListTest, TheControlFollowsItsListAndTurnsImagesWithVerticalText) {
    auto* PC = new TcxTabControl(Form);
    PC->SetParent(Form);
    PC->SetBounds(0, 0, 300, 200);
    TImageList* L = MakeList(1);
    PC->SetImages(L);
    PC->GetTabs()->Add("One");
    PC->GetTabs()->GetTab(0)->SetImageIndex(0);
    Pump();
    EXPECT_EQ(PC->GetImageList()->GetRotationKind(), 0);
    // Tabs on the left carry text running upwards, so the images turn with it. Adding
    // pcoTopToBottomText reverses the direction and moves the rotation from 1 to 2.
    PC->SetTabPosition(tpLeft);
    Pump();
    EXPECT_EQ(PC->GetImageList()->GetRotationKind(), 1) << "bottom-to-top text";
    PC->SetOptions(PC->GetOptions() + TcxPCOptions{pcoTopToBottomText});
    Pump();
    EXPECT_EQ(PC->GetImageList()->GetRotationKind(), 2);
    delete L;
    EXPECT_EQ(PC->GetImages(), nullptr) << "a freed list is dropped";
    // Tab 0 still has image index 0 although the list is gone, so this repaint checks that drawing
    // copes with it.
    PC->Repaint();
    Pump();
    delete PC;
}

} // namespace
