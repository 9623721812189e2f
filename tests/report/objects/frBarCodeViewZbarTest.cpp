// The bar-code object as the preview draws it (its page scaled by the zoom),
// at the four angles, with its own zoom, at every zoom the preview's menu
// offers, read back by an outside bar-code reader (zbarimg). Where one
// module of the symbol comes to less than a screen pixel no reader can
// tell the bars apart: those sizes are left out.
#include "report/objects/frBarCodeView.h"

#include "report/engine/frGlobals.h"
#include "report/objects/frBarcod.h"

#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Backend.h"

#include "OutsideTool.h"
#include "ReportObjectsSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool HaveZbarimg() {
    std::string Log;
    return RunCommand("zbarimg --version", Log) == 0;
}

// The zooms of the preview's menu, in percent.
const int PreviewZooms[] = {200, 150, 100, 75, 50, 25, 10};

struct TSymbol {
    TfrBarcodeType Typ;
    const char* Text;
    bool CheckSum;
    const char* Expected;
};

const TSymbol Symbols[] = {
    {bcCodeEAN13, "400638133393", true, "4006381333931"},
    {bcCode128B, "Keldro 1", false, "Keldro 1"},
};

class BarCodeViewZbar : public ReportObjects {
protected:
    void SetUp() override {
        ReportObjects::SetUp();
        if (!HaveZbarimg()) OUTSIDE_TOOL_MISSING() << "no zbarimg (zbar-tools)";
    }

    // What zbarimg reads from the object drawn at Angle with its own zoom
    // Zoom, on a page scaled by Scale.
    std::string Read(const TSymbol& S, double Angle, double Zoom, double Scale) {
        TfrBarCodeView V;
        V.BarType = Byte(S.Typ);
        V.Memo->SetText(S.Text);
        V.CheckSum = S.CheckSum ? 1 : 0;
        V.ShowText = 0;
        V.Angle = Angle;
        V.Zoom = Zoom;
        V.FillColor = clWhite;
        const bool Upright = Angle == 90 || Angle == 270;
        constexpr int Across = 80;
        V.SetBounds(0, 0, Upright ? Across : 100, Upright ? 100 : Across);
        // The symbol's size is known once drawn.
        {
            auto Probe = Sheet(10, 10);
            V.Draw(Probe->GetCanvas());
        }
        // Readers want ten modules or more of white around the symbol.
        const int Quiet = 24 + int(std::lround(12 * Zoom * Scale));
        const int W = int(std::lround(V.Width * Scale)) + 2 * Quiet;
        const int H = int(std::lround(V.Height * Scale)) + 2 * Quiet;
        auto Page = Sheet(W, H);
        const Integer SavedDocMode = DocMode;
        DocMode = 1; // as the prepared pages are drawn
        V.ScaleX = V.ScaleY = Scale;
        V.OffsetX = V.OffsetY = Quiet;
        V.Draw(Page->GetCanvas());
        DocMode = SavedDocMode;
        std::vector<std::uint32_t> Pixels(size_t(W) * size_t(H));
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const std::uint32_t P = Page->PixelAt(X, Y);
                Pixels[size_t(Y) * size_t(W) + size_t(X)] =
                    ((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF);
            }
        const std::string Path = ::testing::TempDir() + "barcodeview-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(int(S.Typ)) + "-" + std::to_string(int(Angle)) + "-" +
                                 std::to_string(int(Zoom * Scale * 100)) + ".png";
        EXPECT_TRUE(SavePixelsPng(Pixels, W, H, Path.c_str()));
        std::string Log;
        RunCommand("{ zbarimg --quiet --raw " + Path + " 2>/dev/null; }", Log);
        if (!std::getenv("KEEP_BARCODE")) ::unlink(Path.c_str());
        while (!Log.empty() && (Log.back() == '\n' || Log.back() == '\r'))
            Log.pop_back();
        return Log;
    }
};

TEST_F(BarCodeViewZbar, ReadsBackAtEveryAngleAndPreviewZoom) {
    int Read = 0;
    for (const TSymbol& S : Symbols)
        for (double Zoom : {1.0, 2.0, 10.0})
            for (int Percent : PreviewZooms) {
                const double Scale = Percent / 100.0;
                // A module narrower than a pixel: the bars cannot be told apart.
                if (Zoom * Scale < 1) continue;
                for (double Angle : {0.0, 90.0, 180.0, 270.0}) {
                    EXPECT_EQ(this->Read(S, Angle, Zoom, Scale), S.Expected)
                        << frBarcodeTypeInfo(S.Typ).DisplayName << " at " << Angle << " degrees, zoom "
                        << Zoom << ", preview " << Percent << "%";
                    ++Read;
                }
            }
    EXPECT_GE(Read, 2 * 4 * (5 + 3 + 7)) << "every zoom of the menu is read at least once";
}

} // namespace
