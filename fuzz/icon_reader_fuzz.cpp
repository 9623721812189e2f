// Feeds arbitrary bytes to the natural-size icon reader as an icon file:
// it must either refuse them or make an icon of a size the bytes describe,
// never reading past them.
#include "corelib/JvCommonUtils.h"

#include "platform/rtl/Stream.h"
#include "platform/win/Gdi.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    if (Size < 6) return 0;
    TMemoryStream Stream;
    Stream.WriteBuffer(Data, static_cast<LongInt>(Size));
    Stream.SetPosition(6);
    HICON Icon = nullptr;
    if (!ReadIconFromStream(&Stream, Icon, Data[4] | (Data[5] << 8), 6)) {
        if (Icon) abort();
        return 0;
    }
    Integer Width = 0, Height = 0;
    GetIconHandleSize(Icon, Width, Height);
    // Every pixel of the image and its mask came from the input.
    if (Width <= 0 || Height <= 0 || static_cast<std::size_t>(Width) * Height > Size * 8) abort();
    DestroyIcon(Icon);
    return 0;
}
