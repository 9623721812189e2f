/*
 * Checks how the OS layer stands in for the Windows module functions: loading, counting, looking
 * up and unloading libraries by name. A name passes through LoadLibraryA or GetModuleHandleA to a
 * handle, and the handle through GetProcAddress to a function that can be called. Load counts
 * belong to the whole process, so the tests free what they load to keep one from changing what
 * another sees.
 */
#include "OsTestSupport.h"

#include "platform/os/FileIo.h"
#include "platform/os/HidBackend.h"
#include "platform/os/HidSlots.h"
#include "platform/os/Kernel.h"
#include "platform/os/Library.h"

#include <gtest/gtest.h>

namespace {

TEST(Library, NamesAreFoundWithoutRegardToCaseOrExtension) {
    UseVirtualHidBackend();
    HMODULE Hid = LoadLibraryA("HID.dll");
    ASSERT_NE(Hid, nullptr);
    EXPECT_EQ(LoadLibraryA("hid.DLL"), Hid);
    EXPECT_EQ(LoadLibraryA("HID"), Hid);
    EXPECT_EQ(LoadLibraryA("C:\\System\\hid.dll"), Hid);
    EXPECT_EQ(GetModuleHandleA("Hid.Dll"), Hid);
    // Four loads came before this, under three spellings and one full path, so four frees bring
    // the count to zero. GetModuleHandleA added nothing to the count.
    for (int I = 0; I < 4; ++I)
        EXPECT_TRUE(FreeLibrary(Hid));
    // Every load was counted: now it is unloaded.
    EXPECT_EQ(GetModuleHandleA("HID.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetProcAddress(Hid, "HidD_GetAttributes"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FreeLibrary(Hid));
}

TEST(Library, AbsentLibrariesFailToLoad) {
    for (const char* Name : {"UxTheme.dll", "DWMAPI.DLL", "comctl32.dll", "nosuch.dll"}) {
        SCOPED_TRACE(Name);
        // Clears the error left by the previous name, so that ERROR_MOD_NOT_FOUND has to come from
        // this pass.
        SetLastError(0);
        EXPECT_EQ(SafeLoadLibrary(Name), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    EXPECT_EQ(LoadLibraryA(""), nullptr);
}

TEST(Library, SafeLoadLibraryRestoresTheErrorMode) {
    // SetErrorMode returns the mode it replaces. The same call at the end therefore both restores
    // Before and proves that SafeLoadLibrary put SEM_FAILCRITICALERRORS back after using its own
    // flag.
    UINT Before = SetErrorMode(SEM_FAILCRITICALERRORS);
    HMODULE Setup = SafeLoadLibrary("SetupApi.dll", SEM_NOOPENFILEERRORBOX);
    EXPECT_NE(Setup, nullptr);
    EXPECT_EQ(GetErrorMode(), SEM_FAILCRITICALERRORS);
    EXPECT_EQ(SetErrorMode(Before), SEM_FAILCRITICALERRORS);
    FreeLibrary(Setup);
}

TEST(Library, TheHidLibraryHasEveryNameTheBindingResolves) {
    UseVirtualHidBackend();
    HMODULE Hid = LoadLibraryA("HID.dll");
    ASSERT_NE(Hid, nullptr);
    for (const char* Name : HidSlotNames) {
        SCOPED_TRACE(Name);
        EXPECT_NE(GetProcAddress(Hid, Name), nullptr);
    }
    EXPECT_EQ(GetProcAddress(Hid, "hidd_getattributes"), nullptr); // exports match exactly
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // A bound entry is the function itself.
    auto GetAttributes =
        reinterpret_cast<BOOLEAN (*)(HANDLE, PHIDD_ATTRIBUTES)>(GetProcAddress(Hid, "HidD_GetAttributes"));
    // Calling through the pointer with a null handle shows that the entry has the expected
    // signature and reports failure through the last error.
    HIDD_ATTRIBUTES Attributes{};
    EXPECT_FALSE(GetAttributes(nullptr, &Attributes));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    FreeLibrary(Hid);

    HMODULE Setup = LoadLibraryA("SetupApi.dll");
    for (const char* Name :
         {"SetupDiGetClassDevsA", "SetupDiEnumDeviceInterfaces", "SetupDiGetDeviceInterfaceDetailA",
          "SetupDiGetDeviceRegistryPropertyA", "SetupDiDestroyDeviceInfoList"}) {
        SCOPED_TRACE(Name);
        EXPECT_NE(GetProcAddress(Setup, Name), nullptr);
    }
    FreeLibrary(Setup);
}

TEST(Library, KernelIsAlwaysLoadedAndOlderThanVista) {
    HMODULE Kernel = GetModuleHandleA("kernel32");
    ASSERT_NE(Kernel, nullptr);
    auto Cancel = reinterpret_cast<BOOL (*)(HANDLE)>(GetProcAddress(Kernel, "CancelIo"));
    ASSERT_NE(Cancel, nullptr);
    EXPECT_EQ(Cancel, &CancelIo);
    // GetLocaleInfoEx first came with Vista, so code that probes for it must get null and take its
    // older path.
    EXPECT_NE(GetProcAddress(Kernel, "GetNativeSystemInfo"), nullptr);
    EXPECT_EQ(GetProcAddress(Kernel, "GetLocaleInfoEx"), nullptr);
    EXPECT_TRUE(FreeLibrary(Kernel)); // stays loaded
    EXPECT_EQ(GetModuleHandleA("KERNEL32.DLL"), Kernel);
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA("User32.dll"), nullptr); // present but not loaded
}

int FakeMonitorFromPoint() {
    return 7;
}

TEST(Library, UpperLayersRegisterTheirExports) {
    HMODULE User = LoadLibraryA("User32.dll");
    ASSERT_NE(User, nullptr);
    EXPECT_EQ(GetProcAddress(User, "MonitorFromPointForTest"), nullptr);
    // The export is added while User32 is already loaded, and the same handle finds it: names are
    // looked up at the time of the call, not fixed at load.
    RegisterLibraryExport("user32.dll", "MonitorFromPointForTest", ToFarProc(&FakeMonitorFromPoint));
    auto Proc = reinterpret_cast<int (*)()>(GetProcAddress(User, "MonitorFromPointForTest"));
    ASSERT_NE(Proc, nullptr);
    EXPECT_EQ(Proc(), 7);
    FreeLibrary(User);
}

} // namespace
