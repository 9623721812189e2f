// Our index files read by an independent reader of dBase indexes (the
// packaged XBase Perl module's index_dump), when it is installed.
#include "OutsideTool.h"
#include "storage/dbf/DbfIdxFile.h"

#include "platform/rtl/Format.h"
#include "storage/dbf/DbfTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Writes .mdx and .ndx indexes with TIndexFile, then compares the walk order with what Perl's
// XBase::Index reads from the same file. Both sides become lists of pairs, key bytes in hex and
// record number: Ours walks the open index, while ReadWithPerl runs a one-line script and
// ParseDump splits its output. Keys get into the index either one at a time through a linked table
// or by a rebuild over a filled one. Our list is taken first and the index closed before Perl
// opens the file by path.
bool HaveIndexDump() {
    return access("/usr/share/perl5/XBase/Index.pm", R_OK) == 0 && access("/usr/bin/perl", X_OK) == 0;
}

// Returns an empty string if the command cannot be started. The exit status is dropped, so a
// failing command shows up through its text.
std::string RunCommand(const std::string& Command) {
    std::string Out;
    FILE* P = popen(Command.c_str(), "r");
    if (!P) return Out;
    char Buf[4096];
    std::size_t N;
    while ((N = fread(Buf, 1, sizeof Buf, P)) > 0)
        Out.append(Buf, N);
    pclose(P);
    return Out;
}

// Lines "key record" as the reader prints them, key trimmed.
std::vector<std::pair<std::string, Integer>> ParseDump(const std::string& Text) {
    std::vector<std::pair<std::string, Integer>> Out;
    std::istringstream In(Text);
    std::string Line;
    while (std::getline(In, Line)) {
        // Splits at the last blank, so "4e30343139 2" gives the key "4e30343139" and record 2. An
        // error message ending in a word parses as record 0 and makes the comparison fail with its
        // text visible.
        const auto Last = Line.find_last_of(" \t");
        if (Last == std::string::npos) continue;
        std::string Key = Line.substr(0, Last);
        while (!Key.empty() && (Key.back() == ' ' || Key.back() == '\t'))
            Key.pop_back();
        Out.emplace_back(Key, std::atoi(Line.c_str() + Last + 1));
    }
    return Out;
}

// Two lower-case digits per byte, high half first, so 0x4E gives "4e", the same form Perl's
// unpack("H*") prints. Hex also keeps blanks or line breaks inside binary keys from upsetting
// ParseDump.
std::string Hex(const std::vector<Byte>& Bytes) {
    static const char* Digits = "0123456789abcdef";
    std::string Out;
    for (Byte B : Bytes) {
        Out += Digits[B >> 4];
        Out += Digits[B & 15];
    }
    return Out;
}

// Every key of a tag in the reader's order: the key bytes in hex and the record.
std::vector<std::pair<std::string, Integer>> ReadWithPerl(const std::string& Path, const std::string& Tag) {
    // The shell's single quotes keep $i and $ARGV for Perl. Tag is quoted as well, so an empty one
    // still arrives as an argument and the script then opens the file without a tag option. Path
    // is not quoted and must hold no blanks or shell characters.
    const std::string Script = "perl -MXBase::Index -e '$i = XBase::Index->new($ARGV[0], ($ARGV[1] ne \"\" ? "
                               "(\"tag\" => $ARGV[1]) : ()))"
                               " or die XBase::Index->errstr; $i->prepare_select; while (my @k = $i->fetch) "
                               "{ print unpack(\"H*\", $k[0]), \" \", $k[1], \"\\n\" }' " +
                               Path + " '" + Tag + "' 2>&1";
    return ParseDump(RunCommand(Script));
}

class DbfIdxInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveIndexDump()) OUTSIDE_TOOL_MISSING() << "the XBase Perl module is not installed";
        TDbfFieldDefs D;
        AddDefs(&D, "NAME:S10;N:I");
        CreateDbf(Dir / "people.dbf", xBaseIV, &D);
        File = OpenDbf(Dir / "people.dbf", pfExclusiveOpen);
        Rec.resize(static_cast<std::size_t>(File->GetRecordSize()));
    }
    void AddRecords(Integer Count) {
        for (Integer I = 0; I < Count; ++I) {
            File->InitRecord(Rec.data());
            // 7919 is prime and divides none of the counts used here, so the names are distinct
            // and scattered: with 500 records the first three are N0000, N0419 and N0338.
            SetStr(*File, Rec.data(), "NAME", Format("N%.4d", {(I * 7919) % Count}));
            // Gives values from -40 to 56 that repeat every 97 records, so negative keys occur and
            // equal keys must come out in the same record order from both readers.
            SetInt(*File, Rec.data(), "N", (I * 31) % 97 - 40);
            File->AppendRecord(Rec.data());
        }
    }
    // The records go in one by one, each key inserted as it comes.
    void Fill(TIndexFile& Idx, Integer Count) {
        // While linked, the index gets a key for each appended record, so its tags must exist
        // before this call. The link is removed again because Idx is a local of the test and goes
        // away before File.
        File->AddIndexLink(&Idx);
        AddRecords(Count);
        File->RemoveIndexLink(&Idx);
    }
    static std::vector<std::pair<std::string, Integer>> Ours(TIndexFile& Idx) {
        std::vector<std::pair<std::string, Integer>> Out;
        // First leaves the cursor ahead of the first entry, so the loop steps with Next before it
        // reads.
        Idx.First();
        while (Idx.Next())
            Out.emplace_back(Hex(Idx.CurrentKey()), Idx.CurrentRecord());
        return Out;
    }

    // Declared before File so that it is destroyed after it, since the table lives inside this
    // directory.
    TDbfTempDir Dir;
    std::unique_ptr<TDbfFile> File;
    std::vector<Byte> Rec;
};

TEST_F(DbfIdxInteropTest, MdxCharacterAndNumericTagsReadTheSame) {
    TIndexFile Idx(File.get());
    Idx.SetFileName(Dir / "people.mdx");
    Idx.SetMode(pfExclusiveCreate);
    Idx.OpenIndex();
    Idx.CreateTag("NAME", "BYNAME", TIndexOptions());
    Idx.CreateTag("N", "BYN", TIndexOptions());
    Fill(Idx, 500);
    Idx.SelectTagByName("BYNAME");
    const auto Names = Ours(Idx);
    Idx.SelectTagByName("BYN");
    const auto Numbers = Ours(Idx);
    // Perl reads the file from disk in another process, so our side has to be finished with it
    // first.
    Idx.CloseIndex();
    const std::string Path = Dir.OS() + "/people.mdx";
    // Stops two empty lists from passing as equal.
    ASSERT_EQ(Names.size(), 500u);
    EXPECT_EQ(ReadWithPerl(Path, "BYNAME"), Names);
    EXPECT_EQ(ReadWithPerl(Path, "BYN"), Numbers);
}

TEST_F(DbfIdxInteropTest, NdxReadsTheSame) {
    TIndexFile Idx(File.get());
    Idx.SetFileName(Dir / "people.ndx");
    Idx.SetMode(pfExclusiveCreate);
    Idx.OpenIndex();
    // The .ndx tag is created under the file's own name, and Perl is later given an empty tag for
    // it.
    Idx.CreateTag("NAME", "people.ndx", TIndexOptions());
    Fill(Idx, 300);
    const auto Names = Ours(Idx);
    Idx.CloseIndex();
    ASSERT_EQ(Names.size(), 300u);
    EXPECT_EQ(ReadWithPerl(Dir.OS() + "/people.ndx", ""), Names);
}

// Tags built at once over the table (three levels for the names) read the
// same as through this engine.
TEST_F(DbfIdxInteropTest, BuiltTagsReadTheSame) {
    // No index is linked yet, so these appends write no keys; both passes of the loop build from
    // the same 5000 records.
    AddRecords(5000);
    for (const char* Name : {"people.mdx", "people.ndx"}) {
        SCOPED_TRACE(Name);
        const bool Mdx = std::string(Name) == "people.mdx";
        TIndexFile Idx(File.get());
        Idx.SetFileName(Dir / Name);
        Idx.SetMode(pfExclusiveCreate);
        Idx.OpenIndex();
        Idx.CreateTag("NAME", Mdx ? "BYNAME" : Name, TIndexOptions());
        // A descending tag over 97 distinct values puts 51 or 52 records on each key, which tests
        // the order within long runs of equal keys.
        if (Mdx) Idx.CreateTag("N", "BYN", TIndexOptions{ixDescending});
        File->RebuildIndex(&Idx, "");
        // Tags are picked by position, in the order they were created above: names at 0 and, in
        // the .mdx, numbers at 1.
        Idx.SelectTag(0);
        const auto Names = Ours(Idx);
        std::vector<std::pair<std::string, Integer>> Numbers;
        if (Mdx) {
            Idx.SelectTag(1);
            Numbers = Ours(Idx);
        }
        Idx.CloseIndex();
        const std::string Path = Dir.OS() + "/" + Name;
        ASSERT_EQ(Names.size(), 5000u);
        EXPECT_EQ(ReadWithPerl(Path, Mdx ? "BYNAME" : ""), Names);
        if (Mdx) {
            EXPECT_EQ(ReadWithPerl(Path, "BYN"), Numbers);
        }
    }
}

} // namespace
