/*
 * Runs the system radio button as an owner-drawn control whose glyph, background and caption are
 * painted here. Mouse, capture and enabled changes lead to UpdateButtonState, which picks a state;
 * SetButtonState stores it and invalidates the glyph's area. The CN_DRAWITEM that follows lends
 * its device context to the canvas for PaintButton, which also records the glyph rectangle that
 * the caption layout and later partial invalidations rely on. The classic glyph size is shared
 * through RadioGlyphSize and measured once, on the first construction or request. FClicksDisabled
 * is raised while code sets the check itself.
 */
#include "ui/editors/cxRadioButton.h"

#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxContainer.h"
#include "ui/foundation/cxCustomInnerListBox.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxPopupMenuSource.h"
#include "ui/foundation/dxThemeManager.h"

#include <algorithm>
#include <utility>

namespace {

// The constant exists to run the registration during static initialisation; the constructor refers
// to it.
const bool RadioButtonRegistered = [] {
    RegisterClasses({TcxRadioButton::ClassRef()});
    return true;
}();

// Painter states of the button states (disabled, hot, normal, pressed).
constexpr TcxButtonState PainterStates[] = {cxbsDisabled, cxbsHot, cxbsNormal, cxbsPressed};

} // namespace

// Draws the radio mask into a black cell and counts the columns and rows that hold at least one
// black pixel, which gives the extent of the round glyph instead of that of its cell.
TSize MeasureRadioGlyph() {
    TSize Size{13, 13};
    HBITMAP Sheet = LoadBitmap(nullptr, MakeIntResource(OBM_CHECKBOXES));
    BITMAP B{};
    // Without the system's check box sheet there is no cell size to go by, so the 13 by 13 default
    // is returned.
    if (!Sheet || !GetObject(Sheet, sizeof(B), &B)) {
        if (Sheet) DeleteObject(Sheet);
        return Size;
    }
    DeleteObject(Sheet);
    // The sheet is taken as four columns by three rows: a 52 by 39 bitmap gives a cell of 13 by
    // 13.
    const int W = B.bmWidth / 4, H = B.bmHeight / 3;
    TBitmap Cell;
    Cell.SetWidth(W);
    Cell.SetHeight(H);
    Cell.GetCanvas()->GetBrush()->SetColor(clBlack);
    Cell.GetCanvas()->FillRect(TRect{0, 0, W, H});
    RECT R{0, 0, W, H};
    DrawFrameControl(Cell.GetCanvas()->GetHandle(), &R, DFC_BUTTON,
                     DFCS_FLAT | DFCS_CHECKED | DFCS_BUTTONRADIOMASK);
    int Columns = 0, Rows = 0;
    for (int X = 0; X < W; ++X) {
        bool Black = false;
        for (int Y = 0; Y < H && !Black; ++Y)
            Black = Cell.GetCanvas()->GetPixel(X, Y) == clBlack;
        Columns += Black;
    }
    for (int Y = 0; Y < H; ++Y) {
        bool Black = false;
        for (int X = 0; X < W && !Black; ++X)
            Black = Cell.GetCanvas()->GetPixel(X, Y) == clBlack;
        Rows += Black;
    }
    // A drawing without black pixels would give a zero size, so the default stays in that case.
    if (Columns > 0 && Rows > 0) Size = TSize{Columns, Rows};
    return Size;
}

TSize RadioGlyphSize = TSize{13, 13};

// The local static makes the measurement run on the first call alone; later calls find
// RadioGlyphSize already set.
void MeasureRadioGlyphOnce() {
    static const bool Measured = [] {
        RadioGlyphSize = MeasureRadioGlyph();
        return true;
    }();
    (void)Measured;
}

TcxRadioButton::TcxRadioButton(TComponent* AOwner) : TRadioButton(AOwner) {
    (void)RadioButtonRegistered;
    MeasureRadioGlyphOnce();
    TControlStyle S = GetControlStyle();
    // Double clicks are kept as such, so a fast second press arrives as a double click.
    S.Include(csDoubleClicks);
    SetControlStyle(S);
    SetParentBackground(true);
    FControlCanvas = new TControlCanvas();
    FControlCanvas->SetControl(this);
    // FCanvas draws through FControlCanvas, so it is created after it and deleted before it.
    FCanvas = new TcxCanvas(FControlCanvas);
    FLookAndFeel = new TcxLookAndFeel(this);
    FLookAndFeel->OnChanged = TcxLookAndFeelChangedEvent(this, &TcxRadioButton::LookAndFeelChangedHandler);
}

TcxRadioButton::~TcxRadioButton() {
    // Tracking holds this object as its caller, so it ends before anything is torn down.
    // SetPopupMenu(nullptr) then withdraws the free notification from the menu.
    EndMouseTracking(this);
    SetPopupMenu(nullptr);
    delete FLookAndFeel;
    delete FCanvas;
    delete FControlCanvas;
}

void TcxRadioButton::CreateParams(TCreateParams& Params) {
    TRadioButton::CreateParams(Params);
    // The button type is a number in the low bits, not a set of flags. BS_OWNERDRAW is 0x0B, so a
    // type of 4 left in place would combine with it to 0x0F, another type.
    Params.Style = (Params.Style & ~static_cast<DWORD>(4)) | BS_OWNERDRAW;
}

void TcxRadioButton::CreateHandle() {
    TRadioButton::CreateHandle();
    // A new window may appear under a resting mouse, which sends no move, so the state is taken
    // from the cursor.
    UpdateButtonStateAtCursor();
}

void TcxRadioButton::Invalidate() {
    if (!HandleAllocated()) return;
    RECT R{0, 0, GetWidth(), GetHeight()};
    // No erase is asked for, since PaintButton fills the whole client area.
    InvalidateRect(GetHandle(), &R, FALSE);
}

bool TcxRadioButton::Focused() {
    // A button in the designer reports no focus, which also keeps the focus rectangle away there.
    return !IsDesigning() && TRadioButton::Focused();
}

bool TcxRadioButton::DrawsFocusRect() {
    return Focused() && !GetCaption().empty();
}

void TcxRadioButton::SetPopupMenu(TComponent* Value) {
    // A component of another kind counts as nil, so passing one clears the current menu.
    if (Value && !IsPopupMenuComponent(Value)) Value = nullptr;
    if (FPopupMenu == Value) return;
    // The free notification moves along with the pointer; it lets Notification clear FPopupMenu
    // when the menu is destroyed first.
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = Value;
    if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TcxRadioButton::Notification(TComponent* AComponent, TOperation Operation) {
    TRadioButton::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TcxRadioButton::DoContextPopup(TPoint MousePos, bool& Handled) {
    TRadioButton::DoContextPopup(MousePos, Handled);
    if (Handled) return;
    // The position (-1, -1) stands for a request from the keyboard; the menu then opens at the
    // button's top left corner.
    if (MousePos.X == -1 && MousePos.Y == -1) MousePos = TPoint{0, 0};
    const TPoint P = ClientToScreen(MousePos);
    Handled = ShowPopupMenu(this, FPopupMenu, P.X, P.Y);
}

// --- states

void TcxRadioButton::SetButtonState(Byte Value) {
    if (FButtonState == Value) return;
    FButtonState = Value;
    if (!HandleAllocated()) return;
    // One pixel more on each side is repainted: a glyph at (1, 2, 14, 15) invalidates (0, 1, 15,
    // 16). The caption does not depend on the hot or pressed state.
    RECT R{FGlyphRect.Left - 1, FGlyphRect.Top - 1, FGlyphRect.Right + 1, FGlyphRect.Bottom + 1};
    InvalidateRect(GetHandle(), &R, FALSE);
}

// The first matching case wins: disabled, then design time, then capture. A captured button is
// pressed with the mouse inside and hot with it outside, so dragging off shows that a release will
// not click. Without capture it is hot only if the mouse is inside and no button or shift key is
// held.
void TcxRadioButton::UpdateButtonState(TMouseButton, bool, TShiftState AShift, TPoint P) {
    const TRect Client{0, 0, GetWidth(), GetHeight()};
    const bool Inside = PtInRect(&Client, P);
    Byte State;
    if (!GetEnabled())
        State = 0;
    else if (IsDesigning())
        State = 2;
    else if (HandleAllocated() && GetCapture() == GetHandle())
        State = Inside ? 3 : 1;
    else
        State = Inside && AShift.Empty() ? 1 : 2;
    SetButtonState(State);
}

void TcxRadioButton::UpdateButtonStateAtCursor() {
    if (!HandleAllocated()) return;
    POINT C{};
    GetCursorPos(&C);
    const TPoint P = ScreenToClient(TPoint{C.x, C.y});
    TShiftState Shift;
    // A negative key state means the key is down. These keys matter because any of them keeps an
    // uncaptured button from turning hot.
    if (GetKeyState(VK_LBUTTON) < 0) Shift.Include(ssLeft);
    if (GetKeyState(VK_SHIFT) < 0) Shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) Shift.Include(ssCtrl);
    UpdateButtonState(mbLeft, false, Shift, P);
}

void TcxRadioButton::MouseLeave() {
    // The point (-1, -1) lies outside every client area, so an enabled button falls back to
    // normal, or to hot while it has the capture.
    UpdateButtonState(mbLeft, false, TShiftState(), TPoint{-1, -1});
    EndMouseTracking(this);
}

void TcxRadioButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TRadioButton::MouseDown(Button, Shift, X, Y);
    UpdateButtonState(Button, true, Shift, TPoint{X, Y});
}

void TcxRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TRadioButton::MouseUp(Button, Shift, X, Y);
    UpdateButtonState(Button, true, Shift, TPoint{X, Y});
}

void TcxRadioButton::MouseMove(TShiftState Shift, int X, int Y) {
    TRadioButton::MouseMove(Shift, X, Y);
    UpdateButtonState(mbLeft, false, Shift, TPoint{X, Y});
    // Tracking reports the mouse leaving through MouseLeave, which resets the hot state.
    BeginMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
}

void TcxRadioButton::SetCheckedWithoutClick(bool Value) {
    // The earlier value is restored instead of false, so a call nested in another silent change
    // does not enable clicks too soon.
    const bool Saved = std::exchange(FClicksDisabled, true);
    ScopeGuard Restore([&] { FClicksDisabled = Saved; });
    SetChecked(Value);
}

// Entering an unchecked button, for instance with an arrow key, checks it. The check is set
// silently and Click is then called once by hand, after the guard has enabled clicks again; during
// loading no click is raised.
void TcxRadioButton::DoEnter() {
    TRadioButton::DoEnter();
    if (GetChecked()) return;
    FClicksDisabled = true;
    {
        ScopeGuard Enable([this] { FClicksDisabled = false; });
        SetChecked(true);
    }
    if (!IsLoading()) Click();
}

void TcxRadioButton::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // The background is reported as erased because PaintButton fills it; erasing here too
        // would flicker.
        Message.Result = 1;
        return;
    case CN_DRAWITEM: {
        auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(Message.LParam);
        // The device context belongs to the system and is valid for this message only, so the
        // guard takes it off the canvas even if painting throws.
        FControlCanvas->SetHandle(D->hDC);
        ScopeGuard Release([this] { FControlCanvas->SetHandle(nullptr); });
        PaintButton();
        Message.Result = 1;
        return;
    }
    case CN_MEASUREITEM: {
        auto* M = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
        M->itemWidth = static_cast<UINT>(GetWidth());
        M->itemHeight = static_cast<UINT>(GetHeight());
        Message.Result = 1;
        return;
    }
    case BM_SETCHECK:
        TRadioButton::WndProc(Message);
        if (HandleAllocated()) {
            // The mark is painted from GetChecked, so a changed check needs the glyph repainted.
            RECT R = FGlyphRect;
            InvalidateRect(GetHandle(), &R, FALSE);
        }
        return;
    case CM_ENABLEDCHANGED:
        TRadioButton::WndProc(Message);
        // The state is worked out anew and the whole button repainted, since the caption's colour
        // changes as well.
        UpdateButtonStateAtCursor();
        Invalidate();
        return;
    case CM_MOUSEENTER:
        TRadioButton::WndProc(Message);
        UpdateButtonStateAtCursor();
        BeginMouseTracking(this, TRect{0, 0, GetWidth(), GetHeight()}, this);
        return;
    case CM_MOUSELEAVE:
        TRadioButton::WndProc(Message);
        MouseLeave();
        return;
    case CM_SYSCOLORCHANGE:
        TRadioButton::WndProc(Message);
        Invalidate();
        return;
    default:
        TRadioButton::WndProc(Message);
    }
}

// --- painting

void TcxRadioButton::AdjustCaptionRect(TRect& R, bool AThemed) {
    int L, T, Rt, B = 0;
    if (IsInplaceButton()) {
        L = AThemed ? 3 : 5;
        T = 0;
        Rt = AThemed ? 0 : 1;
    } else {
        const bool Left = GetAlignment() == taLeftJustify;
        T = -1;
        if (AThemed) {
            L = Left ? 0 : 3;
            Rt = GetWordWrap() ? (Left ? 3 : 0) : (Left ? 1 : 0);
        } else {
            L = Left ? 2 : 5;
            Rt = GetWordWrap() ? (Left ? 6 : 2) : (Left ? 1 : 0);
        }
    }
    // Classic, standalone and with the caption on the right, a caption area from 14 to 100 becomes
    // 19 to 100 on a single line and 19 to 98 with word wrap.
    R = TRect{R.Left + L, R.Top + T, R.Right - Rt, R.Bottom - B};
}

void TcxRadioButton::PaintButton() {
    const bool Themed = UseThemedPainting(FLookAndFeel->GetNativeStyle(), tokButton);
    const TSize Glyph = RadioGlyphSize;
    // In a button 17 high a 13 pixel glyph starts at (17 - 13) / 2 = 2.
    const int Top = (GetHeight() - Glyph.cy) / 2;
    if (GetAlignment() == taRightJustify) {
        const int Left = !Themed && !IsInplaceButton() ? 1 : 0;
        FGlyphRect = TRect{Left, Top, Left + Glyph.cx, Top + Glyph.cy};
    } else
        FGlyphRect = TRect{GetWidth() - Glyph.cx, Top, GetWidth(), Top + Glyph.cy};
    FLookAndFeel->GetPainter()->DrawRadioButton(FCanvas, FGlyphRect.Left, FGlyphRect.Top,
                                                PainterStates[FButtonState], GetChecked(), Focused(),
                                                GetColor());
    // The glyph is drawn first and then cut out of the clip region, so the background fill goes
    // around it and each pixel is painted once.
    FCanvas->ExcludeFromClip(FGlyphRect);
    FCanvas->FillRect(TRect{0, 0, GetWidth(), GetHeight()}, GetColor());
    DrawButtonCaption(Themed);
}

void TcxRadioButton::DrawButtonCaption(bool AThemed) {
    TCanvas* C = FCanvas->GetCanvas();
    // The font is copied anew for each painting, so the grey of a disabled button does not outlast
    // it.
    C->GetFont()->Assign(GetFont());
    if (!GetEnabled()) C->GetFont()->SetColor(clBtnShadow);
    TRect R{0, 0, GetWidth(), GetHeight()};
    if (GetAlignment() == taRightJustify)
        R.Left = FGlyphRect.Right;
    else
        R.Right = FGlyphRect.Left;
    C->GetBrush()->SetStyle(bsClear);
    AdjustCaptionRect(R, AThemed);
    const int Flags = cxRadioCaptionFlags | (GetWordWrap() ? cxRadioWordWrapFlags : cxRadioSingleLineFlags);
    const bool Flat = dynamic_cast<IcxContainerInnerControl*>(this) != nullptr || GetEnabled();
    FCanvas->DrawText(GetCaption(), R, Flags, Flat);
    C->GetBrush()->SetStyle(bsSolid);
    if (!DrawsFocusRect()) return;
    TRect F = R;
    FCanvas->CalcTextRect(GetCaption(), F, Flags);
    // The frame leaves one pixel around the text and two below: text at (19, 2, 60, 15) gives (18,
    // 1, 61, 17). The limits below keep it inside the button and, with the glyph on the right, off
    // the glyph.
    F = TRect{F.Left - 1, F.Top - 1, F.Right + 1, F.Bottom + 2};
    if (IsInplaceButton()) {
        F.Top = std::max<int>(F.Top, 1);
        F.Bottom = std::min<int>(F.Bottom, GetHeight() - 1);
        F.Right = std::min<int>(F.Right, GetWidth());
    } else {
        F.Left = std::max<int>(F.Left, 0);
        F.Top = std::max<int>(F.Top, 0);
        F.Right = std::min<int>(F.Right, GetWidth());
        F.Bottom = std::min<int>(F.Bottom, GetHeight());
        if (GetAlignment() == taLeftJustify) F.Right = std::min<int>(F.Right, FGlyphRect.Left);
    }
    C->GetBrush()->SetColor(GetColor());
    FCanvas->DrawFocusRect(F);
}
