/*
 * Reads version facts from the platform, turns them into a TWinVersionKind and resolves special
 * folders. PlatformVersionFacts does the reading and the classifier taking facts only decides, so
 * its rules can be run on any set of facts. SystemStartupInfo runs both once and keeps the result
 * for the rest of the process.
 */
#include "corelib/JclSysInfo.h"

#include "corelib/JclFileUtils.h"
#include "corelib/JclFileVersionInfo.h"
#include "platform/os/Kernel.h"
#include "platform/os/Library.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/SysColors.h"

#include <cstring>

namespace {

constexpr int SM_SERVERR2 = 89;

} // namespace

TWinVersionKind ClassifyWindowsVersion(const TWindowsVersionFacts& F) {
    // The 9x letters may come padded, as in " B"; trimming lets them match the plain comparisons
    // below.
    const AnsiString CSD = Trim(F.CSDVersion);
    // Without the extended record this is false, so 6.0 and 6.1 then classify as the server
    // versions.
    const bool Workstation = F.HaveProductType && F.ProductType == VER_NT_WORKSTATION;
    if (F.PlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        if (F.MinorVersion < 10) return CSD == "B" || CSD == "C" ? wvkWin95OSR2 : wvkWin95;
        if (F.MinorVersion < 90) {
            // 0x0004005A is 4 in the high word and 0x5A = 90 in the low word, so a 4.90 kernel
            // marks ME even when the reported minor version is only 10 to 89.
            if (F.KernelVersionHi == 0x0004005A) return wvkWinME;
            return CSD == "A" || CSD == "B" ? wvkWin98SE : wvkWin98;
        }
        return F.MinorVersion == 90 ? wvkWinME : wvkUnknown;
    }
    if (F.PlatformId != VER_PLATFORM_WIN32_NT) return wvkUnknown;
    switch (F.MajorVersion) {
    case 3:
        switch (F.MinorVersion) {
        case 1:
            return wvkWinNT31;
        case 5:
            return wvkWinNT35;
        case 51:
            return wvkWinNT351;
        default:
            return wvkUnknown;
        }
    case 4:
        return wvkWinNT4;
    case 5:
        switch (F.MinorVersion) {
        case 0:
            return wvkWin2000;
        case 1:
            return wvkWinXP;
        case 2:
            // The R2 test comes first, so a nonzero ServerR2 wins over the 64-bit workstation
            // test. With ServerR2 at 0, an x86 processor (architecture 0) gives wvkWin2003 even on
            // a workstation.
            if (F.ServerR2 != 0) return wvkWin2003R2;
            if (F.ProcessorArchitecture != 0 && Workstation) return wvkWinXP64;
            return wvkWin2003;
        default:
            return wvkUnknown;
        }
    case 6:
        switch (F.MinorVersion) {
        case 0:
            return Workstation ? wvkWinVista : wvkWinServer2008;
        case 1:
            return Workstation ? wvkWin7 : wvkWinServer2008R2;
        default:
            return wvkUnknown;
        }
    default:
        return wvkUnknown;
    }
}

TWindowsVersionFacts PlatformVersionFacts() {
    TWindowsVersionFacts F;
    OSVERSIONINFOEXA V = {};
    // GetVersionExA tells the extended record from the short one by this size, so it must be set
    // before the call. If the call fails, PlatformId stays 0 and the facts classify as wvkUnknown.
    V.dwOSVersionInfoSize = sizeof V;
    if (GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&V))) {
        F.PlatformId = V.dwPlatformId;
        F.MajorVersion = V.dwMajorVersion;
        F.MinorVersion = V.dwMinorVersion;
        // The bounded length keeps the copy inside the array even if the text fills it without a
        // terminator.
        F.CSDVersion.assign(V.szCSDVersion, strnlen(V.szCSDVersion, sizeof V.szCSDVersion));
        F.HaveProductType = true;
        F.ProductType = V.wProductType;
    }
    SYSTEM_INFO Info = {};
    QueryNativeSystemInfo(Info);
    F.ProcessorArchitecture = Info.wProcessorArchitecture;
    F.ServerR2 = GetSystemMetrics(SM_SERVERR2);
    // Only the 9x rules use the kernel version, so on NT the file is not read and KernelVersionHi
    // stays 0, as it does when the read fails.
    if (F.PlatformId != VER_PLATFORM_WIN32_NT) {
        VS_FIXEDFILEINFO Fixed = {};
        if (HMODULE Kernel = GetModuleHandleA("kernel32.dll"))
            if (ReadFixedFileVersionInfo(GetModuleFileNameText(Kernel), Fixed))
                F.KernelVersionHi = Fixed.dwProductVersionMS;
    }
    return F;
}

TWinVersionKind ClassifyWindowsVersion() {
    return ClassifyWindowsVersion(PlatformVersionFacts());
}

bool QueryNativeSystemInfo(SYSTEM_INFO& Info) {
    using TGetNativeSystemInfo = void (*)(LPSYSTEM_INFO);
    HMODULE Kernel = GetModuleHandleA("kernel32.dll");
    // Looked up by name, so the program still loads where kernel32 does not export the function.
    auto Native = Kernel
                      ? reinterpret_cast<TGetNativeSystemInfo>(GetProcAddress(Kernel, "GetNativeSystemInfo"))
                      : nullptr;
    if (Native) {
        Native(&Info);
        return true;
    }
    GetSystemInfo(&Info);
    return false;
}

const TSystemStartupInfo& SystemStartupInfo() {
    // A local static is initialised once, even when several threads make the first call together.
    static const TSystemStartupInfo Startup = [] {
        TSystemStartupInfo S;
        SYSTEM_INFO Info = {};
        GetSystemInfo(&Info);
        S.ProcessorCount = Info.dwNumberOfProcessors;
        S.AllocationGranularity = Info.dwAllocationGranularity;
        S.PageSize = Info.dwPageSize;
        // The kernel version is read before the classification, which uses it.
        TWindowsVersionFacts Facts = PlatformVersionFacts();
        S.IsWinNT = Facts.PlatformId == VER_PLATFORM_WIN32_NT;
        S.KernelVersionHi = Facts.KernelVersionHi;
        S.Version = ClassifyWindowsVersion(Facts);
        // At most one entry becomes true; an unknown version leaves the whole array false.
        if (S.Version != wvkUnknown) S.IsVersion[S.Version] = true;
        S.IsWinNT3 = S.Version == wvkWinNT31 || S.Version == wvkWinNT35 || S.Version == wvkWinNT351;
        S.IsWinNT35 = S.Version == wvkWinNT351;
        return S;
    }();
    return Startup;
}

AnsiString GetWindowsFolderPath() {
    return GetShellFolderPath(CSIDL_WINDOWS);
}

AnsiString GetTempFolderPath() {
    return PathWithoutTrailingSeparator(GetTempPathText());
}

AnsiString GetAppDataFolderPath() {
    return GetShellFolderPath(CSIDL_APPDATA);
}

AnsiString GetShellFolderPath(int Folder) {
    // Answered before the platform is asked. ExtractFilePath keeps the closing separator, which is
    // then removed: C:\App\Run.exe gives C:\App.
    if (Folder == CSIDL_WINDOWS || Folder == CSIDL_SYSTEM)
        return ExcludeTrailingPathDelimiter(ExtractFilePath(GetModuleFileNameText(HInstance)));
    // The platform answers the XDG folders as system paths.
    AnsiString OSPath = ::GetSpecialFolderPath(Folder);
    // An empty answer skips the conversion, so callers can test for a folder without a path.
    return OSPath.empty() ? AnsiString() : PathFromOS(OSPath);
}
