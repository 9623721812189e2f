// The anti-aliased 2-D interface, as flat calls on opaque handles. The module
// offers them as the exports of the library "gdiplus.dll" (library by name,
// platform/os/Library.h) once GdiplusInstall has run; callers bind them with
// GetProcAddress, each export under its function's name below, and may take
// the pointer type from the declaration (decltype(&GdipCreatePen1)).
//
// Every call answers a status and never throws. Coordinates are floats in the
// device context's logical units. Outlines run through pixel centres (a
// 1-wide line at Y = 0 covers row 0); fills cover pixels from their left and
// top edges (a rectangle from 0 to 10 fills pixels 0 to 9), so a figure and
// its outline meet as on the pixel grid. Images sit on the grid. Colours are
// 0xAARRGGBB. A graphics draws straight into the context's pixels, under its
// clip, so GDI drawing between calls sees every result.
#pragma once

#include "platform/os/WinTypes.h"
#include "platform/rtl/Interfaces.h"
#include "platform/win/DrawDefs.h"

#include <cstdint>

enum class GpStatus : LongInt {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

using ARGB = std::uint32_t;
using REAL = float;

struct GpGraphics;
struct GpPen;
struct GpBrush;
struct GpPath;
struct GpRegion;
struct GpFontFamily;
struct GpFontCollection;
struct GpFont;
struct GpStringFormat;
struct GpImage;
struct GpImageAttributes;
using GpBitmap = GpImage;

struct GpPointF {
    REAL X, Y;
};
struct GpPoint {
    Integer X, Y;
};
struct GpRectF {
    REAL X, Y, Width, Height;
};

// Smoothing: AntiAlias (4) and HighQuality (2) smooth edges; the others do not.
enum GpSmoothingMode : LongInt {
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
};
enum GpTextRenderingHint : LongInt {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};
enum GpFillMode : LongInt { FillModeAlternate = 0, FillModeWinding = 1 };
enum GpCombineMode : LongInt {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};
enum GpDashStyle : LongInt {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
};
enum GpLinearGradientMode : LongInt {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};
enum GpWrapMode : LongInt { WrapModeTile = 0, WrapModeClamp = 4 };
enum GpUnit : LongInt { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3 };
enum GpFontStyle : LongInt {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};
enum GpStringAlignment : LongInt {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2
};
enum GpStringFormatFlags : LongInt {
    StringFormatFlagsDirectionVertical = 0x2,
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsNoClip = 0x4000,
};
enum GpStringTrimming : LongInt {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
    StringTrimmingEllipsisPath = 5,
};
enum GpHotkeyPrefix : LongInt { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };
enum GpColorAdjustType : LongInt { ColorAdjustTypeDefault = 0 };

// Raw formats of decoded images.
extern const TGUID ImageFormatMemoryBMP, ImageFormatBMP, ImageFormatEMF, ImageFormatWMF, ImageFormatJPEG,
    ImageFormatPNG, ImageFormatGIF, ImageFormatTIFF, ImageFormatEXIF, ImageFormatIcon;

// A reference-counted byte stream, read from its current position.
struct IStream {
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Reads up to Count bytes; Read receives how many came.
    virtual HRESULT Read(void* Buffer, ULONG Count, ULONG* Read) = 0;
    virtual HRESULT Write(const void* Buffer, ULONG Count, ULONG* Written) = 0;
    // Origin 0 start, 1 current, 2 end.
    virtual HRESULT Seek(std::int64_t Move, DWORD Origin, std::uint64_t* NewPosition) = 0;

protected:
    virtual ~IStream() = default;
};
// A growable stream in memory, empty, one reference held by the caller.
// Null when there is no memory for it.
IStream* CreateMemoryStream();

struct GdiplusStartupInput {
    ULONG GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
using NotificationHookProc = GpStatus (*)(ULONG_PTR* Token);
using NotificationUnhookProc = void (*)(ULONG_PTR Token);
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook = nullptr;
    NotificationUnhookProc NotificationUnhook = nullptr;
};

// Puts the exports under "gdiplus.dll" (idempotent): what installing the
// library is on other systems.
void GdiplusInstall();

GpStatus GdiplusStartup(ULONG_PTR* Token, const GdiplusStartupInput* Input, GdiplusStartupOutput* Output);
void GdiplusShutdown(ULONG_PTR Token);
void* GdipAlloc(std::size_t Size);
void GdipFree(void* Ptr);

GpStatus GdipCreateFromHDC(HDC DC, GpGraphics** Graphics);
GpStatus GdipDeleteGraphics(GpGraphics* Graphics);
GpStatus GdipSetSmoothingMode(GpGraphics* Graphics, GpSmoothingMode Mode);
GpStatus GdipSetTextRenderingHint(GpGraphics* Graphics, GpTextRenderingHint Hint);
GpStatus GdipDrawPath(GpGraphics* Graphics, GpPen* Pen, GpPath* Path);
GpStatus GdipDrawRectangle(GpGraphics* Graphics, GpPen* Pen, REAL X, REAL Y, REAL Width, REAL Height);
GpStatus GdipFillRectangle(GpGraphics* Graphics, GpBrush* Brush, REAL X, REAL Y, REAL Width, REAL Height);
GpStatus GdipFillPath(GpGraphics* Graphics, GpBrush* Brush, GpPath* Path);
GpStatus GdipMeasureString(GpGraphics* Graphics, const WCHAR* Text, Integer Length, const GpFont* Font,
                           const GpRectF* Layout, const GpStringFormat* Format, GpRectF* Bounds,
                           Integer* CodepointsFitted, Integer* LinesFilled);
GpStatus GdipDrawString(GpGraphics* Graphics, const WCHAR* Text, Integer Length, const GpFont* Font,
                        const GpRectF* Layout, const GpStringFormat* Format, const GpBrush* Brush);
GpStatus GdipDrawImageI(GpGraphics* Graphics, GpImage* Image, Integer X, Integer Y);
GpStatus GdipDrawImageRect(GpGraphics* Graphics, GpImage* Image, REAL X, REAL Y, REAL Width, REAL Height);
GpStatus GdipDrawImageRectRect(GpGraphics* Graphics, GpImage* Image, REAL DstX, REAL DstY, REAL DstWidth,
                               REAL DstHeight, REAL SrcX, REAL SrcY, REAL SrcWidth, REAL SrcHeight,
                               GpUnit SrcUnit, const GpImageAttributes* Attributes, void* Callback,
                               void* CallbackData);
GpStatus GdipSetClipRegion(GpGraphics* Graphics, GpRegion* Region, GpCombineMode Mode);
GpStatus GdipResetClip(GpGraphics* Graphics);

GpStatus GdipCreatePen1(ARGB Color, REAL Width, GpUnit Unit, GpPen** Pen);
GpStatus GdipSetPenDashStyle(GpPen* Pen, GpDashStyle Style);
GpStatus GdipDeletePen(GpPen* Pen);

GpStatus GdipCreateSolidFill(ARGB Color, GpBrush** Brush);
GpStatus GdipCreateLineBrushFromRect(const GpRectF* Rect, ARGB Color1, ARGB Color2, GpLinearGradientMode Mode,
                                     GpWrapMode Wrap, GpBrush** Brush);
GpStatus GdipCreatePathGradientFromPath(const GpPath* Path, GpBrush** Brush);
GpStatus GdipSetPathGradientCenterColor(GpBrush* Brush, ARGB Color);
GpStatus GdipGetPathGradientPointCount(GpBrush* Brush, Integer* Count);
GpStatus GdipSetPathGradientSurroundColorsWithCount(GpBrush* Brush, const ARGB* Colors, Integer* Count);
GpStatus GdipSetPathGradientCenterPointI(GpBrush* Brush, const GpPoint* Point);
GpStatus GdipDeleteBrush(GpBrush* Brush);

GpStatus GdipCreatePath(GpFillMode Mode, GpPath** Path);
GpStatus GdipAddPathLine(GpPath* Path, REAL X1, REAL Y1, REAL X2, REAL Y2);
GpStatus GdipAddPathArc(GpPath* Path, REAL X, REAL Y, REAL Width, REAL Height, REAL StartAngle,
                        REAL SweepAngle);
GpStatus GdipAddPathEllipse(GpPath* Path, REAL X, REAL Y, REAL Width, REAL Height);
GpStatus GdipAddPathBezier(GpPath* Path, REAL X1, REAL Y1, REAL X2, REAL Y2, REAL X3, REAL Y3, REAL X4,
                           REAL Y4);
GpStatus GdipAddPathCurve2I(GpPath* Path, const GpPoint* Points, Integer Count, REAL Tension);
GpStatus GdipClosePathFigure(GpPath* Path);
GpStatus GdipGetPointCount(GpPath* Path, Integer* Count);
GpStatus GdipDeletePath(GpPath* Path);

GpStatus GdipCreateRegionPath(GpPath* Path, GpRegion** Region);
GpStatus GdipDeleteRegion(GpRegion* Region);

GpStatus GdipCreateFontFamilyFromName(const WCHAR* Name, GpFontCollection* Collection, GpFontFamily** Family);
GpStatus GdipDeleteFontFamily(GpFontFamily* Family);
GpStatus GdipCreateFont(const GpFontFamily* Family, REAL EmSize, Integer Style, GpUnit Unit, GpFont** Font);
GpStatus GdipDeleteFont(GpFont* Font);
GpStatus GdipCreateStringFormat(Integer Flags, Word Language, GpStringFormat** Format);
GpStatus GdipSetStringFormatAlign(GpStringFormat* Format, GpStringAlignment Align);
GpStatus GdipSetStringFormatLineAlign(GpStringFormat* Format, GpStringAlignment Align);
GpStatus GdipSetStringFormatTrimming(GpStringFormat* Format, GpStringTrimming Trimming);
GpStatus GdipSetStringFormatHotkeyPrefix(GpStringFormat* Format, Integer Prefix);
GpStatus GdipDeleteStringFormat(GpStringFormat* Format);

GpStatus GdipLoadImageFromStream(IStream* Stream, GpImage** Image);
GpStatus GdipLoadImageFromStreamICM(IStream* Stream, GpImage** Image);
GpStatus GdipCreateBitmapFromStream(IStream* Stream, GpBitmap** Bitmap);
GpStatus GdipCreateBitmapFromStreamICM(IStream* Stream, GpBitmap** Bitmap);
GpStatus GdipGetImageWidth(GpImage* Image, UINT* Width);
GpStatus GdipGetImageHeight(GpImage* Image, UINT* Height);
GpStatus GdipGetImageRawFormat(GpImage* Image, TGUID* Format);
GpStatus GdipBitmapGetPixel(GpBitmap* Bitmap, Integer X, Integer Y, ARGB* Color);
GpStatus GdipDisposeImage(GpImage* Image);

GpStatus GdipCreateImageAttributes(GpImageAttributes** Attributes);
GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes* Attributes, GpColorAdjustType Type, BOOL Enable,
                                         ARGB ColorLow, ARGB ColorHigh);
GpStatus GdipDisposeImageAttributes(GpImageAttributes* Attributes);
