/*
 * Tells Windows generations apart by probing for an export instead of reading a version number.
 */
#include "controls/AdvStyleIF.h"

#include "platform/os/Library.h"

bool IsVistaOrLater() {
    HMODULE Kernel = GetModuleHandleA("kernel32");
    return Kernel && GetProcAddress(Kernel, "GetLocaleInfoEx");
}
