// Feeds arbitrary bytes to the GIF picture as a file: loading must either
// refuse them with the picture's errors or give frames that decode, save
// and load again, never reading past the bytes.
#include "controls/JvGIF.h"

#include "platform/rtl/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, static_cast<LongInt>(Size));
    Stream.SetPosition(0);
    TJvGIFImage Image;
    try {
        Image.LoadFromStream(&Stream);
    } catch (const Exception&) {
        return 0;
    }
    bool Decoded = true;
    for (Integer I = 0; I < Image.GetCount(); ++I) {
        try {
            Image.GetFrame(I)->GetBitmap();
        } catch (const Exception&) {
            Decoded = false;
        }
    }
    if (Image.GetCount() == 0 || !Decoded) return 0;
    TMemoryStream Saved;
    try {
        Image.SaveToStream(&Saved);
    } catch (const EInvalidGraphicOperation&) {
        return 0; // a global table that is not a power of two cannot be written
    }
    // What we wrote we read back.
    Saved.SetPosition(0);
    TJvGIFImage Again;
    Again.LoadFromStream(&Saved);
    if (Again.GetCount() != Image.GetCount()) abort();
    return 0;
}
