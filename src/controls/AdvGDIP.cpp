/*
 * Binds the flat calls of the drawing library into one table, starts the library and turns wrapper
 * methods into calls through that table. One shared TGdipState holds the table, the start-up
 * records, the token and the start status. Api() fills the table on first use but does not start
 * the library; StartGdiplus does both, run by a static object that also shuts the library down at
 * exit. A wrapper's constructor obtains a native handle, its methods pass it on and its destructor
 * gives it back. Wrappers made with new use the library's memory too, so they must be deleted
 * before the shutdown.
 */
#include "controls/AdvGDIP.h"

#include "platform/os/Library.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Unicode.h"

#include <algorithm>
#include <new>

namespace {

// The library's calls, bound by name.
struct TGdipApi {
// The included list is expanded twice: here it declares one pointer per call, typed after the flat
// function of that name, and in Api() it looks each one up. A name added to the list is therefore
// both declared and bound.
#define K_GDIP(Name) decltype(&::Name) Name = nullptr;
#include "controls/AdvGDIPCalls.inc"
#undef K_GDIP
};

struct TGdipState {
    TGdipApi Api;
    bool Bound = false;
    ULONG_PTR Token = 0;
    GdiplusStartupInput Input;
    GdiplusStartupOutput Output;
    // Starts as not initialized so that the first StartGdiplus does its work, and so that the
    // unit's destructor skips the shutdown if no start ever succeeded.
    TGPStatus StartStatus = TGPStatus::GdiplusNotInitialized;
};

// A local static is built on first use, whichever static initializer needs it first. GdipUnit's
// constructor comes through here before it completes, so this state is destroyed after GdipUnit
// and is still there for the shutdown.
TGdipState& State() {
    static TGdipState S;
    return S;
}

// Binds every call of "gdiplus.dll"; the program cannot draw without them.
const TGdipApi& Api() {
    TGdipState& S = State();
    if (!S.Bound) {
        GdiplusInstall();
        HMODULE Module = LoadLibraryA("gdiplus.dll");
        if (!Module) throw Exception("gdiplus.dll could not be loaded");
#define K_GDIP(Name)                                                                                         \
    S.Api.Name = reinterpret_cast<decltype(&::Name)>(GetProcAddress(Module, #Name));                         \
    if (!S.Api.Name) throw Exception("gdiplus.dll lacks " #Name);
#include "controls/AdvGDIPCalls.inc"
#undef K_GDIP
        // Set only after the last name is found. A missing library or call throws before this
        // line, and the next Api() call then goes through the whole list again.
        S.Bound = true;
    }
    return S.Api;
}

TGPStatus Startup() {
    TGdipState& S = State();
    S.Input = GdiplusStartupInput();
    S.Input.GdiplusVersion = 1;
    S.Input.DebugEventCallback = nullptr;
    // Without its own background thread the library hands back a hook and an unhook function in
    // Output; StartGdiplus calls the first and the unit's destructor the second.
    S.Input.SuppressBackgroundThread = TRUE;
    S.Input.SuppressExternalCodecs = FALSE;
    S.Output = GdiplusStartupOutput();
    return Api().GdiplusStartup(&S.Token, &S.Input, &S.Output);
}

// Program start and end: the library runs for the program's life; its
// background work is handed to the message loop through the hook.
struct TGdipUnit {
    TGdipUnit() { StartGdiplus(); }
    ~TGdipUnit() {
        TGdipState& S = State();
        if (S.StartStatus != TGPStatus::Ok) return;
        // The unhook comes before the shutdown, since its function belongs to the library being
        // shut down.
        if (S.Output.NotificationUnhook) S.Output.NotificationUnhook(S.Token);
        Api().GdiplusShutdown(S.Token);
    }
} GdipUnit;

} // namespace

TGPStatus StartGdiplus() {
    TGdipState& S = State();
    // Only an Ok start is final; after a failed one the next call runs Startup again with fresh
    // records.
    if (S.StartStatus == TGPStatus::Ok) return S.StartStatus;
    S.StartStatus = Startup();
    if (S.Output.NotificationHook) S.Output.NotificationHook(&S.Token);
    return S.StartStatus;
}

// A TColor keeps red in its low byte, an ARGB keeps blue there. For 0x00332211 the terms are
// 0xFF000000, 0x110000, 0x2200 and 0x33, together 0xFF112233.
ARGB ColorToARGB(TColor Color) {
    COLORREF C = ColorToRGB(Color);
    return 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

ARGB MakeColor(Byte A, Byte R, Byte G, Byte B) {
    // The bytes are widened to ARGB before shifting; as plain ints, an alpha of 128 or more would
    // be shifted into the sign bit.
    return (ARGB(A) << 24) | (ARGB(R) << 16) | (ARGB(G) << 8) | B;
}

ARGB MakeColor(Byte R, Byte G, Byte B) {
    return MakeColor(255, R, G, B);
}

Byte GetRed(ARGB Color) {
    // The cast to Byte drops the alpha left above red: 0xFF112233 shifted by 16 is 0xFF11, which
    // becomes 0x11.
    return static_cast<Byte>(Color >> 16);
}
Byte GetGreen(ARGB Color) {
    return static_cast<Byte>(Color >> 8);
}
Byte GetBlue(ARGB Color) {
    return static_cast<Byte>(Color);
}

TGPPoint MakePoint(Integer X, Integer Y) {
    return {X, Y};
}

TGPRectF MakeRect(REAL X, REAL Y, REAL Width, REAL Height) {
    return {X, Y, Width, Height};
}

// Serves the derived wrappers as well, with Size being that of the whole object. Api() binds the
// calls but does not start the library, which is why a null answer leads to one more start and a
// second try. A second null becomes bad_alloc, so a new expression does not yield null.
void* TGdiplusBase::operator new(std::size_t Size) {
    void* P = Api().GdipAlloc(Size);
    if (!P) {
        // Once more after starting the library again (without the hook).
        TGdipState& S = State();
        Api().GdiplusStartup(&S.Token, &S.Input, &S.Output);
        P = Api().GdipAlloc(Size);
    }
    if (!P) throw std::bad_alloc();
    return P;
}

void TGdiplusBase::operator delete(void* Ptr) {
    // Memory from GdipAlloc has to go back through GdipFree, not the C++ heap. The destructor has
    // already released the native handle by now.
    Api().GdipFree(Ptr);
}

IStream* OpenImageStream(const void* Data, std::size_t Size) {
    IStream* Stream = CreateMemoryStream();
    ULONG Written = 0;
    // A short write counts as a failure too. If the cast to ULONG cuts Size, Written cannot equal
    // it, so an oversized block ends in the exception and not in a truncated image.
    if (!Stream || Stream->Write(Data, static_cast<ULONG>(Size), &Written) != S_OK || Written != Size) {
        if (Stream) Stream->Release();
        throw Exception("Could not allocate memory for image");
    }
    // The write left the position at the end; without going back, a loader would find no bytes to
    // read.
    Stream->Seek(0, 0, nullptr);
    return Stream;
}

// Graphics

TGPGraphics::TGPGraphics(HDC DC) {
    // Written directly and not through Record, as a new object has no earlier failure to keep.
    FLastStatus = Api().GdipCreateFromHDC(DC, &FNativeGraphics);
}

TGPGraphics::~TGPGraphics() {
    if (FNativeGraphics) Api().GdipDeleteGraphics(FNativeGraphics);
}

// Keeps the most recent failure: Ok, InvalidParameter, Ok leaves InvalidParameter. One look at the
// last status after a run of calls thus tells whether one of them failed, while the return value
// speaks for the single call.
TGPStatus TGPGraphics::Record(TGPStatus S) {
    if (S != TGPStatus::Ok) FLastStatus = S;
    return S;
}

TGPStatus TGPGraphics::SetSmoothingMode(GpSmoothingMode Mode) {
    return Record(Api().GdipSetSmoothingMode(FNativeGraphics, Mode));
}

TGPStatus TGPGraphics::SetTextRenderingHint(GpTextRenderingHint Hint) {
    return Record(Api().GdipSetTextRenderingHint(FNativeGraphics, Hint));
}

// A null wrapper is passed on as a null handle, so the library judges it and its status is
// recorded; the other drawing methods treat their wrapper arguments the same way.
TGPStatus TGPGraphics::DrawPath(TGPPen* Pen, TGPGraphicsPath* Path) {
    return Record(
        Api().GdipDrawPath(FNativeGraphics, Pen ? Pen->Native() : nullptr, Path ? Path->Native() : nullptr));
}

TGPStatus TGPGraphics::DrawRectangle(TGPPen* Pen, REAL X, REAL Y, REAL Width, REAL Height) {
    return Record(
        Api().GdipDrawRectangle(FNativeGraphics, Pen ? Pen->Native() : nullptr, X, Y, Width, Height));
}

TGPStatus TGPGraphics::FillRectangle(TGPBrush* Brush, REAL X, REAL Y, REAL Width, REAL Height) {
    return Record(
        Api().GdipFillRectangle(FNativeGraphics, Brush ? Brush->Native() : nullptr, X, Y, Width, Height));
}

TGPStatus TGPGraphics::FillRectangle(TGPBrush* Brush, const TGPRectF& R) {
    return FillRectangle(Brush, R.X, R.Y, R.Width, R.Height);
}

TGPStatus TGPGraphics::MeasureString(const WideString& Text, Integer Length, TGPFont* Font,
                                     const TGPRectF& LayoutRect, TGPStringFormat* Format,
                                     TGPRectF& BoundingBox, Integer* CodepointsFitted, Integer* LinesFilled) {
    Integer Held = static_cast<Integer>(Text.size());
    // A negative or too large Length means the whole text: with 5 characters held, -1 and 9 both
    // become 5, while 3 stays 3.
    if (Length < 0 || Length > Held) Length = Held;
    return Record(Api().GdipMeasureString(
        FNativeGraphics, Text.c_str(), Length, Font ? Font->Native() : nullptr, &LayoutRect,
        Format ? Format->Native() : nullptr, &BoundingBox, CodepointsFitted, LinesFilled));
}

TGPStatus TGPGraphics::DrawString(const AnsiString& Text, Integer Length, TGPFont* Font,
                                  const TGPRectF& LayoutRect, TGPStringFormat* Format, TGPBrush* Brush) {
    // A zero-filled buffer of the text's length plus a terminator; the call
    // gets at most the characters it holds.
    std::vector<WCHAR> Buffer(Text.size() + 1, 0);
    WideString Wide = AnsiToWide(Text);
    std::copy_n(Wide.begin(), std::min(Wide.size(), Text.size()), Buffer.begin());
    // Length counts wide characters, not bytes. If 6 bytes decode to 4 characters, Held is 4, a
    // Length of 6 is cut to 4 and the rest of the buffer stays zero.
    Integer Held = static_cast<Integer>(std::min(Wide.size(), Text.size()));
    if (Length < 0 || Length > Held) Length = Held;
    return Record(Api().GdipDrawString(
        FNativeGraphics, Buffer.data(), Length, Font ? Font->Native() : nullptr, &LayoutRect,
        Format ? Format->Native() : nullptr, Brush ? Brush->Native() : nullptr));
}

TGPStatus TGPGraphics::DrawString(const WideString& Text, Integer Length, TGPFont* Font,
                                  const TGPRectF& LayoutRect, TGPStringFormat* Format, TGPBrush* Brush) {
    // Through the 8-bit code page: characters without an equivalent draw as
    // its substitute.
    return DrawString(WideToAnsi(Text), Length, Font, LayoutRect, Format, Brush);
}

// With no size given, the library draws at the image's physical size, so an image whose resolution
// differs from the surface's comes out scaled. The overload with Width and Height fixes the size.
TGPStatus TGPGraphics::DrawImage(TGPImage* Image, Integer X, Integer Y) {
    return Record(Api().GdipDrawImageI(FNativeGraphics, Image ? Image->Native() : nullptr, X, Y));
}

TGPStatus TGPGraphics::DrawImage(TGPImage* Image, Integer X, Integer Y, Integer Width, Integer Height) {
    return Record(Api().GdipDrawImageRect(FNativeGraphics, Image ? Image->Native() : nullptr, REAL(X),
                                          REAL(Y), REAL(Width), REAL(Height)));
}

TGPStatus TGPGraphics::DrawImage(TGPImage* Image, const TGPRectF& D, REAL SrcX, REAL SrcY, REAL SrcWidth,
                                 REAL SrcHeight, GpUnit SrcUnit, TGPImageAttributes* Attributes) {
    // The two nulls at the end are the abort callback and its data, so a drawing in progress
    // cannot be cancelled.
    return Record(Api().GdipDrawImageRectRect(FNativeGraphics, Image ? Image->Native() : nullptr, D.X, D.Y,
                                              D.Width, D.Height, SrcX, SrcY, SrcWidth, SrcHeight, SrcUnit,
                                              Attributes ? Attributes->Native() : nullptr, nullptr, nullptr));
}

TGPStatus TGPGraphics::SetClip(TGPRegion* Region, GpCombineMode CombineMode) {
    return Record(Api().GdipSetClipRegion(FNativeGraphics, Region ? Region->Native() : nullptr, CombineMode));
}

TGPStatus TGPGraphics::ResetClip() {
    return Record(Api().GdipResetClip(FNativeGraphics));
}

// Pens and brushes

TGPPen::TGPPen(ARGB Color, REAL Width) {
    // UnitWorld makes the width follow the world transform of the graphics that draws with the
    // pen.
    FLastStatus = Api().GdipCreatePen1(Color, Width, UnitWorld, &FNativePen);
}

TGPPen::~TGPPen() {
    if (FNativePen) Api().GdipDeletePen(FNativePen);
}

TGPStatus TGPPen::SetDashStyle(GpDashStyle Style) {
    TGPStatus S = Api().GdipSetPenDashStyle(FNativePen, Style);
    if (S != TGPStatus::Ok) FLastStatus = S;
    return S;
}

// GdipDeleteBrush takes brushes of every kind, so the derived classes only create their handle and
// need no destructor of their own.
TGPBrush::~TGPBrush() {
    if (FNativeBrush) Api().GdipDeleteBrush(FNativeBrush);
}

TGPStatus TGPBrush::Record(TGPStatus S) {
    if (S != TGPStatus::Ok) FLastStatus = S;
    return S;
}

TGPSolidBrush::TGPSolidBrush(ARGB Color) {
    FLastStatus = Api().GdipCreateSolidFill(Color, &FNativeBrush);
}

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& Rect, ARGB Color1, ARGB Color2,
                                               GpLinearGradientMode Mode) {
    // WrapModeTile repeats the gradient outside Rect, so a larger filled area shows the colours
    // starting over.
    FLastStatus = Api().GdipCreateLineBrushFromRect(&Rect, Color1, Color2, Mode, WrapModeTile, &FNativeBrush);
}

TGPPathGradientBrush::TGPPathGradientBrush(TGPGraphicsPath* Path) {
    FLastStatus = Api().GdipCreatePathGradientFromPath(Path ? Path->Native() : nullptr, &FNativeBrush);
}

TGPStatus TGPPathGradientBrush::SetCenterColor(ARGB Color) {
    Record(Api().GdipSetPathGradientCenterColor(FNativeBrush, Color));
    // Answers the last status, not that of this call alone: a failure recorded earlier on this
    // brush still shows after a successful set.
    return FLastStatus;
}

Integer TGPPathGradientBrush::GetPointCount() {
    // Count starts at 0 so that a failed query reads as no points, which SetSurroundColors then
    // refuses.
    Integer Count = 0;
    Record(Api().GdipGetPathGradientPointCount(FNativeBrush, &Count));
    return Count;
}

TGPStatus TGPPathGradientBrush::SetSurroundColors(const ARGB* Colors, Integer& Count) {
    Integer Points = GetPointCount();
    if (Colors && Points > 0 && Count <= Points) {
        // The library gets a copy because it writes back the number it used; Count changes only on
        // success. With 4 points, a Count of 3 goes through and a Count of 5 is refused below.
        Integer Used = Count;
        TGPStatus S = Record(Api().GdipSetPathGradientSurroundColorsWithCount(FNativeBrush, Colors, &Used));
        if (S == TGPStatus::Ok) Count = Used;
        return S;
    }
    // Also replaces the status GetPointCount recorded if that query was what failed.
    return Record(TGPStatus::InvalidParameter);
}

TGPStatus TGPPathGradientBrush::SetCenterPoint(const TGPPoint& Point) {
    return Record(Api().GdipSetPathGradientCenterPointI(FNativeBrush, &Point));
}

// Paths and regions

TGPGraphicsPath::TGPGraphicsPath(GpFillMode FillMode) {
    FLastStatus = Api().GdipCreatePath(FillMode, &FNativePath);
}

TGPGraphicsPath::~TGPGraphicsPath() {
    if (FNativePath) Api().GdipDeletePath(FNativePath);
}

TGPStatus TGPGraphicsPath::Record(TGPStatus S) {
    if (S != TGPStatus::Ok) FLastStatus = S;
    return S;
}

// The library joins a new segment to the end of the open figure with a straight line, so the order
// of the Add calls shapes the outline.
TGPStatus TGPGraphicsPath::AddLine(REAL X1, REAL Y1, REAL X2, REAL Y2) {
    return Record(Api().GdipAddPathLine(FNativePath, X1, Y1, X2, Y2));
}

// The rectangle bounds the full ellipse, and angles are degrees clockwise from the x axis.
// AddArc(0, 0, 8, 8, 180, 90) runs from (0, 4) to (4, 0), a top left corner of radius 4.
TGPStatus TGPGraphicsPath::AddArc(REAL X, REAL Y, REAL Width, REAL Height, REAL StartAngle, REAL SweepAngle) {
    return Record(Api().GdipAddPathArc(FNativePath, X, Y, Width, Height, StartAngle, SweepAngle));
}

TGPStatus TGPGraphicsPath::AddEllipse(REAL X, REAL Y, REAL Width, REAL Height) {
    return Record(Api().GdipAddPathEllipse(FNativePath, X, Y, Width, Height));
}

TGPStatus TGPGraphicsPath::AddBezier(REAL X1, REAL Y1, REAL X2, REAL Y2, REAL X3, REAL Y3, REAL X4, REAL Y4) {
    return Record(Api().GdipAddPathBezier(FNativePath, X1, Y1, X2, Y2, X3, Y3, X4, Y4));
}

TGPStatus TGPGraphicsPath::AddBezier(const GpPointF& P1, const GpPointF& P2, const GpPointF& P3,
                                     const GpPointF& P4) {
    return AddBezier(P1.X, P1.Y, P2.X, P2.Y, P3.X, P3.Y, P4.X, P4.Y);
}

// The curve passes through the points; Tension 0 gives straight segments and larger values rounder
// bends. Points must hold at least Count entries, since nothing here checks it.
TGPStatus TGPGraphicsPath::AddCurve(const TGPPoint* Points, Integer Count, REAL Tension) {
    return Record(Api().GdipAddPathCurve2I(FNativePath, Points, Count, Tension));
}

// Joins the last point to the first of the current figure; the next segment added begins a new
// figure.
TGPStatus TGPGraphicsPath::CloseFigure() {
    return Record(Api().GdipClosePathFigure(FNativePath));
}

TGPRegion::TGPRegion(TGPGraphicsPath* Path) {
    FLastStatus = Api().GdipCreateRegionPath(Path ? Path->Native() : nullptr, &FNativeRegion);
}

TGPRegion::~TGPRegion() {
    if (FNativeRegion) Api().GdipDeleteRegion(FNativeRegion);
}

// Text

TGPFontFamily::TGPFontFamily(const WideString& Name, GpFontCollection* FontCollection) {
    // An unknown name is not replaced by another family here: the failure stays in the last
    // status, to be checked before a font is built on it.
    FLastStatus = Api().GdipCreateFontFamilyFromName(Name.c_str(), FontCollection, &FNativeFamily);
}

TGPFontFamily::~TGPFontFamily() {
    if (FNativeFamily) Api().GdipDeleteFontFamily(FNativeFamily);
}

TGPFont::TGPFont(TGPFontFamily* Family, REAL EmSize, Integer Style, GpUnit Unit) {
    FLastStatus =
        Api().GdipCreateFont(Family ? Family->Native() : nullptr, EmSize, Style, Unit, &FNativeFont);
}

TGPFont::~TGPFont() {
    if (FNativeFont) Api().GdipDeleteFont(FNativeFont);
}

TGPStringFormat::TGPStringFormat(Integer FormatFlags, Word Language) {
    FLastStatus = Api().GdipCreateStringFormat(FormatFlags, Language, &FNativeFormat);
}

TGPStringFormat::~TGPStringFormat() {
    if (FNativeFormat) Api().GdipDeleteStringFormat(FNativeFormat);
}

TGPStatus TGPStringFormat::Record(TGPStatus S) {
    if (S != TGPStatus::Ok) FLastStatus = S;
    return S;
}

TGPStatus TGPStringFormat::SetAlignment(Integer Align) {
    // The number is cast unchecked, so it must be a value of the library's enumeration: 0 near, 1
    // centre, 2 far. SetLineAlignment uses the same values for the vertical direction.
    return Record(Api().GdipSetStringFormatAlign(FNativeFormat, static_cast<GpStringAlignment>(Align)));
}

TGPStatus TGPStringFormat::SetLineAlignment(Integer Align) {
    return Record(Api().GdipSetStringFormatLineAlign(FNativeFormat, static_cast<GpStringAlignment>(Align)));
}

TGPStatus TGPStringFormat::SetTrimming(Integer Trimming) {
    return Record(Api().GdipSetStringFormatTrimming(FNativeFormat, static_cast<GpStringTrimming>(Trimming)));
}

TGPStatus TGPStringFormat::SetHotkeyPrefix(Integer HotkeyPrefix) {
    // 0 leaves ampersands as text, 1 underlines the character after one, 2 hides the ampersand
    // without underlining.
    return Record(Api().GdipSetStringFormatHotkeyPrefix(FNativeFormat, HotkeyPrefix));
}

// Images

TGPImage::TGPImage(IStream* Stream, bool UseEmbeddedColorManagement) {
    // The ICM call applies the colour profile embedded in the image, the plain one ignores it.
    FLastStatus = UseEmbeddedColorManagement ? Api().GdipLoadImageFromStreamICM(Stream, &FNativeImage)
                                             : Api().GdipLoadImageFromStream(Stream, &FNativeImage);
}

TGPImage::~TGPImage() {
    if (FNativeImage) Api().GdipDisposeImage(FNativeImage);
}

TGPStatus TGPImage::Record(TGPStatus S) {
    if (S != TGPStatus::Ok) FLastStatus = S;
    return S;
}

UINT TGPImage::GetWidth() {
    UINT W = 0;
    // Answers 0 on failure whatever the call left in W, so a zero width can mean an unusable
    // image.
    return Record(Api().GdipGetImageWidth(FNativeImage, &W)) == TGPStatus::Ok ? W : 0;
}

UINT TGPImage::GetHeight() {
    UINT H = 0;
    return Record(Api().GdipGetImageHeight(FNativeImage, &H)) == TGPStatus::Ok ? H : 0;
}

TImageFormat TGPImage::GetFormat() {
    TGUID Raw{};
    // Unlike the size queries, a failure here is not recorded; it shows only as ifUndefined.
    if (Api().GdipGetImageRawFormat(FNativeImage, &Raw) != TGPStatus::Ok) return ifUndefined;
    const TGUID* Formats[] = {&ImageFormatMemoryBMP, &ImageFormatBMP, &ImageFormatEMF, &ImageFormatWMF,
                              &ImageFormatJPEG,      &ImageFormatPNG, &ImageFormatGIF, &ImageFormatTIFF,
                              &ImageFormatEXIF,      &ImageFormatIcon};
    // The table follows the enumeration from ifMemoryBMP on: PNG is at index 5, and 1 + 5 = 6 is
    // ifPNG.
    for (int I = 0; I < 10; ++I)
        if (IsEqualGUID(Raw, *Formats[I])) return static_cast<TImageFormat>(ifMemoryBMP + I);
    return ifUndefined;
}

// Goes through the protected empty constructor of TGPImage, so the stream is read once, as a
// bitmap. The handle sits in the inherited field and the base destructor disposes of it.
TGPBitmap::TGPBitmap(IStream* Stream, bool UseEmbeddedColorManagement) {
    FLastStatus = UseEmbeddedColorManagement ? Api().GdipCreateBitmapFromStreamICM(Stream, &FNativeImage)
                                             : Api().GdipCreateBitmapFromStream(Stream, &FNativeImage);
}

TGPStatus TGPBitmap::GetPixel(Integer X, Integer Y, ARGB& Color) {
    return Record(Api().GdipBitmapGetPixel(FNativeImage, X, Y, &Color));
}

TGPImageAttributes::TGPImageAttributes() {
    FLastStatus = Api().GdipCreateImageAttributes(&FNativeAttributes);
}

TGPImageAttributes::~TGPImageAttributes() {
    if (FNativeAttributes) Api().GdipDisposeImageAttributes(FNativeAttributes);
}

TGPStatus TGPImageAttributes::SetColorKey(ARGB ColorLow, ARGB ColorHigh, GpColorAdjustType Type) {
    // TRUE switches the key on: pixels whose channels all lie between ColorLow and ColorHigh turn
    // transparent. Passing one colour for both keys out exactly that colour.
    TGPStatus S = Api().GdipSetImageAttributesColorKeys(FNativeAttributes, Type, TRUE, ColorLow, ColorHigh);
    if (S != TGPStatus::Ok) FLastStatus = S;
    return S;
}
