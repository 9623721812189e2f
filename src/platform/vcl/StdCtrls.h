// Standard controls drawn by the layer in the classic look: labels, static
// text, push buttons, check boxes, radio buttons, the edit and the memo,
// the scroll bar and the list box. The window messages they answer are in
// StdCtrlsMessages.h.
#pragma once

#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScrollTypes.h"
#include "platform/vcl/StdCtrlsMessages.h"

#include <optional>
#include <utility>
#include <vector>

class TEditChars;
struct TCarriedChar;

enum TTextLayout { tlTop, tlCenter, tlBottom };
K_ENUM_INFO(TTextLayout, tlTop, tlCenter, tlBottom)

// ------------------------------------------------------------------ labels
class TCustomLabel : public TGraphicControl {
    K_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* AOwner = nullptr);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TTextLayout GetLayout() const { return FLayout; }
    void SetLayout(TTextLayout Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool GetTransparent() const { return !FControlStyle.Contains(csOpaque); }
    void SetTransparent(bool Value);
    bool GetShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    TWinControl* GetFocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* Value);
    void SetAutoSize(bool Value) override;

protected:
    void Paint() override;
    void Dispatch(TMessage& M) override;
    void CMTextChanged(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    // The accelerator of the caption moves the focus to FocusControl.
    void CMDialogChar(TMessage& M);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Draws (or with DT_CALCRECT measures) the caption into Rect.
    void DoDrawText(TRect& Rect, UINT Flags);
    void AdjustBounds();

private:
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
    K_CLASS(TLabel, TCustomLabel)
public:
    using TCustomLabel::TCustomLabel;
};

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

class TCustomStaticText : public TCustomControl {
    K_CLASS(TCustomStaticText, TCustomControl)
public:
    explicit TCustomStaticText(TComponent* AOwner = nullptr);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TStaticBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TStaticBorderStyle Value);

protected:
    void Paint() override;
    void CMTextChanged(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;

private:
    TAlignment FAlignment = taLeftJustify;
    TStaticBorderStyle FBorderStyle = sbsNone;
};

class TStaticText : public TCustomStaticText {
    K_CLASS(TStaticText, TCustomStaticText)
public:
    using TCustomStaticText::TCustomStaticText;
};

// ------------------------------------------------------------------ buttons
// Where a button's glyph sits against its caption.
enum TButtonLayout : Byte { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
K_ENUM_INFO(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)

class TButtonControl : public TCustomControl {
    K_CLASS(TButtonControl, TCustomControl)
public:
    explicit TButtonControl(TComponent* AOwner = nullptr);
    virtual bool GetChecked() const { return false; }
    virtual void SetChecked(bool) {}

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& M) override;
    void WMLButtonDown(TMessage& M) override;
    void WMLButtonDblClk(TMessage& M) override;
    void WMLButtonUp(TMessage& M) override;
    void CMTextChanged(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void CMFocusChanged(TMessage& M) override;
    void BMClick(TMessage& M);
    void CNCommand(TMessage& M);
    void BMGetState(TMessage& M);
    void BMSetState(TMessage& M);
    void BMGetCheck(TMessage& M);
    virtual void BMSetCheck(TMessage& M);
    // With the BS_OWNERDRAW style the parent draws (DrawOwnerDrawn).
    void PaintWindow(HDC DC) override;
    void DrawCaption(const TRect& R, UINT Flags);
    // A click of the user (mouse, Space, BM_CLICK, accelerator) is told to
    // the parent window as WM_COMMAND with BN_CLICKED, which comes back as
    // CN_COMMAND and runs ButtonClicked: a descendant can stop it there.
    void NotifyClicked(WORD Code = BN_CLICKED);
    // What BN_CLICKED does: Click here.
    virtual void ButtonClicked() { Click(); }
    // The owner-draw protocol: sends WM_DRAWITEM for the button to the
    // parent window; false when the style is not BS_OWNERDRAW.
    bool DrawOwnerDrawn(HDC DC);
    bool FPressed = false;
    bool FClicksDisabled = false;

private:
    // The left button down: the focus to the button, drawn pressed.
    void Press();
};

class TButton : public TButtonControl {
    K_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* AOwner = nullptr);
    // Sets the form's ModalResult to the button's, then runs OnClick.
    void Click() override;
    bool GetDefault() const { return FDefault; }
    void SetDefault(bool Value);
    bool GetCancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult GetModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }
    // The multi-line style: the caption wraps at word breaks.
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void CMDialogKey(TMessage& M) override;

private:
    bool FWordWrap = false;
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = 0;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
K_ENUM_INFO(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)

class TCustomCheckBox : public TButtonControl {
    K_CLASS(TCustomCheckBox, TButtonControl)
public:
    explicit TCustomCheckBox(TComponent* AOwner = nullptr);
    bool GetChecked() const override { return FState == cbChecked; }
    void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
    TCheckBoxState GetState() const { return FState; }
    // A change runs OnClick, as a click does.
    void SetState(TCheckBoxState Value);
    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    // The next state: unchecked, checked, grayed (when allowed).
    virtual void Toggle();
    void Click() override;

protected:
    void Paint() override;

private:
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
};

class TCheckBox : public TCustomCheckBox {
    K_CLASS(TCheckBox, TCustomCheckBox)
public:
    using TCustomCheckBox::TCustomCheckBox;
};

// A radio button: checking one unchecks the other radio buttons of the same
// parent. Drawn by the layer, or, with the BS_OWNERDRAW style, by whoever
// answers the WM_DRAWITEM its parent receives (reflected as CN_DRAWITEM).
class TRadioButton : public TButtonControl {
    K_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    bool GetChecked() const override { return FChecked; }
    bool GetCheckedValue() const { return FChecked; }
    // Checking turns the siblings off and runs OnClick; unchecking does
    // neither.
    void SetChecked(bool Value) override;
    // taRightJustify: the caption to the right of the glyph.
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // The glyph's rectangle in client coordinates.
    TRect GlyphRect();

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void WMLButtonDblClk(TMessage& M) override;
    void BMSetCheck(TMessage& M) override;
    void CMDialogChar(TMessage& M) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& M) override;
    void ButtonClicked() override;

private:
    bool FChecked = false;
    TAlignment FAlignment = taRightJustify;
    bool FWordWrap = false;
};

// ------------------------------------------------------------------ edit
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
K_ENUM_INFO(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)

// One line of an edit's layout: a run of the text and the line break that
// ends it (2 for CR LF, 1 for a lone CR or LF, 0 for a wrapped line and the
// last line).
struct TEditLine {
    Integer Start = 0;
    Integer Length = 0;
    Integer BreakLength = 0;
    // Pixels of the line's characters, tabs expanded.
    int Width = 0;
};

// Holding the mouse on an arrow or on the track repeats the step: once at
// the press, again after the delay, then at every interval while the mouse
// stays on the part pressed (on the track: until the thumb reaches it).
constexpr UINT ScrollBarRepeatDelay = 400;
constexpr UINT ScrollBarRepeatInterval = 50;
// The window timer that drives the repeat, on the scrolling control's window.
constexpr UINT_PTR ScrollBarRepeatTimer = 0x5B01;

// The window scroll bars (WS_HSCROLL / WS_VSCROLL) of a control whose
// window layer only reserves their room: drawn here in WM_NCPAINT, and
// clicks on them turned into WM_HSCROLL / WM_VSCROLL to the control itself.
class TWindowScrollBars {
public:
    // True when M was a scroll-bar message and has been handled.
    bool Handle(TWinControl* Control, TMessage& M);

private:
    void Paint(TWinControl* Control);
    void Send(TWinControl* Control, WORD Code, int Pos);
    void StopRepeat(TWinControl* Control);
    int FBar = -1; // SB_HORZ / SB_VERT while the mouse holds a part
    int FPart = 0;
    int FGrab = 0; // where in the thumb the mouse took it
    // The mouse in window coordinates, for the repeat.
    TPoint FMouse{0, 0};
};

// An edit: the text, a caret and a selection, typing, the clipboard and
// the edit messages (EM_*). One line here; TCustomMemo turns on the lines,
// word wrap and scroll bars of the same machinery.
class TCustomEdit : public TCustomControl {
    K_CLASS(TCustomEdit, TCustomControl)
public:
    explicit TCustomEdit(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    void WndProc(TMessage& Message) override;

    Integer GetSelStart() const { return FSelStart; }
    void SetSelStart(Integer Value);
    Integer GetSelLength() const { return FSelLength; }
    void SetSelLength(Integer Value);
    AnsiString GetSelText();
    void SetSelText(const AnsiString& Value);
    void SelectAll();
    void ClearSelection() { SetSelText(""); }
    Integer GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value) { FMaxLength = Value; }
    char GetPasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool GetAutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    // Typed and pasted text goes to the OEM code page and back, so that it
    // holds only characters both pages have.
    bool GetOEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool Value);
    // A box for a file name: pasted characters the code page lacks are
    // carried as the file system's names carry them (see OSNames.h).
    bool GetHoldsFileName() const { return FHoldsFileName; }
    void SetHoldsFileName(bool Value) { FHoldsFileName = Value; }
    bool CanUndo() const { return FCanUndo; }
    void Undo();
    void ClearUndo() { FCanUndo = false; }
    void Clear() { SetText(""); }
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Dispatch(TMessage& M) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void DoEnter() override;
    void WMGetDlgCode(TMessage& M) override;
    void CMTextChanged(TMessage& M) override;
    void CMFontChanged(TMessage& M) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void WMSize(TMessage& M) override;
    // The text set from outside: caret to the start, nothing modified, no undo.
    void WMSetText(TMessage& M);
    void WMCut(TMessage& M);
    void WMCopy(TMessage& M);
    void WMPaste(TMessage& M);
    void WMClear(TMessage& M);
    // WM_UNDO and EM_UNDO.
    void WMUndo(TMessage& M);
    // WM_VSCROLL, WM_HSCROLL and EM_SCROLL.
    void WMScroll(TMessage& M);
    void EMLineScroll(TMessage& M);
    void EMScrollCaret(TMessage& M);
    void EMGetLineCount(TMessage& M);
    void EMGetFirstVisibleLine(TMessage& M);
    void EMLineIndex(TMessage& M);
    void EMLineFromChar(TMessage& M);
    void EMLineLength(TMessage& M);
    void EMGetLine(TMessage& M);
    void EMGetSel(TMessage& M);
    void EMSetSel(TMessage& M);
    void EMReplaceSel(TMessage& M);
    void EMSetReadOnly(TMessage& M);
    void EMGetModify(TMessage& M);
    void EMSetModify(TMessage& M);
    void EMLimitText(TMessage& M);
    void EMGetLimitText(TMessage& M);
    void EMCanUndo(TMessage& M);
    void EMEmptyUndoBuffer(TMessage& M);
    void EMSetPasswordChar(TMessage& M);
    void EMGetPasswordChar(TMessage& M);
    void EMSetMargins(TMessage& M);
    void EMGetMargins(TMessage& M);
    void EMGetRect(TMessage& M);
    void EMPosFromChar(TMessage& M);
    void EMCharFromPos(TMessage& M);
    void CNCommand(TMessage& M);
    virtual void Change();
    // True while the edit changes its own text (typing, pasting, undo), not
    // while text is set from outside.
    bool IsSettingText() const { return FSettingText; }

    // --- layout (lines, positions) shared by the one-line and the
    // multi-line edit
    const std::vector<TEditLine>& GetLayout();
    void InvalidateLayout();
    // Lines wrap at the width (word wrap without a horizontal bar).
    bool WrapsLines() const;
    // Lays out the paragraph starting at P into Out; the start of the next
    // paragraph, -1 after the last.
    Integer LayoutParagraph(const AnsiString& T, Integer P, std::vector<TEditLine>& Out);
    // The text changed at A (OldLength characters became NewLength): lays
    // out anew from the paragraph before the change until the layout is
    // back in step, and moves the lines after it.
    void RelayoutAfterEdit(Integer A, Integer OldLength, Integer NewLength);
    Integer LineCount() { return static_cast<Integer>(GetLayout().size()); }
    // The line holding the character Index (the last line for the end).
    Integer LineFromChar(Integer Index);
    // The first character of Line; -1 past the last line.
    Integer LineIndex(Integer Line);
    int LineHeight();
    // Whole lines that fit the client area (at least 1).
    Integer VisibleLineCount();
    // The client point where the character Index begins.
    TPoint PosFromChar(Integer Index);
    // The character boundary nearest a client point.
    Integer CharFromPos(TPoint P);
    Integer CharFromX(int X) { return CharFromPos(TPoint{X, PosFromChar(0).y}); }
    int XFromChar(Integer Index) { return PosFromChar(Index).x; }
    // Scrolls so that the caret is in view.
    void ScrollCaret();
    // Moves the first visible line (clamped); true when it moved.
    bool SetTopLine(Integer Line);
    void SetScrollX(int X);
    // The window scroll bars follow the lines and the widest line.
    virtual void UpdateScrollBars();
    // Tells the parent window (WM_COMMAND with Code).
    void NotifyParent(WORD Code);

    bool FMultiLine = false;
    bool FWordWrap = false;
    bool FWantReturns = false;
    bool FWantTabs = false;
    TScrollStyle FScrollBars = ssNone;
    TAlignment FAlignment = taLeftJustify;
    Integer FTopLine = 0;
    int FScrollX = 0;

private:
    void ReplaceSelection(const AnsiString& S, bool User);
    void SetTextInternal(const AnsiString& Value, Integer Caret);
    void UpdateCaret();
    void MoveCaret(Integer NewCaret, bool Extend);
    AnsiString DisplayText();
    // Offset of Index from the start of its line, with tabs expanded.
    int LineX(const AnsiString& T, const TEditLine& L, Integer Index);
    int CharWidth(char C, int X);
    // The width of the character at I, X pixels into its line (a carried
    // file-name character as it shows); I moves past the character.
    int StepWidth(const AnsiString& T, const TEditChars& Chars, Integer& I, int X);
    int CarriedWidth(const AnsiString& T, const TCarriedChar& C);
    int TextLeft() const { return FLeftMargin; }
    int TextTop() const { return FMultiLine ? 0 : 1; }
    int TextWidthAvailable();
    // Where a line starts for the memo's alignment (0 when left-aligned).
    int AlignOffset(const AnsiString& T, const TEditLine& L);
    void DrawLine(const AnsiString& T, const TEditLine& L, int Y, Integer SelA, Integer SelB, bool ShowSel);
    Integer WordLeft(const AnsiString& T, Integer I);
    Integer WordRight(const AnsiString& T, Integer I);
    Integer FSelStart = 0;
    Integer FSelLength = 0;
    Integer FMaxLength = 0;
    char FPasswordChar = 0;
    bool FReadOnly = false;
    TEditCharCase FCharCase = ecNormal;
    bool FModified = false;
    bool FCanUndo = false;
    bool FSettingText = false;
    bool FHideSelection = true;
    bool FAutoSelect = true;
    bool FOEMConvert = false;
    bool FHoldsFileName = false;
    bool FSelecting = false;
    TBorderStyle FBorderStyle = bsSingle;
    // Undo restores the replaced range: FUndoText stands again in place of
    // the FUndoLength characters at FUndoStart.
    AnsiString FUndoText;
    Integer FUndoStart = 0;
    Integer FUndoLength = 0;
    Integer FUndoCaret = 0;
    // The replacement the next text change makes (the layout follows it).
    struct TEditReplace {
        Integer Start = 0, OldLength = 0, NewLength = 0;
    };
    std::optional<TEditReplace> FPendingReplace;
    Integer FLeftMargin = 1;
    Integer FRightMargin = 1;
    std::vector<TEditLine> FLines;
    bool FLayoutValid = false;
    int FCharWidths[256] = {};
    std::vector<std::pair<char32_t, int>> FCarriedWidths; // measured with FLineHeight
    int FLineHeight = 0;
    TWindowScrollBars FWindowBars;
};

class TEdit : public TCustomEdit {
    K_CLASS(TEdit, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;
};

// ------------------------------------------------------------------ memo
// A multi-line edit. Lines reads and writes the text line by line (the
// lines of the layout, as the line messages count them); Lines.Text is the
// text itself.
class TCustomMemo : public TCustomEdit {
    K_CLASS(TCustomMemo, TCustomEdit)
public:
    explicit TCustomMemo(TComponent* AOwner = nullptr);
    ~TCustomMemo() override;
    static void Published(TPublisher& P);
    TStrings* GetLines() const { return FLines; }
    void SetLines(TStrings* Value) { FLines->Assign(Value); }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool GetWantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool GetWantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Column (x) and line (y) of the caret.
    TPoint GetCaretPos();
    void SetCaretPos(TPoint Value);

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    TStrings* FLines;
};

class TMemo : public TCustomMemo {
    K_CLASS(TMemo, TCustomMemo)
public:
    using TCustomMemo::TCustomMemo;
};

// ------------------------------------------------------------------ scroll bar

// The parts of a scroll bar as the layer lays them out: two arrow buttons
// and the track between them, holding the thumb.
enum TScrollBarHit { sbhNone, sbhLineUp, sbhLineDown, sbhPageUp, sbhPageDown, sbhThumb };
struct TScrollBarLayout {
    TRect Bounds{0, 0, 0, 0};
    bool Horizontal = false;
    TRect UpArrow{0, 0, 0, 0}, DownArrow{0, 0, 0, 0}, Thumb{0, 0, 0, 0};
    // The track along the bar's axis, and the thumb's length on it.
    int TrackStart = 0, TrackEnd = 0, ThumbLength = 0;
    bool HasThumb = false;
};
// Page 0: a square thumb; a page as large as the range: no thumb.
TScrollBarLayout CalcScrollBarLayout(const TRect& Bounds, bool Horizontal, int Min, int Max, int Page,
                                     int Pos);
TScrollBarHit ScrollBarHitTest(const TScrollBarLayout& L, TPoint P);
// The position whose thumb starts at ThumbStart (along the axis).
int ScrollBarPosFromThumb(const TScrollBarLayout& L, int Min, int Max, int Page, int ThumbStart);
void DrawScrollBar(HDC DC, const TScrollBarLayout& L, bool Enabled, TScrollBarHit Pressed);

// A scroll bar control. Mouse and keys send WM_HSCROLL / WM_VSCROLL to the
// parent window, which reflects them back as CN_HSCROLL / CN_VSCROLL:
// DoScroll then computes the new position, runs OnScroll (which may change
// it) and sets it (OnChange when it moved).
class TScrollBar : public TWinControl {
    K_CLASS(TScrollBar, TWinControl)
public:
    explicit TScrollBar(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    TScrollBarKind GetKind() const { return FKind; }
    void SetKind(TScrollBarKind Value);
    Integer GetMin() const { return FMin; }
    void SetMin(Integer Value) { SetParams(FPosition, Value, FMax); }
    Integer GetMax() const { return FMax; }
    void SetMax(Integer Value) { SetParams(FPosition, FMin, Value); }
    Integer GetPosition() const { return FPosition; }
    void SetPosition(Integer Value) { SetParams(Value, FMin, FMax); }
    Integer GetPageSize() const { return FPageSize; }
    // A page larger than the range (Max - Min + 1) is refused.
    void SetPageSize(Integer Value);
    TScrollBarInc GetSmallChange() const { return FSmallChange; }
    void SetSmallChange(TScrollBarInc Value) { FSmallChange = Value; }
    TScrollBarInc GetLargeChange() const { return FLargeChange; }
    void SetLargeChange(TScrollBarInc Value) { FLargeChange = Value; }
    // Raises EInvalidOperation when Max < Min or APosition > Max (a position
    // below Min becomes Min); runs OnChange when the position changed.
    void SetParams(Integer APosition, Integer AMin, Integer AMax);
    // The layout of the parts in client coordinates.
    TScrollBarLayout GetLayout();
    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    void CreateParams(TCreateParams& Params) override;
    void PaintWindow(HDC DC) override;
    void Dispatch(TMessage& M) override;
    // The repeat of a held part.
    void WMTimer(TMessage& M);
    // The capture taken away ends the press.
    void WMCaptureChanged(TMessage& M);
    void WMEraseBkgnd(TMessage& M) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void CMEnabledChanged(TMessage& M) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMGetDlgCode(TMessage& M) override;
    virtual void Scroll(TScrollCode ScrollCode, Integer& ScrollPos);
    virtual void Change();
    // The CN_HSCROLL / CN_VSCROLL reflection of a scroll notification.
    void DoScroll(TMessage& M);

private:
    // Sends the scroll notification to the parent window (which reflects it
    // back as CN_HSCROLL / CN_VSCROLL), or straight to DoScroll without one.
    void Notify(WORD Code, int Pos);
    Integer MaxPosition() const;
    TScrollBarKind FKind = sbHorizontal;
    Integer FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0;
    TScrollBarInc FSmallChange = 1, FLargeChange = 1;
    // The step of an arrow or track part, the repeat of it, and its end.
    void StepPressed();
    void RepeatTimer();
    void StopRepeat();
    TScrollBarHit FPressed = sbhNone;
    int FGrab = 0;
    Integer FTrackPos = 0;
    // The mouse in client coordinates, for the repeat.
    TPoint FMouse{0, 0};
};

// ------------------------------------------------------------------ list box
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
K_ENUM_INFO(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
using TDrawItemEvent =
    TMethodPtr<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TMethodPtr<void(TWinControl* Control, Integer Index, Integer& Height)>;
using TLBGetDataEvent = TMethodPtr<void(TWinControl* Control, Integer Index, AnsiString& Data)>;
using TLBFindDataEvent = TMethodPtr<Integer(TWinControl* Control, AnsiString FindString)>;
using TLBGetDataObjectEvent = TMethodPtr<void(TWinControl* Control, Integer Index, TObject*& DataObject)>;

class TCustomListBox : public TCustomControl {
    K_CLASS(TCustomListBox, TCustomControl)
public:
    explicit TCustomListBox(TComponent* AOwner = nullptr);
    ~TCustomListBox() override;
    void WndProc(TMessage& Message) override;
    // The window's own focus handling: the list paints its current item as
    // focused from WM_SETFOCUS until WM_KILLFOCUS reaches it here, also
    // when it is only told so without holding the focus.
    void DefaultHandler(TMessage& Message) override;

    TStrings* GetItems() const { return FItems; }
    void SetItems(TStrings* Value) { FItems->Assign(Value); }
    Integer GetCount() const;
    void SetCount(Integer Value);
    Integer GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer Value);
    Integer GetTopIndex() const { return FTopIndex; }
    void SetTopIndex(Integer Value);
    Integer GetItemHeight() const { return FItemHeight; }
    void SetItemHeight(Integer Value);
    TListBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    bool GetMultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    // With MultiSelect: Shift extends from the anchor, Ctrl toggles.
    bool GetExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    bool GetSelected(Integer Index) const;
    void SetSelected(Integer Index, bool Value);
    Integer GetSelCount() const;
    void SelectAll();
    void ClearSelection();
    Integer GetHorizontalExtent() const { return FHorizontalExtent; }
    void SetHorizontalExtent(Integer Value);
    // The item at a client point; -1 (or Count when Existing is false and
    // the point is below the last item).
    Integer ItemAtPos(TPoint Pos, bool Existing);
    TRect ItemRect(Integer Index);
    void Clear();
    // The press that began a drag never reached the list: a drag that ends
    // without a drop acts on it as a plain click at the mouse.
    void DragCanceled() override;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    // The text of an item of the virtual styles (Count items, no Items).
    TLBGetDataEvent OnData;
    // The index of the first virtual item whose text begins with the typed
    // prefix, -1 for none; without it the typed prefix finds nothing.
    TLBFindDataEvent OnDataFind;
    // The object of a virtual item (its item data).
    TLBGetDataObjectEvent OnDataObject;

    // Columns above 0 lay the items out top to bottom in columns of the
    // client width divided by Columns, scrolled sideways.
    Integer GetColumns() const { return FColumns; }
    void SetColumns(Integer Value);
    Integer GetColumnWidth() const { return FColumnWidth; }
    // Tab stops every TabWidth dialog units (a quarter of the average
    // character width); 0 draws tabs as they come.
    Integer GetTabWidth() const { return FTabWidth; }
    void SetTabWidth(Integer Value);
    // Typed characters gather into a prefix that selects the first item
    // beginning with it, until a pause; off, each character jumps alone.
    bool GetAutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    // The pause that starts a new prefix.
    static constexpr UInt64 AutoCompleteDelay = 500;
    // The object of an item: its item data, or OnDataObject's for the virtual styles.
    TObject* ItemObject(Integer Index);

protected:
    void KeyPress(char& Key) override;
    // LB_SETTABSTOPS, LB_SETCOLUMNWIDTH, LB_INITSTORAGE, LB_GETLOCALE,
    // LB_SETLOCALE, LB_DIR, LB_ADDFILE.
    void LBLayoutMessage(TMessage& M);
    // Rows of one column in the multi-column layout.
    Integer RowsPerColumn();
    // The text drawn at X, Y with the tab stops.
    void TabbedText(Integer X, Integer Y, const AnsiString& Text);
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    // The item's text: from Items, or from OnData for the virtual styles.
    AnsiString ItemText(Integer Index);
    virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
    // The height of an item of the variable owner-draw style.
    virtual void MeasureItem(Integer Index, Integer& Height);
    void Dispatch(TMessage& M) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& M) override;
    // The reflections of the parent's WM_DRAWITEM and WM_MEASUREITEM:
    // DrawItem with the canvas on the item's device context (selected
    // items in the highlight colours), MeasureItem.
    virtual void CNDrawItem(TMessage& M);
    virtual void CNMeasureItem(TMessage& M);
    void WMLButtonDblClk(TMessage& M) override;
    void WMSize(TMessage& M) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void WMVScroll(TMessage& M);
    void WMHScroll(TMessage& M);
    void CNCommand(TMessage& M);
    void LBAddString(TMessage& M);
    void LBInsertString(TMessage& M);
    void LBDeleteString(TMessage& M);
    void LBResetContent(TMessage& M);
    void LBGetCount(TMessage& M);
    // LB_GETTEXT, LB_GETTEXTLEN.
    void LBGetText(TMessage& M);
    // LB_GETITEMDATA, LB_SETITEMDATA.
    void LBItemData(TMessage& M);
    // LB_FINDSTRING, LB_FINDSTRINGEXACT, LB_SELECTSTRING.
    void LBFindString(TMessage& M);
    void LBSetCurSel(TMessage& M);
    void LBGetCurSel(TMessage& M);
    void LBSetTopIndex(TMessage& M);
    void LBGetTopIndex(TMessage& M);
    void LBSetCaretIndex(TMessage& M);
    void LBGetCaretIndex(TMessage& M);
    void LBSetAnchorIndex(TMessage& M);
    void LBGetAnchorIndex(TMessage& M);
    void LBSetItemHeight(TMessage& M);
    void LBGetItemHeight(TMessage& M);
    void LBGetItemRect(TMessage& M);
    void LBItemFromPoint(TMessage& M);
    void LBSetHorizontalExtent(TMessage& M);
    void LBGetHorizontalExtent(TMessage& M);
    void LBSetCount(TMessage& M);
    void LBSetSel(TMessage& M);
    void LBGetSel(TMessage& M);
    void LBGetSelCount(TMessage& M);
    void LBGetSelItems(TMessage& M);
    // LB_SELITEMRANGE, LB_SELITEMRANGEEX.
    void LBSelItemRange(TMessage& M);

private:
    void ItemsChanged(TObject* Sender);
    Integer VisibleCount();
    // The height of item Index (measured once for the variable style).
    Integer HeightOf(Integer Index);
    // Moves the focus to Index, selecting as the keys and clicks do.
    void SelectWithShift(Integer Index, TShiftState Shift);
    void UpdateScrollBar();
    TStringList* FItems;
    Integer FVirtualCount = 0;
    Integer FItemIndex = -1;
    bool FFocusLook = false;
    Integer FAnchor = -1;
    Integer FTopIndex = 0;
    Integer FItemHeight = 16;
    TListBoxStyle FStyle = lbStandard;
    bool FSorted = false;
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    TBorderStyle FBorderStyle = bsSingle;
    std::vector<bool> FSelectedFlags;
    std::vector<Integer> FHeights; // measured heights, -1 not yet
    Integer FHorizontalExtent = 0;
    int FScrollX = 0;
    Integer FColumns = 0, FColumnWidth = 0;
    // Set by message: then the width no longer follows the list's own.
    bool FColumnWidthFixed = false;
    Integer FTabWidth = 0;
    std::vector<Integer> FTabStops; // dialog units; empty: every TabWidth
    bool FAutoComplete = true;
    AnsiString FTypedPrefix;
    UInt64 FLastTypedAt = 0;
    LCID FLocale = 0x0409;
    TWindowScrollBars FWindowBars;
};

class TListBox : public TCustomListBox {
    K_CLASS(TListBox, TCustomListBox)
public:
    using TCustomListBox::TCustomListBox;
};

// ------------------------------------------------------------------ combo box
// An edit with a list: csSimple keeps the list below the edit, csDropDown
// and csDropDownList (no edit; the selected item is drawn) open it in a
// popup window under the control. The list is announced to the combo with
// WM_PARENTNOTIFY (WM_CREATE) as the inner edit is, so that both can be
// subclassed. Opening sends CBN_DROPDOWN before the list shows, closing
// CBN_CLOSEUP after it hides, both as WM_COMMAND to the parent (they come
// back as CN_COMMAND: DropDown, CloseUp).
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
K_ENUM_INFO(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)

class TCustomComboBox;

// The combo's inner edit; its messages go through the combo's EditWndProc.
class TComboBoxEdit : public TCustomEdit {
    K_CLASS(TComboBoxEdit, TCustomEdit)
public:
    explicit TComboBoxEdit(TCustomComboBox* Combo);
    void WndProc(TMessage& Message) override;
    // The edit's own handling (what EditWndProc passes on to).
    void DefaultEditProc(TMessage& Message) { TCustomEdit::WndProc(Message); }

protected:
    void Change() override;

private:
    TCustomComboBox* FCombo;
};

// The combo's list (a popup for the drop-down styles).
class TComboBoxList : public TCustomListBox {
    K_CLASS(TComboBoxList, TCustomListBox)
public:
    explicit TComboBoxList(TCustomComboBox* Combo);

protected:
    void CreateParams(TCreateParams& Params) override;
    void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    TCustomComboBox* FCombo;
};

class TCustomComboBox : public TCustomControl {
    K_CLASS(TCustomComboBox, TCustomControl)
public:
    explicit TCustomComboBox(TComponent* AOwner = nullptr);
    ~TCustomComboBox() override;
    static void Published(TPublisher& P);
    void WndProc(TMessage& Message) override;

    TComboBoxStyle GetStyle() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    TStrings* GetItems() const { return FItems; }
    void SetItems(TStrings* Value);
    Integer GetItemIndex() const { return FItemIndex; }
    void SetItemIndex(Integer Value);
    Integer GetItemHeight() const { return FItemHeight; }
    void SetItemHeight(Integer Value);
    Integer GetDropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(Integer Value) { FDropDownCount = Value; }
    Integer GetMaxLength() const { return FMaxLength; }
    void SetMaxLength(Integer Value);
    bool GetSorted() const { return FSorted; }
    void SetSorted(bool Value);
    bool GetDroppedDown() const { return FDroppedDown; }
    void SetDroppedDown(bool Value);
    // The edit's text, or the selected item's without an edit.
    AnsiString GetComboText();
    void SetComboText(const AnsiString& Value);
    TComboBoxEdit* GetEdit() const { return FEdit; }
    TComboBoxList* GetList() const { return FList; }
    // The inner windows (null until the combo has its window).
    HWND GetEditHandle();
    HWND GetListHandle();
    // Where the edit (or the drawn item) and the arrow button sit.
    TRect EditRect();
    TRect ButtonRect();
    void Clear();

    TNotifyEvent OnChange, OnDropDown, OnCloseUp, OnSelect;
    TDrawItemEvent OnDrawItem;

    // Messages of the inner edit: passed to it by default; descendants
    // take keys here first.
    virtual void EditWndProc(TMessage& Message);
    // Draws item Index (the list's and, without an edit, the selected one
    // in the control): OnDrawItem, or the text on the selection colours.
    virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
    // Called by the list when an item is picked (-1: closed without one).
    void ListPicked(Integer Index);
    void EditChanged();

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Paint() override;
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    void CNCommand(TMessage& M);
    // Sends a CBN_* notification to the parent as WM_COMMAND.
    void Notify(WORD Code);
    // Places the edit (and the simple style's list) in the control.
    virtual void PlaceInner();
    // Height of the edit part.
    Integer EditHeight();
    bool HasEdit() const { return FHasEdit; }

    TComboBoxStyle FStyle = csDropDown;
    TStrings* FItems;
    Integer FItemIndex = -1;
    Integer FItemHeight = 16;
    Integer FDropDownCount = 8;
    Integer FMaxLength = 0;
    bool FSorted = false;
    bool FDroppedDown = false;
    bool FHasEdit = true;
    TComboBoxEdit* FEdit = nullptr;
    TComboBoxList* FList = nullptr;
    AnsiString FText; // the text without an edit window

private:
    void ItemsChanged(TObject* Sender);
};

class TComboBox : public TCustomComboBox {
    K_CLASS(TComboBox, TCustomComboBox)
public:
    using TCustomComboBox::TCustomComboBox;
};

// ------------------------------------------------------------------ scroll box
// A container whose children may reach beyond its client area: scroll bars
// show when they do, and scrolling moves the children (positions in pixels
// from the content's top-left).
class TScrollBox : public TCustomControl {
    K_CLASS(TScrollBox, TCustomControl)
public:
    explicit TScrollBox(TComponent* AOwner = nullptr);
    void WndProc(TMessage& Message) override;

    Integer GetVertPosition() const { return FPos.y; }
    void SetVertPosition(Integer Value);
    Integer GetHorzPosition() const { return FPos.x; }
    void SetHorzPosition(Integer Value);
    // The content's size: the farthest right and bottom edge of a visible
    // child, counted from the content's origin, or the range set for that
    // direction when it reaches farther (a child that keeps a margin around
    // itself asks for it so).
    TPoint ContentSize();
    Integer GetHorzRange() const { return FRange.x; }
    void SetHorzRange(Integer Value);
    Integer GetVertRange() const { return FRange.y; }
    void SetVertRange(Integer Value);
    // Scrolls so that Control lies inside the client area.
    void ScrollInView(TControl* Control);
    void UpdateScrollBars();
    // Pixels a line of the arrows (and a wheel notch) scrolls.
    static constexpr Integer LineSize = 8;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void Paint() override;

private:
    void ScrollTo(TPoint P);
    TPoint FPos{0, 0};
    TPoint FRange{0, 0};
    TWindowScrollBars FWindowBars;
};

// A captioned frame around a group of controls; its caption sits on the
// top edge, and the controls inside stay below it.
class TGroupBox : public TCustomControl {
    K_CLASS(TGroupBox, TCustomControl)
public:
    explicit TGroupBox(TComponent* AOwner = nullptr);

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) override;
    void CMTextChanged(TMessage& M) override;
};
