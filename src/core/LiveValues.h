// The detector's values as the program moves them: preferences, universal
// settings and the settings of one search mode, each a set of optional
// values (a reply or file byte that means nothing leaves its value absent),
// with their field names in the live tables, the named-copy tables and the
// backup, and the one way they are written into a record.
//
// Writing: edit, assign every present value that its field accepts, post;
// a value outside its field's range is skipped, and the record is posted
// or, on any error, cancelled: never left half-assigned in edit state.
#pragma once

#include "platform/rtl/Types.h"

#include <functional>
#include <optional>

class TDataSet;

struct TPreferenceValues {
    std::optional<Integer> Contrast;
    std::optional<bool> PinpointMode, ShowSensitivity, ShowModeInfo, DisplayTimeout;
    bool operator==(const TPreferenceValues&) const = default;
};

struct TUniversalValues {
    std::optional<bool> Sensitivity; // true: manual
    std::optional<Integer> ManualLevel, AutoLevel, VolumeLimit, ThresholdLevel, ThresholdPitch, NoiseCancel;
    bool operator==(const TUniversalValues&) const = default;
};

struct TModeValues {
    std::optional<Integer> VolumeGain;
    std::optional<AnsiString> Response, Tones;
    std::optional<bool> ToneIdSounds;
    std::optional<Integer> Variability, Limits;
    std::optional<bool> RecoveryFast, RecoveryDeep, Ground, TrashDensity;
    bool operator==(const TModeValues&) const = default;
};

struct TPreferenceNames {
    const char *Contrast, *PinpointMode, *ShowSensitivity, *ShowModeInfo, *DisplayTimeout;
};
struct TUniversalNames {
    const char *Sensitivity, *ManualLevel, *AutoLevel, *VolumeLimit, *ThresholdLevel, *ThresholdPitch,
        *NoiseCancel;
};
struct TModeNames {
    AnsiString VolumeGain, Response, Tones, ToneIdSounds, Variability, Limits, RecoveryFast, RecoveryDeep,
        Ground, TrashDensity;
};

// The live table t0, and the named copies and backups (upper-case names).
extern const TPreferenceNames LivePreferenceNames, StoredPreferenceNames;
extern const TUniversalNames LiveUniversalNames, StoredUniversalNames;
TModeNames LiveModeNames();
TModeNames StoredModeNames();
// Mode 0 (the Current Mode) has no suffix, My Mode k the suffix k.
TModeNames BackupModeNames(Integer Mode);

TPreferenceValues ReadPreferences(TDataSet* DataSet, const TPreferenceNames& Names);
TUniversalValues ReadUniversal(TDataSet* DataSet, const TUniversalNames& Names);
TModeValues ReadMode(TDataSet* DataSet, const TModeNames& Names);

// Assign into the record being edited or inserted (present values only;
// out-of-range values skipped).
void AssignPreferences(TDataSet* DataSet, const TPreferenceNames& Names, const TPreferenceValues& Values);
void AssignUniversal(TDataSet* DataSet, const TUniversalNames& Names, const TUniversalValues& Values);
void AssignMode(TDataSet* DataSet, const TModeNames& Names, const TModeValues& Values);

// Whether every number present lies within its live field's range.
bool PreferencesInRange(const TPreferenceValues& Values);
bool UniversalInRange(const TUniversalValues& Values);
bool ModeInRange(const TModeValues& Values);

// Edit, Change, Post; Cancel when anything raises (then the error goes on).
void EditAndPost(TDataSet* DataSet, const std::function<void()>& Change);

// Told of every value the Assign functions skip (the data set, its field
// name and the value); the main window writes them to its log. One owner at
// a time: the last to set it; clearing by another owner leaves it.
using TSkippedValueSink = std::function<void(TDataSet* DataSet, const AnsiString& FieldName, Integer Value)>;
void SetSkippedValueSink(const void* Owner, TSkippedValueSink Sink);
void ClearSkippedValueSink(const void* Owner);

// Whether an integer field would take Value (its range, when it has one).
bool FieldAccepts(TDataSet* DataSet, const AnsiString& FieldName, Integer Value);

TPreferenceValues DefaultPreferences();
TUniversalValues DefaultUniversal();
// Variability 25 at start, 24 after "Restore Defaults" of the modes page.
TModeValues DefaultMode(Integer Variability);

// Wire and file codes: response 0 "Normal", 1 "Long", 2 "Smooth",
// 3 "Pitch Hold"; tones 0 "1", 1 "2", 2 "4", 3 "Multi". Texts outside the
// lists code as 0; codes outside 0..3 give no text.
Byte ResponseCode(const std::optional<AnsiString>& Text);
Byte TonesCode(const std::optional<AnsiString>& Text);
std::optional<AnsiString> ResponseText(Byte Code);
std::optional<AnsiString> TonesText(Byte Code);
// A boolean byte: OneMeansTrue picks the sense; bytes other than 0 and 1
// give no value.
std::optional<bool> BoolFromByte(Byte Value, bool OneMeansTrue);
Byte BoolToByte(const std::optional<bool>& Value, bool OneMeansTrue);
// An integer's low byte (0 when absent).
Byte LowByte(const std::optional<Integer>& Value);
// The auto level byte: -3..3 as a signed byte; other bytes give no value.
std::optional<Integer> AutoLevelFromByte(Byte Value);
