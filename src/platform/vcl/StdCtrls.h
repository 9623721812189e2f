// Standard controls drawn by the layer in the classic look: labels, static
// text, push buttons, check boxes, the single-line edit and the list box.
#pragma once

#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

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
    void Dispatch(TMessage& M) override;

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
    void DrawCaption(const TRect& R, UINT Flags);
    bool FPressed = false;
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

protected:
    void Paint() override;
    void Dispatch(TMessage& M) override;

private:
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
    // A change runs OnClick (as the original's check box does).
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
    bool FClicksDisabled = false;
};

class TCheckBox : public TCustomCheckBox {
    K_CLASS(TCheckBox, TCustomCheckBox)
public:
    using TCustomCheckBox::TCustomCheckBox;
};

// ------------------------------------------------------------------ edit
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
K_ENUM_INFO(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)

// A single-line edit: the text, a caret and a selection, typing and the
// edit messages (EM_*).
class TCustomEdit : public TCustomControl {
    K_CLASS(TCustomEdit, TCustomControl)
public:
    explicit TCustomEdit(TComponent* AOwner = nullptr);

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
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool CanUndo() const { return FCanUndo; }
    void Undo();
    void Clear() { SetText(""); }
    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void Dispatch(TMessage& M) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMGetDlgCode(TMessage& M) override;
    void CMTextChanged(TMessage& M) override;
    virtual void Change();
    // The character index nearest the client x coordinate.
    Integer CharFromX(int X);
    int XFromChar(Integer Index);

private:
    void ReplaceSelection(const AnsiString& S, bool User);
    void UpdateCaret();
    Integer FSelStart = 0;
    Integer FSelLength = 0;
    Integer FMaxLength = 0;
    char FPasswordChar = 0;
    bool FReadOnly = false;
    TEditCharCase FCharCase = ecNormal;
    bool FModified = false;
    bool FCanUndo = false;
    AnsiString FUndoText;
    Integer FLeftMargin = 1;
    Integer FRightMargin = 1;
    Integer FScrollX = 0;
};

class TEdit : public TCustomEdit {
    K_CLASS(TEdit, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;
};

// ------------------------------------------------------------------ list box
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
K_ENUM_INFO(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw)
enum TOwnerDrawStateFlag {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateFlag, 13>;
using TDrawItemEvent =
    TMethodPtr<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TMethodPtr<void(TWinControl* Control, Integer Index, Integer& Height)>;

class TCustomListBox : public TCustomControl {
    K_CLASS(TCustomListBox, TCustomControl)
public:
    explicit TCustomListBox(TComponent* AOwner = nullptr);
    ~TCustomListBox() override;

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
    bool GetSelected(Integer Index) const;
    void SetSelected(Integer Index, bool Value);
    Integer GetSelCount() const;
    Integer GetHorizontalExtent() const { return FHorizontalExtent; }
    void SetHorizontalExtent(Integer Value) { FHorizontalExtent = Value; }
    // The item at a client point; -1 (or Count when Existing is false and
    // the point is below the last item).
    Integer ItemAtPos(TPoint Pos, bool Existing);
    TRect ItemRect(Integer Index);
    void Clear();

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    void Paint() override;
    virtual void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State);
    void Dispatch(TMessage& M) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& M) override;

private:
    void ItemsChanged(TObject* Sender);
    Integer VisibleCount();
    TStringList* FItems;
    Integer FVirtualCount = 0;
    Integer FItemIndex = -1;
    Integer FTopIndex = 0;
    Integer FItemHeight = 16;
    TListBoxStyle FStyle = lbStandard;
    bool FSorted = false;
    bool FMultiSelect = false;
    std::vector<bool> FSelectedFlags;
    Integer FHorizontalExtent = 0;
};

class TListBox : public TCustomListBox {
    K_CLASS(TListBox, TCustomListBox)
public:
    using TCustomListBox::TCustomListBox;
};

// List-box messages the controls above send.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_SELITEMRANGEEX = 0x0183;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_SETCOUNT = 0x01A7;
constexpr LRESULT LB_ERR = -1;

// Edit messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_SETMARGINS = 0x00D3;
constexpr UINT EM_GETMARGINS = 0x00D4;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr WPARAM EC_LEFTMARGIN = 0x0001;
constexpr WPARAM EC_RIGHTMARGIN = 0x0002;
// Notification codes (WM_COMMAND, high word).
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD BN_CLICKED = 0;
constexpr WORD LBN_SELCHANGE = 1;
// Button messages.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;
