/*
 * Checks how a consumer's view list turns an item tree into numbered rows: expansion, hidden
 * items, navigation, guide bits and the reaction to changes in the provider. Attach connects the
 * provider to the consumer and fetches the view list, and Rows prints the rows as one string for
 * the tests to compare. Row numbers shift whenever a parent with children is opened or closed, so
 * a call that takes a row number depends on the toggles before it.
 */
#include "controls/providers/JvDataConsumerViewList.h"

#include "controls/providers/TestProviderSupport.h"
#include "platform/rtl/Component.h"

#include <gtest/gtest.h>

namespace {

// Answers disFalse for its item whatever is written to it, which keeps that item out of the rows.
class THidden : public TJvDataItemAggregatedObject, public IJvDataItemVisibility {
    K_CLASS(THidden, TJvDataItemAggregatedObject)
public:
    using TJvDataItemAggregatedObject::TJvDataItemAggregatedObject;
    TDataItemState ReadVisibility() override { return disFalse; }
    void WriteVisibility(TDataItemState) override {}
    void ResetVisibility() override {}
    bool VisibilityIsDefault() override { return false; }
    TDataItemState OwnVisibility() override { return disFalse; }
};

// Root: A (A1, A2), B (B1), E (an empty child list).
class ViewListTest : public testing::Test {
protected:
    void SetUp() override {
        P = new TTestProvider;
        A = P->AddItem("A", "a");
        AList = P->AddChildList(A);
        A1 = P->AddItem("A1", "a1", AList);
        A2 = P->AddItem("A2", "a2", AList);
        B = P->AddItem("B", "b");
        BList = P->AddChildList(B);
        P->AddItem("B1", "b1", BList);
        E = P->AddItem("E", "e");
        EList = P->AddChildList(E);
        Owner = std::make_unique<TComponent>(nullptr);
        Consumer = std::make_unique<TJvDataConsumer>(Owner.get(), std::initializer_list<Integer>{3});
    }
    // The consumer goes first, while the provider it may still be attached to exists.
    void TearDown() override {
        Consumer.reset();
        P->Shutdown();
    }
    // Gives null when service 0 is not a view list. A depth other than 0 is written only after
    // attaching, so RebuildRows is needed to apply it.
    TJvDataConsumerViewList* Attach(Integer Depth = 0) {
        Consumer->SetProvider(P);
        auto V = dynamic_cast<TJvDataConsumerViewList*>(Consumer->ServiceAt(0));
        if (V && Depth != 0) {
            V->WriteInitialExpandDepth(Depth);
            V->RebuildRows();
        }
        return V;
    }
    // "A0+ A1 ..." : ID, depth, and + when expanded.
    std::string Rows(TJvDataConsumerViewList* V) {
        std::string S;
        for (Integer R = 0; R < V->RowCount(); ++R) {
            if (!S.empty()) S += ' ';
            Consumer->BeginAccess();
            S += V->RowItem(R)->ItemID() + std::to_string(V->RowLevel(R));
            Consumer->EndAccess();
            if (V->RowExpanded(R)) S += '+';
        }
        return S;
    }

    TTestProvider* P;
    TJvBaseDataItem *A, *A1, *A2, *B, *E;
    TJvDataItemsList *AList, *BList, *EList;
    std::unique_ptr<TComponent> Owner;
    std::unique_ptr<TJvDataConsumer> Consumer;
};

// Depth -1 opens all levels. E stays without a + even then, because its child list is empty.
TEST_F(ViewListTest, ExpandDepths) {
    struct Case {
        Integer Depth;
        const char* Rows;
    } Cases[] = {{0, "A0 B0 E0"}, {1, "A0+ A11 A21 B0+ B11 E0"}, {-1, "A0+ A11 A21 B0+ B11 E0"}};
    for (const Case& C : Cases) {
        auto V = Attach(C.Depth);
        ASSERT_NE(nullptr, V);
        EXPECT_EQ(C.Rows, Rows(V)) << C.Depth;
        // Detaching lets the next case attach the same provider afresh.
        Consumer->SetProvider(nullptr);
    }
}

TEST_F(ViewListTest, ToggleOpensOneLevel) {
    auto V = Attach();
    EXPECT_EQ(vlHasChildList | vlHasChildren, V->RowFlags(0));
    EXPECT_EQ(vlHasChildList, V->RowFlags(2)); // an empty child list
    V->ToggleRow(2);
    EXPECT_EQ(3, V->RowCount());
    V->ToggleRow(0);
    EXPECT_EQ("A0+ A11 A21 B0 E0", Rows(V));
    V->ToggleRow(0);
    EXPECT_EQ("A0 B0 E0", Rows(V));
}

TEST_F(ViewListTest, HiddenItemsTakeNoRow) {
    // The extension is in place before the rows are first built. A2 still follows A, so a hidden
    // item does not hide its siblings.
    CreateExtension<THidden>(A1);
    auto V = Attach(-1);
    EXPECT_EQ("A0+ A21 B0+ B11 E0", Rows(V));
}

TEST_F(ViewListTest, Navigation) {
    auto V = Attach();
    // The rows are now A, A1, A2, B, E, numbered 0 to 4.
    V->ToggleRow(0);
    Consumer->BeginAccess();
    // A position counts among siblings: a2 is 1 below A, and B is 1 in the root although its row
    // is 3. B1 gives -1, since B is collapsed and B1 has no row.
    EXPECT_EQ(1, V->ChildPosOfID("a2"));
    EXPECT_EQ(1, V->ChildPosOfID("B"));
    EXPECT_EQ(0, V->ChildPosOfID("A"));
    EXPECT_EQ(-1, V->ChildPosOfID("B1"));
    EXPECT_EQ(2, V->RowOfID("a2"));
    EXPECT_EQ(0, V->RowParentIndex(2));
    // The next sibling of A is row 3, past its two children. A2 is the last child of A and has
    // none.
    EXPECT_EQ(3, V->RowSiblingIndex(0));
    EXPECT_EQ(-1, V->RowSiblingIndex(2));
    EXPECT_EQ(static_cast<IJvDataItem*>(A2), V->ChildOfItem(A, 1).Get());
    // Parent row -1 stands for the root.
    EXPECT_EQ(static_cast<IJvDataItem*>(B), V->ChildOfRow(-1, 1).Get());
    EXPECT_EQ(static_cast<IJvDataItem*>(A), V->RowParent(1).Get());
    Consumer->EndAccess();
    EXPECT_EQ(TDynIntegerArray{1}, V->RowGuideBits(1)); // A has a following sibling
    EXPECT_EQ(TDynIntegerArray{1}, V->RowGuideBits(2));
    EXPECT_TRUE(V->RowGuideBits(0).empty());
    // With A collapsed again, E is row 2 and B is row 1.
    V->ToggleRow(0);
    V->ToggleRow(2);     // E: nothing
    V->ToggleRow(2 - 1); // B
    EXPECT_EQ("A0 B0+ B11 E0", Rows(V));
    EXPECT_EQ(TDynIntegerArray{1}, V->RowGuideBits(2));
}

// E is the last root row, so the guide bit of its child L1 is 0, where a child of A or B gets 1.
TEST_F(ViewListTest, GuideBitsUnderTheLastRootRowAreClear) {
    auto V = Attach();
    P->AddItem("L1", "l1", EList);
    // An item has one child list.
    EXPECT_THROW(P->AddChildList(E), EJvException);
    V->RebuildRows();
    V->ToggleRow(2);
    EXPECT_EQ("A0 B0 E0+ L11", Rows(V));
    EXPECT_EQ(TDynIntegerArray{0}, V->RowGuideBits(3));
}

TEST_F(ViewListTest, DeletionsFollowTheProvider) {
    auto V = Attach();
    V->ToggleRow(0);
    TInterfacePtr<IJvDataItemsManagement> M;
    {
        IInterface* Unknown = &static_cast<IInterface&>(static_cast<IJvDataItems&>(*AList));
        ASSERT_TRUE(Supports(Unknown, M));
    }
    // Without A2 the parent stays open over A1. Once A1 goes too, A loses its + and vlHasChildren
    // but keeps vlHasChildList, as the empty list remains.
    M->DeleteAt(1); // A2
    EXPECT_EQ("A0+ A11 B0 E0", Rows(V));
    M->DeleteAt(0); // A1
    EXPECT_EQ("A0 B0 E0", Rows(V));
    EXPECT_EQ(vlHasChildList, V->RowFlags(0));
}

// The provider keeps its items between the two passes. The first adds N1 and B stays collapsed;
// the second adds N2 and opens B, so N1 shows up beside it.
TEST_F(ViewListTest, AdditionsUnderCollapsedParent) {
    for (bool Reveal : {false, true}) {
        auto V = Attach();
        V->WriteRevealNewItems(Reveal);
        TInterfacePtr<IJvDataItemsManagement> M;
        {
            IInterface* Unknown = &static_cast<IInterface&>(static_cast<IJvDataItems&>(*BList));
            ASSERT_TRUE(Supports(Unknown, M));
        }
        auto Item = new TJvBaseDataItem(static_cast<IJvDataItems*>(BList));
        Item->SetID(Reveal ? "N2" : "N1");
        M->AppendItem(Item);
        EXPECT_EQ(Reveal ? "A0 B0+ B11 N11 N21 E0" : "A0 B0 E0", Rows(V)) << Reveal;
        Consumer->SetProvider(nullptr);
    }
}

// Writing 16 brings no notification, because it is the value already in place; only the change to
// 20 does.
TEST_F(ViewListTest, LevelIndentChangesNotifyWithReason4) {
    auto V = Attach();
    std::vector<Integer> Reasons;
    Consumer->OnAfterChange = [&](TObject*, Integer R) { Reasons.push_back(R); };
    V->WriteLevelIndent(16);
    V->WriteLevelIndent(20);
    EXPECT_EQ((std::vector<Integer>{4}), Reasons);
    EXPECT_EQ(20, V->ReadLevelIndent());
}

} // namespace
