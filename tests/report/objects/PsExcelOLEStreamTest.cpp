/*
 * Saves workbook bytes through TPsExcelOLEStream into memory and checks the resulting compound
 * file byte by byte. Compound does the writing; the tests then look at raw offsets through U16,
 * U32 and Sector, or follow the file's own FAT with TCompoundReader. The order of sectors they
 * rely on is header, workbook, two property streams of eight sectors each, DIF sectors, FAT
 * sectors, and one directory sector last. The remaining tests cover the temporary workbook file,
 * failures, and a reading by an outside Python library.
 */
#include "report/objects/PsExcelOLEStream.h"

#include "OutsideTool.h"
#include "WorkbookSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::uint32_t U32(const std::string& S, size_t Offset) {
    return LE32(S, Offset);
}
unsigned U16(const std::string& S, size_t Offset) {
    return LE16(S, Offset);
}

// Sector numbers start after the 512-byte header, so sector 24 begins at byte 512 + 512 * 24 =
// 12800.
std::string Sector(const std::string& File, std::uint32_t N) {
    return File.substr(512 + 512 * size_t(N), 512);
}

// A workbook stream whose bytes tell their own position.
std::string Workbook(size_t Size) {
    std::string S(Size, '\0');
    // The I / 251 term keeps sectors from looking alike: I * 7 alone repeats every 256 bytes, but
    // byte 0 is 0 and byte 512 is 2, so a swapped sector shows up in a comparison.
    for (size_t I = 0; I < Size; ++I)
        S[I] = static_cast<char>((I * 7 + I / 251) & 0xFF);
    return S;
}

// Pass Keep to read the writer's counts after the save; otherwise a local writer is used and
// dropped. An empty Book leaves the workbook file unwritten.
std::string Compound(const std::string& Book, TPsExcelOLEStream* Keep = nullptr) {
    TPsExcelOLEStream Own;
    TPsExcelOLEStream& W = Keep ? *Keep : Own;
    if (!Book.empty()) W.GetWorkbookFile()->WriteBuffer(Book.data(), static_cast<LongInt>(Book.size()));
    TStringStream Out;
    W.Output = &Out;
    W.Save();
    return Out.GetDataString();
}

using Reader = TCompoundReader;

TEST(PsExcelOLEStreamTest, EmptyWorkbookGivesTheSmallestFile) {
    const std::string F = Compound("");
    // The header plus 26 sectors: 8 for the workbook, 8 + 8 for the property streams, one FAT and
    // one directory. The checks below use fixed offsets, so a wrong size stops the test here.
    ASSERT_EQ(F.size(), 13824u);
    EXPECT_EQ(F.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(F.substr(8, 16), std::string(16, '\0'));
    const unsigned Words[] = {0x003E, 3, 0xFFFE, 9, 6};
    for (int I = 0; I < 5; ++I)
        EXPECT_EQ(U16(F, 24 + 2 * I), Words[I]) << "word at " << 24 + 2 * I;
    // Pairs of header offset and expected value. One FAT sector (44) sits at sector 24 (76), and
    // the directory is at sector 25 (48). With no DIF sectors, offset 68 holds the end mark and 72
    // holds zero.
    const std::uint32_t Longs[][2] = {{40, 0},    {44, 1},          {48, 25},        {52, 0},
                                      {56, 4096}, {60, 0xFFFFFFFE}, {64, 0},         {68, 0xFFFFFFFE},
                                      {72, 0},    {76, 24},         {80, 0xFFFFFFFF}};
    for (auto& L : Longs)
        EXPECT_EQ(U32(F, L[0]), L[1]) << "header offset " << L[0];
    // Offset 508 is the last of the header's 109 FAT slots (76 + 4 * 108), unused in so small a
    // file.
    EXPECT_EQ(U32(F, 508), 0xFFFFFFFFu);

    // FAT (sector 24): three chains ending at 7, 15 and 23, itself, the directory.
    const std::string Fat = Sector(F, 24);
    // Each entry names the next sector of its stream, so a contiguous stream reads N + 1 until its
    // end mark.
    for (std::uint32_t N = 0; N < 24; ++N) {
        const std::uint32_t Want = (N == 7 || N == 15 || N == 23) ? 0xFFFFFFFE : N + 1;
        EXPECT_EQ(U32(Fat, 4 * N), Want) << "FAT entry " << N;
    }
    EXPECT_EQ(U32(Fat, 4 * 24), 0xFFFFFFFDu);
    EXPECT_EQ(U32(Fat, 4 * 25), 0xFFFFFFFEu);
    EXPECT_EQ(U32(Fat, 4 * 26), 0xFFFFFFFFu);
    EXPECT_EQ(U32(Fat, 508), 0xFFFFFFFFu);
}

TEST(PsExcelOLEStreamTest, DirectoryEntries) {
    // 5000 bytes round up to 10 sectors, which gives the size 5120 and puts the property streams
    // at sectors 10 and 18.
    const std::string F = Compound(Workbook(5000));
    Reader R(F);
    struct Row {
        const char* Name;
        unsigned NameLength;
        int Type;
        std::uint32_t Left, Right, Child, Start, Size;
    };
    const std::uint32_t None = 0xFFFFFFFF;
    // Name lengths are in bytes of UTF-16 with the terminator: "Book" is (4 + 1) * 2 = 10. The
    // root's child is entry 2, whose left and right are entries 1 and 3. The last name is split in
    // two because the D after \x05 would otherwise be read as another hex digit.
    const Row Rows[] = {{"Root Entry", 22, 5, None, None, 2, 0xFFFFFFFE, 0},
                        {"Book", 10, 2, None, None, None, 0, 5120},
                        {"\x05SummaryInformation", 40, 2, 1, 3, None, 10, 4096},
                        {"\x05"
                         "DocumentSummaryInformation",
                         56, 2, None, None, None, 18, 4096}};
    for (int I = 0; I < 4; ++I) {
        SCOPED_TRACE(I);
        const std::string E = R.Entry(I);
        std::string Name;
        // A name field holds at most 32 UTF-16 units; the loop stops at the terminator. Narrowing
        // to char is enough for these ASCII names.
        for (size_t K = 0; K < 32 && U16(E, 2 * K); ++K)
            Name += static_cast<char>(U16(E, 2 * K));
        EXPECT_EQ(Name, Rows[I].Name);
        EXPECT_EQ(U16(E, 64), Rows[I].NameLength);
        EXPECT_EQ(E[66], Rows[I].Type);
        EXPECT_EQ(E[67], 1);
        EXPECT_EQ(U32(E, 68), Rows[I].Left);
        EXPECT_EQ(U32(E, 72), Rows[I].Right);
        EXPECT_EQ(U32(E, 76), Rows[I].Child);
        EXPECT_EQ(E.substr(96, 20), std::string(20, '\0'));
        EXPECT_EQ(U32(E, 116), Rows[I].Start);
        EXPECT_EQ(U32(E, 120), Rows[I].Size);
        EXPECT_EQ(U32(E, 124), 0u);
    }
    // The root alone carries a class id; the workbook's entry leaves it zero.
    EXPECT_EQ(R.Entry(0).substr(80, 16),
              std::string("\x10\x08\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 16));
    EXPECT_EQ(R.Entry(1).substr(80, 16), std::string(16, '\0'));
}

TEST(PsExcelOLEStreamTest, LayoutFollowsTheWorkbookSize) {
    // Sizes around the sector and small-stream limits, and past one FAT
    // sector (128 entries).
    struct Case {
        size_t Size;
        Int64 W, F, SectorCount;
    };
    // The workbook takes at least 8 sectors, since 4096 bytes is the header's limit below which a
    // stream would count as small. At 110 sectors, 110 + 16 + 1 puts the directory at sector 127,
    // the last entry one FAT sector can describe; one more workbook sector needs a second FAT
    // sector.
    const Case Cases[] = {
        {0, 8, 1, 25},    {1, 8, 1, 25},    {3584, 8, 1, 25},         {3585, 8, 1, 25},
        {4096, 8, 1, 25}, {4097, 9, 1, 26}, {110 * 512, 110, 1, 127}, {111 * 512, 111, 2, 129}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Size);
        TPsExcelOLEStream W;
        const std::string Book = Workbook(C.Size);
        const std::string F = Compound(Book, &W);
        EXPECT_EQ(W.WorkbookSize, C.W * 512);
        EXPECT_EQ(W.FATSectorCount, C.F);
        EXPECT_EQ(W.DIFSectorCount, 0);
        EXPECT_EQ(W.SectorCount, C.SectorCount);
        // SectorCount is also the directory's sector number, so the file holds one sector more
        // than it says.
        EXPECT_EQ(F.size(), size_t(512 + 512 * (C.SectorCount + 1)));
        Reader R(F);
        EXPECT_EQ(U32(R.Entry(1), 120), std::uint32_t(C.W * 512)) << "the padded size, not the stream's own";
        std::string Read = R.Stream(U32(R.Entry(1), 116), U32(R.Entry(1), 120));
        EXPECT_EQ(Read.substr(0, C.Size), Book);
        EXPECT_EQ(Read.substr(C.Size), std::string(Read.size() - C.Size, '\0'));
    }
}

TEST(PsExcelOLEStreamTest, LargeWorkbookChainsItsFATThroughDIFSectors) {
    // 16 MB: 259 FAT sectors, 109 in the header and 150 in two DIF sectors.
    TPsExcelOLEStream W;
    // The missing 100 bytes are padded back, giving exactly 32768 workbook sectors.
    const std::string Book = Workbook(16 * 1024 * 1024 - 100);
    const std::string F = Compound(Book, &W);
    const Int64 Wn = 32768;
    ASSERT_EQ(W.DIFSectorCount, 2);
    // The FAT must describe itself as well: 32768 + 16 + 2 + 259 + 1 = 33046 entries, at 128 a
    // sector, need 259 sectors.
    ASSERT_EQ(W.FATSectorCount, 259);
    EXPECT_EQ(W.SectorCount, Wn + 16 + 2 + 259);
    EXPECT_EQ(W.FirstDIFSector, std::uint32_t(Wn + 16));
    EXPECT_EQ(U32(F, 68), std::uint32_t(Wn + 16));
    EXPECT_EQ(U32(F, 72), 2u);
    // FAT sectors start at Wn + 18, after the two DIF sectors, so the header's last slot holds
    // number 108 of them.
    EXPECT_EQ(U32(F, 76 + 4 * 108), std::uint32_t(Wn + 18 + 108));
    // The first DIF sector continues the header's list and links to the second.
    const std::string Dif0 = Sector(F, std::uint32_t(Wn + 16)), Dif1 = Sector(F, std::uint32_t(Wn + 17));
    EXPECT_EQ(U32(Dif0, 0), std::uint32_t(Wn + 18 + 109));
    EXPECT_EQ(U32(Dif0, 508), std::uint32_t(Wn + 17));
    // A DIF sector lists 127 FAT sectors and keeps its last slot for the link. After 109 + 127,
    // the second lists the remaining 23 in slots 0 to 22.
    EXPECT_EQ(U32(Dif1, 4 * 22), std::uint32_t(Wn + 18 + 258));
    EXPECT_EQ(U32(Dif1, 4 * 23), 0xFFFFFFFFu);
    EXPECT_EQ(U32(Dif1, 508), 0xFFFFFFFFu);

    Reader R(F);
    ASSERT_EQ(R.FatSectors.size(), 259u);
    // DIF and FAT sectors are marked with their own values instead of being chained; the directory
    // is a chain of one.
    EXPECT_EQ(R.Fat.at(Wn + 16), 0xFFFFFFFCu);
    EXPECT_EQ(R.Fat.at(Wn + 18), 0xFFFFFFFDu);
    EXPECT_EQ(R.Fat.at(W.SectorCount), 0xFFFFFFFEu);
    EXPECT_EQ(R.Stream(0, 16 * 1024 * 1024).substr(0, Book.size()), Book);
    EXPECT_EQ(R.Stream(std::uint32_t(Wn), 4096).substr(0, 2), std::string("\xFE\xFF", 2));
}

TEST(PsExcelOLEStreamTest, PropertySets) {
    // One byte still fills 8 sectors, so the property streams start at 8 and 16.
    const std::string F = Compound("x");
    Reader R(F);
    const std::string Summary = R.Stream(8, 4096), Doc = R.Stream(16, 4096);
    for (const std::string* S : {&Summary, &Doc}) {
        EXPECT_EQ(U16(*S, 0), 0xFFFEu);
        EXPECT_EQ(U32(*S, 4), 0x00020A04u);
        EXPECT_EQ(U32(*S, 24), 1u);
        // The section starts at byte 48, and the property offsets below count from there, hence
        // the 48 + in each later check.
        EXPECT_EQ(U32(*S, 44), 48u);
        EXPECT_EQ(U32(*S, 48), 148u);
        EXPECT_EQ(U32(*S, 52), 6u);
        EXPECT_EQ(U32(*S, 104), 2u); // code page 1252
        EXPECT_EQ(U16(*S, 108), 1252u);
        EXPECT_EQ(S->substr(192), std::string(4096 - 192, '\0'));
    }
    EXPECT_EQ(Summary.substr(28, 16),
              std::string("\xE0\x85\x9F\xF2\xF9\x4F\x68\x10\xAB\x91\x08\x00\x2B\x27\xB3\xD9", 16));
    EXPECT_EQ(Doc.substr(28, 16),
              std::string("\x02\xD5\xCD\xD5\x9C\x2E\x1B\x10\x93\x97\x08\x00\x2B\x2C\xF9\xAE", 16));
    // Pairs of property id and offset. Six pairs fill bytes 56 to 103, so the first property, at
    // offset 56, lands at byte 104.
    const std::uint32_t SummaryPairs[] = {1, 56, 4, 64, 8, 84, 18, 104, 12, 128, 19, 140};
    const std::uint32_t DocPairs[] = {1, 56, 15, 64, 11, 76, 16, 84, 13, 92, 12, 111};
    for (int I = 0; I < 12; ++I) {
        EXPECT_EQ(U32(Summary, 56 + 4 * I), SummaryPairs[I]) << I;
        EXPECT_EQ(U32(Doc, 56 + 4 * I), DocPairs[I]) << I;
    }
    // Type, length 9 with the terminator, text, then three filler bytes up to a multiple of four.
    // The filler is not all zero and is compared too; the explicit length keeps the embedded
    // zeros.
    const std::string Author = std::string("\x1E\0\0\0\x09\0\0\0COMPUTER\0\0\x6C\0", 20);
    EXPECT_EQ(Summary.substr(48 + 64, 20), Author);
    EXPECT_EQ(Summary.substr(48 + 84, 20), Author);
    EXPECT_EQ(U32(Summary, 48 + 104), 30u);
    EXPECT_EQ(U32(Summary, 48 + 108), 16u);
    EXPECT_EQ(Summary[48 + 127], '\0');
    // A file time in 100-nanosecond units, the moment the outside reader prints as create_time
    // below.
    EXPECT_EQ(Summary.substr(48 + 128, 12), std::string("\x40\0\0\0\x00\x53\x4F\xDC\xD7\xE5\xC1\x01", 12));
    EXPECT_EQ(Summary.substr(48 + 140, 8), std::string("\x03\0\0\0\0\0\0\0", 8));

    EXPECT_EQ(Doc.substr(48 + 64, 12), std::string("\x1E\0\0\0\x01\0\0\0\0icr", 12));
    EXPECT_EQ(Doc.substr(48 + 76, 16), std::string("\x0B\0\0\0\0\0\0\0\x0B\0\0\0\0\0\0\0", 16));
    // This 19-byte value gets no filler, so the next property starts at the odd offset 92 + 19 =
    // 111.
    EXPECT_EQ(Doc.substr(48 + 92, 19), std::string("\x1E\x10\0\0\x01\0\0\0\x07\0\0\0Sheet1\0", 19));
    EXPECT_EQ(Doc.substr(48 + 111, 35),
              std::string("\x0C\x10\0\0\x02\0\0\0\x1E\0\0\0\x0B\0\0\0Worksheets\0\x03\0\0\0\x01\0\0\0", 35));
}

TEST(PsExcelOLEStreamTest, TemporaryFileLivesWithTheWriter) {
    AnsiString Name;
    {
        TPsExcelOLEStream W;
        Name = W.GetWorkbookFileName();
        EXPECT_TRUE(FileExists(Name));
        EXPECT_EQ(ExtractFileName(Name).substr(0, 4), "PsRB");
        EXPECT_EQ(ExtractFilePath(Name), GetTempDir());
        // Created while the first writer still holds its file, so the two names must differ.
        TPsExcelOLEStream Second;
        EXPECT_NE(Second.GetWorkbookFileName(), Name);
    }
    EXPECT_FALSE(FileExists(Name));
}

// Failures pass on to the caller: a workbook too large for the directory's
// 32-bit sizes (a sparse file here) writes nothing, and a temporary
// directory that cannot take the workbook file fails the construction.
TEST(PsExcelOLEStreamTest, FailuresPassOnToTheCaller) {
    {
        TPsExcelOLEStream W;
        // Only the length is set, so no large buffer is needed to reach the limit.
        W.GetWorkbookFile()->SetSize(Int64(0x7FF00001));
        TStringStream Out;
        W.Output = &Out;
        EXPECT_THROW(W.Save(), EInOutError);
        EXPECT_EQ(Out.GetSize(), 0);
    }
    const char* Saved = std::getenv("TMPDIR");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards Saved only
    // tells an unset variable from an empty one.
    const std::string SavedValue = Saved ? Saved : "";
    ::setenv("TMPDIR", "/nonexistent/keldro-no-such-folder", 1);
    EXPECT_THROW(TPsExcelOLEStream(), Exception);
    if (Saved)
        ::setenv("TMPDIR", SavedValue.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(PsExcelOLEStreamTest, OutsideReaderListsTheStreams) {
    if (access("/usr/bin/python3", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no /usr/bin/python3";
    std::string Log;
    if (RunCommand("/usr/bin/python3 -c 'import olefile'", Log) != 0)
        OUTSIDE_TOOL_MISSING() << "no olefile: " << Log;
    const AnsiString Path = CreateTempFile(GetTempDir(), "PsRBTest");
    // Declared outside the block below, so the file is deleted after the stream on it closes, and
    // also when an assertion leaves the test early.
    struct Remove {
        AnsiString P;
        ~Remove() { DeleteFile(P); }
    } Cleanup{Path};
    {
        TPsExcelOLEStream W;
        const std::string Book = Workbook(9000);
        W.GetWorkbookFile()->WriteBuffer(Book.data(), static_cast<LongInt>(Book.size()));
        // The stream closes at the end of this block, before the other process opens the file.
        TFileStream Out(Path, fmOpenReadWrite);
        W.Output = &Out;
        W.Save();
    }
    const std::string Script =
        "import olefile,sys\n"
        "o=olefile.OleFileIO(sys.argv[1])\n"
        "print(sorted('/'.join(e) for e in o.listdir()))\n"
        "print(o.get_size('Book'))\n"
        "m=o.get_metadata()\n"
        "print(m.codepage, m.author, m.last_saved_by, m.create_time, m.codepage_doc)\n";
    Log.clear();
    const int Status = RunCommand("/usr/bin/python3 -c \"" + Script + "\" " + PathToOS(Path), Log);
    ASSERT_EQ(Status, 0) << Log;
    // 9000 bytes pad to 18 sectors, 9216 bytes.
    EXPECT_EQ(Log, "['\\x05DocumentSummaryInformation', '\\x05SummaryInformation', 'Book']\n"
                   "9216\n"
                   "1252 b'COMPUTER' b'COMPUTER' 2002-04-17 06:19:42 1252\n");
}

} // namespace
