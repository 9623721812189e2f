// Replacing a file's content: the new content lands whole or not at all.
// On a full disk (at the writes, the sync or the move) the file keeps its
// bytes, nothing is left beside it, and the error names the file and says
// the disk is full; permissions and links are kept as they were. Only a
// regular file is replaced: a link to anything else, or one the system
// would not let an open follow, is refused by name and left as it was.
#include "platform/os/FileReplace.h"

#include "FullDisk.h"
#include "OsTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

// What the save says, or "saved".
std::string Said(const std::string& Path, const std::string& Bytes) {
    try {
        Save(Path, Bytes);
        return "saved";
    } catch (const EFCreateError& E) {
        return std::string(E.GetMessage()) + " (code " + std::to_string(E.ErrorCode) + ")";
    }
}

mode_t TypeOf(const std::string& Path) {
    struct stat St {};
    return ::lstat(Path.c_str(), &St) == 0 ? St.st_mode & S_IFMT : 0;
}

// A save through a link reaches only a regular file. A link to a device,
// a pipe, a folder or nothing is refused by name before anything is
// written, and what it leads to keeps its kind; a chain of links to a
// regular file, or a relative one, replaces that file and stays a chain.
// Named itself, a device or a pipe is refused as well.
TEST(FileReplace, ALinkIsFollowedOnlyToARegularFile) {
    TTempFolder Dir;
    const std::string D = Dir.Path();
    // A device of the test's own where the system lets it make one (a
    // fault would then turn it, not the system's, into a file).
    std::string Device = D + "/null";
    if (::mknod(Device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) Device = "/dev/null";
    ASSERT_EQ(0, ::mkfifo((D + "/pipe").c_str(), 0600));
    Dir.MakeDir("folder");
    Dir.Write("report.frf", "old report");
    ASSERT_EQ(0, ::chmod((D + "/report.frf").c_str(), 0640));
    Dir.Link("to-device.frf", Device);
    Dir.Link("to-pipe.frf", D + "/pipe");
    Dir.Link("to-folder.frf", D + "/folder");
    Dir.Link("to-nothing.frf", D + "/gone.frf");
    Dir.Link("first.frf", D + "/second.frf");
    Dir.Link("second.frf", D + "/report.frf");
    Dir.Link("relative.frf", "report.frf");
    Dir.Link("chain-to-device.frf", D + "/to-device.frf");
    Dir.Link("loop-a.frf", D + "/loop-b.frf");
    Dir.Link("loop-b.frf", D + "/loop-a.frf");
    const mode_t DeviceKind = TypeOf(Device);
    ASSERT_EQ(DeviceKind, mode_t(S_IFCHR));

    struct TCase {
        const char* Name;
        std::string Expected; // what is said, "" for a save that happened
    };
    auto Refused = [&](const char* Link, const std::string& Reason, int Code) {
        return "Cannot save \"" + D + "/" + Link + "\": " + Reason + ". (code " + std::to_string(Code) + ")";
    };
    const TCase Cases[] = {
        {"to-device.frf",
         Refused("to-device.frf", "it is a link to \"" + Device + "\", a device, not a regular file",
                 EINVAL)},
        {"to-pipe.frf",
         Refused("to-pipe.frf", "it is a link to \"" + D + "/pipe\", a pipe, not a regular file", EINVAL)},
        {"to-folder.frf",
         Refused("to-folder.frf", "it is a link to \"" + D + "/folder\", a folder, not a regular file",
                 EISDIR)},
        {"to-nothing.frf",
         Refused("to-nothing.frf", "it is a link to \"" + D + "/gone.frf\", which does not exist", ENOENT)},
        {"chain-to-device.frf",
         Refused("chain-to-device.frf", "it is a link to \"" + Device + "\", a device, not a regular file",
                 EINVAL)},
        {"loop-a.frf", Refused("loop-a.frf", "Too many levels of symbolic links", ELOOP)},
        {"pipe", Refused("pipe", "it is a pipe, not a regular file", EINVAL)},
        {"first.frf", ""},
        {"relative.frf", ""},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        const std::string Path = D + "/" + C.Name;
        const std::string Before = Content(D + "/report.frf");
        EXPECT_EQ(Said(Path, std::string("new by ") + C.Name), C.Expected.empty() ? "saved" : C.Expected);
        EXPECT_EQ(Content(D + "/report.frf"), C.Expected.empty() ? std::string("new by ") + C.Name : Before);
        // Every link stays a link, and each thing keeps its kind.
        for (const char* Link :
             {"to-device.frf", "to-pipe.frf", "to-folder.frf", "to-nothing.frf", "first.frf", "second.frf",
              "relative.frf", "chain-to-device.frf", "loop-a.frf", "loop-b.frf"})
            EXPECT_EQ(TypeOf(D + "/" + Link), mode_t(S_IFLNK)) << Link;
        EXPECT_EQ(TypeOf(Device), DeviceKind);
        EXPECT_EQ(TypeOf(D + "/pipe"), mode_t(S_IFIFO));
        EXPECT_EQ(TypeOf(D + "/folder"), mode_t(S_IFDIR));
        EXPECT_EQ(TypeOf(D + "/gone.frf"), mode_t(0));
        EXPECT_EQ(TypeOf(D + "/report.frf"), mode_t(S_IFREG));
        struct stat St {};
        ASSERT_EQ(0, ::stat((D + "/report.frf").c_str(), &St));
        EXPECT_EQ(St.st_mode & 0777, 0640u);
        // Nothing is left beside any of them.
        EXPECT_EQ(Entries(D).size(), Device == D + "/null" ? 14u : 13u);
        EXPECT_TRUE(Entries(D + "/folder").empty());
    }
}

// A link in a shared folder (sticky, writable by all) is followed only
// when it belongs to the folder's owner or to the user saving, as the
// system lets an open follow it: another user's link there, planted to
// lead a save elsewhere, is refused by name and what it leads to keeps
// its content. The owners of links are set only by the superuser.
TEST(FileReplace, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "links of other users are made by the superuser";
    const uid_t Me = ::geteuid(), Other = 4242, Third = 4343;
    TTempFolder Dir;
    const std::string D = Dir.Path();
    Dir.Write("private.frf", "private");
    struct TCase {
        const char* What;
        mode_t FolderMode;
        uid_t FolderOwner, LinkOwner;
        bool Followed;
    };
    const TCase Cases[] = {
        {"another user's link in a shared folder", 01777, Me, Other, false},
        {"another user's link in another user's shared folder", 01777, Third, Other, false},
        {"the user's own link in a shared folder", 01777, Third, Me, true},
        {"the folder owner's link in a shared folder", 01777, Other, Other, true},
        {"another user's link in a folder without the sticky bit", 0777, Me, Other, true},
        {"another user's link in a sticky folder only its owner writes", 01755, Me, Other, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        const std::string Shared = D + "/shared", Link = Shared + "/report.frf";
        Dir.MakeDir("shared");
        ASSERT_EQ(0, ::symlink((D + "/private.frf").c_str(), Link.c_str()));
        ASSERT_EQ(0, ::lchown(Link.c_str(), C.LinkOwner, C.LinkOwner));
        ASSERT_EQ(0, ::chown(Shared.c_str(), C.FolderOwner, C.FolderOwner));
        ASSERT_EQ(0, ::chmod(Shared.c_str(), C.FolderMode));
        Dir.Write("private.frf", "private");
        const std::string Result = Said(Link, "planted");
        if (C.Followed) {
            EXPECT_EQ(Result, "saved");
            EXPECT_EQ(Content(D + "/private.frf"), "planted");
        } else {
            EXPECT_EQ(Result, "Cannot save \"" + Link +
                                  "\": it is a link that another user left in the shared folder \"" + Shared +
                                  "\"; it is not followed. (code " + std::to_string(EACCES) + ")");
            EXPECT_EQ(Content(D + "/private.frf"), "private");
        }
        EXPECT_EQ(TypeOf(Link), mode_t(S_IFLNK));
        EXPECT_EQ(Entries(Shared), std::vector<std::string>{"report.frf"});
        ::unlink(Link.c_str());
        ::rmdir(Shared.c_str());
    }
}

// The new content is written into a file as private as the one it
// replaces from its first byte on: a save killed half-way leaves no copy
// others may read. A new file is made as any new file is.
TEST(FileReplace, TheNewContentIsAsPrivateAsTheOldWhileItIsWritten) {
    const mode_t Umask = ::umask(022);
    ScopeGuard Restore([Umask] { ::umask(Umask); });
    struct TCase {
        const char* What;
        mode_t Old; // 0: no file before
        mode_t WhileWritten;
    };
    const TCase Cases[] = {
        {"private", 0600, 0600}, {"group", 0640, 0640}, {"shared", 0666, 0666}, {"new", 0, 0644}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TTempFolder Dir;
        const std::string File = Dir.Path() + "/report.frf";
        if (C.Old) {
            Dir.Write("report.frf", "old");
            ASSERT_EQ(0, ::chmod(File.c_str(), C.Old));
        }
        TReplacingFileStream Stream(AnsiString(File.c_str()));
        Stream.WriteBuffer("secret", 6);
        std::vector<std::string> Beside;
        for (const std::string& Name : Entries(Dir.Path()))
            if (Name.rfind(".report.frf.", 0) == 0) Beside.push_back(Name);
        ASSERT_EQ(Beside.size(), 1u);
        struct stat St {};
        ASSERT_EQ(0, ::stat((Dir.Path() + "/" + Beside[0]).c_str(), &St));
        EXPECT_EQ(St.st_mode & 07777, C.WhileWritten);
        Stream.Commit();
        ASSERT_EQ(0, ::stat(File.c_str(), &St));
        EXPECT_EQ(St.st_mode & 07777, C.WhileWritten);
        EXPECT_EQ(Content(File), "secret");
    }
}

} // namespace
