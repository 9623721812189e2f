// Bar-code encoder (see frBarcod.h). The symbology tables are those of the
// published standards, written here as width digits (bar first) or as
// wide/narrow flags.
#include "report/objects/frBarcod.h"

#include "platform/rtl/Arith.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Turns a text into a string of module codes and draws it. MakeData sets the four module widths,
// checks the text and calls the function for the symbology. In its result "0" to "3" are spaces,
// "5" to "8" full bars and "A" to "D" short bars, each range running through the four widths.
// GetWidth adds the widths up and DrawBarcode paints them from left to right, turned by the angle.
// Encoding can change the stored text, by padding or a check digit, so callers should read the
// text afterwards.
const TfrBarcodeTypeInfo TypeInfos[frBarcodeTypeCount] = {
    {"2_5_interleaved", true}, {"2_5_industrial", true}, {"2_5_matrix", true}, {"Code39", false},
    {"Code39 Extended", false}, {"Code128A", false},     {"Code128B", false},  {"Code128C", true},
    {"Code93", false},          {"Code93 Extended", false}, {"MSI", true},     {"PostNet", true},
    {"Codebar", false},         {"EAN8", true},          {"EAN13", true},      {"UPC_A", true},
    {"UPC_E0", true},           {"UPC_E1", true},        {"UPC Supp2", true},  {"UPC Supp5", true},
    {"EAN128A", false},         {"EAN128B", false},      {"EAN128C", true},
};

// 2 of 5: wide (1) or narrow (0) for the five elements of each digit.
const char* const Pattern25[10] = {"00110", "10001", "01001", "11000", "00101",
                                   "10100", "01100", "00011", "10010", "01010"};

// Code 39: the character set in value order and the nine elements (bar
// first) of each, 1 wide.
const char Code39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
// Rows follow Code39Chars, so a character's position is both its row and its value in the check
// sum. Row 43, "*", is the start and stop sign.
const char* const Code39Patterns[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000", "000100101",
    "100100100", "001100100", "100001001", "001001001", "101001000", "000011001", "100011000", "001011000",
    "000001101", "100001100", "001001100", "000011100", "100000011", "001000011", "101000010", "000010011",
    "100010010", "001010010", "000000111", "100000110", "001000110", "000010110", "110000001", "011000001",
    "111000000", "010010001", "110010000", "011010000", "010000101", "110000100", "011000100", "010101000",
    "010100010", "010001010", "000101010", "010010100"};

// Full-ASCII pairs for characters 0..127; "$", "%", "/", "+" are the shifts.
const char* const FullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "/M", "/N", "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T"};

// Code 93: 47 symbols; the shifts ($) (%) (/) (+) are written "[", "]", "{", "}".
const char Code93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%[]{}";
// Same order as Code93Chars; the index is also the value used in both check sums. Six widths per
// row keep every symbol starting with a bar.
const char* const Code93Patterns[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114", "131211", "141111",
    "211113", "211212", "211311", "221112", "221211", "231111", "112113", "112212", "112311", "122112",
    "132111", "111123", "111222", "111321", "121122", "131121", "212112", "212211", "211122", "211221",
    "221121", "222111", "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};

// Code 128 symbols 0..105 (106 is the stop).
const char* const Code128Patterns[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
// Seven elements, one more than the other symbols, so that the code ends with a bar.
constexpr const char* Code128Stop = "2331112";
constexpr Integer Code128FNC1 = 102;

// EAN/UPC right-hand set C, bar first; set A is C with bars and spaces
// swapped, set B is C read backwards (both space first).
const char* const EanC[10] = {"3211", "2221", "2122", "1411", "1132", "1231", "1114", "1312", "1213", "3112"};

// First-digit parity of EAN-13 and the UPC-E parity of number system 0.
const char* const Ean13Parity[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                     "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
// "E" takes a digit from set B and "o" from set A. Code_Supp5 uses these rows too, without their
// first letter.
const char* const UpcEParity[10] = {"EEEooo", "EEoEoo", "EEooEo", "EEoooE", "EoEEoo",
                                    "EooEEo", "EoooEE", "EoEoEo", "EoEooE", "EooEoE"};

// PostNet: five bars per digit, 1 full.
const char* const PostNetPatterns[10] = {"11000", "00011", "00101", "00110", "01001",
                                         "01010", "01100", "10001", "10010", "10100"};

// Codabar: the 7 elements (bar first) of each character, 1 wide.
const char CodabarChars[] = "0123456789-$:/.+ABCD";
// Rows 16 to 19 are the letters A to D; Code_Codabar uses A as its start and B as its stop.
const char* const CodabarPatterns[20] = {"0000011", "0000110", "0001001", "1100000", "0010010",
                                         "1000010", "0100001", "0100100", "0110000", "1001000",
                                         "0001100", "0011000", "1000101", "1010001", "1010100",
                                         "0010101", "0011010", "0101001", "0001011", "0001110"};

// Width digits (bar first) to module codes.
AnsiString Convert(const AnsiString& Widths) {
    // Even positions are bars and odd ones spaces, so the widths must begin with a bar and
    // alternate without a break. "1" becomes "5" as a bar and "0" as a space; "212222" becomes
    // "606161".
    AnsiString Result = Widths;
    for (std::size_t I = 0; I < Result.size(); ++I)
        Result[I] = static_cast<char>(I % 2 == 0 ? Result[I] + 4 : Result[I] - 1);
    return Result;
}

// Wide/narrow flags to module codes, the first element a bar unless
// SpaceFirst.
AnsiString WideNarrow(const char* Flags, bool SpaceFirst = false) {
    AnsiString Result;
    for (std::size_t I = 0; Flags[I]; ++I) {
        // Flags alternate between bar and space, so "110" gives "615": wide bar, wide space,
        // narrow bar.
        bool Bar = (I % 2 == 0) != SpaceFirst;
        bool Wide = Flags[I] == '1';
        Result += Bar ? (Wide ? '6' : '5') : (Wide ? '1' : '0');
    }
    return Result;
}

enum TEanSet { SetA, SetB, SetC };

AnsiString EanDigit(char Digit, TEanSet Set) {
    // The digit is an unchecked index, so callers must pass "0" to "9"; MakeData ensures it for
    // the numeric types. Digit 0 gives "7150" in set C, "2605" in set A and "0517" in set B.
    const char* C = EanC[Digit - '0'];
    AnsiString Result;
    for (int I = 0; I < 4; ++I) {
        char W = Set == SetB ? C[3 - I] : C[I];
        bool Bar = (I % 2 == 0) == (Set == SetC);
        Result += static_cast<char>(Bar ? W + 4 : W - 1);
    }
    return Result;
}

int DigitAt(const AnsiString& S, std::size_t I) {
    // A position past the end or a character that is no digit counts as 0, so the check sums
    // accept any text.
    return I < S.size() && S[I] >= '0' && S[I] <= '9' ? S[I] - '0' : 0;
}

AnsiString FixedLength(const AnsiString& Text, std::size_t N) {
    // Longer texts keep their first N characters and shorter ones get zeros in front: "123" at
    // length 7 becomes "0000123".
    if (Text.size() >= N) return Text.substr(0, N);
    return AnsiString(N - Text.size(), '0') + Text;
}

bool IsNumericText(const AnsiString& S) {
    // An empty text passes as numeric.
    for (char C : S)
        if (C < '0' || C > '9') return false;
    return true;
}

bool IsCode128Type(TfrBarcodeType T) {
    // Relies on the A, B and C variants of each family having consecutive type numbers.
    return (T >= bcCode128A && T <= bcCode128C) || (T >= bcCodeEAN128A && T <= bcCodeEAN128C);
}

} // namespace

const TfrBarcodeTypeInfo& frBarcodeTypeInfo(TfrBarcodeType Typ) {
    // An unknown type gets the first row instead of reading past the table.
    return TypeInfos[Typ < frBarcodeTypeCount ? Typ : 0];
}

TfrBarcode::TfrBarcode(TComponent* AOwner) : TComponent(AOwner) {}

void TfrBarcode::Changed() {
    if (OnChange) OnChange(this);
}

// Setting the value a field already has does nothing, so OnChange fires only for a real change.
#define FR_BARCODE_SETTER(Name, Field, Type)                                                                 \
    void TfrBarcode::Set##Name(Type Value) {                                                                 \
        if (Field == Value) return;                                                                          \
        Field = Value;                                                                                       \
        Changed();                                                                                           \
    }
FR_BARCODE_SETTER(Height, FHeight, Integer)
FR_BARCODE_SETTER(Text, FText, const AnsiString&)
FR_BARCODE_SETTER(Top, FTop, Integer)
FR_BARCODE_SETTER(Left, FLeft, Integer)
FR_BARCODE_SETTER(Ratio, FRatio, Double)
FR_BARCODE_SETTER(Typ, FTyp, TfrBarcodeType)
FR_BARCODE_SETTER(Checksum, FCheckSum, bool)
FR_BARCODE_SETTER(CheckSumMethod, FCheckSumMethod, TfrCheckSumMethod)
FR_BARCODE_SETTER(Angle, FAngle, Double)
FR_BARCODE_SETTER(Color, FColor, std::uint32_t)
FR_BARCODE_SETTER(ColorBar, FColorBar, std::uint32_t)
#undef FR_BARCODE_SETTER

void TfrBarcode::SetModul(Integer Value) {
    // A value outside 1 to 49 is ignored and the old module width stays; SetWidth depends on this
    // when its result comes out as 0.
    if (Value < 1 || Value > 49 || Value == FModul) return;
    FModul = Value;
    Changed();
}

char TfrBarcode::CheckSumModulo10(const AnsiString& Digits) {
    int Sum = 0, Weight = 3;
    // The weights run 3, 1, 3 from the right, whatever the length. For "590123412345" the sum is
    // 83, so the check digit is 7.
    for (std::size_t I = Digits.size(); I-- > 0;) {
        Sum += DigitAt(Digits, I) * Weight;
        Weight = 4 - Weight;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return static_cast<char>('0' + (10 - Sum % 10) % 10);
}

char TfrBarcode::CheckSumSupp5(const AnsiString& Digits) {
    // "12345" gives 3 * 9 + 9 * 6 = 81, so the result is 1. Here the last digit of the sum is used
    // as it is, not its complement to ten.
    int Sum = 3 * (DigitAt(Digits, 0) + DigitAt(Digits, 2) + DigitAt(Digits, 4)) +
              9 * (DigitAt(Digits, 1) + DigitAt(Digits, 3));
    return static_cast<char>('0' + Sum % 10);
}

char TfrBarcode::CheckSumMSI(const AnsiString& Digits) {
    // The odd positions from the right, as a number, doubled; its digits
    // added to the even positions' digits.
    AnsiString Odd;
    // For "1234" the odd digits form 24, doubled 48, whose digits add to 12. With 1 and 3 the sum
    // is 16, so the check digit is 4.
    int Sum = 0;
    const std::size_t N = Digits.size();
    for (std::size_t I = 0; I < N; ++I) {
        std::size_t FromRight = N - 1 - I;
        if (FromRight % 2 == 0)
            Odd += static_cast<char>('0' + DigitAt(Digits, I));
        else
            Sum += DigitAt(Digits, I);
    }
    // Doubling digit by digit keeps texts of any length exact.
    AnsiString Doubled;
    int Carry = 0;
    for (std::size_t I = Odd.size(); I-- > 0;) {
        int D = (Odd[I] - '0') * 2 + Carry;
        Doubled.insert(Doubled.begin(), static_cast<char>('0' + D % 10));
        Carry = D / 10;
    }
    // The doubled number can be one digit longer than the original, as when 75 becomes 150.
    if (Carry) Doubled.insert(Doubled.begin(), static_cast<char>('0' + Carry));
    for (char C : Doubled)
        Sum += C - '0';
    return static_cast<char>('0' + (10 - Sum % 10) % 10);
}

// Limits the wide-to-narrow ratio for the types outside the two excluded ranges. Corrections go
// through SetRatio, so they stay in FRatio and fire OnChange. A NaN passes all the comparisons and
// is dealt with in MakeModules.
void TfrBarcode::ClampRatio() {
    if (FTyp == bcCode_2_5_matrix) {
        if (FRatio < 2.25) SetRatio(2.25);
        if (FRatio > 3.0) SetRatio(3.0);
    } else if (!((FTyp >= bcCode128A && FTyp <= bcCodePostNet) || FTyp >= bcCodeEAN128A)) {
        if (FRatio < 2.0) SetRatio(2.0);
        if (FRatio > 3.0) SetRatio(3.0);
    }
}

void TfrBarcode::MakeModules() {
    ClampRatio();
    // A ratio from outside (NaN, huge) must not overflow the widths.
    Double W1 = FModul * FRatio;
    if (!std::isfinite(W1) || W1 < 0) W1 = 0;
    if (W1 > 255) W1 = 255;
    // Module 1 with ratio 2 gives widths 1, 2, 3 and 4, which the symbologies written in width
    // digits rely on. Module 2 with ratio 2.5 gives 2, 5, 7 and 10, the third rounded down by the
    // integer division.
    FModules[0] = FModul;
    FModules[1] = static_cast<Integer>(Round(W1));
    FModules[2] = FModules[1] * 3 / 2;
    FModules[3] = FModules[1] * 2;
}

Integer TfrBarcode::ModuleWidth(char Code) const {
    switch (Code) {
    // The three ranges share the same four widths; colour and height are decided in DrawBarcode
    // from the code itself.
    case '0': case '1': case '2': case '3':
        return FModules[Code - '0'];
    case '5': case '6': case '7': case '8':
        return FModules[Code - '5'];
    case 'A': case 'B': case 'C': case 'D':
        return FModules[Code - 'A'];
    default:
        throw Exception("%s: internal Error", {ClassName()});
    }
}

void TfrBarcode::BadData(const char* Symbology) const {
    // Never returns, so callers use their looked-up pointer right after it without a further test.
    throw Exception("%s:%s bad Data <%s>", {ClassName(), AnsiString(Symbology), FText});
}

AnsiString TfrBarcode::MakeData() {
    MakeModules();
    // The type has to be checked before it indexes TypeInfos on the next line.
    if (FTyp >= frBarcodeTypeCount) throw Exception("%s: wrong BarcodeType", {ClassName()});
    if (TypeInfos[FTyp].Numeric) {
        // Assigned directly rather than through SetText, so trimming does not fire OnChange. The
        // symbologies below use digits as table indexes, which is why other characters must be
        // refused here.
        FText = Trim(FText);
        if (!IsNumericText(FText)) throw Exception("Barcode must be numeric");
    }
    switch (FTyp) {
    case bcCode_2_5_interleaved: return Code_2_5_interleaved();
    case bcCode_2_5_industrial: return Code_2_5_industrial();
    case bcCode_2_5_matrix: return Code_2_5_matrix();
    case bcCode39: return Code_39();
    case bcCode39Extended: return Code_39Extended();
    case bcCode128A: case bcCode128B: case bcCode128C:
    case bcCodeEAN128A: case bcCodeEAN128B: case bcCodeEAN128C:
        return Code_128();
    case bcCode93: return Code_93();
    case bcCode93Extended: return Code_93Extended();
    case bcCodeMSI: return Code_MSI();
    case bcCodePostNet: return Code_PostNet();
    case bcCodeCodabar: return Code_Codabar();
    case bcCodeEAN8: return Code_EAN8();
    case bcCodeEAN13: return Code_EAN13();
    case bcCodeUPC_A: return Code_UPC_A();
    case bcCodeUPC_E0: case bcCodeUPC_E1: return Code_UPC_E();
    case bcCodeUPC_Supp2: return Code_Supp2();
    case bcCodeUPC_Supp5: return Code_Supp5();
    }
    throw Exception("%s: wrong BarcodeType", {ClassName()});
}

AnsiString TfrBarcode::Code_2_5_interleaved() {
    // A pair is needed for every digit: an odd count gets a leading 0.
    if (FText.size() % 2) SetText("0" + FText);
    AnsiString Result = "5050";
    for (std::size_t I = 0; I + 1 < FText.size(); I += 2) {
        // The first digit of a pair lies in the bars and the second in the spaces between them.
        // "12" gives "6051505061".
        const char* Bars = Pattern25[FText[I] - '0'];
        const char* Spaces = Pattern25[FText[I + 1] - '0'];
        for (int J = 0; J < 5; ++J) {
            Result += Bars[J] == '1' ? '6' : '5';
            Result += Spaces[J] == '1' ? '1' : '0';
        }
    }
    return Result + "605";
}

AnsiString TfrBarcode::Code_2_5_industrial() {
    AnsiString Result = "606050";
    // Only the bars carry data and each is followed by a narrow space: digit 1 gives "6050505060".
    for (char C : FText)
        for (const char* P = Pattern25[C - '0']; *P; ++P)
            Result += *P == '1' ? "60" : "50";
    return Result + "605060";
}

AnsiString TfrBarcode::Code_2_5_matrix() {
    AnsiString Result = "705050";
    // Bars and spaces both carry data here. Five elements end with a bar, so a narrow space is
    // added to part the digits: 1 gives "605060".
    for (char C : FText)
        Result += WideNarrow(Pattern25[C - '0']) + "0";
    return Result + "70505";
}

AnsiString TfrBarcode::Code_39() {
    const AnsiString Star = WideNarrow(Code39Patterns[43]);
    AnsiString Result = Star + "0";
    int Sum = 0;
    for (char C : FText) {
        // strchr also finds the terminating zero, so a zero character is ruled out first. "*" is
        // refused because it would read as the stop sign.
        const char* P = C && C != '*' ? std::strchr(Code39Chars, C) : nullptr;
        if (!P) BadData("Code39");
        int Value = static_cast<int>(P - Code39Chars);
        Sum += Value;
        Result += WideNarrow(Code39Patterns[Value]) + "0";
    }
    // The check character is drawn but not added to FText. For "AB" the sum is 10 + 11 = 21, which
    // is "L".
    if (FCheckSum) Result += WideNarrow(Code39Patterns[Sum % 43]) + "0";
    return Result + Star;
}

AnsiString TfrBarcode::Code_39Extended() {
    const AnsiString Saved = FText;
    AnsiString Shifted;
    // Each character below 128 becomes one or two Code 39 characters, "a" turning into "+A";
    // characters from 128 up are left out.
    for (unsigned char C : Saved)
        if (C < 128) Shifted += FullAscii[C];
    // Code_39 reads FText, so the shifted text stands in for it during the call. Both ways out put
    // the caller's text back, or the pairs would be shown and shifted again at the next encoding.
    FText = Shifted;
    try {
        AnsiString Result = Code_39();
        FText = Saved;
        return Result;
    } catch (...) {
        FText = Saved;
        throw;
    }
}

AnsiString TfrBarcode::Code_128() {
    if (!IsCode128Type(FTyp)) throw Exception("%s: wrong BarcodeType in Code_128", {ClassName()});
    const bool Ean = FTyp >= bcCodeEAN128A;
    const int Set = Ean ? FTyp - bcCodeEAN128A : FTyp - bcCode128A; // 0 A, 1 B, 2 C
    if (Ean && FCheckSum) SetText(FText + CheckSumModulo10(FText));
    std::vector<int> Values;
    if (Set == 2) {
        if (FText.size() % 2) SetText("0" + FText);
        // Each pair of digits is one symbol: "1234" gives the values 12 and 34.
        for (std::size_t I = 0; I + 1 < FText.size(); I += 2) {
            const char A = FText[I], B = FText[I + 1];
            bool Pair = A >= '0' && A <= '9' && B >= '0' && B <= '9';
            Values.push_back(Pair ? (A - '0') * 10 + (B - '0') : 0);
        }
    } else {
        // Set A ends at character 95 and set B at 126. Both count from the space, so "A" has the
        // value 33.
        const int Last = Set == 0 ? 95 : 126;
        for (unsigned char C : FText) {
            if (C < 32 || C > Last) BadData("Code128");
            Values.push_back(C - 32);
        }
    }
    // Start symbols 103, 104 and 105 select sets A, B and C.
    const int Start = 103 + Set;
    AnsiString Widths = Code128Patterns[Start];
    long Sum = Start;
    long Position = 1;
    if (Ean) {
        Widths += Code128Patterns[Code128FNC1];
        // FNC1 takes position 1, so in the EAN types the first data symbol is weighted by 2.
        Sum += Code128FNC1 * Position++;
    }
    for (int V : Values) {
        Widths += Code128Patterns[V];
        // Reducing at every step keeps the sum small for long texts. "A" in set B gives 104 + 33 *
        // 1 = 137, so the check symbol is 34.
        Sum = (Sum + static_cast<long>(V) * Position++) % 103;
    }
    // The remainder is still needed here, since the loop does not run for an empty text and the
    // start value exceeds 102.
    Widths += Code128Patterns[Sum % 103];
    Widths += Code128Stop;
    return Convert(Widths);
}

AnsiString TfrBarcode::Code_93() {
    std::vector<int> Values;
    for (char C : FText) {
        const char* P = C ? std::strchr(Code93Chars, C) : nullptr;
        if (!P) BadData("Code93");
        Values.push_back(static_cast<int>(P - Code93Chars));
    }
    // Weights start at 1 on the last symbol and go back to 1 after MaxWeight.
    auto Check = [&](int MaxWeight) {
        long Sum = 0;
        int Weight = 1;
        for (std::size_t I = Values.size(); I-- > 0;) {
            Sum += static_cast<long>(Values[I]) * Weight;
            Weight = Weight == MaxWeight ? 1 : Weight + 1;
        }
        return static_cast<int>(Sum % 47);
    };
    // The order matters, because the second check covers the first. "A" has the value 10, so the
    // first is 10 and the second 10 * 1 + 10 * 2 = 30.
    Values.push_back(Check(20));
    Values.push_back(Check(15));
    AnsiString Widths = "111141";
    for (int V : Values)
        Widths += Code93Patterns[V];
    // The stop pattern with one closing bar added, which gives it an odd number of elements.
    Widths += "1111411";
    return Convert(Widths);
}

AnsiString TfrBarcode::Code_93Extended() {
    const AnsiString Saved = FText;
    AnsiString Shifted;
    for (unsigned char C : Saved) {
        if (C >= 128) continue;
        // A one-character entry is used as it stands. In a pair the first character becomes the
        // shift symbol, so "a", listed as "+A", gives "}A". This keeps a shift apart from the
        // plain "+" sign.
        for (const char* P = FullAscii[C]; *P; ++P) {
            // The first of a pair is the shift.
            bool Shift = P[1] != 0;
            char S = *P;
            if (Shift) S = S == '$' ? '[' : S == '%' ? ']' : S == '/' ? '{' : '}';
            Shifted += S;
        }
    }
    // Code_93 reads FText, so it holds the shifted text for the call and is restored on both ways
    // out.
    FText = Shifted;
    try {
        AnsiString Result = Code_93();
        FText = Saved;
        return Result;
    } catch (...) {
        FText = Saved;
        throw;
    }
}

AnsiString TfrBarcode::Code_MSI() {
    AnsiString Result = "60";
    // Each digit is four bits, highest first: a 1 is a wide bar with a narrow space, a 0 a narrow
    // bar with a wide space. 5 gives "51605160".
    auto Digit = [&](char C) {
        int D = C - '0';
        for (int Bit = 3; Bit >= 0; --Bit)
            Result += (D >> Bit) & 1 ? "60" : "51";
    };
    for (char C : FText)
        Digit(C);
    // The check digit is drawn whatever FCheckSum says, and FText does not receive it.
    Digit(CheckSumMSI(FText));
    return Result + "515";
}

AnsiString TfrBarcode::Code_PostNet() {
    AnsiString Result = "51";
    // A 1 is a full bar and a 0 a short one, all equally wide and equally spaced. A full bar
    // stands at each end of the code as a frame.
    for (char C : FText)
        for (const char* P = PostNetPatterns[C - '0']; *P; ++P)
            Result += *P == '1' ? "51" : "A1";
    return Result + "5";
}

AnsiString TfrBarcode::Code_Codabar() {
    // The start and stop letters are added here and do not appear in FText.
    AnsiString Result = WideNarrow(CodabarPatterns[16]) + "0";
    for (char C : FText) {
        const char* P = C ? std::strchr(CodabarChars, C) : nullptr;
        if (!P) BadData("Codabar");
        Result += WideNarrow(CodabarPatterns[P - CodabarChars]) + "0";
    }
    return Result + WideNarrow(CodabarPatterns[17]);
}

AnsiString TfrBarcode::Code_EAN8() {
    AnsiString Digits;
    if (FCheckSum) {
        // Taking the first seven digits makes this repeatable: the eight digits stored below lose
        // their check digit and get the same one again. "1234567" becomes "12345670".
        Digits = FixedLength(FText, 7);
        if (FCheckSumMethod == csmModulo10) Digits += CheckSumModulo10(Digits);
    } else {
        Digits = FixedLength(FText, 8);
    }
    if (Digits.size() != 8) throw Exception("Invalid Text len (EAN8)");
    // Stores the full number, so the text beside the bars includes padding and check digit.
    SetText(Digits);
    AnsiString Result = "505";
    for (int I = 0; I < 4; ++I)
        Result += EanDigit(Digits[I], SetA);
    Result += "05050";
    for (int I = 4; I < 8; ++I)
        Result += EanDigit(Digits[I], SetC);
    return Result + "505";
}

AnsiString TfrBarcode::Code_EAN13() {
    AnsiString Digits;
    if (FCheckSum) {
        Digits = FixedLength(FText, 12);
        if (FCheckSumMethod == csmModulo10) Digits += CheckSumModulo10(Digits);
    } else {
        Digits = FixedLength(FText, 13);
    }
    if (Digits.size() != 13) throw Exception("Invalid Text len (EAN13)");
    SetText(Digits);
    // The first digit has no bars of its own; it is carried by the choice of set A or B for the
    // next six. A leading 5 selects "ABBAAB".
    const char* Parity = Ean13Parity[Digits[0] - '0'];
    AnsiString Result = "505";
    for (int I = 1; I <= 6; ++I)
        Result += EanDigit(Digits[I], Parity[I - 1] == 'A' ? SetA : SetB);
    Result += "05050";
    // The right half is always from set C, whose digits start with a bar after the centre pattern.
    for (int I = 7; I <= 12; ++I)
        Result += EanDigit(Digits[I], SetC);
    return Result + "505";
}

AnsiString TfrBarcode::Code_UPC_A() {
    AnsiString Digits = FixedLength(FText, 12);
    if (FCheckSum && FCheckSumMethod == csmModulo10) {
        // Replaces the twelfth digit with the computed one, so encoding the stored text again
        // changes nothing.
        Digits = Digits.substr(0, 11) + CheckSumModulo10(Digits.substr(0, 11));
        SetText(Digits);
    }
    AnsiString Result = "505";
    for (int I = 0; I < 6; ++I)
        Result += EanDigit(Digits[I], SetA);
    Result += "05050";
    for (int I = 6; I < 12; ++I)
        Result += EanDigit(Digits[I], SetC);
    return Result + "505";
}

AnsiString TfrBarcode::Code_UPC_E() {
    const AnsiString Digits = FixedLength(FText, 7).substr(0, 6);
    const char NumberSystem = FTyp == bcCodeUPC_E1 ? '1' : '0';
    // The UPC-A number the six digits stand for.
    const AnsiString D = Digits;
    AnsiString A(1, NumberSystem);
    // The last digit tells where the zeros were left out, and each case builds 11 digits. For
    // number system 0, "123456" gives "01234500006" and "123450" gives "01200000345".
    switch (D[5]) {
    case '0': case '1': case '2':
        A += D.substr(0, 2) + D[5] + "0000" + D.substr(2, 3);
        break;
    case '3':
        A += D.substr(0, 3) + "00000" + D.substr(3, 2);
        break;
    case '4':
        A += D.substr(0, 4) + "00000" + D[4];
        break;
    default:
        A += D.substr(0, 5) + "0000" + D[5];
        break;
    }
    // With csmNone the parity still needs a check digit; it is computed but
    // not shown.
    const char Check = CheckSumModulo10(A);
    if (FCheckSum && FCheckSumMethod == csmModulo10) SetText(Digits + Check);
    // The check digit has no bars of its own; the mix of sets carries it. For "123456" it is 5, so
    // the row is "EooEEo".
    const char* Parity = UpcEParity[Check - '0'];
    AnsiString Result = "505";
    for (int I = 0; I < 6; ++I) {
        // Number system 1 uses the same rows with the two sets exchanged.
        bool Even = (Parity[I] == 'E') != (FTyp == bcCodeUPC_E1);
        Result += EanDigit(Digits[I], Even ? SetB : SetA);
    }
    return Result + "050505";
}

AnsiString TfrBarcode::Code_Supp2() {
    const AnsiString Digits = FixedLength(FText, 2);
    const int Value = (Digits[0] - '0') * 10 + (Digits[1] - '0');
    static const char* const Parity[4] = {"oo", "oE", "Eo", "EE"};
    // The value modulo 4 is carried by the choice of sets: 34 leaves 2, so 3 comes from set B and
    // 4 from set A.
    const char* P = Parity[Value % 4];
    return "506" + EanDigit(Digits[0], P[0] == 'E' ? SetB : SetA) + "05" +
           EanDigit(Digits[1], P[1] == 'E' ? SetB : SetA);
}

AnsiString TfrBarcode::Code_Supp5() {
    const AnsiString Digits = FixedLength(FText, 5);
    const char Check = CheckSumSupp5(Digits);
    // The sixth digit is for the text only. FixedLength cuts it off at the next encoding, so the
    // check stays the same.
    if (FCheckSum) SetText(Digits + Check);
    // Skips the first letter, leaving one letter for each of the five digits. "12345" has check 1
    // and so uses "EoEoo".
    const char* Parity = UpcEParity[Check - '0'] + 1;
    AnsiString Result = "506";
    for (int I = 0; I < 5; ++I) {
        if (I) Result += "05";
        Result += EanDigit(Digits[I], Parity[I] == 'E' ? SetB : SetA);
    }
    return Result;
}

Integer TfrBarcode::GetWidth() {
    // Runs the whole encoding, so asking for the width can raise on a bad text and can rewrite
    // FText.
    const AnsiString Data = MakeData();
    Integer Total = 0;
    for (char C : Data)
        Total += ModuleWidth(C);
    return Total;
}

void TfrBarcode::SetWidth(Integer Value) {
    const Integer Total = GetWidth();
    // Rounds down to whole modules: a symbol 95 wide at module 1, asked for 200, gets module 2.
    // The product is taken in 64 bits to avoid overflow.
    if (Total > 0) SetModul(static_cast<Integer>(static_cast<Int64>(FModul) * Value / Total));
}

void TfrBarcode::DrawBarcode(TCanvas* Canvas) {
    if (!Canvas) return;
    TFont SavedFont;
    TPen SavedPen;
    TBrush SavedBrush;
    SavedFont.Assign(Canvas->GetFont());
    SavedPen.Assign(Canvas->GetPen());
    SavedBrush.Assign(Canvas->GetBrush());
    // Gives the canvas its font, pen and brush back even if MakeData raises. It is declared after
    // the saved copies, so it is destroyed before them.
    struct TRestore {
        TCanvas* C;
        TFont& F;
        TPen& P;
        TBrush& B;
        ~TRestore() {
            C->GetFont()->Assign(&F);
            C->GetPen()->Assign(&P);
            C->GetBrush()->Assign(&B);
        }
    } Restore{Canvas, SavedFont, SavedPen, SavedBrush};

    const AnsiString Data = MakeData();
    Integer W = 0;
    for (char C : Data)
        W += ModuleWidth(C);
    const Double Alpha = FAngle / 180.0 * std::numbers::pi;
    const Double S = std::sin(Alpha), C = std::cos(Alpha);
    const Integer H = FHeight;
    // A coordinate that is not finite becomes 0 instead of an undefined conversion.
    auto R = [](Double V) { return static_cast<Integer>(std::isfinite(V) ? Round(V) : 0); };
    TPoint Origin{FLeft, FTop};
    // Turning about the top left corner would move the symbol out of place, so each quadrant
    // shifts the origin back until the turned symbol starts at FLeft and FTop. At 90 degrees a
    // symbol 95 wide moves down by 95 and runs upwards.
    if (S >= 0 && C >= 0) {
        Origin.Y += R(S * W);
    } else if (S >= 0) {
        Origin.X += -R(C * W);
        Origin.Y += R(S * W - C * H);
    } else if (C >= 0) {
        Origin.X += -R(S * H);
    } else {
        Origin.X += -R(C * W) - R(S * H);
        Origin.Y += -R(C * H);
    }
    Canvas->GetPen()->SetWidth(1);
    // At right angles every bar is an upright rectangle: it is filled as
    // one, covering the pixels its outline would, so that a stretched
    // drawing (a zoomed object's picture) widens the bars along with the
    // symbol; an outline's pen would keep its width in one direction only.
    const bool RightAngle = std::abs(S * C) < 1e-9;
    Integer X = 0;
    for (char Code : Data) {
        const Integer Wd = ModuleWidth(Code);
        // The codes are ordered so that everything from "5" up is a bar.
        const bool Bar = Code >= '5';
        // Short bars get two fifths of the height, 20 of 50. The sign of H is kept, so a negative
        // height still draws upwards.
        const Integer Ht = Code >= 'A' ? H * 2 / 5 : H;
        Canvas->GetPen()->SetColor(TColor(Bar ? FColorBar : FColor));
        Canvas->GetBrush()->SetColor(TColor(Bar ? FColorBar : FColor));
        Canvas->GetBrush()->SetStyle(bsSolid);
        // The outline includes its last pixel, hence the minus 1: a bar of width 2 at X 10 has
        // corners at 10 and 11.
        const TPoint Corners[4] = {{X, 0}, {X, Ht}, {X + Wd - 1, Ht}, {X + Wd - 1, 0}};
        std::vector<TPoint> Poly;
        // With Y growing downwards, a positive angle turns the symbol counterclockwise.
        for (const TPoint& P : Corners)
            Poly.push_back({R(C * P.X + S * P.Y) + Origin.X, R(-S * P.X + C * P.Y) + Origin.Y});
        if (RightAngle) {
            TRect Box{Poly[0].X, Poly[0].Y, Poly[0].X, Poly[0].Y};
            // Turning or a negative height changes which corner is top left, so the box is taken
            // from the smallest and largest coordinates.
            for (const TPoint& P : Poly) {
                Box.Left = std::min(Box.Left, P.X);
                Box.Top = std::min(Box.Top, P.Y);
                Box.Right = std::max(Box.Right, P.X);
                Box.Bottom = std::max(Box.Bottom, P.Y);
            }
            ++Box.Right; // the outline's last column and row are its own
            ++Box.Bottom;
            // A pen-less polygon fills exactly its box and scales exactly
            // (a filled rectangle is recorded one pixel larger, which a
            // stretched picture would widen to a whole module).
            Canvas->GetPen()->SetStyle(psClear);
            Canvas->Polygon(
                {{Box.Left, Box.Top}, {Box.Right, Box.Top}, {Box.Right, Box.Bottom}, {Box.Left, Box.Bottom}});
            Canvas->GetPen()->SetStyle(psSolid);
        } else {
            Canvas->Polygon(Poly);
        }
        // Spaces advance the position too, so each element starts where the last one ended.
        X += Wd;
    }
}
