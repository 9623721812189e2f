// TPsExcelObjects: the workbook's drawing objects (lines and pictures)
// anchored to cells, and the record framing every workbook record shares.
//
// Every record: id (16 bits), body length (16 bits), body; little-endian.
//
// OBJ (0x005D) header, the first 34 bytes of every drawing object:
//   0  4  object counter              14  2  top row (truncated)
//   4  2  type: 1 line, 8 picture     16  2  its fraction x 1024 (rounded)
//   6  2  object id (counter, low 16) 18  2  right column (truncated)
//   8  2  0x0616                      20  2  its fraction x 1024
//  10  2  left column (truncated)     22  2  bottom row (truncated)
//  12  2  its fraction x 1024         24  2  its fraction x 1024
//                                     26  8  zero
// Line (42 bytes): header, colour (palette index), style (solid 0, dash 1,
// dot 2, dash-dot 3, dash-dot-dot 4, clear or inside-frame 5), weight 3, 1,
// four zero bytes.
// Picture (60 bytes): header, ten zero bytes, format (9 bitmap, 2
// metafile), eight zero bytes, 1 (16 bits), four zero bytes; then IMDATA
// (0x007F): format, environment 1 (16 bits each), size of the data (32),
// its first 2068 bytes; the rest in CONTINUE (0x003C) records of 2068.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <string>

class TStream;

constexpr Word BIFF_OBJ = 0x005D;
constexpr Word BIFF_IMDATA = 0x007F;
constexpr Word BIFF_CONTINUE = 0x003C;
constexpr Word ExcelPictureBitmap = 9;
constexpr Word ExcelPictureMetafile = 2;
// Columns and rows a worksheet can address.
constexpr Integer ExcelMaxColumn = 255;
constexpr Integer ExcelRowsPerSheet = 16384;

// A record body under construction.
class TPsBIFFRecord {
public:
    explicit TPsBIFFRecord(Word AId) : Id(AId) {}
    TPsBIFFRecord& U8(unsigned V);
    TPsBIFFRecord& U16(unsigned V);
    TPsBIFFRecord& U32(std::uint32_t V);
    TPsBIFFRecord& F64(double V);
    TPsBIFFRecord& Bytes(const void* P, size_t N);
    TPsBIFFRecord& Zeros(size_t N) { return Bytes(std::string(N, '\0').data(), N); }
    // Requires: the body is at most 0xFFFF bytes.
    void WriteTo(TStream* Stream) const;

    Word Id;
    std::string Body;
};

// A drawing object's place in column and row positions (real numbers: the
// whole part is the cell, the fraction the offset inside it).
struct TPsExcelAnchor {
    Extended Left = 0, Top = 0, Width = 0, Height = 0;
};

class TPsExcelObjects {
public:
    // Counts the objects of one document; the first object is number 1.
    std::uint32_t ObjectCounter = 0;

    // Advances the counter and gives the 34-byte header.
    std::string MakeObjectHeader(Word ObjectType, const TPsExcelAnchor& A);
    void WriteLine(TStream* Stream, const TPsExcelAnchor& A, Byte ColorIndex, TPenStyle Style);
    void WritePicture(TStream* Stream, const TPsExcelAnchor& A, Word Format, const std::string& Data);
};
