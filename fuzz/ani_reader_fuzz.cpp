// Feeds arbitrary bytes to the animated cursor as a file: loading must
// either refuse them with a read error or give steps whose images, rates
// and strip can be taken, and a file that saves and reads back.
#include "controls/JvAni.h"

#include "platform/rtl/Stream.h"
#include "platform/vcl/Icons.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, static_cast<LongInt>(Size));
    Stream.SetPosition(0);
    TJvAni Ani;
    try {
        Ani.LoadFromStream(&Stream);
    } catch (const EReadError&) {
        return 0;
    }
    // An empty stream loads as an empty graphic; anything else has images.
    if (Ani.GetImageCount() == 0) {
        if (Size != 0) abort();
        return 0;
    }
    for (Integer I = 0; I < Ani.GetStepCount(); ++I)
        if (TJvIconFrame* F = Ani.StepFrames(I); F != nullptr && F->GetIcon() == nullptr) abort();
    // Strips of absurd sizes are not the reader's concern.
    if (TIcon* First = Ani.IconImages(0);
        static_cast<std::int64_t>(First->GetWidth()) * First->GetHeight() * Ani.GetStepCount() <= (1 << 22)) {
        TBitmap Strip;
        Ani.BuildStripBitmap(&Strip, clWhite, false, false);
    }
    TMemoryStream Saved;
    Ani.SaveToStream(&Saved);
    Saved.SetPosition(0);
    TJvAni Again;
    Again.LoadFromStream(&Saved);
    if (Again.GetImageCount() != Ani.GetImageCount()) abort();
    return 0;
}
