/*
 * Runs the filter criteria of a data controller over small in-memory tables and checks two
 * results: the filter text built from the conditions and the rows the controller then shows. A
 * criteria object can push its text into the data set's own filter or leave the dropping of rows
 * to the controller, and the cases watch which side does the work. The helper struct joins one
 * controller to one table, so a condition added through it goes from item index to field name to
 * text. Query-like table classes are there because the text for null depends on the class name of
 * the data set.
 */
#include "ui/data/cxDBDataFilter.h"

#include "DBDataTestSupport.h"
#include "ui/data/cxDBAdapters.h"

#include <gtest/gtest.h>


namespace {

// A memory table whose class name says it is a query.
class TTestMemQuery : public TkbmMemTable {
    K_CLASS(TTestMemQuery, TkbmMemTable)
public:
    TTestMemQuery() : TkbmMemTable(nullptr) {}
};

// The same, the word in small letters.
class TTestMemquery : public TkbmMemTable {
    K_CLASS(TTestMemquery, TkbmMemTable)
public:
    TTestMemquery() : TkbmMemTable(nullptr) {}
};

// Keeps a pointer to the table's source, so the table has to be declared first and outlive this
// object. The order of the columns fixes the item numbers used by the tests: 0 is IDX, 1 is NAME.
struct TFiltered {
    explicit TFiltered(TTestTable& T) {
        C.AddColumn("IDX");
        C.AddColumn("NAME");
        C.SetDataSource(&T.Source);
    }
    TcxDBDataFilterCriteria* Filter() { return C.GetDBFilter(); }
    // Puts the condition straight under the root group and derives the display text from the
    // value, so Variant(1) is shown as "1".
    void AddCondition(Integer Item, TcxFilterOperatorKind Kind, const Variant& Value) {
        Filter()->AddItem(Filter()->GetRoot(), C.GetItem(Item), Kind, Value, VarToStr(Value));
    }
    TTestDBDataController C;
};

} // namespace

TEST(DBDataFilterTest, AutoDataSetFilterSetsFilterOptionsAndFiltered) {
    TTestTable T({{1, "one"}, {2, "two"}, {3, "Two"}});
    TFiltered F(T);
    F.Filter()->SetAutoDataSetFilter(true);
    // The condition and the active flag go in as one update, and the table is checked after
    // EndUpdate has closed it.
    F.Filter()->BeginUpdate();
    F.AddCondition(1, foEqual, Variant("two"));
    F.Filter()->SetActive(true);
    F.Filter()->EndUpdate();
    EXPECT_EQ(T.Table.GetFilter(), "(NAME = 'two')");
    EXPECT_TRUE(T.Table.GetFiltered());
    EXPECT_FALSE(T.Table.GetFilterOptions().Contains(foCaseInsensitive));
    EXPECT_FALSE(F.Filter()->IsFiltering()) << "the data set filters";
    // Without the case option "Two" does not match 'two', so one of three rows is left.
    EXPECT_EQ(F.C.Column(1), "two");
    // Changing the option alone must reach the table: no condition is touched and the criteria are
    // not activated again, yet "Two" now matches as well.
    F.Filter()->SetOptions(TcxFilterCriteriaOptions{fcoCaseInsensitive});
    EXPECT_TRUE(T.Table.GetFilterOptions().Contains(foCaseInsensitive));
    EXPECT_EQ(F.C.Column(1), "two,Two");
    // Inactive: the text stays, the switch goes off.
    F.Filter()->SetActive(false);
    EXPECT_EQ(T.Table.GetFilter(), "(NAME = 'two')");
    EXPECT_FALSE(T.Table.GetFiltered());
    EXPECT_EQ(F.C.Column(1), "one,two,Two");
    // Empty criteria: no filter at all, and the controller drops nothing.
    F.Filter()->SetActive(true);
    // Clearing while active has to switch Filtered off along with the text, otherwise the table
    // would be left filtering by an empty expression.
    F.Filter()->Clear();
    EXPECT_EQ(T.Table.GetFilter(), "");
    EXPECT_FALSE(T.Table.GetFiltered());
    EXPECT_EQ(F.C.GetRecordCount(), 3);
}

TEST(DBDataFilterTest, WithoutAutoDataSetFilterTheControllerFilters) {
    TTestTable T({{1, "one"}, {2, "two"}});
    TFiltered F(T);
    F.AddCondition(0, foGreater, Variant(1));
    F.Filter()->SetActive(true);
    // The table's own filter stays empty because the criteria never hand it over; IDX > 1 is
    // judged by the controller and keeps row 2.
    EXPECT_EQ(T.Table.GetFilter(), "");
    EXPECT_TRUE(F.Filter()->IsFiltering());
    EXPECT_EQ(F.C.Column(1), "two");
    // An application that filters itself gets the text and takes over.
    AnsiString Seen;
    F.Filter()->OnBeforeChange = [&](TObject*, TDataSet* DS, const AnsiString& Text) {
        EXPECT_EQ(DS, &T.Table);
        Seen = Text;
    };
    // The handler was assigned after the last change, so the notification is raised by hand to
    // make it run.
    F.Filter()->Changed();
    EXPECT_EQ(Seen, "(IDX > 1)");
    // An assigned handler counts as somebody else filtering. This one merely records the text, so
    // both rows come back.
    EXPECT_FALSE(F.Filter()->IsFiltering());
    EXPECT_EQ(F.C.Column(1), "one,two");
}

TEST(DBDataFilterTest, FieldNamesInExpressions) {
    TTestTable T({{1, "one"}});
    // The field definition is added while the table is closed, so that the Open below makes a
    // field for it.
    T.Table.Close();
    T.Table.GetFieldDefs()->Add("Field Name", ftString, 10);
    T.Table.Open();
    TTestDBDataController C;
    C.AddColumn("Field Name");
    C.AddColumn("IDX");
    C.SetDataSource(&T.Source);
    TcxDBDataFilterCriteria* Filter = C.GetDBFilter();
    Filter->AddItem(Filter->GetRoot(), C.GetItem(0), foEqual, Variant("x"), "x");
    EXPECT_EQ(Filter->GetFilterText(), "([Field Name] = 'x')");
    // The origin is set on the live field; with IgnoreOrigin on it must not change the text.
    T.Table.FieldByName("Field Name")->SetOrigin("T.FN");
    EXPECT_EQ(Filter->GetFilterText(), "([Field Name] = 'x')") << "IgnoreOrigin is on by default";
    Filter->SetIgnoreOrigin(false);
    // The origin goes into the text as it stands, without the brackets that the field name needs
    // for its space.
    EXPECT_EQ(Filter->GetFilterText(), "(T.FN = 'x')");
    // Cleared first so that the next text holds the IDX condition alone and is not joined to the
    // earlier one.
    Filter->Clear();
    Filter->AddItem(Filter->GetRoot(), C.GetItem(1), foEqual, Variant(3), "3");
    EXPECT_EQ(Filter->GetFilterText(), "(IDX = 3)") << "no Origin: the field name";
}

TEST(DBDataFilterTest, QueryDataSetsTestForNullWithIs) {
    struct Case {
        int Query; // 0 a table, 1 "Query", 2 "query"
        TcxFilterOperatorKind Kind;
        const char* Text;
    } Cases[] = {
        {0, foEqual, "(NAME = NULL)"}, {0, foNotEqual, "(NAME <> NULL)"},
        {1, foEqual, "(NAME IS NULL)"}, {1, foNotEqual, "(NAME IS NOT NULL)"},
        {1, foLike, "(NAME IS NULL)"},  {1, foGreater, "(NAME > 'a')"},
        {2, foEqual, "(NAME IS NULL)"}, {2, foNotEqual, "(NAME IS NOT NULL)"},
    };
    for (const Case& K : Cases) {
        // The three table kinds differ in class name, not in behaviour, so a difference in the
        // text comes from the name; cases 1 and 2 show that its letter case does not matter.
        std::unique_ptr<TkbmMemTable> Table(K.Query == 1   ? new TTestMemQuery
                                            : K.Query == 2 ? new TTestMemquery
                                                           : new TkbmMemTable(nullptr));
        Table->GetFieldDefs()->Add("NAME", ftString, 10);
        Table->Open();
        TDataSource Source;
        Source.SetDataSet(Table.get());
        TTestDBDataController C;
        C.AddColumn("NAME");
        C.SetDataSource(&Source);
        TcxDBDataFilterCriteria* Filter = C.GetDBFilter();
        // All kinds but foGreater are given Null. The foGreater case has a real value and shows
        // that a query still writes ordinary comparisons: NAME > 'a'.
        Filter->AddItem(Filter->GetRoot(), C.GetItem(0), K.Kind, K.Kind == foGreater ? Variant("a") : Null(),
                        "");
        EXPECT_EQ(Filter->GetFilterText(), K.Text) << K.Query << " " << int(K.Kind);
        C.SetDataSource(nullptr);
    }
}

TEST(DBDataFilterTest, APendingEditThatCannotPostLeavesTheCriteriaInactive) {
    TTestTable T({{1, "one"}, {2, "two"}});
    TFiltered F(T);
    F.AddCondition(0, foGreater, Variant(0));
    F.Filter()->SetActive(true);
    // From here a post of the table fails with this exception.
    T.Table.BeforePost = [](TDataSet*) { throw Exception("refused"); };
    T.Table.Edit();
    T.Table.FieldByName("NAME")->SetAsString("changed");
    // Adding a condition to active criteria makes the pending edit post. The refusal must reach
    // the caller, and the criteria must not remain active with a change that was not applied.
    EXPECT_THROW(F.AddCondition(0, foLess, Variant(9)), Exception);
    EXPECT_FALSE(F.Filter()->GetActive());
    // The handler goes first and then the edit is dropped, which leaves no refused post behind for
    // the teardown.
    T.Table.BeforePost = nullptr;
    T.Table.Cancel();
}

TEST(DBDataFilterTest, AssignCopiesTheDataSetSettings) {
    TTestTable T({{1, "one"}});
    TFiltered A(T), B(T);
    A.Filter()->SetIgnoreOrigin(false);
    A.AddCondition(0, foEqual, Variant(1));
    // B still has the default IgnoreOrigin here, so finding false afterwards proves that the
    // setting came over with the condition.
    B.Filter()->Assign(A.Filter());
    EXPECT_FALSE(B.Filter()->GetIgnoreOrigin());
    EXPECT_EQ(B.Filter()->GetFilterText(), "(IDX = 1)");
    B.Filter()->SetAutoDataSetFilter(true);
    B.Filter()->RestoreDefaults();
    EXPECT_FALSE(B.Filter()->GetAutoDataSetFilter());
    EXPECT_TRUE(B.Filter()->GetIgnoreOrigin());
}

TEST(DBDataFilterTest, PublishedSettings) {
    TTestTable T({{1, "one"}});
    TFiltered F(T);
    TcxDBDataFilterCriteria* C = F.Filter();
    struct Case {
        const char* Name;
        bool Default;
    } Cases[] = {{"AutoDataSetFilter", false},
                 {"IgnoreOrigin", true},
                 {"TranslateBetween", false},
                 {"TranslateIn", false},
                 {"SupportedLike", true}};
    // Reads and writes go by published name, so a renamed or unpublished property fails here.
    // Every setting is left flipped, which the two getter checks after the loop depend on.
    for (const Case& K : Cases) {
        EXPECT_EQ(GetOrdProp(C, K.Name) != 0, K.Default) << K.Name;
        SetOrdProp(C, K.Name, K.Default ? 0 : 1);
        EXPECT_EQ(GetOrdProp(C, K.Name) != 0, !K.Default) << K.Name;
    }
    EXPECT_FALSE(C->GetIgnoreOrigin());
    EXPECT_TRUE(C->GetAutoDataSetFilter());
}

TEST(DBDataFilterTest, ALookupIsFilteredByItsKeyFields) {
    TLookupTables L;
    TTestDBDataController C;
    C.AddColumn("L");
    C.AddColumn("L2");
    C.SetDataSource(&L.Source);
    ASSERT_EQ(C.Column(0), "one,two,two");
    ASSERT_EQ(C.Column(1), "one,two,deux");
    EXPECT_EQ(C.GetFilterItemFieldName(C.GetItem(0)), "N");
    // A lookup over two key fields gives both names joined by a semicolon, with brackets around
    // the one that contains a space.
    EXPECT_EQ(C.GetFilterItemFieldName(C.GetItem(1)), "N;[Key Two]");
    // The values filtered are the keys, not the looked-up texts.
    EXPECT_EQ(VarToStr(C.GetFilterDataValue(1, C.GetItemField(0))), "2");
    // With several key fields the value is an array holding one element per key. Elements are read
    // from the array's own low bound, so no fixed start index is assumed.
    const Variant Pair = C.GetFilterDataValue(2, C.GetItemField(1));
    ASSERT_TRUE(VarIsArray(Pair));
    EXPECT_EQ(VarToStr(Pair[VarArrayLowBound(Pair, 1)]), "2");
    EXPECT_EQ(VarToStr(Pair[VarArrayLowBound(Pair, 1) + 1]), "2");
    TcxDBDataFilterCriteria* Filter = C.GetDBFilter();
    // The condition holds the key 2 and shows "two". The text must use the key, N = 2, which two
    // of the three records have.
    Filter->AddItem(Filter->GetRoot(), C.GetItem(0), foEqual, Variant(2), "two");
    EXPECT_EQ(Filter->GetFilterText(), "(N = 2)");
    Filter->SetActive(true);
    EXPECT_EQ(C.GetRowCount(), 2);
    C.SetDataSource(nullptr);
}
