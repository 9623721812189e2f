// Files, directories and paths.
//
// Callers speak Windows-style paths: "\" separates (a "/" is accepted too),
// the program directory is ExtractFilePath(ParamStr(0)), a file beside the
// program is that directory + "name". The functions below keep those
// semantics on the text; PathToOS alone turns such a path into the POSIX
// name that reaches the system, and PathFromOS turns a system name back.
// Every file operation of this layer (streams, ini files, searches) goes
// through them.
//
// A drive prefix ("C:") has no meaning on this system: the path functions
// keep it as text (ExtractFileDrive returns it, ExtractFilePath keeps it),
// and PathToOS drops it, so "C:\data\a.ini" names "/data/a.ini".
// Names are 8-bit text in the ANSI code page here and bytes (UTF-8 as a rule)
// on the system; a name the code page cannot hold travels in the carried
// form of OSNames.h, so that every system name comes back whole:
// PathToOS(PathFromOS(X)) == X.
#pragma once

#include "platform/rtl/Types.h"

#include <cstddef>
#include <memory>

constexpr char PathDelim = '\\';
constexpr char DriveDelim = ':';
constexpr char PathSep = ';';

// The system's name for a path, and the caller's form of a system name.
std::string PathToOS(const AnsiString& Path);
AnsiString PathFromOS(const std::string& OSPath);
// A path as the user's system writes it, for messages: "/"-separated, the
// drive dropped, its carried characters kept for the text edges to show.
AnsiString ShownFileName(const AnsiString& Path);

// --- Paths (text only; nothing touches the disk) ---
bool IsPathDelimiter(const AnsiString& S, Integer Index); // Index is 1-based
AnsiString IncludeTrailingPathDelimiter(const AnsiString& S);
AnsiString IncludeTrailingBackslash(const AnsiString& S);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& S);
AnsiString ExcludeTrailingBackslash(const AnsiString& S);
AnsiString ChangeFileExt(const AnsiString& FileName, const AnsiString& Extension);
AnsiString ExtractFilePath(const AnsiString& FileName); // keeps the trailing "\"
AnsiString ExtractFileDir(const AnsiString& FileName);  // drops it (but keeps a root "\")
AnsiString ExtractFileDrive(const AnsiString& FileName);
AnsiString ExtractFileName(const AnsiString& FileName);
AnsiString ExtractFileExt(const AnsiString& FileName); // with the dot: ".ini"
// An absolute path without "." and ".." parts, relative to the current directory.
AnsiString ExpandFileName(const AnsiString& FileName);

// --- Files and directories ---
bool FileExists(const AnsiString& FileName); // false for a directory
bool DirectoryExists(const AnsiString& Directory);
// Creates Dir and every missing parent; raises EInOutError "Unable to create
// directory" when Dir is empty.
bool ForceDirectories(const AnsiString& Dir);
bool CreateDir(const AnsiString& Dir);
bool RemoveDir(const AnsiString& Dir);
bool DeleteFile(const AnsiString& FileName);
// Fails when NewName already exists (it is never replaced).
bool RenameFile(const AnsiString& OldName, const AnsiString& NewName);
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& Dir);

// File times as packed DOS date-times (bits 31-25 year-1980, 24-21 month,
// 20-16 day, 15-11 hour, 10-5 minute, 4-0 seconds/2), local time; -1 when
// the file does not exist.
Integer FileAge(const AnsiString& FileName);
Integer FileGetDate(Integer Handle);
// Returns 0 on success, else the system's error code.
Integer FileSetDate(const AnsiString& FileName, Integer Age);

// The attributes of a file or directory (fa* flags, as FindFirst reports
// them); -1 when it does not exist.
Integer FileGetAttr(const AnsiString& FileName);
bool FileIsReadOnly(const AnsiString& FileName);

// --- Searching ---
constexpr Integer faReadOnly = 0x01;
constexpr Integer faHidden = 0x02; // names starting with "."
constexpr Integer faSysFile = 0x04;
constexpr Integer faVolumeID = 0x08;
constexpr Integer faDirectory = 0x10;
constexpr Integer faArchive = 0x20; // every regular file
constexpr Integer faAnyFile = 0x3F;

struct TFindState;

struct TSearchRec {
    Integer Time = 0; // DOS date-time, as FileAge
    Int64 Size = 0;
    Integer Attr = 0;
    AnsiString Name; // the name alone, without the directory
    Integer ExcludeAttr = 0;
    std::shared_ptr<TFindState> FindHandle;
};

// Finds the entries of Path's directory whose names match Path's last part
// ("*" any run, "?" one character, case-insensitive; "*.*" matches every
// name) and whose attributes are allowed by Attr (hidden, system and
// directory entries only when asked for). Returns 0 when F holds an entry,
// 2 when nothing matched, 3 when the directory does not exist; FindNext
// returns 18 after the last entry. Entries come sorted by name,
// case-insensitively, "." and ".." first.
Integer FindFirst(const AnsiString& Path, Integer Attr, TSearchRec& F);
Integer FindNext(TSearchRec& F);
void FindClose(TSearchRec& F);
// The name-matching rule of FindFirst, on its own.
bool FileNameMatches(const AnsiString& FileName, const AnsiString& Mask);

// --- Program and temporary files ---
// ParamStr(0) is the program's full path (Windows-style); 1..ParamCount are
// the command-line arguments; "" outside that range.
AnsiString ParamStr(Integer Index);
Integer ParamCount();
// The directory for temporary files ($TMPDIR, else /tmp), with a trailing "\".
AnsiString GetTempDir();
// Creates a new empty file Dir + Prefix + a unique part + ".tmp" and
// returns its name; raises EInOutError when none can be created.
AnsiString CreateTempFile(const AnsiString& Dir, const AnsiString& Prefix);
// The same, the new file holding the Size bytes at Data, written through the
// descriptor that made it (no second open); a file that cannot be written
// whole is removed and raises EInOutError.
AnsiString CreateTempFile(const AnsiString& Dir, const AnsiString& Prefix, const void* Data, size_t Size);

// --- Handles ---
// FileOpen opens with a mode of fm* constants (Stream.h), FileCreate creates
// or empties a file and opens it for reading and writing, exclusively. Both
// return a POSIX descriptor, or -1 with errno telling why: EBUSY for a
// sharing violation (another handle's share mode refuses this one), EISDIR
// for a directory. Share modes hold between all handles opened here, in this
// process and in others (see Files.cpp).
Integer FileOpen(const AnsiString& FileName, LongWord Mode);
Integer FileCreate(const AnsiString& FileName);
Integer FileCreate(const AnsiString& FileName, Integer Rights);
// The bytes moved, or -1.
Integer FileRead(Integer Handle, void* Buffer, LongWord Count);
Integer FileWrite(Integer Handle, const void* Buffer, LongWord Count);
// Origin 0 from the start, 1 from the position, 2 from the end; the new
// position, or -1.
Int64 FileSeek(Integer Handle, Int64 Offset, Integer Origin);
void FileClose(Integer Handle);

// --- Whole files ---
// The whole content of a file; raises EFOpenError "Cannot open file \"%s\". %s"
// when it cannot be read.
AnsiString LoadFileText(const AnsiString& FileName);
// The same for a file its owner may have put anything in the place of (a
// settings file): only a plain file of at most Limit bytes is read, and the
// read never waits on a FIFO or a device of that name; anything else raises
// EFOpenError ("Not a plain file", "Larger than <Limit> bytes", or the
// system's reason, its ErrorCode then set).
AnsiString LoadFileText(const AnsiString& FileName, std::size_t Limit);
// Writes Data to FileName through a temporary file in the same directory and
// a rename, so that the file holds either its old or its new content (an
// existing file keeps its permissions; a symbolic link is followed); falls
// back to writing in place where the directory does not allow a new file.
// Raises EFCreateError "Cannot create file \"%s\". %s" on failure.
void SaveFileAtomically(const AnsiString& FileName, const AnsiString& Data);

// --- Typed files of bytes ---
// The classic file of bytes: AssignFile names it, Rewrite creates or empties
// it and opens it for writing, Reset opens an existing file with FileMode
// (0 read, 1 write, 2 both), Read and Write move bytes at the position.
// Failures raise EInOutError with the run-time error code in ErrorCode and
// its text: 2 "File not found", 3 "Invalid filename" (also a missing
// directory), 4 "Too many open files", 5 "File access denied",
// 100 "Read beyond end of file", 101 "Disk full", any other "I/O error %d"
// (103: the file is not open).
extern Integer FileMode;

class TByteFile {
public:
    TByteFile() = default;
    TByteFile(const TByteFile&) = delete;
    TByteFile& operator=(const TByteFile&) = delete;
    ~TByteFile(); // closes a file left open

    const AnsiString& GetName() const { return FName; }
    bool GetIsOpen() const { return FHandle >= 0; }

private:
    friend void AssignFile(TByteFile& F, const AnsiString& FileName);
    friend void Rewrite(TByteFile& F);
    friend void Reset(TByteFile& F);
    friend void CloseFile(TByteFile& F);
    friend void Read(TByteFile& F, Byte& B);
    friend void Write(TByteFile& F, Byte B);
    friend void BlockRead(TByteFile& F, void* Buffer, Integer Count, Integer* Done);
    friend void BlockWrite(TByteFile& F, const void* Buffer, Integer Count, Integer* Done);
    friend bool Eof(TByteFile& F);
    friend Int64 FilePos(TByteFile& F);
    friend Int64 FileSize(TByteFile& F);
    friend void Seek(TByteFile& F, Int64 Position);
    friend void Truncate(TByteFile& F);

    AnsiString FName;
    int FHandle = -1;
    bool FCanRead = false;
    bool FCanWrite = false;
};

void AssignFile(TByteFile& F, const AnsiString& FileName);
void Rewrite(TByteFile& F);
void Reset(TByteFile& F);
void CloseFile(TByteFile& F);
void Read(TByteFile& F, Byte& B);
void Write(TByteFile& F, Byte B);
// Without Done, a short transfer raises (100 reading, 101 writing).
void BlockRead(TByteFile& F, void* Buffer, Integer Count, Integer* Done = nullptr);
void BlockWrite(TByteFile& F, const void* Buffer, Integer Count, Integer* Done = nullptr);
bool Eof(TByteFile& F);
Int64 FilePos(TByteFile& F);
Int64 FileSize(TByteFile& F);
void Seek(TByteFile& F, Int64 Position);
// Cuts the file at the position.
void Truncate(TByteFile& F);
