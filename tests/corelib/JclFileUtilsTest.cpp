/*
 * Pins down the path helpers' answers at the edges, on Windows path text. Separators, extensions
 * and share names are plain text cases, mostly in tables whose failures print the path concerned.
 * The temp folder and regular file tests ask the running platform instead, with the program's own
 * file as the one known to exist.
 */
#include "corelib/JclFileUtils.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Resources.h"

#include <gtest/gtest.h>

TEST(JclFileUtils, TrailingSeparators) {
    EXPECT_EQ("C:\\Temp\\", PathWithTrailingSeparator("C:\\Temp\\"));
    EXPECT_EQ("C:\\Temp\\", PathWithTrailingSeparator("C:\\Temp"));
    // An empty path gains a separator as well, which turns it into the root of the current drive.
    EXPECT_EQ("\\", PathWithTrailingSeparator(""));
    EXPECT_EQ("C:\\Temp", PathWithoutTrailingSeparator("C:\\Temp\\"));
    EXPECT_EQ("C:\\Temp", PathWithoutTrailingSeparator("C:\\Temp"));
    EXPECT_EQ("", PathWithoutTrailingSeparator(""));
}

TEST(JclFileUtils, EnsureExtension) {
    struct Case {
        const char* Path;
        const char* Ext;
        const char* Expected;
    };
    // A trailing dot is completed, not doubled, and the comparison ignores case, so settings.INI
    // stays as it is. A different extension is kept with the new one after it, and an empty path
    // or extension changes nothing.
    const Case Cases[] = {
        {"settings.", "ini", "settings.ini"},
        {"settings.INI", ".ini", "settings.INI"},
        {"settings", "ini", "settings.ini"},
        {"settings", ".ini", "settings.ini"},
        {"settings.txt", "ini", "settings.txt.ini"},
        {"", "ini", ""},
        {"settings", "", "settings"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(C.Expected, PathEnsureExtension(C.Path, C.Ext)) << C.Path << " + " << C.Ext;
}

TEST(JclFileUtils, QualifiedPathsAndShares) {
    struct Case {
        const char* Path;
        bool Qualified;
        bool Share;
    };
    // A server name of digits alone is refused (1234) while one letter makes it pass (12a4). A
    // wildcard is refused in the share name but not in the path behind it.
    const Case Cases[] = {
        {"C:\\x", true, false},
        {"C:x", false, false},
        {"C:\\", true, false},
        {"C:", false, false},
        {"1:\\x", false, false},
        {"\\\\.\\C:\\x", true, false},
        {"\\\\server\\share", true, true},
        {"\\\\server", false, false},
        {"\\\\1234\\share", false, false},
        {"\\\\12a4\\share", true, true},
        {"\\\\server\\", true, true},
        {"\\\\ser ver\\share", false, false},
        {"\\\\server\\sh*re", false, false},
        {"\\\\server\\share\\a*b", true, true},
        {"\\\\my-pc.local_1\\d", true, true},
        {"\\\\?\\UNC\\server\\share", true, true},
        {"\\\\?\\UNC\\1234\\share", false, false},
        {"", false, false},
        {"\\x", false, false},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(C.Qualified, PathIsFullyQualified(C.Path)) << C.Path;
        EXPECT_EQ(C.Share, PathIsNetworkShare(C.Path)) << C.Path;
    }
    EXPECT_TRUE(PathIsDevicePath("\\\\.\\COM1"));
    EXPECT_FALSE(PathIsDevicePath("\\\\server"));
}

TEST(JclFileUtils, TempPathEndsWithOneSeparator) {
    AnsiString T = GetTempPathText();
    // Must stop the test on an empty text, since back() on it is undefined.
    ASSERT_FALSE(T.empty());
    EXPECT_EQ('\\', T.back());
    EXPECT_TRUE(DirectoryExists(T));
}

TEST(JclFileUtils, RegularFileExists) {
    EXPECT_FALSE(RegularFileExists(""));
    EXPECT_TRUE(RegularFileExists(GetModuleFileNameText(HInstance)));
    // The program's folder exists, but a directory does not count as a regular file.
    EXPECT_FALSE(RegularFileExists(ExtractFilePath(GetModuleFileNameText(HInstance))));
    EXPECT_FALSE(RegularFileExists(GetModuleFileNameText(HInstance) + ".missing"));
}
