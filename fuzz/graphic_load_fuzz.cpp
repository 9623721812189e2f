// Feeds arbitrary bytes to the picture readers: the BMP reader (with and
// without the file header, as resources carry it) and the JPEG reader with
// its decoder. Rejections must come as the graphic exceptions, never as a
// crash or an out-of-bounds access.
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size > 1 << 20) return 0;
    {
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
