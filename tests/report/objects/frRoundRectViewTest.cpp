// Rounded rectangles: the script names, the gradient styles' geometry, the
// shadow beside the body, the 14 bytes of the record, and the editor.
#include "report/objects/frRoundRectView.h"

#include "ReportObjectsSupport.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frVariables.h"
#include "report/objects/frRoundRectForm.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using RoundRectView = ReportObjects;

namespace {

// The gradients below run from black to a pure red, so the red channel alone tells how far along a
// pixel is.
Integer Red(TCanvas* C, Integer X, Integer Y) {
    return GetRValue(ColorToRGB(C->GetPixel(X, Y)));
}

} // namespace

TEST_F(RoundRectView, ScriptNamesFollowTheirTable) {
    TfrRoundRectView V;
    EXPECT_EQ(V.ShadowColor, 0x808080u);
    EXPECT_EQ(V.ShadowWidth, 6);
    EXPECT_EQ(V.FrameShown, 1);
    EXPECT_TRUE(V.RoundRect);
    EXPECT_EQ(V.RoundSize, 10);
    EXPECT_EQ(V.FrameTyp, 255);
    EXPECT_EQ(V.BaseName, "RoundRect");
    EXPECT_EQ(frScriptConstants()->GetVariable("gsHorizCenter").AsInteger(), 5);
    EXPECT_EQ(frScriptConstants()->GetVariable("gsVertical").AsInteger(), 1);

    EXPECT_FALSE(V.GetPropValue("Gradient").AsBoolean());
    EXPECT_EQ(V.GetPropValue("STYLE").AsInteger(), 0);
    // Gradient mode has no field of its own: a shadow width of -99 marks it, and the corner size
    // then holds the style number. Turning it on sets both, which is why STYLE reads 0 right
    // after.
    V.SetPropValue("GRADIENT", Variant(true));
    EXPECT_EQ(V.ShadowWidth, -99);
    EXPECT_EQ(V.RoundSize, 0);
    EXPECT_TRUE(V.GetPropValue("GRADIENT").AsBoolean());
    EXPECT_EQ(V.GetPropValue("STYLE").AsInteger(), 0);
    V.SetPropValue("Style", Variant(3));
    EXPECT_EQ(V.GetPropValue("STYLE").AsInteger(), 3);
    // Leaving gradient mode gives a shadow of 10 and not the 6 a new object has. RoundSize reads 3
    // here, yet STYLE gives 0, because it reports that number only while the object is a gradient.
    V.SetPropValue("GRADIENT", Variant(false));
    EXPECT_EQ(V.ShadowWidth, 10);
    EXPECT_EQ(V.RoundSize, 3);
    EXPECT_EQ(V.GetPropValue("STYLE").AsInteger(), 0);
    // BEGINCOLOR names the shadow (end) colour, ENDCOLOR the fill, as scripts
    // have always used them.
    V.SetPropValue("BeginColor", Variant(0x0000FF));
    V.SetPropValue("EndColor", Variant(0x00FF00));
    EXPECT_EQ(V.ShadowColor, 0x0000FFu);
    EXPECT_EQ(V.FillColor, 0x00FF00u);
    EXPECT_EQ(V.GetPropValue("BEGINCOLOR").AsInteger(), 0x0000FF);
    EXPECT_EQ(V.GetPropValue("ENDCOLOR").AsInteger(), 0x00FF00);
    V.SetPropValue("ROUNDRECT", Variant(false));
    V.SetPropValue("SHADOWWIDTH", Variant(4));
    V.SetPropValue("ROUNDSIZE", Variant(7));
    V.SetPropValue("SHADOWCOLOR", Variant(0x123456));
    EXPECT_FALSE(V.RoundRect);
    EXPECT_EQ(V.ShadowWidth, 4);
    EXPECT_EQ(V.GetPropValue("RoundSize").AsInteger(), 7);
    EXPECT_EQ(V.GetPropValue("ShadowColor").AsInteger(), 0x123456);
    // Names it does not know are the text object's.
    V.SetPropValue("Alignment", Variant(frtaCenter));
    EXPECT_EQ(V.Alignment, frtaCenter);

    // The property records exist only after this call, so it has to come before any lookup.
    V.DefineProperties();
    TfrPropRec* Style = V.FindPropRec("Style");
    ASSERT_NE(Style, nullptr);
    ASSERT_EQ(Style->Enum->GetCount(), 6);
    // The style list is not in number order: its first entry stands for 1, its second for 0 and
    // its last two for 5 and 4. A position in the list must not be taken for the style's value.
    const Integer Values[] = {1, 0, 2, 3, 5, 4};
    for (Integer I = 0; I < 6; ++I)
        EXPECT_EQ(Style->EnumValues.GetElement(I).AsInteger(), Values[I]) << Style->Enum->Get(I);
    for (const char* P : {"ShadowColor", "ShadowWidth", "RoundRect", "RoundSize", "Gradient", "BeginColor",
                          "EndColor"})
        EXPECT_NE(V.FindPropRec(P), nullptr) << P;
}

TEST_F(RoundRectView, GradientStylesLayTheirBands) {
    const TColor Start = TColor(RGB(0, 0, 0)), End = TColor(RGB(250, 0, 0));
    {
        // Style 4 on 10 pixels: bands 0..5 from each edge, the middle two
        // rows ending at the end colour.
        auto S = Sheet(20, 12);
        FillGradient(S->GetCanvas(), TRect{0, 1, 20, 11}, gsVertCenter, Start, End);
        // The red rises by 250 / 5 = 50 a band, so rows 0 to 3 show 0, 50, 100 and 150. The 200 of
        // band 4 never shows, as the two middle rows take band 5.
        const Integer Want[10] = {0, 50, 100, 150, 250, 250, 150, 100, 50, 0};
        for (Integer Y = 0; Y < 10; ++Y)
            EXPECT_EQ(Red(S->GetCanvas(), 10, Y + 1), Want[Y]) << "row " << Y;
        // The rectangle covers rows 1 to 10, its bottom of 11 being exclusive; the rows just
        // outside must keep the sheet's white.
        EXPECT_EQ(S->GetCanvas()->GetPixel(10, 0), clWhite);
        EXPECT_EQ(S->GetCanvas()->GetPixel(10, 11), clWhite);
    }
    {
        auto S = Sheet(12, 20);
        FillGradient(S->GetCanvas(), TRect{1, 0, 11, 20}, gsHorizCenter, Start, End);
        const Integer Want[10] = {0, 50, 100, 150, 250, 250, 150, 100, 50, 0};
        for (Integer X = 0; X < 10; ++X)
            EXPECT_EQ(Red(S->GetCanvas(), X + 1, 10), Want[X]) << "column " << X;
    }
    {
        // 256 bands over 256 pixels: one band a pixel.
        auto S = Sheet(256, 4);
        FillGradient(S->GetCanvas(), TRect{0, 0, 256, 4}, gsHorizontal, Start, End);
        // Band X has red X * 250 / 255, rounded: 128 gives 125.49, so 125, and 254 gives 249. The
        // first and last bands meet the two colours exactly.
        for (Integer X : {0, 1, 128, 254, 255})
            EXPECT_EQ(Red(S->GetCanvas(), X, 2), MulDiv(X, 250, 255)) << X;
    }
    {
        auto S = Sheet(4, 256);
        FillGradient(S->GetCanvas(), TRect{0, 0, 4, 256}, gsVertical, Start, End);
        EXPECT_EQ(Red(S->GetCanvas(), 2, 0), 0);
        EXPECT_EQ(Red(S->GetCanvas(), 2, 255), 250);
    }
    for (Integer Style : {gsElliptic, gsRectangle}) {
        // Nested shapes: the start colour at a corner, the end at the centre,
        // nothing outside the rectangle.
        auto S = Sheet(120, 100);
        FillGradient(S->GetCanvas(), TRect{10, 10, 110, 90}, Style, Start, End);
        EXPECT_GT(Red(S->GetCanvas(), 60, 50), 230) << Style;
        EXPECT_LT(Red(S->GetCanvas(), 11, 11), 30) << Style;
        EXPECT_EQ(S->GetCanvas()->GetPixel(5, 50), clWhite) << Style;
        EXPECT_EQ(S->GetCanvas()->GetPixel(60, 95), clWhite) << Style;
    }
    auto S = Sheet(10, 10);
    // Style 6 is one past the last known style, and an unknown style paints nothing.
    FillGradient(S->GetCanvas(), TRect{0, 0, 10, 10}, 6, Start, End);
    EXPECT_EQ(S->GetCanvas()->GetPixel(5, 5), clWhite);
}

TEST_F(RoundRectView, TheShadowFillsTheGapBesideTheBody) {
    DocMode = 1;
    TfrRoundRectView V;
    V.SetBounds(10, 10, 60, 40);
    V.RoundRect = false;
    // 15 is all four frame sides. With the full set the body gets a real outline in the frame
    // colour, which the samples at x 10 and x 64 look for.
    V.FrameTyp = 15;
    V.FrameColor = std::uint32_t(clBlack);
    V.FillColor = std::uint32_t(clYellow);
    V.ShadowColor = std::uint32_t(clGray);
    auto S = Sheet(90, 70);
    V.Draw(S->GetCanvas());
    TCanvas* C = S->GetCanvas();
    // Body from x 10 to 64 (6 pixels short of the right edge at 70).
    EXPECT_EQ(C->GetPixel(10, 30), clBlack);
    EXPECT_EQ(C->GetPixel(64, 30), clBlack);
    EXPECT_EQ(C->GetPixel(40, 30), clYellow);
    // The object ends at x 70 and the default shadow is 6 wide, which leaves 65 to 70 for it, the
    // last column included.
    for (Integer X = 65; X <= 70; ++X)
        EXPECT_EQ(C->GetPixel(X, 30), clGray) << X;
    EXPECT_EQ(C->GetPixel(71, 30), clWhite);
    // The body ends at y 44 and the shadow fills 45 to 50 below it. The shadow is also moved to
    // the right, so the lower left corner, sampled at x 12, stays bare.
    EXPECT_EQ(C->GetPixel(40, 47), clGray);
    EXPECT_EQ(C->GetPixel(12, 48), clWhite);
    EXPECT_EQ(V.FrameShown, 1);

    // Without all four sides the body's outline is the fill.
    V.FrameTyp = frftLeft | frftTop;
    auto T = Sheet(90, 70);
    V.Draw(T->GetCanvas());
    EXPECT_EQ(T->GetCanvas()->GetPixel(64, 30), clYellow);
    // Drawing notes in FrameShown whether the outline was a real frame: 1 after the first drawing,
    // 0 once sides are missing.
    EXPECT_EQ(V.FrameShown, 0);
}

TEST_F(RoundRectView, GradientModeFillsTheRectangleAndDrawsTheChosenSides) {
    DocMode = 1;
    TfrRoundRectView V;
    V.SetBounds(10, 10, 100, 40);
    // Must come before the style is set, since turning the gradient on puts RoundSize back to 0.
    V.SetPropValue("Gradient", Variant(true));
    V.RoundSize = gsHorizontal;
    // The fill is the colour the gradient starts with, here black at the left, and the shadow
    // colour is the one it ends with at the right.
    V.FillColor = std::uint32_t(RGB(0, 0, 0));
    V.ShadowColor = std::uint32_t(RGB(250, 0, 0));
    V.FrameTyp = frftTop;
    V.FrameColor = std::uint32_t(clBlue);
    auto S = Sheet(130, 70);
    V.Draw(S->GetCanvas());
    TCanvas* C = S->GetCanvas();
    EXPECT_LT(Red(C, 11, 30), 10);
    EXPECT_GT(Red(C, 108, 30), 240);
    EXPECT_EQ(C->GetPixel(50, 10), clBlue);
    // Only the top side was chosen, so the bottom edge shows the gradient and not the frame
    // colour.
    EXPECT_NE(C->GetPixel(50, 49), clBlue);
    // A negative style from a script counts as style 0.
    V.RoundSize = -4;
    auto T = Sheet(130, 70);
    V.Draw(T->GetCanvas());
    // Drawing writes the corrected style back into the object, so the negative number is gone
    // afterwards. Style 0 still runs from left to right.
    EXPECT_EQ(V.RoundSize, 0);
    EXPECT_GT(Red(T->GetCanvas(), 108, 30), 240);
}

TEST_F(RoundRectView, GapsKeepTheTextClearOfCornersAndShadow) {
    DocMode = 1;
    TfrRoundRectView V;
    V.SetBounds(0, 0, 100, 50);
    V.FrameTyp = 0;
    V.RoundSize = 12;
    TfrMemoView Plain;
    // A plain text object with the same bounds and no frame gives the base gaps, so only what the
    // rounded rectangle adds is measured: 3 pixels each way for a corner of 12.
    Plain.SetBounds(0, 0, 100, 50);
    Plain.FrameTyp = 0;
    Plain.CalcGaps();
    V.CalcGaps();
    EXPECT_EQ(V.GapX, Plain.GapX + 3);
    EXPECT_EQ(V.GapY, Plain.GapY + 3);
    // A width of 100 gives an exclusive right edge of 101, and the text area gives up the 6 pixels
    // of shadow, as it does at the bottom.
    EXPECT_EQ(V.PaintRect.Right, 101 - 6);
    EXPECT_EQ(V.PaintRect.Bottom, 51 - 6);
    // Undoes what CalcGaps changed, bringing the gap back to its stored 2. The two calls have to
    // be paired, or the second CalcGaps would start from gaps already widened.
    V.RestoreCoord();
    EXPECT_EQ(V.GapX, 2);
    V.SetPropValue("Gradient", Variant(true));
    V.CalcGaps();
    // In gradient mode the width of -99 is a mark and not a size. Taking it off like a shadow
    // would put the edge at 101 + 99 = 200, outside the object.
    EXPECT_EQ(V.PaintRect.Right, 101);
    V.RestoreCoord();
}

TEST_F(RoundRectView, TheBackgroundIsWhiteOnlyWhileDesigning) {
    for (Integer Mode : {0, 1}) {
        DocMode = Mode;
        TfrRoundRectView V;
        V.SetBounds(10, 10, 40, 30);
        auto S = Sheet(60, 50);
        // Lime tells the sheet apart from the white that the object itself may paint.
        S->GetCanvas()->GetBrush()->SetColor(clLime);
        S->GetCanvas()->FillRect(TRect{0, 0, 60, 50});
        // ShowBackground works on what BeginDraw and CalcGaps have prepared, so these two come
        // first, and RestoreCoord then gives the object its own coordinates back.
        V.BeginDraw(S->GetCanvas());
        V.CalcGaps();
        V.ShowBackground();
        V.RestoreCoord();
        // From 10, a width of 40 and a height of 30 reach the pixel at 50, 40, which still belongs
        // to the background. The pixel one further each way does not.
        EXPECT_EQ(S->GetCanvas()->GetPixel(50, 40), Mode == 0 ? clWhite : clLime) << Mode;
        EXPECT_EQ(S->GetCanvas()->GetPixel(51, 41), clLime);
    }
}

TEST_F(RoundRectView, FourteenBytesFollowTheTextRecordInBothModes) {
    TfrRoundRectView V;
    V.Memo->Add("[Total]");
    V.ShadowColor = 0x010203;
    V.SetPropValue("Gradient", Variant(true));
    V.RoundSize = gsElliptic;
    V.RoundRect = false;
    for (Byte Mode : {Byte(0), Byte(1)}) {
        TfrMemoView Plain;
        Plain.Memo->Add("[Total]");
        // Both objects get the same expanded text, so their text records are equally long in
        // either mode and the difference in size is the tail alone.
        Plain.ExpandedMemo->Assign(Plain.Memo);
        V.ExpandedMemo->Assign(V.Memo);
        const std::vector<Byte> Bytes = Record(&V, Mode);
        EXPECT_EQ(Bytes.size(), Record(&Plain, Mode).size() + 14);
        const std::vector<Byte> Tail(Bytes.end() - 14, Bytes.end());
        // Numbers are stored lowest byte first: the colour 0x010203 as 3, 2, 1, 0, and the
        // gradient mark -99, which is 0xFFFFFF9D, as 9D FF FF FF. Two single bytes follow, then
        // the style 2 in four bytes: 4 + 4 + 2 + 4 = 14.
        EXPECT_EQ(Tail, (std::vector<Byte>{3, 2, 1, 0, 0x9D, 0xFF, 0xFF, 0xFF, 1, 0, 2, 0, 0, 0}));
        TfrRoundRectView Back;
        Load(&Back, Bytes, 25, Mode);
        EXPECT_TRUE(Back.IsGradient());
        EXPECT_EQ(Back.RoundSize, gsElliptic);
        EXPECT_EQ(Back.ShadowColor, 0x010203u);
        EXPECT_FALSE(Back.RoundRect);
        // Three bytes short cuts into the last number. The reader must raise an error and not
        // accept a partly read style.
        std::vector<Byte> Short(Bytes.begin(), Bytes.end() - 3);
        TfrRoundRectView Cut;
        EXPECT_THROW(Load(&Cut, Short, 25, Mode), EReadError);
    }
}

// Sizes typed into the editor, however large, draw a sample without any
// position wrapping round.
TEST_F(RoundRectView, TheSampleTakesAnyTypedSize) {
    TfrRoundRectView V;
    TfrRoundRectForm F;
    F.Fill(&V);
    // Number 1 sets the fill, which is also the gradient's start, and number 0 the shadow colour,
    // which is its end.
    F.ColorChosen(1, clBlue);
    F.ColorChosen(0, clRed);
    F.CurveBox->SetChecked(true);
    // A huge negative shadow lies up and left, under the body reaching out
    // of the sample (a negative curve draws square corners); with a curve as
    // huge, both shapes' corners curve away beyond the sample, which shows
    // neither. A huge positive shadow turns the body's box round, up and
    // left of the sample's margin, and moves the shadow off it.
    struct Case {
        const char *Shadow, *Curve;
        TColor TopLeft, Middle;
    };
    const Case Cases[] = {
        {"-2147483648", "-2147483648", clRed, clBlue},
        {"-2147483648", "2147483647", clBtnFace, clBtnFace},
        {"2147483647", "10", clBlue, clBtnFace},
    };
    // The texts are the ends of the 32-bit range. Negating the lowest, or adding a margin to the
    // highest, does not fit in an Integer, so plain arithmetic on the sample's positions would
    // wrap.
    for (const Case& K : Cases) {
        F.ShadowEdit->SetText(K.Shadow);
        F.CurveEdit->SetText(K.Curve);
        auto S = Sheet(100, 60);
        F.DrawSample(S->GetCanvas(), TRect{0, 0, 100, 60});
        // The button face is a system colour, so both sides are turned into real RGB values before
        // they are compared.
        EXPECT_EQ(ColorToRGB(S->GetCanvas()->GetPixel(1, 1)), ColorToRGB(K.TopLeft)) << K.Shadow;
        EXPECT_EQ(ColorToRGB(S->GetCanvas()->GetPixel(50, 30)), ColorToRGB(K.Middle)) << K.Shadow;
    }
}

TEST_F(RoundRectView, TheEditorFillsAndStoresTheSettings) {
    // Takes the place of the report designer: it answers the expression button with [Expr] and
    // counts the changes reported to it.
    TStandInDesigner Designer;
    TfrRoundRectView V;
    V.Memo->Add("text");
    V.ShadowColor = std::uint32_t(clGray);
    {
        TfrRoundRectForm F;
        F.Fill(&V);
        EXPECT_FALSE(F.GradientBox->GetChecked());
        EXPECT_TRUE(F.ShadowPanel->GetVisible());
        EXPECT_FALSE(F.GradientPanel->GetVisible());
        EXPECT_EQ(F.ShadowEdit->GetText(), "6");
        EXPECT_EQ(F.CurveEdit->GetText(), "10");
        EXPECT_TRUE(F.CurveBox->GetChecked());
        EXPECT_EQ(F.Color2, clWhite); // no fill shows as white
        EXPECT_EQ(F.StyleBox->GetItems()->Get(4), "Horiz. Center");
        // Non-numbers store as 6 and 10.
        F.ShadowEdit->SetText("x");
        F.CurveEdit->SetText("");
        // The caret goes to the start, so the inserted expression must stand before the existing
        // text.
        F.M1->SetSelStart(0);
        F.ExprButton->Click();
        F.Store(&V);
        EXPECT_EQ(V.ShadowWidth, 6);
        EXPECT_EQ(V.RoundSize, 10);
        EXPECT_EQ(V.Memo->Get(0), "[Expr]text");
        // An object without a fill is shown as white, and Store writes that white back, so the
        // object comes out of the editor with a real fill.
        EXPECT_EQ(V.FillColor, std::uint32_t(clWhite));
        EXPECT_EQ(Designer.Changes, 1);
    }
    {
        TfrRoundRectForm F;
        F.Fill(&V);
        // Ticking the box fills in the same pair that the script's Gradient property sets: -99 as
        // the mark and 0 as the style.
        F.GradientBox->SetChecked(true);
        EXPECT_EQ(F.ShadowEdit->GetText(), "-99");
        EXPECT_EQ(F.CurveEdit->GetText(), "0");
        EXPECT_EQ(F.StyleBox->GetItemIndex(), 0);
        EXPECT_TRUE(F.GradientPanel->GetVisible());
        F.StyleBox->SetItemIndex(3);
        F.ColorChosen(1, clBlue);
        F.ColorChosen(0, clRed);
        F.Store(&V);
        EXPECT_TRUE(V.IsGradient());
        EXPECT_EQ(V.RoundSize, gsRectangle);
        EXPECT_EQ(V.FillColor, std::uint32_t(clBlue));
        EXPECT_EQ(V.ShadowColor, std::uint32_t(clRed));
        // Unticking puts usable sizes back into both fields. Otherwise the mark and the style
        // number would be taken for a shadow width and a corner size.
        F.GradientBox->SetChecked(false);
        EXPECT_EQ(F.ShadowEdit->GetText(), "10");
        EXPECT_EQ(F.CurveEdit->GetText(), "10");
    }
    {
        // A stored style beyond the list shows as the first.
        V.RoundSize = 9;
        TfrRoundRectForm F;
        F.Fill(&V);
        EXPECT_TRUE(F.GradientBox->GetChecked());
        EXPECT_EQ(F.StyleBox->GetItemIndex(), 0);
    }
}

TEST_F(RoundRectView, TheSampleShowsTheTwoColoursAtItsEdges) {
    TfrRoundRectView V;
    TfrRoundRectForm F;
    F.Fill(&V);
    F.GradientBox->SetChecked(true);
    F.ColorChosen(1, clBlue);
    F.ColorChosen(0, clRed);
    auto S = Sheet(100, 60);
    F.DrawSample(S->GetCanvas(), TRect{0, 0, 100, 60});
    // Within a band's step of the two colours.
    const COLORREF Left = ColorToRGB(S->GetCanvas()->GetPixel(0, 30));
    const COLORREF Right = ColorToRGB(S->GetCanvas()->GetPixel(99, 30));
    // The fill, blue, is at the left edge and the shadow colour, red, at the right, the same
    // direction as in the drawn object.
    EXPECT_GT(GetBValue(Left), 245);
    EXPECT_LT(GetRValue(Left), 10);
    EXPECT_GT(GetRValue(Right), 245);
    EXPECT_LT(GetBValue(Right), 10);
    // This also sets the shadow width back to 10, which is the distance the last sample below
    // relies on.
    F.GradientBox->SetChecked(false);
    auto T = Sheet(100, 60);
    F.DrawSample(T->GetCanvas(), TRect{0, 0, 100, 60});
    EXPECT_EQ(ColorToRGB(T->GetCanvas()->GetPixel(1, 1)), ColorToRGB(clBtnFace));
    EXPECT_EQ(T->GetCanvas()->GetPixel(40, 30), clBlue);
    EXPECT_EQ(T->GetCanvas()->GetPixel(89, 50), clRed); // the shadow, 10 pixels out
}

TEST_F(RoundRectView, ShowEditorChangesTheObjectOnlyOnOk) {
    TfrRoundRectView V;
    // Cancel comes first, while the object still has its default of 6. After an accepted edit it
    // would hold 3, and a cancelled one could no longer be told from it.
    for (bool Ok : {false, true}) {
        auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind != dkForm) return false;
            EXPECT_EQ(R.Title, "Property editor");
            auto* F = dynamic_cast<TfrRoundRectForm*>(R.Form);
            EXPECT_NE(F, nullptr);
            if (!F) return false;
            F->ShadowEdit->SetText("3");
            A.Result = Ok ? mrOk : mrCancel;
            return true;
        });
        // Puts the earlier responder back at the end of each pass, whatever happens in the editor.
        // The lambda refers to locals of the pass and must not outlive them.
        ScopeGuard Restore([&] { SetDialogResponder(Previous); });
        V.ShowEditor();
        EXPECT_EQ(V.ShadowWidth, Ok ? 3 : 6);
    }
}

TEST_F(RoundRectView, RegisteredWithItsHint) {
    bool Registered = false;
    for (Integer I = 0; I < frAddInCount(); ++I)
        if (frAddIn(I).ClassRef == TfrRoundRectView::ClassRef()) {
            Registered = true;
            EXPECT_EQ(frAddIn(I).ButtonHint, "Insert an RoundRect with shadow area");
            EXPECT_GT(frAddIn(I).ButtonBmp->GetWidth(), 0);
        }
    EXPECT_TRUE(Registered);
}

TEST_F(RoundRectView, TheTextTakesInsertEscapeAndCtrlEnter) {
    TStandInDesigner Designer;
    TfrRoundRectView V;
    TfrRoundRectForm F;
    F.Fill(&V);
    struct TCase {
        Word Key;
        TShiftState Shift;
        AnsiString Text;
        Integer Result;
    };
    // Insert alone puts in an expression; with Shift it is left to the text box. Escape cancels
    // and Ctrl+Enter accepts, while Enter alone only belongs to the text and leaves the form open
    // with result 0.
    const TCase Cases[] = {{VK_INSERT, {}, "[Expr]", 0},
                           {VK_INSERT, {ssShift}, "", 0},
                           {VK_ESCAPE, {}, "", mrCancel},
                           {VK_RETURN, {ssCtrl}, "", mrOk},
                           {VK_RETURN, {}, "", 0}};
    for (const TCase& C : Cases) {
        F.M1->GetLines()->Clear();
        // Cleared for each key, so that the result of the row before cannot pass for this one's.
        F.SetModalResult(0);
        // The handler takes the key by reference and may change it, so it gets a copy and the
        // table stays as it is.
        Word Key = C.Key;
        F.M1->OnKeyDown(F.M1, Key, C.Shift);
        // Only the beginning is compared, so a line break after the inserted text makes no
        // difference.
        EXPECT_EQ(F.M1->GetLines()->GetText().substr(0, C.Text.size()), C.Text) << C.Key;
        EXPECT_EQ(F.GetModalResult(), C.Result) << C.Key;
    }
}

TEST_F(RoundRectView, ASwatchOpensTheColourDialogWithTheFirstColour) {
    TfrRoundRectView V;
    V.ShadowColor = std::uint32_t(clMaroon);
    TfrRoundRectForm F;
    F.Fill(&V);
    std::vector<TColor> Offered;
    auto Previous = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkColor) return false;
        Offered.push_back(R.Color);
        A.Result = IDOK;
        A.Color = clLime;
        return true;
    });
    ScopeGuard Restore([&] { SetDialogResponder(Previous); });
    // The begin swatch changes the fill, but the dialog opens with the shadow colour. That is
    // still maroon when the second swatch is clicked, so maroon is offered both times.
    F.BeginSwatch->OnClick(F.BeginSwatch);
    EXPECT_EQ(F.Color2, clLime);
    EXPECT_EQ(F.Color1, clMaroon);
    F.ShadowSwatch->OnClick(F.ShadowSwatch);
    EXPECT_EQ(F.Color1, clLime);
    EXPECT_EQ(Offered, (std::vector<TColor>{clMaroon, clMaroon}));
    EXPECT_EQ(F.ShadowSwatch->GetColor(), clLime);
    EXPECT_EQ(F.BeginSwatch->GetHint(), "Click here to define the shadow color or gradian colors");
}

// Shadow and corner sizes from a damaged record: the body and shadow keep
// their order on the page and no position wraps round.
TEST_F(RoundRectView, DamagedShadowAndCornerSizesStayInRange) {
    // With a right edge at 70, taking off the lowest Integer would give 2147483718, which is 71
    // more than an Integer can hold.
    constexpr Integer Min = std::numeric_limits<Integer>::min(), Max = std::numeric_limits<Integer>::max();
    struct Case {
        Integer ShadowWidth, RoundSize;
        bool Round;
        TColor Centre;
    };
    // A huge negative shadow puts the body over everything, unless corners
    // as huge curve it away beyond the sheet (a negative corner size draws
    // square corners); a huge positive one leaves no body and a shadow off
    // the sheet.
    const Case Cases[] = {
        {Min, 10, false, clYellow}, {Min, Min, true, clYellow}, {Min, Max, true, clWhite},
        {Max, 10, false, clWhite},  {Max, Max, true, clWhite},  {6, Min, true, clYellow},
        {6, Max, true, clYellow},   {6, Max, false, clYellow},
    };
    DocMode = 1;
    for (const Case& K : Cases) {
        TfrRoundRectView V;
        V.SetBounds(10, 10, 60, 40);
        V.ShadowWidth = K.ShadowWidth;
        V.RoundSize = K.RoundSize;
        V.RoundRect = K.Round;
        V.FillColor = std::uint32_t(clYellow);
        V.ShadowColor = std::uint32_t(clGray);
        V.Memo->Add("Text");
        auto S = Sheet(90, 70);
        V.Draw(S->GetCanvas());
        // With a shadow of 6 the body runs from 10 to 64 and from 10 to 44. Even if rounded to a
        // full ellipse it holds this point: (3 / 27)² + (15 / 17)² is about 0.79, below 1.
        EXPECT_EQ(S->GetCanvas()->GetPixel(40, 42), K.Centre) << K.ShadowWidth << " " << K.RoundSize;
        // Drawing moves the object's position and gaps for a while. They must be back afterwards
        // even when the sizes are extreme.
        EXPECT_EQ(V.Left, 10);
        EXPECT_EQ(V.GapX, 2);
    }
}

// Found by fuzzing: a 15-byte record whose shadow and corners are 60,000
// pixels built its shapes row by row, every row of them, taking seconds and
// hundreds of megabytes on a sheet of 64 by 48. Only what the sheet shows is
// built now, and a shape taller than any shape was built whole keeps its
// curve there instead of becoming its box: both lie wholly outside the
// sheet's corner of the object, which stays as it was.
TEST_F(RoundRectView, ShadowsAndCornersFarBeyondTheSheetCostWhatTheSheetShows) {
    // The finding: the fuzzer's kind byte, then the object's 14 bytes.
    std::ifstream In(std::string(KELDRO_SOURCE_DIR) +
                         "/tests/fixtures/seeds/report_addin_object_fuzz/roundrect_shadow_and_corners_60000",
                     std::ios::binary);
    const std::vector<Byte> Seed{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    ASSERT_EQ(Seed.size(), 15u);
    // 60000 is read from the recorded bytes, so loading is covered as well. 100000 has no record
    // and is set on the fields directly.
    for (Integer Size : {60000, 100000}) {
        SCOPED_TRACE(Size);
        TfrRoundRectView V;
        if (Size == 60000) {
            TfrRoundRectView Fresh;
            std::vector<Byte> Bytes = Record(&Fresh);
            // Takes a valid record of a new object and exchanges its last 14 bytes for the
            // recorded ones, leaving out the kind byte, which is not part of an object's record.
            Bytes.resize(Bytes.size() - 14);
            Bytes.insert(Bytes.end(), Seed.begin() + 1, Seed.end());
            Load(&V, Bytes);
            // Confirms that the recorded bytes still mean these sizes; without them the drawing
            // below would not test what it is meant to.
            ASSERT_EQ(V.ShadowWidth, -60000);
            ASSERT_EQ(V.RoundSize, 60000);
        } else {
            V.ShadowWidth = -Size;
            V.RoundSize = Size;
        }
        // The bounds are set after loading, because the record brings its own.
        V.SetBounds(4, 4, 40, 30);
        V.ShadowColor = std::uint32_t(clGray);
        V.FillColor = std::uint32_t(clYellow);
        for (Integer Mode : {0, 1}) {
            SCOPED_TRACE(Mode);
            DocMode = Mode;
            auto S = Sheet(64, 48);
            // Silver differs from the shadow, the fill and the designer's white, so a stray pixel
            // of any of them is counted.
            S->GetCanvas()->GetBrush()->SetColor(clSilver);
            S->GetCanvas()->FillRect(TRect{0, 0, 64, 48});
            V.Draw(S->GetCanvas());
            // Designing fills the object's area white first; nothing else shows.
            Integer Other = 0;
            for (Integer Y = 0; Y < 48; ++Y)
                for (Integer X = 0; X < 64; ++X) {
                    // The far edges belong to the area: 4 to 44 and 4 to 34 are 41 by 31 pixels.
                    // Outside designing, no pixel may change at all.
                    const bool Inside = Mode == 0 && X >= 4 && X <= 44 && Y >= 4 && Y <= 34;
                    // Adds 1 for each wrong pixel, so a failure reports one count and not up to
                    // 3072 separate messages.
                    Other += S->GetCanvas()->GetPixel(X, Y) != (Inside ? clWhite : clSilver);
                }
            EXPECT_EQ(Other, 0);
        }
    }
    // The mode is global, so it is set back to designing for whatever runs next.
    DocMode = 0;
}

TEST_F(RoundRectView, TheEditorsTextsComeFromTheLibrarysTexts) {
    TfrRoundRectForm F;
    EXPECT_EQ(F.GetCaption(), "Property editor");
    struct Text {
        const char* Name;
        const char* Caption;
    };
    const Text Texts[] = {
        {"Label1", "Sample :"},      {"B3", "&Expression..."}, {"B4", "&DB field..."},  {"CB1", "&Gradian"},
        {"Label2", "&Shadow width"}, {"Label3", "Color"},      {"CB2", "&Curve"},       {"Label5", "End Color"},
        {"Label4", "Begin color"},   {"Label6", "&Style"},
    };
    for (const Text& T : Texts) {
        // A name that is not found gives null, and the cast keeps it null, so one check covers
        // both a missing component and one that is no control.
        auto* C = dynamic_cast<TControl*>(F.FindComponent(T.Name));
        ASSERT_NE(C, nullptr) << T.Name;
        EXPECT_EQ(C->GetCaption(), T.Caption) << T.Name;
    }
    EXPECT_EQ(F.OkButton->GetCaption(), "OK");
    EXPECT_EQ(F.CancelButton->GetCaption(), "Cancel");
    const char* Styles[] = {"Vertical", "Horizontal", "Elliptic", "Rectangle", "Horiz. Center", "Vert. Center"};
    ASSERT_EQ(F.StyleBox->GetItems()->GetCount(), 6);
    for (Integer I = 0; I < 6; ++I)
        EXPECT_EQ(F.StyleBox->GetItems()->Get(I), Styles[I]);
    for (TPanel* Swatch : {F.ShadowSwatch, F.BeginSwatch, F.EndSwatch})
        EXPECT_EQ(Swatch->GetHint(), "Click here to define the shadow color or gradian colors");
    // The tag is the number ColorChosen takes for the fill, which is how a click on this swatch
    // reaches the second colour.
    EXPECT_EQ(F.BeginSwatch->GetTag(), 1);
}
