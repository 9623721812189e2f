// The inputs the picture readers' fuzz targets found.
#include "controls/JvAni.h"
#include "controls/JvGIF.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::string Fixture(const char* Name) {
    return std::string(KELDRO_FIXTURES) + "/controls/" + Name;
}

// Loads a fixture into the graphic and returns the exception's message, or an empty string if the
// load succeeds, so both outcomes can be compared as text.
std::string LoadMessage(TGraphic* G, const char* Name) {
    TMemoryStream S;
    S.LoadFromFile(Fixture(Name));
    // The graphic has to read from the first byte of the copied file.
    S.SetPosition(0);
    try {
        G->LoadFromStream(&S);
    } catch (const Exception& E) {
        return E.GetMessage();
    }
    return "";
}

} // namespace

TEST(JvPictureFixtures, FoundInputsGiveTheirAnswers) {
    InitPlatformOS();
    TJvGIFImage Gif;
    EXPECT_EQ(LoadMessage(&Gif, "gif-huge-frame.gif"), "GIF image is too large");
    // A refused file must not leave a half-read frame behind.
    EXPECT_EQ(Gif.GetCount(), 0);
    TJvAni Ani;
    // An animation without images is accepted: it loads without an error and reports itself as
    // empty.
    EXPECT_EQ(LoadMessage(&Ani, "ani-empty.ani"), "");
    EXPECT_TRUE(Ani.GetEmpty());
    EXPECT_EQ(Ani.GetImageCount(), 0);
}
