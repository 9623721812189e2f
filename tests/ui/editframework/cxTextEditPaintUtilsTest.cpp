/*
 * Tests the functions that paint a text editor from its view info. Each test fills a view info by
 * hand, draws it on an 80 by 20 off-screen surface and then counts pixels of a colour or looks up
 * the recorded drawing calls, so no window or editor takes part.
 */
#include "ui/editframework/cxTextEditPaintUtils.h"

#include "PainterTestSupport.h"
#include "ui/editframework/cxTextEditViewInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A view info whose text makes ink: black "WWW" on white, laid out on one row.
struct TTextViewInfo {
    // V keeps the address of this font. Declared first, the font is destroyed after V.
    TFont Font;
    TcxCustomTextEditViewInfo V;
    TTextViewInfo() {
        V.Bounds = V.BorderRect = V.ClientRect = TRect{0, 0, 80, 20};
        V.TextRect = TRect{2, 2, 78, 18};
        V.Text = "WWW";
        V.Font = &Font;
        V.TextColor = clBlack;
        V.BackgroundColor = clWhite;
        V.DrawTextFlags = CXTO_SINGLELINE | CXTO_NO_LEFT_EXCEED | CXTO_NO_TOP_EXCEED;
    }
};

TEST(cxTextEditPaintUtils, TextEditPerState) {
    struct TCase {
        bool Focused, InnerVisible, InnerShown, PopupOpen, Inverted;
        bool Text, FocusRect;
    };
    // A focus rectangle needs the focus, no open popup and no visible inner edit. InnerShown alone
    // doesn't suppress the text; InnerVisible has to be set too.
    const TCase Cases[] = {
        {false, false, false, false, false, true, false},
        {true, false, false, false, false, true, true},
        {true, false, false, true, false, true, false},
        // The inner edit shows the text itself.
        {true, true, true, false, false, false, false},
        // Shown but hidden by the caller: the view info paints.
        {false, false, true, false, false, true, false},
        {false, false, false, false, true, true, false},
    };
    for (const TCase& C : Cases) {
        TTextViewInfo T;
        T.V.Focused = C.Focused;
        T.V.InnerEditVisible = C.InnerVisible;
        T.V.InnerEditShown = C.InnerShown;
        T.V.PopupOpen = C.PopupOpen;
        T.V.InvertedSelection = C.Inverted;
        // Red is neither of the expected backgrounds, so a background left unpainted fails the
        // pixel check.
        TPaintSurface S(80, 20, clRed);
        DrawTextEdit(&S.Canvas, &T.V);
        // C is a reference into the array, so the pointer difference is the row's index.
        const std::string Case = std::to_string(&C - Cases);
        const TColor Ink = C.Inverted ? clHighlightText : clBlack;
        const TColor Back = C.Inverted ? clHighlight : clWhite;
        // Row 1 lies above TextRect, which starts at row 2, so this reads the background and not
        // the text.
        EXPECT_EQ(S.Pixel(40, 1), TPaintSurface::Rgb(Back)) << Case;
        EXPECT_EQ(S.Count(Ink, T.V.TextRect) > 0, C.Text) << Case;
        const auto Focus = S.OfKind(cpkFocusRect);
        EXPECT_EQ(Focus.size(), C.FocusRect ? 1u : 0u) << Case;
        if (C.FocusRect && !Focus.empty()) {
            // One pixel inside the client rectangle of 0, 0, 80, 20 on each side.
            EXPECT_EQ(Focus[0].R, (TRect{1, 1, 79, 19}));
        }
    }
}

TEST(cxTextEditPaintUtils, MemoTextKeepsItsColourUnderAnInvertedSelection) {
    for (bool Memo : {false, true}) {
        TTextViewInfo T;
        T.V.InvertedSelection = true;
        TPaintSurface S(80, 20, clRed);
        if (Memo)
            DrawMemoText(&S.Canvas, &T.V);
        else
            DrawTextEditText(&S.Canvas, &T.V);
        EXPECT_EQ(S.Count(clBlack, T.V.TextRect) > 0, Memo);
        EXPECT_EQ(S.Count(clHighlightText, T.V.TextRect) > 0, !Memo);
    }
    TTextViewInfo Empty;
    Empty.V.Text.clear();
    TPaintSurface S(80, 20, clWhite);
    DrawMemoText(&S.Canvas, &Empty.V);
    // TextRect runs from 2 to 78 and from 2 to 18, which makes 76 by 16 pixels, all still in the
    // start colour.
    EXPECT_EQ(S.Count(clWhite, Empty.V.TextRect), 76 * 16) << "an empty text draws nothing";
}

// A view info that draws its text in a colour of its own, as a link does.
class TGreenTextViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TGreenTextViewInfo, TcxCustomTextEditViewInfo)
public:
    void AdjustTextFont(TFont* AFont) override { AFont->SetColor(clGreen); }
};

TEST(cxTextEditPaintUtils, TheViewInfoMayAdjustTheFont) {
    TTextViewInfo T;
    TGreenTextViewInfo V;
    V.Bounds = V.ClientRect = T.V.ClientRect;
    V.TextRect = T.V.TextRect;
    V.Text = T.V.Text;
    V.Font = &T.Font;
    V.DrawTextFlags = T.V.DrawTextFlags;
    // V was given no text colour, so green ink can come only from AdjustTextFont.
    TPaintSurface S(80, 20, clWhite);
    DrawTextEditText(&S.Canvas, &V);
    EXPECT_GT(S.Count(clGreen, V.TextRect), 0);
    EXPECT_EQ(S.Count(clWindowText, V.TextRect), 0);
}

} // namespace
