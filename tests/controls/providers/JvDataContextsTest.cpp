/*
 * Checks the lists of data contexts: lookup by name path, unique names within a list, renaming,
 * and deletion with its notifications. The fixture builds a root list with Default and Other, and
 * a child list below Default that holds Sub. The provider logs the reason of each change as a
 * "before" and "after" pair, and tests clear that log just before the step they look at.
 */
#include "controls/providers/JvDataContexts.h"

#include "controls/providers/TestProviderSupport.h"

#include <gtest/gtest.h>

namespace {

class DataContextsTest : public testing::Test {
protected:
    void SetUp() override {
        P = new TTestProvider;
        Default = P->AddContext("Default");
        Other = P->AddContext("Other");
        Child = new TJvDataContexts(P, Default);
        // Holds a reference to the child list for the length of the test; TearDown lets go of it
        // before the provider shuts down.
        ChildRef = static_cast<IJvDataContextList*>(Child);
        Sub = P->AddContext("Sub", Child);
        // Cleared last, so that building the fixture leaves no entries.
        P->Log.clear();
    }
    void TearDown() override {
        ChildRef = nullptr;
        P->Shutdown();
    }
    IJvDataContext* Find(TJvBaseDataContexts* L, const char* Path) { return L->FindContext(Path).Get(); }

    TTestProvider* P = nullptr;
    TJvDataContext* Default = nullptr;
    TJvDataContext* Other = nullptr;
    TJvDataContexts* Child = nullptr;
    TInterfacePtr<IJvDataContextList> ChildRef;
    TJvDataContext* Sub = nullptr;
};

// Names match without regard to case. From the child list, ".." and a leading separator both lead
// to the root list; from the root list itself both find nothing. "Default/Sub" fails because Sub
// is in the list below Default, not in the one that holds Default.
TEST_F(DataContextsTest, NamePaths) {
    struct Case {
        bool FromChild;
        const char* Path;
        int Expected; // 0 none, 1 Default, 2 Other, 3 Sub
    } Cases[] = {
        {false, "default", 1},
        {false, "OTHER", 2},
        {false, "..", 0},
        {false, "/Default", 0},
        {true, "..\\Other", 2},
        {true, "/Other", 2},
        {true, "sub", 3},
        {false, "Missing", 0},
        {false, "", 0},
        // The rest of a path is looked up in the list that holds the found
        // context, at either separator.
        {false, "Default/Other", 2},
        {false, "Other\\default", 1},
        {false, "Default/Sub", 0},
        {true, "\\Default/other", 2},
    };
    IJvDataContext* Targets[] = {nullptr, Default, Other, Sub};
    for (const Case& C : Cases)
        EXPECT_EQ(Targets[C.Expected], Find(C.FromChild ? Child : P->RootContexts, C.Path)) << C.Path;
}

TEST_F(DataContextsTest, AppendAnnouncesAndRefusesDuplicateNames) {
    // A new context takes its name through the rename check.
    EXPECT_THROW(new TJvDataContext(P->RootContexts, "DEFAULT"), EJvDataContexts);
    // The name only has to be unique within its own list: the root has a Default, the child list
    // has not.
    auto Elsewhere = new TJvDataContext(Child, "DEFAULT");
    TInterfacePtr<IJvDataContext> Keep = static_cast<IJvDataContext*>(Elsewhere);
    Child->AppendContext(Elsewhere);
    P->Log.clear();
    P->RootContexts->AppendContext(Default); // the same context again: nothing
    EXPECT_EQ(2, P->RootContexts->ContextCount());
    EXPECT_TRUE(P->Log.empty());
    // Clash is never appended, yet its rename is checked against the list it was made for, where
    // Sub is. ClashRef holds it meanwhile, and the refused rename leaves the old name.
    auto Clash = new TJvDataContext(Child, "Clash");
    TInterfacePtr<IJvDataContext> ClashRef = static_cast<IJvDataContext*>(Clash);
    EXPECT_THROW(Clash->Rename("SUB"), EJvDataContexts);
    EXPECT_EQ("Clash", Clash->ContextName());

    P->AddContext("Third");
    // The log was last cleared before the repeated append, so creating Clash and failing to rename
    // it have logged nothing.
    EXPECT_EQ((std::vector<std::string>{"before 5", "after 5"}), P->Log);
}

TEST_F(DataContextsTest, RenameChecksOtherNames) {
    auto Managed = new TJvManagedDataContext(P->RootContexts, "Managed");
    P->RootContexts->AppendContext(Managed);
    TInterfacePtr<IJvDataManagedContext> M;
    {
        IInterface* Unknown = &static_cast<IInterface&>(static_cast<IJvDataContext&>(*Managed));
        ASSERT_TRUE(Supports(Unknown, M));
    }
    EXPECT_THROW(M->Rename("other"), EJvDataContexts);
    EXPECT_EQ("Managed", Managed->ContextName());
    // A change of case alone passes, so the check does not count the context's own name as a
    // duplicate.
    M->Rename("MANAGED");
    EXPECT_EQ("MANAGED", Managed->ContextName());
    // A context cannot be made without a list.
    EXPECT_THROW(new TJvDataContext(nullptr, "x"), EJvDataContexts);
}

TEST_F(DataContextsTest, DeletingFixedContextIsRefusedSilently) {
    auto Fixed = new TJvFixedDataContext(P->RootContexts, "Fixed");
    P->RootContexts->AppendContext(Fixed);
    P->Log.clear();
    // The refusal raises no exception and logs nothing; only the unchanged count of 3 shows it.
    P->RootContexts->DropContext(Fixed);
    EXPECT_EQ(3, P->RootContexts->ContextCount());
    EXPECT_TRUE(P->Log.empty());
    EXPECT_TRUE(Fixed->IsStreamable());
    // Index 1 is Other, which can be deleted and is announced with reason 6.
    P->RootContexts->DeleteContextAt(1);
    EXPECT_EQ((std::vector<std::string>{"before 6", "after 6"}), P->Log);
    P->Log.clear();
    // Clearing the whole list takes the fixed context along too, and logs nothing.
    P->RootContexts->RemoveAllContexts();
    EXPECT_EQ(0, P->RootContexts->ContextCount());
    EXPECT_TRUE(P->Log.empty());
}

} // namespace
