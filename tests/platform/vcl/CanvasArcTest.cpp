// Canvas drawing read back pixel by pixel: arcs, pies and chords, hatched
// and pattern brushes, pen modes, BrushCopy, and the canvas lock.
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {
// A white bitmap of the size with its canvas; pen red, brush blue.
struct TSheet {
    TBitmap B;
    TCanvas* C;
    TSheet(int W, int H) : B(W, H), C(B.GetCanvas()) {
        C->GetPen()->SetColor(clRed);
        C->GetBrush()->SetColor(clBlue);
    }
    TColor At(int X, int Y) { return C->GetPixel(X, Y); }
};

// Where the pen drew (red) and what the brush filled (blue) on a 40 x 40
// sheet, for a shape whose box is the whole sheet.
struct TCount {
    int Pen = 0, Fill = 0, PenOutsideTopRight = 0, FillOutsideTopRight = 0;
};
TCount CountShape(TSheet& S) {
    TCount R;
    for (int Y = 0; Y < 40; ++Y)
        for (int X = 0; X < 40; ++X) {
            TColor P = S.At(X, Y);
            // The top-right quarter with a pixel of slack on its two inner
            // edges, where the radials lie.
            bool TopRight = X >= 19 && Y <= 20;
            if (P == clRed) {
                ++R.Pen;
                if (!TopRight) ++R.PenOutsideTopRight;
            } else if (P == clBlue) {
                ++R.Fill;
                if (!TopRight) ++R.FillOutsideTopRight;
            }
        }
    return R;
}
} // namespace

TEST(CanvasArc, ArcPieAndChordDrawTheQuarterBetweenTheirRadials) {
    // From the radial through (40, 20) (three o'clock) counter-clockwise to
    // the one through (20, 0) (twelve o'clock): the top-right quarter.
    {
        SCOPED_TRACE("Arc");
        TSheet S(40, 40);
        S.C->Arc(0, 0, 40, 40, 40, 20, 20, 0);
        TCount N = CountShape(S);
        EXPECT_GT(N.Pen, 20);
        EXPECT_EQ(N.PenOutsideTopRight, 0);
        EXPECT_EQ(N.Fill, 0);
        EXPECT_EQ(S.At(28, 12), clWhite);
        // On the curve at 45 degrees: (20 + 20 cos 45, 20 - 20 sin 45) = (34, 6).
        bool OnCurve = false;
        for (int DY = -1; DY <= 1; ++DY)
            for (int DX = -1; DX <= 1; ++DX)
                OnCurve = OnCurve || S.At(34 + DX, 6 + DY) == clRed;
        EXPECT_TRUE(OnCurve);
    }
    {
        SCOPED_TRACE("Pie");
        TSheet S(40, 40);
        S.C->Pie(0, 0, 40, 40, 40, 20, 20, 0);
        TCount N = CountShape(S);
        EXPECT_EQ(N.PenOutsideTopRight, 0);
        EXPECT_EQ(N.FillOutsideTopRight, 0);
        // Inside the quarter, near the centre and near the curve.
        EXPECT_EQ(S.At(26, 14), clBlue);
        EXPECT_EQ(S.At(33, 9), clBlue);
        // The other quarters stay white.
        EXPECT_EQ(S.At(12, 12), clWhite);
        EXPECT_EQ(S.At(28, 28), clWhite);
        EXPECT_EQ(S.At(12, 28), clWhite);
        // The radials are drawn with the pen: along y = 20 right of the centre.
        EXPECT_EQ(S.At(30, 20) == clRed || S.At(30, 19) == clRed, true);
    }
    {
        SCOPED_TRACE("Chord");
        TSheet S(40, 40);
        S.C->Chord(0, 0, 40, 40, 40, 20, 20, 0);
        TCount N = CountShape(S);
        EXPECT_EQ(N.PenOutsideTopRight, 0);
        EXPECT_EQ(N.FillOutsideTopRight, 0);
        // Beyond the straight line from (40, 20) to (20, 0): filled; on the
        // centre's side of it: not.
        EXPECT_EQ(S.At(33, 9), clBlue);
        EXPECT_EQ(S.At(26, 14), clWhite);
    }
}

TEST(CanvasArc, ChangeEventsSurroundEachShape) {
    TSheet S(10, 10);
    int Changing = 0, Changed = 0;
    S.C->SetOnChanging([&](TObject*) { ++Changing; });
    S.C->SetOnChange([&](TObject*) { ++Changed; });
    S.C->Arc(0, 0, 10, 10, 10, 5, 5, 0);
    S.C->Pie(0, 0, 10, 10, 10, 5, 5, 0);
    S.C->Chord(0, 0, 10, 10, 10, 5, 5, 0);
    EXPECT_EQ(Changed, 3);
    EXPECT_GE(Changing, 3);
}

TEST(CanvasArc, HatchedBrushesPaintTheirLinesOverAClearBackground) {
    // The hatch patterns are 8 x 8; the background between the lines is left
    // as it was (blue here).
    struct TCase {
        TBrushStyle Style;
        bool (*Line)(int X, int Y);
    };
    const TCase Cases[] = {
        {bsHorizontal, [](int, int Y) { return Y % 8 == 3; }},
        {bsVertical, [](int X, int) { return X % 8 == 4; }},
        {bsFDiagonal, [](int X, int Y) { return X % 8 == Y % 8; }},
        {bsBDiagonal, [](int X, int Y) { return X % 8 == 7 - Y % 8; }},
        {bsCross, [](int X, int Y) { return X % 8 == 4 || Y % 8 == 3; }},
        {bsDiagCross, [](int X, int Y) { return X % 8 == Y % 8 || X % 8 == 7 - Y % 8; }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Style));
        TSheet S(16, 16);
        S.C->FillRect(TRect{0, 0, 16, 16});
        S.C->GetBrush()->SetColor(clRed);
        S.C->GetBrush()->SetStyle(C.Style);
        S.C->FillRect(TRect{0, 0, 16, 16});
        int Wrong = 0;
        for (int Y = 0; Y < 16; ++Y)
            for (int X = 0; X < 16; ++X)
                Wrong += S.At(X, Y) != (C.Line(X, Y) ? clRed : clBlue);
        EXPECT_EQ(Wrong, 0);
    }
}

TEST(CanvasArc, ClearBrushFillsNothing) {
    TSheet S(4, 4);
    S.C->GetBrush()->SetStyle(bsClear);
    S.C->FillRect(TRect{0, 0, 4, 4});
    EXPECT_EQ(S.At(1, 1), clWhite);
}

TEST(CanvasArc, BitmapBrushRepeatsItsPattern) {
    TBitmap Pattern(8, 8);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            Pattern.GetCanvas()->SetPixel(X, Y, (X < 4) != (Y < 4) ? clLime : clFuchsia);
    TSheet S(20, 12);
    S.C->GetBrush()->SetBitmap(&Pattern);
    S.C->FillRect(TRect{0, 0, 20, 12});
    int Wrong = 0;
    for (int Y = 0; Y < 12; ++Y)
        for (int X = 0; X < 20; ++X)
            Wrong += S.At(X, Y) != (((X % 8) < 4) != ((Y % 8) < 4) ? clLime : clFuchsia);
    EXPECT_EQ(Wrong, 0);
    // Without the bitmap the brush is its colour again.
    S.C->GetBrush()->SetBitmap(nullptr);
    S.C->FillRect(TRect{0, 0, 2, 2});
    EXPECT_EQ(S.At(1, 1), clBlue);
}

TEST(CanvasArc, PenModesCombineThePenWithWhatIsThere) {
    const TColor Under = 0x00123456, Pen = 0x00F0F0F0;
    struct TCase {
        TPenMode Mode;
        TColor Expected;
    };
    const TCase Cases[] = {
        {pmCopy, Pen},
        {pmNotCopy, ~Pen & 0xFFFFFF},
        {pmXor, (Pen ^ Under) & 0xFFFFFF},
        {pmNotXor, ~(Pen ^ Under) & 0xFFFFFF},
        {pmNot, ~Under & 0xFFFFFF},
        {pmNop, Under},
        {pmBlack, clBlack},
        {pmWhite, clWhite},
        {pmMask, Pen & Under},
        {pmMerge, Pen | Under},
        {pmMaskPenNot, Pen & ~Under & 0xFFFFFF},
        {pmMergeNotPen, (~Pen | Under) & 0xFFFFFF},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Mode));
        TSheet S(8, 3);
        S.C->GetBrush()->SetColor(Under);
        S.C->FillRect(TRect{0, 0, 8, 3});
        S.C->GetPen()->SetColor(Pen);
        S.C->GetPen()->SetMode(C.Mode);
        S.C->MoveTo(0, 1);
        S.C->LineTo(8, 1);
        EXPECT_EQ(S.At(3, 1), C.Expected);
        EXPECT_EQ(S.At(3, 0), Under);
    }
}

TEST(CanvasArc, BrushCopyReplacesOneColourByTheBrush) {
    TBitmap Src(4, 1);
    const TColor Row[4] = {clRed, clWhite, clRed, clBlue};
    for (int X = 0; X < 4; ++X)
        Src.GetCanvas()->SetPixel(X, 0, Row[X]);
    TSheet S(6, 2);
    S.C->GetBrush()->SetColor(clLime);
    S.C->BrushCopy(TRect{1, 1, 5, 2}, &Src, TRect{0, 0, 4, 1}, clRed);
    const TColor Expected[4] = {clLime, clWhite, clLime, clBlue};
    for (int X = 0; X < 4; ++X)
        EXPECT_EQ(S.At(1 + X, 1), Expected[X]) << X;
    EXPECT_EQ(S.At(0, 1), clWhite);
    EXPECT_EQ(S.At(1, 0), clWhite);
    // The source keeps its colours.
    EXPECT_EQ(static_cast<TColor>(Src.PixelAt(0, 0)), clRed);
}

TEST(CanvasArc, LockKeepsOtherThreadsOffUntilUnlocked) {
    TSheet S(2, 2);
    S.C->Lock();
    S.C->Lock();
    EXPECT_EQ(S.C->GetLockCount(), 2);
    std::atomic<int> Got{-1};
    std::thread([&] {
        Got = S.C->TryLock() ? 1 : 0;
        if (Got == 1) S.C->Unlock();
    }).join();
    EXPECT_EQ(Got, 0);
    S.C->Unlock();
    S.C->Unlock();
    EXPECT_FALSE(S.C->IsLocked());
    std::thread([&] {
        Got = S.C->TryLock() ? 1 : 0;
        if (Got == 1) S.C->Unlock();
    }).join();
    EXPECT_EQ(Got, 1);
    // An Unlock without a Lock is ignored.
    S.C->Unlock();
    EXPECT_EQ(S.C->GetLockCount(), 0);
}
