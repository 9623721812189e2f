// Table items: widths, captions that survive streaming, hiding, stored keys.
#include "TableViewTestSupport.h"

#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Checks a table item against the view it is joined to: width, caption, visibility, edit
// properties, capabilities, and its part in focus, grouping and editing. The tests change the
// fixture's items, numbered 0 to 2, and read the result back from the item, its view or the data
// controller. Several tests send state through a stream, stored keys or an ini file, and change or
// replace the item in between, so that a correct value can only come from what was stored.
class TTableItemTest : public TTableViewTest {};

TEST_F(TTableItemTest, DefaultsOfAJoinedItem) {
    TcxCustomGridTableItem* I = Item(0);
    EXPECT_EQ(I->GetWidth(), 64);
    EXPECT_EQ(I->GetMinWidth(), 20);
    EXPECT_TRUE(I->GetVisible());
    EXPECT_EQ(I->GetIndex(), 0);
    EXPECT_EQ(I->GetCaption(), "Field");
    auto* O = I->GetOptions();
    EXPECT_TRUE(O->GetEditing() && O->GetFiltering() && O->GetFocusing() && O->GetIncSearch());
    EXPECT_TRUE(O->GetGrouping() && O->GetMoving() && O->GetSorting());
    EXPECT_EQ(O->GetShowEditButtons(), isebDefault);
    // An item made with just an owner is in no view. It reports itself hidden with index -1, and
    // its data binding is null, so code that can meet such an item has to test the binding first.
    auto* Loose = new TTestTableItem(Form);
    EXPECT_FALSE(Loose->GetVisible()) << "outside a view";
    EXPECT_EQ(Loose->GetIndex(), -1);
    EXPECT_EQ(Loose->GetDataBinding(), nullptr);
    delete Loose;
}

TEST_F(TTableItemTest, WidthIsRaisedToMinWidth) {
    struct Case {
        // With a minimum of 20, a width of 5 or -4 reads back as 20 while 30 stays as it is. A
        // minimum of 0 lets the width go down to 0.
        Integer MinWidth, Width, Expected;
    } Cases[] = {{20, 5, 20}, {20, 30, 30}, {20, -4, 20}, {0, 0, 0}, {40, 25, 40}};
    for (const Case& C : Cases) {
        Item(0)->SetMinWidth(C.MinWidth);
        Item(0)->SetWidth(C.Width);
        EXPECT_EQ(Item(0)->GetWidth(), C.Expected) << C.MinWidth << "/" << C.Width;
    }
    // A raised minimum widens a narrower item.
    Item(0)->SetMinWidth(10);
    Item(0)->SetWidth(15);
    // No width is set after this: the step from 15 to 50 comes from the minimum alone.
    Item(0)->SetMinWidth(50);
    EXPECT_EQ(Item(0)->GetWidth(), 50);
    // A negative minimum is held as 0.
    Item(0)->SetMinWidth(-3);
    EXPECT_EQ(Item(0)->GetMinWidth(), 0);
}

TEST_F(TTableItemTest, SettingTheCurrentWidthAssignsNothing) {
    ASSERT_EQ(Item(1)->GetWidth(), 64);
    // The item already shows 64, so the call must leave no trace. If it marked the width as set, a
    // plain default would be stored with the item.
    Item(1)->SetWidth(64);
    EXPECT_FALSE(Item(1)->IsWidthStored()) << "the default width stays a default";
    Item(1)->SetWidth(80);
    EXPECT_TRUE(Item(1)->IsWidthStored());
    EXPECT_EQ(Item(1)->GetWidth(), 80);
}

// An empty caption that was assigned must stay apart from a caption that was not set, which falls
// back to "Field". A flag in the stream carries that difference.
TEST_F(TTableItemTest, AnEmptyCaptionSurvivesStoreAndLoad) {
    Item(1)->SetCaption("");
    EXPECT_EQ(Item(1)->GetCaption(), "");
    TMemoryStream S;
    WriteComponentToStream(&S, Item(1));
    delete Item(1);
    auto* Copy = static_cast<TTestTableItem*>(View->CreateItem());
    // The new item shows the fallback first, so the empty caption read later can only come from
    // the stream.
    EXPECT_EQ(Copy->GetCaption(), "Field");
    // Writing left the position at the end of the data, so it has to go back to the start before
    // reading.
    S.SetPosition(0);
    ReadComponentFromStream(&S, Copy);
    EXPECT_EQ(Copy->GetCaption(), "");
    // A caption that is not empty is written as itself, without the flag.
    Item(2)->SetCaption("Kind");
    TMemoryStream T;
    WriteComponentToStream(&T, Item(2));
    // The stream is searched as raw bytes, where property names and caption text both appear as
    // plain characters.
    std::string Bytes(static_cast<size_t>(T.GetSize()), '\0');
    T.SetPosition(0);
    T.ReadBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    EXPECT_EQ(Bytes.find("IsCaptionAssigned"), std::string::npos);
    EXPECT_NE(Bytes.find("Kind"), std::string::npos);
}

TEST_F(TTableItemTest, TheOnlyVisibleItemCannotBeHidden) {
    EXPECT_TRUE(Item(0)->CanHide());
    Item(1)->SetVisible(false);
    Item(2)->SetVisible(false);
    EXPECT_FALSE(Item(0)->CanHide());
    EXPECT_TRUE(Item(1)->CanHide()) << "a hidden item is not the only visible one";
    View->GetOptionsCustomize()->SetItemMoving(false);
    // Two items are visible again, so item 0 is no longer the last one and the refusal comes from
    // the moving option alone.
    Item(2)->SetVisible(true);
    EXPECT_FALSE(Item(0)->CanHide()) << "moving is off";
}

// Default properties are shared, so a restored alignment must not be written into them. The item
// gets its own object of the same class when the first differing value arrives, and keeps using
// that object afterwards.
TEST_F(TTableItemTest, RestoredAlignmentCreatesOwnPropertiesOnce) {
    Item(0)->SetRepositoryItem(nullptr);
    TcxCustomEditProperties* Default = Item(0)->GetProperties();
    ASSERT_NE(Default, nullptr) << "the registry gives default properties";
    ASSERT_EQ(Item(0)->GetOwnProperties(), nullptr);
    const TAlignment Current = Default->GetAlignment()->GetHorz();
    // The same alignment: nothing is created.
    Item(0)->SetStoredPropertyValue("AlignmentHorz", Variant(static_cast<Integer>(Current)));
    EXPECT_EQ(Item(0)->GetOwnProperties(), nullptr);
    // Picks a value sure to differ from the current one: centre if it is right-justified,
    // otherwise right.
    const Integer Other = Current == taRightJustify ? taCenter : taRightJustify;
    Item(0)->SetStoredPropertyValue("AlignmentHorz", Variant(Other));
    TcxCustomEditProperties* Own = Item(0)->GetOwnProperties();
    ASSERT_NE(Own, nullptr);
    EXPECT_EQ(Own->ClassType(), Default->ClassType());
    EXPECT_EQ(Item(0)->GetProperties(), Own);
    EXPECT_EQ(Own->GetAlignment()->GetHorz(), static_cast<TAlignment>(Other));
    EXPECT_EQ(Default->GetAlignment()->GetHorz(), Current) << "the shared properties keep theirs";
    Item(0)->SetStoredPropertyValue("AlignmentHorz", Variant(Other));
    EXPECT_EQ(Item(0)->GetOwnProperties(), Own) << "restored again: the same own properties";
    // Bad values are ignored.
    Item(0)->SetStoredPropertyValue("AlignmentHorz", Variant(9));
    EXPECT_EQ(Own->GetAlignment()->GetHorz(), static_cast<TAlignment>(Other));
}

TEST_F(TTableItemTest, StoredKeysAndValues) {
    TStringList Names;
    EXPECT_TRUE(Item(1)->GetStoredProperties(&Names));
    EXPECT_EQ(Names.GetText(), "AlignmentHorz\r\nIndex\r\nVisible\r\nSortOrder\r\nSortIndex\r\n");
    Variant V;
    Item(1)->GetStoredPropertyValue("Index", V);
    EXPECT_EQ(V.AsInteger(), 1);
    // V still holds 1 from the key before, so an unknown key has to overwrite it with Null and not
    // just leave it alone.
    Item(1)->GetStoredPropertyValue("Other", V);
    EXPECT_TRUE(VarIsNull(V));
    TcxCustomGridTableItem* Count = Item(1);
    // The value arrives as text here, so it has to be converted to a Boolean.
    Count->SetStoredPropertyValue("Visible", Variant(AnsiString("False")));
    EXPECT_FALSE(Count->GetVisible());
    // With three items the highest index is 2, so 7 ends up there.
    Count->SetStoredPropertyValue("Index", Variant(7));
    EXPECT_EQ(Count->GetIndex(), 2) << "clamped";
    AnsiString Name;
    Count->GetStoredObjectName(Name);
    EXPECT_EQ(Name, "View1Count");
}

// Every sort order an item had, and the order of sorting items, come back
// from a stored layout; the rows show them.
TEST_F(TTableItemTest, StoredSortOrdersAreRestored) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char Pattern[] = "/tmp/keldro-grid-XXXXXX";
    ASSERT_NE(::mkdtemp(Pattern), nullptr);
    const std::string Folder = Pattern;
    const std::string Ini = Folder + "/Keldro.ini";
    // The file goes first because rmdir removes only an empty folder. The guard also runs when a
    // failed ASSERT leaves the test early.
    ScopeGuard Remove([&] {
        std::remove(Ini.c_str());
        ::rmdir(Folder.c_str());
    });
    Form->SetName("frmTest");
    Fill(4);
    // The first row shows which item leads the sort. Count descending alone gives record 3, but
    // with Kind ascending in front of it the first row is record 2, so both the orders and their
    // sequence must come back.
    const struct {
        TcxDataSortOrder Kind, Count;
        Integer FirstRecord; // the record shown in the first row
    } Cases[] = {
        {soNone, soDescending, 3},  {soNone, soAscending, 0},        {soDescending, soNone, 1},
        {soAscending, soNone, 0},   {soDescending, soDescending, 3}, {soAscending, soDescending, 2},
        {soNone, soNone, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(C.Kind) << " count " << int(C.Count));
        for (Integer I = 0; I < 3; ++I)
            Item(I)->SetSortOrder(soNone);
        // Kind is set before Count, so it is the first sort key and Count only decides between
        // equal kinds.
        Item(2)->SetSortOrder(C.Kind);
        Item(1)->SetSortOrder(C.Count);
        View->StoreLayoutToIni(Ini.c_str());
        // Something else in between: the restore must put the stored orders back.
        for (Integer I = 0; I < 3; ++I)
            Item(I)->SetSortOrder(I == 0 ? soAscending : soNone);
        View->RestoreLayoutFromIni(Ini.c_str());
        // Item 0 was sorting when the restore began, so a stored soNone has to clear an order and
        // not be skipped.
        EXPECT_EQ(Item(0)->GetSortOrder(), soNone);
        EXPECT_EQ(Item(1)->GetSortOrder(), C.Count);
        EXPECT_EQ(Item(2)->GetSortOrder(), C.Kind);
        EXPECT_EQ(View->GetDataController()->GetRowInfo(0).RecordIndex, C.FirstRecord);
    }
}

TEST_F(TTableItemTest, CapabilitiesFollowFeaturesAndOptions) {
    Item(0)->SetPropertiesClass(TTestNumberProperties::ClassRef());
    EXPECT_TRUE(Item(0)->CanSort());
    EXPECT_TRUE(Item(0)->CanGroup());
    EXPECT_TRUE(Item(0)->CanFilter());
    EXPECT_FALSE(Item(0)->CanIncSearch()) << "the view's IncSearch is off";
    View->GetOptionsBehavior()->SetIncSearch(true);
    EXPECT_TRUE(Item(0)->CanIncSearch());
    Item(0)->GetOptions()->SetSorting(false);
    EXPECT_FALSE(Item(0)->CanSort());
    // Item 0's own grouping option is still on; the view's switch is enough to refuse.
    View->GetOptionsCustomize()->SetItemGrouping(false);
    EXPECT_FALSE(Item(0)->CanGroup());
    // The count is compared with itself before the change, so it does not matter how many other
    // items can be filtered.
    const Integer Filterable = View->GetFilterableItemCount();
    EXPECT_EQ(View->GetFilterableItem(0), Item(0));
    Item(0)->GetOptions()->SetFiltering(false);
    EXPECT_EQ(View->GetFilterableItemCount(), Filterable - 1);
}

TEST_F(TTableItemTest, FocusMovesOnWhenFocusingIsTurnedOff) {
    Item(1)->SetFocused(true);
    ASSERT_TRUE(Item(1)->GetFocused());
    // Focus goes forward only. It passes from item 1 to item 2 and then to nothing, although item
    // 0 could still take it.
    Item(1)->GetOptions()->SetFocusing(false);
    EXPECT_TRUE(Item(2)->GetFocused());
    Item(2)->GetOptions()->SetFocusing(false);
    EXPECT_EQ(View->GetController()->GetFocusedItem(), nullptr) << "none after it";
}

TEST_F(TTableItemTest, GroupingAHiddenItemRemembersItWasHidden) {
    Fill(4);
    // The item has to be hidden before it is grouped, since the flag keeps the visibility it had
    // at that moment.
    Item(2)->SetVisible(false);
    Item(2)->SetGroupIndex(0);
    EXPECT_EQ(Item(2)->GetGroupIndex(), 0);
    EXPECT_FALSE(Item(2)->GetWasVisibleBeforeGrouping());
}

TEST_F(TTableItemTest, TurningEditingOffEndsTheItemsEditing) {
    Fill(2);
    MakeCellsEditable();
    View->GetViewData()->GetRecord(0)->SetFocused(true);
    struct Case {
        const char* Switch;
        bool ItemOption;
    } Cases[] = {{"item option", true}, {"view option", false}};
    for (const Case& C : Cases) {
        // Each case focuses the item and opens its editor anew, because the case before it ended
        // the editing.
        View->GetController()->SetFocusedItem(Item(0));
        Item(0)->SetEditing(true);
        ASSERT_TRUE(Item(0)->GetEditing()) << C.Switch;
        if (C.ItemOption)
            Item(0)->GetOptions()->SetEditing(false);
        else
            View->GetOptionsData()->SetEditing(false);
        EXPECT_FALSE(Item(0)->GetEditing()) << C.Switch;
        // Both switches go back on, so that the next case starts with editing allowed and tests
        // only its own switch.
        Item(0)->GetOptions()->SetEditing(true);
        View->GetOptionsData()->SetEditing(true);
    }
}

} // namespace
