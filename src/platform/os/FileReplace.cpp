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
    struct stat St {};
    if (::lstat(FTarget.c_str(), &St) == 0 && S_ISLNK(St.st_mode)) {
        if (char* Real = ::realpath(FTarget.c_str(), nullptr)) {
            FTarget = Real;
            std::free(Real);
        }
    }
    FExisted = ::stat(FTarget.c_str(), &St) == 0;
    if (FExisted) {
        if (S_ISDIR(St.st_mode)) Fail(EISDIR, false);
        FMode = St.st_mode & 07777;
        // A file that may not be written is not replaced either: a
        // read-only file, or one another handle keeps from writing.
        if (S_ISREG(St.st_mode)) {
            const Integer Probe = FileOpen(AFileName, fmOpenWrite | fmShareDenyNone);
            if (Probe < 0) Fail(errno, false);
            FileClose(Probe);
        }
    }
    const std::string Dir = DirectoryOf(FTarget);
    const auto Slash = FTarget.find_last_of('/');
    const std::string Base = Slash == std::string::npos ? FTarget : FTarget.substr(Slash + 1);
    thread_local std::mt19937 Gen{std::random_device{}()};
    for (int Attempt = 0; Attempt < 100 && FHandle < 0; ++Attempt) {
        char Unique[16];
        std::snprintf(Unique, sizeof(Unique), ".%08X", static_cast<unsigned>(Gen()));
        FTemp = Dir + "/." + Base + Unique;
        FHandle = ::open(FTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (FHandle < 0 && errno != EEXIST) break;
    }
    if (FHandle < 0) {
        const int Code = errno;
        FTemp.clear();
        Fail(Code, false);
    }
}

TReplacingFileStream::~TReplacingFileStream() {
    if (FHandle >= 0) ::close(FHandle);
    if (!FCommitted && !FTemp.empty()) ::unlink(FTemp.c_str());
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
