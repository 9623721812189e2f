/*
 * Turns the owner's visible buttons into a row of rectangles, paints them and turns mouse events
 * into clicks and hints. The row lives in FButtons; FHotIndex and FPressedIndex are positions in
 * it, so CalculateSize resets both whenever it rebuilds the row. FDirty puts the rebuild off until
 * the next PaintNavigator, which calls UpdateButtons before it draws. Mouse methods change the
 * indices and invalidate the buttons concerned, and the paint that follows reads the new look from
 * GetButtonState. Two timers share this state: one repeats a held button, the other delays the
 * hint.
 */
#include "ui/grid/cxNavigatorViewInfo.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxWinXPLookAndFeelPainter.h"
#include "ui/foundation/dxThemeManager.h"
#include "ui/grid/cxCustomNavigatorButtons.h"
#include "ui/grid/cxNavigatorControlButtons.h"
#include "ui/grid/cxNavigatorOwner.h"

#include <algorithm>

namespace {

constexpr Integer ThemedButtonPart = 1; // the push button
// The system window colour, the frame colour of the joined buttons.
constexpr TColor ButtonFrameColor = clWindow;

} // namespace

// --- cursor height ---------------------------------------------------------------

Integer CursorMaskHeightBelowHotSpot(const Byte* Bits, std::size_t Count, Integer Width, Integer Height,
                                     Integer HotY, Integer ASystemHeight) {
    if (!Bits || Width <= 0 || Height <= 0) return ASystemHeight;
    // Rows are padded to 32 bits: a width of 32 gives 4 bytes a row and a block of 128 bytes, a
    // width of 33 gives 8 bytes a row.
    const std::size_t BytesPerRow = static_cast<std::size_t>(((Width + 31) & ~31) / 8);
    const std::size_t Block = static_cast<std::size_t>(Width) * BytesPerRow;
    // Too short for one square mask: nothing to scan without reading
    // before the buffer.
    if (Count < Block) return ASystemHeight;
    const Byte* const AndMask = Bits + (Count - Block);
    const Byte* Found = std::find_if(AndMask, AndMask + Block, [](Byte B) { return B != 0xFF; });
    std::size_t After = Found != AndMask + Block ? static_cast<std::size_t>(AndMask + Block - Found - 1) : 0;
    // The test on Count keeps AndMask - Block inside the buffer: at width 32 it takes a height of
    // at least 64 and at least 256 bytes.
    if (Found == AndMask + Block && Height >= 2 * Width && Count >= 2 * Block) {
        const Byte* const XorMask = AndMask - Block;
        Found = std::find_if(XorMask, XorMask + Block, [](Byte B) { return B != 0; });
        After = Found != XorMask + Block ? static_cast<std::size_t>(XorMask + Block - Found - 1) : 0;
    }
    return static_cast<Integer>(After / BytesPerRow) - HotY;
}

Integer CursorHeightBelowHotSpot() {
    const Integer SystemHeight = GetSystemMetrics(SM_CYCURSOR);
    ICONINFO Info{};
    if (!GetIconInfo(GetCursor(), &Info)) return SystemHeight;
    // GetIconInfo hands out copies of the bitmaps that the caller must delete, so the guard frees
    // them on each return below. A monochrome cursor has no colour bitmap, hence the null tests.
    auto Release = ScopeGuard([&] {
        if (Info.hbmMask) DeleteObject(Info.hbmMask);
        if (Info.hbmColor) DeleteObject(Info.hbmColor);
    });
    BITMAP Mask{};
    if (!Info.hbmMask || !GetObject(Info.hbmMask, sizeof(Mask), &Mask) || Mask.bmBitsPixel != 1) return SystemHeight;
    const LONG Size = static_cast<LONG>(((Mask.bmWidth + 31) & ~31) / 8) * Mask.bmHeight;
    if (Size <= 0) return SystemHeight;
    std::vector<Byte> Bits(static_cast<std::size_t>(Size));
    const LONG Read = GetBitmapBits(Info.hbmMask, Size, Bits.data());
    if (Read <= 0) return SystemHeight;
    // Passes the bytes really read, not the size asked for, so a short read meets the length test
    // in the callee.
    return CursorMaskHeightBelowHotSpot(Bits.data(), static_cast<std::size_t>(Read), Mask.bmWidth, Mask.bmHeight,
                                        static_cast<Integer>(Info.yHotspot), SystemHeight);
}

// --- view info ------------------------------------------------------------------

TcxNavigatorViewInfo::TcxNavigatorViewInfo(IcxNavigatorOwner* AOwner) : FOwner(AOwner) {
    // Both timers start switched off. The press timer gets its interval in MouseDown, because that
    // changes between the first wait and the repeats; the hint delay is fixed and set here.
    FPressTimer = std::make_unique<TTimer>();
    FPressTimer->SetEnabled(false);
    FPressTimer->SetOnTimer(TNotifyEvent(this, &TcxNavigatorViewInfo::PressTimerHandler));
    FHintTimer = std::make_unique<TTimer>();
    FHintTimer->SetEnabled(false);
    FHintTimer->SetInterval(HintInterval);
    FHintTimer->SetOnTimer(TNotifyEvent(this, &TcxNavigatorViewInfo::HintTimerHandler));
}

// Defined here because the header only forward-declares TTimer, TcxCanvas and THintWindow, and
// unique_ptr needs the complete types to destroy them.
TcxNavigatorViewInfo::~TcxNavigatorViewInfo() = default;

TRect TcxNavigatorViewInfo::GetBounds() const {
    TRect R{};
    FOwner->GetBounds(R);
    return R;
}

TcxLookAndFeelPainterClass TcxNavigatorViewInfo::GetPainter() const {
    TcxLookAndFeel* L = FOwner->GetLookAndFeel();
    return L ? L->GetPainter() : TcxStandardLookAndFeelPainter::ClassRef();
}

// Layout and painting of the buttons must both use this painter, since the border sizes measured
// in GetButtonSize are used again in PaintButton. GetPainter may answer a different class.
TcxLookAndFeelPainterClass TcxNavigatorViewInfo::GetButtonPainter() const {
    TcxLookAndFeel* L = FOwner->GetLookAndFeel();
    return L ? L->GetPainterForThemes(TdxThemedObjectKinds{tokButton}) : TcxStandardLookAndFeelPainter::ClassRef();
}

bool TcxNavigatorViewInfo::IsControlEnabled() const {
    TWinControl* C = FOwner->GetControl();
    return C && C->GetEnabled();
}

// CalculateSize sizes FButtons by this count and then fills it under the same visibility test; the
// two tests must stay alike or its index k would run past the end.
Integer TcxNavigatorViewInfo::VisibleButtonCount() {
    Integer N = 0;
    if (TcxCustomNavigatorButtons* B = FOwner->GetButtons())
        for (Integer I = 0; I < TcxCustomNavigatorButtons::ButtonCount; ++I)
            if (B->GetButton(I)->GetVisible()) ++N;
    return N;
}

TSize TcxNavigatorViewInfo::GetButtonSize(TcxNavigatorButton* AButton, Integer k, Integer n) {
    const TSize Glyph = AButton->GetGlyphSize();
    const TRect B = GetButtonPainter()->GetButtonGroupBorderSizes(n, k);
    // The extra pixel in the width is the one PaintButton subtracts in its fit test: a glyph 16
    // wide with borders of 2 on both sides gives 21, and 21 - 2 - 2 - 1 leaves exactly 16.
    return TSize{Glyph.cx + B.Left + B.Right + 1, B.Top + B.Bottom + 1};
}

void TcxNavigatorViewInfo::CalculateSize(Integer& AWidth, Integer& AHeight) {
    const TRect Bounds = GetBounds();
    // The entries may stand for other buttons after this, so their states and hints count as stale
    // until UpdateButtons has taken them again, and the old hot and pressed positions are dropped.
    FDirty = true;
    FHotIndex = -1;
    FPressedIndex = -1;
    const Integer n = VisibleButtonCount();
    FButtons.resize(static_cast<std::size_t>(n));
    std::vector<TSize> Sizes;
    Sizes.reserve(FButtons.size());
    Integer Total = 0, MaxHeight = 0;
    if (TcxCustomNavigatorButtons* Buttons = FOwner->GetButtons())
        for (Integer I = 0, k = 0; I < TcxCustomNavigatorButtons::ButtonCount; ++I) {
            TcxNavigatorButton* Button = Buttons->GetButton(I);
            if (!Button->GetVisible()) continue;
            FButtons[k].Button = Button;
            Sizes.push_back(GetButtonSize(Button, k, n));
            Total += Sizes.back().cx;
            MaxHeight = std::max(MaxHeight, Sizes.back().cy);
            ++k;
        }
    AHeight = std::max(AHeight, MaxHeight);
    Integer Extra = 0;
    if (AWidth < Total)
        AWidth = Total;
    else if (n > 0) {
        // Whole pixels only: a width of 70 for three buttons totalling 60 gives each 3 more, and
        // AWidth comes back as 69.
        Extra = (AWidth - Total) / n;
        AWidth = n * Extra + Total;
    }
    Integer X = Bounds.Left;
    for (Integer k = 0; k < n; ++k) {
        const Integer W = Sizes[k].cx + Extra;
        // Each right edge is the next button's left edge, so the row has no gaps.
        FButtons[k].Bounds = TRect{X, Bounds.Top, X + W, Bounds.Top + AHeight};
        X += W;
    }
}

void TcxNavigatorViewInfo::UpdateButtons() {
    const TRect Bounds = GetBounds();
    // Local copies: the size CalculateSize answers is not needed here, only the rectangles it
    // leaves in FButtons.
    Integer W = Bounds.Width(), H = Bounds.Height();
    CalculateSize(W, H);
    for (TcxNavigatorButtonViewInfo& V : FButtons) {
        V.Enabled = V.Button->IsEnabled();
        V.Hint = V.Button->GetHintText();
    }
    // Must come after CalculateSize, which sets the flag again.
    FDirty = false;
}

TcxButtonState TcxNavigatorViewInfo::GetButtonState(Integer AIndex) const {
    // An index out of range counts as disabled, so callers may pass -1 for no button.
    if (AIndex < 0 || AIndex >= GetCount() || !FButtons[AIndex].Enabled) return cxbsDisabled;
    // A held button looks pressed only while the pointer is over it; dragged off, it goes back to
    // normal.
    if (AIndex == FPressedIndex && AIndex == FHotIndex) return cxbsPressed;
    if (AIndex == FHotIndex) return cxbsHot;
    return cxbsNormal;
}

void TcxNavigatorViewInfo::PaintNavigator() {
    TCanvas* Canvas = FOwner->GetCanvas();
    if (!Canvas) return;
    // The wrapper is kept between paints and rebuilt when the owner answers another canvas.
    if (!FCanvas || FCanvas->GetCanvas() != Canvas) FCanvas = std::make_unique<TcxCanvas>(Canvas);
    if (FDirty) UpdateButtons();
    for (Integer I = 0; I < GetCount(); ++I) PaintButton(I);
    const TRect Bounds = GetBounds();
    // The border follows the buttons, which have taken their finished areas out of the clip
    // region, and the last step takes out the whole bar so that later painting on this canvas
    // leaves it alone.
    GetButtonPainter()->DrawNavigatorBorder(FCanvas.get(), Bounds, IsControlEnabled(), FSelected);
    FCanvas->ExcludeFromClip(Bounds);
}

void TcxNavigatorViewInfo::PaintButton(Integer AIndex) {
    TcxNavigatorButtonViewInfo& V = FButtons[AIndex];
    TRect R = V.Bounds;
    if (!FCanvas->RectVisible(R)) return;
    const TcxButtonState State = GetButtonState(AIndex);
    const TcxLookAndFeelPainterClass Painter = GetButtonPainter();
    const Integer n = GetCount();
    const bool Themed = Painter == TcxWinXPLookAndFeelPainter::ClassRef();
    // The theme may fail to open even with the themed painter; a null handle then takes the plain
    // drawing path below.
    HTHEME Theme = Themed ? OpenThemeByType(tokButton) : nullptr;
    const bool Transparent =
        Theme && CallIsThemeBackgroundPartiallyTransparent(Theme, ThemedButtonPart, GetThemedButtonState(State));
    // From here on R may be one pixel larger on each side than V.Bounds, which keeps the laid-out
    // rectangle for the last clip step.
    if (Transparent) InflateRect(&R, 1, 1);

    const TRect B = Painter->GetButtonGroupBorderSizes(n, AIndex);
    const TSize Glyph = V.Button->GetGlyphSize();
    TRect G;
    // With too little room the glyph gets just the space between the borders; otherwise it is
    // centred, so a glyph 16 wide in a button 30 wide starts 7 pixels in.
    if (R.Width() - B.Left - B.Right - 1 < Glyph.cx || R.Height() - B.Top - B.Bottom - 1 < Glyph.cy)
        G = TRect{R.Left + B.Left, R.Top + B.Top, R.Right - B.Right - 1, R.Bottom - B.Bottom - 1};
    else {
        G.Left = R.Left + (R.Width() - Glyph.cx) / 2;
        G.Top = R.Top + (R.Height() - Glyph.cy) / 2;
        G.Right = G.Left + Glyph.cx;
        G.Bottom = G.Top + Glyph.cy;
    }
    if (State == cxbsPressed) OffsetRect(&G, 1, 1);

    const bool Enabled = State != cxbsDisabled;
    if (Theme) {
        TBitmap Bitmap;
        Bitmap.SetWidth(Glyph.cx);
        Bitmap.SetHeight(Glyph.cy);
        if (Transparent) FillRect(FCanvas->GetHandle(), &R, GetCxCanvasSolidBrush(FCanvas.get(), clWindow));
        TRect Back = R;
        // The bitmap holds only the piece of background behind the glyph, so the button's
        // rectangle is moved to put G's corner at the bitmap's origin: with R.Left at 100 and
        // G.Left at 107, Back.Left becomes -7.
        OffsetRect(&Back, -G.Left, -G.Top);
        CallDrawThemeBackground(Theme, Bitmap.GetCanvas()->GetHandle(), ThemedButtonPart, GetThemedButtonState(State),
                                &Back, nullptr);
        DrawImageListGlyph(FCanvas.get(), V.Button->GetGlyphImages(), V.Button->GetGlyphIndex(), &Bitmap, Enabled,
                           Painter->GetButtonColor(State), G);
    } else
        DrawImageListGlyph(FCanvas.get(), V.Button->GetGlyphImages(), V.Button->GetGlyphIndex(), nullptr, Enabled,
                           Painter->GetButtonColor(State), G);

    // The focus rectangle has to be drawn before G leaves the clip region. Taking G out then keeps
    // DrawCaptionlessButton from painting over the glyph.
    if (FOwner->GetShowFocusRect() && GetFocusedButtonViewInfo() == AIndex && FOwner->GetFocused())
        FCanvas->DrawFocusRect(G);
    FCanvas->ExcludeFromClip(G);
    Painter->DrawCaptionlessButton(FCanvas.get(), R, State, n, AIndex, ButtonFrameColor);
    if (Theme) FCanvas->ExcludeFromClip(V.Bounds);
}

Integer TcxNavigatorViewInfo::GetButtonAt(TPoint P) const {
    // PtInRect leaves out the right and bottom edges, so a point on a shared edge belongs to the
    // right-hand button alone.
    for (Integer I = 0; I < GetCount(); ++I)
        if (PtInRect(&FButtons[I].Bounds, P)) return I;
    return -1;
}

Integer TcxNavigatorViewInfo::IndexOfButton(TcxNavigatorButton* AButton) const {
    for (Integer I = 0; I < GetCount(); ++I)
        if (FButtons[I].Button == AButton) return I;
    return -1;
}

void TcxNavigatorViewInfo::InvalidateButton(Integer AIndex) {
    if (AIndex < 0 || AIndex >= GetCount()) return;
    TWinControl* C = FOwner->GetControl();
    if (C && C->HandleAllocated()) InvalidateRect(C->GetHandle(), &FButtons[AIndex].Bounds, FALSE);
}

Integer TcxNavigatorViewInfo::GetFocusedButtonViewInfo() {
    // Asking also repairs the choice: a focused button that was hidden gives way to the first one
    // in the row. The answer is still -1 when the focused button has not been laid out yet.
    if (FFocusedButton && !FFocusedButton->GetVisible()) FFocusedButton = nullptr;
    if (!FFocusedButton && !FButtons.empty()) FFocusedButton = FButtons.front().Button;
    return FFocusedButton ? IndexOfButton(FFocusedButton) : -1;
}

void TcxNavigatorViewInfo::SetFocusedButton(TcxNavigatorButton* AButton) {
    if (FFocusedButton == AButton) return;
    // The old and the new button both need a repaint; a null or unlisted button gives -1, which
    // InvalidateButton ignores.
    InvalidateButton(IndexOfButton(FFocusedButton));
    FFocusedButton = AButton;
    InvalidateButton(IndexOfButton(FFocusedButton));
}

void TcxNavigatorViewInfo::UpdateButtonsEnabled() {
    for (Integer I = 0; I < GetCount(); ++I) {
        TcxNavigatorButtonViewInfo& V = FButtons[I];
        // Compares with the state last painted, so only buttons that changed are invalidated and
        // the layout stays as it is.
        if (V.Enabled != V.Button->IsEnabled()) {
            V.Enabled = !V.Enabled;
            InvalidateButton(I);
        }
    }
}

void TcxNavigatorViewInfo::MouseDown(int X, int Y) {
    ShowHint(false);
    const Integer I = GetButtonAt(TPoint{X, Y});
    if (I >= 0 && GetButtonState(I) != cxbsDisabled) {
        // The first repeat comes after the longer wait; PressTimerHandler then shortens the
        // interval.
        FPressTimer->SetInterval(PressFirstInterval);
        FPressTimer->SetEnabled(true);
        FPressedIndex = I;
        SetFocusedButton(FButtons[I].Button);
        InvalidateButton(I);
    }
    UpdateSelected();
}

void TcxNavigatorViewInfo::MouseMove(int X, int Y) {
    const Integer I = GetButtonAt(TPoint{X, Y});
    if (I != FHotIndex) {
        // The button left is invalidated before the index changes and the one entered after it.
        if (GetButtonState(FHotIndex) != cxbsDisabled) InvalidateButton(FHotIndex);
        FHotIndex = I;
        if (GetButtonState(FHotIndex) != cxbsDisabled) InvalidateButton(FHotIndex);
        // While a hint is up, the next button's hint replaces it at once; otherwise switching the
        // timer off and on starts the delay afresh.
        if (FHintShowing)
            ShowHint(true);
        else {
            FHintTimer->SetEnabled(false);
            FHintTimer->SetEnabled(true);
        }
    }
    // Also stops the delay just started when the pointer left the buttons.
    if (FHotIndex < 0) ShowHint(false);
    UpdateSelected();
}

void TcxNavigatorViewInfo::MouseUp() {
    FPressTimer->SetEnabled(false);
    const Integer Pressed = FPressedIndex;
    TcxNavigatorButton* Button = Pressed >= 0 ? FButtons[Pressed].Button : nullptr;
    FPressedIndex = -1;
    InvalidateButton(Pressed);
    FHintTimer->SetEnabled(false);
    FHintTimer->SetEnabled(true);
    UpdateSelected();
    // Click comes last, with the button pointer taken beforehand, because its handlers may rebuild
    // FButtons and make the old position meaningless.
    if (Button) Button->Click();
}

void TcxNavigatorViewInfo::PressTimerHandler(TObject*) {
    FPressTimer->SetInterval(PressRepeatInterval);
    // The timer keeps running while the pointer is off the held button, so the repeats go on once
    // it returns.
    if (FHotIndex < 0 || FHotIndex != FPressedIndex) return;
    TcxNavigatorButton* Button = FButtons[FHotIndex].Button;
    const Integer Index = Button->GetIndex();
    if (!Button->IsEnabled() || (Index != NBDI_PRIOR && Index != NBDI_NEXT)) return;
    try {
        Button->Click();
    } catch (...) {
        // Without this a failing click would be tried again at each tick.
        FPressTimer->SetEnabled(false);
        throw;
    }
}

void TcxNavigatorViewInfo::HintTimerHandler(TObject*) { ShowHint(true); }

void TcxNavigatorViewInfo::ShowHint(bool AShow) {
    // Any old hint goes first, whatever AShow says, so a call that shows a hint starts from a
    // clean state.
    if (FHintWindow) {
        if (FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->GetHandle()))
            ShowWindow(FHintWindow->GetHandle(), SW_HIDE);
        FHintWindow.reset();
    }
    FHintTimer->SetEnabled(false);
    FHintShowing = false;
    // GetShortHint takes the part before a "|" in the hint that UpdateButtons stored.
    const AnsiString Text = FHotIndex >= 0 ? GetShortHint(FButtons[FHotIndex].Hint) : AnsiString();
    if (!AShow || !FOwner->GetShowHint() || Text.empty()) return;
    TCustomForm* Form = FOwner->GetControl() ? GetParentForm(FOwner->GetControl()) : nullptr;
    // No hint over a form that is not the active one.
    if (Form && Form->HandleAllocated() && !(Screen && Screen->GetActiveForm() == Form)) return;
    const TComponentMeta* Class = HintWindowClass ? HintWindowClass : THintWindow::ClassRef();
    FHintWindow.reset(static_cast<THintWindow*>(Class->Create(nullptr)));
    TRect R = FHintWindow->CalcHintRect(Screen ? Screen->GetWidth() : 1024, Text, nullptr);
    POINT P{};
    GetCursorPos(&P);
    OffsetRect(&R, P.x, P.y + CursorHeightBelowHotSpot());
    FHintWindow->SetColor(Application ? Application->GetHintColor() : clInfoBk);
    FHintWindow->ActivateHint(R, Text);
    FHintShowing = true;
}

void TcxNavigatorViewInfo::UpdateSelected() {
    // FSelected changes only the bar's border, and only its outer one-pixel frame is invalidated,
    // so the buttons inside need no repaint.
    if (!GetPainter()->HasButtonHotTracking()) return;
    const bool Selected = FHotIndex >= 0 || FPressedIndex >= 0 || FOwner->GetFocused();
    if (Selected == FSelected) return;
    FSelected = Selected;
    TWinControl* C = FOwner->GetControl();
    if (C && C->HandleAllocated()) {
        const TRect Outer = GetBounds();
        TRect Inner = Outer;
        InflateRect(&Inner, -1, -1);
        InvalidateRectOutside(C->GetHandle(), Outer, Inner, false);
    }
}
