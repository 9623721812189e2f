// The band engine: bands built from a design page, the data loop with its
// headers, footers and groups, page and column breaks, two passes, and the
// build's counters.
#include "report/engine/frBandEngine.h"

#include "ReportBuildSupport.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPreparedPages.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

class BandEngine : public ReportBuild {
protected:
    // A table "Table1" (fields G, N) with a report data set "Data1" over it.
    TfrDBDataSet* AddTable(const std::vector<std::pair<Integer, Integer>>& Rows, const AnsiString& Name = "1") {
        auto* T = new TArrayDataSet(Owner.get());
        T->SetName("Table" + Name);
        T->GetFieldDefs()->Add("G", ftInteger);
        T->GetFieldDefs()->Add("N", ftInteger);
        for (auto [G, N] : Rows)
            T->AddRow({G, N});
        auto* S = new TDataSource(Owner.get());
        S->SetDataSet(T);
        auto* D = new TfrDBDataSet(Owner.get());
        D->SetName("Data" + Name);
        D->SetDataSource(S);
        return D;
    }
};

} // namespace

TEST_F(BandEngine, ACountedDataSourceOutputsTheBandThatManyTimes) {
    AddBand(btMasterData, 100, 20, "Master", "5");
    AddMemo("Line", 10, 100, 100, 18, "[LINE#]");
    Prepare();
    EXPECT_EQ(PageCount(), 1);
    EXPECT_EQ(TextsOf("Line"), (std::vector<AnsiString>{"1", "2", "3", "4", "5"}));
    std::vector<TPrinted> Rows = Named("Line");
    ASSERT_EQ(Rows.size(), 5u);
    for (size_t I = 1; I < Rows.size(); ++I)
        EXPECT_EQ(Rows[I].Top - Rows[I - 1].Top, 20) << I;
}
