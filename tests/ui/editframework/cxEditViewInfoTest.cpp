/*
 * Paints small editors on a test surface and reads single pixels back, to check that frames,
 * buttons, arrows and shadows land where the calculated rectangles say. Each test prepares
 * properties and a style, lets TcxCustomEditViewData fill a view info, and then calls Paint on it;
 * the calculation has to come first, since Paint works from the rectangles and states stored
 * there. TPaintSurface::Rgb turns colour constants into the form that Pixel returns. The repaint
 * test paints nothing and compares two calculated view infos instead.
 */
#include "ui/editframework/cxEditViewInfo.h"

#include "PainterTestSupport.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxRegion.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

namespace {

// Inner is read at (1, 1), which is still frame for a two-pixel border such as ebsThick but
// already client area for ebsSingle.
struct TPaintCase {
    TcxEditBorderStyle Border;
    // Outermost pixel, the one inside it, and the client area.
    TColor Outer, Inner;
};

// A 40 x 20 editor with a plain frame (no transparent border, no hot
// tracking), painted on a white surface.
void PaintEditor(TPaintSurface& S, TcxCustomEditProperties& P, TcxEditStyle& Style, TcxCustomEditViewInfo& V,
                 TPoint Mouse = {-1, -1}) {
    // V belongs to the caller, so a test can look at the buttons after painting. The editor is
    // smaller than the 60 x 30 surfaces it is drawn on, which leaves a white margin where stray
    // painting would show.
    TcxCustomEditViewData D(&P, &Style, false);
    D.Calculate(&S.Canvas, TRect{0, 0, 40, 20}, Mouse, mbLeft, TShiftState(), &V, false);
    V.Paint(&S.Canvas);
}

TEST(cxEditViewInfo, FramePixelsPerBorderStyle) {
    const TPaintCase Cases[] = {
        {ebsNone, clWhite, clWindow},
        {ebsSingle, clWindowFrame, clWindow},
        {ebsThick, clWindowFrame, clWindowFrame},
        {ebsFlat, clBtnShadow, clBtnFace},
        {ebs3D, clBtnShadow, cl3DDkShadow},
        {ebsUltraFlat, clBtnShadow, clWindow},
    };
    for (const auto& C : Cases) {
        // A new surface for each border, so no pixel from the previous one can satisfy a check.
        TPaintSurface S(60, 30, clWhite);
        TcxCustomEditProperties P(nullptr);
        TcxEditStyle Style(nullptr, false);
        Style.SetTransparentBorder(false);
        Style.SetHotTrack(false);
        Style.SetBorderStyle(C.Border);
        TcxCustomEditViewInfo V;
        PaintEditor(S, P, Style, V);
        // ebsNone and the flat kinds have their own extents; the frame
        // starts at the bounds whenever there is one.
        EXPECT_EQ(S.Pixel(0, 0), TPaintSurface::Rgb(C.Outer)) << C.Border;
        EXPECT_EQ(S.Pixel(1, 1), TPaintSurface::Rgb(C.Inner)) << C.Border;
        EXPECT_EQ(S.Pixel(20, 10), TPaintSurface::Rgb(clWindow)) << C.Border;
        // x = 45 is five pixels beyond the editor's right side at 40.
        EXPECT_EQ(S.Pixel(45, 10), TPaintSurface::Rgb(clWhite)) << "nothing outside the bounds";
    }
}

TEST(cxEditViewInfo, FlatFrameIsLitOnTheBottomRight) {
    TPaintSurface S(60, 30, clWhite);
    TcxCustomEditProperties P(nullptr);
    TcxEditStyle Style(nullptr, false);
    Style.SetTransparentBorder(false);
    Style.SetHotTrack(false);
    Style.SetBorderStyle(ebsFlat);
    TcxCustomEditViewInfo V;
    PaintEditor(S, P, Style, V);
    // Right and bottom are exclusive, so (39, 19) is the last pixel of a 40 x 20 editor. It has
    // the highlight colour while the top left is in shadow, which gives the frame its sunken look.
    EXPECT_EQ(S.Pixel(39, 19), TPaintSurface::Rgb(clBtnHighlight));
}

TEST(cxEditViewInfo, ButtonIsPaintedInsideTheFrame) {
    TPaintSurface S(60, 30, clWhite);
    TcxCustomEditProperties P(nullptr);
    auto* B = static_cast<TcxEditButton*>(P.GetButtons()->Add());
    B->SetWidth(14);
    B->SetKind(bkEllipsis);
    TcxEditStyle Style(nullptr, false);
    Style.SetTransparentBorder(false);
    Style.SetHotTrack(false);
    Style.SetBorderStyle(ebsSingle);
    Style.SetButtonStyle(bts3D);
    TcxCustomEditViewInfo V;
    PaintEditor(S, P, Style, V);
    ASSERT_EQ(V.GetButtonCount(), 1);
    // The one-pixel frame leaves 1 to 39 across, and the 14-pixel button takes the right end from
    // 39 - 14 = 25.
    EXPECT_EQ(V.GetButton(0)->Bounds, (TRect{25, 1, 39, 19}));
    EXPECT_EQ(S.Pixel(25, 1), TPaintSurface::Rgb(cl3DLight)) << "outer top-left of a raised 3D button";
    // The opposite corner of the same outer ring: 39 and 19 are exclusive, so the button's last
    // pixel is (38, 18).
    EXPECT_EQ(S.Pixel(38, 18), TPaintSurface::Rgb(cl3DDkShadow));
    // One pixel further in is the second ring of the raised edge.
    EXPECT_EQ(S.Pixel(26, 2), TPaintSurface::Rgb(clBtnHighlight));
    EXPECT_EQ(S.Pixel(39, 10), TPaintSurface::Rgb(clWindowFrame)) << "the frame is not overpainted";
    // Past both rings and clear of the dots, so the plain face must show.
    EXPECT_EQ(S.Pixel(27, 9), TPaintSurface::Rgb(clBtnFace));
}

// Two hot-flat buttons: the inner one reaches a pixel into the text with its
// frame line; the outer one shares the line between them and fills up to it.
TEST(cxEditViewInfo, HotFlatButtonsShareTheirInnerLine) {
    TPaintSurface S(80, 30, clWhite);
    TcxCustomEditProperties P(nullptr);
    for (int I = 0; I < 2; ++I)
        static_cast<TcxEditButton*>(P.GetButtons()->Add())->SetWidth(14);
    TcxEditStyle Style(nullptr, false);
    Style.SetTransparentBorder(false);
    Style.SetHotTrack(false);
    Style.SetBorderStyle(ebsSingle);
    Style.SetButtonStyle(btsHotFlat);
    TcxCustomEditViewInfo V;
    TcxCustomEditViewData D(&P, &Style, false);
    // PaintEditor is not used because this editor is 60 pixels wide. The frame leaves 1 to 59: the
    // outer button takes 45 to 59, and the inner one 31 to 45, plus one pixel into the text, so
    // its bounds start at 30.
    D.Calculate(&S.Canvas, TRect{0, 0, 60, 20}, TPoint{-1, -1}, mbLeft, TShiftState(), &V, false);
    V.Paint(&S.Canvas);
    ASSERT_EQ(V.GetButtonCount(), 2);
    const TRect Inner = V.GetButton(0)->Bounds, Outer = V.GetButton(1)->Bounds;
    // The extra pixel counts in Bounds but not in VisibleBounds, so the line at 30 is painted
    // outside the visible rectangle.
    EXPECT_EQ(Inner.Left + 1, V.GetButton(0)->VisibleBounds.Left) << "one pixel into the text";
    EXPECT_EQ(S.Pixel(Inner.Left, 10), TPaintSurface::Rgb(clBtnShadow)) << "the inner line is drawn";
    // The shared line at x = 44 is the inner button's last column. The outer button draws no line
    // of its own on that side, so its first column, 45, is already face.
    EXPECT_EQ(S.Pixel(Inner.Right - 1, 10), TPaintSurface::Rgb(clBtnShadow)) << "the shared line";
    EXPECT_EQ(S.Pixel(Outer.Left, 10), TPaintSurface::Rgb(clBtnFace)) << "the open side is face, not a gap";
    EXPECT_EQ(S.Pixel(Outer.Right - 1, 10), TPaintSurface::Rgb(clBtnShadow));
}

TEST(cxEditViewInfo, DisabledEllipsisIsEmbossed) {
    TPaintSurface S(60, 30, clWhite);
    TcxCustomEditProperties P(nullptr);
    auto* B = static_cast<TcxEditButton*>(P.GetButtons()->Add());
    B->SetWidth(16);
    B->SetKind(bkEllipsis);
    TcxEditStyle Style(nullptr, false);
    Style.SetBorderStyle(ebsSingle);
    Style.SetButtonStyle(btsFlat);
    TcxCustomEditViewData D(&P, &Style, false);
    // Set on the view data directly, since PaintEditor has no way to disable the editor.
    D.Enabled = false;
    TcxCustomEditViewInfo V;
    D.Calculate(&S.Canvas, TRect{0, 0, 40, 20}, TPoint{-1, -1}, mbLeft, TShiftState(), &V, false);
    V.Paint(&S.Canvas);
    int Shadow = 0, Light = 0;
    const TRect& R = V.GetButton(0)->VisibleBounds;
    // Two pixels are skipped on each side so that the button's own frame lines, which may use the
    // same two colours, are not counted as part of the dots.
    for (int Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
        for (int X = R.Left + 2; X < R.Right - 2; ++X) {
            if (S.Pixel(X, Y) == TPaintSurface::Rgb(clBtnShadow)) ++Shadow;
            if (S.Pixel(X, Y) == TPaintSurface::Rgb(clBtnHighlight)) ++Light;
        }
    // An embossed glyph is drawn once in shadow and once in highlight, so both colours must turn
    // up. Counting them leaves the exact place of the dots open.
    EXPECT_GT(Shadow, 0);
    EXPECT_GT(Light, 0);
}

// An ultra-flat button lit by the pointer takes the ultra-flat look's hot
// colour even when the editor's look is another one.
TEST(cxEditViewInfo, UltraFlatButtonIsLitInTheUltraFlatColourUnderAnyLook) {
    TPaintSurface S(60, 30, clWhite);
    TcxCustomEditProperties P(nullptr);
    auto* B = static_cast<TcxEditButton*>(P.GetButtons()->Add());
    B->SetWidth(14);
    B->SetKind(bkGlyph); // no glyph: the content is the face alone
    TcxEditStyle Style(nullptr, false);
    // Native style is switched off so that the colours come from the chosen look and not from the
    // system theme.
    Style.GetLookAndFeel()->SetNativeStyle(false);
    Style.GetLookAndFeel()->SetKind(lfStandard);
    Style.SetTransparentBorder(false);
    Style.SetHotTrack(false);
    Style.SetBorderStyle(ebsSingle);
    Style.SetButtonStyle(btsUltraFlat);
    // If both hot colours were the same, the pixel check at the end would pass whichever of the
    // two was painted.
    ASSERT_NE(TPaintSurface::Rgb(Style.GetLookAndFeel()->GetPainter()->GetButtonColor(cxbsHot)),
              TPaintSurface::Rgb(GetUltraFlatButtonColor(false)))
        << "the case needs a look whose hot button differs";
    TcxCustomEditViewInfo V;
    // The button spans 25 to 39, so x = 32 is its middle. The point makes the button hot and is
    // also the pixel read back.
    PaintEditor(S, P, Style, V, TPoint{32, 10});
    ASSERT_EQ(V.GetButtonCount(), 1);
    ASSERT_EQ(V.GetButton(0)->State, ebsHotState);
    EXPECT_EQ(S.Pixel(32, 10), TPaintSurface::Rgb(GetUltraFlatButtonColor(false)));
}

// The drop-down arrow is centred in the whole button (and in a cell over
// its whole height), not in what the frame leaves of it.
TEST(cxEditViewInfo, DownArrowIsCentredInTheWholeButton) {
    for (bool Inplace : {false, true}) {
        TPaintSurface S(60, 30, clWhite);
        TcxCustomEditProperties P(nullptr);
        auto* B = static_cast<TcxEditButton*>(P.GetButtons()->Add());
        B->SetWidth(15);
        B->SetKind(bkDown);
        TcxEditStyle Style(nullptr, false);
        Style.GetLookAndFeel()->SetNativeStyle(false);
        Style.SetTransparentBorder(false);
        Style.SetHotTrack(false);
        Style.SetBorderStyle(ebsSingle);
        Style.SetButtonStyle(btsFlat);
        TcxCustomEditViewData D(&P, &Style, Inplace);
        TcxCustomEditViewInfo V;
        // Stand-alone, the frame puts the button at 24 to 39 across and 1 to 19 down. In place
        // there is no border, so it covers 25 to 40 and the full height of 20.
        D.Calculate(&S.Canvas, TRect{0, 0, 40, 20}, TPoint{-1, -1}, mbLeft, TShiftState(), &V, false);
        V.Paint(&S.Canvas);
        ASSERT_EQ(V.GetButtonCount(), 1);
        const TRect Bounds = V.GetButton(0)->Bounds;
        // The same arrow drawn alone into the button's rectangle, the
        // frame's rows kept when stand-alone.
        TRect Box = Bounds;
        // One row off the top and one off the bottom turn 1 to 19 into 2 to 18, which leaves the
        // middle at 10.
        if (!Inplace) {
            ++Box.Top;
            --Box.Bottom;
        }
        TPaintSurface Alone(60, 30, clWhite);
        Style.GetLookAndFeel()->GetPainter()->DrawArrow(&Alone.Canvas, Box, adDown, clBtnText);
        // Both images are compared inside a two-pixel margin, so the button's frame plays no part
        // in the result.
        const TRect Inside{Bounds.Left + 2, Bounds.Top + 2, Bounds.Right - 2, Bounds.Bottom - 2};
        std::set<std::pair<int, int>> Drawn, Expected;
        for (int Y = Inside.Top; Y < Inside.Bottom; ++Y)
            for (int X = Inside.Left; X < Inside.Right; ++X) {
                if (S.Pixel(X, Y) == TPaintSurface::Rgb(clBtnText)) Drawn.insert({X, Y});
                if (Alone.Pixel(X, Y) == TPaintSurface::Rgb(clBtnText)) Expected.insert({X, Y});
            }
        // Two empty sets would also be equal, so the reference arrow has to have left some pixels.
        EXPECT_FALSE(Expected.empty());
        EXPECT_EQ(Drawn, Expected) << (Inplace ? "in place" : "stand-alone");
    }
}

// What differs from an older view info: nothing, one button, or the whole
// editor when its frame changed.
TEST(cxEditViewInfo, RepaintRegionHoldsOnlyWhatChanged) {
    TPaintSurface S(60, 30, clWhite);
    TcxCustomEditProperties P(nullptr);
    for (int I = 0; I < 2; ++I)
        static_cast<TcxEditButton*>(P.GetButtons()->Add())->SetWidth(12);
    TcxEditStyle Style(nullptr, false);
    Style.GetLookAndFeel()->SetNativeStyle(false);
    Style.SetTransparentBorder(false);
    Style.SetHotTrack(false);
    Style.SetBorderStyle(ebsSingle);
    Style.SetButtonStyle(bts3D);
    // Reads the shared Style at the time of the call, so the border change made further down
    // affects Framed but not the view infos calculated before it.
    auto Calc = [&](TcxCustomEditViewInfo& V, TPoint Mouse) {
        TcxCustomEditViewData D(&P, &Style, false);
        D.Calculate(&S.Canvas, TRect{0, 0, 50, 20}, Mouse, mbLeft, TShiftState(), &V, false);
    };
    TcxCustomEditViewInfo Old, Same, Hot, Framed;
    Calc(Old, TPoint{-1, -1});
    Calc(Same, TPoint{-1, -1});
    // The caller owns the region returned, hence the smart pointer; each reset frees the one
    // before.
    std::unique_ptr<TcxRegion> R(Same.GetRepaintRegion(&Old));
    EXPECT_TRUE(R->IsRegionEmpty()) << "nothing changed";
    // Button 1 is the outer one, at 37 to 49, so the pointer is at x = 40, clear of button 0,
    // which ends at 37.
    Calc(Hot, TPoint{Old.GetButton(1)->Bounds.Left + 3, 10});
    ASSERT_EQ(Hot.GetButton(1)->State, ebsHotState);
    R.reset(Hot.GetRepaintRegion(&Old));
    EXPECT_EQ(R->GetBoundsRect(), Hot.GetButton(1)->Bounds) << "only the button that turned hot";
    // The frame grows from one pixel to two, and the region must then cover the full 50 x 20 even
    // though no button changed its state.
    Style.SetBorderStyle(ebsThick);
    Calc(Framed, TPoint{-1, -1});
    R.reset(Framed.GetRepaintRegion(&Old));
    EXPECT_EQ(R->GetBoundsRect(), Framed.Bounds) << "a new frame repaints the editor";
}

// A shadow lies outside the whole frame, three pixels right and down, and
// leaves the frame's own lines alone.
TEST(cxEditViewInfo, ShadowLiesOutsideTheFrame) {
    TPaintSurface S(60, 30, clWhite);
    TcxCustomEditProperties P(nullptr);
    TcxEditStyle Style(nullptr, false);
    Style.GetLookAndFeel()->SetNativeStyle(false);
    Style.SetTransparentBorder(false);
    Style.SetHotTrack(false);
    Style.SetBorderStyle(ebsSingle);
    Style.SetShadow(true);
    TcxCustomEditViewInfo V;
    PaintEditor(S, P, Style, V);
    // 40 x 20: the frame spans 37 x 17, the shadow the three pixels beyond.
    EXPECT_EQ(S.Pixel(36, 10), TPaintSurface::Rgb(clWindowFrame)) << "right frame line";
    EXPECT_EQ(S.Pixel(10, 16), TPaintSurface::Rgb(clWindowFrame)) << "bottom frame line";
    // 37 and 39 are the first and last columns of the shadow strip, so the two checks together fix
    // its width at three.
    EXPECT_EQ(S.Pixel(37, 10), TPaintSurface::Rgb(clBtnShadow));
    EXPECT_EQ(S.Pixel(39, 10), TPaintSurface::Rgb(clBtnShadow));
    EXPECT_EQ(S.Pixel(10, 19), TPaintSurface::Rgb(clBtnShadow));
    // The strip on the right begins at row 3, so row 1 beside the frame keeps the surface's white.
    // The strip below likewise begins at column 3.
    EXPECT_EQ(S.Pixel(38, 1), TPaintSurface::Rgb(clWhite)) << "the shadow starts three pixels down";
    EXPECT_EQ(S.Pixel(1, 18), TPaintSurface::Rgb(clWhite)) << "and three pixels right";
    EXPECT_EQ(S.Pixel(20, 8), TPaintSurface::Rgb(clWindow));
}

} // namespace
