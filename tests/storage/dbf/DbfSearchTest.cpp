/*
 * Checks the search functions, the index definitions and the master link one level below the data
 * set, mostly on a table file and index file driven directly. The fixture keeps a table with tags
 * on NAME and N, and rows appended to the file get their keys through the index link. Searches
 * through a selected tag are compared with searches record by record, both answering with a record
 * number or -1. The last test turns the current record of a master into a key and uses it as the
 * range of a detail index.
 */
#include "storage/dbf/DbfSearch.h"

#include "platform/db/DataSource.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/Format.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfParser.h"
#include "storage/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TLocateOptions LocOpts(std::initializer_list<TLocateOption> List) {
    TLocateOptions O;
    for (auto I : List)
        O.Include(I);
    return O;
}

// Each test starts with an empty table of its own and an index file with the tags BYNAME and BYN.
// A test has to select a tag before it searches by index.
class DbfSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        TDbfFieldDefs D;
        AddDefs(&D, "NAME:S10;N:I;CODE:S4");
        CreateDbf(Dir / "s.dbf", xBaseIV, &D);
        File = OpenDbf(Dir / "s.dbf", pfExclusiveOpen);
        // One buffer of exactly one record, reused by each Append.
        Rec.resize(static_cast<std::size_t>(File->GetRecordSize()));
        Idx = std::make_unique<TIndexFile>(File.get());
        Idx->SetFileName(Dir / "s.mdx");
        Idx->SetMode(pfExclusiveCreate);
        Idx->OpenIndex();
        Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
        Idx->CreateTag("N", "BYN", TIndexOptions());
        // From here on, appending a record to the file also adds its keys to both tags. The link
        // is made before any row exists, so no row lacks a key.
        File->AddIndexLink(Idx.get());
    }
    // Idx is destroyed before File, in reverse order of declaration, so the file must let go of
    // the index first. The test for null covers a SetUp that stopped halfway.
    void TearDown() override {
        if (File && Idx) File->RemoveIndexLink(Idx.get());
    }
    // Returns the new record's number; CODE keeps its initial content.
    Integer Append(const AnsiString& Name, Integer N, bool Deleted = false) {
        File->InitRecord(Rec.data());
        SetStr(*File, Rec.data(), "NAME", Name);
        SetInt(*File, Rec.data(), "N", N);
        // The first byte of a dBase record is its deletion mark, and '*' means deleted. Such a row
        // still gets its keys, which is why an index search can return it on request.
        if (Deleted) Rec[0] = '*';
        return File->AppendRecord(Rec.data());
    }

    TDbfTempDir Dir;
    std::unique_ptr<TDbfFile> File;
    std::unique_ptr<TIndexFile> Idx;
    std::vector<Byte> Rec;
};

TEST_F(DbfSearchTest, IndexLocateFindsWhatASequentialSearchFinds) {
    std::mt19937 Rng(3);
    // 400 rows share 125 possible names, so keys repeat, and about one row in ten is deleted.
    for (Integer I = 0; I < 400; ++I) {
        AnsiString Name;
        for (Integer J = 0; J < 3; ++J)
            Name += static_cast<char>('a' + Rng() % 5);
        Append(Name, static_cast<Integer>(Rng() % 50), Rng() % 10 == 0);
    }
    for (Integer I = 0; I < 200; ++I) {
        AnsiString Name;
        for (Integer J = 0; J < 3; ++J)
            Name += static_cast<char>('a' + Rng() % 5);
        // Rows hold numbers 0 to 49 while searches go up to 59, so some searches must return -1
        // both ways.
        const Integer N = static_cast<Integer>(Rng() % 60);
        SCOPED_TRACE(Name);
        // Equal keys stand in record order, so the first hit is the same record.
        Idx->SelectTagByName("BYNAME");
        EXPECT_EQ(DbfIndexLocate(Idx.get(), File.get(), Variant(Name), false, false),
                  DbfSequentialLocate(File.get(), "NAME", Variant(Name), TLocateOptions(), false));
        // DbfIndexLocate is given no field name: the selected tag decides what the value is
        // compared with.
        Idx->SelectTagByName("BYN");
        EXPECT_EQ(DbfIndexLocate(Idx.get(), File.get(), Variant(N), false, false),
                  DbfSequentialLocate(File.get(), "N", Variant(N), TLocateOptions(), false));
    }
}

TEST_F(DbfSearchTest, PartialKeys) {
    Append("ABC", 1);
    Append("abd", 2);
    Append("x", 3);
    EXPECT_EQ(DbfSequentialLocate(File.get(), "NAME", Variant(AnsiString("ab")),
                                  LocOpts({loPartialKey, loCaseInsensitive}), false),
              1);
    EXPECT_EQ(
        DbfSequentialLocate(File.get(), "NAME", Variant(AnsiString("ab")), LocOpts({loPartialKey}), false),
        2);
    EXPECT_EQ(DbfSequentialLocate(File.get(), "NAME", Variant(AnsiString("ab")), TLocateOptions(), false),
              -1);
    // An empty partial key matches any longer text.
    EXPECT_EQ(
        DbfSequentialLocate(File.get(), "NAME", Variant(AnsiString("")), LocOpts({loPartialKey}), false), 1);
    Idx->SelectTagByName("BYNAME");
    // The first flag allows a partial key. Index keys keep their case, so "ab" finds record 2 and
    // "AB" record 1; without the flag "ab" equals no whole key.
    EXPECT_EQ(DbfIndexLocate(Idx.get(), File.get(), Variant(AnsiString("ab")), true, false), 2);
    EXPECT_EQ(DbfIndexLocate(Idx.get(), File.get(), Variant(AnsiString("AB")), true, false), 1);
    EXPECT_EQ(DbfIndexLocate(Idx.get(), File.get(), Variant(AnsiString("ab")), false, false), -1);
}

TEST_F(DbfSearchTest, SeveralFieldsAndMisfittingValues) {
    Append("a", 1);
    Append("a", 2);
    // Both rows are named "a", so the second value has to decide, and the search must go past
    // record 1.
    EXPECT_EQ(DbfSequentialLocate(File.get(), "NAME;N", VarArrayOf({Variant(AnsiString("a")), Variant(2)}),
                                  TLocateOptions(), false),
              2);
    // A value list that does not fit the fields finds nothing and raises nothing.
    EXPECT_EQ(DbfSequentialLocate(File.get(), "NAME;N", Variant(AnsiString("a")), TLocateOptions(), false),
              -1);
    // The opposite misfit: two values for a single field.
    EXPECT_EQ(DbfSequentialLocate(File.get(), "NAME", VarArrayOf({Variant(1), Variant(2)}), TLocateOptions(),
                                  false),
              -1);
}

TEST_F(DbfSearchTest, DeletedRecordsArePassedUnlessShown) {
    Append("k", 1, true);
    Append("k", 2);
    Idx->SelectTagByName("BYNAME");
    EXPECT_EQ(DbfIndexLocate(Idx.get(), File.get(), Variant(AnsiString("k")), false, false), 2);
    // The last flag lets deleted records count, so the deleted record 1 is now the first hit.
    EXPECT_EQ(DbfIndexLocate(Idx.get(), File.get(), Variant(AnsiString("k")), false, true), 1);
    EXPECT_EQ(DbfSequentialLocate(File.get(), "NAME", Variant(AnsiString("k")), TLocateOptions(), false), 2);
}

TEST(DbfIndexDefs, LookupsByNameAndField) {
    TDbfIndexDefs Defs;
    TDbfIndexDef* A = Defs.AddIndexDef();
    A->SetIndexFile(" byname ");
    A->SetSortField("upper(name)");
    TDbfIndexDef* B = Defs.AddIndexDef();
    B->SetIndexFile("other.ndx");
    B->SetSortField("N");
    B->SetTemporary(true);
    EXPECT_EQ(A->GetIndexFile(), "BYNAME");
    EXPECT_EQ(Defs.GetIndexByName("BYNAME"), A);
    // The stored name was trimmed and put in upper case, but the name asked for is compared as it
    // stands.
    EXPECT_EQ(Defs.GetIndexByName("byname"), nullptr);
    // Here the text asked for is trimmed and the letter case ignored, unlike in the search by
    // name.
    EXPECT_EQ(Defs.GetIndexByField(" Upper(Name) "), A);
    EXPECT_EQ(Defs.GetIndexByField(""), nullptr);
    TDbfIndexDef* C = Defs.AddIndexDef();
    C->SetIndexFile("TAG");
    C->SetTemporary(true);
    Defs.RemoveTemporary();
    // Two of the three definitions are temporary, but only TAG goes. The one that names the file
    // other.ndx stays.
    EXPECT_EQ(Defs.GetCount(), 2);
    EXPECT_EQ(Defs.GetIndexByName("TAG"), nullptr);
}

TEST(DbfMasterLink, DetailFollowsItsMaster) {
    TDbfTempDir Dir;
    // The master: a table of customers.
    TDbf Master;
    Master.SetFilePath(Dir / "");
    Master.SetTableName("cust.dbf");
    Master.SetOpenMode(omAutoCreate);
    // The field object is made by hand and owned by Master; creating the table at open takes its
    // layout from it.
    auto* Code = new TStringField(&Master);
    Code->SetSize(4);
    Code->SetFieldName("CODE");
    Code->SetDataSet(&Master);
    Master.Open();
    for (const char* C : {"B", "A", "C"}) {
        Master.Append();
        Master.FieldByName("CODE")->SetAsString(C);
        Master.Post();
    }
    // The detail: orders indexed by customer code.
    TDbfFieldDefs D;
    AddDefs(&D, "CUST:S4;AMOUNT:I");
    CreateDbf(Dir / "orders.dbf", xBaseIV, &D);
    auto Orders = OpenDbf(Dir / "orders.dbf", pfExclusiveOpen);
    TIndexFile Idx(Orders.get());
    Idx.SetFileName(Dir / "orders.mdx");
    Idx.SetMode(pfExclusiveCreate);
    Idx.OpenIndex();
    Idx.CreateTag("CUST", "BYCUST", TIndexOptions());
    Orders->AddIndexLink(&Idx);
    std::vector<Byte> Rec(static_cast<std::size_t>(Orders->GetRecordSize()));
    const std::vector<std::pair<const char*, Integer>> Rows = {
        {"A", 1}, {"B", 2}, {"A", 3}, {"C", 4}, {"B", 5}};
    for (const auto& [Cust, Amount] : Rows) {
        Orders->InitRecord(Rec.data());
        SetStr(*Orders, Rec.data(), "CUST", Cust);
        SetInt(*Orders, Rec.data(), "AMOUNT", Amount);
        Orders->AppendRecord(Rec.data());
    }
    TDataSource Source;
    Source.SetDataSet(&Master);
    Integer Changes = 0;
    TDbfMasterLink Link(nullptr);
    // The link reads the master's record through its table file. A data set of another class gives
    // null.
    Link.OnGetMasterFile = [](TDataSet* DS) {
        auto* Dbf = dynamic_cast<TDbf*>(DS);
        return Dbf ? Dbf->GetDbfFile() : nullptr;
    };
    auto Follow = [&] {
        ++Changes;
        // The master's value is turned into a key of the selected tag. Using it for both ends
        // limits the range to equal keys; an empty key leaves the range as it was.
        const auto Key = Link.MasterKey(&Idx, Orders->GetUseCodePage());
        if (!Key.empty()) Idx.SetRange(Key.data(), Key.data());
    };
    Link.OnMasterChange = Follow;
    Link.SetFieldNames("CODE");
    Link.SetDataSource(&Source);
    ASSERT_TRUE(Link.GetValid());
    auto Detail = [&] {
        std::vector<Integer> Out;
        // First stands before the first key of the range, so Next has to succeed before a record
        // number is read.
        Idx.First();
        while (Idx.Next())
            Out.push_back(Idx.CurrentRecord());
        return Out;
    };
    Master.First();
    // Called by hand so that the first check does not depend on First having reported a change.
    Follow();
    EXPECT_EQ(Detail(), (std::vector<Integer>{2, 5}));
    Master.Next();
    EXPECT_EQ(Detail(), (std::vector<Integer>{1, 3}));
    Master.Next();
    EXPECT_EQ(Detail(), (std::vector<Integer>{4}));
    // A lower bound, since the link may report more than one change for a single move.
    EXPECT_GE(Changes, 3);
    Link.SetDataSource(nullptr);
    // Idx is destroyed before Orders, so the file must drop its link to the index while both
    // exist.
    Orders->RemoveIndexLink(&Idx);
    Master.Close();
}

} // namespace
