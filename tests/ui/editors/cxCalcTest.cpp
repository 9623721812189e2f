// The calculator: its engine over key sequences (against Python's decimal
// arithmetic too), the error state, memory, the length limit, its metrics
// and layout; the calc edit's properties, typed characters and the value.
#include "ui/editors/cxCalc.h"

#include "ControlTestSupport.h"
#include "OutsideTool.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditDefaultValuesProvider.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxEditRepositoryItems.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

// A calculator with a display of its own.
class TTestCalculator : public TcxCustomCalculator {
    K_CLASS(TTestCalculator, TcxCustomCalculator)
public:
    TTestCalculator() = default;
    // The engine reads and writes its number as text through this pair, so Display is both the
    // input to the next operation and the result the tests compare.
    void GetDisplay(AnsiString& Text) override { Text = Display; }
    void SetDisplay(const AnsiString& Text) override { Display = Text; }
    AnsiString Display = "0";
};

// Names for the keys other than digits. Digits are worked out in PressKeys, and a name that is not
// in this map throws out of at().
const std::map<std::string, int> KeyButtons = {
    {"back", cbBack}, {"CE", cbCancelEntry}, {"C", cbClear},   {"MC", cbMC},   {"MR", cbMR},   {"MS", cbMS},
    {"M+", cbMPlus},  {"+/-", cbSign},       {".", cbDecimal}, {"/", cbDiv},   {"*", cbMul},   {"-", cbSub},
    {"+", cbAdd},     {"sqrt", cbSqrt},      {"%", cbPercent}, {"1/x", cbRev}, {"=", cbEqual},
};

// Keys are split at white space, so "1 2" is two digits while "12" would be looked up as a name
// and throw.
void PressKeys(TcxCustomCalculator& C, const std::string& Keys) {
    std::istringstream In(Keys);
    for (std::string K; In >> K;) {
        // The length check keeps "1/x" from being taken for the digit 1. The digit buttons are
        // numbered in sequence from cbNum0.
        if (K.size() == 1 && K[0] >= '0' && K[0] <= '9')
            C.ExecuteButton(cbNum0 + (K[0] - '0'));
        else
            C.ExecuteButton(KeyButtons.at(K));
    }
}

struct CalcTest : ::testing::Test {
    TTestCalculator Calc;
    std::shared_ptr<TRecordingSoundSink> Sounds = std::make_shared<TRecordingSoundSink>();
    std::shared_ptr<TSoundSink> Saved;
    void SetUp() override {
        // The sound sink is global, so the earlier one is kept and put back in TearDown; otherwise
        // later tests would go on recording here.
        Saved = GetSoundSink();
        SetSoundSink(Sounds);
    }
    void TearDown() override { SetSoundSink(Saved); }
    // The calculator is not reset between calls: pending operator, memory and error state carry
    // over, and a test starts anew with "C".
    AnsiString After(const std::string& Keys) {
        PressKeys(Calc, Keys);
        return Calc.Display;
    }
    int Beeps() {
        // Waiting first lets sounds still under way be recorded. The count runs from the start of
        // the test and is not reset by reading it.
        WaitForSoundIdle();
        int N = 0;
        for (const auto& S : Sounds->GetEvents())
            if (S.Kind == TSoundEvent::skMessageBeep) ++N;
        return N;
    }
};

TEST_F(CalcTest, KeySequencesShowTheirResults) {
    // Percent takes its base from the left operand: 200 + 10 % adds 20 and shows 220 without "=",
    // while 200 * 10 % gives 20. With nothing pending, as after "2 + 3 =", it leaves the 5 alone.
    // In "2 + 9 sqrt 1 =" the root 3 becomes 31, hence 33. Back on a single digit gives "0", also
    // when a minus stands before it.
    const struct {
        const char* Keys;
        const char* Display;
    } Cases[] = {
        {"5 + * 3 =", "15"}, // the second operator replaces the first
        {"2 0 0 + 1 0 %", "220"},
        {"2 0 0 * 1 0 %", "20"},
        {"2 + 9 sqrt =", "5"},
        {"2 + 9 sqrt 1 =", "33"}, // a digit after sqrt extends the root
        {"8 / 0 =", "Error"},
        {"1 2 back", "1"},
        {"7 +/- back", "0"},
        {"7 back", "0"},
        {"2 + 3 = back", "0"},
        {"1 . 5 * 2 =", "3"},
        {"1 / 3 =", "0.333333333333333"},
        {"3 = =", "3"}, // "=" does not repeat
        {"2 + 3 = %", "5"},
        {"4 1/x", "0.25"},
        {"9 +/-", "-9"},
        {"1 . . 5", "1.5"},
    };
    for (const auto& C : Cases) {
        // A new calculator for each row keeps an error or a pending operator from leaking into the
        // next one.
        TTestCalculator Fresh;
        PressKeys(Fresh, C.Keys);
        EXPECT_EQ(Fresh.Display, C.Display) << C.Keys;
    }
}

TEST_F(CalcTest, ErrorsBlockEveryButtonButTheClears) {
    int Errors = 0;
    Calc.OnCalcError = [&](TObject*) { ++Errors; };
    EXPECT_EQ(After("8 / 0 ="), "Error");
    // State 2 is the error state and 0 the state after "C".
    EXPECT_EQ(Calc.GetCalcState(), 2);
    EXPECT_EQ(Errors, 1);
    EXPECT_EQ(Beeps(), 1);
    // A blocked button is not silent: it raises the event and the beep once more.
    EXPECT_EQ(After("5"), "Error") << "a digit shows the error again";
    EXPECT_EQ(Errors, 2);
    EXPECT_EQ(Beeps(), 2);
    EXPECT_EQ(After("C"), "0");
    EXPECT_EQ(Calc.GetCalcState(), 0);
    EXPECT_EQ(After("4 +/- sqrt"), "Error");
    EXPECT_EQ(Beeps(), 3);
    // CE also lifts the error left by the root; only then can 0 be entered and its reciprocal fail
    // anew.
    EXPECT_EQ(After("CE 0 1/x"), "Error");
    EXPECT_EQ(Beeps(), 4);
    Calc.SetBeepOnError(false);
    // The error from 1/x still stands here, so this digit is refused as before, only without the
    // sound.
    EXPECT_EQ(After("1"), "Error");
    EXPECT_EQ(Beeps(), 4) << "no beep without BeepOnError";
}

// A result beyond the extended range is an error, not a text the next
// operation cannot read.
TEST_F(CalcTest, ANonFiniteResultIsAnError) {
    int Errors = 0;
    Calc.OnCalcError = [&](TObject*) { ++Errors; };
    // The number is set directly because the length limit would not let it be typed. It fits the
    // extended range, but its square, 1e9800, does not.
    Calc.SetDisplayNumber(1e4900L);
    EXPECT_EQ(Calc.Display, "1E4900");
    PressKeys(Calc, "MS * MR =");
    EXPECT_EQ(Calc.Display, "Error");
    EXPECT_EQ(Errors, 1);
    // With "Error" on the display these keys must be refused before the text is read as a number.
    EXPECT_NO_THROW(PressKeys(Calc, "+ 1 ="));
    EXPECT_EQ(After("C 2 + 2 ="), "4");
}

TEST_F(CalcTest, ClearsKeepTheMemoryWhichEnablesItsButtons) {
    EXPECT_TRUE(Calc.GetButton(cbMC).Disabled);
    EXPECT_TRUE(Calc.GetButton(cbMR).Disabled);
    PressKeys(Calc, "4 2 MS");
    EXPECT_FALSE(Calc.GetButton(cbMC).Disabled);
    EXPECT_FALSE(Calc.GetButton(cbMR).Disabled);
    for (const char* Clear : {"CE", "C"}) {
        EXPECT_EQ(After(std::string("1 + 2 ") + Clear), "0");
        // cbEqual as the last operator means nothing is pending, so both clears also drop the "+"
        // typed before them.
        EXPECT_EQ(Calc.GetLastOperator(), cbEqual) << Clear;
        EXPECT_EQ(After("MR"), "42") << Clear;
    }
    // The memory still holds 42, and adding 8 makes 50.
    EXPECT_EQ(After("C 8 M+ MR"), "50");
    PressKeys(Calc, "MC");
    EXPECT_TRUE(Calc.GetButton(cbMR).Disabled);
    // Something is stored again so that the zero checked below comes from the layout and not from
    // MC.
    PressKeys(Calc, "5 MS");
    Calc.LayoutButtons();
    EXPECT_EQ(Calc.GetCalcMemory(), 0) << "every layout (each opening) clears the memory";
    EXPECT_TRUE(Calc.GetButton(cbMC).Disabled);
}

TEST_F(CalcTest, NumbersTakeAtMostPrecisionCharacters) {
    // Sixteen digits are typed against the default precision of 15, and the last is refused.
    EXPECT_EQ(After("1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7"), "123456789123456");
    EXPECT_EQ(Beeps(), 1) << "the refused digit beeps";
    // The minus does not count: 14 digits, the sign and one more digit make 15 digits in 16
    // characters.
    EXPECT_EQ(After("C 1 2 3 4 5 6 7 8 9 1 2 3 4 5 +/- 6"), "-123456789123456");
    EXPECT_EQ(Calc.Display.size(), 16u);
    // The decimal point does count: the 1, the point and 13 decimals fill the 15 places, so the
    // final 6 is refused.
    EXPECT_EQ(After("C 1 . 2 3 4 5 6 7 8 9 1 2 3 4 5 6"), "1.2345678912345");
}

// The shift state decides as much as the key: plain C clears but Ctrl+C belongs to no button, and
// plain R is the reciprocal while Ctrl+R recalls the memory.
TEST_F(CalcTest, KeysAndCharactersMapToTheirButtons) {
    const struct {
        Word Key;
        TShiftState Shift;
        int Button;
    } Keys[] = {{VK_DELETE, {}, cbCancelEntry},
                {VK_ESCAPE, {}, cbClear},
                {'C', {}, cbClear},
                {'C', {ssCtrl}, cbNone},
                {'L', {ssCtrl}, cbMC},
                {'R', {ssCtrl}, cbMR},
                {'M', {ssCtrl}, cbMS},
                {'P', {ssCtrl}, cbMPlus},
                {VK_F9, {}, cbSign},
                {'R', {}, cbRev},
                {VK_RETURN, {}, cbEqual}};
    for (const auto& K : Keys)
        EXPECT_EQ(TcxCustomCalculator::KeyToButton(K.Key, K.Shift), K.Button) << K.Key;
    const struct {
        char C;
        int Button;
    } Chars[] = {{8, cbBack},  {'0', cbNum0}, {'9', cbNum9},    {'/', cbDiv},   {'*', cbMul}, {'-', cbSub},
                 {'+', cbAdd}, {'@', cbSqrt}, {'%', cbPercent}, {'=', cbEqual}, {'x', cbNone}};
    for (const auto& C : Chars)
        EXPECT_EQ(TcxCustomCalculator::CharToButton(C.C), C.Button) << C.C;
    // The separator is a regional setting read at run time, so it is checked against its current
    // value and not as a fixed character in the table.
    EXPECT_EQ(TcxCustomCalculator::CharToButton(DecimalSeparator), cbDecimal);
}

TEST_F(CalcTest, MetricsAndLayoutAtButtonHeight22) {
    // Buttons are 28 by 22 with gaps of 3, so columns step by 31 and rows by 25. The last column
    // starts at 41 + 4 * 31 = 165 and ends at 193, and one more gap gives the width 196. The last
    // row starts at 3 + 4 * 25 = 103 and ends at 125, giving the height 128.
    Calc.UpdateMetrics(196, 128);
    EXPECT_EQ(Calc.GetBtnHeight(), 22);
    EXPECT_EQ(Calc.GetBtnWidth(), 28);
    EXPECT_EQ(Calc.GetHGap(), 3);
    EXPECT_EQ(Calc.GetVGap(), 3);
    EXPECT_EQ(Calc.GetWideBtnWidth(), 48);
    EXPECT_EQ(Calc.GetCalcFontSize(), 8);
    EXPECT_EQ(Calc.GetCalculatorWidth(), 196);
    EXPECT_EQ(Calc.GetCalculatorHeight(), 128);
    // Memory column at x 3, the grid from x 28 + 9 + 4 = 41; "C" ends at column 4's right edge.
    EXPECT_EQ(Calc.GetButton(cbMC).Bounds, Rect(3, 28, 31, 50));
    EXPECT_EQ(Calc.GetButton(14).Bounds, Rect(41, 28, 69, 50)) << "7 at row 1, column 0";
    EXPECT_EQ(Calc.GetButton(cbEqual).Bounds, Rect(165, 103, 193, 125));
    // The three wide buttons are placed from the right: 193 - 48 = 145 for "C", then a gap of 3
    // puts the right edge of CE at 142, and Back follows the same way.
    EXPECT_EQ(Calc.GetButton(cbClear).Bounds, Rect(145, 3, 193, 25));
    EXPECT_EQ(Calc.GetButton(cbCancelEntry).Bounds, Rect(94, 3, 142, 25));
    EXPECT_EQ(Calc.GetButton(cbBack).Bounds, Rect(43, 3, 91, 25));
    EXPECT_EQ(Calc.ButtonAtPoint(50, 30), 14);
    // The corner lies in the margin, which belongs to no button.
    EXPECT_EQ(Calc.ButtonAtPoint(0, 0), cbNone);
    const struct {
        int B;
        const char* Caption;
        TColor Color;
    } Captions[] = {{cbBack, "Back", RGB(128, 0, 0)}, {cbMC, "MC", RGB(255, 0, 0)},
                    {cbNum0, "0", RGB(0, 0, 255)},    {cbSqrt, "sqrt", RGB(0, 0, 128)},
                    {cbRev, "1/x", RGB(0, 0, 128)},   {cbEqual, "=", RGB(255, 0, 0)}};
    for (const auto& C : Captions) {
        EXPECT_EQ(Calc.GetButton(C.B).Caption, C.Caption);
        EXPECT_EQ(Calc.GetButton(C.B).FontColor, C.Color);
    }
    // A larger control grows the buttons; never below 22.
    Calc.UpdateMetrics(396, 262);
    EXPECT_GT(Calc.GetBtnHeight(), 40);
    Calc.UpdateMetrics(50, 30);
    EXPECT_EQ(Calc.GetBtnHeight(), 22);
}

TEST_F(CalcTest, PasteCleansTheCurrencyAndReadsNoNumberAsZero) {
    // The currency text is global, so it is put back at the end. The checks in between are EXPECT
    // and not ASSERT, so a failed one does not skip that.
    const AnsiString Currency = FormatSettings.CurrencyString;
    FormatSettings.CurrencyString = "EUR";
    // Both the outer spaces and the currency text must go before the rest is read as a number.
    Clipboard()->SetAsText(" 12.5EUR ");
    Calc.PasteDisplay();
    EXPECT_EQ(Calc.Display, "12.5");
    EXPECT_EQ(Calc.GetCalcState(), 1);
    Clipboard()->SetAsText("twelve");
    Calc.PasteDisplay();
    EXPECT_EQ(Calc.Display, "0");
    FormatSettings.CurrencyString = Currency;
}

// Random key sequences over every button against Python's decimal arithmetic.
TEST_F(CalcTest, KeySequencesAgreeWithDecimalArithmetic) {
    if (access("/usr/bin/python3", X_OK) != 0) OUTSIDE_TOOL_MISSING() << "no /usr/bin/python3";
    // A key is drawn evenly from the 30 entries, so "9", "7" and "=", listed twice, come up twice
    // as often as the others.
    const char* Pool[] = {"0",    "1",   "2",   "3",    "4",  "5", "6",  "7",  "8",  "9",
                          "9",    "7",   ".",   "+",    "-",  "*", "/",  "%",  "=",  "=",
                          "sqrt", "1/x", "+/-", "back", "CE", "C", "MS", "M+", "MR", "MC"};
    // The fixed seed gives the same sequences in every run, so a mismatch can be repeated.
    std::mt19937 Rng(7);
    char Name[] = "/tmp/keldro_calc_XXXXXX";
    const int Fd = mkstemp(Name);
    ASSERT_GE(Fd, 0);
    // mkstemp has created the file and filled in the name; the descriptor is not needed because
    // the stream opens the file by name.
    close(Fd);
    {
        // The stream lives in a block of its own so that it is flushed and closed before Python
        // reads the file.
        std::ofstream Out(Name);
        for (int N = 0; N < 600; ++N) {
            TTestCalculator C;
            // One sequence in three runs at the full 15 digits; the others draw a precision from 1
            // to 15.
            const int Precision = N % 3 == 0 ? 15 : static_cast<int>(Rng() % 15) + 1;
            C.SetPrecision(static_cast<Byte>(Precision));
            C.SetBeepOnError(false);
            std::string Seq;
            // Between 2 and 15 keys.
            const int Length = static_cast<int>(Rng() % 14) + 2;
            for (int I = 0; I < Length; ++I) {
                const char* K = Pool[Rng() % std::size(Pool)];
                Seq += (Seq.empty() ? "" : " ") + std::string(K);
            }
            PressKeys(C, Seq);
            // One line holds the precision, the keys and the display, parted by tabs, since the
            // keys themselves contain spaces.
            Out << Precision << "\t" << Seq << "\t" << C.Display << "\n";
        }
        // Overflow ends in "Error": squaring through the memory.
        std::string Squares = "9 9 9 9 9 9 9 9 9 9";
        // Ten nines are about 1e10 and each round doubles the exponent: eight rounds reach about
        // 1e2560, and the ninth would need 1e5120, beyond the extended range. The tenth then runs
        // in the error state.
        for (int I = 0; I < 10; ++I)
            Squares += " MS * MR =";
        Out << "15\t" << Squares << "\t";
        TTestCalculator Big;
        PressKeys(Big, Squares);
        Out << Big.Display << "\n";
    }
    std::string Output;
    const int Status = RunCommand(std::string("/usr/bin/python3 ") + KELDRO_SOURCE_DIR +
                                      "/tests/ui/editors/calc_reference.py " + Name,
                                  Output);
    // The file is removed before the checks, so it does not stay behind when they fail.
    unlink(Name);
    EXPECT_EQ(Status, 0) << Output;
    // Agreement means no output at all; what the script prints is shown as the failure text.
    EXPECT_EQ(Output, "");
}

// --- the calc edit's properties

class TPrecisionProvider : public TcxCustomEditDefaultValuesProvider {
    K_CLASS(TPrecisionProvider, TcxCustomEditDefaultValuesProvider)
public:
    // Differs from the built-in 15, so the test can tell which of the two was used.
    int GetDefaultPrecision() override { return 7; }
};

TEST(CalcEditProperties, PrecisionReadsAtMost15AndFallsBackToTheProvider) {
    TcxCalcEditProperties P;
    EXPECT_EQ(P.GetPrecision(), 15);
    EXPECT_FALSE(P.IsPrecisionStored());
    TPrecisionProvider Provider;
    P.SetDefaultValuesProvider(&Provider);
    EXPECT_EQ(P.GetPrecision(), 7);
    P.SetPrecision(20);
    // The value 20 is above the limit and reads as 15. It also overrides the provider's 7, since a
    // stored precision comes first.
    EXPECT_EQ(P.GetPrecision(), 15);
    EXPECT_TRUE(P.IsPrecisionStored());
    // The provider is a local declared after P and so is destroyed before it; P must let go of it
    // first.
    P.SetDefaultValuesProvider(nullptr);
    TcxCalcEditProperties Copy;
    Copy.Assign(&P);
    // Assign has to carry over that the precision was set, not just the number.
    EXPECT_TRUE(Copy.IsPrecisionStored());
    EXPECT_TRUE(P.GetBeepOnError());
    EXPECT_FALSE(P.GetQuickClose());
    EXPECT_FALSE(P.GetPopupSizeable());
    EXPECT_FALSE(P.GetImmediateDropDown());
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxCalcEditProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "CalcEdit|Represents an edit control with a dropdown calculator window");
    TcxEditRepository Repository;
    auto* Item = Repository.CreateItem(TcxEditRepositoryCalcItem::ClassRef());
    EXPECT_EQ(Item->GetProperties()->ClassType(), TcxCalcEditProperties::ClassRef());
}

TEST(CalcEditProperties, TextToNumberKeepsTheDoubleRange) {
    // The limits are those of a double although the result is an extended: the largest is about
    // 1.797e308 and the smallest above zero about 4.94e-324. So 4e-324 is refused and not rounded
    // up to the smallest.
    const struct {
        const char* Text;
        bool Ok;
    } Cases[] = {{"0", true},       {"1.7e308", true}, {"1.8e308", false}, {"5e-324", true},
                 {"4e-324", false}, {"-12.5", true},   {"abc", false},     {"", false}};
    for (const auto& C : Cases) {
        // Starting from 1 shows that a failed conversion really writes 0 and does not just leave
        // the variable alone.
        Extended V = 1;
        EXPECT_EQ(TcxCustomCalcEditProperties::TextToNumber(C.Text, V), C.Ok) << C.Text;
        if (!C.Ok) {
            EXPECT_EQ(V, 0);
        }
    }
}

struct CalcEditTest : TControlTest {
    TcxCalcEdit* Edit = nullptr;
    void SetUp() override {
        TControlTest::SetUp();
        Edit = new TcxCalcEdit(Form);
        // Unlike in Delphi, new does not run AfterConstruction here, so it is called by hand
        // before the edit gets its parent.
        Edit->AfterConstruction();
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 21);
        Pump();
    }
};

TEST_F(CalcEditTest, TypedCharactersMustKeepTheTextANumber) {
    EXPECT_EQ(Edit->GetValue(), 0);
    Edit->SetEditValue(Variant(AnsiString()));
    Edit->SetSelStart(0);
    EXPECT_TRUE(Edit->IsValidChar('-')) << "a minus into an empty text";
    EXPECT_FALSE(Edit->IsValidChar('x'));
    EXPECT_TRUE(Edit->IsValidChar('5'));
    Edit->SetEditValue(Variant(AnsiString("1.7e30")));
    // Position 6 is behind the last character of "1.7e30", so the tried character is judged as
    // appended to it.
    Edit->SetSelStart(6);
    EXPECT_TRUE(Edit->IsValidChar('8')) << "1.7e308 is the largest";
    // This would make 1.7e309, which no double can hold.
    EXPECT_FALSE(Edit->IsValidChar('9'));
    Edit->SetValue(12.5);
    EXPECT_EQ(Edit->GetValue(), 12.5L);
    Variant V;
    Edit->ConvertDisplayToEditValue(Variant(AnsiString(" 3.25 ")), V, true);
    EXPECT_EQ(V.AsDouble(), 3.25);
    Edit->ConvertDisplayToEditValue(Variant(AnsiString("zz")), V, true);
    // Text that is no number becomes Null here, not zero.
    EXPECT_TRUE(VarIsNull(V));
}

TEST_F(CalcEditTest, TheDropDownWritesIntoTheTextAndEscKeepsIt) {
    TcxPopupCalculator* C = Edit->GetCalculator();
    Edit->SetFocus();
    Pump();
    // The handler runs as part of opening the drop-down, so the keys and Esc are already handled
    // when the checks after DropDown are reached.
    Edit->GetProperties()->OnPopup = [&](TObject*) {
        C->ExecuteButton(cbNum0 + 4);
        C->ExecuteButton(cbNum0 + 2);
        EXPECT_EQ(Edit->GetText(), "42") << "the display is the editor's text";
        // The key goes to the calculator's window, not the edit's, because that is the window
        // being closed.
        SendMessage(C->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
    };
    Edit->DropDown();
    Pump();
    EXPECT_FALSE(Edit->HasPopupWindow());
    EXPECT_EQ(Edit->GetText(), "42");
}

TEST_F(CalcEditTest, AnErrorLeftInTheTextBecomesZero) {
    TcxPopupCalculator* C = Edit->GetCalculator();
    Edit->SetFocus();
    Pump();
    Edit->GetProperties()->OnPopup = [&](TObject*) {
        // The calculator has no display of its own here, so the word "Error" really lands in the
        // edit's text and must not survive as its value.
        PressKeys(*C, "1 / 0 =");
        EXPECT_EQ(Edit->GetText(), "Error");
        C->HidePopup();
    };
    Edit->DropDown();
    Pump();
    EXPECT_EQ(Edit->GetValue(), 0);
}

TEST_F(CalcEditTest, ReopeningTheDropDownClearsTheMemoryAndThePendingOperation) {
    TcxPopupCalculator* C = Edit->GetCalculator();
    Edit->SetFocus();
    Pump();
    Edit->DropDown();
    Pump();
    ASSERT_TRUE(Edit->HasPopupWindow()) << "the drop-down keeps no loop of its own";
    // Leaves both things a reopening has to clear: 7 in the memory and a "+" waiting for its
    // second operand.
    PressKeys(*C, "7 MS 3 +");
    EXPECT_EQ(C->GetCalcMemory(), 7);
    EXPECT_FALSE(C->GetButton(cbMR).Disabled);
    C->HidePopup();
    Pump();
    EXPECT_FALSE(Edit->HasPopupWindow());
    Edit->DropDown();
    Pump();
    EXPECT_EQ(C->GetCalcMemory(), 0) << "a new opening starts with an empty memory";
    EXPECT_TRUE(C->GetButton(cbMR).Disabled);
    EXPECT_EQ(C->GetLastOperator(), cbEqual) << "and no pending operation";
    C->HidePopup();
    Pump();
}

// A float value holds a double; the calc edit's Value gives back the
// extended number it was set to, typed or computed, while the value is
// still the double made from it.
TEST_F(CalcEditTest, TheValueKeepsTheExtendedNumber) {
    const Extended Third = 1.0L / 3;
    // Where long double is no wider than double, the comparisons below could not tell the kept
    // number from the rounded one.
    ASSERT_NE(Third, static_cast<Extended>(static_cast<double>(Third))) << "the test needs a wider extended";
    Edit->SetValue(Third);
    EXPECT_EQ(Edit->GetValue(), Third);
    EXPECT_EQ(Edit->GetEditValue().GetVType(), varDouble);
    // A value set from elsewhere is read as it is.
    Edit->SetEditValue(Variant(0.5));
    // The third kept from SetValue must not be returned once another edit value has replaced it.
    EXPECT_EQ(Edit->GetValue(), 0.5L);

    // Typed text.
    Edit->SetFocus();
    Pump();
    Edit->SetEditingText("0.1");
    // Editing text becomes the value only through validation.
    ASSERT_TRUE(Edit->ValidateEdit(true));
    EXPECT_EQ(Edit->GetValue(), StrToFloat("0.1"));
    // 0.1 has no exact binary form, so the extended read from the text differs from the double 0.1
    // widened afterwards.
    EXPECT_NE(Edit->GetValue(), static_cast<Extended>(0.1));

    // The drop-down's result through the text.
    TcxPopupCalculator* C = Edit->GetCalculator();
    Edit->GetProperties()->OnPopup = [&](TObject*) {
        PressKeys(*C, "2 / 3 =");
        C->HidePopup();
    };
    Edit->DropDown();
    Pump();
    EXPECT_FALSE(Edit->HasPopupWindow());
    const AnsiString Shown = Edit->GetText();
    // The text carries 15 digits, so the value below is that of the shown text and not the full
    // 2/3.
    EXPECT_EQ(Shown, FloatToStrF(2.0L / 3, ffGeneral, 15, 0));
    ASSERT_TRUE(Edit->ValidateEdit(true));
    EXPECT_EQ(Edit->GetValue(), StrToFloat(Shown));
    // Confirms that the value did not pass through a double on its way from the text.
    EXPECT_NE(Edit->GetValue(), static_cast<Extended>(static_cast<double>(StrToFloat(Shown))));
}

class TSettablePrecisionProvider : public TcxCustomEditDefaultValuesProvider {
    K_CLASS(TSettablePrecisionProvider, TcxCustomEditDefaultValuesProvider)
public:
    int GetDefaultPrecision() override { return Precision; }
    // Can be changed during a test; the provider notifies nobody, so the properties have to be
    // told by a call.
    int Precision = 12;
};

// A regional-format change reaches the editor through its format handler
// only: the properties-change handling (which brings the calculator in step
// with the properties) does not run for it.
TEST_F(CalcEditTest, ARegionalFormatChangeIsNoPropertiesChange) {
    TSettablePrecisionProvider Provider;
    TcxCustomCalcEditProperties* P = Edit->GetProperties();
    P->SetDefaultValuesProvider(&Provider);
    P->Changed();
    // Changed has taken the provider's 12 over into the calculator, which gives the next step a
    // known start.
    ASSERT_EQ(Edit->GetCalculator()->GetPrecision(), 12);
    Provider.Precision = 9;
    P->FormatChanged();
    // The provider already says 9, so the old 12 shows that the calculator was not brought up to
    // date.
    EXPECT_EQ(Edit->GetCalculator()->GetPrecision(), 12);
    P->Changed();
    EXPECT_EQ(Edit->GetCalculator()->GetPrecision(), 9);
    // The provider is a local of this test, while the edit and its properties live on in the
    // fixture.
    P->SetDefaultValuesProvider(nullptr);
}

TEST_F(CalcEditTest, AButtonActsOnReleaseOnlyOverItself) {
    TcxPopupCalculator* C = Edit->GetCalculator();
    Edit->SetFocus();
    Pump();
    Edit->DropDown();
    Pump();
    ASSERT_TRUE(Edit->HasPopupWindow());
    PressKeys(*C, "7");
    const HWND H = C->GetHandle();
    // Packs the middle of a button into the message parameter, in the coordinates of the
    // calculator's window.
    auto Centre = [&](int B) {
        const TRect R = C->GetButton(B).Bounds;
        return static_cast<LPARAM>(MAKELPARAM((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
    };
    const int Eight = cbNum0 + 8, Nine = cbNum0 + 9;
    const struct {
        const char* Name;
        bool Back; // moves back over the button before the release
        const char* Text;
    } Cases[] = {{"dragged off", false, "7"}, {"dragged off and back", true, "78"}};
    for (const auto& K : Cases) {
        SCOPED_TRACE(K.Name);
        SendMessage(H, WM_LBUTTONDOWN, MK_LBUTTON, Centre(Eight));
        EXPECT_TRUE(C->GetButton(Eight).Down);
        EXPECT_EQ(Edit->GetText(), "7") << "nothing acts on the press";
        // The press stays tied to the button it began on: leaving it lifts that button but does
        // not push down the one now under the mouse.
        SendMessage(H, WM_MOUSEMOVE, MK_LBUTTON, Centre(Nine));
        EXPECT_FALSE(C->GetButton(Eight).Down);
        EXPECT_FALSE(C->GetButton(Nine).Down);
        // In the first row the release lands on 9, and neither 8 nor 9 may act; in the second it
        // lands on 8 again, which then does.
        const int Over = K.Back ? Eight : Nine;
        if (K.Back) SendMessage(H, WM_MOUSEMOVE, MK_LBUTTON, Centre(Eight));
        SendMessage(H, WM_LBUTTONUP, 0, Centre(Over));
        Pump();
        EXPECT_FALSE(C->GetButton(Eight).Down);
        EXPECT_EQ(Edit->GetText(), K.Text);
    }
    C->HidePopup();
    Pump();
}

} // namespace
