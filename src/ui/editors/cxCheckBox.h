// The check box: a value shown as a check mark with a caption. The
// properties map any edit value to three states (checked, unchecked,
// grayed); the view data lays out the check and the caption without an
// inner window; the user toggles with the mouse, Space or the accelerator.
#pragma once

#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditCheckPaint.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxTextEditViewInfo.h"

K_ENUM_INFO(TcxCheckBoxState, cbsUnchecked, cbsChecked, cbsGrayed)
K_ENUM_INFO(TcxCheckBoxNullValueShowingStyle, nssUnchecked, nssInactive, nssGrayedChecked)

class TBitmap;
class TFiler;
class TReader;
class TWriter;

// The texts of the three states as shown in a cell or a filter.
extern const TResStringRec cxSEditCheckBoxChecked, cxSEditCheckBoxGrayed, cxSEditCheckBoxUnchecked;

class TcxCheckEditPropertiesValues : public TcxCustomEditPropertiesValues {
    K_CLASS(TcxCheckEditPropertiesValues, TcxCustomEditPropertiesValues)
public:
    TcxCheckEditPropertiesValues() = default;
    void Assign(TPersistent* Source) override;
    void ResetAssigned() override;
    bool Caption = false;
};

class TcxCustomCheckBoxProperties : public TcxCustomEditProperties {
    K_CLASS(TcxCustomCheckBoxProperties, TcxCustomEditProperties)
public:
    explicit TcxCustomCheckBoxProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomCheckBoxProperties() override;
    void DefineProperties(TFiler* Filer) override;
    void Assign(TPersistent* Source) override;
    bool CanCompareEditValue() override { return true; }
    bool IsChangeFiredByInnerEdit() override { return true; }
    const TComponentMeta* GetContainerClass() override;
    // Drawn without an editor: the view data, view info and style of the editor.
    TClass GetViewInfoClass() override;
    TcxCustomEditViewData* CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    TcxCustomEditStyle* CreateStyle(TPersistent* AOwner, bool ADirectAccess) override;
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    // Filtering, edit buttons, sorting and grouping; no growth to the text
    // height and no incremental search.
    int GetSpecialFeatures() override { return 149; }
    bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override;
    // The state of EditValue, as an integer variant.
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void RestoreDefaults() override;
    virtual bool UseOwnAlignmentInplace() { return false; }
    // Made empty on first use; its changes are the properties' changes.
    virtual TBitmap* GetGlyph();

    TcxCheckBoxState GetState(const Variant& EditValue);
    TcxCheckEditPropertiesValues* GetCheckAssignedValues() {
        return static_cast<TcxCheckEditPropertiesValues*>(GetAssignedValues());
    }
    bool HasGlyph() const { return FGlyph != nullptr; }

    bool GetAllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    const AnsiString& GetCaption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    // The caption written without Changed: the control names itself.
    void SetCaptionSilently(const AnsiString& Value) { FCaption = Value; }
    const WideString& GetDisplayChecked() const { return FDisplayChecked; }
    void SetDisplayChecked(const WideString& Value) { SetText(FDisplayChecked, Value); }
    const WideString& GetDisplayGrayed() const { return FDisplayGrayed; }
    void SetDisplayGrayed(const WideString& Value) { SetText(FDisplayGrayed, Value); }
    const WideString& GetDisplayUnchecked() const { return FDisplayUnchecked; }
    void SetDisplayUnchecked(const WideString& Value) { SetText(FDisplayUnchecked, Value); }
    bool GetFullFocusRect() const { return FFullFocusRect; }
    void SetFullFocusRect(bool Value) { Set(FFullFocusRect, Value); }
    void SetGlyph(TBitmap* Value);
    int GetGlyphCount() const { return FGlyphCount; }
    void SetGlyphCount(int Value);
    bool GetMultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value) { Set(FMultiLine, Value); }
    TcxCheckBoxNullValueShowingStyle GetNullStyle() const { return FNullStyle; }
    void SetNullStyle(TcxCheckBoxNullValueShowingStyle Value) { Set(FNullStyle, Value); }
    const Variant& GetValueChecked() const { return FValueChecked; }
    void SetValueChecked(const Variant& Value) { SetValue(FValueChecked, Value, false); }
    const Variant& GetValueGrayed() const { return FValueGrayed; }
    void SetValueGrayed(const Variant& Value) { SetValue(FValueGrayed, Value, true); }
    const Variant& GetValueUnchecked() const { return FValueUnchecked; }
    void SetValueUnchecked(const Variant& Value) { SetValue(FValueUnchecked, Value, false); }
    TAlignment GetHorzAlignment() { return GetAlignment()->GetHorz(); }
    void SetHorzAlignment(TAlignment Value) { GetAlignment()->SetHorz(Value); }
    bool IsHorzAlignmentStored() { return GetAlignment()->IsHorzAssigned(); }

    bool IsValueCheckedStored() const;
    bool IsValueUncheckedStored() const;
    bool IsValueGrayedStored() const { return !VarIsNull(FValueGrayed); }
    bool IsDisplayCheckedStored() const;
    bool IsDisplayGrayedStored() const;
    bool IsDisplayUncheckedStored() const;

protected:
    TcxCustomEditPropertiesValues* CreateAssignedValues() override {
        return new TcxCheckEditPropertiesValues();
    }

private:
    template <class T> void Set(T& Field, T Value) {
        if (Field == Value) return;
        Field = Value;
        Changed();
    }
    void SetText(WideString& Field, const WideString& Value) { Set(Field, Value); }
    // Whether Value is one of the three values (same type and equal).
    bool IsOneOfValues(const Variant& Value) const;
    void SetValue(Variant& Field, const Variant& Value, bool AllowNull);
    void GlyphChanged(TObject*) { Changed(); }
    void ReadCaption(TReader* Reader);
    void WriteCaption(TWriter* Writer);

    bool FAllowGrayed = false;
    AnsiString FCaption;
    WideString FDisplayChecked, FDisplayGrayed, FDisplayUnchecked;
    bool FFullFocusRect = false;
    TBitmap* FGlyph = nullptr;
    int FGlyphCount = 6;
    bool FMultiLine = false;
    TcxCheckBoxNullValueShowingStyle FNullStyle = nssGrayedChecked;
    Variant FValueChecked, FValueGrayed, FValueUnchecked;
};

class TcxCheckBoxProperties : public TcxCustomCheckBoxProperties {
    K_CLASS(TcxCheckBoxProperties, TcxCustomCheckBoxProperties)
public:
    explicit TcxCheckBoxProperties(TPersistent* AOwner = nullptr) : TcxCustomCheckBoxProperties(AOwner) {}
    static void Published(TPublisher& P);
};

// The button face unless the parent's colour is taken.
class TcxCheckBoxStyle : public TcxEditStyle {
    K_CLASS(TcxCheckBoxStyle, TcxEditStyle)
public:
    TcxCheckBoxStyle(TPersistent* AOwner, bool ADirectAccess) : TcxEditStyle(AOwner, ADirectAccess) {}
    TColor DefaultColor() override { return clBtnFace; }
    // The box takes its parent's colour again, unless its controller gives one.
    void RestoreDefaults() override;
};

class TcxCustomCheckBoxViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxCustomCheckBoxViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxCustomCheckBoxViewInfo() = default;
    void Paint(TcxCanvas* ACanvas) override;
    void DrawText(TcxCanvas* ACanvas) override;
    void Assign(TcxContainerViewInfo* Source) override;
    void ShiftBounds(int DX, int DY) override;
    // Also the check when its state or place differs from Old's.
    TcxRegion* GetRepaintRegion(TcxContainerViewInfo* OldViewInfo) override;
    bool HasHotButton() const override { return true; }
    int GetButtonAt(TPoint P) const override {
        (void)P;
        return -1;
    }

    // The check (rectangle, state, glyph, button state), the alignment
    // (taCenter: no caption) and the focus rectangle.
    TcxCheckTextInfo CheckInfo;
    bool GlyphUsable = false;
};

class TcxCustomCheckBoxViewData : public TcxCustomEditViewData {
    K_CLASS(TcxCustomCheckBoxViewData, TcxCustomEditViewData)
public:
    using TcxCustomEditViewData::TcxCustomEditViewData;
    void EditValueToDrawValue(TcxCanvas* ACanvas, const Variant& AEditValue,
                              TcxCustomEditViewInfo* AViewInfo) override;
    TcxCustomCheckBoxProperties* GetProperties() const {
        return static_cast<TcxCustomCheckBoxProperties*>(Properties);
    }
    TcxEditBorderStyle GetEffectiveBorderStyle(int AHotState) override {
        (void)AHotState;
        return ebsNone;
    }
    void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AValue, TSize& ASize,
                            const TcxEditSizeProperties& ASizeProperties) override;
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void ValueToDisplay(TcxCanvas* ACanvas, const Variant& AEditValue, TcxCustomCheckBoxViewInfo* AViewInfo);
    virtual int GetCaptionTextFlags(TAlignment AAlignment);
    TAlignment GetEffectiveAlignment();
    // The size of the check and caption (the caption measured as the text
    // it shows, "Gg" when only its height matters).
    TSize GetCheckAndCaptionSize(TcxCanvas* ACanvas);

    // What the editor adds: its caption, its value and its Space key.
    bool HasEdit = false;
    AnsiString Caption;
    Variant EditValue;
    bool SpaceHeld = false;
};

class TcxCustomCheckBox;

class TcxCustomCheckBox : public TcxCustomEdit {
    K_CLASS(TcxCustomCheckBox, TcxCustomEdit)
public:
    explicit TcxCustomCheckBox(TComponent* AOwner = nullptr);
    ~TcxCustomCheckBox() override;
    TcxCustomCheckBoxProperties* GetProperties() {
        return static_cast<TcxCustomCheckBoxProperties*>(GetActiveProperties());
    }
    TcxCustomCheckBoxViewInfo* GetCheckViewInfo() const {
        return static_cast<TcxCustomCheckBoxViewInfo*>(GetViewInfo());
    }
    TcxCheckBoxState GetState();
    void SetState(TcxCheckBoxState Value);
    bool IsStateStored();
    bool GetChecked() { return GetState() == cbsChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbsChecked : cbsUnchecked); }
    // The user's change: unchecked, (grayed,) checked, unchecked.
    virtual void Toggle();
    virtual AnsiString GetDefaultCaption(bool UseAction);
    bool GetSpaceHeld() const { return FSpaceHeld; }
    TcxCheckBoxProperties* GetCheckBoxProperties() {
        return static_cast<TcxCheckBoxProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetCheckBoxProperties(TcxCheckBoxProperties* Value) { SetProperties(Value); }

    void SetName(const TComponentName& NewName) override;
    TcxCustomEditViewData* CreateViewData() override;
    void InitializeViewData(TcxCustomEditViewData* AViewData) override;
    TcxContainerStyleValues GetNotPublishedStyleValues() override {
        return (1u << 3) | (1u << 8) | (1u << 9) | (1u << 10);
    }
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(char& Key) override;
    void DoEditKeyUp(Word& Key, TShiftState Shift) override;
    void GetEditSizeProperties(TcxEditSizeProperties& P) override;
    void InternalSetEditValue(const Variant& Value, bool AValidateEditValue) override;
    bool CanClickWhileLoading() override;
    bool RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) override;
    void PropertiesChanged(TObject* Sender) override;
    void Clear() override { SetChecked(false); }
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    void GetDisplayText(AnsiString& Text) override;
    void ActivateByMouse(TShiftState Shift, int X, int Y, TcxCustomEditData*& AEditData) override;

    // The action's Checked, taken without Click or change events.
    void SetCheckedFromAction(bool Value);
    // Called when the action link goes: the caption falls back to the name.
    void ActionLinkDestroyed();

protected:
    void Loaded() override;
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    TControlActionLinkClass GetActionLinkClass() override;
    bool CanResize(int& NewWidth, int& NewHeight) override;
    void DoExit() override;
    void CMDialogChar(TMessage& M) override;

private:
    void UpdateCaption();
    void SetButtonState(int Value);
    void InvalidateCheck();

    bool FSpaceHeld = false;
    bool FCaptionUpdating = false;
    bool FLoadingStateAssigned = false;
    TcxCheckBoxState FLoadingState = cbsUnchecked;
    bool FInLoaded = false;
};

// The check box follows its action's Checked, and its caption while the
// properties have none of their own.
class TcxCheckBoxActionLink : public TWinControlActionLink {
    K_CLASS(TcxCheckBoxActionLink, TWinControlActionLink)
public:
    explicit TcxCheckBoxActionLink(TObject* AClient);
    ~TcxCheckBoxActionLink() override;
    void AssignClient(TObject* AClient) override;
    bool IsCaptionLinked() override;
    bool IsCheckedLinked() override;
    void SetChecked(bool Value) override;
    // The client is going: the link outlives it in the control's destructor.
    void ClientDestroyed() { FCheckBox = nullptr; }

protected:
    TcxCustomCheckBox* FCheckBox = nullptr;
};

class TcxCheckBox : public TcxCustomCheckBox {
    K_CLASS(TcxCheckBox, TcxCustomCheckBox)
public:
    explicit TcxCheckBox(TComponent* AOwner = nullptr) : TcxCustomCheckBox(AOwner) {}
    static void Published(TPublisher& P);
};

// What the plain and the data-bound check box publish alike.
void PublishCheckBoxControl(TPublisher& P);
