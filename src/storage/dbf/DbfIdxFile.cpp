#include "storage/dbf/DbfIdxFile.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "storage/dbf/DbfParser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

const char* const STRING_INVALID_INDEX_TYPE = "Invalid index type: can only be string or float.";
const char* const STRING_TOO_MANY_INDEXES = "Can not create index: too many indexes in file.";
// Our own: a tree whose pages lead in circles or nowhere.
const char* const STRING_INDEX_DAMAGED = "Index file \"%s\" is damaged.";

constexpr Integer MdxHeaderSize = 2048;
constexpr Integer MdxPageSize = 1024;
constexpr Integer NdxPageSize = 512;
constexpr Integer BlockSize = 512;
// Deeper than any tree of 2^31 records: a page chain this long is a loop.
constexpr Integer MaxDepth = 32;

void StampDate(Byte* Dest) {
    SYSTEMTIME Now;
    GetLocalTime(&Now);
    Dest[0] = static_cast<Byte>(Now.wYear - 1900);
    Dest[1] = static_cast<Byte>(Now.wMonth);
    Dest[2] = static_cast<Byte>(Now.wDay);
}

// Packs Count digits (0-9) of 0.d1d2... * 10^Exponent into the 12-byte form.
void PackMdx(const char* Digits, Integer Count, Integer Exponent, bool Negative, Byte* Dest) {
    std::memset(Dest, 0, 12);
    while (Count > 0 && Digits[Count - 1] == 0)
        --Count;
    if (Count == 0) {
        Dest[0] = 0x34;
        Dest[1] = 0x01;
        return;
    }
    Count = std::min<Integer>(Count, 20);
    Dest[0] = static_cast<Byte>(std::clamp<Integer>(0x34 + Exponent, 0, 255));
    const Integer Bytes = (Count + 1) / 2;
    Dest[1] = static_cast<Byte>((Negative ? 0x80 : 0) | (Bytes * 8 + 1));
    for (Integer I = 0; I < Count; ++I) {
        if (I % 2 == 0)
            Dest[2 + I / 2] = static_cast<Byte>(Digits[I] << 4);
        else
            Dest[2 + I / 2] |= static_cast<Byte>(Digits[I]);
    }
}

bool MdxIsZero(const Byte* Key) {
    return ((Key[1] & 0x7F) >> 3) == 0;
}

} // namespace

void EncodeMdxInteger(Int64 Value, Byte* Dest) {
    char Text[24];
    const Integer Count = Int64Digits(Value, Text);
    for (Integer I = 0; I < Count; ++I)
        Text[I] = static_cast<char>(Text[I] - '0');
    PackMdx(Text, Count, Value == 0 ? 0 : Count, Value < 0, Dest);
}

void EncodeMdxNumber(double Value, Byte* Dest) {
    if (!std::isfinite(Value) || Value == 0) {
        // Infinities and NaN have no decimal form: they sort with the extremes.
        if (std::isinf(Value)) {
            const char Nines[15] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
            PackMdx(Nines, 15, 400, Value < 0, Dest);
        } else
            PackMdx(nullptr, 0, 0, false, Dest);
        return;
    }
    char Text[40];
    std::snprintf(Text, sizeof Text, "%.14e", std::fabs(Value));
    // d.dddddddddddddde+XX
    char Digits[15];
    Integer N = 0;
    for (const char* P = Text; *P && *P != 'e' && N < 15; ++P)
        if (*P >= '0' && *P <= '9') Digits[N++] = static_cast<char>(*P - '0');
    const char* E = std::strchr(Text, 'e');
    const Integer Exponent = E ? std::atoi(E + 1) : 0;
    PackMdx(Digits, N, Exponent + 1, Value < 0, Dest);
}

namespace {

double DecodeMdxNumber(const Byte* Key) {
    const Integer Bytes = std::min<Integer>((Key[1] & 0x7F) >> 3, 10);
    double Value = 0, Scale = 0.1;
    for (Integer I = 0; I < Bytes * 2; ++I) {
        const Byte D = I % 2 == 0 ? Key[2 + I / 2] >> 4 : Key[2 + I / 2] & 0x0F;
        Value += D * Scale;
        Scale /= 10;
    }
    Value *= std::pow(10.0, static_cast<Integer>(Key[0]) - 0x34);
    return Key[1] & 0x80 ? -Value : Value;
}

} // namespace

Integer CompareMdxNumbers(const Byte* Key1, const Byte* Key2) {
    const bool Neg1 = Key1[1] & 0x80, Neg2 = Key2[1] & 0x80;
    if (Neg1 != Neg2) return Neg1 ? -1 : 1;
    Integer Result;
    const bool Zero1 = MdxIsZero(Key1), Zero2 = MdxIsZero(Key2);
    if (Zero1 || Zero2)
        Result = Zero1 == Zero2 ? 0 : (Zero1 ? -1 : 1);
    else if (Key1[0] != Key2[0])
        Result = Key1[0] < Key2[0] ? -1 : 1;
    else {
        Result = std::memcmp(Key1 + 2, Key2 + 2, 10);
        Result = Result < 0 ? -1 : (Result > 0 ? 1 : 0);
    }
    return Neg1 ? -Result : Result;
}

// --- tag table entries ---

AnsiString TIndexTag::GetTagName() {
    const char* Name = reinterpret_cast<const char*>(FEntry + 4);
    return AnsiString(Name, strnlen(Name, static_cast<std::size_t>(NameSize() - 1)));
}

void TIndexTag::SetTagName(const AnsiString& Value) {
    std::memset(FEntry + 4, 0, static_cast<std::size_t>(NameSize()));
    const AnsiString Name = UpperCase(Value).substr(0, static_cast<std::size_t>(NameSize() - 1));
    std::memcpy(FEntry + 4, Name.data(), Name.size());
}

// --- index definitions ---

void TDbfIndexDef::Assign(TPersistent* Source) {
    if (auto* Def = dynamic_cast<TDbfIndexDef*>(Source)) {
        FIndexName = Def->FIndexName;
        FExpression = Def->FExpression;
        FOptions = Def->FOptions;
        return;
    }
    TCollectionItem::Assign(Source);
}

void TDbfIndexDef::SetIndexFile(const AnsiString& Value) {
    FIndexName = UpperCase(Trim(Value));
}
void TDbfIndexDef::SetSortField(const AnsiString& Value) {
    FExpression = UpperCase(Trim(Value));
}

void TDbfIndexDef::Published(TPublisher& P) {
    // The options are written by name; the data-access layer gives the
    // enumeration no names of its own.
    static const PTypeInfo OptionsType =
        SetTypeInfo("TIndexOptions",
                    EnumTypeInfo("TIndexOption", {"ixPrimary", "ixUnique", "ixDescending",
                                                  "ixCaseInsensitive", "ixExpression", "ixNonMaintained"}));
    P.Prop("IndexFile", &TDbfIndexDef::GetIndexFile, &TDbfIndexDef::SetIndexFile);
    P.Prop("SortField", &TDbfIndexDef::GetSortField, &TDbfIndexDef::SetSortField);
    P.Prop("Options", &TDbfIndexDef::GetOptions, &TDbfIndexDef::SetOptions)
        .Type(OptionsType)
        .Default(TIndexOptions());
}

// --- index file ---

TIndexFile::TIndexFile(TDbfFile* ADbfFile) : FDbfFile(ADbfFile) {
    FSlots.resize(47);
    if (ADbfFile) FCodePage = ADbfFile->GetUseCodePage();
}

TIndexFile::~TIndexFile() {
    try {
        CloseIndex();
    } catch (...) {
    }
}

Integer TIndexFile::GetTagCount() const {
    if (FHeader.size() < 30) return 0;
    if (FForm == ifSingle) return 1;
    return std::min<Integer>(GetWordLE(&FHeader[28]), const_cast<TIndexFile*>(this)->MaxTags());
}

Integer TIndexFile::TagTableEntries() const {
    if (FForm == ifSingle || FHeader.size() < 27) return 0;
    const Integer EntryLen = std::max<Integer>(FHeader[26], FForm == ifMdx7 ? 43 : 32);
    return (MdxHeaderSize - 512) / EntryLen;
}

Integer TIndexFile::MaxTags() const {
    return FForm == ifSingle ? 1 : std::min<Integer>(47, TagTableEntries() - 1);
}

TIndexTag* TIndexFile::EntryView(Integer Tag, TIndexTag* View) {
    const Integer EntryLen = std::max<Integer>(FHeader[26], FForm == ifMdx7 ? 43 : 32);
    View->SetEntry(&FHeader[static_cast<std::size_t>(512 + EntryLen * (Tag + 1))]);
    return View;
}

AnsiString TIndexFile::GetTagName(Integer Index) {
    if (FForm == ifSingle) return UpperCase(ExtractFileName(GetFileName()));
    if (Index < 0 || Index >= GetTagCount()) return AnsiString();
    return EntryView(Index, FTagView.get())->GetTagName();
}

TDbfIndexParser* TIndexFile::GetParser() {
    return FSelectedIndex >= 0 ? FSlots[static_cast<std::size_t>(FSelectedIndex)].Parser.get() : nullptr;
}

Byte* TIndexFile::GetTagHeader() {
    return FSelectedIndex >= 0 ? FSlots[static_cast<std::size_t>(FSelectedIndex)].Header.data() : nullptr;
}

AnsiString TIndexFile::GetIndexExpression() {
    Byte* H = GetTagHeader();
    if (!H) return AnsiString();
    const char* Text = reinterpret_cast<const char*>(H + 24);
    return AnsiString(Text, strnlen(Text, 220));
}

void TIndexFile::RepairHeader(std::vector<Byte>& H) {
    Integer KeyLen = GetWordLE(&H[12]);
    Integer EntryLen = GetWordLE(&H[18]);
    Integer Max = GetWordLE(&H[14]);
    const Integer Room = FPageBytes - FPageHeader;
    // Numeric keys have one width per form, whatever the header claims.
    const char Type = static_cast<char>(H[9]);
    if (Type == 'N' || Type == 'F' || Type == 'D') {
        const Integer Width = FForm == ifSingle ? 8 : 12;
        if (KeyLen != Width) {
            KeyLen = Width;
            EntryLen = 0;
            PutWordLE(&H[12], static_cast<Word>(KeyLen));
        }
    }
    const bool Bad = KeyLen < 1 || KeyLen > MaxIndexKeyLen || EntryLen < KeyLen + FEntryHeader || Max < 3 ||
                     EntryLen > Room || static_cast<Int64>(Max) * EntryLen > Room;
    if (!Bad) return;
    KeyLen = std::clamp<Integer>(KeyLen, 1, MaxIndexKeyLen);
    EntryLen = (KeyLen + FEntryHeader + 3) & ~3;
    Max = Room / EntryLen;
    PutWordLE(&H[12], static_cast<Word>(KeyLen));
    PutWordLE(&H[18], static_cast<Word>(EntryLen));
    PutWordLE(&H[14], static_cast<Word>(Max));
}

void TIndexFile::ApplyTagSettings() {
    Byte* H = GetTagHeader();
    if (!H) return;
    FKeyLen = GetWordLE(H + 12);
    FEntryLen = GetWordLE(H + 18);
    FMaxEntries = GetWordLE(H + 14);
    FKeyType = static_cast<char>(H[9]);
    if (FKeyType != 'N' && FKeyType != 'F' && FKeyType != 'D') FKeyType = 'C';
    FDescending = (H[8] & 0x08) != 0;
    FUniqueMode = (H[8] & 0x20) ? 2 : ((H[8] & 0x40) ? 1 : 0);
}

void TIndexFile::SelectTag(Integer Index) {
    if (Index < 0 || Index >= GetTagCount()) {
        FSelectedIndex = -1;
        return;
    }
    if (Index == FSelectedIndex) return;
    FSelectedIndex = Index;
    FPath.clear();
    FPosState = psBOF;
    ApplyTagSettings();
}

bool TIndexFile::SelectTagByName(const AnsiString& TagName) {
    const AnsiString Wanted = UpperCase(Trim(TagName));
    for (Integer I = 0; I < GetTagCount(); ++I) {
        if (UpperCase(GetTagName(I)) != Wanted) continue;
        if (I != FSelectedIndex) {
            // A range belongs to its tag: park it and bring back the new tag's own.
            if (FSelectedIndex >= 0 && FRangeActive) FSuspendedRanges[FSelectedIndex] = {FLowKey, FHighKey};
            FRangeActive = false;
            SelectTag(I);
            auto It = FSuspendedRanges.find(I);
            if (It != FSuspendedRanges.end()) {
                FLowKey = It->second.first;
                FHighKey = It->second.second;
                FRangeActive = true;
                FSuspendedRanges.erase(It);
            }
        }
        return true;
    }
    return false;
}

void TIndexFile::GetTagNames(TStrings* List) {
    if (FForm == ifSingle) return;
    for (Integer I = 0; I < GetTagCount(); ++I)
        List->AddObject(GetTagName(I), this);
}

void TIndexFile::FillIndexDef(const AnsiString& TagName, TDbfIndexDef* Def) {
    const Integer Previous = FSelectedIndex;
    if (FForm == ifSingle)
        SelectTag(0);
    else if (!SelectTagByName(TagName))
        return;
    Def->SetIndexFile(TagName);
    Def->SetSortField(GetIndexExpression());
    TIndexOptions Options;
    Options.Include(ixExpression);
    if (FDescending) Options.Include(ixDescending);
    if (FUniqueMode == 1) Options.Include(ixUnique);
    if (FUniqueMode == 2) Options.Include(ixPrimary);
    Def->SetOptions(Options);
    Def->SetTemporary(true);
    SelectTag(Previous);
}

// --- opening ---

void TIndexFile::OpenIndex() {
    if (FOpened) return;
    const bool Mdx = UpperCase(ExtractFileExt(GetFileName())) == ".MDX";
    SetHeaderOffset(0);
    SetRecordsAfterHeader(false);
    if (Mdx) {
        FPageBytes = MdxPageSize;
        FEntryHeader = 4;
        FPageHeader = 8;
    } else {
        FPageBytes = NdxPageSize;
        FEntryHeader = 8;
        FPageHeader = 4;
    }
    FBlockSize = BlockSize;
    FUnitsPerPage = FPageBytes / FBlockSize;
    FKnownEnd = 0;
    if (!GetActive()) OpenFile();
    SetRecordSize(FBlockSize);
    SetHeaderSize(Mdx ? MdxHeaderSize : NdxPageSize);
    ReadHeader();
    const bool Empty = GetStream() == nullptr || GetStream()->GetSize() == 0;
    if (Mdx) {
        if (Empty)
            FForm = FDbfFile && FDbfFile->GetDbfVersion() == xBaseVII ? ifMdx7 : ifMdx4;
        else
            FForm = FHeader[0] == 3 ? ifMdx7 : ifMdx4;
        if (FForm == ifMdx7) {
            FTagView = std::make_unique<TMdx7Tag>();
            FTagView2 = std::make_unique<TMdx7Tag>();
        } else {
            FTagView = std::make_unique<TMdx4Tag>();
            FTagView2 = std::make_unique<TMdx4Tag>();
        }
    } else {
        FForm = ifSingle;
    }
    if (Empty) {
        InitHeader();
        FCollation =
            FDbfFile && FDbfFile->GetFileLangId() ? CollationFor(FDbfFile->GetFileLangId()) : nullptr;
    } else {
        SettleCollation();
        if (FForceClose) return;
    }
    LoadTags();
    SetUpdateCurrentOnly(false);
    FOpened = true;
    SelectTag(0);
}

void TIndexFile::SettleCollation() {
    const Byte TableId = FDbfFile ? FDbfFile->GetFileLangId() : 0;
    const Byte IndexId = FForm == ifSingle ? 0 : FHeader[31];
    TLocaleError Error = leNone;
    Integer Id = 0;
    if (TableId && IndexId && TableId != IndexId)
        Error = leTableIndexMismatch;
    else
        Id = IndexId ? IndexId : TableId;
    if (Error == leNone && Id) {
        FCollation = CollationFor(Id);
        if (!FCollation)
            Error = leUnknown;
        else if (!CollationAvailable(Id))
            Error = leNotAvailable;
    } else if (Error == leNone)
        FCollation = nullptr;
    if (Error == leNone) return;
    TLocaleSolution Solution = lsNotOpen;
    if (FOnLocaleError) FOnLocaleError(Error, Solution);
    switch (Solution) {
    case lsNotOpen:
        FForceClose = true;
        break;
    case lsNoEdit:
        FForceReadOnly = true;
        FCollation = TableId ? CollationFor(TableId) : nullptr;
        break;
    case lsBinary:
        FCollation = nullptr;
        break;
    }
}

void TIndexFile::LoadTags() {
    const Integer Count = GetTagCount();
    for (Integer I = 0; I < Count; ++I) {
        ReadTagHeader(I);
        TTagSlot& Slot = FSlots[static_cast<std::size_t>(I)];
        if (!Slot.Parser) Slot.Parser = std::make_unique<TDbfIndexParser>(FDbfFile);
        const char* Text = reinterpret_cast<const char*>(Slot.Header.data() + 24);
        const AnsiString Expression(Text, strnlen(Text, 220));
        if (FDbfFile && !Expression.empty()) Slot.Parser->ParseExpression(Expression);
    }
}

void TIndexFile::ReadTagHeader(Integer Tag) {
    TTagSlot& Slot = FSlots[static_cast<std::size_t>(Tag)];
    if (FForm == ifSingle) {
        Slot.Header.assign(FHeader.begin(), FHeader.end());
        Slot.HeaderPage = 0;
    } else {
        Slot.HeaderPage = EntryView(Tag, FTagView.get())->GetHeaderPageNo();
        Slot.Header.assign(static_cast<std::size_t>(FPageBytes), 0);
        if (Slot.HeaderPage > 0 && InFile(static_cast<Int64>(Slot.HeaderPage) * FBlockSize))
            ReadBlock(Slot.Header.data(), FPageBytes, static_cast<Int64>(Slot.HeaderPage) * FBlockSize);
    }
    RepairHeader(Slot.Header);
    Slot.Dirty = false;
    if (Tag == FSelectedIndex) ApplyTagSettings();
}

void TIndexFile::WriteTagHeader(Integer Tag) {
    TTagSlot& Slot = FSlots[static_cast<std::size_t>(Tag)];
    if (FForm == ifSingle) {
        std::copy(Slot.Header.begin(), Slot.Header.begin() + static_cast<std::ptrdiff_t>(FHeader.size()),
                  FHeader.begin());
        TPagedFile::WriteHeader();
        Slot.Dirty = false;
        return;
    }
    if (IsSharedMode()) {
        WriteBlock(Slot.Header.data(), FPageBytes, static_cast<Int64>(Slot.HeaderPage) * FBlockSize);
        Slot.Dirty = false;
    } else
        Slot.Dirty = true;
}

void TIndexFile::CloseIndex() {
    if (GetActive() && FOpened && !FForceClose && GetMode() != pfReadOnly) Flush();
    FPages.clear();
    for (auto& Slot : FSlots) {
        Slot.Parser.reset();
        Slot.Header.clear();
        Slot.Dirty = false;
    }
    FSelectedIndex = -1;
    FPath.clear();
    FOpened = false;
    FLastAllocated = 0;
    FKnownEnd = 0;
    CloseFile();
}

// --- headers ---

void TIndexFile::InitHeader() {
    if (FForm == ifSingle) {
        TTagSlot& Slot = FSlots[0];
        if (Slot.Header.empty()) {
            Slot.Header.assign(FHeader.begin(), FHeader.end());
            // An expression-less file is given a one-byte key until a tag is made.
            PutWordLE(&Slot.Header[12], 1);
            RepairHeader(Slot.Header);
            PutWordLE(&Slot.Header[10], 0x5800);
        }
        const Integer Previous = FSelectedIndex;
        FSelectedIndex = 0;
        ApplyTagSettings();
        ClearTag();
        FSelectedIndex = Previous;
        ApplyTagSettings();
        return;
    }
    Byte* H = FHeader.data();
    const Integer TagCount = GetWordLE(H + 28);
    std::memset(H, 0, 512);
    H[0] = FForm == ifMdx7 ? 3 : 2;
    StampDate(H + 1);
    AnsiString DataName =
        FDbfFile ? ChangeFileExt(ExtractFileName(FDbfFile->GetFileName()), "") : AnsiString();
    DataName = DataName.substr(0, 15);
    std::memcpy(H + 4, DataName.data(), DataName.size());
    PutWordLE(H + 20, 2);
    PutWordLE(H + 22, MdxPageSize);
    H[24] = 1;
    // A level-VII entry needs 43 bytes: 48 keeps the table inside the header
    // (32 entries, the first unused).
    const Integer EntryLen = FForm == ifMdx7 ? 48 : 32;
    H[25] = static_cast<Byte>((MdxHeaderSize - 512) / EntryLen);
    H[26] = static_cast<Byte>(EntryLen);
    PutWordLE(H + 28, static_cast<Word>(std::min<Integer>(TagCount, (MdxHeaderSize - 512) / EntryLen - 1)));
    H[31] = FDbfFile ? FDbfFile->GetFileLangId() : 0;
    PutDWordLE(H + 32, MdxHeaderSize / FBlockSize);
    StampDate(H + 44);
    H[529] = 1;
    FCollation = H[31] ? CollationFor(H[31]) : nullptr;
    TPagedFile::WriteHeader();
    for (Integer I = 0; I < GetTagCount(); ++I) {
        TTagSlot& Slot = FSlots[static_cast<std::size_t>(I)];
        if (Slot.Header.empty()) continue;
        Slot.HeaderPage = AllocPage(false);
        EntryView(I, FTagView.get())->SetHeaderPageNo(Slot.HeaderPage);
        WriteTagHeader(I);
    }
    TPagedFile::WriteHeader();
    ClearAllTags();
}

void TIndexFile::WriteHeader() {
    TPagedFile::WriteHeader();
}

void TIndexFile::FillTagHeader(Byte* H, const AnsiString& Expression, TIndexOptions Options, char KeyType,
                               Integer KeyLen) {
    std::memset(H + 8, 0, 248);
    Byte Flags = 0;
    if (Options.Contains(ixDescending)) Flags |= 0x08;
    if (KeyType == 'C') Flags |= 0x10;
    if (Options.Contains(ixPrimary)) {
        Flags |= 0x60;
        H[23] = 0x21;
    } else if (Options.Contains(ixUnique)) {
        Flags |= 0x40;
        H[23] = 1;
    }
    H[8] = Flags;
    H[9] = static_cast<Byte>(KeyType);
    PutWordLE(H + 10, FForm == ifSingle ? 0x5800 : 0);
    const Integer EntryLen = (KeyLen + FEntryHeader + 3) & ~3;
    PutWordLE(H + 12, static_cast<Word>(KeyLen));
    PutWordLE(H + 14, static_cast<Word>((FPageBytes - FPageHeader) / EntryLen));
    PutWordLE(H + 16, (KeyType == 'D' || (FForm == ifSingle && KeyType != 'C')) ? 1 : 0);
    PutWordLE(H + 18, static_cast<Word>(EntryLen));
    PutWordLE(H + 20, 2);
    const AnsiString Text = Expression.substr(0, 219);
    std::memcpy(H + 24, Text.data(), Text.size());
    H[246] = 1;
}

// --- tags ---

void TIndexFile::CreateTag(const AnsiString& Expression, const AnsiString& TagName, TIndexOptions Options) {
    if (FDbfFile && FDbfFile->IsSharedMode()) throw EDbfError(STRING_NEED_EXCLUSIVE_ACCESS);
    auto Parser = std::make_unique<TDbfIndexParser>(FDbfFile);
    Parser->ParseExpression(Expression);
    char KeyType;
    Integer KeyLen;
    switch (Parser->GetResultKind()) {
    case vkString:
        KeyType = 'C';
        KeyLen = Parser->GetKeyLength();
        break;
    case vkInteger:
    case vkLargeInt:
    case vkFloat:
        KeyType = 'N';
        KeyLen = FForm == ifSingle ? 8 : 12;
        break;
    default:
        throw EDbfError(STRING_INVALID_INDEX_TYPE);
    }
    Integer Tag = 0;
    if (FForm != ifSingle) {
        Tag = GetTagCount();
        if (Tag >= MaxTags()) throw EDbfError(STRING_TOO_MANY_INDEXES);
        TTagSlot& Slot = FSlots[static_cast<std::size_t>(Tag)];
        TIndexTag* Entry = EntryView(Tag, FTagView.get());
        Slot.HeaderPage = AllocPage(false);
        Entry->SetHeaderPageNo(Slot.HeaderPage);
        Entry->SetTagName(TagName);
        Entry->SetKeyFormat(Options.Contains(ixExpression) ? 0 : 0x10);
        Entry->SetForwardTag1(0);
        Entry->SetForwardTag2(0);
        Entry->SetBackwardTag(0);
        Entry->SetReserved(2);
        Entry->SetKeyType(KeyType);
        PutWordLE(&FHeader[28], static_cast<Word>(Tag + 1));
        TPagedFile::WriteHeader();
        Slot.Header.assign(static_cast<std::size_t>(FPageBytes), 0);
    } else if (FSlots[0].Header.empty()) {
        FSlots[0].Header.assign(FHeader.begin(), FHeader.end());
    }
    TTagSlot& Slot = FSlots[static_cast<std::size_t>(Tag)];
    FillTagHeader(Slot.Header.data(), Expression, Options, KeyType, KeyLen);
    Slot.Parser = std::move(Parser);
    FSelectedIndex = -1;
    FSelectedIndex = Tag;
    ApplyTagSettings();
    FPath.clear();
    FPosState = psBOF;
    ClearTag();
}

void TIndexFile::DeleteTag(const AnsiString& TagName) {
    if (FDbfFile && FDbfFile->IsSharedMode()) throw EDbfError(STRING_NEED_EXCLUSIVE_ACCESS);
    if (FForm == ifSingle) {
        CloseIndex();
        DeleteClosedFile();
        return;
    }
    const AnsiString Wanted = UpperCase(Trim(TagName));
    const Integer Count = GetTagCount();
    Integer Tag = -1;
    for (Integer I = 0; I < Count; ++I)
        if (UpperCase(GetTagName(I)) == Wanted) Tag = I;
    if (Tag < 0) return;
    const Integer EntryLen = FHeader[26];
    Byte* Table = &FHeader[static_cast<std::size_t>(512 + EntryLen)];
    std::memmove(Table + Tag * EntryLen, Table + (Tag + 1) * EntryLen,
                 static_cast<std::size_t>((Count - Tag - 1) * EntryLen));
    std::memset(Table + (Count - 1) * EntryLen, 0, static_cast<std::size_t>(EntryLen));
    std::rotate(FSlots.begin() + Tag, FSlots.begin() + Tag + 1, FSlots.begin() + Count);
    FSlots[static_cast<std::size_t>(Count - 1)] = TTagSlot();
    PutWordLE(&FHeader[28], static_cast<Word>(Count - 1));
    TPagedFile::WriteHeader();
    FSuspendedRanges.clear();
    FSelectedIndex = -1;
    FRangeActive = false;
    SelectTag(0);
}

void TIndexFile::ClearTag() {
    if (FSelectedIndex < 0) return;
    if (FForm == ifSingle) {
        // The whole file is this tag: its pages start over from the first.
        FlushPages();
        FPages.clear();
        FLastAllocated = 0;
    }
    Byte* H = GetTagHeader();
    PutDWordLE(H + 4, static_cast<Cardinal>(FForm == ifSingle ? 1 : MdxHeaderSize / FBlockSize));
    const Integer Root = AllocPage();
    TIndexPage* Page = GetPage(Root);
    Page->SetEntryCount(0);
    SetRootPage(Root);
    WriteTagHeader(FSelectedIndex);
    FPath.clear();
    FPosState = psBOF;
    if (IsSharedMode()) FlushPages();
}

void TIndexFile::ClearAllTags() {
    const Integer Previous = FSelectedIndex;
    for (Integer I = 0; I < GetTagCount(); ++I) {
        if (FSlots[static_cast<std::size_t>(I)].Header.empty()) continue;
        FSelectedIndex = I;
        ApplyTagSettings();
        ClearTag();
    }
    FSelectedIndex = Previous;
    ApplyTagSettings();
}

void TIndexFile::Clear() {
    ClearAllTags();
}

// --- pages ---

void TIndexFile::LockHeader() {
    if (FLockDepth++ == 0 && IsSharedMode()) LockRecord(0, true);
}

void TIndexFile::UnlockHeader() {
    if (--FLockDepth == 0 && IsSharedMode()) {
        FlushPages();
        UnlockRecord(0);
    }
}

// A free counter from a damaged header may point far past the end of the
// file (new pages then start at the end instead) or at pages held in memory
// (those are passed over, so that no page in use is replaced).
Integer TIndexFile::ClampFreePage(Integer Counter, Integer Lowest) {
    Int64 End = GetStream() ? GetStream()->GetSize() : 0;
    FKnownEnd = End;
    End = std::max<Int64>(End, static_cast<Int64>(FLastAllocated + FUnitsPerPage) * FBlockSize);
    const Int64 EndUnit = (End + FBlockSize - 1) / FBlockSize;
    Int64 Page = std::clamp<Int64>(Counter, Lowest, std::max<Int64>(EndUnit, Lowest));
    while (FPages.count(static_cast<Integer>(Page)))
        Page += FUnitsPerPage;
    return static_cast<Integer>(std::min<Int64>(Page, INT_MAX / 2));
}

Integer TIndexFile::AllocPage(bool TreePage) {
    const bool Shared = IsSharedMode();
    if (Shared) LockRecord(0, true);
    Integer PageNo;
    if (FForm == ifSingle) {
        Byte* H = FSlots[0].Header.data();
        if (Shared) {
            ReadHeader();
            std::memcpy(H + 4, &FHeader[4], 4);
        }
        PageNo = ClampFreePage(static_cast<Integer>(GetDWordLE(H + 4)), 1);
        PutDWordLE(H + 4, static_cast<Cardinal>(PageNo + 1));
        WriteTagHeader(0);
    } else {
        if (Shared) ReadHeader();
        PageNo = ClampFreePage(static_cast<Integer>(GetDWordLE(&FHeader[32])), MdxHeaderSize / FBlockSize);
        PutDWordLE(&FHeader[32], static_cast<Cardinal>(PageNo + FUnitsPerPage));
        TPagedFile::WriteHeader();
        if (Byte* H = GetTagHeader())
            PutDWordLE(H + 4, GetDWordLE(H + 4) + static_cast<Cardinal>(FUnitsPerPage));
    }
    if (Shared) UnlockRecord(0);
    FLastAllocated = std::max(FLastAllocated, PageNo);
    if (!TreePage) return PageNo;
    // The new page starts empty in memory and reaches the file with the next write.
    auto Page = std::unique_ptr<TIndexPage>(NewPageObject(PageNo));
    Page->SetModified(true);
    FPages[PageNo] = std::move(Page);
    return PageNo;
}

TIndexPage* TIndexFile::NewPageObject(Integer PageNo) {
    // Slack past the page so that the pointer entry of a full page stays inside the buffer.
    const Integer Size = FPageBytes + FEntryLen + 16;
    TIndexPage* Page = FForm == ifSingle ? static_cast<TIndexPage*>(new TNdxPage(PageNo, Size))
                                         : static_cast<TIndexPage*>(new TMdxPage(PageNo, Size));
    Page->EntryLen = FEntryLen;
    Page->KeyLen = FKeyLen;
    Page->MaxEntries = FMaxEntries;
    return Page;
}

bool TIndexFile::ValidPage(Integer PageNo) {
    if (PageNo <= 0) return false;
    if (FPages.count(PageNo)) return true;
    return InFile(static_cast<Int64>(PageNo) * FBlockSize);
}

// An index file only grows: the size seen last answers for every place below
// it, and only a place beyond it asks the file again (another handle may
// have added pages since).
bool TIndexFile::InFile(Int64 Offset) {
    if (Offset < FKnownEnd) return true;
    FKnownEnd = GetStream() ? GetStream()->GetSize() : 0;
    return Offset < FKnownEnd;
}

TIndexPage* TIndexFile::GetPage(Integer PageNo) {
    auto It = FPages.find(PageNo);
    if (It != FPages.end()) {
        TIndexPage* Page = It->second.get();
        // Pages are shared between tags of one file only by a damaged file.
        Page->EntryLen = FEntryLen;
        Page->KeyLen = FKeyLen;
        Page->MaxEntries = FMaxEntries;
        return Page;
    }
    if (!ValidPage(PageNo)) throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
    auto Page = std::unique_ptr<TIndexPage>(NewPageObject(PageNo));
    ReadBlock(Page->GetData(), FPageBytes, static_cast<Int64>(PageNo) * FBlockSize);
    // Counts from outside are held to what the page can hold.
    const Integer Count = GetWordLE(Page->GetData());
    if (Count > FMaxEntries) PutDWordLE(Page->GetData(), static_cast<Cardinal>(FMaxEntries));
    TIndexPage* Result = Page.get();
    FPages[PageNo] = std::move(Page);
    return Result;
}

void TIndexFile::WritePage(TIndexPage* Page) {
    if (!Page->GetModified()) return;
    WriteBlock(Page->GetData(), FPageBytes, static_cast<Int64>(Page->GetPageNo()) * FBlockSize);
    Page->SetModified(false);
}

void TIndexFile::FlushPages() {
    for (auto& Entry : FPages)
        WritePage(Entry.second.get());
}

void TIndexFile::DropPageCache() {
    FlushPages();
    FPages.clear();
}

void TIndexFile::Refresh() {
    if (!IsSharedMode() || FSelectedIndex < 0) return;
    DropPageCache();
    // A single-index file's header is its tag header. The header of a
    // multiple-index file changes under other handles only in its free-block
    // counter, which taking a page reads again under the lock; its tag table
    // changes only while one handle holds the file alone.
    if (FForm == ifSingle) ReadHeader();
    ReadTagHeader(FSelectedIndex);
}

void TIndexFile::Flush() {
    if (!GetActive()) return;
    for (Integer I = 0; I < static_cast<Integer>(FSlots.size()); ++I) {
        TTagSlot& Slot = FSlots[static_cast<std::size_t>(I)];
        if (!Slot.Dirty || Slot.Header.empty()) continue;
        WriteBlock(Slot.Header.data(), FPageBytes, static_cast<Int64>(Slot.HeaderPage) * FBlockSize);
        Slot.Dirty = false;
    }
    FlushPages();
    FlushHeader();
}

void TIndexFile::BeginExclusive() {
    Flush();
    FPages.clear();
    TPagedFile::BeginExclusive();
}

void TIndexFile::EndExclusive() {
    Flush();
    FPages.clear();
    TPagedFile::EndExclusive();
}

bool TIndexFile::IsInner(TIndexPage* Page) {
    const Integer Count = Page->GetEntryCount();
    if (Count >= FMaxEntries) return false;
    if (FForm == ifSingle) return Page->GetLowerPage(0) != 0;
    return Page->GetLowerPage(Count) != 0;
}

Integer TIndexFile::LastIndex(TIndexPage* Page) {
    return IsInner(Page) ? Page->GetEntryCount() : Page->GetEntryCount() - 1;
}

Integer TIndexFile::RootPage() {
    Byte* H = GetTagHeader();
    return H ? static_cast<Integer>(GetDWordLE(H)) : 0;
}

void TIndexFile::SetRootPage(Integer PageNo) {
    PutDWordLE(GetTagHeader(), static_cast<Cardinal>(PageNo));
    WriteTagHeader(FSelectedIndex);
}

// --- keys ---

Integer TIndexFile::RawCompare(const Byte* Key1, const Byte* Key2) {
    if (FKeyType == 'C') {
        if (!FCollation || !FCollation->Weights) {
            const int R = std::memcmp(Key1, Key2, static_cast<std::size_t>(FKeyLen));
            return R < 0 ? -1 : (R > 0 ? 1 : 0);
        }
        return CollateCompare(FCollation, reinterpret_cast<const char*>(Key1), FKeyLen,
                              reinterpret_cast<const char*>(Key2), FKeyLen) -
               2;
    }
    if (FForm == ifSingle) {
        double A, B;
        std::memcpy(&A, Key1, 8);
        std::memcpy(&B, Key2, 8);
        return A < B ? -1 : (A > B ? 1 : 0);
    }
    return CompareMdxNumbers(Key1, Key2);
}

Integer TIndexFile::CompareKeys(const Byte* SearchKey, const Byte* EntryKey) {
    const Integer R = RawCompare(SearchKey, EntryKey);
    return FDescending ? -R : R;
}

Integer TIndexFile::SearchPage(TIndexPage* Page, const Byte* Key, bool Upper) {
    Integer L = 0, H = Page->GetEntryCount();
    while (L < H) {
        const Integer M = (L + H) / 2;
        const Integer C = CompareKeys(Key, Page->KeyAt(M));
        if (Upper ? C >= 0 : C > 0)
            L = M + 1;
        else
            H = M;
    }
    return L;
}

std::vector<Byte> TIndexFile::PrepareKey(const void* Value, TValueKind Kind) {
    std::vector<Byte> Key(static_cast<std::size_t>(std::max<Integer>(FKeyLen, 12)), 0);
    double D = 0;
    Int64 L = 0;
    bool IsInt = false;
    switch (Kind) {
    case vkInteger: {
        Integer I;
        std::memcpy(&I, Value, 4);
        L = I;
        IsInt = true;
        break;
    }
    case vkLargeInt:
        std::memcpy(&L, Value, 8);
        IsInt = true;
        break;
    default:
        std::memcpy(&D, Value, 8);
        break;
    }
    if (FForm == ifSingle) {
        if (IsInt) D = static_cast<double>(L);
        std::memcpy(Key.data(), &D, 8);
    } else if (IsInt)
        EncodeMdxInteger(L, Key.data());
    else
        EncodeMdxNumber(D, Key.data());
    Key.resize(static_cast<std::size_t>(FKeyLen));
    return Key;
}

std::vector<Byte> TIndexFile::ExtractKey(const Byte* Buffer) {
    TDbfIndexParser* Parser = GetParser();
    if (!Parser || FKeyLen <= 0) return {};
    const char* Result = Parser->EvaluateRecord(Buffer);
    // What the expression wrote: a tag header from outside may promise a
    // longer key or another type than the expression gives.
    const Integer Available =
        !Result ? 0 : (Parser->GetIsExpression() ? Parser->GetResultLength() : Parser->GetKeyLength());
    if (FKeyType != 'C') {
        const TValueKind Kind = Parser->GetResultKind();
        double Value = 0;
        if (Result && (Kind == vkInteger || Kind == vkLargeInt || Kind == vkFloat || Kind == vkDateTime))
            return PrepareKey(Result, Kind);
        if (Result && Kind == vkBoolean)
            Value = Result[0] ? 1 : 0;
        else if (Result && Kind == vkString)
            Value =
                StrToFloatDef(Trim(AnsiString(Result, static_cast<std::size_t>(std::max(Available, 0)))), 0);
        return PrepareKey(&Value, vkFloat);
    }
    std::vector<Byte> Key(static_cast<std::size_t>(FKeyLen), ' ');
    if (Result)
        std::memcpy(Key.data(), Result, static_cast<std::size_t>(std::clamp<Integer>(Available, 0, FKeyLen)));
    return Key;
}

std::vector<Byte> TIndexFile::KeyFromText(const AnsiString& Text) {
    if (FKeyType != 'C') return KeyFromNumber(StrToFloatDef(Text, 0));
    std::vector<Byte> Key(static_cast<std::size_t>(FKeyLen), ' ');
    std::memcpy(Key.data(), Text.data(), std::min<std::size_t>(Text.size(), Key.size()));
    return Key;
}

std::vector<Byte> TIndexFile::KeyFromNumber(double Value) {
    if (FKeyType == 'C') return KeyFromText(FloatToStr(Value));
    return PrepareKey(&Value, vkFloat);
}

AnsiString TIndexFile::KeyText(const Byte* Key) {
    if (FKeyType != 'C') {
        double V;
        if (FForm == ifSingle)
            std::memcpy(&V, Key, 8);
        else
            V = DecodeMdxNumber(Key);
        return FloatToStr(V);
    }
    AnsiString Text(reinterpret_cast<const char*>(Key), static_cast<std::size_t>(FKeyLen));
    while (!Text.empty() && Text.back() == ' ')
        Text.pop_back();
    return Text;
}

// --- tree changes ---

void TIndexFile::UpdateParentKeys(std::vector<TPathItem>& Path, Integer Level, const Byte* Key) {
    std::vector<Byte> Copy(Key, Key + FKeyLen);
    for (Integer L = Level - 1; L >= 0; --L) {
        TIndexPage* Parent = GetPage(Path[static_cast<std::size_t>(L)].Page);
        const Integer J = Path[static_cast<std::size_t>(L)].Index;
        std::memcpy(Parent->KeyAt(J), Copy.data(), static_cast<std::size_t>(FKeyLen));
        Parent->SetModified(true);
        // Only the rightmost subtree's maximum is the page's own.
        if (J < Parent->GetEntryCount()) break;
    }
}

void TIndexFile::SplitPage(std::vector<TPathItem>& Path, Integer Level) {
    TIndexPage* Page = GetPage(Path[static_cast<std::size_t>(Level)].Page);
    const bool Inner = IsInner(Page);
    if (Level == 0) {
        const Integer OldRoot = Page->GetPageNo();
        const Integer NewRoot = AllocPage();
        TIndexPage* Root = GetPage(NewRoot);
        Root->SetEntryCount(0);
        Root->SetEntryAt(0, 0, OldRoot);
        SetRootPage(NewRoot);
        Path.insert(Path.begin(), TPathItem{NewRoot, 0});
        ++Level;
        Page = GetPage(OldRoot);
    }
    const Integer N = Page->GetEntryCount();
    // A page holds at least three entries in any sound header.
    if (N < 2) throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
    const Integer B = N / 2 + (Inner && N % 2 ? 1 : 0);
    const Integer NewNo = AllocPage();
    TIndexPage* Right = GetPage(NewNo);
    Page = GetPage(Path[static_cast<std::size_t>(Level)].Page);
    // Entries B..N-1, and the pointer entry of an inner page, move right.
    const Integer Moved = N - B + (Inner ? 1 : 0);
    std::memcpy(Right->EntryAt(0), Page->EntryAt(B), static_cast<std::size_t>(Moved * FEntryLen));
    Right->SetEntryCount(N - B);
    std::vector<Byte> Separator(Page->KeyAt(B - 1), Page->KeyAt(B - 1) + FKeyLen);
    const Integer Kept = Inner ? B - 1 : B;
    // The vacated entries are cleared: a leaf's entry after its last must read 0.
    std::memset(Page->EntryAt(B), 0, static_cast<std::size_t>(Moved * FEntryLen));
    Page->SetEntryCount(Kept);
    Page->SetModified(true);
    Right->SetModified(true);

    TIndexPage* Parent = GetPage(Path[static_cast<std::size_t>(Level - 1)].Page);
    const Integer J = Path[static_cast<std::size_t>(Level - 1)].Index;
    const Integer PC = Parent->GetEntryCount();
    std::memmove(Parent->EntryAt(J + 1), Parent->EntryAt(J),
                 static_cast<std::size_t>((PC - J + 1) * FEntryLen));
    std::memcpy(Parent->KeyAt(J), Separator.data(), static_cast<std::size_t>(FKeyLen));
    Parent->SetEntryAt(J, 0, Page->GetPageNo());
    Parent->SetEntryAt(J + 1, 0, NewNo);
    Parent->SetEntryCount(PC + 1);
    Path[static_cast<std::size_t>(Level)].Page = Page->GetPageNo();
    Path[static_cast<std::size_t>(Level - 1)].Index = J;
    // The caller continues on the side the key belongs to.
    FSplitSeparator = Separator;
    FSplitRight = NewNo;
}

bool TIndexFile::SeekFirstEqual(const Byte* Key, bool Upper) {
    // Lower bound (Upper false) or upper bound of Key over the whole tag.
    FPath.clear();
    Integer PageNo = RootPage();
    for (Integer Depth = 0;; ++Depth) {
        if (Depth >= MaxDepth) throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
        TIndexPage* Page = GetPage(PageNo);
        const Integer I = SearchPage(Page, Key, Upper);
        FPath.push_back(TPathItem{PageNo, I});
        if (!IsInner(Page)) break;
        PageNo = Page->GetLowerPage(I);
    }
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    if (FPath.back().Index < Leaf->GetEntryCount()) {
        FPosState = psOn;
        return true;
    }
    // Past the end of this leaf: the entry sought starts the next one.
    FPosState = psOn;
    if (StepNext()) return true;
    FPosState = psEOF;
    return false;
}

bool TIndexFile::FindEntry(const Byte* Key, Integer RecNo, std::vector<TPathItem>& Path) {
    const std::vector<TPathItem> Saved = FPath;
    const TPosState SavedState = FPosState;
    bool Found = false;
    if (SeekFirstEqual(Key, false)) {
        while (true) {
            TIndexPage* Leaf = GetPage(FPath.back().Page);
            const Integer I = FPath.back().Index;
            if (CompareKeys(Key, Leaf->KeyAt(I)) != 0) break;
            if (Leaf->GetRecordNumber(I) == RecNo) {
                Found = true;
                break;
            }
            if (!StepNext()) break;
        }
    }
    Path = FPath;
    FPath = Saved;
    FPosState = SavedState;
    return Found;
}

bool TIndexFile::InsertTagKey(const Byte* Key, Integer RecNo) {
    if (FUniqueMode != 0) {
        const std::vector<TPathItem> Saved = FPath;
        const TPosState SavedState = FPosState;
        bool Exists = false;
        Integer Holder = 0;
        if (SeekFirstEqual(Key, false)) {
            TIndexPage* Leaf = GetPage(FPath.back().Page);
            Exists = CompareKeys(Key, Leaf->KeyAt(FPath.back().Index)) == 0;
            Holder = Leaf->GetRecordNumber(FPath.back().Index);
        }
        FPath = Saved;
        FPosState = SavedState;
        if (Exists) {
            if (FUniqueMode == 1) return true;
            if (FKeyViolation.empty()) {
                FViolationName = FForm == ifSingle ? GetFileName() : GetTagName(FSelectedIndex);
                FViolationKey = KeyText(Key);
                FKeyViolation = Format(STRING_KEY_VIOLATION, {FViolationName, Holder, FViolationKey});
            }
            return false;
        }
    }
    std::vector<TPathItem> Path{TPathItem{RootPage(), 0}};
    for (Integer Level = 0;; ++Level) {
        if (Level >= MaxDepth) throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
        TIndexPage* Page = GetPage(Path[static_cast<std::size_t>(Level)].Page);
        const bool Inner = IsInner(Page);
        const bool Full =
            Inner ? Page->GetEntryCount() >= FMaxEntries - 1 : Page->GetEntryCount() >= FMaxEntries;
        if (Full) {
            const bool WasRoot = Level == 0;
            SplitPage(Path, Level);
            if (WasRoot) ++Level;
            if (CompareKeys(Key, FSplitSeparator.data()) >= 0) {
                Path[static_cast<std::size_t>(Level)].Page = FSplitRight;
                ++Path[static_cast<std::size_t>(Level - 1)].Index;
            }
            Page = GetPage(Path[static_cast<std::size_t>(Level)].Page);
        }
        const Integer I = SearchPage(Page, Key, true);
        Path[static_cast<std::size_t>(Level)].Index = I;
        if (IsInner(Page)) {
            Path.push_back(TPathItem{Page->GetLowerPage(I), 0});
            continue;
        }
        const Integer Count = Page->GetEntryCount();
        std::memmove(Page->EntryAt(I + 1), Page->EntryAt(I),
                     static_cast<std::size_t>((Count - I) * FEntryLen));
        std::memset(Page->EntryAt(I), 0, static_cast<std::size_t>(FEntryLen));
        std::memcpy(Page->KeyAt(I), Key, static_cast<std::size_t>(FKeyLen));
        Page->SetEntryAt(I, RecNo, 0);
        Page->SetEntryCount(Count + 1);
        if (I == Count) UpdateParentKeys(Path, Level, Key);
        return true;
    }
}

void TIndexFile::RemoveEntry(std::vector<TPathItem>& Path, Integer Level) {
    TIndexPage* Page = GetPage(Path[static_cast<std::size_t>(Level)].Page);
    const Integer I = Path[static_cast<std::size_t>(Level)].Index;
    const Integer N = Page->GetEntryCount();
    const bool Inner = IsInner(Page);
    bool Emptied = false;
    if (!Inner) {
        std::memmove(Page->EntryAt(I), Page->EntryAt(I + 1),
                     static_cast<std::size_t>((N - I - 1) * FEntryLen));
        std::memset(Page->EntryAt(N - 1), 0, static_cast<std::size_t>(FEntryLen));
        Page->SetEntryCount(N - 1);
        if (N - 1 == 0)
            Emptied = true;
        else if (I == N - 1)
            UpdateParentKeys(Path, Level, Page->KeyAt(N - 2));
    } else if (I < N) {
        std::memmove(Page->EntryAt(I), Page->EntryAt(I + 1), static_cast<std::size_t>((N - I) * FEntryLen));
        std::memset(Page->EntryAt(N), 0, static_cast<std::size_t>(FEntryLen));
        Page->SetEntryCount(N - 1);
    } else if (N == 0) {
        Emptied = true;
    } else {
        // The pointer goes: the last keyed entry becomes the pointer entry.
        std::memset(Page->EntryAt(N), 0, static_cast<std::size_t>(FEntryLen));
        Page->SetEntryCount(N - 1);
        UpdateParentKeys(Path, Level, Page->KeyAt(N - 1));
    }
    if (!Emptied || Level == 0) return;
    // An empty page leaves its parent unless nothing above holds more than it.
    bool AnyWider = false;
    for (Integer L = 0; L < Level; ++L)
        if (GetPage(Path[static_cast<std::size_t>(L)].Page)->GetEntryCount() >= 1) AnyWider = true;
    if (!AnyWider) return;
    if (Inner) {
        // An inner page with no child left is a leaf-less stub: keep it readable as an empty leaf.
        std::memset(Page->EntryAt(0), 0, static_cast<std::size_t>(FEntryLen));
        Page->SetModified(true);
    }
    RemoveEntry(Path, Level - 1);
}

bool TIndexFile::DeleteTagKey(const Byte* Key, Integer RecNo) {
    std::vector<TPathItem> Path;
    if (!FindEntry(Key, RecNo, Path)) return false;
    RemoveEntry(Path, static_cast<Integer>(Path.size()) - 1);
    return true;
}

// --- maintenance ---

bool TIndexFile::TagEditable() {
    return !FForceReadOnly && FKeyLen > 0 && GetParser() != nullptr;
}

bool TIndexFile::HasKey(const Byte* Buffer) {
    return !(FUniqueMode == 2 && RecordDeletedFlag(Buffer));
}

void TIndexFile::SetUpdateCurrentOnly(bool Value) {
    FUpdateCurrentOnly = Value;
}

// Tags created after the switch was set count too: decided at each change.
bool TIndexFile::CurrentOnly() const {
    return FUpdateCurrentOnly || FForm == ifSingle || GetTagCount() < 2;
}

namespace {

// Keeps the selected tag and the cursor position across a change of the tags.
struct TPositionKeeper {
    TIndexFile* File;
    Integer Tag;
    std::vector<Byte> Key;
    Integer RecNo;
    explicit TPositionKeeper(TIndexFile* AFile) : File(AFile), Tag(AFile->GetCurrentTag()) {
        RecNo = File->CurrentRecord();
        if (RecNo > 0) Key = File->CurrentKey();
    }
};

} // namespace

bool TIndexFile::InsertKey(Integer RecNo, const Byte* Buffer) {
    if (!FOpened) return true;
    TPositionKeeper Keep(this);
    const Integer First = CurrentOnly() ? std::max(FSelectedIndex, 0) : 0;
    const Integer Last = CurrentOnly() ? First : GetTagCount() - 1;
    LockHeader();
    bool Ok = true;
    Integer Done = First;
    std::vector<std::vector<Byte>> Keys;
    try {
        for (; Done <= Last; ++Done) {
            SelectTag(Done);
            Refresh();
            if (!TagEditable() || !HasKey(Buffer)) {
                Keys.emplace_back();
                continue;
            }
            std::vector<Byte> Key = ExtractKey(Buffer);
            Keys.push_back(Key);
            if (!InsertTagKey(Key.data(), RecNo)) {
                Ok = false;
                break;
            }
        }
        if (!Ok) {
            // Take the key back out of every tag that took it.
            for (Integer T = First; T < Done; ++T) {
                const auto& Key = Keys[static_cast<std::size_t>(T - First)];
                if (Key.empty()) continue;
                SelectTag(T);
                DeleteTagKey(Key.data(), RecNo);
            }
        }
    } catch (...) {
        UnlockHeader();
        SelectTag(Keep.Tag);
        throw;
    }
    UnlockHeader();
    SelectTag(Keep.Tag);
    if (!Keep.Key.empty()) {
        std::vector<TPathItem> Path;
        if (FindEntry(Keep.Key.data(), Keep.RecNo, Path)) {
            FPath = Path;
            FPosState = psOn;
        }
    }
    return Ok;
}

void TIndexFile::DeleteKey(Integer RecNo, const Byte* Buffer) {
    if (!FOpened) return;
    const Integer Tag = FSelectedIndex;
    const Integer First = CurrentOnly() ? std::max(FSelectedIndex, 0) : 0;
    const Integer Last = CurrentOnly() ? First : GetTagCount() - 1;
    LockHeader();
    try {
        for (Integer T = First; T <= Last; ++T) {
            SelectTag(T);
            Refresh();
            if (!TagEditable()) continue;
            const std::vector<Byte> Key = ExtractKey(Buffer);
            DeleteTagKey(Key.data(), RecNo);
        }
    } catch (...) {
        UnlockHeader();
        SelectTag(Tag);
        throw;
    }
    UnlockHeader();
    SelectTag(Tag);
    FPath.clear();
    FPosState = psBOF;
}

bool TIndexFile::UpdateKey(Integer RecNo, const Byte* PrevBuffer, const Byte* NewBuffer) {
    if (!FOpened) return true;
    TPositionKeeper Keep(this);
    const Integer First = CurrentOnly() ? std::max(FSelectedIndex, 0) : 0;
    const Integer Last = CurrentOnly() ? First : GetTagCount() - 1;
    LockHeader();
    bool Ok = true;
    struct TChange {
        Integer Tag;
        std::vector<Byte> Old, New;
    };
    std::vector<TChange> Changed;
    try {
        for (Integer T = First; T <= Last && Ok; ++T) {
            SelectTag(T);
            Refresh();
            if (!TagEditable()) continue;
            std::vector<Byte> Old, New;
            if (HasKey(PrevBuffer)) Old = ExtractKey(PrevBuffer);
            if (HasKey(NewBuffer)) New = ExtractKey(NewBuffer);
            if (Old == New) continue;
            if (!Old.empty()) DeleteTagKey(Old.data(), RecNo);
            if (!New.empty() && !InsertTagKey(New.data(), RecNo)) {
                if (!Old.empty()) InsertTagKey(Old.data(), RecNo);
                Ok = false;
                break;
            }
            Changed.push_back(TChange{T, Old, New});
        }
        if (!Ok) {
            for (auto It = Changed.rbegin(); It != Changed.rend(); ++It) {
                SelectTag(It->Tag);
                if (!It->New.empty()) DeleteTagKey(It->New.data(), RecNo);
                if (!It->Old.empty()) InsertTagKey(It->Old.data(), RecNo);
            }
        }
    } catch (...) {
        UnlockHeader();
        SelectTag(Keep.Tag);
        throw;
    }
    UnlockHeader();
    SelectTag(Keep.Tag);
    FPath.clear();
    FPosState = psBOF;
    if (!Keep.Key.empty()) {
        std::vector<TPathItem> Path;
        const std::vector<Byte> Now = Keep.RecNo == RecNo && HasKey(NewBuffer) && TagEditable()
                                          ? ExtractKey(Ok ? NewBuffer : PrevBuffer)
                                          : Keep.Key;
        if (FindEntry(Now.data(), Keep.RecNo, Path)) {
            FPath = Path;
            FPosState = psOn;
        }
    }
    return Ok;
}

void TIndexFile::DropDeletedKey(Integer RecNo, const Byte* Buffer) {
    if (!FOpened) return;
    const Integer Tag = FSelectedIndex;
    LockHeader();
    try {
        for (Integer T = 0; T < GetTagCount(); ++T) {
            SelectTag(T);
            Refresh();
            if (!TagEditable() || FUniqueMode != 2) continue;
            const std::vector<Byte> Key = ExtractKey(Buffer);
            DeleteTagKey(Key.data(), RecNo);
        }
    } catch (...) {
        UnlockHeader();
        SelectTag(Tag);
        throw;
    }
    UnlockHeader();
    SelectTag(Tag);
    FPath.clear();
    FPosState = psBOF;
}

void TIndexFile::ForgetViolation() {
    FKeyViolation.clear();
    FViolationName.clear();
    FViolationKey.clear();
}

void TIndexFile::RaiseKeyViolation() {
    const AnsiString Message = FKeyViolation;
    ForgetViolation();
    if (!Message.empty()) throw EDbfError(Message);
}

AnsiString TIndexFile::GetIndexName() {
    if (!FViolationName.empty()) return FViolationName;
    if (FForm == ifSingle) return GetFileName();
    return GetTagName(FSelectedIndex);
}

bool TIndexFile::Insert(Integer RecNo, const Byte* Buffer, AnsiString& KeyTextOut) {
    ForgetViolation();
    const bool Ok = InsertKey(RecNo, Buffer);
    if (!Ok) KeyTextOut = FViolationKey;
    return Ok;
}

void TIndexFile::Delete(Integer RecNo, const Byte* Buffer) {
    DeleteKey(RecNo, Buffer);
}

bool TIndexFile::Update(Integer RecNo, const Byte* PrevBuffer, const Byte* NewBuffer,
                        AnsiString& KeyTextOut) {
    ForgetViolation();
    const bool Ok = UpdateKey(RecNo, PrevBuffer, NewBuffer);
    if (!Ok) KeyTextOut = FViolationKey;
    return Ok;
}

void TIndexFile::RecordDeleted(Integer RecNo, const Byte* Buffer) {
    DropDeletedKey(RecNo, Buffer);
}

// --- navigation ---

bool TIndexFile::AtEntry() {
    return FPosState == psOn && !FPath.empty();
}

std::vector<Byte> TIndexFile::CurrentKey() {
    if (!AtEntry()) return {};
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    return std::vector<Byte>(Leaf->KeyAt(FPath.back().Index), Leaf->KeyAt(FPath.back().Index) + FKeyLen);
}

Integer TIndexFile::CurrentRecord() {
    if (!AtEntry()) return -1;
    return GetPage(FPath.back().Page)->GetRecordNumber(FPath.back().Index);
}

void TIndexFile::DescendLeftmost(Integer PageNo) {
    for (Integer Depth = 0;; ++Depth) {
        if (Depth >= MaxDepth || static_cast<Integer>(FPath.size()) >= MaxDepth)
            throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
        TIndexPage* Page = GetPage(PageNo);
        FPath.push_back(TPathItem{PageNo, 0});
        if (!IsInner(Page)) return;
        PageNo = Page->GetLowerPage(0);
    }
}

void TIndexFile::DescendRightmost(Integer PageNo) {
    for (Integer Depth = 0;; ++Depth) {
        if (Depth >= MaxDepth || static_cast<Integer>(FPath.size()) >= MaxDepth)
            throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
        TIndexPage* Page = GetPage(PageNo);
        FPath.push_back(TPathItem{PageNo, LastIndex(Page)});
        if (!IsInner(Page)) return;
        PageNo = Page->GetLowerPage(Page->GetEntryCount());
    }
}

// Moves to the next entry of the tag, passing empty leaves.
bool TIndexFile::StepNext() {
    for (Integer Guard = 0; Guard < 65536; ++Guard) {
        TIndexPage* Leaf = GetPage(FPath.back().Page);
        if (FPath.back().Index + 1 < Leaf->GetEntryCount()) {
            ++FPath.back().Index;
            return true;
        }
        Integer L = static_cast<Integer>(FPath.size()) - 2;
        while (L >= 0 && FPath[static_cast<std::size_t>(L)].Index >=
                             LastIndex(GetPage(FPath[static_cast<std::size_t>(L)].Page)))
            --L;
        if (L < 0) return false;
        ++FPath[static_cast<std::size_t>(L)].Index;
        TIndexPage* Parent = GetPage(FPath[static_cast<std::size_t>(L)].Page);
        const Integer Child = Parent->GetLowerPage(FPath[static_cast<std::size_t>(L)].Index);
        FPath.resize(static_cast<std::size_t>(L + 1));
        DescendLeftmost(Child);
        FPath.back().Index = -1;
    }
    throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
}

bool TIndexFile::StepPrev() {
    for (Integer Guard = 0; Guard < 65536; ++Guard) {
        if (FPath.back().Index - 1 >= 0) {
            --FPath.back().Index;
            return true;
        }
        Integer L = static_cast<Integer>(FPath.size()) - 2;
        while (L >= 0 && FPath[static_cast<std::size_t>(L)].Index <= 0)
            --L;
        if (L < 0) return false;
        --FPath[static_cast<std::size_t>(L)].Index;
        TIndexPage* Parent = GetPage(FPath[static_cast<std::size_t>(L)].Page);
        const Integer Child = Parent->GetLowerPage(FPath[static_cast<std::size_t>(L)].Index);
        FPath.resize(static_cast<std::size_t>(L + 1));
        DescendRightmost(Child);
        FPath.back().Index = GetPage(FPath.back().Page)->GetEntryCount();
    }
    throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
}

bool TIndexFile::InRangeLow() {
    if (!FRangeActive) return true;
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    return CompareKeys(FLowKey.data(), Leaf->KeyAt(FPath.back().Index)) <= 0;
}

bool TIndexFile::InRangeHigh() {
    if (!FRangeActive) return true;
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    return CompareKeys(FHighKey.data(), Leaf->KeyAt(FPath.back().Index)) >= 0;
}

void TIndexFile::First() {
    Refresh();
    FPath.clear();
    FPosState = psBOF;
}

void TIndexFile::Last() {
    Refresh();
    FPath.clear();
    FPosState = psEOF;
}

namespace {

struct TPosition {
    std::vector<Byte> Key;
    Integer RecNo = -1;
};

} // namespace

bool TIndexFile::Next() {
    if (FSelectedIndex < 0) return false;
    if (IsSharedMode() && AtEntry()) {
        // Another program may have changed the tree: find the entry again.
        const std::vector<Byte> Key = CurrentKey();
        const Integer RecNo = CurrentRecord();
        Refresh();
        std::vector<TPathItem> Path;
        if (FindEntry(Key.data(), RecNo, Path)) {
            FPath = Path;
        } else if (SeekFirstEqual(Key.data(), true)) {
            if (!InRangeHigh()) {
                FPosState = psEOF;
                return false;
            }
            return true;
        } else
            return false;
    }
    if (FPosState == psEOF) return false;
    bool Found;
    if (FPosState == psBOF) {
        if (FRangeActive)
            Found = SeekFirstEqual(FLowKey.data(), false);
        else {
            FPath.clear();
            DescendLeftmost(RootPage());
            FPath.back().Index = -1;
            FPosState = psOn;
            Found = StepNext();
        }
    } else
        Found = StepNext();
    if (!Found || !InRangeHigh()) {
        FPosState = psEOF;
        return false;
    }
    FPosState = psOn;
    return true;
}

bool TIndexFile::Prev() {
    if (FSelectedIndex < 0) return false;
    if (IsSharedMode() && AtEntry()) {
        const std::vector<Byte> Key = CurrentKey();
        const Integer RecNo = CurrentRecord();
        Refresh();
        std::vector<TPathItem> Path;
        if (FindEntry(Key.data(), RecNo, Path))
            FPath = Path;
        else if (!SeekFirstEqual(Key.data(), false)) {
            FPosState = psEOF;
        }
    }
    if (FPosState == psBOF) return false;
    bool Found;
    if (FPosState == psEOF) {
        FPath.clear();
        if (FRangeActive) {
            if (SeekFirstEqual(FHighKey.data(), true)) {
                Found = StepPrev();
            } else {
                FPath.clear();
                DescendRightmost(RootPage());
                FPath.back().Index = GetPage(FPath.back().Page)->GetEntryCount();
                Found = StepPrev();
            }
        } else {
            DescendRightmost(RootPage());
            FPath.back().Index = GetPage(FPath.back().Page)->GetEntryCount();
            Found = StepPrev();
        }
    } else
        Found = StepPrev();
    if (!Found || !InRangeLow()) {
        FPosState = psBOF;
        return false;
    }
    FPosState = psOn;
    return true;
}

void TIndexFile::GotoPhysical(Integer RecNo) {
    if (FSelectedIndex < 0) return;
    if (AtEntry() && CurrentRecord() == RecNo) return;
    if (!FDbfFile || !FDbfFile->RecordExists(RecNo)) return;
    std::vector<Byte> Record(static_cast<std::size_t>(FDbfFile->GetRecordSize()));
    FDbfFile->ReadRecord(RecNo, Record.data());
    const std::vector<Byte> Key = ExtractKey(Record.data());
    if (Key.empty()) return;
    std::vector<TPathItem> Path;
    if (FindEntry(Key.data(), RecNo, Path)) {
        FPath = Path;
        FPosState = psOn;
    } else
        SeekFirstEqual(Key.data(), false);
}

Integer TIndexFile::SequentialNumber() {
    if (FPosState == psBOF || FPath.empty()) return 0;
    if (FPosState == psEOF) return INT_MAX;
    Int64 Weight = 1, Sum = 0;
    for (Integer L = static_cast<Integer>(FPath.size()) - 1; L >= 0; --L) {
        Sum += static_cast<Int64>(FPath[static_cast<std::size_t>(L)].Index) * Weight;
        Weight *= std::max(FMaxEntries, 1);
        if (Sum > INT_MAX - 2) return INT_MAX - 1;
    }
    return static_cast<Integer>(Sum + 1);
}

void TIndexFile::GotoSequential(Integer N) {
    if (FSelectedIndex < 0) return;
    if (N <= 0) {
        First();
        return;
    }
    if (N == INT_MAX) {
        Last();
        return;
    }
    // The weights of the levels, from the leaf up, follow the tree's height.
    FPath.clear();
    Integer Height = 0;
    for (Integer PageNo = RootPage();; ++Height) {
        if (Height >= MaxDepth) throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
        TIndexPage* Page = GetPage(PageNo);
        if (!IsInner(Page)) break;
        PageNo = Page->GetLowerPage(0);
    }
    Int64 Weight = 1;
    for (Integer I = 0; I < Height; ++I)
        Weight *= std::max(FMaxEntries, 1);
    Int64 Rest = static_cast<Int64>(N) - 1;
    Integer PageNo = RootPage();
    for (Integer L = 0; L <= Height; ++L) {
        TIndexPage* Page = GetPage(PageNo);
        Integer I = static_cast<Integer>(std::min<Int64>(Rest / Weight, LastIndex(Page)));
        if (I < 0) I = 0;
        Rest -= static_cast<Int64>(I) * Weight;
        if (Rest >= Weight) Rest = Weight - 1;
        FPath.push_back(TPathItem{PageNo, I});
        if (!IsInner(Page)) break;
        PageNo = Page->GetLowerPage(I);
        Weight /= std::max(FMaxEntries, 1);
        if (Weight < 1) Weight = 1;
    }
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    FPosState = psOn;
    if (FPath.back().Index >= Leaf->GetEntryCount()) {
        FPath.back().Index = Leaf->GetEntryCount() - 1;
        if (FPath.back().Index < 0 && !StepNext()) {
            FPosState = psEOF;
            return;
        }
    }
    if (!InRangeLow()) {
        if (!SeekFirstEqual(FLowKey.data(), false) || !InRangeHigh()) FPosState = psEOF;
    } else if (!InRangeHigh()) {
        FPath.clear();
        FPosState = psEOF;
        if (!Prev()) FPosState = psEOF;
    }
}

Integer TIndexFile::EstimatedCount() {
    if (FSelectedIndex < 0) return 0;
    Int64 Weight = 1;
    Integer PageNo = RootPage();
    TIndexPage* Root = GetPage(PageNo);
    Integer Height = 0;
    for (Integer P = PageNo;; ++Height) {
        if (Height >= MaxDepth) throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
        TIndexPage* Page = GetPage(P);
        if (!IsInner(Page)) break;
        P = Page->GetLowerPage(0);
    }
    for (Integer I = 0; I < Height; ++I)
        Weight *= std::max(FMaxEntries, 1);
    const Int64 Count = Weight * (LastIndex(Root) + 1);
    return static_cast<Integer>(std::min<Int64>(Count, INT_MAX - 1));
}

bool TIndexFile::SearchKey(const Byte* Key, Integer Mode) {
    if (FSelectedIndex < 0) return false;
    Refresh();
    const std::vector<TPathItem> Saved = FPath;
    const TPosState SavedState = FPosState;
    bool Found = SeekFirstEqual(Key, Mode == 2);
    if (Found) {
        const Integer C = CompareCurrentKey(Key);
        if (Mode == 0) Found = C == 0;
        if (Found && FRangeActive && (!InRangeLow() || !InRangeHigh())) Found = false;
    }
    if (!Found) {
        FPath = Saved;
        FPosState = SavedState;
    }
    return Found;
}

Integer TIndexFile::CompareCurrentKey(const Byte* Key) {
    if (FPosState == psBOF) return 1;
    if (!AtEntry()) return -1;
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    return CompareKeys(Key, Leaf->KeyAt(FPath.back().Index));
}

Integer TIndexFile::CompareCurrentKeyPartial(const Byte* Key, Integer Length) {
    if (FPosState == psBOF) return 1;
    if (!AtEntry()) return -1;
    if (FKeyType != 'C' || Length >= FKeyLen) return CompareCurrentKey(Key);
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    const Byte* Entry = Leaf->KeyAt(FPath.back().Index);
    Integer R;
    if (!FCollation || !FCollation->Weights) {
        R = std::memcmp(Key, Entry, static_cast<std::size_t>(Length));
        R = R < 0 ? -1 : (R > 0 ? 1 : 0);
    } else
        R = CollateCompare(FCollation, reinterpret_cast<const char*>(Key), Length,
                           reinterpret_cast<const char*>(Entry), Length) -
            2;
    return FDescending ? -R : R;
}

void TIndexFile::SetRange(const Byte* LowKey, const Byte* HighKey) {
    FLowKey.assign(LowKey, LowKey + FKeyLen);
    FHighKey.assign(HighKey, HighKey + FKeyLen);
    FRangeActive = true;
    // A position outside the new range is dropped.
    if (AtEntry() && (!InRangeLow() || !InRangeHigh())) {
        FPath.clear();
        FPosState = psBOF;
    }
}

void TIndexFile::CancelRange() {
    FRangeActive = false;
    FLowKey.clear();
    FHighKey.clear();
}

// --- attaching ---

TPagedFileMode IndexFileMode(TPagedFileMode TableMode, bool Create) {
    switch (TableMode) {
    case pfMemoryCreate:
    case pfMemoryOpen:
        return pfMemoryCreate;
    case pfExclusiveCreate:
    case pfExclusiveOpen:
        return Create ? pfExclusiveCreate : pfExclusiveOpen;
    case pfReadWriteCreate:
    case pfReadWriteOpen:
        return Create ? pfReadWriteCreate : pfReadWriteOpen;
    default:
        return pfReadOnly;
    }
}

std::unique_ptr<TIndexFile> DbfOpenIndexFile(TDbfFile* Table, const AnsiString& FileName, bool Create,
                                             const TDbfLocaleErrorEvent& OnLocaleError) {
    auto Index = std::make_unique<TIndexFile>(Table);
    Index->SetFileName(FileName);
    Index->SetMode(IndexFileMode(Table->GetMode(), Create));
    Index->SetCodePage(Table->GetUseCodePage());
    if (OnLocaleError) Index->SetOnLocaleError(OnLocaleError);
    Index->OpenIndex();
    if (!Index->GetOpened()) return nullptr;
    return Index;
}
