/*
 * Exercises the memo files of dBase III, IV, VII and FoxPro: where a memo lands, how its blocks
 * are filled, and what happens with damaged lengths or a full stream. The helpers open a file,
 * write a memo and read it back by block number, and several tests then compare the raw bytes of
 * the closed file. With 512-byte blocks the header fills block 0, so the first memo is block 1,
 * and 0 can stand for an empty memo. Lengths and block numbers are stored high byte first in
 * FoxPro files and low byte first in the dBase ones. A test that patches bytes closes the file
 * first and opens it again afterwards.
 */
#include "DbfTestSupport.h"

#include "platform/rtl/Stream.h"
#include "storage/dbf/DbfCommon.h"
#include "storage/dbf/DbfMemo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

namespace {

// Name and mode are set before Open, which acts on them. Tests that open an existing file pass 0
// as BlockSize, so the block length has to come from the file's header.
std::unique_ptr<TMemoFile> NewMemo(const AnsiString& Name, TXBaseVersion Level, TPagedFileMode Mode,
                                   Integer BlockSize = 512) {
    std::unique_ptr<TMemoFile> M;
    if (Level == xFoxPro)
        M = std::make_unique<TFoxProMemoFile>(Level, BlockSize);
    else
        M = std::make_unique<TDbaseMemoFile>(Level, BlockSize);
    M->SetFileName(Name);
    M->SetMode(Mode);
    M->Open();
    return M;
}

AnsiString Read(TMemoFile& M, Integer Block) {
    TStringStream S;
    M.ReadMemo(Block, &S);
    return S.GetDataString();
}

// WriteMemo changes the block number it is given, and the changed copy is returned: 0 goes in for
// a new memo and 1 comes out for the first one. ReadSize is the size of the memo already stored at
// Block, or 0 if there is none.
Integer Write(TMemoFile& M, Integer Block, Integer ReadSize, const AnsiString& Text) {
    TStringStream S(Text);
    M.WriteMemo(Block, ReadSize, &S);
    return Block;
}

TEST(DbfMemo, NewFileHasTheHeaderOnly) {
    for (TXBaseVersion L : {xBaseIII, xBaseIV, xBaseVII, xFoxPro}) {
        TDbfTempDir Dir;
        NewMemo(Dir / "n.dbt", L, pfExclusiveCreate)->Close();
        std::vector<Byte> B = ReadAllBytes(Dir / "n.dbt");
        ASSERT_EQ(B.size(), 512u);
        if (L == xFoxPro) {
            EXPECT_EQ(GetDWordBE(&B[0]), 1u);
            EXPECT_EQ(GetWordBE(&B[6]), 512);
        } else {
            EXPECT_EQ(GetDWordLE(&B[0]), 1u);
            EXPECT_EQ(GetWordLE(&B[20]), 512);
            // Byte 16 tells the formats apart: it is 3 in a dBase III file and 0 in the later
            // dBase ones.
            EXPECT_EQ(B[16], L == xBaseIII ? 3 : 0);
        }
    }
}

// Where each memo lands and how many blocks it takes, per format.
TEST(DbfMemo, BlockBoundaries) {
    struct TCase {
        TXBaseVersion Level;
        Integer Size;
        Integer Blocks; // blocks the memo occupies
    };
    // In all formats but dBase III, 8 bytes stand before the text: 504 + 8 = 512 fills one block,
    // and 505 needs a second. dBase III has no such prefix but two end bytes, so 510 + 2 fills a
    // block and 511 spills over.
    const std::vector<TCase> Cases = {
        {xBaseIV, 504, 1}, {xBaseIV, 505, 2},  {xBaseVII, 504, 1}, {xBaseVII, 1016, 2}, {xFoxPro, 504, 1},
        {xFoxPro, 505, 2}, {xBaseIII, 510, 1}, {xBaseIII, 511, 2}, {xBaseIII, 1, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Level) + " size " + std::to_string(C.Size));
        TDbfTempDir Dir;
        auto M = NewMemo(Dir / "b.dbt", C.Level, pfExclusiveCreate);
        AnsiString Text(static_cast<std::size_t>(C.Size), 'q');
        // Different first and last characters expose a text that is shifted or cut by one byte.
        Text[0] = 'A';
        Text.back() = 'Z';
        const Integer Block = Write(*M, 0, 0, Text);
        EXPECT_EQ(Block, 1);
        EXPECT_EQ(M->GetNextFreeBlock(), 1 + C.Blocks);
        EXPECT_EQ(Read(*M, Block), Text);
        M->Close();
        std::vector<Byte> B = ReadAllBytes(Dir / "b.dbt");
        // The file grows by whole blocks: a FoxPro memo of 505 bytes gives 512 * 3 = 1536.
        ASSERT_EQ(B.size(), static_cast<std::size_t>(512 * (1 + C.Blocks)));
        if (C.Level == xBaseIII) {
            // Two 1A after the data, the rest spaces.
            EXPECT_EQ(B[512 + C.Size], 0x1A);
            EXPECT_EQ(B[512 + C.Size + 1], 0x1A);
            EXPECT_EQ(B.back(), C.Size + 2 == 512 * C.Blocks ? 0x1A : ' ');
        } else {
            EXPECT_EQ(B.back(), C.Size + 8 == 512 * C.Blocks ? 'Z' : ' ');
        }
    }
}

TEST(DbfMemo, RewriteStaysInPlaceOnlyWhileItFits) {
    TDbfTempDir Dir;
    auto M = NewMemo(Dir / "r.dbt", xBaseIV, pfExclusiveCreate);
    Integer Block = Write(*M, 0, 0, AnsiString(504, 'a'));
    EXPECT_EQ(Write(*M, Block, 504, AnsiString(504, 'b')), Block);
    EXPECT_EQ(Read(*M, Block), AnsiString(504, 'b'));
    // 505 + 8 = 513 no longer fits the one block held so far, so the memo goes to the next free
    // block, 2.
    const Integer Moved = Write(*M, Block, 504, AnsiString(505, 'c'));
    EXPECT_EQ(Moved, 2);
    EXPECT_EQ(Read(*M, Moved), AnsiString(505, 'c'));
    // An empty memo is block 0 and writes nothing.
    EXPECT_EQ(Write(*M, Moved, 505, ""), 0);
    EXPECT_EQ(Read(*M, 0), "");
}

TEST(DbfMemo, TerminatedMemosWithLoneEofBytes) {
    TDbfTempDir Dir;
    auto M = NewMemo(Dir / "t.dbt", xBaseIII, pfExclusiveCreate);
    // A 1A followed by another character in the first block, the end later on.
    AnsiString Text = "abc\x1A"
                      "def" +
                      AnsiString(700, 'g');
    // The literal above is written in pieces because d, e and f are hex digits and would otherwise
    // become part of the \x1A escape. The text has 707 characters, so its end lies in the second
    // block, and the single 1A in the first must not stop the reader.
    EXPECT_EQ(Read(*M, Write(*M, 0, 0, Text)), Text);
    // A lone 1A and the terminator in one block.
    AnsiString Short = "x\x1Ay";
    EXPECT_EQ(Read(*M, Write(*M, 0, 0, Short)), Short);
}

TEST(DbfMemo, StoredLengthsAreNotTrustedBeyondTheFile) {
    struct TCase {
        TXBaseVersion Level;
        Cardinal Stated;
        std::size_t Expected;
    };
    // The stated length of a dBase IV memo includes its 8-byte prefix, so 4 means 4 - 8 = -4. A
    // block of 512 leaves 504 bytes of text, the most that can be read here.
    const std::vector<TCase> Cases = {
        {xBaseIV, 0x7FFFFFF0, 504}, // far past the end: cut to what is there
        {xBaseIV, 4, 0},            // a negative length: empty
        {xFoxPro, 0xFFFFFFF0, 0},   // negative
        {xFoxPro, 100000000, 504},
    };
    for (const TCase& C : Cases) {
        TDbfTempDir Dir;
        auto M = NewMemo(Dir / "l.dbt", C.Level, pfExclusiveCreate);
        Write(*M, 0, 0, AnsiString(504, 'z'));
        M->Close();
        std::vector<Byte> B = ReadAllBytes(Dir / "l.dbt");
        // Offset 516 is the length field: block 1 starts at 512, and the length is the second
        // group of four bytes.
        if (C.Level == xFoxPro)
            PutDWordBE(&B[516], C.Stated);
        else
            PutDWordLE(&B[516], C.Stated);
        WriteAllBytes(Dir / "l.dbt", B);
        M = NewMemo(Dir / "l.dbt", C.Level, pfExclusiveOpen, 0);
        EXPECT_EQ(Read(*M, 1).size(), C.Expected);
    }
}

TEST(DbfMemo, ZeroBlockLengthIsRefusedOnWrite) {
    TDbfTempDir Dir;
    NewMemo(Dir / "z.dbt", xBaseIV, pfExclusiveCreate)->Close();
    std::vector<Byte> B = ReadAllBytes(Dir / "z.dbt");
    PutWordLE(&B[20], 0);
    WriteAllBytes(Dir / "z.dbt", B);
    auto M = NewMemo(Dir / "z.dbt", xBaseIV, pfExclusiveOpen, 0);
    EXPECT_EQ(Read(*M, 1), "");
    try {
        Write(*M, 0, 0, "data");
        FAIL();
    } catch (EDbfError& E) {
        EXPECT_EQ(E.GetMessage(), "Memo file \"" + (Dir / "z.dbt") + "\" has no usable block length.");
    }
    // The stand-in for a missing memo file refuses too, and reads empty.
    TNullMemoFile Null(xBaseIV);
    EXPECT_EQ(Read(Null, 5), "");
    EXPECT_THROW(Write(Null, 0, 0, "data"), EDbfError);
    // A FoxPro file without a block length gets 512.
    NewMemo(Dir / "z.fpt", xFoxPro, pfExclusiveCreate)->Close();
    B = ReadAllBytes(Dir / "z.fpt");
    PutWordBE(&B[6], 0);
    WriteAllBytes(Dir / "z.fpt", B);
    M = NewMemo(Dir / "z.fpt", xFoxPro, pfExclusiveOpen, 0);
    EXPECT_EQ(M->GetBlockLen(), 512);
}

// A memo that the file has no room for is refused with the system's
// reason: its record must not point at a memo cut short. One that fits
// before it is written whole.
TEST(DbfMemo, AMemoWithoutRoomIsRefusedWithTheReason) {
    for (TXBaseVersion L : {xBaseIII, xBaseIV, xFoxPro}) {
        SCOPED_TRACE(static_cast<int>(L));
        // The header takes 512 of the 1536 bytes and the 400-byte memo one more block, so 512 are
        // left and the memo of 1500 cannot fit. The stream is declared before the memo file that
        // holds its address, so it is destroyed after it.
        TStreamWithRoom Stream(3 * 512);
        std::unique_ptr<TMemoFile> M;
        if (L == xFoxPro)
            M = std::make_unique<TFoxProMemoFile>(L, 512);
        else
            M = std::make_unique<TDbaseMemoFile>(L, 512);
        M->SetStream(&Stream);
        M->SetMode(pfMemoryCreate);
        M->Open();
        const Integer First = Write(*M, 0, 0, AnsiString(400, 'a'));
        EXPECT_EQ(AnsiString(400, 'a'), Read(*M, First));
        try {
            Write(*M, 0, 0, AnsiString(1500, 'b'));
            ADD_FAILURE() << "a memo cut short was taken";
        } catch (const EDbfWriteError& E) {
            EXPECT_EQ(ENOSPC, E.ErrorCode);
            EXPECT_EQ("Error while writing occurred. (Disk full?)", E.GetMessage());
        }
        // Refused once: a memo that fits afterwards is written.
        EXPECT_FALSE(M->GetWriteError());
        M->Close();
    }
}

TEST(DbfMemo, SmallBlocks) {
    TDbfTempDir Dir;
    auto M = NewMemo(Dir / "s.fpt", xFoxPro, pfExclusiveCreate, 64);
    // The header still takes 512 bytes, which is 8 blocks of 64, so numbering of memos starts at
    // 8. The text then needs 200 + 8 = 208 bytes, or 4 blocks, which makes 12 the next free one.
    EXPECT_EQ(M->GetNextFreeBlock(), 8);
    const AnsiString Text(200, 'k');
    const Integer Block = Write(*M, 0, 0, Text);
    EXPECT_EQ(Block, 8);
    EXPECT_EQ(M->GetNextFreeBlock(), 12);
    EXPECT_EQ(Read(*M, Block), Text);
}

} // namespace
