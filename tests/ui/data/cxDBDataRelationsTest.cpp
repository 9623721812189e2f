/*
 * Tests master-detail relations in which the details of all masters come from one shared data set.
 * A pattern controller describes the detail, and the master makes a clone of it for each master
 * record that is asked for. The clones share the data set by taking turns: the one that loads
 * positions the data set on its master's key, reads its rows and becomes the current detail. The
 * fixture builds masters, details, pattern and relation in the order they depend on each other.
 * Later cases replace the positioning by a handler or by a query with parameters, change key names
 * and edit or move the shared data set from outside.
 */
#include "ui/data/cxDBDataRelations.h"

#include "DBDataTestSupport.h"
#include "platform/db/Params.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/cxDBAdapters.h"

#include <gtest/gtest.h>

namespace {

// Owns its clone, so freeing the link object frees the controller and ends its part in the
// relation.
class TDBCloneLink : public TObject {
public:
    std::unique_ptr<TTestDBDataController> Clone = std::make_unique<TTestDBDataController>();
};

// A master whose link objects are data-set clones of the detail pattern, as
// the grid's views make them.
class TDBMaster : public TTestDBDataController {
public:
    // The columns must match the pattern's and are in place before Assign copies its settings. The
    // relation comes last, with a real record index; the pattern itself is registered with -1. The
    // new link is returned and not kept here.
    TObject* CreateDetailLinkObject(TcxCustomDataRelation* Relation, Integer RecordIndex) override {
        auto* L = new TDBCloneLink();
        L->Clone->AddColumn("MID");
        L->Clone->AddColumn("NAME");
        L->Clone->Assign(Pattern);
        L->Clone->SetMasterRelation(Relation, RecordIndex);
        return L;
    }
    // A null link or one of another class gives nullptr, because the cast is checked.
    TcxCustomDataController* GetDetailDataControllerByLinkObject(TObject* Link) override {
        auto* L = dynamic_cast<TDBCloneLink*>(Link);
        return L ? L->Clone.get() : nullptr;
    }
    // Not owned. It has to be set before the first clone is asked for, since
    // CreateDetailLinkObject assigns from it.
    TTestDBDataController* Pattern = nullptr;
};

// Masters IDX 1..4; details (MID, NAME) ordered by MID, none for master 4.
struct TDBMasterDetail {
    // The detail table is filled before anything is bound to it. The key names are set on the
    // pattern before it joins the relation, so that the relation can pair MID with IDX from the
    // start.
    TDBMasterDetail() : M({{1, "one"}, {2, "two"}, {3, "three"}, {4, "four"}}) {
        D.GetFieldDefs()->Add("MID", ftInteger);
        D.GetFieldDefs()->Add("NAME", ftString, 20);
        D.Open();
        const std::pair<int, const char*> Rows[] = {{1, "a"}, {1, "b"}, {2, "c"},
                                                    {3, "d"}, {3, "e"}, {3, "f"}};
        // The rows of a master must stay together: the order by MID makes them one run that a
        // clone can read from its first row on.
        for (auto [Mid, Name] : Rows)
            AddDetail(Mid, Name);
        D.First();
        DSource.SetDataSet(&D);
        Master.AddColumn("IDX");
        Master.AddColumn("NAME");
        Master.SetDataSource(&M.Source);
        Master.Pattern = &Pattern;
        Pattern.AddColumn("MID");
        Pattern.AddColumn("NAME");
        Pattern.SetDataSource(&DSource);
        Pattern.SetDetailKeyFieldNames("MID");
        Pattern.SetMasterKeyFieldNames("IDX");
        Relation = Master.GetRelations()->Add(Level.get());
        // The index -1 marks this controller as the pattern and not as the detail of some master
        // record.
        Pattern.SetMasterRelation(Relation, -1);
    }
    void AddDetail(int Mid, const char* Name) {
        D.Append();
        D.FieldByName("MID")->SetAsInteger(Mid);
        D.FieldByName("NAME")->SetAsString(Name);
        D.Post();
    }
    // Takes the record index of the master, not its IDX: Clone(2) belongs to IDX 3. A clone that
    // does not exist yet is made by this call, which also gives it the turn, so calling it has
    // side effects. The cast holds because TDBMaster hands out no other class.
    TTestDBDataController* Clone(Integer MasterRecord) {
        return static_cast<TTestDBDataController*>(Master.GetDetailDataController(MasterRecord, 0));
    }
    static bool IsCurrent(TTestDBDataController* C) { return C->GetDBProvider()->GetIsCurrentDetail(); }

    // Tables and source are declared before the controllers, so they are destroyed after them and
    // no controller is left reading a freed data set.
    TTestTable M;
    TkbmMemTable D{nullptr};
    TDataSource DSource;
    TDBMaster Master;
    TTestDBDataController Pattern;
    std::unique_ptr<TObject> Level = std::make_unique<TObject>();
    TcxCustomDataRelation* Relation = nullptr;
};

} // namespace

TEST(DBDataRelationsTest, ThreeClonesTakeTurnsAsTheCurrentDetail) {
    TDBMasterDetail F;
    // Checked once here; other tests rely on it when they cast the relation statically.
    ASSERT_NE(dynamic_cast<TcxDBDataRelation*>(F.Relation), nullptr);
    EXPECT_TRUE(static_cast<TcxDBDataRelation*>(F.Relation)->HasMasterKey());
    EXPECT_EQ(F.Pattern.GetRecordCount(), 0) << "the pattern shows no rows of its own";
    TTestDBDataController* C0 = F.Clone(0);
    TTestDBDataController* C1 = F.Clone(1);
    TTestDBDataController* C2 = F.Clone(2);
    ASSERT_TRUE(C0 && C1 && C2);
    EXPECT_EQ(C0->Column(1), "a,b");
    EXPECT_EQ(C1->Column(1), "c");
    EXPECT_EQ(C2->Column(1), "d,e,f");
    EXPECT_EQ(VarToStr(C1->GetMasterKeyValues()), "2");
    // The clones were made in the order 0, 1, 2, so the last to load holds the turn. The other two
    // keep the rows they have read.
    EXPECT_TRUE(F.IsCurrent(C2));
    EXPECT_FALSE(F.IsCurrent(C0));
    EXPECT_FALSE(F.IsCurrent(C1));
    // Reading the first again gives the turn back to it; the last loses the
    // mark and its focus.
    C2->ChangeFocusedRowIndex(1);
    // A focus is set first so that its loss can be seen: when the turn passes to C0 it must fall
    // back to -1.
    ASSERT_EQ(C2->GetFocusedRowIndex(), 1);
    C0->ReloadData();
    EXPECT_TRUE(F.IsCurrent(C0));
    EXPECT_FALSE(F.IsCurrent(C2));
    EXPECT_EQ(C2->GetFocusedRowIndex(), -1);
    EXPECT_EQ(C0->Column(1), "a,b");
    C1->ReloadData();
    EXPECT_TRUE(F.IsCurrent(C1));
    EXPECT_FALSE(F.IsCurrent(C0));
    EXPECT_EQ(C1->Column(1), "c");
}

TEST(DBDataRelationsTest, DetailsFollowTheirMastersRows) {
    TDBMasterDetail F;
    TTestDBDataController* C2 = F.Clone(2);
    ASSERT_NE(C2, nullptr);
    // Master record 3 is IDX 4, the one without detail rows.
    EXPECT_EQ(F.Clone(3)->GetRecordCount(), 0) << "a master without details";
    // A detail row added elsewhere in the clone's range shows after a reload.
    F.D.Last();
    // MID 3 is the highest in the table, so appending at the end keeps the rows of a master
    // together and "g" joins the run d, e, f.
    F.AddDetail(3, "g");
    C2->ReloadData();
    EXPECT_EQ(C2->Column(1), "d,e,f,g");
}

TEST(DBDataRelationsTest, HasChildrenLocatesTheMasterKey) {
    TDBMasterDetail F;
    EXPECT_TRUE(F.Master.GetDetailHasChildren(0, 0));
    EXPECT_FALSE(F.Master.GetDetailHasChildren(3, 0));
    // An application handler decides when assigned.
    TDBMasterDetail G;
    // The handler gives the opposite of what the data says: record 3 has no details and gets true,
    // record 0 has two and gets false. A result taken from the table would therefore fail.
    G.Master.OnDetailHasChildren = [](TcxDBDataController*, Integer Record, Integer, const AnsiString& Names,
                                      const Variant& Values, bool& HasChildren) {
        EXPECT_EQ(Names, "MID");
        HasChildren = Record == 3 && static_cast<int>(Values) == 4;
    };
    EXPECT_FALSE(G.Master.GetDetailHasChildren(0, 0));
    EXPECT_TRUE(G.Master.GetDetailHasChildren(3, 0));
}

// A clone that has loaded its rows raises the master-detail change, and its
// pattern checks its focus.
TEST(DBDataRelationsTest, AClonesLoadMakesThePatternCheckItsFocus) {
    TDBMasterDetail F;
    // Building the fixture already caused checks, so the count starts again from zero.
    F.Pattern.FocusChecks = 0;
    TTestDBDataController* C1 = F.Clone(0);
    ASSERT_NE(C1, nullptr);
    // The pattern checks its focus through other paths too; the clone's own
    // change adds exactly one check per load.
    EXPECT_EQ(F.Pattern.FocusChecks, 3);
    F.Pattern.FocusChecks = 0;
    C1->FocusChecks = 0;
    // Reloads the existing clone, so creating it no longer adds to the count; one check fewer than
    // above is expected.
    C1->GetDBProvider()->ReloadData(1);
    EXPECT_EQ(F.Pattern.FocusChecks, 2) << "every load of the clone";
    EXPECT_EQ(C1->GetDetailMode(), 2);
    // The pattern itself is no clone: its own loads raise nothing for it.
    F.Pattern.FocusChecks = 0;
    // Raised directly on the pattern. It has no pattern above it to tell, so the count stays at
    // zero.
    F.Pattern.Change(dccMasterDetail);
    EXPECT_EQ(F.Pattern.FocusChecks, 0);
}

TEST(DBDataRelationsTest, DetailFirstCanBeTakenOver) {
    TDBMasterDetail F;
    std::vector<std::string> Calls;
    // Replaces the provider's own positioning. The handler gets the detail key names and the
    // master's key value and must leave the data set on the first matching row.
    F.Pattern.GetDataModeController()->OnDetailFirst = [&](TcxDBDataModeController*, TDataSet* DS,
                                                           const AnsiString& Names, const Variant& Values,
                                                           bool& Reopened) {
        Calls.push_back(std::string(Names) + "=" + std::string(VarToStr(Values)));
        DS->Locate(Names, Values, {});
        // Tells the caller that the data set was merely moved, so its fields are still the same
        // objects.
        Reopened = false;
    };
    EXPECT_EQ(F.Clone(1)->Column(1), "c");
    // Master record 1 has IDX 2, hence "MID=2", and one load asks for one positioning.
    EXPECT_EQ(Calls, (std::vector<std::string>{"MID=2"}));
}

TEST(DBDataRelationsTest, WithoutDetailKeysNoMasterKey) {
    TDBMasterDetail F;
    // The master key name is still set at this point. One missing side is enough to leave the
    // relation without a usable key, and the value is then empty rather than null.
    F.Pattern.SetDetailKeyFieldNames("");
    EXPECT_FALSE(static_cast<TcxDBDataRelation*>(F.Relation)->HasMasterKey());
    EXPECT_TRUE(VarIsEmpty(static_cast<TcxDBDataRelation*>(F.Relation)->GetMasterKeyValue(0)));
    F.Pattern.SetMasterKeyFieldNames("");
    EXPECT_EQ(static_cast<TcxDBDataRelation*>(F.Relation)->GetMasterKeyField(), nullptr);
    // There are four masters, so record 9 does not exist. That is an error even though the key
    // names are empty.
    EXPECT_THROW(static_cast<TcxDBDataRelation*>(F.Relation)->GetMasterKeyValue(9),
                 EcxInvalidDataControllerOperation);
}

TEST(DBDataRelationsTest, FieldsRecreatedWhileFirstReopensAreBoundAgain) {
    TDBMasterDetail F;
    // The application re-opens the detail data set for each master with only
    // that master's rows, as a parameterised query would: its default fields
    // are freed and made anew inside First.
    // The old field is marked: a new one made in its place may well sit at
    // the freed address, so the address alone tells nothing.
    F.D.FieldByName("NAME")->SetTag(1);
    F.Pattern.GetDataModeController()->OnDetailFirst = [&](TcxDBDataModeController*, TDataSet* DS,
                                                           const AnsiString&, const Variant& Values,
                                                           bool& Reopened) {
        // Closing and opening replaces the field objects, so pointers taken before this line must
        // not be used after it. That is why the handler looks its fields up by name again for each
        // row.
        DS->Close();
        DS->Open();
        const int Mid = static_cast<int>(Values);
        for (const char* Name : {"x", "y"}) {
            DS->Append();
            DS->FieldByName("MID")->SetAsInteger(Mid);
            DS->FieldByName("NAME")->SetAsString(AnsiString(Name) + std::to_string(Mid).c_str());
            DS->Post();
        }
        // The clone reads from the current row on, so the data set must be left at the start of
        // the new rows.
        DS->First();
        // Reports the new field objects, so that the clone binds its items again before it reads.
        Reopened = true;
    };
    TTestDBDataController* C2 = F.Clone(2);
    ASSERT_NE(C2, nullptr);
    EXPECT_EQ(F.D.FieldByName("NAME")->GetTag(), 0) << "the fields were made anew";
    // The item must point to the new field. Values read through the old one would come from a
    // freed object.
    EXPECT_EQ(C2->GetItemDataSetField(1), F.D.FieldByName("NAME"));
    EXPECT_EQ(C2->Column(1), "x3,y3");
}

TEST(DBDataRelationsTest, ADetailOnlyRebindsWhileAnotherProviderWalks) {
    TDBMasterDetail F;
    TTestDBDataController* C1 = F.Clone(1);
    ASSERT_NE(C1, nullptr);
    C1->TakeLoads();
    // The pattern's provider plays the one that walks; any other provider on the same data set
    // would do.
    TcxDBDataProvider* Other = F.Pattern.GetDBProvider();
    Other->LockNotify();
    // A load would move the data set under the walking provider, so none is counted here. The same
    // call after the unlock loads once and reads the rows.
    C1->GetDBProvider()->ReloadData(1);
    Other->UnlockNotify();
    EXPECT_EQ(C1->TakeLoads(), 0);
    C1->GetDBProvider()->ReloadData(1);
    EXPECT_EQ(C1->TakeLoads(), 1);
    EXPECT_EQ(C1->Column(1), "c");
}

TEST(DBDataRelationsTest, AGridModeScrollClearsTheMastersDetailState) {
    TDBMasterDetail F;
    F.Master.GetDataModeController()->SetGridMode(true);
    F.Master.GetDataModeController()->SetGridModeBufferCount(2);
    ASSERT_TRUE(F.Master.IsGridMode());
    F.M.Table.First();
    // Detail state is kept by record index, and in grid mode that index is a place in the window.
    ASSERT_TRUE(F.Master.ChangeDetailExpanding(0, true));
    ASSERT_NE(F.Master.GetDetailDataController(0, 0), nullptr);
    EXPECT_TRUE(F.Master.GetDetailExpanding(0));
    EXPECT_TRUE(F.Master.IsDetailLinkObjectExist(0, 0));
    // Goes back to the top first, because making the clone may have involved the master's table;
    // from record 1 the window shows IDX 1 and 2, and after the move IDX 2 and 3.
    F.M.Table.First();
    F.M.Table.MoveBy(2); // the two-row window moves on by one
    EXPECT_FALSE(F.Master.IsDetailLinkObjectExist(0, 0)) << "row 0 now stands for another record";
    EXPECT_FALSE(F.Master.GetDetailExpanding(0));
}

TEST(DBDataRelationsTest, MovingTheDetailDataSetBringsTheMasterAlong) {
    TDBMasterDetail F;
    // Both sides need keys to follow the data set: the master finds its record by IDX, the details
    // find theirs by NAME.
    F.Master.SetKeyFieldNames("IDX");
    F.Pattern.SetKeyFieldNames("NAME");
    ASSERT_EQ(F.Master.GetFocusedRecordIndex(), 0);
    // Another control on the detail data source moves it to a detail row of
    // the third master.
    ASSERT_TRUE(F.D.Locate("NAME", Variant("e"), {}));
    EXPECT_EQ(F.M.CurrentIdx(), 3);
    EXPECT_EQ(F.Master.GetFocusedRecordIndex(), 2);
    EXPECT_TRUE(F.Master.GetDetailExpanding(2));
    EXPECT_EQ(F.Master.GetDetailActiveRelationIndex(2), 0);
    ASSERT_TRUE(F.Master.IsDetailLinkObjectExist(2, 0));
    EXPECT_EQ(F.Clone(2)->Column(1), "d,e,f");
    EXPECT_EQ(F.D.FieldByName("NAME")->GetAsString(), "e") << "the detail data set stays where it was moved";
    // Within the same master nothing moves.
    ASSERT_TRUE(F.D.Locate("NAME", Variant("f"), {}));
    EXPECT_EQ(F.Master.GetFocusedRecordIndex(), 2);
}

namespace {

// A detail "query": a memory table with published Params that, when opened,
// holds the detail rows of the master named by its MID parameter.
class TTestParamQuery : public TkbmMemTable {
    K_CLASS(TTestParamQuery, TkbmMemTable)
public:
    // The object owns its parameters and frees them in the destructor. MID starts without a value,
    // so the first Open yields no rows.
    TTestParamQuery() : TkbmMemTable(nullptr), FParams(new TParams(this)) {
        FParams->CreateParam(ftInteger, "MID", ptInput);
        GetFieldDefs()->Add("MID", ftInteger);
        GetFieldDefs()->Add("NAME", ftString, 20);
    }
    ~TTestParamQuery() override { delete FParams; }
    // Registers Params under its name, which makes it reachable for code that knows the table just
    // as a data set.
    static void Published(TPublisher& P) {
        P.Prop("Params", &TTestParamQuery::GetParams, &TTestParamQuery::SetParams);
    }
    TParams* GetParams() const { return FParams; }
    // Copies the contents; the object passed in stays with its caller and FParams keeps its
    // address.
    void SetParams(TParams* Value) { FParams->Assign(Value); }

    // Counts every open, which lets a test tell a query that ran again from one that was merely
    // repositioned.
    int Opens = 0;

protected:
    // Plays the server: it reads the MID parameter and appends the matching rows. A null or empty
    // parameter leaves the table empty. First puts the cursor back to the top after the appends,
    // and the inherited handling runs last, when the rows are already there.
    void DoAfterOpen() override {
        ++Opens;
        const Variant Mid = FParams->GetParamValues("MID");
        if (!VarIsNull(Mid) && !VarIsEmpty(Mid)) {
            const std::pair<int, const char*> Rows[] = {{1, "a"}, {1, "b"}, {2, "c"}, {3, "d"}, {3, "e"}};
            for (auto [M, Name] : Rows)
                if (M == static_cast<int>(Mid)) {
                    Append();
                    FieldByName("MID")->SetAsInteger(M);
                    FieldByName("NAME")->SetAsString(Name);
                    Post();
                }
            First();
        }
        TkbmMemTable::DoAfterOpen();
    }

private:
    TParams* FParams;
};

} // namespace

TEST(DBDataRelationsTest, SQLModeReopensTheQueryOnlyForAnotherMaster) {
    TDBMasterDetail F;
    TTestParamQuery Q;
    // Opened once with no parameter value, so the query starts out active, empty and current for
    // no master.
    Q.Open();
    // The pattern lets go of the source while its data set is exchanged, and then binds to the
    // query's fields.
    F.Pattern.SetDataSource(nullptr);
    F.DSource.SetDataSet(&Q);
    F.Pattern.SetDataSource(&F.DSource);
    F.Pattern.GetDataModeController()->SetDetailInSQLMode(true);
    TcxDBProviderDetailFilterAdapter* A = F.Pattern.GetDetailFilterAdapter();
    // The parameter has no value yet, so it cannot stand for master 2.
    EXPECT_FALSE(A->IsCurrentQuery(&Q, "MID", Variant(2)));
    const int Before = Q.Opens;
    // Asking for the clone must set MID to 2 and open the query again, once.
    TTestDBDataController* C1 = F.Clone(1);
    ASSERT_NE(C1, nullptr);
    EXPECT_EQ(Q.Opens, Before + 1);
    EXPECT_EQ(C1->Column(1), "c");
    EXPECT_TRUE(A->IsCurrentQuery(&Q, "MID", Variant(2)));
    EXPECT_TRUE(F.IsCurrent(C1));
    // The same master again: the parameters already hold its key.
    C1->ReloadData();
    EXPECT_EQ(Q.Opens, Before + 1);
    EXPECT_EQ(C1->Column(1), "c");
    TTestDBDataController* C2 = F.Clone(2);
    EXPECT_EQ(Q.Opens, Before + 2);
    // This query knows two rows for MID 3, unlike the fixture's own table, so "d,e" also shows
    // where the rows came from.
    EXPECT_EQ(C2->Column(1), "d,e");
    EXPECT_TRUE(F.IsCurrent(C2));
    EXPECT_FALSE(F.IsCurrent(C1));
}

TEST(DBDataRelationsTest, ADetailStaysWhenPostingTheMastersEditFreesTheMaster) {
    TTestTable M({{1, "one"}, {2, "two"}});
    TkbmMemTable D{nullptr};
    D.GetFieldDefs()->Add("MID", ftInteger);
    D.GetFieldDefs()->Add("NAME", ftString, 20);
    D.Open();
    TDataSource DSource;
    DSource.SetDataSet(&D);
    // Held by a pointer so that the handler below can free it in the middle of a post.
    auto Master = std::make_unique<TTestDBDataController>();
    Master->AddColumn("IDX");
    Master->SetDataSource(&M.Source);
    TTestDBDataController Pattern;
    Pattern.AddColumn("MID");
    Pattern.SetDataSource(&DSource);
    Pattern.SetDetailKeyFieldNames("MID");
    Pattern.SetMasterKeyFieldNames("IDX");
    TObject Level;
    Pattern.SetMasterRelation(Master->GetRelations()->Add(&Level), -1);
    ASSERT_NE(Pattern.GetMasterRelation(), nullptr);
    // The application frees the master's view while its pending edit posts.
    int Posts = 0;
    M.Table.BeforePost = [&](TDataSet*) {
        ++Posts;
        Master.reset();
    };
    M.Table.Edit();
    M.Table.FieldByName("NAME")->SetAsString("uno");
    // Asking whether the detail may move posts the master's pending edit, and the handler destroys
    // the master during that call. The pattern must notice this on return and not touch the freed
    // controller; the answer is false for this one call.
    EXPECT_FALSE(Pattern.CanFocusOtherRecord()) << "the master is gone";
    EXPECT_EQ(Posts, 1);
    // The master's end must also clear the pattern's link to the relation, or the next call would
    // follow a dangling pointer.
    EXPECT_EQ(Pattern.GetMasterRelation(), nullptr);
    EXPECT_TRUE(Pattern.CanFocusOtherRecord()) << "without a master nothing holds the detail";
}

TEST(DBDataRelationsTest, OnlyTheCurrentDetailTakesAChangedRecord) {
    TDBMasterDetail F;
    TTestDBDataController* C0 = F.Clone(0);
    TTestDBDataController* C2 = F.Clone(2);
    ASSERT_TRUE(C0 && C2);
    ASSERT_TRUE(F.IsCurrent(C2));
    // Puts the shared data set on the first row of the current detail, so the edit below belongs
    // to C2's row 0.
    ASSERT_TRUE(F.D.Locate("NAME", Variant("d"), {}));
    C2->ChangeFocusedRowIndex(0);
    // C0 gets a focus on "b" as bait: if the changed record were taken by focus alone, C0 would
    // show "a,x".
    C0->ChangeFocusedRowIndex(1);
    ASSERT_EQ(C0->GetFocusedRowIndex(), 1);
    // Another control edits the shared detail data set: its record is the
    // current detail's, never the other clone's focused one.
    F.D.Edit();
    F.D.FieldByName("NAME")->SetAsString("x");
    EXPECT_EQ(C0->Column(1), "a,b");
    EXPECT_EQ(C2->Column(1), "x,e,f");
    // Checked again after the post, because posting sends its own notification and could bring the
    // row into the wrong clone.
    F.D.Post();
    EXPECT_EQ(C0->Column(1), "a,b");
    EXPECT_EQ(C2->Column(1), "x,e,f");
}

TEST(DBDataRelationsTest, WithoutMasterKeyNamesAClonePositionsNothingAndShowsNoRows) {
    TDBMasterDetail F;
    F.Pattern.SetMasterKeyFieldNames("");
    EXPECT_EQ(F.Pattern.GetDetailKeyFieldNamesForPositioning(), "");
    EXPECT_FALSE(static_cast<TcxDBDataRelation*>(F.Relation)->HasMasterKey());
    // Counts requests for positioning; with no key there should be none.
    int Firsts = 0;
    F.Pattern.GetDataModeController()->OnDetailFirst = [&](TcxDBDataModeController*, TDataSet*,
                                                           const AnsiString&, const Variant&, bool&) {
        ++Firsts;
    };
    // Moves off the first row, so an unwanted First or Locate would show in the field value below.
    ASSERT_TRUE(F.D.Locate("NAME", Variant("d"), {}));
    TTestDBDataController* C1 = F.Clone(1);
    ASSERT_NE(C1, nullptr);
    // No key to tell its rows by: the clone shows none rather than another
    // master's, and the data set is not moved.
    EXPECT_TRUE(VarIsEmpty(C1->GetMasterKeyValues()));
    EXPECT_EQ(C1->GetRecordCount(), 0);
    EXPECT_EQ(Firsts, 0);
    EXPECT_EQ(F.D.FieldByName("NAME")->GetAsString(), "d");
    // The turn still passes to the clone although it has no rows to read.
    EXPECT_TRUE(F.IsCurrent(C1));
    EXPECT_FALSE(C1->IsDataSetOfOtherMaster());
    // Nothing to look for: no children, and no error.
    EXPECT_FALSE(F.Master.GetDetailHasChildren(0, 0));
}

TEST(DBDataRelationsTest, ChangingTheKeyNamesDropsTheClonesOfTheOldKeys) {
    TDBMasterDetail F;
    // Expanding creates the link object whose removal is checked below.
    ASSERT_TRUE(F.Master.ChangeDetailExpanding(1, true));
    ASSERT_EQ(F.Clone(1)->Column(1), "c");
    // The clones were read with the old keys, so they are dropped rather than kept with stale
    // rows. Pointers from earlier Clone calls are invalid after this, which is why the test asks
    // for the clone again each time.
    F.Pattern.SetMasterKeyFieldNames("");
    EXPECT_FALSE(F.Master.IsDetailLinkObjectExist(1, 0));
    EXPECT_EQ(static_cast<TcxDBDataRelation*>(F.Relation)->GetMasterKeyField(), nullptr);
    EXPECT_EQ(F.Clone(1)->GetRecordCount(), 0);
    F.Pattern.SetMasterKeyFieldNames("IDX");
    // Setting the name back is a change too: the empty clone made just above has to go, and the
    // next one reads "c" again.
    EXPECT_FALSE(F.Master.IsDetailLinkObjectExist(1, 0));
    EXPECT_EQ(F.Clone(1)->Column(1), "c");
}

TEST(DBDataRelationsTest, ANewDetailRecordTakesItsMastersKey) {
    for (bool Assign : {true, false}) {
        SCOPED_TRACE(Assign);
        TDBMasterDetail F;
        F.Pattern.SetKeyFieldNames("NAME"); // keyed, so the clone follows the data set
        TTestDBDataController* C0 = F.Clone(0);
        TTestDBDataController* C1 = F.Clone(1);
        ASSERT_TRUE(C0 && C1);
        if (!Assign) {
            // The options are copied, changed and set back on C1 alone; the pattern and C0 keep
            // theirs.
            TcxDataControllerOptions Options = C1->GetOptions();
            Options.Exclude(dcoAssignMasterDetailKeys);
            C1->SetOptions(Options);
        }
        ASSERT_TRUE(C1->IsKeyNavigation());
        ASSERT_TRUE(C1->GetDBProvider()->IsSyncMode());
        ASSERT_TRUE(C1->GetEditOperations() & dceopAppend);
        // C1 is the last clone made and holds the turn, so the new record belongs to master record
        // 1, whose IDX is 2.
        C1->Append();
        ASSERT_EQ(F.D.GetState(), dsInsert);
        // Only the clone that appends takes the new record.
        EXPECT_EQ(C1->GetRecordCount(), 2);
        EXPECT_TRUE(C1->IsEditing());
        EXPECT_EQ(C0->GetRecordCount(), 2);
        EXPECT_EQ(F.Pattern.GetRecordCount(), 0);
        // With the option the key is filled in as soon as the insert begins; without it the field
        // is null and reads as an empty string.
        EXPECT_EQ(VarToStr(F.D.FieldByName("MID")->GetValue()), Assign ? "2" : "");
        F.D.FieldByName("NAME")->SetAsString("new");
        F.D.Post();
        // Finds the posted row by name, as the key is what is being tested and may be null.
        ASSERT_TRUE(F.D.Locate("NAME", Variant("new"), {}));
        EXPECT_EQ(F.D.FieldByName("MID")->IsNull(), !Assign);
    }
}

TEST(DBDataRelationsTest, APatternTakesALocateOverAnEditAsAScroll) {
    TDBMasterDetail F;
    // A plain controller outside the relation, on the same source as the pattern.
    TTestDBDataController Other;
    Other.AddColumn("NAME");
    Other.SetKeyFieldNames("NAME");
    Other.SetDataSource(&F.DSource);
    F.D.First();
    F.D.Edit();
    F.D.FieldByName("NAME")->SetAsString("a2");
    // Takes the loads caused by the setup and the edit, so that the count below covers the locate
    // alone.
    F.Pattern.TakeLoads();
    // Another control focuses a record of its own: it locates over the
    // pending edit, which posts; the pattern has no rows to reload.
    ASSERT_TRUE(Other.LocateByKey(Variant("d")));
    EXPECT_EQ(F.D.FieldByName("NAME")->GetAsString(), "d");
    EXPECT_EQ(F.Pattern.TakeLoads(), 0);
    // Lets go of the source before the fixture is torn down; Other was declared after it.
    Other.SetDataSource(nullptr);
}

TEST(DBDataRelationsTest, APatternIsNeverInGridMode) {
    TDBMasterDetail F;
    // The setting is accepted on the pattern but has no effect there: IsGridMode stays false and
    // the link buffers a single record.
    F.Pattern.GetDataModeController()->SetGridMode(true);
    EXPECT_FALSE(F.Pattern.IsGridMode());
    EXPECT_EQ(F.Pattern.GetRecordCount(), 0);
    EXPECT_EQ(F.Pattern.GetDBProvider()->GetDataLink()->GetBufferCount(), 1);
    // Its clones are.
    TTestDBDataController* C = F.Clone(0);
    ASSERT_NE(C, nullptr);
    // The clone got the setting through Assign, and with a real master record it takes effect.
    EXPECT_TRUE(C->IsGridMode());
}
