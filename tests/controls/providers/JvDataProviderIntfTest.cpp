/*
 * Checks the rule that decides whether an item is visible, along with interface identities and the
 * exception hierarchy. The visibility answer can come from the consumer currently pushed on the
 * provider and from an extension on the item. Two small fakes supply fixed states for these
 * sources, and a table of cases combines them, leaving out one or both.
 */
#include "controls/providers/JvDataProviderIntf.h"

#include "controls/providers/TestProviderSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives the same state for any item and ignores changes, so a case controls the consumer's answer
// by the constructor argument alone.
class TFakeConsumer : public TInterfacedObject, public IJvDataConsumer, public IJvDataConsumerVisibility {
    K_CLASS(TFakeConsumer, TInterfacedObject)
public:
    explicit TFakeConsumer(TDataItemState S) : State(S) {}
    TComponent* OwnerComponent() override { return nullptr; }
    bool HasAttribute(Integer) override { return false; }
    void SetItemVisibility(IJvDataItem*, TDataItemState) override {}
    void ClearVisibilities() override {}
    TDataItemState ItemVisibility(IJvDataItem*) override { return State; }
    TDataItemState State;
};

// Supplies the item's side of the rule through an extension that starts with the given state.
class TOwnVisibility : public TJvDataItemAggregatedObject, public IJvDataItemVisibility {
    K_CLASS(TOwnVisibility, TJvDataItemAggregatedObject)
public:
    TOwnVisibility(TExtensibleInterfacedPersistent* Owner, TDataItemState S)
        : TJvDataItemAggregatedObject(Owner), State(S) {}
    TDataItemState ReadVisibility() override { return State; }
    void WriteVisibility(TDataItemState V) override { State = V; }
    void ResetVisibility() override {}
    bool VisibilityIsDefault() override { return true; }
    TDataItemState OwnVisibility() override { return State; }
    TDataItemState State;
};

struct VisibilityCase {
    int Consumer; // -1: the consumer has no visibility service
    int Own;      // -1: the item has no visibility of its own
    TDataItemState Expected;
};

class VisibilityTest : public testing::TestWithParam<VisibilityCase> {};

TEST_P(VisibilityTest, ConsumerFirstThenItem) {
    const VisibilityCase& C = GetParam();
    auto P = new TTestProvider;
    TJvBaseDataItem* Item = P->AddItem("A", "a");
    // Without the extension the item does not answer the visibility question at all, which differs
    // from answering false.
    if (C.Own >= 0) CreateExtension<TOwnVisibility>(Item, static_cast<TDataItemState>(C.Own));
    // Declared outside the block so that the reference keeps the consumer alive until it has been
    // popped and the provider has shut down.
    TInterfacePtr<IJvDataConsumer> Consumer;
    if (C.Consumer >= 0) {
        Consumer = new TFakeConsumer(static_cast<TDataItemState>(C.Consumer));
        P->PushConsumer(Consumer.Get());
    }
    // The consumer is found through the item's provider, so this must run between the push and the
    // pop.
    EXPECT_EQ(C.Expected, ItemVisibilityState(Item));
    if (C.Consumer >= 0) P->PopConsumer();
    P->Shutdown();
}

// State 2 from the consumer gives way to the item's disFalse; with no answer from the item it
// comes back as disIndeterminate. With neither source the result is disNotUsed.
INSTANTIATE_TEST_SUITE_P(Rule, VisibilityTest,
                         testing::Values(VisibilityCase{-1, -1, disNotUsed}, // nobody says: shown
                                         VisibilityCase{1, 0, disTrue},      // the consumer's yes is final
                                         VisibilityCase{0, 1, disFalse},     // and so is its no
                                         VisibilityCase{2, 0, disFalse},     // 2 defers to the item
                                         VisibilityCase{3, 0, disFalse},     // 3 as well
                                         VisibilityCase{2, -1, disIndeterminate},
                                         VisibilityCase{-1, 1, disTrue}));

// A null item is accepted and gives the same state as an item that nobody speaks for.
TEST(ItemVisibilityStateTest, NoItemIsState3) {
    EXPECT_EQ(disNotUsed, ItemVisibilityState(nullptr));
}

// Interfaces are looked up by these IDs, so a changed digit would make a query miss. The last two
// lines pin which kind of interface counts as service-only.
TEST(DataProviderIntfTest, InterfacesCarryTheirIdentities) {
    EXPECT_EQ("{62A7A17D-1E21-427E-861D-C92FBB9B09A6}", GUIDToString(IJvDataProvider::IID()));
    EXPECT_EQ("{F3A78F68-D998-4877-8C73-1E0D2987808D}", GUIDToString(IJvDataConsumerViewList::IID()));
    EXPECT_EQ("{09EBDED8-502E-4C2E-9842-312850FF3358}", GUIDToString(IJvDataConsumerVisibility::IID()));
    EXPECT_TRUE(IsServiceOnlyInterface(IJvDataContextSensitive::IID()));
    EXPECT_FALSE(IsServiceOnlyInterface(IJvDataItemText::IID()));
}

// The class references must show both ancestors, so that code testing for the general provider
// exception recognises the consumer's one too.
TEST(DataProviderIntfTest, ExceptionFamily) {
    EJvDataConsumer E(SItemNotInContext);
    EXPECT_TRUE(E.InheritsFrom(EJvDataProvider::ClassRef()));
    EXPECT_TRUE(E.InheritsFrom(EJvException::ClassRef()));
    EXPECT_EQ("Item not found in the selected context", E.GetMessage());
}

} // namespace
