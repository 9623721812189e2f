// The document holder keeps the bytes it is given and writes them back
// unchanged; damaged streams are refused without touching what it holds.
#include "platform/vcl/OleCtnrs.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<Byte> Saved(const TOleContainer& C) {
    TMemoryStream S;
    C.SaveToStream(&S);
    std::vector<Byte> Bytes(size_t(S.GetSize()));
    std::memcpy(Bytes.data(), S.GetMemory(), Bytes.size());
    return Bytes;
}

void Load(TOleContainer& C, const std::vector<Byte>& Bytes) {
    TMemoryStream S;
    if (!Bytes.empty()) S.WriteBuffer(Bytes.data(), Integer(Bytes.size()));
    S.SetPosition(0);
    C.LoadFromStream(&S);
}

const std::vector<Byte> Held = {'K', 'O', 'L', 'E', 3, 0, 0, 0, 0xDE, 0xAD, 0x00};

} // namespace

TEST(OleContainerTest, HeldBytesRoundTripUnchanged) {
    TOleContainer C;
    EXPECT_FALSE(C.HasObject());
    EXPECT_THROW(Saved(C), EInvalidOperation);
    Load(C, Held);
    EXPECT_TRUE(C.HasObject());
    EXPECT_EQ(C.GetData(), (std::vector<Byte>{0xDE, 0xAD, 0x00}));
    EXPECT_EQ(Saved(C), Held);
    // Loading replaces: an empty document is still a document.
    Load(C, {'K', 'O', 'L', 'E', 0, 0, 0, 0});
    EXPECT_TRUE(C.HasObject());
    EXPECT_TRUE(C.GetData().empty());
    C.DestroyObject();
    EXPECT_FALSE(C.HasObject());
}

TEST(OleContainerTest, DamagedStreamsAreRefusedAndChangeNothing) {
    const std::vector<std::vector<Byte>> Bad = {
        {},
        {'K', 'O', 'L'},
        {'X', 'O', 'L', 'E', 0, 0, 0, 0},
        {'K', 'O', 'L', 'E', 4, 0, 0, 0, 1, 2, 3},
        {'K', 'O', 'L', 'E', 0xFF, 0xFF, 0xFF, 0xFF},
        {'K', 'O', 'L', 'E', 0xFF, 0xFF, 0xFF, 0x7F, 1},
    };
    for (const auto& Bytes : Bad) {
        TOleContainer C;
        Load(C, Held);
        EXPECT_THROW(Load(C, Bytes), EReadError) << Bytes.size();
        EXPECT_EQ(Saved(C), Held);
    }
}

TEST(OleContainerTest, NothingCanBeMadeOrOpenedButTheExtentIsKept) {
    TOleContainer C;
    EXPECT_FALSE(C.InsertObjectDialog());
    EXPECT_FALSE(C.HasObject());
    C.DoVerb(ovPrimary);
    C.Run();
    C.SetExtent(TPoint{2540, 1270});
    EXPECT_EQ(C.GetExtent().X, 2540);
    EXPECT_EQ(C.GetExtent().Y, 1270);
}

TEST(OleContainerTest, AHeldDocumentDrawsAPlaceholderAndNoneDrawsNothing) {
    TBitmap B(40, 30);
    TCanvas* Canvas = B.GetCanvas();
    Canvas->GetBrush()->SetColor(clWhite);
    Canvas->FillRect(TRect{0, 0, 40, 30});
    TOleContainer C;
    C.DrawContent(Canvas, TRect{5, 5, 35, 25});
    EXPECT_EQ(Canvas->GetPixel(20, 15), clWhite);
    Load(C, Held);
    C.DrawContent(Canvas, TRect{5, 5, 35, 25});
    EXPECT_EQ(Canvas->GetPixel(5, 5), clGray);
    EXPECT_NE(Canvas->GetPixel(20, 15), clWhite);
    EXPECT_EQ(Canvas->GetPixel(2, 2), clWhite);
    EXPECT_EQ(Canvas->GetPixel(35, 25), clWhite);
}
