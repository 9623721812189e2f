// The currency edit: a number edited as text. The value is a Double or
// Null; unfocused it shows through the display format (the regional
// currency format unless one is set); typing takes only what keeps the text
// a number with at most DecimalPlaces decimals.
#pragma once

#include "ui/editframework/cxTextEdit.h"
#include "ui/editframework/cxTextEditProperties.h"

class TcxCustomCurrencyEditProperties : public TcxCustomTextEditProperties {
    K_CLASS(TcxCustomCurrencyEditProperties, TcxCustomTextEditProperties)
public:
    explicit TcxCustomCurrencyEditProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;
    const TComponentMeta* GetContainerClass() override;
    void GetDisplayFormatText(AnsiString& Text) override;
    int CanUseDefaultDisplayFormat() override {
        return cxDisplayFormatFromProvider | cxCurrencyIsNoDisplayFormat;
    }
    int GetEditValueSource(bool Focused) override;
    bool IsDisplayValueValid(Variant& DisplayValue, bool AEditFocused) override {
        (void)DisplayValue;
        (void)AEditFocused;
        return true;
    }
    bool IsEditValueNumeric() override { return true; }
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                              TObject* AEdit) override;

    int DecimalPlaces = 2;
    bool GetNullable() const { return FNullable; }
    void SetNullable(bool Value);
    const AnsiString& GetNullString() const { return FNullString; }
    void SetNullString(const AnsiString& Value);
    bool IsNullStringStored() const { return !FNullString.empty(); }
    bool GetUseThousandSeparator() const { return FUseThousandSeparator; }
    void SetUseThousandSeparator(bool Value);

private:
    bool FNullable = true;
    AnsiString FNullString;
    bool FUseThousandSeparator = false;
};

class TcxCurrencyEditProperties : public TcxCustomCurrencyEditProperties {
    K_CLASS(TcxCurrencyEditProperties, TcxCustomCurrencyEditProperties)
public:
    explicit TcxCurrencyEditProperties(TPersistent* AOwner = nullptr)
        : TcxCustomCurrencyEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

// Text to number for the currency edit: a number that a Double holds (0, or
// a magnitude from the smallest subnormal to the largest finite), else 0
// and False.
bool CurrencyTextToValue(const AnsiString& Text, double& Value);

class TcxCustomCurrencyEdit : public TcxCustomTextEdit {
    K_CLASS(TcxCustomCurrencyEdit, TcxCustomTextEdit)
public:
    explicit TcxCustomCurrencyEdit(TComponent* AOwner = nullptr);
    TcxCustomCurrencyEdit(TComponent* AOwner, const TcxCustomEditPropertiesMeta* APropertiesClass);
    TcxCustomCurrencyEditProperties* GetCurrencyProperties() {
        return static_cast<TcxCustomCurrencyEditProperties*>(GetActiveProperties());
    }

    bool IsValidChar(char Key) override;
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    void PasteFromClipboard() override;
    void PropertiesChanged(TObject* Sender) override;
    void DoEditKeyPress(char& Key) override;

    double GetValue();
    // Clamped into the bounds when MinValue is below MaxValue.
    void SetValue(double Value);

private:
    void Initialize();
};

class TcxCurrencyEdit : public TcxCustomCurrencyEdit {
    K_CLASS(TcxCurrencyEdit, TcxCustomCurrencyEdit)
public:
    explicit TcxCurrencyEdit(TComponent* AOwner = nullptr) : TcxCustomCurrencyEdit(AOwner) {}
    static void Published(TPublisher& P);
    TcxCurrencyEditProperties* GetCurrencyEditProperties() const {
        return static_cast<TcxCurrencyEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetCurrencyEditProperties(TcxCurrencyEditProperties* Value) { SetProperties(Value); }
};
