// Input state: the key states, translation of keys into characters, mouse
// tracking and the cursor.
#include "platform/win/Windows.h"

#include "platform/os/CodePage.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/KeyText.h"
#include "platform/win/WinInternal.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>

using namespace WinImpl;

BYTE WinImpl::KeyState[256] = {};
BYTE WinImpl::AsyncKeyState[256] = {};
TPoint WinImpl::CursorPos{0, 0};
TClickState WinImpl::LastClick;
HWND WinImpl::TrackLeaveWnd = nullptr;

namespace {
HCURSOR CurrentCursor = nullptr;
int CursorCount = 0;
} // namespace

namespace {
// The character a key gives on the US layout, for keys that come without
// the text a layout typed (injected ones); 0 for none.
char CharForKey(WORD Vk, bool Shift, bool Ctrl, bool Caps) {
    if (Vk >= 'A' && Vk <= 'Z') {
        if (Ctrl) return static_cast<char>(Vk - 'A' + 1);
        bool Upper = Shift != Caps;
        return static_cast<char>(Upper ? Vk : Vk + 32);
    }
    if (Ctrl) return 0;
    if (Vk >= '0' && Vk <= '9') return Shift ? ")!@#$%^&*("[Vk - '0'] : static_cast<char>(Vk);
    if (Vk >= VK_NUMPAD0 && Vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + Vk - VK_NUMPAD0);
    // The punctuation keys: the plain and the shifted character.
    struct TPunctKey {
        WORD Vk;
        char Plain, Shifted;
    };
    static const TPunctKey PunctKeys[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'},
                                          {0xBD, '-', '_'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
                                          {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'},
                                          {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
    for (const TPunctKey& K : PunctKeys)
        if (K.Vk == Vk) return Shift ? K.Shifted : K.Plain;
    switch (Vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    case VK_ESCAPE:
        return 27;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    default:
        return 0;
    }
}
} // namespace

namespace {
// Texts of key presses not translated yet, oldest first. A key message is
// taken out of the queue before it is translated; one taken out and never
// translated (a shortcut took it) leaves its text behind, which goes when a
// later key message is taken out. The list so holds the texts of the keys
// still waiting and at most one more: a key typed ahead keeps its text
// however many wait.
struct TKeyText {
    std::uint32_t Ticket;
    WideString Text;
};
std::deque<TKeyText> KeyTexts;
std::uint32_t LastTicket = 0;
TLackingTextHandler LackingTextHandler;

std::uint32_t TicketOf(LPARAM L) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(L) >> 32);
}

// Tickets run round: A was handed out before B.
bool Before(std::uint32_t A, std::uint32_t B) {
    return static_cast<std::int32_t>(A - B) < 0;
}

void DropTextsBefore(std::uint32_t Ticket) {
    while (!KeyTexts.empty() && Before(KeyTexts.front().Ticket, Ticket))
        KeyTexts.pop_front();
}

// The text kept for a ticket, taken out with every older one; false when it
// is gone (translated already). Newer texts stay: their keys still wait.
bool TakeKeyText(std::uint32_t Ticket, WideString& Text) {
    DropTextsBefore(Ticket);
    if (KeyTexts.empty() || KeyTexts.front().Ticket != Ticket) return false;
    Text = std::move(KeyTexts.front().Text);
    KeyTexts.pop_front();
    return true;
}
} // namespace

LPARAM WinImpl::KeepKeyText(const WideString& Text) {
    if (++LastTicket == 0) ++LastTicket;
    KeyTexts.push_back({LastTicket, Text});
    return static_cast<LPARAM>(static_cast<std::uint64_t>(LastTicket) << 32);
}

void WinImpl::KeyMessageTaken(LPARAM KeyData) {
    if (const std::uint32_t Ticket = TicketOf(KeyData)) DropTextsBefore(Ticket);
}

TLackingTextHandler SetLackingTextHandler(TLackingTextHandler Handler) {
    return std::exchange(LackingTextHandler, std::move(Handler));
}

std::size_t WaitingKeyTexts() {
    return KeyTexts.size();
}

void SetLastKeyTicket(std::uint32_t Ticket) {
    KeyTexts.clear();
    LastTicket = Ticket;
}

BOOL TranslateMessage(const MSG* Msg) {
    if (!Msg || (Msg->message != WM_KEYDOWN && Msg->message != WM_SYSKEYDOWN)) return FALSE;
    bool Shift = KeyState[VK_SHIFT] & 0x80, Ctrl = KeyState[VK_CONTROL] & 0x80,
         Caps = KeyState[VK_CAPITAL] & 1;
    if (Msg->message == WM_SYSKEYDOWN) Ctrl = false;
    const WORD Vk = static_cast<WORD>(Msg->wParam);
    AnsiString Chars;
    WideString Lacking;
    if (const std::uint32_t Ticket = TicketOf(Msg->lParam)) {
        // A key from the display: the characters its layout typed, in the
        // ANSI code page as it is now.
        WideString Text;
        if (TakeKeyText(Ticket, Text)) {
            Chars = KeyMessageChars(Vk, Text, Ctrl, GetACP());
            if (LackingTextHandler) Lacking = KeyTextLacking(Vk, Text, Ctrl, GetACP());
        }
    } else if (char C = CharForKey(Vk, Shift, Ctrl, Caps)) {
        Chars.assign(1, C);
    }
    if (Chars.empty()) return FALSE;
    const LPARAM KeyData = static_cast<LPARAM>(static_cast<DWORD>(Msg->lParam));
    for (char C : Chars)
        PostInternal(MakeMsg(Msg->hwnd, Msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR,
                             static_cast<unsigned char>(C), KeyData));
    // After the characters: what the handler does comes after their typing.
    if (!Lacking.empty() && LackingTextHandler) {
        const TLackingTextHandler Handler = LackingTextHandler;
        Handler(Lacking);
    }
    return TRUE;
}

// ------------------------------------------------------------------ input
SHORT GetKeyState(int Vk) {
    if (Vk < 0 || Vk > 255) return 0;
    BYTE S = KeyState[Vk];
    if (Vk == VK_SHIFT || Vk == VK_CONTROL || Vk == VK_MENU) {
        int L = Vk == VK_SHIFT ? VK_LSHIFT : Vk == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        S |= KeyState[L] | KeyState[L + 1];
    }
    return static_cast<SHORT>(((S & 0x80) ? 0x8000 : 0) | (S & 1));
}

SHORT GetAsyncKeyState(int Vk) {
    if (Vk < 0 || Vk > 255) return 0;
    return static_cast<SHORT>((AsyncKeyState[Vk] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* State) {
    if (!State) return FALSE;
    std::memcpy(State, KeyState, 256);
    return TRUE;
}

BOOL SetKeyboardState(const BYTE* State) {
    if (!State) return FALSE;
    std::memcpy(KeyState, State, 256);
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* Track) {
    if (!Track || Track->cbSize != sizeof(TRACKMOUSEEVENT)) return FALSE;
    if (Track->dwFlags & TME_CANCEL) {
        if (TrackLeaveWnd == Track->hwndTrack) TrackLeaveWnd = nullptr;
        return TRUE;
    }
    if (!IsWindow(Track->hwndTrack)) return FALSE;
    if (Track->dwFlags & TME_LEAVE) {
        // Tracking a window the mouse is not over ends at once.
        if (WindowFromPoint(CursorPos) != Track->hwndTrack) {
            PostMessageA(Track->hwndTrack, WM_MOUSELEAVE, 0, 0);
            return TRUE;
        }
        TrackLeaveWnd = Track->hwndTrack;
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT P) {
    if (!P) return FALSE;
    // The position of the last input is the pointer's only while the pointer
    // is over one of the program's windows; elsewhere the display is asked.
    TPoint Shown;
    *P = Backend()->PointerPosition(Shown) ? Shown : CursorPos;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y) {
    InjectMouseMove(X, Y);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR Cursor) {
    if (Cursor != CurrentCursor) Backend()->CursorChanged(Cursor);
    return std::exchange(CurrentCursor, Cursor);
}
HCURSOR GetCursor() {
    return CurrentCursor;
}
HCURSOR LoadCursorA(HINSTANCE, HCURSOR Name) {
    return Name;
}
int ShowCursor(BOOL Show) {
    return Show ? ++CursorCount : --CursorCount;
}
