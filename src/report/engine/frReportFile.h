// Report files: the report stream (".frf" files, the form property
// "ReportForm" and the pages block of templates ".frt"), the password
// asked for protected files, and the hooks the prepared pages and the
// designer fill in.
//
// Report stream (little-endian; "string"/"list" as in ReportStream.h):
//   version 1 (25; a first byte of 20 or less: no version byte, read as 21
//   from that byte) | UseDefaultPrinter 16 | TwoPass 16 | printer name
//   string ("\001" = the virtual printer) | per page: 255 + page record
//   (frPage.h) | per object, page by page: kind 1 (0 memo, 1 picture, 2
//   band, 3 sub-report, 4 line, 10 add-in) | class name string (kind 10) |
//   page 1 | end offset int32 (v >= 24: absolute position after the
//   record) | record (frView.h) | 254 + dictionary block | 252 | trailer.
// Trailer: comment, name, author, version major, minor, release, build,
//   password (upper-case hex of its bytes): each uint16 N + N bytes, no
//   terminator | generator 1 (88) | protected 1 | created, changed: double
//   date-times (days since 1899-12-30).
// Reading refuses (one empty page, "Unsupported FRF format") a tag above
// 10 that is no block tag, an end offset outside (entry start, stream
// size], and any length or count beyond the bytes left outside an object
// record; an entry whose page byte names no page is skipped by its end
// offset, and so, from version 24, is an object whose record runs past the
// bytes left: that object is left out, the rest loads and a message names
// what was lost. Versions above 25 leave the report as it was. A record
// that holds bytes only its entry's end offset can bound (another program's
// embedded document) in an entry that stores none (below version 24, or an
// offset of 0) refuses the stream with a message naming the object; in one
// that stores one, the offset must be where the next entry begins, the
// first position from which the rest reads as entries, the dictionary and
// the trailer (TfrEntryFrame::FirstEntryFrom): otherwise, wherever it
// points, that object alone is left out, said so, and reading goes on at
// the next entry.
//
// TfrReport::LastLoad tells, after a load, whether everything the stream
// held was read.
//
// Template file: description list | pages offset int32 | picture flag 1 |
// picture (bitmap stream) | at the offset: the stream's items 2..8.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

#include <functional>

class TfrPage;
class TfrReport;

constexpr Byte frCurrentVersion = 25;

// Raised by a record whose bytes end where nothing tells (frReadingEntry
// is not its entry); its message, shown to the user, names the object.
K_EXCEPTION(EfrUnboundedRecord, EReadError);
// Raised by a record that can tell that its entry's end offset is wrong
// (another program's document, which ends where the next entry begins):
// the object is left out, the message (naming why) goes into the reader's
// list of what was lost, and reading goes on at ResumeAt; with ResumeAt -1
// nothing tells where, and the entry's own end offset is all there is.
class EfrMisplacedEnd : public EReadError {
    K_CLASS(EfrMisplacedEnd, EReadError)
public:
    EfrMisplacedEnd(const AnsiString& Msg, Int64 AResumeAt) : EReadError(Msg), ResumeAt(AResumeAt) {}
    Int64 ResumeAt = -1;
};
constexpr Byte frTagPage = 255, frTagDictionary = 254, frTagExtension = 253, frTagTrailer = 252;

// What the prepared pages offer the designer while a prepared page is
// edited; set by the prepared pages, empty until then.
struct TfrPreparedPageHooks {
    std::function<Integer(TfrReport* Report)> Count;
    // The prepared page unpacked into a design page that the prepared pages own.
    std::function<TfrPage*(TfrReport* Report, Integer Index)> Unpack;
    // Packs the unpacked design page back into the prepared page.
    std::function<void(TfrReport* Report, Integer Index)> Pack;
};
extern TfrPreparedPageHooks frPreparedPageHooks;
