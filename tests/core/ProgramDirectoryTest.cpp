#include "core/ProgramDirectory.h"

#include "CoreTestSupport.h"
#include "platform/rtl/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

TEST(ProgramDirectoryTest, IsTheProgramFilesDirectoryUnlessAScopeNamesAnother) {
    const AnsiString Own = ExtractFileDir(ParamStr(0));
    ASSERT_FALSE(Own.empty());
    EXPECT_EQ(Own, ProgramDirectory());
    {
        TProgramDirectoryScope Outer("C:\\outer\\");
        EXPECT_EQ("C:\\outer", ProgramDirectory());
        {
            TProgramDirectoryScope Inner("C:\\inner");
            EXPECT_EQ("C:\\inner", ProgramDirectory());
        }
        EXPECT_EQ("C:\\outer", ProgramDirectory());
    }
    EXPECT_EQ(Own, ProgramDirectory());
}

#ifdef KELDRO_PROGRAM
// The program run from elsewhere keeps every file beside itself. Without a
// display it starts, handles what is queued and closes (exit status 1).
TEST(ProgramDirectoryTest, TheProgramWritesEveryFileBesideItselfNeverInTheCurrentDirectory) {
    TCoreTempDir Home, Elsewhere;
    const fs::path Program = fs::path(Home.OS()) / "keldro";
    std::error_code Linked;
    fs::create_hard_link(KELDRO_PROGRAM, Program, Linked);
    if (Linked) fs::copy_file(KELDRO_PROGRAM, Program);
    const std::string Command =
        "cd '" + Elsewhere.OS() + "' && KELDRO_HEADLESS=1 '" + Program.string() + "' >/dev/null 2>&1";
    const int Status = std::system(Command.c_str());
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(1, WEXITSTATUS(Status));
    EXPECT_TRUE(fs::is_empty(Elsewhere.OS()));
    for (const char* Name : {"Keldro.ini", "Keldro.log", "prefer.dbf", "uniset.dbf", "modes.dbf",
                             "patterns.dbf", "backup.dbf", "backup.dbt"})
        EXPECT_TRUE(fs::exists(fs::path(Home.OS()) / Name)) << Name;
}
#endif

} // namespace
