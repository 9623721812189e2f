/*
 * Checks the pool that turns a method of an object into a plain window procedure.
 * MakeObjectInstance takes a free slot and returns its procedure, calls to that procedure reach
 * the bound method, and FreeObjectInstance gives the slot back. The pool has a fixed size and is
 * shared by the tests and their threads, so each test frees what it took. Most tests call the
 * procedure directly; the first one puts it on a real window.
 */
#include "platform/vcl/ObjectInstances.h"

#include "platform/rtl/Exceptions.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// A window's object: records what reaches it and answers WM_USER with its
// own value; other messages keep the Result they came with.
class TReceiver {
public:
    explicit TReceiver(LRESULT Answer) : FAnswer(Answer) {}
    void WndProc(TMessage& Message) {
        // Stored before Result is set, so Seen shows the message as it arrived.
        Seen.push_back(Message);
        if (Message.Msg == WM_USER) Message.Result = FAnswer;
    }
    // The method is bound to this object, which must therefore live until its instance is freed.
    TWndMethod Method() { return TWndMethod(this, &TReceiver::WndProc); }
    std::vector<TMessage> Seen;

private:
    LRESULT FAnswer;
};

LRESULT Call(WNDPROC Proc, UINT Msg = WM_USER, WPARAM WParam = 0, LPARAM LParam = 0) {
    return Proc(nullptr, Msg, WParam, LParam);
}

// A procedure that did not come from the pool.
LRESULT Foreign(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

} // namespace

TEST(ObjectInstances, AWindowWithTheInstanceAsItsProcedureAnswersWithTheMethodsResult) {
    TReceiver R(42);
    WNDPROC Proc = MakeObjectInstance(R.Method());
    HWND W = AllocateHWnd(nullptr);
    ASSERT_NE(nullptr, W);
    const LONG_PTR Previous = SetWindowLongPtr(W, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    EXPECT_EQ(42, SendMessageA(W, WM_USER, 7, -9));
    ASSERT_EQ(1u, R.Seen.size());
    EXPECT_EQ(UINT(WM_USER), R.Seen[0].Msg);
    EXPECT_EQ(WPARAM(7), R.Seen[0].WParam);
    EXPECT_EQ(LPARAM(-9), R.Seen[0].LParam);
    // The method did get this message, as the count of 2 below shows, but left Result at the 0 it
    // came with.
    EXPECT_EQ(0, SendMessageA(W, WM_USER + 1, 0, 0)) << "a message the method leaves alone answers 0";
    EXPECT_EQ(2u, R.Seen.size());
    // The window gets its old procedure back before it is destroyed, and the instance is freed
    // last, so no message of the window can go to a freed slot.
    SetWindowLongPtr(W, GWL_WNDPROC, Previous);
    DeallocateHWnd(W);
    FreeObjectInstance(Proc);
}

TEST(ObjectInstances, TwoObjectsGetTwoProceduresEachCallingItsOwnObject) {
    TReceiver A(1), B(2);
    WNDPROC ProcA = MakeObjectInstance(A.Method());
    WNDPROC ProcB = MakeObjectInstance(B.Method());
    EXPECT_NE(ProcA, ProcB);
    EXPECT_EQ(2, Call(ProcB));
    // Checked between the two calls: calling B's procedure must not have reached A.
    EXPECT_EQ(0u, A.Seen.size());
    EXPECT_EQ(1, Call(ProcA));
    EXPECT_EQ(1u, A.Seen.size());
    EXPECT_EQ(1u, B.Seen.size());
    FreeObjectInstance(ProcA);
    FreeObjectInstance(ProcB);
}

TEST(ObjectInstances, AFreedSlotIsTakenAgainAndItsOldMethodIsNeverCalled) {
    TReceiver Old(1), New(2);
    WNDPROC Proc = MakeObjectInstance(Old.Method());
    FreeObjectInstance(Proc);
    EXPECT_EQ(0, Call(Proc)) << "a freed procedure calls nothing";
    WNDPROC Again = MakeObjectInstance(New.Method());
    EXPECT_EQ(Proc, Again) << "the lowest free slot is taken";
    // The old pointer is the same procedure as the new one, so it now reaches New and no longer
    // Old.
    EXPECT_EQ(2, Call(Proc));
    EXPECT_TRUE(Old.Seen.empty());
    EXPECT_EQ(1u, New.Seen.size());
    FreeObjectInstance(Again);
}

TEST(ObjectInstances, TheFullPoolRaisesUntilOneIsFreed) {
    std::vector<WNDPROC> Procs;
    // Fills the pool to the last slot, which works only if it starts empty. The answers start at
    // 1, because 0 is what a freed slot gives.
    for (std::size_t I = 0; I < ObjectInstanceCapacity; ++I)
        Procs.push_back(MakeObjectInstance([I](TMessage& M) { M.Result = LRESULT(I) + 1; }));
    // The set drops duplicates, so equal sizes mean that no procedure was handed out twice.
    EXPECT_EQ(ObjectInstanceCapacity, std::set<WNDPROC>(Procs.begin(), Procs.end()).size());
    for (std::size_t I = 0; I < Procs.size(); ++I)
        EXPECT_EQ(LRESULT(I) + 1, Call(Procs[I])) << I;
    TReceiver R(7);
    try {
        MakeObjectInstance(R.Method());
        ADD_FAILURE() << "a make beyond the pool succeeded";
    } catch (const EOutOfResources& E) {
        EXPECT_EQ("Out of window procedure instances: all " + std::to_string(ObjectInstanceCapacity) +
                      " are in use",
                  E.GetMessage());
    }
    FreeObjectInstance(Procs[100]);
    // Slot 100 is the single free one, so it must be the one returned.
    WNDPROC Proc = MakeObjectInstance(R.Method());
    EXPECT_EQ(Procs[100], Proc);
    EXPECT_EQ(7, Call(Proc));
    // Procs[100] is the same pointer as Proc, so this loop frees the reused slot too.
    for (WNDPROC P : Procs)
        FreeObjectInstance(P);
    EXPECT_EQ(0, Call(Procs[5])) << "every slot is free again";
}

TEST(ObjectInstances, FreeingNullOrAForeignProcedureLeavesTheInstancesAlone) {
    TReceiver R(3);
    WNDPROC Proc = MakeObjectInstance(R.Method());
    FreeObjectInstance(nullptr);
    FreeObjectInstance(&Foreign);
    EXPECT_EQ(3, Call(Proc));
    TReceiver Other(4);
    WNDPROC Second = MakeObjectInstance(Other.Method());
    // Had one of the two frees released the slot of R, the second make would have taken it again.
    EXPECT_NE(Proc, Second) << "no slot was given back";
    FreeObjectInstance(Second);
    FreeObjectInstance(Proc);
}

// A method may give its own instance back while it runs (a window's last
// message does that).
TEST(ObjectInstances, AMethodMayFreeItsOwnInstance) {
    WNDPROC Proc = nullptr;
    int Calls = 0;
    // Proc is captured by reference, as it gets its value only after the method has been handed
    // over.
    Proc = MakeObjectInstance([&](TMessage& M) {
        ++Calls;
        FreeObjectInstance(Proc);
        // Runs after the free: the method has to stay alive until its call returns, and its result
        // must still reach the caller.
        M.Result = 5;
    });
    EXPECT_EQ(5, Call(Proc));
    EXPECT_EQ(0, Call(Proc));
    EXPECT_EQ(1, Calls);
}

// Threads taking and freeing slots at once never get one slot twice: each
// procedure keeps answering for the thread that made it.
TEST(ObjectInstances, ThreadsNeverShareASlot) {
    // Up to 8 * 16 = 128 slots are held at once, so the pool must have at least that many.
    constexpr int Threads = 8, Rounds = 300, Held = 16;
    std::latch Start(Threads);
    // Each thread counts in its own element, so no lock is needed; the counts are read after the
    // joins.
    std::vector<int> Wrong(Threads, 0);
    std::vector<std::thread> Workers;
    for (int T = 0; T < Threads; ++T)
        Workers.emplace_back([&, T] {
            Start.arrive_and_wait();
            for (int Round = 0; Round < Rounds; ++Round) {
                std::vector<WNDPROC> Mine;
                for (int H = 0; H < Held; ++H)
                    Mine.push_back(MakeObjectInstance([T](TMessage& M) { M.Result = T + 1; }));
                // Called only after all 16 are taken. If another thread had been given one of
                // these slots, it would answer with that thread's number.
                for (WNDPROC P : Mine)
                    if (Call(P) != T + 1) ++Wrong[T];
                for (WNDPROC P : Mine)
                    FreeObjectInstance(P);
            }
        });
    for (std::thread& W : Workers)
        W.join();
    for (int T = 0; T < Threads; ++T)
        EXPECT_EQ(0, Wrong[T]) << "thread " << T;
}
