// Rewriting a stored dBase table from its memory mirror so that a crash or
// an error at any moment leaves the previous table or the new one, whole,
// never a mix: a table is two files (".dbf" and its ".dbt" memo), which no
// single rename can replace together.
//
// Files beside the table "name.dbf" during a rewrite:
//   name.new.dbf / name.new.dbt   the new table, complete once closed and
//                                 synced
//   name.commit                   empty; present from the moment the new
//                                 table is complete until both files have
//                                 replaced the old ones
// Steps: write and sync the new pair; create the marker (atomically);
// replace name.dbt, then name.dbf; delete the marker.
// Recovery (before a table is opened): with the marker present, the steps
// after it are finished (a replaced file is simply missing in its ".new"
// form); without it, a left-over ".new" pair is half-written and deleted.
#pragma once

#include "platform/rtl/Types.h"

#include <vector>

class Exception;
class TDbf;
class TkbmCustomMemTable;
class TTableAsLoaded;
struct TTableColumn;

// No room left for a file: a full disk, a full quota, or a size the system
// allows no file (errno ENOSPC, EDQUOT, EFBIG).
bool NoRoom(Integer Code);
// Whether E is a file error whose reason is NoRoom: the user is told "the
// disk is full", which is what can be acted on.
bool NoRoomFor(const Exception& E);

class TTableRewrite {
public:
    // Table is the stored table "Directory\Name.dbf" (Directory without a
    // trailing separator).
    TTableRewrite(const AnsiString& Directory, const AnsiString& TableFileName);

    // Finishes or undoes an interrupted rewrite of this table.
    void Recover() const;
    // Replaces the table by the records of Source (fields matched by name)
    // in the given layout. Table, when given, is the open data set on the
    // file; it is closed before the files are replaced, and the new table
    // takes its language driver. Loaded, when given, is what was loaded
    // from Table into Source: a text value still as it was read is written
    // as the bytes the file held. Raises an error naming the file when a
    // step fails, or saying "the disk is full" when there is no room for
    // it; the old table then stays.
    void Rewrite(TkbmCustomMemTable* Source, const std::vector<TTableColumn>& Layout, TDbf* Table,
                 const TTableAsLoaded* Loaded = nullptr) const;

    AnsiString TablePath() const;
    AnsiString MemoPath() const;
    AnsiString NewTablePath() const;
    AnsiString NewMemoPath() const;
    AnsiString MarkerPath() const;

private:
    void Commit() const;

    AnsiString FDirectory;
    AnsiString FBase; // file name without ".dbf"
};
