#include "platform/os/FileReplace.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SyncPath(const std::string& Path, int Flags) {
    const int Fd = ::open(Path.c_str(), Flags | O_CLOEXEC);
    if (Fd < 0) return false;
    const bool Ok = ::fsync(Fd) == 0;
    ::close(Fd);
    return Ok;
}

std::string DirectoryOf(const std::string& Path) {
    const auto Slash = Path.find_last_of('/');
    if (Slash == std::string::npos) return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

} // namespace

bool RenameFileReplacing(const AnsiString& Source, const AnsiString& Target) {
    const std::string From = PathToOS(Source), To = PathToOS(Target);
    if (From.empty() || To.empty()) {
        errno = ENOENT;
        return false;
    }
    // The content first: a move that reaches the disk before the data would
    // leave an empty file after a power cut.
    if (!SyncPath(From, O_RDONLY)) return false;
    if (::rename(From.c_str(), To.c_str()) != 0) return false;
    // Then the directory, so that the move itself survives a power cut. The
    // move has happened either way; a directory that cannot be synced (some
    // file systems refuse) does not undo it.
    const int Saved = errno;
    SyncPath(DirectoryOf(To), O_RDONLY | O_DIRECTORY);
    errno = Saved;
    return true;
}

bool SyncFileData(int Fd) {
    return Fd >= 0 && ::fdatasync(Fd) == 0;
}

bool NoRoomOnDisk(Integer Code) {
    return Code == ENOSPC || Code == EDQUOT || Code == EFBIG;
}

// ---------------------------------------------------------------- TReplacingFileStream

TReplacingFileStream::TReplacingFileStream(const AnsiString& AFileName)
    : THandleStream(-1), FFileName(AFileName), FTarget(PathToOS(AFileName)) {
    if (FTarget.empty()) Fail(ENOENT, false);
    // A link leads to the file replaced; the links on the way stay links.
    // Each is followed only where the system would let an open follow it,
    // and only to a regular file: the content moved over a device, a pipe
    // or a folder would put a file in its place.
    struct stat St {};
    int Links = 0;
    while (::lstat(FTarget.c_str(), &St) == 0 && S_ISLNK(St.st_mode)) {
        const std::string Link = FTarget;
        const std::string Dir = DirectoryOf(Link);
        struct stat DirSt {};
        if (::stat(Dir.c_str(), &DirSt) == 0 && (DirSt.st_mode & S_ISVTX) && (DirSt.st_mode & S_IWOTH) &&
            St.st_uid != DirSt.st_uid && St.st_uid != ::geteuid())
            Refuse("it is a link that another user left in the shared folder \"" + Shown(Dir) +
                       "\"; it is not followed",
                   EACCES);
        if (++Links > MaxLinks) Fail(ELOOP, false);
        std::string To(static_cast<size_t>(St.st_size > 0 ? St.st_size : 255) + 1, '\0');
        ssize_t N;
        while ((N = ::readlink(Link.c_str(), To.data(), To.size())) >= static_cast<ssize_t>(To.size()))
            To.resize(To.size() * 2);
        if (N < 0) Fail(errno, false);
        To.resize(static_cast<size_t>(N));
        FTarget = !To.empty() && To[0] == '/' ? To : Dir + "/" + To;
    }
    if (::lstat(FTarget.c_str(), &St) == 0) {
        if (!S_ISREG(St.st_mode)) {
            if (Links == 0 && S_ISDIR(St.st_mode)) {
                FExisted = true;
                Fail(EISDIR, false);
            }
            const char* What = S_ISDIR(St.st_mode)    ? "a folder"
                               : S_ISFIFO(St.st_mode) ? "a pipe"
                               : S_ISSOCK(St.st_mode) ? "a socket"
                                                      : "a device";
            if (Links == 0) Refuse(AnsiString("it is ") + What + ", not a regular file", EINVAL);
            Refuse("it is a link to \"" + Shown(FTarget) + "\", " + What + ", not a regular file",
                   S_ISDIR(St.st_mode) ? EISDIR : EINVAL);
        }
        FExisted = true;
        FMode = St.st_mode & 07777;
        // A file that may not be written is not replaced either: a
        // read-only file, or one another handle keeps from writing.
        const Integer Probe = FileOpen(PathFromOS(FTarget), fmOpenWrite | fmShareDenyNone);
        if (Probe < 0) Fail(errno, false);
        FileClose(Probe);
    } else if (errno != ENOENT) {
        Fail(errno, false);
    } else if (Links > 0) {
        // A link to nothing: the file it names would be made wherever the
        // link says, which is no file the user chose.
        Refuse("it is a link to \"" + Shown(FTarget) + "\", which does not exist", ENOENT);
    }
    const std::string Dir = DirectoryOf(FTarget);
    const auto Slash = FTarget.find_last_of('/');
    const std::string Base = Slash == std::string::npos ? FTarget : FTarget.substr(Slash + 1);
    thread_local std::mt19937 Gen{std::random_device{}()};
    // The new content is as private as the old from its first byte on: a
    // copy left behind by a kill shows no one what the file hid. A file
    // that did not exist gets what any new file gets.
    const mode_t Mode = FExisted ? 0600 : 0666;
    for (int Attempt = 0; Attempt < 100 && FHandle < 0; ++Attempt) {
        char Unique[16];
        std::snprintf(Unique, sizeof(Unique), ".%08X", static_cast<unsigned>(Gen()));
        FTemp = Dir + "/." + Base + Unique;
        FHandle = ::open(FTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
        if (FHandle < 0 && errno != EEXIST) break;
    }
    if (FHandle < 0) {
        const int Code = errno;
        FTemp.clear();
        Fail(Code, false);
    }
    if (FExisted && ::fchmod(FHandle, static_cast<mode_t>(FMode & 0777)) != 0) {
        const int Code = errno;
        ::close(FHandle);
        FHandle = -1;
        ::unlink(FTemp.c_str());
        FTemp.clear();
        Fail(Code, false);
    }
}

TReplacingFileStream::~TReplacingFileStream() {
    if (FHandle >= 0) ::close(FHandle);
    if (!FCommitted && !FTemp.empty()) ::unlink(FTemp.c_str());
}

AnsiString TReplacingFileStream::Shown(const std::string& OSPath) {
    return ShownFileName(PathFromOS(OSPath));
}

void TReplacingFileStream::Refuse(const AnsiString& Reason, int Code) const {
    EFCreateError E("Cannot save \"" + ShownFileName(FFileName) + "\": " + Reason + ".");
    E.ErrorCode = Code;
    throw E;
}

void TReplacingFileStream::Fail(int Code, bool Created) const {
    if (Code == 0) Code = EIO;
    AnsiString Text = "Cannot save \"" + ShownFileName(FFileName) + "\": " + FileFailureReason(Code) + ".";
    if (FExisted) Text += " The file keeps its previous content.";
    if (Created) {
        EWriteError E(Text);
        E.ErrorCode = Code;
        throw E;
    }
    EFCreateError E(Text);
    E.ErrorCode = Code;
    throw E;
}

LongInt TReplacingFileStream::Write(const void* Buffer, LongInt Count) {
    if (Count <= 0) return 0;
    if (FHandle < 0) Fail(EBADF, true);
    LongInt Done = 0;
    while (Done < Count) {
        const ssize_t N =
            ::write(FHandle, static_cast<const char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
        if (N < 0 && errno == EINTR) continue;
        // A write that takes nothing without a reason has found no room.
        if (N <= 0) Fail(N < 0 ? errno : ENOSPC, true);
        Done += static_cast<LongInt>(N);
    }
    return Done;
}

void TReplacingFileStream::SetSize(Int64 NewSize) {
    if (FHandle < 0) Fail(EBADF, true);
    if (::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0) Fail(errno, true);
    if (Seek(Int64(0), soCurrent) > NewSize) Seek(NewSize, soBeginning);
}

void TReplacingFileStream::Commit() {
    if (FHandle < 0) Fail(EBADF, true);
    // The new file is the old one's in all but content.
    if (FExisted) (void)::fchmod(FHandle, static_cast<mode_t>(FMode));
    // The content reaches the disk before the move: a move that reached it
    // first would leave an empty file after a power cut.
    if (::fsync(FHandle) != 0 && errno != EINVAL) Fail(errno, true);
    const int Fd = FHandle;
    FHandle = -1;
    if (::close(Fd) != 0) Fail(errno, true);
    if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) Fail(errno, true);
    FCommitted = true;
    // Then the folder, so that the move survives a power cut too; it has
    // happened either way.
    SyncPath(DirectoryOf(FTarget), O_RDONLY | O_DIRECTORY);
}

void SaveStreamReplacing(const AnsiString& FileName, TStream* Source) {
    TReplacingFileStream File(FileName);
    File.CopyFrom(Source, 0);
    File.Commit();
}

AnsiString FileFailureReason(Integer Code) {
    if (Code == 0) Code = EIO;
    return NoRoomOnDisk(Code) ? AnsiString("the disk is full") : AnsiString(std::strerror(Code));
}

LongInt TScratchFileStream::Write(const void* Buffer, LongInt Count) {
    if (Count <= 0 || FHandle < 0) return 0;
    LongInt Done = 0;
    while (Done < Count) {
        const ssize_t N =
            ::write(FHandle, static_cast<const char*>(Buffer) + Done, static_cast<size_t>(Count - Done));
        if (N < 0 && errno == EINTR) continue;
        if (N <= 0) {
            const int Code = N < 0 ? errno : ENOSPC;
            EWriteError E("Cannot write the temporary file \"" + ShownFileName(GetFileName()) +
                          "\": " + FileFailureReason(Code) + ".");
            E.ErrorCode = Code;
            throw E;
        }
        Done += static_cast<LongInt>(N);
    }
    return Done;
}
