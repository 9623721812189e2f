// The Windows version classification, a few processor and memory figures,
// and the special folders.
//
// The version answers from the platform's version data, never from the
// running kernel: the platform reports the NT platform 5.1, "Service Pack 3",
// a workstation on an x86 processor, so the program runs as on Windows XP
// (wvkWinXP), which every caller treats as "2000 or later".
//
// Special folders on this system (Windows-style paths of the user's XDG
// folders):
//   folder                              CSIDL   path
//   application data                    0x1A    $XDG_CONFIG_HOME, else ~/.config
//   local application data              0x1C    $XDG_DATA_HOME, else ~/.local/share
//   personal (documents)                0x05    $HOME
//   Windows folder, system folder       0x24, 0x25   the program's own directory
//   temporary folder (no CSIDL)                $TMPDIR, else /tmp
// Any other folder has no path here (empty).
#pragma once

#include "platform/rtl/Types.h"

struct SYSTEM_INFO;

enum TWinVersionKind {
    wvkUnknown,
    wvkWin95,
    wvkWin95OSR2,
    wvkWin98,
    wvkWin98SE,
    wvkWinME,
    wvkWinNT31,
    wvkWinNT35,
    wvkWinNT351,
    wvkWinNT4,
    wvkWin2000,
    wvkWinXP,
    wvkWin2003,
    wvkWinXP64,
    wvkWin2003R2,
    wvkWinVista,
    wvkWinServer2008,
    wvkWin7,
    wvkWinServer2008R2
};
constexpr int WinVersionKindCount = wvkWinServer2008R2 + 1;

constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;

// What the classification reads.
struct TWindowsVersionFacts {
    Cardinal PlatformId = 0;
    Cardinal MajorVersion = 0;
    Cardinal MinorVersion = 0;
    AnsiString CSDVersion;
    // The high 32 bits of the kernel module's product version (9x only).
    Cardinal KernelVersionHi = 0;
    // GetSystemMetrics(SM_SERVERR2).
    Integer ServerR2 = 0;
    Word ProcessorArchitecture = 0;
    // The extended version record could be read, and its product type.
    bool HaveProductType = false;
    Byte ProductType = 0;
};

TWinVersionKind ClassifyWindowsVersion(const TWindowsVersionFacts& Facts);
// The platform's version, classified.
TWinVersionKind ClassifyWindowsVersion();
// The facts of the platform's version.
TWindowsVersionFacts PlatformVersionFacts();

// True when the native system information could be asked for (else the
// ordinary one was).
bool QueryNativeSystemInfo(SYSTEM_INFO& Info);

// Figures taken once, at first use.
struct TSystemStartupInfo {
    Cardinal ProcessorCount = 0;
    Cardinal AllocationGranularity = 0;
    Cardinal PageSize = 0;
    bool IsWinNT = false;
    Cardinal KernelVersionHi = 0;
    TWinVersionKind Version = wvkUnknown;
    bool IsVersion[WinVersionKindCount] = {};
    bool IsWinNT3 = false;
    bool IsWinNT35 = false;
};
const TSystemStartupInfo& SystemStartupInfo();

AnsiString GetWindowsFolderPath();
// Never ends with "\".
AnsiString GetTempFolderPath();
AnsiString GetAppDataFolderPath();
// The path of a special folder (see the table above); empty when none.
AnsiString GetShellFolderPath(int Folder);
