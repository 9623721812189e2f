#include "platform/os/FileReplace.h"

#include "platform/rtl/Files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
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
