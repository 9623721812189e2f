// What the close needs to know of a stored table as it was loaded into its
// memory mirror. Text crosses from the table's code page into the user's
// when it is read, and a letter the user's code page lacks comes out as "?"
// or as a near letter ("ü" as "u"); writing that back would lose the letter
// for good although nobody changed it. So a table whose mirror still holds
// what the file gives is not written at all, and in one that changed, a
// text value that still reads as it was loaded is written as the bytes the
// file held, not as its text encoded again.
#pragma once

#include "platform/rtl/Types.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TDataSet;
class TDbf;
class TField;
class TkbmCustomMemTable;
struct TTableColumn;

class TTableAsLoaded {
public:
    // Mirror was just loaded from Table, record for record in the table's
    // order. Whole: nothing of the table was lost or set aside in reading.
    void Take(TDbf* Table, TkbmCustomMemTable* Mirror, bool Whole);

    // Whether the table was read whole and Mirror holds, in its order,
    // exactly the values of Layout that Table gives now: writing it would
    // give the file nothing it lacks. Moves both cursors.
    bool Unchanged(TkbmCustomMemTable* Mirror, TDbf* Table, const std::vector<TTableColumn>& Layout) const;

    // What the table's path leads to now: the file that was loaded (which
    // the table still holds open), nothing (another program deleted it), or
    // another file (one renamed or copied over it).
    enum class TOnDisk { Loaded, Missing, Other };
    TOnDisk OnDisk() const;

    // The bytes the file held for Field's value in Mirror's current record,
    // when Field still holds the text read from them and that text does not
    // encode back to them; nullptr otherwise.
    const AnsiString* StoredBytes(TkbmCustomMemTable* Mirror, TField* Field) const;

private:
    struct TText {
        AnsiString Read;   // as the mirror got it
        AnsiString Stored; // as the file holds it
    };
    // By the mirror record (its unique id and the store's data id), then
    // by the upper-case field name.
    std::map<AnsiString, std::map<AnsiString, TText>> FRecords;
    bool FWhole = false;
    // The loaded file, as the system knows it.
    std::string FPath;
    std::uint64_t FDevice = 0, FInode = 0;
    bool FIdentified = false;
};

// Whether A and B hold, in their order, the same values of Layout. Moves
// both cursors.
bool SameRecords(TDataSet* A, TDataSet* B, const std::vector<TTableColumn>& Layout);

// Whether a table field holds text that crosses code pages when read.
bool IsConvertedText(TField* Field);
