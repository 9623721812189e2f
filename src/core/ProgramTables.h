// The program's tables: five dBase tables of named copies with their memory
// mirrors, the migration copy of the backup table, and the five one-record
// live-value tables t0 (Current Mode, preferences, universal settings) and
// t1..t4 (My Mode 1..4), with their data sources.
//
// dBase tables are level IV, memos and blobs in ".dbt", opened in the
// program's directory and created when missing (the migration copy is
// never created here). Mirrors carry the dBase names in upper case plus the
// IDX position (1..n, kept by RenumberIdx); the backup mirror also carries
// PATTERN, the picture of the record's SmartFind pattern (memory only).
// Live tables hold exactly one record from initTableT0 to the end.
#pragma once

#include "platform/rtl/Types.h"

#include <array>
#include <optional>
#include <vector>

class TComponent;
class TDataSet;
class TDataSource;
class TDbf;
class TkbmMemTable;

// The field names of the live tables.
namespace LiveField {
constexpr const char* Contrast = "_contrast";
constexpr const char* PinpointMode = "_pinpoint_mode";
constexpr const char* ShowSensitivity = "_show_sensitivity";
constexpr const char* ShowModeInfo = "_show_mode_info";
constexpr const char* DisplayTimeout = "_display_timeout";
constexpr const char* Sensitivity = "_sensitivity";
constexpr const char* SensitivityManualLevel = "_sensitivity_manual_level";
constexpr const char* SensitivityAutoLevel = "_sensitivity_auto_level";
constexpr const char* AudioThresholdLevel = "_audio_treshold_level";
constexpr const char* AudioVolumeLimit = "_audio_volume_limit";
constexpr const char* AudioThresholdPitch = "_audio_treshold_pitch";
constexpr const char* NoiseCancel = "_noise_cancel";
constexpr const char* AudioToneIdLimits = "_audio_tone_id_limits";
constexpr const char* AudioToneIdVariability = "_audio_tone_id_variability";
constexpr const char* AudioToneIdSounds = "_audio_tone_id_sounds";
constexpr const char* AudioNoOfTones = "_audio_no_of_tones";
constexpr const char* AudioResponse = "_audio_response";
constexpr const char* AudioVolumeGain = "_audio_volume_gain";
constexpr const char* Ground = "_ground";
constexpr const char* TrashDensity = "_trash_density";
constexpr const char* RecoveryFast = "_recovery_fast";
constexpr const char* RecoveryDeep = "_recovery_deep";
constexpr const char* Pattern = "_pattern";
} // namespace LiveField

enum class TColumnType { String, Date, Memo, Blob, Integer, AutoInc, Boolean, Graphic };

// One field of a table layout. Min/Max both 0: no range.
struct TTableColumn {
    AnsiString Name;
    TColumnType Type;
    Integer Size = 0;
    AnsiString Label;
    Integer Min = 0, Max = 0;
};

enum class TStoredTable { Preferences, UniversalSettings, Modes, Patterns, Backup, BackupBak };

// The dBase layout of a stored table, in field order.
const std::vector<TTableColumn>& StoredLayout(TStoredTable Table);
// The mirror's layout (upper-case names, IDX, and PATTERN for the backup).
// Requires: Table is not BackupBak (it has no mirror).
std::vector<TTableColumn> MirrorLayout(TStoredTable Table);
// t0's 23 fields; t1..t4 hold the last eleven (the mode values).
const std::vector<TTableColumn>& LiveLayout();
std::vector<TTableColumn> ModeLiveLayout();
const char* StoredFileName(TStoredTable Table);
// Whether a value is within the range of a live field (true for a field
// without a range); false for an absent value.
bool InLiveRange(const char* FieldName, const std::optional<Integer>& Value);

// Creates the fields of Layout in DataSet's definitions.
// Requires: DataSet is closed.
void DefineFields(TDataSet* DataSet, const std::vector<TTableColumn>& Layout);
// Gives the open DataSet's fields their labels and ranges.
void ApplyFieldLayout(TDataSet* DataSet, const std::vector<TTableColumn>& Layout);

class TProgramTables {
public:
    // Creates every table and data source, owned by Owner, and opens the
    // mirrors and the live tables (empty until initTableT0).
    explicit TProgramTables(TComponent* Owner);
    TProgramTables(const TProgramTables&) = delete;
    TProgramTables& operator=(const TProgramTables&) = delete;

    TDbf* T0a = nullptr;
    TDbf* T0b = nullptr;
    TDbf* tbM = nullptr;
    TDbf* tbP = nullptr;
    TDbf* tbB = nullptr;
    TDbf* tbBbak = nullptr;
    TkbmMemTable* T0am = nullptr;
    TkbmMemTable* T0bm = nullptr;
    TkbmMemTable* tbMm = nullptr;
    TkbmMemTable* tbPm = nullptr;
    TkbmMemTable* tbBm = nullptr;
    // t0..t4.
    std::array<TkbmMemTable*, 5> t{};
    TDataSource* dsT0a = nullptr;
    TDataSource* dsT0b = nullptr;
    TDataSource* dsM = nullptr;
    TDataSource* dsP = nullptr;
    TDataSource* dsB = nullptr;
    std::array<TDataSource*, 5> dsT{};

    TDbf* Stored(TStoredTable Table) const;
    TkbmMemTable* Mirror(TStoredTable Table) const;
    TkbmMemTable* Live(Integer Mode) const { return t.at(static_cast<std::size_t>(Mode)); }

    // Opens prefer, uniset, modes, patterns and backup in Directory (with a
    // trailing separator or empty for the program's directory), creating a
    // missing file with its layout.
    void OpenStoredTables(const AnsiString& Directory);
    // Appends and seeds the one record of each live table.
    void initTableT0();
    // Numbers the records of an archive mirror 1..n in their order, keeping
    // the current record (the AfterDelete handler of the five mirrors).
    void T0amAfterDelete(TDataSet* DataSet);
};
