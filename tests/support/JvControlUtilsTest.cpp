/*
 * Exercises the control helpers against the platform layer: hot-track font syncing, watched
 * component and image list references, transparent bitmap stretching, and some window, colour,
 * cursor and window procedure helpers. The drawing tests paint small bitmaps in plain colours,
 * draw one onto another and read single pixels back. The reference tests use a watching component
 * that counts the removals it hears, so they can tell a dropped watch from one that is merely
 * ignored. Objects made with new are freed by hand at the end of a test or loop round. Tests that
 * touch the global screen or window system put it back, since later tests share it.
 */
#include "support/JvControlUtils.h"

#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The caller owns the font and has to Free it.
TFont* MakeFont(const char* Name, Integer Height, TColor Color, TFontStyles Style, TFontCharset Charset,
                TFontPitch Pitch) {
    auto* F = new TFont();
    F->SetName(Name);
    F->SetHeight(Height);
    F->SetColor(Color);
    F->SetStyle(Style);
    F->SetCharset(Charset);
    F->SetPitch(Pitch);
    return F;
}

} // namespace

// 69 is 1 + 4 + 64: hoFollowFont, hoPreserveColor and hoPreserveStyle, by the bit order that the
// next test fixes.
TEST(JvControlUtils, DefaultOptionsAreStoredAs69) {
    EXPECT_EQ(69u, DefaultTrackFontOptions.ToInt());
}

// The array order is the bit order, so option N must have the value 1 shifted left by N.
// Reordering the enumeration would give saved numbers such as 69 another meaning.
TEST(JvControlUtils, EachTrackFontOptionIsItsOwnBit) {
    const TJvTrackFontOption Options[] = {hoFollowFont,     hoPreserveCharSet, hoPreserveColor,
                                          hoPreserveHeight, hoPreserveName,    hoPreservePitch,
                                          hoPreserveStyle};
    for (unsigned N = 0; N < 7; ++N)
        EXPECT_EQ(1u << N, TJvTrackFontOptions{Options[N]}.ToInt()) << N;
}

// Without hoFollowFont nothing is copied, whatever else is set. With it, each attribute is copied
// unless its own preserve option is present.
TEST(JvControlUtils, SyncHotTrackFontCopiesWhatIsNotPreserved) {
    struct Case {
        const char* Name;
        TJvTrackFontOptions Options;
        // True means that the hot font must end up with the value of the plain font, false that it
        // keeps its own.
        bool CharSet, Color, Height, FontName, Pitch, Style; // copied from the font
    };
    // The value 0x7F sets all seven bits, so follow is on and each attribute is still preserved.
    const Case Cases[] = {
        {"without follow nothing moves", TJvTrackFontOptions{hoPreserveColor}, false, false, false, false,
         false, false},
        {"the controls' default", DefaultTrackFontOptions, true, false, true, true, true, false},
        {"follow everything", TJvTrackFontOptions{hoFollowFont}, true, true, true, true, true, true},
        {"keep all", TJvTrackFontOptions::FromInt(0x7F), false, false, false, false, false, false},
        {"keep height and name", TJvTrackFontOptions{hoFollowFont, hoPreserveHeight, hoPreserveName}, true,
         true, false, false, true, true},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The two fonts differ in all six attributes, so every check can tell a copied value from
        // a kept one.
        TFont* Font = MakeFont("Arial", -13, clRed, TFontStyles{fsBold}, 2, fpFixed);
        TFont* Hot = MakeFont("Courier", -20, clBlue, TFontStyles{fsUnderline}, 0, fpVariable);
        SyncHotTrackFont(Hot, Font, C.Options);
        EXPECT_EQ(C.CharSet ? 2 : 0, Hot->GetCharset());
        EXPECT_EQ(C.Color ? clRed : clBlue, Hot->GetColor());
        EXPECT_EQ(C.Height ? -13 : -20, Hot->GetHeight());
        EXPECT_EQ(C.FontName ? "Arial" : "Courier", Hot->GetName());
        EXPECT_EQ(C.Pitch ? fpFixed : fpVariable, Hot->GetPitch());
        EXPECT_EQ(C.Style ? TFontStyles{fsBold} : TFontStyles{fsUnderline}, Hot->GetStyle());
        Font->Free();
        Hot->Free();
    }
}

namespace {

// Stands in for a control that holds references to other components. Its pointers are handed by
// reference to the replace helpers and cleared here when the component they name goes away.
class TWatcher : public TComponent {
    K_CLASS(TWatcher, TComponent)
public:
    using TComponent::TComponent;
    TComponent* Ref = nullptr;
    TCustomImageList* List = nullptr;
    int Removals = 0; // every removal heard, watched reference or not

protected:
    // Arrives for components that this one has asked to be told about. The count goes up before
    // the pointers are compared, so a watch left behind on a replaced component is noticed even
    // though no pointer matches it any more.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation != opRemove) return;
        ++Removals;
        if (AComponent == Ref) Ref = nullptr;
        if (AComponent == List) List = nullptr;
    }
};

// Makes Change callable from a test, so that a list change can be reported by hand.
class TChangingList : public TImageList {
public:
    using TCustomImageList::Change;
    using TImageList::TImageList;
};

class TChangeCounter : public TObject {
public:
    // The sender is ignored, so hits from different lists add up in one count.
    void Hit(TObject*) { ++Count; }
    int Count = 0;
};

} // namespace

// The helper returns true only when the reference really changes. A change also moves the free
// notification from the old component to the new one.
TEST(JvControlUtils, ReplaceComponentReferenceKeepsFreeNotifications) {
    auto* Owner = new TWatcher(nullptr);
    auto* A = new TComponent(nullptr);
    auto* B = new TComponent(nullptr);
    EXPECT_FALSE(ReplaceComponentReference(nullptr, A, Owner->Ref)); // no owner: nothing stored
    EXPECT_EQ(nullptr, Owner->Ref);
    EXPECT_TRUE(ReplaceComponentReference(Owner, A, Owner->Ref));
    EXPECT_EQ(A, Owner->Ref);
    EXPECT_FALSE(ReplaceComponentReference(Owner, A, Owner->Ref)); // same value
    EXPECT_TRUE(ReplaceComponentReference(Owner, B, Owner->Ref));
    A->Free(); // no longer watched: the reference to B stays
    EXPECT_EQ(B, Owner->Ref);
    B->Free(); // watched: the owner hears of it
    EXPECT_EQ(nullptr, Owner->Ref);
    Owner->Free();
}

// Guards the order of work inside the helper: it must see that the value is the same before it
// takes the old watch away, or the reference would be left dangling once A is freed.
TEST(JvControlUtils, ReplaceComponentReferenceWithTheSameValueKeepsTheWatch) {
    auto* Owner = new TWatcher(nullptr);
    auto* A = new TComponent(nullptr);
    ASSERT_TRUE(ReplaceComponentReference(Owner, A, Owner->Ref));
    EXPECT_FALSE(ReplaceComponentReference(Owner, A, Owner->Ref));
    A->Free(); // still watched after the refused replacement
    EXPECT_EQ(nullptr, Owner->Ref);
    // One removal heard for one freed component.
    EXPECT_EQ(1, Owner->Removals);
    Owner->Free();
}

TEST(JvControlUtils, ReplaceComponentReferenceWithNothingStopsWatchingTheOld) {
    auto* Owner = new TWatcher(nullptr);
    auto* A = new TComponent(nullptr);
    ASSERT_TRUE(ReplaceComponentReference(Owner, A, Owner->Ref));
    // The cast gives the null a component type, which a bare nullptr does not carry.
    EXPECT_TRUE(ReplaceComponentReference(Owner, static_cast<TComponent*>(nullptr), Owner->Ref));
    EXPECT_EQ(nullptr, Owner->Ref);
    A->Free();
    // The cleared pointer alone could not show this; the counter proves that the owner was not
    // told about A at all.
    EXPECT_EQ(0, Owner->Removals);
    Owner->Free();
}

// Three things have to move together: the pointer, the change link's registration and the owner's
// free notification. Each step below swaps the list and then triggers a change or a free to see
// who still hears of it.
TEST(JvControlUtils, ReplaceImageListReferenceMovesTheChangeLinkAndTheWatch) {
    auto* Owner = new TWatcher(nullptr);
    auto* L1 = new TChangingList(nullptr);
    auto* L2 = new TChangingList(nullptr);
    TChangeLink Link;
    TChangeCounter Changes;
    Link.SetOnChange(TNotifyEvent(&Changes, &TChangeCounter::Hit));

    EXPECT_FALSE(ReplaceImageListReference(nullptr, L1, Owner->List, &Link)); // no owner
    EXPECT_EQ(nullptr, Owner->List);
    L1->Change();
    EXPECT_EQ(0, Changes.Count) << "no owner: the link is not registered";

    ASSERT_TRUE(ReplaceImageListReference(Owner, L1, Owner->List, &Link));
    EXPECT_EQ(L1, Owner->List);
    EXPECT_EQ(L1, Link.GetSender());
    L1->Change();
    EXPECT_EQ(1, Changes.Count);

    EXPECT_FALSE(ReplaceImageListReference(Owner, L1, Owner->List, &Link)); // same list
    EXPECT_EQ(L1, Owner->List);
    // The count goes from 1 to 2. A link lost in the refused replacement would leave it at 1, and
    // one registered twice would make it 3.
    L1->Change();
    EXPECT_EQ(2, Changes.Count) << "the same list keeps the link";

    ASSERT_TRUE(ReplaceImageListReference(Owner, L2, Owner->List, &Link));
    L1->Change();
    EXPECT_EQ(2, Changes.Count) << "the old list no longer tells the link";
    L2->Change();
    EXPECT_EQ(3, Changes.Count);
    L1->Free();
    EXPECT_EQ(0, Owner->Removals) << "the old list is no longer watched";
    EXPECT_EQ(L2, Owner->List);

    // Setting null detaches the link and the watch from the second list without attaching them
    // anywhere else.
    ASSERT_TRUE(ReplaceImageListReference(Owner, nullptr, Owner->List, &Link));
    L2->Change();
    EXPECT_EQ(3, Changes.Count);
    L2->Free();
    EXPECT_EQ(0, Owner->Removals);

    auto* L3 = new TChangingList(nullptr);
    ASSERT_TRUE(ReplaceImageListReference(Owner, L3, Owner->List, &Link));
    L3->Free(); // watched: the owner hears of it
    EXPECT_EQ(1, Owner->Removals);
    EXPECT_EQ(nullptr, Owner->List);
    Owner->Free();
}

namespace {

// Gives back a bitmap filled with one colour, which the caller owns and must Free. The size has to
// be set before the fill, since there is nothing to paint on until then. The right and bottom
// edges of the rectangle are exclusive, so 0, 0, W, H covers each pixel.
TBitmap* NewBitmap(int W, int H, TColor Fill) {
    auto* B = new TBitmap();
    B->SetWidth(W);
    B->SetHeight(H);
    B->GetCanvas()->GetBrush()->SetColor(Fill);
    TRect R{0, 0, W, H};
    B->GetCanvas()->FillRect(R);
    return B;
}

} // namespace

// The transparent colour can be given in three ways: clDefault takes the colour of the bottom-left
// pixel, a named colour is used as it is, and clNone draws every pixel.
TEST(JvControlUtils, TransparentStretchKeepsTheBackgroundWhereTheSourceIsTransparent) {
    struct Case {
        const char* Name;
        TColor Transparent;
        // The colour expected where the source is green: the blue background if green was left
        // out, green itself if it was drawn.
        TColor ExpectedWhereGreen;
    } Cases[] = {
        {"bottom-left pixel", clDefault, clBlue},
        {"named colour", clLime, clBlue},
        {"nothing transparent", clNone, clLime},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Source 2 x 2: red on the top row, green (lime) bottom-left, yellow
        // bottom-right (so that only the bottom-left pixel names the colour).
        TBitmap* Src = NewBitmap(2, 2, clLime);
        Src->GetCanvas()->SetPixel(0, 0, clRed);
        Src->GetCanvas()->SetPixel(1, 0, clRed);
        Src->GetCanvas()->SetPixel(1, 1, clYellow);
        TBitmap* Dst = NewBitmap(4, 4, clBlue);
        // Size 0 x 0: drawn at the bitmap's own size; then stretched to 4 x 4.
        DrawBitmapTransparentStretched(Dst->GetCanvas(), Src, C.Transparent, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(clRed, Dst->GetCanvas()->GetPixel(1, 0));
        EXPECT_EQ(C.ExpectedWhereGreen, Dst->GetCanvas()->GetPixel(0, 1));
        EXPECT_EQ(clYellow, Dst->GetCanvas()->GetPixel(1, 1));
        EXPECT_EQ(clBlue, Dst->GetCanvas()->GetPixel(2, 2)); // outside the drawn 2 x 2
        // Stretched by two, target pixel (3, 1) comes from source (1, 0), (0, 3) from (0, 1) and
        // (3, 3) from (1, 1). All three lie outside the 2 x 2 area of the first draw, so they show
        // the second draw alone.
        DrawBitmapTransparentStretched(Dst->GetCanvas(), Src, C.Transparent, 0, 0, 4, 4, 0, 0, 2, 2);
        EXPECT_EQ(clRed, Dst->GetCanvas()->GetPixel(3, 1));
        EXPECT_EQ(C.ExpectedWhereGreen, Dst->GetCanvas()->GetPixel(0, 3));
        EXPECT_EQ(clYellow, Dst->GetCanvas()->GetPixel(3, 3));
        Src->Free();
        Dst->Free();
    }
}

namespace {

struct TPixel {
    Integer X, Y;
    TColor Color;
};

} // namespace

// Which part of the bitmap lands where, for the sizes and source rectangles
// the callers pass. The strip is 3 x 1: red, lime, yellow; the target 4 x 4 blue.
TEST(JvControlUtils, SourceAndTargetRectangles) {
    struct Case {
        const char* Name;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*Draw)(TCanvas* Dest, TBitmap* Strip);
        std::vector<TPixel> Expected;
    };
    // The expected pixels include some just outside the drawn area, to catch a draw that is too
    // large. If either source size is 0, the whole bitmap is taken and the source offset is
    // ignored: offset 1, 1 would otherwise start below a strip that is one pixel high.
    const Case Cases[] = {
        {"no size: the bitmap's own 3 x 1",
         [](TCanvas* D, TBitmap* B) { DrawBitmapTransparentStretched(D, B, clNone, 0, 0, 0, 0, 0, 0, 0, 0); },
         {{0, 0, clRed}, {2, 0, clYellow}, {3, 0, clBlue}, {0, 1, clBlue}, {0, 2, clBlue}}},
        {"rectangle {1,0,3,1} stretched to 4 x 2, lime transparent",
         [](TCanvas* D, TBitmap* B) {
             // The rectangle's right edge is exclusive, so it holds two pixels, lime and yellow.
             // Stretched to a width of 4, lime covers columns 0 and 1 and yellow covers 2 and 3.
             // Lime is transparent, so the left half stays blue.
             DrawBitmapRectTransparentStretched(D, 0, 0, 4, 2, TRect{1, 0, 3, 1}, B, clLime);
         },
         {{0, 0, clBlue}, {1, 1, clBlue}, {2, 0, clYellow}, {3, 1, clYellow}, {0, 2, clBlue}}},
        {"source width 0: the whole bitmap from 0,0",
         [](TCanvas* D, TBitmap* B) { DrawBitmapTransparentStretched(D, B, clNone, 0, 0, 0, 0, 1, 1, 0, 5); },
         {{0, 0, clRed}, {1, 0, clLime}, {2, 0, clYellow}, {0, 1, clBlue}}},
        {"source height 0: the whole bitmap from 0,0",
         [](TCanvas* D, TBitmap* B) { DrawBitmapTransparentStretched(D, B, clNone, 0, 0, 3, 2, 1, 1, 5, 0); },
         {{0, 0, clRed}, {1, 1, clLime}, {2, 1, clYellow}, {0, 2, clBlue}}},
        {"at an offset, lime transparent",
         [](TCanvas* D, TBitmap* B) { DrawBitmapTransparentStretched(D, B, clLime, 1, 2, 3, 2, 0, 0, 3, 1); },
         {{1, 2, clRed}, {2, 3, clBlue}, {3, 3, clYellow}, {0, 2, clBlue}, {1, 1, clBlue}}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Made anew for each case, so that no draw can affect the next one.
        TBitmap* Strip = NewBitmap(3, 1, clRed);
        Strip->GetCanvas()->SetPixel(1, 0, clLime);
        Strip->GetCanvas()->SetPixel(2, 0, clYellow);
        TBitmap* Dst = NewBitmap(4, 4, clBlue);
        C.Draw(Dst->GetCanvas(), Strip);
        for (const TPixel& P : C.Expected)
            EXPECT_EQ(P.Color, Dst->GetCanvas()->GetPixel(P.X, P.Y)) << P.X << "," << P.Y;
        Strip->Free();
        Dst->Free();
    }
}

TEST(JvControlUtils, AnEmptyBitmapDrawsNothing) {
    TBitmap* Empty = new TBitmap();
    TBitmap* Dst = NewBitmap(2, 2, clBlue);
    // One after the other on the same bitmap: the first draw must not leave
    // the bitmap something the second could draw.
    for (TColor T : {clDefault, clRed, clNone, clDefault}) {
        // Size 0 falls back to the bitmap's own size, which is nothing here, while 5 asks for a
        // real area larger than the target.
        for (Integer Size : {0, 5}) {
            DrawBitmapTransparentStretched(Dst->GetCanvas(), Empty, T, 0, 0, Size, Size, 0, 0, 0, 0);
            EXPECT_TRUE(Empty->GetEmpty()) << T << " size " << Size;
            for (TPixel P : {TPixel{0, 0, clBlue}, TPixel{1, 1, clBlue}})
                EXPECT_EQ(P.Color, Dst->GetCanvas()->GetPixel(P.X, P.Y)) << T << " size " << Size;
        }
    }
    Empty->Free();
    Dst->Free();
}

// COLORONCOLOR drops surplus rows and columns instead of combining them, which would mix the bits
// of colour pixels. A monochrome bitmap leaves the target's mode alone.
TEST(JvControlUtils, ColourBitmapsStretchColourOnColour) {
    TBitmap* Colour = NewBitmap(2, 2, clLime);
    auto* Mono = new TBitmap();
    Mono->SetMonochrome(true);
    Mono->SetWidth(2);
    Mono->SetHeight(2);
    const struct {
        const char* Name;
        TBitmap* Bitmap;
        bool ColourOnColour;
    } Cases[] = {{"colour", Colour, true}, {"monochrome", Mono, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A new target for each case, because the mode set by a colour draw remains on the device
        // context.
        TBitmap* Dst = NewBitmap(4, 4, clBlue);
        const int Before = GetStretchBltMode(Dst->GetCanvas()->GetHandle());
        // If the mode were already COLORONCOLOR, the colour case would pass without the draw
        // having set anything.
        ASSERT_NE(COLORONCOLOR, Before);
        DrawBitmapTransparentStretched(Dst->GetCanvas(), C.Bitmap, clNone, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(C.ColourOnColour ? COLORONCOLOR : Before, GetStretchBltMode(Dst->GetCanvas()->GetHandle()));
        Dst->Free();
    }
    Colour->Free();
    Mono->Free();
}

// Whatever the drawing does to the source canvas must be undone afterwards: the lock count
// balances, and the change handler is silent during the draw but attached again after it.
TEST(JvControlUtils, DrawingLeavesTheBitmapCanvasAsItWas) {
    for (TColor T : {clNone, clLime, clDefault}) {
        SCOPED_TRACE(T);
        TBitmap* Src = NewBitmap(2, 2, clLime);
        TBitmap* Dst = NewBitmap(4, 4, clBlue);
        TChangeCounter Changes;
        // Attached after NewBitmap has painted, so the fill is not counted.
        Src->GetCanvas()->SetOnChange(TNotifyEvent(&Changes, &TChangeCounter::Hit));
        const int LockCount = Src->GetCanvas()->GetLockCount();
        DrawBitmapTransparentStretched(Dst->GetCanvas(), Src, T, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(LockCount, Src->GetCanvas()->GetLockCount());
        EXPECT_EQ(0, Changes.Count) << "no change reported while drawing";
        Src->GetCanvas()->SetPixel(0, 0, clRed);
        // At least one, because the test does not fix how many notifications a single pixel
        // causes.
        EXPECT_GE(Changes.Count, 1) << "the handler is back";
        Src->Free();
        Dst->Free();
    }
}

// With clNone the draw follows the copy mode of the target canvas. NOTSRCCOPY inverts each source
// bit, so lime, 0x00FF00, arrives as 0xFF00FF.
TEST(JvControlUtils, WithoutTransparencyTheTargetsCopyModeApplies) {
    TBitmap* Src = NewBitmap(2, 2, clLime);
    TBitmap* Dst = NewBitmap(2, 2, clBlue);
    Dst->GetCanvas()->SetCopyMode(NOTSRCCOPY);
    DrawBitmapTransparentStretched(Dst->GetCanvas(), Src, clNone, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(TColor(0xFF00FF), Dst->GetCanvas()->GetPixel(0, 0)); // lime inverted
    Src->Free();
    Dst->Free();
}

// For a monochrome bitmap the colour passed in does not choose what is left out: white is
// transparent and black is drawn for all three values. Otherwise clBlack, or clDefault with its
// black bottom-left pixel, would drop the black pixels.
TEST(JvControlUtils, AMonochromeBitmapIsTransparentWhereWhite) {
    auto* Mono = new TBitmap();
    Mono->SetMonochrome(true);
    Mono->SetWidth(2);
    Mono->SetHeight(2);
    // Painted white all over first; the left column is then set to black, which leaves the right
    // column as the transparent part.
    Mono->GetCanvas()->GetBrush()->SetColor(clWhite);
    Mono->GetCanvas()->FillRect(TRect{0, 0, 2, 2});
    Mono->GetCanvas()->SetPixel(0, 0, clBlack);
    Mono->GetCanvas()->SetPixel(0, 1, clBlack); // bottom-left black: clDefault would name black
    ASSERT_TRUE(Mono->GetMonochrome());
    for (TColor T : {clRed, clBlack, clDefault}) {
        SCOPED_TRACE(T);
        TBitmap* Dst = NewBitmap(2, 2, clBlue);
        DrawBitmapTransparentStretched(Dst->GetCanvas(), Mono, T, 0, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(clBlack, Dst->GetCanvas()->GetPixel(0, 0));
        EXPECT_EQ(clBlack, Dst->GetCanvas()->GetPixel(0, 1));
        EXPECT_EQ(clBlue, Dst->GetCanvas()->GetPixel(1, 1));
        Dst->Free();
    }
    Mono->Free();
}

// The source context takes over the target's mapping mode, so that both sets of coordinates are
// measured in the same units. The mode stays changed after the call; a caller that needs the old
// one has to save it.
TEST(JvControlUtils, TransparentStretchBlitGivesTheSourceTheTargetsMapMode) {
    TBitmap* Src = NewBitmap(2, 2, clLime);
    TBitmap* Dst = NewBitmap(2, 2, clBlue);
    HDC S = Src->GetCanvas()->GetHandle(), D = Dst->GetCanvas()->GetHandle();
    SetMapMode(S, MM_LOMETRIC);
    // Makes sure that the modes differ beforehand, or the check after the call would prove
    // nothing.
    ASSERT_NE(GetMapMode(D), GetMapMode(S));
    TransparentStretchBlit(D, 0, 0, 2, 2, S, 0, 0, 2, 2, nullptr, 0x00FF00);
    EXPECT_EQ(GetMapMode(D), GetMapMode(S));
    Src->Free();
    Dst->Free();
}

// The blit must release each bitmap and memory context that it creates. Five rounds turn a loss of
// one object per call into a difference of five.
TEST(JvControlUtils, TransparentStretchBlitGivesBackItsGdiObjects) {
    TBitmap* Src = NewBitmap(2, 2, clLime);
    TBitmap* Dst = NewBitmap(4, 4, clBlue);
    // Both handles are fetched before the counts are taken, so objects made for the canvases
    // themselves are not mistaken for leftovers of the blit.
    HDC S = Src->GetCanvas()->GetHandle(), D = Dst->GetCanvas()->GetHandle();
    const int Bitmaps = CountGdiObjects(OBJ_BITMAP), MemoryDCs = CountGdiObjects(OBJ_MEMDC);
    for (int I = 0; I < 5; ++I)
        TransparentStretchBlit(D, 0, 0, 4, 4, S, 0, 0, 2, 2, nullptr, 0x00FF00);
    EXPECT_EQ(Bitmaps, CountGdiObjects(OBJ_BITMAP));
    EXPECT_EQ(MemoryDCs, CountGdiObjects(OBJ_MEMDC));
    Src->Free();
    Dst->Free();
}

// The active window is kept per thread, so the test creates and activates one on its own thread.
// The reset at the start removes windows of earlier tests, and the one at the end keeps this test
// from affecting later ones.
TEST(JvControlUtils, ActiveWindowOfThisThread) {
    ResetWindowSystem();
    ASSERT_EQ(nullptr, GetActiveWindow());
    EXPECT_FALSE(IsActiveWindowOfThisThread()) << "no window active yet";
    HWND W = CreateWindowExA(0, "STATIC", "active", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, W);
    SetActiveWindow(W);
    ASSERT_EQ(W, GetActiveWindow());
    EXPECT_TRUE(IsActiveWindowOfThisThread());
    DestroyWindow(W);
    ResetWindowSystem();
}

TEST(JvControlUtils, PaletteRelativeColor) {
    // The high byte 2 marks a palette-relative RGB value, as the PALETTERGB macro does; the low
    // three bytes are the colour, 0x0000FF for red.
    EXPECT_EQ(0x020000FFu, PaletteRelativeColor(clRed));
    // clBtnFace is a system colour index and no RGB value, so it has to be resolved by ColorToRGB
    // before the marker is added.
    EXPECT_EQ(0x02000000u | static_cast<COLORREF>(ColorToRGB(clBtnFace)), PaletteRelativeColor(clBtnFace));
}

// The drag code finds the stock drag cursors in slots 368 to 371.
TEST(JvControlUtils, StartUpFillsTheDragCursorSlots) {
    // The platform and the application are set up first, since the cursors are stored in the
    // global Screen.
    InitPlatformOS();
    InitApplication();
    auto MakeCursor = [] {
        // A cursor without a colour bitmap keeps its AND mask and its XOR mask one above the
        // other, so a mask 32 high makes a cursor of 16 x 16.
        HBITMAP Mask = CreateBitmap(16, 32, 1, 1, nullptr);
        ICONINFO Info{};
        Info.fIcon = FALSE;
        Info.hbmMask = Mask;
        HCURSOR H = CreateIconIndirect(&Info);
        // CreateIconIndirect copies the bitmaps it is given, so the mask still belongs to the
        // caller and is deleted here.
        DeleteObject(Mask);
        return H;
    };
    // Cursors of their own, so that each slot shows which one it took.
    const HCURSOR Drag = MakeCursor(), MultiDrag = MakeCursor();
    Screen->SetCursors(crDrag, Drag);
    Screen->SetCursors(crMultiDrag, MultiDrag);
    // Must come after the two SetCursors calls, because it fills the slots from the cursors that
    // the screen holds at that moment.
    InitializeControlUtils();
    // Slot 369 takes the single drag cursor, the other three take the multi-drag one.
    const struct {
        Integer Slot;
        HCURSOR Cursor;
    } Slots[] = {{368, MultiDrag}, {369, Drag}, {370, MultiDrag}, {371, MultiDrag}};
    for (const auto& S : Slots)
        EXPECT_EQ(Screen->GetCursors(S.Slot), S.Cursor) << S.Slot;
    // Screen outlives the test, so the four slots and both drag cursors are cleared before later
    // tests can find these handles.
    for (Integer Slot : {368, 369, 370, 371, Integer(crDrag), Integer(crMultiDrag)})
        Screen->SetCursors(Slot, nullptr);
    ResetWindowSystem();
}

// Start-up has to cope with a null Screen: it neither throws nor creates one. The global is
// swapped out for the call and put back at the end; the checks in between do not abort the test,
// so the restore is reached.
TEST(JvControlUtils, StartUpWithoutAScreenDoesNothing) {
    TScreen* Saved = Screen;
    Screen = nullptr;
    EXPECT_NO_THROW(InitializeControlUtils());
    EXPECT_EQ(nullptr, Screen);
    Screen = Saved;
}

namespace {

class TWndOwner {
public:
    void WndProc(TMessage& Message) {
        ++Calls;
        // Doubling the parameter gives an answer that shows this method handled the message.
        Message.Result = LRESULT(Message.WParam) * 2;
    }
    int Calls = 0;
};

} // namespace

TEST(JvControlUtils, MethodInstanceServesAWindowUntilFreed) {
    TWndOwner Owner;
    // Binds the object and its method into a plain window procedure pointer, so Owner has to live
    // as long as messages can still arrive through it.
    WNDPROC Proc = MakeMethodInstance(TWndMethod(&Owner, &TWndOwner::WndProc));
    ASSERT_NE(nullptr, Proc);
    HWND W = AllocateHWnd(nullptr);
    ASSERT_NE(nullptr, W);
    // The old procedure is kept so that it can be put back before the window is destroyed.
    const LONG_PTR Previous = SetWindowLongPtr(W, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    // 21 doubled is 42, so the message went through the instance to the method.
    EXPECT_EQ(42, SendMessageA(W, WM_USER, 21, 0));
    EXPECT_EQ(1, Owner.Calls);
    // Restored first, so that the messages sent while the window is destroyed do not reach Owner
    // and upset its count.
    SetWindowLongPtr(W, GWL_WNDPROC, Previous);
    DeallocateHWnd(W);
    FreeMethodInstance(nullptr); // nothing to give back
    // Called directly and without a window, as the method uses only the parameter: 3 doubled is 6.
    EXPECT_EQ(6, Proc(nullptr, WM_USER, 3, 0)) << "the instance outlives a null free";
    FreeMethodInstance(Proc);
    EXPECT_EQ(0, Proc(nullptr, WM_USER, 3, 0));
    // The two calls are the sent message and the direct call before the free.
    EXPECT_EQ(2, Owner.Calls) << "a freed instance no longer calls the method";
}
