/*
 * Tests finding records by text, by key values and by group values, and narrowing the rows with an
 * incremental filter. The incremental search moves the focus and remembers its text and item, so
 * the order of calls and any focus change in between decide what comes next. The locate objects
 * instead take wanted values from a reader and give back a record index, or -1 for no match. The
 * last test checks the text search against a plain scan on random data.
 */
#include "ui/data/cxDataSearch.h"

#include "DataTestSupport.h"
#include "ui/data/cxDataField.h"
#include "ui/data/cxDataLocate.h"
#include "ui/data/cxDataUtils.h"

#include <gtest/gtest.h>

#include <random>

namespace {

void Fill(TTestDataController& C, const std::vector<const char*>& Texts) {
    if (C.GetItemCount() == 0) C.AddColumn(StringType());
    C.SetRecordCount(static_cast<Integer>(Texts.size()));
    for (std::size_t I = 0; I < Texts.size(); ++I)
        C.SetValue(static_cast<Integer>(I), 0, Variant(Texts[I]));
}

} // namespace

// "ban" matches records 1 and 2 when case is ignored, which gives the next and previous steps two
// records to move between.
TEST(DataSearchTest, IncrementalSearchOverAppleBananaBandit) {
    TTestDataController C;
    Fill(C, {"Apple", "banana", "Bandit"});
    C.ChangeFocusedRowIndex(0);
    C.TakeLog();
    TcxDataControllerSearch* S = C.GetSearch();
    EXPECT_FALSE(S->Locate(0, "")) << "an empty text finds nothing";
    EXPECT_EQ(C.GetFocusedRecordIndex(), 0);
    EXPECT_FALSE(S->GetSearching());
    ASSERT_TRUE(S->Locate(0, "ban"));
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
    EXPECT_TRUE(S->GetSearching());
    EXPECT_EQ(S->GetSearchText(), "ban");
    EXPECT_EQ(S->GetItemIndex(), 0);
    EXPECT_NE(C.TakeLog().find("search"), std::string::npos);
    // A further letter keeps the focus while the record still matches.
    ASSERT_TRUE(S->Locate(0, "bana"));
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
    // The text goes back to "ban" first, because "Bandit" does not match "bana" and the step
    // forward would find nothing.
    ASSERT_TRUE(S->Locate(0, "ban"));
    EXPECT_TRUE(S->LocateNext(true));
    EXPECT_EQ(C.GetFocusedRecordIndex(), 2);
    EXPECT_FALSE(S->LocateNext(true)) << "no wrapping";
    EXPECT_EQ(C.GetFocusedRecordIndex(), 2);
    EXPECT_TRUE(S->LocateNext(false));
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
    EXPECT_TRUE(S->GetSearching());
    // A focus change by anyone else ends the search.
    C.TakeLog();
    C.ChangeFocusedRowIndex(0);
    EXPECT_FALSE(S->GetSearching());
    EXPECT_EQ(S->GetSearchText(), "");
    EXPECT_NE(C.TakeLog().find("search"), std::string::npos);
    // With the search ended there is no text to go on from, so the call fails though "banana"
    // still lies ahead of the focus.
    EXPECT_FALSE(S->LocateNext(true)) << "not searching";
}

// A re-sort moves the found record to another row: the focus report names
// the same record, and the search ends all the same.
TEST(DataSearchTest, AReSortEndsTheSearchThoughTheRecordStays) {
    TTestDataController C;
    Fill(C, {"Apple", "banana", "cherry", "date"});
    C.ChangeFocusedRowIndex(0);
    TcxDataControllerSearch* S = C.GetSearch();
    ASSERT_TRUE(S->Locate(0, "ban"));
    ASSERT_EQ(C.GetFocusedRowIndex(), 1);
    C.TakeLog();
    // Descending order is date, cherry, banana, Apple, so record 1 moves from row 1 to row 2 while
    // it stays focused.
    C.ChangeSorting(0, soDescending);
    ASSERT_EQ(C.GetFocusedRecordIndex(), 1);
    EXPECT_NE(C.TakeLog().find("record(1->1)"), std::string::npos);
    EXPECT_FALSE(S->GetSearching());
    EXPECT_EQ(S->GetSearchText(), "");
}

TEST(DataSearchTest, SearchWrapsFromTheFocusedRecordAndFailsQuietly) {
    TTestDataController C;
    Fill(C, {"Apple", "banana", "Bandit"});
    C.ChangeFocusedRowIndex(2);
    TcxDataControllerSearch* S = C.GetSearch();
    // The focus is on the last record and the match on the first, so a new search has to wrap,
    // unlike a step to the next match.
    ASSERT_TRUE(S->Locate(0, "AP"));
    EXPECT_EQ(C.GetFocusedRecordIndex(), 0);
    EXPECT_FALSE(S->Locate(0, "zzz"));
    EXPECT_EQ(C.GetFocusedRecordIndex(), 0);
    EXPECT_EQ(S->GetSearchText(), "AP") << "a failed search leaves the state";
    // An item index out of range throws, whereas a text that is not found only returns false.
    EXPECT_THROW(S->Locate(3, "a"), EcxInvalidDataControllerOperation);
}

TEST(DataSearchTest, RemovingTheFieldEndsTheSearch) {
    TTestDataController C;
    Fill(C, {"Apple", "banana"});
    TcxDataControllerSearch* S = C.GetSearch();
    ASSERT_TRUE(S->Locate(0, "b"));
    // The search holds the index of the removed item, so it must drop back to -1 instead of
    // pointing at a column that is gone.
    C.RemoveItem(C.Items[0].get());
    EXPECT_FALSE(S->GetSearching());
    EXPECT_EQ(S->GetItemIndex(), -1);
}

TEST(DataSearchTest, IncrementalFilter) {
    TTestDataController C;
    Fill(C, {"Apple", "banana", "Bandit"});
    // The 1 is not a row count, since two records, 1 and 2, pass the filter.
    EXPECT_EQ(C.SetIncrementalFilter(0, "ba"), 1);
    EXPECT_EQ(C.Rows(), "1,2");
    EXPECT_TRUE(C.IsIncrementalFilterActive());
    C.TakeLog();
    EXPECT_FALSE(C.SetIncrementalFilterText("ba"));
    EXPECT_EQ(C.TakeLog(), "") << "the same text does not refresh";
    // Record 0 was hidden by "ba" and shows up now, so a new text is matched against all records
    // and not just the rows still visible.
    EXPECT_TRUE(C.SetIncrementalFilterText("ap"));
    EXPECT_EQ(C.Rows(), "0");
    C.ResetIncrementalFilter();
    EXPECT_EQ(C.Rows(), "0,1,2");
}

TEST(DataSearchTest, FindRecordIndexByText) {
    TTestDataController C;
    Fill(C, {"Apple", "banana", "Bandit"});
    struct Case {
        Integer Start;
        const char* Text;
        bool Partial, Wrap, Forward;
        Integer Expected;
    };
    // From 2, "app" is found at 0 by wrapping or by going backward, but not by going forward
    // without a wrap. A whole match ignores case, so "BANDIT" is found while "band" is not. Starts
    // of 3 and -1 lie outside the records and find nothing, even with wrapping. The starting
    // record is tested too, as "banana" from 1 shows, and going backward from 1 wraps past 0 to
    // reach 2.
    const Case Cases[] = {
        {2, "app", true, true, true, 0},      {2, "app", true, false, true, -1},
        {2, "app", true, false, false, 0},    {0, "BANDIT", false, false, true, 2},
        {0, "band", false, false, true, -1},  {3, "app", true, true, true, -1},
        {-1, "app", true, true, true, -1},    {1, "banana", false, true, false, 1},
        {1, "bandit", false, true, false, 2},
    };
    for (const Case& T : Cases)
        EXPECT_EQ(C.FindRecordIndexByText(T.Start, 0, T.Text, T.Partial, T.Wrap, T.Forward), T.Expected)
            << T.Start << " " << T.Text << " " << T.Partial << T.Wrap << T.Forward;
}

// The records hold 5 y, 7 x, 5 y and 9 x, so the key 5 alone fits records 0 and 2 and the lower
// one must be returned.
TEST(DataLocateTest, KeyLocateFindsTheFirstEqualRecord) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.AddColumn(StringType());
    const int Keys[] = {5, 7, 5, 9};
    C.SetRecordCount(4);
    for (Integer R = 0; R < 4; ++R) {
        C.SetValue(R, 0, Variant(Keys[R]));
        C.SetValue(R, 1, Variant(R % 2 ? "x" : "y"));
    }
    TcxDataControllerKeyLocateObject L(&C);
    EXPECT_EQ(L.FindRecordIndex(), -1) << "no values read";
    TcxValueDefUnboundReader Reader;
    Reader.SetValue(C.GetItemField(0)->GetValueDef(), Variant(5));
    L.ReadValues(&Reader);
    EXPECT_EQ(L.FindRecordIndex(), -1) << "no key fields never matches";
    // Just the fields listed here are compared, so the string that the reader lacks does not
    // matter until the second field joins.
    L.KeyFields = {C.GetItemField(0)};
    EXPECT_EQ(L.FindRecordIndex(), 0);
    L.KeyFields = {C.GetItemField(0), C.GetItemField(1)};
    EXPECT_EQ(L.FindRecordIndex(), -1) << "the string of the reader is Null";
    Reader.SetValue(C.GetItemField(1)->GetValueDef(), Variant("y"));
    L.ReadValues(&Reader);
    EXPECT_EQ(L.FindRecordIndex(), 0);
    Reader.SetValue(C.GetItemField(0)->GetValueDef(), Variant(9));
    Reader.SetValue(C.GetItemField(1)->GetValueDef(), Variant("x"));
    L.ReadValues(&Reader);
    EXPECT_EQ(L.FindRecordIndex(), 3);
    const Integer Internal = L.GetRecordIndex();
    // The values read are held in an internal record, and those have negative indexes. That leaves
    // 0 free to mean that no record is held, as the check after the release expects.
    EXPECT_LT(Internal, 0);
    L.ReleaseRecord();
    EXPECT_EQ(L.GetRecordIndex(), 0);
    EXPECT_EQ(L.FindRecordIndex(), -1);
}

TEST(DataLocateTest, UnboundReaderTruncates) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.AddColumn(IntegerType());
    TcxValueDef* A = C.GetItemField(0)->GetValueDef();
    TcxValueDef* B = C.GetItemField(1)->GetValueDef();
    TcxValueDefUnboundReader R;
    R.SetValue(B, Variant(2));
    R.SetValue(A, Variant(1));
    EXPECT_EQ(R.GetValue(A).AsInteger(), 1);
    // Truncating keeps the entries written first, whatever the column order. B was set before A,
    // so B survives and A reads as Null.
    R.Truncate(1);
    EXPECT_EQ(R.GetValue(B).AsInteger(), 2);
    EXPECT_TRUE(VarIsNull(R.GetValue(A)));
    R.Clear();
    EXPECT_TRUE(VarIsNull(R.GetValue(B)));
    // A null definition reads as Null too and does not fail.
    EXPECT_TRUE(VarIsNull(R.GetValue(nullptr)));
}

TEST(DataLocateTest, GroupLocateAtLevelOne) {
    TTestDataController C;
    C.AddColumn(StringType());
    C.AddColumn(IntegerType());
    C.AddColumn(IntegerType());
    const char* G1[] = {"a", "b", "a", "b", "a"};
    const int G2[] = {1, 1, 2, 2, 2};
    C.SetRecordCount(5);
    for (Integer R = 0; R < 5; ++R) {
        C.SetValue(R, 0, Variant(G1[R]));
        C.SetValue(R, 1, Variant(G2[R]));
        C.SetValue(R, 2, Variant(static_cast<int>(R * 10)));
    }
    C.ChangeGroupIndex(0, 0);
    C.ChangeGroupIndex(1, 1);
    C.Refresh();
    TcxDataControllerGroupLocateObject L(&C);
    EXPECT_TRUE(L.GetBinarySearch());
    TcxValueDefUnboundReader Reader;
    Reader.SetValue(C.GetItemField(0)->GetValueDef(), Variant("a"));
    Reader.SetValue(C.GetItemField(1)->GetValueDef(), Variant(2));
    // No record holds 999 in the third column, whose values run from 0 to 40. A match therefore
    // shows that a locate at level 1 compares only the two grouping columns.
    Reader.SetValue(C.GetItemField(2)->GetValueDef(), Variant(999));
    L.ReadValues(&Reader);
    L.SetLevel(1);
    const Integer Found = L.FindRecordIndex();
    // Records 2 and 4 both hold "a" and 2, so the test checks the values of the record found and
    // does not insist on one index.
    ASSERT_GE(Found, 0);
    EXPECT_EQ(C.GetValue(Found, 0).AsString(), "a");
    EXPECT_EQ(C.GetValue(Found, 1).AsInteger(), 2);
    Reader.SetValue(C.GetItemField(0)->GetValueDef(), Variant("c"));
    L.ReadValues(&Reader);
    EXPECT_EQ(L.FindRecordIndex(), -1);
}

namespace {

// The text search the plain scan would do, as the reference.
Integer ScanForText(TTestDataController& C, Integer Start, const AnsiString& Text, bool Partial, bool Wrap) {
    // Start and P are positions among the filtered records, while the result is a record index.
    // Under a sort the two differ, so each position is translated before its text is read or its
    // record returned.
    const Integer Count = C.GetFilteredRecordCount();
    auto Matches = [&](Integer P) {
        return MatchTextCaseInsensitive(C.GetDisplayText(C.GetFilteredRecordIndex(P), 0), Text, Partial);
    };
    for (Integer P = Start; P < Count; ++P)
        if (Matches(P)) return C.GetFilteredRecordIndex(P);
    // Covers only the positions before Start, as the first loop has tested the rest. Each position
    // is thus tried at most once.
    if (Wrap)
        for (Integer P = 0; P < Start; ++P)
            if (Matches(P)) return C.GetFilteredRecordIndex(P);
    return -1;
}

} // namespace

// Rows sorted case-insensitively on the searched item are bisected; on random
// texts of mixed case, with repeats, empty texts and Nulls, every search finds
// the record the scan finds, sorted either way and unsorted.
TEST(DataSearchTest, SortedTextSearchFindsTheScansRecord) {
    // The seed is fixed and the engine's raw output is used, so a failing case comes back on the
    // next run.
    std::mt19937 Random(20261212);
    const char Letters[] = "aAbBcC";
    // Lengths run from 0 to MaxLength inclusive, so empty texts occur. Ignoring case, three
    // letters in up to four places give 1 + 3 + 9 + 27 + 81 = 121 different texts, so 300 records
    // are bound to hold repeats. Those are what a bisecting search could get wrong, by returning
    // an equal record other than the first.
    auto RandomText = [&](int MaxLength) {
        AnsiString S;
        const int N = static_cast<int>(Random() % static_cast<unsigned>(MaxLength + 1));
        for (int I = 0; I < N; ++I)
            S += Letters[Random() % 6];
        return S;
    };
    TTestDataController C;
    C.AddColumn(StringType());
    const Integer Count = 300;
    C.SetRecordCount(Count);
    // Records 0, 37 and so on up to 296 are Null, nine in all.
    for (Integer R = 0; R < Count; ++R)
        C.SetValue(R, 0, R % 37 == 0 ? Null() : Variant(RandomText(4)));
    TcxDataControllerOptions Options = C.GetOptions();
    Options.Include(dcoCaseInsensitive);
    C.SetOptions(Options);
    for (TcxDataSortOrder Order : {soAscending, soDescending, soNone}) {
        SCOPED_TRACE(Order);
        C.ChangeSorting(0, Order);
        // Only the ascending pass is expected to count as text order. The searches below must give
        // the scan's answer in the other two passes as well.
        EXPECT_EQ(C.AreRowsInTextOrderOf(C.GetItemField(0)), Order == soAscending);
        for (int I = 0; I < 400; ++I) {
            const AnsiString Text = RandomText(3);
            // The start always lies within the 300 records, since starts outside them are covered
            // by the table of cases in an earlier test.
            const Integer Start = static_cast<Integer>(Random() % Count);
            const bool Partial = Random() % 4 != 0, Wrap = Random() % 2 == 0;
            ASSERT_EQ(C.FindRecordIndexByText(Start, 0, Text, Partial, Wrap, true),
                      ScanForText(C, Start, Text, Partial, Wrap))
                << "\"" << Text << "\" from " << Start << " partial " << Partial << " wrap " << Wrap;
        }
    }
    // A case-sensitive order is not the matching's: no bisecting.
    Options.Exclude(dcoCaseInsensitive);
    C.SetOptions(Options);
    C.ChangeSorting(0, soAscending);
    EXPECT_FALSE(C.AreRowsInTextOrderOf(C.GetItemField(0)));
}
