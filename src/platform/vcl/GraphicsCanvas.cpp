// The canvas: drawing on a device context with the font, pen and brush.
#include "platform/vcl/Graphics.h"

#include "platform/vcl/VclInternal.h"

#include "platform/win/Gdi.h"
#include "platform/win/Surface.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

// Draws on a device context while keeping a record, in FState, of which of the canvas's font, pen
// and brush are selected into it. A change to one of these objects drops its flag, and
// RequiredState later selects again just what the next call lacks. A drawing call runs Changing,
// then RequiredState, then the GDI function, then Changed, so listeners hear of it before and
// after. SetHandle attaches and detaches the context and carries the pen position over.
TCanvas::TCanvas() : FFont(new TFont), FPen(new TPen), FBrush(new TBrush) {
    FFont->SetOnChange(TNotifyEvent(this, &TCanvas::FontChanged));
    FPen->SetOnChange(TNotifyEvent(this, &TCanvas::PenChanged));
    FBrush->SetOnChange(TNotifyEvent(this, &TCanvas::BrushChanged));
    // OnChanging is the moment to take the old handle out of the context, while OnChange merely
    // marks the selection as stale.
    FFont->FOnChanging = TNotifyEvent(this, &TCanvas::ObjectChanging);
    FPen->FOnChanging = TNotifyEvent(this, &TCanvas::ObjectChanging);
    FBrush->FOnChanging = TNotifyEvent(this, &TCanvas::ObjectChanging);
}

TCanvas::~TCanvas() {
    // Detaching comes first: it puts stock objects back into the context while the three objects
    // still exist, since GDI does not properly free a pen or brush that is still selected. The
    // context itself is not released here.
    SetHandle(nullptr);
    delete FFont;
    delete FPen;
    delete FBrush;
}

void TCanvas::ObjectChanging(TObject* Sender) {
    // The object is about to free its handle: take it out of the context.
    if (!FHandle) return;
    // A cleared flag means there is nothing of this object to take out. Clearing it here makes the
    // next RequiredState select the new handle.
    if (Sender == FFont && FState.Contains(csFontValid)) {
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
        FState.Exclude(csFontValid);
    } else if (Sender == FPen && FState.Contains(csPenValid)) {
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
        FState.Exclude(csPenValid);
    } else if (Sender == FBrush && FState.Contains(csBrushValid)) {
        SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
        FState.Exclude(csBrushValid);
    }
}

// Nothing is selected yet: the new handle and colour are fetched at the next RequiredState, so
// several property changes in a row cost one selection.
void TCanvas::FontChanged(TObject*) {
    FState.Exclude(csFontValid);
}
void TCanvas::PenChanged(TObject*) {
    FState.Exclude(csPenValid);
}
void TCanvas::BrushChanged(TObject*) {
    FState.Exclude(csBrushValid);
}

// One valid flag is enough to put all three stock objects back. The flags are cleared even without
// a context, but csHandleValid is left for SetHandle to deal with.
void TCanvas::DeselectHandles() {
    if (FHandle &&
        (FState.Contains(csFontValid) || FState.Contains(csPenValid) || FState.Contains(csBrushValid))) {
        SelectObject(FHandle, GetStockObject(BLACK_PEN));
        SelectObject(FHandle, GetStockObject(HOLLOW_BRUSH));
        SelectObject(FHandle, GetStockObject(SYSTEM_FONT));
    }
    FState.Exclude(csFontValid);
    FState.Exclude(csPenValid);
    FState.Exclude(csBrushValid);
}

// The caller may draw through the handle, so Changing is raised and all three objects are selected
// beforehand. Changed is not raised. Without a context this throws EInvalidOperation.
HDC TCanvas::GetHandle() {
    Changing();
    RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
    return FHandle;
}

// Setting the same handle again keeps the current selections. The old context is left holding
// stock objects and is not released, so that stays with whoever supplied it. The new one gets its
// font, pen and brush only when a call needs them.
void TCanvas::SetHandle(HDC Value) {
    if (FHandle == Value) return;
    if (FHandle) {
        DeselectHandles();
        FHandle = nullptr;
        FState.Exclude(csHandleValid);
    }
    if (Value) {
        FState.Include(csHandleValid);
        FHandle = Value;
        ::MoveToEx(FHandle, FPenPos.x, FPenPos.y, nullptr);
    }
}

// Leaves FHandle null, which RequiredState turns into EInvalidOperation: a plain canvas can draw
// only after SetHandle has given it a context.
void TCanvas::CreateHandle() {}

// Only the difference is worked on: with handle and pen valid, a request for handle, pen and brush
// leaves just the brush to select. The handle must come first because the other steps select into
// it.
void TCanvas::RequiredState(TCanvasState ReqState) {
    TCanvasState Needed = ReqState - FState;
    if (Needed.Empty()) return;
    if (Needed.Contains(csHandleValid)) {
        CreateHandle();
        if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
        FState.Include(csHandleValid);
    }
    if (Needed.Contains(csFontValid)) {
        SelectObject(FHandle, FFont->GetHandle());
        // The text colour belongs to the context and not to the font handle, so it has to be set
        // along with it.
        SetTextColor(FHandle, ColorToRGB(FFont->GetColor()));
        FState.Include(csFontValid);
    }
    if (Needed.Contains(csPenValid)) {
        // The pen mode is used as the index, so the entries must keep the order of its
        // enumeration: mode 0 gives R2_BLACK and mode 4 gives R2_COPYPEN.
        static const int Rops[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                   R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                   R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                   R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
        SelectObject(FHandle, FPen->GetHandle());
        SetROP2(FHandle, Rops[FPen->GetMode()]);
        FState.Include(csPenValid);
    }
    if (Needed.Contains(csBrushValid)) {
        SelectObject(FHandle, FBrush->GetHandle());
        // In OPAQUE mode GDI fills the gaps in text, dashed lines and hatches with the background
        // colour. That is why text and line calls ask for csBrushValid too.
        SetBkColor(FHandle, ColorToRGB(FBrush->GetColor()));
        SetBkMode(FHandle, FBrush->GetStyle() == bsSolid ? OPAQUE : TRANSPARENT);
        FState.Include(csBrushValid);
    }
}

void TCanvas::Changing() {
    if (FOnChanging) FOnChanging(this);
}

void TCanvas::Changed() {
    if (FOnChange) FOnChange(this);
}

// The context is asked because GDI calls can move the position by themselves, and FPenPos is
// refreshed with the answer.
TPoint TCanvas::GetPenPos() {
    RequiredState({csHandleValid});
    GetCurrentPositionEx(FHandle, &FPenPos);
    return FPenPos;
}

TColor TCanvas::GetPixel(int X, int Y) {
    RequiredState({csHandleValid});
    return static_cast<TColor>(::GetPixel(FHandle, X, Y));
}

void TCanvas::SetPixel(int X, int Y, TColor Value) {
    Changing();
    RequiredState({csHandleValid, csPenValid});
    ::SetPixel(FHandle, X, Y, ColorToRGB(Value));
    Changed();
}

TRect TCanvas::GetClipRect() {
    RequiredState({csHandleValid});
    TRect R;
    GetClipBox(FHandle, &R);
    return R;
}

// Moving draws nothing, so no change events are raised. The copy in FPenPos lets SetHandle restore
// the position on another context.
void TCanvas::MoveTo(int X, int Y) {
    RequiredState({csHandleValid});
    ::MoveToEx(FHandle, X, Y, nullptr);
    FPenPos = TPoint{X, Y};
}

void TCanvas::LineTo(int X, int Y) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::LineTo(FHandle, X, Y);
    FPenPos = TPoint{X, Y};
    Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polyline(FHandle, Points.data(), static_cast<int>(Points.size()));
    Changed();
}

// GDI joins the last point to the first and fills the inside with the brush, whereas Polyline
// leaves the figure open.
void TCanvas::Polygon(const std::vector<TPoint>& Points) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polygon(FHandle, Points.data(), static_cast<int>(Points.size()));
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Rectangle(FHandle, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::RoundRect(FHandle, X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Ellipse(FHandle, X1, Y1, X2, Y2);
    Changed();
}

// The first two points bound the full ellipse. The other two only give the directions from its
// centre where the arc starts and ends, so they need not lie on the curve. Pie and Chord take
// their points the same way.
void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Arc(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Pie(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Chord(FHandle, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Lock() {
    FLock.lock();
    ++FLockCount;
}

void TCanvas::Unlock() {
    // An unmatched Unlock is ignored rather than releasing a lock this
    // thread does not hold.
    if (FLockCount <= 0) return;
    // The count is lowered before the release, while the lock still guards it.
    --FLockCount;
    FLock.unlock();
}

// Does not wait. The count rises only when the lock was obtained, so only a true result is to be
// matched by an Unlock.
bool TCanvas::TryLock() {
    if (!FLock.try_lock()) return false;
    ++FLockCount;
    return true;
}

void TCanvas::FillRect(const TRect& R) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FillRect(FHandle, &R, FBrush->GetHandle());
    Changed();
}

void TCanvas::FrameRect(const TRect& R) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FrameRect(FHandle, &R, FBrush->GetHandle());
    Changed();
}

// GDI draws this frame by XOR, so a second call with the same rectangle removes it again.
void TCanvas::DrawFocusRect(const TRect& R) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::DrawFocusRect(FHandle, &R);
    Changed();
}

// The pen ends up behind the text: at X 10 with a text 35 wide it moves to 45, with Y unchanged.
void TCanvas::TextOut(int X, int Y, const AnsiString& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ExtTextOutA(FHandle, X, Y, 0, nullptr, Text.data(), static_cast<UINT>(Text.size()), nullptr);
    MoveTo(X + TextWidth(Text), Y);
    Changed();
}

// The text is cut off at R, and R is filled with the background colour first unless the brush is
// bsClear. Unlike TextOut, this leaves the pen position alone.
void TCanvas::TextRect(const TRect& R, int X, int Y, const AnsiString& Text) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    UINT Options = ETO_CLIPPED;
    if (FBrush->GetStyle() != bsClear) Options |= ETO_OPAQUE;
    ExtTextOutA(FHandle, X, Y, Options, &R, Text.data(), static_cast<UINT>(Text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const AnsiString& Text) {
    RequiredState({csHandleValid, csFontValid});
    TSize S{0, 0};
    GetTextExtentPoint32A(FHandle, Text.data(), static_cast<int>(Text.size()), &S);
    return S;
}

// The graphic is drawn at its own size with its top left corner at X, Y. Black on white is set
// first because GDI uses the text and background colours when it converts monochrome bitmaps.
void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    Changing();
    RequiredState({csHandleValid});
    SetBkColor(FHandle, 0xFFFFFF);
    SetTextColor(FHandle, 0);
    Graphic->Draw(this, TRect{X, Y, X + Graphic->GetWidth(), Y + Graphic->GetHeight()});
    // The colours set above replaced those of the font and brush. Dropping both flags makes the
    // next call set them again.
    FState.Exclude(csFontValid);
    FState.Exclude(csBrushValid);
    Changed();
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
    if (!Graphic || Graphic->GetEmpty()) return;
    Changing();
    RequiredState({csHandleValid});
    Graphic->Draw(this, R);
    Changed();
}

// Rectangles of different sizes scale the picture, and FCopyMode says how source and destination
// combine. The source's FHandle is read directly after its RequiredState, so its Changing event is
// not raised for a mere read.
void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    Canvas->RequiredState({csHandleValid, csBrushValid});
    StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top, Canvas->FHandle,
               Source.Left, Source.Top, Source.Right - Source.Left, Source.Bottom - Source.Top, FCopyMode);
    Changed();
}

// Copies Source to a temporary bitmap, replaces the pixels equal to Color with the brush colour,
// and stretches the result into Dest. An empty bitmap or source rectangle draws nothing and raises
// no events.
void TCanvas::BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color) {
    if (!Bitmap || Bitmap->GetEmpty()) return;
    int W = Source.Right - Source.Left, H = Source.Bottom - Source.Top;
    if (W <= 0 || H <= 0) return;
    TBitmap Temp(W, H);
    Temp.GetCanvas()->CopyRect(TRect{0, 0, W, H}, Bitmap->GetCanvas(), Source);
    COLORREF Key = ColorToRGB(Color) & 0xFFFFFF, Fill = ColorToRGB(FBrush->GetColor()) & 0xFFFFFF;
    // GDI may still hold the copy in its batch, so it has to be flushed before the pixels are read
    // straight from memory.
    GdiFlush();
    for (int Y = 0; Y < H; ++Y) {
        auto* Row = static_cast<std::uint32_t*>(Temp.GetScanLine(Y));
        for (int X = 0; X < W; ++X)
            if (PixelToColor(Row[X] & 0xFFFFFF) == Key) Row[X] = ColorToPixel(Fill);
    }
    Changing();
    RequiredState({csHandleValid});
    StretchBlt(FHandle, Dest.Left, Dest.Top, Dest.Right - Dest.Left, Dest.Bottom - Dest.Top,
               Temp.GetCanvas()->GetHandle(), 0, 0, W, H, SRCCOPY);
    Changed();
}

// Spreads from X, Y to the four neighbours of each filled pixel, within the clip box. With
// fsSurface it fills the connected area of Color, otherwise everything up to a border of Color.
void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle) {
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    TRect Clip;
    if (GetClipBox(FHandle, &Clip) == ERROR || X < Clip.Left || Y < Clip.Top || X >= Clip.Right ||
        Y >= Clip.Bottom) {
        Changed();
        return;
    }
    COLORREF Key = ColorToRGB(Color) & 0xFFFFFF, Fill = ColorToRGB(FBrush->GetColor()) & 0xFFFFFF;
    auto Inside = [&](COLORREF C) { return FillStyle == fsSurface ? C == Key : C != Key; };
    // A start point outside the area fills nothing, and a surface that already has the brush
    // colour would not change.
    if (!Inside(::GetPixel(FHandle, X, Y) & 0xFFFFFF) || (FillStyle == fsSurface && Key == Fill)) {
        Changed();
        return;
    }
    int W = Clip.Right - Clip.Left, H = Clip.Bottom - Clip.Top;
    // One flag per pixel of the clip box, row by row: with Left 10, Top 5 and W 100, the point
    // (12, 7) has index 2 * 100 + 2 = 202. In border mode the flags also end the search, since a
    // filled pixel can still differ from the border colour.
    std::vector<bool> Seen(static_cast<std::size_t>(W) * H);
    std::deque<TPoint> Todo{TPoint{X, Y}};
    Seen[static_cast<std::size_t>(Y - Clip.Top) * W + (X - Clip.Left)] = true;
    while (!Todo.empty()) {
        TPoint P = Todo.front();
        Todo.pop_front();
        ::SetPixelV(FHandle, P.x, P.y, Fill);
        const TPoint Next[] = {{P.x + 1, P.y}, {P.x - 1, P.y}, {P.x, P.y + 1}, {P.x, P.y - 1}};
        for (TPoint N : Next) {
            if (N.x < Clip.Left || N.y < Clip.Top || N.x >= Clip.Right || N.y >= Clip.Bottom) continue;
            std::size_t I = static_cast<std::size_t>(N.y - Clip.Top) * W + (N.x - Clip.Left);
            if (Seen[I]) continue;
            // Marked when first looked at rather than when taken from the queue, so no point is
            // queued twice.
            Seen[I] = true;
            if (Inside(::GetPixel(FHandle, N.x, N.y) & 0xFFFFFF)) Todo.push_back(N);
        }
    }
    Changed();
}
