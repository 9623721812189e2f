// Durable file replacement for writers that must never leave a reader
// without a complete file: the new content is written beside the old one,
// then moved over it in one step.
#pragma once

#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"

// Moves Source over Target in one step: a reader sees the old Target or the
// whole new one, never neither. The data of Source reaches the disk before
// the move, and the directory entry after it. Unlike RenameFile, an existing
// Target is replaced. False (errno set) when the move fails; Target is then
// untouched.
bool RenameFileReplacing(const AnsiString& Source, const AnsiString& Target);

// Writes what the system holds of the open file Fd to the disk (its data;
// the size too when it changed). False on failure.
bool SyncFileData(int Fd);

// No room left for a file: a full disk, a full quota, or a size the system
// allows no file (errno ENOSPC, EDQUOT, EFBIG).
bool NoRoomOnDisk(Integer Code);

// The new content of a file, written beside it and put in its place only
// when whole. Until Commit returns, the file holds what it held before, byte
// for byte, whatever fails on the way (a full disk included); a replacement
// that is freed uncommitted leaves nothing behind.
//
// Beside "dir/name" while it is written: "dir/.name.XXXXXXXX" (eight hex
// digits), created exclusively with the permissions of the file it replaces
// (a new file's with those any new file gets). Commit syncs it, moves it
// over the name and syncs the folder.
//
// Only a regular file is replaced. A symbolic link (or a chain of them) is
// followed to the file it leads to, which is replaced while the links stay
// links; refused by name, before anything is written, are a link to
// anything but a regular file (a device, a pipe, a folder, nothing), and a
// link the system would not let an open follow: one in a shared folder
// (sticky and writable by all) that belongs neither to the folder's owner
// nor to the user saving. A device, pipe or socket named itself is refused
// as well.
//
// Every failure raises, naming the file and the reason, with ErrorCode set
// to the system's code: "Cannot save \"<file>\": <reason>." and, when the
// file existed, " The file keeps its previous content."; the reason is
// "the disk is full" when there is no room (NoRoomOnDisk), else the
// system's text. EFCreateError before anything is written (a file that may
// not be written, a folder that takes no new file), EWriteError from a write
// or from Commit.
class TReplacingFileStream : public THandleStream {
    K_CLASS(TReplacingFileStream, THandleStream)
public:
    explicit TReplacingFileStream(const AnsiString& AFileName);
    ~TReplacingFileStream() override;

    using THandleStream::Seek;
    // Writes all of Count bytes or raises (see above): a short write is
    // never left for the caller to take for a finished one.
    LongInt Write(const void* Buffer, LongInt Count) override;
    void SetSize(Int64 NewSize) override;

    // Puts the content written in the file's place. Nothing may be written
    // afterwards.
    void Commit();

    const AnsiString& GetFileName() const { return FFileName; }

private:
    [[noreturn]] void Fail(int Code, bool Created) const;
    // Refuses the file before anything is written: "Cannot save
    // \"<file>\": <Reason>." (EFCreateError, ErrorCode Code).
    [[noreturn]] void Refuse(const AnsiString& Reason, int Code) const;
    static AnsiString Shown(const std::string& OSPath);
    // Links followed on the way to the file at most, as the system does.
    static constexpr int MaxLinks = 40;

    AnsiString FFileName;
    std::string FTarget; // the system's name of the file replaced
    std::string FTemp;   // the system's name of the new content
    bool FExisted = false;
    unsigned FMode = 0; // permission bits of the file replaced
    bool FCommitted = false;
};

// Writes the whole of Source (from its start) as the new content of
// FileName through a TReplacingFileStream; raises as that does.
void SaveStreamReplacing(const AnsiString& FileName, TStream* Source);

// The reason of a failed file operation as the user can act on it: "the
// disk is full" where there is no room (NoRoomOnDisk), else the system's
// text for Code.
AnsiString FileFailureReason(Integer Code);

// A stream over a scratch file (one a writer fills before it writes its
// result) that says why a write failed: "Cannot write the temporary file
// \"<file>\": <reason>." (EWriteError, ErrorCode set), where the plain file
// stream leaves only "Stream write error".
class TScratchFileStream : public TFileStream {
    K_CLASS(TScratchFileStream, TFileStream)
public:
    using TFileStream::Seek;
    using TFileStream::TFileStream;
    LongInt Write(const void* Buffer, LongInt Count) override;
};
