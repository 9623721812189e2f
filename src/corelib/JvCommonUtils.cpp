/*
 * Thin wrappers over Windows drawing, shell and keyboard calls, together with plain routines for
 * memory blocks, hexadecimal text and words in a string. The routines keep no state between calls.
 * Several come in pairs that must stay in step: the zeroed allocation and its release, the two XOR
 * conversions, and the word search that the word extraction builds on.
 */
#include "corelib/JvCommonUtils.h"

#include "corelib/JclErrors.h"
#include "platform/os/Shell.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <cstdlib>
#include <cstring>

// Rect goes on by reference because DrawText writes the measured size into it under DT_CALCRECT.
Integer DrawTextOnCanvas(TCanvas* Canvas, const AnsiString& Text, Integer Count, TRect& Rect, UINT Format) {
    return DrawTextOnCanvasPChar(Canvas, Text.c_str(), Count, Rect, Format & ~DT_MODIFYSTRING);
}

Integer DrawTextOnDC(HDC DC, const AnsiString& Text, Integer Count, TRect& Rect, UINT Format) {
    return DrawTextA(DC, Text.c_str(), Count, &Rect, Format & ~DT_MODIFYSTRING);
}

Integer DrawTextOnCanvasPChar(TCanvas* Canvas, const char* Text, Integer Count, TRect& Rect, UINT Format) {
    return DrawTextA(Canvas->GetHandle(), Text, Count, &Rect, Format);
}

BOOL CallBitBlt(HDC DestDC, Integer X, Integer Y, Integer Width, Integer Height, HDC SrcDC, Integer XSrc,
                Integer YSrc, DWORD Rop) {
    return BitBlt(DestDC, X, Y, Width, Height, SrcDC, XSrc, YSrc, Rop);
}

// The block comes from calloc, so it has to go back through free, as FreeGlobalMemAndNil does.
void* AllocZeroedGlobalMem(Integer Size) {
    if (Size <= 0) return nullptr;
    return std::calloc(static_cast<std::size_t>(Size), 1);
}

void FreeGlobalMemAndNil(void*& P) {
    if (!P) return;
    std::free(P);
    // Clearing the caller's pointer turns a second call into a no-op.
    P = nullptr;
}

// Compares four bytes at a time, then the rest: 10 bytes are two words and two single bytes. A
// Length of 0 reads nothing and gives true.
bool MemoryBlocksEqual(const void* P1, const void* P2, std::size_t Length) {
    const Byte* A = static_cast<const Byte*>(P1);
    const Byte* B = static_cast<const Byte*>(P2);
    std::size_t Words = Length / 4;
    for (std::size_t I = 0; I < Words; ++I, A += 4, B += 4) {
        std::uint32_t X, Y;
        // Copied through memcpy because the blocks may start at unaligned addresses.
        std::memcpy(&X, A, 4);
        std::memcpy(&Y, B, 4);
        if (X != Y) return false;
    }
    for (std::size_t I = 0; I < Length % 4; ++I)
        if (A[I] != B[I]) return false;
    return true;
}

void CopyMemoryBlock(void* Dest, const void* Source, std::size_t Count) {
    // With a Count of 0 neither pointer is used.
    if (Count) std::memmove(Dest, Source, Count);
}

AnsiString BytesToHexText(const void* Buffer, Integer Count) {
    static const char Digits[] = "0123456789ABCDEF";
    AnsiString R;
    const Byte* P = static_cast<const Byte*>(Buffer);
    for (Integer I = 0; I < Count; ++I) {
        R += Digits[P[I] >> 4];
        R += Digits[P[I] & 15];
    }
    return R;
}

Integer HexTextToBytes(const AnsiString& Text, void* Buffer, Integer BufferSize) {
    // "ABC" becomes "0ABC" and gives the bytes 0A and BC.
    AnsiString Hex = Text.size() % 2 ? "0" + Text : Text;
    // Pairs beyond BufferSize are dropped without being checked. A negative BufferSize skips the
    // loop and returns 0.
    Integer Count = std::min<Integer>(BufferSize, static_cast<Integer>(Hex.size() / 2));
    Byte* Out = static_cast<Byte*>(Buffer);
    // The "$" prefix makes StrToInt read hexadecimal. Bytes before a bad pair are already in
    // Buffer when it raises.
    for (Integer I = 0; I < Count; ++I)
        Out[I] = static_cast<Byte>(StrToInt("$" + Hex.substr(2 * I, 2)));
    return std::max<Integer>(Count, 0);
}

AnsiString XorTextToHex(const AnsiString& Key, const AnsiString& Source) {
    static const char Digits[] = "0123456789abcdef";
    AnsiString R;
    for (std::size_t I = 0; I < Source.size(); ++I) {
        Byte C = static_cast<Byte>(Source[I]);
        // The key repeats by position: "A" (0x41) under the key "a" (0x61) gives "20". An empty
        // key leaves plain hexadecimal, and also keeps the modulo from dividing by zero.
        if (!Key.empty()) C ^= static_cast<Byte>(Key[I % Key.size()]);
        R += Digits[C >> 4];
        R += Digits[C & 15];
    }
    return R;
}

AnsiString XorHexToText(const AnsiString& Key, const AnsiString& Source) {
    AnsiString R;
    for (std::size_t I = 0; I < Source.size() / 2; ++I) {
        Integer V = 0;
        // The blank replaces a bad pair before the key is applied, so with a key the result is the
        // blank XORed with the key character. Later characters still line up with the key.
        Byte B = TryStrToInt("$" + Source.substr(2 * I, 2), V) ? static_cast<Byte>(V) : Byte(' ');
        if (!Key.empty()) B ^= static_cast<Byte>(Key[I % Key.size()]);
        R += static_cast<char>(B);
    }
    return R;
}

bool VarIsOrdinalInteger(const Variant& Value) {
    switch (VarType(Value)) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
        return true;
    // Every other type code ends here, varBoolean included.
    default:
        return false;
    }
}

bool CharInCharSet(char C, const TCharSet256& Set) {
    // The cast keeps characters from 0x80 up in 128 to 255; a negative char would become a huge
    // index and make test throw.
    return Set.test(static_cast<Byte>(C));
}

// The zero character ends the list, so it can't become a member.
TCharSet256 CharSetOf(const char* Chars) {
    TCharSet256 Set;
    for (; *Chars; ++Chars)
        Set.set(static_cast<Byte>(*Chars));
    return Set;
}

// Skips delimiters, counts the word that starts there, then skips the word. With "," as delimiter,
// the second word of "ab,,cd" is at 5. An N below 1 never matches the count and gives 0.
Integer WordPositionInText(Integer N, const AnsiString& Text, const TCharSet256& Delimiters) {
    Integer Count = 0;
    std::size_t I = 0;
    while (I < Text.size()) {
        while (I < Text.size() && CharInCharSet(Text[I], Delimiters))
            ++I;
        if (I >= Text.size()) break;
        if (++Count == N) return static_cast<Integer>(I) + 1;
        while (I < Text.size() && !CharInCharSet(Text[I], Delimiters))
            ++I;
    }
    return 0;
}

AnsiString ExtractWordFromText(Integer N, const AnsiString& Text, const TCharSet256& Delimiters) {
    Integer P = WordPositionInText(N, Text, Delimiters);
    if (P == 0) return AnsiString();
    // Back from the 1-based position to a string index.
    std::size_t End = P - 1;
    while (End < Text.size() && !CharInCharSet(Text[End], Delimiters))
        ++End;
    return Text.substr(P - 1, End - (P - 1));
}

bool IsKeyDown(Integer VirtualKey) {
    // The high bit of the 16-bit state means the key is down, which makes the value negative; the
    // toggle bit has no effect on the sign.
    return GetKeyState(VirtualKey) < 0;
}

bool OpenWithShell(const AnsiString& FileNameOrUrl) {
    return OpenWithShellPChar(FileNameOrUrl.c_str());
}

bool OpenWithShellPChar(const char* FileName) {
    auto Result = reinterpret_cast<std::uintptr_t>(
        ShellExecuteA(nullptr, "open", FileName, nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success by a value above 32; lower ones are error codes.
    return Result > 32;
}

bool CheckWin32Success(bool Value) {
    // Call this right after the system call being checked, before another one replaces the last
    // error.
    if (!Value) RaiseLastOSError();
    return Value;
}

bool IsSameGuid(const TGUID& G1, const TGUID& G2) {
    return IsEqualGUID(G1, G2);
}
