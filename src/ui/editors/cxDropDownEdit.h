// The drop-down editor: the masked text editor that opens a popup window
// under (or above) itself. It decides when the popup opens and closes,
// whether the value chosen in it is taken, how keys, mouse and wheel are
// shared between the text and the popup, and keeps the popup's size
// between openings. A descendant gives the popup's content and its size.
#pragma once

#include "platform/vcl/Forms.h"
#include "ui/editframework/cxInnerTextEdit.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEditViewInfo.h"
#include "ui/editors/cxEditPopupWindow.h"
#include "ui/foundation/cxLookAndFeel.h"

class TBitmap;
class TcxCustomDropDownEdit;

// Private messages of the drop-down editor: open the popup now, and bring
// the lookup position in step with a pasted text.
constexpr UINT CM_DROPDOWNBYPASTE = 0x8067;
constexpr UINT CM_EDITLOOKUPAFTERPASTE = 0x806C;

using TcxEditPopupWindowFactory = TcxCustomEditPopupWindow* (*)(TControl* AOwnerControl);

class TcxCustomDropDownEditProperties : public TcxCustomMaskEditProperties {
    K_CLASS(TcxCustomDropDownEditProperties, TcxCustomMaskEditProperties)
public:
    explicit TcxCustomDropDownEditProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    void Changed() override;
    const TComponentMeta* GetContainerClass() override;
    bool IsLookupListInPopup() override { return true; }
    TcxCustomTextEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;

    virtual int GetDropDownButtonIndex() { return 0; }
    // The button that carries ButtonGlyph (the drop-down button unless an editor moves it).
    virtual int GetGlyphButtonIndex() { return GetDropDownButtonIndex(); }
    // That button, when the buttons hold it.
    TcxEditButton* GetGlyphButton();
    virtual bool IsDropDownOnClick() { return false; }
    virtual bool PostsValueAfterPopupClosed() { return false; }
    virtual TcxEditPopupWindowFactory GetPopupWindowClass();
    virtual bool PopupTakesFocus() { return false; }

    // The drop-down button's glyph; a usable one makes it a glyph button.
    TBitmap* GetButtonGlyph();
    void SetButtonGlyph(TBitmap* Value);
    bool GetImmediateDropDown() const { return FImmediateDropDown; }
    void SetImmediateDropDown(bool Value) { FImmediateDropDown = Value; }
    bool GetImmediatePopup() const { return FImmediatePopup; }
    void SetImmediatePopup(bool Value) { FImmediatePopup = Value; }
    TAlignment GetPopupAlignment() const { return FPopupAlignment; }
    void SetPopupAlignment(TAlignment Value) { Set(FPopupAlignment, Value); }
    bool GetPopupAutoSize() const { return FPopupAutoSize; }
    void SetPopupAutoSize(bool Value) { FPopupAutoSize = Value; }
    bool GetPopupClientEdge() const { return FPopupClientEdge; }
    void SetPopupClientEdge(bool Value) { Set(FPopupClientEdge, Value); }
    int GetPopupHeight() const { return FPopupHeight; }
    // Raised to PopupMinHeight.
    void SetPopupHeight(int Value);
    int GetPopupMinHeight() const { return FPopupMinHeight; }
    void SetPopupMinHeight(int Value);
    int GetPopupMinWidth() const { return FPopupMinWidth; }
    void SetPopupMinWidth(int Value);
    bool GetPopupSizeable() const { return FPopupSizeable; }
    void SetPopupSizeable(bool Value) { Set(FPopupSizeable, Value); }
    bool GetPopupSysPanelStyle() const { return FPopupSysPanelStyle; }
    void SetPopupSysPanelStyle(bool Value) { Set(FPopupSysPanelStyle, Value); }
    int GetPopupWidth() const { return FPopupWidth; }
    // 0 is the editor's width; otherwise at least PopupMinWidth.
    void SetPopupWidth(int Value);

    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnCloseUp, OnInitPopup, OnPopup;

protected:
    template <class T> void Set(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }

private:
    // Makes the drop-down button a glyph button when it has a usable glyph.
    void CheckButtonKind();

    bool FChanging = false;
    bool FImmediateDropDown = true;
    bool FImmediatePopup = false;
    TAlignment FPopupAlignment = taLeftJustify;
    bool FPopupAutoSize = true;
    bool FPopupClientEdge = false;
    int FPopupHeight = 0, FPopupMinHeight = 0, FPopupMinWidth = 0, FPopupWidth = 0;
    bool FPopupSizeable = false;
    bool FPopupSysPanelStyle = false;
};

// What an in-place owner keeps of the popup between activations of one column.
class TcxCustomDropDownEditData : public TcxCustomEditData {
    K_CLASS(TcxCustomDropDownEditData, TcxCustomEditData)
public:
    explicit TcxCustomDropDownEditData(TcxCustomEdit* AEdit) : TcxCustomEditData(AEdit) {}
    bool PopupSizeChanged = false;
    int Width = 0, Height = 0;
};

class TcxCustomDropDownEditViewData : public TcxCustomTextEditViewData {
    K_CLASS(TcxCustomDropDownEditViewData, TcxCustomTextEditViewData)
public:
    using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
    bool CanPressButton(TcxCustomEditViewInfo* AViewInfo, int AButtonIndex) override;
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton, TShiftState AShift,
                   TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;

    bool IsPopupOpen = false;
    bool IsHotAndPopup = false;
};

// The look-and-feel of the controls inside the popup: in place the editor
// style's kind, else the kind matching the editor's first button; native
// as the editor paints.
class TcxEditPopupControlLookAndFeel : public TcxLookAndFeel {
    K_CLASS(TcxEditPopupControlLookAndFeel, TcxLookAndFeel)
public:
    explicit TcxEditPopupControlLookAndFeel(TcxCustomDropDownEdit* AEdit);
    TcxLookAndFeelKind GetActiveKind() override;
    bool GetActiveNativeStyle() override;
    // Signals a change when the editor now asks for another kind or style.
    void EditStyleChanged();
    void EditDestroying() { FEdit = nullptr; }

private:
    TcxCustomDropDownEdit* FEdit;
};

// The drop-down editors' inner edit: Alt released alone drops the
// characters still queued, so Alt+Down leaves nothing behind; no hint while
// the popup is open.
class TcxCustomDropDownInnerEdit : public TcxCustomInnerTextEdit {
    K_CLASS(TcxCustomDropDownInnerEdit, TcxCustomInnerTextEdit)
public:
    explicit TcxCustomDropDownInnerEdit(TComponent* AOwner = nullptr) : TcxCustomInnerTextEdit(AOwner) {}

protected:
    void KeyUp(Word& Key, TShiftState Shift) override;
    void WndProc(TMessage& Message) override;
};

class TcxCustomDropDownEdit : public TcxCustomMaskEdit {
    K_CLASS(TcxCustomDropDownEdit, TcxCustomMaskEdit)
public:
    TcxCustomDropDownEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    ~TcxCustomDropDownEdit() override;
    TcxCustomDropDownEditProperties* GetDropDownProperties() {
        return static_cast<TcxCustomDropDownEditProperties*>(GetActiveProperties());
    }

    // --- operations the drop-down editors add
    virtual bool CanDropDown() { return false; }
    virtual void CloseUp(bool AAccept);
    virtual void CreatePopupWindow();
    virtual void DoInitPopup();
    virtual void DoPopup();
    virtual void DropDown();
    virtual TWinControl* GetPopupFocusedControl();
    // The size the popup's content wants; every descendant gives it.
    virtual void GetPopupContentSize(TSize& ASize);
    virtual void PlaceLookupList();
    virtual void SetupPopupWindowProperties();
    virtual void PopupControlsLookAndFeelChanged() {}
    virtual void PositionPopupContent(const TRect& AClientRect);
    virtual void SetupPopupWindow();

    // --- overrides of the text and mask editors
    bool HasPopupWindow() override;
    void DoButtonDown(int AButtonIndex) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(char& Key) override;
    TcxCustomEditDataFactory GetEditDataClass() override;
    const TComponentMeta* GetInnerEditClass() override;
    void ResetEditData() override;
    bool IsClickKey(Word Key, TShiftState Shift) override;
    void PropertiesChanged(TObject* Sender) override;
    bool SendActivationKey(char Key) override;
    void Activate(TcxCustomEditData*& AEditData) override;
    void ActivateByKey(char Key, TcxCustomEditData*& AEditData) override;
    void ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) override;
    bool Deactivate() override;
    void PasteFromClipboard() override;
    bool CanScrollLookupItems(int AReason) override;
    TcxCustomEditViewData* CreateViewData() override;
    bool RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) override;
    bool Focused() override;
    void ContainerStyleChanged(TObject* Sender) override;

    // --- state
    bool GetDroppedDown() { return HasPopupWindow(); }
    void SetDroppedDown(bool Value);
    TcxCustomEditPopupWindow* GetPopupWindow() const { return FPopupWindow; }
    TcxEditPopupControlLookAndFeel* GetPopupControlsLookAndFeel() const { return FPopupControlsLookAndFeel; }
    bool GetPopupSizeChanged() const { return FPopupSizeChanged; }
    void SetPopupSizeChanged(bool Value) { FPopupSizeChanged = Value; }
    bool GetHotAndPopup() const { return FIsHotAndPopup; }
    // The close query: OnCloseQuery may refuse.
    bool DoCloseQuery();

protected:
    void BeforeDestruction() override;
    void CreateHandle() override;
    void DoExit() override;
    void DoStartDrag(TDragObject*& DragObject) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WndProc(TMessage& Message) override;
    // The popup's events.
    virtual void PopupWindowClosed(TObject* Sender);
    virtual void PopupWindowShowed(TObject* Sender);

private:
    void CloseQueryHandler(TObject* Sender, bool& CanClose) {
        (void)Sender;
        CanClose = DoCloseQuery();
    }
    void AfterPaste();
    void DestroyPopupWindow();
    bool IsCursorOverPopup();

    TcxCustomEditPopupWindow* FPopupWindow = nullptr;
    TcxEditPopupControlLookAndFeel* FPopupControlsLookAndFeel = nullptr;
    bool FPopupSizeChanged = false;
    bool FIsActivatingByMouse = false;
    bool FIsHotAndPopup = false;
    bool FDestroying = false;
};
