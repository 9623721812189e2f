// The desktop-composition library "DWMAPI.DLL", loaded on first use.
// Without it (or its entry point) callers get E_NOTIMPL and treat
// composition as off.
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Interfaces.h"

constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

// Enabled is written only by the library's own answer.
HRESULT CallDwmIsCompositionEnabled(BOOL& Enabled);
void LoadDwmLibrary();
