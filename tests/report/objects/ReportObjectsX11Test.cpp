// The add-in objects' sheet and the rounded rectangle's editor on a real
// display (for example under xvfb-run); skipped without one. The sheet shows
// each object as a prepared page does; a click on the editor's gradient box
// through XTest redraws its sample from the begin colour to the end colour.
#include "report-demo/ReportObjectsDemo.h"

#include "report/engine/frGlobals.h"
#include "report/objects/frCheckBoxView.h"
#include "report/objects/frRoundRectForm.h"
#include "report/objects/frRoundRectView.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

// Last: the display's headers define names the controls use.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class ReportObjectsX11Test : public TX11DemoTest {
protected:
    void SetUp() override {
        TX11DemoTest::SetUp();
        if (FStarted) Globals = std::make_unique<TfrGlobals>();
    }
    void TearDown() override {
        Globals.reset();
        TX11DemoTest::TearDown();
    }
    void Snapshot(TForm* Form, const char* Name) {
        if (const char* Dir = std::getenv("KELDRO_SNAPSHOTS"))
            SaveWindowPng(Form->GetHandle(), (std::string(Dir) + "/" + Name).c_str());
    }
    // The grabbed pixel at a point of Control, in the form's coordinates.
    std::uint32_t AtControl(TForm* Form, TControl* Control, int X, int Y) {
        const TPoint P = Form->ScreenToClient(Control->ClientToScreen(TPoint{X, Y}));
        return At(P.X, P.Y);
    }
    std::unique_ptr<TfrGlobals> Globals;
};

int Channel(std::uint32_t Rgb, int Shift) {
    return int((Rgb >> Shift) & 0xFF);
}

} // namespace

TEST_F(ReportObjectsX11Test, TheSheetShowsEachObjectAsAPageDoes) {
    auto* Form = new TReportObjectsForm(nullptr);
    struct TFree {
        TForm* F;
        ~TFree() { F->Free(); }
    } Free{Form};
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Form->GetHandle()); }));
    // The rectangle's fill (BGR 0xA0E0F0 as 0xRRGGBB) at its centre.
    ASSERT_TRUE(PumpUntil([&] { return Grab(Form) && AtControl(Form, Form->Sheet, 46, 36) == 0xF0E0A0u; }));
    Snapshot(Form, "report-objects.png");
    // The gradient from orange-blue 0xFF8000 (BGR) at the left to white.
    const std::uint32_t Left = AtControl(Form, Form->Sheet, 192, 106);
    const std::uint32_t Right = AtControl(Form, Form->Sheet, 338, 106);
    EXPECT_LT(Channel(Left, 16), 20);
    EXPECT_GT(Channel(Left, 0), 235);
    EXPECT_GT(Channel(Right, 16), 235);
    // Ink of the two checked boxes, none in the unchecked one.
    auto Ink = [&](int X0) {
        int N = 0;
        for (int Y = 92; Y < 116; ++Y)
            for (int X = X0 + 2; X < X0 + 26; ++X)
                N += AtControl(Form, Form->Sheet, X, Y) != 0xFFFFFFu &&
                     AtControl(Form, Form->Sheet, X, Y) != 0x000000u;
        return N;
    };
    EXPECT_GT(Ink(364), 10);
    EXPECT_GT(Ink(404), 10);
    EXPECT_EQ(Ink(444), 0);
}

TEST_F(ReportObjectsX11Test, TickingTheGradientBoxRedrawsTheSample) {
    TfrRoundRectView View;
    View.FillColor = 0xFF0000; // blue (BGR): the begin colour
    View.ShadowColor = 0x0000FF; // red: the end colour
    auto* Form = new TfrRoundRectForm(nullptr);
    struct TFree {
        TForm* F;
        ~TFree() { F->Free(); }
    } Free{Form};
    Form->Fill(&View);
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Form->GetHandle()); }));
    // Before: the shadowed sample on the button face, its body in the fill.
    TPaintBox* Sample = Form->Sample;
    const int W = Sample->GetWidth(), H = Sample->GetHeight();
    ASSERT_TRUE(PumpUntil([&] {
        return Grab(Form) && AtControl(Form, Sample, 2, 2) == Rgb(clBtnFace) &&
               AtControl(Form, Sample, W / 2, H / 2) == 0x0000FFu;
    }));
    Snapshot(Form, "round-rect-editor.png");
    ASSERT_FALSE(Form->GradientBox->GetChecked());
    const TPoint Box = Form->ScreenToClient(Form->GradientBox->ClientToScreen(TPoint{6, 8}));
    ASSERT_TRUE(ClickOnDisplay(Form->GetHandle(), Box.X, Box.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return Form->GradientBox->GetChecked(); }));
    ASSERT_TRUE(PumpUntil([&] {
        return Grab(Form) && Channel(AtControl(Form, Sample, 0, H / 2), 0) > 235 &&
               Channel(AtControl(Form, Sample, W - 1, H / 2), 16) > 235;
    })) << std::hex << AtControl(Form, Sample, 0, H / 2) << " " << AtControl(Form, Sample, W - 1, H / 2);
    EXPECT_LT(Channel(AtControl(Form, Sample, 0, H / 2), 16), 20);
    EXPECT_LT(Channel(AtControl(Form, Sample, W - 1, H / 2), 0), 20);
    EXPECT_TRUE(Form->GradientPanel->GetVisible());
    EXPECT_FALSE(Form->ShadowPanel->GetVisible());
    Snapshot(Form, "round-rect-editor-gradient.png");
}
