/*
 * Carries detector settings between data set records, value structs and the byte codes used on the
 * wire and in files. A read function turns null fields into absent values; the matching assign
 * function leaves the field of an absent value untouched, so a partial set updates a record
 * without clearing the rest. The same functions serve the live, stored and backup tables, because
 * the caller passes the table of field names to use. Integers pass a range check on their way into
 * a record, and a refused one goes to a single sink shared by the whole program. Assigning needs a
 * record already in edit or insert state, which EditAndPost provides for an existing record.
 */
#include "core/LiveValues.h"

#include "core/ProgramTables.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ScopeGuard.h"

namespace {

// Only compared, never dereferenced: it decides whose clear request counts. It changes together
// with the sink.
const void* SkippedValueOwner = nullptr;
TSkippedValueSink SkippedValueSink;

void SetInt(TDataSet* D, const AnsiString& Name, const std::optional<Integer>& V) {
    if (!V) return;
    // The limits are those of the target field itself, so the same value may be taken by one table
    // and skipped by another. With no sink set, the skip goes unreported.
    if (FieldAccepts(D, Name, *V)) {
        D->FieldByName(Name)->SetAsInteger(*V);
        return;
    }
    if (SkippedValueSink) SkippedValueSink(D, Name, *V);
}
void SetBool(TDataSet* D, const AnsiString& Name, const std::optional<bool>& V) {
    if (V) D->FieldByName(Name)->SetAsBoolean(*V);
}
void SetStr(TDataSet* D, const AnsiString& Name, const std::optional<AnsiString>& V) {
    if (V) D->FieldByName(Name)->SetAsString(*V);
}
std::optional<Integer> GetInt(TDataSet* D, const AnsiString& Name) {
    TField* F = D->FieldByName(Name);
    if (F->IsNull()) return std::nullopt;
    return F->GetAsInteger();
}
std::optional<bool> GetBool(TDataSet* D, const AnsiString& Name) {
    TField* F = D->FieldByName(Name);
    if (F->IsNull()) return std::nullopt;
    return F->GetAsBoolean();
}
std::optional<AnsiString> GetStr(TDataSet* D, const AnsiString& Name) {
    TField* F = D->FieldByName(Name);
    if (F->IsNull()) return std::nullopt;
    return F->GetAsString();
}

// The position in each list is the code, so reordering the entries would change the meaning of
// bytes already stored or sent.
const char* const Responses[4] = {"Normal", "Long", "Smooth", "Pitch Hold"};
const char* const Tones[4] = {"1", "2", "4", "Multi"};

// Absent text and text not in the list both give 0, the same as the first entry: for tones "Multi"
// gives 3, while "3" matches nothing and gives 0.
Byte CodeOf(const char* const (&List)[4], const std::optional<AnsiString>& Text) {
    if (Text)
        for (Byte I = 0; I < 4; ++I)
            if (*Text == List[I]) return I;
    return 0;
}

// The four names of ten letters lose their last one for the backup, so that a one-digit suffix
// brings them back to ten: "atoneidsnd" becomes "atoneidsn", then "atoneidsn2" for mode 2. The
// list follows the member order of TModeNames.
TModeNames ModeNames(const AnsiString& Prefix, const AnsiString& Suffix, bool Backup) {
    auto N = [&](const char* Base) { return Prefix + Base + Suffix; };
    return {N("avolgain"),
            N("aresponse"),
            N(Backup ? "anooftone" : "anooftones"),
            N(Backup ? "atoneidsn" : "atoneidsnd"),
            N(Backup ? "atoneidva" : "atoneidvar"),
            N(Backup ? "atoneidli" : "atoneidlim"),
            N("recfast"),
            N("recdeep"),
            N("ground"),
            N("trashdens")};
}

AnsiString UpperNames(AnsiString S) {
    for (char& C : S)
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    return S;
}

// Each member is listed by hand; a name added to TModeNames must be added here too, or it stays in
// lower case.
TModeNames Upper(TModeNames N) {
    for (AnsiString* S : {&N.VolumeGain, &N.Response, &N.Tones, &N.ToneIdSounds, &N.Variability, &N.Limits,
                          &N.RecoveryFast, &N.RecoveryDeep, &N.Ground, &N.TrashDensity})
        *S = UpperNames(*S);
    return N;
}

} // namespace

const TPreferenceNames LivePreferenceNames = {LiveField::Contrast, LiveField::PinpointMode,
                                              LiveField::ShowSensitivity, LiveField::ShowModeInfo,
                                              LiveField::DisplayTimeout};
const TPreferenceNames StoredPreferenceNames = {"CONTRAST", "PPMODE", "SHOWSENS", "SHOWMODINF", "DISPLTOUT"};
const TUniversalNames LiveUniversalNames = {
    LiveField::Sensitivity,      LiveField::SensitivityManualLevel, LiveField::SensitivityAutoLevel,
    LiveField::AudioVolumeLimit, LiveField::AudioThresholdLevel,    LiveField::AudioThresholdPitch,
    LiveField::NoiseCancel};
const TUniversalNames StoredUniversalNames = {"SENS",       "SMANLVL",    "SAUTOLVL", "AUDIOVOLIM",
                                              "AUDIOTRLVL", "AUDIOTRPIT", "NCANCEL"};

TModeNames LiveModeNames() {
    namespace F = LiveField;
    return {F::AudioVolumeGain,   F::AudioResponse,          F::AudioNoOfTones,
            F::AudioToneIdSounds, F::AudioToneIdVariability, F::AudioToneIdLimits,
            F::RecoveryFast,      F::RecoveryDeep,           F::Ground,
            F::TrashDensity};
}

TModeNames StoredModeNames() {
    return Upper(ModeNames("", "", false));
}

// The suffix is a single character counted up from '0', so Mode must lie within 0 to 9. Mode 0
// still takes the shortened names: ATONEIDSN, where the named copies have ATONEIDSND.
TModeNames BackupModeNames(Integer Mode) {
    return Upper(
        ModeNames("", Mode == 0 ? AnsiString() : AnsiString(1, static_cast<char>('0' + Mode)), true));
}

// The values are matched to members by position. Swapping two neighbours of the same type would
// still compile and silently exchange their settings.
TPreferenceValues ReadPreferences(TDataSet* D, const TPreferenceNames& N) {
    return {GetInt(D, N.Contrast), GetBool(D, N.PinpointMode), GetBool(D, N.ShowSensitivity),
            GetBool(D, N.ShowModeInfo), GetBool(D, N.DisplayTimeout)};
}

TUniversalValues ReadUniversal(TDataSet* D, const TUniversalNames& N) {
    return {GetBool(D, N.Sensitivity), GetInt(D, N.ManualLevel),    GetInt(D, N.AutoLevel),
            GetInt(D, N.VolumeLimit),  GetInt(D, N.ThresholdLevel), GetInt(D, N.ThresholdPitch),
            GetInt(D, N.NoiseCancel)};
}

TModeValues ReadMode(TDataSet* D, const TModeNames& N) {
    return {GetInt(D, N.VolumeGain),    GetStr(D, N.Response),      GetStr(D, N.Tones),
            GetBool(D, N.ToneIdSounds), GetInt(D, N.Variability),   GetInt(D, N.Limits),
            GetBool(D, N.RecoveryFast), GetBool(D, N.RecoveryDeep), GetBool(D, N.Ground),
            GetBool(D, N.TrashDensity)};
}

void AssignPreferences(TDataSet* D, const TPreferenceNames& N, const TPreferenceValues& V) {
    SetBool(D, N.PinpointMode, V.PinpointMode);
    SetBool(D, N.ShowSensitivity, V.ShowSensitivity);
    SetBool(D, N.DisplayTimeout, V.DisplayTimeout);
    SetBool(D, N.ShowModeInfo, V.ShowModeInfo);
    SetInt(D, N.Contrast, V.Contrast);
}

void AssignUniversal(TDataSet* D, const TUniversalNames& N, const TUniversalValues& V) {
    SetBool(D, N.Sensitivity, V.Sensitivity);
    SetInt(D, N.ManualLevel, V.ManualLevel);
    SetInt(D, N.AutoLevel, V.AutoLevel);
    SetInt(D, N.VolumeLimit, V.VolumeLimit);
    SetInt(D, N.ThresholdLevel, V.ThresholdLevel);
    SetInt(D, N.ThresholdPitch, V.ThresholdPitch);
    SetInt(D, N.NoiseCancel, V.NoiseCancel);
}

void AssignMode(TDataSet* D, const TModeNames& N, const TModeValues& V) {
    SetBool(D, N.RecoveryDeep, V.RecoveryDeep);
    SetBool(D, N.RecoveryFast, V.RecoveryFast);
    SetBool(D, N.TrashDensity, V.TrashDensity);
    SetBool(D, N.Ground, V.Ground);
    SetInt(D, N.VolumeGain, V.VolumeGain);
    SetStr(D, N.Response, V.Response);
    SetStr(D, N.Tones, V.Tones);
    SetBool(D, N.ToneIdSounds, V.ToneIdSounds);
    SetInt(D, N.Variability, V.Variability);
    SetInt(D, N.Limits, V.Limits);
}

namespace {

// An absent value passes, since there is nothing to be out of range. The limits are looked up by
// live field name, whichever table the values came from.
bool Ok(const char* Field, const std::optional<Integer>& V) {
    return !V || InLiveRange(Field, V);
}

} // namespace

bool PreferencesInRange(const TPreferenceValues& V) {
    return Ok(LiveField::Contrast, V.Contrast);
}

bool UniversalInRange(const TUniversalValues& V) {
    namespace F = LiveField;
    return Ok(F::SensitivityManualLevel, V.ManualLevel) && Ok(F::SensitivityAutoLevel, V.AutoLevel) &&
           Ok(F::AudioVolumeLimit, V.VolumeLimit) && Ok(F::AudioThresholdLevel, V.ThresholdLevel) &&
           Ok(F::AudioThresholdPitch, V.ThresholdPitch) && Ok(F::NoiseCancel, V.NoiseCancel);
}

// Only the numbers are checked; the response and tones texts are not looked at here.
bool ModeInRange(const TModeValues& V) {
    namespace F = LiveField;
    return Ok(F::AudioVolumeGain, V.VolumeGain) && Ok(F::AudioToneIdVariability, V.Variability) &&
           Ok(F::AudioToneIdLimits, V.Limits);
}

void EditAndPost(TDataSet* DataSet, const std::function<void()>& Change) {
    DataSet->Edit();
    // Set up after Edit, so an error from Edit itself cancels nothing. It covers both Change and
    // Post, and looks at the state first because the record may have left editing by the time the
    // error arrives.
    ScopeFailGuard Undo([&] {
        if (DataSet->GetState() == dsEdit || DataSet->GetState() == dsInsert) DataSet->Cancel();
    });
    Change();
    DataSet->Post();
}

bool FieldAccepts(TDataSet* DataSet, const AnsiString& FieldName, Integer Value) {
    auto* F = dynamic_cast<TIntegerField*>(DataSet->FieldByName(FieldName));
    // Minimum and maximum both 0 stand for no range, so a field cannot be limited to 0 alone this
    // way. A field that is not an integer field accepts every value here.
    if (F == nullptr || (F->GetMinValue() == 0 && F->GetMaxValue() == 0)) return true;
    return Value >= F->GetMinValue() && Value <= F->GetMaxValue();
}

void SetSkippedValueSink(const void* Owner, TSkippedValueSink Sink) {
    SkippedValueOwner = Owner;
    SkippedValueSink = std::move(Sink);
}

// When a new owner sets its sink before the old one is destroyed, the old one's late clear must
// not silence the new one.
void ClearSkippedValueSink(const void* Owner) {
    if (Owner != SkippedValueOwner) return;
    SkippedValueOwner = nullptr;
    SkippedValueSink = nullptr;
}

TPreferenceValues DefaultPreferences() {
    return {15, false, true, false, false};
}

// Sensitivity starts as automatic, at auto level 0; the manual level of 22 is filled in as well,
// though the switch is off.
TUniversalValues DefaultUniversal() {
    return {false, 22, 0, 30, 30, 15, 6};
}

TModeValues DefaultMode(Integer Variability) {
    return {24, AnsiString("Normal"), AnsiString("Multi"), true, Variability, 30, false, false, true, false};
}

Byte ResponseCode(const std::optional<AnsiString>& Text) {
    return CodeOf(Responses, Text);
}

Byte TonesCode(const std::optional<AnsiString>& Text) {
    return CodeOf(Tones, Text);
}

std::optional<AnsiString> ResponseText(Byte Code) {
    // Byte is unsigned, so this one test keeps the index within the four entries.
    if (Code > 3) return std::nullopt;
    return AnsiString(Responses[Code]);
}

std::optional<AnsiString> TonesText(Byte Code) {
    if (Code > 3) return std::nullopt;
    return AnsiString(Tones[Code]);
}

std::optional<bool> BoolFromByte(Byte Value, bool OneMeansTrue) {
    if (Value > 1) return std::nullopt;
    // With OneMeansTrue false the sense is inverted: byte 0 gives true and byte 1 gives false.
    return (Value == 1) == OneMeansTrue;
}

Byte BoolToByte(const std::optional<bool>& Value, bool OneMeansTrue) {
    // Absent counts as false before the sense is applied, so it is written as 0 when OneMeansTrue
    // is set, but as 1 when it is not.
    const bool V = Value.value_or(false);
    return V == OneMeansTrue ? 1 : 0;
}

Byte LowByte(const std::optional<Integer>& Value) {
    // Negative numbers keep their two's complement byte, -3 giving 253, which AutoLevelFromByte
    // turns back into -3. Larger numbers are cut without notice: 300 gives 44.
    return static_cast<Byte>(Value.value_or(0) & 0xFF);
}

std::optional<Integer> AutoLevelFromByte(Byte Value) {
    // The cast restores the sign before the range test: 253 becomes -3 and is kept, 252 becomes -4
    // and gives no value.
    const Integer Signed = static_cast<signed char>(Value);
    if (Signed < -3 || Signed > 3) return std::nullopt;
    return Signed;
}
