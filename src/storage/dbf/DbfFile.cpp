/*
 * Opens, creates and changes a dBase or FoxPro table together with its memo file and index files.
 * Open turns the header into field definitions, which DecodeField and EncodeField then use to move
 * values between a record buffer and the platform's types. Appends and edits change the index keys
 * first and the record second, so that a refused key can be undone before the table is touched. On
 * a shared table these changes run under the lock of record 0, which stands for the header.
 * FHeader holds the header bytes in memory, and FIndexLinks lists the indexes that follow record
 * changes, while FIndexFiles owns the index files opened here.
 */
#include "storage/dbf/DbfFile.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "storage/dbf/DbfIdxFile.h"
#include "storage/dbf/DbfLang.h"
#include "storage/dbf/DbfMemo.h"
#include "storage/dbf/ExprWords.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Zero bytes that CreateTable leaves behind the descriptor end mark of a FoxPro table; they count
// toward the header size.
constexpr Integer FoxProPadding = 263;
// Difference between a Julian day number and the day count of TTimeStamp: 1 January 2000 is day
// 730120 there and Julian day 2451545.
constexpr Integer JulianDayOffset = 1721425;

bool AllZero(const Byte* P, std::size_t N) {
    for (std::size_t I = 0; I < N; ++I)
        if (P[I]) return false;
    return true;
}

// A date-time the platform's converters can take.
bool SaneDateTime(double Value) {
    // Day 2958465 is 31 December 9999, so the limit is the first day the platform cannot express.
    // NaN and infinity fail the first test.
    return std::isfinite(Value) && std::fabs(Value) < 2958466.0;
}

// Dest receives one of three shapes: a 4-byte day number (native ftDate), milliseconds as a double
// (native ftDateTime), or a plain TDateTime. For 1 January 2000, TDateTime 36526 gives day number
// 730120. Values that cannot be converted are stored as 0.0 beforehand, so the converters do not
// see them.
void StoreDate(TDateTime Value, TFieldType RequestedType, bool NativeFormat, void* Dest) {
    if (!SaneDateTime(Value) || Value <= -693594.0) Value = 0.0;
    if (NativeFormat && RequestedType == ftDate) {
        const Integer Day = DateTimeToTimeStamp(Value).Date;
        std::memcpy(Dest, &Day, sizeof(Day));
    } else if (NativeFormat && RequestedType == ftDateTime) {
        const double MSecs = static_cast<double>(TimeStampToMSecs(DateTimeToTimeStamp(Value)));
        std::memcpy(Dest, &MSecs, sizeof(MSecs));
    } else {
        std::memcpy(Dest, &Value, sizeof(Value));
    }
}

// The counterpart of StoreDate, reading the same three shapes. A native day number of 730120 less
// DateDelta (693594) gives 36526; zero or negative day numbers give 0.0.
TDateTime LoadDate(TFieldType RequestedType, bool NativeFormat, const void* Src) {
    if (NativeFormat && RequestedType == ftDate) {
        Integer Day;
        std::memcpy(&Day, Src, sizeof(Day));
        return Day > 0 ? static_cast<TDateTime>(Day) - DateDelta : 0.0;
    }
    double Value;
    std::memcpy(&Value, Src, sizeof(Value));
    if (NativeFormat && RequestedType == ftDateTime) return BDETimeStampToDateTime(Value);
    return Value;
}

// Accepts days from 1 and times from 0 to 86399999 milliseconds, one less than a full day;
// anything else gives 0.0.
TDateTime TimeStampOrZero(Integer Date, Integer Time) {
    if (Date <= 0 || Time < 0 || Time >= 86400000) return 0.0;
    TTimeStamp TS;
    TS.Date = Date;
    TS.Time = Time;
    return TimeStampToDateTime(TS);
}

Integer ParseIntOrZero(const AnsiString& S) {
    Integer V = 0;
    return TryStrToInt(S, V) ? V : 0;
}

Int64 ParseInt64OrZero(const AnsiString& S) {
    Int64 V = 0;
    return TryStrToInt64(S, V) ? V : 0;
}

// A part that is missing or not a number counts as 1, so the text "200003" is read as 1 March
// 2000.
Integer DatePart(const AnsiString& S, std::size_t At, std::size_t Len) {
    if (S.size() < At + Len) return 1;
    Integer V = 0;
    return TryStrToInt(S.substr(At, Len), V) ? V : 1;
}

// Copying the bytes lets Src have any alignment, which a pointer cast would not allow.
template <class T> T ReadAs(const void* Src) {
    T V;
    std::memcpy(&V, Src, sizeof(T));
    return V;
}

template <class T> void WriteAs(void* Dest, T V) {
    std::memcpy(Dest, &V, sizeof(T));
}

// Holds the header lock of a shared table for a scope.
class THeaderLock {
public:
    // For a table that is not shared FFile stays null, and the lock and the release in the
    // destructor do nothing.
    explicit THeaderLock(TPagedFile* File) : FFile(File->IsSharedMode() ? File : nullptr) {
        if (FFile) FFile->LockRecord(0, true);
    }
    THeaderLock(const THeaderLock&) = delete;
    THeaderLock& operator=(const THeaderLock&) = delete;
    ~THeaderLock() {
        if (FFile) FFile->UnlockRecord(0);
    }
    // Lets go of the header and of a record of the same file together.
    void ReleaseWithRecord(TPagedFile* File, Integer RecNo) {
        if (FFile)
            FFile->UnlockRecordAndHeader(RecNo);
        else
            File->UnlockRecord(RecNo);
        // Keeps the destructor from unlocking the header a second time.
        FFile = nullptr;
    }

private:
    TPagedFile* FFile;
};

} // namespace

TDbfFile::TDbfFile() : FFieldDefs(new TDbfFieldDefs(nullptr)), FIndexNames(std::make_unique<TStringList>()) {
    // Records are mostly read one after another: read them in windows.
    SetReadAhead(64 * 1024);
}

TDbfFile::~TDbfFile() {
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; a failed write is already in the write-error flag.
    }
    delete FFieldDefs;
}

TDbfFieldDef* TDbfFile::FindField(const AnsiString& Name) const {
    for (Integer I = 0; I < FFieldDefs->GetCount(); ++I)
        if (SameText(FFieldDefs->GetItem(I)->GetFieldName(), Name)) return FFieldDefs->GetItem(I);
    return nullptr;
}

// The copy of the record before an edit follows the record size, because LockForEdit and
// RewriteRecord pass whole records through it.
void TDbfFile::SetRecordSize(Integer NewValue) {
    TPagedFile::SetRecordSize(NewValue);
    FPrevBuffer.assign(static_cast<std::size_t>(std::max(NewValue, 0)), 0);
}

void TDbfFile::Open() {
    if (FOpened) return;
    FFieldDefs->SetDbfVersion(FDbfVersion);
    OpenFile();
    FOpened = true;
    FHeaderUnusable = false;
    // A table being created has no header to read yet; CreateTable fills it in, using the level
    // set beforehand.
    if (IsCreateMode()) return;

    // The first 32 bytes are enough to learn the level and the real header and record sizes; the
    // whole header is taken in afterwards.
    SetHeaderSize(32);
    const Byte Version = FHeader[0];
    // The low three bits give the family whatever the memo bits say: 0x83 and 0x8B give 3, 0x8C
    // gives 4, 0xF5 gives 5. The FoxPro bytes 0x30 and 0x31 give 0 and 1 and are therefore told
    // apart in the default case.
    switch (Version & 7) {
    case 2:
    case 5:
        FDbfVersion = xFoxPro;
        break;
    case 3:
        // Levels III and IV share the version byte; a language byte of zero means level III, which
        // is also what CreateTable writes for it.
        FDbfVersion = FHeader[29] != 0 ? xBaseIV : xBaseIII;
        break;
    case 4:
        FDbfVersion = xBaseVII;
        break;
    default:
        if (Version == 0x30 || Version == 0x31)
            FDbfVersion = xFoxPro;
        else
            throw EDbfError(STRING_INVALID_DBF_FILE);
    }
    FFieldDefs->SetDbfVersion(FDbfVersion);

    const Integer RecSize = GetWordLE(&FHeader[10]);
    const Integer HdrSize = GetWordLE(&FHeader[8]);
    // A header without sizes does not raise: the file opens with no fields and is marked unusable.
    if (RecSize == 0 || HdrSize == 0) {
        SetRecordSize(0);
        SetHeaderSize(0);
        FHeaderUnusable = true;
        return;
    }
    // The descriptors must lie inside the header: anything smaller is no table.
    if (HdrSize < HeaderStart() + DescriptorSize()) throw EDbfError(STRING_INVALID_DBF_FILE);
    SetRecordSize(RecSize);
    SetHeaderSize(HdrSize);

    bool Changed = false;
    const bool CountWrong = static_cast<Integer>(GetDWordLE(&FHeader[4])) != GetRecordCount();

    if (FDbfVersion == xBaseVII) {
        // The 33rd byte stays zero, so the name is terminated even when all 32 bytes of the header
        // are used.
        char Name[33] = {};
        std::memcpy(Name, &FHeader[32], 32);
        FFileCodePage = CodePageFromDriverName(Name);
        try {
            FFileLangId = static_cast<Byte>(LanguageIdFromName(Name));
        } catch (EConvertError&) {
            FFileLangId = 0;
        }
    } else {
        FFileLangId = FHeader[29];
        FFileCodePage = LangDriverEntry(FFileLangId).CodePage;
    }
    // When the header names no known code page, the global default for opened tables is used.
    FUseCodePage = FFileCodePage != 0 ? FFileCodePage : DbfGlobals()->GetDefaultOpenCodePage();

    ReadFieldDefs();

    // The memo bit of the version byte is brought in line with the fields actually found, in both
    // directions. FoxPro version bytes are left alone. This needs the field definitions, so it
    // follows ReadFieldDefs.
    bool HasMemo = false;
    for (Integer I = 0; I < FFieldDefs->GetCount(); ++I)
        if (FFieldDefs->GetItem(I)->IsBlob()) HasMemo = true;
    if (HasMemo) {
        OpenMemoFile(false, 0);
        if (FDbfVersion != xFoxPro && !(FHeader[0] & 0x80)) {
            FHeader[0] |= 0x80;
            Changed = true;
        }
    } else if (FDbfVersion != xFoxPro && (FHeader[0] & 0x80)) {
        FHeader[0] &= 0x7F;
        Changed = true;
    }

    const bool Memory = FMode == pfMemoryCreate || FMode == pfMemoryOpen;
    // Byte 28 says that a production index belongs to the table. Tables in memory skip the search,
    // because it looks for a file on disk.
    if (FDbfVersion != xFoxPro && FHeader[28] != 0 && !Memory) {
        if (FileExists(MdxFileName())) {
            // An index the locale event leaves unopened is dropped; the
            // table goes on without it.
            FMdxFile = AddIndexFile(MdxFileName(), false);
            RefreshIndexNames();
        } else {
            bool DeleteLink = true;
            // A handler may refuse to drop the link. The byte then stays set and the table is
            // marked as having an unusable header.
            if (FOnIndexMissing) FOnIndexMissing(DeleteLink);
            if (DeleteLink) {
                FHeader[28] = 0;
                Changed = true;
            } else
                FHeaderUnusable = true;
        }
    }
    // A read-only handle keeps its corrections in memory and writes none of them.
    if (FMode == pfReadOnly) return;
    if (!(Changed || CountWrong || HasTornTail())) return;
    // Shared: the count is mended under the header lock, from the file as it
    // stands then; another program's change under way may set it right itself.
    THeaderLock HeaderLock(this);
    // Another handle may have changed the count while this one waited for the lock, so the four
    // count bytes are fetched again before they are compared.
    if (IsSharedMode()) ReadBlock(&FHeader[4], 4, FHeaderOffset + 4);
    const Integer Counted = CountRecordsNow();
    if (static_cast<Integer>(GetDWordLE(&FHeader[4])) != Counted) {
        PutDWordLE(&FHeader[4], static_cast<Cardinal>(Counted));
        Changed = true;
    }
    // An append cut off by a crash leaves part of a record where the end mark
    // belongs; other readers take it for one more record. It was never
    // committed: the end mark goes back over it.
    if (HasTornTail()) {
        CutAfter(Counted);
        Changed = true;
    }
    if (Changed) WriteHeader();
}

// Looks at the first byte behind the last whole record. If that place is offset 800, a file of 801
// bytes with 0x1A there ends properly, while one of 830 bytes with a blank there holds part of a
// record. A file that stops at or before 800 has no tail.
bool TDbfFile::HasTornTail() {
    const Int64 End = CalcPageOffset(CountRecordsNow() + 1);
    if (GetCachedSize() <= End) return false;
    Byte First = 0;
    return ReadBlock(&First, 1, End) == 1 && First != 0x1A;
}

void TDbfFile::ReadFieldDefs() {
    FFieldDefs->Clear();
    FLockField = nullptr;
    FNullField = nullptr;
    FAutoIncPresent = false;
    const Integer Start = HeaderStart(), DescSize = DescriptorSize();
    const Integer HdrSize = GetHeaderSize(), RecSize = GetRecordSize();
    // Only an upper limit: in a FoxPro header the padding is counted as well. The loop normally
    // stops earlier, at the 0x0D mark.
    const Integer Count = (HdrSize - Start) / DescSize;
    // Byte 0 of a record is the deletion mark, so the first field starts at 1.
    Integer Offset = 1;
    Integer NullBit = 0;
    for (Integer I = 1; I <= Count; ++I) {
        const Byte* D = &FHeader[static_cast<std::size_t>(Start + (I - 1) * DescSize)];
        const Integer NameLen = FDbfVersion == xBaseVII ? 32 : 11;
        AnsiString Name(reinterpret_cast<const char*>(D), static_cast<std::size_t>(NameLen));
        // The name ends at the first zero byte, or takes the full width when there is none.
        Name = UpperCase(Name.substr(0, Name.find('\0')));
        char Type;
        Integer Size, Prec;
        if (FDbfVersion == xBaseVII) {
            Type = static_cast<char>(D[32]);
            Size = D[33];
            Prec = D[34];
        } else {
            Type = static_cast<char>(D[11]);
            Size = D[16];
            Prec = D[17];
        }
        TDbfFieldDef* Def = FFieldDefs->AddFieldDef();
        Def->SetFieldName(Name);
        Def->SetFromFile(Type, Size, Prec);
        if (FDbfVersion == xFoxPro && Def->GetNativeFieldType() == 'C') {
            // The high part of a FoxPro character length stands in the precision byte: size 44 and
            // precision 1 mean 300 characters.
            Def->SetFromFile('C', Size + 256 * Prec, 0);
        }
        if (FDbfVersion == xBaseVII) {
            // The descriptor of a level VII field holds the next auto-increment value at byte 42;
            // ApplyAutoIncToBuffer advances the same place.
            Def->SetAutoInc(static_cast<Integer>(GetDWordLE(D + 42)));
            if (Def->GetNativeFieldType() == '+') FAutoIncPresent = true;
        }
        Def->SetOffset(Offset);
        Def->AllocBuffers();
        if (Name.empty() || Def->GetFieldType() == ftUnknown) throw EDbfError(STRING_INVALID_DBF_FILE);
        // Binary forms have one size; any other would be read past the field.
        const char T = Def->GetNativeFieldType();
        const Integer FieldSize = Def->GetSize();
        if (((T == 'I' || T == '+') && FieldSize != 4) ||
            ((T == '@' || T == 'O' || T == 'Y') && FieldSize != 8) ||
            (FDbfVersion == xFoxPro && (T == 'B' || T == 'T') && FieldSize != 8))
            throw EDbfError(STRING_INVALID_DBF_FILE);
        Offset += Def->GetSize();
        // Every field must lie inside the record.
        if (Offset > RecSize) throw EDbfError(STRING_INVALID_DBF_FILE);
        // Null bits are handed out in field order to nullable fields only, so skipping or
        // reordering one would shift the bits of all that follow.
        if (FDbfVersion == xFoxPro && (D[18] & 0x02) && Name != "_NULLFLAGS") Def->SetNullPosition(NullBit++);
        if (Name == "_DBASELOCK") {
            FLockField = Def;
            // The lock field starts with 8 bytes of counter, time and date. What remains, at most
            // the configured length, is for the user name.
            FLockUserLen = std::clamp(Def->GetSize() - 8, 0, DbfGlobals()->GetUserNameLen());
        } else if (Name == "_NULLFLAGS")
            FNullField = Def;
        const Integer Next = Start + I * DescSize;
        if (Next >= HdrSize || FHeader[static_cast<std::size_t>(Next)] == 0x0D) break;
    }
    // A null bit beyond the flags field would write outside it.
    for (Integer I = 0; I < FFieldDefs->GetCount(); ++I) {
        TDbfFieldDef* Def = FFieldDefs->GetItem(I);
        if (Def->GetNullPosition() >= 0 &&
            (!FNullField || Def->GetNullPosition() / 8 >= FNullField->GetSize()))
            Def->SetNullPosition(-1);
    }
    if (FDbfVersion == xBaseVII) {
        // The field properties of level VII begin right behind the one-byte end mark of the
        // descriptors.
        const Integer Terminator = Start + FFieldDefs->GetCount() * DescSize;
        ReadFieldProperties(Terminator + 1);
    }
}

// Reads the level VII constraints. P is the start of the block: a count, then the offset of
// 15-byte entries, with offsets counted from P. An entry gives a field number from 1, a kind (1
// required, 2 minimum, 3 maximum, 4 default) and where its value lies. An entry that points
// outside the header or at no field is passed over, and the table still opens.
void TDbfFile::ReadFieldProperties(Integer P) {
    const Integer HdrSize = GetHeaderSize();
    if (P + 16 >= HdrSize) return;
    const Integer Count = GetWordLE(&FHeader[static_cast<std::size_t>(P)]);
    const Integer DescStart = P + GetWordLE(&FHeader[static_cast<std::size_t>(P + 2)]);
    for (Integer I = 0; I < Count; ++I) {
        const Integer D = DescStart + I * 15;
        if (D < 0 || D + 15 > HdrSize) break;
        const Byte* Desc = &FHeader[static_cast<std::size_t>(D)];
        const Integer FieldNo = GetWordLE(Desc + 2);
        if (FieldNo == 0 || FieldNo > FFieldDefs->GetCount()) continue;
        TDbfFieldDef* Def = FFieldDefs->GetItem(FieldNo - 1);
        const Integer Kind = Desc[4];
        const Integer DataAt = P + GetWordLE(Desc + 11);
        // The value buffers are as long as the field, so a longer value in the file is cut to that
        // length.
        const Integer DataLen = std::min<Integer>(GetWordLE(Desc + 13), Def->GetSize());
        if (Kind == 1) {
            Def->SetRequired(true);
            continue;
        }
        if (Kind < 2 || Kind > 4 || DataAt < 0 || DataAt + DataLen > HdrSize) continue;
        std::vector<Byte>& Buf =
            Kind == 2 ? Def->GetMinBuf() : (Kind == 3 ? Def->GetMaxBuf() : Def->GetDefaultBuf());
        std::memcpy(Buf.data(), &FHeader[static_cast<std::size_t>(DataAt)],
                    static_cast<std::size_t>(DataLen));
        if (Kind == 2) Def->SetHasMin(true);
        if (Kind == 3) Def->SetHasMax(true);
        if (Kind == 4) Def->SetHasDefault(true);
    }
}

void TDbfFile::OpenMemoFile(bool Create, Integer MemoBlockSize) {
    const AnsiString Name = ChangeFileExt(FFileName, FDbfVersion == xFoxPro ? ".fpt" : ".dbt");
    const bool Memory = FMode == pfMemoryCreate || FMode == pfMemoryOpen;
    if (!Create && !Memory && !FileExists(Name)) {
        FMemoFile = new TNullMemoFile(FDbfVersion);
        return;
    }
    // A table marked "dBase III with memos" keeps dBase III memos (512-byte
    // blocks, no length prefix) even when its language byte makes it read as
    // level IV.
    const TXBaseVersion MemoVersion =
        !Create && FHeader.size() > 0 && FHeader[0] == 0x83 ? xBaseIII : FDbfVersion;
    if (FDbfVersion == xFoxPro)
        FMemoFile = new TFoxProMemoFile(FDbfVersion, MemoBlockSize);
    else
        FMemoFile = new TDbaseMemoFile(MemoVersion, MemoBlockSize);
    FMemoFile->SetFileName(Name);
    TPagedFileMode Mode = FMode;
    // When an existing memo file is wanted, the table's create modes are changed to the matching
    // open modes, so that the file is not made anew.
    if (!Create) {
        if (Mode == pfExclusiveCreate) Mode = pfExclusiveOpen;
        if (Mode == pfReadWriteCreate) Mode = pfReadWriteOpen;
    } else if (Memory)
        Mode = pfMemoryCreate;
    if (Memory && FMemoStream) {
        // A new memo file starts afresh on the held stream; an empty held
        // stream has no memo file yet, so one is made.
        if (Mode == pfMemoryCreate) FMemoStream->SetSize(0);
        if (FMemoStream->GetSize() == 0) Mode = pfMemoryCreate;
        FMemoFile->SetStream(FMemoStream);
    }
    FMemoFile->SetMode(Mode);
    FMemoFile->Open();
}

// Takes things down in the reverse of their dependence: the run of appends first, since it still
// writes the header and holds locks, then indexes and memo, and the table file last. A second call
// does nothing.
void TDbfFile::Close() {
    if (!FOpened) return;
    if (FAppendsHeaderHeld) {
        // A run left open ends with the file.
        FAppendsDepth = 1;
        try {
            EndAppends();
        } catch (...) {
            // The records are written; the count follows the file's size.
        }
    }
    FAppendsDepth = 0;
    CloseIndexFiles();
    if (FMemoFile) {
        FMemoFile->Close();
        delete FMemoFile;
        FMemoFile = nullptr;
    }
    CloseFile();
    FPrevBuffer.clear();
    FDefaultBuffer.clear();
    // With no language left over, the next CreateTable on this object takes the global default.
    FFileLangId = 0;
    FOpened = false;
}

// Builds the complete header in memory from AFieldDefs, copying each definition into FFieldDefs,
// and writes it in one go. The memo file is made last, once the header is known to have reached
// the file.
void TDbfFile::CreateTable(TDbfFieldDefs* AFieldDefs, Integer MemoBlockSize) {
    // Check the 16-bit limits before anything is written.
    const Integer Start = HeaderStart(), DescSize = DescriptorSize();
    // Starts at 1 for the deletion mark. The 64-bit sum cannot overflow before it is compared with
    // the limit.
    Int64 RecSize = 1;
    bool HasMemo = false, HasAutoInc = false, HasFoxTypes = false;
    for (Integer I = 0; I < AFieldDefs->GetCount(); ++I) {
        TDbfFieldDef* Src = AFieldDefs->GetItem(I);
        RecSize += Src->GetSize();
    }
    // At level VII three fields need 68 + 3 * 48 + 1 = 213 bytes, the last one for the end mark.
    const Int64 HdrSize =
        Int64(AFieldDefs->GetCount()) * DescSize + Start + 1 + (FDbfVersion == xFoxPro ? FoxProPadding : 0);
    if (HdrSize > 65535) throw EDbfError(STRING_HEADER_TOO_LARGE, {Integer(HdrSize)});
    if (RecSize > 65535) throw EDbfError(STRING_RECORD_TOO_LARGE, {Integer(RecSize)});

    SetRecordCount(0);
    FFieldDefs->Clear();
    FFieldDefs->SetDbfVersion(FDbfVersion);
    if (FFileLangId == 0) FFileLangId = DbfGlobals()->GetDefaultCreateLangId();
    const TLangDriverEntry& Lang = LangDriverEntry(FFileLangId);
    FFileCodePage = Lang.CodePage;
    FUseCodePage = FFileCodePage != 0 ? FFileCodePage : DbfGlobals()->GetDefaultOpenCodePage();

    SetRecordSize(static_cast<Integer>(RecSize));
    SetHeaderSize(static_cast<Integer>(HdrSize));
    std::fill(FHeader.begin(), FHeader.end(), 0);
    Byte Version;
    if (FDbfVersion == xBaseVII) {
        Version = 4;
        const AnsiString Name = LanguageDriverName(
            FFileCodePage, Lang.Locale == LANG_NO_LOCALE ? 0 : (Lang.Locale & 0xFFFF), false);
        // One byte less than the space is copied; the header was cleared above, so the name always
        // ends in a zero.
        std::memcpy(&FHeader[32], Name.data(), std::min<std::size_t>(Name.size(), 31));
    } else {
        Version = FDbfVersion == xFoxPro ? 2 : 3;
        FHeader[29] = FDbfVersion == xBaseIII ? 0 : FFileLangId;
    }
    // The code page has been taken from the language entry by now. Level III keeps no language, so
    // the id goes back to 0, as Open would find it.
    if (FDbfVersion == xBaseIII) FFileLangId = 0;

    Integer Offset = 1;
    for (Integer I = 0; I < AFieldDefs->GetCount(); ++I) {
        TDbfFieldDef* Def = FFieldDefs->AddFieldDef();
        Def->Assign(AFieldDefs->GetItem(I));
        Def->SetFieldName(UpperCase(Def->GetFieldName()));
        Def->SetOffset(Offset);
        Def->AllocBuffers();
        Byte* D = &FHeader[static_cast<std::size_t>(Start + I * DescSize)];
        const AnsiString& Name = Def->GetFieldName();
        const char Type = Def->GetNativeFieldType();
        if (FDbfVersion == xBaseVII) {
            std::memcpy(D, Name.data(), std::min<std::size_t>(Name.size(), 31));
            D[32] = static_cast<Byte>(Type);
            D[33] = static_cast<Byte>(Def->GetSize());
            D[34] = static_cast<Byte>(Def->GetPrecision());
            // An auto-increment field starts at 1 unless the definition brings a higher value;
            // other fields keep what the definition says.
            PutDWordLE(D + 42, static_cast<Cardinal>(std::max(Def->GetAutoInc(), Type == '+' ? 1 : 0)));
            if (Type == '+') {
                if (Def->GetAutoInc() < 1) Def->SetAutoInc(1);
                FAutoIncPresent = true;
            }
        } else {
            std::memcpy(D, Name.data(), std::min<std::size_t>(Name.size(), 10));
            D[11] = static_cast<Byte>(Type);
            if (FDbfVersion == xFoxPro) {
                PutDWordLE(D + 12, static_cast<Cardinal>(Offset));
                if (Type == 'C') {
                    // A length of 300 is split into 44 here and 1 in the next byte, which
                    // ReadFieldDefs joins again.
                    D[16] = static_cast<Byte>(Def->GetSize() % 256);
                    D[17] = static_cast<Byte>(Def->GetSize() / 256);
                } else {
                    D[16] = static_cast<Byte>(Def->GetSize());
                    D[17] = static_cast<Byte>(Def->GetPrecision());
                }
            } else {
                D[16] = static_cast<Byte>(Def->GetSize());
                D[17] = static_cast<Byte>(Def->GetPrecision());
            }
        }
        if (Type == '+') HasAutoInc = true;
        if (Type == '0' || Type == 'O' || Type == 'T' || Type == 'Y') HasFoxTypes = true;
        if (Def->IsBlob()) HasMemo = true;
        if (Name == "_DBASELOCK") {
            FLockField = Def;
            FLockUserLen = std::clamp(Def->GetSize() - 8, 0, DbfGlobals()->GetUserNameLen());
        }
        Offset += Def->GetSize();
    }
    // The more special version byte wins: auto-increment fields give 0x31, other FoxPro-only types
    // 0x30. With neither, the byte stays 2 and may still become 0xF5 below.
    if (FDbfVersion == xFoxPro) {
        if (HasAutoInc)
            Version = 0x31;
        else if (HasFoxTypes)
            Version = 0x30;
    }
    FHeader[static_cast<std::size_t>(Start + AFieldDefs->GetCount() * DescSize)] = 0x0D;
    // Level III becomes 0x83, level IV 0x8B and level VII 0x8C. A FoxPro byte of 0x30 or 0x31 is
    // not changed by memo fields.
    if (HasMemo) {
        if (FDbfVersion == xBaseIII)
            Version |= 0x80;
        else if (FDbfVersion == xFoxPro) {
            if (Version == 2) Version = 0xF5;
        } else
            Version |= 0x88;
    }
    FHeader[0] = Version;
    PutWordLE(&FHeader[10], static_cast<Word>(RecSize));
    PutWordLE(&FHeader[8], static_cast<Word>(HdrSize));
    WriteHeader();
    FlushHeader();
    // A header that did not reach the file whole is no table: say why now,
    // not as a damaged file at the next read.
    if (GetWriteError()) {
        const Integer Code = GetWriteErrorCode();
        ResetError();
        throw EDbfWriteError(STRING_WRITE_ERROR, Code);
    }
    if (HasMemo && !FMemoFile) OpenMemoFile(true, MemoBlockSize);
    if (FMemoFile != nullptr && FMemoFile->GetWriteError()) {
        const Integer Code = FMemoFile->GetWriteErrorCode();
        FMemoFile->ResetError();
        throw EDbfWriteError(STRING_WRITE_ERROR, Code);
    }
}

void TDbfFile::StampHeaderDate() {
    // The date takes bytes 1 to 3, so a shorter header has no room for it.
    if (GetHeaderSize() < 4) return;
    LocalHeaderDateNow(&FHeader[1]);
}

// Besides the header it puts the 0x1A end mark behind the last record, so the record count must be
// right before the call. The mark would otherwise land inside the data or beyond its end. A table
// without a usable header writes nothing.
void TDbfFile::WriteHeader() {
    if (GetHeaderSize() <= 0) return;
    StampHeaderDate();
    TPagedFile::WriteHeader();
    const Byte EndMark = 0x1A;
    WriteBlock(&EndMark, 1, CalcPageOffset(GetRecordCount() + 1));
}

// The table, its memo file and all linked indexes change mode together; EndExclusive takes them
// back in the same order.
void TDbfFile::BeginExclusive() {
    TPagedFile::BeginExclusive();
    if (FMemoFile) FMemoFile->BeginExclusive();
    for (TDbfIndexLink* Link : FIndexLinks)
        Link->BeginExclusive();
}

void TDbfFile::EndExclusive() {
    TPagedFile::EndExclusive();
    if (FMemoFile) FMemoFile->EndExclusive();
    for (TDbfIndexLink* Link : FIndexLinks)
        Link->EndExclusive();
}

// Only stops the index from following record changes. It neither closes nor frees it.
void TDbfFile::RemoveIndexLink(TDbfIndexLink* Link) {
    FIndexLinks.erase(std::remove(FIndexLinks.begin(), FIndexLinks.end(), Link), FIndexLinks.end());
}

// --- records ---

void TDbfFile::InitRecord(Byte* DestBuf) {
    // The blank record is built once and then copied. It is built again when the record size
    // differs from it, which includes the first call after Close, since Close empties it.
    const auto Size = static_cast<std::size_t>(GetRecordSize());
    if (FDefaultBuffer.size() != Size) {
        FDefaultBuffer.assign(Size, ' ');
        for (Integer I = 0; I < FFieldDefs->GetCount(); ++I) {
            TDbfFieldDef* Def = FFieldDefs->GetItem(I);
            Byte* P = FDefaultBuffer.data() + Def->GetOffset();
            // Blanks would read as a value in these binary forms, so they start as zeros. A memo
            // reference is binary only when it is 4 bytes wide; the 10-character one stays blank.
            const char T = Def->GetNativeFieldType();
            // The lock field of a new record starts its change counter at 0.
            if (T == '+' || T == '@' || T == 'I' || T == 'O' || T == 'Y' || T == '0' ||
                (T == 'M' && Def->GetSize() == 4) || Def == FLockField)
                std::memset(P, 0, static_cast<std::size_t>(Def->GetSize()));
            if (Def->GetHasDefault()) {
                std::memcpy(P, Def->GetDefaultBuf().data(), static_cast<std::size_t>(Def->GetSize()));
                SetNullBit(FDefaultBuffer.data(), Def, false);
            }
        }
    }
    std::memcpy(DestBuf, FDefaultBuffer.data(), Size);
}

// Bit N lies in byte N / 8 of the flags field: position 10 is byte 1, mask 4. Fields without a
// position, or with one beyond the flags, are left alone.
void TDbfFile::SetNullBit(Byte* Buffer, TDbfFieldDef* Field, bool Set) {
    if (!FNullField || Field->GetNullPosition() < 0) return;
    const Integer Bit = Field->GetNullPosition();
    if (Bit / 8 >= FNullField->GetSize()) return;
    Byte& B = Buffer[FNullField->GetOffset() + Bit / 8];
    if (Set)
        B = static_cast<Byte>(B | (1 << (Bit % 8)));
    else
        B = static_cast<Byte>(B & ~(1 << (Bit % 8)));
}

// Returns whether the field holds a value and, when Dest is given, writes it in the form of
// RequestedType. A null Dest only asks the question, and for a nullable field the null bit then
// answers it alone. For text, Dest needs one byte more than the field size for the closing zero.
bool TDbfFile::DecodeField(TDbfFieldDef* Field, TFieldType RequestedType, bool NativeFormat, void* Dest,
                           const Byte* Src) {
    if (!Src || !Field) return false;
    const Byte* P = Src + Field->GetOffset();
    const Integer Size = Field->GetSize();
    if (FNullField && Field->GetNullPosition() >= 0 && !Dest) {
        const Integer Bit = Field->GetNullPosition();
        return (Src[FNullField->GetOffset() + Bit / 8] & (1 << (Bit % 8))) == 0;
    }
    switch (Field->GetNativeFieldType()) {
    case '+':
    case 'I': {
        // FoxPro stores plain little-endian integers, where zero is an ordinary value, so the
        // field always counts as filled.
        if (FDbfVersion == xFoxPro) {
            if (Dest) WriteAs<Integer>(Dest, static_cast<Integer>(GetDWordLE(P)));
            return true;
        }
        if (AllZero(P, 4)) return false;
        // Level VII stores big-endian with the sign bit flipped: 5 is 80 00 00 05 and -1 is 7F FF
        // FF FF. Zero is 80 00 00 00, which leaves four zero bytes free to mean blank.
        if (Dest) WriteAs<Integer>(Dest, static_cast<Integer>(GetDWordBE(P) ^ 0x80000000u));
        return true;
    }
    case '@': {
        if (AllZero(P, 4) || AllZero(P + 4, 4)) return false;
        if (Dest) {
            const double Raw = std::bit_cast<double>(GetQWordBE(P));
            TDateTime Value = 0.0;
            if (FDateTimeHandling == dtBDETimeStamp) {
                if (std::isfinite(Raw) && Raw > 0 && Raw < 4e14) Value = BDETimeStampToDateTime(Raw);
            } else if (SaneDateTime(Raw))
                Value = Raw;
            StoreDate(Value, RequestedType, NativeFormat, Dest);
        }
        return true;
    }
    case 'M':
        if (Size == 4) {
            const Cardinal Block = GetDWordLE(P);
            // Block 0 means that the record has no memo.
            if (Block == 0) return false;
            if (Dest) WriteAs<Integer>(Dest, static_cast<Integer>(Block));
            return true;
        }
        break;
    case 'B':
        if (FDbfVersion == xFoxPro) {
            if (Dest) std::memcpy(Dest, P, 8);
            return true;
        }
        break;
    case 'O': {
        if (AllZero(P, 8)) return false;
        if (Dest) {
            const uint64_t Pattern = GetQWordBE(P);
            double Value;
            // A clear top bit marks a negative number whose bits were all inverted; otherwise only
            // the sign was flipped. Bytes BF F0 followed by zeros have the top bit set and read as
            // 1.0.
            if (static_cast<int64_t>(Pattern) > 0)
                Value = std::bit_cast<double>(~Pattern);
            else
                Value = -std::bit_cast<double>(Pattern);
            WriteAs<double>(Dest, Value);
        }
        return true;
    }
    case 'T':
        if (FDbfVersion == xFoxPro || Size == 8) {
            if (AllZero(P, 8)) return false;
            if (Dest) {
                const auto Day = static_cast<Int64>(GetDWordLE(P)) - JulianDayOffset;
                const auto MSecs = static_cast<Int64>(GetDWordLE(P + 4));
                // Day 3652059 is 31 December 9999. Dates outside the platform's range come out as
                // 0.0, though the field still counts as filled.
                const TDateTime Value =
                    Day > 0 && Day < 3652060
                        ? TimeStampOrZero(static_cast<Integer>(Day), static_cast<Integer>(MSecs))
                        : 0.0;
                StoreDate(Value, RequestedType, NativeFormat, Dest);
            }
            return true;
        }
        break;
    case 'Y': {
        if (Dest) {
            // The field counts ten-thousandths: 125000 is 12.5 for ftCurrency, while other
            // requested types receive the scaled integer itself.
            const auto Value = static_cast<int64_t>(GetQWordLE(P));
            if (RequestedType == ftCurrency)
                WriteAs<double>(Dest, static_cast<double>(Value) / 10000.0);
            else
                WriteAs<int64_t>(Dest, Value);
        }
        return true;
    }
    case '0':
        if (Dest) std::memcpy(Dest, P, static_cast<std::size_t>(Size));
        return true;
    default:
        break;
    }

    // Text forms.
    Integer Last = Size;
    // Trailing blanks and zero bytes are padding. Leading blanks are dropped too, except for
    // ftString, where they belong to the text.
    while (Last > 0 && (P[Last - 1] == ' ' || P[Last - 1] == 0))
        --Last;
    Integer First = 0;
    if (RequestedType != ftString)
        while (First < Last && P[First] == ' ')
            ++First;
    const bool Present = Last > First;
    if (!Dest) return Present;
    const char* TextBegin = reinterpret_cast<const char*>(P + First);
    const char* TextEnd = reinterpret_cast<const char*>(P + Last);
    // Fast paths for the common forms; anything unusual takes the general
    // route below with the same results.
    switch (RequestedType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        std::memcpy(Dest, TextBegin, static_cast<std::size_t>(TextEnd - TextBegin));
        static_cast<char*>(Dest)[TextEnd - TextBegin] = 0;
        return Present;
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
    case ftLargeint: {
        Int64 Value = 0;
        const auto [End, Error] = std::from_chars(TextBegin, TextEnd, Value);
        // The whole text must be consumed. An empty field or a leading '+' ends up in the slower
        // conversion below, which gives 0 for anything it cannot read.
        if (Error != std::errc() || End != TextEnd) break;
        if (RequestedType == ftLargeint)
            WriteAs<Int64>(Dest, Value);
        else if (Value < INT32_MIN || Value > INT32_MAX)
            WriteAs<Integer>(Dest, 0);
        else if (RequestedType == ftSmallint)
            WriteAs<int16_t>(Dest, static_cast<int16_t>(Value));
        else if (RequestedType == ftWord)
            WriteAs<uint16_t>(Dest, static_cast<uint16_t>(Value));
        else
            WriteAs<Integer>(Dest, static_cast<Integer>(Value));
        return Present;
    }
    case ftFloat:
    case ftCurrency: {
        double Value = 0;
        const auto [End, Error] = std::from_chars(TextBegin, TextEnd, Value, std::chars_format::fixed);
        if (Error == std::errc() && End == TextEnd && TextBegin != TextEnd && *TextBegin != '+') {
            WriteAs<double>(Dest, Value);
            return Present;
        }
        break;
    }
    default:
        break;
    }
    const AnsiString Text(TextBegin, static_cast<std::size_t>(TextEnd - TextBegin));
    switch (RequestedType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        std::memcpy(Dest, Text.data(), Text.size());
        static_cast<char*>(Dest)[Text.size()] = 0;
        break;
    case ftSmallint:
        WriteAs<int16_t>(Dest, static_cast<int16_t>(ParseIntOrZero(Text)));
        break;
    case ftWord:
        WriteAs<uint16_t>(Dest, static_cast<uint16_t>(ParseIntOrZero(Text)));
        break;
    case ftInteger:
    case ftAutoInc:
        WriteAs<Integer>(Dest, ParseIntOrZero(Text));
        break;
    case ftLargeint:
        WriteAs<Int64>(Dest, ParseInt64OrZero(Text));
        break;
    case ftBoolean:
        WriteAs<int16_t>(Dest, static_cast<int16_t>(!Text.empty() && (Text[0] == 'T' || Text[0] == 't')));
        break;
    case ftFloat:
    case ftCurrency: {
        AnsiString Number = Text;
        const std::size_t Dot = Number.find('.');
        // The file always uses a point, while TryStrToFloat expects the separator of the current
        // settings.
        if (Dot != AnsiString::npos && DecimalSeparator != '.') Number[Dot] = DecimalSeparator;
        double Value = 0;
        if (!TryStrToFloat(Number, Value)) Value = 0;
        WriteAs<double>(Dest, Value);
        break;
    }
    case ftDate:
    case ftDateTime: {
        TDateTime Value = 0;
        // The text is YYYYMMDD. Clamping keeps a negative or large part from wrapping when it is
        // narrowed to Word; TryEncodeDate then refuses impossible dates, which become 0.
        if (!TryEncodeDate(static_cast<Word>(std::clamp(DatePart(Text, 0, 4), 0, 65535)),
                           static_cast<Word>(std::clamp(DatePart(Text, 4, 2), 0, 65535)),
                           static_cast<Word>(std::clamp(DatePart(Text, 6, 2), 0, 65535)), Value))
            Value = 0;
        // The time digits are looked at only when the field's own type is ftDateTime. A time that
        // does not encode leaves the date as it is.
        if (Value != 0 && RequestedType == ftDateTime && Field->GetFieldType() == ftDateTime) {
            TDateTime Time = 0;
            if (TryEncodeTime(static_cast<Word>(std::clamp(DatePart(Text, 8, 2), 0, 65535)),
                              static_cast<Word>(std::clamp(DatePart(Text, 10, 2), 0, 65535)),
                              static_cast<Word>(std::clamp(DatePart(Text, 12, 2), 0, 65535)), 0, Time))
                Value += Time;
        }
        StoreDate(Value, RequestedType, NativeFormat, Dest);
        break;
    }
    default:
        break;
    }
    return Present;
}

// Writes one value into the record buffer at the field's offset; a null Src stores the field as
// null or blank. Numbers bound for a text field are formatted and measured before the buffer is
// touched, so an error leaves the record as it was.
void TDbfFile::EncodeField(TDbfFieldDef* Field, TFieldType RequestedType, bool NativeFormat, Byte* Dest,
                           const void* Src) {
    Byte* P = Dest + Field->GetOffset();
    const Integer Size = Field->GetSize();
    const char Type = Field->GetNativeFieldType();
    // These types are stored in binary; everything else is characters. 'T', 'B' and 'M' can be
    // either, depending on the level or the size.
    const bool TextForm = !(Type == '+' || Type == 'I' || Type == 'O' || Type == '@' || Type == 'Y' ||
                            Type == '0' || (Type == 'T' && (FDbfVersion == xFoxPro || Size == 8)) ||
                            (Type == 'B' && FDbfVersion == xFoxPro) || (Type == 'M' && Size == 4));

    // Text of numbers is made first: a value too wide is refused before the
    // record changes.
    AnsiString Text;
    bool RightAligned = false;
    char Fill = ' ';
    if (TextForm && Src) {
        switch (RequestedType) {
        case ftSmallint:
        case ftWord:
        case ftInteger:
        case ftAutoInc:
        case ftLargeint: {
            Int64 Value;
            if (RequestedType == ftSmallint)
                Value = ReadAs<int16_t>(Src);
            else if (RequestedType == ftWord)
                Value = ReadAs<uint16_t>(Src);
            else if (RequestedType == ftLargeint)
                Value = ReadAs<Int64>(Src);
            else
                Value = ReadAs<Integer>(Src);
            Text = IntToStr(Value);
            RightAligned = true;
            // Block numbers of memo fields are padded with zeros: 42 in a 10-character field
            // becomes 0000000042.
            if (Field->IsBlob()) Fill = '0';
            // Digits are not cut off, since that would store another number: 12345 does not go
            // into a field of 4.
            if (static_cast<Integer>(Text.size()) > Size)
                throw EDbfError(STRING_VALUE_TOO_WIDE, {Text, Field->GetFieldName(), Size});
            break;
        }
        case ftFloat:
        case ftCurrency: {
            const double Value = ReadAs<double>(Src);
            // The largest double has 309 digits before the point; with sign, point and 30 decimals
            // that makes 341 characters.
            char Buf[400];
            const Integer Decimals = std::clamp(Field->GetPrecision(), 0, 30);
            // The same digits as "%.*f" (exact rounding), without the format machinery.
            const auto Made =
                std::isfinite(Value)
                    ? std::to_chars(Buf, Buf + sizeof(Buf), Value, std::chars_format::fixed, Decimals)
                    : std::to_chars_result{nullptr, std::errc::value_too_large};
            if (Made.ec == std::errc())
                Text.assign(Buf, Made.ptr);
            else {
                // Reached for infinity and NaN, where the text serves only for the error message
                // below.
                std::snprintf(Buf, sizeof(Buf), "%.*f", Decimals, Value);
                Text = Buf;
            }
            RightAligned = true;
            if (!std::isfinite(Value) || static_cast<Integer>(Text.size()) > Size)
                throw EDbfError(STRING_VALUE_TOO_WIDE, {Text, Field->GetFieldName(), Size});
            break;
        }
        default:
            break;
        }
    }

    // Comes after the width checks, so that a refused value does not change the flag either. A
    // real value clears the bit, a null Src sets it.
    if (FNullField && Field->GetNullPosition() >= 0) SetNullBit(Dest, Field, Src == nullptr);

    switch (Type) {
    case '+':
    case 'I':
        if (FDbfVersion == xFoxPro)
            PutDWordLE(P, Src ? static_cast<Cardinal>(ReadAs<Integer>(Src)) : 0);
        else
            PutDWordBE(P, Src ? static_cast<Cardinal>(ReadAs<Integer>(Src)) ^ 0x80000000u : 0);
        return;
    case 'O':
        if (!Src)
            std::memset(P, 0, 8);
        else {
            const double Value = ReadAs<double>(Src);
            // This makes the bytes sort like the numbers: 1.0 is stored as BF F0 and zeros, -1.0
            // as 40 0F followed by FF bytes, and -2.0 as 3F FF and FF bytes, below both.
            const uint64_t Pattern =
                Value >= 0 ? std::bit_cast<uint64_t>(-Value) : ~std::bit_cast<uint64_t>(Value);
            PutQWordBE(P, Pattern);
        }
        return;
    case '@':
        if (!Src)
            std::memset(P, 0, 8);
        else {
            const TDateTime Value = LoadDate(RequestedType, NativeFormat, Src);
            const double Stored = FDateTimeHandling == dtBDETimeStamp ? DateTimeToBDETimeStamp(Value) : Value;
            PutQWordBE(P, std::bit_cast<uint64_t>(Stored));
        }
        return;
    case 'Y':
        if (!Src)
            std::memset(P, 0, 8);
        else if (RequestedType == ftCurrency)
            PutQWordLE(P, static_cast<uint64_t>(std::llround(ReadAs<double>(Src) * 10000.0)));
        else
            PutQWordLE(P, static_cast<uint64_t>(ReadAs<int64_t>(Src)));
        return;
    case '0':
        if (Src) std::memcpy(P, Src, static_cast<std::size_t>(Size));
        return;
    default:
        break;
    }
    if (Type == 'T' && !TextForm) {
        if (!Src) {
            std::memset(P, 0, 8);
            return;
        }
        const TTimeStamp TS = DateTimeToTimeStamp(LoadDate(RequestedType, NativeFormat, Src));
        // 1 January 2000 is day 730120, stored as 2451545, with the milliseconds since midnight in
        // the second half.
        PutDWordLE(P, static_cast<Cardinal>(TS.Date + JulianDayOffset));
        PutDWordLE(P + 4, static_cast<Cardinal>(TS.Time));
        return;
    }
    if (Type == 'B' && !TextForm) {
        if (Src)
            std::memcpy(P, Src, 8);
        else
            std::memset(P, 0, 8);
        return;
    }
    if (Type == 'M' && !TextForm) {
        PutDWordLE(P, Src ? static_cast<Cardinal>(ReadAs<Integer>(Src)) : 0);
        return;
    }

    // Text forms.
    std::memset(P, ' ', static_cast<std::size_t>(Size));
    if (!Src) return;
    switch (RequestedType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: {
        const char* S = static_cast<const char*>(Src);
        // The source may fill the field without a closing zero; the search stops at the field
        // size, and longer text is cut there.
        const std::size_t Len = strnlen(S, static_cast<std::size_t>(Size));
        std::memcpy(P, S, Len);
        return;
    }
    case ftBoolean:
        P[0] = ReadAs<int16_t>(Src) ? 'T' : 'F';
        return;
    case ftDate:
    case ftDateTime: {
        const TDateTime Value = LoadDate(RequestedType, NativeFormat, Src);
        if (!SaneDateTime(Value)) return;
        // The time is written only when the field has room for all 14 digits; an 8-character field
        // takes the date alone.
        const Integer Len = RequestedType == ftDateTime && Size >= 14 ? 14 : 8;
        Word Y, M, D, H = 0, N = 0, S = 0, MS = 0;
        if (Len > 8)
            DecodeDateTime(Value, Y, M, D, H, N, S, MS);
        else
            DecodeDate(Value, Y, M, D);
        // YYYYMMDDhhmmss: every part of a decoded date has its width.
        char Buf[14];
        const unsigned Parts[6] = {unsigned(Y) % 10000, M, D, H, N, S};
        char* Out = Buf;
        for (std::size_t I = 0; I < 6; ++I) {
            const int Width = I == 0 ? 4 : 2;
            // Digits are produced from the right with leading zeros, so 5 March 2024 becomes
            // 20240305.
            unsigned Value = std::min(Parts[I], Width == 4 ? 9999u : 99u);
            for (int Digit = Width - 1; Digit >= 0; --Digit, Value /= 10)
                Out[Digit] = static_cast<char>('0' + Value % 10);
            Out += Width;
        }
        std::memcpy(P, Buf, static_cast<std::size_t>(std::min(Len, Size)));
        return;
    }
    default:
        break;
    }
    if (RightAligned) {
        const auto Len = static_cast<Integer>(Text.size());
        std::memset(P, Fill, static_cast<std::size_t>(Size - Len));
        if (Fill == '0' && !Text.empty() && Text[0] == '-') {
            // A negative number padded with zeros keeps its sign first.
            P[0] = '-';
            std::memcpy(P + Size - Len + 1, Text.data() + 1, Text.size() - 1);
            // The fill above stopped one place short of where the digits now start, and this
            // closes the gap. For -5 in 10 places the fill covers 0 to 7, the digit goes to 9 and
            // this sets 8, giving -000000005. When the number fills the field exactly, place 0
            // holds the sign and is left alone.
            if (Size - Len + 1 > 1) P[Size - Len] = '0';
        } else
            std::memcpy(P + Size - Len, Text.data(), Text.size());
    }
}

// --- append, edit, delete, empty ---

void TDbfFile::UpdateLockField(Byte* Buffer) {
    // Stamps the lock field: a change counter in bytes 0 and 1, then hour, minute, second, year
    // less 1900, month and day, then the user name.
    if (!FLockField) return;
    Byte* P = Buffer + FLockField->GetOffset();
    const Integer Size = FLockField->GetSize();
    Byte Fill[64] = {};
    // The counter continues from the value in the buffer and wraps from 65535 to 0.
    const Word Counter = static_cast<Word>((Size >= 2 ? GetWordLE(P) : 0) + 1);
    PutWordLE(Fill, Counter);
    SYSTEMTIME Now;
    GetLocalTime(&Now);
    Fill[2] = static_cast<Byte>(Now.wHour);
    Fill[3] = static_cast<Byte>(Now.wMinute);
    Fill[4] = static_cast<Byte>(Now.wSecond);
    Fill[5] = static_cast<Byte>(Now.wYear - 1900);
    Fill[6] = static_cast<Byte>(Now.wMonth);
    Fill[7] = static_cast<Byte>(Now.wDay);
    // A short field takes only what fits; the user name fills the rest.
    std::memcpy(P, Fill, static_cast<std::size_t>(std::min(Size, 8)));
    if (Size > 8) {
        std::memset(P + 8, ' ', static_cast<std::size_t>(Size - 8));
        const AnsiString& User = DbfGlobals()->GetUserName();
        std::memcpy(P + 8, User.data(),
                    std::min<std::size_t>(User.size(), static_cast<std::size_t>(FLockUserLen)));
    }
}

// Requires: in shared modes the caller holds the header lock.
void TDbfFile::ApplyAutoIncToBuffer(Byte* Buffer) {
    // Gives each '+' field its next number and advances the counter. It must run before the keys
    // are inserted, because an index may be built on such a field. A number is not given back when
    // the append fails later, so gaps can occur.
    if (!FAutoIncPresent || FDbfVersion != xBaseVII) return;
    const bool Shared = IsSharedMode();
    for (Integer I = 0; I < FFieldDefs->GetCount(); ++I) {
        TDbfFieldDef* Def = FFieldDefs->GetItem(I);
        if (Def->GetNativeFieldType() != '+') continue;
        // Place of the next value in the header: 68 bytes of level VII header, 48 per descriptor,
        // then byte 42. Field 0 is at 110, field 1 at 158.
        const Int64 At = 68 + Int64(48) * I + 42;
        Integer Next = Def->GetAutoInc();
        if (Shared) {
            Byte Raw[4] = {};
            // Other handles may have advanced the counter since this header was read, so the
            // file's value is preferred to the one in memory.
            if (ReadBlock(Raw, 4, At) == 4) Next = static_cast<Integer>(GetDWordLE(Raw));
        }
        PutDWordBE(Buffer + Def->GetOffset(), static_cast<Cardinal>(Next) ^ 0x80000000u);
        Def->SetAutoInc(Next + 1);
        if (At + 4 > GetHeaderSize()) continue;
        Byte* Slot = &FHeader[static_cast<std::size_t>(At)];
        PutDWordLE(Slot, static_cast<Cardinal>(Next + 1));
        // Shared: only the value itself is written through, so that no other
        // part of a header other handles change goes back to an older state.
        if (Shared) WriteBlock(Slot, 4, FHeaderOffset + At);
    }
    if (!Shared) SetHeaderModified();
}

// Takes the record's keys out of the first Count indexes, which is how a half-done insert is
// undone.
void TDbfFile::RemoveKeys(Integer RecNo, const Byte* Buffer, std::size_t Count) {
    for (std::size_t I = 0; I < Count && I < FIndexLinks.size(); ++I)
        FIndexLinks[I]->Delete(RecNo, Buffer);
}

// Claims a number, fills auto-increment fields, inserts the keys, stamps the lock field and then
// writes the record. Keys come before the record because a distinct index may refuse one, and at
// that point nothing has to be removed from the table. Rec is changed by these steps, and the
// return value is the new record number.
Integer TDbfFile::AppendRecord(Byte* Rec) {
    if (FAppendsHeaderHeld) return AppendInRun(Rec);
    const bool Shared = IsSharedMode();
    // Shared: the whole append runs under the header lock, so that the count
    // from the file size, the end mark and the header's count describe one
    // state of the file (an end mark can no longer land on the record another
    // handle has just appended behind this one).
    THeaderLock HeaderLock(this);
    // Guards run in reverse order of declaration: on an error the record lock goes first, then the
    // index pages are flushed, and the header lock goes last.
    ScopeGuard EndChanges([&] { EndIndexChanges(); });
    Integer RecNo = CountRecordsNow() + 1;
    // Writers that claim numbers without the header lock may hold some.
    while (!LockRecord(RecNo, false))
        ++RecNo;
    // The number goes back on any error: kept locked, it would push
    // another program's append past it and leave a gap.
    ScopeGuard ReleaseRecord([&] { UnlockRecord(RecNo); });
    ApplyAutoIncToBuffer(Rec);
    InsertKeys(RecNo, Rec);
    UpdateLockField(Rec);
    // The record and the end mark behind it, in one write: it is the last
    // record (shared, no append of this engine runs beside it).
    const auto Size = static_cast<std::size_t>(GetRecordSize());
    const Int64 At = CalcPageOffset(RecNo);
    FAppendBuffer.assign(Rec, Rec + Size);
    FAppendBuffer.push_back(0x1A);
    WriteBlock(FAppendBuffer.data(), static_cast<Integer>(FAppendBuffer.size()), At);
    if (!GetWriteError()) {
        // The end mark is not part of the size noted here, which stops at the end of the record.
        UpdateCachedSize(At + static_cast<Int64>(Size));
        if (Shared) {
            // The size was asked under this header lock: known since then.
            NoteSizeKnown();
            // Written through at once: the date and the count. Under the
            // header lock the file's size is the count: numbers that writers
            // without the header lock still hold lie below this record.
            PutDWordLE(&FHeader[4], static_cast<Cardinal>(RecNo));
            StampHeaderDate();
            // Only the first 8 bytes go out: version, date and count. The rest of the header may
            // have been changed by another handle.
            WriteBlock(FHeader.data(), 8, FHeaderOffset);
            // If the header could not be written, the new record must not stay counted here while
            // the error is reported.
            if (GetWriteError() && GetRecordCount() == RecNo) SetRecordCount(RecNo - 1);
        } else {
            // Held alone, the buffered header is the truth; it is written at
            // close (or at the next header write).
            PutDWordLE(&FHeader[4], static_cast<Cardinal>(std::max(GetRecordCount(), RecNo)));
            StampHeaderDate();
            SetHeaderModified();
        }
    }
    // The record just written exists: reading it back needs no look at the file's size.
    if (!GetWriteError()) FCachedRecordCount = std::max(FCachedRecordCount, RecNo);
    if (GetWriteError()) {
        // The indexes already point at a record that was not stored, so its keys come out again
        // before the error is raised.
        RemoveKeys(RecNo, Rec, FIndexLinks.size());
        const Integer Code = GetWriteErrorCode();
        ResetError();
        throw EDbfWriteError(STRING_WRITE_ERROR, Code);
    }
    // The index pages go out while the header is still held.
    EndChanges.Dismiss();
    EndIndexChanges();
    // From here ReleaseWithRecord frees both locks together, so the guard must not unlock the
    // record again.
    ReleaseRecord.Dismiss();
    HeaderLock.ReleaseWithRecord(this, RecNo);
    return RecNo;
}

// Adds the record's keys to every index in order; if one fails, the earlier ones lose theirs
// again. The order of FIndexLinks therefore must not change during the loop.
void TDbfFile::InsertKeys(Integer RecNo, Byte* Rec) {
    for (std::size_t I = 0; I < FIndexLinks.size(); ++I) {
        TDbfIndexLink* Link = FIndexLinks[I];
        AnsiString Key;
        bool Ok = false;
        try {
            Ok = Link->Insert(RecNo, Rec, Key);
        } catch (...) {
            try {
                RemoveKeys(RecNo, Rec, I);
            } catch (...) {
                // The first error is the one to report.
            }
            throw;
        }
        if (!Ok || Link->GetWriteError()) {
            RemoveKeys(RecNo, Rec, Ok ? I + 1 : I);
            Link->ResetError();
            if (!Ok) {
                // The index's own text names the record that holds the key.
                Link->RaiseKeyViolation();
                throw EDbfError(STRING_KEY_VIOLATION, {Link->GetIndexName(), RecNo, Key});
            }
            throw EDbfWriteError(STRING_WRITE_INDEX_ERROR);
        }
    }
}

namespace {

// Record numbers claimed at once in a run of appends.
constexpr Integer AppendRunLength = 64;

} // namespace

// Starts a run of appends that holds the header lock once for all of them. Calls may nest, and
// only the outermost takes the lock. On a table that is not shared just the depth is counted, and
// AppendRecord goes its usual way.
void TDbfFile::BeginAppends() {
    if (FAppendsDepth++ > 0 || !IsSharedMode()) return;
    LockRecord(0, true);
    FAppendsHeaderHeld = true;
    FRunHeaderChanged = false;
    FRunNext = CountRecordsNow() + 1;
    FRunFirst = FRunNext;
    // A last number below the next one means that nothing is claimed yet, so the first append
    // claims a block.
    FRunLast = FRunNext - 1;
}

void TDbfFile::EndAppends() {
    if (FAppendsDepth == 0 || --FAppendsDepth > 0 || !FAppendsHeaderHeld) return;
    // Cleared before anything can raise, so that later appends lock for themselves again. The
    // guard below frees the header even if ReleaseRun raises.
    FAppendsHeaderHeld = false;
    ScopeGuard Header([this] { UnlockRecord(0); });
    ReleaseRun();
}

// Writes the count and date gathered in memory, then gives back the claimed record numbers. The
// window is reset and the locks are gone before a write error is raised, so a failure does not
// leave them held.
void TDbfFile::ReleaseRun() {
    if (FRunHeaderChanged) {
        FRunHeaderChanged = false;
        WriteBlock(FHeader.data(), 8, FHeaderOffset);
    }
    if (FRunFirst <= FRunLast) UnlockRecords(FRunFirst, FRunLast);
    FRunFirst = FRunNext;
    FRunLast = FRunNext - 1;
    if (GetWriteError()) {
        const Integer Code = GetWriteErrorCode();
        ResetError();
        throw EDbfWriteError(STRING_WRITE_ERROR, Code);
    }
}

// Returns the number for the next append and claims a new block when the old one is used up. With
// next number 101 it locks 101 to 164, and the request for 165 releases those and claims again.
// FRunNext moves on only after a successful append, so a failed one is offered the same number.
Integer TDbfFile::ClaimRunRecord() {
    if (FRunNext <= FRunLast) return FRunNext;
    ReleaseRun();
    Integer RecNo = FRunNext;
    if (LockRecords(RecNo, RecNo + AppendRunLength - 1, false)) {
        FRunFirst = RecNo;
        FRunLast = RecNo + AppendRunLength - 1;
        return RecNo;
    }
    // Another writer holds some of them: one number at a time, as a single
    // append claims it.
    while (!LockRecord(RecNo, false))
        ++RecNo;
    // The window holds just this one number, so the following append tries for a whole block
    // again.
    FRunFirst = FRunNext = FRunLast = RecNo;
    return RecNo;
}

// Follows the steps of AppendRecord without its locking. The header is changed in memory only, and
// ReleaseRun writes it once per block of numbers.
Integer TDbfFile::AppendInRun(Byte* Rec) {
    // The header lock is held; the number stays claimed on any error, for
    // the next append of the run.
    const Integer RecNo = ClaimRunRecord();
    ScopeGuard EndChanges([&] { EndIndexChanges(); });
    ApplyAutoIncToBuffer(Rec);
    InsertKeys(RecNo, Rec);
    UpdateLockField(Rec);
    const auto Size = static_cast<std::size_t>(GetRecordSize());
    const Int64 At = CalcPageOffset(RecNo);
    FAppendBuffer.assign(Rec, Rec + Size);
    FAppendBuffer.push_back(0x1A);
    WriteBlock(FAppendBuffer.data(), static_cast<Integer>(FAppendBuffer.size()), At);
    if (GetWriteError()) {
        RemoveKeys(RecNo, Rec, FIndexLinks.size());
        const Integer Code = GetWriteErrorCode();
        ResetError();
        throw EDbfWriteError(STRING_WRITE_ERROR, Code);
    }
    UpdateCachedSize(At + static_cast<Int64>(Size));
    NoteSizeKnown();
    PutDWordLE(&FHeader[4], static_cast<Cardinal>(RecNo));
    StampHeaderDate();
    FRunHeaderChanged = true;
    FCachedRecordCount = std::max(FCachedRecordCount, RecNo);
    // Advanced only now that the record is written; an error above leaves the number free for the
    // next try.
    FRunNext = RecNo + 1;
    EndChanges.Dismiss();
    EndIndexChanges();
    return RecNo;
}

// Locks the record, reads its current state into Buffer and keeps a copy for RewriteRecord. The
// lock stays until RewriteRecord has written the record.
void TDbfFile::LockForEdit(Integer RecNo, Byte* Buffer) {
    if (!LockRecord(RecNo, false)) throw EDbfError(STRING_RECORD_LOCKED);
    ReadRecord(RecNo, Buffer);
    // Copied before the lock field is stamped, so that it holds the bytes the present index keys
    // were made from.
    FPrevBuffer.assign(Buffer, Buffer + GetRecordSize());
    if (FLockField) {
        UpdateLockField(Buffer);
        WriteRecord(RecNo, Buffer);
    }
}

// Requires LockForEdit on the same record, because the old keys are worked out from FPrevBuffer.
// When an index refuses the new key, the record itself is not written and its lock is kept.
void TDbfFile::RewriteRecord(Integer RecNo, const Byte* Buffer) {
    // Shared: the keys and the record change under the header lock, so that
    // the index files' marks of changes cover both (see AppendRecord).
    THeaderLock HeaderLock(this);
    ScopeGuard EndChanges([&] { EndIndexChanges(); });
    for (std::size_t I = 0; I < FIndexLinks.size(); ++I) {
        AnsiString Key;
        if (!FIndexLinks[I]->Update(RecNo, FPrevBuffer.data(), Buffer, Key)) {
            AnsiString Ignored;
            for (std::size_t J = 0; J < I; ++J)
                FIndexLinks[J]->Update(RecNo, Buffer, FPrevBuffer.data(), Ignored);
            FIndexLinks[I]->RaiseKeyViolation();
            throw EDbfError(STRING_KEY_VIOLATION, {FIndexLinks[I]->GetIndexName(), RecNo, Key});
        }
    }
    WriteRecord(RecNo, Buffer);
    UnlockRecord(RecNo);
}

void TDbfFile::NotifyIndexesDeleted(Integer RecNo, const Byte* Buffer) {
    for (TDbfIndexLink* Link : FIndexLinks)
        Link->RecordDeleted(RecNo, Buffer);
}

void TDbfFile::DeleteAllRecords() {
    // Shared: under the header lock, so that no append of another program
    // writes behind the cut by a number it took before it.
    THeaderLock HeaderLock(this);
    SetRecordCount(0);
    PutDWordLE(&FHeader[4], 0);
    // With the count at 0 this puts the end mark directly behind the header.
    WriteHeader();
    FlushHeader();
    // Held exclusively, the memo file starts over too; shared, other
    // handles may still read its blocks.
    if (FMemoFile && !IsSharedMode()) FMemoFile->Truncate();
    RebuildIndexes();
}

void TDbfFile::RebuildIndexes() {
    if (FIndexLinks.empty()) return;
    std::vector<Byte> Buffer(static_cast<std::size_t>(GetRecordSize()));
    for (TDbfIndexLink* Link : FIndexLinks) {
        // Tag by tag: a key a distinct tag refuses must not keep the record
        // out of the other tags of its file.
        if (auto* Index = dynamic_cast<TIndexFile*>(Link)) {
            RebuildIndex(Index, AnsiString());
            continue;
        }
        Link->Clear();
        const Integer Count = GetRecordCount();
        for (Integer RecNo = 1; RecNo <= Count; ++RecNo) {
            ReadRecord(RecNo, Buffer.data());
            AnsiString Key;
            // The result is not looked at: a record whose key is refused stays out of this index
            // and the rebuild goes on.
            Link->Insert(RecNo, Buffer.data(), Key);
        }
        Link->Flush();
    }
}

// --- index files ---

AnsiString TDbfFile::MdxFileName() const {
    return ChangeFileExt(FFileName, ".mdx");
}

// A name without an extension is a tag in the production .mdx file; one with an extension is a
// file, completed with the table's folder.
AnsiString TDbfFile::IndexFileName(const AnsiString& IndexName) const {
    if (ExtractFileExt(IndexName).empty()) return MdxFileName();
    return GetCompleteFileName(ExtractFilePath(FFileName), IndexName);
}

TIndexFile* TDbfFile::FindIndexFileByPath(const AnsiString& FileName) const {
    for (const auto& Index : FIndexFiles)
        if (SameText(Index->GetFileName(), FileName)) return Index.get();
    return nullptr;
}

// Tags are looked up in FIndexNames, whose objects are plain pointers into FIndexFiles. The list
// must therefore be refreshed after each change to the files or their tags.
TIndexFile* TDbfFile::FindIndexFile(const AnsiString& IndexName) const {
    const AnsiString Name = Trim(IndexName);
    if (Name.empty()) return nullptr;
    if (ExtractFileExt(Name).empty()) {
        for (Integer I = 0; I < FIndexNames->GetCount(); ++I)
            if (SameText(FIndexNames->Get(I), Name))
                return static_cast<TIndexFile*>(FIndexNames->GetObject(I));
        return nullptr;
    }
    return FindIndexFileByPath(IndexFileName(Name));
}

// Returns null when the index is left unopened. Otherwise FIndexFiles owns it and the link list
// only refers to it. It is registered before the repair, because a failing rebuild may have to
// drop it through those lists.
TIndexFile* TDbfFile::AddIndexFile(const AnsiString& FileName, bool Create) {
    std::unique_ptr<TIndexFile> Index = DbfOpenIndexFile(this, FileName, Create, FOnLocaleError);
    if (!Index) return nullptr;
    TIndexFile* Result = Index.get();
    FIndexFiles.push_back(std::move(Index));
    AddIndexLink(Result);
    if (!Create) RepairCutOffIndex(Result);
    return Result;
}

void TDbfFile::RepairCutOffIndex(TIndexFile* Index) {
    // Without the change mark the last changes were completed, and there is nothing to rebuild.
    if (!Index->GetChangeMark() || !Index->GetEditable()) return;
    // A shared file's mark may belong to another handle's change still under
    // way: that handle holds the table's header lock until it is done.
    THeaderLock Lock(this);
    // Asks the file again once the lock is held: if the other handle finished meanwhile, its mark
    // is gone and the index is whole.
    if (IsSharedMode() && !Index->ReadChangeMark()) return;
    // Cut off by a crash: its trees may miss or tear what the table holds.
    // A read-only handle may not write the file, so it rebuilds a copy of
    // its own rather than answer from the torn one.
    if (FMode == pfReadOnly) Index->MoveIntoMemory();
    RebuildIndex(Index, AnsiString());
}

// Writes out the index pages a change has touched. It must run while the header lock is held, so
// that the next program to take the lock finds the pages complete.
void TDbfFile::EndIndexChanges() {
    // Held alone, index files keep their pages until flushed or closed.
    if (!IsSharedMode()) return;
    for (TDbfIndexLink* Link : FIndexLinks)
        Link->Flush();
}

// A single-index file is listed under its file name, a multiple-index file under each of its tags.
void TDbfFile::RefreshIndexNames() {
    FIndexNames->Clear();
    for (const auto& Index : FIndexFiles) {
        if (Index->GetIndexForm() == ifSingle)
            FIndexNames->AddObject(ExtractFileName(Index->GetFileName()), Index.get());
        else
            Index->GetTagNames(FIndexNames.get());
    }
}

// Index is freed by the erase below, so callers must not use the pointer afterwards. FIndexNames
// still refers to it until the closing refresh.
void TDbfFile::DropIndexFile(TIndexFile* Index, bool DeleteFile) {
    RemoveIndexLink(Index);
    Index->CloseIndex();
    if (DeleteFile) Index->DeleteClosedFile();
    if (FMdxFile == Index) FMdxFile = nullptr;
    FIndexFiles.erase(
        std::remove_if(FIndexFiles.begin(), FIndexFiles.end(),
                       [Index](const std::unique_ptr<TIndexFile>& P) { return P.get() == Index; }),
        FIndexFiles.end());
    RefreshIndexNames();
}

void TDbfFile::CloseIndexFiles() {
    for (const auto& Index : FIndexFiles) {
        RemoveIndexLink(Index.get());
        Index->CloseIndex();
    }
    FIndexFiles.clear();
    FMdxFile = nullptr;
    FIndexNames->Clear();
}

// Without an expression an existing index is only opened, and a missing one raises. With an
// expression the index is made if it is missing, and Create makes it anew even if it is there.
// Nothing happens for an empty name or a closed table.
void TDbfFile::AttachIndex(const AnsiString& IndexName, const AnsiString& Expression, TIndexOptions Options,
                           bool Create) {
    const AnsiString Name = Trim(IndexName);
    if (Name.empty() || !FOpened) return;
    const AnsiString Ext = ExtractFileExt(Name);
    const AnsiString FileName = IndexFileName(Name);
    const bool Production = SameText(FileName, MdxFileName());
    // A tag of a multiple-index file named by its file takes the file's base name.
    const AnsiString TagName = Ext.empty() ? Name : ChangeFileExt(ExtractFileName(Name), "");
    const bool Memory = FMode == pfMemoryCreate || FMode == pfMemoryOpen;

    TIndexFile* Index = FindIndexFileByPath(FileName);
    bool FileCreated = false;
    if (!Index) {
        const bool Exists = !Memory && FileExists(FileName);
        if (!Exists && !Create && Expression.empty()) throw EDbfError(STRING_INDEX_NOT_EXIST, {Name});
        Index = AddIndexFile(FileName, !Exists);
        if (!Index) return;
        FileCreated = !Exists;
        if (Production) FMdxFile = Index;
        RefreshIndexNames();
    }
    bool HasTag;
    // A single-index file counts as filled once it has an expression; a file made just now does
    // not count.
    if (Index->GetIndexForm() == ifSingle)
        HasTag = !FileCreated && !Index->GetIndexExpression().empty();
    else
        HasTag = FindIndexFile(TagName) == Index;
    if (!Create && HasTag) return;
    if (Expression.empty()) {
        // Nothing to make: a file made for it goes again.
        if (FileCreated) DropIndexFile(Index, true);
        if (!HasTag) throw EDbfError(STRING_INDEX_NOT_EXIST, {Name});
        return;
    }
    MakeTag(Index, Expression, TagName, Options, FileCreated);
}

// Creates the tag and fills it from the table. A shared table is held exclusively meanwhile, and
// the guards put things back in order if any step fails.
void TDbfFile::MakeTag(TIndexFile* Index, const AnsiString& Expression, const AnsiString& TagName,
                       TIndexOptions Options, bool FileCreated) {
    const bool Shared = IsSharedMode();
    if (Shared) BeginExclusive();
    ScopeGuard Back(Quietly([&] {
        if (Shared) EndExclusive();
    }));
    const bool Single = Index->GetIndexForm() == ifSingle;
    const AnsiString FileName = Index->GetFileName();
    bool TagMade = false, Finished = false;
    ScopeFailGuard Undo([&] {
        if (Finished) return;
        // A file made for this tag goes; a file that was there keeps its
        // other tags and loses only the one that failed. A failed fill has
        // dropped the tag (and a single-index file) already.
        try {
            // The pointer may already be freed by a failed fill, so it is only compared with what
            // the list now holds for that path, not used.
            TIndexFile* Still = FindIndexFileByPath(FileName);
            if (Still != Index) return;
            if (FileCreated)
                DropIndexFile(Index, true);
            else if (TagMade && !Single) {
                Index->DeleteTag(TagName);
                RefreshIndexNames();
            }
        } catch (...) {
            // The first error is the one to report; this cleanup is best effort.
        }
    });
    // An existing tag of the same name is replaced.
    if (!Single && FindIndexFile(TagName) == Index) Index->DeleteTag(TagName);
    Index->CreateTag(UpperCase(Expression), TagName, Options);
    TagMade = true;
    RefreshIndexNames();
    RebuildIndex(Index, Single ? AnsiString() : TagName);
    // The header's mark is set only after the fill has succeeded. Open looks for the production
    // file only when it is set.
    if (Index == FMdxFile && FHeader[28] == 0) {
        FHeader[28] = 1;
        WriteHeader();
    }
    // Back to shared access, where its own failure is reported.
    Finished = true;
    Back.Dismiss();
    if (Shared) EndExclusive();
}

void TDbfFile::OpenIndex(const AnsiString& IndexName) {
    AttachIndex(IndexName, AnsiString(), TIndexOptions(), false);
}

// The production index belongs to the open table and is not closed on its own; for it and for an
// unknown name the result is false.
bool TDbfFile::CloseIndex(const AnsiString& IndexName) {
    TIndexFile* Index = FindIndexFile(IndexName);
    if (!Index || Index == FMdxFile) return false;
    DropIndexFile(Index, false);
    return true;
}

void TDbfFile::DeleteIndex(const AnsiString& IndexName) {
    TIndexFile* Index = FindIndexFile(IndexName);
    if (!Index) throw EDbfError(STRING_INDEX_NOT_EXIST, {Trim(IndexName)});
    RequireExclusive();
    if (Index->GetIndexForm() == ifSingle) {
        DropIndexFile(Index, true);
        return;
    }
    Index->DeleteTag(Trim(IndexName));
    // Only the production file goes when its last tag is deleted; another multiple-index file
    // stays in place without tags.
    if (Index->GetTagCount() == 0 && Index == FMdxFile) {
        // No tag left: the production file and the header's mark go.
        DropIndexFile(Index, true);
        FHeader[28] = 0;
        WriteHeader();
    }
    RefreshIndexNames();
}

void TDbfFile::FillIndexDefs(TCollection* Defs) {
    if (!Defs) return;
    for (Integer I = 0; I < FIndexNames->GetCount(); ++I) {
        auto* Index = static_cast<TIndexFile*>(FIndexNames->GetObject(I));
        TCollectionItem* Item = Defs->Add();
        auto* Def = dynamic_cast<TDbfIndexDef*>(Item);
        if (!Def) {
            // The collection makes items of another kind, so the one just added is taken out again
            // and the filling stops.
            delete Item;
            return;
        }
        Index->FillIndexDef(FIndexNames->Get(I), Def);
    }
}

// Refills one tag, or all tags of the file when TagName is empty or the file holds a single index.
// Each tag takes its own pass over the table. A tag that fails is dropped and the error goes on to
// the caller; the tag selected before is selected again unless one was dropped.
void TDbfFile::RebuildIndex(TIndexFile* Index, const AnsiString& TagName) {
    if (!Index) return;
    const Integer Previous = Index->GetCurrentTag();
    std::vector<Integer> Tags;
    if (Index->GetIndexForm() == ifSingle || TagName.empty()) {
        for (Integer T = 0; T < Index->GetTagCount(); ++T)
            Tags.push_back(T);
    } else {
        if (!Index->SelectTagByName(TagName)) throw EDbfError(STRING_INDEX_NOT_EXIST, {TagName});
        Tags.push_back(Index->GetCurrentTag());
    }
    const Integer Count = GetRecordCount();
    // Records are read many at a time and their keys taken where they lie.
    const Integer PerRead = std::min(RecordsPerBulkRead(), std::max(Count, 1));
    // Only what was read is ever looked at: no need to clear it first.
    const auto Records = std::make_unique_for_overwrite<Byte[]>(static_cast<std::size_t>(PerRead) *
                                                                static_cast<std::size_t>(GetRecordSize()));
    Index->SetUpdateCurrentOnly(true);
    bool Dropped = false;
    ScopeGuard Reset([&] {
        // Dropping a tag may have freed the index object, so it must not be touched any more.
        if (Dropped) return;
        Index->SetUpdateCurrentOnly(false);
        Index->SelectTag(Previous);
    });
    for (Integer T : Tags) {
        Index->SelectTag(T);
        try {
            // Keys are taken record by record, then laid out at once.
            Index->BeginBuild(Count);
            // If reading or key building raises, the unfinished build is cancelled before the
            // handler below deletes the tag.
            ScopeGuard Abandon([&] { Index->CancelBuild(); });
            for (Integer RecNo = 1; RecNo <= Count;) {
                // With 120 records and 50 per read, the passes ask for 50, 50 and 20.
                const Integer Want = std::min(Count - RecNo + 1, PerRead);
                const Integer Got = ReadRecords(RecNo, Want, Records.get());
                // A distinct tag keeps the first record of a repeated key.
                Index->TakeBuildKeys(RecNo, Records.get(), Got, GetRecordSize());
                // Fewer: the file was cut meanwhile.
                if (Got < Want) break;
                RecNo += Got;
            }
            Abandon.Dismiss();
            Index->EndBuild();
        } catch (EDbfError&) {
            // A partly filled tag would answer searches wrongly: it goes.
            Dropped = true;
            try {
                DropPartialTag(Index);
            } catch (Exception&) {
                // A shared file cannot lose a tag; the first error is the one to report.
            }
            throw;
        }
    }
    Index->SetUpdateCurrentOnly(false);
    Index->Flush();
}

// Removes the tag being built, which is the current one. For a registered single-index file the
// whole file goes and Index is freed, hence the early return.
void TDbfFile::DropPartialTag(TIndexFile* Index) {
    Index->SetUpdateCurrentOnly(false);
    if (Index->GetIndexForm() == ifSingle && FindIndexFileByPath(Index->GetFileName()) == Index) {
        DropIndexFile(Index, true);
        return;
    }
    Index->DeleteTag(Index->GetTagName(Index->GetCurrentTag()));
    RefreshIndexNames();
}
