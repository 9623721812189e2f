// A JPEG whose frame header claims Width x Height pixels over the coded data
// of a small green picture: it loads as a picture of that size, and drawing
// it is refused when the size is more than any picture may be decoded to.
// Encoding a picture that large would take a test minutes.
#pragma once

#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Jpeg.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline std::unique_ptr<TJPEGImage> NewJpegClaiming(Integer Width, Integer Height) {
    TBitmap Source(16, 16);
    Source.GetCanvas()->GetBrush()->SetColor(clGreen);
    Source.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
    TJPEGImage Small;
    Small.Assign(&Source);
    Small.JPEGNeeded();
    std::vector<Byte> Data = Small.GetData();
    // The frame header: FF C0, length (2), precision (1), height (2), width (2), big-endian.
    for (std::size_t I = 2; I + 9 < Data.size(); ++I)
        if (Data[I] == 0xFF && (Data[I + 1] == 0xC0 || Data[I + 1] == 0xC2)) {
            Data[I + 5] = Byte(Height >> 8);
            Data[I + 6] = Byte(Height);
            Data[I + 7] = Byte(Width >> 8);
            Data[I + 8] = Byte(Width);
            break;
        }
    TMemoryStream S;
    S.Write(Data.data(), static_cast<LongInt>(Data.size()));
    S.SetPosition(0);
    auto J = std::make_unique<TJPEGImage>();
    J->LoadFromStream(&S);
    EXPECT_EQ(J->GetWidth(), Width);
    EXPECT_EQ(J->GetHeight(), Height);
    return J;
}
