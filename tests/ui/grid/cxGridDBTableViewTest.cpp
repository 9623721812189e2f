// The data-set-bound table view: columns bound by field name, defaults from
// the fields, the services answers outside grid mode, and the layout the
// main window stores for its preferences view.
#include "ui/grid/cxGridDBTableView.h"
#include "GridTestSupport.h"
#include "IniTestSupport.h"
#include "OutsideTool.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/List.h"
#include "platform/rtl/ScopeGuard.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDBDataFilter.h"
#include "ui/data/cxDataControllerInfo.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataSummary.h"
#include "ui/editframework/cxEditRepository.h"
#include "ui/editors/cxDBLookupComboBox.h"
#include "ui/editors/cxDateEdit.h"
#include "ui/editors/cxEditRegisteredRepositoryItems.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxControlScrollBar.h"
#include "ui/foundation/cxRegisteredClasses.h"
#include "ui/grid/cxCustomGridTableController.h"
#include "ui/grid/cxCustomGridTableViewInfo.h"
#include "ui/grid/cxCustomGridViewInfo.h"
#include "ui/grid/cxGridRows.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableView.h"
#include "ui/grid/cxGridTableViewInfo.h"
#include "ui/grid/cxNavigatorControlNotifier.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Fixture that joins an in-memory table to a grid view through a data source. SetUp opens the
// table, fills it with three records and binds a view that has no columns yet; each test then adds
// the columns it needs with AddColumn, which bind to fields that are already open. Layout tests go
// through Ini, a file in a directory made for the single test, and ReadAll returns what was
// written there. The names given to the form, the view and the columns are part of the stored
// section titles, so the expected ini texts depend on them.
class TGridDBTableViewTest : public TGridTest {
protected:
    // The base set-up comes first because the code below works on Form and Grid, which this
    // fixture inherits.
    void SetUp() override {
        TGridTest::SetUp();
        // mkdtemp writes the unique suffix over the X characters in place, so the pattern has to
        // be a writable array and not a pointer to a literal. Each test gets a directory of its
        // own and runs side by side cannot share an ini file.
        char Pattern[] = "/tmp/keldro-dbgrid-XXXXXX";
        ASSERT_NE(::mkdtemp(Pattern), nullptr);
        Dir = Pattern;
        Ini = Dir + "/Keldro.ini";
        // Becomes the first part of the stored section titles, as in "[frmMain.ViewPreferences:
        // TcxGridDBTableView]".
        Form->SetName("frmMain");
        auto* D = Table.GetFieldDefs();
        D->Add("DATE", ftDate);
        D->Add("ID", ftString, 10);
        D->Add("DESCRIPT", ftString, 40);
        Table.Open();
        // The IDs run down while dates and texts run up: I = 0 gives 45000, "k3" and "row 0", I =
        // 2 gives 45002, "k1" and "row 2". Tests read the record order back from these values.
        for (int I = 0; I < 3; ++I) {
            Table.Append();
            Table.FieldByName("DATE")->SetAsDateTime(45000 + I);
            Table.FieldByName("ID")->SetAsString(AnsiString("k") + IntToStr(3 - I));
            Table.FieldByName("DESCRIPT")->SetAsString(AnsiString("row ") + IntToStr(I));
            Table.Post();
        }
        // The last Post leaves the cursor on the third record. Tests that expect record number 1
        // before any scrolling rely on this step back.
        Table.First();
        Source.SetDataSet(&Table);
        Level = new TcxGridLevel(Form);
        Grid->GetRootLevel()->AddChild(Level);
        View = cxCreateGridComponent<TcxGridDBTableView>(Form);
        View->SetName("ViewPreferences");
        Level->SetGridView(View);
        View->GetDataController()->SetDataSource(&Source);
        View->GetDataController()->SetKeyFieldNames("ID");
    }
    // Removes the directory with whatever a test stored in it, then lets the base take down what
    // it set up.
    void TearDown() override {
        std::filesystem::remove_all(Dir);
        TGridTest::TearDown();
    }
    // Columns are appended, so the order of the calls gives the indexes: the first column added
    // has index 0. AFieldName may name a field the table does not have; the column is still made,
    // but its binding has no field.
    TcxGridDBColumn* AddColumn(const char* AName, const char* AFieldName) {
        auto* Column = static_cast<TcxGridDBColumn*>(View->CreateColumn());
        Column->SetName(AName);
        Column->GetDataBinding()->SetFieldName(AFieldName);
        return Column;
    }
    // The preferences view as the main window sets it up.
    void AddPreferencesColumns() {
        // The group-by box setting, the three widths and the order of the calls all reappear in
        // the stored layout, as GroupByBox=False, Width=77, 119 and 98, and Index=0, 1 and 2. A
        // change here needs the same change in cPreferencesSections and in the text expected from
        // the Python reader.
        View->GetOptionsView()->SetGroupByBox(false);
        AddColumn("ViewPreferencesdate", "DATE")->SetWidth(77);
        AddColumn("ViewPreferencesid", "ID")->SetWidth(119);
        AddColumn("ViewPreferencesdescript", "DESCRIPT")->SetWidth(98);
    }
    // Opened in binary mode so that the "\r\n" line ends reach the comparison unchanged. A file
    // that cannot be opened reads as an empty string.
    std::string ReadAll() {
        std::ifstream In(Ini, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }
    // SetUp makes only the directory; the ini file exists once a test writes it.
    std::string Dir, Ini;
    // Members of the fixture, so they outlive TearDown. Source is declared after Table and is
    // therefore destroyed before the data set it points to.
    TkbmMemTable Table;
    TDataSource Source;
    // Plain pointers that the fixture does not delete itself: both objects are created with Form
    // as their owner.
    TcxGridLevel* Level = nullptr;
    TcxGridDBTableView* View = nullptr;
};

// Checks the whole family of classes the view picks for itself: data controller, column binding,
// default values provider and summary item. The static casts elsewhere in these tests count on
// those choices.
TEST_F(TGridDBTableViewTest, IsRegisteredAsDBTableAndMakesItsOwnClasses) {
    TcxRegisteredClasses* Views = cxGridRegisteredViews();
    const Integer At = Views->IndexOfClass(TcxGridDBTableView::ClassRef());
    // Stops the test here if the class is not registered, because At is used as an index on the
    // next line.
    ASSERT_GE(At, 0);
    EXPECT_EQ(Views->GetDescription(At), "DB Table");
    EXPECT_TRUE(Is<TcxGridDBDataController>(View->GetDataController()));
    TcxGridDBColumn* Column = AddColumn("c", "ID");
    EXPECT_EQ(View->GetColumn(0), Column);
    EXPECT_TRUE(Is<TcxGridItemDBDataBinding>(Column->GetDataBinding()));
    EXPECT_TRUE(Is<TcxGridDBDefaultValuesProvider>(Column->GetDataBinding()->GetDefaultValuesProvider()));
    EXPECT_EQ(View->GetSummaryItemClass(), TcxGridDBTableSummaryItem::ClassRef());
    EXPECT_EQ(View->GetDataController()->GetRecordCount(), 3);
}

TEST_F(TGridDBTableViewTest, ColumnsTakeTheirDefaultsFromTheirField) {
    struct TCase {
        const char* FieldName;
        bool HasField;
        const char* Caption;
    };
    const TCase Cases[] = {
        {"DESCRIPT", true, "DESCRIPT"},
        {"DATE", true, "DATE"},
        // No such field: the name stands in for the caption.
        {"NOSUCH", false, "NOSUCH"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.FieldName);
        // All cases add to the same view, so the field name goes into the column name to keep the
        // names apart, as in "colDATE".
        TcxGridDBColumn* Column = AddColumn((AnsiString("col") + C.FieldName).c_str(), C.FieldName);
        TcxGridItemDBDataBinding* B = Column->GetDataBinding();
        TField* Field = B->GetField();
        EXPECT_EQ(Field != nullptr, C.HasField);
        EXPECT_EQ(B->GetFieldName(), C.FieldName);
        EXPECT_EQ(Column->GetCaption(), C.Caption);
        // The registry's editor for the field, or its no-field editor.
        EXPECT_EQ(B->GetDefaultRepositoryItem(), GetDBEditRepositoryItemsRegistry()->GetItemByField(Field));
        // Which width rule applies depends on the field: with one, the width follows its display
        // width; without one, it is a fixed number bounded by the column's minimum.
        if (Field) {
            // Text width depends on the font, so the expected value is measured on the view's own
            // canvas.
            TcxCanvas* Canvas = static_cast<TcxCustomGridView*>(View)->GetViewInfo()->GetCanvas();
            // For example, a display width of 10 and a "0" that is 6 pixels wide give 6 * 10 + 4 =
            // 64.
            EXPECT_EQ(B->GetDefaultWidth(), Canvas->TextWidth("0") * Field->GetDisplayWidth() + 4);
        } else {
            // Without a field the default is 64 pixels, but never less than the column's minimum
            // width: raising the minimum to 80 raises the default to 80.
            EXPECT_EQ(B->GetDefaultWidth(), 64);
            Column->SetMinWidth(80);
            EXPECT_EQ(B->GetDefaultWidth(), 80);
        }
    }
}

// Columns made after the view was bound to an open table, as a form does
// when it builds its view in code.
TEST_F(TGridDBTableViewTest, AColumnGivenItsFieldOnABoundOpenViewShowsItsValues) {
    TcxGridDBColumn* Id = AddColumn("c1", "ID");
    TcxGridDBColumn* Text = AddColumn("c2", "DESCRIPT");
    TcxCustomDataController* D = View->GetDataController();
    ASSERT_EQ(D->GetRecordCount(), 3);
    // GetValue takes a record index, not a row number, so each row is first mapped through
    // GetRowInfo. Row 0 must give "k3" and "row 0", row 2 "k1" and "row 2".
    for (Integer R = 0; R < 3; ++R) {
        SCOPED_TRACE(R);
        const Integer Record = D->GetRowInfo(R).RecordIndex;
        EXPECT_EQ(VarToStr(D->GetValue(Record, Id->GetIndex())), AnsiString("k") + IntToStr(3 - R));
        EXPECT_EQ(VarToStr(D->GetValue(Record, Text->GetIndex())), AnsiString("row ") + IntToStr(R));
    }
}

// The navigator refreshes its buttons when the view's provider begins and
// when it ends an insert of its own: the last refresh sees the insert over.
TEST_F(TGridDBTableViewTest, TheNavigatorRefreshesWhenTheProviderEndsItsInsert) {
    AddColumn("c1", "ID");
    // A second view's provider sees this one inserting while it runs.
    auto* Other = cxCreateGridComponent<TcxGridDBTableView>(Form);
    Other->GetDataController()->SetDataSource(&Source);
    // Records, at each refresh, whether an insert by another provider is running. It asks the
    // second view's provider because the question is about providers other than the one asked, and
    // the insert comes from the first view.
    struct TProbe : IcxNavigatorButtonStates {
        TcxGridDBTableView* Other = nullptr;
        std::vector<bool> SawInsertRunning;
        HRESULT QueryInterface(const TGUID&, void**) override { return E_NOINTERFACE; }
        // The probe lives on the stack, so its lifetime is not governed by reference counts; both
        // methods just return -1.
        Integer _AddRef() override { return -1; }
        Integer _Release() override { return -1; }
        void RefreshButtonStates() override {
            SawInsertRunning.push_back(Other->GetDataController()->GetProvider()->IsOtherProviderInserting());
        }
    } Probe;
    Probe.Other = Other;
    View->GetNotifier()->AddNavigator(&Probe);
    // The guard is declared after Probe and so runs before Probe is destroyed, also when an ASSERT
    // leaves the test early. The notifier is never left with a pointer to a dead probe.
    ScopeGuard Remove([&] { View->GetNotifier()->RemoveNavigator(&Probe); });
    // Append returns with the table still in dsInsert, waiting for the new record's values. The
    // provider's own insert is over by then, which is why the last refresh must see false although
    // the table's state still says insert.
    View->GetDataController()->Append();
    EXPECT_EQ(Table.GetState(), dsInsert);
    ASSERT_FALSE(Probe.SawInsertRunning.empty());
    EXPECT_TRUE(Probe.SawInsertRunning.front()) << "the refresh as the insert begins";
    EXPECT_FALSE(Probe.SawInsertRunning.back()) << "the refresh after it";
    // Drops the record that was begun, so the table goes back to its three records.
    View->GetDataController()->Cancel();
}

TEST_F(TGridDBTableViewTest, ADateColumnWithoutPropertiesShowsTheDateEditor) {
    TcxGridDBColumn* Column = AddColumn("day", "DATE");
    TcxEditRepositoryItem* Item = Column->GetDataBinding()->GetDefaultRepositoryItem();
    ASSERT_NE(Item, nullptr);
    EXPECT_TRUE(Is<TcxDateEditProperties>(Item->GetProperties()));
    // The column was given no properties of its own, so what it reports here has to come from the
    // default repository item checked above.
    EXPECT_TRUE(Is<TcxDateEditProperties>(Column->GetProperties()));
}

TEST_F(TGridDBTableViewTest, OutsideGridModeEveryScrollingServiceDeclines) {
    AddColumn("c", "ID");
    IcxGridDataControllerServices* S = View->GetDataControllerServices();
    ASSERT_NE(S, nullptr);
    ASSERT_FALSE(View->GetDataController()->IsGridMode());
    struct TCase {
        const char* Name;
        Integer Answer;
        Integer Expected;
    };
    // The calls are made while this array is being initialised, from top to bottom, so every
    // service has already run when the loop compares the answers. 0 stands for a refused scroll
    // and -1 for a position or count the service does not supply.
    const TCase Cases[] = {
        {"ScrollByRecord forward", S->ScrollByRecord(true), 0},
        {"ScrollByRecord back", S->ScrollByRecord(false), 0},
        {"ScrollByPage forward", S->ScrollByPage(true), 0},
        {"ScrollByPage back", S->ScrollByPage(false), 0},
        {"GetScrollPosition", S->GetScrollPosition(), -1},
        {"GetScrollRecordCount", S->GetScrollRecordCount(), -1},
        {"SetScrollPosition", S->SetScrollPosition(1), 0},
    };
    for (const TCase& C : Cases) EXPECT_EQ(C.Answer, C.Expected) << C.Name;
    // The data set did not move, and first/last come from the view's controller.
    EXPECT_EQ(Table.GetRecNo(), 1);
    // With three records the first and the last are different ones, so after each move exactly one
    // of the two answers must be true.
    TcxCustomGridTableController* Controller = static_cast<TcxCustomGridTableView*>(View)->GetController();
    Controller->GoToFirst();
    EXPECT_TRUE(S->IsFirstRecordFocused());
    EXPECT_FALSE(S->IsLastRecordFocused());
    Controller->GoToLast();
    EXPECT_FALSE(S->IsFirstRecordFocused());
    EXPECT_TRUE(S->IsLastRecordFocused());
}

TEST_F(TGridDBTableViewTest, InGridModeTheScrollingServicesFollowTheDataSet) {
    AddColumn("c", "ID");
    // The number of visible records comes from the laid-out view, so the grid gets a size, the
    // form is shown and the messages are pumped before it is read.
    Grid->SetBounds(0, 0, 300, 200);
    View->GetDataController()->GetDataModeController()->SetGridMode(true);
    Form->Show();
    TestPumpMessages();
    IcxGridDataControllerServices* S = View->GetDataControllerServices();
    ASSERT_TRUE(View->GetDataController()->IsGridMode());
    const Integer Visible = View->GetViewInfo()->GetVisibleRecordCount();
    ASSERT_GT(Visible, 0);
    struct TCase {
        const char* Name;
        Integer RecNo;
        Integer Position, RecordCount;
    };
    // The count is larger than the table so that the last record can be scrolled to the top. With
    // 8 visible records it is 3 + 8 - 1 = 10, and 10 - 8 leaves 2 as the highest position, the one
    // of the third record.
    const TCase Cases[] = {
        {"on the first record", 1, 0, 3 + Visible - 1},
        {"on the last record", 3, 2, 3 + Visible - 1},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Name);
        // Scroll positions count from 0 and record numbers from 1, hence the - 1: position 2 puts
        // the data set on record 3.
        EXPECT_TRUE(S->SetScrollPosition(K.RecNo - 1));
        EXPECT_EQ(Table.GetRecNo(), K.RecNo);
        EXPECT_EQ(S->GetScrollPosition(), K.Position);
        EXPECT_EQ(S->GetScrollRecordCount(), K.RecordCount);
        // In grid mode these answers must agree with the data controller's BOF and EOF state.
        EXPECT_EQ(S->IsFirstRecordFocused(), View->GetDataController()->IsBOF());
        EXPECT_EQ(S->IsLastRecordFocused(), View->GetDataController()->IsEOF());
    }
    // An inserted record has no number: the last answer stands.
    const Integer Before = S->GetScrollPosition();
    // The loop ended on the third record, so the answer that has to survive the insert is position
    // 2.
    Table.Insert();
    EXPECT_EQ(S->GetScrollPosition(), Before);
    Table.Cancel();
}

// A column counts as formatting its texts only when the data controller
// stores them or the column's OnGetDisplayText makes them: a field's own
// display format never counts by itself. Values sort by their display text
// for columns with their own texts and for editors that ask for it.
TEST_F(TGridDBTableViewTest, AFieldsDisplayFormatNeverCountsAndSortingByTextFollowsTheColumn) {
    TcxGridDBColumn* Date = AddColumn("cDate", "DATE");
    // Set once, before the cases, and left on the field for all of them. The first case, where
    // nothing else is switched on, shows that it does not count as formatting.
    static_cast<TDateTimeField*>(Table.FieldByName("DATE"))->SetDisplayFormat("yyyy");
    TcxCustomDataController* DC = View->GetDataController();
    // The three inputs come first, then the two expected answers. The answers are independent:
    // stored texts count as formatting but do not sort by text, while the lookup editor sorts by
    // text without counting as formatting.
    const struct {
        const char* Name;
        bool TextStored, OnGetDisplayText, LookupEditor;
        bool Formats, SortsByText;
    } Cases[] = {{"a display format on the field only", false, false, false, false, false},
                 {"texts the data controller stores", true, false, false, true, false},
                 {"the column's own texts", false, true, false, true, true},
                 {"an editor that sorts by its texts", false, false, true, false, true}};
    // Each case sets all three inputs again, on or off, so nothing carries over from the case
    // before it.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Date->OnGetDisplayText = C.OnGetDisplayText
                                     ? TcxGridGetDisplayTextEvent(
                                           [](TcxCustomGridTableItem*, TcxCustomGridRecord*, AnsiString&) {})
                                     : TcxGridGetDisplayTextEvent();
        Date->SetPropertiesClass(C.LookupEditor ? TcxLookupComboBoxProperties::ClassRef()
                                                : TcxDateEditProperties::ClassRef());
        DC->ChangeItemTextStored(Date->GetIndex(), C.TextStored);
        TcxCustomEditDefaultValuesProvider* P = Date->GetDataBinding()->GetDefaultValuesProvider();
        ASSERT_NE(P, nullptr);
        // The argument must make no difference, so both values are tried against the same
        // expectation.
        EXPECT_EQ(P->HasDisplayFormat(true), C.Formats);
        EXPECT_EQ(P->HasDisplayFormat(false), C.Formats);
        EXPECT_EQ(DC->GetItemSortByDisplayText(Date->GetIndex(), false), C.SortsByText);
    }
    Date->OnGetDisplayText = nullptr;
}

// In grid mode the scroll bar shows the data set's position: a focused
// record change moves it at once.
TEST_F(TGridDBTableViewTest, InGridModeAFocusedRecordChangeMovesTheScrollBar) {
    AddColumn("c", "ID");
    Grid->SetBounds(0, 0, 300, 200);
    View->GetDataController()->GetDataModeController()->SetGridMode(true);
    Form->Show();
    TestPumpMessages();
    TcxControlScrollBar* Bar = View->GetSite()->GetVScrollBar();
    // The order covers single steps back and a jump of two forward. No messages are pumped between
    // the focus change and the checks, so the scroll bar has to move within the call itself. Row 2
    // means record number 3 and bar position 2.
    for (Integer Row : {2, 1, 0, 2}) {
        SCOPED_TRACE(Row);
        ASSERT_TRUE(View->GetController()->FocusRecord(Row, false));
        EXPECT_EQ(Table.GetRecNo(), Row + 1);
        EXPECT_EQ(Bar->GetPosition(), Row);
    }
}

// Only a window of the table is loaded in grid mode: a top record beyond it
// moves the window along the table instead of stopping at its end.
TEST_F(TGridDBTableViewTest, InGridModeATopRecordBeyondTheWindowScrollsTheDataSet) {
    // Adds 297 records, "m3" to "m299", to reach 300 in total, more than the view loads at once.
    // Only ID is filled in, as it is the only field this test shows.
    for (int I = 3; I < 300; ++I) {
        Table.Append();
        Table.FieldByName("ID")->SetAsString(AnsiString("m") + IntToStr(I));
        Table.Post();
    }
    Table.First();
    AddColumn("c", "ID");
    Grid->SetBounds(0, 0, 300, 200);
    View->GetDataController()->GetDataModeController()->SetGridMode(true);
    Form->Show();
    TestPumpMessages();
    TcxCustomGridTableController* C = View->GetController();
    TcxCustomDataController* D = View->GetDataController();
    // The number of records the view holds, not the number in the table. The two checks below make
    // sure that there is a window and that the table reaches beyond it.
    const Integer Window = View->GetViewData()->GetRecordCount();
    ASSERT_GT(Window, 0);
    ASSERT_LT(Window, 300);
    // Identifies the top record by its ID, because record indexes are relative to the loaded
    // window and may stand for another record once it has moved. The top index leads to the view's
    // record, that to the data controller's record index, and column 0 holds the ID.
    auto TopId = [&] {
        return VarToStr(D->GetValue(View->GetViewData()->GetRecord(C->GetTopRecordIndex())->GetRecordIndex(), 0));
    };
    ASSERT_EQ(TopId(), "k3");
    ASSERT_TRUE(D->IsBOF());
    // Past the last loaded record: with a window of 20 the valid indexes end at 19 and this asks
    // for 30. The data set has to scroll, and the top index ends at the highest one the window
    // allows.
    C->SetTopRecordIndex(Window + 10);
    TestPumpMessages();
    EXPECT_FALSE(D->IsBOF()) << "the window left the first record";
    EXPECT_NE(TopId(), "k3");
    EXPECT_EQ(C->GetTopRecordIndex(), C->GetMaxTopRecordIndex());
}

TEST_F(TGridDBTableViewTest, TheDataSetFilterSwitchIsStoredOnlyByDataSetViews) {
    IcxGridDataControllerServices* S = View->GetDataControllerServices();
    Variant Value;
    ASSERT_TRUE(S->GetStoredFilterValue("FilterAutoDataSetFilter", Value));
    EXPECT_EQ(Value, Variant(false));
    // A stored value may arrive as text, as it does from an ini file, and is converted to the
    // switch's boolean.
    EXPECT_TRUE(S->SetStoredFilterValue("FilterAutoDataSetFilter", Variant(AnsiString("true"))));
    EXPECT_TRUE(View->GetDataController()->GetDBFilter()->GetAutoDataSetFilter());
    // FilterActive is a key of the stored layout too, but this service does not handle it and says
    // so by returning false for both reading and writing.
    EXPECT_FALSE(S->GetStoredFilterValue("FilterActive", Value));
    EXPECT_FALSE(S->SetStoredFilterValue("FilterActive", Variant(AnsiString("True"))));

    // A view that is not bound to a data set, on a level of its own in the same grid. Its service
    // must not know the key, and its stored layout must not contain it.
    auto* Plain = cxCreateGridComponent<TcxGridTableView>(Form);
    Plain->SetName("viewPlain");
    auto* PlainLevel = new TcxGridLevel(Form);
    Grid->GetRootLevel()->AddChild(PlainLevel);
    PlainLevel->SetGridView(Plain);
    EXPECT_FALSE(Plain->GetDataControllerServices()->GetStoredFilterValue("FilterAutoDataSetFilter", Value));
    Plain->StoreLayoutToIni(Ini);
    EXPECT_EQ(ReadAll().find("FilterAutoDataSetFilter"), std::string::npos);
}

TEST_F(TGridDBTableViewTest, ASummaryItemWithoutAColumnStoresAnEmptyName) {
    TcxGridDBColumn* Column = AddColumn("ViewPreferencesid", "ID");
    auto* Item = static_cast<TcxGridDBTableSummaryItem*>(
        View->GetDataController()->GetSummary()->GetFooterSummaryItems()->Add());
    struct TCase {
        TcxGridDBColumn* Column;
        const char* Stored;
    };
    // Runs the same round trip without a column and with one: the column is stored by name, and no
    // column is stored as "".
    for (const TCase& C : {TCase{nullptr, ""}, TCase{Column, "ViewPreferencesid"}}) {
        Item->SetColumn(C.Column);
        Variant Value;
        Item->GetStoredPropertyValue("Column", Value);
        EXPECT_EQ(VarToStr(Value), C.Stored);
        // Restoring the stored name finds the same column again (none for "").
        Item->SetColumn(C.Column ? nullptr : Column);
        Item->SetStoredPropertyValue("Column", Value);
        EXPECT_EQ(Item->GetColumn(), C.Column);
    }
    // Starts with a text so that the check shows the method itself empties the name.
    AnsiString Name = "x";
    Item->GetStoredObjectName(Name);
    EXPECT_EQ(Name, "");
}

TEST_F(TGridDBTableViewTest, OtherOwnersOfTheDataSourceBecomeFakeLinksOnce) {
    // The module owns the data source, and both are on the stack. Foreign is declared second and
    // so destroyed first, which takes it off its owner's list before the module frees the
    // components it still owns.
    TComponent DataModule(nullptr);
    TDataSource Foreign(&DataModule);
    View->GetDataController()->SetDataSource(&Foreign);
    TList Links;
    // Called twice with the same list on purpose: the second call must find the module already
    // there and not add it again.
    View->GetDataController()->GetFakeComponentLinks(&Links);
    View->GetDataController()->GetFakeComponentLinks(&Links);
    ASSERT_EQ(Links.GetCount(), 1);
    EXPECT_EQ(Links.Get(0), &DataModule);
    // Foreign is destroyed at the end of this test while the view lives on, so the view goes back
    // to the fixture's data source first.
    View->GetDataController()->SetDataSource(&Source);
}

// The main window's preferences view, byte for byte.
const char* const cPreferencesSections =
    "[frmMain.ViewPreferences: TcxGridDBTableView]\r\n"
    "=\r\n"
    "Footer=False\r\n"
    "GroupByBox=False\r\n"
    "GroupFooters=False\r\n"
    "NewItemRow=False\r\n"
    "FilterActive=False\r\n"
    "FilterAutoDataSetFilter=False\r\n"
    "FilterDateTimeFormat=\r\n"
    "FilterMaxValueListCount=0\r\n"
    "FilterOptions=[]\r\n"
    "FilterPercentWildcard=%\r\n"
    "FilterUnderscoreWildcard=_\r\n"
    "Filter=Hex:FFFFFFFF0000000000\r\n"
    "\r\n"
    "[frmMain.ViewPreferences/ViewPreferencesdate: TcxGridDBColumn]\r\n"
    "=\r\n"
    "AlignmentHorz=0\r\n"
    "Index=0\r\n"
    "Visible=True\r\n"
    "SortOrder=soNone\r\n"
    "SortIndex=-1\r\n"
    "GroupIndex=-1\r\n"
    "Width=77\r\n"
    "FieldName=DATE\r\n"
    "\r\n"
    "[frmMain.ViewPreferences/ViewPreferencesid: TcxGridDBColumn]\r\n"
    "=\r\n"
    "AlignmentHorz=0\r\n"
    "Index=1\r\n"
    "Visible=True\r\n"
    "SortOrder=soNone\r\n"
    "SortIndex=-1\r\n"
    "GroupIndex=-1\r\n"
    "Width=119\r\n"
    "FieldName=ID\r\n"
    "\r\n"
    "[frmMain.ViewPreferences/ViewPreferencesdescript: TcxGridDBColumn]\r\n"
    "=\r\n"
    "AlignmentHorz=0\r\n"
    "Index=2\r\n"
    "Visible=True\r\n"
    "SortOrder=soNone\r\n"
    "SortIndex=-1\r\n"
    "GroupIndex=-1\r\n"
    "Width=98\r\n"
    "FieldName=DESCRIPT\r\n"
    "\r\n";

// Stands for settings the program keeps in the same file; storing the view's layout must leave
// them as they are and in front.
const char* const cProgramSection = "[frmMain]\r\nLeft=10\r\nTop=20\r\n\r\n";

TEST_F(TGridDBTableViewTest, ThePreferencesViewStoresItsFourSectionsBesideTheProgramsOwn) {
    AddPreferencesColumns();
    WriteText(Ini, cProgramSection);
    // With false as the second argument the sections already in the file are kept and the view's
    // four, one for the view and one for each column, follow them.
    View->StoreLayoutToIni(Ini, false);
    EXPECT_EQ(ReadAll(), std::string(cProgramSection) + cPreferencesSections);
}

TEST_F(TGridDBTableViewTest, AnOutsideIniReaderSeesThePreferencesView) {
    if (!std::filesystem::exists("/usr/bin/python3")) OUTSIDE_TOOL_MISSING() << "no /usr/bin/python3";
    AddPreferencesColumns();
    WriteText(Ini, cProgramSection);
    View->StoreLayoutToIni(Ini, false);
    std::string Log;
    ASSERT_EQ(ReadIniWithPython(Dir, Ini, Log), 0) << Log;
    // A format for the lines of one column: index, width and field name are filled in, in that
    // order, and the rest is the same for all three columns.
    const std::string Column = "AlignmentHorz=0\nIndex=%d\nVisible=True\nSortOrder=soNone\nSortIndex=-1\n"
                               "GroupIndex=-1\nWidth=%d\nFieldName=%s\n";
    auto ColumnLines = [&](int AIndex, int AWidth, const char* AField) {
        // The filled-in text is about 110 characters for the longest field name here, so it fits;
        // snprintf would cut a longer one.
        char Buf[256];
        std::snprintf(Buf, sizeof(Buf), Column.c_str(), AIndex, AWidth, AField);
        return std::string(Buf);
    };
    // Joined from plain strings and not passed through snprintf, so the "%" of
    // FilterPercentWildcard stands for itself. Line ends are "\n" here because this is the
    // reader's output and not the file's bytes.
    const std::string Expected =
        "[frmMain]\nLeft=10\nTop=20\n"
        "[frmMain.ViewPreferences: TcxGridDBTableView]\nFooter=False\nGroupByBox=False\nGroupFooters=False\n"
        "NewItemRow=False\nFilterActive=False\nFilterAutoDataSetFilter=False\nFilterDateTimeFormat=\n"
        "FilterMaxValueListCount=0\nFilterOptions=[]\nFilterPercentWildcard=%\nFilterUnderscoreWildcard=_\n"
        "Filter=Hex:FFFFFFFF0000000000\n"
        "[frmMain.ViewPreferences/ViewPreferencesdate: TcxGridDBColumn]\n" + ColumnLines(0, 77, "DATE") +
        "[frmMain.ViewPreferences/ViewPreferencesid: TcxGridDBColumn]\n" + ColumnLines(1, 119, "ID") +
        "[frmMain.ViewPreferences/ViewPreferencesdescript: TcxGridDBColumn]\n" + ColumnLines(2, 98, "DESCRIPT") +
        // The "=" line that opens each of the four sections has no key.
        "complaint =\ncomplaint =\ncomplaint =\ncomplaint =\n";
    EXPECT_EQ(Log, Expected);
}

TEST_F(TGridDBTableViewTest, ThePreferencesViewRestoresWidthsOrderAndSorting) {
    AddPreferencesColumns();
    std::string Text = std::string(cProgramSection) + cPreferencesSections;
    // A stored layout in which the user sorted by ID and moved it to the front.
    auto Replace = [&](const std::string& AFrom, const std::string& ATo) {
        const std::size_t At = Text.find(AFrom);
        ASSERT_NE(At, std::string::npos) << AFrom;
        Text.replace(At, AFrom.size(), ATo);
    };
    // Must run before the next replacement, because Replace changes only the first match. If the
    // date column became Index=1 first, this search would find the date section instead of the ID
    // section. Once ID reads soDescending, the next search, which includes soNone, cannot match
    // it.
    Replace("Index=1\r\nVisible=True\r\nSortOrder=soNone\r\nSortIndex=-1",
            "Index=0\r\nVisible=True\r\nSortOrder=soDescending\r\nSortIndex=0");
    Replace("Index=0\r\nVisible=True\r\nSortOrder=soNone", "Index=1\r\nVisible=True\r\nSortOrder=soNone");
    Replace("Width=98", "Width=120");
    WriteText(Ini, Text);
    View->RestoreLayoutFromIni(Ini);
    // Looked up by name, since restoring changes the indexes: ID moves from 1 to 0 and the date
    // column from 0 to 1.
    TcxGridDBColumn* Id = static_cast<TcxGridDBColumn*>(View->FindItemByName("ViewPreferencesid"));
    TcxGridDBColumn* Day = static_cast<TcxGridDBColumn*>(View->FindItemByName("ViewPreferencesdate"));
    TcxGridDBColumn* Descript = static_cast<TcxGridDBColumn*>(View->FindItemByName("ViewPreferencesdescript"));
    EXPECT_EQ(Id->GetIndex(), 0);
    EXPECT_EQ(Day->GetIndex(), 1);
    EXPECT_EQ(Descript->GetWidth(), 120);
    EXPECT_EQ(Id->GetSortOrder(), soDescending);
    EXPECT_EQ(Day->GetSortOrder(), soNone);
    EXPECT_EQ(Id->GetDataBinding()->GetFieldName(), "ID");
    // Sorted descending by ID ("k3", "k2", "k1" were appended in that order).
    TcxCustomDataController* D = View->GetDataController();
    EXPECT_EQ(VarToStr(D->GetValue(D->GetRowInfo(0).RecordIndex, Id->GetIndex())), "k3");
    // Storing it again gives back the file the user's layout made.
    std::filesystem::remove(Ini);
    // The edited file was removed just above, so the text searched for below can only come from
    // the new store. Finding the order, sort index, width and field name in one run shows that
    // they belong to the ID column's section.
    WriteText(Ini, cProgramSection);
    View->StoreLayoutToIni(Ini, false);
    EXPECT_NE(ReadAll().find("SortOrder=soDescending\r\nSortIndex=0\r\nGroupIndex=-1\r\nWidth=119\r\nFieldName=ID"),
              std::string::npos);
}

} // namespace
