/*
 * Checks the controller that turns the program-wide regional settings into currency formats, date
 * formats, input masks and date expressions, and tells listeners when those settings change. The
 * tests assign globals such as ShortDateFormat and CurrencyString directly. The Get and Build
 * methods are expected to follow the globals at the time of the call, whereas the plain accessors
 * are read after the controller was created or notified. Because the settings outlive a test, the
 * fixture puts them and the thread's locale back afterwards.
 */
#include "ui/editframework/cxFormats.h"
#include "ui/editframework/cxTextEditProperties.h"

#include "platform/os/Locale.h"
#include "platform/os/UserLocale.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/win/WindowDefs.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// Counts notifications. The tests keep listeners on the stack, declared after the controller and
// so destroyed before it, which is why they have to be removed before the test ends.
class TCountingListener : public TInterfacedObject, public IcxRegionalFormatListener {
public:
    void FormatChanged() override { ++Calls; }
    Integer Calls = 0;
};

class cxFormatsTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops halfway cannot pass its German
    // locale or changed formats on to the next.
    void TearDown() override {
        RestoreDefaultFormatSettings();
        SetThreadLocale(0x0409);
    }
};

TEST_F(cxFormatsTest, CurrencyFormats) {
    // The part before the semicolon is the positive pattern and the part after it the negative
    // one. A point or comma inside the symbol is quoted, since a format string would read it as a
    // decimal or thousands sign: "kr." becomes kr'.'. With no decimals the bare point stays, as in
    // ",0.", and negative code 16, one past the last known pattern, gives an empty second part.
    const struct {
        const char* Symbol;
        Byte Decimals, Positive, Negative;
        const char* Expected;
    } Cases[] = {
        {"$", 2, 3, 8, ",0.00 $;-,0.00 $"},
        {"$", 2, 0, 0, "$,0.00;($,0.00)"},
        {"kr.", 2, 1, 5, ",0.00kr'.';-,0.00kr'.'"},
        {"", 2, 1, 1, ",0.00;-,0.00"},
        {"$", 0, 0, 15, "$,0.;(,0. $)"},
        {"$", 3, 2, 12, "$ ,0.000;$ -,0.000"},
        {"$", 2, 0, 16, "$,0.00;"},
        {"R,S", 1, 0, 2, "R','S,0.0;R','S-,0.0"},
    };
    // One controller serves all rows, so each call must pick up the globals just assigned.
    TcxFormatController C;
    for (const auto& T : Cases) {
        CurrencyString = T.Symbol;
        CurrencyDecimals = T.Decimals;
        CurrencyFormat = T.Positive;
        NegCurrFormat = T.Negative;
        AnsiString F;
        C.GetCurrencyFormat(F);
        EXPECT_EQ(F, T.Expected) << T.Symbol << " " << int(T.Positive) << " " << int(T.Negative);
    }
}

TEST_F(cxFormatsTest, AllSixteenNegativePatterns) {
    const char* Expected[16] = {"($,0.0)", "-$,0.0", "$-,0.0", "$,0.0-", "(,0.0$)", "-,0.0$",
                                ",0.0-$", ",0.0$-", "-,0.0 $", "-$ ,0.0", ",0.0 $-", "$ ,0.0-",
                                "$ -,0.0", ",0.0- $", "($ ,0.0)", "(,0.0 $)"};
    TcxFormatController C;
    CurrencyDecimals = 1;
    // Symbol and positive pattern keep their defaults, so each result starts with "$,0.0;" and
    // only the negative half varies.
    for (Byte Code = 0; Code < 16; ++Code) {
        NegCurrFormat = Code;
        AnsiString F;
        C.GetCurrencyFormat(F);
        EXPECT_EQ(F, AnsiString("$,0.0;") + Expected[Code]) << int(Code);
    }
}

TEST_F(cxFormatsTest, DateFormatsAndMasks) {
    // Single d and M are doubled, so "M/d/yy" becomes "MM/dd/yy" and then the mask "!99/99/99;1;
    // ", with two digits in each place. For the mask a long month name is cut to three letters, as
    // its places are fixed in number. A format with an era part, "gg", gets no mask.
    const struct {
        const char* Short;
        const char* Edit;
        const char* EditForMask;
        const char* Mask;
    } Cases[] = {
        {"d/M/yyyy", "dd/MM/yyyy", "dd/MM/yyyy", "!99/99/9999;1; "},
        {"dd/MM/yyyy", "dd/MM/yyyy", "dd/MM/yyyy", "!99/99/9999;1; "},
        {"dd MMMM yyyy", "dd MMMM yyyy", "dd MMM yyyy", "!99 lll 9999;1; "},
        {"dd MMM yyyy", "dd MMM yyyy", "dd MMM yyyy", "!99 lll 9999;1; "},
        {"M/d/yy", "MM/dd/yy", "MM/dd/yy", "!99/99/99;1; "},
        {"ddd d MMMM", "ddd dd MMMM", "ddd dd MMM", "!lll 99 lll;1; "},
        {"gg yy/MM/dd", "gg yy/MM/dd", "gg yy/MM/dd", ""},
        {"eee.M.d", "eee.MM.dd", "eee.MM.dd", "!99.99.99;1; "},
        // Only the first run longer than three letters is cut, wherever it is.
        {"MM/dd MMMM", "MM/dd MMMM", "MM/dd MMM", "!99/99 lll;1; "},
    };
    for (const auto& T : Cases) {
        ShortDateFormat = T.Short;
        // Created after the format is set, so that the DateEditMask accessor shows this row's
        // format as well.
        TcxFormatController C;
        AnsiString S;
        C.GetEditDateFormat(false, S);
        EXPECT_EQ(S, T.Edit) << T.Short;
        C.GetEditDateFormat(true, S);
        EXPECT_EQ(S, T.EditForMask) << T.Short;
        C.GetDateEditMask(S);
        EXPECT_EQ(S, T.Mask) << T.Short;
        EXPECT_EQ(C.DateEditMask(), T.Mask) << T.Short;
    }
}

TEST_F(cxFormatsTest, RegularExpressionDateMask) {
    TcxFormatController C;
    AnsiString M;
    // The default format has a two-letter month, yet the expression accepts the short month names
    // next to the digits.
    C.BuildRegExprDateMask(false, M);
    // Day and month take any one or two digits: a typed "31" stays one
    // part, and validation says whether the text is a date.
    const AnsiString Month =
        "((\\d\\d?)|('Jan'|'Feb'|'Mar'|'Apr'|'May'|'Jun'|'Jul'|'Aug'|'Sep'|'Oct'|'Nov'|'Dec'))";
    const AnsiString Day = "(\\d\\d?)";
    EXPECT_EQ(M, Month + "'/'" + Day + "'/'\\d\\d\\d\\d");
    // Passing true adds a second alternative: a word such as 'today' or 'Monday' followed by a
    // sign and one to four digits, as in today+12.
    C.BuildRegExprDateMask(true, M);
    EXPECT_EQ(M, "(" + Month + "'/'" + Day + "'/'\\d\\d\\d\\d)|(('today'|'yesterday'|'tomorrow'|'Sunday'|"
                 "'Monday'|'Tuesday'|'Wednesday'|'Thursday'|'Friday'|'Saturday'|'first'|'second'|'third'|"
                 "'fourth'|'fifth'|'sixth'|'seventh'|'bom'|'eom'|'now')((\\+|-)\\d(\\d(\\d(\\d?)?)?)?))");
    EXPECT_EQ(C.RegExprDateEditMask(), M);

    // Four letters for the month switch the accepted names to the long ones, and "yy" asks for
    // exactly two digits.
    ShortDateFormat = "yy.MMMM.d";
    DateSeparator = '.';
    C.BuildRegExprDateMask(false, M);
    EXPECT_EQ(M, "\\d\\d'.'((\\d\\d?)|('January'|'February'|'March'|'April'|'May'|'June'|'July'|"
                 "'August'|'September'|'October'|'November'|'December'))'.'" +
                     Day);

    ShortDateFormat = "gg yy/MM/dd";
    // The era format gives an empty expression even when the words are asked for; they are not
    // offered alone.
    C.BuildRegExprDateMask(true, M);
    EXPECT_EQ(M, "");
}

TEST_F(cxFormatsTest, QuotesInSeparatorsAndNamesAreDoubled) {
    DateSeparator = '\'';
    ShortDateFormat = "d/MMM";
    ShortMonthNames[0] = "J'an";
    TcxFormatController C;
    AnsiString M;
    C.BuildRegExprDateMask(false, M);
    // Names and separators stand between single quotes in the expression, so a quote inside one is
    // doubled: J'an becomes 'J''an', and a separator that is itself a quote becomes four quotes in
    // a row.
    EXPECT_NE(M.find("'J''an'"), AnsiString::npos);
    EXPECT_NE(M.find(")''''("), AnsiString::npos);
}

TEST_F(cxFormatsTest, FirstWeekDayFollowsTheLocale) {
    TcxFormatController C;
    EXPECT_EQ(C.GetFirstWeekDay(), 0); // English (United States): Sunday
    ASSERT_TRUE(SetThreadLocale(0x0407)); // German: Monday
    // No notification is needed here, because GetFirstWeekDay looks at the thread's locale when
    // called.
    EXPECT_EQ(C.GetFirstWeekDay(), 1);
}

TEST_F(cxFormatsTest, ListenersAndChangeNotification) {
    TcxFormatController C;
    TCountingListener A, B;
    C.AddListener(&A);
    // Adding the same listener again has no effect, so A is called once and not twice for each
    // change.
    C.AddListener(&A);
    EXPECT_EQ(C.ListenerCount(), 1);
    EXPECT_TRUE(C.IsWatchingChanges());
    C.AddListener(&B);

    ShortDateFormat = "dd.MM.yyyy";
    ASSERT_TRUE(SetThreadLocale(0x0407));
    // Assigning the global does not tell anyone; this call makes the controller refresh its
    // formats and then reach both listeners.
    NotifyFormatSettingsChanged();
    EXPECT_EQ(A.Calls, 1);
    EXPECT_EQ(B.Calls, 1);
    EXPECT_EQ(C.EditDateFormat(), "dd.MM.yyyy");
    EXPECT_EQ(C.FirstWeekDay(), 1);

    // The classic broadcast works the same way.
    TMessage Msg;
    Msg.Msg = WM_WININICHANGE;
    Msg.LParam = reinterpret_cast<LPARAM>("intl");
    C.WndProc(Msg);
    EXPECT_EQ(A.Calls, 2);
    // The section name is compared with its case, so "Intl" is not taken for a change of the
    // regional settings.
    Msg.LParam = reinterpret_cast<LPARAM>("Intl");
    C.WndProc(Msg);
    EXPECT_EQ(A.Calls, 2);

    C.RemoveListener(&A);
    // Watching lasts as long as one listener is left and stops with the last one.
    EXPECT_TRUE(C.IsWatchingChanges());
    C.RemoveListener(&B);
    EXPECT_EQ(C.ListenerCount(), 0);
    EXPECT_FALSE(C.IsWatchingChanges());
    NotifyFormatSettingsChanged();
    EXPECT_EQ(A.Calls, 2);
}

TEST_F(cxFormatsTest, SharedController) {
    TcxFormatController* Shared = GetFormatController();
    ASSERT_NE(Shared, nullptr);
    EXPECT_EQ(GetFormatController(), Shared);
    // A second controller may exist beside the shared one without taking its place.
    TcxFormatController Other;
    EXPECT_EQ(GetFormatController(), Shared);
    EXPECT_EQ(Shared->CurrencyFormat(), "$,0.00;($,0.00)");
}

} // namespace

// Text properties held by something that is freed at exit after the shared
// controller (a repository made before any controller existed) leave it
// quietly: the program ends normally.
TEST(cxFormatsExitTest, PropertiesFreedAfterTheControllerAtExit) {
    // This style runs the test in a freshly started process, so no controller left by earlier
    // tests is there when the statement begins.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit handlers and static destructors run in reverse order. Held is set up while still empty,
    // before the properties are made, so it is destroyed after a controller that their constructor
    // brings about, and before the handler registered at the top.
    EXPECT_EXIT(
        {
            // Registered first, so it runs last: no controller may be made
            // again while the program ends.
            std::atexit([] {
                // Ends the process at once with a code other than the expected 0, which makes the
                // test fail if a controller exists at this point.
                if (FindFormatController()) std::_Exit(3);
            });
            static std::unique_ptr<TcxTextEditProperties> Held;
            Held.reset(new TcxTextEditProperties());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The settings-change broadcast makes the platform read its regional
// settings again before the formats are derived from them; while the
// application's switch is off, neither the broadcast nor a change of the
// platform's settings reaches the formats or the listeners; any other
// message is the default window procedure's.
TEST_F(cxFormatsTest, TheBroadcastRereadsThePlatformsSettingsWhileTheSwitchIsOn) {
    InitApplication();
    ASSERT_NE(Application, nullptr);
    TcxFormatController C;
    TCountingListener A;
    C.AddListener(&A);
    // Undoes the changes in its destructor, so they are undone even when an ASSERT leaves the test
    // early.
    struct TRestore {
        ~TRestore() {
            Application->SetUpdateFormatSettings(true);
            SetUserLocales(TUserLocales{});
            RestoreDefaultFormatSettings();
        }
    } Restore;
    const TUserLocales German{0x0407, 0x0407, 0x0407, 0x0407};
    TMessage Msg;
    Msg.Msg = WM_WININICHANGE;
    Msg.LParam = reinterpret_cast<LPARAM>("intl");

    // The switch goes off before the locales change, so neither that change nor the two explicit
    // triggers below may get through; the default format must survive.
    Application->SetUpdateFormatSettings(false);
    ASSERT_TRUE(SetUserLocales(German));
    ASSERT_TRUE(SetThreadLocale(0x0407));
    C.WndProc(Msg);
    NotifyFormatSettingsChanged();
    EXPECT_EQ(A.Calls, 0);
    EXPECT_EQ(C.EditDateFormat(), "MM/dd/yyyy");

    Application->SetUpdateFormatSettings(true);
    // The same message now gets through, and the listener hears of it exactly once.
    C.WndProc(Msg);
    EXPECT_EQ(Msg.Result, 0);
    EXPECT_EQ(A.Calls, 1);
    EXPECT_EQ(C.EditDateFormat(), "dd/MM/yyyy"); // "/" stands for the separator
    EXPECT_EQ(FormatSettings.DateSeparator, '.');
    // 0x80 is the euro sign in Windows code page 1252.
    EXPECT_NE(C.CurrencyFormat().find("\x80"), AnsiString::npos) << C.CurrencyFormat();
    EXPECT_EQ(C.FirstWeekDay(), 1);

    TMessage Other;
    Other.Msg = WM_USER + 7;
    // A preset value shows that WndProc really stores the default procedure's answer and does not
    // just leave Result alone.
    Other.Result = 12345;
    C.WndProc(Other);
    EXPECT_EQ(Other.Result, DefWindowProcA(nullptr, WM_USER + 7, 0, 0));
    EXPECT_EQ(A.Calls, 1);
    C.RemoveListener(&A);
}
