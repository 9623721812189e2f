/*
 * Checks how a data consumer attaches to a provider, picks a context, creates the services the
 * provider asks for and follows item deletions. Each test starts with a detached consumer and a
 * provider holding a small item tree; SetProvider then starts the exchange. The change events
 * write to a shared log, whose lines the tests count to tell a real change from a repeated call.
 * Settings that need a provider are tried without one, during loading and after it.
 */
#include "controls/providers/JvDataConsumer.h"

#include "controls/providers/TestProviderSupport.h"
#include "platform/rtl/Component.h"

#include <gtest/gtest.h>

namespace {

class DataConsumerTest : public testing::Test {
protected:
    void SetUp() override {
        P = new TTestProvider;
        Owner = std::make_unique<TComponent>(nullptr);
        // Attribute 2 is passed twice and 3 not at all, which gives the attribute test its
        // repeated and its absent value.
        Consumer = std::make_unique<TJvDataConsumer>(Owner.get(), std::initializer_list<Integer>{2, 2, 5});
        Consumer->OnBeforeChange = [this](TObject*, Integer R) {
            Log.push_back("before " + std::to_string(R));
        };
        Consumer->OnAfterChange = [this](TObject*, Integer R) {
            Log.push_back("after " + std::to_string(R));
        };
        A = P->AddItem("A", "a");
        // A1 sits below A, while A and B are root items. The deletion test needs this depth to
        // remove a selected item through its ancestor.
        A1 = P->AddItem("A1", "a1", P->AddChildList(A));
        B = P->AddItem("B", "b");
    }
    void TearDown() override {
        // The consumer goes first, so it lets go of the provider while that still exists.
        Consumer.reset();
        P->Shutdown();
    }
    // Finds the item selection among the consumer's current services, or gives null if there is
    // none. It searches anew on each call because attaching and detaching change the services.
    TJvDataConsumerItemSelect* ItemSelect() {
        for (Integer I = 0; I < Consumer->ServiceCount(); ++I)
            if (auto S = dynamic_cast<TJvDataConsumerItemSelect*>(Consumer->ServiceAt(I))) return S;
        return nullptr;
    }
    int Count(const std::string& Entry) const {
        return static_cast<int>(std::count(Log.begin(), Log.end(), Entry));
    }

    TTestProvider* P;
    std::unique_ptr<TComponent> Owner;
    std::unique_ptr<TJvDataConsumer> Consumer;
    std::vector<std::string> Log;
    TJvBaseDataItem *A, *A1, *B;
};

TEST_F(DataConsumerTest, AttributesAreKeptOnce) {
    EXPECT_TRUE(Consumer->HasAttribute(2));
    EXPECT_TRUE(Consumer->HasAttribute(5));
    EXPECT_FALSE(Consumer->HasAttribute(3));
}

TEST_F(DataConsumerTest, SameProviderTwiceAttachesOnce) {
    Consumer->SetProvider(P);
    Consumer->SetProvider(P);
    EXPECT_EQ(1, Count("before 0"));
    EXPECT_EQ(1, Count("after 0"));
    EXPECT_EQ(1, P->ListenerCount());
    // Clearing the log here makes the next count cover the detaching alone.
    Log.clear();
    Consumer->SetProvider(nullptr);
    Consumer->SetProvider(nullptr);
    EXPECT_EQ(1, Count("after 0"));
    EXPECT_EQ(0, P->ListenerCount());
}

// Attaching selects the provider's first context if it has one, and such an automatic choice is
// not marked for storing. Only the explicit SetContext after the loop makes ShouldStoreContext
// true.
TEST_F(DataConsumerTest, ContextsAtAttach) {
    struct Case {
        bool AnswerContexts;
        int Contexts;
        const char* Selected;
    } Cases[] = {{false, 0, ""}, {true, 0, ""}, {true, 2, "First"}};
    for (const Case& C : Cases) {
        // Detaching first makes each row a fresh attach, with the contexts already set up when the
        // provider arrives.
        Consumer->SetProvider(nullptr);
        P->RootContexts->RemoveAllContexts();
        P->AnswerContexts = C.AnswerContexts;
        if (C.Contexts) {
            P->AddContext("First");
            P->AddContext("Second");
        }
        Consumer->SetProvider(P);
        EXPECT_EQ(C.Selected, Consumer->GetContext());
        EXPECT_FALSE(Consumer->ShouldStoreContext());
    }
    Consumer->SetContext("second");
    // The name was given as "second", but the context reports the provider's own spelling.
    EXPECT_EQ("Second", Consumer->GetContext());
    EXPECT_TRUE(Consumer->ShouldStoreContext());
    // A name differing only in case finds the selected context again.
    Log.clear();
    Consumer->SetContext("SECOND");
    EXPECT_EQ(0, Count("after 3"));
}

TEST_F(DataConsumerTest, ContextErrors) {
    struct Case {
        bool Attach;
        bool AnswerContexts;
        const char* Name;
        const char* Message;
    } Cases[] = {
        {false, true, "X", "You must specify a provider before setting the context"},
        {true, false, "X", "Provider does not support contexts"},
        {true, true, "Missing", "Provider has no context named \"Missing\""},
    };
    P->AddContext("Only");
    for (const Case& C : Cases) {
        Consumer->SetProvider(nullptr);
        P->AnswerContexts = C.AnswerContexts;
        if (C.Attach) Consumer->SetProvider(P);
        // In the last row attaching has already selected "Only", so the check after the error
        // shows that a failed SetContext keeps the earlier choice and does not clear it.
        TJvDataContextID Before = Consumer->GetContext();
        try {
            Consumer->SetContext(C.Name);
            ADD_FAILURE() << C.Message;
        } catch (const EJvDataConsumer& E) {
            EXPECT_EQ(C.Message, E.GetMessage());
        }
        EXPECT_EQ(Before, Consumer->GetContext());
    }
    // A context of another provider.
    P->AnswerContexts = true;
    Consumer->SetProvider(nullptr);
    Consumer->SetProvider(P);
    auto Other = new TTestProvider;
    TJvDataContext* Foreign = Other->AddContext("Foreign");
    // The context is handed over as an object here, so the refusal rests on which provider it
    // belongs to, not on a name lookup.
    EXPECT_THROW(Consumer->ChooseContext(Foreign), EJvDataConsumer);
    Other->Shutdown();
}

TEST_F(DataConsumerTest, SettingsWaitWhileLoading) {
    P->AddContext("First");
    P->AddContext("Second");
    P->ServiceClasses = {TJvDataConsumerItemSelect::ClassRef()};
    // The flag is set on the owner, and the consumer takes its loading state from there. Without
    // it, setting a context with no provider would throw, as the error test shows.
    Owner->SetComponentStateFlag(csLoading, true);
    Consumer->SetContext("Second");
    // The item selection exists only once a provider asks for it; make one
    // the way a form stream would.
    auto Select = CreateExtension<TJvDataConsumerItemSelect>(Consumer.get());
    Select->SetItem("A1");
    EXPECT_EQ("", Consumer->GetContext());
    Consumer->SetProvider(P);
    // Still loading: the context waits, while the item selection, configured
    // without a provider, is applied as soon as one arrives.
    EXPECT_EQ("First", Consumer->GetContext());
    EXPECT_EQ("A1", Select->GetItem());
    Owner->SetComponentStateFlag(csLoading, false);
    // Now the waiting "Second" replaces "First", which was selected on attaching, and the item
    // selection survives the switch.
    Consumer->CompleteLoading();
    EXPECT_EQ("Second", Consumer->GetContext());
    EXPECT_EQ("A1", ItemSelect()->GetItem());
}

TEST_F(DataConsumerTest, ItemErrors) {
    auto Select = CreateExtension<TJvDataConsumerItemSelect>(Consumer.get());
    // No provider and no loading owner: the item cannot be resolved now or kept for later, so
    // setting it throws.
    EXPECT_THROW(Select->SetItem("A"), EJvDataConsumer);
    P->ServiceClasses = {TJvDataConsumerItemSelect::ClassRef()};
    Consumer->SetProvider(P);
    ASSERT_NE(nullptr, ItemSelect());
    try {
        ItemSelect()->SetItem("Nope");
        ADD_FAILURE();
    } catch (const EJvDataConsumer& E) {
        EXPECT_EQ("Item not found in the selected context", E.GetMessage());
    }
    ItemSelect()->SetItem("a1");
    EXPECT_EQ("A1", ItemSelect()->GetItem());
    // Every access was balanced.
    EXPECT_EQ(0, P->ConsumerStackDepth());
    EXPECT_EQ(0, P->ContextStackDepth());
}

TEST_F(DataConsumerTest, ProviderGoingAwayDetaches) {
    Consumer->SetProvider(P);
    Log.clear();
    // The provider announces its end and the consumer detaches by itself, with the same pair of
    // events as SetProvider(nullptr).
    P->AnnounceDestroy();
    EXPECT_EQ(nullptr, Consumer->GetProvider().Get());
    EXPECT_EQ(1, Count("before 0"));
    EXPECT_EQ(1, Count("after 0"));
    EXPECT_EQ(0, P->ListenerCount());
}

TEST_F(DataConsumerTest, DeletingTheSelectedItemOrItsAncestorClearsTheSelection) {
    P->ServiceClasses = {TJvDataConsumerItemSelect::ClassRef()};
    Consumer->SetProvider(P);
    TInterfacePtr<IJvDataItemsManagement> M;
    {
        // The step through IJvDataItems settles which IInterface base of the item list is handed
        // to Supports.
        IInterface* Unknown = &static_cast<IInterface&>(static_cast<IJvDataItems&>(*P->Items));
        ASSERT_TRUE(Supports(Unknown, M));
    }
    P->AddItem("C", "c");
    struct Case {
        const char* Select;
        const char* Delete; // an item of the root list
        const char* Left;
    } Cases[] = {{"A1", "B", "A1"}, {"C", "C", ""}, {"A1", "A", ""}};
    // The rows share one tree and their order matters: A must go last because the first row still
    // selects its child A1. Deleting B leaves that selection alone, deleting C removes the
    // selected item itself, and deleting A takes A1 with it.
    for (const Case& C : Cases) {
        ItemSelect()->SetItem(C.Select);
        Log.clear();
        // Items of an object list are not counted: no reference may outlive
        // the deletion.
        Integer Index = P->Items->FindByIDPath(C.Delete)->IndexInList();
        M->DeleteAt(Index);
        EXPECT_EQ(C.Left, ItemSelect()->GetItem()) << C.Select;
        // One event is expected per deletion, even for B, where the selection does not change.
        EXPECT_EQ(1, Count("after 1"));
    }
}

TEST_F(DataConsumerTest, ServicesFollowTheProvider) {
    std::vector<TClass> Created;
    Consumer->OnAfterServiceCreate = [&](TObject*, TJvDataConsumerAggregatedObject* S) {
        Created.push_back(S->ClassType());
    };
    P->ServiceClasses = {TJvDataConsumerItemSelect::ClassRef()};
    Consumer->SetProvider(P);
    EXPECT_EQ(1, Consumer->ServiceCount());
    EXPECT_EQ(1u, Created.size());
    // A creation vetoed by the before-event.
    Consumer->SetProvider(nullptr);
    EXPECT_EQ(0, Consumer->ServiceCount());
    // The class arrives by reference, and setting it to null cancels the creation. The provider
    // still asks for the service, yet the count stays 0.
    Consumer->OnBeforeServiceCreate = [](TObject*, TAggregatedPersistentExClass& C) { C = nullptr; };
    Consumer->SetProvider(P);
    EXPECT_EQ(0, Consumer->ServiceCount());
}

} // namespace
