/*
 * Checks how a text editor's properties and style end up as draw flags, margins, measured sizes,
 * painted pixels, hints and selection colours. The tests take one of two paths: they build a fresh
 * view data from the current properties and call the calculations directly, or they set a value on
 * the live editor, pump messages and read the editor's own view info. Expected text sizes are
 * derived from the measured font, while margins are literal pixels.
 */
#include "ui/editframework/cxTextEditViewInfo.h"

#include "ControlTestSupport.h"
#include "PainterTestSupport.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditPaintUtils.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// GoogleTest builds a new fixture for each test, so properties changed on one test's editor do not
// carry over to the next.
struct cxTextEditViewInfoTest : TControlTest {
    TcxTextEdit* Edit = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        Edit = new TcxTextEdit(Form);
        // A plain C++ new does not run AfterConstruction as Delphi's object creation does, so it
        // is called by hand before the editor gets a parent.
        Edit->AfterConstruction();
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 21);
        Pump();
    }
    TcxCustomTextEditProperties* Props() { return Edit->GetProperties(); }
    // Builds a new view data on each call, owned by the caller. Set the properties first and call
    // this afterwards, as the tests do for alignment and echo mode.
    std::unique_ptr<TcxCustomTextEditViewData> Data(bool Inplace = false) {
        return std::unique_ptr<TcxCustomTextEditViewData>(Props()->CreateViewData(Edit->GetStyle(), Inplace));
    }
};

TEST_F(cxTextEditViewInfoTest, DrawTextFlagsFollowTheAlignment) {
    const struct {
        TAlignment Horz;
        TcxEditVertAlignment Vert;
        int Flags;
    } Cases[] = {
        {taLeftJustify, taTopJustify, 0},
        {taRightJustify, taTopJustify, CXTO_RIGHT},
        {taCenter, taVCenter, CXTO_CENTER_HORIZONTALLY | CXTO_CENTER_VERTICALLY},
        {taLeftJustify, taBottomJustify, CXTO_BOTTOM},
    };
    for (const auto& C : Cases) {
        Props()->GetAlignment()->SetHorz(C.Horz);
        Props()->GetAlignment()->SetVert(C.Vert);
        // Left and top add no flag, so the first case expects just the three flags common to all
        // cases.
        EXPECT_EQ(Data()->GetDrawTextFlags(),
                  C.Flags | CXTO_SINGLELINE | CXTO_NO_LEFT_EXCEED | CXTO_NO_TOP_EXCEED);
    }
}

TEST_F(cxTextEditViewInfoTest, TextMargins) {
    // The margins by alignment and mode are the shared painting's; a
    // stand-alone editor without a caret indents one more pixel.
    Props()->SetHideCursor(true);
    Props()->GetAlignment()->SetVert(taVCenter);
    TRect R;
    Data()->GetTextMargins(R);
    // In left, top, right, bottom order: 1 pixel on the right, 4 at the bottom.
    EXPECT_EQ(R, (TRect{2, 2, 1, 4}));
}

TEST_F(cxTextEditViewInfoTest, MeasuringText) {
    TcxCanvas* Canvas = Edit->GetCanvas();
    // The canvas must carry the editor's font before LH and CW are taken, or the expected sizes
    // would be in another font's units.
    Canvas->GetCanvas()->GetFont()->Assign(Edit->GetStyle()->GetFont());
    const int LH = Canvas->GetCanvas()->TextHeight("Zg");
    // The width of "a" stands for every character, the blank included, so the table holds only
    // with a font of equal advances.
    const int CW = Canvas->GetCanvas()->TextWidth("a");
    // The 3 added to widths and the 4 (2 in place) added to heights are the space around the text.
    // "ab cd" in 3 * CW breaks after "ab ", giving 3 * CW + 3 by two rows; in 10 * CW it stays on
    // one row of 5 * CW + 3.
    const struct {
        bool Inplace;
        const char* Text;
        int Width;
        TSize Size;
        int Options = 0;
    } Cases[] = {
        {false, "abc", -1, {3 * CW + 3, LH + 4}},
        {false, "", -1, {3, LH + 4}},
        // Within a width an empty text takes one line, or none when it may shrink.
        {false, "", 50, {3, LH + 4}},
        {false, "", 50, {3, 0}, cxvdoShrinkEmptyText},
        {false, "abc", 50, {3 * CW + 3, LH + 4}, cxvdoShrinkEmptyText},
        // A limit of 2 pixels in place leaves no width and one line.
        {true, "abc", 2, {3, LH + 2}},
        // Wrapped to the width: one row per word, the first with its blank.
        {false, "ab cd", 3 * CW, {3 * CW + 3, 2 * LH + 4}},
        {false, "ab cd", 10 * CW, {5 * CW + 3, LH + 4}},
    };
    for (const auto& C : Cases) {
        auto D = Data(C.Inplace);
        D->PaintOptions = C.Options;
        TcxEditSizeProperties SP;
        SP.Width = C.Width;
        TSize S;
        CalculateTextEditSize(Canvas, D.get(), C.Text, S, true, SP, D->GetDrawTextFlags());
        EXPECT_EQ(S, C.Size) << C.Text << " " << C.Width;
    }
}

TEST_F(cxTextEditViewInfoTest, TheViewInfoPaintsTheTextWhenThereIsNoCaret) {
    Props()->SetHideCursor(true);
    Edit->SetEditValue(Variant(AnsiString("WWW")));
    Pump();
    auto* V = Edit->GetTextViewInfo();
    EXPECT_FALSE(V->InnerEditShown);
    EXPECT_EQ(V->Text, "WWW");
    EXPECT_EQ(V->EditingStyle, tesNoEdit);
    // A copy, not a reference: the shift below changes the view info's rectangle and is compared
    // with this earlier one.
    const TRect T = V->TextRect;
    EXPECT_EQ(T.Left, V->ClientRect.Left + 2);
    Edit->Repaint();
    Pump();
    // A VCL colour may name a system colour, so it is resolved to RGB before being compared with a
    // pixel.
    const COLORREF Ink = ColorToRGB(V->TextColor);
    // The first character's box, one pixel below its cell's top.
    EXPECT_EQ(TestWindowPixel(Edit->GetHandle(), T.Left + 1, T.Top + 3), Ink);
    EXPECT_NE(TestWindowPixel(Edit->GetHandle(), T.Right - 2, T.Top + 3), Ink) << "the text is short";
    // Shifting moves the text, its rectangle and laid-out rows alike.
    const int Left = V->TextRows.empty() ? 0 : V->TextRows[0].Left;
    ASSERT_TRUE(V->TextLaidOut);
    V->ShiftBounds(5, 0);
    EXPECT_EQ(V->TextRect.Left, T.Left + 5);
    EXPECT_EQ(V->TextRows[0].Left, Left + 5);
    // This is the live editor's view info, so the shift is undone.
    V->ShiftBounds(-5, 0);
}

TEST_F(cxTextEditViewInfoTest, AHintShowsOnlyForCutText) {
    Props()->SetHideCursor(true);
    const struct {
        const char* Text;
        bool Cut;
    } Cases[] = {{"ab", false}, {"a rather long text that does not fit", true}};
    for (const auto& C : Cases) {
        Edit->SetEditValue(Variant(AnsiString(C.Text)));
        Pump();
        auto* V = Edit->GetTextViewInfo();
        AnsiString Text;
        // Starts as true so that the check for false below proves the call wrote it.
        bool MultiLine = true;
        TRect R;
        const TPoint P{V->TextRect.Left + 1, V->TextRect.Top + 1};
        EXPECT_EQ(V->NeedShowHintAt(Edit->GetCanvas(), P, Text, MultiLine, R, TRect{}), C.Cut) << C.Text;
        if (C.Cut) {
            EXPECT_EQ(Text, C.Text);
            EXPECT_FALSE(MultiLine);
            EXPECT_EQ(R, V->TextRect);
        }
        // One pixel past the right edge gives no hint, even when the text is cut.
        const TPoint Outside{V->TextRect.Right + 1, V->TextRect.Top};
        EXPECT_FALSE(V->NeedShowHintAt(Edit->GetCanvas(), Outside, Text, MultiLine, R, TRect{}));
    }
}

TEST_F(cxTextEditViewInfoTest, SelectionColoursDefaultToTheHighlight) {
    auto D = Data();
    D->SelStart = 1;
    D->SelLength = 2;
    TcxCustomTextEditViewInfo V;
    D->ValueToDisplay(Variant(AnsiString("abcd")), &V);
    EXPECT_EQ(V.Text, "abcd");
    EXPECT_EQ(V.SelTextColor, clHighlightText);
    EXPECT_EQ(V.SelBackgroundColor, clHighlight);
    D->SelectionBackgroundColor = clRed;
    D->ValueToDisplay(Variant(AnsiString("abcd")), &V);
    EXPECT_EQ(V.SelBackgroundColor, clRed);
    Props()->SetEchoMode(eemPassword);
    // A second view data is built after the echo mode changes; it masks one character for one,
    // "abcd" to "****".
    auto P = Data();
    P->DisplayValueToDrawValue(Variant(AnsiString("abcd")), &V);
    EXPECT_EQ(V.Text, "****");
}

} // namespace

namespace {

TEST_F(cxTextEditViewInfoTest, TheTextAreaRoutineRunsTheCommonPartFirst) {
    Edit->GetStyle()->SetColor(clYellow);
    Edit->GetStyle()->GetFont()->SetColor(clNavy);
    for (bool Inplace : {false, true}) {
        SCOPED_TRACE(Inplace);
        auto D = Data(Inplace);
        TcxCustomTextEditViewInfo V;
        V.Bounds = TRect{0, 0, 100, 22};
        // The client rectangle is set by hand, 2 pixels inside the bounds, so the expected text
        // rectangle can be worked out from it.
        V.ClientRect = TRect{2, 2, 98, 20};
        D->Enabled = true;
        CalculateTextAreaRect(D.get(), &V);
        // The common part: borders and colours...
        TRect Extent;
        D->GetBorderExtent(Extent);
        EXPECT_EQ(V.BorderExtent, Extent);
        EXPECT_EQ(V.BackgroundColor, clYellow);
        EXPECT_EQ(V.TextColor, clNavy);
        // ...then the client rectangle less the text margins.
        TRect M;
        D->GetTextMargins(M);
        // Margins of 2, 2, 1, 4, for example, would give {4, 4, 97, 16}.
        EXPECT_EQ(V.TextRect, (TRect{2 + M.Left, 2 + M.Top, 98 - M.Right, 20 - M.Bottom}));
    }
}

} // namespace
