/*
 * Drives a TDbf dataset against real files in a scratch directory, from path resolution and
 * creation on open to memo storage, code page conversion and two handles sharing a table. Most
 * tests get their dataset from NewTable, which attaches persistent fields parsed from a layout
 * string; opening it then creates the missing file from those fields, or checks an existing file
 * against them. Where the dataset's own view could hide a mistake, the tests close it or leave it
 * open and read the stored bytes, or go through TDbfFile instead.
 */
#include "DbfTestSupport.h"

#include "platform/db/BlobField.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FieldTypes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/Dbf.h"
#include "storage/dbf/DbfFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// The fields a form would place on the table: "name:S40;when:D;notes:M;count:I;flag:L;id:A;pic:B".
void AddPersistentFields(TDbf& Dbf, const std::string& Layout) {
    // Defs is just a parsing step: the layout becomes field definitions first, and their type,
    // name and string size are then carried over to TField objects.
    TDbfFieldDefs Defs;
    AddDefs(&Defs, Layout);
    for (Integer I = 0; I < Defs.GetCount(); ++I) {
        TDbfFieldDef* D = Defs.GetItem(I);
        TField* F = nullptr;
        switch (D->GetFieldType()) {
        case ftString:
            F = new TStringField(&Dbf);
            F->SetSize(D->GetSize());
            break;
        case ftDate:
            F = new TDateField(&Dbf);
            break;
        case ftMemo:
            F = new TMemoField(&Dbf);
            break;
        case ftBlob:
            F = new TBlobField(&Dbf);
            break;
        case ftBoolean:
            F = new TBooleanField(&Dbf);
            break;
        case ftAutoInc:
            F = new TAutoIncField(&Dbf);
            break;
        // Integers land here together with types that have no case above. AddDefs also accepts F
        // and T, but a layout for this function must leave them out, as they would turn into
        // integer fields.
        default:
            F = new TIntegerField(&Dbf);
            break;
        }
        F->SetFieldName(D->GetFieldName());
        F->SetDataSet(&Dbf);
    }
}

// Nothing touches the disk until Open, so a caller can still change the level, open mode,
// read-only or exclusive setting on the result. A second call with the same name gives an
// independent dataset on the same file.
std::unique_ptr<TDbf> NewTable(const AnsiString& Dir, const AnsiString& Name, const std::string& Layout) {
    auto Dbf = std::make_unique<TDbf>();
    Dbf->SetFilePath(Dir);
    Dbf->SetTableName(Name);
    Dbf->SetOpenMode(omAutoCreate);
    AddPersistentFields(*Dbf, Layout);
    return Dbf;
}

// One column for each field class that AddPersistentFields can build, so a round trip with this
// layout covers them together.
const std::string Layout = "id:A;name:S40;when:D;notes:M;count:I;flag:L;pic:B";

// Relative paths hang off the directory of the running program, not off the current directory. An
// unset path and ".\" both stand for that directory itself.
TEST(Dbf, PathsResolveAgainstTheProgramDirectory) {
    TDbf Dbf;
    const AnsiString ProgramDir = IncludeTrailingPathDelimiter(ExtractFileDir(ParamStr(0)));
    EXPECT_EQ(Dbf.GetFilePathFull(), ProgramDir);
    Dbf.SetFilePath(".\\");
    EXPECT_EQ(Dbf.GetFilePathFull(), ProgramDir);
    // The trailing delimiter is added when the path is set, so "sub" already reads back as "sub\"
    // before it is resolved.
    Dbf.SetFilePath("sub");
    EXPECT_EQ(Dbf.GetFilePath(), "sub\\");
    EXPECT_EQ(Dbf.GetFilePathFull(), ProgramDir + "sub\\");
    Dbf.SetFilePath("c:\\data");
    EXPECT_EQ(Dbf.GetFilePathFull(), "c:\\data\\");
    // A table name that carries a directory is split: the directory part replaces the c:\data set
    // above and the bare file name remains.
    Dbf.SetTableName("c:\\x\\t.dbf");
    EXPECT_EQ(Dbf.GetTableName(), "t.dbf");
    EXPECT_EQ(Dbf.GetFilePath(), "c:\\x\\");
    // Level 5 reads back as 4, while 7 is kept as given.
    Dbf.SetTableLevel(5);
    EXPECT_EQ(Dbf.GetTableLevel(), 4);
    Dbf.SetTableLevel(7);
    EXPECT_EQ(Dbf.GetTableLevel(), 7);
    EXPECT_EQ(Dbf.GetVersion(), "6.09");
}

// The same missing file is opened under three policies: normal mode throws, auto-create with a
// veto returns quietly without a file, and auto-create without a veto makes the table.
TEST(Dbf, OpeningAMissingTable) {
    TDbfTempDir Dir;
    auto Dbf = NewTable(Dir / "", "t.dbf", "name:S10");
    Dbf->SetOpenMode(omNormal);
    try {
        Dbf->Open();
        FAIL();
    } catch (Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Open: file not found: \"" + Dbf->GetFullFileName() + "\".");
    }
    Dbf->SetOpenMode(omAutoCreate);
    // The handler clears DoCreate, and the Open that follows must neither throw nor leave a file
    // behind.
    Dbf->BeforeAutoCreate = [](TDbf*, bool& DoCreate) { DoCreate = false; };
    Dbf->Open();
    EXPECT_FALSE(FileExists(Dbf->GetFullFileName()));
    // Closed first, so that the next Open starts afresh whatever state the vetoed one left.
    Dbf->Close();
    Dbf->BeforeAutoCreate = nullptr;
    Dbf->Open();
    EXPECT_TRUE(Dbf->GetActive());
    EXPECT_TRUE(FileExists(Dbf->GetFullFileName()));
}

// The table level decides how an integer is stored: level 4 uses a numeric text column nine
// characters wide, level 7 a four-byte binary one.
TEST(Dbf, IntegerFieldsByLevel) {
    struct TCase {
        Integer Level;
        char Native;
        Integer Size;
    };
    for (const TCase& C : std::vector<TCase>{{4, 'N', 9}, {7, 'I', 4}}) {
        TDbfTempDir Dir;
        auto Dbf = NewTable(Dir / "", "i.dbf", "count:I");
        // The level has to be set before Open, because that call creates the file and fixes the
        // native types.
        Dbf->SetTableLevel(C.Level);
        Dbf->Open();
        TDbfFieldDef* D = Dbf->GetDbfFile()->FindField("COUNT");
        EXPECT_EQ(D->GetNativeFieldType(), C.Native);
        EXPECT_EQ(D->GetSize(), C.Size);
    }
}

// Values are derived from the record number, so the second dataset can recompute what it should
// read. The first one is destroyed at the end of its block, which means the checks after it depend
// on what reached the files.
TEST(Dbf, AppendCloseReopenEditDeleteAndEmpty) {
    TDbfTempDir Dir;
    {
        auto Dbf = NewTable(Dir / "", "backup.dbf", Layout);
        Dbf->Open();
        for (Integer I = 1; I <= 3; ++I) {
            Dbf->Append();
            Dbf->FieldByName("name")->SetAsString("row " + std::to_string(I));
            Dbf->FieldByName("when")->SetAsDateTime(EncodeDate(2024, 2, 28) + I);
            // Lengths of 300, 600 and 900 in the letters b, c and d make a memo attached to the
            // wrong record show up at once.
            Dbf->FieldByName("notes")->SetAsString(AnsiString(300 * I, static_cast<char>('a' + I)));
            Dbf->FieldByName("count")->SetAsInteger(-I);
            Dbf->FieldByName("flag")->SetAsBoolean(I % 2 == 1);
            Dbf->FieldByName("pic")->SetAsString(AnsiString(1750, '1'));
            Dbf->Post();
        }
        EXPECT_EQ(Dbf->GetRecordCount(), 3);
    }
    auto Dbf = NewTable(Dir / "", "backup.dbf", Layout);
    Dbf->Open();
    ASSERT_EQ(Dbf->GetRecordCount(), 3);
    Integer I = 0;
    for (Dbf->First(); !Dbf->Eof(); Dbf->Next()) {
        ++I;
        SCOPED_TRACE(I);
        EXPECT_EQ(Dbf->FieldByName("name")->GetAsString(), "row " + std::to_string(I));
        EXPECT_EQ(Dbf->FieldByName("when")->GetAsDateTime(), EncodeDate(2024, 2, 28) + I);
        EXPECT_EQ(Dbf->FieldByName("notes")->GetAsString(), AnsiString(300 * I, static_cast<char>('a' + I)));
        EXPECT_EQ(Dbf->FieldByName("count")->GetAsInteger(), -I);
        EXPECT_EQ(Dbf->FieldByName("flag")->GetAsBoolean(), I % 2 == 1);
        EXPECT_EQ(Dbf->FieldByName("pic")->GetAsString(), AnsiString(1750, '1'));
        EXPECT_EQ(Dbf->GetRecNo(), I);
    }
    // Without this count, a scan that ended early would pass, since the checks inside the loop
    // would simply not run.
    EXPECT_EQ(I, 3);
    // Edit the second record's memo and name.
    Dbf->First();
    Dbf->Next();
    Dbf->Edit();
    Dbf->FieldByName("notes")->SetAsString("changed");
    // A read between the write and the post sees the new text...
    EXPECT_EQ(Dbf->FieldByName("notes")->GetAsString(), "changed");
    Dbf->FieldByName("name")->SetAsString("second");
    Dbf->Post();
    // ...and the post stores all of it.
    EXPECT_EQ(Dbf->FieldByName("notes")->GetAsString(), "changed");
    // Delete the first record: it is skipped but still counted.
    Dbf->First();
    Dbf->Delete();
    EXPECT_EQ(Dbf->GetRecordCount(), 3);
    Dbf->First();
    EXPECT_EQ(Dbf->FieldByName("name")->GetAsString(), "second");
    // With deleted records shown, row 1 comes back with its contents, so Delete marked the record
    // and did not erase it.
    Dbf->SetShowDeleted(true);
    Dbf->First();
    EXPECT_EQ(Dbf->FieldByName("name")->GetAsString(), "row 1");
    Dbf->SetShowDeleted(false);

    // Unlike Delete, this brings the record count itself down to zero, so the record appended next
    // is the sole one in the file.
    Dbf->EmptyTable();
    EXPECT_EQ(Dbf->GetRecordCount(), 0);
    Dbf->Append();
    Dbf->FieldByName("name")->SetAsString("again");
    Dbf->Post();
    Dbf->Close();
    // Read after Close, when the file is complete. Bytes 4 to 7 of a dBase header hold the record
    // count, low byte first, and 0x1A is the end-of-file mark after the last record.
    std::vector<Byte> B = ReadAllBytes(Dir / "backup.dbf");
    EXPECT_EQ(GetDWordLE(&B[4]), 1u);
    EXPECT_EQ(B.back(), 0x1A);
}

TEST(Dbf, ATableLackingADesignedFieldDoesNotOpen) {
    TDbfTempDir Dir;
    // The temporary dataset is destroyed at the end of this statement, leaving a table with two
    // columns for the next one to open.
    NewTable(Dir / "", "p.dbf", "name:S40;count:I")->Open();
    auto Dbf = NewTable(Dir / "", "p.dbf", "name:S40;count:I;flag:L");
    try {
        Dbf->Open();
        FAIL();
    } catch (EDatabaseError& E) {
        EXPECT_NE(E.GetMessage().find("Field 'flag' not found"), AnsiString::npos) << E.GetMessage();
    }
    // A failed Open must not leave the dataset half open.
    EXPECT_FALSE(Dbf->GetActive());
}

// The program's text is in code page 1252 and the table's in 850. The u-umlaut is FC in the first
// and 81 in the second, the sharp s DF and E1, so a skipped or doubled conversion changes the
// bytes compared here.
TEST(Dbf, TextConvertsBetweenTheTableAndTheProgram) {
    TDbfTempDir Dir;
    {
        auto Dbf = NewTable(Dir / "", "c.dbf", "name:S10;notes:M");
        Dbf->Open();
        Dbf->Append();
        Dbf->FieldByName("name")->SetAsString("M\xFCller");   // u-umlaut in 1252
        Dbf->FieldByName("notes")->SetAsString("gr\xFC\xDF"); // u-umlaut, sharp s
        Dbf->Post();
        // The cached memo is not left in the table's code page.
        EXPECT_EQ(Dbf->FieldByName("notes")->GetAsString(), "gr\xFC\xDF");
    }
    // The file holds code page 850.
    auto File = OpenDbf(Dir / "c.dbf", pfReadOnly);
    // TDbfFile sits below the dataset's conversion, so this shows the bytes as stored. Going
    // through TDbf alone, two matching mistakes could cancel out.
    std::vector<Byte> Rec(static_cast<std::size_t>(File->GetRecordSize()));
    File->ReadRecord(1, Rec.data());
    EXPECT_EQ(GetStr(*File, Rec.data(), "NAME"), "M\x81ller");
    EXPECT_EQ(GetMemo(*File, Rec.data(), "NOTES"), "gr\x81\xE1");
    auto Dbf = NewTable(Dir / "", "c.dbf", "name:S10;notes:M");
    Dbf->Open();
    EXPECT_EQ(Dbf->FieldByName("name")->GetAsString(), "M\xFCller");
    EXPECT_EQ(Dbf->FieldByName("notes")->GetAsString(), "gr\xFC\xDF");
}

// The column comes from a field definition here, not from a persistent field. The value -999 takes
// four characters and fits, while 12345 takes five and is refused.
TEST(Dbf, TooWideValueIsRefusedAndTheRecordKept) {
    TDbfTempDir Dir;
    TDbf Dbf;
    Dbf.SetFilePath(Dir / "");
    Dbf.SetTableName("w.dbf");
    Dbf.GetFieldDefs()->Add("small", ftSmallint);
    Dbf.SetOpenMode(omAutoCreate);
    Dbf.Open();
    Dbf.Append();
    Dbf.FieldByName("small")->SetAsInteger(-999);
    EXPECT_THROW(Dbf.FieldByName("small")->SetAsInteger(12345), EDbfError);
    // The refused value must leave the earlier one in the record buffer, and the Post below must
    // still succeed.
    EXPECT_EQ(Dbf.FieldByName("small")->GetAsInteger(), -999);
    Dbf.Post();
}

TEST(Dbf, SharedScanSeesAnotherHandlesAppendsAndEdits) {
    TDbfTempDir Dir;
    {
        auto Dbf = NewTable(Dir / "", "shared.dbf", "name:S20;count:I");
        Dbf->Open();
        for (Integer I = 1; I <= 300; ++I) {
            Dbf->Append();
            Dbf->FieldByName("name")->SetAsString("row " + std::to_string(I));
            Dbf->FieldByName("count")->SetAsInteger(I);
            Dbf->Post();
        }
    }
    auto Scan = [](TDbf& Dbf) {
        std::vector<AnsiString> Names;
        for (Dbf.First(); !Dbf.Eof(); Dbf.Next())
            Names.push_back(Dbf.FieldByName("name")->GetAsString());
        return Names;
    };
    // Both rounds use the same file, with A read-only in the first and writable in the second. The
    // end of the round therefore has to restore what a scan sees.
    for (bool ReadOnly : {true, false}) {
        SCOPED_TRACE(ReadOnly);
        auto A = NewTable(Dir / "", "shared.dbf", "name:S20;count:I");
        A->SetReadOnly(ReadOnly);
        A->Open();
        auto B = NewTable(Dir / "", "shared.dbf", "name:S20;count:I");
        B->Open();
        // This first scan matters: it gives A a chance to hold on to record data that B's changes
        // then make stale.
        std::vector<AnsiString> Names = Scan(*A);
        ASSERT_EQ(Names.size(), 300u);
        EXPECT_EQ(Names.back(), "row 300");
        B->Append();
        B->FieldByName("name")->SetAsString("appended");
        B->Post();
        B->First();
        B->Edit();
        B->FieldByName("name")->SetAsString("edited");
        B->Post();
        // The next scan of A, at once, shows both.
        Names = Scan(*A);
        ASSERT_EQ(Names.size(), 301u);
        EXPECT_EQ(Names.front(), "edited");
        EXPECT_EQ(Names[150], "row 151");
        EXPECT_EQ(Names.back(), "appended");
        // Round one counts 300 rows plus the appended one. Its undo merely marks that row deleted,
        // so round two starts at 301 and reaches 302. The condition stands in for the round number
        // and depends on true coming first in the loop.
        EXPECT_EQ(A->GetRecordCount(), ReadOnly ? 301 : 302); // deleted records count
        // Undone for the next round.
        B->Last();
        B->Delete();
        B->First();
        B->Edit();
        B->FieldByName("name")->SetAsString("row 1");
        B->Post();
        A->Close();
        B->Close();
        auto Check = NewTable(Dir / "", "shared.dbf", "name:S20;count:I");
        // The exclusive open comes after A and B have been closed. Last must land on row 300,
        // passing over the deleted row behind it.
        Check->SetExclusive(true);
        Check->Open();
        Check->Last();
        EXPECT_EQ(Check->FieldByName("name")->GetAsString(), "row 300");
    }
}

} // namespace

namespace {

// A changed memo goes to fresh blocks: the committed text stays whole in the
// file until the record that points to the new text is written.
TEST(Dbf, AnEditedMemoIsWrittenToFreshBlocks) {
    TDbfTempDir Dir;
    auto Dbf = NewTable(Dir / "", "m.dbf", "name:S10;notes:M");
    Dbf->Open();
    Dbf->Append();
    Dbf->FieldByName("notes")->SetAsString("the first text");
    Dbf->Post();
    // Taken while the dataset is still open, so Post itself must already have put the memo text
    // into the file.
    const std::vector<Byte> Before = ReadAllBytes(Dir / "m.dbt");
    Dbf->Edit();
    // Both texts are 14 characters long, so the new one would fit exactly over the old one. Size
    // alone therefore cannot be what sends it to fresh blocks.
    Dbf->FieldByName("notes")->SetAsString("the other text");
    Dbf->Post();
    EXPECT_EQ(Dbf->FieldByName("notes")->GetAsString(), "the other text");
    Dbf->Close();
    const std::vector<Byte> After = ReadAllBytes(Dir / "m.dbt");
    // The old blocks are as they were; the new text lies beyond them.
    ASSERT_GT(After.size(), Before.size());
    // The first 512 bytes are left out because the memo file's header block, which records the
    // next free block, may change. The size check above keeps this comparison and the tail below
    // within After.
    EXPECT_TRUE(std::equal(Before.begin() + 512, Before.end(), After.begin() + 512));
    const std::string Tail(After.begin() + static_cast<std::ptrdiff_t>(Before.size()), After.end());
    EXPECT_NE(Tail.find("the other text"), std::string::npos);
    Dbf->Open();
    EXPECT_EQ(Dbf->FieldByName("notes")->GetAsString(), "the other text");
}

} // namespace
