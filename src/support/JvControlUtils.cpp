/*
 * Copies font attributes, swaps component references, draws bitmaps stretched with one colour left
 * out, and sets up window procedures and drag cursors. Drawing passes through three layers: the
 * rectangle form turns its TRect into an origin and a size, DrawBitmapTransparentStretched fills
 * in missing sizes and settles the key colour, and TransparentStretchBlit combines the pixels in
 * memory. The reference helpers change the caller's field in place. No state is kept here;
 * InitializeControlUtils changes the global Screen, which has to exist by then.
 */
#include "support/JvControlUtils.h"

#include "corelib/JvCommonUtils.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Thread.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

void SyncHotTrackFont(TFont* HotTrackFont, TFont* Font, TJvTrackFontOptions Options) {
    if (HotTrackFont == nullptr || Font == nullptr || !Options.Contains(hoFollowFont)) return;
    if (!Options.Contains(hoPreserveCharSet)) HotTrackFont->SetCharset(Font->GetCharset());
    if (!Options.Contains(hoPreserveColor)) HotTrackFont->SetColor(Font->GetColor());
    if (!Options.Contains(hoPreserveHeight)) HotTrackFont->SetHeight(Font->GetHeight());
    if (!Options.Contains(hoPreserveName)) HotTrackFont->SetName(Font->GetName());
    if (!Options.Contains(hoPreservePitch)) HotTrackFont->SetPitch(Font->GetPitch());
    if (!Options.Contains(hoPreserveStyle)) HotTrackFont->SetStyle(Font->GetStyle());
}

bool ReplaceComponentReference(TComponent* Owner, TComponent* NewValue, TComponent*& Field) {
    if (NewValue == Field || Owner == nullptr) return false;
    // The old component is released before Field is overwritten, because Field is the pointer used
    // to reach it.
    if (Field != nullptr) Field->RemoveFreeNotification(Owner);
    Field = NewValue;
    if (Field != nullptr) Field->FreeNotification(Owner);
    return true;
}

bool ReplaceImageListReference(TComponent* Owner, TCustomImageList* NewList, TCustomImageList*& Field,
                               TChangeLink* ChangeLink) {
    if (NewList == Field || Owner == nullptr) return false;
    if (Field != nullptr) {
        // Without a ChangeLink the free notifications still move from the old list to the new one.
        if (ChangeLink != nullptr) Field->UnRegisterChanges(ChangeLink);
        Field->RemoveFreeNotification(Owner);
    }
    Field = NewList;
    if (Field != nullptr) {
        if (ChangeLink != nullptr) Field->RegisterChanges(ChangeLink);
        Field->FreeNotification(Owner);
    }
    return true;
}

// --- bitmaps and application state ---

void TransparentStretchBlit(HDC DstDC, Integer DstX, Integer DstY, Integer DstW, Integer DstH, HDC SrcDC,
                            Integer SrcX, Integer SrcY, Integer SrcW, Integer SrcH, HPALETTE,
                            COLORREF TransparentColor) {
    // Work holds the source at its own size, Mask and Inverse are one-bit images of it, and
    // Compose has the destination's size. The result is built in Compose, so the destination
    // changes in a single final copy.
    HDC Work = CreateCompatibleDC(DstDC), Mask = CreateCompatibleDC(DstDC),
        Inverse = CreateCompatibleDC(DstDC), Compose = CreateCompatibleDC(DstDC);
    HBITMAP WorkBmp = CreateCompatibleBitmap(DstDC, SrcW, SrcH);
    HBITMAP MaskBmp = CreateBitmap(SrcW, SrcH, 1, 1, nullptr);
    HBITMAP InverseBmp = CreateBitmap(SrcW, SrcH, 1, 1, nullptr);
    HBITMAP ComposeBmp = CreateCompatibleBitmap(DstDC, DstW, DstH);
    HGDIOBJ Old[4] = {SelectObject(Work, WorkBmp), SelectObject(Mask, MaskBmp),
                      SelectObject(Inverse, InverseBmp), SelectObject(Compose, ComposeBmp)};
    ScopeGuard Release([&] {
        // GDI does not delete a bitmap that is still selected into a DC, so the old objects go
        // back in first.
        SelectObject(Work, Old[0]);
        SelectObject(Mask, Old[1]);
        SelectObject(Inverse, Old[2]);
        SelectObject(Compose, Old[3]);
        for (HBITMAP B : {WorkBmp, MaskBmp, InverseBmp, ComposeBmp})
            DeleteObject(B);
        for (HDC D : {Work, Mask, Inverse, Compose})
            DeleteDC(D);
    });
    SetMapMode(SrcDC, GetMapMode(DstDC));
    SetMapMode(Work, GetMapMode(DstDC));
    CallBitBlt(Work, 0, 0, SrcW, SrcH, SrcDC, SrcX, SrcY, SRCCOPY);
    // Pixels of the transparent colour become 1 in the monochrome mask.
    const COLORREF OldBack = SetBkColor(Work, TransparentColor | 0x02000000);
    CallBitBlt(Mask, 0, 0, SrcW, SrcH, Work, 0, 0, SRCCOPY);
    // The old background colour has to return before the AND with Inverse below: a one-bit source
    // is expanded with the target DC's text colour for 0 and its background colour for 1, and the
    // masking relies on black and white.
    SetBkColor(Work, OldBack);
    CallBitBlt(Inverse, 0, 0, SrcW, SrcH, Mask, 0, 0, NOTSRCCOPY);
    CallBitBlt(Compose, 0, 0, DstW, DstH, DstDC, DstX, DstY, SRCCOPY);
    // For a background pixel D and a source pixel S: where the mask is 1, D AND white stays D, S
    // AND black gives 0, and the OR yields D. Where it is 0, D becomes black, S survives, and the
    // OR yields S.
    StretchBlt(Compose, 0, 0, DstW, DstH, Mask, 0, 0, SrcW, SrcH, SRCAND);
    CallBitBlt(Work, 0, 0, SrcW, SrcH, Inverse, 0, 0, SRCAND);
    StretchBlt(Compose, 0, 0, DstW, DstH, Work, 0, 0, SrcW, SrcH, SRCPAINT);
    CallBitBlt(DstDC, DstX, DstY, DstW, DstH, Compose, 0, 0, SRCCOPY);
}

void DrawBitmapTransparentStretched(TCanvas* Dest, TBitmap* Bitmap, TColor TransparentColor, Integer DstX,
                                    Integer DstY, Integer DstW, Integer DstH, Integer SrcX, Integer SrcY,
                                    Integer SrcW, Integer SrcH) {
    // An empty bitmap has nothing to draw; asking for its canvas would give
    // it a 1 x 1 white image that later draws would stretch over the target.
    if (Bitmap == nullptr || Bitmap->GetEmpty()) return;
    // Width and height default separately: a 16 x 16 bitmap with DstW 0 and DstH 40 is drawn 16
    // wide and 40 high.
    if (DstW < 1) DstW = Bitmap->GetWidth();
    if (DstH < 1) DstH = Bitmap->GetHeight();
    // One bad source dimension discards the whole source rectangle, its origin included.
    if (SrcW < 1 || SrcH < 1) {
        SrcX = SrcY = 0;
        SrcW = Bitmap->GetWidth();
        SrcH = Bitmap->GetHeight();
    }
    // COLORONCOLOR drops surplus rows and columns when shrinking, where the default mode would AND
    // them together and darken a colour image.
    if (!Bitmap->GetMonochrome()) SetStretchBltMode(Dest->GetHandle(), COLORONCOLOR);
    TCanvas* Source = Bitmap->GetCanvas();
    // The canvas has no change handler while it is being read; the guard puts the handler back and
    // unlocks on every way out, the early return for clNone included.
    const TNotifyEvent SavedChange = Source->GetOnChange();
    Source->Lock();
    Source->SetOnChange(TNotifyEvent());
    ScopeGuard Restore([&] {
        Source->SetOnChange(SavedChange);
        Source->Unlock();
    });
    if (TransparentColor == clNone) {
        StretchBlt(Dest->GetHandle(), DstX, DstY, DstW, DstH, Source->GetHandle(), SrcX, SrcY, SrcW, SrcH,
                   static_cast<DWORD>(Dest->GetCopyMode()));
        return;
    }
    if (TransparentColor == clDefault) TransparentColor = Source->GetPixel(0, Bitmap->GetHeight() - 1);
    // A monochrome bitmap is keyed on white whatever colour was passed or picked up above.
    const COLORREF Key =
        Bitmap->GetMonochrome() ? 0xFFFFFF : static_cast<COLORREF>(ColorToRGB(TransparentColor));
    TransparentStretchBlit(Dest->GetHandle(), DstX, DstY, DstW, DstH, Source->GetHandle(), SrcX, SrcY, SrcW,
                           SrcH, nullptr, Key);
}

// Right and Bottom are exclusive, so Left 16 and Right 32 give a width of 16. An empty SrcRect
// gives a size of 0, which the call below takes as the whole bitmap.
void DrawBitmapRectTransparentStretched(TCanvas* Dest, Integer DstX, Integer DstY, Integer DstW, Integer DstH,
                                        const TRect& SrcRect, TBitmap* Bitmap, TColor TransparentColor) {
    DrawBitmapTransparentStretched(Dest, Bitmap, TransparentColor, DstX, DstY, DstW, DstH, SrcRect.Left,
                                   SrcRect.Top, SrcRect.Right - SrcRect.Left, SrcRect.Bottom - SrcRect.Top);
}

COLORREF PaletteRelativeColor(TColor Color) {
    return static_cast<COLORREF>(ColorToRGB(Color)) | 0x02000000;
}

bool IsApplicationMinimized() {
    return Application && IsIconic(Application->GetHandle());
}

bool IsActiveWindowOfThisThread() {
    // The callback is a plain function pointer and cannot capture, so the search record travels
    // through LPARAM.
    struct TSearch {
        HWND Active;
        bool Found = false;
    } Search{GetActiveWindow()};
    if (!Search.Active) return false;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND Wnd, LPARAM Param) -> BOOL {
            auto* S = reinterpret_cast<TSearch*>(Param);
            if (Wnd != S->Active) return TRUE;
            S->Found = true;
            // Returning FALSE ends the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&Search));
    return Search.Found;
}

// The instance must stay alive as long as a window still uses it as its procedure.
WNDPROC MakeMethodInstance(const TWndMethod& Method) {
    return MakeObjectInstance(Method);
}

void FreeMethodInstance(WNDPROC Instance) {
    if (Instance != nullptr) FreeObjectInstance(Instance);
}

void InitializeControlUtils() {
    try {
        if (!Screen) return;
        for (Integer Slot : {368, 370, 371})
            Screen->SetCursors(Slot, Screen->GetCursors(crMultiDrag));
        Screen->SetCursors(369, Screen->GetCursors(crDrag));
    } catch (...) {
        // Without its drag cursors the program still runs.
    }
}
