/*
 * Assembles GIF data from byte literals. The block builders return finished pieces, Cat joins
 * them, and GifFile puts the signature, screen description and colour table in front.
 */
#include "GIFBuilderSupport.h"

TBytes Cat(std::initializer_list<TBytes> Parts) {
    TBytes Out;
    for (const TBytes& P : Parts)
        Out.insert(Out.end(), P.begin(), P.end());
    return Out;
}

TBytes GifFile(const TBytes& Body, int W, int H, bool Trailer) {
    // 0x80 announces a global colour table of two entries, which are the last six bytes of this
    // list.
    TBytes Out{'G', 'I', 'F', '8', '9', 'a', std::uint8_t(W), std::uint8_t(W >> 8), std::uint8_t(H),
               std::uint8_t(H >> 8), 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    Out.insert(Out.end(), Body.begin(), Body.end());
    if (Trailer) Out.push_back(';');
    return Out;
}

TBytes OnePixelImage() {
    return {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};
}

TBytes GraphicControl(int Flags, int Delay, int TransparentIndex) {
    return {0x21, 0xF9, 4, std::uint8_t(Flags), std::uint8_t(Delay), std::uint8_t(Delay >> 8),
            std::uint8_t(TransparentIndex), 0};
}

TBytes Extension(int Label, const TBytes& Fixed, std::initializer_list<std::string> Blocks) {
    TBytes Out{0x21, std::uint8_t(Label)};
    Out.insert(Out.end(), Fixed.begin(), Fixed.end());
    for (const std::string& B : Blocks) {
        // The length is a single byte, so a block may hold 1 to 255 characters. An empty string
        // would write the zero that ends the chain.
        Out.push_back(std::uint8_t(B.size()));
        Out.insert(Out.end(), B.begin(), B.end());
    }
    Out.push_back(0);
    return Out;
}
