// The screen's device context. Its target is a surface of the screen's size
// composed from the screen's own pixels and, over them, the program's
// visible top-level windows in their stacking order. What is drawn on it is
// found by comparing the target with a copy taken when it was composed, and
// handed to the window on top at each pixel (or kept as the screen's own
// pixel where no window is) when the DC is released or read: feedback drawn
// on the screen, saved and restored around a drag, lands where the user
// sees it, in the windows' own pixels.
#include "platform/win/Windows.h"

#include "platform/win/Backend.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/WinInternal.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace WinImpl;

namespace {
struct TScreenState {
    TSurface Own;    // what no window covers
    TSurface Target; // the DC's pixels
    TSurface Shadow; // the target as last composed or handed on
    // The box whose target pixels may come from windows.
    TRect Composed{0, 0, 0, 0};
    int OpenCount = 0;
    std::vector<HWND> Touched;
};
std::unique_ptr<TScreenState> State;

struct TShownWindow {
    TWindow* W;
    TRect Box; // screen pixels
};

TRect Intersect(const TRect& A, const TRect& B) {
    TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
    if (R.Left >= R.Right || R.Top >= R.Bottom) return TRect{0, 0, 0, 0};
    return R;
}

TRect Union(const TRect& A, const TRect& B) {
    if (A.Left >= A.Right || A.Top >= A.Bottom) return B;
    if (B.Left >= B.Right || B.Top >= B.Bottom) return A;
    return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                 std::max(A.Bottom, B.Bottom)};
}

TRect WholeScreen() { return TRect{0, 0, State->Target.Width, State->Target.Height}; }

// Top first.
std::vector<TShownWindow> ShownWindows() {
    std::vector<TShownWindow> Result;
    for (HWND H : TopLevels) {
        TWindow* W = Find(H);
        if (!W || !W->Surface || !(W->Style & WS_VISIBLE) || (W->Style & WS_MINIMIZE)) continue;
        const TPoint At = ScreenOrigin(W);
        const TRect Box = Intersect(TRect{At.X, At.Y, At.X + W->Surface->Width, At.Y + W->Surface->Height},
                                    WholeScreen());
        if (Box.Right > Box.Left) Result.push_back({W, Box});
    }
    return Result;
}

void EnsureState() {
    const int W = GetSystemMetrics(SM_CXSCREEN), H = GetSystemMetrics(SM_CYSCREEN);
    if (State && (State->OpenCount > 0 || (State->Target.Width == W && State->Target.Height == H))) return;
    const std::uint32_t Fill = ColorToPixel(GetSysColor(COLOR_DESKTOP));
    State = std::make_unique<TScreenState>();
    State->Own.Allocate(W, H, Fill);
    State->Target.Allocate(W, H, Fill);
    State->Shadow.Allocate(W, H, Fill);
}

void CopyRow(const TSurface& From, int FX, int FY, TSurface& To, int TX, int TY, int Count) {
    std::memcpy(To.Row(TY) + TX, From.Row(FY) + FX, static_cast<std::size_t>(Count) * sizeof(std::uint32_t));
}

// What was drawn in Box goes to the window on top at each pixel, or to the
// screen's own pixels.
void HandOn(const TRect& Area) {
    const TRect Box = Intersect(Area, WholeScreen());
    if (Box.Right <= Box.Left) return;
    std::vector<TShownWindow> Windows;
    bool Listed = false;
    const std::size_t Bytes = static_cast<std::size_t>(Box.Width()) * sizeof(std::uint32_t);
    for (int Y = Box.Top; Y < Box.Bottom; ++Y) {
        std::uint32_t* Drawn = State->Target.Row(Y);
        std::uint32_t* Before = State->Shadow.Row(Y);
        if (std::memcmp(Drawn + Box.Left, Before + Box.Left, Bytes) == 0) continue;
        if (!Listed) Windows = ShownWindows(), Listed = true;
        for (int X = Box.Left; X < Box.Right; ++X) {
            if (Drawn[X] == Before[X]) continue;
            Before[X] = Drawn[X];
            auto Top = std::find_if(Windows.begin(), Windows.end(), [&](const TShownWindow& S) {
                return X >= S.Box.Left && X < S.Box.Right && Y >= S.Box.Top && Y < S.Box.Bottom;
            });
            if (Top == Windows.end()) {
                State->Own.Row(Y)[X] = Drawn[X];
                continue;
            }
            const TPoint At = ScreenOrigin(Top->W);
            Top->W->Surface->Row(Y - At.Y)[X - At.X] = Drawn[X];
            if (std::find(State->Touched.begin(), State->Touched.end(), Top->W->Handle) == State->Touched.end())
                State->Touched.push_back(Top->W->Handle);
        }
    }
}

// The target in Area shows the windows as they are now over the screen's
// own pixels.
void Compose(const TRect& Area) {
    const TRect Box = Intersect(Area, WholeScreen());
    if (Box.Right <= Box.Left) return;
    HandOn(Box);
    for (int Y = Box.Top; Y < Box.Bottom; ++Y) CopyRow(State->Own, Box.Left, Y, State->Target, Box.Left, Y, Box.Width());
    const std::vector<TShownWindow> Windows = ShownWindows();
    for (auto It = Windows.rbegin(); It != Windows.rend(); ++It) {
        const TRect Part = Intersect(It->Box, Box);
        if (Part.Right <= Part.Left) continue;
        const TPoint At = ScreenOrigin(It->W);
        for (int Y = Part.Top; Y < Part.Bottom; ++Y)
            CopyRow(*It->W->Surface, Part.Left - At.X, Y - At.Y, State->Target, Part.Left, Y, Part.Width());
    }
    for (int Y = Box.Top; Y < Box.Bottom; ++Y) CopyRow(State->Target, Box.Left, Y, State->Shadow, Box.Left, Y, Box.Width());
    State->Composed = Union(State->Composed, Box);
}

void PresentTouched() {
    std::vector<HWND> Touched;
    Touched.swap(State->Touched);
    for (HWND H : Touched)
        if (Find(H)) PresentWindow(H);
}
} // namespace

HDC WinImpl::ScreenDC() {
    EnsureState();
    // Where windows were composed before and where they are now: pixels a
    // window has left show the screen's own again.
    TRect Box{0, 0, 0, 0};
    for (const TShownWindow& S : ShownWindows()) Box = Union(Box, S.Box);
    const TRect Before = State->Composed;
    State->Composed = TRect{0, 0, 0, 0};
    Compose(Union(Box, Before));
    ++State->OpenCount;
    return GdiCreateWindowDC(nullptr, &State->Target, {0, 0}, TRegionData(WholeScreen()));
}

bool WinImpl::IsScreenDC(const TDCObject& DC) {
    return DC.DCKind == TDCKind::Screen && State && DC.Target == &State->Target;
}

int WinImpl::ReleaseScreenDC(HDC DC) {
    GdiFreeWindowDC(DC);
    HandOn(WholeScreen());
    if (State->OpenCount > 0) --State->OpenCount;
    PresentTouched();
    return 1;
}

void WinImpl::PrepareScreenForReading(const TDCObject& DC, const TRect& Area) {
    if (!IsScreenDC(DC)) return;
    // Only what is read is composed: a pixel read costs a pixel.
    Compose(Area);
}
