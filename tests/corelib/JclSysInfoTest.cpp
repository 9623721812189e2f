/*
 * Checks how version facts are turned into a kind of Windows, and how the system folders are
 * found. The classification takes its facts in a struct, so a table can cover systems other than
 * the running one; the overload without arguments is then checked against the platform itself and
 * the startup record. The folder test changes an environment variable for a moment and puts it
 * back.
 */
#include "corelib/JclSysInfo.h"

#include "platform/os/WinTypes.h"
#include "platform/rtl/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(JclSysInfo, Classification) {
    struct Case {
        Cardinal Platform, Major, Minor;
        const char* CSD;
        Cardinal Kernel;
        Integer R2;
        Word Arch;
        bool HaveType;
        Byte Type;
        TWinVersionKind Expected;
    };
    const Cardinal W9x = VER_PLATFORM_WIN32_WINDOWS, NT = VER_PLATFORM_WIN32_NT;
    // On 9x the service text is compared without its blanks, so " B " marks the second Windows 95
    // release. For 4.10 the kernel version goes before the text: 0x0004005A is 4 in the high word
    // and 90 in the low one, so the row is ME despite its "A". On NT 5.2 a nonzero R2 value wins
    // over architecture 9 with type 1, which otherwise means XP 64. Without a known product type
    // the type field is ignored, and 5.2 and 6.1 come out as servers.
    const Case Cases[] = {
        {W9x, 4, 0, "", 0, 0, 0, false, 0, wvkWin95},
        {W9x, 4, 0, " B ", 0, 0, 0, false, 0, wvkWin95OSR2},
        {W9x, 4, 0, "C", 0, 0, 0, false, 0, wvkWin95OSR2},
        {W9x, 4, 10, "", 0, 0, 0, false, 0, wvkWin98},
        {W9x, 4, 10, " A ", 0, 0, 0, false, 0, wvkWin98SE},
        {W9x, 4, 10, "A", 0x0004005A, 0, 0, false, 0, wvkWinME},
        {W9x, 4, 90, "", 0, 0, 0, false, 0, wvkWinME},
        {W9x, 4, 91, "", 0, 0, 0, false, 0, wvkUnknown},
        {NT, 3, 1, "", 0, 0, 0, true, 1, wvkWinNT31},
        {NT, 3, 5, "", 0, 0, 0, true, 1, wvkWinNT35},
        {NT, 3, 51, "", 0, 0, 0, true, 1, wvkWinNT351},
        {NT, 3, 2, "", 0, 0, 0, true, 1, wvkUnknown},
        {NT, 4, 0, "", 0, 0, 0, true, 1, wvkWinNT4},
        {NT, 5, 0, "", 0, 0, 0, true, 1, wvkWin2000},
        {NT, 5, 1, "Service Pack 3", 0, 0, 0, true, 1, wvkWinXP},
        {NT, 5, 2, "", 0, 0, 0, true, 3, wvkWin2003},
        {NT, 5, 2, "", 0, 0, 9, true, 1, wvkWinXP64},
        {NT, 5, 2, "", 0, 0, 9, false, 1, wvkWin2003},
        {NT, 5, 2, "", 0, 0, 0, true, 1, wvkWin2003},
        {NT, 5, 2, "", 0, 1, 9, true, 1, wvkWin2003R2},
        {NT, 5, 3, "", 0, 0, 0, true, 1, wvkUnknown},
        {NT, 6, 0, "", 0, 0, 0, true, 1, wvkWinVista},
        {NT, 6, 0, "", 0, 0, 0, true, 3, wvkWinServer2008},
        {NT, 6, 1, "", 0, 0, 0, true, 1, wvkWin7},
        {NT, 6, 1, "", 0, 0, 0, false, 1, wvkWinServer2008R2},
        {NT, 6, 3, "", 0, 0, 0, true, 1, wvkUnknown},
        {NT, 10, 0, "", 0, 0, 0, true, 1, wvkUnknown},
        {0, 3, 1, "", 0, 0, 0, true, 1, wvkUnknown},
    };
    for (const Case& C : Cases) {
        TWindowsVersionFacts F;
        F.PlatformId = C.Platform;
        F.MajorVersion = C.Major;
        F.MinorVersion = C.Minor;
        F.CSDVersion = C.CSD;
        F.KernelVersionHi = C.Kernel;
        F.ServerR2 = C.R2;
        F.ProcessorArchitecture = C.Arch;
        F.HaveProductType = C.HaveType;
        F.ProductType = C.Type;
        EXPECT_EQ(C.Expected, ClassifyWindowsVersion(F))
            << C.Platform << " " << C.Major << "." << C.Minor << " '" << C.CSD << "'";
    }
}

TEST(JclSysInfo, ThePlatformRunsAsXp) {
    EXPECT_EQ(wvkWinXP, ClassifyWindowsVersion());
    const TSystemStartupInfo& S = SystemStartupInfo();
    EXPECT_TRUE(S.IsWinNT);
    EXPECT_EQ(wvkWinXP, S.Version);
    // The flags are indexed by the same kinds that Version holds, so the flag of the detected kind
    // is set and that of its neighbour is not.
    EXPECT_TRUE(S.IsVersion[wvkWinXP]);
    EXPECT_FALSE(S.IsVersion[wvkWin2000]);
    EXPECT_FALSE(S.IsWinNT3);
    EXPECT_EQ(0u, S.KernelVersionHi);
    EXPECT_GE(S.ProcessorCount, 1u);
    EXPECT_GT(S.PageSize, 0u);
}

TEST(JclSysInfo, Folders) {
    AnsiString Temp = GetTempFolderPath();
    ASSERT_FALSE(Temp.empty());
    // The folder comes without a closing backslash, so callers must add one before a file name.
    EXPECT_NE('\\', Temp.back());
    EXPECT_TRUE(DirectoryExists(Temp));

    const char* Saved = std::getenv("XDG_CONFIG_HOME");
    AnsiString Keep = Saved ? Saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/keldro-config-test", 1);
    // The variable is read at the call, and its slashes come back as backslashes.
    EXPECT_EQ("\\tmp\\keldro-config-test", GetAppDataFolderPath());
    if (Saved)
        setenv("XDG_CONFIG_HOME", Keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");

    AnsiString ProgramDir = ExtractFileDir(ParamStr(0));
    // The Windows and system folders both stand for the directory of the running program.
    EXPECT_EQ(ProgramDir, GetWindowsFolderPath());
    EXPECT_EQ(ProgramDir, GetShellFolderPath(CSIDL_SYSTEM));
    // An unknown folder number gives an empty string and raises nothing.
    EXPECT_EQ("", GetShellFolderPath(0x7777));
}
