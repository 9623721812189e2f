/*
 * Describes the program's tables as lists of column records and builds dataset objects from them.
 * StoredLayout holds the file layouts; MirrorLayout derives the memory copies from those, and
 * ModeLiveLayout cuts its fields from the end of LiveLayout. A layout is used twice: DefineFields
 * turns it into field definitions while the dataset is closed, and ApplyFieldLayout adds labels
 * and ranges from an AfterOpen handler, when the fields exist. The TProgramTables constructor
 * creates the datasets and opens only those in memory. OpenStoredTables then opens the files, and
 * initTableT0 must run once before the live values can be read.
 */
#include "core/ProgramTables.h"

#include "platform/db/BlobField.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "storage/dbf/Dbf.h"
#include "storage/memtable/MemTable.h"

#include <algorithm>
#include <cctype>

namespace {

using C = TColumnType;

// Min and Max stay at their default 0, so a column made here has no range. An empty Label tells
// ApplyFieldLayout to leave the field's own caption alone.
TTableColumn Str(const char* Name, Integer Size, const char* Label = "") {
    return {Name, C::String, Size, Label};
}
// Min and Max are inclusive, and leaving both at 0 means no range, so a range of exactly 0 to 0
// cannot be expressed. Limits such as -3 to 3 work, because the test is for both being zero.
TTableColumn Int(const char* Name, const char* Label = "", Integer Min = 0, Integer Max = 0) {
    return {Name, C::Integer, 0, Label, Min, Max};
}
TTableColumn Bool(const char* Name, const char* Label = "") {
    return {Name, C::Boolean, 0, Label};
}
TTableColumn Blob(const char* Name, const char* Label = "") {
    return {Name, C::Blob, 0, Label};
}
TTableColumn Memo(const char* Name, const char* Label) {
    return {Name, C::Memo, 0, Label};
}
TTableColumn DateCol(const char* Name, const char* Label = "Date") {
    return {Name, C::Date, 0, Label};
}
// The id is numbered by nobody (the program keys its lists on IDX), so it
// is not required: a required id would refuse every saved pattern.
TTableColumn AutoId() {
    return {"id", C::AutoInc, 0, ""};
}

// The ten mode fields of a backup group; Suffix "" for the Current Mode.
void AddBackupMode(std::vector<TTableColumn>& L, const AnsiString& Suffix, const AnsiString& PatternName,
                   const AnsiString& PatternLabel) {
    // A dBase field name holds at most ten characters, so the longest bases here have nine and
    // leave room for a one-digit suffix: "atoneidsn" with "1" gives "atoneidsn1", exactly ten.
    // That is why some bases are a letter shorter than their counterparts in the Modes layout,
    // such as "anooftone" against "anooftones".
    auto N = [&](const char* Base) { return AnsiString(Base) + Suffix; };
    L.push_back({PatternName, C::Blob, 0, PatternLabel});
    L.push_back({N("recdeep"), C::Boolean, 0, "Recovery Deep"});
    L.push_back({N("recfast"), C::Boolean, 0, "Recovery Fast"});
    L.push_back({N("trashdens"), C::Boolean, 0, "Trash Density"});
    L.push_back({N("ground"), C::Boolean, 0, "Ground"});
    L.push_back({N("avolgain"), C::Integer, 0, "Audio Volume Gain", 1, 30});
    L.push_back({N("aresponse"), C::String, 20, "Audio Response"});
    L.push_back({N("anooftone"), C::String, 20, "Audio No. of Tones"});
    L.push_back({N("atoneidsn"), C::Boolean, 0, "Audio Tone ID Sounds"});
    L.push_back({N("atoneidva"), C::Integer, 0, "Audio Tone ID Variability", 1, 30});
    // The label is empty but the range is not: ApplyFieldLayout skips the caption and can still
    // set the limits.
    L.push_back({N("atoneidli"), C::Integer, 0, "", 1, 30});
}

// The preference and universal-setting columns of the named copies and the
// backups.
const std::vector<TTableColumn>& PreferenceColumns() {
    // Shared by the Preferences copies and both backup layouts, so a column added or moved here
    // changes three file layouts and their mirrors at once. The list is built on the first call,
    // and the reference stays good until the program ends.
    static const std::vector<TTableColumn> L = {
        Int("contrast", "Contrast", 1, 30), Bool("ppmode", "Pinpoint Mode"),
        Bool("showsens", "Show Sensitivity"), Bool("showmodinf", "Show Mode Info"),
        Bool("displtout", "Display timeout")};
    return L;
}

const std::vector<TTableColumn>& UniversalColumns() {
    static const std::vector<TTableColumn> L = {Bool("sens", "Sensitivity"),
                                                Int("smanlvl", "Sensitivity Manual Level", 1, 30),
                                                Int("sautolvl", "Sensitivity Auto Level", -3, 3),
                                                Int("audiotrlvl", "Audio Treshold Level", 1, 50),
                                                Int("audiovolim", "Audio Volume Limit", 1, 30),
                                                Int("audiotrpit", "Audio Treshold Pitch", 1, 30),
                                                Int("ncancel", "Noise Cancel", 1, 11)};
    return L;
}

// A named copy: its short name, date and description, then Columns.
std::vector<TTableColumn> CopyLayout(const std::vector<TTableColumn>& Columns) {
    // In these two tables "id" is the text the user gives the copy, up to 40 characters, not the
    // counter that AutoId makes for the others. MirrorLayout therefore keeps it a string.
    std::vector<TTableColumn> L = {Str("id", 40, "Short Description"), DateCol("date"),
                                   Memo("descript", "Full Description")};
    L.insert(L.end(), Columns.begin(), Columns.end());
    return L;
}

// Column order is the field order in the file. The sum is 4 heading columns, 5 preferences, 7
// universal settings, 5 mode groups of 11 (a pattern and ten values), 6 own patterns and 2 more
// patterns, which makes 79.
std::vector<TTableColumn> BackupBakLayout() {
    std::vector<TTableColumn> L = {
        AutoId(),
        Str("name", 100, "Name"),
        DateCol("date"),
        Memo("descript", "Full Description"),
    };
    L.insert(L.end(), PreferenceColumns().begin(), PreferenceColumns().end());
    L.insert(L.end(), UniversalColumns().begin(), UniversalColumns().end());
    AddBackupMode(L, "", "patterncm", "Pattern Current Mode");
    for (int K = 1; K <= 4; ++K) {
        // Builds a string of one character: K = 3 gives '0' + 3, that is "3". This works for
        // single digits only, and a second digit would also push names such as "patternmm1" past
        // ten characters.
        const AnsiString S = AnsiString(1, static_cast<char>('0' + K));
        AddBackupMode(L, S, "patternmm" + S, "Pattern My Mode " + S);
    }
    for (int K = 1; K <= 6; ++K) {
        const AnsiString S = AnsiString(1, static_cast<char>('0' + K));
        L.push_back({"patternmy" + S, C::Blob, 0, "My Pattern " + S});
    }
    L.push_back(Blob("patternsf", "Pattern SmartFind"));
    L.push_back(Blob("patternqm", "Pattern Quick Mask"));
    return L;
}

// Starts from the migration copy's layout and appends six columns, 85 in total, so the first 79
// fields of both backup files agree in name, type and order. Insert new backup-only columns after
// that shared part to keep it so.
std::vector<TTableColumn> BackupLayout() {
    std::vector<TTableColumn> L = BackupBakLayout();
    L.push_back(Str("username", 80, "User Name"));
    L.push_back(Str("usernick", 80, "User Nick Name"));
    L.push_back(Str("usercntry", 40, "User Country"));
    L.push_back(Str("userage", 3));
    L.push_back(Blob("useravatar", "User Avatar"));
    L.push_back(Bool("print"));
    return L;
}

// The column groups are appended in file order: 5 heading columns, 5 notes, 21 flags, 3 texts, 23
// numbers and 7 reserve columns, 64 in total. Reordering a group's array changes the layout of
// newly created files.
std::vector<TTableColumn> PatternsLayout() {
    std::vector<TTableColumn> L = {AutoId(), DateCol("date"), Str("name", 100),
                                   Blob("descript", "Description"), Blob("pattern", "Pattern")};
    const char* Notes[][2] = {{"location", "Location"},
                              {"soilcond", "Soil Conditions"},
                              {"emi", "EMI"},
                              {"trash", "Trash"},
                              {"iron", "Iron"}};
    for (auto& N : Notes)
        L.push_back(Str(N[0], 100, N[1]));
    const char* Flags[][2] = {{"cladcoins", "Clad Coins"},
                              {"agcoins", "Silver Coins"},
                              {"aucoins", "Gold Coins"},
                              {"aujewelry", "Gold Jewelry"},
                              {"aunuggets", "Gold Nuggets"},
                              {"agjewelry", "Silver Jewelry"},
                              {"buttons", "Buttons"},
                              {"bullets", "Bullets"},
                              {"beltplat", "Belt Plates"},
                              {"relics", "Relics"},
                              {"airon", "Iron"},
                              {"other", "Other"},
                              {"foil", "Foil"},
                              {"pulltabs", "Pulltabs"},
                              {"btails", "Beaver Tails"},
                              {"crowncaps", "Crown Caps"},
                              {"screwcaps", "Screw Caps"},
                              {"nails", "Nails"},
                              {"riron", "Iron"},
                              {"ironcoins", "Iron Coins"},
                              {"rother", "Other"}};
    for (auto& F : Flags)
        L.push_back(Bool(F[0], F[1]));
    L.push_back(Str("author", 100, "Author"));
    L.push_back(Str("modes", 20, "User Mode"));
    L.push_back(Str("dpattern", 100, "Discrimination Pattern"));
    // Settings that are Boolean in the Modes and backup layouts, such as "recdeep" and "ground",
    // are integers here, and none of these columns has a range. Code that copies between the
    // tables has to convert the type and cannot count on the field to refuse a value.
    const char* Numbers[][2] = {{"sensmode", "Sensitivity Mode"},
                                {"mansenslvl", "Manual Sensitivity Level"},
                                {"autsenslvl", "Auro Sensitivity Level"},
                                {"treshvolvl", "Treshold Volume Level"},
                                {"vollimit", "Volume Limit"},
                                {"volumegain", "Volume Gain"},
                                {"response", "Response"},
                                {"idnotones", "Tone ID No. of Tones"},
                                {"idsounds", "Tone ID Sounds"},
                                {"idvariabil", "Tone ID Variability"},
                                {"idlimits", "Tone ID Limits"},
                                {"treshpitch", "Treshold Pitch"},
                                {"recdeep", "Recovery Deep"},
                                {"recfast", "Recovery Fast"},
                                {"trashdens", "Trash Density"},
                                {"ground", "Ground"},
                                {"noisecancl", "Noise Cancel"},
                                {"contrast", "Contrast"},
                                {"pinpntmode", "Pinpoint Mode"},
                                {"showsens", "Show Sensitivity"},
                                {"showmodinf", "Show Mode Info"},
                                {"disptout", "Display Timeout"},
                                {"discarea", "Discriminated Area"}};
    for (auto& N : Numbers)
        L.push_back(Int(N[0], N[1]));
    for (const char* S : {"rString1", "rString2", "rString3"})
        L.push_back(Str(S, 100));
    for (const char* I : {"rInt1", "rInt2", "rInt3"})
        L.push_back(Int(I));
    // The empty label is passed on purpose: without it DateCol would caption this reserve column
    // "Date", like the record's real date.
    L.push_back(DateCol("rDate", ""));
    return L;
}

// The switch names every TColumnType and has no default, so a compiler that warns about missing
// cases will point here when a type is added. ftUnknown is reached only by a value outside the
// enum.
TFieldType FieldTypeOf(TColumnType T) {
    switch (T) {
    case C::String:
        return ftString;
    case C::Date:
        return ftDate;
    case C::Memo:
        return ftMemo;
    case C::Blob:
        return ftBlob;
    case C::Integer:
        return ftInteger;
    case C::AutoInc:
        return ftAutoInc;
    case C::Boolean:
        return ftBoolean;
    case C::Graphic:
        return ftGraphic;
    }
    return ftUnknown;
}

// Takes its argument by value and changes that copy. The cast to unsigned char matters:
// std::toupper is undefined for negative values, which a plain char above 127 can be.
AnsiString Upper(AnsiString S) {
    for (char& Ch : S)
        Ch = static_cast<char>(std::toupper(static_cast<unsigned char>(Ch)));
    return S;
}

// The by-value parameter is the working copy, so the shared static layout passed in keeps its
// ranges.
std::vector<TTableColumn> WithoutRanges(std::vector<TTableColumn> Layout) {
    for (TTableColumn& S : Layout)
        S.Min = S.Max = 0;
    return Layout;
}

// Returns a table that has already been told to open. The steps before Open are order-bound: the
// definitions must exist by then, and AfterOpen must be assigned or the labels and ranges would
// miss the opening. The handler holds its own copy of Layout, since it outlives the argument.
TkbmMemTable* NewMemTable(TComponent* Owner, const char* Name, const std::vector<TTableColumn>& Layout) {
    auto* T = new TkbmMemTable(Owner);
    T->SetName(Name);
    T->SetAttachMaxCount(1);
    T->SetAttachedAutoRefresh(true);
    T->SetProgressFlags(TkbmProgressCodes{mtpcLoad, mtpcSave, mtpcCopy});
    T->SetLocaleID(1024);
    DefineFields(T, Layout);
    // Fields exist once the table is open, which in a loading window is
    // when its loading ends.
    T->AfterOpen = TDataSetNotifyEvent([Layout](TDataSet* D) { ApplyFieldLayout(D, Layout); });
    T->Open();
    return T;
}

TDataSource* NewSource(TComponent* Owner, const char* Name, TDataSet* DataSet) {
    auto* S = new TDataSource(Owner);
    S->SetName(Name);
    S->SetDataSet(DataSet);
    return S;
}

// Returns a closed table; its file is not touched until somebody opens it. Name, open mode and
// definitions have to be in place by then, because a missing file is created from them.
TDbf* NewDbf(TComponent* Owner, const char* Name, TStoredTable Table) {
    auto* D = new TDbf(Owner);
    D->SetName(Name);
    D->SetTableLevel(4);
    D->SetTableName(StoredFileName(Table));
    // omAutoCreate lets a missing file be created from the definitions added below. The migration
    // copy is opened with omNormal, so its absence does not leave an empty file behind.
    D->SetOpenMode(Table == TStoredTable::BackupBak ? omNormal : omAutoCreate);
    DefineFields(D, StoredLayout(Table));
    // Captures only the enum value and asks StoredLayout again at each opening. The ranges are
    // dropped, so a stored value outside the detector's limits can still be read and copied; the
    // labels are kept.
    D->AfterOpen =
        TDataSetNotifyEvent([Table](TDataSet* DataSet) { ApplyFieldLayout(DataSet, WithoutRanges(StoredLayout(Table))); });
    return D;
}

} // namespace

// Gives the bare file name; OpenStoredTables supplies the directory through the table's file path.
// Every enumerator has its case, and the last return serves only values outside the enum.
const char* StoredFileName(TStoredTable Table) {
    switch (Table) {
    case TStoredTable::Preferences:
        return "prefer.dbf";
    case TStoredTable::UniversalSettings:
        return "uniset.dbf";
    case TStoredTable::Modes:
        return "modes.dbf";
    case TStoredTable::Patterns:
        return "patterns.dbf";
    case TStoredTable::Backup:
        return "backup.dbf";
    case TStoredTable::BackupBak:
        return "backup.bak.dbf";
    }
    return "";
}

// The first call builds all six layouts, whichever table is asked for, and later calls return
// references to the same lists. Callers that want to change a column must copy it first, as
// MirrorLayout and WithoutRanges do.
const std::vector<TTableColumn>& StoredLayout(TStoredTable Table) {
    static const std::vector<TTableColumn> Prefer = CopyLayout(PreferenceColumns());
    static const std::vector<TTableColumn> Uniset = CopyLayout(UniversalColumns());
    static const std::vector<TTableColumn> Modes = {AutoId(),
                                                    DateCol("date"),
                                                    Str("name", 100),
                                                    Blob("descript", "Description"),
                                                    Blob("pattern", "Pattern"),
                                                    Bool("recdeep", "Recovery Deep"),
                                                    Bool("recfast", "Recovery Fast"),
                                                    Bool("trashdens", "Trash Density"),
                                                    Bool("ground", "Ground"),
                                                    Int("avolgain", "Audio Volume Gain", 1, 30),
                                                    Str("aresponse", 20, "Audio REsponse"),
                                                    Str("anooftones", 20, "Audio No. of Tones"),
                                                    Bool("atoneidsnd", "Audio Tone ID Sounds"),
                                                    Int("atoneidvar", "Audio Tone ID Variability", 1, 30),
                                                    Int("atoneidlim", "", 1, 30)};
    static const std::vector<TTableColumn> Patterns = PatternsLayout();
    static const std::vector<TTableColumn> Backup = BackupLayout();
    static const std::vector<TTableColumn> BackupBak = BackupBakLayout();
    switch (Table) {
    case TStoredTable::Preferences:
        return Prefer;
    case TStoredTable::UniversalSettings:
        return Uniset;
    case TStoredTable::Modes:
        return Modes;
    case TStoredTable::Patterns:
        return Patterns;
    case TStoredTable::Backup:
        return Backup;
    case TStoredTable::BackupBak:
        break;
    }
    // BackupBak leaves the switch by break and is answered here, which also gives the function a
    // return value on every path.
    return BackupBak;
}

// Example for Preferences: id, date, descript and five settings become ID, DATE, DESCRIPT and five
// upper-case names, then IDX, nine fields in all. The backup mirror ends instead with USERAVATAR,
// IDX, PRINT, PATTERN.
std::vector<TTableColumn> MirrorLayout(TStoredTable Table) {
    std::vector<TTableColumn> L;
    // S is a copy, so the renaming and the changes of type and range below do not reach the static
    // layout.
    for (TTableColumn S : StoredLayout(Table)) {
        S.Name = Upper(S.Name);
        // A file may hold what the detector cannot take (another program
        // wrote it): the copies keep it, and only a load into the live
        // values is refused, so the program still starts.
        S.Min = S.Max = 0;
        // The mirror's id is a plain number: the stored one is copied in.
        if (S.Type == C::AutoInc) S.Type = C::Integer;
        L.push_back(S);
        // The comparison needs the upper-case spelling, as S.Name has been converted by now. For
        // the backup, IDX goes in right after the avatar, and the line after the loop leaves that
        // table out so the field is not defined twice.
        if (Table == TStoredTable::Backup && S.Name == "USERAVATAR") L.push_back(Int("IDX"));
    }
    if (Table != TStoredTable::Backup) L.push_back(Int("IDX"));
    // The backup has no stored column called just "pattern"; its patterns carry endings such as
    // "patterncm". The name is therefore free for the picture, whereas in the Modes and Patterns
    // mirrors PATTERN is the stored blob itself.
    if (Table == TStoredTable::Backup) L.push_back({"PATTERN", C::Graphic, 0, ""});
    return L;
}

// The order is a contract: twelve preference and universal fields come first, and the eleven mode
// fields from AudioToneIdLimits to Pattern come last, where ModeLiveLayout picks them by position.
// Put a new shared setting before AudioToneIdLimits; adding a mode field means changing the count
// there too.
const std::vector<TTableColumn>& LiveLayout() {
    namespace F = LiveField;
    static const std::vector<TTableColumn> L = {
        Int(F::Contrast, "", 1, 30),
        Bool(F::PinpointMode),
        Bool(F::ShowSensitivity),
        Bool(F::ShowModeInfo),
        Bool(F::DisplayTimeout),
        Bool(F::Sensitivity),
        Int(F::SensitivityManualLevel, "", 1, 30),
        Int(F::SensitivityAutoLevel, "", -3, 3),
        Int(F::AudioThresholdLevel, "", 1, 50),
        Int(F::AudioVolumeLimit, "", 1, 30),
        Int(F::AudioThresholdPitch, "", 1, 30),
        Int(F::NoiseCancel, "", 1, 11),
        Int(F::AudioToneIdLimits, "", 1, 30),
        Int(F::AudioToneIdVariability, "Audio Tone ID Variability", 1, 30),
        Bool(F::AudioToneIdSounds, "Audio Tone ID Sounds"),
        Str(F::AudioNoOfTones, 20, "Audio No. of Tones"),
        Str(F::AudioResponse, 20, "Audio REsponse"),
        Int(F::AudioVolumeGain, "Audio Volume Gain", 1, 30),
        Bool(F::Ground, "Ground"),
        Bool(F::TrashDensity, "Trash Density"),
        Bool(F::RecoveryFast, "Recovery Fast"),
        Bool(F::RecoveryDeep, "Recovery Deep"),
        Blob(F::Pattern, "Pattern"),
    };
    return L;
}

// Limits are inclusive: for NoiseCancel, 11 passes and 12 does not, and for SensitivityAutoLevel
// -3 passes. Names are compared with exact case, and a name that is not in the live layout counts
// as having no range, so a misspelt one returns true.
bool InLiveRange(const char* FieldName, const std::optional<Integer>& Value) {
    if (!Value) return false;
    for (const TTableColumn& S : LiveLayout())
        if (S.Name == FieldName) return (S.Min == 0 && S.Max == 0) || (*Value >= S.Min && *Value <= S.Max);
    return true;
}

std::vector<TTableColumn> ModeLiveLayout() {
    const auto& All = LiveLayout();
    // Takes the tail of the 23 live fields, index 12 (AudioToneIdLimits) to 22 (Pattern). The 11
    // has to follow the number of mode fields at the end of LiveLayout.
    return {All.end() - 11, All.end()};
}

// Only name, type and size go into a definition; labels and ranges wait for ApplyFieldLayout.
// Definitions are added without clearing earlier ones, so call this once per dataset.
void DefineFields(TDataSet* DataSet, const std::vector<TTableColumn>& Layout) {
    for (const TTableColumn& S : Layout)
        DataSet->GetFieldDefs()->Add(S.Name, FieldTypeOf(S.Type), S.Size);
}

// Fields are found by name, not position, and a column the dataset lacks is passed over, so an
// existing file with fewer fields still gets its labels. Needs an open dataset. The first pass
// only finds out whether a label will be set, to spare the controls when there is none.
void ApplyFieldLayout(TDataSet* DataSet, const std::vector<TTableColumn>& Layout) {
    // Each label set is a layout change that every control on the table
    // reads again (a grid reloads its records): with the controls off they
    // are told once, after the last label.
    const bool Relabels = std::any_of(Layout.begin(), Layout.end(), [DataSet](const TTableColumn& S) {
        return !S.Label.empty() && DataSet->FindField(S.Name) != nullptr;
    });
    if (Relabels) DataSet->DisableControls();
    // Runs on return and also when a setter throws, so the controls cannot stay disabled. It
    // repeats the Relabels test because enabling must match the disabling above one for one.
    ScopeGuard Enable([DataSet, Relabels] {
        if (Relabels) DataSet->EnableControls();
    });
    for (const TTableColumn& S : Layout) {
        TField* F = DataSet->FindField(S.Name);
        if (F == nullptr) continue;
        if (!S.Label.empty()) F->SetDisplayLabel(S.Label);
        // A description is text, whether kept as a memo or a blob: lists show
        // it, not the field's kind ("(MEMO)").
        if (SameText(S.Name, "descript") && dynamic_cast<TBlobField*>(F) != nullptr)
            F->OnGetText = TFieldGetTextEvent([](TField* Sender, AnsiString& Text, bool) { Text = Sender->GetAsString(); });
        // Null for a field that is not an integer; the test below then skips the limits. It also
        // skips columns whose Min and Max are both 0, which would otherwise allow nothing but
        // zero.
        auto* I = dynamic_cast<TIntegerField*>(F);
        if ((S.Min != 0 || S.Max != 0) && I != nullptr) {
            I->SetMinValue(S.Min);
            I->SetMaxValue(S.Max);
        }
    }
}

// The datasets come before their data sources, which take the pointers. Owner owns every
// component, so this object frees none of them. On return the dBase tables are closed, and t0 to
// t4 have no record yet.
TProgramTables::TProgramTables(TComponent* Owner) {
    using S = TStoredTable;
    T0a = NewDbf(Owner, "T0a", S::Preferences);
    T0b = NewDbf(Owner, "T0b", S::UniversalSettings);
    tbM = NewDbf(Owner, "tbM", S::Modes);
    tbP = NewDbf(Owner, "tbP", S::Patterns);
    tbB = NewDbf(Owner, "tbB", S::Backup);
    tbBbak = NewDbf(Owner, "tbBbak", S::BackupBak);
    T0am = NewMemTable(Owner, "T0am", MirrorLayout(S::Preferences));
    T0bm = NewMemTable(Owner, "T0bm", MirrorLayout(S::UniversalSettings));
    tbMm = NewMemTable(Owner, "tbMm", MirrorLayout(S::Modes));
    tbPm = NewMemTable(Owner, "tbPm", MirrorLayout(S::Patterns));
    tbBm = NewMemTable(Owner, "tbBm", MirrorLayout(S::Backup));
    // The handler keeps a pointer to this object, so the object has to live as long as a mirror
    // can still delete records. The live tables get no such handler, since they have no IDX field.
    for (TkbmMemTable* M : {T0am, T0bm, tbMm, tbPm, tbBm})
        M->AfterDelete = TDataSetNotifyEvent([this](TDataSet* D) { T0amAfterDelete(D); });
    const char* LiveNames[5] = {"t0", "t1", "t2", "t3", "t4"};
    // t0 gets all 23 fields, t1 to t4 only the eleven mode fields. Reading a preference such as
    // Contrast must therefore go to t0.
    for (int K = 0; K < 5; ++K)
        t[K] = NewMemTable(Owner, LiveNames[K], K == 0 ? LiveLayout() : ModeLiveLayout());
    dsT0a = NewSource(Owner, "dsT0a", T0am);
    dsT0b = NewSource(Owner, "dsT0b", T0bm);
    dsM = NewSource(Owner, "dsM", tbMm);
    dsP = NewSource(Owner, "dsP", tbPm);
    dsB = NewSource(Owner, "dsB", tbBm);
    const char* SourceNames[5] = {"dsT0", "dsT1", "dsT2", "dsT3", "dsT4"};
    for (int K = 0; K < 5; ++K)
        dsT[K] = NewSource(Owner, SourceNames[K], t[K]);
}

// BackupBak is answered by the last return, so it yields tbBbak, which the constructor creates but
// OpenStoredTables does not open.
TDbf* TProgramTables::Stored(TStoredTable Table) const {
    switch (Table) {
    case TStoredTable::Preferences:
        return T0a;
    case TStoredTable::UniversalSettings:
        return T0b;
    case TStoredTable::Modes:
        return tbM;
    case TStoredTable::Patterns:
        return tbP;
    case TStoredTable::Backup:
        return tbB;
    case TStoredTable::BackupBak:
        break;
    }
    return tbBbak;
}

// There are five mirrors for six stored tables: Backup and BackupBak both give tbBm.
TkbmMemTable* TProgramTables::Mirror(TStoredTable Table) const {
    switch (Table) {
    case TStoredTable::Preferences:
        return T0am;
    case TStoredTable::UniversalSettings:
        return T0bm;
    case TStoredTable::Modes:
        return tbMm;
    case TStoredTable::Patterns:
        return tbPm;
    case TStoredTable::Backup:
    case TStoredTable::BackupBak:
        break;
    }
    return tbBm;
}

// The tables are opened one after another, so an exception from one leaves the earlier ones open
// and the later ones closed. The migration copy is not in the list; whoever needs it sets its path
// and opens it.
void TProgramTables::OpenStoredTables(const AnsiString& Directory) {
    using S = TStoredTable;
    for (S Table : {S::Preferences, S::UniversalSettings, S::Modes, S::Patterns, S::Backup}) {
        TDbf* D = Stored(Table);
        // Closing first lets this be called again with another directory, as the path has to
        // change while the table is closed.
        D->Close();
        D->SetFilePath(Directory.empty() ? AnsiString(".\\") : Directory);
        D->Open();
    }
}

// Appends without looking for an existing record, so a second call would give each live table a
// second one. It works in two passes: the twelve fields only t0 has, then the mode values shared
// by all five tables. Every number lies within its LiveLayout range, for example 22 in 1 to 30 and
// 6 in 1 to 11.
void TProgramTables::initTableT0() {
    namespace F = LiveField;
    TkbmMemTable* T0 = t[0];
    T0->Append();
    T0->FieldByName(F::Contrast)->SetAsInteger(15);
    T0->FieldByName(F::PinpointMode)->SetAsBoolean(false);
    T0->FieldByName(F::ShowSensitivity)->SetAsBoolean(true);
    T0->FieldByName(F::ShowModeInfo)->SetAsBoolean(false);
    T0->FieldByName(F::DisplayTimeout)->SetAsBoolean(false);
    T0->FieldByName(F::Sensitivity)->SetAsBoolean(false);
    T0->FieldByName(F::SensitivityManualLevel)->SetAsInteger(22);
    T0->FieldByName(F::SensitivityAutoLevel)->SetAsInteger(0);
    T0->FieldByName(F::AudioThresholdLevel)->SetAsInteger(30);
    T0->FieldByName(F::AudioVolumeLimit)->SetAsInteger(30);
    T0->FieldByName(F::AudioThresholdPitch)->SetAsInteger(15);
    T0->FieldByName(F::NoiseCancel)->SetAsInteger(6);
    T0->Post();
    // t0 got its record above, so it is edited; appending would split its values over two records.
    // The others are still empty and need Append. Pattern is not set here, so it stays null until
    // something fills it.
    for (int K = 0; K < 5; ++K) {
        TkbmMemTable* T = t[K];
        if (K > 0)
            T->Append();
        else
            T->Edit();
        T->FieldByName(F::RecoveryDeep)->SetAsBoolean(false);
        T->FieldByName(F::RecoveryFast)->SetAsBoolean(false);
        T->FieldByName(F::TrashDensity)->SetAsBoolean(false);
        T->FieldByName(F::Ground)->SetAsBoolean(true);
        T->FieldByName(F::AudioVolumeGain)->SetAsInteger(24);
        T->FieldByName(F::AudioResponse)->SetAsString("Normal");
        T->FieldByName(F::AudioNoOfTones)->SetAsString("Multi");
        T->FieldByName(F::AudioToneIdSounds)->SetAsBoolean(true);
        T->FieldByName(F::AudioToneIdVariability)->SetAsInteger(25);
        T->FieldByName(F::AudioToneIdLimits)->SetAsInteger(30);
        T->Post();
    }
}

// Closes the gap a deletion leaves: with IDX 1, 2, 4, 5 after the third record is gone, the walk
// writes 1, 2, 3, 4. On an empty table the count is 0 and the loop does not run. The dataset needs
// an IDX field.
void TProgramTables::T0amAfterDelete(TDataSet* DataSet) {
    DataSet->DisableControls();
    // Declared before the bookmark is taken, so it fires after the cursor has been put back. The
    // attached controls then see the final position, not the walk through the records.
    ScopeGuard Enable([&] { DataSet->EnableControls(); });
    const auto Mark = DataSet->GetBookmark();
    DataSet->First();
    const Integer Count = DataSet->GetRecordCount();
    // Both bounds are kept: the count, read once beforehand, limits the number of steps, and Eof
    // ends the walk if fewer records are reached.
    for (Integer I = 1; I <= Count && !DataSet->GetEof(); ++I) {
        DataSet->Edit();
        DataSet->FieldByName("IDX")->SetAsInteger(I);
        DataSet->Post();
        DataSet->Next();
    }
    // The walk ends away from the starting record, so the cursor is put back, but only if the
    // bookmark still points at something; otherwise it stays where the loop left it.
    if (!Mark.empty() && DataSet->BookmarkValid(Mark)) DataSet->GotoBookmark(Mark);
}
