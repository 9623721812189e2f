/*
 * Implements the concrete field types of a data set, each converting between the types callers use
 * and the stored form of a record value. Reads go through the inherited GetData, whose false
 * result is treated as null, and writes end in SetData. Plain getters turn null into zero, false
 * or empty text, while GetAsVariant keeps it apart as Null. In the numeric classes the other
 * setters funnel into one that checks limits where the class has them. GetText makes the text for
 * showing or editing, with DisplayText choosing between the two. Empty text clears numeric and
 * date fields, but a string field stores it.
 */
#include "platform/db/FieldTypes.h"

#include "platform/db/DBTypeInfo.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Unicode.h"
#include "platform/rtl/VariantFmtBcd.h"
#include "platform/rtl/VariantSqlTimeStamp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// --- TStringField ------------------------------------------------------------------

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    // A size of 20 is also the default declared in Published.
    SetDataType(ftString);
    FSize = 20;
    SetTransliterate(true);
}

Integer TStringField::GetDataSize() const {
    // A GUID in braces is 38 characters long, and the terminator makes 39. Other strings also get
    // one byte for the terminator, so FSize 20 needs 21.
    if (GetDataType() == ftGuid) return 39;
    return FSize + 1;
}

void TStringField::SetFixedChar(bool Value) {
    FFixedChar = Value;
    // Only the two plain string types swap; a GUID or wide string field keeps its type and just
    // records the flag.
    if (GetDataType() == ftString || GetDataType() == ftFixedChar)
        SetDataType(Value ? ftFixedChar : ftString);
}

void TStringField::SetFieldType(TFieldType Value) {
    // Keeps FFixedChar in step with the type, because GetValue trims by that flag. Other types are
    // ignored, so the type set by the constructor stays.
    if (Value == ftString || Value == ftFixedChar) {
        SetDataType(Value);
        FFixedChar = Value == ftFixedChar;
    }
}

bool TStringField::GetValue(AnsiString& Value) {
    // Returns false and leaves Value alone when the field is null, which lets GetAsVariant tell
    // null from an empty string.
    const Integer Size = GetDataSize();
    // Most fields are short: their buffer lives on the stack.
    char Small[256];
    // Declared outside the branch because Buffer may point into it until the text is copied out.
    std::vector<char> Large;
    char* Buffer = Small;
    // The extra byte leaves room for the terminator forced in below. A data size of 255 needs 256
    // bytes and still fits on the stack; 256 needs 257 and goes to the heap.
    if (static_cast<std::size_t>(Size) + 1 > sizeof Small) {
        Large.assign(static_cast<std::size_t>(Size) + 1, '\0');
        Buffer = Large.data();
    } else
        std::memset(Small, 0, static_cast<std::size_t>(Size) + 1);
    if (!GetData(Buffer)) return false;
    // The buffer came from outside; never read past it.
    Buffer[static_cast<std::size_t>(Size)] = '\0';
    // Translates in place. The flag gives the direction: false when reading, true in SetAsString
    // when writing.
    if (GetTransliterate() && FDataSet) FDataSet->Translate(Buffer, Buffer, false);
    Value.assign(Buffer);
    // Fixed-length values may come padded, so trailing blanks are dropped; blanks that were really
    // part of such a value are lost as well.
    if (FFixedChar) Value = TrimRight(Value);
    return true;
}

AnsiString TStringField::GetAsString() {
    // Null and an empty string look the same here; use GetAsVariant where the difference matters.
    AnsiString Result;
    GetValue(Result);
    return Result;
}

void TStringField::SetAsString(const AnsiString& Value) {
    const Integer Size = GetDataSize();
    std::vector<char> Buffer(static_cast<std::size_t>(Size) + 1, '\0');
    // Longer text is cut without an error. With FSize 20 the data size is 21, so at most 20 bytes
    // are copied and one is left for the terminator.
    const std::size_t Len = std::min(Value.size(), static_cast<std::size_t>(Size - 1));
    std::memcpy(Buffer.data(), Value.data(), Len);
    Buffer[Len] = '\0';
    if (GetTransliterate() && FDataSet) FDataSet->Translate(Buffer.data(), Buffer.data(), true);
    // Terminates once more at the last byte of the field, since the translation has rewritten the
    // buffer.
    Buffer[static_cast<std::size_t>(Size) - 1] = '\0';
    SetData(Buffer.data());
}

Integer TStringField::GetAsInteger() {
    // The conversions in this class work on the text, so a null field hands them an empty string,
    // whereas a null TIntegerField reads as 0.
    return StrToInt(GetAsString());
}
void TStringField::SetAsInteger(Integer Value) {
    SetAsString(IntToStr(Value));
}
Int64 TStringField::GetAsLargeInt() {
    return StrToInt64(GetAsString());
}
void TStringField::SetAsLargeInt(Int64 Value) {
    SetAsString(IntToStr(Value));
}
double TStringField::GetAsFloat() {
    return static_cast<double>(StrToFloat(GetAsString()));
}
void TStringField::SetAsFloat(double Value) {
    SetAsString(FloatToStr(Value));
}

bool TStringField::GetAsBoolean() {
    const AnsiString S = GetAsString();
    // Only the first character counts: "Yes" and "true" are true, while "1", an empty string and
    // null are false. SetAsBoolean writes "T" or "F", which this reads back correctly.
    return !S.empty() && (S[0] == 'T' || S[0] == 't' || S[0] == 'Y' || S[0] == 'y');
}
void TStringField::SetAsBoolean(bool Value) {
    SetAsString(Value ? "T" : "F");
}
TDateTime TStringField::GetAsDateTime() {
    return StrToDateTime(GetAsString());
}
void TStringField::SetAsDateTime(TDateTime Value) {
    SetAsString(DateTimeToStr(Value));
}

Variant TStringField::GetAsVariant() {
    AnsiString S;
    // Checks the result of GetValue instead of using GetAsString, which would turn null into an
    // empty string.
    if (!GetValue(S)) return Null();
    return Variant(std::move(S));
}

void TStringField::SetVarValue(const Variant& Value) {
    SetAsString(VarToStr(Value));
}

// --- TWideStringField ----------------------------------------------------------------

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) {
    SetDataType(ftWideString);
}

Integer TWideStringField::GetDataSize() const {
    // Two bytes for each character and for one more, plus 4: FSize 20 gives 4 + 21 * 2 = 46.
    return 4 + (FSize + 1) * 2;
}

WideString TWideStringField::GetAsWideString() {
    WideString Result;
    // The pointer refers to a WideString object and not to raw characters, and the second argument
    // is false to match. SetAsWideString must pass the same pair.
    if (!GetData(&Result, false)) return WideString();
    return Result;
}

void TWideStringField::SetAsWideString(const WideString& Value) {
    SetData(&Value, false);
}

AnsiString TWideStringField::GetAsString() {
    // The ANSI accessors go through the wide ones, so the byte buffer and the translation step of
    // TStringField are not used here.
    return WideToAnsi(GetAsWideString());
}

void TWideStringField::SetAsString(const AnsiString& Value) {
    SetAsWideString(AnsiToWide(Value));
}

Variant TWideStringField::GetAsVariant() {
    WideString Result;
    // Reads the data directly, because GetAsWideString would hide null behind an empty string.
    if (!GetData(&Result, false)) return Null();
    return Variant(Result);
}

void TWideStringField::SetVarValue(const Variant& Value) {
    SetAsWideString(VarToWideStr(Value));
}

// --- TGuidField ----------------------------------------------------------------------

TGuidField::TGuidField(TComponent* AOwner) : TStringField(AOwner) {
    // Replaces the base constructor's type and size. The size has to be 38, the one value SetSize
    // accepts.
    SetDataType(ftGuid);
    FSize = 38;
}

void TGuidField::SetSize(Integer Value) {
    // The length of a GUID's text is fixed and GetDataSize reports 39 whatever FSize holds, so
    // another size would contradict the buffer.
    if (Value != 38) DatabaseError(SInvalidFieldSize);
    TStringField::SetSize(Value);
}

// --- TNumericField ---------------------------------------------------------------------

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) {
    FAlignment = taRightJustify;
}

void TNumericField::SetDisplayFormat(const AnsiString& Value) {
    SetLayoutProp(FDisplayFormat, Value);
}

void TNumericField::SetEditFormat(const AnsiString& Value) {
    SetLayoutProp(FEditFormat, Value);
}

const AnsiString& TNumericField::TextFormat(bool DisplayText) const {
    // The condition groups as (DisplayText or no edit format). Editing therefore falls back to the
    // display format when no edit format is set. The result refers to a member, so it must not
    // outlive the field.
    return DisplayText || FEditFormat.empty() ? FDisplayFormat : FEditFormat;
}

AnsiString TNumericField::IntegerText(Int64 Value, bool DisplayText) const {
    const AnsiString& Fmt = TextFormat(DisplayText);
    // Without a format the integer is printed directly and never passes through floating point.
    return Fmt.empty() ? IntToStr(Value) : FormatFloat(Fmt, static_cast<Extended>(Value));
}

bool TNumericField::IsValidChar(char InputChar) {
    // Judges one typed character at a time, so a sequence like "1-+e" gets through here and is
    // refused when SetAsString parses the whole text. Integer fields inherit the same set,
    // including the separator and the exponent letter.
    return (InputChar >= '0' && InputChar <= '9') || InputChar == '+' || InputChar == '-' ||
           InputChar == DecimalSeparator || InputChar == 'E' || InputChar == 'e';
}

// --- TIntegerField -------------------------------------------------------------------------

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftInteger);
    // This range belongs to the data type. It is separate from FMinValue and FMaxValue, the limits
    // a user of the field may set, and applies when those are both 0.
    SetRange(INT32_MIN, INT32_MAX);
}

void TIntegerField::SetRange(Int64 Min, Int64 Max) {
    FMinRange = Min;
    FMaxRange = Max;
}

Integer TIntegerField::GetDataSize() const {
    // This must agree with the switches in GetValue and SetAsInteger, which copy 2 bytes for these
    // two types and 4 for the rest.
    return GetDataType() == ftSmallint || GetDataType() == ftWord ? 2 : 4;
}

bool TIntegerField::GetValue(Integer& Value) {
    // Large enough for the widest type handled here. The stored bytes are then read by data type:
    // two bytes of 0xFF give -1 for ftSmallint but 65535 for ftWord.
    unsigned char Data[4] = {};
    if (!GetData(Data)) return false;
    switch (GetDataType()) {
    case ftSmallint: {
        SmallInt V;
        std::memcpy(&V, Data, sizeof(V));
        Value = V;
        break;
    }
    case ftWord: {
        Word V;
        std::memcpy(&V, Data, sizeof(V));
        Value = V;
        break;
    }
    default:
        std::memcpy(&Value, Data, sizeof(Value));
        break;
    }
    return true;
}

// Takes 64-bit values so that SetAsLargeInt can report a number that does not fit an Integer.
void TIntegerField::RangeError(Int64 Value, Int64 Min, Int64 Max) {
    DatabaseErrorFmt(SFieldIntRangeError, {Value, GetDisplayName(), Min, Max});
}

void TIntegerField::SetAsInteger(Integer Value) {
    // Both limits at 0 mean that none are set. As soon as one is nonzero both apply: with a
    // maximum of 100 and the minimum left at 0, a value of -5 is refused.
    if (FMinValue != 0 || FMaxValue != 0) {
        if (Value < FMinValue || Value > FMaxValue) RangeError(Value, FMinValue, FMaxValue);
    } else if (Value < FMinRange || Value > FMaxRange)
        RangeError(Value, FMinRange, FMaxRange);
    // Zeroed so that the two bytes a 16-bit type leaves unused hold a known value.
    unsigned char Data[4] = {};
    switch (GetDataType()) {
    case ftSmallint: {
        const auto V = static_cast<SmallInt>(Value);
        std::memcpy(Data, &V, sizeof(V));
        break;
    }
    case ftWord: {
        const auto V = static_cast<Word>(Value);
        std::memcpy(Data, &V, sizeof(V));
        break;
    }
    default:
        std::memcpy(Data, &Value, sizeof(Value));
        break;
    }
    SetData(Data);
}

Integer TIntegerField::GetAsInteger() {
    Integer V = 0;
    return GetValue(V) ? V : 0;
}

AnsiString TIntegerField::GetAsString() {
    Integer V = 0;
    return GetValue(V) ? IntToStr(V) : AnsiString();
}

void TIntegerField::SetAsString(const AnsiString& Value) {
    // Empty text means null, not 0.
    if (Value.empty()) {
        Clear();
        return;
    }
    Integer V = 0;
    // Parses without raising, so the error can name the field as well as the text.
    if (!TryStrToInt(Value, V)) DatabaseErrorFmt(SInvalidIntegerValue, {Value, GetDisplayName()});
    SetAsInteger(V);
}

Int64 TIntegerField::GetAsLargeInt() {
    return GetAsInteger();
}

void TIntegerField::SetAsLargeInt(Int64 Value) {
    // Checked here in 64 bits because the cast below would wrap: 4294967297 would arrive in
    // SetAsInteger as 1 and pass its check.
    const Int64 Min = FMinValue != 0 || FMaxValue != 0 ? FMinValue : FMinRange;
    const Int64 Max = FMinValue != 0 || FMaxValue != 0 ? FMaxValue : FMaxRange;
    if (Value < Min || Value > Max) RangeError(Value, Min, Max);
    SetAsInteger(static_cast<Integer>(Value));
}

double TIntegerField::GetAsFloat() {
    return GetAsInteger();
}

void TIntegerField::SetAsFloat(double Value) {
    // std::round takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The test below
    // is written as a negated range because NaN fails every comparison and is thus refused.
    const double R = std::round(Value);
    if (!(R >= static_cast<double>(INT64_MIN) && R <= static_cast<double>(INT64_MAX)))
        DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    SetAsLargeInt(static_cast<Int64>(R));
}

Variant TIntegerField::GetAsVariant() {
    Integer V = 0;
    if (!GetValue(V)) return Null();
    // The variant keeps the field's own width and sign: 16-bit signed, 16-bit unsigned or 32-bit.
    switch (GetDataType()) {
    case ftSmallint:
        return Variant(static_cast<short>(V));
    case ftWord:
        return Variant(static_cast<unsigned short>(V));
    default:
        return Variant(V);
    }
}

void TIntegerField::SetVarValue(const Variant& Value) {
    SetAsLargeInt(Value.AsInt64());
}

void TIntegerField::GetText(AnsiString& Text, bool DisplayText) {
    Integer V = 0;
    // A null field shows as empty text, even when a format is set.
    Text = GetValue(V) ? IntegerText(V, DisplayText) : AnsiString();
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
    // The type must change along with the range: the type selects the 2-byte copy and the range
    // refuses numbers that would not fit it. TWordField does the same for its unsigned range.
    SetDataType(ftSmallint);
    SetRange(-32768, 32767);
}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftWord);
    SetRange(0, 65535);
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) {
    // Keeps the 32-bit range and the 4-byte layout of the base class; only the type differs.
    SetDataType(ftAutoInc);
}

// --- TLargeintField ------------------------------------------------------------------------------

TLargeintField::TLargeintField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftLargeint);
}

bool TLargeintField::GetValue(Int64& Value) {
    // Reads into a local so that the caller's variable is unchanged when the field is null.
    Int64 V = 0;
    if (!GetData(&V)) return false;
    Value = V;
    return true;
}

Int64 TLargeintField::GetAsLargeInt() {
    Int64 V = 0;
    return GetValue(V) ? V : 0;
}

void TLargeintField::SetAsLargeInt(Int64 Value) {
    // As in TIntegerField, two zeros mean no limits. No type range is needed, since an Int64
    // argument already fits the field.
    if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
        DatabaseErrorFmt(SFieldIntRangeError, {Value, GetDisplayName(), FMinValue, FMaxValue});
    SetData(&Value);
}

Integer TLargeintField::GetAsInteger() {
    const Int64 V = GetAsLargeInt();
    // Raises instead of cutting the value down: 2147483648 is one too large for an Integer and
    // would otherwise turn negative.
    if (V < INT32_MIN || V > INT32_MAX) DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    return static_cast<Integer>(V);
}

void TLargeintField::SetAsInteger(Integer Value) {
    SetAsLargeInt(Value);
}
double TLargeintField::GetAsFloat() {
    return static_cast<double>(GetAsLargeInt());
}

void TLargeintField::SetAsFloat(double Value) {
    const double R = std::round(Value);
    // The bounds are -2^63 and 2^63. The lower one fits an Int64 and is allowed, while the upper
    // one is one more than the largest Int64 and is excluded. NaN fails both tests and raises too.
    if (!(R >= -9.2233720368547748e18 && R < 9.2233720368547748e18))
        DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    SetAsLargeInt(static_cast<Int64>(R));
}

AnsiString TLargeintField::GetAsString() {
    Int64 V = 0;
    return GetValue(V) ? IntToStr(V) : AnsiString();
}

void TLargeintField::SetAsString(const AnsiString& Value) {
    if (Value.empty()) {
        // Clear makes the field null, so deleting the text in an editor does not store 0.
        Clear();
        return;
    }
    Int64 V = 0;
    if (!TryStrToInt64(Value, V)) DatabaseErrorFmt(SInvalidIntegerValue, {Value, GetDisplayName()});
    SetAsLargeInt(V);
}

Variant TLargeintField::GetAsVariant() {
    Int64 V = 0;
    // Needed because GetAsLargeInt returns 0 for null, the same as for a stored 0.
    if (!GetValue(V)) return Null();
    return Variant(static_cast<long long>(V));
}

void TLargeintField::SetVarValue(const Variant& Value) {
    SetAsLargeInt(Value.AsInt64());
}

void TLargeintField::GetText(AnsiString& Text, bool DisplayText) {
    Int64 V = 0;
    Text = GetValue(V) ? IntegerText(V, DisplayText) : AnsiString();
}

// --- TFloatField ------------------------------------------------------------------------------------

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftFloat);
}

void TFloatField::SetCurrency(bool Value) {
    SetLayoutProp(FCurrency, Value);
}

void TFloatField::SetPrecision(Integer Value) {
    // Values outside the range are moved to its nearest end without an error: 0 becomes 2 and 20
    // becomes 15.
    FPrecision = std::clamp(Value, 2, 15);
    NotifyLayoutChange();
}

double TFloatField::GetAsFloat() {
    double V = 0;
    // Null reads as 0.0; the text and variant getters test GetData themselves so as to keep null
    // apart.
    return GetData(&V) ? V : 0.0;
}

void TFloatField::SetAsFloat(double Value) {
    // The limits apply when at least one of them is nonzero. The other setters of this class come
    // through here, so the check covers them too.
    if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
        DatabaseErrorFmt(SFieldRangeError, {Value, GetDisplayName(), FMinValue, FMaxValue});
    SetData(&Value);
}

Integer TFloatField::GetAsInteger() {
    // Rounds first and tests the rounded value, so 2147483647.4 is accepted and 2147483647.5
    // raises. The negated form also refuses NaN.
    const double V = std::round(GetAsFloat());
    if (!(V >= INT32_MIN && V <= INT32_MAX)) DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    return static_cast<Integer>(V);
}

void TFloatField::SetAsInteger(Integer Value) {
    SetAsFloat(Value);
}
Int64 TFloatField::GetAsLargeInt() {
    return static_cast<Int64>(std::round(GetAsFloat()));
}
void TFloatField::SetAsLargeInt(Int64 Value) {
    SetAsFloat(static_cast<double>(Value));
}
Currency TFloatField::GetAsCurrency() {
    return Currency(GetAsFloat());
}
void TFloatField::SetAsCurrency(const Currency& Value) {
    SetAsFloat(Value.ToDouble());
}

AnsiString TFloatField::GetAsString() {
    double V = 0;
    // Uses neither the formats nor the precision of the field; those matter only in GetText.
    return GetData(&V) ? FloatToStr(V) : AnsiString();
}

void TFloatField::SetAsString(const AnsiString& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    Extended V = 0;
    // Parsing gives an Extended, and storing it as a double may round off its last digits.
    if (!TextToFloat(Value, V)) DatabaseErrorFmt(SInvalidFloatValue, {Value, GetDisplayName()});
    SetAsFloat(static_cast<double>(V));
}

Variant TFloatField::GetAsVariant() {
    double V = 0;
    if (!GetData(&V)) return Null();
    return Variant(V);
}

void TFloatField::SetVarValue(const Variant& Value) {
    SetAsFloat(Value.AsDouble());
}

void TFloatField::GetText(AnsiString& Text, bool DisplayText) {
    double V = 0;
    if (!GetData(&V)) {
        Text.clear();
        return;
    }
    // An explicit format wins over the currency setting, and the currency setting wins over the
    // general form. For currency, the edit text uses ffFixed, which has no currency symbol the
    // user would have to type around.
    const AnsiString& Fmt = TextFormat(DisplayText);
    if (!Fmt.empty()) {
        Text = FormatFloat(Fmt, V);
        return;
    }
    if (FCurrency)
        Text = FloatToStrF(V, DisplayText ? ffCurrency : ffFixed, FPrecision, CurrencyDecimals);
    else
        Text = FloatToStrF(V, ffGeneral, FPrecision, 0);
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    // Stores a double like its base class; only the type and the currency style of the text
    // differ.
    SetDataType(ftCurrency);
    SetCurrency(true);
}

// --- TBCDField --------------------------------------------------------------------------------------

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftBCD);
    // The same default size as declared in Published.
    FSize = 4;
}

void TBCDField::SetCurrency(bool Value) {
    SetLayoutProp(FCurrency, Value);
}

void TBCDField::SetPrecision(Integer Value) {
    // Comes first, so a failed check leaves the precision as it was.
    CheckInactive();
    FPrecision = std::clamp(Value, 0, 32);
}

Currency TBCDField::GetAsCurrency() {
    Currency C;
    // With false the buffer is a Currency, with true, as in GetAsBCD, it is a TBcd. The flag and
    // the type of the pointer must match, or the data would be written in the wrong layout.
    return GetData(&C, false) ? C : Currency();
}

void TBCDField::SetAsCurrency(const Currency& Value) {
    // Compared as Currency, so the check is exact; the doubles below only serve the error message.
    // Two zero limits mean no check.
    if ((FMinValue != Currency() || FMaxValue != Currency()) && (Value < FMinValue || Value > FMaxValue))
        DatabaseErrorFmt(SFieldRangeError,
                         {Value.ToDouble(), GetDisplayName(), FMinValue.ToDouble(), FMaxValue.ToDouble()});
    SetData(&Value, false);
}

TBcd TBCDField::GetAsBCD() {
    TBcd B;
    // Reads the TBcd directly, so this getter does not pass through Currency, whereas the setter
    // below does.
    return GetData(&B, true) ? B : NullBcd();
}

void TBCDField::SetAsBCD(const TBcd& Value) {
    Currency C;
    // The field writes its value as Currency, so a BCD number that cannot be converted to one
    // raises here. SetAsCurrency then applies the limits.
    if (!BCDToCurr(Value, C)) DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    SetAsCurrency(C);
}

Integer TBCDField::GetAsInteger() {
    // Goes through Int64 so that a large Currency is caught by the range test and not cut off by a
    // direct cast.
    const Int64 V = GetAsCurrency().ToInt64();
    if (V < INT32_MIN || V > INT32_MAX) DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    return static_cast<Integer>(V);
}

void TBCDField::SetAsInteger(Integer Value) {
    SetAsCurrency(Currency(Value));
}
double TBCDField::GetAsFloat() {
    return GetAsCurrency().ToDouble();
}

void TBCDField::SetAsFloat(double Value) {
    Currency C;
    // A double can be far larger than a Currency, hence the checked conversion and an error that
    // names the field.
    if (!TryFloatToCurr(Value, C)) DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    SetAsCurrency(C);
}

AnsiString TBCDField::GetAsString() {
    Currency C;
    return GetData(&C, false) ? CurrToStr(C) : AnsiString();
}

void TBCDField::SetAsString(const AnsiString& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    Currency C;
    // Parses straight to Currency without a detour through double, which cannot hold most decimal
    // fractions exactly.
    if (!TryStrToCurr(Value, C)) DatabaseErrorFmt(SInvalidFloatValue, {Value, GetDisplayName()});
    SetAsCurrency(C);
}

Variant TBCDField::GetAsVariant() {
    Currency C;
    if (!GetData(&C, false)) return Null();
    return Variant(C);
}

void TBCDField::SetVarValue(const Variant& Value) {
    SetAsCurrency(Value.AsCurrency());
}

void TBCDField::GetText(AnsiString& Text, bool DisplayText) {
    Currency C;
    // Null gives empty text whatever the format.
    if (!GetData(&C, false)) {
        Text.clear();
        return;
    }
    const AnsiString& Fmt = TextFormat(DisplayText);
    // An explicit format comes first, then the currency style, then the plain number. The currency
    // style is ffCurrency for display and ffFixed for editing.
    if (!Fmt.empty())
        Text = FormatCurr(Fmt, C);
    else if (FCurrency)
        Text = CurrToStrF(C, DisplayText ? ffCurrency : ffFixed, CurrencyDecimals);
    else
        Text = CurrToStr(C);
}

// --- TFMTBCDField -------------------------------------------------------------------------------------

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftFMTBcd);
    FSize = 8;
}

void TFMTBCDField::SetCurrency(bool Value) {
    SetLayoutProp(FCurrency, Value);
}

void TFMTBCDField::SetPrecision(Integer Value) {
    CheckInactive();
    // Limits the precision to what the BCD type can hold; a value outside the range is moved to
    // the nearest end without an error.
    FPrecision = std::clamp(Value, 0, MaxFMTBcdFractionSize);
}

TBcd TFMTBCDField::GetAsBCD() {
    TBcd B;
    return GetData(&B) ? B : NullBcd();
}

void TFMTBCDField::SetAsBCD(const TBcd& Value) {
    // The other setters of this class convert to TBcd and end here. This class checks no minimum
    // or maximum.
    SetData(&Value);
}

Currency TFMTBCDField::GetAsCurrency() {
    Currency C;
    // A TBcd can hold numbers that a Currency cannot, so this getter may raise on a valid stored
    // value. Null arrives as NullBcd.
    if (!BCDToCurr(GetAsBCD(), C)) DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    return C;
}

void TFMTBCDField::SetAsCurrency(const Currency& Value) {
    TBcd B;
    if (!CurrToBCD(Value, B)) DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    SetAsBCD(B);
}

Integer TFMTBCDField::GetAsInteger() {
    // Turns the BCD library's own exception into a database error that names the field.
    // DatabaseErrorFmt does not return, so no value is needed after the handler.
    try {
        return BcdToInteger(GetAsBCD());
    } catch (EBcdException&) {
        DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    }
}

void TFMTBCDField::SetAsInteger(Integer Value) {
    SetAsBCD(IntegerToBcd(Value));
}
double TFMTBCDField::GetAsFloat() {
    // A double keeps about 15 to 17 significant digits, so longer numbers lose their tail;
    // GetAsBCD and GetAsString work on the full value.
    return BcdToDouble(GetAsBCD());
}
void TFMTBCDField::SetAsFloat(double Value) {
    SetAsBCD(DoubleToBcd(Value));
}

AnsiString TFMTBCDField::GetAsString() {
    TBcd B;
    return GetData(&B) ? BcdToStr(B) : AnsiString();
}

void TFMTBCDField::SetAsString(const AnsiString& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    TBcd B;
    if (!TryStrToBcd(Value, B)) DatabaseErrorFmt(SInvalidBcdFieldValue, {Value, GetDisplayName()});
    SetAsBCD(B);
}

Variant TFMTBCDField::GetAsVariant() {
    TBcd B;
    if (!GetData(&B)) return Null();
    // Wraps the BCD in a variant of its own kind, so no digits are lost on the way to a double or
    // Currency.
    return VarFMTBcdCreate(B);
}

void TFMTBCDField::SetVarValue(const Variant& Value) {
    SetAsBCD(VarToBcd(Value));
}

void TFMTBCDField::GetText(AnsiString& Text, bool DisplayText) {
    TBcd B;
    if (!GetData(&B)) {
        Text.clear();
        return;
    }
    // A custom format works on the value as a double, while the other two forms take the BCD
    // itself. The currency form uses at most 20 digits: precision 32 gives 20, precision 12 gives
    // 12, and 0, meaning not set, gives 18.
    const AnsiString& Fmt = TextFormat(DisplayText);
    if (!Fmt.empty())
        Text = FormatFloat(Fmt, BcdToDouble(B));
    else if (FCurrency)
        Text = BcdToStrF(B, DisplayText ? ffCurrency : ffFixed,
                         FPrecision > 0 ? std::min(FPrecision, 20) : 18, CurrencyDecimals);
    else
        Text = BcdToStr(B);
}

// --- TBooleanField -------------------------------------------------------------------------------------

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftBoolean);
    // Goes through the setter so that FTextValues is filled as well.
    SetDisplayValues("True;False");
}

void TBooleanField::SetDisplayValues(const AnsiString& Value) {
    FDisplayValues = Value;
    // The text before the ';' stands for true, the rest for false. For "Yes;No" the position is 4,
    // so Copy takes 3 characters from 1 and then everything from 5. Without a ';' the whole text
    // stands for true and false has an empty text.
    const Integer P = Pos(';', Value);
    AnsiString True = P == 0 ? Value : Copy(Value, 1, P - 1);
    AnsiString False = P == 0 ? AnsiString() : Copy(Value, P + 1, static_cast<Integer>(Value.size()));
    // Indexed by the Boolean value: 1 for true, 0 for false.
    FTextValues[1] = True;
    FTextValues[0] = False;
    NotifyLayoutChange();
}

bool TBooleanField::GetAsBoolean() {
    Word V = 0;
    // Any nonzero word counts as true, not just the 0xFFFF written by SetAsBoolean. Null reads as
    // false.
    return GetData(&V) && V != 0;
}

void TBooleanField::SetAsBoolean(bool Value) {
    // Stored as a 16-bit Boolean: -1 for true.
    const Word V = Value ? 0xFFFF : 0;
    SetData(&V);
}

Integer TBooleanField::GetAsInteger() {
    return GetAsBoolean() ? 1 : 0;
}
void TBooleanField::SetAsInteger(Integer Value) {
    SetAsBoolean(Value != 0);
}

AnsiString TBooleanField::GetAsString() {
    Word V = 0;
    // Null gives empty text, which can look the same as a value whose display text is empty.
    if (!GetData(&V)) return AnsiString();
    return FTextValues[V != 0 ? 1 : 0];
}

void TBooleanField::SetAsString(const AnsiString& Value) {
    const Integer L = static_cast<Integer>(Value.size());
    if (L == 0) {
        // Empty input selects the value whose display text is empty, with false tried first. If
        // both have a text, empty input means null.
        if (FTextValues[0].empty())
            SetAsBoolean(false);
        else if (FTextValues[1].empty())
            SetAsBoolean(true);
        else
            Clear();
        return;
    }
    // Accepts any leading part in any case: "t" matches "True". False is tried first, so with
    // "On;Off" the input "o" gives false. Input longer than a display text cannot match it, so
    // "Trues" raises.
    if (AnsiCompareText(Value, Copy(FTextValues[0], 1, L)) == 0)
        SetAsBoolean(false);
    else if (AnsiCompareText(Value, Copy(FTextValues[1], 1, L)) == 0)
        SetAsBoolean(true);
    else
        DatabaseErrorFmt(SInvalidBoolValue, {Value, GetDisplayName()});
}

Variant TBooleanField::GetAsVariant() {
    Word V = 0;
    if (!GetData(&V)) return Null();
    return Variant(V != 0);
}

void TBooleanField::SetVarValue(const Variant& Value) {
    SetAsBoolean(Value.AsBoolean());
}

void TBooleanField::GetText(AnsiString& Text, bool DisplayText) {
    (void)DisplayText;
    // Display and edit text are the same, so what is shown can be typed back through SetAsString.
    Text = GetAsString();
}

Integer TBooleanField::GetDefaultWidth() const {
    // Wide enough for the longer of the two texts: 5 for "True;False".
    return static_cast<Integer>(std::max(FTextValues[0].size(), FTextValues[1].size()));
}

// --- TDateTimeField -------------------------------------------------------------------------------------

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftDateTime);
}

Integer TDateTimeField::GetDataSize() const {
    // A date or a time alone takes 4 bytes in the record, the combined value 8.
    return GetDataType() == ftDateTime ? 8 : 4;
}

void TDateTimeField::SetDisplayFormat(const AnsiString& Value) {
    SetLayoutProp(FDisplayFormat, Value);
}

TDateTime TDateTimeField::GetAsDateTime() {
    TDateTime D = 0;
    // The false argument asks for a TDateTime, so this local is right for the date and time types
    // too, although their stored form takes only 4 bytes. SetAsDateTime passes the same flag.
    return GetData(&D, false) ? D : 0.0;
}

void TDateTimeField::SetAsDateTime(TDateTime Value) {
    SetData(&Value, false);
}
double TDateTimeField::GetAsFloat() {
    // TDateTime is a floating-point day count, so no conversion is needed in either direction.
    return GetAsDateTime();
}
void TDateTimeField::SetAsFloat(double Value) {
    SetAsDateTime(Value);
}

AnsiString TDateTimeField::GetAsString() {
    AnsiString Text;
    // Takes the edit text, so DisplayFormat has no influence on AsString and a purely decorative
    // format does not reach code that parses the result.
    GetText(Text, false);
    return Text;
}

void TDateTimeField::SetAsString(const AnsiString& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    // Each type is parsed by the function that fits its edit text from GetText: a date alone, a
    // time alone, or both.
    switch (GetDataType()) {
    case ftDate:
        SetAsDateTime(StrToDate(Value));
        break;
    case ftTime:
        SetAsDateTime(StrToTime(Value));
        break;
    default:
        SetAsDateTime(StrToDateTime(Value));
        break;
    }
}

Variant TDateTimeField::GetAsVariant() {
    TDateTime D = 0;
    // Tested here because GetAsDateTime turns null into 0, which is itself a valid date.
    if (!GetData(&D, false)) return Null();
    return Variant::MakeDate(D);
}

void TDateTimeField::SetVarValue(const Variant& Value) {
    SetAsDateTime(VarToDateTime(Value));
}

void TDateTimeField::GetText(AnsiString& Text, bool DisplayText) {
    TDateTime D = 0;
    if (!GetData(&D, false)) {
        Text.clear();
        return;
    }
    AnsiString Fmt;
    // DisplayFormat applies to display text only. Otherwise a date uses the short date format and
    // a time the long time format; for a combined value Fmt stays empty and DateTimeToString
    // chooses.
    if (DisplayText && !FDisplayFormat.empty())
        Fmt = FDisplayFormat;
    else if (GetDataType() == ftDate)
        Fmt = ShortDateFormat;
    else if (GetDataType() == ftTime)
        Fmt = LongTimeFormat;
    DateTimeToString(Text, Fmt, D);
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) {
    // The type set here steers the parsing, the default format and the data size in the base
    // class.
    SetDataType(ftDate);
}

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) {
    SetDataType(ftTime);
}

// --- TSQLTimeStampField ------------------------------------------------------------------------------------

TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftTimeStamp);
}

void TSQLTimeStampField::SetDisplayFormat(const AnsiString& Value) {
    SetLayoutProp(FDisplayFormat, Value);
}

TSQLTimeStamp TSQLTimeStampField::GetAsSQLTimeStamp() {
    TSQLTimeStamp TS;
    // Null reads as NullSQLTimeStamp.
    return GetData(&TS) ? TS : NullSQLTimeStamp;
}

void TSQLTimeStampField::SetAsSQLTimeStamp(const TSQLTimeStamp& Value) {
    // Validates before storing, so an impossible date or time raises and the old value stays. The
    // other setters of this class end here and are covered too.
    CheckSqlTimeStamp(Value);
    SetData(&Value);
}

TDateTime TSQLTimeStampField::GetAsDateTime() {
    // Goes through TDateTime for callers that use that type; GetAsSQLTimeStamp gives the stored
    // value unconverted.
    return SQLTimeStampToDateTime(GetAsSQLTimeStamp());
}
void TSQLTimeStampField::SetAsDateTime(TDateTime Value) {
    SetAsSQLTimeStamp(DateTimeToSQLTimeStamp(Value));
}

AnsiString TSQLTimeStampField::GetAsString() {
    AnsiString Text;
    // As in TDateTimeField, this is the edit text, which leaves DisplayFormat out.
    GetText(Text, false);
    return Text;
}

void TSQLTimeStampField::SetAsString(const AnsiString& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    SetAsSQLTimeStamp(StrToSQLTimeStamp(Value));
}

Variant TSQLTimeStampField::GetAsVariant() {
    TSQLTimeStamp TS;
    if (!GetData(&TS)) return Null();
    return VarSQLTimeStampCreate(TS);
}

void TSQLTimeStampField::SetVarValue(const Variant& Value) {
    SetAsSQLTimeStamp(VarToSQLTimeStamp(Value));
}

void TSQLTimeStampField::GetText(AnsiString& Text, bool DisplayText) {
    TSQLTimeStamp TS;
    if (!GetData(&TS)) {
        Text.clear();
        return;
    }
    // An empty format leaves the layout to SQLTimeStampToStr.
    Text = SQLTimeStampToStr(DisplayText ? FDisplayFormat : AnsiString(), TS);
}

// --- binary fields
// ---------------------------------------------------------------------------------------------

TBinaryField::TBinaryField(TComponent* AOwner) : TField(AOwner) {}

bool TBinaryField::GetBytes(AnsiString& Bytes) {
    // At least one byte, so that data() gives a usable pointer even for a data size of 0.
    std::vector<char> Buffer(static_cast<std::size_t>(std::max(GetDataSize(), 1)), '\0');
    if (!GetData(Buffer.data())) return false;
    // A variable-length value starts with its length as a 16-bit word, followed by the bytes. A
    // fixed-length value has no length, so its full data size is returned, including any zeros
    // used as padding.
    if (GetDataType() == ftVarBytes) {
        Word Len = 0;
        std::memcpy(&Len, Buffer.data(), sizeof(Len));
        // The stored length is not trusted beyond the buffer.
        const std::size_t N = std::min<std::size_t>(Len, Buffer.size() - 2);
        Bytes.assign(Buffer.data() + 2, N);
    } else
        Bytes.assign(Buffer.data(), static_cast<std::size_t>(GetDataSize()));
    return true;
}

void TBinaryField::SetBytes(const AnsiString& Bytes) {
    // Starts out as zeros, so a short value is padded at the end. Bytes beyond the size of the
    // field are dropped without an error.
    std::vector<char> Buffer(static_cast<std::size_t>(std::max(GetDataSize(), 1)), '\0');
    if (GetDataType() == ftVarBytes) {
        // Three bytes are stored as the word 3 followed by the data at offset 2. This relies on
        // GetDataSize counting the two length bytes on top of GetSize.
        const std::size_t N = std::min(Bytes.size(), static_cast<std::size_t>(GetSize()));
        const auto Len = static_cast<Word>(N);
        std::memcpy(Buffer.data(), &Len, sizeof(Len));
        std::memcpy(Buffer.data() + 2, Bytes.data(), N);
    } else
        std::memcpy(Buffer.data(), Bytes.data(),
                    std::min(Bytes.size(), static_cast<std::size_t>(GetDataSize())));
    SetData(Buffer.data());
}

AnsiString TBinaryField::GetAsString() {
    // Returns the raw bytes, which may include zeros; null gives an empty string.
    AnsiString Bytes;
    GetBytes(Bytes);
    return Bytes;
}

void TBinaryField::SetAsString(const AnsiString& Value) {
    SetBytes(Value);
}

Variant TBinaryField::GetAsVariant() {
    AnsiString Bytes;
    if (!GetBytes(Bytes)) return Null();
    const Integer N = static_cast<Integer>(Bytes.size());
    // The bounds are inclusive, so 4 bytes give 0..3 and an empty value gives 0..-1.
    Variant Result = VarArrayCreate({0, N - 1}, varByte);
    // An empty array has nothing to copy, so it is never locked. Each lock must be matched by an
    // unlock before the variant is used further.
    if (N > 0) {
        void* Data = VarArrayLock(Result);
        std::memcpy(Data, Bytes.data(), Bytes.size());
        VarArrayUnlock(Result);
    }
    return Result;
}

void TBinaryField::SetVarValue(const Variant& Value) {
    // Anything but an array is stored as the bytes of its text.
    if (!VarIsArray(Value)) {
        SetBytes(VarToStr(Value));
        return;
    }
    // The copy below treats the data as one run of bytes, so other element types or more
    // dimensions are refused.
    if (VarArrayDimCount(Value) != 1 || (VarType(Value) & varTypeMask) != varByte)
        DatabaseErrorFmt(SInvalidVarByteArray, {GetDisplayName()});
    // Counts from both bounds because an array need not start at 0: bounds 1..4 give 4 bytes. An
    // empty array gives 0, and the bytes stay empty.
    const Integer N = VarArrayHighBound(Value, 1) - VarArrayLowBound(Value, 1) + 1;
    AnsiString Bytes(static_cast<std::size_t>(std::max(N, 0)), '\0');
    if (N > 0) {
        const void* Data = VarArrayLock(Value);
        std::memcpy(Bytes.data(), Data, Bytes.size());
        VarArrayUnlock(Value);
    }
    SetBytes(Bytes);
}

TBytesField::TBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
    // Size 16 repeats the default in TBinaryField::Published; TVarBytesField does the same.
    SetDataType(ftBytes);
    FSize = 16;
}

TVarBytesField::TVarBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
    SetDataType(ftVarBytes);
    FSize = 16;
}

// --- published properties --------------------------------------------------------------------------------

void TStringField::Published(TPublisher& P) {
    // The defaults here match what the constructor sets up; change both together.
    P.Prop("FixedChar", &TStringField::GetFixedChar, &TStringField::SetFixedChar).Default(false);
    P.Prop("Size", &TField::GetSize, &TField::SetSize).Default(20);
    P.Prop("Transliterate", &TField::GetTransliterate, &TField::SetTransliterate).Default(true);
}

void TNumericField::Published(TPublisher& P) {
    P.Prop("DisplayFormat", &TNumericField::GetDisplayFormat, &TNumericField::SetDisplayFormat);
    P.Prop("EditFormat", &TNumericField::GetEditFormat, &TNumericField::SetEditFormat);
}

void TIntegerField::Published(TPublisher& P) {
    // A default of 0 for both limits fits the rule in SetAsInteger that two zeros mean no limits.
    P.Prop("MaxValue", &TIntegerField::GetMaxValue, &TIntegerField::SetMaxValue).Default(0);
    P.Prop("MinValue", &TIntegerField::GetMinValue, &TIntegerField::SetMinValue).Default(0);
}

void TLargeintField::Published(TPublisher& P) {
    P.Prop("MaxValue", &TLargeintField::GetMaxValue, &TLargeintField::SetMaxValue);
    P.Prop("MinValue", &TLargeintField::GetMinValue, &TLargeintField::SetMinValue);
}

void TFloatField::Published(TPublisher& P) {
    P.Prop("Currency", &TFloatField::GetCurrency, &TFloatField::SetCurrency).Default(false);
    P.Prop("MaxValue", &TFloatField::GetMaxValue, &TFloatField::SetMaxValue);
    P.Prop("MinValue", &TFloatField::GetMinValue, &TFloatField::SetMinValue);
    // The default of 15 is the upper end of the range SetPrecision allows.
    P.Prop("Precision", &TFloatField::GetPrecision, &TFloatField::SetPrecision).Default(15);
}

void TBCDField::Published(TPublisher& P) {
    P.Prop("Currency", &TBCDField::GetCurrency, &TBCDField::SetCurrency).Default(false);
    P.Prop("MaxValue", &TBCDField::GetMaxValue, &TBCDField::SetMaxValue);
    P.Prop("MinValue", &TBCDField::GetMinValue, &TBCDField::SetMinValue);
    P.Prop("Precision", &TBCDField::GetPrecision, &TBCDField::SetPrecision).Default(0);
    // Matches the size set by the constructor.
    P.Prop("Size", &TField::GetSize, &TField::SetSize).Default(4);
}

void TFMTBCDField::Published(TPublisher& P) {
    P.Prop("Currency", &TFMTBCDField::GetCurrency, &TFMTBCDField::SetCurrency).Default(false);
    P.Prop("Precision", &TFMTBCDField::GetPrecision, &TFMTBCDField::SetPrecision).Default(15);
    // Also matches its constructor, which sets 8 where TBCDField sets 4.
    P.Prop("Size", &TField::GetSize, &TField::SetSize).Default(8);
}

void TBooleanField::Published(TPublisher& P) {
    P.Prop("DisplayValues", &TBooleanField::GetDisplayValues, &TBooleanField::SetDisplayValues);
}

void TDateTimeField::Published(TPublisher& P) {
    P.Prop("DisplayFormat", &TDateTimeField::GetDisplayFormat, &TDateTimeField::SetDisplayFormat);
}

void TSQLTimeStampField::Published(TPublisher& P) {
    P.Prop("DisplayFormat", &TSQLTimeStampField::GetDisplayFormat, &TSQLTimeStampField::SetDisplayFormat);
}

void TBinaryField::Published(TPublisher& P) {
    // One default serves both binary classes, since each constructor sets 16.
    P.Prop("Size", &TField::GetSize, &TField::SetSize).Default(16);
}
