/*
 * Checks the spreadsheet records byte by byte: how one record is framed, how a drawing object's
 * anchor is encoded, and how lines and picture data are written. The line and picture tests write
 * into a string stream, split it back into records and compare fields at fixed offsets. Each of
 * these tests keeps one TPsExcelObjects throughout, because its counter numbers the objects and
 * the expected numbers depend on the calls made before.
 */
#include "report/objects/PsExcelObjects.h"

#include "WorkbookSupport.h"

#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

unsigned U16(const std::string& S, size_t At) {
    return LE16(S, At);
}
std::uint32_t U32(const std::string& S, size_t At) {
    return LE32(S, At);
}
std::vector<TBIFFRecord> Records(const std::string& S) {
    return BIFFRecords(S);
}

TEST(PsExcelObjectsTest, RecordFraming) {
    TStringStream Out;
    TPsBIFFRecord(0x0203).U16(0x1234).U32(0x89ABCDEF).F64(1.5).WriteTo(&Out);
    TPsBIFFRecord(0x000A).WriteTo(&Out);
    // The length 0x0E is the body alone: 2 + 4 + 8 bytes. The explicit 22 (4 + 14 + 4) is needed
    // because the literal contains zero bytes.
    EXPECT_EQ(Out.GetDataString(), std::string("\x03\x02\x0E\x00\x34\x12\xEF\xCD\xAB\x89"
                                               "\x00\x00\x00\x00\x00\x00\xF8\x3F"
                                               "\x0A\x00\x00\x00",
                                               22));
}

TEST(PsExcelObjectsTest, HeaderAnchorsCellsAndFractions) {
    struct Case {
        TPsExcelAnchor A;
        unsigned Words[8]; // left, fraction, top, fraction, right, fraction, bottom, fraction
    };
    // An anchor is left, top, width, height. In the first case the right edge is 2.5 + 1.0 = 3.5,
    // giving column 3 and 0.5 x 1024 = 512. In the last, the bottom is -1 + 2 = 1, so the size is
    // added before the top is held at 0.
    const Case Cases[] = {
        {{2.5, 3.25, 1.0, 0.5}, {2, 512, 3, 256, 3, 512, 3, 768}},
        {{0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
        // Ties round to even: 0.00048828125 x 1024 = 0.5.
        {{1.00048828125, 0.00146484375, 0, 0}, {1, 0, 0, 2, 1, 0, 0, 2}},
        // Before the sheet and past its last column: held at the edge.
        {{-3.7, -1, 300, 2}, {0, 0, 0, 0, 255, 0, 1, 0}},
    };
    TPsExcelObjects Objects;
    for (const Case& C : Cases) {
        const std::string H = Objects.MakeObjectHeader(8, C.A);
        // These 34 bytes begin a record's body, without its id and length, so the offsets match
        // those used on Body in the later tests.
        ASSERT_EQ(H.size(), 34u);
        for (int I = 0; I < 8; ++I)
            EXPECT_EQ(U16(H, 10 + 2 * I), C.Words[I]) << "word " << I;
        EXPECT_EQ(U16(H, 4), 8u);
        EXPECT_EQ(U16(H, 8), 0x0616u);
        EXPECT_EQ(H.substr(26), std::string(8, '\0'));
    }
    EXPECT_EQ(Objects.ObjectCounter, 4u);
}

TEST(PsExcelObjectsTest, LineObject) {
    TPsExcelObjects Objects;
    TStringStream Out;
    const TPenStyle Styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame};
    // The last two styles, psClear and psInsideFrame, share code 5.
    const unsigned Want[] = {0, 1, 2, 3, 4, 5, 5};
    for (TPenStyle S : Styles)
        Objects.WriteLine(&Out, {1, 2, 3, 0}, 9, S);
    const auto R = Records(Out.GetDataString());
    ASSERT_EQ(R.size(), 7u);
    for (size_t I = 0; I < R.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(R[I].Id, 0x005Du);
        ASSERT_EQ(R[I].Body.size(), 42u);
        // The object's number is stored twice, as 32 bits here and as 16 bits at offset 6.
        EXPECT_EQ(U32(R[I].Body, 0), I + 1);
        EXPECT_EQ(U16(R[I].Body, 4), 1u);
        EXPECT_EQ(U16(R[I].Body, 6), I + 1);
        EXPECT_EQ(R[I].Body.substr(34),
                  std::string("\x09") + char(Want[I]) + std::string("\x03\x01\0\0\0\0", 6));
    }
}

TEST(PsExcelObjectsTest, PictureDataSplitsIntoContinueRecords) {
    // Sizes around the first record's 2068 bytes and the next ones'.
    const size_t Sizes[] = {0, 10, 2068, 2069, 4136, 5000};
    TPsExcelObjects Objects;
    for (size_t Size : Sizes) {
        SCOPED_TRACE(Size);
        std::string Data(Size, '\0');
        for (size_t I = 0; I < Size; ++I)
            Data[I] = static_cast<char>(I * 13 + 1);
        TStringStream Out;
        Objects.WritePicture(&Out, {1, 1, 2, 2}, ExcelPictureBitmap, Data);
        const auto R = Records(Out.GetDataString());
        ASSERT_GE(R.size(), 2u);
        EXPECT_EQ(R[0].Id, 0x005Du);
        ASSERT_EQ(R[0].Body.size(), 60u);
        EXPECT_EQ(U16(R[0].Body, 4), 8u);
        EXPECT_EQ(R[0].Body.substr(34, 10), std::string(10, '\0'));
        EXPECT_EQ(U16(R[0].Body, 44), 9u);
        EXPECT_EQ(R[0].Body.substr(46, 8), std::string(8, '\0'));
        EXPECT_EQ(U16(R[0].Body, 54), 1u);
        EXPECT_EQ(R[1].Id, 0x007Fu);
        EXPECT_EQ(U16(R[1].Body, 0), 9u);
        EXPECT_EQ(U16(R[1].Body, 2), 1u);
        EXPECT_EQ(U32(R[1].Body, 4), Size);
        EXPECT_LE(R[1].Body.size(), 2076u);
        std::string Joined = R[1].Body.substr(8);
        // Rounds up: 4136 leaves 2068 bytes for one record, 5000 leaves 2932 for two. Without the
        // condition, size 0 would wrap around in unsigned arithmetic.
        const size_t Continues = Size > 2068 ? (Size - 2068 + 2067) / 2068 : 0;
        ASSERT_EQ(R.size(), 2 + Continues);
        for (size_t I = 2; I < R.size(); ++I) {
            EXPECT_EQ(R[I].Id, 0x003Cu);
            EXPECT_LE(R[I].Body.size(), 2068u);
            Joined += R[I].Body;
        }
        EXPECT_EQ(Joined, Data);
    }
    EXPECT_EQ(Objects.ObjectCounter, 6u) << "one number per object, across calls";
}

} // namespace
