#include "core/ProgramDirectory.h"

#include "CoreTestSupport.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/Field.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/OSNames.h"
#include "platform/rtl/Unicode.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Gdi.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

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

// ---- a folder named with characters outside the code page, or with "\\"

// Folder names as the system holds them. Where a name's "\\" were taken for
// separators, the program would write into the decoys beside it.
struct TFolderCase {
    const char* What;
    std::string Name;
};

const TFolderCase FolderCases[] = {
    {"Cyrillic", "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B"}, // Документы
    {"CJK", "\xE5\x86\x99\xE7\x9C\x9F"},                                                      // 写真
    {"Emoji", "u_p\xE2\x98\x83\xF0\x9F\x98\x80"},                                             // u_p☃😀
    {"Mixed", "\xD0\x94\xD0\xBE\xD0\xBA \xE5\x86\x99 \xF0\x9F\x98\x80 caf\xC3\xA9"},
    {"Backslash", "bs\\q"},
    {"GoingUp", "a\\..\\..\\x"},
};

void PrintTo(const TFolderCase& C, std::ostream* Out) {
    *Out << C.What;
}

// Every regular file under Root, relative to it.
std::set<std::string> FilesUnder(const fs::path& Root) {
    std::set<std::string> Files;
    for (const auto& E : fs::recursive_directory_iterator(Root))
        if (E.is_regular_file()) Files.insert(fs::relative(E.path(), Root).string());
    return Files;
}

// The program's own files after a start and a close: its settings, its log,
// the lock that keeps a second copy off them and the five tables with their
// memo files.
const std::set<std::string> ProgramFiles = {
    "Keldro.ini", "Keldro.log", "Keldro.lock",  "prefer.dbf",   "prefer.dbt", "uniset.dbf", "uniset.dbt",
    "modes.dbf",  "modes.dbt",  "patterns.dbf", "patterns.dbt", "backup.dbf", "backup.dbt"};

class ProgramFolderNameTest : public ::testing::TestWithParam<TFolderCase> {
protected:
    void SetUp() override {
        // The folder sits two levels down, beside the decoys "bs/q", "a" and
        // "../x", which a name read as separated parts would reach.
        Root = fs::path(Home.OS()) / "r" / "s";
        for (const fs::path& D : {Root / "bs" / "q", Root / "a", Root.parent_path() / "x"})
            fs::create_directories(D);
        Folder = Root / GetParam().Name;
        ASSERT_TRUE(fs::create_directory(Folder));
        // Sounds off: the program plays nothing while it is tested.
        std::ofstream(Folder / "Keldro.ini", std::ios::binary) << "[frmMain]\r\nsound=0\r\n";
    }
    // Every file the program wrote is in the folder, none elsewhere.
    void ExpectOnlyInTheFolder(const std::set<std::string>& Extra = {}) {
        std::set<std::string> Expected;
        for (const std::string& N : ProgramFiles)
            Expected.insert(fs::relative(Folder / N, fs::path(Home.OS())).string());
        for (const std::string& N : Extra)
            Expected.insert(fs::relative(Folder / N, fs::path(Home.OS())).string());
        EXPECT_EQ(FilesUnder(Home.OS()), Expected);
    }
    TCoreTempDir Home;
    fs::path Root, Folder;
};

// What a start in the folder met: its message boxes, answered with OK, and
// the preferences' descriptions.
struct TFolderStart {
    std::vector<AnsiString> Messages;
    std::vector<AnsiString> Descriptions;
};

TFolderStart StartInFolder(const AnsiString& Dir, const std::function<void(TfrmMain*)>& Then) {
    TFolderStart S;
    S.Messages = RunKeldroTellingMessages(Dir, [&](TfrmMain* Form) {
        TkbmMemTable* M = Form->GetTables()->Mirror(TStoredTable::Preferences);
        for (M->First(); !M->Eof(); M->Next())
            S.Descriptions.push_back(M->FieldByName("DESCRIPT")->GetAsString());
        if (Then) Then(Form);
    });
    return S;
}

// The program's whole start, a change and its close in the folder, and a
// second start that reads every table back undamaged.
TEST_P(ProgramFolderNameTest, AStartAChangeAndACloseKeepEveryFileInTheFolder) {
    const AnsiString Dir = PathFromOS(Folder.string());
    ASSERT_EQ(PathToOS(Dir), Folder.string());
    const TFolderStart First = StartInFolder(Dir, [](TfrmMain* Form) {
        TkbmMemTable* M = Form->GetTables()->Mirror(TStoredTable::Preferences);
        M->Append();
        M->FieldByName("DESCRIPT")->SetAsString("kept beside the program");
        M->Post();
    });
    EXPECT_TRUE(First.Messages.empty()) << First.Messages.front();
    ExpectOnlyInTheFolder();
    const TFolderStart Second = StartInFolder(Dir, {});
    EXPECT_TRUE(Second.Messages.empty()) << Second.Messages.front();
    EXPECT_EQ(Second.Descriptions, std::vector<AnsiString>{"kept beside the program"});
    ExpectOnlyInTheFolder();
}

// The characters of Text outside the code page that show as the empty box
// of a missing glyph when Text is drawn as a message box draws it, in the
// dialogs' font with the program's real faces (UTF-8, one a character).
std::vector<std::string> ShownAsBoxes(const AnsiString& Text) {
    const bool WasFixed = GetFixedFontMetrics();
    SetFixedFontMetrics(false);
    TFont Font;
    constexpr int W = 800, H = 200;
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bitmap = CreateCompatibleBitmap(nullptr, W, H);
    HGDIOBJ OldBitmap = SelectObject(DC, Bitmap);
    HGDIOBJ OldFont = SelectObject(DC, Font.GetHandle());
    SetBkMode(DC, TRANSPARENT);
    auto Draw = [&](const std::u16string& S) {
        TRect R{0, 0, W, H};
        FillRect(DC, &R, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawTextW(DC, reinterpret_cast<LPCWSTR>(S.data()), static_cast<int>(S.size()), &R,
                  DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
        std::vector<COLORREF> Pixels;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                Pixels.push_back(GetPixel(DC, X, Y));
        return Pixels;
    };
    const std::u16string Wide = ShownWide(Text);
    const std::vector<COLORREF> Drawn = Draw(Wide);
    std::vector<std::string> Boxes;
    for (std::size_t I = 0; I < Wide.size(); ++I) {
        if (Wide[I] < 0x100 || (Wide[I] >= 0xDC00 && Wide[I] < 0xE000)) continue;
        const std::size_t Units = Wide[I] >= 0xD800 && Wide[I] < 0xDC00 ? 2 : 1;
        std::u16string Boxed = Wide;
        Boxed.replace(I, Units, u"\U0010FFFD"); // a character no font has
        if (Draw(Boxed) == Drawn) Boxes.push_back(WideToUtf8(Wide.substr(I, Units)));
    }
    SelectObject(DC, OldFont);
    SelectObject(DC, OldBitmap);
    DeleteObject(Bitmap);
    DeleteDC(DC);
    SetFixedFontMetrics(WasFixed);
    return Boxes;
}

// A damaged table met in the folder is kept aside there, and the message
// names the folder as the user's system writes it, every character its own
// and drawn as itself.
TEST_P(ProgramFolderNameTest, ADamagedTableIsKeptAsideInTheFolderAndTheMessageNamesIt) {
    const AnsiString Dir = PathFromOS(Folder.string());
    StartInFolder(Dir, {});
    const std::vector<Byte> Junk(100, 0x41);
    WriteFileBytes(Dir + "\\prefer.dbf", Junk);
    const TFolderStart S = StartInFolder(Dir, {});
    ASSERT_EQ(1u, S.Messages.size());
    EXPECT_NE(std::string::npos, ShownUtf8(S.Messages[0]).find(Folder.string() + ":"))
        << ShownUtf8(S.Messages[0]);
    const std::vector<std::string> Boxes = ShownAsBoxes(S.Messages[0]);
    EXPECT_TRUE(Boxes.empty()) << "shown as empty boxes: " << ::testing::PrintToString(Boxes);
    EXPECT_EQ(Junk, ReadFileBytes(Dir + "\\prefer.damaged.dbf"));
    ExpectOnlyInTheFolder({"prefer.damaged.dbf", "prefer.damaged.dbt"});
}

#ifdef KELDRO_PROGRAM
// The program itself copied into the folder and started twice from
// elsewhere, without a display: both runs end as a run without a display
// does, every file is written beside the program, and neither run finds a
// damaged table (it would say so on its error output and in its log).
TEST_P(ProgramFolderNameTest, TheProgramCopiedIntoTheFolderStartsAndClosesTwiceCleanly) {
    TCoreTempDir Elsewhere, Outputs;
    const fs::path Program = Folder / "keldro";
    std::error_code Linked;
    fs::create_hard_link(KELDRO_PROGRAM, Program, Linked);
    if (Linked) fs::copy_file(KELDRO_PROGRAM, Program);
    const fs::path Errors = fs::path(Outputs.OS()) / "errors";
    for (int Run = 1; Run <= 2; ++Run) {
        SCOPED_TRACE("run " + std::to_string(Run));
        const pid_t Child = ::fork();
        if (Child == 0) {
            const int Err = ::open(Errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int Null = ::open("/dev/null", O_WRONLY);
            if (Err < 0 || Null < 0 || ::dup2(Null, 1) < 0 || ::dup2(Err, 2) < 0 ||
                ::chdir(Elsewhere.OS().c_str()) != 0)
                ::_exit(127);
            ::setenv("KELDRO_HEADLESS", "1", 1);
            ::unsetenv("DISPLAY");
            ::execl(Program.c_str(), Program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(Child, 0);
        int Status = 0;
        ASSERT_EQ(Child, ::waitpid(Child, &Status, 0));
        ASSERT_TRUE(WIFEXITED(Status));
        EXPECT_EQ(1, WEXITSTATUS(Status)) << "no display";
        std::stringstream Said;
        Said << std::ifstream(Errors).rdbuf();
        EXPECT_EQ(Said.str().find("Keldro's tables"), std::string::npos) << Said.str();
        std::stringstream Log;
        Log << std::ifstream(Folder / "Keldro.log", std::ios::binary).rdbuf();
        EXPECT_EQ(Log.str().find(" damaged: "), std::string::npos) << Log.str();
        EXPECT_TRUE(fs::is_empty(Elsewhere.OS()));
        ExpectOnlyInTheFolder({"keldro"});
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Names, ProgramFolderNameTest, ::testing::ValuesIn(FolderCases),
                         [](const ::testing::TestParamInfo<TFolderCase>& I) {
                             return std::string(I.param.What);
                         });

} // namespace
