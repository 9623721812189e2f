/*
 * Checks dBASE index files, the multi-tag .mdx and the single-tag .ndx, by driving a real table
 * and looking at what its indexes hold. Most tests open a table in a temporary directory, attach a
 * TIndexFile with AddIndexLink so that the table's appends and rewrites reach the tags, then scan
 * a tag or read the file's raw bytes at fixed offsets. Other tests give number encoders, key
 * packers and sort words plain buffers with no table. The fixture's directory, open table and
 * record buffer are shared by its helpers, so Open must run first. Bytes are read after Flush or
 * after the index closes, and links are removed while the index still exists.
 */
#include "storage/dbf/DbfIdxFile.h"

#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfIdxFileInternal.h"
#include "storage/dbf/DbfParser.h"
#include "storage/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

// Declared outside the unnamed namespace because CheckAgainstReference calls it before its
// definition further down. The fixture's own Scan is a protected member, which free functions
// cannot reach.
std::vector<Integer> DbfIdxFileTest_Scan(TIndexFile& Idx);

namespace {

// Turns a brace list such as {ixPrimary} into an option set by including its items one by one; an
// empty list gives the default set.
TIndexOptions Opts(std::initializer_list<TIndexOption> List) {
    TIndexOptions O;
    for (auto I : List)
        O.Include(I);
    return O;
}

// GoogleTest builds a new fixture object for each test, so no table or record buffer carries over
// from one test to the next.
class DbfIdxFileTest : public ::testing::Test {
protected:
    // Writes t.dbf with the given fields, then opens it, exclusively unless the test reopens it
    // another way. The helpers that touch File or Rec need this call first. A test that calls it
    // twice resets File beforehand, so that the old table is closed when the new one is written.
    void Open(TXBaseVersion Version = xBaseIV, const char* Defs = "NAME:S10;N:I;PRICE:F10,2;CODE:S4") {
        TDbfFieldDefs D;
        D.SetDbfVersion(Version);
        AddDefs(&D, Defs);
        CreateDbf(Dir / "t.dbf", Version, &D);
        File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen, Version);
        // The record size is known only once the table is open, so the buffer is sized here. A
        // test that opens another table layout gets a buffer to match.
        Rec.assign(static_cast<std::size_t>(File->GetRecordSize()), 0);
    }
    // The name and mode are set before OpenIndex, which acts on both. The index is built on a raw
    // pointer to File, so the tests drop it before they reset File. Nothing here links it to the
    // table: a test that wants its appends to reach the tags calls AddIndexLink itself.
    std::unique_ptr<TIndexFile> NewIndex(const char* Name, TPagedFileMode Mode = pfExclusiveCreate) {
        auto Idx = std::make_unique<TIndexFile>(File.get());
        Idx->SetFileName(Dir / Name);
        Idx->SetMode(Mode);
        Idx->OpenIndex();
        return Idx;
    }
    // Starts from a freshly initialised record, so nothing of the previous one in Rec leaks in. An
    // empty Code leaves that field as InitRecord made it. The result is the record number; in a
    // new table the numbers run 1, 2, 3, which the expected scans rely on.
    Integer Append(const AnsiString& Name, Integer N = 0, const AnsiString& Code = "") {
        File->InitRecord(Rec.data());
        SetStr(*File, Rec.data(), "NAME", Name);
        SetInt(*File, Rec.data(), "N", N);
        if (!Code.empty()) SetStr(*File, Rec.data(), "CODE", Code);
        return File->AppendRecord(Rec.data());
    }
    // LockForEdit comes first and gets Rec as its buffer, so the fields not set here go back as it
    // left them.
    void Edit(Integer RecNo, const AnsiString& Name, Integer N) {
        File->LockForEdit(RecNo, Rec.data());
        SetStr(*File, Rec.data(), "NAME", Name);
        SetInt(*File, Rec.data(), "N", N);
        File->RewriteRecord(RecNo, Rec.data());
    }
    // Marks a record as deleted without taking it out of the table. The indexes are told while Rec
    // still holds the undeleted record; only then is the mark set and the record written back.
    void MarkDeleted(Integer RecNo) {
        File->LockForEdit(RecNo, Rec.data());
        File->NotifyIndexesDeleted(RecNo, Rec.data());
        // The first byte of a dBASE record is its deletion flag: '*' for deleted, a blank
        // otherwise.
        Rec[0] = '*';
        File->RewriteRecord(RecNo, Rec.data());
    }
    // The records of the selected tag in index order.
    static std::vector<Integer> Scan(TIndexFile& Idx) {
        std::vector<Integer> Out;
        // First stands before the first entry, so the first Next lands on it, and an empty tag
        // gives an empty list without a special case.
        Idx.First();
        while (Idx.Next())
            Out.push_back(Idx.CurrentRecord());
        return Out;
    }
    // The mirror of Scan: Last stands behind the last entry, and each Prev moves one entry towards
    // the start.
    static std::vector<Integer> ScanBack(TIndexFile& Idx) {
        std::vector<Integer> Out;
        Idx.Last();
        while (Idx.Prev())
            Out.push_back(Idx.CurrentRecord());
        return Out;
    }

    // A new table whose .mdx tag BYNAME (linked to the table) holds the key
    // "K" and four digits of each number, added in turn.
    std::unique_ptr<TIndexFile> NamesTag(Integer Count, bool Ascending = true) {
        // A test may call this several times, so the table closes before the directory that holds
        // its files is destroyed and built anew in place. The caller must already have let go of
        // the index from an earlier call.
        File.reset();
        Dir.~TDbfTempDir();
        new (&Dir) TDbfTempDir();
        Open();
        auto Idx = NewIndex("t.mdx");
        Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
        // The link is still in place on return, so the caller removes it before dropping the
        // index.
        File->AddIndexLink(Idx.get());
        // Ascending, record R holds key R - 1: record 1 is K0000. Descending with a Count of 64,
        // record 1 is K0063 and record 64 is K0000, so each new key goes in at the front of the
        // tag.
        for (Integer I = 0; I < Count; ++I)
            Append(Format("K%.4d", {Ascending ? I : Count - 1 - I}));
        return Idx;
    }

    // Declared before File so that it is destroyed after it: members go in reverse order, and the
    // table is closed by the time its directory goes.
    TDbfTempDir Dir;
    std::unique_ptr<TDbfFile> File;
    // One scratch record for all the helpers. Each append, edit or read overwrites it, so its
    // content holds only until the next helper call.
    std::vector<Byte> Rec;
};

// Each value must give exact key bytes, not merely a key that sorts well, because the keys are
// stored in the file as they are.
TEST(MdxNumbers, EncodeAsDecimalFloatingForm) {
    struct TCase {
        double Value;
        std::vector<Byte> Bytes;
    };
    const std::vector<TCase> Cases = {
        {123, {0x37, 0x11, 0x12, 0x30}}, {100, {0x37, 0x09, 0x10}}, {-5, {0x35, 0x89, 0x50}},
        {1.5, {0x35, 0x09, 0x15}},       {0, {0x34, 0x01}},         {0.05, {0x33, 0x09, 0x50}},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Value);
        Byte Key[12];
        EncodeMdxNumber(C.Value, Key);
        // A case lists only the leading bytes; the rest of the twelve must be zero. For 123, four
        // bytes are listed and eight zeros follow.
        std::vector<Byte> Want(12, 0);
        std::copy(C.Bytes.begin(), C.Bytes.end(), Want.begin());
        EXPECT_EQ(std::vector<Byte>(Key, Key + 12), Want);
        // Whole values must give the same bytes through the integer encoder. 123, 100, -5 and 0
        // take this branch, while 1.5 and 0.05 differ from their truncated value and skip it.
        if (C.Value == static_cast<Int64>(C.Value)) {
            EncodeMdxInteger(static_cast<Int64>(C.Value), Key);
            EXPECT_EQ(std::vector<Byte>(Key, Key + 12), Want);
        }
    }
}

// Compares each of the 13 keys with every key, itself included, so 169 results cover both argument
// orders and equality. The values 0.7, 7 and 70 share their one significant digit, so only their
// size can order them; the negative ones check that the order turns round below zero.
TEST(MdxNumbers, SortLikeTheirValues) {
    std::vector<double> Values = {0.5,    -10, 0,  1e20, -2,    0.05, 123456789.125,
                                  -0.001, 7,   70, 0.7,  -1e-5, 99.99};
    std::vector<std::vector<Byte>> Keys;
    for (double V : Values) {
        Keys.emplace_back(12);
        EncodeMdxNumber(V, Keys.back().data());
    }
    for (std::size_t I = 0; I < Values.size(); ++I)
        for (std::size_t J = 0; J < Values.size(); ++J) {
            SCOPED_TRACE(std::to_string(Values[I]) + " vs " + std::to_string(Values[J]));
            // The comparison must answer exactly -1, 0 or 1, not just a value of the right sign.
            const Integer Want = Values[I] < Values[J] ? -1 : (Values[I] > Values[J] ? 1 : 0);
            EXPECT_EQ(CompareMdxNumbers(Keys[I].data(), Keys[J].data()), Want);
        }
}

// Fixes the byte layout of an .mdx file, first without tags and then with one, so that a change in
// any written offset shows up here.
TEST_F(DbfIdxFileTest, NewMdxAndFirstTagMatchTheLayout) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->Flush();
    auto Bytes = ReadAllBytes(Dir / "t.mdx");
    // Fatal, because the lines below index into Bytes and would read past the end of a shorter
    // file.
    ASSERT_EQ(Bytes.size(), 2048u);
    EXPECT_EQ(Bytes[0], 2);
    EXPECT_EQ(AnsiString(reinterpret_cast<char*>(&Bytes[4])), "t");
    EXPECT_EQ(GetWordLE(&Bytes[20]), 2);
    EXPECT_EQ(GetWordLE(&Bytes[22]), 1024);
    EXPECT_EQ(Bytes[24], 1);
    EXPECT_EQ(Bytes[25], 48);
    EXPECT_EQ(Bytes[26], 32);
    EXPECT_EQ(GetDWordLE(&Bytes[32]), 4u);
    EXPECT_EQ(Bytes[529], 1);

    Idx->CreateTag("NAME", "customer_name_idx", TIndexOptions());
    Idx->Flush();
    Bytes = ReadAllBytes(Dir / "t.mdx");
    EXPECT_EQ(GetWordLE(&Bytes[28]), 1);
    // Offsets in this file count 512-byte blocks. The empty file is 2048 bytes, four blocks, and
    // this field read 4. The new tag puts its header at block 4 and its first page at block 6, two
    // blocks each, so the field moves on to 8.
    EXPECT_EQ(GetDWordLE(&Bytes[32]), 8u);
    // The tag directory starts at byte 512 with 32-byte entries, and its first slot is not used
    // for a tag, so the first tag's entry lies at 544.
    const Byte* Entry = &Bytes[512 + 32];
    EXPECT_EQ(GetDWordLE(Entry), 4u);
    // Tag names are upper-cased and, at this table level, cut to ten characters: customer_name_idx
    // becomes CUSTOMER_N.
    EXPECT_EQ(AnsiString(reinterpret_cast<const char*>(Entry + 4)), "CUSTOMER_N");
    EXPECT_EQ(Entry[15], 0x10);
    EXPECT_EQ(Entry[19], 2);
    EXPECT_EQ(Entry[20], 'C');
    ASSERT_GE(Bytes.size(), 4u * 1024);
    const Byte* H = &Bytes[4 * 512];
    EXPECT_EQ(GetDWordLE(H), 6u);
    EXPECT_EQ(H[8], 0x10);
    EXPECT_EQ(H[9], 'C');
    EXPECT_EQ(GetWordLE(H + 12), 10);
    // The most entries a page can take: a 1024-byte page less its 8 leading bytes leaves 1016, and
    // 1016 / 16 is 63 whole entries. The split tests below build on this number.
    EXPECT_EQ(GetWordLE(H + 14), 63);
    // An entry is a 4-byte number followed by the key. With a ten-byte key that makes 14, rounded
    // up to a multiple of four: 16.
    EXPECT_EQ(GetWordLE(H + 18), 16);
    EXPECT_EQ(GetWordLE(H + 20), 2);
    EXPECT_EQ(AnsiString(reinterpret_cast<const char*>(H + 24)), "NAME");
    EXPECT_EQ(H[246], 1);
}

// Longer tag names need longer directory entries, so their length is read from the file instead of
// being taken as 32.
TEST_F(DbfIdxFileTest, LevelSevenTagEntriesDoNotOverlap) {
    Open(xBaseVII);
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("NAME", "a_rather_long_tag_name_of_30_ch", TIndexOptions());
    Idx->CreateTag("CODE", "SECOND", TIndexOptions());
    Idx->Flush();
    const auto Bytes = ReadAllBytes(Dir / "t.mdx");
    EXPECT_EQ(Bytes[0], 3);
    const Integer Len = Bytes[26];
    EXPECT_GE(Len, 43);
    // The directory must end before the first tag's header at 2048, which leaves 1536 bytes. With
    // 48 slots an entry could have no more than 32 bytes; at 43 bytes or more, no more than 35
    // slots fit.
    EXPECT_LE(512 + Len * Bytes[25], 2048);
    // The name has 31 characters, so it fills bytes 4 to 34 of its entry. With 32-byte entries it
    // would run into the entry of SECOND.
    EXPECT_EQ(AnsiString(reinterpret_cast<const char*>(&Bytes[512 + Len + 4])),
              "A_RATHER_LONG_TAG_NAME_OF_30_CH");
    EXPECT_EQ(Bytes[512 + Len + 42], 'C');
    EXPECT_EQ(AnsiString(reinterpret_cast<const char*>(&Bytes[512 + 2 * Len + 4])), "SECOND");
    // Reopened, both tags read back.
    Idx.reset();
    auto Again = NewIndex("t.mdx", pfExclusiveOpen);
    ASSERT_EQ(Again->GetTagCount(), 2);
    EXPECT_EQ(Again->GetTagName(0), "A_RATHER_LONG_TAG_NAME_OF_30_CH");
    EXPECT_EQ(Again->GetTagName(1), "SECOND");
}

// An .ndx file holds a single tag, so its header carries what an .mdx keeps in a directory entry
// and a tag header. The name passed to CreateTag is the file's own.
TEST_F(DbfIdxFileTest, NewSingleIndexFile) {
    Open();
    auto Idx = NewIndex("t.ndx");
    Idx->CreateTag("N", "t.ndx", TIndexOptions());
    Idx->Flush();
    const auto Bytes = ReadAllBytes(Dir / "t.ndx");
    EXPECT_EQ(GetDWordLE(&Bytes[0]), 1u);
    EXPECT_EQ(GetDWordLE(&Bytes[4]), 2u);
    EXPECT_EQ(Bytes[9], 'N');
    EXPECT_EQ(GetWordLE(&Bytes[10]), 0x5800);
    EXPECT_EQ(GetWordLE(&Bytes[12]), 8);
    EXPECT_EQ(GetWordLE(&Bytes[16]), 1);
    EXPECT_EQ(GetWordLE(&Bytes[18]), 16);
    // Pages here are 512 bytes: less 8 leading bytes, 504 / 16 gives 31 whole entries.
    EXPECT_EQ(GetWordLE(&Bytes[14]), 31);
    // Two blocks of 512 bytes, the header and the root page in block 1, in step with the 1 and 2
    // read from the first two fields.
    EXPECT_EQ(Bytes.size(), 1024u);
}

// A leaf takes 63 of these entries, so the 64th insert must split it and put a new root above the
// halves. The test then reads that small tree straight from the file's bytes.
TEST_F(DbfIdxFileTest, SixtyFourInsertsSplitTheFirstLeaf) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
    File->AddIndexLink(Idx.get());
    // 37 and 64 have no common factor, so each number from 0 to 63 comes up once, in mixed order:
    // 0, 37, 10, 47 and so on. The inserts therefore land all over the leaf.
    for (Integer I = 0; I < 64; ++I)
        Append(Format("K%.4d", {(I * 37) % 64}));
    Idx->Flush();
    const auto Bytes = ReadAllBytes(Dir / "t.mdx");
    const Byte* H = &Bytes[4 * 512];
    // The tag header's first field is the root's block number; times 512 it is the root's place in
    // the file.
    const Integer Root = static_cast<Integer>(GetDWordLE(H));
    const Byte* RootPage = &Bytes[static_cast<std::size_t>(Root) * 512];
    // The root counts its keys, not its children: one key separates two leaves, and the second
    // child's number sits in the slot after the counted entry.
    EXPECT_EQ(GetDWordLE(RootPage), 1u);
    const Integer Left = static_cast<Integer>(GetDWordLE(RootPage + 8));
    const Integer Right = static_cast<Integer>(GetDWordLE(RootPage + 8 + 16));
    EXPECT_NE(Left, 0);
    EXPECT_NE(Right, 0);
    const Integer LeftCount = static_cast<Integer>(GetDWordLE(&Bytes[static_cast<std::size_t>(Left) * 512]));
    const Integer RightCount =
        static_cast<Integer>(GetDWordLE(&Bytes[static_cast<std::size_t>(Right) * 512]));
    // The root's key is a copy, not an entry moved up, so the leaves alone still hold all 64
    // entries.
    EXPECT_EQ(LeftCount + RightCount, 64);
    // The root's key is the left leaf's last key.
    const Byte* LeftPage = &Bytes[static_cast<std::size_t>(Left) * 512];
    // Both sides skip an entry's 4-byte number to get to its key. With 32 entries in the left
    // leaf, its last key is at 8 + 31 * 16 + 4 = 508 within the page.
    EXPECT_EQ(std::memcmp(RootPage + 12, LeftPage + 8 + (LeftCount - 1) * 16 + 4, 10), 0);
    std::vector<AnsiString> Keys;
    Idx->First();
    while (Idx->Next()) {
        auto K = Idx->CurrentKey();
        Keys.emplace_back(K.begin(), K.end());
    }
    ASSERT_EQ(Keys.size(), 64u);
    EXPECT_TRUE(std::is_sorted(Keys.begin(), Keys.end()));
    File->RemoveIndexLink(Idx.get());
}

// What one record's indexed fields should hold, kept by the test itself so that the tags can be
// checked against something the index code did not produce.
struct TRef {
    AnsiString Name;
    Integer N;
    bool Deleted = false;
};

// Works out each tag's expected order from the reference map and compares a full scan with it:
// first the key at each position, then the set of records. The order among records with equal keys
// is left open. It returns void because the fatal ASSERT macros need that, and a fatal failure
// ends only this function, not the calling test.
void CheckAgainstReference(TIndexFile& Idx, const std::map<Integer, TRef>& Ref) {
    // BYNAME: names, BYN: numbers, DESCN: numbers downwards.
    for (const char* Tag : {"BYNAME", "BYN", "DESCN"}) {
        SCOPED_TRACE(Tag);
        ASSERT_TRUE(Idx.SelectTagByName(Tag));
        std::vector<std::pair<AnsiString, Integer>> Want;
        for (const auto& [RecNo, R] : Ref) {
            // Numbers become text that sorts like the numbers: adding 1000000 removes the sign and
            // the ten digits align them. So -100 gives 0000999900 and 99 gives 0001000099.
            const AnsiString Key = std::string(Tag) == "BYNAME" ? R.Name : Format("%.10d", {R.N + 1000000});
            Want.emplace_back(Key, RecNo);
        }
        std::stable_sort(Want.begin(), Want.end(),
                         [](const auto& A, const auto& B) { return A.first < B.first; });
        if (std::string(Tag) == "DESCN")
            std::stable_sort(Want.begin(), Want.end(),
                             [](const auto& A, const auto& B) { return A.first > B.first; });
        const auto Got = DbfIdxFileTest_Scan(Idx);
        // Fatal, since the loop below uses positions in Got to index Want.
        ASSERT_EQ(Got.size(), Want.size());
        for (std::size_t I = 0; I < Got.size(); ++I) {
            // A record number that the reference does not know makes at() throw, which fails the
            // test instead of comparing against an invented record.
            const TRef& R = Ref.at(Got[I]);
            const AnsiString Key = std::string(Tag) == "BYNAME" ? R.Name : Format("%.10d", {R.N + 1000000});
            EXPECT_EQ(Key, Want[I].first) << "position " << I;
        }
        // Compared as sorted lists, so that a record that is missing, doubled or swapped for
        // another with the same key is caught even where every key matched its position.
        std::vector<Integer> Sorted = Got, WantRecs;
        for (auto& W : Want)
            WantRecs.push_back(W.second);
        std::sort(Sorted.begin(), Sorted.end());
        std::sort(WantRecs.begin(), WantRecs.end());
        EXPECT_EQ(Sorted, WantRecs);
    }
}

} // namespace

// Ends behind the tag's last entry, so a caller that needs a current record has to position the
// index again.
std::vector<Integer> DbfIdxFileTest_Scan(TIndexFile& Idx) {
    std::vector<Integer> Out;
    Idx.First();
    while (Idx.Next())
        Out.push_back(Idx.CurrentRecord());
    return Out;
}

namespace {

// Applies 1500 random appends, edits and key removals, first to one .mdx with three tags and then
// to three .ndx files with one tag each. The same changes go to a reference map, which tells what
// the tags must hold.
TEST_F(DbfIdxFileTest, RandomChangesKeepEveryTagSorted) {
    for (const char* Name : {"t.mdx", "t.ndx"}) {
        SCOPED_TRACE(Name);
        // File is null here in both passes, since the loop's end resets it, so no open table is
        // using the directory when it is replaced.
        Dir.~TDbfTempDir();
        new (&Dir) TDbfTempDir();
        Open();
        const bool Mdx = std::string(Name) == "t.mdx";
        std::vector<std::unique_ptr<TIndexFile>> Files;
        if (Mdx) {
            Files.push_back(NewIndex(Name));
            Files[0]->CreateTag("NAME", "BYNAME", TIndexOptions());
            Files[0]->CreateTag("N", "BYN", TIndexOptions());
            Files[0]->CreateTag("N", "DESCN", Opts({ixDescending}));
        } else {
            Files.push_back(NewIndex("byname.ndx"));
            Files[0]->CreateTag("NAME", "BYNAME", TIndexOptions());
            Files.push_back(NewIndex("byn.ndx"));
            Files[1]->CreateTag("N", "BYN", TIndexOptions());
            Files.push_back(NewIndex("descn.ndx"));
            Files[2]->CreateTag("N", "DESCN", Opts({ixDescending}));
        }
        for (auto& F : Files)
            File->AddIndexLink(F.get());
        // Fixed seeds make a failing run repeatable, as the standard defines the numbers this
        // generator gives. One more draw anywhere shifts every later step.
        std::mt19937 Rng(Mdx ? 7 : 11);
        std::map<Integer, TRef> Ref;
        // Names of one to six letters out of only four give many equal keys and many that begin
        // with another key, such as AB and ABA.
        auto RandomName = [&] {
            AnsiString S;
            const Integer Len = 1 + static_cast<Integer>(Rng() % 6);
            for (Integer I = 0; I < Len; ++I)
                S += static_cast<char>('A' + Rng() % 4);
            return S;
        };
        for (Integer Step = 0; Step < 1500; ++Step) {
            const unsigned Op = Rng() % 10;
            if (Op < 6 || Ref.empty()) {
                // Numbers run from -100 to 99, so both signs occur and repeats are common. The
                // items of a brace list are evaluated from left to right, so the name is drawn
                // before the number on every compiler.
                TRef R{RandomName(), static_cast<Integer>(Rng() % 200) - 100};
                const Integer RecNo = Append(R.Name, R.N);
                Ref[RecNo] = R;
            } else if (Op < 8) {
                auto It = std::next(Ref.begin(), static_cast<long>(Rng() % Ref.size()));
                It->second = TRef{RandomName(), static_cast<Integer>(Rng() % 200) - 100};
                Edit(It->first, It->second.Name, It->second.N);
            } else {
                // A record leaves every tag when the tags drop it.
                auto It = std::next(Ref.begin(), static_cast<long>(Rng() % Ref.size()));
                // Only the keys go; the record stays in the table, and the map forgets it because
                // no tag should show it any more. The lambda reads the stored record back into
                // Rec, so Delete gets the values that the keys were made from.
                for (auto& F : Files)
                    F->Delete(It->first, [&] {
                        File->ReadRecord(It->first, Rec.data());
                        return Rec.data();
                    }());
                // Comes last because the loop above still uses the iterator.
                Ref.erase(It);
            }
            // Checks after steps 249, 499 and so on up to 1499, so damage is noticed within 250
            // steps of the change that caused it.
            if (Step % 250 == 249) {
                if (Mdx) CheckAgainstReference(*Files[0], Ref);
            }
        }
        if (Mdx) {
            CheckAgainstReference(*Files[0], Ref);
        } else {
            // The three .ndx tags lie in separate files, while CheckAgainstReference selects all
            // of its tags in one file. So each order is checked here by the field values behind
            // the record numbers.
            std::vector<AnsiString> Names;
            Files[0]->First();
            while (Files[0]->Next())
                Names.push_back(GetStr(
                    *File,
                    [&] {
                        File->ReadRecord(Files[0]->CurrentRecord(), Rec.data());
                        return Rec.data();
                    }(),
                    "NAME"));
            EXPECT_EQ(Names.size(), Ref.size());
            EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end()));
            const auto Down = DbfIdxFileTest_Scan(*Files[2]);
            auto Up = DbfIdxFileTest_Scan(*Files[1]);
            ASSERT_EQ(Down.size(), Ref.size());
            // Neighbours may be equal, since only 200 different numbers exist; the test is for no
            // step in the wrong direction.
            for (std::size_t I = 1; I < Down.size(); ++I)
                EXPECT_GE(Ref[Down[I - 1]].N, Ref[Down[I]].N);
            for (std::size_t I = 1; I < Up.size(); ++I)
                EXPECT_LE(Ref[Up[I - 1]].N, Ref[Up[I]].N);
        }
        // Backwards is forwards reversed.
        Files[0]->SelectTag(0);
        auto Fwd = DbfIdxFileTest_Scan(*Files[0]);
        auto Back = ScanBack(*Files[0]);
        std::reverse(Back.begin(), Back.end());
        EXPECT_EQ(Fwd, Back);
        for (auto& F : Files)
            File->RemoveIndexLink(F.get());
        // The file reopened reads the same order.
        Files[0]->CloseIndex();
        // The first file of either kind holds the names tag, so its scan can be compared with Fwd.
        // It was closed just before because this open is exclusive.
        auto Again = NewIndex(Mdx ? "t.mdx" : "byname.ndx", pfExclusiveOpen);
        Again->SelectTag(0);
        EXPECT_EQ(DbfIdxFileTest_Scan(*Again), Fwd);
        // The indexes go before the table they were built on.
        Files.clear();
        Again.reset();
        File.reset();
    }
}

// BYCODE refuses duplicates and BYNAME does not. A refused record must leave no trace in BYNAME
// either, so both tags are scanned after each refusal.
TEST_F(DbfIdxFileTest, DistinctTagRefusesDuplicatesAndLeavesNoPartialKeys) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
    Idx->CreateTag("CODE", "BYCODE", Opts({ixPrimary}));
    File->AddIndexLink(Idx.get());
    Append("first", 1, "AAA");
    Append("second", 2, "BBB");
    try {
        Append("third", 3, "AAA");
        // Reached only if the duplicate was accepted, since the append is expected to leave the
        // block by its exception.
        ADD_FAILURE() << "accepted";
    } catch (const EDbfError& E) {
        EXPECT_NE(E.GetMessage().find("Index: BYCODE"), AnsiString::npos) << E.GetMessage();
        EXPECT_NE(E.GetMessage().find("Key='AAA'"), AnsiString::npos) << E.GetMessage();
    }
    Idx->SelectTagByName("BYNAME");
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{1, 2}));
    Idx->SelectTagByName("BYCODE");
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{1, 2}));
    // An edit onto a taken key is refused and leaves both tags as they were.
    File->LockForEdit(2, Rec.data());
    SetStr(*File, Rec.data(), "CODE", "AAA");
    // The name changes along with the code so that a half-made edit would show. As "aaa" sorts
    // before "first", a BYNAME tag that had taken the new name would scan as 2, 1.
    SetStr(*File, Rec.data(), "NAME", "aaa");
    EXPECT_THROW(File->RewriteRecord(2, Rec.data()), EDbfError);
    // The rewrite threw, so the lock taken by LockForEdit is given back by hand.
    File->UnlockRecord(2);
    Idx->SelectTagByName("BYNAME");
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{1, 2}));
    // The order alone does not prove the old key is there, so the search asks for "second" itself.
    auto Key = Idx->KeyFromText("second");
    EXPECT_TRUE(Idx->SearchKey(Key.data(), 0));
    File->RemoveIndexLink(Idx.get());
}

// Calls InsertKey directly, without a link and without stored records, so the numbers 4 and 9 are
// free choices that can be told apart in the message.
TEST_F(DbfIdxFileTest, DistinctViolationNamesTheFirstRecord) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("CODE", "BYCODE", Opts({ixPrimary}));
    File->InitRecord(Rec.data());
    SetStr(*File, Rec.data(), "CODE", "X");
    EXPECT_TRUE(Idx->InsertKey(4, Rec.data()));
    EXPECT_FALSE(Idx->InsertKey(9, Rec.data()));
    try {
        // Reports the refusal that InsertKey just answered with false. The record named is 4,
        // which holds the key, not 9, which was turned away; the four-wide field's padding does
        // not appear in the quoted key.
        Idx->RaiseKeyViolation();
        ADD_FAILURE();
    } catch (const EDbfError& E) {
        EXPECT_EQ(E.GetMessage(),
                  "Key violation. (Key already present in file).\r\nIndex: BYCODE\r\nRecord=4 Key='X'.");
    }
}

// Unlike a distinct tag, a unique one takes the second "K" without an error and simply does not
// list it. The scan gives 3, 1 because J sorts before K.
TEST_F(DbfIdxFileTest, UniqueTagKeepsTheFirstRecordOfEachKey) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("CODE", "BYCODE", Opts({ixUnique}));
    File->AddIndexLink(Idx.get());
    Append("a", 1, "K");
    Append("b", 2, "K");
    Append("c", 3, "J");
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{3, 1}));
    File->ReadRecord(2, Rec.data());
    // Record 2 has the same key as record 1 but no entry of its own. Removing its key must match
    // on the record as well, or record 1 would lose its entry.
    Idx->DeleteKey(2, Rec.data());
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{3, 1}));
    File->RemoveIndexLink(Idx.get());
}

// A record marked as deleted gives up its key in the distinct tag but stays listed in the plain
// one. That is what lets the same code be used again by a later record.
TEST_F(DbfIdxFileTest, DeletedRecordsLeaveDistinctTagsOnly) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("CODE", "BYCODE", Opts({ixPrimary}));
    Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
    File->AddIndexLink(Idx.get());
    Append("a", 1, "K");
    MarkDeleted(1);
    Idx->SelectTagByName("BYCODE");
    EXPECT_TRUE(Scan(*Idx).empty());
    Idx->SelectTagByName("BYNAME");
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{1}));
    // The key is free again.
    Append("b", 2, "K");
    Idx->SelectTagByName("BYCODE");
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{2}));
    File->RemoveIndexLink(Idx.get());
}

// The records are 1 D, 2 B, 3 CA, 4 A, 5 C, 6 BA, 7 C and 8 B. The range from B to C includes both
// ends and gives 2, 8, 6, 5, 7, with equal keys in record order. CA lies outside because it sorts
// after C.
TEST_F(DbfIdxFileTest, RangeBoundsNavigation) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
    File->AddIndexLink(Idx.get());
    const char* Names[] = {"D", "B", "CA", "A", "C", "BA", "C", "B"};
    for (const char* N : Names)
        Append(N);
    const auto Low = Idx->KeyFromText("B"), High = Idx->KeyFromText("C");
    Idx->SetRange(Low.data(), High.data());
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{2, 8, 6, 5, 7}));
    EXPECT_EQ(ScanBack(*Idx), (std::vector<Integer>{7, 5, 6, 8, 2}));
    auto Key = Idx->KeyFromText("D");
    // D is in the tag but beyond the range, so the search must fail; the same search succeeds once
    // the range is cancelled.
    EXPECT_FALSE(Idx->SearchKey(Key.data(), 0));
    Idx->CancelRange();
    EXPECT_EQ(Scan(*Idx).size(), 8u);
    EXPECT_TRUE(Idx->SearchKey(Key.data(), 0));
    EXPECT_EQ(Idx->CurrentRecord(), 1);
    File->RemoveIndexLink(Idx.get());
}

// Record 1 is A, 2 and 3 are C, 4 is E. The second argument picks the match: 0 wants the key
// itself, 1 the first entry at or after it, 2 the first entry after it.
TEST_F(DbfIdxFileTest, SearchModes) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
    File->AddIndexLink(Idx.get());
    for (const char* N : {"A", "C", "C", "E"})
        Append(N);
    auto C = Idx->KeyFromText("C"), B = Idx->KeyFromText("B"), Z = Idx->KeyFromText("Z");
    EXPECT_TRUE(Idx->SearchKey(C.data(), 0));
    EXPECT_EQ(Idx->CurrentRecord(), 2);
    // A failed exact search still moves: it stops at the first larger key, here record 2.
    EXPECT_FALSE(Idx->SearchKey(B.data(), 0));
    EXPECT_EQ(Idx->CurrentRecord(), 2);
    EXPECT_TRUE(Idx->SearchKey(B.data(), 1));
    EXPECT_EQ(Idx->CurrentRecord(), 2);
    // Must pass both entries with key C, not just the first, and so reaches record 4.
    EXPECT_TRUE(Idx->SearchKey(C.data(), 2));
    EXPECT_EQ(Idx->CurrentRecord(), 4);
    // Z is larger than every key, so there is no entry at or after it.
    EXPECT_FALSE(Idx->SearchKey(Z.data(), 1));
    File->RemoveIndexLink(Idx.get());
}

// 300 entries need several leaves, so positions have to survive page borders. 7919 leaves 119
// modulo 300, which shares no factor with 300, so each key comes up once.
TEST_F(DbfIdxFileTest, SequentialNumbersReturnToTheirEntries) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
    File->AddIndexLink(Idx.get());
    for (Integer I = 0; I < 300; ++I)
        Append(Format("N%.5d", {(I * 7919) % 300}));
    Idx->First();
    EXPECT_EQ(Idx->SequentialNumber(), 0);
    ASSERT_TRUE(Idx->Next());
    EXPECT_EQ(Idx->SequentialNumber(), 1);
    const Integer FirstRec = Idx->CurrentRecord();
    std::vector<std::pair<Integer, Integer>> Seen;
    // A do loop, because the Next above has already reached the first entry and that one has to be
    // noted as well.
    do
        Seen.emplace_back(Idx->SequentialNumber(), Idx->CurrentRecord());
    while (Idx->Next());
    // Behind the last entry the number is the largest 32-bit integer, just as it is 0 before the
    // first.
    EXPECT_EQ(Idx->SequentialNumber(), 2147483647);
    // Only the way back is asserted: a number noted at an entry must lead to that entry again.
    // Nothing here asks for the numbers to be consecutive.
    for (const auto& [Seq, RecNo] : Seen) {
        Idx->GotoSequential(Seq);
        EXPECT_EQ(Idx->CurrentRecord(), RecNo) << Seq;
    }
    Idx->GotoSequential(1);
    EXPECT_EQ(Idx->CurrentRecord(), FirstRec);
    Idx->GotoPhysical(123);
    EXPECT_EQ(Idx->CurrentRecord(), 123);
    // The estimate may be too high, because above a single leaf it counts full pages, but it may
    // not fall below the real 300.
    EXPECT_GE(Idx->EstimatedCount(), 300);
    File->RemoveIndexLink(Idx.get());
}

// The keys are removed from record 64 down to 1, so the right leaf empties first and the left one
// after it. Each pass scans the whole tag, which catches a parent that still leads to an emptied
// leaf.
TEST_F(DbfIdxFileTest, EmptyingALeafUpdatesItsParent) {
    Open();
    auto Idx = NewIndex("t.mdx");
    Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
    File->AddIndexLink(Idx.get());
    for (Integer I = 0; I < 64; ++I)
        Append(Format("K%.4d", {I}));
    // Remove every key of the right leaf, then of the left.
    for (Integer RecNo = 64; RecNo >= 1; --RecNo) {
        // The key to remove is made from the record's content, so the record is read first. It
        // stays in the table.
        File->ReadRecord(RecNo, Rec.data());
        Idx->DeleteKey(RecNo, Rec.data());
        std::vector<Integer> Want;
        for (Integer R = 1; R < RecNo; ++R)
            Want.push_back(R);
        ASSERT_EQ(Scan(*Idx), Want) << RecNo;
    }
    // Inserting works again in the emptied tree.
    Append("again");
    // The table still has its 64 records, so the new one is number 65, alone in a tag that has
    // lost all its keys.
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{65}));
    File->RemoveIndexLink(Idx.get());
}

// Runs for both file kinds, whose number keys differ in form and length. By value the order is
// -10, -2, 0, 0.05, 0.5, 1234.25, which are records 2, 5, 3, 4, 1, 6; sorting by text or by size
// without the sign would differ.
TEST_F(DbfIdxFileTest, NumericTagsOrderByValue) {
    for (const char* Name : {"t.mdx", "n.ndx"}) {
        SCOPED_TRACE(Name);
        Dir.~TDbfTempDir();
        new (&Dir) TDbfTempDir();
        Open();
        auto Idx = NewIndex(Name);
        Idx->CreateTag("PRICE", "BYPRICE", TIndexOptions());
        File->AddIndexLink(Idx.get());
        for (double P : {0.5, -10.0, 0.0, 0.05, -2.0, 1234.25}) {
            File->InitRecord(Rec.data());
            File->EncodeField(File->FindField("PRICE"), ftFloat, false, Rec.data(), &P);
            File->AppendRecord(Rec.data());
        }
        EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{2, 5, 3, 4, 1, 6}));
        File->RemoveIndexLink(Idx.get());
        Idx.reset();
        File.reset();
    }
}

// The inner block closes the index, so the file is complete before its bytes are patched.
TEST_F(DbfIdxFileTest, DamagedHeaderIsRepairedOnOpening) {
    Open();
    {
        auto Idx = NewIndex("t.mdx");
        Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
    }
    auto Bytes = ReadAllBytes(Dir / "t.mdx");
    // Puts impossible values over the tag header's key length, 10 when written, and its entries
    // per page, 63 when written.
    PutWordLE(&Bytes[4 * 512 + 12], 250);
    PutWordLE(&Bytes[4 * 512 + 14], 500);
    WriteAllBytes(Dir / "t.mdx", Bytes);
    auto Idx = NewIndex("t.mdx", pfExclusiveOpen);
    // Opening does not bring back the old length of 10; it cuts 250 down to 100. The scan below
    // then has to cope with the altered header and still find nothing.
    EXPECT_EQ(Idx->GetKeyLen(), 100);
    EXPECT_TRUE(Scan(*Idx).empty());
}

// The table is reopened for shared use. An index file can still be created beside it, but adding a
// tag to it is refused.
TEST_F(DbfIdxFileTest, OnlyExclusiveTablesTakeNewTags) {
    Open();
    File.reset();
    File = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
    auto Idx = NewIndex("t.mdx", pfReadWriteCreate);
    try {
        Idx->CreateTag("NAME", "X", TIndexOptions());
        ADD_FAILURE();
    } catch (const EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Exclusive access is required for this operation.");
    }
}

// Covers a field type that cannot be indexed, a full tag directory, and deletion by a name in
// another letter case.
TEST_F(DbfIdxFileTest, TagErrors) {
    Open(xBaseIV, "NAME:S10;PAID:L;D:D");
    auto Idx = NewIndex("t.mdx");
    try {
        Idx->CreateTag("PAID", "X", TIndexOptions());
        ADD_FAILURE();
    } catch (const EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Invalid index type: can only be string or float.");
    }
    // 47 is all that fits: the directory has 48 slots and the first is not used for a tag. The
    // refused tag X above must not have taken one either.
    for (Integer I = 0; I < 47; ++I)
        Idx->CreateTag("NAME", Format("T%d", {I}), TIndexOptions());
    try {
        Idx->CreateTag("NAME", "ONEMORE", TIndexOptions());
        ADD_FAILURE();
    } catch (const EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Can not create index: too many indexes in file.");
    }
    Idx->DeleteTag("t5");
    EXPECT_EQ(Idx->GetTagCount(), 46);
    // The later tags move down when one goes: place 5, which held T5, now holds T6.
    EXPECT_EQ(Idx->GetTagName(5), "T6");
}

// An index whose language differs from the table's asks a handler what to do. The answer given
// here lets it open but keeps it from being changed.
TEST_F(DbfIdxFileTest, LocaleMismatchAsksTheEvent) {
    Open();
    {
        auto Idx = NewIndex("t.mdx");
        Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
    }
    auto Bytes = ReadAllBytes(Dir / "t.mdx");
    // Picks whichever of two ids the table does not have, so the mismatch is certain.
    Bytes[31] = static_cast<Byte>(File->GetFileLangId() == 0x57 ? 0x58 : 0x57);
    WriteAllBytes(Dir / "t.mdx", Bytes);
    if (File->GetFileLangId() == 0) GTEST_SKIP() << "table without a language driver";
    TLocaleError Seen = leNone;
    auto Idx = std::make_unique<TIndexFile>(File.get());
    Idx->SetFileName(Dir / "t.mdx");
    Idx->SetMode(pfExclusiveOpen);
    // The handler has to be in place before OpenIndex, where the check happens, which is why this
    // test does not use NewIndex.
    Idx->SetOnLocaleError([&](TLocaleError E, TLocaleSolution& S) {
        Seen = E;
        S = lsNoEdit;
    });
    Idx->OpenIndex();
    EXPECT_EQ(Seen, leTableIndexMismatch);
    EXPECT_TRUE(Idx->GetOpened());
    File->AddIndexLink(Idx.get());
    Append("x");
    // The append goes through although the linked index does not take the key; with lsNoEdit the
    // tag stays as it was.
    EXPECT_TRUE(Scan(*Idx).empty());
    File->RemoveIndexLink(Idx.get());
}

} // namespace

namespace {

// Two tables over the same files each have an index object of their own. An append updates the
// index linked to its own table, so the other object must notice the change in the file before it
// reads or writes.
TEST_F(DbfIdxFileTest, SharedFilesSeeEachOthersKeys) {
    Open();
    {
        auto Idx = NewIndex("t.mdx");
        Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
        Idx->CreateTag("N", "BYN", TIndexOptions());
    }
    File.reset();
    auto FileA = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
    auto FileB = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
    auto Attach = [&](TDbfFile* F) {
        auto Idx = std::make_unique<TIndexFile>(F);
        Idx->SetFileName(Dir / "t.mdx");
        Idx->SetMode(pfReadWriteOpen);
        Idx->OpenIndex();
        F->AddIndexLink(Idx.get());
        return Idx;
    };
    auto IdxA = Attach(FileA.get());
    auto IdxB = Attach(FileB.get());
    std::vector<Byte> R(static_cast<std::size_t>(FileA->GetRecordSize()));
    auto Add = [&](TDbfFile* F, const char* Name, Integer N) {
        F->InitRecord(R.data());
        SetStr(*F, R.data(), "NAME", Name);
        SetInt(*F, R.data(), "N", N);
        return F->AppendRecord(R.data());
    };
    // Odd numbers go through A and even ones through B, so each handle writes right after the
    // other. As 37 and 100 share no factor, the 100 names are all different.
    for (Integer I = 0; I < 100; ++I)
        Add(I % 2 ? FileA.get() : FileB.get(), Format("S%.3d", {(I * 37) % 100}).c_str(), I);
    for (TIndexFile* Idx : {IdxA.get(), IdxB.get()}) {
        Idx->SelectTagByName("BYNAME");
        const auto Recs = Scan(*Idx);
        ASSERT_EQ(Recs.size(), 100u);
        std::vector<AnsiString> Names;
        for (Integer RecNo : Recs) {
            // Reads through FileA for both indexes; the record numbers mean the same in either
            // handle, since both have the same table open.
            FileA->ReadRecord(RecNo, R.data());
            Names.push_back(GetStr(*FileA, R.data(), "NAME"));
        }
        EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end()));
        Idx->SelectTagByName("BYN");
        EXPECT_EQ(Scan(*Idx).size(), 100u);
    }
    FileA->RemoveIndexLink(IdxA.get());
    FileB->RemoveIndexLink(IdxB.get());
}

// A reader keeps the pages of an index that nothing changed; a write by
// another handle, one that leaves the file's size as it was included, is
// seen at the reader's next step, and a reopened file is read afresh.
TEST_F(DbfIdxFileTest, SharedScanKeepsPagesUntilAnotherHandleWrites) {
    Open();
    {
        auto Idx = NewIndex("t.mdx");
        Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
        File->AddIndexLink(Idx.get());
        // The names are M000, M002 up to M078, with gaps between them. Forty entries stay in a
        // single leaf that takes 63, so later keys fit in without a new page.
        for (Integer I = 0; I < 40; ++I)
            Append(Format("M%.3d", {I * 2}), I);
        File->RemoveIndexLink(Idx.get());
    }
    File.reset();
    // Written long ago, as the tables a program opens mostly are.
    const auto Long = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    // Set only after the index has closed, because closing may still write and would bring the
    // time up to date.
    std::filesystem::last_write_time(Dir.OS() + "/t.mdx", Long);
    auto FileA = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
    auto FileB = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
    auto Attach = [&](TDbfFile* F) {
        auto Idx = std::make_unique<TIndexFile>(F);
        Idx->SetFileName(Dir / "t.mdx");
        Idx->SetMode(pfReadWriteOpen);
        Idx->OpenIndex();
        Idx->SelectTagByName("BYNAME");
        F->AddIndexLink(Idx.get());
        return Idx;
    };
    auto IdxA = Attach(FileA.get());
    auto IdxB = Attach(FileB.get());
    std::vector<Byte> R(static_cast<std::size_t>(FileA->GetRecordSize()));
    auto NameOf = [&](Integer RecNo) {
        FileA->ReadRecord(RecNo, R.data());
        return GetStr(*FileA, R.data(), "NAME");
    };
    const Int64 SizeBefore = static_cast<Int64>(std::filesystem::file_size(Dir.OS() + "/t.mdx"));
    std::vector<AnsiString> Seen;
    IdxA->First();
    for (Integer I = 0; I < 10 && IdxA->Next(); ++I)
        Seen.push_back(NameOf(IdxA->CurrentRecord()));
    ASSERT_EQ(Seen.back(), "M018");
    // B adds keys on both sides of A's place, into the leaf A reads.
    FileB->InitRecord(R.data());
    SetStr(*FileB, R.data(), "NAME", "M019");
    FileB->AppendRecord(R.data());
    FileB->InitRecord(R.data());
    SetStr(*FileB, R.data(), "NAME", "M001");
    FileB->AppendRecord(R.data());
    // Confirms that the two new keys went into the existing page. The reader cannot learn of the
    // write from the file's size.
    EXPECT_EQ(static_cast<Int64>(std::filesystem::file_size(Dir.OS() + "/t.mdx")), SizeBefore);
    while (IdxA->Next())
        Seen.push_back(NameOf(IdxA->CurrentRecord()));
    // The ten names already read, then M019 and the thirty from M020 to M078. M001 lies behind the
    // reader's place and is missing here, but the fresh scan below counts it and reaches 42.
    ASSERT_EQ(Seen.size(), 41u);
    EXPECT_EQ(Seen[10], "M019");
    EXPECT_EQ(Seen.back(), "M078");
    EXPECT_EQ(Scan(*IdxA).size(), 42u);
    // Reopened, the file is read afresh.
    FileA->RemoveIndexLink(IdxA.get());
    // The first index object is gone while B writes A000, so the new one has to find that key in
    // the file itself.
    IdxA.reset();
    FileB->InitRecord(R.data());
    SetStr(*FileB, R.data(), "NAME", "A000");
    FileB->AppendRecord(R.data());
    IdxA = Attach(FileA.get());
    const auto Recs = Scan(*IdxA);
    ASSERT_EQ(Recs.size(), 43u);
    EXPECT_EQ(NameOf(Recs.front()), "A000");
    FileA->RemoveIndexLink(IdxA.get());
    FileB->RemoveIndexLink(IdxB.get());
}

// Another handle's write shows at the reader's next step in either
// direction, whether the file was written long ago or a moment ago (when
// its time stamp alone cannot tell a later write from it).
TEST_F(DbfIdxFileTest, SharedStepsInEitherDirectionSeeAnotherHandlesWrite) {
    struct TCase {
        bool Forward;
        bool DatedBack;
    };
    for (const TCase C : {TCase{true, true}, TCase{false, true}, TCase{true, false}, TCase{false, false}}) {
        SCOPED_TRACE(Format("forward %d, dated back %d", {Integer(C.Forward), Integer(C.DatedBack)}).c_str());
        // Clears the previous pass's index; on the first pass there is nothing to remove, and that
        // is no error.
        std::filesystem::remove(Dir.OS() + "/t.mdx");
        Open();
        {
            auto Idx = NewIndex("t.mdx");
            Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
            File->AddIndexLink(Idx.get());
            for (Integer I = 0; I < 40; ++I)
                Append(Format("M%.3d", {I * 2}), I);
            File->RemoveIndexLink(Idx.get());
        }
        File.reset();
        if (C.DatedBack)
            std::filesystem::last_write_time(
                Dir.OS() + "/t.mdx", std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5));
        auto Reader = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
        auto Writer = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
        auto Attach = [&](TDbfFile* F) {
            auto Idx = std::make_unique<TIndexFile>(F);
            Idx->SetFileName(Dir / "t.mdx");
            Idx->SetMode(pfReadWriteOpen);
            Idx->OpenIndex();
            Idx->SelectTagByName("BYNAME");
            F->AddIndexLink(Idx.get());
            return Idx;
        };
        auto IdxR = Attach(Reader.get());
        auto IdxW = Attach(Writer.get());
        std::vector<Byte> R(static_cast<std::size_t>(Reader->GetRecordSize()));
        auto NameOf = [&](Integer RecNo) {
            Reader->ReadRecord(RecNo, R.data());
            return GetStr(*Reader, R.data(), "NAME");
        };
        auto Step = [&] { return C.Forward ? IdxR->Next() : IdxR->Prev(); };
        // Both start outside the entries, so ten steps arrive at the tenth key from that end: M018
        // forwards, M060 backwards.
        C.Forward ? IdxR->First() : IdxR->Last();
        for (Integer I = 0; I < 10; ++I)
            ASSERT_TRUE(Step());
        ASSERT_EQ(NameOf(IdxR->CurrentRecord()), C.Forward ? "M018" : "M060");
        // The next key in the reader's direction, new in the leaf it reads.
        Writer->InitRecord(R.data());
        SetStr(*Writer, R.data(), "NAME", C.Forward ? "M019" : "M059");
        Writer->AppendRecord(R.data());
        ASSERT_TRUE(Step());
        EXPECT_EQ(NameOf(IdxR->CurrentRecord()), C.Forward ? "M019" : "M059");
        // The key after that one moves away from the reader's path.
        const Integer Moved = C.Forward ? 11 : 30;
        // Record R holds twice R - 1, so record 11 is M020 and record 30 is M058, the next key in
        // each direction. The new name A000 lies behind a forward reader and Z999 behind a
        // backward one, so neither should meet it again.
        Writer->LockForEdit(Moved, R.data());
        SetStr(*Writer, R.data(), "NAME", C.Forward ? "A000" : "Z999");
        Writer->RewriteRecord(Moved, R.data());
        ASSERT_TRUE(Step());
        EXPECT_EQ(NameOf(IdxR->CurrentRecord()), C.Forward ? "M022" : "M056");
        Integer Count = 1;
        while (Step())
            ++Count;
        // The key just reached counts as the first. Forwards M022 to M078 are 29 keys, and so are
        // M056 to M000 backwards; one more would mean that the moved or the added key was met
        // again.
        EXPECT_EQ(Count, 29);
        Reader->RemoveIndexLink(IdxR.get());
        Writer->RemoveIndexLink(IdxW.get());
    }
}

} // namespace

namespace {

// An index takes over its table's way of access, and the flag chooses between opening and
// creating. Two kinds ignore the flag: a memory table's index is created anew either way, and a
// read-only table's is only read.
TEST(DbfIdxFileModes, FollowTheTable) {
    struct TCase {
        TPagedFileMode Table;
        bool Create;
        TPagedFileMode Index;
    };
    const std::vector<TCase> Cases = {
        {pfMemoryOpen, false, pfMemoryCreate},     {pfMemoryCreate, true, pfMemoryCreate},
        {pfExclusiveOpen, false, pfExclusiveOpen}, {pfExclusiveOpen, true, pfExclusiveCreate},
        {pfReadWriteOpen, false, pfReadWriteOpen}, {pfReadWriteOpen, true, pfReadWriteCreate},
        {pfReadOnly, false, pfReadOnly},           {pfReadOnly, true, pfReadOnly},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Table));
        EXPECT_EQ(IndexFileMode(C.Table, C.Create), C.Index);
    }
}

// Goes through DbfOpenIndexFile, whose last argument says whether to create the file. The tag and
// its order must survive closing and reopening without being defined again.
TEST_F(DbfIdxFileTest, AttachedProductionIndexKeepsItsTags) {
    Open();
    {
        auto Idx = DbfOpenIndexFile(File.get(), Dir / "t.mdx", true);
        ASSERT_TRUE(Idx);
        Idx->CreateTag("NAME", "BYNAME", TIndexOptions());
        File->AddIndexLink(Idx.get());
        Append("b");
        Append("a");
        File->RemoveIndexLink(Idx.get());
    }
    auto Idx = DbfOpenIndexFile(File.get(), Dir / "t.mdx", false);
    ASSERT_TRUE(Idx);
    EXPECT_EQ(Idx->GetTagName(0), "BYNAME");
    EXPECT_EQ(Scan(*Idx), (std::vector<Integer>{2, 1}));
    TDbfIndexDef Def;
    // Even a tag on a plain field is reported as an expression and as temporary, with the field
    // name as its sort field.
    Idx->FillIndexDef("BYNAME", &Def);
    EXPECT_EQ(Def.GetSortField(), "NAME");
    EXPECT_TRUE(Def.GetOptions().Contains(ixExpression));
    EXPECT_TRUE(Def.GetTemporary());
}

} // namespace

namespace {

// Walks one tag of an .mdx file's bytes: keys ascend within every leaf and
// from leaf to leaf, and every inner key is the largest key of the subtree
// it points to. Answers the subtree's largest key (empty for an empty one).
std::string CheckMdxSubtree(const std::vector<Byte>& Bytes, Integer PageNo, Integer KeyLen, Integer EntryLen,
                            Integer MaxEntries, std::string& Previous, Integer Depth = 0) {
    // The check only reports, so the return below it is what ends the descent when a page leads
    // back to one above it.
    EXPECT_LT(Depth, 8) << "page chain loops";
    if (Depth >= 8) return {};
    const Byte* P = &Bytes.at(static_cast<std::size_t>(PageNo) * 512);
    const Integer Count = GetWordLE(P);
    auto Entry = [&](Integer I) { return P + 8 + I * EntryLen; };
    auto Key = [&](Integer I) { return std::string(reinterpret_cast<const char*>(Entry(I) + 4), KeyLen); };
    // An inner page has one more child than keys, so the slot behind its counted entries holds a
    // block number, while in a leaf it is zero. A page with the full number of entries is taken as
    // a leaf without looking further.
    const bool Inner = Count < MaxEntries && GetDWordLE(Entry(Count)) != 0;
    if (!Inner) {
        for (Integer I = 0; I < Count; ++I) {
            // Previous is passed by reference through the whole walk, so the first key of a leaf
            // is compared with the last key of the leaf before it. Equal keys are allowed.
            EXPECT_LE(Previous, Key(I)) << "leaf " << PageNo << " entry " << I;
            Previous = Key(I);
        }
        return Count ? Key(Count - 1) : std::string();
    }
    std::string Last;
    // Runs to Count inclusive: the last child has no key of its own, so it is walked but not
    // compared with a separator.
    for (Integer I = 0; I <= Count; ++I) {
        const std::string Max = CheckMdxSubtree(Bytes, static_cast<Integer>(GetDWordLE(Entry(I))), KeyLen,
                                                EntryLen, MaxEntries, Previous, Depth + 1);
        if (I < Count) {
            EXPECT_EQ(Key(I), Max) << "separator " << I << " of page " << PageNo;
        }
        // An empty subtree does not erase the largest key found to its left.
        if (!Max.empty()) Last = Max;
    }
    return Last;
}

// Reads the file from disk, so the index has to be flushed first. The tag's header is found
// through its 32-byte directory entry, one slot further on than its number, and the header
// supplies the root and the page's measures.
void CheckMdxTag(const AnsiString& FileName, Integer Tag) {
    const std::vector<Byte> Bytes = ReadAllBytes(FileName);
    const Integer HeaderBlock = static_cast<Integer>(GetDWordLE(&Bytes[512 + 32 * (Tag + 1)]));
    const Byte* H = &Bytes[static_cast<std::size_t>(HeaderBlock) * 512];
    // Starts empty, and the empty string sorts before any key.
    std::string Previous;
    CheckMdxSubtree(Bytes, static_cast<Integer>(GetDWordLE(H)), GetWordLE(H + 12), GetWordLE(H + 18),
                    GetWordLE(H + 14), Previous);
}

// The counts of the root's two leaves after the first split.
std::pair<Integer, Integer> FirstSplitCounts(const AnsiString& FileName) {
    const auto Bytes = ReadAllBytes(FileName);
    const Byte* H = &Bytes[4 * 512];
    const Byte* Root = &Bytes[static_cast<std::size_t>(GetDWordLE(H)) * 512];
    const auto CountOf = [&](Integer EntryOffset) {
        const auto Page = static_cast<std::size_t>(GetDWordLE(Root + EntryOffset));
        return static_cast<Integer>(GetDWordLE(&Bytes[Page * 512]));
    };
    // The two children's block numbers stand at the start of the first two entries, 16 bytes apart
    // with ten-byte keys. This works for the first tag of the file and only once its root is an
    // inner page.
    return {CountOf(8), CountOf(8 + 16)};
}

// Ascending keys overflow the leaf at its end and descending ones at its start. Either way the 64
// entries must be shared 32 and 32, whichever end the new key came in at.
TEST_F(DbfIdxFileTest, SplittingAFullLeafFillsBothPagesEvenly) {
    struct TCase {
        const char* Name;
        bool Ascending;
    };
    for (const TCase& C : std::vector<TCase>{{"ascending keys", true}, {"descending keys", false}}) {
        SCOPED_TRACE(C.Name);
        // 63 entries fill a leaf; the 64th splits it.
        auto Idx = NamesTag(64, C.Ascending);
        Idx->Flush();
        EXPECT_EQ(FirstSplitCounts(Dir / "t.mdx"), std::make_pair(32, 32));
        CheckMdxTag(Dir / "t.mdx", 0);
        File->RemoveIndexLink(Idx.get());
    }
}

// With 32 keys on the left, records 32, 31 and 30 are removed in turn. Once record 32 with K0031
// is gone, the root's key has to become K0030, and CheckMdxTag compares the two.
TEST_F(DbfIdxFileTest, RemovingTheLastKeyOfALeafUpdatesTheSeparatorAbove) {
    auto Idx = NamesTag(64);
    Idx->Flush();
    const Integer LeftCount = FirstSplitCounts(Dir / "t.mdx").first;
    // Take the left leaf's keys from its end: each time the root's key must follow.
    for (Integer RecNo = LeftCount; RecNo > LeftCount - 3; --RecNo) {
        SCOPED_TRACE(RecNo);
        File->ReadRecord(RecNo, Rec.data());
        Idx->DeleteKey(RecNo, Rec.data());
        Idx->Flush();
        CheckMdxTag(Dir / "t.mdx", 0);
    }
    File->RemoveIndexLink(Idx.get());
}

// Shows where the estimate is exact and where it is rough. In one leaf of ten keys, a bound of
// K0003 gives 4 and a bound of A, below every key, gives 0. With 200 keys, a bound of K0005 ends
// in the first child, which counts as a full page of 63.
TEST_F(DbfIdxFileTest, EstimatedCountStopsAtTheRangesHighBound) {
    struct TCase {
        Integer Records;
        const char* High; // none: no range
        Integer Count;    // -1: a full page for every child of the root
    };
    // One leaf counts its entries; above it the root's entries weigh a full page each.
    const std::vector<TCase> Cases = {
        {10, nullptr, 10}, {10, "K0003", 4}, {10, "A", 0}, {200, nullptr, -1}, {200, "K0005", 63},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Records) + " " + (C.High ? C.High : "-"));
        auto Idx = NamesTag(C.Records);
        Idx->Flush();
        const auto Bytes = ReadAllBytes(Dir / "t.mdx");
        const auto Root = static_cast<std::size_t>(GetDWordLE(&Bytes[4 * 512]));
        const Integer RootCount = static_cast<Integer>(GetDWordLE(&Bytes[Root * 512]));
        // The same sign of an inner page as in CheckMdxSubtree: a block number in the slot behind
        // the last counted entry.
        const bool Inner = GetDWordLE(&Bytes[Root * 512 + 8 + static_cast<std::size_t>(RootCount) * 16]) != 0;
        ASSERT_EQ(Inner, C.Records > 63);
        const Integer Children = RootCount + 1;
        // The temporary keys live until the end of this statement, long enough for the SetRange
        // call that gets pointers into them.
        if (C.High) Idx->SetRange(Idx->KeyFromText("").data(), Idx->KeyFromText(C.High).data());
        EXPECT_EQ(Idx->EstimatedCount(), C.Count < 0 ? Children * 63 : C.Count);
        File->RemoveIndexLink(Idx.get());
    }
}

} // namespace

namespace {

// A memory stream that notes where each write lands.
class TWriteLog : public TMemoryStream {
public:
    std::vector<Int64> At;
    // The position is noted before the base class writes, because writing moves it.
    LongInt Write(const void* Buffer, LongInt Count) override {
        At.push_back(GetPosition());
        return TMemoryStream::Write(Buffer, Count);
    }
};

// Pages reach the file in an order that keeps the tree whole at each step:
// the pages a split made before the pages that point to them, the leaves
// before their parent, the tag header (and with it the new root) last.
TEST_F(DbfIdxFileTest, SplitPagesAreWrittenLeavesFirstAndTheRootLast) {
    Open();
    // Declared before the index that writes to it, so it is destroyed after it.
    TWriteLog Log;
    TIndexFile Idx(File.get());
    Idx.SetFileName("t.mdx");
    // Given before OpenIndex, so the index works on this stream, and the file name needs no
    // directory.
    Idx.SetStream(&Log);
    Idx.SetMode(pfMemoryCreate);
    Idx.OpenIndex();
    Idx.CreateTag("NAME", "BYNAME", TIndexOptions());
    File->AddIndexLink(&Idx);
    for (Integer I = 0; I < 63; ++I)
        Append(Format("K%.4d", {I}));
    // Writes out all that is pending, so that the second Flush has only the pages the split
    // touched to write.
    Idx.Flush();
    // While the tree is a single page, the root named in the tag header is the leaf itself. Its
    // number is kept to find that page again after the split.
    const Integer OldLeaf = static_cast<Integer>(GetDWordLE(Idx.GetTagHeader()));
    Append("K0063");
    // Cleared after the append, so the log holds just the order in which Flush writes.
    Log.At.clear();
    Idx.Flush();
    File->RemoveIndexLink(&Idx);
    const Byte* H = Idx.GetTagHeader();
    const Integer Root = static_cast<Integer>(GetDWordLE(H));
    ASSERT_NE(Root, OldLeaf);
    const Integer HeaderPage = 4; // the first tag's header block
    // Gives the place of the first write to a block, or -1 if it was not written.
    auto Position = [&](Integer Block) {
        auto It = std::find(Log.At.begin(), Log.At.end(), static_cast<Int64>(Block) * 512);
        return It == Log.At.end() ? -1 : static_cast<Integer>(It - Log.At.begin());
    };
    // The root's two children: the old leaf and the new one.
    const std::vector<Byte> Bytes(static_cast<const Byte*>(Log.GetMemory()),
                                  static_cast<const Byte*>(Log.GetMemory()) + Log.GetSize());
    const Integer NewLeaf =
        static_cast<Integer>(GetDWordLE(&Bytes[static_cast<std::size_t>(Root) * 512 + 8 + 16]));
    // The four fatal checks are needed before the comparisons: an unwritten page has position -1
    // and would pass as written before the root.
    ASSERT_GE(Position(NewLeaf), 0);
    ASSERT_GE(Position(OldLeaf), 0);
    ASSERT_GE(Position(Root), 0);
    ASSERT_GE(Position(HeaderPage), 0);
    EXPECT_LT(Position(NewLeaf), Position(Root));
    EXPECT_LT(Position(OldLeaf), Position(Root));
    EXPECT_LT(Position(Root), Position(HeaderPage));
}

} // namespace

namespace {

// Notes each take and release of the header lock (record 0's lock byte).
class THeaderLockLog : public TIndexFile {
public:
    using TIndexFile::TIndexFile;
    std::string Events;
    bool LockRange(Int64 Offset, Integer Length, bool Wait) override {
        // Noted before the call is passed on, so an attempt that fails or is repeated also leaves
        // an L.
        if (Offset == HeaderLockByte) Events += 'L';
        return TIndexFile::LockRange(Offset, Length, Wait);
    }
    bool UnlockRange(Int64 Offset, Integer Length) override {
        if (Offset == HeaderLockByte) Events += 'U';
        return TIndexFile::UnlockRange(Offset, Length);
    }

private:
    static constexpr Int64 HeaderLockByte = 0xEFFFFFFE;
};

// A shared file holds its header lock through a whole change: taking a new
// page for a split must not give it up half-way.
TEST_F(DbfIdxFileTest, SharedSplitKeepsTheHeaderLockThroughout) {
    Open();
    // The index is a temporary, gone at the end of this statement, so its exclusive hold ends
    // before the table is reopened for sharing.
    NewIndex("t.mdx")->CreateTag("NAME", "BYNAME", TIndexOptions());
    File.reset();
    File = OpenDbf(Dir / "t.dbf", pfReadWriteOpen);
    THeaderLockLog Idx(File.get());
    Idx.SetFileName(Dir / "t.mdx");
    Idx.SetMode(pfReadWriteOpen);
    Idx.OpenIndex();
    File->AddIndexLink(&Idx);
    for (Integer I = 0; I < 63; ++I)
        Append(Format("K%.4d", {I}));
    // Drops what the 63 earlier appends logged, leaving only the one that splits.
    Idx.Events.clear();
    Append("K0063"); // splits the full leaf and grows a root: two new pages
    File->RemoveIndexLink(&Idx);
    // One take and one release. Giving up the lock while fetching a page would add further
    // letters, such as LULU.
    EXPECT_EQ(Idx.Events, "LU");
    EXPECT_EQ(DbfIdxFileTest_Scan(Idx).size(), 64u);
}

// The key the decoded value of a number field gives: what a tag on any
// expression over that field would hold.
std::vector<Byte> DecodedValueKey(TDbfFile& File, TDbfFieldDef* Field, const Byte* Rec) {
    std::vector<Byte> Key(12);
    // Whole numbers keep to an integer type all the way: a double has 53 bits, so
    // 999999999999999999 would be rounded on its way into the key.
    switch (Field->GetFieldType()) {
    case ftSmallint: {
        int16_t V = 0;
        File.DecodeField(Field, ftSmallint, false, &V, Rec);
        EncodeMdxInteger(V, Key.data());
        break;
    }
    case ftInteger: {
        Integer V = 0;
        File.DecodeField(Field, ftInteger, false, &V, Rec);
        EncodeMdxInteger(V, Key.data());
        break;
    }
    case ftLargeint: {
        Int64 V = 0;
        // A text that cannot be decoded counts as 0, whatever the call may have left in V.
        if (!File.DecodeField(Field, ftLargeint, false, &V, Rec)) V = 0;
        EncodeMdxInteger(V, Key.data());
        break;
    }
    default: {
        double V = 0;
        if (!File.DecodeField(Field, ftFloat, false, &V, Rec)) V = 0;
        EncodeMdxNumber(V, Key.data());
        break;
    }
    }
    return Key;
}

// A tag on one number field packs its keys from the digits as stored; each
// is the key of the field's decoded value, whatever the text holds, and the
// texts that are no plain number are left to the decoded value.
TEST_F(DbfIdxFileTest, NumberFieldKeysAreThoseOfTheDecodedValues) {
    // Each record gets one text in one field, stored once at the right and once at the left. Then
    // a tag is built on each field over all records, so it also meets the records where that field
    // was left as initialised.
    Open(xBaseIV, "S:I4;I:I9;L:I18;F:F20,4;G:F20,12");
    // The last two texts contain a zero byte and so need an explicit length. The final one is
    // split into two literals because "\05" would be read as a single octal escape.
    const std::vector<std::string> Texts = {"",
                                            "0",
                                            "-0",
                                            "7",
                                            "-7",
                                            "007",
                                            "-0007",
                                            "9999",
                                            "-999",
                                            "32767",
                                            "-32768",
                                            "99999999",
                                            "-99999999",
                                            "2147483647",
                                            "-2147483648",
                                            "2147483648",
                                            "-2147483649",
                                            "999999999999999999",
                                            "-99999999999999999",
                                            "100000000000000000",
                                            "1.5",
                                            "-1.5",
                                            "0.05",
                                            "-0.0500",
                                            "0.0000",
                                            "-0.0000",
                                            "123456789012345",
                                            "123456789012344",
                                            "-123456789012344",
                                            "-123456789012345",
                                            "1234567890123456",
                                            "12345678.1234",
                                            "-12345678.1234",
                                            "0.000000000001",
                                            "1.000000000000",
                                            "12345678.123456789012",
                                            "999999999999999.9999",
                                            "9999999999999999.999",
                                            "****",
                                            "********************",
                                            "1e5",
                                            "+5",
                                            "-",
                                            ".",
                                            "5.",
                                            ".5",
                                            "1-2",
                                            "1 2",
                                            "12a",
                                            "--1",
                                            "1.2.3",
                                            "- 5",
                                            std::string("5\0", 2),
                                            std::string("\0"
                                                        "5",
                                                        2)};
    // Entry R - 1 is the text of record R, which holds because the table is new and records are
    // only appended; it serves the trace of a failure.
    std::vector<std::string> Stored;
    for (Integer I = 0; I < File->GetFieldDefs()->GetCount(); ++I) {
        TDbfFieldDef* Field = File->GetFieldDefs()->GetItem(I);
        const auto Size = static_cast<std::size_t>(Field->GetSize());
        for (const std::string& Text : Texts) {
            // A text wider than the field is skipped: -32768 has six characters and is not tried
            // in the four-wide S.
            if (Text.size() > Size) continue;
            // As the engine writes numbers (to the right), and as other programs may (to the left).
            for (const bool Right : {true, false}) {
                File->InitRecord(Rec.data());
                Byte* P = Rec.data() + Field->GetOffset();
                // In the four-wide S, "7" goes to offset 3 at the right and offset 0 at the left.
                // A text as wide as the field gives two equal records.
                std::memcpy(P + (Right ? Size - Text.size() : 0), Text.data(), Text.size());
                File->AppendRecord(Rec.data());
                Stored.push_back(Text);
            }
        }
    }
    const std::vector<std::pair<const char*, TFieldType>> Fields = {
        {"S", ftSmallint}, {"I", ftInteger}, {"L", ftLargeint}, {"F", ftFloat}, {"G", ftFloat}};
    auto Idx = NewIndex("t.mdx");
    for (const auto& [Name, Type] : Fields) {
        SCOPED_TRACE(Name);
        TDbfFieldDef* Field = File->FindField(Name);
        // The type decides both how the expected key is made and which width is passed below, so a
        // change in how field types are derived has to stop the test here.
        ASSERT_EQ(Field->GetFieldType(), Type);
        Idx->CreateTag(Name, Name, TIndexOptions());
        // Fills the tag as a bulk build: the count is announced, the records are given in table
        // order, and EndBuild has to run before the tag is scanned.
        Idx->BeginBuild(File->GetRecordCount());
        for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
            File->ReadRecord(R, Rec.data());
            Idx->InsertKey(R, Rec.data());
        }
        Idx->EndBuild();
        Integer Entries = 0, Packed = 0, PrevRecord = 0;
        std::vector<Byte> Prev;
        Idx->First();
        while (Idx->Next()) {
            const Integer R = Idx->CurrentRecord();
            // In order of value; equal values in record order.
            if (!Prev.empty()) {
                const Integer Order = CompareMdxNumbers(Prev.data(), Idx->CurrentKey().data());
                EXPECT_TRUE(Order < 0 || (Order == 0 && PrevRecord < R)) << "record " << R;
            }
            Prev = Idx->CurrentKey();
            PrevRecord = R;
            File->ReadRecord(R, Rec.data());
            SCOPED_TRACE("record " + std::to_string(R) + " \"" + Stored.at(static_cast<std::size_t>(R - 1)) +
                         "\"");
            EXPECT_EQ(Idx->CurrentKey(), DecodedValueKey(*File, Field, Rec.data()));
            Byte Fast[12];
            // The width of the integer type in bytes, which limits the values that may be packed;
            // 0 stands for a floating field.
            const Integer Width = Type == ftFloat ? 0 : Type == ftSmallint ? 2 : Type == ftInteger ? 4 : 8;
            // When the text is refused there is no fast key to compare, and the check against the
            // decoded value above is the one that counts.
            if (DbfIdxDetail::MdxKeyFromFieldText(Rec.data() + Field->GetOffset(), Field->GetSize(), Width,
                                                  Fast)) {
                ++Packed;
                EXPECT_EQ(std::vector<Byte>(Fast, Fast + 12), Idx->CurrentKey());
            }
            ++Entries;
        }
        EXPECT_EQ(Entries, File->GetRecordCount());
        // The plain numbers are packed straight from their digits.
        EXPECT_GT(Packed, Entries / 2);
    }
}

// Which texts are packed from their digits, and which are left to the decoded value.
TEST(MdxNumbers, PlainNumberTextsArePackedFromTheirDigits) {
    // IntegerBytes has the meaning used above: 0 for a floating field, otherwise the size of the
    // integer type.
    struct TCase {
        const char* Text;
        Integer IntegerBytes;
        bool Packed;
    };
    // The pairs mark the limits. With 2 bytes 32768 is refused and -32768 fits. As a floating
    // field 15 digits are packed and 16 are not, yet the same 16 digits pass as an 8-byte integer,
    // and 12345678.12000000 passes because its last six digits are zeros. The nineteen nines
    // exceed the 8-byte range.
    const std::vector<TCase> Cases = {
        {"   -12", 4, true},
        {"  0.50", 0, true},
        {"      ", 4, true},
        {"-0", 0, true},
        {"1.5", 4, false},
        {"32768", 2, false},
        {"-32768", 2, true},
        {"2147483648", 4, false},
        {"****", 4, false},
        {"1e5", 0, false},
        {"+5", 0, false},
        {"-", 4, false},
        {"5.", 0, false},
        {".5", 0, false},
        {"1 2", 4, false},
        {"1234567890123456", 0, false},
        {"123456789012345", 0, true},
        {"1234567890123456", 8, true},
        {"9999999999999999999", 8, false},
        {"12345678.12000000", 0, true},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        Byte Key[12] = {};
        const auto* Text = reinterpret_cast<const Byte*>(C.Text);
        // The length is passed along, since a field's text has no terminator in a record.
        EXPECT_EQ(DbfIdxDetail::MdxKeyFromFieldText(Text, static_cast<Integer>(std::strlen(C.Text)),
                                                    C.IntegerBytes, Key),
                  C.Packed);
    }
}

// Field texts of every shape: numbers as the engine writes them (right-aligned,
// fixed decimals) and as other programs may (left-aligned, padded with blanks
// or zero bytes, leading zeros), long runs of digits, and texts spoilt by one
// character or made of stray ones. Each gets the model's answer and key bytes
// (the model: the conversion one digit at a time, as first written);
// where a key is packed it is also the key of the value the text reads as.
TEST(MdxNumbers, PackedKeysMatchTheDigitByDigitModelOnRandomTexts) {
    // The seed fixes the generator but not the texts: a uniform_int_distribution may draw
    // differently in each standard library, so a failing text is identified by what is printed,
    // not by its round.
    std::mt19937_64 Random(37);
    const auto Pick = [&](Integer Low, Integer High) {
        return static_cast<Integer>(std::uniform_int_distribution<Integer>(Low, High)(Random));
    };
    // The set includes a zero byte, so the string is built with its length; the one subtracted is
    // the literal's own terminator.
    static constexpr char StrayChars[] = " -+.0123456789e*\0x,";
    const std::string Stray(StrayChars, sizeof StrayChars - 1);
    const auto RandomDigits = [&](Integer N) {
        std::string S;
        for (Integer I = 0; I < N; ++I)
            S += static_cast<char>('0' + Pick(0, 9));
        return S;
    };
    Integer Packed = 0, Refused = 0, Long = 0, Failures = 0;
    // Gives up after ten failures, so that a broken packer does not print thousands of lines.
    for (Integer Round = 0; Round < 200000 && Failures < 10; ++Round) {
        const Integer Size = Pick(1, 24);
        const Integer IntegerBytes = std::array<Integer, 4>{0, 2, 4, 8}[static_cast<std::size_t>(Pick(0, 3))];
        std::string Text;
        // Six shapes in ten are numbers, two are stray characters and two are zeros or blanks.
        const Integer Shape = Pick(0, 9);
        if (Shape <= 5) {
            // A number: sign, leading zeros, digits, perhaps a fraction.
            const Integer Decimals = IntegerBytes == 0 && Pick(0, 2) > 0 ? Pick(1, 12) : 0;
            if (Pick(0, 2) == 0) Text += '-';
            Text += std::string(static_cast<std::size_t>(Pick(0, 3) == 0 ? Pick(1, 5) : 0), '0');
            Text += RandomDigits(Pick(0, 3) == 0 ? Pick(1, 20) : Pick(1, 6));
            if (Decimals) Text += "." + RandomDigits(Decimals);
            // Trailing zeros mean different things: 12 becomes 1200, while 1.5 becomes 1.500 and
            // keeps its value and so its key.
            if (Pick(0, 3) == 0) Text += std::string(static_cast<std::size_t>(Pick(1, 4)), '0');
        } else if (Shape <= 7) {
            // Stray characters.
            for (Integer I = Pick(0, Size); I > 0; --I)
                Text += Stray[static_cast<std::size_t>(Pick(0, static_cast<Integer>(Stray.size()) - 1))];
        } else {
            // Zeros and blanks: "0", "-0", "0.000", "-", "".
            Text = std::string(Pick(0, 1) ? "-" : "") +
                   std::string(static_cast<std::size_t>(Pick(0, 3)), '0') +
                   (Pick(0, 1) ? "." + std::string(static_cast<std::size_t>(Pick(1, 5)), '0') : "");
        }
        // One character spoilt now and then.
        if (!Text.empty() && Pick(0, 7) == 0)
            Text[static_cast<std::size_t>(Pick(0, static_cast<Integer>(Text.size()) - 1))] =
                Stray[static_cast<std::size_t>(Pick(0, static_cast<Integer>(Stray.size()) - 1))];
        // The cut can fall anywhere, so it also yields texts such as "5." or a number that has
        // lost its last digits.
        if (static_cast<Integer>(Text.size()) > Size) Text.resize(static_cast<std::size_t>(Size));
        // Right-aligned in blanks, or left-aligned padded with blanks or zero bytes.
        std::vector<Byte> Field(static_cast<std::size_t>(Size), ' ');
        const std::size_t Room = Field.size() - Text.size();
        // 0 puts the text at the right in blanks, 1 at the left in blanks, 2 at the left with zero
        // bytes behind it.
        const Integer Align = Pick(0, 2);
        if (Align == 2) std::fill(Field.begin(), Field.end(), Byte(0));
        std::memcpy(Field.data() + (Align == 0 ? Room : 0), Text.data(), Text.size());

        Byte Expected[12], Got[12];
        // Both buffers start with the same filler. A refusal must leave the same bytes in both,
        // and a key byte left unwritten by both would still differ from the key of the value
        // further down.
        std::memset(Expected, 0xAB, sizeof Expected);
        std::memset(Got, 0xAB, sizeof Got);
        const bool ModelPacked =
            DbfIdxDetail::MdxKeyFromLongFieldText(Field.data(), Size, IntegerBytes, Expected);
        const bool FastPacked = DbfIdxDetail::MdxKeyFromFieldText(Field.data(), Size, IntegerBytes, Got);
        const std::string Shown = "\"" + std::string(Field.begin(), Field.end()) + "\" of " +
                                  std::to_string(Size) + " bytes, integer bytes " +
                                  std::to_string(IntegerBytes);
        if (FastPacked != ModelPacked || std::memcmp(Got, Expected, sizeof Got) != 0) {
            ++Failures;
            ADD_FAILURE() << Shown << ": packed " << FastPacked << ", the model " << ModelPacked;
            continue;
        }
        // A refused text has no key, so there is nothing to compare with its value.
        if (!ModelPacked) {
            ++Refused;
            continue;
        }
        ++Packed;
        // Digits from the first that is not zero: beyond 16 take the general path.
        const auto First =
            std::find_if(Field.begin(), Field.end(), [](Byte B) { return B >= '1' && B <= '9'; });
        Long += std::count_if(First, Field.end(), [](Byte B) { return B >= '0' && B <= '9'; }) > 16;
        // The key of the value the text reads as.
        std::string Plain(Field.begin(), Field.end());
        // strtoll and strtod stop at the first zero byte. Without this, a field made of a zero
        // byte and then "5" would read as 0.
        Plain.erase(std::remove(Plain.begin(), Plain.end(), '\0'), Plain.end());
        Byte OfValue[12];
        // Integers are read with strtoll, since going through a double would lose digits beyond 53
        // bits.
        if (IntegerBytes != 0)
            EncodeMdxInteger(std::strtoll(Plain.c_str(), nullptr, 10), OfValue);
        else
            EncodeMdxNumber(std::strtod(Plain.c_str(), nullptr), OfValue);
        if (std::memcmp(Got, OfValue, sizeof Got) != 0) {
            ++Failures;
            ADD_FAILURE() << Shown << ": not the key of its value";
        }
    }
    // Every kind of answer was met, long texts among the packed ones.
    EXPECT_GT(Packed, 50000);
    // These floors watch the generator: if its shapes changed so that hardly any text was refused,
    // or hardly any long one packed, the agreement above would prove little.
    EXPECT_GT(Refused, 20000);
    EXPECT_GT(Long, 100);
}

} // namespace

// The two words a build sorts numbers by are the sort form's bytes, for
// every shape of key: zero marks, both signs, any digits.
TEST(MdxSortWords, AreTheSortFormsBytes) {
    std::mt19937 Random(77);
    for (Integer N = 0; N < 200000; ++N) {
        Byte Key[12];
        for (Byte& B : Key)
            B = static_cast<Byte>(Random());
        // Clears four bits of the second byte in every fourth key; random bytes alone would give
        // that pattern only once in sixteen.
        if (N % 4 == 0) Key[1] &= 0x87; // zero marks
        Byte Form[DbfIdxDetail::MdxSortFormLen];
        DbfIdxDetail::MdxSortForm(Key, Form);
        // The expected words are put together from the form's bytes with the first byte in the
        // highest place. Comparing the words as unsigned numbers, Head before Tail, then gives the
        // same order as comparing the bytes from the front.
        UInt64 Head = 0, Tail = 0;
        for (Integer I = 0; I < 8; ++I)
            Head = Head << 8 | Form[I];
        // Takes the bytes after the eighth, so Tail has them in its low end with zeros above.
        for (Integer I = 8; I < DbfIdxDetail::MdxSortFormLen; ++I)
            Tail = Tail << 8 | Form[I];
        UInt64 GotHead = 0, GotTail = 0;
        DbfIdxDetail::MdxSortWords(Key, GotHead, GotTail);
        // Fatal, so a wrong word stops the run at the first bad key instead of reporting up to
        // 200000 of them.
        ASSERT_EQ(GotHead, Head) << "key " << N;
        ASSERT_EQ(GotTail, Tail) << "key " << N;
    }
}
