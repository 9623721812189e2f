// The backend in use, and reading back what it shows.
#include "platform/win/Backend.h"

#include "platform/win/WinInternal.h"

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace WinImpl;

namespace {
std::unique_ptr<TWinBackend> BackendHolder;
std::function<void()> DisplayLostHandler;
bool DisplayLost = false;
} // namespace

std::function<void(HWND, const TRect&)> WinImpl::PresentHook;

void WinImpl::NoteDisplayLost() {
    if (DisplayLost) return;
    // Set before the handler runs, so a further report from inside it returns at once.
    DisplayLost = true;
    // A program that takes no care of it ends as Xlib would end it.
    if (!DisplayLostHandler) std::exit(1);
    DisplayLostHandler();
}

void SetDisplayLostHandler(std::function<void()> Handler) {
    DisplayLostHandler = std::move(Handler);
}

bool IsDisplayLost() {
    return DisplayLost;
}

TWinBackend* WinImpl::Backend() {
    // The headless backend is made on first use, so callers get a backend even when none was
    // chosen.
    if (!BackendHolder) BackendHolder = std::make_unique<TWinBackend>();
    return BackendHolder.get();
}

bool TWinBackend::ReadPixels(HWND, const TSurface& Own, std::vector<std::uint32_t>& Pixels, int& Width,
                             int& Height) {
    Width = Own.Width;
    Height = Own.Height;
    Pixels.resize(static_cast<std::size_t>(Width) * Height);
    // Rows are packed without gaps, so with Width 10 the pixel at X 3, Y 2 lands at index 23; its
    // top byte becomes FF whatever the surface held there.
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            Pixels[static_cast<std::size_t>(Y) * Width + X] = Own.Row(Y)[X] | 0xFF000000u;
    return true;
}

TWinBackend* GetWinBackend() {
    return Backend();
}

bool UseX11Backend(const char* DisplayName) {
    TWinBackend* B = CreateX11Backend(DisplayName);
    // The holder changes only once the new backend exists, so a failed attempt keeps both the
    // current backend and the lost state.
    if (!B) return false;
    BackendHolder.reset(B);
    DisplayLost = false;
    return true;
}

void UseHeadlessBackend() {
    BackendHolder = std::make_unique<TWinBackend>();
    DisplayLost = false;
}

void SetPresentHook(std::function<void(HWND, const TRect&)> Hook) {
    PresentHook = std::move(Hook);
}

void UseWinBackend(std::unique_ptr<TWinBackend> Backend) {
    BackendHolder = Backend ? std::move(Backend) : std::make_unique<TWinBackend>();
    DisplayLost = false;
}

bool IsX11Backend() {
    return Backend()->IsNative();
}

void ChooseWinBackend() {
    const char* Headless = std::getenv("KELDRO_HEADLESS");
    const char* Display = std::getenv("DISPLAY");
    // An empty KELDRO_HEADLESS, or one that is exactly "0", does not ask for headless mode. If the
    // X11 attempt fails, the backend in place stays and the caller is not told.
    if (Display && *Display && !(Headless && *Headless && std::strcmp(Headless, "0") != 0))
        UseX11Backend(Display);
}

// A child window yields the pixels of its whole root window; the outputs stay untouched when there
// is no window or no surface.
bool ReadWindowPixels(HWND Wnd, std::vector<std::uint32_t>& Pixels, int& Width, int& Height) {
    TWindow* W = Find(Wnd);
    TWindow* R = W ? Root(W) : nullptr;
    if (!R || !R->Surface) return false;
    return Backend()->ReadPixels(R->Handle, *R->Surface, Pixels, Width, Height);
}

unsigned long GetNativeWindowHandle(HWND Wnd) {
    TWindow* W = Find(Wnd);
    TWindow* R = W ? Root(W) : nullptr;
    return R ? Backend()->NativeHandle(R->Handle) : 0;
}
