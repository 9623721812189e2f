/*
 * Routes each notification-icon call to the display's tray or to an in-memory test tray. The
 * choice is made explicitly or settled by the first call, and then holds until UseDisplayTray or
 * UseTestTray changes it. The test tray keeps its icons in one list, shared by those calls and the
 * TestTray functions, and refuses calls until TestTrayStart has run.
 */
#include "platform/win/SystemTray.h"

#include "platform/win/Backend.h"
#include "platform/win/SystemTrayX11.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstring>

namespace {

struct TTray {
    bool Running = false;
    std::vector<TTrayIconState> Icons;
};

TTray& Tray() {
    static TTray T;
    return T;
}

std::vector<TTrayIconState>::iterator FindIcon(HWND Wnd, UINT Id) {
    auto& I = Tray().Icons;
    return std::find_if(I.begin(), I.end(),
                        [&](const TTrayIconState& S) { return S.Wnd == Wnd && S.Id == Id; });
}

// Copies just the fields whose flag is set, so a NIM_MODIFY with NIF_TIP alone keeps the icon and
// the callback. strnlen bounds a tip that fills all 128 bytes without a terminator.
void Take(TTrayIconState& S, const NOTIFYICONDATAA& D) {
    if (D.uFlags & NIF_MESSAGE) S.CallbackMessage = D.uCallbackMessage;
    if (D.uFlags & NIF_ICON) S.Icon = D.hIcon;
    if (D.uFlags & NIF_TIP) S.Tip = AnsiString(D.szTip, strnlen(D.szTip, sizeof(D.szTip)));
}

} // namespace

namespace {
enum TTrayChoice { tcUnchosen, tcTest, tcDisplay };
TTrayChoice Choice = tcUnchosen;
} // namespace

bool UseDisplayTray(const char* DisplayName) {
    if (!DisplayTrayOpen(DisplayName)) return false;
    Choice = tcDisplay;
    return true;
}

void UseTestTray() {
    DisplayTrayClose();
    Choice = tcTest;
}

BOOL Shell_NotifyIconA(DWORD Message, NOTIFYICONDATAA* Data) {
    if (Choice == tcUnchosen) {
        // A successful UseDisplayTray sets Choice itself; off X11, or when the display cannot be
        // opened, the test tray is settled on for later calls too.
        if (!(IsX11Backend() && UseDisplayTray(nullptr))) Choice = tcTest;
    }
    if (Choice == tcDisplay) return DisplayTrayNotify(Message, Data);
    TTray& T = Tray();
    if (!T.Running || !Data) return FALSE;
    auto It = FindIcon(Data->hWnd, Data->uID);
    switch (Message) {
    case NIM_ADD: {
        if (It != T.Icons.end()) return FALSE;
        TTrayIconState S;
        S.Wnd = Data->hWnd;
        S.Id = Data->uID;
        Take(S, *Data);
        T.Icons.push_back(S);
        return TRUE;
    }
    case NIM_MODIFY:
        if (It == T.Icons.end()) return FALSE;
        Take(*It, *Data);
        return TRUE;
    case NIM_DELETE:
        if (It == T.Icons.end()) return FALSE;
        T.Icons.erase(It);
        return TRUE;
    case NIM_SETVERSION:
        if (It == T.Icons.end()) return FALSE;
        It->Version = Data->uVersion;
        return TRUE;
    case NIM_SETFOCUS:
        return It != T.Icons.end();
    default:
        return FALSE;
    }
}

void TestTrayStart() {
    TTray& T = Tray();
    T.Icons.clear();
    // Set before the broadcast, since programs answer it with NIM_ADD, which a stopped tray
    // refuses.
    T.Running = true;
    PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
}

void TestTrayStop() {
    Tray().Icons.clear();
    Tray().Running = false;
}

bool TestTrayRunning() {
    return Tray().Running;
}

// Returns a copy, so later changes to the tray do not reach it.
std::vector<TTrayIconState> TestTrayIcons() {
    return Tray().Icons;
}

bool TestTrayNotify(HWND Wnd, UINT Id, UINT Notification) {
    auto It = FindIcon(Wnd, Id);
    if (!Tray().Running || It == Tray().Icons.end()) return false;
    // The result is also false when the post itself fails.
    return PostMessageA(Wnd, It->CallbackMessage, Id, Notification) != FALSE;
}
