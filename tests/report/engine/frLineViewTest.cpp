// Line and sub-report objects: lines settle on one direction when drawn,
// their clip regions follow the frame width, and sub-reports keep their page.
#include "report/engine/frLineView.h"

#include "ReportGlobalsSupport.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <limits>

#include <memory>

using LineView = ReportGlobals;

// Draw itself settles the direction: the longer side stays, the other becomes 0, and FrameTyp is
// set to match. A tie goes to vertical, so 50 x 50 ends as 0 x 50 with frftLeft, while 51 x 50
// ends as 51 x 0 with frftTop.
TEST_F(LineView, ALineBecomesHorizontalOrVerticalWhenDrawn) {
    struct TCase {
        Integer W, H;
        Integer WantW, WantH;
        Word Frame;
    };
    const TCase Cases[] = {{50, 50, 0, 50, frftLeft}, {51, 50, 51, 0, frftTop}, {0, 30, 0, 30, frftLeft}};
    for (const TCase& C : Cases) {
        TfrLineView L;
        L.SetBounds(5, 5, C.W, C.H);
        TBitmap B(80, 80);
        B.GetCanvas()->GetBrush()->SetColor(clWhite);
        B.GetCanvas()->FillRect(TRect{0, 0, 80, 80});
        L.Draw(B.GetCanvas());
        EXPECT_EQ(L.Width, C.WantW) << C.W << " x " << C.H;
        EXPECT_EQ(L.Height, C.WantH);
        EXPECT_EQ(L.FrameTyp, C.Frame);
        // The rule itself: one pixel wide along its length.
        const bool Across = C.Frame == frftTop;
        const TPoint On = Across ? TPoint{20, 5} : TPoint{5, 20}, Beside = Across ? TPoint{20, 6} : TPoint{6, 20};
        EXPECT_EQ(B.GetCanvas()->GetPixel(On.X, On.Y), clBlack);
        EXPECT_EQ(B.GetCanvas()->GetPixel(Beside.X, Beside.Y), clWhite);
    }
    TfrLineView L;
    EXPECT_EQ(L.CalcHeight(), L.Height);
    EXPECT_EQ(L.MinHeight(), 1);
    EXPECT_EQ(L.RemainHeight(), 0);
    EXPECT_EQ(L.FillColor, 0xFFFFFFu);
}

TEST_F(LineView, ClipRegionsCoverTheFrameWidth) {
    struct TCase {
        Word Frame, Style;
        Single Width;
        bool Enlarged;
        TRect Want;
    };
    // A line at (20, 30), 0 wide and 40 high, or 40 wide and 0 high.
    const TCase Cases[] = {
        {frftLeft, 0, 1, false, {20, 30, 21, 71}}, {frftLeft, 0, 5, false, {18, 30, 23, 71}},
        {frftLeft, 5, 3, false, {16, 30, 25, 71}}, {frftTop, 0, 5, false, {20, 28, 61, 33}},
        {frftTop, 0, 1, true, {10, 20, 71, 41}},
    };
    // The thickness is centred on the line and the far end is exclusive. Width 5 at x = 20 gives
    // 18 to 23, and a height of 40 from y = 30 gives a bottom of 71. Style 5 triples the width: 3
    // becomes 9, from 16 to 25. Enlarging adds 10 on every side, so 20 to 61 becomes 10 to 71.
    for (const TCase& C : Cases) {
        TfrLineView L;
        L.FrameTyp = C.Frame;
        L.FrameStyle = C.Style;
        L.FrameWidth = C.Width;
        L.SetBounds(20, 30, C.Frame == frftLeft ? 0 : 40, C.Frame == frftLeft ? 40 : 0);
        HRGN R = L.GetClipRgn(C.Enlarged);
        TRect Box;
        GetRgnBox(R, &Box);
        // The caller owns the region that GetClipRgn returns. Its box has been copied by now, so
        // the handle can go before the check.
        DeleteObject(R);
        EXPECT_EQ(Box, C.Want) << C.Frame << " " << C.Style << " " << C.Width;
    }
}

TEST_F(LineView, ASubReportKeepsItsPageAndAFrameOfOne) {
    frVersion = 25;
    TfrSubReportView S;
    S.SubReportPageIndex = 3;
    S.FrameWidth = 4;
    S.SetBounds(2, 2, 60, 30);
    TBitmap B(80, 40);
    S.Draw(B.GetCanvas());
    // Drawing resets the member itself, so the 4 set above is gone before the object is saved.
    EXPECT_EQ(S.FrameWidth, 1);
    EXPECT_EQ(B.GetCanvas()->GetPixel(2, 10), clBlack);
    TMemoryStream M;
    S.SaveToStream(&M);
    // Saving leaves the position at the end of the stream, so it must go back to the start before
    // loading.
    M.SetPosition(0);
    TfrSubReportView T;
    T.LoadFromStream(&M);
    EXPECT_EQ(T.SubReportPageIndex, 3);
    // Loading has to consume exactly what saving wrote; a leftover or an overrun would misplace
    // whatever follows in a shared stream.
    EXPECT_EQ(M.GetPosition(), M.GetSize());
    for (Byte Kind : {gtSubReport, gtLine}) {
        std::unique_ptr<TfrView> V(CreateReportObject(Kind, ""));
        ASSERT_NE(V, nullptr);
        EXPECT_EQ(V->Kind, Kind);
    }
}

// A sub-report draws a white box framed in black, its name inside at the
// top left and kept within the box.
TEST_F(LineView, ASubReportDrawsAWhiteBoxWithItsName) {
    // Counts the pixels of Area whose three channels are all below 100. The red ground is not
    // counted because its red channel is full. Right and Bottom are exclusive.
    auto Dark = [](TBitmap& B, const TRect& Area) {
        int N = 0;
        for (Integer Y = Area.Top; Y < Area.Bottom; ++Y)
            for (Integer X = Area.Left; X < Area.Right; ++X) {
                const COLORREF P = B.GetCanvas()->GetPixel(X, Y);
                N += GetRValue(P) < 100 && GetGValue(P) < 100 && GetBValue(P) < 100;
            }
        return N;
    };
    TfrSubReportView S;
    S.Name = "SubReport1";
    S.SetBounds(10, 10, 120, 40);
    TBitmap B(200, 80);
    // On a red ground, white pixels inside the box can only come from Draw.
    B.GetCanvas()->GetBrush()->SetColor(clRed);
    B.GetCanvas()->FillRect(TRect{0, 0, 200, 80});
    S.Draw(B.GetCanvas());
    TCanvas* C = B.GetCanvas();
    // The frame includes the far edges: 10 + 120 puts the right side at x = 130, and 10 + 40 puts
    // the bottom at y = 50. At x = 131 the ground is untouched.
    for (const TPoint P : {TPoint{10, 30}, TPoint{130, 30}, TPoint{70, 10}, TPoint{70, 50}})
        EXPECT_EQ(C->GetPixel(P.X, P.Y), clBlack) << "the frame at " << P.X << ", " << P.Y;
    EXPECT_EQ(C->GetPixel(131, 30), clRed);
    EXPECT_EQ(C->GetPixel(100, 40), clWhite) << "the box";
    EXPECT_GT(Dark(B, TRect{12, 12, 90, 26}), 0) << "the name";
    // This area starts below the name and stays inside the frame lines, so any dark pixel here
    // would be stray text.
    EXPECT_EQ(Dark(B, TRect{11, 27, 129, 49}), 0);

    // A box lower than its name keeps the name inside.
    TfrSubReportView Low;
    Low.Name = "SubReport2";
    Low.SetBounds(10, 10, 120, 6);
    TBitmap L(200, 40);
    L.GetCanvas()->GetBrush()->SetColor(clWhite);
    L.GetCanvas()->FillRect(TRect{0, 0, 200, 40});
    Low.Draw(L.GetCanvas());
    // The box edges lie at y = 10 and y = 16. Only rows 11 to 15 are counted, so the frame cannot
    // pass for the name.
    EXPECT_GT(Dark(L, TRect{12, 11, 129, 16}), 0);
    EXPECT_EQ(Dark(L, TRect{0, 17, 200, 40}), 0) << "nothing below the box";
}

// A line is its frame line alone: no fill under it whatever its fill
// colour, and its script switches Stretched as any stretching object's does.
TEST_F(LineView, ALineDrawsNoFillAndItsScriptSetsStretched) {
    for (const TPoint Size : {TPoint{0, 40}, TPoint{40, 0}}) {
        TfrLineView L;
        L.SetBounds(5, 5, Size.X, Size.Y);
        L.FillColor = clRed;
        L.FrameColor = clBlue;
        TBitmap B(60, 60);
        B.GetCanvas()->GetBrush()->SetColor(clWhite);
        B.GetCanvas()->FillRect(TRect{0, 0, 60, 60});
        L.Draw(B.GetCanvas());
        int Red = 0, Blue = 0;
        for (Integer Y = 0; Y < 60; ++Y)
            for (Integer X = 0; X < 60; ++X) {
                Red += B.GetCanvas()->GetPixel(X, Y) == clRed;
                Blue += B.GetCanvas()->GetPixel(X, Y) == clBlue;
            }
        EXPECT_EQ(Red, 0) << Size.X << " x " << Size.Y;
        // The line is 40 long; the lower bound leaves room for how its end pixels are painted.
        EXPECT_GE(Blue, 39);
    }
    TfrLineView L;
    // Starting from no flags shows that the script sets flStretched and no other bit.
    L.Flags = 0;
    L.SetPropValue("STRETCHED", Variant(true));
    EXPECT_EQ(L.Flags, flStretched);
    EXPECT_TRUE(L.GetPropValue("Stretched").AsBoolean());
}

TEST_F(LineView, ObjectsOfTheKindCarryTheirDefaults) {
    TfrLineView L;
    L.DefineProperties();
    EXPECT_EQ(L.Kind, gtLine);
    EXPECT_EQ(L.FrameTyp, frftLeft);
    EXPECT_EQ(L.BaseName, "Line");
    // An empty list would make the index below -1, so the test stops here first.
    ASSERT_GT(L.PropertyCount(), 0);
    TfrPropRec* Last = L.Property(L.PropertyCount() - 1);
    EXPECT_EQ(Last->PropName, "Stretched");
    EXPECT_EQ(Last->PropType, frdtBoolean);
    TfrSubReportView S;
    EXPECT_EQ(S.Kind, gtSubReport);
    EXPECT_EQ(S.BaseName, "SubReport");
}

// Each case has an edge whose plain sum or difference leaves the Integer range: Max - 5 + 100, Max
// + Max, or Min less the enlargement.
TEST_F(LineView, ClipRegionsOfLinesAtTheIntegerLimitsStayInRange) {
    const Integer Max = std::numeric_limits<Integer>::max(), Min = std::numeric_limits<Integer>::min();
    struct TCase {
        Word Frame;
        Integer Left, Top, Width, Height;
        bool Enlarged;
    };
    const TCase Cases[] = {{frftLeft, Max - 5, 0, 100, 40, true},
                           {frftTop, 0, Max, 40, Max, false},
                           {frftLeft, Min, Min, 0, 10, true}};
    for (const TCase& C : Cases) {
        TfrLineView L;
        L.FrameTyp = C.Frame;
        L.FrameWidth = 3;
        L.SetBounds(C.Left, C.Top, C.Width, C.Height);
        HRGN R = L.GetClipRgn(C.Enlarged);
        TRect Box;
        GetRgnBox(R, &Box);
        DeleteObject(R);
        // Only the order of the edges is checked, not their exact place, so an empty box passes
        // too.
        EXPECT_LE(Box.Left, Box.Right) << C.Left;
        EXPECT_LE(Box.Top, Box.Bottom) << C.Top;
    }
}
