// The program's activation as a whole: WM_ACTIVATEAPP goes to every
// top-level window when the activation comes from no window of the program or
// leaves all of them, never for a move between its own windows.
#include "WinTestSupport.h"

#include <algorithm>

using Strings = std::vector<std::string>;

namespace {

// Reduces the window log to readable activation strings, so that a test can compare a whole
// sequence with a literal list. Create, Entries, Names and ClearLog are used from the base
// fixture.
class ActivateAppTest : public TWinTest {
protected:
    // "name:WM_ACTIVATEAPP 1", "name:WM_ACTIVATE" ... in order, for the
    // activation messages only.
    Strings Activation() const {
        Strings Out;
        for (const TLogEntry& E : Entries()) {
            // Other messages are dropped here, so painting or focus traffic cannot disturb the
            // expected lists.
            if (E.Msg != WM_ACTIVATEAPP && E.Msg != WM_ACTIVATE) continue;
            std::string S = Names()[E.Wnd] + ":" + MessageName(E.Msg);
            if (E.Msg == WM_ACTIVATEAPP) S += E.WParam ? " 1" : " 0";
            // Only the low word of WParam holds the activation state; the high word carries the
            // minimized flag and must not affect the comparison.
            if (E.Msg == WM_ACTIVATE) S += LOWORD(E.WParam) == WA_INACTIVE ? " off" : " on";
            Out.push_back(S);
        }
        // The top-level windows hear WM_ACTIVATEAPP in their z-order: the
        // order inside one broadcast is not the point.
        for (auto It = Out.begin(); It != Out.end();) {
            // End is the first entry that is not a WM_ACTIVATEAPP, so each unbroken run of
            // broadcasts is sorted by itself. With "b:WM_ACTIVATEAPP 1", "a:WM_ACTIVATEAPP 1",
            // "a:WM_ACTIVATE on", the first two swap and the third stays last. The order between
            // the two kinds of message is therefore still tested.
            auto End = std::find_if(It, Out.end(),
                                    [](const std::string& S) { return S.find("WM_ACTIVATEAPP") == S.npos; });
            std::sort(It, End);
            // Steps over the WM_ACTIVATE that ended the run; the check keeps the iterator from
            // moving past the end.
            It = End == Out.end() ? End : End + 1;
        }
        return Out;
    }
};

} // namespace

TEST_F(ActivateAppTest, SentWhenTheProgramGainsOrLosesTheActivationOnly) {
    HWND A = Create("a", WS_OVERLAPPEDWINDOW, 10, 10, 100, 80);
    HWND B = Create("b", WS_OVERLAPPEDWINDOW, 200, 10, 100, 80);
    struct TStep {
        const char* What;
        std::function<void()> Do;
        Strings Expected;
        HWND Active;
    };
    // The steps build on each other: each starts from the windows and activation the one before it
    // left, so they cannot be reordered or dropped singly. The last one, for instance, needs both
    // windows hidden by the two steps before it.
    const TStep Steps[] = {
        {"the first window shown: the program becomes active before the window",
         [&] { ShowWindow(A, SW_SHOW); },
         {"a:WM_ACTIVATEAPP 1", "b:WM_ACTIVATEAPP 1", "a:WM_ACTIVATE on"},
         A},
        {"a second window shown moves the activation inside the program",
         [&] { ShowWindow(B, SW_SHOW); },
         {"a:WM_ACTIVATE off", "b:WM_ACTIVATE on"},
         B},
        {"SetActiveWindow between the two",
         [&] { SetActiveWindow(A); },
         {"b:WM_ACTIVATE off", "a:WM_ACTIVATE on"},
         A},
        {"another program takes the display's focus",
         [&] { InjectAppFocus(false); },
         {"a:WM_ACTIVATE off", "a:WM_ACTIVATEAPP 0", "b:WM_ACTIVATEAPP 0"},
         nullptr},
        {"losing it twice says nothing more", [&] { InjectAppFocus(false); }, {}, nullptr},
        {"the focus comes back to the window that had it",
         [&] { InjectAppFocus(true); },
         {"a:WM_ACTIVATEAPP 1", "b:WM_ACTIVATEAPP 1", "a:WM_ACTIVATE on"},
         A},
        {"getting it while active says nothing", [&] { InjectAppFocus(true); }, {}, A},
        {"hiding the active one of two moves the activation",
         [&] { ShowWindow(A, SW_HIDE); },
         {"a:WM_ACTIVATE off", "b:WM_ACTIVATE on"},
         B},
        {"hiding the last active window deactivates the program",
         [&] { ShowWindow(B, SW_HIDE); },
         {"b:WM_ACTIVATE off", "a:WM_ACTIVATEAPP 0", "b:WM_ACTIVATEAPP 0"},
         nullptr},
        {"no visible window to give the focus back to", [&] { InjectAppFocus(true); }, {}, nullptr},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.What);
        // Clearing before each step also discards what creating the windows logged.
        ClearLog();
        S.Do();
        EXPECT_EQ(Activation(), S.Expected);
        EXPECT_EQ(GetActiveWindow(), S.Active);
    }
}

TEST_F(ActivateAppTest, DestroyingTheLastWindowDeactivatesTheProgram) {
    HWND A = Create("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 80);
    HWND B = Create("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 10, 100, 80);
    // B was created visible after A, so it holds the activation; the sequences below depend on
    // that.
    ASSERT_EQ(GetActiveWindow(), B);
    ClearLog();
    DestroyWindow(B);
    EXPECT_EQ(Activation(), (Strings{"b:WM_ACTIVATE off", "a:WM_ACTIVATE on"}));
    ClearLog();
    DestroyWindow(A);
    // Only A hears the program's deactivation, since B no longer exists by then.
    EXPECT_EQ(Activation(), (Strings{"a:WM_ACTIVATE off", "a:WM_ACTIVATEAPP 0"}));
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(ActivateAppTest, TheFocusBackGoesElsewhereWhenTheLastActiveWindowIsGone) {
    HWND A = Create("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 100, 80);
    HWND B = Create("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 10, 100, 80);
    // B is active at this point, so it is the window the returning focus would otherwise go to. It
    // is destroyed while the program is inactive, which leaves A as the only candidate.
    InjectAppFocus(false);
    DestroyWindow(B);
    // Cleared after the destruction, so only the messages caused by the returning focus are
    // compared.
    ClearLog();
    InjectAppFocus(true);
    EXPECT_EQ(Activation(), (Strings{"a:WM_ACTIVATEAPP 1", "a:WM_ACTIVATE on"}));
    EXPECT_EQ(GetActiveWindow(), A);
}
