// TIFF files through libtiff, read from memory. libtiff's messages are
// silenced: a file it cannot read is simply refused.
#include "platform/gdiplus/ImageDecoders.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <tiffio.h>
#include <utility>
#include <vector>

namespace {

struct TTiffMemory {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t Pos = 0;
};

tmsize_t TiffRead(thandle_t H, void* Buffer, tmsize_t Count) {
    auto* M = static_cast<TTiffMemory*>(H);
    if (Count <= 0 || M->Pos >= M->Size) return 0;
    const std::size_t N = std::min<std::size_t>(static_cast<std::size_t>(Count), M->Size - M->Pos);
    std::memcpy(Buffer, M->Data + M->Pos, N);
    M->Pos += N;
    return static_cast<tmsize_t>(N);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t TiffSeek(thandle_t H, toff_t Offset, int Whence) {
    auto* M = static_cast<TTiffMemory*>(H);
    const std::uint64_t Base = Whence == SEEK_CUR ? M->Pos : Whence == SEEK_END ? M->Size : 0;
    M->Pos = static_cast<std::size_t>(Base + Offset);
    return M->Pos;
}

int TiffClose(thandle_t) {
    return 0;
}

toff_t TiffSizeOf(thandle_t H) {
    return static_cast<TTiffMemory*>(H)->Size;
}

int TiffMap(thandle_t, void**, toff_t*) {
    return 0;
}

void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// The bytes of the file that the image's strips or tiles cover, each byte
// counted once: strips pointing at one row's bytes stand for that row only.
// None for a directory of more strips than any image of the allowed sizes
// has.
std::size_t CodedBytes(TIFF* Tif, std::size_t Size) {
    constexpr std::uint32_t MaxStriles = 1u << 20;
    const std::uint32_t Count = TIFFIsTiled(Tif) ? TIFFNumberOfTiles(Tif) : TIFFNumberOfStrips(Tif);
    if (Count > MaxStriles) return 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Ranges;
    Ranges.reserve(Count);
    for (std::uint32_t I = 0; I < Count; ++I) {
        const std::uint64_t At = TIFFGetStrileOffset(Tif, I), Bytes = TIFFGetStrileByteCount(Tif, I);
        if (At >= Size || Bytes == 0) continue;
        Ranges.emplace_back(At, At + std::min<std::uint64_t>(Bytes, Size - At));
    }
    std::sort(Ranges.begin(), Ranges.end());
    std::size_t Covered = 0;
    std::uint64_t End = 0;
    for (const auto& [From, To] : Ranges) {
        const std::uint64_t Start = std::max(From, End);
        if (To > Start) Covered += static_cast<std::size_t>(To - Start);
        End = std::max(End, To);
    }
    return Covered;
}

} // namespace

bool DecodeTiff(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out) {
    if (Size < 8 || !((Data[0] == 'I' && Data[1] == 'I' && Data[2] == 42 && Data[3] == 0) ||
                      (Data[0] == 'M' && Data[1] == 'M' && Data[2] == 0 && Data[3] == 42)))
        return false;
    TTiffMemory Memory{Data, Size};
    TIFFOpenOptions* Options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(Options, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(Options, TiffQuiet, nullptr);
    TIFF* Tif = TIFFClientOpenExt("image", "rm", &Memory, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                  TiffSizeOf, TiffMap, TiffUnmap, Options);
    TIFFOpenOptionsFree(Options);
    if (!Tif) return false;
    std::uint32_t W = 0, H = 0;
    TIFFGetField(Tif, TIFFTAG_IMAGEWIDTH, &W);
    TIFFGetField(Tif, TIFFTAG_IMAGELENGTH, &H);
    bool Ok = ImageSizeAllowed(W, H) && ImageSizeHeld(W, H, CodedBytes(Tif, Size));
    std::vector<std::uint32_t> Raster;
    if (Ok) {
        Raster.resize(static_cast<std::size_t>(W) * H);
        Ok = TIFFReadRGBAImageOriented(Tif, W, H, Raster.data(), ORIENTATION_TOPLEFT, 0) != 0;
    }
    TIFFClose(Tif);
    if (!Ok) return false;
    Out.Width = static_cast<int>(W);
    Out.Height = static_cast<int>(H);
    // Converted in place: the image is held once.
    Out.Pixels = std::move(Raster);
    for (std::uint32_t& P : Out.Pixels) {
        std::uint32_t R = TIFFGetR(P), G = TIFFGetG(P), B = TIFFGetB(P);
        const std::uint32_t A = TIFFGetA(P);
        // The reader hands alpha premultiplied; the pixels here keep it straight.
        if (A != 0 && A != 255) {
            R = std::min<std::uint32_t>(255, (R * 255 + A / 2) / A);
            G = std::min<std::uint32_t>(255, (G * 255 + A / 2) / A);
            B = std::min<std::uint32_t>(255, (B * 255 + A / 2) / A);
        }
        P = (A << 24) | (R << 16) | (G << 8) | B;
    }
    return true;
}
