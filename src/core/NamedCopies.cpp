/*
 * Moves the detector's values and patterns between the live records and the archive tables. A save
 * reads the live values into plain structs and writes them under the stored field names; a load
 * runs the other way, with the two name lists pairing the fields. New records go through
 * AppendAndPost, rewritten ones through EditAndPost. Posting a backup record also runs
 * tbBmBeforePost, which derives the preview and the picture from the record, so the patterns must
 * be in it before the post.
 */
#include "core/NamedCopies.h"

#include "core/DetectorFrame.h"
#include "core/LiveValues.h"
#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "core/StoredText.h"
#include "platform/db/BlobField.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "storage/memtable/MemTable.h"

#include <array>
#include <memory>
#include <optional>

namespace {

// Appends a record numbered after the ones there; returns that number.
Integer AppendNumbered(TDataSet* Table) {
    // Counted before Append, so that only the records already there count: with 4 of them the new
    // one gets IDX 5.
    const Integer N = Table->GetRecordCount() + 1;
    Table->Append();
    Table->FieldByName("IDX")->SetAsInteger(N);
    return N;
}

bool HasCurrent(TDataSet* Table) {
    return Table->GetRecordCount() > 0;
}

AnsiString Text(TDataSet* D, const AnsiString& Field) {
    return D->FieldByName(Field)->GetAsString();
}

void SetText(TDataSet* D, const AnsiString& Field, const AnsiString& Value) {
    D->FieldByName(Field)->SetAsString(Value);
}

// What the program writes itself (a name it makes, the login name, the
// detector's settings) goes in as Table holds it: only the user's typing is
// refused for letters the table's code page lacks, and a Save As must not
// fail for the name the user logged on with.
void SetOwnText(TDbf* Table, TDataSet* D, const AnsiString& Field, const AnsiString& Value) {
    SetText(D, Field, TextTheTableHolds(Table, Value));
}

// V comes by value, so the live values stay as they are and only the copy to be stored is fitted.
// Texts that are unset stay unset.
TModeValues AsHeldBy(TDbf* Table, TModeValues V) {
    for (std::optional<AnsiString>* S : {&V.Response, &V.Tones})
        if (*S) **S = TextTheTableHolds(Table, **S);
    return V;
}

// Appends and fills a record; cancels it when filling fails.
template <class F> void AppendAndPost(TDataSet* Table, F&& Fill) {
    const Integer N = AppendNumbered(Table);
    // Set once the record is open and kept through the post: an exception from Fill or from Post
    // cancels the record and still reaches the caller.
    ScopeFailGuard Undo([&] { Table->Cancel(); });
    Fill(N);
    Table->Post();
}

} // namespace

AnsiString ZeroPadded(Integer Value, Integer Digits) {
    AnsiString S = IntToStr(Value);
    // Pads but never cuts: 7 with 3 digits gives "007", 1234 with 3 digits stays "1234".
    while (static_cast<Integer>(S.size()) < Digits)
        S.insert(S.begin(), '0');
    return S;
}

TNamedCopies::TNamedCopies(TProgramTables* Tables, TPatternArrays* Patterns, TBitmap* Picture)
    : FTables(Tables), FPatterns(Patterns), FPicture(Picture) {
    // The handler holds a bare pointer to this object, which must therefore outlive every post to
    // tbBm. It also runs for posts that do not start in this class.
    FTables->tbBm->BeforePost = TDataSetNotifyEvent([this](TDataSet* D) { tbBmBeforePost(D); });
}

void TNamedCopies::SavePreferencesAs() {
    TDataSet* T = FTables->T0am;
    // Read before the append, so a failing read leaves no new record behind.
    const TPreferenceValues V = ReadPreferences(FTables->Live(0), LivePreferenceNames);
    AppendAndPost(T, [&](Integer N) {
        // The record itself belongs to T0am; T0a only tells which letters the text may hold. The
        // other saves pair their tables in the same way. N = 7 gives "My preferences #07", N = 120
        // gives "My preferences #120".
        SetOwnText(FTables->T0a, T, "ID", "My preferences #" + ZeroPadded(N, 2));
        T->FieldByName("DATE")->SetAsDateTime(Now());
        AssignPreferences(T, StoredPreferenceNames, V);
    });
}

void TNamedCopies::LoadPreferences() {
    if (!HasCurrent(FTables->T0am)) return;
    const TPreferenceValues V = ReadPreferences(FTables->T0am, StoredPreferenceNames);
    TDataSet* T0 = FTables->Live(0);
    // V was read in full beforehand, so the live record is opened for editing only once all the
    // stored values are at hand.
    EditAndPost(T0, [&] { AssignPreferences(T0, LivePreferenceNames, V); });
}

void TNamedCopies::SaveUniversalSettingsAs() {
    TDataSet* T = FTables->T0bm;
    const TUniversalValues V = ReadUniversal(FTables->Live(0), LiveUniversalNames);
    AppendAndPost(T, [&](Integer N) {
        SetOwnText(FTables->T0b, T, "ID", "My Settings #" + ZeroPadded(N, 3));
        T->FieldByName("DATE")->SetAsDateTime(Now());
        AssignUniversal(T, StoredUniversalNames, V);
    });
}

void TNamedCopies::LoadUniversalSettings() {
    if (!HasCurrent(FTables->T0bm)) return;
    const TUniversalValues V = ReadUniversal(FTables->T0bm, StoredUniversalNames);
    TDataSet* T0 = FTables->Live(0);
    EditAndPost(T0, [&] { AssignUniversal(T0, LiveUniversalNames, V); });
}

// Shared by SaveModeAs and SaveMode. It leaves NAME alone, so rewriting a copy keeps the name it
// has. The response and tones texts are fitted to tbM before they are stored.
void TNamedCopies::WriteMode(TDataSet* Record, Integer Mode) {
    Record->FieldByName("DATE")->SetAsDateTime(Now());
    AssignMode(Record, StoredModeNames(),
               AsHeldBy(FTables->tbM, ReadMode(FTables->Live(Mode), LiveModeNames())));
    SetText(Record, "PATTERN", PatternToText(FPatterns->ModePattern(Mode)));
}

void TNamedCopies::SaveModeAs(Integer Mode) {
    // Tested first because Mode picks both the live record and the pattern; another number does
    // nothing.
    if (!IsLiveMode(Mode)) return;
    TDataSet* T = FTables->tbMm;
    AppendAndPost(T, [&](Integer N) {
        SetOwnText(FTables->tbM, T, "NAME", "My Mode #" + ZeroPadded(N, 3));
        WriteMode(T, Mode);
    });
}

void TNamedCopies::SaveMode(Integer Mode) {
    TDataSet* T = FTables->tbMm;
    if (!IsLiveMode(Mode) || !HasCurrent(T)) return;
    EditAndPost(T, [&] { WriteMode(T, Mode); });
}

void TNamedCopies::LoadMode(Integer Mode) {
    TDataSet* Copy = FTables->tbMm;
    if (!IsLiveMode(Mode) || !HasCurrent(Copy)) return;
    // Values and pattern are both read before the live record is edited. Inside the edit the
    // pattern follows AssignMode, so an exception from the values leaves the live pattern
    // unchanged.
    const TModeValues V = ReadMode(Copy, StoredModeNames());
    const TPatternGrid Pattern = PatternFromText(Text(Copy, "PATTERN"));
    TDataSet* T = FTables->Live(Mode);
    EditAndPost(T, [&] {
        AssignMode(T, LiveModeNames(), V);
        FPatterns->ModePattern(Mode) = Pattern;
    });
}

void TNamedCopies::SavePatternAs(Integer Slot) {
    if (IsPatternSlot(Slot)) SavePatternAs(FPatterns->Slot(Slot));
}

void TNamedCopies::SavePatternAs(const TPatternGrid& Pattern) {
    TDataSet* T = FTables->tbPm;
    AppendAndPost(T, [&](Integer N) {
        // Patterns and backups are stamped with the day alone, preferences, universal settings and
        // modes with the time as well.
        T->FieldByName("DATE")->SetAsDateTime(Date());
        // N already counts the new record. With 12 records there, N is 13: IDX becomes 13 but the
        // name is "My Pattern #000012".
        SetOwnText(FTables->tbP, T, "NAME", "My Pattern #" + ZeroPadded(N - 1, 6));
        SetOwnText(FTables->tbP, T, "AUTHOR", CurrentUserName());
        SetText(T, "PATTERN", PatternToText(Pattern));
    });
}

void TNamedCopies::SavePattern(Integer Slot) {
    if (IsPatternSlot(Slot)) SavePattern(FPatterns->Slot(Slot));
}

void TNamedCopies::SavePattern(const TPatternGrid& Pattern) {
    TDataSet* T = FTables->tbPm;
    if (!HasCurrent(T)) return;
    // NAME and AUTHOR are left out on purpose of the rewrite: the copy keeps both, and only its
    // day and cells change.
    EditAndPost(T, [&] {
        T->FieldByName("DATE")->SetAsDateTime(Date());
        SetText(T, "PATTERN", PatternToText(Pattern));
    });
}

void TNamedCopies::LoadPattern(Integer Slot) {
    TDataSet* T = FTables->tbPm;
    if (!IsPatternSlot(Slot) || !HasCurrent(T)) return;
    // Slots live only in the pattern arrays here, so no live record is edited or posted.
    FPatterns->Slot(Slot) = PatternFromText(Text(T, "PATTERN"));
}

// Fills everything but the name and IDX, for a new record and a rewritten one alike. Live(0) is
// read twice, once for preferences and universal settings and once as mode 0.
void TNamedCopies::WriteBackup(TDataSet* B) {
    TDataSet* T0 = FTables->Live(0);
    B->FieldByName("DATE")->SetAsDateTime(Date());
    AssignPreferences(B, StoredPreferenceNames, ReadPreferences(T0, LivePreferenceNames));
    AssignUniversal(B, StoredUniversalNames, ReadUniversal(T0, LiveUniversalNames));
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
        AssignMode(B, BackupModeNames(Mode),
                   AsHeldBy(FTables->tbB, ReadMode(FTables->Live(Mode), LiveModeNames())));
        // Mode 0 gives "PATTERNCM", mode 3 gives "PATTERNMM3". LoadBackup builds the same names
        // and must stay in step.
        const AnsiString Field = Mode == 0 ? AnsiString("PATTERNCM") : "PATTERNMM" + IntToStr(Mode);
        SetText(B, Field, PatternToText(FPatterns->ModePattern(Mode)));
    }
    // Slots 9..12 are not part of a backup. Slot 1 fills PATTERNSF, which tbBmBeforePost reads
    // when the record is posted.
    for (Integer Slot : {3, 4, 5, 6, 7, 8, 2, 1})
        SetText(B, PatternSlotInfo(Slot)->BackupField, PatternToText(FPatterns->Slot(Slot)));
}

void TNamedCopies::SaveBackupAs() {
    TDataSet* T = FTables->tbBm;
    AppendAndPost(T, [&](Integer N) {
        SetOwnText(FTables->tbB, T, "NAME", "My Backup #" + ZeroPadded(N, 3));
        WriteBackup(T);
    });
}

void TNamedCopies::SaveBackup() {
    TDataSet* T = FTables->tbBm;
    if (!HasCurrent(T)) return;
    EditAndPost(T, [&] { WriteBackup(T); });
}

void TNamedCopies::LoadBackup() {
    TDataSet* B = FTables->tbBm;
    if (!HasCurrent(B)) return;
    // Everything is read and checked before anything changes: a record with a
    // value the live tables cannot hold would otherwise leave the detector's
    // values half loaded, the rest silently kept.
    const TPreferenceValues P = ReadPreferences(B, StoredPreferenceNames);
    const TUniversalValues U = ReadUniversal(B, StoredUniversalNames);
    std::array<TModeValues, LiveModeCount> Modes;
    std::array<TPatternGrid, LiveModeCount> ModePatterns;
    bool InRange = PreferencesInRange(P) && UniversalInRange(U);
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
        const auto K = static_cast<std::size_t>(Mode);
        Modes[K] = ReadMode(B, BackupModeNames(Mode));
        // One value out of range in any mode refuses the whole backup. The loop still reads the
        // remaining modes; patterns take no part in this test.
        InRange = InRange && ModeInRange(Modes[K]);
        const AnsiString Field = Mode == 0 ? AnsiString("PATTERNCM") : "PATTERNMM" + IntToStr(Mode);
        ModePatterns[K] = PatternFromText(Text(B, Field));
    }
    if (!InRange)
        throw ERangeError("\"" + Text(B, "NAME") + "\" holds a value outside its range: nothing was loaded");

    TDataSet* T0 = FTables->Live(0);
    EditAndPost(T0, [&] {
        AssignPreferences(T0, LivePreferenceNames, P);
        AssignUniversal(T0, LiveUniversalNames, U);
    });
    // Live(0) is edited a second time here, now for the values of mode 0. Each mode's record is
    // posted on its own, with its pattern set in the same step.
    for (Integer Mode = 0; Mode < LiveModeCount; ++Mode) {
        const auto K = static_cast<std::size_t>(Mode);
        TDataSet* T = FTables->Live(Mode);
        EditAndPost(T, [&] {
            AssignMode(T, LiveModeNames(), Modes[K]);
            FPatterns->ModePattern(Mode) = ModePatterns[K];
        });
    }
    // The QuickMask slot keeps its pattern: a backup does not restore it.
    for (Integer Slot : {3, 4, 5, 6, 7, 8, 1})
        FPatterns->Slot(Slot) = PatternFromText(Text(B, PatternSlotInfo(Slot)->BackupField));
}

void TNamedCopies::tbBmBeforePost(TDataSet* DataSet) {
    FPatterns->BackupPreviewPattern = PatternFromText(Text(DataSet, "PATTERNSF"));
    if (OnBackupPreviewChanged) OnBackupPreviewChanged();
    // The preview is set and announced before this test, so it follows the record even when there
    // is no bitmap to draw in.
    if (FPicture == nullptr) return;
    RenderPatternBitmap(FPatterns->BackupPreviewPattern, FPicture->GetCanvas());
    auto Stream = std::make_unique<TMemoryStream>();
    FPicture->SaveToStream(Stream.get());
    // Saving leaves the stream at its end; it is rewound so that the field gets the picture from
    // its first byte.
    Stream->SetPosition(0);
    // In a backup record PATTERN is the picture, a blob field as the cast demands; in mode and
    // pattern copies the field of that name holds the pattern as text.
    static_cast<TBlobField*>(DataSet->FieldByName("PATTERN"))->LoadFromStream(Stream.get());
}
