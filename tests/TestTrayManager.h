// A small tray manager of the tests' own: an X client that owns the
// system-tray selection of the display's screen, announces itself with
// MANAGER on the root window and reparents every window that asks to dock
// into a window of its own. Serve takes the dock requests that arrived;
// Press sends a button event to a docked icon as the manager's display
// would deliver a click; Hover and Leave move the display's pointer onto an
// icon and off it.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#ifdef KELDRO_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif

#include <string>
#include <vector>

class TTestTrayManager {
public:
    explicit TTestTrayManager(const char* Name) {
        Dpy = XOpenDisplay(Name);
        if (!Dpy) return;
        Root = DefaultRootWindow(Dpy);
        Selection =
            XInternAtom(Dpy, ("_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(Dpy))).c_str(), False);
        Opcode = XInternAtom(Dpy, "_NET_SYSTEM_TRAY_OPCODE", False);
        Win = XCreateSimpleWindow(Dpy, Root, 0, 0, 200, 30, 0, 0, 0);
        XMapWindow(Dpy, Win);
        XSetSelectionOwner(Dpy, Selection, Win, CurrentTime);
        XEvent E{};
        E.xclient.type = ClientMessage;
        E.xclient.window = Root;
        E.xclient.message_type = XInternAtom(Dpy, "MANAGER", False);
        E.xclient.format = 32;
        E.xclient.data.l[0] = CurrentTime;
        E.xclient.data.l[1] = static_cast<long>(Selection);
        E.xclient.data.l[2] = static_cast<long>(Win);
        XSendEvent(Dpy, Root, False, StructureNotifyMask, &E);
        XFlush(Dpy);
    }
    ~TTestTrayManager() {
        if (Dpy) XCloseDisplay(Dpy);
    }
    bool Ok() const { return Dpy != nullptr; }
    // Takes the dock requests that arrived.
    void Serve() {
        while (XPending(Dpy)) {
            XEvent E;
            XNextEvent(Dpy, &E);
            if (E.type == ClientMessage && E.xclient.message_type == Opcode && E.xclient.data.l[1] == 0) {
                Window Icon = static_cast<Window>(E.xclient.data.l[2]);
                XReparentWindow(Dpy, Icon, Win, static_cast<int>(Docked.size()) * 24, 0);
                XMapWindow(Dpy, Icon);
                Docked.push_back(Icon);
            }
        }
        XFlush(Dpy);
    }
    // A click as the manager's display would deliver it.
    void Press(Window Icon, unsigned Button, bool Down, Time When) {
        XEvent E{};
        E.xbutton.type = Down ? ButtonPress : ButtonRelease;
        E.xbutton.window = Icon;
        E.xbutton.button = Button;
        E.xbutton.time = When;
        E.xbutton.same_screen = True;
        XSendEvent(Dpy, Icon, False, Down ? ButtonPressMask : ButtonReleaseMask, &E);
        XFlush(Dpy);
    }
    // Rests the display's pointer on the middle of a docked icon: through
    // XTest where the server has it, else as the crossing event the display
    // would deliver.
    void Hover(Window Icon) {
        int X = 0, Y = 0;
        Window Child = 0;
        XTranslateCoordinates(Dpy, Icon, Root, 12, 12, &X, &Y, &Child);
#ifdef KELDRO_HAVE_XTEST
        int Event, Error, Major, Minor;
        if (XTestQueryExtension(Dpy, &Event, &Error, &Major, &Minor)) {
            XTestFakeMotionEvent(Dpy, -1, X, Y, CurrentTime);
            XSync(Dpy, False);
            return;
        }
#endif
        XEvent E{};
        E.xcrossing.type = EnterNotify;
        E.xcrossing.window = Icon;
        E.xcrossing.root = Root;
        E.xcrossing.x = 12;
        E.xcrossing.y = 12;
        E.xcrossing.x_root = X;
        E.xcrossing.y_root = Y;
        E.xcrossing.same_screen = True;
        XSendEvent(Dpy, Icon, False, EnterWindowMask, &E);
        XFlush(Dpy);
    }
    // Moves the pointer off the icons: through XTest, else as the crossing
    // event.
    void Leave(Window Icon) {
#ifdef KELDRO_HAVE_XTEST
        int Event, Error, Major, Minor;
        if (XTestQueryExtension(Dpy, &Event, &Error, &Major, &Minor)) {
            XTestFakeMotionEvent(Dpy, -1, 400, 400, CurrentTime);
            XSync(Dpy, False);
            return;
        }
#endif
        XEvent E{};
        E.xcrossing.type = LeaveNotify;
        E.xcrossing.window = Icon;
        E.xcrossing.root = Root;
        E.xcrossing.same_screen = True;
        XSendEvent(Dpy, Icon, False, LeaveWindowMask, &E);
        XFlush(Dpy);
    }
    // The name a window carries (_NET_WM_NAME, in UTF-8).
    std::string NameOf(Window W) {
        Atom Type = 0;
        int Format = 0;
        unsigned long Count = 0, After = 0;
        unsigned char* Data = nullptr;
        std::string Name;
        if (XGetWindowProperty(Dpy, W, XInternAtom(Dpy, "_NET_WM_NAME", False), 0, 256, False,
                               XInternAtom(Dpy, "UTF8_STRING", False), &Type, &Format, &Count, &After,
                               &Data) == Success &&
            Data) {
            Name.assign(reinterpret_cast<char*>(Data), Count);
            XFree(Data);
        }
        return Name;
    }
    Display* Dpy = nullptr;
    Window Root = 0, Win = 0;
    Atom Selection = 0, Opcode = 0;
    std::vector<Window> Docked;
};
