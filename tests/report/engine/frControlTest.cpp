/*
 * Checks the report object that wraps a window control: its defaults, how a script's change of
 * visibility reaches both the object and the control, how its bounds are handed over on placement,
 * and how it paints the control's image on a report canvas.
 */
#include "report/engine/frControl.h"

#include "ReportGlobalsSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

namespace {

using ReportControl = ReportGlobals;

TEST_F(ReportControl, DefaultsAndProperties) {
    TfrControl C;
    EXPECT_EQ(C.Kind, gtAddIn);
    EXPECT_EQ(C.FillColor, clBtnFaceColor);
    EXPECT_EQ(C.FrameTyp, 0);
    C.DefineProperties();
    EXPECT_EQ(C.PropertyCount(), 7);
    EXPECT_EQ(C.FindPropRec("FrameColor"), nullptr);
    TPanel* Panel = new TPanel(Application);
    C.Control = Panel;
    C.SetPropValue("visible", Variant(false));
    EXPECT_FALSE(Panel->GetVisible());
    EXPECT_EQ(C.Visible, 0);
    auto* Form = new TForm(Application);
    C.SetBounds(5, 6, 70, 30);
    // Gives the panel its parent and the object's bounds, so SetBounds has to come first.
    C.PlaceControl(Form);
    EXPECT_EQ(Panel->GetParent(), Form);
    EXPECT_EQ(Panel->GetLeft(), 5);
    EXPECT_EQ(Panel->GetWidth(), 70);
}

TEST_F(ReportControl, PaintsTheControlsImage) {
    TBitmap B;
    B.SetSize(120, 80);
    TCanvas* Canvas = B.GetCanvas();
    Canvas->GetBrush()->SetColor(TColor(0xFFFFFF));
    Canvas->FillRect(TRect{0, 0, 120, 80});
    TfrControl C;
    C.Control = new TPanel(Application);
    // The object covers 10 to 70 across and 10 to 50 down, so (40, 30) lies inside and (100, 70)
    // outside.
    C.SetBounds(10, 10, 60, 40);
    C.Draw(Canvas);
    // The panel's face fills the object; outside it the page stays white.
    EXPECT_NE(Canvas->GetPixel(40, 30) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Canvas->GetPixel(100, 70) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(C.Left, 10);
}

} // namespace
