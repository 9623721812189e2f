/*
 * Answers Windows-style queries about errors, time, version, machine, user and folders from POSIX
 * calls, environment variables and fixed values. Failures that carry a code go through
 * SetLastError into a per-thread variable that GetLastError reads back; SysErrorMessage turns a
 * code into text, and ErrorFromErrno turns an errno into a code without storing it. The user and
 * computer name functions build the whole string first and share CopyOut for the size check and
 * the copy. Folder lookups start from HomeFolder and let absolute XDG variables override the
 * defaults.
 */
#include "platform/os/Kernel.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Unicode.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// One value per thread, so a failure in one thread cannot overwrite the code another is about to
// read. Functions here set it only when they fail and do not clear it on success, so it means
// something only right after a reported failure.
thread_local DWORD LastError = 0;

struct TErrorText {
    DWORD Code;
    const char* Text;
};

// Searched from the top by SysErrorMessage, so the order of rows does not matter as long as each
// code appears once. Texts carry no final period.
const TErrorText ErrorTexts[] = {
    {0, "The operation completed successfully"},
    {1, "Incorrect function"},
    {2, "The system cannot find the file specified"},
    {3, "The system cannot find the path specified"},
    {4, "The system cannot open the file"},
    {5, "Access is denied"},
    {6, "The handle is invalid"},
    {8, "Not enough storage is available to process this command"},
    {13, "The data is invalid"},
    {14, "Not enough storage is available to complete this operation"},
    {21, "The device is not ready"},
    {22, "The device does not recognize the command"},
    {29, "The system cannot write to the specified device"},
    {30, "The system cannot read from the specified device"},
    {31, "A device attached to the system is not functioning"},
    {32, "The process cannot access the file because it is being used by another process"},
    {33, "The process cannot access the file because another process has locked a portion of the file"},
    {38, "Reached the end of the file"},
    {50, "The request is not supported"},
    {80, "The file exists"},
    {87, "The parameter is incorrect"},
    {109, "The pipe has been ended"},
    {111, "The file name is too long"},
    {112, "There is not enough space on the disk"},
    {122, "The data area passed to a system call is too small"},
    {123, "The filename, directory name, or volume label syntax is incorrect"},
    {126, "The specified module could not be found"},
    {127, "The specified procedure could not be found"},
    {158, "The segment is already unlocked"},
    {183, "Cannot create a file when that file already exists"},
    {203, "The system could not find the environment option that was entered"},
    {234, "More data is available"},
    {259, "No more data is available"},
    {288, "Attempt to release mutex not owned by caller"},
    {995, "The I/O operation has been aborted because of either a thread exit or an application request"},
    {996, "Overlapped I/O event is not in a signaled state"},
    {997, "Overlapped I/O operation is in progress"},
    {998, "Invalid access to memory location"},
    {1004, "Invalid flags"},
    {1113, "No mapping for the Unicode character exists in the target multi-byte code page"},
    {1167, "The device is not connected"},
    {1168, "Element not found"},
    {1460, "This operation returned because the timeout period expired"},
    {1617, "The device has been removed"},
    {1784, "The supplied user buffer is not valid for the requested operation"},
};

// A null Out is ignored without setting an error. The clock is read once, so the seconds and the
// milliseconds belong to the same instant.
void FillSystemTime(LPSYSTEMTIME Out, bool Local) {
    if (!Out) return;
    timespec Now{};
    clock_gettime(CLOCK_REALTIME, &Now);
    std::tm Parts{};
    time_t Seconds = Now.tv_sec;
    if (Local)
        localtime_r(&Seconds, &Parts);
    else
        gmtime_r(&Seconds, &Parts);
    // The C library counts years from 1900 and months from 0, while SYSTEMTIME holds the full year
    // and months from 1: tm_year 124 with tm_mon 0 becomes 2024 and 1. Weekdays count from Sunday
    // as 0 in both.
    Out->wYear = static_cast<WORD>(Parts.tm_year + 1900);
    Out->wMonth = static_cast<WORD>(Parts.tm_mon + 1);
    Out->wDayOfWeek = static_cast<WORD>(Parts.tm_wday);
    Out->wDay = static_cast<WORD>(Parts.tm_mday);
    Out->wHour = static_cast<WORD>(Parts.tm_hour);
    Out->wMinute = static_cast<WORD>(Parts.tm_min);
    // tm_sec may be 60 in a leap second, which SYSTEMTIME has no room for, so it is held at 59.
    Out->wSecond = static_cast<WORD>(Parts.tm_sec > 59 ? 59 : Parts.tm_sec);
    // Whole milliseconds, rounded down: 987654321 ns gives 987, and the result cannot reach 1000.
    Out->wMilliseconds = static_cast<WORD>(Now.tv_nsec / 1000000);
}

// getenv returns null for an unset variable; folding that into an empty string makes unset and
// empty look the same to callers.
AnsiString EnvOrEmpty(const char* Name) {
    const char* Value = std::getenv(Name);
    return Value ? AnsiString(Value) : AnsiString();
}

// HOME wins over the password database, so a user can redirect the folders built on it. The result
// is empty when neither source has an entry.
AnsiString HomeFolder() {
    AnsiString Home = EnvOrEmpty("HOME");
    if (!Home.empty()) return Home;
    std::vector<char> Buffer(16384);
    passwd Entry{};
    passwd* Found = nullptr;
    // A missing entry is not an error to getpwuid_r: it returns 0 and leaves Found null, so both
    // are tested. pw_dir points into Buffer, which dies on return, hence the result is a string
    // and not a pointer.
    if (getpwuid_r(geteuid(), &Entry, Buffer.data(), Buffer.size(), &Found) == 0 && Found && Found->pw_dir)
        return Found->pw_dir;
    return AnsiString();
}

// Copies Text and its zero into a buffer of *Size characters; the size
// rules of the name functions differ only in what *Size says afterwards.
bool CopyOut(const AnsiString& Text, LPSTR Buffer, LPDWORD Size, DWORD OverflowError) {
    // Size must not be null; both callers check it before coming here. A null Buffer counts as too
    // small, which lets a caller ask for the length first. For "HOST" Needed is 5, and a *Size of
    // 4 fails and becomes 5. On success *Size is left for the caller to set.
    DWORD Needed = static_cast<DWORD>(Text.size() + 1);
    if (!Buffer || *Size < Needed) {
        *Size = Needed;
        SetLastError(OverflowError);
        return false;
    }
    std::memcpy(Buffer, Text.c_str(), Needed);
    return true;
}

} // namespace

DWORD GetLastError() {
    return LastError;
}
void SetLastError(DWORD ErrorCode) {
    LastError = ErrorCode;
}

// The comparison is made as a signed Integer, so a negative code matches no row and reaches the
// fallback. Code 5 gives "Access is denied"; code 7 has no row and gives "System Error.  Code: 7".
AnsiString SysErrorMessage(Integer ErrorCode) {
    for (const auto& Entry : ErrorTexts)
        if (static_cast<Integer>(Entry.Code) == ErrorCode) return Entry.Text;
    return Format("System Error.  Code: %d", {ErrorCode});
}

// Several errno values share one code, so the mapping cannot be reversed. Call it with a saved
// errno, since later library calls may change that variable.
DWORD ErrorFromErrno(int Errno) {
    switch (Errno) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EPIPE:
        return ERROR_BROKEN_PIPE;
    case ENOSPC:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_BUFFER_OVERFLOW;
    // A non-blocking lock request that meets another holder's lock can report EAGAIN, hence the
    // lock code.
    case EAGAIN:
        return ERROR_LOCK_VIOLATION;
    case ENODEV:
    case ENXIO:
        return ERROR_DEVICE_NOT_CONNECTED;
    case EIO:
        return ERROR_GEN_FAILURE;
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    case ETIMEDOUT:
        return ERROR_TIMEOUT;
    // Unlisted values get the same general failure as EIO, so an unknown errno never turns into
    // success.
    default:
        return ERROR_GEN_FAILURE;
    }
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

void GetLocalTime(LPSYSTEMTIME SystemTime) {
    FillSystemTime(SystemTime, true);
}
void GetSystemTime(LPSYSTEMTIME SystemTime) {
    FillSystemTime(SystemTime, false);
}

BOOL GetVersionExA(LPOSVERSIONINFOA Info) {
    // The caller must fill in the size field before the call, as it tells which of the two record
    // layouts the memory holds. Any other size fails before anything is written.
    if (!Info || (Info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                  Info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    DWORD Size = Info->dwOSVersionInfoSize;
    // Clears everything after the size field, which keeps the caller's value. Size bounds the
    // clearing, so the shorter record is not overrun.
    std::memset(reinterpret_cast<char*>(Info) + sizeof(DWORD), 0, Size - sizeof(DWORD));
    Info->dwMajorVersion = KeldroOsMajorVersion;
    Info->dwMinorVersion = KeldroOsMinorVersion;
    Info->dwBuildNumber = KeldroOsBuildNumber;
    Info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::strcpy(Info->szCSDVersion, "Service Pack 3");
    // The longer record starts with the same fields as the shorter one, so only its extra members
    // remain to be set, and only when the caller's memory has them.
    if (Size == sizeof(OSVERSIONINFOEXA)) {
        auto* Ex = reinterpret_cast<OSVERSIONINFOEXA*>(Info);
        Ex->wServicePackMajor = 3;
        Ex->wServicePackMinor = 0;
        Ex->wProductType = VER_NT_WORKSTATION;
    }
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO Info) {
    if (!Info) return;
    std::memset(Info, 0, sizeof(*Info));
    long Page = sysconf(_SC_PAGESIZE);
    long Cpus = sysconf(_SC_NPROCESSORS_ONLN);
    Info->wProcessorArchitecture =
        sizeof(void*) == 8 ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
    // sysconf returns -1 when it cannot tell; the page size then falls back to 4096 and the
    // processor count to 1.
    Info->dwPageSize = Page > 0 ? static_cast<DWORD>(Page) : 4096;
    Info->dwNumberOfProcessors = Cpus > 0 ? static_cast<DWORD>(Cpus) : 1;
    // One bit per processor: 4 processors give (1 << 4) - 1 = 15. Shifting by the full width of
    // the type is undefined, so from 64 processors on a 64-bit build the mask is all ones instead.
    Info->dwActiveProcessorMask = Info->dwNumberOfProcessors >= 8 * sizeof(DWORD_PTR)
                                      ? ~DWORD_PTR(0)
                                      : (DWORD_PTR(1) << Info->dwNumberOfProcessors) - 1;
    Info->dwAllocationGranularity = 65536;
    Info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(std::uintptr_t(0x10000));
    Info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(std::uintptr_t(0x7FFFFFFEFFFF));
}

void GetNativeSystemInfo(LPSYSTEM_INFO Info) {
    GetSystemInfo(Info);
}

BOOL GetUserNameA(LPSTR Buffer, LPDWORD Size) {
    if (!Size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    AnsiString Name;
    std::vector<char> Work(16384);
    passwd Entry{};
    passwd* Found = nullptr;
    // Looks up the effective user, and an empty name counts as none so that the environment
    // variables get their turn.
    if (getpwuid_r(geteuid(), &Entry, Work.data(), Work.size(), &Found) == 0 && Found && Found->pw_name &&
        *Found->pw_name)
        Name = Found->pw_name;
    if (Name.empty()) Name = EnvOrEmpty("USER");
    if (Name.empty()) Name = EnvOrEmpty("LOGNAME");
    if (Name.empty()) {
        SetLastError(ERROR_NOT_FOUND);
        return FALSE;
    }
    // Converted before the size check, because the length can change with the encoding and *Size
    // counts the converted characters. A four-letter ASCII name needs a *Size of 5 and reports 5.
    Name = Utf8ToAnsi(Name);
    if (!CopyOut(Name, Buffer, Size, ERROR_INSUFFICIENT_BUFFER)) return FALSE;
    *Size = static_cast<DWORD>(Name.size() + 1);
    return TRUE;
}

BOOL GetComputerNameA(LPSTR Buffer, LPDWORD Size) {
    if (!Size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char Host[256] = {};
    // One byte less than the array is offered, so the last zero stays in place even if a long name
    // is cut without a terminator.
    if (gethostname(Host, sizeof(Host) - 1) != 0 || !*Host) std::strcpy(Host, "localhost");
    AnsiString Name;
    // The limit leaves out the terminating zero. "build-7.example" becomes "BUILD-7": the buffer
    // needs 8 characters, but success reports 7, unlike GetUserNameA. The unsigned char cast keeps
    // bytes above 127 valid for toupper.
    for (const char* P = Host; *P && *P != '.' && Name.size() < MAX_COMPUTERNAME_LENGTH; ++P)
        Name += static_cast<char>(std::toupper(static_cast<unsigned char>(*P)));
    if (!CopyOut(Name, Buffer, Size, ERROR_BUFFER_OVERFLOW)) return FALSE;
    *Size = static_cast<DWORD>(Name.size());
    return TRUE;
}

AnsiString GetSpecialFolderPath(int Folder) {
    AnsiString Home = HomeFolder();
    switch (Folder) {
    case CSIDL_APPDATA: {
        AnsiString Config = EnvOrEmpty("XDG_CONFIG_HOME");
        // A relative value is ignored as if unset, since it would depend on the current directory.
        // An absolute one works even without a home folder.
        if (!Config.empty() && Config[0] == '/') return Config;
        return Home.empty() ? AnsiString() : Home + "/.config";
    }
    case CSIDL_LOCAL_APPDATA: {
        AnsiString Data = EnvOrEmpty("XDG_DATA_HOME");
        if (!Data.empty() && Data[0] == '/') return Data;
        return Home.empty() ? AnsiString() : Home + "/.local/share";
    }
    case CSIDL_PERSONAL:
    case CSIDL_DESKTOPDIRECTORY:
        return Home;
    case CSIDL_COMMON_APPDATA:
        return "/etc/xdg";
    default:
        return AnsiString();
    }
}

BOOL SHGetSpecialFolderPathA(HWND, LPSTR Path, int Folder, BOOL Create) {
    AnsiString Folder8 = GetSpecialFolderPath(Folder);
    // The size must stay below MAX_PATH to leave room for the zero. These failures do not set the
    // last error.
    if (Folder8.empty() || Folder8.size() >= MAX_PATH || !Path) return FALSE;
    if (Create) {
        // Make each missing level; an existing folder is fine.
        for (std::size_t I = 1; I <= Folder8.size(); ++I)
            if (I == Folder8.size() || Folder8[I] == '/') mkdir(Folder8.substr(0, I).c_str(), 0700);
    }
    std::memcpy(Path, Folder8.c_str(), Folder8.size() + 1);
    return TRUE;
}

DWORD GetTempPathA(DWORD BufferLength, LPSTR Buffer) {
    AnsiString Temp = EnvOrEmpty("TMPDIR");
    if (Temp.empty() || Temp[0] != '/') Temp = "/tmp";
    if (Temp.back() != '/') Temp += '/';
    // With TMPDIR "/var/tmp" the text is "/var/tmp/", 9 characters: a buffer of 10 is filled and 9
    // returned, while a buffer of 9 is left untouched and 10 returned. With a non-null buffer, a
    // result above BufferLength therefore means nothing was copied.
    if (!Buffer || BufferLength < Temp.size() + 1) return static_cast<DWORD>(Temp.size() + 1);
    std::memcpy(Buffer, Temp.c_str(), Temp.size() + 1);
    return static_cast<DWORD>(Temp.size());
}

UINT GetWindowsDirectoryA(LPSTR, UINT) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
}
