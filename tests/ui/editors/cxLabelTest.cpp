// The label: its effect offsets, turned text, effect copies and styles as
// the painter places them, sizing, the caption and value in step, and the
// accelerator.
#include "ui/editors/cxLabel.h"
#include "ControlTestSupport.h"
#include "PainterTestSupport.h"
#include "TestThemeSupport.h"
#include "platform/os/Sound.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/foundation/cxCanvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

TEST(LabelProperties, EffectOffsets) {
    TcxLabelProperties P;
    P.SetDepth(4);
    EXPECT_EQ(P.GetEffectOffset().cx, 0) << "cxleNormal has none";
    P.SetLabelEffect(cxleExtrude);
    const struct {
        TcxLabelOrientation O;
        int X, Y;
    } Cases[] = {{cxoLeft, 4, 0},    {cxoRight, 4, 0},    {cxoTop, 0, 4},        {cxoBottom, 0, 4},
                 {cxoLeftTop, 4, 4}, {cxoRightTop, 4, 4}, {cxoLeftBottom, 4, 4}, {cxoRightBottom, 4, 4}};
    for (const auto& C : Cases) {
        P.SetOrientation(C.O);
        EXPECT_EQ(P.GetEffectOffset().cx, C.X) << C.O;
        EXPECT_EQ(P.GetEffectOffset().cy, C.Y) << C.O;
    }
    EXPECT_EQ(P.GetSpecialFeatures(), 134);
    EXPECT_EQ(P.GetEditValueSource(true), 1);
}

// The picture is made on first read and announces its changes; nil frees
// it; Assign copies the label's own settings with the picture.
TEST(LabelProperties, GlyphAndAssign) {
    TcxLabelProperties P;
    int Changes = 0;
    P.OnPropertiesChanged = [&](TObject*) { ++Changes; };
    EXPECT_FALSE(P.HasGlyph());
    TBitmap* G = P.GetGlyph();
    ASSERT_NE(G, nullptr);
    EXPECT_EQ(P.GetGlyph(), G) << "made once";
    G->SetWidth(4);
    G->SetHeight(3);
    EXPECT_GT(Changes, 0) << "a changed picture is a change";
    EXPECT_TRUE(P.HasGlyph());
    P.SetLabelEffect(cxleFun);
    P.SetLabelStyle(cxlsLowered);
    P.SetOrientation(cxoLeftTop);
    P.SetDepth(5);
    P.SetShadowedColor(clNavy);
    P.SetAngle(30);
    P.SetPenWidth(3);
    P.SetWordWrap(true);
    P.SetTransparent(true);
    TcxLabelProperties Copy;
    Copy.Assign(&P);
    EXPECT_EQ(Copy.GetLabelEffect(), cxleFun);
    EXPECT_EQ(Copy.GetLabelStyle(), cxlsLowered);
    EXPECT_EQ(Copy.GetOrientation(), cxoLeftTop);
    EXPECT_EQ(Copy.GetDepth(), 5);
    EXPECT_EQ(Copy.GetShadowedColor(), clNavy);
    EXPECT_EQ(Copy.GetAngle(), 30);
    EXPECT_EQ(Copy.GetPenWidth(), 3);
    EXPECT_TRUE(Copy.GetWordWrap());
    EXPECT_TRUE(Copy.GetTransparent());
    ASSERT_TRUE(Copy.HasGlyph());
    EXPECT_NE(Copy.GetGlyph(), P.GetGlyph()) << "a picture of its own";
    EXPECT_EQ(Copy.GetGlyph()->GetWidth(), 4);
    Changes = 0;
    P.SetGlyph(nullptr);
    EXPECT_FALSE(P.HasGlyph());
    EXPECT_EQ(Changes, 1);
}

// At 180 degrees the cosine is exactly -1 and the sine's trace vanishes in
// the sum, so odd sizes land exactly on halves: those go to the even side.
TEST(LabelRotatedOrigin, TiesGoToEven) {
    const struct {
        TRect R;
        int W, H, Angle;
        TPoint Expected;
    } Cases[] = {
        {{0, 0, 4, 4}, 1, 1, 180, {2, 2}},   // 2.5, 2.5
        {{0, 0, 6, 6}, 1, 1, 180, {4, 4}},   // 3.5, 3.5
        {{0, 0, 10, 6}, 5, 3, 0, {2, 2}},    // 2.5, 1.5 -> 2, 2
        {{0, 0, 12, 8}, 5, 3, 0, {4, 2}},    // 3.5, 2.5 -> 4, 2
        {{0, 0, 20, 20}, 8, 4, 90, {8, 14}}, // no tie: 10 - 2, 10 + 4
    };
    for (const auto& C : Cases) {
        const TPoint O = TcxCustomLabelViewInfo::RotatedTextOrigin(C.R, C.W, C.H, C.Angle);
        EXPECT_EQ(O.X, C.Expected.X) << C.R.Right << " " << C.Angle;
        EXPECT_EQ(O.Y, C.Expected.Y) << C.R.Right << " " << C.Angle;
    }
}

struct LabelPaint : ::testing::Test {
    TPaintSurface S{160, 60, clBtnFace};
    TcxLabelProperties P;
    TcxCustomLabelViewInfo V;
    TFont Font;
    void SetUp() override {
        Font.SetName("DejaVu Sans");
        Font.SetSize(9);
        Prepare(V);
    }
    void Prepare(TcxCustomLabelViewInfo& View) {
        View.Properties = &P;
        View.Font = &Font;
        View.Text = "Label";
        View.ContentRect = Rect(0, 0, 160, 60);
        View.TextColor = clBlack;
        View.BackgroundColor = clBtnFace;
    }
    void TearDown() override { SetFaceReportsRasterForTesting("DejaVu Sans", false); }
    // As a layout would: the properties copied and the picture marked for redrawing.
    void Draw() {
        V.EffectOffset = P.GetEffectOffset();
        V.Dirty = true;
        V.DrawLabel(&S.Canvas);
    }
};

// The picture is kept between paints and drawn again only when the layout,
// the background or the paint offset changed, or the label is transparent:
// a mark left on the kept picture shows whether it was.
TEST_F(LabelPaint, TheCachedPictureIsRedrawnOnlyWhenNeeded) {
    const struct {
        const char* What;
        std::function<void(TcxCustomLabelViewInfo&)> Change;
        bool Redrawn;
    } Cases[] = {
        {"nothing", [](TcxCustomLabelViewInfo&) {}, false},
        {"background", [](TcxCustomLabelViewInfo& V) { V.SetBackgroundColor(clBtnFace); }, true},
        {"paint offset", [](TcxCustomLabelViewInfo& V) { V.PaintOffsetX = 5; }, true},
        {"transparent", [](TcxCustomLabelViewInfo& V) { V.Transparent = true; }, true},
        {"marked dirty", [](TcxCustomLabelViewInfo& V) { V.Dirty = true; }, true},
    };
    for (const auto& C : Cases) {
        TcxCustomLabelViewInfo Fresh;
        Prepare(Fresh);
        Fresh.DrawLabel(&S.Canvas);
        ASSERT_NE(Fresh.GetCachedBitmap(), nullptr);
        EXPECT_FALSE(Fresh.Dirty);
        TcxCanvas(Fresh.GetCachedBitmap()->GetCanvas()).FillRect(Rect(150, 50, 155, 55), clLime);
        C.Change(Fresh);
        S.Clear(clWhite);
        Fresh.DrawLabel(&S.Canvas);
        EXPECT_EQ(S.Pixel(152, 52) == TPaintSurface::Rgb(clLime), !C.Redrawn) << C.What;
        EXPECT_EQ(S.Pixel(152, 52) == TPaintSurface::Rgb(clBtnFace), C.Redrawn) << C.What;
    }
}

// Outside in-place use with the theme, the label draws in the theme's edit
// content area of its bounds and keeps the text margins; around it the
// target is left as it was.
TEST_F(LabelPaint, ThemedContentArea) {
    V.Bounds = Rect(0, 0, 160, 60);
    EXPECT_EQ(V.GetDrawingRect(), V.ContentRect) << "no theme";
    TThemeScript Script;
    Script.Margins[{"EDIT", 1, 1}] = TRect{2, 3, 4, 5};
    TTestThemeLibrary Themes(Script);
    V.NativeStyle = true;
    V.NativeState = 1;
    EXPECT_EQ(V.GetDrawingRect(), Rect(2, 3, 156, 55));
    S.Clear(clWhite);
    Draw();
    EXPECT_EQ(S.Pixel(1, 2), TPaintSurface::Rgb(clWhite));
    EXPECT_EQ(S.Pixel(157, 56), TPaintSurface::Rgb(clWhite));
    EXPECT_EQ(S.Pixel(2, 3), TPaintSurface::Rgb(clBtnFace));
    EXPECT_EQ(S.Pixel(155, 54), TPaintSurface::Rgb(clBtnFace));
    EXPECT_EQ(V.GetCachedBitmap()->GetWidth(), 154);
    ASSERT_FALSE(V.Copies.empty());
    const int Left = S.Count(clBlack, Rect(0, 0, 2 + 1, 60));
    EXPECT_EQ(Left, 0) << "the text margin is kept";
    EXPECT_GT(S.Count(clBlack), 0);
    V.IsInplace = true;
    EXPECT_EQ(V.GetDrawingRect(), V.ContentRect) << "in place the content rectangle stays";
}

// In a cell, or with the theme, the text keeps the text margins of its
// horizontal alignment on all four sides: the letters move by them against
// a label drawn without margins.
TEST_F(LabelPaint, TextMarginsFollowTheAlignment) {
    auto Ink = [this] {
        TRect Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int Y = 0; Y < 60; ++Y)
            for (int X = 0; X < 160; ++X)
                if (S.Pixel(X, Y) == TPaintSurface::Rgb(clBlack)) {
                    Box.Left = std::min<int>(Box.Left, X);
                    Box.Top = std::min<int>(Box.Top, Y);
                    Box.Right = std::max<int>(Box.Right, X + 1);
                    Box.Bottom = std::max<int>(Box.Bottom, Y + 1);
                }
        return Box;
    };
    P.GetAlignment()->SetVert(taTopJustify);
    const struct {
        TAlignment Horz;
        bool Inplace;
        int DX, DY; // the letters' shift: left or right edge by alignment, top edge
    } Cases[] = {{taLeftJustify, true, 1, 1},  {taRightJustify, true, -2, 1},  {taCenter, true, 0, 1},
                 {taLeftJustify, false, 1, 1}, {taRightJustify, false, -2, 1}, {taCenter, false, 0, 1}};
    TThemeScript Script;
    TTestThemeLibrary Themes(Script);
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Horz) * 10 + C.Inplace);
        P.GetAlignment()->SetHorz(C.Horz);
        V.IsInplace = false;
        V.NativeStyle = false;
        S.Clear(clWhite);
        Draw();
        const TRect Plain = Ink();
        ASSERT_LT(Plain.Left, Plain.Right);
        V.IsInplace = C.Inplace;
        V.NativeStyle = !C.Inplace;
        V.Bounds = V.ContentRect;
        S.Clear(clWhite);
        Draw();
        const TRect Kept = Ink();
        if (C.Horz == taRightJustify)
            EXPECT_EQ(Kept.Right - Plain.Right, C.DX);
        else if (C.Horz == taLeftJustify)
            EXPECT_EQ(Kept.Left - Plain.Left, C.DX);
        else
            EXPECT_LE(std::abs(Kept.Left - Plain.Left), 1) << "centred between margins of 1";
        EXPECT_EQ(Kept.Top - Plain.Top, C.DY);
    }
}

// In a cell the size the label asks for holds its text margins, and a
// wrapping label wraps within the offered width less them, and offered no
// width, keeps to one row.
TEST(LabelSize, InACellTheTextKeepsItsMargins) {
    TPaintSurface S{160, 60};
    TcxLabelProperties P;
    TcxLabelEditStyle Style{nullptr, false};
    Style.GetFont()->SetName("DejaVu Sans");
    Style.GetFont()->SetSize(9);
    const Variant Text(AnsiString("Two words"));
    const struct {
        TAlignment Horz;
        int DX;
    } Cases[] = {{taLeftJustify, 2}, {taRightJustify, 3}, {taCenter, 2}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Horz));
        P.GetAlignment()->SetHorz(C.Horz);
        TcxCustomLabelViewData Alone(&P, &Style, false), Cell(&P, &Style, true);
        TcxEditSizeProperties Free;
        TSize A{}, B{};
        Alone.GetEditContentSize(&S.Canvas, Text, A, Free);
        Cell.GetEditContentSize(&S.Canvas, Text, B, Free);
        EXPECT_EQ(B.cx - A.cx, C.DX);
        EXPECT_EQ(B.cy - A.cy, 2);
        P.SetWordWrap(true);
        TcxEditSizeProperties Fits, Short;
        Fits.Width = A.cx + C.DX;
        Short.Width = A.cx + C.DX - 1;
        TSize Line{}, Wrapped{};
        Cell.GetEditContentSize(&S.Canvas, Text, Line, Fits);
        Cell.GetEditContentSize(&S.Canvas, Text, Wrapped, Short);
        EXPECT_EQ(Line.cy, A.cy + 2) << "one line in the text's width and the margins";
        EXPECT_GT(Wrapped.cy, A.cy + 2) << "a pixel less wraps";
        TSize Unlimited{};
        Cell.GetEditContentSize(&S.Canvas, Text, Unlimited, Free);
        EXPECT_EQ(Unlimited.cy, A.cy + 2) << "without a width a cell measures one row (best fit)";
        EXPECT_EQ(Unlimited.cx, B.cx);
        P.SetWordWrap(false);
    }
}

// On its own the label asks for its turned text's bounding box, with the
// effect's depth on the axes the orientation names and the style's shift.
TEST(LabelSize, TurnEffectAndStyleGrowTheSize) {
    TPaintSurface S{160, 60};
    TcxLabelProperties P;
    TcxLabelEditStyle Style{nullptr, false};
    Style.GetFont()->SetName("DejaVu Sans");
    Style.GetFont()->SetSize(9);
    const Variant Text(AnsiString("Label text"));
    TcxEditSizeProperties Free;
    TSize Plain{};
    TcxCustomLabelViewData(&P, &Style, false).GetEditContentSize(&S.Canvas, Text, Plain, Free);
    ASSERT_GT(Plain.cx, Plain.cy);
    const struct {
        int Angle;
        TcxLabelEffect Effect;
        TcxLabelOrientation Orientation;
        TcxLabelStyle LabelStyle;
        bool Swapped;
        int DX, DY;
    } Cases[] = {
        {90, cxleNormal, cxoRightBottom, cxlsNormal, true, 0, 0},
        {450, cxleNormal, cxoRightBottom, cxlsNormal, true, 0, 0},
        {180, cxleNormal, cxoRightBottom, cxlsNormal, false, 0, 0},
        {0, cxleExtrude, cxoRightBottom, cxlsNormal, false, 3, 3},
        {0, cxleCool, cxoTop, cxlsNormal, false, 0, 3},
        {0, cxleFun, cxoLeft, cxlsNormal, false, 3, 0},
        {0, cxleNormal, cxoRightBottom, cxlsRaised, false, 1, 1},
        {0, cxleExtrude, cxoLeftTop, cxlsLowered, false, 4, 4},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Angle * 100 + C.Effect * 10 + C.LabelStyle);
        P.SetAngle(C.Angle);
        P.SetLabelEffect(C.Effect);
        P.SetOrientation(C.Orientation);
        P.SetLabelStyle(C.LabelStyle);
        P.SetDepth(3);
        TSize Got{};
        TcxCustomLabelViewData(&P, &Style, false).GetEditContentSize(&S.Canvas, Text, Got, Free);
        EXPECT_EQ(Got.cx, (C.Swapped ? Plain.cy : Plain.cx) + C.DX);
        EXPECT_EQ(Got.cy, (C.Swapped ? Plain.cx : Plain.cy) + C.DY);
    }
}

// The layout's text flags: the alignment, word break only for level text,
// end ellipsis only on the framework's request, never prefix processing.
TEST(LabelLayout, DrawTextFlags) {
    TcxLabelProperties P;
    TcxLabelEditStyle Style{nullptr, false};
    const struct {
        TAlignment Horz;
        TcxEditVertAlignment Vert;
        bool Wrap;
        int Angle;
        int Options;
        UINT Expected;
    } Cases[] = {
        {taLeftJustify, taTopJustify, false, 0, 0, DT_LEFT | DT_TOP},
        {taRightJustify, taBottomJustify, false, 0, 0, DT_RIGHT | DT_BOTTOM},
        {taCenter, taVCenter, false, 0, 0, DT_CENTER | DT_VCENTER},
        {taLeftJustify, taTopJustify, true, 0, 0, DT_LEFT | DT_TOP | DT_WORDBREAK},
        {taLeftJustify, taTopJustify, true, 360, 0, DT_LEFT | DT_TOP | DT_WORDBREAK},
        {taLeftJustify, taTopJustify, true, 90, 0, DT_LEFT | DT_TOP},
        {taLeftJustify, taTopJustify, false, 0, cxvdoEndEllipsis, DT_LEFT | DT_TOP | DT_END_ELLIPSIS},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(&C - Cases));
        P.GetAlignment()->SetHorz(C.Horz);
        P.GetAlignment()->SetVert(C.Vert);
        P.SetWordWrap(C.Wrap);
        P.SetAngle(C.Angle);
        TcxCustomLabelViewData D(&P, &Style, false);
        D.PaintOptions = C.Options;
        const UINT F = D.GetDrawTextFlags();
        EXPECT_NE(F & DT_NOPREFIX, 0u);
        const UINT Mask = DT_LEFT | DT_CENTER | DT_RIGHT | DT_TOP | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK |
                          DT_END_ELLIPSIS;
        EXPECT_EQ(F & Mask, C.Expected & Mask);
    }
}

TEST_F(LabelPaint, AngleIsTakenModulo360) {
    P.SetAngle(450);
    Draw();
    EXPECT_EQ(V.EffectiveAngle, 90);
    P.SetAngle(-90);
    Draw();
    EXPECT_EQ(V.EffectiveAngle, 270);
}

TEST_F(LabelPaint, RasterFontIgnoresAngleOutlineAndGlyph) {
    SetFaceReportsRasterForTesting("DejaVu Sans", true);
    P.SetAngle(45);
    P.SetLabelStyle(cxlsOutLine);
    P.GetGlyph()->SetWidth(4);
    P.GetGlyph()->SetHeight(4);
    Draw();
    EXPECT_EQ(V.EffectiveAngle, 0);
    ASSERT_EQ(V.Copies.size(), 1u) << "plain text only";
    EXPECT_EQ(V.Copies[0].Color, clBlack);
    EXPECT_GT(S.Count(clBlack), 0) << "the letters were drawn in the text colour";
}

TEST_F(LabelPaint, ExtrudeDrawsDepthCopiesTowardTheText) {
    P.SetLabelEffect(cxleExtrude);
    P.SetDepth(3);
    P.SetOrientation(cxoRightBottom);
    P.SetShadowedColor(clGray);
    P.SetLabelStyle(cxlsRaised); // s = 1 for a 9-point font
    Draw();
    ASSERT_GE(V.Copies.size(), 3u);
    const int s = 1;
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(V.Copies[I].Origin.X, 3 + s - I) << I;
        EXPECT_EQ(V.Copies[I].Origin.Y, 3 + s - I) << I;
        EXPECT_EQ(V.Copies[I].Color, clGray);
    }
    // Then the raised text, back by s: highlight at the origin, text at + (1, 1).
    EXPECT_EQ(V.Copies[3].Color, clBtnHighlight);
    EXPECT_EQ(V.Copies.back().Color, clBlack);
}

// The text by style and font size: where each copy goes and in which colour.
TEST_F(LabelPaint, StylesDrawTheirCopies) {
    using C = TcxLabelTextCopy;
    const TColor T = clBlack;
    const struct {
        TcxLabelStyle Style;
        int Points;
        std::vector<C> Expected;
    } Cases[] = {
        {cxlsNormal, 9, {{{0, 0}, T}}},
        {cxlsRaised, 9, {{{0, 0}, clBtnHighlight}, {{1, 1}, T}}},
        {cxlsRaised, 12, {{{0, 0}, clBtnHighlight}, {{2, 2}, clBtnShadow}, {{1, 1}, T}}},
        {cxlsLowered, 11, {{{2, 2}, clBtnHighlight}, {{1, 1}, T}}},
        {cxlsLowered, 12, {{{0, 0}, clBtnShadow}, {{2, 2}, clBtnHighlight}, {{1, 1}, T}}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(static_cast<int>(Case.Style) * 100 + Case.Points);
        P.SetLabelStyle(Case.Style);
        Font.SetSize(Case.Points);
        Draw();
        ASSERT_EQ(V.Copies.size(), Case.Expected.size());
        for (size_t I = 0; I < Case.Expected.size(); ++I) {
            EXPECT_EQ(V.Copies[I].Origin, Case.Expected[I].Origin) << I;
            EXPECT_EQ(V.Copies[I].Color, Case.Expected[I].Color) << I;
        }
    }
    // After an effect stepping up and left, the text is back by s: raised
    // at 9 points, s = 1, copies from (4, 4) to (2, 2), the text from (0, 0).
    P.SetLabelStyle(cxlsRaised);
    Font.SetSize(9);
    P.SetLabelEffect(cxleExtrude);
    P.SetDepth(3);
    P.SetOrientation(cxoRightBottom);
    Draw();
    ASSERT_EQ(V.Copies.size(), 5u);
    EXPECT_EQ(V.Copies[3].Origin, Point(0, 0));
    EXPECT_EQ(V.Copies[4].Origin, Point(1, 1));
}

TEST_F(LabelPaint, CoolDrawsOneCopyAtTheFullDepth) {
    P.SetLabelEffect(cxleCool);
    P.SetDepth(4);
    P.SetOrientation(cxoRightBottom);
    Draw();
    ASSERT_EQ(V.Copies.size(), 2u);
    EXPECT_EQ(V.Copies[0].Origin.X, 4);
    EXPECT_EQ(V.Copies[0].Origin.Y, 4);
    EXPECT_EQ(V.Copies[1].Origin.X, 0);
}

TEST_F(LabelPaint, FunFadesFromTheBackground) {
    P.SetLabelEffect(cxleFun);
    P.SetDepth(2);
    P.SetOrientation(cxoLeft);
    P.SetShadowedColor(static_cast<TColor>(0x000000));
    V.BackgroundColor = static_cast<TColor>(0xC8C8C8);
    Draw();
    ASSERT_EQ(V.Copies.size(), 3u);
    EXPECT_EQ(V.Copies[0].Color, static_cast<TColor>(0x646464));
    EXPECT_EQ(V.Copies[1].Color, static_cast<TColor>(0x000000));
}

// Letters large enough to have stems several pixels wide: a pixel deep inside
// a stem tells a filled letter from a stroked outline.
struct LabelLetters : LabelPaint {
    void SetUp() override {
        LabelPaint::SetUp();
        Font.SetSize(36);
        Font.SetStyle(TFontStyles{fsBold});
        V.Text = "IH";
        V.TextColor = clRed;
    }
    // A pixel of the plain letters whose 5 x 5 neighbourhood is all text colour.
    TPoint InsideAStem() {
        S.Clear(clBtnFace);
        Draw();
        for (int Y = 2; Y < 58; ++Y)
            for (int X = 2; X < 158; ++X)
                if (S.Count(clRed, Rect(X - 2, Y - 2, X + 3, Y + 3)) == 25) return Point(X, Y);
        return Point(-1, -1);
    }
};

TEST_F(LabelLetters, OutlineStyleStrokesTheLettersEdges) {
    const TPoint Inside = InsideAStem();
    ASSERT_GE(Inside.X, 0) << "the plain letters have solid stems";
    const int Plain = S.Count(clRed);
    S.Clear(clBtnFace);
    P.SetLabelStyle(cxlsOutLine);
    Draw();
    const int Stroked = S.Count(clRed);
    EXPECT_GT(Stroked, 0) << "the outline is stroked in the text colour";
    EXPECT_LT(Stroked, Plain) << "only the edges";
    EXPECT_EQ(S.Pixel(Inside.X, Inside.Y), TPaintSurface::Rgb(clBtnFace)) << "the stems stay open";
    P.SetPenWidth(3);
    S.Clear(clBtnFace);
    Draw();
    EXPECT_GT(S.Count(clRed), Stroked) << "a wider pen";
}

TEST_F(LabelLetters, GlyphTexturesTheLetters) {
    const TPoint Inside = InsideAStem();
    ASSERT_GE(Inside.X, 0);
    TBitmap* G = P.GetGlyph();
    G->SetWidth(4);
    G->SetHeight(4);
    G->GetCanvas()->GetBrush()->SetColor(clLime);
    G->GetCanvas()->FillRect(Rect(0, 0, 4, 4));
    for (TcxLabelStyle Style : {cxlsNormal, cxlsOutLine}) {
        SCOPED_TRACE(Style);
        P.SetLabelStyle(Style);
        S.Clear(clBtnFace);
        Draw();
        EXPECT_EQ(S.Pixel(Inside.X, Inside.Y), TPaintSurface::Rgb(clLime)) << "the picture fills the letters";
        EXPECT_EQ(S.Pixel(1, 1), TPaintSurface::Rgb(clBtnFace)) << "and nothing around them";
        EXPECT_GT(S.Count(clLime), 100);
    }
}

// In a cell a transparent label shows what the target already holds under
// it, unless it is focused: then, as an opaque one, its background.
TEST_F(LabelPaint, InACellATransparentLabelKeepsWhatLiesUnderIt) {
    V.Text = "";
    const struct {
        const char* Name;
        bool Transparent, Focused;
        TColor Shown;
    } Cases[] = {{"transparent", true, false, clLime},
                 {"transparent, focused", true, true, clBtnFace},
                 {"opaque", false, false, clBtnFace}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        V.IsInplace = true;
        V.Transparent = C.Transparent;
        V.Focused = C.Focused;
        S.Clear(clLime);
        Draw();
        EXPECT_EQ(S.Pixel(80, 30), TPaintSurface::Rgb(C.Shown));
        EXPECT_EQ(S.Pixel(2, 2), TPaintSurface::Rgb(C.Shown));
    }
}

struct LabelControl : TControlTest {
    TcxLabel* Label = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        Label = new TcxLabel(Form);
        Label->AfterConstruction();
        Label->SetParent(Form);
        Pump();
    }
};

TEST_F(LabelControl, DefaultsCaptionAndValue) {
    auto* Fresh = new TcxLabel(Form);
    Fresh->AfterConstruction();
    EXPECT_EQ(Fresh->GetWidth(), 121);
    EXPECT_EQ(Fresh->GetHeight(), 21);
    Label->SetEditValue(Variant(42));
    EXPECT_EQ(Label->GetCaption(), "42");
    Label->SetCaption("text");
    EXPECT_EQ(VarToStr(Label->GetEditValue()), "text");
    Label->SetEditValue(Null());
    EXPECT_EQ(Label->GetCaption(), "");
}

TEST_F(LabelControl, EmptyCaptionSizesToOneLine) {
    Label->SetCaption("");
    const TSize Empty = Label->GetNeededSize();
    Label->SetCaption("Xy");
    const TSize One = Label->GetNeededSize();
    EXPECT_GT(Empty.cy, 0);
    EXPECT_EQ(Empty.cy, One.cy);
}

TEST_F(LabelControl, AlignedTopKeepsItsWidth) {
    Label->SetBounds(0, 0, 300, 40);
    Label->SetAlign(alTop);
    Label->SetCaption("Short");
    Label->SetAutoSize(true);
    Pump();
    EXPECT_EQ(Label->GetWidth(), Form->GetClientWidth());
    EXPECT_LT(Label->GetHeight(), 40);
}

// Aligned to the top, a wrapping label wraps its caption within the width
// the alignment gives it and grows as tall as the rows need.
TEST_F(LabelControl, AlignedTopWrapsWithinItsWidth) {
    Label->SetBounds(0, 0, 300, 40);
    Label->SetCaption("One");
    Label->SetAutoSize(true);
    Pump();
    const int OneLine = Label->GetHeight();
    Label->GetLabelProperties()->SetWordWrap(true);
    Label->SetAlign(alTop);
    Label->SetCaption("Many words that cannot stand on one line of so narrow a form at all, not even close");
    Form->SetClientWidth(120);
    Pump();
    EXPECT_EQ(Label->GetWidth(), Form->GetClientWidth());
    EXPECT_GT(Label->GetHeight(), 2 * OneLine) << "several rows";
}

// Counts the message beeps that reach the sound system.
class TBeeps : public TSoundSink {
public:
    void Play(const TSoundEvent& Event) override {
        if (Event.Kind == TSoundEvent::skMessageBeep) ++Count;
    }
    std::atomic<int> Count{0};
};

TEST_F(LabelControl, AcceleratorFocusesTheFocusControl) {
    auto Beeps = std::make_shared<TBeeps>();
    const std::shared_ptr<TSoundSink> Saved = GetSoundSink();
    SetSoundSink(Beeps);
    ScopeGuard Restore([&] { SetSoundSink(Saved); });
    auto* Edit = new TcxTextEdit(Form);
    Edit->AfterConstruction();
    Edit->SetParent(Form);
    Edit->SetBounds(10, 60, 100, 21);
    Label->SetCaption("&Name");
    Label->SetFocusControl(Edit);
    Pump();
    EXPECT_EQ(Label->Perform(CM_DIALOGCHAR, 'N', 0), 1);
    Pump();
    EXPECT_TRUE(Edit->Focused() || Edit->GetInnerControl()->Focused());
    WaitForSoundIdle();
    EXPECT_EQ(Beeps->Count.load(), 0);
    Label->SetFocusControl(Label);
    EXPECT_EQ(Label->GetFocusControl(), Edit) << "never the label itself";
    delete Edit;
    EXPECT_EQ(Label->GetFocusControl(), nullptr) << "a freed control is forgotten";
    EXPECT_EQ(Label->Perform(CM_DIALOGCHAR, 'N', 0), 1) << "beeps, still handled";
    WaitForSoundIdle();
    EXPECT_EQ(Beeps->Count.load(), 1);
    EXPECT_EQ(Label->Perform(CM_DIALOGCHAR, 'Q', 0), 0);
    WaitForSoundIdle();
    EXPECT_EQ(Beeps->Count.load(), 1) << "not its accelerator: no beep";
}

TEST_F(LabelControl, TransparentShowsThePanelAndTheSiblingsBehind) {
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 200, 100);
    Panel->SetColor(clRed);
    auto* Sibling = new TPanel(Form);
    Sibling->SetParent(Panel);
    Sibling->SetBounds(0, 0, 30, 100);
    Sibling->SetColor(clLime);
    auto* L = new TcxLabel(Form);
    L->AfterConstruction();
    L->SetParent(Panel);
    L->SetAutoSize(false);
    L->SetBounds(10, 10, 100, 30);
    L->GetLabelProperties()->SetTransparent(true);
    Pump();
    const TRect R = L->GetViewInfo()->ClientRect;
    EXPECT_EQ(TestWindowPixel(L->GetHandle(), R.Left + 3, R.Top + 3), ColorToRGB(clLime)) << "the sibling";
    EXPECT_EQ(TestWindowPixel(L->GetHandle(), 50, R.Top + 3), ColorToRGB(clRed)) << "the panel";
    // Moved clear of the sibling, it shows the panel there.
    L->SetLeft(60);
    Pump();
    EXPECT_EQ(TestWindowPixel(L->GetHandle(), R.Left + 3, R.Top + 3), ColorToRGB(clRed));
}

} // namespace
namespace {

// A release of the left button on the label is a click, though the label
// does not take the focus for it.
TEST_F(LabelControl, AClickFiresOnClick) {
    int Clicks = 0;
    Label->OnClick = [&](TObject*) { ++Clicks; };
    Label->SetAutoSize(false);
    Label->SetBounds(10, 10, 100, 21);
    Pump();
    Click(Label, 5, 5);
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(Label->Focused()) << "stand-alone, the label takes no focus";
    Click(Label, 50, 10);
    EXPECT_EQ(Clicks, 2);
    // A release whose press went elsewhere, as when a cell hands the label
    // the rest of the click that activated it, is a click too.
    SendMessage(Label->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Clicks, 3);
}

// A transparent label with a colour of its own shows its parent's new
// colour at once when the parent's colour changes.
TEST_F(LabelControl, ATransparentLabelFollowsItsParentsColour) {
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 200, 100);
    Panel->SetColor(clRed);
    auto* L = new TcxLabel(Form);
    L->AfterConstruction();
    L->SetParent(Panel);
    L->SetAutoSize(false);
    L->SetBounds(10, 10, 100, 30);
    L->SetParentColor(false);
    L->GetLabelProperties()->SetTransparent(true);
    Pump();
    const TRect R = L->GetViewInfo()->ClientRect;
    const TPoint At = Point(R.Right - 3, R.Top + 2);
    ASSERT_EQ(TestWindowPixel(L->GetHandle(), At.X, At.Y), ColorToRGB(clRed));
    Panel->SetColor(clBlue);
    EXPECT_EQ(TestWindowPixel(L->GetHandle(), At.X, At.Y), ColorToRGB(clBlue)) << "at once";
    Pump();
    EXPECT_EQ(TestWindowPixel(L->GetHandle(), At.X, At.Y), ColorToRGB(clBlue));
}

} // namespace

namespace {

// Restoring the style's defaults gives the label its parent's colour again,
// unless its style controller's style has a colour of its own.
TEST_F(LabelControl, RestoringTheStyleGivesBackTheParentColourUnlessTheControllerHasOne) {
    struct TCase {
        const char* Name;
        bool WithController, ControllerColour;
        bool ParentColor;
    };
    const TCase Cases[] = {
        {"no controller", false, false, true},
        {"a controller without a colour", true, false, true},
        {"a controller with a colour", true, true, false},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        TcxEditStyleController Controller(nullptr);
        if (K.ControllerColour) Controller.GetStyle()->SetColor(clYellow);
        if (K.WithController) Label->GetStyle()->SetStyleController(&Controller);
        Label->GetStyle()->SetColor(clRed);
        ASSERT_FALSE(Label->GetParentColor());
        Label->GetStyle()->RestoreDefaults();
        EXPECT_EQ(Label->GetParentColor(), K.ParentColor);
        Label->GetStyle()->SetStyleController(nullptr);
    }
}

} // namespace

namespace {

// Pixels of W x H at the window's client origin that are not Background.
int InkOf(HWND Wnd, int W, int H, COLORREF Background, std::vector<int>* Rows = nullptr) {
    int N = 0;
    if (Rows) Rows->assign(static_cast<size_t>(H), 0);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (TestWindowPixel(Wnd, X, Y) != Background) {
                ++N;
                if (Rows) ++(*Rows)[static_cast<size_t>(Y)];
            }
    return N;
}

// Runs of pixel rows with ink, separated by rows without.
int Bands(const std::vector<int>& Rows) {
    int N = 0;
    for (size_t Y = 0; Y < Rows.size(); ++Y)
        if (Rows[Y] > 0 && (Y == 0 || Rows[Y - 1] == 0)) ++N;
    return N;
}

// A label that sizes itself is measured as it paints: unaligned and
// wrapping, it wraps within the width it is given, becomes as wide as its
// widest row and as tall as its rows, and every word it paints lies inside
// it, on as many rows as it measured.
TEST_F(LabelControl, ASelfSizingLabelPaintsTheRowsItMeasured) {
    const char* const Caption = "AAAA BBB CCCCC DD EEE";
    Label->SetCaption("A");
    Label->SetAutoSize(true);
    Pump();
    const int OneRow = Label->GetHeight();
    // The caption's ink on one row, unclipped.
    TBitmap Reference;
    Reference.SetSize(400, 100);
    TCanvas* RC = Reference.GetCanvas();
    RC->GetBrush()->SetColor(Label->GetColor());
    RC->FillRect(Rect(0, 0, 400, 100));
    RC->GetFont()->Assign(Label->GetStyle()->GetFont());
    RC->GetBrush()->SetStyle(bsClear);
    const int LineHeight = RC->TextHeight("A");
    TRect Whole = Rect(0, 0, 400, 100);
    DrawTextA(RC->GetHandle(), Caption, -1, &Whole, DT_LEFT | DT_TOP | DT_SINGLELINE);
    const COLORREF Background = ColorToRGB(Label->GetColor());
    int ReferenceInk = 0, OneRowWidth = 0;
    for (int Y = 0; Y < 100; ++Y)
        for (int X = 0; X < 400; ++X)
            if ((static_cast<COLORREF>(RC->GetPixel(X, Y)) & 0xFFFFFF) != Background) {
                ++ReferenceInk;
                OneRowWidth = std::max(OneRowWidth, X + 1);
            }
    ASSERT_GT(ReferenceInk, 0);
    struct TCase {
        const char* Name;
        bool WordWrap;
        int GivenWidth;
        int Rows;
    };
    const TCase Cases[] = {
        {"wrapping, narrow", true, OneRowWidth * 3 / 4, 2},
        {"wrapping, narrower", true, OneRowWidth / 2, 3},
        {"wrapping, room for one row", true, 400, 1},
        {"not wrapping", false, OneRowWidth / 3, 1},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        Label->GetLabelProperties()->SetWordWrap(K.WordWrap);
        Label->SetCaption(Caption);
        Label->SetWidth(K.GivenWidth);
        Pump();
        const TSize Needed = Label->GetNeededSize();
        EXPECT_EQ(Label->GetWidth(), Needed.cx) << "sized as measured";
        EXPECT_EQ(Label->GetHeight(), Needed.cy);
        EXPECT_EQ(Label->GetHeight(), OneRow + (K.Rows - 1) * LineHeight);
        if (K.WordWrap) {
            EXPECT_LE(Label->GetWidth(), K.GivenWidth);
        }
        if (K.Rows == 1) {
            EXPECT_GE(Label->GetWidth(), OneRowWidth);
        }
        Label->Repaint();
        Pump();
        std::vector<int> Rows;
        EXPECT_EQ(InkOf(Label->GetHandle(), Label->GetWidth(), Label->GetHeight(), Background, &Rows),
                  ReferenceInk)
            << "every word painted inside the label";
        EXPECT_EQ(Bands(Rows), K.Rows);
    }
}

} // namespace

namespace {

// The width a caption's letters take in the label's font: what a label that
// sizes itself must at least be given to show it whole.
int InkWidth(TcxLabel* L, const AnsiString& Caption) {
    TBitmap B;
    B.SetSize(1, 1);
    B.GetCanvas()->GetFont()->Assign(L->GetStyle()->GetFont());
    return B.GetCanvas()->TextWidth(Caption);
}

// A label that sizes itself, placed before it has anything to show, takes
// the size its caption needs whenever the caption, the value, the font or
// the style changes, not only when the change needs another height.
TEST_F(LabelControl, ASelfSizingLabelFollowsItsCaptionValueFontAndStyle) {
    ASSERT_TRUE(Label->GetAutoSize()) << "a label sizes itself by default";
    const int Placed = Label->GetWidth();
    const TSize Blank = Label->GetNeededSize();
    EXPECT_EQ(Placed, Blank.cx) << "placed without a caption, as wide as a blank";
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        const char* Shown;
        int Grows; // 1 wider than before, -1 narrower, 0 either
    };
    const TCase Cases[] = {
        {"a caption", [&] { Label->SetCaption("Discrimination pattern"); }, "Discrimination pattern", 1},
        {"a value", [&] { Label->SetEditValue(Variant(AnsiString("Ground balance and sensitivity"))); },
         "Ground balance and sensitivity", 1},
        {"a shorter caption", [&] { Label->SetCaption("Iron"); }, "Iron", -1},
        {"a larger font", [&] { Label->GetStyle()->GetFont()->SetSize(20); }, "Iron", 1},
        {"a bold font", [&] { Label->GetStyle()->GetFont()->SetStyle(TFontStyles{fsBold}); }, "Iron", 0},
        {"a raised style", [&] { Label->GetLabelProperties()->SetLabelStyle(cxlsRaised); }, "Iron", 1},
        {"a plain style", [&] { Label->GetLabelProperties()->SetLabelStyle(cxlsNormal); }, "Iron", -1},
        {"a smaller font", [&] { Label->GetStyle()->GetFont()->SetSize(8); }, "Iron", -1},
        {"an empty value", [&] { Label->SetEditValue(Null()); }, "", -1},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        const TSize Before{Label->GetWidth(), Label->GetHeight()};
        K.Change();
        Pump();
        const TSize Needed = Label->GetNeededSize();
        EXPECT_EQ(Label->GetWidth(), Needed.cx);
        EXPECT_EQ(Label->GetHeight(), Needed.cy);
        EXPECT_GE(Label->GetWidth(), InkWidth(Label, K.Shown)) << "the caption shows whole";
        if (K.Grows > 0) {
            EXPECT_GT(Label->GetWidth(), Before.cx);
        }
        if (K.Grows < 0) {
            EXPECT_LT(Label->GetWidth(), Before.cx);
        }
    }
    EXPECT_EQ(Label->GetWidth(), Placed) << "empty again, as wide as a blank again";
}

// Aligned, a label that sizes itself keeps the dimension its alignment
// gives it and follows its caption in the other.
TEST_F(LabelControl, AnAlignedSelfSizingLabelFollowsItsCaptionAcrossTheAlignment) {
    const char* const Long =
        "Many words that cannot stand on one line of so narrow a form at all, not even on two of them";
    struct TCase {
        const char* Name;
        TAlign Align;
        bool WordWrap;
    };
    const TCase Cases[] = {{"to the top, wrapping", alTop, true}, {"to the left", alLeft, false}};
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        auto* L = new TcxLabel(Form);
        L->AfterConstruction();
        L->SetParent(Form);
        L->GetLabelProperties()->SetWordWrap(K.WordWrap);
        L->SetAlign(K.Align);
        L->SetCaption("Iron");
        Pump();
        const TSize Short{L->GetWidth(), L->GetHeight()};
        L->SetCaption(Long);
        Pump();
        if (K.Align == alTop) {
            EXPECT_EQ(L->GetWidth(), Form->GetClientWidth()) << "the width the alignment gives";
            EXPECT_GT(L->GetHeight(), Short.cy) << "rows for the caption";
            EXPECT_EQ(L->GetHeight(), L->GetNeededSize().cy);
        } else {
            EXPECT_EQ(L->GetHeight(), Form->GetClientHeight()) << "the height the alignment gives";
            EXPECT_GE(L->GetWidth(), InkWidth(L, Long)) << "as wide as the caption";
        }
        L->SetCaption("Iron");
        Pump();
        EXPECT_EQ(L->GetWidth(), Short.cx);
        EXPECT_EQ(L->GetHeight(), Short.cy);
        if (K.Align == alTop) {
            EXPECT_EQ(L->GetWidth(), Form->GetClientWidth());
        } else {
            EXPECT_EQ(L->GetHeight(), Form->GetClientHeight());
            EXPECT_LT(L->GetWidth(), InkWidth(L, Long));
        }
        delete L;
    }
}

} // namespace

namespace {

// Shifted (as a cell's view info is when the grid scrolls), the label's
// content, bounds and focus rectangles move by the offset; only a
// transparent label has to draw its picture again, for what lies behind it
// changed.
TEST(LabelViewInfo, AShiftMovesItsRectanglesAndRedrawsOnlyWhenTransparent) {
    for (const bool Transparent : {false, true}) {
        SCOPED_TRACE(Transparent ? "transparent" : "opaque");
        TcxCustomLabelViewInfo V;
        V.Bounds = Rect(0, 0, 100, 20);
        V.ContentRect = Rect(1, 1, 99, 19);
        V.FocusRect = Rect(2, 2, 98, 18);
        V.Transparent = Transparent;
        V.Dirty = false;
        V.ShiftBounds(5, -3);
        EXPECT_EQ(V.Bounds, Rect(5, -3, 105, 17));
        EXPECT_EQ(V.ContentRect, Rect(6, -2, 104, 16));
        EXPECT_EQ(V.FocusRect, Rect(7, -1, 103, 15));
        EXPECT_EQ(V.Dirty, Transparent);
    }
}

} // namespace

namespace {

// A new label's settings hold the defaults its type information gives, so
// that a form stream leaves them out; a setter announces a differing value
// only, and Assign announces its whole copy once.
TEST(LabelProperties, StartAtTheirDefaultsAndAnnounceOnlyChanges) {
    TcxLabelProperties P;
    const struct {
        const char* Name;
        Int64 Value;
    } Defaults[] = {{"Angle", 0},         {"Depth", 0},       {"LabelEffect", cxleNormal},
                    {"LabelStyle", cxlsNormal}, {"Orientation", cxoRightBottom}, {"PenWidth", 1},
                    {"ShadowedColor", clGrayText}, {"Transparent", 0}, {"WordWrap", 0}};
    for (const auto& D : Defaults) {
        SCOPED_TRACE(D.Name);
        PPropInfo Info = GetPropInfo(&P, D.Name);
        ASSERT_NE(Info, nullptr);
        EXPECT_EQ(static_cast<Integer>(GetOrdProp(&P, Info)), static_cast<Integer>(D.Value));
        EXPECT_EQ(Info->Default, static_cast<Integer>(D.Value));
    }
    EXPECT_FALSE(P.ShowEndEllipsis);
    EXPECT_EQ(GetPropInfo(&P, "ShowEndEllipsis"), nullptr) << "a plain field, never streamed";
    int Changes = 0;
    P.OnPropertiesChanged = [&](TObject*) { ++Changes; };
    const struct {
        const char* Name;
        std::function<void()> Same, Other;
    } Setters[] = {
        {"Angle", [&] { P.SetAngle(0); }, [&] { P.SetAngle(45); }},
        {"Depth", [&] { P.SetDepth(0); }, [&] { P.SetDepth(2); }},
        {"LabelEffect", [&] { P.SetLabelEffect(cxleNormal); }, [&] { P.SetLabelEffect(cxleCool); }},
        {"LabelStyle", [&] { P.SetLabelStyle(cxlsNormal); }, [&] { P.SetLabelStyle(cxlsRaised); }},
        {"Orientation", [&] { P.SetOrientation(cxoRightBottom); }, [&] { P.SetOrientation(cxoTop); }},
        {"PenWidth", [&] { P.SetPenWidth(1); }, [&] { P.SetPenWidth(3); }},
        {"ShadowedColor", [&] { P.SetShadowedColor(clGrayText); }, [&] { P.SetShadowedColor(clNavy); }},
        {"Transparent", [&] { P.SetTransparent(false); }, [&] { P.SetTransparent(true); }},
        {"WordWrap", [&] { P.SetWordWrap(false); }, [&] { P.SetWordWrap(true); }},
    };
    for (const auto& S : Setters) {
        SCOPED_TRACE(S.Name);
        Changes = 0;
        S.Same();
        EXPECT_EQ(Changes, 0) << "the same value";
        S.Other();
        EXPECT_EQ(Changes, 1) << "a new value";
    }
    TcxLabelProperties Copy;
    int CopyChanges = 0;
    Copy.OnPropertiesChanged = [&](TObject*) { ++CopyChanges; };
    Copy.Assign(&P);
    EXPECT_EQ(CopyChanges, 1) << "one announcement for the whole copy";
    EXPECT_EQ(Copy.GetOrientation(), cxoTop);
    EXPECT_EQ(Copy.GetPenWidth(), 3);
}

// What the label tells the editor framework and grid about itself.
TEST(LabelProperties, AnswerTheFrameworksQuestions) {
    TcxLabelProperties P;
    EXPECT_TRUE(P.CanCompareEditValue());
    EXPECT_FALSE(P.CanUseDefaultDisplayFormat());
    EXPECT_TRUE(P.IsChangeFiredByInnerEdit());
    EXPECT_EQ(P.GetContainerClass(), TcxLabel::ClassRef());
    const struct {
        Variant Value;
        const char* Text;
    } Cases[] = {{Variant(42), "42"}, {Variant(AnsiString("Iron")), "Iron"}, {Null(), ""}, {Variant(), ""}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        WideString Text = AnsiToWide("stale");
        P.GetDisplayText(C.Value, Text, false);
        EXPECT_EQ(WideToAnsi(Text), C.Text);
        Variant Shown;
        P.PrepareDisplayValue(C.Value, Shown, false);
        EXPECT_EQ(VarToStr(Shown), C.Text);
        EXPECT_FALSE(P.IsChangeLocked()) << "changes are let go again";
    }
}

// A new label holds no controls, does not capture the mouse, takes no
// focus on a form, takes its parent's colour, and is drawn without a border or hot tracking on the
// button face.
TEST_F(LabelControl, ANewLabelsStyleAndLook) {
    const TControlStyle S = Label->GetControlStyle();
    EXPECT_FALSE(S.Contains(csAcceptsControls));
    EXPECT_FALSE(S.Contains(csCaptureMouse));
    EXPECT_TRUE(Label->GetParentColor());
    EXPECT_FALSE(Label->CanFocus()) << "on a form the focus passes over it";
    EXPECT_EQ(Label->GetStyle()->GetBorderStyle(), cbsNone);
    EXPECT_FALSE(Label->GetStyle()->GetHotTrack());
    EXPECT_EQ(Label->GetStyle()->DefaultColor(), clBtnFace);
    EXPECT_EQ(Label->GetFocusControl(), nullptr);
}

// A label freed before its focus control leaves nothing behind in it:
// freeing the control afterwards touches no freed label.
TEST_F(LabelControl, ALabelFreedFirstLetsItsFocusControlGo) {
    auto* Edit = new TcxTextEdit(Form);
    Edit->AfterConstruction();
    Edit->SetParent(Form);
    auto* L = new TcxLabel(Form);
    L->AfterConstruction();
    L->SetParent(Form);
    L->SetFocusControl(Edit);
    ASSERT_EQ(L->GetFocusControl(), Edit);
    delete L;
    delete Edit;
    SUCCEED();
}

} // namespace
