// A program in a folder the user cannot write (a packaged install, a mounted
// medium): its files are kept in the user's data folder, which the first
// start there fills with copies of the tables beside the program and tells
// the user about once; a table that reads well is never called damaged; and
// a close that cannot write says once what was not saved, and ends.
//
// The tests run as root, whom permissions do not stop: the window runs on a
// thread without the capabilities that pass over them, in folders and on
// files without write permission.
#include "core/FilesFolder.h"

#include "CoreTestSupport.h"
#include "OutsideTool.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/Field.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

void ResetWindowSystem();

namespace {

namespace fs = std::filesystem;

void SetMode(const std::string& Path, mode_t Mode) {
    ASSERT_EQ(0, ::chmod(Path.c_str(), Mode)) << Path;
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
        TProgramDirectoryScope Scope(Program.Path());
        TToldBoxes Shown;
        {
            TFileRightsDropped Drop;
            auto* Form = new TfrmMain(nullptr);
            Form->AfterConstruction();
            Body(Form);
            // The close ends, whatever it could not write.
            EXPECT_NO_THROW(Form->Close());
            Form->Free();
        }
        Boxes = Shown.Texts;
    }
    // Tables with one named preference copy, written by an ordinary run,
    // then the folder and its files made read-only.
    void FillProgramFolder() {
        TProgramDirectoryScope Scope(Program.Path());
        auto* Form = new TfrmMain(nullptr);
        Form->AfterConstruction();
        AddPreference(Form, "beside the program");
        Form->Close();
        Form->Free();
        // Only what this start writes is seen.
        fs::remove(fs::path(Program.OS()) / "Keldro.log");
        for (const auto& E : fs::directory_iterator(Program.OS()))
            SetMode(E.path().string(), 0444);
        SetMode(Program.OS(), 0555);
    }
    static void AddPreference(TfrmMain* Form, const char* Name) {
        TkbmMemTable* M = Form->GetTables()->Mirror(TStoredTable::Preferences);
        M->Append();
        M->FieldByName("ID")->SetAsString(Name);
        M->Post();
    }
    static std::vector<AnsiString> Preferences(TfrmMain* Form) {
        std::vector<AnsiString> Names;
        TkbmMemTable* M = Form->GetTables()->Mirror(TStoredTable::Preferences);
        for (M->First(); !M->GetEof(); M->Next())
            Names.push_back(M->FieldByName("ID")->GetAsString());
        return Names;
    }
    std::string UserFolder() const { return Home.OS() + "/keldro"; }
    bool InProgramFolder(const char* Name) const { return fs::exists(fs::path(Program.OS()) / Name); }

    TCoreTempDir Program, Home;
    std::optional<std::string> PreviousXdg;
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

// Neither the program's folder nor the user's data folder can be written:
// the tables that read well are read (not called damaged), and the close
// says once which files were not saved, and ends.
TEST_F(FilesFolderTest, ACloseThatCannotWriteSaysOnceWhatWasNotSavedAndEnds) {
    ASSERT_NO_FATAL_FAILURE(FillProgramFolder());
    SetMode(Home.OS(), 0555);
    std::vector<AnsiString> Boxes;
    Run(
        [&](TfrmMain* Form) {
            EXPECT_EQ(std::vector<AnsiString>{"beside the program"}, Preferences(Form));
            AddPreference(Form, "lost");
        },
        Boxes);
    ASSERT_EQ(1u, Boxes.size()) << "nothing at the start, one box at the close";
    const AnsiString& Text = Boxes[0];
    EXPECT_TRUE(Has(Text, "Keldro could not save everything in " +
                              ShownPath(ExcludeTrailingPathDelimiter(Program.Path())) + ":\n"))
        << Text;
    for (const char* Name :
         {"prefer.dbf", "uniset.dbf", "modes.dbf", "patterns.dbf", "backup.dbf", "Keldro.log", "Keldro.ini"})
        EXPECT_TRUE(Has(Text, "\n" + AnsiString(Name) + " (")) << Name << "\n" << Text;
    EXPECT_FALSE(Has(Text, "damaged")) << Text;
    EXPECT_FALSE(fs::exists(UserFolder()));
    EXPECT_FALSE(InProgramFolder("Keldro.log"));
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
