// The start-up's move of an old "backup.dbf" (a layout without the user
// fields and the print flag) to the current layout: the old pair is renamed
// to "backup.bak.dbf"/".dbt" and kept, a new "backup.dbf" is created, and
// every old record is copied across, field by field by name.
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TProgramTables;
struct TTableDamage;

// A backup table that opens but lacks fields of the current layout: an old
// one, to be migrated. Any other error of the open means the file is damaged.
K_EXCEPTION(EOldBackupLayout, Exception);

// Opens tbB in Directory (no trailing separator); raises EOldBackupLayout
// when the file's fields are not those of the current layout (the table is
// closed again). Cut, when given, learns of records cut short; such a table
// is copied aside (KeepDamagedTable) before the open for writing mends it,
// or opened read-only when it cannot be. ReadOnly: opened read-only, for a
// run that saves nothing.
void OpenBackupTable(TProgramTables& Tables, const AnsiString& Directory, TTableDamage* Cut = nullptr,
                     bool ReadOnly = false);

// Requires: tbB could not be opened with the current layout.
// Renames the old pair, creates the new table and copies the records. A
// rename that fails stops the migration with an error and leaves the files
// as they were.
void MigrateBackupTable(TProgramTables& Tables, const AnsiString& Directory);
