// Every symbology drawn by the encoder, at the four angles, read back by an
// outside bar-code reader (zbarimg).
#include "report/objects/frBarcod.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/Backend.h"

#include "OutsideTool.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

// Only the exit status counts; the version text is collected and dropped.
bool HaveZbarimg() {
    std::string Log;
    return RunCommand("zbarimg --version", Log) == 0;
}

struct ZbarCase {
    TfrBarcodeType Typ;
    const char* Text;
    bool CheckSum;
    const char* Options; // for zbarimg
    const char* Expected;
};

// The expected text often differs from the one set, as the reader reports what the bars hold:
// added check digits, the 0 before a UPC-E number, the zero that fills a digit pair, the Codabar
// start A and stop B. Extended Code 39 comes back as its plain pairs, so a-b reads +A/M+B.
const ZbarCase ZbarCases[] = {
    {bcCodeEAN13, "400638133393", true, "", "4006381333931"},
    {bcCodeEAN8, "9638507", true, "", "96385074"},
    {bcCodeUPC_A, "036000291459", true, "-Supca.enable", "036000291452"},
    {bcCodeUPC_E0, "4252610", true, "-Supce.enable", "04252614"},
    {bcCode128A, "CODE 128-A", false, "", "CODE 128-A"},
    {bcCode128B, "Code 128 b!", false, "", "Code 128 b!"},
    {bcCode128C, "12345", false, "", "012345"},
    {bcCodeEAN128C, "0112345678901231", false, "", "0112345678901231"},
    {bcCode39, "CODE39", true, "", "CODE39W"},
    {bcCode39Extended, "a-b", false, "", "+A/M+B"},
    {bcCode93, "TEST93", false, "", "TEST93"},
    {bcCode93Extended, "a-b", false, "", "a-b"},
    {bcCode_2_5_interleaved, "12345", false, "-Si25.min-length=2", "012345"},
    {bcCodeCodabar, "40156", false, "-Scodabar.min-length=2", "A40156B"},
    {bcCodeUPC_Supp2, "34", false, "-Sean2.enable", "34"},
    {bcCodeUPC_Supp5, "52495", false, "-Sean5.enable", "52495"},
};

class frBarcodZbarTest : public ::testing::TestWithParam<ZbarCase> {
protected:
    void SetUp() override {
        if (!HaveZbarimg()) OUTSIDE_TOOL_MISSING() << "no zbarimg (zbar-tools)";
    }
};

// Draws one symbol on white, saves it as a PNG and returns what zbarimg prints for it. An empty
// result means nothing was read.
std::string Decode(const ZbarCase& C, double Angle) {
    TfrBarcode B;
    B.SetTyp(C.Typ);
    B.SetText(C.Text);
    B.SetChecksum(C.CheckSum);
    B.SetModul(3);
    B.SetHeight(120);
    B.SetAngle(Angle);
    // White on all sides, 40 pixels or a little over 13 modules of 3 pixels.
    const int Quiet = 40;
    // The width follows from the type, text and module, so it is asked for after those are set.
    const int W = B.GetWidth();
    // Turned by a quarter, length and height change places. EAN-13 is 95 x 3 = 285 long, so the
    // bitmap is 365 x 200 lying and 200 x 365 standing.
    const bool Upright = Angle == 90 || Angle == 270;
    const int BW = (Upright ? 120 : W) + 2 * Quiet, BH = (Upright ? W : 120) + 2 * Quiet;
    TBitmap Bmp;
    Bmp.SetSize(BW, BH);
    Bmp.GetCanvas()->GetBrush()->SetColor(TColor(0xFFFFFF));
    Bmp.GetCanvas()->FillRect(TRect{0, 0, BW, BH});
    B.SetLeft(Quiet);
    B.SetTop(Quiet);
    B.DrawBarcode(Bmp.GetCanvas());
    std::vector<std::uint32_t> Pixels(static_cast<std::size_t>(BW) * BH);
    for (int Y = 0; Y < BH; ++Y)
        for (int X = 0; X < BW; ++X) {
            const std::uint32_t P = Bmp.PixelAt(X, Y);
            // A COLORREF keeps red in its low byte and the PNG writer is handed red in the high
            // one, so the two swap and green stays: 0x0000FF becomes 0xFF0000.
            Pixels[static_cast<std::size_t>(Y) * BW + X] = ((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF);
        }
    // Process id, type and angle keep the names apart when several runs share the directory.
    const std::string Path = ::testing::TempDir() + "barcode-" + std::to_string(::getpid()) + "-" +
                             frBarcodeTypeInfo(C.Typ).DisplayName + "-" + std::to_string(int(Angle)) + ".png";
    for (char& Ch : const_cast<std::string&>(Path))
        if (Ch == ' ') Ch = '_';
    EXPECT_TRUE(SavePixelsPng(Pixels, BW, BH, Path.c_str()));
    std::string Log;
    // Only what it decodes: its image library talks on the error output.
    RunCommand(std::string("{ zbarimg --quiet --raw ") + C.Options + " " + Path + " 2>/dev/null; }", Log);
    ::unlink(Path.c_str());
    // Only line ends at the tail go. Were two symbols reported, the break between them would stay
    // and the comparison would fail.
    while (!Log.empty() && (Log.back() == '\n' || Log.back() == '\r'))
        Log.pop_back();
    return Log;
}

TEST_P(frBarcodZbarTest, ReadsBackAtEveryAngle) {
    const ZbarCase& C = GetParam();
    for (double Angle : {0.0, 90.0, 180.0, 270.0})
        EXPECT_EQ(Decode(C, Angle), C.Expected) << frBarcodeTypeInfo(C.Typ).DisplayName << " at " << Angle;
}

// Googletest takes only letters, digits and underscores in a parameter's name, so the spaces of
// the display name are replaced.
INSTANTIATE_TEST_SUITE_P(Symbologies, frBarcodZbarTest, ::testing::ValuesIn(ZbarCases),
                         [](const ::testing::TestParamInfo<ZbarCase>& Info) {
                             std::string N = frBarcodeTypeInfo(Info.param.Typ).DisplayName;
                             for (char& Ch : N)
                                 if (Ch == ' ') Ch = '_';
                             return N;
                         });

} // namespace
