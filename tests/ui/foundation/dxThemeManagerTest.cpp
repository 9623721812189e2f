/*
 * Runs the theme manager against a scripted library, or none, and checks its cached handles, its
 * availability answers and its wrappers around the theme functions. A handle is opened at the
 * first request for a kind and kept until it is closed, until a request names another class list,
 * or until a theme change closes it. The manager's state is global, so each test begins by
 * restarting it or by installing a library of its own.
 */
#include "ui/foundation/dxThemeManager.h"

#include "platform/rtl/Unicode.h"
#include "platform/win/Windows.h"

#include "TestThemeSupport.h"

#include <gtest/gtest.h>

namespace {

WideString W(const char* S) {
    return AnsiToWide(S);
}

TEST(dxThemeManager, WithoutTheLibraryNothingIsThemed) {
    RestartThemesWithoutLibrary();
    EXPECT_TRUE(IsWinXPOrLater());
    EXPECT_FALSE(IsUxThemeLoaded());
    EXPECT_FALSE(AreThemesAvailable());
    EXPECT_EQ(OpenThemeByType(tokButton), nullptr);
    // Without themes the answer is 1, unlike the 0 given when themes are loaded but nothing is
    // cached.
    EXPECT_EQ(CloseThemeByType(tokButton), 1);
    EXPECT_EQ(GetThemeChangedReceiverWindow(), nullptr);
    EXPECT_EQ(GetUxThemeEntry(uxOpenThemeData), nullptr);
    // The wrappers answer failure instead of calling through nothing.
    TRect R{0, 0, 10, 10};
    EXPECT_EQ(CallDrawThemeBackground(nullptr, nullptr, 1, 1, &R), E_FAIL);
    EXPECT_EQ(CallIsThemeActive(), FALSE);
}

TEST(dxThemeManager, HandlesAreCachedPerKindAndClassList) {
    TTestThemeLibrary Library;
    ASSERT_TRUE(AreThemesAvailable());
    HTHEME H = OpenThemeByType(tokHeader);
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(OpenThemeByType(tokHeader), H);
    EXPECT_EQ(Library.CallsOf("OpenThemeData").size(), 1u);
    EXPECT_EQ(Library.CallsOf("OpenThemeData")[0].Class, "HEADER");
    // The same list in another case is the same handle.
    EXPECT_EQ(OpenThemeByType(tokHeader, W("header")), H);
    EXPECT_EQ(Library.CallsOf("OpenThemeData").size(), 1u);
    // Another list closes and reopens.
    HTHEME H2 = OpenThemeByType(tokHeader, W("Edit;Header"));
    ASSERT_NE(H2, nullptr);
    EXPECT_NE(H2, H);
    EXPECT_EQ(Library.CallsOf("CloseThemeData").size(), 1u);
    // A request without a list gets the special handle.
    EXPECT_EQ(OpenThemeByType(tokHeader), H2);
    EXPECT_EQ(CloseThemeByType(tokHeader), S_OK);
    EXPECT_EQ(CloseThemeByType(tokHeader), 0) << "nothing cached";
}

TEST(dxThemeManager, AFailedOpenClearsTheStoredList) {
    TTestThemeLibrary Library;
    ASSERT_NE(OpenThemeByType(tokHeader, W("Header")), nullptr);
    CloseAllThemes();
    // Reopening after CloseAllThemes uses the kept list.
    ASSERT_NE(OpenThemeByType(tokHeader), nullptr);
    EXPECT_EQ(Library.CallsOf("OpenThemeData").back().Class, "HEADER");
    // The script has no such class, so the open fails and the stored list is dropped; the next
    // request without a list therefore succeeds.
    EXPECT_EQ(OpenThemeByType(tokHeader, W("Bogus")), nullptr);
    EXPECT_NE(OpenThemeByType(tokHeader), nullptr);
    EXPECT_EQ(Library.CallsOf("OpenThemeData").back().Class, "HEADER") << "the default class name again";
}

TEST(dxThemeManager, AvailabilityOfKinds) {
    TThemeScript Script;
    Script.Classes.erase("EDIT");
    TTestThemeLibrary Library(Script);
    EXPECT_TRUE(AreThemesAvailable({tokButton}));
    // One kind that cannot be opened is enough to make the whole set unavailable.
    EXPECT_FALSE(AreThemesAvailable({tokButton, tokEdit}));
    EXPECT_FALSE(UseThemedPainting(true, tokEdit));
    EXPECT_TRUE(UseThemedPainting(true, tokButton));
    EXPECT_FALSE(UseThemedPainting(false, tokButton));
}

TEST(dxThemeManager, ThemeChangeClosesHandlesRereadsTheFlagAndNotifies) {
    TThemeScript Script;
    Script.Active = false;
    TTestThemeLibrary Library(Script);
    EXPECT_TRUE(IsUxThemeLoaded());
    EXPECT_FALSE(AreThemesAvailable());
    std::vector<int> Order;
    // Unassigned has no handler; the broadcast must pass over it without calling the empty
    // function.
    TdxThemeChangedNotificator First, Second, Unassigned;
    First.OnThemeChanged = [&] { Order.push_back(1); };
    Second.OnThemeChanged = [&] {
        Order.push_back(2);
        // Themes are on by the time the notificators run.
        EXPECT_TRUE(AreThemesAvailable());
    };
    HWND Receiver = GetThemeChangedReceiverWindow();
    ASSERT_NE(Receiver, nullptr);
    // Changing the script alone is not enough: the manager rereads the flag when it handles the
    // message.
    Library.Script().Active = true;
    EXPECT_EQ(SendMessage(Receiver, WM_THEMECHANGED, 0, 0), 0);
    EXPECT_EQ(Order, (std::vector<int>{1, 2}));
    HTHEME H = OpenThemeByType(tokButton);
    ASSERT_NE(H, nullptr);
    SendMessage(Receiver, WM_THEMECHANGED, 0, 0);
    // H was the one handle open at the second change, since nothing had been opened before the
    // first.
    EXPECT_EQ(Library.CallsOf("CloseThemeData").size(), 1u);
    EXPECT_NE(OpenThemeByType(tokButton), nullptr) << "reopened on demand";
}

TEST(dxThemeManager, WrappersAnswerFailureForAMissingEntryOrAZeroHandle) {
    TThemeScript Script;
    Script.Colors[{"BUTTON", 1, 1, 204}] = RGB(1, 2, 3);
    TTestThemeLibrary Library(Script);
    HTHEME H = OpenThemeByType(tokButton);
    ASSERT_NE(H, nullptr);
    COLORREF C = 0;
    // The working call comes first, so the failures below can be put down to the null handle.
    EXPECT_EQ(CallGetThemeColor(H, 1, 1, 204, &C), S_OK);
    EXPECT_EQ(C, RGB(1, 2, 3));
    TRect R{0, 0, 4, 4}, Content{};
    TSize S{};
    EXPECT_EQ(CallGetThemeColor(nullptr, 1, 1, 204, &C), E_FAIL);
    EXPECT_EQ(CallGetThemePartSize(nullptr, nullptr, 1, 1, nullptr, TS_TRUE, &S), E_FAIL);
    EXPECT_EQ(CallGetThemeBackgroundContentRect(nullptr, nullptr, 1, 1, &R, &Content), E_FAIL);
    EXPECT_EQ(CallIsThemeBackgroundPartiallyTransparent(nullptr, 1, 1), FALSE);
    // The null handle is caught in the wrapper: no size query reached the library.
    EXPECT_TRUE(Library.CallsOf("GetThemePartSize").empty());
    Library.RemoveEntry("GetThemeColor");
    H = OpenThemeByType(tokButton);
    ASSERT_NE(H, nullptr);
    EXPECT_EQ(GetUxThemeEntry(uxGetThemeColor), nullptr);
    // The handle is live, so this failure can only come from the removed entry.
    EXPECT_EQ(CallGetThemeColor(H, 1, 1, 204, &C), E_FAIL);
}

} // namespace
