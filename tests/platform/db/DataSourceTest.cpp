// Data sources and links: state propagation, AutoEdit, the circular-link
// check, master links and field data links.
#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Log = std::vector<std::string>;

// Returns the data set still closed, so each test decides when Open happens relative to attaching
// sources and links. Rows are numbered from 1 and the name repeats the number: with Rows = 2 the
// records are (1, "r1") and (2, "r2"), which is where the "r1" and "r2" in the expected logs come
// from.
std::unique_ptr<TArrayDataSet> MakeDataSet(const char* Name, int Rows) {
    auto DS = std::make_unique<TArrayDataSet>();
    DS->SetName(Name);
    DS->GetFieldDefs()->Add("ID", ftInteger);
    DS->GetFieldDefs()->Add("Name", ftString, 10);
    for (int I = 1; I <= Rows; ++I)
        DS->AddRow({I, "r" + std::to_string(I)});
    return DS;
}

// A detail data set whose master is reached through a master data link.
class TDetailDataSet : public TArrayDataSet {
    K_CLASS(TDetailDataSet, TArrayDataSet)
public:
    TDetailDataSet() : FMasterLink(this) {}
    // Reports the source of the master, so a search for a loop can go on from this detail to its
    // master.
    TDataSource* GetDataSource() override { return FMasterLink.GetDataSource(); }
    void SetMasterSource(TDataSource* Value) {
        // The check runs before the link changes, so a refused source leaves the previous master
        // in place. Null skips the check and simply unlinks.
        if (Value && IsLinkedTo(Value)) DatabaseError(SCircularDataLink, this);
        FMasterLink.SetDataSource(Value);
    }
    TMasterDataLink& MasterLink() { return FMasterLink; }

private:
    TMasterDataLink FMasterLink;
};

} // namespace

TEST(DataSource, StateFollowsTheDataSetAndEnabled) {
    auto DS = MakeDataSet("A", 2);
    TDataSource Src;
    Log Events;
    Src.OnStateChange = [&Events](TObject* S) {
        Events.push_back(std::string("state ") + std::to_string(static_cast<TDataSource*>(S)->GetState()));
    };
    Src.OnDataChange = [&Events](TObject*, TField* F) {
        Events.push_back("data " + (F ? F->GetFieldName() : std::string("nil")));
    };
    Src.SetDataSet(DS.get());
    EXPECT_EQ(Src.GetState(), dsInactive);
    DS->Open();
    EXPECT_EQ(Src.GetState(), dsBrowse);
    DS->Edit();
    DS->FieldByName("Name")->SetAsString("x");
    DS->Post();
    // Attaching the closed data set logs nothing. Open gives "state 1" and "data nil", Edit gives
    // "state 2" and "data nil", the assignment gives "data Name", and Post gives the last two
    // entries.
    EXPECT_EQ(Events,
              (Log{"state 1", "data nil", "state 2", "data nil", "data Name", "state 1", "data nil"}));
    // The data set stays open in browse state here; disabling only changes what the source
    // reports, so enabling it again shows dsBrowse without a reopen.
    Src.SetEnabled(false);
    EXPECT_EQ(Src.GetState(), dsInactive);
    Src.SetEnabled(true);
    EXPECT_EQ(Src.GetState(), dsBrowse);
    DS.reset();
    EXPECT_EQ(Src.GetDataSet(), nullptr) << "a freed data set leaves its sources";
    EXPECT_EQ(Src.GetState(), dsInactive);
}

TEST(DataSource, FreedDataSetLeavesTheSource) {
    TDataSource Src;
    auto* DS = new TArrayDataSet;
    DS->GetFieldDefs()->Add("ID", ftInteger);
    Src.SetDataSet(DS);
    DS->Open();
    // Free deletes the object while it is still open and attached, which is why this test holds a
    // raw pointer instead of a unique_ptr.
    DS->Free();
    EXPECT_EQ(Src.GetDataSet(), nullptr);
    EXPECT_EQ(Src.GetState(), dsInactive);
}

TEST(DataSource, AutoEditThroughALink) {
    auto DS = MakeDataSet("A", 2);
    TDataSource Src;
    Src.SetDataSet(DS.get());
    TRecordingLink Link(nullptr, "L");
    Link.SetDataSource(&Src);
    DS->Open();
    EXPECT_TRUE(Link.Edit());
    EXPECT_EQ(DS->GetState(), dsEdit);
    EXPECT_TRUE(Link.GetEditing());
    // Back to browse state first, otherwise the refused Edit below could not be told from a data
    // set that was already editing.
    DS->Cancel();
    Src.SetAutoEdit(false);
    EXPECT_FALSE(Link.Edit());
    EXPECT_EQ(DS->GetState(), dsBrowse);
    // AutoEdit is switched on again so that the read-only flag alone accounts for the next
    // refusal.
    Src.SetAutoEdit(true);
    Link.SetReadOnly(true);
    EXPECT_FALSE(Link.Edit());
    EXPECT_EQ(DS->GetState(), dsBrowse);
}

TEST(DataSource, LinkNotificationsInOrder) {
    auto DS = MakeDataSet("A", 3);
    TDataSource Src;
    Src.SetDataSet(DS.get());
    Log Events;
    TRecordingLink Link(&Events, "L");
    Link.LogNotifications = true;
    Link.SetDataSource(&Src);
    DS->Open();
    DS->Next();
    DS->Edit();
    DS->FieldByName("Name")->SetAsString("x");
    DS->Post();
    // By step: Open gives the first two entries, Next the following six, Edit the next five up to
    // "L.RecordChanged(nil)", and the assignment the pair naming the field. Post gives the rest:
    // the link is asked for its data before the state returns to browse, and the data-set change
    // comes last.
    EXPECT_EQ(Events, (Log{"L:deUpdateState",         "L.ActiveChanged(true)", "L:deCheckBrowseMode",
                           "L.CheckBrowseMode",       "L:deDataSetScroll(-1)", "L.DataSetScrolled(1)",
                           "L.DataSetChanged",        "L.RecordChanged(nil)",  "L:deCheckBrowseMode",
                           "L.CheckBrowseMode",       "L:deUpdateState",       "L.EditingChanged(true)",
                           "L:deRecordChange",        "L.RecordChanged(nil)",  "L:deFieldChange(Name)",
                           "L.RecordChanged(Name)",   "L:deUpdateRecord",      "L.UpdateData",
                           "L:deCheckBrowseMode",     "L.CheckBrowseMode",     "L:deUpdateState",
                           "L.EditingChanged(false)", "L:deDataSetChange",     "L.DataSetChanged",
                           "L.RecordChanged(nil)"}));
}

namespace {

// A link that writes a value while the record is updated: its own field
// change must not come back to it.
class TWritingLink : public TDataLink {
    K_CLASS(TWritingLink, TDataLink)
public:
    int RecordChanges = 0;

protected:
    // Runs in the course of Post, before the record is stored, so the value written here is the
    // one the posted record keeps.
    void UpdateData() override { GetDataSet()->FieldByName("Name")->SetAsString("from link"); }
    void RecordChanged(TField*) override { ++RecordChanges; }
};

} // namespace

TEST(DataSource, ALinkDoesNotHearItsOwnUpdate) {
    auto DS = MakeDataSet("A", 1);
    TDataSource Src;
    Src.SetDataSet(DS.get());
    TWritingLink Writer;
    Writer.SetDataSource(&Src);
    Log Events;
    TRecordingLink Other(&Events, "O");
    Other.SetDataSource(&Src);
    DS->Open();
    DS->Edit();
    // Open and Edit have already raised record changes, so the counter and the log start afresh
    // just before Post.
    Writer.RecordChanges = 0;
    Events.clear();
    DS->Post();
    EXPECT_EQ(Writer.RecordChanges, 1) << "only the data-set change after the post";
    // Writer was attached first, so its write reaches the other link before that link gets its own
    // update request.
    EXPECT_EQ(Events.front(), "O:deFieldChange(Name)");
    EXPECT_EQ(DS->FieldByName("Name")->GetAsString(), "from link");
}

TEST(DataSource, CircularLinksAreRefused) {
    TDetailDataSet A, B;
    A.SetName("A");
    B.SetName("B");
    A.GetFieldDefs()->Add("ID", ftInteger);
    B.GetFieldDefs()->Add("ID", ftInteger);
    TDataSource SrcA, SrcB;
    SrcA.SetName("SrcA");
    SrcA.SetDataSet(&A);
    SrcB.SetDataSet(&B);
    B.SetMasterSource(&SrcA); // A is B's master
    try {
        // The loop would run from A through SrcB to B, then through SrcA back to A. The message
        // names A because the detail raises the error itself.
        A.SetMasterSource(&SrcB);
        FAIL() << "B's master is A";
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "A: Circular datalinks are not allowed");
    }
    // The shortest loop: a data set whose master source shows that same data set.
    EXPECT_THROW(A.SetMasterSource(&SrcA), EDatabaseError);
    // The source side: a source may not show a data set whose masters lead
    // back to the source itself.
    TDataSource Loop;
    Loop.SetName("Loop");
    TDetailDataSet C;
    C.GetFieldDefs()->Add("ID", ftInteger);
    C.SetMasterSource(&Loop);
    try {
        Loop.SetDataSet(&C);
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Loop: Circular datalinks are not allowed");
    }
    C.SetMasterSource(nullptr);
    // Locals are destroyed in reverse order, so SrcA goes before B. Unlinking here means B's
    // master link never refers to a source that is already gone.
    B.SetMasterSource(nullptr);
}

TEST(DataSource, MasterLinkFollowsTheMasterRecord) {
    auto Master = MakeDataSet("M", 3);
    TDataSource Src;
    Src.SetDataSet(Master.get());
    TDetailDataSet Detail;
    Detail.GetFieldDefs()->Add("ID", ftInteger);
    Detail.SetMasterSource(&Src);
    Detail.MasterLink().SetFieldNames("ID");
    Log Events;
    // The handler logs the master's current ID, so the log shows which record the master stood on
    // when the link fired.
    Detail.MasterLink().OnMasterChange = [&](TObject*) {
        Events.push_back("change " + Master->FieldByName("ID")->GetAsString());
    };
    Detail.MasterLink().OnMasterDisable = [&](TObject*) { Events.push_back("disable"); };
    // The detail opens first, while its master is still closed; the first "change" entry comes
    // from opening the master.
    Detail.Open();
    Master->Open();
    ASSERT_EQ(Detail.MasterLink().GetFields().size(), 1u);
    EXPECT_EQ(Detail.MasterLink().GetFields()[0], Master->FieldByName("ID"));
    Master->Next();
    Master->Edit();
    Master->FieldByName("Name")->SetAsString("n"); // not a link field
    Master->FieldByName("ID")->SetAsInteger(9);
    Master->Post();
    Master->Close();
    // Open logs 1, Next logs 2, Edit repeats 2, the new ID logs 9, Post repeats 9 and Close logs
    // "disable". The write to Name leaves no entry because only ID is a link field.
    EXPECT_EQ(Events, (Log{"change 1", "change 2", "change 2", "change 9", "change 9", "disable"}));
    // Events is declared after Detail and so is destroyed before it; unlinking now keeps a late
    // notification from reaching handlers that refer to the log.
    Detail.SetMasterSource(nullptr);
}

TEST(DataSource, FieldDataLinkFollowsItsField) {
    auto DS = MakeDataSet("A", 2);
    TDataSource Src;
    Src.SetDataSet(DS.get());
    TFieldDataLink Link;
    Log Events;
    Link.OnDataChange = [&](TObject*) {
        Events.push_back("data " + (Link.GetField() ? Link.GetField()->GetAsString() : std::string("-")));
    };
    Link.OnEditingChange = [&](TObject*) { Events.push_back(Link.GetEditing() ? "editing" : "browsing"); };
    Link.OnUpdateData = [&](TObject*) {
        Events.push_back("update");
        Link.GetField()->SetAsString("typed");
    };
    // The name is set while there is no data set to look it up in; the field is found when the
    // data set opens.
    Link.SetFieldName("Name");
    Link.SetDataSource(&Src);
    DS->Open();
    EXPECT_EQ(Link.GetField(), DS->FieldByName("Name"));
    DS->Next();
    DS->Edit();
    DS->FieldByName("ID")->SetAsInteger(5); // another field: no reload
    Link.Modified();
    DS->Post();
    // Open and Next each load the field, Edit logs "editing" and a reload, and Post logs the last
    // three. No "data" entry stands between "update" and "browsing", so the link's own write is
    // not reported back to it.
    EXPECT_EQ(Events, (Log{"data r1", "data r2", "editing", "data r2", "update", "browsing", "data typed"}));
    EXPECT_EQ(DS->FieldByName("Name")->GetAsString(), "typed");
}

TEST(DataSource, FieldDataLinkNamesTheControlForAMissingField) {
    auto DS = MakeDataSet("A", 1);
    TDataSource Src;
    Src.SetDataSet(DS.get());
    TComponent Control;
    Control.SetName("Edit1");
    TFieldDataLink Link;
    Link.SetControl(&Control);
    Link.SetDataSource(&Src);
    // An unknown name is accepted while the data set is closed; the error comes from Open and
    // carries the name of the control.
    Link.SetFieldName("Nope");
    try {
        DS->Open();
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Edit1: Field 'Nope' not found");
    }
}

TEST(DataSource, FocusControlReachesTheLinks) {
    auto DS = MakeDataSet("A", 1);
    TDataSource Src;
    Src.SetDataSet(DS.get());
    Log Events;
    TRecordingLink Link(&Events, "L");
    Link.SetDataSource(&Src);
    DS->Open();
    // Drops what Open logged, so the comparison proves that focusing a field sends this one event
    // and nothing else.
    Events.clear();
    DS->FieldByName("ID")->FocusControl();
    EXPECT_EQ(Events, (Log{"L:deFocusControl"}));
}

namespace {

// A right-to-left control mirrors only a field that asks for no alignment of
// its own; a left-to-right control never gets a right-aligned window.
TEST(DataSource, RightToLeftAlignmentFollowsTheField) {
    TStringField Text(nullptr);
    TStringField Right(nullptr);
    Right.SetAlignment(taRightJustify);
    TStringField Centre(nullptr);
    Centre.SetAlignment(taCenter);
    // A null field counts as one that asks for no alignment, so it is mirrored in a right-to-left
    // control. Text keeps the default alignment and behaves the same way.
    const struct {
        bool RightToLeft;
        TField* Field;
        bool Expected;
    } Cases[] = {
        {true, &Text, true},   {true, nullptr, true},    {true, &Right, false},
        {true, &Centre, false}, {false, &Text, false},   {false, &Right, false},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(DBUseRightToLeftAlignment(C.RightToLeft, C.Field), C.Expected)
            << C.RightToLeft << " " << (C.Field ? static_cast<int>(C.Field->GetAlignment()) : -1);
}

} // namespace
