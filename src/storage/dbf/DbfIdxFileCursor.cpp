/*
 * Keeps a DBF index in step with record changes and moves a cursor through the keys of its
 * selected tag. The cursor is FPath, a list of page and index pairs from the root down to a leaf,
 * together with FPosState, which says whether it is before the first entry, on an entry or after
 * the last. Key changes run tag by tag under the header lock, undo themselves when a tag refuses a
 * key, and then reselect the earlier tag. Navigation steps along FPath, and an active range limits
 * it through FLowKey and FHighKey. The closing functions create an index object for a table and
 * open it.
 */
#include "storage/dbf/DbfIdxFile.h"

#include "platform/os/Kernel.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TypInfo.h"
#include "storage/dbf/DbfIdxFileInternal.h"
#include "storage/dbf/DbfParser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace DbfIdxDetail;

// --- maintenance ---

void TIndexFile::SetUpdateCurrentOnly(bool Value) {
    FUpdateCurrentOnly = Value;
}

// Tags created after the switch was set count too: decided at each change.
bool TIndexFile::CurrentOnly() const {
    // With fewer than two tags the selected tag is all there is to update, so the flag makes no
    // difference then.
    return FUpdateCurrentOnly || FForm == ifSingle || GetTagCount() < 2;
}

namespace {

// Keeps the selected tag and the cursor position across a change of the tags.
struct TPositionKeeper {
    TIndexFile* File;
    Integer Tag;
    std::vector<Byte> Key;
    Integer RecNo;
    // Takes copies only and restores nothing by itself: the caller reselects Tag and looks the key
    // up again. Build it before the first SelectTag, while the cursor still belongs to the
    // original tag.
    explicit TPositionKeeper(TIndexFile* AFile) : File(AFile), Tag(AFile->GetCurrentTag()) {
        RecNo = File->CurrentRecord();
        // Key stays empty when the cursor is not on an entry, and callers read that as having no
        // position to restore.
        if (RecNo > 0) Key = File->CurrentKey();
    }
};

} // namespace

// Adds the record's key to the chosen tags, all or none. Returns false when a tag refuses the key,
// after the tags done earlier have been put back. A closed index returns true, so it never blocks
// a record from being stored.
bool TIndexFile::InsertKey(Integer RecNo, const Byte* Buffer) {
    if (!FOpened) return true;
    // During a build the key is handed over to TakeBuildKey, and neither the lock nor the cursor
    // is touched.
    if (FBuilding) {
        TakeBuildKey(RecNo, Buffer);
        return true;
    }
    TPositionKeeper Keep(this);
    // When one tag is to change, First and Last are equal and the loop runs once. A negative
    // FSelectedIndex, meaning no tag is selected, becomes tag 0.
    const Integer First = CurrentOnly() ? std::max(FSelectedIndex, 0) : 0;
    const Integer Last = CurrentOnly() ? First : GetTagCount() - 1;
    MarkChanging();
    LockHeader();
    bool Ok = true;
    Integer Done = First;
    std::vector<std::vector<Byte>> Keys;
    {
        // Runs at the end of this inner block, also when an exception leaves it, so the header
        // never stays locked. The kept tag is selected again before the lookup further down, which
        // searches the selected tag.
        ScopeGuard Unlock([&] {
            UnlockHeader();
            SelectTag(Keep.Tag);
        });
        for (; Done <= Last; ++Done) {
            SelectTag(Done);
            Refresh();
            if (!TagEditable() || !HasKey(Buffer)) {
                // The empty placeholder keeps Keys aligned with the tag numbers, so that Keys[T -
                // First] is the key of tag T. The undo loop skips such tags.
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
        // Done is the tag that refused the key and is itself left out. With First 0 and a refusal
        // at tag 2, the key is removed from tags 0 and 1.
        if (!Ok) {
            // Take the key back out of every tag that took it.
            for (Integer T = First; T < Done; ++T) {
                const auto& Key = Keys[static_cast<std::size_t>(T - First)];
                if (Key.empty()) continue;
                SelectTag(T);
                DeleteTagKey(Key.data(), RecNo);
            }
        }
    }
    // Inserting can shift entries within and between pages, so the old path may point elsewhere.
    // The saved key and record number are searched for instead.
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
    const Integer First = CurrentOnly() ? std::max(FSelectedIndex, 0) : 0;
    RemoveFromTags(RecNo, Buffer, First, CurrentOnly() ? First : GetTagCount() - 1, false);
}

// Shared by DeleteKey and DropDeletedKey. With DistinctOnly set, tags whose FUniqueMode is not 2
// keep their key. The cursor ends before the first entry, whether or not a key was removed.
void TIndexFile::RemoveFromTags(Integer RecNo, const Byte* Buffer, Integer First, Integer Last,
                                bool DistinctOnly) {
    const Integer Tag = FSelectedIndex;
    MarkChanging();
    LockHeader();
    {
        ScopeGuard Unlock([&] {
            UnlockHeader();
            SelectTag(Tag);
        });
        for (Integer T = First; T <= Last; ++T) {
            SelectTag(T);
            Refresh();
            if (!TagEditable() || (DistinctOnly && FUniqueMode != 2)) continue;
            const std::vector<Byte> Key = ExtractKey(Buffer);
            DeleteTagKey(Key.data(), RecNo);
        }
    }
    FPath.clear();
    FPosState = psBOF;
}

// Replaces the record's key in each chosen tag where it differs. Returns false if a tag refuses
// the new key, with the changes to the other tags undone.
bool TIndexFile::UpdateKey(Integer RecNo, const Byte* PrevBuffer, const Byte* NewBuffer) {
    if (!FOpened) return true;
    TPositionKeeper Keep(this);
    const Integer First = CurrentOnly() ? std::max(FSelectedIndex, 0) : 0;
    const Integer Last = CurrentOnly() ? First : GetTagCount() - 1;
    MarkChanging();
    LockHeader();
    bool Ok = true;
    struct TChange {
        Integer Tag;
        std::vector<Byte> Old, New;
    };
    std::vector<TChange> Changed;
    {
        ScopeGuard Unlock([&] {
            UnlockHeader();
            SelectTag(Keep.Tag);
        });
        for (Integer T = First; T <= Last && Ok; ++T) {
            SelectTag(T);
            Refresh();
            if (!TagEditable()) continue;
            std::vector<Byte> Old, New;
            // An empty Old or New means the record has no key in this tag on that side of the
            // change. A record that starts to satisfy HasKey is thus a plain insert, and one that
            // stops is a plain delete.
            if (HasKey(PrevBuffer)) Old = ExtractKey(PrevBuffer);
            if (HasKey(NewBuffer)) New = ExtractKey(NewBuffer);
            // Equal keys, or none on either side, leave the tag alone, so it needs no undo entry
            // either.
            if (Old == New) continue;
            if (!Old.empty()) DeleteTagKey(Old.data(), RecNo);
            if (!New.empty() && !InsertTagKey(New.data(), RecNo)) {
                // The failing tag is not in Changed yet, so its old key must be put back here. The
                // loop below handles only tags that were changed completely.
                if (!Old.empty()) InsertTagKey(Old.data(), RecNo);
                Ok = false;
                break;
            }
            Changed.push_back(TChange{T, Old, New});
        }
        if (!Ok) {
            // Undoes the tags in reverse order, and in each one removes the new key before putting
            // the old one back.
            for (auto It = Changed.rbegin(); It != Changed.rend(); ++It) {
                SelectTag(It->Tag);
                if (!It->New.empty()) DeleteTagKey(It->New.data(), RecNo);
                if (!It->Old.empty()) InsertTagKey(It->Old.data(), RecNo);
            }
        }
    }
    FPath.clear();
    FPosState = psBOF;
    if (!Keep.Key.empty()) {
        std::vector<TPathItem> Path;
        // If the cursor stood on the updated record, its entry has moved to the new key, or is
        // back at the previous one after a failure. For another record, or a tag that was not
        // edited, the saved key still holds.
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

// Goes through all tags, whatever CurrentOnly says, but removes the key just from those with
// FUniqueMode 2.
void TIndexFile::DropDeletedKey(Integer RecNo, const Byte* Buffer) {
    if (!FOpened) return;
    RemoveFromTags(RecNo, Buffer, 0, GetTagCount() - 1, true);
}

void TIndexFile::ForgetViolation() {
    FKeyViolation.clear();
    FViolationName.clear();
    FViolationKey.clear();
}

void TIndexFile::RaiseKeyViolation() {
    // The message is copied first because ForgetViolation clears it. Clearing before the throw
    // means the same violation is not raised a second time.
    const AnsiString Message = FKeyViolation;
    ForgetViolation();
    if (!Message.empty()) throw EDbfError(Message);
}

// While a violation is held, its index name takes precedence, since the selected tag may not be
// the one that refused the key.
AnsiString TIndexFile::GetIndexName() {
    if (!FViolationName.empty()) return FViolationName;
    if (FForm == ifSingle) return GetFileName();
    return GetTagName(FSelectedIndex);
}

bool TIndexFile::Insert(Integer RecNo, const Byte* Buffer, AnsiString& KeyTextOut) {
    // Clears the earlier violation first, so that KeyTextOut cannot receive the key of an older
    // failure. On success KeyTextOut is left as it was.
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

// Returns a copy of FKeyLen bytes, which stays usable after the page changes or the cursor moves.
// Off an entry the result is empty.
std::vector<Byte> TIndexFile::CurrentKey() {
    if (!AtEntry()) return {};
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    return std::vector<Byte>(Leaf->KeyAt(FPath.back().Index), Leaf->KeyAt(FPath.back().Index) + FKeyLen);
}

Integer TIndexFile::CurrentRecord() {
    if (!AtEntry()) return -1;
    return GetPage(FPath.back().Page)->GetRecordNumber(FPath.back().Index);
}

// Appends to FPath the pages from PageNo down to its first leaf. It does not clear the path, so
// callers must first empty it or cut it back to the parent of PageNo.
void TIndexFile::DescendLeftmost(Integer PageNo) {
    for (Integer Depth = 0;; ++Depth) {
        // The depth limit ends the descent when damaged page links form a loop.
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
        // An inner page has one more child than it has keys, so the last child is at
        // GetEntryCount, not one below it.
        PageNo = Page->GetLowerPage(Page->GetEntryCount());
    }
}

// Moves to the next entry of the tag, passing empty leaves.
bool TIndexFile::StepNext() {
    // When the leaf is used up, climbs to the nearest ancestor with a further child, moves one to
    // the right there and goes down to that child's first leaf. From root index 1 and the last
    // entry of its leaf, the path becomes root index 2 and leaf index 0. The count of turns stops
    // an endless walk through damaged links.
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
        // No ancestor has a further child, so the tag ends here. The caller sets FPosState; this
        // method does not touch it.
        if (L < 0) return false;
        ++FPath[static_cast<std::size_t>(L)].Index;
        TIndexPage* Parent = GetPage(FPath[static_cast<std::size_t>(L)].Page);
        const Integer Child = Parent->GetLowerPage(FPath[static_cast<std::size_t>(L)].Index);
        FPath.resize(static_cast<std::size_t>(L + 1));
        DescendLeftmost(Child);
        // Index -1 stands just before the leaf's first entry. The next turn moves to 0 if the leaf
        // has entries, and otherwise climbs again.
        FPath.back().Index = -1;
    }
    throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
}

// Mirror of StepNext: climbs to the nearest ancestor whose index is above 0, moves one to the left
// and goes down to the last leaf there.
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
        // One past the last entry, so the next turn steps back onto it. In an empty leaf this is
        // 0, and the search goes on to the left.
        FPath.back().Index = GetPage(FPath.back().Page)->GetEntryCount();
    }
    throw EDbfError(STRING_INDEX_DAMAGED, {GetFileName()});
}

// Both range checks read the last item of FPath, so they need a path that ends on a real entry.
// The bounds belong to the range: a key equal to either one passes.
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

// Only marks the position before the first entry. The tree is not searched until Next is called,
// which then yields the first entry, or the first one in the range.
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

// Moves to the next entry, or to the first one from before the start. Passing the end or the high
// bound sets psEOF, after which Next keeps returning false and Prev starts from the end.
bool TIndexFile::Next() {
    if (FSelectedIndex < 0) return false;
    if (IsSharedMode() && AtEntry() && !TreeUnchanged()) {
        // Another program may have changed the tree: find the entry again.
        const std::vector<Byte> Key = CurrentKey();
        const Integer RecNo = CurrentRecord();
        Refresh();
        std::vector<TPathItem> Path;
        if (FindEntry(Key.data(), RecNo, Path)) {
            // The old entry is gone, so the seek goes to the first entry past its key. That entry
            // is already the next one, and stepping again would skip it.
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
            // Starting just before the first entry lets StepNext handle an empty first leaf like
            // any other.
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
    if (IsSharedMode() && AtEntry() && !TreeUnchanged()) {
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
            // Finds the first entry past the high bound and steps back once. With keys 10, 20 and
            // 30 and a range of 10 to 20, the seek lands on 30 and the step on 20. If nothing lies
            // past the bound, the tag's last entry is the candidate.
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

// Moves to the entry of a record by reading it from the table and building its key. If the tag
// lacks that entry, the cursor goes to the nearest following key. A missing record or an empty key
// leaves the cursor where it is.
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

// Computes a position number from the path as if pages were full, so numbers rise along the tag
// but may have gaps. With FMaxEntries 10, root index 2 and leaf index 3 it gives 2 * 10 + 3 + 1 =
// 24. 0 means before the first entry and INT_MAX after the last, so real entries are capped at
// INT_MAX - 1.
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

// Reverses SequentialNumber. With FMaxEntries 10 and two levels, 24 leaves 23: root index 2, then
// leaf index 3.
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
        // If the page has fewer entries than the number asks for, the remainder is cut to the
        // largest one the level below can express. With weight 10 and a last index of 3, a
        // remainder of 99 becomes 69 and then 9, which leads to the right end of that child.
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
        // An empty leaf gives index -1, from which StepNext looks for the next leaf with entries.
        if (FPath.back().Index < 0 && !StepNext()) {
            FPosState = psEOF;
            return;
        }
    }
    // A position below the range moves to its first entry. One above it moves to the last entry in
    // the range, by letting Prev start from the end.
    if (!InRangeLow()) {
        if (!SeekFirstEqual(FLowKey.data(), false) || !InRangeHigh()) FPosState = psEOF;
    } else if (!InRangeHigh()) {
        FPath.clear();
        FPosState = psEOF;
        if (!Prev()) FPosState = psEOF;
    }
}

// Estimates from the root alone, counting each of its entries as a full subtree. With FMaxEntries
// 10, two levels below the root and a last root index of 3, the result is 100 * 4 = 400.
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
    Integer High = LastIndex(Root);
    if (FRangeActive) {
        // The root's entry that holds the last key within the range.
        const std::vector<TPathItem> Saved = FPath;
        // The seek below moves the real cursor, so path and state are saved here and put back
        // afterwards.
        const TPosState SavedState = FPosState;
        if (!SeekFirstEqual(FHighKey.data(), true)) {
            FPath.clear();
            DescendRightmost(PageNo);
            FPath.back().Index = GetPage(FPath.back().Page)->GetEntryCount();
        }
        // The first item of the path is the root, so its index tells which subtree holds the last
        // key in the range. With no such key, -1 makes the count 0.
        High = StepPrev() ? FPath.front().Index : -1;
        FPath = Saved;
        FPosState = SavedState;
    }
    const Int64 Count = Weight * (High + 1);
    return static_cast<Integer>(std::clamp<Int64>(Count, 0, INT_MAX - 1));
}

// Mode 0 accepts an equal key only, mode 2 looks for the first entry past the key, and other
// values accept the first entry at or after it. A miss, or a hit outside the active range, puts
// the cursor back.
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

// The sign is that of Key against the current entry. Before the first entry the result is 1, as if
// Key came later, and after the last it is -1.
Integer TIndexFile::CompareCurrentKey(const Byte* Key) {
    if (FPosState == psBOF) return 1;
    if (!AtEntry()) return -1;
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    return CompareKeys(Key, Leaf->KeyAt(FPath.back().Index));
}

// Compares just the first Length bytes, for searches by the start of a character key. Other key
// types, and lengths that cover the whole key, use the full comparison.
Integer TIndexFile::CompareCurrentKeyPartial(const Byte* Key, Integer Length) {
    if (FPosState == psBOF) return 1;
    if (!AtEntry()) return -1;
    if (FKeyType != 'C' || Length >= FKeyLen) return CompareCurrentKey(Key);
    TIndexPage* Leaf = GetPage(FPath.back().Page);
    const Byte* Entry = Leaf->KeyAt(FPath.back().Index);
    Integer R;
    if (!FCollation || !FCollation->Weights) {
        R = std::memcmp(Key, Entry, static_cast<std::size_t>(Length));
        // memcmp promises only a sign, so the result is reduced to -1, 0 or 1, matching the
        // collated branch, where subtracting 2 turns an equal result of 2 into 0.
        R = R < 0 ? -1 : (R > 0 ? 1 : 0);
    } else
        R = CollateCompare(FCollation, reinterpret_cast<const char*>(Key), Length,
                           reinterpret_cast<const char*>(Entry), Length) -
            2;
    // In a descending tag the order is reversed, so flipping the sign keeps a positive result
    // meaning that Key comes after the entry.
    return FDescending ? -R : R;
}

// Copies FKeyLen bytes from each pointer, so both buffers must hold a full key.
void TIndexFile::SetRange(const Byte* LowKey, const Byte* HighKey) {
    FLowKey.assign(LowKey, LowKey + FKeyLen);
    FHighKey.assign(HighKey, HighKey + FKeyLen);
    // Must be set before the check below, because the range tests pass everything while no range
    // is active.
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
    // A table in memory gets a newly created memory index whatever Create says. Create matters for
    // the exclusive and read-write modes; the remaining modes open the index read-only.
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

// The caller owns the returned object. The file name, mode, code page and handler are set before
// OpenIndex, which works with them. If the index did not open, it is destroyed here and the result
// is null, so callers must check for that.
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
