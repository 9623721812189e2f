// Rewriting a stored dBase table from its memory mirror so that a crash or
// an error at any moment leaves the previous table or the new one, whole,
// never a mix: a table is two files (".dbf" and its ".dbt" memo), which no
// single rename can replace together.
//
// Files beside the table "name.dbf" during a rewrite:
//   name.new.dbf / name.new.dbt   the new table, complete once closed and
//                                 synced
//   name.commit                   present from the moment the new table is
//                                 complete until both files have replaced
//                                 the old ones; it names each new file with
//                                 its size and a hash of its bytes (one
//                                 left by an earlier version is empty)
// Steps: write and sync the new pair; create the marker (atomically);
// replace name.dbt, then name.dbf; delete the marker.
// Recovery (before a table is opened): with the marker present, the steps
// after it are finished (a replaced file is simply missing in its ".new"
// form), but only when the new table reads whole: a storage fault, or a
// folder put together by hand, may leave a marker beside a new table that is
// none. Such a new table is renamed aside ("name.unsaved.dbf") and the table
// stays as it was. Without the marker, a left-over ".new" pair is
// half-written and deleted.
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

// What a recovery did with a new table that did not read whole. Reason is
// empty when nothing was refused.
struct TRefusedCommit {
    AnsiString Reason;         // why the new table was not put in place
    AnsiString KeptAs;         // the name it was set aside as ("modes.unsaved.dbf")
    bool HasMemo = false;      // its memo file went aside with it
    bool TableMissing = false; // only a new memo file was there
};

class TTableRewrite {
public:
    // Table is the stored table "Directory\Name.dbf" (Directory without a
    // trailing separator).
    TTableRewrite(const AnsiString& Directory, const AnsiString& TableFileName);

    // Finishes or undoes an interrupted rewrite of this table. A new table
    // is put in place only when it reads whole: its header and field
    // descriptors agree, it holds every record its header counts, each
    // record and memo reads, and it has every field of Layout (when given);
    // otherwise it is set aside and the result says why and where. Raises
    // an error naming the file when a step fails.
    TRefusedCommit Recover(const std::vector<TTableColumn>* Layout = nullptr) const;
    // Marks the new pair, written and synced, as complete: creates the
    // marker naming each new file.
    void MarkComplete() const;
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
