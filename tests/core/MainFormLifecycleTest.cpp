#include "CoreTestSupport.h"
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/EventLog.h"
#include "core/MainForm.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "storage/dbf/Dbf.h"
#include "storage/memtable/MemTable.h"
#include "support/JvAppIniStorage.h"
#include "ui/data/cxDataFilter.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGridDBTableView.h"

#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxDBEdit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

void ResetWindowSystem();

namespace {

namespace fs = std::filesystem;

// A run of the program in Dir: the window as the entry creates it.
class TRun {
public:
    explicit TRun(const TCoreTempDir& Dir) : Scope(Dir.Path()) {
        Form = new TfrmMain(nullptr);
        Form->AfterConstruction();
    }
    ~TRun() {
        if (Form != nullptr) Form->Free();
    }
    void Close() { Form->Close(); }
    TProgramDirectoryScope Scope;
    TfrmMain* Form = nullptr;
};

class MainFormLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitHeadlessHid();
        InitApplication();
        Previous = fs::current_path();
        fs::current_path(Elsewhere.OS());
    }
    void TearDown() override {
        fs::current_path(Previous);
        UnplugAllVirtualHidDevices();
        ResetWindowSystem();
    }
    bool Exists(const char* Name) const { return fs::exists(fs::path(Dir.OS()) / Name); }
    std::string Text(const char* Name) const {
        std::ifstream In(fs::path(Dir.OS()) / Name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(In), {});
    }

    TCoreTempDir Dir;
    // The current directory, which must stay empty.
    TCoreTempDir Elsewhere;
    fs::path Previous;
};

bool EndsWith(const AnsiString& Text, const AnsiString& Tail) {
    return Text.size() >= Tail.size() && Text.compare(Text.size() - Tail.size(), Tail.size(), Tail) == 0;
}

// Appends records described by Name to every stored-data mirror.
void AddNamedRecords(TfrmMain* Form, const AnsiString& Name, int Count) {
    for (TStoredTable T : {TStoredTable::Backup, TStoredTable::Preferences, TStoredTable::UniversalSettings,
                           TStoredTable::Modes, TStoredTable::Patterns}) {
        TkbmMemTable* M = Form->GetTables()->Mirror(T);
        for (int K = 0; K < Count; ++K) {
            M->Append();
            M->FieldByName("DESCRIPT")->SetAsString(Name + " described at length");
            M->Post();
        }
    }
}

constexpr const char* CheckFirstRun = R"PY(
import sys, os, configparser, dbfread
d = sys.argv[1]
for t in ("prefer", "uniset", "modes", "patterns", "backup"):
    tab = dbfread.DBF(os.path.join(d, t + ".dbf"), load=True)
    print(t, len(tab.records), sep="=")
assert os.path.exists(os.path.join(d, "backup.dbt"))
c = configparser.ConfigParser()
c.optionxform = str
try:
    c.read(os.path.join(d, "Keldro.ini"))
except configparser.ParsingError:
    pass  # each grid layout section opens with an empty key
print(sorted(s for s in c.sections() if ": Tcx" not in s))
print(dict(c["frmMain"]))
print(sorted(s for s in c.sections() if s.endswith(": TcxGridDBTableView")))
)PY";

TEST_F(MainFormLifecycleTest, FirstStartInAnEmptyDirectoryCreatesTablesAndCloseWritesSettingsAndLog) {
    {
        TRun Run(Dir);
        TfrmMain* F = Run.Form;
        EXPECT_EQ(800, F->GetClientWidth());
        EXPECT_EQ(600, F->GetClientHeight());
        EXPECT_TRUE(F->GetSoundOn());
        EXPECT_TRUE(F->cbReadOnly->GetChecked());
        EXPECT_EQ("Sound OFF", F->btnSound->GetHint());
        ASSERT_EQ(7, F->GetEventLog()->GetCount());
        EXPECT_TRUE(EndsWith(F->GetEventLog()->GetLine(6), " Application Keldro started"));
        for (const char* N :
             {"prefer.dbf", "uniset.dbf", "modes.dbf", "patterns.dbf", "backup.dbf", "backup.dbt"})
            EXPECT_TRUE(Exists(N)) << N;
        // Nothing is written before the close.
        EXPECT_FALSE(Exists("Keldro.ini"));
        EXPECT_FALSE(Exists("Keldro.log"));
        AddNamedRecords(F, "first", 2);
        Run.Close();
    }
    EXPECT_TRUE(fs::is_empty(Elsewhere.OS()));
    std::string Out;
    ASSERT_EQ(0, RunSystemPython(CheckFirstRun, {Dir.OS()}, Out)) << Out;
    EXPECT_EQ("prefer=2\nuniset=2\nmodes=2\npatterns=2\nbackup=2\n['frmMain']\n"
              "{'ClientHeight': '600', 'ClientWidth': '800', 'sound': '1', 'readonly': '1'}\n"
              "['frmMain.ViewPreferences: TcxGridDBTableView', 'frmMain.viewBackup: TcxGridDBTableView', "
              "'frmMain.viewBackupP: TcxGridDBTableView', 'frmMain.viewModes: TcxGridDBTableView', "
              "'frmMain.viewPatterns: TcxGridDBTableView', 'frmMain.viewPatternsA: TcxGridDBTableView', "
              "'frmMain.viewUniversalSettings: TcxGridDBTableView']\n",
              Out);

    const std::string Log = Text("Keldro.log");
    std::vector<std::string> Lines;
    for (std::size_t P = 0, E; (E = Log.find("\r\n", P)) != std::string::npos; P = E + 2)
        Lines.push_back(Log.substr(P, E - P));
    ASSERT_EQ(8u, Lines.size()) << Log;
    for (int K = 0; K < 6; ++K)
        EXPECT_EQ(EventLogBanner[K], Lines[K]);
    EXPECT_TRUE(EndsWith(Lines[6], " Application Keldro started"));
    EXPECT_TRUE(EndsWith(Lines[7], " Application Keldro closed"));
    EXPECT_EQ(Log.size(), Log.rfind("\r\n") + 2);
}

// The creation shows the start page with no tabs on either page control,
// the backup overview's first page, and points the settings store at the
// settings file beside the program; the close frees the stores.
TEST_F(MainFormLifecycleTest, TheCreationSetsUpThePagesAndTheSettingsStore) {
    TRun Run(Dir);
    TfrmMain* F = Run.Form;
    EXPECT_TRUE(F->pcMain->GetHideTabs());
    EXPECT_EQ(F->tsStart, F->pcMain->GetActivePage());
    EXPECT_TRUE(F->pcPatterns->GetHideTabs());
    EXPECT_EQ(F->AdvOfficePager0, F->AdvOfficePager1->GetActivePage());
    EXPECT_TRUE(F->cxDBImage1->GetShowHint());
    ASSERT_NE(nullptr, F->storageMain);
    EXPECT_EQ(ExcludeTrailingPathDelimiter(Dir.Path()) + "\\Keldro.ini", F->storageMain->GetFileName());
    // The close frees both stores.
    Run.Close();
    EXPECT_EQ(nullptr, F->storageMain);
    EXPECT_EQ(nullptr, F->fsMain);
}

// The lists hear once of the records the start loads and of those the
// close writes, not of every record on its way: each would redraw a list
// as long as the table.
TEST_F(MainFormLifecycleTest, TheListsAreToldOnceOfTheLoadAndOfTheWrite) {
    {
        TRun Run(Dir);
        AddNamedRecords(Run.Form, "many", 40);
        Run.Close();
    }
    TProgramDirectoryScope Scope(Dir.Path());
    auto* Form = new TfrmMain(nullptr);
    std::map<TStoredTable, int> Told;
    for (TStoredTable T : {TStoredTable::Backup, TStoredTable::Preferences, TStoredTable::UniversalSettings,
                           TStoredTable::Modes, TStoredTable::Patterns}) {
        auto* Watch = new TDataSource(Form);
        Watch->SetDataSet(Form->GetTables()->Mirror(T));
        Watch->OnDataChange = TDataChangeEvent([&Told, T](TObject*, TField*) { ++Told[T]; });
    }
    Form->FormCreate(Form);
    for (auto& [T, Count] : Told) {
        EXPECT_EQ(40, Form->GetTables()->Mirror(T)->GetRecordCount()) << StoredFileName(T);
        EXPECT_LE(Count, 3) << StoredFileName(T);
        Count = 0;
    }
    AddNamedRecords(Form, "one more", 1);
    for (auto& [T, Count] : Told)
        Count = 0;
    Form->Close();
    for (const auto& [T, Count] : Told)
        EXPECT_LE(Count, 3) << StoredFileName(T);
    Form->Free();
    TRun Run(Dir);
    EXPECT_EQ(41, Run.Form->GetTables()->tbPm->GetRecordCount());
}

TEST_F(MainFormLifecycleTest, SecondStartReadsTheSettingsAndTheTablesBack) {
    {
        TRun Run(Dir);
        AddNamedRecords(Run.Form, "kept", 3);
        Run.Close();
    }
    {
        std::ofstream Ini(fs::path(Dir.OS()) / "Keldro.ini", std::ios::binary | std::ios::trunc);
        Ini << "[frmMain]\r\nClientWidth=1000\r\nsound=0\r\nreadonly=0\r\n";
    }
    TRun Run(Dir);
    TfrmMain* F = Run.Form;
    EXPECT_EQ(1000, F->GetClientWidth());
    EXPECT_EQ(600, F->GetClientHeight());
    EXPECT_FALSE(F->GetSoundOn());
    EXPECT_FALSE(F->cbReadOnly->GetChecked());
    EXPECT_EQ("Sound ON", F->btnSound->GetHint());
    TkbmMemTable* P = F->GetTables()->tbPm;
    ASSERT_EQ(3, P->GetRecordCount());
    P->First();
    for (int K = 1; K <= 3; ++K, P->Next()) {
        EXPECT_EQ(K, P->FieldByName("IDX")->GetAsInteger());
        EXPECT_EQ("kept described at length", P->FieldByName("DESCRIPT")->GetAsString());
    }
}

TEST_F(MainFormLifecycleTest, SettingsStoreKeepsWhatOthersWroteToTheFileWhileTheProgramRan) {
    {
        std::ofstream Ini(fs::path(Dir.OS()) / "Keldro.ini", std::ios::binary);
        Ini << "[frmPattern]\r\nClientWidth=700\r\n[frmMain]\r\nClientWidth=900\r\n";
    }
    TRun Run(Dir);
    EXPECT_EQ(900, Run.Form->GetClientWidth());
    {
        // Another writer of the file while the program runs (the pattern
        // editor's window size, stored when it closes).
        TIniFile Other(Dir / "Keldro.ini");
        Other.WriteInteger("frmPattern", "ClientWidth", 640);
    }
    Run.Form->SetClientWidth(1010);
    Run.Close();
    TIniFile After(Dir / "Keldro.ini");
    EXPECT_EQ(640, After.ReadInteger("frmPattern", "ClientWidth", 0));
    EXPECT_EQ(1010, After.ReadInteger("frmMain", "ClientWidth", 0));
}

TEST_F(MainFormLifecycleTest, CloseAfterAFailedStartEmptiesNoTable) {
    {
        TRun Run(Dir);
        AddNamedRecords(Run.Form, "precious", 1);
        Run.Close();
    }
    // A table the start can neither open nor replace (a directory holds its
    // name): its mirror stays unloaded, and the others load.
    const fs::path Modes = fs::path(Dir.OS()) / "modes.dbf", Aside = fs::path(Dir.OS()) / "modes.keep";
    fs::rename(Modes, Aside);
    fs::create_directory(Modes);
    {
        TProgramDirectoryScope Scope(Dir.Path());
        TToldBoxes Boxes;
        const std::vector<AnsiString>& Told = Boxes.Texts;
        auto* Form = new TfrmMain(nullptr);
        EXPECT_NO_THROW(Form->FormCreate(Form));
        for (int K = 0; K < 5; ++K)
            EXPECT_EQ(K != 3, Form->GetMirrorLoaded(K)) << K;
        ASSERT_EQ(1u, Told.size());
        EXPECT_NE(AnsiString::npos, Told[0].find("\"modes.dbf\"")) << Told[0];
        EXPECT_NE(AnsiString::npos, Told[0].find("not saved when Keldro closes")) << Told[0];
        Form->Close();
        Form->Free();
    }
    EXPECT_TRUE(fs::is_directory(Modes));
    fs::remove(Modes);
    fs::rename(Aside, Modes);
    TRun Run(Dir);
    for (TStoredTable T : {TStoredTable::Backup, TStoredTable::Preferences, TStoredTable::UniversalSettings,
                           TStoredTable::Modes, TStoredTable::Patterns})
        EXPECT_EQ(1, Run.Form->GetTables()->Mirror(T)->GetRecordCount());
}

// A close cut short after its new table was complete, whose finishing
// fails at the next start (a directory holds the table's name): that table
// is left unopened and unwritten, the others load, the window opens with
// one warning, and the waiting new table survives for a later start. The
// backup table, opened on its own path (with its migration), is held to it
// as the others are.
TEST_F(MainFormLifecycleTest, AnInterruptedCloseThatCannotBeFinishedCostsOnlyItsTable) {
    struct TCase {
        const char* Base;
        TStoredTable Table;
        int Mirror;
    };
    for (const TCase& C :
         {TCase{"prefer", TStoredTable::Preferences, 1}, TCase{"backup", TStoredTable::Backup, 0}}) {
        SCOPED_TRACE(C.Base);
        TCoreTempDir Case;
        const auto Text = [&Case](const std::string& Name) {
            std::ifstream In(fs::path(Case.OS()) / Name, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(In), {});
        };
        {
            TRun Run(Case);
            AddNamedRecords(Run.Form, "finished", 1);
            Run.Close();
        }
        const std::string Base = C.Base, FileName = Base + ".dbf";
        const fs::path Folder = Case.OS(), Table = Folder / FileName, Marker = Folder / (Base + ".commit");
        fs::rename(Table, Folder / (Base + ".new.dbf"));
        if (fs::exists(Folder / (Base + ".dbt")))
            fs::rename(Folder / (Base + ".dbt"), Folder / (Base + ".new.dbt"));
        std::ofstream(Marker).close();
        fs::create_directory(Table);
        const std::string Waiting = Text(Base + ".new.dbf");
        {
            TProgramDirectoryScope Scope(Case.Path());
            TToldBoxes Boxes;
            const std::vector<AnsiString>& Told = Boxes.Texts;
            // As the entry makes it, but not as the application's main form:
            // its close would end the loop of the tests that follow.
            auto* Form = new TfrmMain(nullptr);
            ASSERT_NO_THROW(Form->AfterConstruction());
            Form->Show();
            EXPECT_TRUE(Form->GetVisible());
            for (int K = 0; K < 5; ++K)
                EXPECT_EQ(K != C.Mirror, Form->GetMirrorLoaded(K)) << K;
            for (TStoredTable T :
                 {TStoredTable::Backup, TStoredTable::Preferences, TStoredTable::UniversalSettings,
                  TStoredTable::Modes, TStoredTable::Patterns})
                if (T != C.Table) {
                    EXPECT_EQ(1, Form->GetTables()->Mirror(T)->GetRecordCount()) << StoredFileName(T);
                }
            EXPECT_FALSE(Form->GetTables()->Stored(C.Table)->GetActive());
            ASSERT_EQ(1u, Told.size());
            // Told once, and nothing else is tried on that table (no open, no
            // setting aside) before its close is finished.
            const AnsiString Quoted = "\"" + FileName + "\"";
            const auto Named = Told[0].find(Quoted);
            ASSERT_NE(AnsiString::npos, Named) << Told[0];
            EXPECT_EQ(AnsiString::npos, Told[0].find(Quoted, Named + 1)) << Told[0];
            EXPECT_NE(AnsiString::npos, Told[0].find("Is a directory")) << Told[0];
            EXPECT_NE(AnsiString::npos, Told[0].find("not saved when Keldro closes")) << Told[0];
            const std::vector<AnsiString> Log = EventLogLines(Form);
            const AnsiString Line = "Table " + FileName + " not recovered: Cannot replace";
            EXPECT_TRUE(std::any_of(Log.begin(), Log.end(),
                                    [&](const AnsiString& L) { return L.find(Line) != AnsiString::npos; }));
            // Even with records typed in, the unloaded table is not written.
            AddNamedRecords(Form, "typed", 1);
            Form->Close();
            Form->Free();
        }
        EXPECT_TRUE(fs::is_directory(Table));
        EXPECT_TRUE(fs::exists(Marker));
        EXPECT_EQ(Waiting, Text(Base + ".new.dbf"));
        // With the name free again the next start finishes the close.
        fs::remove(Table);
        TRun Run(Case);
        EXPECT_FALSE(fs::exists(Marker));
        TkbmMemTable* M = Run.Form->GetTables()->Mirror(C.Table);
        ASSERT_EQ(1, M->GetRecordCount());
        M->First();
        EXPECT_EQ("finished described at length", M->FieldByName("DESCRIPT")->GetAsString());
    }
}

// Keldro.ini can hold anything: a stored size is held to the screen's work
// area (a huge one would cost a buffer of that size); one that is no size
// (below 100, zero, negative) or not a number gives the default.
TEST_F(MainFormLifecycleTest, StoredSizesAreHeldToTheWorkArea) {
    struct TCase {
        const char* Height;
        const char* Width;
        int WantHeight; // -1: the work area's
        int WantWidth;
    };
    const TCase Cases[] = {
        {"16000", "16000", -1, -1},
        {"100000", "100000", -1, -1},
        {"2147483647", "2147483647", -1, -1},
        {"-5", "-2147483648", 600, 800},
        {"0", "0", 600, 800},
        {"abc", "1e9", 600, 800},
        {"99999999999999999999", "", 600, 800},
        {"700", "900", 700, 900},
    };
    const TRect Area = Screen->GetWorkAreaRect();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Height) + " x " + C.Width);
        {
            std::ofstream Ini(fs::path(Dir.OS()) / "Keldro.ini", std::ios::binary | std::ios::trunc);
            Ini << "[frmMain]\r\nClientHeight=" << C.Height << "\r\nClientWidth=" << C.Width << "\r\n";
        }
        TRun Run(Dir);
        TfrmMain* F = Run.Form;
        EXPECT_EQ(C.WantHeight < 0 ? Area.Height() : C.WantHeight, F->GetClientHeight());
        EXPECT_EQ(C.WantWidth < 0 ? Area.Width() : C.WantWidth, F->GetClientWidth());
        EXPECT_LE(F->GetHeight(), Area.Height());
        EXPECT_LE(F->GetWidth(), Area.Width());
    }
}

TEST_F(MainFormLifecycleTest, RepeatedClosesDoNotGrowTheBackupMemo) {
    {
        TRun Run(Dir);
        AddNamedRecords(Run.Form, "memo", 4);
        Run.Close();
    }
    const auto First = fs::file_size(fs::path(Dir.OS()) / "backup.dbt");
    for (int K = 0; K < 3; ++K) {
        TRun Run(Dir);
        Run.Close();
    }
    EXPECT_EQ(First, fs::file_size(fs::path(Dir.OS()) / "backup.dbt"));
}

// The close is killed at moments drawn from a fixed seed; every restart
// finds each table either as the previous close left it or as this close
// wrote it. The 24 rounds run in eight shares of three, each a test of its own
// (the sharded test program spreads them), with the moments the whole run
// would draw.
class MainFormCloseKilledTest : public MainFormLifecycleTest, public ::testing::WithParamInterface<int> {};

constexpr int KilledRoundsPerShare = 3;

TEST_P(MainFormCloseKilledTest, CloseKilledAtAnyMomentLeavesEveryTableOldOrNew) {
    {
        TRun Run(Dir);
        AddNamedRecords(Run.Form, "old", 2);
        Run.Close();
    }
    std::mt19937 Random(20261212);
    const int First = GetParam() * KilledRoundsPerShare;
    for (int Round = 0; Round < First; ++Round)
        (void)std::uniform_int_distribution<int>(0, 40000)(Random);
    int Interrupted = 0;
    for (int Round = First; Round < First + KilledRoundsPerShare; ++Round) {
        int Pipe[2];
        ASSERT_EQ(0, ::pipe(Pipe));
        const pid_t Child = ::fork();
        ASSERT_GE(Child, 0);
        if (Child == 0) {
            ::close(Pipe[0]);
            {
                TRun Run(Dir);
                // Replace the records: the new content differs in count and text.
                for (TStoredTable T :
                     {TStoredTable::Backup, TStoredTable::Preferences, TStoredTable::UniversalSettings,
                      TStoredTable::Modes, TStoredTable::Patterns})
                    Run.Form->GetTables()->Mirror(T)->EmptyTable();
                AddNamedRecords(Run.Form, "new" + IntToStr(Round), 3 + Round % 2);
                const char Go = 1;
                (void)!::write(Pipe[1], &Go, 1);
                Run.Close();
            }
            ::_exit(0);
        }
        ::close(Pipe[1]);
        char Go = 0;
        ASSERT_EQ(1, ::read(Pipe[0], &Go, 1));
        ::close(Pipe[0]);
        ::usleep(std::uniform_int_distribution<int>(0, 40000)(Random));
        ::kill(Child, SIGKILL);
        int Status = 0;
        ::waitpid(Child, &Status, 0);
        if (WIFSIGNALED(Status)) ++Interrupted;

        TRun Run(Dir);
        for (TStoredTable T :
             {TStoredTable::Backup, TStoredTable::Preferences, TStoredTable::UniversalSettings,
              TStoredTable::Modes, TStoredTable::Patterns}) {
            TkbmMemTable* M = Run.Form->GetTables()->Mirror(T);
            M->First();
            const AnsiString Text = M->FieldByName("DESCRIPT")->GetAsString();
            const AnsiString Name = Text.substr(0, Text.find(' '));
            const Integer Count = M->GetRecordCount();
            ASSERT_FALSE(M->Eof()) << StoredFileName(T);
            // Every record of one table comes from one close.
            for (; !M->Eof(); M->Next()) {
                ASSERT_EQ(Name + " described at length", M->FieldByName("DESCRIPT")->GetAsString())
                    << StoredFileName(T);
            }
            if (Name == "old")
                EXPECT_EQ(2, Count);
            else if (Name == "new" + IntToStr(Round))
                EXPECT_EQ(3 + Round % 2, Count);
            else
                ADD_FAILURE() << StoredFileName(T) << " holds " << Name;
        }
        // The restart's own close makes the old state again for the next round.
        for (TStoredTable T :
             {TStoredTable::Backup, TStoredTable::Preferences, TStoredTable::UniversalSettings,
              TStoredTable::Modes, TStoredTable::Patterns}) {
            TkbmMemTable* M = Run.Form->GetTables()->Mirror(T);
            M->EmptyTable();
        }
        AddNamedRecords(Run.Form, "old", 2);
        Run.Close();
    }
    // Some of the kills must land while the close runs, not all after it.
    EXPECT_GT(Interrupted, 0);
}

INSTANTIATE_TEST_SUITE_P(Shares, MainFormCloseKilledTest, ::testing::Range(0, 8));

// An old-layout backup table with Count records: visit K to a beach.
void WriteOldBackup(const TCoreTempDir& Dir, int Count) {
    WriteOldLayoutBackup(Dir.Path(), Count, [](TDbf* Old, int K) {
        Old->FieldByName("name")->SetAsString("Beach " + IntToStr(K));
        Old->FieldByName("date")->SetAsDateTime(EncodeDate(2024, 5, K));
        Old->FieldByName("descript")->SetAsString("Wet sand, visit " + IntToStr(K));
        Old->FieldByName("contrast")->SetAsInteger(10 + K);
        Old->FieldByName("ppmode")->SetAsBoolean(K == 1);
        Old->FieldByName("patternsf")->SetAsString(AnsiString(1750, K == 1 ? '1' : '0'));
    });
}

// An old backup table met at start is moved aside with its memo file,
// untouched; a table of the current layout takes its place with every old
// record, and nothing is said. Later starts leave the old files alone.
TEST_F(MainFormLifecycleTest, AnOldBackupTableIsMovedAsideAndConvertedAtStart) {
    WriteOldBackup(Dir, 2);
    const std::vector<Byte> OldTable = ReadFileBytes(Dir / "backup.dbf");
    const std::vector<Byte> OldMemo = ReadFileBytes(Dir / "backup.dbt");
    for (int Start = 1; Start <= 2; ++Start) {
        SCOPED_TRACE("start " + std::to_string(Start));
        TToldBoxes Told;
        TRun Run(Dir);
        EXPECT_EQ(std::vector<AnsiString>{}, Told.Texts);
        EXPECT_EQ(OldTable, ReadFileBytes(Dir / "backup.bak.dbf"));
        EXPECT_EQ(OldMemo, ReadFileBytes(Dir / "backup.bak.dbt"));
        EXPECT_NE(OldTable, ReadFileBytes(Dir / "backup.dbf"));
        EXPECT_TRUE(Exists("backup.dbt"));
        EXPECT_FALSE(Run.Form->GetTables()->tbBbak->GetActive());
        EXPECT_TRUE(Run.Form->GetMirrorLoaded(0));
        TkbmMemTable* B = Run.Form->GetTables()->tbBm;
        ASSERT_EQ(2, B->GetRecordCount());
        B->First();
        for (int K = 1; K <= 2; ++K, B->Next()) {
            SCOPED_TRACE("record " + std::to_string(K));
            EXPECT_EQ(K, B->FieldByName("IDX")->GetAsInteger());
            EXPECT_EQ("Beach " + IntToStr(K), B->FieldByName("NAME")->GetAsString());
            EXPECT_EQ(static_cast<double>(EncodeDate(2024, 5, K)),
                      static_cast<double>(B->FieldByName("DATE")->GetAsDateTime()));
            EXPECT_EQ("Wet sand, visit " + IntToStr(K), B->FieldByName("DESCRIPT")->GetAsString());
            EXPECT_EQ(10 + K, B->FieldByName("CONTRAST")->GetAsInteger());
            EXPECT_EQ(K == 1, B->FieldByName("PPMODE")->GetAsBoolean());
            EXPECT_EQ(AnsiString(1750, K == 1 ? '1' : '0'), B->FieldByName("PATTERNSF")->GetAsString());
            for (const char* Empty : {"USERNAME", "USERNICK", "USERCNTRY", "USERAGE", "USERAVATAR", "PRINT"})
                EXPECT_TRUE(B->FieldByName(Empty)->IsNull()) << Empty;
        }
        Run.Close();
    }
}

// An old backup table that cannot be moved aside (something holds the name
// it would take): the user is told once, the table is left as it is and is
// not written at close, and the other tables load and are saved.
TEST_F(MainFormLifecycleTest, AnOldBackupTableThatCannotBeMovedAsideIsLeftAsItIs) {
    WriteOldBackup(Dir, 2);
    const std::vector<Byte> OldTable = ReadFileBytes(Dir / "backup.dbf");
    const std::vector<Byte> OldMemo = ReadFileBytes(Dir / "backup.dbt");
    fs::create_directory(fs::path(Dir.OS()) / "backup.bak.dbf");
    {
        TToldBoxes Told;
        TRun Run(Dir);
        ASSERT_EQ(1u, Told.Texts.size());
        const AnsiString& Text = Told.Texts[0];
        EXPECT_NE(AnsiString::npos, Text.find("\"backup.dbf\"")) << Text;
        EXPECT_NE(AnsiString::npos, Text.find("older layout and cannot be converted")) << Text;
        EXPECT_NE(AnsiString::npos, Text.find("not saved when Keldro closes")) << Text;
        for (int K = 0; K < 5; ++K)
            EXPECT_EQ(K != 0, Run.Form->GetMirrorLoaded(K)) << K;
        EXPECT_FALSE(Run.Form->GetTables()->tbB->GetActive());
        EXPECT_FALSE(Run.Form->GetTables()->tbBbak->GetActive());
        EXPECT_EQ(0, Run.Form->GetTables()->tbBm->GetRecordCount());
        AddNamedRecords(Run.Form, "typed", 1);
        Run.Close();
    }
    EXPECT_EQ(OldTable, ReadFileBytes(Dir / "backup.dbf"));
    EXPECT_EQ(OldMemo, ReadFileBytes(Dir / "backup.dbt"));
    EXPECT_TRUE(fs::is_directory(fs::path(Dir.OS()) / "backup.bak.dbf"));
    EXPECT_FALSE(Exists("backup.bak.dbt"));
    TRun Run(Dir);
    EXPECT_EQ(1, Run.Form->GetTables()->T0am->GetRecordCount());
}

// Whether Glyph is the bitmap resource Name, pixel for pixel.
bool ShowsResource(TBitmap* Glyph, const char* Name) {
    auto Wanted = std::unique_ptr<TBitmap, void (*)(TBitmap*)>(new TBitmap(), [](TBitmap* B) { B->Free(); });
    Wanted->LoadFromResourceName(HInstance, Name);
    bool Same = Wanted->GetWidth() == Glyph->GetWidth() && Wanted->GetHeight() == Glyph->GetHeight();
    for (int Y = 0; Same && Y < Wanted->GetHeight(); ++Y)
        for (int X = 0; Same && X < Wanted->GetWidth(); ++X)
            Same = Wanted->PixelAt(X, Y) == Glyph->PixelAt(X, Y);
    return Same;
}

// The switches are read as integers: any number but 0 is on, 0 is off, and
// what is no number counts as missing (on). The sound button shows the
// switch as read, by its hint and its glyph.
TEST_F(MainFormLifecycleTest, TheSwitchesAreReadAsNumbersAnyButZeroMeaningOn) {
    struct TCase {
        const char* Sound;
        const char* ReadOnly;
        bool WantSound;
        bool WantReadOnly;
    };
    const TCase Cases[] = {
        {"2", "-1", true, true},           {"0", "0", false, false},      {"1", "00", true, false},
        {"00", "7", false, true},          {"true", "false", true, true}, {"", "", true, true},
        {"-0", "2147483647", false, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string("sound=") + C.Sound + " readonly=" + C.ReadOnly);
        {
            std::ofstream Ini(fs::path(Dir.OS()) / "Keldro.ini", std::ios::binary | std::ios::trunc);
            Ini << "[frmMain]\r\nsound=" << C.Sound << "\r\nreadonly=" << C.ReadOnly << "\r\n";
        }
        TRun Run(Dir);
        EXPECT_EQ(C.WantSound, Run.Form->GetSoundOn());
        EXPECT_EQ(C.WantReadOnly, Run.Form->cbReadOnly->GetChecked());
        EXPECT_EQ(C.WantSound ? "Sound OFF" : "Sound ON", Run.Form->btnSound->GetHint());
        EXPECT_TRUE(ShowsResource(Run.Form->btnSound->GetGlyph(), C.WantSound ? "sound_on" : "sound_off"));
    }
}

// The close writes the window's client size and both switches as they are
// then, the switches as "1" or "0"; the next start takes them back. Each
// case turns the sound switch over from the one before.
TEST_F(MainFormLifecycleTest, CloseWritesTheSizeAndBothSwitchesAsTheyAreThen) {
    struct TCase {
        bool Sound;
        bool ReadOnly;
        int Width;
        int Height;
    };
    const TCase Cases[] = {
        {false, false, 820, 630}, {true, false, 860, 610}, {false, true, 900, 660}, {true, true, 800, 600}};
    const TRect Area = Screen->GetWorkAreaRect();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Width) + "x" + std::to_string(C.Height) + " sound " +
                     std::to_string(C.Sound) + " read-only " + std::to_string(C.ReadOnly));
        ASSERT_LE(C.Width, Area.Width());
        ASSERT_LE(C.Height, Area.Height());
        {
            TRun Run(Dir);
            Run.Form->SetSoundOn(C.Sound);
            Run.Form->cbReadOnly->SetChecked(C.ReadOnly);
            Run.Form->SetClientWidth(C.Width);
            Run.Form->SetClientHeight(C.Height);
            Run.Close();
        }
        {
            TIniFile Ini(Dir / "Keldro.ini");
            EXPECT_EQ(IntToStr(C.Height), Ini.ReadString("frmMain", "ClientHeight", "none"));
            EXPECT_EQ(IntToStr(C.Width), Ini.ReadString("frmMain", "ClientWidth", "none"));
            EXPECT_EQ(C.Sound ? "1" : "0", Ini.ReadString("frmMain", "sound", "none"));
            EXPECT_EQ(C.ReadOnly ? "1" : "0", Ini.ReadString("frmMain", "readonly", "none"));
        }
        TRun Again(Dir);
        EXPECT_EQ(C.Height, Again.Form->GetClientHeight());
        EXPECT_EQ(C.Width, Again.Form->GetClientWidth());
        EXPECT_EQ(C.Sound, Again.Form->GetSoundOn());
        EXPECT_EQ(C.ReadOnly, Again.Form->cbReadOnly->GetChecked());
    }
}

// A filter set on a list goes into "Keldro.ini" with the list's layout and
// holds again at the next start, over the records that start loads after
// the layout is restored.
TEST_F(MainFormLifecycleTest, AListsFilterIsKeptAndHoldsOverTheRecordsTheNextStartLoads) {
    const auto Preferences = [](TfrmMain* F) {
        return dynamic_cast<TcxGridDBTableView*>(F->FindComponent("ViewPreferences"));
    };
    {
        TRun Run(Dir);
        TkbmMemTable* P = Run.Form->GetTables()->T0am;
        for (const char* Id : {"Beach", "Park", "Beach", "Field"}) {
            P->Append();
            P->FieldByName("ID")->SetAsString(Id);
            P->Post();
        }
        TcxGridDBTableView* View = Preferences(Run.Form);
        ASSERT_NE(nullptr, View);
        TcxGridDBColumn* Id = nullptr;
        for (Integer I = 0; I < View->GetColumnCount(); ++I)
            if (SameText(View->GetColumn(I)->GetDataBinding()->GetFieldName(), "ID")) Id = View->GetColumn(I);
        ASSERT_NE(nullptr, Id);
        TcxDataFilterCriteria* Filter = View->GetDataController()->GetFilter();
        Filter->AddItem(nullptr, Id, foEqual, Variant(AnsiString("Beach")), "Beach");
        Filter->SetActive(true);
        ASSERT_EQ(2, View->GetDataController()->GetFilteredRecordCount());
        Run.Close();
    }
    TRun Run(Dir);
    TcxGridDBTableView* View = Preferences(Run.Form);
    EXPECT_EQ(4, Run.Form->GetTables()->T0am->GetRecordCount());
    EXPECT_TRUE(View->GetDataController()->GetFilter()->GetActive());
    EXPECT_EQ(2, View->GetDataController()->GetFilteredRecordCount());
}

// Every regular file of Folder with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& Folder) {
    std::map<std::string, std::string> Files;
    for (const fs::directory_entry& E : fs::directory_iterator(Folder))
        if (E.is_regular_file()) {
            std::ifstream In(E.path(), std::ios::binary);
            Files[E.path().filename().string()] = std::string(std::istreambuf_iterator<char>(In), {});
        }
    return Files;
}

// The names of the files of Folder that differ from Before: changed, added
// or gone.
std::vector<std::string> ChangedFiles(const std::map<std::string, std::string>& Before,
                                      const std::string& Folder) {
    const std::map<std::string, std::string> Now = FolderFiles(Folder);
    std::vector<std::string> Changed;
    for (const auto& [Name, Bytes] : Now)
        if (const auto Was = Before.find(Name); Was == Before.end() || Was->second != Bytes)
            Changed.push_back(Name);
    for (const auto& [Name, Bytes] : Before)
        if (Now.count(Name) == 0) Changed.push_back(Name);
    return Changed;
}

// Between the start and the close every change lives in the memory tables:
// the files keep what the previous close wrote, records added and deleted
// alike, until this close writes them.
TEST_F(MainFormLifecycleTest, TheTableFilesChangeOnlyAtTheClose) {
    {
        TRun Run(Dir);
        AddNamedRecords(Run.Form, "before", 2);
        Run.Close();
    }
    const std::map<std::string, std::string> Before = FolderFiles(Dir.OS());
    const TStoredTable Tables[] = {TStoredTable::Backup, TStoredTable::Preferences,
                                   TStoredTable::UniversalSettings, TStoredTable::Modes,
                                   TStoredTable::Patterns};
    {
        TRun Run(Dir);
        EXPECT_EQ(std::vector<std::string>{}, ChangedFiles(Before, Dir.OS()));
        for (TStoredTable T : Tables) {
            TkbmMemTable* M = Run.Form->GetTables()->Mirror(T);
            M->First();
            M->Delete();
        }
        AddNamedRecords(Run.Form, "during", 1);
        EXPECT_EQ(std::vector<std::string>{}, ChangedFiles(Before, Dir.OS()));
        Run.Close();
    }
    TRun Run(Dir);
    for (TStoredTable T : Tables) {
        SCOPED_TRACE(StoredFileName(T));
        TkbmMemTable* M = Run.Form->GetTables()->Mirror(T);
        ASSERT_EQ(2, M->GetRecordCount());
        M->First();
        EXPECT_EQ("before described at length", M->FieldByName("DESCRIPT")->GetAsString());
        M->Next();
        EXPECT_EQ("during described at length", M->FieldByName("DESCRIPT")->GetAsString());
    }
}

} // namespace
