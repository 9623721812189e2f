// The single-line text editor and the base of every editor that shows its
// value as text in a standard edit: it keeps the text in its inner edit,
// the editor's EditValue and the data binding in step, and completes typed
// text from its lookup items.
#pragma once

#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxTextEditLookupData.h"
#include "ui/editframework/cxTextEditProperties.h"

class IcxInnerTextEdit;
class IcxTextEditLookupData;
class TcxCustomInnerTextEdit;
class TcxCustomTextEditLookupData;
class TcxCustomTextEditViewInfo;

class TcxCustomTextEdit : public TcxCustomEdit, public IcxRegionalFormatListener {
    K_CLASS(TcxCustomTextEdit, TcxCustomEdit)
public:
    explicit TcxCustomTextEdit(TComponent* AOwner = nullptr);
    TcxCustomTextEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    ~TcxCustomTextEdit() override;

    // --- operations the text editors add
    // The regional formats changed: the text is made anew.
    void FormatChanged() override;
    // IInterface: not counted; the owner frees the editor.
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    virtual void AdjustInnerEditAppearance();
    virtual void CheckValueBoundsIfNeeded();
    virtual void CheckValueBounds() {}
    // Reason 0: a key, 1: the mouse wheel.
    virtual bool CanScrollLookupItems(int AReason) {
        (void)AReason;
        return false;
    }
    virtual void ApplyLookupSelection(TObject* Sender);
    virtual void GetTextForLookup(AnsiString& Text) { GetDisplayText(Text); }
    virtual bool SetTextFromLookup(const AnsiString& Text) { return TrySetDisplayText(Text); }
    virtual void LookupItemToEditValue(int AKey, Variant& AEditValue);
    virtual void ResetLookupDisplayState();
    virtual void SetEditingText(const AnsiString& Text);
    virtual void SetSelLength(int Value);
    virtual void SetSelStart(int Value);
    virtual void SetSelText(const AnsiString& Value);
    virtual void RecheckDisplayValue();
    virtual void DeleteSelection();

    // --- overrides of the editor base
    bool TrySetDisplayText(const AnsiString& Text) override;
    void SynchronizeEditValue() override;
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override {
        (void)AFocused;
        AEditValue = DisplayValue;
    }
    bool IsValidChar(char Key) override;
    void DoEditKeyPress(char& Key) override;
    bool NeedsInnerEdit() override;
    void AdjustInnerEditPosition(int AInnerHeight) override;
    void ChangeHandler(TObject* Sender) override;
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    const TComponentMeta* GetInnerEditClass() override;
    void InitializeInnerEdit() override;
    void InnerEditWndProc(TMessage& Message) override;
    void UnhookInnerEditWndProc() override;
    void GetEditSizeProperties(TcxEditSizeProperties& P) override;
    void Activate(TcxCustomEditData*& AEditData) override;
    bool CanEdit() override { return GetProperties()->GetEditingStyle() != tesNoEdit; }
    bool CanKeyDownModifyEdit(Word Key, TShiftState Shift) override;
    bool CanKeyPressModifyEdit(char Key) override;
    TcxCustomEditViewData* CreateViewData() override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void GetDisplayText(AnsiString& Text) override;
    void InternalSetDisplayValue(const Variant& Value) override;
    void SetInternalDisplayValue(const Variant& Value) override;
    void PropertiesChanged(TObject* Sender) override;
    void SetInnerEditDisplayValue(const Variant& Value) override;
    void SynchronizeDisplayValue() override;
    void UpdateDrawValue() override;
    bool WantsNavigationKeys() override { return true; }
    void SelectAll() override;
    bool RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) override;
    std::optional<TRect> CalculateInnerControlVisibleRect(const TRect& ABounds,
                                                          TWinControl* AControl) override;

    // --- state
    IcxInnerTextEdit* GetInnerTextEdit() const;
    // The inner edit control; nullptr before the editor is constructed.
    TcxCustomInnerTextEdit* GetInnerEditControl() const { return FInnerTextEdit; }
    IcxTextEditLookupData* GetLookupDataIntf() const;
    TcxCustomTextEditLookupData* GetLookupData() const { return FLookupData; }
    TcxCustomTextEditProperties* GetProperties() {
        return static_cast<TcxCustomTextEditProperties*>(GetActiveProperties());
    }
    TcxCustomTextEditViewInfo* GetTextViewInfo() const;
    int GetSelStart();
    int GetSelLength();
    void SetSelection(int AStart, int ALength);
    // The character index under the caret.
    int GetCaretCharIndex();
    bool GetLookupMatchSelected() const { return FLookupMatchSelected; }
    void SetLookupMatchSelected(bool Value);
    bool GetLookupTextChangeLock() const { return FLookupTextChangeLock; }
    void SetLookupTextChangeLock(bool Value) { FLookupTextChangeLock = Value; }
    bool GetBeepOnEnter() const { return FBeepOnEnter; }
    void SetBeepOnEnter(bool Value) { FBeepOnEnter = Value; }
    bool GetPopupJustClosed() const { return FPopupJustClosed; }
    void SetPopupJustClosed(bool Value) { FPopupJustClosed = Value; }
    bool GetDisplaySynchronizing() const { return FDisplaySynchronizing; }
    bool GetLookupItemsScrolling() const { return FLookupItemsScrolling; }
    void SetLookupItemsScrolling(bool Value) { FLookupItemsScrolling = Value; }
    void SetHideInnerEdit(bool Value) { FHideInnerEdit = Value; }
    void SetShowInnerEdit(bool Value) { FShowInnerEdit = Value; }
    int GetMaxLength() { return GetProperties()->GetMaxLength(); }
    // Mark the editor modified and tell the click.
    void ModifiedAndClick();

protected:
    friend class TcxCustomInnerTextEdit;
    friend class TcxInnerEditEvents;
    // The properties and events the published text editors share, with the
    // editor's own Properties published in their place.
    static void PublishEditor(TPublisher& P, void (*PublishProperties)(TPublisher&));
    void Loaded() override;
    void DoExit() override;
    void KeyPress(char& Key) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void WndProc(TMessage& Message) override;

private:
    void Initialize();
    bool CanLocateTypedText();
    bool LocateTypedText(AnsiString& Text);
    // Steps the lookup items for a key or the wheel; true when handled.
    void StepLookupItems(TcxEditLookupDataGoDirection ADirection);
    void WMGetText(TMessage& M);
    void WMSetText(TMessage& M);
    // Text cut to at most N wide characters of the ANSI code page.
    static AnsiString CutToWideLength(const AnsiString& S, int N);

    bool FBeepOnEnter = true;
    bool FLookupMatchLock = false;
    bool FLookupMatchSelected = false;
    bool FHideInnerEdit = false, FShowInnerEdit = false;
    bool FDisplaySynchronizing = false;
    bool FLookupItemsScrolling = false;
    bool FInnerEditPositioning = false;
    bool FPopupJustClosed = false;
    TcxCustomTextEditLookupData* FLookupData = nullptr;
    bool FLookupTextChangeLock = false;
    bool FConstructing = true;
    // The base's inner edit as its control.
    TcxCustomInnerTextEdit* FInnerTextEdit = nullptr;
};

class TcxTextEdit : public TcxCustomTextEdit {
    K_CLASS(TcxTextEdit, TcxCustomTextEdit)
public:
    explicit TcxTextEdit(TComponent* AOwner = nullptr) : TcxCustomTextEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxTextEditProperties* GetTextProperties() const {
        return static_cast<TcxTextEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetTextProperties(TcxTextEditProperties* Value) { SetProperties(Value); }
};
