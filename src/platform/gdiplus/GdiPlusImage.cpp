// Images from streams, memory streams, image attributes and image drawing.
// Streams are read whole from their current position; the format is told by
// the leading bytes. Windows bitmaps decode here (BmpDecode.h), PNG through
// Cairo, JPEG, GIF, icons and TIFF through ImageDecoders.h; anything else,
// and data a decoder refuses, is UnknownImageFormat.
#include "platform/gdiplus/BmpDecode.h"
#include "platform/gdiplus/GdiPlusObjects.h"
#include "platform/gdiplus/ImageDecoders.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

// Turns stream bytes into a GpImage that holds a Cairo surface, and paints such surfaces onto a
// graphics. The four loading calls share Load, which reads the stream, picks a decoder and wraps
// the surface it gets. The three drawing calls meet in Paint; when colour keys are on,
// GdipDrawImageRectRect first has Keyed make a changed copy and paints that instead. An image owns
// its surface from Load until GdipDisposeImage. Loading an image and creating attributes need the
// module started, while the size, format and pixel queries just read what Load stored.
const TGUID ImageFormatMemoryBMP{
    0xB96B3CAA, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
// The formats differ in the low byte of the first field alone, so a slip in that byte turns one
// format into another. DecodeImageBytes reports BMP, JPEG, PNG, GIF, TIFF and Icon; the others are
// there for callers to compare with.
const TGUID ImageFormatBMP{0xB96B3CAB, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID ImageFormatEMF{0xB96B3CAC, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID ImageFormatWMF{0xB96B3CAD, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID ImageFormatJPEG{0xB96B3CAE, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID ImageFormatPNG{0xB96B3CAF, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID ImageFormatGIF{0xB96B3CB0, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID ImageFormatTIFF{0xB96B3CB1, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID ImageFormatEXIF{0xB96B3CB2, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const TGUID ImageFormatIcon{0xB96B3CB5, 0x0728, 0x11D3, {0x9D, 0x7B, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

namespace {

// A growing byte buffer with one position shared by Read, Write and Seek. After writing, a caller
// must seek back before reading, or Read finds nothing left. The object deletes itself when its
// last reference is released, so it has to live on the heap.
class TMemoryIStream final : public IStream {
public:
    ULONG AddRef() override { return ++FRefs; }
    ULONG Release() override {
        // The count is kept in a local because FRefs is gone once the object has deleted itself.
        ULONG N = --FRefs;
        if (N == 0) delete this;
        return N;
    }
    HRESULT Read(void* Buffer, ULONG Count, ULONG* Read) override {
        // The position may lie past the end after a Seek, and the test keeps the subtraction from
        // wrapping in that case. With 10 bytes, position 8 and Count 4, two bytes are copied and
        // the answer is S_FALSE; at position 12 none are.
        std::size_t N = FPos < FData.size() ? std::min<std::size_t>(Count, FData.size() - FPos) : 0;
        if (N) std::memcpy(Buffer, FData.data() + FPos, N);
        FPos += N;
        if (Read) *Read = static_cast<ULONG>(N);
        return N == Count ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* Buffer, ULONG Count, ULONG* Written) override {
        try {
            // Writing past the end grows the buffer, and resize fills a gap left by Seek with
            // zeros: three bytes written at position 5 of an empty stream give eight bytes, the
            // first five zero. When memory runs out the position stays where it was and Written is
            // not set.
            if (FPos + Count > FData.size()) FData.resize(FPos + Count);
        } catch (const std::bad_alloc&) {
            return static_cast<HRESULT>(0x8007000Eu); // out of memory
        }
        if (Count) std::memcpy(FData.data() + FPos, Buffer, Count);
        FPos += Count;
        if (Written) *Written = Count;
        return S_OK;
    }
    HRESULT Seek(std::int64_t Move, DWORD Origin, std::uint64_t* NewPosition) override {
        std::int64_t Base = Origin == 0   ? 0
                            : Origin == 1 ? static_cast<std::int64_t>(FPos)
                                          : static_cast<std::int64_t>(FData.size());
        // An unknown Origin has been given the end as its Base above, so it must be refused here
        // before that value is used. A target before the start is refused too, with the position
        // unchanged; one past the end is allowed.
        if (Origin > 2 || Base + Move < 0) return static_cast<HRESULT>(0x80030019u); // invalid seek
        FPos = static_cast<std::size_t>(Base + Move);
        if (NewPosition) *NewPosition = FPos;
        return S_OK;
    }

private:
    std::atomic<ULONG> FRefs{1};
    std::vector<std::uint8_t> FData;
    std::size_t FPos = 0;
};

// Collects the stream in blocks of up to 64 KB until a read delivers nothing. The byte count ends
// the loop, not the result code, because a short last block comes with S_FALSE from TMemoryIStream
// and still has to be kept. A read that fails without delivering bytes therefore looks like the
// end of the data.
std::vector<std::uint8_t> ReadAll(IStream* Stream) {
    std::vector<std::uint8_t> Data;
    std::uint8_t Chunk[65536];
    for (;;) {
        ULONG Got = 0;
        Stream->Read(Chunk, sizeof Chunk, &Got);
        if (Got == 0) break;
        Data.insert(Data.end(), Chunk, Chunk + Got);
    }
    return Data;
}

// The bytes are passed as ints so that values such as 0x89 and 0xFF compare as 0 to 255 whatever
// the sign of char. Data shorter than the signature is no match, which also keeps the index inside
// the vector.
bool StartsWith(const std::vector<std::uint8_t>& D, std::initializer_list<int> Bytes) {
    if (D.size() < Bytes.size()) return false;
    std::size_t I = 0;
    for (int B : Bytes)
        if (D[I++] != B) return false;
    return true;
}

// Feeds a byte range to Cairo's PNG reader. Data is borrowed, so the bytes must outlive the
// decoding call.
struct TPngReader {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Pos = 0;
    static cairo_status_t Read(void* Closure, unsigned char* Out, unsigned int Length) {
        auto* R = static_cast<TPngReader*>(Closure);
        // Cairo wants the full length or an error, so a truncated file fails here rather than
        // giving part of a block. Pos never passes Size, which keeps the subtraction from
        // wrapping.
        if (Length > R->Size - R->Pos) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(Out, R->Data + R->Pos, Length);
        R->Pos += Length;
        return CAIRO_STATUS_SUCCESS;
    }
};

// A surface of decoded pixels; straight alpha becomes premultiplied.
cairo_surface_t* SurfaceOfPixels(const TBmpPixels& Pixels) {
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Pixels.Width, Pixels.Height);
    if (cairo_surface_status(Surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(Surface);
        return nullptr;
    }
    cairo_surface_flush(Surface);
    unsigned char* Bits = cairo_image_surface_get_data(Surface);
    const int Stride = cairo_image_surface_get_stride(Surface);
    for (int Y = 0; Y < Pixels.Height; ++Y) {
        auto* Row = reinterpret_cast<std::uint32_t*>(Bits + static_cast<std::size_t>(Y) * Stride);
        const std::uint32_t* In = &Pixels.Pixels[static_cast<std::size_t>(Y) * Pixels.Width];
        for (int X = 0; X < Pixels.Width; ++X) {
            const std::uint32_t P = In[X], A = P >> 24;
            // Opaque pixels are the same in straight and premultiplied form and are copied as they
            // are.
            if (A == 0xFF) {
                Row[X] = P;
                continue;
            }
            // Multiplies by alpha with rounding to the nearest value: C = 200 and A = 128 give
            // (25600 + 127) / 255 = 100.
            auto Scale = [A](std::uint32_t C) { return (C * A + 127) / 255; };
            Row[X] =
                (A << 24) | (Scale((P >> 16) & 0xFF) << 16) | (Scale((P >> 8) & 0xFF) << 8) | Scale(P & 0xFF);
        }
    }
    // Cairo must be told that the pixels were written behind its back, just as the flush above had
    // to come before the writing.
    cairo_surface_mark_dirty(Surface);
    return Surface;
}

std::uint32_t PngBe32(const std::uint8_t* P) {
    return (std::uint32_t(P[0]) << 24) | (std::uint32_t(P[1]) << 16) | (std::uint32_t(P[2]) << 8) | P[3];
}

// The size in a PNG's header, held to what the data of its IDAT chunks can
// stand for before the library makes its pixels.
bool PngSizeHeld(const std::uint8_t* Data, std::size_t Size) {
    // 33 bytes are the signature (8) and the complete IHDR chunk (25). The check makes the fixed
    // offsets 16 and 20 for width and height readable below.
    if (Size < 33 || std::memcmp(Data + 12, "IHDR", 4) != 0) return false;
    std::size_t Coded = 0;
    for (std::size_t At = 8; At + 8 <= Size;) {
        // A stated chunk length is cut to the bytes that are left, so a false length can neither
        // raise Coded above the file's size nor make At wrap. The 12 added below are the length,
        // type and checksum fields: IHDR at 8 with 13 data bytes leads to 33.
        const std::size_t Length = std::min<std::size_t>(PngBe32(Data + At), Size - At - 8);
        if (std::memcmp(Data + At + 4, "IDAT", 4) == 0) Coded += Length;
        At += 12 + Length;
    }
    return ImageSizeHeld(PngBe32(Data + 16), PngBe32(Data + 20), Coded);
}

// Cairo hands back a surface object even on failure, with the error in its status; it is destroyed
// here so that callers have just null to test. Reader can live on the stack because Cairo has
// finished reading when the call returns.
cairo_surface_t* PngSurfaceOf(const std::uint8_t* Data, std::size_t Size) {
    if (!PngSizeHeld(Data, Size)) return nullptr;
    TPngReader Reader{Data, Size};
    cairo_surface_t* Surface = cairo_image_surface_create_from_png_stream(&TPngReader::Read, &Reader);
    if (cairo_surface_status(Surface) == CAIRO_STATUS_SUCCESS) return Surface;
    cairo_surface_destroy(Surface);
    return nullptr;
}

// The image of the bytes and its format, told by the leading bytes; null
// when the format is unknown or the data cannot be decoded.
cairo_surface_t* DecodeImageBytes(const std::vector<std::uint8_t>& Data, TGUID& Format) {
    TBmpPixels Pixels;
    if (StartsWith(Data, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) {
        // Format is set before decoding and so holds a value even when the result is null; Load
        // uses it only when there is a surface.
        Format = ImageFormatPNG;
        return PngSurfaceOf(Data.data(), Data.size());
    }
    if (StartsWith(Data, {'B', 'M'})) {
        Format = ImageFormatBMP;
        return DecodeBmp(Data.data(), Data.size(), Pixels) ? SurfaceOfPixels(Pixels) : nullptr;
    }
    if (StartsWith(Data, {0xFF, 0xD8, 0xFF})) {
        Format = ImageFormatJPEG;
        return DecodeJpeg(Data.data(), Data.size(), Pixels) ? SurfaceOfPixels(Pixels) : nullptr;
    }
    if (StartsWith(Data, {'G', 'I', 'F', '8'})) {
        Format = ImageFormatGIF;
        return DecodeGif(Data.data(), Data.size(), Pixels) ? SurfaceOfPixels(Pixels) : nullptr;
    }
    // Both byte orders of TIFF are accepted: the number 42 follows II with its low byte first and
    // MM with its low byte last.
    if (StartsWith(Data, {'I', 'I', 42, 0}) || StartsWith(Data, {'M', 'M', 0, 42})) {
        Format = ImageFormatTIFF;
        return DecodeTiff(Data.data(), Data.size(), Pixels) ? SurfaceOfPixels(Pixels) : nullptr;
    }
    if (StartsWith(Data, {0, 0, 1, 0}) || StartsWith(Data, {0, 0, 2, 0})) {
        Format = ImageFormatIcon;
        const std::uint8_t* Png = nullptr;
        std::size_t PngSize = 0;
        // An icon's picture comes back either as a PNG range in Png or as pixels in Pixels, and a
        // null Png means the pixels count. The format stays Icon in both cases, even when the PNG
        // decoder does the work.
        if (!DecodeIcon(Data.data(), Data.size(), Pixels, Png, PngSize)) return nullptr;
        return Png ? PngSurfaceOf(Png, PngSize) : SurfaceOfPixels(Pixels);
    }
    return nullptr;
}

// The output is cleared before the other checks, so a caller with a valid Image pointer finds null
// after a failure. The surface belongs to this function until the new image takes it over, which
// is why a failed allocation of the image has to destroy it.
GpStatus Load(IStream* Stream, GpImage** Image) {
    if (!Image) return GpStatus::InvalidParameter;
    *Image = nullptr;
    if (!Stream) return GpStatus::InvalidParameter;
    if (!GpStarted()) return GpStatus::GdiplusNotInitialized;
    std::vector<std::uint8_t> Data;
    cairo_surface_t* Surface = nullptr;
    TGUID Format{};
    try {
        Data = ReadAll(Stream);
        Surface = DecodeImageBytes(Data, Format);
    } catch (const std::bad_alloc&) {
        return GpStatus::OutOfMemory;
    }
    if (!Surface) return GpStatus::UnknownImageFormat;
    *Image = new (std::nothrow) GpImage();
    if (!*Image) {
        cairo_surface_destroy(Surface);
        return GpStatus::OutOfMemory;
    }
    (*Image)->Surface = Surface;
    (*Image)->RawFormat = Format;
    return GpStatus::Ok;
}

// A copy of the source rectangle with keyed colours made transparent.
cairo_surface_t* Keyed(cairo_surface_t* Source, int SX, int SY, int SW, int SH, const GpImageAttributes& A) {
    cairo_surface_t* Out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SW, SH);
    cairo_surface_flush(Source);
    const unsigned char* In = cairo_image_surface_get_data(Source);
    int InStride = cairo_image_surface_get_stride(Source);
    int W = cairo_image_surface_get_width(Source), H = cairo_image_surface_get_height(Source);
    unsigned char* Bits = cairo_image_surface_get_data(Out);
    int Stride = cairo_image_surface_get_stride(Out);
    // Red, green and blue must each lie between the two keys, ends included; the alpha bytes of
    // the keys play no part. With keys 0x00F000F0 and 0x00FF10FF the pixel 0xFFFA05F8 matches,
    // while 0xFFFA20F8 fails on green. A channel whose low key is above its high key matches
    // nothing.
    auto InRange = [&](std::uint32_t P) {
        for (int Shift : {16, 8, 0}) {
            std::uint32_t C = (P >> Shift) & 0xFF;
            if (C < ((A.KeyLow >> Shift) & 0xFF) || C > ((A.KeyHigh >> Shift) & 0xFF)) return false;
        }
        return true;
    };
    for (int Y = 0; Y < SH; ++Y)
        for (int X = 0; X < SW; ++X) {
            int FX = SX + X, FY = SY + Y;
            std::uint32_t P = 0;
            if (FX >= 0 && FY >= 0 && FX < W && FY < H)
                std::memcpy(&P, In + static_cast<std::size_t>(FY) * InStride + FX * 4, 4);
            // Keys compare opaque colours; translucent pixels stay as they are.
            if (A.KeyEnabled && (P >> 24) == 0xFF && InRange(P)) P = 0;
            std::memcpy(Bits + static_cast<std::size_t>(Y) * Stride + X * 4, &P, 4);
        }
    cairo_surface_mark_dirty(Out);
    return Out;
}

GpStatus Paint(GpGraphics* G, cairo_surface_t* Source, double SX, double SY, double SW, double SH, double DX,
               double DY, double DW, double DH) {
    // An empty source or destination counts as drawn, and leaving here also avoids a division by
    // zero in the scale below. Negative destination sizes pass and mirror the image.
    if (SW <= 0 || SH <= 0 || DW == 0 || DH == 0) return GpStatus::Ok;
    TGpSession S(*G);
    cairo_t* Cr = S.Cr();
    if (!Cr) return GpStatus::Ok;
    S.ForImages();
    // The rectangle is added before the translation and scaling because Cairo places path points
    // by the transformation in force at that moment. Added later, its destination coordinates
    // would be shifted and scaled a second time.
    cairo_rectangle(Cr, DX, DY, DW, DH);
    cairo_translate(Cr, DX, DY);
    cairo_scale(Cr, DW / SW, DH / SH);
    // The offset puts source point (SX, SY) on the destination corner. With SW = 20 and DW = 40
    // the scale is 2, so the destination's right edge shows source column SX + 20.
    cairo_set_source_surface(Cr, Source, -SX, -SY);
    bool OneToOne = DW == SW && DH == SH;
    // An unscaled image takes its pixels without blending. A scaled one is smoothed, and the
    // padding below repeats the edge pixels so that the smoothing does not mix in transparency at
    // the border.
    cairo_pattern_set_filter(cairo_get_source(Cr), OneToOne ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(Cr), CAIRO_EXTEND_PAD);
    cairo_fill(Cr);
    return GpStatus::Ok;
}

} // namespace

GpImage::~GpImage() {
    if (Surface) cairo_surface_destroy(Surface);
}

// The stream starts with one reference, which belongs to the caller and is given up with Release.
// Null means that memory ran out.
IStream* CreateMemoryStream() {
    return new (std::nothrow) TMemoryIStream();
}

GpStatus GdipLoadImageFromStream(IStream* Stream, GpImage** Image) {
    return Load(Stream, Image);
}

// Takes the same path as the plain call, so the two give the same image.
GpStatus GdipLoadImageFromStreamICM(IStream* Stream, GpImage** Image) {
    return Load(Stream, Image);
}

// Load can fill a GpBitmap pointer because GpBitmap and GpImage are the same type here; bitmaps
// and images are interchangeable handles.
GpStatus GdipCreateBitmapFromStream(IStream* Stream, GpBitmap** Bitmap) {
    return Load(Stream, Bitmap);
}

GpStatus GdipCreateBitmapFromStreamICM(IStream* Stream, GpBitmap** Bitmap) {
    return Load(Stream, Bitmap);
}

GpStatus GdipGetImageWidth(GpImage* Image, UINT* Width) {
    if (!Image || !Width) return GpStatus::InvalidParameter;
    *Width = static_cast<UINT>(cairo_image_surface_get_width(Image->Surface));
    return GpStatus::Ok;
}

GpStatus GdipGetImageHeight(GpImage* Image, UINT* Height) {
    if (!Image || !Height) return GpStatus::InvalidParameter;
    *Height = static_cast<UINT>(cairo_image_surface_get_height(Image->Surface));
    return GpStatus::Ok;
}

GpStatus GdipGetImageRawFormat(GpImage* Image, TGUID* Format) {
    if (!Image || !Format) return GpStatus::InvalidParameter;
    *Format = Image->RawFormat;
    return GpStatus::Ok;
}

GpStatus GdipBitmapGetPixel(GpBitmap* Bitmap, Integer X, Integer Y, ARGB* Color) {
    if (!Bitmap || !Color) return GpStatus::InvalidParameter;
    cairo_surface_t* S = Bitmap->Surface;
    if (X < 0 || Y < 0 || X >= cairo_image_surface_get_width(S) || Y >= cairo_image_surface_get_height(S))
        return GpStatus::InvalidParameter;
    cairo_surface_flush(S);
    std::uint32_t P;
    std::memcpy(&P,
                cairo_image_surface_get_data(S) +
                    static_cast<std::size_t>(Y) * cairo_image_surface_get_stride(S) + X * 4,
                4);
    // Stored premultiplied; answered straight.
    std::uint32_t A = P >> 24;
    // Undoes the premultiplication with rounding. A channel stored as 100 at alpha 128 gives
    // (25500 + 64) / 128 = 199, though it may have been 200 before loading, so translucent colours
    // can come back slightly changed. Alpha 0 gives 0 instead of dividing by zero, and the limit
    // of 255 keeps a channel from spilling into its neighbour.
    auto Un = [&](int Shift) {
        std::uint32_t C = (P >> Shift) & 0xFF;
        return A == 0 ? 0u : std::min<std::uint32_t>(255, (C * 255 + A / 2) / A);
    };
    *Color = (A << 24) | (Un(16) << 16) | (Un(8) << 8) | Un(0);
    return GpStatus::Ok;
}

GpStatus GdipDisposeImage(GpImage* Image) {
    if (!Image) return GpStatus::InvalidParameter;
    delete Image;
    return GpStatus::Ok;
}

GpStatus GdipCreateImageAttributes(GpImageAttributes** Attributes) {
    if (!Attributes) return GpStatus::InvalidParameter;
    *Attributes = nullptr;
    if (!GpStarted()) return GpStatus::GdiplusNotInitialized;
    *Attributes = new (std::nothrow) GpImageAttributes();
    return *Attributes ? GpStatus::Ok : GpStatus::OutOfMemory;
}

// The adjust type is ignored: one pair of keys serves the whole object. The keys are stored even
// when Enable is false, but drawing looks at KeyEnabled first.
GpStatus GdipSetImageAttributesColorKeys(GpImageAttributes* A, GpColorAdjustType, BOOL Enable, ARGB Low,
                                         ARGB High) {
    if (!A) return GpStatus::InvalidParameter;
    A->KeyEnabled = Enable != FALSE;
    A->KeyLow = Low;
    A->KeyHigh = High;
    return GpStatus::Ok;
}

GpStatus GdipDisposeImageAttributes(GpImageAttributes* A) {
    if (!A) return GpStatus::InvalidParameter;
    delete A;
    return GpStatus::Ok;
}

// Source and destination sizes are equal, so Paint uses its unscaled case.
GpStatus GdipDrawImageI(GpGraphics* G, GpImage* Image, Integer X, Integer Y) {
    if (!G || !Image) return GpStatus::InvalidParameter;
    double W = cairo_image_surface_get_width(Image->Surface),
           H = cairo_image_surface_get_height(Image->Surface);
    return Paint(G, Image->Surface, 0, 0, W, H, X, Y, W, H);
}

GpStatus GdipDrawImageRect(GpGraphics* G, GpImage* Image, REAL X, REAL Y, REAL Width, REAL Height) {
    if (!G || !Image) return GpStatus::InvalidParameter;
    double W = cairo_image_surface_get_width(Image->Surface),
           H = cairo_image_surface_get_height(Image->Surface);
    return Paint(G, Image->Surface, 0, 0, W, H, X, Y, Width, Height);
}

GpStatus GdipDrawImageRectRect(GpGraphics* G, GpImage* Image, REAL DstX, REAL DstY, REAL DstWidth,
                               REAL DstHeight, REAL SrcX, REAL SrcY, REAL SrcWidth, REAL SrcHeight,
                               GpUnit SrcUnit, const GpImageAttributes* Attributes, void*, void*) {
    if (!G || !Image) return GpStatus::InvalidParameter;
    if (SrcUnit != UnitPixel) return GpStatus::NotImplemented;
    // Without keys the image's own surface is painted and fractions in the source rectangle are
    // kept.
    if (!Attributes || !Attributes->KeyEnabled)
        return Paint(G, Image->Surface, SrcX, SrcY, SrcWidth, SrcHeight, DstX, DstY, DstWidth, DstHeight);
    // The keyed copy is made of whole pixels, so fractions are cut off: a source X of 2.7 becomes
    // 2, and a width of 0.5 becomes 0 and draws nothing.
    int SX = static_cast<int>(SrcX), SY = static_cast<int>(SrcY);
    int SW = static_cast<int>(SrcWidth), SH = static_cast<int>(SrcHeight);
    if (SW <= 0 || SH <= 0) return GpStatus::Ok;
    cairo_surface_t* Copy = Keyed(Image->Surface, SX, SY, SW, SH, *Attributes);
    GpStatus S = Paint(G, Copy, 0, 0, SW, SH, DstX, DstY, DstWidth, DstHeight);
    // Paint has closed its session by the time it returns, so the copy is no longer needed.
    cairo_surface_destroy(Copy);
    return S;
}
