// A thin object layer over the anti-aliased 2-D library "gdiplus.dll": each
// wrapper owns one handle of the library, made in its constructor and
// released in its destructor, and forwards a few calls. No call raises: a
// failing one leaves its status in the object's last status and returns it
// ("records": an Ok status leaves the last status as it was). The library is
// bound by name at start and started once for the program's life.
#pragma once

#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/rtl/Object.h"
#include "platform/vcl/Graphics.h"

// The AntiAlias property of the glow button and the pager.
enum TAntiAlias { aaNone, aaClearType, aaAntiAlias };
K_ENUM_INFO(TAntiAlias, aaNone, aaClearType, aaAntiAlias)

using StringTrimming = GpStringTrimming;
// The glow button's Trimming property.
K_ENUM_INFO(StringTrimming, StringTrimmingNone, StringTrimmingCharacter, StringTrimmingWord,
            StringTrimmingEllipsisCharacter, StringTrimmingEllipsisWord, StringTrimmingEllipsisPath)
using TGPStatus = GpStatus;

// From ifMemoryBMP on, the order is tied to the table in TGPImage::GetFormat, which adds a table
// index to that value. A name inserted in the middle needs its entry at the same place there.
enum TImageFormat {
    ifUndefined,
    ifMemoryBMP,
    ifBMP,
    ifEMF,
    ifWMF,
    ifJPEG,
    ifPNG,
    ifGIF,
    ifTIFF,
    ifEXIF,
    ifIcon
};

using TGPPoint = GpPoint;
using TGPRectF = GpRectF;

// Opaque ARGB from a TColor (system colours resolved): red and blue swap.
ARGB ColorToARGB(TColor Color);
// Alpha comes first; 0 is fully transparent and 255 opaque.
ARGB MakeColor(Byte A, Byte R, Byte G, Byte B);
// Opaque: the alpha is set to 255.
ARGB MakeColor(Byte R, Byte G, Byte B);
// The three getters expect an ARGB. Given a TColor, red and blue would come out exchanged, so
// convert with ColorToARGB first.
Byte GetRed(ARGB Color);
Byte GetGreen(ARGB Color);
Byte GetBlue(ARGB Color);
TGPPoint MakePoint(Integer X, Integer Y);
TGPRectF MakeRect(REAL X, REAL Y, REAL Width, REAL Height);

// Starts the library (once; the program's start does it). Answers the
// start-up status.
TGPStatus StartGdiplus();

// Every wrapper instance lives in the library's memory.
class TGdiplusBase : public TObject {
    K_CLASS(TGdiplusBase, TObject)
public:
    // Applies to wrappers made with new, derived classes included. One declared as a local
    // variable takes no memory from here, though its native handle still belongs to the library.
    static void* operator new(std::size_t Size);
    static void operator delete(void* Ptr);

protected:
    // Protected, so the base is built only as part of a derived wrapper.
    TGdiplusBase() = default;
};

class TGPPen;
class TGPBrush;
class TGPGraphicsPath;
class TGPRegion;
class TGPFont;
class TGPStringFormat;
class TGPImage;
class TGPImageAttributes;

// Draws on a device context that it does not own: the destructor deletes the native graphics and
// leaves the DC to the caller. Pens, brushes, paths and the other arguments are used for their
// handles during a call and are not stored, so the caller keeps ownership of them.
class TGPGraphics : public TGdiplusBase {
    K_CLASS(TGPGraphics, TGdiplusBase)
public:
    explicit TGPGraphics(HDC DC);
    ~TGPGraphics() override;
    TGPStatus SetSmoothingMode(GpSmoothingMode Mode);
    TGPStatus SetTextRenderingHint(GpTextRenderingHint Hint);
    TGPStatus DrawPath(TGPPen* Pen, TGPGraphicsPath* Path);
    TGPStatus DrawRectangle(TGPPen* Pen, REAL X, REAL Y, REAL Width, REAL Height);
    TGPStatus FillRectangle(TGPBrush* Brush, REAL X, REAL Y, REAL Width, REAL Height);
    TGPStatus FillRectangle(TGPBrush* Brush, const TGPRectF& Rect);
    // BoundingBox receives the measured area in the same coordinates as LayoutRect. The two
    // counters may be left null when the caller does not need them.
    TGPStatus MeasureString(const WideString& Text, Integer Length, TGPFont* Font, const TGPRectF& LayoutRect,
                            TGPStringFormat* Format, TGPRectF& BoundingBox,
                            Integer* CodepointsFitted = nullptr, Integer* LinesFilled = nullptr);
    // Both DrawString overloads end in this one, so text is limited to what the 8-bit code page
    // can hold; MeasureString takes wide text unconverted and can measure characters that are
    // drawn as substitutes.
    TGPStatus DrawString(const AnsiString& Text, Integer Length, TGPFont* Font, const TGPRectF& LayoutRect,
                         TGPStringFormat* Format, TGPBrush* Brush);
    TGPStatus DrawString(const WideString& Text, Integer Length, TGPFont* Font, const TGPRectF& LayoutRect,
                         TGPStringFormat* Format, TGPBrush* Brush);
    TGPStatus DrawImage(TGPImage* Image, Integer X, Integer Y);
    TGPStatus DrawImage(TGPImage* Image, Integer X, Integer Y, Integer Width, Integer Height);
    // DestRect lies on the surface and the source values in the image, in SrcUnit; differing sizes
    // scale the part drawn. This is the overload that takes image attributes, such as a colour
    // key.
    TGPStatus DrawImage(TGPImage* Image, const TGPRectF& DestRect, REAL SrcX, REAL SrcY, REAL SrcWidth,
                        REAL SrcHeight, GpUnit SrcUnit, TGPImageAttributes* Attributes = nullptr);
    // By default the region replaces the current clip; other modes combine the two. The clip holds
    // for later drawing until it is set again or ResetClip lifts it.
    TGPStatus SetClip(TGPRegion* Region, GpCombineMode CombineMode = CombineModeReplace);
    TGPStatus ResetClip();
    // Reading the status does not clear it, so an old failure stays visible for the object's life.
    TGPStatus GetLastStatus() const { return FLastStatus; }

private:
    TGPStatus Record(TGPStatus S);
    GpGraphics* FNativeGraphics = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

class TGPPen : public TGdiplusBase {
    K_CLASS(TGPPen, TGdiplusBase)
public:
    TGPPen(ARGB Color, REAL Width = 1.0f);
    ~TGPPen() override;
    TGPStatus SetDashStyle(GpDashStyle Style);
    TGPStatus GetLastStatus() const { return FLastStatus; }
    // Lends the handle for library calls; the pen still owns it, so callers must not delete it.
    // The Native methods of the other wrappers follow the same rule.
    GpPen* Native() const { return FNativePen; }

private:
    GpPen* FNativePen = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

// Common base of the brushes: it holds the handle and releases it, while the derived constructors
// decide which kind is created. Drawing methods take this type and so accept all of them.
class TGPBrush : public TGdiplusBase {
    K_CLASS(TGPBrush, TGdiplusBase)
public:
    ~TGPBrush() override;
    TGPStatus GetLastStatus() const { return FLastStatus; }
    GpBrush* Native() const { return FNativeBrush; }

protected:
    TGPBrush() = default;
    TGPStatus Record(TGPStatus S);
    GpBrush* FNativeBrush = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

class TGPSolidBrush : public TGPBrush {
    K_CLASS(TGPSolidBrush, TGPBrush)
public:
    explicit TGPSolidBrush(ARGB Color);
};

class TGPLinearGradientBrush : public TGPBrush {
    K_CLASS(TGPLinearGradientBrush, TGPBrush)
public:
    // Color1 lies at the starting side of Rect and Color2 at the opposite one, with Mode giving
    // the direction.
    TGPLinearGradientBrush(const TGPRectF& Rect, ARGB Color1, ARGB Color2, GpLinearGradientMode Mode);
};

class TGPPathGradientBrush : public TGPBrush {
    K_CLASS(TGPPathGradientBrush, TGPBrush)
public:
    // The path is read to build the brush and no pointer to it is kept in the wrapper.
    explicit TGPPathGradientBrush(TGPGraphicsPath* Path);
    TGPStatus SetCenterColor(ARGB Color);
    Integer GetPointCount();
    // Only when Colors is given, the brush has points and Count does not
    // exceed them; otherwise records InvalidParameter and leaves Count.
    TGPStatus SetSurroundColors(const ARGB* Colors, Integer& Count);
    TGPStatus SetCenterPoint(const TGPPoint& Point);
};

class TGPGraphicsPath : public TGdiplusBase {
    K_CLASS(TGPGraphicsPath, TGdiplusBase)
public:
    // With the alternate mode, a figure inside another becomes a hole: a ray from a point within
    // both crosses 2 edges, and an even count means outside.
    explicit TGPGraphicsPath(GpFillMode FillMode = FillModeAlternate);
    ~TGPGraphicsPath() override;
    TGPStatus AddLine(REAL X1, REAL Y1, REAL X2, REAL Y2);
    TGPStatus AddArc(REAL X, REAL Y, REAL Width, REAL Height, REAL StartAngle, REAL SweepAngle);
    TGPStatus AddEllipse(REAL X, REAL Y, REAL Width, REAL Height);
    TGPStatus AddBezier(REAL X1, REAL Y1, REAL X2, REAL Y2, REAL X3, REAL Y3, REAL X4, REAL Y4);
    TGPStatus AddBezier(const GpPointF& P1, const GpPointF& P2, const GpPointF& P3, const GpPointF& P4);
    TGPStatus AddCurve(const TGPPoint* Points, Integer Count, REAL Tension);
    TGPStatus CloseFigure();
    TGPStatus GetLastStatus() const { return FLastStatus; }
    GpPath* Native() const { return FNativePath; }

private:
    TGPStatus Record(TGPStatus S);
    GpPath* FNativePath = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

class TGPRegion : public TGdiplusBase {
    K_CLASS(TGPRegion, TGdiplusBase)
public:
    explicit TGPRegion(TGPGraphicsPath* Path);
    ~TGPRegion() override;
    TGPStatus GetLastStatus() const { return FLastStatus; }
    GpRegion* Native() const { return FNativeRegion; }

private:
    GpRegion* FNativeRegion = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

class TGPFontFamily : public TGdiplusBase {
    K_CLASS(TGPFontFamily, TGdiplusBase)
public:
    // A null FontCollection searches the installed fonts.
    explicit TGPFontFamily(const WideString& Name, GpFontCollection* FontCollection = nullptr);
    ~TGPFontFamily() override;
    TGPStatus GetLastStatus() const { return FLastStatus; }
    GpFontFamily* Native() const { return FNativeFamily; }

private:
    GpFontFamily* FNativeFamily = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

class TGPFont : public TGdiplusBase {
    K_CLASS(TGPFont, TGdiplusBase)
public:
    // EmSize is measured in Unit. In the default points, 12 is 16 pixels at 96 dots per inch.
    // Style takes font style flags, which can be combined.
    TGPFont(TGPFontFamily* Family, REAL EmSize, Integer Style = FontStyleRegular, GpUnit Unit = UnitPoint);
    ~TGPFont() override;
    TGPStatus GetLastStatus() const { return FLastStatus; }
    GpFont* Native() const { return FNativeFont; }

private:
    GpFont* FNativeFont = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

class TGPStringFormat : public TGdiplusBase {
    K_CLASS(TGPStringFormat, TGdiplusBase)
public:
    // Flags of 0 keep the library's default layout, with wrapping and clipping at the layout
    // rectangle; Language 0 is the neutral language.
    explicit TGPStringFormat(Integer FormatFlags = 0, Word Language = 0);
    ~TGPStringFormat() override;
    TGPStatus SetAlignment(Integer Align);
    TGPStatus SetLineAlignment(Integer Align);
    TGPStatus SetTrimming(Integer Trimming);
    TGPStatus SetHotkeyPrefix(Integer HotkeyPrefix);
    TGPStatus GetLastStatus() const { return FLastStatus; }
    GpStringFormat* Native() const { return FNativeFormat; }

private:
    TGPStatus Record(TGPStatus S);
    GpStringFormat* FNativeFormat = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

class TGPImage : public TGdiplusBase {
    K_CLASS(TGPImage, TGdiplusBase)
public:
    explicit TGPImage(IStream* Stream, bool UseEmbeddedColorManagement = false);
    ~TGPImage() override;
    UINT GetWidth();
    UINT GetHeight();
    // Answers ifUndefined both for a failed query and for a format outside the known ten.
    TImageFormat GetFormat();
    TGPStatus GetLastStatus() const { return FLastStatus; }
    GpImage* Native() const { return FNativeImage; }

protected:
    // Creates no handle; it lets TGPBitmap fill FNativeImage itself.
    TGPImage() = default;
    TGPStatus Record(TGPStatus S);
    GpImage* FNativeImage = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

class TGPBitmap : public TGPImage {
    K_CLASS(TGPBitmap, TGPImage)
public:
    explicit TGPBitmap(IStream* Stream, bool UseEmbeddedColorManagement = false);
    // X and Y count from 0 at the top left. A point outside the bitmap fails, so check the status
    // before using Color.
    TGPStatus GetPixel(Integer X, Integer Y, ARGB& Color);
};

// Settings applied while an image is drawn; they take effect when passed to the DrawImage overload
// with a source rectangle and do not alter the image.
class TGPImageAttributes : public TGdiplusBase {
    K_CLASS(TGPImageAttributes, TGdiplusBase)
public:
    TGPImageAttributes();
    ~TGPImageAttributes() override;
    TGPStatus SetColorKey(ARGB ColorLow, ARGB ColorHigh, GpColorAdjustType Type = ColorAdjustTypeDefault);
    TGPStatus GetLastStatus() const { return FLastStatus; }
    GpImageAttributes* Native() const { return FNativeAttributes; }

private:
    GpImageAttributes* FNativeAttributes = nullptr;
    TGPStatus FLastStatus = TGPStatus::Ok;
};

// A library stream holding a copy of Size bytes (one reference for the
// caller); raises "Could not allocate memory for image" when there is no
// memory for it.
IStream* OpenImageStream(const void* Data, std::size_t Size);
