/*
 * Implements the standard controls: labels, static text, buttons, edits and memos, scroll bars and
 * list boxes. Window messages enter through the Dispatch and WndProc overrides, change a control's
 * fields and usually end in Invalidate; Paint or PaintWindow then draws from those fields.
 * Buttons, scroll bars and list boxes tell their parent window by a sent message and act on, or
 * ignore, its reflected CN_ form. An edit keeps a lazily built list of lines that caret, mouse,
 * scrolling and painting share, so what changes text, font or width must invalidate it first. One
 * set of layout functions serves both the scroll-bar control and the bars at a window's edge.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/os/Sound.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {
// Where a scroll-bar code moves a position: Line and Page are its steps, Thumb
// the dragged place, First and Last the ends (no Last: the far-end code is not
// taken). False, leaving Target alone, for a code that names no place.
bool ScrollTarget(WORD Code, Integer Pos, Integer Line, Integer Page, Integer Thumb, Integer First,
                  std::optional<Integer> Last, Integer& Target) {
    // The result is not limited to the range: Pos 5 with Page 10 and SB_PAGEUP gives -5. The
    // callers clamp it, each by its own rule for the far end.
    switch (Code) {
    case SB_LINEUP:
        Target = Pos - Line;
        return true;
    case SB_LINEDOWN:
        Target = Pos + Line;
        return true;
    case SB_PAGEUP:
        Target = Pos - Page;
        return true;
    case SB_PAGEDOWN:
        Target = Pos + Page;
        return true;
    // Tracking and the final drop read the same place, so content moves while the thumb is dragged
    // and the drop confirms it.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        Target = Thumb;
        return true;
    case SB_TOP:
        Target = First;
        return true;
    case SB_BOTTOM:
        // A caller with no known far end passes nullopt, and the code is then refused just like
        // one that names no place.
        if (!Last) return false;
        Target = *Last;
        return true;
    // SB_ENDSCROLL lands here: it closes a scroll action and moves nothing.
    default:
        return false;
    }
}
} // namespace

// ------------------------------------------------------------------ label
TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // SetTransparent keeps its state in the csOpaque member of this set, so a new label starts out
    // filling its background.
    FControlStyle = TControlStyle{csOpaque, csReplicatable, csClickEvents, csSetCaption, csDoubleClicks};
    FWidth = 65;
    FHeight = 17;
    // Set on the field directly, not through SetAutoSize, so the constructor measures nothing and
    // the size above stands until a caption, font or property change.
    FAutoSize = true;
}

// Alignment moves the text inside the bounds but does not change the measured size, so a repaint
// is enough here.
void TCustomLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    FLayout = Value;
    Invalidate();
}

// Wrapping changes the measured width and height, so the bounds are adjusted before the repaint.
void TCustomLabel::SetWordWrap(bool Value) {
    FWordWrap = Value;
    AdjustBounds();
    Invalidate();
}

// The property is stored inverted: transparent means that csOpaque is absent from the control
// style.
void TCustomLabel::SetTransparent(bool Value) {
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

// Whether the ampersand is drawn or taken as a prefix changes the width of the text, hence the new
// measurement.
void TCustomLabel::SetShowAccelChar(bool Value) {
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

// The label only refers to the control. FreeNotification asks Value to report its destruction,
// which Notification uses to drop the pointer.
void TCustomLabel::SetFocusControl(TWinControl* Value) {
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

// Without this reset the pointer would outlive its control, and the next accelerator key would
// call CanFocus on a destroyed object.
void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// AdjustBounds returns at once when the property has been turned off, so the label then keeps its
// present size.
void TCustomLabel::SetAutoSize(bool Value) {
    TGraphicControl::SetAutoSize(Value);
    AdjustBounds();
}

// Serves for measuring and for drawing: with DT_CALCRECT, DrawTextA draws nothing and changes Rect
// to the size of the text; without it the text is drawn into Rect.
void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
    AnsiString Text = GetCaption();
    // An empty caption would measure as zero high, and so would a lone ampersand taken as a
    // prefix. The added blank gives them the height of one line.
    if ((Flags & DT_CALCRECT) && (Text.empty() || (FShowAccelChar && Text == "&"))) Text += " ";
    // DT_NOPREFIX makes the ampersand an ordinary character; otherwise it vanishes and underlines
    // the one after it.
    if (!FShowAccelChar) Flags |= DT_NOPREFIX;
    Flags = DrawTextBiDiModeFlags(Flags);
    FCanvas->SetFont(FFont);
    // The grey must come after SetFont, which puts the label's own font on the canvas and would
    // otherwise replace it.
    if (!GetEnabled()) FCanvas->GetFont()->SetColor(clGrayText);
    HDC DC = FCanvas->GetHandle();
    SetBkMode(DC, TRANSPARENT);
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &Rect, Flags);
}

// Fits the bounds to the caption. It does nothing while the label is being loaded, so that
// half-read properties do not move it, nor when auto-sizing is off.
void TCustomLabel::AdjustBounds() {
    if (IsLoading() || !FAutoSize) return;
    // Measure on a screen context.
    HDC DC = GetDC(nullptr);
    HDC Old = nullptr;
    (void)Old;
    // The rectangle starts at the present width and no height. With DT_WORDBREAK the text wraps at
    // that width and the bottom grows; without it the right edge becomes the width of the text.
    TRect R{0, 0, FWidth, 0};
    AnsiString Text = GetCaption();
    // A blank stands in for an empty caption so that the label keeps the height of one line and
    // does not collapse.
    if (Text.empty()) Text = " ";
    // The old font is kept because the device context is borrowed from the screen: it has to be
    // selected again before ReleaseDC, with the label's font out of it.
    HGDIOBJ OldFont = SelectObject(DC, FFont->GetHandle());
    UINT Flags =
        DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | (FShowAccelChar ? 0 : DT_NOPREFIX);
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
    SelectObject(DC, OldFont);
    ReleaseDC(nullptr, DC);
    int X = FLeft;
    // A right-justified label keeps its right edge. With left 10, width 65 and a text 40 wide, X
    // becomes 10 + 65 - 40 = 35, and the edge stays at 75.
    if (FAlignment == taRightJustify) X += FWidth - R.Right;
    SetBounds(X, FTop, R.Right, R.Bottom);
}

void TCustomLabel::Paint() {
    // Indexed by TAlignment, so the order must stay left, right, centre as in that type.
    static const UINT Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TRect R = GetClientRect();
    // A transparent label skips the fill and leaves what lies behind it showing between the
    // letters.
    if (!GetTransparent()) {
        FCanvas->GetBrush()->SetColor(FColor);
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->FillRect(R);
    }
    FCanvas->GetBrush()->SetStyle(bsClear);
    UINT Flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | Alignments[FAlignment];
    // Text not at the top is first measured in a copy of the rectangle, since DT_CALCRECT
    // overwrites what it is given and R is still needed for the drawing.
    if (FLayout != tlTop) {
        TRect Calc = R;
        DoDrawText(Calc, Flags | DT_CALCRECT);
        int H = Calc.Bottom - Calc.Top;
        // For a client height of 40 and a text 16 high, the bottom layout gives 24 and the centred
        // one 12. A text taller than the label gives a negative offset when not at the top, so it
        // begins above the client area.
        int Offset = FLayout == tlBottom ? (R.Bottom - R.Top) - H : ((R.Bottom - R.Top) - H) / 2;
        R.Top += Offset;
    }
    DoDrawText(R, Flags);
}

void TCustomLabel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        // The base class handles the change first; measuring and repainting follow, so that both
        // work with its result.
        TGraphicControl::Dispatch(M);
        AdjustBounds();
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        // The accelerator of the caption moves the focus to FocusControl.
        if (FFocusControl && GetEnabled() && FShowAccelChar) {
            AnsiString T = GetCaption();
            // The bound I + 1 < size guarantees a character after the ampersand. In "E&xit" the
            // match comes at I = 1 for x or X, since both sides are made upper case.
            for (std::size_t I = 0; I + 1 < T.size(); ++I)
                if (T[I] == '&' && T[I + 1] != '&' &&
                    std::toupper(static_cast<unsigned char>(T[I + 1])) ==
                        std::toupper(static_cast<int>(M.WParam & 0xFF))) {
                    // The key is reported as taken only when the focus could move. A target that
                    // cannot take the focus leaves Result as it was.
                    if (FFocusControl->CanFocus()) {
                        FFocusControl->SetFocus();
                        M.Result = 1;
                    }
                    // The first accelerator that fits ends the search, whether or not the focus
                    // moved.
                    return;
                }
        }
        // A label ends this message here in either case, so it does not reach the base class.
        return;
    }
    TGraphicControl::Dispatch(M);
}

// ------------------------------------------------------------------ static text
TCustomStaticText::TCustomStaticText(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle =
        TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csReplicatable, csDoubleClicks};
    FWidth = 65;
    FHeight = 17;
}

void TCustomStaticText::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle Value) {
    FBorderStyle = Value;
    Invalidate();
}

// The base class is served first, then the text is repainted; unlike the label, this control does
// not fit its size to the caption.
void TCustomStaticText::Dispatch(TMessage& M) {
    if (M.Msg == CM_TEXTCHANGED || M.Msg == CM_FONTCHANGED) {
        TCustomControl::Dispatch(M);
        Invalidate();
        return;
    }
    TCustomControl::Dispatch(M);
}

// Draws from the outside in: background, border, then the text in what the border leaves over.
void TCustomStaticText::Paint() {
    static const UINT Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    if (FBorderStyle != sbsNone) {
        // Of the two visible borders, the sunken one uses the outer sunken edge and the other the
        // inner raised edge, so both are one line thin.
        UINT Edge = FBorderStyle == sbsSunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER;
        // BF_ADJUST shrinks R to the inside of the edge, which keeps the text below from running
        // over the border.
        DrawEdge(FCanvas->GetHandle(), &R, Edge, BF_RECT | BF_ADJUST);
    }
    FCanvas->SetFont(FFont);
    // The clear brush comes after the fill, so the text does not paint a box of its own behind the
    // letters.
    FCanvas->GetBrush()->SetStyle(bsClear);
    AnsiString Text = GetCaption();
    HDC DC = FCanvas->GetHandle();
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R,
              DrawTextBiDiModeFlags(DT_EXPANDTABS | Alignments[FAlignment]));
    TCustomControl::Paint();
}

// ------------------------------------------------------------------ buttons
TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
    // Clicks come as BN_CLICKED (NotifyClicked), not from the mouse-up of
    // every control.
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse};
    SetTabStop(true);
    // The field is written directly, so the brush is given the same colour by hand.
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
}

// Space puts the button down but does not click yet; the click comes in KeyUp, as it comes with
// the release for the mouse.
void TButtonControl::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE) {
        FPressed = true;
        Invalidate();
    }
}

void TButtonControl::KeyUp(Word& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    // FPressed is tested so that a release whose press went to another control, the focus having
    // moved meanwhile, makes no click.
    if (Key == VK_SPACE && FPressed) {
        // The state is cleared before the notification, so a click handler finds the button up,
        // even if it opens a dialog and does not return for long.
        FPressed = false;
        Invalidate();
        NotifyClicked();
    }
}

// A click makes a round trip: WM_COMMAND goes to the parent window and comes back as CN_COMMAND,
// where Dispatch calls ButtonClicked or DblClick. Without windows that last step is performed
// directly. The low word holds the control's id, the high word the code.
void TButtonControl::NotifyClicked(WORD Code) {
    WPARAM W = MAKEWPARAM(static_cast<WORD>(HandleAllocated() ? GetDlgCtrlID(FHandle) : 0), Code);
    LPARAM L = reinterpret_cast<LPARAM>(HandleAllocated() ? FHandle : nullptr);
    if (HandleAllocated() && FParent && FParent->HandleAllocated())
        SendMessageA(FParent->GetHandle(), WM_COMMAND, W, L);
    else
        Perform(CN_COMMAND, W, L);
}

// An owner-drawn button is painted wholly by its parent, so the ordinary painting is skipped when
// DrawOwnerDrawn says that it took charge.
void TButtonControl::PaintWindow(HDC DC) {
    if (!DrawOwnerDrawn(DC)) TCustomControl::PaintWindow(DC);
}

// The result says whether the normal painting must be left out, not whether something was drawn.
bool TButtonControl::DrawOwnerDrawn(HDC DC) {
    if (!HandleAllocated() ||
        (static_cast<DWORD>(GetWindowLongA(FHandle, GWL_STYLE)) & BS_TYPEMASK) != BS_OWNERDRAW)
        return false;
    // With no parent window there is no one to ask, yet the style still claims the drawing: the
    // answer stays true and the button is not painted here.
    if (!FParent || !FParent->HandleAllocated()) return true;
    // The structure starts zeroed, so state bits that do not apply stay clear and only those that
    // hold are added below.
    DRAWITEMSTRUCT D{};
    D.CtlType = ODT_BUTTON;
    D.CtlID = static_cast<UINT>(GetDlgCtrlID(FHandle));
    D.itemAction = ODA_DRAWENTIRE;
    if (FPressed) D.itemState |= ODS_SELECTED;
    if (Focused()) D.itemState |= ODS_FOCUS;
    if (!GetEnabled()) D.itemState |= ODS_DISABLED;
    if (GetChecked()) D.itemState |= ODS_CHECKED;
    D.hwndItem = FHandle;
    D.hDC = DC;
    D.rcItem = GetClientRect();
    // SendMessageA returns after the parent has handled the message, so the structure on the stack
    // and the device context stay valid during its drawing.
    SendMessageA(FParent->GetHandle(), WM_DRAWITEM, D.CtlID, reinterpret_cast<LPARAM>(&D));
    return true;
}

void TButtonControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    // The second press of a double click arrives as WM_LBUTTONDBLCLK. Treating it as a plain press
    // keeps quick clicking from losing every second one.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (CanFocus() && !Focused()) SetFocus();
        FPressed = true;
        Invalidate();
        break;
    case WM_LBUTTONUP: {
        // Released over the button: a click.
        bool Was = FPressed;
        // The press is read and cleared first, so that the base handling and the click handler
        // both see the button released.
        FPressed = false;
        Invalidate();
        TCustomControl::Dispatch(M);
        TPoint P = SmallPointToPoint(M.LParam);
        TRect R = GetClientRect();
        // The click counts when the press began here and the release is inside; the right and
        // bottom edges are exclusive. Dragging off before letting go cancels it.
        if (Was && P.x >= R.Left && P.y >= R.Top && P.x < R.Right && P.y < R.Bottom) NotifyClicked();
        return;
    }
    // A click by program takes the same round trip as one by mouse, but without showing the button
    // pressed.
    case BM_CLICK:
        NotifyClicked();
        return;
    // The reflected notification is where a click takes effect, so a parent sending it has the
    // same result as the mouse.
    case CN_COMMAND:
        if (HIWORD(M.WParam) == BN_CLICKED) ButtonClicked();
        if (HIWORD(M.WParam) == BN_DOUBLECLICKED) DblClick();
        return;
    case BM_GETSTATE:
        // One number carries three things: the check value, the pushed bit and the focus bit. A
        // checked button held down with the focus answers with all three joined.
        M.Result = (GetChecked() ? BST_CHECKED : BST_UNCHECKED) | (FPressed ? BST_PUSHED : 0) |
                   (Focused() ? BST_FOCUS : 0);
        return;
    case BM_SETSTATE:
        FPressed = M.WParam != 0;
        Invalidate();
        return;
    case BM_GETCHECK:
        M.Result = GetChecked() ? BST_CHECKED : BST_UNCHECKED;
        return;
    case BM_SETCHECK:
        // A value other than BST_CHECKED, the undetermined one included, counts as off at this
        // level.
        SetChecked(M.WParam == BST_CHECKED);
        return;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    // These changes alter only the look; the break lets the base class handle them as well.
    case CM_FOCUSCHANGED:
        Invalidate();
        break;
    }
    TCustomControl::Dispatch(M);
}

// Shared by the button classes. The clear brush lets the caption stand on whatever the caller has
// just painted.
void TButtonControl::DrawCaption(const TRect& R, UINT Flags) {
    AnsiString Text = GetCaption();
    FCanvas->SetFont(FFont);
    if (!GetEnabled()) FCanvas->GetFont()->SetColor(clGrayText);
    FCanvas->GetBrush()->SetStyle(bsClear);
    // DrawTextA takes a rectangle it may change, so it gets a copy of the caller's constant one.
    TRect T = R;
    DrawTextA(FCanvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &T,
              DrawTextBiDiModeFlags(Flags));
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 75;
    FHeight = 25;
}

// The style bits are read when the window is created, so properties that feed them here need
// RecreateWnd to reach an existing window.
void TButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    Params.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (FWordWrap) Params.Style |= BS_MULTILINE;
}

void TButton::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    // BS_MULTILINE is set in CreateParams, hence a new window; the test above avoids that cost
    // when nothing changes.
    RecreateWnd();
}

// Paint and the CM_DIALOGKEY test read FDefault directly, so a repaint is enough for both to
// follow.
void TButton::SetDefault(bool Value) {
    FDefault = Value;
    Invalidate();
}

void TButton::Click() {
    // The form's modal result is set before the base class runs the click handler, which can
    // therefore still replace it, for instance to keep a dialog open.
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& M) {
    // Keys that do not belong to this button go on to the base class. A key state below zero means
    // that the key is down, so with Alt held neither Return nor Escape presses a button here.
    if (M.Msg == CM_DIALOGKEY) {
        // Return presses the default button, Escape the cancel button.
        if (((M.WParam == VK_RETURN && FDefault) || (M.WParam == VK_ESCAPE && FCancel)) && GetShowing() &&
            GetEnabled() && (GetKeyState(VK_MENU) >= 0)) {
            Click();
            M.Result = 1;
            return;
        }
    }
    TButtonControl::Dispatch(M);
}

void TButton::Paint() {
    TRect R = GetClientRect();
    HDC DC = FCanvas->GetHandle();
    // The dark frame takes the outermost pixel, and the rectangle shrinks by one on every side so
    // that the push-button face is drawn inside it.
    if (FDefault || Focused()) {
        FCanvas->GetBrush()->SetColor(clWindowFrame);
        FCanvas->FrameRect(R);
        R.Left += 1, R.Top += 1, R.Right -= 1, R.Bottom -= 1;
    }
    DrawFrameControl(DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH | (FPressed ? DFCS_PUSHED : 0));
    // After the face is drawn, the rectangle moves one pixel right and down, so caption and focus
    // frame seem to sink with the press.
    if (FPressed) R.Left += 1, R.Top += 1, R.Right += 1, R.Bottom += 1;
    if (FWordWrap) {
        // The wrapped lines centred as a block.
        TRect Calc{R.Left + 4, 0, R.Right - 4, 0};
        AnsiString Text = GetCaption();
        FCanvas->SetFont(FFont);
        // The width is fixed to the face less 4 pixels on each side, and the call fills in the
        // height the wrapped lines need.
        DrawTextA(FCanvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &Calc,
                  DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
        // With a face 41 high and a text block of 26, the text starts (41 - 26) / 2 = 7 pixels
        // below the top of the face.
        int Top = R.Top + (R.Height() - Calc.Height()) / 2;
        DrawCaption(TRect{R.Left + 4, Top, R.Right - 4, Top + Calc.Height()}, DT_CENTER | DT_WORDBREAK);
    } else
        DrawCaption(R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        TRect F{R.Left + 3, R.Top + 3, R.Right - 3, R.Bottom - 3};
        FCanvas->DrawFocusRect(F);
    }
    TButtonControl::Paint();
}

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 97;
    FHeight = 17;
}

// The central point for a state change by mouse, keyboard or program: an equal value has no
// effect, a new one repaints and clicks.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value) return;
    FState = Value;
    Invalidate();
    // The base class's Click is named on purpose. This class's own Click toggles, so calling it
    // here would change the state again. FClicksDisabled lets a change pass without a click.
    if (!FClicksDisabled) TButtonControl::Click();
}

// With grey allowed the round is unchecked, grey, checked, unchecked; without it, unchecked and
// checked alternate. A box that is already grey goes to checked in both cases.
void TCustomCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked:
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

// Does not call the base class itself: SetState does that after the change, so a handler sees the
// new state and runs once.
void TCustomCheckBox::Click() {
    Toggle();
}

void TCustomCheckBox::Paint() {
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    int Box = 13;
    // The box is centred in the height: for the initial 17 pixels it begins at (17 - 13) / 2 = 2
    // and ends at 15.
    TRect B{0, (R.Bottom - Box) / 2, Box, (R.Bottom - Box) / 2 + Box};
    UINT State = DFCS_BUTTONCHECK;
    if (FState == cbChecked) State |= DFCS_CHECKED;
    // Grey is shown as a tick in a box drawn inactive, which tells it apart from a plain tick.
    if (FState == cbGrayed) State |= DFCS_CHECKED | DFCS_INACTIVE;
    if (!GetEnabled()) State |= DFCS_INACTIVE;
    DrawFrameControl(FCanvas->GetHandle(), &B, DFC_BUTTON, State);
    TRect T{Box + 4, 0, R.Right, R.Bottom};
    DrawCaption(T, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        TRect F = T;
        // The focus frame begins one pixel before the text, so its dots do not run through the
        // first letter.
        F.Left -= 1;
        FCanvas->DrawFocusRect(F);
    }
    TButtonControl::Paint();
}

// ------------------------------------------------------------------ radio button
TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    // A click checks the button (ButtonClicked), which runs OnClick itself.
    FControlStyle.Exclude(csClickEvents);
    FWidth = 113;
    FHeight = 17;
    // An unchecked radio button is no tab stop. SetChecked moves the stop along with the check, so
    // Tab enters a group at its checked button.
    SetTabStop(false);
}

void TRadioButton::Published(TPublisher& P) {
    P.Prop("Alignment", &TRadioButton::GetAlignment, &TRadioButton::SetAlignment).Default(taRightJustify);
    // Checked is published with SetChecked, so a value read from storage takes the same path as
    // one set in code; the IsLoading test there keeps it from clicking.
    P.Prop("Checked", &TRadioButton::GetCheckedValue, &TRadioButton::SetChecked).Default(false);
    P.Prop("WordWrap", &TRadioButton::GetWordWrap, &TRadioButton::SetWordWrap).Default(false);
}

void TRadioButton::CreateParams(TCreateParams& Params) {
    TButtonControl::CreateParams(Params);
    // This is the plain style, not the automatic one: checking the button and clearing the others
    // is the work of ButtonClicked and SetChecked.
    Params.Style |= BS_RADIOBUTTON;
    if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
    if (FWordWrap) Params.Style |= BS_MULTILINE;
}

// Keeps one checked button among the radio buttons that share a parent. Setting the own field
// first matters: calls that come back while the siblings change find this button already on.
void TRadioButton::SetChecked(bool Value) {
    if (FChecked == Value) return;
    FChecked = Value;
    SetTabStop(Value);
    Invalidate();
    // Turning a button off ends here. The loop below relies on this, as clearing a sibling then
    // neither searches the parent again nor clicks.
    if (!Value) return;
    // The other radio buttons of the parent go off.
    if (FParent)
        for (Integer I = 0; I < FParent->GetControlCount(); ++I)
            if (auto* Sibling = dynamic_cast<TRadioButton*>(FParent->GetControl(I));
                Sibling && Sibling != this)
                Sibling->SetChecked(false);
    // The click comes last, when the siblings are off, so a handler sees a finished group.
    if (!FClicksDisabled && !IsLoading()) Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    // BS_LEFTTEXT is chosen in CreateParams, so an existing window must be made anew.
    RecreateWnd();
}

void TRadioButton::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    RecreateWnd();
}

// A click on a button that is already checked ends in the equality test of SetChecked, so it does
// not run the click handler again.
void TRadioButton::ButtonClicked() {
    SetChecked(true);
}

// For a button 113 wide and 17 high the circle begins at 2 from the top, and at 0 from the left,
// or at 113 - 13 = 100 when the text stands on the left.
TRect TRadioButton::GlyphRect() {
    TRect R = GetClientRect();
    const int Box = 13;
    int Top = (R.Bottom - Box) / 2;
    int Left = FAlignment == taLeftJustify ? R.Right - Box : 0;
    return TRect{Left, Top, Left + Box, Top + Box};
}

void TRadioButton::Paint() {
    TRect R = GetClientRect();
    // The style is set again before the fill because DrawCaption leaves the canvas brush clear.
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    TRect B = GlyphRect();
    UINT State = DFCS_BUTTONRADIO;
    if (FChecked) State |= DFCS_CHECKED;
    if (FPressed) State |= DFCS_PUSHED;
    if (!GetEnabled()) State |= DFCS_INACTIVE;
    DrawFrameControl(FCanvas->GetHandle(), &B, DFC_BUTTON, State);
    // Four pixels separate text and circle. At a width of 113 the text has 17 to 113, or 0 to 96
    // when it stands on the left.
    TRect T = FAlignment == taLeftJustify ? TRect{0, 0, B.Left - 4, R.Bottom}
                                          : TRect{B.Right + 4, 0, R.Right, R.Bottom};
    // DrawText centres vertically only together with DT_SINGLELINE, so a wrapped caption starts at
    // the top of its rectangle.
    DrawCaption(T, (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_VCENTER |
                       (FAlignment == taLeftJustify ? DT_RIGHT : DT_LEFT));
    if (Focused()) {
        TRect F = T;
        F.Left -= 1;
        FCanvas->DrawFocusRect(F);
    }
    TButtonControl::Paint();
}

// Asking for the arrows brings them to KeyDown, which moves within the group, instead of leaving
// them to the dialog's own navigation.
void TRadioButton::WMGetDlgCode(TMessage& M) {
    M.Result = DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_WANTARROWS;
}

void TRadioButton::KeyDown(Word& Key, TShiftState Shift) {
    TButtonControl::KeyDown(Key, Shift);
    // The base class comes first and may have changed Key; only the four arrow keys go on from
    // here.
    if (!FParent || (Key != VK_UP && Key != VK_DOWN && Key != VK_LEFT && Key != VK_RIGHT)) return;
    // The arrows move to the previous or next radio button of the group
    // and check it.
    bool Forward = Key == VK_DOWN || Key == VK_RIGHT;
    // The group is the radio buttons of the parent that can take the focus, so disabled or hidden
    // ones are stepped over.
    std::vector<TRadioButton*> Group;
    for (Integer I = 0; I < FParent->GetControlCount(); ++I)
        if (auto* B = dynamic_cast<TRadioButton*>(FParent->GetControl(I)); B && B->CanFocus())
            Group.push_back(B);
    // The parent lists its controls in its own order; sorting by tab order makes the arrows follow
    // the order of the Tab key.
    std::sort(Group.begin(), Group.end(),
              [](TRadioButton* A, TRadioButton* B) { return A->GetTabOrder() < B->GetTabOrder(); });
    auto It = std::find(Group.begin(), Group.end(), this);
    // The button itself may be missing from the group, and a group of one has nowhere to go; the
    // key then stays unused.
    if (It == Group.end() || Group.size() < 2) return;
    std::size_t I = static_cast<std::size_t>(It - Group.begin());
    // Stepping back adds size - 1 in place of subtracting 1, as the index is unsigned. In a group
    // of three, back from 0 gives (0 + 2) % 3 = 2, and on from 2 gives 0.
    TRadioButton* Next = Group[(I + (Forward ? 1 : Group.size() - 1)) % Group.size()];
    Next->SetFocus();
    // Focus moves first, then the click notification checks the button by way of ButtonClicked.
    Next->NotifyClicked();
    // A zero key tells the code that runs after this that the arrow has been used up.
    Key = 0;
}

void TRadioButton::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDBLCLK:
        TButtonControl::Dispatch(M);
        // The base class has treated the message as a press; the extra notification comes back as
        // CN_COMMAND and there calls DblClick.
        NotifyClicked(BN_DOUBLECLICKED);
        return;
    case BM_SETCHECK:
        // The state alone, as the window's own check does: no siblings, no click.
        if ((M.WParam == BST_CHECKED) != FChecked) {
            FChecked = M.WParam == BST_CHECKED;
            Invalidate();
        }
        return;
    case CM_DIALOGCHAR: {
        // The caption's accelerator focuses and checks the button.
        AnsiString T = GetCaption();
        // The bound leaves room for the character after the ampersand, and upper-casing both sides
        // makes the key work with or without Shift.
        for (std::size_t I = 0; I + 1 < T.size(); ++I)
            if (T[I] == '&' && T[I + 1] != '&' &&
                std::toupper(static_cast<unsigned char>(T[I + 1])) ==
                    std::toupper(static_cast<int>(M.WParam & 0xFF))) {
                if (CanFocus()) {
                    SetFocus();
                    // An exit or enter handler may have sent the focus elsewhere. Then the button
                    // is not checked, though the key still counts as taken.
                    if (Focused()) NotifyClicked();
                    M.Result = 1;
                }
                // The caption matched but the button could not take the focus: the search ends
                // with Result unchanged.
                return;
            }
        break;
    }
    }
    TButtonControl::Dispatch(M);
}

// ------------------------------------------------------------------ window scroll bars
namespace {
// A bar's rectangle in window coordinates (what GetWindowDC draws on).
TRect WindowBarRect(HWND Wnd, int Bar) {
    // The system fills the structure only if cbSize holds its size.
    SCROLLBARINFO Info{};
    Info.cbSize = sizeof(SCROLLBARINFO);
    // On failure the empty rectangle leads to a layout without a thumb and with no part that a hit
    // test could find.
    if (!GetScrollBarInfo(Wnd, Bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL, &Info))
        return TRect{0, 0, 0, 0};
    TRect W;
    GetWindowRect(Wnd, &W);
    TRect R = Info.rcScrollBar;
    // The system reports the bar in screen coordinates; taking away the window's corner gives
    // those of the window's own device context.
    OffsetRect(&R, -W.Left, -W.Top);
    return R;
}

// Joins the bar's place on the window with its range, page and position from the system, so
// drawing, hit testing and dragging rest on the same geometry.
TScrollBarLayout WindowBarLayout(HWND Wnd, int Bar) {
    SCROLLINFO S{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(Wnd, Bar, &S);
    return CalcScrollBarLayout(WindowBarRect(Wnd, Bar), Bar == SB_HORZ, S.nMin, S.nMax,
                               static_cast<int>(S.nPage), S.nPos);
}

WORD CodeOfPart(TScrollBarPart Part) {
    switch (Part) {
    case sbpLineUp:
        return SB_LINEUP;
    case sbpLineDown:
        return SB_LINEDOWN;
    case sbpPageUp:
        return SB_PAGEUP;
    case sbpPageDown:
        return SB_PAGEDOWN;
    // The thumb is dealt with before this is called, by the press as well as by the timer, so in
    // practice the arrows and the track reach the cases above.
    default:
        return SB_THUMBTRACK;
    }
}
} // namespace

// Draws the bars over those of the system, in the frame outside the client area. Handle calls it
// after default painting and at the start and end of a press.
void TWindowScrollBars::Paint(TWinControl* Control) {
    HWND Wnd = Control->GetHandle();
    DWORD Style = static_cast<DWORD>(GetWindowLongA(Wnd, GWL_STYLE));
    // Whether a bar exists is read from the window style, not from the control's properties, so
    // bars shown or hidden by the system are followed.
    if (!(Style & (WS_HSCROLL | WS_VSCROLL))) return;
    HDC DC = GetWindowDC(Wnd);
    for (int Bar : {SB_HORZ, SB_VERT}) {
        if (!(Style & (Bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) continue;
        SCROLLBARINFO Info{};
        Info.cbSize = sizeof(SCROLLBARINFO);
        GetScrollBarInfo(Wnd, Bar == SB_VERT ? OBJID_VSCROLL : OBJID_HSCROLL, &Info);
        // The first state entry describes the bar as a whole. It is drawn disabled if either the
        // control or the system says so.
        bool Enabled = Control->GetEnabled() && !(Info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
        DrawScrollBar(DC, WindowBarLayout(Wnd, Bar), Enabled,
                      FBar == Bar ? static_cast<TScrollBarPart>(FPart) : sbpNone);
    }
    // With both bars present, the square where they meet belongs to neither. Its columns come from
    // the vertical bar and its rows from the horizontal one.
    if ((Style & WS_HSCROLL) && (Style & WS_VSCROLL)) {
        TRect H = WindowBarRect(Wnd, SB_HORZ), V = WindowBarRect(Wnd, SB_VERT);
        TRect Corner{V.Left, H.Top, V.Right, H.Bottom};
        FillRect(DC, &Corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseDC(Wnd, DC);
}

// The message goes straight to the control and is handled before this returns. FBar picks the
// message, so it must still be set. The position travels in the high word, which has 16 bits.
void TWindowScrollBars::Send(TWinControl* Control, WORD Code, int Pos) {
    Control->Perform(FBar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(Code, static_cast<WORD>(Pos)), 0);
}

void TWindowScrollBars::StopRepeat(TWinControl* Control) {
    KillTimer(Control->GetHandle(), ScrollBarRepeatTimer);
}

// Gets the message before the control does, from its WndProc. True means that it is finished with,
// false that the control must still handle it. FBar is -1 between presses, and FPart then names no
// part.
bool TWindowScrollBars::Handle(TWinControl* Control, TMessage& M) {
    switch (M.Msg) {
    case WM_NCPAINT:
        // The default handling paints borders and system bars first; ours come after, or they
        // would be painted over.
        Control->DefaultHandler(M);
        Paint(Control);
        return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        // A press elsewhere on the frame is not ours and takes the usual way.
        if (M.WParam != static_cast<WPARAM>(HTVSCROLL) && M.WParam != static_cast<WPARAM>(HTHSCROLL))
            return false;
        HWND Wnd = Control->GetHandle();
        int Bar = M.WParam == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ;
        TScrollBarLayout L = WindowBarLayout(Wnd, Bar);
        TRect W;
        GetWindowRect(Wnd, &W);
        // The message carries screen coordinates as signed words, since a screen may lie left of
        // or above the main one. The result is relative to the window, like the layout.
        TPoint P{GET_X_LPARAM(M.LParam) - W.Left, GET_Y_LPARAM(M.LParam) - W.Top};
        TScrollBarPart Part = Control->GetEnabled() ? ScrollBarHitTest(L, P) : sbpNone;
        // The press is swallowed although nothing is done: passed on, it would start the system's
        // own scrolling loop.
        if (Part == sbpNone) return true;
        // The press is recorded before the first step is sent, because Send reads FBar and a
        // handler may already cancel the press during that step.
        FBar = Bar;
        FPart = Part;
        FMouse = P;
        // For the thumb the distance from its start to the mouse is kept, so a thumb grabbed 5
        // pixels in stays 5 pixels in and does not jump. Other parts take their first step at
        // once.
        if (Part == sbpThumb)
            FGrab = (L.Horizontal ? P.x - L.Thumb.Left : P.y - L.Thumb.Top);
        else
            Send(Control, CodeOfPart(Part), 0);
        // The handler of the step may have ended the press.
        if (FBar >= 0) {
            // The capture brings mouse moves and the release here even when the mouse leaves the
            // window.
            SetCapture(Wnd);
            if (FPart != sbpThumb) SetTimer(Wnd, ScrollBarRepeatTimer, ScrollBarRepeatDelay, nullptr);
            Paint(Control);
        }
        M.Result = 0;
        return true;
    }
    case WM_TIMER: {
        // Timers with another id belong to the control and are passed on.
        if (M.WParam != ScrollBarRepeatTimer) return false;
        HWND Wnd = Control->GetHandle();
        // A tick can still be waiting when the press has ended; it stops the timer and moves
        // nothing.
        if (FBar < 0 || FPart == sbpThumb) {
            KillTimer(Wnd, ScrollBarRepeatTimer);
            return true;
        }
        // Setting a timer with the same id replaces it, which changes the longer first delay into
        // the shorter interval.
        SetTimer(Wnd, ScrollBarRepeatTimer, ScrollBarRepeatInterval, nullptr);
        // Off the part pressed (or the thumb come under the mouse) the
        // repeat waits for the mouse to come back.
        if (ScrollBarHitTest(WindowBarLayout(Wnd, FBar), FMouse) == FPart)
            Send(Control, CodeOfPart(static_cast<TScrollBarPart>(FPart)), 0);
        M.Result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_NCMOUSEMOVE:
    case WM_NCLBUTTONUP: {
        // Under the capture the mouse comes in client coordinates; an up
        // that was on its way before the capture came non-client, on the
        // screen.
        if (FBar < 0) return false;
        HWND Wnd = Control->GetHandle();
        bool Up = M.Msg == WM_LBUTTONUP || M.Msg == WM_NCLBUTTONUP;
        TPoint P = SmallPointToPoint(M.LParam);
        // Client messages are brought to the screen, where the non-client ones already are, so one
        // subtraction serves for both.
        if (M.Msg == WM_MOUSEMOVE || M.Msg == WM_LBUTTONUP) ClientToScreen(Wnd, &P);
        TRect W;
        GetWindowRect(Wnd, &W);
        FMouse = TPoint{P.x - W.Left, P.y - W.Top};
        // The release also computes the thumb's place, so SB_THUMBPOSITION carries the point of
        // the release and not that of the last move.
        if (FPart == sbpThumb) {
            TScrollBarLayout L = WindowBarLayout(Wnd, FBar);
            SCROLLINFO S{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
            GetScrollInfo(Wnd, FBar, &S);
            // Taking off the grab distance gives where the thumb begins, not where the mouse is.
            int Start = (L.Horizontal ? P.x - W.Left : P.y - W.Top) - FGrab;
            int Pos = ScrollBarPosFromThumb(L, S.nMin, S.nMax, static_cast<int>(S.nPage), Start);
            Send(Control, Up ? SB_THUMBPOSITION : SB_THUMBTRACK, Pos);
        }
        if (Up) {
            StopRepeat(Control);
            // SB_ENDSCROLL has to go out before FBar is reset, since Send chooses the vertical or
            // horizontal message by it.
            Send(Control, SB_ENDSCROLL, 0);
            FBar = -1;
            FPart = sbpNone;
            // By now the press is cleared, so the WM_CAPTURECHANGED this causes finds nothing to
            // end.
            if (GetCapture() == Wnd) ReleaseCapture();
            Paint(Control);
        }
        M.Result = 0;
        return true;
    }
    case WM_CAPTURECHANGED:
        // LParam names the window that takes the capture. If it is another one, the press ends
        // without a further scroll message; the message itself still goes on to the control.
        if (FBar >= 0 && reinterpret_cast<HWND>(M.LParam) != Control->GetHandle()) {
            StopRepeat(Control);
            FBar = -1;
            FPart = sbpNone;
        }
        return false;
    }
    return false;
}

// ------------------------------------------------------------------ edit
TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetTabStop(true);
    FWidth = 121;
    FHeight = 21;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    // With its own window colour set, the edit does not take on the colour of its parent.
    FParentColor = false;
    SetCursor(crIBeam);
}

void TCustomEdit::Published(TPublisher& P) {
    P.Prop("AutoSelect", &TCustomEdit::GetAutoSelect, &TCustomEdit::SetAutoSelect).Default(true);
    P.Prop("BorderStyle", &TCustomEdit::GetBorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle);
    P.Prop("CharCase", &TCustomEdit::GetCharCase, &TCustomEdit::SetCharCase).Default(ecNormal);
    P.Prop("HideSelection", &TCustomEdit::GetHideSelection, &TCustomEdit::SetHideSelection).Default(true);
    P.Prop("MaxLength", &TCustomEdit::GetMaxLength, &TCustomEdit::SetMaxLength).Default(0);
    P.Prop("ReadOnly", &TCustomEdit::GetReadOnly, &TCustomEdit::SetReadOnly).Default(false);
}

// Turns the properties into window styles. Those that the edit reads from its fields while
// running, such as read-only, need no new window when they change.
void TCustomEdit::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) {
        if (FCtl3D)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
    if (FMultiLine) Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
    // Text runs on past the right edge in a one-line edit and in a memo without wrapping; a
    // wrapping memo breaks it instead.
    if (!FWordWrap || !FMultiLine) Params.Style |= ES_AUTOHSCROLL;
    // These bits give the window its bars, and TWindowScrollBars reads them again to know which to
    // draw.
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    if (FReadOnly) Params.Style |= ES_READONLY;
    if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
    if (FPasswordChar) Params.Style |= ES_PASSWORD;
    if (FWantReturns) Params.Style |= ES_WANTRETURN;
}

void TCustomEdit::WndProc(TMessage& Message) {
    // The bars look at each message first. The handle is tested because they ask for the window,
    // which must not be created merely by a message arriving early.
    if (HandleAllocated() && FWindowBars.Handle(this, Message)) return;
    TCustomControl::WndProc(Message);
}

void TCustomEdit::WMGetDlgCode(TMessage& M) {
    M.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    if (FMultiLine) {
        // Ctrl+Enter breaks the line even where Enter belongs to the form.
        if (FWantReturns || GetKeyState(VK_CONTROL) < 0) M.Result |= DLGC_WANTALLKEYS;
        // Without this the Tab key stays with the form and moves the focus.
        if (FWantTabs) M.Result |= DLGC_WANTTAB;
    }
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomEdit::SetHideSelection(bool Value) {
    FHideSelection = Value;
    Invalidate();
}

// The editing methods test the field at the time of the edit, so the change holds without a new
// window.
void TCustomEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    Invalidate();
}

// Moves the caret and drops the selection, so code that sets both must set the start before the
// length.
void TCustomEdit::SetSelStart(Integer Value) {
    Integer Len = static_cast<Integer>(GetText().size());
    FSelStart = std::clamp(Value, 0, Len);
    FSelLength = 0;
    ScrollCaret();
    Invalidate();
}

void TCustomEdit::SetSelLength(Integer Value) {
    Integer Len = static_cast<Integer>(GetText().size());
    // The selection is an anchor, FSelStart, and a signed length whose far end is the caret. Start
    // 5 with length -3 selects 2 to 5 with the caret at 2. The limits keep that caret between 0
    // and the end of the text.
    FSelLength = std::clamp(Value, -FSelStart, Len - FSelStart);
    ScrollCaret();
    Invalidate();
}

AnsiString TCustomEdit::GetSelText() {
    AnsiString T = GetText();
    // The length can be negative, so the ends are put in order first, then held within the text.
    Integer A = std::min(FSelStart, FSelStart + FSelLength), B = std::max(FSelStart, FSelStart + FSelLength);
    A = std::clamp(A, 0, static_cast<Integer>(T.size()));
    B = std::clamp(B, 0, static_cast<Integer>(T.size()));
    return T.substr(static_cast<std::size_t>(A), static_cast<std::size_t>(B - A));
}

// A change by program: text too long for MaxLength is cut without the beep that a user hears. It
// can still be undone.
void TCustomEdit::SetSelText(const AnsiString& Value) {
    ReplaceSelection(Value, false);
}

void TCustomEdit::SelectAll() {
    FSelStart = 0;
    FSelLength = static_cast<Integer>(GetText().size());
    // Only the caret is placed, without scrolling, so selecting a long text leaves the view where
    // it is.
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::SetPasswordChar(char Value) {
    FPasswordChar = Value;
    // The mask has other widths than the letters it covers, so the layout must go too.
    InvalidateLayout();
}

// Present text is converted at once; what is inserted later is converted in ReplaceSelection.
void TCustomEdit::SetCharCase(TEditCharCase Value) {
    FCharCase = Value;
    if (Value == ecUpperCase) SetText(UpperCase(GetText()));
    if (Value == ecLowerCase) SetText(LowerCase(GetText()));
}

void TCustomEdit::Undo() {
    if (!FCanUndo) return;
    // Undo is its own undo: the texts and carets swap.
    AnsiString Current = GetText();
    Integer Caret = FSelStart + FSelLength;
    // The old text is copied out before FUndoText takes the current one, or the two would be the
    // same. After typing c behind "ab", one Undo shows "ab" and the next shows "abc" again.
    AnsiString Previous = FUndoText;
    Integer PreviousCaret = FUndoCaret;
    FUndoText = Current;
    FUndoCaret = Caret;
    SetTextInternal(Previous, PreviousCaret);
    // The text has changed against what was last set, so it counts as modified even when Undo
    // brings back the first state.
    FModified = true;
}

void TCustomEdit::CopyToClipboard() {
    // A password is never copied out.
    AnsiString S = GetSelText();
    // An empty selection leaves the clipboard's present content untouched.
    if (S.empty() || FPasswordChar) return;
    Clipboard()->SetAsText(S);
}

void TCustomEdit::CutToClipboard() {
    // Both tests are needed before the copy. For a password nothing would be copied, and deleting
    // it all the same would lose the text.
    if (FReadOnly || FPasswordChar) return;
    CopyToClipboard();
    ReplaceSelection("", true);
}

void TCustomEdit::PasteFromClipboard() {
    // ReplaceSelection makes no read-only test of its own, so the user's ways of editing test it
    // before they call.
    if (FReadOnly) return;
    AnsiString S = Clipboard()->GetAsText();
    if (!FMultiLine) {
        // One line takes the clipboard's first line only.
        std::size_t Break = S.find_first_of("\r\n");
        if (Break != AnsiString::npos) S.resize(Break);
    }
    ReplaceSelection(S, true);
}

// Sets the text without resetting the selection or the undo state (the
// text machinery's own changes).
void TCustomEdit::SetTextInternal(const AnsiString& Value, Integer Caret) {
    // The flag tells the WM_SETTEXT handler that caret, undo and modified state belong to this
    // change and must not be reset.
    FSettingText = true;
    try {
        // The caret is placed before the text is set, limited by the new length, because the
        // message handler already positions the visible caret from it.
        FSelStart = std::clamp(Caret, 0, static_cast<Integer>(Value.size()));
        FSelLength = 0;
        TControl::SetText(Value);
    } catch (...) {
        // If a change handler throws, the flag is lowered first. Left up, it would make the next
        // text from outside keep the old caret and undo state.
        FSettingText = false;
        throw;
    }
    FSettingText = false;
    ScrollCaret();
}

// The common path for typing, pasting, deleting and setting text by program. It swaps the selected
// range for S, adapts case and length, and records the whole old text for Undo. User only decides
// whether a cut insert beeps.
void TCustomEdit::ReplaceSelection(const AnsiString& S, bool User) {
    AnsiString T = GetText();
    Integer A = std::clamp(std::min(FSelStart, FSelStart + FSelLength), 0, static_cast<Integer>(T.size()));
    Integer B = std::clamp(std::max(FSelStart, FSelStart + FSelLength), 0, static_cast<Integer>(T.size()));
    AnsiString Insert = S;
    if (FCharCase == ecUpperCase) Insert = UpperCase(Insert);
    if (FCharCase == ecLowerCase) Insert = LowerCase(Insert);
    if (FMaxLength > 0) {
        // The selected characters make room: with a limit of 10, a text of 8 and 3 selected, 10 -
        // (8 - 3) = 5 may come in.
        Integer Room = FMaxLength - (static_cast<Integer>(T.size()) - (B - A));
        // The text can already be longer than the limit, which applies to insertions and not to
        // text set from outside. Nothing is then accepted.
        if (Room < 0) Room = 0;
        if (static_cast<Integer>(Insert.size()) > Room) {
            Insert.resize(static_cast<std::size_t>(Room));
            if (User) MessageBeep(0);
        }
    }
    AnsiString NewText =
        T.substr(0, static_cast<std::size_t>(A)) + Insert + T.substr(static_cast<std::size_t>(B));
    // Replacing text by the same text moves the caret behind it, but leaves undo, modified state
    // and change event alone. Deleting an empty selection also ends here.
    if (NewText == T) {
        FSelStart = A + static_cast<Integer>(Insert.size());
        FSelLength = 0;
        UpdateCaret();
        Invalidate();
        return;
    }
    FUndoText = T;
    // B is the upper end of the selection, so Undo puts the caret behind the text that it
    // restores.
    FUndoCaret = B;
    FCanUndo = true;
    FModified = true;
    SetTextInternal(NewText, A + static_cast<Integer>(Insert.size()));
}

void TCustomEdit::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    Invalidate();
}

void TCustomEdit::CMFontChanged(TMessage& M) {
    TCustomControl::CMFontChanged(M);
    // Zero marks line height and character widths as not measured; the next LineHeight call takes
    // both from the new font.
    FLineHeight = 0;
    InvalidateLayout();
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

// The parent reflects this back as CN_COMMAND, which Dispatch ignores, since the edit has already
// acted. Without both windows no one is told.
void TCustomEdit::NotifyParent(WORD Code) {
    if (!HandleAllocated() || !FParent || !FParent->HandleAllocated()) return;
    SendMessageA(FParent->GetHandle(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(FHandle)), Code),
                 reinterpret_cast<LPARAM>(FHandle));
}

// If the left button is down, the focus came by a click, and the selection is left to MouseDown.
void TCustomEdit::DoEnter() {
    // Tabbing into a one-line edit selects its text.
    if (FAutoSelect && !FMultiLine && !(GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
    TCustomControl::DoEnter();
}

// --- layout
AnsiString TCustomEdit::DisplayText() {
    // The mask has as many characters as the text, so an index into one is valid in the other;
    // caret and mouse code depend on that.
    AnsiString T = GetText();
    if (FPasswordChar && !FMultiLine) T.assign(T.size(), FPasswordChar);
    return T;
}

void TCustomEdit::InvalidateLayout() {
    FLayoutValid = false;
    Invalidate();
}

int TCustomEdit::LineHeight() {
    // Zero stands for not measured. Height and the table of widths are filled together, so code
    // that reads FCharWidths needs a call to this before it, as GetLayout makes.
    if (FLineHeight == 0) {
        // Measured on a screen context: the window may not exist yet.
        HDC DC = GetDC(nullptr);
        // The font that was selected before goes back in below, ahead of releasing the borrowed
        // context.
        HGDIOBJ Old = SelectObject(DC, FFont->GetHandle());
        TSize Size{};
        GetTextExtentPoint32A(DC, "Wg", 2, &Size);
        // At least 1, because VisibleLineCount and CharFromPos divide by it.
        FLineHeight = std::max<int>(1, Size.cy);
        // One width for each byte value: adding up table entries is much cheaper than asking the
        // system for every stretch of text.
        for (int C = 0; C < 256; ++C) {
            char Ch = static_cast<char>(C);
            GetTextExtentPoint32A(DC, &Ch, 1, &Size);
            FCharWidths[C] = Size.cx;
        }
        SelectObject(DC, Old);
        ReleaseDC(nullptr, DC);
    }
    return FLineHeight;
}

// X is the distance from the start of the line, needed for tabs alone: their width depends on
// where they begin.
int TCustomEdit::CharWidth(char C, int X) {
    if (C == '\t' && FMultiLine) {
        // Tab stops every eight average characters.
        int Stop = std::max(1, 8 * FCharWidths[static_cast<unsigned char>('x')]);
        // With an x 6 pixels wide the stops are 48 apart, so a tab that starts at 50 is 48 - 50 %
        // 48 = 46 wide and ends at 96.
        return Stop - X % Stop;
    }
    // The cast makes bytes above 127 count as 128 to 255; a signed char would give a negative
    // index.
    return FCharWidths[static_cast<unsigned char>(C)];
}

int TCustomEdit::AlignOffset(const AnsiString& T, const TEditLine& L) {
    if (!FMultiLine || FAlignment == taLeftJustify) return 0;
    // Room is what the line leaves free: with 200 available and a line of 120 it is 80, so a
    // right-justified line moves by 80 and a centred one by 40.
    int Room = TextWidthAvailable() - LineX(T, L, L.Start + L.Length);
    // A line wider than the space gets no shift, or its beginning would move out to the left.
    return std::max(0, FAlignment == taRightJustify ? Room : Room / 2);
}

int TCustomEdit::TextWidthAvailable() {
    // At least 1, so wrapping and scrolling work with a positive width when the window is tiny.
    return std::max(1, GetClientWidth() - FLeftMargin - FRightMargin);
}

// Builds the lines on demand and keeps them until the layout is invalidated. The result refers to
// the member itself, so an edit of the text changes it under a caller that still holds it. There
// is at least one line, even for an empty text.
const std::vector<TEditLine>& TCustomEdit::GetLayout() {
    if (FLayoutValid) return FLines;
    // Called for its side effect: it fills the width table that CharWidth reads below.
    LineHeight();
    FLines.clear();
    AnsiString T = DisplayText();
    Integer N = static_cast<Integer>(T.size());
    if (!FMultiLine) {
        // A one-line edit takes the whole text as its line, whatever characters are in it.
        FLines.push_back(TEditLine{0, N, 0});
        FLayoutValid = true;
        return FLines;
    }
    // The horizontal scroll bar wins over word wrap.
    bool Wrap = FWordWrap && FScrollBars != ssHorizontal && FScrollBars != ssBoth;
    int Width = TextWidthAvailable();
    Integer P = 0;
    // Each round takes the text up to one line break. For "ab\r\ncd" the lines are start 0, length
    // 2, break 2, then start 4, length 2, break 0. A text ending in a break gives an empty line at
    // the end.
    for (;;) {
        Integer E = P;
        while (E < N && T[E] != '\r' && T[E] != '\n')
            ++E;
        // The break is 2 characters for a carriage return with line feed, 1 for either alone, and
        // 0 at the end of the text.
        Integer Break = E >= N ? 0 : (T[E] == '\r' && E + 1 < N && T[E + 1] == '\n') ? 2 : 1;
        Integer S = P;
        if (Wrap) {
            // Cuts off one display line at a time. In "hello world" with room for 8 equal
            // characters, the blank ends at 6, so "hello " becomes a line and "world" is left for
            // the push after the loop.
            while (S < E) {
                int X = 0;
                Integer I = S, LastSpace = -1;
                while (I < E) {
                    int W = CharWidth(T[I], X);
                    // The test I > S lets at least one character onto a line, however narrow the
                    // window; without it the loop would not advance.
                    if (X + W > Width && I > S) break;
                    X += W;
                    if (T[I] == ' ' || T[I] == '\t') LastSpace = I + 1;
                    ++I;
                }
                // What is left fits, so it goes with the true line break into the line added after
                // the loop.
                if (I >= E) break;
                // Break after the last blank that fits; inside a word
                // that is wider than the line.
                Integer Cut = LastSpace > S ? LastSpace : I;
                // Further blanks stay at the end of the line being cut, even past the edge, so the
                // next one does not begin with them.
                while (Cut < E && T[Cut] == ' ')
                    ++Cut;
                if (Cut >= E) break;
                // A break length of 0 before the last line marks a wrapped line: no character
                // separates it from the next.
                FLines.push_back(TEditLine{S, Cut - S, 0});
                S = Cut;
            }
        }
        FLines.push_back(TEditLine{S, E - S, Break});
        // Reaching the end of the text is the way out. A break as the last character takes one
        // more round, which adds the empty line.
        if (Break == 0) break;
        P = E + Break;
    }
    FLayoutValid = true;
    return FLines;
}

Integer TCustomEdit::LineFromChar(Integer Index) {
    const auto& L = GetLayout();
    for (Integer I = 0; I < static_cast<Integer>(L.size()); ++I)
        if (Index < L[I].Start + L[I].Length + L[I].BreakLength) return I;
    return static_cast<Integer>(L.size()) - 1;
}

Integer TCustomEdit::LineIndex(Integer Line) {
    const auto& L = GetLayout();
    // The -1 for a line that does not exist is used by callers: the memo's strings learn from it
    // that they are past the last line.
    if (Line < 0 || Line >= static_cast<Integer>(L.size())) return -1;
    return L[Line].Start;
}

Integer TCustomEdit::VisibleLineCount() {
    // Counts whole lines, and at least one, so that paging moves even in a very low window.
    return std::max(1, GetClientHeight() / LineHeight());
}

// Adds up the widths from the start of the line, handing on the running X that tabs need. An index
// inside the line break measures as the end of the line.
int TCustomEdit::LineX(const AnsiString& T, const TEditLine& L, Integer Index) {
    int X = 0;
    Integer End = std::min(Index, L.Start + L.Length);
    for (Integer I = L.Start; I < End && I < static_cast<Integer>(T.size()); ++I)
        X += CharWidth(T[I], X);
    return X;
}

// Gives client coordinates with both scroll offsets taken off, so a character outside the view
// gets a point outside it.
TPoint TCustomEdit::PosFromChar(Integer Index) {
    const auto& Lines = GetLayout();
    AnsiString T = DisplayText();
    Integer Line = LineFromChar(Index);
    const TEditLine& L = Lines[static_cast<std::size_t>(Line)];
    int X = TextLeft() + AlignOffset(T, L) + LineX(T, L, Index) - FScrollX;
    int Y = TextTop() + (Line - FTopLine) * LineHeight();
    return TPoint{X, Y};
}

Integer TCustomEdit::CharFromPos(TPoint P) {
    const auto& Lines = GetLayout();
    AnsiString T = DisplayText();
    Integer Line = FTopLine + (P.y - TextTop()) / LineHeight();
    // Division cuts towards zero, so a point just above the text would count as the first visible
    // line. Naming the line before it lets a drag above the edge scroll upwards.
    if (P.y < TextTop()) Line = FTopLine - 1;
    // Points above or below the text go to the first or last line.
    Line = std::clamp(Line, 0, static_cast<Integer>(Lines.size()) - 1);
    const TEditLine& L = Lines[static_cast<std::size_t>(Line)];
    // A wrapped line's end is the next line's start: stop before it.
    Integer Last = L.Start + L.Length;
    if (L.BreakLength == 0 && Line + 1 < static_cast<Integer>(Lines.size()) && L.Length > 0) --Last;
    int Target = P.x - TextLeft() - AlignOffset(T, L) + FScrollX;
    int X = 0;
    for (Integer I = L.Start; I < Last; ++I) {
        int W = CharWidth(T[I], X);
        // The middle of a character decides: for one 7 pixels wide, the first 4 give the place
        // before it and the rest the place after.
        if (Target < X + (W + 1) / 2) return I;
        X += W;
    }
    return Last;
}

// Returns whether the view moved. The limit is the last line, so that it may stand alone at the
// top; an unchanged value ends here without a repaint or notice.
bool TCustomEdit::SetTopLine(Integer Line) {
    Integer Max = std::max(0, LineCount() - 1);
    Line = std::clamp(Line, 0, Max);
    if (Line == FTopLine) return false;
    FTopLine = Line;
    UpdateCaret();
    UpdateScrollBars();
    Invalidate();
    NotifyParent(EN_VSCROLL);
    return true;
}

void TCustomEdit::SetScrollX(int X) {
    // Bounded below only. UpdateScrollBars stretches the range of the bar to hold the offset set
    // here.
    X = std::max(0, X);
    if (X == FScrollX) return;
    FScrollX = X;
    UpdateCaret();
    UpdateScrollBars();
    Invalidate();
    NotifyParent(EN_HSCROLL);
}

// Brings the caret into view and moves the system caret there, after movements and changes of the
// text. It needs a layout that matches the text, since the caret is looked up in it.
void TCustomEdit::ScrollCaret() {
    Integer Caret = FSelStart + FSelLength;
    Integer Line = LineFromChar(Caret);
    if (FMultiLine) {
        // Scrolls by as little as will do: a caret above comes to the first line, one below to the
        // last whole line.
        if (Line < FTopLine)
            SetTopLine(Line);
        else if (Line >= FTopLine + VisibleLineCount())
            SetTopLine(Line - VisibleLineCount() + 1);
    }
    // The same condition as in GetLayout; the two must agree, or a wrapped text would scroll
    // sideways.
    bool Wraps = FMultiLine && FWordWrap && FScrollBars != ssHorizontal && FScrollBars != ssBoth;
    if (!Wraps) {
        AnsiString T = DisplayText();
        int X = LineX(T, GetLayout()[static_cast<std::size_t>(Line)], Caret);
        int Width = TextWidthAvailable();
        // Past an edge the view jumps a quarter further, so typing does not scroll at each key.
        // With a width of 100 and no offset, a caret at 105 gives 105 - 100 + 25 = 30 and stands
        // at 75.
        if (X < FScrollX)
            SetScrollX(X - Width / 4);
        else if (X > FScrollX + Width)
            SetScrollX(X - Width + Width / 4);
    } else
        SetScrollX(0);
    UpdateCaret();
    UpdateScrollBars();
}

void TCustomEdit::UpdateScrollBars() {
    if (!HandleAllocated() || FScrollBars == ssNone) return;
    const auto& Lines = GetLayout();
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
        // The range counts lines from 0 and the page is the number of whole visible ones, from
        // which the system and our layout size the thumb.
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(0, static_cast<int>(Lines.size()) - 1),
                     static_cast<UINT>(VisibleLineCount()),
                     FTopLine,
                     0};
        SetScrollInfo(FHandle, SB_VERT, &S, TRUE);
    }
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
        AnsiString T = DisplayText();
        int Widest = 0;
        for (const TEditLine& L : Lines)
            Widest = std::max(Widest, LineX(T, L, L.Start + L.Length));
        int Width = TextWidthAvailable();
        // The end of the range is at least the right edge of the present view. Shortening the
        // widest line thus does not put the current offset outside the range.
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(Widest, FScrollX + Width),
                     static_cast<UINT>(Width),
                     FScrollX,
                     0};
        SetScrollInfo(FHandle, SB_HORZ, &S, TRUE);
    }
    // SetScrollInfo lets the system draw its own bars. Performing a full frame paint makes
    // TWindowScrollBars draw over them again.
    if (IsWindowVisible(FHandle)) Perform(WM_NCPAINT, 1, 0);
}

void TCustomEdit::UpdateCaret() {
    // The system has one caret for the window with the focus; moving it without the focus could
    // shift that of another control.
    if (!HandleAllocated() || !Focused()) return;
    TPoint P = PosFromChar(FSelStart + FSelLength);
    SetCaretPos(P.x, P.y);
}

// Draws the line plain first, then paints the selected stretch and its text over it, so the normal
// pass needs no splitting at the selection.
void TCustomEdit::DrawLine(const AnsiString& T, const TEditLine& L, int Y, Integer SelA, Integer SelB,
                           bool ShowSel) {
    int H = LineHeight();
    int Base = TextLeft() + AlignOffset(T, L) - FScrollX;
    // Runs of text between tabs, each drawn at its own position.
    auto DrawRun = [&](Integer From, Integer To) {
        Integer I = From;
        while (I < To) {
            Integer J = I;
            while (J < To && T[J] != '\t')
                ++J;
            if (J > I)
                FCanvas->TextOut(Base + LineX(T, L, I), Y,
                                 T.substr(static_cast<std::size_t>(I), static_cast<std::size_t>(J - I)));
            // A tab is skipped, not drawn: LineX counts its width for whatever follows it.
            I = J + (J < To ? 1 : 0);
        }
    };
    Integer End = L.Start + L.Length;
    FCanvas->GetBrush()->SetStyle(bsClear);
    DrawRun(L.Start, End);
    if (!ShowSel) return;
    // The selection may span several lines; its part in this one is cut out, and an empty part
    // ends the work.
    Integer A = std::max(SelA, L.Start), B = std::min(SelB, End);
    if (B <= A) return;
    TRect S{Base + LineX(T, L, A), Y, Base + LineX(T, L, B), Y + H};
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(clHighlight);
    FCanvas->FillRect(S);
    // The colour is put back at the end, since the lines drawn after this one use the same canvas
    // font.
    TColor Old = FCanvas->GetFont()->GetColor();
    FCanvas->GetFont()->SetColor(clHighlightText);
    FCanvas->GetBrush()->SetStyle(bsClear);
    DrawRun(A, B);
    FCanvas->GetFont()->SetColor(Old);
}

void TCustomEdit::Paint() {
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetStyle(bsSolid);
    // A disabled edit takes the button colour as background, with grey text to match.
    FCanvas->GetBrush()->SetColor(GetEnabled() ? FColor : clBtnFace);
    FCanvas->FillRect(R);
    FCanvas->SetFont(FFont);
    if (!GetEnabled()) FCanvas->GetFont()->SetColor(clGrayText);
    AnsiString T = DisplayText();
    const auto& Lines = GetLayout();
    Integer A = std::min(FSelStart, FSelStart + FSelLength), B = std::max(FSelStart, FSelStart + FSelLength);
    // The selection is kept while the focus is elsewhere, but then shown only if HideSelection is
    // off.
    bool ShowSel = B > A && (Focused() || !FHideSelection);
    int H = LineHeight();
    for (Integer I = FTopLine; I < static_cast<Integer>(Lines.size()); ++I) {
        int Y = TextTop() + (I - FTopLine) * H;
        // The test is on the top of the line, so one that is partly visible at the bottom is still
        // drawn.
        if (Y >= R.Bottom) break;
        DrawLine(T, Lines[static_cast<std::size_t>(I)], Y, A, B, ShowSel);
    }
    TCustomControl::Paint();
}

// --- keys and mouse
Integer TCustomEdit::WordLeft(const AnsiString& T, Integer I) {
    // First over blanks, then over the word: in "one two" from 7 it goes to 4, and from 4 over the
    // blank to 0.
    while (I > 0 && std::isspace(static_cast<unsigned char>(T[I - 1])))
        --I;
    while (I > 0 && !std::isspace(static_cast<unsigned char>(T[I - 1])))
        --I;
    return I;
}

Integer TCustomEdit::WordRight(const AnsiString& T, Integer I) {
    Integer N = static_cast<Integer>(T.size());
    // First over the word, then over the blanks behind it, so in "one two" from 0 the caret lands
    // at 4, the start of the next word.
    while (I < N && !std::isspace(static_cast<unsigned char>(T[I])))
        ++I;
    while (I < N && std::isspace(static_cast<unsigned char>(T[I])))
        ++I;
    return I;
}

// Limits the new place to the text, so callers can pass one step too far at either end. Extend
// keeps the anchor and moves only the caret end; otherwise both ends meet.
void TCustomEdit::MoveCaret(Integer NewCaret, bool Extend) {
    Integer Len = static_cast<Integer>(GetText().size());
    NewCaret = std::clamp(NewCaret, 0, Len);
    if (Extend)
        FSelLength = NewCaret - FSelStart;
    else {
        FSelStart = NewCaret;
        FSelLength = 0;
    }
    ScrollCaret();
    Invalidate();
}

void TCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // A handler run by the base class may have used the key up by setting it to zero.
    if (Key == 0) return;
    AnsiString T = GetText();
    Integer Len = static_cast<Integer>(T.size());
    Integer Caret = FSelStart + FSelLength;
    bool Ext = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
    const auto& Lines = GetLayout();
    Integer Line = LineFromChar(Caret);
    // L is a copy, whereas Lines refers to the layout itself, which the editing cases below cause
    // to be rebuilt.
    const TEditLine L = Lines[static_cast<std::size_t>(Line)];
    // Up and down keep the caret's x as near as the other line allows.
    auto ToLine = [&](Integer Target) {
        Target = std::clamp(Target, 0, static_cast<Integer>(Lines.size()) - 1);
        TPoint P = PosFromChar(Caret);
        Integer Delta = Target - Line;
        // The view follows first, because the row in client coordinates depends on the top line,
        // and P.y is computed from the new one below.
        if (Delta < 0 && Target < FTopLine) SetTopLine(Target);
        if (Delta > 0 && Target >= FTopLine + VisibleLineCount()) SetTopLine(Target - VisibleLineCount() + 1);
        P.y = TextTop() + (Target - FTopLine) * LineHeight();
        // CharFromPos turns the old x and the new row into the nearest place, ending at the end of
        // a shorter line.
        MoveCaret(CharFromPos(P), Ext);
    };
    switch (Key) {
    case VK_LEFT:
        // With a selection and no Shift, the arrow only drops it and puts the caret at its left
        // end, without a further step.
        if (!Ext && FSelLength != 0)
            MoveCaret(std::min(FSelStart, Caret), false);
        else if (Ctrl)
            MoveCaret(WordLeft(T, Caret), Ext);
        else
            // A line break is one step.
            MoveCaret(Caret >= 2 && T[Caret - 1] == '\n' && T[Caret - 2] == '\r' ? Caret - 2 : Caret - 1,
                      Ext);
        break;
    case VK_RIGHT:
        // The mirror of the case above: the caret goes to the right end of the selection that is
        // dropped.
        if (!Ext && FSelLength != 0)
            MoveCaret(std::max(FSelStart, Caret), false);
        else if (Ctrl)
            MoveCaret(WordRight(T, Caret), Ext);
        else
            MoveCaret(Caret + 1 < Len && T[Caret] == '\r' && T[Caret + 1] == '\n' ? Caret + 2 : Caret + 1,
                      Ext);
        break;
    case VK_HOME:
        // Home goes to the start of the display line, which for wrapped text need not follow a
        // line break; Ctrl goes to the start of the text.
        MoveCaret(Ctrl || !FMultiLine ? 0 : L.Start, Ext);
        break;
    case VK_END:
        MoveCaret(Ctrl || !FMultiLine ? Len : L.Start + L.Length, Ext);
        break;
    case VK_UP:
        if (FMultiLine) ToLine(Line - 1);
        break;
    case VK_DOWN:
        if (FMultiLine) ToLine(Line + 1);
        break;
    case VK_PRIOR:
        if (FMultiLine) {
            // The view moves a page first, then the caret by as many lines, so it keeps its row on
            // the screen except near the ends of the text.
            SetTopLine(FTopLine - VisibleLineCount());
            ToLine(Line - VisibleLineCount());
        }
        break;
    case VK_NEXT:
        if (FMultiLine) {
            SetTopLine(FTopLine + VisibleLineCount());
            ToLine(Line + VisibleLineCount());
        }
        break;
    case VK_DELETE:
        if (FReadOnly) break;
        // Shift with Delete is the older key for cutting; without a selection it deletes like the
        // plain key.
        if (Ext && FSelLength != 0) {
            CutToClipboard();
            break;
        }
        if (FSelLength == 0) {
            if (Caret >= Len) break;
            FSelStart = Caret;
            // With nothing selected the next character becomes the selection, or both characters
            // of a line break, so no half of a break is left behind.
            FSelLength = T[Caret] == '\r' && Caret + 1 < Len && T[Caret + 1] == '\n' ? 2 : 1;
        }
        ReplaceSelection("", true);
        break;
    case VK_RETURN:
        // Ctrl+Enter breaks the line even where Enter belongs to the form.
        if (FMultiLine && Ctrl && !FReadOnly) ReplaceSelection("\r\n", true);
        break;
    // The older clipboard keys: Ctrl with Insert copies, Shift with Insert pastes.
    case VK_INSERT:
        if (Ctrl) CopyToClipboard();
        if (Ext) PasteFromClipboard();
        break;
    default:
        // Alt is excluded because AltGr reports as Ctrl with Alt: characters typed with it would
        // otherwise run these commands.
        if (Ctrl && !Shift.Contains(ssAlt)) {
            if (Key == 'C') CopyToClipboard();
            if (Key == 'X') CutToClipboard();
            if (Key == 'V') PasteFromClipboard();
            // Read-only is tested here for Undo, which makes no such test itself; cutting and
            // pasting do.
            if (Key == 'Z' && !FReadOnly) Undo();
            if (Key == 'A' && FMultiLine) SelectAll();
        }
        break;
    }
}

void TCustomEdit::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    // Zero again means that a handler took the character.
    if (Key == 0 || FReadOnly) return;
    if (Key == '\b') {
        if (GetKeyState(VK_CONTROL) < 0) return;
        // Backspace selects the character before the caret, or the two of a line break, and lets
        // ReplaceSelection remove it. The undo caret thus comes out where the user was.
        if (FSelLength == 0 && FSelStart > 0) {
            AnsiString T = GetText();
            Integer Back = FSelStart >= 2 && T[FSelStart - 1] == '\n' && T[FSelStart - 2] == '\r' ? 2 : 1;
            FSelStart -= Back;
            FSelLength = Back;
        }
        ReplaceSelection("", true);
        return;
    }
    if (FMultiLine && (Key == '\r' || Key == '\n')) {
        // Ctrl+Enter was taken by KeyDown.
        if (FWantReturns && Key == '\r' && GetKeyState(VK_CONTROL) >= 0) ReplaceSelection("\r\n", true);
        return;
    }
    if (Key == '\t') {
        if (FMultiLine && FWantTabs) ReplaceSelection("\t", true);
        // A tab that is not wanted as text is dropped here, so it does not fall through to the
        // insertion below.
        return;
    }
    // Control characters are dropped; the Ctrl keys that mean something were handled in KeyDown.
    // The cast keeps letters above 127, negative as signed char, from being dropped with them.
    if (static_cast<unsigned char>(Key) < 32) return;
    ReplaceSelection(AnsiString(1, Key), true);
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The focus comes first: entering may select the whole text, and the click then sets its own
    // selection over that.
    if (CanFocus() && !Focused()) SetFocus();
    if (Button == mbLeft) {
        Integer I = CharFromPos(TPoint{X, Y});
        if (Shift.Contains(ssDouble)) {
            // A double click selects the word.
            AnsiString T = GetText();
            Integer A = I, B = I, N = static_cast<Integer>(T.size());
            // The word is bounded by white space on both sides. The blank behind it is not taken,
            // and punctuation counts as part of the word.
            while (A > 0 && !std::isspace(static_cast<unsigned char>(T[A - 1])))
                --A;
            while (B < N && !std::isspace(static_cast<unsigned char>(T[B])))
                ++B;
            FSelStart = A;
            FSelLength = B - A;
        } else if (Shift.Contains(ssShift))
            FSelLength = I - FSelStart;
        else {
            FSelStart = I;
            FSelLength = 0;
        }
        // Marks a drag begun in this control, without which MouseMove would extend the selection
        // for a button pressed elsewhere.
        FSelecting = true;
        ScrollCaret();
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::MouseMove(TShiftState Shift, int X, int Y) {
    if (FSelecting && Shift.Contains(ssLeft)) {
        // The anchor stays where the press put it. A drag to the left gives a negative length,
        // which the other methods allow for.
        FSelLength = CharFromPos(TPoint{X, Y}) - FSelStart;
        ScrollCaret();
        Invalidate();
    } else
        FSelecting = false;
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomEdit::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_SETFOCUS:
        TCustomControl::Dispatch(M);
        // The system caret exists only while the edit has the focus: it is made here at the height
        // of a line, and WM_KILLFOCUS destroys it.
        CreateCaret(FHandle, nullptr, 1, LineHeight());
        ShowCaret(FHandle);
        UpdateCaret();
        Invalidate();
        return;
    case WM_KILLFOCUS:
        DestroyCaret();
        FSelecting = false;
        Invalidate();
        TCustomControl::Dispatch(M);
        return;
    case WM_SIZE:
        TCustomControl::Dispatch(M);
        // A new width breaks wrapped lines elsewhere, so the layout is dropped before the scroll
        // bars count the lines.
        InvalidateLayout();
        UpdateScrollBars();
        return;
    case WM_SETTEXT:
        // Text set from outside: caret to the start, nothing modified, no
        // undo; the machinery's own changes keep their state.
        TCustomControl::Dispatch(M);
        // The cached lines describe the old text, whoever set the new one. They must go before the
        // bars and the caret are brought up to date below.
        FLayoutValid = false;
        if (!FSettingText) {
            FSelStart = 0;
            FSelLength = 0;
            FModified = false;
            FCanUndo = false;
            FTopLine = 0;
            FScrollX = 0;
        }
        Invalidate();
        UpdateScrollBars();
        UpdateCaret();
        // The event and the parent's notice follow each text change, including those of the edit's
        // own machinery.
        Change();
        NotifyParent(EN_CHANGE);
        M.Result = 1;
        return;
    case WM_CUT:
        CutToClipboard();
        return;
    case WM_COPY:
        CopyToClipboard();
        return;
    case WM_PASTE:
        PasteFromClipboard();
        return;
    case WM_CLEAR:
        if (!FReadOnly) ReplaceSelection("", true);
        return;
    case WM_UNDO:
    case EM_UNDO:
        // The answer is taken before Undo runs and says whether there was something to undo.
        M.Result = FCanUndo;
        Undo();
        return;
    case WM_VSCROLL:
    case WM_HSCROLL:
    case EM_SCROLL: {
        bool Vert = M.Msg != WM_HSCROLL;
        WORD Code = LOWORD(M.WParam);
        Integer Before = FTopLine;
        if (Vert) {
            // Top starts as the present line, so a code that names no place leaves the view alone.
            // With 100 lines and a page of 10 the furthest top is 90, but a view that is already
            // at 95 stays there.
            Integer Page = VisibleLineCount(), Top = FTopLine;
            ScrollTarget(Code, FTopLine, 1, Page, HIWORD(M.WParam), 0, LineCount(), Top);
            // The bar's range ends with the last page; never scroll back for it.
            SetTopLine(std::min(Top, std::max(FTopLine, LineCount() - Page)));
        } else {
            int Step = std::max(1, FCharWidths[static_cast<unsigned char>('x')]), Page = TextWidthAvailable();
            int X = FScrollX;
            // No far end is given, so SB_BOTTOM does nothing sideways; SetScrollX holds the result
            // at 0 or above.
            ScrollTarget(Code, FScrollX, Step, Page, HIWORD(M.WParam), 0, std::nullopt, X);
            SetScrollX(X);
        }
        // For EM_SCROLL the low word reports how many lines the view really moved, which is less
        // than asked near the ends, and the high word is 1.
        M.Result = M.Msg == EM_SCROLL ? MAKELPARAM(static_cast<WORD>(FTopLine - Before), 1) : 0;
        return;
    }
    case EM_LINESCROLL:
        // Characters horizontally (WParam), lines vertically (LParam).
        if (!FMultiLine) {
            M.Result = 0;
            return;
        }
        SetTopLine(FTopLine + static_cast<Integer>(M.LParam));
        // The count is in characters, turned into pixels by the width of an x; both counts may be
        // negative.
        SetScrollX(FScrollX + static_cast<int>(static_cast<INT_PTR>(M.WParam)) *
                                  std::max(1, FCharWidths[static_cast<unsigned char>('x')]));
        M.Result = 1;
        return;
    case EM_SCROLLCARET:
        ScrollCaret();
        M.Result = 1;
        return;
    case EM_GETLINECOUNT:
        M.Result = LineCount();
        return;
    case EM_GETFIRSTVISIBLELINE:
        // A one-line edit answers with the first visible character, not with a line.
        M.Result = FMultiLine ? FTopLine : CharFromPos(TPoint{TextLeft(), TextTop()});
        return;
    case EM_LINEINDEX: {
        Integer Line = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
        // A negative line means the one that holds the caret.
        if (Line < 0) Line = LineFromChar(FSelStart + FSelLength);
        M.Result = LineIndex(Line);
        return;
    }
    case EM_LINEFROMCHAR: {
        Integer I = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
        // A negative index means the start of the selection, whichever way it was made.
        if (I < 0) I = std::min(FSelStart, FSelStart + FSelLength);
        M.Result = LineFromChar(I);
        return;
    }
    case EM_LINELENGTH: {
        Integer I = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
        const auto& Lines = GetLayout();
        if (I < 0) {
            // The characters of the selected lines outside the selection.
            Integer A = std::min(FSelStart, FSelStart + FSelLength),
                    B = std::max(FSelStart, FSelStart + FSelLength);
            const TEditLine& First = Lines[static_cast<std::size_t>(LineFromChar(A))];
            const TEditLine& Last = Lines[static_cast<std::size_t>(LineFromChar(B))];
            // With one line of 10 characters and 3 to 7 selected, 3 lie before and 10 - 7 = 3
            // behind, so the answer is 6.
            M.Result = (A - First.Start) + std::max<Integer>(0, Last.Start + Last.Length - B);
            return;
        }
        if (I > static_cast<Integer>(GetText().size())) {
            M.Result = 0;
            return;
        }
        // The index is that of a character, not of a line, and the length leaves out the line
        // break.
        M.Result = Lines[static_cast<std::size_t>(LineFromChar(I))].Length;
        return;
    }
    case EM_GETLINE: {
        // The buffer's first word holds its size; the line is copied
        // without a terminating zero.
        Integer Line = static_cast<Integer>(M.WParam);
        auto* Buffer = reinterpret_cast<char*>(M.LParam);
        M.Result = 0;
        // A missing buffer or line gives 0 copied characters and leaves the buffer untouched.
        if (!Buffer || Line < 0 || Line >= LineCount()) return;
        WORD Size;
        // The size is read out before the text overwrites it; copying the bytes also works for a
        // buffer that is not aligned for a word.
        std::memcpy(&Size, Buffer, sizeof(Size));
        const TEditLine& L = GetLayout()[static_cast<std::size_t>(Line)];
        AnsiString T = GetText();
        Integer N = std::min<Integer>(L.Length, Size);
        std::memcpy(Buffer, T.data() + L.Start, static_cast<std::size_t>(N));
        M.Result = N;
        return;
    }
    case EM_GETSEL: {
        Integer A = std::min(FSelStart, FSelStart + FSelLength),
                B = std::max(FSelStart, FSelStart + FSelLength);
        // Each pointer may be null. They receive the full positions, while the words of the result
        // hold 16 bits each.
        if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = static_cast<DWORD>(A);
        if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = static_cast<DWORD>(B);
        M.Result = MAKELPARAM(static_cast<WORD>(A), static_cast<WORD>(B));
        return;
    }
    case EM_SETSEL: {
        Integer Len = static_cast<Integer>(GetText().size());
        Integer A = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
        Integer B = static_cast<Integer>(M.LParam);
        if (A < 0) {
            FSelStart = std::clamp(FSelStart + FSelLength, 0, Len); // -1: no selection, caret stays
            FSelLength = 0;
        } else {
            // An end that is negative or past the text means the end of the text, so 0 and -1
            // select everything.
            if (B < 0 || B > Len) B = Len;
            A = std::min(A, Len);
            // The caret goes to the second position (which may be the lower).
            FSelStart = A;
            FSelLength = B - A;
        }
        // The view does not scroll here; a sender that wants the caret in sight follows with
        // EM_SCROLLCARET.
        UpdateCaret();
        Invalidate();
        return;
    }
    case EM_REPLACESEL:
        // A null pointer inserts nothing, which deletes the selection.
        ReplaceSelection(M.LParam ? reinterpret_cast<const char*>(M.LParam) : "", M.WParam != 0);
        return;
    case EM_SETREADONLY:
        SetReadOnly(M.WParam != 0);
        M.Result = 1;
        return;
    case EM_GETMODIFY:
        M.Result = FModified;
        return;
    case EM_SETMODIFY:
        FModified = M.WParam != 0;
        return;
    case EM_LIMITTEXT:
        // Applies to later insertions; the present text is not shortened. Zero stands for no
        // limit, as the test in ReplaceSelection shows.
        FMaxLength = static_cast<Integer>(M.WParam);
        return;
    case EM_GETLIMITTEXT:
        M.Result = FMaxLength > 0 ? FMaxLength : 0x7FFFFFFE;
        return;
    case EM_CANUNDO:
        M.Result = FCanUndo;
        return;
    case EM_EMPTYUNDOBUFFER:
        FCanUndo = false;
        return;
    case EM_SETPASSWORDCHAR:
        SetPasswordChar(static_cast<char>(M.WParam));
        return;
    case EM_GETPASSWORDCHAR:
        M.Result = static_cast<unsigned char>(FPasswordChar);
        return;
    case EM_SETMARGINS:
        // WParam says which of the two margins is meant, so one can change while the other stays.
        if (M.WParam & EC_LEFTMARGIN) FLeftMargin = LOWORD(M.LParam);
        if (M.WParam & EC_RIGHTMARGIN) FRightMargin = HIWORD(M.LParam);
        // The margins take their width from the text, so wrapped lines have to be built again.
        InvalidateLayout();
        UpdateCaret();
        return;
    case EM_GETMARGINS:
        M.Result = MAKELPARAM(static_cast<WORD>(FLeftMargin), static_cast<WORD>(FRightMargin));
        return;
    case EM_GETRECT:
        if (M.LParam) {
            TRect R = GetClientRect();
            *reinterpret_cast<TRect*>(M.LParam) =
                TRect{R.Left + FLeftMargin, R.Top + TextTop(), R.Right - FRightMargin, R.Bottom};
        }
        return;
    case EM_POSFROMCHAR: {
        // -1 past the text; its end answers in a one-line edit only.
        Integer Len = static_cast<Integer>(GetText().size());
        Integer I = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
        if (I < 0 || I > Len || (I == Len && FMultiLine)) {
            M.Result = -1;
            return;
        }
        // The point may lie outside the client area when the character is scrolled away; its words
        // are then to be read as signed.
        TPoint P = PosFromChar(I);
        M.Result = MAKELPARAM(static_cast<WORD>(P.x), static_cast<WORD>(P.y));
        return;
    }
    case EM_CHARFROMPOS: {
        TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
        Integer I = CharFromPos(P);
        // The character goes in the low word and its line in the high word.
        M.Result = MAKELPARAM(static_cast<WORD>(I), static_cast<WORD>(LineFromChar(I)));
        return;
    }
    case CN_COMMAND:
        // Our own notifications come back reflected; they are done.
        return;
    }
    TCustomControl::Dispatch(M);
}

// ------------------------------------------------------------------ memo
namespace {
// The memo's lines: reads and writes go through the memo's text and line
// messages, so the lines are what the layout shows.
class TMemoStrings : public TStrings {
    K_CLASS(TMemoStrings, TStrings)
public:
    explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}

    Integer GetCount() const override {
        // A memo reports one line even when empty. "ab\r\n" is laid out as two lines, the last of
        // length 0, and counts as one here; an empty memo counts as none.
        Integer N = static_cast<Integer>(FMemo->Perform(EM_GETLINECOUNT, 0, 0));
        // An empty last line (text ending in a line break) is no line.
        if (N > 0 && FMemo->Perform(EM_LINELENGTH,
                                    static_cast<WPARAM>(FMemo->Perform(EM_LINEINDEX, N - 1, 0)), 0) == 0)
            --N;
        return N;
    }
    AnsiString Get(Integer Index) const override {
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
        // The index of a line's first character stands for the line in EM_LINELENGTH. As the
        // layout is what is asked, a wrapped paragraph gives several strings.
        LRESULT Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
        LRESULT Len = FMemo->Perform(EM_LINELENGTH, static_cast<WPARAM>(Start), 0);
        return FMemo->GetText().substr(static_cast<std::size_t>(Start), static_cast<std::size_t>(Len));
    }
    void Put(Integer Index, const AnsiString& S) override {
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
        LRESULT Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
        LRESULT Len = FMemo->Perform(EM_LINELENGTH, static_cast<WPARAM>(Start), 0);
        // The line is selected without its break and replaced, so the lines around it stay apart.
        FMemo->Perform(EM_SETSEL, static_cast<WPARAM>(Start), Start + Len);
        FMemo->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(S.c_str()));
    }
    void Insert(Integer Index, const AnsiString& S) override {
        if (Index < 0 || Index > GetCount()) Error("List index out of bounds (%d)", Index);
        LRESULT Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
        AnsiString Line;
        if (Start >= 0)
            Line = S + "\r\n";
        else {
            // After the last line, which has no line break yet.
            Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index - 1), 0);
            if (Start < 0) return;
            Start += FMemo->Perform(EM_LINELENGTH, static_cast<WPARAM>(Start), 0);
            Line = "\r\n" + S;
        }
        FMemo->Perform(EM_SETSEL, static_cast<WPARAM>(Start), Start);
        FMemo->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Line.c_str()));
    }
    void Delete(Integer Index) override {
        if (Index < 0 || Index >= GetCount()) Error("List index out of bounds (%d)", Index);
        LRESULT Start = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index), 0);
        // The selection runs to the start of the next line, so the break goes with its line.
        LRESULT End = FMemo->Perform(EM_LINEINDEX, static_cast<WPARAM>(Index + 1), 0);
        // The last line has no next one and is removed up to the end of the text; the break before
        // it stays and is not counted as a line by GetCount.
        if (End < 0) End = static_cast<LRESULT>(FMemo->GetText().size());
        FMemo->Perform(EM_SETSEL, static_cast<WPARAM>(Start), End);
        FMemo->Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(""));
    }
    void Clear() override { FMemo->SetText(""); }
    AnsiString GetTextStr() const override { return FMemo->GetText(); }
    void SetTextStr(const AnsiString& Value) override { FMemo->SetText(Value); }

private:
    // A plain back reference: the memo owns this object and deletes it in its destructor.
    TCustomMemo* FMemo;
};
} // namespace

// This FLines is the strings object and not the layout vector, which has the same name in the
// edit. The strings merely store the pointer, so handing over the unfinished memo does no harm.
TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(new TMemoStrings(this)) {
    FMultiLine = true;
    FWordWrap = true;
    FWantReturns = true;
    FWidth = 185;
    FHeight = 89;
    // Entering a memo leaves its caret and selection as they were.
    SetAutoSelect(false);
}

TCustomMemo::~TCustomMemo() {
    delete FLines;
}

void TCustomMemo::Published(TPublisher& P) {
    P.Prop("Alignment", &TCustomMemo::GetAlignment, &TCustomMemo::SetAlignment).Default(taLeftJustify);
    P.Prop("ScrollBars", &TCustomMemo::GetScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone);
    P.Prop("WantReturns", &TCustomMemo::GetWantReturns, &TCustomMemo::SetWantReturns).Default(true);
    P.Prop("WantTabs", &TCustomMemo::GetWantTabs, &TCustomMemo::SetWantTabs).Default(false);
    P.Prop("WordWrap", &TCustomMemo::GetWordWrap, &TCustomMemo::SetWordWrap).Default(true);
}

void TCustomMemo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // Indexed by TAlignment, in the order left, right, centre.
    static const DWORD Alignments[] = {ES_LEFT, ES_RIGHT, ES_CENTER};
    Params.Style |= Alignments[FAlignment];
}

void TCustomMemo::SetWordWrap(bool Value) {
    if (FWordWrap == Value) return;
    FWordWrap = Value;
    // A sideways offset left over from unwrapped text would hide the start of lines that now fit
    // the window.
    FScrollX = 0;
    // Automatic sideways scrolling is a style bit set on creation, hence the new window; the lines
    // are then broken anew.
    RecreateWnd();
    InvalidateLayout();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
    if (FScrollBars == Value) return;
    FScrollBars = Value;
    RecreateWnd();
    InvalidateLayout();
}

void TCustomMemo::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    RecreateWnd();
    InvalidateLayout();
}

// Gives the column in x and the display line in y, both counted from 0.
TPoint TCustomMemo::GetCaretPos() {
    Integer Caret = GetSelStart() + GetSelLength();
    Integer Line = LineFromChar(Caret);
    return TPoint{Caret - LineIndex(Line), Line};
}

void TCustomMemo::SetCaretPos(TPoint Value) {
    Integer Start = LineIndex(Value.y);
    // A line that does not exist is ignored, whereas a column beyond the line is brought to its
    // end below.
    if (Start < 0) return;
    const TEditLine& L = GetLayout()[static_cast<std::size_t>(Value.y)];
    SetSelStart(Start + std::clamp<Integer>(Value.x, 0, L.Length));
}

// ------------------------------------------------------------------ scroll bar
TScrollBarLayout CalcScrollBarLayout(const TRect& Bounds, bool Horizontal, int Min, int Max, int Page,
                                     int Pos) {
    // The early returns below leave HasThumb unset, so a bar with nothing to scroll still has its
    // arrows and track.
    TScrollBarLayout L;
    L.Bounds = Bounds;
    L.Horizontal = Horizontal;
    int Length = Horizontal ? Bounds.Width() : Bounds.Height();
    int Thick = Horizontal ? Bounds.Height() : Bounds.Width();
    // The arrows are square, but share the length when it is short: a bar 20 long and 16 thick
    // gets arrows of 10 and no track between them.
    int Button = std::max(0, std::min(Thick, Length / 2));
    if (Horizontal) {
        L.UpArrow = TRect{Bounds.Left, Bounds.Top, Bounds.Left + Button, Bounds.Bottom};
        L.DownArrow = TRect{Bounds.Right - Button, Bounds.Top, Bounds.Right, Bounds.Bottom};
        L.TrackStart = Bounds.Left + Button;
        L.TrackEnd = Bounds.Right - Button;
    } else {
        L.UpArrow = TRect{Bounds.Left, Bounds.Top, Bounds.Right, Bounds.Top + Button};
        L.DownArrow = TRect{Bounds.Left, Bounds.Bottom - Button, Bounds.Right, Bounds.Bottom};
        L.TrackStart = Bounds.Top + Button;
        L.TrackEnd = Bounds.Bottom - Button;
    }
    int Track = L.TrackEnd - L.TrackStart;
    // Counted in 64 bits, since the distance between two int values need not fit an int.
    long long Range = static_cast<long long>(Max) - Min + 1;
    // There is no thumb when the range is empty or one page shows all of it.
    if (Max <= Min || Page < 0 || (Page > 0 && Page >= Range)) return L;
    const int MinThumb = 8;
    // The thumb is to the track as the page is to the range: a track of 100, a range of 0 to 99
    // and a page of 10 give 10. It does not go below 8, and without a page it is as long as the
    // bar is thick.
    int Thumb = Page > 0
                    ? std::max<int>(MinThumb, static_cast<int>(Track * static_cast<long long>(Page) / Range))
                    : Thick;
    if (Thumb > Track || Track < MinThumb) return L;
    // The last position is the one whose page ends at Max: 0 to 99 with a page of 10 gives 90.
    int MaxPos = Max - std::max(Page - 1, 0);
    Pos = std::clamp(Pos, Min, MaxPos);
    int Start = L.TrackStart;
    // The free part of the track maps to the positions: with a track of 100, a thumb of 10 and
    // positions 0 to 90, position 45 starts 90 * 45 / 90 = 45 into the track. The test avoids a
    // division by zero.
    if (MaxPos > Min)
        Start += static_cast<int>(static_cast<long long>(Track - Thumb) * (Pos - Min) / (MaxPos - Min));
    L.HasThumb = true;
    L.ThumbLength = Thumb;
    L.Thumb = Horizontal ? TRect{Start, Bounds.Top, Start + Thumb, Bounds.Bottom}
                         : TRect{Bounds.Left, Start, Bounds.Right, Start + Thumb};
    return L;
}

TScrollBarPart ScrollBarHitTest(const TScrollBarLayout& L, TPoint P) {
    if (!PtInRect(&L.Bounds, P)) return sbpNone;
    // Arrows are tested before the track, so what is left after the thumb lies on one side of it
    // or the other.
    if (PtInRect(&L.UpArrow, P)) return sbpLineUp;
    if (PtInRect(&L.DownArrow, P)) return sbpLineDown;
    // Without a thumb there are no sides to page towards, so a press on the track finds nothing.
    if (!L.HasThumb) return sbpNone;
    if (PtInRect(&L.Thumb, P)) return sbpThumb;
    int A = L.Horizontal ? P.x : P.y;
    return A < (L.Horizontal ? L.Thumb.Left : L.Thumb.Top) ? sbpPageUp : sbpPageDown;
}

int ScrollBarPosFromThumb(const TScrollBarLayout& L, int Min, int Max, int Page, int ThumbStart) {
    // The inverse of the thumb's placing in CalcScrollBarLayout, so the last position is reckoned
    // in the same way.
    int MaxPos = Max - std::max(Page - 1, 0);
    int Room = L.TrackEnd - L.TrackStart - L.ThumbLength;
    // Covers a missing thumb and a track it fills, where the division below would have nothing to
    // divide by.
    if (!L.HasThumb || Room <= 0 || MaxPos <= Min) return Min;
    // A drag past either end counts as the end. With 90 pixels of room and positions 0 to 9, an
    // offset of 44 gives (396 + 45) / 90 = 4 and one of 45 gives 5.
    long long Offset = std::clamp(ThumbStart - L.TrackStart, 0, Room);
    // Rounded to the nearest position.
    return Min + static_cast<int>((Offset * (MaxPos - Min) + Room / 2) / Room);
}

void DrawScrollBar(HDC DC, const TScrollBarLayout& L, bool Enabled, TScrollBarPart Pressed) {
    UINT Inactive = Enabled ? 0 : DFCS_INACTIVE;
    // The drawing calls take rectangles they may change, and the layout is constant, so they get
    // copies.
    TRect Up = L.UpArrow, Down = L.DownArrow;
    DrawFrameControl(DC, &Up, DFC_SCROLL,
                     (L.Horizontal ? DFCS_SCROLLLEFT : DFCS_SCROLLUP) | Inactive |
                         (Pressed == sbpLineUp ? DFCS_PUSHED | DFCS_FLAT : 0));
    DrawFrameControl(DC, &Down, DFC_SCROLL,
                     (L.Horizontal ? DFCS_SCROLLRIGHT : DFCS_SCROLLDOWN) | Inactive |
                         (Pressed == sbpLineDown ? DFCS_PUSHED | DFCS_FLAT : 0));
    TRect Track = L.Horizontal ? TRect{L.TrackStart, L.Bounds.Top, L.TrackEnd, L.Bounds.Bottom}
                               : TRect{L.Bounds.Left, L.TrackStart, L.Bounds.Right, L.TrackEnd};
    // The classic track: a dither of the highlight and the scroll-bar colour.
    std::uint32_t Bits[64];
    COLORREF Colours[2] = {GetSysColor(COLOR_SCROLLBAR), GetSysColor(COLOR_BTNHIGHLIGHT)};
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X) {
            // The sum of row and column is even and odd by turns, which makes a chequered pattern
            // of the two colours.
            COLORREF C = Colours[(X + Y) & 1];
            // A COLORREF has red in its lowest byte, a 32-bit pixel has blue there, so the parts
            // are put together in the other order.
            Bits[Y * 8 + X] = (static_cast<std::uint32_t>(GetRValue(C)) << 16) |
                              (static_cast<std::uint32_t>(GetGValue(C)) << 8) | GetBValue(C);
        }
    HBITMAP Pattern = CreateBitmap(8, 8, 1, 32, Bits);
    // If bitmap or brush cannot be made, the track is filled in one plain colour further down.
    HBRUSH TrackBrush = Pattern ? CreatePatternBrush(Pattern) : nullptr;
    if (TrackBrush) {
        // The pattern keeps to the bar, wherever the bar lies.
        POINT Old;
        SetBrushOrgEx(DC, L.Bounds.Left, L.Bounds.Top, &Old);
        FillRect(DC, &Track, TrackBrush);
        // The context is the caller's, so its brush origin is put back as it was.
        SetBrushOrgEx(DC, Old.x, Old.y, nullptr);
        DeleteObject(TrackBrush);
    } else
        FillRect(DC, &Track, GetSysColorBrush(COLOR_SCROLLBAR));
    // The brush does not need the bitmap once it is made; both are freed here, as this runs on
    // each painting and would otherwise use up handles.
    if (Pattern) DeleteObject(Pattern);
    // A disabled bar shows arrows and track, but no thumb.
    if (!L.HasThumb || !Enabled) return;
    // The pressed side of the track darkens while the mouse holds it.
    if (Pressed == sbpPageUp || Pressed == sbpPageDown) {
        // The darkened part reaches from the thumb to the arrow on the pressed side, along the
        // axis of the bar.
        TRect Side = Track;
        if (Pressed == sbpPageUp)
            (L.Horizontal ? Side.Right : Side.Bottom) = L.Horizontal ? L.Thumb.Left : L.Thumb.Top;
        else
            (L.Horizontal ? Side.Left : Side.Top) = L.Horizontal ? L.Thumb.Right : L.Thumb.Bottom;
        FillRect(DC, &Side, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    TRect Thumb = L.Thumb;
    FillRect(DC, &Thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(DC, &Thumb, EDGE_RAISED, BF_RECT);
}

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    FWidth = 121;
    // The system's height for a horizontal bar makes the control match those at the edges of
    // windows.
    FHeight = GetSystemMetrics(SM_CYHSCROLL);
    SetTabStop(true);
    FControlStyle = TControlStyle{csFramed, csDoubleClicks, csOpaque};
    FColor = clScrollBar;
}

void TScrollBar::Published(TPublisher& P) {
    P.Prop("Kind", &TScrollBar::GetKind, &TScrollBar::SetKind).Default(sbHorizontal);
    P.Prop("Max", &TScrollBar::GetMax, &TScrollBar::SetMax).Default(100);
    P.Prop("Min", &TScrollBar::GetMin, &TScrollBar::SetMin).Default(0);
    P.Prop("PageSize", &TScrollBar::GetPageSize, &TScrollBar::SetPageSize).Default(0);
    P.Prop("Position", &TScrollBar::GetPosition, &TScrollBar::SetPosition).Default(0);
}

void TScrollBar::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Style |= FKind == sbVertical ? SBS_VERT : SBS_HORZ;
}

void TScrollBar::SetKind(TScrollBarKind Value) {
    if (FKind == Value) return;
    FKind = Value;
    // The bar turns round in place.
    if (!IsLoading()) SetBounds(FLeft, FTop, FHeight, FWidth);
    RecreateWnd();
}

// The furthest place a scroll action may reach: 0 to 100 with a page of 11 gives 90. It does not
// drop below Min.
Integer TScrollBar::MaxPosition() const {
    return std::max(FMin, FMax - std::max<Integer>(FPageSize - 1, 0));
}

// Checks and sets the three values together. The exception comes before any field is written, so a
// refused call leaves the bar as it was.
void TScrollBar::SetParams(Integer APosition, Integer AMin, Integer AMax) {
    // A position below the range is taken up to Min (a stored Min may come
    // before the Position that fits it).
    if (AMax < AMin || AMax < APosition) throw EInvalidOperation("Scrollbar property out of range");
    if (APosition < AMin) APosition = AMin;
    // Compared before the fields are written, but after the position was raised to Min, so Change
    // runs for a real move and sees the new range.
    bool Changed = FPosition != APosition;
    FMin = AMin;
    FMax = AMax;
    // The page may not exceed the range, so a smaller range takes it down too.
    if (FPageSize > FMax - FMin + 1) FPageSize = FMax - FMin + 1;
    FPosition = APosition;
    if (HandleAllocated()) Invalidate();
    if (Changed) Change();
}

void TScrollBar::SetPageSize(Integer Value) {
    // A value out of bounds is ignored without an error; for 0 to 100 the largest page is 101.
    if (Value == FPageSize || Value < 0 || Value > FMax - FMin + 1) return;
    FPageSize = Value;
    if (HandleAllocated()) Invalidate();
}

TScrollBarLayout TScrollBar::GetLayout() {
    return CalcScrollBarLayout(GetClientRect(), FKind == sbHorizontal, FMin, FMax, FPageSize, FPosition);
}

void TScrollBar::PaintWindow(HDC DC) {
    DrawScrollBar(DC, GetLayout(), GetEnabled(), FPressed);
    if (Focused() && GetLayout().HasThumb) {
        TRect F = GetLayout().Thumb;
        // The focus frame is drawn inside the thumb, clear of its raised edge.
        InflateRect(&F, -2, -2);
        DrawFocusRect(DC, &F);
    }
}

// ScrollPos is passed by reference, so the handler can change the place the bar goes to, or hold
// it where it is.
void TScrollBar::Scroll(TScrollCode ScrollCode, Integer& ScrollPos) {
    if (OnScroll) OnScroll(this, ScrollCode, ScrollPos);
}

void TScrollBar::Change() {
    if (OnChange) OnChange(this);
}

// Mouse, keys and timer all report through here. The parent window gets the message and reflects
// it as CN_HSCROLL or CN_VSCROLL, which leads to DoScroll; without windows that message is
// performed directly.
void TScrollBar::Notify(WORD Code, int Pos) {
    UINT Msg = FKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL;
    if (FParent && FParent->HandleAllocated() && HandleAllocated())
        SendMessageA(FParent->GetHandle(), Msg, MAKEWPARAM(Code, static_cast<WORD>(Pos)),
                     reinterpret_cast<LPARAM>(FHandle));
    else
        Perform(FKind == sbHorizontal ? CN_HSCROLL : CN_VSCROLL, MAKEWPARAM(Code, static_cast<WORD>(Pos)), 0);
}

void TScrollBar::DoScroll(TMessage& M) {
    WORD Code = LOWORD(M.WParam);
    // SB_ENDSCROLL names no place, so NewPos keeps the present position and the handler is still
    // told that the scroll has ended.
    Integer NewPos = FPosition;
    // The word of the message only carries 16 bits: the wide ranges come from
    // the track position kept here.
    Integer Thumb = FMin >= 0 && FMax <= 65535 ? static_cast<Integer>(HIWORD(M.WParam)) : FTrackPos;
    ScrollTarget(Code, FPosition, FSmallChange, FLargeChange, Thumb, FMin, FMax, NewPos);
    // The last page ends the range: a position past its start would scroll
    // beyond the content.
    NewPos = std::clamp(NewPos, FMin, MaxPosition());
    Integer ScrollPos = NewPos;
    // Codes past the last known one are taken down to it, which keeps the cast inside TScrollCode.
    Scroll(static_cast<TScrollCode>(std::min<WORD>(Code, SB_ENDSCROLL)), ScrollPos);
    // The handler may have put in any number; the clamp keeps it to the range, since SetParams
    // throws for a position above Max.
    SetPosition(std::clamp(ScrollPos, FMin, FMax));
    M.Result = 0;
}

void TScrollBar::KeyDown(Word& Key, TShiftState Shift) {
    TWinControl::KeyDown(Key, Shift);
    WORD Code;
    switch (Key) {
    case VK_UP:
    case VK_LEFT:
        Code = SB_LINEUP;
        break;
    case VK_DOWN:
    case VK_RIGHT:
        Code = SB_LINEDOWN;
        break;
    case VK_PRIOR:
        Code = SB_PAGEUP;
        break;
    case VK_NEXT:
        Code = SB_PAGEDOWN;
        break;
    case VK_HOME:
        Code = SB_TOP;
        break;
    case VK_END:
        Code = SB_BOTTOM;
        break;
    default:
        // Other keys keep their value and remain open to whoever handles them next.
        return;
    }
    // A key is one whole action: the step, then the end of the scroll, as after a mouse press.
    Notify(Code, 0);
    Notify(SB_ENDSCROLL, 0);
    Key = 0;
}

void TScrollBar::WMGetDlgCode(TMessage& M) {
    // Without this the dialog would use the arrows to move the focus.
    M.Result = DLGC_WANTARROWS;
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && GetEnabled()) {
        if (CanFocus() && !Focused() && GetTabStop()) SetFocus();
        TScrollBarLayout L = GetLayout();
        FPressed = ScrollBarHitTest(L, TPoint{X, Y});
        FMouse = TPoint{X, Y};
        // The capture lets the drag and the release be seen outside the bar too; on a part that
        // does nothing it is not taken.
        if (FPressed != sbpNone) SetMouseCapture(true);
        Invalidate();
        if (FPressed == sbpThumb) {
            FGrab = L.Horizontal ? X - L.Thumb.Left : Y - L.Thumb.Top;
            // The start of the drag counts as already reported, so MouseMove sends nothing until
            // the thumb reaches another position.
            FTrackPos = FPosition;
        } else if (FPressed != sbpNone) {
            // The first step comes at once on the press, the next after the longer delay.
            StepPressed();
            // The handler of the step may have ended the press (a modal
            // dialog takes the capture).
            if (FPressed != sbpNone && HandleAllocated())
                SetTimer(FHandle, ScrollBarRepeatTimer, ScrollBarRepeatDelay, nullptr);
        }
    }
    TWinControl::MouseDown(Button, Shift, X, Y);
}

// One step for the part held down, used by the press and by the timer; the thumb has no step.
void TScrollBar::StepPressed() {
    switch (FPressed) {
    case sbpLineUp:
        Notify(SB_LINEUP, 0);
        break;
    case sbpLineDown:
        Notify(SB_LINEDOWN, 0);
        break;
    case sbpPageUp:
        Notify(SB_PAGEUP, 0);
        break;
    case sbpPageDown:
        Notify(SB_PAGEDOWN, 0);
        break;
    default:
        break;
    }
}

void TScrollBar::RepeatTimer() {
    // A tick may arrive after the press has ended, or while the thumb is dragged, and then it just
    // stops the timer.
    if (FPressed == sbpNone || FPressed == sbpThumb) {
        StopRepeat();
        return;
    }
    // After the first delay the steps come at the shorter interval.
    SetTimer(FHandle, ScrollBarRepeatTimer, ScrollBarRepeatInterval, nullptr);
    // Only while the mouse is on the part pressed: off the arrow, or once the
    // thumb has come under the mouse on the track, the repeat waits.
    if (ScrollBarHitTest(GetLayout(), FMouse) == FPressed) StepPressed();
}

void TScrollBar::StopRepeat() {
    if (HandleAllocated()) KillTimer(FHandle, ScrollBarRepeatTimer);
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y) {
    // Recorded on each move, since the repeat timer has no mouse position of its own.
    FMouse = TPoint{X, Y};
    if (FPressed == sbpThumb) {
        TScrollBarLayout L = GetLayout();
        // The start of the thumb, mouse less grab distance, is turned into a position along the
        // bar's axis.
        int Pos = ScrollBarPosFromThumb(L, FMin, FMax, FPageSize, (L.Horizontal ? X : Y) - FGrab);
        if (Pos != FTrackPos) {
            // Stored before the notification: DoScroll takes the position from here when the range
            // is too wide for the message.
            FTrackPos = Pos;
            Notify(SB_THUMBTRACK, Pos);
        }
    }
    TWinControl::MouseMove(Shift, X, Y);
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && FPressed != sbpNone) {
        TScrollBarPart Was = FPressed;
        // Cleared before the capture is given up, so the WM_CAPTURECHANGED that follows sees no
        // press and does not report the end twice.
        FPressed = sbpNone;
        StopRepeat();
        SetMouseCapture(false);
        // The thumb's last tracked position is confirmed before the end of the scroll is reported.
        if (Was == sbpThumb) Notify(SB_THUMBPOSITION, FTrackPos);
        Notify(SB_ENDSCROLL, 0);
        Invalidate();
    }
    TWinControl::MouseUp(Button, Shift, X, Y);
}

void TScrollBar::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CN_HSCROLL:
    case CN_VSCROLL:
        DoScroll(M);
        return;
    // Only the repeat timer's own id is handled; others go on to the base class.
    case WM_TIMER:
        if (M.WParam == ScrollBarRepeatTimer) {
            RepeatTimer();
            return;
        }
        break;
    case WM_CAPTURECHANGED:
        // The capture taken away ends the press: no repeat runs on unseen.
        if (FPressed != sbpNone && reinterpret_cast<HWND>(M.LParam) != FHandle) {
            // The part is remembered and cleared first, so a handler called below that changes the
            // capture again does not end the press twice.
            TScrollBarPart Was = FPressed;
            FPressed = sbpNone;
            StopRepeat();
            if (Was == sbpThumb) Notify(SB_THUMBPOSITION, FTrackPos);
            Notify(SB_ENDSCROLL, 0);
            Invalidate();
        }
        break;
    case WM_ERASEBKGND:
        // Answering 1 says that the background is done: PaintWindow covers the bar itself, and
        // erasing first would make it flicker.
        M.Result = 1;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
        // The focus frame and the disabled look depend on these, so the bar is repainted and the
        // message passed on.
        Invalidate();
        break;
    }
    TWinControl::Dispatch(M);
}

// ------------------------------------------------------------------ list box
TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(new TStringList) {
    // OnClick follows a change of the selection (LBN_SELCHANGE), not the mouse.
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csOpaque};
    // Each change of the strings, also one made directly through the list, thus reaches
    // ItemsChanged, which keeps flags, heights and bars in step.
    FItems->SetOnChange(TNotifyEvent(this, &TCustomListBox::ItemsChanged));
    SetTabStop(true);
    FWidth = 121;
    FHeight = 97;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    FParentColor = false;
}

TCustomListBox::~TCustomListBox() {
    // The event is taken off first, so nothing that happens while the strings are destroyed calls
    // back into a list box that is going away.
    FItems->SetOnChange(TNotifyEvent());
    delete FItems;
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    if (FBorderStyle == bsSingle) {
        if (FCtl3D)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
}

void TCustomListBox::WndProc(TMessage& Message) {
    // The bars see each message before the list box does, once there is a window to measure.
    if (HandleAllocated() && FWindowBars.Handle(this, Message)) return;
    TCustomControl::WndProc(Message);
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value) return;
    FBorderStyle = Value;
    RecreateWnd();
}

// Brings what depends on the number of items back in line after a change of items, count, style or
// height. The vectors come first, since UpdateScrollBar asks for heights and positions.
void TCustomListBox::ItemsChanged(TObject*) {
    FSelectedFlags.resize(static_cast<std::size_t>(GetCount()), false);
    // A height of -1 means not measured yet; HeightOf asks again when it needs one.
    FHeights.assign(static_cast<std::size_t>(GetCount()), -1);
    if (FItemIndex >= GetCount()) FItemIndex = -1;
    if (FAnchor >= GetCount()) FAnchor = -1;
    // The first visible item must exist, so a view beyond a shortened list goes back to the last
    // item, or to 0 when the list is empty.
    if (FTopIndex >= GetCount()) FTopIndex = std::max(0, GetCount() - 1);
    UpdateScrollBar();
    Invalidate();
}

Integer TCustomListBox::GetCount() const {
    // The virtual styles hold no strings, only a number; so loops over items must use this count
    // and not that of FItems.
    return FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw ? FVirtualCount : FItems->GetCount();
}

void TCustomListBox::SetCount(Integer Value) {
    FVirtualCount = std::max(0, Value);
    ItemsChanged(nullptr);
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    FStyle = Value;
    // A change of style can change where the count comes from and makes measured heights
    // worthless.
    ItemsChanged(nullptr);
}

void TCustomListBox::SetSorted(bool Value) {
    FSorted = Value;
    FItems->SetSorted(Value);
}

void TCustomListBox::SetItemHeight(Integer Value) {
    // Zero or less is refused, as VisibleCount divides by the item height.
    if (Value <= 0) return;
    FItemHeight = Value;
    ItemsChanged(nullptr);
}

void TCustomListBox::SetHorizontalExtent(Integer Value) {
    FHorizontalExtent = std::max(0, Value);
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::Clear() {
    FItems->Clear();
    FVirtualCount = 0;
    FItemIndex = -1;
    FAnchor = -1;
    FTopIndex = 0;
    // Run once more after the fields are reset, since clearing the strings knew nothing yet of the
    // virtual count being 0.
    ItemsChanged(nullptr);
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) {
    if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

// The height of an item, asked for once and then kept. Styles with one height for all, and indexes
// outside the list, get the common one.
Integer TCustomListBox::HeightOf(Integer Index) {
    if (FStyle != lbOwnerDrawVariable || Index < 0 || Index >= static_cast<Integer>(FHeights.size()))
        return FItemHeight;
    if (FHeights[static_cast<std::size_t>(Index)] < 0) {
        // Asked through the parent (WM_MEASUREITEM, reflected as
        // CN_MEASUREITEM) when there are windows, else directly.
        Integer Measured = FItemHeight;
        if (HandleAllocated() && FParent && FParent->HandleAllocated()) {
            // The present item height goes along as a proposal, so it stays in force if no one
            // changes it.
            MEASUREITEMSTRUCT M{
                ODT_LISTBOX,
                static_cast<UINT>(GetDlgCtrlID(FHandle)),
                static_cast<UINT>(Index),
                static_cast<UINT>(GetClientWidth()),
                static_cast<UINT>(FItemHeight),
                reinterpret_cast<ULONG_PTR>(Index < FItems->GetCount() ? FItems->GetObject(Index) : nullptr)};
            SendMessageA(FParent->GetHandle(), WM_MEASUREITEM, M.CtlID, reinterpret_cast<LPARAM>(&M));
            Measured = static_cast<Integer>(M.itemHeight);
        } else
            MeasureItem(Index, Measured);
        // The limits of 1 to 255 also keep a handler's 0 from giving items that fill no space.
        FHeights[static_cast<std::size_t>(Index)] = std::clamp<Integer>(Measured, 1, 255);
    }
    return FHeights[static_cast<std::size_t>(Index)];
}

void TCustomListBox::CNMeasureItem(TMessage& M) {
    auto* Item = reinterpret_cast<MEASUREITEMSTRUCT*>(M.LParam);
    if (!Item) return;
    Integer Height = static_cast<Integer>(Item->itemHeight);
    MeasureItem(static_cast<Integer>(Item->itemID), Height);
    // Never below 0, because the field is unsigned and a negative height would turn into a huge
    // one.
    Item->itemHeight = static_cast<UINT>(std::max<Integer>(Height, 0));
    M.Result = 1;
}

void TCustomListBox::CNDrawItem(TMessage& M) {
    auto* D = reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
    if (!D) return;
    // The bits of the system structure are translated one by one into the set that draw handlers
    // receive.
    TOwnerDrawState State;
    if (D->itemState & ODS_SELECTED) State.Include(odSelected);
    if (D->itemState & ODS_GRAYED) State.Include(odGrayed);
    if (D->itemState & ODS_DISABLED) State.Include(odDisabled);
    if (D->itemState & ODS_CHECKED) State.Include(odChecked);
    if (D->itemState & ODS_FOCUS) State.Include(odFocused);
    // Prepares font, brush and colours before DrawItem, so a handler that merely writes its text
    // already gets the right ones for a selected item.
    auto Draw = [&] {
        FCanvas->SetFont(FFont);
        FCanvas->SetBrush(FBrush);
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(FColor);
        Integer Id = static_cast<Integer>(D->itemID);
        if (Id >= 0 && State.Contains(odSelected)) {
            FCanvas->GetBrush()->SetColor(clHighlight);
            FCanvas->GetFont()->SetColor(clHighlightText);
        }
        if (Id >= 0)
            DrawItem(Id, D->rcItem, State);
        else
            FCanvas->FillRect(D->rcItem);
        // Drawn last, over the finished item, because the frame inverts what lies under it.
        if (State.Contains(odFocused)) DrawFocusRect(D->hDC, &D->rcItem);
    };
    // Within our own painting the canvas already draws on the item's DC.
    if (FCanvas->HandleAllocated() && FCanvas->GetHandle() == D->hDC)
        Draw();
    else
        PaintOnCanvas(FCanvas, D->hDC, Draw);
    M.Result = 1;
}

Integer TCustomListBox::VisibleCount() {
    Integer Height = GetClientHeight(), N = 0, Y = 0;
    // Adds up real heights from the top item until one no longer fits whole.
    for (Integer I = FTopIndex; I < GetCount(); ++I) {
        Y += HeightOf(I);
        if (Y > Height) break;
        ++N;
    }
    // Nothing was counted, so either the list is empty or its first item is taller than the
    // window: the answer then comes from the common height.
    if (N == 0 && FStyle != lbOwnerDrawVariable) N = Height / FItemHeight;
    // At least 1, so that a page always moves and the thumb has a length.
    return std::max<Integer>(1, N);
}

void TCustomListBox::UpdateScrollBar() {
    if (!HandleAllocated()) return;
    Integer Count = GetCount();
    // Whole items fit from the top: no vertical bar.
    Integer Fit = 0, Y = 0;
    // Counted from item 0 and not from the top item, so the need for a bar does not depend on how
    // far the list is scrolled.
    for (Integer I = 0; I < Count; ++I) {
        Y += HeightOf(I);
        if (Y > GetClientHeight()) break;
        ++Fit;
    }
    bool NeedV = Fit < Count;
    ShowScrollBar(FHandle, SB_VERT, NeedV);
    if (NeedV) {
        // With 20 items and 6 whole ones in view, the range is 0 to 19 and the page 6, so the last
        // position is 14.
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     Count - 1,
                     static_cast<UINT>(VisibleCount()),
                     FTopIndex,
                     0};
        SetScrollInfo(FHandle, SB_VERT, &S, TRUE);
    }
    // The bar is needed while something lies to the right of the view. For an extent of 300 in a
    // window of 200 that ends at offset 100, where the second test keeps the bar for the way back.
    bool NeedH = FHorizontalExtent > GetClientWidth() + FScrollX;
    if (!NeedH && FScrollX == 0) ShowScrollBar(FHandle, SB_HORZ, false);
    if (NeedH || FScrollX > 0) {
        ShowScrollBar(FHandle, SB_HORZ, true);
        SCROLLINFO S{sizeof(SCROLLINFO),
                     SIF_RANGE | SIF_PAGE | SIF_POS,
                     0,
                     std::max(0, FHorizontalExtent - 1),
                     static_cast<UINT>(GetClientWidth()),
                     FScrollX,
                     0};
        SetScrollInfo(FHandle, SB_HORZ, &S, TRUE);
    }
    // Showing a bar or setting its values lets the system paint it, so the frame is painted again
    // with ours.
    if (IsWindowVisible(FHandle)) Perform(WM_NCPAINT, 1, 0);
}

void TCustomListBox::SetItemIndex(Integer Value) {
    // An index outside the list means no item.
    if (Value < -1 || Value >= GetCount()) Value = -1;
    if (FItemIndex == Value) return;
    FItemIndex = Value;
    if (!FMultiSelect) {
        // With single selection the flags mirror the index; with multiple selection the index is
        // only the caret, and the flags are left alone.
        std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
        if (Value >= 0 && static_cast<std::size_t>(Value) < FSelectedFlags.size())
            FSelectedFlags[Value] = true;
    }
    if (Value >= 0) {
        if (Value < FTopIndex)
            SetTopIndex(Value);
        else if (Value >= FTopIndex + VisibleCount()) {
            // The top that shows Value as the last whole item.
            Integer Top = Value, Height = HeightOf(Value);
            // Goes upwards while another whole item fits. With a height of 97 and items of 16,
            // item 10 ends as the sixth: 6 * 16 = 96 fits, so the top becomes 5.
            while (Top > 0 && Height + HeightOf(Top - 1) <= GetClientHeight())
                Height += HeightOf(--Top);
            SetTopIndex(Top);
        }
    }
    Invalidate();
}

void TCustomListBox::SetTopIndex(Integer Value) {
    // Limits to the last item, so it may stand alone at the top; an empty list gives 0.
    Value = std::clamp(Value, 0, std::max(0, GetCount() - 1));
    if (FTopIndex == Value) return;
    FTopIndex = Value;
    UpdateScrollBar();
    Invalidate();
}

bool TCustomListBox::GetSelected(Integer Index) const {
    // The flags have one entry per item, so their size is the range that is valid here.
    if (Index < 0 || static_cast<std::size_t>(Index) >= FSelectedFlags.size())
        throw EListError("List index out of bounds (%d)", {Index});
    return FSelectedFlags[static_cast<std::size_t>(Index)];
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FSelectedFlags.size())
        throw EListError("List index out of bounds (%d)", {Index});
    if (!FMultiSelect) {
        // Selecting means moving to the item. Deselecting clears the index only if this item is
        // the selected one, and otherwise changes nothing.
        SetItemIndex(Value ? Index : (FItemIndex == Index ? -1 : FItemIndex));
        return;
    }
    FSelectedFlags[static_cast<std::size_t>(Index)] = Value;
    Invalidate();
}

Integer TCustomListBox::GetSelCount() const {
    // Counting makes sense for multiple selection only; -1 says that the mode is another one.
    if (!FMultiSelect) return -1;
    return static_cast<Integer>(std::count(FSelectedFlags.begin(), FSelectedFlags.end(), true));
}

void TCustomListBox::SelectAll() {
    if (!FMultiSelect) return;
    std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), true);
    Invalidate();
}

void TCustomListBox::ClearSelection() {
    if (FMultiSelect) {
        std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
        Invalidate();
    } else
        SetItemIndex(-1);
}

Integer TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
    TRect R = GetClientRect();
    if (Pos.x < R.Left || Pos.x >= R.Right || Pos.y < R.Top || Pos.y >= R.Bottom) return -1;
    Integer Y = 0;
    for (Integer I = FTopIndex; I < GetCount(); ++I) {
        // Y is the bottom of item I, so the first one that ends below the point holds it.
        Y += HeightOf(I);
        if (Pos.y < Y) return I;
    }
    // Below the last item the answer is -1, or the count when the caller wants a place to insert
    // at.
    return Existing ? -1 : GetCount();
}

TRect TCustomListBox::ItemRect(Integer Index) {
    TRect R = GetClientRect();
    // The index equal to the count is allowed and gives the place just after the last item, in the
    // common height.
    if (Index < 0 || Index > GetCount()) return TRect{0, 0, 0, 0};
    Integer Y = 0;
    if (Index >= FTopIndex)
        for (Integer I = FTopIndex; I < Index; ++I)
            Y += HeightOf(I);
    else
        for (Integer I = Index; I < FTopIndex; ++I)
            Y -= HeightOf(I);
    // As wide as the window or the scrolled extent, whichever is more, and then moved left by the
    // offset.
    Integer Width = std::max<Integer>(R.Right, FHorizontalExtent);
    return TRect{-FScrollX, Y, Width - FScrollX, Y + (Index < GetCount() ? HeightOf(Index) : FItemHeight)};
}

void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    // The handler is left out for the two styles that the list box draws itself; the same goes for
    // an owner-draw style without a handler.
    if (OnDrawItem && FStyle != lbStandard && FStyle != lbVirtual) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    // Brush and font were set by CNDrawItem, so this also fills a selected item in the highlight
    // colour.
    FCanvas->FillRect(Rect);
    FCanvas->TextOut(Rect.Left + 2, Rect.Top, ItemText(Index));
}

AnsiString TCustomListBox::ItemText(Integer Index) {
    if (FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw) {
        AnsiString Data;
        // A virtual list asks its owner for the text each time it is needed; without a handler the
        // text is empty.
        if (OnData && Index >= 0 && Index < FVirtualCount) OnData(this, Index, Data);
        return Data;
    }
    return Index >= 0 && Index < FItems->GetCount() ? FItems->Get(Index) : AnsiString();
}

// Describes each visible item in a system structure and sends it off to be drawn; both ways end in
// CNDrawItem, so the drawing itself is in one place.
void TCustomListBox::Paint() {
    TRect R = GetClientRect();
    Integer Count = GetCount();
    Integer Y = 0;
    for (Integer I = FTopIndex; I < Count && Y < R.Bottom; ++I) {
        TRect IR = ItemRect(I);
        // Taken before the item may be skipped, since the loop's end and the empty area below both
        // depend on it.
        Y = IR.Bottom;
        // Items outside the region being painted are skipped, which saves a round trip through the
        // parent for each.
        if (!RectVisible(FCanvas->GetHandle(), &IR)) continue;
        bool Sel = static_cast<std::size_t>(I) < FSelectedFlags.size() &&
                   FSelectedFlags[static_cast<std::size_t>(I)];
        DRAWITEMSTRUCT D{};
        D.CtlType = ODT_LISTBOX;
        D.CtlID = static_cast<UINT>(GetDlgCtrlID(FHandle));
        D.itemID = static_cast<UINT>(I);
        D.itemAction = ODA_DRAWENTIRE;
        if (Sel) D.itemState |= ODS_SELECTED;
        if (I == FItemIndex && Focused()) D.itemState |= ODS_FOCUS;
        if (!GetEnabled()) D.itemState |= ODS_DISABLED;
        D.hwndItem = FHandle;
        D.hDC = FCanvas->GetHandle();
        D.rcItem = IR;
        D.itemData = reinterpret_cast<ULONG_PTR>(I < FItems->GetCount() ? FItems->GetObject(I) : nullptr);
        // The owner-draw styles are drawn through the parent (WM_DRAWITEM,
        // reflected as CN_DRAWITEM); the others straight away.
        bool OwnerDraw =
            FStyle == lbOwnerDrawFixed || FStyle == lbOwnerDrawVariable || FStyle == lbVirtualOwnerDraw;
        if (OwnerDraw && FParent && FParent->HandleAllocated())
            SendMessageA(FParent->GetHandle(), WM_DRAWITEM, D.CtlID, reinterpret_cast<LPARAM>(&D));
        else
            Perform(CN_DRAWITEM, D.CtlID, reinterpret_cast<LPARAM>(&D));
    }
    if (Y < R.Bottom) {
        // What lies below the last item belongs to no item and is filled here.
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(FColor);
        FCanvas->FillRect(TRect{0, Y, R.Right, R.Bottom});
    }
}

// Carries out a click or key on an item by the selection mode and tells parent and handler if
// something changed. The anchor is the fixed end of a Shift range: set by plain and Ctrl clicks,
// kept by Shift.
void TCustomListBox::SelectWithShift(Integer Index, TShiftState Shift) {
    if (Index < 0 || Index >= GetCount()) return;
    // The flags and the index are kept as they were, to find out at the end whether there is
    // anything to report.
    std::vector<bool> Before = FSelectedFlags;
    Integer OldIndex = FItemIndex;
    if (!FMultiSelect) {
        SetItemIndex(Index);
    } else {
        // In the simple multiple mode a click switches the one item and leaves the others alone.
        if (!FExtendedSelect) {
            FSelectedFlags[static_cast<std::size_t>(Index)] =
                !FSelectedFlags[static_cast<std::size_t>(Index)];
            FAnchor = Index;
        } else if (Shift.Contains(ssShift) && FAnchor >= 0) {
            // With anchor 2, Shift on 5 selects 2 to 5, and Shift on 1 after that selects 1 to 2.
            // Holding Ctrl too adds the range to what is selected.
            if (!Shift.Contains(ssCtrl)) std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
            for (Integer I = std::min(FAnchor, Index); I <= std::max(FAnchor, Index); ++I)
                FSelectedFlags[static_cast<std::size_t>(I)] = true;
        } else if (Shift.Contains(ssCtrl)) {
            // Ctrl alone switches one item and makes it the new anchor.
            FSelectedFlags[static_cast<std::size_t>(Index)] =
                !FSelectedFlags[static_cast<std::size_t>(Index)];
            FAnchor = Index;
        } else {
            // A plain click leaves this one item selected, whatever was before.
            std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
            FSelectedFlags[static_cast<std::size_t>(Index)] = true;
            FAnchor = Index;
        }
        FItemIndex = -2; // the caret moves even when it stays on the item
        SetItemIndex(Index);
    }
    // A click that changes nothing is not reported. The parent hears of a change first, then the
    // control's own click handler.
    if (Before != FSelectedFlags || OldIndex != FItemIndex) {
        if (HandleAllocated() && FParent && FParent->HandleAllocated())
            SendMessageA(FParent->GetHandle(), WM_COMMAND,
                         MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(FHandle)), LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(FHandle));
        Click();
    }
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !Focused()) SetFocus();
    // The second press of a double click does not select again, or in a multiple list it would
    // undo the first. A press below the items gives -1, which is ignored.
    if (Button == mbLeft && !Shift.Contains(ssDouble)) SelectWithShift(ItemAtPos(TPoint{X, Y}, true), Shift);
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::WMGetDlgCode(TMessage& M) {
    M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // Without a current item, paging starts from the first.
    Integer I = std::max<Integer>(FItemIndex, 0);
    switch (Key) {
    case VK_UP:
        // The first arrow press in a list without a current item goes to the first item and not
        // past it.
        I = FItemIndex < 0 ? 0 : std::max(0, I - 1);
        break;
    case VK_DOWN:
        I = FItemIndex < 0 ? 0 : std::min(GetCount() - 1, I + 1);
        break;
    case VK_HOME:
        I = 0;
        break;
    case VK_END:
        I = GetCount() - 1;
        break;
    case VK_PRIOR:
        // A page keeps one item in common: with 6 visible, item 10 goes to 5.
        I = std::max(0, I - VisibleCount() + 1);
        break;
    case VK_NEXT:
        I = std::min(GetCount() - 1, I + VisibleCount() - 1);
        break;
    case VK_SPACE:
        // Space works like a Ctrl click on the caret item, switching it alone.
        if (FMultiSelect && FItemIndex >= 0) SelectWithShift(FItemIndex, TShiftState{ssCtrl});
        return;
    default:
        return;
    }
    // In an empty list count - 1 is -1, and there is nowhere to go.
    if (I < 0) return;
    if (FMultiSelect && !FExtendedSelect) {
        // The caret moves alone; Space selects.
        FItemIndex = -2;
        SetItemIndex(I);
        return;
    }
    // In an extended list the same item is handled again too, for that drops the other selected
    // ones. Only Shift is passed on, so arrows with Ctrl act as without it.
    if (I != FItemIndex || FMultiSelect)
        SelectWithShift(I, Shift.Contains(ssShift) ? TShiftState{ssShift} : TShiftState{});
}

void TCustomListBox::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDBLCLK:
        TCustomControl::Dispatch(M);
        if (HandleAllocated() && FParent && FParent->HandleAllocated())
            SendMessageA(FParent->GetHandle(), WM_COMMAND,
                         MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(FHandle)), LBN_DBLCLK),
                         reinterpret_cast<LPARAM>(FHandle));
        // Called here directly, since the reflected notice is ignored above the other cases.
        DblClick();
        return;
    case CN_COMMAND:
        // Our own notifications, reflected back: already acted on.
        return;
    case CN_DRAWITEM:
        CNDrawItem(M);
        return;
    case CN_MEASUREITEM:
        CNMeasureItem(M);
        return;
    case WM_SIZE:
        TCustomControl::Dispatch(M);
        // Another height changes how many items fit, and another width whether the sideways bar is
        // needed.
        UpdateScrollBar();
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        break;
    case WM_VSCROLL: {
        Integer Top = FTopIndex, Page = VisibleCount();
        // A code that names no place ends here, before the limit below could move a view that
        // stands beyond the last page.
        if (!ScrollTarget(LOWORD(M.WParam), FTopIndex, 1, Page, HIWORD(M.WParam), 0, GetCount(), Top)) return;
        // The last page is the end: with 20 items and 6 visible, the top goes up to 14.
        SetTopIndex(std::min(Top, std::max(0, GetCount() - Page)));
        return;
    }
    case WM_HSCROLL: {
        int X = FScrollX, Page = GetClientWidth();
        // One arrow step is 8 pixels and one page the width of the window; the far-end code is not
        // taken.
        if (!ScrollTarget(LOWORD(M.WParam), FScrollX, 8, Page, HIWORD(M.WParam), 0, std::nullopt, X)) return;
        // The right edge of the view stops at the extent: 300 wide in a window of 200 scrolls to
        // 100 at most.
        X = std::clamp(X, 0, std::max(0, FHorizontalExtent - Page));
        if (X != FScrollX) {
            FScrollX = X;
            UpdateScrollBar();
            Invalidate();
        }
        return;
    }
    case LB_ADDSTRING:
        // The result is the index the list gives the new string, which in a sorted list need not
        // be the last.
        M.Result = FItems->Add(M.LParam ? reinterpret_cast<const char*>(M.LParam) : "");
        return;
    case LB_INSERTSTRING: {
        Integer I = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
        // An index outside the list, -1 among them, means appending.
        if (I < 0 || I > FItems->GetCount()) I = FItems->GetCount();
        FItems->Insert(I, M.LParam ? reinterpret_cast<const char*>(M.LParam) : "");
        M.Result = I;
        return;
    }
    case LB_DELETESTRING: {
        Integer I = static_cast<Integer>(M.WParam);
        if (I < 0 || I >= FItems->GetCount()) {
            M.Result = LB_ERR;
            return;
        }
        FItems->Delete(I);
        // The answer is the number of items that are left.
        M.Result = FItems->GetCount();
        return;
    }
    case LB_RESETCONTENT:
        Clear();
        return;
    case LB_GETCOUNT:
        M.Result = GetCount();
        return;
    case LB_GETTEXT:
    case LB_GETTEXTLEN: {
        Integer I = static_cast<Integer>(M.WParam);
        if (I < 0 || I >= GetCount()) {
            M.Result = LB_ERR;
            return;
        }
        // Goes through ItemText, so a virtual list answers with what its handler supplies.
        AnsiString S = ItemText(I);
        // The caller's buffer holds the text and a zero.
        if (M.Msg == LB_GETTEXT && M.LParam)
            std::memcpy(reinterpret_cast<char*>(M.LParam), S.c_str(), S.size() + 1);
        // The length without the closing zero, so a caller that asks for it needs one more byte
        // for the text.
        M.Result = static_cast<LRESULT>(S.size());
        return;
    }
    case LB_GETITEMDATA:
    case LB_SETITEMDATA: {
        // The value kept with an item is the object pointer beside its string, the same one that
        // drawing and measuring pass along as item data.
        Integer I = static_cast<Integer>(M.WParam);
        if (I < 0 || I >= FItems->GetCount()) {
            M.Result = LB_ERR;
            return;
        }
        if (M.Msg == LB_SETITEMDATA)
            FItems->PutObject(I, reinterpret_cast<TObject*>(M.LParam));
        else
            M.Result = reinterpret_cast<LRESULT>(FItems->GetObject(I));
        return;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        // From the item after WParam, wrapping round; prefixes unless exact.
        AnsiString Find = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
        Integer N = FItems->GetCount(), From = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
        M.Result = LB_ERR;
        for (Integer K = 1; K <= N; ++K) {
            // With 5 items and a start of 3 the order is 4, 0, 1, 2, 3, so the start itself is
            // tried last; a negative start begins at 0. An empty list does not enter the loop, so
            // there is no division by 0.
            Integer I = ((From < 0 ? -1 : From) + K) % N;
            AnsiString S = FItems->Get(I);
            // The comparison ignores case. For a prefix the item is cut to the length of the
            // search text, so an empty search text fits the first item tried.
            bool Hit = M.Msg == LB_FINDSTRINGEXACT ? AnsiCompareText(S, Find) == 0
                                                   : AnsiCompareText(S.substr(0, Find.size()), Find) == 0;
            if (Hit) {
                M.Result = I;
                // Selecting is the one thing that LB_SELECTSTRING adds to the search; no selection
                // notice goes to the parent.
                if (M.Msg == LB_SELECTSTRING) SetItemIndex(I);
                break;
            }
        }
        return;
    }
    case LB_SETCURSEL:
        SetItemIndex(static_cast<Integer>(static_cast<INT_PTR>(M.WParam)));
        // Answers with the index in force afterwards, which is -1 if the wanted one was outside
        // the list.
        M.Result = FItemIndex;
        return;
    case LB_GETCURSEL:
        M.Result = FItemIndex;
        return;
    case LB_SETTOPINDEX:
        SetTopIndex(static_cast<Integer>(M.WParam));
        return;
    case LB_GETTOPINDEX:
        M.Result = FTopIndex;
        return;
    case LB_SETCARETINDEX:
        if (FMultiSelect) {
            // Resets the index so that setting the caret to its present item still scrolls it into
            // view.
            FItemIndex = -2;
        }
        SetItemIndex(static_cast<Integer>(M.WParam));
        return;
    case LB_GETCARETINDEX:
        M.Result = FItemIndex;
        return;
    case LB_SETANCHORINDEX:
        FAnchor = static_cast<Integer>(M.WParam);
        return;
    case LB_GETANCHORINDEX:
        M.Result = FAnchor;
        return;
    case LB_SETITEMHEIGHT:
        // With variable heights the value is for one item and stands in for a measurement;
        // otherwise it becomes the height of all.
        if (FStyle == lbOwnerDrawVariable) {
            Integer I = static_cast<Integer>(M.WParam);
            if (I >= 0 && I < static_cast<Integer>(FHeights.size()))
                FHeights[static_cast<std::size_t>(I)] = std::clamp<Integer>(LOWORD(M.LParam), 1, 255);
            // Repaints at once; the new height lasts until ItemsChanged next clears the measured
            // ones.
            Invalidate();
        } else
            SetItemHeight(static_cast<Integer>(LOWORD(M.LParam)));
        return;
    case LB_GETITEMHEIGHT:
        M.Result = HeightOf(static_cast<Integer>(M.WParam));
        return;
    case LB_GETITEMRECT: {
        Integer I = static_cast<Integer>(M.WParam);
        if (I < 0 || I >= GetCount() || !M.LParam) {
            M.Result = LB_ERR;
            return;
        }
        *reinterpret_cast<TRect*>(M.LParam) = ItemRect(I);
        M.Result = 1;
        return;
    }
    case LB_ITEMFROMPOINT: {
        // Low word: the nearest item; high word 1 when the point is outside
        // every item.
        TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
        Integer I = ItemAtPos(P, true);
        // No item under the point: below the list the last one is named as nearest, and the flag
        // in the high word says that it was missed.
        bool Outside = I < 0;
        if (Outside) I = std::max(0, GetCount() - 1);
        M.Result = MAKELPARAM(static_cast<WORD>(I), static_cast<WORD>(Outside ? 1 : 0));
        return;
    }
    case LB_SETHORIZONTALEXTENT:
        SetHorizontalExtent(static_cast<Integer>(M.WParam));
        return;
    case LB_GETHORIZONTALEXTENT:
        M.Result = FHorizontalExtent;
        return;
    case LB_SETCOUNT:
        SetCount(static_cast<Integer>(M.WParam));
        return;
    case LB_SETSEL: {
        Integer I = static_cast<Integer>(M.LParam);
        if (!FMultiSelect) {
            M.Result = LB_ERR;
            return;
        }
        if (I == -1) {
            // An index of -1 addresses all items at once.
            std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), M.WParam != 0);
            Invalidate();
        } else if (I >= 0 && I < GetCount())
            SetSelected(I, M.WParam != 0);
        return;
    }
    case LB_GETSEL: {
        Integer I = static_cast<Integer>(M.WParam);
        // Bounds are checked against the flags, and a bad index gives an error code where
        // GetSelected would throw.
        M.Result = I >= 0 && static_cast<std::size_t>(I) < FSelectedFlags.size()
                       ? static_cast<LRESULT>(FSelectedFlags[static_cast<std::size_t>(I)])
                       : LB_ERR;
        return;
    }
    case LB_GETSELCOUNT:
        M.Result = FMultiSelect ? GetSelCount() : LB_ERR;
        return;
    case LB_GETSELITEMS: {
        // Up to WParam indexes of selected items into the array at LParam.
        if (!FMultiSelect) {
            M.Result = LB_ERR;
            return;
        }
        auto* Out = reinterpret_cast<int*>(M.LParam);
        Integer Max = static_cast<Integer>(M.WParam), N = 0;
        // Stops at the size of the caller's array or at the last item, whichever comes first;
        // without an array the answer is 0.
        for (Integer I = 0; I < static_cast<Integer>(FSelectedFlags.size()) && N < Max && Out; ++I)
            if (FSelectedFlags[static_cast<std::size_t>(I)]) Out[N++] = I;
        M.Result = N;
        return;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        // EX: from WParam to LParam, deselecting when LParam < WParam;
        // the plain one: the range in LParam's words, WParam says on or off.
        Integer A, B;
        bool On;
        if (M.Msg == LB_SELITEMRANGEEX) {
            A = static_cast<Integer>(M.WParam);
            B = static_cast<Integer>(M.LParam);
            On = A <= B;
        } else {
            A = LOWORD(M.LParam);
            B = HIWORD(M.LParam);
            On = M.WParam != 0;
        }
        // Ranges have no meaning in a single selection list, so they are refused before a flag is
        // touched.
        if (!FMultiSelect) {
            M.Result = LB_ERR;
            return;
        }
        // The ends may come in either order, and indexes outside the list are passed over one by
        // one.
        for (Integer I = std::min(A, B); I <= std::max(A, B); ++I)
            if (I >= 0 && static_cast<std::size_t>(I) < FSelectedFlags.size())
                FSelectedFlags[static_cast<std::size_t>(I)] = On;
        Invalidate();
        return;
    }
    }
    TCustomControl::Dispatch(M);
}
