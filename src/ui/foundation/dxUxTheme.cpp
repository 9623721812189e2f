/*
 * Loads the system's theme library at run time and reaches its functions through a table of
 * addresses, so the program also starts where the library is absent. The first query or call tests
 * the system version, loads the library and fills the table; the Call functions then fetch their
 * entry, check it and forward the arguments. A missing library or function shows up as a null
 * entry and becomes a failure result instead of a crash. The state is one shared TBinding without
 * a lock.
 */
#include "ui/foundation/dxUxTheme.h"

#include "platform/os/Kernel.h"
#include "platform/os/Library.h"
#include "platform/win/WinDefs.h"

namespace {

// The order has to follow TdxUxThemeEntry, as names and addresses share one index. Two swapped
// names would still bind, but calls would go to the wrong function with the wrong arguments.
const char* const EntryNames[uxEntryCount] = {
    "CloseThemeData", "DrawThemeBackground", "DrawThemeEdge", "DrawThemeIcon", "DrawThemeParentBackground",
    "DrawThemeText", "EnableThemeDialogTexture", "GetCurrentThemeName", "GetThemeAppProperties",
    "GetThemeBackgroundContentRect", "GetThemeBackgroundRegion", "GetThemeBackgroundExtent", "GetThemeBool",
    "GetThemeColor", "GetThemeDocumentationProperty", "GetThemeEnumValue", "GetThemeFilename", "GetThemeFont",
    "GetThemeInt", "GetThemeIntList", "GetThemeMargins", "GetThemeMetric", "GetThemePartSize", "GetThemePosition",
    "GetThemePropertyOrigin", "GetThemeRect", "GetThemeString", "GetThemeSysBool", "GetThemeSysColor",
    "GetThemeSysColorBrush", "GetThemeSysFont", "GetThemeSysInt", "GetThemeSysSize", "GetThemeSysString",
    "GetThemeTextExtent", "GetThemeTextMetrics", "GetWindowTheme", "HitTestThemeBackground", "IsAppThemed",
    "IsThemeActive", "IsThemePartDefined", "IsThemeBackgroundPartiallyTransparent", "IsThemeDialogTextureEnabled",
    "OpenThemeData", "SetThemeAppProperties", "SetWindowTheme"};

// VersionTested and WinXPOrLater survive FinalizeUxThemeBinding, so the version is tested once
// even when the library is bound again.
struct TBinding {
    bool Initialized = false;
    bool VersionTested = false;
    bool WinXPOrLater = false;
    HMODULE Library = nullptr;
    FARPROC Entries[uxEntryCount] = {};
};

TBinding& Binding() {
    static TBinding B;
    return B;
}

bool TestOSVersion() {
    OSVERSIONINFOA Info{};
    // GetVersionEx reads the size to recognise the structure and fails when it is not set.
    Info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA); // 148
    if (!GetVersionEx(&Info)) return false;
    // Versions 5.1, 5.2 and 6.0 pass; 5.0 and 4.10 do not. A minor version counts only with major
    // version 5.
    return Info.dwMajorVersion > 5 || (Info.dwMajorVersion == 5 && Info.dwMinorVersion > 0);
}

void BindThemeFunctions() {
    TBinding& B = Binding();
    // A name the library does not export leaves null in its slot and does not stop the others from
    // binding.
    for (int I = 0; I < uxEntryCount; ++I) B.Entries[I] = GetProcAddress(B.Library, EntryNames[I]);
}

void EnsureBindingInitialized() {
    if (!Binding().Initialized) InitializeUxThemeBinding();
}

// The cast checks nothing: F has to be the function type that belongs to E. The result is null
// when the entry is not bound.
template <class F> F Entry(TdxUxThemeEntry E) {
    EnsureBindingInitialized();
    return reinterpret_cast<F>(Binding().Entries[E]);
}

} // namespace

const char* const UxThemeLibraryName = "UxTheme.dll";

const char* UxThemeEntryName(TdxUxThemeEntry Entry) {
    return EntryNames[Entry];
}

void InitializeUxThemeBinding() {
    TBinding& B = Binding();
    if (B.Initialized) return;
    // Set before the work, so a failed load is not tried again on each call; only
    // FinalizeUxThemeBinding allows another attempt.
    B.Initialized = true;
    if (!B.VersionTested) {
        B.WinXPOrLater = TestOSVersion();
        B.VersionTested = true;
    }
    // Common controls need no initialisation on this platform.
    if (!B.WinXPOrLater) return;
    B.Library = LoadLibrary(UxThemeLibraryName);
    if (B.Library) BindThemeFunctions();
}

void FinalizeUxThemeBinding() {
    TBinding& B = Binding();
    if (B.Library) FreeLibrary(B.Library);
    B.Library = nullptr;
    // The addresses point into the freed library, so they are cleared with it. Clearing
    // Initialized lets the next call bind afresh.
    for (FARPROC& P : B.Entries) P = nullptr;
    B.Initialized = false;
}

bool IsWinXPOrLater() {
    EnsureBindingInitialized();
    return Binding().WinXPOrLater;
}

// Tells only that the library is loaded; a single entry can still be null.
bool IsUxThemeLoaded() {
    EnsureBindingInitialized();
    return Binding().Library != nullptr;
}

// The caller has to test for null and cast to the matching type.
FARPROC GetUxThemeEntry(TdxUxThemeEntry E) {
    EnsureBindingInitialized();
    return Binding().Entries[E];
}

// Null stands for a missing function as well as a failed open. A handle obtained here has to be
// given back through CallCloseThemeData.
HTHEME CallOpenThemeData(HWND Wnd, LPCWSTR ClassList) {
    auto F = Entry<TOpenThemeData>(uxOpenThemeData);
    return F ? F(Wnd, ClassList) : nullptr;
}

// A null theme gives E_FAIL without entering the library, so the result of a failed open can be
// passed on. The drawing and measuring calls below that take a theme do the same.
HRESULT CallCloseThemeData(HTHEME Theme) {
    auto F = Entry<TCloseThemeData>(uxCloseThemeData);
    return F && Theme ? F(Theme) : E_FAIL;
}

HRESULT CallDrawThemeBackground(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* R,
                                const TRect* ClipRect) {
    auto F = Entry<TDrawThemeBackground>(uxDrawThemeBackground);
    return F && Theme ? F(Theme, DC, PartId, StateId, R, ClipRect) : E_FAIL;
}

HRESULT CallDrawThemeText(HTHEME Theme, HDC DC, int PartId, int StateId, LPCWSTR Text, int CharCount,
                          DWORD TextFlags, DWORD TextFlags2, const TRect* R) {
    auto F = Entry<TDrawThemeText>(uxDrawThemeText);
    return F && Theme ? F(Theme, DC, PartId, StateId, Text, CharCount, TextFlags, TextFlags2, R) : E_FAIL;
}

// When the call is not forwarded, Content keeps what the caller put there, so the result has to be
// checked before it is used. The same goes for Size, Region and Color in the calls below.
HRESULT CallGetThemeBackgroundContentRect(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* Bounding,
                                          TRect* Content) {
    auto F = Entry<TGetThemeBackgroundContentRect>(uxGetThemeBackgroundContentRect);
    return F && Theme ? F(Theme, DC, PartId, StateId, Bounding, Content) : E_FAIL;
}

HRESULT CallGetThemePartSize(HTHEME Theme, HDC DC, int PartId, int StateId, TRect* R, int SizeKind, TSize* Size) {
    auto F = Entry<TGetThemePartSize>(uxGetThemePartSize);
    return F && Theme ? F(Theme, DC, PartId, StateId, R, SizeKind, Size) : E_FAIL;
}

// A region obtained on success belongs to the caller, who has to delete it.
HRESULT CallGetThemeBackgroundRegion(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* R, HRGN* Region) {
    auto F = Entry<TGetThemeBackgroundRegion>(uxGetThemeBackgroundRegion);
    return F && Theme ? F(Theme, DC, PartId, StateId, R, Region) : E_FAIL;
}

HRESULT CallDrawThemeEdge(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* Dest, UINT Edge, UINT Flags,
                          TRect* Content) {
    auto F = Entry<TDrawThemeEdge>(uxDrawThemeEdge);
    return F && Theme ? F(Theme, DC, PartId, StateId, Dest, Edge, Flags, Content) : E_FAIL;
}

// Answers FALSE rather than E_FAIL when it cannot ask, because E_FAIL is not zero and would read
// as true.
BOOL CallIsThemeBackgroundPartiallyTransparent(HTHEME Theme, int PartId, int StateId) {
    auto F = Entry<TIsThemeBackgroundPartiallyTransparent>(uxIsThemeBackgroundPartiallyTransparent);
    return F && Theme ? F(Theme, PartId, StateId) : FALSE;
}

// Works from a window instead of a theme handle, so only the entry is tested.
HRESULT CallDrawThemeParentBackground(HWND Wnd, HDC DC, TRect* R) {
    auto F = Entry<TDrawThemeParentBackground>(uxDrawThemeParentBackground);
    return F ? F(Wnd, DC, R) : E_FAIL;
}

HRESULT CallGetThemeColor(HTHEME Theme, int PartId, int StateId, int PropId, COLORREF* Color) {
    auto F = Entry<TGetThemeColor>(uxGetThemeColor);
    return F && Theme ? F(Theme, PartId, StateId, PropId, Color) : E_FAIL;
}

// A missing function counts as themes being inactive, which makes the theme manager refuse to open
// handles.
BOOL CallIsThemeActive() {
    auto F = Entry<TIsThemeActive>(uxIsThemeActive);
    return F ? F() : FALSE;
}
