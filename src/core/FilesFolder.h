// Where the program keeps its files (tables, "Keldro.ini", "Keldro.log"):
// beside the program, as long as that folder can be written. A program in a
// folder the user cannot write (a packaged install, a mounted medium) keeps
// them in the user's data folder instead ($XDG_DATA_HOME/keldro, or
// ~/.local/share/keldro), which its first start there fills with copies of
// the files beside the program.
#pragma once

#include "platform/rtl/Types.h"

#include <vector>

struct TFilesFolder {
    // The folder the program works in, without a trailing separator.
    AnsiString Directory;
    // This start made the user's data folder and copied the files into it
    // (the user is told once).
    bool Moved = false;
    // Files beside the program that could not be copied.
    std::vector<AnsiString> NotCopied;
};

// Whether a file can be made (and removed again) in Directory.
bool DirectoryWritable(const AnsiString& Directory);
// $XDG_DATA_HOME/keldro (when it is an absolute path), else
// $HOME/.local/share/keldro; empty when neither is known.
AnsiString UserDataDirectory();
// Chooses the folder for a program in ProgramDirectory; when neither it nor
// the user's data folder can be written, the program's own folder (its
// files are then read and not saved).
TFilesFolder ChooseFilesFolder(const AnsiString& ProgramDirectory);
// The text that tells the user, once, that the files moved.
AnsiString FilesFolderMessage(const AnsiString& ProgramDirectory, const TFilesFolder& Folder);
