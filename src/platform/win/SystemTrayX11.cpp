#include "platform/win/SystemTrayX11.h"

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"
#include "platform/win/Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int IconSize = 24;
constexpr long SYSTEM_TRAY_REQUEST_DOCK = 0;
constexpr long XEMBED_MAPPED = 1;

struct TDockedIcon {
    HWND Wnd = nullptr;
    UINT Id = 0;
    UINT CallbackMessage = 0;
    HICON Icon = nullptr;
    Window XWin = 0;
    unsigned LastButton = 0;
    Time LastPress = 0;
};

struct TDisplayTray {
    Display* Dpy = nullptr;
    Window Root = 0;
    Atom Selection = 0, Opcode = 0, Manager = 0, XEmbedInfo = 0;
    bool Lost = false;
    std::vector<TDockedIcon> Icons;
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

void Forget(TDockedIcon& I) {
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
    for (TDockedIcon& I : GTray->Icons) {
        if (!I.XWin || I.XWin != E.xany.window) continue;
        switch (E.type) {
        case DestroyNotify:
            if (E.xdestroywindow.window == I.XWin) I.XWin = 0; // gone with its tray
            break;
        case Expose:
            if (E.xexpose.count == 0) Paint(I);
            break;
        case ButtonPress: {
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
                 ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     StructureNotifyMask);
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
