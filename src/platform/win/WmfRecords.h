// The record functions of Windows metafiles (WMF), shared by the reader that
// plays them and the writer that makes them.
#pragma once

#include <cstdint>

namespace WmfRecord {
// These values are stored in the files themselves, so changing one breaks reading of existing
// metafiles. The list is kept in ascending order. For records of fixed size such as LINETO (2),
// RECTANGLE (4) and ARC (8), the high byte equals the number of 16-bit parameters; records with
// points or text vary in length, so their size must come from the record header.
inline constexpr std::uint16_t META_EOF = 0x0000;
inline constexpr std::uint16_t META_SAVEDC = 0x001E;
inline constexpr std::uint16_t META_SETBKMODE = 0x0102;
inline constexpr std::uint16_t META_SETROP2 = 0x0104;
inline constexpr std::uint16_t META_SETPOLYFILLMODE = 0x0106;
inline constexpr std::uint16_t META_SETSTRETCHBLTMODE = 0x0107;
inline constexpr std::uint16_t META_RESTOREDC = 0x0127;
// Objects are named by table index, not by handle: a create record fills the lowest free slot and
// DELETEOBJECT frees one, so reader and writer must count slots alike.
inline constexpr std::uint16_t META_SELECTOBJECT = 0x012D;
inline constexpr std::uint16_t META_SETTEXTALIGN = 0x012E;
inline constexpr std::uint16_t META_DELETEOBJECT = 0x01F0;
inline constexpr std::uint16_t META_SETBKCOLOR = 0x0201;
inline constexpr std::uint16_t META_SETTEXTCOLOR = 0x0209;
inline constexpr std::uint16_t META_SETWINDOWORG = 0x020B;
inline constexpr std::uint16_t META_SETWINDOWEXT = 0x020C;
// Coordinates are stored in reverse, y before x.
inline constexpr std::uint16_t META_LINETO = 0x0213;
inline constexpr std::uint16_t META_MOVETO = 0x0214;
inline constexpr std::uint16_t META_CREATEPENINDIRECT = 0x02FA;
inline constexpr std::uint16_t META_CREATEFONTINDIRECT = 0x02FB;
inline constexpr std::uint16_t META_CREATEBRUSHINDIRECT = 0x02FC;
inline constexpr std::uint16_t META_POLYGON = 0x0324;
inline constexpr std::uint16_t META_POLYLINE = 0x0325;
inline constexpr std::uint16_t META_EXCLUDECLIPRECT = 0x0415;
inline constexpr std::uint16_t META_INTERSECTCLIPRECT = 0x0416;
inline constexpr std::uint16_t META_ELLIPSE = 0x0418;
inline constexpr std::uint16_t META_RECTANGLE = 0x041B;
inline constexpr std::uint16_t META_SETPIXEL = 0x041F;
inline constexpr std::uint16_t META_TEXTOUT = 0x0521;
inline constexpr std::uint16_t META_ROUNDRECT = 0x061C;
inline constexpr std::uint16_t META_ARC = 0x0817;
inline constexpr std::uint16_t META_PIE = 0x081A;
inline constexpr std::uint16_t META_CHORD = 0x0830;
inline constexpr std::uint16_t META_EXTTEXTOUT = 0x0A32;
inline constexpr std::uint16_t META_STRETCHDIB = 0x0F43;
} // namespace WmfRecord
