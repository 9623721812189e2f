/*
 * Answers the Win32 library calls from a table of names whose entries hold functions of this same
 * program, so loading a library only finds its entry and counts up. A module handle is the address
 * of that entry, and FindLoaded checks it against the table before anything reads through it.
 * FreeLibrary counts down, and an entry answers to its handle while its count is above zero or it
 * is always loaded. The table is built on the first call that needs it and guarded by one mutex;
 * the error mode is a separate atomic.
 */
#include "platform/os/Library.h"

#include "platform/os/FileIo.h"
#include "platform/os/Hid.h"
#include "platform/os/HidBackend.h"
#include "platform/os/HidSlots.h"
#include "platform/os/Kernel.h"
#include "platform/os/Locale.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Entries are never erased, so the address given out as a handle stays valid after the last
// FreeLibrary and a later load returns the same one.
struct TLibrary {
    AnsiString Name;
    std::map<AnsiString, FARPROC> Exports; // by exact name, as GetProcAddress matches
    // Empty means present without condition. The predicate runs with the registry's lock held, so
    // it must not call a function that takes that lock.
    std::function<bool()> Present;
    bool AlwaysLoaded = false;
    int Loads = 0;
};

struct TLibraryRegistry {
    std::mutex Lock;
    std::map<AnsiString, std::unique_ptr<TLibrary>> Libraries; // by normalised name
    TLibrary Program;                                          // GetModuleHandle(nullptr)
};

std::atomic<UINT> ErrorMode{0};

// Builds the key of the table: "C:\Sys\HID.DLL" becomes "hid.dll" and "User32" becomes
// "user32.dll". Only ASCII letters are folded, so keys do not depend on the code page.
AnsiString Normalise(const AnsiString& Name) {
    AnsiString Result;
    // Only the file name counts: a path to the library finds it too.
    std::size_t Slash = Name.find_last_of("\\/");
    for (char C : Slash == AnsiString::npos ? Name : Name.substr(Slash + 1))
        Result += (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C;
    if (Result.find('.') == AnsiString::npos) Result += ".dll";
    return Result;
}

// Finds or creates an entry. The key is normalised while Name keeps the spelling of the first
// caller. R must be locked, or not yet shared as in RegisterBuiltIns.
TLibrary& Ensure(TLibraryRegistry& R, const AnsiString& Name) {
    auto& Slot = R.Libraries[Normalise(Name)];
    if (!Slot) {
        Slot = std::make_unique<TLibrary>();
        Slot->Name = Name;
    }
    return *Slot;
}

void RegisterBuiltIns(TLibraryRegistry& R) {
    auto& Kernel = Ensure(R, "kernel32.dll");
    Kernel.AlwaysLoaded = true;
    Kernel.Exports["CancelIo"] = ToFarProc(&CancelIo);
    Kernel.Exports["GetNativeSystemInfo"] = ToFarProc(&GetNativeSystemInfo);
    Kernel.Exports["GetSystemInfo"] = ToFarProc(&GetSystemInfo);
    Kernel.Exports["GetVersionExA"] = ToFarProc(&GetVersionExA);
    Kernel.Exports["CompareStringA"] = ToFarProc(&CompareStringA);
    Kernel.Exports["CompareStringW"] = ToFarProc(&CompareStringW);
    Kernel.Exports["GetLocaleInfoA"] = ToFarProc(&GetLocaleInfoA);

    auto HidPresent = [] { return IsHidAccessAvailable(); };
    auto& Setup = Ensure(R, "SetupApi.dll");
    Setup.Present = HidPresent;
    Setup.Exports["SetupDiGetClassDevsA"] = ToFarProc(&SetupDiGetClassDevsA);
    Setup.Exports["SetupDiEnumDeviceInterfaces"] = ToFarProc(&SetupDiEnumDeviceInterfaces);
    Setup.Exports["SetupDiGetDeviceInterfaceDetailA"] = ToFarProc(&SetupDiGetDeviceInterfaceDetailA);
    Setup.Exports["SetupDiGetDeviceRegistryPropertyA"] = ToFarProc(&SetupDiGetDeviceRegistryPropertyA);
    Setup.Exports["SetupDiDestroyDeviceInfoList"] = ToFarProc(&SetupDiDestroyDeviceInfoList);

    auto& Hid = Ensure(R, "HID.dll");
    Hid.Present = HidPresent;
    // Every slot is offered; those the link calls do the work, the rest answer
    // HidP_NotImplemented.
    for (const char* Name : HidSlotNames)
        Hid.Exports[Name] = ToFarProc(&HidP_NotImplemented);
    // These must follow the loop: each replaces the placeholder of its own name, and in the other
    // order the placeholders would win.
    Hid.Exports["HidD_Hello"] = ToFarProc(&HidD_Hello);
    Hid.Exports["HidD_GetHidGuid"] = ToFarProc(&HidD_GetHidGuid);
    Hid.Exports["HidD_GetPreparsedData"] = ToFarProc(&HidD_GetPreparsedData);
    Hid.Exports["HidD_FreePreparsedData"] = ToFarProc(&HidD_FreePreparsedData);
    Hid.Exports["HidD_GetConfiguration"] = ToFarProc(&HidD_GetConfiguration);
    Hid.Exports["HidD_SetConfiguration"] = ToFarProc(&HidD_SetConfiguration);
    Hid.Exports["HidD_FlushQueue"] = ToFarProc(&HidD_FlushQueue);
    Hid.Exports["HidD_GetFeature"] = ToFarProc(&HidD_GetFeature);
    Hid.Exports["HidD_SetFeature"] = ToFarProc(&HidD_SetFeature);
    Hid.Exports["HidD_GetNumInputBuffers"] = ToFarProc(&HidD_GetNumInputBuffers);
    Hid.Exports["HidD_SetNumInputBuffers"] = ToFarProc(&HidD_SetNumInputBuffers);
    Hid.Exports["HidD_GetAttributes"] = ToFarProc(&HidD_GetAttributes);
    Hid.Exports["HidD_GetManufacturerString"] = ToFarProc(&HidD_GetManufacturerString);
    Hid.Exports["HidD_GetProductString"] = ToFarProc(&HidD_GetProductString);
    Hid.Exports["HidD_GetSerialNumberString"] = ToFarProc(&HidD_GetSerialNumberString);
    Hid.Exports["HidD_GetPhysicalDescriptor"] = ToFarProc(&HidD_GetPhysicalDescriptor);
    Hid.Exports["HidD_GetIndexedString"] = ToFarProc(&HidD_GetIndexedString);
    Hid.Exports["HidD_GetInputReport"] = ToFarProc(&HidD_GetInputReport);
    Hid.Exports["HidD_SetOutputReport"] = ToFarProc(&HidD_SetOutputReport);
    Hid.Exports["HidP_GetCaps"] = ToFarProc(&HidP_GetCaps);

    // No exports yet: loading succeeds, but GetProcAddress finds nothing until
    // RegisterLibraryExport adds it.
    Ensure(R, "User32.dll");
    R.Program.Name = "keldro";
    R.Program.AlwaysLoaded = true;
}

// A function's static is initialised once even when threads race for it. The registry is never
// deleted, so calls made during static destruction still find it.
TLibraryRegistry& Registry() {
    static TLibraryRegistry* Instance = [] {
        auto* R = new TLibraryRegistry();
        RegisterBuiltIns(*R);
        return R;
    }();
    return *Instance;
}

// Asked anew on each call, so a loaded library can stop being present: GetProcAddress then fails,
// while FreeLibrary still accepts the handle.
bool IsPresent(const TLibrary& L) {
    return !L.Present || L.Present();
}

// Compares addresses before reading through any of them, so a null, stale or made-up handle ends
// in nullptr. The caller holds the lock.
TLibrary* FindLoaded(TLibraryRegistry& R, HMODULE Module) {
    auto* Library = reinterpret_cast<TLibrary*>(Module);
    if (Library == &R.Program) return Library;
    for (auto& [Name, L] : R.Libraries)
        if (L.get() == Library && (L->AlwaysLoaded || L->Loads > 0)) return L.get();
    return nullptr;
}

HMODULE AsModule(TLibrary* Library) {
    return reinterpret_cast<HMODULE>(Library);
}

} // namespace

HMODULE LoadLibraryA(LPCSTR LibFileName) {
    if (!LibFileName || !*LibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    auto It = R.Libraries.find(Normalise(LibFileName));
    if (It == R.Libraries.end() || !IsPresent(*It->second)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++It->second->Loads;
    return AsModule(It->second.get());
}

HMODULE SafeLoadLibrary(const AnsiString& FileName, UINT Mode) {
    UINT Old = SetErrorMode(Mode);
    HMODULE Result = LoadLibraryA(FileName.c_str());
    DWORD Error = GetLastError();
    SetErrorMode(Old);
    SetLastError(Error);
    return Result;
}

BOOL FreeLibrary(HMODULE Module) {
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    TLibrary* Library = FindLoaded(R, Module);
    if (!Library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The count may be zero here for an always-loaded entry; the call then succeeds and changes
    // nothing.
    if (Library->Loads > 0) --Library->Loads;
    return TRUE;
}

FARPROC GetProcAddress(HMODULE Module, LPCSTR ProcName) {
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    TLibrary* Library = FindLoaded(R, Module);
    if (!Library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Exports by ordinal (a pointer value below 64K) are not offered.
    if (!ProcName || reinterpret_cast<std::uintptr_t>(ProcName) < 0x10000 || !IsPresent(*Library)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    // The lookup reads ProcName as text, so the ordinal test above has to come first.
    auto It = Library->Exports.find(ProcName);
    if (It == Library->Exports.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return It->second;
}

HMODULE GetModuleHandleA(LPCSTR ModuleName) {
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    if (!ModuleName) return AsModule(&R.Program);
    auto It = R.Libraries.find(Normalise(ModuleName));
    if (It == R.Libraries.end() || !(It->second->AlwaysLoaded || It->second->Loads > 0) ||
        !IsPresent(*It->second)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return AsModule(It->second.get());
}

UINT SetErrorMode(UINT Mode) {
    return ErrorMode.exchange(Mode);
}
UINT GetErrorMode() {
    return ErrorMode.load();
}

// An entry that exists keeps its Present predicate and its count: adding an export to "HID.dll"
// does not make it present.
void RegisterLibraryExport(const AnsiString& Library, const AnsiString& Name, FARPROC Proc) {
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    Ensure(R, Library).Exports[Name] = Proc;
}

// Replaces an earlier predicate but keeps exports and loads; the default argument lifts the
// condition.
void RegisterLibrary(const AnsiString& Library, std::function<bool()> Present) {
    auto& R = Registry();
    std::lock_guard<std::mutex> Guard(R.Lock);
    Ensure(R, Library).Present = std::move(Present);
}
