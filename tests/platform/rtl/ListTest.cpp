/*
 * Exercises the pointer list, the related lists that own objects or watch components, and the
 * locked list. Many items are addresses inside V, whose values equal their indexes, so Dump can
 * show a list as a string of digits. Changes are followed through that string, through the log a
 * Notify override writes, and through the Freed count for lists that may own their objects. Freed
 * is shared, so the test that reads it sets it to 0 before each round.
 */
#include "platform/rtl/List.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

int V[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
Pointer P(int I) {
    return &V[I];
}
int At(const TList& L, int I) {
    return *static_cast<int*>(L.Get(I));
}

std::string Dump(const TList& L) {
    std::string S;
    for (Integer I = 0; I < L.GetCount(); ++I)
        S += L.Get(I) ? char('0' + At(L, I)) : '-';
    return S;
}

// Records every notification as "+n", "-n" (deleted) or "^n" (extracted).
class TLoggingList : public TList {
    K_CLASS(TLoggingList, TList)
public:
    std::string Log;
    // Clearing here, while the object is still a TLoggingList, lets its own Notify see the last
    // items; inside the base destructor a virtual call would no longer reach it.
    ~TLoggingList() override { Clear(); }

protected:
    void Notify(Pointer Ptr, TListNotification Action) override {
        Log += Action == lnAdded ? '+' : Action == lnDeleted ? '-' : '^';
        // Ptr is read without a null check, which works because nil entries are not announced.
        Log += char('0' + *static_cast<int*>(Ptr));
        TList::Notify(Ptr, Action);
    }
};

int CompareInts(Pointer A, Pointer B) {
    return *static_cast<int*>(A) - *static_cast<int*>(B);
}

int Freed = 0;
class TCounted : public TObject {
    K_CLASS(TCounted, TObject)
public:
    ~TCounted() override { ++Freed; }
};
class TCountedChild : public TCounted {
    K_CLASS(TCountedChild, TCounted)
};

void ExpectListError(const std::function<void()>& Fn, const char* Message) {
    try {
        Fn();
        ADD_FAILURE() << "no error, wanted " << Message;
    } catch (const EListError& E) {
        EXPECT_STREQ(E.what(), Message);
    }
}

} // namespace

TEST(ListTest, AddInsertDeleteMoveExchange) {
    TList L;
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(L.Add(P(I)), I);
    EXPECT_EQ(Dump(L), "01234");
    L.Insert(0, P(9));
    L.Insert(6, P(8));
    EXPECT_EQ(Dump(L), "9012348");
    L.Delete(0);
    EXPECT_EQ(Dump(L), "012348");
    // The target index counts after the item is taken out: without the 0 the list is 12348, and
    // index 5 is its end.
    L.Move(0, 5);
    EXPECT_EQ(Dump(L), "123480");
    L.Move(4, 1);
    EXPECT_EQ(Dump(L), "182340");
    L.Exchange(0, 5);
    EXPECT_EQ(Dump(L), "082341");
    EXPECT_EQ(L.IndexOf(P(3)), 3);
    EXPECT_EQ(L.IndexOf(P(7)), -1);
    EXPECT_EQ(L.Remove(P(8)), 1);
    EXPECT_EQ(L.Remove(P(8)), -1);
    EXPECT_EQ(Dump(L), "02341");
    EXPECT_EQ(L.First(), P(0));
    EXPECT_EQ(L.Last(), P(1));
    L.Put(0, P(5));
    EXPECT_EQ(Dump(L), "52341");
}

TEST(ListTest, ErrorsCarryTheirMessageTexts) {
    TList L;
    L.Add(P(1));
    L.Add(P(2));
    struct Case {
        const char* Name;
        std::function<void()> Fn;
        const char* Message;
    };
    // With two items, 0 and 1 are valid for access and 2 still for Insert, which is why that case
    // uses 3.
    const std::vector<Case> Cases = {
        {"get", [&] { L.Get(2); }, "List index out of bounds (2)"},
        {"negative get", [&] { L.Get(-1); }, "List index out of bounds (-1)"},
        {"delete", [&] { L.Delete(5); }, "List index out of bounds (5)"},
        {"insert past end", [&] { L.Insert(3, P(0)); }, "List index out of bounds (3)"},
        {"move target", [&] { L.Move(0, 2); }, "List index out of bounds (2)"},
        {"move source", [&] { L.Move(7, 1); }, "List index out of bounds (7)"},
        {"exchange", [&] { L.Exchange(0, 9); }, "List index out of bounds (9)"},
        {"put", [&] { L.Put(2, P(0)); }, "List index out of bounds (2)"},
        {"capacity below count", [&] { L.SetCapacity(1); }, "List capacity out of bounds (1)"},
        {"negative count", [&] { L.SetCount(-3); }, "List count out of bounds (-3)"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        ExpectListError(C.Fn, C.Message);
    }
    EXPECT_EQ(Dump(L), "12"); // nothing changed by the failed calls
    TList Empty;
    ExpectListError([&] { Empty.First(); }, "List index out of bounds (0)");
    ExpectListError([&] { Empty.Last(); }, "List index out of bounds (-1)");
}

TEST(ListTest, NotifyTellsOfEveryEntryAndExit) {
    TLoggingList L;
    L.Add(P(1));
    L.Add(nullptr); // nil entries are not announced
    L.Insert(0, P(2));
    L.Add(P(3));
    EXPECT_EQ(L.Log, "+1+2+3");
    L.Log.clear();
    EXPECT_EQ(L.Extract(P(1)), P(1));
    EXPECT_EQ(L.Extract(P(7)), nullptr);
    L.Delete(0);
    // The list is nil, 3 by now, so Put replaces the 3 and announces it as deleted before adding
    // the 4.
    L.Put(1, P(4));
    EXPECT_EQ(L.Log, "^1-2-3+4");
    L.Log.clear();
    L.Move(0, 1); // moves announce nothing
    L.Exchange(0, 1);
    EXPECT_EQ(L.Log, "");
    L.Add(P(5));
    // Clear announces from the end: nil, 4, 5 is logged as -5-4.
    L.Clear();
    EXPECT_EQ(L.Log, "+5-5-4");
    EXPECT_EQ(L.GetCount(), 0);
    EXPECT_EQ(L.GetCapacity(), 0);
}

TEST(ListTest, CountCapacityAndPack) {
    TList L;
    L.SetCapacity(10);
    EXPECT_EQ(L.GetCapacity(), 10);
    L.SetCount(3); // filled with nil
    EXPECT_EQ(Dump(L), "---");
    L.Put(1, P(6));
    L.Add(P(7));
    L.Pack();
    EXPECT_EQ(Dump(L), "67");
    L.SetCount(1);
    EXPECT_EQ(Dump(L), "6");
    for (int I = 0; I < 100; ++I)
        L.Add(P(I % 10));
    EXPECT_GE(L.GetCapacity(), L.GetCount());
}

TEST(ListTest, SortOrdersAndKeepsEqualItemsInPlace) {
    TList L;
    int Items[] = {5, 3, 9, 3, 0, 7, 3};
    for (int& I : Items)
        L.Add(&I);
    L.Sort(CompareInts);
    std::vector<int> Got;
    for (Integer I = 0; I < L.GetCount(); ++I)
        Got.push_back(*static_cast<int*>(L.Get(I)));
    EXPECT_EQ(Got, (std::vector<int>{0, 3, 3, 3, 5, 7, 9}));
    // The three 3s keep their order.
    EXPECT_EQ(L.Get(1), &Items[1]);
    EXPECT_EQ(L.Get(2), &Items[3]);
    EXPECT_EQ(L.Get(3), &Items[6]);
    // A compare that answers nonsense still leaves every item in the list.
    L.Sort([](Pointer, Pointer) { return 1; });
    // No order can be expected after such a compare, so the test asks just for count and presence.
    EXPECT_EQ(L.GetCount(), 7);
    for (int& I : Items)
        EXPECT_GE(L.IndexOf(&I), 0);
}

TEST(ListTest, ObjectListFreesWhatItOwns) {
    Freed = 0;
    {
        TObjectList L;
        EXPECT_TRUE(L.GetOwnsObjects());
        auto* A = new TCounted;
        auto* B = new TCountedChild;
        auto* C = new TCounted;
        L.Add(A);
        L.Add(B);
        L.Add(C);
        EXPECT_EQ(L.FindInstanceOf(TCountedChild::ClassRef()), 1);
        // From index 1 on, the non-exact search accepts the child class at 1, while the exact one
        // skips it and finds C at 2.
        EXPECT_EQ(L.FindInstanceOf(TCounted::ClassRef(), false, 1), 1);
        EXPECT_EQ(L.FindInstanceOf(TCounted::ClassRef(), true, 1), 2);
        L.Delete(0);
        EXPECT_EQ(Freed, 1);
        EXPECT_EQ(L.Extract(C), C); // taken out, not freed
        EXPECT_EQ(Freed, 1);
        delete C;
        EXPECT_EQ(Freed, 2);
        // B and this new object remain when the list ends, taking Freed from 2 to 4.
        L.Add(new TCounted);
    }
    EXPECT_EQ(Freed, 4); // the rest went with the list
    Freed = 0;
    // A stack object must not be freed by a list, so a release by Remove or by the list's
    // destructor would show in Freed.
    TCounted Kept;
    {
        TObjectList L(false);
        L.Add(&Kept);
        L.Remove(&Kept);
        L.Add(&Kept);
    }
    EXPECT_EQ(Freed, 0);
}

TEST(ListTest, ComponentListForgetsComponentsFreedElsewhere) {
    TComponentList L(false);
    auto* A = new TComponent(nullptr);
    auto* B = new TComponent(nullptr);
    L.Add(A);
    L.Add(B);
    A->Free();
    ASSERT_EQ(L.GetCount(), 1);
    EXPECT_EQ(L.GetItem(0), B);
    L.Remove(B);
    B->Free(); // no longer listed: nothing to drop, nothing to crash on
    EXPECT_EQ(L.GetCount(), 0);
    {
        TComponentList Owning; // owns by default: frees what it still holds
        Owning.Add(new TComponent(nullptr));
        auto* C = new TComponent(nullptr);
        Owning.Add(C);
        // The list drops C as it is freed, so its own destructor deletes just the other component.
        C->Free();
        EXPECT_EQ(Owning.GetCount(), 1);
    }
}

TEST(ListTest, ThreadListGuardsDuplicatesAndLocks) {
    TThreadList T;
    T.Add(P(1));
    T.Add(P(1)); // dupIgnore by default
    // LockList returns the inner list with the lock held; each call is paired with UnlockList, or
    // other threads would wait for good.
    EXPECT_EQ(T.LockList()->GetCount(), 1);
    T.UnlockList();
    T.SetDuplicates(dupAccept);
    T.Add(P(1));
    EXPECT_EQ(T.LockList()->GetCount(), 2);
    T.UnlockList();
    T.SetDuplicates(dupError);
    try {
        T.Add(P(1));
        ADD_FAILURE() << "no error";
    } catch (const EListError& E) {
        // Searching with rfind from position 0 can match at the front only, which makes this a
        // starts-with test.
        EXPECT_EQ(std::string(E.what()).rfind("List does not allow duplicates ($0", 0), 0u) << E.what();
    }
    // The lock is re-entrant on one thread.
    TList* L = T.LockList();
    T.Add(P(2));
    EXPECT_EQ(L->GetCount(), 3);
    T.UnlockList();
    T.Remove(P(1));
    T.Clear();
    EXPECT_EQ(T.LockList()->GetCount(), 0);
    T.UnlockList();

    // Several threads adding at once lose nothing.
    T.SetDuplicates(dupAccept);
    // The workers add just ten different pointers, so reaching 4000 entries needs dupAccept as
    // well as the lock.
    std::vector<std::thread> Workers;
    for (int W = 0; W < 4; ++W)
        Workers.emplace_back([&] {
            for (int I = 0; I < 1000; ++I)
                T.Add(P(I % 10));
        });
    for (auto& W : Workers)
        W.join();
    EXPECT_EQ(T.LockList()->GetCount(), 4000);
    T.UnlockList();
}
