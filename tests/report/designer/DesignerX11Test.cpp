// The designer on its sample report on a real display (for example under
// xvfb-run); skipped without one. The window is read back from the X server
// and a page tab is clicked through the display's pointer.
#include "designer-demo/DesignerDemo.h"
#include "report/designer/frDesign.h"
#include "report/engine/frPage.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/win/Backend.h"
// The display's headers define names like KeyPress: they come last.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace {

class DesignerX11Test : public TX11DemoTest {
protected:
    // The designer reads its settings from the user's store: the test's own
    // folder holds none.
    void SetUp() override {
        char Dir[] = "/tmp/keldro-designer-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Dir));
        ConfigDir = Dir;
        const char* Old = std::getenv("XDG_CONFIG_HOME");
        HadConfig = Old != nullptr;
        if (HadConfig) OldConfig = Old;
        setenv("XDG_CONFIG_HOME", Dir, 1);
        TX11DemoTest::SetUp();
    }
    void TearDown() override {
        TX11DemoTest::TearDown();
        if (HadConfig)
            setenv("XDG_CONFIG_HOME", OldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(ConfigDir);
    }
    // A point of Control's client area in the form's client coordinates.
    static TPoint InForm(TfrDesignerForm* F, TControl* Control, int X, int Y) {
        const TPoint S = Control->ClientToScreen(TPoint{X, Y});
        const TPoint O = F->ClientToScreen(TPoint{0, 0});
        return TPoint{S.X - O.X, S.Y - O.Y};
    }
    std::string ConfigDir, OldConfig;
    bool HadConfig = false;
};

TEST_F(DesignerX11Test, TheWindowShowsItsBarsAndATabClickChangesThePage) {
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the designer reaches the display";
    EXPECT_EQ(F->GetCaption(), "Designer - Untitled");

    // The Standard bar's first glyph is a white sheet framed in black; the
    // Objects bar's text button a white box with a black letter.
    auto Inks = [&](TControl* Button) {
        int White = 0, Black = 0;
        for (int Y = 0; Y < Button->GetHeight(); ++Y)
            for (int X = 0; X < Button->GetWidth(); ++X) {
                const TPoint P = InForm(F, Button, X, Y);
                White += At(P.X, P.Y) == 0xFFFFFFu;
                Black += At(P.X, P.Y) == 0x000000u;
            }
        return std::pair{White, Black};
    };
    const bool Painted = PumpUntil([&] {
        if (!Grab(F)) return false;
        const auto [White, Black] = Inks(F->FileBtn1);
        return White > 50 && Black > 20;
    });
    if (const char* Shot = std::getenv("KELDRO_DESIGNER_PNG")) SaveWindowPng(F->GetHandle(), Shot);
    EXPECT_TRUE(Painted) << "the new-report glyph";
    const auto [White, Black] = Inks(F->OB2);
    EXPECT_GT(White, 50) << "the text object's box";
    EXPECT_GT(Black, 20) << "its frame and letter";
    // The status bar's first panel names the units.
    EXPECT_EQ(F->StatusBar1->GetPanel(0).Text, "Pixels");

    // Two tabs, the second named after the sub-report that shows it; a click
    // on it makes that page current.
    ASSERT_EQ(F->Tab1->GetTabs()->GetCount(), 2);
    EXPECT_EQ(F->Tab1->GetTabs()->Get(1), "Notes");
    EXPECT_EQ(F->CurrentPageIndex, 0);
    const TRect Tab = F->Tab1->TabRect(1);
    const TPoint Click = InForm(F, F->Tab1, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
    bool Clicked = false;
    EXPECT_TRUE(PumpUntil([&] {
        if (!Clicked) Clicked = ClickOnDisplay(F->GetHandle(), Click.X, Click.Y, 1);
        return F->CurrentPageIndex == 1;
    })) << "the page behind the clicked tab";
    EXPECT_EQ(F->Tab1->GetTabIndex(), 1);
    EXPECT_EQ(F->Page->Objects.size(), 1u);
}

} // namespace
