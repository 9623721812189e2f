// TField, the base of every field class, and TFields, a data set's field list.
//
// A field reads and writes its value through its data set
// (TDataSet::GetFieldData / SetFieldData) in the field type's native buffer
// form:
//
//   type                      native buffer                      non-native (what field classes use)
//   ftString ftFixedChar      Size + 1 bytes, zero-terminated    the same
//   ftGuid                    39 bytes, zero-terminated          the same
//   ftWideString              32-bit byte count, then UTF-16     a WideString object
//   ftSmallint / ftWord       16-bit signed / unsigned           the same
//   ftInteger ftAutoInc       32-bit signed                      the same
//   ftLargeint                64-bit signed                      the same
//   ftBoolean                 16-bit, 0 false, non-zero true     the same
//   ftFloat ftCurrency        double                             the same
//   ftBCD                     TBcd (34 bytes)                    Currency
//   ftFMTBcd                  TBcd (34 bytes)                    the same
//   ftDate                    32-bit time-stamp day              TDateTime
//   ftTime                    32-bit milliseconds of the day     TDateTime
//   ftDateTime                double milliseconds (time stamp)   TDateTime
//   ftTimeStamp               TSQLTimeStamp (16 bytes)           the same
//   ftBytes                   Size bytes                         the same
//   ftVarBytes                16-bit length, then Size bytes     the same
//   blobs                     none (read through blob streams)
//
// A null Buffer asks only whether the value is present.
#pragma once

#include "platform/db/DB.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Variant.h"

#include <vector>

struct TBcd;

using TFieldNotifyEvent = TMethodPtr<void(TField* Sender)>;
using TFieldGetTextEvent = TMethodPtr<void(TField* Sender, AnsiString& Text, bool DisplayText)>;
using TFieldSetTextEvent = TMethodPtr<void(TField* Sender, const AnsiString& Text)>;

// Field classes are created from their class reference (virtual constructor
// taking the owner).
using TFieldClass = TComponentClass;

class TField : public TComponent {
    K_CLASS(TField, TComponent)
public:
    explicit TField(TComponent* AOwner = nullptr);
    ~TField() override;
    void BeforeDestruction() override;
    // Published: the presentation, lookup and constraint properties and the
    // events; the data set is the field's parent in a stream.
    static void Published(TPublisher& P);
    bool HasParent() override { return true; }
    TComponent* GetParentComponent() override;
    void SetParentComponent(TComponent* Value) override;
    // A field read from a stream joins the data set it is written under.
    void ReadState(TReader* Reader) override;
    bool IsDisplayLabelStored() const { return !FDisplayLabel.empty(); }
    bool IsDisplayWidthStored() const { return FDisplayWidth > 0; }

    // --- identity and binding ---------------------------------------------
    TDataSet* GetDataSet() const { return FDataSet; }
    // Moves the field into ADataSet's field list; both data sets must be
    // closed, and the name must be free in the new one.
    virtual void SetDataSet(TDataSet* ADataSet);
    const AnsiString& GetFieldName() const { return FFieldName; }
    void SetFieldName(const AnsiString& Value);
    TFieldType GetDataType() const { return FDataType; }
    TFieldKind GetFieldKind() const { return FFieldKind; }
    void SetFieldKind(TFieldKind Value);
    // The number of the field definition it is bound to (1-based); -1 for
    // calculated and lookup fields; 0 while unbound.
    Integer GetFieldNo() const { return FFieldNo; }
    // Calculated and lookup fields: the offset in the calculated-fields area;
    // blob fields: their blob index. Set by binding.
    Integer GetOffset() const { return FOffset; }
    Integer GetSize() const { return FSize; }
    virtual void SetSize(Integer Value);
    // Bytes of the native buffer (see above).
    virtual Integer GetDataSize() const { return 0; }
    // The position in the data set's field list.
    Integer GetIndex() const;
    void SetIndex(Integer Value);
    bool GetLookup() const { return FFieldKind == fkLookup; }
    bool GetCalculated() const { return FFieldKind == fkCalculated; }
    virtual bool IsBlob() const { return false; }

    // --- presentation -----------------------------------------------------
    AnsiString GetDisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const AnsiString& Value);
    AnsiString GetDisplayName() const { return GetDisplayLabel(); }
    Integer GetDisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }
    void SetDisplayWidth(Integer Value);
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool GetVisible() const { return FVisible; }
    void SetVisible(bool Value);
    const AnsiString& GetEditMask() const { return FEditMask; }
    void SetEditMask(const AnsiString& Value) { FEditMask = Value; }
    const AnsiString& GetOrigin() const { return FOrigin; }
    void SetOrigin(const AnsiString& Value) { FOrigin = Value; }
    TProviderFlags GetProviderFlags() const { return FProviderFlags; }
    void SetProviderFlags(TProviderFlags Value) { FProviderFlags = Value; }
    const AnsiString& GetDefaultExpression() const { return FDefaultExpression; }
    void SetDefaultExpression(const AnsiString& Value) { FDefaultExpression = Value; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool GetRequired() const { return FRequired; }
    void SetRequired(bool Value) { FRequired = Value; }
    bool GetTransliterate() const { return FTransliterate; }
    void SetTransliterate(bool Value) { FTransliterate = Value; }
    TAutoRefreshFlag GetAutoGenerateValue() const { return FAutoGenerateValue; }
    void SetAutoGenerateValue(TAutoRefreshFlag Value) { FAutoGenerateValue = Value; }

    // --- lookup -----------------------------------------------------------
    TDataSet* GetLookupDataSet() const { return FLookupDataSet; }
    void SetLookupDataSet(TDataSet* Value);
    const AnsiString& GetLookupKeyFields() const { return FLookupKeyFields; }
    void SetLookupKeyFields(const AnsiString& Value) { FLookupKeyFields = Value; }
    const AnsiString& GetLookupResultField() const { return FLookupResultField; }
    void SetLookupResultField(const AnsiString& Value) { FLookupResultField = Value; }
    // The fields of this data set whose values are looked up.
    const AnsiString& GetKeyFields() const { return FKeyFields; }
    void SetKeyFields(const AnsiString& Value) { FKeyFields = Value; }
    // Computes a lookup field's value (in the calculated-fields state).
    void CalcLookupValue();

    // --- value ------------------------------------------------------------
    // Reads the value into Buffer through the data set (the value being
    // validated while OnValidate runs); false when it is null.
    bool GetData(void* Buffer, bool NativeFormat = true);
    // Writes Buffer (null: null) through the data set.
    void SetData(const void* Buffer, bool NativeFormat = true);
    bool IsNull() { return GetIsNull(); }
    virtual bool GetIsNull();
    virtual void Clear();
    bool GetCanModify();

    // Typed access; the base raises "Cannot access field '%s' as type %s".
    virtual AnsiString GetAsString();
    virtual void SetAsString(const AnsiString& Value);
    virtual WideString GetAsWideString();
    virtual void SetAsWideString(const WideString& Value);
    virtual Integer GetAsInteger();
    virtual void SetAsInteger(Integer Value);
    virtual Int64 GetAsLargeInt();
    virtual void SetAsLargeInt(Int64 Value);
    virtual double GetAsFloat();
    virtual void SetAsFloat(double Value);
    virtual bool GetAsBoolean();
    virtual void SetAsBoolean(bool Value);
    virtual TDateTime GetAsDateTime();
    virtual void SetAsDateTime(TDateTime Value);
    virtual Currency GetAsCurrency();
    virtual void SetAsCurrency(const Currency& Value);
    virtual TBcd GetAsBCD();
    virtual void SetAsBCD(const TBcd& Value);
    // Null for a null field.
    virtual Variant GetAsVariant();
    // Null or Empty clears the field.
    void SetAsVariant(const Variant& Value);
    Variant GetValue() { return GetAsVariant(); }
    void SetValue(const Variant& Value) { SetAsVariant(Value); }
    Variant GetOldValue();

    // The edit text and the display text: OnGetText when assigned, else the
    // class's formatting.
    AnsiString GetText();
    void SetText(const AnsiString& Value);
    AnsiString GetDisplayText();
    // Whether a character may be typed into the field.
    virtual bool IsValidChar(char InputChar);

    // --- events -----------------------------------------------------------
    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

    // Runs OnValidate with Buffer as the field's value (called by data sets
    // before they store a value).
    void Validate(const void* Buffer);
    // OnChange (data sets call it through the field-change data event).
    virtual void Change();
    // Asks the data set to focus the controls showing the field.
    void FocusControl();
    // Called when the data set frees its field buffers (after post/cancel).
    virtual void FreeBuffers() {}

    // The field type for classes that serve several (string/fixed char,
    // blob types); the data-set layer sets it when creating fields.
    virtual void SetFieldType(TFieldType Value);
    // Binding by the data set (offset, field number).
    void SetFieldNo(Integer Value) { FFieldNo = Value; }
    void SetOffset(Integer Value) { FOffset = Value; }

    // Copies the presentation properties of Source (a field).
    void Assign(TPersistent* Source) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // A value that is neither Null nor Empty.
    virtual void SetVarValue(const Variant& Value);
    // Formats the value: DisplayText true for showing, false for editing.
    // (Descendants that override it add `using TField::GetText;`.)
    virtual void GetText(AnsiString& Text, bool DisplayText);
    virtual Integer GetDefaultWidth() const { return 10; }
    // The class name of the value type in conversion errors.
    [[noreturn]] void AccessError(const AnsiString& TypeName);
    void CheckInactive();
    void SetDataType(TFieldType Value) { FDataType = Value; }
    // Tells the data set's links that the field's look changed.
    void NotifyLayoutChange();
    // Sets a property that changes the look; nothing happens when Value is
    // the one already held.
    template <class T> void SetLayoutProp(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        NotifyLayoutChange();
    }

    TDataSet* FDataSet = nullptr;
    Integer FSize = 0;
    TAlignment FAlignment = taLeftJustify;
    bool FValidating = false;
    const void* FValueBuffer = nullptr;

private:
    friend class TFields;
    friend class TDataSet;
    AnsiString FFieldName;
    TFieldType FDataType = ftUnknown;
    TFieldKind FFieldKind = fkData;
    Integer FFieldNo = 0;
    Integer FOffset = 0;
    AnsiString FDisplayLabel;
    Integer FDisplayWidth = 0;
    bool FVisible = true;
    bool FReadOnly = false;
    bool FRequired = false;
    bool FTransliterate = false;
    AnsiString FEditMask;
    AnsiString FOrigin;
    TProviderFlags FProviderFlags{pfInUpdate, pfInWhere};
    AnsiString FDefaultExpression;
    TAutoRefreshFlag FAutoGenerateValue = arNone;
    TDataSet* FLookupDataSet = nullptr;
    AnsiString FLookupKeyFields;
    AnsiString FLookupResultField;
    AnsiString FKeyFields;
};

// The fields of a data set, in order. It does not own them; the data set
// frees the fields it created itself.
class TFields : public TObject {
    K_CLASS(TFields, TObject)
public:
    explicit TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}
    ~TFields() override;

    TDataSet* GetDataSet() const { return FDataSet; }
    Integer GetCount() const { return static_cast<Integer>(FList.size()); }
    // Requires: 0 <= Index < Count (else EDatabaseError "Field index out of range").
    TField* GetField(Integer Index) const;
    TField* operator[](Integer Index) const { return GetField(Index); }
    void Add(TField* Field);
    void Remove(TField* Field);
    // Frees every field in the list, last first.
    void Clear();
    Integer IndexOf(TField* Field) const;
    // Case-insensitive; null when absent.
    TField* FindField(const AnsiString& FieldName) const;
    // Raises "Field '%s' not found" (with the data set's name).
    TField* FieldByName(const AnsiString& FieldName) const;
    TField* FieldByNumber(Integer FieldNo) const;
    // Raises "Duplicate field name '%s'" when a field has that name.
    void CheckFieldName(const AnsiString& FieldName) const;
    void GetFieldNames(std::vector<AnsiString>& List) const;
    void SetFieldIndex(TField* Field, Integer Value);

private:
    TDataSet* FDataSet;
    std::vector<TField*> FList;
};
