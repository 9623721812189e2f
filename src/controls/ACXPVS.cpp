/*
 * Looks up a fixed list of 45 names in the theme library and keeps the addresses in a table under
 * the same indexes. A static object at the end runs the bind during static initialization and the
 * release at exit. The loaded flag decides whether either has work to do, and lookups by index
 * read the table alone.
 */
#include "controls/ACXPVS.h"

#include "platform/os/Library.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

const char* const ThemeEntryPoints[45] = {
    "OpenThemeData",
    "CloseThemeData",
    "DrawThemeBackground",
    "DrawThemeText",
    "GetThemeBackgroundContentRect",
    "GetThemeBackgroundExtent",
    "GetThemeTextExtent",
    "GetThemeTextMetrics",
    "GetThemeBackgroundRegion",
    "HitTestThemeBackground",
    "DrawThemeEdge",
    "DrawThemeIcon",
    "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent",
    "GetThemeColor",
    "GetThemeMetric",
    "GetThemeString",
    "GetThemeBool",
    "GetThemeInt",
    "GetThemeEnumValue",
    "GetThemePosition",
    "GetThemeFont",
    "GetThemeRect",
    "GetThemeMargins",
    "GetThemeIntList",
    "SetWindowTheme",
    "GetThemeFilename",
    "GetThemeSysColor",
    "GetThemeSysColorBrush",
    "GetThemeSysBool",
    "GetThemeSysSize",
    "GetThemeSysFont",
    "GetThemeSysString",
    "GetThemeSysInt",
    "IsThemeActive",
    "IsAppThemed",
    "GetWindowTheme",
    "EnableThemeDialogTexture",
    "IsThemeDialogTextureEnabled",
    "GetThemeAppProperties",
    "SetThemeAppProperties",
    "GetCurrentThemeName",
    "GetThemeDocumentationProperty",
    "DrawThemeParentBackground",
    "EnableTheming",
};

namespace {

HMODULE ThemeLibrary = nullptr;
bool ThemeLoaded = false;
FARPROC Bound[45] = {};

} // namespace

void InitThemeLibrary() {
    if (ThemeLoaded) return;
    HMODULE Module = LoadLibraryA("UXTHEME.DLL");
    // A handle value below 32 counts as a failed load, null included; nothing is kept, so a later
    // call tries again.
    if (reinterpret_cast<std::uintptr_t>(Module) < 32) return;
    ThemeLibrary = Module;
    // Set before the loop, so that after a throw at a missing entry FreeThemeLibrary still
    // releases the module.
    ThemeLoaded = true;
    for (int I = 0; I < 45; ++I) {
        Bound[I] = GetProcAddress(ThemeLibrary, ThemeEntryPoints[I]);
        // The line reported grows by 3 per entry: GetThemeColor, at index 14, gives 1537 + 42 =
        // 1579.
        if (!Bound[I])
            throw EAssertionFailed(Format("%s (%s, line %d)", {"Assertion failure", "ACXPVS", 1537 + 3 * I}));
    }
}

void FreeThemeLibrary() {
    if (!ThemeLoaded) return;
    FreeLibrary(ThemeLibrary);
    ThemeLibrary = nullptr;
    ThemeLoaded = false;
    for (FARPROC& P : Bound)
        P = nullptr;
}

bool ThemeLibraryLoaded() {
    return ThemeLoaded;
}

FARPROC ThemeEntryPoint(int Index) {
    return Index >= 0 && Index < 45 ? Bound[Index] : nullptr;
}

namespace {
// Bound at program start, freed at its end.
struct TThemeUnit {
    TThemeUnit() { InitThemeLibrary(); }
    ~TThemeUnit() { FreeThemeLibrary(); }
} ThemeUnit;
} // namespace
