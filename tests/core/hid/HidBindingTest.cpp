/*
 * Exercises loading, binding and unloading of the setup and HID libraries against simulated
 * backends. Binding fills the shared tables SetupApi and HidApi, so each test starts with
 * InitHeadlessHid and undoes what it loaded or replaced. The tests cover the counted load, a
 * backend without HID access, and a library with one name missing.
 */
#include "core/hid/HidBinding.h"
#include "core/hid/HidTestSupport.h"

#include "platform/os/HidBackend.h"
#include "platform/os/Library.h"

#include <gtest/gtest.h>

#include <string>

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
    // Two loads stand, so this unload only lowers the count to 1 and the table stays filled; the
    // second brings it to 0 and clears it.
    UnloadSetupLibrary();
    EXPECT_NE(nullptr, SetupApi.SetupDiGetClassDevsA);
    UnloadSetupLibrary();
    EXPECT_EQ(nullptr, SetupApi.SetupDiGetClassDevsA);
    HMODULE None = nullptr;
    EXPECT_FALSE(LoadDynamicLibrary(None, "NoSuchLibrary.dll"));
    // Starts true, so the false checked below can only come from the failed lookup.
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

// One entry point missing from a library undoes that library's whole binding:
// the load reports failure, the library is released and no slot keeps an
// address.
TEST(HidBinding, OneMissingEntryPointUndoesItsLibrarysBinding) {
    struct Case {
        const char* Library;
        const char* Name;
    } Cases[] = {
        {"SetupApi.dll", "SetupDiDestroyDeviceInfoList"},
        {"HID.dll", "HidP_GetCaps"},                 // one the link calls
        {"HID.dll", HidSlotNames[HidSlotCount - 1]}, // one that only counts
    };
    InitHeadlessHid();
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        HMODULE Module = LoadLibraryA(C.Library);
        ASSERT_NE(nullptr, Module);
        // Read before the name is withdrawn, since afterwards there would be no address to put
        // back.
        const FARPROC Kept = GetProcAddress(Module, C.Name);
        FreeLibrary(Module);
        ASSERT_NE(nullptr, Kept);
        RegisterLibraryExport(C.Library, C.Name, nullptr);
        if (std::string(C.Library) == "SetupApi.dll") {
            EXPECT_FALSE(LoadSetupLibrary());
            EXPECT_EQ(0, SetupLibraryLoadCount());
            // This is not the withdrawn name, so null here shows that the other entries are
            // cleared too.
            EXPECT_EQ(nullptr, SetupApi.SetupDiGetClassDevsA);
        } else {
            EXPECT_FALSE(LoadHidLibrary());
            EXPECT_FALSE(HidLibraryLoaded());
            for (int I = 0; I < HidSlotCount; ++I)
                EXPECT_EQ(nullptr, HidApi.Slots[I]) << HidSlotNames[I];
            EXPECT_EQ(nullptr, HidApi.HidD_GetAttributes);
        }
        // Otherwise HidP_GetCaps would still be missing in the third pass, which would then fail
        // to bind whatever its own name did.
        RegisterLibraryExport(C.Library, C.Name, Kept);
    }
    // With every name back both bind again.
    ASSERT_TRUE(LoadSetupLibrary());
    EXPECT_TRUE(LoadHidLibrary());
    UnloadHidLibrary();
    UnloadSetupLibrary();
}
