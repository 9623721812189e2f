// A small tray manager of the tests' own: an X client that owns the
// system-tray selection of the display's screen, announces itself with
// MANAGER on the root window and reparents every window that asks to dock
// into a window of its own. Serve takes the dock requests that arrived;
// Press sends a button event to a docked icon as the manager's display
// would deliver a click.
#pragma once

#include <X11/Xlib.h>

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
    Display* Dpy = nullptr;
    Window Root = 0, Win = 0;
    Atom Selection = 0, Opcode = 0;
    std::vector<Window> Docked;
};
