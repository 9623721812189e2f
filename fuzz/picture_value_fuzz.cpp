// Loads arbitrary bytes as a picture value (a blob field's string) with each
// graphic class an image editor may name, and with none (a bitmap). Bytes
// that do not load must leave an empty picture, never crash; a picture that
// loads saves again and loads back.
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Icons.h"
#include "platform/vcl/Jpeg.h"
#include "ui/editors/cxImage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const AnsiString Value(reinterpret_cast<const char*>(Data), Size);
    const TGraphicClass Classes[] = {nullptr, TBitmap::ClassRef(), TIcon::ClassRef(), TJPEGImage::ClassRef()};
    for (TGraphicClass C : Classes) {
        TPicture P;
        LoadPictureFromValue(&P, C, Variant(Value));
        if (IsPictureEmpty(&P)) {
            if (P.GetWidth() != 0 && P.GetGraphic() && !P.GetGraphic()->GetEmpty()) std::abort();
            continue;
        }
        if (C && P.GetGraphic()->ClassType() != C) std::abort();
        const AnsiString Saved = SavePictureToString(&P);
        TPicture Again;
        LoadPictureFromValue(&Again, C, Variant(Saved));
        if (IsPictureEmpty(&Again)) std::abort();
    }
    return 0;
}
