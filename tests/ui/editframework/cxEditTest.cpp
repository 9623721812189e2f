/*
 * Drives real editor controls on a form to check values, events, validation, posting, keys,
 * buttons, repainting and shared properties. Most tests use the editor that the fixture makes:
 * they hook handlers to its active properties, act through setters or simulated input, and call
 * Pump so that queued messages run before the results are read. Type stands for an edit by the
 * user and a plain SetEditValue for one by code, and many checks depend on that difference. Small
 * subclasses record calls or change one decision of the base.
 */
#include "ui/editframework/cxEdit.h"

#include "ControlTestSupport.h"
#include "TestThemeSupport.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editframework/cxInplaceEditList.h"
#include "ui/foundation/cxLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Properties that compare values, validate and restore on Escape, as the
// text editors' do.
class TComparingProperties : public TcxCustomEditProperties {
    K_CLASS(TComparingProperties, TcxCustomEditProperties)
public:
    using TcxCustomEditProperties::TcxCustomEditProperties;
    bool CanCompareEditValue() override { return true; }
    bool CanValidate() override { return true; }
    bool CanResetEditValue() override { return true; }
};

// An editor with the comparing properties above, which shows its value as text and lets a test
// imitate typing.
class TTestEdit : public TcxCustomEdit {
    K_CLASS(TTestEdit, TcxCustomEdit)
public:
    explicit TTestEdit(TComponent* AOwner = nullptr)
        : TcxCustomEdit(AOwner, TComparingProperties::ClassRef()) {}
    void GetDisplayText(AnsiString& Text) override { Text = GetEditValue().AsString(); }
    // Records the index and does nothing else, so a test can see a release that ends without a
    // click.
    void DoButtonUp(int AButtonIndex) override { ButtonUps.push_back(AButtonIndex); }
    std::vector<int> ButtonUps;
    // A user edit, as the inner control's change would make it.
    void Type(const AnsiString& Text) {
        // While this flag is set, SetEditValue treats the value as the user's: read-only and
        // OnEditing can refuse it, and it marks the editor modified. It has to be reset, or later
        // values set by code would count as typed.
        SetUserAction(true);
        SetEditValue(Variant(Text));
        SetUserAction(false);
    }
};

// Logs which repository item each announcement of a change sees.
class TItemWatchingEdit : public TcxCustomEdit {
    K_CLASS(TItemWatchingEdit, TcxCustomEdit)
public:
    using TcxCustomEdit::TcxCustomEdit;
    void RepositoryItemChanging() override { Log.emplace_back("changing", GetRepositoryItem()); }
    void RepositoryItemChanged() override { Log.emplace_back("changed", GetRepositoryItem()); }
    std::vector<std::pair<std::string, TcxEditRepositoryItem*>> Log;
};

// An editor that announces every change of its properties as a change of
// its value, as editors whose look depends on their properties do.
class TAnnouncingEdit : public TcxCustomEdit {
    K_CLASS(TAnnouncingEdit, TcxCustomEdit)
public:
    // Defined further down, because this editor and its properties class name each other and the
    // properties class must be complete first.
    explicit TAnnouncingEdit(TComponent* AOwner = nullptr);
    void PropertiesChanged(TObject* Sender) override {
        TcxCustomEdit::PropertiesChanged(Sender);
        DoChange();
    }
};

class TAnnouncingProperties : public TcxCustomEditProperties {
    K_CLASS(TAnnouncingProperties, TcxCustomEditProperties)
public:
    using TcxCustomEditProperties::TcxCustomEditProperties;
    // Tells the in-place list which editor class to create for properties of this kind.
    const TComponentMeta* GetContainerClass() override { return TAnnouncingEdit::ClassRef(); }
};

TAnnouncingEdit::TAnnouncingEdit(TComponent* AOwner)
    : TcxCustomEdit(AOwner, TAnnouncingProperties::ClassRef()) {}

// Properties whose assignment fails while Refuse is set.
class TRefusingProperties : public TcxCustomEditProperties {
    K_CLASS(TRefusingProperties, TcxCustomEditProperties)
public:
    using TcxCustomEditProperties::TcxCustomEditProperties;
    // Static, because the failing Assign runs on the properties of an editor that the list creates
    // itself, which the test cannot reach beforehand. It must be set back to false before a later
    // assignment.
    static inline bool Refuse = false;
    const TComponentMeta* GetContainerClass() override;
    // Refuses before anything is copied, so the target keeps its old values.
    void Assign(TPersistent* Source) override {
        if (Refuse) throw Exception("refused");
        TcxCustomEditProperties::Assign(Source);
    }
};

class TRefusingEdit : public TcxCustomEdit {
    K_CLASS(TRefusingEdit, TcxCustomEdit)
public:
    explicit TRefusingEdit(TComponent* AOwner = nullptr) : TcxCustomEdit(AOwner, TRefusingProperties::ClassRef()) {}
    // A change of its properties is a change of the editor, announced
    // unless its change events are locked.
    void PropertiesChanged(TObject* Sender) override {
        TcxCustomEdit::PropertiesChanged(Sender);
        DoChange();
    }
};

const TComponentMeta* TRefusingProperties::GetContainerClass() {
    return TRefusingEdit::ClassRef();
}

struct TEvents {
    int Changes = 0, ValueChanges = 0;
    // Counts the two events apart, so that a test can see when just one of them fires.
    void Attach(TcxCustomEditProperties* P) {
        P->OnChange = [this](TObject*) { ++Changes; };
        P->OnEditValueChanged = [this](TObject*) { ++ValueChanges; };
    }
};

struct TcxCustomEditTest : TControlTest {
    TTestEdit* Edit = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        Edit = new TTestEdit(Form);
        // Construction ends with this separate call, which plain new does not make.
        Edit->AfterConstruction();
        // The bare base measures no content: a fixed height keeps room to click.
        Edit->SetAutoSize(false);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 24);
        // Lets the messages from creating and placing the control run, so that a test starts with
        // an idle editor.
        Pump();
    }
};

TEST_F(TcxCustomEditTest, EqualValueOfTheSameTypeFiresNothing) {
    TEvents E;
    Edit->SetEditValue(Variant(1.0));
    // Attached after the first value is set, so the setup does not count.
    E.Attach(Edit->GetActiveProperties());
    Edit->SetEditValue(Variant(1.0));
    EXPECT_EQ(E.Changes, 0);
    EXPECT_EQ(E.ValueChanges, 0);
    // 1 and 1.0 are equal as numbers but differ in type, and a different type is a change.
    Edit->SetEditValue(Variant(1));
    EXPECT_EQ(E.Changes, 1);
    EXPECT_EQ(E.ValueChanges, 1);
}

TEST_F(TcxCustomEditTest, LockedChangeFiresOnceAtTheFinalUnlock) {
    TEvents E;
    E.Attach(Edit->GetActiveProperties());
    Edit->LockChangeEvents(true);
    Edit->LockChangeEvents(true);
    Edit->SetEditValue(Variant(5));
    Edit->SetEditValue(Variant(6));
    // Two locks need two unlocks. Both values set in between end in a single pair of events at the
    // last unlock.
    Edit->LockChangeEvents(false);
    EXPECT_EQ(E.Changes, 0) << "a second lock level does not fire early";
    Edit->LockChangeEvents(false);
    EXPECT_EQ(E.Changes, 1);
    EXPECT_EQ(E.ValueChanges, 1);
}

TEST_F(TcxCustomEditTest, UserEditMarksModifiedAndCodeSetValueClearsIt) {
    Edit->Type("abc");
    EXPECT_TRUE(Edit->GetModified());
    EXPECT_TRUE(Edit->GetModifiedAfterEnter());
    // A value from code replaces the typed one and takes away the modified mark, so nothing is
    // left to post.
    Edit->SetEditValue(Variant(AnsiString("code")));
    EXPECT_FALSE(Edit->GetModified());
    EXPECT_FALSE(Edit->GetDataBinding()->IsEditModified()) << "a value set by code is never posted";
    EXPECT_FALSE(Edit->CanPostEditValue());
}

TEST_F(TcxCustomEditTest, ReadOnlyRefusesUserChanges) {
    Edit->GetActiveProperties()->SetReadOnly(true);
    // Read-only stops the user, not the program: this value gets through although the flag is
    // already set, and the typed one after it does not.
    Edit->SetEditValue(Variant(AnsiString("before")));
    Edit->Type("after");
    EXPECT_EQ(Edit->GetEditValue().AsString(), "before");
    EXPECT_FALSE(Edit->GetModified());
}

TEST_F(TcxCustomEditTest, OnEditingCanRefuse) {
    Edit->OnEditing = [](TObject*, bool& CanEdit) { CanEdit = false; };
    Edit->Type("x");
    // The editor starts with a null value, and the refused edit must leave it null.
    EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
}

TEST_F(TcxCustomEditTest, BaseBindingValidatesAndWritesNothing) {
    Edit->Type("posted");
    int Validations = 0;
    Edit->GetActiveProperties()->OnValidate = [&](TObject*, Variant&, AnsiString&, bool&) { ++Validations; };
    EXPECT_TRUE(Edit->ValidateEdit(true));
    Edit->WriteEditValue(false);
    // One validation after both calls: WriteEditValue adds none of its own here.
    EXPECT_EQ(Validations, 1);
    EXPECT_EQ(Edit->GetEditValue().AsString(), "posted");
    // The handler refers to a local counter, while the editor lives on until the form goes, so it
    // is taken off before the counter disappears.
    Edit->GetActiveProperties()->OnValidate = nullptr;
}

TEST_F(TcxCustomEditTest, ValidationErrorRaisesItsText) {
    Edit->Type("bad");
    Edit->GetActiveProperties()->OnValidate = [](TObject*, Variant&, AnsiString& Text, bool& Error) {
        Error = true;
        Text = "Nope";
    };
    try {
        // The argument decides how a failure is reported: true raises the handler's text as an
        // exception, false only returns false.
        Edit->ValidateEdit(true);
        ADD_FAILURE() << "no error raised";
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Nope");
    }
    EXPECT_FALSE(Edit->ValidateEdit(false));
    Edit->GetActiveProperties()->OnValidate = nullptr;
}

TEST_F(TcxCustomEditTest, EscapeRestoresTheValueSavedOnEntry) {
    Edit->SetEditValue(Variant(AnsiString("saved")));
    // Taking the focus saves the current value for Escape, so this has to come after the value is
    // set and before the typing.
    Edit->SetFocus();
    Pump();
    Edit->Type("typed");
    Word Key = VK_ESCAPE;
    Edit->DoEditKeyDown(Key, TShiftState());
    // The key is passed by reference, and zero marks it as used up.
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(Edit->GetEditValue().AsString(), "saved");
}

TEST_F(TcxCustomEditTest, ClearKeyClearsOnlyWhenSet) {
    Edit->SetEditValue(Variant(AnsiString("v")));
    Word Key = VK_DELETE;
    Edit->DoEditKeyDown(Key, TShiftState{ssCtrl});
    EXPECT_EQ(Edit->GetEditValue().AsString(), "v") << "ClearKey 0 never matches";
    Edit->GetActiveProperties()->ClearKey = ShortCut(VK_DELETE, TShiftState{ssCtrl});
    // A handled key comes back as zero, so the variable is filled again before each call.
    Key = VK_DELETE;
    Edit->DoEditKeyDown(Key, TShiftState{ssCtrl});
    EXPECT_TRUE(VarIsNull(Edit->GetEditValue()));
    EXPECT_EQ(Key, 0);
    Edit->GetActiveProperties()->ClearKey = 0;
}

TEST_F(TcxCustomEditTest, ReleasingOverThePressedButtonClicksIt) {
    auto* B = static_cast<TcxEditButton*>(Edit->GetActiveProperties()->GetButtons()->Add());
    B->SetWidth(20);
    std::vector<int> Clicks;
    Edit->GetActiveProperties()->OnButtonClick = [&](TObject*, int Index) { Clicks.push_back(Index); };
    Pump();
    // Brings the view info up to date with the new button before the mouse acts on it. The check
    // that follows makes sure that it is there.
    Edit->UpdateStateAtCursor(false);
    ASSERT_EQ(Edit->GetViewInfo()->GetButtonCount(), 1);
    // The editor is 120 wide with a button of 20 at its right end, so x = 110 falls inside the
    // button, and y = 12 is half its height.
    Click(Edit, 110, 12);
    Pump();
    EXPECT_EQ(Clicks, (std::vector<int>{0}));
    Edit->GetActiveProperties()->OnButtonClick = nullptr;
    Edit->GetActiveProperties()->GetButtons()->Clear();
}

TEST_F(TcxCustomEditTest, ClickKeyClicksTheDefaultButton) {
    auto* B = static_cast<TcxEditButton*>(Edit->GetActiveProperties()->GetButtons()->Add());
    Edit->GetActiveProperties()->GetButtons()->Add();
    // The second button is made the default one, so index 1 proves that the key follows this flag
    // and does not take the first button.
    static_cast<TcxEditButton*>(Edit->GetActiveProperties()->GetButtons()->GetItem(1))->SetDefault(true);
    (void)B;
    Pump();
    Edit->UpdateStateAtCursor(false);
    std::vector<int> Clicks;
    Edit->GetActiveProperties()->OnButtonClick = [&](TObject*, int Index) { Clicks.push_back(Index); };
    Word Key = VK_RETURN;
    // Ctrl+Enter is the click key as long as ClickKey keeps its default. It is used up by the
    // click, so the key comes back as zero.
    Edit->DoEditKeyDown(Key, TShiftState{ssCtrl});
    EXPECT_EQ(Clicks, (std::vector<int>{1}));
    EXPECT_EQ(Key, 0);
    Edit->GetActiveProperties()->OnButtonClick = nullptr;
    Edit->GetActiveProperties()->GetButtons()->Clear();
}

TEST_F(TcxCustomEditTest, DraggingOffAPressedButtonReleasesWithoutAClick) {
    static_cast<TcxEditButton*>(Edit->GetActiveProperties()->GetButtons()->Add())->SetWidth(20);
    std::vector<int> Clicks;
    Edit->GetActiveProperties()->OnButtonClick = [&](TObject*, int Index) { Clicks.push_back(Index); };
    Pump();
    Edit->UpdateStateAtCursor(false);
    Press(Edit, 110, 12);
    Pump();
    EXPECT_EQ(Edit->GetPressedButtonIndex(), 0);
    // x = 40 lies in the text part, well away from the button. The release is still reported for
    // button 0, but it no longer counts as a click.
    MoveTo(Edit, 40, 12);
    Release(Edit, 40, 12);
    Pump();
    EXPECT_EQ(Edit->ButtonUps, (std::vector<int>{0}));
    EXPECT_TRUE(Clicks.empty());
    Edit->GetActiveProperties()->OnButtonClick = nullptr;
    Edit->GetActiveProperties()->GetButtons()->Clear();
}

TEST_F(TcxCustomEditTest, CtrlEnterIsAnOrdinaryKeyWithoutButtons) {
    std::vector<Word> Downs;
    Edit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Downs.push_back(Key); };
    Edit->SetFocus();
    Pump();
    // Sends keys through the message queue, not straight to the key handler, so the whole path up
    // to OnKeyDown is covered. Ctrl goes down first and up last, so that it is held while Enter is
    // pressed.
    auto CtrlEnter = [&] {
        TestKey(VK_CONTROL, true);
        TestKey(VK_RETURN, true);
        TestKey(VK_RETURN, false);
        TestKey(VK_CONTROL, false);
        Pump();
    };
    CtrlEnter();
    // Ctrl itself is logged as well, so only Enter is counted.
    EXPECT_EQ(std::count(Downs.begin(), Downs.end(), VK_RETURN), 1);
    Downs.clear();
    auto* B = static_cast<TcxEditButton*>(Edit->GetActiveProperties()->GetButtons()->Add());
    // With a default button present, the same keys now click it and are taken before the event is
    // raised.
    B->SetDefault(true);
    Pump();
    Edit->UpdateStateAtCursor(false);
    int Clicks = 0;
    Edit->GetActiveProperties()->OnButtonClick = [&](TObject*, int) { ++Clicks; };
    CtrlEnter();
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(std::count(Downs.begin(), Downs.end(), VK_RETURN), 0)
        << "the click key never reaches OnKeyDown";
    Edit->GetActiveProperties()->OnButtonClick = nullptr;
    Edit->GetActiveProperties()->GetButtons()->Clear();
}

TEST_F(TcxCustomEditTest, EscapeWithoutAChangeReachesOnKeyPress) {
    std::vector<char> Presses;
    Edit->OnKeyPress = [&](TObject*, char& Key) { Presses.push_back(Key); };
    Edit->SetFocus();
    Pump();
    TestKey(VK_ESCAPE, true);
    TestKey(VK_ESCAPE, false);
    Pump();
    // 27 is the character for Escape. There was nothing to restore, so the key goes on to the
    // owner's handler.
    EXPECT_EQ(Presses, (std::vector<char>{27}));
    Presses.clear();
    // Now there is a change to undo. Windows turns one key press into a key message and a
    // character message, and using up the key has to cover the character too.
    Edit->Type("typed");
    TestKey(VK_ESCAPE, true);
    TestKey(VK_ESCAPE, false);
    Pump();
    EXPECT_TRUE(Presses.empty()) << "an Escape that restored the value is swallowed";
}

TEST_F(TcxCustomEditTest, InplacePostingGoesToTheOwnerAndSwallowsItsError) {
    // The cell editor belongs to the form, which frees it, so the test does not.
    auto* Cell = TcxCustomEdit::CreateInplace<TTestEdit>(Form);
    int Posts = 0;
    Cell->OnPostEditValue = [&](TObject*) { ++Posts; };
    Cell->Type("cell");
    // An in-place editor hands its value to its owner through OnPostEditValue. When that succeeds
    // the value no longer counts as modified.
    Cell->WriteEditValue(false);
    EXPECT_EQ(Posts, 1);
    EXPECT_FALSE(Cell->GetModified());
    Cell->Type("again");
    // The owner's error must stay inside the call, and the posting flag must be reset on that way
    // out as well, or the editor would look busy from then on.
    Cell->OnPostEditValue = [&](TObject*) { throw Exception("owner refuses"); };
    EXPECT_NO_THROW(Cell->WriteEditValue(false));
    EXPECT_FALSE(Cell->GetPosting());
}

TEST_F(TcxCustomEditTest, BasePublishesItsOwnThree) {
    for (const char* Name : {"RepositoryItem", "PropertiesEvents", "OnFocusChanged"})
        EXPECT_NE(GetPropInfo(TcxCustomEdit::ClassRef(), Name), nullptr) << Name;
    EXPECT_EQ(GetPropInfo(TcxCustomEdit::ClassRef(), "EditValue"), nullptr)
        << "the concrete editors publish the value";
}

TEST_F(TcxCustomEditTest, ForeignDeferredErrorBlockIsIgnored) {
    AnsiString Foreign("not ours");
    SendMessage(Edit->GetHandle(), CM_DEFERREDEDITERROR, reinterpret_cast<WPARAM>(&Foreign), 0);
    // The message carries an address. The editor has to compare it with the blocks it posted
    // itself before reading from it: 0x1234 points to nothing, so reading it would crash.
    SendMessage(Edit->GetHandle(), CM_DEFERREDEDITERROR, 0x1234, 0);
    EXPECT_EQ(Foreign, "not ours");
}

TEST_F(TcxCustomEditTest, OwnDeferredErrorIsRaisedOnce) {
    Edit->PostDeferredError("later");
    MSG Msg;
    // Takes the message out of the queue before it is delivered. Performing it by hand then brings
    // the exception to the test and not to the message loop.
    ASSERT_TRUE(PeekMessage(&Msg, Edit->GetHandle(), CM_DEFERREDEDITERROR, CM_DEFERREDEDITERROR, PM_REMOVE));
    EXPECT_THROW(Edit->Perform(Msg.message, Msg.wParam, 0), Exception);
    // The first delivery used the block up, so the same address must now be treated as unknown.
    EXPECT_NO_THROW(Edit->Perform(Msg.message, Msg.wParam, 0)) << "a block is taken back only once";
}

// A block belongs to the editor that posted it: another editor never takes
// it, and one that goes frees what it still had on the way.
TEST_F(TcxCustomEditTest, DeferredErrorBlockBelongsToItsEditor) {
    auto* Other = new TTestEdit(Form);
    Other->AfterConstruction();
    // A parent is needed before the second editor can have a window handle to receive messages.
    Other->SetParent(Form);
    Edit->PostDeferredError("mine");
    MSG Msg;
    ASSERT_TRUE(PeekMessage(&Msg, Edit->GetHandle(), CM_DEFERREDEDITERROR, CM_DEFERREDEDITERROR, PM_REMOVE));
    EXPECT_NO_THROW(Other->Perform(Msg.message, Msg.wParam, 0)) << "not the other editor's block";
    EXPECT_THROW(Edit->Perform(Msg.message, Msg.wParam, 0), Exception);
    Other->PostDeferredError("gone with its editor");
    // Removed before the editor is freed, because Windows discards the waiting messages of a
    // destroyed window.
    ASSERT_TRUE(PeekMessage(&Msg, Other->GetHandle(), CM_DEFERREDEDITERROR, CM_DEFERREDEDITERROR, PM_REMOVE));
    Other->Free();
    // The address is stale by now, and an editor that did not post it must leave it alone.
    EXPECT_NO_THROW(Edit->Perform(Msg.message, Msg.wParam, 0));
}

TEST_F(TcxCustomEditTest, EditorStylesKeepButtonValuesOutOfTheForm) {
    Edit->GetStyle()->SetButtonStyle(btsFlat);
    // The editor leaves its button values out of the stored form, so even an assigned one is not
    // written, while the border style is.
    EXPECT_FALSE(Edit->GetStyle()->IsButtonStyleStored());
    Edit->GetStyle()->SetBorderStyle(ebsFlat);
    EXPECT_TRUE(Edit->GetStyle()->IsEditBorderStyleStored());
}

TEST_F(TcxCustomEditTest, RepositoryItemSharesPropertiesAndItsDeathFreesTheLink) {
    TcxEditRepository Repository;
    TcxEditRepositoryItem* Item = Repository.CreateItem(TcxEditRepositoryItem::ClassRef());
    // The editor works with TComparingProperties but the item holds the plain base class, so the
    // item must be refused before anything is linked.
    EXPECT_THROW(Edit->SetRepositoryItem(Item), Exception) << "plain properties are not the editor's class";
    EXPECT_EQ(Edit->GetRepositoryItem(), nullptr) << "a refused item is not kept";
    // Two base editors share the item's properties and listen to it.
    TcxCustomEdit* Users[2];
    // Taken by reference, so that the new editors are written into the array.
    for (TcxCustomEdit*& E : Users) {
        E = new TcxCustomEdit(Form);
        E->AfterConstruction();
        E->SetRepositoryItem(Item);
        // The editor uses the item's own object, not a copy, which is why one change there reaches
        // both.
        EXPECT_EQ(E->GetActiveProperties(), Item->GetProperties());
    }
    EXPECT_EQ(Item->GetListenerCount(), 2);
    // Freeing the item has to reach both listeners. Otherwise an editor would keep pointing at
    // properties that are gone.
    Item->Free();
    for (TcxCustomEdit* E : Users) {
        EXPECT_EQ(E->GetRepositoryItem(), nullptr);
        EXPECT_EQ(E->GetActiveProperties(), E->GetProperties());
        // The own properties drive the editor again.
        int Changes = 0;
        E->GetProperties()->OnChange = [&](TObject*) { ++Changes; };
        E->GetProperties()->SetReadOnly(true);
        EXPECT_FALSE(E->CanModify());
        E->Free();
    }
}

TEST_F(TcxCustomEditTest, ARepositoryItemChangeIsAnnouncedBeforeAndAfter) {
    TcxEditRepository Repository;
    TcxEditRepositoryItem* A = Repository.CreateItem(TcxEditRepositoryItem::ClassRef());
    TcxEditRepositoryItem* B = Repository.CreateItem(TcxEditRepositoryItem::ClassRef());
    auto* E = new TItemWatchingEdit(Form);
    E->AfterConstruction();
    using TLog = std::vector<std::pair<std::string, TcxEditRepositoryItem*>>;
    E->SetRepositoryItem(A);
    // The first notice still sees the old item, here none, and the second already sees the new
    // one. A subclass can therefore let go of the old item before it takes up the new.
    EXPECT_EQ(E->Log, (TLog{{"changing", nullptr}, {"changed", A}}));
    E->Log.clear();
    E->SetRepositoryItem(A);
    EXPECT_TRUE(E->Log.empty()) << "the same item is no change";
    E->SetRepositoryItem(B);
    E->SetRepositoryItem(nullptr);
    // Going from A to B to nothing gives two full pairs, and setting null is announced like any
    // other change.
    EXPECT_EQ(E->Log, (TLog{{"changing", A}, {"changed", B}, {"changing", B}, {"changed", nullptr}}));
    E->Free();
}

TEST_F(TcxCustomEditTest, InplaceListReusesOneEditorPerProperties) {
    TcxInplaceEditList List;
    TcxCustomEditProperties A(nullptr), B(nullptr);
    TcxCustomEdit* EA = List.GetEdit(&A);
    EXPECT_EQ(List.GetEdit(&A), EA);
    TcxCustomEdit* EB = List.GetEdit(&B);
    EXPECT_NE(EA, EB);
    // Editors from the list start in-place and hidden, so they do not appear until somebody shows
    // them.
    EXPECT_TRUE(EA->GetIsInplace());
    EXPECT_FALSE(EA->GetVisible());
    // Two editors fit this class, and the one made first is returned.
    EXPECT_EQ(List.GetEditByPropertiesClass(TcxCustomEditProperties::ClassRef()), EA);
    List.RemoveEdit(&A);
    // Removing properties that are no longer listed is allowed and does nothing.
    List.RemoveEdit(&A);
    EXPECT_EQ(List.FindEdit(&A), nullptr);
    // Asking again after the removal makes a new entry.
    EXPECT_NE(List.GetEdit(&A), nullptr);
}

// The pairs are given in the order they were made; an editor made for a
// properties class is recorded under its own properties object.
TEST_F(TcxCustomEditTest, InplaceListGivesItsPairsByIndex) {
    TcxInplaceEditList List;
    TcxCustomEditProperties A(nullptr), B(nullptr);
    TcxCustomEdit* EA = List.GetEdit(&A);
    TcxCustomEdit* EB = List.GetEdit(&B);
    // No properties object is given here, so the new editor is listed under the one it has itself.
    TcxCustomEdit* EC = List.GetEditByPropertiesClass(TAnnouncingProperties::ClassRef());
    ASSERT_EQ(List.GetCount(), 3);
    struct TRow {
        TcxCustomEdit* Edit;
        TcxCustomEditProperties* Properties;
    };
    const TRow Rows[] = {{EA, &A}, {EB, &B}, {EC, EC->GetActiveProperties()}};
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(List.GetItem(I).Edit, Rows[I].Edit) << I;
        EXPECT_EQ(List.GetItem(I).Properties, Rows[I].Properties) << I;
    }
    List.RemoveEdit(&A);
    ASSERT_EQ(List.GetCount(), 2);
    // Removing the first pair moves the others down by one and keeps their order.
    EXPECT_EQ(List.GetItem(0).Edit, EB);
    EXPECT_EQ(List.GetItem(1).Edit, EC);
}

// An assignment that fails leaves the editor listed under its properties
// and its change events unlocked: a later change is announced.
TEST_F(TcxCustomEditTest, InplaceListUnlocksTheEventsWhenTheAssignmentFails) {
    TcxInplaceEditList List;
    TRefusingProperties P(nullptr);
    TRefusingProperties::Refuse = true;
    // The editor is put on the list before the properties are assigned, so it can still be found
    // after the exception.
    EXPECT_THROW(List.GetEdit(&P), Exception);
    TRefusingProperties::Refuse = false;
    TcxCustomEdit* E = List.FindEdit(&P);
    ASSERT_NE(E, nullptr);
    int Changes = 0;
    E->GetActiveProperties()->OnChange = [&](TObject*) { ++Changes; };
    // The value is inverted, so the setter has a real change to announce. If the lock had survived
    // the exception, the counter would stay at 0.
    E->GetActiveProperties()->SetAutoSelect(!E->GetActiveProperties()->GetAutoSelect());
    EXPECT_EQ(Changes, 1);
}

// An editor for a properties class is one whose properties are of exactly
// that class: an editor of a descendant's properties does not serve, and a
// new one is made and recorded under its own properties object.
TEST_F(TcxCustomEditTest, InplaceListMatchesAPropertiesClassExactly) {
    TcxInplaceEditList List;
    TAnnouncingProperties Derived(nullptr);
    TcxCustomEdit* ED = List.GetEdit(&Derived);
    TcxCustomEdit* E = List.GetEditByPropertiesClass(TcxCustomEditProperties::ClassRef());
    ASSERT_NE(E, nullptr);
    EXPECT_NE(E, ED);
    EXPECT_EQ(E->GetActiveProperties()->ClassType(), TcxCustomEditProperties::ClassRef());
    ASSERT_EQ(List.GetCount(), 2);
    EXPECT_EQ(List.GetItem(1).Properties, E->GetActiveProperties());
    // Passing the editor's own properties finds that same editor and does not create another.
    EXPECT_EQ(List.GetEdit(E->GetActiveProperties()), E);
    EXPECT_EQ(List.GetEditByPropertiesClass(TcxCustomEditProperties::ClassRef()), E);
    EXPECT_EQ(List.GetEditByPropertiesClass(TAnnouncingProperties::ClassRef()), ED);
    // Three more lookups have run since the last count, and none of them may have added a pair.
    EXPECT_EQ(List.GetCount(), 2);
}

TEST_F(TcxCustomEditTest, InplaceListDropsAPendingChange) {
    TcxInplaceEditList List;
    TAnnouncingProperties P(nullptr);
    int Changes = 0;
    P.OnChange = [&](TObject*) { ++Changes; };
    TcxCustomEdit* E = List.GetEdit(&P);
    ASSERT_NE(dynamic_cast<TAnnouncingEdit*>(E), nullptr);
    EXPECT_EQ(Changes, 0) << "the change raised by taking the properties is dropped";
    // AutoSelect is true by default, so this gives the next GetEdit a real difference to carry
    // over to the reused editor.
    P.SetAutoSelect(false);
    List.GetEdit(&P);
    EXPECT_EQ(Changes, 0) << "so is the one of a reused editor";
    // Outside the list the same change is announced.
    E->GetActiveProperties()->SetAutoSelect(true);
    EXPECT_EQ(Changes, 1);
}

// A modal form that closes with a result takes the text typed last: the
// focused editor validates it silently as the form goes; a cancelled form
// leaves it alone.
TEST_F(TcxCustomEditTest, ClosingModalFormRevalidatesTheFocusedEditorSilently) {
    for (TModalResult Result : {mrOk, mrCancel}) {
        auto* Dialog = new TForm(Application);
        Dialog->SetBorderStyle(bsNone);
        Dialog->SetBounds(150, 150, 200, 100);
        Dialog->AfterConstruction();
        auto* E = new TTestEdit(Dialog);
        E->AfterConstruction();
        E->SetAutoSize(false);
        E->SetParent(Dialog);
        E->SetBounds(10, 10, 120, 24);
        int Validations = 0;
        E->GetActiveProperties()->OnValidate = [&](TObject*, Variant&, AnsiString& Text, bool& Error) {
            ++Validations;
            // An error here must not escape the closing form.
            Error = true;
            Text = "Not now";
        };
        // ShowModal does not return until the form closes, so the typing has to happen inside its
        // message loop, started by a timer.
        auto* Timer = new TTimer(Dialog);
        Timer->SetInterval(100);
        Timer->SetOnTimer([&](TObject*) {
            // Stopped first, so that the steps below run once even if they let messages through.
            Timer->SetEnabled(false);
            E->SetFocus();
            E->Type("typed");
            // Setting a result ends the modal loop while the editor still has the focus and a
            // typed value.
            Dialog->SetModalResult(Result);
        });
        TModalResult Got = mrNone;
        // The handler always reports an error, so this also shows that the closing form neither
        // raises it nor changes its result.
        EXPECT_NO_THROW(Got = Dialog->ShowModal());
        EXPECT_EQ(Got, Result);
        EXPECT_EQ(Validations, Result == mrOk ? 1 : 0) << "result " << Result;
        E->GetActiveProperties()->OnValidate = nullptr;
        Dialog->Free();
    }
}

// An editor drawn by its inner control is not redrawn by itself after a
// failed validation; one that draws its own value is. A report without a
// text lets what is pending run before the caller goes on.
class TDrawCountingEdit : public TTestEdit {
    K_CLASS(TDrawCountingEdit, TTestEdit)
public:
    using TTestEdit::TTestEdit;
    // Lets a test choose between the two kinds of editor without building a real inner control.
    bool NeedsInnerEdit() override { return HasInner; }
    // Counts the request and draws nothing.
    void UpdateDrawValue() override { ++Draws; }
    bool HasInner = false;
    int Draws = 0;
};

struct TMessageCounter {
    UINT Msg = 0;
    int Seen = 0;
    // Sees messages as the application takes them from the queue, so a message counts only once
    // somebody pumps.
    void OnMessage(MSG& M, bool&) {
        if (M.message == Msg) ++Seen;
    }
};

TEST_F(TcxCustomEditTest, FailedValidationRedrawsOnlyAnEditorWithoutInnerControl) {
    for (bool Inner : {false, true}) {
        auto* E = new TDrawCountingEdit(Form);
        E->AfterConstruction();
        E->SetAutoSize(false);
        E->SetParent(Form);
        E->SetBounds(10, 40, 120, 24);
        E->HasInner = Inner;
        E->Type("bad");
        E->GetActiveProperties()->OnValidate = [](TObject*, Variant&, AnsiString& Text, bool& Error) {
            Error = true;
            Text = "";
        };
        // Setting up and typing may already have caused redraws, so counting starts just before
        // the validation.
        E->Draws = 0;
        TMessageCounter Counter{WM_USER + 77};
        Application->OnMessage = TMessageEvent(&Counter, &TMessageCounter::OnMessage);
        // Posted, not sent, so it waits in the queue. The test does not pump afterwards, so it can
        // be counted only if ValidateEdit lets messages run itself.
        PostMessage(Form->GetHandle(), Counter.Msg, 0, 0);
        EXPECT_FALSE(E->ValidateEdit(true));
        // Detached right after the call, because the counter is a local of this round and must not
        // be called later.
        Application->OnMessage = nullptr;
        EXPECT_EQ(E->Draws, Inner ? 0 : 1);
        EXPECT_EQ(Counter.Seen, 1) << "the pending message ran during the report";
        E->Free();
    }
}

// A binding that reports the value modified as a data link would, and
// records what it is given.
class TRecordingBinding : public TcxEditDataBinding {
public:
    using TcxEditDataBinding::TcxEditDataBinding;
    bool IsEditModified() override { return Modified; }
    void UpdateData(const Variant& Value) override {
        // Taking a value also clears the modified mark, as a completed write would.
        Posted.push_back(Value.AsString());
        Modified = false;
    }
    bool Modified = false;
    std::vector<AnsiString> Posted;
};

class TRecordingEdit : public TTestEdit {
    K_CLASS(TRecordingEdit, TTestEdit)
public:
    using TTestEdit::TTestEdit;
    // Replaces the binding that the editor would create for itself. Binding() relies on this when
    // it casts without a check.
    TcxEditDataBinding* CreateDataBinding() override { return new TRecordingBinding(this); }
    TRecordingBinding* Binding() { return static_cast<TRecordingBinding*>(GetDataBinding()); }
};

// Escape posts the restored value at once only with ImmediatePost; a
// stand-alone editor writes only what its binding reports modified.
TEST_F(TcxCustomEditTest, EscapePostsTheRestoredValueOnlyWithImmediatePost) {
    for (bool Immediate : {false, true}) {
        auto* E = new TRecordingEdit(Form);
        E->AfterConstruction();
        E->SetAutoSize(false);
        E->SetParent(Form);
        E->SetBounds(10, 40, 120, 24);
        E->GetActiveProperties()->ImmediatePost = Immediate;
        E->SetEditValue(Variant(AnsiString("saved")));
        // The value to restore is saved on entry, so the focus comes after "saved" is set.
        E->SetFocus();
        Pump();
        E->Type("typed");
        // The binding's mark is a plain field that typing does not touch, so the test sets it by
        // hand. Without it, nothing would be written in either round.
        E->Binding()->Modified = true;
        Word Key = VK_ESCAPE;
        E->DoEditKeyDown(Key, TShiftState());
        EXPECT_EQ(E->GetEditValue().AsString(), "saved");
        EXPECT_EQ(E->Binding()->Posted,
                  Immediate ? std::vector<AnsiString>{"saved"} : std::vector<AnsiString>{});
        // Leaving with nothing modified in the binding writes nothing more.
        E->Binding()->Posted.clear();
        // Without ImmediatePost nothing has cleared the mark so far, and leaving the editor would
        // then write the value.
        E->Binding()->Modified = false;
        // Moving the focus to the fixture's editor makes the tested one run its exit steps.
        Edit->SetFocus();
        Pump();
        EXPECT_TRUE(E->Binding()->Posted.empty());
        E->Free();
    }
}

// A themed frame follows the pointer (its Edit part turns hot) even when
// nothing else of the editor changes: the change is repainted.
TEST_F(TcxCustomEditTest, ThemedFrameTurningHotIsRepainted) {
    TThemeScript Script;
    Script.Margins[{"EDIT", 1, 1}] = TRect{1, 1, 1, 1};
    TTestThemeLibrary Themes(Script);
    // Hot tracking of the style is turned off, so the theme state is what reacts to the pointer.
    Edit->GetStyle()->SetHotTrack(false);
    Edit->GetStyle()->GetLookAndFeel()->SetNativeStyle(true);
    Edit->UpdateStateAtCursor(false);
    Pump();
    ASSERT_TRUE(Edit->GetViewInfo()->NativeStyle);
    ASSERT_EQ(Edit->GetViewInfo()->NativeState, 1);
    RECT Dirty{};
    // Nothing may be waiting for repaint at this point, or the check after the move would succeed
    // without proving anything.
    ASSERT_FALSE(GetUpdateRect(Edit->GetHandle(), &Dirty, FALSE));
    TestMouseMove(At(Edit, 50, 12).X, At(Edit, 50, 12).Y);
    // Called directly, so the test does not depend on when the mouse message arrives. The frame
    // goes from state 1 to state 2.
    Edit->UpdateHotTrack();
    EXPECT_EQ(Edit->GetViewInfo()->NativeState, 2);
    EXPECT_TRUE(GetUpdateRect(Edit->GetHandle(), &Dirty, FALSE)) << "the hot frame is to be painted";
    // The test theme library ends with this test but the editor does not, so the editor stops
    // using themes first.
    Edit->GetStyle()->GetLookAndFeel()->SetNativeStyle(false);
}

// The pointer entering an edit button repaints that button, not the whole
// editor.
TEST_F(TcxCustomEditTest, HoveringAButtonRepaintsOnlyThatButton) {
    auto* B = static_cast<TcxEditButton*>(Edit->GetActiveProperties()->GetButtons()->Add());
    B->SetWidth(20);
    Edit->GetStyle()->SetHotTrack(false);
    Edit->GetStyle()->SetButtonStyle(bts3D);
    Edit->UpdateStateAtCursor(false);
    Pump();
    ASSERT_EQ(Edit->GetViewInfo()->GetButtonCount(), 1);
    // Copied before the pointer moves. Its coordinates are those of the editor's client area, the
    // same as the update rectangle's.
    const TRect Button = Edit->GetViewInfo()->GetButton(0)->Bounds;
    RECT Dirty{};
    ASSERT_FALSE(GetUpdateRect(Edit->GetHandle(), &Dirty, FALSE));
    // Five pixels in from the left edge is well inside a button that is 20 wide.
    TestMouseMove(At(Edit, Button.Left + 5, 12).X, At(Edit, Button.Left + 5, 12).Y);
    Edit->UpdateHotTrack();
    ASSERT_EQ(Edit->GetViewInfo()->GetButton(0)->State, ebsHotState);
    ASSERT_TRUE(GetUpdateRect(Edit->GetHandle(), &Dirty, FALSE));
    // The rectangles must be equal. Merely containing the button would also hold if the whole
    // editor were repainted.
    EXPECT_EQ((TRect{Dirty.left, Dirty.top, Dirty.right, Dirty.bottom}), Button);
    Edit->GetActiveProperties()->GetButtons()->Clear();
}

} // namespace
