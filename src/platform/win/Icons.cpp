// Icons and cursors: a monochrome AND mask and a colour XOR image, drawn as
// destination = (destination AND mask) XOR colour.
#include "platform/win/Gdi.h"

#include "platform/win/WinInternal.h"

#include <cstdint>
#include <map>

namespace {

// The bitmaps are plain handles without a destructor: copying a TIcon shares them, and only
// DestroyIcon frees them.
struct TIcon {
    BOOL IsIcon = TRUE;
    DWORD HotX = 0, HotY = 0;
    HBITMAP Mask = nullptr;  // owned copy
    HBITMAP Color = nullptr; // owned copy (null: the mask holds both halves)
    int Width = 0, Height = 0;
    bool Shared = false; // a stock icon: never destroyed
};

// Pointers into the map stay valid while other icons come and go, until their own entry is erased.
std::map<std::uintptr_t, TIcon>& Icons() {
    static std::map<std::uintptr_t, TIcon> I;
    return I;
}
// Handles run 0x50000, 0x50004 and so on and are not given out again, so the handle of a destroyed
// icon is not found.
std::uintptr_t NextIcon = 0x50000;

TIcon* Find(HICON Icon) {
    auto It = Icons().find(reinterpret_cast<std::uintptr_t>(Icon));
    return It == Icons().end() ? nullptr : &It->second;
}

} // namespace

// A bitmap of one bit per pixel stays monochrome, which a mask needs; every other depth becomes a
// compatible bitmap. The caller owns the copy and must delete it.
HBITMAP GdiCopyBitmap(HBITMAP Source) {
    BITMAP BM{};
    if (!Source || !GetObject(Source, sizeof(BM), &BM)) return nullptr;
    HBITMAP Copy = BM.bmBitsPixel == 1 ? CreateBitmap(BM.bmWidth, BM.bmHeight, 1, 1, nullptr)
                                       : CreateCompatibleBitmap(nullptr, BM.bmWidth, BM.bmHeight);
    HDC S = CreateCompatibleDC(nullptr), D = CreateCompatibleDC(nullptr);
    HGDIOBJ OS = SelectObject(S, Source), OD = SelectObject(D, Copy);
    BitBlt(D, 0, 0, BM.bmWidth, BM.bmHeight, S, 0, 0, SRCCOPY);
    // Both bitmaps must leave their DCs before those are deleted, so that the caller can select or
    // delete them.
    SelectObject(S, OS);
    SelectObject(D, OD);
    DeleteDC(S);
    DeleteDC(D);
    return Copy;
}

// Copies the bitmaps, so the caller keeps its own and may delete them at once. A mask is required,
// a colour bitmap is not.
HICON CreateIconIndirect(const ICONINFO* Info) {
    if (!Info || !Info->hbmMask) return nullptr;
    BITMAP BM{};
    if (!GetObject(Info->hbmMask, sizeof(BM), &BM)) return nullptr;
    TIcon I;
    I.IsIcon = Info->fIcon;
    I.HotX = Info->fIcon ? static_cast<DWORD>(BM.bmWidth / 2) : Info->xHotspot;
    I.HotY = Info->fIcon ? static_cast<DWORD>(BM.bmHeight / 2) : Info->yHotspot;
    I.Mask = GdiCopyBitmap(Info->hbmMask);
    I.Color = Info->hbmColor ? GdiCopyBitmap(Info->hbmColor) : nullptr;
    I.Width = BM.bmWidth;
    // Without a colour bitmap the mask holds the AND half above the XOR half: a mask 32 wide and
    // 64 high makes an icon of height 32.
    I.Height = Info->hbmColor ? BM.bmHeight : BM.bmHeight / 2;
    std::uintptr_t H = NextIcon;
    NextIcon += 4;
    Icons()[H] = I;
    return reinterpret_cast<HICON>(H);
}

// Hands out fresh copies of the bitmaps, which the caller must delete.
BOOL GetIconInfo(HICON Icon, ICONINFO* Info) {
    TIcon* I = Find(Icon);
    if (!I || !Info) return FALSE;
    Info->fIcon = I->IsIcon;
    Info->xHotspot = I->HotX;
    Info->yHotspot = I->HotY;
    Info->hbmMask = GdiCopyBitmap(I->Mask);
    Info->hbmColor = I->Color ? GdiCopyBitmap(I->Color) : nullptr;
    return TRUE;
}

// The new entry gets its own bitmaps and is not marked Shared, so a copy of a stock icon can be
// destroyed.
HICON CopyIcon(HICON Icon) {
    TIcon* I = Find(Icon);
    if (!I) return nullptr;
    ICONINFO Info{I->IsIcon, I->HotX, I->HotY, I->Mask, I->Color};
    return CreateIconIndirect(&Info);
}

BOOL DestroyIcon(HICON Icon) {
    TIcon* I = Find(Icon);
    if (!I) return FALSE;
    // Reports success but keeps the icon, since LoadIconA gives the same handle to all its
    // callers.
    if (I->Shared) return TRUE;
    DeleteObject(I->Mask);
    if (I->Color) DeleteObject(I->Color);
    Icons().erase(reinterpret_cast<std::uintptr_t>(Icon));
    return TRUE;
}

// Draws in two passes over the destination: the mask clears the icon's shape to black, then the
// image is combined by XOR, so black image pixels outside the shape leave the ground as it was.
BOOL DrawIconEx(HDC DC, int X, int Y, HICON Icon, int Width, int Height, UINT, HBRUSH Flicker, UINT Flags) {
    TIcon* I = Find(Icon);
    if (!I || !GdiDC(DC)) return FALSE;
    // A size of 0 means 32 with DI_DEFAULTSIZE, else the icon's own size.
    if (Width == 0) Width = (Flags & DI_DEFAULTSIZE) ? 32 : I->Width;
    if (Height == 0) Height = (Flags & DI_DEFAULTSIZE) ? 32 : I->Height;
    // With neither DI_MASK nor DI_IMAGE given, both are drawn.
    if (!(Flags & DI_NORMAL)) Flags |= DI_NORMAL;
    if (Flicker) {
        TRect R{X, Y, X + Width, Y + Height};
        FillRect(DC, &R, Flicker);
    }
    HDC Src = CreateCompatibleDC(DC);
    // A monochrome source takes the destination's text colour for its 0 bits and the background
    // colour for its 1 bits. Black and white make the AND clear or keep each pixel; other colours
    // would tint it. The caller's colours are put back at the end.
    COLORREF OldText = SetTextColor(DC, RGB(0, 0, 0)), OldBk = SetBkColor(DC, RGB(255, 255, 255));
    HGDIOBJ Old = SelectObject(Src, I->Mask);
    if (Flags & DI_MASK) StretchBlt(DC, X, Y, Width, Height, Src, 0, 0, I->Width, I->Height, SRCAND);
    if (Flags & DI_IMAGE) {
        if (I->Color) {
            SelectObject(Src, I->Color);
            // With no mask pass before it the image is copied outright, since XOR would mix it
            // with the ground.
            StretchBlt(DC, X, Y, Width, Height, Src, 0, 0, I->Width, I->Height,
                       (Flags & DI_MASK) ? SRCINVERT : SRCCOPY);
        } else {
            // The XOR half starts at row I->Height of the mask, just below the AND half.
            StretchBlt(DC, X, Y, Width, Height, Src, 0, I->Height, I->Width, I->Height, SRCINVERT);
        }
    }
    SelectObject(Src, Old);
    DeleteDC(Src);
    SetTextColor(DC, OldText);
    SetBkColor(DC, OldBk);
    return TRUE;
}

BOOL DrawIcon(HDC DC, int X, int Y, HICON Icon) {
    return DrawIconEx(DC, X, Y, Icon, 0, 0, 0, nullptr, DI_NORMAL);
}

namespace {

// The stock application icon: a window with a dark frame, a title bar and a
// white client area on a transparent ground.
HICON MakeApplicationIcon() {
    constexpr int Size = 32;
    // Right and bottom edges are exclusive: the window covers 28 by 24 pixels, and title and
    // client together leave one pixel of frame on each side.
    const TRect Window{2, 4, 30, 28}, Title{3, 5, 29, 10}, Client{3, 10, 29, 27};
    HBITMAP Mask = CreateBitmap(Size, Size, 1, 1, nullptr);
    HBITMAP Color = CreateCompatibleBitmap(nullptr, Size, Size);
    HDC DC = CreateCompatibleDC(nullptr);
    const TRect All{0, 0, Size, Size};
    auto Fill = [DC](const TRect& R, COLORREF C) {
        HBRUSH B = CreateSolidBrush(C);
        FillRect(DC, &R, B);
        DeleteObject(B);
    };
    // The mask: 1 where the ground shows through.
    HGDIOBJ Old = SelectObject(DC, Mask);
    Fill(All, RGB(255, 255, 255));
    Fill(Window, RGB(0, 0, 0));
    // The colours: black where the ground shows, so that it stays as it is.
    SelectObject(DC, Color);
    Fill(All, RGB(0, 0, 0));
    Fill(Window, RGB(64, 64, 64));
    Fill(Title, RGB(0, 0, 128));
    Fill(Client, RGB(255, 255, 255));
    SelectObject(DC, Old);
    DeleteDC(DC);
    // The hot spot given here is ignored for an icon; CreateIconIndirect puts it at the centre,
    // (16, 16).
    ICONINFO Info{TRUE, 0, 0, Mask, Color};
    HICON Icon = CreateIconIndirect(&Info);
    // The icon holds its own copies by now.
    DeleteObject(Mask);
    DeleteObject(Color);
    if (TIcon* I = Find(Icon)) I->Shared = true;
    return Icon;
}

} // namespace

// Name is a resource number in a pointer's place, compared but never read as a string. Both
// accepted numbers yield the same icon, made on first use and kept.
HICON LoadIconA(HINSTANCE Instance, LPCSTR Name) {
    const auto Id = reinterpret_cast<std::uintptr_t>(Name);
    if (Instance || (Id != IDI_APPLICATION && Id != IDI_WINLOGO)) return nullptr;
    static HICON Application = nullptr;
    if (!Find(Application)) Application = MakeApplicationIcon();
    return Application;
}
