#include "storage/dbf/DbfIdxFile.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfParser.h"
#include "storage/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstring>
#include <map>
#include <random>
#include <set>

namespace {

// Every kind of tag a build sorts apart: plain, descending, unique and
// distinct, each both ways.
const std::vector<TIndexOptions>& TagOptionSets() {
    static const std::vector<TIndexOptions> Sets = {{},
                                                    TIndexOptions{ixDescending},
                                                    TIndexOptions{ixUnique},
                                                    TIndexOptions{ixPrimary},
                                                    TIndexOptions{ixUnique, ixDescending},
                                                    TIndexOptions{ixPrimary, ixDescending}};
    return Sets;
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

namespace {

// A table of character fields of many widths (odd ones, and past sixteen)
// on FileName, in the collation of Lang.
std::unique_ptr<TDbfFile> MakeTextTable(const AnsiString& FileName, Byte Lang) {
    TDbfFieldDefs D;
    AddDefs(&D, "A:S1;B:S3;C:S8;D:S12;E:S16;F:S17;G:S23;H:S40;N:I");
    auto File = std::make_unique<TDbfFile>();
    File->SetFileName(FileName);
    File->SetMode(pfExclusiveCreate);
    File->SetFileLangId(Lang);
    File->Open();
    File->CreateTable(&D);
    return File;
}

// The records of a tag in the order of a model: keys compared weight by
// weight (descending: turned around), equal keys in record order; unique:
// the first record of each key; distinct: neither deleted records.
std::vector<Integer> ModelOrder(const std::vector<std::pair<Integer, std::vector<Byte>>>& Keys,
                                const Byte* Weights, bool Descending) {
    const auto Weigh = [&](const std::vector<Byte>& K) {
        std::vector<Byte> W(K);
        if (Weights)
            for (Byte& B : W)
                B = Weights[B];
        return W;
    };
    std::vector<std::pair<std::vector<Byte>, Integer>> Weighed;
    for (const auto& [RecNo, Key] : Keys)
        Weighed.emplace_back(Weigh(Key), RecNo);
    std::stable_sort(Weighed.begin(), Weighed.end(), [&](const auto& A, const auto& B) {
        return Descending ? B.first < A.first : A.first < B.first;
    });
    std::vector<Integer> Out;
    for (std::size_t I = 0; I < Weighed.size(); ++I)
        Out.push_back(Weighed[I].second);
    return Out;
}

} // namespace

// Character tags built at once on random tables hold what one insert per
// record gives them, and what a model of the collation orders: fields of
// many widths, several collations (binary, weighed, case-blind), both
// directions, unique and distinct, many equal keys and long shared
// prefixes, a plain field and an expression.
TEST_F(DbfIdxFileBuild, CharacterTagsOfRandomTablesHoldWhatInsertingGives) {
    std::mt19937 Random(1214);
    const auto Pick = [&](Integer Lo, Integer Hi) {
        return std::uniform_int_distribution<Integer>(Lo, Hi)(Random);
    };
    const Byte Langs[] = {0x57, 0x58, 0x61, 0x26, 0x37, 0x0F};
    const char* const Expressions[] = {"A", "B", "C", "D", "E", "F", "G", "H", "C+F", "H+A"};
    const std::vector<TIndexOptions>& Options = TagOptionSets();
    const std::string Alphabet = std::string("aAbBzZ09 ~.") + "\xE4\xC4\x80\xE9\xC9\xFF";
    std::set<std::string> Seen; // kinds of collation met
    for (Integer Round = 0; Round < 36; ++Round) {
        const Byte Lang = Langs[static_cast<std::size_t>(Round) % std::size(Langs)];
        const char* Expression = Expressions[static_cast<std::size_t>(Pick(0, static_cast<Integer>(std::size(Expressions)) - 1))];
        const TIndexOptions O = Options[static_cast<std::size_t>(Round / 6 + Pick(0, 5)) % Options.size()];
        SCOPED_TRACE(Format("round %d, language %d, %s", {Round, Integer(Lang), AnsiString(Expression)}));
        File.reset();
        Dir.~TDbfTempDir();
        new (&Dir) TDbfTempDir();
        File = MakeTextTable(Dir / "t.dbf", Lang);
        Rec.assign(static_cast<std::size_t>(File->GetRecordSize()), 0);
        // Texts from a few prefixes, often one of a small pool, so that
        // keys repeat and agree in their first bytes.
        const std::string Prefixes[] = {"", "SAMEPREFIXSAMEPREFIX", "aaaaaaaa", "Ab\xE4"};
        std::vector<std::string> Pool;
        for (Integer I = 0; I < 25; ++I) {
            std::string T = Prefixes[static_cast<std::size_t>(Pick(0, 3))];
            for (Integer L = Pick(0, 30); L > 0; --L)
                T += Alphabet[static_cast<std::size_t>(Pick(0, static_cast<Integer>(Alphabet.size()) - 1))];
            Pool.push_back(T);
        }
        const Integer Records = Pick(1, 3) == 1 ? Pick(2100, 3000) : Pick(1, 900);
        for (Integer I = 0; I < Records; ++I) {
            File->InitRecord(Rec.data());
            for (const char* Name : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
                const TDbfFieldDef* Field = File->FindField(Name);
                std::string T = Pool[static_cast<std::size_t>(Pick(0, 24))];
                if (Pick(0, 1))
                    for (char& Ch : T)
                        if (Pick(0, 3) == 0)
                            Ch = Alphabet[static_cast<std::size_t>(Pick(0, static_cast<Integer>(Alphabet.size()) - 1))];
                T.resize(static_cast<std::size_t>(Field->GetSize()), ' ');
                std::memcpy(Rec.data() + Field->GetOffset(), T.data(), T.size());
            }
            if (Pick(0, 8) == 0) Rec[0] = '*';
            File->AppendRecord(Rec.data());
        }
        const TCase C{"", "b.mdx", Expression, O, Records};
        auto Built = NewIndex("b.mdx", C);
        const TCollation* Collation = Built->GetCollation();
        const Byte* Weights = Collation ? Collation->Weights : nullptr;
        if (!Weights)
            Seen.insert("binary");
        else
            for (int B = 1; B < 256; ++B)
                if (Weights[B] == Weights[B - 1] || Weights[B] < Weights[B - 1]) Seen.insert("weighed");
        if (Weights && Weights[static_cast<unsigned char>('a')] == Weights[static_cast<unsigned char>('A')])
            Seen.insert("case-blind");
        if (Round % 2)
            File->RebuildIndex(Built.get(), "");
        else {
            Built->BeginBuild(Records / 3);
            for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
                File->ReadRecord(R, Rec.data());
                Built->InsertKey(R, Rec.data());
            }
            Built->EndBuild();
        }
        Built->Flush();
        auto Inserted = NewIndex("i.mdx", C);
        std::vector<std::pair<Integer, std::vector<Byte>>> Keys;
        for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
            File->ReadRecord(R, Rec.data());
            Inserted->InsertKey(R, Rec.data());
            if (!(O.Contains(ixPrimary) && Rec[0] == '*')) Keys.emplace_back(R, Inserted->ExtractKey(Rec.data()));
        }
        const TEntries Want = Entries(*Inserted);
        EXPECT_EQ(Entries(*Built), Want);
        EXPECT_EQ(RecordsBackwards(*Built), RecordsBackwards(*Inserted));
        EXPECT_EQ(CheckTree(Dir / "b.mdx"), static_cast<Integer>(Want.size()));
        // The model: every record's key in order; unique keeps the first of each.
        std::vector<Integer> Order = ModelOrder(Keys, Weights, O.Contains(ixDescending));
        if (O.Contains(ixUnique) || O.Contains(ixPrimary)) {
            std::map<Integer, std::vector<Byte>> Weighed;
            for (const auto& [RecNo, Key] : Keys) {
                std::vector<Byte>& W = Weighed[RecNo];
                for (Byte B : Key)
                    W.push_back(Weights ? Weights[B] : B);
            }
            std::vector<Integer> Kept;
            for (Integer R : Order)
                if (Kept.empty() || Weighed[Kept.back()] != Weighed[R]) Kept.push_back(R);
            Order = Kept;
        }
        std::vector<Integer> Got;
        for (const auto& E : Entries(*Built))
            Got.push_back(E.first);
        EXPECT_EQ(Got, Order);
        if (O.Contains(ixUnique) && Records > 50) {
            EXPECT_LT(Want.size(), Keys.size()) << "no equal keys met";
        }
    }
    EXPECT_EQ(Seen, (std::set<std::string>{"binary", "case-blind", "weighed"}));
}

// A tag on one plain character field takes its keys straight from the
// record's bytes: the bytes the expression gives, whatever the field's
// width against the key's, zeros and trailing spaces in the field, or a
// code page of its own. Where the expression hands out a converted,
// trimmed copy instead of the field in place, the keys are that copy's.
TEST_F(DbfIdxFileBuild, PlainFieldKeysAreWhatTheExpressionGives) {
    std::mt19937 Random(20261214);
    const auto Pick = [&](Integer Lo, Integer Hi) {
        return std::uniform_int_distribution<Integer>(Lo, Hi)(Random);
    };
    File = MakeTextTable(Dir / "t.dbf", 0x26);
    Rec.assign(static_cast<std::size_t>(File->GetRecordSize()), 0);
    for (Integer I = 0; I < 300; ++I) {
        File->InitRecord(Rec.data());
        for (const char* Name : {"A", "B", "C", "D", "E", "F", "G", "H"}) {
            const TDbfFieldDef* Field = File->FindField(Name);
            for (Integer B = 0; B < Field->GetSize(); ++B)
                Rec[static_cast<std::size_t>(Field->GetOffset() + B)] =
                    static_cast<Byte>(Pick(0, 4) == 0 ? ' ' : Pick(0, 20) == 0 ? 0 : Pick(1, 255));
            // Trailing spaces, which a trimmed copy drops.
            for (Integer B = Pick(0, Field->GetSize()); B < Field->GetSize(); ++B)
                Rec[static_cast<std::size_t>(Field->GetOffset() + B)] = ' ';
        }
        SetInt(*File, Rec.data(), "N", Pick(-1000, 1000));
        File->AppendRecord(Rec.data());
    }
    // What the expression path makes of a record: the parser's result,
    // as many bytes as it says, spaces after them.
    const auto ByExpression = [&](TIndexFile& Idx, const Byte* Record) {
        TDbfIndexParser* Parser = Idx.GetParser();
        const char* Result = Parser->EvaluateRecord(Record);
        const Integer Available = Parser->GetIsExpression() ? Parser->GetResultLength() : Parser->GetKeyLength();
        const Integer Copied = Result ? std::clamp<Integer>(Available, 0, Idx.GetKeyLen()) : 0;
        std::vector<Byte> Key(static_cast<std::size_t>(Idx.GetKeyLen()), ' ');
        std::memcpy(Key.data(), Result, static_cast<std::size_t>(Copied));
        return Key;
    };
    Integer Made = 0;
    for (const char* Expression : {"A", "B", "D", "F", "H", "C+G", "UPPER(E)", "SUBSTR(G,3,9)"}) {
        SCOPED_TRACE(Expression);
        TIndexFile Idx(File.get());
        Idx.SetFileName(Dir / Format("k%d.mdx", {Made++}));
        Idx.SetMode(pfExclusiveCreate);
        Idx.OpenIndex();
        Idx.CreateTag(Expression, "T", TIndexOptions());
        ASSERT_EQ(Idx.GetKeyType(), 'C');
        for (bool InPlace : {true, false}) {
            Idx.GetParser()->SetFieldsInPlace(InPlace);
            bool Differs = false; // from the field's own bytes
            for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
                File->ReadRecord(R, Rec.data());
                const std::vector<Byte> Key = Idx.ExtractKey(Rec.data());
                ASSERT_EQ(Key, ByExpression(Idx, Rec.data())) << "record " << R;
                if (const TDbfFieldDef* Field = File->FindField(Expression))
                    Differs |= std::memcmp(Key.data(), Rec.data() + Field->GetOffset(),
                                           std::min<std::size_t>(Key.size(), static_cast<std::size_t>(Field->GetSize()))) != 0;
            }
            // In place the key is the field; a copy converts or trims it.
            if (File->FindField(Expression)) {
                EXPECT_EQ(Differs, !InPlace);
            }
        }
    }
}

// Character tags built at once under every collation the engine has hold
// what one insert per record gives them, whatever the keys' shape: every
// byte value (zeros and bytes past 127 among them), keys agreeing in a
// long lead and differing only later (past the sixteenth byte too), few
// or many bits that differ, odd widths, equal keys, expressions of
// several fields, of upper-cased text and of numbers and dates as text,
// both index forms, both directions, unique and distinct.
TEST_F(DbfIdxFileBuild, CharacterKeysOfEveryCollationAndShapeHoldWhatInsertingGives) {
    std::mt19937 Random(31337);
    const auto Pick = [&](Integer Lo, Integer Hi) {
        return std::uniform_int_distribution<Integer>(Lo, Hi)(Random);
    };
    // One driver for each weight table there is, and one without.
    std::vector<Byte> Langs;
    std::set<std::vector<Byte>> Tables;
    for (Integer Id = 1; Id < 256; ++Id) {
        const TCollation* C = CollationFor(Id);
        if (!C || !CollationAvailable(Id)) continue;
        std::vector<Byte> Table(256);
        for (Integer B = 0; B < 256; ++B)
            Table[static_cast<std::size_t>(B)] = C->Weights ? C->Weights[B] : static_cast<Byte>(B);
        if (Tables.insert(Table).second) Langs.push_back(static_cast<Byte>(Id));
    }
    ASSERT_GE(Langs.size(), 3u);
    RecordProperty("collations", static_cast<int>(Langs.size()));
    const char* const Fields[] = {"A", "B", "C", "E", "F", "G", "H", "J"};
    const char* const Expressions[] = {"A", "B", "C", "E", "F", "G", "H", "J",
                                       "UPPER(H)", "STR(N,6)+B", "DTOS(T)+F", "J+A"};
    const std::vector<TIndexOptions>& Options = TagOptionSets();
    Integer Round = 0;
    for (const Byte Lang : Langs)
        for (Integer Again = 0; Again < 3; ++Again, ++Round) {
            const char* Expression =
                Expressions[static_cast<std::size_t>(Round + Pick(0, 2)) % std::size(Expressions)];
            const TIndexOptions O = Options[static_cast<std::size_t>(Round) % Options.size()];
            const bool Single = Pick(0, 3) == 0;
            const AnsiString Ext = Single ? ".ndx" : ".mdx";
            SCOPED_TRACE(Format("round %d, language %d, %s%s", {Round, Integer(Lang), AnsiString(Expression), Ext}));
            File.reset();
            Dir.~TDbfTempDir();
            new (&Dir) TDbfTempDir();
            {
                TDbfFieldDefs D;
                AddDefs(&D, "A:S1;B:S7;C:S8;E:S9;F:S15;G:S16;H:S17;J:S33;N:I;T:D");
                File = std::make_unique<TDbfFile>();
                File->SetFileName(Dir / "t.dbf");
                File->SetMode(pfExclusiveCreate);
                File->SetFileLangId(Lang);
                File->Open();
                File->CreateTable(&D);
            }
            Rec.assign(static_cast<std::size_t>(File->GetRecordSize()), 0);
            // A lead every key shares, then bytes from a small alphabet (few
            // bits differ) or from every byte value.
            // (A byte and its complement: runs of differing bits that
            // span bytes, and cross from the first word into the second.)
            const Integer Lead = std::array<Integer, 3>{0, Pick(1, 7), Pick(14, 24)}[static_cast<std::size_t>(Pick(0, 2))];
            std::vector<Byte> Alphabet;
            const Integer Kind = Pick(0, 2);
            if (Kind == 0)
                for (Integer B = 0; B < 256; ++B)
                    Alphabet.push_back(static_cast<Byte>(B));
            else if (Kind == 1)
                Alphabet = {static_cast<Byte>(Pick(0, 255)), 0};
            else
                for (Integer I = Pick(1, 4); I > 0; --I)
                    Alphabet.push_back(static_cast<Byte>(Pick(0, 3) == 0 ? Pick(0, 255) : Pick(0, 1) ? 0 : Pick(128, 255)));
            if (Kind == 1) Alphabet[1] = static_cast<Byte>(~Alphabet[0]);
            std::vector<Byte> Shared(40);
            for (Byte& B : Shared)
                B = static_cast<Byte>(Pick(0, 255));
            const Integer Records = Pick(0, 7) == 0 ? Pick(2100, 2600) : Pick(1, 400);
            std::vector<Byte> Last;
            for (Integer I = 0; I < Records; ++I) {
                if (I > 0 && Pick(0, 5) == 0) {
                    Rec = Last; // an equal key
                } else {
                    File->InitRecord(Rec.data());
                    for (const char* Name : Fields) {
                        const TDbfFieldDef* Field = File->FindField(Name);
                        for (Integer B = 0; B < Field->GetSize(); ++B)
                            Rec[static_cast<std::size_t>(Field->GetOffset() + B)] =
                                B < Lead ? Shared[static_cast<std::size_t>(B)]
                                         : Alphabet[static_cast<std::size_t>(Pick(0, static_cast<Integer>(Alphabet.size()) - 1))];
                    }
                    SetInt(*File, Rec.data(), "N", Pick(-99, 99) * (Pick(0, 1) ? 1 : 1001));
                    SetDate(*File, Rec.data(), "T", TDateTime(40000 + Pick(0, 40)));
                }
                Rec[0] = Pick(0, 6) == 0 ? '*' : ' ';
                Last = Rec;
                File->AppendRecord(Rec.data());
            }
            const TCase C{"", "", Expression, O, Records};
            auto Built = NewIndex("b" + Ext, C);
            ASSERT_EQ(Built->GetKeyType(), 'C');
            File->RebuildIndex(Built.get(), "");
            Built->Flush();
            auto Inserted = NewIndex("i" + Ext, C);
            for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
                File->ReadRecord(R, Rec.data());
                Inserted->InsertKey(R, Rec.data());
            }
            const TEntries Want = Entries(*Inserted);
            ASSERT_EQ(Entries(*Built), Want);
            EXPECT_EQ(RecordsBackwards(*Built), RecordsBackwards(*Inserted));
            EXPECT_EQ(CheckTree(Dir / ("b" + Ext)), static_cast<Integer>(Want.size()));
        }
}

// A tag whose header promises another key length than its field gives (an
// index made beside another version of the table): built at once, its
// keys are what one insert per record takes, the field cut to the key or
// the key filled out with spaces.
TEST_F(DbfIdxFileBuild, FieldsShorterAndLongerThanTheKeyBuildAsInsertingGives) {
    std::mt19937 Random(4242);
    {
        TDbfFieldDefs D;
        AddDefs(&D, "NAME:S20");
        CreateDbf(Dir / "a.dbf", xBaseIV, &D);
        auto A = OpenDbf(Dir / "a.dbf", pfExclusiveOpen);
        for (const char* Name : {"k.mdx", "k.ndx"}) {
            TIndexFile Idx(A.get());
            Idx.SetFileName(Dir / Name);
            Idx.SetMode(pfExclusiveCreate);
            Idx.OpenIndex();
            Idx.CreateTag("NAME", "T", TIndexOptions());
            ASSERT_EQ(Idx.GetKeyLen(), 20);
        }
    }
    for (const char* Ext : {".mdx", ".ndx"})
        for (Integer Width : {1, 5, 13, 19, 20, 21, 31}) {
            SCOPED_TRACE(Format("width %d%s", {Width, AnsiString(Ext)}));
            const AnsiString Table = Format("w%d.dbf", {Width});
            std::filesystem::remove(Dir.OS() + "/" + std::string(Table));
            TDbfFieldDefs D;
            AddDefs(&D, Format("NAME:S%d", {Width}));
            CreateDbf(Dir / Table, xBaseIV, &D);
            File = OpenDbf(Dir / Table, pfExclusiveOpen);
            Rec.assign(static_cast<std::size_t>(File->GetRecordSize()), 0);
            for (Integer I = 0; I < 700; ++I) {
                File->InitRecord(Rec.data());
                for (Integer B = 1; B <= Width; ++B)
                    Rec[static_cast<std::size_t>(B)] = static_cast<Byte>(
                        Random() % 3 == 0 ? ' ' : Random() % 2 ? 'a' + Random() % 3 : Random() % 256);
                File->AppendRecord(Rec.data());
            }
            std::unique_ptr<TIndexFile> Made[2];
            for (Integer M = 0; M < 2; ++M) {
                const AnsiString Name = Format("c%d", {M}) + Ext;
                std::filesystem::copy_file(Dir.OS() + "/k" + std::string(Ext), Dir.OS() + "/" + std::string(Name),
                                           std::filesystem::copy_options::overwrite_existing);
                Made[M] = DbfOpenIndexFile(File.get(), Dir / Name, false);
                ASSERT_TRUE(Made[M]);
                ASSERT_EQ(Made[M]->GetKeyLen(), 20);
            }
            File->RebuildIndex(Made[0].get(), "");
            for (Integer R = 1; R <= File->GetRecordCount(); ++R) {
                File->ReadRecord(R, Rec.data());
                Made[1]->InsertKey(R, Rec.data());
            }
            const TEntries Want = Entries(*Made[1]);
            ASSERT_EQ(Want.size(), 700u);
            EXPECT_EQ(Entries(*Made[0]), Want);
            // The key is the field's bytes, cut or filled out with spaces.
            File->ReadRecord(Want.front().first, Rec.data());
            std::vector<Byte> Key(20, ' ');
            std::memcpy(Key.data(), Rec.data() + 1, static_cast<std::size_t>(std::min<Integer>(Width, 20)));
            EXPECT_EQ(Want.front().second, Key);
        }
}
