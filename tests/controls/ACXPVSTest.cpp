/*
 * Checks how the theme library's 45 entry points are bound, using a fake UXTHEME.DLL in the
 * library registry, and how two neighbouring units answer when their system functions are absent.
 * The bound state is global, so the tests free the library before or after they start it.
 */
#include "controls/ACXPVS.h"

#include "controls/AdvDWM.h"
#include "controls/AdvStyleIF.h"
#include "platform/os/Library.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Read by the presence callback registered below, so a test can make the library vanish later. It
// ends false, which keeps the first test valid on a repeated run.
bool ThemesPresent = false;
int NoTheme() {
    return 0;
}

TEST(ACXPVS, WithoutTheLibraryNothingIsBound) {
    FreeThemeLibrary();
    InitThemeLibrary();
    EXPECT_FALSE(ThemeLibraryLoaded());
    EXPECT_EQ(ThemeEntryPoint(0), nullptr);
}

TEST(ACXPVS, AMissingEntryNamesItsLineAndAFullLibraryBindsOnce) {
    RegisterLibrary("UXTHEME.DLL", [] { return ThemesPresent; });
    ThemesPresent = true;
    // Everything but "GetThemeColor", the 15th entry, which is cleared:
    // the library registry outlives a run of this test.
    RegisterLibraryExport("UXTHEME.DLL", ThemeEntryPoints[14], nullptr);
    for (int I = 0; I < 45; ++I)
        if (I != 14) RegisterLibraryExport("UXTHEME.DLL", ThemeEntryPoints[I], ToFarProc(&NoTheme));
    try {
        InitThemeLibrary();
        ADD_FAILURE() << "no assertion error";
    } catch (const EAssertionFailed& E) {
        EXPECT_EQ(E.GetMessage(), "Assertion failure (ACXPVS, line 1579)");
    }
    // Lookup stops at the first missing name: 0 to 13 are bound, 14 and 15 are not.
    EXPECT_EQ(ThemeEntryPoint(14), nullptr);
    EXPECT_NE(ThemeEntryPoint(13), nullptr);
    EXPECT_EQ(ThemeEntryPoint(15), nullptr) << "the rest are not looked up";
    FreeThemeLibrary();

    for (int I = 14; I < 45; ++I)
        RegisterLibraryExport("UXTHEME.DLL", ThemeEntryPoints[I], ToFarProc(&NoTheme));
    InitThemeLibrary();
    ASSERT_TRUE(ThemeLibraryLoaded());
    FARPROC Last = ThemeEntryPoint(44);
    EXPECT_NE(Last, nullptr);
    ThemesPresent = false; // a second start must not load again
    InitThemeLibrary();
    EXPECT_TRUE(ThemeLibraryLoaded());
    EXPECT_EQ(ThemeEntryPoint(44), Last);
    FreeThemeLibrary();
    EXPECT_FALSE(ThemeLibraryLoaded());
}

TEST(AdvDWM, WithoutTheLibraryEveryCallAnswersNotImplemented) {
    for (int I = 0; I < 2; ++I) {
        // 7 is neither TRUE nor FALSE, so a write would show.
        BOOL Enabled = 7;
        EXPECT_EQ(CallDwmIsCompositionEnabled(Enabled), E_NOTIMPL);
        EXPECT_EQ(Enabled, 7);
    }
}

TEST(AdvStyleIF, NoVistaWithoutGetLocaleInfoEx) {
    EXPECT_FALSE(IsVistaOrLater());
}

} // namespace
