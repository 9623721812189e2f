/*
 * Checks how report data sets are walked, found by name and streamed. The walks follow the order a
 * band uses: Init, First, then Eof and Next in turn, and Exit at the end. They run over a data set
 * that counts its rows, and over a database one that reaches an in-memory table through a data
 * source. Lookup by name depends on the global CurReport, which its test swaps and puts back. The
 * streaming tests write a component to memory and read it into a fresh one.
 */
#include "report/engine/frDataset.h"
#include "report/engine/frReport.h"

#include "report/engine/frGlobals.h"
#include "report/engine/frObjectRegistry.h"

#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"

#include "platform/db/DataSource.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Filer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Walks D the way a band does; gives the records it saw (RecNo values).
std::vector<Integer> Walk(TfrDataset& D, Integer Limit = 20) {
    std::vector<Integer> Seen;
    D.Init();
    D.First();
    // The limit turns a data set that never reports its end into a wrong list instead of an
    // endless loop.
    while (!D.Eof() && Integer(Seen.size()) < Limit) {
        Seen.push_back(D.RecNo);
        D.Next();
    }
    D.Exit();
    return Seen;
}

TEST(ReportDataset, CountedRows) {
    TdeVuviDataset D;
    D.RangeEnd = reCount;
    Integer Nexts = 0;
    D.OnNext = [&](TObject*) { ++Nexts; };
    D.RangeEndCount = 3;
    EXPECT_EQ(Walk(D), (std::vector<Integer>{0, 1, 2}));
    // Walk calls Next three times, after records 0, 1 and 2, yet OnNext may fire for only two of
    // them.
    EXPECT_EQ(Nexts, 2);
    D.RangeEndCount = 0;
    EXPECT_TRUE(Walk(D).empty());
    // With the count back at 3, an empty walk can only come from OnCheckEOF.
    D.RangeEndCount = 3;
    D.OnCheckEOF = [](TObject*, bool& Eof) { Eof = true; };
    EXPECT_TRUE(Walk(D).empty());
}

class DBDataset : public ::testing::Test {
protected:
    void SetUp() override {
        Table.GetFieldDefs()->Add("N", ftInteger);
        for (int I = 1; I <= 5; ++I)
            Table.AddRow({I});
        Source.SetDataSet(&Table);
        D.SetDataSource(&Source);
    }
    Integer Current() { return Table.FieldByName("N")->GetAsInteger(); }
    // Same loop as Walk, but it collects the field N, so the result shows where the table's own
    // cursor stood. N starts at 1, while RecNo starts at 0.
    std::vector<Integer> Records(Integer Limit = 20) {
        std::vector<Integer> Seen;
        D.Init();
        D.First();
        while (!D.Eof() && Integer(Seen.size()) < Limit) {
            Seen.push_back(Current());
            D.Next();
        }
        D.Exit();
        return Seen;
    }
    // Destroyed in reverse order: D goes before the source it points to, and the source before the
    // table.
    TArrayDataSet Table{nullptr};
    TDataSource Source{nullptr};
    TfrDBDataSet D{nullptr};
};

TEST_F(DBDataset, DefaultsOpenWalkAndLeaveOpen) {
    EXPECT_FALSE(Table.GetActive());
    EXPECT_EQ(Records(), (std::vector<Integer>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(Table.GetActive());
    // The table is still open from the first walk, so the second must close it even though it did
    // not open it.
    D.CloseDataSource = true;
    Records();
    EXPECT_FALSE(Table.GetActive());
}

TEST_F(DBDataset, CurrentRecordOnly) {
    Table.Open();
    // Opening stands on the row with N = 1; two steps on make N = 3 the current record.
    Table.MoveBy(2);
    D.RangeBegin = rbCurrent;
    D.RangeEnd = reCurrent;
    EXPECT_EQ(Records(), (std::vector<Integer>{3}));
    EXPECT_EQ(Current(), 3);
}

TEST_F(DBDataset, FromTheFirstUpToTheCurrentRecord) {
    Table.Open();
    Table.MoveBy(2);
    D.RangeEnd = reCurrent;
    // Stood still on the first record before; now the range ends after the
    // bookmarked one.
    EXPECT_EQ(Records(), (std::vector<Integer>{1, 2, 3}));
    // The walk began at the first record and so moved the cursor; the starting record must be
    // current again afterwards.
    EXPECT_EQ(Current(), 3);
}

TEST_F(DBDataset, NoDataSetIsAnError) {
    TfrDBDataSet Lone;
    Lone.SetName("Lone");
    try {
        Lone.Init();
        // Reached only when Init returns without raising.
        ADD_FAILURE();
    } catch (const EDSError& E) {
        EXPECT_EQ(E.GetMessage(), "Unable to open dataset Lone");
    }
}

TEST_F(DBDataset, FieldRoutines) {
    TArrayDataSet Blobs(nullptr);
    Blobs.GetFieldDefs()->Add("B", ftBlob);
    Blobs.GetFieldDefs()->Add("M", ftMemo);
    Blobs.GetFieldDefs()->Add("I", ftInteger);
    Blobs.AddRow({});
    Blobs.Rows()[0].Cells[0] = {false, "abc"};
    Blobs.Open();
    EXPECT_TRUE(IsBlobField(Blobs.FieldByName("B")));
    EXPECT_TRUE(IsBlobField(Blobs.FieldByName("M")));
    EXPECT_FALSE(IsBlobField(Blobs.FieldByName("I")));
    EXPECT_FALSE(IsBlobField(nullptr));
    TMemoryStream S;
    AssignBlobFieldTo(Blobs.FieldByName("B"), &S);
    EXPECT_EQ(S.GetSize(), 3);
    // The stream is handed back rewound, so a caller can read the three bytes without seeking.
    EXPECT_EQ(S.GetPosition(), 0);
    TStringList Names;
    GetDataSetFieldNames(&Blobs, &Names);
    EXPECT_EQ(Names.GetCommaText(), "B,M,I");
}

} // namespace

namespace {

TEST(ReportDataset, CountedByName) {
    bool Created = false;
    // Created set to true means the caller owns the result, hence the unique_ptr.
    std::unique_ptr<TfrDataset> D(GetReportDataSet("12", Created));
    ASSERT_TRUE(Created);
    Integer Rows = 0;
    for (D->First(); !D->Eof(); D->Next())
        ++Rows;
    EXPECT_EQ(Rows, 12);
}

TEST(ReportDataset, ByComponentPath) {
    TComponent Form(nullptr);
    Form.SetName("Form1");
    auto* Rows = new TdeVuviDataset(&Form);
    Rows->SetName("Rows");
    auto* Other = new TComponent(&Form);
    Other->SetName("Other");
    TfrReport Report(&Form);
    TfrReport* SavedReport = CurReport;
    CurReport = &Report;
    // Runs on every way out, before Report is destroyed, so the global never points to a dead
    // report.
    ScopeGuard Restore([&] { CurReport = SavedReport; });
    // Starts as true so that the check for false proves the call sets it.
    bool Created = true;
    EXPECT_EQ(GetReportDataSet("Rows", Created), Rows);
    EXPECT_FALSE(Created);
    // "0" is no count: it names a component, here none.
    EXPECT_THROW(GetReportDataSet("0", Created), Exception);
    // A component that exists but is no data set gives a cast error, unlike a name that is not
    // found.
    EXPECT_THROW(GetReportDataSet("Other", Created), EInvalidCast);
    // What is missing is named, also when nothing was named.
    for (const auto& [Name, Said] : {std::pair<const char*, const char*>{"Gone", "Missing Gone"},
                                     {"", "Missing the data set's name"}}) {
        try {
            GetReportDataSet(Name, Created);
            ADD_FAILURE() << Name;
        } catch (const EClassNotFound& E) {
            EXPECT_EQ(E.GetMessage(), AnsiString(Said));
        }
    }
}

} // namespace

namespace {

TEST(ReportDataset, PublishedPropertiesStreamWhenNotDefault) {
    TMemoryStream Plain, Changed;
    TfrDBDataSet A;
    A.SetName("frDBDataSet1");
    WriteComponentToStream(&Plain, &A);
    A.RangeEnd = reCount;
    A.RangeEndCount = 7;
    A.OpenDataSource = false;
    A.CloseDataSource = true;
    WriteComponentToStream(&Changed, &A);
    // Both streams hold the same component and name, so the growth comes from the four properties
    // changed in between.
    EXPECT_GT(Changed.GetSize(), Plain.GetSize());
    Changed.SetPosition(0);
    TfrDBDataSet B;
    ReadComponentFromStream(&Changed, &B);
    EXPECT_EQ(B.RangeEnd, reCount);
    EXPECT_EQ(B.RangeEndCount, 7);
    EXPECT_FALSE(B.OpenDataSource);
    EXPECT_TRUE(B.CloseDataSource);
    // RangeBegin was never changed on A, so B must still have its default after reading.
    EXPECT_EQ(B.RangeBegin, rbFirst);
    TMemoryStream Counted;
    TdeVuviDataset C;
    C.RangeEnd = reCount;
    C.RangeEndCount = 3;
    WriteComponentToStream(&Counted, &C);
    Counted.SetPosition(0);
    TdeVuviDataset D;
    ReadComponentFromStream(&Counted, &D);
    EXPECT_EQ(D.RangeEndCount, 3);
}

} // namespace
