// Thread hooks: WH_CALLWNDPROC, WH_GETMESSAGE, WH_MOUSE and WH_KEYBOARD,
// newest first, each passing on through CallNextHookEx.
#include "platform/win/Windows.h"

#include "platform/os/Kernel.h"
#include "platform/win/WinInternal.h"

#include <algorithm>

using namespace WinImpl;

// Holds the hooks of all kinds in one list, newest at the front, and runs them as chains.
// CallHookFrom calls just the first hook of the wanted kind from a given index on; older ones run
// only if that procedure calls CallNextHookEx, which resumes behind its own entry.
std::vector<THook> WinImpl::Hooks;

namespace {
std::uintptr_t NextHook = 0x30000;
} // namespace

LRESULT WinImpl::CallHookFrom(std::size_t Start, int Id, int Code, WPARAM WParam, LPARAM LParam) {
    for (std::size_t I = Start; I < Hooks.size(); ++I)
        if (Hooks[I].Id == Id) return Hooks[I].Proc(Code, WParam, LParam);
    return 0;
}
bool WinImpl::HasHook(int Id) {
    return std::any_of(Hooks.begin(), Hooks.end(), [Id](const THook& H) { return H.Id == Id; });
}

HHOOK SetWindowsHookExA(int IdHook, HOOKPROC Proc, HINSTANCE, DWORD) {
    if (!Proc) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    if (IdHook != WH_CALLWNDPROC && IdHook != WH_GETMESSAGE && IdHook != WH_MOUSE && IdHook != WH_KEYBOARD) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HHOOK H = reinterpret_cast<HHOOK>(NextHook);
    NextHook += 4;
    // Inserting in front shifts every older entry, so a hook's index is looked up by its handle
    // each time.
    Hooks.insert(Hooks.begin(), THook{H, IdHook, Proc});
    return H;
}

LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam) {
    auto It = std::find_if(Hooks.begin(), Hooks.end(), [Hook](const THook& H) { return H.Handle == Hook; });
    if (It == Hooks.end()) return 0;
    // With mouse hooks at 0 and 2 and a keyboard hook at 1, passing on from 0 starts at 1, skips
    // the keyboard hook and runs 2.
    return CallHookFrom(static_cast<std::size_t>(It - Hooks.begin()) + 1, It->Id, Code, WParam, LParam);
}

BOOL UnhookWindowsHookEx(HHOOK Hook) {
    auto It = std::find_if(Hooks.begin(), Hooks.end(), [Hook](const THook& H) { return H.Handle == Hook; });
    if (It == Hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    Hooks.erase(It);
    return TRUE;
}
