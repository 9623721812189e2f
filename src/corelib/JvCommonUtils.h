// Small stateless routines the controls, the picture classes and the
// settings store share: icons drawn at their stored size, text drawing that
// never rewrites the caller's string, zeroed memory blocks, byte comparison,
// hexadecimal and XOR text, word extraction, the key state and opening a
// document with its program.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/WinDefs.h"

#include <bitset>
#include <cstddef>

class TCanvas;
class TIcon;
class TStream;
class Variant;
struct TGUID;

// A set of 8-bit characters.
using TCharSet256 = std::bitset<256>;

// --- icons ---
void DrawIconNaturalSize(TCanvas* Canvas, TIcon* Icon, Integer X, Integer Y);
// An icon handle of the icon's stored size, owned by the caller; null when
// the icon holds no readable image.
HICON CreateNaturalSizeIcon(TIcon* Icon);
// Reads the image that suits the screen best from an icon file whose 6-byte
// header has been read (Stream stands after it, StartOffset bytes into the
// icon data). Bad data (directory, offsets, sizes or bitmap header that do
// not fit the bytes) gives no icon: false and Icon null. Raises
// EOutOfResources when the window system refuses.
bool ReadIconFromStream(TStream* Stream, HICON& Icon, Integer ImageCount, Integer StartOffset);
// The image of Count 16-byte directory entries that suits a screen of
// ScreenColors colours (0 for 24 bits, 1 for 32 bits and more).
Integer ChooseIconImage(const Byte* Entries, Integer Count, Word ScreenColors);
// The screen's colour count as the icon choice compares it.
Word ScreenIconColors();
HBITMAP StretchCopyBitmap(HBITMAP Source, Integer Width, Integer Height, bool Monochrome);
void GetIconHandleSize(HICON Icon, Integer& Width, Integer& Height);
HDC CreateMemoryDCForScreen();
Integer DibScanlineBytes(Integer Bits);
Integer DibPaletteColors(Word BitCount);
[[noreturn]] void RaiseOutOfResources();

// --- text and blits ---
// Never rewrite Text: DT_MODIFYSTRING is taken out of Format.
Integer DrawTextOnCanvas(TCanvas* Canvas, const AnsiString& Text, Integer Count, TRect& Rect, UINT Format);
Integer DrawTextOnDC(HDC DC, const AnsiString& Text, Integer Count, TRect& Rect, UINT Format);
// Passes Format unchanged.
Integer DrawTextOnCanvasPChar(TCanvas* Canvas, const char* Text, Integer Count, TRect& Rect, UINT Format);
BOOL CallBitBlt(HDC DestDC, Integer X, Integer Y, Integer Width, Integer Height, HDC SrcDC, Integer XSrc,
                Integer YSrc, DWORD Rop);

// --- memory ---
// Zeroed memory of Size bytes, null for Size <= 0; freed by FreeGlobalMemAndNil.
void* AllocZeroedGlobalMem(Integer Size);
void FreeGlobalMemAndNil(void*& P);
bool MemoryBlocksEqual(const void* P1, const void* P2, std::size_t Length);
inline void* OffsetPointer(void* P, std::ptrdiff_t Offset) {
    return static_cast<Byte*>(P) + Offset;
}
// Overlap-safe; the destination comes first.
void CopyMemoryBlock(void* Dest, const void* Source, std::size_t Count);

// --- hexadecimal and XOR text ---
// Two upper-case digits per byte.
AnsiString BytesToHexText(const void* Buffer, Integer Count);
// An odd-length Text reads as if it had a "0" in front; returns the bytes
// written (at most BufferSize). EConvertError for a pair that is not hexadecimal.
Integer HexTextToBytes(const AnsiString& Text, void* Buffer, Integer BufferSize);
// Source XOR the repeated Key, two lower-case digits per character.
AnsiString XorTextToHex(const AnsiString& Key, const AnsiString& Source);
// The inverse; an invalid pair reads as a blank, an odd last digit is ignored.
AnsiString XorHexToText(const AnsiString& Key, const AnsiString& Source);

// --- values, characters and words ---
bool VarIsOrdinalInteger(const Variant& Value);
bool CharInCharSet(char C, const TCharSet256& Set);
// 1-based position of the N-th word (runs of characters outside Delimiters), 0 when none.
Integer WordPositionInText(Integer N, const AnsiString& Text, const TCharSet256& Delimiters);
AnsiString ExtractWordFromText(Integer N, const AnsiString& Text, const TCharSet256& Delimiters);
TCharSet256 CharSetOf(const char* Chars);

// --- system ---
bool IsKeyDown(Integer VirtualKey);
bool OpenWithShell(const AnsiString& FileNameOrUrl);
bool OpenWithShellPChar(const char* FileName);
// Raises the last operating-system error when Value is false.
bool CheckWin32Success(bool Value);
bool IsSameGuid(const TGUID& G1, const TGUID& G2);
