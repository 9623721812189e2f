// Inputs the fuzz targets found; each once broke the reader.
#include "DbfTestSupport.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfLang.h"
#include "storage/dbf/DbfMemo.h"

#include <gtest/gtest.h>

namespace {

const AnsiString Fixtures = PathFromOS(KELDRO_FIXTURES) + "\\dbf\\";

// Puts the bytes of a fixture file into Stream.
void LoadFixture(TMemoryStream& Stream, const AnsiString& Name) {
    const std::vector<Byte> Bytes = ReadAllBytes(Fixtures + Name);
    Stream.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
}

// Makes File work on Stream in memory; the test opens it.
void WorkInMemory(TPagedFile& File, TMemoryStream& Stream) {
    File.SetStream(&Stream);
    File.SetMode(pfMemoryOpen);
}

TEST(FuzzFindings, LevelSevenDriverNameShorterThanItsParts) {
    // A level-VII header whose driver name is "FOX" alone used to throw a
    // standard-library range error instead of reading as an unknown page.
    TMemoryStream Stream;
    LoadFixture(Stream, "short-driver-name.dbf");
    TDbfFile File;
    WorkInMemory(File, Stream);
    try {
        File.Open();
    } catch (EDbfError&) {
    }
    for (const char* Name : {"", "D", "DB", "FOX", "FOXDE", "DB4", "FOXAB12"}) {
        EXPECT_EQ(CodePageFromDriverName(Name), 0) << Name;
    }
    EXPECT_THROW(LanguageIdFromName("FO"), EConvertError);
}

TEST(FuzzFindings, MemoHeaderWithAHugeNextFreeBlock) {
    // The header's next free block pointed gigabytes past the end; an append
    // went there. It now goes right after the file's last block.
    TMemoryStream Stream;
    LoadFixture(Stream, "huge-next-free-block.dbt");
    const Int64 Before = Stream.GetSize();
    TDbaseMemoFile Memo(xBaseIII, 0);
    WorkInMemory(Memo, Stream);
    Memo.Open();
    TStringStream Text(AnsiString(700, 'w'));
    Integer Block = 0;
    Memo.WriteMemo(Block, 0, &Text);
    EXPECT_EQ(Block, (Before + 511) / 512);
    EXPECT_LE(Stream.GetSize(), Before + 2048);
    TStringStream Back;
    Memo.ReadMemo(Block, &Back);
    EXPECT_EQ(Back.GetDataString(), AnsiString(700, 'w'));
}

TEST(FuzzFindings, BinaryFieldOfTheWrongSize) {
    // A descriptor gave an 'I' field one byte; decoding read three bytes
    // past the record. Such a table is refused now.
    TMemoryStream Stream;
    LoadFixture(Stream, "short-integer-field.dbf");
    TDbfFile File;
    WorkInMemory(File, Stream);
    bool Refused = false;
    try {
        File.Open();
    } catch (EDbfError& E) {
        Refused = true;
        EXPECT_EQ(E.GetMessage(), "Invalid DBF file.");
    }
    EXPECT_TRUE(Refused);
}

TEST(FuzzFindings, MemoAppendNeverLandsInsideTheHeader) {
    // A 105-byte ".fpt" with 128-byte blocks: the end of the file is inside
    // the 512-byte header, where an append used to go.
    TMemoryStream Stream;
    LoadFixture(Stream, "small-blocks-short-file.fpt");
    TFoxProMemoFile Memo(xFoxPro, 0);
    WorkInMemory(Memo, Stream);
    Memo.Open();
    ASSERT_EQ(Memo.GetBlockLen(), 128);
    TStringStream Text(AnsiString(700, 'w'));
    Integer Block = 0;
    Memo.WriteMemo(Block, 0, &Text);
    EXPECT_EQ(Block, 4);
    TStringStream Back;
    Memo.ReadMemo(Block, &Back);
    EXPECT_EQ(Back.GetDataString(), AnsiString(700, 'w'));
}

TEST(FuzzFindings, BlockLengthTooSmallForAMemoStart) {
    // A ".fpt" header gave 3-byte blocks; reading the memo length went past
    // the block buffer. Blocks that cannot hold the 8-byte start are unusable.
    TMemoryStream Stream;
    LoadFixture(Stream, "tiny-block-length.fpt");
    TFoxProMemoFile Memo(xFoxPro, 0);
    WorkInMemory(Memo, Stream);
    Memo.Open();
    ASSERT_LT(Memo.GetBlockLen(), 8);
    TStringStream Back;
    for (Integer Block = 0; Block < 8; ++Block) {
        Memo.ReadMemo(Block, &Back);
        EXPECT_EQ(Back.GetSize(), 0);
    }
    TStringStream Text("data");
    Integer Block = 0;
    EXPECT_THROW(Memo.WriteMemo(Block, 0, &Text), EDbfError);
}

TEST(FuzzFindings, BlocksNoLongerThanTheMemoStart) {
    // With 8-byte blocks the first block holds the memo's start alone; the
    // writer stopped there and the memo was lost.
    TMemoryStream Stream;
    LoadFixture(Stream, "block-length-eight.fpt");
    TFoxProMemoFile Memo(xFoxPro, 0);
    WorkInMemory(Memo, Stream);
    Memo.Open();
    ASSERT_EQ(Memo.GetBlockLen(), 8);
    const AnsiString Text = "twenty-one characters";
    TStringStream In(Text);
    Integer Block = 0;
    Memo.WriteMemo(Block, 0, &In);
    EXPECT_GE(Block, 64);
    TStringStream Back;
    Memo.ReadMemo(Block, &Back);
    EXPECT_EQ(Back.GetDataString(), Text);
}

} // namespace
