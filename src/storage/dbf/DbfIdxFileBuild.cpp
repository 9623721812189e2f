// Building a whole tag at once. The keys of every record are taken and
// sorted once (equal keys in the order taken, as inserting them in turn would
// place them; a unique or distinct tag keeps the first record of each key),
// then the tree is laid out from the leaves up:
//
//   leaves  every key in order, spread evenly over as few pages as hold them
//           (a leaf holds the tag's maximum entry count)
//   inner   one entry per page of the level below, carrying that page's
//           largest key; a page holds one entry fewer than the maximum plus
//           its pointer entry, which also carries its subtree's largest key
//   root    the level that fits in one page
//
// The first leaf is the page the emptied tag already had; the other pages
// are taken from the free counter in one run, so that a level goes to the
// file in a few long writes. The file is marked as being changed throughout;
// the leaves reach it before the levels above, and the tag header with its
// new root last.
#include "storage/dbf/DbfIdxFile.h"

#include "platform/rtl/RadixSort.h"
#include "platform/rtl/ScopeGuard.h"
#include "storage/dbf/DbfIdxFileInternal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <typeinfo>

using namespace DbfIdxDetail;

namespace {

// The key and record lists of the last build, kept for the next one on the
// thread (fresh pages cost more than the keys), up to a usual tag's size.
constexpr std::size_t KeptBuildBytes = 32u << 20;
thread_local std::vector<Byte> SpareKeys;
thread_local std::vector<Integer> SpareRecNos;

// Items already ordered by head, stably: each run of equal heads ordered by
// what follows the head, stably again.
template <class TItems, class Before> void SortRunsOfEqualHeads(TItems& Items, Before&& Less) {
    const std::size_t Count = Items.size();
    for (std::size_t Run = 0; Run < Count;) {
        std::size_t End = Run + 1;
        while (End < Count && Items[End].Head == Items[Run].Head)
            ++End;
        if (End - Run > 1)
            std::stable_sort(Items.begin() + static_cast<std::ptrdiff_t>(Run),
                             Items.begin() + static_cast<std::ptrdiff_t>(End), Less);
        Run = End;
    }
}

} // namespace

void TIndexFile::BeginBuild(Integer Expected) {
    CancelBuild();
    if (FSelectedIndex < 0) return;
    ClearTag();
    FBuilding = true;
    FBuildKeys.swap(SpareKeys);
    FBuildRecNos.swap(SpareRecNos);
    FBuildKeys.clear();
    FBuildRecNos.clear();
    const auto Records = static_cast<std::size_t>(std::max(Expected, 0));
    // Room for the keys expected laid out once, rather than a key at a time.
    FBuildKeys.resize(Records * static_cast<std::size_t>(std::max(FKeyLen, 0)));
    FBuildKeyBytes = 0;
    FBuildRecNos.reserve(Records);
    FBuildText = NumberTextOf();
}

void TIndexFile::CancelBuild() {
    FBuilding = false;
    FBuildText = {};
    if (FBuildKeys.capacity() + FBuildRecNos.capacity() * sizeof(Integer) <= KeptBuildBytes &&
        FBuildKeys.capacity() >= SpareKeys.capacity()) {
        FBuildKeys.swap(SpareKeys);
        FBuildRecNos.swap(SpareRecNos);
    }
    FBuildKeys = {};
    FBuildRecNos = {};
}

void TIndexFile::TakeBuildKey(Integer RecNo, const Byte* Buffer) {
    if (!TagEditable() || !HasKey(Buffer)) return;
    const auto KeyLen = static_cast<std::size_t>(FKeyLen);
    if (FBuildKeyBytes + KeyLen > FBuildKeys.size())
        FBuildKeys.resize(std::max(FBuildKeys.size() * 2, FBuildKeyBytes + KeyLen));
    Byte* Dest = FBuildKeys.data() + FBuildKeyBytes;
    FBuildKeyBytes += KeyLen;
    // The tag stays selected throughout a build: its number field, found
    // once, is where every key comes from but those of texts no plain number.
    if (FBuildText.Width < 0 ||
        !MdxKeyFromFieldText(Buffer + FBuildText.Offset, FBuildText.Size, FBuildText.Width, Dest))
        ExtractKeyInto(Buffer, Dest);
    FBuildRecNos.push_back(RecNo);
}

std::size_t TIndexFile::SortForm(std::vector<Byte>& Form, const Byte*& Forms) {
    const auto KeyLen = static_cast<std::size_t>(FKeyLen);
    const std::size_t Count = FBuildRecNos.size();
    std::size_t FormLen = 0;
    if (FKeyType == 'C') {
        FormLen = KeyLen;
        const Byte* Weights = FCollation ? FCollation->Weights : nullptr;
        if (!Weights && !FDescending) {
            Forms = FBuildKeys.data();
            return FormLen;
        }
        // A collation compares the characters' weights, one by one.
        Form = FBuildKeys;
        if (Weights)
            for (Byte& B : Form)
                B = Weights[B];
    } else if (FForm != ifSingle) {
        if (KeyLen != 12) return 0;
        FormLen = MdxSortFormLen;
        Form.resize(Count * FormLen);
        for (std::size_t I = 0; I < Count; ++I)
            MdxSortForm(FBuildKeys.data() + I * KeyLen, Form.data() + I * FormLen);
    } else {
        if (KeyLen != 8) return 0;
        FormLen = 8;
        Form.resize(Count * FormLen);
        for (std::size_t I = 0; I < Count; ++I) {
            double Value;
            std::memcpy(&Value, FBuildKeys.data() + I * KeyLen, 8);
            // NaN equals every number to the comparison: no order of bytes says that.
            if (std::isnan(Value)) return 0;
            if (Value == 0) Value = 0; // -0 equals 0
            UInt64 Bits;
            std::memcpy(&Bits, &Value, 8);
            Bits = Bits >> 63 ? ~Bits : Bits | (UInt64(1) << 63);
            for (std::size_t B = 0; B < 8; ++B)
                Form[I * FormLen + B] = static_cast<Byte>(Bits >> (56 - 8 * B));
        }
    }
    if (FDescending)
        for (Byte& B : Form)
            B = static_cast<Byte>(~B);
    Forms = Form.data();
    return FormLen;
}

void TIndexFile::EndBuild() {
    if (!FBuilding) return;
    ScopeGuard Done([&] { CancelBuild(); });
    FBuilding = false;
    FBuildKeys.resize(FBuildKeyBytes);
    if (FBuildRecNos.empty()) return;
    const auto KeyLen = static_cast<std::size_t>(FKeyLen);
    const auto Count = FBuildRecNos.size();
    // Equal keys stay in the order they came, where inserting puts them.
    // The first eight bytes as a number settle most comparisons.
    struct TItem {
        UInt64 Head;
        Integer Index;
    };
    // Working space kept for the next build: fresh pages cost more than
    // the sort. Released when it grew past what a usual tag needs.
    static thread_local std::vector<TItem> Items, Work;
    static thread_local std::vector<Byte> Form;
    static thread_local std::vector<Integer> Order;
    static thread_local std::vector<UInt64> TailWords;
    ScopeGuard Release([&] {
        if (Items.capacity() * sizeof(TItem) * 2 + Form.capacity() + Order.capacity() * sizeof(Integer) +
                TailWords.capacity() * sizeof(UInt64) >
            KeptBuildBytes) {
            Items = {};
            Work = {};
            Form = {};
            Order = {};
            TailWords = {};
        }
    });
    Order.resize(Count);
    if (FKeyType != 'C' && FForm != ifSingle && KeyLen == 12) {
        // A number's form is thirteen bytes: its head and the five after it
        // are made straight from the key, as two words.
        Items.resize(Count);
        TailWords.resize(Count);
        const UInt64 Flip = FDescending ? ~UInt64(0) : 0;
        for (std::size_t I = 0; I < Count; ++I) {
            UInt64 Head, Tail;
            MdxSortWords(FBuildKeys.data() + I * KeyLen, Head, Tail);
            Items[I] = TItem{Head ^ Flip, static_cast<Integer>(I)};
            TailWords[I] = Tail ^ (Flip & 0xFFFFFFFFFFu);
        }
        RadixSort(Items, Work, [](const TItem& I) { return I.Head; });
        const auto TailOf = [&](const TItem& I) { return TailWords[static_cast<std::size_t>(I.Index)]; };
        SortRunsOfEqualHeads(Items, [&](const TItem& A, const TItem& B) { return TailOf(A) < TailOf(B); });
        std::size_t Kept = 0;
        for (std::size_t I = 0; I < Count; ++I) {
            if (FUniqueMode != 0 && Kept > 0 && Items[I].Head == Items[I - 1].Head &&
                TailOf(Items[I]) == TailOf(Items[I - 1]))
                continue;
            Order[Kept++] = Items[I].Index;
        }
        Order.resize(Kept);
    } else if (const Byte* Forms = nullptr; const std::size_t FormLen = SortForm(Form, Forms)) {
        Items.resize(Count);
        const std::size_t HeadLen = std::min<std::size_t>(FormLen, 8);
        for (std::size_t I = 0; I < Count; ++I) {
            const Byte* F = Forms + I * FormLen;
            Byte Lead[8] = {};
            std::memcpy(Lead, F, HeadLen);
            UInt64 Head;
            std::memcpy(&Head, Lead, 8);
            if constexpr (std::endian::native == std::endian::little) Head = __builtin_bswap64(Head);
            Items[I] = TItem{Head, static_cast<Integer>(I)};
        }
        const std::size_t TailLen = FormLen - HeadLen;
        const Byte* Tails = Forms + HeadLen;
        // By head, stably: equal heads stay in the order taken. Then each run
        // of equal heads by the rest of the form, stably again.
        RadixSort(Items, Work, [](const TItem& I) { return I.Head; });
        if (TailLen)
            SortRunsOfEqualHeads(Items, [&](const TItem& A, const TItem& B) {
                return std::memcmp(Tails + static_cast<std::size_t>(A.Index) * FormLen,
                                   Tails + static_cast<std::size_t>(B.Index) * FormLen, TailLen) < 0;
            });
        // A unique or distinct tag keeps the first of equal keys.
        std::size_t Kept = 0;
        for (std::size_t I = 0; I < Count; ++I) {
            const Integer Index = Items[I].Index;
            if (FUniqueMode != 0 && Kept > 0 && Items[I].Head == Items[I - 1].Head &&
                (!TailLen ||
                 std::memcmp(Tails + static_cast<std::size_t>(Index) * FormLen,
                             Tails + static_cast<std::size_t>(Items[I - 1].Index) * FormLen, TailLen) == 0))
                continue;
            Order[Kept++] = Index;
        }
        Order.resize(Kept);
    } else {
        const auto KeyOf = [&](Integer I) {
            return FBuildKeys.data() + static_cast<std::size_t>(I) * KeyLen;
        };
        for (std::size_t I = 0; I < Count; ++I)
            Order[I] = static_cast<Integer>(I);
        std::sort(Order.begin(), Order.end(), [&](Integer A, Integer B) {
            const Integer C = CompareKeys(KeyOf(A), KeyOf(B));
            return C != 0 ? C < 0 : A < B;
        });
        if (FUniqueMode != 0) {
            std::size_t Kept = 1;
            for (std::size_t I = 1; I < Order.size(); ++I)
                if (CompareKeys(KeyOf(Order[I]), KeyOf(Order[Kept - 1])) != 0) Order[Kept++] = Order[I];
            Order.resize(Kept);
        }
    }
    MarkChanging();
    LockHeader();
    ScopeGuard Unlock([&] { UnlockHeader(); });
    SetRootPage(WriteSortedTree(Order, RootPage()));
}

Integer TIndexFile::WriteSortedTree(const std::vector<Integer>& Order, Integer FirstPage) {
    const auto KeyLen = static_cast<std::size_t>(FKeyLen);
    const auto PageBytes = static_cast<std::size_t>(FPageBytes);
    // The pages of each level, from the leaves up.
    std::vector<Integer> LevelPages;
    for (Integer Items = static_cast<Integer>(Order.size());;) {
        // A repaired header allows at least three entries a page; two keep every level smaller.
        const Integer PerPage = std::max(FMaxEntries, 2);
        const Integer Pages = (Items + PerPage - 1) / PerPage;
        LevelPages.push_back(Pages);
        if (Pages == 1) break;
        Items = Pages;
    }
    Integer Total = 0;
    for (Integer Pages : LevelPages)
        Total += Pages;
    // The emptied tag's page is written here, not from memory.
    FPages.erase(FirstPage);
    FNewPages.erase(FirstPage);
    const Integer Run = Total > 1 ? AllocPageRun(Total - 1) : 0;
    const auto PageNoAt = [&](Integer I) { return I == 0 ? FirstPage : Run + (I - 1) * FUnitsPerPage; };

    std::unique_ptr<TIndexPage> Page(NewPageObject(0));
    // Pages go to the file in runs of up to BatchPages, each level's after the
    // level below; a small buffer used over again stays in the cache.
    constexpr Integer BatchPages = 64;
    std::vector<Byte> Batch(static_cast<std::size_t>(BatchPages) * PageBytes);
    Integer BatchFirst = 0, BatchCount = 0;
    const auto FlushBatch = [&] {
        if (BatchCount == 0) return;
        WriteBlock(Batch.data(), BatchCount * FPageBytes,
                   static_cast<Int64>(PageNoAt(BatchFirst)) * FBlockSize);
        BatchCount = 0;
    };
    // The level below: the largest key of each of its pages (an index into Keys), in order.
    std::vector<Integer> Largest;
    Integer First = 0, Below = 0; // where this level's and the lower level's pages start among all
    for (std::size_t L = 0; L < LevelPages.size(); ++L) {
        const bool Leaf = L == 0;
        const Integer Pages = LevelPages[L];
        const auto Items = static_cast<Integer>(Leaf ? Order.size() : Largest.size());
        std::vector<Integer> Above;
        Above.reserve(static_cast<std::size_t>(Pages));
        Integer Item = 0;
        for (Integer P = 0; P < Pages; ++P) {
            // Evenly spread: the first Items % Pages pages take one more.
            const Integer Here = Items / Pages + (P < Items % Pages ? 1 : 0);
            std::memset(Page->GetData(), 0, PageBytes);
            Integer Key = 0;
            for (Integer E = 0; E < Here; ++E, ++Item) {
                const auto At = static_cast<std::size_t>(Item);
                Key = Leaf ? Order[At] : Largest[At];
                Page->SetEntryAt(E, Leaf ? FBuildRecNos[static_cast<std::size_t>(Key)] : 0,
                                 Leaf ? 0 : PageNoAt(Below + Item));
                std::memcpy(Page->KeyAt(E), FBuildKeys.data() + static_cast<std::size_t>(Key) * KeyLen,
                            KeyLen);
            }
            // An inner page counts its entries without the pointer entry.
            Page->SetEntryCount(Leaf ? Here : Here - 1);
            Above.push_back(Key);
            // The first page lies apart from the run of the others.
            if (First + P == 0) {
                WriteBlock(Page->GetData(), FPageBytes, static_cast<Int64>(FirstPage) * FBlockSize);
                continue;
            }
            if (BatchCount == BatchPages) FlushBatch();
            if (BatchCount == 0) BatchFirst = First + P;
            std::memcpy(Batch.data() + static_cast<std::size_t>(BatchCount) * PageBytes, Page->GetData(),
                        PageBytes);
            ++BatchCount;
        }
        FlushBatch();
        Largest = std::move(Above);
        Below = First;
        First += Pages;
    }
    return PageNoAt(Total - 1);
}

void TIndexFile::TakeBuildKeys(Integer FirstRecNo, const Byte* Records, Integer Count, Integer RecordSize) {
    if (Count <= 0) return;
    const auto Size = static_cast<std::size_t>(std::max(RecordSize, 0));
    // Outside a build, or where a derived file may have changed how a record
    // goes in, each record goes through Insert.
    if (!FBuilding || !FOpened || typeid(*this) != typeid(TIndexFile)) {
        for (Integer I = 0; I < Count; ++I) {
            AnsiString Key;
            Insert(FirstRecNo + I, Records + static_cast<std::size_t>(I) * Size, Key);
        }
        return;
    }
    // Insert's own steps, once: while keys are only taken no violation arises.
    ForgetViolation();
    for (Integer I = 0; I < Count; ++I)
        TakeBuildKey(FirstRecNo + I, Records + static_cast<std::size_t>(I) * Size);
}
