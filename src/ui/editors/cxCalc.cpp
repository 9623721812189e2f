/*
 * Runs a pocket calculator drawn on a single control, and an edit box whose drop-down is that
 * calculator. A click or key becomes a button number, and ExecuteButton applies it to the display
 * text, one pending operator with its left operand, and a memory value. FCalcState steers this: 0
 * means the next digit starts a new number, 1 means a number is being entered, 2 means an error is
 * shown. The drop-down version has no display of its own and reads and writes the text of the edit
 * that owns it. That edit stores its value as a double, keeps the Extended it came from beside it,
 * and hands precision and beep settings from its properties to the calculator.
 */
#include "ui/editors/cxCalc.h"

#include "platform/os/Sound.h"
#include "platform/rtl/Arith.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editors/cxEditPopupWindow.h"
#include "ui/editors/cxEditPublished.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxClasses.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxStandardLookAndFeelPainter.h"

#include <algorithm>
#include <cmath>

// The text is also a marker: ValidateDisplayValue and PopupWindowClosed recognise a failed
// calculation by comparing the edit's text with this string.
const TResStringRec scxSCalcError = {0, "scxSCalcError", "Error"};

namespace {

// The initializer is run for its side effect: the properties class gets registered during static
// initialization, before any code asks for it by name.
const bool CalcEditRegistered = [] {
    RegisterEditProperties(TcxCalcEditProperties::ClassRef(), &scxSEditRepositoryCalcItem);
    return true;
}();

struct TButtonInfo {
    const char* Caption;
    TColor Color;
};
// Indexed by button number, so the order must match the cb constants. The digits have to stay
// consecutive, because ExecuteButton computes a digit as B - cbNum0. The blank caption belongs to
// cbDecimal, which LayoutButtons fills with the current decimal separator.
const TButtonInfo ButtonInfos[cxCalcButtonCount] = {
    {"Back", RGB(128, 0, 0)}, {"CE", RGB(128, 0, 0)},  {"C", RGB(128, 0, 0)},  {"MC", RGB(255, 0, 0)},
    {"MR", RGB(255, 0, 0)},   {"MS", RGB(255, 0, 0)},  {"M+", RGB(255, 0, 0)}, {"0", RGB(0, 0, 255)},
    {"1", RGB(0, 0, 255)},    {"2", RGB(0, 0, 255)},   {"3", RGB(0, 0, 255)},  {"4", RGB(0, 0, 255)},
    {"5", RGB(0, 0, 255)},    {"6", RGB(0, 0, 255)},   {"7", RGB(0, 0, 255)},  {"8", RGB(0, 0, 255)},
    {"9", RGB(0, 0, 255)},    {"+/-", RGB(0, 0, 255)}, {"", RGB(0, 0, 255)},   {"/", RGB(255, 0, 0)},
    {"*", RGB(255, 0, 0)},    {"-", RGB(255, 0, 0)},   {"+", RGB(255, 0, 0)},  {"sqrt", RGB(0, 0, 128)},
    {"%", RGB(0, 0, 128)},    {"1/x", RGB(0, 0, 128)}, {"=", RGB(255, 0, 0)},
};

// The main grid, rows 1 to 4 and columns 0 to 4.
const int Grid[4][5] = {{14, 15, 16, cbDiv, cbSqrt},
                        {11, 12, 13, cbMul, cbPercent},
                        {8, 9, 10, cbSub, cbRev},
                        {cbNum0, cbSign, cbDecimal, cbAdd, cbEqual}};

int MulDivRound(int A, int B, int C) {
    return MulDiv(A, B, C);
}

} // namespace

// --- the calculator

TcxCustomCalculator::TcxCustomCalculator(TComponent* AOwner) : TcxControl(AOwner) {
    TControlStyle S = GetControlStyle();
    S.Include(csCaptureMouse);
    S.Include(csOpaque);
    SetControlStyle(S);
    SetColor(clBtnFace);
    SetParentColor(false);
    SetTabStop(true);
    // Asks for arrows, Tab and all other keys, which a form would otherwise use for moving the
    // focus or for its default button.
    SetKeys(TcxWantedKeys{ckAllKeys, ckArrows, ckChars, ckTab});
    LayoutButtons();
    SetBounds(GetLeft(), GetTop(), FCalculatorWidth, FCalculatorHeight);
}

// Paint draws all buttons as disabled when the control is, so the whole surface has to be redrawn.
void TcxCustomCalculator::SetEnabled(bool Value) {
    TcxControl::SetEnabled(Value);
    Invalidate();
}

void TcxCustomCalculator::CreateParams(TCreateParams& Params) {
    TcxControl::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
    // Without this class style Windows sends no double-click messages, so the second of two quick
    // clicks arrives as an ordinary press and enters its digit too.
    Params.WindowClass.style &= ~CS_DBLCLKS;
    if (FIsPopupCalculator)
        Params.Style &= ~WS_BORDER;
    else if (FCalcBorderStyle == bsSingle) {
        // A single border is drawn as a sunken client edge, in place of the thin frame.
        Params.Style &= ~WS_BORDER;
        Params.ExStyle |= WS_EX_CLIENTEDGE;
    }
}

TcxLookAndFeelPainterClass TcxCustomCalculator::GetButtonPainter() {
    return TcxStandardLookAndFeelPainter::ClassRef();
}

// Only raises the event. Closing the window is up to the handler, which for an edit's drop-down is
// CalculatorHidePopup.
void TcxCustomCalculator::HidePopup() {
    if (OnHidePopup) OnHidePopup(this);
}

void TcxCustomCalculator::SetAutoFontSize(bool Value) {
    if (FAutoFontSize == Value) return;
    FAutoFontSize = Value;
    FontChanged();
}

// Leaves the display and FOperand alone. The old operand does no harm, since cbEqual as the last
// operator means no calculation is pending, and the next operator overwrites it.
void TcxCustomCalculator::ResetEngine() {
    FLastOperator = cbEqual;
    FCalcState = 0;
    FCalcMemory = 0;
}

// Derives all sizes from the button height. With automatic font size that height is fitted to the
// W by H area; otherwise it is twice the font height and W and H are ignored. A height of 22 gives
// width 28, gaps 3, wide buttons 48, font size 8 and a calculator of 196 by 128.
void TcxCustomCalculator::UpdateMetrics(int W, int H) {
    if (FAutoFontSize) {
        // The width is converted to the height it would allow, and the smaller of the two limits
        // counts.
        const int Target = std::min(H, MulDivRound(W, 131, 198));
        int Best = Target, Result = 22;
        // Searches for the button height whose five rows and six gaps come closest to Target,
        // stopping once the distance no longer shrinks. For Target 130, 22 gives 128 (off by 2)
        // and 23 gives 133 (off by 3), so 22 stays. 22 is also the minimum: a small Target such as
        // 60 ends the loop in its first round.
        for (int C = 22; C < 10000; ++C) {
            const int F = 5 * C + 6 * MulDivRound(C, 3, 22);
            const int D = std::abs(F - Target);
            if (D >= Best) break;
            Best = D;
            Result = C;
        }
        FBtnHeight = Result;
    } else {
        TcxScreenCanvas C;
        FBtnHeight = 2 * C.FontHeight(GetFont());
    }
    FBtnWidth = MulDivRound(FBtnHeight, 28, 22);
    FHGap = FVGap = MulDivRound(FBtnHeight, 3, 22);
    FWideBtnWidth = MulDivRound(FBtnWidth, 17, 10);
    FCalcFontSize = MulDivRound(FBtnHeight, 8, 22);
    FCalculatorHeight = 5 * FBtnHeight + 6 * FVGap;
    FCalculatorWidth = 6 * FBtnWidth + 8 * FHGap + 4;
    LayoutButtons();
}

// Rebuilds captions, colours and rectangles from the current metrics. It ends by resetting the
// engine, so a resize or font change also drops the pending operator and the memory; the memory
// buttons are refreshed last because their state depends on that.
void TcxCustomCalculator::LayoutButtons() {
    for (int I = 0; I < cxCalcButtonCount; ++I) {
        TcxCalcButton& B = FButtons[I];
        B.Caption = I == cbDecimal ? AnsiString(1, DecimalSeparator) : AnsiString(ButtonInfos[I].Caption);
        B.FontColor = ButtonInfos[I].Color;
        B.Bounds = TRect{};
        B.Down = B.Disabled = false;
    }
    // Row 0 holds the three wide buttons, rows 1 to 4 the rest. With height 22 and gap 3 the rows
    // start at 3, 28, 53, 78 and 103.
    auto RowTop = [this](int R) { return FVGap + R * (FBtnHeight + FVGap); };
    const int Memory[] = {cbMC, cbMR, cbMS, cbMPlus};
    for (int R = 1; R <= 4; ++R)
        FButtons[Memory[R - 1]].Bounds = Rect(FHGap, RowTop(R), FHGap + FBtnWidth, RowTop(R) + FBtnHeight);
    // The main grid starts to the right of the memory column with an extra space. At width 28 and
    // gap 3 the memory buttons end at 31 and the grid begins at 41.
    const int X0 = FBtnWidth + 3 * FHGap + 4;
    for (int R = 1; R <= 4; ++R)
        for (int C = 0; C < 5; ++C) {
            const int L = X0 + C * (FBtnWidth + FHGap);
            FButtons[Grid[R - 1][C]].Bounds = Rect(L, RowTop(R), L + FBtnWidth, RowTop(R) + FBtnHeight);
        }
    // The wide buttons are placed from right to left so that C lines up with the grid's right
    // edge. At the smallest size that edge is 193, giving C from 145, CE from 94 and Back from 43.
    const int Right = X0 + 4 * (FBtnWidth + FHGap) + FBtnWidth;
    const int Top = RowTop(0), Bottom = Top + FBtnHeight;
    FButtons[cbClear].Bounds = Rect(Right - FWideBtnWidth, Top, Right, Bottom);
    const int CELeft = FButtons[cbClear].Bounds.Left - FVGap - FWideBtnWidth;
    FButtons[cbCancelEntry].Bounds = Rect(CELeft, Top, CELeft + FWideBtnWidth, Bottom);
    const int BackLeft = CELeft - FVGap - FWideBtnWidth;
    FButtons[cbBack].Bounds = Rect(BackLeft, Top, BackLeft + FWideBtnWidth, Bottom);
    ResetEngine();
    UpdateMemoryButtons();
}

// Zero stands for an empty memory, so storing 0 disables MC and MR just as clearing does. Callers
// repaint the two buttons themselves.
void TcxCustomCalculator::UpdateMemoryButtons() {
    FButtons[cbMC].Disabled = FButtons[cbMR].Disabled = FCalcMemory == 0;
}

// PtInRect leaves out the right and bottom edges, and a point in a gap gives cbNone. Disabled
// buttons are still returned, so callers check for them.
int TcxCustomCalculator::ButtonAtPoint(int X, int Y) const {
    const TPoint P{X, Y};
    for (int I = 0; I < cxCalcButtonCount; ++I)
        if (PtInRect(&FButtons[I].Bounds, P)) return I;
    return cbNone;
}

void TcxCustomCalculator::InvalidateButton(int B) {
    // Out-of-range numbers are ignored here and in PressButton and ReleaseButton, which lets
    // callers pass cbNone unchecked.
    if (B < 0 || B >= cxCalcButtonCount) return;
    InvalidateRect(FButtons[B].Bounds, false);
}

// The keyboard's way to push a button: it is painted down at once and runs on the press, not on
// the release.
void TcxCustomCalculator::PressButton(int B) {
    if (B < 0 || B >= cxCalcButtonCount) return;
    FButtons[B].Down = true;
    InvalidateButton(B);
    Update();
    // Back waits for KeyPress, which repeats while the key is held, so that holding it keeps
    // deleting characters.
    if (B != cbBack) ExecuteButton(B);
}

void TcxCustomCalculator::ReleaseButton(int B) {
    if (B < 0 || B >= cxCalcButtonCount) return;
    FButtons[B].Down = false;
    InvalidateButton(B);
    // Forgetting the key lets the same one act again on its next press.
    FKeyButton = cbNone;
    Update();
}

// Reads an error as 0 and an empty display as 0. Other text that is no number makes StrToFloat
// throw.
Extended TcxCustomCalculator::GetDisplayNumber() {
    if (FCalcState == 2) return 0;
    AnsiString S = Trim(GetDisplayText());
    if (S.empty()) S = "0";
    return StrToFloat(S);
}

void TcxCustomCalculator::SetDisplayNumber(Extended V) {
    // A result beyond the extended range would show a text no later
    // operation can read: it is an error like a division by zero.
    if (!std::isfinite(V)) {
        ShowError();
        return;
    }
    // At least two significant digits are used, even when the precision is 0 or 1.
    const AnsiString S = FloatToStrF(V, ffGeneral, std::max<int>(2, FPrecision), 0);
    // An unchanged text is not written again and raises no OnDisplayChange.
    if (S == GetDisplayText()) return;
    SetDisplay(S);
    if (OnDisplayChange) OnDisplayChange(this);
}

// Starts a new entry only after a result or an operator. In state 1 the text typed so far is kept,
// and in state 2 the error stays.
void TcxCustomCalculator::BeginNumber() {
    if (FCalcState != 0) return;
    FCalcState = 1;
    SetDisplay("0");
}

void TcxCustomCalculator::ShowError() {
    FCalcState = 2;
    SetDisplay(LoadLibraryResourceString(&scxSCalcError));
    if (FBeepOnError) MessageBeep(0);
    if (OnCalcError) OnCalcError(this);
}

// Leaves the error state and drops the pending operator, but the memory survives.
void TcxCustomCalculator::ClearAll() {
    FCalcState = 0;
    SetDisplayNumber(0);
    FLastOperator = cbEqual;
}

// Runs one button, whether it came from mouse or keyboard. For 5 + 3 =, the + finds no pending
// operator and stores 5 as FOperand, 3 starts a new number, and = computes 5 + 3, shows 8 and
// makes it the operand for what follows.
void TcxCustomCalculator::ExecuteButton(int B) {
    if (OnCalcButtonClick) OnCalcButtonClick(this, B);
    // Once an error is shown, CE and C are the only way out. Other buttons show it again, with its
    // beep and event.
    if (FCalcState == 2 && B != cbCancelEntry && B != cbClear) {
        ShowError();
        return;
    }
    if (B == cbDecimal) {
        BeginNumber();
        const AnsiString D = GetDisplayText();
        // A second separator in the same number is ignored.
        if (D.find(DecimalSeparator) == AnsiString::npos) SetDisplay(D + DecimalSeparator);
        return;
    }
    if (B < 0 || B > cbEqual) return;
    if (B >= cbNum0 && B <= cbNum9) {
        BeginNumber();
        AnsiString D = GetDisplayText();
        // The lone zero is a placeholder, and dropping it avoids texts such as 05.
        if (D == "0") D.clear();
        const std::size_t Minus = D.find('-');
        // The limit counts characters, so a decimal separator uses up one place, while a minus
        // sign and what precedes it are added on top. With precision 15, a negative number may
        // have 16 characters.
        const std::size_t Limit =
            std::max<std::size_t>(2, FPrecision) + (Minus == AnsiString::npos ? 0 : Minus + 1);
        if (D.size() < Limit)
            SetDisplay(D + char('0' + B - cbNum0));
        else if (FBeepOnError)
            MessageBeep(0);
        return;
    }
    switch (B) {
    case cbBack: {
        BeginNumber();
        const AnsiString D = GetDisplayText();
        // Removing the last digit leaves 0, also for a single negative digit: -5 becomes 0, not a
        // bare minus sign.
        if (D.size() <= 1 || (D.size() == 2 && D[0] == '-'))
            SetDisplay("0");
        else
            SetDisplay(D.substr(0, D.size() - 1));
        break;
    }
    case cbSign:
        // The state stays as it is, so both a number being typed and a finished result can be
        // negated.
        SetDisplayNumber(-GetDisplayNumber());
        break;
    case cbDiv:
    case cbMul:
    case cbSub:
    case cbAdd:
    case cbPercent:
    case cbEqual: {
        // The pending operator runs only if a number was entered since. Pressing + and then * just
        // replaces the operator and calculates nothing.
        if (FCalcState == 1) {
            FCalcState = 0;
            Extended V = GetDisplayNumber();
            // With * or / pending, percent means a hundredth; with + or - it means that share of
            // the left operand. So 200 * 10 % is 200 * 0.1 = 20, and 200 + 10 % is 200 + 20 = 220.
            if (B == cbPercent) {
                if (FLastOperator == cbDiv || FLastOperator == cbMul)
                    V = V / 100;
                else if (FLastOperator == cbSub || FLastOperator == cbAdd)
                    V = FOperand * V / 100;
            }
            switch (FLastOperator) {
            case cbDiv:
                if (V == 0)
                    ShowError();
                else
                    SetDisplayNumber(FOperand / V);
                break;
            case cbMul:
                SetDisplayNumber(FOperand * V);
                break;
            case cbSub:
                SetDisplayNumber(FOperand - V);
                break;
            case cbAdd:
                SetDisplayNumber(FOperand + V);
                break;
            default:
                break;
            }
        }
        FLastOperator = B;
        // The result becomes the left operand, so chains run from left to right without
        // precedence: 2 + 3 * 4 = gives 20. After an error this reads 0.
        FOperand = GetDisplayNumber();
        if ((B == cbPercent || B == cbEqual) && OnResult) OnResult(this);
        break;
    }
    case cbSqrt:
    case cbRev: {
        if (FCalcState == 2) break;
        // With an operation pending the result counts as an entered number, so 9 + 16 sqrt = gives
        // 9 + 4 = 13. Otherwise it is a finished result, and the next digit replaces it.
        FCalcState = IsArithmetic(FLastOperator) ? 1 : 0;
        const Extended V = GetDisplayNumber();
        if (B == cbSqrt) {
            if (V < 0)
                ShowError();
            else
                SetDisplayNumber(std::sqrt(V));
        } else if (V == 0)
            ShowError();
        else
            SetDisplayNumber(1 / V);
        break;
    }
    case cbCancelEntry:
    case cbClear:
        ClearAll();
        break;
    case cbMPlus:
    case cbMS:
        if (FCalcState == 2) break;
        // The stored number stays on display, but the next digit starts a new one.
        FCalcState = 0;
        FCalcMemory = B == cbMPlus ? FCalcMemory + GetDisplayNumber() : GetDisplayNumber();
        UpdateMemoryButtons();
        InvalidateButton(cbMC);
        InvalidateButton(cbMR);
        break;
    case cbMR:
        if (FCalcState == 2) break;
        // State 0 makes BeginNumber start a fresh entry, so the recalled value replaces what was
        // typed and serves as right operand for a pending operator.
        FCalcState = 0;
        BeginNumber();
        SetDisplayNumber(FCalcMemory);
        break;
    case cbMC:
        FCalcMemory = 0;
        UpdateMemoryButtons();
        InvalidateButton(cbMC);
        InvalidateButton(cbMR);
        break;
    default:
        break;
    }
}

void TcxCustomCalculator::CopyDisplay() {
    Clipboard()->SetAsText(GetDisplayText());
}

// Puts a number from the clipboard on the display as if it had been typed, after removing the
// currency text.
void TcxCustomCalculator::PasteDisplay() {
    if (!Clipboard()->HasFormat(CF_TEXT)) return;
    try {
        AnsiString S = Clipboard()->GetAsText();
        const AnsiString Currency = FormatSettings.CurrencyString;
        // The check is needed for the loop to end: an empty string is found at position 0 every
        // time and erasing it removes nothing.
        if (!Currency.empty())
            for (std::size_t At; (At = S.find(Currency)) != AnsiString::npos;)
                S.erase(At, Currency.size());
        SetDisplayNumber(StrToFloat(Trim(S)));
        // Counts the pasted number as entered, so a pending operator will use it.
        FCalcState = 1;
    } catch (const std::exception&) {
        // Text that is no number pastes as 0.
        SetDisplayNumber(0);
    }
}

// Maps keys that are told apart by key code and Ctrl. Ctrl+C gives no button because KeyPress
// handles it as a copy, while plain C clears. Digits and operators go through CharToButton.
int TcxCustomCalculator::KeyToButton(Word Key, TShiftState Shift) {
    const bool Ctrl = Shift.Contains(ssCtrl);
    switch (Key) {
    case VK_DELETE:
        return cbCancelEntry;
    case VK_ESCAPE:
        return cbClear;
    case 'C':
        return Ctrl ? cbNone : cbClear;
    case 'L':
        return Ctrl ? cbMC : cbNone;
    case 'R':
        return Ctrl ? cbMR : cbRev;
    case 'M':
        return Ctrl ? cbMS : cbNone;
    case 'P':
        return Ctrl ? cbMPlus : cbNone;
    case VK_F9:
        return cbSign;
    case VK_RETURN:
        return cbEqual;
    default:
        return cbNone;
    }
}

// Works on characters, so digits and operators are found whatever key or keyboard layout produced
// them.
int TcxCustomCalculator::CharToButton(char C) {
    if (C >= '0' && C <= '9') return cbNum0 + (C - '0');
    if (C == DecimalSeparator) return cbDecimal;
    switch (C) {
    case 8:
        return cbBack;
    case '/':
        return cbDiv;
    case '*':
        return cbMul;
    case '-':
        return cbSub;
    case '+':
        return cbAdd;
    case '@':
        return cbSqrt;
    case '%':
        return cbPercent;
    case '=':
        return cbEqual;
    default:
        return cbNone;
    }
}

void TcxCustomCalculator::KeyDown(Word& Key, TShiftState Shift) {
    TcxControl::KeyDown(Key, Shift);
    const int B = KeyToButton(Key, Shift);
    // A held key repeats its message, but the number in FKeyButton blocks it until KeyUp, so one
    // press enters one digit. A different key first releases the previous button.
    if (B != cbNone && B != FKeyButton) {
        ReleaseButton(FKeyButton);
        FKeyButton = B;
        PressButton(B);
    }
}

void TcxCustomCalculator::KeyPress(char& Key) {
    TcxControl::KeyPress(Key);
    // Characters 22 and 3 are what Ctrl+V and Ctrl+C send.
    if (Key == 22) PasteDisplay();
    if (Key == 3) CopyDisplay();
    const int B = CharToButton(Key);
    if (B != cbNone && B != FKeyButton) {
        ReleaseButton(FKeyButton);
        FKeyButton = B;
        PressButton(B);
    }
    // Runs on the first press and on each repeat, since PressButton leaves Back out.
    if (FKeyButton == cbBack) ExecuteButton(cbBack);
}

void TcxCustomCalculator::KeyUp(Word& Key, TShiftState Shift) {
    TcxControl::KeyUp(Key, Shift);
    ReleaseButton(FKeyButton);
}

// Keeps the held button down only while the pointer is over it. Dragging off lifts it and dragging
// back presses it again, with a repaint only on a change.
void TcxCustomCalculator::TrackButton(int X, int Y) {
    if (FTrackedButton == cbNone) return;
    const bool Down = ButtonAtPoint(X, Y) == FTrackedButton;
    if (FButtons[FTrackedButton].Down == Down) return;
    FButtons[FTrackedButton].Down = Down;
    InvalidateButton(FTrackedButton);
}

// Ends the mouse capture and lifts the button. The point (-1, -1) lies outside all buttons, so
// TrackButton repaints it as released. FTrackedButton is kept, because MouseUp still needs it.
void TcxCustomCalculator::StopTracking() {
    if (!FMouseTracking) return;
    TrackButton(-1, -1);
    FMouseTracking = false;
    if (GetCaptureControl() == this) SetCaptureControl(nullptr);
    if (FTrackedButton != cbNone) FButtons[FTrackedButton].Down = false;
}

void TcxCustomCalculator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The drop-down never takes the focus on a click.
    if (!IsDesigning() && (CanFocus() || !GetParentForm(this)) && !FIsPopupCalculator) SetFocus();
    const int B = ButtonAtPoint(X, Y);
    if (Button == mbLeft && B != cbNone && !FButtons[B].Disabled) {
        SetCaptureControl(this);
        FMouseTracking = true;
        FTrackedButton = B;
        TrackButton(X, Y);
    }
    TcxControl::MouseDown(Button, Shift, X, Y);
}

void TcxCustomCalculator::MouseMove(TShiftState Shift, int X, int Y) {
    if (FMouseTracking)
        TrackButton(X, Y);
    else if (GetButtonPainter()->HasButtonHotTracking() && GetEnabled()) {
        const int B = ButtonAtPoint(X, Y);
        if (B != FHighlightedButton) {
            const int Old = FHighlightedButton;
            FHighlightedButton = B;
            if (Old != cbNone && !FButtons[Old].Disabled) InvalidateButton(Old);
            if (B != cbNone && !FButtons[B].Disabled) InvalidateButton(B);
        }
    }
    TcxControl::MouseMove(Shift, X, Y);
}

void TcxCustomCalculator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Must be read before StopTracking, which clears it. It is true only if the pointer was still
    // over the button, so dragging off before letting go cancels the click.
    const bool WasDown = FTrackedButton != cbNone && FButtons[FTrackedButton].Down;
    StopTracking();
    if (WasDown && Button == mbLeft) ExecuteButton(FTrackedButton);
    FTrackedButton = cbNone;
    TcxControl::MouseUp(Button, Shift, X, Y);
}

void TcxCustomCalculator::MouseLeave(TControl* AControl) {
    TcxControl::MouseLeave(AControl);
    if (GetButtonPainter()->HasButtonHotTracking() && FHighlightedButton != cbNone) {
        InvalidateButton(FHighlightedButton);
        FHighlightedButton = cbNone;
    }
}

// Snaps the client area to the size that fits whole buttons. With automatic font size, an area of
// 200 by 130 gives button height 22 and is set to 196 by 128.
void TcxCustomCalculator::Resize() {
    // Forcing the size resizes again: that inner round only lays out.
    if (!FResizing) {
        FResizing = true;
        ScopeGuard Done([this] { FResizing = false; });
        UpdateMetrics(GetClientWidth(), GetClientHeight());
        if (GetClientWidth() != FCalculatorWidth) SetClientWidth(FCalculatorWidth);
        if (GetClientHeight() != FCalculatorHeight) SetClientHeight(FCalculatorHeight);
    }
    TcxControl::Resize();
}

void TcxCustomCalculator::FocusChanged() {
    TcxControl::FocusChanged();
    // The equal button alone shows the focus, so nothing else needs repainting.
    InvalidateButton(cbEqual);
}

void TcxCustomCalculator::FontChanged() {
    // A font set on the control detaches it from the parent's font. During loading the stored
    // setting is left alone.
    if (!IsLoading()) SetParentFont(false);
    TcxControl::FontChanged();
    UpdateMetrics(GetClientWidth(), GetClientHeight());
    Invalidate();
}

void TcxCustomCalculator::Paint() {
    TcxCanvas* C = GetCanvas();
    C->FillRect(GetClientRect(), GetColor());
    C->SetFont(GetFont());
    if (FAutoFontSize) {
        C->GetFont()->SetSize(FCalcFontSize);
        TFontStyles St = C->GetFont()->GetStyle();
        // Bold starts at size 10, which is reached at a button height of 27: 27 * 8 / 22 rounds to
        // 10.
        if (FCalcFontSize >= 10)
            St.Include(fsBold);
        else
            St.Exclude(fsBold);
        C->GetFont()->SetStyle(St);
    }
    TcxLookAndFeelPainterClass Painter = GetButtonPainter();
    const bool Focused = GetIsFocused();
    for (int I = 0; I < cxCalcButtonCount; ++I) {
        const TcxCalcButton& B = FButtons[I];
        if (!C->RectVisible(B.Bounds)) continue;
        // The first match wins: disabled hides pressed, pressed hides hot, and the focused look of
        // the equal button shows only when none of these apply.
        TcxButtonState State = cxbsNormal;
        if (B.Disabled || !GetEnabled())
            State = cxbsDisabled;
        else if (B.Down)
            State = cxbsPressed;
        else if (I == FHighlightedButton && I != FTrackedButton)
            State = cxbsHot;
        else if (I == cbEqual && Focused)
            State = cxbsDefault;
        // The painter gets an empty caption, as the text is drawn below in the button's own colour
        // and moves along when pressed.
        Painter->DrawButton(C, B.Bounds, "", State, true, clDefault, clDefault);
        TRect R = B.Bounds;
        if (State == cxbsPressed)
            OffsetRect(&R, Painter->GetButtonTextShift(), Painter->GetButtonTextShift());
        C->GetBrush()->SetStyle(bsClear);
        C->GetFont()->SetColor(B.FontColor);
        C->DrawText(B.Caption, R, ctfAlignHCenter | ctfAlignVCenter | ctfSingleLine, State != cxbsDisabled);
    }
    if (FFocusRectVisible && Focused) {
        TRect R = FButtons[cbEqual].Bounds;
        InflateRect(&R, -3, -3);
        C->DrawFocusRect(R);
    }
}

// --- the drop-down calculator

TcxPopupCalculator::TcxPopupCalculator(TComponent* AOwner) : TcxCustomCalculator(AOwner) {
    FIsPopupCalculator = true;
}

TcxLookAndFeelPainterClass TcxPopupCalculator::GetButtonPainter() {
    if (OwnerEdit && OwnerEdit->GetPopupControlsLookAndFeel())
        return OwnerEdit->GetPopupControlsLookAndFeel()->GetPainterForThemes(TdxThemedObjectKinds{tokButton});
    return TcxCustomCalculator::GetButtonPainter();
}

void TcxPopupCalculator::GetDisplay(AnsiString& Text) {
    Text = OwnerEdit ? OwnerEdit->GetText() : AnsiString();
}

// Writes the result straight into the edit and marks it as changed by the user. If the edit
// refuses editing, the display keeps its text.
void TcxPopupCalculator::SetDisplay(const AnsiString& Text) {
    if (!OwnerEdit || !OwnerEdit->DoEditing()) return;
    OwnerEdit->SetInnerEditDisplayValue(Variant(Text));
    OwnerEdit->SetUserModified(true);
}

void TcxPopupCalculator::KeyDown(Word& Key, TShiftState Shift) {
    // Handled before the base class, where Escape would clear the number. Here it closes the
    // window and leaves the edit's text as it is.
    if (Key == VK_ESCAPE) {
        HidePopup();
        Key = 0;
        return;
    }
    if (Key == VK_INSERT && Shift == TShiftState{ssShift}) PasteDisplay();
    if (Key == VK_INSERT && Shift == TShiftState{ssCtrl}) CopyDisplay();
    if (Key == VK_F4 || ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt))) HidePopup();
    TcxCustomCalculator::KeyDown(Key, Shift);
}

void TcxPopupCalculator::KeyPress(char& Key) {
    // The base class runs first, so the calculation triggered by = is done before the window
    // closes. Enter was already calculated in KeyDown.
    TcxCustomCalculator::KeyPress(Key);
    const bool QuickClose = OwnerEdit && OwnerEdit->GetProperties()->GetQuickClose();
    if (Key == '\r' || (Key == '=' && QuickClose)) HidePopup();
}

// --- properties

void TcxCalcEditPropertiesValues::Assign(TPersistent* Source) {
    TcxTextEditPropertiesValues::Assign(Source);
    if (auto* S = dynamic_cast<TcxCalcEditPropertiesValues*>(Source)) Precision = S->Precision;
}

TcxCustomCalcEditProperties::TcxCustomCalcEditProperties(TPersistent* AOwner)
    : TcxCustomPopupEditProperties(AOwner) {
    BeepOnError = true;
    SetPopupSizeable(false);
    SetImmediateDropDown(false);
}

const TComponentMeta* TcxCustomCalcEditProperties::GetContainerClass() {
    return TcxCalcEdit::ClassRef();
}

void TcxCustomCalcEditProperties::SetBeepOnError(bool Value) {
    if (BeepOnError == Value) return;
    BeepOnError = Value;
    Changed();
}

void TcxCustomCalcEditProperties::SetQuickClose(bool Value) {
    if (FQuickClose == Value) return;
    FQuickClose = Value;
    Changed();
}

// An explicitly set precision wins, then the default from the data side, then 15. The result is
// limited to 0 to 15.
Byte TcxCustomCalcEditProperties::GetPrecision() {
    int P = 15;
    if (CalcValues()->Precision)
        P = FPrecision;
    else if (TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider())
        P = D->GetDefaultPrecision();
    return static_cast<Byte>(std::clamp(P, 0, 15));
}

void TcxCustomCalcEditProperties::SetPrecision(Byte Value) {
    // The same number still has to pass if it was not explicit so far, since setting it fixes the
    // precision against a changing default.
    if (CalcValues()->Precision && FPrecision == Value) return;
    CalcValues()->Precision = true;
    FPrecision = Value;
    Changed();
}

bool TcxCustomCalcEditProperties::IsPrecisionStored() {
    return CalcValues()->Precision;
}

void TcxCustomCalcEditProperties::Assign(TPersistent* Source) {
    auto* S = dynamic_cast<TcxCustomCalcEditProperties*>(Source);
    if (!S) {
        TcxCustomPopupEditProperties::Assign(Source);
        return;
    }
    BeginUpdate();
    ScopeGuard End([this] { EndUpdate(); });
    BeepOnError = S->BeepOnError;
    // Clearing the flag first means that a source without explicit precision leaves this object on
    // its default too.
    CalcValues()->Precision = false;
    if (S->CalcValues()->Precision) SetPrecision(S->FPrecision);
    FQuickClose = S->FQuickClose;
    TcxCustomPopupEditProperties::Assign(Source);
}

// Accepts a number only if it is 0 or its size fits a double, the type of the edit value. A text
// like 1E400 is refused even if Extended could hold it. Number is 0 on failure.
bool TcxCustomCalcEditProperties::TextToNumber(const AnsiString& Text, Extended& Number) {
    Extended V = 0;
    if (TextToFloat(Text, V)) {
        const Extended A = std::fabs(V);
        if (V == 0 || (A >= 5.0e-324L && A <= 1.7e+308L)) {
            Number = V;
            return true;
        }
    }
    Number = 0;
    return false;
}

bool TcxCustomCalcEditProperties::IsEditValueValid(Variant& EditValue, bool) {
    if (VarIsNull(EditValue) || VarIsNumeric(EditValue)) return true;
    if (VarIsStr(EditValue)) {
        const AnsiString S = EditValue.AsString();
        Extended V;
        return S.empty() || TextToFloat(S, V);
    }
    return false;
}

void TcxCustomCalcEditProperties::PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool) {
    if (VarIsNull(EditValue) || (VarIsStr(EditValue) && EditValue.AsString().empty())) {
        DisplayValue = Variant(AnsiString());
        return;
    }
    Extended V = 0;
    try {
        V = EditValue.AsDouble();
    } catch (const std::exception&) {
        // A value that reads as no number shows as none.
        DisplayValue = Variant(AnsiString());
        return;
    }
    // Uses the same general format as the calculator, so text from an edit value and text from a
    // calculation look alike.
    DisplayValue = Variant(FloatToStrF(V, ffGeneral, GetPrecision(), 0));
}

void TcxCustomCalcEditProperties::ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText,
                                                       bool& Error, TObject* AEdit) {
    // The error text is turned into an empty value before the inherited check sees it.
    if (VarIsStr(DisplayValue) && DisplayValue.AsString() == LoadLibraryResourceString(&scxSCalcError))
        DisplayValue = Variant(AnsiString());
    TcxCustomPopupEditProperties::ValidateDisplayValue(DisplayValue, ErrorText, Error, AEdit);
}

int TcxCustomCalcEditProperties::GetEditValueSource(bool Focused) {
    if (Focused) return 0;
    TcxCustomEditDefaultValuesProvider* D = GetDefaultValuesProvider();
    return D && D->HasDisplayFormat(true) ? 1 : 0;
}

void TcxCalcEditProperties::Published(TPublisher& P) {
    using T = TcxCalcEditProperties;
    PublishTextEditProperties(
        P, tpAlignment | tpAutoSelect | tpButtonGlyph | tpImmediatePost | tpUseLeftAlignment | tpPopupEvents,
        false, [](TPublisher& P) {
            P.Prop("BeepOnError", &T::GetBeepOnError, &T::SetBeepOnError).Default(true);
            // Written to the form only when set explicitly, so a default is not frozen into it.
            P.Prop("Precision", &T::GetPrecision, &T::SetPrecision).Stored(&T::IsPrecisionStored);
            P.Prop("QuickClose", &T::GetQuickClose, &T::SetQuickClose).Default(false);
        });
}

// --- the calc edit

TcxCustomCalcEdit::TcxCustomCalcEdit(TComponent* AOwner)
    : TcxCustomPopupEdit(AOwner, TcxCalcEditProperties::ClassRef()) {
    FCalculator = new TcxPopupCalculator(this);
    FCalculator->OwnerEdit = this;
    // The drop-down takes its size from the edit's font instead of fitting its buttons to an area.
    FCalculator->SetAutoFontSize(false);
    FCalculator->OnHidePopup = TNotifyEvent(this, &TcxCustomCalcEdit::CalculatorHidePopup);
    GetProperties()->SetPopupControl(FCalculator);
    SetValue(0);
}

TcxCustomCalcEdit::~TcxCustomCalcEdit() {
    // Detached before the delete, so that the properties never point to a destroyed control.
    GetProperties()->SetPopupControl(nullptr);
    delete FCalculator;
    FCalculator = nullptr;
}

void TcxCustomCalcEdit::CalculatorHidePopup(TObject*) {
    if (GetPopupWindow()) GetPopupWindow()->ClosePopup(false);
}

void TcxCustomCalcEdit::KeepExtended(Extended V) {
    FExtendedValue = V;
    FHasExtendedValue = true;
}

Extended TcxCustomCalcEdit::GetValue() {
    const Variant& V = GetEditValue();
    if (VarIsNull(V) || (VarIsStr(V) && V.AsString().empty())) return 0;
    // The Extended is returned only while its rounding to double equals the current edit value.
    // Once the value is changed by another route the two differ, and the double is used.
    if (FHasExtendedValue && V.GetVType() == varDouble && V.AsDouble() == static_cast<double>(FExtendedValue))
        return FExtendedValue;
    try {
        return V.AsDouble();
    } catch (const std::exception&) {
        // A text that is no number reads as 0.
        return 0;
    }
}

void TcxCustomCalcEdit::SetValue(Extended Value) {
    // Stored first, so that a read of the value during the assignment below already finds the
    // matching Extended.
    KeepExtended(Value);
    SetInternalEditValue(Variant(static_cast<double>(Value)));
}

void TcxCustomCalcEdit::CreatePopupWindow() {
    TcxCustomPopupEdit::CreatePopupWindow();
    if (GetPopupWindow()) GetPopupWindow()->SetModalMode(false);
}

void TcxCustomCalcEdit::DoInitPopup() {
    TcxCustomPopupEdit::DoInitPopup();
    GetProperties()->SetPopupControl(FCalculator);
}

void TcxCustomCalcEdit::SetupPopupWindowProperties() {
    TcxCustomPopupEdit::SetupPopupWindowProperties();
    // The window may come from before this editor was complete.
    GetPopupWindow()->SetModalMode(false);
    // The order matters: parent and handle come first, then the font, and the size is read last
    // because the font determines it.
    FCalculator->SetParent(GetPopupWindow());
    FCalculator->HandleNeeded();
    FCalculator->GetFont()->Assign(GetStyle()->GetFont());
    FCalculator->SetBounds(0, 0, FCalculator->GetCalculatorWidth(), FCalculator->GetCalculatorHeight());
}

void TcxCustomCalcEdit::PropertiesChanged(TObject* Sender) {
    // A regional-format change reaches the editor through FormatChanged.
    if (Sender && GetProperties()->GetFormatChanging()) return;
    TcxCustomPopupEdit::PropertiesChanged(Sender);
    // Without an inner edit or calculator there is nothing to pass the settings to.
    if (IsInnerEditMissing() || !FCalculator) return;
    TcxCustomCalcEditProperties* P = GetProperties();
    FCalculator->SetBeepOnError(P->GetBeepOnError());
    FCalculator->SetPrecision(P->GetPrecision());
    if (P->GetPopupControl() != FCalculator) {
        // The lock keeps this assignment from announcing a further change of the properties. The
        // former lock state is restored, in case a caller had already set it.
        const bool Locked = P->IsChangeLocked();
        P->SetChangeLock(true);
        ScopeGuard Unlock([P, Locked] { P->SetChangeLock(Locked); });
        P->SetPopupControl(FCalculator);
    }
}

void TcxCustomCalcEdit::PopupWindowClosed(TObject* Sender) {
    // A failed calculation leaves 0 in the edit, and this has to happen before the text is
    // selected or the caret placed behind it.
    if (GetText() == LoadLibraryResourceString(&scxSCalcError)) SetInternalEditValue(Variant(0));
    if (GetProperties()->GetAutoSelect())
        SelectAll();
    else
        SetSelStart(static_cast<int>(GetText().size()));
    TcxCustomPopupEdit::PopupWindowClosed(Sender);
}

void TcxCustomCalcEdit::DoEnter() {
    // GetEditValueSource answers differently with and without focus, so the text is rebuilt on
    // entry.
    SynchronizeDisplayValue();
    TcxCustomPopupEdit::DoEnter();
}

void TcxCustomCalcEdit::DoExit() {
    TcxCustomPopupEdit::DoExit();
    if (GetDataBinding()) GetDataBinding()->NotifyEditDataChanged();
}

// Pasting goes through the calculator: it replaces the whole text rather than the selection, drops
// the currency text, and turns text that is no number into 0.
void TcxCustomCalcEdit::PasteFromClipboard() {
    if (DoEditing()) FCalculator->PasteDisplay();
}

void TcxCustomCalcEdit::KeyPress(char& Key) {
    // Both keys give the current decimal separator, whatever the regional setting.
    if (Key == ',' || Key == '.') Key = DecimalSeparator;
    // The cast matters where char is signed, as characters above 127 would be negative and pass as
    // control characters. Real control characters such as backspace go on to the base class.
    if (static_cast<unsigned char>(Key) >= 32 && !IsValidChar(Key)) {
        if (GetProperties()->GetBeepOnError()) MessageBeep(0);
        Key = 0;
        return;
    }
    TcxCustomPopupEdit::KeyPress(Key);
}

// Tries the key on a copy of the text and accepts it if the result is a number. With 125 and the 2
// selected, typing 7 tests 175; a minus typed after 12 tests 12- and is refused.
bool TcxCustomCalcEdit::IsValidChar(char Key) {
    const bool Allowed = Key == '+' || Key == '-' || (Key >= '0' && Key <= '9') || Key == 'E' || Key == 'e' ||
                         Key == DecimalSeparator;
    if (!Allowed) return false;
    AnsiString Text = GetText();
    int Start = std::clamp(GetSelStart(), 0, static_cast<int>(Text.size()));
    const int Length = std::clamp(GetSelLength(), 0, static_cast<int>(Text.size()) - Start);
    Text.erase(static_cast<std::size_t>(Start), static_cast<std::size_t>(Length));
    // A lone minus is no number yet, but it must be allowed to begin a negative one.
    if (Key == '-' && Text.empty()) return true;
    Text.insert(static_cast<std::size_t>(Start), 1, Key);
    Extended V;
    return TcxCustomCalcEditProperties::TextToNumber(Text, V);
}

// Empty text and text that is no number both become Null, not 0. A number is stored as a double,
// with its Extended kept for GetValue.
void TcxCustomCalcEdit::ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool) {
    const AnsiString S = Trim(VarToStr(DisplayValue));
    Extended V;
    if (S.empty() || !TextToFloat(S, V)) {
        AEditValue = Null();
    } else {
        KeepExtended(V);
        AEditValue = Variant(static_cast<double>(V));
    }
}

void TcxCalcEdit::Published(TPublisher& P) {
    PublishEditor(P, [](TPublisher& Q) {
        Q.Prop("Properties", &TcxCalcEdit::GetCalcProperties, &TcxCalcEdit::SetCalcProperties);
    });
}
