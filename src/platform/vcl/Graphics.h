// Graphics objects and the canvas: colours, fonts, pens, brushes, the canvas
// that draws through a device context, and the graphic classes (bitmaps,
// pictures) with their stream formats.
//
// A graphics object keeps its logical description and creates the GDI
// handle on demand; any change frees the handle and fires OnChange. A
// canvas selects the handles of its font, pen and brush into its device
// context when a drawing call needs them ("handle and font made valid").
#pragma once

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Forward.h"
#include "platform/win/WinDefs.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TStream;

K_EXCEPTION(EInvalidGraphic, Exception);
K_EXCEPTION(EInvalidGraphicOperation, Exception);

// ------------------------------------------------------------------ colours
// 0x00BBGGRR for an explicit colour; 0xFF000000 + index for a system
// colour; clNone and clDefault are markers that resolve by context.
using TColor = Integer;

constexpr TColor TColorOf(std::uint32_t V) {
    return static_cast<TColor>(V);
}

constexpr TColor clScrollBar = TColorOf(0xFF000000 | COLOR_SCROLLBAR);
constexpr TColor clBackground = TColorOf(0xFF000000 | COLOR_BACKGROUND);
constexpr TColor clActiveCaption = TColorOf(0xFF000000 | COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = TColorOf(0xFF000000 | COLOR_INACTIVECAPTION);
constexpr TColor clMenu = TColorOf(0xFF000000 | COLOR_MENU);
constexpr TColor clWindow = TColorOf(0xFF000000 | COLOR_WINDOW);
constexpr TColor clWindowFrame = TColorOf(0xFF000000 | COLOR_WINDOWFRAME);
constexpr TColor clMenuText = TColorOf(0xFF000000 | COLOR_MENUTEXT);
constexpr TColor clWindowText = TColorOf(0xFF000000 | COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = TColorOf(0xFF000000 | COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = TColorOf(0xFF000000 | COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = TColorOf(0xFF000000 | COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = TColorOf(0xFF000000 | COLOR_APPWORKSPACE);
constexpr TColor clHighlight = TColorOf(0xFF000000 | COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = TColorOf(0xFF000000 | COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = TColorOf(0xFF000000 | COLOR_BTNFACE);
constexpr TColor clBtnShadow = TColorOf(0xFF000000 | COLOR_BTNSHADOW);
constexpr TColor clGrayText = TColorOf(0xFF000000 | COLOR_GRAYTEXT);
constexpr TColor clBtnText = TColorOf(0xFF000000 | COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = TColorOf(0xFF000000 | COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = TColorOf(0xFF000000 | COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = TColorOf(0xFF000000 | COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = TColorOf(0xFF000000 | COLOR_3DLIGHT);
constexpr TColor clInfoText = TColorOf(0xFF000000 | COLOR_INFOTEXT);
constexpr TColor clInfoBk = TColorOf(0xFF000000 | COLOR_INFOBK);
constexpr TColor clHotLight = TColorOf(0xFF000000 | COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = TColorOf(0xFF000000 | COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = TColorOf(0xFF000000 | COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = TColorOf(0xFF000000 | COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = TColorOf(0xFF000000 | COLOR_MENUBAR);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The descriptor of TColor (an integer type with the colour identifiers as
// its identifier map), for published colour properties.
PTypeInfo ColorTypeInfo();

// The RGB value of a colour: system colours through the current scheme;
// every other value (clNone and clDefault too) is returned unchanged.
COLORREF ColorToRGB(TColor Color);
// "clRed", or "$00BBGGRR" for a colour without a name.
AnsiString ColorToString(TColor Color);
// A colour name or an integer text ("$FF", "255"); EConvertError otherwise.
TColor StringToColor(const AnsiString& S);
bool ColorToIdent(Integer Color, AnsiString& Ident);
bool IdentToColor(const AnsiString& Ident, Integer& Color);
// Calls Proc with every colour name.
void GetColorValues(const std::function<void(const AnsiString&)>& Proc);

// ------------------------------------------------------------- font, pen, brush
enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
K_ENUM_INFO(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSet<TFontStyle, 4>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
K_ENUM_INFO(TFontPitch, fpDefault, fpVariable, fpFixed)
using TFontCharset = Byte;
using TFontName = AnsiString;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
K_ENUM_INFO(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
K_ENUM_INFO(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
            pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
enum TBrushStyle {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};
K_ENUM_INFO(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
            bsDiagCross)

class TGraphicsObject : public TPersistent {
    K_CLASS(TGraphicsObject, TPersistent)
public:
    TGraphicsObject() = default;
    ~TGraphicsObject() override;

    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Value) { FOnChange = Value; }
    // Only the canvas that owns the object listens to this one: it deselects
    // the old handle before a change frees it.
    TNotifyEvent FOnChanging;

protected:
    // Frees the handle and fires OnChange.
    virtual void Changed();
    void Changing();
    virtual void FreeHandle() {}

private:
    TNotifyEvent FOnChange;
};

class TFont : public TGraphicsObject {
    K_CLASS(TFont, TGraphicsObject)
public:
    TFont();
    ~TFont() override;
    static void Published(TPublisher& P);

    void Assign(TPersistent* Source) override;
    HFONT GetHandle();
    // Adopts a font handle: the logical font is read back from it.
    void SetHandle(HFONT Value);

    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value);
    Integer GetSize() const;
    void SetSize(Integer Value);
    const TFontName& GetName() const { return FName; }
    void SetName(const TFontName& Value);
    TFontStyles GetStyle() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TFontCharset GetCharset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    TFontPitch GetPitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    Integer GetPixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(Integer Value) { FPixelsPerInch = Value; }
    // Rotation in tenths of a degree (escapement and orientation).
    Integer GetOrientation() const { return FOrientation; }
    void SetOrientation(Integer Value);

protected:
    void FreeHandle() override;

private:
    TColor FColor = clWindowText;
    Integer FHeight = -11;
    TFontName FName = "MS Sans Serif";
    TFontStyles FStyle;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
    Integer FPixelsPerInch = 96;
    Integer FOrientation = 0;
    HFONT FHandle = nullptr;
    bool FOwnsHandle = true;
};

class TPen : public TGraphicsObject {
    K_CLASS(TPen, TGraphicsObject)
public:
    TPen() = default;
    ~TPen() override;
    static void Published(TPublisher& P);

    void Assign(TPersistent* Source) override;
    HPEN GetHandle();
    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    Integer GetWidth() const { return FWidth; }
    void SetWidth(Integer Value);
    TPenStyle GetStyle() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    TPenMode GetMode() const { return FMode; }
    void SetMode(TPenMode Value);

protected:
    void FreeHandle() override;

private:
    TColor FColor = clBlack;
    Integer FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
    HPEN FHandle = nullptr;
};

class TBrush : public TGraphicsObject {
    K_CLASS(TBrush, TGraphicsObject)
public:
    TBrush() = default;
    ~TBrush() override;
    static void Published(TPublisher& P);

    void Assign(TPersistent* Source) override;
    HBRUSH GetHandle();
    TColor GetColor() const { return FColor; }
    // Setting a colour makes a clear brush solid.
    void SetColor(TColor Value);
    TBrushStyle GetStyle() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    // A pattern bitmap (not owned); null for none.
    TBitmap* GetBitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* Value);

protected:
    void FreeHandle() override;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
    HBRUSH FHandle = nullptr;
};

// ------------------------------------------------------------------ canvas
enum TCanvasStates { csHandleValid, csFontValid, csPenValid, csBrushValid };
using TCanvasState = TSet<TCanvasStates, 4>;
enum TFillStyle { fsSurface, fsBorder };
using TCopyMode = Integer;

class TCanvas : public TPersistent {
    K_CLASS(TCanvas, TPersistent)
public:
    TCanvas();
    ~TCanvas() override;

    HDC GetHandle();
    // Adopts DC (not owned): drawing goes there until it is replaced.
    void SetHandle(HDC Value);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TFont* GetFont() const { return FFont; }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TPen* GetPen() const { return FPen; }
    void SetPen(TPen* Value) { FPen->Assign(Value); }
    TBrush* GetBrush() const { return FBrush; }
    void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
    TCopyMode GetCopyMode() const { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) { FCopyMode = Value; }
    TPoint GetPenPos();
    void SetPenPos(TPoint Value) { MoveTo(Value.x, Value.y); }
    TColor GetPixel(int X, int Y);
    void SetPixel(int X, int Y, TColor Value);
    TRect GetClipRect();

    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Polyline(const std::vector<TPoint>& Points);
    void Polygon(const std::vector<TPoint>& Points);
    void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    // The part of the ellipse in (X1, Y1)-(X2, Y2) that runs counter-clockwise
    // from the radial through (X3, Y3) to the radial through (X4, Y4): Arc
    // draws the curve with the pen; Pie closes it with both radials and
    // Chord with the straight line between its ends, and both fill with
    // the brush.
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    void FillRect(const TRect& R);
    void FrameRect(const TRect& R);
    void DrawFocusRect(const TRect& R);
    void TextOut(int X, int Y, const AnsiString& Text);
    void TextRect(const TRect& R, int X, int Y, const AnsiString& Text);
    TSize TextExtent(const AnsiString& Text);
    int TextWidth(const AnsiString& Text) { return TextExtent(Text).cx; }
    int TextHeight(const AnsiString& Text) { return TextExtent(Text).cy; }
    void Draw(int X, int Y, TGraphic* Graphic);
    void StretchDraw(const TRect& R, TGraphic* Graphic);
    void CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source);
    // Copies Source with every pixel of Color replaced by the brush.
    void BrushCopy(const TRect& Dest, TBitmap* Bitmap, const TRect& Source, TColor Color);
    // Fills the area of Color (fsSurface) or bounded by Color (fsBorder)
    // around (X, Y) with the brush colour, four-connected.
    void FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle);

    // Keeps other threads off the canvas until the matching Unlock; a
    // thread may lock a canvas it holds again.
    void Lock();
    void Unlock();
    bool TryLock();
    bool IsLocked() const { return FLockCount > 0; }
    Integer GetLockCount() const { return FLockCount; }

    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& V) { FOnChange = V; }
    TNotifyEvent GetOnChanging() const { return FOnChanging; }
    void SetOnChanging(const TNotifyEvent& V) { FOnChanging = V; }

    // Makes the handle and the listed objects valid in the device context.
    void RequiredState(TCanvasState ReqState);
    virtual void Changing();
    virtual void Changed();

protected:
    // Called when a handle is needed and there is none; raises by default.
    virtual void CreateHandle();
    void DeselectHandles();

    TCanvasState FState;

private:
    void FontChanged(TObject* Sender);
    void PenChanged(TObject* Sender);
    void BrushChanged(TObject* Sender);
    void ObjectChanging(TObject* Sender);

    HDC FHandle = nullptr;
    TFont* FFont;
    TPen* FPen;
    TBrush* FBrush;
    TPoint FPenPos;
    TCopyMode FCopyMode = SRCCOPY;
    std::atomic<int> FLockCount{0};
    std::recursive_mutex FLock;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChanging;
};

// ------------------------------------------------------------------ graphics
class TGraphic : public TPersistent {
    K_CLASS(TGraphic, TPersistent)
public:
    TGraphic() = default;

    virtual bool GetEmpty() const = 0;
    virtual Integer GetWidth() const = 0;
    virtual Integer GetHeight() const = 0;
    virtual void SetWidth(Integer Value) = 0;
    virtual void SetHeight(Integer Value) = 0;
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
    virtual void LoadFromFile(const AnsiString& FileName);
    virtual void SaveToFile(const AnsiString& FileName);
    // The graphic's bytes in a picture's form data ("Data"): by default what
    // SaveToStream writes; a class whose form data differs overrides both.
    virtual void ReadData(TStream* Stream) { LoadFromStream(Stream); }
    virtual void WriteData(TStream* Stream) { SaveToStream(Stream); }
    virtual bool GetTransparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value);

    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& V) { FOnChange = V; }

    // Draws the graphic stretched into Rect (TCanvas::Draw/StretchDraw).
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;

    // The clipboard, for a class registered with
    // TPicture::RegisterClipboardFormat (a bitmap: CF_BITMAP). Loading reads
    // the clipboard's data of AFormat; saving puts the graphic on the
    // clipboard, which the caller has opened and emptied. Both raise
    // EInvalidGraphic "Unsupported clipboard format" unless a class does.
    virtual void LoadFromClipboardFormat(UINT AFormat);
    virtual void SaveToClipboardFormat();

protected:
    virtual void Changed(TObject* Sender);

private:
    bool FTransparent = false;
    bool FModified = false;
    TNotifyEvent FOnChange;
};
using TGraphicClass = const TMetaClass*;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
K_ENUM_INFO(TPixelFormat, pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom)
enum TTransparentMode { tmAuto, tmFixed };
K_ENUM_INFO(TTransparentMode, tmAuto, tmFixed)
enum TBitmapHandleType { bmDIB, bmDDB };

// A bitmap keeps its pixels as a 32-bit top-down section (one word
// 0x00RRGGBB per pixel); PixelFormat is the format it reports and writes.
// BMP layout read and written (little-endian):
//   file header  0 "BM" | 2 file size 4 | 6 reserved 4 | 10 offset of the bits 4
//   info header  40 bytes (BITMAPINFOHEADER; 12-byte core headers are read too)
//   colour table 2^bits RGBQUADs for 1/4/8 bits (biClrUsed when non-zero),
//                three masks for BI_BITFIELDS
//   bits         rows bottom-up (top-down for a negative height), each padded
//                to 4 bytes; or, read only, run-length data (BI_RLE8 for 8
//                bits, BI_RLE4 for 4 bits; bottom-up, see DecodeRle)
class TBitmap : public TGraphic {
    K_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    TBitmap(Integer AWidth, Integer AHeight);
    ~TBitmap() override;

    void Assign(TPersistent* Source) override;
    bool GetEmpty() const override { return FWidth == 0 || FHeight == 0; }
    Integer GetWidth() const override { return FWidth; }
    Integer GetHeight() const override { return FHeight; }
    void SetWidth(Integer Value) override { SetSize(Value, FHeight); }
    void SetHeight(Integer Value) override { SetSize(FWidth, Value); }
    // Keeps the pixels that fit; new ones are white.
    void SetSize(Integer AWidth, Integer AHeight);
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName);
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    // CF_BITMAP.
    void LoadFromClipboardFormat(UINT AFormat) override;
    void SaveToClipboardFormat() override;

    TCanvas* GetCanvas();
    HBITMAP GetHandle();
    HBITMAP ReleaseHandle();
    void SetHandle(HBITMAP Value);
    bool HandleAllocated() const { return FHandle != nullptr; }
    TBitmapHandleType GetHandleType() const { return bmDIB; }
    void SetHandleType(TBitmapHandleType) {}
    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    // Lowering the format reduces the pixels to it (black/white for 1 bit,
    // the palette's nearest colours for 4 and 8 bits).
    void SetPixelFormat(TPixelFormat Value);
    bool GetMonochrome() const { return FPixelFormat == pf1bit; }
    void SetMonochrome(bool Value);
    // The row's pixels as 32-bit words (B, G, R, 0 in memory), top row 0.
    // Requires: 0 <= Row < Height.
    void* GetScanLine(Integer Row);
    TColor GetTransparentColor();
    void SetTransparentColor(TColor Value);
    TTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);
    // Frees the handle and the canvas's device context; pixels stay.
    void Dormant();
    void FreeImage() {}
    // The palette of a 1/4/8-bit bitmap (entries 0x00BBGGRR).
    const std::vector<COLORREF>& GetPaletteColors() const { return FPalette; }

    // The pixel at (X, Y) as 0x00BBGGRR; for tests and graphic converters.
    COLORREF PixelAt(int X, int Y) const;
    // Decoders of indexed pictures: the image becomes AWidth x AHeight
    // pixels of Format (1, 4 or 8 bits) with Palette (entries 0x00BBGGRR),
    // its pixels left unset. Returns row 0; rows follow Width words apart.
    // The caller writes every pixel before anything reads them, then calls
    // SetModified(true).
    std::uint32_t* NewIndexedImage(Integer AWidth, Integer AHeight, TPixelFormat Format,
                                   std::vector<COLORREF> Palette);
    // Decoders of true-colour pictures: the image becomes AWidth x AHeight
    // 32-bit pixels (0x00RRGGBB), left unset, which spares a pass over a
    // large picture. Returns row 0; rows follow Width words apart. The
    // caller writes every pixel before anything reads them.
    std::uint32_t* NewUnsetImage(Integer AWidth, Integer AHeight);

protected:
private:
    friend class TBitmapCanvas;
    // A new white image; Clear false leaves the pixels for the caller to set.
    void NewImage(Integer AWidth, Integer AHeight, bool Clear = true);
    void ReadDIB(TStream* Stream, Int64 Size, bool HasFileHeader);
    void ReducePixels();
    void BuildPalette(int Bits);
    HDC CanvasDC();

    Integer FWidth = 0;
    Integer FHeight = 0;
    HBITMAP FHandle = nullptr;
    std::uint32_t* FBits = nullptr;
    TPixelFormat FPixelFormat = pfDevice;
    std::vector<COLORREF> FPalette;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    TBitmapCanvas* FCanvas = nullptr;
};

// A canvas over a bitmap: a memory device context with the bitmap selected.
class TBitmapCanvas : public TCanvas {
    K_CLASS(TBitmapCanvas, TCanvas)
public:
    explicit TBitmapCanvas(TBitmap* ABitmap) : FBitmap(ABitmap) {}
    ~TBitmapCanvas() override;
    void FreeContext();

protected:
    void CreateHandle() override;

private:
    TBitmap* FBitmap;
    HDC FDC = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
};

// ------------------------------------------------------------------ picture
// Holds one graphic of any registered class; file extensions and clipboard
// formats pick the class.
class TPicture : public TPersistent {
    K_CLASS(TPicture, TPersistent)
public:
    TPicture() = default;
    ~TPicture() override;

    void Assign(TPersistent* Source) override;
    TGraphic* GetGraphic() const { return FGraphic; }
    // Takes a copy of Value (null clears the picture).
    void SetGraphic(TGraphic* Value);
    // The graphic as a bitmap; replaces another kind of graphic by an empty
    // bitmap.
    TBitmap* GetBitmap();
    void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
    // The same for an icon (Icons.h).
    TIcon* GetIcon();
    void SetIcon(TIcon* Value);
    Integer GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
    Integer GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

    // By extension; EInvalidGraphic "Unknown picture file extension (.%s)".
    void LoadFromFile(const AnsiString& FileName);
    void SaveToFile(const AnsiString& FileName);

    TNotifyEvent GetOnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& V) { FOnChange = V; }

    // Form data: the property "Data" holds the graphic's class name (a
    // length byte and the name) and then the graphic's own ReadData bytes.
    void DefineProperties(TFiler* Filer) override;

    static void RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                                   TGraphicClass GraphicClass);
    // Drops the class's file extensions and clipboard formats.
    static void UnregisterGraphicClass(TGraphicClass AClass);
    // Clipboard data of AFormat is pasted as a graphic of AGraphicClass
    // (CF_BITMAP is TBitmap's from the start).
    static void RegisterClipboardFormat(UINT AFormat, TGraphicClass AGraphicClass);
    static bool SupportsClipboardFormat(UINT AFormat);
    // The format registered for AClass or its nearest ancestor; 0 if none.
    static UINT ClipboardFormatOf(TGraphicClass AClass);
    // A graphic of the class registered for AFormat, read from the
    // clipboard; EInvalidGraphic "Unsupported clipboard format" if none.
    void LoadFromClipboardFormat(UINT AFormat);
    // The class registered for the extension (without dot, any case); null if none.
    static TGraphicClass FindGraphicClass(const AnsiString& Extension);
    // "All (*.bmp;*.jpg)|*.bmp;*.jpg|Bitmaps (*.bmp)|*.bmp..." for the
    // classes derived from GraphicClass.
    static AnsiString GraphicFilter(TGraphicClass GraphicClass);
    static AnsiString GraphicExtension(TGraphicClass GraphicClass);
    // The classes of the registered file formats, each once, in the order
    // they were first registered.
    static std::vector<TGraphicClass> RegisteredGraphicClasses();

protected:
    void Changed(TObject* Sender);

private:
    void ForceType(TGraphicClass GraphicType);
    // Replaces the graphic by a loaded one and notifies.
    void TakeGraphic(std::unique_ptr<TGraphic> NewGraphic);
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream);
    TGraphic* FGraphic = nullptr;
    TNotifyEvent FOnChange;
};

// The default and the name of GraphicFilter's "All" entry.
AnsiString GraphicFilter(TGraphicClass GraphicClass);

// ------------------------------------------------------------------ pictures that cannot be drawn
// The most pixels any picture may be decoded to: 8,192 x 8,192, the JPEG
// decoder's own bound. A picture past it is refused before any pixel is
// made, so that its drawing fails at once rather than after seconds of work.
constexpr UInt64 MaxPicturePixels = UInt64(8192) * 8192;
// Whether a picture of this size is more than any picture may be decoded to.
bool PictureSizeTooLarge(Integer Width, Integer Height);
// What the program says of a picture refused for its size: "The picture
// Name (10,000 x 10,000 pixels) is larger than 8,192 x 8,192 pixels and
// cannot be drawn.", the name left out when empty and the size when not
// known (0).
AnsiString PictureTooLargeText(const AnsiString& Name, Integer Width = 0, Integer Height = 0);
// What the program says of a picture its data cannot make: "The picture
// Name cannot be drawn: Reason." (the name left out when empty).
AnsiString PictureNotDrawnText(const AnsiString& Name, const AnsiString& Reason);
// Why Graphic cannot be drawn, in the words above (named Name), or empty
// when it can: larger than any picture may be, or data its decoder refuses,
// found by drawing it small on a bitmap of its own. Raises nothing for a
// picture that cannot be drawn.
AnsiString PictureNotDrawnReason(TGraphic* Graphic, const AnsiString& Name = AnsiString());
// Whether E is a failure of drawing a picture (bad data, no memory or
// resources for it) rather than a fault of the program; for a paint that
// shows such a picture as a placeholder instead of raising.
bool IsPictureDrawFailure(const std::exception& E);
