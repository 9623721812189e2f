// The standard one-line edit that lives inside every text editor: no border
// of its own; keys, mouse, drag and focus go to its container editor first,
// clipboard commands back to it; it keeps the state of double-byte input
// and shows its state to the editor through IcxInnerTextEdit.
#pragma once

#include "platform/vcl/StdCtrls.h"
#include "ui/editframework/cxEdit.h"

class TcxCustomTextEdit;
class TcxCustomInnerTextEdit;

// The inner edit as the text editor reaches it: the editor base's inner edit
// and the state of a text edit.
class IcxInnerTextEdit : public IcxCustomInnerEdit {
    K_INTERFACE(IcxInnerTextEdit, "{263EBB8D-1EA9-4CAC-8367-ADD74D2A9651}")
    // --- the text edit
    virtual void CopyToClipboard() = 0;
    virtual TAlignment GetAlignment() = 0;
    virtual bool GetAutoSelect() = 0;
    virtual TEditCharCase GetCharCase() = 0;
    virtual bool GetEchoMode() = 0;
    virtual bool GetHideSelection() = 0;
    virtual char GetImeLastChar() = 0;
    virtual bool GetKeyHandled() = 0;
    virtual int GetMaxLength() = 0;
    virtual bool GetMultiLine() = 0;
    virtual bool GetOEMConvert() = 0;
    virtual int GetSelLength() = 0;
    virtual int GetSelStart() = 0;
    virtual AnsiString GetSelText() = 0;
    virtual void SelectAll() = 0;
    virtual void SetAlignment(TAlignment Value) = 0;
    virtual void SetAutoSelect(bool Value) = 0;
    virtual void SetCharCase(TEditCharCase Value) = 0;
    virtual void SetEchoMode(bool Value) = 0;
    virtual void SetHideSelection(bool Value) = 0;
    virtual void SetKeyHandled(bool Value) = 0;
    virtual void SetMaxLength(int Value) = 0;
    virtual void SetOEMConvert(bool Value) = 0;
    virtual void SetSelLength(int Value) = 0;
    virtual void SetSelStart(int Value) = 0;
    virtual void SetSelText(const AnsiString& Value) = 0;
};

// The mouse, clicks and context menu of an inner edit (the one-line edit,
// a memo) are its editor's, in the editor's coordinates.
class TcxInnerEditEvents {
public:
    static void Click(TcxCustomTextEdit* C);
    static void DblClick(TcxCustomTextEdit* C);
    static void MouseDown(TcxCustomTextEdit* C, TControl* Inner, TMouseButton Button, TShiftState Shift, int X,
                          int Y);
    static void MouseMove(TcxCustomTextEdit* C, TControl* Inner, TShiftState Shift, int X, int Y);
    static void MouseUp(TcxCustomTextEdit* C, TControl* Inner, TMouseButton Button, TShiftState Shift, int X,
                        int Y);
    static void MouseEnter(TcxCustomTextEdit* C, TControl* Inner, TMessage& M);
    static void MouseLeave(TcxCustomTextEdit* C, TControl* Inner, TMessage& M);
    // False without an editor: the inner edit's own handling then.
    static bool DragOver(TcxCustomTextEdit* C, TControl* Inner, TObject* Source, int X, int Y, TDragState State,
                         bool& Accept);
    static bool DragDrop(TcxCustomTextEdit* C, TControl* Inner, TObject* Source, int X, int Y);
    // The editor's OnContextPopup and menu, once.
    static void ContextPopup(TcxCustomTextEdit* C, TControl* Inner, TPoint MousePos, bool& Handled);
    // An automatic drag starts on the editor; true when it took the press.
    static bool AutoDragOnPress(TcxCustomTextEdit* C, UINT Msg);
};

// A snapshot of an inner edit before a key message is processed.
struct TcxCustomInnerTextEditPrevState {
    AnsiString Text;
    int SelLength = 0;
    int SelStart = 0;
};

// What the inner edits (the one-line edit here, the memo of the memo
// editor) answer alike through IcxInnerTextEdit: everything the platform
// edit holds itself. The rest is each inner edit's own.
class TcxInnerEditHelperBase : public TObject, public IcxInnerTextEdit {
    K_CLASS(TcxInnerEditHelperBase, TObject)
public:
    explicit TcxInnerEditHelperBase(TCustomEdit* AControl = nullptr) : FControl(AControl) {}
    // IInterface: not counted; the edit frees its helper.
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }

    TWinControl* GetControl() override;
    Variant GetEditValue() override;
    TNotifyEvent GetOnChange() override;
    bool GetReadOnly() override;
    void SafelySetFocus() override;
    void SetParent(TWinControl* Value) override;
    void SetOnChange(const TNotifyEvent& Value) override;
    void SetReadOnly(bool Value) override;
    void CopyToClipboard() override;
    bool GetAutoSelect() override;
    TEditCharCase GetCharCase() override;
    bool GetHideSelection() override;
    int GetMaxLength() override;
    bool GetOEMConvert() override;
    // The edit keeps a selection made leftwards with a negative length; the
    // editor reads it as start and length.
    int GetSelLength() override;
    int GetSelStart() override;
    AnsiString GetSelText() override;
    void SelectAll() override;
    void SetAutoSelect(bool Value) override;
    void SetCharCase(TEditCharCase Value) override;
    void SetHideSelection(bool Value) override;
    void SetMaxLength(int Value) override;
    void SetOEMConvert(bool Value) override;
    void SetSelLength(int Value) override;
    void SetSelStart(int Value) override;
    void SetSelText(const AnsiString& Value) override;

protected:
    TCustomEdit* FControl;
};

// Implements IcxInnerTextEdit for the edit.
class TcxCustomInnerTextEditHelper : public TcxInnerEditHelperBase {
    K_CLASS(TcxCustomInnerTextEditHelper, TcxInnerEditHelperBase)
public:
    explicit TcxCustomInnerTextEditHelper(TcxCustomInnerTextEdit* AEdit);

    TcxContainer* GetControlContainer() override;
    void LockBounds(bool ALock) override;
    void SetEditValue(const Variant& Value) override;
    TAlignment GetAlignment() override;
    bool GetEchoMode() override;
    char GetImeLastChar() override;
    bool GetKeyHandled() override;
    bool GetMultiLine() override { return false; }
    int GetSelLength() override;
    int GetSelStart() override;
    void SetAlignment(TAlignment Value) override;
    void SetEchoMode(bool Value) override;
    void SetKeyHandled(bool Value) override;
    void SetSelLength(int Value) override;
    void SetSelStart(int Value) override;

    // The selection while an IME character is pending.
    int SavedSelStart = 0, SavedSelLength = 0;

private:
    TcxCustomInnerTextEdit* FEdit;
};

class TcxCustomInnerTextEdit : public TCustomEdit {
    K_CLASS(TcxCustomInnerTextEdit, TCustomEdit)
public:
    // AOwner is the container editor.
    explicit TcxCustomInnerTextEdit(TComponent* AOwner = nullptr);
    ~TcxCustomInnerTextEdit() override;

    IcxInnerTextEdit* GetHelper() const { return FHelper; }
    // The helper answers for the inner-edit interfaces.
    bool GetInterface(const TGUID& IID, void*& Obj) override;
    TcxCustomTextEdit* GetContainer() const;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool CanFocus() override;
    void DefaultHandler(TMessage& Message) override;
    // The editor's menu: the edit stands in the editor's place (its
    // shortcuts work while the edit has the keyboard).
    TPopupMenu* GetEffectivePopupMenu() override;
    // The edit's own actions first, then those of the editor's data binding.
    bool ExecuteAction(TBasicAction* Action) override;
    bool UpdateAction(TBasicAction* Action) override;

    bool GetEchoPassword() const { return FEchoPassword; }
    TAlignment GetAlignment() const { return FAlignment; }
    bool GetKeyHandled() const { return FKeyHandled; }
    void SetKeyHandled(bool Value) { FKeyHandled = Value; }
    int GetImeCharCount() const { return FImeCharCount; }
    char GetImeLastChar() const { return FImeLastChar; }
    // Sets the alignment and makes the window anew when it changed.
    void SetAlignment(TAlignment Value);
    void SetEchoPassword(bool Value);
    void LockBounds(bool ALock);

    void SaveState(TcxCustomInnerTextEditPrevState& AState);
    // Where the caret stands: the moving end of the selection.
    int GetCaretIndex() const;
    // True when the edit has no window, or its selection or text (case
    // ignored) differs from AState.
    bool IsStateChanged(const TcxCustomInnerTextEditPrevState& AState);

protected:
    friend class TcxCustomInnerTextEditHelper;
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void WMGetDlgCode(TMessage& M) override;
    void WMKeyDown(TMessage& M) override;
    void WMChar(TMessage& M) override;
    void WMSize(TMessage& M) override;
    void WMSetFocus(TMessage& M) override;
    void WMKillFocus(TMessage& M) override;
    void Click() override;
    void DblClick() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    // A context menu asked for over the edit is the editor's: its
    // OnContextPopup and its menu, once.
    void DoContextPopup(TPoint MousePos, bool& Handled) override;

private:
    void SetEditMargins();
    void WMImeChar(TMessage& M);
    void ClipboardMessage(TMessage& M);

    bool FEchoPassword = false;
    TcxCustomInnerTextEditHelper* FHelper = nullptr;
    bool FKeyHandled = false;
    bool FCreating = true;
    int FBoundsLockCount = 0;
    TAlignment FAlignment = taLeftJustify;
    int FImeCharCount = 0;
    char FImeLastChar = 0;
};
