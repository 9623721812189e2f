#include "ui/data/cxDataControllerInfo.h"

#include "DataTestSupport.h"
#include "platform/rtl/ScopeGuard.h"
#include "ui/data/cxDataProvider.h"
#include "ui/data/cxDataSelection.h"
#include "ui/data/cxVariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <iterator>
#include <numeric>
#include <random>
#include <set>
#include <string>

namespace {

// One integer column holding Values (Null for "n").
void Fill(TTestDataController& C, const std::vector<const char*>& Values,
          TcxValueTypeClass Type = StringType()) {
    C.AddColumn(Type);
    C.SetRecordCount(static_cast<Integer>(Values.size()));
    for (std::size_t I = 0; I < Values.size(); ++I)
        if (std::string(Values[I]) != "n") C.SetValue(static_cast<Integer>(I), 0, Variant(Values[I]));
}

std::string RowInfoError(TTestDataController& C, Integer Row) {
    try {
        C.GetRowInfo(Row);
    } catch (const EcxInvalidDataControllerOperation& E) {
        return E.GetMessage();
    }
    return "";
}

} // namespace

TEST(RowEngineSortTest, EqualValuesKeepRecordOrder) {
    struct TCase {
        TcxDataSortOrder Order;
        const char* Expected;
    };
    const TCase Cases[] = {{soAscending, "1,3,2,0,4"}, {soDescending, "0,4,2,1,3"}, {soNone, "0,1,2,3,4"}};
    for (const TCase& Case : Cases) {
        TTestDataController C;
        Fill(C, {"3", "1", "2", "1", "3"}, IntegerType());
        C.ChangeSorting(0, Case.Order);
        EXPECT_EQ(C.Rows(), Case.Expected) << int(Case.Order);
    }
}

TEST(RowEngineSortTest, UnwrittenRecordsSortFirst) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.SetRecordCount(4);
    C.SetValue(0, 0, Variant(5));
    C.SetValue(2, 0, Null()); // a buffer with a Null cell
    C.SetValue(3, 0, Variant(-1));
    C.ChangeSorting(0, soAscending);
    EXPECT_EQ(C.Rows(), "1,2,3,0");
    C.ChangeSorting(0, soDescending);
    EXPECT_EQ(C.Rows(), "0,3,2,1");
}

TEST(RowEngineSortTest, StringOptions) {
    struct TCase {
        TcxDataControllerOptions Options;
        const char* Expected;
    };
    // Records: "b", "A", "a", "B", "\xE1" (a with acute).
    const TCase Cases[] = {
        {{}, "1,3,2,0,4"},                                // byte order
        {{dcoCaseInsensitive}, "1,2,0,3,4"},              // upper-cased, then ordinal
        {{dcoAnsiSort}, "2,1,4,0,3"},                     // collation: a < A < a-acute < b < B
        {{dcoAnsiSort, dcoCaseInsensitive}, "1,2,4,0,3"}, // a = A, record order decides
    };
    for (const TCase& Case : Cases) {
        TTestDataController C;
        Fill(C, {"b", "A", "a", "B", "\xE1"});
        C.SetOptions(Case.Options);
        C.ChangeSorting(0, soAscending);
        EXPECT_EQ(C.Rows(), Case.Expected) << Case.Options.ToInt();
    }
}

namespace {

// The rows sorted again through the values' own comparison: a compare
// handler leaves the collation keys out.
std::string RowsByTheValueComparison(TTestDataController& C) {
    C.OnCompare = [](TcxCustomDataController* D, Integer, Integer, Integer, const Variant& V1,
                     const Variant& V2, int& Compare) {
        Compare = VarIsStr(V1) && VarIsStr(V2) ? D->CompareStringValues(V1, V2) : CompareVariants(V1, V2);
    };
    C.Refresh();
    std::string Rows = C.Rows();
    C.OnCompare = nullptr;
    return Rows;
}

} // namespace

TEST(RowEngineSortTest, LocaleOrderByCollationKeysAgreesWithTheValueComparison) {
    // Texts that tie often, in case, accents, hyphens, expanded letters and
    // spaces, with Nulls; sorted through the collation keys, then with a
    // handler that compares the same values as the controller would
    // (which leaves the keys out). One controller for every case, so
    // that keys of an earlier sort cannot linger into a later one.
    const char Letters[] = "aAbBeE-' 1\xC0\xE0\xC9\xE9\xDF\xE6\xFF";
    std::mt19937 Random(37);
    TTestDataController C;
    C.AddColumn(StringType());
    C.SetRecordCount(300);
    for (Integer I = 0; I < 300; ++I) {
        std::string S;
        for (unsigned Length = Random() % 6; Length > 0; --Length)
            S.push_back(Letters[Random() % (sizeof Letters - 1)]);
        if (I % 17 != 0) C.SetValue(I, 0, Variant(AnsiString(S)));
    }
    const TcxDataControllerOptions Options[] = {{dcoAnsiSort}, {dcoAnsiSort, dcoCaseInsensitive}};
    for (const auto& O : Options)
        for (TcxDataSortOrder Order : {soAscending, soDescending}) {
            SCOPED_TRACE(std::to_string(O.ToInt()) + (Order == soAscending ? " ascending" : " descending"));
            C.SetOptions(O);
            C.ChangeSorting(0, Order);
            const std::string Fast = C.Rows();
            const std::string Slow = RowsByTheValueComparison(C);
            EXPECT_EQ(Fast, Slow);
            C.ClearSorting(false);
        }
}

TEST(RowEngineSortTest, LocaleKeysLargerThanTheirTextsAgreeWithTheValueComparison) {
    // Hyphens and apostrophes make keys several times their text's length,
    // expanded letters twice: the key buffer sized for plain letters must
    // grow, more than once, with the keys already written kept.
    const char Letters[] = "--'-'a\xDF\xE6";
    std::mt19937 Random(61);
    TTestDataController C;
    C.AddColumn(StringType());
    C.SetRecordCount(200);
    for (Integer I = 0; I < 200; ++I) {
        std::string S;
        for (unsigned Length = 1 + Random() % (I % 50 == 0 ? 300 : 12); Length > 0; --Length)
            S.push_back(Letters[Random() % (sizeof Letters - 1)]);
        C.SetValue(I, 0, Variant(AnsiString(S)));
    }
    for (const TcxDataControllerOptions& O :
         {TcxDataControllerOptions{dcoAnsiSort}, TcxDataControllerOptions{dcoAnsiSort, dcoCaseInsensitive}}) {
        C.SetOptions(O);
        C.ChangeSorting(0, soAscending);
        const std::string Fast = C.Rows();
        EXPECT_EQ(Fast, RowsByTheValueComparison(C)) << O.ToInt();
        C.ClearSorting(false);
    }
}

TEST(RowEngineSortTest, LocaleOrderUnderStrictNullRulesAgreesWithTheValueComparison) {
    // Under strict rules Null never equals Null: the keyed sort must give
    // what the value comparison gives, whatever that is.
    const TNullCompareRule Equality = NullEqualityRule, Magnitude = NullMagnitudeRule;
    NullEqualityRule = NullMagnitudeRule = ncrStrict;
    ScopeGuard Restore([&] {
        NullEqualityRule = Equality;
        NullMagnitudeRule = Magnitude;
    });
    TTestDataController C;
    Fill(C, {"b", "n", "A", "n", "a", "B", "n", "\xE1"});
    C.SetOptions({dcoAnsiSort, dcoCaseInsensitive});
    for (TcxDataSortOrder Order : {soAscending, soDescending}) {
        C.ChangeSorting(0, Order);
        const std::string Fast = C.Rows();
        EXPECT_EQ(Fast, RowsByTheValueComparison(C)) << int(Order);
        C.ClearSorting(false);
    }
}

TEST(RowEngineSortTest, SortsFromPreparedKeysAgreeWithAModelOfTheComparison) {
    // Columns of each key kind, with unwritten records (first), Nulls (then)
    // and ties; the order expected is worked out here, field by field, the
    // record index last. The wide column spans more than 2^32.
    enum { cInt, cWide, cSmall, cFloat, cText, cCount };
    const TcxValueTypeClass Types[cCount] = {IntegerType(), cxValueTypeClass<TcxLargeIntValueType>(),
                                             cxValueTypeClass<TcxSmallintValueType>(),
                                             cxValueTypeClass<TcxFloatValueType>(), StringType()};
    constexpr Integer N = 400;
    struct TCell {
        int State = 0; // 0 unwritten, 1 Null, 2 a value
        Int64 I = 0;
        double D = 0;
        std::string S;
    };
    std::vector<std::array<TCell, cCount>> Model(N);
    std::mt19937 Random(41);
    TTestDataController C;
    for (TcxValueTypeClass T : Types)
        C.AddColumn(T);
    C.SetRecordCount(N);
    for (Integer R = 0; R < N; ++R) {
        if (Random() % 25 == 0) continue; // no buffer at all
        for (Integer F = 0; F < cCount; ++F) {
            TCell& Cell = Model[static_cast<std::size_t>(R)][static_cast<std::size_t>(F)];
            Cell.State = 1;
            if (Random() % 10 == 0) {
                C.SetValue(R, F, Null());
                continue;
            }
            Cell.State = 2;
            const Int64 Small = static_cast<Int64>(Random() % 40) - 20;
            switch (F) {
            case cInt:
                Cell.I = Small * 100000000;
                C.SetValue(R, F, Variant(static_cast<int>(Cell.I)));
                break;
            case cWide:
                Cell.I = Small * 1000000000000LL;
                C.SetValue(R, F, Variant(Cell.I));
                break;
            case cSmall:
                Cell.I = Small;
                C.SetValue(R, F, Variant(static_cast<int>(Small)));
                break;
            case cFloat:
                Cell.D = static_cast<double>(Small) / 3;
                C.SetValue(R, F, Variant(Cell.D));
                break;
            default:
                Cell.S = std::string(1, "aBc\xE9"[Random() % 4]) + std::to_string(Random() % 5);
                C.SetValue(R, F, Variant(AnsiString(Cell.S)));
            }
        }
    }
    auto Compare = [&](Integer A, Integer B, Integer F) {
        const TCell& X = Model[static_cast<std::size_t>(A)][static_cast<std::size_t>(F)];
        const TCell& Y = Model[static_cast<std::size_t>(B)][static_cast<std::size_t>(F)];
        if (X.State != 2 || Y.State != 2) return (X.State > Y.State) - (X.State < Y.State);
        if (F == cFloat) return (X.D > Y.D) - (X.D < Y.D);
        if (F == cText) {
            const int R = std::memcmp(X.S.data(), Y.S.data(), std::min(X.S.size(), Y.S.size()));
            return R != 0 ? (R > 0) - (R < 0) : (X.S.size() > Y.S.size()) - (X.S.size() < Y.S.size());
        }
        return (X.I > Y.I) - (X.I < Y.I);
    };
    struct TCase {
        std::vector<std::pair<Integer, TcxDataSortOrder>> Fields;
    };
    const TCase Cases[] = {
        {{{cInt, soAscending}}},    {{{cInt, soDescending}}},
        {{{cWide, soAscending}}},   {{{cWide, soDescending}}},
        {{{cSmall, soDescending}}}, {{{cFloat, soAscending}}},
        {{{cText, soDescending}}},  {{{cSmall, soAscending}, {cText, soDescending}, {cFloat, soAscending}}},
    };
    for (const TCase& Case : Cases) {
        C.BeginUpdate();
        C.ClearSorting(false);
        for (const auto& [F, Order] : Case.Fields)
            C.ChangeSorting(F, Order);
        C.EndUpdate();
        std::vector<Integer> Expected(N);
        std::iota(Expected.begin(), Expected.end(), 0);
        std::stable_sort(Expected.begin(), Expected.end(), [&](Integer A, Integer B) {
            for (const auto& [F, Order] : Case.Fields)
                if (const int R = Compare(A, B, F); R != 0) return (Order == soDescending ? -R : R) < 0;
            return false;
        });
        std::string Text;
        for (Integer R : Expected)
            Text += (Text.empty() ? "" : ",") + std::to_string(R);
        EXPECT_EQ(C.Rows(), Text) << "first field " << Case.Fields[0].first;
    }
}

TEST(RowEngineSortTest, ByteOrderBeyondEightBytes) {
    TTestDataController C;
    Fill(C, {"abcdefgh2", "abcdefgh1", "abcdefgh", "ab", "abcdefgi", "", "\xFF", "n"});
    C.ChangeSorting(0, soAscending);
    EXPECT_EQ(C.Rows(), "7,5,3,2,1,0,4,6");
    C.ChangeSorting(0, soDescending);
    EXPECT_EQ(C.Rows(), "6,4,0,1,2,3,5,7");
}

TEST(RowEngineSortTest, TwoFieldsAndOnCompare) {
    TTestDataController C;
    C.AddColumn(IntegerType());
    C.AddColumn(StringType());
    const int A[] = {1, 2, 1, 2};
    const char* B[] = {"x", "y", "z", "w"};
    C.SetRecordCount(4);
    for (Integer I = 0; I < 4; ++I) {
        C.SetValue(I, 0, Variant(A[I]));
        C.SetValue(I, 1, Variant(B[I]));
    }
    C.ChangeSorting(0, soAscending);
    C.ChangeSorting(1, soDescending);
    EXPECT_EQ(C.Rows(), "2,0,1,3");
    EXPECT_EQ(C.GetItemSortIndex(1), 1);
    C.ChangeSortIndex(1, 0);
    EXPECT_EQ(C.Rows(), "2,1,0,3");
    // OnCompare decides for item fields: here by the string's reverse.
    C.OnCompare = [](TcxCustomDataController*, Integer, Integer, Integer Item, const Variant& V1,
                     const Variant& V2,
                     int& Compare) { Compare = Item == 1 ? -V1.AsString().compare(V2.AsString()) : 0; };
    C.Refresh();
    EXPECT_EQ(C.Rows(), "3,0,1,2");
    C.OnCompare = nullptr;
    C.ClearSorting(false);
    EXPECT_EQ(C.Rows(), "0,1,2,3");
    EXPECT_EQ(C.GetItemSortOrder(0), soNone);
}

TEST(RowEngineGroupTest, GroupsExpandAndNumberRows) {
    TTestDataController C;
    Fill(C, {"A", "A", "B"});
    C.ChangeGroupIndex(0, 0);
    EXPECT_EQ(C.GetRowCount(), 2);
    EXPECT_EQ(C.Rows(), "g0,g2");
    EXPECT_EQ(C.GetItemSortOrder(0), soAscending) << "a grouping field is always sorted";
    EXPECT_EQ(C.GetRowIndexByRecordIndex(1, false), -1);
    C.ChangeExpanding(0, true, false);
    EXPECT_EQ(C.Rows(), "g0,0,1,g2");
    TcxRowInfo Info = C.GetRowInfo(2);
    EXPECT_EQ(Info.Level, 1);
    EXPECT_EQ(Info.RecordIndex, 1);
    Info = C.GetRowInfo(3);
    EXPECT_EQ(Info.Level, 0);
    EXPECT_FALSE(Info.Expanded);
    EXPECT_EQ(C.GetRowIndexByRecordIndex(2, false), -1);
    EXPECT_EQ(C.GetRowIndexByRecordIndex(2, true), 4);
    EXPECT_EQ(C.Rows(), "g0,0,1,g2,2");
    EXPECT_EQ(RowInfoError(C, -1), "RowIndex out of range");
    EXPECT_EQ(RowInfoError(C, 5), "RowIndex out of range");
    // Group values shown on a group row are those of the grouping item.
    EXPECT_EQ(C.GetRowDisplayText(C.GetRowInfo(3), 0), "B");
    // Sorting the grouping field descending flips the groups; their
    // expansion is kept by their values.
    C.ChangeSorting(0, soDescending);
    EXPECT_EQ(C.Rows(), "g2,2,g0,0,1");
    C.FullCollapse();
    EXPECT_EQ(C.Rows(), "g2,g0");
    // soNone through the grouping fields means ascending.
    C.ClearSorting(false);
    EXPECT_EQ(C.GetItemSortOrder(0), soAscending);
}

TEST(RowEngineGroupTest, TwoLevels) {
    TTestDataController C;
    C.AddColumn(StringType());
    C.AddColumn(StringType());
    const char* A[] = {"x", "y", "x", "x", "y"};
    const char* B[] = {"1", "1", "2", "1", "1"};
    C.SetRecordCount(5);
    for (Integer I = 0; I < 5; ++I) {
        C.SetValue(I, 0, Variant(A[I]));
        C.SetValue(I, 1, Variant(B[I]));
    }
    C.ChangeGroupIndex(0, 0);
    C.ChangeGroupIndex(1, 1);
    EXPECT_EQ(C.Rows(), "g0,g1");
    C.ChangeExpanding(0, true, false);
    EXPECT_EQ(C.Rows(), "g0,g0,g2,g1");
    C.FullExpand();
    EXPECT_EQ(C.Rows(), "g0,g0,0,3,g2,2,g1,g1,1,4");
    EXPECT_EQ(C.GetRowInfo(1).Level, 1);
    EXPECT_EQ(C.GetRowInfo(2).Level, 2);
    C.ChangeExpanding(0, false, true);
    EXPECT_EQ(C.Rows(), "g0,g1,g1,1,4");
    C.ChangeExpanding(0, true, false);
    EXPECT_EQ(C.Rows(), "g0,g0,g2,g1,g1,1,4") << "children collapsed recursively stay collapsed";
}

TEST(RowEngineFilterTest, IncrementalFilter) {
    TTestDataController C;
    Fill(C, {"apple", "banana", "Bandit", "cherry", "n"});
    EXPECT_EQ(C.SetIncrementalFilter(0, "ba"), 1);
    EXPECT_EQ(C.Rows(), "1,2");
    EXPECT_EQ(C.GetFilteredRecordCount(), 2);
    EXPECT_EQ(C.GetFilteredIndexByRecordIndex(2), 1);
    EXPECT_EQ(C.GetFilteredIndexByRecordIndex(0), -1);
    C.TakeLog();
    EXPECT_FALSE(C.SetIncrementalFilterText("ba"));
    EXPECT_EQ(C.TakeLog(), "");
    EXPECT_EQ(C.SetIncrementalFilter(0, "zz"), -1);
    EXPECT_EQ(C.Rows(), "");
    C.ResetIncrementalFilter();
    EXPECT_EQ(C.Rows(), "0,1,2,3,4");
}

TEST(RowEngineFocusTest, FocusFollowsItsRecordThroughSortAndFilter) {
    TTestDataController C;
    Fill(C, {"d", "b", "a", "c"});
    C.ChangeFocusedRowIndex(1);
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
    C.TakeLog();
    C.ChangeSorting(0, soAscending);
    EXPECT_EQ(C.Rows(), "2,1,3,0");
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
    EXPECT_EQ(C.GetFocusedRowIndex(), 1);
    C.ChangeSorting(0, soDescending);
    EXPECT_EQ(C.GetFocusedRowIndex(), 2);
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
    C.SetIncrementalFilter(0, "c");
    EXPECT_EQ(C.GetFocusedRowIndex(), -1) << "the focused record was filtered out";
}

TEST(RowEngineFocusTest, FocusOnGroupRow) {
    TTestDataController C;
    Fill(C, {"B", "A", "A"});
    C.ChangeGroupIndex(0, 0);
    C.ChangeFocusedRowIndex(0); // group A, first record 1
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
    C.ChangeSorting(0, soDescending);
    EXPECT_EQ(C.Rows(), "g0,g1");
    EXPECT_EQ(C.GetFocusedRowIndex(), 1) << "the group row of A, now second";
    // Focusing a data row, then collapsing its group, moves the focus to
    // the group row.
    C.ChangeExpanding(1, true, false);
    C.ChangeFocusedRowIndex(3);
    EXPECT_EQ(C.GetFocusedRecordIndex(), 2);
    C.ChangeExpanding(1, false, false);
    EXPECT_EQ(C.GetFocusedRowIndex(), 1);
    EXPECT_EQ(C.Rows(), "g0,g1");
}

TEST(RowEngineFocusTest, GroupRowFocusFollowsTheRecordThatHeadsIt) {
    TTestDataController C;
    C.AddColumn(StringType());
    C.AddColumn(IntegerType());
    const char* Group[] = {"B", "A", "A"};
    const int Order[] = {0, 1, 2};
    C.SetRecordCount(3);
    for (Integer I = 0; I < 3; ++I) {
        C.SetValue(I, 0, Variant(Group[I]));
        C.SetValue(I, 1, Variant(Order[I]));
    }
    C.ChangeGroupIndex(0, 0);
    C.ChangeFocusedRowIndex(0); // group A, headed by record 1
    ASSERT_EQ(C.GetFocusedRecordIndex(), 1);
    // Record 1 still heads A: the focus stays on the group row.
    C.ChangeSorting(1, soAscending);
    EXPECT_EQ(C.GetFocusedRowIndex(), 0);
    EXPECT_EQ(C.Rows(), "g1,g0");
    // Record 2 heads A now: the focus goes to record 1's data row, and its
    // group opens.
    C.ChangeSorting(1, soDescending);
    EXPECT_EQ(C.Rows(), "g2,2,1,g0");
    EXPECT_EQ(C.GetFocusedRowIndex(), 2);
    EXPECT_EQ(C.GetFocusedRecordIndex(), 1);
}

// The climb from the record's group towards the focused level stops early
// at a group that is no longer its parent's first child: the focus goes to
// that group's row, not to the record's data row.
TEST(RowEngineFocusTest, AGroupFocusWhoseClimbStopsEarlyStaysOnAGroupRow) {
    TTestDataController C;
    C.AddColumn(StringType());
    C.AddColumn(StringType());
    C.SetRecordCount(2);
    for (Integer I = 0; I < 2; ++I) {
        C.SetValue(I, 0, Variant("A"));
        C.SetValue(I, 1, Variant(I == 0 ? "1" : "2"));
    }
    C.ChangeGroupIndex(0, 0);
    C.ChangeGroupIndex(1, 1);
    EXPECT_EQ(C.Rows(), "g0");
    C.ChangeFocusedRowIndex(0); // group A, headed by record 0 and so by its group "1"
    ASSERT_EQ(C.GetFocusedRecordIndex(), 0);
    // Group "2" comes first now: record 0 heads only its own group "1".
    C.ChangeSorting(1, soDescending);
    EXPECT_EQ(C.Rows(), "g1,g1,g0") << "the outer group opens to show the inner one";
    EXPECT_EQ(C.GetFocusedRowIndex(), 2);
    EXPECT_EQ(C.GetRowInfo(2).Level, 1);
    EXPECT_EQ(C.GetFocusedRecordIndex(), 0);
}

TEST(RowEngineFocusTest, Navigation) {
    TTestDataController C;
    Fill(C, {"a", "b", "c", "d", "e"});
    struct TStep {
        std::function<void()> Action;
        Integer Row;
        bool BOF, EOF_;
    };
    const TStep Steps[] = {
        {[&] { C.GotoNext(); }, 0, true, false},
        {[&] { C.GotoLast(); }, 4, false, true},
        {[&] { C.GotoNext(); }, 4, false, true},
        {[&] { C.MoveBy(-10); }, 0, true, false},
        {[&] { C.MoveBy(2); }, 2, false, false},
        {[&] { C.GotoPrev(); }, 1, false, false},
        {[&] { C.ChangeFocusedRowIndex(-5); }, -1, false, false},
        {[&] { C.ChangeFocusedRowIndex(100); }, 4, false, true},
        {[&] { C.GotoFirst(); }, 0, true, false},
    };
    for (std::size_t I = 0; I < std::size(Steps); ++I) {
        Steps[I].Action();
        EXPECT_EQ(C.GetFocusedRowIndex(), Steps[I].Row) << "step " << I;
        EXPECT_EQ(C.IsBOF(), Steps[I].BOF) << "step " << I;
        EXPECT_EQ(C.IsEOF(), Steps[I].EOF_) << "step " << I;
    }
    C.TakeLog();
    C.GotoLast();
    EXPECT_EQ(C.TakeLog(), "row(0->4) record(0->4)");
}

TEST(RowEngineSelectionTest, ReportsExactlyTheChangedRows) {
    TTestDataController C;
    Fill(C, {"a", "b", "c", "d"});
    C.SetMultiSelect(true);
    C.TakeLog();
    C.ChangeRowSelection(1, true);
    EXPECT_EQ(C.TakeLog(), "selection(1)");
    // From one selected row to another: both rows.
    C.BeginUpdate();
    C.ChangeRowSelection(1, false);
    C.ChangeRowSelection(3, true);
    C.EndUpdate();
    EXPECT_EQ(C.TakeLog(), "selection(1,3)");
    // More than one selected row: any row may have changed.
    C.ChangeRowSelection(0, true);
    EXPECT_EQ(C.TakeLog(), "selection()");
    EXPECT_EQ(C.GetSelectedCount(), 2);
    EXPECT_TRUE(C.IsRowSelected(0));
    EXPECT_FALSE(C.IsRowSelected(1));
    C.ClearSelection();
    EXPECT_EQ(C.TakeLog(), "selection()");
    // Range selection from an anchor.
    C.SelectFromAnchor(2, false);
    EXPECT_EQ(C.GetSelectedCount(), 0) << "no anchor, nothing happens";
    C.SetSelectionAnchor(3);
    C.SelectFromAnchor(1, false);
    EXPECT_EQ(C.GetSelectedCount(), 3);
    EXPECT_EQ(C.GetSelectedRowIndex(0), 1);
    // A re-sort carries the selected records to their new rows.
    C.ChangeSorting(0, soDescending);
    EXPECT_EQ(C.Rows(), "3,2,1,0");
    EXPECT_TRUE(C.IsRowSelected(0));
    EXPECT_TRUE(C.IsRowSelected(2));
    EXPECT_FALSE(C.IsRowSelected(3));
}

TEST(RowEngineSelectionTest, SingleSelection) {
    TTestDataController C;
    Fill(C, {"a", "b", "c"});
    C.ChangeFocusedRowIndex(2);
    EXPECT_EQ(C.GetSelectedCount(), 1);
    EXPECT_TRUE(C.IsRowSelected(2));
    C.TakeLog();
    C.SetFocusedSelected(false);
    EXPECT_EQ(C.GetSelectedCount(), 0);
    EXPECT_EQ(C.TakeLog(), "selection(2)");
    C.ChangeFocusedRowIndex(0);
    EXPECT_EQ(C.GetSelectedCount(), 1) << "a focus change selects the focused row again";
}

TEST(RowEngineBookmarkTest, DeletedOrFilteredBookmarkIsCleared) {
    TTestDataController C;
    Fill(C, {"a", "b", "c"});
    C.ChangeFocusedRowIndex(1);
    C.TakeLog();
    C.SaveBookmark();
    EXPECT_EQ(C.TakeLog(), "bookmark");
    EXPECT_TRUE(C.IsBookmarkRow(1));
    C.ChangeFocusedRowIndex(2);
    C.GotoBookmark();
    EXPECT_EQ(C.GetFocusedRowIndex(), 1);
    C.TakeLog();
    C.DeleteRecord(1);
    EXPECT_FALSE(C.IsBookmarkAvailable());
    EXPECT_NE(C.TakeLog().find("bookmark"), std::string::npos);
    C.ChangeFocusedRowIndex(0);
    C.SaveBookmark();
    C.SetIncrementalFilter(0, "c");
    EXPECT_FALSE(C.IsBookmarkAvailable());
}

TEST(RowEngineSortTest, KeyedSortsOfSeveralColumnsAndGroupsAgreeWithTheFullComparison) {
    // Locale text, an integer and a second text column with Nulls and
    // ties, sorted and grouped in several ways, under both Null rules: the
    // keyed sort must give what the full comparison gives. The handler
    // below asks every pair as the controller itself would (text through
    // the locale, other values raw: Null before any value, Nulls equal).
    enum { cText, cInt, cCode };
    const char Letters[] = "aAbB-' \xC0\xE0\xE9\xDF\xE6";
    std::mt19937 Random(53);
    TTestDataController C;
    C.AddColumn(StringType());
    C.AddColumn(IntegerType());
    C.AddColumn(StringType());
    constexpr Integer N = 240;
    C.SetRecordCount(N);
    for (Integer R = 0; R < N; ++R) {
        std::string S;
        for (unsigned Length = Random() % 4; Length > 0; --Length)
            S.push_back(Letters[Random() % (sizeof Letters - 1)]);
        C.SetValue(R, cText, Random() % 9 == 0 ? Null() : Variant(AnsiString(S)));
        C.SetValue(R, cInt, Random() % 8 == 0 ? Null() : Variant(static_cast<int>(Random() % 5) - 2));
        C.SetValue(R, cCode, Random() % 7 == 0 ? Null() : Variant(AnsiString(1, "xyY"[Random() % 3])));
    }
    const auto FullComparison = [](TcxCustomDataController* D, Integer, Integer, Integer Item,
                                   const Variant& V1, const Variant& V2, int& Compare) {
        if (Item == cInt)
            Compare = VarIsNull(V1) || VarIsNull(V2) ? int(!VarIsNull(V1)) - int(!VarIsNull(V2))
                                                     : CompareVariants(V1, V2);
        else
            Compare = VarIsStr(V1) && VarIsStr(V2) ? D->CompareStringValues(V1, V2) : CompareVariants(V1, V2);
    };
    struct TCase {
        std::vector<std::pair<Integer, TcxDataSortOrder>> Sorted;
        std::vector<Integer> Grouped;
    };
    const TCase Cases[] = {
        {{{cText, soAscending}, {cInt, soDescending}}, {}},
        {{{cInt, soAscending}, {cText, soDescending}}, {}},
        {{{cCode, soDescending}, {cText, soAscending}, {cInt, soAscending}}, {}},
        {{{cText, soDescending}}, {cCode}},
        {{{cInt, soDescending}}, {cText}},
        {{{cText, soAscending}}, {cCode, cInt}},
    };
    const TNullCompareRule Equality = NullEqualityRule, Magnitude = NullMagnitudeRule;
    ScopeGuard Restore([&] {
        NullEqualityRule = Equality;
        NullMagnitudeRule = Magnitude;
    });
    // Each sort starts from record order: under strict rules Nulls never
    // compare equal, so what a sort gives depends on the order it starts from.
    const auto Sort = [&C](const TCase& Case, const TcxDataControllerOptions& O,
                           TcxDataControllerCompareEvent How) {
        C.OnCompare = nullptr;
        C.BeginUpdate();
        C.SetOptions(O + TcxDataControllerOptions{dcoGroupsAlwaysExpanded});
        C.ClearSorting(false);
        for (Integer F = 0; F < 3; ++F)
            C.ChangeGroupIndex(F, -1);
        C.EndUpdate();
        C.OnCompare = How;
        C.BeginUpdate();
        for (std::size_t G = 0; G < Case.Grouped.size(); ++G)
            C.ChangeGroupIndex(Case.Grouped[G], static_cast<Integer>(G));
        for (const auto& [F, Order] : Case.Sorted)
            C.ChangeSorting(F, Order);
        C.EndUpdate();
        const std::string Rows = C.Rows();
        C.OnCompare = nullptr;
        return Rows;
    };
    for (TNullCompareRule Rule : {ncrLoose, ncrStrict})
        for (const TcxDataControllerOptions& O : {TcxDataControllerOptions{dcoAnsiSort},
                                                  TcxDataControllerOptions{dcoAnsiSort, dcoCaseInsensitive}})
            for (std::size_t K = 0; K < std::size(Cases); ++K) {
                SCOPED_TRACE("rule " + std::to_string(Rule) + " options " + std::to_string(O.ToInt()) +
                             " case " + std::to_string(K));
                NullEqualityRule = NullMagnitudeRule = Rule;
                const std::string Fast = Sort(Cases[K], O, nullptr);
                EXPECT_EQ(Fast, Sort(Cases[K], O, FullComparison));
            }
}

TEST(RowEngineSortTest, KeyedSortsOfNumbersAndByteOrderTextAgreeWithTheFullComparison) {
    // Numeric columns of every key kind (floats with both zeros, integers
    // spanning more than 2^32) and texts sharing their first sixteen bytes,
    // with Nulls and ties, sorted on one to five columns: the keyed sort must
    // give what a handler asking every pair gives (Null first, numbers by
    // value, texts in byte order).
    enum { cInt, cWide, cSmall, cFloat, cBool, cText, cCount };
    const TcxValueTypeClass Types[cCount] = {IntegerType(),
                                             cxValueTypeClass<TcxLargeIntValueType>(),
                                             cxValueTypeClass<TcxSmallintValueType>(),
                                             cxValueTypeClass<TcxFloatValueType>(),
                                             cxValueTypeClass<TcxBooleanValueType>(),
                                             StringType()};
    std::mt19937 Random(67);
    TTestDataController C;
    for (TcxValueTypeClass T : Types)
        C.AddColumn(T);
    constexpr Integer N = 300;
    C.SetRecordCount(N);
    const std::string Shared = "0123456789abcdef";
    for (Integer R = 0; R < N; ++R)
        for (Integer F = 0; F < cCount; ++F) {
            if (Random() % 9 == 0) {
                C.SetValue(R, F, Null());
                continue;
            }
            const int Small = static_cast<int>(Random() % 7) - 3;
            switch (F) {
            case cInt:
                C.SetValue(R, F, Variant(Small * 700000000));
                break;
            case cWide:
                C.SetValue(R, F, Variant(static_cast<Int64>(Small) * 3000000000000LL));
                break;
            case cSmall:
                C.SetValue(R, F, Variant(Small * 10000));
                break;
            case cFloat:
                C.SetValue(R, F, Variant(Small == 0 && Random() % 2 ? -0.0 : Small / 4.0));
                break;
            case cBool:
                C.SetValue(R, F, Variant(Small > 0));
                break;
            default: {
                // Empty, short, or the shared sixteen bytes and a tail.
                const unsigned Kind = Random() % 6;
                std::string S = Kind == 0 ? "" : Kind == 1 ? Shared.substr(0, Random() % 16) : Shared;
                if (Kind > 2)
                    for (unsigned Tail = Random() % 3; Tail > 0; --Tail)
                        S.push_back("a\xE9\x01"[Random() % 3]);
                C.SetValue(R, F, Variant(AnsiString(S)));
            }
            }
        }
    const auto FullComparison = [](TcxCustomDataController*, Integer, Integer, Integer Item,
                                   const Variant& V1, const Variant& V2, int& Compare) {
        if (VarIsNull(V1) || VarIsNull(V2))
            Compare = int(!VarIsNull(V1)) - int(!VarIsNull(V2));
        else if (Item == cText)
            Compare = std::clamp(V1.AsString().compare(V2.AsString()), -1, 1);
        else
            Compare = CompareVariants(V1, V2);
    };
    const std::vector<std::pair<Integer, TcxDataSortOrder>> Cases[] = {
        {{cText, soAscending}},
        {{cText, soDescending}},
        {{cFloat, soAscending}},
        {{cWide, soDescending}},
        {{cFloat, soDescending}, {cInt, soAscending}},
        {{cBool, soAscending}, {cFloat, soDescending}},
        {{cSmall, soAscending}, {cWide, soDescending}, {cFloat, soAscending}},
        {{cBool, soDescending}, {cSmall, soDescending}, {cInt, soAscending}, {cWide, soAscending}},
        {{cBool, soAscending},
         {cSmall, soAscending},
         {cInt, soDescending},
         {cWide, soAscending},
         {cFloat, soAscending}},
        {{cInt, soAscending}, {cText, soDescending}},
    };
    const auto Sort = [&C](const std::vector<std::pair<Integer, TcxDataSortOrder>>& Fields,
                           TcxDataControllerCompareEvent How) {
        C.OnCompare = How;
        C.BeginUpdate();
        C.ClearSorting(false);
        for (const auto& [F, Order] : Fields)
            C.ChangeSorting(F, Order);
        C.EndUpdate();
        const std::string Rows = C.Rows();
        C.OnCompare = nullptr;
        return Rows;
    };
    for (std::size_t K = 0; K < std::size(Cases); ++K) {
        SCOPED_TRACE("case " + std::to_string(K));
        const std::string Fast = Sort(Cases[K], nullptr);
        EXPECT_EQ(Fast, Sort(Cases[K], FullComparison));
    }
}

TEST(RowEngineSortTest, LocaleKeysAreMadeAgainForEverySort) {
    // Keys made from the stored texts belong to one sort: a changed text, a
    // text written where there was none and the case option all count next time.
    TTestDataController C;
    Fill(C, {"b", "A", "n", "a"});
    C.SetOptions({dcoAnsiSort});
    C.ChangeSorting(0, soAscending);
    EXPECT_EQ(C.Rows(), "2,3,1,0");
    C.SetValue(0, 0, Variant("\xC0"));
    C.SetValue(2, 0, Variant("c"));
    C.Refresh();
    EXPECT_EQ(C.Rows(), "3,1,0,2");
    C.SetOptions({dcoAnsiSort, dcoCaseInsensitive});
    C.SetValue(3, 0, Variant("A"));
    C.Refresh();
    EXPECT_EQ(C.Rows(), "1,3,0,2");
}

// Rows selected in ascending order skip the search for their place; any
// order ends with the same selection as a plain set of rows.
TEST(RowEngineSelectionTest, SelectionInAnyOrderMatchesASetOfRows) {
    std::mt19937 Random(11);
    for (int Round = 0; Round < 20; ++Round) {
        TcxDataSelection S(nullptr);
        std::set<Integer> Model;
        for (int K = 0; K < 200; ++K) {
            // Runs upward (the fast path) mixed with random rows and removals.
            const Integer Row =
                Random() % 3 == 0
                    ? static_cast<Integer>(Random() % 300)
                    : (Model.empty() ? 0 : *Model.rbegin() + static_cast<Integer>(Random() % 3));
            Integer Index;
            const bool Found = S.FindByRowIndex(Row, Index);
            ASSERT_EQ(Found, Model.count(Row) == 1);
            ASSERT_EQ(Index, static_cast<Integer>(std::distance(Model.begin(), Model.lower_bound(Row))));
            if (Found && Random() % 4 == 0) {
                S.Delete(Index);
                Model.erase(Row);
            } else if (!Found) {
                S.Add(Index, Row, 0, Row);
                Model.insert(Row);
            }
        }
        std::vector<Integer> Rows;
        for (Integer I = 0; I < S.GetCount(); ++I)
            Rows.push_back(S.GetItem(I).RowIndex);
        EXPECT_EQ(Rows, std::vector<Integer>(Model.begin(), Model.end()));
    }
}

// Begin and end come in pairs: an end without its begin would leave the
// count below zero and the next begin unlocking nothing.
TEST(RowEngineDeathTest, AnEndWithoutItsBeginStopsTheCheckedBuild) {
#if defined(KELDRO_CHECKED)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct TCase {
        const char* What;
        std::function<void(TTestDataController&)> End;
        const char* Message;
    };
    const TCase Cases[] = {
        {"update", [](TTestDataController& C) { C.EndUpdate(); }, "invariant failed: FLockCount > 0"},
        {"locate", [](TTestDataController& C) { C.EndLocate(); }, "invariant failed: FLocateCount > 0"},
        {"external lock", [](TTestDataController& C) { C.EndExternalLock(); },
         "invariant failed: FExternalLockCount > 0"},
        {"provider's notification", [](TTestDataController& C) { C.GetProvider()->UnlockNotify(); },
         "invariant failed: FLockCount > 0"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.What);
        TTestDataController C;
        Fill(C, {"2", "1"}, IntegerType());
        C.BeginUpdate();
        C.EndUpdate();
        C.BeginLocate();
        C.EndLocate();
        EXPECT_EQ(C.Rows(), "0,1");
        EXPECT_DEATH(Case.End(C), Case.Message);
    }
#else
    GTEST_SKIP() << "invariant checks are off in this build";
#endif
}
