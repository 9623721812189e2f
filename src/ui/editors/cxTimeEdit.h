// The time editor: a spin editor over a masked time of day (hours, minutes,
// seconds or fewer, 24-hour or with the locale's designator) whose number is
// the time in seconds; the date part of the value is kept while the time is
// edited and the field under the caret is the one stepped.
#pragma once

#include "ui/editors/cxSpinEdit.h"

enum TcxTimeEditTimeFormat { tfHourMinSec, tfHourMin, tfHour };
K_ENUM_INFO(TcxTimeEditTimeFormat, tfHourMinSec, tfHourMin, tfHour)

extern const TResStringRec cxSEditTimeConvertError;

// The display format and edit mask of a time format in either hour form.
struct TcxTimeEditFormatEntry {
    AnsiString DisplayFormat;
    AnsiString EditMask;
};
const TcxTimeEditFormatEntry& GetTimeEditFormat(TcxTimeEditTimeFormat Format, bool Use24Hour);
// The 12-hour masks again, from the locale's designators.
void RebuildTimeEditMasks();
// The seconds a step of a caret part moves: designator, hours, minutes, seconds.
int GetTimeEditStepSize(int Part);

// The parts of the text the caret can stand in.
constexpr int cxtpHour = 0, cxtpMinute = 1, cxtpSecond = 2, cxtpDesignator = 3;

class TcxCustomTimeEditProperties : public TcxCustomSpinEditProperties {
    K_CLASS(TcxCustomTimeEditProperties, TcxCustomSpinEditProperties)
public:
    explicit TcxCustomTimeEditProperties(TPersistent* AOwner = nullptr);
    void Assign(TPersistent* Source) override;

    bool GetShowDate() const { return FShowDate; }
    void SetShowDate(bool Value);
    TcxTimeEditTimeFormat GetTimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TcxTimeEditTimeFormat Value);
    bool GetUse24HourFormat() const { return FUse24HourFormat; }
    void SetUse24HourFormat(bool Value);
    void UpdateEditMask();

protected:
    // A change of the lookup items puts the time mask back.
    void LookupItemsChanged(TObject* Sender) override;

public:
    const AnsiString& GetTimeDisplayFormat() const {
        return GetTimeEditFormat(FTimeFormat, FUse24HourFormat).DisplayFormat;
    }
    // Length of the time part of the text: 8, 5 or 2 characters.
    int GetTimePartLength() const { return 8 - 3 * static_cast<int>(FTimeFormat); }
    // The text of a time value as the focused editor shows it, trailing blanks removed.
    AnsiString FormatTime(TDateTime Value);
    // The time of a text (12-hour form cut to its time part first); 0 when unreadable.
    TDateTime TextToTime(const AnsiString& Text);

    const TComponentMeta* GetContainerClass() override;
    bool IsDisplayValueValid(Variant& DisplayValue, bool AEditFocused) override;
    bool IsEditValueValid(Variant& EditValue, bool AEditFocused) override;
    void PrepareDisplayValue(const Variant& EditValue, Variant& DisplayValue, bool Focused) override;
    void ValidateDisplayValue(Variant& DisplayValue, AnsiString& ErrorText, bool& Error,
                              TObject* AEdit) override;
    int GetEditValueSource(bool Focused) override;
    void GetEmptyEditValue(Variant& EditValue) override;
    int CanUseDefaultDisplayFormat() override { return 3; }
    bool IsEditValueNumeric() override { return false; }
    bool CanStopAtBounds() override { return false; }
    bool ValidatesNumericText() override { return false; }
    bool KeepsSelectionOnSpin() override { return true; }
    void FormatChanged() override;

private:
    bool FShowDate = false;
    TcxTimeEditTimeFormat FTimeFormat = tfHourMinSec;
    bool FUse24HourFormat = true;
};

class TcxTimeEditProperties : public TcxCustomTimeEditProperties {
    K_CLASS(TcxTimeEditProperties, TcxCustomTimeEditProperties)
public:
    explicit TcxTimeEditProperties(TPersistent* AOwner = nullptr) : TcxCustomTimeEditProperties(AOwner) {}
    static void Published(TPublisher& P);
};

class TcxCustomTimeEdit : public TcxCustomSpinEdit {
    K_CLASS(TcxCustomTimeEdit, TcxCustomSpinEdit)
public:
    explicit TcxCustomTimeEdit(TComponent* AOwner = nullptr);
    TcxCustomTimeEditProperties* GetProperties() {
        return static_cast<TcxCustomTimeEditProperties*>(GetActiveProperties());
    }
    TcxTimeEditProperties* GetTimeEditProperties() {
        return static_cast<TcxTimeEditProperties*>(TcxCustomEdit::GetProperties());
    }
    void SetTimeEditProperties(TcxTimeEditProperties* Value) { SetProperties(Value); }

    TDateTime GetTime();
    void SetTime(TDateTime Value);
    double GetDatePart() const { return FDatePart; }
    int GetCursorPart();

    void Clear() override { SetTime(0); }
    double GetIncrement(int AKind) override;
    Variant GetValue() override;
    void SetValue(const Variant& Value) override;
    AnsiString ValueToText(const Variant& Value) override;
    bool DoSpin(int AKind) override;
    void DoEditKeyDown(Word& Key, TShiftState Shift) override;
    void DoEditKeyPress(char& Key) override;
    bool IsValidChar(char Key) override;
    void ConvertDisplayToEditValue(const Variant& DisplayValue, Variant& AEditValue, bool AFocused) override;
    void InternalSetEditValue(const Variant& Value, bool AValidateEditValue) override;
    void InternalSetDisplayValue(const Variant& Value) override;
    void PropertiesChanged(TObject* Sender) override;
    void CheckValueBounds() override {}

    static void PublishTimeProperties(TPublisher& P);

private:
    // The date part plus (minus, before the base date) the time of day.
    Variant Compose(TDateTime Time);
    // The caret moved onto the field the next step changes.
    void SelectStepField();

    double FDatePart = 0;
    bool FSkipBackspace = false;
};

class TcxTimeEdit : public TcxCustomTimeEdit {
    K_CLASS(TcxTimeEdit, TcxCustomTimeEdit)
public:
    explicit TcxTimeEdit(TComponent* AOwner = nullptr) : TcxCustomTimeEdit(AOwner) {}
    static void Published(TPublisher& P);
};
