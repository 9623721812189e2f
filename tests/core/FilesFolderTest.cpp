// A program in a folder the user cannot write (a packaged install, a mounted
// medium): its files are kept in the user's data folder, which the first
// start there fills with copies of the tables beside the program, whole or
// not at all, and tells the user about once; the program stays there; with
// nowhere to write the start says so once; a table that reads well is never
// called damaged; and a close that cannot write says once what was not
// saved, and ends. One copy of the program at a time works on one folder.
//
// The tests run as root, whom permissions do not stop: the window runs on a
// thread without the capabilities that pass over them, in folders and on
// files without write permission.
#include "core/FilesFolder.h"

#include "ChildWait.h"
#include "CoreTestSupport.h"
#include "MainWindowTestSupport.h"
#include "OutsideTool.h"
#include "controls/JvImageButton.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/Field.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "storage/dbf/Dbf.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

void ResetWindowSystem();

namespace {

namespace fs = std::filesystem;

void SetMode(const std::string& Path, mode_t Mode) {
    ASSERT_EQ(0, ::chmod(Path.c_str(), Mode)) << Path;
}

void AddPreference(TfrmMain* Form, const char* Name) {
    TkbmMemTable* M = Form->GetTables()->Mirror(TStoredTable::Preferences);
    M->Append();
    M->FieldByName("ID")->SetAsString(Name);
    M->Post();
}

std::vector<AnsiString> Preferences(TfrmMain* Form) {
    std::vector<AnsiString> Names;
    TkbmMemTable* M = Form->GetTables()->Mirror(TStoredTable::Preferences);
    for (M->First(); !M->GetEof(); M->Next())
        Names.push_back(M->FieldByName("ID")->GetAsString());
    return Names;
}

class FilesFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TFileRightsDropped::Works()) GTEST_SKIP() << "needs root, to drop the rights over files";
        InitHeadlessHid();
        InitApplication();
        if (const char* Old = std::getenv("XDG_DATA_HOME")) PreviousXdg = Old;
        SetMode(Program.OS(), 0755);
        SetMode(Home.OS(), 0755);
        ::setenv("XDG_DATA_HOME", Home.OS().c_str(), 1);
    }
    void TearDown() override {
        if (PreviousXdg)
            ::setenv("XDG_DATA_HOME", PreviousXdg->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
    }

    // A run of the window in the program's folder, held to the permissions;
    // Body sees the window; the boxes of the start and of the close are kept.
    void Run(const std::function<void(TfrmMain*)>& Body, std::vector<AnsiString>& Boxes) {
        RunIn(Program, Body, Boxes);
    }
    void RunIn(const TCoreTempDir& Own, const std::function<void(TfrmMain*)>& Body,
               std::vector<AnsiString>& Boxes) {
        TProgramDirectoryScope Scope(Own.Path());
        TToldBoxes Shown;
        {
            TFileRightsDropped Drop;
            auto* Form = new TfrmMain(nullptr);
            Form->AfterConstruction();
            BoxesAtStart = Shown.Texts.size();
            Body(Form);
            // The close ends, whatever it could not write.
            EXPECT_NO_THROW(Form->Close());
            Form->Free();
        }
        Boxes = Shown.Texts;
    }
    // Tables with one named preference copy (and Patterns patterns, each
    // with its cells and a long description), written by an ordinary run,
    // then the folder and its files made read-only.
    void FillProgramFolder(int Patterns = 0) { FillFolder(Program, Patterns); }
    void FillFolder(const TCoreTempDir& Own, int Patterns = 0) {
        TProgramDirectoryScope Scope(Own.Path());
        auto* Form = new TfrmMain(nullptr);
        Form->AfterConstruction();
        AddPreference(Form, "beside the program");
        TkbmMemTable* P = Form->GetTables()->Mirror(TStoredTable::Patterns);
        for (int K = 0; K < Patterns; ++K) {
            P->Append();
            P->FieldByName("NAME")->SetAsString("Pattern " + IntToStr(K));
            P->FieldByName("DESCRIPT")->SetAsString(AnsiString(600, static_cast<char>('a' + K % 26)));
            P->FieldByName("PATTERN")->SetAsString(AnsiString(1750, K % 2 != 0 ? '1' : '0'));
            P->Post();
        }
        Form->Close();
        Form->Free();
        // Only what this start writes is seen.
        fs::remove(fs::path(Own.OS()) / "Keldro.log");
        for (const auto& E : fs::directory_iterator(Own.OS()))
            SetMode(E.path().string(), 0444);
        SetMode(Own.OS(), 0555);
    }
    // The folder and its files writable again.
    static void MakeWritable(const TCoreTempDir& Own) {
        SetMode(Own.OS(), 0755);
        for (const auto& E : fs::directory_iterator(Own.OS()))
            SetMode(E.path().string(), 0644);
    }
    std::string UserFolder() const { return Home.OS() + "/keldro"; }
    bool InProgramFolder(const char* Name) const { return fs::exists(fs::path(Program.OS()) / Name); }

    // Every file the copy takes, as it lies beside the program.
    std::map<std::string, std::optional<std::string>> ProgramFiles() const;
    // Whether the user's data folder is missing, or holds every file of
    // the program's folder as it is there.
    ::testing::AssertionResult WholeCopyOrNone() const;
    // The program's own start, as its entry makes it without a display, in
    // a child held to the permissions; Child runs first there. The child's
    // wait status. The child's message boxes are kept in ToldFile(), each
    // ended by a line "<end>".
    int StartInChild(const std::function<void()>& Child);
    std::string ToldFile() const { return Home.OS() + "/told"; }

    TCoreTempDir Program, Home;
    std::optional<std::string> PreviousXdg;
    std::size_t BoxesAtStart = 0;
};

// A file's bytes; none when it is missing.
std::optional<std::string> Bytes(const fs::path& File) {
    std::ifstream In(File, std::ios::binary);
    if (!In) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(In), {});
}

bool Has(const AnsiString& Text, const AnsiString& Part) {
    return Text.find(Part) != AnsiString::npos;
}

std::map<std::string, std::optional<std::string>> FilesFolderTest::ProgramFiles() const {
    std::map<std::string, std::optional<std::string>> Files;
    for (const auto& E : fs::directory_iterator(Program.OS()))
        Files[E.path().filename().string()] = Bytes(E.path());
    return Files;
}

::testing::AssertionResult FilesFolderTest::WholeCopyOrNone() const {
    if (!fs::exists(UserFolder())) return ::testing::AssertionSuccess() << "none";
    for (const auto& [Name, Content] : ProgramFiles())
        if (Bytes(fs::path(UserFolder()) / Name) != Content)
            return ::testing::AssertionFailure() << Name << " is not copied whole";
    return ::testing::AssertionSuccess() << "whole";
}

int FilesFolderTest::StartInChild(const std::function<void()>& Child) {
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        // The child never returns into the test runner.
        int Code = 99;
        try {
            TFileRightsDropped Drop;
            InitHeadlessHid();
            TNoDisplayScope NoDisplay;
            TProgramDirectoryScope Scope(Program.Path());
            const std::string Told = ToldFile();
            SetDialogResponder([Told](const TDialogRequest& R, TDialogAnswer& A) {
                std::ofstream(Told, std::ios::binary | std::ios::app) << R.Text << "\n<end>\n";
                A.Result = IDOK;
                return true;
            });
            Child();
            RunKeldro();
            Code = 0;
        } catch (...) {
        }
        ::_exit(Code);
    }
    int Status = -1;
    if (Pid > 0) ::waitpid(Pid, &Status, 0);
    return Status;
}

} // namespace

// The first start in a folder it cannot write makes the user's data folder
// from copies of the tables, says so once, and works and saves there; the
// next start works there without a word.
TEST_F(FilesFolderTest, AProgramFolderItCannotWriteMovesItsFilesToTheUserDataFolderOnce) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    std::vector<AnsiString> Boxes;
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
            AddPreference(Form, "in the user folder");
        },
        Boxes);
    ASSERT_EQ(1u, Boxes.size()) << "told once, at the start";
    EXPECT_TRUE(Has(Boxes[0], "cannot be written, so Keldro keeps its tables, settings and log in " +
                                  ShownPath(PathFromOS(UserFolder()))))
        << Boxes[0];
    EXPECT_FALSE(Has(Boxes[0], "damaged")) << Boxes[0];
    EXPECT_FALSE(InProgramFolder("Keldro.log"));

    // What the close wrote, as an outside reader sees it.
    std::string Out;
    const int Status = RunSystemPython(
        "import sys, os, dbfread\n"
        "d = sys.argv[1]\n"
        "print([r['ID'] for r in dbfread.DBF(os.path.join(d, 'prefer.dbf'), load=True).records])\n"
        "print(os.path.exists(os.path.join(d, 'Keldro.log')), os.path.exists(os.path.join(d, "
        "'Keldro.ini')))\n",
        {UserFolder()}, Out);
    if (Status != 0 && Out.find("No module named 'dbfread'") != std::string::npos)
        OUTSIDE_TOOL_MISSING() << Out;
    EXPECT_EQ("['beside the program', 'in the user folder']\nTrue True\n", Out);

    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ((std::vector<AnsiString>{"beside the program", "in the user folder"}),
                      Preferences(Form));
        },
        Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

// A start that changes nothing rewrites no table, so the user's data folder
// holds each table file of the program's folder exactly as the copy made it:
// a file left out of the copy (a memo file) would leave its table unreadable.
TEST_F(FilesFolderTest, TheUserDataFolderStartsWithEveryTableFileBesideTheProgram) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    std::vector<AnsiString> Boxes;
    Run([](TfrmMain*) {}, Boxes);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_FALSE(Has(Boxes[0], "could not be copied")) << Boxes[0];
    int Tables = 0;
    for (const auto& E : fs::directory_iterator(Program.OS())) {
        const std::string Name = E.path().filename().string();
        if (E.path().extension() != ".dbf" && E.path().extension() != ".dbt") continue;
        ++Tables;
        EXPECT_EQ(Bytes(E.path()), Bytes(fs::path(UserFolder()) / Name)) << Name;
    }
    EXPECT_EQ(10, Tables) << "five tables, each with its memo file";
}

// Neither the program's folder nor the user's data folder can be written
// (the data folder's parent is read-only, or a file; a data folder made
// earlier is read-only): the start says so once, the tables beside the
// program are read (not called damaged), and the close ends without a box.
TEST_F(FilesFolderTest, NowhereToWriteIsToldOnceAtTheStartAndWhatItCostAtTheClose) {
    struct TCase {
        const char* What;
        bool XdgIsAFile;
        bool DataFolderMade; // by an earlier start, read-only now
    };
    for (const TCase& C :
         {TCase{"the data home is read-only", false, false}, TCase{"XDG_DATA_HOME is a file", true, false},
          TCase{"the data folder is read-only", false, true}}) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Own;
        ASSERT_NO_FATAL_FAILURE(FillFolder(Own));
        TCoreTempDir Data;
        std::string DataFolder = Data.OS() + "/keldro";
        if (C.XdgIsAFile) {
            std::ofstream(Data.OS() + "/home", std::ios::binary) << "not a folder";
            ::setenv("XDG_DATA_HOME", (Data.OS() + "/home").c_str(), 1);
            DataFolder = Data.OS() + "/home/keldro";
        } else {
            ::setenv("XDG_DATA_HOME", Data.OS().c_str(), 1);
            if (C.DataFolderMade) {
                fs::create_directory(DataFolder);
                std::ofstream(DataFolder + "/Keldro.ini", std::ios::binary) << "[frmMain]\r\nsound=0\r\n";
                SetMode(DataFolder, 0555);
            } else {
                SetMode(Data.OS(), 0555);
            }
        }
        std::vector<AnsiString> Boxes;
        RunIn(
            Own,
            [&](TfrmMain* Form) {
                EXPECT_EQ(ExcludeTrailingPathDelimiter(Own.Path()), Form->GetProgramDirectory());
                EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
                AddPreference(Form, "lost");
            },
            Boxes);
        EXPECT_EQ(1u, BoxesAtStart) << "told at the start";
        // The close names what this run changed and could not save, and
        // nothing else.
        ASSERT_EQ(2u, Boxes.size());
        EXPECT_EQ("Keldro could not save everything in " +
                      ShownPath(ExcludeTrailingPathDelimiter(Own.Path())) +
                      ":\n\nprefer.dbf (it cannot be written)\n\nWhat these held before this run is kept; "
                      "the changes of this run are lost.",
                  Boxes[1]);
        const AnsiString& Text = Boxes[0];
        EXPECT_TRUE(Has(Text, "Keldro's folder " + ShownPath(ExcludeTrailingPathDelimiter(Own.Path())) +
                                  " cannot be written, and neither can " + ShownPath(PathFromOS(DataFolder))))
            << Text;
        EXPECT_TRUE(Has(Text, "saves nothing: what you change in this run is lost when Keldro closes"))
            << Text;
        EXPECT_FALSE(Has(Text, "damaged")) << Text;
        EXPECT_EQ(C.DataFolderMade, fs::exists(DataFolder));
        EXPECT_FALSE(fs::exists(DataFolder + "/Keldro.log"));
        EXPECT_FALSE(fs::exists(fs::path(Own.OS()) / "Keldro.log"));
        SetMode(Data.OS(), 0755);
        if (C.DataFolderMade) SetMode(DataFolder, 0755);
        SetMode(Own.OS(), 0755);
    }
}

// XDG_DATA_HOME holds a relative path: it is ignored, as if unset, and the
// data folder is the one under HOME.
TEST_F(FilesFolderTest, ARelativeXdgDataHomeIsIgnored) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    TCoreTempDir OwnHome, Current;
    const std::optional<std::string> PreviousHome =
        std::getenv("HOME") != nullptr ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    const fs::path PreviousCurrent = fs::current_path();
    fs::current_path(Current.OS());
    ::setenv("XDG_DATA_HOME", "data", 1);
    ::setenv("HOME", OwnHome.OS().c_str(), 1);
    std::vector<AnsiString> Boxes;
    AnsiString Directory;
    Run([&](TfrmMain* Form) { Directory = Form->GetProgramDirectory(); }, Boxes);
    fs::current_path(PreviousCurrent);
    if (PreviousHome)
        ::setenv("HOME", PreviousHome->c_str(), 1);
    else
        ::unsetenv("HOME");
    EXPECT_EQ(PathFromOS(OwnHome.OS() + "/.local/share/keldro"), Directory);
    EXPECT_TRUE(fs::exists(OwnHome.OS() + "/.local/share/keldro/prefer.dbf"));
    EXPECT_TRUE(fs::is_empty(Current.OS())) << "nothing made under the current folder";
}

// Once the files moved to the user's data folder the program stays there,
// also when its own folder can be written again (a data folder that does
// not yet name the folder it came from is named so by a start that uses
// it); a program in another folder keeps its own files.
TEST_F(FilesFolderTest, OnceMovedTheProgramStaysInTheUserDataFolder) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    std::vector<AnsiString> Boxes;
    Run([&](TfrmMain* Form) { AddPreference(Form, "in the user folder"); }, Boxes);
    ASSERT_EQ(1u, Boxes.size());
    ASSERT_TRUE(fs::remove(UserFolder() + "/Keldro.origin"));
    Run([](TfrmMain*) {}, Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    SetMode(Program.OS(), 0755);
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ((std::vector<AnsiString>{"beside the program", "in the user folder"}),
                      Preferences(Form));
        },
        Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    EXPECT_FALSE(InProgramFolder("Keldro.log"));

    TCoreTempDir Other;
    RunIn(
        Other,
        [&](TfrmMain* Form) {
            EXPECT_EQ(ExcludeTrailingPathDelimiter(Other.Path()), Form->GetProgramDirectory());
            EXPECT_TRUE(Preferences(Form).empty());
        },
        Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

// A data folder an older Keldro made (it names no program folder) after it
// told the user it keeps its files there from now on, met first when the
// program's folder can be written again: the program works there and says
// once which files it opened and which it leaves; later starts work there
// without a word. A folder of that name holding none of the program's
// files is nobody's and is not taken.
TEST_F(FilesFolderTest, ADataFolderOfAnOlderVersionIsKeptAndTheUserToldWhichFilesAreOpen) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    std::vector<AnsiString> Boxes;
    Run([&](TfrmMain* Form) { AddPreference(Form, "in the user folder"); }, Boxes);
    ASSERT_EQ(1u, Boxes.size());
    ASSERT_TRUE(fs::remove(UserFolder() + "/Keldro.origin"));
    SetMode(Program.OS(), 0755);
    const std::vector<std::string> Both = {"beside the program", "in the user folder"};
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ(std::vector<AnsiString>(Both.begin(), Both.end()), Preferences(Form));
        },
        Boxes);
    ASSERT_EQ(1u, Boxes.size()) << "told once, at the start";
    EXPECT_EQ("Keldro keeps its tables, settings and log in " + ShownPath(PathFromOS(UserFolder())) +
                  ", where an earlier version of Keldro moved them, and works there from now on. The "
                  "files in its own folder " +
                  ShownPath(ExcludeTrailingPathDelimiter(Program.Path())) +
                  " are left as they are and are not opened.",
              Boxes[0]);
    EXPECT_FALSE(InProgramFolder("Keldro.log"));
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ(std::vector<AnsiString>(Both.begin(), Both.end()), Preferences(Form));
        },
        Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();

    // Nothing of the program's in it: the files beside the program are used.
    TCoreTempDir Own, Data;
    ::setenv("XDG_DATA_HOME", Data.OS().c_str(), 1);
    fs::create_directory(Data.OS() + "/keldro");
    std::ofstream(Data.OS() + "/keldro/notes.txt", std::ios::binary) << "not Keldro's";
    RunIn(
        Own,
        [&](TfrmMain* Form) {
            EXPECT_EQ(ExcludeTrailingPathDelimiter(Own.Path()), Form->GetProgramDirectory());
        },
        Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    EXPECT_FALSE(fs::exists(Data.OS() + "/keldro/Keldro.origin"));
    EXPECT_TRUE(fs::exists(fs::path(Own.OS()) / "prefer.dbf"));
}

// The program's own start killed (SIGKILL) at every step of its copy into
// the user's data folder: after each kill the data folder is missing or
// whole, never cut, and the next start makes the copy again or finishes it,
// works on whole tables and tells the move once, also when the start that
// put the copy in place was killed before it could tell it. Into a data
// folder holding files of its own (settings and notes, no tables) the copy
// is moved file by file: killed at each of those steps, no table there is
// cut (each is missing or whole), the folder's own files stay as they were,
// and the next start finishes the move. Each kill is a whole start of its
// own, so the steps are run in shares, each a test of its own that the
// sharded test program spreads: a share takes every sixth step of one
// folder's copy, until the step at which the start runs through.
namespace {
constexpr int KilledCopyShares = 6;
class FilesFolderKilledCopyTest : public FilesFolderTest,
                                  public ::testing::WithParamInterface<std::tuple<bool, int>> {};
} // namespace

TEST_P(FilesFolderKilledCopyTest, TheCopyIsWholeAndToldWhereverTheStartIsKilled) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder(60));
    ASSERT_GT(fs::file_size(fs::path(Program.OS()) / "patterns.dbt"), 2u * 64 * 1024)
        << "the copy of the memo file takes several blocks";
    const std::map<std::string, std::string> Own = {{"Keldro.ini", "[frmMain]\r\nsound=0\r\n"},
                                                    {"notes.txt", "not Keldro's"}};
    const std::string Staging = UserFolder() + ".copying";
    const auto NoneCut = [&](bool Holds) -> ::testing::AssertionResult {
        if (!Holds) return WholeCopyOrNone();
        for (const auto& [Name, Content] : ProgramFiles()) {
            if (Name == "Keldro.ini") continue;
            const std::optional<std::string> There = Bytes(fs::path(UserFolder()) / Name);
            if (There && There != Content) return ::testing::AssertionFailure() << Name << " is cut";
        }
        for (const auto& [Name, Content] : Own)
            if (Bytes(fs::path(UserFolder()) / Name) != Content)
                return ::testing::AssertionFailure() << "the folder's own " << Name << " changed";
        return ::testing::AssertionSuccess();
    };
    const bool Holds = std::get<0>(GetParam());
    const int Share = std::get<1>(GetParam());
    {
        SCOPED_TRACE(Holds ? "a data folder holding files of its own" : "no data folder");
        const auto Reset = [&] {
            fs::remove_all(UserFolder());
            fs::remove_all(Staging);
            if (!Holds) return;
            fs::create_directory(UserFolder());
            for (const auto& [Name, Content] : Own)
                std::ofstream(fs::path(UserFolder()) / Name, std::ios::binary) << Content;
        };
        Reset();
        // The steps counted: every one of the copy; into a folder holding
        // files those once the copy is complete (its origin written), the
        // copy itself being the same.
        const std::string Complete = Staging + "/Keldro.origin";
        // One byte for each step a start counted: the start that runs
        // through tells how many steps the copy has.
        const std::string Counted = Home.OS() + "/steps";
        int Killed = 0;
        for (int Step = 1 + Share;; Step += KilledCopyShares) {
            SCOPED_TRACE("killed at step " + std::to_string(Step));
            fs::remove(ToldFile());
            fs::remove(Counted);
            const int Status = StartInChild([Step, Holds, Complete, Counted] {
                SetFilesCopyStep([Step, Holds, Complete, Counted, Count = 0]() mutable {
                    if (Holds && Count == 0 && !fs::exists(Complete)) return;
                    std::ofstream(Counted, std::ios::binary | std::ios::app) << '.';
                    if (++Count == Step) ::raise(SIGKILL);
                });
            });
            if (WIFEXITED(Status)) {
                // Past the last step: the start copied and told.
                ASSERT_EQ(0, WEXITSTATUS(Status));
                const int Steps = static_cast<int>(Bytes(Counted).value_or("").size());
                EXPECT_LT(Steps, Step) << "the start ran through a step it was to be killed at";
                EXPECT_GE(Steps, Step - KilledCopyShares) << "a step of the copy was not reached";
                // Without a data folder: every block, every file, the steps
                // before and after the folder is put in place. Into one
                // holding files: the step before, each file moved in, and
                // the origin.
                EXPECT_GT(Steps, Holds ? 10 : 15);
                const std::optional<std::string> Told = Bytes(ToldFile());
                ASSERT_TRUE(Told.has_value());
                EXPECT_NE(std::string::npos, Told->find(" from now on.")) << *Told;
                EXPECT_EQ(Told->find("<end>"), Told->rfind("<end>")) << "one box: " << *Told;
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << Status;
            ++Killed;
            ASSERT_TRUE(NoneCut(Holds));
            EXPECT_FALSE(fs::exists(ToldFile())) << "told before the copy was in place";
            // A copy cut short is made again by the next start, as the next
            // step's shows; one complete or in place is finished and told.
            if (!fs::exists(Complete) && !fs::exists(UserFolder() + "/Keldro.origin")) continue;
            std::vector<AnsiString> Boxes;
            Run(
                [&](TfrmMain* Form) {
                    EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
                    EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
                    EXPECT_EQ(60, Form->GetTables()->Mirror(TStoredTable::Patterns)->GetRecordCount());
                    if (Holds) {
                        EXPECT_FALSE(Form->GetSoundOn()) << "the data folder's own settings";
                    }
                },
                Boxes);
            ASSERT_EQ(1u, Boxes.size());
            EXPECT_TRUE(Has(Boxes[0], "cannot be written, so Keldro keeps its tables, settings and log in " +
                                          ShownPath(PathFromOS(UserFolder())) + " from now on."))
                << Boxes[0];
            EXPECT_FALSE(fs::exists(Staging));
            if (Holds) {
                EXPECT_EQ(Own.at("notes.txt"), Bytes(fs::path(UserFolder()) / "notes.txt"));
            }
            Reset();
        }
        EXPECT_GT(Killed, 0);
        std::printf("The start was killed at %d steps of the copy\n", Killed);
        std::vector<AnsiString> Boxes;
        Run(
            [&](TfrmMain* Form) {
                EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
                EXPECT_EQ(60, Form->GetTables()->Mirror(TStoredTable::Patterns)->GetRecordCount());
            },
            Boxes);
        EXPECT_TRUE(Boxes.empty()) << Boxes.front();
        EXPECT_FALSE(fs::exists(Staging));
        for (const auto& [Name, Content] : ProgramFiles())
            if (fs::path(Name).extension() == ".dbf" || fs::path(Name).extension() == ".dbt") {
                EXPECT_EQ(Content, Bytes(fs::path(UserFolder()) / Name)) << Name;
            }
        Reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, FilesFolderKilledCopyTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Range(0, KilledCopyShares)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& Info) {
                             return std::string(std::get<0>(Info.param) ? "HoldingFilesOfItsOwn" : "None") +
                                    "_Share" + std::to_string(std::get<1>(Info.param));
                         });

// A data folder that fills up during the copy (a file size limit makes the
// writes fall short): nothing is copied, the user is told why at the start,
// the program reads the files beside it and saves nothing; the next start
// with room copies them whole.
TEST_F(FilesFolderTest, ACopyThatRunsOutOfRoomIsToldAndLeavesNothing) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder(60));
    const std::string Told = ToldFile();
    const int Status = StartInChild([] {
        // Writes past the limit fall short, then fail (the signal that
        // would end the program instead is ignored).
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit Limit{96 * 1024, 96 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &Limit);
    });
    ASSERT_TRUE(WIFEXITED(Status)) << Status;
    EXPECT_FALSE(fs::exists(UserFolder()));
    EXPECT_FALSE(fs::exists(UserFolder() + ".copying"));
    const std::optional<std::string> Text = Bytes(Told);
    ASSERT_TRUE(Text.has_value()) << "nothing told";
    EXPECT_NE(std::string::npos, Text->find(" cannot be written, and its files could not be copied to "))
        << *Text;
    EXPECT_NE(std::string::npos, Text->find("File too large")) << *Text;
    EXPECT_NE(std::string::npos, Text->find("Nothing was copied")) << *Text;
    EXPECT_EQ(Text->find("<end>"), Text->rfind("<end>")) << "one box: " << *Text;
    fs::remove(Told);

    std::vector<AnsiString> Boxes;
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ(60, Form->GetTables()->Mirror(TStoredTable::Patterns)->GetRecordCount());
        },
        Boxes);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_TRUE(Has(Boxes[0], "from now on")) << Boxes[0];
}

// A table file of its own that cannot be written, in a folder that can: the
// table is read, not called damaged, and named as not saved at the close.
TEST_F(FilesFolderTest, AProtectedTableIsReadAndNamedAsNotSaved) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    SetMode(Program.OS(), 0755);
    std::vector<AnsiString> Boxes;
    Run([&](TfrmMain* Form) { EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form)); },
        Boxes);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_FALSE(Has(Boxes[0], "damaged")) << Boxes[0];
    EXPECT_TRUE(Has(Boxes[0], "\nprefer.dbf (it cannot be written)")) << Boxes[0];
    EXPECT_TRUE(InProgramFolder("Keldro.log")) << "a new log can be made, and is";
}

// In a program folder it cannot write, the file dialogs start in the folder
// where Keldro keeps its files, where something can be saved.
TEST_F(FilesFolderTest, TheFileDialogsStartWhereTheFilesAreKept) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    std::vector<AnsiString> Boxes, Starts;
    Run(
        [&](TfrmMain* Form) {
            TDialogResponder Told = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
                if (R.Kind != dkOpenFile && R.Kind != dkSaveFile) return false;
                Starts.push_back(R.InitialDir);
                A = TDialogAnswer(IDCANCEL);
                return true;
            });
            Form->btnUniversalSettingsExportClick(nullptr);
            Form->btnUniversalSettingsImportClick(nullptr);
            SetDialogResponder(std::move(Told));
        },
        Boxes);
    EXPECT_EQ((std::vector<AnsiString>{PathFromOS(UserFolder()), PathFromOS(UserFolder())}), Starts);
}

// A data folder that holds none of the tables (made empty by someone, or
// holding settings or files of others) is nobody's set of tables: a program
// in a folder it cannot write fills it with the copy beside what it holds
// (its own settings stay and are used) and tells the move once; a program in
// a folder it can write keeps its own files and makes nothing there.
TEST_F(FilesFolderTest, ADataFolderWithoutTablesIsFilledNotTaken) {
    struct TCase {
        const char* What;
        std::map<std::string, std::string> Holds; // what the data folder holds first
        bool OwnWritable;
    };
    const std::string Settings = "[frmMain]\r\nsound=0\r\n";
    const TCase Cases[] = {
        {"empty", {}, false},
        {"settings alone", {{"Keldro.ini", Settings}}, false},
        {"files of others", {{"notes.txt", "not Keldro's"}, {"old", "kept"}}, false},
        {"settings alone, the program's folder can be written", {{"Keldro.ini", Settings}}, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Own, Data;
        ASSERT_NO_FATAL_FAILURE(FillFolder(Own, 3));
        if (C.OwnWritable) MakeWritable(Own);
        ::setenv("XDG_DATA_HOME", Data.OS().c_str(), 1);
        const std::string Folder = Data.OS() + "/keldro";
        fs::create_directory(Folder);
        for (const auto& [Name, Text] : C.Holds)
            std::ofstream(fs::path(Folder) / Name, std::ios::binary) << Text;
        const AnsiString Expected =
            C.OwnWritable ? ExcludeTrailingPathDelimiter(Own.Path()) : PathFromOS(Folder);
        std::vector<AnsiString> Boxes;
        RunIn(
            Own,
            [&](TfrmMain* Form) {
                EXPECT_EQ(Expected, Form->GetProgramDirectory());
                EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
                EXPECT_EQ(3, Form->GetTables()->Mirror(TStoredTable::Patterns)->GetRecordCount());
                if (!C.OwnWritable && C.Holds.count("Keldro.ini") != 0) {
                    EXPECT_FALSE(Form->GetSoundOn()) << "the data folder's own settings";
                }
                AddPreference(Form, "later");
            },
            Boxes);
        if (C.OwnWritable) {
            EXPECT_TRUE(Boxes.empty()) << Boxes.front();
            EXPECT_FALSE(fs::exists(Folder + "/Keldro.origin"));
            EXPECT_FALSE(fs::exists(Folder + "/prefer.dbf"));
            EXPECT_EQ(Settings, Bytes(fs::path(Folder) / "Keldro.ini"));
        } else {
            ASSERT_EQ(1u, Boxes.size());
            EXPECT_TRUE(Has(Boxes[0], "cannot be written, so Keldro keeps its tables, settings and log in " +
                                          ShownPath(Expected) + " from now on."))
                << Boxes[0];
        }
        for (const auto& [Name, Text] : C.Holds)
            if (Name != "Keldro.ini") {
                EXPECT_EQ(Text, Bytes(fs::path(Folder) / Name)) << Name;
            }
        EXPECT_FALSE(fs::exists(Folder + ".copying"));
        // The next start works on the same set without a word.
        RunIn(
            Own,
            [&](TfrmMain* Form) {
                EXPECT_EQ(Expected, Form->GetProgramDirectory());
                EXPECT_EQ((std::vector<AnsiString>{"beside the program", "later"}), Preferences(Form));
            },
            Boxes);
        EXPECT_TRUE(Boxes.empty()) << Boxes.front();
        MakeWritable(Own);
    }
}

// A data folder holding no table, only what looks like part of one (a memo
// alone, the mark of a save alone, the new table of a save that never wrote
// its mark, an empty file or a folder at a table's names), or names of
// tables that are no files (a link that leads nowhere, a FIFO): it is
// nobody's set of tables, so a program in a folder it cannot write fills it
// with the copy and tells the move once. What stands at a table's names
// without being that table (the memo alone, the empty file, the folder)
// goes aside as "patterns.stray.dbt" or "patterns.stray.dbf", told with the
// move, and the copy's files take their places; what stands at a name that
// is no file is replaced by the copy, never written through nor waited on.
TEST_F(FilesFolderTest, PartsOfTablesAndNamesThatAreNoFilesMakeNoSetOfTables) {
    enum class TKind { MemoAlone, MarkAlone, NewTableAlone, EmptyTable, MemoFolder, LinkToNothing, Fifo };
    for (const TKind Kind : {TKind::MemoAlone, TKind::MarkAlone, TKind::NewTableAlone, TKind::EmptyTable,
                             TKind::MemoFolder, TKind::LinkToNothing, TKind::Fifo}) {
        SCOPED_TRACE(Kind == TKind::MemoAlone       ? "a memo alone"
                     : Kind == TKind::MarkAlone     ? "a save's mark alone"
                     : Kind == TKind::NewTableAlone ? "a save's new table without its mark"
                     : Kind == TKind::EmptyTable    ? "an empty file at the table's name"
                     : Kind == TKind::MemoFolder    ? "a folder at the memo's name"
                     : Kind == TKind::LinkToNothing ? "a link that leads nowhere"
                                                    : "a FIFO");
        TCoreTempDir Own, Data, Elsewhere;
        ASSERT_NO_FATAL_FAILURE(FillFolder(Own, 3));
        ::setenv("XDG_DATA_HOME", Data.OS().c_str(), 1);
        const std::string Folder = Data.OS() + "/keldro", Nowhere = Elsewhere.OS() + "/patterns.dbf";
        fs::create_directory(Folder);
        switch (Kind) {
        case TKind::MemoAlone:
            std::ofstream(Folder + "/patterns.dbt", std::ios::binary) << "a stray memo";
            break;
        case TKind::MarkAlone:
            std::ofstream(Folder + "/patterns.commit", std::ios::binary);
            break;
        case TKind::NewTableAlone:
            // A whole table, as a save writes it before its mark: without the
            // mark the save never happened.
            fs::copy_file(fs::path(Own.OS()) / "patterns.dbf", Folder + "/patterns.new.dbf");
            break;
        case TKind::EmptyTable:
            std::ofstream(Folder + "/patterns.dbf", std::ios::binary);
            break;
        case TKind::MemoFolder:
            fs::create_directory(Folder + "/patterns.dbt");
            std::ofstream(Folder + "/patterns.dbt/notes.txt", std::ios::binary) << "someone's notes";
            break;
        case TKind::LinkToNothing:
            fs::create_symlink(Nowhere, Folder + "/patterns.dbf");
            break;
        case TKind::Fifo:
            ASSERT_EQ(0, ::mkfifo((Folder + "/patterns.dbf").c_str(), 0600));
            break;
        }
        std::vector<AnsiString> Boxes;
        RunIn(
            Own,
            [&](TfrmMain* Form) {
                EXPECT_EQ(PathFromOS(Folder), Form->GetProgramDirectory());
                EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
                TkbmMemTable* P = Form->GetTables()->Mirror(TStoredTable::Patterns);
                ASSERT_EQ(3, P->GetRecordCount());
                P->First();
                EXPECT_EQ(AnsiString(600, 'a'), P->FieldByName("DESCRIPT")->GetAsString());
            },
            Boxes);
        ASSERT_EQ(1u, Boxes.size());
        EXPECT_TRUE(Has(Boxes[0], " from now on.")) << Boxes[0];
        EXPECT_FALSE(Has(Boxes[0], "damaged")) << Boxes[0];
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Folder + "/patterns.dbf")));
        EXPECT_EQ(Bytes(fs::path(Own.OS()) / "patterns.dbt"), Bytes(fs::path(Folder) / "patterns.dbt"));
        const char* const Aside = Kind == TKind::MemoAlone    ? "patterns.dbt as patterns.stray.dbt"
                                  : Kind == TKind::EmptyTable ? "patterns.dbf as patterns.stray.dbf"
                                  : Kind == TKind::MemoFolder ? "patterns.dbt as patterns.stray.dbt"
                                                              : nullptr;
        if (Aside != nullptr) {
            EXPECT_TRUE(Has(Boxes[0], "What stood there under the names of Keldro's tables was none of them "
                                      "and is kept aside: " +
                                          AnsiString(Aside) + "."))
                << Boxes[0];
        } else {
            EXPECT_FALSE(Has(Boxes[0], "kept aside")) << Boxes[0];
        }
        if (Kind == TKind::MemoAlone) {
            EXPECT_EQ("a stray memo", Bytes(fs::path(Folder) / "patterns.stray.dbt"));
        }
        if (Kind == TKind::EmptyTable) {
            EXPECT_EQ("", Bytes(fs::path(Folder) / "patterns.stray.dbf"));
        }
        if (Kind == TKind::MemoFolder) {
            EXPECT_EQ("someone's notes", Bytes(fs::path(Folder) / "patterns.stray.dbt/notes.txt"));
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(Nowhere))) << "written through the link";
        MakeWritable(Own);
    }
}

// The user's data folder holds the user's tables but cannot be written now,
// while the program's folder can: the tables are read there (not the older
// files beside the program), the start says that nothing is saved in this
// run, and nothing is saved, there or beside the program, so that no second
// set of changes is left behind for a later start to miss. With the folder
// writable again the next start works there, without a word.
TEST_F(FilesFolderTest, ADataFolderThatCannotBeWrittenNowIsReadAndNothingIsSaved) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    std::vector<AnsiString> Boxes;
    Run([&](TfrmMain* Form) { AddPreference(Form, "in the user folder"); }, Boxes);
    ASSERT_EQ(1u, Boxes.size());
    MakeWritable(Program);
    const std::map<std::string, std::optional<std::string>> Own = ProgramFiles();
    std::map<std::string, std::optional<std::string>> Theirs;
    for (const auto& E : fs::directory_iterator(UserFolder()))
        Theirs[E.path().filename().string()] = Bytes(E.path());
    SetMode(UserFolder(), 0555);
    const std::vector<AnsiString> Both = {"beside the program", "in the user folder"};
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ(Both, Preferences(Form));
            AddPreference(Form, "lost");
            // A backup made in this run.
            Form->btnBSaveAsNew->Click();
            // A size the settings would keep, were anything saved.
            Form->SetClientWidth(Form->GetClientWidth() + 40);
        },
        Boxes);
    ASSERT_EQ(2u, Boxes.size()) << "told at the start, and what it cost at the close";
    EXPECT_EQ(
        "Keldro keeps your tables, settings and log in " + ShownPath(PathFromOS(UserFolder())) +
            ", which cannot be written now.\n\nKeldro reads its tables, settings and log there, but saves "
            "nothing: what you change in this run is lost when Keldro closes.",
        Boxes[0]);
    EXPECT_EQ("Keldro could not save everything in " + ShownPath(PathFromOS(UserFolder())) +
                  ":\n\nbackup.dbf (it cannot be written)\nprefer.dbf (it cannot be written)\n\nWhat these "
                  "held before this run is kept; the changes of this run are lost.",
              Boxes[1]);
    // A run that changes nothing there is told at its start alone.
    Run([](TfrmMain*) {}, Boxes);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_TRUE(Has(Boxes[0], ", which cannot be written now.")) << Boxes[0];
    EXPECT_EQ(Own, ProgramFiles());
    std::map<std::string, std::optional<std::string>> After;
    for (const auto& E : fs::directory_iterator(UserFolder()))
        After[E.path().filename().string()] = Bytes(E.path());
    EXPECT_EQ(Theirs, After);
    SetMode(UserFolder(), 0755);
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ(Both, Preferences(Form));
        },
        Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

// A data folder that is a link to a folder the user can write, in a parent
// that cannot be written: the copy is made beside the link and moved in
// file by file; the program works there, through the link, and saves there.
TEST_F(FilesFolderTest, ADataFolderThatIsALinkIntoAReadOnlyParentIsFilled) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    TCoreTempDir Parent;
    const std::string Real = Parent.OS() + "/keldro";
    fs::create_directory(Real);
    SetMode(Parent.OS(), 0555);
    fs::create_symlink(Real, UserFolder());
    std::vector<AnsiString> Boxes;
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
            AddPreference(Form, "through the link");
        },
        Boxes);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_TRUE(Has(Boxes[0], "so Keldro keeps its tables, settings and log in " +
                                  ShownPath(PathFromOS(UserFolder())) + " from now on."))
        << Boxes[0];
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(UserFolder())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(UserFolder() + ".copying")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Real + ".copying")));
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ((std::vector<AnsiString>{"beside the program", "through the link"}), Preferences(Form));
        },
        Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    EXPECT_TRUE(fs::is_regular_file(Real + "/prefer.dbf"));
    SetMode(Parent.OS(), 0755);
}

// Names of tables in the folder the program works in that are no files: a
// link that leads nowhere (the table and its memo) is removed and the table
// made there, never through the link; a FIFO is not waited on but set aside
// as a table that cannot be read, and an empty table takes its place.
TEST_F(FilesFolderTest, TableNamesThatAreNoFilesAreNeitherWrittenThroughNorWaitedOn) {
    TCoreTempDir Own, Elsewhere;
    const std::string Nowhere = Elsewhere.OS() + "/patterns";
    fs::create_symlink(Nowhere + ".dbf", Own.OS() + "/patterns.dbf");
    fs::create_symlink(Nowhere + ".dbt", Own.OS() + "/patterns.dbt");
    ASSERT_EQ(0, ::mkfifo((Own.OS() + "/uniset.dbf").c_str(), 0600));
    std::vector<AnsiString> Boxes;
    RunIn(
        Own, [](TfrmMain* Form) { AddPreference(Form, "saved"); }, Boxes);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_TRUE(Has(Boxes[0],
                    "The table \"uniset.dbf\" is damaged and cannot be read (\"uniset.dbf\" is not a file)."))
        << Boxes[0];
    EXPECT_TRUE(Has(Boxes[0], "It is kept unchanged as \"uniset.damaged.dbf\"")) << Boxes[0];
    EXPECT_FALSE(Has(Boxes[0], "patterns")) << Boxes[0];
    for (const char* Name : {"patterns.dbf", "patterns.dbt", "uniset.dbf"})
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(Own.OS()) / Name))) << Name;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(Own.OS() + "/uniset.damaged.dbf")));
    EXPECT_TRUE(fs::is_empty(Elsewhere.OS()));
    RunIn(
        Own, [](TfrmMain* Form) { EXPECT_EQ(std::vector<AnsiString>{"saved"}, Preferences(Form)); }, Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

// The program's own start and close in Own, in a child, without a display;
// Started runs once the window is there. The child's exit status, or -1
// when it did not end in time (its start or close waits): the bound only
// keeps a broken start from holding the tests up.
int StartAndCloseInChild(const TCoreTempDir& Own, const std::string& Told,
                         const std::function<void(TfrmMain*)>& Started) {
    const pid_t Pid = ::fork();
    if (Pid == 0) {
        // The child never returns into the test runner.
        int Code = 99;
        try {
            InitHeadlessHid();
            TNoDisplayScope NoDisplay;
            TProgramDirectoryScope Scope(Own.Path());
            SetDialogResponder([Told](const TDialogRequest& R, TDialogAnswer& A) {
                std::ofstream(Told, std::ios::binary | std::ios::app) << R.Text << "\n<end>\n";
                A.Result = IDOK;
                return true;
            });
            Code = RunKeldro(Started);
        } catch (...) {
        }
        ::_exit(Code);
    }
    if (Pid < 0) return -1;
    int Status = 0;
    if (WaitForChild(Pid, std::chrono::seconds(120), &Status))
        return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, nullptr, 0);
    return -1;
}

// A "Keldro.ini" that is no settings file: a FIFO nobody writes, or a file
// far larger than any settings (sparse, 64 MB, beginning with settings). The
// start neither waits on it nor reads it: the defaults apply. The FIFO is
// replaced by a settings file of the program's own at the start; the large
// file is left as it was, which the start says (it is too large), and the
// close says again.
TEST_F(FilesFolderTest, ASettingsFileThatIsNoSettingsFileIsNeitherWaitedOnNorRead) {
    for (const bool Fifo : {true, false}) {
        SCOPED_TRACE(Fifo ? "a FIFO" : "a file of 64 MB");
        TCoreTempDir Own;
        const std::string Ini = Own.OS() + "/Keldro.ini", Told = Own.OS() + "/told",
                          Width = Own.OS() + "/width";
        const std::string Settings = "[frmMain]\r\nClientWidth=1000\r\nsound=0\r\n";
        if (Fifo) {
            ASSERT_EQ(0, ::mkfifo(Ini.c_str(), 0600));
        } else {
            std::ofstream(Ini, std::ios::binary) << Settings;
            ASSERT_EQ(0, ::truncate(Ini.c_str(), 64 << 20));
        }
        const int Status = StartAndCloseInChild(
            Own, Told, [Width](TfrmMain* Form) { std::ofstream(Width) << Form->GetClientWidth(); });
        EXPECT_EQ(1, Status) << "-1: the start or the close waited";
        EXPECT_EQ("800", Bytes(Width));
        const std::string Boxes = Bytes(Told).value_or("");
        if (Fifo) {
            EXPECT_EQ("", Boxes);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Ini)));
            EXPECT_NE(std::string::npos, Bytes(Ini).value_or("").find("ClientWidth=800")) << *Bytes(Ini);
        } else {
            // Said at the start, and at the close, which leaves it as it was.
            const std::string TooLarge =
                "Keldro.ini is too large (67108864 bytes; Keldro reads settings of at most 4194304)";
            const std::size_t Start = Boxes.find(TooLarge + ": Keldro starts with its default settings and "
                                                            "leaves the file as it was.\n<end>\n");
            EXPECT_NE(std::string::npos, Start) << Boxes;
            EXPECT_NE(
                std::string::npos,
                Boxes.find("\nKeldro.ini (it is too large (67108864 bytes; Keldro reads settings of at most "
                           "4194304), and is left as it was)\n",
                           Start == std::string::npos ? 0 : Start + 1))
                << Boxes;
            EXPECT_EQ(std::string::npos, Boxes.find("Unable to write")) << Boxes;
            EXPECT_EQ(std::uintmax_t{64} << 20, fs::file_size(Ini));
            std::ifstream In(Ini, std::ios::binary);
            std::string Head(Settings.size(), '\0');
            In.read(Head.data(), static_cast<std::streamsize>(Head.size()));
            EXPECT_EQ(Settings, Head);
        }
        EXPECT_TRUE(fs::exists(Own.OS() + "/prefer.dbf"));
    }
}

// A file beside the program that cannot be read is left out of the copy and
// named when the move is told. A start killed once the copy is in place,
// before it could tell the move, leaves the telling to the next start, which
// names the file too; after that no start tells it again.
TEST_F(FilesFolderTest, AFileThatCannotBeReadIsNamedWhenTheMoveIsTold) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    SetMode(Program.OS() + "/modes.dbf", 0);
    const std::string Folder = UserFolder();
    const int Status = StartInChild([Folder] {
        SetFilesCopyStep([Folder] {
            if (fs::exists(Folder)) ::raise(SIGKILL);
        });
    });
    ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) << Status;
    EXPECT_FALSE(fs::exists(ToldFile())) << "killed before it told";
    EXPECT_TRUE(fs::exists(Folder + "/prefer.dbf"));
    EXPECT_FALSE(fs::exists(Folder + "/modes.dbf"));
    std::vector<AnsiString> Boxes;
    Run([&](TfrmMain* Form) { EXPECT_EQ(PathFromOS(Folder), Form->GetProgramDirectory()); }, Boxes);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_TRUE(Has(Boxes[0], " from now on.")) << Boxes[0];
    EXPECT_TRUE(Has(Boxes[0], "These could not be copied and start empty: modes.dbf.")) << Boxes[0];
    Run([](TfrmMain*) {}, Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

// A data folder copied from a program folder that is no longer there (the
// program moved, or was installed anew elsewhere) is taken by a program that
// could open the files beside it instead: it says once which set is open and
// which is left, and later starts say nothing. While that folder exists the
// data folder is its program's, and another program keeps its own files.
TEST_F(FilesFolderTest, ADataFolderWhoseProgramFolderIsGoneIsTakenAndTold) {
    auto Old = std::make_unique<TCoreTempDir>();
    ASSERT_NO_FATAL_FAILURE(FillFolder(*Old));
    std::vector<AnsiString> Boxes;
    RunIn(
        *Old, [&](TfrmMain* Form) { AddPreference(Form, "in the user folder"); }, Boxes);
    ASSERT_EQ(1u, Boxes.size());
    TCoreTempDir Moved;
    ASSERT_NO_FATAL_FAILURE(FillFolder(Moved));
    MakeWritable(Moved);
    const std::optional<std::string> MovedTable = Bytes(fs::path(Moved.OS()) / "prefer.dbf");
    const AnsiString MovedPath = ExcludeTrailingPathDelimiter(Moved.Path());
    RunIn(
        Moved,
        [&](TfrmMain* Form) {
            EXPECT_EQ(MovedPath, Form->GetProgramDirectory());
            EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
        },
        Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();

    const AnsiString OldPath = ExcludeTrailingPathDelimiter(Old->Path());
    MakeWritable(*Old);
    Old.reset();
    ASSERT_FALSE(DirectoryExists(OldPath));
    const std::vector<AnsiString> Both = {"beside the program", "in the user folder"};
    for (int Start = 0; Start < 2; ++Start) {
        RunIn(
            Moved,
            [&](TfrmMain* Form) {
                EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
                EXPECT_EQ(Both, Preferences(Form));
            },
            Boxes);
        if (Start == 0) {
            ASSERT_EQ(1u, Boxes.size()) << "told once, at the start";
            EXPECT_EQ("Keldro keeps its tables, settings and log in " + ShownPath(PathFromOS(UserFolder())) +
                          ", where Keldro moved them from " + ShownPath(OldPath) +
                          ", which is no longer there, and works there from now on. The files in its own "
                          "folder " +
                          ShownPath(MovedPath) + " are left as they are and are not opened.",
                      Boxes[0]);
        } else {
            EXPECT_TRUE(Boxes.empty()) << Boxes.front();
        }
    }
    EXPECT_EQ(MovedTable, Bytes(fs::path(Moved.OS()) / "prefer.dbf"));
}

// A data folder's origin that is no plain file or no path (a FIFO another
// program writes, a link, a link to an endless device, a file longer than
// any path) is not read: the start neither waits on it, nor follows it, nor
// grows with it, and each but the device would have named this program's
// folder. Such a folder names no program, so a program that could open its
// own files instead takes it, puts a plain origin in its place (the file a
// link led to stays as it was) and tells once which set is open.
TEST_F(FilesFolderTest, AnOriginThatIsNoPlainFileIsNeitherWaitedOnNorFollowed) {
    enum class TKind { Fifo, FilledFifo, Link, EndlessDevice, TooLong };
    for (const TKind Kind :
         {TKind::Fifo, TKind::FilledFifo, TKind::Link, TKind::EndlessDevice, TKind::TooLong}) {
        SCOPED_TRACE(Kind == TKind::Fifo            ? "a FIFO"
                     : Kind == TKind::FilledFifo    ? "a FIFO holding a claim, nobody writing"
                     : Kind == TKind::Link          ? "a link"
                     : Kind == TKind::EndlessDevice ? "a link to /dev/zero"
                                                    : "too long");
        TCoreTempDir Own, Data;
        ::setenv("XDG_DATA_HOME", Data.OS().c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(FillFolder(Own));
        std::vector<AnsiString> Boxes;
        RunIn(
            Own, [&](TfrmMain* Form) { AddPreference(Form, "in the user folder"); }, Boxes);
        ASSERT_EQ(1u, Boxes.size());
        MakeWritable(Own);
        const AnsiString OwnPath = ExcludeTrailingPathDelimiter(Own.Path());
        const std::string Folder = Data.OS() + "/keldro", Origin = Folder + "/Keldro.origin";
        const std::string Claim = PathToOS(OwnPath) + "\n";
        ASSERT_EQ(Claim, Bytes(Origin));
        fs::remove(Origin);
        // The FIFO is reached through a second name once the start has put a
        // file in its place.
        const std::string Fifo = Data.OS() + "/fifo", Elsewhere = Data.OS() + "/elsewhere";
        std::thread Writer;
        std::atomic<bool> Stop = false;
        int HeldOpen = -1;
        switch (Kind) {
        case TKind::Fifo:
            ASSERT_EQ(0, ::mkfifo(Origin.c_str(), 0600));
            ASSERT_EQ(0, ::link(Origin.c_str(), Fifo.c_str()));
            // Every reader that opens it is handed this program's folder.
            Writer = std::thread([&] {
                // A reader that leaves at once makes the write fail, not
                // end the tests.
                sigset_t Pipe;
                sigemptyset(&Pipe);
                sigaddset(&Pipe, SIGPIPE);
                pthread_sigmask(SIG_BLOCK, &Pipe, nullptr);
                while (!Stop) {
                    const int Fd = ::open(Fifo.c_str(), O_WRONLY); // until a reader opens
                    if (Fd < 0) return;
                    if (!Stop) (void)!::write(Fd, Claim.data(), Claim.size());
                    ::close(Fd);
                }
            });
            break;
        case TKind::FilledFifo: {
            // The claim waits in the FIFO, kept by a reader of the test's
            // own; with no writer, an opening that waits for one never ends.
            ASSERT_EQ(0, ::mkfifo(Origin.c_str(), 0600));
            HeldOpen = ::open(Origin.c_str(), O_RDONLY | O_NONBLOCK);
            ASSERT_GE(HeldOpen, 0);
            const int Fd = ::open(Origin.c_str(), O_WRONLY | O_NONBLOCK);
            ASSERT_GE(Fd, 0);
            EXPECT_EQ(static_cast<ssize_t>(Claim.size()), ::write(Fd, Claim.data(), Claim.size()));
            ::close(Fd);
            break;
        }
        case TKind::Link:
            std::ofstream(Elsewhere, std::ios::binary) << Claim;
            ASSERT_EQ(0, ::symlink(Elsewhere.c_str(), Origin.c_str()));
            break;
        case TKind::EndlessDevice:
            // Read whole, it would never end and fill the memory.
            ASSERT_EQ(0, ::symlink("/dev/zero", Origin.c_str()));
            break;
        case TKind::TooLong:
            // One line naming this program's folder, as the system would
            // read it, but longer than any path.
            std::ofstream(Origin, std::ios::binary) << PathToOS(OwnPath) << std::string(8192, '/') << "\n";
            break;
        }
        RunIn(
            Own,
            [&](TfrmMain* Form) {
                EXPECT_EQ(PathFromOS(Folder), Form->GetProgramDirectory());
                EXPECT_EQ((std::vector<AnsiString>{"beside the program", "in the user folder"}),
                          Preferences(Form));
            },
            Boxes);
        if (HeldOpen >= 0) ::close(HeldOpen);
        if (Writer.joinable()) {
            // Lets the writer waiting for a reader through, to its end.
            Stop = true;
            const int Reader = ::open(Fifo.c_str(), O_RDONLY | O_NONBLOCK);
            Writer.join();
            if (Reader >= 0) ::close(Reader);
        }
        ASSERT_EQ(1u, Boxes.size());
        EXPECT_EQ("Keldro keeps its tables, settings and log in " + ShownPath(PathFromOS(Folder)) +
                      ", which does not say which Keldro moved them there, and works there from now on. The "
                      "files in its own folder " +
                      ShownPath(OwnPath) + " are left as they are and are not opened.",
                  Boxes[0]);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Origin)));
        EXPECT_EQ(Claim, Bytes(Origin));
        if (Kind == TKind::Link) {
            EXPECT_EQ(Claim, Bytes(Elsewhere));
        }
        RunIn(
            Own, [&](TfrmMain* Form) { EXPECT_EQ(PathFromOS(Folder), Form->GetProgramDirectory()); }, Boxes);
        EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    }
}

// A lock that cannot be held keeps no second copy off, so no copy works
// without one: a "Keldro.lock" that is a folder, a link, or no plain file
// refuses the start as a copy running there would, names the lock file and
// why, and nothing is opened or written.
TEST_F(FilesFolderTest, ALockThatCannotBeHeldRefusesTheStart) {
    struct TCase {
        const char* What;
        std::function<void(const std::string&)> Plant;
        const char* Problem;
    };
    const TCase Cases[] = {
        {"a folder", [](const std::string& Lock) { fs::create_directory(Lock); }, "is a folder"},
        {"a link",
         [](const std::string& Lock) {
             std::ofstream(Lock + ".target", std::ios::binary);
             fs::create_symlink(Lock + ".target", Lock);
         },
         "is a link"},
        {"a FIFO", [](const std::string& Lock) { ::mkfifo(Lock.c_str(), 0666); }, "is not a plain file"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Own;
        const std::string Lock = Own.OS() + "/Keldro.lock";
        C.Plant(Lock);
        std::vector<AnsiString> Boxes;
        RunIn(
            Own,
            [&](TfrmMain* Form) {
                EXPECT_TRUE(Form->GetRefused());
                for (int K = 0; K < 5; ++K)
                    EXPECT_FALSE(Form->GetMirrorLoaded(K)) << K;
            },
            Boxes);
        ASSERT_EQ(1u, Boxes.size());
        const AnsiString Folder = ShownPath(ExcludeTrailingPathDelimiter(Own.Path()));
        EXPECT_EQ("Keldro cannot lock its files in " + Folder + ": " + Folder + "/Keldro.lock " + C.Problem +
                      ". Only one Keldro can work on them at a time, and without that lock it cannot tell "
                      "whether another one does, so this one closes now. Remove " +
                      Folder + "/Keldro.lock and start Keldro again.",
                  Boxes[0]);
        for (const char* Name : {"prefer.dbf", "backup.dbf", "Keldro.ini", "Keldro.log"})
            EXPECT_FALSE(fs::exists(fs::path(Own.OS()) / Name)) << Name;
    }
}

// A "Keldro.lock" that can only be read (left by another user, or by a run
// as root; the user's own, copied from a read-only medium; a hard link to
// someone else's file) is held all the same: the start works, a second copy
// meanwhile is refused, and the file is neither written nor its mode
// changed. Only a lock another copy really holds refuses a start.
TEST_F(FilesFolderTest, ALockFileThatCanOnlyBeReadIsHeldAndLeftAsItIs) {
    struct TCase {
        const char* What;
        bool Others;   // owned by another user
        bool HardLink; // the name is a second link to a file elsewhere
    };
    for (const TCase& C :
         {TCase{"another user's, read-only", true, false}, TCase{"the user's own, read-only", false, false},
          TCase{"a hard link to a file elsewhere", false, true}}) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Own, Elsewhere;
        const std::string Lock = Own.OS() + "/Keldro.lock";
        const std::string File = C.HardLink ? Elsewhere.OS() + "/theirs" : Lock;
        std::ofstream(File, std::ios::binary) << "theirs";
        if (C.Others) {
            ASSERT_EQ(0, ::chown(File.c_str(), 65534, 65534));
        }
        SetMode(File, C.HardLink ? 0400 : 0444);
        if (C.HardLink) {
            ASSERT_EQ(0, ::link(File.c_str(), Lock.c_str()));
        }
        std::vector<AnsiString> Boxes;
        RunIn(
            Own,
            [&](TfrmMain* Form) {
                EXPECT_FALSE(Form->GetRefused());
                EXPECT_TRUE(Form->GetMirrorLoaded(1));
                auto* Second = new TfrmMain(nullptr);
                Second->AfterConstruction();
                EXPECT_TRUE(Second->GetRefused());
                Second->Close();
                Second->Free();
            },
            Boxes);
        ASSERT_EQ(1u, Boxes.size());
        EXPECT_TRUE(Has(Boxes[0], "Keldro is already running with its files in ")) << Boxes[0];
        EXPECT_TRUE(fs::exists(fs::path(Own.OS()) / "prefer.dbf"));
        struct stat St {};
        ASSERT_EQ(0, ::stat(File.c_str(), &St));
        EXPECT_EQ(C.HardLink ? 0400u : 0444u, St.st_mode & 07777);
        EXPECT_EQ("theirs", Bytes(File));
        // The lock ends with the close: the next start works.
        RunIn(
            Own, [](TfrmMain* Form) { EXPECT_FALSE(Form->GetRefused()); }, Boxes);
        EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    }
}

// Names the program writes that someone made links are replaced, never
// written through: the close puts the log in place of a "Keldro.log" that
// is a link (the file it led to stays as it was), and the first start in the
// user's data folder puts a folder of its own in place of a staging folder
// that is a link (the folder it led to, and what it holds, stay as they
// were).
TEST_F(FilesFolderTest, PlantedLinksAreReplacedNeverWrittenThrough) {
    TCoreTempDir Own, Elsewhere;
    const std::string Notes = Elsewhere.OS() + "/notes.txt", Log = Own.OS() + "/Keldro.log";
    const std::string Shared = Elsewhere.OS() + "/shared.ini", Ini = Own.OS() + "/Keldro.ini";
    const std::string SharedText = "[frmMain]\r\nsound=0\r\n";
    std::ofstream(Notes, std::ios::binary) << "the user's notes";
    std::ofstream(Shared, std::ios::binary) << SharedText;
    fs::create_symlink(Notes, Log);
    fs::create_symlink(Shared, Ini);
    EXPECT_TRUE(RunKeldroTellingMessages(Own.Path(), nullptr).empty());
    EXPECT_EQ("the user's notes", Bytes(Notes));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Log)));
    EXPECT_NE(std::string::npos, Bytes(Log).value_or("").find(" Application Keldro closed"));
    // The settings the link showed are the program's own from now on.
    EXPECT_EQ(SharedText, Bytes(Shared));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Ini)));
    EXPECT_NE(std::string::npos, Bytes(Ini).value_or("").find("sound=0"));
    EXPECT_NE(std::string::npos, Bytes(Ini).value_or("").find("ClientWidth="));

    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    TCoreTempDir Other;
    const std::map<std::string, std::string> Theirs = {{"prefer.dbf", "someone's table"},
                                                       {"Keldro.origin", "/somewhere\n"},
                                                       {"notes.txt", "someone's notes"}};
    for (const auto& [Name, Text] : Theirs)
        std::ofstream(fs::path(Other.OS()) / Name, std::ios::binary) << Text;
    fs::create_symlink(Other.OS(), UserFolder() + ".copying");
    std::vector<AnsiString> Boxes;
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
        },
        Boxes);
    ASSERT_EQ(1u, Boxes.size());
    EXPECT_TRUE(Has(Boxes[0], " from now on.")) << Boxes[0];
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(UserFolder())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(UserFolder() + ".copying")));
    std::map<std::string, std::string> There;
    for (const auto& E : fs::directory_iterator(Other.OS()))
        There[E.path().filename().string()] = Bytes(E.path()).value_or("?");
    EXPECT_EQ(Theirs, There);
}

namespace {

class SecondCopyTest : public THeadlessWindowTest {
protected:
    static TfrmMain* Start(const TCoreTempDir& Dir) {
        TProgramDirectoryScope Scope(Dir.Path());
        auto* Form = new TfrmMain(nullptr);
        Form->AfterConstruction();
        return Form;
    }
    TCoreTempDir Dir;
};

} // namespace

// A second copy of the program on the files another copy works on is told
// so, opens none of them, writes nothing at its close and ends; the first
// copy's close saves what it changed. A copy in another folder is free.
TEST_F(SecondCopyTest, ASecondCopyOnTheSameFilesIsToldAndOpensNothing) {
    TToldBoxes Boxes;
    TfrmMain* First = Start(Dir);
    ASSERT_FALSE(First->GetRefused());
    AddPreference(First, "first");
    const std::optional<std::string> Before = Bytes(fs::path(Dir.OS()) / "prefer.dbf");

    TfrmMain* Second = Start(Dir);
    EXPECT_TRUE(Second->GetRefused());
    for (int K = 0; K < 5; ++K)
        EXPECT_FALSE(Second->GetMirrorLoaded(K)) << K;
    for (TStoredTable T : {TStoredTable::Backup, TStoredTable::Preferences, TStoredTable::UniversalSettings,
                           TStoredTable::Modes, TStoredTable::Patterns})
        EXPECT_FALSE(Second->GetTables()->Stored(T)->GetActive()) << StoredFileName(T);
    AddPreference(Second, "second");
    Second->Close();
    Second->Free();
    ASSERT_EQ(1u, Boxes.Texts.size());
    EXPECT_EQ("Keldro is already running with its files in " +
                  ShownPath(ExcludeTrailingPathDelimiter(Dir.Path())) +
                  ". Only one Keldro can work on them at a time, so this one closes now.",
              Boxes.Texts[0]);
    EXPECT_EQ(Before, Bytes(fs::path(Dir.OS()) / "prefer.dbf"));
    EXPECT_FALSE(fs::exists(fs::path(Dir.OS()) / "Keldro.log"));

    // Through the program's entry: it ends without its loop.
    const pid_t Child = ::fork();
    if (Child == 0) {
        int Code = 1;
        try {
            InitHeadlessHid();
            TNoDisplayScope NoDisplay;
            TProgramDirectoryScope Scope(Dir.Path());
            int Told = 0;
            SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
                Told += R.Text.find("Keldro is already running") == 0 ? 1 : 100;
                A.Result = IDOK;
                return true;
            });
            bool Ran = false;
            const int Status = RunKeldro([&](TfrmMain*) { Ran = true; });
            Code = Status == 1 && !Ran && Told == 1 ? 0 : 2 + Told;
        } catch (...) {
        }
        ::_exit(Code);
    }
    ASSERT_GT(Child, 0);
    int Status = -1;
    ::waitpid(Child, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;

    // Another folder is another copy's own.
    TCoreTempDir Other;
    TfrmMain* Elsewhere = Start(Other);
    EXPECT_FALSE(Elsewhere->GetRefused());
    EXPECT_EQ(ExcludeTrailingPathDelimiter(Other.Path()), Elsewhere->GetProgramDirectory());
    Elsewhere->Close();
    Elsewhere->Free();
    EXPECT_EQ(1u, Boxes.Texts.size());

    First->Close();
    First->Free();
    TfrmMain* Next = Start(Dir);
    EXPECT_FALSE(Next->GetRefused()) << "the lock ends with the close";
    EXPECT_EQ(std::vector<AnsiString>{"first"}, Preferences(Next));
    Next->Close();
    Next->Free();
    EXPECT_EQ(1u, Boxes.Texts.size());
}

// An earlier version of the program marks the folder it works on with a
// write lock of the lock file's first byte alone, without the lock this one
// takes on the whole file: a start beside it is refused all the same, opens
// none of the files and writes nothing; once it has ended the next start
// works.
TEST_F(SecondCopyTest, AStartBesideAnEarlierVersionHoldingItsLockIsRefused) {
    const std::string LockName = Dir.OS() + "/Keldro.lock";
    const int Held = ::open(LockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(Held, 0);
    struct flock Range {};
    Range.l_type = F_WRLCK;
    Range.l_whence = SEEK_SET;
    Range.l_start = 0;
    Range.l_len = 1;
    ASSERT_EQ(0, ::fcntl(Held, F_OFD_SETLK, &Range));
    TToldBoxes Boxes;
    TfrmMain* Beside = Start(Dir);
    EXPECT_TRUE(Beside->GetRefused());
    for (int K = 0; K < 5; ++K)
        EXPECT_FALSE(Beside->GetMirrorLoaded(K)) << K;
    AddPreference(Beside, "beside");
    Beside->Close();
    Beside->Free();
    ASSERT_EQ(1u, Boxes.Texts.size());
    EXPECT_EQ("Keldro is already running with its files in " +
                  ShownPath(ExcludeTrailingPathDelimiter(Dir.Path())) +
                  ". Only one Keldro can work on them at a time, so this one closes now.",
              Boxes.Texts[0]);
    for (const char* Name : {"prefer.dbf", "Keldro.ini", "Keldro.log"})
        EXPECT_FALSE(fs::exists(fs::path(Dir.OS()) / Name)) << Name;

    ::close(Held);
    TfrmMain* Next = Start(Dir);
    EXPECT_FALSE(Next->GetRefused());
    Next->Close();
    Next->Free();
    EXPECT_EQ(1u, Boxes.Texts.size());
}

namespace {

class TableLinkTest : public SecondCopyTest {};

} // namespace

// A table's name that is a link to a table elsewhere (the user keeps the
// preferences on another disk): the link is kept, the table is read through
// it, and a close that changed nothing leaves both as they were.
TEST_F(TableLinkTest, ALinkToARealTableIsKeptAndReadThrough) {
    TCoreTempDir Elsewhere;
    TfrmMain* There = Start(Elsewhere);
    AddPreference(There, "through the link");
    There->Close();
    There->Free();
    std::vector<std::string> Linked;
    for (const char* Name : {"prefer.dbf", "prefer.dbt"})
        if (fs::exists(fs::path(Elsewhere.OS()) / Name)) {
            fs::create_symlink(fs::path(Elsewhere.OS()) / Name, fs::path(Dir.OS()) / Name);
            Linked.push_back(Name);
        }
    ASSERT_FALSE(Linked.empty());
    const std::optional<std::string> Before = Bytes(fs::path(Elsewhere.OS()) / "prefer.dbf");

    TToldBoxes Boxes;
    TfrmMain* Here = Start(Dir);
    EXPECT_EQ(std::vector<AnsiString>{"through the link"}, Preferences(Here));
    for (const std::string& Name : Linked)
        EXPECT_TRUE(fs::is_symlink(fs::path(Dir.OS()) / Name)) << Name;
    Here->Close();
    Here->Free();
    EXPECT_TRUE(Boxes.Texts.empty()) << Boxes.Texts.front();
    for (const std::string& Name : Linked)
        EXPECT_TRUE(fs::is_symlink(fs::path(Dir.OS()) / Name)) << Name;
    EXPECT_EQ(Before, Bytes(fs::path(Elsewhere.OS()) / "prefer.dbf"));
}
