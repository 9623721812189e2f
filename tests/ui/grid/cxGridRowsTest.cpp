// The row kinds a table view makes from its data controller's rows.
#include "TableViewTestSupport.h"

namespace {

// No detail level is added here, so the view makes only group rows and plain data rows.
class TGridRowsTest : public TTableViewTest {};

TEST_F(TGridRowsTest, TwoGroupingLevelsGiveGroupRowsOfLevelsZeroAndOne) {
    Fill(4);
    // Group index 0 is the outer level and 1 the inner one, so item 2 gives the level 0 rows and
    // item 0 the level 1 rows nested in them.
    Item(2)->SetGroupIndex(0);
    Item(0)->SetGroupIndex(1);
    // Expanding the first group with its subgroups puts the inner group and its data row into the
    // row list as rows 1 and 2. With the group closed, those rows would not follow row 0.
    View->GetDataController()->GetGroups()->ChangeExpanding(0, true, true);
    TcxCustomGridTableViewData* V = View->GetViewData();
    // An assertion rather than an expectation, because the loop below dereferences the records it
    // fetches.
    ASSERT_GE(V->GetRecordCount(), 4);
    struct Case {
        Integer Row;
        Integer Level;
        bool Group;
    } Cases[] = {{0, 0, true}, {1, 1, true}, {2, 2, false}};
    for (const Case& C : Cases) {
        TcxCustomGridRecord* R = V->GetRecord(C.Row);
        EXPECT_EQ(R->GetLevel(), C.Level) << C.Row;
        EXPECT_EQ(Is<TcxGridGroupRow>(R), C.Group) << C.Row;
        // Having cells and being data are both the opposite of being a group, so the one flag in
        // the table covers three checks.
        EXPECT_EQ(R->GetHasCells(), !C.Group) << C.Row;
        EXPECT_EQ(R->GetIsData(), !C.Group) << C.Row;
    }
    EXPECT_EQ(V->GetRecord(2)->GetParentRecord(), V->GetRecord(1));
    EXPECT_EQ(V->GetRecord(1)->GetParentRecord(), V->GetRecord(0));
    auto* Group = static_cast<TcxGridGroupRow*>(V->GetRecord(0));
    // The caption changes after the row pointer was taken, and the text still shows it: the group
    // text follows the item's current caption instead of one noted when the row was made.
    Item(2)->SetCaption("Kind");
    EXPECT_EQ(Group->GetGroupText(), "Kind : even");
    EXPECT_TRUE(Group->GetIsDestroyedByExpanding());
}

TEST_F(TGridRowsTest, DataRowsWithoutMasterOrGroups) {
    Fill(2);
    EXPECT_TRUE(Is<TcxGridDataRow>(View->GetViewData()->GetRecord(0)));
    EXPECT_FALSE(Is<TcxGridMasterDataRow>(View->GetViewData()->GetRecord(0)));
    EXPECT_FALSE(View->GetViewData()->GetRecord(0)->GetExpandable());
}

// The view gets two detail levels below its own, which makes it a master view. Relation index 0
// stands for DetailA and 1 for DetailB, in the order the levels are added.
class TMasterRowsTest : public TTableViewTest {
protected:
    void SetUp() override {
        TTableViewTest::SetUp();
        for (const char* Name : {"DetailA", "DetailB"}) {
            auto* Level = new TcxGridLevel(Form);
            View->GetLevel()->AddChild(Level);
            auto* Detail = cxCreateGridComponent<TTestTableView>(Form);
            Detail->SetName(Name);
            Level->SetGridView(Detail);
        }
        // The records come last, so the rows the tests look at are made for a view that has both
        // details already.
        Fill(3);
    }
};

TEST_F(TMasterRowsTest, AMasterViewMakesMasterRows) {
    ASSERT_TRUE(View->IsMaster());
    // The dynamic_cast is itself a check of the row's kind: a plain data row would give nullptr
    // and end the test at the next line.
    auto* Row = dynamic_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRecord(0));
    ASSERT_NE(Row, nullptr);
    EXPECT_EQ(Row->GetDetailCount(), 2);
    EXPECT_TRUE(Row->GetExpandable()) << "expand buttons for empty details by default";
    // The details have no records, so only this setting made the row expandable. The same row
    // object answers differently right after the switch, which shows that it asks for the setting
    // each time.
    View->TestViewData()->SetExpandButtonsForEmptyDetails(false);
    EXPECT_FALSE(Row->GetHasChildren());
    EXPECT_FALSE(Row->GetExpandable()) << "no expand button for empty details";
}

TEST_F(TMasterRowsTest, AHiddenActiveDetailLevelSwitchesToTheFirstVisible) {
    // Row pointers do not outlive a rebuild of the rows, so this test fetches the row anew after
    // each change and uses the record index to name the record to the data controller.
    auto* Row = static_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRecord(1));
    View->GetDataController()->ChangeDetailActiveRelationIndex(Row->GetRecordIndex(), 1);
    // The change rebuilt the rows.
    Row = static_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRecord(1));
    EXPECT_EQ(Row->GetActiveDetailIndex(), 1);
    // The active level of the row is the one being hidden. Level 0 is the only visible one left,
    // so the active index has to fall from 1 to 0.
    View->GetLevel()->GetItem(1)->SetVisible(false);
    Row = static_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRecord(1));
    EXPECT_EQ(Row->GetActiveDetailIndex(), 0);
    // Fetched again before the second question, so the check does not depend on the pointer
    // surviving the first one.
    Row = static_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRecord(1));
    EXPECT_EQ(Row->GetActiveDetailLevel(), View->GetLevel()->GetItem(0));
}


// Three levels: the master, its detail "DetailA" and that detail's own
// detail, so that the rows of a DetailA clone are master rows that can expand.
class TNestedMasterRowsTest : public TTableViewTest {
protected:
    // The levels are nested here instead of standing side by side: Inner hangs below DetailA's
    // level. That makes DetailA, and with it each clone of it, a master view of its own.
    void SetUp() override {
        TTableViewTest::SetUp();
        auto* Level = new TcxGridLevel(Form);
        View->GetLevel()->AddChild(Level);
        Detail = cxCreateGridComponent<TTestTableView>(Form);
        Detail->SetName("DetailA");
        Level->SetGridView(Detail);
        Detail->CreateItem()->SetName("DetailAValue");
        auto* Inner = new TcxGridLevel(Form);
        Level->AddChild(Inner);
        auto* InnerView = cxCreateGridComponent<TTestTableView>(Form);
        InnerView->SetName("DetailB");
        Inner->SetGridView(InnerView);
        Fill(3);
    }
    // The clone of DetailA for a master record, given rows of its own.
    TcxCustomGridTableView* CloneWithRows(Integer ARecordIndex, Integer ACount) {
        // The link object for relation 0 is the clone that belongs to this master record, made on
        // request if there is none yet. Setting the record count on the clone gives rows to this
        // one detail and leaves the other master records' details alone. The result is nullptr if
        // the link object is no table view.
        auto* Clone = dynamic_cast<TcxCustomGridTableView*>(
            View->GetDataController()->GetDetailLinkObject(ARecordIndex, 0));
        if (!Clone) return nullptr;
        Clone->GetDataController()->SetRecordCount(ACount);
        return Clone;
    }
    // The pattern the clones are made from. The tests work with the rows of the clones, not with
    // rows of this view.
    TTestTableView* Detail = nullptr;
};

TEST_F(TNestedMasterRowsTest, ExpandingRecursivelyExpandsTheRowsOfTheDetailViews) {
    auto* Clone = CloneWithRows(1, 2);
    ASSERT_NE(Clone, nullptr);
    // Without a level of its own the clone's rows could not expand, and the recursion checked
    // below would have nothing to do.
    ASSERT_TRUE(Clone->IsMaster());
    ASSERT_EQ(Clone->GetViewData()->GetRecordCount(), 2);
    View->GetViewData()->GetRecord(1)->Expand(true);
    // Expansion is read from the data controllers by record index, so the checks need no row
    // pointer that the expanding may have replaced.
    EXPECT_TRUE(View->GetDataController()->GetDetailExpanding(1));
    for (Integer I = 0; I < 2; ++I)
        EXPECT_TRUE(Clone->GetDataController()->GetDetailExpanding(I)) << "detail row " << I;
    EXPECT_FALSE(View->GetDataController()->GetDetailExpanding(0)) << "other master rows stay";

    // Collapsing recursively folds the detail rows first.
    View->GetViewData()->GetRecord(1)->Collapse(true);
    EXPECT_FALSE(View->GetDataController()->GetDetailExpanding(1));
    for (Integer I = 0; I < 2; ++I) EXPECT_FALSE(Clone->GetDataController()->GetDetailExpanding(I)) << I;
}

TEST_F(TNestedMasterRowsTest, ExpandingWithoutRecursionLeavesTheDetailRows) {
    auto* Clone = CloneWithRows(0, 2);
    ASSERT_NE(Clone, nullptr);
    View->GetViewData()->GetRecord(0)->Expand(false);
    EXPECT_TRUE(View->GetDataController()->GetDetailExpanding(0));
    // The master record opens while both rows of its detail stay closed, the counterpart to the
    // recursive case above.
    for (Integer I = 0; I < 2; ++I) EXPECT_FALSE(Clone->GetDataController()->GetDetailExpanding(I)) << I;
}

TEST_F(TNestedMasterRowsTest, AClonesOwnerFreeingItFirstLeavesNoLinkInTheMasterRecord) {
    auto* Clone = CloneWithRows(2, 1);
    ASSERT_NE(Clone, nullptr);
    ASSERT_TRUE(View->GetDataController()->IsDetailLinkObjectExist(2, 0));
    // The clone is freed directly and not through its master record, so the record has to learn of
    // it. A link left behind would point to a freed view. Clone must not be used after this line.
    Clone->Free();
    EXPECT_FALSE(View->GetDataController()->IsDetailLinkObjectExist(2, 0));
    // The master record makes a fresh clone when asked again.
    EXPECT_NE(CloneWithRows(2, 1), nullptr);
}

TEST_F(TNestedMasterRowsTest, FocusMovesIntoAnExpandedMasterRowsDetailRecords) {
    auto* Clone = CloneWithRows(1, 3);
    ASSERT_NE(Clone, nullptr);
    auto* Row = static_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRecord(1));
    EXPECT_EQ(Row->GetFirstFocusableChild(), nullptr) << "collapsed";
    Row->Expand(false);
    // Expanding may rebuild the rows, so the row is fetched again before it is asked for its
    // children.
    Row = static_cast<TcxGridMasterDataRow*>(View->GetViewData()->GetRecord(1));
    ASSERT_TRUE(Row->GetExpanded());
    ASSERT_EQ(Row->GetActiveDetailGridView(), Clone);
    TcxCustomGridTableViewData* Detail = Clone->GetViewData();
    EXPECT_EQ(Row->GetFirstFocusableChild(), Detail->GetRecord(0)) << "no new-item row in the detail";
    // The detail has three records and none of them is open, so the last one, record 2, is the
    // last stop.
    EXPECT_EQ(Row->GetLastFocusableChild(false), Detail->GetRecord(2));
    // A detail's top-level record has the master row as its parent.
    EXPECT_EQ(Detail->GetRecord(0)->GetParentRecord(), Row);
    // Only records of a detail get a master row as parent; an ungrouped record of the top view has
    // none.
    EXPECT_EQ(View->GetViewData()->GetRecord(0)->GetParentRecord(), nullptr);
}

// Moving the focus record by record walks into an expanded master row's
// detail and out of it again, as Up and Down do.
TEST_F(TNestedMasterRowsTest, RecordMovesEnterAndLeaveAnExpandedDetail) {
    auto* Clone = CloneWithRows(1, 3);
    ASSERT_NE(Clone, nullptr);
    View->GetViewData()->GetRecord(1)->Expand(false);
    ASSERT_TRUE(View->GetViewData()->GetRecord(1)->GetExpanded());
    TcxCustomGridTableController* Master = View->GetController();
    TcxCustomGridTableController* Inner = Clone->GetController();
    struct TCase {
        const char* Name;
        bool InDetail;  // the move starts in the detail
        Integer From;
        bool Forward;
        bool IntoDetail;
        bool Result;
        bool EndsInDetail;
        Integer Focused;  // the focused row of the view it ends in
    } Cases[] = {
        {"down from the open master row", false, 1, true, true, true, true, 0},
        {"down from it without entering", false, 1, true, false, true, false, 2},
        {"up onto the open master row", false, 2, false, true, true, true, 2},
        {"up onto it without entering", false, 2, false, false, true, false, 1},
        {"down from the detail's last row", true, 2, true, true, true, false, 2},
        {"up from the detail's first row", true, 0, false, true, true, false, 1},
        {"down inside the detail", true, 0, true, true, true, true, 1},
        {"down from a closed master row", false, 0, true, true, true, false, 1},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        TcxCustomGridTableController* C = K.InDetail ? Inner : Master;
        // Each case sets the focus of the view it starts in. The focus of the other view is left
        // over from the case before, so only the end view's focus is checked.
        ASSERT_TRUE(C->FocusRecord(K.From, false));
        // Direction decides where an open row is entered. Going up from row 2 enters the detail of
        // row 1 at its last record, 2. Going down from row 0 stops on row 1 itself, although
        // entering is allowed, and the detail follows only with the next move down.
        EXPECT_EQ(C->FocusNextRecord(K.From, K.Forward, K.IntoDetail, false), K.Result);
        TcxCustomGridTableController* End = K.EndsInDetail ? Inner : Master;
        EXPECT_EQ(End->GetFocusedRecordIndex(), K.Focused);
    }
    // With the last master row open, going to the last record ends in its detail.
    auto* Last = CloneWithRows(2, 2);
    ASSERT_NE(Last, nullptr);
    View->GetViewData()->GetRecord(2)->Expand(false);
    // Both views are put on record 0 first, so a focus on the last record afterwards can only come
    // from GoToLast.
    Master->FocusRecord(0, false);
    Last->GetController()->FocusRecord(0, false);
    Master->GoToLast(true);
    EXPECT_EQ(Last->GetController()->GetFocusedRecordIndex(), 1);
    // Back to record 0, because the first GoToLast may already have left the master view on its
    // last row.
    Master->FocusRecord(0, false);
    Master->GoToLast(false);
    EXPECT_EQ(Master->GetFocusedRecordIndex(), 2);
}

// A detail view taking the focus focuses its master row in the master view.
TEST_F(TNestedMasterRowsTest, AFocusedDetailFocusesItsMasterRow) {
    auto* Clone = CloneWithRows(2, 2);
    ASSERT_NE(Clone, nullptr);
    View->GetViewData()->GetRecord(2)->Expand(false);
    TcxCustomGridTableController* Master = View->GetController();
    ASSERT_TRUE(Master->FocusRecord(0, false));
    // Called directly with the clone, so the test needs no window focus. The controller has to
    // find the master record of that clone, record 2, and move there from record 0.
    Master->DetailFocused(Clone);
    EXPECT_EQ(Master->GetFocusedRecordIndex(), 2);
    // A view that is no detail leaves the focus where it is.
    Master->FocusRecord(0, false);
    Master->DetailFocused(View);
    EXPECT_EQ(Master->GetFocusedRecordIndex(), 0);
}

} // namespace
