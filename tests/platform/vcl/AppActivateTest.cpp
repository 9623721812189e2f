// The application's own activation (Active, OnActivate, OnDeactivate) and a
// popup menu closing when the program loses the focus or another window
// becomes active.
#include "VclTestSupport.h"

#include "platform/vcl/Menus.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

#include <functional>

namespace {

using Strings = std::vector<std::string>;

// The bounds are 150 wide, so forms placed at 0 and 200 stand side by side without overlapping.
// Application owns the result; a caller that deletes it earlier must not use it afterwards.
TForm* ShownForm(int Left) {
    auto* F = new TForm(Application);
    F->SetBorderStyle(bsNone);
    F->SetBounds(Left, 0, 150, 100);
    F->AfterConstruction();
    F->Show();
    return F;
}

} // namespace

TEST_F(TVclTest, ApplicationActiveFollowsTheProgramsActivation) {
    Strings Log;
    // Both handlers write to the local Log by reference, so they may stay assigned only while this
    // test body runs.
    Application->OnActivate = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Application);
        Log.push_back("activate");
    };
    Application->OnDeactivate = [&](TObject*) { Log.push_back("deactivate"); };
    int Hooked = 0;
    // Returning false lets the message go on to its normal handling, so the hook counts without
    // changing what is tested.
    TWindowHook Hook = [&](TMessage& M) {
        if (M.Msg == WM_ACTIVATEAPP) ++Hooked;
        return false;
    };
    Application->HookMainWindow(Hook);
    TForm* F = ShownForm(0);
    // Null until the first step fills it. The later steps capture it by reference, so they see the
    // new form, but only if they run after that step.
    TForm* G = nullptr;
    struct TStep {
        const char* What;
        std::function<void()> Do;
        Strings Events;
        bool Active;
        int Hooked;
    };
    // The steps form a chain, each starting from the state the one before left. Hiding F keeps the
    // program active because G is still visible; hiding G then leaves no form, which gives one
    // "deactivate". Reordering them changes the expected events.
    const TStep Steps[] = {
        {"a second form shown", [&] { G = ShownForm(200); }, {}, true, 0},
        {"activation between the forms", [&] { SetActiveWindow(F->GetHandle()); }, {}, true, 0},
        {"another program takes the focus", [&] { InjectAppFocus(false); }, {"deactivate"}, false, 1},
        {"the focus comes back", [&] { InjectAppFocus(true); }, {"activate"}, true, 1},
        {"the active form hidden, the other takes over", [&] { F->Hide(); }, {}, true, 0},
        {"the last form hidden", [&] { G->Hide(); }, {"deactivate"}, false, 1},
        {"a form shown again", [&] { G->Show(); }, {"activate"}, true, 1},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.What);
        // Clearing here also discards whatever showing the first form logged before the loop.
        Log.clear();
        Hooked = 0;
        S.Do();
        Pump();
        EXPECT_EQ(Log, S.Events);
        EXPECT_EQ(Application->GetActive(), S.Active);
        EXPECT_EQ(Hooked, S.Hooked) << "the application's window hears each change once";
    }
    Application->UnhookMainWindow(Hook);
    // The forms still close at the end of the test, after Log is gone.
    Application->OnActivate = nullptr;
    Application->OnDeactivate = nullptr;
}

namespace {

// Runs the next step of a script on each idle notice of the menu loop.
class TScriptForm : public TForm {
public:
    using TForm::TForm;
    std::vector<std::function<void()>> Steps;
    std::size_t Next = 0;

protected:
    // The menu loop sends this notice when its queue is empty, so a step runs only after the input
    // of the previous one was handled. Next moves on before the step is called, so a notice
    // arriving during a step runs the following one instead of repeating it.
    void Dispatch(TMessage& M) override {
        if (M.Msg == WM_ENTERIDLE && M.WParam == MSGF_MENU) {
            if (Next < Steps.size()) Steps[Next++]();
            return;
        }
        TForm::Dispatch(M);
    }
};

} // namespace

TEST_F(TVclTest, APopupMenuClosesWhenTheProgramLosesTheActivation) {
    struct TCase {
        const char* What;
        std::function<void(TForm* Other)> Interrupt;
        Strings Clicked;
    };
    const TCase Cases[] = {
        {"nothing happens: Enter chooses", [](TForm*) {}, {"Open"}},
        {"another program takes the focus", [](TForm*) { InjectAppFocus(false); }, {}},
        {"another form becomes active", [](TForm* Other) { SetActiveWindow(Other->GetHandle()); }, {}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        auto* Other = ShownForm(400);
        auto* Form = new TScriptForm(Application);
        Form->SetBorderStyle(bsNone);
        Form->SetBounds(0, 0, 300, 200);
        Form->AfterConstruction();
        Form->Show();
        Pump();
        // The form with the menu was shown last and must be active here, or the interruptions
        // would have no activation to take away.
        ASSERT_EQ(GetActiveWindow(), Form->GetHandle());
        auto* Menu = new TPopupMenu(Form);
        Menu->SetPopupComponent(Form);
        Strings Log;
        for (const char* Caption : {"&Open", "&Close"}) {
            auto* Item = new TMenuItem(Menu);
            Item->SetCaption(Caption);
            Item->OnClick = [&Log, Item](TObject*) { Log.push_back(StripHotkey(Item->GetCaption())); };
            Menu->GetItems()->Add(Item);
        }
        HWND FormWnd = Form->GetHandle();
        // Down selects "Open" and the second step interrupts, then posts Enter. Uninterrupted,
        // that logs "Open"; otherwise the log must stay empty. The captures are locals of this
        // iteration, which is enough because Popup returns only once the menu has closed.
        Form->Steps = {
            [] { TestKeyPress(VK_DOWN); },
            [&] {
                C.Interrupt(Other);
                // Enter would choose the selected item if the menu were still open.
                PostMessageA(FormWnd, WM_KEYDOWN, VK_RETURN, 1);
            },
        };
        Menu->Popup(60, 40);
        // Checked before pumping, so a click has to be delivered by the time Popup returns.
        EXPECT_EQ(Log, C.Clicked);
        EXPECT_EQ(PopupMenuWindow(), nullptr);
        Pump();
        // Undoes the lost focus of the second case, so the next case starts with the program
        // active.
        InjectAppFocus(true);
        delete Form;
        delete Other;
        Pump();
    }
}
