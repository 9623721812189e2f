// The lookup combo box over a memory table: its lookup data (locating,
// completing, filtering, stepping), the data-set settings (keys, list
// fields, lookup fields, the cache of grid mode, circular links), and the
// open list taking keys and clicks.
#include "LookupComboTestSupport.h"
#include "platform/rtl/TypInfo.h"
#include "ui/data/cxDBDataController.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxLookupList.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxDBEditDefaultValuesProvider.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <string>

namespace {

// Exercises a combo box whose edit value is a record's key while its text comes from a list field
// of that record. Bind attaches the ten-row list table with ID as the key; Locate, SelectItem and
// MoveCurrent then move the current row, and GetCurrentKey tells where it stands. PrepareList and
// ListClosed mark the time the list is open, during which typing filters the rows. The
// LookupComboBoxInput tests go through keys, mouse and the popup grid instead, and check that a
// picked row ends up as key and text.
TEST_F(LookupComboBox, DefaultsAndANewComboWithoutColumns) {
    TcxLookupComboBoxProperties* P = Props();
    EXPECT_EQ(P->GetDropDownListStyle(), lsEditFixedList);
    EXPECT_TRUE(P->GetIncrementalFiltering());
    EXPECT_EQ(P->GetDropDownRows(), 8);
    EXPECT_EQ(Combo->GetWidth(), 145);
    EXPECT_FALSE(P->GetDropDownAutoSize());
    EXPECT_FALSE(P->GetDropDownSizeable());
    EXPECT_EQ(P->GetDropDownWidth(), 0);
    EXPECT_EQ(P->GetActiveListFieldIndex(), -1);
    AnsiString Text = "a", Tail;
    // Nothing is bound yet, so there is no column to search, and Locate has to report a miss
    // instead of failing.
    EXPECT_FALSE(Data()->Locate(Text, Tail, false));
    EXPECT_TRUE(Data()->IsEmpty());
    TSize S{};
    Data()->GetListSize(0, 0, S);
    EXPECT_EQ(S.cx, 0);
    // An empty list still asks for the height of one row, though its width is 0.
    EXPECT_EQ(S.cy, P->GetGrid()->GetHeightForRows(1));
    EXPECT_FALSE(Combo->CanDropDown());
    // Must do nothing, in line with CanDropDown above: a popup without columns would have nothing
    // to show.
    Combo->DropDown();
    Pump();
    EXPECT_FALSE(Combo->HasPopupWindow());
}

TEST_F(LookupComboBox, ListFieldNamesRoundTripAndDisplayWidth) {
    Bind("NAME;CODE");
    EXPECT_EQ(Props()->GetListColumnCount(), 2);
    EXPECT_EQ(Props()->GetListFieldNames(), "NAME;CODE");
    TcxLookupDBGrid* G = Props()->GetGrid();
    List.Table.FieldByName("CODE")->SetDisplayWidth(10);
    TcxCanvas* C = G->GetCanvas();
    // The canvas must carry the grid's font before anything is measured, or the expected width
    // would be computed in another font than the one the column uses.
    C->SetFont(G->GetFont());
    // A display width of 10 means ten times the width of "0", plus 4 pixels. The column takes the
    // larger of that and its header's width, so once the header is hidden only the digits count.
    const int Digits = C->TextWidth("0") * 10 + 4;
    const int Header = G->GetLookAndFeelPainter()->GetHeaderWidth(
        C, cxBordersAll, G->GetDBColumn(1)->GetCaption(), G->GetFont());
    EXPECT_EQ(G->GetDBColumn(1)->GetWidth(), std::max(Digits, Header));
    G->GetOptions()->SetShowHeader(false);
    EXPECT_EQ(G->GetDBColumn(1)->GetWidth(), Digits);
    EXPECT_EQ(Props()->GetListWidth(), G->GetDBColumn(0)->GetWidth() + G->GetDBColumn(1)->GetWidth());
}

// ListFieldNames is published for reading and setting by name; the columns
// are what a form stores.
TEST_F(LookupComboBox, ListFieldNamesIsPublishedButNotStored) {
    Bind();
    EXPECT_EQ(GetStrProp(Props(), "ListFieldNames"), "NAME");
    // Replaces the columns as a whole: the one column becomes two, in the order of the string, so
    // CODE is column 0.
    SetStrProp(Props(), "ListFieldNames", "CODE;NAME");
    EXPECT_EQ(Props()->GetListColumnCount(), 2);
    AnsiString First;
    Props()->GetListColumnFieldName(0, First);
    EXPECT_EQ(First, "CODE");
    EXPECT_EQ(GetStrProp(Props(), "ListFieldNames"), "CODE;NAME");
    EXPECT_FALSE(IsStoredProp(Props(), "ListFieldNames"));
    EXPECT_TRUE(IsStoredProp(Props(), "ListColumns"));
}

TEST_F(LookupComboBox, ListFieldIndexIsClamped) {
    Bind("NAME;CODE");
    // Two columns leave 0 and 1 as valid indexes, so 5 is pulled down to 1 and -3 up to 0; neither
    // raises an error.
    Props()->SetListFieldIndex(5);
    EXPECT_EQ(Props()->GetListFieldIndex(), 1);
    Props()->SetListFieldIndex(-3);
    EXPECT_EQ(Props()->GetListFieldIndex(), 0);
}

TEST_F(LookupComboBox, TypingCompletesFromTheListsOwnText) {
    Bind();
    AnsiString Text = "ab", Tail;
    EXPECT_TRUE(Data()->Locate(Text, Tail, false));
    // Case is ignored in matching, and Text is rewritten in the list's spelling. "ab" finds "ABC",
    // giving "AB" with the tail "C", so the two joined are the row's exact text. "Abd" begins the
    // same way, but the earlier row wins.
    EXPECT_EQ(Text, "AB");
    EXPECT_EQ(Tail, "C");
    EXPECT_EQ(Data()->GetCurrentKey().AsInteger(), 1);
    Text = "zz";
    EXPECT_FALSE(Data()->Locate(Text, Tail, false));
}

// A list sorted case-insensitively on its list field is bisected, also once
// a locate has moved the list data set, and finds what the scan finds.
TEST_F(LookupComboBox, TypingIntoAListSortedOnItsListField) {
    Bind();
    Props()->GetListOptions()->SetCaseInsensitive(true);
    Props()->GetListColumns()->GetColumn(0)->SetSortOrder(soDescending);
    Props()->GetListColumns()->GetColumn(0)->SetSortOrder(soAscending);
    TcxCustomDataController* DC = Props()->GetDataController();
    // "ab" fits both "ABC" and "Abd", so a bisecting search must settle on the first of the
    // matching rows, key 1, and not on whichever it happens to hit. "abd" matches a whole text and
    // leaves the tail empty.
    const struct {
        const char* Typed;
        const char* Text;
        const char* Tail;
        int Key;
    } Cases[] = {{"ab", "AB", "C", 1}, {"abd", "Abd", "", 2}, {"f", "F", "ox", 7}, {"i", "I", "bis", 10}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        AnsiString Text = C.Typed, Tail;
        ASSERT_TRUE(Data()->Locate(Text, Tail, false));
        EXPECT_EQ(Text, C.Text);
        EXPECT_EQ(Tail, C.Tail);
        EXPECT_EQ(Data()->GetCurrentKey().AsInteger(), C.Key);
        // Bisecting is valid only while the rows are in the text order of the list field, so each
        // locate has to leave that order recognised for the next one.
        EXPECT_TRUE(DC->AreRowsInTextOrderOf(DC->GetItemField(0)));
    }
    AnsiString Text = "b", Tail;
    EXPECT_TRUE(Data()->Locate(Text, Tail, false));
    EXPECT_EQ(Data()->GetCurrentKey().AsInteger(), 3);
    Text = "zz";
    EXPECT_FALSE(Data()->Locate(Text, Tail, false));
}

TEST_F(LookupComboBox, FilteringWhileDroppedDownRestoresOrEmptiesTheList) {
    // What a miss does to an already filtered list depends on the style: the two fixed-list styles
    // keep the two rows of the last match, while lsEditList, which accepts text outside the list,
    // shows none.
    const struct {
        TcxEditDropDownListStyle Style;
        int RowsAfterMiss;
    } Cases[] = {{lsEditFixedList, 2}, {lsFixedList, 2}, {lsEditList, 0}};
    Bind();
    for (const auto& Case : Cases) {
        SCOPED_TRACE(static_cast<int>(Case.Style));
        Props()->SetDropDownListStyle(Case.Style);
        // Puts the lookup data into its dropped-down state, in which Locate also filters the rows.
        Data()->PrepareList();
        AnsiString Text = "a", Tail;
        EXPECT_TRUE(Data()->Locate(Text, Tail, false));
        TcxCustomDataController* DC = Props()->GetDataController();
        // "ABC" and "Abd" are the two rows that start with "a".
        EXPECT_EQ(DC->GetRowCount(), 2);
        Text = "aq";
        EXPECT_FALSE(Data()->Locate(Text, Tail, false));
        EXPECT_EQ(DC->GetRowCount(), Case.RowsAfterMiss);
        // Closing removes the filter and brings back all ten rows, which the next style in the
        // loop needs as its starting point.
        Data()->ListClosed();
        EXPECT_EQ(DC->GetRowCount(), 10);
    }
}

TEST_F(LookupComboBox, PageDownMovesByDropDownRowsAndWrapsWhenCircular) {
    Bind();
    // A page is as long as the drop-down, so from key 1 a page of three rows leads to key 4.
    Props()->SetDropDownRows(3);
    Data()->SelectItem(Variant(1));
    Data()->MoveCurrent(egdPageDown, false);
    EXPECT_EQ(Data()->GetCurrentKey().AsInteger(), 4);
    Data()->MoveCurrent(egdEnd, false);
    EXPECT_EQ(Data()->GetCurrentKey().AsInteger(), 10);
    // The second argument allows wrapping: Next goes from the last row to the first, and Prev from
    // the first back to the last.
    Data()->MoveCurrent(egdNext, true);
    EXPECT_EQ(Data()->GetCurrentKey().AsInteger(), 1);
    Data()->MoveCurrent(egdPrev, true);
    EXPECT_EQ(Data()->GetCurrentKey().AsInteger(), 10);
}

TEST_F(LookupComboBox, AnUnmatchedDisplayValueConvertsToNullKeys) {
    Bind();
    Variant V;
    Combo->ConvertDisplayToEditValue(Variant(AnsiString("Cat")), V, true);
    EXPECT_EQ(V.AsInteger(), 4);
    Combo->ConvertDisplayToEditValue(Variant(AnsiString("nope")), V, true);
    EXPECT_TRUE(VarIsNull(V));
    // With several key fields a miss is an array holding one Null per field, not a single Null.
    // Array indexes start at 0, so two fields give a high bound of 1.
    Props()->SetKeyFieldNames("ID;CODE");
    Combo->ConvertDisplayToEditValue(Variant(AnsiString("nope")), V, true);
    ASSERT_TRUE(VarIsArray(V));
    EXPECT_EQ(VarArrayHighBound(V, 1), 1);
    EXPECT_TRUE(VarIsNull(V.GetElement(0)));
    EXPECT_TRUE(VarIsNull(V.GetElement(1)));
}

TEST_F(LookupComboBox, AKeyFieldThatIsTheListFieldIsItsOwnText) {
    Props()->SetListSource(&List.Source);
    Props()->SetKeyFieldNames("NAME");
    Props()->SetListFieldNames("NAME");
    EXPECT_TRUE(Props()->IsListFieldKey());
    EXPECT_EQ(Props()->GetEditValueSource(true), 1);
    Variant V;
    // The value is the text itself, so a text that no row holds is passed through unchanged; in
    // the test above, with ID as the key, it became Null.
    Combo->ConvertDisplayToEditValue(Variant(AnsiString("anything")), V, true);
    EXPECT_EQ(VarToStr(V), "anything");
}

TEST_F(LookupComboBox, KeyTextsInGridModeAreCachedMissesIncluded) {
    Bind();
    AnsiString S;
    Props()->GetKeyDisplayText(Variant(3), S);
    EXPECT_EQ(S, "Bee");
    Props()->SetGridMode(true);
    TcxLookupList* Cache = Props()->GetLookupCache();
    // Counted after the switch to grid mode, so only the lookups below add entries: 99 adds one,
    // the repeated 99 none, and 4 another, which makes Before + 2.
    const int Before = Cache->GetCount();
    // The key isn't in the list, so its text is empty. Remembering the miss spares a search of the
    // data set each time the same unknown key is displayed.
    Props()->GetKeyDisplayText(Variant(99), S);
    EXPECT_EQ(S, "");
    EXPECT_EQ(Cache->GetCount(), Before + 1);
    Props()->GetKeyDisplayText(Variant(99), S);
    EXPECT_EQ(Cache->GetCount(), Before + 1);
    Props()->GetKeyDisplayText(Variant(4), S);
    EXPECT_EQ(S, "Cat");
    EXPECT_EQ(Cache->GetCount(), Before + 2);
    // No key is a key the data set does not hold, cached as well.
    Props()->GetKeyDisplayText(Null(), S);
    EXPECT_EQ(S, "");
    Integer NullIndex = 0;
    EXPECT_TRUE(Cache->Find(Null(), NullIndex));
    // A change of the properties must drop the cached texts, hits and misses alike, since the list
    // they came from may no longer be the same. The cache is fetched again for the checks instead
    // of using the earlier pointer.
    Props()->Changed();
    Integer Index = 0;
    EXPECT_FALSE(Props()->GetLookupCache()->Find(Variant(99), Index));
    EXPECT_FALSE(Props()->GetLookupCache()->Find(Variant(4), Index));
}

TEST_F(LookupComboBox, ItsOwnDataSetAsListSourceIsCircular) {
    TcxCustomDBEditDefaultValuesProvider Provider;
    Provider.SetField(List.Table.FieldByName("NAME"));
    // The provider's field tells the properties which data set is being edited. Here it is the
    // list's own table, so moving through the list would also move the edited record.
    Props()->SetDefaultValuesProvider(&Provider);
    try {
        Props()->SetListSource(&List.Source);
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_EQ(E.GetMessage(), "Circular datalinks are not allowed");
    }
    // A list on the master of the edited table is circular too.
    TListTable Detail{{1, "x", "y"}};
    // Every move in the list would select other detail records and so shift the record being
    // edited, although the two tables are different ones.
    Detail.Table.SetMasterSource(&List.Source);
    Provider.SetField(Detail.Table.FieldByName("NAME"));
    EXPECT_THROW(Props()->SetListSource(&List.Source), EDatabaseError);
    // The provider is local and goes away before the combo box does, so the properties must let go
    // of it here.
    Props()->SetDefaultValuesProvider(nullptr);
}

TEST_F(LookupComboBox, ALookupFieldDefinesTheListAndLocksItsSettings) {
    TkbmMemTable Edited{nullptr};
    // Owns N and L. Being declared after Edited, it is destroyed first, so the fields leave the
    // data set while that still exists.
    TComponent Owner{nullptr};
    auto* N = new TIntegerField(&Owner);
    N->SetFieldName("N");
    N->SetDataSet(&Edited);
    auto* L = new TStringField(&Owner);
    L->SetSize(20);
    // L looks up the value of N among the ID values of the list table and yields NAME. These
    // settings alone define a complete list, with ID as the key and NAME as the list field.
    L->SetFieldKind(fkLookup);
    L->SetLookupDataSet(&List.Table);
    L->SetKeyFields("N");
    L->SetLookupKeyFields("ID");
    L->SetLookupResultField("NAME");
    L->SetFieldName("L");
    L->SetDataSet(&Edited);
    TcxCustomDBEditDefaultValuesProvider Provider;
    Provider.SetField(L);
    Props()->SetDefaultValuesProvider(&Provider);
    // Makes the properties take the key and list field over from the lookup field.
    Props()->Changed();
    EXPECT_EQ(Props()->GetKeyFieldNames(), "ID");
    EXPECT_EQ(Props()->GetListFieldNames(), "NAME");
    // The public list source stays empty; the grid reaches the list table through a data source of
    // its own.
    EXPECT_EQ(Props()->GetListSource(), nullptr);
    EXPECT_EQ(Props()->GetGrid()->GetDataSource()->GetDataSet(), &List.Table);
    EXPECT_EQ(Props()->GetEditValueSource(true), 2);
    EXPECT_EQ(Props()->GetEditValueSource(false), 1);
    const char* const Message = "Property already defined by lookup field";
    // One setter per round, each with its own try block, so that an exception from the first
    // doesn't hide the other two. The failure line is reached only if the setter didn't throw.
    for (int I = 0; I < 3; ++I) {
        try {
            if (I == 0) Props()->SetKeyFieldNames("NAME");
            if (I == 1) Props()->SetListFieldIndex(0);
            if (I == 2) Props()->SetListSource(&List.Source);
            ADD_FAILURE() << "no error for setter " << I;
        } catch (const EDatabaseError& E) {
            EXPECT_EQ(E.GetMessage(), Message);
        }
    }
    // Detaches the local provider and lets the properties drop what they took from the lookup
    // field before the locals are destroyed.
    Props()->SetDefaultValuesProvider(nullptr);
    Props()->Changed();
}

// GridMode reaches the list's data controller; in grid mode the list data
// set is held in locate state while the list is open, outside it never is.
TEST_F(LookupComboBox, GridModeHoldsTheListDataSetInLocateStateWhileOpen) {
    Bind();
    TcxDBDataController* DC = Props()->GetDBDataController();
    ASSERT_NE(DC, nullptr);
    // Switched on and off again on the same controller, to show that nothing of grid mode stays
    // behind.
    for (bool GridMode : {false, true, false}) {
        SCOPED_TRACE(GridMode);
        Props()->SetGridMode(GridMode);
        EXPECT_EQ(DC->IsGridMode(), GridMode);
        EXPECT_EQ(DC->GetDataModeController()->GetGridMode(), GridMode);
        EXPECT_EQ(DC->GetProvider()->GetLocateCount(), 0);
        Data()->PrepareList();
        // The count must be balanced: PrepareList raises it to 1 in grid mode and ListClosed
        // brings it back to 0. A missed release would leave the data set in locate state after the
        // list has closed.
        EXPECT_EQ(DC->GetProvider()->GetLocateCount(), GridMode ? 1 : 0);
        Data()->ListClosed();
        EXPECT_EQ(DC->GetProvider()->GetLocateCount(), 0);
    }
}

// In grid mode typing locates in the list data set itself (its current
// record moves), completing from the list's own text.
TEST_F(LookupComboBox, TypingInGridModeLocatesInTheDataSet) {
    Bind();
    Props()->SetGridMode(true);
    // The order of the rows matters: "a" is searched while the data set stands on key 2, "Abd",
    // which also fits. The answer is still key 1, so a search starts at the first record and not
    // at the current one.
    const struct {
        const char* Typed;
        const char* Text;
        const char* Tail;
        int Key;
    } Cases[] = {{"ca", "Ca", "t", 4}, {"ib", "Ib", "is", 10}, {"abd", "Abd", "", 2}, {"a", "A", "BC", 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        AnsiString Text = C.Typed, Tail;
        ASSERT_TRUE(Data()->Locate(Text, Tail, false));
        EXPECT_EQ(Text, C.Text);
        EXPECT_EQ(Tail, C.Tail);
        EXPECT_EQ(Data()->GetCurrentKey().AsInteger(), C.Key);
        EXPECT_EQ(List.Table.FieldByName("ID")->GetAsInteger(), C.Key) << "the data set stands on it";
    }
    AnsiString Text = "zz", Tail;
    EXPECT_FALSE(Data()->Locate(Text, Tail, false));
}

// The list field gives the editor its alignment, length and valid
// characters.
TEST_F(LookupComboBox, TheListFieldGivesAlignmentLengthAndValidCharacters) {
    // Set before Bind, so the alignment is there when the list field is attached. CODE keeps its
    // default and is expected on the left.
    List.Table.FieldByName("NAME")->SetAlignment(taCenter);
    List.Table.FieldByName("ID")->SetAlignment(taRightJustify);
    const struct {
        const char* ListField;
        TAlignment Alignment;
        int MaxLength;
        // A 0 in Invalid means there is no character to refuse, and the check is skipped. Only the
        // integer field ID rejects one, the letter 'x'; it also has no length limit, hence the 0.
        char Valid, Invalid;
    } Cases[] = {{"NAME", taCenter, 20, 'x', 0},
                 {"CODE", taLeftJustify, 10, '#', 0},
                 {"ID", taRightJustify, 0, '7', 'x'}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.ListField);
        Bind(C.ListField);
        EXPECT_EQ(Props()->GetDefaultHorzAlignment(), C.Alignment);
        EXPECT_EQ(Props()->GetDefaultMaxLength(), C.MaxLength);
        EXPECT_TRUE(Combo->IsValidChar(C.Valid));
        if (C.Invalid) {
            EXPECT_FALSE(Combo->IsValidChar(C.Invalid));
        }
    }
}

TEST_F(LookupComboBox, ChangingListOptionsChangesTheProperties) {
    int Changes = 0;
    Props()->OnPropertiesChanged = [&](TObject*) { ++Changes; };
    Props()->GetListOptions()->SetGridLines(glNone);
    // At least one notification is required, not an exact number, so an option may report its
    // change more than once.
    EXPECT_GE(Changes, 1);
    // The handler captures the local counter by reference, so it has to be removed before the
    // counter goes out of scope.
    Props()->OnPropertiesChanged = nullptr;
}

TEST_F(LookupComboBoxInput, TypingCompletesFiltersAndEnterTakesTheKey) {
    // A single letter does three things: it opens the list, filters it and completes the text to
    // "Cat".
    Type("c");
    EXPECT_EQ(Text(), "Cat");
    ASSERT_TRUE(Combo->HasPopupWindow());
    // Filtering left the one row that starts with "c".
    EXPECT_EQ(Props()->GetDataController()->GetRowCount(), 1);
    Key(VK_RETURN);
    EXPECT_FALSE(Combo->HasPopupWindow());
    // The edit value is the key of the row, not the text in the editor. Taking it also closes the
    // list, which lifts the filter.
    EXPECT_EQ(Combo->GetEditValue().AsInteger(), 4);
    EXPECT_EQ(Props()->GetDataController()->GetRowCount(), 10);
}

TEST_F(LookupComboBoxInput, KeysStepTheListAndAClickPicksARow) {
    // A Null value stands on no record.
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(VarIsNull(Data()->GetCurrentKey()));
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Combo->HasPopupWindow());
    EXPECT_EQ(Grid()->GetParent(), Combo->GetPopupWindow());
    // While the list is open the navigation keys move its row; Enter takes it.
    // No row stands for the Null value: the first Down reaches the first row.
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(Grid()->GetFocusedRowIndex(), 1);
    // Moving through the open list changes only the focused row; the editor's value stays Null
    // until Enter takes the row.
    EXPECT_TRUE(VarIsNull(Combo->GetEditValue()));
    Key(VK_RETURN);
    EXPECT_FALSE(Combo->HasPopupWindow());
    EXPECT_EQ(Combo->GetEditValue().AsInteger(), 2);
    EXPECT_EQ(Text(), "Abd");
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Combo->HasPopupWindow());
    // Reopening puts the focus on the row of the current value: rows count from 0 and keys from 1,
    // so key 2 is row 1.
    EXPECT_EQ(Grid()->GetFocusedRowIndex(), 1);
    // The first move after opening is ignored; the next one tracks.
    Grid()->SetPopupMouseMoveLock(true);
    Mouse(WM_MOUSEMOVE, RowPoint(5));
    EXPECT_EQ(Grid()->GetFocusedRowIndex(), 1);
    Mouse(WM_MOUSEMOVE, RowPoint(5));
    EXPECT_EQ(Grid()->GetFocusedRowIndex(), 5);
    Mouse(WM_LBUTTONDOWN, RowPoint(6), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, RowPoint(6));
    EXPECT_FALSE(Combo->HasPopupWindow());
    // The click landed on row 6 while row 5 was still focused from the move, so the value comes
    // from the row clicked: key 7, "Fox".
    EXPECT_EQ(Combo->GetEditValue().AsInteger(), 7);
    EXPECT_EQ(Text(), "Fox");
    // A click with no move before it picks the clicked row too.
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Combo->HasPopupWindow());
    // With the lock on, the next mouse move would be ignored; a click must work regardless and
    // take row 2, which is key 3.
    Grid()->SetPopupMouseMoveLock(true);
    Mouse(WM_LBUTTONDOWN, RowPoint(2), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, RowPoint(2));
    EXPECT_FALSE(Combo->HasPopupWindow());
    EXPECT_EQ(Combo->GetEditValue().AsInteger(), 3);
}

// Keys of several fields are arrays: picking a row by the mouse, by the
// keys and Enter, or by typing and Enter takes the row's whole key.
TEST_F(LookupComboBoxInput, KeysOfSeveralFieldsArePickedWhole) {
    enum TPick { ByMouse, ByEnter, ByTyping };
    const struct {
        const char* KeyFields;
        TPick Pick;
    } Cases[] = {{"ID;CODE", ByMouse},      {"ID;CODE", ByEnter},      {"ID;CODE", ByTyping},
                 {"ID;CODE;NAME", ByMouse}, {"ID;CODE;NAME", ByEnter}, {"ID;CODE;NAME", ByTyping}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.KeyFields << " pick " << C.Pick);
        Props()->SetKeyFieldNames(C.KeyFields);
        // Clears what the previous round picked, so that each round has to produce the value by
        // itself.
        Combo->SetEditValue(Null());
        Pump();
        switch (C.Pick) {
        case ByMouse:
            Combo->DropDown();
            Pump();
            ASSERT_TRUE(Combo->HasPopupWindow());
            // Moved onto the row, which follows the pointer, and clicked.
            Grid()->SetPopupMouseMoveLock(false);
            Mouse(WM_MOUSEMOVE, RowPoint(3));
            Mouse(WM_LBUTTONDOWN, RowPoint(3), MK_LBUTTON);
            Mouse(WM_LBUTTONUP, RowPoint(3));
            break;
        case ByEnter:
            Combo->DropDown();
            Pump();
            ASSERT_TRUE(Combo->HasPopupWindow());
            // From the first row, whichever row the list stood on.
            Key(VK_PRIOR);
            Key(VK_PRIOR);
            // Three steps down from row 0 reach row 3, which is key 4, "Cat", the same row the
            // mouse and typing cases pick.
            for (int I = 0; I < 3; ++I)
                Key(VK_DOWN);
            Key(VK_RETURN);
            break;
        case ByTyping:
            Combo->SelectAll();
            Type("c");
            Key(VK_RETURN);
            break;
        }
        EXPECT_FALSE(Combo->HasPopupWindow());
        EXPECT_EQ(Text(), "Cat");
        const Variant V = Combo->GetEditValue();
        ASSERT_TRUE(VarIsArray(V));
        // The elements follow the order of the key fields, 4, "d" and "Cat", with the third
        // present only when NAME belongs to the key.
        const bool Three = std::string(C.KeyFields) == "ID;CODE;NAME";
        ASSERT_EQ(VarArrayHighBound(V, 1), Three ? 2 : 1);
        EXPECT_EQ(V.GetElement(0).AsInteger(), 4);
        EXPECT_EQ(VarToStr(V.GetElement(1)), "d");
        if (Three) {
            EXPECT_EQ(VarToStr(V.GetElement(2)), "Cat");
        }
        // The same row again changes nothing and raises nothing.
        Data()->SelectItem(V);
        EXPECT_EQ(Text(), "Cat");
    }
}

// A key that no record can have, of another type or of another shape, is
// simply not found.
TEST_F(LookupComboBoxInput, AMistypedKeyIsNotFound) {
    // The four shapes that can't match: text for a numeric key, an array for a single field, a
    // single value for two fields, and an array of the right length whose first element has the
    // wrong type.
    const struct {
        const char* KeyFields;
        Variant Key;
    } Cases[] = {{"ID", Variant(AnsiString("Cat"))},
                 {"ID", VarArrayOf({Variant(4), Variant(AnsiString("d"))})},
                 {"ID;CODE", Variant(4)},
                 {"ID;CODE", VarArrayOf({Variant(AnsiString("x")), Variant(AnsiString("d"))})}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.KeyFields);
        Props()->SetKeyFieldNames(C.KeyFields);
        Combo->SetEditValue(Null());
        Pump();
        // Standing on a record first, so the key is compared with another.
        Data()->SelectItem(Props()->GetKeyFieldNames() == "ID"
                               ? Variant(4)
                               : VarArrayOf({Variant(4), Variant(AnsiString("d"))}));
        // Comparing values of different types could raise a conversion error; it has to end as a
        // plain miss, with empty text.
        EXPECT_NO_THROW(Combo->SetEditValue(C.Key));
        Pump();
        EXPECT_EQ(Text(), "");
        EXPECT_NO_THROW(Data()->SelectItem(C.Key));
        // Starts with other text to prove that a miss empties the string rather than leaving the
        // caller's old content in it.
        AnsiString S = "unchanged";
        EXPECT_NO_THROW(Props()->GetKeyDisplayText(C.Key, S));
        EXPECT_EQ(S, "");
    }
}

} // namespace

namespace {

TEST_F(LookupComboBox, TheLookupComboBoxKindIsRegistered) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxLookupComboBoxProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "LookupComboBox|Represents a lookup combo box control");
}

// Which keys move through the list rather than the text.
TEST_F(LookupComboBox, NavigationKeys) {
    TShiftState None, Alt, Ctrl;
    Alt.Include(ssAlt);
    Ctrl.Include(ssCtrl);
    // Home and End alone belong to the text cursor and move through the list only with Ctrl. Alt
    // takes Down and Page Up out of navigation, although both navigate without it.
    const struct {
        Word Key;
        TShiftState Shift;
        bool Navigation;
    } Cases[] = {{VK_PRIOR, None, true}, {VK_NEXT, None, true},  {VK_UP, None, true},
                 {VK_DOWN, None, true},  {VK_DOWN, Alt, false},  {VK_PRIOR, Alt, false},
                 {VK_HOME, None, false}, {VK_END, None, false},  {VK_HOME, Ctrl, true},
                 {VK_END, Ctrl, true},   {VK_LEFT, None, false}, {'A', None, false}};
    for (const auto& C : Cases)
        EXPECT_EQ(Props()->IsNavigationKey(C.Key, C.Shift), C.Navigation) << C.Key;
}

// Sorting and comparing go by the display text unless the value is the text.
TEST_F(LookupComboBox, ValuesSortByTheirTextUnlessTheyAreIt) {
    Bind();
    EXPECT_EQ(Props()->GetEditValueSource(false), 0);
    // The 0x100 flag goes with the kind of key. It is set while ID is the key and the text has to
    // be looked up, and cleared once NAME is both key and text.
    EXPECT_NE(Props()->GetSpecialFeatures() & 0x100, 0);
    Props()->SetKeyFieldNames("NAME");
    EXPECT_EQ(Props()->GetEditValueSource(false), 1);
    EXPECT_EQ(Props()->GetSpecialFeatures() & 0x100, 0);
}

// Assigning copies the list: its source, keys, columns and options.
TEST_F(LookupComboBox, AssigningCopiesTheList) {
    Bind("NAME;CODE");
    // The default is true, so finding false in the copy proves that the setting was carried over.
    Props()->SetIncrementalFiltering(false);
    Props()->SetGridMode(true);
    Props()->GetListOptions()->SetGridLines(glNone);
    TcxLookupComboBoxProperties Copy{nullptr};
    Copy.Assign(Props());
    // The copy points to the same data source object; the source itself isn't duplicated.
    EXPECT_EQ(Copy.GetListSource(), &List.Source);
    EXPECT_EQ(Copy.GetKeyFieldNames(), "ID");
    EXPECT_EQ(Copy.GetListFieldNames(), "NAME;CODE");
    EXPECT_FALSE(Copy.GetIncrementalFiltering());
    EXPECT_TRUE(Copy.GetGridMode());
    EXPECT_EQ(Copy.GetListOptions()->GetGridLines(), glNone);
}

} // namespace

namespace {

// A change of the list's data reaches every editor using the properties, but
// not while the list is dropped down (its controller is held then).
TEST_F(LookupComboBoxInput, AChangeOfTheListsDataRedisplaysTheEditor) {
    Combo->SetEditValue(Variant(4));
    Pump();
    EXPECT_EQ(Text(), "Cat");
    // Edits the record with key 4 through the list table and posts it, then pumps so that the
    // notification reaches the editor. The assertion inside leaves only the lambda, not the test.
    auto Rename = [&](const char* Name) {
        ASSERT_TRUE(List.Table.Locate("ID", Variant(4), TLocateOptions()));
        List.Table.Edit();
        List.Table.FieldByName("NAME")->SetAsString(Name);
        List.Table.Post();
        Pump();
    };
    Rename("Cow");
    EXPECT_EQ(Text(), "Cow");
    Combo->DropDown();
    Pump();
    ASSERT_TRUE(Combo->HasPopupWindow());
    Rename("Cod");
    // The table already holds "Cod", but the editor keeps the earlier "Cow" because the list is
    // open. The edit value is 4 throughout; only the text shown for it is at stake.
    EXPECT_EQ(Text(), "Cow");
    Combo->CloseUp(false);
    Pump();
}

} // namespace
