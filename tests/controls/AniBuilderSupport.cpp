/*
 * Builds icon, cursor and RIFF animation files in memory. IconFile lets the framework's icon
 * writer produce the bytes and patches them for a cursor. Chunk wraps a body with its identifier
 * and length, and the header, list and file builders end in it, so callers nest finished pieces
 * from the inside out.
 */
#include "AniBuilderSupport.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/Icons.h"

TBytes IconFile(int W, int H, std::uint32_t Rgb, bool Cursor, int HotX, int HotY, int Bits) {
    TIconImage I;
    I.Width = W;
    I.Height = H;
    I.BitCount = Bits;
    I.Pixels.assign(static_cast<std::size_t>(W) * H, Rgb);
    I.Mask.assign(static_cast<std::size_t>(W) * H, 0);
    TIcon Icon;
    Icon.SetImage(I);
    TMemoryStream S;
    Icon.SaveToStream(&S);
    TBytes B(static_cast<std::size_t>(S.GetSize()));
    S.SetPosition(0);
    S.ReadBuffer(B.data(), static_cast<LongInt>(B.size()));
    if (Cursor) {
        // The type word at offset 2 is 1 for an icon and 2 for a cursor. The first directory entry
        // starts at offset 6, and its bytes 4 to 7 hold a cursor's hot spot, low byte first.
        B[2] = 2;
        B[6 + 4] = std::uint8_t(HotX);
        B[6 + 5] = std::uint8_t(HotX >> 8);
        B[6 + 6] = std::uint8_t(HotY);
        B[6 + 7] = std::uint8_t(HotY >> 8);
    }
    return B;
}

TBytes Chunk(const std::string& Id, const TBytes& Body) {
    TBytes Out(Id.begin(), Id.end());
    const std::uint32_t N = static_cast<std::uint32_t>(Body.size());
    Out.insert(Out.end(),
               {std::uint8_t(N), std::uint8_t(N >> 8), std::uint8_t(N >> 16), std::uint8_t(N >> 24)});
    Out.insert(Out.end(), Body.begin(), Body.end());
    // The pad byte is not counted in N: a 3-byte body is stored with size 3 and takes 12 bytes in
    // the file.
    if (N & 1) Out.push_back(0);
    return Out;
}

TBytes ListChunk(const std::string& Type, std::initializer_list<TBytes> Chunks) {
    TBytes Body(Type.begin(), Type.end());
    for (const TBytes& C : Chunks)
        Body.insert(Body.end(), C.begin(), C.end());
    return Chunk("LIST", Body);
}

TBytes Values(std::initializer_list<std::uint32_t> V) {
    TBytes Out;
    for (std::uint32_t X : V)
        Out.insert(Out.end(),
                   {std::uint8_t(X), std::uint8_t(X >> 8), std::uint8_t(X >> 16), std::uint8_t(X >> 24)});
    return Out;
}

TBytes AniHeader(std::uint32_t Frames, std::uint32_t Steps, std::uint32_t Rate, std::uint32_t Flags) {
    // 36 is the byte size of the structure itself, nine 4-byte values.
    return Chunk("anih", Values({36, Frames, Steps, 0, 0, 0, 0, Rate, Flags}));
}

TBytes AniFile(std::initializer_list<TBytes> Chunks) {
    TBytes Body{'A', 'C', 'O', 'N'};
    for (const TBytes& C : Chunks)
        Body.insert(Body.end(), C.begin(), C.end());
    return Chunk("RIFF", Body);
}
