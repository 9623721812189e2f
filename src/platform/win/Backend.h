// Where top-level windows live: the headless backend keeps them as pixel
// surfaces only; the X11 backend mirrors each one in a real X window (a
// managed window, or an override-redirect one for pop-ups), copies painted
// pixels to it and turns X input, exposures, resizes and the window
// manager's close into this layer's input and messages. The window manager
// calls the backend at the points below; every call happens on the GUI
// thread.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/Forward.h"
#include "platform/win/WindowDefs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TWinBackend {
public:
    virtual ~TWinBackend() = default;
    virtual bool IsNative() const { return false; }
    // Rect in screen coordinates.
    virtual void WindowCreated(HWND, const TRect&, DWORD /*Style*/, DWORD /*ExStyle*/,
                               const AnsiString& /*Title*/) {}
    virtual void WindowDestroyed(HWND) {}
    virtual void WindowShown(HWND, bool /*Visible*/) {}
    virtual void WindowMoved(HWND, const TRect&) {}
    virtual void WindowTitle(HWND, const AnsiString&) {}
    // The window's owner (null: none); window managers keep an owned
    // window above its owner.
    virtual void WindowOwner(HWND, HWND /*Owner*/) {}
    // The visible top-level windows from the top down, as the layer stacks
    // them: the display stacks them so, which is also the order the layer
    // hit-tests input in.
    virtual void WindowsStacked(const std::vector<HWND>& /*TopFirst*/) {}
    // The pixels of Dirty (window coordinates) changed.
    virtual void Present(HWND, const TSurface&, const TRect& /*Dirty*/) {}
    // Handles the native events pending now, waiting up to TimeoutMs
    // (INFINITE: without limit) for the first one, or until WakeFd (when not
    // -1) or one of Also becomes readable; true when any event was handled.
    virtual bool Pump(Cardinal /*TimeoutMs*/, int /*WakeFd*/ = -1, const std::vector<int>& /*Also*/ = {}) {
        return false;
    }
    // The pixels of a top-level window as the display shows them (BGRA
    // words, top-down). The default reads the window's own surface.
    virtual bool ReadPixels(HWND, const TSurface& Own, std::vector<std::uint32_t>& Pixels, int& Width,
                            int& Height);
    // The display's own handle of a top-level window (the X window id); 0
    // when there is none.
    virtual unsigned long NativeHandle(HWND) const { return 0; }
    // Where the pointer is (screen coordinates) when the display knows
    // better than the input it gave the layer: the pointer is outside the
    // application's windows, which then see no motion. False: the layer's
    // own position (that of the last input) is current.
    virtual bool PointerPosition(TPoint& /*P*/) { return false; }
    // The cursor shown over the application's windows changed.
    virtual void CursorChanged(HCURSOR) {}
    // The clipboard: this process's contents changed (the display's
    // clipboard now offers them); another program owns the display's
    // clipboard; fetch its text (UTF-16, as the other program gave it).
    virtual void ClipboardChanged() {}
    virtual bool ClipboardForeign() { return false; }
    virtual bool FetchClipboardText(WideString& /*Text*/) { return false; }
};

TWinBackend* GetWinBackend();

// Chooses the backend: X11 on the named display (null: $DISPLAY); false,
// with the headless backend kept, when the display cannot be opened. The
// choice is made before the first window is created; the program calls
// ChooseWinBackend at start (X11 when DISPLAY is set and KELDRO_HEADLESS is
// not).
bool UseX11Backend(const char* DisplayName = nullptr);
void UseHeadlessBackend();
// A backend of the caller's own in place of the headless one (tests and
// benchmarks: one that keeps what is presented to it, for example).
void UseWinBackend(std::unique_ptr<TWinBackend> Backend);
// Called after each present of a top-level window's changed pixels, with
// the box sent (benchmarks time and count them); null: none.
void SetPresentHook(std::function<void(HWND, const TRect&)> Hook);
bool IsX11Backend();
void ChooseWinBackend();

// The display's connection broke (its server ended or the connection was
// cut). Handler runs once, on the GUI thread, from inside the call that found
// the break, so it should only note or post what is to be done. From then on
// the X11 backend makes no more calls to the display: windows keep their
// pixels and the message loop waits as the headless backend's does
// (IsX11Backend is false). Without a handler the process ends with status 1,
// as Xlib ends it. Choosing a backend again clears the state.
void SetDisplayLostHandler(std::function<void()> Handler);
bool IsDisplayLost();

// The pixels of a top-level window as displayed, and a PNG of them (for
// screenshots of the demo and of tests under Xvfb).
bool ReadWindowPixels(HWND Wnd, std::vector<std::uint32_t>& Pixels, int& Width, int& Height);
bool SaveWindowPng(HWND Wnd, const char* Path);
// A PNG of 0x00RRGGBB pixels, row after row.
bool SavePixelsPng(const std::vector<std::uint32_t>& Pixels, int Width, int Height, const char* Path);
unsigned long GetNativeWindowHandle(HWND Wnd);

// Created by UseX11Backend (X11Backend.cpp).
TWinBackend* CreateX11Backend(const char* DisplayName);
