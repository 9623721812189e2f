#include "core/BackupMigration.h"

#include "CoreTestSupport.h"
#include "LocaleTestSupport.h"
#include "core/ProgramTables.h"
#include "platform/db/Field.h"
#include "platform/os/UserLocale.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Forms.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfLang.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BackupMigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        Owner = new TComponent(nullptr);
        Tables = std::make_unique<TProgramTables>(Owner);
    }
    void TearDown() override {
        Tables.reset();
        Owner->Free();
    }
    // "backup.dbf" of the old layout with one record.
    void WriteOldBackup(const char* Name = "Beach", const char* Description = "Wet sand, many coins") {
        WriteOldLayoutBackup(Dir.Path(), 1, [&](TDbf* Old, int) {
            Old->FieldByName("name")->SetAsString(Name);
            Old->FieldByName("date")->SetAsDateTime(EncodeDate(2024, 5, 17));
            Old->FieldByName("descript")->SetAsString(Description);
            Old->FieldByName("contrast")->SetAsInteger(12);
            Old->FieldByName("ppmode")->SetAsBoolean(true);
            Old->FieldByName("patternsf")->SetAsString(AnsiString(1750, '1'));
            Old->FieldByName("aresponse1")->SetAsString("Fast");
        });
    }
    AnsiString Directory() const { return ExcludeTrailingPathDelimiter(Dir.Path()); }
    // Takes on the environment's locale, under which the old table is
    // refused, and moves it to the current layout.
    void MigrateUnderTheUsersLocale() {
        UseEnvironmentLocale();
        DbfGlobals()->FollowUserLocale();
        EXPECT_ANY_THROW(OpenBackupTable(*Tables, Directory()));
        MigrateBackupTable(*Tables, Directory());
    }

    TCoreTempDir Dir;
    TComponent* Owner = nullptr;
    std::unique_ptr<TProgramTables> Tables;
};

TEST_F(BackupMigrationTest, OldLayoutIsRefusedThenMigratedWithAllItsValues) {
    WriteOldBackup();
    EXPECT_ANY_THROW(OpenBackupTable(*Tables, Directory()));
    EXPECT_FALSE(Tables->tbB->GetActive());
    MigrateBackupTable(*Tables, Directory());

    EXPECT_TRUE(FileExists(Dir / "backup.bak.dbf"));
    EXPECT_TRUE(FileExists(Dir / "backup.bak.dbt"));
    TDbf* B = Tables->tbB;
    ASSERT_TRUE(B->GetActive());
    ASSERT_EQ(1, B->GetRecordCount());
    B->First();
    EXPECT_EQ("Beach", B->FieldByName("name")->GetAsString());
    EXPECT_EQ(static_cast<double>(EncodeDate(2024, 5, 17)),
              static_cast<double>(B->FieldByName("date")->GetAsDateTime()));
    EXPECT_EQ("Wet sand, many coins", B->FieldByName("descript")->GetAsString());
    EXPECT_EQ(12, B->FieldByName("contrast")->GetAsInteger());
    EXPECT_TRUE(B->FieldByName("ppmode")->GetAsBoolean());
    EXPECT_EQ(AnsiString(1750, '1'), B->FieldByName("patternsf")->GetAsString());
    EXPECT_EQ("Fast", B->FieldByName("aresponse1")->GetAsString());
    for (const char* Empty : {"username", "usernick", "usercntry", "userage", "useravatar", "print"})
        EXPECT_TRUE(B->FieldByName(Empty)->IsNull()) << Empty;
    B->Close();
    // The new table opens with the current layout from now on.
    EXPECT_NO_THROW(OpenBackupTable(*Tables, Directory()));
}

// The value record K of an old table holds in field I of its layout: each
// field and each record its own, so that a value landing in another field,
// another record or another type shows. Memos and pattern blobs run past a
// memo block.
AnsiString OldText(const TTableColumn& C, int K, std::size_t I) {
    const AnsiString Head = "r" + IntToStr(K) + "f" + IntToStr(static_cast<Integer>(I));
    if (C.Type == TColumnType::String) return Head;
    return Head + " " + AnsiString(600 + K, static_cast<char>('a' + I % 26));
}
Integer OldNumber(const TTableColumn& C, int K, std::size_t I) {
    const Integer Seed = K * 7 + static_cast<Integer>(I);
    return C.Min == 0 && C.Max == 0 ? 100 * K + static_cast<Integer>(I) : C.Min + Seed % (C.Max - C.Min + 1);
}
TDateTime OldDate(int K, std::size_t I) {
    return EncodeDate(static_cast<Word>(2000 + K), static_cast<Word>(1 + I % 12), static_cast<Word>(1 + I % 28));
}
bool OldFlag(int K, std::size_t I) {
    return (K + I) % 2 == 0;
}

// Every field of the old layout, of every type, reaches the field of its
// name in the new table with its own record's value; the fields the old
// layout lacks stay empty.
TEST_F(BackupMigrationTest, EveryFieldOfEveryOldRecordCarriesItsValue) {
    const std::vector<TTableColumn>& Old = StoredLayout(TStoredTable::BackupBak);
    constexpr int Records = 3;
    WriteOldLayoutBackup(Dir.Path(), Records, [&](TDbf* D, int K) {
        for (std::size_t I = 0; I < Old.size(); ++I) {
            const TTableColumn& C = Old[I];
            TField* F = D->FieldByName(C.Name);
            switch (C.Type) {
            case TColumnType::String:
            case TColumnType::Memo:
            case TColumnType::Blob:
                F->SetAsString(OldText(C, K, I));
                break;
            case TColumnType::Date:
                F->SetAsDateTime(OldDate(K, I));
                break;
            // The identifier is a plain number below level VII: the old
            // table's own ids, gaps and all, must survive.
            case TColumnType::Integer:
            case TColumnType::AutoInc:
                F->SetAsInteger(OldNumber(C, K, I));
                break;
            case TColumnType::Boolean:
                F->SetAsBoolean(OldFlag(K, I));
                break;
            case TColumnType::Graphic:
                break;
            }
        }
    });
    EXPECT_ANY_THROW(OpenBackupTable(*Tables, Directory()));
    MigrateBackupTable(*Tables, Directory());

    TDbf* B = Tables->tbB;
    ASSERT_TRUE(B->GetActive());
    ASSERT_EQ(Records, B->GetRecordCount());
    B->First();
    for (int K = 1; K <= Records; ++K, B->Next()) {
        SCOPED_TRACE("record " + std::to_string(K));
        ASSERT_FALSE(B->Eof());
        for (std::size_t I = 0; I < Old.size(); ++I) {
            const TTableColumn& C = Old[I];
            SCOPED_TRACE(C.Name);
            TField* F = B->FieldByName(C.Name);
            switch (C.Type) {
            case TColumnType::String:
            case TColumnType::Memo:
            case TColumnType::Blob:
                EXPECT_EQ(OldText(C, K, I), F->GetAsString());
                break;
            case TColumnType::Date:
                EXPECT_EQ(static_cast<double>(OldDate(K, I)), static_cast<double>(F->GetAsDateTime()));
                break;
            case TColumnType::Integer:
            case TColumnType::AutoInc:
                EXPECT_EQ(OldNumber(C, K, I), F->GetAsInteger());
                break;
            case TColumnType::Boolean:
                EXPECT_EQ(OldFlag(K, I), F->GetAsBoolean());
                break;
            case TColumnType::Graphic:
                break;
            }
        }
        for (const char* Empty : {"username", "usernick", "usercntry", "userage", "useravatar", "print"})
            EXPECT_TRUE(B->FieldByName(Empty)->IsNull()) << Empty;
    }
    B->Close();
}

// An old table of code page 850 (made under the fixed locale) migrated by a
// user of code page 1251, which lacks "ë", "ü" and "é": the new table keeps
// the old one's language driver and its letters, byte for byte.
TEST_F(BackupMigrationTest, TheMigratedTableKeepsItsCodePageAndItsLetters) {
    WriteOldBackup("Zo\xEB M\xFCller", "caf\xE9");
    TLocaleEnvironmentScope Russian({{"LANG", "ru_RU.UTF-8"}});
    MigrateUnderTheUsersLocale();
    TDbf* B = Tables->tbB;
    ASSERT_TRUE(B->GetActive());
    EXPECT_EQ(B->GetLanguageId(), 0x37);
    for (const char* Name : {"name", "descript"})
        B->FieldByName(Name)->SetTransliterate(false);
    B->First();
    EXPECT_EQ(B->FieldByName("name")->GetAsString(), "Zo\x89 M\x81ller");
    EXPECT_EQ(B->FieldByName("descript")->GetAsString(), "caf\x82");
    for (const char* Name : {"name", "descript"})
        B->FieldByName(Name)->SetTransliterate(true);
    B->Close();
}

// Once moved, the table is used as any other: its text crosses into the
// user's code page when read ("ë" shows as its near letter "e" in 1251) and
// back into the table's when written ("«" of 1251 is 0xAE in 850).
TEST_F(BackupMigrationTest, AfterTheMigrationTextCrossesCodePagesAgain) {
    WriteOldBackup("Zo\xEB M\xFCller", "caf\xE9");
    TLocaleEnvironmentScope Russian({{"LANG", "ru_RU.UTF-8"}});
    MigrateUnderTheUsersLocale();
    TDbf* B = Tables->tbB;
    ASSERT_TRUE(B->GetActive());
    B->First();
    EXPECT_EQ(B->FieldByName("name")->GetAsString(), "Zoe Muller");
    EXPECT_EQ(B->FieldByName("descript")->GetAsString(), "cafe");
    B->Edit();
    B->FieldByName("name")->SetAsString("\xAB"
                                        "Anna\xBB");
    B->Post();
    B->Close();
    B->Open();
    B->First();
    TField* Name = B->FieldByName("name");
    Name->SetTransliterate(false);
    EXPECT_EQ(Name->GetAsString(), "\xAE"
                                   "Anna\xAF");
    Name->SetTransliterate(true);
    B->Close();
}

TEST_F(BackupMigrationTest, FailedRenameStopsAndChangesNothing) {
    WriteOldBackup();
    const std::vector<Byte> Before = ReadFileBytes(Dir / "backup.dbf");
    const std::vector<Byte> MemoBefore = ReadFileBytes(Dir / "backup.dbt");
    // Something already holds the name the old table would move to.
    fs::create_directory(fs::path(Dir.OS()) / "backup.bak.dbf");
    try {
        MigrateBackupTable(*Tables, Directory());
        ADD_FAILURE() << "the migration went on";
    } catch (const Exception& E) {
        // The paths as the user's system writes them.
        EXPECT_EQ("The old backup table cannot be moved aside: renaming \"" + Dir.OS() +
                      "/backup.dbf\" to \"" + Dir.OS() + "/backup.bak.dbf\" failed; nothing was changed",
                  E.GetMessage());
    }
    EXPECT_EQ(Before, ReadFileBytes(Dir / "backup.dbf"));
    EXPECT_EQ(MemoBefore, ReadFileBytes(Dir / "backup.dbt"));
    EXPECT_FALSE(FileExists(Dir / "backup.bak.dbt"));
    EXPECT_FALSE(Tables->tbB->GetActive());
}

TEST_F(BackupMigrationTest, FailedMemoRenamePutsTheTableBack) {
    WriteOldBackup();
    fs::create_directory(fs::path(Dir.OS()) / "backup.bak.dbt");
    EXPECT_ANY_THROW(MigrateBackupTable(*Tables, Directory()));
    EXPECT_TRUE(FileExists(Dir / "backup.dbf"));
    EXPECT_TRUE(FileExists(Dir / "backup.dbt"));
    EXPECT_FALSE(FileExists(Dir / "backup.bak.dbf"));
}

} // namespace
