// Where the program keeps its files (tables, "Keldro.ini", "Keldro.log"):
// beside the program, as long as that folder can be written. A program in a
// folder the user cannot write (a packaged install, a mounted medium) keeps
// them in the user's data folder instead ($XDG_DATA_HOME/keldro, or
// ~/.local/share/keldro), which its first start there fills with copies of
// the files beside the program; from then on that program works there, even
// once its own folder can be written again. A data folder made by an older
// Keldro, which did not name the program's folder, is taken as this
// program's by the first start that meets it.
//
// The copy is made whole or not at all: the files are copied into a
// staging folder beside the data folder ("keldro.copying"), which is renamed
// into place once every file is complete and on disk. A start that finds a
// staging folder left by a start that was cut short copies again.
//
// One copy of the program at a time works on one folder: it holds a lock on
// "Keldro.lock" there while it runs, and a second copy on the same folder is
// refused. Copies on different folders do not meet.
//
// Files in the data folder:
//   Keldro.origin  the program's folder the files were copied from (or, for
//                  a folder made before it was kept, the first to use it
//                  since), as the system writes it, then "\n"
//   Keldro.lock    empty; locked (its first byte) by the copy that runs
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

#include <functional>
#include <memory>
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
    // folder nor the user's data folder can be written (the files are then
    // read where they are and nothing is saved).
    bool Writable = true;
    // Another copy of the program works on Directory: this one must not
    // open its files.
    bool InUse = false;
    // This start made the user's data folder and copied the files into it
    // (the user is told once).
    bool Moved = false;
    // This start took the data folder an older Keldro made (it named no
    // program folder) although its own folder can be written: the files
    // beside the program are not opened (the user is told once).
    bool TakenOver = false;
    // Files beside the program that could not be read, so not copied.
    std::vector<AnsiString> NotCopied;
    // Why the copy into the user's data folder failed (nothing was copied).
    AnsiString CopyError;
    // The user's data folder, when it is where the files are kept but it
    // cannot be written (Directory is then the program's own folder).
    AnsiString UnwritableDataFolder;
    // Held while the program works in Directory (none when it writes
    // nothing there, or when InUse).
    std::shared_ptr<TFilesFolderLock> Lock;
};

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
// What a second copy of the program on Directory is told before it ends.
AnsiString FilesFolderInUseMessage(const AnsiString& Directory);

// For tests: Step runs at every step of the copy into the user's data folder
// (after each block written, after each file completed, before the folder
// is put in place), so a test can end the program there.
void SetFilesCopyStep(std::function<void()> Step);
