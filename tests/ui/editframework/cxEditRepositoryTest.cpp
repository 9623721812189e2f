/*
 * Tests the repository that holds shared property sets, and the listeners of its items. A
 * repository creates and frees items, each item has a properties object of its own, and a change
 * there is passed to the item's listeners with the newest first. The listeners write to one common
 * log, which shows who was told and in what order.
 */
#include "ui/editframework/cxEditRepository.h"

#include "ui/editframework/cxEditProperties.h"

#include <gtest/gtest.h>

namespace {

// Logs its id for a change and the negated id for a removal. On removal it also drops its item
// pointer, since the item is about to go.
struct TListener : IcxEditRepositoryItemListener {
    std::vector<int>* Log;
    int Id;
    TcxEditRepositoryItem* Item = nullptr;
    TListener(std::vector<int>* ALog, int AId) : Log(ALog), Id(AId) {}
    void ItemRemoved(TcxEditRepositoryItem*) override {
        Log->push_back(-Id);
        Item = nullptr;
    }
    void ItemPropertiesChanged(TcxEditRepositoryItem*) override { Log->push_back(Id); }
};

TEST(cxEditRepository, ListenersHearChangesNewestFirst) {
    std::vector<int> Log;
    // Declared before the repository, the listeners are still alive when it is destroyed.
    TListener A(&Log, 1), B(&Log, 2);
    TcxEditRepository Repository;
    TcxEditRepositoryItem* Item = Repository.CreateItem(TcxEditRepositoryItem::ClassRef());
    EXPECT_EQ(Repository.GetCount(), 1);
    Item->AddListener(&A);
    Item->AddListener(&B);
    // Adding a listener again neither counts twice nor moves it to the front: the log stays 2, 1.
    Item->AddListener(&A);
    EXPECT_EQ(Item->GetListenerCount(), 2);
    Item->GetProperties()->SetAutoSelect(false);
    EXPECT_EQ(Log, (std::vector<int>{2, 1}));
    Log.clear();
    Repository.Clear();
    EXPECT_EQ(Log, (std::vector<int>{-2, -1}));
}

TEST(cxEditRepository, ItemDeathTellsEveryListenerAndLeavesTheRepository) {
    TcxEditRepository Repository;
    TcxEditRepositoryItem* Item = Repository.CreateItem(TcxEditRepositoryItem::ClassRef());
    std::vector<int> Log;
    TListener A(&Log, 1), B(&Log, 2), C(&Log, 3);
    for (TListener* L : {&A, &B, &C}) {
        L->Item = Item;
        Item->AddListener(L);
    }
    // The item is freed directly, so it has to take itself off the repository's list.
    Item->Free();
    EXPECT_EQ(Log, (std::vector<int>{-3, -2, -1}));
    for (TListener* L : {&A, &B, &C})
        EXPECT_EQ(L->Item, nullptr);
    EXPECT_EQ(Repository.GetCount(), 0);
}

TEST(cxEditRepository, ClearFreesItemsAndRemovedListenersHearNothing) {
    TcxEditRepository Repository;
    TcxEditRepositoryItem* Item = Repository.CreateItem(TcxEditRepositoryItem::ClassRef());
    Repository.CreateItem(TcxEditRepositoryItem::ClassRef());
    std::vector<int> Log;
    TListener A(&Log, 1);
    Item->AddListener(&A);
    Item->RemoveListener(&A);
    Repository.Clear();
    EXPECT_EQ(Repository.GetCount(), 0);
    EXPECT_TRUE(Log.empty());
}

TEST(cxEditRepository, SetPropertiesAssignsIntoTheItemsOwn) {
    TcxEditRepositoryItem Item(nullptr);
    TcxCustomEditProperties Source(nullptr);
    Source.SetReadOnly(true);
    TcxCustomEditProperties* Own = Item.GetProperties();
    Item.SetProperties(&Source);
    // The values are copied and the object stays the same, so editors that share this pointer keep
    // a valid one.
    EXPECT_EQ(Item.GetProperties(), Own);
    EXPECT_TRUE(Own->GetReadOnly());
}

TEST(cxEditRepository, SetParentComponentNeedsARepository) {
    TcxEditRepositoryItem Item(nullptr);
    // A plain component is no repository and must be refused with an exception.
    TComponent Other(nullptr);
    EXPECT_THROW(Item.SetParentComponent(&Other), Exception);
    TcxEditRepository Repository;
    Item.SetParentComponent(&Repository);
    EXPECT_EQ(Item.GetRepository(), &Repository);
    EXPECT_TRUE(Item.HasParent());
    // The repository is destroyed before the item declared ahead of it. Taking the item out first
    // keeps it from being freed while it lives on the stack.
    Item.SetRepository(nullptr);
}

TEST(cxEditRepository, DefaultRepositoryIsShared) {
    EXPECT_NE(GetDefaultEditRepository(), nullptr);
    EXPECT_EQ(GetDefaultEditRepository(), GetDefaultEditRepository());
}

} // namespace
