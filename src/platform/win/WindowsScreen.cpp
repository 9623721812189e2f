// The screen's device context. Its target is a surface of the screen's size
// composed from the screen's own pixels and, over them, the program's
// visible top-level windows in their stacking order. What is drawn on it is
// found by comparing the target with a copy taken when it was composed, and
// handed to the window on top at each pixel (or kept as the screen's own
// pixel where no window is) when the DC is released or read: feedback drawn
// on the screen, saved and restored around a drag, lands where the user
// sees it, in the windows' own pixels.
// Most uses of the screen's DC only measure text: its surfaces start as
// cleared memory never touched, a row takes the desktop's colour when first
// drawn on or composed, and the windows are composed into the target only
// when the DC is first drawn on or read.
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
    std::uint32_t Fill = 0;
    // Rows of Target and Shadow that hold pixels (the others are all 0 in
    // both and stand for the desktop); rows of Own likewise.
    std::vector<char> Ready, OwnReady;
    // The box whose target pixels may come from windows.
    TRect Composed{0, 0, 0, 0};
    // To compose before the DC is first drawn on or read.
    TRect Pending{0, 0, 0, 0};
    // What was drawn through the DC since it was taken.
    TRect Drawn{0, 0, 0, 0};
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
    State = std::make_unique<TScreenState>();
    State->Fill = ColorToPixel(GetSysColor(COLOR_DESKTOP));
    State->Own.AllocateZeroed(W, H);
    State->Target.AllocateZeroed(W, H);
    State->Shadow.AllocateZeroed(W, H);
    State->Ready.assign(static_cast<std::size_t>(State->Target.Height), 0);
    State->OwnReady.assign(static_cast<std::size_t>(State->Target.Height), 0);
}

// The rows Top to Bottom of Target and Shadow hold the desktop where they held nothing.
void MakeRowsReady(int Top, int Bottom) {
    Top = std::max(Top, 0);
    Bottom = std::min(Bottom, State->Target.Height);
    for (int Y = Top; Y < Bottom; ++Y) {
        char& Ready = State->Ready[static_cast<std::size_t>(Y)];
        if (Ready) continue;
        std::fill_n(State->Target.Row(Y), State->Target.Width, State->Fill);
        std::fill_n(State->Shadow.Row(Y), State->Shadow.Width, State->Fill);
        Ready = 1;
    }
}

std::uint32_t* OwnRow(int Y) {
    char& Ready = State->OwnReady[static_cast<std::size_t>(Y)];
    if (!Ready) {
        std::fill_n(State->Own.Row(Y), State->Own.Width, State->Fill);
        Ready = 1;
    }
    return State->Own.Row(Y);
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
        if (!State->Ready[static_cast<std::size_t>(Y)]) continue;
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
                OwnRow(Y)[X] = Drawn[X];
                continue;
            }
            const TPoint At = ScreenOrigin(Top->W);
            Top->W->Surface->Row(Y - At.Y)[X - At.X] = Drawn[X];
            NoteUnpresented(Top->W, {X - At.X, Y - At.Y, X - At.X + 1, Y - At.Y + 1});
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
    MakeRowsReady(Box.Top, Box.Bottom);
    HandOn(Box);
    for (int Y = Box.Top; Y < Box.Bottom; ++Y) {
        OwnRow(Y);
        CopyRow(State->Own, Box.Left, Y, State->Target, Box.Left, Y, Box.Width());
    }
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

// The windows as they are now, composed where they are and where they were
// before (pixels a window has left show the screen's own again), before
// the first drawing on or reading of the screen after a taking of its DC.
void ComposePending() {
    if (State->Pending.Right <= State->Pending.Left) return;
    const TRect Box = State->Pending;
    State->Pending = TRect{0, 0, 0, 0};
    State->Composed = TRect{0, 0, 0, 0};
    Compose(Box);
}

void ScreenBeforeDrawing(const TRect& Box) {
    if (!State) return;
    ComposePending();
    MakeRowsReady(Box.Top, Box.Bottom);
}
} // namespace

HDC WinImpl::ScreenDC() {
    EnsureState();
    // Every taking composes the windows as they are by then, also while
    // another DC on the screen stays open (a canvas that measures text on it
    // keeps one for its life): where windows were composed before and where
    // they are now, so that pixels a window has left show the screen's own
    // again.
    TRect Box{0, 0, 0, 0};
    for (const TShownWindow& S : ShownWindows()) Box = Union(Box, S.Box);
    State->Pending = Union(State->Pending, Union(Box, State->Composed));
    ++State->OpenCount;
    HDC DC = GdiCreateWindowDC(nullptr, &State->Target, {0, 0}, TRegionData(WholeScreen()));
    if (TDCObject* D = GdiDC(DC)) {
        D->Drawn = &State->Drawn;
        D->BeforeDrawing = &ScreenBeforeDrawing;
    }
    return DC;
}

bool WinImpl::IsScreenDC(const TDCObject& DC) {
    return DC.DCKind == TDCKind::Screen && State && DC.Target == &State->Target;
}

int WinImpl::ReleaseScreenDC(HDC DC) {
    GdiFreeWindowDC(DC);
    // A DC only measured with hands nothing on; what any DC on the screen
    // drew is handed on at once.
    if (State->Drawn.Right > State->Drawn.Left) {
        HandOn(WholeScreen());
        State->Drawn = TRect{0, 0, 0, 0};
    }
    if (State->OpenCount > 0) --State->OpenCount;
    PresentTouched();
    return 1;
}

void WinImpl::PrepareScreenForReading(const TDCObject& DC, const TRect& Area) {
    if (!IsScreenDC(DC)) return;
    ComposePending();
    // Only what is read is composed: a pixel read costs a pixel.
    Compose(Area);
}
