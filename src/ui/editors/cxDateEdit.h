// The date editor: a masked text for typed dates (smart words included) and
// a drop-down calendar. The value is a date-time or Null; a remembered time
// of day survives changing the date by typing or picking.
#pragma once

#include "ui/editors/cxCalendar.h"
#include "ui/editors/cxPopupEdit.h"

enum TDateOnError { deNoChange, deToday, deNull };
K_ENUM_INFO(TDateOnError, deNoChange, deToday, deNull)
enum TcxInputKind { ikStandard, ikMask, ikRegExpr };
K_ENUM_INFO(TcxInputKind, ikStandard, ikMask, ikRegExpr)

extern const TResStringRec cxSDateError;

// The text of a value that cannot be shown as a date.
constexpr const char* cxSDateConvertError = "Could not convert to date";

// 1 for dates on or after day zero, -1 before it.
inline Integer DateSign(TDateTime ADate) {
    return ADate >= 0 ? 1 : -1;
}

class TcxDateEditPropertiesValues : public TcxTextEditPropertiesValues {
    K_CLASS(TcxDateEditPropertiesValues, TcxTextEditPropertiesValues)
public:
    TcxDateEditPropertiesValues() = default;
    void Assign(TPersistent* Source) override;
    void ResetAssigned() override;
    bool DateButtons = false;
};

class TcxCustomDateEditProperties : public TcxCustomPopupEditProperties {
    K_CLASS(TcxCustomDateEditProperties, TcxCustomPopupEditProperties)
public:
    explicit TcxCustomDateEditProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    void Changed() override;
    int CanUseDefaultDisplayFormat() override { return 3; }
    const TComponentMeta* GetContainerClass() override;
    bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override;
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                              TObject* AEdit) override;
    int GetEditValueSource(bool Focused) override { return IsDefaultDisplayFormatDefined(Focused) ? 1 : 0; }
    void FormatChanged() override { Changed(); }
    bool IsEditValueNumeric() override { return true; }
    bool IsDisplayValueValid(Variant& DisplayValue, bool AEditFocused) override;
    bool PostsValueAfterPopupClosed() override { return true; }

    // Null for the mask's empty text; a failed conversion gives today under
    // deToday, else Null.
    Variant TextToEditValue(const AnsiString& AText);
    void UpdateInputMask();

    TDateButtons GetDateButtons();
    void SetDateButtons(TDateButtons Value);
    bool IsDateButtonsStored() { return GetDateAssignedValues()->DateButtons; }
    TDateOnError GetDateOnError() const { return FDateOnError; }
    void SetDateOnError(TDateOnError Value) { Set(FDateOnError, Value); }
    TcxInputKind GetInputKind() const { return FInputKind; }
    void SetInputKind(TcxInputKind Value) { Set(FInputKind, Value); }
    TDateTime GetMaxDate() { return GetMaxValue(); }
    void SetMaxDate(TDateTime Value) { SetMaxValue(Value); }
    TDateTime GetMinDate() { return GetMinValue(); }
    void SetMinDate(TDateTime Value) { SetMinValue(Value); }
    bool GetSaveTime() const { return FSaveTime; }
    void SetSaveTime(bool Value) { Set(FSaveTime, Value); }
    bool GetShowTime() const { return FShowTime; }
    void SetShowTime(bool Value) { Set(FShowTime, Value); }
    TcxDateEditPropertiesValues* GetDateAssignedValues() {
        return static_cast<TcxDateEditPropertiesValues*>(GetAssignedValues());
    }

protected:
    TcxCustomEditPropertiesValues* CreateAssignedValues() override {
        return new TcxDateEditPropertiesValues();
    }

private:
    // The display text of a date: the edit form (mask format under ikMask).
    AnsiString EditText(TDateTime ADate);

    TDateButtons FDateButtons = cxAllDateButtons;
    TDateOnError FDateOnError = deNoChange;
    TcxInputKind FInputKind = ikRegExpr;
    bool FSaveTime = true;
    bool FShowTime = true;
};

class TcxDateEditProperties : public TcxCustomDateEditProperties {
    K_CLASS(TcxDateEditProperties, TcxCustomDateEditProperties)
public:
    explicit TcxDateEditProperties(TPersistent* AOwner = nullptr) : TcxCustomDateEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxCustomDateEdit : public TcxCustomPopupEdit {
    K_CLASS(TcxCustomDateEdit, TcxCustomPopupEdit)
public:
    explicit TcxCustomDateEdit(TComponent* AOwner = nullptr);
    TcxCustomDateEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    ~TcxCustomDateEdit() override;
    TcxCustomDateEditProperties* GetDateProperties() {
        return static_cast<TcxCustomDateEditProperties*>(GetActiveProperties());
    }

    TDateTime GetDate();
    void SetDate(TDateTime Value);
    TcxPopupCalendar* GetCalendar() const { return FCalendar; }
    TDateTime GetDateAtDropDown() const { return FDateAtDropDown; }
    TDateTime GetRememberedTime() const { return FRememberedTime; }
    void SetRememberedTime(TDateTime Value) { FRememberedTime = Value; }
    // Stores a value and fires OnEditValueChanged when it differs.
    void ValidatedValue(const Variant& Value);

    void Clear() override;
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    void InternalSetEditValue(const Variant& Value, bool AValidateEditValue) override;
    bool IsValidChar(char Key) override {
        (void)Key;
        return true;
    }
    void CheckValueBounds() override;
    void GetTextForLookup(AnsiString& Text) override { TcxCustomEdit::GetDisplayText(Text); }
    bool SetTextFromLookup(const AnsiString& Text) override { return TrySetDisplayText(Text); }
    void CreatePopupWindow() override;
    void DropDown() override;
    void SetupPopupWindowProperties() override;

protected:
    void PopupWindowShowed(TObject* Sender) override;

private:
    void Initialize();
    void CalendarDateSelected(TObject* Sender);
    void CalendarCloseRequest(TObject* Sender);

    TcxPopupCalendar* FCalendar = nullptr;
    TDateTime FDateAtDropDown;
    TDateTime FRememberedTime = 0;
};

class TcxDateEdit : public TcxCustomDateEdit {
    K_CLASS(TcxDateEdit, TcxCustomDateEdit)
public:
    explicit TcxDateEdit(TComponent* AOwner = nullptr) : TcxCustomDateEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxDateEditProperties* GetDateEditProperties() const {
        return static_cast<TcxDateEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetDateEditProperties(TcxDateEditProperties* Value) { SetProperties(Value); }
    Variant GetPublishedEditValue() { return GetEditValue(); }
    void SetPublishedEditValue(Variant Value) { SetEditValue(Value); }
};
