/*
 * Checks how lines of the form Component.Property are matched to live components and how those
 * properties are written to an ini store and read back. SyncStoredList comes first: it ties each
 * line to its component, so that later steps still find a component that has been renamed.
 * WriteListedProperties and ReadListedProperties then go through the same list. The test component
 * publishes a string, a component reference and a collection, because each of these is stored in a
 * different way.
 */
#include "support/JvPropertyStorage.h"

#include "platform/rtl/Collection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/RtlTestSupport.h"
#include "support/JvAppIniStorage.h"

#include <gtest/gtest.h>

namespace {

class TPropItem : public TCollectionItem {
    K_CLASS(TPropItem, TCollectionItem)
public:
    using TCollectionItem::TCollectionItem;
    Integer GetValue() const { return FValue; }
    void SetValue(Integer V) { FValue = V; }
    static void Published(TPublisher& P) { P.Prop("Value", &TPropItem::GetValue, &TPropItem::SetValue); }

private:
    Integer FValue = 0;
};

// The buddy is a plain pointer that this class does not own, while the collection is a member and
// lives as long as the component.
class TPropComp : public TComponent {
    K_CLASS(TPropComp, TComponent)
public:
    explicit TPropComp(TComponent* AOwner = nullptr) : TComponent(AOwner), FItems(TPropItem::ClassRef()) {}
    AnsiString GetText() const { return FText; }
    void SetText(const AnsiString& V) { FText = V; }
    TComponent* GetBuddy() const { return FBuddy; }
    void SetBuddy(TComponent* V) { FBuddy = V; }
    // The getter is const, but the collection it hands out must be open to change, since callers
    // add and clear items through it.
    TCollection* GetItems() const { return const_cast<TCollection*>(&FItems); }
    // Assign copies the items, so the component keeps its own collection whichever one is passed
    // in.
    void SetItems(TCollection* V) { FItems.Assign(V); }
    static void Published(TPublisher& P) {
        P.Prop("Text", &TPropComp::GetText, &TPropComp::SetText);
        P.Prop("Buddy", &TPropComp::GetBuddy, &TPropComp::SetBuddy);
        P.Prop("Items", &TPropComp::GetItems, &TPropComp::SetItems);
    }

private:
    AnsiString FText;
    TComponent* FBuddy = nullptr;
    TCollection FItems;
};

ListPtr ListOf(std::initializer_list<const char*> Lines) {
    auto L = NewList();
    for (const char* Line : Lines)
        L->Add(Line);
    return L;
}

// Members are destroyed in reverse order: the property storage goes before the store it points to,
// and the owner goes last, taking both edits with it.
struct Fixture {
    TComponent Owner{nullptr};
    TPropComp* Edit1;
    TPropComp* Edit2;
    TJvAppIniFileStorage Store;
    TJvPropertyStorage Props;
    Fixture() {
        Edit1 = new TPropComp(&Owner);
        Edit1->SetName("Edit1");
        Edit2 = new TPropComp(&Owner);
        Edit2->SetName("Edit2");
        Store.SetFlushOnDestroy(false);
        Store.ReloadStore();
        Props.SetAppStorage(&Store);
        Props.SetAppStoragePath("Form");
    }
};

} // namespace

TEST(JvPropertyStorage, SyncDropsMalformedAndDanglingLines) {
    Fixture F;
    // Two lines survive. Blanks around the dot are accepted, while a line with an empty half,
    // without a dot or with an unknown component is dropped.
    auto L = ListOf({"Edit1 . Text", "Edit1.", ".Text", "NoDot", "Ghost.Text", "Edit2.Buddy"});
    SyncStoredList(&F.Owner, L.get(), true);
    EXPECT_EQ((std::vector<std::string>{"Edit1 . Text", "Edit2.Buddy"}), Items(L.get()));
    EXPECT_EQ(F.Edit1, L->GetObject(0));
    // The line holds a pointer to its component, so a later sync can rewrite the text from the new
    // name. The blanks around the dot disappear in the process.
    F.Edit1->SetName("Renamed");
    SyncStoredList(&F.Owner, L.get(), false);
    EXPECT_EQ((std::vector<std::string>{"Renamed.Text", "Edit2.Buddy"}), Items(L.get()));
}

TEST(JvPropertyStorage, WritesUnderComponentAndPropertyAndReadsBack) {
    Fixture F;
    F.Edit1->SetText("hello");
    F.Edit2->SetBuddy(F.Edit1);
    static_cast<TPropItem*>(F.Edit1->GetItems()->Add())->SetValue(5);
    static_cast<TPropItem*>(F.Edit1->GetItems()->Add())->SetValue(6);
    // Edit1.Missing names a property that the component does not have. Writing and reading must
    // pass over it and still handle the other lines.
    auto L = ListOf({"Edit1 . Text", "Edit2.Buddy", "Edit1.Items", "Edit1.Missing"});
    SyncStoredList(&F.Owner, L.get(), true);
    // The rename comes after the sync, so the keys must be built from the component's current name
    // and not from the text of the line.
    F.Edit1->SetName("Main");
    F.Props.WriteListedProperties(&F.Owner, L.get());
    EXPECT_EQ("hello", F.Store.ReadString("Form\\Main_Text"));
    // A component reference is stored as the name of the component it points to.
    EXPECT_EQ("Main", F.Store.ReadString("Form\\Edit2_Buddy"));
    EXPECT_EQ(2, F.Store.ReadInteger("Form\\Main_Items\\Count"));

    F.Edit1->SetText("");
    F.Edit1->GetItems()->Clear();
    // The extra item must not survive the read: the stored collection replaces the current one,
    // giving two items with 6 as the second value.
    static_cast<TPropItem*>(F.Edit1->GetItems()->Add())->SetValue(99);
    F.Edit2->SetBuddy(nullptr);
    F.Props.ReadListedProperties(&F.Owner, L.get());
    EXPECT_EQ("hello", F.Edit1->GetText());
    ASSERT_EQ(2, F.Edit1->GetItems()->GetCount());
    EXPECT_EQ(6, static_cast<TPropItem*>(F.Edit1->GetItems()->GetItem(1))->GetValue());
}

TEST(JvPropertyStorage, UnknownComponentReferenceLeavesThePropertyAlone) {
    Fixture F;
    F.Edit2->SetBuddy(F.Edit1);
    F.Store.WriteString("Form\\Edit2_Buddy", "Nobody");
    auto L = ListOf({"Edit2.Buddy"});
    SyncStoredList(&F.Owner, L.get(), true);
    F.Props.ReadListedProperties(&F.Owner, L.get());
    // A stored name that matches no component keeps the present reference; it is not reset to
    // null.
    EXPECT_EQ(F.Edit1, F.Edit2->GetBuddy());
    // A name that does exist is resolved, even when it leads back to the component that holds the
    // property.
    F.Store.WriteString("Form\\Edit2_Buddy", "Edit2");
    F.Props.ReadListedProperties(&F.Owner, L.get());
    EXPECT_EQ(F.Edit2, F.Edit2->GetBuddy());
}

TEST(JvPropertyStorage, PropInfoListFindsByNameInAnyCase) {
    TPropComp C;
    TJvPropInfoList L(&C);
    ASSERT_NE(nullptr, L.FindByName("text"));
    EXPECT_EQ("Text", L.FindByName("TEXT")->Name);
    EXPECT_EQ(nullptr, L.FindByName("Nope"));
    // A null object is allowed and gives an empty list.
    TJvPropInfoList Empty(nullptr);
    EXPECT_EQ(0, Empty.GetCount());
}
