/*
 * Exercises the filter criteria of a data controller from conditions to visible rows, and the
 * value list offered for one column. Most tests fill a two-column controller, add conditions
 * linked to its items, and compare the row string, the filter text or the streamed bytes. Stream
 * tests write from one controller and read into a second one, so an item link has to be resolved
 * against the reader's own items. The value list tests load the distinct values of a column and
 * compare the entries by display text.
 */
#include "DataTestSupport.h"

#include "platform/rtl/Stream.h"
#include "ui/data/cxDataFilter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Items have IDs by position and captions "Name" and "Price".
class TFilterDataController : public TTestDataController {
public:
    TFilterDataController() {
        AddColumn(StringType());
        AddColumn(IntegerType());
    }
    // Returns the position among the controller's items, or -1 for an object that is not one of
    // them. Two controllers built by this class give equal IDs to items at equal positions, which
    // is what lets a filter streamed from one be read by the other.
    Integer GetItemID(TObject* AItem) override {
        for (size_t I = 0; I < Items.size(); ++I)
            if (Items[I].get() == AItem) return static_cast<Integer>(I);
        return -1;
    }
    AnsiString GetFilterItemFieldCaption(TObject* AItem) override {
        return GetItemID(AItem) == 0 ? "Name" : "Price";
    }
    // Puts each pair's first value in the name column and its second in the price column. The
    // record count is set first so that the records exist before values are written to them.
    void Fill(const std::vector<std::pair<Variant, Variant>>& Rows) {
        SetRecordCount(static_cast<Integer>(Rows.size()));
        for (size_t R = 0; R < Rows.size(); ++R) {
            SetValue(static_cast<Integer>(R), 0, Rows[R].first);
            SetValue(static_cast<Integer>(R), 1, Rows[R].second);
        }
    }
};

TEST(DataFilter, ActiveCriteriaFilterTheRows) {
    TFilterDataController C;
    C.Fill({{"b", 3}, {"a", 7}, {Null(), 9}, {"c", 1}});
    TcxDataFilterCriteria* F = C.GetFilter();
    F->AddItem(nullptr, C.GetItem(1), foGreater, 2, "2");
    EXPECT_EQ(C.Rows(), "0,1,2,3"); // not active yet
    EXPECT_FALSE(F->IsFiltering());
    F->SetActive(true);
    // Prices are 3, 7, 9 and 1, so the condition "greater than 2" drops record 3.
    EXPECT_EQ(C.Rows(), "0,1,2");
    F->AddItem(nullptr, C.GetItem(0), foNotEqual, Null(), "");
    // Record 2 passes the price condition but has a null name, so the second condition removes it.
    EXPECT_EQ(C.Rows(), "0,1");
    EXPECT_EQ(F->GetFilterText(), "(Price > 2) AND (Name <> NULL)");
    EXPECT_EQ(F->GetFilterCaption(), "(Price > 2) and (Name <> blank)");
    F->RemoveItemByItemLink(C.GetItem(0));
    EXPECT_EQ(C.Rows(), "0,1,2");
    F->SetActive(false);
    EXPECT_EQ(C.Rows(), "0,1,2,3");
}

TEST(DataFilter, StreamsItemsAsIDs) {
    TFilterDataController C, D;
    C.GetFilter()->AddItem(nullptr, C.GetItem(1), foBetween, VarArrayOf({1, 5}), "1;5");
    C.GetFilter()->AddItem(nullptr, C.GetItem(0), foLike, "a%", "a%");
    TMemoryStream S;
    C.GetFilter()->WriteData(&S);
    // Writing leaves the position at the end, so the stream must be rewound before the other
    // controller reads it.
    S.SetPosition(0);
    D.GetFilter()->ReadData(&S);
    EXPECT_EQ(D.GetFilter()->GetFilterText(), "(Price BETWEEN 1 AND 5) AND (Name LIKE 'a%')");
    auto* Item = D.GetFilter()->FindItemByItemLink(D.GetItem(0));
    ASSERT_NE(Item, nullptr);
    // The link must be D's own item and not the one from C whose ID was written.
    EXPECT_EQ(Item->GetItemLink(), D.GetItem(0));
}

TEST(DataFilter, AssignCopiesActive) {
    TFilterDataController C, D;
    D.Fill({{"x", 1}, {"y", 2}});
    C.GetFilter()->AddItem(nullptr, C.GetItem(0), foEqual, "y", "y");
    C.GetFilter()->SetActive(true);
    D.GetFilter()->Assign(C.GetFilter());
    EXPECT_TRUE(D.GetFilter()->GetActive());
    // The copied condition works on D's data, where "y" is the name in record 1, and it takes
    // effect at once because the active state came along.
    EXPECT_EQ(D.Rows(), "1");
}

// The bytes a stream holds.
std::string Bytes(TMemoryStream& S) {
    // The string is sized up front because ReadBuffer fills it in place. The stream is rewound
    // first and is left at its end, so a caller that wants to read it again must rewind it.
    std::string B(static_cast<size_t>(S.GetSize()), '\0');
    S.SetPosition(0);
    if (!B.empty()) S.ReadBuffer(B.data(), static_cast<Integer>(B.size()));
    return B;
}

TEST(DataFilter, ComponentStreamCarriesSettingsAndNestedConditions) {
    TFilterDataController C, D;
    TcxDataFilterCriteria* F = C.GetFilter();
    F->SetOptions({fcoCaseInsensitive, fcoSoftNull});
    F->SetPercentWildcard('*');
    F->SetUnderscoreWildcard('?');
    F->SetMaxValueListCount(7);
    F->AddItem(nullptr, C.GetItem(0), foLike, "a*", "a*");
    // The nesting is root, then an OR list, then a NOT AND list inside it, with one condition at
    // each level, so a loader that flattens the tree or loses a list kind shows up in the
    // comparison.
    TcxFilterCriteriaItemList* Or = F->GetRoot()->AddItemList(fboOr);
    F->AddItem(Or, C.GetItem(1), foLess, 3, "3");
    TcxFilterCriteriaItemList* NotAnd = Or->AddItemList(fboNotAnd);
    F->AddItem(NotAnd, C.GetItem(1), foBetween, VarArrayOf({5, 9}), "5;9");
    TMemoryStream S;
    F->SaveToStream(&S);
    S.SetPosition(0);
    D.GetFilter()->LoadFromStream(&S);
    TcxDataFilterCriteria* G = D.GetFilter();
    EXPECT_EQ(G->GetOptions(), (TcxFilterCriteriaOptions{fcoCaseInsensitive, fcoSoftNull}));
    EXPECT_EQ(G->GetPercentWildcard(), '*');
    EXPECT_EQ(G->GetUnderscoreWildcard(), '?');
    EXPECT_EQ(G->GetMaxValueListCount(), 7);
    EXPECT_EQ(G->GetFilterText(), F->GetFilterText());
    TMemoryStream A, B;
    F->WriteData(&A);
    G->WriteData(&B);
    // After the text, the binary form of both criteria is compared as well. Equal bytes mean that
    // the loaded tree writes out exactly as the original does.
    EXPECT_EQ(Bytes(A), Bytes(B));
}

TEST(DataFilter, EmptyCriteriaWritesNoCriteriaProperty) {
    TFilterDataController C;
    TMemoryStream S;
    C.GetFilter()->SaveToStream(&S);
    // Property names are searched for as plain text in the raw stream, so their absence shows that
    // the property was left out altogether.
    EXPECT_EQ(Bytes(S).find("Criteria"), std::string::npos);
    C.GetFilter()->AddItem(nullptr, C.GetItem(0), foEqual, "x", "x");
    TMemoryStream T;
    C.GetFilter()->SaveToStream(&T);
    EXPECT_NE(Bytes(T).find("Criteria"), std::string::npos);
    // Defaults are not written either.
    EXPECT_EQ(Bytes(T).find("PercentWildcard"), std::string::npos);
}

// Reduces a list to its display texts in list order, so order, duplicates and missing entries are
// all checked by one comparison.
std::vector<std::string> Texts(const TcxFilterValueList& L) {
    std::vector<std::string> Result;
    for (Integer I = 0; I < L.Count(); ++I)
        Result.push_back(L.Items(I).DisplayText);
    return Result;
}

// One record is made per entry in Names; SoftNull turns on the option that treats empty text as
// blank.
struct TValueListCase {
    const char* Title;
    std::vector<Variant> Names;
    bool SoftNull;
    std::vector<std::string> Expected;
};

TEST(DataFilterValueList, SpecialEntriesAndSortedDistinctValues) {
    const TValueListCase Cases[] = {
        {"values and a null",
         {"b", Null(), "a", "b"},
         false,
         {"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "a", "b"}},
        {"no null", {"b", "a"}, false, {"(All)", "(Custom...)", "a", "b"}},
        {"all null", {Null(), Null()}, false, {"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)"}},
        {"empty text is a value", {"", "a"}, false, {"(All)", "(Custom...)", "", "a"}},
        {"soft null: empty text is blank",
         {"", "a"},
         true,
         {"(All)", "(Custom...)", "(Blanks)", "(NonBlanks)", "a"}},
    };
    for (const TValueListCase& Case : Cases) {
        TFilterDataController C;
        std::vector<std::pair<Variant, Variant>> Rows;
        for (const Variant& N : Case.Names)
            Rows.emplace_back(N, 0);
        C.Fill(Rows);
        // The option has to be set before Load, since the entries are gathered there.
        if (Case.SoftNull) C.GetFilter()->SetOptions({fcoSoftNull});
        std::unique_ptr<TcxFilterValueList> L(C.GetFilter()->CreateValueList());
        // CreateValueList hands back the base type, while Load belongs to the data-bound list,
        // hence the cast. The test owns the list and frees it through the unique_ptr.
        static_cast<TcxDataFilterValueList*>(L.get())->Load(0);
        EXPECT_EQ(Texts(*L), Case.Expected) << Case.Title;
    }
}

// Stands in for an application handler: it adds an entry naming the item index it was called with,
// so the test can tell that the right column was passed.
struct TValueListHook : TObject {
    void Changed(TcxFilterCriteria*, Integer AItemIndex, TcxDataFilterValueList* AList) {
        AList->Add(fviUser, Null(), "hook " + std::to_string(AItemIndex));
    }
};

TEST(DataFilterValueList, EventMayChangeTheList) {
    TFilterDataController C;
    C.Fill({{"a", 2}, {"b", 1}});
    TValueListHook Hook;
    C.GetFilter()->OnGetValueList = TcxDataFilterGetValueListEvent(&Hook, &TValueListHook::Changed);
    std::unique_ptr<TcxFilterValueList> L(C.GetFilter()->CreateValueList());
    static_cast<TcxDataFilterValueList*>(L.get())->Load(1);
    // The handler's entry comes after the special entries and ahead of the values, which are
    // sorted although the records hold 2 before 1.
    EXPECT_EQ(Texts(*L), (std::vector<std::string>{"(All)", "(Custom...)", "hook 1", "1", "2"}));
}

// A value that cannot be read passes its error to the caller; the list
// keeps the entries of the records read before it, in order and once each.
class TFailingFilterDataController : public TFilterDataController {
public:
    // Index of the record whose value cannot be read; the default -1 matches no record.
    Integer FailAt = -1;
    Variant GetFilterDataValue(Integer RecordIndex, TcxCustomDataField* Field) override {
        if (RecordIndex == FailAt) throw Exception("unreadable");
        return TFilterDataController::GetFilterDataValue(RecordIndex, Field);
    }
};

TEST(DataFilterValueList, AFailedReadKeepsTheEntriesReadBeforeIt) {
    struct TCase {
        Integer FailAt;
        std::vector<std::string> Expected;
    };
    // Names are b, a, b, c, d. Failing at record 3 means b, a, b were read, giving "a", "b";
    // failing at 4 adds "c"; failing at 0 leaves just the entries that do not depend on values.
    const TCase Cases[] = {
        {0, {"(All)", "(Custom...)"}},
        {3, {"(All)", "(Custom...)", "a", "b"}},
        {4, {"(All)", "(Custom...)", "a", "b", "c"}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.FailAt);
        TFailingFilterDataController C;
        C.Fill({{"b", 0}, {"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}});
        C.FailAt = Case.FailAt;
        std::unique_ptr<TcxFilterValueList> L(C.GetFilter()->CreateValueList());
        EXPECT_THROW(static_cast<TcxDataFilterValueList*>(L.get())->Load(0), Exception);
        // The list is still usable after the exception, so its contents are compared outside the
        // throwing statement.
        EXPECT_EQ(Texts(*L), Case.Expected);
    }
}

} // namespace
