// The memo: a text editor whose inner control is the platform's multi-line
// edit. The editor keeps its frame and colours, lays its own scroll bars
// over the memo's native ones and paints the text itself where it has no
// window (a grid cell).
#pragma once

#include "platform/vcl/StdCtrls.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditViewInfo.h"

// Declared ahead of their definitions because the helper keeps a pointer to the inner memo, and
// the inner memo in turn hands out the editor that contains it.
class TcxCustomInnerMemo;
class TcxCustomMemo;

// A cell shows at most this many characters of a memo: its first line.
constexpr int cxMemoMaxDisplayLength = 250;
// Posted by the memo to itself: place its scroll bars over the native ones.
constexpr UINT DXM_UPDATESCROLLBARS = 0x8068;

// Keeps no state of its own: text drawing is the one step it replaces, and the rest of the
// painting stays that of the text edit's view info.
class TcxCustomMemoViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxCustomMemoViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxCustomMemoViewInfo() = default;
    void DrawText(TcxCanvas* ACanvas) override;
};

// Needed before its definition, as the view data returns a pointer to these properties.
class TcxCustomMemoProperties;

class TcxCustomMemoViewData : public TcxCustomTextEditViewData {
    K_CLASS(TcxCustomMemoViewData, TcxCustomTextEditViewData)
public:
    using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
    TcxCustomMemoProperties* GetMemoProperties() const;
    int GetDrawTextFlags() override;
    void GetTextMargins(TRect& AMargins) override;
};

class TcxCustomMemoProperties : public TcxCustomTextEditProperties {
    K_CLASS(TcxCustomMemoProperties, TcxCustomTextEditProperties)
public:
    explicit TcxCustomMemoProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    TcxCustomTextEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    // Answers the editing framework's question from the same field as the GetWantTabs property
    // getter, so the two cannot disagree.
    bool WantsTabs() override { return FWantTabs; }
    const TComponentMeta* GetContainerClass() override;
    TClass GetViewInfoClass() override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    int GetEditValueSource(bool Focused) override;
    bool IsMultiLine() override { return true; }

    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool GetWantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value);
    bool GetWantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value);
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

private:
    // These initial values describe a new memo: no scroll bars, Return goes into the text, Tab
    // does not, and long lines wrap. A default declared for streaming has to agree with them,
    // since a property equal to its declared default is left out of the form and then keeps the
    // value set here.
    TScrollStyle FScrollBars = ssNone;
    bool FWantReturns = true;
    bool FWantTabs = false;
    bool FWordWrap = true;
};

// Adds no fields: it contributes the published list and the alignment accessors, while the
// settings themselves live in the base class.
class TcxMemoProperties : public TcxCustomMemoProperties {
    K_CLASS(TcxMemoProperties, TcxCustomMemoProperties)
public:
    explicit TcxMemoProperties(TPersistent* AOwner = nullptr) : TcxCustomMemoProperties(AOwner) {}
    static void Published(TPublisher& P);
    TAlignment GetHorzAlignment();
    void SetHorzAlignment(TAlignment Value);
    bool IsHorzAlignmentStored();
};

// Answers the inner-edit interfaces from the memo's state.
class TcxCustomInnerMemoHelper : public TcxInnerEditHelperBase {
    K_CLASS(TcxCustomInnerMemoHelper, TcxInnerEditHelperBase)
public:
    explicit TcxCustomInnerMemoHelper(TcxCustomInnerMemo* AMemo);
    TcxContainer* GetControlContainer() override;
    void LockBounds(bool ALock) override;
    void SetEditValue(const Variant& Value) override;
    TAlignment GetAlignment() override;
    // A memo never hides its text.
    bool GetEchoMode() override { return false; }
    // The request is dropped, which keeps GetEchoMode's constant answer true.
    void SetEchoMode(bool) override {}
    // The null character says that no IME character is being kept for the caller.
    char GetImeLastChar() override { return '\0'; }
    bool GetKeyHandled() override;
    void SetKeyHandled(bool Value) override;
    bool GetMultiLine() override { return true; }
    void SetAlignment(TAlignment Value) override;

private:
    // A plain pointer back to the memo, so the helper must not be used once the memo is gone.
    TcxCustomInnerMemo* FMemo;
};

// The platform edit that sits inside the editor. Callers reach its inner-edit side through the
// helper, which is a friend and can therefore work on the private flags below.
class TcxCustomInnerMemo : public TMemo {
    K_CLASS(TcxCustomInnerMemo, TMemo)
public:
    explicit TcxCustomInnerMemo(TComponent* AOwner = nullptr);
    ~TcxCustomInnerMemo() override;
    bool GetInterface(const TGUID& IID, void*& Obj) override;
    // Returned as the interface and not as the helper class. The field starts as null, so there is
    // nothing to call before a helper has been made.
    IcxInnerTextEdit* GetHelper() const { return FHelper; }
    TcxCustomMemo* GetContainer() const;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    bool CanFocus() override;
    void DefaultHandler(TMessage& Message) override;
    TPopupMenu* GetEffectivePopupMenu() override;
    void LockBounds(bool ALock);
    bool GetKeyHandled() const { return FKeyHandled; }
    void SetKeyHandled(bool Value) { FKeyHandled = Value; }
    // Has no matching setter: the flag can be changed by the memo itself and by its friend, the
    // helper, while others may just ask.
    bool GetInternalTextSetting() const { return FInternalTextSetting; }
    // The platform memo's own handling, past the overrides here.
    void PlatformWndProc(TMessage& Message) { TMemo::WndProc(Message); }
    // The line feed + carriage return pairs of a replacement as two line breaks.
    static AnsiString NormalizeLineBreaks(const AnsiString& S);

protected:
    friend class TcxCustomInnerMemoHelper;
    // The platform reads these parameters when it makes the window, so a style chosen here holds
    // until the window is created again.
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    // With WM_GETDLGCODE Windows asks a control whether it wants keys such as Tab, Return and the
    // arrows before the dialog's own key handling uses them up.
    void WMGetDlgCode(TMessage& M) override;
    void WMKeyDown(TMessage& M) override;
    void Click() override;
    void DblClick() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DoContextPopup(TPoint MousePos, bool& Handled) override;
    void CMMouseEnter(TMessage& M) override;
    void CMMouseLeave(TMessage& M) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;

private:
    // The native scroll bars lie in the window's non-client area, which Windows has painted
    // through WM_NCPAINT and not through WM_PAINT.
    void WMNCPaint(TMessage& M);
    void WMEraseBkgnd(TMessage& M) override;
    void ClipboardMessage(TMessage& M);
    void PostUpdateScrollBars();

    TcxCustomInnerMemoHelper* FHelper = nullptr;
    // True from the start: the initialiser takes effect after TMemo's constructor and before the
    // body of this class's constructor, so calls made from that body already find it set.
    bool FCreating = true;
    // A number and not a flag, so that locks can nest and an inner unlock need not end an outer
    // lock.
    int FBoundsLockCount = 0;
    // The accessors store and return the flag without resetting it, so a value stays in force
    // until it is written again.
    bool FKeyHandled = false;
    bool FInternalTextSetting = false;
};

class TcxCustomMemo : public TcxCustomTextEdit {
    K_CLASS(TcxCustomMemo, TcxCustomTextEdit)
public:
    explicit TcxCustomMemo(TComponent* AOwner = nullptr);
    // Casts the active properties, which need not be the editor's own object. The cast is
    // unchecked: the active properties must be memo properties.
    TcxCustomMemoProperties* GetProperties() {
        return static_cast<TcxCustomMemoProperties*>(GetActiveProperties());
    }
    // Reads the editor's own properties, for publishing. The qualified name is needed because
    // GetProperties above hides the inherited one.
    TcxMemoProperties* GetMemoProperties() { return static_cast<TcxMemoProperties*>(TcxCustomEdit::GetProperties()); }
    void SetMemoProperties(TcxMemoProperties* Value) { SetProperties(Value); }
    TcxCustomInnerMemo* GetInnerMemo() const;
    TStrings* GetLines() const;
    void SetLines(TStrings* Value);
    // Home, End, PgUp, PgDn; the arrows too unless AFlag.
    static bool IsMemoNavigationKey(Word Key, bool AFlag);

    bool NeedsScrollBars() override { return true; }
    // ScrollPos is passed by reference, so the position the scroll bar ends up with can be changed
    // here.
    void Scroll(TScrollBarKind Kind, TScrollCode ScrollCode, Integer& ScrollPos) override;
    void UpdateScrollBars() override;
    // Takes the same path as a height change, with 0 standing for no given inner height.
    void AdjustInnerControl() override { AdjustInnerEditPosition(0); }
    void AdjustInnerEditPosition(int AInnerHeight) override;
    bool CanKeyDownModifyEdit(Word Key, TShiftState Shift) override;
    void ChangeHandler(TObject* Sender) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    const TComponentMeta* GetInnerEditClass() override;
    void InitializeViewData(TcxCustomEditViewData* AViewData) override;
    bool NeedsInnerEdit() override { return true; }
    void PropertiesChanged(TObject* Sender) override;
    // A typed 'a' may be passed on to the text when it starts editing, but a Return may not: in a
    // multi-line edit it would insert a line break.
    bool SendActivationKey(char Key) override { return Key != '\r'; }
    void CutToClipboard() override;
    void AdjustInnerEditAppearance() override;
    void SetSelText(const AnsiString& Value) override;
    void DeleteSelection() override;
    // Posts the scroll-bar message when the windows exist.
    void PostUpdateScrollBars();
    static void PublishMemoProperties(TPublisher& P);

protected:
    // Both friends can reach the private flags at the end of this class, so a change in what those
    // flags mean has to be followed in the inner memo and its helper too.
    friend class TcxCustomInnerMemo;
    friend class TcxCustomInnerMemoHelper;
    void ReadState(TReader* Reader) override;
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;
    void FontChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    // The text shown became the edit value after a change made here.
    void SynchronizeAfterEdit();
    bool FInnerEditPositioning = false;
    bool FScrollBarsUpdating = false;
    bool FInternalAction = false;
    bool FLinesRead = false;
};

// Adds publishing and nothing else; behaviour belongs in TcxCustomMemo, so that other descendants
// get it as well.
class TcxMemo : public TcxCustomMemo {
    K_CLASS(TcxMemo, TcxCustomMemo)
public:
    explicit TcxMemo(TComponent* AOwner = nullptr) : TcxCustomMemo(AOwner) {}
    static void Published(TPublisher& P);
};
