// The grid's data controller asks its view; its change objects merge by view.
#include "TableViewTestSupport.h"

#include "platform/rtl/StringList.h"
#include "platform/win/Windows.h"
#include "ui/data/cxDataFilter.h"
#include "ui/data/cxFilter.h"
#include "ui/grid/cxCustomGridChange.h"

namespace {

// Checks what a table view's data controller answers and what the grid's change objects do when
// compared or executed. Most tests fill the view that the base fixture provides, then act on the
// controller, an item's data binding or a change object, and read the effect back as a returned
// value, a filter or a region of the window waiting to be painted. The repaint test runs its
// changes by hand, outside the grid's own queue, and needs a finished layout first because its
// expected rectangles come from the view infos. The filter tests go through the binding and look
// at the controller's filter afterwards.
class TGridDataControllerTest : public TTableViewTest {};

TEST_F(TGridDataControllerTest, ItemIdentifiersOnlyForTableItems) {
    TObject Plain;
    struct Case {
        const char* Name;
        TObject* Object;
        Integer Expected;
    } Cases[] = {
        {"nil", nullptr, -1},
        {"plain object", &Plain, -1},
        {"the view", View, -1},
        {"first item", Item(0), 0},
        {"third item", Item(2), 2},
    };
    // Anything that is not an item of the table gives -1, even the view that owns the items;
    // Item(2) gives its index, 2.
    for (const Case& C : Cases) EXPECT_EQ(View->GetDataController()->GetItemID(C.Object), C.Expected) << C.Name;
}

TEST_F(TGridDataControllerTest, InterfacesAnswerInertlyWithoutGridMode) {
    TcxCustomDataController* D = View->GetDataController();
    TInterfacePtr<IcxGridDataControllerServices> Services;
    ASSERT_TRUE(Supports(static_cast<TObject*>(D), Services));
    EXPECT_EQ(IcxGridDataControllerServices::IID(), StringToGUID("{FEEE7E69-BD54-4B5D-BA0B-B6116B69C0CC}"));
    EXPECT_EQ(IcxGridOwnedDataController::IID(), StringToGUID("{B9ABDC6B-1A4A-4F11-A629-09B6FB9FB4BA}"));
    // False and -1 tell the caller that nothing was handled here. Position and count use -1
    // because 0 could be a real answer.
    EXPECT_FALSE(Services->ScrollByRecord(true));
    EXPECT_FALSE(Services->ScrollByPage(false));
    EXPECT_EQ(Services->GetScrollPosition(), -1);
    EXPECT_EQ(Services->GetScrollRecordCount(), -1);
    Variant V;
    EXPECT_FALSE(Services->GetStoredFilterValue("X", V));
    EXPECT_FALSE(Services->SetStoredFilterValue("X", V));
    EXPECT_FALSE(Services->SetScrollPosition(3));
    EXPECT_EQ(Services->GetItemDataBindingClass(), TcxGridItemDataBinding::ClassRef());
    EXPECT_EQ(Services->GetItemDefaultValuesProviderClass(), TcxGridDefaultValuesProvider::ClassRef());
    TInterfacePtr<IcxGridOwnedDataController> Owned;
    ASSERT_TRUE(Supports(static_cast<TObject*>(D), Owned));
    EXPECT_EQ(Owned->GetGridView(), View);
    // The whole set is compared, so an option added to the defaults fails here just as a missing
    // one does.
    EXPECT_EQ(D->GetOptions(),
              (TcxDataControllerOptions{dcoAssignGroupingValues, dcoAssignMasterDetailKeys, dcoSaveExpanding}));
}

TEST_F(TGridDataControllerTest, DisplayTextComesFromPropertiesThatTakeTheValue) {
    Fill(3);
    Item(1)->SetPropertiesClass(TTestNumberProperties::ClassRef());
    struct Case {
        int Source;
        const char* Expected;
    } Cases[] = {{0, "#2"}, {1, "2"}};
    for (const Case& C : Cases) {
        // Source is static and is changed between two reads of the same cell with no refill, so
        // the text has to be worked out anew: "#2" for 0, then "2" for 1.
        TTestNumberProperties::Source = C.Source;
        EXPECT_EQ(View->GetDataController()->GetDisplayText(2, 1), C.Expected) << C.Source;
    }
    // An item without properties of its own keeps the engine's text.
    EXPECT_EQ(View->GetDataController()->GetDisplayText(2, 0), "n2");
}

TEST_F(TGridDataControllerTest, RecordChangeIsCoveredOnlyByLaterChangesOfItsView) {
    auto* Other = cxCreateGridComponent<TTestTableView>(Form);
    TcxGridRecordChange Change(View, nullptr, 0, nullptr);
    struct Case {
        const char* Name;
        TcxCustomGridChange* Later;
        bool Covered;
    } Cases[] = {
        {"layout of the view", new TcxGridLayoutChange(View), true},
        {"size of the view", new TcxGridSizeChange(View, false, false), true},
        {"data of the view", new TcxGridDataChange(View), true},
        {"layout of the whole grid", new TcxGridLayoutChange(nullptr), false},
        {"size of the whole grid", new TcxGridSizeChange(nullptr, false, false), false},
        {"layout of another view", new TcxGridLayoutChange(Other), false},
        {"repaint of the view", new TcxGridViewChange(View, TRect{}), false},
    };
    for (const Case& C : Cases) {
        // Covering takes both the right kind of change and the very same view. A layout change
        // with a null view does not count, and neither does a plain repaint of the right view.
        EXPECT_EQ(Change.IsCoveredBy(C.Later), C.Covered) << C.Name;
        // The grid never receives these changes, so the loop has to free them.
        delete C.Later;
    }
    // The two differ only in the record index, 0 against 1, which shows that the index is part of
    // a change's identity.
    TcxGridRecordChange Same(View, nullptr, 0, nullptr), Elsewhere(View, nullptr, 1, nullptr);
    EXPECT_TRUE(Change.SameAs(&Same));
    EXPECT_FALSE(Change.SameAs(&Elsewhere));
    EXPECT_TRUE(Change.CanPostpone());
    // A data change may not wait, which is why DataChangeRunsAtOnceWhileTheGridIsLocked can see
    // its records before the lock ends.
    EXPECT_FALSE(TcxGridDataChange(View).CanPostpone());
}

// A record change repaints the item's cell, or the whole record without an
// item, and nothing for a hidden item or a record not shown; a focused
// record change repaints the previously and the newly focused records.
TEST_F(TGridDataControllerTest, ChangesRepaintTheRecordOrTheFocusedRecords) {
    TTestViewData::CellRows = true;
    Fill(20);
    // Room for six rows against 20 records keeps record 15 out of view for the last case of the
    // table.
    Layout(6 * TestRowHeight);
    Pump();
    HWND Site = View->GetSite()->GetHandle();
    auto Bounds = [&](Integer ARow) {
        TcxCustomGridRecord* R = View->GetViewData()->GetRecord(ARow);
        return R && R->GetViewInfo() ? R->GetViewInfo()->Bounds() : TRect{};
    };
    // Call this only for a record on screen, as its view info is used unchecked; an item without a
    // cell gives an empty rectangle.
    auto CellBounds = [&](Integer ARow, Integer AItem) {
        TcxCustomGridRecord* R = View->GetViewData()->GetRecord(ARow);
        TcxCustomGridCellViewInfo* C = R->GetViewInfo()->GetCellViewInfoByItem(Item(AItem));
        return C ? C->Bounds() : TRect{};
    };
    // Takes ownership of the change. The site is validated first so that only what the change
    // invalidates is measured, and messages are not pumped before the reading because a paint
    // would empty the update region. An empty rectangle means nothing was invalidated.
    auto Repainted = [&](TcxCustomGridChange* AChange) {
        ValidateRect(Site, nullptr);
        AChange->Execute();
        delete AChange;
        TRect U{};
        return GetUpdateRect(Site, &U, false) ? U : TRect{};
    };
    // Without a real cell the expected rectangle would be empty, and a change that repaints
    // nothing would pass the "a cell" case.
    ASSERT_GT(CellBounds(2, 1).Width(), 0);
    TRect Both{};
    const TRect B0 = Bounds(0), B2 = Bounds(2);
    // GetUpdateRect gives one rectangle around the whole region, so repainting records 0 and 2 is
    // reported as their union, which spans record 1 as well.
    UnionRect(&Both, &B0, &B2);
    EXPECT_EQ(Repainted(new TcxGridFocusedRecordChange(View, 0, 2, false)), Both) << "the focused records";
    const struct {
        const char* Name;
        Integer Row;
        Integer Item; // -1: none
        TRect Expected;
    } Cases[] = {{"a cell", 2, 1, CellBounds(2, 1)},
                 {"a whole record", 2, -1, Bounds(2)},
                 {"a record not shown", 15, 0, TRect{}}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TcxCustomGridRecord* R = View->GetViewData()->GetRecord(C.Row);
        EXPECT_EQ(Repainted(new TcxGridRecordChange(View, R, R->GetRecordIndex(),
                                                    C.Item < 0 ? nullptr : Item(C.Item))),
                  C.Expected);
    }
    // A hidden item's cell is not repainted.
    TcxCustomGridRecord* R = View->GetViewData()->GetRecord(2);
    Item(1)->SetVisible(false);
    // Whatever hiding the item invalidated is dropped by the validation inside Repainted, so the
    // empty result speaks for the change alone.
    EXPECT_EQ(Repainted(new TcxGridRecordChange(View, R, R->GetRecordIndex(), Item(1))), TRect{});
    Item(1)->SetVisible(true);
}

TEST_F(TGridDataControllerTest, DataChangeRunsAtOnceWhileTheGridIsLocked) {
    Grid->BeginUpdate();
    Fill(4);
    // Read before EndUpdate on purpose: afterwards a postponed change would have run too and the
    // count would prove nothing.
    EXPECT_EQ(View->GetViewData()->GetRecordCount(), 4);
    Grid->EndUpdate();
}

TEST_F(TGridDataControllerTest, FilteringThroughTheBinding) {
    Fill(3);
    TcxGridItemDataBinding* B = Item(0)->GetDataBinding();
    ASSERT_NE(B, nullptr);
    EXPECT_FALSE(B->GetFiltered());
    B->SetFiltered(true);
    EXPECT_FALSE(B->GetFiltered()) << "turning it on adds nothing";
    B->AddToFilter(nullptr, foEqual, Variant(AnsiString("n1")), "", false);
    // The last argument asks to replace: "n1" was added with false, "n2" now takes its place, and
    // the root holds one condition, not two.
    B->AddToFilter(nullptr, foEqual, Variant(AnsiString("n2")), "", true);
    EXPECT_TRUE(B->GetFiltered());
    EXPECT_EQ(View->GetDataController()->GetFilter()->GetRoot()->Count(), 1) << "replaced";
    B->SetFiltered(false);
    EXPECT_FALSE(B->GetFiltered());
}

TEST_F(TGridDataControllerTest, FilterTextsPassThroughTheItemsEvents) {
    Fill(3);
    TcxGridItemDataBinding* B = Item(2)->GetDataBinding();
    // The brackets show both that the handler ran and which text it was given.
    Item(2)->OnGetFilterDisplayText = [](TcxCustomGridTableItem*, const Variant&, AnsiString& AText) {
        AText = "<" + AText + ">";
    };
    bool ValuesSeen = false;
    Item(2)->OnGetFilterValues = [&](TcxCustomGridTableItem*, TcxDataFilterValueList*) { ValuesSeen = true; };
    auto* Condition = static_cast<TcxFilterCriteriaItem*>(
        B->AddToFilter(nullptr, foEqual, Variant(AnsiString("odd")), "", false));
    ASSERT_NE(Condition, nullptr);
    EXPECT_EQ(Condition->GetDisplayValue(), "<odd>") << "the text is made from the value, then passed on";

    TcxDataFilterValueList Values(View->GetDataController()->GetFilter());
    TStringList Strings;
    B->GetFilterValues(&Strings, &Values);
    EXPECT_TRUE(ValuesSeen);
    ASSERT_EQ(Strings.GetCount(), Values.Count());
    bool Found = false;
    for (Integer I = 0; I < Strings.GetCount(); ++I) {
        // Strings holds the texts after the event and Values those before it, index for index, so
        // each pair differs by exactly the brackets.
        EXPECT_EQ(Strings.Get(I), "<" + Values.Items(I).DisplayText + ">") << I;
        // "even" must be offered although the condition added above names "odd".
        Found = Found || Strings.Get(I) == "<even>";
    }
    EXPECT_TRUE(Found);
}

} // namespace
