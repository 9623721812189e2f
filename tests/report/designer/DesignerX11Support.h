// The designer's display tests: the designer reads and writes its settings in
// the user's store, so each test keeps them in an empty folder of its own.
#pragma once

#include "platform/vcl/Forms.h"

#include "../../platform/vcl/VclDemoX11Support.h"

#include <cstdlib>
#include <filesystem>
#include <string>

class TDesignerX11Test : public TX11DemoTest {
protected:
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
    // A point of Control's client area in its form's client coordinates.
    static TPoint InForm(TCustomForm* F, TControl* Control, int X, int Y) {
        const TPoint S = Control->ClientToScreen(TPoint{X, Y});
        const TPoint O = F->ClientToScreen(TPoint{0, 0});
        return TPoint{S.X - O.X, S.Y - O.Y};
    }

    std::string ConfigDir; // the test's own settings folder

private:
    std::string OldConfig;
    bool HadConfig = false;
};
