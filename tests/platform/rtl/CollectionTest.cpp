/*
 * Tests a collection and its items through local classes: two item classes with a caption and a
 * width, and TColumns, which turns the Update and Notify calls it receives into text. The tests
 * change a collection, then compare the IDs in index order and the logged text with what they
 * expect. Log grows until it is cleared, so a test clears it just before the step it wants to look
 * at. Items belong to their collection; one taken out of it has to be freed by the test.
 */
#include "platform/rtl/Collection.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TColumn : public TCollectionItem {
    K_CLASS(TColumn, TCollectionItem)
public:
    explicit TColumn(TCollection* Collection) : TCollectionItem(Collection) {}
    AnsiString Caption;
    int Width = 64;
    // Changed(false) reports a change of this one item, which reaches TColumns::Update with the
    // item set. Writing Caption directly, as several tests do, logs nothing.
    void SetCaption(const AnsiString& Value) {
        Caption = Value;
        Changed(false);
    }
    // Copies the two fields from a TColumn or a class derived from it. Other sources, null
    // included, fail the cast and go to the inherited method.
    void Assign(TPersistent* Source) override {
        if (auto* C = dynamic_cast<TColumn*>(Source)) {
            Caption = C->Caption;
            Width = C->Width;
            return;
        }
        inherited::Assign(Source);
    }
    AnsiString GetDisplayName() override { return Caption.empty() ? inherited::GetDisplayName() : Caption; }
};

class TWideColumn : public TColumn {
    K_CLASS(TWideColumn, TColumn)
public:
    explicit TWideColumn(TCollection* Collection) : TColumn(Collection) { Width = 200; }
};

// Records Update and Notify calls as text.
class TColumns : public TOwnedCollection {
    K_CLASS(TColumns, TOwnedCollection)
public:
    explicit TColumns(TPersistent* AOwner, TCollectionItemClass ItemClass = TColumn::ClassRef())
        : TOwnedCollection(AOwner, ItemClass) {}
    std::vector<std::string> Log;
    TColumn* Col(int I) const { return static_cast<TColumn*>(GetItem(I)); }
    // A null Item means the collection as a whole has changed, not one item.
    void Update(TCollectionItem* Item) override {
        Log.push_back(Item ? "update:" + std::to_string(Item->GetID()) : "update:all");
    }

protected:
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
        // Indexed by the value of Action, so the order of the names has to match the enumerators,
        // starting from 0.
        const char* Names[] = {"added", "extracting", "deleting"};
        Log.push_back(std::string(Names[Action]) + ":" + std::to_string(Item->GetID()));
    }
};

std::vector<int> Ids(const TCollection& C) {
    std::vector<int> R;
    for (Integer I = 0; I < C.GetCount(); ++I)
        R.push_back(C.GetItem(I)->GetID());
    return R;
}

class TForm : public TComponent {
    K_CLASS(TForm, TComponent)
public:
    using TComponent::TComponent;
};

} // namespace

TEST(CollectionTest, AddInsertDeleteClearWithIdsAndNotifications) {
    TColumns C(nullptr);
    TCollectionItem* A = C.Add();
    TCollectionItem* B = C.Add();
    EXPECT_EQ(C.GetCount(), 2);
    EXPECT_EQ(A->GetCollection(), &C);
    EXPECT_EQ(B->GetIndex(), 1);
    EXPECT_TRUE(Is<TColumn>(A)); // made through the item class's virtual constructor
    EXPECT_EQ(C.Log, (std::vector<std::string>{"added:0", "update:all", "added:1", "update:all"}));
    C.Log.clear();

    TCollectionItem* X = C.Insert(1);
    EXPECT_EQ(Ids(C), (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(C.FindItemID(2), X);
    EXPECT_EQ(C.FindItemID(9), nullptr);
    C.Log.clear();

    C.Delete(0);
    EXPECT_EQ(Ids(C), (std::vector<int>{2, 1}));
    EXPECT_EQ(C.Log, (std::vector<std::string>{"deleting:0", "extracting:0", "update:all"}));
    // IDs are never reused.
    EXPECT_EQ(C.Add()->GetID(), 3);
    C.Log.clear();

    // The items now stand as 2, 1, 3 and are taken out from the last to the first. Unlike Delete,
    // Clear logs no deleting entry, and the update comes once at the end.
    C.Clear();
    EXPECT_EQ(C.GetCount(), 0);
    EXPECT_EQ(C.Log,
              (std::vector<std::string>{"extracting:3", "extracting:1", "extracting:2", "update:all"}));
}

TEST(CollectionTest, FreeingAnItemTakesItOut) {
    TColumns C(nullptr);
    C.Add();
    TCollectionItem* B = C.Add();
    C.Add();
    B->Free();
    EXPECT_EQ(Ids(C), (std::vector<int>{0, 2}));
    // An item can move to another collection.
    TColumns D(nullptr);
    D.Add();
    TCollectionItem* Moved = C.GetItem(0);
    // D has already given ID 0 to its own item, so the moved one, which was 0 in C, becomes 1 and
    // goes to the end.
    Moved->SetCollection(&D);
    EXPECT_EQ(Ids(C), (std::vector<int>{2}));
    EXPECT_EQ(D.GetCount(), 2);
    EXPECT_EQ(D.GetItem(1), Moved);
    EXPECT_EQ(Moved->GetID(), 1); // a new ID in the new collection
    Moved->SetCollection(nullptr);
    EXPECT_EQ(D.GetCount(), 1);
    EXPECT_EQ(Moved->GetCollection(), nullptr);
    Moved->Free();
}

TEST(CollectionTest, IndexMovesItems) {
    TColumns C(nullptr);
    for (int I = 0; I < 4; ++I)
        C.Add();
    struct Case {
        int From, To;
        std::vector<int> Expected;
    };
    // The cases run in turn on the same collection, so each starts from the order the previous one
    // left. From 0, 1, 2, 3 the first takes index 0 to 3 and gives 1, 2, 3, 0; the second brings
    // that item back. Reordering the rows would break the expected lists.
    const std::vector<Case> Cases = {
        {0, 3, {1, 2, 3, 0}},
        {3, 0, {0, 1, 2, 3}},
        {1, 2, {0, 2, 1, 3}},
        {2, 2, {0, 2, 1, 3}},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(std::to_string(K.From) + "->" + std::to_string(K.To));
        C.Log.clear();
        TCollectionItem* Item = C.GetItem(K.From);
        Item->SetIndex(K.To);
        EXPECT_EQ(Ids(C), K.Expected);
        EXPECT_EQ(Item->GetIndex(), K.To);
        // A real move reports a change of all items.
        EXPECT_EQ(C.Log,
                  K.From == K.To ? std::vector<std::string>{} : std::vector<std::string>{"update:all"});
    }
    try {
        C.GetItem(0)->SetIndex(4);
        FAIL() << "no error";
    } catch (const EListError& E) {
        EXPECT_STREQ(E.what(), "List index out of bounds (4)");
    }
    try {
        C.GetItem(7);
        FAIL() << "no error";
    } catch (const EListError& E) {
        EXPECT_STREQ(E.what(), "List index out of bounds (7)");
    }
    EXPECT_THROW(C.Insert(9), EListError);
    EXPECT_EQ(C.GetCount(), 4); // the failed insert added nothing
}

TEST(CollectionTest, UpdatesAreHeldBackInsideBeginEndUpdate) {
    TColumns C(nullptr);
    auto* A = static_cast<TColumn*>(C.Add());
    C.Log.clear();
    A->SetCaption("Name");
    EXPECT_EQ(C.Log, (std::vector<std::string>{"update:0"})); // a single item changed
    C.Log.clear();
    C.BeginUpdate();
    C.BeginUpdate();
    EXPECT_EQ(C.GetUpdateCount(), 2);
    A->SetCaption("x");
    C.Add();
    C.Delete(0);
    // The inner call only lowers the count from 2 to 1, so updates stay held back. Notify entries
    // are not held back: the add and the delete are already in the log.
    C.EndUpdate();
    EXPECT_EQ(C.Log, (std::vector<std::string>{"added:1", "deleting:0", "extracting:0"}));
    // The count reaches 0 here, and the caption change, the add and the delete are reported as a
    // single update:all.
    C.EndUpdate();
    EXPECT_EQ(C.Log.back(), "update:all");
    EXPECT_EQ(std::count(C.Log.begin(), C.Log.end(), "update:all"), 1);
    C.EndUpdate(); // unbalanced: does not stop later updates
    C.Log.clear();
    C.Add();
    EXPECT_EQ(C.Log.back(), "update:all");
}

TEST(CollectionTest, AssignCopiesItemsOfTheItemClass) {
    TColumns Source(nullptr);
    auto* A = static_cast<TColumn*>(Source.Add());
    A->Caption = "Depth";
    A->Width = 10;
    static_cast<TColumn*>(Source.Add())->Caption = "Signal";
    TColumns Dest(nullptr);
    Dest.Add();
    Dest.Add();
    Dest.Add();
    Dest.Log.clear();
    // The three items already in Dest give way to copies of the two in Source, with one update for
    // the whole exchange.
    Dest.Assign(&Source);
    ASSERT_EQ(Dest.GetCount(), 2);
    EXPECT_EQ(Dest.Col(0)->Caption, "Depth");
    EXPECT_EQ(Dest.Col(0)->Width, 10);
    EXPECT_EQ(Dest.Col(1)->Caption, "Signal");
    EXPECT_EQ(std::count(Dest.Log.begin(), Dest.Log.end(), "update:all"), 1);
    Dest.Assign(&Dest); // onto itself: unchanged
    EXPECT_EQ(Dest.GetCount(), 2);
    // Items property: assigns into the item there.
    TColumn Loose(nullptr);
    Loose.Caption = "Loose";
    Dest.SetItem(1, &Loose);
    EXPECT_EQ(Dest.Col(1)->Caption, "Loose");
    // A collection does not take anything else.
    TForm Form(nullptr);
    try {
        Dest.Assign(&Form);
        FAIL() << "no error";
    } catch (const EConvertError& E) {
        EXPECT_STREQ(E.what(), "Cannot assign a TForm to a TColumns");
    }
}

TEST(CollectionTest, ItemClassDecidesWhatAddMakes) {
    TColumns C(nullptr, TWideColumn::ClassRef());
    EXPECT_EQ(C.GetItemClass(), TWideColumn::ClassRef());
    TCollectionItem* Item = C.Add();
    EXPECT_EQ(Item->ClassType(), TWideColumn::ClassRef());
    EXPECT_EQ(static_cast<TColumn*>(Item)->Width, 200);
    // Items of another class are refused when moved in.
    TColumns Plain(nullptr);
    TCollectionItem* Narrow = Plain.Add();
    // Plain.Add made a TColumn, which is the base of TWideColumn and not a TWideColumn itself. The
    // refused item keeps its old collection.
    EXPECT_THROW(Narrow->SetCollection(&C), EListError);
    EXPECT_EQ(Narrow->GetCollection(), &Plain);
    TObject* Made = TWideColumn::ClassRef()->NewInstance();
    ASSERT_NE(Made, nullptr);
    EXPECT_TRUE(Is<TWideColumn>(Made));
    Made->Free();
}

TEST(CollectionTest, DisplayNameAndNamePaths) {
    TForm Form(nullptr);
    Form.SetName("frmMain");
    TColumns C(&Form);
    C.SetPropName("Columns");
    auto* A = static_cast<TColumn*>(C.Add());
    auto* B = static_cast<TColumn*>(C.Add());
    EXPECT_EQ(A->GetDisplayName(), "TColumn");
    B->Caption = "Depth";
    EXPECT_EQ(B->GetDisplayName(), "Depth");
    EXPECT_EQ(C.Owner(), &Form);
    EXPECT_EQ(A->GetOwner(), &C);
    // The path is the owner's path, a dot and the property name; an item adds its index in
    // brackets, so B at index 1 gives frmMain.Columns[1].
    EXPECT_EQ(C.GetNamePath(), "frmMain.Columns");
    EXPECT_EQ(B->GetNamePath(), "frmMain.Columns[1]");
    // Without a property name, or an owner, the class name stands in.
    TColumns Unnamed(&Form);
    EXPECT_EQ(Unnamed.GetNamePath(), "TColumns");
    EXPECT_EQ(Unnamed.Add()->GetNamePath(), "TColumns[0]");
    TCollection Bare(TColumn::ClassRef());
    EXPECT_EQ(Bare.GetNamePath(), "TCollection");
    EXPECT_EQ(Bare.Owner(), nullptr);
    TColumn Alone(nullptr);
    EXPECT_EQ(Alone.GetNamePath(), "TColumn");
    EXPECT_EQ(Alone.GetIndex(), -1);
    // The type-information layer can supply the property name.
    auto Saved = TCollection::CollectionPropNameHook;
    // The hook is a static member, so the old value is put back at the end. Unnamed has no
    // property name of its own and takes Cols from the hook, which turns TColumns into
    // frmMain.Cols.
    TCollection::CollectionPropNameHook = [](TPersistent*, TCollection*) { return AnsiString("Cols"); };
    EXPECT_EQ(Unnamed.GetNamePath(), "frmMain.Cols");
    TCollection::CollectionPropNameHook = Saved;
}

TEST(CollectionTest, OwnedComponentFreesItsCollectionItems) {
    static int Destroyed = 0;
    class TCountedItem : public TCollectionItem {
    public:
        explicit TCountedItem(TCollection* C) : TCollectionItem(C) {}
        ~TCountedItem() override { ++Destroyed; }
    };
    Destroyed = 0;
    {
        // The inner block ends the collection's life before the count is checked. The test does
        // not free the items: passing &C to their constructor hands them over, and the
        // collection's destructor frees both.
        TCollection C(TCollectionItem::ClassRef());
        new TCountedItem(&C);
        new TCountedItem(&C);
    }
    EXPECT_EQ(Destroyed, 2);
}
