/*
 * Fills value lists made by a criteria object and checks which entries survive, in what order, and
 * at which index they are found. The limit and the case option are set on the criteria before
 * CreateValueList, while sorting by text is switched on the list itself. Entries go in through Add
 * or in bulk through AddValues, and come out through Texts, Find and GetIndexByCriteriaItem. In
 * each test the criteria object is declared before its lists, so it outlives them.
 */
#include "FilterTestSupport.h"

#include "ui/data/cxFilterValueList.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Flattens the list to its display texts, so one comparison covers count, order and content.
std::vector<std::string> Texts(const TcxFilterValueList& L) {
    std::vector<std::string> Result;
    for (Integer I = 0; I < L.Count(); ++I)
        Result.push_back(L.Items(I).DisplayText);
    return Result;
}

TEST(FilterValueList, SpecialEntriesThenSortedDistinctValues) {
    TTestFilterCriteria C;
    std::unique_ptr<TcxFilterValueList> L(C.CreateValueList());
    // The repeated 3 and 5 are dropped, leaving four values. The special entries are added later
    // on purpose: they must still land in front.
    for (int V : {5, 3, 9, 3, 1, 5})
        L->Add(fviValue, V, std::to_string(V));
    L->Add(fviAll, Null(), "(All)");
    L->Add(fviCustom, Null(), "(Custom...)");
    L->Add(fviBlanks, Null(), "(Blanks)");
    L->Add(fviNonBlanks, Null(), "(NonBlanks)");
    // Recent entries keep the order in which they were added, 9 before 1, and go to the very top.
    // Their separator, with an empty text, appears without being added.
    L->Add(fviMRU, 9, "9 recent");
    L->Add(fviMRU, 1, "1 recent");
    EXPECT_EQ(Texts(*L), (std::vector<std::string>{"9 recent", "1 recent", "", "(All)", "(Custom...)",
                                                   "(Blanks)", "(NonBlanks)", "1", "3", "5", "9"}));
    EXPECT_EQ(L->FirstValueIndex(), 7);
    EXPECT_EQ(L->IndexOfKind(fviMRUSeparator), 2);
    Integer Index;
    EXPECT_TRUE(L->Find(5, "", Index));
    EXPECT_EQ(Index, 9);
    EXPECT_TRUE(L->Find(9, "", Index));
    EXPECT_EQ(Index, 0); // the recent entry comes first
    // A failed search gives the insert position: 4 would go at index 9, in front of "5".
    EXPECT_FALSE(L->Find(4, "", Index));
    EXPECT_EQ(Index, 9);
}

TEST(FilterValueList, MaxCountCountsEveryEntry) {
    TTestFilterCriteria C;
    C.SetMaxValueListCount(3);
    std::unique_ptr<TcxFilterValueList> L(C.CreateValueList());
    L->Add(fviAll, Null(), "(All)");
    L->Add(fviCustom, Null(), "(Custom...)");
    // The two special entries use up two of the three places, so one value fits. It is the first
    // to arrive, 4, and not the smallest.
    for (int V : {4, 2, 7})
        L->Add(fviValue, V, std::to_string(V));
    EXPECT_EQ(Texts(*L), (std::vector<std::string>{"(All)", "(Custom...)", "4"}));
    L->Add(fviValue, 1, "1", true); // unsorted entries are appended regardless
    EXPECT_EQ(L->Count(), 4);
}

TEST(FilterValueList, CaseInsensitiveTextsMeetAsOne) {
    TTestFilterCriteria C;
    C.SetOptions({fcoCaseInsensitive});
    std::unique_ptr<TcxFilterValueList> L(C.CreateValueList());
    // "a" meets "A" and "B" meets "b"; the spelling that came first stays in the list.
    for (const char* S : {"b", "A", "a", "B", "c"})
        L->Add(fviValue, S, S);
    EXPECT_EQ(Texts(*L), (std::vector<std::string>{"A", "b", "c"}));
    L->SetSortByDisplayText(true);
    Integer Index;
    // With sorting by text the search goes by the second argument, so the Null value does not
    // matter and "C" finds "c".
    EXPECT_TRUE(L->Find(Null(), "C", Index));
    EXPECT_EQ(Index, 2);
}

TEST(FilterValueList, IndexByCriteriaItem) {
    TTestFilterCriteria C;
    std::unique_ptr<TcxFilterValueList> L(C.CreateValueList());
    L->Add(fviAll, Null(), "(All)");
    L->Add(fviCustom, Null(), "(Custom...)");
    L->Add(fviBlanks, Null(), "(Blanks)");
    L->Add(fviNonBlanks, Null(), "(NonBlanks)");
    L->Add(fviValue, "x", "x");
    L->Add(fviValue, "y", "y");
    EXPECT_EQ(L->GetIndexByCriteriaItem(nullptr), -1);
    // A comparison with Null selects the blanks entries: equal gives (Blanks) at 2, not equal
    // gives (NonBlanks) at 3.
    EXPECT_EQ(L->GetIndexByCriteriaItem(C.AddItem(nullptr, C.Field(0), foEqual, Null(), "")), 2);
    EXPECT_EQ(L->GetIndexByCriteriaItem(C.AddItem(nullptr, C.Field(0), foNotEqual, Null(), "")), 3);
    EXPECT_EQ(L->GetIndexByCriteriaItem(C.AddItem(nullptr, C.Field(0), foEqual, "y", "y")), 5);
    // A value missing from the list falls back to (All) at 0, while an operator other than
    // equality, as in the next check, gives (Custom...) at 1.
    EXPECT_EQ(L->GetIndexByCriteriaItem(C.AddItem(nullptr, C.Field(0), foEqual, "z", "z")), 0);
    EXPECT_EQ(L->GetIndexByCriteriaItem(C.AddItem(nullptr, C.Field(0), foLess, "y", "y")), 1);
    TcxFilterCriteriaItemList* Nested = C.GetRoot()->AddItemList(fboOr);
    // "x" is in the list at 4, but an item inside a nested group still maps to (Custom...).
    EXPECT_EQ(L->GetIndexByCriteriaItem(Nested->AddItem(C.Field(0), foEqual, "x", "x")), 1);
}

} // namespace

namespace {

// The bulk path keeps the same entries, texts and order as adding one by one.
TEST(FilterValueList, AddValuesMatchesAddingOneByOne) {
    struct TCase {
        bool SortByText;
        bool CaseInsensitive;
        Integer MaxCount;
    };
    // The last case has a limit of 6: (All) leaves room for five of the eight distinct words, so
    // both paths must also stop at the same entry.
    const TCase Cases[] = {
        {false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 0}, {false, false, 6}};
    const char* Words[] = {"b", "A", "a", "B", "c", "a", "C", "d", "b", "e"};
    for (const TCase& Case : Cases) {
        TTestFilterCriteria C;
        C.SetMaxValueListCount(Case.MaxCount);
        if (Case.CaseInsensitive) C.SetOptions({fcoCaseInsensitive});
        std::unique_ptr<TcxFilterValueList> One(C.CreateValueList()), Bulk(C.CreateValueList());
        std::vector<TcxFilterValueItem> Entries;
        for (TcxFilterValueList* L : {One.get(), Bulk.get()}) {
            L->SetSortByDisplayText(Case.SortByText);
            L->Add(fviAll, Null(), "(All)");
        }
        for (int I = 0; I < 10; ++I) {
            // By value, the words are the keys and the "#" suffix in the text shows which
            // duplicate was kept. By text, the words are the texts and the values repeat every
            // four entries, so they cannot tell the entries apart.
            Variant V = Case.SortByText ? Variant(I % 4) : Variant(Words[I]);
            AnsiString Text = AnsiString(Words[I]) + "#" + std::to_string(I);
            if (Case.SortByText) Text = Words[I];
            One->Add(fviValue, V, Text);
            Entries.push_back(TcxFilterValueItem{fviValue, V, Text});
        }
        Bulk->AddValues(Entries);
        EXPECT_EQ(Texts(*Bulk), Texts(*One)) << Case.SortByText << Case.CaseInsensitive << Case.MaxCount;
    }
}

} // namespace
