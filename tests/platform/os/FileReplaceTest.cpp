// Replacing a file's content: the new content lands whole or not at all.
// On a full disk (at the writes, the sync or the move) the file keeps its
// bytes, nothing is left beside it, and the error names the file and says
// the disk is full; permissions and links are kept as they were.
#include "platform/os/FileReplace.h"

#include "FullDisk.h"
#include "OsTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Content(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

std::vector<std::string> Entries(const std::string& Dir) {
    std::vector<std::string> Names;
    if (DIR* D = ::opendir(Dir.c_str())) {
        while (const dirent* E = ::readdir(D)) {
            const std::string Name = E->d_name;
            if (Name != "." && Name != "..") Names.push_back(Name);
        }
        ::closedir(D);
    }
    return Names;
}

void Save(const std::string& Path, const std::string& Bytes) {
    TMemoryStream Data;
    if (!Bytes.empty()) Data.WriteBuffer(Bytes.data(), LongInt(Bytes.size()));
    SaveStreamReplacing(AnsiString(Path.c_str()), &Data);
}

TEST(FileReplace, TheNewContentTakesThePlaceOfTheOldWithItsPermissionsAndLinks) {
    TTempFolder Dir;
    const std::string File = Dir.Path() + "/report.frf";
    Save(File, "first");
    EXPECT_EQ(Content(File), "first");
    ASSERT_EQ(0, ::chmod(File.c_str(), 0640));
    Save(File, std::string("sec\0nd", 6));
    EXPECT_EQ(Content(File), std::string("sec\0nd", 6));
    struct stat St {};
    ASSERT_EQ(0, ::stat(File.c_str(), &St));
    EXPECT_EQ(St.st_mode & 0777, 0640u);
    EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string>{"report.frf"});

    // Through a link the file it leads to changes; the link stays a link.
    Dir.Link("link.frf", File);
    Save(Dir.Path() + "/link.frf", "via link");
    EXPECT_EQ(Content(File), "via link");
    ASSERT_EQ(0, ::lstat((Dir.Path() + "/link.frf").c_str(), &St));
    EXPECT_TRUE(S_ISLNK(St.st_mode));
}

// A replacement given up (its writer failed) leaves the file and nothing
// beside it.
TEST(FileReplace, AReplacementNotCommittedLeavesTheFileAsItWas) {
    TTempFolder Dir;
    const std::string File = Dir.Path() + "/pages.frp";
    Dir.Write("pages.frp", "old pages");
    {
        TReplacingFileStream Stream(AnsiString(File.c_str()));
        Stream.WriteBuffer("new", 3);
        EXPECT_EQ(Entries(Dir.Path()).size(), 2u) << "the new content is written beside the file";
    }
    EXPECT_EQ(Content(File), "old pages");
    EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string>{"pages.frp"});
}

// A file that cannot be written there is refused by name before anything
// is written: in a folder that does not exist, or (for users the system
// holds to permissions) a read-only file.
TEST(FileReplace, AFileThatCannotBeWrittenIsRefusedByName) {
    TTempFolder Dir;
    const std::string Missing = Dir.Path() + "/none/report.frf";
    try {
        Save(Missing, "new");
        ADD_FAILURE() << "nothing raised";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.GetMessage(),
                  "Cannot save \"" + AnsiString(Missing.c_str()) + "\": No such file or directory.");
        EXPECT_EQ(E.ErrorCode, ENOENT);
    }
    EXPECT_TRUE(Entries(Dir.Path()).empty());
    if (::geteuid() == 0) return; // the superuser writes any file
    const std::string File = Dir.Path() + "/fixed.frf";
    Dir.Write("fixed.frf", "kept");
    ASSERT_EQ(0, ::chmod(File.c_str(), 0440));
    try {
        Save(File, "new");
        ADD_FAILURE() << "nothing raised";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot save \"" + AnsiString(File.c_str()) +
                                      "\": Permission denied. The file keeps its previous content.");
    }
    EXPECT_EQ(Content(File), "kept");
    EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string>{"fixed.frf"});
}

// The disk runs full at each step of a save: the writes, the sync before
// the move, the move. Each time the error names the file and says the disk
// is full, the file keeps its bytes and nothing is left beside it; a file
// that did not exist is not made.
TEST(FileReplace, AFullDiskAtAnyStepLeavesTheFileByteForByte) {
    struct TCase {
        const char* What;
        TFullDiskStep Step;
    };
    const TCase Cases[] = {
        {"writes", TFullDiskStep::Writes}, {"sync", TFullDiskStep::Syncs}, {"move", TFullDiskStep::Moves}};
    const std::string Old(85899, 'r');
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TTempFolder Dir;
        const std::string File = Dir.Path() + "/report.frf";
        Dir.Write("report.frf", Old);
        const std::string Said = RunOnAFullDisk(C.Step, [&] {
            try {
                Save(File, std::string(110592, 'n'));
                return std::string("saved");
            } catch (const EStreamError& E) {
                return std::string(E.GetMessage()) + " (code " + std::to_string(E.ErrorCode) + ")";
            }
        });
        EXPECT_EQ(Said, "Cannot save \"" + File +
                            "\": the disk is full. The file keeps its previous content. (code " +
                            std::to_string(ENOSPC) + ")");
        EXPECT_EQ(Content(File), Old);
        EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string>{"report.frf"});

        const std::string New = Dir.Path() + "/new.frf";
        const std::string SaidNew = RunOnAFullDisk(C.Step, [&] {
            try {
                Save(New, "content");
                return std::string("saved");
            } catch (const EStreamError& E) {
                return std::string(E.GetMessage());
            }
        });
        EXPECT_EQ(SaidNew, "Cannot save \"" + New + "\": the disk is full.");
        EXPECT_EQ(Entries(Dir.Path()), std::vector<std::string>{"report.frf"});
    }
}

} // namespace
