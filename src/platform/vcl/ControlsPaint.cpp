// Painting of windowed controls and their graphic children; the control canvas and the custom and graphic
// controls.
#include "platform/vcl/Controls.h"

#include "platform/vcl/VclInternal.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

using namespace VclDetail;

// --- painting
void TWinControl::Invalidate() {
    // The last argument asks Windows to erase before painting. It is false for an opaque control,
    // which covers its own area, so the background does not flash through.
    if (FHandle) InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(csOpaque));
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

// Invalidate must come first: UpdateWindow sends WM_PAINT only when the window has a region
// waiting to be painted.
void TWinControl::Repaint() {
    Invalidate();
    Update();
}

// A DC in WParam means the caller has chosen where to paint, so buffering is skipped. That also
// ends the recursion: the buffered path performs WM_PAINT again with its memory DC and lands in
// PaintHandler.
void TWinControl::WMPaint(TMessage& M) {
    if (!FDoubleBuffered || M.WParam != 0) {
        PaintHandler(M);
        return;
    }
    // Double buffering: erase and paint into a bitmap, then copy it.
    PAINTSTRUCT PS;
    HDC DC = BeginPaint(FHandle, &PS);
    TRect R = GetClientRect();
    HDC MemDC = CreateCompatibleDC(DC);
    // A client area of zero width or height still gets a bitmap of at least 1 x 1, so that there
    // is a real one to select.
    HBITMAP MemBitmap = CreateCompatibleBitmap(DC, std::max(1, R.Right), std::max(1, R.Bottom));
    HGDIOBJ Old = SelectObject(MemDC, MemBitmap);
    // The order matters: a bitmap still selected into a DC cannot be deleted, so the old one goes
    // back first. The guard also runs EndPaint when a paint handler throws.
    ScopeGuard Done([&] {
        SelectObject(MemDC, Old);
        DeleteDC(MemDC);
        DeleteObject(MemBitmap);
        EndPaint(FHandle, &PS);
    });
    // BitBlt copies the whole client area, so the background has to be in the bitmap before the
    // control paints over it.
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(MemDC), reinterpret_cast<LPARAM>(MemDC));
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(MemDC), 0);
    BitBlt(DC, 0, 0, R.Right, R.Bottom, MemDC, 0, 0, SRCCOPY);
}

void TWinControl::PaintHandler(TMessage& M) {
    PAINTSTRUCT PS{};
    HDC DC = reinterpret_cast<HDC>(M.WParam);
    bool Own = DC == nullptr;
    if (Own) DC = BeginPaint(FHandle, &PS);
    ScopeGuard Done([&] {
        if (Own) EndPaint(FHandle, &PS);
    });
    if (FControls.empty()) {
        PaintWindow(DC);
        return;
    }
    // The exclusions hold just for the control's own painting. RestoreDC lifts them again, or the
    // opaque children could not draw in PaintControls.
    int Saved = SaveDC(DC);
    // Opaque graphic children draw every pixel of theirs themselves.
    for (TControl* C : FControls)
        if (C->GetVisible() && C->GetControlStyle().Contains(csOpaque)) {
            TRect R = C->GetBoundsRect();
            ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
        }
    PaintWindow(DC);
    RestoreDC(DC, Saved);
    PaintControls(DC, nullptr);
}

void TWinControl::PaintWindow(HDC DC) {
    TMessage M;
    M.Msg = WM_PAINT;
    M.WParam = reinterpret_cast<WPARAM>(DC);
    DefaultHandler(M);
}

// Paints the graphic children from First to the end of the list. A null First, or one that is not
// in the list, paints the whole list.
void TWinControl::PaintControls(HDC DC, TControl* First) {
    auto It = FControls.begin();
    if (First) {
        It = std::find(FControls.begin(), FControls.end(), First);
        if (It == FControls.end()) It = FControls.begin();
    }
    TRect Clip;
    GetClipBox(DC, &Clip);
    // The loop runs over a copy, so a paint handler that changes FControls does not invalidate the
    // iterator.
    std::vector<TControl*> List(It, FControls.end());
    for (TControl* C : List) {
        if (!(C->GetVisible() || (C->IsDesigning() && !C->GetControlStyle().Contains(csNoDesignVisible))))
            continue;
        TRect R = C->GetBoundsRect();
        if (R.Right <= Clip.Left || R.Left >= Clip.Right || R.Bottom <= Clip.Top || R.Top >= Clip.Bottom)
            continue;
        int Saved = SaveDC(DC);
        TPoint Org;
        GetWindowOrgEx(DC, &Org);
        // Moves the origin so that the child draws from 0,0. With an origin of 0 and a child at
        // Left 30, the new origin is -30 and the child's x = 0 lands on 30. The clip that follows
        // is in the child's coordinates.
        SetWindowOrgEx(DC, Org.x - R.Left, Org.y - R.Top, nullptr);
        IntersectClipRect(DC, 0, 0, C->GetWidth(), C->GetHeight());
        C->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
        RestoreDC(DC, Saved);
    }
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
    int Saved = SaveDC(DC);
    TPoint Org;
    GetWindowOrgEx(DC, &Org);
    SetWindowOrgEx(DC, Org.x - X, Org.y - Y, nullptr);
    IntersectClipRect(DC, 0, 0, FWidth, FHeight);
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    RestoreDC(DC, Saved);
    // Windowed children are not reached by the parent's WM_PAINT, so they are painted here. The DC
    // is already restored, hence the summed offsets: X = 10 and a child at Left 5 give 15.
    for (TWinControl* C : FWinControls)
        if (C->GetVisible()) C->PaintTo(DC, X + C->GetLeft(), Y + C->GetTop());
}

void TWinControl::WMEraseBkgnd(TMessage& M) {
    HDC DC = reinterpret_cast<HDC>(M.WParam);
    // The fill is left out just for an opaque control without graphic children. Result is 1 either
    // way, which tells Windows that the background is done.
    if (!FControlStyle.Contains(csOpaque) || !FControls.empty()) {
        TRect R = GetClientRect();
        ::FillRect(DC, &R, FBrush->GetHandle());
    }
    M.Result = 1;
}

// ------------------------------------------------------------------ canvases
namespace {
// The control canvases that keep a DC, with the window it draws on: a DC
// describes one place in one window and must not outlive either.
struct THeldDC {
    TControlCanvas* Canvas;
    HWND Wnd;
};
std::vector<THeldDC>& HeldDCs() {
    static std::vector<THeldDC> List;
    return List;
}

// Collects the matches first, because FreeHandle erases from the same list and would upset a loop
// over it.
template <typename F> void FreeHeldDCs(F&& Match) {
    std::vector<TControlCanvas*> Gone;
    for (const THeldDC& H : HeldDCs())
        if (Match(H)) Gone.push_back(H.Canvas);
    for (TControlCanvas* C : Gone)
        C->FreeHandle();
}
} // namespace

void VclDetail::FreeWindowCanvases(HWND Wnd) {
    if (Wnd) FreeHeldDCs([Wnd](const THeldDC& H) { return H.Wnd == Wnd; });
}

void VclDetail::FreeControlCanvases(TControl* Control) {
    if (!Control || HeldDCs().empty()) return;
    FreeHeldDCs([Control](const THeldDC& H) {
        // Climbs from the canvas's control through its parents, so the canvases of controls nested
        // inside Control are freed as well.
        for (TControl* C = H.Canvas->GetControl(); C; C = C->GetParent())
            if (C == Control) return true;
        return false;
    });
}

TControlCanvas::~TControlCanvas() {
    FreeHandle();
}

void TControlCanvas::SetControl(TControl* Value) {
    if (FControl == Value) return;
    FreeHandle();
    FControl = Value;
}

void TControlCanvas::FreeHandle() {
    if (!FDeviceContext) return;
    // The canvas lets go of the DC before it is released; afterwards the entry in HeldDCs goes
    // too.
    SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    auto& Held = HeldDCs();
    Held.erase(
        std::remove_if(Held.begin(), Held.end(), [this](const THeldDC& H) { return H.Canvas == this; }),
        Held.end());
}

// A windowed control draws on its own window. A graphic one borrows its parent's DC, with the
// origin and clip moved to its bounds. The DC is kept and reused until FreeHandle.
void TControlCanvas::CreateHandle() {
    if (!FControl) return;
    if (!FDeviceContext) {
        if (auto* W = dynamic_cast<TWinControl*>(FControl)) {
            FWindowHandle = W->GetHandle();
            FDeviceContext = GetDC(FWindowHandle);
        } else if (FControl->GetParent()) {
            FWindowHandle = FControl->GetParent()->GetHandle();
            FDeviceContext = GetDC(FWindowHandle);
            SetWindowOrgEx(FDeviceContext, -FControl->GetLeft(), -FControl->GetTop(), nullptr);
            IntersectClipRect(FDeviceContext, 0, 0, FControl->GetWidth(), FControl->GetHeight());
        }
        if (FDeviceContext) HeldDCs().push_back({this, FWindowHandle});
    }
    SetHandle(FDeviceContext);
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(new TControlCanvas) {
    static_cast<TControlCanvas*>(FCanvas)->SetControl(this);
}

TCustomControl::~TCustomControl() {
    delete FCanvas;
}

void TCustomControl::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomControl::PaintWindow(HDC DC) {
    PaintOnCanvas(FCanvas, DC, [this] { Paint(); });
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(new TControlCanvas) {
    static_cast<TControlCanvas*>(FCanvas)->SetControl(this);
}

TGraphicControl::~TGraphicControl() {
    delete FCanvas;
}

void TGraphicControl::Dispatch(TMessage& M) {
    if (M.Msg == WM_PAINT) {
        WMPaint(M);
        return;
    }
    TControl::Dispatch(M);
}

void TGraphicControl::WMPaint(TMessage& M) {
    // A graphic control has no window to call BeginPaint on, so without a DC in the message there
    // is nothing to paint on.
    if (M.WParam == 0) return;
    PaintOnCanvas(FCanvas, reinterpret_cast<HDC>(M.WParam), [this] { Paint(); });
}
