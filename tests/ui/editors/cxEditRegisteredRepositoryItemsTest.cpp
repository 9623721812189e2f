// The default-editor registries: which item a field or a value type gets,
// the sorted lists with their (key, priority) search, and items that go.
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/ClassRegistry.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxValueType.h"
#include "ui/editframework/cxMaskEdit.h"
#include "ui/editframework/cxTextEditProperties.h"
#include "ui/editors/cxBlobEdit.h"
#include "ui/editors/cxButtonEdit.h"
#include "ui/editors/cxCalc.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxCurrencyEdit.h"
#include "ui/editors/cxDBLookupComboBox.h"
#include "ui/editors/cxDateEdit.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/editors/cxEditRepositoryItems.h"
#include "ui/editors/cxHyperLinkEdit.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxImageComboBox.h"
#include "ui/editors/cxMRUEdit.h"
#include "ui/editors/cxMemo.h"
#include "ui/editors/cxPopupEdit.h"
#include "ui/editors/cxRadioGroup.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTimeEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// A registry maps a field, a field data type or a value type to a repository item that holds
// editor properties, and falls back to its default item where nothing is registered. Some tests
// ask the two global registries, which every test in the process shares, so settings changed there
// are put back afterwards. The others build a local registry beside a local repository, which
// makes the items; the registry only refers to them and listens for their changes and their end.
// Entries go in with a key and a priority, and a lookup gives back the item itself, so most checks
// compare pointers.
TEST(EditRegisteredRepositoryItems, FieldsGetTheMaskItemUnlessRegistered) {
    TkbmMemTable Table;
    Table.GetFieldDefs()->Add("NAME", ftString, 10);
    Table.GetFieldDefs()->Add("COUNT", ftInteger);
    Table.GetFieldDefs()->Add("ID", ftAutoInc);
    Table.GetFieldDefs()->Add("PRICE", ftFloat);
    // The fields asked for by name below exist once the table is open; before that there are only
    // their definitions.
    Table.Open();
    TcxEditDBRegisteredRepositoryItems* R = GetDBEditRepositoryItemsRegistry();
    // No field at all gives the default item, which serves as the reference for the fields below.
    // They are compared by pointer, so another item of the same class would not pass.
    TcxEditRepositoryItem* Mask = R->GetItemByField(nullptr);
    ASSERT_TRUE(Mask);
    EXPECT_EQ(Mask->ClassType(), TcxEditRepositoryMaskItem::ClassRef());
    for (const char* Name : {"NAME", "COUNT", "ID", "PRICE"})
        EXPECT_EQ(R->GetItemByField(Table.FieldByName(Name)), Mask) << Name;
}

TEST(EditRegisteredRepositoryItems, CurrencyFloatsAndValuesGetTheCurrencyItem) {
    TkbmMemTable Table;
    Table.GetFieldDefs()->Add("PRICE", ftFloat);
    Table.GetFieldDefs()->Add("WEIGHT", ftFloat);
    Table.GetFieldDefs()->Add("COUNT", ftInteger);
    Table.Open();
    // PRICE and WEIGHT have the same data type, so only this flag can tell them apart. It has to
    // be set before the table of cases is built, because the lookups run there.
    static_cast<TFloatField*>(Table.FieldByName("PRICE"))->SetCurrency(true);
    EXPECT_TRUE(IsCurrencyField(Table.FieldByName("PRICE")));
    EXPECT_FALSE(IsCurrencyField(Table.FieldByName("WEIGHT")));
    EXPECT_FALSE(IsCurrencyField(Table.FieldByName("COUNT")));
    TcxEditDBRegisteredRepositoryItems* R = GetDBEditRepositoryItemsRegistry();
    // The items are looked up while this array is filled. The field rows go through the field
    // registry and the value type rows through the other one, and both must lead to the currency
    // class.
    const struct {
        const char* Name;
        TcxEditRepositoryItem* Item;
        TClass ItemClass;
        TClass PropertiesClass;
    } Cases[] = {
        {"currency float", R->GetItemByField(Table.FieldByName("PRICE")),
         TcxEditRepositoryCurrencyItem::ClassRef(), TcxCurrencyEditProperties::ClassRef()},
        {"plain float", R->GetItemByField(Table.FieldByName("WEIGHT")), TcxEditRepositoryMaskItem::ClassRef(),
         TcxMaskEditProperties::ClassRef()},
        {"integer", R->GetItemByField(Table.FieldByName("COUNT")), TcxEditRepositoryMaskItem::ClassRef(),
         TcxMaskEditProperties::ClassRef()},
        {"currency value type",
         GetEditRepositoryItemsRegistry()->GetItemByValueTypeClass(cxValueTypeClass<TcxCurrencyValueType>()),
         TcxEditRepositoryCurrencyItem::ClassRef(), TcxCurrencyEditProperties::ClassRef()},
        {"BCD value type",
         GetEditRepositoryItemsRegistry()->GetItemByValueTypeClass(cxValueTypeClass<TcxFMTBcdValueType>()),
         TcxEditRepositoryCurrencyItem::ClassRef(), TcxCurrencyEditProperties::ClassRef()},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Stops here on a null item, which the next two lines would dereference.
        ASSERT_TRUE(C.Item);
        EXPECT_EQ(C.Item->ClassType(), C.ItemClass);
        EXPECT_EQ(C.Item->GetProperties()->ClassType(), C.PropertiesClass);
    }
    // A second registration at the same priority leaves the first in place.
    TcxEditRepository Repository;
    // This offers a text item from a local repository to the global registry. It must be turned
    // down, both to keep the first item and because the offered one goes with its repository when
    // the test ends.
    R->AddCurrencyItem(-1, Repository.CreateItem(TcxEditRepositoryTextItem::ClassRef()));
    EXPECT_EQ(R->GetItemByField(Table.FieldByName("PRICE")), R->GetCurrencyItem());
    // The class shows that the item found is still the first one: the offered item was a text
    // item.
    EXPECT_EQ(R->GetCurrencyItem()->ClassType(), TcxEditRepositoryCurrencyItem::ClassRef());
}

TEST(EditRegisteredRepositoryItems, UnregisteredValueTypeGetsTheTextItem) {
    TcxEditDataRegisteredRepositoryItems* R = GetEditRepositoryItemsRegistry();
    // Strings have no entry of their own in this registry, so the lookup ends at the default item.
    TcxEditRepositoryItem* Item = R->GetItemByValueTypeClass(cxValueTypeClass<TcxStringValueType>());
    ASSERT_TRUE(Item);
    EXPECT_EQ(Item->ClassType(), TcxEditRepositoryTextItem::ClassRef());
    // Key 0 has no entry either and must lead to the same item, not merely to another text item.
    EXPECT_EQ(R->GetItem(0), Item);
}

TEST(EditRegisteredRepositoryItems, BooleansGetTheCheckBoxItemAndMemosTheMemoItem) {
    TkbmMemTable Table;
    Table.GetFieldDefs()->Add("ON", ftBoolean);
    Table.GetFieldDefs()->Add("NOTE", ftMemo);
    Table.Open();
    // Booleans are asked for both as a field and as a value type, since the two registries are
    // filled separately. The item's class and the class of its properties are checked apart.
    const struct {
        const char* Name;
        TcxEditRepositoryItem* Item;
        TClass ItemClass;
        TClass PropertiesClass;
    } Cases[] = {
        {"Boolean field", GetDBEditRepositoryItemsRegistry()->GetItemByField(Table.FieldByName("ON")),
         TcxEditRepositoryCheckBoxItem::ClassRef(), TcxCheckBoxProperties::ClassRef()},
        {"Boolean value type",
         GetEditRepositoryItemsRegistry()->GetItemByValueTypeClass(cxValueTypeClass<TcxBooleanValueType>()),
         TcxEditRepositoryCheckBoxItem::ClassRef(), TcxCheckBoxProperties::ClassRef()},
        {"memo field", GetDBEditRepositoryItemsRegistry()->GetItemByField(Table.FieldByName("NOTE")),
         TcxEditRepositoryMemoItem::ClassRef(), TcxMemoProperties::ClassRef()},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(C.Item);
        EXPECT_EQ(C.Item->ClassType(), C.ItemClass);
        EXPECT_EQ(C.Item->GetProperties()->ClassType(), C.PropertiesClass);
    }
}

TEST(EditRegisteredRepositoryItems, DuplicateKeyAndPriorityKeepsTheFirst) {
    TcxEditRepository Repository;
    auto* First = Repository.CreateItem(TcxEditRepositoryTextItem::ClassRef());
    auto* Second = Repository.CreateItem(TcxEditRepositoryMaskItem::ClassRef());
    // Declared after the repository and so destroyed before it, while the items it listens to
    // still exist. A local registry starts without entries, which the counts below rely on.
    TcxEditDBRegisteredRepositoryItems R;
    R.AddItemByFieldType(ftBoolean, -1, First);
    R.AddItemByFieldType(ftBoolean, -1, Second);
    // The second item was added with the same key and the same priority, so the pair was already
    // there and the first item stays.
    EXPECT_EQ(R.GetItemByFieldType(ftBoolean), First);
    EXPECT_EQ(R.GetItems().size(), 1u);
    // An item that was turned down must not be listened to either; otherwise its changes would
    // reach a registry that does not hold it.
    EXPECT_EQ(Second->GetListenerCount(), 0);
    // Another priority for the same key is a second entry.
    R.AddItemByFieldType(ftBoolean, 5, Second);
    EXPECT_EQ(R.GetItems().size(), 2u);
    // Within one key the entries run by falling priority, so 5 stands before -1 although it was
    // added later.
    EXPECT_EQ(R.GetItems()[0].Priority, 5) << "higher priorities first";
    // The data type counts by its low 7 bits.
    EXPECT_EQ(R.GetItemByFieldType(ftBoolean | 0x80), R.GetItemByFieldType(ftBoolean));
}

// Changed runs for each entry put in or taken out and when a registered
// item's properties change, not for a pair already there; a removed entry's
// item is no longer listened to and lives on in its repository.
TEST(EditRegisteredRepositoryItems, ChangedRunsForEachEntryAndItemChange) {
    // Counts the calls by overriding the hook, so the test sees each notification without a grid
    // or another user of the registry.
    struct TCounting : TcxEditDBRegisteredRepositoryItems {
        int Changes = 0;
        void Changed() override { ++Changes; }
    };
    TcxEditRepository Repository;
    auto* Item = Repository.CreateItem(TcxEditRepositoryTextItem::ClassRef());
    TCounting R;
    R.AddItemByFieldType(ftMemo, -1, Item);
    // The same item now stands in two places, under its data type and as the default, and each
    // entry counts once: 2.
    R.AddDefaultItem(Item, -1);
    EXPECT_EQ(R.Changes, 2);
    R.AddItemByFieldType(ftMemo, -1, Item);
    EXPECT_EQ(R.Changes, 2) << "the pair was there";
    // The item is registered twice, but one change of its properties raises the count by one, from
    // 2 to 3. Listening goes by item and not by entry.
    Item->GetProperties()->SetReadOnly(true);
    EXPECT_EQ(R.Changes, 3) << "its properties changed";
    R.RemoveItemByFieldType(ftMemo, -1);
    // The second removal finds nothing and must stay silent, so the count goes from 3 to 4 and not
    // to 5.
    R.RemoveItemByFieldType(ftMemo, -1);
    EXPECT_EQ(R.Changes, 4) << "removed once";
    // The pointer is the same as before, but it is now reached through the default entry. The last
    // check of this test shows it: with the default gone too, the lookup gives null.
    EXPECT_EQ(R.GetItemByFieldType(ftMemo), Item) << "the default item now";
    R.RemoveDefaultItem(-1);
    EXPECT_EQ(R.Changes, 5);
    // Only after both entries are gone has the item no listener left; while the default entry
    // stood, its changes still mattered to the registry.
    EXPECT_EQ(Item->GetListenerCount(), 0);
    EXPECT_EQ(Repository.GetCount(), 1) << "the item stays in its repository";
    EXPECT_EQ(R.GetItemByFieldType(ftMemo), nullptr);
}

TEST(EditRegisteredRepositoryItems, ADestroyedItemLeavesEveryList) {
    TcxEditRepository Repository;
    auto* Default = Repository.CreateItem(TcxEditRepositoryMaskItem::ClassRef());
    // This one item goes into two data type entries and into the currency and lookup lists, so a
    // single deletion has to clear four places.
    auto* Shared = Repository.CreateItem(TcxEditRepositoryTextItem::ClassRef());
    TcxEditDBRegisteredRepositoryItems R;
    R.AddDefaultItem(Default, -1);
    R.AddItemByFieldType(ftMemo, -1, Shared);
    R.AddItemByFieldType(ftGraphic, -1, Shared);
    R.AddCurrencyItem(-1, Shared);
    R.AddLookupItem(-1, Shared);
    // Makes sure the entry was really in use, so the change to Default further down comes from the
    // deletion.
    EXPECT_EQ(R.GetItemByFieldType(ftMemo), Shared);
    // Deleted directly, without any call to the registry, which has to learn of it from the item.
    // The pointer is dangling from here on, so the checks below compare with Default only.
    delete Shared;
    EXPECT_EQ(R.GetItemByFieldType(ftMemo), Default);
    EXPECT_EQ(R.GetItemByFieldType(ftGraphic), Default);
    // The currency and lookup items have the same fallback as the data types: with their own entry
    // gone they give the default item.
    EXPECT_EQ(R.GetCurrencyItem(), Default);
    EXPECT_EQ(R.GetLookupItem(), Default);
    // This list holds only the data type entries. The default item is still registered, yet the
    // list is empty, so defaults are kept elsewhere.
    EXPECT_TRUE(R.GetItems().empty());
}

// Keys that are class references lie far apart: a difference of two of them
// overflows an int, and a search by subtraction loses its way.
TEST(EditRegisteredRepositoryItems, FarApartKeysStayOrdered) {
    TcxEditRepository Repository;
    TcxEditDataRegisteredRepositoryItems R;
    // For example, 0x7FFF0000 less -0x7FFF0000 is 0xFFFE0000, which read as a 32-bit int is
    // -131072, so the larger key would seem the smaller. 0x100000000 cut to 32 bits is 0 and would
    // seem equal to nothing at all. The keys need a 64-bit intptr_t and are given out of order on
    // purpose.
    const std::intptr_t Keys[] = {0x7FFF0000, -0x7FFF0000,    0x100000000LL,
                                  1,          -0x100000000LL, 0x7FFFFFFFFFFFLL};
    std::vector<TcxEditRepositoryItem*> Items;
    // Items gets its entries in the order of Keys, so the same index finds the item expected for a
    // key later on.
    for (std::intptr_t K : Keys) {
        Items.push_back(Repository.CreateItem(TcxEditRepositoryTextItem::ClassRef()));
        R.AddItem(K, Items.back(), -1);
    }
    // The list runs from the largest key to the smallest, here from 0x7FFFFFFFFFFF down to
    // -0x100000000. The comparison is strict, because each key was added once. It is made on the
    // keys themselves and not on their difference.
    for (std::size_t I = 1; I < R.GetItems().size(); ++I)
        EXPECT_GT(R.GetItems()[I - 1].Key, R.GetItems()[I].Key);
    // Order alone is not enough: the search has to reach every key with its own item, the first
    // and the last of the list included.
    for (std::size_t I = 0; I < std::size(Keys); ++I)
        EXPECT_EQ(R.GetItem(Keys[I]), Items[I]) << Keys[I];
    // An entry is removed by key and priority together. Here the key is 1 and the priority is the
    // -1 it was added with.
    R.RemoveItem(1, -1);
    EXPECT_EQ(R.GetItem(1), nullptr) << "no default item here";
}

// Each registration made at start has an item of its own: every value type
// and every field data type that names a class, so configuring the editor of
// one kind of value leaves the others as they were.
TEST(EditRegisteredRepositoryItems, EachStartingRegistrationHasItsOwnItem) {
    TcxEditDataRegisteredRepositoryItems* Values = GetEditRepositoryItemsRegistry();
    TcxEditDBRegisteredRepositoryItems* Fields = GetDBEditRepositoryItemsRegistry();
    // Shortens the lookups by value type. It captures the registry pointer by value, and that
    // registry is the global one.
    auto ByValue = [Values](TcxValueTypeClass C) { return Values->GetItemByValueTypeClass(C); };
    // Several rows expect the same class: seven field types use the blob item class, and five rows
    // use the date one. What must differ is the item itself, so classes alone would not show a
    // shared item.
    const struct {
        const char* Name;
        TcxEditRepositoryItem* Item;
        TClass Class;
    } Cells[] = {
        {"value default", Values->GetDefaultItem(), TcxEditRepositoryTextItem::ClassRef()},
        {"boolean value", ByValue(cxValueTypeClass<TcxBooleanValueType>()),
         TcxEditRepositoryCheckBoxItem::ClassRef()},
        {"currency value", ByValue(cxValueTypeClass<TcxCurrencyValueType>()),
         TcxEditRepositoryCurrencyItem::ClassRef()},
        {"date-time value", ByValue(cxValueTypeClass<TcxDateTimeValueType>()),
         TcxEditRepositoryDateItem::ClassRef()},
        {"BCD value", ByValue(cxValueTypeClass<TcxFMTBcdValueType>()),
         TcxEditRepositoryCurrencyItem::ClassRef()},
        {"time-stamp value", ByValue(cxValueTypeClass<TcxSQLTimeStampValueType>()),
         TcxEditRepositoryDateItem::ClassRef()},
        {"field default", Fields->GetDefaultItem(), TcxEditRepositoryMaskItem::ClassRef()},
        {"currency field", Fields->GetCurrencyItem(), TcxEditRepositoryCurrencyItem::ClassRef()},
        {"lookup field", Fields->GetLookupItem(), TcxEditRepositoryLookupComboBoxItem::ClassRef()},
        {"ftBoolean", Fields->GetItemByFieldType(ftBoolean), TcxEditRepositoryCheckBoxItem::ClassRef()},
        {"ftDate", Fields->GetItemByFieldType(ftDate), TcxEditRepositoryDateItem::ClassRef()},
        {"ftDateTime", Fields->GetItemByFieldType(ftDateTime), TcxEditRepositoryDateItem::ClassRef()},
        {"ftTimeStamp", Fields->GetItemByFieldType(ftTimeStamp), TcxEditRepositoryDateItem::ClassRef()},
        {"ftTime", Fields->GetItemByFieldType(ftTime), TcxEditRepositoryTimeItem::ClassRef()},
        {"ftMemo", Fields->GetItemByFieldType(ftMemo), TcxEditRepositoryMemoItem::ClassRef()},
        {"ftGraphic", Fields->GetItemByFieldType(ftGraphic), TcxEditRepositoryImageItem::ClassRef()},
        {"ftBytes", Fields->GetItemByFieldType(ftBytes), TcxEditRepositoryBlobItem::ClassRef()},
        {"ftVarBytes", Fields->GetItemByFieldType(ftVarBytes), TcxEditRepositoryBlobItem::ClassRef()},
        {"ftBlob", Fields->GetItemByFieldType(ftBlob), TcxEditRepositoryBlobItem::ClassRef()},
        {"ftFmtMemo", Fields->GetItemByFieldType(ftFmtMemo), TcxEditRepositoryBlobItem::ClassRef()},
        {"ftParadoxOle", Fields->GetItemByFieldType(ftParadoxOle), TcxEditRepositoryBlobItem::ClassRef()},
        {"ftDBaseOle", Fields->GetItemByFieldType(ftDBaseOle), TcxEditRepositoryBlobItem::ClassRef()},
        {"ftTypedBinary", Fields->GetItemByFieldType(ftTypedBinary), TcxEditRepositoryBlobItem::ClassRef()},
    };
    // Remembers the items by address, over both registries together.
    std::set<TcxEditRepositoryItem*> Seen;
    for (const auto& C : Cells) {
        SCOPED_TRACE(C.Name);
        ASSERT_TRUE(C.Item);
        EXPECT_EQ(C.Item->ClassType(), C.Class);
        // insert reports false when the address is already in the set. This also catches a missing
        // registration: its lookup would fall back to the default item, which has a row of its own
        // above.
        EXPECT_TRUE(Seen.insert(C.Item).second) << "shares another registration's item";
    }
    // The date editor of date fields set read-only; date-time fields keep theirs,
    // and so do blob fields when the memo-blob editor changes.
    const struct { int Changed, Kept; } Pairs[] = {{ftDate, ftDateTime}, {ftFmtMemo, ftBlob}};
    for (const auto& P : Pairs) {
        TcxCustomEditProperties* Changed = Fields->GetItemByFieldType(P.Changed)->GetProperties();
        Changed->SetReadOnly(true);
        // EXPECT and not ASSERT, so that after a failure the next line still puts the setting
        // back.
        EXPECT_FALSE(Fields->GetItemByFieldType(P.Kept)->GetProperties()->GetReadOnly()) << P.Kept;
        // The registries are global: a read-only setting left here would reach the tests that run
        // later in the same process.
        Changed->SetReadOnly(false);
    }
    // The same check for the registry of value types, where date-time and time-stamp values both
    // use the date item class.
    TcxCustomEditProperties* DateTime = ByValue(cxValueTypeClass<TcxDateTimeValueType>())->GetProperties();
    DateTime->SetReadOnly(true);
    EXPECT_FALSE(ByValue(cxValueTypeClass<TcxSQLTimeStampValueType>())->GetProperties()->GetReadOnly());
    DateTime->SetReadOnly(false);
}

// Each item class holds the properties of its editor, and a stored form finds
// it by name.
TEST(EditRegisteredRepositoryItems, EachItemClassHoldsItsEditorsProperties) {
    // Pairs each item class with the class of the properties it must hold. Item has the narrower
    // class reference type because CreateItem below makes an object from it.
    const struct {
        TcxEditRepositoryItemClass Item;
        TClass Properties;
    } Classes[] = {
        {TcxEditRepositoryTextItem::ClassRef(), TcxTextEditProperties::ClassRef()},
        {TcxEditRepositoryButtonItem::ClassRef(), TcxButtonEditProperties::ClassRef()},
        {TcxEditRepositoryImageItem::ClassRef(), TcxImageProperties::ClassRef()},
        {TcxEditRepositoryComboBoxItem::ClassRef(), TcxComboBoxProperties::ClassRef()},
        {TcxEditRepositoryMaskItem::ClassRef(), TcxMaskEditProperties::ClassRef()},
        {TcxEditRepositoryPopupItem::ClassRef(), TcxPopupEditProperties::ClassRef()},
        {TcxEditRepositoryCalcItem::ClassRef(), TcxCalcEditProperties::ClassRef()},
        {TcxEditRepositoryDateItem::ClassRef(), TcxDateEditProperties::ClassRef()},
        {TcxEditRepositoryCurrencyItem::ClassRef(), TcxCurrencyEditProperties::ClassRef()},
        {TcxEditRepositorySpinItem::ClassRef(), TcxSpinEditProperties::ClassRef()},
        {TcxEditRepositoryMemoItem::ClassRef(), TcxMemoProperties::ClassRef()},
        {TcxEditRepositoryImageComboBoxItem::ClassRef(), TcxImageComboBoxProperties::ClassRef()},
        {TcxEditRepositoryBlobItem::ClassRef(), TcxBlobEditProperties::ClassRef()},
        {TcxEditRepositoryCheckBoxItem::ClassRef(), TcxCheckBoxProperties::ClassRef()},
        {TcxEditRepositoryTimeItem::ClassRef(), TcxTimeEditProperties::ClassRef()},
        {TcxEditRepositoryMRUItem::ClassRef(), TcxMRUEditProperties::ClassRef()},
        {TcxEditRepositoryHyperLinkItem::ClassRef(), TcxHyperLinkEditProperties::ClassRef()},
        {TcxEditRepositoryRadioGroupItem::ClassRef(), TcxRadioGroupProperties::ClassRef()},
        {TcxEditRepositoryLookupComboBoxItem::ClassRef(), TcxLookupComboBoxProperties::ClassRef()},
    };
    TcxEditRepository Repository;
    for (const auto& C : Classes) {
        SCOPED_TRACE(C.Item->ClassName());
        // The repository keeps the new item, so the test does not delete it.
        TcxEditRepositoryItem* Item = Repository.CreateItem(C.Item);
        ASSERT_TRUE(Item);
        ASSERT_TRUE(Item->GetProperties());
        EXPECT_EQ(Item->GetProperties()->ClassType(), C.Properties);
        // Looks the class up by its name, as a form loader does, and expects the very same class
        // reference. The cast widens the item class reference to the general type for the
        // comparison.
        EXPECT_EQ(GetClass(C.Item->ClassName()), static_cast<TClass>(C.Item));
    }
    // The base class is registered by name as well, although it has no row above, since it has no
    // editor of its own.
    EXPECT_EQ(GetClass("TcxEditRepositoryItem"), TcxEditRepositoryItem::ClassRef());
}

TEST(EditRegisteredRepositoryItems, ItemPropertiesAreTyped) {
    TcxEditRepository Repository;
    auto* Text =
        static_cast<TcxEditRepositoryTextItem*>(Repository.CreateItem(TcxEditRepositoryTextItem::ClassRef()));
    // Called through the concrete item type, so it is that class's own GetProperties that the
    // compiler picks.
    EXPECT_TRUE(Text->GetProperties());
    auto* Mask =
        static_cast<TcxEditRepositoryMaskItem*>(Repository.CreateItem(TcxEditRepositoryMaskItem::ClassRef()));
    EXPECT_TRUE(Mask->GetProperties());
    // The qualified name picks the base class's version instead. It has to lead to properties of
    // the same class as the concrete item's, so code that knows only the base type gets the mask
    // properties too.
    EXPECT_EQ(Mask->TcxEditRepositoryItem::GetProperties()->ClassType(), TcxMaskEditProperties::ClassRef());
}

} // namespace

namespace {

TEST(EditRegisteredRepositoryItems, LookupFieldsGetTheLookupComboItemWhateverTheirType) {
    // The source of the lookup: ID is matched against the key field N, and NAME is the field
    // shown.
    TkbmMemTable Names{nullptr};
    Names.GetFieldDefs()->Add("ID", ftInteger);
    Names.GetFieldDefs()->Add("NAME", ftString, 10);
    Names.Open();
    TkbmMemTable Table{nullptr};
    // Owns the fields made below. It is declared after both tables and so destroyed before them,
    // which means the fields go while the tables they refer to still exist.
    TComponent Owner{nullptr};
    // An ordinary data field in Table. The lookup fields name it as their key, and at the end it
    // is the counterexample: an integer field that is no lookup gets the default mask item.
    auto* N = new TIntegerField(&Owner);
    N->SetFieldName("N");
    N->SetDataSet(&Table);
    const struct {
        const char* Name;
        TField* Field;
    } Cases[] = {{"string lookup", new TStringField(&Owner)}, {"integer lookup", new TIntegerField(&Owner)}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The kind decides, ahead of the data type: a string and an integer field must both get
        // the lookup item once they are marked as lookups.
        C.Field->SetFieldKind(fkLookup);
        C.Field->SetLookupDataSet(&Names);
        C.Field->SetKeyFields("N");
        C.Field->SetLookupKeyFields("ID");
        C.Field->SetLookupResultField("NAME");
        TcxEditRepositoryItem* Item = GetDBEditRepositoryItemsRegistry()->GetItemByField(C.Field);
        ASSERT_TRUE(Item);
        // The static cast below is valid only for this class, so a wrong class has to end the test
        // here.
        ASSERT_EQ(Item->ClassType(), TcxEditRepositoryLookupComboBoxItem::ClassRef());
        auto* P = static_cast<TcxEditRepositoryLookupComboBoxItem*>(Item)->GetProperties();
        // The item does not come with plain lookup properties: its drop-down list has neither grid
        // lines nor a header, which makes it look like an ordinary combo list.
        EXPECT_EQ(P->GetListOptions()->GetGridLines(), glNone);
        EXPECT_FALSE(P->GetListOptions()->GetShowHeader());
        EXPECT_EQ(P->GetDropDownListStyle(), lsEditFixedList);
    }
    // The same field as data gets its type's item again.
    EXPECT_EQ(GetDBEditRepositoryItemsRegistry()->GetItemByField(N)->ClassType(),
              TcxEditRepositoryMaskItem::ClassRef());
}

} // namespace
