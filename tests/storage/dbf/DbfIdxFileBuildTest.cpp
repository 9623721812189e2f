#include "storage/dbf/DbfIdxFile.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

namespace {

// The entries of a tag in index order: record and key.
using TEntries = std::vector<std::pair<Integer, std::vector<Byte>>>;

TEntries Entries(TIndexFile& Idx) {
    TEntries Out;
    Idx.First();
    while (Idx.Next())
        Out.emplace_back(Idx.CurrentRecord(), Idx.CurrentKey());
    return Out;
}

std::vector<Integer> RecordsBackwards(TIndexFile& Idx) {
    std::vector<Integer> Out;
    Idx.Last();
    while (Idx.Prev())
        Out.push_back(Idx.CurrentRecord());
    return Out;
}

// The tree of one tag from the file's bytes: every leaf at the same depth,
// counts within the page, every inner key (the pointer entry's too) the last
// key of the subtree below it. Answers the subtree's last key; counts leaf entries.
struct TTreeWalk {
    std::vector<Byte> Bytes;
    bool Mdx;
    Integer KeyLen, EntryLen, MaxEntries;
    std::set<Integer> LeafDepths;
    Integer LeafEntries = 0;

    const Byte* Page(Integer PageNo) const { return &Bytes.at(static_cast<std::size_t>(PageNo) * 512); }
    const Byte* Entry(const Byte* P, Integer I) const { return P + (Mdx ? 8 : 4) + I * EntryLen; }
    Integer Child(const Byte* P, Integer I) const { return static_cast<Integer>(GetDWordLE(Entry(P, I))); }
    std::vector<Byte> Key(const Byte* P, Integer I) const {
        const Byte* K = Entry(P, I) + (Mdx ? 4 : 8);
        return std::vector<Byte>(K, K + KeyLen);
    }
    std::vector<Byte> Walk(Integer PageNo, Integer Depth) {
        EXPECT_LT(Depth, 8) << "page chain loops";
        if (Depth >= 8) return {};
        const Byte* P = Page(PageNo);
        const Integer Count = static_cast<Integer>(GetWordLE(P));
        EXPECT_LE(Count, MaxEntries) << "page " << PageNo;
        const bool Inner = Count < MaxEntries && Child(P, Mdx ? Count : 0) != 0;
        if (!Inner) {
            LeafDepths.insert(Depth);
            LeafEntries += Count;
            return Count ? Key(P, Count - 1) : std::vector<Byte>();
        }
        EXPECT_LE(Count, MaxEntries - 1) << "inner page " << PageNo;
        std::vector<Byte> Last;
        for (Integer I = 0; I <= Count; ++I) {
            Last = Walk(Child(P, I), Depth + 1);
            EXPECT_EQ(Key(P, I), Last) << "entry " << I << " of page " << PageNo;
        }
        return Last;
    }
};

// Walks the first tag of an index file; answers the leaf entries.
Integer CheckTree(const AnsiString& FileName) {
    TTreeWalk W;
    W.Bytes = ReadAllBytes(FileName);
    W.Mdx = EndsText(".mdx", FileName);
    const std::size_t Header = W.Mdx ? GetDWordLE(&W.Bytes.at(512 + 32)) * 512 : 0;
    const Byte* H = &W.Bytes.at(Header);
    W.KeyLen = GetWordLE(H + 12);
    W.MaxEntries = GetWordLE(H + 14);
    W.EntryLen = GetWordLE(H + 18);
    W.Walk(static_cast<Integer>(GetDWordLE(H)), 0);
    EXPECT_EQ(W.LeafDepths.size(), 1u) << "leaves at different depths";
    return W.LeafEntries;
}

struct TCase {
    const char* Name;
    const char* File;
    const char* Expression;
    TIndexOptions Options;
    Integer Records;
};

class DbfIdxFileBuild : public ::testing::Test {
protected:
    // Records with repeated names, codes and numbers (negative and zero among
    // them); every seventh marked deleted.
    void MakeTable(Integer Records) {
        TDbfFieldDefs D;
        AddDefs(&D, "NAME:S10;N:I;CODE:S4");
        CreateDbf(Dir / "t.dbf", xBaseIV, &D);
        File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
        Rec.assign(static_cast<std::size_t>(File->GetRecordSize()), 0);
        for (Integer I = 0; I < Records; ++I)
            Add(I, Records);
    }
    void Add(Integer I, Integer Records) {
        File->InitRecord(Rec.data());
        SetStr(*File, Rec.data(), "NAME", Format("K%.4d", {(I * 7919) % (Records / 2 + 1)}));
        SetInt(*File, Rec.data(), "N", (I * 31) % 97 - 48);
        SetStr(*File, Rec.data(), "CODE", Format("C%d", {I % 23}));
        if (I % 7 == 3) Rec[0] = '*';
        File->AppendRecord(Rec.data());
    }
    std::unique_ptr<TIndexFile> NewIndex(const AnsiString& Name, const TCase& C) {
        auto Idx = std::make_unique<TIndexFile>(File.get());
        Idx->SetFileName(Dir / Name);
        Idx->SetMode(pfExclusiveCreate);
        Idx->OpenIndex();
        Idx->CreateTag(C.Expression, "T", C.Options);
        return Idx;
    }

    TDbfTempDir Dir;
    std::unique_ptr<TDbfFile> File;
    std::vector<Byte> Rec;
};

// A tag filled at once holds what one insert per record gives it: the same
// entries in the same order, in a sound tree that takes later changes.
TEST_F(DbfIdxFileBuild, HoldsWhatInsertingEveryRecordGives) {
    const std::vector<TCase> Cases = {
        {"no records", "b.mdx", "NAME", {}, 0},
        {"one record", "b.mdx", "NAME", {}, 1},
        {"one full leaf", "b.mdx", "NAME", {}, 63},
        {"one key more", "b.mdx", "NAME", {}, 64},
        {"three levels", "b.mdx", "NAME", {}, 5000},
        {"descending", "b.mdx", "NAME", TIndexOptions{ixDescending}, 700},
        {"numbers", "b.mdx", "N", {}, 700},
        {"numbers descending", "b.mdx", "N", TIndexOptions{ixDescending}, 700},
        {"unique", "b.mdx", "CODE", TIndexOptions{ixUnique}, 200},
        {"distinct", "b.mdx", "CODE", TIndexOptions{ixPrimary}, 200},
        {"expression", "b.mdx", "CODE+NAME", {}, 700},
        {"single index, numbers", "b.ndx", "N", {}, 700},
        {"single index, names", "b.ndx", "NAME", TIndexOptions{ixDescending}, 700},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        File.reset();
        Dir.~TDbfTempDir();
        new (&Dir) TDbfTempDir();
        MakeTable(C.Records);
        const AnsiString Ext = EndsText(".mdx", C.File) ? ".mdx" : ".ndx";
        auto Built = NewIndex(C.File, C);
        File->RebuildIndex(Built.get(), "");
        auto Inserted = NewIndex("i" + Ext, C);
        for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
            File->ReadRecord(R, Rec.data());
            Inserted->InsertKey(R, Rec.data());
        }
        Inserted->Flush();
        const TEntries Want = Entries(*Inserted);
        EXPECT_EQ(Entries(*Built), Want);
        EXPECT_EQ(RecordsBackwards(*Built), RecordsBackwards(*Inserted));
        EXPECT_EQ(CheckTree(Dir / C.File), static_cast<Integer>(Want.size()));
        EXPECT_FALSE(Built->GetChangeMark());

        // Full pages split as records come and go.
        File->AddIndexLink(Built.get());
        File->AddIndexLink(Inserted.get());
        // (A distinct tag refuses the repeated codes new records bring.)
        if (!C.Options.Contains(ixPrimary))
            for (Integer I = 0; I < 150; ++I)
                Add(I * 13 + 5, C.Records + 1);
        for (Integer R = 1; R <= File->GetRecordCount(); R += 5) {
            File->ReadRecord(R, Rec.data());
            Built->DeleteKey(R, Rec.data());
            Inserted->DeleteKey(R, Rec.data());
        }
        File->RemoveIndexLink(Built.get());
        File->RemoveIndexLink(Inserted.get());
        Built->Flush();
        const TEntries After = Entries(*Inserted);
        EXPECT_EQ(Entries(*Built), After);
        EXPECT_EQ(CheckTree(Dir / C.File), static_cast<Integer>(After.size()));

        // What reaches the file is what a new handle reads.
        Built.reset();
        auto Again = DbfOpenIndexFile(File.get(), Dir / C.File, false);
        ASSERT_TRUE(Again);
        EXPECT_EQ(Entries(*Again), After);
    }
}

// Two builds at once on one thread, a large one after a small one: each
// keeps its own keys whatever working space the builds share.
TEST_F(DbfIdxFileBuild, BuildsAtTheSameTimeKeepTheirOwnKeys) {
    MakeTable(3000);
    const TCase Names{"", "a.mdx", "NAME", {}, 3000},
        Numbers{"", "b.mdx", "N", TIndexOptions{ixDescending}, 3000};
    for (Integer Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        auto A = NewIndex(Round ? "a2.mdx" : "a.mdx", Names);
        auto B = NewIndex(Round ? "b2.mdx" : "b.mdx", Numbers);
        auto WantA = NewIndex(Round ? "wa2.mdx" : "wa.mdx", Names);
        auto WantB = NewIndex(Round ? "wb2.mdx" : "wb.mdx", Numbers);
        A->BeginBuild(File->GetRecordCount());
        B->BeginBuild(Round ? 10 : File->GetRecordCount());
        for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
            File->ReadRecord(R, Rec.data());
            // The second round leaves most records out of the first tag.
            if (Round == 0 || R % 11 == 0) {
                A->InsertKey(R, Rec.data());
                WantA->InsertKey(R, Rec.data());
            }
            B->InsertKey(R, Rec.data());
            WantB->InsertKey(R, Rec.data());
        }
        B->EndBuild();
        A->EndBuild();
        EXPECT_EQ(Entries(*A), Entries(*WantA));
        EXPECT_EQ(Entries(*B), Entries(*WantB));
    }
}

// A memory stream that refuses every write while told to.
class TRefusingStream : public TMemoryStream {
public:
    bool Refuse = false;
    LongInt Write(const void* Buffer, LongInt Count) override {
        return Refuse ? 0 : TMemoryStream::Write(Buffer, Count);
    }
};

// Builds that end badly leave the working space they share with later
// builds sound: one left when reading a record fails, one whose pages cannot
// be written; tags of other key lengths still build right after them.
TEST_F(DbfIdxFileBuild, BuildsThatEndBadlyLeaveLaterBuildsSound) {
    MakeTable(3000);
    for (bool Abandoned : {true, false}) {
        TRefusingStream Refusing;
        TIndexFile Failing(File.get());
        Failing.SetFileName("f.mdx");
        Failing.SetStream(&Refusing);
        Failing.SetMode(pfMemoryCreate);
        Failing.OpenIndex();
        Failing.CreateTag("CODE+NAME", "T", TIndexOptions());
        Failing.Flush();
        Failing.BeginBuild(File->GetRecordCount());
        try {
            for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
                if (Abandoned && R == 2000) throw EInOutError("read failed", 5);
                File->ReadRecord(R, Rec.data());
                Failing.InsertKey(R, Rec.data());
            }
            Refusing.Refuse = true;
            Failing.EndBuild();
            Failing.Flush();
            EXPECT_TRUE(Failing.GetWriteError());
        } catch (const EInOutError&) {
            EXPECT_TRUE(Abandoned);
        }
        Refusing.Refuse = false;
    }
    const TCase Cases[] = {{"numbers", "n.mdx", "N", TIndexOptions{ixDescending}, 3000},
                           {"names", "s.mdx", "NAME", {}, 3000},
                           {"single numbers", "n.ndx", "N", {}, 3000}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        auto Built = NewIndex(C.File, C);
        File->RebuildIndex(Built.get(), "");
        auto Inserted = NewIndex(AnsiString("i") + C.File, C);
        for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
            File->ReadRecord(R, Rec.data());
            Inserted->InsertKey(R, Rec.data());
        }
        EXPECT_EQ(Entries(*Built), Entries(*Inserted));
    }
}

// A memory stream that notes where each write lands and how long it is.
class TWriteLog : public TMemoryStream {
public:
    std::vector<std::pair<Int64, Int64>> Writes;
    LongInt Write(const void* Buffer, LongInt Count) override {
        Writes.emplace_back(GetPosition(), GetPosition() + Count);
        return TMemoryStream::Write(Buffer, Count);
    }
    // The last write that covered a page (of 512-byte blocks), -1 for none.
    Integer LastWriteOf(Integer Block, Integer Blocks) const {
        const Int64 From = Int64(Block) * 512, To = From + Int64(Blocks) * 512;
        for (std::size_t I = Writes.size(); I-- > 0;)
            if (Writes[I].first < To && Writes[I].second > From) return static_cast<Integer>(I);
        return -1;
    }
};

// A built tag's pages reach the file before the pages that point to them,
// the tag header (with the new root) after them all.
TEST_F(DbfIdxFileBuild, WritesLeavesFirstAndTheTagHeaderLast) {
    MakeTable(5000);
    TWriteLog Log;
    TIndexFile Idx(File.get());
    Idx.SetFileName("t.mdx");
    Idx.SetStream(&Log);
    Idx.SetMode(pfMemoryCreate);
    Idx.OpenIndex();
    Idx.CreateTag("NAME", "T", TIndexOptions());
    Idx.BeginBuild();
    for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
        File->ReadRecord(R, Rec.data());
        Idx.InsertKey(R, Rec.data());
    }
    Log.Writes.clear();
    Idx.EndBuild();
    Idx.Flush();
    const std::vector<Byte> Bytes(static_cast<const Byte*>(Log.GetMemory()),
                                  static_cast<const Byte*>(Log.GetMemory()) + Log.GetSize());
    const Integer HeaderBlock = static_cast<Integer>(GetDWordLE(&Bytes[512 + 32]));
    const Integer Root =
        static_cast<Integer>(GetDWordLE(&Bytes[static_cast<std::size_t>(HeaderBlock) * 512]));
    const Integer HeaderWrite = Log.LastWriteOf(HeaderBlock, 2);
    ASSERT_GE(HeaderWrite, 0);
    Integer Children = 0;
    std::vector<Integer> Pending{Root};
    while (!Pending.empty()) {
        const Integer PageNo = Pending.back();
        Pending.pop_back();
        const Byte* P = &Bytes[static_cast<std::size_t>(PageNo) * 512];
        const Integer Count = static_cast<Integer>(GetWordLE(P));
        const Integer Written = Log.LastWriteOf(PageNo, 2);
        EXPECT_GE(Written, 0) << "page " << PageNo;
        EXPECT_LT(Written, HeaderWrite) << "page " << PageNo;
        if (Count >= 63 || GetDWordLE(P + 8 + Count * 16) == 0) continue;
        for (Integer I = 0; I <= Count; ++I) {
            const Integer Child = static_cast<Integer>(GetDWordLE(P + 8 + I * 16));
            EXPECT_LT(Log.LastWriteOf(Child, 2), Written) << "page " << Child << " under " << PageNo;
            Pending.push_back(Child);
            ++Children;
        }
    }
    EXPECT_GT(Children, 80); // three levels: the root's children and theirs
}

// From the first page of a build until the tag is flushed, the file says it
// is being changed; a crash in between makes the table build it again.
TEST_F(DbfIdxFileBuild, FileIsMarkedAsBeingChangedUntilFlushed) {
    MakeTable(300);
    TCase C{"", "t.mdx", "NAME", {}, 300};
    auto Idx = NewIndex("t.mdx", C);
    Idx->Flush();
    EXPECT_EQ(ReadAllBytes(Dir / "t.mdx").at(47), 0);
    Idx->BeginBuild();
    for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
        File->ReadRecord(R, Rec.data());
        Idx->InsertKey(R, Rec.data());
    }
    Idx->EndBuild();
    EXPECT_EQ(ReadAllBytes(Dir / "t.mdx").at(47), 1);
    Idx->Flush();
    EXPECT_EQ(ReadAllBytes(Dir / "t.mdx").at(47), 0);
}

} // namespace

// Numbers whose first ten digits agree and whose last five differ, of both
// signs, with zeros and repeats: a build orders them as inserting does, in
// either direction, and a unique tag keeps the first of each value.
TEST_F(DbfIdxFileBuild, LongNumbersAgreeingInTheirFirstDigitsOrderAsInserted) {
    const std::vector<TIndexOptions> Options = {{}, TIndexOptions{ixDescending}, TIndexOptions{ixUnique},
                                                TIndexOptions{ixUnique, ixDescending}};
    std::mt19937 Random(20261214);
    const auto Pick = [&](Integer Lo, Integer Hi) {
        return std::uniform_int_distribution<Integer>(Lo, Hi)(Random);
    };
    for (const TIndexOptions& O : Options) {
        File.reset();
        Dir.~TDbfTempDir();
        new (&Dir) TDbfTempDir();
        TDbfFieldDefs D;
        AddDefs(&D, "V:F20,4");
        CreateDbf(Dir / "t.dbf", xBaseIV, &D);
        File = OpenDbf(Dir / "t.dbf", pfExclusiveOpen);
        Rec.assign(static_cast<std::size_t>(File->GetRecordSize()), 0);
        const TDbfFieldDef* Field = File->FindField("V");
        for (Integer I = 0; I < 1500; ++I) {
            File->InitRecord(Rec.data());
            // 1234567890.xxxx and 123456789.0xxxx share their leading digits.
            std::string Text = Pick(0, 9) == 0 ? "0" : Pick(0, 1) ? "1234567890." : "123456789.0";
            if (Text != "0") Text += std::to_string(Pick(0, 3) * 1000 + Pick(0, 3));
            if (Pick(0, 2) == 0) Text.insert(0, "-");
            if (Text.size() > static_cast<std::size_t>(Field->GetSize())) Text.resize(Field->GetSize());
            std::memset(Rec.data() + Field->GetOffset(), ' ', static_cast<std::size_t>(Field->GetSize()));
            std::memcpy(Rec.data() + Field->GetOffset() + Field->GetSize() - Text.size(), Text.data(),
                        Text.size());
            File->AppendRecord(Rec.data());
        }
        const TCase C{"long numbers", "b.mdx", "V", O, 0};
        auto Built = NewIndex("b.mdx", C);
        File->RebuildIndex(Built.get(), "");
        auto Inserted = NewIndex("i.mdx", C);
        for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
            File->ReadRecord(R, Rec.data());
            Inserted->InsertKey(R, Rec.data());
        }
        const TEntries Want = Entries(*Inserted);
        EXPECT_GT(Want.size(), 20u);
        EXPECT_EQ(Entries(*Built), Want);
        EXPECT_EQ(CheckTree(Dir / "b.mdx"), static_cast<Integer>(Want.size()));
    }
}
