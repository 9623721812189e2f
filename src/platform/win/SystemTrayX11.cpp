#include "platform/win/SystemTrayX11.h"

#include "platform/rtl/Unicode.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"
#include "platform/win/Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int IconSize = 24;
constexpr long SYSTEM_TRAY_REQUEST_DOCK = 0;
constexpr long XEMBED_MAPPED = 1;
// How long the pointer rests on an icon before its tip shows (ms), and the
// tip's distance below the pointer, so that it never lies under it.
constexpr UINT TipPause = 500;
constexpr int TipBelowPointer = 20;

struct TDockedIcon {
    HWND Wnd = nullptr;
    UINT Id = 0;
    UINT CallbackMessage = 0;
    HICON Icon = nullptr;
    AnsiString Tip;
    Window XWin = 0;
    unsigned LastButton = 0;
    Time LastPress = 0;
};

// The tip of the icon under the pointer: a window of its own, shown after
// the pointer has rested on the icon and hidden when it leaves or clicks.
struct TIconTip {
    HWND Wnd = nullptr; // the icon it belongs to (Wnd null: none)
    UINT Id = 0;
    int PointerX = 0, PointerY = 0; // the pointer, on the screen
    UINT_PTR Timer = 0;             // running until the tip shows
    Window XWin = 0;                // while shown
    AnsiString Text;                // what it shows
};

struct TDisplayTray {
    Display* Dpy = nullptr;
    Window Root = 0;
    Atom Selection = 0, Opcode = 0, Manager = 0, XEmbedInfo = 0;
    Atom NetWmName = 0, Utf8String = 0, WindowType = 0, TooltipType = 0;
    bool Lost = false;
    std::vector<TDockedIcon> Icons;
    TIconTip Tip;
};

TDisplayTray* GTray = nullptr;
XErrorHandler GPreviousHandler = nullptr;

// An icon window may go with a tray that dies while we still draw into it:
// errors of our own connection are expected and dropped, others go on to
// the handler that was there before.
int IgnoreOwnErrors(Display* D, XErrorEvent* E) {
    if (GTray && D == GTray->Dpy) return 0;
    return GPreviousHandler ? GPreviousHandler(D, E) : 0;
}

Window ManagerWindow() {
    return XGetSelectionOwner(GTray->Dpy, GTray->Selection);
}

TDockedIcon* Find(HWND Wnd, UINT Id) {
    for (TDockedIcon& I : GTray->Icons)
        if (I.Wnd == Wnd && I.Id == Id) return &I;
    return nullptr;
}

void Paint(const TDockedIcon& I) {
    if (!I.XWin) return;
    // The icon drawn on the button face colour by our own GDI, then copied.
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = IconSize;
    Info.bmiHeader.biHeight = -IconSize;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    void* Bits = nullptr;
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bmp = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!Bmp || !Bits) {
        DeleteDC(DC);
        return;
    }
    HGDIOBJ Old = SelectObject(DC, Bmp);
    HBRUSH Face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    TRect R = Rect(0, 0, IconSize, IconSize);
    FillRect(DC, &R, Face);
    DeleteObject(Face);
    if (I.Icon) DrawIconEx(DC, 0, 0, I.Icon, IconSize, IconSize, 0, nullptr, DI_NORMAL);
    GdiFlush();
    Visual* V = DefaultVisual(GTray->Dpy, DefaultScreen(GTray->Dpy));
    const int Depth = DefaultDepth(GTray->Dpy, DefaultScreen(GTray->Dpy));
    std::vector<char> Copy(static_cast<const char*>(Bits),
                           static_cast<const char*>(Bits) + IconSize * IconSize * 4);
    XImage* Image = XCreateImage(GTray->Dpy, V, static_cast<unsigned>(Depth), ZPixmap, 0, Copy.data(),
                                 IconSize, IconSize, 32, IconSize * 4);
    if (Image) {
        GC Gc = XCreateGC(GTray->Dpy, I.XWin, 0, nullptr);
        XPutImage(GTray->Dpy, I.XWin, Gc, Image, 0, 0, 0, 0, IconSize, IconSize);
        XFreeGC(GTray->Dpy, Gc);
        Image->data = nullptr; // owned by Copy
        XDestroyImage(Image);
    }
    SelectObject(DC, Old);
    DeleteObject(Bmp);
    DeleteDC(DC);
}

// ---- the icon's tip

// The tip's font: the one the system shows tips and status texts in.
HFONT CreateTipFont() {
    NONCLIENTMETRICSA Metrics{};
    Metrics.cbSize = sizeof(Metrics);
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(Metrics), &Metrics, 0);
    return CreateFontIndirectA(&Metrics.lfStatusFont);
}

constexpr int TipPadX = 4, TipPadY = 2;

// The tip's outer size for its text (a one-pixel border around it).
SIZE TipSize(const AnsiString& Text) {
    HDC DC = CreateCompatibleDC(nullptr);
    HFONT Font = CreateTipFont();
    HGDIOBJ Old = SelectObject(DC, Font);
    TRect R{0, 0, 0, 0};
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(DC, Old);
    DeleteObject(Font);
    DeleteDC(DC);
    return SIZE{R.Width() + 2 * TipPadX + 2, R.Height() + 2 * TipPadY + 2};
}

// Copies 32-bit pixels (W x H, top-down) into an X window.
void PutPixels(Window XWin, const void* Bits, int W, int H) {
    Visual* V = DefaultVisual(GTray->Dpy, DefaultScreen(GTray->Dpy));
    const int Depth = DefaultDepth(GTray->Dpy, DefaultScreen(GTray->Dpy));
    std::vector<char> Copy(static_cast<const char*>(Bits), static_cast<const char*>(Bits) + W * H * 4);
    XImage* Image = XCreateImage(GTray->Dpy, V, static_cast<unsigned>(Depth), ZPixmap, 0, Copy.data(),
                                 static_cast<unsigned>(W), static_cast<unsigned>(H), 32, W * 4);
    if (!Image) return;
    GC Gc = XCreateGC(GTray->Dpy, XWin, 0, nullptr);
    XPutImage(GTray->Dpy, XWin, Gc, Image, 0, 0, 0, 0, static_cast<unsigned>(W), static_cast<unsigned>(H));
    XFreeGC(GTray->Dpy, Gc);
    Image->data = nullptr; // owned by Copy
    XDestroyImage(Image);
}

// The tip drawn by our own GDI (the tip colours, a frame, the text), then copied.
void PaintTip() {
    const TIconTip& T = GTray->Tip;
    if (!T.XWin) return;
    const SIZE Size = TipSize(T.Text);
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Size.cx;
    Info.bmiHeader.biHeight = -Size.cy;
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    void* Bits = nullptr;
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bmp = CreateDIBSection(DC, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!Bmp || !Bits) {
        if (Bmp) DeleteObject(Bmp);
        DeleteDC(DC);
        return;
    }
    HGDIOBJ OldBmp = SelectObject(DC, Bmp);
    TRect R = Rect(0, 0, Size.cx, Size.cy);
    HBRUSH Frame = CreateSolidBrush(GetSysColor(COLOR_INFOTEXT));
    FillRect(DC, &R, Frame);
    DeleteObject(Frame);
    TRect Inside = Rect(1, 1, Size.cx - 1, Size.cy - 1);
    HBRUSH Back = CreateSolidBrush(GetSysColor(COLOR_INFOBK));
    FillRect(DC, &Inside, Back);
    DeleteObject(Back);
    HFONT Font = CreateTipFont();
    HGDIOBJ OldFont = SelectObject(DC, Font);
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(COLOR_INFOTEXT));
    TRect Text = Rect(1 + TipPadX, 1 + TipPadY, Size.cx - 1 - TipPadX, Size.cy - 1 - TipPadY);
    DrawTextA(DC, T.Text.c_str(), static_cast<int>(T.Text.size()), &Text, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(DC, OldFont);
    DeleteObject(Font);
    GdiFlush();
    PutPixels(T.XWin, Bits, Size.cx, Size.cy);
    SelectObject(DC, OldBmp);
    DeleteObject(Bmp);
    DeleteDC(DC);
}

void StopTipTimer() {
    if (GTray->Tip.Timer) KillTimer(nullptr, GTray->Tip.Timer);
    GTray->Tip.Timer = 0;
}

void HideTip() {
    StopTipTimer();
    TIconTip& T = GTray->Tip;
    if (T.XWin) {
        XDestroyWindow(GTray->Dpy, T.XWin);
        XFlush(GTray->Dpy);
    }
    T.XWin = 0;
    T.Wnd = nullptr;
    T.Id = 0;
}

// The tip's text goes into its window's name too (as a tool tip's type):
// what reads the screen by its windows finds it there.
void NameTip(const AnsiString& Text) {
    const UTF8String Utf8 = AnsiToUtf8(Text);
    XChangeProperty(GTray->Dpy, GTray->Tip.XWin, GTray->NetWmName, GTray->Utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Utf8.data()), static_cast<int>(Utf8.size()));
    XStoreName(GTray->Dpy, GTray->Tip.XWin, Text.c_str());
}

// Shows (or updates) the tip below the pointer, kept on the screen: above
// the pointer where there is no room below.
void ShowTip(const AnsiString& Text) {
    TIconTip& T = GTray->Tip;
    if (Text.empty()) {
        HideTip();
        return;
    }
    T.Text = Text;
    const SIZE Size = TipSize(Text);
    const int ScreenW = DisplayWidth(GTray->Dpy, DefaultScreen(GTray->Dpy));
    const int ScreenH = DisplayHeight(GTray->Dpy, DefaultScreen(GTray->Dpy));
    int X = std::clamp(T.PointerX, 0, std::max(0, ScreenW - Size.cx));
    int Y = T.PointerY + TipBelowPointer;
    if (Y + Size.cy > ScreenH) Y = std::max(0, T.PointerY - TipBelowPointer - Size.cy);
    if (!T.XWin) {
        XSetWindowAttributes A{};
        A.override_redirect = True;
        A.save_under = True;
        const COLORREF Back = GetSysColor(COLOR_INFOBK);
        A.background_pixel = (GetRValue(Back) << 16) | (GetGValue(Back) << 8) | GetBValue(Back);
        A.event_mask = ExposureMask;
        T.XWin = XCreateWindow(GTray->Dpy, GTray->Root, X, Y, static_cast<unsigned>(Size.cx),
                               static_cast<unsigned>(Size.cy), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWSaveUnder | CWBackPixel | CWEventMask, &A);
        XChangeProperty(GTray->Dpy, T.XWin, GTray->WindowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&GTray->TooltipType), 1);
        NameTip(Text);
        XMapRaised(GTray->Dpy, T.XWin);
    } else {
        NameTip(Text);
        XMoveResizeWindow(GTray->Dpy, T.XWin, X, Y, static_cast<unsigned>(Size.cx),
                          static_cast<unsigned>(Size.cy));
        XRaiseWindow(GTray->Dpy, T.XWin);
    }
    PaintTip();
    XFlush(GTray->Dpy);
}

// The pointer has rested long enough: the tip of the icon under it shows.
void TipDue(HWND, UINT, UINT_PTR, DWORD) {
    if (!GTray) return;
    StopTipTimer();
    const TIconTip& T = GTray->Tip;
    for (const TDockedIcon& I : GTray->Icons)
        if (I.Wnd == T.Wnd && I.Id == T.Id && I.XWin) {
            ShowTip(I.Tip);
            return;
        }
}

void Forget(TDockedIcon& I) {
    if (GTray->Tip.Wnd == I.Wnd && GTray->Tip.Id == I.Id) HideTip();
    if (I.XWin) XDestroyWindow(GTray->Dpy, I.XWin);
    I.XWin = 0;
}

void Post(const TDockedIcon& I, UINT Notification) {
    PostMessageA(I.Wnd, I.CallbackMessage, I.Id, static_cast<LPARAM>(Notification));
}

void HandleEvent(XEvent& E) {
    if (E.type == ClientMessage && E.xclient.window == GTray->Root &&
        E.xclient.message_type == GTray->Manager &&
        static_cast<Atom>(E.xclient.data.l[1]) == GTray->Selection) {
        // A tray (re)started: it knows none of our icons.
        for (TDockedIcon& I : GTray->Icons)
            Forget(I);
        GTray->Icons.clear();
        PostMessageA(HWND_BROADCAST, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
        return;
    }
    if (GTray->Tip.XWin && E.xany.window == GTray->Tip.XWin) {
        if (E.type == Expose && E.xexpose.count == 0) PaintTip();
        return;
    }
    for (TDockedIcon& I : GTray->Icons) {
        if (!I.XWin || I.XWin != E.xany.window) continue;
        switch (E.type) {
        case DestroyNotify:
            if (E.xdestroywindow.window == I.XWin) {
                if (GTray->Tip.Wnd == I.Wnd && GTray->Tip.Id == I.Id) HideTip();
                I.XWin = 0; // gone with its tray
            }
            break;
        case Expose:
            if (E.xexpose.count == 0) Paint(I);
            break;
        case EnterNotify:
            // The tip shows once the pointer has rested on the icon.
            HideTip();
            GTray->Tip.Wnd = I.Wnd;
            GTray->Tip.Id = I.Id;
            GTray->Tip.PointerX = E.xcrossing.x_root;
            GTray->Tip.PointerY = E.xcrossing.y_root;
            if (!I.Tip.empty()) GTray->Tip.Timer = SetTimer(nullptr, 0, TipPause, TipDue);
            break;
        case LeaveNotify:
            if (GTray->Tip.Wnd == I.Wnd && GTray->Tip.Id == I.Id) HideTip();
            break;
        case ButtonPress: {
            if (GTray->Tip.Wnd == I.Wnd && GTray->Tip.Id == I.Id) HideTip();
            const unsigned B = E.xbutton.button;
            const bool Double = B == I.LastButton && E.xbutton.time - I.LastPress <= GetDoubleClickTime();
            I.LastButton = Double ? 0 : B;
            I.LastPress = E.xbutton.time;
            if (B == Button1) Post(I, Double ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
            if (B == Button2) Post(I, Double ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN);
            if (B == Button3) Post(I, Double ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN);
            break;
        }
        case ButtonRelease:
            if (E.xbutton.button == Button1) Post(I, WM_LBUTTONUP);
            if (E.xbutton.button == Button2) Post(I, WM_MBUTTONUP);
            if (E.xbutton.button == Button3) Post(I, WM_RBUTTONUP);
            break;
        case MotionNotify:
            if (GTray->Tip.Wnd == I.Wnd && GTray->Tip.Id == I.Id && !GTray->Tip.XWin) {
                GTray->Tip.PointerX = E.xmotion.x_root;
                GTray->Tip.PointerY = E.xmotion.y_root;
            }
            Post(I, WM_MOUSEMOVE);
            break;
        default:
            break;
        }
        return;
    }
}

void Poll() {
    if (!GTray) return;
    while (XPending(GTray->Dpy)) {
        XEvent E;
        XNextEvent(GTray->Dpy, &E);
        HandleEvent(E);
    }
}

bool Dock(TDockedIcon& I) {
    Window Manager = ManagerWindow();
    if (Manager == None) return false;
    Display* D = GTray->Dpy;
    I.XWin = XCreateSimpleWindow(D, GTray->Root, 0, 0, IconSize, IconSize, 0, 0, GetSysColor(COLOR_BTNFACE));
    XSelectInput(D, I.XWin,
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                     LeaveWindowMask | StructureNotifyMask);
    long Info[2] = {0, XEMBED_MAPPED};
    XChangeProperty(D, I.XWin, GTray->XEmbedInfo, GTray->XEmbedInfo, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(Info), 2);
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = Manager;
    E.xclient.message_type = GTray->Opcode;
    E.xclient.format = 32;
    E.xclient.data.l[0] = CurrentTime;
    E.xclient.data.l[1] = SYSTEM_TRAY_REQUEST_DOCK;
    E.xclient.data.l[2] = static_cast<long>(I.XWin);
    XSendEvent(D, Manager, False, NoEventMask, &E);
    XFlush(D);
    return true;
}

void Take(TDockedIcon& I, const NOTIFYICONDATAA& D) {
    if (D.uFlags & NIF_MESSAGE) I.CallbackMessage = D.uCallbackMessage;
    if (D.uFlags & NIF_ICON) I.Icon = D.hIcon;
    if (D.uFlags & NIF_TIP) {
        I.Tip = AnsiString(D.szTip, strnlen(D.szTip, sizeof(D.szTip)));
        // A tip that shows follows its text.
        if (GTray->Tip.Wnd == I.Wnd && GTray->Tip.Id == I.Id && GTray->Tip.XWin) ShowTip(I.Tip);
    }
}

} // namespace

bool DisplayTrayOpen(const char* DisplayName) {
    DisplayTrayClose();
    Display* D = XOpenDisplay(DisplayName);
    if (!D) return false;
    GTray = new TDisplayTray();
    GTray->Dpy = D;
    // A broken connection is the display going away: the program is told,
    // instead of Xlib ending it; later calls on the connection do nothing.
    XSetIOErrorExitHandler(
        D,
        [](Display*, void*) {
            // A closed connection reads as always ready: it is no longer waited on.
            if (GTray && !GTray->Lost) {
                GTray->Lost = true;
                WinImpl::UnwatchConnection(ConnectionNumber(GTray->Dpy));
            }
            WinImpl::NoteDisplayLost();
        },
        nullptr);
    XErrorHandler Old = XSetErrorHandler(IgnoreOwnErrors);
    if (Old != IgnoreOwnErrors) GPreviousHandler = Old;
    GTray->Root = DefaultRootWindow(D);
    const std::string Name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(D));
    GTray->Selection = XInternAtom(D, Name.c_str(), False);
    GTray->Opcode = XInternAtom(D, "_NET_SYSTEM_TRAY_OPCODE", False);
    GTray->Manager = XInternAtom(D, "MANAGER", False);
    GTray->XEmbedInfo = XInternAtom(D, "_XEMBED_INFO", False);
    GTray->NetWmName = XInternAtom(D, "_NET_WM_NAME", False);
    GTray->Utf8String = XInternAtom(D, "UTF8_STRING", False);
    GTray->WindowType = XInternAtom(D, "_NET_WM_WINDOW_TYPE", False);
    GTray->TooltipType = XInternAtom(D, "_NET_WM_WINDOW_TYPE_TOOLTIP", False);
    XSelectInput(D, GTray->Root, StructureNotifyMask);
    XFlush(D);
    // The message loop serves the connection whenever it has events: an idle
    // program is not woken to look.
    WinImpl::WatchConnection(
        ConnectionNumber(D), [] { return GTray && !GTray->Lost && XEventsQueued(GTray->Dpy, QueuedAlready) > 0; },
        [] {
            if (GTray && !GTray->Lost) Poll();
        });
    return true;
}

void DisplayTrayClose() {
    if (!GTray) return;
    HideTip();
    for (TDockedIcon& I : GTray->Icons)
        Forget(I);
    WinImpl::UnwatchConnection(ConnectionNumber(GTray->Dpy));
    XCloseDisplay(GTray->Dpy);
    delete GTray;
    GTray = nullptr;
}

bool DisplayTrayActive() {
    return GTray != nullptr;
}

unsigned long DisplayTrayIconWindow(HWND Wnd, UINT Id) {
    TDockedIcon* I = GTray ? Find(Wnd, Id) : nullptr;
    return I ? I->XWin : 0;
}

unsigned long DisplayTrayTipWindow() {
    return GTray ? GTray->Tip.XWin : 0;
}

BOOL DisplayTrayNotify(DWORD Message, NOTIFYICONDATAA* Data) {
    if (!GTray || !Data) return FALSE;
    Poll(); // a restart announced and not yet served forgets the icons first
    TDockedIcon* I = Find(Data->hWnd, Data->uID);
    switch (Message) {
    case NIM_ADD: {
        if (I) return FALSE;
        TDockedIcon N;
        N.Wnd = Data->hWnd;
        N.Id = Data->uID;
        Take(N, *Data);
        if (!Dock(N)) return FALSE;
        GTray->Icons.push_back(N);
        return TRUE;
    }
    case NIM_MODIFY:
        if (!I) return FALSE;
        Take(*I, *Data);
        Paint(*I);
        XFlush(GTray->Dpy);
        return TRUE;
    case NIM_DELETE:
        if (!I) return FALSE;
        Forget(*I);
        GTray->Icons.erase(GTray->Icons.begin() + (I - GTray->Icons.data()));
        XFlush(GTray->Dpy);
        return TRUE;
    case NIM_SETVERSION:
    case NIM_SETFOCUS:
        return I ? TRUE : FALSE;
    default:
        return FALSE;
    }
}
