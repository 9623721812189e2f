// A damaged table or memo file beside the program, met by the program's own
// start: the window opens, the user is told which file and what happens to
// it, the file is kept aside as it was, the other tables load, and the close
// writes a sound table in its place.
#include "core/DamagedTables.h"
#include "CoreTestSupport.h"
#include "OutsideTool.h"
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

enum class TDamage {
    Truncated,
    GarbageHeader,
    JunkValue,
    MemoCut,
    MemoMissing,
    CutInFirstRecord,
    CutInSecondRecord,
    CutInLastRecord,
    MemoGarbled
};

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
    case TDamage::CutInFirstRecord:
    case TDamage::CutInSecondRecord:
    case TDamage::CutInLastRecord: {
        // The header whole, the file ending inside a record.
        const std::size_t Header = Table[8] | (Table[9] << 8), Record = Table[10] | (Table[11] << 8);
        const std::size_t Whole = C.Damage == TDamage::CutInFirstRecord ? 0
                                  : C.Damage == TDamage::CutInSecondRecord
                                      ? 1
                                      : static_cast<std::size_t>(RecordsPerTable - 1);
        ASSERT_GT(Table.size(), Header + (Whole + 1) * Record);
        Table.resize(Header + Whole * Record + Record / 2);
        break;
    }
    case TDamage::MemoGarbled: {
        // The first memo states a length far past the file's end, which is
        // whole.
        const std::size_t Block = Memo[20] | (Memo[21] << 8);
        ASSERT_GE(Block, 64u);
        std::size_t At = Block;
        while (At + 8 <= Memo.size() && !(Memo[At] == 0xFF && Memo[At + 1] == 0xFF && Memo[At + 2] == 0x08))
            At += Block;
        ASSERT_LE(At + 8, Memo.size());
        for (std::size_t K = 4; K < 8; ++K)
            Memo[At + K] = K == 7 ? 0x7F : 0xFF;
        break;
    }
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
    const bool MemoNamed = C.Damage == TDamage::MemoCut || C.Damage == TDamage::MemoGarbled || MemoGone;
    // The records that read whole.
    const int Loaded = Whole || C.Damage == TDamage::CutInFirstRecord ? 0
                       : C.Damage == TDamage::CutInSecondRecord       ? 1
                       : C.Damage == TDamage::CutInLastRecord         ? RecordsPerTable - 1
                                                                      : RecordsPerTable;
    const AnsiString Named = MemoNamed ? Base + ".dbt" : Base + ".dbf";
    EXPECT_NE(AnsiString::npos, Text.find("\"" + Named + "\"")) << Text;
    if (MemoNamed) {
        const char* Said = MemoGone                           ? "\" is missing: "
                           : C.Damage == TDamage::MemoGarbled ? "\" is damaged: "
                                                              : "\" is cut short: ";
        EXPECT_NE(AnsiString::npos, Text.find(Said)) << Text;
    }
    if (C.Damage == TDamage::CutInFirstRecord || C.Damage == TDamage::CutInSecondRecord ||
        C.Damage == TDamage::CutInLastRecord) {
        const AnsiString Lost = C.Damage == TDamage::CutInFirstRecord    ? "3 records are lost."
                                : C.Damage == TDamage::CutInSecondRecord ? "2 records are lost."
                                                                         : "1 record is lost.";
        EXPECT_NE(AnsiString::npos, Text.find("The table \"" + Base + ".dbf\" is cut short: " + Lost))
            << Text;
        EXPECT_NE(AnsiString::npos, Text.find("The files as they were are kept unchanged as")) << Text;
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
            EXPECT_EQ(Loaded, S.Records[K]);
        }
    }

    // The close wrote a sound table in the old place; the kept pair stays.
    EXPECT_EQ(Loaded, RecordsOnDisk(Dir, (Base + ".dbf").c_str()));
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
        V.push_back({"cut inside its first record", T, TDamage::CutInFirstRecord});
        V.push_back({"cut inside its second record", T, TDamage::CutInSecondRecord});
        // One record lost is told and kept aside as many are.
        V.push_back({"cut inside its last record", T, TDamage::CutInLastRecord});
        V.push_back({"a garbled memo block in a whole memo file", T, TDamage::MemoGarbled});
    }
    return V;
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& I) {
    const TCase& C = I.param;
    const char* D[] = {"Truncated",         "GarbageHeader",   "JunkValue",
                       "MemoCut",           "MemoMissing",     "CutInFirstRecord",
                       "CutInSecondRecord", "CutInLastRecord", "MemoGarbled"};
    return std::string(BaseName(C.Table)) + "_" + D[static_cast<int>(C.Damage)] +
           (C.Seed != 0 ? std::to_string(C.Seed) : std::string());
}

INSTANTIATE_TEST_SUITE_P(EveryTable, DamagedTablesTest, ::testing::ValuesIn(Cases()), CaseName);

// Another program deletes a table, or puts a file of its own in its place,
// while Keldro runs with the table's records in memory: the close writes
// them at the path all the same. A file that holds what was read at start is
// simply replaced; any other is moved aside first and the user is told.
struct TOutsideCase {
    const char* What;
    std::function<void(const TCoreTempDir& Dir, const TCoreTempDir& Other)> Do;
    bool KeptAside;       // as "patterns.other.dbf" and ".dbt", told
    bool NoTable = false; // what was put there is no table
};

void RenameOver(const TCoreTempDir& From, const TCoreTempDir& To, const char* Name) {
    fs::rename(fs::path(From.OS()) / Name, fs::path(To.OS()) / Name);
}

const TOutsideCase OutsideCases[] = {
    {"the pair deleted",
     [](const TCoreTempDir& Dir, const TCoreTempDir&) {
         fs::remove(fs::path(Dir.OS()) / "patterns.dbf");
         fs::remove(fs::path(Dir.OS()) / "patterns.dbt");
     },
     false},
    {"the table deleted",
     [](const TCoreTempDir& Dir, const TCoreTempDir&) { fs::remove(fs::path(Dir.OS()) / "patterns.dbf"); },
     false},
    {"a copy of itself renamed over it",
     [](const TCoreTempDir& Dir, const TCoreTempDir& Other) {
         for (const char* Name : {"patterns.dbf", "patterns.dbt"}) {
             const fs::path Copy = fs::path(Other.OS()) / (std::string("copy.") + Name);
             fs::copy_file(fs::path(Dir.OS()) / Name, Copy);
             fs::rename(Copy, fs::path(Dir.OS()) / Name);
         }
     },
     false},
    {"another table renamed over it",
     [](const TCoreTempDir& Dir, const TCoreTempDir& Other) {
         for (const char* Name : {"patterns.dbf", "patterns.dbt"})
             RenameOver(Other, Dir, Name);
     },
     true},
    {"a file that is no table renamed over it",
     [](const TCoreTempDir& Dir, const TCoreTempDir& Other) {
         WriteFileBytes(Other / "patterns.dbf", std::vector<Byte>(100, 0x41));
         RenameOver(Other, Dir, "patterns.dbf");
     },
     true, true},
};

class ChangedFromOutsideTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ChangedFromOutsideTest, TheCloseWritesTheTableAndLosesNeitherSide) {
    const TOutsideCase& C = OutsideCases[GetParam()];
    SCOPED_TRACE(C.What);
    TCoreTempDir Dir, Other;
    StartProgram(Dir, FillMirrors);
    // Another program's table of one record, made in a folder of its own.
    StartProgram(Other, [](TfrmMain* Form) {
        TkbmMemTable* M = Form->GetTables()->tbPm;
        M->Append();
        M->FieldByName("NAME")->SetAsString("another program's");
        M->Post();
    });
    std::vector<Byte> OthersTable, OthersMemo;
    const TStart S = StartProgram(Dir, [&](TfrmMain*) {
        OthersTable = ReadFileBytes(Other / "patterns.dbf");
        OthersMemo = ReadFileBytes(Other / "patterns.dbt");
        C.Do(Dir, Other);
    });
    ASSERT_EQ(RecordsPerTable, S.Records[3]);
    EXPECT_EQ(RecordsPerTable, RecordsOnDisk(Dir, "patterns.dbf"));
    const TStart Again = StartProgram(Dir);
    EXPECT_TRUE(Again.Messages.empty());
    ASSERT_EQ(std::size_t(RecordsPerTable), Again.Descriptions[3].size());
    for (int R = 0; R < RecordsPerTable; ++R)
        EXPECT_EQ(LongText(R), Again.Descriptions[3][static_cast<std::size_t>(R)]);
    const bool Kept = fs::exists(fs::path(Dir.OS()) / "patterns.other.dbf");
    EXPECT_EQ(C.KeptAside, Kept);
    if (!C.KeptAside) {
        EXPECT_TRUE(S.Messages.empty()) << (S.Messages.empty() ? AnsiString() : S.Messages[0]);
        return;
    }
    ASSERT_EQ(1u, S.Messages.size());
    const bool Pair = fs::exists(fs::path(Dir.OS()) / "patterns.other.dbt");
    EXPECT_NE(
        AnsiString::npos,
        S.Messages[0].find("The table \"patterns.dbf\" was replaced by another program while Keldro ran.\n" +
                           AnsiString(Pair ? "That table is kept unchanged as \"patterns.other.dbf\" and "
                                             "\"patterns.other.dbt\""
                                           : "That file is kept unchanged as \"patterns.other.dbf\"") +
                           "; Keldro's own records are saved as \"patterns.dbf\"."))
        << S.Messages[0];
    // The file that stood at the path goes aside with the memo file beside it.
    EXPECT_TRUE(Pair);
    if (C.NoTable) {
        EXPECT_EQ(std::vector<Byte>(100, 0x41), ReadFileBytes(Dir / "patterns.other.dbf"));
    } else {
        EXPECT_EQ(OthersTable, ReadFileBytes(Dir / "patterns.other.dbf"));
        EXPECT_EQ(OthersMemo, ReadFileBytes(Dir / "patterns.other.dbt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChangedFromOutsideTest,
                         ::testing::Range<std::size_t>(0, std::size(OutsideCases)));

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

// A name is free only when nothing stands at either file of the pair: a
// file left over alone, either of the two, a folder or a link (one that
// leads nowhere too) of that name, is not overwritten by the next damaged
// table or its memo, and the save goes on under the next free name.
TEST(DamagedTables, AFileLeftOverAloneTakesItsNameOutOfUse) {
    struct TCase {
        const char* What;
        const char* Leftover;
        enum { File, Folder, LinkToNothing } Kind;
    };
    const TCase Cases[] = {
        {"a memo left over", "prefer.damaged.dbt", TCase::File},
        {"a table left over", "prefer.damaged.dbf", TCase::File},
        {"a folder of the table's name", "prefer.damaged.dbf", TCase::Folder},
        {"a link to nothing of the memo's name", "prefer.damaged.dbt", TCase::LinkToNothing},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TCoreTempDir Dir;
        StartProgram(Dir);
        ASSERT_TRUE(FileExists(Dir / "prefer.dbt"));
        const std::vector<Byte> Memo = ReadFileBytes(Dir / "prefer.dbt");
        const std::vector<Byte> Old(64, 0x5A);
        const std::string Leftover = PathToOS(Dir / C.Leftover);
        switch (C.Kind) {
        case TCase::File:
            WriteFileBytes(Dir / C.Leftover, Old);
            break;
        case TCase::Folder:
            ASSERT_TRUE(fs::create_directory(Leftover));
            break;
        case TCase::LinkToNothing:
            fs::create_symlink(PathToOS(Dir / "nowhere"), Leftover);
            break;
        }
        WriteFileBytes(Dir / "prefer.dbf", std::vector<Byte>(100, 0x41));
        const TStart S = StartProgram(Dir);
        ASSERT_EQ(1u, S.Messages.size());
        EXPECT_NE(AnsiString::npos, S.Messages[0].find("\"prefer.damaged2.dbf\" and \"prefer.damaged2.dbt\""))
            << S.Messages[0];
        switch (C.Kind) {
        case TCase::File:
            EXPECT_EQ(Old, ReadFileBytes(Dir / C.Leftover));
            break;
        case TCase::Folder:
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(Leftover)));
            break;
        case TCase::LinkToNothing:
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(Leftover)));
            EXPECT_FALSE(fs::exists(fs::symlink_status(PathToOS(Dir / "nowhere"))));
            break;
        }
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
    Memos.MemoCut = true;
    Memos.BadValues = 1;
    Memos.KeptAs = "backup.damaged.dbf";
    Memos.HasMemo = true;
    TTableDamage NoMemoFile;
    NoMemoFile.FileName = "modes.dbf";
    NoMemoFile.ShortMemos = 3;
    NoMemoFile.MemoMissing = true;
    NoMemoFile.KeptAs = "modes.damaged.dbf";
    TTableDamage Garbled;
    Garbled.FileName = "uniset.dbf";
    Garbled.ShortMemos = 1;
    Garbled.KeptAs = "uniset.damaged.dbf";
    Garbled.HasMemo = true;
    TTableDamage Cut;
    Cut.FileName = "patterns.dbf";
    Cut.CutRecords = 1;
    Cut.KeptAs = "patterns.damaged.dbf";
    Cut.HasMemo = true;
    TTableDamage CutAlone = Cut;
    CutAlone.CutRecords = 2;
    CutAlone.KeptAs.clear();
    CutAlone.HasMemo = false;
    CutAlone.MemoMissing = true;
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
              "The file as it was is kept unchanged as \"modes.damaged.dbf\"; the table is saved anew "
              "when Keldro closes.\n\n"
              "The memo file \"uniset.dbt\" is damaged: 1 memo of \"uniset.dbf\" (descriptions, pictures, "
              "patterns) is lost or incomplete.\n"
              "The files as they were are kept unchanged as \"uniset.damaged.dbf\" and "
              "\"uniset.damaged.dbt\"; the table is saved anew when Keldro closes.\n\n"
              "The table \"patterns.dbf\" is cut short: 1 record is lost.\n"
              "The files as they were are kept unchanged as \"patterns.damaged.dbf\" and "
              "\"patterns.damaged.dbt\"; the table is saved anew when Keldro closes.\n\n"
              "The table \"patterns.dbf\" is cut short: 2 records are lost.\n"
              "The file could not be copied aside, so it stays as it is and the table is not saved when "
              "Keldro closes.",
              DamageMessage({Unreadable, Stuck, Memos, NoMemoFile, Garbled, Cut, CutAlone}));
}

// A close cut short once its new table was marked complete leaves that table
// for the next start to put in place. A new table that does not read whole
// (a storage fault, a folder put together by hand) never replaces the table:
// the start keeps the table of 3,000 records as it was, keeps the new files
// aside unchanged and says so; a whole new table is still put in place.
enum class TPending { Garbage, Cut, MemoMissing, Whole };

struct TPendingCase {
    const char* Name;
    TPending Kind;
};

constexpr int ManyRecords = 3000;
constexpr int FewRecords = 10;

AnsiString PendingDescription(const std::string& Id) {
    return AnsiString(Id + " described in a memo of its own");
}

void AddPreferences(TfrmMain* Form, const std::string& Prefix, int Count) {
    TkbmMemTable* M = Form->GetTables()->Mirror(TStoredTable::Preferences);
    // The grid would follow each record.
    M->DisableControls();
    for (int K = 0; K < Count; ++K) {
        const std::string Id = Prefix + std::to_string(K);
        M->Append();
        M->FieldByName("ID")->SetAsString(AnsiString(Id));
        M->FieldByName("DESCRIPT")->SetAsString(PendingDescription(Id));
        M->Post();
    }
    M->EnableControls();
}

class PendingCommitTest : public ::testing::TestWithParam<TPendingCase> {};

TEST_P(PendingCommitTest, OnlyANewTableThatReadsWholeReplacesTheTable) {
    const TPendingCase& C = GetParam();
    TCoreTempDir Dir, Elsewhere;
    StartProgram(Dir, [](TfrmMain* Form) { AddPreferences(Form, "old ", ManyRecords); });
    const AnsiString Dbf = Dir / "prefer.dbf", Dbt = Dir / "prefer.dbt";
    const std::vector<Byte> OldTable = ReadFileBytes(Dbf), OldMemo = ReadFileBytes(Dbt);
    ASSERT_EQ(ManyRecords, RecordsOnDisk(Dir, "prefer.dbf"));

    // The new pair, as a close wrote it elsewhere.
    StartProgram(Elsewhere, [&C](TfrmMain* Form) {
        AddPreferences(Form, "new ", C.Kind == TPending::Cut ? ManyRecords : FewRecords);
    });
    std::vector<Byte> NewTable = ReadFileBytes(Elsewhere / "prefer.dbf");
    const std::vector<Byte> NewMemo = ReadFileBytes(Elsewhere / "prefer.dbt");
    ASSERT_GT(NewTable.size(), 32u);
    switch (C.Kind) {
    case TPending::Garbage: {
        std::mt19937 Random(7);
        for (Byte& B : NewTable)
            B = static_cast<Byte>(Random());
        break;
    }
    case TPending::Cut: {
        // The header counts 3,000 records; the file holds 10.
        const std::size_t Header = NewTable[8] | (NewTable[9] << 8),
                          Record = NewTable[10] | (NewTable[11] << 8);
        NewTable.resize(Header + FewRecords * Record);
        break;
    }
    case TPending::MemoMissing:
    case TPending::Whole:
        break;
    }
    WriteFileBytes(Dir / "prefer.new.dbf", NewTable);
    const bool Memo = C.Kind != TPending::MemoMissing;
    if (Memo) WriteFileBytes(Dir / "prefer.new.dbt", NewMemo);
    WriteFileBytes(Dir / "prefer.commit", {});

    const TStart S = StartProgram(Dir);
    for (const char* Gone : {"prefer.new.dbf", "prefer.new.dbt", "prefer.commit"})
        EXPECT_FALSE(fs::exists(fs::path(Dir.OS()) / Gone)) << Gone;
    if (C.Kind == TPending::Whole) {
        EXPECT_TRUE(S.Messages.empty()) << S.Messages.front();
        ASSERT_EQ(FewRecords, S.Records[0]);
        EXPECT_EQ(PendingDescription("new 9"), S.Descriptions[0].back());
        EXPECT_EQ(NewTable, ReadFileBytes(Dbf));
        EXPECT_EQ(NewMemo, ReadFileBytes(Dbt));
        EXPECT_FALSE(fs::exists(fs::path(Dir.OS()) / "prefer.unsaved.dbf"));
        return;
    }

    // Told once, truthfully: the table stays, the new files are aside.
    ASSERT_EQ(1u, S.Messages.size());
    const AnsiString& Text = S.Messages[0];
    EXPECT_NE(AnsiString::npos, Text.find("A save of the table \"prefer.dbf\" was left unfinished")) << Text;
    EXPECT_NE(AnsiString::npos, Text.find("\"prefer.dbf\" stays as it was")) << Text;
    EXPECT_NE(AnsiString::npos, Text.find(Memo ? "as \"prefer.unsaved.dbf\" and \"prefer.unsaved.dbt\"."
                                               : "as \"prefer.unsaved.dbf\"."))
        << Text;
    EXPECT_EQ(AnsiString::npos, Text.find("damaged")) << Text;
    if (C.Kind == TPending::MemoMissing) {
        EXPECT_NE(AnsiString::npos, Text.find("its memo file \"prefer.new.dbt\" is missing")) << Text;
    }
    if (C.Kind == TPending::Cut) {
        EXPECT_NE(AnsiString::npos, Text.find("its file holds 10 of the 3000 records its header counts"))
            << Text;
    }
    EXPECT_EQ(NewTable, ReadFileBytes(Dir / "prefer.unsaved.dbf"));
    if (Memo)
        EXPECT_EQ(NewMemo, ReadFileBytes(Dir / "prefer.unsaved.dbt"));
    else
        EXPECT_FALSE(fs::exists(fs::path(Dir.OS()) / "prefer.unsaved.dbt"));

    // The window holds the table as it was, and the close left it so.
    ASSERT_EQ(ManyRecords, S.Records[0]);
    EXPECT_EQ(PendingDescription("old 0"), S.Descriptions[0].front());
    EXPECT_EQ(PendingDescription("old 2999"), S.Descriptions[0].back());
    EXPECT_EQ(OldTable, ReadFileBytes(Dbf));
    EXPECT_EQ(OldMemo, ReadFileBytes(Dbt));
    EXPECT_EQ(ManyRecords, RecordsOnDisk(Dir, "prefer.dbf"));
    std::string Out;
    // The reader takes a memo's stated length, which counts the memo's own
    // 8-byte start, as its text's: it reads the padding after the text too.
    const int Status =
        RunSystemPython("import sys, os, dbfread\n"
                        "t = dbfread.DBF(os.path.join(sys.argv[1], 'prefer.dbf'), load=True)\n"
                        "r = t.records\n"
                        "print(len(r), r[0]['ID'], '|', r[-1]['ID'], '|', r[-1]['DESCRIPT'].rstrip())\n",
                        {Dir.OS()}, Out);
    if (Status != 0 && Out.find("No module named 'dbfread'") != std::string::npos)
        OUTSIDE_TOOL_MISSING() << Out;
    EXPECT_EQ("3000 old 0 | old 2999 | old 2999 described in a memo of its own\n", Out);

    // Nothing left to tell at the next start; the files aside stay.
    const TStart Again = StartProgram(Dir);
    EXPECT_TRUE(Again.Messages.empty()) << (Again.Messages.empty() ? AnsiString() : Again.Messages[0]);
    EXPECT_EQ(ManyRecords, Again.Records[0]);
    EXPECT_EQ(NewTable, ReadFileBytes(Dir / "prefer.unsaved.dbf"));
}

INSTANTIATE_TEST_SUITE_P(NewTables, PendingCommitTest,
                         ::testing::Values(TPendingCase{"Garbage", TPending::Garbage},
                                           TPendingCase{"CutShort", TPending::Cut},
                                           TPendingCase{"MemoMissing", TPending::MemoMissing},
                                           TPendingCase{"Whole", TPending::Whole}),
                         [](const ::testing::TestParamInfo<TPendingCase>& I) {
                             return std::string(I.param.Name);
                         });

} // namespace
