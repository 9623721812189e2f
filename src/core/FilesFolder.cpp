#include "core/FilesFolder.h"

#include "core/ProgramDirectory.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <cstdlib>
#include <fstream>

bool DirectoryWritable(const AnsiString& Directory) {
    try {
        const AnsiString Probe = CreateTempFile(IncludeTrailingPathDelimiter(Directory), "keldro-");
        DeleteFile(Probe);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

AnsiString UserDataDirectory() {
    const char* Xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is to be ignored, as if unset.
    if (Xdg != nullptr && Xdg[0] == '/') return PathFromOS(std::string(Xdg) + "/keldro");
    const char* Home = std::getenv("HOME");
    if (Home == nullptr || Home[0] != '/') return AnsiString();
    return PathFromOS(std::string(Home) + "/.local/share/keldro");
}

namespace {

// The files the program keeps, as they may lie beside it.
// Every table is a pair: a table copied without its memo file cannot be read.
constexpr const char* KeptFiles[] = {"prefer.dbf", "prefer.dbt", "uniset.dbf",     "uniset.dbt",
                                     "modes.dbf",  "modes.dbt",  "patterns.dbf",   "patterns.dbt",
                                     "backup.dbf", "backup.dbt", "backup.bak.dbf", "backup.bak.dbt",
                                     "Keldro.ini"};

bool CopyOne(const AnsiString& From, const AnsiString& To) {
    std::ifstream In(PathToOS(From), std::ios::binary);
    if (!In) return false;
    std::ofstream Out(PathToOS(To), std::ios::binary | std::ios::trunc);
    Out << In.rdbuf();
    Out.flush();
    if (Out.good() && !In.bad()) return true;
    Out.close();
    DeleteFile(To);
    return false;
}

} // namespace

TFilesFolder ChooseFilesFolder(const AnsiString& ProgramDirectory) {
    TFilesFolder Result;
    Result.Directory = ProgramDirectory;
    if (DirectoryWritable(ProgramDirectory)) return Result;
    const AnsiString User = UserDataDirectory();
    if (User.empty()) return Result;
    // Made by an earlier start: it holds the files since then.
    if (DirectoryExists(User)) {
        if (DirectoryWritable(User)) Result.Directory = User;
        return Result;
    }
    if (!ForceDirectories(User) || !DirectoryWritable(User)) return Result;
    Result.Directory = User;
    Result.Moved = true;
    for (const char* Name : KeptFiles) {
        const AnsiString From = ProgramDirectory + "\\" + Name;
        if (FileExists(From) && !CopyOne(From, User + "\\" + Name)) Result.NotCopied.push_back(Name);
    }
    return Result;
}

AnsiString FilesFolderMessage(const AnsiString& ProgramDirectory, const TFilesFolder& Folder) {
    AnsiString Text = "Keldro's folder " + ShownPath(ProgramDirectory) +
                      " cannot be written, so Keldro keeps its tables, settings and log in " +
                      ShownPath(Folder.Directory) +
                      " from now on. It starts from copies of the files in its own folder.";
    if (!Folder.NotCopied.empty()) {
        Text += "\n\nThese could not be copied and start empty:";
        for (const AnsiString& Name : Folder.NotCopied)
            Text += " " + Name;
        Text += ".";
    }
    return Text;
}
