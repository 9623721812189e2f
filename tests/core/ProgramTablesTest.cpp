/*
 * Checks the program's tables in three groups: the stored tables on disk with their mirrors, the
 * live tables that hold the current settings in one record each, and the helpers that read, assign
 * and restore whole groups of those settings. Each test gets a new TProgramTables from the
 * fixture. Tests of stored tables must first call OpenStoredTables on a temporary directory, and
 * tests of live values first call initTableT0. Changes to live records go through EditAndPost, or
 * through an explicit Edit and Cancel, because a field takes a value only while its table is being
 * edited.
 */
#include "core/ProgramTables.h"

#include "CoreTestSupport.h"
#include "core/DetectorLink.h"
#include "core/EventLog.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/Transfers.h"
#include "platform/db/DB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Component.h"
#include "storage/dbf/Dbf.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

class ProgramTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Owner = new TComponent(nullptr);
        Tables = std::make_unique<TProgramTables>(Owner);
    }
    // Tables goes first, so that Owner, the component it was built on, is still alive while its
    // destructor runs.
    void TearDown() override {
        Tables.reset();
        Owner->Free();
    }
    TComponent* Owner = nullptr;
    std::unique_ptr<TProgramTables> Tables;
};

// Works on its own copy of the string. The cast to unsigned char is needed because toupper is
// undefined for negative char values, which bytes above 127 can be.
AnsiString UpperCase(AnsiString S) {
    for (char& C : S)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    return S;
}

// Lists each field of a table as "NAME TYPE LENGTH", one a line.
const char* const ListFields = R"PY(import sys
try:
    import dbfread
except ImportError as e:
    print(e)
    sys.exit(3)
t = dbfread.DBF(sys.argv[1], load=False, ignore_missing_memofile=True)
for f in t.fields:
    print(f.name.upper(), f.type, f.length)
)PY";

} // namespace

// Compares each stored layout with the open table's fields, then with what an independent reader
// finds in the file's header. A mistake shared by the program's own writer and reader would
// therefore still show.
TEST_F(ProgramTablesTest, StoredTablesAreCreatedWithTheirLayoutsAndReadByAnOutsideReader) {
    TCoreTempDir Dir;
    Tables->OpenStoredTables(Dir.Path());
    // The backup's second table is given its path, created and opened here by hand, since the loop
    // below needs both its fields and its file.
    Tables->tbBbak->SetFilePath(Dir.Path());
    Tables->tbBbak->CreateTable();
    Tables->tbBbak->Open();
    struct TCase {
        TStoredTable Table;
        TDataSet* Data;
        Integer Fields;
        // Field count of the table's mirror, or 0 where no mirror is to be checked. The mirrors
        // expect one field more than is stored (8 gives 9), but Backup's expects two more (85
        // gives 87).
        Integer MirrorFields;
    };
    const TCase Cases[] = {{TStoredTable::Preferences, Tables->T0a, 8, 9},
                           {TStoredTable::UniversalSettings, Tables->T0b, 10, 11},
                           {TStoredTable::Modes, Tables->tbM, 15, 16},
                           {TStoredTable::Patterns, Tables->tbP, 64, 65},
                           {TStoredTable::Backup, Tables->tbB, 85, 87},
                           {TStoredTable::BackupBak, Tables->tbBbak, 79, 0}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(StoredFileName(C.Table));
        const auto& Layout = StoredLayout(C.Table);
        ASSERT_EQ(C.Fields, static_cast<Integer>(Layout.size()));
        ASSERT_EQ(C.Fields, C.Data->GetFieldCount());
        // Names are compared without regard to case, in the same order as the layout.
        for (Integer I = 0; I < C.Fields; ++I)
            EXPECT_EQ(UpperCase(Layout[static_cast<std::size_t>(I)].Name),
                      UpperCase(C.Data->GetField(I)->GetFieldName()));
        if (C.MirrorFields > 0) {
            EXPECT_EQ(C.MirrorFields, Tables->Mirror(C.Table)->GetFieldCount());
        }

        std::string Out;
        const int Status = RunSystemPython(ListFields, {Dir.OS() + "/" + StoredFileName(C.Table)}, Out);
        // The script exits with 3 only when dbfread cannot be imported. A file the reader rejects
        // ends Python with another nonzero status, which the assertion below reports as a failure.
        if (Status == 3) {
            // Installed by the test dependencies: in CI a missing reader is a failure.
            const char* Ci = std::getenv("CI");
            if (Ci != nullptr && std::string(Ci) == "true") FAIL() << "dbfread is missing: " << Out;
            // Skipping returns from the whole test, so the remaining tables and the mirror checks
            // after the loop do not run either.
            GTEST_SKIP() << "dbfread is missing: " << Out;
        }
        ASSERT_EQ(0, Status) << Out;
        std::istringstream Lines(Out);
        // The script prints the fields in file order, so walking the layout beside its output
        // checks order as well as names. Reading with >> works because the three parts of a line
        // are separated by blanks.
        for (const TTableColumn& S : Layout) {
            std::string Name, Type;
            int Length = 0;
            ASSERT_TRUE(Lines >> Name >> Type >> Length) << S.Name;
            EXPECT_EQ(UpperCase(S.Name), Name);
            // The letters are the dBASE field types. Only text columns have their length compared;
            // for the others the length is read just to keep the stream in step.
            switch (S.Type) {
            case TColumnType::String:
                EXPECT_EQ("C", Type) << Name;
                EXPECT_EQ(S.Size, Length) << Name;
                break;
            case TColumnType::Date:
                EXPECT_EQ("D", Type) << Name;
                break;
            case TColumnType::Memo:
                EXPECT_EQ("M", Type) << Name;
                break;
            case TColumnType::Blob:
                EXPECT_EQ("B", Type) << Name;
                break;
            case TColumnType::Boolean:
                EXPECT_EQ("L", Type) << Name;
                break;
            case TColumnType::Integer:
            case TColumnType::AutoInc:
                EXPECT_EQ("N", Type) << Name;
                break;
            // No stored layout may hold a Graphic column: pictures belong to the mirrors, as the
            // PATTERN check below shows.
            case TColumnType::Graphic:
                ADD_FAILURE() << Name;
                break;
            }
        }
        // Anything left in the output is a field the file has beyond its layout.
        std::string Extra;
        EXPECT_FALSE(Lines >> Extra) << Extra;
    }
    // The mirrors' own fields: IDX stored everywhere, PATTERN a picture.
    EXPECT_EQ("IDX", Tables->tbBm->GetField(84)->GetFieldName());
    EXPECT_EQ("PATTERN", Tables->tbBm->GetField(86)->GetFieldName());
    EXPECT_EQ(ftGraphic, Tables->tbBm->GetField(86)->GetDataType());
    for (TDataSet* M : {Tables->T0am, Tables->T0bm, Tables->tbMm, Tables->tbPm, Tables->tbBm})
        EXPECT_EQ(fkData, M->FieldByName("IDX")->GetFieldKind()) << M->GetName();
}

// The odd spellings in the expected labels are deliberate and must match letter for letter, so do
// not correct them here. The last case expects a label equal to the field's own name. The t tables
// are looked up without initTableT0, so their fields must exist as soon as TProgramTables is
// built.
TEST_F(ProgramTablesTest, DisplayLabelsKeepTheirSpelling) {
    TCoreTempDir Dir;
    Tables->OpenStoredTables(Dir.Path());
    struct TCase {
        TDataSet* Table;
        const char* Field;
        const char* Label;
    };
    const TCase Cases[] = {
        {Tables->T0a, "ID", "Short Description"},
        {Tables->T0am, "DISPLTOUT", "Display timeout"},
        {Tables->T0bm, "AUDIOTRLVL", "Audio Treshold Level"},
        {Tables->tbMm, "ARESPONSE", "Audio REsponse"},
        {Tables->tbP, "AUTSENSLVL", "Auro Sensitivity Level"},
        {Tables->tbPm, "BTAILS", "Beaver Tails"},
        {Tables->tbBm, "ARESPONSE2", "Audio Response"},
        {Tables->tbBm, "PATTERNQM", "Pattern Quick Mask"},
        {Tables->t[0], "_audio_response", "Audio REsponse"},
        {Tables->t[3], "_audio_no_of_tones", "Audio No. of Tones"},
        {Tables->tbMm, "ATONEIDLIM", "ATONEIDLIM"},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(C.Label, C.Table->FieldByName(C.Field)->GetDisplayLabel()) << C.Field;
}

// Every label set is a layout change that each control on the table reads
// again (a grid reloads its records); the program's start opens tables with
// many labelled fields under grids and editors, so an open tells them once.
TEST_F(ProgramTablesTest, OpeningATableTellsItsControlsOfTheLabelsOnce) {
    // Counts the layout notices a control would get and passes each on to the base class, so the
    // link otherwise behaves as usual.
    struct TCountingLink : TDataLink {
        int Layouts = 0;
        void LayoutChanged() override {
            ++Layouts;
            TDataLink::LayoutChanged();
        }
    };
    TCoreTempDir Dir;
    Tables->OpenStoredTables(Dir.Path());
    struct TCase {
        TDataSet* Table;
        const char* Field;
        const char* Label;
    };
    const TCase Cases[] = {
        {Tables->T0am, "DISPLTOUT", "Display timeout"},
        {Tables->tbBm, "PATTERNQM", "Pattern Quick Mask"},
        {Tables->t[0], "_audio_response", "Audio REsponse"},
        {Tables->T0a, "ID", "Short Description"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Table->GetName());
        auto* Source = new TDataSource(Owner);
        Source->SetDataSet(C.Table);
        TCountingLink Link;
        Link.SetDataSource(Source);
        C.Table->Close();
        C.Table->Open();
        // The count is not reset after the link is attached, so this 1 covers attaching, closing
        // and opening together. One notice per label would push it higher.
        EXPECT_EQ(1, Link.Layouts);
        // Shows that the single notice was not reached by leaving the labels out.
        EXPECT_EQ(C.Label, C.Table->FieldByName(C.Field)->GetDisplayLabel());
        // A disable left without its matching enable would keep controls on this table from
        // updating.
        EXPECT_FALSE(C.Table->ControlsDisabled());
        // The link lives until the end of the loop body, so it lets go of the source before the
        // source is freed.
        Link.SetDataSource(nullptr);
        Source->Free();
    }
}

TEST_F(ProgramTablesTest, LiveTablesStartWithTheirDefaults) {
    Tables->initTableT0();
    TDataSet* T0 = Tables->t[0];
    // The 23 fields match 5 preference values, 7 universal values, 10 mode values and _pattern.
    EXPECT_EQ(23, T0->GetFieldCount());
    EXPECT_EQ(1, T0->GetRecordCount());
    EXPECT_EQ((TPreferenceValues{15, false, true, false, false}), ReadPreferences(T0, LivePreferenceNames));
    EXPECT_EQ((TUniversalValues{false, 22, 0, 30, 30, 15, 6}), ReadUniversal(T0, LiveUniversalNames));
    EXPECT_TRUE(T0->FieldByName("_pattern")->IsNull());
    for (int K = 0; K < 5; ++K) {
        SCOPED_TRACE(K);
        TDataSet* T = Tables->t[static_cast<std::size_t>(K)];
        EXPECT_EQ(1, T->GetRecordCount());
        EXPECT_EQ(DefaultMode(25), ReadMode(T, LiveModeNames()));
        // Only t[0] carries the preferences and universal settings; the other four have just 11
        // fields, and _contrast is not among them.
        if (K > 0) {
            EXPECT_EQ(11, T->GetFieldCount());
            EXPECT_EQ(nullptr, T->FindField("_contrast"));
        }
    }
}

TEST_F(ProgramTablesTest, RangesOfTheLiveFields) {
    Tables->initTableT0();
    struct TCase {
        const char* Field;
        Integer Value;
        bool Accepted;
    };
    // The cases sit on both sides of a limit: _contrast takes 30 but not 31, and
    // _sensitivity_auto_level takes -3 but not -4.
    const TCase Cases[] = {{"_contrast", 0, false},
                           {"_contrast", 30, true},
                           {"_contrast", 31, false},
                           {"_sensitivity_auto_level", -3, true},
                           {"_sensitivity_auto_level", -4, false},
                           {"_sensitivity_auto_level", 3, true},
                           {"_audio_treshold_level", 50, true},
                           {"_audio_treshold_level", 51, false},
                           {"_noise_cancel", 11, true},
                           {"_noise_cancel", 12, false},
                           {"_audio_volume_gain", 1, true},
                           {"_audio_volume_gain", 0, false}};
    TDataSet* T0 = Tables->t[0];
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Field << " " << C.Value);
        T0->Edit();
        if (C.Accepted) {
            T0->FieldByName(C.Field)->SetAsInteger(C.Value);
            EXPECT_EQ(C.Value, T0->FieldByName(C.Field)->GetAsInteger());
        } else {
            // A refused value must raise the error and also leave the field as it was.
            const Integer Before = T0->FieldByName(C.Field)->GetAsInteger();
            EXPECT_THROW(T0->FieldByName(C.Field)->SetAsInteger(C.Value), EDatabaseError);
            EXPECT_EQ(Before, T0->FieldByName(C.Field)->GetAsInteger());
        }
        // Dropping the edit gives every case the same starting record.
        T0->Cancel();
        // InLiveRange must give the same answer as the field itself, or a caller that asks first
        // would be misled.
        EXPECT_EQ(C.Accepted, InLiveRange(C.Field, C.Value));
    }
}

TEST_F(ProgramTablesTest, AssigningSkipsValuesOutOfRangeAndAlwaysPosts) {
    Tables->initTableT0();
    TDataSet* T0 = Tables->t[0];
    // Three of these values are out of range: 0, 31 and 99. Their fields keep the defaults 22, 30
    // and 15, while the other four values are stored and the record is still posted.
    TUniversalValues V{true, 0, -2, 31, 12, 99, 3};
    EditAndPost(T0, [&] { AssignUniversal(T0, LiveUniversalNames, V); });
    EXPECT_EQ(dsBrowse, T0->GetState());
    EXPECT_EQ((TUniversalValues{true, 22, -2, 30, 12, 15, 3}), ReadUniversal(T0, LiveUniversalNames));
    // An error inside the change cancels it.
    EXPECT_THROW(EditAndPost(T0,
                             [&] {
                                 // This value is valid and is set before the failing one, so
                                 // finding 3 again afterwards, the value posted above, proves that
                                 // the whole edit was undone and not just the bad field.
                                 T0->FieldByName("_noise_cancel")->SetAsInteger(9);
                                 T0->FieldByName("_contrast")->SetAsInteger(0);
                             }),
                 EDatabaseError);
    EXPECT_EQ(dsBrowse, T0->GetState());
    EXPECT_EQ(3, T0->FieldByName("_noise_cancel")->GetAsInteger());
}

TEST_F(ProgramTablesTest, RestoreDefaultsOfThePages) {
    Tables->initTableT0();
    TEventLog Log;
    TDetectorLink Link(&Log);
    TPatternArrays Patterns;
    TDetectorTransfers Transfers(&Link, Tables.get(), &Patterns);
    TDataSet* T0 = Tables->t[0];
    TDataSet* T2 = Tables->t[2];
    // Something other than the defaults, so that a restore that did nothing would be noticed.
    const TModeValues Changed{3, AnsiString("Long"), AnsiString("2"), false, 7, 8, true, true, false, true};
    EditAndPost(T2, [&] { AssignMode(T2, LiveModeNames(), Changed); });
    EditAndPost(T0, [&] {
        AssignPreferences(T0, LivePreferenceNames, TPreferenceValues{4, true, false, true, true});
        AssignUniversal(T0, LiveUniversalNames, TUniversalValues{true, 3, 2, 4, 5, 6, 7});
    });
    Transfers.RestoreModeDefaults(2);
    // Restoring mode 2 gives DefaultMode(24), whereas initTableT0 starts each table with
    // DefaultMode(25). The 25 still found in t[1] shows that only the requested mode was touched.
    EXPECT_EQ(DefaultMode(24), ReadMode(T2, LiveModeNames()));
    EXPECT_EQ(25, Tables->t[1]->FieldByName("_audio_tone_id_variability")->GetAsInteger());
    Transfers.RestorePreferenceDefaults();
    EXPECT_EQ(DefaultPreferences(), ReadPreferences(T0, LivePreferenceNames));
    // Preferences and universal settings share the record of t[0], so restoring one group must
    // leave the other as it was.
    EXPECT_EQ((TUniversalValues{true, 3, 2, 4, 5, 6, 7}), ReadUniversal(T0, LiveUniversalNames));
    Transfers.RestoreUniversalDefaults();
    EXPECT_EQ(DefaultUniversal(), ReadUniversal(T0, LiveUniversalNames));
}

// Deleting is the only step taken here, so the table must renumber IDX by itself. With P2 gone, P3
// goes from 3 to 2 and P4 from 4 to 3, leaving no gap.
TEST_F(ProgramTablesTest, RenumberingAfterADeleteKeepsOrderAndFocus) {
    TDataSet* M = Tables->tbPm;
    for (int I = 1; I <= 4; ++I) {
        M->Append();
        M->FieldByName("IDX")->SetAsInteger(I);
        M->FieldByName("NAME")->SetAsString("P" + std::to_string(I));
        M->Post();
    }
    M->First();
    M->Next(); // P2
    M->Delete();
    // Checked before the walk below moves the cursor: after the delete it must rest on the record
    // that followed, not wherever the renumbering stopped.
    EXPECT_EQ("P3", M->FieldByName("NAME")->GetAsString());
    std::vector<std::pair<Integer, AnsiString>> Seen;
    M->First();
    while (!M->GetEof()) {
        Seen.emplace_back(M->FieldByName("IDX")->GetAsInteger(), M->FieldByName("NAME")->GetAsString());
        M->Next();
    }
    EXPECT_EQ((std::vector<std::pair<Integer, AnsiString>>{{1, "P1"}, {2, "P3"}, {3, "P4"}}), Seen);
}
