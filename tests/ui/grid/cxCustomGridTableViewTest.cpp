// The table view base: its items, its notifications and its stored filter.
#include "TableViewTestSupport.h"

#include "platform/rtl/List.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "ui/data/cxDataFilter.h"
#include "ui/data/cxDataSummary.h"
#include "ui/editors/cxFilterControl.h"
#include "ui/foundation/cxLookAndFeelPainter.h"
#include "ui/foundation/cxStyle.h"
#include "ui/grid/cxStorage.h"

#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace {

class TTableViewBaseTest : public TTableViewTest {
protected:
    // Joins the item names in index order with commas and no leading comma, so one string
    // comparison checks the whole order. A view without items gives an empty string.
    std::string Order() {
        std::string S;
        for (Integer I = 0; I < View->GetItemCount(); ++I) S += (I ? "," : "") + std::string(Item(I)->GetName());
        return S;
    }
};

// Pins the values a fresh view starts with, so a changed default shows up here rather than in code
// that relies on it.
TEST_F(TTableViewBaseTest, OptionDefaults) {
    EXPECT_TRUE(View->GetOptionsData()->GetEditing());
    EXPECT_TRUE(View->GetOptionsData()->GetDeletingConfirmation());
    EXPECT_FALSE(View->GetOptionsData()->GetAppending());
    EXPECT_TRUE(View->GetOptionsSelection()->GetCellSelect());
    EXPECT_TRUE(View->GetOptionsSelection()->GetInvertSelect());
    EXPECT_FALSE(View->GetOptionsSelection()->GetMultiSelect());
    EXPECT_EQ(View->GetOptionsView()->GetNavigatorOffset(), 50);
    EXPECT_EQ(View->GetOptionsView()->GetShowEditButtons(), gsebNever);
    EXPECT_TRUE(View->GetOptionsBehavior()->GetImmediateEditor());
    EXPECT_FALSE(View->GetOptionsBehavior()->GetIncSearch());
    EXPECT_EQ(View->GetFiltering()->GetMaxDropDownCount(), 15);
    EXPECT_EQ(View->GetFiltering()->GetVisible(), fvNonEmpty);
    // A negative offset is not refused with an error: -4 is stored as 0.
    View->GetOptionsView()->SetNavigatorOffset(-4);
    EXPECT_EQ(View->GetOptionsView()->GetNavigatorOffset(), 0);
    // The option is set on the view but read back from the data controller, so the two have to
    // stay in step.
    View->GetOptionsSelection()->SetMultiSelect(true);
    EXPECT_TRUE(View->GetDataController()->GetMultiSelect());
    // The interface identifiers are compared with literal GUIDs, so changing one in the interface
    // makes this test fail.
    EXPECT_EQ(IcxNavigator::IID(), StringToGUID("{A15F80CA-DE56-47CB-B0EB-035D0BF90E9D}"));
    EXPECT_EQ(IcxFilterControl::IID(), StringToGUID("{B9890E09-5400-428D-8F72-1FF8FD15937C}"));
}

// An index outside the range moves the item to the nearest end, and the positions stay numbered
// from 0 without gaps after a move.
TEST_F(TTableViewBaseTest, ChangeItemIndexIsClampedAtBothEnds) {
    struct Case {
        const char* Moved;
        Integer Index;
        const char* Expected;
    } Cases[] = {
        {"View1Kind", -5, "View1Kind,View1Name,View1Count"},
        {"View1Kind", 99, "View1Name,View1Count,View1Kind"},
        {"View1Name", 1, "View1Count,View1Name,View1Kind"},
        {"View1Name", 1, "View1Count,View1Name,View1Kind"},
    };
    // The rows build on one another, as nothing resets the view between them. After row two the
    // order is Name, Count, Kind. Taking Name out leaves Count, Kind, and putting it in at 1 gives
    // Count, Name, Kind. The last row repeats that move to show that moving an item to the place
    // it already has changes nothing. Reordering the rows would break the expected strings.
    for (const Case& C : Cases) {
        TcxCustomGridTableItem* I = View->FindItemByName(C.Moved);
        View->ChangeItemIndex(I, C.Index);
        EXPECT_EQ(Order(), C.Expected) << C.Moved << " to " << C.Index;
        // The index an item reports must equal its place in the list, also for the items that were
        // only pushed aside.
        for (Integer J = 0; J < View->GetItemCount(); ++J) EXPECT_EQ(Item(J)->GetIndex(), J);
    }
}

// The three items of the fixture hold the identifiers 0 to 2, so the next one is 3. Deleting the
// newest item frees its number for the next item, while a gap lower down is not filled.
TEST_F(TTableViewBaseTest, TheHighestIdentifierIsGivenBackAnOlderOneIsNot) {
    EXPECT_EQ(View->GetNextID(), 3);
    TcxCustomGridTableItem* Newest = View->CreateItem();
    EXPECT_EQ(Newest->GetID(), 3);
    delete Newest;
    TcxCustomGridTableItem* Again = View->CreateItem();
    EXPECT_EQ(Again->GetID(), 3) << "reused";
    // This item holds identifier 0. The highest one in use is still 3, so the next item gets 4 and
    // a search for 0 finds nothing. Three items remain before the new one, which puts identifier 4
    // at index 3: identifier and index are not interchangeable.
    delete Item(0);
    EXPECT_EQ(View->CreateItem()->GetID(), 4) << "an older identifier stays used";
    EXPECT_EQ(View->FindItemByID(0), nullptr);
    EXPECT_EQ(View->FindItemByID(4)->GetIndex(), 3);
}

// The view is told row indexes but hands records to its event. An index with no record behind it,
// too high or negative, must arrive as null instead of failing.
TEST_F(TTableViewBaseTest, FocusedRecordEventGetsNilForALostIndex) {
    Fill(3);
    std::vector<std::pair<TcxCustomGridRecord*, TcxCustomGridRecord*>> Calls;
    View->OnFocusedRecordChanged = [&](TcxCustomGridTableView*, TcxCustomGridRecord* Prev, TcxCustomGridRecord* Now,
                                       bool) { Calls.push_back({Prev, Now}); };
    // With three rows, 7 lies past the end, as a previous index can after rows are gone. The -1
    // further down covers the case of no previous row.
    View->FocusedRecordChanged(7, 1, false);
    ASSERT_EQ(Calls.size(), 1u);
    EXPECT_EQ(Calls[0].first, nullptr);
    ASSERT_NE(Calls[0].second, nullptr);
    EXPECT_EQ(Calls[0].second->GetIndex(), 1);
    View->FocusedRecordChanged(-1, 2, false);
    EXPECT_EQ(Calls[1].first, nullptr);
    EXPECT_EQ(Calls[1].second->GetIndex(), 2);
}

// The view's questions are answered with yes while no handler is assigned; a handler can turn the
// answer round through its reference argument.
TEST_F(TTableViewBaseTest, UnassignedEventsAllow) {
    Fill(2);
    EXPECT_TRUE(View->DoCanSelectRecord(0));
    EXPECT_TRUE(View->DoEditing(Item(0)));
    View->OnCanSelectRecord = [](TcxCustomGridTableView*, TcxCustomGridRecord*, bool& A) { A = false; };
    // Asked through the data controller on purpose: the controller has to pass the question on to
    // the view, or the handler would have no effect on selection.
    EXPECT_FALSE(View->GetDataController()->CanSelectRecord(1));
}

TEST_F(TTableViewBaseTest, FilterKeysRestoreEmptyTextsAsEmptyAndNul) {
    TcxDataFilterCriteria* F = View->GetDataController()->GetFilter();
    // A format is set first, so that the empty text found later must come from the restored key
    // and not from an untouched default.
    F->SetDateTimeFormat("dd.mm");
    struct Case {
        const char* Key;
        const char* Value;
    } Cases[] = {{"FilterDateTimeFormat", ""}, {"FilterPercentWildcard", ""}, {"FilterUnderscoreWildcard", "?"}};
    // The values go in as text, the way a layout store delivers them. The wildcards are single
    // characters, so an empty text has to become the NUL character and a one-character text that
    // character.
    for (const Case& C : Cases) View->SetStoredPropertyValue(C.Key, Variant(AnsiString(C.Value)));
    EXPECT_EQ(F->GetDateTimeFormat(), "");
    EXPECT_EQ(F->GetPercentWildcard(), '\0');
    EXPECT_EQ(F->GetUnderscoreWildcard(), '?');
    Variant V;
    // The way back must mirror this: a NUL wildcard is stored as an empty text, not as a text
    // holding one NUL character.
    View->GetStoredPropertyValue("FilterPercentWildcard", V);
    EXPECT_EQ(VarToStr(V), "");
    View->GetStoredPropertyValue("Filter", V);
    EXPECT_EQ(VarToStr(V), "Hex:FFFFFFFF0000000000") << "the empty criteria stream";
    // Sets are written as names in square brackets, and the restored set replaces the earlier
    // options instead of adding to them.
    View->SetStoredPropertyValue("FilterOptions", Variant(AnsiString("[fcoSoftNull]")));
    EXPECT_EQ(F->GetOptions(), TcxFilterCriteriaOptions{fcoSoftNull});
    View->SetStoredPropertyValue("FilterActive", Variant(AnsiString("True")));
    EXPECT_TRUE(F->GetActive());
}

// Writes a filter out, clears it and reads it back, then feeds in damaged values. The display text
// of the filter stands for its content in the comparisons.
TEST_F(TTableViewBaseTest, FilterStreamRoundTripsAndBadStreamsLeaveTheFilter) {
    Fill(3);
    TcxDataFilterCriteria* F = View->GetDataController()->GetFilter();
    F->AddItem(nullptr, Item(1), foGreater, Variant(0), "0");
    Variant Stored;
    View->GetStoredPropertyValue("Filter", Stored);
    const AnsiString Good = VarToStr(Stored);
    const AnsiString Text = F->GetFilterText();
    // Clearing before the restore makes the stored value the sole source of the conditions
    // compared next.
    F->Clear();
    View->SetStoredPropertyValue("Filter", Stored);
    EXPECT_EQ(F->GetFilterText(), Text);
    // The damaged values are mostly cut from the good one. Dropping 4 characters removes the
    // prefix, and dropping the last 6 removes three bytes, since a byte takes two hex digits.
    struct Case {
        const char* Name;
        AnsiString Value;
    } Cases[] = {
        {"no Hex: prefix", Good.substr(4)},
        {"other prefix", "Bin:" + Good.substr(4)},
        {"ends early", Good.substr(0, Good.size() - 6)},
        {"claims more conditions", "Hex:FFFFFFFF0009000000"},
        {"bad digit", "Hex:0G"},
    };
    for (const Case& C : Cases) {
        // A bad value may be refused with an exception or be ignored silently; both are accepted.
        // What counts is that the filter restored above is still there, which also gives the next
        // case its starting point.
        try {
            View->SetStoredPropertyValue("Filter", Variant(C.Value));
        } catch (const Exception&) {
        }
        EXPECT_EQ(F->GetFilterText(), Text) << C.Name;
    }
}

// The list of keys depends on the layout options in force while a layout is being stored or
// restored. Asked at other times, the view adds no names.
TEST_F(TTableViewBaseTest, StoredKeysFollowTheLayoutOptions) {
    TStringList Names;
    View->GetStoredProperties(&Names);
    EXPECT_EQ(Names.GetCount(), 0) << "no layout options outside a store or restore";
}

TEST_F(TTableViewBaseTest, SummaryChildrenByName) {
    // This has to be a writable array, because mkdtemp replaces the X characters in place with the
    // name it has chosen.
    char Pattern[] = "/tmp/keldro-grid-XXXXXX";
    ASSERT_NE(::mkdtemp(Pattern), nullptr);
    const std::string Ini = std::string(Pattern) + "/Keldro.ini";
    // The form's name is the first part of the section names below, so it must be set before the
    // restore or the sections would not be found.
    Form->SetName("frmTest");
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before the restore reads it. Of the sections, SummaryGroup and SummaryGroupX carry no usable
    // number, and the link of group 7 belongs to a group that has no section of its own.
    std::ofstream(Ini) << "[frmTest.View1/SummaryGroup: TcxDataSummaryGroup]\r\n=\r\n"
                       << "[frmTest.View1/SummaryGroup0: TcxDataSummaryGroup]\r\n=\r\n"
                       << "[frmTest.View1/SummaryGroup0_Item0: TcxDataSummaryItem]\r\n=\r\n"
                       << "[frmTest.View1/SummaryGroup0_Link0: TcxDataSummaryGroupItemLink]\r\n=\r\n"
                       << "[frmTest.View1/SummaryGroup7_Link0: TcxDataSummaryGroupItemLink]\r\n=\r\n"
                       << "[frmTest.View1/SummaryGroupX: TcxDataSummaryGroup]\r\n=\r\n"
                       << "[frmTest.View1/FooterSummaryItem0: TcxDataFooterSummaryItem]\r\n=\r\n";
    View->RestoreLayoutFromIni(Ini.c_str(), true, "", TcxGridLayoutOptions{gloSummary});
    // The directory goes before the assertions, because a failing ASSERT leaves the test at once
    // and would leave it behind.
    std::filesystem::remove_all(Pattern);
    TcxDataSummary* S = View->GetDataController()->GetSummary();
    // Group 0 alone is created, with one item and one link. The stray link of group 7 must neither
    // create a group nor end up in group 0.
    ASSERT_EQ(S->GetSummaryGroups()->GetCount(), 1) << "no group for a name without a number";
    EXPECT_EQ(S->GetSummaryGroups()->Items(0)->GetSummaryItems()->GetCount(), 1);
    EXPECT_EQ(S->GetSummaryGroups()->Items(0)->GetLinks()->GetCount(), 1);
    EXPECT_EQ(S->GetFooterSummaryItems()->GetCount(), 1);
}

// A cell drawn selected takes the Selection (or Inactive) colours over its
// item's own content parameters: an item's font stays.
TEST_F(TTableViewBaseTest, ASelectedCellKeepsItsItemsFontUnderTheSelectionColours) {
    Fill(3);
    Layout();
    auto* Bold = new TcxStyle(Form);
    TFont Font;
    Font.SetStyle(TFontStyles{fsBold});
    Bold->SetFont(&Font);
    Item(1)->GetStyles()->SetContent(Bold);
    View->GetOptionsSelection()->SetHideSelection(false);
    View->GetOptionsSelection()->SetMultiSelect(true);
    View->GetDataController()->ChangeRowSelection(1, true);
    TcxCustomGridRecord* R = View->GetViewData()->GetRecord(1);
    // The colours below mean something only if the cell is really drawn selected, so this is
    // settled first.
    ASSERT_TRUE(View->DrawSelected(R, Item(1), nullptr, false));
    TcxLookAndFeelPainterClass Painter = View->LookAndFeelPainter();
    // Which colour applies depends on whether the record is drawn focused. Asking the view the
    // same question lets the test pass with or without the window focus.
    const TColor Colour =
        View->DrawFocused(R) ? Painter->GetDefaultSelectionColor() : Painter->GetDefaultInactiveColor();
    const struct {
        const char* Name;
        Integer Item;
        bool ItemFont;
    } Cases[] = {{"an item with a font of its own", 1, true}, {"an item without", 0, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TcxStyleViewParams P;
        View->GetStyles()->GetDataCellParams(R, Item(C.Item), nullptr, false, P);
        EXPECT_EQ(P.Color, Colour);
        // Fonts are compared by address: item 1 must hand out the very font of its style, and item
        // 0 a different one. The null check after it makes sure that "different" does not merely
        // mean absent.
        EXPECT_EQ(P.Font == Bold->GetFont(), C.ItemFont);
        ASSERT_NE(P.Font, nullptr);
    }
}

// Styles owned by other components than the view's owner link those owners,
// the items' styles as the view's own, each once.
TEST_F(TTableViewBaseTest, OtherOwnersOfTheItemsStylesAreFakeLinks) {
    // Owns the foreign style and destroys it when this test's scope ends.
    TComponent Other(nullptr);
    auto* Foreign = new TcxStyle(&Other);
    auto* Local = new TcxStyle(Form);
    Item(0)->GetStyles()->SetContent(Foreign);
    Item(1)->GetStyles()->SetContent(Foreign);
    Item(2)->GetStyles()->SetContent(Local);
    TList Links;
    static_cast<TcxCustomGridTableView*>(View)->GetFakeComponentLinks(&Links);
    // Two items share the foreign style, yet its owner is listed once. The local style belongs to
    // the form, which owns the view too, and so adds no entry.
    EXPECT_EQ(Links.GetCount(), 1);
    EXPECT_EQ(Links.IndexOf(&Other), 0);
    // The items let go of their styles here, before the foreign style is destroyed together with
    // its owner.
    for (Integer I = 0; I < 3; ++I)
        Item(I)->GetStyles()->SetContent(nullptr);
}

// Actions are given by number, and their effect is read from the focused row. With four rows, 5
// goes to row 3, 0 to row 0, and 3 one row on.
TEST_F(TTableViewBaseTest, NavigatorActionsMoveTheFocus) {
    Fill(4);
    View->DoAction(5);
    EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 3);
    EXPECT_TRUE(View->IsEof());
    View->DoAction(0);
    EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 0);
    EXPECT_TRUE(View->IsBof());
    View->DoAction(3);
    EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 1);
    EXPECT_FALSE(View->IsBof());
    // Action 12 marks row 1, 3 moves on to row 2, and 13 returns to row 1.
    View->DoAction(12);
    View->DoAction(3);
    View->DoAction(13);
    EXPECT_EQ(View->GetDataController()->GetFocusedRowIndex(), 1) << "back to the bookmark";
    EXPECT_TRUE(View->IsActive());
    EXPECT_NE(View->GetNotifier(), nullptr);
}

TEST_F(TTableViewBaseTest, NavigatorEditStartsEditingTheFocusedItem) {
    Fill(3);
    MakeCellsEditable();
    View->DoAction(3);
    View->GetController()->SetFocusedItem(Item(1));
    ASSERT_EQ(View->GetController()->GetFocusedItem(), Item(1));
    // Checked beforehand so that the open editor seen later can be put down to action 8 and not to
    // the focus change.
    ASSERT_FALSE(Item(1)->GetEditing());
    View->DoAction(8);
    EXPECT_TRUE(View->GetDataController()->IsEditing());
    EXPECT_TRUE(Item(1)->GetEditing()) << "the edit button opens the focused cell";
    // Action 10 ends the edit that action 8 began; the data controller must have left its editing
    // state afterwards.
    View->DoAction(10);
    EXPECT_FALSE(View->GetDataController()->IsEditing());
}

// An item follows its view's new name when its own name starts with the old one; the rest of the
// name is kept.
TEST_F(TTableViewBaseTest, RenamingTheViewRenamesItsItems) {
    Item(1)->SetName("VIEW1Total");
    Item(2)->SetName("Other");
    // A component already named as the renamed item would be: that rename is refused and skipped.
    auto* Taken = new TComponent(Form);
    Taken->SetName("MainTotal");
    View->SetName("Main");
    struct Case {
        Integer Item;
        // Item 0 goes from View1Name to MainName. Item 1 would become MainTotal, which is taken,
        // so it keeps its name without stopping the other renames. Item 2 lacks the prefix and is
        // left alone.
        const char* Name;
    } Cases[] = {{0, "MainName"}, {1, "VIEW1Total"}, {2, "Other"}};
    for (const Case& C : Cases) EXPECT_EQ(Item(C.Item)->GetName(), C.Name) << C.Item;
    // Gives the name free again, so that no clash plays a part in the second rename.
    Taken->Free();
    Item(1)->SetName("mainSum");
    View->SetName("Grid");
    EXPECT_EQ(Item(0)->GetName(), "GridName");
    EXPECT_EQ(Item(1)->GetName(), "GridSum") << "the old prefix is matched without regard to case";
}

} // namespace

namespace {

// The view as the filter control's link: its items by identifier, its
// data controller's filter as the criteria.
TEST_F(TTableViewBaseTest, TheFilterControlEditsTheViewsFilter) {
    Fill(4);
    TcxDataFilterCriteria* F = View->GetDataController()->GetFilter();
    F->AddItem(nullptr, Item(1), foGreater, Variant(1), "1");
    auto* Control = new TcxFilterControl(Form);
    Control->SetLinkComponent(View);
    ASSERT_EQ(Control->GetFilterLink(), static_cast<IcxFilterControl*>(View));
    // One condition makes two rows, which puts the condition at row 1. The unchecked cast below
    // relies on this count.
    ASSERT_EQ(Control->GetRowCount(), 2);
    auto* Row = static_cast<TcxConditionViewInfo*>(Control->GetRow(1));
    EXPECT_EQ(Row->ItemTitle, Item(1)->GetCaption());
    EXPECT_EQ(Row->ItemIndex, 1);
    // The control has its own operator names: coLess here must arrive in the criteria as foLess.
    Row->SetOperator(coLess);
    Control->ApplyFilter();
    // Read from the criteria after ApplyFilter, so the test sees what was written back and not the
    // row being edited.
    auto* Stored = static_cast<TcxFilterCriteriaItem*>(F->GetRoot()->Items(0));
    ASSERT_NE(Stored, nullptr);
    EXPECT_EQ(Stored->GetOperatorKind(), foLess);
    // Searching by item must give this same object, which shows that the condition is still tied
    // to the view's item after the round trip.
    EXPECT_EQ(F->FindItemByItemLink(Item(1)), Stored);
    Control->Free();
}

} // namespace
