// The primitive encodings of every report stream (report file, prepared
// report, dictionary, object records, designer clipboard). Little-endian.
//
//   item           layout
//   byte           1 byte
//   flag           1 byte, 0 or 1 written; any non-zero byte reads as true
//   word           2 bytes, read back signed
//   integer        4 bytes, signed
//   string         u16 length N, N bytes of 8-bit text, one byte 0 (its
//                  value is ignored when read)
//   string list    u16 line count C; each line as u16 length, the bytes and
//                  a separator byte: 13 after every line but the last, 0
//                  after the last. An empty list is 00 00 00.
//   legacy string  the bytes, then 0 (streams of format version below 23)
//   legacy list    each line's bytes ended by 13, the list ended by 0
//
// "Arial" is 05 00 41 72 69 61 6C 00; "" is 00 00 00; the list "a", "bc" is
// 02 00 01 00 61 0D 02 00 62 63 00.
//
// Lengths and counts that do not fit 16 bits are refused before anything is
// written (EWriteError), rather than cut. Readers check every length against
// the bytes left in the stream and raise EReadError "Stream read error"
// without reading or allocating past the end. A string list's count is only
// tested against zero: the separators decide how many lines follow.
#pragma once

#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"

class Exception;
class TStrings;

// The text of a read that needs bytes past the stream's end (a length or
// an offset beyond it): what a stream cut short raises.
extern const char* const frPastTheEndText;

// The text of a report file (dictionary, template) that did not read whole:
// E's own where it already names the file (a file stream's read error),
// else "Stream read error in \"<file>\": <why>.", where a count or a
// length past the end reads "the file ends early".
AnsiString frFileReadErrorText(const AnsiString& FileName, const Exception& E);

void WriteStreamString(TStream* Stream, const AnsiString& Text);
AnsiString ReadStreamString(TStream* Stream);
void WriteStreamStrings(TStream* Stream, TStrings* List);
// Replaces List's content; a stream that is refused leaves List as it was.
void ReadStreamStrings(TStream* Stream, TStrings* List);
AnsiString ReadStreamStringLegacy(TStream* Stream);
// Replaces List's content: a line ends at 13 (kept even when empty); the
// list at 0 (a last line is kept only when not empty). A stream that is
// refused leaves List as it was.
void ReadStreamStringsLegacy(TStream* Stream, TStrings* List);

void WriteStreamBoolean(TStream* Stream, bool Value);
void WriteStreamByte(TStream* Stream, Byte Value);
void WriteStreamWord(TStream* Stream, Word Value);
void WriteStreamInteger(TStream* Stream, Integer Value);
bool ReadStreamBoolean(TStream* Stream);
Byte ReadStreamByte(TStream* Stream);
SmallInt ReadStreamWord(TStream* Stream);
Integer ReadStreamInteger(TStream* Stream);

// The report's font style code: 1 italic, 2 bold, 4 underline, 8 strike-out
// (bold and italic in the opposite order to TFontStyle).
TFontStyles ReportCodeToFontStyle(Byte Code);
Byte FontStyleToReportCode(TFontStyles Style);
