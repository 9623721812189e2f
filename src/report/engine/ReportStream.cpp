/*
 * Encodes and decodes the values of report streams byte by byte, so the layout does not depend on
 * the machine's byte order. Strings and lists share the counted helpers, which put a 16-bit length
 * before the text and one byte after it. Writers check sizes first, and list readers gather their
 * lines in a local vector before handing them to FillStrings. The legacy readers work from
 * terminators alone and have no length to check.
 */
#include "report/engine/ReportStream.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"

#include <vector>

const char* const frPastTheEndText = "The data reaches past the end of the stream";

AnsiString frFileReadErrorText(const AnsiString& FileName, const Exception& E) {
    const AnsiString& Said = E.GetMessage();
    // A message that already names a file is passed on whole, or the file name would be wrapped in
    // twice.
    if (Said.rfind("Stream read error in \"", 0) == 0) return Said;
    const bool Short = Said == "Stream read error" || Said == frPastTheEndText;
    return NamedStreamErrorText(false, FileName, Short ? AnsiString("the file ends early") : Said);
}

namespace {

constexpr Int64 MaxShortLength = 0xFFFF;

// The bytes between the position and the end; streams without a size
// (none here) would answer 0 and so refuse every length.
Int64 BytesLeft(TStream* Stream) {
    Int64 Left = Stream->GetSize() - Stream->GetPosition();
    return Left < 0 ? 0 : Left;
}

[[noreturn]] void RaiseShortStream() {
    throw EReadError(frPastTheEndText);
}

Word ReadLength(TStream* Stream) {
    Byte B[2];
    Stream->ReadBuffer(B, 2);
    // Low byte first: 05 01 reads as 5 + 256 = 261.
    return static_cast<Word>(B[0] | (B[1] << 8));
}

void WriteLength(TStream* Stream, Word Value) {
    Byte B[2] = {static_cast<Byte>(Value & 0xFF), static_cast<Byte>(Value >> 8)};
    Stream->WriteBuffer(B, 2);
}

// Reads a length-prefixed body and its trailing byte; returns the trailing
// byte (the separator of a list line).
Byte ReadCounted(TStream* Stream, AnsiString& Text) {
    Word N = ReadLength(Stream);
    // The extra 1 is the trailing byte. Testing before the assign means a damaged length, such as
    // 65535 with 10 bytes left, allocates nothing.
    if (BytesLeft(Stream) < Int64(N) + 1) RaiseShortStream();
    Text.assign(N, '\0');
    if (N > 0) Stream->ReadBuffer(Text.data(), N);
    return ReadStreamByte(Stream);
}

void WriteCounted(TStream* Stream, const AnsiString& Text, Byte Trailer) {
    // The cast would cut a longer text silently, so callers run CheckLength before coming here.
    WriteLength(Stream, static_cast<Word>(Text.size()));
    if (!Text.empty()) Stream->WriteBuffer(Text.data(), static_cast<LongInt>(Text.size()));
    WriteStreamByte(Stream, Trailer);
}

void CheckLength(Int64 Length, const char* What) {
    if (Length > MaxShortLength)
        throw EWriteError(AnsiString("Cannot write ") + What + " of " + IntToStr(Length) +
                          " to a report stream: the limit is 65535");
}

} // namespace

void WriteStreamString(TStream* Stream, const AnsiString& Text) {
    CheckLength(static_cast<Int64>(Text.size()), "a string");
    WriteCounted(Stream, Text, 0);
}

AnsiString ReadStreamString(TStream* Stream) {
    AnsiString Text;
    ReadCounted(Stream, Text);
    return Text;
}

void WriteStreamStrings(TStream* Stream, TStrings* List) {
    // The count is limited like a length: 65535 lines pass, 65536 raise the error.
    Integer Count = List->GetCount();
    CheckLength(Count, "a list of lines");
    // Every line is checked before the first byte goes out.
    for (Integer I = 0; I < Count; ++I)
        CheckLength(static_cast<Int64>(List->Get(I).size()), "a line");
    WriteLength(Stream, static_cast<Word>(Count));
    // An empty list still gets its closing byte, which the reader consumes; without it the next
    // item would be read one byte off.
    if (Count == 0) {
        WriteStreamByte(Stream, 0);
        return;
    }
    for (Integer I = 0; I < Count; ++I)
        WriteCounted(Stream, List->Get(I), I == Count - 1 ? 0 : 13);
}

void ReadStreamStrings(TStream* Stream, TStrings* List) {
    // Read whole before the list changes: a refused stream leaves it alone.
    std::vector<AnsiString> Lines;
    Word Count = ReadLength(Stream);
    if (Count == 0) {
        ReadStreamByte(Stream);
    } else {
        // The loop ends at a zero separator, not after Count lines. A separator other than 0
        // announces one more line.
        for (;;) {
            AnsiString Line;
            Byte Separator = ReadCounted(Stream, Line);
            Lines.push_back(std::move(Line));
            if (Separator == 0) break;
        }
    }
    FillStrings(List, Lines);
}

AnsiString ReadStreamStringLegacy(TStream* Stream) {
    AnsiString Text;
    for (;;) {
        // Running out of data before the zero raises the stream's own read error, so an unfinished
        // string is not returned.
        Byte B = ReadStreamByte(Stream);
        if (B == 0) break;
        Text += static_cast<char>(B);
    }
    return Text;
}

void ReadStreamStringsLegacy(TStream* Stream, TStrings* List) {
    std::vector<AnsiString> Lines;
    AnsiString Line;
    for (;;) {
        Byte B = ReadStreamByte(Stream);
        if (B == 13) {
            Lines.push_back(Line);
            Line.clear();
        } else if (B == 0) {
            // "a", 13, 0 gives one line, while "a", 13, "b", 0 gives two: the rest before the zero
            // counts if it has text.
            if (!Line.empty()) Lines.push_back(Line);
            break;
        } else {
            Line += static_cast<char>(B);
        }
    }
    FillStrings(List, Lines);
}

void WriteStreamBoolean(TStream* Stream, bool Value) {
    WriteStreamByte(Stream, Value ? 1 : 0);
}

void WriteStreamByte(TStream* Stream, Byte Value) {
    Stream->WriteBuffer(&Value, 1);
}

void WriteStreamWord(TStream* Stream, Word Value) {
    WriteLength(Stream, Value);
}

void WriteStreamInteger(TStream* Stream, Integer Value) {
    // Shifting the unsigned form keeps negative values well defined: -2 is written as FE FF FF FF.
    auto U = static_cast<LongWord>(Value);
    Byte B[4] = {static_cast<Byte>(U), static_cast<Byte>(U >> 8), static_cast<Byte>(U >> 16),
                 static_cast<Byte>(U >> 24)};
    Stream->WriteBuffer(B, 4);
}

bool ReadStreamBoolean(TStream* Stream) {
    return ReadStreamByte(Stream) != 0;
}

Byte ReadStreamByte(TStream* Stream) {
    Byte B = 0;
    Stream->ReadBuffer(&B, 1);
    return B;
}

SmallInt ReadStreamWord(TStream* Stream) {
    // A word above 32767 comes back negative: 65535 is read as -1.
    return static_cast<SmallInt>(ReadLength(Stream));
}

Integer ReadStreamInteger(TStream* Stream) {
    Byte B[4];
    Stream->ReadBuffer(B, 4);
    LongWord U = LongWord(B[0]) | (LongWord(B[1]) << 8) | (LongWord(B[2]) << 16) | (LongWord(B[3]) << 24);
    return static_cast<Integer>(U);
}

TFontStyles ReportCodeToFontStyle(Byte Code) {
    TFontStyles S;
    // Each bit is tested on its own, so code 3 gives bold italic; bits above 8 are ignored.
    if (Code & 1) S.Include(fsItalic);
    if (Code & 2) S.Include(fsBold);
    if (Code & 4) S.Include(fsUnderline);
    if (Code & 8) S.Include(fsStrikeOut);
    return S;
}

Byte FontStyleToReportCode(TFontStyles Style) {
    Byte Code = 0;
    if (Style.Contains(fsItalic)) Code |= 1;
    if (Style.Contains(fsBold)) Code |= 2;
    if (Style.Contains(fsUnderline)) Code |= 4;
    if (Style.Contains(fsStrikeOut)) Code |= 8;
    return Code;
}
