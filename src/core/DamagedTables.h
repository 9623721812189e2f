// A stored table that cannot be read whole at start is kept aside beside the
// program, untouched, and the user is told which file it is and what happens
// to it; the other tables load as usual.
//
//   the table does not open     "name.dbf" (and "name.dbt") renamed to
//   (cut short, header damaged,  "name.damaged.dbf" ("name.damaged.dbt");
//   fields not of the layout)    an empty table takes its place and is
//                                written at close
//   values or memos unreadable, the pair copied to "name.damaged.dbf"/".dbt"
//   or records cut short         before anything is written to it; what
//                                could be read is loaded, the rest is left
//                                empty, and the table is written at close
//
// A name already taken gets a number ("name.damaged2.dbf" ...): a file once
// kept aside is never overwritten. When the file cannot be kept aside, the
// table is not written at close, so the damaged file stays as it is.
#pragma once

#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class TDataSet;
class TDbf;
class TkbmCustomMemTable;
struct TTableColumn;

struct TTableDamage {
    AnsiString FileName;    // "prefer.dbf"
    AnsiString Reason;      // why it does not open; empty when it opened
    AnsiString KeptAs;      // the name kept aside ("prefer.damaged.dbf"); empty when it could not be
    bool HasMemo = false;   // the memo file was kept aside with it
    Integer BadValues = 0;  // values that could not be taken and are left empty
    Integer OutOfRange = 0; // values outside their range, kept as they are
    Integer ShortMemos = 0; // memos the memo file could not give whole
    bool MemoCut = false;   // the memo file is shorter than its header says
    bool MemoMissing = false; // there was no memo file when it was kept aside
    Integer CutRecords = 0;   // records the header counts that the file does not hold whole
    // A save left pending whose new table did not read whole: why. KeptAs
    // is then the name the new table (or, alone, its memo file) was set
    // aside as; the table itself was left as it was.
    AnsiString Unsaved;
};

// The first "Base.damaged[N]" of Directory (no trailing separator) where
// nothing stands at the ".dbf" or the ".dbt" of that name (no file, folder
// or link, even one that leads nowhere); Mark takes the place of "damaged"
// for files kept aside for another reason.
AnsiString FreeDamagedBase(const AnsiString& Directory, const AnsiString& Base,
                           const AnsiString& Mark = "damaged");

// Keeps the table Damage.FileName ("prefer.dbf") of Directory and its memo
// file aside under the first free "name.<Mark>[N]": renamed when Move,
// copied otherwise. Fills KeptAs, HasMemo and MemoMissing; false (and KeptAs
// empty) when it could not be done, in which case nothing was changed.
bool KeepDamagedTable(const AnsiString& Directory, TTableDamage& Damage, bool Move,
                      const AnsiString& Mark = "damaged");

// Whether the open table's header agrees with its fields: a record is the
// deletion flag and the fields, and the records start after the field
// descriptors (and at most the 263-byte link some writers add). A header
// overwritten with other bytes may still name the fields, but its records
// would be read from the wrong places.
bool TableHeaderAgreesWithFields(TDbf* D);

// The records the open table's header counts that its file does not hold
// whole (a file cut short inside or after them); 0 for a sound table. The
// table must be open read-only: an open for writing mends the count.
Integer RecordsCutShort(TDbf* D);

// Whether the open table's memo file is shorter than its header says (cut
// short), as opposed to holding a garbled block within its length.
bool MemoFileCutShort(TDbf* D);

// Loads every record of Source into Mirror (emptied first), fields matched
// by name; a value the mirror refuses (out of range, not convertible) is left
// empty. Returns the number of values left empty.
Integer LoadTolerantly(TDataSet* Source, TkbmCustomMemTable* Mirror);

// Counts the integer values of Mirror outside the range their column has in
// Layout (junk read from a file). Loading takes values as they come and
// keeps them; a copy holding one is refused when it is loaded.
Integer CountOutOfRange(TkbmCustomMemTable* Mirror, const std::vector<TTableColumn>& Layout);

// Opens D read-only, runs Check on it and closes it again, when its file
// exists: a damaged file is judged before anything is written to it (an
// open for writing mends a header's record count, for one). Raises, without
// opening anything, when the table or its memo file is there but is no file
// (a FIFO, a device, a link that leads nowhere).
void ProbeReadOnly(TDbf* D, const AnsiString& FileName, const std::function<void(TDbf* D)>& Check);

// The text that tells the user about every damaged table of one start.
AnsiString DamageMessage(const std::vector<TTableDamage>& Damage);

// The text that tells the user about the files another program put in the
// place of tables while the program ran, each kept aside (KeptAs) before
// the program's own records were saved.
AnsiString ReplacedMessage(const std::vector<TTableDamage>& Kept);
