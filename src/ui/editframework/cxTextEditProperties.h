// The text editor's properties, shared by every editor derived from it:
// character case, password echo, maximum length, lookup items, numeric
// bounds and a display format for numeric values, and how a value becomes
// the text the editor shows.
#pragma once

#include "platform/vcl/StdCtrls.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editframework/cxFormats.h"

#include <bitset>

class TStringList;
class TStrings;
class TcxCustomEditStyle;
class TcxCustomTextEditLookupData;
class TcxCustomTextEditViewData;

enum TcxEditEchoMode { eemNormal, eemPassword };
K_ENUM_INFO(TcxEditEchoMode, eemNormal, eemPassword)

// How free the text is: tesEdit any text (lookup items only complete it),
// tesEditList only lookup texts, tesFixedList no caret editing, keys pick
// items, tesNoEdit no text editing at all.
enum TcxTextEditingStyle { tesEdit, tesEditList, tesFixedList, tesNoEdit };

using TcxNewLookupDisplayTextEvent = TMethodPtr<void(TObject* Sender, const AnsiString& AText)>;

// Lets lookup data be handled by class reference: GetLookupDataClass returns a pointer to such an
// object, and UseLookupData reads a null pointer as no lookup.
struct TcxCustomTextEditLookupDataMeta : TCreateMeta<TcxCustomTextEditLookupData, TPersistent*> {
    using TCreateMeta::TCreateMeta;
};
using TcxCustomTextEditLookupDataClass = const TcxCustomTextEditLookupDataMeta*;

// Which text properties were set explicitly.
class TcxTextEditPropertiesValues : public TcxCustomEditPropertiesValues {
    K_CLASS(TcxTextEditPropertiesValues, TcxCustomEditPropertiesValues)
public:
    TcxTextEditPropertiesValues() = default;
    void Assign(TPersistent* Source) override;
    void ResetAssigned() override;
    // These flags say only that a value was set, not what it is; the values themselves live in the
    // properties object.
    bool DisplayFormat = false;
    bool MaxLength = false;
    bool MaxValue = false;
    bool MinValue = false;
};

class TcxCustomTextEditProperties : public TcxCustomEditProperties, public IcxRegionalFormatListener {
    K_CLASS(TcxCustomTextEditProperties, TcxCustomEditProperties)
public:
    explicit TcxCustomTextEditProperties(TPersistent* AOwner = nullptr);
    ~TcxCustomTextEditProperties() override;
    void Assign(TPersistent* Source) override;

    // --- operations the text editors override
    // The regional formats changed: everything shown is re-made.
    void FormatChanged() override;
    // Reports through its reference parameters: an implementation may rewrite DisplayValue and set
    // ErrorText and Error, so callers must read them back after the call.
    virtual void ValidateValueBounds(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                                     TObject* AEdit);
    // The empty value of a text editor is an empty string, not Null.
    virtual void GetEmptyEditValue(Variant& EditValue) { EditValue = Variant(AnsiString()); }
    // Edits Text in place as the last step before it is put into the view info; the view data
    // calls it for formatted values, provider-formatted values and ready display values alike.
    virtual void PrepareDisplayText(AnsiString& Text);
    virtual void DoNewLookupDisplayText(TObject* AEdit, const AnsiString& AText);
    virtual bool IsLookupText(const AnsiString& AText);
    virtual void GetDisplayFormatText(AnsiString& Text) { Text.clear(); }
    virtual int GetDefaultMaxLength();
    virtual int GetDropDownRows() { return 8; }
    // Hiding the cursor is enough to make the style tesNoEdit here, and CanResetEditValue then
    // returns false because it asks this method.
    virtual TcxTextEditingStyle GetEditingStyle() { return FHideCursor ? tesNoEdit : tesEdit; }
    virtual TcxCustomTextEditLookupDataClass GetLookupDataClass();
    virtual bool IsEditValueNumeric() { return false; }
    virtual bool IsLookupListInPopup() { return false; }
    virtual bool IsMultiLine() { return false; }
    virtual bool IsNavigationKey(Word Key, TShiftState Shift) {
        (void)Key;
        (void)Shift;
        return false;
    }
    virtual void SetCharCase(TEditCharCase Value);
    virtual void SetMaxLength(int Value);
    // Derived from the lookup class, so an override of GetLookupDataClass that returns nullptr
    // also turns lookup off here.
    virtual bool UseLookupData() { return GetLookupDataClass() != nullptr; }
    virtual bool IsDisplayValueValid(Variant& DisplayValue, bool AEditFocused);
    // A view data for these properties.
    virtual TcxCustomTextEditViewData* CreateViewData(TcxCustomEditStyle* AStyle, bool AIsInplace);
    TcxCustomEditViewData* CreateEditViewData(TcxCustomEditStyle* AStyle, bool AIsInplace) override;
    TClass GetViewInfoClass() override;

    // --- overrides of the editor properties
    void AlignmentChanged(TObject* Sender) override;
    void SetAlignment(TcxEditAlignment* Value) override;
    const TComponentMeta* GetContainerClass() override;
    bool CanValidate() override { return true; }
    bool CanCompareEditValue() override { return true; }
    bool IsChangeFiredByInnerEdit() override { return true; }
    int CanUseDefaultDisplayFormat() override { return cxDisplayFormatFromProvider; }
    bool CanResetEditValue() override { return GetEditingStyle() != tesNoEdit; }
    // Gives 1 whether or not the editor has the focus; the blob properties override this and can
    // give 0.
    int GetEditValueSource(bool Focused) override {
        (void)Focused;
        return 1;
    }
    int GetSpecialFeatures() override;
    bool CompareDisplayValues(const Variant& EditValue1, const Variant& EditValue2) override;
    // Equal display texts, each made by its own properties; False for
    // properties that are not text properties.
    bool CompareDisplayValues(const Variant& AValue, TcxCustomEditProperties* AOtherProperties,
                              const Variant& AOtherValue);
    void GetDisplayText(const Variant& EditValue, WideString& DisplayText, bool FullText) override;
    bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override;
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                              TObject* AEdit) override;
    void DefineProperties(TFiler* Filer) override;

    // --- value to text
    void ClampToValueBounds(const Variant& Value, Variant& Result);
    // The view data converts the resulting Variant with VarToStr. Focused is a parameter because a
    // number can be formatted differently while it is being edited.
    void EditValueToDisplayValue(const Variant& EditValue, bool Focused, Variant& DisplayValue);
    // Text in the character case.
    AnsiString ApplyCharCase(const AnsiString& Text) const;

    // --- accessors
    TcxTextEditPropertiesValues* GetAssignedValues() {
        return static_cast<TcxTextEditPropertiesValues*>(TcxCustomEditProperties::GetAssignedValues());
    }
    TEditCharCase GetCharCase() const { return FCharCase; }
    AnsiString GetDisplayFormat();
    void SetDisplayFormat(const AnsiString& Value);
    bool IsDisplayFormatStored() { return GetAssignedValues()->DisplayFormat; }
    TcxEditEchoMode GetEchoMode() const { return FEchoMode; }
    void SetEchoMode(TcxEditEchoMode Value);
    bool GetFixedListSelection() const { return FFixedListSelection; }
    void SetFixedListSelection(bool Value);
    bool GetFormatChanging() const { return FFormatChanging; }
    bool GetHideCursor() const { return FHideCursor; }
    void SetHideCursor(bool Value);
    bool GetHideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool GetImmediateUpdateText() const { return FImmediateUpdateText; }
    // Only stores the flag and sends no change notification.
    void SetImmediateUpdateText(bool Value) { FImmediateUpdateText = Value; }
    TStrings* GetLookupItems() const;
    void SetLookupItems(TStrings* Value);
    bool GetLookupItemsSorted() const;
    void SetLookupItemsSorted(bool Value);
    int GetMaxLength();
    bool IsMaxLengthStored() { return GetAssignedValues()->MaxLength; }
    double GetMaxValue();
    void SetMaxValue(double Value);
    bool IsMaxValueStored() { return GetAssignedValues()->MaxValue; }
    double GetMinValue();
    void SetMinValue(double Value);
    bool IsMinValueStored() { return GetAssignedValues()->MinValue; }
    bool GetOEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool Value);
    // Characters the editor accepts whatever its value checker says.
    std::bitset<256>& GetValidChars() { return FValidChars; }
    // The cast keeps the index in 0..255. Where char is signed, the byte 0xE9 is -23 and would
    // convert to a huge index, on which bitset::test throws; as unsigned char it is 233.
    bool IsAlwaysValidChar(char C) const { return FValidChars.test(static_cast<unsigned char>(C)); }

    TcxNewLookupDisplayTextEvent OnNewLookupDisplayText;

protected:
    // The properties the published text and mask properties share.
    static void PublishTextProperties(TPublisher& P);
    TcxCustomEditPropertiesValues* CreateAssignedValues() override {
        return new TcxTextEditPropertiesValues();
    }

protected:
    virtual void LookupItemsChanged(TObject* Sender);

private:
    void ReadIsDisplayFormatAssigned(TReader* Reader);
    void WriteIsDisplayFormatAssigned(TWriter* Writer);
    // A numeric value as the editor shows it.
    AnsiString FormatNumber(double X, bool Focused);

    TEditCharCase FCharCase = ecNormal;
    AnsiString FDisplayFormat;
    TcxEditEchoMode FEchoMode = eemNormal;
    bool FFixedListSelection = true;
    bool FFormatChanging = false;
    bool FHideCursor = false;
    bool FHideSelection = true;
    bool FImmediateUpdateText = false;
    TStringList* FLookupItems = nullptr;
    int FMaxLength = 0;
    // Both bounds start at 0, which is also a value that can be set on purpose, so 0 alone does
    // not tell whether a bound was given; the assigned-values flags do.
    double FMaxValue = 0, FMinValue = 0;
    // Starts with all bits clear, so no character is exempt from the value checker until bits are
    // set through GetValidChars().
    std::bitset<256> FValidChars;
    bool FOEMConvert = false;
};

// Adds no fields or behaviour to the base class; it supplies the Published list of properties.
class TcxTextEditProperties : public TcxCustomTextEditProperties {
    K_CLASS(TcxTextEditProperties, TcxCustomTextEditProperties)
public:
    explicit TcxTextEditProperties(TPersistent* AOwner = nullptr) : TcxCustomTextEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};
