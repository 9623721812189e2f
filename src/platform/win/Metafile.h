// Metafiles: drawing recorded as a stream of records and played back later.
//
// Enhanced metafile (all little-endian, every record a multiple of 4 bytes):
//   record        0 iType 4 | 4 nSize 4 (whole record, bytes) | 8 parameters
//   header (1)    8 rclBounds 16 (reference pixels, inclusive) | 24 rclFrame 16
//                 (0.01 mm, inclusive) | 40 dSignature 4 (" EMF") | 44 nVersion 4 |
//                 48 nBytes 4 | 52 nRecords 4 | 56 nHandles 2 | 58 reserved 2 |
//                 60 nDescription 4 | 64 offDescription 4 | 68 nPalEntries 4 |
//                 72 szlDevice 8 (pixels) | 80 szlMillimeters 8        (88 bytes)
//   text (83/84)  8 rclBounds 16 | 24 iGraphicsMode 4 | 28 exScale 4 | 32 eyScale 4 |
//                 36 ptlReference 8 | 44 nChars 4 | 48 offString 4 | 52 fOptions 4 |
//                 60 rcl 16 | 72 offDx 4 (0: no advances)                (76 bytes)
//                 the string (bytes for 83, UTF-16 for 84) and the advances
//                 (int32 each) lie at their offsets from the record's start
//   polypolygon (8) 8 rclBounds 16 | 24 nPolys 4 | 28 cptl 4 | 32 counts | points
//   paths (59-68) no parameters, but 62-64 carry rclBounds 16, 67 iMode 4
//   regions       71 fill: 8 rclBounds | 24 cbRgnData | 28 ihBrush | 32 data;
//                 72 frame: .. 28 ihBrush | 32 szlStroke 8 | 40 data;
//                 73 invert, 74 paint: 8 rclBounds | 24 cbRgnData | 28 data;
//                 75 clip: 8 cbRgnData | 12 iMode | 16 data (none: whole
//                 picture). Region data: the 32-byte header, then rectangles.
//   bitblt (76)   8 rclBounds | 24 x, y, cx, cy | 40 dwRop | 44 source fields
//                 (56 bytes); played only without a source (pattern blits)
//   DrawText      becomes text-align and text records per line, with the
//                 prefix underlines as filled rectangles
//   object ids    1..nHandles-1 index the playing table; 0x80000000 | n is stock object n
// The records this layer writes and plays are the EMR_* constants below;
// any other record is stepped over.
//
// Windows metafile: optional placeable header (key 0x9AC6CDD7 4 | handle 2 |
// left, top, right, bottom int16 each | units per inch 2 | reserved 4 |
// checksum 2; 22 bytes), then the header (type 2 | header words 2 (9) |
// version 2 | size in words 4 | objects 2 | largest record 4 | unused 2),
// then records: size in words 4 | function 2 | parameters (16-bit words, in
// reverse order of the call's arguments). The same subset is played; the
// object table fills its lowest free slot.
#pragma once

#include "platform/win/DrawDefs.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

constexpr DWORD EMR_HEADER = 1;
constexpr DWORD EMR_POLYGON = 3;
constexpr DWORD EMR_POLYLINE = 4;
constexpr DWORD EMR_POLYPOLYGON = 8;
constexpr DWORD EMR_SETWINDOWORGEX = 10;
constexpr DWORD EMR_SETVIEWPORTORGEX = 12;
constexpr DWORD EMR_EOF = 14;
constexpr DWORD EMR_SETPIXELV = 15;
constexpr DWORD EMR_SETBKMODE = 18;
constexpr DWORD EMR_SETPOLYFILLMODE = 19;
constexpr DWORD EMR_SETROP2 = 20;
constexpr DWORD EMR_SETSTRETCHBLTMODE = 21;
constexpr DWORD EMR_SETTEXTALIGN = 22;
constexpr DWORD EMR_SETTEXTCOLOR = 24;
constexpr DWORD EMR_SETBKCOLOR = 25;
constexpr DWORD EMR_MOVETOEX = 27;
constexpr DWORD EMR_EXCLUDECLIPRECT = 29;
constexpr DWORD EMR_INTERSECTCLIPRECT = 30;
constexpr DWORD EMR_SAVEDC = 33;
constexpr DWORD EMR_RESTOREDC = 34;
constexpr DWORD EMR_SELECTOBJECT = 37;
constexpr DWORD EMR_CREATEPEN = 38;
constexpr DWORD EMR_CREATEBRUSHINDIRECT = 39;
constexpr DWORD EMR_DELETEOBJECT = 40;
constexpr DWORD EMR_ELLIPSE = 42;
constexpr DWORD EMR_RECTANGLE = 43;
constexpr DWORD EMR_ROUNDRECT = 44;
constexpr DWORD EMR_ARC = 45;
constexpr DWORD EMR_CHORD = 46;
constexpr DWORD EMR_PIE = 47;
constexpr DWORD EMR_LINETO = 54;
constexpr DWORD EMR_BEGINPATH = 59;
constexpr DWORD EMR_ENDPATH = 60;
constexpr DWORD EMR_CLOSEFIGURE = 61;
constexpr DWORD EMR_FILLPATH = 62;
constexpr DWORD EMR_STROKEANDFILLPATH = 63;
constexpr DWORD EMR_STROKEPATH = 64;
constexpr DWORD EMR_SELECTCLIPPATH = 67;
constexpr DWORD EMR_ABORTPATH = 68;
constexpr DWORD EMR_FILLRGN = 71;
constexpr DWORD EMR_FRAMERGN = 72;
constexpr DWORD EMR_INVERTRGN = 73;
constexpr DWORD EMR_PAINTRGN = 74;
constexpr DWORD EMR_EXTSELECTCLIPRGN = 75;
constexpr DWORD EMR_BITBLT = 76;
constexpr DWORD EMR_STRETCHDIBITS = 81;
constexpr DWORD EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr DWORD EMR_EXTTEXTOUTA = 83;
constexpr DWORD EMR_EXTTEXTOUTW = 84;
constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;
constexpr DWORD WMF_PLACEABLE_KEY = 0x9AC6CDD7;

// A DC whose drawing is recorded: it measures as the reference device Ref
// does (the screen for null) and draws nothing itself. Frame, in 0.01 mm,
// fixes the picture's size; null takes the bounds of what was drawn. File
// must be null: metafiles live in memory.
HDC CreateEnhMetaFileA(HDC Ref, LPCSTR File, LPCRECT Frame, LPCSTR Description);
// Ends the recording and frees the DC; the records, header first. Empty for
// a handle that is no recording DC.
std::vector<std::uint8_t> CloseEnhMetaFileBits(HDC DC);
// True when Data holds an enhanced metafile's header (type 1, signature).
bool IsEnhMetaFileBits(const std::uint8_t* Data, std::size_t Size);
// True when Data starts with a Windows metafile header, placeable or not.
bool IsWinMetaFileBits(const std::uint8_t* Data, std::size_t Size);

struct TMetaFileInfo {
    TRect Bounds; // reference pixels, right and bottom exclusive
    TRect Frame;  // 0.01 mm, inclusive as stored
    // The picture's size in pixels of a 96-dpi screen.
    int Width = 0;
    int Height = 0;
};
// False for data that is no metafile of the kind.
bool GetEnhMetaFileInfo(const std::uint8_t* Data, std::size_t Size, TMetaFileInfo& Info);
bool GetWinMetaFileInfo(const std::uint8_t* Data, std::size_t Size, TMetaFileInfo& Info);

// Calls Proc with each record (type, whole record, size in bytes) in order,
// the header first, until EOF, the data's end or Proc answers false. False
// when the data is no enhanced metafile or a record's size is out of bounds.
using TEnhMetaRecordProc = std::function<bool(DWORD Type, const std::uint8_t* Record, std::size_t Size)>;
bool EnumEnhMetaFileBits(const std::uint8_t* Data, std::size_t Size, const TEnhMetaRecordProc& Proc);

// Plays the records on DC, the picture's frame stretched to R (logical
// coordinates of DC). The DC's state is restored afterwards. False when the
// data is no metafile of the kind; records that cannot be played are skipped.
BOOL PlayEnhMetaFileBits(HDC DC, const std::uint8_t* Data, std::size_t Size, LPCRECT R);
BOOL PlayWinMetaFileBits(HDC DC, const std::uint8_t* Data, std::size_t Size, LPCRECT R);

// A placeable Windows metafile (96 units per inch, the box of the enhanced
// picture's frame in pixels) drawing what the enhanced records draw: pens,
// brushes, fonts, lines, rectangles, ellipses, arcs, polygons, text, DIBs,
// clip rectangles and the DC's modes and colours. Coordinates are clamped
// to 16 bits; other records are left out. Empty for data that is no
// enhanced metafile.
std::vector<std::uint8_t> EnhToWinMetaFileBits(const std::uint8_t* Data, std::size_t Size);
