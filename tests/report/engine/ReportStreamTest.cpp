/*
 * Pins the byte layout that the report stream functions write and read, using memory streams. The
 * tests compare written bytes with literal ones, read them back, and check the stream position to
 * prove how much was consumed. Load and Content move raw bytes in and out of a stream, and Lines
 * turns a string list into a comparable vector. Further tests cover the older zero-terminated
 * forms, texts too long for the format, truncated input, plain numbers and the font style code.
 */
#include "report/engine/ReportStream.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Takes the whole buffer from its start, wherever the stream position is.
Bytes Content(TMemoryStream& S) {
    auto* P = static_cast<const unsigned char*>(S.GetMemory());
    return Bytes(P, P + S.GetSize());
}

// Replaces the old content and rewinds, so one stream can serve several inputs in a row.
void Load(TMemoryStream& S, const Bytes& B) {
    S.Clear();
    if (!B.empty()) S.WriteBuffer(B.data(), LongInt(B.size()));
    S.SetPosition(0);
}

std::vector<AnsiString> Lines(TStrings& L) {
    std::vector<AnsiString> R;
    for (Integer I = 0; I < L.GetCount(); ++I)
        R.push_back(L.Get(I));
    return R;
}

// The length is two bytes, low byte first, and does not count the closing zero: "Arial" gives 05
// 00, five characters and 00. The length decides where the text ends, so a zero inside it
// survives.
TEST(ReportStream, StringsAreLengthBytesAndZero) {
    struct TCase {
        AnsiString Text;
        Bytes Expected;
    };
    const TCase Cases[] = {
        {"Arial", {0x05, 0x00, 0x41, 0x72, 0x69, 0x61, 0x6C, 0x00}},
        {"", {0x00, 0x00, 0x00}},
        {AnsiString("a\0b", 3), {0x03, 0x00, 0x61, 0x00, 0x62, 0x00}},
    };
    for (const TCase& C : Cases) {
        TMemoryStream S;
        WriteStreamString(&S, C.Text);
        EXPECT_EQ(Content(S), C.Expected) << C.Text;
        S.SetPosition(0);
        EXPECT_EQ(ReadStreamString(&S), C.Text);
        EXPECT_EQ(S.GetPosition(), S.GetSize());
    }
}

TEST(ReportStream, StringListsRoundTrip) {
    struct TCase {
        std::vector<AnsiString> Lines;
        Bytes Expected; // empty: not checked
    };
    // A list is a two-byte count, then the lines, each with its own length and followed by 0D, or
    // by 00 after the last. "a" and "bc" take 2 + 4 + 5 = 11 bytes. An empty list still has its
    // closing zero. The 300-character line needs both length bytes.
    const TCase Cases[] = {
        {{"a", "bc"}, {0x02, 0x00, 0x01, 0x00, 0x61, 0x0D, 0x02, 0x00, 0x62, 0x63, 0x00}},
        {{}, {0x00, 0x00, 0x00}},
        {{"", "", ""}, {0x03, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00}},
        {{AnsiString(300, 'x'), "end"}, {}},
    };
    for (const TCase& C : Cases) {
        TStringList In, Out;
        FillStrings(&In, C.Lines);
        // Reading must replace what the list held, not append to it.
        Out.Add("stale");
        TMemoryStream S;
        WriteStreamStrings(&S, &In);
        if (!C.Expected.empty()) {
            EXPECT_EQ(Content(S), C.Expected);
        }
        S.SetPosition(0);
        ReadStreamStrings(&S, &Out);
        EXPECT_EQ(Lines(Out), C.Lines);
        EXPECT_EQ(S.GetPosition(), S.GetSize());
    }
}

TEST(ReportStream, ListReadingStopsAtTheFirstZeroSeparator) {
    // The count says five lines; the separator after the first says last.
    TMemoryStream S;
    Load(S, {0x05, 0x00, 0x01, 0x00, 0x61, 0x00, 0x01, 0x00, 0x62, 0x00});
    TStringList L;
    ReadStreamStrings(&S, &L);
    EXPECT_EQ(Lines(L), std::vector<AnsiString>{"a"});
    // Two bytes of count, two of length, one character and one separator make 6; the second line
    // stays unread.
    EXPECT_EQ(S.GetPosition(), 6);
}

TEST(ReportStream, LegacyForms) {
    struct TCase {
        Bytes In;
        std::vector<AnsiString> Lines;
    };
    // These forms have no count or lengths: 13 ends a line and 0 ends the list. Two 13s in a row
    // give an empty line, but a 13 right before the zero adds none.
    const TCase Cases[] = {
        {{'a', 13, 13, 'b', 0}, {"a", "", "b"}},
        {{0}, {}},
        {{'a', 'b', 13, 0}, {"ab"}},
    };
    for (const TCase& C : Cases) {
        TMemoryStream S;
        Load(S, C.In);
        TStringList L;
        L.Add("stale");
        ReadStreamStringsLegacy(&S, &L);
        EXPECT_EQ(Lines(L), C.Lines);
        EXPECT_EQ(S.GetPosition(), S.GetSize());
    }
    TMemoryStream S;
    Load(S, {'a', 'b', 'c', 0, 'x'});
    EXPECT_EQ(ReadStreamStringLegacy(&S), "abc");
    // The zero is consumed with the text, and the 'x' after it is left for the next read.
    EXPECT_EQ(S.GetPosition(), 4);
}

TEST(ReportStream, OversizeTextIsRefusedBeforeAnythingIsWritten) {
    TMemoryStream S;
    EXPECT_THROW(WriteStreamString(&S, AnsiString(70000, 'x')), EWriteError);
    EXPECT_EQ(S.GetSize(), 0);
    // 65535 is the largest length two bytes can hold, so this text is still accepted.
    WriteStreamString(&S, AnsiString(65535, 'x'));
    EXPECT_EQ(S.GetSize(), 2 + 65535 + 1);

    TStringList Many;
    // One line more than the two-byte count can hold.
    std::vector<AnsiString> Items(65536, "x");
    FillStrings(&Many, Items);
    TMemoryStream L;
    EXPECT_THROW(WriteStreamStrings(&L, &Many), EWriteError);
    EXPECT_EQ(L.GetSize(), 0);

    TStringList LongLine;
    // The first line is valid, yet it must not reach the stream either: a refusal at the second
    // line leaves the size at zero.
    LongLine.Add("first");
    LongLine.Add(AnsiString(70000, 'y'));
    EXPECT_THROW(WriteStreamStrings(&L, &LongLine), EWriteError);
    EXPECT_EQ(L.GetSize(), 0);
}

TEST(ReportStream, ShortStreamsRaiseTheReadError) {
    struct TCase {
        Bytes In;
        bool List;
    };
    const TCase Cases[] = {
        {{0x0A, 0x00, 'a', 'b', 'c'}, false},      // length past the end
        {{0xFF, 0xFF}, false},                     // the largest length, nothing after it
        {{0x03, 0x00, 'a', 'b', 'c'}, false},      // the closing byte missing
        {{0x01}, false},                           // half a length
        {{0x02, 0x00, 0x01, 0x00, 'a', 13}, true}, // the next line missing
        {{0xFF, 0xFF, 0xFF, 0xFF, 'a', 13}, true}, // a huge line length
        {{0x00, 0x00}, true},                      // an empty list without its byte
    };
    for (const TCase& C : Cases) {
        TMemoryStream S;
        Load(S, C.In);
        TStringList L;
        L.Add("kept");
        if (C.List)
            EXPECT_THROW(ReadStreamStrings(&S, &L), EReadError);
        else
            EXPECT_THROW(ReadStreamString(&S), EReadError);
        EXPECT_EQ(Lines(L), std::vector<AnsiString>{"kept"}); // a refused stream changes nothing
    }
    TMemoryStream S;
    Load(S, {'a', 'b'});
    EXPECT_THROW(ReadStreamStringLegacy(&S), EReadError);
    // The first line is complete and only the closing zero is missing; even so, "a" must not
    // appear in the list.
    Load(S, {'a', 13, 'b'});
    TStringList L;
    L.Add("kept");
    EXPECT_THROW(ReadStreamStringsLegacy(&S, &L), EReadError);
    EXPECT_EQ(Lines(L), std::vector<AnsiString>{"kept"});
}

TEST(ReportStream, Numbers) {
    TMemoryStream S;
    WriteStreamBoolean(&S, true);
    WriteStreamByte(&S, 0xAB);
    WriteStreamWord(&S, 0xFFFF);
    WriteStreamInteger(&S, -2);
    // Multi-byte numbers are stored low byte first, so -2 becomes FE FF FF FF. The parentheses
    // keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(Content(S), (Bytes{0x01, 0xAB, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}));
    S.SetPosition(0);
    EXPECT_TRUE(ReadStreamBoolean(&S));
    EXPECT_EQ(ReadStreamByte(&S), 0xAB);
    // The word is read back as signed: FF FF was written as 65535 and returns as -1.
    EXPECT_EQ(ReadStreamWord(&S), -1);
    EXPECT_EQ(ReadStreamInteger(&S), -2);

    Load(S, {0x02});
    EXPECT_TRUE(ReadStreamBoolean(&S)); // any non-zero byte
}

TEST(ReportStream, FontStyleCodeSwapsBoldAndItalic) {
    EXPECT_EQ(ReportCodeToFontStyle(1), TFontStyles{fsItalic});
    EXPECT_EQ(ReportCodeToFontStyle(2), TFontStyles{fsBold});
    // Styles combine as bits: 12 is 4 + 8, giving underline and strikeout together.
    EXPECT_EQ(ReportCodeToFontStyle(12), (TFontStyles{fsUnderline, fsStrikeOut}));
    EXPECT_EQ(FontStyleToReportCode(TFontStyles{fsBold}), 2);
    EXPECT_EQ(FontStyleToReportCode(TFontStyles{fsItalic}), 1);
    // Four style bits make 16 codes, and each must survive the way to a style set and back.
    for (Byte Code = 0; Code < 16; ++Code)
        EXPECT_EQ(FontStyleToReportCode(ReportCodeToFontStyle(Code)), Code);
}

} // namespace
