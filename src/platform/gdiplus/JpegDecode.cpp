// JPEG files through libjpeg. Its errors end the decode through a jump back
// here; nothing is printed.
#include "platform/gdiplus/ImageDecoders.h"

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <vector>

namespace {

// Pub has to stay the first member: libjpeg holds just its address, and JpegFailed casts that
// pointer back to the whole struct to reach Jump.
struct TJpegError {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
};

// libjpeg expects error_exit not to return. The jump lands at the setjmp in DecodeJpeg, which then
// sees 1 and skips the decode.
[[noreturn]] void JpegFailed(j_common_ptr Info) {
    std::longjmp(reinterpret_cast<TJpegError*>(Info->err)->Jump, 1);
}

void JpegQuiet(j_common_ptr) {}

// Runs under the caller's setjmp: everything with a destructor lives in the
// caller, so a jump back skips none.
bool DecodeJpegRows(jpeg_decompress_struct& Info, const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out,
                    std::vector<JSAMPLE>& Row) {
    jpeg_mem_src(&Info, Data, static_cast<unsigned long>(Size));
    if (jpeg_read_header(&Info, TRUE) != JPEG_HEADER_OK) return false;
    if (!ImageSizeAllowed(Info.image_width, Info.image_height)) return false;
    // Has to be set between reading the header and starting the decompression. A conversion to RGB
    // that libjpeg does not offer ends in JpegFailed.
    Info.out_color_space = Info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&Info);
    const int W = static_cast<int>(Info.output_width), H = static_cast<int>(Info.output_height);
    const int Channels = Info.output_components;
    Out.Width = W;
    Out.Height = H;
    Out.Pixels.assign(static_cast<std::size_t>(W) * H, 0xFF000000u);
    Row.resize(static_cast<std::size_t>(W) * Channels);
    while (Info.output_scanline < Info.output_height) {
        const int Y = static_cast<int>(Info.output_scanline);
        JSAMPROW Rows[1] = {Row.data()};
        if (jpeg_read_scanlines(&Info, Rows, 1) != 1) break;
        std::uint32_t* Dst = &Out.Pixels[static_cast<std::size_t>(Y) * W];
        for (int X = 0; X < W; ++X) {
            const JSAMPLE* P = &Row[static_cast<std::size_t>(X) * Channels];
            // A grey sample serves all three colours: 0x80 becomes 0xFF808080.
            const std::uint32_t R = P[0], G = Channels >= 3 ? P[1] : P[0], B = Channels >= 3 ? P[2] : P[0];
            Dst[X] = 0xFF000000u | (R << 16) | (G << 8) | B;
        }
    }
    jpeg_finish_decompress(&Info);
    return true;
}

} // namespace

bool DecodeJpeg(const std::uint8_t* Data, std::size_t Size, TBmpPixels& Out) {
    // The size is tested first, so both marker bytes can be read.
    if (Size < 3 || Data[0] != 0xFF || Data[1] != 0xD8) return false;
    jpeg_decompress_struct Info{};
    TJpegError Err{};
    Info.err = jpeg_std_error(&Err.Pub);
    Err.Pub.error_exit = JpegFailed;
    Err.Pub.output_message = JpegQuiet;
    jpeg_create_decompress(&Info);
    std::vector<JSAMPLE> Row;
    volatile bool Ok = false;
    // A jump leaves DecodeJpegRows before the assignment, so Ok is still false afterwards.
    if (setjmp(Err.Jump) == 0) Ok = DecodeJpegRows(Info, Data, Size, Out, Row);
    // Success and failure both come through here, which frees libjpeg's memory. A failed decode
    // may have filled part of Out, hence the reset below.
    jpeg_destroy_decompress(&Info);
    if (!Ok) Out = TBmpPixels();
    return Ok;
}
