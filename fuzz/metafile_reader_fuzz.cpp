// Feeds arbitrary bytes to the metafile readers: as a whole enhanced or
// Windows metafile loaded by the graphic and drawn, stretched and at its
// size; and as records behind a made-up header of each kind, so that every
// record's bounds checks are reached. Rejections must come as the graphic
// exception, never as a crash, a hang or an unbounded allocation.
#include "platform/rtl/Stream.h"
#include "platform/vcl/Metafile.h"
#include "platform/win/Metafile.h"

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

void Load(const std::uint8_t* Data, std::size_t Size) {
    TMemoryStream S;
    if (Size) S.WriteBuffer(Data, static_cast<LongInt>(Size));
    S.SetPosition(0);
    TMetafile M;
    try {
        M.LoadFromStream(&S);
    } catch (const EInvalidGraphic&) {
        return;
    }
    TMemoryStream Out;
    M.SaveToStream(&Out);
    TBitmap B(48, 32);
    B.GetCanvas()->StretchDraw(TRect{0, 0, 48, 32}, &M);
    B.GetCanvas()->StretchDraw(TRect{-5, -5, 3, 200}, &M);
    EnumEnhMetaFileBits(M.GetData().data(), M.GetData().size(),
                        [](DWORD, const std::uint8_t*, std::size_t) { return true; });
}

// The input as the records of an enhanced metafile of 40 x 30 pixels.
void AsEnhancedRecords(const std::uint8_t* Data, std::size_t Size) {
    std::vector<std::uint8_t> V;
    Put32(V, EMR_HEADER);
    Put32(V, 88);
    for (std::uint32_t X : {0u, 0u, 39u, 29u, 0u, 0u, 1058u, 794u})
        Put32(V, X);
    Put32(V, ENHMETA_SIGNATURE);
    Put32(V, 0x10000);
    Put32(V, static_cast<std::uint32_t>(88 + Size));
    Put32(V, 0);
    Put16(V, 8);
    Put16(V, 0);
    for (std::uint32_t X : {0u, 0u, 0u, 960u, 960u, 254u, 254u})
        Put32(V, X);
    V.insert(V.end(), Data, Data + Size);
    Load(V.data(), V.size());
}

// The input as the records of a placeable Windows metafile.
void AsWindowsRecords(const std::uint8_t* Data, std::size_t Size) {
    std::vector<std::uint8_t> V;
    Put32(V, WMF_PLACEABLE_KEY);
    for (std::uint16_t X : {0, 0, 0, 400, 300, 1440})
        Put16(V, X);
    Put32(V, 0);
    Put16(V, 0);
    for (std::uint16_t X : {1, 9, 0x300})
        Put16(V, X);
    Put32(V, static_cast<std::uint32_t>(9 + Size / 2));
    Put16(V, 8);
    Put32(V, 0);
    Put16(V, 0);
    V.insert(V.end(), Data, Data + Size);
    Load(V.data(), V.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size > 1 << 16) return 0;
    Load(Data, Size);
    AsEnhancedRecords(Data, Size);
    AsWindowsRecords(Data, Size);
    return 0;
}
