/*
 * Checks the bar-code encoder on its own, without an outside reader: check digits, the text left
 * after encoding, module strings, error messages, module widths, setters and drawn pixels. Encode,
 * TextAfter and ErrorOf build a fresh encoder per call, so no case depends on an earlier one.
 * MakeData both returns the module string and may rewrite the text, so the text and the ratio are
 * read only after it has run. In a module string '0' to '3' are spaces of growing width and '5' to
 * '8' the bars of the same widths.
 */
#include "report/objects/frBarcod.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

namespace {

// Width digits (bar first) to module codes, as the standards print them.
std::string W(const std::string& Widths) {
    // Bars stand at the even places, so a width of 1 to 4 becomes '5' to '8' there and '0' to '3'
    // at the odd ones: "211214" gives "605153". Each call takes one symbol, which must begin with
    // its bar; the seven-digit stop pattern therefore has to come last in a sum of calls.
    std::string R = Widths;
    for (std::size_t I = 0; I < R.size(); ++I)
        R[I] = static_cast<char>(I % 2 == 0 ? R[I] + 4 : R[I] - 1);
    return R;
}

std::string Encode(TfrBarcodeType Typ, const std::string& Text, bool CheckSum = false,
                   TfrCheckSumMethod Method = csmModulo10) {
    // The type, text and check settings must all be in place before MakeData, which reads them to
    // build the string.
    TfrBarcode B;
    B.SetTyp(Typ);
    B.SetText(Text);
    B.SetChecksum(CheckSum);
    B.SetCheckSumMethod(Method);
    return B.MakeData();
}

// The module string is dropped here: what counts is how MakeData leaves the text, padded, cut or
// with its check digit filled in.
std::string TextAfter(TfrBarcodeType Typ, const std::string& Text, bool CheckSum,
                      TfrCheckSumMethod Method = csmModulo10) {
    TfrBarcode B;
    B.SetTyp(Typ);
    B.SetText(Text);
    B.SetChecksum(CheckSum);
    B.SetCheckSumMethod(Method);
    B.MakeData();
    return B.GetText();
}

std::string ErrorOf(TfrBarcodeType Typ, const std::string& Text, bool CheckSum = false,
                    TfrCheckSumMethod Method = csmModulo10) {
    // An empty result means the encoder accepted the text. Only the platform's Exception is
    // caught, so a different type thrown would fail the test rather than pass for a message.
    try {
        Encode(Typ, Text, CheckSum, Method);
    } catch (const Exception& E) {
        return E.GetMessage();
    }
    return "";
}

TEST(frBarcodTest, CheckDigitsFollowThePublishedRules) {
    // The weights 3 and 1 alternate from the right-hand digit. For 9638507 that is 21 + 0 + 15 + 8
    // + 9 + 6 + 27 = 86, and 4 more reach 90. The empty text sums to 0 and gives '0'.
    struct Case {
        const char* Digits;
        char Modulo10;
    } Cases[] = {{"400638133393", '1'}, {"03600029145", '2'}, {"9638507", '4'}, {"", '0'}, {"590123412345", '7'}};
    for (const Case& C : Cases)
        EXPECT_EQ(TfrBarcode::CheckSumModulo10(C.Digits), C.Modulo10) << C.Digits;
    // Every second digit from the right is joined into one number and doubled: 1357 x 2 = 2714,
    // digits 2+7+1+4 = 14. The others add 2+4+6 = 12, and 26 needs 4 to reach 30.
    EXPECT_EQ(TfrBarcode::CheckSumMSI("1234567"), '4');
    EXPECT_EQ(TfrBarcode::CheckSumMSI("80523"), '4');
    // 40 nines: the odd places give 20 nines, doubled 1 + 19 nines + 8 = 180,
    // plus 20 x 9 = 360: check 0. Wider than any integer.
    EXPECT_EQ(TfrBarcode::CheckSumMSI(std::string(40, '9')), '0');
    // The weights are 3 and 9 by turns: 3 x (5+4+5) + 9 x (2+9) = 141, and the last digit is the
    // check itself, not what is missing to the next ten.
    EXPECT_EQ(TfrBarcode::CheckSumSupp5("52495"), '1');
    EXPECT_EQ(TfrBarcode::CheckSumSupp5("24536"), '0' + (3 * (2 + 5 + 6) + 9 * (4 + 3)) % 10);
}

TEST(frBarcodTest, TextAfterEncoding) {
    // A full-length text has its last digit replaced when the check is on, while a short one gets
    // the digit added. For UPC-E 425261 the check comes from the long form 0 42100 00526: 3 x 13 +
    // 7 = 46, so 4. The Code 128 C and interleaved forms pack digits in pairs, hence the leading
    // zero of 012345; 1234567 needs none, as its check digit 0 already makes the count even.
    struct Case {
        TfrBarcodeType Typ;
        const char* Text;
        bool CheckSum;
        TfrCheckSumMethod Method;
        const char* After;
    } Cases[] = {
        {bcCodeEAN13, "400638133393", true, csmModulo10, "4006381333931"},
        {bcCodeEAN13, "40063813339399", false, csmModulo10, "4006381333939"},
        {bcCodeEAN13, "123", false, csmModulo10, "0000000000123"},
        {bcCodeEAN8, "9638507", true, csmModulo10, "96385074"},
        {bcCodeEAN8, " 96385074 ", false, csmModulo10, "96385074"},
        {bcCodeUPC_A, "036000291459", true, csmModulo10, "036000291452"},
        {bcCodeUPC_A, "036000291459", false, csmModulo10, "036000291459"},
        {bcCodeUPC_E0, "4252610", true, csmModulo10, "4252614"},
        {bcCodeUPC_E0, "4252610", true, csmNone, "4252610"},
        // Seven places: a six-digit text is padded on the left.
        {bcCodeUPC_E0, "425261", true, csmModulo10, "0425261"},
        {bcCodeUPC_Supp5, "52495", true, csmModulo10, "524951"},
        {bcCodeUPC_Supp5, "52495", false, csmModulo10, "52495"},
        {bcCodeUPC_Supp2, "7", false, csmModulo10, "7"},
        {bcCode128C, "12345", false, csmModulo10, "012345"},
        {bcCodeEAN128C, "1234567", true, csmModulo10, "12345670"},
        {bcCode_2_5_interleaved, "12345", false, csmModulo10, "012345"},
        {bcCode39Extended, "a-b", true, csmModulo10, "a-b"},
        {bcCode93Extended, "x.y", false, csmModulo10, "x.y"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TextAfter(C.Typ, C.Text, C.CheckSum, C.Method), C.After)
            << frBarcodeTypeInfo(C.Typ).DisplayName << " " << C.Text;
}

TEST(frBarcodTest, ModuleStringsByHand) {
    // EAN-8 96385074: guard, 9638 in set A, centre, 5074 in set C, guard.
    EXPECT_EQ(Encode(bcCodeEAN8, "96385074"),
              "505" "2506" "0508" "0805" "0607" "05050" "5170" "7150" "5251" "5071" "505");
    // The zero of set A, B and C in UPC-A, EAN-13 (parity of 1: AABABB) and UPC-A's right half.
    EXPECT_EQ(Encode(bcCodeUPC_A, "000000000000").substr(0, 7), "5052605");
    // The slice skips the three guard elements and takes six digits of four elements. The leading
    // 1 has no bars of its own: it shows only in which set each of the six zeros uses.
    EXPECT_EQ(Encode(bcCodeEAN13, "1000000000000").substr(3, 24), "2605" "2605" "0517" "2605" "0517" "0517");
    // Only the bars carry the digit: 1 is wide, narrow, narrow, narrow, wide, so 6, 5, 5, 5, 6
    // with a narrow space after each.
    EXPECT_EQ(Encode(bcCode_2_5_industrial, "1"), "606050" "6050505060" "605060");
    // Here bars and spaces both carry the digit, narrow, narrow, wide, wide, narrow for 0, and a
    // narrow space parts it from the stop.
    EXPECT_EQ(Encode(bcCode_2_5_matrix, "0"), "705050" "50615" "0" "70505");
    // The first digit of a pair lies in the bars and the second in the spaces: 1 gives 6 5 5 5 6
    // and 0 gives 0 0 1 1 0, woven into 6050515160.
    EXPECT_EQ(Encode(bcCode_2_5_interleaved, "10"), "5050" "6050515160" "605");
    // Letters are the short bars and '5' the tall ones: 1 is three short bars and two tall,
    // between a tall frame bar at each end.
    EXPECT_EQ(Encode(bcCodePostNet, "1"), "51" "A1A1A15151" "5");
    // MSI 3 (0011) with its check 4 (0100).
    EXPECT_EQ(Encode(bcCodeMSI, "3"), "60" "51516060" "51605151" "515");
    // 34 mod 4 = 2: the 3 of set B, the 4 of set A.
    EXPECT_EQ(Encode(bcCodeUPC_Supp2, "34"), "506" "0535" "05" "0526");
    // Codabar: start A, "1", stop B.
    EXPECT_EQ(Encode(bcCodeCodabar, "1"), "5061515" "0" "5050615" "0" "5151506");
    // Code 39: "*", "A", "*" (no check).
    EXPECT_EQ(Encode(bcCode39, "A"), "515060605" "0" "605051506" "0" "515060605");
}

TEST(frBarcodTest, CheckSymbols) {
    // Code 128 B "PJJ123C": (104 + 48 + 2x42 + 3x42 + 4x17 + 5x18 + 6x19 + 7x35) mod 103 = 55.
    std::string S = Encode(bcCode128B, "PJJ123C");
    // The start symbol of set B, which enters the sum as 104.
    EXPECT_EQ(S.substr(0, 6), W("211214"));
    // A symbol has six elements and the stop seven, so the last 13 places are the check symbol and
    // the stop.
    EXPECT_EQ(S.substr(S.size() - 13), W("311321") + W("2331112"));
    // EAN-128: FNC1 counts at position 1.
    S = Encode(bcCodeEAN128C, "01");
    EXPECT_EQ(S, W("211232") + W("411131") + W("222122") + W("121223") + W("2331112")); // (105+102+2) mod 103 = 3
    // Code 93 "TEST93": checks "+" and "6".
    S = Encode(bcCode93, "TEST93");
    // Two check symbols of six elements and a stop of seven make 19 places.
    EXPECT_EQ(S.substr(S.size() - 19), W("113121") + W("121311") + W("1111411"));
    // Code 39 "CODE39" mod 43 = 32 = "W".
    S = Encode(bcCode39, "CODE39");
    TfrBarcode B;
    B.SetTyp(bcCode39);
    B.SetText("CODE39");
    B.SetChecksum(true);
    std::string WithCheck = B.MakeData();
    // One more character costs nine elements and the narrow gap after it.
    EXPECT_EQ(WithCheck.size(), S.size() + 10);
    // The plain string ends in the nine elements of the stop, so the check character begins where
    // that stop began.
    EXPECT_EQ(WithCheck.substr(S.size() - 9, 10), "616050505" "0"); // W: 111000000
}

TEST(frBarcodTest, EmptyTextGivesStartAndStop) {
    EXPECT_EQ(Encode(bcCode128A, ""), W("211412") + W("212222") + W("2331112")); // check 103 mod 103 = 0
    // With no digit pairs between them, the start 5050 and the stop 605 stand side by side.
    EXPECT_EQ(Encode(bcCode_2_5_interleaved, ""), "5050605");
    // The check digit is drawn even for an empty text: it is 0, four times a narrow bar and a wide
    // space.
    EXPECT_EQ(Encode(bcCodeMSI, ""), "60" "51515151" "515");
    EXPECT_EQ(Encode(bcCodeCodabar, ""), "5061515" "0" "5151506");
}

TEST(frBarcodTest, ErrorTexts) {
    // Each row needs the whole message, with the refused text in the angle brackets where there
    // are any. With the check on but csmNone as method no digit is filled in, so a text one digit
    // short stays short and is refused for its length.
    struct Case {
        TfrBarcodeType Typ;
        const char* Text;
        bool CheckSum;
        TfrCheckSumMethod Method;
        const char* Error;
    } Cases[] = {
        {bcCodeEAN13, "12a", false, csmModulo10, "Barcode must be numeric"},
        {bcCodeMSI, "1 2", false, csmModulo10, "Barcode must be numeric"},
        {bcCode93, "ab", false, csmModulo10, "TfrBarcode:Code93 bad Data <ab>"},
        {bcCode39, "ab", false, csmModulo10, "TfrBarcode:Code39 bad Data <ab>"},
        {bcCode39, "A*B", false, csmModulo10, "TfrBarcode:Code39 bad Data <A*B>"},
        {bcCode128A, "ab", false, csmModulo10, "TfrBarcode:Code128 bad Data <ab>"},
        {bcCode128B, "a\tb", false, csmModulo10, "TfrBarcode:Code128 bad Data <a\tb>"},
        {bcCodeCodabar, "1E", false, csmModulo10, "TfrBarcode:Codabar bad Data <1E>"},
        {bcCodeEAN8, "1234567", true, csmNone, "Invalid Text len (EAN8)"},
        {bcCodeEAN13, "123456789012", true, csmNone, "Invalid Text len (EAN13)"},
        {TfrBarcodeType(23), "1", false, csmModulo10, "TfrBarcode: wrong BarcodeType"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ErrorOf(C.Typ, C.Text, C.CheckSum, C.Method), C.Error) << C.Text;
    // Characters from 128 up are dropped by the extended forms, not errors.
    EXPECT_EQ(ErrorOf(bcCode39Extended, "a\xe9"), "");
    // The dropped character leaves no trace in the modules, not even a gap.
    EXPECT_EQ(Encode(bcCode39Extended, "a\xe9"), Encode(bcCode39Extended, "a"));
    TfrBarcode B;
    // '4' falls between the space codes '0' to '3' and the bar codes '5' to '8', so it has no
    // width.
    EXPECT_THROW(B.ModuleWidth('4'), Exception);
}

TEST(frBarcodTest, WidthsFromModulAndRatio) {
    // With a module of 1, the second width is the ratio cut to a whole number, and the third and
    // fourth are 1.5 and 2 times that cut number. Ratio 5 gives 5, 7 and 10; ratio 2.5 gives 2, 3
    // and 4, not 5. Some types also limit the ratio itself: EAN-13 raises 1.5 to 2, Code 39 lowers
    // 3.5 to 3.
    struct Case {
        TfrBarcodeType Typ;
        double Ratio;
        int W[4];
        double RatioAfter;
    } Cases[] = {
        {bcCode128A, 3.0, {1, 3, 4, 6}, 3.0},  {bcCode128A, 2.5, {1, 2, 3, 4}, 2.5},
        {bcCodeEAN13, 1.5, {1, 2, 3, 4}, 2.0}, {bcCode39, 3.5, {1, 3, 4, 6}, 3.0},
        {bcCode_2_5_matrix, 2.0, {1, 2, 3, 4}, 2.25}, {bcCodeMSI, 5.0, {1, 5, 7, 10}, 5.0},
    };
    for (const Case& C : Cases) {
        TfrBarcode B;
        B.SetTyp(C.Typ);
        B.SetText("1");
        B.SetRatio(C.Ratio);
        // The ratio is brought into the type's range during encoding, so the widths and GetRatio
        // are looked at only afterwards.
        B.MakeData();
        // Spaces, full bars and lettered bars of the same rank share one width.
        for (int I = 0; I < 4; ++I) {
            EXPECT_EQ(B.ModuleWidth(static_cast<char>('0' + I)), C.W[I]) << C.Ratio;
            EXPECT_EQ(B.ModuleWidth(static_cast<char>('5' + I)), C.W[I]);
            EXPECT_EQ(B.ModuleWidth(static_cast<char>('A' + I)), C.W[I]);
        }
        EXPECT_EQ(B.GetRatio(), C.RatioAfter);
    }
}

TEST(frBarcodTest, ModulAndWidthSetters) {
    TfrBarcode B;
    int Changes = 0;
    B.OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
    B.SetTyp(bcCodeEAN13);
    B.SetText("400638133393");
    B.SetChecksum(true);
    // The setters above may have raised OnChange already; the count starts here.
    Changes = 0;
    // Both values are out of range: the module stays at 1 and no change is reported.
    B.SetModul(0);
    B.SetModul(50);
    EXPECT_EQ(B.GetModul(), 1);
    EXPECT_EQ(Changes, 0);
    B.SetModul(4);
    EXPECT_EQ(Changes, 1);
    // Setting the value it already has is not a change.
    B.SetModul(4);
    EXPECT_EQ(Changes, 1);
    const int Full = B.GetWidth();
    // EAN-13 has 3 + 42 + 5 + 42 + 3 = 95 modules, each 4 pixels wide here.
    EXPECT_EQ(Full, 95 * 4);
    // The module is scaled by new width over old in whole numbers: 4 x 190 / 380 = 2.
    B.SetWidth(Full / 2);
    EXPECT_EQ(B.GetModul(), 2);
    B.SetWidth(Full / 8);
    EXPECT_EQ(B.GetModul(), 2); // 2 x 47 / 190 = 0: ignored
}

// Pixel probes: an EAN-8 (67 modules) of height 10 at each angle; the first
// bar lies where the rotation puts it and the symbol fills its box.
TEST(frBarcodTest, DrawingAtTheFourAngles) {
    // The boxes count their right and bottom pixels, so a height of 10 covers 11 rows, 0 to 10. At
    // 90 and 180 degrees the symbol's length runs from 1 to 67 instead of 0 to 66.
    struct Case {
        double Angle;
        TPoint FirstBar, Space;
        TRect Box; // inclusive
    } Cases[] = {
        {0, {0, 5}, {1, 5}, {0, 0, 66, 10}},
        {90, {5, 67}, {5, 66}, {0, 1, 10, 67}}, // runs upwards from the bottom left
        {180, {67, 5}, {66, 5}, {1, 0, 67, 10}},
        {270, {5, 0}, {5, 1}, {0, 0, 10, 66}},
    };
    for (const Case& C : Cases) {
        TBitmap Bmp;
        Bmp.SetSize(80, 80);
        // Green is neither bar nor space, so whatever differs from it was drawn by the symbol,
        // white spaces included.
        Bmp.GetCanvas()->GetBrush()->SetColor(TColor(0x00FF00));
        Bmp.GetCanvas()->FillRect(TRect{0, 0, 80, 80});
        TfrBarcode B;
        B.SetTyp(bcCodeEAN8);
        B.SetText("96385074");
        B.SetHeight(10);
        B.SetAngle(C.Angle);
        B.DrawBarcode(Bmp.GetCanvas());
        EXPECT_EQ(Bmp.PixelAt(C.FirstBar.X, C.FirstBar.Y) & 0xFFFFFF, 0u) << C.Angle;
        EXPECT_EQ(Bmp.PixelAt(C.Space.X, C.Space.Y) & 0xFFFFFF, 0xFFFFFFu) << C.Angle;
        // Starts inside out, so the first drawn pixel sets all four sides.
        TRect Seen{80, 80, -1, -1};
        int Drawn = 0;
        for (int Y = 0; Y < 80; ++Y)
            for (int X = 0; X < 80; ++X)
                if ((Bmp.PixelAt(X, Y) & 0xFFFFFF) != 0x00FF00) {
                    ++Drawn;
                    Seen = {std::min<int>(Seen.Left, X), std::min<int>(Seen.Top, Y), std::max<int>(Seen.Right, X),
                            std::max<int>(Seen.Bottom, Y)};
                }
        // The count equals the area of the box, which leaves no room for a hole: bars and spaces
        // together cover it.
        EXPECT_EQ(Drawn, 67 * 11) << C.Angle;
        EXPECT_EQ(Seen, C.Box) << C.Angle;
    }
}

} // namespace

namespace {

// Without a check-digit method UPC-E still takes its parity from the check
// digit it computes; only the text keeps its six digits.
TEST(frBarcodTest, UpcEParityWithoutCheckDigitMethod) {
    // Equal modules show that the parity follows the computed digit whichever method is set.
    EXPECT_EQ(Encode(bcCodeUPC_E0, "4252610", true, csmNone), Encode(bcCodeUPC_E0, "4252610", true, csmModulo10));
    EXPECT_EQ(TextAfter(bcCodeUPC_E0, "4252610", true, csmNone), "4252610");
    // E1 takes the opposite sets of E0.
    const std::string E0 = Encode(bcCodeUPC_E0, "4252610"), E1 = Encode(bcCodeUPC_E1, "4252610");
    EXPECT_NE(E0, E1);
    // The sets differ only in how the widths are ordered, so the element count is the same.
    EXPECT_EQ(E0.size(), E1.size());
}

} // namespace

TEST(frBarcodTest, DrawingLeavesTheCanvasAsItWas) {
    TBitmap Bmp;
    Bmp.SetSize(200, 60);
    TCanvas* C = Bmp.GetCanvas();
    // Values unlike what the symbol draws with, so that a setting not put back shows up below.
    C->GetFont()->SetName("Courier New");
    C->GetFont()->SetColor(clRed);
    C->GetPen()->SetColor(clBlue);
    C->GetPen()->SetWidth(3);
    C->GetBrush()->SetColor(clLime);
    C->GetBrush()->SetStyle(bsClear);
    TfrBarcode B;
    B.SetTyp(bcCode39);
    B.SetText("ABC");
    B.SetHeight(40);
    B.DrawBarcode(C);
    EXPECT_EQ(C->GetFont()->GetName(), "Courier New");
    EXPECT_EQ(C->GetFont()->GetColor(), clRed);
    EXPECT_EQ(C->GetPen()->GetColor(), clBlue);
    EXPECT_EQ(C->GetPen()->GetWidth(), 3);
    EXPECT_EQ(C->GetBrush()->GetColor(), clLime);
    EXPECT_EQ(C->GetBrush()->GetStyle(), bsClear);
    // Also when the encoder refuses the text.
    B.SetTyp(bcCodeEAN13);
    B.SetText("12x");
    // The throw must leave the caller's pen and brush just as a finished drawing does.
    EXPECT_THROW(B.DrawBarcode(C), Exception);
    EXPECT_EQ(C->GetPen()->GetWidth(), 3);
    EXPECT_EQ(C->GetBrush()->GetStyle(), bsClear);
}
