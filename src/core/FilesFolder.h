// Where the program keeps its files (tables, "Keldro.ini", "Keldro.log"):
// beside the program, as long as that folder can be written. A program in a
// folder the user cannot write (a packaged install, a mounted medium) keeps
// them in the user's data folder instead ($XDG_DATA_HOME/keldro, or
// ~/.local/share/keldro), which its first start there fills with copies of
// the files beside the program; from then on that program works there, even
// once its own folder can be written again.
//
// A data folder is somebody's set of tables only when it holds one of the
// tables the program keeps as a plain file: a folder that merely exists
// (empty, or holding settings, a memo or a mark of a save without its table,
// names of tables that do not read as tables, or files of others) is filled
// with the copy like a missing one, and what it held stays beside the copy
// (what stands at a table's names without being that table, a memo alone, an
// empty file, a folder, goes aside as "<table>.stray.dbt" and
// "<table>.stray.dbf", told with the move, so that the copied table takes
// its own). A name there
// that is no file (a link that leads nowhere, a FIFO) is replaced by the
// copy, never written through. When the data folder holds the user's tables
// but cannot be written, they are read there and nothing is saved in that
// run, as when neither folder can be written. A data folder whose tables came
// from no program folder that still exists (an older Keldro, which did not
// name it; a program since moved or removed; a name that cannot be read) is
// taken as this program's by the first start that meets it.
//
// The copy is made whole or not at all: the files are copied into a
// staging folder beside the data folder ("keldro.copying"; beside the folder
// a data folder that is a link leads to, or where that folder's parent is
// read-only, beside the link), which is renamed into place once every file
// is complete and on disk. Into a folder that holds files of its own, or
// that cannot be replaced whole, the copy is moved file by file, its origin last;
// until then the staging folder holds the origin, and the next start
// finishes the move before it looks at the data folder. A start that finds
// a staging folder without an origin (a copy cut short) copies again.
//
// One copy of the program at a time works on one folder: it holds a lock on
// "Keldro.lock" there while it runs, and a second copy on the same folder is
// refused. The lock holds through a lock file that can only be read (one
// left by another user, or by a run as root): only a lock another copy
// really holds refuses a start. A lock that cannot be held at all (the lock
// file is a folder, a link, not a plain file, or cannot be opened) refuses
// the start the same way: without it no copy could tell that another works
// there. Copies on different folders do not meet.
//
// Files in the data folder (written whole in a new file moved over the
// name, so that a link there is replaced, not written through; read only
// when they are plain files, at most a path long):
//   Keldro.origin  the program's folder the files were copied from (or, for
//                  a folder taken over, the program that took it), as the
//                  system writes it, then "\n"
//   Keldro.untold  what the user is yet to be told about the folder, until a
//                  start has told it: "copied\n" and a line per file beside
//                  the program that could not be copied, and one
//                  "aside\t<name>\t<kept as>\n" per name set aside; or
//                  "taken\n" and a
//                  line with the program folder its origin named before
//                  (empty when it named none, "?" when it could not be read)
//   Keldro.lock    empty; locked (flock, and a lock of its first byte) by
//                  the copy that runs; never written, its mode never changed
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The lock on a files folder, held while it lives.
class TFilesFolderLock {
public:
    explicit TFilesFolderLock(HANDLE File) : FFile(File) {}
    ~TFilesFolderLock();
    TFilesFolderLock(const TFilesFolderLock&) = delete;
    TFilesFolderLock& operator=(const TFilesFolderLock&) = delete;

private:
    HANDLE FFile;
};

struct TFilesFolder {
    // The folder the program works in, without a trailing separator.
    AnsiString Directory;
    // The program may save its files there. False when neither its own
    // folder nor the user's data folder can be written, or when the data
    // folder holding the user's tables cannot be written (the files are then
    // read where they are and nothing is saved).
    bool Writable = true;
    // Another copy of the program works on Directory, or its lock cannot be
    // held (LockProblem): this one must not open its files.
    bool InUse = false;
    // Why the lock of Directory cannot be held ("is a folder" ...), said of
    // its lock file; empty when another copy holds it.
    AnsiString LockProblem;
    // The files were copied into the user's data folder and the user has
    // not been told yet (told once, by the first start that can).
    bool Moved = false;
    // The data folder was taken from no program folder that still exists
    // although this program's own folder can be written: the files beside
    // the program are not opened (the user is told once).
    bool TakenOver = false;
    // With TakenOver: the program folder the data folder named, which is
    // gone; empty when it named none (an older Keldro) or OriginUnreadable.
    AnsiString TakenFrom;
    bool OriginUnreadable = false;
    // Files beside the program that could not be read, so not copied.
    std::vector<AnsiString> NotCopied;
    // What stood in the data folder at the names of tables the copy brings
    // without being those tables (a memo alone, an empty file, a folder):
    // each name and the name it was kept aside as ("patterns.stray.dbt").
    std::vector<std::pair<AnsiString, AnsiString>> SetAside;
    // Why the copy into the user's data folder failed (nothing was copied).
    AnsiString CopyError;
    // The user's data folder, when it is where the files are kept (or were
    // to be copied) but it cannot be written: Directory is then that folder
    // when it holds the user's tables (read there, nothing saved), else the
    // program's own folder (which cannot be written either).
    AnsiString UnwritableDataFolder;
    // Why it cannot be written, when more is known than that (the folder
    // where its copy is made cannot be made).
    AnsiString UnwritableWhy;
    // Held while the program works in Directory (none when it writes
    // nothing there, or when InUse).
    std::shared_ptr<TFilesFolderLock> Lock;
};

// A settings file planted as a link in Directory becomes a file of its own
// holding what the link showed, so that saving the settings replaces the link
// and never writes through it. One that is no file at all (a FIFO, a
// device) becomes an empty file of its own: reading it could wait for ever,
// and it holds no settings.
void ReplaceLinkedSettings(const AnsiString& Directory);

// The table files of Directory that are links leading nowhere are removed,
// so that a table made anew is made there, never through the link wherever
// it led. The names removed.
std::vector<AnsiString> RemoveTableLinksToNothing(const AnsiString& Directory);

// Whether a file can be made (and removed again) in Directory.
bool DirectoryWritable(const AnsiString& Directory);
// $XDG_DATA_HOME/keldro (when it is an absolute path), else
// $HOME/.local/share/keldro; empty when neither is known.
AnsiString UserDataDirectory();
// Chooses the folder for a program in ProgramDirectory and locks it.
TFilesFolder ChooseFilesFolder(const AnsiString& ProgramDirectory);
// What the user is told at the start about the folder (its move, a copy
// that failed, nowhere to write); empty when there is nothing to tell.
AnsiString FilesFolderMessage(const AnsiString& ProgramDirectory, const TFilesFolder& Folder);
// The user has been told FilesFolderMessage: later starts say nothing of
// the move or the takeover.
void FilesFolderTold(const TFilesFolder& Folder);
// What a copy of the program refused the folder (InUse) is told before it
// ends.
AnsiString FilesFolderInUseMessage(const TFilesFolder& Folder);

// For tests: Step runs at every step of the copy into the user's data folder
// (after each block written, after each file completed, before the folder
// is put in place, after each file moved into a folder that held files of
// its own, and once it is in place), so a test can end the program there.
void SetFilesCopyStep(std::function<void()> Step);
