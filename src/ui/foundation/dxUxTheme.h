// The visual-styles library, bound by name at run time: its entry points
// as function pointers and the wrappers the library calls them through.
// Where the library is absent (as on this platform) every pointer stays
// nil and every wrapper answers failure, so the callers take their
// non-themed paths.
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Interfaces.h"
#include "platform/win/WinDefs.h"

using HTHEME = HANDLE;

// A failed theme call.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// Part size kinds.
constexpr int TS_MIN = 0;
constexpr int TS_TRUE = 1;
constexpr int TS_DRAW = 2;
// The text-colour property.
constexpr int TMT_TEXTCOLOR = 3803;

// The entry points, in the order they are bound.
enum TdxUxThemeEntry {
    uxCloseThemeData,
    uxDrawThemeBackground,
    uxDrawThemeEdge,
    uxDrawThemeIcon,
    uxDrawThemeParentBackground,
    uxDrawThemeText,
    uxEnableThemeDialogTexture,
    uxGetCurrentThemeName,
    uxGetThemeAppProperties,
    uxGetThemeBackgroundContentRect,
    uxGetThemeBackgroundRegion,
    uxGetThemeBackgroundExtent,
    uxGetThemeBool,
    uxGetThemeColor,
    uxGetThemeDocumentationProperty,
    uxGetThemeEnumValue,
    uxGetThemeFilename,
    uxGetThemeFont,
    uxGetThemeInt,
    uxGetThemeIntList,
    uxGetThemeMargins,
    uxGetThemeMetric,
    uxGetThemePartSize,
    uxGetThemePosition,
    uxGetThemePropertyOrigin,
    uxGetThemeRect,
    uxGetThemeString,
    uxGetThemeSysBool,
    uxGetThemeSysColor,
    uxGetThemeSysColorBrush,
    uxGetThemeSysFont,
    uxGetThemeSysInt,
    uxGetThemeSysSize,
    uxGetThemeSysString,
    uxGetThemeTextExtent,
    uxGetThemeTextMetrics,
    uxGetWindowTheme,
    uxHitTestThemeBackground,
    uxIsAppThemed,
    uxIsThemeActive,
    uxIsThemePartDefined,
    uxIsThemeBackgroundPartiallyTransparent,
    uxIsThemeDialogTextureEnabled,
    uxOpenThemeData,
    uxSetThemeAppProperties,
    uxSetWindowTheme,
    uxEntryCount
};

// The library's file name and the name of each entry point.
extern const char* const UxThemeLibraryName;
const char* UxThemeEntryName(TdxUxThemeEntry Entry);

// Signatures of the entry points the library calls.
using TOpenThemeData = HTHEME (*)(HWND Wnd, LPCWSTR ClassList);
using TCloseThemeData = HRESULT (*)(HTHEME Theme);
using TDrawThemeBackground = HRESULT (*)(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* R,
                                         const TRect* ClipRect);
using TDrawThemeText = HRESULT (*)(HTHEME Theme, HDC DC, int PartId, int StateId, LPCWSTR Text, int CharCount,
                                   DWORD TextFlags, DWORD TextFlags2, const TRect* R);
using TGetThemeBackgroundContentRect = HRESULT (*)(HTHEME Theme, HDC DC, int PartId, int StateId,
                                                   const TRect* Bounding, TRect* Content);
using TGetThemePartSize = HRESULT (*)(HTHEME Theme, HDC DC, int PartId, int StateId, TRect* R, int SizeKind,
                                      TSize* Size);
using TGetThemeBackgroundRegion = HRESULT (*)(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* R,
                                              HRGN* Region);
using TDrawThemeEdge = HRESULT (*)(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* Dest, UINT Edge,
                                   UINT Flags, TRect* Content);
using TIsThemeBackgroundPartiallyTransparent = BOOL (*)(HTHEME Theme, int PartId, int StateId);
using TDrawThemeParentBackground = HRESULT (*)(HWND Wnd, HDC DC, TRect* R);
using TGetThemeColor = HRESULT (*)(HTHEME Theme, int PartId, int StateId, int PropId, COLORREF* Color);
using TIsThemeActive = BOOL (*)();

// Unit start and end: the version test, the library load and the binding;
// the library frees at the end. Both run on first use when not called.
void InitializeUxThemeBinding();
void FinalizeUxThemeBinding();

// The system is version 5.1 or later (cached).
bool IsWinXPOrLater();
bool IsUxThemeLoaded();
// The bound entry point (nil when the library or the entry is missing).
FARPROC GetUxThemeEntry(TdxUxThemeEntry Entry);

// Each calls its entry point with the same arguments; a missing entry
// point or a 0 theme handle answers failure (0, E_FAIL or FALSE).
HTHEME CallOpenThemeData(HWND Wnd, LPCWSTR ClassList);
HRESULT CallCloseThemeData(HTHEME Theme);
HRESULT CallDrawThemeBackground(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* R,
                                const TRect* ClipRect = nullptr);
HRESULT CallDrawThemeText(HTHEME Theme, HDC DC, int PartId, int StateId, LPCWSTR Text, int CharCount,
                          DWORD TextFlags, DWORD TextFlags2, const TRect* R);
HRESULT CallGetThemeBackgroundContentRect(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* Bounding,
                                          TRect* Content);
HRESULT CallGetThemePartSize(HTHEME Theme, HDC DC, int PartId, int StateId, TRect* R, int SizeKind, TSize* Size);
HRESULT CallGetThemeBackgroundRegion(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* R, HRGN* Region);
HRESULT CallDrawThemeEdge(HTHEME Theme, HDC DC, int PartId, int StateId, const TRect* Dest, UINT Edge, UINT Flags,
                          TRect* Content);
BOOL CallIsThemeBackgroundPartiallyTransparent(HTHEME Theme, int PartId, int StateId);
HRESULT CallDrawThemeParentBackground(HWND Wnd, HDC DC, TRect* R);
HRESULT CallGetThemeColor(HTHEME Theme, int PartId, int StateId, int PropId, COLORREF* Color);
BOOL CallIsThemeActive();
