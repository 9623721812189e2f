#include "platform/vcl/StdCtrls.h"

#include "platform/rtl/StrUtils.h"
#include "platform/win/Gdi.h"
#include "platform/os/Sound.h"
#include "platform/win/Windows.h"

#include <algorithm>

// ------------------------------------------------------------------ label
TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    FControlStyle = TControlStyle{csOpaque, csReplicatable, csClickEvents, csSetCaption, csDoubleClicks};
    FWidth = 65;
    FHeight = 17;
    FAutoSize = true;
}

void TCustomLabel::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout Value) {
    FLayout = Value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
    FWordWrap = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
    FShowAccelChar = Value;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
    FFocusControl = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetAutoSize(bool Value) {
    TGraphicControl::SetAutoSize(Value);
    AdjustBounds();
}

void TCustomLabel::DoDrawText(TRect& Rect, UINT Flags) {
    AnsiString Text = GetCaption();
    if ((Flags & DT_CALCRECT) && (Text.empty() || (FShowAccelChar && Text == "&"))) Text += " ";
    if (!FShowAccelChar) Flags |= DT_NOPREFIX;
    Flags = DrawTextBiDiModeFlags(Flags);
    FCanvas->SetFont(FFont);
    if (!GetEnabled()) FCanvas->GetFont()->SetColor(clGrayText);
    HDC DC = FCanvas->GetHandle();
    SetBkMode(DC, TRANSPARENT);
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &Rect, Flags);
}

void TCustomLabel::AdjustBounds() {
    if (IsLoading() || !FAutoSize) return;
    // Measure on a screen context.
    HDC DC = GetDC(nullptr);
    HDC Old = nullptr;
    (void)Old;
    TRect R{0, 0, FWidth, 0};
    AnsiString Text = GetCaption();
    if (Text.empty()) Text = " ";
    HGDIOBJ OldFont = SelectObject(DC, FFont->GetHandle());
    UINT Flags =
        DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | (FShowAccelChar ? 0 : DT_NOPREFIX);
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, Flags);
    SelectObject(DC, OldFont);
    ReleaseDC(nullptr, DC);
    int X = FLeft;
    if (FAlignment == taRightJustify) X += FWidth - R.Right;
    SetBounds(X, FTop, R.Right, R.Bottom);
}

void TCustomLabel::Paint() {
    static const UINT Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TRect R = GetClientRect();
    if (!GetTransparent()) {
        FCanvas->GetBrush()->SetColor(FColor);
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->FillRect(R);
    }
    FCanvas->GetBrush()->SetStyle(bsClear);
    UINT Flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | Alignments[FAlignment];
    if (FLayout != tlTop) {
        TRect Calc = R;
        DoDrawText(Calc, Flags | DT_CALCRECT);
        int H = Calc.Bottom - Calc.Top;
        int Offset = FLayout == tlBottom ? (R.Bottom - R.Top) - H : ((R.Bottom - R.Top) - H) / 2;
        R.Top += Offset;
    }
    DoDrawText(R, Flags);
}

void TCustomLabel::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        TGraphicControl::Dispatch(M);
        AdjustBounds();
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        // The accelerator of the caption moves the focus to FocusControl.
        if (FFocusControl && GetEnabled() && FShowAccelChar) {
            AnsiString T = GetCaption();
            for (std::size_t I = 0; I + 1 < T.size(); ++I)
                if (T[I] == '&' && T[I + 1] != '&' &&
                    std::toupper(static_cast<unsigned char>(T[I + 1])) ==
                        std::toupper(static_cast<int>(M.WParam & 0xFF))) {
                    if (FFocusControl->CanFocus()) {
                        FFocusControl->SetFocus();
                        M.Result = 1;
                    }
                    return;
                }
        }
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

void TCustomStaticText::Dispatch(TMessage& M) {
    if (M.Msg == CM_TEXTCHANGED || M.Msg == CM_FONTCHANGED) {
        TCustomControl::Dispatch(M);
        Invalidate();
        return;
    }
    TCustomControl::Dispatch(M);
}

void TCustomStaticText::Paint() {
    static const UINT Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    if (FBorderStyle != sbsNone) {
        UINT Edge = FBorderStyle == sbsSunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER;
        DrawEdge(FCanvas->GetHandle(), &R, Edge, BF_RECT | BF_ADJUST);
    }
    FCanvas->SetFont(FFont);
    FCanvas->GetBrush()->SetStyle(bsClear);
    AnsiString Text = GetCaption();
    HDC DC = FCanvas->GetHandle();
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R,
              DrawTextBiDiModeFlags(DT_EXPANDTABS | Alignments[FAlignment]));
    TCustomControl::Paint();
}

// ------------------------------------------------------------------ buttons
TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents};
    SetTabStop(true);
    FColor = clBtnFace;
    FBrush->SetColor(clBtnFace);
}

void TButtonControl::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE) {
        FPressed = true;
        Invalidate();
    }
}

void TButtonControl::KeyUp(Word& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    if (Key == VK_SPACE && FPressed) {
        FPressed = false;
        Invalidate();
        Click();
    }
}

void TButtonControl::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (CanFocus() && !Focused()) SetFocus();
        FPressed = true;
        Invalidate();
        break;
    case WM_LBUTTONUP:
        FPressed = false;
        Invalidate();
        break;
    case BM_CLICK:
        Click();
        return;
    case BM_GETCHECK:
        M.Result = GetChecked() ? BST_CHECKED : BST_UNCHECKED;
        return;
    case BM_SETCHECK:
        SetChecked(M.WParam == BST_CHECKED);
        return;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_FOCUSCHANGED:
        Invalidate();
        break;
    }
    TCustomControl::Dispatch(M);
}

void TButtonControl::DrawCaption(const TRect& R, UINT Flags) {
    AnsiString Text = GetCaption();
    FCanvas->SetFont(FFont);
    if (!GetEnabled()) FCanvas->GetFont()->SetColor(clGrayText);
    FCanvas->GetBrush()->SetStyle(bsClear);
    TRect T = R;
    DrawTextA(FCanvas->GetHandle(), Text.c_str(), static_cast<int>(Text.size()), &T,
              DrawTextBiDiModeFlags(Flags));
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    FWidth = 75;
    FHeight = 25;
}

void TButton::SetDefault(bool Value) {
    FDefault = Value;
    Invalidate();
}

void TButton::Click() {
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::Dispatch(TMessage& M) {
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
    if (FDefault || Focused()) {
        FCanvas->GetBrush()->SetColor(clWindowFrame);
        FCanvas->FrameRect(R);
        R.Left += 1, R.Top += 1, R.Right -= 1, R.Bottom -= 1;
    }
    DrawFrameControl(DC, &R, DFC_BUTTON, DFCS_BUTTONPUSH | (FPressed ? DFCS_PUSHED : 0));
    if (FPressed) R.Left += 1, R.Top += 1, R.Right += 1, R.Bottom += 1;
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

void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value) return;
    FState = Value;
    Invalidate();
    if (!FClicksDisabled) TButtonControl::Click();
}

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

void TCustomCheckBox::Click() {
    Toggle();
}

void TCustomCheckBox::Paint() {
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetColor(FColor);
    FCanvas->FillRect(R);
    int Box = 13;
    TRect B{0, (R.Bottom - Box) / 2, Box, (R.Bottom - Box) / 2 + Box};
    UINT State = DFCS_BUTTONCHECK;
    if (FState == cbChecked) State |= DFCS_CHECKED;
    if (FState == cbGrayed) State |= DFCS_CHECKED | DFCS_INACTIVE;
    if (!GetEnabled()) State |= DFCS_INACTIVE;
    DrawFrameControl(FCanvas->GetHandle(), &B, DFC_BUTTON, State);
    TRect T{Box + 4, 0, R.Right, R.Bottom};
    DrawCaption(T, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (Focused()) {
        TRect F = T;
        F.Left -= 1;
        FCanvas->DrawFocusRect(F);
    }
    TButtonControl::Paint();
}

// ------------------------------------------------------------------ edit
TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetTabStop(true);
    FWidth = 121;
    FHeight = 21;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    FParentColor = false;
    SetCursor(crIBeam);
}

void TCustomEdit::WMGetDlgCode(TMessage& M) {
    M.Result = DLGC_WANTCHARS | DLGC_WANTARROWS;
}

void TCustomEdit::SetSelStart(Integer Value) {
    Integer Len = static_cast<Integer>(GetText().size());
    FSelStart = std::clamp(Value, 0, Len);
    FSelLength = 0;
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::SetSelLength(Integer Value) {
    Integer Len = static_cast<Integer>(GetText().size());
    FSelLength = std::clamp(Value, -FSelStart, Len - FSelStart);
    UpdateCaret();
    Invalidate();
}

AnsiString TCustomEdit::GetSelText() {
    AnsiString T = GetText();
    Integer A = std::min(FSelStart, FSelStart + FSelLength), B = std::max(FSelStart, FSelStart + FSelLength);
    A = std::clamp(A, 0, static_cast<Integer>(T.size()));
    B = std::clamp(B, 0, static_cast<Integer>(T.size()));
    return T.substr(static_cast<std::size_t>(A), static_cast<std::size_t>(B - A));
}

void TCustomEdit::SetSelText(const AnsiString& Value) {
    ReplaceSelection(Value, false);
}

void TCustomEdit::SelectAll() {
    FSelStart = 0;
    FSelLength = static_cast<Integer>(GetText().size());
    Invalidate();
}

void TCustomEdit::SetPasswordChar(char Value) {
    FPasswordChar = Value;
    Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
    FCharCase = Value;
    if (Value == ecUpperCase) SetText(UpperCase(GetText()));
    if (Value == ecLowerCase) SetText(LowerCase(GetText()));
}

void TCustomEdit::Undo() {
    if (!FCanUndo) return;
    AnsiString Current = GetText();
    AnsiString Previous = FUndoText;
    FUndoText = Current;
    SetText(Previous);
    FSelStart = static_cast<Integer>(Previous.size());
    FSelLength = 0;
}

void TCustomEdit::ReplaceSelection(const AnsiString& S, bool User) {
    AnsiString T = GetText();
    Integer A = std::clamp(std::min(FSelStart, FSelStart + FSelLength), 0, static_cast<Integer>(T.size()));
    Integer B = std::clamp(std::max(FSelStart, FSelStart + FSelLength), 0, static_cast<Integer>(T.size()));
    AnsiString Insert = S;
    if (FCharCase == ecUpperCase) Insert = UpperCase(Insert);
    if (FCharCase == ecLowerCase) Insert = LowerCase(Insert);
    if (FMaxLength > 0) {
        Integer Room = FMaxLength - (static_cast<Integer>(T.size()) - (B - A));
        if (Room < 0) Room = 0;
        if (static_cast<Integer>(Insert.size()) > Room) {
            Insert.resize(static_cast<std::size_t>(Room));
            if (User) MessageBeep(0);
        }
    }
    FUndoText = T;
    FCanUndo = true;
    AnsiString NewText =
        T.substr(0, static_cast<std::size_t>(A)) + Insert + T.substr(static_cast<std::size_t>(B));
    FSelStart = A + static_cast<Integer>(Insert.size());
    FSelLength = 0;
    if (NewText != T) {
        FModified = true;
        TControl::SetText(NewText);
    }
    UpdateCaret();
}

void TCustomEdit::CMTextChanged(TMessage& M) {
    TCustomControl::CMTextChanged(M);
    Integer Len = static_cast<Integer>(GetText().size());
    if (FSelStart > Len) FSelStart = Len;
    if (FSelStart + FSelLength > Len) FSelLength = Len - FSelStart;
    Change();
}

void TCustomEdit::Change() {
    if (OnChange) OnChange(this);
}

int TCustomEdit::XFromChar(Integer Index) {
    AnsiString T = GetText();
    if (FPasswordChar) T.assign(T.size(), FPasswordChar);
    Index = std::clamp(Index, 0, static_cast<Integer>(T.size()));
    FCanvas->SetFont(FFont);
    return FLeftMargin + 1 + FCanvas->TextWidth(T.substr(0, static_cast<std::size_t>(Index))) - FScrollX;
}

Integer TCustomEdit::CharFromX(int X) {
    AnsiString T = GetText();
    Integer Best = 0;
    int BestD = 1 << 30;
    for (Integer I = 0; I <= static_cast<Integer>(T.size()); ++I) {
        int D = std::abs(XFromChar(I) - X);
        if (D < BestD) {
            BestD = D;
            Best = I;
        }
    }
    return Best;
}

void TCustomEdit::UpdateCaret() {
    if (!HandleAllocated() || !Focused()) return;
    SetCaretPos(XFromChar(FSelStart + FSelLength), 2);
}

void TCustomEdit::Paint() {
    TRect R = GetClientRect();
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(GetEnabled() ? FColor : clBtnFace);
    FCanvas->FillRect(R);
    DrawEdge(FCanvas->GetHandle(), &R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    AnsiString T = GetText();
    if (FPasswordChar) T.assign(T.size(), FPasswordChar);
    FCanvas->SetFont(FFont);
    if (!GetEnabled()) FCanvas->GetFont()->SetColor(clGrayText);
    FCanvas->GetBrush()->SetStyle(bsClear);
    int Y = R.Top + 1;
    FCanvas->TextRect(R, XFromChar(0), Y, T);
    Integer A = std::min(FSelStart, FSelStart + FSelLength), B = std::max(FSelStart, FSelStart + FSelLength);
    if (B > A && Focused()) {
        TRect S{XFromChar(A), Y, XFromChar(B), Y + FCanvas->TextHeight("Wg")};
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(clHighlight);
        FCanvas->GetFont()->SetColor(clHighlightText);
        FCanvas->TextRect(S, S.Left, Y,
                          T.substr(static_cast<std::size_t>(A), static_cast<std::size_t>(B - A)));
    }
    TCustomControl::Paint();
}

void TCustomEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == 0) return;
    Integer Len = static_cast<Integer>(GetText().size());
    Integer Caret = FSelStart + FSelLength;
    auto MoveTo = [&](Integer NewCaret) {
        NewCaret = std::clamp(NewCaret, 0, Len);
        if (Shift.Contains(ssShift))
            FSelLength = NewCaret - FSelStart;
        else {
            FSelStart = NewCaret;
            FSelLength = 0;
        }
        UpdateCaret();
        Invalidate();
    };
    switch (Key) {
    case VK_LEFT:
        MoveTo(Caret - 1);
        break;
    case VK_RIGHT:
        MoveTo(Caret + 1);
        break;
    case VK_HOME:
        MoveTo(0);
        break;
    case VK_END:
        MoveTo(Len);
        break;
    case VK_DELETE:
        if (FReadOnly) break;
        if (FSelLength == 0) FSelLength = Caret < Len ? 1 : 0;
        ReplaceSelection("", true);
        break;
    default:
        break;
    }
}

void TCustomEdit::KeyPress(char& Key) {
    TCustomControl::KeyPress(Key);
    if (Key == 0 || FReadOnly) return;
    if (Key == '\b') {
        if (FSelLength == 0 && FSelStart > 0) {
            FSelStart -= 1;
            FSelLength = 1;
        }
        ReplaceSelection("", true);
        return;
    }
    if (static_cast<unsigned char>(Key) < 32) return;
    ReplaceSelection(AnsiString(1, Key), true);
}

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !Focused()) SetFocus();
    if (Button == mbLeft) {
        Integer I = CharFromX(X);
        if (Shift.Contains(ssShift))
            FSelLength = I - FSelStart;
        else {
            FSelStart = I;
            FSelLength = 0;
        }
        UpdateCaret();
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case WM_SETFOCUS:
        TCustomControl::Dispatch(M);
        CreateCaret(FHandle, nullptr, 1, std::max(1, FCanvas->TextHeight("Wg")));
        ShowCaret(FHandle);
        UpdateCaret();
        Invalidate();
        return;
    case WM_KILLFOCUS:
        DestroyCaret();
        Invalidate();
        TCustomControl::Dispatch(M);
        return;
    case EM_GETSEL: {
        Integer A = std::min(FSelStart, FSelStart + FSelLength),
                B = std::max(FSelStart, FSelStart + FSelLength);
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
            if (B < 0 || B > Len) B = Len;
            A = std::min(A, Len);
            FSelStart = A;
            FSelLength = B - A;
        }
        UpdateCaret();
        Invalidate();
        return;
    }
    case EM_REPLACESEL:
        ReplaceSelection(M.LParam ? reinterpret_cast<const char*>(M.LParam) : "", false);
        return;
    case EM_SETREADONLY:
        FReadOnly = M.WParam != 0;
        M.Result = 1;
        return;
    case EM_GETMODIFY:
        M.Result = FModified;
        return;
    case EM_SETMODIFY:
        FModified = M.WParam != 0;
        return;
    case EM_LIMITTEXT:
        FMaxLength = static_cast<Integer>(M.WParam);
        return;
    case EM_CANUNDO:
        M.Result = FCanUndo;
        return;
    case EM_UNDO:
        Undo();
        M.Result = 1;
        return;
    case EM_SETPASSWORDCHAR:
        SetPasswordChar(static_cast<char>(M.WParam));
        return;
    case EM_SETMARGINS:
        if (M.WParam & EC_LEFTMARGIN) FLeftMargin = LOWORD(M.LParam);
        if (M.WParam & EC_RIGHTMARGIN) FRightMargin = HIWORD(M.LParam);
        Invalidate();
        return;
    case EM_GETMARGINS:
        M.Result = MAKELPARAM(static_cast<WORD>(FLeftMargin), static_cast<WORD>(FRightMargin));
        return;
    case EM_POSFROMCHAR: {
        Integer Len = static_cast<Integer>(GetText().size());
        Integer I = static_cast<Integer>(M.WParam);
        if (I < 0 || I > Len) {
            M.Result = -1;
            return;
        }
        M.Result = MAKELPARAM(static_cast<WORD>(XFromChar(I)), 1);
        return;
    }
    case EM_CHARFROMPOS:
        M.Result = CharFromX(GET_X_LPARAM(M.LParam));
        return;
    }
    TCustomControl::Dispatch(M);
}

// ------------------------------------------------------------------ list box
TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomControl(AOwner), FItems(new TStringList) {
    FControlStyle = TControlStyle{csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents, csOpaque};
    FItems->SetOnChange(TNotifyEvent(this, &TCustomListBox::ItemsChanged));
    SetTabStop(true);
    FWidth = 121;
    FHeight = 97;
    FColor = clWindow;
    FBrush->SetColor(clWindow);
    FParentColor = false;
}

TCustomListBox::~TCustomListBox() {
    delete FItems;
}

void TCustomListBox::ItemsChanged(TObject*) {
    FSelectedFlags.resize(static_cast<std::size_t>(FItems->GetCount()), false);
    if (FItemIndex >= GetCount()) FItemIndex = -1;
    Invalidate();
}

Integer TCustomListBox::GetCount() const {
    return FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw ? FVirtualCount : FItems->GetCount();
}

void TCustomListBox::SetCount(Integer Value) {
    FVirtualCount = std::max(0, Value);
    FSelectedFlags.resize(static_cast<std::size_t>(FVirtualCount), false);
    Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    FStyle = Value;
    Invalidate();
}

void TCustomListBox::SetSorted(bool Value) {
    FSorted = Value;
    FItems->SetSorted(Value);
}

void TCustomListBox::SetItemHeight(Integer Value) {
    if (Value <= 0) return;
    FItemHeight = Value;
    Invalidate();
}

void TCustomListBox::Clear() {
    FItems->Clear();
    FVirtualCount = 0;
    FItemIndex = -1;
    FTopIndex = 0;
}

Integer TCustomListBox::VisibleCount() {
    return std::max(1, GetClientHeight() / FItemHeight);
}

void TCustomListBox::SetItemIndex(Integer Value) {
    if (Value < -1 || Value >= GetCount()) Value = -1;
    if (FItemIndex == Value) return;
    FItemIndex = Value;
    if (!FMultiSelect) {
        std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
        if (Value >= 0 && static_cast<std::size_t>(Value) < FSelectedFlags.size())
            FSelectedFlags[Value] = true;
    }
    if (Value >= 0) {
        if (Value < FTopIndex)
            SetTopIndex(Value);
        else if (Value >= FTopIndex + VisibleCount())
            SetTopIndex(Value - VisibleCount() + 1);
    }
    Invalidate();
}

void TCustomListBox::SetTopIndex(Integer Value) {
    Value = std::clamp(Value, 0, std::max(0, GetCount() - 1));
    if (FTopIndex == Value) return;
    FTopIndex = Value;
    Invalidate();
}

bool TCustomListBox::GetSelected(Integer Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FSelectedFlags.size())
        throw EListError("List index out of bounds (%d)", {Index});
    return FSelectedFlags[static_cast<std::size_t>(Index)];
}

void TCustomListBox::SetSelected(Integer Index, bool Value) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= FSelectedFlags.size())
        throw EListError("List index out of bounds (%d)", {Index});
    if (!FMultiSelect) {
        SetItemIndex(Value ? Index : (FItemIndex == Index ? -1 : FItemIndex));
        return;
    }
    FSelectedFlags[static_cast<std::size_t>(Index)] = Value;
    Invalidate();
}

Integer TCustomListBox::GetSelCount() const {
    if (!FMultiSelect) return -1;
    return static_cast<Integer>(std::count(FSelectedFlags.begin(), FSelectedFlags.end(), true));
}

Integer TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
    TRect R = GetClientRect();
    if (Pos.x < R.Left || Pos.x >= R.Right || Pos.y < R.Top || Pos.y >= R.Bottom) return -1;
    Integer Index = FTopIndex + Pos.y / FItemHeight;
    if (Index >= GetCount()) return Existing ? -1 : GetCount();
    return Index;
}

TRect TCustomListBox::ItemRect(Integer Index) {
    Integer Row = Index - FTopIndex;
    TRect R = GetClientRect();
    if (Index < 0 || Index > GetCount()) return TRect{0, 0, 0, 0};
    return TRect{0, Row * FItemHeight, R.Right, (Row + 1) * FItemHeight};
}

void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
    if (OnDrawItem && FStyle != lbStandard && FStyle != lbVirtual) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    FCanvas->FillRect(Rect);
    if (Index < FItems->GetCount()) FCanvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Get(Index));
}

void TCustomListBox::Paint() {
    TRect R = GetClientRect();
    Integer Count = GetCount();
    Integer Last = std::min(Count, FTopIndex + (R.Bottom + FItemHeight - 1) / FItemHeight);
    for (Integer I = FTopIndex; I < Last; ++I) {
        TRect IR = ItemRect(I);
        if (!RectVisible(FCanvas->GetHandle(), &IR)) continue;
        TOwnerDrawState State;
        bool Sel = static_cast<std::size_t>(I) < FSelectedFlags.size() &&
                   FSelectedFlags[static_cast<std::size_t>(I)];
        if (Sel) State.Include(odSelected);
        if (I == FItemIndex && Focused()) State.Include(odFocused);
        if (!GetEnabled()) State.Include(odDisabled);
        FCanvas->SetFont(FFont);
        FCanvas->GetBrush()->SetStyle(bsSolid);
        FCanvas->GetBrush()->SetColor(Sel ? clHighlight : FColor);
        if (Sel) FCanvas->GetFont()->SetColor(clHighlightText);
        DrawItem(I, IR, State);
        if (State.Contains(odFocused)) FCanvas->DrawFocusRect(IR);
    }
    Integer Used = (Last - FTopIndex) * FItemHeight;
    if (Used < R.Bottom) {
        FCanvas->GetBrush()->SetColor(FColor);
        FCanvas->FillRect(TRect{0, Used, R.Right, R.Bottom});
    }
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus() && !Focused()) SetFocus();
    if (Button == mbLeft) {
        Integer I = ItemAtPos(TPoint{X, Y}, true);
        if (I >= 0) {
            if (FMultiSelect && Shift.Contains(ssCtrl))
                SetSelected(I, !GetSelected(I));
            else if (FMultiSelect) {
                std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), false);
                FSelectedFlags[static_cast<std::size_t>(I)] = true;
            }
            FItemIndex = -2; // force the notification below
            SetItemIndex(I);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::WMGetDlgCode(TMessage& M) {
    M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void TCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    Integer I = FItemIndex;
    switch (Key) {
    case VK_UP:
        I = std::max(0, I - 1);
        break;
    case VK_DOWN:
        I = std::min(GetCount() - 1, I + 1);
        break;
    case VK_HOME:
        I = 0;
        break;
    case VK_END:
        I = GetCount() - 1;
        break;
    case VK_PRIOR:
        I = std::max(0, I - VisibleCount());
        break;
    case VK_NEXT:
        I = std::min(GetCount() - 1, I + VisibleCount());
        break;
    default:
        return;
    }
    if (I != FItemIndex && I >= 0) {
        SetItemIndex(I);
        Click();
    }
}

void TCustomListBox::Dispatch(TMessage& M) {
    switch (M.Msg) {
    case LB_ADDSTRING:
        M.Result = FItems->Add(M.LParam ? reinterpret_cast<const char*>(M.LParam) : "");
        return;
    case LB_INSERTSTRING: {
        Integer I = static_cast<Integer>(static_cast<INT_PTR>(M.WParam));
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
        M.Result = FItems->GetCount();
        return;
    }
    case LB_RESETCONTENT:
        Clear();
        return;
    case LB_GETCOUNT:
        M.Result = GetCount();
        return;
    case LB_SETCURSEL:
        SetItemIndex(static_cast<Integer>(static_cast<INT_PTR>(M.WParam)));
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
        SetItemIndex(static_cast<Integer>(M.WParam));
        return;
    case LB_GETCARETINDEX:
        M.Result = FItemIndex;
        return;
    case LB_SETITEMHEIGHT:
        SetItemHeight(static_cast<Integer>(LOWORD(M.LParam)));
        return;
    case LB_GETITEMHEIGHT:
        M.Result = FItemHeight;
        return;
    case LB_SETHORIZONTALEXTENT:
        FHorizontalExtent = static_cast<Integer>(M.WParam);
        return;
    case LB_GETHORIZONTALEXTENT:
        M.Result = FHorizontalExtent;
        return;
    case LB_SETCOUNT:
        SetCount(static_cast<Integer>(M.WParam));
        return;
    case LB_SETSEL: {
        Integer I = static_cast<Integer>(M.LParam);
        if (I == -1) {
            std::fill(FSelectedFlags.begin(), FSelectedFlags.end(), M.WParam != 0);
            Invalidate();
        } else if (I >= 0 && I < GetCount())
            SetSelected(I, M.WParam != 0);
        return;
    }
    case LB_GETSEL: {
        Integer I = static_cast<Integer>(M.WParam);
        M.Result = I >= 0 && static_cast<std::size_t>(I) < FSelectedFlags.size() && FSelectedFlags[I];
        return;
    }
    case LB_SELITEMRANGEEX: {
        Integer A = static_cast<Integer>(M.WParam), B = static_cast<Integer>(M.LParam);
        bool On = A <= B;
        for (Integer I = std::min(A, B); I <= std::max(A, B); ++I)
            if (I >= 0 && static_cast<std::size_t>(I) < FSelectedFlags.size()) FSelectedFlags[I] = On;
        Invalidate();
        return;
    }
    }
    TCustomControl::Dispatch(M);
}
