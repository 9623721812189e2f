#include "platform/vcl/Jpeg.h"

#include "platform/vcl/Metafile.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/win/Gdi.h"

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

Integer JPEGDefaultQuality = 90;

// The codec reports errors through a callback that must not return. The
// calls into it are wrapped in plain functions that set a jump point and
// hold no object with a destructor; the wrappers report the message code
// and the caller raises the exception.
namespace {
struct TErrorMgr {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
};

void ErrorExit(j_common_ptr Info) {
    auto* Err = reinterpret_cast<TErrorMgr*>(Info->err);
    std::longjmp(Err->Jump, 1);
}

void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}

// Source manager over the bytes held by the image. When the data runs out
// the codec gets an end-of-image marker (and warns), as a file reader would.
struct TSource {
    jpeg_source_mgr Pub;
    const Byte* Data;
    std::size_t Size;
};
const JOCTET EndMarker[2] = {0xFF, JPEG_EOI};
void InitSource(j_decompress_ptr) {}
boolean FillInputBuffer(j_decompress_ptr Info) {
    WARNMS(Info, JWRN_JPEG_EOF);
    Info->src->next_input_byte = EndMarker;
    Info->src->bytes_in_buffer = 2;
    return TRUE;
}
void SkipInputData(j_decompress_ptr Info, long Count) {
    if (Count <= 0) return;
    while (Count > static_cast<long>(Info->src->bytes_in_buffer)) {
        Count -= static_cast<long>(Info->src->bytes_in_buffer);
        FillInputBuffer(Info);
    }
    Info->src->next_input_byte += Count;
    Info->src->bytes_in_buffer -= static_cast<std::size_t>(Count);
}
void TermSource(j_decompress_ptr) {}

void SetSource(j_decompress_ptr Info, TSource& Src, const Byte* Data, std::size_t Size) {
    Src.Pub.init_source = InitSource;
    Src.Pub.fill_input_buffer = FillInputBuffer;
    Src.Pub.skip_input_data = SkipInputData;
    Src.Pub.resync_to_restart = jpeg_resync_to_restart;
    Src.Pub.term_source = TermSource;
    Src.Pub.next_input_byte = Data;
    Src.Pub.bytes_in_buffer = Size;
    Src.Data = Data;
    Src.Size = Size;
    Info->src = &Src.Pub;
}

// Destination manager collecting the encoded bytes in a buffer that grows
// in blocks; the owner copies them out.
struct TDest {
    jpeg_destination_mgr Pub;
    Byte* Buffer;
    std::size_t Capacity;
    std::size_t Used;
};
constexpr std::size_t DestBlock = 65536;
void InitDestination(j_compress_ptr Info) {
    auto* D = reinterpret_cast<TDest*>(Info->dest);
    D->Pub.next_output_byte = D->Buffer;
    D->Pub.free_in_buffer = D->Capacity;
}
boolean EmptyOutputBuffer(j_compress_ptr Info) {
    auto* D = reinterpret_cast<TDest*>(Info->dest);
    std::size_t NewCapacity = D->Capacity + DestBlock;
    auto* NewBuffer = static_cast<Byte*>(std::realloc(D->Buffer, NewCapacity));
    if (!NewBuffer) ERREXIT1(Info, JERR_OUT_OF_MEMORY, 0);
    D->Buffer = NewBuffer;
    D->Pub.next_output_byte = D->Buffer + D->Capacity;
    D->Pub.free_in_buffer = DestBlock;
    D->Capacity = NewCapacity;
    return TRUE;
}
void TermDestination(j_compress_ptr Info) {
    auto* D = reinterpret_cast<TDest*>(Info->dest);
    D->Used = D->Capacity - D->Pub.free_in_buffer;
}

struct THeader {
    int Width, Height, Components;
    bool Progressive;
};

// 0 on success, else the codec's message code.
int ReadHeaderC(const Byte* Data, std::size_t Size, THeader* Out) {
    jpeg_decompress_struct Info;
    TErrorMgr Err;
    TSource Src;
    Info.err = jpeg_std_error(&Err.Pub);
    Err.Pub.error_exit = ErrorExit;
    Err.Pub.emit_message = EmitMessage;
    Err.Pub.output_message = OutputMessage;
    if (setjmp(Err.Jump)) {
        int Code = Err.Pub.msg_code;
        jpeg_destroy_decompress(&Info);
        return Code ? Code : -1;
    }
    jpeg_create_decompress(&Info);
    SetSource(&Info, Src, Data, Size);
    jpeg_read_header(&Info, TRUE);
    Out->Width = static_cast<int>(Info.image_width);
    Out->Height = static_cast<int>(Info.image_height);
    Out->Components = Info.num_components;
    Out->Progressive = jpeg_has_multiple_scans(&Info);
    jpeg_destroy_decompress(&Info);
    return 0;
}

// Bounds on untrusted data: the pixel count the bitmap reader also allows,
// checked against the header before any scan is read, and a scan count
// above what real files hold, since every scan costs a pass over the whole
// image. Encoders' progressive scripts write 10 scans for a colour picture
// and at most 6 a component otherwise (60 for the codec's 10 components);
// a file with more is made, not photographed, and is refused before its
// first scan is decoded.
constexpr unsigned long long MaxJPEGPixels = 0x4000000ull;
constexpr int MaxJPEGScans = 64;

struct TStreamCensus {
    std::size_t Coded = 0; // bytes of entropy-coded data
    int Scans = 0;         // scan headers
};

// The bytes of entropy-coded data in a JPEG stream, those that follow each
// scan header up to the next marker other than a restart, and the scan
// headers. Marker segments (comments, application data, tables) and bytes
// between segments do not count: they cost the decoder nothing and can be
// had for free.
TStreamCensus Census(const Byte* D, std::size_t N) {
    TStreamCensus Result;
    std::size_t I = 0, Coded = 0;
    while (I + 1 < N) {
        if (D[I] != 0xFF || D[I + 1] == 0xFF) { // bytes between segments, fill bytes
            ++I;
            continue;
        }
        const Byte Marker = D[I + 1];
        I += 2;
        if (Marker == JPEG_EOI) break;
        // SOI, TEM, a stray restart or stuffed zero: no length follows.
        if (Marker == 0xD8 || Marker == 0x01 || Marker == 0x00 || (Marker >= 0xD0 && Marker <= 0xD7))
            continue;
        if (I + 2 > N) break;
        const std::size_t Length = (std::size_t(D[I]) << 8) | D[I + 1];
        if (Length < 2) break;
        I += Length;
        if (Marker != 0xDA) continue;
        ++Result.Scans;
        while (I < N) {
            if (D[I] == 0xFF && I + 1 < N) {
                const Byte Next = D[I + 1];
                if (Next != 0x00 && !(Next >= 0xD0 && Next <= 0xD7)) break;
                I += 2;
                Coded += 2;
                continue;
            }
            ++I;
            ++Coded;
        }
    }
    Result.Coded = Coded;
    return Result;
}

// A few hundred bytes may stand for a large blank image, but not for any
// size at all: above 4M pixels a header must come with a byte of coded
// image data for every 1024 pixels it claims (as the bitmap reader asks of
// run-length data), or a half-kilobyte file, or one padded out with a
// comment, would cost a gigabyte and seconds to decode.
constexpr unsigned long long ProportionFreePixels = 0x400000ull;
bool OutOfProportion(unsigned long long Width, unsigned long long Height, std::size_t Coded) {
    const unsigned long long Pixels = Width * Height;
    return Pixels > ProportionFreePixels && Pixels / 1024 > Coded;
}

std::atomic<UInt64> Scans{0};

// The codec's progress monitor, called as it reads: counts the scans it
// began and stops a file whose scans the census missed.
struct TProgress {
    jpeg_progress_mgr Pub;
    int LastScan;
};

void CountScans(j_common_ptr Info) {
    if (!Info->is_decompressor) return;
    auto* Progress = reinterpret_cast<TProgress*>(Info->progress);
    const int Scan = reinterpret_cast<j_decompress_ptr>(Info)->input_scan_number;
    if (Scan > Progress->LastScan) {
        Scans += UInt64(Scan - Progress->LastScan);
        Progress->LastScan = Scan;
    }
    if (Scan > MaxJPEGScans) ERREXIT(Info, JERR_BAD_PROGRESSION);
}

struct TDecodeParams {
    int ScaleDenom;
    bool Grayscale;
    bool Quantize;
    bool Fast;
    bool Smoothing;
};

// Output: Width x Height pixels 0x00RRGGBB, row after row, into what
// Allocate(Context, Width, Height) gives (null: no memory), and the palette
// when quantised. The decoder writes each row once, where it stays.
struct TDecoded {
    std::uint32_t* (*Allocate)(void* Context, int Width, int Height) = nullptr;
    void* Context = nullptr;
    int Width = 0, Height = 0;
    int PaletteSize = 0;
    std::uint32_t Palette[256];
};

int DecodeC(const Byte* Data, std::size_t Size, const TDecodeParams* P, TDecoded* Out) {
    jpeg_decompress_struct Info;
    TErrorMgr Err;
    TSource Src;
    TProgress Progress;
    JSAMPARRAY Row = nullptr;
    Info.err = jpeg_std_error(&Err.Pub);
    Err.Pub.error_exit = ErrorExit;
    Err.Pub.emit_message = EmitMessage;
    Err.Pub.output_message = OutputMessage;
    if (setjmp(Err.Jump)) {
        int Code = Err.Pub.msg_code;
        jpeg_destroy_decompress(&Info);
        return Code ? Code : -1;
    }
    jpeg_create_decompress(&Info);
    SetSource(&Info, Src, Data, Size);
    jpeg_read_header(&Info, TRUE);
    const TStreamCensus Counted = Census(Data, Size);
    if (static_cast<unsigned long long>(Info.image_width) * Info.image_height > MaxJPEGPixels ||
        OutOfProportion(Info.image_width, Info.image_height, Counted.Coded))
        ERREXIT(&Info, JERR_IMAGE_TOO_BIG);
    if (Counted.Scans > MaxJPEGScans) ERREXIT(&Info, JERR_BAD_PROGRESSION);
    std::memset(&Progress, 0, sizeof Progress);
    Progress.Pub.progress_monitor = CountScans;
    Info.progress = &Progress.Pub;
    Info.scale_num = 1;
    Info.scale_denom = static_cast<unsigned>(P->ScaleDenom);
    if (P->Grayscale)
        Info.out_color_space = JCS_GRAYSCALE;
    else if (Info.jpeg_color_space != JCS_GRAYSCALE)
        Info.out_color_space = JCS_RGB;
    if (P->Quantize && Info.out_color_space != JCS_GRAYSCALE) {
        Info.quantize_colors = TRUE;
        Info.desired_number_of_colors = 236;
        Info.two_pass_quantize = P->Fast ? FALSE : TRUE;
        Info.dither_mode = P->Fast ? JDITHER_ORDERED : JDITHER_FS;
    }
    Info.dct_method = P->Fast ? JDCT_IFAST : JDCT_ISLOW;
    Info.do_fancy_upsampling = P->Smoothing ? TRUE : FALSE;
    jpeg_start_decompress(&Info);
    Out->Width = static_cast<int>(Info.output_width);
    Out->Height = static_cast<int>(Info.output_height);
    if (static_cast<unsigned long long>(Out->Width) * Out->Height > MaxJPEGPixels)
        ERREXIT(&Info, JERR_IMAGE_TOO_BIG);
    std::uint32_t* Pixels = Out->Allocate(Out->Context, Out->Width, Out->Height);
    if (!Pixels) ERREXIT1(&Info, JERR_OUT_OF_MEMORY, 0);
    Row = (*Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&Info), JPOOL_IMAGE,
                                    Info.output_width * Info.output_components, 1);
    while (Info.output_scanline < Info.output_height) {
        int Y = static_cast<int>(Info.output_scanline);
        jpeg_read_scanlines(&Info, Row, 1);
        std::uint32_t* Dst = Pixels + static_cast<std::size_t>(Y) * Out->Width;
        const JSAMPLE* S = Row[0];
        for (int X = 0; X < Out->Width; ++X) {
            if (Info.quantize_colors) {
                int I = S[X];
                Dst[X] = (std::uint32_t(Info.colormap[0][I]) << 16) |
                         (std::uint32_t(Info.colormap[1][I]) << 8) | Info.colormap[2][I];
            } else if (Info.output_components == 1)
                Dst[X] = (std::uint32_t(S[X]) << 16) | (std::uint32_t(S[X]) << 8) | S[X];
            else
                Dst[X] = (std::uint32_t(S[3 * X]) << 16) | (std::uint32_t(S[3 * X + 1]) << 8) | S[3 * X + 2];
        }
    }
    if (Info.quantize_colors) {
        Out->PaletteSize = Info.actual_number_of_colors;
        for (int I = 0; I < Out->PaletteSize && I < 256; ++I)
            Out->Palette[I] = (std::uint32_t(Info.colormap[0][I]) << 16) |
                              (std::uint32_t(Info.colormap[1][I]) << 8) | Info.colormap[2][I];
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    return 0;
}

struct TEncodeParams {
    int Width, Height;
    const std::uint32_t* Pixels; // top-down 0x00RRGGBB
    int Quality;
    bool Grayscale;
    bool Progressive;
    bool Fast;
};

int EncodeC(const TEncodeParams* P, Byte** OutData, std::size_t* OutSize) {
    jpeg_compress_struct Info;
    TErrorMgr Err;
    TDest Dest;
    Dest.Buffer = nullptr;
    Dest.Capacity = 0;
    Dest.Used = 0;
    JSAMPARRAY Row = nullptr;
    Info.err = jpeg_std_error(&Err.Pub);
    Err.Pub.error_exit = ErrorExit;
    Err.Pub.emit_message = EmitMessage;
    Err.Pub.output_message = OutputMessage;
    if (setjmp(Err.Jump)) {
        int Code = Err.Pub.msg_code;
        jpeg_destroy_compress(&Info);
        std::free(Dest.Buffer);
        return Code ? Code : -1;
    }
    jpeg_create_compress(&Info);
    Dest.Buffer = static_cast<Byte*>(std::malloc(DestBlock));
    if (!Dest.Buffer) ERREXIT1(&Info, JERR_OUT_OF_MEMORY, 0);
    Dest.Capacity = DestBlock;
    Dest.Pub.init_destination = InitDestination;
    Dest.Pub.empty_output_buffer = EmptyOutputBuffer;
    Dest.Pub.term_destination = TermDestination;
    Info.dest = &Dest.Pub;
    Info.image_width = static_cast<JDIMENSION>(P->Width);
    Info.image_height = static_cast<JDIMENSION>(P->Height);
    Info.input_components = P->Grayscale ? 1 : 3;
    Info.in_color_space = P->Grayscale ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, P->Quality, TRUE);
    Info.dct_method = P->Fast ? JDCT_IFAST : JDCT_ISLOW;
    if (P->Progressive) jpeg_simple_progression(&Info);
    jpeg_start_compress(&Info, TRUE);
    Row = (*Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&Info), JPOOL_IMAGE,
                                    Info.image_width * Info.input_components, 1);
    while (Info.next_scanline < Info.image_height) {
        const std::uint32_t* Src = P->Pixels + static_cast<std::size_t>(Info.next_scanline) * P->Width;
        JSAMPLE* D = Row[0];
        for (int X = 0; X < P->Width; ++X) {
            unsigned R = (Src[X] >> 16) & 0xFF, G = (Src[X] >> 8) & 0xFF, B = Src[X] & 0xFF;
            if (P->Grayscale)
                D[X] = static_cast<JSAMPLE>((R * 299 + G * 587 + B * 114 + 500) / 1000);
            else {
                D[3 * X] = static_cast<JSAMPLE>(R);
                D[3 * X + 1] = static_cast<JSAMPLE>(G);
                D[3 * X + 2] = static_cast<JSAMPLE>(B);
            }
        }
        jpeg_write_scanlines(&Info, Row, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    *OutData = Dest.Buffer;
    *OutSize = Dest.Used;
    return 0;
}

[[noreturn]] void RaiseJpeg(int Code) {
    throw EJPEG("JPEG error #%d", {Code});
}

std::atomic<UInt64> PixelsHeld{0}, PixelsPeak{0}, Decodes{0};
std::atomic<UInt64> DecodesAt[4] = {0, 0, 0, 0};
std::atomic<UInt64> BytesTaken{0};

// What drawing keeps, across the images of the process: the images that
// keep pictures, most recently drawn first, and their pixels. A page of
// thousands of large pictures would otherwise keep each one's decode.
TJPEGImage* KeptFirst = nullptr;
TJPEGImage* KeptLast = nullptr;
UInt64 KeptTotal = 0;
UInt64 KeptBudget = MaxJPEGPixels;
// What drawing keeps: all it decodes (within the budget) or nothing
// (TJPEGKeepNothing).
enum TKeepMode { kmAll, kmNothing };
int KeepMode = kmAll;

void CountDecoded(UInt64 Pixels) {
    const UInt64 Now = PixelsHeld += Pixels;
    UInt64 Peak = PixelsPeak.load();
    while (Now > Peak && !PixelsPeak.compare_exchange_weak(Peak, Now)) {
    }
}

// The bitmap a decode writes into, counted as held from when it is made;
// what making it raised, to be raised again once the codec is left.
struct TDecodeTarget {
    std::unique_ptr<TBitmap> Bitmap;
    UInt64 Counted = 0;
    std::exception_ptr Error;
};

std::uint32_t* AllocateTarget(void* Context, int Width, int Height) {
    auto* T = static_cast<TDecodeTarget*>(Context);
    try {
        // Every pixel is written by the decoder: none is set first.
        T->Bitmap = std::make_unique<TBitmap>();
        std::uint32_t* Rows = T->Bitmap->NewUnsetImage(Width, Height);
        T->Counted = UInt64(Width) * UInt64(Height);
        CountDecoded(T->Counted);
        return Rows;
    } catch (...) {
        T->Error = std::current_exception();
        return nullptr;
    }
}
} // namespace

UInt64 TJPEGImage::DecodedPixelsHeld() {
    return PixelsHeld.load();
}

UInt64 TJPEGImage::DecodedPixelsPeak() {
    return PixelsPeak.load();
}

void TJPEGImage::ResetDecodedPixelsPeak() {
    PixelsPeak.store(PixelsHeld.load());
}

UInt64 TJPEGImage::DecodeCount() {
    return Decodes.load();
}

UInt64 TJPEGImage::DataBytesTaken() {
    return BytesTaken.load();
}

const std::vector<Byte>& TJPEGImage::TData::Bytes() const {
    static const std::vector<Byte> None;
    return FBytes ? *FBytes : None;
}

void TJPEGImage::TData::Take(std::vector<Byte>&& Bytes) {
    BytesTaken += Bytes.size();
    FBytes = std::make_shared<const std::vector<Byte>>(std::move(Bytes));
}

UInt64 TJPEGImage::DecodeCountAt(TJPEGScale Scale) {
    return DecodesAt[int(Scale) & 3].load();
}

UInt64 TJPEGImage::ScansRead() {
    return Scans.load();
}

UInt64 TJPEGImage::KeptPixels() {
    return KeptTotal;
}

UInt64 TJPEGImage::KeptPixelsBudget() {
    return KeptBudget;
}

void TJPEGImage::SetKeptPixelsBudget(UInt64 Pixels) {
    KeptBudget = Pixels;
    MakeRoom(0, nullptr);
}

TJPEGKeepNothing::TJPEGKeepNothing() : FSaved(KeepMode) {
    KeepMode = kmNothing;
}

TJPEGKeepNothing::~TJPEGKeepNothing() {
    KeepMode = FSaved;
}


bool TJPEGImage::GetOpaque() const {
    if (GetEmpty() || FDrawError) return false;
    return !FBitmap || !FBitmap->GetTransparent();
}

void TJPEGImage::MakeRoom(UInt64 Pixels, const TJPEGImage* Except) {
    // Decodes at other scales than the last drawn serve only a step back.
    for (TJPEGImage* V = KeptLast; V && KeptTotal + Pixels > KeptBudget;) {
        TJPEGImage* Previous = V->FKeptPrev;
        V->FreeOtherScales();
        V = Previous;
    }
    // A copy at the drawn size repaints without its decode: decodes go first.
    for (TJPEGImage* V = KeptLast; V && KeptTotal + Pixels > KeptBudget;) {
        TJPEGImage* Previous = V->FKeptPrev;
        if (V != Except && V->FDrawnPixels && V->FSized) V->FreeDecodeKept();
        V = Previous;
    }
    for (TJPEGImage* V = KeptLast; V && KeptTotal + Pixels > KeptBudget;) {
        TJPEGImage* Previous = V->FKeptPrev;
        if (V != Except) V->FreeDrawn();
        V = Previous;
    }
}

void TJPEGImage::Unlink() {
    if (!FKeptPrev && KeptFirst != this) return;
    (FKeptPrev ? FKeptPrev->FKeptNext : KeptFirst) = FKeptNext;
    (FKeptNext ? FKeptNext->FKeptPrev : KeptLast) = FKeptPrev;
    FKeptPrev = FKeptNext = nullptr;
}

void TJPEGImage::Touch() {
    // A repaint costs a few pointer moves.
    if (KeptFirst == this || (!FKeptPrev && !FKeptNext)) return;
    Unlink();
    FKeptNext = KeptFirst;
    (KeptFirst ? KeptFirst->FKeptPrev : KeptLast) = this;
    KeptFirst = this;
}

void TJPEGImage::Recount() {
    const UInt64 Now = FDrawnPixels + (FSized ? UInt64(FSized->GetWidth()) * UInt64(FSized->GetHeight()) : 0);
    KeptTotal = KeptTotal - FKeptPixels + Now;
    const bool Linked = FKeptPrev || KeptFirst == this;
    FKeptPixels = Now;
    if (Now == 0) {
        Unlink();
    } else if (!Linked) {
        FKeptNext = KeptFirst;
        (KeptFirst ? KeptFirst->FKeptPrev : KeptLast) = this;
        KeptFirst = this;
    }
}

TJPEGImage::~TJPEGImage() {
    FreeBitmap();
}

void TJPEGImage::FreeBitmap() {
    delete FBitmap;
    FBitmap = nullptr;
    PixelsHeld -= FBitmapPixels;
    FBitmapPixels = 0;
    FreeDrawn();
}

void TJPEGImage::FreeDrawn() {
    FDrawError = 0;
    FSized.reset();
    FreeDecodeKept();
}

namespace {
UInt64 PixelsOf(const TBitmap& B) {
    return UInt64(B.GetWidth()) * UInt64(B.GetHeight());
}
} // namespace

void TJPEGImage::FreeDecodeKept() {
    for (auto& D : FDecodes)
        D.reset();
    PixelsHeld -= FDrawnPixels;
    FDrawnPixels = 0;
    FDrawnDenom = 0;
    Recount();
}

void TJPEGImage::FreeOtherScales() {
    bool Freed = false;
    for (int I = 0; I < 4; ++I)
        if (FDecodes[I] && (1 << I) != FDrawnDenom) {
            const UInt64 Pixels = PixelsOf(*FDecodes[I]);
            FDecodes[I].reset();
            PixelsHeld -= Pixels;
            FDrawnPixels -= Pixels;
            Freed = true;
        }
    if (!Freed) return;
    if (FDrawnPixels == 0) FDrawnDenom = 0;
    Recount();
}

void TJPEGImage::DecodeKept(int Denom, UInt64 Extra) {
    if (KeptDecode(Denom)) {
        FDrawnDenom = Denom;
        return;
    }
    // Room is made before decoding, so that what is kept never passes the
    // budget by more than this image's own pictures.
    FDrawnDenom = Denom;
    const UInt64 Decoded = UInt64((FWidth + Denom - 1) / Denom) * UInt64((FHeight + Denom - 1) / Denom);
    MakeRoom(Decoded + Extra, this);
    std::unique_ptr<TBitmap> D = Decode(Denom, &FDrawError);
    FDrawnPixels += PixelsOf(*D);
    FDecodes[ScaleIndex(Denom)] = std::move(D);
    Recount();
}

void TJPEGImage::DataChanged() {
    FreeBitmap();
    Changed(this);
}

Integer TJPEGImage::GetWidth() const {
    if (FBitmap) return FBitmap->GetWidth();
    return FWidth / (1 << FScale) + (FWidth % (1 << FScale) ? 1 : 0);
}

Integer TJPEGImage::GetHeight() const {
    if (FBitmap) return FBitmap->GetHeight();
    return FHeight / (1 << FScale) + (FHeight % (1 << FScale) ? 1 : 0);
}

void TJPEGImage::SetWidth(Integer) {
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}
void TJPEGImage::SetHeight(Integer) {
    throw EInvalidGraphicOperation("Cannot change the size of a JPEG image");
}

void TJPEGImage::ReadHeader() {
    THeader H{};
    if (int Code = ReadHeaderC(FData.Data(), FData.Size(), &H)) {
        FData.Clear();
        FWidth = FHeight = 0;
        RaiseJpeg(Code);
    }
    FWidth = H.Width;
    FHeight = H.Height;
    FProgressive = H.Progressive;
    FGrayscaleData = H.Components == 1;
}

void TJPEGImage::LoadFromStream(TStream* Stream) {
    Int64 Size = Stream->GetSize() - Stream->GetPosition();
    if (Size < 0 || Size > 0x10000000) RaiseJpeg(JERR_INPUT_EMPTY);
    FreeBitmap();
    std::vector<Byte> Bytes;
    auto* Memory = dynamic_cast<TCustomMemoryStream*>(Stream);
    if (Memory && Memory->GetPosition() >= 0) {
        // Taken where they lie, without a buffer between.
        const Byte* At = static_cast<const Byte*>(Memory->GetMemory()) + Memory->GetPosition();
        Bytes.assign(At, At + Size);
        Memory->Seek(Size, soCurrent);
    } else {
        Bytes.resize(static_cast<std::size_t>(Size));
        Bytes.resize(static_cast<std::size_t>(Stream->Read(Bytes.data(), static_cast<LongInt>(Size))));
    }
    FData.Take(std::move(Bytes));
    ReadHeader();
    Changed(this);
}

void TJPEGImage::SaveToStream(TStream* Stream) {
    JPEGNeeded();
    if (!FData.Empty()) Stream->WriteBuffer(FData.Data(), static_cast<LongInt>(FData.Size()));
}

void TJPEGImage::JPEGNeeded() {
    if (!FData.Empty() || !FBitmap || FBitmap->GetEmpty()) return;
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(FBitmap->GetWidth()) * FBitmap->GetHeight());
    for (int Y = 0; Y < FBitmap->GetHeight(); ++Y) {
        auto* Row = static_cast<const std::uint32_t*>(FBitmap->GetScanLine(Y));
        std::memcpy(&Pixels[static_cast<std::size_t>(Y) * FBitmap->GetWidth()], Row,
                    sizeof(std::uint32_t) * FBitmap->GetWidth());
    }
    TEncodeParams P{FBitmap->GetWidth(),  FBitmap->GetHeight(),       Pixels.data(), FQuality, FGrayscale,
                    FProgressiveEncoding, FPerformance == jpBestSpeed};
    Byte* Out = nullptr;
    std::size_t OutSize = 0;
    if (int Code = EncodeC(&P, &Out, &OutSize)) RaiseJpeg(Code);
    {
        ScopeGuard FreeOut([&] { std::free(Out); });
        FData.Take(std::vector<Byte>(Out, Out + OutSize));
    }
    FWidth = FBitmap->GetWidth();
    FHeight = FBitmap->GetHeight();
    FProgressive = FProgressiveEncoding;
    FGrayscaleData = FGrayscale;
}

std::unique_ptr<TBitmap> TJPEGImage::Decode(int ScaleDenom, int* Failed) const {
    TDecodeParams P{ScaleDenom, FGrayscale, FPixelFormat == jf8Bit, FPerformance == jpBestSpeed, FSmoothing};
    TDecoded D;
    TDecodeTarget Target;
    D.Allocate = AllocateTarget;
    D.Context = &Target;
    ++Decodes;
    ++DecodesAt[ScaleIndex(ScaleDenom)];
    ScopeGuard Uncount([&] { PixelsHeld -= Target.Counted; });
    if (int Code = DecodeC(FData.Data(), FData.Size(), &P, &D)) {
        // No memory for the picture is no fault of the data.
        if (Target.Error) std::rethrow_exception(Target.Error);
        if (Failed) *Failed = Code;
        RaiseJpeg(Code);
    }
    Target.Bitmap->SetPixelFormat(FPixelFormat == jf8Bit || FGrayscale || FGrayscaleData ? pf8bit : pf24bit);
    Target.Counted = 0; // counted until the caller frees it
    return std::move(Target.Bitmap);
}

void TJPEGImage::DIBNeeded() {
    if (FBitmap || FData.Empty()) return;
    std::unique_ptr<TBitmap> B = Decode(1 << FScale);
    FBitmapPixels = UInt64(B->GetWidth()) * UInt64(B->GetHeight());
    FBitmap = B.release();
    FreeDrawn(); // drawing takes the whole picture from now on
}

TBitmap* TJPEGImage::GetBitmap() {
    DIBNeeded();
    if (!FBitmap) FBitmap = new TBitmap;
    return FBitmap;
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    if (FBitmap || FData.Empty()) {
        ACanvas->StretchDraw(Rect, GetBitmap());
        return;
    }
    // The codec scales by 1/2, 1/4 and 1/8 as it decodes: the smallest of
    // these that still covers the rectangle is decoded and kept, so a page
    // of large pictures holds small ones, and a repaint or scroll at a size
    // that needs the same scale draws what is kept without decoding.
    const Integer DrawnWidth = std::abs(Rect.Right - Rect.Left),
                  DrawnHeight = std::abs(Rect.Bottom - Rect.Top);
    int Denom = 1 << FScale;
    for (int D = 8; D > Denom; D /= 2)
        if ((FWidth + D - 1) / D >= DrawnWidth && (FHeight + D - 1) / D >= DrawnHeight) {
            Denom = D;
            break;
        }
    // Data the codec refused is refused again at once, not decoded on
    // every repaint, until the data or a decoding option changes.
    if (FDrawError) RaiseJpeg(FDrawError);
    // On a screen or a bitmap the picture stretched to the rectangle is kept
    // too, so a repaint at the same size only copies it, even after its
    // decode was dropped; a metafile records and a printer takes the decoded
    // picture itself, whatever it is later played or printed at.
    HDC DC = ACanvas->GetHandle();
    const UInt64 SizedPixels = UInt64(DrawnWidth) * UInt64(DrawnHeight);
    const bool Screen = Rect.Right > Rect.Left && Rect.Bottom > Rect.Top &&
                        !dynamic_cast<TMetafileCanvas*>(ACanvas) &&
                        GetDeviceCaps(DC, TECHNOLOGY) == DT_RASDISPLAY && GetDeviceCaps(DC, BITSPIXEL) >= 24;
    const int Mode = Screen ? GetStretchBltMode(DC) : 0;
    const bool SizedFits = FSized && FSized->GetWidth() == DrawnWidth && FSized->GetHeight() == DrawnHeight &&
                           FSizedMode == Mode;
    // Drawing that is kept elsewhere takes what this image keeps already, or
    // a decode of its own that goes at once.
    if (KeepMode == kmNothing) {
        if (TBitmap* Kept = Screen && SizedFits ? FSized.get() : KeptDecode(Denom))
            ACanvas->StretchDraw(Rect, Kept);
        else {
            std::unique_ptr<TBitmap> Once = Decode(Denom, &FDrawError);
            const UInt64 OncePixels = PixelsOf(*Once);
            ScopeGuard Uncount([&] { PixelsHeld -= OncePixels; });
            ACanvas->StretchDraw(Rect, Once.get());
        }
        return;
    }
    // A copy larger than a bitmap may be cannot be made: such a picture is
    // stretched from its decode, the canvas taking only what it shows.
    if (Screen && SizedPixels <= MaxJPEGPixels) {
        if (!SizedFits) {
            FSized.reset();
            Recount();
            DecodeKept(Denom, SizedPixels);
            MakeRoom(SizedPixels, this);
            auto Sized = std::make_unique<TBitmap>(DrawnWidth, DrawnHeight);
            SetStretchBltMode(Sized->GetCanvas()->GetHandle(), Mode);
            Sized->GetCanvas()->StretchDraw(TRect{0, 0, DrawnWidth, DrawnHeight}, KeptDecode(Denom));
            FSized = std::move(Sized);
            FSizedMode = Mode;
            Recount();
            MakeRoom(0, this);
            // Alone beyond the budget, the copy is all a repaint needs.
            if (KeptTotal > KeptBudget) FreeDecodeKept();
        }
        Touch();
        ACanvas->StretchDraw(Rect, FSized.get());
        return;
    }
    DecodeKept(Denom, 0);
    Touch();
    MakeRoom(0, this);
    ACanvas->StretchDraw(Rect, KeptDecode(Denom));
}

void TJPEGImage::Assign(TPersistent* Source) {
    if (auto* J = dynamic_cast<TJPEGImage*>(Source)) {
        if (J == this) return;
        FreeBitmap();
        FData = J->FData;
        FWidth = J->FWidth;
        FHeight = J->FHeight;
        FProgressive = J->FProgressive;
        FGrayscaleData = J->FGrayscaleData;
        FQuality = J->FQuality;
        FGrayscale = J->FGrayscale;
        FScale = J->FScale;
        FPixelFormat = J->FPixelFormat;
        FPerformance = J->FPerformance;
        FProgressiveEncoding = J->FProgressiveEncoding;
        FSmoothing = J->FSmoothing;
        if (J->FBitmap) {
            FBitmap = new TBitmap;
            FBitmap->Assign(J->FBitmap);
        }
        Changed(this);
        return;
    }
    if (auto* B = dynamic_cast<TBitmap*>(Source)) {
        FData.Clear();
        FreeBitmap();
        FBitmap = new TBitmap;
        FBitmap->Assign(B);
        FWidth = B->GetWidth();
        FHeight = B->GetHeight();
        FScale = jsFullSize;
        Changed(this);
        return;
    }
    inherited::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest) {
    if (auto* B = dynamic_cast<TBitmap*>(Dest)) {
        B->Assign(GetBitmap());
        return;
    }
    inherited::AssignTo(Dest);
}

void TJPEGImage::SetCompressionQuality(Integer Value) {
    if (Value < 1) Value = 1;
    if (Value > 100) Value = 100;
    if (Value == FQuality) return;
    FQuality = Value;
    // Encoded data of our own making follows the new setting.
    if (FBitmap && !FData.Empty()) FData.Clear();
}

// Options that shape decoding: a change drops the decoded picture so the next use decodes afresh.
template <typename T> void TJPEGImage::SetDecodeOption(T& Field, T Value) {
    if (Value == Field) return;
    Field = Value;
    if (!FData.Empty()) DataChanged();
}

void TJPEGImage::SetGrayscale(bool Value) {
    SetDecodeOption(FGrayscale, Value);
}

void TJPEGImage::SetScale(TJPEGScale Value) {
    SetDecodeOption(FScale, Value);
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
    SetDecodeOption(FPixelFormat, Value);
}

void TJPEGImage::SetPerformance(TJPEGPerformance Value) {
    SetDecodeOption(FPerformance, Value);
}

void TJPEGImage::SetProgressiveEncoding(bool Value) {
    if (Value == FProgressiveEncoding) return;
    FProgressiveEncoding = Value;
    if (FBitmap && !FData.Empty()) FData.Clear();
}
