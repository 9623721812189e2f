// Pictures a user may pick or a table may hold that cannot be drawn, for
// the tests of every control that shows one: a JPEG whose header claims
// 10,000 x 10,000 pixels (refused before any pixel is decoded), one whose
// header claims 5,000 x 5,000 over a few bytes (read, then refused by the
// decoder: damaged), a cut one, bytes that are no picture; and a sound
// small JPEG to keep. Each is the bytes of a file, as a field holds them.
#pragma once

#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace picture_samples {

// A JPEG of Width x Height in two colours.
inline AnsiString SmallJpeg(Integer Width = 32, Integer Height = 16) {
    TBitmap B(Width, Height);
    B.GetCanvas()->GetBrush()->SetColor(RGB(200, 40, 40));
    B.GetCanvas()->FillRect(TRect{0, 0, Width / 2, Height});
    B.GetCanvas()->GetBrush()->SetColor(RGB(30, 60, 220));
    B.GetCanvas()->FillRect(TRect{Width / 2, 0, Width, Height});
    TJPEGImage J;
    J.Assign(&B);
    J.JPEGNeeded();
    const std::vector<Byte>& D = J.GetData();
    return AnsiString(reinterpret_cast<const char*>(D.data()), D.size());
}

// The small JPEG with its frame header claiming Width x Height.
inline AnsiString JpegClaiming(Word Width, Word Height) {
    AnsiString D = SmallJpeg();
    std::size_t I = 2;
    while (I + 9 <= D.size() && static_cast<Byte>(D[I]) == 0xFF) {
        if (static_cast<Byte>(D[I + 1]) == 0xC0) {
            D[I + 5] = static_cast<char>(Height >> 8);
            D[I + 6] = static_cast<char>(Height & 0xFF);
            D[I + 7] = static_cast<char>(Width >> 8);
            D[I + 8] = static_cast<char>(Width & 0xFF);
            return D;
        }
        I += 2 + ((std::size_t(static_cast<Byte>(D[I + 2])) << 8) | static_cast<Byte>(D[I + 3]));
    }
    return AnsiString(); // no frame header: the caller's assertions fail
}

// Larger than any picture may be drawn.
inline AnsiString TooLargeJpeg() {
    return JpegClaiming(10000, 10000);
}
// Within the size bound, but far more pixels than its bytes can make.
inline AnsiString DamagedJpeg() {
    return JpegClaiming(5000, 5000);
}
// The small JPEG cut inside its header.
inline AnsiString CutJpeg() {
    return SmallJpeg().substr(0, 40);
}
// Bytes that are no picture at all.
inline AnsiString GarbageBytes() {
    AnsiString G;
    for (int I = 0; I < 300; ++I)
        G += static_cast<char>((I * 73 + 11) & 0xFF);
    return G;
}
// A text file's bytes.
inline AnsiString TextBytes() {
    return "A note, not a picture.\n";
}

inline void WriteBytes(const std::string& Path, const AnsiString& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// Whether R's pixels (through Pixel(x, y)) show the placeholder of a
// picture that cannot be drawn: a gray frame, and the background inside
// away from its diagonals.
template <class TPixel> bool ShowsPlaceholder(const TRect& R, TColor Background, TPixel Pixel) {
    const COLORREF Gray = ColorToRGB(clGray);
    const Integer MidX = (R.Left + R.Right) / 2, MidY = (R.Top + R.Bottom) / 2;
    return R.Right - R.Left >= 8 && R.Bottom - R.Top >= 8 && Pixel(R.Left, MidY) == Gray &&
           Pixel(R.Right - 1, MidY) == Gray && Pixel(MidX, R.Top) == Gray &&
           Pixel(MidX, R.Bottom - 1) == Gray &&
           Pixel(MidX, R.Top + (R.Bottom - R.Top) / 6) == ColorToRGB(Background);
}

} // namespace picture_samples
