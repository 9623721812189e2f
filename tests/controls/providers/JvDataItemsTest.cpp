/*
 * Checks the item tree itself: IDs, lookup by ID, ID path or index path, the place of an item in
 * the tree, and adding and deleting through the management interface. The fixture builds three
 * nested lists, and most tests only query them. Changes made through the management interface show
 * up in the provider's log as "before" and "after" pairs, and SetUp clears what building the tree
 * has logged.
 */
#include "controls/providers/JvDataItems.h"

#include "controls/providers/TestProviderSupport.h"

#include <gtest/gtest.h>

namespace {

// Refuses single deletion through CanDelete and is otherwise a plain item.
class TPinnedItem : public TJvBaseDataItem {
    K_CLASS(TPinnedItem, TJvBaseDataItem)
public:
    using TJvBaseDataItem::TJvBaseDataItem;
    bool CanDelete() override { return false; }
};

// Root: A (children A1, A2 (child A2X)), B, X.
class DataItemsTest : public testing::Test {
protected:
    void SetUp() override {
        P = new TTestProvider;
        A = P->AddItem("A", "a");
        AList = P->AddChildList(A);
        A1 = P->AddItem("A1", "a1", AList);
        A2 = P->AddItem("A2", "a2", AList);
        A2List = P->AddChildList(A2);
        // Shares the ID X with a root item, so a search shows which level it looks at first.
        A2X = P->AddItem("X", "deep", A2List);
        // The member is B but the ID is "abc", so a path with "B" in it matches nothing.
        B = P->AddItem("abc", "b");
        X = P->AddItem("X", "x");
        P->Log.clear();
    }
    void TearDown() override { P->Shutdown(); }
    // Turns an item into the interface pointer that the lookups return, so that the two can be
    // compared.
    IJvDataItem* I(TJvBaseDataItem* Item) { return Item; }

    TTestProvider* P;
    TJvBaseDataItem *A, *A1, *A2, *A2X, *B, *X;
    TJvDataItemsList *AList, *A2List;
};

TEST_F(DataItemsTest, NewItemsGetDistinct30DigitIDs) {
    TJvBaseDataItem* One = P->AddItem("", "");
    TJvBaseDataItem* Two = P->AddItem("", "");
    // These two are never added to a list, so the test frees them itself.
    auto Fresh1 = new TJvBaseDataItem(static_cast<IJvDataItems*>(P->Items));
    auto Fresh2 = new TJvBaseDataItem(static_cast<IJvDataItems*>(P->Items));
    for (const AnsiString& ID : {Fresh1->ItemID(), Fresh2->ItemID()}) {
        ASSERT_EQ(30u, ID.size());
        for (char C : ID)
            EXPECT_TRUE((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F')) << ID;
    }
    EXPECT_NE(Fresh1->ItemID(), Fresh2->ItemID());
    Fresh1->Free();
    Fresh2->Free();
    (void)One;
    (void)Two;
}

// From picks the starting list and Expected the target. A part that is not found is passed over
// and the next is looked up in the same list: "Nope/abc" finds abc, while "A/Nope" ends with
// nothing. A leading separator starts at the root from any list, and ".." at the root finds
// nothing.
TEST_F(DataItemsTest, IDPaths) {
    TJvDataItemsList* Lists[] = {P->Items, AList, A2List};
    IJvDataItem* Targets[] = {nullptr, A, A1, A2, A2X, B, X};
    struct {
        int From;
        const char* Path;
        int Expected;
    } Cases[] = {
        {0, "A", 1},         {0, "a", 1},       {0, "ABC", 5},      {0, "A/A1", 2}, {0, "A\\A2", 3},
        {0, "A\\A2/x", 4},   {0, "A/A2\\X", 4}, {0, "..", 0},       {1, "../X", 6}, {1, "..\\abc", 5},
        {2, "../../abc", 5}, {0, "Nope/B", 0},  {0, "Nope/abc", 5}, {1, "/X", 6},   {0, "/X", 6},
        {0, "B/A1", 0},      {0, "A/Nope", 0},  {1, "A1", 2},       {0, "", 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Targets[C.Expected], Lists[C.From]->FindByIDPath(C.Path).Get()) << C.From << " " << C.Path;
}

TEST_F(DataItemsTest, LocateByIDLooksIntoChildrenOnlyWhenRecursive) {
    EXPECT_EQ(nullptr, P->Items->LocateByID("A1", false).Get());
    EXPECT_EQ(I(A1), P->Items->LocateByID("a1", true).Get());
    // The root's own X is found before the deeper one.
    EXPECT_EQ(I(X), P->Items->LocateByID("X", true).Get());
    // Started below A, the search no longer meets the root's X and finds the one under A2.
    EXPECT_EQ(I(A2X), AList->LocateByID("X", true).Get());
}

TEST_F(DataItemsTest, IndexPathsAndPlaces) {
    // Item 0 of the root is A, its item 1 is A2, and that one's item 0 is the deep X.
    EXPECT_EQ(I(A2X), P->Items->FindByIndexPath({0, 1, 0}).Get());
    EXPECT_EQ(nullptr, P->Items->FindByIndexPath({}).Get());
    EXPECT_THROW(P->Items->FindByIndexPath({7}), EListError);
    EXPECT_EQ(1, A2->IndexInList());
    EXPECT_EQ(2, X->IndexInList());
    // With true as second argument only the direct parent counts: A is the grandparent of the deep
    // X, A2 its parent.
    EXPECT_TRUE(A->IsAncestorOf(A2X, false));
    EXPECT_FALSE(A->IsAncestorOf(A2X, true));
    EXPECT_TRUE(A2->IsAncestorOf(A2X, true));
    EXPECT_FALSE(B->IsAncestorOf(A1, false));
    // An item with children answers for its list.
    TInterfacePtr<IJvDataItems> Children;
    ASSERT_TRUE(Supports(static_cast<IInterface*>(I(A)), Children));
    EXPECT_EQ(2, Children->ItemCount());
    EXPECT_EQ(I(A), Children->ParentItem().Get());
    TInterfacePtr<IJvDataItems> None;
    EXPECT_FALSE(Supports(static_cast<IInterface*>(I(B)), None));
}

TEST_F(DataItemsTest, ManagementAnnouncesAndRefusesUndeletableItems) {
    TInterfacePtr<IJvDataItemsManagement> M;
    {
        IInterface* Unknown = &static_cast<IInterface&>(static_cast<IJvDataItems&>(*P->Items));
        ASSERT_TRUE(Supports(Unknown, M));
    }
    auto Pinned = new TPinnedItem(static_cast<IJvDataItems*>(P->Items));
    M->AppendItem(Pinned);
    EXPECT_EQ((std::vector<std::string>{"before 0", "after 0"}), P->Log);
    P->Log.clear();
    // Pinned is at index 3, after A, abc and X. The refusal comes before any notification, so the
    // log stays empty.
    EXPECT_THROW(M->DeleteAt(3), EJvDataItems);
    EXPECT_EQ(4, P->Items->ItemCount());
    EXPECT_TRUE(P->Log.empty());
    M->DeleteAt(1);
    EXPECT_EQ((std::vector<std::string>{"before 1", "after 1"}), P->Log);
    TInterfacePtr<IJvDataItem> Item = static_cast<IJvDataItem*>(X);
    // Clears the reference passed in as well. A and Pinned remain.
    M->DeleteItem(Item);
    EXPECT_EQ(nullptr, Item.Get());
    EXPECT_EQ(2, P->Items->ItemCount());
    P->Log.clear();
    // Takes the pinned item along too, and announces the whole removal once, with reason 3.
    M->RemoveAll();
    EXPECT_EQ(0, P->Items->ItemCount());
    EXPECT_EQ((std::vector<std::string>{"before 3", "after 3"}), P->Log);
}

TEST_F(DataItemsTest, NamePathWithoutProviderComponent) {
    // The test provider has no component behind it.
    EXPECT_EQ("Unknown: Item[abc]", B->GetNamePath());
}

} // namespace
