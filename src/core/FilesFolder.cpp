#include "core/FilesFolder.h"

#include "core/DamagedTables.h"
#include "core/ProgramDirectory.h"
#include "platform/os/FileIo.h"
#include "platform/os/FileReplace.h"
#include "platform/os/Kernel.h"
#include "platform/os/Sync.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Stream.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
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
constexpr const char* UntoldFileName = "Keldro.untold";
constexpr const char* LockFileName = "Keldro.lock";
constexpr const char* SettingsFileName = "Keldro.ini";
constexpr const char* TempPrefix = "keldro-";
constexpr const char* AsideLine = "aside\t";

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
    Names.push_back(SettingsFileName);
    return Names;
}

AnsiString SystemError(int Error) {
    return AnsiString(std::strerror(Error));
}

AnsiString InFolder(const AnsiString& Directory, const AnsiString& Name) {
    return Directory + "\\" + Name;
}

// What stands at Path itself (a link is not followed): 0 when nothing does.
mode_t EntryType(const AnsiString& Path) {
    struct stat St {};
    if (::lstat(PathToOS(Path).c_str(), &St) != 0) return 0;
    return St.st_mode & S_IFMT;
}

bool IsPlainFile(const AnsiString& Path) {
    struct stat St {};
    return ::stat(PathToOS(Path).c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

// What a folder holds of its own under a name: a file or a folder (or a link
// to one). A link that leads nowhere, a FIFO or a device is nobody's file:
// the program's own file takes that name, replacing it.
bool HoldsItsOwn(const AnsiString& Path) {
    struct stat St {};
    return ::stat(PathToOS(Path).c_str(), &St) == 0 && (S_ISREG(St.st_mode) || S_ISDIR(St.st_mode));
}

// Whether Path is a plain file that reads as a table: it begins with a
// table's header (a version the tables are written in, a header and a
// record of a table's sizes, the header within the file). An empty file, or
// one of other bytes, at a table's name is nobody's table.
bool ReadsAsTable(const AnsiString& Path) {
    if (!IsPlainFile(Path)) return false;
    const int Fd = ::open(PathToOS(Path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return false;
    unsigned char Header[32] = {};
    struct stat St {};
    const bool Read = ::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) &&
                      ::pread(Fd, Header, sizeof Header, 0) == static_cast<ssize_t>(sizeof Header);
    ::close(Fd);
    if (!Read) return false;
    bool Known = false;
    for (const unsigned char Version : {0x02, 0x03, 0x04, 0x05, 0x30, 0x31, 0x32, 0x43, 0x63, 0x7B, 0x83,
                                        0x8B, 0x8E, 0xCB, 0xE5, 0xF5, 0xFB})
        Known = Known || Header[0] == Version;
    const unsigned HeaderSize = Header[8] | (Header[9] << 8), RecordSize = Header[10] | (Header[11] << 8);
    return Known && HeaderSize > sizeof Header && RecordSize > 0 &&
           static_cast<std::uintmax_t>(HeaderSize) <= static_cast<std::uintmax_t>(St.st_size);
}

// Whether Directory holds one of the program's tables: a table file that
// reads as one, or the new one of a save whose mark says it is whole. A memo
// file alone, a mark alone, an empty file or other bytes at a table's name,
// settings, an origin, a log or files of others make no set of tables.
bool HoldsTables(const AnsiString& Directory) {
    for (const char* Table : {"prefer", "uniset", "modes", "patterns", "backup", "backup.bak"}) {
        const AnsiString Base = InFolder(Directory, Table);
        if (ReadsAsTable(Base + ".dbf")) return true;
        if (ReadsAsTable(Base + ".new.dbf") && IsPlainFile(Base + ".commit")) return true;
    }
    return false;
}

// Reads the open Fd whole when it is a plain file of at most Limit bytes.
bool ReadPlainFile(int Fd, std::size_t Limit, std::string& Text) {
    struct stat St {};
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) || static_cast<std::size_t>(St.st_size) > Limit)
        return false;
    // One byte more than allowed tells a file that grew meanwhile.
    Text.assign(Limit + 1, '\0');
    std::size_t Done = 0;
    while (Done < Text.size()) {
        const ssize_t N = ::read(Fd, Text.data() + Done, Text.size() - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) return false;
        if (N == 0) break;
        Done += static_cast<std::size_t>(N);
    }
    if (Done > Limit) return false;
    Text.resize(Done);
    return true;
}

enum class TNote { Missing, Unreadable, Read };

// Reads a note the program wrote itself: a plain file only (a link, a FIFO
// or a device could block the start for ever or never end), opened without
// waiting, and not longer than Limit bytes.
TNote ReadNote(const AnsiString& FileName, std::size_t Limit, std::string& Text) {
    // Not even opened when it is none: opening a FIFO would let a writer
    // waiting there through.
    switch (EntryType(FileName)) {
    case 0:
        return TNote::Missing;
    case S_IFREG:
        break;
    default:
        return TNote::Unreadable;
    }
    const int Fd =
        ::open(PathToOS(FileName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) return errno == ENOENT ? TNote::Missing : TNote::Unreadable;
    const bool Read = ReadPlainFile(Fd, Limit, Text);
    ::close(Fd);
    return Read ? TNote::Read : TNote::Unreadable;
}

// Writes Text as Directory's file Name: in a new file, moved over the name
// once whole, so that whatever stood there (a link among them) is replaced
// and never written through.
bool WriteNote(const AnsiString& Directory, const char* Name, const std::string& Text, AnsiString& Error) {
    AnsiString Fresh;
    try {
        Fresh = CreateTempFile(IncludeTrailingPathDelimiter(Directory), TempPrefix, Text.data(), Text.size());
    } catch (const Exception& E) {
        Error = E.GetMessage();
        return false;
    }
    if (RenameFileReplacing(Fresh, InFolder(Directory, Name))) return true;
    Error = SystemError(errno);
    DeleteFile(Fresh);
    return false;
}

bool WriteOrigin(const AnsiString& Directory, const AnsiString& ProgramDirectory, AnsiString& Error) {
    return WriteNote(Directory, OriginFileName, PathToOS(ProgramDirectory) + "\n", Error);
}

enum class TOrigin {
    None,       // no origin: an older Keldro's folder
    Ours,       // copied from (or taken by) this program's folder
    Other,      // another program folder's, which exists
    Gone,       // another program folder's, which is no longer there
    Unreadable, // an origin that is no plain file, or no path
};

// Whose files Directory holds. Named is the folder an origin names that is
// not this program's.
TOrigin ReadOrigin(const AnsiString& Directory, const AnsiString& ProgramDirectory, AnsiString& Named) {
    std::string Text;
    switch (ReadNote(InFolder(Directory, OriginFileName), PATH_MAX + 1, Text)) {
    case TNote::Missing:
        return TOrigin::None;
    case TNote::Unreadable:
        return TOrigin::Unreadable;
    case TNote::Read:
        break;
    }
    // One absolute path and its line end.
    if (Text.size() < 2 || Text[0] != '/' || Text.find('\n') != Text.size() - 1 ||
        Text.find('\0') != std::string::npos)
        return TOrigin::Unreadable;
    Text.pop_back();
    if (Text == PathToOS(ProgramDirectory)) return TOrigin::Ours;
    Named = PathFromOS(Text);
    return DirectoryExists(Named) ? TOrigin::Other : TOrigin::Gone;
}

// What Keldro.untold of Directory says into Result (nothing when there is
// none, or it cannot be read).
void ReadUntold(const AnsiString& Directory, TFilesFolder& Result) {
    std::string Text;
    if (ReadNote(InFolder(Directory, UntoldFileName), 4096, Text) != TNote::Read) return;
    std::vector<std::string> Lines;
    for (std::size_t At = 0; At < Text.size();) {
        const std::size_t End = Text.find('\n', At);
        if (End == std::string::npos) return; // cut short: not ours
        Lines.push_back(Text.substr(At, End - At));
        At = End + 1;
    }
    if (Lines.empty()) return;
    if (Lines[0] == "copied") {
        Result.Moved = true;
        Result.NotCopied.clear();
        Result.SetAside.clear();
        for (std::size_t K = 1; K < Lines.size(); ++K) {
            if (Lines[K].empty()) continue;
            // "aside\t<name>\t<name kept aside as>": no file the program
            // keeps is named so.
            if (Lines[K].rfind(AsideLine, 0) == 0) {
                const std::string Names = Lines[K].substr(std::strlen(AsideLine));
                const std::size_t Tab = Names.find('\t');
                if (Tab != std::string::npos)
                    Result.SetAside.emplace_back(PathFromOS(Names.substr(0, Tab)),
                                                 PathFromOS(Names.substr(Tab + 1)));
                continue;
            }
            Result.NotCopied.push_back(PathFromOS(Lines[K]));
        }
    } else if (Lines[0] == "taken" && Lines.size() == 2) {
        Result.TakenOver = true;
        Result.OriginUnreadable = Lines[1] == "?";
        Result.TakenFrom = Lines[1].empty() || Result.OriginUnreadable ? AnsiString() : PathFromOS(Lines[1]);
    }
}

// The lock of Directory: an exclusive flock on its lock file, which holds
// through a descriptor that only reads as well, so that a lock file left by
// another user (or by a run as root) that cannot be opened for writing still
// serves; nothing is ever written to the file, nor is its mode changed (it
// may be a hard link to someone else's file). Where the file opens for
// writing, a write lock of the file's range is taken too, as earlier
// versions of the program take it, so that they and this one keep each
// other off. InUse when another copy holds it; Problem says why none can be
// taken (the lock file is a folder, a link, not a plain file, cannot be
// opened or locked).
std::shared_ptr<TFilesFolderLock> LockFolder(const AnsiString& Directory, bool& InUse, AnsiString& Problem) {
    InUse = false;
    Problem.clear();
    const AnsiString Name = InFolder(Directory, LockFileName);
    const auto NotAFile = [](mode_t Type) {
        return AnsiString(Type == S_IFLNK   ? "is a link"
                          : Type == S_IFDIR ? "is a folder"
                                            : "is not a plain file");
    };
    // Whatever is not a plain file is not opened (a FIFO would let whoever
    // waits on it through).
    if (const mode_t Type = EntryType(Name); Type != 0 && Type != S_IFREG) {
        Problem = NotAFile(Type);
        return nullptr;
    }
    const std::string OS = PathToOS(Name);
    const int Flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int Fd = ::open(OS.c_str(), O_RDWR | O_CREAT | Flags, 0666);
    if (Fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        Fd = ::open(OS.c_str(), O_RDONLY | Flags);
    if (Fd < 0) {
        const int Why = errno;
        // Put in place meanwhile, or a file that cannot be opened.
        const mode_t Type = EntryType(Name);
        Problem =
            Type != 0 && Type != S_IFREG ? NotAFile(Type) : "cannot be opened (" + SystemError(Why) + ")";
        return nullptr;
    }
    // Descriptors 0..2 belong to the standard streams and are never handles.
    if (Fd < 3) {
        const int Moved = ::fcntl(Fd, F_DUPFD_CLOEXEC, 3);
        const int Why = errno;
        ::close(Fd);
        if (Moved < 0) {
            Problem = "cannot be opened (" + SystemError(Why) + ")";
            return nullptr;
        }
        Fd = Moved;
    }
    struct stat St {};
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode)) {
        ::close(Fd);
        Problem = NotAFile(St.st_mode & S_IFMT);
        return nullptr;
    }
    int Locked;
    do
        Locked = ::flock(Fd, LOCK_EX | LOCK_NB);
    while (Locked != 0 && errno == EINTR);
    if (Locked != 0) {
        const int Why = errno;
        ::close(Fd);
        if (Why == EWOULDBLOCK)
            InUse = true;
        else
            Problem = "cannot be locked (" + SystemError(Why) + ")";
        return nullptr;
    }
    const HANDLE File = HandleFromFd(Fd);
    // An earlier version's copy holds its write lock there, or takes it once
    // this read lock (a descriptor that only reads) is held.
    if (!LockFile(File, 0, 0, 1, 0)) {
        const DWORD Why = GetLastError();
        CloseHandle(File);
        if (Why == ERROR_LOCK_VIOLATION)
            InUse = true;
        else
            Problem = "cannot be locked (" + SysErrorMessage(static_cast<Integer>(Why)) + ")";
        return nullptr;
    }
    return std::make_shared<TFilesFolderLock>(File);
}

// Takes the lock of the folder the program works in: a copy that cannot
// hold it opens nothing there.
void Lock(TFilesFolder& Folder) {
    if (!Folder.Writable) return;
    Folder.Lock = LockFolder(Folder.Directory, Folder.InUse, Folder.LockProblem);
    if (!Folder.LockProblem.empty()) Folder.InUse = true;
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

// The folder the data folder User is, a link followed: the copy is put in
// place there.
AnsiString RealFolder(const AnsiString& User) {
    if (DirectoryExists(User))
        if (char* Real = ::realpath(PathToOS(User).c_str(), nullptr)) {
            const std::string Path = Real;
            std::free(Real);
            return PathFromOS(Path);
        }
    return User;
}

// Where the copy into the data folder User may be staged, in order: beside
// the folder User is, so that a data folder that is a link to another file
// system is filled from where its files can be moved in; and, where that
// cannot be made (its parent is read-only) and User is a link, beside the
// link.
std::vector<AnsiString> StagingFolders(const AnsiString& User) {
    const AnsiString Real = RealFolder(User);
    std::vector<AnsiString> Places{Real + ".copying"};
    if (Real != User) Places.push_back(User + ".copying");
    return Places;
}

// A copy whose every file is complete (its origin is written last) that is
// not yet all in place.
bool HoldsCompleteCopy(const AnsiString& Staging) {
    std::string Text;
    return EntryType(Staging) == S_IFDIR &&
           ReadNote(InFolder(Staging, OriginFileName), PATH_MAX + 1, Text) == TNote::Read;
}

// Makes Staging a folder of the program's own. A link of that name goes
// (the link alone: the folder it leads to is somebody else's and is not
// touched); anything else that is not a folder stops the copy. False when
// it cannot be had; Problem says why.
bool PrepareStaging(const AnsiString& Staging, AnsiString& Problem) {
    switch (EntryType(Staging)) {
    case S_IFDIR:
        return true;
    case S_IFLNK:
        if (!DeleteFile(Staging)) {
            const int Why = errno;
            Problem = ShownPath(Staging) + " is a link that cannot be removed (" + SystemError(Why) + ")";
            return false;
        }
        break;
    case 0:
        break;
    default:
        Problem = ShownPath(Staging) + " is not a folder";
        return false;
    }
    if ((ForceDirectories(ExtractFileDir(Staging)) && CreateDir(Staging)) || EntryType(Staging) == S_IFDIR)
        return true;
    const int Why = errno;
    Problem = ShownPath(Staging) + " cannot be made (" + SystemError(Why) + ")";
    return false;
}

// What a start cut short left in the staging folder.
void ClearStaging(const AnsiString& Staging) {
    for (const AnsiString& Name : KeptFiles())
        DeleteFile(InFolder(Staging, Name));
    DeleteFile(InFolder(Staging, OriginFileName));
    DeleteFile(InFolder(Staging, UntoldFileName));
    // Notes cut short before they were moved over their names.
    TSearchRec F;
    for (Integer Found = FindFirst(InFolder(Staging, AnsiString(TempPrefix) + "*.tmp"), faAnyFile, F);
         Found == 0; Found = FindNext(F))
        DeleteFile(InFolder(Staging, F.Name));
    FindClose(F);
}

void RemoveStaging(const AnsiString& Staging) {
    ClearStaging(Staging);
    DeleteFile(InFolder(Staging, LockFileName));
    RemoveDir(Staging);
}

// The copy stays out of place: the program reads its own files and saves
// nothing in this run.
void CopyFailed(TFilesFolder& Result, const AnsiString& ProgramDirectory, const AnsiString& Why) {
    Result.Lock.reset();
    Result.Directory = ProgramDirectory;
    Result.CopyError = Why;
    Result.Writable = false;
    Result.NotCopied.clear();
}

// Puts the complete copy in Staging in place as User, under Held (the
// staging folder's lock). Into a missing or empty folder that is one
// rename. Into a folder that holds files of its own (none of them tables)
// the files are moved in one by one beside them, each that the folder has
// already staying its own, the origin last: until the origin is in place the
// staging folder holds it, and a start finishes the move. True when the
// program then works in User (Result locked on it); else Result says why.
bool PutCopyInPlace(const AnsiString& Staging, const AnsiString& User, std::shared_ptr<TFilesFolderLock> Held,
                    TFilesFolder& Result) {
    const AnsiString ProgramDirectory = Result.Directory;
    // A data folder that is a link is filled where it leads.
    const AnsiString Target = RealFolder(User);
    Stepped();
    if (RenameFileReplacing(Staging, Target)) {
        Result.Directory = User;
        Result.Lock = std::move(Held);
        Stepped();
        return true;
    }
    // A folder that holds files, or whose parent cannot take the rename (it
    // is read-only, or on another file system than the staging folder), is
    // filled file by file, as long as it can be written itself.
    const int Why = errno;
    if (!DirectoryExists(Target) || !DirectoryWritable(Target)) {
        // Removed while still locked: no other start copies into it meanwhile.
        RemoveStaging(Staging);
        Held.reset();
        CopyFailed(Result, ProgramDirectory, ShownPath(User) + ": " + SystemError(Why));
        return false;
    }
    // Another copy of the program may work there already.
    Result.Directory = User;
    Lock(Result);
    if (!Result.Lock) return false;
    std::vector<AnsiString> Names;
    TSearchRec F;
    for (Integer Found = FindFirst(InFolder(Staging, "*"), faAnyFile, F); Found == 0; Found = FindNext(F))
        if (F.Name != "." && F.Name != ".." && F.Name != LockFileName && F.Name != OriginFileName &&
            F.Name != UntoldFileName)
            Names.push_back(F.Name);
    FindClose(F);
    for (const AnsiString& Name : Names) {
        const AnsiString From = InFolder(Staging, Name), To = InFolder(Target, Name);
        // The folder's own file of that name stays (the file beside the
        // program it was copied from is still there); a name that is no
        // file of anybody's (a link to nothing, a FIFO) is replaced, never
        // written through.
        if (HoldsItsOwn(To)) {
            DeleteFile(From);
        } else if (!RenameFileReplacing(From, To)) {
            const int Error = errno;
            if (!HoldsItsOwn(To)) {
                CopyFailed(Result, ProgramDirectory, ShownPath(To) + ": " + SystemError(Error));
                return false;
            }
            DeleteFile(From);
        }
        Stepped();
    }
    for (const char* Name : {UntoldFileName, OriginFileName}) {
        if (RenameFileReplacing(InFolder(Staging, Name), InFolder(Target, Name))) continue;
        const int Error = errno;
        // Moved by the start that was cut short.
        if (Error == ENOENT) continue;
        CopyFailed(Result, ProgramDirectory, ShownPath(InFolder(User, Name)) + ": " + SystemError(Error));
        return false;
    }
    Stepped();
    RemoveStaging(Staging);
    Held.reset();
    return true;
}

// Fills the user's data folder User from the files beside the program: in a
// staging folder, put in place once complete.
void CopyIntoDataFolder(const AnsiString& ProgramDirectory, const AnsiString& User, TFilesFolder& Result) {
    // A folder of that name that cannot take the copy: nowhere to write.
    if (DirectoryExists(User) && !DirectoryWritable(User)) {
        Result.UnwritableDataFolder = User;
        Result.Writable = false;
        return;
    }
    AnsiString Staging, Problem;
    for (const AnsiString& Place : StagingFolders(User)) {
        AnsiString Why;
        if (PrepareStaging(Place, Why) && DirectoryWritable(Place)) {
            Staging = Place;
            break;
        }
        if (Why.empty()) Why = ShownPath(Place) + " cannot be written";
        Problem += (Problem.empty() ? "" : "; ") + Why;
    }
    if (Staging.empty()) {
        Result.UnwritableDataFolder = User;
        Result.UnwritableWhy = Problem;
        Result.Writable = false;
        return;
    }
    Problem.clear();
    // The staging folder's lock keeps a second copy starting at the same
    // time from copying into it too; it becomes the data folder's lock.
    bool Copying = false;
    std::shared_ptr<TFilesFolderLock> Held = LockFolder(Staging, Copying, Problem);
    if (Copying) {
        Result.InUse = true;
        Result.Directory = User;
        return;
    }
    if (!Held) {
        CopyFailed(Result, ProgramDirectory, ShownPath(InFolder(Staging, LockFileName)) + " " + Problem);
        return;
    }
    ClearStaging(Staging);
    const auto Fail = [&](const AnsiString& Why) {
        // Removed while still locked: no other start copies into it meanwhile.
        RemoveStaging(Staging);
        Held.reset();
        CopyFailed(Result, ProgramDirectory, Why);
    };
    // What stands at the names of a table the copy brings without being a
    // table there (a memo file whose table is not there, which would be read
    // as the memo of the table the copy brings; an empty file or other bytes
    // at the table's name; a folder at either name) goes aside under names
    // of its own, told, and the copy's files take their places.
    std::vector<std::pair<AnsiString, AnsiString>> SetAside;
    if (DirectoryExists(User))
        for (const char* Table : {"prefer", "uniset", "modes", "patterns", "backup", "backup.bak"}) {
            if (!FileExists(InFolder(ProgramDirectory, AnsiString(Table) + ".dbf"))) continue;
            const AnsiString Base = AnsiString(Table), Dbf = Base + ".dbf", Dbt = Base + ".dbt";
            const bool OwnTable = ReadsAsTable(InFolder(User, Dbf));
            std::vector<AnsiString> Names;
            if (!OwnTable && HoldsItsOwn(InFolder(User, Dbf))) Names.push_back(Dbf);
            if (HoldsItsOwn(InFolder(User, Dbt)) && (!OwnTable || !IsPlainFile(InFolder(User, Dbt))))
                Names.push_back(Dbt);
            if (Names.empty()) continue;
            const AnsiString Aside = FreeDamagedBase(User, Table, "stray");
            for (const AnsiString& Name : Names) {
                const AnsiString AsideName = Aside + Name.substr(Base.size());
                if (!RenameFile(InFolder(User, Name), InFolder(User, AsideName))) {
                    const int Error = errno;
                    Fail(ShownPath(InFolder(User, Name)) + " cannot be moved aside: " + SystemError(Error));
                    return;
                }
                SetAside.emplace_back(Name, AsideName);
            }
        }
    std::vector<AnsiString> NotCopied;
    for (const AnsiString& Name : KeptFiles()) {
        const AnsiString From = InFolder(ProgramDirectory, Name);
        if (!FileExists(From)) continue;
        // What the data folder holds already (its own settings) stays.
        if (HoldsItsOwn(InFolder(User, Name))) continue;
        AnsiString Error;
        switch (CopyOne(From, InFolder(Staging, Name), Error)) {
        case TCopied::Whole:
            break;
        case TCopied::Unreadable:
            NotCopied.push_back(Name);
            break;
        case TCopied::Failed:
            Fail(Name + ": " + Error);
            return;
        }
    }
    // The user is told by the first start that can, from the note.
    std::string Untold = "copied\n";
    for (const AnsiString& Name : NotCopied)
        Untold += PathToOS(Name) + "\n";
    for (const auto& [Name, AsideName] : SetAside)
        Untold += AsideLine + PathToOS(Name) + "\t" + PathToOS(AsideName) + "\n";
    AnsiString Error;
    if (!WriteNote(Staging, UntoldFileName, Untold, Error)) {
        Fail(AnsiString(UntoldFileName) + ": " + Error);
        return;
    }
    if (!WriteOrigin(Staging, ProgramDirectory, Error)) {
        Fail(AnsiString(OriginFileName) + ": " + Error);
        return;
    }
    PutCopyInPlace(Staging, User, std::move(Held), Result);
}

// A copy complete in Staging that the start which made it did not put all
// in place: finished before anything judges User. False when this start
// cannot go on with it (another copy works on it; it cannot be finished):
// Result says why.
bool FinishCopy(const AnsiString& Staging, const AnsiString& User, TFilesFolder& Result) {
    bool Copying = false;
    AnsiString Problem;
    std::shared_ptr<TFilesFolderLock> Held = LockFolder(Staging, Copying, Problem);
    if (Copying) {
        Result.InUse = true;
        Result.Directory = User;
        return false;
    }
    if (!Held) {
        CopyFailed(Result, Result.Directory, ShownPath(InFolder(Staging, LockFileName)) + " " + Problem);
        return false;
    }
    // Another start may have finished it meanwhile.
    if (!HoldsCompleteCopy(Staging)) return true;
    return PutCopyInPlace(Staging, User, std::move(Held), Result);
}

// A staging folder left beside a data folder that is in use: the copy was
// put in place by a start cut short before it removed the folder, or was
// cut short itself and is not needed. It goes, unless another start copies
// into it now.
void RemoveIdleStaging(const AnsiString& Staging) {
    if (EntryType(Staging) != S_IFDIR) return;
    bool Copying = false;
    AnsiString Problem;
    std::shared_ptr<TFilesFolderLock> Held = LockFolder(Staging, Copying, Problem);
    if (!Held || HoldsCompleteCopy(Staging)) return;
    RemoveStaging(Staging);
    Held.reset();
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
    if (!User.empty())
        for (const AnsiString& Staging : StagingFolders(User)) {
            if (!HoldsCompleteCopy(Staging)) continue;
            if (!FinishCopy(Staging, User, Result)) return Result;
            // Judged below like any data folder, and locked again there.
            Result.Lock.reset();
            Result.Directory = ProgramDirectory;
            break;
        }
    // A data folder holding tables is somebody's: once this program has
    // moved there it stays; a folder made for another copy of the program is
    // not taken while this one's own folder can be written. One whose program
    // folder is no more (an older Keldro named none; the program moved or
    // was removed; its origin cannot be read) is taken, and where the files
    // beside the program could have been opened instead, the user is told
    // once which set is open.
    if (!User.empty() && DirectoryExists(User) && HoldsTables(User)) {
        AnsiString Named;
        const TOrigin Origin = ReadOrigin(User, ProgramDirectory, Named);
        const bool Orphaned =
            Origin == TOrigin::None || Origin == TOrigin::Gone || Origin == TOrigin::Unreadable;
        if (!OwnWritable || Origin == TOrigin::Ours || Orphaned) {
            Result.Directory = User;
            // The user's tables are there, whatever the program's folder
            // holds (older files it copied them from): they are read there,
            // and nothing is saved in this run, so that no second set of
            // changes grows beside the program for a later start to miss.
            if (!DirectoryWritable(User)) {
                Result.UnwritableDataFolder = User;
                Result.Writable = false;
            }
            Lock(Result);
            if (Result.Lock && Result.Directory == User) {
                if (Origin != TOrigin::Ours) {
                    AnsiString Ignored;
                    // The note first: a start cut short once the origin names
                    // this program still leaves the telling to the next.
                    if (Orphaned && OwnWritable)
                        WriteNote(User, UntoldFileName,
                                  "taken\n" +
                                      (Origin == TOrigin::Gone         ? PathToOS(Named)
                                       : Origin == TOrigin::Unreadable ? std::string("?")
                                                                       : std::string()) +
                                      "\n",
                                  Ignored);
                    WriteOrigin(User, ProgramDirectory, Ignored);
                }
                ReadUntold(User, Result);
                for (const AnsiString& Staging : StagingFolders(User))
                    RemoveIdleStaging(Staging);
            }
            return Result;
        }
    }
    if (!OwnWritable) {
        if (User.empty())
            Result.Writable = false;
        else
            CopyIntoDataFolder(ProgramDirectory, User, Result);
        if (Result.Lock && Result.Directory == User) ReadUntold(User, Result);
    }
    if (!Result.InUse && !Result.Lock) Lock(Result);
    return Result;
}

void ReplaceLinkedSettings(const AnsiString& Directory) {
    const AnsiString Name = InFolder(Directory, SettingsFileName);
    const mode_t Type = EntryType(Name);
    // A plain file is read as it is; a folder is nobody's settings and
    // stays (nothing can be read or written there).
    if (Type == 0 || Type == S_IFREG || Type == S_IFDIR) return;
    // The settings a link points at are kept when they are a plain file of a
    // settings file's size; anything else (a device, a FIFO, a folder, no
    // file at all) gives the defaults rather than a start that waits.
    std::string Text;
    if (Type == S_IFLNK) {
        const int Fd = ::open(PathToOS(Name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (Fd >= 0) {
            if (!ReadPlainFile(Fd, MaxIniFileSize, Text)) Text.clear();
            ::close(Fd);
        }
    }
    AnsiString Ignored;
    WriteNote(Directory, SettingsFileName, Text, Ignored);
}

std::vector<AnsiString> RemoveTableLinksToNothing(const AnsiString& Directory) {
    std::vector<AnsiString> Removed;
    for (const char* Table : {"prefer", "uniset", "modes", "patterns", "backup"})
        for (const char* Tail : {".dbf", ".dbt"}) {
            const AnsiString Name = AnsiString(Table) + Tail;
            const AnsiString Path = InFolder(Directory, Name);
            struct stat St {};
            if (EntryType(Path) == S_IFLNK && ::stat(PathToOS(Path).c_str(), &St) != 0 && errno == ENOENT &&
                DeleteFile(Path))
                Removed.push_back(Name);
        }
    return Removed;
}

void FilesFolderTold(const TFilesFolder& Folder) {
    if (!Folder.Lock || (!Folder.Moved && !Folder.TakenOver)) return;
    DeleteFile(InFolder(Folder.Directory, UntoldFileName));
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
        if (Folder.Directory == Folder.UnwritableDataFolder)
            return "Keldro keeps your tables, settings and log in " + ShownPath(Folder.UnwritableDataFolder) +
                   ", which cannot be written now.\n\n" + NothingSaved;
        return Own + " cannot be written, and neither can " + ShownPath(Folder.UnwritableDataFolder) +
               (Folder.UnwritableWhy.empty() ? AnsiString() : " (" + Folder.UnwritableWhy + ")") + ".\n\n" +
               NothingSaved;
    }
    if (!Folder.Writable) {
        const AnsiString User = UserDataDirectory();
        return Own + " cannot be written, and " +
               (User.empty() ? AnsiString("no folder of your own is known (HOME is not set)")
                             : "neither can " + ShownPath(User)) +
               ".\n\n" + NothingSaved;
    }
    if (Folder.TakenOver) {
        const AnsiString Whence =
            !Folder.TakenFrom.empty() ? ", where Keldro moved them from " + ShownPath(Folder.TakenFrom) +
                                            ", which is no longer there,"
            : Folder.OriginUnreadable ? AnsiString(", which does not say which Keldro moved them there,")
                                      : AnsiString(", where an earlier version of Keldro moved them,");
        return "Keldro keeps its tables, settings and log in " + ShownPath(Folder.Directory) + Whence +
               " and works there from now on. The files in its own folder " + ShownPath(ProgramDirectory) +
               " are left as they are and are not opened.";
    }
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
    if (!Folder.SetAside.empty()) {
        Text += "\n\nWhat stood there under the names of Keldro's tables was none of them and is kept aside:";
        for (std::size_t K = 0; K < Folder.SetAside.size(); ++K)
            Text += AnsiString(K == 0 ? " " : ", ") + Folder.SetAside[K].first + " as " +
                    Folder.SetAside[K].second;
        Text += ".";
    }
    return Text;
}

AnsiString FilesFolderInUseMessage(const TFilesFolder& Folder) {
    if (Folder.LockProblem.empty())
        return "Keldro is already running with its files in " + ShownPath(Folder.Directory) +
               ". Only one Keldro can work on them at a time, so this one closes now.";
    const AnsiString LockFile = ShownPath(InFolder(Folder.Directory, LockFileName));
    AnsiString Text = "Keldro cannot lock its files in " + ShownPath(Folder.Directory) + ": " + LockFile +
                      " " + Folder.LockProblem +
                      ". Only one Keldro can work on them at a time, and without that lock it cannot tell "
                      "whether another one does, so this one closes now.";
    // A lock file of the wrong kind is made anew once it is gone.
    if (Folder.LockProblem.rfind("cannot be locked", 0) != 0)
        Text += " Remove " + LockFile + " and start Keldro again.";
    return Text;
}
