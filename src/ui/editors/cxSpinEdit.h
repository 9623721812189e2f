// The spin editor: a numeric text editor with up and down buttons (and an
// optional fast pair) that step the value within bounds, with auto-repeat
// while a button is held, the arrow and page keys and the mouse wheel.
#pragma once

#include "ui/editframework/cxEditSpinPaint.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEditViewInfo.h"

K_ENUM_INFO(TcxSpinEditButtonsPosition, sbpHorzLeftRight, sbpHorzRight, sbpVert)
enum TcxSpinEditValueType { vtInt, vtFloat };
// The enumerators are listed a second time by hand, so a value added to the enum above has to be
// added here too, or the type information will not know it.
K_ENUM_INFO(TcxSpinEditValueType, vtInt, vtFloat)

class TTimer;
class TcxCustomSpinEditProperties;

extern const TResStringRec cxSEditInvalidNumericValue, cxSEditSpinValueOutOfBounds;

// Button kinds, also the key actions: 0 down, 1 up, 2 fast down, 3 fast up.
constexpr int cxSpinDown = 0, cxSpinUp = 1, cxSpinFastDown = 2, cxSpinFastUp = 3;

// A settings object that belongs to one properties object and reaches it through FOwner. It starts
// as a vertical pair (sbpVert) without the fast buttons.
class TcxSpinEditButtons : public TPersistent {
    K_CLASS(TcxSpinEditButtons, TPersistent)
public:
    explicit TcxSpinEditButtons(TcxCustomSpinEditProperties* AOwner = nullptr) : FOwner(AOwner) {}
    static void Published(TPublisher& P);
    void Assign(TPersistent* Source) override;
    TcxSpinEditButtonsPosition GetPosition() const { return FPosition; }
    void SetPosition(TcxSpinEditButtonsPosition Value);
    bool GetShowFastButtons() const { return FShowFastButtons; }
    void SetShowFastButtons(bool Value);

private:
    void Changed();
    // Back pointer, null when the default constructor argument is used, so code going through it
    // has to allow for a buttons object without an owner.
    TcxCustomSpinEditProperties* FOwner;
    TcxSpinEditButtonsPosition FPosition = sbpVert;
    bool FShowFastButtons = false;
};

// Extends the inherited assigned flags with one for the value type. Assign and ResetAssigned are
// overridden because the base class cannot know about the added flag: it has to be copied and
// cleared here.
class TcxSpinEditPropertiesValues : public TcxTextEditPropertiesValues {
    K_CLASS(TcxSpinEditPropertiesValues, TcxTextEditPropertiesValues)
public:
    TcxSpinEditPropertiesValues() = default;
    void Assign(TPersistent* Source) override;
    void ResetAssigned() override;
    // True means a value type was set explicitly. IsValueTypeStored returns this flag as it
    // stands.
    bool ValueType = false;
};

// Holds the settings of a spin editor together with its rules for bounds, numeric type and text
// conversion. Descendants change the behaviour through the virtual hooks, while the helpers below,
// such as BoundsInForce and TextToValue, are not virtual and are shared by them.
class TcxCustomSpinEditProperties : public TcxCustomMaskEditProperties {
    K_CLASS(TcxCustomSpinEditProperties, TcxCustomMaskEditProperties)
public:
    explicit TcxCustomSpinEditProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomSpinEditProperties() override;
    void Assign(TPersistent* Source) override;
    void Changed() override;
    const TComponentMeta* GetContainerClass() override;
    TClass GetViewInfoClass() override;
    TcxCustomTextEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override;
    void ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                              TObject* AEdit) override;
    // Depends on focus alone: 0 while focused, 1 otherwise, whatever the value or the value type.
    int GetEditValueSource(bool Focused) override { return Focused ? 0 : 1; }
    void GetEmptyEditValue(Variant& EditValue) override;
    // True for vtInt and vtFloat alike; the value type decides only which kind of number it is.
    bool IsEditValueNumeric() override { return true; }
    bool IsDisplayValueValid(Variant& DisplayValue, bool AEditFocused) override;
    // The hooks a time editor answers otherwise.
    virtual bool CanStopAtBounds() { return true; }
    // Not virtual: it follows CanStopAtBounds, so overriding that one hook changes both answers
    // and they cannot disagree.
    int GetStepBoundsMode() { return CanStopAtBounds() ? 1 : 0; }
    virtual bool ValidatesNumericText() { return true; }
    virtual bool KeepsSelectionOnSpin() { return false; }

    // MaxValue above MinValue.
    bool BoundsInForce() { return GetMaxValue() > GetMinValue(); }
    // 0 clamped into the bounds in force, of the value type.
    Variant GetClampedZero();
    // Value as the value type (Double or 64-bit integer) when numeric.
    Variant ToValueType(const Variant& Value);
    // Text to value: empty gives Null (0 clamped when the field is required);
    // a number must lie within the value type's range. On failure ErrorText
    // holds why and Value is untouched.
    bool TextToValue(const AnsiString& Text, Variant& Value, AnsiString& ErrorText);

    TcxSpinEditButtons* GetSpinButtons() const { return FSpinButtons; }
    // Copies the settings into the existing object and does not take the pointer. The caller keeps
    // Value, and pointers obtained earlier from GetSpinButtons still refer to the object in use.
    void SetSpinButtons(TcxSpinEditButtons* Value) { FSpinButtons->Assign(Value); }
    bool GetCanEdit() const { return FCanEdit; }
    // A plain store that does not call Changed, like the two increment setters and
    // SetUseCtrlIncrement; the new setting counts from the next time it is read.
    void SetCanEdit(bool Value) { FCanEdit = Value; }
    double GetIncrement() const { return FIncrement; }
    void SetIncrement(double Value) { FIncrement = Value; }
    // Exact comparison with the initial value of FIncrement: 1.0 is not stored, 0.5 is. The
    // literal and the field's initializer must change together, or a stored form would load back
    // with another step.
    bool IsIncrementStored() const { return FIncrement != 1.0; }
    double GetLargeIncrement() const { return FLargeIncrement; }
    void SetLargeIncrement(double Value) { FLargeIncrement = Value; }
    // Same rule as for the increment, here with 10.0 and the initializer of FLargeIncrement.
    bool IsLargeIncrementStored() const { return FLargeIncrement != 10.0; }
    bool GetUseCtrlIncrement() const { return FUseCtrlIncrement; }
    void SetUseCtrlIncrement(bool Value) { FUseCtrlIncrement = Value; }
    TcxSpinEditValueType GetValueType();
    void SetValueType(TcxSpinEditValueType Value);
    // Goes by the assigned flag and not by comparing with a default, so vtFloat is stored too once
    // the flag is set, although it is the initial value.
    bool IsValueTypeStored() { return GetSpinAssignedValues()->ValueType; }
    TcxSpinEditPropertiesValues* GetSpinAssignedValues() {
        // The unchecked cast relies on CreateAssignedValues. A descendant overriding that method
        // must return a TcxSpinEditPropertiesValues or a class derived from it.
        return static_cast<TcxSpinEditPropertiesValues*>(TcxCustomEditProperties::GetAssignedValues());
    }
    // The key-held button the next view data is made with (kind + 1; 0 none).
    int KeyPressedState = 0;

protected:
    TcxCustomEditPropertiesValues* CreateAssignedValues() override {
        return new TcxSpinEditPropertiesValues();
    }

private:
    // Has no initializer, so the constructor must set it before anything calls SetSpinButtons,
    // which dereferences it without a test.
    TcxSpinEditButtons* FSpinButtons;
    bool FCanEdit = true;
    double FIncrement = 1.0, FLargeIncrement = 10.0;
    bool FUseCtrlIncrement = false;
    // This initial vtFloat leaves the ValueType flag false, so an untouched value type is not
    // stored.
    TcxSpinEditValueType FValueType = vtFloat;
    bool FButtonsUpdating = false;
};

class TcxSpinEditProperties : public TcxCustomSpinEditProperties {
    K_CLASS(TcxSpinEditProperties, TcxCustomSpinEditProperties)
public:
    explicit TcxSpinEditProperties(TPersistent* AOwner = nullptr) : TcxCustomSpinEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxSpinEditViewInfo : public TcxCustomTextEditViewInfo {
    K_CLASS(TcxSpinEditViewInfo, TcxCustomTextEditViewInfo)
public:
    TcxSpinEditViewInfo() = default;
    void Paint(TcxCanvas* ACanvas) override;
    // R is a non-const reference, so drawing the border may change the rectangle;
    // DrawButtonContent gets its own as const.
    void DrawButtonBorder(TcxCanvas* ACanvas, int AIndex, TRect& R, TcxEditButtonStyle AStyle) override;
    void DrawButtonContent(TcxCanvas* ACanvas, int AIndex, const TRect& R, TColor AFaceColor,
                           TColor ATextColor) override;
    // Position, arrow height and the themed separator.
    TcxSpinButtonsLayout Layout;
};

class TcxSpinEditViewData : public TcxCustomTextEditViewData {
    K_CLASS(TcxSpinEditViewData, TcxCustomTextEditViewData)
public:
    using TcxCustomTextEditViewData::TcxCustomTextEditViewData;
    // Unchecked cast: this view data may only be used with properties derived from
    // TcxCustomSpinEditProperties.
    TcxCustomSpinEditProperties* GetSpinProperties() const {
        return static_cast<TcxCustomSpinEditProperties*>(Properties);
    }
    bool CanPressButton(TcxCustomEditViewInfo* AViewInfo, int AButtonIndex) override;
    bool IsButtonPressed(TcxCustomEditViewInfo* AViewInfo, int AButtonIndex) override;
    // Deliberately empty, so the inherited calculation does not run for these buttons. The cast to
    // void only keeps the unused parameter from raising a warning.
    void CalculateButtonNativeInfo(TcxEditButtonViewInfo* AButtonViewInfo) override { (void)AButtonViewInfo; }
    void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, TPoint P, TMouseButton AButton,
                   TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
    void CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, int AIndex,
                               TRect& AButtonsRect) override;
    void CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& AButtonsRect,
                                 int AIndex) override;
    // Step width W and fast width F of the buttons in R.
    void GetSpinButtonWidths(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, const TRect& R, int& W,
                             int& F, int& ArrowHeight);

    // The properties field of the same name counts kind + 1, which keeps kind 0 apart from no key:
    // cxSpinDown gives 1 and cxSpinFastUp gives 4, while 0 means none.
    int KeyPressedState = 0;
};

// The editor control itself. Its steps go by button kind: GetIncrement gives the size for a kind
// and DoSpin carries out one step. Both are virtual, as are GetValue, SetValue and ValueToText, so
// a descendant can step and show another sort of value.
class TcxCustomSpinEdit : public TcxCustomMaskEdit {
    K_CLASS(TcxCustomSpinEdit, TcxCustomMaskEdit)
public:
    explicit TcxCustomSpinEdit(TComponent* AOwner = nullptr);
    TcxCustomSpinEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    ~TcxCustomSpinEdit() override;
    // Hides the inherited GetProperties and returns the active properties, which need not be the
    // editor's own object.
    TcxCustomSpinEditProperties* GetProperties() {
        return static_cast<TcxCustomSpinEditProperties*>(GetActiveProperties());
    }
    TcxSpinEditProperties* GetSpinEditProperties() {
        // The qualified call gets past the GetProperties above, which would return the active
        // properties instead. The cast holds only if the editor's own properties are a
        // TcxSpinEditProperties, so an editor built with another properties class must not use
        // this.
        return static_cast<TcxSpinEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetSpinEditProperties(TcxSpinEditProperties* Value) { SetProperties(Value); }

    virtual double GetIncrement(int AKind);
    virtual Variant GetValue();
    virtual void SetValue(const Variant& Value);
    bool IsValueStored();
    virtual AnsiString ValueToText(const Variant& Value);
    // One step of the kind; whether the text changed.
    virtual bool DoSpin(int AKind);
    void StopSpinning();
    int GetKeyPressedState() const { return FKeyPressedState; }
    // Null as long as no timer has been created, so callers must test the result.
    TTimer* GetTimer() const { return FTimer; }
    double GetInternalValue() const { return FInternalValue; }

    // Only bit 10 is set (1024); the inherited result is not combined with it.
    TcxContainerStyleValues GetNotPublishedStyleValues() override { return 1u << 10; }
    bool RefreshContainer(TPoint P, int Button, TShiftState Shift, bool IsMouseEvent) override;
    void ChangeHandler(TObject* Sender) override;
    void DoButtonDown(int AButtonIndex) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(char& Key) override;
    void DoEditKeyUp(Word& Key, TShiftState Shift) override;
    bool IsValidChar(char Key) override;
    void PropertiesChanged(TObject* Sender) override;
    void SynchronizeDisplayValue() override;
    void SynchronizeEditValue() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    void CheckValueBounds() override;
    TcxCustomEditViewData* CreateViewData() override;
    void FocusChanged() override;
    bool GetTypedText() const { return FTypedText; }
    // Properties and Value, as the plain and the data-bound editor publish them.
    static void PublishSpinProperties(TPublisher& P);

protected:
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void TimerTick(TObject* Sender);
    void SetKeyPressedState(int Value);
    void RepaintButtons();

    // A double for both value types, so whole numbers are exact only up to 9007199254740992 (2 to
    // the power 53).
    double FInternalValue = 0;
    bool FTypedText = false;
    bool FKeyTyped = false;
    int FKeyPressedState = 0;
    TTimer* FTimer = nullptr;
};

// Adds only the published list; the behaviour stays in TcxCustomSpinEdit, so other editors can
// derive from that and publish their own selection.
class TcxSpinEdit : public TcxCustomSpinEdit {
    K_CLASS(TcxSpinEdit, TcxCustomSpinEdit)
public:
    explicit TcxSpinEdit(TComponent* AOwner = nullptr) : TcxCustomSpinEdit(AOwner) {}
    static void Published(TPublisher& P);
};
