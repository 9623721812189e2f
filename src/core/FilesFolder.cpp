#include "core/FilesFolder.h"

#include "core/ProgramDirectory.h"
#include "platform/os/FileIo.h"
#include "platform/os/FileReplace.h"
#include "platform/os/Kernel.h"
#include "platform/os/Sync.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

TFilesFolderLock::~TFilesFolderLock() {
    // Closing the only handle ends the lock.
    CloseHandle(FFile);
}

namespace {

constexpr const char* OriginFileName = "Keldro.origin";
constexpr const char* LockFileName = "Keldro.lock";

std::function<void()>& CopyStep() {
    static std::function<void()> Step;
    return Step;
}

void Stepped() {
    if (CopyStep()) CopyStep()();
}

// The files the program keeps, as they may lie beside it: every table is a
// pair (a table copied without its memo file cannot be read), and a close
// cut short may have left a table's new files and its mark, which the first
// start in the data folder finishes as it would have beside the program.
std::vector<AnsiString> KeptFiles() {
    std::vector<AnsiString> Names;
    for (const char* Table : {"prefer", "uniset", "modes", "patterns", "backup", "backup.bak"}) {
        const AnsiString Base = Table;
        for (const char* Tail : {".dbf", ".dbt", ".new.dbf", ".new.dbt", ".commit"})
            Names.push_back(Base + Tail);
    }
    Names.push_back("Keldro.ini");
    return Names;
}

AnsiString SystemError(int Error) {
    return AnsiString(std::strerror(Error));
}

enum class TCopied { Whole, Unreadable, Failed };

// Writes all of Size bytes, or false with errno set: a write that takes
// fewer (a full disk, a file size limit) is tried again for the rest.
bool WriteAll(Integer Fd, const char* Data, std::size_t Size) {
    while (Size > 0) {
        const Integer Done = FileWrite(Fd, Data, static_cast<LongWord>(Size));
        if (Done <= 0) {
            if (Done == 0) errno = ENOSPC;
            return false;
        }
        Data += Done;
        Size -= static_cast<std::size_t>(Done);
        Stepped();
    }
    return true;
}

// Copies From to To whole and on disk; Error names what failed.
TCopied CopyOne(const AnsiString& From, const AnsiString& To, AnsiString& Error) {
    const Integer In = FileOpen(From, fmOpenRead | fmShareDenyNone);
    if (In < 0) return TCopied::Unreadable;
    const Integer Out = FileCreate(To);
    if (Out < 0) {
        Error = SystemError(errno);
        FileClose(In);
        return TCopied::Failed;
    }
    std::vector<char> Block(64 * 1024);
    bool Ok = true;
    for (;;) {
        const Integer Read = FileRead(In, Block.data(), static_cast<LongWord>(Block.size()));
        if (Read < 0) {
            Error = "cannot be read: " + SystemError(errno);
            Ok = false;
            break;
        }
        if (Read == 0) break;
        if (!WriteAll(Out, Block.data(), static_cast<std::size_t>(Read))) {
            Error = SystemError(errno);
            Ok = false;
            break;
        }
    }
    if (Ok && !SyncFileData(Out)) {
        Error = SystemError(errno);
        Ok = false;
    }
    FileClose(In);
    FileClose(Out);
    if (!Ok) return TCopied::Failed;
    Stepped();
    return TCopied::Whole;
}

bool WriteOrigin(const AnsiString& Directory, const AnsiString& ProgramDirectory, AnsiString& Error) {
    const Integer Out = FileCreate(Directory + "\\" + OriginFileName);
    const std::string Text = PathToOS(ProgramDirectory) + "\n";
    const bool Ok = Out >= 0 && WriteAll(Out, Text.data(), Text.size()) && SyncFileData(Out);
    if (!Ok) Error = SystemError(errno);
    if (Out >= 0) FileClose(Out);
    return Ok;
}

// Whether the files in Directory were copied from ProgramDirectory's.
bool CopiedFrom(const AnsiString& Directory, const AnsiString& ProgramDirectory) {
    try {
        return LoadFileText(Directory + "\\" + OriginFileName) ==
               AnsiString(PathToOS(ProgramDirectory) + "\n");
    } catch (const Exception&) {
        return false;
    }
}

// A data folder an older Keldro made: it names no program folder, and holds
// files the program keeps (an empty or foreign folder is nobody's).
bool MadeByAnOlderKeldro(const AnsiString& Directory) {
    if (FileExists(Directory + "\\" + OriginFileName)) return false;
    for (const AnsiString& Name : KeptFiles())
        if (FileExists(Directory + "\\" + Name)) return true;
    return false;
}

// The lock of Directory. InUse when another copy holds it. A lock file that
// cannot be opened for writing (its permissions) is locked through a
// reading handle, which takes a shared lock: it still meets a copy that
// holds the lock whole. None when the lock file cannot be opened at all.
std::shared_ptr<TFilesFolderLock> LockFolder(const AnsiString& Directory, bool& InUse) {
    InUse = false;
    const std::string Name = PathToOS(Directory + "\\" + LockFileName);
    HANDLE File = CreateFileA(Name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, 0, nullptr);
    if (File == INVALID_HANDLE_VALUE)
        File = CreateFileA(Name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (File == INVALID_HANDLE_VALUE) return nullptr;
    if (!LockFile(File, 0, 0, 1, 0)) {
        InUse = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(File);
        return nullptr;
    }
    return std::make_shared<TFilesFolderLock>(File);
}

// Takes the lock of the folder the program works in.
void Lock(TFilesFolder& Folder) {
    if (!Folder.Writable) return;
    Folder.Lock = LockFolder(Folder.Directory, Folder.InUse);
}

// What a start cut short left in the staging folder.
void ClearStaging(const AnsiString& Staging) {
    for (const AnsiString& Name : KeptFiles())
        DeleteFile(Staging + "\\" + Name);
    DeleteFile(Staging + "\\" + OriginFileName);
}

void RemoveStaging(const AnsiString& Staging) {
    ClearStaging(Staging);
    DeleteFile(Staging + "\\" + LockFileName);
    RemoveDir(Staging);
}

// Fills the user's data folder User from the files beside the program: in a
// staging folder, renamed into place once complete.
void CopyIntoDataFolder(const AnsiString& ProgramDirectory, const AnsiString& User, TFilesFolder& Result) {
    const AnsiString Staging = User + ".copying";
    if (!ForceDirectories(Staging) || !DirectoryWritable(Staging)) {
        Result.Writable = false;
        return;
    }
    // The staging folder's lock keeps a second copy starting at the same
    // time from copying into it too; it becomes the data folder's lock.
    bool Copying = false;
    std::shared_ptr<TFilesFolderLock> Held = LockFolder(Staging, Copying);
    if (Copying) {
        Result.InUse = true;
        Result.Directory = User;
        return;
    }
    ClearStaging(Staging);
    const auto Fail = [&](const AnsiString& Why) {
        Held.reset();
        RemoveStaging(Staging);
        Result.CopyError = Why;
        Result.Writable = false;
        Result.NotCopied.clear();
    };
    for (const AnsiString& Name : KeptFiles()) {
        const AnsiString From = ProgramDirectory + "\\" + Name;
        if (!FileExists(From)) continue;
        AnsiString Error;
        switch (CopyOne(From, Staging + "\\" + Name, Error)) {
        case TCopied::Whole:
            break;
        case TCopied::Unreadable:
            Result.NotCopied.push_back(Name);
            break;
        case TCopied::Failed:
            Fail(Name + ": " + Error);
            return;
        }
    }
    AnsiString Error;
    if (!WriteOrigin(Staging, ProgramDirectory, Error)) {
        Fail(AnsiString(OriginFileName) + ": " + Error);
        return;
    }
    Stepped();
    if (!RenameFileReplacing(Staging, User)) {
        const int Why = errno;
        Held.reset();
        RemoveStaging(Staging);
        // Another copy started at the same time and finished first.
        if (DirectoryExists(User) && DirectoryWritable(User)) {
            Result.Directory = User;
            Lock(Result);
            return;
        }
        Result.CopyError = ShownPath(User) + ": " + SystemError(Why);
        Result.Writable = false;
        Result.NotCopied.clear();
        return;
    }
    Result.Directory = User;
    Result.Moved = true;
    Result.Lock = std::move(Held);
}

} // namespace

void SetFilesCopyStep(std::function<void()> Step) {
    CopyStep() = std::move(Step);
}

TFilesFolder ChooseFilesFolder(const AnsiString& ProgramDirectory) {
    TFilesFolder Result;
    Result.Directory = ProgramDirectory;
    const bool OwnWritable = DirectoryWritable(ProgramDirectory);
    const AnsiString User = UserDataDirectory();
    // Made by an earlier start: it holds the files since then. Once this
    // program has moved there it stays; a folder made for another copy of
    // the program is not taken while this one's own folder can be written.
    // One an older Keldro made names no program folder, and that Keldro told
    // the user it keeps the files there from now on: it is taken too, and
    // where the files beside the program could have been opened instead,
    // the user is told once which set is open.
    const bool Older = !User.empty() && DirectoryExists(User) && MadeByAnOlderKeldro(User);
    if (!User.empty() && DirectoryExists(User) &&
        (!OwnWritable || Older || CopiedFrom(User, ProgramDirectory))) {
        if (DirectoryWritable(User)) {
            Result.Directory = User;
        } else {
            Result.UnwritableDataFolder = User;
            Result.Writable = OwnWritable;
        }
        Lock(Result);
        // A folder made before its origin was kept is this program's from
        // now on.
        AnsiString Ignored;
        if (Result.Lock && Result.Directory == User && !CopiedFrom(User, ProgramDirectory) &&
            WriteOrigin(User, ProgramDirectory, Ignored))
            Result.TakenOver = Older && OwnWritable;
        return Result;
    }
    if (!OwnWritable) {
        if (User.empty())
            Result.Writable = false;
        else
            CopyIntoDataFolder(ProgramDirectory, User, Result);
    }
    if (!Result.InUse && !Result.Lock) Lock(Result);
    return Result;
}

AnsiString FilesFolderMessage(const AnsiString& ProgramDirectory, const TFilesFolder& Folder) {
    const AnsiString Own = "Keldro's folder " + ShownPath(ProgramDirectory);
    const AnsiString NothingSaved =
        "Keldro reads its tables, settings and log there, but saves nothing: what "
        "you change in this run is lost when Keldro closes.";
    if (!Folder.CopyError.empty())
        return Own + " cannot be written, and its files could not be copied to " +
               ShownPath(UserDataDirectory()) + " (" + Folder.CopyError +
               "). Nothing was copied; Keldro tries again at its next start.\n\n" + NothingSaved;
    if (!Folder.UnwritableDataFolder.empty()) {
        if (Folder.Writable)
            return "Keldro keeps its tables, settings and log in " + ShownPath(Folder.UnwritableDataFolder) +
                   ", which cannot be written now: this run works on the older files in " +
                   ShownPath(ProgramDirectory) + ".";
        return Own + " cannot be written, and neither can " + ShownPath(Folder.UnwritableDataFolder) +
               ".\n\n" + NothingSaved;
    }
    if (!Folder.Writable) {
        const AnsiString User = UserDataDirectory();
        return Own + " cannot be written, and " +
               (User.empty() ? AnsiString("no folder of your own is known (HOME is not set)")
                             : "neither can " + ShownPath(User)) +
               ".\n\n" + NothingSaved;
    }
    if (Folder.TakenOver)
        return "Keldro keeps its tables, settings and log in " + ShownPath(Folder.Directory) +
               ", where an earlier version of Keldro moved them, and works there from now on. The files in " +
               "its own folder " + ShownPath(ProgramDirectory) + " are left as they are and are not opened.";
    if (!Folder.Moved) return AnsiString();
    AnsiString Text = Own + " cannot be written, so Keldro keeps its tables, settings and log in " +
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

AnsiString FilesFolderInUseMessage(const AnsiString& Directory) {
    return "Keldro is already running with its files in " + ShownPath(Directory) +
           ". Only one Keldro can work on them at a time, so this one closes now.";
}
