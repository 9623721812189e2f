// Process, user and system services under the names the code above calls:
// the thread's last error and its texts, process and thread ids, the local
// time, the fixed operating-system version, user and computer names,
// special folders and system information.
#pragma once

#include "platform/os/WinError.h"
#include "platform/os/WinTypes.h"
#include "platform/rtl/Types.h"

// The calling thread's last error (0 at thread start).
DWORD GetLastError();
void SetLastError(DWORD ErrorCode);

// The text of an error code: the system's own wording for the codes this
// layer produces (see WinError.h), without a final period (messages embed
// it mid-sentence); "System Error.  Code: %d" for other codes.
AnsiString SysErrorMessage(Integer ErrorCode);
// Maps a POSIX errno to the nearest error code.
DWORD ErrorFromErrno(int Errno);

DWORD GetCurrentProcessId();

void GetLocalTime(LPSYSTEMTIME SystemTime);
void GetSystemTime(LPSYSTEMTIME SystemTime);

// The version this layer reports, always the same: the NT platform, 5.1, build 2600
// "Service Pack 3", a workstation. That is "XP or later" for every test the
// code above makes (so it looks for the themes and composition libraries,
// finds them absent and takes its no-theme paths) and older than Vista for
// the tests by export ("GetLocaleInfoEx" is not offered). The record's size
// field must be 148 (OSVERSIONINFOA) or 156 (OSVERSIONINFOEXA).
BOOL GetVersionExA(LPOSVERSIONINFOA VersionInformation);
inline BOOL GetVersionEx(LPOSVERSIONINFOA VersionInformation) {
    return GetVersionExA(VersionInformation);
}
constexpr DWORD KeldroOsMajorVersion = 5;
constexpr DWORD KeldroOsMinorVersion = 1;
constexpr DWORD KeldroOsBuildNumber = 2600;

void GetSystemInfo(LPSYSTEM_INFO SystemInfo);
void GetNativeSystemInfo(LPSYSTEM_INFO SystemInfo);

// The user's login name in the ANSI code page: from the password database,
// else $USER, else $LOGNAME. *Size is the buffer size in characters; on
// success it becomes the characters written including the terminating zero;
// too small a buffer fails with ERROR_INSUFFICIENT_BUFFER and *Size the size
// needed. No name at all fails with ERROR_NOT_FOUND.
BOOL GetUserNameA(LPSTR Buffer, LPDWORD Size);
inline BOOL GetUserName(LPSTR Buffer, LPDWORD Size) {
    return GetUserNameA(Buffer, Size);
}
// The machine's name as a short upper-case name: the host name up to its
// first dot, at most MAX_COMPUTERNAME_LENGTH (15) characters. *Size in
// characters; on success the length without the terminating zero; too small
// a buffer fails with ERROR_BUFFER_OVERFLOW and *Size the size needed.
BOOL GetComputerNameA(LPSTR Buffer, LPDWORD Size);
inline BOOL GetComputerName(LPSTR Buffer, LPDWORD Size) {
    return GetComputerNameA(Buffer, Size);
}

// Special folders as POSIX paths: CSIDL_APPDATA is $XDG_CONFIG_HOME (else
// ~/.config), CSIDL_LOCAL_APPDATA $XDG_DATA_HOME (else ~/.local/share),
// CSIDL_PERSONAL and CSIDL_DESKTOPDIRECTORY the home folder,
// CSIDL_COMMON_APPDATA /etc/xdg. Empty for other ids or without a home.
AnsiString GetSpecialFolderPath(int Folder);
// Copies the folder's path (at most MAX_PATH characters with the zero);
// Create makes the folder when it is missing. FALSE when there is none.
BOOL SHGetSpecialFolderPathA(HWND Owner, LPSTR Path, int Folder, BOOL Create);
// The temporary folder ($TMPDIR, else /tmp) with a trailing '/'; returns its
// length, or the size needed (with the zero) when the buffer is too small.
DWORD GetTempPathA(DWORD BufferLength, LPSTR Buffer);
// There is no system folder on this platform: returns 0.
UINT GetWindowsDirectoryA(LPSTR Buffer, UINT Size);
