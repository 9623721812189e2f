/*
 * Asks the composition library whether desktop composition is on, loading it and looking up the
 * entry at the first question and calling through the kept pointer afterwards.
 */
#include "controls/AdvDWM.h"

#include "platform/os/Library.h"

namespace {

using TDwmIsCompositionEnabled = HRESULT (*)(BOOL*);

HMODULE DwmLibrary = nullptr;
TDwmIsCompositionEnabled DwmIsCompositionEnabled = nullptr;

struct TDwmUnit {
    ~TDwmUnit() {
        if (DwmLibrary) FreeLibrary(DwmLibrary);
    }
} DwmUnit;

} // namespace

void LoadDwmLibrary() {
    if (!DwmLibrary) DwmLibrary = LoadLibraryA("DWMAPI.DLL");
}

HRESULT CallDwmIsCompositionEnabled(BOOL& Enabled) {
    if (DwmIsCompositionEnabled) return DwmIsCompositionEnabled(&Enabled);
    LoadDwmLibrary();
    HRESULT Result = E_NOTIMPL;
    // A failed load or lookup is not remembered: the pointer stays null and the next call tries
    // again.
    if (DwmLibrary) {
        DwmIsCompositionEnabled =
            reinterpret_cast<TDwmIsCompositionEnabled>(GetProcAddress(DwmLibrary, "DwmIsCompositionEnabled"));
        if (DwmIsCompositionEnabled) Result = DwmIsCompositionEnabled(&Enabled);
    }
    return Result;
}
