// A damaged table or memo file beside the program, met by the program's own
// start: the window opens, the user is told which file and what happens to
// it, the file is kept aside as it was, the other tables load, and the close
// writes a sound table in its place.
#include "core/DamagedTables.h"
#include "CoreTestSupport.h"
#include "core/MainForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/Field.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "storage/dbf/Dbf.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <strings.h>

void ResetWindowSystem();

namespace {

namespace fs = std::filesystem;

constexpr TStoredTable AllTables[5] = {TStoredTable::Preferences, TStoredTable::UniversalSettings,
                                       TStoredTable::Modes, TStoredTable::Patterns, TStoredTable::Backup};
constexpr int RecordsPerTable = 3;

// A description long enough to take several memo blocks.
AnsiString LongText(int K) {
    AnsiString S = "record " + AnsiString(std::to_string(K)) + ": ";
    while (S.size() < 1500)
        S += "a description that fills the memo file past its first blocks; ";
    return S;
}

void FillMirrors(TfrmMain* Form) {
    for (TStoredTable T : AllTables) {
        TkbmMemTable* M = Form->GetTables()->Mirror(T);
        for (int K = 0; K < RecordsPerTable; ++K) {
            M->Append();
            M->FieldByName("DESCRIPT")->SetAsString(LongText(K));
            if (TField* F = M->FindField("CONTRAST")) F->SetAsInteger(10 + K);
            if (TField* F = M->FindField("SMANLVL")) F->SetAsInteger(5 + K);
            if (TField* F = M->FindField("AVOLGAIN")) F->SetAsInteger(7 + K);
            M->Post();
        }
    }
}

struct TStart {
    std::vector<AnsiString> Messages;
    int Records[5] = {-1, -1, -1, -1, -1};
    std::vector<AnsiString> Descriptions[5];
};

// The program started as its entry starts it, in Dir; every message box is
// recorded and answered with OK.
TStart StartProgram(const TCoreTempDir& Dir, const std::function<void(TfrmMain*)>& Then = {}) {
    TStart S;
    S.Messages = RunKeldroTellingMessages(Dir.Path(), [&](TfrmMain* Form) {
        for (std::size_t K = 0; K < 5; ++K) {
            TkbmMemTable* M = Form->GetTables()->Mirror(AllTables[K]);
            S.Records[K] = M->GetRecordCount();
            for (M->First(); !M->Eof(); M->Next())
                S.Descriptions[K].push_back(M->FieldByName("DESCRIPT")->GetAsString());
        }
        if (Then) Then(Form);
    });
    return S;
}

// The records of a table on disk, read by the storage engine alone.
int RecordsOnDisk(const TCoreTempDir& Dir, const char* Name) {
    auto* D = new TDbf(nullptr);
    D->SetTableLevel(4);
    D->SetFilePath(Dir.Path());
    D->SetTableName(Name);
    D->Open();
    int N = 0;
    for (D->First(); !D->Eof(); D->Next())
        ++N;
    D->Close();
    D->Free();
    return N;
}

// Where a field's bytes start in each record, from the table's header.
std::size_t FieldOffset(const std::vector<Byte>& Table, const char* Name) {
    std::size_t Offset = 1; // the deletion flag
    for (std::size_t At = 32; At + 32 <= Table.size() && Table[At] != 0x0D; At += 32) {
        if (::strncasecmp(reinterpret_cast<const char*>(&Table[At]), Name, 11) == 0) return Offset;
        Offset += Table[At + 16];
    }
    ADD_FAILURE() << "no field " << Name;
    return 0;
}

std::size_t FieldSize(const std::vector<Byte>& Table, const char* Name) {
    for (std::size_t At = 32; At + 32 <= Table.size() && Table[At] != 0x0D; At += 32)
        if (::strncasecmp(reinterpret_cast<const char*>(&Table[At]), Name, 11) == 0) return Table[At + 16];
    return 0;
}

// Writes Text, right-aligned in the field, into the first record.
void PutInFirstRecord(std::vector<Byte>& Table, const char* Field, const std::string& Text) {
    const std::size_t Header = Table[8] | (Table[9] << 8);
    const std::size_t Offset = FieldOffset(Table, Field), Size = FieldSize(Table, Field);
    ASSERT_GE(Size, Text.size());
    std::memset(&Table[Header + Offset], ' ', Size);
    std::memcpy(&Table[Header + Offset + Size - Text.size()], Text.data(), Text.size());
}

enum class TDamage { Truncated, GarbageHeader, JunkValue, MemoCut, MemoMissing };

struct TCase {
    const char* What;
    TStoredTable Table;
    TDamage Damage;
    unsigned Seed = 0;
};

const char* BaseName(TStoredTable T) {
    switch (T) {
    case TStoredTable::Preferences:
        return "prefer";
    case TStoredTable::UniversalSettings:
        return "uniset";
    case TStoredTable::Modes:
        return "modes";
    case TStoredTable::Patterns:
        return "patterns";
    default:
        return "backup";
    }
}

// A junk value in the first record that the table's mirror cannot take.
void PutJunk(TStoredTable T, std::vector<Byte>& Table) {
    switch (T) {
    case TStoredTable::Preferences:
    case TStoredTable::Backup:
        PutInFirstRecord(Table, "CONTRAST", "99");
        break;
    case TStoredTable::UniversalSettings:
        PutInFirstRecord(Table, "SMANLVL", "45");
        break;
    case TStoredTable::Modes:
        PutInFirstRecord(Table, "AVOLGAIN", "-5");
        break;
    default:
        // A memo pointer far past the end of the memo file.
        PutInFirstRecord(Table, "DESCRIPT", "9999999");
        break;
    }
}

class DamagedTablesTest : public ::testing::TestWithParam<TCase> {};

TEST_P(DamagedTablesTest, TheWindowOpensTheUserIsToldAndTheFileIsKeptAside) {
    const TCase& C = GetParam();
    TCoreTempDir Dir;
    StartProgram(Dir, FillMirrors);
    const AnsiString Base = BaseName(C.Table);
    const AnsiString Dbf = Dir / (Base + ".dbf"), Dbt = Dir / (Base + ".dbt");
    std::vector<Byte> Table = ReadFileBytes(Dbf), Memo = ReadFileBytes(Dbt);
    ASSERT_GT(Table.size(), 100u);
    ASSERT_GT(Memo.size(), 2048u);
    switch (C.Damage) {
    case TDamage::Truncated:
        Table.resize(100);
        break;
    case TDamage::GarbageHeader: {
        std::mt19937 Random(C.Seed);
        for (std::size_t K = 0; K < 32; ++K)
            Table[K] = static_cast<Byte>(Random());
        break;
    }
    case TDamage::JunkValue:
        PutJunk(C.Table, Table);
        break;
    case TDamage::MemoCut:
        Memo.resize(600);
        break;
    case TDamage::MemoMissing:
        break;
    }
    WriteFileBytes(Dbf, Table);
    const bool MemoGone = C.Damage == TDamage::MemoMissing;
    if (MemoGone)
        ASSERT_TRUE(DeleteFile(Dbt));
    else
        WriteFileBytes(Dbt, Memo);

    const std::size_t Damaged = static_cast<std::size_t>(
        std::find(std::begin(AllTables), std::end(AllTables), C.Table) - std::begin(AllTables));
    const TStart S = StartProgram(Dir);

    // Told once, naming the file and where it is kept. A value outside its
    // range is kept as it is (a load of that copy refuses it): nothing is
    // lost, so nothing is kept aside, and every start says so again.
    ASSERT_EQ(1u, S.Messages.size());
    const AnsiString& Text = S.Messages[0];
    const bool Whole = C.Damage == TDamage::Truncated || C.Damage == TDamage::GarbageHeader;
    const bool Kept = C.Damage == TDamage::JunkValue && C.Table != TStoredTable::Patterns;
    const bool MemoNamed = C.Damage == TDamage::MemoCut || MemoGone;
    const AnsiString Named = MemoNamed ? Base + ".dbt" : Base + ".dbf";
    EXPECT_NE(AnsiString::npos, Text.find("\"" + Named + "\"")) << Text;
    if (MemoNamed) {
        EXPECT_NE(AnsiString::npos, Text.find(MemoGone ? "\" is missing: " : "\" is cut short: ")) << Text;
    }
    EXPECT_EQ(AnsiString::npos, Text.find('\\')) << "paths as the system writes them: " << Text;
    if (Kept) {
        EXPECT_NE(AnsiString::npos, Text.find("outside the allowed range and is kept as it is")) << Text;
        EXPECT_FALSE(fs::exists(fs::path(Dir.OS()) / (std::string(Base) + ".damaged.dbf")));
        EXPECT_EQ(
            RecordsPerTable,
            S.Records[static_cast<std::size_t>(
                std::find(std::begin(AllTables), std::end(AllTables), C.Table) - std::begin(AllTables))]);
        EXPECT_EQ(1u, StartProgram(Dir).Messages.size()) << "still there at the next start";
        return;
    }
    EXPECT_NE(AnsiString::npos, Text.find("\"" + Base + ".damaged.dbf\"")) << Text;

    // The damaged pair is kept as it was (a missing memo file stays missing).
    EXPECT_EQ(Table, ReadFileBytes(Dir / (Base + ".damaged.dbf")));
    if (MemoGone)
        EXPECT_FALSE(fs::exists(fs::path(Dir.OS()) / (std::string(Base) + ".damaged.dbt")));
    else
        EXPECT_EQ(Memo, ReadFileBytes(Dir / (Base + ".damaged.dbt")));

    // The other tables loaded whole; the damaged one as far as it reads.
    for (std::size_t K = 0; K < 5; ++K) {
        SCOPED_TRACE(BaseName(AllTables[K]));
        if (K != Damaged) {
            EXPECT_EQ(RecordsPerTable, S.Records[K]);
            ASSERT_EQ(std::size_t(RecordsPerTable), S.Descriptions[K].size());
            for (int R = 0; R < RecordsPerTable; ++R)
                EXPECT_EQ(LongText(R), S.Descriptions[K][static_cast<std::size_t>(R)]);
        } else {
            EXPECT_EQ(Whole ? 0 : RecordsPerTable, S.Records[K]);
        }
    }

    // The close wrote a sound table in the old place; the kept pair stays.
    EXPECT_EQ(Whole ? 0 : RecordsPerTable, RecordsOnDisk(Dir, (Base + ".dbf").c_str()));
    EXPECT_EQ(Table, ReadFileBytes(Dir / (Base + ".damaged.dbf")));
    // A second start meets sound tables only: nothing to tell, nothing
    // kept aside again.
    const TStart Again = StartProgram(Dir);
    EXPECT_TRUE(Again.Messages.empty()) << (Again.Messages.empty() ? AnsiString() : Again.Messages[0]);
    EXPECT_FALSE(fs::exists(fs::path(Dir.OS()) / (std::string(Base) + ".damaged2.dbf")));
}

std::vector<TCase> Cases() {
    std::vector<TCase> V;
    for (TStoredTable T : AllTables) {
        V.push_back({"cut to 100 bytes", T, TDamage::Truncated});
        for (unsigned Seed : {1u, 2u, 3u})
            V.push_back({"32 random bytes over the header", T, TDamage::GarbageHeader, Seed});
        V.push_back({"a junk value", T, TDamage::JunkValue});
        V.push_back({"the memo file cut to 600 bytes", T, TDamage::MemoCut});
        V.push_back({"the memo file missing", T, TDamage::MemoMissing});
    }
    return V;
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& I) {
    const TCase& C = I.param;
    const char* D[] = {"Truncated", "GarbageHeader", "JunkValue", "MemoCut", "MemoMissing"};
    return std::string(BaseName(C.Table)) + "_" + D[static_cast<int>(C.Damage)] +
           (C.Seed != 0 ? std::to_string(C.Seed) : std::string());
}

INSTANTIATE_TEST_SUITE_P(EveryTable, DamagedTablesTest, ::testing::ValuesIn(Cases()), CaseName);

// A kept file is never overwritten: a second damage of the same table is
// kept under the next free name.
TEST(DamagedTables, ASecondDamageTakesTheNextFreeName) {
    TCoreTempDir Dir;
    StartProgram(Dir);
    for (const char* Kept : {"prefer.damaged.dbf", "prefer.damaged2.dbf"}) {
        WriteFileBytes(Dir / "prefer.dbf", std::vector<Byte>(100, 0x41));
        const TStart S = StartProgram(Dir);
        ASSERT_EQ(1u, S.Messages.size());
        EXPECT_NE(AnsiString::npos, S.Messages[0].find(Kept)) << S.Messages[0];
        EXPECT_EQ(std::vector<Byte>(100, 0x41), ReadFileBytes(Dir / Kept));
    }
}

// A name is free only when neither file of the pair is there: a file left
// over alone, either of the two, is not overwritten by the next damaged
// table or its memo.
TEST(DamagedTables, AFileLeftOverAloneTakesItsNameOutOfUse) {
    for (const char* Leftover : {"prefer.damaged.dbt", "prefer.damaged.dbf"}) {
        SCOPED_TRACE(Leftover);
        TCoreTempDir Dir;
        StartProgram(Dir);
        ASSERT_TRUE(FileExists(Dir / "prefer.dbt"));
        const std::vector<Byte> Memo = ReadFileBytes(Dir / "prefer.dbt");
        const std::vector<Byte> Old(64, 0x5A);
        WriteFileBytes(Dir / Leftover, Old);
        WriteFileBytes(Dir / "prefer.dbf", std::vector<Byte>(100, 0x41));
        const TStart S = StartProgram(Dir);
        ASSERT_EQ(1u, S.Messages.size());
        EXPECT_NE(AnsiString::npos, S.Messages[0].find("\"prefer.damaged2.dbf\" and \"prefer.damaged2.dbt\""))
            << S.Messages[0];
        EXPECT_EQ(Old, ReadFileBytes(Dir / Leftover));
        EXPECT_EQ(std::vector<Byte>(100, 0x41), ReadFileBytes(Dir / "prefer.damaged2.dbf"));
        EXPECT_EQ(Memo, ReadFileBytes(Dir / "prefer.damaged2.dbt"));
    }
}

// A value at either end of its column's range is in range; one past either
// end is counted, once for its row.
TEST(DamagedTables, ValuesAtTheEndsOfTheirRangeAreInRange) {
    InitApplication();
    {
        TTestTables Tables;
        struct TCase {
            const char* What;
            Integer Past;   // how far past each end the values lie
            Integer PerRow; // what each row counts
        };
        const TCase Cases[] = {{"at the ends", 0, 0}, {"one past each end", 1, 1}};
        std::size_t Ranged = 0;
        for (TStoredTable T : AllTables) {
            SCOPED_TRACE(BaseName(T));
            TkbmMemTable* M = Tables->Mirror(T);
            const std::vector<TTableColumn>& Layout = StoredLayout(T);
            for (const TCase& C : Cases) {
                SCOPED_TRACE(C.What);
                M->EmptyTable();
                Integer Rows = 0;
                for (const TTableColumn& Column : Layout) {
                    if (Column.Min == 0 && Column.Max == 0) continue;
                    TField* F = M->FindField(Column.Name);
                    ASSERT_NE(nullptr, F) << Column.Name;
                    for (Integer V : {Column.Min - C.Past, Column.Max + C.Past}) {
                        M->Append();
                        F->SetAsInteger(V);
                        M->Post();
                        ++Rows;
                    }
                }
                if (C.Past == 0) Ranged += static_cast<std::size_t>(Rows / 2);
                EXPECT_EQ(Rows * C.PerRow, CountOutOfRange(M, Layout));
            }
            M->EmptyTable();
        }
        EXPECT_GT(Ranged, 10u) << "the tables have ranged columns to try";
    }
    ResetWindowSystem();
}

TEST(DamagedTables, TheMessageSaysWhatHappensToEachFile) {
    TTableDamage Unreadable;
    Unreadable.FileName = "prefer.dbf";
    Unreadable.Reason = "Invalid DBF file.";
    Unreadable.KeptAs = "prefer.damaged.dbf";
    Unreadable.HasMemo = true;
    TTableDamage Stuck = Unreadable;
    Stuck.KeptAs.clear();
    TTableDamage Memos;
    Memos.FileName = "backup.dbf";
    Memos.ShortMemos = 4;
    Memos.BadValues = 1;
    Memos.KeptAs = "backup.damaged.dbf";
    Memos.HasMemo = true;
    TTableDamage NoMemoFile;
    NoMemoFile.FileName = "modes.dbf";
    NoMemoFile.ShortMemos = 3;
    NoMemoFile.MemoMissing = true;
    NoMemoFile.KeptAs = "modes.damaged.dbf";
    EXPECT_EQ("The table \"prefer.dbf\" is damaged and cannot be read (Invalid DBF file).\n"
              "It is kept unchanged as \"prefer.damaged.dbf\" and \"prefer.damaged.dbt\"; an empty table "
              "takes its place and is saved when Keldro closes.\n\n"
              "The table \"prefer.dbf\" is damaged and cannot be read (Invalid DBF file).\n"
              "It could not be moved aside, so it stays as it is: its list stays empty and is not saved "
              "when Keldro closes.\n\n"
              "1 value in \"backup.dbf\" could not be read and is left empty.\n"
              "The memo file \"backup.dbt\" is cut short: 4 memos of \"backup.dbf\" (descriptions, "
              "pictures, patterns) are lost or incomplete.\n"
              "The files as they were are kept unchanged as \"backup.damaged.dbf\" and "
              "\"backup.damaged.dbt\"; the table is saved anew when Keldro closes.\n\n"
              "The memo file \"modes.dbt\" is missing: 3 memos of \"modes.dbf\" (descriptions, pictures, "
              "patterns) are lost.\n"
              "The files as they were are kept unchanged as \"modes.damaged.dbf\"; the table is saved anew "
              "when Keldro closes.",
              DamageMessage({Unreadable, Stuck, Memos, NoMemoFile}));
}

} // namespace
