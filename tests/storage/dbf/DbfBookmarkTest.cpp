// The dBase data set's bookmarks (the 4-byte physical record number, with 0
// and the largest number standing for the ends) and the names of fields read
// from a file.
#include "DbfTestSupport.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfFieldDef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

namespace {

TBookmark RecordBookmark(Integer RecNo) {
    TBookmark B(4, '\0');
    std::memcpy(B.data(), &RecNo, 4);
    return B;
}

// A level-IV table of one string field "name" holding the given rows.
std::unique_ptr<TDbf> TableWithRows(const TDbfTempDir& Dir, std::initializer_list<const char*> Rows) {
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "name:S10");
    CreateDbf(Dir / "rows.dbf", xBaseIV, &Defs);
    auto Dbf = std::make_unique<TDbf>();
    Dbf->SetFilePath(Dir / "");
    Dbf->SetTableName("rows.dbf");
    Dbf->Open();
    for (const char* Row : Rows) {
        Dbf->Append();
        Dbf->FieldByName("name")->SetAsString(Row);
        Dbf->Post();
    }
    return Dbf;
}

TEST(DbfBookmark, TheEndBookmarksRunTheDataSetsOwnFirstAndLast) {
    TDbfTempDir Dir;
    auto Dbf = TableWithRows(Dir, {"one", "two", "three", "four"});
    // Deleted rows are not shown: the ends are the first and last visible rows.
    Dbf->First();
    Dbf->Delete();
    Dbf->Last();
    Dbf->Delete();
    struct Case {
        Integer RecNo;
        const char* Expected;
    } Cases[] = {
        {0, "two"},
        {std::numeric_limits<Integer>::max(), "three"},
        {3, "three"},
        {2, "two"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.RecNo);
        Dbf->GotoBookmark(RecordBookmark(C.RecNo));
        EXPECT_EQ(Dbf->FieldByName("name")->GetAsString(), C.Expected);
    }
    // From the first row, Next reaches the row after it.
    Dbf->GotoBookmark(RecordBookmark(0));
    Dbf->Next();
    EXPECT_EQ(Dbf->FieldByName("name")->GetAsString(), "three");
}

TEST(DbfBookmark, AMissingBookmarkOrdersAfterAPresentOne) {
    TDbfTempDir Dir;
    auto Dbf = TableWithRows(Dir, {"one", "two"});
    const TBookmark One = RecordBookmark(1), Two = RecordBookmark(2), Missing;
    struct Case {
        const TBookmark& A;
        const TBookmark& B;
        Integer Expected;
    } Cases[] = {
        {One, Two, -1},     {Two, One, 1},     {Two, Two, 0},
        {One, Missing, -1}, {Missing, One, 1}, {Missing, Missing, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.A.size() << " " << C.B.size() << " " << C.Expected);
        EXPECT_EQ(Dbf->CompareBookmarks(C.A, C.B), C.Expected);
    }
}

TEST(DbfBookmark, DuplicateFieldNamesFromAFileGetANumber) {
    TDbfTempDir Dir;
    TDbfFieldDefs Defs;
    AddDefs(&Defs, "NAME:S4;OTHER:S4;THIRD:S4");
    CreateDbf(Dir / "dup.dbf", xBaseIV, &Defs);
    // Rename the second and third descriptors (32 bytes each after the
    // 32-byte header; the name is their first 11 bytes) to "NAME".
    std::vector<Byte> Bytes = ReadAllBytes(Dir / "dup.dbf");
    for (std::size_t Descriptor : {2u, 3u}) {
        std::memset(&Bytes[32 * Descriptor], 0, 11);
        std::memcpy(&Bytes[32 * Descriptor], "NAME", 4);
    }
    WriteAllBytes(Dir / "dup.dbf", Bytes);

    TDbf Dbf;
    Dbf.SetFilePath(Dir / "");
    Dbf.SetTableName("dup.dbf");
    Dbf.Open();
    TFieldDefs* Read = Dbf.GetFieldDefs();
    ASSERT_EQ(Read->GetCount(), 3);
    const char* Expected[] = {"NAME", "NAME2", "NAME3"};
    for (Integer I = 0; I < 3; ++I)
        EXPECT_EQ(Read->GetFieldDef(I)->GetName(), Expected[I]) << I;
    // The fields are reached by their new names.
    EXPECT_NE(Dbf.FindField("NAME3"), nullptr);
    Dbf.Close();
}

} // namespace
