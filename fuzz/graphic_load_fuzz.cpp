// Feeds arbitrary bytes to the picture readers: the BMP reader (with and
// without the file header, as resources carry it, and as run-length data
// behind a made-up header), the icon and cursor reader (as a whole file and
// as one image behind a made-up directory) and the JPEG reader with its
// decoder. Rejections must come as the graphic exceptions, never as a crash
// or an out-of-bounds access.
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/Jpeg.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
void Put32(std::vector<std::uint8_t>& V, std::uint32_t X) {
    for (int I = 0; I < 4; ++I)
        V.push_back(static_cast<std::uint8_t>(X >> (8 * I)));
}
void Put16(std::vector<std::uint8_t>& V, std::uint16_t X) {
    V.push_back(static_cast<std::uint8_t>(X));
    V.push_back(static_cast<std::uint8_t>(X >> 8));
}

void LoadBitmap(const std::uint8_t* Data, std::size_t Size) {
    TMemoryStream S;
    if (Size) S.WriteBuffer(Data, static_cast<LongInt>(Size));
    S.SetPosition(0);
    TBitmap B;
    try {
        B.LoadFromStream(&S);
        if (!B.GetEmpty()) {
            TMemoryStream Out;
            B.SaveToStream(&Out);
        }
    } catch (const Exception&) {
    }
}

void LoadIcon(const std::uint8_t* Data, std::size_t Size) {
    TMemoryStream S;
    if (Size) S.WriteBuffer(Data, static_cast<LongInt>(Size));
    S.SetPosition(0);
    TIcon I;
    try {
        I.LoadFromStream(&S);
        TMemoryStream Out;
        I.SaveToStream(&Out);
        TBitmap B(8, 8);
        B.GetCanvas()->Draw(-2, -2, &I);
        I.SetSize(16, 16);
        TBitmap C;
        C.Assign(&I);
    } catch (const Exception&) {
    }
}

// A BMP of small size from the first bytes, run-length compressed, whose
// data are the remaining bytes.
void LoadRle(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 3) return;
    int Width = 1 + Data[0] % 64, Height = 1 + Data[1] % 64;
    bool Four = Data[2] & 1;
    std::vector<std::uint8_t> V{'B', 'M'};
    std::uint32_t Offset = 14 + 40 + 16 * 4;
    Put32(V, static_cast<std::uint32_t>(Offset + Size - 3));
    Put32(V, 0);
    Put32(V, Offset);
    Put32(V, 40);
    Put32(V, static_cast<std::uint32_t>(Width));
    Put32(V, static_cast<std::uint32_t>(Height));
    Put16(V, 1);
    Put16(V, Four ? 4 : 8);
    Put32(V, Four ? 2 : 1);
    Put32(V, static_cast<std::uint32_t>(Size - 3));
    Put32(V, 0);
    Put32(V, 0);
    Put32(V, 16);
    Put32(V, 0);
    for (int I = 0; I < 16; ++I)
        Put32(V, static_cast<std::uint32_t>(I * 0x111111));
    V.insert(V.end(), Data + 3, Data + Size);
    LoadBitmap(V.data(), V.size());
}

// An icon (or cursor) file of one image whose bytes are the input.
void LoadIconImage(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 1) return;
    std::vector<std::uint8_t> V;
    Put16(V, 0);
    Put16(V, (Data[0] & 1) ? 2 : 1);
    Put16(V, 1);
    V.insert(V.end(), {16, 16, 0, 0});
    Put16(V, 1);
    Put16(V, 8);
    Put32(V, static_cast<std::uint32_t>(Size - 1));
    Put32(V, 22);
    V.insert(V.end(), Data + 1, Data + Size);
    LoadIcon(V.data(), V.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size > 1 << 20) return 0;
    LoadBitmap(Data, Size);
    LoadRle(Data, Size);
    LoadIcon(Data, Size);
    LoadIconImage(Data, Size);
    {
        TMemoryStream S;
        if (Size) S.WriteBuffer(Data, static_cast<LongInt>(Size));
        S.SetPosition(0);
        TJPEGImage J;
        try {
            J.LoadFromStream(&S);
            J.SetScale(static_cast<TJPEGScale>(Size % 4));
            J.DIBNeeded();
        } catch (const Exception&) {
        }
    }
    return 0;
}
