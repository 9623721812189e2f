// The drawing interface's handle types, geometry records, colours and the
// records and constants of pens, brushes, fonts, bitmaps, regions and text,
// under the system's names and values. Records that code above sizes or
// passes by address keep the system's field order; handles are opaque tokens
// issued by this layer (never pointers to live objects), so a stale handle is
// detected instead of dereferenced.
#pragma once

#include "platform/os/WinTypes.h"

// ---------------------------------------------------------------- handles
struct HDC__;
using HDC = HDC__*;
// Each handle points to its own incomplete struct, so the compiler rejects a region where a brush
// is expected. HGDIOBJ is void* and takes any of them, but turning it back needs a cast.
struct HRGN__;
using HRGN = HRGN__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HPEN__;
using HPEN = HPEN__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HPALETTE__;
using HPALETTE = HPALETTE__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
using HGDIOBJ = void*;
using COLORREF = DWORD;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LPINT = int*;
using LPCOLORREF = COLORREF*;

// -------------------------------------------------------------- geometry
// One record serves both spellings of each: the framework's TPoint (X, Y)
// and TRect (Left, Top, Right, Bottom), and the system's POINT (x, y) and
// RECT (left, top, right, bottom); both names reach the same field. Right
// and bottom are exclusive.
struct TPoint {
    // Both members have the same type and share storage, so writing X changes x. Only the first
    // carries the initialiser, as a union allows just one; the order of the unions lets {X, Y}
    // fill the record.
    union {
        LONG X = 0;
        LONG x;
    };
    union {
        LONG Y = 0;
        LONG y;
    };
    bool operator==(const TPoint& O) const { return X == O.X && Y == O.Y; }
};
struct TRect {
    union {
        LONG Left = 0;
        LONG left;
    };
    union {
        LONG Top = 0;
        LONG top;
    };
    union {
        LONG Right = 0;
        LONG right;
    };
    union {
        LONG Bottom = 0;
        LONG bottom;
    };
    // No 1 is added because Right is exclusive: Left 10 and Right 30 cover pixels 10 to 29, a
    // width of 20. The result is negative when the edges are swapped; nothing here normalises
    // them.
    LONG Width() const { return Right - Left; }
    LONG Height() const { return Bottom - Top; }
    TPoint TopLeft() const { return {Left, Top}; }
    TPoint BottomRight() const { return {Right, Bottom}; }
    // Compares the edges, not the area, so two empty rectangles at different places are unequal.
    bool operator==(const TRect& O) const {
        return Left == O.Left && Top == O.Top && Right == O.Right && Bottom == O.Bottom;
    }
};
struct TSize {
    LONG cx = 0;
    LONG cy = 0;
    bool operator==(const TSize&) const = default;
};
using RECT = TRect;
using POINT = TPoint;
using SIZE = TSize;
using LPRECT = TRect*;
using LPCRECT = const TRect*;
using LPPOINT = TPoint*;
using LPSIZE = TSize*;
// The 16-bit form of a point; it cannot be cast to TPoint, whose fields are 32 bits wide.
struct POINTS {
    SHORT x;
    SHORT y;
};

inline TPoint Point(LONG X, LONG Y) {
    return {X, Y};
}
inline TRect Rect(LONG Left, LONG Top, LONG Right, LONG Bottom) {
    return {Left, Top, Right, Bottom};
}
// Takes a size where Rect takes the far corner: Bounds(10, 20, 30, 40) is the same as Rect(10, 20,
// 40, 60).
inline TRect Bounds(LONG Left, LONG Top, LONG Width, LONG Height) {
    return {Left, Top, Left + Width, Top + Height};
}

BOOL SetRect(LPRECT R, int Left, int Top, int Right, int Bottom);
BOOL SetRectEmpty(LPRECT R);
BOOL CopyRect(LPRECT Dest, LPCRECT Src);
BOOL IsRectEmpty(LPCRECT R);
BOOL PtInRect(LPCRECT R, TPoint P);
BOOL OffsetRect(LPRECT R, int DX, int DY);
BOOL InflateRect(LPRECT R, int DX, int DY);
BOOL IntersectRect(LPRECT Dest, LPCRECT A, LPCRECT B);
BOOL UnionRect(LPRECT Dest, LPCRECT A, LPCRECT B);
BOOL SubtractRect(LPRECT Dest, LPCRECT A, LPCRECT B);
BOOL EqualRect(LPCRECT A, LPCRECT B);

// ---------------------------------------------------------- word helpers
constexpr WORD LOWORD(DWORD_PTR V) {
    return static_cast<WORD>(V & 0xFFFF);
}
// Takes bits 16 to 31 only; in a 64-bit value everything above them is dropped.
constexpr WORD HIWORD(DWORD_PTR V) {
    return static_cast<WORD>((V >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(DWORD_PTR V) {
    return static_cast<BYTE>(V & 0xFF);
}
constexpr BYTE HIBYTE(DWORD_PTR V) {
    return static_cast<BYTE>((V >> 8) & 0xFF);
}
constexpr LONG MAKELONG(WORD Lo, WORD Hi) {
    // Hi is widened to DWORD before the shift, since a WORD would be promoted to a signed int and
    // a high bit would land in its sign. MAKELONG(0x5678, 0x1234) gives 0x12345678.
    return static_cast<LONG>(static_cast<DWORD>(Lo) | (static_cast<DWORD>(Hi) << 16));
}
constexpr LPARAM MAKELPARAM(WORD Lo, WORD Hi) {
    // Passing through DWORD keeps a negative LONG from spreading its sign into the upper half of a
    // wider LPARAM: Hi 0x8000 with Lo 0 gives 0x80000000, with nothing set above it.
    return static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(Lo, Hi)));
}
constexpr WPARAM MAKEWPARAM(WORD Lo, WORD Hi) {
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(Lo, Hi)));
}
// Signed coordinates packed into lParam of mouse messages.
constexpr int GET_X_LPARAM(LPARAM L) {
    // The cast to SHORT restores the sign: a low word of 0xFFFB reads as -5, where LOWORD alone
    // would give 65531. Positions left of or above the origin depend on this.
    return static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(L)));
}
constexpr int GET_Y_LPARAM(LPARAM L) {
    return static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(L)));
}
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM W) {
    // Signed as well, so that turning the wheel back is negative: a high word of 0xFF88 is -120.
    return static_cast<SHORT>(HIWORD(W));
}
constexpr WORD GET_KEYSTATE_WPARAM(WPARAM W) {
    return LOWORD(W);
}
// The inverse of the two getters above for values from -32768 to 32767. X -5 and Y 10 pack to
// 0x000AFFFB; anything outside the range wraps, so 40000 reads back as -25536.
constexpr LPARAM PointToLParam(int X, int Y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(X)), static_cast<WORD>(static_cast<SHORT>(Y)));
}

// ---------------------------------------------------------------- colours
// COLORREF is 0x00BBGGRR.
constexpr COLORREF RGB(BYTE R, BYTE G, BYTE B) {
    // Red is in the lowest byte: RGB(0x12, 0x34, 0x56) is 0x00563412. The top byte stays 0, which
    // keeps real colours apart from the CLR_ values below.
    return static_cast<COLORREF>(R) | (static_cast<COLORREF>(G) << 8) | (static_cast<COLORREF>(B) << 16);
}
constexpr BYTE GetRValue(COLORREF C) {
    return static_cast<BYTE>(C & 0xFF);
}
constexpr BYTE GetGValue(COLORREF C) {
    return static_cast<BYTE>((C >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF C) {
    return static_cast<BYTE>((C >> 16) & 0xFF);
}
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
// Equal to CLR_INVALID, so the two can be told apart only by where the value is used.
constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

// System colour indices (GetSysColor, GetSysColorBrush).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_DESKTOP = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
// Several indices have two names with one value, as here with COLOR_BTNFACE; a switch naming both
// as cases will not compile.
constexpr int COLOR_3DFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DHILIGHT = 20;
constexpr int COLOR_3DHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
// Index 25 has no name here, so a table filled from these names has a gap at that place.
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
// The last valid index, not a count: a table indexed by these values needs 31 entries.
constexpr int COLOR_ENDCOLORS = 30;

// ------------------------------------------------------------------ GDI
constexpr int LF_FACESIZE = 32;
// The zero defaults are meaningful values: weight 0 is FW_DONTCARE, but character set 0 is
// ANSI_CHARSET, not DEFAULT_CHARSET, which is 1 and must be set explicitly.
struct LOGFONTA {
    LONG lfHeight = 0;
    // By the system's convention 0 leaves the width to be chosen from the height.
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    // Room for 31 characters and the terminating zero; longer names have to be cut when copied in.
    CHAR lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTA;
// Five LONGs, eight BYTEs and 32 characters: 20 + 8 + 32 = 60, with no padding. The check fails if
// a field is added or a type changes its width.
static_assert(sizeof(LOGFONTA) == 60);

// Unlike LOGFONTA this record has no default values, so a local one holds garbage until it is
// filled in.
struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;

struct NONCLIENTMETRICSA {
    // The size of the whole record in bytes, which by the system's convention the caller fills in
    // before asking for the metrics.
    UINT cbSize;
    int iBorderWidth;
    int iScrollWidth;
    int iScrollHeight;
    int iCaptionWidth;
    int iCaptionHeight;
    LOGFONTA lfCaptionFont;
    int iSmCaptionWidth;
    int iSmCaptionHeight;
    LOGFONTA lfSmCaptionFont;
    int iMenuWidth;
    int iMenuHeight;
    LOGFONTA lfMenuFont;
    LOGFONTA lfStatusFont;
    LOGFONTA lfMessageFont;
};
using NONCLIENTMETRICS = NONCLIENTMETRICSA;

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Read according to lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for BS_PATTERN. It
    // is pointer-sized so that a handle fits.
    ULONG_PTR lbHatch;
};
struct LOGPEN {
    UINT lopnStyle;
    // A point although a pen has one width: X holds it and Y is not used.
    TPoint lopnWidth;
    COLORREF lopnColor;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // The step from one row to the next in bytes, padding included, so it can exceed width times
    // pixel size; use it, not bmWidth, to move between rows.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// Windows bitmap header (little-endian on disk and in memory):
//   0 biSize 4 | 4 biWidth 4 | 8 biHeight 4 (negative: top-down) | 12 biPlanes 2 |
//   14 biBitCount 2 | 16 biCompression 4 | 20 biSizeImage 4 | 24 biXPelsPerMeter 4 |
//   28 biYPelsPerMeter 4 | 32 biClrUsed 4 | 36 biClrImportant 4   (40 bytes)
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// Guards the layout listed above, since the header is exchanged as raw bytes and any padding would
// shift the fields.
static_assert(sizeof(BITMAPINFOHEADER) == 40);
// Blue comes first, the opposite of COLORREF. Copying a COLORREF over this record as raw bytes
// would swap red and blue, so convert channel by channel.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of variable length that follows the header. Allocate for the real count:
    // 256 colours need 40 + 256 * 4 = 1064 bytes, far more than sizeof(BITMAPINFO).
    RGBQUAD bmiColors[1];
};
struct DIBSECTION {
    // Placed first, so the start of the record can be read as a plain BITMAP.
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    // The red, green and blue masks, in that order, which matter for BI_BITFIELDS.
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
};
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
// The colour table then holds 16-bit palette indices in place of RGBQUAD entries, so its size in
// bytes differs.
constexpr UINT DIB_PAL_COLORS = 1;

struct ICONINFO {
    // True for an icon, false for a cursor; the hotspot fields count only for a cursor.
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    TRect rcBound;
};
struct RGNDATA {
    RGNDATAHEADER rdh;
    // The first byte of nCount rectangles stored one after another. The header takes 32 bytes and
    // each TRect 16, so 3 rectangles need 32 + 48 = 80 bytes. Reckon from the header's size, as
    // sizeof(RGNDATA) also counts this array and its padding.
    char Buffer[1];
};
constexpr DWORD RDH_RECTANGLES = 1;

// Raster operations (BitBlt and friends): the ternary code in the high word.
constexpr DWORD SRCCOPY = 0x00CC0020;
// The code is the result of the operation on pattern 0xF0, source 0xCC and destination 0xAA. Here
// 0xCC | 0xAA = 0xEE; in the same way SRCAND is 0x88, SRCINVERT 0x66 and PATINVERT 0xF0 ^ 0xAA =
// 0x5A.
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// Binary mixes of pens (SetROP2).
constexpr int R2_BLACK = 1;
// Each value is 1 more than a four-bit truth table with pen 1100 and destination 1010. R2_XORPEN
// is 0110 = 6, plus 1 = 7; R2_COPYPEN is 1100 = 12, plus 1 = 13.
constexpr int R2_NOTMERGEPEN = 2;
constexpr int R2_MASKNOTPEN = 3;
constexpr int R2_NOTCOPYPEN = 4;
constexpr int R2_MASKPENNOT = 5;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTMASKPEN = 8;
constexpr int R2_MASKPEN = 9;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_NOP = 11;
constexpr int R2_MERGENOTPEN = 12;
constexpr int R2_COPYPEN = 13;
constexpr int R2_MERGEPENNOT = 14;
constexpr int R2_MERGEPEN = 15;
constexpr int R2_WHITE = 16;

// Pens.
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_DASHDOT = 3;
constexpr UINT PS_DASHDOTDOT = 4;
constexpr UINT PS_NULL = 5;
constexpr UINT PS_INSIDEFRAME = 6;
constexpr UINT PS_USERSTYLE = 7;
constexpr UINT PS_ALTERNATE = 8;
// The line style is a number in the low four bits, not a set of flags, so mask before comparing:
// PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH is 0x00010201, and masking leaves 1, PS_DASH.
constexpr UINT PS_STYLE_MASK = 0x0000000F;
// Round caps, round joins and cosmetic pens are all 0, so a test with & never finds them; they
// apply when the other bits of their group are clear.
constexpr UINT PS_ENDCAP_ROUND = 0x00000000;
constexpr UINT PS_ENDCAP_SQUARE = 0x00000100;
constexpr UINT PS_ENDCAP_FLAT = 0x00000200;
constexpr UINT PS_JOIN_ROUND = 0x00000000;
constexpr UINT PS_JOIN_BEVEL = 0x00001000;
constexpr UINT PS_JOIN_MITER = 0x00002000;
constexpr UINT PS_COSMETIC = 0x00000000;
constexpr UINT PS_GEOMETRIC = 0x00010000;
// Brushes.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = 1;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr UINT BS_DIBPATTERN = 5;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;
// Background modes.
constexpr int TRANSPARENT = 1;
// These small groups each number from 1 on their own, so TRANSPARENT, ALTERNATE and BLACKONWHITE
// are all 1 and the compiler will not notice a mix-up.
constexpr int OPAQUE = 2;
// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
// Stretch modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;
// Graphics modes.
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
// The numbering skips 9, so a loop over the stock objects must allow for an index without one.
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;

// Object types (GetObjectType).
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
// A memory context has its own type, so a test for any device context must accept both OBJ_DC and
// OBJ_MEMDC.
constexpr DWORD OBJ_MEMDC = 10;

// Regions.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ERROR = 0;
// An empty region is a success and not 0; compare with ERROR to detect failure and with NULLREGION
// to detect emptiness.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;

// Font weights, character sets, pitch and quality.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE HANGEUL_CHARSET = 129;
constexpr BYTE GB2312_CHARSET = 134;
constexpr BYTE CHINESEBIG5_CHARSET = 136;
constexpr BYTE GREEK_CHARSET = 161;
constexpr BYTE TURKISH_CHARSET = 162;
constexpr BYTE VIETNAMESE_CHARSET = 163;
constexpr BYTE HEBREW_CHARSET = 177;
constexpr BYTE ARABIC_CHARSET = 178;
constexpr BYTE BALTIC_CHARSET = 186;
constexpr BYTE RUSSIAN_CHARSET = 204;
constexpr BYTE THAI_CHARSET = 222;
constexpr BYTE EASTEUROPE_CHARSET = 238;
constexpr BYTE OEM_CHARSET = 255;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_PRECIS = 4;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
// The family sits in the high four bits and the pitch in the low ones, so they combine with |:
// VARIABLE_PITCH | FF_SWISS is 0x22. Mask with 0xF0 to get the family back.
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
// By the system's convention the sense is reversed: in tmPitchAndFamily this bit is set for a
// variable-pitch font and clear for a fixed one.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE TMPF_DEVICE = 0x08;

// Text alignment (SetTextAlign).
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
// Contains the bit of TA_RIGHT (6 = 4 + 2), so testing for TA_RIGHT alone also matches centred
// text. Mask with TA_CENTER and compare the whole value.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
// Likewise includes TA_BOTTOM (24 = 16 + 8); mask with TA_BASELINE before comparing.
constexpr UINT TA_BASELINE = 24;
constexpr UINT TA_RTLREADING = 256;
// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT ETO_GLYPH_INDEX = 0x0010;
constexpr UINT ETO_RTLREADING = 0x0080;
// DrawText flags.
constexpr UINT DT_TOP = 0x00000000;
// Left and top are 0 and cannot be tested as bits; they hold when the centre, right and bottom
// flags are absent.
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_TABSTOP = 0x00000080;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_EXTERNALLEADING = 0x00000200;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_INTERNAL = 0x00001000;
constexpr UINT DT_EDITCONTROL = 0x00002000;
constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
// Text may be written back into the caller's buffer, so it must not be used with a string literal.
constexpr UINT DT_MODIFYSTRING = 0x00010000;
constexpr UINT DT_RTLREADING = 0x00020000;
constexpr UINT DT_WORD_ELLIPSIS = 0x00040000;
constexpr UINT DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
constexpr UINT DT_PREFIXONLY = 0x00200000;

// DrawEdge.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
// Covers both outer bits (1 | 2), as BDR_INNER covers both inner ones (4 | 8); useful as masks to
// see whether an edge has that ring at all.
constexpr UINT BDR_OUTER = 0x0003;
constexpr UINT BDR_INNER = 0x000C;
// An edge picks one outer and one inner ring: raised is 1 | 4 = 5, sunken 2 | 8 = 10, etched 2 | 4
// = 6 and bump 1 | 8 = 9.
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_TOPRIGHT = BF_TOP | BF_RIGHT;
constexpr UINT BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_DIAGONAL = 0x0010;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// DrawFrameControl.
constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
// The low bits are read together with the DFC_ type: 0x0001 is a radio image for DFC_BUTTON but a
// down arrow for DFC_SCROLL.
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIOIMAGE = 0x0001;
constexpr UINT DFCS_BUTTONRADIOMASK = 0x0002;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTON3STATE = 0x0008;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
// The scroll directions are numbers, not flags: 3 is right, not down and left together.
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_SCROLLSIZEGRIP = 0x0008;
constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
// From here up the values are separate bits that can be added to a shape of any DFC_ type.
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_TRANSPARENT = 0x0800;
constexpr UINT DFCS_HOT = 0x1000;
constexpr UINT DFCS_ADJUSTRECT = 0x2000;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;

// GetDeviceCaps.
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
// In pixels, where HORZSIZE is in millimetres; the same holds for VERTRES and VERTSIZE.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
// A value returned for TECHNOLOGY, not a DrawText flag, despite the prefix; DT_CENTER has the same
// value.
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
// A bit within the RASTERCAPS result, so test it with & and not for equality.
constexpr int RC_PALETTE = 0x0100;

// Image types and icon drawing.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
// Mask and image together, 1 | 2 = 3; either bit alone draws just that part of the icon.
constexpr UINT DI_NORMAL = 0x0003;
constexpr UINT DI_DEFAULTSIZE = 0x0008;
