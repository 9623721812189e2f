// The HID link's libraries, bound by name at run time: "SetupApi.dll" for
// enumerating device interfaces and "HID.dll" for the HID calls. Every entry
// point is looked up into a table; one missing name undoes the whole binding
// of its library, and without both the link has no devices.
#pragma once

#include "platform/os/Hid.h"
#include "platform/os/HidSlots.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

// Loads the library into Handle unless it holds one already; true when a
// handle is held afterwards. The file-open error box is suppressed.
bool LoadDynamicLibrary(HMODULE& Handle, const AnsiString& Name);
void UnloadDynamicLibrary(HMODULE& Handle);
// The address of Name, or null; AllFound becomes false when it is missing.
void* ResolveSymbol(HMODULE Handle, const AnsiString& Name, bool& AllFound);

// The entry points of "SetupApi.dll" the link calls; only these are bound,
// so only these decide whether the binding holds.
struct TSetupApiBinding {
    HDEVINFO (*SetupDiGetClassDevsA)(const GUID*, LPCSTR, HWND, DWORD) = nullptr;
    BOOL (*SetupDiEnumDeviceInterfaces)
    (HDEVINFO, PSP_DEVINFO_DATA, const GUID*, DWORD, PSP_DEVICE_INTERFACE_DATA) = nullptr;
    BOOL (*SetupDiGetDeviceInterfaceDetailA)
    (HDEVINFO, PSP_DEVICE_INTERFACE_DATA, PSP_DEVICE_INTERFACE_DETAIL_DATA_A, DWORD, PDWORD,
     PSP_DEVINFO_DATA) = nullptr;
    BOOL (*SetupDiGetDeviceRegistryPropertyA)
    (HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD, PDWORD) = nullptr;
    BOOL (*SetupDiDestroyDeviceInfoList)(HDEVINFO) = nullptr;
};

// The HID names the link calls, typed; the rest of the library's 46 slots
// are bound untyped (they only take part in the all-or-nothing rule).
struct THidBinding {
    void (*HidD_GetHidGuid)(LPGUID) = nullptr;
    BOOLEAN (*HidD_GetAttributes)(HANDLE, PHIDD_ATTRIBUTES) = nullptr;
    BOOLEAN (*HidD_GetPreparsedData)(HANDLE, PHIDP_PREPARSED_DATA*) = nullptr;
    BOOLEAN (*HidD_FreePreparsedData)(PHIDP_PREPARSED_DATA) = nullptr;
    NTSTATUS (*HidP_GetCaps)(PHIDP_PREPARSED_DATA, PHIDP_CAPS) = nullptr;
    BOOLEAN (*HidD_GetProductString)(HANDLE, PVOID, ULONG) = nullptr;
    BOOLEAN (*HidD_SetNumInputBuffers)(HANDLE, ULONG) = nullptr;
    BOOLEAN (*HidD_GetNumInputBuffers)(HANDLE, PULONG) = nullptr;
    void* Slots[HidSlotCount] = {};
};

extern TSetupApiBinding SetupApi;
extern THidBinding HidApi;

// Counted: only the first load binds; later ones raise the count.
bool LoadSetupLibrary();
void UnloadSetupLibrary();
Integer SetupLibraryLoadCount();
bool LoadHidLibrary();
void UnloadHidLibrary();
bool HidLibraryLoaded();
