// The field classes of the scalar types: text, integers, floats, currency and
// BCD, Booleans, dates and times, binary values. (Blob fields: BlobField.h.)
#pragma once

#include "platform/db/Field.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SqlTimeStamp.h"

// ftString (and ftFixedChar): Size characters, default 20.
class TStringField : public TField {
    K_CLASS(TStringField, TField)
public:
    explicit TStringField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    Integer GetDataSize() const override;
    bool GetFixedChar() const { return FFixedChar; }
    void SetFixedChar(bool Value);
    // One class stands for both ftString and ftFixedChar, so the type can be changed on a live
    // field. TWideStringField and TGuidField switch this off with empty overrides.
    void SetFieldType(TFieldType Value) override;
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    Integer GetAsInteger() override;
    void SetAsInteger(Integer Value) override;
    Int64 GetAsLargeInt() override;
    void SetAsLargeInt(Int64 Value) override;
    double GetAsFloat() override;
    void SetAsFloat(double Value) override;
    bool GetAsBoolean() override;
    void SetAsBoolean(bool Value) override;
    TDateTime GetAsDateTime() override;
    void SetAsDateTime(TDateTime Value) override;
    Variant GetAsVariant() override;
    // False for a null field; Value holds the text up to the terminator
    // (trailing blanks cut for fixed-size text).
    bool GetValue(AnsiString& Value);

protected:
    void SetVarValue(const Variant& Value) override;
    // Size counts characters, so a field of Size 20 is 20 columns wide by default.
    // TWideStringField and TGuidField inherit this, so their width follows Size as well.
    Integer GetDefaultWidth() const override { return GetSize(); }

private:
    bool FFixedChar = false;
};

// ftWideString: Size characters of UTF-16.
class TWideStringField : public TStringField {
    K_CLASS(TWideStringField, TStringField)
public:
    explicit TWideStringField(TComponent* AOwner = nullptr);
    // Needs its own answer because a UTF-16 unit takes two bytes: Size 20 means 40 bytes of text
    // before any terminator or length is counted.
    Integer GetDataSize() const override;
    // The request is dropped on purpose of the empty body: without this override, the TStringField
    // version would run and could turn a wide field into a narrow one.
    void SetFieldType(TFieldType Value) override { (void)Value; }
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    WideString GetAsWideString() override;
    void SetAsWideString(const WideString& Value) override;
    // Only the text, wide text and Variant accessors are replaced here. The integer, float,
    // Boolean and date accessors are still those of TStringField, so a change to them reaches wide
    // fields too.
    Variant GetAsVariant() override;

protected:
    void SetVarValue(const Variant& Value) override;
};

// ftGuid: "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
class TGuidField : public TStringField {
    K_CLASS(TGuidField, TStringField)
public:
    explicit TGuidField(TComponent* AOwner = nullptr);
    // The form shown above is 38 characters long: 32 hexadecimal digits, 4 hyphens and 2 braces. A
    // Size below that cannot hold a whole value.
    void SetSize(Integer Value) override;
    // Ignored, as in TWideStringField, so that the inherited version cannot make this an ordinary
    // string field.
    void SetFieldType(TFieldType Value) override { (void)Value; }
};

// Numeric fields: display and edit formats, right alignment.
class TNumericField : public TField {
    K_CLASS(TNumericField, TField)
public:
    explicit TNumericField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    const AnsiString& GetDisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const AnsiString& Value);
    const AnsiString& GetEditFormat() const { return FEditFormat; }
    void SetEditFormat(const AnsiString& Value);
    bool IsValidChar(char InputChar) override;

protected:
    // The format for a text: the display format when showing (or when no
    // edit format is set), else the edit format.
    const AnsiString& TextFormat(bool DisplayText) const;
    // The text of a whole number: in TextFormat when one is set, else plain.
    AnsiString IntegerText(Int64 Value, bool DisplayText) const;

private:
    AnsiString FDisplayFormat;
    // When this is not set, TextFormat falls back to the display format, so setting only a display
    // format also changes the text offered for editing. The fallback does not work the other way:
    // an edit format alone leaves the displayed text plain.
    AnsiString FEditFormat;
};

// ftInteger (TSmallintField: ftSmallint, TWordField: ftWord, TAutoIncField:
// ftAutoInc). MinValue/MaxValue, when either is not 0, bound the values
// accepted; otherwise the type's range does.
class TIntegerField : public TNumericField {
    K_CLASS(TIntegerField, TNumericField)
public:
    explicit TIntegerField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    // The derived small, word and auto-increment classes do not override this, so one body has to
    // give the right size for 16-bit and 32-bit types alike. A new derived type with another width
    // must be handled here or override it.
    Integer GetDataSize() const override;
    Integer GetMinValue() const { return FMinValue; }
    // Only stores the limit: it is not compared with MaxValue or with the type's range, and a
    // value already in the field is not checked again.
    void SetMinValue(Integer Value) { FMinValue = Value; }
    Integer GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(Integer Value) { FMaxValue = Value; }
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    Integer GetAsInteger() override;
    // Raises "%d is not a valid value for field '%s'. The allowed range is %d
    // to %d" for a value out of range, writing nothing.
    void SetAsInteger(Integer Value) override;
    Int64 GetAsLargeInt() override;
    // The 64-bit value has to be tested before it is narrowed. Cut to 32 bits, 4294967297 would
    // become 1 and would then pass a range check.
    void SetAsLargeInt(Int64 Value) override;
    double GetAsFloat() override;
    void SetAsFloat(double Value) override;
    Variant GetAsVariant() override;
    // The separate result lets a caller tell a null field from a stored 0, which the number alone
    // cannot show.
    bool GetValue(Integer& Value);
    using TField::GetText;

protected:
    void SetVarValue(const Variant& Value) override;
    // Declaring this overload hides the GetText members inherited from TField. The using
    // declaration in the public part brings those back for callers, while this override stays
    // protected. The other classes here that override GetText follow the same pattern.
    void GetText(AnsiString& Text, bool DisplayText) override;
    // Eleven characters hold the longest Integer, -2147483648, with its sign.
    Integer GetDefaultWidth() const override { return 11; }
    // The parameters are Int64 so that the limits of each integer type fit without wrapping,
    // including 65535 for an unsigned 16-bit value. Being protected, it can be called from the
    // constructors of derived classes.
    void SetRange(Int64 Min, Int64 Max);
    // Must leave by an exception: returning from a [[noreturn]] function is undefined behaviour,
    // and callers may rely on nothing after the call being run. Value is Int64 so that a rejected
    // number such as 3000000000, too large for Integer, can be reported as it was given.
    [[noreturn]] void RangeError(Int64 Value, Int64 Min, Int64 Max);

private:
    // Zero in both limits means that none is set. Once one is set, the other's 0 counts as a real
    // bound: MaxValue 100 alone gives 0 to 100, so negative numbers need a MinValue too. A range
    // of exactly 0 to 0 cannot be expressed.
    Integer FMinValue = 0;
    Integer FMaxValue = 0;
    // Unlike the two limits above, this pair has no initializer, so construction has to fill it
    // before the first value is checked.
    Int64 FMinRange;
    Int64 FMaxRange;
};

// Differs from TIntegerField only in its constructor and default width. Conversions, range checks
// and text all come from the base class.
class TSmallintField : public TIntegerField {
    K_CLASS(TSmallintField, TIntegerField)
public:
    explicit TSmallintField(TComponent* AOwner = nullptr);

protected:
    // Six characters hold -32768, the longest signed 16-bit value.
    Integer GetDefaultWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
    K_CLASS(TWordField, TIntegerField)
public:
    explicit TWordField(TComponent* AOwner = nullptr);

protected:
    // Five characters hold 65535. An unsigned value needs no column for a sign.
    Integer GetDefaultWidth() const override { return 5; }
};

// Adds nothing but a constructor, so it keeps the default width of 11 and accepts assignments
// through the same setters as TIntegerField.
class TAutoIncField : public TIntegerField {
    K_CLASS(TAutoIncField, TIntegerField)
public:
    explicit TAutoIncField(TComponent* AOwner = nullptr);
};

// ftLargeint: 64-bit integers.
class TLargeintField : public TNumericField {
    K_CLASS(TLargeintField, TNumericField)
public:
    explicit TLargeintField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    Integer GetDataSize() const override { return 8; }
    Int64 GetMinValue() const { return FMinValue; }
    void SetMinValue(Int64 Value) { FMinValue = Value; }
    Int64 GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(Int64 Value) { FMaxValue = Value; }
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    Integer GetAsInteger() override;
    void SetAsInteger(Integer Value) override;
    Int64 GetAsLargeInt() override;
    void SetAsLargeInt(Int64 Value) override;
    double GetAsFloat() override;
    void SetAsFloat(double Value) override;
    Variant GetAsVariant() override;
    bool GetValue(Int64& Value);
    using TField::GetText;

protected:
    void SetVarValue(const Variant& Value) override;
    void GetText(AnsiString& Text, bool DisplayText) override;
    // A starting width, not a bound on the text: the longest Int64, -9223372036854775808, takes 20
    // characters.
    Integer GetDefaultWidth() const override { return 15; }

private:
    Int64 FMinValue = 0;
    Int64 FMaxValue = 0;
};

// ftFloat (TCurrencyField: ftCurrency, shown as money).
class TFloatField : public TNumericField {
    K_CLASS(TFloatField, TNumericField)
public:
    explicit TFloatField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    Integer GetDataSize() const override { return 8; }
    bool GetCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    double GetMinValue() const { return FMinValue; }
    void SetMinValue(double Value) { FMinValue = Value; }
    double GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(double Value) { FMaxValue = Value; }
    // Significant digits shown (2..15; default 15).
    Integer GetPrecision() const { return FPrecision; }
    // A double is sure to carry 15 significant decimal digits. Beyond that the text starts to show
    // rounding noise: 0.1 at 17 digits reads 0.10000000000000001.
    void SetPrecision(Integer Value);
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    Integer GetAsInteger() override;
    void SetAsInteger(Integer Value) override;
    Int64 GetAsLargeInt() override;
    void SetAsLargeInt(Int64 Value) override;
    double GetAsFloat() override;
    // Raises the range error when MinValue/MaxValue (either not 0) exclude it.
    void SetAsFloat(double Value) override;
    Currency GetAsCurrency() override;
    void SetAsCurrency(const Currency& Value) override;
    Variant GetAsVariant() override;
    using TField::GetText;

protected:
    void SetVarValue(const Variant& Value) override;
    void GetText(AnsiString& Text, bool DisplayText) override;

private:
    bool FCurrency = false;
    // Follows the same rule as the integer limits: both at 0 means unlimited, and setting one
    // makes the other's 0 count.
    double FMinValue = 0;
    double FMaxValue = 0;
    Integer FPrecision = 15;
};

// Holds no state of its own. FCurrency is private to TFloatField, so this class can change it only
// through SetCurrency, and later callers can change it the same way.
class TCurrencyField : public TFloatField {
    K_CLASS(TCurrencyField, TFloatField)
public:
    explicit TCurrencyField(TComponent* AOwner = nullptr);
};

// ftBCD: a TBcd stored, Currency used; Size is the number of decimals (0..4).
class TBCDField : public TNumericField {
    K_CLASS(TBCDField, TNumericField)
public:
    explicit TBCDField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    // The size follows the TBcd structure, not the Currency the accessors work with, so changing
    // the layout of TBcd changes the record layout of both BCD field classes.
    Integer GetDataSize() const override { return static_cast<Integer>(sizeof(TBcd)); }
    bool GetCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    Integer GetPrecision() const { return FPrecision; }
    void SetPrecision(Integer Value);
    Currency GetMinValue() const { return FMinValue; }
    void SetMinValue(const Currency& Value) { FMinValue = Value; }
    Currency GetMaxValue() const { return FMaxValue; }
    void SetMaxValue(const Currency& Value) { FMaxValue = Value; }
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    Integer GetAsInteger() override;
    void SetAsInteger(Integer Value) override;
    double GetAsFloat() override;
    void SetAsFloat(double Value) override;
    Currency GetAsCurrency() override;
    void SetAsCurrency(const Currency& Value) override;
    TBcd GetAsBCD() override;
    // Currency has four decimals, so a TBcd with a fifth one cannot pass through Currency
    // unchanged. TFMTBCDField is the class that works in TBcd throughout.
    void SetAsBCD(const TBcd& Value) override;
    Variant GetAsVariant() override;
    using TField::GetText;

protected:
    void SetVarValue(const Variant& Value) override;
    void GetText(AnsiString& Text, bool DisplayText) override;

private:
    bool FCurrency = false;
    Integer FPrecision = 0;
    // Has no initializer here, unlike the limits of the integer and float classes, so the starting
    // value depends on how Currency is constructed by default.
    Currency FMinValue;
    Currency FMaxValue;
};

// ftFMTBcd: a TBcd both stored and used; Size is the number of decimals.
class TFMTBCDField : public TNumericField {
    K_CLASS(TFMTBCDField, TNumericField)
public:
    explicit TFMTBCDField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    Integer GetDataSize() const override { return static_cast<Integer>(sizeof(TBcd)); }
    bool GetCurrency() const { return FCurrency; }
    void SetCurrency(bool Value);
    Integer GetPrecision() const { return FPrecision; }
    void SetPrecision(Integer Value);
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    Integer GetAsInteger() override;
    void SetAsInteger(Integer Value) override;
    double GetAsFloat() override;
    void SetAsFloat(double Value) override;
    Currency GetAsCurrency() override;
    void SetAsCurrency(const Currency& Value) override;
    TBcd GetAsBCD() override;
    void SetAsBCD(const TBcd& Value) override;
    Variant GetAsVariant() override;
    using TField::GetText;

protected:
    void SetVarValue(const Variant& Value) override;
    void GetText(AnsiString& Text, bool DisplayText) override;

private:
    // This class and TBCDField are siblings, each with its own currency flag and precision, so a
    // change to the handling of either in one class does not reach the other. There are no
    // MinValue and MaxValue here.
    bool FCurrency = false;
    Integer FPrecision = 15;
};

// ftBoolean: 16-bit; DisplayValues "True;False" gives the texts for true and
// false (either may be empty).
class TBooleanField : public TField {
    K_CLASS(TBooleanField, TField)
public:
    explicit TBooleanField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    // The stored value is two bytes wide, not the size of a C++ bool, so code that touches the
    // record buffer must read and write the full 16 bits.
    Integer GetDataSize() const override { return 2; }
    const AnsiString& GetDisplayValues() const { return FDisplayValues; }
    void SetDisplayValues(const AnsiString& Value);
    AnsiString GetAsString() override;
    // Accepts the start of either display value (case ignored); raises
    // "'%s' is not a valid boolean value for field '%s'" otherwise.
    void SetAsString(const AnsiString& Value) override;
    bool GetAsBoolean() override;
    void SetAsBoolean(bool Value) override;
    Integer GetAsInteger() override;
    void SetAsInteger(Integer Value) override;
    Variant GetAsVariant() override;
    using TField::GetText;

protected:
    void SetVarValue(const Variant& Value) override;
    void GetText(AnsiString& Text, bool DisplayText) override;
    Integer GetDefaultWidth() const override;

private:
    // Keeps the text as it was set, so the getter can return a reference. It must change together
    // with FTextValues, which holds the same text in two parts.
    AnsiString FDisplayValues;
    // Indexed by the Boolean itself, which reverses the order of the property: "True;False" puts
    // "True" in element 1 and "False" in element 0.
    AnsiString FTextValues[2]; // [false], [true]
};

// ftDateTime (TDateField: ftDate, TTimeField: ftTime).
class TDateTimeField : public TField {
    K_CLASS(TDateTimeField, TField)
public:
    explicit TDateTimeField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    // TDateField and TTimeField do not override this, so one body has to answer for ftDateTime,
    // ftDate and ftTime.
    Integer GetDataSize() const override;
    const AnsiString& GetDisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const AnsiString& Value);
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    TDateTime GetAsDateTime() override;
    void SetAsDateTime(TDateTime Value) override;
    // A TDateTime counts days, with the time of day as the fraction: 2.75 is 18:00 on the second
    // day after day zero.
    double GetAsFloat() override;
    void SetAsFloat(double Value) override;
    Variant GetAsVariant() override;
    using TField::GetText;

protected:
    void SetVarValue(const Variant& Value) override;
    void GetText(AnsiString& Text, bool DisplayText) override;
    Integer GetDefaultWidth() const override { return 18; }

private:
    AnsiString FDisplayFormat;
};

class TDateField : public TDateTimeField {
    K_CLASS(TDateField, TDateTimeField)
public:
    explicit TDateField(TComponent* AOwner = nullptr);

protected:
    // Ten characters hold a date with a four-digit year, such as dd/mm/yyyy.
    Integer GetDefaultWidth() const override { return 10; }
};

class TTimeField : public TDateTimeField {
    K_CLASS(TTimeField, TDateTimeField)
public:
    explicit TTimeField(TComponent* AOwner = nullptr);

protected:
    Integer GetDefaultWidth() const override { return 10; }
};

// ftTimeStamp: a TSQLTimeStamp.
class TSQLTimeStampField : public TField {
    // Derives from TField and not from TDateTimeField, so a cast or class test for TDateTimeField
    // does not match it, and its display format is a separate member.
    K_CLASS(TSQLTimeStampField, TField)
public:
    explicit TSQLTimeStampField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    Integer GetDataSize() const override { return static_cast<Integer>(sizeof(TSQLTimeStamp)); }
    const AnsiString& GetDisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const AnsiString& Value);
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    TDateTime GetAsDateTime() override;
    void SetAsDateTime(TDateTime Value) override;
    TSQLTimeStamp GetAsSQLTimeStamp();
    void SetAsSQLTimeStamp(const TSQLTimeStamp& Value);
    Variant GetAsVariant() override;
    using TField::GetText;

protected:
    void SetVarValue(const Variant& Value) override;
    void GetText(AnsiString& Text, bool DisplayText) override;
    Integer GetDefaultWidth() const override { return 20; }

private:
    AnsiString FDisplayFormat;
};

// ftBytes (Size bytes) and ftVarBytes (a 16-bit length, then up to Size
// bytes). AsString gives the bytes; AsVariant a byte array.
class TBinaryField : public TField {
    K_CLASS(TBinaryField, TField)
public:
    explicit TBinaryField(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    AnsiString GetAsString() override;
    void SetAsString(const AnsiString& Value) override;
    Variant GetAsVariant() override;

protected:
    void SetVarValue(const Variant& Value) override;
    // The value's bytes; false when null.
    bool GetBytes(AnsiString& Bytes);
    // The AnsiString serves as a byte container here. Its own length counts, and a zero byte
    // inside it is data, so it must not be handled as terminated text.
    void SetBytes(const AnsiString& Bytes);
};

class TBytesField : public TBinaryField {
    K_CLASS(TBytesField, TBinaryField)
public:
    explicit TBytesField(TComponent* AOwner = nullptr);
    // There is no room for a length, so each value takes up exactly Size bytes and a shorter one
    // cannot be told from a padded one.
    Integer GetDataSize() const override { return GetSize(); }
};

class TVarBytesField : public TBinaryField {
    K_CLASS(TVarBytesField, TBinaryField)
public:
    explicit TVarBytesField(TComponent* AOwner = nullptr);
    // The two extra bytes are the 16-bit length in front of the data: Size 100 needs 102 bytes,
    // and the data starts at offset 2. A 16-bit length can count no more than 65535 bytes.
    Integer GetDataSize() const override { return GetSize() + 2; }
};
