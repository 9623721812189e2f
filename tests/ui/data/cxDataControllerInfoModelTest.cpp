// The row engine against a plain model: random records, sorted and grouped
// in random ways, must give the rows that a stable sort of the same values
// gives (a record never written first, then Null, equal values in record
// order), with every group row where the group begins.
#include "ui/data/cxDataControllerInfo.h"

#include "DataTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// What was written to one record. A and B hold drawn values even where the Null flag is set, so
// the flags must be tested first.
struct TModelRecord {
    bool Written;
    bool NullA;
    int A;
    bool NullB;
    std::string B;
};

// Gives a negative, zero or positive result for ascending order. Null counts as 0 and a value as
// 1, so Null against 3 gives -1 and two Nulls tie.
int CompareModel(const TModelRecord& X, const TModelRecord& Y, int Field) {
    // A record without a buffer precedes every written one, even one whose
    // cell is Null.
    if (!X.Written || !Y.Written) return int(X.Written) - int(Y.Written);
    if (Field == 0) {
        if (X.NullA || Y.NullA) return int(!X.NullA) - int(!Y.NullA);
        return (X.A > Y.A) - (X.A < Y.A);
    }
    if (X.NullB || Y.NullB) return int(!X.NullB) - int(!Y.NullB);
    return (X.B > Y.B) - (X.B < Y.B);
}

} // namespace

TEST(RowEngineModelTest, RandomSortsAndGroupsMatchAStableSort) {
    // The seed fixes every draw of a round, so the seed printed by a failure is enough to repeat
    // it.
    for (unsigned Seed = 1; Seed <= 200; ++Seed) {
        std::mt19937 Rng(Seed);
        TTestDataController C;
        C.AddColumn(IntegerType());
        C.AddColumn(StringType());
        const int N = 1 + static_cast<int>(Rng() % 60);
        std::vector<TModelRecord> Model(static_cast<std::size_t>(N));
        C.SetRecordCount(N);
        for (int I = 0; I < N; ++I) {
            TModelRecord& M = Model[static_cast<std::size_t>(I)];
            M.NullA = Rng() % 7 == 0;
            M.A = static_cast<int>(Rng() % 5);
            M.NullB = Rng() % 7 == 0;
            M.B = std::string(1, char('a' + Rng() % 4));
            // With both cells Null no SetValue call is made below, so the record never gets a
            // buffer.
            M.Written = !M.NullA || !M.NullB;
            if (!M.NullA) C.SetValue(I, 0, Variant(M.A));
            if (!M.NullB) C.SetValue(I, 1, Variant(M.B));
        }
        // Random deletions keep the model in step.
        for (int K = static_cast<int>(Rng() % 4); K > 0 && !Model.empty(); --K) {
            const int R = static_cast<int>(Rng() % Model.size());
            // Both sides drop the same index, so later records are renumbered alike and model
            // index still equals record index.
            C.DeleteRecord(R);
            Model.erase(Model.begin() + R);
        }
        const TcxDataSortOrder OrderA = Rng() % 2 ? soAscending : soDescending;
        const TcxDataSortOrder OrderB = Rng() % 3 == 0 ? soNone : (Rng() % 2 ? soAscending : soDescending);
        const bool Grouped = Rng() % 2;
        const bool BFirst = Rng() % 2;
        C.BeginUpdate();
        // The order of these calls sets the priority of the sort fields, the first call being the
        // primary key.
        if (BFirst && OrderB != soNone) C.ChangeSorting(1, OrderB);
        C.ChangeSorting(0, OrderA);
        if (!BFirst && OrderB != soNone) C.ChangeSorting(1, OrderB);
        if (Grouped) C.ChangeGroupIndex(0, 0);
        C.EndUpdate();
        // Closed groups would hide their records, and the expected text lists all of them.
        if (Grouped) C.FullExpand();

        std::vector<int> Order(Model.size());
        for (std::size_t I = 0; I < Order.size(); ++I)
            Order[I] = static_cast<int>(I);
        std::vector<std::pair<int, TcxDataSortOrder>> Keys;
        // Grouping by field 0 makes it the primary key even when field 1 was sorted first.
        // Ungrouped, with BFirst and B sorted, the keys are field 1, then field 0.
        if (Grouped || !BFirst || OrderB == soNone) Keys.push_back({0, OrderA});
        if (OrderB != soNone) Keys.push_back({1, OrderB});
        if (!Grouped && BFirst && OrderB != soNone) Keys.push_back({0, OrderA});
        std::stable_sort(Order.begin(), Order.end(), [&](int X, int Y) {
            for (const auto& K : Keys) {
                int R = CompareModel(Model[static_cast<std::size_t>(X)], Model[static_cast<std::size_t>(Y)],
                                     K.first);
                // The flip also covers unwritten and Null records, which therefore come last when
                // descending. Ties stay 0 and keep record order.
                if (K.second == soDescending) R = -R;
                if (R != 0) return R < 0;
            }
            return false;
        });
        std::string Expected;
        for (std::size_t I = 0; I < Order.size(); ++I) {
            const int R = Order[I];
            // Only field 0 splits groups. An unwritten record and a written one whose A is Null
            // compare as different, so they fall into separate groups.
            const bool NewGroup =
                Grouped && (I == 0 || CompareModel(Model[static_cast<std::size_t>(Order[I - 1])],
                                                   Model[static_cast<std::size_t>(R)], 0) != 0);
            // A group row is written as "g" and the record that heads it. With A values 1, 0, 1
            // ascending, the text is "g1,1,g0,0,2".
            if (NewGroup) Expected += (Expected.empty() ? "" : ",") + std::string("g") + std::to_string(R);
            Expected += (Expected.empty() ? "" : ",") + std::to_string(R);
        }
        EXPECT_EQ(C.Rows(), Expected) << "seed " << Seed;
        // Every record is found on its row.
        for (int R = 0; R < static_cast<int>(Model.size()); ++R) {
            // Passing false leaves closed groups closed, so a record hidden in one would give -1
            // here.
            const Integer Row = C.GetRowIndexByRecordIndex(R, false);
            ASSERT_GE(Row, 0) << "seed " << Seed;
            EXPECT_EQ(C.GetRowInfo(Row).RecordIndex, R) << "seed " << Seed;
        }
    }
}
