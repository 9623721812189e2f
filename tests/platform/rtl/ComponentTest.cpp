/*
 * Tests component ownership, notification, naming and state with TProbe, which writes what happens
 * to it into a journal. The journal is a global pointer that the ComponentTest fixture sets to its
 * Entries before a test and clears after it. Components made with an owner are freed by that owner
 * unless the test frees them first; those made with a null owner are freed by the test or live on
 * its stack. Tests that check the journal build their components first, clear Entries and then
 * take the step under test, so the entries from the setup do not get in the way.
 */
#include "platform/rtl/Component.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TypInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what happens to components, in order, as "who:what:whom" entries.
std::vector<std::string>* Journal = nullptr;

void Log(const std::string& Entry) {
    if (Journal) Journal->push_back(Entry);
}

class TProbe : public TComponent {
    K_CLASS(TProbe, TComponent)
public:
    explicit TProbe(TComponent* AOwner) : TComponent(AOwner) {}
    // Runs before the TComponent destructor, so the name can still be read, and an owner logs its
    // entry before the components it owns go.
    ~TProbe() override { Log(Label() + ":destroyed"); }

    std::string Label() const { return GetName().empty() ? std::string("?") : GetName(); }

    // Logs first and then calls the inherited method, which passes the notice on to owned
    // components; that is why an owner's entry precedes theirs. On opRemove a matching Watched is
    // set to null, which is how the tests see that the notice arrived.
    void Notification(TComponent* AComponent, TOperation Operation) override {
        std::string Other = AComponent && !AComponent->GetName().empty() ? AComponent->GetName() : "?";
        Log(Label() + (Operation == opInsert ? ":insert:" : ":remove:") + Other);
        if (Operation == opRemove && AComponent == Watched) Watched = nullptr;
        inherited::Notification(AComponent, Operation);
    }
    void Loaded() override {
        inherited::Loaded();
        ++LoadedCalls;
    }

    TComponent* Watched = nullptr;
    int LoadedCalls = 0;
};

class TDerivedProbe : public TProbe {
    K_CLASS(TDerivedProbe, TProbe)
public:
    using TProbe::TProbe;
};

// A notified component that forgets to call the inherited Notification.
class TForgetful : public TComponent {
    K_CLASS(TForgetful, TComponent)
public:
    using TComponent::TComponent;
    void Notification(TComponent*, TOperation Operation) override {
        if (Operation == opRemove) ++Removals;
    }
    int Removals = 0;
};

// Records the class a free notification arrives with.
class TClassSpy : public TComponent {
    K_CLASS(TClassSpy, TComponent)
public:
    using TComponent::TComponent;
    void Notification(TComponent* AComponent, TOperation Operation) override {
        // During destruction a C++ object turns into its base class step by step, so the class
        // name seen here tells whether the notice came before the derived destructor ran.
        if (Operation == opRemove && AComponent) SeenClass = AComponent->ClassName();
        inherited::Notification(AComponent, Operation);
    }
    AnsiString SeenClass;
};

// With an owner the result belongs to it; with null the caller has to free it. The name is set
// after construction, when the owner already holds the component, so a clash with a sibling raises
// here.
TProbe* Make(TComponent* Owner, const char* Name) {
    auto* P = new TProbe(Owner);
    P->SetName(Name);
    return P;
}

class ComponentTest : public ::testing::Test {
protected:
    // Locals of a test body are destroyed before TearDown, so their last entries still go into
    // Entries, and Journal is cleared before the vector itself goes.
    void SetUp() override { Journal = &Entries; }
    void TearDown() override { Journal = nullptr; }
    std::vector<std::string> Entries;
};

} // namespace

TEST_F(ComponentTest, OwnerKeepsComponentsInCreationOrder) {
    TComponent Owner(nullptr);
    TProbe* A = Make(&Owner, "A");
    TProbe* B = Make(&Owner, "B");
    TProbe* C = Make(&Owner, "C");
    ASSERT_EQ(Owner.GetComponentCount(), 3);
    EXPECT_EQ(Owner.GetComponent(0), A);
    EXPECT_EQ(Owner.GetComponent(1), B);
    EXPECT_EQ(Owner.GetComponent(2), C);
    EXPECT_EQ(B->Owner(), &Owner);
    EXPECT_EQ(B->GetOwner(), &Owner);
    EXPECT_EQ(C->GetComponentIndex(), 2);
    try {
        Owner.GetComponent(3);
        FAIL() << "no error";
    } catch (const EListError& E) {
        EXPECT_STREQ(E.what(), "List index out of bounds (3)");
    }
    // Moves C from index 2 to the front, giving C, A, B; the next call brings it back to the end
    // for A, B, C.
    C->SetComponentIndex(0);
    EXPECT_EQ(Owner.GetComponent(0), C);
    EXPECT_EQ(Owner.GetComponent(1), A);
    C->SetComponentIndex(99); // clamped to the last place
    EXPECT_EQ(Owner.GetComponent(2), C);
}

TEST_F(ComponentTest, OwnerFreesItsComponentsLastFirst) {
    auto* Owner = new TProbe(nullptr);
    Owner->SetName("Owner");
    Make(Owner, "A");
    TProbe* B = Make(Owner, "B");
    // B1 belongs to B, not to Owner, so it goes right after B and before A.
    Make(B, "B1");
    Make(Owner, "C");
    Entries.clear();
    Owner->Free();
    // A class's own destructor runs first; then the owned components go
    // from the last to the first, each taking its own along. Nobody asked
    // for free notifications, so the owner is not told of each one.
    std::vector<std::string> Expected = {"Owner:destroyed", "C:destroyed", "B:destroyed", "B1:destroyed",
                                         "A:destroyed"};
    EXPECT_EQ(Entries, Expected);
}

TEST_F(ComponentTest, ComponentFreedDirectlyLeavesOwnerAndSiblingsHear) {
    TProbe Owner(nullptr);
    Owner.SetName("Owner");
    TProbe* A = Make(&Owner, "A");
    TProbe* B = Make(&Owner, "B");
    A->Watched = B;
    Entries.clear();
    B->Free();
    EXPECT_EQ(Owner.GetComponentCount(), 1);
    EXPECT_EQ(Owner.FindComponent("B"), nullptr);
    EXPECT_EQ(A->Watched, nullptr); // told through the owner
    ASSERT_FALSE(Entries.empty());
    // B's own destructor logs first; the removal notices come after it. Owner hears directly and
    // hands the notice to A, which never asked for it.
    EXPECT_EQ(Entries.front(), "B:destroyed");
    EXPECT_NE(std::find(Entries.begin(), Entries.end(), "Owner:remove:B"), Entries.end());
    EXPECT_NE(std::find(Entries.begin(), Entries.end(), "A:remove:B"), Entries.end());
}

TEST_F(ComponentTest, InsertIsAnnouncedToOwnerAndItsComponents) {
    TProbe Owner(nullptr);
    Owner.SetName("Owner");
    TProbe* A = Make(&Owner, "A");
    Entries.clear();
    auto* B = new TProbe(nullptr);
    B->SetName("B");
    Owner.InsertComponent(B);
    // B is already in the list when the notice goes out, so it hears of its own insertion. The
    // owned components are told from the last to the first, B before A.
    std::vector<std::string> Expected = {"Owner:insert:B", "B:insert:B", "A:insert:B"};
    EXPECT_EQ(Entries, Expected);
    EXPECT_EQ(B->Owner(), &Owner);
    (void)A;
}

TEST_F(ComponentTest, FreeNotificationWorksBothWaysAndEndsWithEitherSide) {
    // Two separate owners, so a notice cannot reach the client by way of a common owner and has to
    // come from the FreeNotification link.
    TComponent FormA(nullptr), FormB(nullptr);
    TProbe* Source = Make(&FormA, "Source");
    TProbe* Client = Make(&FormB, "Client");
    Client->Watched = Source;
    Source->FreeNotification(Client);
    EXPECT_TRUE(Source->GetComponentState().Contains(csFreeNotification));
    Entries.clear();
    Source->Free();
    EXPECT_EQ(Client->Watched, nullptr);
    EXPECT_NE(std::find(Entries.begin(), Entries.end(), "Client:remove:Source"), Entries.end());

    // The other direction: the client dies first and the source is told.
    TProbe* Source2 = Make(&FormA, "Source2");
    TProbe* Client2 = Make(&FormB, "Client2");
    // The request is made on Source2, yet the link holds both ways: freeing Client2 sends Source2
    // a removal, and its Watched is cleared.
    Source2->FreeNotification(Client2);
    Source2->Watched = Client2;
    Client2->Free();
    EXPECT_EQ(Source2->Watched, nullptr);

    // Withdrawn notifications are not sent.
    TProbe* Source3 = Make(&FormA, "Source3");
    TProbe* Client3 = Make(&FormB, "Client3");
    Source3->FreeNotification(Client3);
    Source3->RemoveFreeNotification(Client3);
    Client3->Watched = Source3;
    Entries.clear();
    Source3->Free();
    EXPECT_EQ(Client3->Watched, Source3);
    EXPECT_EQ(std::find(Entries.begin(), Entries.end(), "Client3:remove:Source3"), Entries.end());
}

TEST_F(ComponentTest, FreeNotificationArrivesWhileTheObjectIsWhole) {
    TClassSpy Spy(nullptr);
    auto* Gone = new TDerivedProbe(nullptr);
    Gone->FreeNotification(&Spy);
    Gone->Free();
    EXPECT_EQ(Spy.SeenClass, "TDerivedProbe");
}

TEST_F(ComponentTest, OwnedComponentThatAskedIsRemovedWithNotificationWhenOwnerDies) {
    TProbe Outsider(nullptr);
    Outsider.SetName("Outsider");
    auto* Owner = new TProbe(nullptr);
    Owner->SetName("Owner");
    Make(Owner, "Sibling");
    TProbe* Inner = Make(Owner, "Inner");
    Inner->FreeNotification(&Outsider);
    Outsider.Watched = Inner;
    Entries.clear();
    // Inner was added last and is freed first, while Sibling is still owned. Because a free
    // notification was requested on Inner, it is removed with a notice, unlike the silent removals
    // in OwnerFreesItsComponentsLastFirst.
    Owner->Free();
    EXPECT_EQ(Outsider.Watched, nullptr);
    // The owner passes the removal on to the components it still holds.
    EXPECT_NE(std::find(Entries.begin(), Entries.end(), "Sibling:remove:Inner"), Entries.end());
}

TEST_F(ComponentTest, NotificationOverrideWithoutInheritedDoesNotStall) {
    TForgetful Listener(nullptr);
    auto* Gone = new TComponent(nullptr);
    Gone->FreeNotification(&Listener);
    Gone->Free(); // would loop for ever if the link were dropped only by the inherited call
    EXPECT_EQ(Listener.Removals, 1);
    auto* Later = new TComponent(nullptr);
    Later->FreeNotification(&Listener);
    delete Later; // a bare delete sends the notifications too
    EXPECT_EQ(Listener.Removals, 2);
}

TEST_F(ComponentTest, DestroyingMarksTheWholeTree) {
    auto* Owner = new TComponent(nullptr);
    auto* Child = new TComponent(Owner);
    auto* Grandchild = new TComponent(Child);
    // Called by hand so the flag can be checked while the three objects still exist. It spreads
    // from Owner to Child and on to Grandchild; the delete below then frees the tree.
    Owner->BeforeDestruction();
    EXPECT_TRUE(Owner->IsDestroying());
    EXPECT_TRUE(Child->IsDestroying());
    EXPECT_TRUE(Grandchild->GetComponentState().Contains(csDestroying));
    delete Owner;
}

TEST_F(ComponentTest, NamesAreValidatedAndUniquePerOwner) {
    TComponent Owner(nullptr);
    TProbe* A = Make(&Owner, "Button1");
    struct Case {
        const char* Name;
        const char* Error; // null: accepted
    };
    // A name starts with a letter or underscore and goes on with letters, digits or underscores;
    // an empty name is accepted too. The last two rows clash with A, called Button1, because case
    // is ignored in the comparison.
    const std::vector<Case> Cases = {
        {"Edit1", nullptr},
        {"_x", nullptr},
        {"a1_b2", nullptr},
        {"", nullptr},
        {"1abc", "''1abc'' is not a valid component name"},
        {"my name", "''my name'' is not a valid component name"},
        {"a.b", "''a.b'' is not a valid component name"},
        {"Button1", "A component named Button1 already exists"},
        {"BUTTON1", "A component named BUTTON1 already exists"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A fresh component for each row, so a rejected name can be shown to leave the old one,
        // Other, in place.
        TProbe* B = Make(&Owner, "Other");
        try {
            B->SetName(C.Name);
            EXPECT_EQ(C.Error, nullptr);
            EXPECT_EQ(B->GetName(), C.Name);
        } catch (const EComponentError& E) {
            ASSERT_NE(C.Error, nullptr) << E.what();
            EXPECT_STREQ(E.what(), C.Error);
            EXPECT_EQ(B->GetName(), "Other");
        }
        B->Free();
    }
    // A rename that changes only the case is allowed.
    A->SetName("BUTTON1");
    EXPECT_EQ(A->GetName(), "BUTTON1");
    // Components of different owners, or without owner, may share a name.
    TComponent Other(nullptr);
    TProbe* Twin = Make(&Other, "BUTTON1");
    EXPECT_EQ(Twin->GetName(), "BUTTON1");
    TProbe Loose(nullptr);
    Loose.SetName("BUTTON1");
    // Inserting a component whose name is taken fails and leaves it alone.
    TProbe* Dup = Make(nullptr, "Button1");
    // The insertion is refused as a whole: Dup stays without an owner, so the test frees it.
    EXPECT_THROW(Owner.InsertComponent(Dup), EComponentError);
    EXPECT_EQ(Dup->Owner(), nullptr);
    Dup->Free();
}

TEST_F(ComponentTest, FindComponentIgnoresCase) {
    TComponent Owner(nullptr);
    TProbe* A = Make(&Owner, "Label1");
    TProbe* B = Make(&Owner, "Panel1");
    EXPECT_EQ(Owner.FindComponent("label1"), A);
    EXPECT_EQ(Owner.FindComponent("PANEL1"), B);
    EXPECT_EQ(Owner.FindComponent("Panel"), nullptr);
    EXPECT_EQ(Owner.FindComponent(""), nullptr);
}

TEST_F(ComponentTest, VirtualConstructorCreatesTheRightClassWithOwner) {
    TComponent Owner(nullptr);
    TComponentClass Classes[] = {TProbe::ClassRef(), TDerivedProbe::ClassRef(), TComponent::ClassRef()};
    for (TComponentClass Class : Classes) {
        SCOPED_TRACE(Class->ClassName());
        // Create makes an object of the class the reference stands for and hands it to Owner,
        // which frees it. NewInstance below takes no owner, so its result is freed by hand.
        TComponent* C = Class->Create(&Owner);
        ASSERT_NE(C, nullptr);
        EXPECT_EQ(C->ClassType(), Class);
        EXPECT_EQ(C->Owner(), &Owner);
    }
    EXPECT_EQ(Owner.GetComponentCount(), 3);
    TObject* Loose = TDerivedProbe::ClassRef()->NewInstance();
    ASSERT_NE(Loose, nullptr);
    EXPECT_TRUE(Is<TDerivedProbe>(Loose));
    Loose->Free();
}

TEST_F(ComponentTest, StateFlagsAndLoaded) {
    TProbe P(nullptr);
    EXPECT_TRUE(P.GetComponentState().Empty());
    P.SetComponentStateFlag(csLoading, true);
    P.SetComponentStateFlag(csReading, true);
    EXPECT_EQ(P.GetComponentState().ToInt(), 3u); // loading 1, reading 2
    P.SetComponentStateFlag(csReading, false);
    P.Loaded();
    EXPECT_FALSE(P.IsLoading());
    EXPECT_EQ(P.LoadedCalls, 1);
    P.Updating();
    EXPECT_TRUE(P.GetComponentState().Contains(csUpdating));
    P.Updated();
    EXPECT_TRUE(P.GetComponentState().Empty());
    EXPECT_TRUE(P.GetComponentStyle().Contains(csInheritable));
    P.SetSubComponent(true);
    EXPECT_TRUE(P.GetComponentStyle().Contains(csSubComponent));
    P.SetSubComponent(false);
    EXPECT_FALSE(P.GetComponentStyle().Contains(csSubComponent));
    P.SetTag(42);
    EXPECT_EQ(P.GetTag(), 42);
}

TEST_F(ComponentTest, DesigningSpreadsToOwnedAndInsertedComponents) {
    struct TDesignable : TComponent {
        using TComponent::TComponent;
        void Design(bool V) { SetDesigning(V); }
    };
    TDesignable Form(nullptr);
    auto* A = new TComponent(&Form);
    Form.Design(true);
    EXPECT_TRUE(A->IsDesigning());
    // Added after the flag was set, so B takes it over from its owner on insertion; A got it from
    // the SetDesigning call.
    auto* B = new TComponent(&Form);
    EXPECT_TRUE(B->IsDesigning());
    Form.Design(false);
    EXPECT_FALSE(A->IsDesigning());
}

TEST_F(ComponentTest, NamePathAndParentDefaults) {
    TComponent Owner(nullptr);
    TProbe* A = Make(&Owner, "Grid1");
    EXPECT_EQ(A->GetNamePath(), "Grid1");
    EXPECT_FALSE(A->HasParent());
    EXPECT_EQ(A->GetParentComponent(), nullptr);
    EXPECT_EQ(A->GetChildParent(), A);
    EXPECT_EQ(A->GetChildOwner(), nullptr);
    int Children = 0;
    // Owner does own A, but the base GetChildren does not pass owned components to the callback.
    Owner.GetChildren([&](TComponent*) { ++Children; }, &Owner);
    EXPECT_EQ(Children, 0); // the base streams no children
}

TEST_F(ComponentTest, ReadAndWriteStateRunTheInstalledHooks) {
    static TComponent* Read = nullptr;
    static TComponent* Written = nullptr;
    auto SavedRead = ComponentStreamHooks::ReadState;
    auto SavedWrite = ComponentStreamHooks::WriteState;
    // The hooks are global, so the old ones are kept and put back at the end. These ignore the
    // reader and writer, which is why null will do below.
    ComponentStreamHooks::ReadState = [](TReader*, TComponent* C) { Read = C; };
    ComponentStreamHooks::WriteState = [](TWriter*, TComponent* C) { Written = C; };
    TComponent C(nullptr);
    C.ReadState(nullptr);
    C.WriteState(nullptr);
    EXPECT_EQ(Read, &C);
    EXPECT_EQ(Written, &C);
    ComponentStreamHooks::ReadState = SavedRead;
    ComponentStreamHooks::WriteState = SavedWrite;
}

TEST_F(ComponentTest, InsertingIntoAnotherOwnerMovesTheComponent) {
    TComponent First(nullptr), Second(nullptr);
    auto* A = new TComponent(&First);
    // InsertComponent also takes A out of First, so A does not end up in two lists.
    Second.InsertComponent(A);
    EXPECT_EQ(First.GetComponentCount(), 0);
    EXPECT_EQ(Second.GetComponentCount(), 1);
    EXPECT_EQ(A->Owner(), &Second);
    // Removing does not free: A lives on without an owner, so the test frees it.
    Second.RemoveComponent(A);
    EXPECT_EQ(A->Owner(), nullptr);
    EXPECT_EQ(Second.GetComponentCount(), 0);
    A->Free();
}

TEST_F(ComponentTest, NameAndTagArePublished) {
    TComponent Owner(nullptr);
    TProbe* A = Make(&Owner, "Gauge1");
    PPropInfo Name = GetPropInfo(A, "Name");
    PPropInfo Tag = GetPropInfo(A, "Tag");
    ASSERT_NE(Name, nullptr);
    ASSERT_NE(Tag, nullptr);
    EXPECT_FALSE(IsStoredProp(A, Name)); // the stream carries the name with the class
    EXPECT_TRUE(IsStoredProp(A, Tag));
    EXPECT_EQ(Tag->Default, 0);
    SetOrdProp(A, Tag, 7);
    EXPECT_EQ(A->GetTag(), 7);
    // Setting the name through the type information validates it as SetName does.
    SetStrProp(A, Name, "Gauge2");
    EXPECT_EQ(A->GetName(), "Gauge2");
    Make(&Owner, "Gauge3");
    // The new name differs from the sibling's Gauge3 in case alone and still clashes, as it would
    // in SetName.
    EXPECT_THROW(SetStrProp(A, Name, "gauge3"), EComponentError);
}
