/*
 * Runs a timer on hidden windows and paints the simple controls: panel, image, paint box, bevel
 * and shape. The timer's setters lead to UpdateTimer, which starts or stops WM_TIMER; the window
 * procedure then finds the timer by its window in a shared map and calls its handler. The controls
 * keep their look in fields: a setter stores the value and asks for a repaint, a realignment or a
 * new window, and Paint reads the fields later. The image's picture and the shape's pen and brush
 * belong to the control and report their changes to it through OnChange.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <unordered_map>

// ------------------------------------------------------------------ timer
namespace {
// Never freed, as the controls' handle map: a timer freed at exit finds it.
// Hashed, as that map: each tick looks its timer up.
std::unordered_map<HWND, TTimer*>& Timers() {
    static auto* M = new std::unordered_map<HWND, TTimer*>;
    return *M;
}
} // namespace

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    // FAlive is set while a tick is in progress and points at a local of Timer(); clearing it
    // tells that call that the object is gone.
    if (FAlive) *FAlive = false;
    if (FWindowHandle) {
        KillTimer(FWindowHandle, 1);
        Timers().erase(FWindowHandle);
        DeallocateHWnd(FWindowHandle);
    }
}

void TTimer::Published(TPublisher& P) {
    P.Prop("Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled).Default(true);
    P.Prop("Interval", &TTimer::GetInterval, &TTimer::SetInterval).Default(1000);
    P.Prop("OnTimer", &TTimer::GetOnTimer, &TTimer::SetOnTimer);
}

// Static, as Windows wants a plain function: the TTimer is looked up by its window. A tick for a
// window that is not in the map falls through to the default procedure.
LRESULT TTimer::TimerWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Msg == WM_TIMER) {
        auto It = Timers().find(Wnd);
        if (It != Timers().end()) {
            try {
                It->second->Timer();
            } catch (...) {
                if (!ApplicationHandleException) throw;
                // Called inside the catch block, because the application's handler rethrows the
                // current exception to learn its type.
                ApplicationHandleException(nullptr);
            }
            return 0;
        }
    }
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// Brings the system timer in line with the fields. The old timer is killed first, so a change made
// while it runs starts a full new interval.
void TTimer::UpdateTimer() {
    if (FWindowHandle) KillTimer(FWindowHandle, 1);
    // Three conditions must hold together: enabled with an interval of 1000 but without a handler
    // starts nothing and makes no window. Once made, the window is kept for later starts and goes
    // in the destructor.
    if (FInterval != 0 && FEnabled && FOnTimer) {
        if (!FWindowHandle) {
            FWindowHandle = AllocateHWnd(TimerWndProc);
            Timers()[FWindowHandle] = this;
        }
        if (SetTimer(FWindowHandle, 1, FInterval, nullptr) == 0)
            throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    UpdateTimer();
}

// Unlike the other setters this one makes no comparison, so assigning a handler to a running timer
// restarts its interval.
void TTimer::SetOnTimer(const TNotifyEvent& Value) {
    FOnTimer = Value;
    UpdateTimer();
}

// A handler that pumps messages can bring a second tick of the same timer in here before the first
// has returned. Outer keeps the first call's flag: it is put back when the timer survives, and
// cleared when the timer was freed, so the outer call learns of it too and leaves the members
// alone.
void TTimer::Timer() {
    if (!FOnTimer) return;
    bool Alive = true;
    bool* Outer = FAlive;
    FAlive = &Alive;
    FOnTimer(this);
    if (Alive)
        FAlive = Outer;
    else if (Outer)
        *Outer = false;
}

// ------------------------------------------------------------------ panel
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents,  csSetCaption,
                                  csOpaque,          csDoubleClicks, csReplicatable, csParentBackground};
    FWidth = 185;
    FHeight = 41;
    // The colour is written to the field directly, so the brush has to be given the same one by
    // hand.
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
    FParentColor = false;
}

void TCustomPanel::Published(TPublisher& P) {
    P.Prop("BevelInner", &TCustomPanel::GetBevelInner, &TCustomPanel::SetBevelInner).Default(bvNone);
    P.Prop("BevelOuter", &TCustomPanel::GetBevelOuter, &TCustomPanel::SetBevelOuter).Default(bvRaised);
    P.Prop("BevelWidth", &TCustomPanel::GetBevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
    P.Prop("BorderWidth", &TCustomPanel::GetBorderWidth, &TCustomPanel::SetBorderWidth).Default(0);
    P.Prop("Alignment", &TCustomPanel::GetAlignment, &TCustomPanel::SetAlignment).Default(taCenter);
}

void TCustomPanel::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) Params.Style |= WS_BORDER;
    // These class styles would make Windows invalidate the whole window whenever its width or
    // height changes.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomPanel::CMTextChanged(TMessage&) {
    Invalidate();
}

// The bevel takes room from the children, as AdjustClientRect computes, so they are realigned
// before the repaint. The same holds for the outer bevel, the bevel width and the border width.
void TCustomPanel::SetBevelInner(TBevelCut Value) {
    FBevelInner = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
    FBevelOuter = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
    FBevelWidth = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderWidth(Integer Value) {
    FBorderWidth = Value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    // The border is a window style read in CreateParams, so the window has to be made again.
    RecreateWnd();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

// Takes off what Paint draws around the face. With a border of 2, both bevels and a bevel width of
// 1, that is 2 + 1 + 1 = 4 on each side: 185 by 41 leaves 177 by 33.
void TCustomPanel::AdjustClientRect(TRect& Rect) {
    int BevelSize = FBorderWidth;
    if (FBevelOuter != bvNone) BevelSize += FBevelWidth;
    if (FBevelInner != bvNone) BevelSize += FBevelWidth;
    Rect.Left += BevelSize;
    Rect.Top += BevelSize;
    Rect.Right -= BevelSize;
    Rect.Bottom -= BevelSize;
}

namespace {
// Draws Width nested one-pixel rings and shrinks R as it goes, so that R is the inside of the
// frame on return. For {0, 0, 10, 10} and width 1 the ring runs through pixels 0 to 9 and R
// becomes {1, 1, 9, 9}.
void Frame3D(TCanvas* C, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
    for (int I = 0; I < Width; ++I) {
        --R.Bottom;
        --R.Right;
        C->GetPen()->SetColor(TopColor);
        C->Polyline({{R.Left, R.Bottom}, {R.Left, R.Top}, {R.Right, R.Top}});
        C->GetPen()->SetColor(BottomColor);
        // GDI leaves out the last point of a polyline, so the line goes one pixel past the left
        // edge to colour the bottom left corner.
        C->Polyline({{R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left - 1, R.Bottom}});
        ++R.Left;
        ++R.Top;
    }
}
} // namespace

// Works from the outside in: outer bevel, border, inner bevel, face, caption. R shrinks by the
// same amounts that AdjustClientRect takes off.
void TCustomPanel::Paint() {
    TRect R = GetClientRect();
    TCanvas* C = FCanvas;
    if (FBevelOuter != bvNone)
        Frame3D(C, R, FBevelOuter == bvLowered ? clBtnShadow : clBtnHighlight,
                FBevelOuter == bvLowered ? clBtnHighlight : clBtnShadow, FBevelWidth);
    if (FBorderWidth > 0) {
        C->GetBrush()->SetColor(FColor);
        C->FrameRect(R);
        R.Left += FBorderWidth, R.Top += FBorderWidth, R.Right -= FBorderWidth, R.Bottom -= FBorderWidth;
    }
    if (FBevelInner != bvNone)
        Frame3D(C, R, FBevelInner == bvLowered ? clBtnShadow : clBtnHighlight,
                FBevelInner == bvLowered ? clBtnHighlight : clBtnShadow, FBevelWidth);
    C->GetBrush()->SetColor(FColor);
    C->FillRect(R);
    AnsiString Text = GetCaption();
    if (!Text.empty()) {
        C->GetBrush()->SetStyle(bsClear);
        C->SetFont(FFont);
        // Indexed by the alignment value, so the order must stay that of TAlignment: left, right,
        // centre.
        static const UINT Align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
        DrawTextA(C->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &R,
                  DrawTextBiDiModeFlags(DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | Align[FAlignment]));
    }
    TCustomControl::Paint();
}

// ------------------------------------------------------------------ image
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), FPicture(new TPicture) {
    FControlStyle.Include(csReplicatable);
    FPicture->SetOnChange(TNotifyEvent(this, &TImage::PictureChanged));
    FWidth = 105;
    FHeight = 105;
}

TImage::~TImage() {
    delete FPicture;
}

void TImage::PictureChanged(TObject*) {
    // An empty picture has no size to take, and the control then keeps its own.
    if (FAutoSize && FPicture->GetWidth() > 0 && FPicture->GetHeight() > 0)
        SetBounds(FLeft, FTop, FPicture->GetWidth(), FPicture->GetHeight());
    // The graphic may be a new one that does not yet carry the image's setting.
    if (FPicture->GetGraphic()) FPicture->GetGraphic()->SetTransparent(FTransparent);
    Invalidate();
}

void TImage::SetStretch(bool Value) {
    FStretch = Value;
    Invalidate();
}

void TImage::SetCenter(bool Value) {
    FCenter = Value;
    Invalidate();
}

void TImage::SetTransparent(bool Value) {
    FTransparent = Value;
    if (FPicture->GetGraphic()) FPicture->GetGraphic()->SetTransparent(Value);
    Invalidate();
}

// Stretch wins over centring and ignores the picture's proportions. A 32 by 32 picture centred in
// 105 by 105 starts at (105 - 32) / 2 = 36, giving {36, 36, 68, 68}; a larger picture gets a
// negative origin and is cut on both sides.
TRect TImage::DestRect() {
    int W = FPicture->GetWidth(), H = FPicture->GetHeight();
    if (FStretch) return TRect{0, 0, FWidth, FHeight};
    if (FCenter) {
        int L = (FWidth - W) / 2, T = (FHeight - H) / 2;
        return TRect{L, T, L + W, T + H};
    }
    return TRect{0, 0, W, H};
}

void TImage::Paint() {
    TGraphic* G = FPicture->GetGraphic();
    // A picture that cannot be drawn leaves the image blank: a paint that
    // raised would be told in a box, and the box's repaint raise again.
    if (!G || G->GetEmpty() || PictureSizeTooLarge(G->GetWidth(), G->GetHeight())) return;
    try {
        FCanvas->StretchDraw(DestRect(), G);
    } catch (const std::exception& E) {
        // Errors that are not drawing failures go on to the caller.
        if (!IsPictureDrawFailure(E)) throw;
    }
}

// ------------------------------------------------------------------ paint box
TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle.Include(csReplicatable);
    FWidth = 105;
    FHeight = 105;
}

void TPaintBox::Paint() {
    if (OnPaint) OnPaint(this);
}

// ------------------------------------------------------------------ bevel
TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle.Include(csReplicatable);
    FWidth = 50;
    FHeight = 50;
}

void TBevel::Published(TPublisher& P) {
    P.Prop("Shape", &TBevel::GetShape, &TBevel::SetShape).Default(bsBox);
    P.Prop("Style", &TBevel::GetStyle, &TBevel::SetStyle).Default(bsLowered);
}

void TBevel::SetShape(TBevelShape Value) {
    if (FShape == Value) return;
    FShape = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* C = FCanvas;
    C->GetPen()->SetWidth(1);
    C->GetPen()->SetStyle(psSolid);
    // Lowered: shadow above and left, highlight below and right.
    TColor Color1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor Color2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    // Corners are inclusive pixels here, hence the W - 1 and H - 1 of the callers. The bottom left
    // pixel keeps the first colour, as the second polyline stops short of it.
    auto BevelRect = [&](const TRect& R, TColor First, TColor Second) {
        C->GetPen()->SetColor(First);
        C->Polyline({{R.Left, R.Bottom}, {R.Left, R.Top}, {R.Right, R.Top}});
        C->GetPen()->SetColor(Second);
        C->Polyline({{R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}});
    };
    auto BevelLine = [&](TColor Color, int X1, int Y1, int X2, int Y2) {
        C->GetPen()->SetColor(Color);
        C->MoveTo(X1, Y1);
        C->LineTo(X2, Y2);
    };
    int W = FWidth, H = FHeight;
    switch (FShape) {
    case bsBox:
        BevelRect(TRect{0, 0, W - 1, H - 1}, Color1, Color2);
        break;
    case bsFrame:
        // Two rectangles a pixel apart: an etched (or bumped) frame.
        BevelRect(TRect{1, 1, W - 1, H - 1}, Color2, Color2);
        BevelRect(TRect{0, 0, W - 2, H - 2}, Color1, Color1);
        break;
    case bsTopLine:
        BevelLine(Color1, 0, 0, W, 0);
        BevelLine(Color2, 0, 1, W, 1);
        break;
    case bsBottomLine:
        // The pair takes the last two rows: 48 and 49 for a height of 50.
        BevelLine(Color1, 0, H - 2, W, H - 2);
        BevelLine(Color2, 0, H - 1, W, H - 1);
        break;
    case bsLeftLine:
        BevelLine(Color1, 0, 0, 0, H);
        BevelLine(Color2, 1, 0, 1, H);
        break;
    case bsRightLine:
        BevelLine(Color1, W - 2, 0, W - 2, H);
        BevelLine(Color2, W - 1, 0, W - 1, H);
        break;
    case bsSpacer:
        break;
    }
}

// ------------------------------------------------------------------ shape
TShape::TShape(TComponent* AOwner) : TGraphicControl(AOwner), FPen(new TPen), FBrush(new TBrush) {
    FControlStyle.Include(csReplicatable);
    FWidth = 65;
    FHeight = 65;
    // Changes made through GetPen() and GetBrush() thus repaint the shape as well.
    FPen->SetOnChange(TNotifyEvent(this, &TShape::StyleChanged));
    FBrush->SetOnChange(TNotifyEvent(this, &TShape::StyleChanged));
}

TShape::~TShape() {
    delete FPen;
    delete FBrush;
}

void TShape::Published(TPublisher& P) {
    P.Prop("Shape", &TShape::GetShape, &TShape::SetShape).Default(stRectangle);
}

void TShape::StyleChanged(TObject*) {
    Invalidate();
}

void TShape::SetShape(TShapeType Value) {
    if (FShape == Value) return;
    FShape = Value;
    Invalidate();
}

// A wide pen straddles the outline, so the rectangle moves in by half its width. At 65 by 65, pen
// 1 gives {0, 0, 65, 65} and pen 3 gives {1, 1, 64, 64}. A square in 100 by 60 with pen 1 has side
// 60 and starts at (100 - 60) / 2 = 20.
TRect TShape::ShapeRect() const {
    int PenWidth = FPen->GetWidth();
    int X = PenWidth / 2, Y = X;
    int W = FWidth - PenWidth + 1, H = FHeight - PenWidth + 1;
    // A pen of width 0 still draws one pixel, so it gets the same rectangle as width 1.
    if (PenWidth == 0) {
        --W;
        --H;
    }
    int S = std::min(W, H);
    if (FShape == stSquare || FShape == stRoundSquare || FShape == stCircle) {
        X += (W - S) / 2;
        Y += (H - S) / 2;
        W = S;
        H = S;
    }
    return TRect{X, Y, X + W, Y + H};
}

void TShape::Paint() {
    FCanvas->SetPen(FPen);
    FCanvas->SetBrush(FBrush);
    TRect R = ShapeRect();
    int S = std::min(R.Width(), R.Height());
    switch (FShape) {
    case stRectangle:
    case stSquare:
        FCanvas->Rectangle(R);
        break;
    case stRoundRect:
    case stRoundSquare:
        // The corners scale with the shorter side: 65 gives 65 / 4 = 16.
        FCanvas->RoundRect(R.Left, R.Top, R.Right, R.Bottom, S / 4, S / 4);
        break;
    case stEllipse:
    case stCircle:
        FCanvas->Ellipse(R);
        break;
    }
}
