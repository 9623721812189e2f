/*
 * Loads the two libraries and fills the global tables SetupApi and HidApi with the addresses the
 * HID link calls through. Each lookup goes through ResolveSymbol, which gathers misses in one
 * flag; a load that ends with the flag down unloads its library and clears its table. Loads of the
 * setup library are counted, those of the HID library are not, so a single unload releases the
 * latter.
 */
#include "core/hid/HidBinding.h"

#include "platform/os/Library.h"

TSetupApiBinding SetupApi;
THidBinding HidApi;

namespace {

HMODULE SetupHandle = nullptr;
HMODULE HidHandle = nullptr;
Integer SetupLoadCount = 0;

// Casts the address to the slot's own function type F, so the slot's declaration has to match the
// library's signature; the compiler can't check it.
template <class F> void Bind(F& Slot, HMODULE Handle, const char* Name, bool& AllFound) {
    Slot = reinterpret_cast<F>(ResolveSymbol(Handle, Name, AllFound));
}

} // namespace

bool LoadDynamicLibrary(HMODULE& Handle, const AnsiString& Name) {
    if (Handle == nullptr) Handle = SafeLoadLibrary(Name, SEM_NOOPENFILEERRORBOX);
    return Handle != nullptr;
}

void UnloadDynamicLibrary(HMODULE& Handle) {
    if (Handle != nullptr) FreeLibrary(Handle);
    Handle = nullptr;
}

void* ResolveSymbol(HMODULE Handle, const AnsiString& Name, bool& AllFound) {
    void* Result = nullptr;
    if (Handle != nullptr) Result = reinterpret_cast<void*>(GetProcAddress(Handle, Name.c_str()));
    // Once a name is missing the flag stays down whatever later lookups find, so a caller can go
    // through its whole list and test once.
    AllFound = AllFound && Result != nullptr;
    return Result;
}

bool LoadSetupLibrary() {
    bool Result = true;
    ++SetupLoadCount;
    // A second load finds the count at 2, binds nothing and returns true, and needs an unload of
    // its own.
    if (SetupLoadCount == 1) {
        Result = LoadDynamicLibrary(SetupHandle, "SetupApi.dll");
        if (!Result) {
            // Undo the count too: otherwise the next caller would be told the
            // binding holds and call through empty slots.
            UnloadSetupLibrary();
        } else {
            bool AllFound = true;
            Bind(SetupApi.SetupDiGetClassDevsA, SetupHandle, "SetupDiGetClassDevsA", AllFound);
            Bind(SetupApi.SetupDiEnumDeviceInterfaces, SetupHandle, "SetupDiEnumDeviceInterfaces", AllFound);
            Bind(SetupApi.SetupDiGetDeviceInterfaceDetailA, SetupHandle, "SetupDiGetDeviceInterfaceDetailA",
                 AllFound);
            Bind(SetupApi.SetupDiGetDeviceRegistryPropertyA, SetupHandle, "SetupDiGetDeviceRegistryPropertyA",
                 AllFound);
            Bind(SetupApi.SetupDiDestroyDeviceInfoList, SetupHandle, "SetupDiDestroyDeviceInfoList",
                 AllFound);
            Result = AllFound;
            if (!Result) UnloadSetupLibrary();
        }
    }
    return Result;
}

void UnloadSetupLibrary() {
    --SetupLoadCount;
    // Held at 0: an unload without a load would otherwise leave -1, and the next load would reach
    // 0, skip the binding and still return true.
    if (SetupLoadCount <= 0) {
        SetupLoadCount = 0;
        UnloadDynamicLibrary(SetupHandle);
        SetupApi = TSetupApiBinding();
    }
}

Integer SetupLibraryLoadCount() {
    return SetupLoadCount;
}

bool LoadHidLibrary() {
    if (!LoadDynamicLibrary(HidHandle, "HID.dll")) return false;
    bool AllFound = true;
    for (int I = 0; I < HidSlotCount; ++I)
        HidApi.Slots[I] = ResolveSymbol(HidHandle, HidSlotNames[I], AllFound);
    Bind(HidApi.HidD_GetHidGuid, HidHandle, "HidD_GetHidGuid", AllFound);
    Bind(HidApi.HidD_GetAttributes, HidHandle, "HidD_GetAttributes", AllFound);
    Bind(HidApi.HidD_GetPreparsedData, HidHandle, "HidD_GetPreparsedData", AllFound);
    Bind(HidApi.HidD_FreePreparsedData, HidHandle, "HidD_FreePreparsedData", AllFound);
    Bind(HidApi.HidP_GetCaps, HidHandle, "HidP_GetCaps", AllFound);
    Bind(HidApi.HidD_GetProductString, HidHandle, "HidD_GetProductString", AllFound);
    Bind(HidApi.HidD_SetNumInputBuffers, HidHandle, "HidD_SetNumInputBuffers", AllFound);
    Bind(HidApi.HidD_GetNumInputBuffers, HidHandle, "HidD_GetNumInputBuffers", AllFound);
    if (!AllFound) UnloadHidLibrary();
    return AllFound;
}

void UnloadHidLibrary() {
    UnloadDynamicLibrary(HidHandle);
    HidApi = THidBinding();
}

bool HidLibraryLoaded() {
    return HidHandle != nullptr;
}
