// Actions: links that pass an action's changes to the controls that still
// follow it, a click that executes the action, the chain of execution and
// update (list, application, the action's own handler, the active form's
// targets), the idle update pass, groups and auto-check, shortcuts through
// the form's action lists, and the clean-up when either side is freed.
#include "VclTestSupport.h"
#include "ActionLinkCases.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

using Strings = std::vector<std::string>;

namespace {
class TBox : public TCustomControl {
    K_CLASS(TBox, TCustomControl)
public:
    explicit TBox(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
};

TBox* NewBox(TWinControl* Parent, int X = 10, int Y = 10) {
    auto* B = new TBox(Parent);
    B->SetBounds(X, Y, 80, 30);
    B->SetParent(Parent);
    return B;
}

// A link that records the client it was given (the virtual constructor path).
class TRecordingLink : public TControlActionLink {
    K_CLASS(TRecordingLink, TControlActionLink)
public:
    using TControlActionLink::TControlActionLink;
    void AssignClient(TObject* AClient) override {
        TControlActionLink::AssignClient(AClient);
        ++Assigned;
    }
    int Assigned = 0;
};

class TLinkedBox : public TBox {
    K_CLASS(TLinkedBox, TBox)
public:
    using TBox::TBox;
    Strings Changes;

protected:
    TControlActionLinkClass GetActionLinkClass() override { return TRecordingLink::ClassRef(); }
    void ActionChange(TObject* Sender, bool CheckDefaults) override {
        TBox::ActionChange(Sender, CheckDefaults);
        Changes.push_back(std::string(static_cast<TCustomAction*>(Sender)->GetCaption()) +
                          (CheckDefaults ? " defaults" : ""));
    }
};

// A box that stops taking the action's whole state on changes once Quiet
// is set: only the link's pushes of single properties reach it.
class TQuietBox : public TBox {
    K_CLASS(TQuietBox, TBox)
public:
    using TBox::TBox;
    bool Quiet = false;

protected:
    void ActionChange(TObject* Sender, bool CheckDefaults) override {
        if (!Quiet) TBox::ActionChange(Sender, CheckDefaults);
    }
};

// An action for boxes only: it runs on the box it is offered.
class TBoxAction : public TAction {
    K_CLASS(TBoxAction, TAction)
public:
    using TAction::TAction;
    bool HandlesTarget(TObject* Target) override { return Is<TBox>(Target); }
    void ExecuteTarget(TObject* Target) override { Executed.push_back(static_cast<TBox*>(Target)); }
    void UpdateTarget(TObject* Target) override { Updated.push_back(static_cast<TBox*>(Target)); }
    std::vector<TBox*> Executed, Updated;
};

class TActionTest : public TVclTest {
protected:
    void SetUp() override {
        TVclTest::SetUp();
        F = NewForm();
        List = new TActionList(F);
        Act = new TAction(F);
        Act->SetActionList(List);
        Act->SetCaption("Save");
        Act->SetHint("Save the pattern");
        Act->SetOnExecute([this](TObject* Sender) {
            Log.push_back("execute " + std::string(static_cast<TComponent*>(Sender)->ClassName()) + " from " +
                          (Act->GetActionComponent() ? std::string(Act->GetActionComponent()->GetName())
                                                     : std::string("none")));
        });
        Box = NewBox(F);
        Box->SetName("Box");
    }
    // One idle pass of the application (a posted message keeps it from waiting).
    void IdlePass() {
        Pump();
        Application->OnIdle = [](TObject*, bool&) { PostMessageA(Application->GetHandle(), WM_NULL, 0, 0); };
        Application->HandleMessage();
        Application->OnIdle = nullptr;
        Pump();
    }
    TForm* F = nullptr;
    TActionList* List = nullptr;
    TAction* Act = nullptr;
    TBox* Box = nullptr;
    Strings Log;
};
} // namespace

TEST_F(TActionTest, LinkingCopiesTheActionIntoTheControl) {
    Act->SetEnabled(false);
    Act->SetHelpContext(42);
    Box->SetAction(Act);
    EXPECT_EQ(Box->GetAction(), Act);
    EXPECT_TRUE(Box->GetControlStyle().Contains(csActionClient));
    EXPECT_EQ(Box->GetCaption(), "Save");
    EXPECT_EQ(Box->GetHint(), "Save the pattern");
    EXPECT_FALSE(Box->GetEnabled());
    EXPECT_TRUE(Box->GetVisible());
    EXPECT_EQ(Box->GetHelpContext(), 42);
    EXPECT_TRUE(Box->OnClick == Act->GetOnExecute());
    EXPECT_EQ(Act->GetClientCount(), 1);
    // Unlinking keeps what the control has.
    Box->SetAction(nullptr);
    EXPECT_EQ(Box->GetAction(), nullptr);
    EXPECT_EQ(Act->GetClientCount(), 0);
    EXPECT_FALSE(Box->GetControlStyle().Contains(csActionClient));
    EXPECT_EQ(Box->GetCaption(), "Save");
}

TEST_F(TActionTest, ALoadingActionOnlyFillsDefaults) {
    Box->SetCaption("Own");
    Box->SetHint("Own hint");
    Act->SetComponentStateFlag(csLoading, true);
    Box->SetAction(Act);
    Act->SetComponentStateFlag(csLoading, false);
    EXPECT_EQ(Box->GetCaption(), "Own");
    EXPECT_EQ(Box->GetHint(), "Own hint");
    // A caption equal to the name counts as a default.
    auto* Other = NewBox(F, 100, 10);
    Other->SetName("Other");
    Other->SetCaption("Other");
    Act->SetComponentStateFlag(csLoading, true);
    Other->SetAction(Act);
    Act->SetComponentStateFlag(csLoading, false);
    EXPECT_EQ(Other->GetCaption(), "Save");
}

TEST_F(TActionTest, EveryChangeOfTheActionBringsItsStateBack) {
    Box->SetAction(Act);
    Box->SetCaption("Mine");
    Box->SetEnabled(false);
    Act->SetHint("Another hint");
    EXPECT_EQ(Box->GetCaption(), "Save");
    EXPECT_TRUE(Box->GetEnabled());
    EXPECT_EQ(Box->GetHint(), "Another hint");
}

TEST_F(TActionTest, TheLinkPassesAPropertyOnlyToControlsThatStillFollowIt) {
    using TCase = TActionLinkCase<TControl, TControlActionLink>;
    const TCase Cases[] = {
        {"caption", &TControlActionLink::IsCaptionLinked, [](TControl* C) { C->SetCaption("Mine"); },
         [](TAction* A) { A->SetCaption("Store"); }, [](TControl* C) { return C->GetCaption() == "Store"; }},
        {"enabled", &TControlActionLink::IsEnabledLinked, [](TControl* C) { C->SetEnabled(false); },
         [](TAction* A) { A->SetEnabled(false); }, nullptr},
        {"visible", &TControlActionLink::IsVisibleLinked, [](TControl* C) { C->SetVisible(false); },
         [](TAction* A) { A->SetVisible(false); }, nullptr},
        {"hint", &TControlActionLink::IsHintLinked, [](TControl* C) { C->SetHint("Mine"); },
         [](TAction* A) { A->SetHint("New hint"); }, [](TControl* C) { return C->GetHint() == "New hint"; }},
        {"help context", &TControlActionLink::IsHelpContextLinked, [](TControl* C) { C->SetHelpContext(7); },
         [](TAction* A) { A->SetHelpContext(9); }, [](TControl* C) { return C->GetHelpContext() == 9; }},
        {"help keyword", &TControlActionLink::IsHelpLinked, [](TControl* C) { C->SetHelpKeyword("mine"); },
         [](TAction* A) { A->SetHelpKeyword("topic"); },
         [](TControl* C) { return C->GetHelpKeyword() == "topic"; }},
        {"execute handler", &TControlActionLink::IsOnExecuteLinked,
         [](TControl* C) { C->OnClick = [](TObject*) {}; },
         [](TAction* A) { A->SetOnExecute([](TObject*) {}); },
         [](TControl* C) { return C->OnClick == C->GetAction()->GetOnExecute(); }},
    };
    for (const TCase& C : Cases) {
        auto* A = new TAction(F);
        A->SetCaption("Act");
        A->SetHint("Hint");
        A->SetOnExecute([](TObject*) {});
        auto* Follower = new TQuietBox(F);
        Follower->SetParent(F);
        auto* Rebel = new TQuietBox(F);
        Rebel->SetParent(F);
        Follower->SetAction(A);
        Rebel->SetAction(A);
        Follower->Quiet = Rebel->Quiet = true;
        ExpectOnlyTheFollowerTakesTheChange<TControl, TControlActionLink>(C, A, Follower, Rebel);
        Follower->Free();
        Rebel->Free();
        A->Free();
    }
}

TEST_F(TActionTest, EveryChangeRunsActionChangeOfTheClient) {
    auto* B = new TLinkedBox(F);
    B->SetParent(F);
    B->SetAction(Act);
    auto* Link = dynamic_cast<TRecordingLink*>(B->GetActionLink());
    ASSERT_NE(Link, nullptr);
    EXPECT_EQ(Link->GetClient(), B);
    EXPECT_GE(Link->Assigned, 1);
    Act->SetImageIndex(3);
    Act->SetCaption("Store");
    EXPECT_EQ(B->Changes, (Strings{"Save", "Save", "Store"}));
}

TEST_F(TActionTest, AClickExecutesTheActionWithTheControlAsActionComponent) {
    Box->SetAction(Act);
    Box->Click();
    EXPECT_EQ(Log, (Strings{"execute TAction from Box"}));
    EXPECT_EQ(Act->GetActionComponent(), nullptr);
    // A disabled action does not run; the control's own handler wins over it.
    Log.clear();
    Act->SetEnabled(false);
    Box->Click();
    EXPECT_TRUE(Log.empty());
    Act->SetEnabled(true);
    Box->OnClick = [this](TObject*) { Log.push_back("own click"); };
    Box->Click();
    EXPECT_EQ(Log, (Strings{"own click"}));
}

TEST_F(TActionTest, AMouseClickGoesThroughTheAction) {
    Box->SetAction(Act);
    F->Show();
    Pump();
    TPoint P = Box->ClientToScreen(TPoint{5, 5});
    TestClick(P.x, P.y);
    Pump();
    EXPECT_EQ(Log, (Strings{"execute TAction from Box"}));
}

TEST_F(TActionTest, ExecutionStopsAtTheFirstTaker) {
    struct TCase {
        const char* Name;
        bool ListTakes, AppTakes;
        Strings Expected;
    };
    const TCase Cases[] = {
        {"list", true, true, {"list"}},
        {"application", false, true, {"list", "application"}},
        {"own handler", false, false, {"list", "application", "execute TAction from none"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Log.clear();
        List->OnExecute = [&](TBasicAction* A, bool& Handled) {
            EXPECT_EQ(A, Act);
            Log.push_back("list");
            Handled = C.ListTakes;
        };
        Application->OnActionExecute = [&](TBasicAction*, bool& Handled) {
            Log.push_back("application");
            Handled = C.AppTakes;
        };
        EXPECT_TRUE(Act->Execute());
        EXPECT_EQ(Log, C.Expected);
    }
}

TEST_F(TActionTest, WithoutAHandlerTheActiveFormsControlsAreOfferedTheAction) {
    auto* A = new TBoxAction(F);
    auto* Second = NewBox(F, 100, 10);
    F->Show();
    Pump();
    Second->SetFocus();
    Pump();
    ASSERT_EQ(Screen->GetActiveForm(), F);
    // The active control first (the execution updates the action first).
    EXPECT_TRUE(A->Execute());
    EXPECT_EQ(A->Updated, (std::vector<TBox*>{Second}));
    EXPECT_EQ(A->Executed, (std::vector<TBox*>{Second}));
    EXPECT_TRUE(A->GetEnabled());
    // The messages reach the application window.
    std::vector<UINT> Seen;
    TWindowHook Hook = [&](TMessage& M) {
        if (M.Msg == CM_ACTIONEXECUTE || M.Msg == CM_ACTIONUPDATE) Seen.push_back(M.Msg);
        return false;
    };
    Application->HookMainWindow(Hook);
    A->Update();
    A->Execute();
    Application->UnhookMainWindow(Hook);
    EXPECT_EQ(Seen, (std::vector<UINT>{CM_ACTIONUPDATE, CM_ACTIONUPDATE, CM_ACTIONEXECUTE}));
    // Without a focused box the form is offered it, then each box in turn.
    F->SetActiveControl(nullptr);
    A->Executed.clear();
    A->Execute();
    ASSERT_EQ(A->Executed.size(), 1u);
    EXPECT_EQ(A->Executed[0], Box);
    EXPECT_EQ(CM_ACTIONEXECUTE, 0xB040u);
    EXPECT_EQ(CM_ACTIONUPDATE, 0xB03Fu);
}

TEST_F(TActionTest, AnActionNobodyHandlesIsDisabledByTheUpdate) {
    auto* Orphan = new TAction(F);
    EXPECT_TRUE(Orphan->GetDisableIfNoHandler());
    EXPECT_FALSE(Orphan->Update());
    EXPECT_FALSE(Orphan->GetEnabled());
    // One with a handler stays enabled; a plain custom action is never disabled.
    EXPECT_FALSE(Act->Update());
    EXPECT_TRUE(Act->GetEnabled());
    auto* Custom = new TCustomAction(F);
    EXPECT_FALSE(Custom->GetDisableIfNoHandler());
    Custom->Update();
    EXPECT_TRUE(Custom->GetEnabled());
}

TEST_F(TActionTest, TheIdlePassUpdatesTheActionsOfVisibleClients) {
    Strings Updates;
    Act->OnUpdate = [&](TObject* Sender) { Updates.push_back(static_cast<TAction*>(Sender)->GetCaption()); };
    auto* Hidden = new TAction(F);
    Hidden->SetCaption("Hidden");
    Hidden->OnUpdate = Act->OnUpdate;
    auto* Unused = new TAction(F);
    Unused->SetCaption("Unused");
    Unused->OnUpdate = Act->OnUpdate;
    auto* Panel = NewBox(F, 10, 100);
    auto* Inner = NewBox(Panel, 0, 0);
    Inner->SetAction(Act);
    auto* HiddenBox = NewBox(F, 200, 10);
    HiddenBox->SetAction(Hidden);
    HiddenBox->SetVisible(false);
    // Not shown yet: no update.
    IdlePass();
    EXPECT_TRUE(Updates.empty());
    F->Show();
    IdlePass();
    EXPECT_EQ(Updates, (Strings{"Save"}));
    // The update may change what the clients show.
    Act->OnUpdate = [&](TObject*) { Act->SetEnabled(false); };
    IdlePass();
    EXPECT_FALSE(Inner->GetEnabled());
}

// A client is updated from the first idle pass after it gets its action,
// wherever it was made and however it came onto the shown form, and no
// longer once it is unlinked or leaves the form.
TEST_F(TActionTest, TheIdlePassFollowsClientsThatComeAndGo) {
    int Updates = 0;
    Act->OnUpdate = [&](TObject*) { ++Updates; };
    F->Show();
    IdlePass();
    EXPECT_EQ(Updates, 0) << "no client yet";
    auto* Panel = NewBox(F, 10, 100);
    auto* Inner = NewBox(Panel, 0, 0);
    Inner->SetAction(Act);
    IdlePass();
    EXPECT_EQ(Updates, 1);
    Inner->SetAction(nullptr);
    IdlePass();
    EXPECT_EQ(Updates, 1) << "unlinked";
    // Linked on a form not shown, then moved onto the shown one.
    TForm* Other = NewForm();
    auto* Moved = NewBox(Other, 0, 0);
    Moved->SetAction(Act);
    IdlePass();
    EXPECT_EQ(Updates, 1) << "its form is not shown";
    Moved->SetParent(Panel);
    IdlePass();
    EXPECT_EQ(Updates, 2);
    Moved->SetParent(Other);
    IdlePass();
    EXPECT_EQ(Updates, 2) << "moved away again";
    delete Moved;
    IdlePass();
    EXPECT_EQ(Updates, 2);
}

// The pass remembers which forms show and looks again only when a form
// came, went, showed or hid: each such change is seen by the next pass, and
// a form an update frees or hides is not updated after it.
TEST_F(TActionTest, TheIdlePassFollowsFormsThatShowHideComeAndGo) {
    F->Show();
    IdlePass();
    Strings Updates;
    auto NewClientForm = [&](const char* Caption) {
        TForm* Form = NewForm();
        Form->SetBounds(300, 300, 200, 100);
        auto* A = new TAction(Form);
        A->SetCaption(Caption);
        A->OnUpdate = [&Updates, A](TObject*) { Updates.push_back(std::string(A->GetCaption())); };
        NewBox(Form, 0, 0)->SetAction(A);
        return Form;
    };
    TForm* Other = NewClientForm("Other");
    IdlePass();
    EXPECT_EQ(Updates, Strings{}) << "made, not shown";
    Other->Show();
    IdlePass();
    EXPECT_EQ(Updates, Strings{"Other"}) << "shown after the last look";
    Other->Hide();
    IdlePass();
    EXPECT_EQ(Updates, Strings{"Other"}) << "hidden";
    Other->Show();
    IdlePass();
    EXPECT_EQ(Updates, (Strings{"Other", "Other"})) << "shown again";
    delete Other;
    Updates.clear();
    IdlePass();
    EXPECT_EQ(Updates, Strings{}) << "freed";

    // An update that frees or hides the other showing forms: they are not
    // updated in that pass, whichever order the forms come in.
    for (bool Free : {true, false}) {
        SCOPED_TRACE(Free ? "freed by an update" : "hidden by an update");
        TForm* First = NewClientForm("First");
        TForm* Second = NewClientForm("Second");
        First->Show();
        Second->Show();
        Updates.clear();
        IdlePass();
        ASSERT_EQ(Updates.size(), 2u);
        const std::string Ran = Updates[0];
        TForm* Victim = Ran == "First" ? Second : First;
        TForm* Survivor = Victim == First ? Second : First;
        for (Integer I = 0; I < Survivor->GetComponentCount(); ++I)
            if (auto* A = dynamic_cast<TAction*>(Survivor->GetComponent(I)))
                A->OnUpdate = [&, A, Victim, Free](TObject*) {
                    Updates.push_back(std::string(A->GetCaption()));
                    if (Free) {
                        delete Victim;
                    } else {
                        Victim->Hide();
                    }
                };
        Updates.clear();
        IdlePass();
        EXPECT_EQ(Updates, Strings{Ran}) << "the other form was updated after the change";
        for (Integer I = 0; I < Survivor->GetComponentCount(); ++I)
            if (auto* A = dynamic_cast<TAction*>(Survivor->GetComponent(I))) A->OnUpdate = nullptr;
        delete Survivor;
        if (!Free) delete Victim;
    }
}

// An update may run a nested pass (a modal form, or a loop that handles
// messages) in which forms are freed, shown and hidden: the outer pass then
// carries on without touching a form that went, and the next pass updates
// every showing form once, the new ones too.
TEST_F(TActionTest, TheIdlePassOutlivesNestedPassesThatChangeTheForms) {
    Strings Updates;
    std::map<std::string, std::function<void()>> OnUpdate;
    auto NewClientForm = [&](const char* Caption) {
        TForm* Form = NewForm();
        Form->SetBounds(300, 300, 200, 100);
        auto* A = new TAction(Form);
        A->SetCaption(Caption);
        A->OnUpdate = [&Updates, &OnUpdate, A](TObject*) {
            const std::string Name(A->GetCaption());
            Updates.push_back(Name);
            // Once each: the handler is taken out before it runs.
            if (auto It = OnUpdate.find(Name); It != OnUpdate.end() && It->second)
                std::exchange(It->second, nullptr)();
        };
        NewBox(Form, 0, 0)->SetAction(A);
        return Form;
    };
    auto Sorted = [](Strings S) {
        std::sort(S.begin(), S.end());
        return S;
    };
    for (bool Modal : {true, false}) {
        SCOPED_TRACE(Modal ? "a modal form" : "a nested loop");
        TForm* First = NewClientForm("First");
        TForm* Second = NewClientForm("Second");
        TForm* Third = NewClientForm("Third");
        for (TForm* Form : {First, Second, Third})
            Form->Show();
        IdlePass();
        ASSERT_EQ(Sorted(Updates), (Strings{"First", "Second", "Third"}));
        TForm* Fourth = nullptr;
        TForm* Fifth = nullptr;
        TForm* Dialog = nullptr;
        bool Reached = false;
        // In the nested loop: the second form goes, two come (more showing
        // forms than before), and the loop ends after a pass that found them.
        OnUpdate["Nested"] = [&] {
            delete Second;
            Second = nullptr;
            Fourth = NewClientForm("Fourth");
            Fifth = NewClientForm("Fifth");
            Fourth->Show();
            Fifth->Show();
            PostMessageA(Application->GetHandle(), WM_NULL, 0, 0);
        };
        OnUpdate["Fourth"] = [&] {
            Reached = true;
            if (Dialog) Dialog->SetModalResult(mrOk);
            PostMessageA(Application->GetHandle(), WM_NULL, 0, 0);
        };
        auto Nest = [&] {
            if (Modal) {
                Dialog = NewClientForm("Nested");
                EXPECT_EQ(Dialog->ShowModal(), mrOk);
            } else {
                // Messages until passes of its own have run.
                TForm* Helper = NewClientForm("Nested");
                Helper->Show();
                while (!Reached)
                    Application->HandleMessage();
                delete Helper;
            }
        };
        // Whichever form the pass reaches first runs the nested one.
        for (const char* Name : {"First", "Second", "Third"})
            OnUpdate[Name] = [&] {
                for (const char* Other : {"First", "Second", "Third"})
                    OnUpdate.erase(Other);
                Nest();
            };
        Updates.clear();
        IdlePass();
        ASSERT_TRUE(Reached) << "the nested passes ran";
        EXPECT_EQ(Second, nullptr);
        Updates.clear();
        IdlePass();
        EXPECT_EQ(Sorted(Updates), (Strings{"Fifth", "First", "Fourth", "Third"})) << "the pass after";
        delete Dialog;
        for (TForm* Form : {First, Third, Fourth, Fifth})
            delete Form;
        OnUpdate.clear();
        Updates.clear();
    }
}

TEST_F(TActionTest, AutoCheckAndGroupsKeepOneChecked) {
    TAction* Group[3];
    for (int I = 0; I < 3; ++I) {
        Group[I] = new TAction(F);
        Group[I]->SetActionList(List);
        Group[I]->SetGroupIndex(1);
        Group[I]->SetAutoCheck(true);
        Group[I]->SetOnExecute([](TObject*) {});
    }
    auto Checked = [&] {
        std::string S;
        for (TAction* A : Group)
            S += A->GetChecked() ? '1' : '0';
        return S;
    };
    Group[0]->Execute();
    EXPECT_EQ(Checked(), "100");
    Group[2]->Execute();
    EXPECT_EQ(Checked(), "001");
    // A checked member of a group stays checked.
    Group[2]->Execute();
    EXPECT_EQ(Checked(), "001");
    Group[1]->SetChecked(true);
    EXPECT_EQ(Checked(), "010");
    // Outside a group auto-check toggles.
    auto* Toggle = new TAction(F);
    Toggle->SetAutoCheck(true);
    Toggle->SetOnExecute([](TObject*) {});
    Toggle->Execute();
    EXPECT_TRUE(Toggle->GetChecked());
    Toggle->Execute();
    EXPECT_FALSE(Toggle->GetChecked());
}

TEST_F(TActionTest, TheHintCarriesTheShortCutAndOnHintMayRefuse) {
    Act->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    Box->SetAction(Act);
    struct TCase {
        const char* Name;
        bool ShortCuts;
        bool Refuse;
        const char* Text;
        LRESULT Result;
    };
    const TCase Cases[] = {
        {"with shortcut", true, false, "Save the pattern (Ctrl+S)", 0},
        {"shortcuts off", false, false, "Save the pattern", 0},
        {"refused", true, true, "Save the pattern", 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Application->SetHintShortCuts(C.ShortCuts);
        Act->OnHint = [&](AnsiString&, bool& CanShow) { CanShow = !C.Refuse; };
        THintInfo Info;
        Info.HintStr = "Save the pattern";
        EXPECT_EQ(Box->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info)), C.Result);
        EXPECT_EQ(Info.HintStr, C.Text);
    }
}

TEST_F(TActionTest, TheFormsActionListsAnswerShortCuts) {
    Act->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    F->Show();
    Pump();
    Box->SetFocus();
    Pump();
    TestKey(VK_CONTROL, true);
    TestKeyPress('S');
    TestKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(Log, (Strings{"execute TAction from none"}));
    // OnShortCut sees the key first and may take it.
    Log.clear();
    F->OnShortCut = [&](TMessage& M, bool& Handled) {
        Log.push_back("form " + std::to_string(M.WParam));
        Handled = true;
    };
    TestKey(VK_CONTROL, true);
    TestKeyPress('S');
    TestKey(VK_CONTROL, false);
    Pump();
    EXPECT_EQ(Log, (Strings{"form 17", "form 83"}));
}

// The lists that answer a key are the form's as they are when the key
// comes: a list made, freed, moved to another owner or moved in the form's
// order after the keys before it counts as it is now.
TEST_F(TActionTest, EachKeyFindsTheFormsActionListsAsTheyAreNow) {
    F->Show();
    Pump();
    Box->SetFocus();
    Pump();
    auto CtrlKey = [&](char Key) {
        Log.clear();
        TestKey(VK_CONTROL, true);
        TestKeyPress(Key);
        TestKey(VK_CONTROL, false);
        Pump();
        return Log;
    };
    auto NewListWith = [&](const char* Name, char Key) {
        auto* L = new TActionList(F);
        auto* A = new TAction(F);
        A->SetActionList(L);
        A->SetShortCut(ShortCut(Key, TShiftState{ssCtrl}));
        const std::string Said = Name;
        A->SetOnExecute([this, Said](TObject*) { Log.push_back(Said); });
        return L;
    };
    Act->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    EXPECT_EQ(CtrlKey('S'), (Strings{"execute TAction from none"}));
    EXPECT_EQ(CtrlKey('T'), Strings{});
    // A list made after the first keys.
    TActionList* Second = NewListWith("second T", 'T');
    EXPECT_EQ(CtrlKey('T'), (Strings{"second T"}));
    // Two lists with one key: the first in the form's order answers, and
    // the order as it is now.
    TActionList* Third = NewListWith("third T", 'T');
    EXPECT_EQ(CtrlKey('T'), (Strings{"second T"}));
    Third->SetComponentIndex(0);
    EXPECT_EQ(CtrlKey('T'), (Strings{"third T"}));
    // Freed, and given to another owner: no longer the form's.
    Third->Free();
    EXPECT_EQ(CtrlKey('T'), (Strings{"second T"}));
    TForm* Other = NewForm();
    Other->InsertComponent(Second);
    EXPECT_EQ(CtrlKey('T'), Strings{});
    F->InsertComponent(Second);
    EXPECT_EQ(CtrlKey('T'), (Strings{"second T"}));
    EXPECT_EQ(CtrlKey('S'), (Strings{"execute TAction from none"}));
}

TEST_F(TActionTest, FreeingEitherSideUnlinks) {
    Box->SetAction(Act);
    auto* Second = NewBox(F, 100, 10);
    Second->SetAction(Act);
    EXPECT_EQ(Act->GetClientCount(), 2);
    Second->Free();
    EXPECT_EQ(Act->GetClientCount(), 1);
    Act->Free();
    EXPECT_EQ(Box->GetAction(), nullptr);
    EXPECT_EQ(List->GetActionCount(), 0);
    Box->Click(); // nothing left to run
    EXPECT_TRUE(Log.empty());
}

TEST_F(TActionTest, AHandlerMayFreeTheClickedControlOrTheAction) {
    Box->SetAction(Act);
    Act->SetOnExecute([this](TObject*) {
        Log.push_back(std::string("component ") + Act->GetActionComponent()->GetName());
        Box->Free();
        Box = nullptr;
    });
    auto* Keep = Box;
    Keep->Click();
    EXPECT_EQ(Log, (Strings{"component Box"}));
    EXPECT_EQ(Act->GetActionComponent(), nullptr);
    EXPECT_EQ(Act->GetClientCount(), 0);
    // Freeing the action from its own handler.
    auto* Second = NewBox(F, 100, 10);
    auto* Doomed = new TAction(F);
    Doomed->SetOnExecute([&Doomed](TObject*) { FreeAndNil(Doomed); });
    Second->SetAction(Doomed);
    Second->Click();
    EXPECT_EQ(Doomed, nullptr);
    EXPECT_EQ(Second->GetAction(), nullptr);
}

TEST_F(TActionTest, TheListKeepsItsActionsInOrder) {
    auto* A2 = new TAction(F);
    A2->SetActionList(List);
    auto* A3 = new TAction(F);
    A3->SetActionList(List);
    EXPECT_EQ(List->GetActionCount(), 3);
    EXPECT_EQ(A3->GetIndex(), 2);
    A3->SetIndex(0);
    EXPECT_EQ(List->GetAction(0), A3);
    EXPECT_EQ(Act->GetIndex(), 1);
    EXPECT_EQ(A3->GetParentComponent(), List);
    EXPECT_THROW(List->GetAction(3), EListError);
    // Moving to another list leaves the first.
    auto* Other = new TActionList(F);
    A2->SetActionList(Other);
    EXPECT_EQ(List->GetActionCount(), 2);
    EXPECT_EQ(A2->GetIndex(), 0);
    // The list's images go away with their component.
    auto* Images = new TComponent(F);
    List->SetImages(Images);
    EXPECT_EQ(Act->GetImages(), Images);
    Images->Free();
    EXPECT_EQ(List->GetImages(), nullptr);
    // A suspended list neither runs nor updates its actions.
    int Runs = 0, Updates = 0;
    Act->SetOnExecute([&](TObject*) { ++Runs; });
    Act->OnUpdate = [&](TObject*) { ++Updates; };
    List->SetState(asSuspended);
    EXPECT_FALSE(Act->Execute());
    EXPECT_TRUE(Act->Update());
    Act->SetEnabled(false);
    List->SetState(asSuspendedEnabled);
    EXPECT_TRUE(Act->GetEnabled());
    List->SetState(asNormal);
    EXPECT_TRUE(Act->Execute());
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(Updates, 1);
    // A list freed first leaves its actions behind, listless.
    Other->Free();
    EXPECT_EQ(A2->GetActionList(), nullptr);
}
