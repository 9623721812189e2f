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

// Len bytes of a key from Source to Dest: a usual length of 8 to 16 bytes as
// two eight-byte moves (overlapping as the length asks), without a call.
inline void CopyKey(Byte* Dest, const Byte* Source, std::size_t Len) {
    if (Len < 8 || Len > 16) {
        std::memcpy(Dest, Source, Len);
        return;
    }
    UInt64 Lead, Last;
    std::memcpy(&Lead, Source, 8);
    std::memcpy(&Last, Source + Len - 8, 8);
    std::memcpy(Dest, &Lead, 8);
    std::memcpy(Dest + Len - 8, &Last, 8);
}

// Sorts [First, Last) stably; a short run by insertion, which asks for no
// buffer (most runs of equal heads are a few items).
template <class It, class Before> void StableSortRun(It First, It Last, Before&& Less) {
    if (Last - First > 16) {
        std::stable_sort(First, Last, Less);
        return;
    }
    for (It I = First + 1; I < Last; ++I) {
        auto Item = *I;
        It J = I;
        for (; J != First && Less(Item, *(J - 1)); --J)
            *J = *(J - 1);
        *J = Item;
    }
}

// Items already ordered by what Same compares: each run of items Same
// finds alike ordered by Less, stably.
template <class TItems, class Alike, class Before>
void SortRunsOfAlike(TItems& Items, Alike&& Same, Before&& Less) {
    const std::size_t Count = Items.size();
    for (std::size_t Run = 0; Run < Count;) {
        std::size_t End = Run + 1;
        while (End < Count && Same(Items[End], Items[Run]))
            ++End;
        if (End - Run > 1)
            StableSortRun(Items.begin() + static_cast<std::ptrdiff_t>(Run),
                          Items.begin() + static_cast<std::ptrdiff_t>(End), Less);
        Run = End;
    }
}

// Items already ordered by head, stably: each run of equal heads ordered by
// what follows the head, stably again.
template <class TItems, class Before> void SortRunsOfEqualHeads(TItems& Items, Before&& Less) {
    SortRunsOfAlike(Items, [](const auto& A, const auto& B) { return A.Head == B.Head; }, Less);
}

// A character key's first eight weights as a big-endian word (the order of
// the words is the order of the weights), and its place in the keys taken;
// its next eight, as a word too, kept apart by that place.
struct TTextItem {
    UInt64 Head;
    Integer Index;
};
thread_local std::vector<TTextItem> TextItems, TextWork;
thread_local std::vector<UInt64> TextNext;

// A stretch of bits of two words taken as one 128-bit number: From counts
// from its top bit, Len bits long (1 to 64), within one word.
struct TBitStretch {
    int From, Len;
};
constexpr int MaxBitStretches = 12;

// The stretches of set bits of High and Low (as one number, from the top)
// into Out; answers how many, or 0 where there are none or more than
// MaxBitStretches.
int BitStretchesOf(UInt64 High, UInt64 Low, TBitStretch* Out) {
    int Count = 0;
    for (int W = 0; W < 2; ++W) {
        UInt64 Bits = W == 0 ? High : Low;
        int At = 0;
        while (Bits) {
            const int Skip = std::countl_zero(Bits);
            Bits <<= Skip;
            At += Skip;
            const int Len = std::countl_one(Bits);
            if (Count == MaxBitStretches) return 0;
            Out[Count++] = TBitStretch{W * 64 + At, Len};
            Bits = Len == 64 ? 0 : Bits << Len;
            At += Len;
        }
    }
    return Count;
}

// Whether a weight table leaves every byte as it is (the byte order).
bool KeepsEveryByte(const Byte* Weights) {
    for (int B = 0; B < 256; ++B)
        if (Weights[B] != B) return false;
    return true;
}

inline UInt64 BigEndianWord(const Byte* P) {
    UInt64 W;
    std::memcpy(&W, P, 8);
    if constexpr (std::endian::native == std::endian::little) W = __builtin_bswap64(W);
    return W;
}

// Up to eight bytes of Key (Len of them, 1 to 8), each through Weights, as
// the leading bytes of a big-endian word.
inline UInt64 WeighedWord(const Byte* Key, std::size_t Len, const Byte* Weights) {
    UInt64 W = 0;
    for (std::size_t I = 0; I < Len; ++I)
        W = W << 8 | Weights[Key[I]];
    return W << (8 * (8 - Len));
}

// A character key's first sixteen weights (Weights null: its bytes) as
// two big-endian words, zeros past its end.
[[gnu::always_inline]] inline void TextKeyWords(const Byte* K, std::size_t KeyLen, const Byte* Weights, UInt64& Head,
                                                UInt64& Second) {
    const std::size_t HeadLen = std::min<std::size_t>(KeyLen, 8);
    const std::size_t NextLen = std::min<std::size_t>(KeyLen, 16) - HeadLen;
    Second = 0;
    if (Weights) {
        Head = WeighedWord(K, HeadLen, Weights);
        if (NextLen) Second = WeighedWord(K + 8, NextLen, Weights);
    } else if (KeyLen >= 16) {
        Head = BigEndianWord(K);
        Second = BigEndianWord(K + 8);
    } else if (KeyLen > 8) {
        // The last eight bytes, less those the head already has.
        Head = BigEndianWord(K);
        Second = BigEndianWord(K + KeyLen - 8) << (8 * (16 - KeyLen));
    } else {
        Byte Lead[8] = {};
        std::memcpy(Lead, K, KeyLen);
        Head = BigEndianWord(Lead);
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
    FBuildRecNos.clear();
    const auto Records = static_cast<std::size_t>(std::max(Expected, 0));
    // Room for the keys expected laid out once, rather than a key at a time;
    // what an earlier build left there is written over, not cleared first.
    const std::size_t Room = Records * static_cast<std::size_t>(std::max(FKeyLen, 0));
    if (FBuildKeys.size() < Room) FBuildKeys.resize(Room);
    FBuildKeyBytes = 0;
    FBuildRecNos.reserve(Records);
    FBuildText = NumberTextOf();
    FBuildField = TextFieldOf();
}

void TIndexFile::CancelBuild() {
    FBuilding = false;
    FBuildText = {};
    FBuildField = {};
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
    // The tag stays selected throughout a build: its text field, or its
    // number field, found once, is where every key comes from (but those of
    // texts no plain number).
    if (FBuildField.Copied >= 0) {
        const auto Copied = static_cast<std::size_t>(FBuildField.Copied);
        CopyKey(Dest, Buffer + FBuildField.Offset, Copied);
        if (Copied < KeyLen) std::memset(Dest + Copied, ' ', KeyLen - Copied);
    } else if (FBuildText.Width < 0 ||
               !MdxKeyFromFieldText(Buffer + FBuildText.Offset, FBuildText.Size, FBuildText.Width, Dest))
        EvaluateKeyInto(Buffer, Dest);
    FBuildRecNos.push_back(RecNo);
}

std::size_t TIndexFile::SortForm(std::vector<Byte>& Form, const Byte*& Forms) {
    const auto KeyLen = static_cast<std::size_t>(FKeyLen);
    const std::size_t Count = FBuildRecNos.size();
    std::size_t FormLen = 0;
    if (FForm != ifSingle) {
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
    if (FKeyType == 'C') {
        SortTextKeys(Order);
    } else if (FForm != ifSingle && KeyLen == 12) {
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

void TIndexFile::SortTextKeys(std::vector<Integer>& Order) {
    const auto KeyLen = static_cast<std::size_t>(FKeyLen);
    const std::size_t Count = FBuildRecNos.size();
    const Byte* Keys = FBuildKeys.data();
    // A collation compares the characters' weights, one by one; descending
    // turns every weight around.
    const Byte* Weights = FCollation ? FCollation->Weights : nullptr;
    if (Weights && KeepsEveryByte(Weights)) Weights = nullptr;
    const UInt64 Flip = FDescending ? ~UInt64(0) : 0;
    std::vector<TTextItem>& Items = TextItems;
    std::vector<UInt64>& Next = TextNext;
    ScopeGuard Release([&] {
        if ((TextItems.capacity() + TextWork.capacity()) * sizeof(TTextItem) +
                TextNext.capacity() * sizeof(UInt64) >
            KeptBuildBytes) {
            TextItems = {};
            TextWork = {};
            TextNext = {};
        }
    });
    // A key's first sixteen weights as two words, made again where needed
    // rather than kept.
    const auto WordsOf = [&](std::size_t I, UInt64& Head, UInt64& Second) __attribute__((always_inline)) {
        TextKeyWords(Keys + I * KeyLen, KeyLen, Weights, Head, Second);
        Head ^= Flip;
        Second ^= Flip;
    };
    UInt64 HeadVaries = 0, NextVaries = 0; // bits in which some key differs from the first
    if (Count) {
        UInt64 FirstHead, FirstNext;
        WordsOf(0, FirstHead, FirstNext);
        for (std::size_t I = 1; I < Count; ++I) {
            UInt64 Head, Second;
            WordsOf(I, Head, Second);
            HeadVaries |= Head ^ FirstHead;
            NextVaries |= Second ^ FirstNext;
        }
    }
    // Bits in which no key differs from the first decide nothing. Where the
    // bits that differ lie in a few stretches, each key keeps only those,
    // packed in order from the top of its words: order and equality stay,
    // the radix sort has fewer bits to pass over, and often the head alone
    // settles every key. Otherwise the words just move past the leading bits
    // all keys share.
    TBitStretch Stretches[MaxBitStretches];
    const int Stretched = BitStretchesOf(HeadVaries, NextVaries, Stretches);
    int PackedBits = 0, Lands[MaxBitStretches];
    UInt64 Masks[MaxBitStretches];
    for (int S = 0; S < Stretched; ++S) {
        // Where each stretch lands, counted from the top of the packed key;
        // the stretch is taken to the top of its word, then moved there.
        Lands[S] = PackedBits;
        PackedBits += Stretches[S].Len;
        Masks[S] = ~UInt64(0) << (64 - Stretches[S].Len);
    }
    const int Shared = HeadVaries ? std::countl_zero(HeadVaries) : 64 + std::countl_zero(NextVaries);
    if (Stretched > 0)
        NextVaries = PackedBits > 64 ? ~UInt64(0) : 0;
    else if (NextVaries && Shared > 0)
        NextVaries = Shared < 64 ? NextVaries << Shared : 0;
    // The next words are kept only where they still differ.
    const bool KeepNext = NextVaries != 0;
    Items.resize(Count);
    Next.resize(KeepNext ? Count : 0);
    const auto Fill = [&](auto&& Reshape) {
        for (std::size_t I = 0; I < Count; ++I) {
            UInt64 Head, Second;
            WordsOf(I, Head, Second);
            Reshape(Head, Second);
            Items[I] = TTextItem{Head, static_cast<Integer>(I)};
            if (KeepNext) Next[I] = Second;
        }
    };
    if (Stretched > 0 && PackedBits <= 64) {
        Fill([&](UInt64& Head, UInt64& Second) {
            UInt64 Packed = 0;
            for (int S = 0; S < Stretched; ++S) {
                const TBitStretch& B = Stretches[S];
                Packed |= (((B.From < 64 ? Head : Second) << (B.From & 63)) & Masks[S]) >> Lands[S];
            }
            Head = Packed;
            Second = 0;
        });
    } else if (Stretched > 0) {
        Fill([&](UInt64& Head, UInt64& Second) {
            UInt64 High = 0, Low = 0;
            for (int S = 0; S < Stretched; ++S) {
                const TBitStretch& B = Stretches[S];
                const UInt64 Bits = ((B.From < 64 ? Head : Second) << (B.From & 63)) & Masks[S];
                // One that lands across the two words gives each its part.
                const int To = Lands[S];
                if (To < 64) {
                    High |= Bits >> To;
                    if (To + B.Len > 64) Low |= Bits << (64 - To);
                } else {
                    Low |= Bits >> (To - 64);
                }
            }
            Head = High;
            Second = Low;
        });
    } else if (Shared > 0 && Shared < 64) {
        Fill([&](UInt64& Head, UInt64& Second) {
            Head = Head << Shared | Second >> (64 - Shared);
            Second <<= Shared;
        });
    } else if (Shared >= 64 && Shared < 128) {
        Fill([&](UInt64& Head, UInt64& Second) {
            Head = Second << (Shared - 64);
            Second = 0;
        });
    } else {
        Fill([](UInt64&, UInt64&) {});
    }
    // By head, stably: equal heads stay in the order taken; then each run of
    // equal heads by the next word, stably again.
    RadixSort(Items, TextWork, [](const TTextItem& I) { return I.Head; });
    const auto NextOf = [&](const TTextItem& I) { return KeepNext ? Next[static_cast<std::size_t>(I.Index)] : 0; };
    if (NextVaries)
        SortRunsOfEqualHeads(Items, [&](const TTextItem& A, const TTextItem& B) { return NextOf(A) < NextOf(B); });
    // Weights past the sixteenth are compared only between keys whose first
    // sixteen agree.
    const std::size_t RestLen = KeyLen > 16 ? KeyLen - 16 : 0;
    const auto RestOrder = [&](const TTextItem& A, const TTextItem& B) {
        const Byte* KA = Keys + static_cast<std::size_t>(A.Index) * KeyLen + 16;
        const Byte* KB = Keys + static_cast<std::size_t>(B.Index) * KeyLen + 16;
        if (!Weights) {
            const int R = std::memcmp(KA, KB, RestLen);
            return FDescending ? -R : R;
        }
        for (std::size_t I = 0; I < RestLen; ++I)
            if (Weights[KA[I]] != Weights[KB[I]])
                return (Weights[KA[I]] < Weights[KB[I]]) != FDescending ? -1 : 1;
        return 0;
    };
    const auto SameWords = [&](const TTextItem& A, const TTextItem& B) {
        return A.Head == B.Head && NextOf(A) == NextOf(B);
    };
    if (RestLen)
        SortRunsOfAlike(Items, SameWords, [&](const TTextItem& A, const TTextItem& B) { return RestOrder(A, B) < 0; });
    // A unique or distinct tag keeps the first of equal keys.
    if (FUniqueMode == 0) {
        for (std::size_t I = 0; I < Count; ++I)
            Order[I] = Items[I].Index;
        return;
    }
    std::size_t Kept = 0;
    for (std::size_t I = 0; I < Count; ++I) {
        if (Kept > 0 && SameWords(Items[I], Items[I - 1]) && (!RestLen || RestOrder(Items[I], Items[I - 1]) == 0))
            continue;
        Order[Kept++] = Items[I].Index;
    }
    Order.resize(Kept);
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

    // Entries are written in place, as a page's own SetEntryAt and KeyAt lay
    // them out: the lower page first, a leaf's record just before the key.
    {
        std::unique_ptr<TIndexPage> Page(NewPageObject(0));
        KELDRO_ASSERT(Page->EntryAt(1) == Page->GetData() + FPageHeader + FEntryLen &&
                      Page->KeyAt(1) == Page->EntryAt(1) + FEntryHeader);
    }
    // Pages are made where they go to the file from: in runs of up to
    // BatchPages, each level's after the level below (a small buffer used
    // over again stays in the cache), the first page apart. Slack past each
    // buffer as a page object has.
    constexpr Integer BatchPages = 64;
    const std::size_t Slack = static_cast<std::size_t>(FEntryLen) + 16;
    std::vector<Byte> Batch(static_cast<std::size_t>(BatchPages) * PageBytes + Slack);
    std::vector<Byte> FirstPageBytes(PageBytes + Slack);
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
            const bool FirstOfAll = First + P == 0;
            if (!FirstOfAll) {
                if (BatchCount == BatchPages) FlushBatch();
                if (BatchCount == 0) BatchFirst = First + P;
            }
            Byte* const Data = FirstOfAll ? FirstPageBytes.data()
                                          : Batch.data() + static_cast<std::size_t>(BatchCount) * PageBytes;
            std::memset(Data, 0, PageBytes);
            Byte* Entry = Data + FPageHeader;
            Integer Key = 0;
            for (Integer E = 0; E < Here; ++E, ++Item, Entry += FEntryLen) {
                const auto At = static_cast<std::size_t>(Item);
                // The keys lie in the order taken: ask for one a few entries ahead.
                if (Leaf && At + 8 < Order.size())
                    __builtin_prefetch(FBuildKeys.data() + static_cast<std::size_t>(Order[At + 8]) * KeyLen);
                Key = Leaf ? Order[At] : Largest[At];
                if (Leaf)
                    PutDWordLE(Entry + FEntryHeader - 4, static_cast<Cardinal>(FBuildRecNos[static_cast<std::size_t>(Key)]));
                else
                    PutDWordLE(Entry, static_cast<Cardinal>(PageNoAt(Below + Item)));
                CopyKey(Entry + FEntryHeader, FBuildKeys.data() + static_cast<std::size_t>(Key) * KeyLen, KeyLen);
            }
            // An inner page counts its entries without the pointer entry
            // (as SetEntryCount writes it).
            PutDWordLE(Data, static_cast<Cardinal>(Leaf ? Here : Here - 1));
            Above.push_back(Key);
            if (FirstOfAll)
                WriteBlock(Data, FPageBytes, static_cast<Int64>(FirstPage) * FBlockSize);
            else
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
