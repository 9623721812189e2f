// The editor framework's demo form on a real display (for example under
// xvfb-run); skipped without one. The form is read back from the X server:
// frames per border style, buttons per button style, the hot state under
// the display's pointer, and a real click on an edit button.
#include "../../../tools/edit-demo/EditDemoForm.h"
#include "../../platform/vcl/VclDemoX11Support.h"

#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditCheckPaint.h"
#include "ui/editframework/cxEditPaintUtils.h"
#include "ui/editframework/cxEditViewInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Form stays null when the base fixture has not started. It is created with Application as its
// owner and is not deleted here.
class EditDemoX11Test : public TX11DemoTest {
protected:
    void SetUp() override {
        TX11DemoTest::SetUp();
        if (!FStarted) return;
        Form = new TEditDemoForm(Application);
        Form->AfterConstruction();
        Form->Show();
    }
    // This overload hides the base method of the same name, hence the qualified call.
    bool Grab() { return TX11DemoTest::Grab(Form); }
    // A button's rectangle in the form's client coordinates.
    static TRect ButtonOnForm(TcxCustomEdit* E, int AViewIndex) {
        // The view info gives bounds relative to the edit, so the edit's own position is added: a
        // button at 80 in an edit at 100 lies at 180 on the form. This holds for edits placed
        // directly on the form.
        TRect B = E->GetViewInfo()->GetButton(AViewIndex)->Bounds;
        return TRect{B.Left + E->GetLeft(), B.Top + E->GetTop(), B.Right + E->GetLeft(),
                     B.Bottom + E->GetTop()};
    }
    struct TProbe {
        std::string What;
        TPoint P;
        TColor Expected;
    };
    // Takes one picture and compares all probes with it. It reports no failures itself, because
    // PumpUntil calls it repeatedly while the form may still be half painted.
    bool AllHold(const std::vector<TProbe>& Probes) {
        if (!Grab()) return false;
        for (const TProbe& P : Probes)
            if (At(P.P.X, P.P.Y) != Rgb(P.Expected)) return false;
        return true;
    }
    // Waits quietly until all probes hold, then takes a fresh picture and checks them one by one,
    // so that a timeout still names the wrong pixel and its position. The ASSERT leaves only this
    // function and not the calling test.
    void ExpectAll(const std::vector<TProbe>& Probes) {
        EXPECT_TRUE(PumpUntil([&] { return AllHold(Probes); })) << "the editors reach the display";
        ASSERT_TRUE(Grab());
        for (const TProbe& P : Probes) {
            SCOPED_TRACE(P.What);
            EXPECT_EQ(At(P.P.X, P.P.Y), Rgb(P.Expected)) << P.P.X << "," << P.P.Y;
        }
    }
    TEditDemoForm* Form = nullptr;
};

TEST_F(EditDemoX11Test, FramesPerBorderStyle) {
    struct TCase {
        TcxEditBorderStyle Style;
        TColor Outer, Inner;
    };
    // Outer and Inner are the first two pixel columns at the left edge. A one-pixel frame such as
    // ebsSingle already shows the window colour in the second column, while ebsThick fills both.
    const TCase Cases[] = {
        {ebsNone, clWindow, clWindow},
        {ebsSingle, clWindowFrame, clWindow},
        {ebsThick, clWindowFrame, clWindowFrame},
        {ebsFlat, clBtnShadow, clBtnFace},
        {ebs3D, clBtnShadow, cl3DDkShadow},
        {ebsUltraFlat, clBtnShadow, clWindow},
    };
    std::vector<TProbe> Probes;
    // Probing at half height keeps clear of the top and bottom lines. The point 20 pixels in must
    // show the background, and the one 2 pixels to the left must still be form, which pins the
    // edge from both sides.
    for (const TCase& C : Cases) {
        const TRect R = TEditDemoForm::BorderRect(C.Style);
        const int Mid = (R.Top + R.Bottom) / 2;
        const std::string Name = "border style " + std::to_string(C.Style);
        Probes.push_back({Name + ", outer pixel", TPoint{R.Left, Mid}, C.Outer});
        Probes.push_back({Name + ", next pixel", TPoint{R.Left + 1, Mid}, C.Inner});
        Probes.push_back({Name + ", background", TPoint{R.Left + 20, Mid}, clWindow});
        Probes.push_back({Name + ", the form beside it", TPoint{R.Left - 2, Mid}, clBtnFace});
    }
    ExpectAll(Probes);
}

TEST_F(EditDemoX11Test, ButtonsPerButtonStyle) {
    // The view infos are laid out once the editors have windows.
    ASSERT_TRUE(PumpUntil([&] { return Form->ButtonEdits[0]->GetViewInfo()->GetButtonCount() == 2; }));
    struct TCase {
        TcxEditButtonStyle Style;
        int Button; // view index: 0 the ellipsis (inner), 1 the drop-down (outer)
        int DX;
        TColor Expected;
    };
    // DX 0 and 1 are the button's first two columns, where the styles differ. btsHotFlat is probed
    // on the ellipsis and the other styles on the drop-down.
    const TCase Cases[] = {
        {bts3D, 1, 0, cl3DLight},        {bts3D, 1, 1, clBtnHighlight}, {btsFlat, 1, 0, clBtnFace},
        {btsFlat, 1, 1, clBtnHighlight}, {btsSimple, 1, 0, clWindow},   {btsSimple, 1, 1, clBtnShadow},
        {btsHotFlat, 0, 0, clBtnShadow}, {btsHotFlat, 0, 1, clBtnFace}, {btsUltraFlat, 1, 0, clWindow},
        {btsUltraFlat, 1, 1, clBtnFace},
    };
    std::vector<TProbe> Probes;
    for (const TCase& C : Cases) {
        // The array has no entry for the style with value 0, so styles are shifted down by one and
        // a style in the table must be at least 1.
        TcxCustomEdit* E = Form->ButtonEdits[C.Style - 1];
        // The wait above covers the first edit only, so the count is checked for each edit before
        // its button is used.
        ASSERT_EQ(E->GetViewInfo()->GetButtonCount(), 2);
        const TRect B = ButtonOnForm(E, C.Button);
        Probes.push_back({"button style " + std::to_string(C.Style) + " +" + std::to_string(C.DX),
                          TPoint{B.Left + C.DX, (B.Top + B.Bottom) / 2}, C.Expected});
    }
    // The ellipsis dots of the raised style, centred, in the button text colour.
    const TRect Dots = ButtonOnForm(Form->ButtonEdits[0], 0);
    Probes.push_back(
        {"ellipsis dot", TPoint{(Dots.Left + Dots.Right) / 2, (Dots.Top + Dots.Bottom) / 2}, clBtnText});
    ExpectAll(Probes);
}

#ifdef KELDRO_HAVE_XTEST
TEST_F(EditDemoX11Test, PointerMakesTheFrameAndTheButtonHot) {
    // Unlike ButtonEdits, this array is indexed by the style value itself.
    TcxCustomEdit* E = Form->HotEdits[ebsUltraFlat];
    // The button's bounds are read right after this, so the layout has to exist by then, and the
    // pointer can only be placed once the form is on the display.
    ASSERT_TRUE(
        PumpUntil([&] { return IsOnDisplay(Form->GetHandle()) && E->GetViewInfo()->GetButtonCount() == 1; }));
    const TRect R = TEditDemoForm::HotRect(ebsUltraFlat);
    const TRect B = ButtonOnForm(E, 0);
    // Hot tracking keeps a 2-pixel border: the 1-pixel frame lies inside
    // a transparent pixel.
    const int Mid = (R.Top + R.Bottom) / 2;
    ExpectAll({{"ultra-flat frame at rest", TPoint{R.Left + 1, Mid}, clBtnShadow},
               {"the transparent pixel outside it", TPoint{R.Left, Mid}, clBtnFace}});
    // Five pixels in from the button's corner, so the pointer is over the button as well as the
    // edit: both the frame and the button are expected to change.
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), B.Left + 5, B.Top + 5));
    // The state is awaited before the pixels, which separates a pointer that never arrived from a
    // wrong painting.
    EXPECT_TRUE(PumpUntil([&] { return E->GetViewInfo()->GetButton(0)->State == ebsHotState; }));
    ExpectAll({
        {"ultra-flat frame, hot", TPoint{R.Left + 1, Mid}, clHighlight},
        {"hot button's top line", TPoint{B.Left + 5, B.Top}, clHighlight},
        {"hot button's face", TPoint{B.Left + 2, B.Top + 3}, GetUltraFlatButtonColor(false)},
    });
    // Away again: the button returns to normal.
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), 5, 200));
    // The pointer has moved off the edit, and leaving must undo both the state and the frame
    // colour.
    EXPECT_TRUE(PumpUntil([&] { return E->GetViewInfo()->GetButton(0)->State == ebsNormalState; }));
    ExpectAll({{"ultra-flat frame at rest again", TPoint{R.Left + 1, Mid}, clBtnShadow}});
}
#endif

TEST_F(EditDemoX11Test, ARealClickOnAnEditButtonClicksIt) {
    TcxCustomEdit* E = Form->ButtonEdits[btsFlat - 1];
    // B is computed once, so the edit must have its final layout before the click position is
    // taken.
    ASSERT_TRUE(
        PumpUntil([&] { return IsOnDisplay(Form->GetHandle()) && E->GetViewInfo()->GetButtonCount() == 2; }));
    const TRect B = ButtonOnForm(E, 1);
    // PumpUntil asks once more after the loop: the click is sent only once.
    bool Sent = false;
    // Retries as long as ClickOnDisplay reports failure, and after the first success merely
    // repeats the answer. A second real click would break the count of exactly one below.
    auto Clicked = [&] {
        if (!Sent)
            Sent = ClickOnDisplay(Form->GetHandle(), (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2, 1);
        return Sent;
    };
    ASSERT_TRUE(PumpUntil(Clicked)) << "the form is on the display";
    EXPECT_TRUE(PumpUntil([&] { return Form->Clicks > 0; })) << "the click reaches the button";
    // The wait accepts any positive count, so this line catches a click that is reported twice.
    EXPECT_EQ(Form->Clicks, 1);
    EXPECT_EQ(Form->LastClickedEdit, E);
    EXPECT_EQ(Form->LastClickedButton, 1) << "the drop-down button";
    EXPECT_EQ(E->GetPressedButtonIndex(), -1) << "released";
}

} // namespace
