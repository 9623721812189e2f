// Libraries by name: a registry of this layer's own function tables under
// the names the code above binds ("SetupApi.dll", "HID.dll", "kernel32.dll",
// "User32.dll" ...). Names are matched without regard to case, and a name
// without an extension gets ".dll" (so "kernel32" finds "kernel32.dll").
//
// Built in:
//   "kernel32.dll"  always loaded: CancelIo, GetNativeSystemInfo,
//                   GetSystemInfo, GetVersionExA, CompareStringA,
//                   CompareStringW, GetLocaleInfoA (no "GetLocaleInfoEx": the
//                   system is older than Vista to a test by export)
//   "SetupApi.dll"  SetupDiGetClassDevsA, SetupDiEnumDeviceInterfaces,
//                   SetupDiGetDeviceInterfaceDetailA,
//                   SetupDiGetDeviceRegistryPropertyA,
//                   SetupDiDestroyDeviceInfoList: the five the HID link calls;
//                   a binding must check only those
//   "HID.dll"       every HID name the HID link binds (HidSlots.h)
//   Both HID libraries exist only while HID access is available
//   (HidBackend.h); otherwise loading them fails as for a missing library.
//   "User32.dll"    present; its functions (the monitor functions,
//                   GetScrollBarInfo) are registered by the window layer
//                   with RegisterLibraryExport at its start.
// Not offered, so loading fails: "UxTheme.dll" (visual themes) and
// "DWMAPI.DLL" (desktop composition), and every other name.
#pragma once

#include "platform/os/WinError.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <functional>

// Loads a library: its handle (the same for every load; each load counts),
// or null with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(LPCSTR LibFileName);
inline HMODULE LoadLibrary(LPCSTR LibFileName) {
    return LoadLibraryA(LibFileName);
}
// LoadLibraryA under the given error mode (restored afterwards).
HMODULE SafeLoadLibrary(const AnsiString& FileName, UINT ErrorMode = SEM_NOOPENFILEERRORBOX);
// Drops one load; the library unloads when none is left (always-loaded
// libraries stay). FALSE with ERROR_INVALID_HANDLE for a handle that is not
// loaded.
BOOL FreeLibrary(HMODULE Module);
// An export of a loaded library, or null with ERROR_PROC_NOT_FOUND
// (ERROR_INVALID_HANDLE for a module that is not loaded).
FARPROC GetProcAddress(HMODULE Module, LPCSTR ProcName);
// The handle of a loaded library, without loading it; null with
// ERROR_MOD_NOT_FOUND. Null ModuleName: the program's own module.
HMODULE GetModuleHandleA(LPCSTR ModuleName);
inline HMODULE GetModuleHandle(LPCSTR ModuleName) {
    return GetModuleHandleA(ModuleName);
}
// Sets the process's error mode and returns the previous one. No error boxes
// exist on this platform; the mode is kept for callers that read it back.
UINT SetErrorMode(UINT Mode);
UINT GetErrorMode();

// Adds (or replaces) an export of a library; the library becomes known
// (present) if it was not. For upper layers that supply their own functions.
void RegisterLibraryExport(const AnsiString& Library, const AnsiString& Name, FARPROC Proc);
// Declares a library present (or, with a predicate, present while it
// answers true) without exports yet.
void RegisterLibrary(const AnsiString& Library, std::function<bool()> Present = nullptr);

template <class F> FARPROC ToFarProc(F* Function) {
    return reinterpret_cast<FARPROC>(Function);
}
