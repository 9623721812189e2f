/*
 * Holds the clipboard of the process in one State record: a list of byte blocks by format plus a
 * bitmap of its own. Writers need OpenClipboard first and only mark State as changed;
 * CloseClipboard then tells the backend once, however many formats were set. Several readers first
 * call SyncFromDisplay, which swaps in another program's text when the backend reports a foreign
 * owner. Text is stored in both the ANSI and the UTF-16 form, so a reader can ask for either
 * without converting. Registered format names live apart from State and survive EmptyClipboard.
 */
#include "platform/win/Clipboard.h"

#include "platform/os/CodePage.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinInternal.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

struct TState {
    bool Open = false;
    bool Changed = false;
    // Means something only while Open is true, and may be null then too, since a null Owner can
    // open the clipboard.
    HWND OpenedBy = nullptr;
    // The window that last emptied the clipboard, not the last one that opened it; null once
    // foreign text has come in.
    HWND Owner = nullptr;
    std::vector<std::pair<UINT, std::vector<BYTE>>> Formats; // in the order set
    // Owned here: whoever replaces or clears it must call DeleteObject first. CF_BITMAP never has
    // its data in Formats through this field, so counting and enumerating add it separately.
    HBITMAP Bitmap = nullptr;
} State;

// Format names, kept apart so that units may register their formats while
// the program starts, before this file's objects are made.
struct TRegisteredFormats {
    std::map<std::string, UINT> Names;
    UINT Next = 0xC000;
};
// The static inside the function is built on the first call, which is what makes registering
// during start-up work whatever the order of initialisation.
TRegisteredFormats& Registered() {
    static TRegisteredFormats R;
    return R;
}

// The pointer goes stale as soon as Formats grows or is cleared, so use it before the next Put or
// SyncFromDisplay.
std::vector<BYTE>* Slot(UINT Format) {
    for (auto& [F, D] : State.Formats)
        if (F == Format) return &D;
    return nullptr;
}

// Replaces the data in place when the format is there already, so each format appears once and
// keeps its position in the enumeration.
void Put(UINT Format, std::vector<BYTE> Data) {
    if (std::vector<BYTE>* S = Slot(Format))
        *S = std::move(Data);
    else
        State.Formats.push_back({Format, std::move(Data)});
}

} // namespace

BOOL OpenClipboard(HWND Owner) {
    // The same owner may open again, but opens are not counted: a single CloseClipboard ends them
    // all.
    if (State.Open && State.OpenedBy != Owner) return FALSE;
    State.Open = true;
    State.OpenedBy = Owner;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!State.Open) return FALSE;
    State.Open = false;
    State.OpenedBy = nullptr;
    if (State.Changed) {
        // Cleared before the backend is called, with Open already false, so the state is settled
        // by the time the backend runs.
        State.Changed = false;
        GetWinBackend()->ClipboardChanged();
    }
    return TRUE;
}

namespace {
// Text between UTF-16 and the ANSI code page as it is now; a character the
// code page cannot hold becomes '?', as typed ones do.
AnsiString ToActiveCodePage(const WideString& W) {
    if (W.empty()) return {};
    const UINT Page = GetACP();
    const bool Utf8 = Page == CP_UTF8;
    // The UTF-8 page accepts neither this flag nor a default character; the system call fails if
    // given them, hence 0 and null there. On other pages the flag stops look-alike substitutions.
    const DWORD Flags = Utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* Default = Utf8 ? nullptr : "?";
    const int Size = static_cast<int>(W.size());
    const int Needed = WideCharToMultiByte(Page, Flags, W.data(), Size, nullptr, 0, Default, nullptr);
    // If the conversion fails outright the length is kept, with one '?' for each UTF-16 unit.
    if (Needed <= 0) return AnsiString(W.size(), '?');
    AnsiString Bytes(static_cast<std::size_t>(Needed), '\0');
    WideCharToMultiByte(Page, Flags, W.data(), Size, Bytes.data(), Needed, Default, nullptr);
    return Bytes;
}
WideString FromActiveCodePage(const AnsiString& A) {
    if (A.empty()) return {};
    const UINT Page = GetACP();
    const int Size = static_cast<int>(A.size());
    const int Needed = MultiByteToWideChar(Page, 0, A.data(), Size, nullptr, 0);
    if (Needed <= 0) return {};
    WideString W(static_cast<std::size_t>(Needed), u'\0');
    MultiByteToWideChar(Page, 0, A.data(), Size, W.data(), Needed);
    return W;
}

// When another program owns the display's clipboard, its text replaces
// what this process held.
void SyncFromDisplay() {
    TWinBackend* B = GetWinBackend();
    if (!B->ClipboardForeign()) return;
    State.Formats.clear();
    if (State.Bitmap) DeleteObject(State.Bitmap);
    State.Bitmap = nullptr;
    State.Owner = nullptr;
    WideString W;
    // When the other program offers no text the clipboard stays empty, because the old contents no
    // longer apply. Changed is left alone throughout: this data came from the display and is not
    // to be announced back to it.
    if (!B->FetchClipboardText(W)) return;
    // The text in the ANSI code page as it is now; the UTF-16 form keeps
    // what that code page cannot hold.
    const AnsiString Text = ToActiveCodePage(W);
    std::vector<BYTE> T(Text.begin(), Text.end());
    T.push_back(0);
    State.Formats.push_back({CF_TEXT, T});
    // One extra zero unit ends the text: two characters give (2 + 1) * 2 = 6 bytes.
    std::vector<BYTE> U((W.size() + 1) * 2, 0);
    for (size_t I = 0; I < W.size(); ++I) {
        U[2 * I] = static_cast<BYTE>(W[I] & 0xFF);
        U[2 * I + 1] = static_cast<BYTE>(W[I] >> 8);
    }
    State.Formats.push_back({CF_UNICODETEXT, U});
}
} // namespace

BOOL EmptyClipboard() {
    if (!State.Open) return FALSE;
    State.Formats.clear();
    if (State.Bitmap) DeleteObject(State.Bitmap);
    State.Bitmap = nullptr;
    State.Owner = State.OpenedBy;
    State.Changed = true;
    return TRUE;
}

HWND GetClipboardOwner() {
    return State.Owner;
}
HWND GetOpenClipboardWindow() {
    return State.Open ? State.OpenedBy : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT Format) {
    SyncFromDisplay();
    if (Format == CF_BITMAP) return State.Bitmap != nullptr;
    return Slot(Format) != nullptr;
}

int CountClipboardFormats() {
    SyncFromDisplay();
    return static_cast<int>(State.Formats.size()) + (State.Bitmap ? 1 : 0);
}

UINT EnumClipboardFormats(UINT Format) {
    // Only the start of a walk syncs, so the later steps go through the same list. With text and a
    // bitmap held, 0 gives the first text format, then the second, then CF_BITMAP, then 0.
    if (Format == 0) SyncFromDisplay();
    std::vector<UINT> All;
    for (auto& [F, D] : State.Formats)
        All.push_back(F);
    if (State.Bitmap) All.push_back(CF_BITMAP);
    if (Format == 0) return All.empty() ? 0 : All.front();
    auto It = std::find(All.begin(), All.end(), Format);
    return (It == All.end() || It + 1 == All.end()) ? 0 : *(It + 1);
}

UINT RegisterClipboardFormatA(LPCSTR Name) {
    if (!Name || !*Name) return 0;
    // Names differing only in case share one id, and registering a name again returns the id it
    // already has.
    std::string Key = LowerCase(Name);
    TRegisteredFormats& R = Registered();
    auto It = R.Names.find(Key);
    if (It != R.Names.end()) return It->second;
    return R.Names[Key] = R.Next++;
}

int GetClipboardFormatNameA(UINT Format, LPSTR Buffer, int MaxCount) {
    if (!Buffer || MaxCount <= 0) return 0;
    for (auto& [Name, F] : Registered().Names)
        if (F == Format) {
            // One byte is kept for the zero: with MaxCount 4 a ten-character name yields 3
            // characters and the result 3.
            int N = std::min<int>(MaxCount - 1, static_cast<int>(Name.size()));
            std::memcpy(Buffer, Name.data(), N);
            Buffer[N] = 0;
            return N;
        }
    return 0;
}

BOOL SetClipboardBytes(UINT Format, const void* Data, std::size_t Size) {
    if (!State.Open || Format == 0 || (Size && !Data)) return FALSE;
    const BYTE* P = static_cast<const BYTE*>(Data);
    Put(Format, std::vector<BYTE>(P, P + Size));
    State.Changed = true;
    if (Format == CF_TEXT) {
        std::size_t Len = 0;
        // Stops at the first zero or at Size, so text without a terminator is not read past its
        // end. "abc" with its zero gives Len 3 and a UTF-16 block of 8 bytes.
        while (Len < Size && P[Len])
            ++Len;
        WideString W = FromActiveCodePage(AnsiString(reinterpret_cast<const char*>(P), Len));
        std::vector<BYTE> U((W.size() + 1) * 2, 0);
        std::memcpy(U.data(), W.data(), W.size() * 2);
        Put(CF_UNICODETEXT, std::move(U));
    } else if (Format == CF_UNICODETEXT) {
        WideString W;
        // The bound I + 1 < Size skips an odd last byte: of 5 bytes only the pairs at 0 and 2 are
        // read.
        for (std::size_t I = 0; I + 1 < Size; I += 2) {
            char16_t C = static_cast<char16_t>(P[I] | (P[I + 1] << 8));
            if (!C) break;
            W.push_back(C);
        }
        AnsiString A = ToActiveCodePage(W);
        std::vector<BYTE> T(A.begin(), A.end());
        T.push_back(0);
        Put(CF_TEXT, std::move(T));
    }
    return TRUE;
}

BOOL GetClipboardBytes(UINT Format, std::vector<BYTE>& Data) {
    SyncFromDisplay();
    std::vector<BYTE>* S = Slot(Format);
    if (!S) return FALSE;
    Data = *S;
    return TRUE;
}

BOOL SetClipboardText(const AnsiString& Text) {
    // The added 1 stores the terminating zero that CF_TEXT data carries.
    return SetClipboardBytes(CF_TEXT, Text.c_str(), Text.size() + 1);
}

BOOL GetClipboardText(AnsiString& Text) {
    SyncFromDisplay();
    std::vector<BYTE>* S = Slot(CF_TEXT);
    if (!S) return FALSE;
    std::size_t Len = 0;
    while (Len < S->size() && (*S)[Len])
        ++Len;
    Text.assign(reinterpret_cast<const char*>(S->data()), Len);
    return TRUE;
}

BOOL SetClipboardBitmap(HBITMAP Bitmap) {
    if (!State.Open) return FALSE;
    // Copied before the old bitmap is deleted, so a failed copy leaves the clipboard as it was.
    // The caller keeps its own bitmap.
    HBITMAP Copy = GdiCopyBitmap(Bitmap);
    if (!Copy) return FALSE;
    if (State.Bitmap) DeleteObject(State.Bitmap);
    State.Bitmap = Copy;
    State.Changed = true;
    return TRUE;
}

HBITMAP GetClipboardBitmap() {
    return State.Bitmap ? GdiCopyBitmap(State.Bitmap) : nullptr;
}
