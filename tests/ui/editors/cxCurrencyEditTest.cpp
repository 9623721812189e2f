// The currency edit: typing held to a number with at most DecimalPlaces
// decimals, the empty text as Null or 0, a paste that is no number undone,
// and Value clamped into the bounds.
#include "ui/editors/cxCurrencyEdit.h"

#include "TextEditTestSupport.h"
#include "platform/os/Sound.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ExtCtrls.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editframework/cxFormats.h"
#include "ui/editframework/cxTextEdit.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

// Checks the currency editor from two sides: its properties, text conversion and streamed form
// without a window, and its reaction to keys, pastes and assigned values on a live form. The
// fixture swaps the shared sound sink for a counter around each test, so a refused key shows up as
// a number. Tests that type must focus the editor first. The shown text and the edit value are
// read separately, because text such as a lone minus can stand in the editor without being a
// number.
class TBeepCounter : public TSoundSink {
public:
    void Play(const TSoundEvent& Event) override {
        if (Event.Kind == TSoundEvent::skMessageBeep) ++Beeps;
    }
    std::atomic<int> Beeps{0};
};

struct CurrencyEditTest : TTextEditFixture<TcxCurrencyEdit> {
    TcxCurrencyEditProperties* Props() { return Edit->GetCurrencyEditProperties(); }
    std::shared_ptr<TBeepCounter> Counter = std::make_shared<TBeepCounter>();
    std::shared_ptr<TSoundSink> Saved;
    void SetUp() override {
        TTextEditFixture::SetUp();
        Saved = GetSoundSink();
        SetSoundSink(Counter);
    }
    // The old sink returns before the base teardown, so sounds made while the form goes away no
    // longer reach the counter.
    void TearDown() override {
        SetSoundSink(Saved);
        TTextEditFixture::TearDown();
    }
    // Waits until sounds are done, or a late beep would count towards the next call. The exchange
    // reads and resets in one step, so each call returns the beeps since the previous one.
    int Beeps() {
        WaitForSoundIdle();
        return Counter->Beeps.exchange(0);
    }
    // The second editor is made on the first call and reused, as a test may call this once per
    // case. Form owns it.
    void FocusOther() {
        if (!Other) {
            Other = new TcxTextEdit(Form);
            Other->AfterConstruction();
            Other->SetParent(Form);
            Other->SetBounds(10, 60, 120, 21);
        }
        Other->SetFocus();
        Pump();
    }
    TcxTextEdit* Other = nullptr;
    AnsiString Shown() { return Edit->GetInnerEditControl()->GetText(); }
};

TEST(CurrencyEditProperties, RegisteredWithItsDefaults) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxCurrencyEditProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "CurrencyEdit|Represents an editor enabling editing currency data");
    TcxCurrencyEditProperties P;
    EXPECT_EQ(P.DecimalPlaces, 2);
    EXPECT_TRUE(P.GetNullable());
    EXPECT_TRUE(P.ValidateOnEnter);
    EXPECT_TRUE(P.IsEditValueNumeric());
    EXPECT_EQ(P.CanUseDefaultDisplayFormat(), 3);
    EXPECT_EQ(P.GetEditValueSource(true), 0);
    EXPECT_EQ(P.GetEditValueSource(false), 1);
    P.SetDisplayFormat("0.00");
    EXPECT_EQ(P.GetEditValueSource(false), 0) << "an assigned format makes the value the source";
    // A fresh object is needed because P now has a format of its own; Q shows the fallback to the
    // format controller.
    TcxCurrencyEditProperties Q;
    EXPECT_EQ(Q.GetDisplayFormat(), GetFormatController()->CurrencyFormat());
}

TEST(CurrencyEditProperties, TextToNumber) {
    const struct {
        const char* Text;
        bool Accepted;
        double Value;
    } Cases[] = {
        {"12.5", true, 12.5}, {"-3", true, -3},  {"0", true, 0},           {"1e3", true, 1000},
        {"+", false, 0},      {"-", false, 0},   {"1e400", false, 0},      {"1e-400", false, 0},
        {"", false, 0},       {"abc", false, 0}, {"5e-324", true, 5e-324}, {"4e-324", false, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << "'" << C.Text << "'");
        // Starting at -1 proves that a refused text still sets the result to 0. At the lower end,
        // the smallest positive double is about 4.94e-324, so 5e-324 passes while 4e-324 is
        // refused instead of rounded up.
        double V = -1;
        EXPECT_EQ(CurrencyTextToValue(C.Text, V), C.Accepted);
        EXPECT_DOUBLE_EQ(V, C.Value);
    }
}

TEST(CurrencyEditProperties, ValidateOnEnterIsWrittenAgainstAFalseDefault) {
    RegisterClass(TcxCurrencyEdit::ClassRef());
    ScopeGuard Unregister([] { UnRegisterClass(TcxCurrencyEdit::ClassRef()); });
    TPanel Root(nullptr);
    Root.SetName("Root");
    auto* E = new TcxCurrencyEdit(&Root);
    E->AfterConstruction();
    E->SetName("Money");
    E->SetParent(&Root);
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Root);
    const std::string Bytes(static_cast<const char*>(Stream.GetMemory()),
                            static_cast<size_t>(Stream.GetSize()));
    // Property names stand as plain text in the stream. ValidateOnEnter is written although nobody
    // changed it, since its true differs from the declared default; DecimalPlaces still has its
    // default 2 and is left out.
    EXPECT_NE(Bytes.find("Properties.ValidateOnEnter"), std::string::npos);
    EXPECT_EQ(Bytes.find("DecimalPlaces"), std::string::npos);
    EXPECT_EQ(Bytes.find("Text"), std::string::npos) << "the value is stored as EditValue";
}

TEST_F(CurrencyEditTest, TypingKeepsANumberWithinTheDecimals) {
    // Refusal works key by key and typing goes on after it: in "1.2.3" the second point beeps and
    // is dropped, then the 3 is taken, giving "1.23". A comma becomes the decimal point silently.
    const struct {
        const char* Typed;
        const char* Shown;
        int Beeps;
    } Cases[] = {
        {"12.34", "12.34", 0}, {"12.345", "12.34", 1}, {"1.5e", "1.5", 1}, {"1,25", "1.25", 0},
        {"-", "-", 0},         {"+", "", 1},           {"1x2", "12", 1},   {"1.2.3", "1.23", 1},
    };
    Focus();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Typed);
        Edit->SelectAll();
        Key(VK_DELETE);
        // Throws away beeps caused by emptying the editor, so they are not charged to the case.
        Beeps();
        Type(C.Typed);
        EXPECT_EQ(Shown(), C.Shown);
        EXPECT_EQ(Beeps(), C.Beeps);
    }
}

TEST_F(CurrencyEditTest, ExponentDigitsAreNoDecimals) {
    Focus();
    Type("1.25");
    // Puts the caret between 2 and 5, so the typed e turns the 5 from a second decimal into an
    // exponent digit.
    Key(VK_LEFT);
    Type("e");
    EXPECT_EQ(Shown(), "1.2e5");
    Key(VK_END);
    Type("1");
    EXPECT_EQ(Shown(), "1.2e51") << "one decimal before the exponent";
    EXPECT_EQ(Beeps(), 0);
}

TEST_F(CurrencyEditTest, TheDecimalLimitFollowsDecimalPlaces) {
    Props()->DecimalPlaces = 0;
    Focus();
    // With no decimals allowed the point itself is still accepted; the first digit after it is
    // what gets refused.
    Type("7.");
    EXPECT_EQ(Shown(), "7.");
    Type("1");
    EXPECT_EQ(Shown(), "7.");
    EXPECT_EQ(Beeps(), 1);
}

TEST_F(CurrencyEditTest, ClearingGivesNullOrZero) {
    const struct {
        bool Nullable;
        const char* NullString;
        bool IsNull;
        const char* Unfocused;
    } Cases[] = {
        {true, "", true, ""},
        {true, "none", true, "none"},
        {false, "none", false, "0"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.NullString);
        Props()->SetNullable(C.Nullable);
        Props()->SetNullString(C.NullString);
        Props()->SetDisplayFormat("0.00");
        Focus();
        Edit->SetEditValue(Variant(5.0));
        Pump();
        Edit->SelectAll();
        Key(VK_DELETE);
        // Turns the emptied text into an edit value: Null if Nullable is set, otherwise 0. With
        // Nullable off the NullString is ignored, so "none" does not appear.
        Edit->ValidateEdit(false);
        EXPECT_EQ(VarIsNull(Edit->GetEditValue()), C.IsNull);
        if (!C.IsNull) {
            EXPECT_DOUBLE_EQ(Edit->GetEditValue().AsDouble(), 0);
        }
        FocusOther();
        ASSERT_FALSE(Edit->IsEditFocused());
        Edit->SetEditValue(Null());
        Pump();
        EXPECT_EQ(Text(), C.Unfocused);
    }
}

TEST_F(CurrencyEditTest, APasteThatIsNoNumberIsUndone) {
    Focus();
    Type("12.5");
    for (const char* Pasted : {"abc", "1.2.3", "+"}) {
        SCOPED_TRACE(Pasted);
        // The caret stands before the point, so "abc" would make "12abc.5". The resulting text is
        // judged as a whole, which is why "7" passes below as "127.5".
        Edit->SetSelStart(2);
        Edit->SetSelLength(0);
        Clipboard()->SetAsText(Pasted);
        SendMessage(Inner, WM_PASTE, 0, 0);
        Pump();
        EXPECT_EQ(Shown(), "12.5");
        EXPECT_EQ(Edit->GetSelStart(), 0);
        EXPECT_EQ(Edit->GetSelLength(), 4) << "all of the old text selected";
    }
    Edit->SetSelStart(2);
    Edit->SetSelLength(0);
    Clipboard()->SetAsText("7");
    SendMessage(Inner, WM_PASTE, 0, 0);
    Pump();
    EXPECT_EQ(Shown(), "127.5");
}

TEST_F(CurrencyEditTest, ValueIsClampedOnlyBetweenDistinctBounds) {
    const struct {
        double Min, Max, Assigned, Stored;
    } Cases[] = {
        {0, 100, 150, 100}, {0, 100, -5, 0}, {0, 100, 50, 50}, {7, 7, 150, 150}, {0, 0, -3, -3},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Assigned);
        Props()->SetMinValue(C.Min);
        Props()->SetMaxValue(C.Max);
        // The lower bound is set again in case the first call met the previous case's upper bound
        // and was adjusted. Equal bounds mean no limit, even when not zero: with 7 and 7, 150 is
        // stored unchanged.
        Props()->SetMinValue(C.Min);
        Edit->SetValue(C.Assigned);
        EXPECT_DOUBLE_EQ(Edit->GetEditValue().AsDouble(), C.Stored);
        EXPECT_DOUBLE_EQ(Edit->GetValue(), C.Stored);
    }
    Edit->SetEditValue(Null());
    EXPECT_DOUBLE_EQ(Edit->GetValue(), 0);
}

} // namespace
