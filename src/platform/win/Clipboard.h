// The clipboard: formats with their data as bytes (text in CF_TEXT is 8-bit
// with a terminating zero, CF_UNICODETEXT UTF-16 with one) and bitmaps
// (CF_BITMAP, kept as a copy). Setting CF_TEXT also offers CF_UNICODETEXT
// and the reverse, as the system converts between them. In-process for the
// headless backend.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/WindowDefs.h"

#include <vector>

BOOL OpenClipboard(HWND Owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();
BOOL IsClipboardFormatAvailable(UINT Format);
int CountClipboardFormats();
UINT EnumClipboardFormats(UINT Format);
UINT RegisterClipboardFormatA(LPCSTR Name);
inline UINT RegisterClipboardFormat(LPCSTR Name) {
    return RegisterClipboardFormatA(Name);
}
int GetClipboardFormatNameA(UINT Format, LPSTR Buffer, int MaxCount);

// Requires: the clipboard is open (OpenClipboard), except for the getters.
BOOL SetClipboardBytes(UINT Format, const void* Data, std::size_t Size);
BOOL GetClipboardBytes(UINT Format, std::vector<BYTE>& Data);
BOOL SetClipboardText(const AnsiString& Text);
BOOL GetClipboardText(AnsiString& Text);
BOOL SetClipboardBitmap(HBITMAP Bitmap);
// A new bitmap the caller deletes; null when there is none.
HBITMAP GetClipboardBitmap();
