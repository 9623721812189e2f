#include "storage/dbf/DbfIdxFile.h"

#include "platform/os/FileReplace.h"
#include "platform/os/Kernel.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Ticks.h"
#include "platform/rtl/TypInfo.h"
#include "storage/dbf/DbfIdxFileInternal.h"
#include "storage/dbf/DbfMemo.h"
#include "storage/dbf/DbfParser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <time.h>

using namespace DbfIdxDetail;

// --- pages ---

void TIndexFile::LockHeader() {
    if (FLockDepth++ == 0 && IsSharedMode()) LockRecord(0, true);
}

void TIndexFile::UnlockHeader() {
    if (--FLockDepth == 0 && IsSharedMode()) {
        FlushPages();
        WriteDirtyTagHeaders();
        UnlockRecord(0);
    }
}

Integer TIndexFile::ChangeMarkOffset() const {
    return FForm == ifSingle ? 245 : 47;
}

bool TIndexFile::GetChangeMark() const {
    const auto At = static_cast<std::size_t>(ChangeMarkOffset());
    return At < FHeader.size() && FHeader[At] != 0;
}

bool TIndexFile::ReadChangeMark() {
    Byte Mark = 0;
    if (ReadBlock(&Mark, 1, ChangeMarkOffset()) == 1 && !FHeader.empty())
        FHeader[static_cast<std::size_t>(ChangeMarkOffset())] = Mark;
    return Mark != 0;
}

namespace {

void SyncPagedFile(TPagedFile* File) {
    if (!File) return;
    if (auto* Stream = dynamic_cast<THandleStream*>(File->GetStream())) SyncFileData(Stream->GetHandle());
}

} // namespace

// Only a file held alone goes to the disk at its marks: there they come once
// per run of changes (the first change, then flush or close). A shared file
// changes its mark with every record, and a record's own bytes are not
// synced either, so there the mark guards against a crash of the program
// (the system keeps the order of writes) and not against a power cut.
void TIndexFile::SyncToDisk(bool WithTable) {
    if (IsSharedMode()) return;
    if (WithTable && FDbfFile) {
        SyncPagedFile(FDbfFile);
        SyncPagedFile(FDbfFile->GetMemoFile());
    }
    SyncPagedFile(this);
}

void TIndexFile::MarkChanging() {
    if (FChanging || FForceReadOnly || !GetActive() || GetMode() == pfReadOnly ||
        GetMode() == pfMemoryCreate || GetMode() == pfMemoryOpen || FHeader.empty())
        return;
    const Byte One = 1;
    FHeader[static_cast<std::size_t>(ChangeMarkOffset())] = One;
    if (FForm == ifSingle && !FSlots[0].Header.empty())
        FSlots[0].Header[static_cast<std::size_t>(ChangeMarkOffset())] = One;
    WriteBlock(&One, 1, ChangeMarkOffset());
    // The mark on the disk before any page it covers.
    SyncToDisk(false);
    FChanging = true;
}

void TIndexFile::ClearChanging() {
    if (!FChanging || !GetActive()) return;
    // The table, its memos and every page of the change on the disk before the mark goes.
    SyncToDisk(true);
    const Byte Zero = 0;
    FHeader[static_cast<std::size_t>(ChangeMarkOffset())] = Zero;
    if (FForm == ifSingle && !FSlots[0].Header.empty())
        FSlots[0].Header[static_cast<std::size_t>(ChangeMarkOffset())] = Zero;
    WriteBlock(&Zero, 1, ChangeMarkOffset());
    FChanging = false;
}

// A free counter from a damaged header may point far past the end of the
// file (new pages then start at the end instead) or at pages held in memory
// (those are passed over, so that no page in use is replaced).
Integer TIndexFile::ClampFreePage(Integer Counter, Integer Lowest, Integer Count) {
    Int64 End = GetStream() ? GetStream()->GetSize() : 0;
    FKnownEnd = End;
    End = std::max<Int64>(End, static_cast<Int64>(FLastAllocated + FUnitsPerPage) * FBlockSize);
    const Int64 EndUnit = (End + FBlockSize - 1) / FBlockSize;
    Int64 Page = std::clamp<Int64>(Counter, Lowest, std::max<Int64>(EndUnit, Lowest));
    const Int64 Span = static_cast<Int64>(Count) * FUnitsPerPage;
    for (auto It = FPages.lower_bound(static_cast<Integer>(Page));
         It != FPages.end() && It->first < Page + Span; It = FPages.lower_bound(static_cast<Integer>(Page)))
        Page = It->first + FUnitsPerPage;
    return static_cast<Integer>(std::min<Int64>(Page, INT_MAX / 2));
}

Integer TIndexFile::AllocPageRun(Integer Count) {
    const bool Shared = IsSharedMode();
    const Integer Units = Count * FUnitsPerPage;
    // Counted with the operation's own hold on the header lock: a plain
    // unlock here would give it up in the middle of the operation.
    LockHeader();
    Integer PageNo;
    if (FForm == ifSingle) {
        Byte* H = FSlots[0].Header.data();
        if (Shared) {
            ReadHeader();
            std::memcpy(H + 4, &FHeader[4], 4);
        }
        PageNo = ClampFreePage(static_cast<Integer>(GetDWordLE(H + 4)), 1, Count);
        PutDWordLE(H + 4, static_cast<Cardinal>(PageNo + Units));
        WriteTagHeader(0);
    } else {
        if (Shared) ReadHeader();
        PageNo =
            ClampFreePage(static_cast<Integer>(GetDWordLE(&FHeader[32])), MdxHeaderSize / FBlockSize, Count);
        PutDWordLE(&FHeader[32], static_cast<Cardinal>(PageNo + Units));
        TPagedFile::WriteHeader();
        if (Byte* H = GetTagHeader()) PutDWordLE(H + 4, GetDWordLE(H + 4) + static_cast<Cardinal>(Units));
    }
    UnlockHeader();
    FLastAllocated = std::max(FLastAllocated, PageNo + Units - FUnitsPerPage);
    return PageNo;
}

Integer TIndexFile::AllocPage(bool TreePage) {
    const Integer PageNo = AllocPageRun(1);
    if (!TreePage) return PageNo;
    // A new page never replaces one in use: the free counter passes them.
    KELDRO_ASSERT(FPages.count(PageNo) == 0);
    FNewPages.insert(PageNo);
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

TIndexPage* TIndexFile::PageAt(std::vector<TPathItem>& Path, Integer Level) {
    TIndexPage* Page = GetPage(Path[static_cast<std::size_t>(Level)].Page);
    Page->Depth = Level;
    return Page;
}

void TIndexFile::FlushPages() {
    // From the leaves up, so that a page changes before the parent whose
    // keys and pointers describe it; within a level, pages taken since the
    // last write first, since nothing leads to them until their parent is
    // written. The tag headers, with the root, follow (Flush, UnlockHeader).
    std::vector<std::pair<TIndexPage*, bool>> Changed; // page, new
    for (auto& Entry : FPages)
        if (Entry.second->GetModified())
            Changed.emplace_back(Entry.second.get(), FNewPages.count(Entry.first) != 0);
    FNewPages.clear();
    std::stable_sort(Changed.begin(), Changed.end(), [](const auto& A, const auto& B) {
        if (A.first->Depth != B.first->Depth) return A.first->Depth > B.first->Depth;
        return A.second && !B.second;
    });
    for (const auto& Entry : Changed)
        WritePage(Entry.first);
}

void TIndexFile::WriteDirtyTagHeaders() {
    if (FForm == ifSingle) return;
    for (TTagSlot& Slot : FSlots) {
        if (!Slot.Dirty || Slot.Header.empty()) continue;
        WriteBlock(Slot.Header.data(), FPageBytes, static_cast<Int64>(Slot.HeaderPage) * FBlockSize);
        Slot.Dirty = false;
    }
}

void TIndexFile::DropPageCache() {
    FlushPages();
    WriteDirtyTagHeaders();
    FPages.clear();
}

namespace {

// A file's size and modification time, from one fstat; false when it has none.
bool FileStamp(TStream* Stream, Int64& Size, Int64& Modified) {
    auto* File = dynamic_cast<THandleStream*>(Stream);
    struct stat St {};
    if (!File || ::fstat(File->GetHandle(), &St) != 0) return false;
    Size = static_cast<Int64>(St.st_size);
    Modified = static_cast<Int64>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec;
    return true;
}

Int64 NowNanoseconds() {
    timespec T{};
    clock_gettime(CLOCK_REALTIME, &T);
    return static_cast<Int64>(T.tv_sec) * 1000000000 + T.tv_nsec;
}

// File systems stamp writes with a coarse clock (a tick, up to two seconds on
// some). A stamp this much older than the look that took it cannot be given
// again to a later write, so an equal stamp then means no write came since.
constexpr Int64 StampMargin = Int64(3) * 1000000000;

} // namespace

// Shared: how long the file's stamp is trusted after a look (milliseconds).
// Writes through this program's handles show at once through the count of
// local writes; writes of other programs show at the next look.
constexpr UInt64 StampLookAge = 20;

bool TIndexFile::TreeUnchanged() {
    if (FStampTag < 0 || FStampTag != FSelectedIndex || FLockDepth != 0) return false;
    const bool Counted = CountsLocalWrites();
    if (Counted && GetLocalWrites() != FStampWrites) return false;
    const UInt64 Now = GetTickCount64();
    if (Counted && Now - FStampLooked <= StampLookAge) return true;
    if (FStampModified + StampMargin >= FStampTaken) return false;
    Int64 Size = 0, Modified = 0;
    if (!FileStamp(GetStream(), Size, Modified) || Size != FStampSize || Modified != FStampModified) return false;
    FStampLooked = Now;
    return true;
}

void TIndexFile::Refresh() {
    if (!IsSharedMode() || FSelectedIndex < 0) return;
    // Nothing written since the last fresh read: the pages held are the file's.
    if (TreeUnchanged()) return;
    // Taken before anything is read, so that a write during the reads shows in the next look.
    FStampWrites = GetLocalWrites();
    FStampTag = FileStamp(GetStream(), FStampSize, FStampModified) ? FSelectedIndex : -1;
    FStampTaken = NowNanoseconds();
    FStampLooked = GetTickCount64();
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
    // Pages, then the tag headers that lead to them, then the file header.
    FlushPages();
    WriteDirtyTagHeaders();
    FlushHeader();
    ClearChanging();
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
    std::vector<Byte> Key(static_cast<std::size_t>(std::max<Integer>(FKeyLen, 0)), 0);
    PrepareKeyInto(Value, Kind, Key.data());
    return Key;
}

void TIndexFile::PrepareKeyInto(const void* Value, TValueKind Kind, Byte* Dest) {
    // Room for either numeric form; a longer key from outside is zero past it.
    Byte Key[16] = {};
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
        std::memcpy(Key, &D, 8);
    } else if (IsInt)
        EncodeMdxInteger(L, Key);
    else
        EncodeMdxNumber(D, Key);
    const auto Len = static_cast<std::size_t>(std::max<Integer>(FKeyLen, 0));
    std::memcpy(Dest, Key, std::min(Len, sizeof Key));
    if (Len > sizeof Key) std::memset(Dest + sizeof Key, 0, Len - sizeof Key);
}

std::vector<Byte> TIndexFile::ExtractKey(const Byte* Buffer) {
    if (!GetParser() || FKeyLen <= 0) return {};
    std::vector<Byte> Key(static_cast<std::size_t>(FKeyLen));
    ExtractKeyInto(Buffer, Key.data());
    return Key;
}

namespace {

// How a number field stored as text decodes: 0 to a double, 2, 4 or 8 to an
// integer of that many bytes; -1 for a field of another kind.
Integer TextNumberWidth(const TDbfFieldDef* Field) {
    if (!Field || (Field->GetNativeFieldType() != 'N' && Field->GetNativeFieldType() != 'F')) return -1;
    switch (Field->GetFieldType()) {
    case ftFloat:
        return 0;
    case ftSmallint:
        return 2;
    case ftInteger:
    case ftAutoInc:
        return 4;
    case ftLargeint:
        return 8;
    default:
        return -1;
    }
}

} // namespace

TIndexFile::TNumberText TIndexFile::NumberTextOf() {
    TDbfIndexParser* Parser = GetParser();
    if (!Parser || FKeyType == 'C' || FForm == ifSingle || FKeyLen != 12) return {};
    const TDbfFieldDef* Field = Parser->GetPlainField();
    const Integer Width = TextNumberWidth(Field);
    if (Width < 0) return {};
    return {Field->GetOffset(), Field->GetSize(), Width};
}

TIndexFile::TTextField TIndexFile::TextFieldOf() {
    TDbfIndexParser* Parser = GetParser();
    // A field handed out in place is the record's bytes: no code-page
    // conversion, no trimming; the expression's key length says how many.
    if (!Parser || FKeyType != 'C' || FKeyLen <= 0 || Parser->GetIsExpression() ||
        !Parser->GetFieldsInPlace() || Parser->GetResultKind() != vkString)
        return {};
    const TDbfFieldDef* Field = Parser->GetPlainField();
    if (!Field) return {};
    return {Field->GetOffset(), std::clamp<Integer>(Parser->GetKeyLength(), 0, FKeyLen)};
}

bool TIndexFile::ExtractKeyInto(const Byte* Buffer, Byte* Dest) {
    TDbfIndexParser* Parser = GetParser();
    if (!Parser || FKeyLen <= 0) return false;
    // A tag on one number field: its key packed from the digits as stored,
    // the bytes the decoded value would give, without the detour through a
    // double and its text.
    if (FKeyType != 'C') {
        if (const TNumberText Text = NumberTextOf();
            Text.Width >= 0 && MdxKeyFromFieldText(Buffer + Text.Offset, Text.Size, Text.Width, Dest))
            return true;
    } else if (const TTextField Text = TextFieldOf(); Text.Copied >= 0) {
        std::memcpy(Dest, Buffer + Text.Offset, static_cast<std::size_t>(Text.Copied));
        std::memset(Dest + Text.Copied, ' ', static_cast<std::size_t>(FKeyLen - Text.Copied));
        return true;
    }
    EvaluateKeyInto(Buffer, Dest);
    return true;
}

void TIndexFile::EvaluateKeyInto(const Byte* Buffer, Byte* Dest) {
    TDbfIndexParser* Parser = GetParser();
    const char* Result = Parser->EvaluateRecord(Buffer);
    // What the expression wrote: a tag header from outside may promise a
    // longer key or another type than the expression gives.
    const Integer Available =
        !Result ? 0 : (Parser->GetIsExpression() ? Parser->GetResultLength() : Parser->GetKeyLength());
    if (FKeyType != 'C') {
        const TValueKind Kind = Parser->GetResultKind();
        double Value = 0;
        if (Result && (Kind == vkInteger || Kind == vkLargeInt || Kind == vkFloat || Kind == vkDateTime)) {
            PrepareKeyInto(Result, Kind, Dest);
            return;
        }
        if (Result && Kind == vkBoolean)
            Value = Result[0] ? 1 : 0;
        else if (Result && Kind == vkString)
            Value =
                StrToFloatDef(Trim(AnsiString(Result, static_cast<std::size_t>(std::max(Available, 0)))), 0);
        PrepareKeyInto(&Value, vkFloat, Dest);
        return;
    }
    const Integer Copied = Result ? std::clamp<Integer>(Available, 0, FKeyLen) : 0;
    if (Copied) std::memcpy(Dest, Result, static_cast<std::size_t>(Copied));
    std::memset(Dest + Copied, ' ', static_cast<std::size_t>(FKeyLen - Copied));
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
        TIndexPage* Parent = PageAt(Path, L);
        const Integer J = Path[static_cast<std::size_t>(L)].Index;
        std::memcpy(Parent->KeyAt(J), Copy.data(), static_cast<std::size_t>(FKeyLen));
        Parent->SetModified(true);
        // Only the rightmost subtree's maximum is the page's own.
        if (J < Parent->GetEntryCount()) break;
    }
}

void TIndexFile::SplitPage(std::vector<TPathItem>& Path, Integer Level, Integer Current) {
    TIndexPage* Page = PageAt(Path, Level);
    const bool Inner = IsInner(Page);
    if (Level == 0) {
        const Integer OldRoot = Page->GetPageNo();
        const Integer NewRoot = AllocPage();
        TIndexPage* Root = GetPage(NewRoot);
        Root->Depth = 0;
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
    Integer B = N / 2 + (Inner && N % 2 ? 1 : 0);
    KELDRO_ASSERT(Current >= 0 && Current <= N);
    // The uneven half goes to the side away from the entry being placed, so
    // that both pages end up equally full.
    if (B < N - B && Current > B)
        ++B;
    else if (N - B < B && Current < B)
        --B;
    // Both pages keep an entry (an inner one at least its pointer entry).
    KELDRO_ASSERT(B >= 1 && B < N);
    const Integer NewNo = AllocPage();
    TIndexPage* Right = GetPage(NewNo);
    Right->Depth = Level;
    Page = PageAt(Path, Level);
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

    TIndexPage* Parent = PageAt(Path, Level - 1);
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
        TIndexPage* Page = PageAt(Path, Level);
        const bool Inner = IsInner(Page);
        const bool Full =
            Inner ? Page->GetEntryCount() >= FMaxEntries - 1 : Page->GetEntryCount() >= FMaxEntries;
        if (Full) {
            const bool WasRoot = Level == 0;
            SplitPage(Path, Level, SearchPage(Page, Key, true));
            if (WasRoot) ++Level;
            if (CompareKeys(Key, FSplitSeparator.data()) >= 0) {
                Path[static_cast<std::size_t>(Level)].Page = FSplitRight;
                ++Path[static_cast<std::size_t>(Level - 1)].Index;
            }
            Page = PageAt(Path, Level);
        }
        const Integer I = SearchPage(Page, Key, true);
        Path[static_cast<std::size_t>(Level)].Index = I;
        if (IsInner(Page)) {
            Path.push_back(TPathItem{Page->GetLowerPage(I), 0});
            continue;
        }
        const Integer Count = Page->GetEntryCount();
        // A full leaf was split on the way down.
        KELDRO_ASSERT(Count < FMaxEntries && I >= 0 && I <= Count);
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
    TIndexPage* Page = PageAt(Path, Level);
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
        if (PageAt(Path, L)->GetEntryCount() >= 1) AnyWider = true;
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
