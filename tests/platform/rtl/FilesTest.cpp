#include "platform/rtl/Files.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"

#include "RtlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void Touch(const AnsiString& Name, const std::string& Content = "") {
    TFileStream S(Name, fmCreate);
    S.WriteBuffer(Content.data(), static_cast<LongInt>(Content.size()));
}

std::vector<std::string> DirEntries(const std::string& OSDir) {
    std::vector<std::string> Names;
    DIR* D = ::opendir(OSDir.c_str());
    while (struct dirent* E = D ? ::readdir(D) : nullptr)
        if (std::string(E->d_name) != "." && std::string(E->d_name) != "..") Names.push_back(E->d_name);
    if (D) ::closedir(D);
    return Names;
}

} // namespace

TEST(Paths, TextFunctions) {
    using Fn = AnsiString (*)(const AnsiString&);
    struct Case {
        const char* Name;
        Fn Function;
        AnsiString Input;
        AnsiString Expected;
    };
    const std::vector<Case> Cases = {
        {"ExtractFilePath", ExtractFilePath, "C:\\Program Files\\Keldro\\Keldro.exe",
         "C:\\Program Files\\Keldro\\"},
        {"ExtractFilePath", ExtractFilePath, "\\home\\u\\keldro", "\\home\\u\\"},
        {"ExtractFilePath", ExtractFilePath, "Keldro.ini", ""},
        {"ExtractFilePath", ExtractFilePath, "C:Keldro.ini", "C:"},
        {"ExtractFilePath", ExtractFilePath, "dir/sub/file.txt", "dir/sub/"},
        {"ExtractFileDir", ExtractFileDir, "C:\\a\\b.txt", "C:\\a"},
        {"ExtractFileDir", ExtractFileDir, "C:\\b.txt", "C:\\"},
        {"ExtractFileDir", ExtractFileDir, "\\b.txt", "\\"},
        {"ExtractFileDir", ExtractFileDir, "b.txt", ""},
        {"ExtractFileDir", ExtractFileDir, "\\a\\b\\", "\\a\\b"},
        {"ExtractFileName", ExtractFileName, "C:\\a\\b.txt", "b.txt"},
        {"ExtractFileName", ExtractFileName, "C:b", "b"},
        {"ExtractFileName", ExtractFileName, "a/b", "b"},
        {"ExtractFileName", ExtractFileName, "\\a\\", ""},
        {"ExtractFileExt", ExtractFileExt, "Keldro.ini", ".ini"},
        {"ExtractFileExt", ExtractFileExt, "a.tar.gz", ".gz"},
        {"ExtractFileExt", ExtractFileExt, "noext", ""},
        {"ExtractFileExt", ExtractFileExt, "dir.d\\file", ""},
        {"ExtractFileExt", ExtractFileExt, "a.", "."},
        {"ExtractFileDrive", ExtractFileDrive, "C:\\a", "C:"},
        {"ExtractFileDrive", ExtractFileDrive, "\\\\srv\\share\\a", "\\\\srv\\share"},
        {"ExtractFileDrive", ExtractFileDrive, "\\a", ""},
        {"IncludeTrailingPathDelimiter", IncludeTrailingPathDelimiter, "C:\\a", "C:\\a\\"},
        {"IncludeTrailingPathDelimiter", IncludeTrailingPathDelimiter, "C:\\a\\", "C:\\a\\"},
        {"IncludeTrailingPathDelimiter", IncludeTrailingPathDelimiter, "a/", "a/"},
        {"IncludeTrailingPathDelimiter", IncludeTrailingPathDelimiter, "", "\\"},
        {"IncludeTrailingBackslash", IncludeTrailingBackslash, "x", "x\\"},
        {"ExcludeTrailingPathDelimiter", ExcludeTrailingPathDelimiter, "C:\\a\\", "C:\\a"},
        {"ExcludeTrailingPathDelimiter", ExcludeTrailingPathDelimiter, "C:\\a", "C:\\a"},
        {"ExcludeTrailingBackslash", ExcludeTrailingBackslash, "a/", "a"},
        {"ExpandFileName", ExpandFileName, "\\a\\.\\b\\..\\c", "\\a\\c"},
        {"ExpandFileName", ExpandFileName, "C:\\a\\..\\..\\b", "C:\\b"},
        {"ExpandFileName", ExpandFileName, "/a//b/", "\\a\\b\\"},
        {"ExpandFileName", ExpandFileName, "\\", "\\"},
        {"ExpandFileName", ExpandFileName, "", ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Name) + "(" + C.Input + ")");
        EXPECT_EQ(C.Function(C.Input), C.Expected);
    }
}

TEST(Paths, ChangeFileExt) {
    struct Case {
        AnsiString Name, Ext, Expected;
    };
    const std::vector<Case> Cases = {
        {"a.txt", ".bak", "a.bak"},
        {"a", ".ini", "a.ini"},
        {"dir.d\\file", ".x", "dir.d\\file.x"},
        {"a.txt", "", "a"},
        {"C:\\Keldro\\Keldro.exe", ".ini", "C:\\Keldro\\Keldro.ini"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name + " " + C.Ext);
        EXPECT_EQ(ChangeFileExt(C.Name, C.Ext), C.Expected);
    }
}

TEST(Paths, SystemBoundary) {
    struct Case {
        AnsiString Path;
        std::string OS;
    };
    const std::vector<Case> Cases = {
        {"C:\\data\\a.ini", "/data/a.ini"},
        {"\\tmp\\x", "/tmp/x"},
        {"rel\\a", "rel/a"},
        {"mixed/sep\\x", "mixed/sep/x"},
        {"C:", "."},
        {"caf\xE9", "caf\xC3\xA9"}, // Windows-1252 to UTF-8
        {"\x80", "\xE2\x82\xAC"},   // the euro sign
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Path);
        EXPECT_EQ(PathToOS(C.Path), C.OS);
    }
    EXPECT_EQ(PathFromOS("/home/u/caf\xC3\xA9.ini"), "\\home\\u\\caf\xE9.ini");
    // Relative paths keep their meaning: a name relative to the current directory.
    EXPECT_EQ(ExpandFileName("x\\y"), IncludeTrailingPathDelimiter(GetCurrentDir()) + "x\\y");
}

TEST(Files, ExistenceAndDirectories) {
    TempDir Dir;
    Touch(Dir / "file.txt", "abc");
    EXPECT_TRUE(FileExists(Dir / "file.txt"));
    EXPECT_TRUE(FileExists(Dir.Path() + "/file.txt")); // "/" is accepted too
    EXPECT_FALSE(FileExists(Dir / "none.txt"));
    EXPECT_FALSE(FileExists(Dir.Path())); // a directory is not a file
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(Dir.Path()));
    EXPECT_TRUE(DirectoryExists(Dir.Path() + "\\"));
    EXPECT_FALSE(DirectoryExists(Dir / "file.txt"));

    EXPECT_TRUE(ForceDirectories(Dir / "a\\b\\c\\"));
    EXPECT_TRUE(DirectoryExists(Dir / "a\\b\\c"));
    EXPECT_TRUE(ForceDirectories(Dir / "a\\b")); // already there
    EXPECT_FALSE(ForceDirectories(Dir / "file.txt\\sub"));
    try {
        ForceDirectories("");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& E) {
        EXPECT_EQ(E.GetMessage(), "Unable to create directory");
    }

    EXPECT_TRUE(CreateDir(Dir / "d"));
    EXPECT_FALSE(CreateDir(Dir / "d"));
    EXPECT_FALSE(RemoveDir(Dir / "a")); // not empty
    EXPECT_TRUE(RemoveDir(Dir / "d"));
    EXPECT_FALSE(DirectoryExists(Dir / "d"));

    EXPECT_TRUE(DeleteFile(Dir / "file.txt"));
    EXPECT_FALSE(DeleteFile(Dir / "file.txt"));
    EXPECT_FALSE(DeleteFile(Dir / "a")); // not for directories
}

TEST(Files, RenameFileDoesNotReplace) {
    TempDir Dir;
    Touch(Dir / "backup.dbf", "new");
    Touch(Dir / "backup.bak.dbf", "old");
    EXPECT_FALSE(RenameFile(Dir / "backup.dbf", Dir / "backup.bak.dbf"));
    EXPECT_EQ(LoadFileText(Dir / "backup.bak.dbf"), "old");
    EXPECT_TRUE(DeleteFile(Dir / "backup.bak.dbf"));
    EXPECT_TRUE(RenameFile(Dir / "backup.dbf", Dir / "backup.bak.dbf"));
    EXPECT_FALSE(FileExists(Dir / "backup.dbf"));
    EXPECT_EQ(LoadFileText(Dir / "backup.bak.dbf"), "new");
    EXPECT_FALSE(RenameFile(Dir / "missing", Dir / "other"));
}

TEST(Files, CurrentDirectory) {
    TempDir Dir;
    AnsiString Old = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Dir.Path()));
    // mkdtemp's directory may sit behind a symbolic link; compare real paths.
    char* Real = ::realpath(Dir.OS().c_str(), nullptr);
    EXPECT_EQ(GetCurrentDir(), PathFromOS(Real));
    std::free(Real);
    Touch("rel.txt");
    EXPECT_TRUE(FileExists(Dir / "rel.txt"));
    EXPECT_FALSE(SetCurrentDir(Dir / "none"));
    ASSERT_TRUE(SetCurrentDir(Old));
}

TEST(Files, FileAgeRoundTrip) {
    TempDir Dir;
    AnsiString Name = Dir / "dated.txt";
    EXPECT_EQ(FileAge(Name), -1);
    Touch(Name);
    // 2008-06-15 13:45:30 as a DOS date-time.
    Integer Age =
        static_cast<Integer>((28u << 25) | (6u << 21) | (15u << 16) | (13u << 11) | (45u << 5) | 15u);
    EXPECT_EQ(FileSetDate(Name, Age), 0);
    EXPECT_EQ(FileAge(Name), Age);
    {
        TFileStream S(Name, fmOpenRead);
        EXPECT_EQ(FileGetDate(S.GetHandle()), Age);
    }
    EXPECT_NE(FileSetDate(Dir / "none", Age), 0);
    EXPECT_EQ(FileAge(Dir.Path()), -1); // directories have no file age
}

TEST(Files, FindFirstMasks) {
    TempDir Dir;
    Touch(Dir / "Alpha.txt", "12345");
    Touch(Dir / "beta.TXT");
    Touch(Dir / "gamma.dat");
    Touch(Dir / "noext");
    Touch(Dir / ".hidden");
    ASSERT_TRUE(CreateDir(Dir / "Sub"));

    auto Find = [&](const AnsiString& Mask, Integer Attr) {
        std::vector<std::string> Names;
        TSearchRec F;
        if (FindFirst(Dir / Mask, Attr, F) == 0) {
            do
                Names.push_back(F.Name);
            while (FindNext(F) == 0);
        }
        FindClose(F);
        return Names;
    };
    struct Case {
        AnsiString Mask;
        Integer Attr;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> Cases = {
        {"*.txt", faAnyFile, {"Alpha.txt", "beta.TXT"}},
        {"*.TxT", 0, {"Alpha.txt", "beta.TXT"}},
        {"?eta.*", 0, {"beta.TXT"}},
        {"*", 0, {"Alpha.txt", "beta.TXT", "gamma.dat", "noext"}},
        {"*.*", 0, {"Alpha.txt", "beta.TXT", "gamma.dat", "noext"}},
        {"*", faDirectory, {".", "..", "Alpha.txt", "beta.TXT", "gamma.dat", "noext", "Sub"}},
        {"*", faAnyFile, {".", "..", ".hidden", "Alpha.txt", "beta.TXT", "gamma.dat", "noext", "Sub"}},
        {"*.", faDirectory, {".", "..", "noext", "Sub"}},
        {"*a*a*", 0, {"Alpha.txt", "gamma.dat"}},
        {"gamma.dat", 0, {"gamma.dat"}},
        {"GAMMA.DAT", 0, {"gamma.dat"}},
        {"?", faDirectory, {"."}},
        {"*.none", faAnyFile, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Mask + " attr " + std::to_string(C.Attr));
        EXPECT_EQ(Find(C.Mask, C.Attr), C.Expected);
    }

    TSearchRec F;
    ASSERT_EQ(FindFirst(Dir / "Alpha.txt", faAnyFile, F), 0);
    EXPECT_EQ(F.Size, 5);
    EXPECT_EQ(F.Attr & faDirectory, 0);
    EXPECT_NE(F.Attr & faArchive, 0);
    EXPECT_EQ(F.Time, FileAge(Dir / "Alpha.txt"));
    EXPECT_EQ(FindNext(F), 18);
    FindClose(F);
    ASSERT_EQ(FindFirst(Dir / "Sub", faDirectory, F), 0);
    EXPECT_NE(F.Attr & faDirectory, 0);
    FindClose(F);
    EXPECT_EQ(FindFirst(Dir / "*.none", faAnyFile, F), 2);
    EXPECT_EQ(FindFirst(Dir / "nodir\\*", faAnyFile, F), 3);
    EXPECT_EQ(FindNext(F), 18); // nothing open
}

// Names holding what the code page lacks, a backslash, wildcards or bytes
// that are not UTF-8: a search lists each as a name that opens, renames and
// deletes that very entry, and folders so named take files, work as the
// current directory and expand.
TEST(Files, EveryNameTheSystemHoldsIsListedAndOpenedAsItself) {
    TempDir Dir;
    const std::vector<std::string> Names = {
        "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B", // Документы
        "\xE5\x86\x99\xE7\x9C\x9F",                                                 // 写真
        "u_p\xE2\x98\x83\xF0\x9F\x98\x80",                                          // u_p☃😀
        "u_p?",
        "bs\\q",
        "a:b",
        "st*r",
        "x\xFFy",
        " lead and trail ",
        "caf\xC3\xA9",
    };
    for (const std::string& N : Names) {
        std::FILE* F = std::fopen((Dir.OS() + "/" + N).c_str(), "wb");
        ASSERT_NE(F, nullptr) << N;
        std::fputs(N.c_str(), F);
        std::fclose(F);
    }
    std::vector<std::string> Listed;
    TSearchRec F;
    ASSERT_EQ(FindFirst(Dir / "*", 0, F), 0);
    do {
        SCOPED_TRACE(PathToOS(F.Name));
        Listed.push_back(PathToOS(F.Name));
        const AnsiString Full = Dir / F.Name;
        EXPECT_TRUE(FileExists(Full));
        EXPECT_EQ(LoadFileText(Full), PathToOS(F.Name)) << "the entry's own content";
        EXPECT_EQ(F.Size, static_cast<Int64>(PathToOS(F.Name).size()));
        EXPECT_EQ(ExtractFileName(Full), F.Name);
        EXPECT_EQ(ExtractFilePath(Full), Dir.Path() + "\\");
    } while (FindNext(F) == 0);
    FindClose(F);
    std::sort(Listed.begin(), Listed.end());
    std::vector<std::string> Sorted = Names;
    std::sort(Sorted.begin(), Sorted.end());
    EXPECT_EQ(Listed, Sorted);

    // A wildcard in a name is the name's own character, not a pattern.
    ASSERT_EQ(FindFirst(Dir / PathFromOS("u_p?"), 0, F), 0);
    EXPECT_EQ(PathToOS(F.Name), "u_p?");
    EXPECT_EQ(FindNext(F), 18);
    FindClose(F);

    const AnsiString Backslash = Dir / PathFromOS("bs\\q");
    ASSERT_TRUE(RenameFile(Backslash, Dir / PathFromOS("bs\\r")));
    EXPECT_TRUE(FileExists(Dir / PathFromOS("bs\\r")));
    EXPECT_TRUE(DeleteFile(Dir / PathFromOS("bs\\r")));
    EXPECT_EQ(DirEntries(Dir.OS()).size(), Names.size() - 1);

    // A folder so named, made with its parents, as the current directory.
    const std::string Folder = Names[0] + " " + Names[2];
    const AnsiString Deep = Dir / (PathFromOS(Folder) + "\\" + PathFromOS("a\\..\\..\\x"));
    ASSERT_TRUE(ForceDirectories(Deep));
    EXPECT_TRUE(DirectoryExists(Deep));
    SaveFileAtomically(Deep + "\\Keldro.ini", "[a]\r\nb=1\r\n");
    EXPECT_EQ(DirEntries(Dir.OS() + "/" + Folder + "/a\\..\\..\\x"), std::vector<std::string>{"Keldro.ini"});
    const AnsiString Was = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Deep));
    EXPECT_EQ(GetCurrentDir(), Deep);
    EXPECT_EQ(ExpandFileName("Keldro.ini"), Deep + "\\Keldro.ini");
    EXPECT_TRUE(FileExists("Keldro.ini"));
    ASSERT_TRUE(SetCurrentDir(Was));
}

TEST(Files, FileNameMatches) {
    struct Case {
        AnsiString Name, Mask;
        bool Expected;
    };
    const std::vector<Case> Cases = {
        {"abc", "*", true},
        {"abc", "a?c", true},
        {"abc", "a?", false},
        {"abc", "*c", true},
        {"abc", "*b", false},
        {"a.b.c", "*.c", true},
        {"ABC", "abc", true},
        {"abc", "", false},
        {"", "*", true},
        {"abc", "***", true},
        {"abc", "*.*", true},
        {"abc.d", "*.", false},
        {"\xE9t\xE9", "\xC9T\xC9", true}, // case of Windows-1252 letters
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name + " ~ " + C.Mask);
        EXPECT_EQ(FileNameMatches(C.Name, C.Mask), C.Expected);
    }
}

TEST(Files, ProgramAndTemporaryNames) {
    AnsiString Exe = ParamStr(0);
    EXPECT_EQ(ExtractFileName(Exe), "platform_rtl_tests");
    EXPECT_EQ(Exe.substr(0, 1), "\\");
    EXPECT_TRUE(FileExists(Exe));
    EXPECT_TRUE(DirectoryExists(ExtractFileDir(Exe)));
    EXPECT_GE(ParamCount(), 0);
    EXPECT_EQ(ParamStr(ParamCount() + 1), "");
    EXPECT_EQ(ParamStr(-1), "");

    AnsiString Temp = GetTempDir();
    EXPECT_EQ(Temp.back(), '\\');
    EXPECT_TRUE(DirectoryExists(Temp));

    TempDir Dir;
    AnsiString A = CreateTempFile(Dir.Path(), "kel");
    AnsiString B = CreateTempFile(Dir.Path(), "kel");
    EXPECT_NE(A, B);
    EXPECT_TRUE(FileExists(A));
    EXPECT_TRUE(FileExists(B));
    EXPECT_EQ(ExtractFilePath(A), Dir.Path() + "\\");
    EXPECT_EQ(ExtractFileName(A).substr(0, 3), "kel");
    EXPECT_EQ(ExtractFileExt(A), ".tmp");
    EXPECT_THROW(CreateTempFile(Dir / "none", "x"), EInOutError);
}

// A temporary file made with its content holds exactly that content, under
// a name of its own, an empty one included.
TEST(Files, TemporaryFilesMadeWithTheirContent) {
    TempDir Dir;
    const std::string Bytes("page\0records\xFF", 13);
    for (const std::string& Content : {Bytes, std::string(), std::string(200000, 'r')}) {
        const AnsiString Name = CreateTempFile(Dir.Path(), "Sheet1", Content.data(), Content.size());
        EXPECT_EQ(ExtractFilePath(Name), Dir.Path() + "\\");
        EXPECT_EQ(ExtractFileName(Name).substr(0, 6), "Sheet1");
        EXPECT_EQ(ExtractFileExt(Name), ".tmp");
        EXPECT_EQ(LoadFileText(Name), Content) << Content.size();
        const AnsiString Other = CreateTempFile(Dir.Path(), "Sheet1", Content.data(), Content.size());
        EXPECT_NE(Other, Name);
        EXPECT_TRUE(DeleteFile(Name));
        EXPECT_TRUE(DeleteFile(Other));
    }
    EXPECT_THROW(CreateTempFile(Dir / "none", "x", Bytes.data(), Bytes.size()), EInOutError);
}

TEST(Files, WholeFiles) {
    TempDir Dir;
    AnsiString Name = Dir / "whole.txt";
    SaveFileAtomically(Name, "first");
    EXPECT_EQ(LoadFileText(Name), "first");
    ASSERT_EQ(::chmod((Dir.OS() + "/whole.txt").c_str(), 0640), 0);
    SaveFileAtomically(Name, std::string("sec\0nd", 6));
    EXPECT_EQ(LoadFileText(Name), std::string("sec\0nd", 6));
    struct stat St {};
    ASSERT_EQ(::stat((Dir.OS() + "/whole.txt").c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0640u);                                    // permissions kept
    EXPECT_EQ(DirEntries(Dir.OS()), std::vector<std::string>{"whole.txt"}); // no temporary left

    // A symbolic link stays a link; the file it points to changes.
    ASSERT_EQ(::symlink((Dir.OS() + "/whole.txt").c_str(), (Dir.OS() + "/link.txt").c_str()), 0);
    SaveFileAtomically(Dir / "link.txt", "via link");
    EXPECT_EQ(LoadFileText(Name), "via link");
    ASSERT_EQ(::lstat((Dir.OS() + "/link.txt").c_str(), &St), 0);
    EXPECT_TRUE(S_ISLNK(St.st_mode));

    EXPECT_THROW(LoadFileText(Dir / "none.txt"), EFOpenError);
    try {
        SaveFileAtomically(Dir / "nodir\\x.txt", "x");
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.GetMessage(), "Cannot create file \"" + AnsiString(PathToOS(Dir / "nodir\\x.txt")) +
                                      "\". No such file or directory");
    }
    // Another handle that keeps others from writing keeps this writer out too.
    {
        TFileStream Holder(Name, fmOpenRead | fmShareDenyWrite);
        EXPECT_THROW(SaveFileAtomically(Name, "blocked"), EFCreateError);
    }
    EXPECT_EQ(LoadFileText(Name), "via link");
}

// The bounded read: a file up to the limit is read whole, one byte over it
// is refused, and what is read holds room for what the file holds, not for
// the limit (a settings file of a few bytes under a limit of megabytes).
TEST(Files, ABoundedReadHoldsWhatTheFileHolds) {
    TempDir Dir;
    const AnsiString Name = Dir / "Keldro.ini";
    constexpr std::size_t Limit = 4 << 20;
    struct Case {
        std::size_t Size;
        bool Read;
    };
    for (const Case& C : std::vector<Case>{{0, true},
                                           {1, true},
                                           {30, true},
                                           {5000, true},
                                           {Limit - 1, true},
                                           {Limit, true},
                                           {Limit + 1, false}}) {
        SCOPED_TRACE(C.Size);
        std::string Content(C.Size, 'k');
        for (std::size_t I = 0; I < C.Size; I += 97)
            Content[I] = static_cast<char>('0' + I % 10);
        SaveFileAtomically(Name, Content);
        if (!C.Read) {
            try {
                LoadFileText(Name, Limit);
                ADD_FAILURE() << "read";
            } catch (const EFOpenError& E) {
                EXPECT_NE(E.GetMessage().find("Larger than 4194304 bytes"), std::string::npos)
                    << E.GetMessage();
            }
            continue;
        }
        const AnsiString Text = LoadFileText(Name, Limit);
        EXPECT_EQ(Text, Content);
        EXPECT_LE(Text.capacity(), std::max<std::size_t>(64, C.Size + C.Size / 2 + 4096))
            << "room for the limit kept with the text";
    }
}

// The room of a bounded read is asked for by what the file says it holds,
// never by the bound: under a bound no memory could give (a petabyte, past
// the process's whole address space), a file of a few bytes, an empty one
// and one of the system's that tells no size are read all the same, where
// room asked for by the bound would fail before a byte was read.
TEST(Files, ABoundedReadAsksForRoomByTheFileNotByTheBound) {
    TempDir Dir;
    const AnsiString Name = Dir / "Keldro.ini";
    constexpr std::size_t Unreachable = std::size_t(1) << 50;
    for (const std::size_t Size : {std::size_t(0), std::size_t(1), std::size_t(30), std::size_t(5000)}) {
        SCOPED_TRACE(Size);
        const std::string Content(Size, 'k');
        SaveFileAtomically(Name, Content);
        EXPECT_EQ(LoadFileText(Name, Unreachable), Content);
    }
    const AnsiString Untold = PathFromOS("/proc/self/cmdline");
    EXPECT_FALSE(LoadFileText(Untold, Unreachable).empty()) << "a file that tells no size";
}

namespace {

// A process that shows Environment as its own until it is ended: cat
// between two pipes. Its /proc environ file tells no size and reads as the
// strings given, each ended by a zero.
class TShownEnvironment {
public:
    explicit TShownEnvironment(std::vector<std::string> Environment) : FEnvironment(std::move(Environment)) {
        int In[2], Out[2];
        if (::pipe(In) != 0) return;
        if (::pipe(Out) != 0) {
            ::close(In[0]);
            ::close(In[1]);
            return;
        }
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, In[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&Actions, Out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&Actions, In[1]);
        posix_spawn_file_actions_addclose(&Actions, Out[0]);
        std::vector<char*> Env;
        for (std::string& E : FEnvironment)
            Env.push_back(E.data());
        Env.push_back(nullptr);
        char Cat[] = "cat";
        char* Argv[] = {Cat, nullptr};
        if (::posix_spawnp(&FPid, "cat", &Actions, nullptr, Argv, Env.data()) != 0) FPid = -1;
        posix_spawn_file_actions_destroy(&Actions);
        ::close(In[0]);
        ::close(Out[1]);
        FIn = In[1];
        FOut = Out[0];
        // The spawn returns while the new program is still being set up
        // (its environment among it): a line it gave back tells it runs.
        char Echo[2] = {};
        if (FPid > 0 && (::write(FIn, "x\n", 2) != 2 || ::read(FOut, Echo, 2) != 2)) FPid = -FPid;
    }
    ~TShownEnvironment() {
        if (FIn >= 0) ::close(FIn);
        if (FOut >= 0) ::close(FOut);
        if (FPid != -1) ::waitpid(FPid > 0 ? FPid : -FPid, nullptr, 0);
    }
    bool Running() const { return FPid > 0; }
    AnsiString FileName() const { return PathFromOS("/proc/" + std::to_string(FPid) + "/environ"); }
    std::string Expected() const {
        std::string Text;
        for (const std::string& E : FEnvironment)
            Text.append(E.c_str(), E.size() + 1);
        return Text;
    }

private:
    std::vector<std::string> FEnvironment;
    int FIn = -1, FOut = -1;
    pid_t FPid = -1;
};

} // namespace

// A file that reads longer than the size it tells (one that grew since, or
// one of the system's that tells none) is read to its end, room given as
// it comes, and still refused beyond the limit.
TEST(Files, ABoundedReadFollowsAFileLongerThanItsSize) {
    TShownEnvironment Shown(
        {"SMALL=1", "A=" + std::string(70000, 'a'), "B=" + std::string(50000, 'b'), "END=9"});
    ASSERT_TRUE(Shown.Running());
    struct stat St {};
    ASSERT_EQ(::stat(PathToOS(Shown.FileName()).c_str(), &St), 0);
    ASSERT_TRUE(S_ISREG(St.st_mode));
    ASSERT_LT(St.st_size, 1000) << "the file tells less than it holds";
    const std::string Expected = Shown.Expected();
    ASSERT_GT(Expected.size(), 120000u);
    for (const std::size_t Limit : {Expected.size(), Expected.size() + 1, std::size_t(4) << 20}) {
        SCOPED_TRACE(Limit);
        const AnsiString Text = LoadFileText(Shown.FileName(), Limit);
        EXPECT_EQ(Text, Expected);
        EXPECT_LE(Text.capacity(), Expected.size() + Expected.size() / 2 + 4096);
    }
    for (const std::size_t Limit : {Expected.size() - 1, std::size_t(100), std::size_t(0)}) {
        SCOPED_TRACE(Limit);
        EXPECT_THROW(LoadFileText(Shown.FileName(), Limit), EFOpenError);
    }
}

TEST(Files, Attributes) {
    TempDir Dir;
    Touch(Dir / "plain.txt");
    Touch(Dir / ".dot");
    ASSERT_TRUE(CreateDir(Dir / "Sub"));
    EXPECT_EQ(FileGetAttr(Dir / "plain.txt"), faArchive);
    EXPECT_EQ(FileGetAttr(Dir / ".dot"), faArchive | faHidden);
    EXPECT_EQ(FileGetAttr(Dir / "Sub"), faDirectory);
    EXPECT_EQ(FileGetAttr(Dir / "Sub\\"), faDirectory);
    EXPECT_EQ(FileGetAttr(Dir / "none"), -1);
    EXPECT_FALSE(FileIsReadOnly(Dir / "plain.txt"));
    EXPECT_FALSE(FileIsReadOnly(Dir / "none"));
    ASSERT_EQ(::chmod((Dir.OS() + "/plain.txt").c_str(), 0444), 0);
    EXPECT_NE(FileGetAttr(Dir / "plain.txt") & faReadOnly, 0);
    if (::geteuid() != 0) { // root may write anything
        EXPECT_TRUE(FileIsReadOnly(Dir / "plain.txt"));
    }
}

TEST(ByteFile, WriteAndReadByteByByte) {
    TempDir Dir;
    AnsiString Name = Dir / "pattern.ptrn";
    TByteFile F;
    AssignFile(F, Name);
    Rewrite(F);
    for (int I = 0; I < 302; ++I)
        Write(F, static_cast<Byte>(I));
    EXPECT_EQ(FileSize(F), 302);
    CloseFile(F);
    EXPECT_FALSE(F.GetIsOpen());

    Reset(F);
    std::vector<Byte> Back;
    while (!Eof(F)) {
        Byte B;
        Read(F, B);
        Back.push_back(B);
    }
    ASSERT_EQ(Back.size(), 302u);
    EXPECT_EQ(Back[301], static_cast<Byte>(301));
    Seek(F, 300);
    EXPECT_EQ(FilePos(F), 300);
    Byte Two[2];
    BlockRead(F, Two, 2);
    EXPECT_EQ(Two[0], static_cast<Byte>(300));
    Integer Done = -1;
    BlockRead(F, Two, 2, &Done);
    EXPECT_EQ(Done, 0);
    CloseFile(F);

    Rewrite(F); // create or replace: the old content goes
    Write(F, 7);
    CloseFile(F);
    EXPECT_EQ(LoadFileText(Name), std::string(1, '\7'));
}

TEST(ByteFile, ErrorsAreInOutErrors) {
    TempDir Dir;
    struct Case {
        const char* What;
        std::function<void()> Action;
        Integer Code;
        AnsiString Text;
    };
    TByteFile F;
    const std::vector<Case> Cases = {
        {"missing file",
         [&] {
             AssignFile(F, Dir / "none.mode");
             Reset(F);
         },
         2, "File not found"},
        {"missing directory",
         [&] {
             AssignFile(F, Dir / "nodir\\x.mode");
             Rewrite(F);
         },
         3, "Invalid filename"},
        {"a directory",
         [&] {
             AssignFile(F, Dir.Path());
             Reset(F);
         },
         5, "File access denied"},
        {"reading past the end",
         [&] {
             AssignFile(F, Dir / "one.bin");
             Rewrite(F);
             Write(F, 1);
             Seek(F, 1);
             Byte B;
             Read(F, B);
         },
         100, "Read beyond end of file"},
        {"not open",
         [&] {
             TByteFile G;
             Byte B;
             Read(G, B);
         },
         103, "I/O error 103"},
        {"read-only mode",
         [&] {
             AssignFile(F, Dir / "one.bin");
             struct Restore {
                 Integer Old = FileMode;
                 ~Restore() { FileMode = Old; }
             } Keep;
             FileMode = 0;
             Reset(F);
             Write(F, 2);
         },
         105, "I/O error 105"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        try {
            C.Action();
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& E) {
            EXPECT_EQ(E.ErrorCode, C.Code);
            EXPECT_EQ(E.GetMessage(), C.Text);
        }
    }
}

TEST(Files, Handles) {
    TempDir Dir;
    AnsiString Name = Dir / "handle.bin";
    Integer H = FileCreate(Name);
    ASSERT_GE(H, 0);
    EXPECT_EQ(FileWrite(H, "abcdef", 6), 6);
    EXPECT_EQ(FileSeek(H, 2, 0), 2);
    char Buf[8] = {};
    EXPECT_EQ(FileRead(H, Buf, 8), 4);
    EXPECT_EQ(std::string(Buf, 4), "cdef");
    EXPECT_EQ(FileSeek(H, -1, 2), 5);
    EXPECT_EQ(FileSeek(H, -2, 1), 3);
    // FileCreate holds the file exclusively.
    errno = 0;
    EXPECT_EQ(FileOpen(Name, fmOpenRead | fmShareDenyNone), -1);
    EXPECT_EQ(errno, EBUSY);
    FileClose(H);

    struct Case {
        AnsiString Name;
        LongWord Mode;
        int Errno;
    };
    const std::vector<Case> Cases = {
        {Dir / "none.bin", fmOpenRead, ENOENT},
        {Dir.Path(), fmOpenRead, EISDIR},
        {"", fmOpenRead, ENOENT},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        errno = 0;
        EXPECT_EQ(FileOpen(C.Name, C.Mode), -1);
        EXPECT_EQ(errno, C.Errno);
    }
    Integer R = FileOpen(Name, fmOpenRead | fmShareDenyWrite);
    ASSERT_GE(R, 0);
    Integer R2 = FileOpen(Name, fmOpenRead | fmShareDenyWrite);
    EXPECT_GE(R2, 0);
    EXPECT_EQ(FileOpen(Name, fmOpenWrite | fmShareDenyNone), -1);
    EXPECT_EQ(FileWrite(R, "x", 1), -1); // opened for reading only
    FileClose(R2);
    FileClose(R);
}
