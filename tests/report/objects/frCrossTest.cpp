/*
 * Checks the cross-tab engine on small in-memory tables, from sorted row and column keys to summed
 * cells, subtotals, grand totals and header cells. A test describes fields and records, a helper
 * builds the engine over them, and the results are read back by index or by key text. Field lists
 * are strings of names ended by semicolons, where a plus sign after a name asks for a total and
 * may carry a function name. The captions have to be set before the engine builds. One group of
 * tests recomputes the totals straight from generated records, so expected and actual values come
 * from separate code.
 */
#include "report/objects/frCross.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A data set of the named fields (string fields are 20 wide) and the engine
// built over it.
struct TCrossCase {
    // The fields must be given in the order in which the records list their values, because a row
    // carries no names.
    explicit TCrossCase(const std::vector<std::pair<AnsiString, TFieldType>>& Fields,
                        const std::vector<std::vector<Variant>>& Records) {
        for (auto& F : Fields)
            Table.GetFieldDefs()->Add(F.first, F.second, F.second == ftString ? 20 : 0);
        for (auto& R : Records)
            Table.AddRow(R);
    }
    // Takes rows, columns, cells, while the engine's constructor wants cells, columns, rows. All
    // three are strings, so a swap would still compile. The returned reference lives until the
    // next Build or the end of the case.
    TfrCross& Build(const AnsiString& Rows, const AnsiString& Cols, const AnsiString& Cells) {
        Cross = std::make_unique<TfrCross>(&Table, Cells, Cols, Rows);
        // The captions differ from one another so that a test can tell from a header's text which
        // caption the engine put there.
        Cross->ColumnFieldsCaption = "Fields";
        Cross->RowTotalCaption = "RTotal";
        Cross->ColumnTotalCaption = "CTotal";
        Cross->GrandRowTotalCaption = "RGrand";
        Cross->GrandColumnTotalCaption = "CGrand";
        Cross->Build();
        return *Cross;
    }
    TArrayDataSet Table{nullptr};
    // Declared after Table so that it is destroyed first: the engine was given a pointer to the
    // table.
    std::unique_ptr<TfrCross> Cross;
};

// Key text of a number, made by the engine's own routine, so expectations need not spell out its
// padding. Num(3) is 24 spaces followed by "3.000000".
AnsiString Num(double V) {
    return TfrCrossKey::MakePart(Variant(V)).Text;
}

// Positions of the data and total keys by their text.
Integer RowOf(const TfrCross& C, const AnsiString& Text) {
    for (Integer I = 0; I < C.RowCount(); ++I)
        if (C.RowKeyText(I) == Text) return I;
    // No key has this index, so a caller can tell a missing text from the first row.
    return -1;
}

Integer ColOf(const TfrCross& C, const AnsiString& Text) {
    for (Integer I = 0; I < C.ColumnCount(); ++I)
        if (C.ColumnKeyText(I) == Text) return I;
    return -1;
}

// "N" stands for Null in the expectation tables.
const double N = NAN;

// Compares one cell with an expected number, where NaN means that the cell must be Null. Where
// goes into the failure message to name the cell.
void ExpectValue(const Variant& Got, double Want, const std::string& Where) {
    // NaN is unequal even to itself, so a plain comparison with N would never hold.
    if (std::isnan(Want)) {
        EXPECT_TRUE(VarIsNull(Got)) << Where << " holds " << VarToStr(Got).c_str();
        return;
    }
    // A failed ASSERT leaves only this helper, which keeps a Null from being read as a number
    // below; the calling test goes on with its next cell.
    ASSERT_FALSE(VarIsNull(Got)) << Where;
    EXPECT_NEAR(Got.AsDouble(), Want, 1e-9) << Where;
}

std::vector<std::pair<AnsiString, TFieldType>> SalesFields() {
    return {{"REGION", ftString}, {"CITY", ftString}, {"YEAR", ftInteger}, {"AMOUNT", ftFloat}};
}

TEST(frCrossTest, SumsWithSubtotalsAndGrandTotals) {
    // The last record repeats the keys of the first, so one data cell has to add up two records:
    // 10 + 1.5 = 11.5.
    TCrossCase Case(SalesFields(), {{"N", "A", 2020, 10.0},
                                    {"N", "A", 2021, 5.0},
                                    {"N", "B", 2020, 7.0},
                                    {"S", "C", 2021, 3.0},
                                    {"N", "A", 2020, 1.5}});
    TfrCross& C = Case.Build("REGION+;CITY;", "YEAR;", "AMOUNT+;");
    // The grand total column is keyed by the last data column's text with a plus sign added, hence
    // 2021 and not a name of its own.
    const AnsiString Y0 = Num(2020), Y1 = Num(2021), YG = Num(2021) + "+";
    // Row keys in order: two header rows (one column level), data and totals.
    std::vector<AnsiString> Rows;
    for (Integer I = 0; I < C.RowCount(); ++I)
        Rows.push_back(C.RowKeyText(I));
    // The first header key is a single zero byte and needs the length constructor, since a plain
    // "\0" literal would give an empty string. The grand total borrows the last group's text, with
    // "++" where a subtotal has "+".
    EXPECT_EQ(Rows, (std::vector<AnsiString>{AnsiString(1, '\0'), "\x01", "N;A", "N;B", "N+;+", "S;C", "S+;+",
                                             "S+;++"}));
    // A data cell without records is Null (N;B in 2021), but a summed total over no values is 0
    // (S+;+ in 2020). The totals add up in both directions: N gives 18.5 + 5 = 23.5, and S adds 3
    // for the grand 26.5.
    struct {
        AnsiString Row, Col;
        double Want;
    } Cases[] = {
        {"N;A", Y0, 11.5},  {"N;A", Y1, 5},      {"N;A", YG, 16.5},  {"N;B", Y0, 7},
        {"N;B", Y1, N},     {"N;B", YG, 7},      {"N+;+", Y0, 18.5}, {"N+;+", Y1, 5},
        {"N+;+", YG, 23.5}, {"S;C", Y0, N},      {"S;C", YG, 3},     {"S+;+", Y0, 0},
        {"S+;+", Y1, 3},    {"S+;++", Y0, 18.5}, {"S+;++", Y1, 8},   {"S+;++", YG, 26.5},
    };
    for (auto& K : Cases)
        ExpectValue(C.GetCellByIndex(RowOf(C, K.Row), ColOf(C, K.Col), 0), K.Want,
                    K.Row + " x " + Trim(K.Col));
    EXPECT_TRUE(C.IsTotalRow(RowOf(C, "N+;+")));
    EXPECT_FALSE(C.IsTotalRow(RowOf(C, "N;B")));
    EXPECT_EQ(C.ColumnLevelCount, 1);
    EXPECT_EQ(C.RowHeaderCount, 2);
    // The text API reaches the same cells.
    EXPECT_EQ(C.GetCell("N+;+", YG, 0).AsDouble(), 23.5);
    // The only cell field has index 0. An index past it, like an unknown key text on the next
    // line, reads as Null and raises nothing.
    EXPECT_TRUE(VarIsNull(C.GetCell("N+;+", YG, 1)));
    EXPECT_TRUE(VarIsNull(C.GetCell("nowhere", YG, 0)));
}

TEST(frCrossTest, CountMinMaxAverageSkipNulls) {
    TCrossCase Case({{"G", ftString}, {"K", ftInteger}, {"C", ftString}, {"V", ftFloat}},
                    {{"a", 1, "x", 10.0},
                     {"a", 1, "y", 20.0},
                     {"a", 2, "x", Null()},
                     {"a", 2, "y", 4.0},
                     {"b", 3, "x", Null()},
                     {"b", 3, "y", 6.0}});
    // The function names are in mixed case on purpose: "MIN" must work like "max". The order of
    // this list fixes the cell indexes 0 to 3 read below.
    TfrCross& C = Case.Build("G+;K;", "C;", "V+count;V+MIN;V+max;V+avg;");
    const AnsiString G = "y+";
    // Where the records hold only Null, the count is 0 and the other three are Null. For a+;+ by
    // the grand column the cells are 10, 20 and 4, so the average is 34 / 3; averaging the column
    // subtotals 10 and 12 would give 11 instead.
    struct {
        AnsiString Row, Col;
        double Count, Min, Max, Avg;
    } Cases[] = {
        {"a;" + Num(1), "x", 1, 10, 10, 10},
        {"a;" + Num(2), "x", 0, N, N, N},
        {"a;" + Num(1), G, 2, 10, 20, 15},
        {"a+;+", "x", 1, 10, 10, 10},
        {"a+;+", "y", 2, 4, 20, 12},
        // Where totals cross, the average is that of the block's data cells.
        {"a+;+", G, 3, 4, 20, 34.0 / 3},
        {"b+;+", "x", 0, N, N, N},
        {"b+;+", G, 1, 6, 6, 6},
        {"b+;++", "x", 1, 10, 10, 10},
        {"b+;++", "y", 3, 4, 20, 10},
        {"b+;++", G, 4, 4, 20, 10},
    };
    for (auto& K : Cases) {
        Integer R = RowOf(C, K.Row), Col = ColOf(C, K.Col);
        // Stops at a key text that was not found, so that a row expecting Null cannot pass merely
        // because its key does not exist.
        ASSERT_GE(R, 0) << K.Row;
        ASSERT_GE(Col, 0) << K.Col;
        const std::string W = K.Row + " x " + K.Col;
        ExpectValue(C.GetCellByIndex(R, Col, 0), K.Count, W + " count");
        ExpectValue(C.GetCellByIndex(R, Col, 1), K.Min, W + " min");
        ExpectValue(C.GetCellByIndex(R, Col, 2), K.Max, W + " max");
        ExpectValue(C.GetCellByIndex(R, Col, 3), K.Avg, W + " avg");
    }
}

// Every cell of the engine against a direct computation over the records:
// data cells hold the sums and counts of their records, totals those of the
// data cells of their block (average, minimum and maximum over the cells).
void CheckTotalsAgainstRecords(const std::vector<std::vector<Variant>>& Records, const char* Rows,
                               const char* Cols) {
    SCOPED_TRACE(std::string(Rows) + " by " + Cols);
    // The column order matters: the lambdas below read the row key from values 0 and 1, the column
    // key from 2 and 3, and the number from 4.
    TCrossCase Case({{"A", ftString}, {"B", ftInteger}, {"X", ftString}, {"Y", ftInteger}, {"V", ftInteger}},
                    Records);
    // Cell indexes used below: 0 sum, 1 average, 2 minimum, 3 maximum, 4 count.
    TfrCross& C = Case.Build(Rows, Cols, "V+;V+avg;V+min;V+max;V+count;");
    // The records a key stands for: all parts of a data key, the parts up to
    // its level for a total, every record for the grand total.
    auto Matches = [](const TfrCrossKey& K, const Variant& First, const Variant& Second) {
        // Must come first: a grand key carries the parts of the last group, so comparing its parts
        // would match that group alone.
        if (K.IsGrand()) return true;
        if (K.Parts.empty()) return false;
        // Uses the engine's own comparison of parts, so a record belongs to a key under the same
        // notion of equality by which the engine merges keys.
        auto Same = [](const TfrCrossKeyPart& P, const Variant& V) {
            return frCompareCrossParts(P, TfrCrossKey::MakePart(V)) == 0;
        };
        if (!Same(K.Parts[0], First)) return false;
        // With two levels a subtotal stands for one value of the outer field, so its second part
        // is not compared. A data key needs both parts to agree.
        return K.IsTotal() || (K.Parts.size() > 1 && Same(K.Parts[1], Second));
    };
    // Data cells: the sum and the non-Null count of their records.
    struct TData {
        // Two separate flags, because a cell whose records are all Null has a Null sum but a count
        // of 0, whereas a cell without records is Null in both.
        bool Any = false, Records = false;
        double Sum = 0;
        Integer Count = 0;
    };
    auto DataCell = [&](const TfrCrossKey& Row, const TfrCrossKey& Col) {
        TData D;
        for (auto& R : Records)
            if (Matches(Row, R[0], R[1]) && Matches(Col, R[2], R[3])) {
                D.Records = true;
                if (!VarIsNull(R[4])) {
                    D.Any = true;
                    D.Sum += R[4].AsDouble();
                    ++D.Count;
                }
            }
        return D;
    };
    Integer Checked = 0;
    for (Integer J = 0; J < C.RowCount(); ++J) {
        const TfrCrossKey& RK = C.RowKey(J);
        if (RK.Kind == TfrCrossKeyKind::Header) continue;
        for (Integer K = 0; K < C.ColumnCount(); ++K) {
            const TfrCrossKey& CK = C.ColumnKey(K);
            if (CK.Kind == TfrCrossKeyKind::Header) continue;
            const std::string Where = C.RowKeyText(J) + " x " + Trim(C.ColumnKeyText(K));
            bool Total = RK.Kind != TfrCrossKeyKind::Data || CK.Kind != TfrCrossKeyKind::Data;
            if (!Total) {
                TData D = DataCell(RK, CK);
                // For data cells only the sum and the count are compared here; average, minimum
                // and maximum are checked on the totals.
                ExpectValue(C.GetCellByIndex(J, K, 0), D.Any ? D.Sum : N, Where + " sum");
                ExpectValue(C.GetCellByIndex(J, K, 4), D.Records ? D.Count : N, Where + " count");
                continue;
            }
            // A total over the block's data cells.
            double Sum = 0, Min = N, Max = N, CellSum = 0;
            Integer Count = 0, Cells = 0;
            for (Integer R = 0; R < C.RowCount(); ++R) {
                if (C.RowKey(R).Kind != TfrCrossKeyKind::Data) continue;
                for (Integer Q = 0; Q < C.ColumnCount(); ++Q) {
                    if (C.ColumnKey(Q).Kind != TfrCrossKeyKind::Data) continue;
                    TData D = DataCell(C.RowKey(R), C.ColumnKey(Q));
                    // A cell with no value must not enter the average's divisor or the minimum and
                    // maximum.
                    if (!D.Any) continue;
                    bool In = true;
                    // In is overwritten by each record of the cell. That is enough, because
                    // records of one data cell have equal key parts and so give the same answer.
                    for (auto& Rec : Records)
                        if (Matches(C.RowKey(R), Rec[0], Rec[1]) && Matches(C.ColumnKey(Q), Rec[2], Rec[3]))
                            In = Matches(RK, Rec[0], Rec[1]) && Matches(CK, Rec[2], Rec[3]);
                    if (!In) continue;
                    Sum += D.Sum;
                    Count += D.Count;
                    // The minimum is taken over the sums of the data cells, not over single
                    // records: values 2 and 3 in one cell count as 5. NaN marks that no cell has
                    // been seen yet, so the first sum replaces it.
                    Min = std::isnan(Min) ? D.Sum : std::min(Min, D.Sum);
                    Max = std::isnan(Max) ? D.Sum : std::max(Max, D.Sum);
                    CellSum += D.Sum;
                    ++Cells;
                }
            }
            ExpectValue(C.GetCellByIndex(J, K, 0), Sum, Where + " sum");
            ExpectValue(C.GetCellByIndex(J, K, 1), Cells ? CellSum / Cells : N, Where + " avg");
            ExpectValue(C.GetCellByIndex(J, K, 2), Min, Where + " min");
            ExpectValue(C.GetCellByIndex(J, K, 3), Max, Where + " max");
            ExpectValue(C.GetCellByIndex(J, K, 4), Count, Where + " count");
            ++Checked;
        }
    }
    // Guards against an empty check: if the engine built few or no total cells, the loops above
    // would pass without comparing much.
    EXPECT_GT(Checked, 20);
}

// Generated records over two row and two column levels, with and without
// subtotals.
TEST(frCrossTest, TotalsAgreeWithADirectComputation) {
    std::vector<std::vector<Variant>> Records;
    // A fixed seed gives the same records on each run, so a failure can be repeated.
    unsigned Seed = 12345;
    auto Next = [&](unsigned N) {
        // Unsigned arithmetic wraps around by definition, which the generator relies on. The
        // result is taken from the upper bits, as the low bits of such a generator repeat after
        // short periods.
        Seed = Seed * 1103515245u + 12345u;
        return (Seed >> 16) % N;
    };
    const char* As[] = {"p", "q", "r"};
    const char* Xs[] = {"u", "v"};
    // There are 3 x 3 x 2 x 3 = 54 key combinations for 60 records, so some data cells must
    // collect more than one record.
    for (int I = 0; I < 60; ++I) {
        unsigned V = Next(10);
        // A draw of 0 becomes Null and 1 to 9 become -3 to 5, so a true zero (draw 4) occurs as
        // well as Null. The inner row key runs from -1 to 1 and so covers negative numbers.
        Records.push_back({As[Next(3)], Integer(Next(3)) - 1, Xs[Next(2)], Integer(Next(3)),
                           V == 0 ? Null() : Variant(Integer(V) - 4)});
    }
    // Subtotals on both sides, then on columns only, then on rows only.
    for (auto [Rows, Cols] : {std::pair{"A+;B;", "X+;Y;"}, {"A;B;", "X+;Y;"}, {"A+;B;", "X;Y;"}})
        CheckTotalsAgainstRecords(Records, Rows, Cols);
}

// A Null key value is the number 0; dates key by their day numbers and come
// back as dates in the headers; a function the engine does not know totals
// nothing.
TEST(frCrossTest, NullAndDateKeysAndUnknownFunctions) {
    // The later day comes first in the records, so the row order checked below has to come from
    // sorting.
    TCrossCase Case({{"D", ftDateTime}, {"N", ftFloat}, {"V", ftInteger}},
                    {{Variant::MakeDate(40001), 2.5, 1},
                     {Variant::MakeDate(40000), Null(), 2},
                     {Variant::MakeDate(40000), 0.0, 4}});
    TfrCross& C = Case.Build("D;", "N;", "V+;V+median;");
    ASSERT_EQ(C.RowCount(), 5); // two header rows, two days, grand total
    EXPECT_EQ(C.RowKeyText(2), Num(40000));
    EXPECT_EQ(C.RowKeyText(3), Num(40001));
    // Null and 0 are one column.
    ASSERT_EQ(C.ColumnCount(), 4); // header column, 0, 2.5, grand total
    EXPECT_EQ(C.ColumnKeyText(1), Num(0));
    EXPECT_EQ(C.ColumnKeyText(1).size(), 32u);
    // The records with Null and with 0.0 fall into the same cell: 2 + 4 = 6.
    ExpectValue(C.GetCellByIndex(2, 1, 0), 6, "day 40000 x 0");
    // Column 0 holds the row headers, which give back the field's value with its type and not the
    // key text.
    Variant Day = C.GetCellByIndex(2, 0, 0);
    EXPECT_EQ(VarType(Day), varDate);
    EXPECT_EQ(Day.AsDouble(), 40000);
    EXPECT_EQ(VarToStr(C.GetCellByIndex(1, 2, 0)), FloatToStr(2.5));
    EXPECT_EQ(VarToStr(C.GetCellByIndex(1, 1, 0)), "0");
    ExpectValue(C.GetCellByIndex(4, 3, 0), 7, "grand sum");
    ExpectValue(C.GetCellByIndex(4, 3, 1), 0, "grand of an unknown function");
    // The unknown function affects totals alone: the data cell still holds the sum 2 + 4, while
    // the grand total above is 0.
    ExpectValue(C.GetCellByIndex(2, 1, 1), 6, "data cell of an unknown function");
}

TEST(frCrossTest, EmptyDataSetBuildsNothing) {
    TCrossCase Case(SalesFields(), {});
    TfrCross& C = Case.Build("REGION+;CITY;", "YEAR;", "AMOUNT+;");
    // Without records not even the header rows and columns appear, and the level count stays 0
    // although a column field was named.
    EXPECT_EQ(C.ColumnCount(), 0);
    EXPECT_EQ(C.RowCount(), 0);
    EXPECT_EQ(C.ColumnLevelCount, 0);
}

TEST(frCrossTest, TwoLevelColumnHeaderFrameCodes) {
    TCrossCase Case({{"R", ftString}, {"Y", ftInteger}, {"Q", ftInteger}, {"V", ftInteger}},
                    {{"r1", 2020, 1, 1}, {"r1", 2020, 2, 2}, {"r1", 2021, 1, 3}});
    TfrCross& C = Case.Build("R;", "Y+;Q;", "V+;");
    ASSERT_EQ(C.ColumnLevelCount, 2);
    ASSERT_EQ(C.RowHeaderCount, 1);
    const AnsiString A = Num(2020), B = Num(2021);
    std::vector<AnsiString> Cols;
    for (Integer I = 0; I < C.ColumnCount(); ++I)
        Cols.push_back(C.ColumnKeyText(I));
    EXPECT_EQ(Cols, (std::vector<AnsiString>{AnsiString(1, '\0'), A + ";" + Num(1), A + ";" + Num(2),
                                             A + "+;+", B + ";" + Num(1), B + "+;+", B + "+;++"}));
    // Kinds of header rows 0 (title), 1 (Y) and 2 (Q) per column; the values.
    struct {
        Integer Col;
        Integer Kind[3];
        const char* Text[3];
    } Cases[] = {
        {0, {0, 0, 0}, {"", nullptr, nullptr}},        {1, {14, 13, 15}, {"Fields", "2020", "1"}},
        {2, {10, 8, 15}, {nullptr, nullptr, "2"}},     {3, {10, 13, 7}, {nullptr, "CTotal", nullptr}},
        {4, {10, 13, 15}, {nullptr, "2021", "1"}},     {5, {10, 13, 7}, {nullptr, "CTotal", nullptr}},
        {6, {9, 13, 7}, {nullptr, "CGrand", nullptr}},
    };
    for (auto& K : Cases)
        for (Integer R = 0; R < 3; ++R) {
            Variant Kind = C.GetCellByIndex(R, K.Col, -1);
            // A Null code is turned into -1, which none of the expected codes equals, so a header
            // cell without a code fails here.
            EXPECT_EQ(VarIsNull(Kind) ? -1 : Kind.AsInteger(), K.Kind[R]) << "row " << R << " col " << K.Col;
            Variant V = C.GetCellByIndex(R, K.Col, 0);
            if (K.Text[R]) {
                EXPECT_EQ(VarToStr(V), K.Text[R]) << "row " << R << " col " << K.Col;
            } else {
                EXPECT_TRUE(VarIsNull(V)) << "row " << R << " col " << K.Col << ": " << VarToStr(V).c_str();
            }
        }
    // Row headers: the data row shows its value, the grand row its caption.
    Integer Data = RowOf(C, "r1"), Grand = RowOf(C, "r1+");
    EXPECT_EQ(VarToStr(C.GetCellByIndex(Data, 0, 0)), "r1");
    EXPECT_EQ(C.GetCellByIndex(Data, 0, -1).AsInteger(), 12 | 2);
    EXPECT_EQ(VarToStr(C.GetCellByIndex(Grand, 0, 0)), "RGrand");
    EXPECT_EQ(C.GetCellByIndex(Grand, 0, -1).AsInteger(), 14);
    EXPECT_EQ(C.GetCellByIndex(Grand, 1, -1).AsInteger(), 15);
    // Data cells keep a Null kind.
    EXPECT_TRUE(VarIsNull(C.GetCellByIndex(Data, 1, -1)));
}

TEST(frCrossTest, KeysDifferingOnlyInCaseMerge) {
    TCrossCase Case({{"NAME", ftString}, {"C", ftString}, {"V", ftInteger}},
                    {{"abc", "x", 1}, {"ABC", "X", 2}, {"Abd", "x", 4}});
    TfrCross& C = Case.Build("NAME;", "C;", "V+;");
    // RowOf compares texts exactly, so finding "abc" shows that the merged row keeps the spelling
    // met first and not that of "ABC".
    EXPECT_EQ(RowOf(C, "abc"), 2);
    EXPECT_EQ(RowOf(C, "Abd"), 3);
    EXPECT_EQ(C.RowCount(), 5); // two header rows, two data rows, grand total
    EXPECT_EQ(C.ColumnCount(), 3);
    // The columns "x" and "X" merge too, so the cell holds 1 + 2 = 3.
    EXPECT_EQ(C.GetCellByIndex(2, ColOf(C, "x"), 0).AsInteger(), 3);
}

// Parts that differ only in case are one group: one subtotal holds both rows,
// the data cells keep their own values and the second row continues the
// first one's header.
TEST(frCrossTest, OuterPartsDifferingOnlyInCaseAreOneGroup) {
    TCrossCase Case({{"R", ftString}, {"S", ftString}, {"C", ftString}, {"V", ftInteger}},
                    {{"A", "x", "c", 1}, {"a", "y", "c", 2}, {"B", "x", "c", 4}});
    TfrCross& C = Case.Build("R+;S;", "C;", "V+;");
    std::vector<AnsiString> Rows;
    // Starts after the two header rows. Upper-casing leaves open which spelling a key shows, since
    // only the grouping and the order matter here.
    for (Integer I = 2; I < C.RowCount(); ++I)
        Rows.push_back(UpperCase(C.RowKeyText(I)));
    EXPECT_EQ(Rows, (std::vector<AnsiString>{"A;X", "A;Y", "A+;+", "B;X", "B+;+", "B+;++"}));
    ExpectValue(C.GetCell("A;x", "c", 0), 1, "A;x");
    ExpectValue(C.GetCell("a;y", "c", 0), 2, "a;y");
    ExpectValue(C.GetCell("A+;+", "c", 0), 3, "subtotal of A");
    ExpectValue(C.GetCell("A+;+", "c+", 0), 3, "subtotal of A, grand column");
    ExpectValue(C.GetCell("B+;++", "c", 0), 7, "grand");
    Integer Second = RowOf(C, "a;y");
    // The second row belongs to the same group as "A;x", so its outer header has a continuation
    // code and no text, while its inner header still shows "y".
    EXPECT_EQ(C.GetCellByIndex(Second, 0, -1).AsInteger(), 4);
    EXPECT_TRUE(VarToStr(C.GetCellByIndex(Second, 0, 0)).empty());
    EXPECT_EQ(VarToStr(C.GetCellByIndex(Second, 1, 0)), "y");
}

TEST(frCrossTest, MissingFieldRaisesNotFound) {
    // The unknown name is tried both after a valid field and alone.
    for (const char* Rows : {"REGION;NOPE;", "NOPE;"}) {
        TCrossCase Case(SalesFields(), {{"N", "A", 2020, 1.0}});
        try {
            Case.Build(Rows, "YEAR;", "AMOUNT+;");
            // Reached only when Build returns normally; otherwise the test would pass without any
            // exception.
            ADD_FAILURE() << "no exception for " << Rows;
        } catch (const Exception& E) {
            EXPECT_NE(E.GetMessage().find("Field 'NOPE' not found"), AnsiString::npos)
                << E.GetMessage().c_str();
        }
    }
}

TEST(frCrossTest, NumericPartsOrderByValueAndKeepTheirText) {
    // The padded texts alone would sort -5 before -20, because a space comes before a minus sign.
    // The expected order therefore needs a comparison by value.
    TCrossCase Case({{"N", ftFloat}, {"C", ftString}, {"V", ftInteger}},
                    {{100.0, "x", 1}, {-5.0, "x", 1}, {1e40, "x", 1}, {3.0, "x", 1}, {-20.0, "x", 1}});
    TfrCross& C = Case.Build("N;", "C;", "V+;");
    std::vector<AnsiString> Rows;
    // Leaves out the two header rows and the grand total at the end.
    for (Integer I = 2; I < C.RowCount() - 1; ++I)
        Rows.push_back(C.RowKeyText(I));
    EXPECT_EQ(Rows, (std::vector<AnsiString>{Num(-20), Num(-5), Num(3), Num(100), Num(1e40)}));
    EXPECT_EQ(Num(3), AnsiString(24, ' ') + "3.000000");
    EXPECT_EQ(VarToStr(C.GetCellByIndex(2, 0, 0)), "-20");
}

TEST(frCrossTest, SeparatorsInValuesAddNoLevelAndNoTotal) {
    // The values contain the very characters that key texts use to separate levels and mark
    // totals, so the engine must tell keys apart by their parts and kind.
    TCrossCase Case({{"S", ftString}, {"T", ftString}, {"C", ftString}, {"V", ftInteger}},
                    {{"a;b", "t", "x", 1}, {"c+", "t", "x", 2}, {"c+", "u", "x;+", 4}});
    TfrCross& C = Case.Build("S+;T;", "C;", "V+;");
    Integer Totals = 0;
    for (Integer I = 0; I < C.RowCount(); ++I)
        Totals += C.RowKey(I).IsTotal();
    // One subtotal for "a;b" and one for "c+". The grand total row is not counted by IsTotal,
    // which is true for subtotals only.
    EXPECT_EQ(Totals, 2);
    EXPECT_EQ(C.RowKey(2).Parts.size(), 2u);
    EXPECT_EQ(C.RowKey(2).Parts[0].Text, "a;b");
    EXPECT_EQ(C.ColumnCount(), 5); // two header columns, "x", "x;+", grand
    ASSERT_EQ(ColOf(C, "x;+"), 3);
    EXPECT_FALSE(C.IsTotalColumn(3));
    // The total of group "c+" holds both its rows.
    Integer Seen = 0;
    // Searches by kind and part: the part keeps the field's own value "c+", whereas a joined key
    // text could not tell that plus sign from a total's.
    for (Integer I = 0; I < C.RowCount(); ++I)
        if (C.RowKey(I).IsTotal() && C.RowKey(I).Parts[0].Text == "c+") {
            ++Seen;
            EXPECT_EQ(C.GetCellByIndex(I, C.ColumnCount() - 1, 0).AsInteger(), 6);
        }
    EXPECT_EQ(Seen, 1);
}

TEST(frCrossTest, InnerSubtotalUnderOuterLevelWithoutTotalHoldsItsWholeGroup) {
    TCrossCase Case(
        {{"A", ftString}, {"B", ftString}, {"K", ftInteger}, {"C", ftString}, {"V", ftInteger}},
        {{"x", "p", 1, "c", 1}, {"x", "p", 2, "c", 2}, {"y", "p", 1, "c", 4}, {"y", "p", 2, "c", 8}});
    // The inner value "p" is the same under "x" and "y", so a change of the outer value alone must
    // close the subtotal. Otherwise both groups would run together to 15 instead of 3 and 12.
    TfrCross& C = Case.Build("A;B+;K;", "C;", "V+;");
    ExpectValue(C.GetCell("x;p+;+", "c", 0), 3, "x;p");
    ExpectValue(C.GetCell("y;p+;+", "c", 0), 12, "y;p");
    ExpectValue(C.GetCell("y;p+;++", "c", 0), 15, "grand");
}

TEST(frCrossTest, NullValuesLeaveSumsAndUntotalledFieldsStayNull) {
    TCrossCase Case({{"R", ftString}, {"K", ftString}, {"C", ftString}, {"V", ftInteger}, {"W", ftInteger}},
                    {{"r", "k", "c", 5, 1}, {"r", "k", "c", Null(), 2}, {"s", "k", "c", 1, 3}});
    // W has no plus sign: its data cells still add up records (1 + 2 = 3), but its totals stay
    // Null and not 0.
    TfrCross& C = Case.Build("R+;K;", "C;", "V+;W;");
    ExpectValue(C.GetCell("r;k", "c", 0), 5, "sum over a Null");
    ExpectValue(C.GetCell("r;k", "c", 1), 3, "untotalled data cell");
    for (const char* Row : {"r;k", "r+;+", "s+;+"})
        for (const char* Col : {"c+"})
            ExpectValue(C.GetCell(Row, Col, 1), N, std::string(Row) + " x " + Col);
    ExpectValue(C.GetCell("r+;+", "c", 1), N, "row total of an untotalled field");
}

TEST(frCrossTest, NoCellFieldsBuildsKeysOnly) {
    TCrossCase Case(SalesFields(), {{"N", "A", 2020, 1.0}, {"S", "B", 2021, 2.0}});
    TfrCross& C = Case.Build("REGION+;CITY;", "YEAR;", "");
    EXPECT_EQ(C.GetCellItemsCount(), 0);
    EXPECT_EQ(C.ColumnCount(), 5); // two header columns, two years, grand
    // The keys exist, yet there is no cell item to read, so index 0 gives Null.
    EXPECT_TRUE(VarIsNull(C.GetCellByIndex(3, 3, 0)));
}

TEST(frCrossTest, ArrayCellsAndKeys) {
    TfrArray A(2);
    // The keys arrive as "b" then "a", and the checks below expect them sorted, so the indexes do
    // not follow the order of insertion.
    A.SetCell("b", "x", 1, 7);
    A.SetCell("a", "y", -1, 3);
    A.SetCell("a", "x", 5, 9); // outside the cell: the keys only
    EXPECT_EQ(A.RowKeyText(0), "a");
    EXPECT_EQ(A.ColumnKeyText(1), "y");
    EXPECT_EQ(A.ColumnOrdinal(0), 0);
    EXPECT_EQ(A.ColumnOrdinal(1), 1);
    EXPECT_EQ(A.GetCell("b", "x", 1).AsInteger(), 7);
    EXPECT_TRUE(VarIsNull(A.GetCell("b", "x", 0)));
    EXPECT_TRUE(VarIsNull(A.GetCell("b", "x", 2)));
    // The write with index 5 created the keys "a" and "x" but stored no value, so this cell still
    // reads as Null.
    EXPECT_TRUE(VarIsNull(A.GetCell("a", "x", 0)));
    EXPECT_TRUE(VarIsNull(A.GetCellByIndex(-1, 0, 0)));
    EXPECT_TRUE(VarIsNull(A.GetCellArray(0, 0)));
    Variant Cell = A.GetCellArray(0, 1);
    ASSERT_TRUE(VarIsArray(Cell));
    // The array of a cell starts at -1, because that slot holds the frame code in front of the
    // cell items.
    EXPECT_EQ(VarArrayLowBound(Cell, 1), -1);
    EXPECT_EQ(VarArrayGet(Cell, {-1}).AsInteger(), 3);
    // The two values go to items 0 and 1. Item -1 is not part of the given array and must keep its
    // 3.
    A.SetCellArray(0, 1, VarArrayOf({Variant(4), Variant(5)}));
    EXPECT_EQ(A.GetCellByIndex(0, 1, -1).AsInteger(), 3);
    EXPECT_EQ(A.GetCellByIndex(0, 1, 1).AsInteger(), 5);
    A.Clear();
    EXPECT_EQ(A.RowCount(), 0);
    TQuickIntArray Q(3);
    EXPECT_EQ(Q.GetCount(), 3);
    EXPECT_EQ(Q[2], 0);
}

TEST(frCrossTest, FieldNameRoutines) {
    // The name is split at the first plus sign, so "A+b+c" gives the function "b+c". A bare plus
    // sign means "sum", no plus sign gives an empty function, and function names come back in
    // lower case.
    struct {
        const char* Name;
        const char* Func;
        const char* Pure;
    } Cases[] = {{"AMOUNT", "", "AMOUNT"},
                 {"AMOUNT+", "sum", "AMOUNT"},
                 {"AMOUNT+AVG", "avg", "AMOUNT"},
                 {"A+b+c", "b+c", "A"}};
    for (auto& K : Cases) {
        EXPECT_EQ(TfrCross::FuncName(K.Name), K.Func);
        EXPECT_EQ(TfrCross::PureName(K.Name), K.Pure);
    }
}

} // namespace
