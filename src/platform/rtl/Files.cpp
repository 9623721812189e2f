// Files, directories and paths (see Files.h for the path rules).
#include "platform/rtl/Files.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/OSNames.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

// Both slashes count as delimiters, so paths in either style are taken apart alike.
bool IsDelim(char C) {
    return C == '\\' || C == '/';
}

// 1-based index of the last character of S found in Delims; 0 when none.
size_t LastOf(const AnsiString& S, const char* Delims) {
    // The test for '\0' is needed because strchr also finds the terminator of Delims. Since the
    // result is 1-based, substr(0, I) keeps the character found and substr(I) starts after it.
    for (size_t I = S.size(); I > 0; --I)
        if (std::strchr(Delims, S[I - 1]) && S[I - 1] != '\0') return I;
    return 0;
}

bool HasDrive(const AnsiString& S) {
    return S.size() >= 2 && S[1] == ':' && ((S[0] >= 'A' && S[0] <= 'Z') || (S[0] >= 'a' && S[0] <= 'z'));
}

// Packs a system time into a DOS date-time (local time).
Integer DosDateTimeOf(time_t T) {
    struct tm Tm {};
    if (!localtime_r(&T, &Tm)) return -1;
    int Year = Tm.tm_year + 1900;
    if (Year < 1980) return (1 << 21) | (1 << 16); // 1980-01-01 00:00:00, the format's first day
    // The year has seven bits, so 1980 + 127 = 2107 is the last one that fits.
    if (Year > 2107) Year = 2107;
    // Fields from the top: year, month, day, hour, minute, seconds halved. 2024-03-15 10:30:20
    // packs 44, 3, 15, 10, 30, 10 into 1483690954. An odd second is rounded down.
    UInt64 Packed = (UInt64(Year - 1980) << 25) | (UInt64(Tm.tm_mon + 1) << 21) | (UInt64(Tm.tm_mday) << 16) |
                    (UInt64(Tm.tm_hour) << 11) | (UInt64(Tm.tm_min) << 5) | UInt64(Tm.tm_sec / 2);
    // From 2044 on the top bit is set and the result is negative. It still cannot be mistaken for
    // the -1 of a failure, because a month never fills its four bits.
    return static_cast<Integer>(static_cast<Cardinal>(Packed));
}

bool StatOf(const AnsiString& Name, struct stat& St) {
    // An empty system name counts as failure here and in the other callers of PathToOS. stat
    // follows links, so a link is judged by its target.
    std::string OS = PathToOS(Name);
    return !OS.empty() && ::stat(OS.c_str(), &St) == 0;
}

Integer AttrOfStat(const AnsiString& Name, const struct stat& St) {
    Integer Attr = 0;
    if (S_ISDIR(St.st_mode))
        Attr |= faDirectory;
    else if (S_ISREG(St.st_mode))
        Attr |= faArchive;
    else
        Attr |= faSysFile; // devices, pipes, sockets
    // Looks at the owner's write bit alone; FileIsReadOnly asks instead whether this process may
    // write.
    if (!(St.st_mode & S_IWUSR)) Attr |= faReadOnly;
    // A leading dot means hidden. The length test exempts "." and the last test exempts "..".
    if (Name.size() > 1 && Name[0] == '.' && Name != "..") Attr |= faHidden;
    return Attr;
}

char FoldCase(char C) {
    return DefaultAnsiUpperChar(C);
}

// Wildcard match, "*" any run and "?" one character, case-insensitive.
bool WildMatch(const char* N, size_t NLen, const char* M, size_t MLen) {
    // Remembers only the latest "*": StarM is its place in the mask, StarN the end of the run it
    // covers. On a mismatch the run grows by one and matching resumes after the star. For
    // "a.b.txt" and "*.txt" the star first covers "a", fails at "b", and ends up covering "a.b".
    size_t NI = 0, MI = 0, StarM = SIZE_MAX, StarN = 0;
    while (NI < NLen) {
        if (MI < MLen && (M[MI] == '?' || FoldCase(M[MI]) == FoldCase(N[NI]))) {
            ++NI;
            ++MI;
        } else if (MI < MLen && M[MI] == '*') {
            StarM = MI++;
            StarN = NI;
        } else if (StarM != SIZE_MAX) {
            MI = StarM + 1;
            NI = ++StarN;
        } else {
            return false;
        }
    }
    // Stars left over at the end of the mask match an empty run.
    while (MI < MLen && M[MI] == '*')
        ++MI;
    return MI == MLen;
}

} // namespace

// --- The system boundary ---

std::string PathToOS(const AnsiString& Path) {
    AnsiString P = Path;
    // The system has no drive letters, so the letter is dropped. "C:" alone becomes ".", the
    // current directory, rather than an empty name.
    if (HasDrive(P)) {
        P.erase(0, 2);
        if (P.empty()) P = ".";
    }
    return SystemNameOf(P);
}

AnsiString PathFromOS(const std::string& OSPath) {
    return TextOfSystemName(OSPath);
}

AnsiString ShownFileName(const AnsiString& Path) {
    AnsiString P = Path;
    if (HasDrive(P)) {
        P.erase(0, 2);
        if (P.empty()) P = ".";
    }
    // Shown with forward slashes but still in the program's own text encoding, unlike the result
    // of PathToOS.
    std::replace(P.begin(), P.end(), '\\', '/');
    return P;
}

// --- Path text ---

bool IsPathDelimiter(const AnsiString& S, Integer Index) {
    // Index is 1-based; a value out of range gives false.
    return Index >= 1 && static_cast<size_t>(Index) <= S.size() && IsDelim(S[Index - 1]);
}

AnsiString IncludeTrailingPathDelimiter(const AnsiString& S) {
    // An empty S yields the delimiter alone, so a caller that means the current directory must not
    // pass it empty.
    if (!S.empty() && IsDelim(S.back())) return S;
    return S + PathDelim;
}

AnsiString IncludeTrailingBackslash(const AnsiString& S) {
    return IncludeTrailingPathDelimiter(S);
}

AnsiString ExcludeTrailingPathDelimiter(const AnsiString& S) {
    // Takes off one delimiter at most. A root such as "/" becomes empty, which ForceDirectories
    // counts on.
    if (!S.empty() && IsDelim(S.back())) return S.substr(0, S.size() - 1);
    return S;
}

AnsiString ExcludeTrailingBackslash(const AnsiString& S) {
    return ExcludeTrailingPathDelimiter(S);
}

AnsiString ChangeFileExt(const AnsiString& FileName, const AnsiString& Extension) {
    size_t I = LastOf(FileName, ".\\/:");
    if (I == 0 || FileName[I - 1] != '.') I = FileName.size() + 1;
    return FileName.substr(0, I - 1) + Extension;
}

AnsiString ExtractFilePath(const AnsiString& FileName) {
    // Keeps the final delimiter, so this result followed by ExtractFileName gives back the input.
    return FileName.substr(0, LastOf(FileName, "\\/:"));
}

AnsiString ExtractFileDir(const AnsiString& FileName) {
    // "/usr/lib" gives "/usr", while "/usr" gives "/" and "C:\x" gives "C:\", where the delimiter
    // is part of the root.
    size_t I = LastOf(FileName, "\\/:");
    // Keep the delimiter of a root ("\", "C:\") but drop any other.
    if (I > 1 && IsDelim(FileName[I - 1]) && !IsDelim(FileName[I - 2]) && FileName[I - 2] != ':') --I;
    return FileName.substr(0, I);
}

AnsiString ExtractFileDrive(const AnsiString& FileName) {
    if (HasDrive(FileName)) return FileName.substr(0, 2);
    // A network name: "\\server\share".
    if (FileName.size() >= 2 && IsDelim(FileName[0]) && IsDelim(FileName[1])) {
        // Parts counts the delimiters after the server name, and the second one ends the drive.
        // "\\server\share\dir" gives "\\server\share"; "\\server" with nothing after it has no
        // drive.
        size_t I = 2, Parts = 0;
        while (I < FileName.size()) {
            if (IsDelim(FileName[I]) && ++Parts == 2) break;
            ++I;
        }
        if (Parts >= 1) return FileName.substr(0, I);
    }
    return AnsiString();
}

AnsiString ExtractFileName(const AnsiString& FileName) {
    return FileName.substr(LastOf(FileName, "\\/:"));
}

AnsiString ExtractFileExt(const AnsiString& FileName) {
    // The result includes the dot. A name that only starts with a dot, such as ".profile", is all
    // extension.
    size_t I = LastOf(FileName, ".\\/:");
    if (I > 0 && FileName[I - 1] == '.') return FileName.substr(I - 1);
    return AnsiString();
}

AnsiString ExpandFileName(const AnsiString& FileName) {
    // Works on the text alone, apart from asking for the current directory: the file need not
    // exist and links are not resolved.
    if (FileName.empty()) return AnsiString();
    AnsiString Drive;
    AnsiString Rest = FileName;
    if (HasDrive(Rest)) {
        Drive = Rest.substr(0, 2);
        Rest.erase(0, 2);
    }
    // A relative path starts from the current directory, and so does "C:dir", since there is one
    // current directory for all drive letters.
    if (Rest.empty() || !IsDelim(Rest[0])) {
        AnsiString Cwd = GetCurrentDir();
        if (HasDrive(Cwd)) Cwd.erase(0, 2);
        Rest = IncludeTrailingPathDelimiter(Cwd) + Rest;
    }
    // Rest cannot be empty here: it either began with a delimiter or has just been given the
    // current directory.
    bool Trailing = IsDelim(Rest.back());
    std::vector<AnsiString> Parts;
    size_t Start = 0;
    // Empty parts and "." vanish, and ".." removes the part before it, or nothing at the root. The
    // parts a, ., b, .., c leave a and c.
    while (Start <= Rest.size()) {
        size_t End = Start;
        while (End < Rest.size() && !IsDelim(Rest[End]))
            ++End;
        AnsiString Part = Rest.substr(Start, End - Start);
        if (Part == "..") {
            if (!Parts.empty()) Parts.pop_back();
        } else if (!Part.empty() && Part != ".") {
            Parts.push_back(Part);
        }
        Start = End + 1;
    }
    AnsiString Result = Drive;
    for (const AnsiString& Part : Parts)
        Result += PathDelim + Part;
    // A delimiter at the end of the input is kept, and a path with no parts left still names the
    // root.
    if (Parts.empty() || Trailing) Result += PathDelim;
    return Result;
}

// --- Files and directories ---

bool FileExists(const AnsiString& FileName) {
    struct stat St {};
    // True for anything that is not a directory, devices and pipes included. A link whose target
    // is gone gives false.
    return StatOf(FileName, St) && !S_ISDIR(St.st_mode);
}

bool DirectoryExists(const AnsiString& Directory) {
    struct stat St {};
    return StatOf(Directory, St) && S_ISDIR(St.st_mode);
}

bool ForceDirectories(const AnsiString& Dir) {
    if (Dir.empty()) throw EInOutError("Unable to create directory");
    AnsiString D = ExcludeTrailingPathDelimiter(Dir);
    // D is empty when Dir was only a root delimiter, and a root needs no creating.
    if (D.empty() || DirectoryExists(D)) return true;
    AnsiString Parent = ExtractFileDir(D);
    // Parents are made first, by recursion. A name such as "C:" is its own parent, and the
    // comparison stops the recursion there.
    if (!Parent.empty() && Parent != D && !ForceDirectories(Parent)) return false;
    // The second look covers a directory that someone else created in the meantime.
    return CreateDir(D) || DirectoryExists(D);
}

bool CreateDir(const AnsiString& Dir) {
    std::string OS = PathToOS(Dir);
    return !OS.empty() && ::mkdir(OS.c_str(), 0777) == 0;
}

bool RemoveDir(const AnsiString& Dir) {
    std::string OS = PathToOS(Dir);
    return !OS.empty() && ::rmdir(OS.c_str()) == 0;
}

bool DeleteFile(const AnsiString& FileName) {
    std::string OS = PathToOS(FileName);
    return !OS.empty() && ::unlink(OS.c_str()) == 0;
}

bool RenameFile(const AnsiString& OldName, const AnsiString& NewName) {
    std::string From = PathToOS(OldName), To = PathToOS(NewName);
    if (From.empty() || To.empty()) return false;
    // An existing target is never replaced: the system tests and renames in one step. Only the two
    // codes for an unsupported call lead to the fallback below; others mean the rename itself
    // failed.
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace form: test, then rename.
    struct stat St {};
    // lstat rather than stat, so that even a link with a missing target counts as an existing
    // name.
    if (::lstat(To.c_str(), &St) == 0) return false;
    return ::rename(From.c_str(), To.c_str()) == 0;
}

AnsiString GetCurrentDir() {
    std::vector<char> Buf(PATH_MAX);
    // ERANGE means the buffer was too small, so it is doubled and tried again; another error gives
    // an empty string.
    while (!::getcwd(Buf.data(), Buf.size())) {
        if (errno != ERANGE) return AnsiString();
        Buf.resize(Buf.size() * 2);
    }
    return PathFromOS(Buf.data());
}

bool SetCurrentDir(const AnsiString& Dir) {
    std::string OS = PathToOS(Dir);
    return !OS.empty() && ::chdir(OS.c_str()) == 0;
}

Integer FileAge(const AnsiString& FileName) {
    struct stat St {};
    // -1 stands for a missing file and for a directory.
    if (!StatOf(FileName, St) || S_ISDIR(St.st_mode)) return -1;
    return DosDateTimeOf(St.st_mtime);
}

Integer FileGetDate(Integer Handle) {
    struct stat St {};
    if (::fstat(Handle, &St) != 0) return -1;
    return DosDateTimeOf(St.st_mtime);
}

Integer FileSetDate(const AnsiString& FileName, Integer Age) {
    // Reverses the packing of DosDateTimeOf. Years count from 1980 there and from 1900 in tm,
    // hence the 80; months start at 0 in tm.
    Cardinal A = static_cast<Cardinal>(Age);
    struct tm Tm {};
    Tm.tm_year = static_cast<int>(A >> 25) + 80;
    Tm.tm_mon = static_cast<int>((A >> 21) & 0xF) - 1;
    Tm.tm_mday = static_cast<int>((A >> 16) & 0x1F);
    Tm.tm_hour = static_cast<int>((A >> 11) & 0x1F);
    Tm.tm_min = static_cast<int>((A >> 5) & 0x3F);
    Tm.tm_sec = static_cast<int>(A & 0x1F) * 2;
    // Lets mktime work out whether daylight saving time applied on that date.
    Tm.tm_isdst = -1;
    // mktime would quietly carry out-of-range fields over into the next unit, so they are refused
    // first. The seconds field can hold up to 31, which would mean 62. Errors come back as errno
    // values and success as 0.
    if (Tm.tm_mon < 0 || Tm.tm_mon > 11 || Tm.tm_mday < 1 || Tm.tm_hour > 23 || Tm.tm_min > 59 ||
        Tm.tm_sec > 59)
        return EINVAL;
    time_t T = mktime(&Tm);
    if (T == static_cast<time_t>(-1)) return EINVAL;
    struct utimbuf Times {};
    Times.actime = T;
    Times.modtime = T;
    std::string OS = PathToOS(FileName);
    if (OS.empty()) return ENOENT;
    return ::utime(OS.c_str(), &Times) == 0 ? 0 : errno;
}

Integer FileGetAttr(const AnsiString& FileName) {
    struct stat St {};
    if (!StatOf(FileName, St)) return -1;
    // Without its trailing delimiter "dir/.git/" yields the name ".git", which the hidden test
    // needs; otherwise the name would be empty.
    return AttrOfStat(ExtractFileName(ExcludeTrailingPathDelimiter(FileName)), St);
}

bool FileIsReadOnly(const AnsiString& FileName) {
    std::string OS = PathToOS(FileName);
    struct stat St {};
    // access also takes account of group rights and read-only mounts. A missing file gives false.
    return !OS.empty() && ::stat(OS.c_str(), &St) == 0 && ::access(OS.c_str(), W_OK) != 0;
}

// --- Searching ---

struct TFindState {
    // The whole listing, taken once by FindFirst, so files created or deleted during the search do
    // not disturb it.
    std::vector<TSearchRec> Entries; // FindHandle left empty in each
    // Index of the entry TakeEntry hands out next; the search is over when it reaches the size of
    // Entries.
    size_t Next = 0;
};

bool FileNameMatches(const AnsiString& FileName, const AnsiString& Mask) {
    // "*.*" matches every name, dot or not; "*." matches names without a dot.
    if (Mask == "*.*") return true;
    // The final dot is cut from the mask, and the name has none: "read*." matches "README". A name
    // with a dot falls through to the plain match.
    if (Mask.size() >= 2 && Mask.back() == '.' && FileName.find('.') == AnsiString::npos)
        return WildMatch(FileName.data(), FileName.size(), Mask.data(), Mask.size() - 1);
    return WildMatch(FileName.data(), FileName.size(), Mask.data(), Mask.size());
}

namespace {

int CompareNames(const AnsiString& A, const AnsiString& B) {
    // Compares folded characters as unsigned bytes; when one name begins with the other, the
    // shorter comes first.
    size_t N = std::min(A.size(), B.size());
    for (size_t I = 0; I < N; ++I) {
        unsigned char CA = static_cast<unsigned char>(FoldCase(A[I]));
        unsigned char CB = static_cast<unsigned char>(FoldCase(B[I]));
        if (CA != CB) return CA < CB ? -1 : 1;
    }
    return A.size() < B.size() ? -1 : A.size() > B.size() ? 1 : 0;
}

void TakeEntry(TSearchRec& F) {
    TFindState& State = *F.FindHandle;
    // The caller must have checked that an entry is left. Only the result fields are copied, so F
    // keeps its FindHandle and ExcludeAttr.
    const TSearchRec& E = State.Entries[State.Next++];
    F.Time = E.Time;
    F.Size = E.Size;
    F.Attr = E.Attr;
    F.Name = E.Name;
}

} // namespace

Integer FindFirst(const AnsiString& Path, Integer Attr, TSearchRec& F) {
    constexpr Integer ErrorFileNotFound = 2, ErrorPathNotFound = 3;
    // Also lets go of an earlier search still held in F.
    F = TSearchRec();
    // Special kinds are left out unless Attr asks for them. With faDirectory, directories are
    // listed and hidden or system entries are not; ordinary and read-only files are listed in
    // either case.
    F.ExcludeAttr = ~Attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    AnsiString Dir = ExtractFilePath(Path);
    AnsiString Mask = ExtractFileName(Path);
    // A bare mask such as "*.txt" searches the current directory.
    std::string OSDir = PathToOS(Dir.empty() ? AnsiString(".") : Dir);
    DIR* D = ::opendir(OSDir.c_str());
    if (!D) return ErrorPathNotFound;
    auto State = std::make_shared<TFindState>();
    while (struct dirent* Ent = ::readdir(D)) {
        AnsiString Name = PathFromOS(Ent->d_name);
        if (!FileNameMatches(Name, Mask)) continue;
        struct stat St {};
        std::string Full = OSDir;
        if (Full.empty() || Full.back() != '/') Full += '/';
        Full += Ent->d_name;
        // When stat fails, lstat still lists a link without a target, which then counts as a
        // system file. An entry that has vanished is skipped.
        if (::stat(Full.c_str(), &St) != 0 && ::lstat(Full.c_str(), &St) != 0) continue;
        TSearchRec E;
        E.Name = Name;
        E.Attr = AttrOfStat(Name, St);
        if (E.Attr & F.ExcludeAttr) continue;
        E.Size = S_ISDIR(St.st_mode) ? 0 : static_cast<Int64>(St.st_size);
        E.Time = DosDateTimeOf(St.st_mtime);
        State->Entries.push_back(std::move(E));
    }
    ::closedir(D);
    if (State->Entries.empty()) return ErrorFileNotFound;
    // The order of readdir is arbitrary, so entries are sorted: "." and "..", then names without
    // regard to case. Names that differ only in case are settled by their bytes, which keeps the
    // order the same on every call.
    std::sort(State->Entries.begin(), State->Entries.end(), [](const TSearchRec& A, const TSearchRec& B) {
        int DotsA = A.Name == "." ? 0 : A.Name == ".." ? 1 : 2;
        int DotsB = B.Name == "." ? 0 : B.Name == ".." ? 1 : 2;
        if (DotsA != DotsB) return DotsA < DotsB;
        int C = CompareNames(A.Name, B.Name);
        return C != 0 ? C < 0 : A.Name < B.Name;
    });
    // Set only on success, so FindNext after a failed FindFirst finds no state and reports the
    // end.
    F.FindHandle = std::move(State);
    TakeEntry(F);
    return 0;
}

Integer FindNext(TSearchRec& F) {
    constexpr Integer ErrorNoMoreFiles = 18;
    // An empty handle, after a failure or FindClose, reads as the end of the search and not as an
    // error of its own.
    if (!F.FindHandle || F.FindHandle->Next >= F.FindHandle->Entries.size()) return ErrorNoMoreFiles;
    TakeEntry(F);
    return 0;
}

void FindClose(TSearchRec& F) {
    F.FindHandle.reset();
}

// --- Program and temporary files ---

namespace {

std::vector<std::string> CommandLine() {
    std::vector<std::string> Args;
    // The system keeps the arguments here, each ended by a zero byte. Empty arguments come through
    // as empty strings, so positions stay right.
    std::ifstream In("/proc/self/cmdline", std::ios::binary);
    std::string Arg;
    while (std::getline(In, Arg, '\0'))
        Args.push_back(Arg);
    return Args;
}

} // namespace

AnsiString ParamStr(Integer Index) {
    // The program's name comes from the link to the running file, not from the first argument,
    // which may be relative or anything the starter chose.
    if (Index == 0) {
        std::vector<char> Buf(PATH_MAX + 1);
        ssize_t N = ::readlink("/proc/self/exe", Buf.data(), Buf.size() - 1);
        // readlink does not terminate its result, so the text is built from the length N.
        if (N <= 0) return AnsiString();
        return PathFromOS(std::string(Buf.data(), static_cast<size_t>(N)));
    }
    if (Index < 0) return AnsiString();
    std::vector<std::string> Args = CommandLine();
    if (static_cast<size_t>(Index) >= Args.size()) return AnsiString();
    return Utf8ToAnsi(Args[static_cast<size_t>(Index)]);
}

Integer ParamCount() {
    size_t N = CommandLine().size();
    // The first entry is the program itself. If nothing could be read, the count is 0 rather than
    // -1.
    return N > 0 ? static_cast<Integer>(N - 1) : 0;
}

AnsiString GetTempDir() {
    const char* Env = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like one that is not set.
    std::string Dir = Env && *Env ? Env : "/tmp";
    return IncludeTrailingPathDelimiter(PathFromOS(Dir));
}

namespace {

// A new file Dir + Prefix + a unique part + ".tmp", open for writing: its
// descriptor, its name in Name.
int CreateUniqueFile(const AnsiString& Dir, const AnsiString& Prefix, AnsiString& Name) {
    // One generator per thread, so that threads need no lock between them.
    thread_local std::mt19937 Gen{std::random_device{}()};
    AnsiString Base = IncludeTrailingPathDelimiter(Dir.empty() ? GetTempDir() : Dir) + Prefix;
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        char Unique[16];
        std::snprintf(Unique, sizeof(Unique), "%04X", static_cast<unsigned>(Gen() & 0xFFFF));
        Name = Base + Unique + ".tmp";
        std::string OS = PathToOS(Name);
        // O_EXCL makes the system refuse an existing name, so testing and creating are one step
        // and two callers cannot get the same file. Only the owner may read or write it.
        int Fd = ::open(OS.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (Fd >= 0) return Fd;
        // Just a name already taken is worth another try; other errors would repeat.
        if (errno != EEXIST) break;
    }
    throw EInOutError("Unable to create temporary file");
}

} // namespace

// Leaves an empty, closed file behind, whose existence keeps the name reserved for the caller.
AnsiString CreateTempFile(const AnsiString& Dir, const AnsiString& Prefix) {
    AnsiString Name;
    ::close(CreateUniqueFile(Dir, Prefix, Name));
    return Name;
}

AnsiString CreateTempFile(const AnsiString& Dir, const AnsiString& Prefix, const void* Data, size_t Size) {
    AnsiString Name;
    const int Fd = CreateUniqueFile(Dir, Prefix, Name);
    const char* At = static_cast<const char*>(Data);
    bool Ok = true;
    int Code = 0;
    // write may take less than it was given, so the loop goes on from where it stopped. An
    // interrupted call is repeated.
    for (size_t Done = 0; Ok && Done < Size;) {
        const ssize_t N = ::write(Fd, At + Done, Size - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) {
            Ok = false;
            // A write that takes nothing sets no errno and is reported as a full disk.
            Code = N < 0 ? errno : ENOSPC;
        } else {
            Done += static_cast<size_t>(N);
        }
    }
    // Some file systems report a failed write only at close. An earlier error keeps its code.
    if (::close(Fd) != 0 && Ok) {
        Ok = false;
        Code = errno;
    }
    if (!Ok) {
        ::unlink(PathToOS(Name).c_str());
        throw EInOutError("Unable to write temporary file", Integer(Code));
    }
    return Name;
}

// --- Whole files ---

AnsiString LoadFileText(const AnsiString& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    AnsiString Result;
    char Buffer[65536];
    // Reads until nothing more comes instead of asking for the size first, so files that report a
    // size of zero are read too.
    for (;;) {
        LongInt N = Stream.Read(Buffer, sizeof(Buffer));
        if (N <= 0) break;
        Result.append(Buffer, static_cast<size_t>(N));
    }
    return Result;
}

namespace {

[[noreturn]] void RaiseCreateError(const AnsiString& FileName, int Code) {
    EFCreateError E("Cannot create file \"%s\". %s", {ShownFileName(FileName), std::strerror(Code)});
    // Carries the system's code along, so that callers can tell causes apart without parsing the
    // message.
    E.ErrorCode = Code;
    throw E;
}

// On false, errno tells the reason, except when write returned 0, which leaves it unset. Empty
// data succeeds at once.
bool WriteAllTo(int Fd, const AnsiString& Data) {
    size_t Done = 0;
    while (Done < Data.size()) {
        ssize_t N = ::write(Fd, Data.data() + Done, Data.size() - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) return false;
        Done += static_cast<size_t>(N);
    }
    return true;
}

// The way out for SaveFileAtomically when its temporary file is refused. It overwrites the target
// directly and so gives up the all-or-nothing result.
void SaveInPlace(const AnsiString& FileName, const std::string& Target, const AnsiString& Data) {
    int Fd = ::open(Target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (Fd < 0) RaiseCreateError(FileName, errno);
    bool Ok = WriteAllTo(Fd, Data);
    // Saved before close, which may change errno.
    int Code = errno;
    if (::close(Fd) != 0 && Ok) {
        Ok = false;
        Code = errno;
    }
    // A failure that left no code is reported as a general I/O error.
    if (!Ok) RaiseCreateError(FileName, Code ? Code : EIO);
}

} // namespace

// Writes a temporary file beside the target and renames it over the target, so a reader finds the
// old content or the new one and not a mixture. The exception is the fallback to SaveInPlace.
void SaveFileAtomically(const AnsiString& FileName, const AnsiString& Data) {
    std::string Target = PathToOS(FileName);
    if (Target.empty()) RaiseCreateError(FileName, ENOENT);
    struct stat St {};
    // A link is followed to its target first, or the rename would replace the link by a plain
    // file.
    if (::lstat(Target.c_str(), &St) == 0 && S_ISLNK(St.st_mode)) {
        if (char* Real = ::realpath(Target.c_str(), nullptr)) {
            Target = Real;
            std::free(Real);
        }
    }
    // From here St describes the final target; its mode is copied to the new file below.
    const bool Exists = ::stat(Target.c_str(), &St) == 0;
    // Only a file is opened to see whether it may be written: opening a
    // FIFO would wait for a reader. Anything else is replaced by the rename.
    if (Exists && S_ISREG(St.st_mode)) {
        // The file must be open to writing, as for any other writer: a
        // read-only file or one another handle keeps from writing refuses.
        try {
            // Only opening matters; the probe is closed again at the end of the try block, before
            // the file is replaced.
            TFileStream Probe(FileName, fmOpenWrite | fmShareDenyNone);
        } catch (const EFOpenError& E) {
            const AnsiString Shown = ShownFileName(FileName);
            const AnsiString Prefix = "Cannot open file \"" + Shown + "\". ";
            AnsiString Reason = E.GetMessage();
            // Removes the opening sentence of the open error, so that the reason is not wrapped in
            // two messages.
            if (Reason.compare(0, Prefix.size(), Prefix) == 0) Reason.erase(0, Prefix.size());
            throw EFCreateError("Cannot create file \"%s\". %s", {Shown, Reason});
        }
    }
    // The temporary file has to be in the target's own directory, since rename cannot move between
    // file systems.
    size_t Slash = Target.rfind('/');
    std::string Dir = Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1);
    std::string Base = Slash == std::string::npos ? Target : Target.substr(Slash + 1);
    thread_local std::mt19937 Gen{std::random_device{}()};
    std::string Temp;
    int Fd = -1;
    for (int Attempt = 0; Attempt < 100 && Fd < 0; ++Attempt) {
        char Unique[16];
        std::snprintf(Unique, sizeof(Unique), ".%08X", static_cast<unsigned>(Gen()));
        // For "conf.ini" this gives a name like ".conf.ini.0A1B2C3D"; the leading dot keeps it out
        // of ordinary listings.
        Temp = Dir + "." + Base + Unique;
        Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd < 0 && errno != EEXIST) break;
    }
    if (Fd < 0) {
        int Code = errno;
        // The directory may refuse new files although the target itself can be written, so these
        // codes lead to writing in place.
        if (Code == EACCES || Code == EPERM || Code == EROFS) {
            SaveInPlace(FileName, Target, Data);
            return;
        }
        RaiseCreateError(FileName, Code);
    }
    bool Ok = WriteAllTo(Fd, Data);
    int Code = errno;
    // A replaced file keeps its permission bits. A new one has 0666 less the umask, as set by
    // open.
    if (Ok && Exists) ::fchmod(Fd, St.st_mode & 07777);
    // The data must reach the disk before the rename, or a crash could leave the name pointing at
    // an incomplete file. EINVAL means that the file system cannot sync this file, and is
    // accepted.
    if (Ok && ::fdatasync(Fd) != 0 && errno != EINVAL) {
        Ok = false;
        Code = errno;
    }
    if (::close(Fd) != 0 && Ok) {
        Ok = false;
        Code = errno;
    }
    // The step that makes the new content visible; until here the target has not been touched.
    if (Ok && ::rename(Temp.c_str(), Target.c_str()) != 0) {
        Ok = false;
        Code = errno;
    }
    if (!Ok) {
        ::unlink(Temp.c_str());
        RaiseCreateError(FileName, Code ? Code : EIO);
    }
}

// --- Handles ---
//
// Share modes of FileOpen and FileCreate (and so of TFileStream) are kept with open-file-description locks
// (fcntl F_OFD_*), which hold between any two opens of a file: two
// TFileStreams of this process conflict just as two processes do. The locks
// lie far past any real content, so they never touch data. Each handle marks
// what it does with a lock on one byte, picked at random, in the range of
// each of its roles (a shared lock where the descriptor reads, else an
// exclusive one, as the system allows):
//
//   range                        marked by every handle that
//   LockBase + 0 * 2^32 ...      reads
//   LockBase + 1 * 2^32 ...      writes
//   LockBase + 2 * 2^32 ...      denies reading to others
//   LockBase + 3 * 2^32 ...      denies writing to others
//
// An open marks its roles first and then looks for another handle's marks
// that conflict (reading where reading is denied, writing where writing is
// denied, denying what another handle does); on a conflict it takes its marks
// back and fails. Marking before looking means two opens racing each other
// may both fail but never both succeed.
// The locks are advisory: programs that do not take them are not stopped.
// fmShareCompat acts as fmShareExclusive, and fmCreate opens exclusively.
// On a file system without such locks share modes are not enforced. Other
// locks taken on such a file must stay below LockBase: a lock that reaches to
// the end of the file (length 0) covers these ranges too.

namespace {

// The four ranges end at LockBase + 4 * 2^32, which still fits a signed 64-bit offset.
constexpr off_t LockBase = 0x7FFF000000000000LL;
constexpr off_t RoleSpan = off_t(1) << 32;
// The values are used as numbers: they select the lock range and index Wanted in ClaimShare.
enum TRole { rlRead = 0, rlWrite = 1, rlDenyRead = 2, rlDenyWrite = 3 };

struct flock LockOf(short Type, off_t Start, off_t Len) {
    struct flock Lock {};
    Lock.l_type = Type;
    Lock.l_whence = SEEK_SET;
    Lock.l_start = Start;
    Lock.l_len = Len;
    // Must be zero for open-file-description locks, or the system refuses the call.
    Lock.l_pid = 0;
    return Lock;
}

// True when another open file description marks Role.
bool Marked(int Fd, TRole Role) {
    // Asking for an exclusive lock on the whole range runs into any mark there, shared or
    // exclusive. Locks of the same open file description do not conflict, so the handle's own
    // marks are not reported.
    struct flock Lock = LockOf(F_WRLCK, LockBase + Role * RoleSpan, RoleSpan);
    if (fcntl(Fd, F_OFD_GETLK, &Lock) == -1) return false;
    return Lock.l_type != F_UNLCK;
}

// Marks Role for this descriptor; false when the system keeps no such locks.
bool Mark(int Fd, TRole Role, short Type, std::mt19937_64& Gen) {
    for (int Attempt = 0; Attempt < 16; ++Attempt) {
        // One byte out of 2^32, so two exclusive marks rarely meet; when they do, another byte is
        // tried, up to 16 times.
        off_t Slot = static_cast<off_t>(Gen() % static_cast<UInt64>(RoleSpan));
        struct flock Lock = LockOf(Type, LockBase + Role * RoleSpan + Slot, 1);
        if (fcntl(Fd, F_OFD_SETLK, &Lock) == 0) return true;
        // These codes mean a taken byte or an interrupted call. Anything else is taken as a sign
        // that locks do not work here.
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    }
    return false;
}

void Unmark(int Fd, TRole Role) {
    // The slot is not remembered, so the entire range of the role is released.
    struct flock Lock = LockOf(F_UNLCK, LockBase + Role * RoleSpan, RoleSpan);
    fcntl(Fd, F_OFD_SETLK, &Lock);
}

// Applies the share rules to a freshly opened descriptor; false on a
// sharing violation.
bool ClaimShare(int Fd, bool Reads, bool Writes, bool DenyRead, bool DenyWrite) {
    thread_local std::mt19937_64 Gen{std::random_device{}()};
    const short Type = Reads ? F_RDLCK : F_WRLCK;
    // In the order of TRole.
    const bool Wanted[4] = {Reads, Writes, DenyRead, DenyWrite};
    for (int R = rlRead; R <= rlDenyWrite; ++R) {
        if (Wanted[R] && !Mark(Fd, static_cast<TRole>(R), Type, Gen)) {
            // No locks here (or no free slot): share modes cannot be kept.
            for (int U = rlRead; U < R; ++U)
                Unmark(Fd, static_cast<TRole>(U));
            // Counts as success, so that files on such systems can still be opened.
            return true;
        }
    }
    // Suppose A reads and denies writing, so it marks rlRead and rlDenyWrite. B, opening to write
    // and denying nothing, marks rlWrite, finds the rlDenyWrite of A and is refused.
    bool Conflict = (Reads && Marked(Fd, rlDenyRead)) || (Writes && Marked(Fd, rlDenyWrite)) ||
                    (DenyRead && Marked(Fd, rlRead)) || (DenyWrite && Marked(Fd, rlWrite));
    if (Conflict)
        for (int R = rlRead; R <= rlDenyWrite; ++R)
            Unmark(Fd, static_cast<TRole>(R));
    return !Conflict;
}

// Returns the descriptor, or -1 with the reason in errno; a sharing conflict shows as EBUSY.
int OpenShared(const AnsiString& FileName, int Flags, mode_t Rights, bool Reads, bool Writes, bool DenyRead,
               bool DenyWrite, bool Truncate) {
    const std::string OSName = PathToOS(FileName);
    if (OSName.empty()) {
        errno = ENOENT;
        return -1;
    }
    int Fd;
    do
        Fd = ::open(OSName.c_str(), Flags | O_CLOEXEC, Rights);
    while (Fd < 0 && errno == EINTR);
    if (Fd < 0) return -1;
    int Code = 0;
    struct stat St {};
    // The system lets a directory be opened for reading, so it has to be refused here.
    if (::fstat(Fd, &St) == 0 && S_ISDIR(St.st_mode))
        Code = EISDIR;
    else if (!ClaimShare(Fd, Reads, Writes, DenyRead, DenyWrite))
        Code = EBUSY;
    // Emptied only once the share check passed, so that a file another
    // handle holds is never cut short.
    else if (Truncate && ::ftruncate(Fd, 0) != 0)
        Code = errno;
    if (Code != 0) {
        ::close(Fd);
        // Set again after close, which may have changed it.
        errno = Code;
        return -1;
    }
    return Fd;
}

} // namespace

Integer FileOpen(const AnsiString& FileName, LongWord Mode) {
    // Starts from the strictest settings; the two switches take away what the mode does not ask
    // for.
    bool Reads = true, Writes = true, DenyRead = true, DenyWrite = true;
    int Flags;
    switch (Mode & 3) {
    case fmOpenWrite:
        Flags = O_WRONLY;
        Reads = false;
        break;
    case fmOpenReadWrite:
        Flags = O_RDWR;
        break;
    default:
        Flags = O_RDONLY;
        Writes = false;
        break;
    }
    switch (Mode & 0xF0) {
    case fmShareDenyWrite:
        DenyRead = false;
        break;
    case fmShareDenyRead:
        DenyWrite = false;
        break;
    case fmShareDenyNone:
        DenyRead = DenyWrite = false;
        break;
    default: // fmShareCompat and fmShareExclusive
        break;
    }
    return OpenShared(FileName, Flags, 0, Reads, Writes, DenyRead, DenyWrite, false);
}

Integer FileCreate(const AnsiString& FileName) {
    return FileCreate(FileName, 0666);
}

Integer FileCreate(const AnsiString& FileName, Integer Rights) {
    // O_TRUNC is left out of the flags on purpose: the last argument asks OpenShared to empty the
    // file after the share check.
    return OpenShared(FileName, O_RDWR | O_CREAT, static_cast<mode_t>(Rights & 07777), true, true, true, true,
                      true);
}

namespace {
// The first room for a file that tells no size (those of /proc, /sys).
constexpr std::size_t FirstRoomUntold = 4096;
} // namespace

AnsiString LoadFileText(const AnsiString& FileName, std::size_t Limit) {
    // Throws on each call, so no code after a Refuse runs. A Code of 0 marks a refusal that did
    // not come from the system.
    const auto Refuse = [&FileName](const AnsiString& Why, int Code) {
        EFOpenError E("Cannot open file \"%s\". %s", {ShownFileName(FileName), Why});
        E.ErrorCode = Code;
        throw E;
    };
    const std::string OSName = PathToOS(FileName);
    if (OSName.empty()) Refuse(std::strerror(ENOENT), ENOENT);
    // Opened without waiting: a FIFO or a device of that name would hold the
    // reader until someone else acts, or give without end.
    int Fd;
    do
        Fd = ::open(OSName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (Fd < 0 && errno == EINTR);
    if (Fd < 0) {
        const int Code = errno;
        Refuse(std::strerror(Code), Code);
    }
    struct stat St {};
    AnsiString Why;
    int Code = 0;
    if (::fstat(Fd, &St) != 0) {
        Code = errno;
        Why = std::strerror(Code);
    } else if (!S_ISREG(St.st_mode)) {
        Why = "Not a plain file";
    } else if (static_cast<std::uintmax_t>(St.st_size) > Limit) {
        // Turned away by the reported size before anything is read. The check after reading
        // catches files that grew or told no size.
        Why = "Larger than " + std::to_string(Limit) + " bytes";
    } else if (!ClaimShare(Fd, true, false, false, true)) {
        Code = EBUSY;
        Why = std::strerror(Code);
    }
    AnsiString Text;
    if (Why.empty()) {
        // Room for what the file says it holds and one byte more, which
        // tells the end of the file (or a file that grew meanwhile) without
        // a second read; a file that reads longer than its size (it grew, or
        // it is one of the system's that tells no size) gets room as it
        // comes, never more than one byte over the limit. A settings file of
        // a few KB so costs a few KB, not the limit.
        const std::size_t Told = static_cast<std::size_t>(St.st_size);
        std::size_t Room = std::min(Told, Limit) + 1;
        if (Told == 0) Room = std::min<std::size_t>(Limit + 1, FirstRoomUntold);
        Text.resize(Room);
        std::size_t Done = 0;
        for (;;) {
            if (Done == Text.size()) {
                // One byte over the limit is enough to know that the file is too large.
                if (Done > Limit) break;
                // Doubles the room, with a minimum step for small files. With a size of 0 and a
                // limit of 10000 it goes 4096, 8192, 10001.
                Text.resize(std::min(Limit + 1, std::max(Done * 2, Done + FirstRoomUntold)));
            }
            const ssize_t N = ::read(Fd, Text.data() + Done, Text.size() - Done);
            if (N < 0 && errno == EINTR) continue;
            if (N < 0) {
                Code = errno;
                Why = std::strerror(Code);
                break;
            }
            if (N == 0) break;
            Done += static_cast<std::size_t>(N);
        }
        if (Why.empty() && Done > Limit) Why = "Larger than " + std::to_string(Limit) + " bytes";
        // Cuts off the room that was not filled.
        Text.resize(Done);
        // The room of a file that grew is given back.
        if (Text.capacity() > Done + Done / 2 + FirstRoomUntold) Text.shrink_to_fit();
    }
    ::close(Fd);
    // Thrown only after the descriptor is closed, so a refusal does not leak it.
    if (!Why.empty()) Refuse(Why, Code);
    return Text;
}

// May return fewer bytes than asked for; 0 is the end of the file and -1 an error, with the cause
// in errno.
Integer FileRead(Integer Handle, void* Buffer, LongWord Count) {
    ssize_t N;
    do
        N = ::read(Handle, Buffer, Count);
    while (N < 0 && errno == EINTR);
    return static_cast<Integer>(N);
}

// May write less than Count, so the caller has to compare the result; -1 is an error.
Integer FileWrite(Integer Handle, const void* Buffer, LongWord Count) {
    ssize_t N;
    do
        N = ::write(Handle, Buffer, Count);
    while (N < 0 && errno == EINTR);
    return static_cast<Integer>(N);
}

Int64 FileSeek(Integer Handle, Int64 Offset, Integer Origin) {
    // 1 counts from the current position, 2 from the end and any other value from the start.
    int Whence = Origin == 1 ? SEEK_CUR : Origin == 2 ? SEEK_END : SEEK_SET;
    return static_cast<Int64>(::lseek(Handle, static_cast<off_t>(Offset), Whence));
}

void FileClose(Integer Handle) {
    // A negative handle is ignored, so the result of a failed open can be passed in.
    if (Handle >= 0) ::close(Handle);
}

// --- Typed files of bytes ---

Integer FileMode = 2;

namespace {

[[noreturn]] void RaiseInOut(Integer Code) {
    switch (Code) {
    case 2:
        throw EInOutError("File not found", Code);
    case 3:
        throw EInOutError("Invalid filename", Code);
    case 4:
        throw EInOutError("Too many open files", Code);
    case 5:
        throw EInOutError("File access denied", Code);
    case 100:
        throw EInOutError("Read beyond end of file", Code);
    case 101:
        throw EInOutError("Disk full", Code);
    default:
        throw EInOutError(Format("I/O error %d", {Code}), Code);
    }
}

[[noreturn]] void RaiseErrno(int Err) {
    // Folds related system errors into the few codes that have a message of their own. A code not
    // listed is passed on as it is.
    switch (Err) {
    case ENOENT:
        RaiseInOut(2);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        RaiseInOut(3);
    case EMFILE:
    case ENFILE:
        RaiseInOut(4);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBADF:
        RaiseInOut(5);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        RaiseInOut(101);
    default:
        RaiseInOut(Err);
    }
}

// Handle is assigned only at the very end, so after an exception the file still counts as closed.
// No share marks are taken here, unlike in OpenShared.
void OpenByteFile(TByteFile& F, const AnsiString& Name, int& Handle, int Flags) {
    std::string OS = PathToOS(Name);
    if (OS.empty()) RaiseInOut(2);
    int Fd;
    do
        Fd = ::open(OS.c_str(), Flags | O_CLOEXEC, 0666);
    while (Fd < 0 && errno == EINTR);
    if (Fd < 0) {
        // Saved because the directory check below makes system calls of its own.
        int Err = errno;
        // A missing directory is a bad name rather than a missing file.
        if (Err == ENOENT && !DirectoryExists(ExtractFileDir(Name)) && !ExtractFileDir(Name).empty())
            Err = ENOTDIR;
        RaiseErrno(Err);
    }
    struct stat St {};
    if (::fstat(Fd, &St) == 0 && S_ISDIR(St.st_mode)) {
        ::close(Fd);
        RaiseInOut(5);
    }
    (void)F;
    Handle = Fd;
}

} // namespace

TByteFile::~TByteFile() {
    // Closes without reporting errors, as a destructor should not throw; call CloseFile to learn
    // of them.
    if (FHandle >= 0) ::close(FHandle);
}

void AssignFile(TByteFile& F, const AnsiString& FileName) {
    // A file still open under the old name is closed first. Only the name is recorded here;
    // Rewrite or Reset does the opening.
    if (F.FHandle >= 0) CloseFile(F);
    F.FName = FileName;
}

void Rewrite(TByteFile& F) {
    if (F.FHandle >= 0) CloseFile(F);
    // Empties an existing file at once. The two access flags are set only after the open
    // succeeded.
    OpenByteFile(F, F.FName, F.FHandle, O_RDWR | O_CREAT | O_TRUNC);
    F.FCanRead = true;
    F.FCanWrite = true;
}

void Reset(TByteFile& F) {
    if (F.FHandle >= 0) CloseFile(F);
    // The low two bits of FileMode choose the access: 0 reads, 1 writes, and the rest do both.
    int Flags = (FileMode & 3) == 0 ? O_RDONLY : (FileMode & 3) == 1 ? O_WRONLY : O_RDWR;
    OpenByteFile(F, F.FName, F.FHandle, Flags);
    F.FCanRead = Flags != O_WRONLY;
    F.FCanWrite = Flags != O_RDONLY;
}

void CloseFile(TByteFile& F) {
    if (F.FHandle < 0) RaiseInOut(103);
    int Rc = ::close(F.FHandle);
    // Cleared before an error is raised, so the file counts as closed either way and the
    // destructor does not close the number again.
    F.FHandle = -1;
    // On Linux the descriptor is already gone when close is interrupted, so this is not treated as
    // a failure.
    if (Rc != 0 && errno != EINTR) RaiseErrno(errno);
}

void BlockRead(TByteFile& F, void* Buffer, Integer Count, Integer* Done) {
    if (F.FHandle < 0) RaiseInOut(103);
    if (!F.FCanRead) RaiseInOut(104);
    Integer Got = 0;
    // Goes on after short reads until Count is reached or the file ends.
    while (Got < Count) {
        ssize_t N = ::read(F.FHandle, static_cast<char*>(Buffer) + Got, static_cast<size_t>(Count - Got));
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) RaiseErrno(errno);
        if (N == 0) break;
        Got += static_cast<Integer>(N);
    }
    // With Done the caller is told how much arrived; without it anything less than Count raises an
    // error.
    if (Done)
        *Done = Got;
    else if (Got < Count)
        RaiseInOut(100);
}

void BlockWrite(TByteFile& F, const void* Buffer, Integer Count, Integer* Done) {
    if (F.FHandle < 0) RaiseInOut(103);
    if (!F.FCanWrite) RaiseInOut(105);
    Integer Put = 0;
    while (Put < Count) {
        ssize_t N =
            ::write(F.FHandle, static_cast<const char*>(Buffer) + Put, static_cast<size_t>(Count - Put));
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) {
            // With Done a failed write ends the loop quietly and shows as a short count. BlockRead
            // differs: it raises read errors either way.
            if (Done) break;
            RaiseErrno(errno);
        }
        if (N == 0) break;
        Put += static_cast<Integer>(N);
    }
    if (Done)
        *Done = Put;
    else if (Put < Count)
        RaiseInOut(101);
}

void Read(TByteFile& F, Byte& B) {
    // Passes no Done, so reading at the end of the file raises an error instead of leaving B
    // unset.
    BlockRead(F, &B, 1);
}

void Write(TByteFile& F, Byte B) {
    BlockWrite(F, &B, 1);
}

Int64 FilePos(TByteFile& F) {
    if (F.FHandle < 0) RaiseInOut(103);
    // Moving by zero from the current position changes nothing and returns where it is.
    off_t Pos = ::lseek(F.FHandle, 0, SEEK_CUR);
    if (Pos < 0) RaiseErrno(errno);
    return static_cast<Int64>(Pos);
}

Int64 FileSize(TByteFile& F) {
    if (F.FHandle < 0) RaiseInOut(103);
    struct stat St {};
    if (::fstat(F.FHandle, &St) != 0) RaiseErrno(errno);
    return static_cast<Int64>(St.st_size);
}

bool Eof(TByteFile& F) {
    // A position beyond the end, which Seek allows, counts as the end too.
    return FilePos(F) >= FileSize(F);
}

void Seek(TByteFile& F, Int64 Position) {
    if (F.FHandle < 0) RaiseInOut(103);
    // Any failure gives the same code, whether the position is negative or the file cannot seek.
    if (Position < 0 || ::lseek(F.FHandle, static_cast<off_t>(Position), SEEK_SET) < 0) RaiseInOut(131);
}

void Truncate(TByteFile& F) {
    // Cuts the file at the current position. FilePos also checks that the file is open, so that
    // error comes before the one about write access.
    Int64 Pos = FilePos(F);
    if (!F.FCanWrite) RaiseInOut(105);
    if (::ftruncate(F.FHandle, static_cast<off_t>(Pos)) != 0) RaiseErrno(errno);
}
