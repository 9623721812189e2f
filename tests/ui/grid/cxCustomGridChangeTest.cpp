// The grid's change queue: what survives a locked burst, in what order.
#include "GridTestSupport.h"

#include "ui/data/cxDataRelations.h"

namespace {

// Changes that log their run instead of doing it; their class identity is
// their parent's, so merging and covering see the real kinds.
int LiveChanges = 0;

// LiveChanges goes up in the constructor and down in the destructor, so zero after a test step
// proves that the queue freed every logged change, whether it ran or was dropped.
template <class Base> class TLogged : public Base {
public:
    template <class... A> TLogged(std::string AName, A... Args) : Base(Args...), FName(std::move(AName)) {
        ++LiveChanges;
    }
    ~TLogged() override { --LiveChanges; }
    void Execute() override {
        // Logged before the throw, so a failing change still shows up in the log.
        GridLog().push_back(FName);
        // The name "raise" makes the change fail on purpose.
        if (FName == "raise") throw Exception("change failed");
    }

private:
    std::string FName;
};

// Logs itself as "data" and is not counted in LiveChanges.
class TDataChange : public TcxGridDataChange {
public:
    explicit TDataChange(TcxCustomGridView* V) : TcxGridDataChange(V) {}
    void Execute() override { GridLog().push_back("data"); }
};

using Layout = TLogged<TcxGridLayoutChange>;
using Size = TLogged<TcxGridSizeChange>;
using Repaint = TLogged<TcxGridViewChange>;

// One grid with one view V; the log is shared, so it is read through Ran and cleared where a test
// starts a new burst.
class TGridChangeTest : public TGridTest {
protected:
    void SetUp() override {
        TGridTest::SetUp();
        LiveChanges = 0;
        V = ViewOf(AddLevel("ViewV"));
        // Cleared last, so that entries made while setting up do not count as the test's own.
        GridLog().clear();
    }
    std::vector<std::string> Ran() { return GridLog(); }
    TTestGridView* V = nullptr;
};

// Each case queues its changes under a lock and compares what runs at the unlock with what should
// survive.
TEST_F(TGridChangeTest, LockedBurstsKeepWhatIsNeededInRequestOrder) {
    // A detail D of a master M, for the covering rule.
    auto* M = cxCreateGridComponent<TTestGridView>(Form);
    auto* D = cxCreateGridComponent<TTestGridView>(Form);
    TcxCustomDataRelation* Relation = M->GetDataController()->GetRelations()->Add(nullptr);
    // The detail hangs on record 0, so that record has to exist first.
    M->GetDataController()->SetRecordCount(1);
    D->GetDataController()->SetMasterRelation(Relation, 0);
    // The covering cases mean nothing unless D really counts as a detail of M.
    ASSERT_TRUE(D->HasAsMaster(M));

    struct Case {
        const char* Name;
        // A function and not a ready list, because the queue takes over the changes and frees
        // them; they are built only when their case runs.
        std::function<std::vector<TcxCustomGridChange*>()> Make;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> Cases = {
        {"layouts then a whole-grid size",
         [&] {
             // A size change without a view stands for the whole grid, so it makes both earlier
             // layouts needless.
             return std::vector<TcxCustomGridChange*>{new Layout("layout1", V), new Layout("layout2", V),
                                                      new Size("size", nullptr, false, false)};
         },
         {"size"}},
        {"detail then master",
         [&] {
             // Laying out the master includes its detail, so the earlier detail request is
             // dropped.
             return std::vector<TcxCustomGridChange*>{new Layout("detail", D), new Layout("master", M)};
         },
         {"master"}},
        {"master then detail",
         [&] {
             // The same pair the other way round: a detail requested after its master is kept.
             return std::vector<TcxCustomGridChange*>{new Layout("master", M), new Layout("detail", D)};
         },
         {"master", "detail"}},
        {"sizes differing in PreserveMasterCache",
         [&] {
             // The third argument is PreserveMasterCache. A difference there does not keep the two
             // apart, and the first one stays.
             return std::vector<TcxCustomGridChange*>{new Size("first", V, false, true),
                                                      new Size("second", V, false, false)};
         },
         {"first"}},
        {"sizes differing in LayoutViewAlone",
         [&] {
             // The second argument is LayoutViewAlone; requests that differ in it both run.
             return std::vector<TcxCustomGridChange*>{new Size("first", V, false, false),
                                                      new Size("second", V, true, false)};
         },
         {"first", "second"}},
        {"two repaint rectangles",
         [&] {
             // Different rectangles of one view are not merged into one.
             return std::vector<TcxCustomGridChange*>{new Repaint("rect1", V, TRect{0, 0, 5, 5}),
                                                      new Repaint("rect2", V, TRect{5, 5, 9, 9})};
         },
         {"rect1", "rect2"}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        GridLog().clear();
        Grid->BeginUpdate();
        for (TcxCustomGridChange* Change : C.Make()) Grid->AddChange(Change);
        // Nothing may run before the lock ends.
        EXPECT_TRUE(Ran().empty());
        Grid->EndUpdate();
        EXPECT_EQ(Ran(), C.Expected);
        // Also covers the changes that were merged away and never ran.
        EXPECT_EQ(LiveChanges, 0);
    }
    // The survivor of two sizes keeps its own field values.
    Grid->BeginUpdate();
    // The first has PreserveMasterCache on and the second has it off, so the value read below
    // shows whose fields were kept.
    auto* First = new Size("first", V, false, true);
    Grid->AddChange(First);
    Grid->AddChange(new Size("second", V, false, false));
    // Read while still locked, as the change is run and freed at the unlock.
    EXPECT_TRUE(static_cast<TcxGridSizeChange*>(Grid->GetChange(0))->GetPreserveMasterCache());
    Grid->EndUpdate();
    // The detail goes before the master whose relation it uses.
    D->Free();
    M->Free();
}

// The data change overtakes the layout queued before it, which still waits for the unlock and is
// not lost.
TEST_F(TGridChangeTest, AChangeThatCannotWaitRunsAtOnceWhileLocked) {
    Grid->BeginUpdate();
    Grid->AddChange(new Layout("layout", V));
    Grid->AddChange(new TDataChange(V));
    EXPECT_EQ(Ran(), (std::vector<std::string>{"data"}));
    Grid->EndUpdate();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"data", "layout"}));
}

// Cancelling must free the queued changes, not just forget them.
TEST_F(TGridChangeTest, CancelUpdateRunsNothingAndFiresNoLayoutEvent) {
    int LayoutEvents = 0;
    Grid->OnLayoutChanged = [&](TcxCustomGrid*, TcxCustomGridView*) { ++LayoutEvents; };
    Grid->BeginUpdate();
    Grid->AddChange(new Layout("layout", V));
    V->LayoutChanged(true);
    Grid->LayoutChanged();
    // One change from each of the three requests: nothing is merged while they are only being
    // queued.
    EXPECT_EQ(Grid->GetChangeCount(), 3);
    Grid->CancelUpdate();
    EXPECT_TRUE(Ran().empty());
    EXPECT_EQ(LayoutEvents, 0);
    EXPECT_EQ(Grid->GetChangeCount(), 0);
    EXPECT_EQ(LiveChanges, 0);
    // Unlocked, the same request runs and is announced.
    V->LayoutChanged(true);
    EXPECT_EQ(LayoutEvents, 1);
}

// The inner end only lowers the lock count from 2 to 1, so the layout waits for the second end.
TEST_F(TGridChangeTest, NestedLocksRunOnlyAtTheOutermostEnd) {
    Grid->BeginUpdate();
    Grid->BeginUpdate();
    Grid->AddChange(new Layout("layout", V));
    Grid->EndUpdate();
    EXPECT_TRUE(Ran().empty());
    Grid->EndUpdate();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"layout"}));
    // Unbalanced ends change nothing.
    Grid->EndUpdate();
    // The lock count stays at 0 and does not go negative, which would make a later BeginUpdate
    // fail to lock.
    Grid->CancelUpdate();
    EXPECT_EQ(Grid->GetUpdateLockCount(), 0);
}

// A refused change is answered with false and freed by the view, so the caller must not touch it
// afterwards.
TEST_F(TGridChangeTest, AViewRefusesChangesWhileLoadingDestroyingOrCalculating) {
    struct Case {
        const char* Name;
        std::function<void()> Enter, Leave;
    };
    bool Calculating = false;
    const std::vector<Case> Cases = {
        {"loading", [&] { V->SetComponentStateFlag(csLoading, true); },
         [&] { V->SetComponentStateFlag(csLoading, false); }},
        {"destroying", [&] { V->SetComponentStateFlag(csDestroying, true); },
         [&] { V->SetComponentStateFlag(csDestroying, false); }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        C.Enter();
        EXPECT_FALSE(V->Changed(new Layout("refused", V)));
        EXPECT_FALSE(V->SizeChanged());
        // The state is taken back before the checks, so the view is normal again for the next case
        // and for the teardown.
        C.Leave();
        EXPECT_EQ(LiveChanges, 0);
        EXPECT_TRUE(Ran().empty());
    }
    // While its view info calculates.
    bool Answer = true;
    // The hook runs in the middle of the calculation, the only moment at which this refusal can be
    // seen.
    V->TestViewInfo()->OnCalculate = [&] {
        Calculating = V->GetViewInfo()->GetIsCalculating();
        Answer = V->Changed(new Layout("refused", V));
    };
    V->GetViewInfo()->MainCalculate(TRect{0, 0, 100, 100});
    EXPECT_TRUE(Calculating);
    // Answer starts as true, so false also proves that the hook was called.
    EXPECT_FALSE(Answer);
    EXPECT_EQ(LiveChanges, 0);
}

// The changes behind the failing one do not run, but they are freed, and the exception reaches the
// caller of EndUpdate.
TEST_F(TGridChangeTest, ARaisingChangeFreesTheChangesAfterIt) {
    Grid->BeginUpdate();
    Grid->AddChange(new Layout("before", V));
    Grid->AddChange(new Repaint("raise", V, TRect{0, 0, 1, 1}));
    Grid->AddChange(new Repaint("after", V, TRect{1, 1, 2, 2}));
    EXPECT_THROW(Grid->EndUpdate(), Exception);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"before", "raise"}));
    EXPECT_EQ(LiveChanges, 0);
    // The lock is released and the queue emptied despite the exception, so the grid can be used
    // again.
    EXPECT_EQ(Grid->GetUpdateLockCount(), 0);
    EXPECT_EQ(Grid->GetChangeCount(), 0);
}

// Other is freed while its change waits under the lock; the count falls from 2 to 1 and only V's
// change is left to run.
TEST_F(TGridChangeTest, AViewThatLeavesTakesItsQueuedChangesAlong) {
    auto* Other = cxCreateGridComponent<TTestGridView>(Form);
    Grid->AddChildComponent(Other);
    Grid->BeginUpdate();
    Grid->AddChange(new Layout("other", Other));
    Grid->AddChange(new Layout("v", V));
    Other->Free();
    EXPECT_EQ(Grid->GetChangeCount(), 1);
    Grid->EndUpdate();
    EXPECT_EQ(Ran(), (std::vector<std::string>{"v"}));
    EXPECT_EQ(LiveChanges, 0);
}

TEST_F(TGridChangeTest, AViewFreedWhileTheQueueRunsTakesItsWaitingChangesAlong) {
    // A change whose run frees another view (an event handler, a collapsed
    // detail): that view's compacted changes must not run on the freed view.
    auto* Other = cxCreateGridComponent<TTestGridView>(Form);
    Grid->AddChildComponent(Other);
    // Logs its run first and then frees the other view, from inside the running queue.
    class TFreeing : public TLogged<TcxGridLayoutChange> {
    public:
        TFreeing(TcxCustomGridView* AView, TcxCustomGridView* AVictim)
            : TLogged<TcxGridLayoutChange>("free", AView), FVictim(AVictim) {}
        void Execute() override {
            TLogged<TcxGridLayoutChange>::Execute();
            FVictim->Free();
        }
        TcxCustomGridView* FVictim;
    };
    Grid->BeginUpdate();
    // The freeing change has to run first, while the repaint of its victim is still waiting behind
    // it.
    Grid->AddChange(new TFreeing(V, Other));
    Grid->AddChange(new Repaint("other", Other, TRect{0, 0, 1, 1}));
    Grid->AddChange(new Repaint("v", V, TRect{0, 0, 1, 1}));
    Grid->EndUpdate();
    // "other" is missing because its view was gone by then, while V's repaint after it still runs.
    EXPECT_EQ(Ran(), (std::vector<std::string>{"free", "v"}));
    // The dropped repaint was freed as well, not just skipped.
    EXPECT_EQ(LiveChanges, 0);
}

} // namespace
