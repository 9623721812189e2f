/*
 * Keeps application settings in an ini file that other programs may write too. A path is split
 * into section and key, the value is turned into text, and both go to an in-memory ini file that
 * also records each change. Saving reads the file again and replays only those changes over it, so
 * foreign edits elsewhere in the file survive. Access to a value reloads first if needed, and a
 * change is flushed afterwards if automatic flushing asks for it. The file store at the end
 * supplies the actual loading and saving.
 */
#include "support/JvAppIniStorage.h"

#include "corelib/JclFileUtils.h"
#include "corelib/JclSysInfo.h"
#include "corelib/JvCommonUtils.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "support/JvTranslateString.h"

#include <cmath>
#include <cstdint>

// --- the in-memory file ---

TJvMemIniFile::TJvMemIniFile(const AnsiString& AFileName) : TMemIniFile(AFileName) {}

// Used both for the live text and for the replay in UpdateFile, so a recorded change has the same
// effect in both. For ckReplace, Value holds the whole text and whatever came before is dropped.
void TJvMemIniFile::Apply(TIniText& Ini, const TChange& C) {
    switch (C.Kind) {
    case TChange::ckWrite:
        Ini.WriteValue(C.Section, C.Key, C.Value);
        break;
    case TChange::ckDeleteKey:
        Ini.DeleteKey(C.Section, C.Key);
        break;
    case TChange::ckEraseSection:
        Ini.EraseSection(C.Section);
        break;
    case TChange::ckReplace:
        Ini.SetText(C.Value);
        break;
    }
}

// The change is recorded first and then applied from the record. The comparison is with the copy
// in memory, not with the file, so an edit made by others since the last load does not count.
void TJvMemIniFile::WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) {
    AnsiString Old;
    // Writing what is there already changes nothing.
    if (GetIni().FindValue(Section, Ident, Old) && Old == Value) return;
    FChanges.push_back({TChange::ckWrite, Section, Ident, Value});
    Apply(GetIni(), FChanges.back());
}

// Deleting what is not there leaves no record, so it does not cause a save later.
void TJvMemIniFile::DeleteKey(const AnsiString& Section, const AnsiString& Ident) {
    if (!GetIni().ValueExists(Section, Ident)) return;
    FChanges.push_back({TChange::ckDeleteKey, Section, Ident, AnsiString()});
    Apply(GetIni(), FChanges.back());
}

void TJvMemIniFile::EraseSection(const AnsiString& Section) {
    if (!GetIni().SectionExists(Section)) return;
    FChanges.push_back({TChange::ckEraseSection, Section, AnsiString(), AnsiString()});
    Apply(GetIni(), FChanges.back());
}

// Recorded without comparing. On replay it replaces all that was read from the file, including
// edits by others; changes recorded after it still apply on top.
void TJvMemIniFile::SetText(const AnsiString& Text) {
    FChanges.push_back({TChange::ckReplace, AnsiString(), AnsiString(), Text});
    Apply(GetIni(), FChanges.back());
}

// Forgets the records as well: emptying the memory is not an edit, and the next save must not
// carry older changes into the file.
void TJvMemIniFile::Clear() {
    TMemIniFile::Clear();
    FChanges.clear();
}

// Changes not yet saved are lost here, so a caller that wants to keep them has to flush first, as
// ChangeFile does.
void TJvMemIniFile::Load(const AnsiString& AFileName) {
    Rename(AFileName, true);
    FChanges.clear();
}

// Suppose A=1 was loaded, this program set A=3 and another one has since added B=2 to the file.
// The merge starts from A=1 and B=2, replays the write, and saves A=3 and B=2.
void TJvMemIniFile::UpdateFile() {
    TIniText Merged;
    // Without a file the merge starts empty, and only the recorded changes get into the new one.
    if (!GetFileName().empty() && FileExists(GetFileName()))
        Merged.SetText(LoadFileText(GetFileName(), MaxIniFileSize));
    for (const TChange& C : FChanges)
        Apply(Merged, C);
    GetIni() = std::move(Merged);
    TMemIniFile::UpdateFile();
    // Comes last, so that the changes stay recorded for another attempt when reading or writing
    // throws.
    FChanges.clear();
}

// --- the memory-file store ---

namespace {

// The read-only attribute, or no permission to write: the superuser could
// write a file without write bits, but the file says it is not to be written.
bool FilePhysicallyReadOnlyAt(const AnsiString& FileName) {
    // A file that does not exist yet is not read-only; otherwise it could never be created by a
    // flush.
    if (FileName.empty() || !FileExists(FileName)) return false;
    const Integer Attr = FileGetAttr(FileName);
    // A failed query gives a negative number, in which the read-only bit would seem set, hence the
    // test of the sign.
    return FileIsReadOnly(FileName) || (Attr >= 0 && (Attr & faReadOnly));
}

} // namespace

TJvCustomAppMemoryFileStorage::TJvCustomAppMemoryFileStorage(TComponent* AOwner)
    : TJvCustomAppStorage(AOwner) {}

// Pending changes belong to the old file, so they are flushed before Change can alter the name,
// and the store is reloaded only once the new name is resolved. While loading or updating, just
// the name is worked out.
template <class F> void TJvCustomAppMemoryFileStorage::ChangeFile(F&& Change) {
    const bool Live = !IsLoading() && !IsUpdating();
    if (Live) Flush();
    Change();
    RecalculateFullName();
    if (Live) ReloadStore();
}

void TJvCustomAppMemoryFileStorage::SetFileName(const AnsiString& Value) {
    if (Value == FFileName) return;
    ChangeFile([&] {
        // The default extension is added only if the file name itself has no dot; a dot in a
        // folder name does not count. So "settings" gets one and "settings.cfg" stays as it is.
        AnsiString Ext = DefaultFileExtension();
        if (!Ext.empty() && ExtractFileName(Value).find('.') == AnsiString::npos)
            FFileName = PathEnsureExtension(Value, Ext);
        else
            FFileName = Value;
    });
}

void TJvCustomAppMemoryFileStorage::SetLocation(TFileLocation Value) {
    if (Value == FLocation) return;
    ChangeFile([&] { FLocation = Value; });
}

// Goes through ChangeFile because the handler can supply a different file when the location is
// flCustom.
void TJvCustomAppMemoryFileStorage::SetOnGetFileName(const TJvAppStorageGetFileNameEvent& Value) {
    ChangeFile([&] { FOnGetFileName = Value; });
}

AnsiString TJvCustomAppMemoryFileStorage::ResolveCustomFileName(const AnsiString& Expanded) {
    AnsiString Name = Expanded;
    if (FOnGetFileName) FOnGetFileName(this, Name);
    return Name;
}

void TJvCustomAppMemoryFileStorage::RecalculateFullName() {
    // With flCustom an empty name goes on, since the event may fill it in. An empty resolved name
    // means that there is no file: Flush does nothing and ReloadStore clears the memory.
    if (FFileName.empty() && FLocation != flCustom) {
        FResolvedFileName.clear();
    } else {
        const AnsiString Expanded = GetActiveTranslateStringEngine()->ExpandMacros(FFileName);
        const AnsiString NamePart = ExtractFileName(Expanded);
        switch (FLocation) {
        case flCustom:
            FResolvedFileName = ResolveCustomFileName(Expanded);
            break;
        case flWindows:
            FResolvedFileName = PathWithTrailingSeparator(GetWindowsFolderPath()) + NamePart;
            break;
        case flTemp:
            FResolvedFileName = PathWithTrailingSeparator(GetTempFolderPath()) + NamePart;
            break;
        case flExeFile:
            FResolvedFileName = PathWithTrailingSeparator(ExtractFilePath(ParamStr(0))) + NamePart;
            break;
        case flUserFolder:
            // Unlike the other fixed folders, this one keeps a relative subfolder: "sub\app.ini"
            // becomes sub\app.ini below the application data folder, where flTemp would keep only
            // app.ini. A full path is cut to its file name.
            FResolvedFileName = PathWithTrailingSeparator(GetAppDataFolderPath()) +
                                (PathIsFullyQualified(Expanded) ? NamePart : Expanded);
            break;
        }
    }
    FFilePhysicallyReadOnly = FilePhysicallyReadOnlyAt(FResolvedFileName);
}

// The first access loads the file in any case, later ones only with AutoReload. During an update
// nothing is reloaded, which would drop the changes collected so far.
bool TJvCustomAppMemoryFileStorage::NeedsAutoReload() {
    return (!FFileWasLoaded || GetAutoReload()) && !IsUpdating();
}

void TJvCustomAppMemoryFileStorage::ReloadIfNeeded() {
    if (NeedsAutoReload()) ReloadStore();
}

void TJvCustomAppMemoryFileStorage::FlushIfNeeded() {
    if (NeedsAutoFlush()) Flush();
}

// --- options ---

void TJvAppIniStorageOptions::Assign(TPersistent* Source) {
    // Options of another kind are accepted too; only the part known to the base class is then
    // copied.
    if (auto* S = dynamic_cast<TJvAppIniStorageOptions*>(Source)) {
        FReplaceCRLF = S->FReplaceCRLF;
        FPreserveLeadingTrailingBlanks = S->FPreserveLeadingTrailingBlanks;
    }
    TJvAppStorageOptions::Assign(Source);
}

void TJvAppIniStorageOptions::Published(TPublisher& P) {
    using O = TJvAppIniStorageOptions;
    P.Prop("ReplaceCRLF", &O::GetReplaceCRLF, &O::SetReplaceCRLF).Default(false);
    P.Prop("PreserveLeadingTrailingBlanks", &O::GetPreserveLeadingTrailingBlanks,
           &O::SetPreserveLeadingTrailingBlanks)
        .Default(false);
    P.Prop("FloatAsString", &O::GetFloatAsString, &O::SetFloatAsString).Default(false);
}

// --- text forms ---

AnsiString IniEscapeText(const AnsiString& Text) {
    // Doubling the backslash keeps a written-out \n apart from a line break: C:\new is stored as
    // C:\\new and reads back unchanged. CR LF, a lone CR and a lone LF are all stored as the same
    // \n.
    AnsiString Result;
    for (size_t I = 0; I < Text.size(); ++I) {
        char C = Text[I];
        if (C == '\\')
            Result += "\\\\";
        else if (C == '\r') {
            Result += "\\n";
            if (I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
        } else if (C == '\n')
            Result += "\\n";
        else
            Result += C;
    }
    return Result;
}

// Line breaks come back as CR LF, whichever form they had before. A backslash at the end, or
// before a character other than backslash or n, is kept as it stands.
AnsiString IniUnescapeText(const AnsiString& Text) {
    AnsiString Result;
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] == '\\' && I + 1 < Text.size()) {
            if (Text[I + 1] == '\\') {
                Result += '\\';
                ++I;
                continue;
            }
            if (Text[I + 1] == 'n') {
                Result += "\r\n";
                ++I;
                continue;
            }
        }
        Result += Text[I];
    }
    return Result;
}

AnsiString IniQuoteText(const AnsiString& Text) {
    if (Text.empty()) return Text;
    // The file loses every blank and control character at either end.
    auto Lost = [](char C) { return static_cast<unsigned char>(C) <= ' '; };
    // Text that already has quotes at both ends gets another pair, because reading strips one: "a"
    // is stored as ""a"" and comes back as "a".
    if (Lost(Text.front()) || Lost(Text.back()) ||
        (Text.size() > 1 && Text.front() == '"' && Text.back() == '"'))
        return "\"" + Text + "\"";
    // A single double quote begins and ends alike: quote it too, or it would
    // read back as the text it is not.
    if (Text == "\"") return "\"\"\"";
    return Text;
}

// The length test leaves a single double quote alone, which would otherwise serve as both the
// opening and the closing one.
AnsiString IniUnquoteText(const AnsiString& Text) {
    if (Text.size() > 1 && Text.front() == '"' && Text.back() == '"') return Text.substr(1, Text.size() - 2);
    return Text;
}

// Writes the 80-bit extended format by arithmetic, so the result does not depend on how the
// compiler stores Extended. Bytes must have room for 10: eight of mantissa, lowest first, then
// exponent and sign. Zero keeps its sign, as that is taken separately.
void ExtendedToBytes(Extended Value, Byte* Bytes) {
    std::uint64_t Mantissa = 0;
    unsigned Exponent = 0;
    const bool Negative = std::signbit(Value);
    if (std::isnan(Value)) {
        Exponent = 0x7FFF;
        Mantissa = 0xC000000000000000ull;
    } else if (std::isinf(Value)) {
        Exponent = 0x7FFF;
        Mantissa = 0x8000000000000000ull;
    } else if (Value != 0) {
        int E = 0;
        Extended M = std::frexp(std::fabs(Value), &E); // [0.5, 1)
        // The format wants a mantissa from 1 up to 2, twice what frexp gives, so the exponent is
        // one less, plus the bias 16383. For 1.0, M is 0.5 and E is 1, which gives 16383 or
        // 0x3FFF.
        int Biased = E - 1 + 16383;
        if (Biased <= 0) {
            // Denormal: the mantissa without its integer bit at exponent 0.
            Mantissa = static_cast<std::uint64_t>(std::ldexp(std::fabs(Value), 16382 + 63));
            Exponent = 0;
        } else if (Biased >= 0x7FFF) {
            // Too large for the format, so it is stored as infinity.
            Exponent = 0x7FFF;
            Mantissa = 0x8000000000000000ull;
        } else {
            // Scaling by 2 to the 64th puts the leading 1 into the top bit, which this format
            // stores explicitly. For 1.0 that is 0x8000000000000000, and the ten bytes are 00
            // seven times, then 80 FF 3F.
            Mantissa = static_cast<std::uint64_t>(std::ldexp(M, 64));
            Exponent = static_cast<unsigned>(Biased);
        }
    }
    for (int I = 0; I < 8; ++I)
        Bytes[I] = static_cast<Byte>(Mantissa >> (8 * I));
    const unsigned SignExp = Exponent | (Negative ? 0x8000u : 0u);
    Bytes[8] = static_cast<Byte>(SignExp);
    Bytes[9] = static_cast<Byte>(SignExp >> 8);
}

// Reverses ExtendedToBytes. The 63 in the scaling undoes the position of the top bit: for 1.0 the
// mantissa is 2 to the 63rd and the exponent 16383, so the result is 1.
Extended BytesToExtended(const Byte* Bytes) {
    std::uint64_t Mantissa = 0;
    for (int I = 7; I >= 0; --I)
        Mantissa = (Mantissa << 8) | Bytes[I];
    const unsigned SignExp = Bytes[8] | (static_cast<unsigned>(Bytes[9]) << 8);
    const unsigned Exponent = SignExp & 0x7FFF;
    Extended Result;
    // The shift drops the explicit top bit; what remains is zero for infinity and not zero for a
    // NaN.
    if (Exponent == 0x7FFF)
        Result = (Mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
    else if (Exponent == 0)
        Result = std::ldexp(static_cast<Extended>(Mantissa), -16382 - 63);
    else
        Result = std::ldexp(static_cast<Extended>(Mantissa), static_cast<int>(Exponent) - 16383 - 63);
    return (SignExp & 0x8000) ? -Result : Result;
}

// --- the ini store ---

TJvCustomAppIniStorage::TJvCustomAppIniStorage(TComponent* AOwner)
    : TJvCustomAppMemoryFileStorage(AOwner), FIniFile(std::make_unique<TJvMemIniFile>(AnsiString())) {
    // GetIniStorageOptions casts without a check, so the options object has to be of this type or
    // derived from it.
    SetStorageOptionsObject(std::make_unique<TJvAppIniStorageOptions>());
}

TJvCustomAppIniStorage::~TJvCustomAppIniStorage() = default;

TJvAppIniStorageOptions* TJvCustomAppIniStorage::GetIniStorageOptions() const {
    return static_cast<TJvAppIniStorageOptions*>(GetStorageOptions());
}

// Includes changes that have not been flushed yet.
AnsiString TJvCustomAppIniStorage::GetStorageText() {
    return FIniFile->GetIni().GetText();
}

// Counts as one replacing change, so the next save overwrites the whole file. It does not flush by
// itself.
void TJvCustomAppIniStorage::SetStorageText(const AnsiString& Value) {
    FIniFile->SetText(Value);
}

// An empty folder stands for the default section, and one that begins with a dot is appended to
// it: with the default "App", the folder ".Sub" gives "App.Sub". Without a default section both
// cases end in the exception, so Section is never returned empty.
void TJvCustomAppIniStorage::GetSectionAndKey(const AnsiString& Path, AnsiString& Section, AnsiString& Key) {
    AnsiString Folder;
    SplitKeyPath(Path, Folder, Key);
    if (Folder.empty()) Folder = FDefaultSection;
    if (!Folder.empty() && Folder[0] != '.')
        Section = Folder;
    else
        Section = FDefaultSection + Folder;
    if (Section.empty() || Section[0] == '.')
        throw EJvAppStorageError("TJvAppIniFileStorage.ReadValue: Section undefined");
}

bool TJvCustomAppIniStorage::ValueExists(const AnsiString& Section, const AnsiString& Key) {
    return FIniFile && FIniFile->ValueExists(Section, Key);
}

AnsiString TJvCustomAppIniStorage::ReadValue(const AnsiString& Section, const AnsiString& Key) {
    if (!FIniFile) return AnsiString();
    AnsiString Value = FIniFile->ReadString(Section, Key, AnsiString());
    // Undone in the same order as applied by WriteValue. That works because escaping neither adds
    // nor removes double quotes, so the two steps do not disturb each other.
    if (GetIniStorageOptions()->GetReplaceCRLF()) Value = IniUnescapeText(Value);
    if (GetIniStorageOptions()->GetPreserveLeadingTrailingBlanks()) Value = IniUnquoteText(Value);
    return Value;
}

void TJvCustomAppIniStorage::WriteValue(const AnsiString& Section, const AnsiString& Key,
                                        const AnsiString& Value) {
    if (!FIniFile) return;
    AnsiString Text = Value;
    // Both options change the stored form, so values written with one setting may read back
    // differently under another.
    if (GetIniStorageOptions()->GetReplaceCRLF()) Text = IniEscapeText(Text);
    if (GetIniStorageOptions()->GetPreserveLeadingTrailingBlanks()) Text = IniQuoteText(Text);
    FIniFile->WriteString(Section, Key, Text);
    FlushIfNeeded();
}

void TJvCustomAppIniStorage::DeleteKeyOrSection(const AnsiString& Section, const AnsiString& Key) {
    if (!FIniFile) return;
    // A value takes precedence over a section of the same path. For section Window and key Left,
    // the key is tried first and then the section Window\Left; if neither exists, nothing is
    // flushed.
    if (FIniFile->ValueExists(Section, Key))
        FIniFile->DeleteKey(Section, Key);
    else if (FIniFile->SectionExists(Section + "\\" + Key))
        FIniFile->EraseSection(Section + "\\" + Key);
    else
        return;
    FlushIfNeeded();
}

Integer TJvCustomAppIniStorage::DoReadInteger(const AnsiString& Path, Integer Default) {
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    if (!ValueExists(Section, Key)) return Default;
    AnsiString Value = ReadValue(Section, Key);
    // A key that is present but empty reads as 0; Default is only for a missing key.
    return StrToInt(Value.empty() ? AnsiString("0") : Value);
}

void TJvCustomAppIniStorage::DoWriteInteger(const AnsiString& Path, Integer Value) {
    // Needed before a write too: the first access loads the file, and a load after the write would
    // discard the recorded change.
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    WriteValue(Section, Key, IntToStr(Value));
}

Extended TJvCustomAppIniStorage::DoReadFloat(const AnsiString& Path, Extended Default) {
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    if (!ValueExists(Section, Key)) return Default;
    Byte Bytes[10];
    // The value must decode to all 10 bytes that DoWriteFloat stores as hex text. A decimal number
    // typed into the file, such as 1.5, is too short and gives Default.
    if (HexTextToBytes(ReadValue(Section, Key), Bytes, sizeof(Bytes)) != sizeof(Bytes)) return Default;
    return BytesToExtended(Bytes);
}

void TJvCustomAppIniStorage::DoWriteFloat(const AnsiString& Path, Extended Value) {
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    Byte Bytes[10];
    ExtendedToBytes(Value, Bytes);
    WriteValue(Section, Key, BytesToHexText(Bytes, sizeof(Bytes)));
}

AnsiString TJvCustomAppIniStorage::DoReadString(const AnsiString& Path, const AnsiString& Default) {
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    return ValueExists(Section, Key) ? ReadValue(Section, Key) : Default;
}

void TJvCustomAppIniStorage::DoWriteString(const AnsiString& Path, const AnsiString& Value) {
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    WriteValue(Section, Key, Value);
}

// A missing value returns 0 and leaves Buffer untouched.
Integer TJvCustomAppIniStorage::DoReadBinary(const AnsiString& Path, void* Buffer, Integer BufSize) {
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    if (!ValueExists(Section, Key)) return 0;
    return HexTextToBytes(ReadValue(Section, Key), Buffer, BufSize);
}

void TJvCustomAppIniStorage::DoWriteBinary(const AnsiString& Path, const void* Buffer, Integer BufSize) {
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    WriteValue(Section, Key, BytesToHexText(Buffer, BufSize));
}

bool TJvCustomAppIniStorage::ValueExistsAtPath(const AnsiString& Path) {
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    return ValueExists(Section, Key);
}

void TJvCustomAppIniStorage::DeleteValueAtPath(const AnsiString& Path) {
    ReloadIfNeeded();
    AnsiString Section, Key;
    GetSectionAndKey(Path, Section, Key);
    DeleteKeyOrSection(Section, Key);
}

void TJvCustomAppIniStorage::DeleteSubTreeAtPath(const AnsiString& Path) {
    if (GetAutoReload() && !IsUpdating()) ReloadStore();
    ReloadIfNeeded();
    const AnsiString Abs = GetAbsolutePath(Path);
    bool Changed = false;
    for (const AnsiString& Name : FIniFile->GetIni().SectionNames()) {
        // An empty path takes in every section, the default one included. Otherwise the character
        // after the prefix must be a backslash, so that Window covers Window\Pos but not Windows.
        const bool Below =
            Abs.empty() || Name == Abs ||
            (Name.size() > Abs.size() && Name.compare(0, Abs.size(), Abs) == 0 && Name[Abs.size()] == '\\');
        if (Below) {
            FIniFile->EraseSection(Name);
            Changed = true;
        }
    }
    // One flush after the loop saves all removals together.
    if (Changed) FlushIfNeeded();
}

// Needs a section of this very name. A folder that exists only through sections below it is not
// found here, although IsFolderPath reports it.
bool TJvCustomAppIniStorage::PathExistsInStore(const AnsiString& Path) {
    ReloadIfNeeded();
    AnsiString P = Path;
    if (!P.empty() && P[0] == '\\') P.erase(0, 1);
    return FIniFile->SectionExists(P);
}

namespace {

// "Item" (any case) followed by a decimal digit, in the last segment.
bool IsListItemName(const AnsiString& Name) {
    size_t Slash = Name.rfind('\\');
    AnsiString Last = Slash == AnsiString::npos ? Name : Name.substr(Slash + 1);
    // The length is tested first, so that there is a fifth character to look at: Item0 and item12
    // qualify, Item and Items do not.
    return Last.size() > 4 && SameText(Last.substr(0, 4), "Item") && Last[4] >= '0' && Last[4] <= '9';
}

} // namespace

bool TJvCustomAppIniStorage::IsFolderPath(const AnsiString& Path, bool ListIsValue) {
    ReloadIfNeeded();
    AnsiString S = GetAbsolutePath(Path);
    if (S.empty()) S = FDefaultSection;
    const TIniText& Ini = FIniFile->GetIni();
    if (!Ini.SectionExists(S)) {
        // A folder need not have a section of its own: Window\Pos alone makes Window a folder. The
        // added backslash keeps Windows from counting.
        for (const AnsiString& Name : Ini.SectionNames())
            if (Name.size() > S.size() && SameText(Name.substr(0, S.size() + 1), S + "\\")) return true;
        return false;
    }
    // A section with a Count can be a stored list. It is treated as a value, not a folder, if it
    // holds nothing but Count and item entries; one other key makes it a folder again.
    if (!ListIsValue || !Ini.ValueExists(S, "Count")) return true;
    for (const AnsiString& Key : Ini.SectionKeys(S))
        if (!SameText(Key, "Count") && !IsListItemName(Key)) return true;
    return false;
}

// Reports the direct children only, each once: for path A, the sections A\B, A\B\C and A\D give B
// and D. Names are added to what Strings already holds, whereas ListValueNames clears it.
void TJvCustomAppIniStorage::ListSubFolders(const AnsiString& Path, TStrings* Strings,
                                            bool ReportListAsValue) {
    ReloadIfNeeded();
    const AnsiString Abs = GetAbsolutePath(Path);
    const AnsiString Prefix = Abs.empty() ? AnsiString() : Abs + "\\";
    const TIniText& Ini = FIniFile->GetIni();
    for (const AnsiString& Name : Ini.SectionNames()) {
        if (Name.size() <= Prefix.size() || !SameText(Name.substr(0, Prefix.size()), Prefix)) continue;
        if (ReportListAsValue && Ini.ValueExists(Name, "Count")) continue;
        AnsiString Rest = Name.substr(Prefix.size());
        AnsiString First = Rest.substr(0, Rest.find('\\'));
        if (First.empty()) continue;
        // The values of the default section are reported by ListValueNames as those of the root,
        // so it is not listed as a folder too.
        if (Abs.empty() && First == FDefaultSection) continue;
        if (Strings->IndexOf(First) < 0) Strings->Add(First);
    }
}

void TJvCustomAppIniStorage::ListValueNames(const AnsiString& Path, TStrings* Strings,
                                            bool ReportListAsValue) {
    ReloadIfNeeded();
    AnsiString S = GetAbsolutePath(Path);
    if (S.empty()) S = FDefaultSection;
    Strings->Clear();
    const TIniText& Ini = FIniFile->GetIni();
    bool ListHere = false;
    for (const AnsiString& Key : Ini.SectionKeys(S)) {
        // Count and the item entries are the parts of one list, so they are left out one by one
        // and reported together after the loop.
        if (ReportListAsValue && Ini.ValueExists(S, "Count") &&
            (SameText(Key, "Count") || IsListItemName(Key))) {
            ListHere = true;
            continue;
        }
        Strings->Add(Key);
    }
    // The list belongs to the path itself and has no key of its own, so an empty name stands for
    // it.
    if (ListHere) Strings->Add(AnsiString());
}

// --- the file store ---

TJvAppIniFileStorage::TJvAppIniFileStorage(TComponent* AOwner) : TJvCustomAppIniStorage(AOwner) {}

// Flushed at this level because the overrides and FIniFile are still in place; once this
// destructor has finished, a virtual call no longer reaches this class.
TJvAppIniFileStorage::~TJvAppIniFileStorage() {
    if (GetFlushOnDestroy()) Flush();
}

void TJvAppIniFileStorage::Published(TPublisher& P) {
    using S = TJvAppIniFileStorage;
    P.Prop("AutoFlush", &S::GetAutoFlush, &S::SetAutoFlush).Default(false);
    P.Prop("AutoReload", &S::GetAutoReload, &S::SetAutoReload).Default(false);
    P.Prop("FileName", &S::GetFileName, &S::SetFileName);
    P.Prop("FlushOnDestroy", &S::GetFlushOnDestroy, &S::SetFlushOnDestroy).Default(true);
    P.Prop("Location", &S::GetLocation, &S::SetLocation).Default(flExeFile);
    P.Prop("DefaultSection", &S::GetDefaultSection, &S::SetDefaultSection);
    P.Prop("SubStorages", &S::GetSubStorages, &S::SetSubStorages);
    P.Prop("OnGetFileName", &S::GetOnGetFileName, &S::SetOnGetFileName);
    P.Prop("SynchronizeFlushReload", &S::GetSynchronizeFlushReload, &S::SetSynchronizeFlushReload)
        .Default(false);
    P.Prop("ReadOnly", &S::GetReadOnlyFlag, &S::SetReadOnly).Default(false);
}

void TJvAppIniFileStorage::ReloadStore() {
    if (IsUpdating() || IsDesigning()) return;
    // Set before looking for the file, so that a missing file also counts as loaded and is not
    // looked for at each access. While updating or designing it stays unset, and a later access
    // tries again.
    FFileWasLoaded = true;
    FFilePhysicallyReadOnly = FilePhysicallyReadOnlyAt(FResolvedFileName);
    // A file that is gone empties the store, and changes not yet flushed go with it.
    if (FResolvedFileName.empty() || !FileExists(FResolvedFileName)) {
        FIniFile->Clear();
        return;
    }
    auto Load = [this] { FIniFile->Load(FResolvedFileName); };
    // Flush passes the same file name to RunSynchronized, so that loading and saving are
    // coordinated on it.
    if (GetSynchronizeFlushReload())
        RunSynchronized(FResolvedFileName, Load);
    else
        Load();
}

void TJvAppIniFileStorage::Flush() {
    if (FResolvedFileName.empty() || GetReadOnly() || IsDesigning()) return;
    // Nothing written through the store: the file is left to its other writers.
    if (!FIniFile->GetModified()) return;
    try {
        auto Write = [this] {
            const AnsiString Dir = ExtractFileDir(FResolvedFileName);
            if (!Dir.empty() && !DirectoryExists(Dir) && !ForceDirectories(Dir))
                throw EInOutError("Cannot create directory \"" + Dir + "\"");
            // The false only sets the name. Reloading here would replace the memory content before
            // its changes have been saved.
            FIniFile->Rename(FResolvedFileName, false);
            FIniFile->UpdateFile();
        };
        if (GetSynchronizeFlushReload())
            RunSynchronized(FResolvedFileName, Write);
        else
            Write();
    } catch (const Exception& E) {
        // A failed save, including a folder that cannot be created, is reported through DoError.
        // UpdateFile forgets the changes only at its end, so a later Flush can try them again.
        DoError(E.GetMessage());
    }
}
