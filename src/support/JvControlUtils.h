// Small routines the program's controls share: keeping a hot-track font in
// step with the control's font, replacing a component reference while
// keeping the free notifications right, and window procedures for methods.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ObjectInstances.h"

class TFont;
class TCustomImageList;
class TChangeLink;

enum TJvTrackFontOption {
    hoFollowFont,
    hoPreserveCharSet,
    hoPreserveColor,
    hoPreserveHeight,
    hoPreserveName,
    hoPreservePitch,
    hoPreserveStyle
};
K_ENUM_INFO(TJvTrackFontOption, hoFollowFont, hoPreserveCharSet, hoPreserveColor, hoPreserveHeight,
            hoPreserveName, hoPreservePitch, hoPreserveStyle)
using TJvTrackFontOptions = TSet<TJvTrackFontOption, 7>;
K_SET_INFO(TJvTrackFontOptions)

// The controls' default: follow the font's character set, height, name and
// pitch, keep the hot-track font's own colour and style (stored value 69).
constexpr TJvTrackFontOptions DefaultTrackFontOptions{hoFollowFont, hoPreserveColor, hoPreserveStyle};

// Copies from Font into HotTrackFont every attribute whose preserve option is
// absent; nothing at all without hoFollowFont.
void SyncHotTrackFont(TFont* HotTrackFont, TFont* Font, TJvTrackFontOptions Options);

// False, with nothing changed, when NewValue equals Field or Owner is null.
// Otherwise the old component drops its free notification to Owner, Field
// takes NewValue and the new one asks for a free notification; true.
bool ReplaceComponentReference(TComponent* Owner, TComponent* NewValue, TComponent*& Field);

template <class T> bool ReplaceComponentReference(TComponent* Owner, T* NewValue, T*& Field) {
    TComponent* F = Field;
    if (!ReplaceComponentReference(Owner, NewValue, F)) return false;
    Field = NewValue;
    return true;
}

// As ReplaceComponentReference; in addition the old list stops and the new
// list starts telling ChangeLink of its changes (before the free
// notification is asked for).
bool ReplaceImageListReference(TComponent* Owner, TCustomImageList* NewList, TCustomImageList*& Field,
                               TChangeLink* ChangeLink);

// --- bitmaps and application state ---

// Copies the source rectangle stretched onto the destination, leaving the
// destination as it was where the source has TransparentColor. The palette
// is accepted for the call's shape; this layer has no palettes.
void TransparentStretchBlit(HDC DstDC, Integer DstX, Integer DstY, Integer DstW, Integer DstH, HDC SrcDC,
                            Integer SrcX, Integer SrcY, Integer SrcW, Integer SrcH, HPALETTE Palette,
                            COLORREF TransparentColor);
// DstW / DstH below 1: the bitmap's size; SrcW or SrcH below 1: the whole
// bitmap. clNone: a plain stretch; clDefault: the bottom-left pixel's colour
// is transparent (white for a monochrome bitmap).
void DrawBitmapTransparentStretched(TCanvas* Dest, TBitmap* Bitmap, TColor TransparentColor, Integer DstX,
                                    Integer DstY, Integer DstW, Integer DstH, Integer SrcX, Integer SrcY,
                                    Integer SrcW, Integer SrcH);
void DrawBitmapRectTransparentStretched(TCanvas* Dest, Integer DstX, Integer DstY, Integer DstW, Integer DstH,
                                        const TRect& SrcRect, TBitmap* Bitmap, TColor TransparentColor);
// ColorToRGB(Color) | 0x02000000.
COLORREF PaletteRelativeColor(TColor Color);
// The application's own top-level window is minimised.
bool IsApplicationMinimized();
// The active window is one of the calling thread's windows.
bool IsActiveWindowOfThisThread();

// --- window procedures for methods ---

// A window procedure that hands each message to Method (MakeObjectInstance).
WNDPROC MakeMethodInstance(const TWndMethod& Method);
// Gives an instance back (FreeObjectInstance); null is left alone.
void FreeMethodInstance(WNDPROC Instance);

// --- start-up ---

// Screen cursor slots the drag code reads: 368, 370 and 371 take the stock
// multi-drag cursor, 369 the stock drag cursor. Needs the screen; a failure
// is ignored.
void InitializeControlUtils();
