// The X11 backend: every top-level window is mirrored by an X window of the
// same screen rectangle (pop-ups without a caption are override-redirect,
// so that the window manager neither decorates nor moves them). Painted
// pixels go to X with XPutImage from the window's own surface, which also
// serves exposures, so no repaint is asked for then. X input is fed through
// the same injection path tests use (hit test, capture, double clicks,
// hooks). A request to iconify a window (from a pager, a task bar or the
// window manager) becomes the window's minimise command. Xlib's headers
// stay in this file: their macros (None, Bool, Status ...) collide with
// names of the layer.
#include "platform/rtl/Ticks.h"
#include "platform/rtl/Unicode.h"
#include "platform/win/Backend.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Input.h"
#include "platform/win/Surface.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"
#include "platform/win/Windows.h"
#include "platform/win/X11Keyboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <poll.h>

#include <cstring>
#include <map>

namespace {

class TX11Backend : public TWinBackend {
public:
    explicit TX11Backend(Display* D) : FDisplay(D), FKeyboard(D) {
        FScreen = DefaultScreen(D);
        FRoot = RootWindow(D, FScreen);
        FVisual = DefaultVisual(D, FScreen);
        FDepth = DefaultDepth(D, FScreen);
        FDeleteWindow = XInternAtom(D, "WM_DELETE_WINDOW", False);
        FProtocols = XInternAtom(D, "WM_PROTOCOLS", False);
        FMotifHints = XInternAtom(D, "_MOTIF_WM_HINTS", False);
        FChangeState = XInternAtom(D, "WM_CHANGE_STATE", False);
        FWmState = XInternAtom(D, "WM_STATE", False);
        FNetWmState = XInternAtom(D, "_NET_WM_STATE", False);
        FNetWmStateHidden = XInternAtom(D, "_NET_WM_STATE_HIDDEN", False);
        FGC = XCreateGC(D, FRoot, 0, nullptr);
        FClipboardAtom = XInternAtom(D, "CLIPBOARD", False);
        FTargets = XInternAtom(D, "TARGETS", False);
        FUtf8 = XInternAtom(D, "UTF8_STRING", False);
        FTransfer = XInternAtom(D, "KELDRO_CLIPBOARD", False);
        // A window of its own for selections: owner and requestor.
        XSetWindowAttributes A{};
        A.event_mask = PropertyChangeMask;
        FSelectionWindow = XCreateWindow(D, FRoot, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                         CopyFromParent, CWEventMask, &A);
        SetScreenSize(DisplayWidth(D, FScreen), DisplayHeight(D, FScreen));
        // Xlib's default ends the process when the connection breaks: the
        // program could then not write back what it holds.
        XSetIOErrorHandler(QuietIOError);
        XSetIOErrorExitHandler(D, ConnectionLost, this);
    }
    ~TX11Backend() override {
        FKeyboard.Close();
        if (FLost) {
            // Xlib only frees what it holds of a broken connection.
            XFreeGC(FDisplay, FGC);
            XCloseDisplay(FDisplay);
            return;
        }
        for (auto& [H, X] : FWindows)
            XDestroyWindow(FDisplay, X);
        XDestroyWindow(FDisplay, FSelectionWindow);
        for (auto& [Shape, C] : FCursors)
            XFreeCursor(FDisplay, C);
        XFreeGC(FDisplay, FGC);
        XCloseDisplay(FDisplay);
    }

    bool IsNative() const override { return !FLost; }

    void WindowCreated(HWND Wnd, const TRect& R, DWORD Style, DWORD, const AnsiString& Title) override {
        if (FLost) return;
        XSetWindowAttributes A{};
        A.background_pixel = WhitePixel(FDisplay, FScreen);
        A.override_redirect = (Style & WS_POPUP) && (Style & WS_CAPTION) != WS_CAPTION;
        A.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                       KeyReleaseMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask |
                       EnterWindowMask | LeaveWindowMask;
        Window X =
            XCreateWindow(FDisplay, FRoot, R.Left, R.Top, static_cast<unsigned>(std::max<LONG>(1, R.Width())),
                          static_cast<unsigned>(std::max<LONG>(1, R.Height())), 0, FDepth, InputOutput,
                          FVisual, CWBackPixel | CWOverrideRedirect | CWEventMask, &A);
        if (const long Extra = FKeyboard.WindowCreated(X)) XSelectInput(FDisplay, X, A.event_mask | Extra);
        XSetWMProtocols(FDisplay, X, &FDeleteWindow, 1);
        {
            // The layer draws every frame itself (and moves and sizes
            // windows by their caption and borders): no decorations from the
            // window manager. Motif hints: flags = decorations, none.
            long Hints[5] = {2, 0, 0, 0, 0};
            XChangeProperty(FDisplay, X, FMotifHints, FMotifHints, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(Hints), 5);
        }
        XSizeHints* SH = XAllocSizeHints();
        SH->flags = PPosition | PSize | USPosition;
        SH->x = R.Left;
        SH->y = R.Top;
        SH->width = R.Width();
        SH->height = R.Height();
        XSetWMNormalHints(FDisplay, X, SH);
        XFree(SH);
        XStoreName(FDisplay, X, Title.c_str());
        FWindows[Wnd] = X;
        FHandles[X] = Wnd;
        FSizes[Wnd] = {R.Width(), R.Height()};
    }

    void WindowDestroyed(HWND Wnd) override {
        if (FLost) return;
        auto It = FWindows.find(Wnd);
        if (It == FWindows.end()) return;
        FKeyboard.WindowDestroyed(It->second);
        XDestroyWindow(FDisplay, It->second);
        FHandles.erase(It->second);
        FSizes.erase(Wnd);
        FSurfaces.erase(Wnd);
        FWindows.erase(It);
        XFlush(FDisplay);
    }

    void WindowShown(HWND Wnd, bool Visible) override {
        if (FLost) return;
        Window X = Find(Wnd);
        if (!X) return;
        if (Visible)
            XMapRaised(FDisplay, X);
        else
            XUnmapWindow(FDisplay, X);
        XFlush(FDisplay);
    }

    void WindowMoved(HWND Wnd, const TRect& R) override {
        if (FLost) return;
        Window X = Find(Wnd);
        if (!X || FInConfigure == Wnd) return;
        FSizes[Wnd] = {R.Width(), R.Height()};
        XMoveResizeWindow(FDisplay, X, R.Left, R.Top, static_cast<unsigned>(std::max<LONG>(1, R.Width())),
                          static_cast<unsigned>(std::max<LONG>(1, R.Height())));
        XFlush(FDisplay);
    }

    void WindowOwner(HWND Wnd, HWND Owner) override {
        if (FLost) return;
        Window X = Find(Wnd);
        if (!X) return;
        if (Window O = Find(Owner))
            XSetTransientForHint(FDisplay, X, O);
        else
            XDeleteProperty(FDisplay, X, XA_WM_TRANSIENT_FOR);
        XFlush(FDisplay);
    }

    void WindowsStacked(const std::vector<HWND>& TopFirst) override {
        if (FLost) return;
        std::vector<Window> Xs;
        for (HWND H : TopFirst)
            if (Window X = Find(H)) Xs.push_back(X);
        if (Xs.empty()) return;
        // Each below the one before it, the first at the top. A window
        // manager's frames make the windows no siblings: Xlib then hands the
        // request to the window manager instead.
        XWindowChanges C{};
        C.stack_mode = Above;
        XReconfigureWMWindow(FDisplay, Xs[0], FScreen, CWStackMode, &C);
        for (std::size_t I = 1; I < Xs.size(); ++I) {
            C.sibling = Xs[I - 1];
            C.stack_mode = Below;
            XReconfigureWMWindow(FDisplay, Xs[I], FScreen, CWSibling | CWStackMode, &C);
        }
        XFlush(FDisplay);
    }

    void WindowTitle(HWND Wnd, const AnsiString& Title) override {
        if (FLost) return;
        if (Window X = Find(Wnd)) XStoreName(FDisplay, X, Title.c_str());
    }

    void Present(HWND Wnd, const TSurface& S, const TRect& Dirty) override {
        if (FLost) return;
        Window X = Find(Wnd);
        if (!X || S.Width <= 0 || S.Height <= 0 || S.BottomUp || (FDepth != 24 && FDepth != 32)) return;
        XImage* Image =
            XCreateImage(FDisplay, FVisual, static_cast<unsigned>(FDepth), ZPixmap, 0,
                         reinterpret_cast<char*>(const_cast<std::uint32_t*>(S.Bits)),
                         static_cast<unsigned>(S.Width), static_cast<unsigned>(S.Height), 32, S.Stride * 4);
        if (!Image) return;
        TRect D{std::max<LONG>(0, Dirty.Left), std::max<LONG>(0, Dirty.Top),
                std::min<LONG>(S.Width, Dirty.Right), std::min<LONG>(S.Height, Dirty.Bottom)};
        if (D.Left < D.Right && D.Top < D.Bottom)
            XPutImage(FDisplay, X, FGC, Image, D.Left, D.Top, D.Left, D.Top, static_cast<unsigned>(D.Width()),
                      static_cast<unsigned>(D.Height()));
        Image->data = nullptr; // the surface owns the pixels
        XDestroyImage(Image);
        XFlush(FDisplay);
        FSurfaces[Wnd] = &S;
    }

    bool Pump(Cardinal TimeoutMs, int WakeFd, const std::vector<int>& Also) override {
        if (FLost) return false;
        if (!XPending(FDisplay) && TimeoutMs > 0 && !FLost) {
            std::vector<pollfd> P{{ConnectionNumber(FDisplay), POLLIN, 0}};
            if (WakeFd >= 0) P.push_back({WakeFd, POLLIN, 0});
            for (int Fd : Also)
                P.push_back({Fd, POLLIN, 0});
            const int Wait =
                TimeoutMs == INFINITE ? -1 : static_cast<int>(std::min<Cardinal>(TimeoutMs, 0x7FFFFFFF));
            poll(P.data(), static_cast<nfds_t>(P.size()), Wait);
        }
        bool Any = false;
        while (!FLost && XPending(FDisplay)) {
            XEvent E;
            XNextEvent(FDisplay, &E);
            Dispatch(E);
            Any = true;
        }
        return Any;
    }

    bool ReadPixels(HWND Wnd, const TSurface& Own, std::vector<std::uint32_t>& Pixels, int& Width,
                    int& Height) override {
        Window X = FLost ? 0 : Find(Wnd);
        if (!X) return TWinBackend::ReadPixels(Wnd, Own, Pixels, Width, Height);
        XSync(FDisplay, False);
        XWindowAttributes A;
        if (!XGetWindowAttributes(FDisplay, X, &A) || A.map_state != IsViewable) return false;
        XImage* Image = XGetImage(FDisplay, X, 0, 0, static_cast<unsigned>(A.width),
                                  static_cast<unsigned>(A.height), AllPlanes, ZPixmap);
        if (!Image) return false;
        Width = A.width;
        Height = A.height;
        Pixels.resize(static_cast<std::size_t>(Width) * Height);
        for (int Y = 0; Y < Height; ++Y)
            for (int Xp = 0; Xp < Width; ++Xp)
                Pixels[static_cast<std::size_t>(Y) * Width + Xp] =
                    static_cast<std::uint32_t>(XGetPixel(Image, Xp, Y));
        XDestroyImage(Image);
        return true;
    }

    unsigned long NativeHandle(HWND Wnd) const override { return FLost ? 0 : Find(Wnd); }

    bool PointerPosition(TPoint& P) override {
        // Over a window of ours its motion events keep the layer's position;
        // anywhere else (or grabbed by another client) only the server knows.
        if (FLost || FPointerIn) return false;
        Window Root = 0, Child = 0;
        int RootX = 0, RootY = 0, WinX = 0, WinY = 0;
        unsigned Mask = 0;
        if (!XQueryPointer(FDisplay, FRoot, &Root, &Child, &RootX, &RootY, &WinX, &WinY, &Mask)) return false;
        P = {RootX, RootY};
        return true;
    }

    void CursorChanged(HCURSOR Cursor) override {
        if (FLost) return;
        // The standard shapes map onto the X cursor font; others (cursors
        // built from bitmaps) show the arrow.
        unsigned Shape = XC_left_ptr;
        switch (static_cast<int>(reinterpret_cast<std::uintptr_t>(Cursor))) {
        case 32513:
            Shape = XC_xterm;
            break;
        case 32514:
            Shape = XC_watch;
            break;
        case 32515:
            Shape = XC_crosshair;
            break;
        case 32516:
            Shape = XC_center_ptr;
            break;
        case 32642:
            Shape = XC_bottom_right_corner;
            break;
        case 32643:
            Shape = XC_bottom_left_corner;
            break;
        case 32644:
            Shape = XC_sb_h_double_arrow;
            break;
        case 32645:
            Shape = XC_sb_v_double_arrow;
            break;
        case 32646:
            Shape = XC_fleur;
            break;
        case 32648:
            Shape = XC_X_cursor;
            break;
        case 32649:
            Shape = XC_hand2;
            break;
        case 32650:
            Shape = XC_watch;
            break;
        case 32651:
            Shape = XC_question_arrow;
            break;
        default:
            break;
        }
        auto It = FCursors.find(Shape);
        if (It == FCursors.end()) It = FCursors.emplace(Shape, XCreateFontCursor(FDisplay, Shape)).first;
        for (auto& [H, X] : FWindows)
            XDefineCursor(FDisplay, X, It->second);
        XFlush(FDisplay);
    }

    void ClipboardChanged() override {
        if (FLost) return;
        XSetSelectionOwner(FDisplay, FClipboardAtom, FSelectionWindow, CurrentTime);
        XFlush(FDisplay);
    }

    bool ClipboardForeign() override {
        if (FLost) return false;
        Window Owner = XGetSelectionOwner(FDisplay, FClipboardAtom);
        return Owner != 0 && Owner != FSelectionWindow;
    }

    bool FetchClipboardText(WideString& Text) override {
        if (FLost) return false;
        XDeleteProperty(FDisplay, FSelectionWindow, FTransfer);
        XConvertSelection(FDisplay, FClipboardAtom, FUtf8, FTransfer, FSelectionWindow, CurrentTime);
        XFlush(FDisplay);
        // The owner answers with SelectionNotify; other events meanwhile are
        // handled as usual. Real time: the owner is another program.
        for (int Waited = 0; Waited < 1000 && !FLost; Waited += 10) {
            XEvent E;
            while (!FLost && XPending(FDisplay)) {
                XNextEvent(FDisplay, &E);
                if (E.type == SelectionNotify && E.xselection.requestor == FSelectionWindow) {
                    if (E.xselection.property == 0) return false;
                    return ReadTransfer(Text);
                }
                Dispatch(E);
            }
            pollfd P{ConnectionNumber(FDisplay), POLLIN, 0};
            poll(&P, 1, 10);
        }
        return false;
    }

private:
    static int QuietIOError(Display*) { return 0; }
    // Called by Xlib from inside the call that found the break; Xlib makes
    // every later call on the connection a no-op.
    static void ConnectionLost(Display*, void* Self) {
        static_cast<TX11Backend*>(Self)->FLost = true;
        WinImpl::NoteDisplayLost();
    }

    Window Find(HWND Wnd) const {
        auto It = FWindows.find(Wnd);
        return It == FWindows.end() ? 0 : It->second;
    }

    // The window is minimised as its minimise command would minimise it,
    // through the window's own handling of that command.
    static void Iconified(HWND Wnd) {
        if (IsWindow(Wnd) && !IsIconic(Wnd)) PostMessageA(Wnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }

    // The state a window manager wrote into WM_STATE (its first word); -1
    // when there is none.
    long ReadWmState(Window X) {
        Atom Type;
        int Format;
        unsigned long Count, After;
        unsigned char* Data = nullptr;
        if (XGetWindowProperty(FDisplay, X, FWmState, 0, 2, False, FWmState, &Type, &Format, &Count, &After,
                               &Data) != Success ||
            !Data)
            return -1;
        const long State = Format == 32 && Count >= 1 ? reinterpret_cast<long*>(Data)[0] : -1;
        XFree(Data);
        return State;
    }

    // The text another program handed over: UTF-8, or Latin-1 as the
    // selections' plain STRING is.
    bool ReadTransfer(WideString& Text) {
        Atom Type;
        int Format;
        unsigned long Count, After;
        unsigned char* Data = nullptr;
        if (XGetWindowProperty(FDisplay, FSelectionWindow, FTransfer, 0, 1 << 24, True, AnyPropertyType,
                               &Type, &Format, &Count, &After, &Data) != Success ||
            !Data)
            return false;
        std::string Bytes(reinterpret_cast<const char*>(Data), Format == 8 ? Count : 0);
        XFree(Data);
        if (Type == FUtf8) {
            Text = Utf8ToWide(Bytes);
        } else {
            Text.clear();
            for (unsigned char C : Bytes)
                Text.push_back(C);
        }
        return true;
    }

    // Another program asks for this process's clipboard.
    void AnswerSelection(const XSelectionRequestEvent& R) {
        XSelectionEvent Reply{};
        Reply.type = SelectionNotify;
        Reply.display = FDisplay;
        Reply.requestor = R.requestor;
        Reply.selection = R.selection;
        Reply.target = R.target;
        Reply.time = R.time;
        Reply.property = R.property ? R.property : R.target;
        // The text as the program put it: its UTF-16 form, which holds
        // characters the ANSI code page lacks.
        WideString Text;
        std::vector<BYTE> Wide;
        const bool HasText = GetClipboardBytes(CF_UNICODETEXT, Wide);
        for (std::size_t I = 0; HasText && I + 1 < Wide.size(); I += 2) {
            const auto C = static_cast<WideChar>(Wide[I] | (Wide[I + 1] << 8));
            if (!C) break;
            Text.push_back(C);
        }
        if (R.target == FTargets) {
            Atom Offered[3] = {FTargets, FUtf8, XA_STRING};
            XChangeProperty(FDisplay, R.requestor, Reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(Offered), HasText ? 3 : 1);
        } else if (HasText && (R.target == FUtf8 || R.target == XA_STRING)) {
            std::string Out;
            if (R.target == FUtf8) {
                Out = WideToUtf8(Text);
            } else {
                for (WideChar C : Text)
                    Out.push_back(C < 0x100 ? static_cast<char>(C) : '?');
            }
            XChangeProperty(FDisplay, R.requestor, Reply.property, R.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(Out.data()), static_cast<int>(Out.size()));
        } else {
            Reply.property = 0;
        }
        XSendEvent(FDisplay, R.requestor, False, 0, reinterpret_cast<XEvent*>(&Reply));
        XFlush(FDisplay);
    }

    // An event as it comes from the display: the input method sees it
    // first.
    void Dispatch(XEvent& E) {
        if (FKeyboard.Filter(E)) return;
        if (E.type == MappingNotify) {
            FKeyboard.MappingChanged(E);
            return;
        }
        Handle(E);
    }

    void Handle(XEvent& E) {
        if (E.type == SelectionRequest) {
            AnswerSelection(E.xselectionrequest);
            return;
        }
        auto It = FHandles.find(E.xany.window);
        if (It == FHandles.end()) return;
        HWND Wnd = It->second;
        switch (E.type) {
        case Expose: {
            auto S = FSurfaces.find(Wnd);
            if (S != FSurfaces.end() && IsWindow(Wnd))
                Present(Wnd, *S->second,
                        {E.xexpose.x, E.xexpose.y, E.xexpose.x + E.xexpose.width,
                         E.xexpose.y + E.xexpose.height});
            else
                InvalidateRect(Wnd, nullptr, TRUE);
            break;
        }
        case ButtonPress:
        case ButtonRelease: {
            bool Down = E.type == ButtonPress;
            int X = E.xbutton.x_root, Y = E.xbutton.y_root;
            if (E.xbutton.send_event) {
                // Synthetic events from other clients may leave the root
                // position out: take it from the window's own.
                TRect R;
                GetWindowRect(Wnd, &R);
                X = R.Left + E.xbutton.x;
                Y = R.Top + E.xbutton.y;
            }
            switch (E.xbutton.button) {
            case Button1:
                InjectMouseButton(TInjectedButton::Left, Down, X, Y);
                break;
            case Button2:
                InjectMouseButton(TInjectedButton::Middle, Down, X, Y);
                break;
            case Button3:
                InjectMouseButton(TInjectedButton::Right, Down, X, Y);
                break;
            case Button4:
                if (Down) InjectMouseWheel(WHEEL_DELTA, X, Y);
                break;
            case Button5:
                if (Down) InjectMouseWheel(-static_cast<int>(WHEEL_DELTA), X, Y);
                break;
            default:
                break;
            }
            break;
        }
        case MotionNotify:
            InjectMouseMove(E.xmotion.x_root, E.xmotion.y_root);
            break;
        case EnterNotify:
            // Into one of our windows, where the pointer may have come
            // without a motion seen (a window mapped under it): its place
            // from here on is the layer's own.
            if (E.xcrossing.mode == NotifyGrab) break;
            FPointerIn = true;
            WinImpl::CursorPos = {E.xcrossing.x_root, E.xcrossing.y_root};
            break;
        case LeaveNotify:
            // Out of it, or its motion taken by another client's grab; a
            // move into another of ours follows with its EnterNotify.
            FPointerIn = false;
            break;
        case KeyPress:
        case KeyRelease:
            FKeyboard.Key(E);
            break;
        case ConfigureNotify: {
            auto Size = FSizes.find(Wnd);
            if (Size != FSizes.end() &&
                (Size->second.cx != E.xconfigure.width || Size->second.cy != E.xconfigure.height)) {
                Size->second = {E.xconfigure.width, E.xconfigure.height};
                FInConfigure = Wnd;
                SetWindowPos(Wnd, nullptr, 0, 0, E.xconfigure.width, E.xconfigure.height,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                FInConfigure = nullptr;
            }
            break;
        }
        case ClientMessage: {
            const auto Type = static_cast<Atom>(E.xclient.message_type);
            if (Type == FProtocols && static_cast<Atom>(E.xclient.data.l[0]) == FDeleteWindow)
                PostMessageA(Wnd, WM_CLOSE, 0, 0);
            // Iconify requests as a pager or task bar sends them: the old
            // WM_CHANGE_STATE to IconicState, and _NET_WM_STATE adding (1) or
            // toggling (2) the hidden state.
            else if (Type == FChangeState && E.xclient.data.l[0] == IconicState)
                Iconified(Wnd);
            else if (Type == FNetWmState && (E.xclient.data.l[0] == 1 || E.xclient.data.l[0] == 2) &&
                     (static_cast<Atom>(E.xclient.data.l[1]) == FNetWmStateHidden ||
                      static_cast<Atom>(E.xclient.data.l[2]) == FNetWmStateHidden))
                Iconified(Wnd);
            break;
        }
        case PropertyNotify:
            // A window manager that iconified the window itself says so in
            // WM_STATE.
            if (E.xproperty.atom == FWmState && E.xproperty.state == PropertyNewValue &&
                ReadWmState(E.xproperty.window) == IconicState)
                Iconified(Wnd);
            break;
        case FocusIn:
            // Focus moves made by grabs (a menu, a drag) are no activation.
            if (E.xfocus.mode == NotifyGrab || E.xfocus.mode == NotifyUngrab ||
                E.xfocus.detail == NotifyPointer)
                break;
            if (IsWindow(Wnd) && GetActiveWindow() != Wnd) {
                if (!GetActiveWindow()) InjectAppFocus(true);
                if (IsWindow(Wnd) && GetActiveWindow() != Wnd) SetActiveWindow(Wnd);
            }
            break;
        case FocusOut: {
            if (E.xfocus.mode == NotifyGrab || E.xfocus.mode == NotifyUngrab ||
                E.xfocus.detail == NotifyPointer || E.xfocus.detail == NotifyInferior)
                break;
            // Focus going to another of the program's windows is a move
            // inside the program (its FocusIn follows); anywhere else, the
            // program lost the focus.
            Window To = None;
            int Revert = 0;
            XGetInputFocus(FDisplay, &To, &Revert);
            if (To != None && To != PointerRoot && FHandles.count(To)) break;
            if (GetActiveWindow()) InjectAppFocus(false);
            break;
        }
        default:
            break;
        }
    }

    Display* FDisplay;
    int FScreen;
    Window FRoot;
    Visual* FVisual;
    int FDepth;
    GC FGC;
    Atom FDeleteWindow, FProtocols, FMotifHints;
    Atom FChangeState, FWmState, FNetWmState, FNetWmStateHidden;
    Atom FClipboardAtom, FTargets, FUtf8, FTransfer;
    Window FSelectionWindow = 0;
    std::map<unsigned, Cursor> FCursors;
    std::map<HWND, Window> FWindows;
    std::map<Window, HWND> FHandles;
    std::map<HWND, TSize> FSizes;
    std::map<HWND, const TSurface*> FSurfaces;
    HWND FInConfigure = nullptr;
    bool FLost = false;
    // The pointer is over one of the windows, which sees its motion.
    bool FPointerIn = false;
    TX11Keyboard FKeyboard;
};

} // namespace

TWinBackend* CreateX11Backend(const char* DisplayName) {
    Display* D = XOpenDisplay(DisplayName);
    if (!D) return nullptr;
    return new TX11Backend(D);
}
