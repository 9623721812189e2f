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

#include "CoreTestSupport.h"
#include "MainWindowTestSupport.h"
#include "OutsideTool.h"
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

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
TEST_F(FilesFolderTest, NowhereToWriteIsToldOnceAtTheStart) {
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
        ASSERT_EQ(1u, Boxes.size()) << "and not again at the close";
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
// the user's data folder: after each kill the data folder is missing (or
// whole), never cut; the next start copies again and works on whole tables.
TEST_F(FilesFolderTest, TheCopyIntoTheUserDataFolderIsWholeOrNoneWhereverTheStartIsKilled) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder(60));
    ASSERT_GT(fs::file_size(fs::path(Program.OS()) / "patterns.dbt"), 2u * 64 * 1024)
        << "the copy of the memo file takes several blocks";
    int Killed = 0;
    for (int Step = 1;; ++Step) {
        const int Status = StartInChild([Step] {
            SetFilesCopyStep([Step, Count = 0]() mutable {
                if (++Count == Step) ::raise(SIGKILL);
            });
        });
        if (WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL) {
            ++Killed;
            ASSERT_TRUE(WholeCopyOrNone()) << "killed at step " << Step;
            // The next start meets the copy unfinished.
            EXPECT_TRUE(fs::exists(UserFolder() + ".copying")) << "killed at step " << Step;
            EXPECT_FALSE(fs::exists(UserFolder())) << "killed at step " << Step;
            continue;
        }
        ASSERT_TRUE(WIFEXITED(Status)) << Status;
        ASSERT_EQ(0, WEXITSTATUS(Status));
        break;
    }
    // Every block, every file, the origin and the step before the folder
    // is put in place.
    EXPECT_GT(Killed, 15);
    std::printf("The start was killed at %d steps of the copy\n", Killed);
    ASSERT_TRUE(fs::exists(UserFolder()));
    EXPECT_FALSE(fs::exists(UserFolder() + ".copying"));
    for (const auto& [Name, Content] : ProgramFiles())
        if (fs::path(Name).extension() == ".dbf" || fs::path(Name).extension() == ".dbt") {
            EXPECT_EQ(Content, Bytes(fs::path(UserFolder()) / Name)) << Name;
        }
    std::vector<AnsiString> Boxes;
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(PathFromOS(UserFolder()), Form->GetProgramDirectory());
            EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
            EXPECT_EQ(60, Form->GetTables()->Mirror(TStoredTable::Patterns)->GetRecordCount());
        },
        Boxes);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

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
