// Named copies of the live values in the archive tables: "Save As" appends
// a numbered copy, "Save" rewrites the current one, "Load" brings the
// current one back into the live values and pattern arrays.
//
// Names (n = records before the new one, plus 1 unless said):
//   preferences  "My preferences #" n, at least 2 digits
//   universal    "My Settings #" n, at least 3 digits
//   modes        "My Mode #" n, at least 3 digits
//   patterns     "My Pattern #" n - 1 (the records before it), 6 digits
//   backups      "My Backup #" n, at least 3 digits
// A new copy gets IDX n. Save and Load do nothing while the table is empty.
//
// A backup record is the whole detector: preferences and universal
// settings (t0), the five modes' values with their patterns (CM, MM1..4),
// and the patterns of slots 3..8 (MY1..6), QuickMask (QM) and SmartFind
// (SF); Load leaves the QuickMask slot as it is. Before a backup record is
// posted, the picture of its SmartFind pattern (50 x 35, one pixel a cell)
// is stored in its PATTERN field as a BMP.
#pragma once

#include "platform/rtl/Types.h"

#include <functional>

class TBitmap;
struct TPatternGrid;
class TDataSet;
class TPatternArrays;
class TProgramTables;

class TNamedCopies {
public:
    // Picture: the 50 x 35 bitmap the backup's picture is drawn in (not owned).
    TNamedCopies(TProgramTables* Tables, TPatternArrays* Patterns, TBitmap* Picture);
    TNamedCopies(const TNamedCopies&) = delete;
    TNamedCopies& operator=(const TNamedCopies&) = delete;

    // The backup preview pattern was set from a record being posted.
    std::function<void()> OnBackupPreviewChanged;

    void SavePreferencesAs();
    void LoadPreferences();
    void SaveUniversalSettingsAs();
    void LoadUniversalSettings();

    // Mode: 0 Current Mode, 1..4 My Mode 1..4.
    void SaveModeAs(Integer Mode);
    void SaveMode(Integer Mode);
    void LoadMode(Integer Mode);

    // Slot 1..12; nothing happens for any other slot.
    void SavePatternAs(Integer Slot);
    void SavePattern(Integer Slot);
    void LoadPattern(Integer Slot);
    // The same for a pattern held elsewhere (the pattern editor's).
    void SavePatternAs(const TPatternGrid& Pattern);
    void SavePattern(const TPatternGrid& Pattern);

    void SaveBackupAs();
    void SaveBackup();
    void LoadBackup();
    // The backup mirror's BeforePost.
    void tbBmBeforePost(TDataSet* DataSet);

private:
    void WriteMode(TDataSet* Record, Integer Mode);
    void WriteBackup(TDataSet* Record);

    TProgramTables* FTables;
    TPatternArrays* FPatterns;
    TBitmap* FPicture;
};

// Value in decimal, left-padded with "0" to at least Digits digits.
AnsiString ZeroPadded(Integer Value, Integer Digits);
