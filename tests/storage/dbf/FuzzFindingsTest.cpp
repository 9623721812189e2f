// Inputs the fuzz targets found; each once broke the reader.
#include "DbfTestSupport.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfLang.h"
#include "storage/dbf/DbfMemo.h"

#include <gtest/gtest.h>

namespace {

const AnsiString Fixtures = PathFromOS(KELDRO_FIXTURES) + "\\dbf\\";

TEST(FuzzFindings, LevelSevenDriverNameShorterThanItsParts) {
    // A level-VII header whose driver name is "FOX" alone used to throw a
    // standard-library range error instead of reading as an unknown page.
    TMemoryStream Stream;
    const std::vector<Byte> Bytes = ReadAllBytes(Fixtures + "short-driver-name.dbf");
    Stream.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    TDbfFile File;
    File.SetStream(&Stream);
    File.SetMode(pfMemoryOpen);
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
    const std::vector<Byte> Bytes = ReadAllBytes(Fixtures + "huge-next-free-block.dbt");
    Stream.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    const Int64 Before = Stream.GetSize();
    TDbaseMemoFile Memo(xBaseIII, 0);
    Memo.SetStream(&Stream);
    Memo.SetMode(pfMemoryOpen);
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
    const std::vector<Byte> Bytes = ReadAllBytes(Fixtures + "short-integer-field.dbf");
    Stream.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    TDbfFile File;
    File.SetStream(&Stream);
    File.SetMode(pfMemoryOpen);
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
    const std::vector<Byte> Bytes = ReadAllBytes(Fixtures + "small-blocks-short-file.fpt");
    Stream.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    TFoxProMemoFile Memo(xFoxPro, 0);
    Memo.SetStream(&Stream);
    Memo.SetMode(pfMemoryOpen);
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
    const std::vector<Byte> Bytes = ReadAllBytes(Fixtures + "tiny-block-length.fpt");
    Stream.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    TFoxProMemoFile Memo(xFoxPro, 0);
    Memo.SetStream(&Stream);
    Memo.SetMode(pfMemoryOpen);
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
    const std::vector<Byte> Bytes = ReadAllBytes(Fixtures + "block-length-eight.fpt");
    Stream.WriteBuffer(Bytes.data(), static_cast<LongInt>(Bytes.size()));
    TFoxProMemoFile Memo(xFoxPro, 0);
    Memo.SetStream(&Stream);
    Memo.SetMode(pfMemoryOpen);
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
