#include "core/hid/HidBinding.h"
#include "core/hid/HidTestSupport.h"

#include "platform/os/HidBackend.h"

#include <gtest/gtest.h>

TEST(HidBinding, CountsTheSetupLibraryAndBindsAllHidNames) {
    InitHeadlessHid();
    ASSERT_TRUE(LoadSetupLibrary());
    EXPECT_TRUE(LoadSetupLibrary()); // counted only
    EXPECT_EQ(2, SetupLibraryLoadCount());
    ASSERT_TRUE(LoadHidLibrary());
    for (int I = 0; I < HidSlotCount; ++I)
        EXPECT_NE(nullptr, HidApi.Slots[I]) << HidSlotNames[I];
    UnloadHidLibrary();
    EXPECT_FALSE(HidLibraryLoaded());
    UnloadSetupLibrary();
    EXPECT_NE(nullptr, SetupApi.SetupDiGetClassDevsA);
    UnloadSetupLibrary();
    EXPECT_EQ(nullptr, SetupApi.SetupDiGetClassDevsA);
    HMODULE None = nullptr;
    EXPECT_FALSE(LoadDynamicLibrary(None, "NoSuchLibrary.dll"));
    bool All = true;
    EXPECT_EQ(nullptr, ResolveSymbol(nullptr, "X", All));
    EXPECT_FALSE(All);
}

TEST(HidBinding, WithoutHidAccessNothingBinds) {
    InitHeadlessHid();
    UseNoHidBackend();
    EXPECT_FALSE(LoadSetupLibrary());
    EXPECT_EQ(0, SetupLibraryLoadCount());
    EXPECT_FALSE(LoadHidLibrary());
    EXPECT_FALSE(HidLibraryLoaded());
    EXPECT_EQ(nullptr, HidApi.HidD_GetAttributes);
    UseVirtualHidBackend();
}
