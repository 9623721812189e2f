/*
 * Checks the named copies of settings, modes, patterns and whole backups that TNamedCopies saves
 * into the mirror tables and loads back. A test puts values into the live records or the pattern
 * slots, calls a Save As, Save or Load, and then reads the mirror table or the live side. The
 * tests lean on the current record: Save As leaves its new record current, and a later Save or
 * Load works on that one. The fixture's tables, patterns and picture are shared with the copies
 * object, so a test changes them directly between calls.
 */
#include "core/NamedCopies.h"

#include "CoreTestSupport.h"
#include "core/DetectorFrame.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "core/StoredText.h"
#include "platform/db/BlobField.h"
#include "platform/db/Field.h"
#include "platform/os/CodePage.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfFile.h"
#include "storage/memtable/MemTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

void ResetWindowSystem();

namespace {

// Builds the copies object anew for each test over tables, patterns and a bitmap that the fixture
// holds. The object is given the address of Patterns, so a slot a test changes later is the one
// the next save reads.
class NamedCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        Owned = std::make_unique<TTestTables>();
        Tables = Owned->Get();
        Picture = new TBitmap(50, 35);
        // The tables and the picture must exist by now, because the copies object is handed both
        // pointers.
        Copies = std::make_unique<TNamedCopies>(Tables, &Patterns, Picture);
    }
    void TearDown() override {
        // The copies object goes first, while the tables and the picture it was given still exist.
        // Resetting Owned then leaves Tables dangling, so nothing may use it after that.
        Copies.reset();
        Owned.reset();
        // The bitmap is a plain pointer with no owner, so it has to be freed by hand.
        Picture->Free();
        ResetWindowSystem();
    }
    TDataSet* Live(Integer Mode) { return Tables->Live(Mode); }
    // Adds Count numbered records to a mirror without going through its copies.
    void Fill(TDataSet* Table, Integer Count) {
        // The handler is set aside so that a filler record is posted with only its IDX. It is put
        // back at the end, so the Save As under test runs with it in place. A Count of 0 adds
        // nothing.
        const TDataSetNotifyEvent Saved = Table->BeforePost;
        Table->BeforePost = TDataSetNotifyEvent();
        for (Integer I = 1; I <= Count; ++I) {
            Table->Append();
            Table->FieldByName("IDX")->SetAsInteger(I);
            Table->Post();
        }
        Table->BeforePost = Saved;
    }

    std::unique_ptr<TTestTables> Owned;
    TProgramTables* Tables = nullptr;
    TPatternArrays Patterns;
    TBitmap* Picture = nullptr;
    std::unique_ptr<TNamedCopies> Copies;
};

// Reads the record the table stands on and moves nowhere, so after a Save As it shows the new
// copy.
AnsiString Text(TDataSet* D, const char* Field) {
    return D->FieldByName(Field)->GetAsString();
}

} // namespace

// The number in a name is padded to a least width that differs by kind and grows when needed: 999
// backups give #1000. Patterns use the count before the copy, so 3 records give #000003, while the
// other kinds use the count after it, so 2 preferences give #03.
TEST_F(NamedCopiesTest, NamesAndPositionsOfNewCopies) {
    struct TCase {
        const char* Label;
        TDataSet* Table;
        Integer Before;
        const char* NameField;
        const char* Expected;
        std::function<void()> SaveAs;
    };
    const TCase Cases[] = {
        {"preferences", Tables->T0am, 2, "ID", "My preferences #03", [&] { Copies->SavePreferencesAs(); }},
        {"preferences", Tables->T0am, 123, "ID", "My preferences #124", [&] { Copies->SavePreferencesAs(); }},
        {"universal", Tables->T0bm, 4, "ID", "My Settings #005", [&] { Copies->SaveUniversalSettingsAs(); }},
        {"universal", Tables->T0bm, 119, "ID", "My Settings #120",
         [&] { Copies->SaveUniversalSettingsAs(); }},
        {"modes", Tables->tbMm, 7, "NAME", "My Mode #008", [&] { Copies->SaveModeAs(2); }},
        {"patterns", Tables->tbPm, 0, "NAME", "My Pattern #000000", [&] { Copies->SavePatternAs(1); }},
        {"patterns", Tables->tbPm, 3, "NAME", "My Pattern #000003", [&] { Copies->SavePatternAs(1); }},
        {"backups", Tables->tbBm, 0, "NAME", "My Backup #001", [&] { Copies->SaveBackupAs(); }},
        {"backups", Tables->tbBm, 999, "NAME", "My Backup #1000", [&] { Copies->SaveBackupAs(); }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Label << " " << C.Before);
        // Several cases share a table, so each one starts by emptying it. The cast is needed
        // because the case holds only the base class pointer.
        static_cast<TkbmMemTable*>(C.Table)->EmptyTable();
        Fill(C.Table, C.Before);
        C.SaveAs();
        EXPECT_EQ(C.Before + 1, C.Table->GetRecordCount());
        EXPECT_EQ(C.Expected, Text(C.Table, C.NameField));
        // The position is one past the old count for patterns too, though their names run one
        // lower: #000003 stands at IDX 4.
        EXPECT_EQ(C.Before + 1, C.Table->FieldByName("IDX")->GetAsInteger());
        EXPECT_FALSE(C.Table->FieldByName("DATE")->IsNull());
    }
    // The backup cases that run last leave tbPm alone, so its current record is still the copy
    // made by the second pattern case.
    EXPECT_EQ(CurrentUserName(), Text(Tables->tbPm, "AUTHOR"));
}

TEST_F(NamedCopiesTest, PreferencesAndUniversalSettingsRoundTrip) {
    const TPreferenceValues P{29, true, false, true, true};
    const TUniversalValues U{true, 1, -3, 2, 50, 30, 11};
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, P);
        AssignUniversal(Live(0), LiveUniversalNames, U);
    });
    Copies->SavePreferencesAs();
    Copies->SaveUniversalSettingsAs();
    EXPECT_TRUE(Tables->T0am->FieldByName("DESCRIPT")->IsNull());
    // The live values are overwritten with the defaults, so the checks below can only pass if the
    // loads bring the saved ones back.
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, DefaultPreferences());
        AssignUniversal(Live(0), LiveUniversalNames, DefaultUniversal());
    });
    Copies->LoadPreferences();
    Copies->LoadUniversalSettings();
    EXPECT_EQ(P, ReadPreferences(Live(0), LivePreferenceNames));
    EXPECT_EQ(U, ReadUniversal(Live(0), LiveUniversalNames));
}

TEST_F(NamedCopiesTest, AStoredAutoLevelOfMinusThreeLoads) {
    TCoreTempDir Dir;
    Tables->OpenStoredTables(Dir.Path());
    Tables->T0b->Append();
    Tables->T0b->FieldByName("ID")->SetAsString("from the table");
    Tables->T0b->FieldByName("SAUTOLVL")->SetAsInteger(-3);
    Tables->T0b->FieldByName("SMANLVL")->SetAsInteger(9);
    Tables->T0b->Post();
    // Fills the mirror straight from the stored table, without a Save As, since
    // LoadUniversalSettings takes its values from the mirror.
    Tables->T0bm->LoadFromDataSet(Tables->T0b, 0);
    ASSERT_EQ(1, Tables->T0bm->GetRecordCount());
    EXPECT_EQ(-3, Tables->T0bm->FieldByName("SAUTOLVL")->GetAsInteger());
    Copies->LoadUniversalSettings();
    EXPECT_EQ(-3, Live(0)->FieldByName("_sensitivity_auto_level")->GetAsInteger());
    EXPECT_EQ(9, Live(0)->FieldByName("_sensitivity_manual_level")->GetAsInteger());
}

TEST_F(NamedCopiesTest, ModesSaveAsSaveAndLoad) {
    const TModeValues V{5, AnsiString("Smooth"), AnsiString("4"), false, 9, 17, true, false, false, true};
    EditAndPost(Live(1), [&] { AssignMode(Live(1), LiveModeNames(), V); });
    Patterns.ModePattern(1) = StripedPattern(1);
    Copies->SaveModeAs(1);
    EXPECT_EQ(PatternToText(StripedPattern(1)), Text(Tables->tbMm, "PATTERN"));
    // The copy was saved from mode 1 and is loaded into mode 0, so a copy is not tied to the mode
    // it came from. The pattern of mode 0 lands in CurrentModePattern, not in a numbered slot.
    Copies->LoadMode(0);
    EXPECT_EQ(V, ReadMode(Live(0), LiveModeNames()));
    EXPECT_EQ(StripedPattern(1), Patterns.CurrentModePattern);
    // Save rewrites the current copy and keeps its name.
    Patterns.ModePattern(4) = StripedPattern(2);
    Copies->SaveMode(4);
    EXPECT_EQ(1, Tables->tbMm->GetRecordCount());
    EXPECT_EQ("My Mode #001", Text(Tables->tbMm, "NAME"));
    // This test never edited Live(4), so the save replaced the values of V with the defaults a
    // fresh live mode holds.
    EXPECT_EQ(DefaultMode(25), ReadMode(Tables->tbMm, StoredModeNames()));
    Copies->LoadMode(2);
    // For mode 2 the loaded pattern goes into slot 10.
    EXPECT_EQ(StripedPattern(2), Patterns.Slot(10));
}

TEST_F(NamedCopiesTest, PatternsSaveAsSaveAndLoad) {
    Patterns.Slot(5) = StripedPattern(3);
    Copies->SavePatternAs(5);
    Copies->LoadPattern(7);
    EXPECT_EQ(StripedPattern(3), Patterns.Slot(7));
    Patterns.Slot(2) = StripedPattern(4);
    Copies->SavePattern(2);
    EXPECT_EQ("My Pattern #000000", Text(Tables->tbPm, "NAME"));
    // Slot 1 receives what slot 2 held, which shows that the Save replaced the pattern of the
    // single record.
    Copies->LoadPattern(1);
    EXPECT_EQ(StripedPattern(4), Patterns.Slot(1));
    // No slot: nothing happens.
    Copies->SavePatternAs(0);
    Copies->LoadPattern(13);
    EXPECT_EQ(1, Tables->tbPm->GetRecordCount());
}

// What a Save As writes itself, the login name as a pattern's author and
// the detector's settings, goes into a table of another code page as the
// table holds it (here "?" for each Cyrillic letter), where the same text
// typed by the user is refused.
TEST_F(NamedCopiesTest, OwnTextGoesIntoATableOfAnotherCodePageAsItHoldsIt) {
    // "Иван" and "Привет" in code page 1251.
    const AnsiString Ivan = "\xC8\xE2\xE0\xED", Privet = "\xCF\xF0\xE8\xE2\xE5\xF2";
    // Set up before anything is changed, so the code pages and the user name source are put back
    // even when an ASSERT leaves the test early.
    ScopeGuard Back([] {
        SetActiveCodePages(1252, 850);
        SetUserNameSource(nullptr);
    });
    ASSERT_TRUE(SetActiveCodePages(1251, 866));
    SetUserNameSource([Ivan] { return Ivan; });
    TCoreTempDir Dir;
    using S = TStoredTable;
    const S Stored[] = {S::Preferences, S::UniversalSettings, S::Modes, S::Patterns, S::Backup};
    // The language id is set before the tables are opened, and the assertion below confirms that
    // the opened files use code page 1252.
    for (S T : Stored)
        Tables->Stored(T)->SetLanguageId(0x58); // a driver of code page 1252
    Tables->OpenStoredTables(Dir.Path());
    for (S T : Stored) {
        ASSERT_EQ(1252, Tables->Stored(T)->GetDbfFile()->GetUseCodePage());
        // Makes the mirror refuse text its stored table cannot hold, the check that throws at the
        // end of this test. The Save As calls in between have to get past it.
        RefuseTextTheTableCannotHold(Tables->Mirror(T), Tables->Stored(T), StoredFileName(T));
    }
    TModeValues V = DefaultMode(12);
    V.Response = Privet;
    V.Tones = Privet;
    EditAndPost(Live(1), [&] { AssignMode(Live(1), LiveModeNames(), V); });
    // One question mark for each of the six letters of Privet; the four letters of Ivan give four.
    const AnsiString Held = "??????";

    Copies->SavePatternAs(1);
    ASSERT_EQ(1, Tables->tbPm->GetRecordCount());
    EXPECT_EQ("????", Text(Tables->tbPm, "AUTHOR"));
    Copies->SaveModeAs(1);
    ASSERT_EQ(1, Tables->tbMm->GetRecordCount());
    const TModeValues Mode = ReadMode(Tables->tbMm, StoredModeNames());
    // The value is optional. With an empty fallback, a missing one fails the comparison instead of
    // throwing.
    EXPECT_EQ(Held, Mode.Response.value_or(""));
    EXPECT_EQ(Held, Mode.Tones.value_or(""));
    Copies->SaveBackupAs();
    ASSERT_EQ(1, Tables->tbBm->GetRecordCount());
    // A backup holds the fields of several modes in one record, and index 1 picks those of the
    // live mode edited above.
    const TModeValues Backup = ReadMode(Tables->tbBm, BackupModeNames(1));
    EXPECT_EQ(Held, Backup.Response.value_or(""));
    EXPECT_EQ(Held, Backup.Tones.value_or(""));

    // The same name typed is refused, and the record keeps what it held.
    TDataSet* P = Tables->tbPm;
    P->Edit();
    P->FieldByName("AUTHOR")->SetAsString(Ivan);
    EXPECT_THROW(P->Post(), Exception);
    // Gives up the edit that the refused post left pending, so that the field shows the stored
    // value again.
    P->Cancel();
    EXPECT_EQ("????", Text(P, "AUTHOR"));
}

// With no record to work on, a load leaves the live side as it was, and a plain Save does not
// create a record.
TEST_F(NamedCopiesTest, EmptyArchivesLoadNothing) {
    Patterns.Slot(3) = StripedPattern(9);
    Copies->LoadPattern(3);
    Copies->LoadMode(0);
    Copies->LoadBackup();
    Copies->SaveBackup();
    Copies->SaveMode(1);
    EXPECT_EQ(StripedPattern(9), Patterns.Slot(3));
    EXPECT_EQ(0, Tables->tbBm->GetRecordCount());
    EXPECT_EQ(0, Tables->tbMm->GetRecordCount());
}

TEST_F(NamedCopiesTest, BackupSaveAndLoadGiveBackEverythingButALaterQuickMask) {
    const TPreferenceValues P{3, true, true, true, false};
    const TUniversalValues U{true, 30, 2, 1, 1, 30, 1};
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, P);
        AssignUniversal(Live(0), LiveUniversalNames, U);
    });
    std::vector<TModeValues> Modes;
    // The values depend on K, so modes that were swapped or written twice would show. For K = 2
    // the numbers are 3, 4 and 5.
    for (int K = 0; K < LiveModeCount; ++K) {
        Modes.push_back({K + 1, AnsiString("Long"), AnsiString("1"), K % 2 == 0, K + 2, K + 3, true, K > 1,
                         K == 2, false});
        EditAndPost(Live(K), [&] { AssignMode(Live(K), LiveModeNames(), Modes.back()); });
    }
    Patterns.CurrentModePattern = StripedPattern(100);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Patterns.Slot(Slot) = StripedPattern(Slot);
    Copies->SaveBackupAs();
    // The QuickMask field is filled from slot 2, and the preview pattern from slot 1.
    EXPECT_EQ(PatternToText(StripedPattern(2)), Text(Tables->tbBm, "PATTERNQM"));
    EXPECT_EQ(StripedPattern(1), Patterns.BackupPreviewPattern);

    // A copy by value, so it keeps the saved patterns while the originals are wiped.
    const TPatternArrays Saved = Patterns;
    Patterns = TPatternArrays();
    Patterns.Slot(2) = StripedPattern(77); // a QuickMask changed after the save
    for (int K = 0; K < LiveModeCount; ++K)
        EditAndPost(Live(K), [&] { AssignMode(Live(K), LiveModeNames(), DefaultMode(24)); });
    EditAndPost(Live(0), [&] {
        AssignPreferences(Live(0), LivePreferenceNames, DefaultPreferences());
        AssignUniversal(Live(0), LiveUniversalNames, DefaultUniversal());
    });
    Copies->LoadBackup();
    EXPECT_EQ(P, ReadPreferences(Live(0), LivePreferenceNames));
    EXPECT_EQ(U, ReadUniversal(Live(0), LiveUniversalNames));
    for (int K = 0; K < LiveModeCount; ++K)
        EXPECT_EQ(Modes[static_cast<std::size_t>(K)], ReadMode(Live(K), LiveModeNames())) << K;
    EXPECT_EQ(StripedPattern(100), Patterns.CurrentModePattern);
    // The backup holds slot 2 as well, but the load leaves the later pattern 77 there. The other
    // slots come back, so slot 3 must again be StripedPattern(3).
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(Slot == 2 ? StripedPattern(77) : Saved.SlotPattern[static_cast<std::size_t>(Slot)],
                  Patterns.Slot(Slot))
            << Slot;
}

TEST_F(NamedCopiesTest, BackupPictureIsA50By35BitmapOfTheSmartFindPattern) {
    TPatternGrid SmartFind;
    // Grid cells count from 1 and pixels from 0, so cell (1, 1) is pixel (0, 0) and cell (50, 35)
    // is pixel (49, 34).
    SmartFind.Set(1, 1, 1);   // top left: reject
    SmartFind.Set(50, 35, 1); // bottom right: reject
    Patterns.Slot(1) = SmartFind;
    Copies->SaveBackupAs();
    TCoreTempDir Dir;
    {
        // The stream lives in a block of its own, so the file is closed before Python opens it.
        TFileStream Out(Dir / "pattern.bmp", fmCreate);
        static_cast<TBlobField*>(Tables->tbBm->FieldByName("PATTERN"))->SaveToStream(&Out);
    }
    // The headers and three pixels, read with the struct module alone.
    const char* const Check = R"PY(import struct, sys
b = open(sys.argv[1], 'rb').read()
assert b[:2] == b'BM', b[:2]
off, = struct.unpack_from('<I', b, 10)
size, w, h, planes, bpp = struct.unpack_from('<IiiHH', b, 14)
assert (w, abs(h), planes) == (50, 35, 1), (w, h, planes)
assert bpp in (24, 32), bpp
stride = (w * bpp // 8 + 3) & ~3
def px(x, y):
    row = y if h < 0 else abs(h) - 1 - y
    p = off + row * stride + x * bpp // 8
    return b[p + 2] << 16 | b[p + 1] << 8 | b[p]
print('%06X %06X %06X' % (px(0, 0), px(1, 0), px(49, 34)))
)PY";
    std::string Out;
    // A failed assert in the script gives a nonzero exit code, and its output is then shown. Rows
    // are padded to four bytes: 50 pixels at 24 bits take 150 bytes, stored as 152. With a
    // positive height the rows run from the bottom up, so the top row is read as row 34.
    ASSERT_EQ(0, RunSystemPython(Check, {Dir.OS() + "/pattern.bmp"}, Out)) << Out;
    // 0x646464 reject, 0xC0DCC0 accept (the same in either byte order).
    EXPECT_EQ("646464 C0DCC0 646464\n", Out);
}

// The picture follows the record's SmartFind pattern on every post, not
// only on the first: a Save, an edit of the pattern and a post of another
// field each leave a picture of the pattern the record holds then, even
// over a picture gone stale (as another program may leave it).
TEST_F(NamedCopiesTest, EveryPostOfABackupDrawsItsPictureAgain) {
    TDataSet* B = Tables->tbBm;
    // Returns the picture bytes of the current backup, and hides the fixture's bitmap of the same
    // name within this test.
    auto Picture = [&] { return B->FieldByName("PATTERN")->GetAsString(); };
    TPatternGrid Left, Right;
    Left.Set(1, 1, 1);
    Right.Set(50, 35, 1);
    // The pictures of the two patterns, each from a record of its own.
    Patterns.Slot(1) = Left;
    Copies->SaveBackupAs();
    const AnsiString OfLeft = Picture();
    Patterns.Slot(1) = Right;
    Copies->SaveBackupAs();
    const AnsiString OfRight = Picture();
    ASSERT_FALSE(OfLeft.empty());
    // If the two pictures were equal, the cases below could not tell a redrawn one from a wrong
    // one.
    ASSERT_NE(OfLeft, OfRight);
    // Clears the picture with the handler detached, because a post that ran it would draw the
    // picture again at once.
    auto Stale = [&] {
        const TDataSetNotifyEvent Before = B->BeforePost;
        B->BeforePost = TDataSetNotifyEvent();
        EditAndPost(B, [&] { B->FieldByName("PATTERN")->Clear(); });
        B->BeforePost = Before;
    };

    struct TCase {
        const char* What;
        std::function<void()> Post;
        const AnsiString& Expected;
    };
    // The cases run in order on the second backup and build on one another: the first leaves Left
    // in the record, the second puts Right there, and the rename must then still draw Right.
    const TCase Cases[] = {
        {"saved over",
         [&] {
             Patterns.Slot(1) = Left;
             Copies->SaveBackup();
         },
         OfLeft},
        {"pattern edited",
         [&] { EditAndPost(B, [&] { B->FieldByName("PATTERNSF")->SetAsString(PatternToText(Right)); }); },
         OfRight},
        {"renamed", [&] { EditAndPost(B, [&] { B->FieldByName("NAME")->SetAsString("Beach"); }); }, OfRight},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        Stale();
        ASSERT_TRUE(Picture().empty());
        C.Post();
        // Still the second backup: the Save and the edits neither added a record nor moved to
        // another.
        EXPECT_EQ(2, B->FieldByName("IDX")->GetAsInteger());
        // Compared as a plain condition, so a mismatch does not print the binary pictures.
        EXPECT_TRUE(C.Expected == Picture());
    }
}
