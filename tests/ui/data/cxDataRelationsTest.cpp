/*
 * Tests how a master data controller keeps its detail controllers: which record each belongs to,
 * whether it is expanded, and what is left once the relation goes. A fixture joins a master of
 * four records to a pattern controller through one relation. Asking the master for the detail of a
 * record makes it call back for a link object, whose clone is then tied to that relation and
 * record. The tests drive the master and read the outcome from the clones, the relation list and
 * the event handlers.
 */
#include "ui/data/cxDataRelations.h"

#include "DataTestSupport.h"
#include "ui/data/cxDataField.h"

#include <gtest/gtest.h>

namespace {

// A master whose link objects are clones of the detail pattern, as the
// grid's views make them.
class TMaster;

class TCloneLink : public TObject {
public:
    std::unique_ptr<TTestDataController> Clone = std::make_unique<TTestDataController>();
};

class TMaster : public TTestDataController {
public:
    // Called when a record's detail is first asked for. The link object is handed back as a raw
    // pointer that this class neither keeps nor deletes. Giving the clone a real record index is
    // what sets it apart from the pattern, which is tied to the same relation with -1.
    TObject* CreateDetailLinkObject(TcxCustomDataRelation* Relation, Integer RecordIndex) override {
        auto* L = new TCloneLink();
        L->Clone->AddColumn(IntegerType());
        L->Clone->SetMasterRelation(Relation, RecordIndex);
        L->Clone->SetRecordCount(Rows);
        ++Created;
        return L;
    }
    // A null link or one of another class yields null, because the dynamic_cast fails for both.
    TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* Link) override {
        auto* L = dynamic_cast<TCloneLink*>(Link);
        return L ? L->Clone.get() : nullptr;
    }
    // Read only when a clone is made, so changing it later leaves the existing clones with their
    // old record count.
    Integer Rows = 2;
    int Created = 0;
};

// Members are destroyed in reverse order, so the pattern goes before the master it is tied to. The
// relation pointer is not deleted here, which lets a test delete the relation itself.
struct TMasterDetail {
    TMasterDetail() {
        M.AddColumn(IntegerType());
        M.SetRecordCount(4);
        for (Integer R = 0; R < 4; ++R)
            M.SetValue(R, 0, Variant(static_cast<int>(R)));
        Pattern.AddColumn(IntegerType());
        Level = std::make_unique<TObject>();
        Relation = M.GetRelations()->Add(Level.get());
        Pattern.SetMasterRelation(Relation, -1);
    }
    TMaster M;
    TTestDataController Pattern;
    std::unique_ptr<TObject> Level;
    TcxCustomDataRelation* Relation = nullptr;
};

} // namespace

TEST(DataRelationsTest, WithoutRelationsNothingExpands) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.SetRecordCount(2);
    for (Integer R = 0; R < 2; ++R) {
        EXPECT_EQ(C.GetDetailActiveRelationIndex(R), -1);
        EXPECT_FALSE(C.GetDetailExpanding(R));
        EXPECT_FALSE(C.ChangeDetailExpanding(R, true));
        EXPECT_FALSE(C.GetDetailHasChildren(R, 0)) << "unbound, no record source";
    }
    // Two records give the valid indexes 0 and 1, so 2 is the first one that must throw.
    EXPECT_THROW(C.GetDetailExpanding(2), EcxInvalidDataControllerOperation);
}

TEST(DataRelationsTest, PatternAndDetailKinds) {
    TMasterDetail D;
    EXPECT_EQ(D.Relation->GetDetailDataController(), &D.Pattern);
    EXPECT_TRUE(D.Pattern.IsPattern());
    EXPECT_EQ(D.Pattern.GetDetailMode(), 1);
    EXPECT_EQ(D.Pattern.GetMasterDataController(), &D.M);
    EXPECT_EQ(D.M.GetDetailMode(), 0);
    EXPECT_EQ(D.Relation->GetIndex(), 0);
    EXPECT_EQ(D.M.GetRelations()->FindByItem(D.Level.get()), D.Relation);
    ASSERT_NE(D.M.GetRelations()->GetDetailObjectField(), nullptr);
    EXPECT_TRUE(D.M.GetRelations()->GetDetailObjectField()->GetInternalFlag());
    // The relation adds a field of its own to the master, yet the item count stays at the one
    // column the fixture added.
    EXPECT_EQ(D.M.GetItemCount(), 1) << "the detail-object field is no item";
}

TEST(DataRelationsTest, ExpandingAsksAndReports) {
    TMasterDetail D;
    std::vector<std::string> Events;
    bool Refuse = true;
    TcxDataControllerDetailExpandingEvent Expanding = [&](TcxCustomDataController*, Integer R, bool& Allow) {
        Events.push_back("expanding " + std::to_string(R));
        if (Refuse) Allow = false;
    };
    D.M.OnDetailExpanding = Expanding;
    D.M.OnDetailExpanded = [&](TcxCustomDataController*, Integer R) {
        Events.push_back("expanded " + std::to_string(R));
    };
    EXPECT_EQ(D.M.GetDetailActiveRelationIndex(1), 0);
    EXPECT_FALSE(D.M.ChangeDetailExpanding(1, true));
    EXPECT_FALSE(D.M.GetDetailExpanding(1));
    Refuse = false;
    D.M.TakeLog();
    EXPECT_TRUE(D.M.ChangeDetailExpanding(1, true));
    EXPECT_TRUE(D.M.GetDetailExpanding(1));
    EXPECT_FALSE(D.M.ChangeDetailExpanding(1, true)) << "unchanged";
    // The refused try leaves "expanding 1" alone, the allowed one adds "expanding 1" and "expanded
    // 1", and the third call changes nothing and so raises neither event.
    EXPECT_EQ(Events, (std::vector<std::string>{"expanding 1", "expanding 1", "expanded 1"}));
    EXPECT_EQ(D.M.GetPendingChanges(), 0);
    // The handlers hold references to locals declared after D, which are destroyed before it.
    // Clearing them keeps the master's teardown from reaching dead variables.
    D.M.OnDetailExpanding = nullptr;
    D.M.OnDetailExpanded = nullptr;
}

TEST(DataRelationsTest, CloneIndexesShiftWithTheirMasterRecords) {
    TMasterDetail D;
    TcxCustomDataController* Clone2 = D.M.GetDetailDataController(2, 0);
    TcxCustomDataController* Clone3 = D.M.GetDetailDataController(3, 0);
    ASSERT_NE(Clone2, nullptr);
    EXPECT_EQ(D.M.GetDetailDataController(2, 0), Clone2) << "created once";
    EXPECT_EQ(D.M.Created, 2);
    EXPECT_EQ(Clone2->GetDetailMode(), 2);
    EXPECT_EQ(Clone2->GetPatternDataController(), &D.Pattern);
    EXPECT_EQ(Clone2->GetMasterRecordIndex(), 2);
    struct Step {
        const char* Name;
        std::function<void()> Do;
        Integer Expected2, Expected3;
    };
    // The steps build on each other, so their order matters. Starting at records 2 and 3, the
    // first insert gives 3 and 4, the insert at 4 moves only the second clone to 5, deleting
    // record 0 gives 2 and 4, and deleting record 3 gives 2 and 3.
    const Step Steps[] = {
        {"insert before both", [&] { D.M.InsertRecord(1); }, 3, 4},
        {"insert between", [&] { D.M.InsertRecord(4); }, 3, 5},
        {"append after", [&] { D.M.AppendRecord(); }, 3, 5},
        {"delete before both", [&] { D.M.DeleteRecord(0); }, 2, 4},
        {"delete between", [&] { D.M.DeleteRecord(3); }, 2, 3},
    };
    for (const Step& S : Steps) {
        SCOPED_TRACE(S.Name);
        S.Do();
        EXPECT_EQ(Clone2->GetMasterRecordIndex(), S.Expected2);
        EXPECT_EQ(Clone3->GetMasterRecordIndex(), S.Expected3);
    }
    EXPECT_TRUE(D.M.IsDetailLinkObjectExist(2, 0));
    // A relation index of -1 asks about any relation of the record, not about a certain one.
    EXPECT_TRUE(D.M.IsDetailLinkObjectExist(2, -1));
    EXPECT_FALSE(D.M.IsDetailLinkObjectExist(0, 0));
}

TEST(DataRelationsTest, HasChildrenFromAnExistingClone) {
    TMasterDetail D;
    EXPECT_FALSE(D.M.GetDetailHasChildren(0, 0)) << "no clone, no source";
    D.M.GetDetailLinkObject(0, 0);
    EXPECT_TRUE(D.M.GetDetailHasChildren(0, 0));
    // The next clone is created without records, so a link object that exists is not enough to
    // report children.
    D.M.Rows = 0;
    D.M.GetDetailLinkObject(1, 0);
    EXPECT_FALSE(D.M.GetDetailHasChildren(1, 0));
    D.M.ClearDetailLinkObject(0, -1);
    EXPECT_FALSE(D.M.IsDetailLinkObjectExist(0, 0));
}

TEST(DataRelationsTest, RemovingTheLastRelationFreesTheDetailState) {
    TMasterDetail D;
    TcxCustomDataController* Clone = D.M.GetDetailDataController(0, 0);
    ASSERT_NE(Clone, nullptr);
    ASSERT_TRUE(D.M.ChangeDetailExpanding(0, true));
    // Deleting the relation directly must also take it out of the master's list, along with the
    // detail-object field and the expanded state of record 0.
    delete D.Relation;
    EXPECT_EQ(D.M.GetRelations()->GetCount(), 0);
    EXPECT_EQ(D.M.GetRelations()->GetDetailObjectField(), nullptr);
    EXPECT_FALSE(D.Pattern.IsDetailMode());
    EXPECT_TRUE(D.Pattern.IsPattern()) << "keeps being a pattern by its flag";
    EXPECT_FALSE(D.M.GetDetailExpanding(0));
}
