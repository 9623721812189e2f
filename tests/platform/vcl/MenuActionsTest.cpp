// Menu items and actions: linking copies the action into the item, the
// link passes a change only to items that still follow the action, a click
// runs the action unless the item has a handler of its own, the form's
// idle pass and a pop-up update the items' actions, and freeing either side
// unlinks.
#include "ActionLinkCases.h"
#include "VclTestSupport.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

#include <functional>

using Strings = std::vector<std::string>;

namespace {
// An item that stops taking the action's whole state on changes once Quiet
// is set: only the link's pushes of single properties reach it.
class TQuietItem : public TMenuItem {
    K_CLASS(TQuietItem, TMenuItem)
public:
    using TMenuItem::TMenuItem;
    bool Quiet = false;

protected:
    void ActionChange(TObject* Sender, bool CheckDefaults) override {
        if (!Quiet) TMenuItem::ActionChange(Sender, CheckDefaults);
    }
};

// A menu class of a program's own that declares no class record: it is
// still a menu the idle pass finds.
class TPlainPopup : public TPopupMenu {
public:
    using TPopupMenu::TPopupMenu;
};

class TMenuActionTest : public TVclTest {
protected:
    void SetUp() override {
        TVclTest::SetUp();
        F = new TForm(Application);
        F->SetBorderStyle(bsNone);
        F->SetBounds(100, 100, 300, 200);
        F->AfterConstruction();
        List = new TActionList(F);
        Act = new TAction(F);
        Act->SetActionList(List);
        Act->SetCaption("&Save");
        Act->SetHint("Save the pattern");
        Act->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
        Act->SetImageIndex(4);
        Act->SetOnExecute([this](TObject* Sender) {
            Log.push_back("execute " + std::string(static_cast<TComponent*>(Sender)->ClassName()) + " from " +
                          (Act->GetActionComponent() ? std::string(Act->GetActionComponent()->GetName())
                                                     : std::string("none")));
        });
        Menu = new TMainMenu(F);
        Item = new TMenuItem(F);
        Item->SetName("SaveItem");
        Menu->GetItems()->Add(Item);
    }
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
    TMainMenu* Menu = nullptr;
    TMenuItem* Item = nullptr;
    Strings Log;
};
} // namespace

TEST_F(TMenuActionTest, LinkingCopiesTheActionIntoTheItem) {
    Act->SetEnabled(false);
    Act->SetChecked(true);
    Item->SetAction(Act);
    EXPECT_EQ(Item->GetAction(), Act);
    ASSERT_NE(Item->GetActionLink(), nullptr);
    EXPECT_EQ(Item->GetActionLink()->GetClient(), Item);
    EXPECT_EQ(Item->GetCaption(), "&Save");
    EXPECT_EQ(Item->GetHint(), "Save the pattern");
    EXPECT_EQ(Item->GetShortCut(), ShortCut('S', TShiftState{ssCtrl}));
    EXPECT_EQ(Item->GetImageIndex(), 4);
    EXPECT_FALSE(Item->GetEnabled());
    EXPECT_TRUE(Item->GetChecked());
    EXPECT_TRUE(Item->GetVisible());
    EXPECT_TRUE(Item->OnClick == Act->GetOnExecute());
    EXPECT_EQ(Act->GetClientCount(), 1);
    // Unlinking keeps what the item has.
    Item->SetAction(nullptr);
    EXPECT_EQ(Item->GetAction(), nullptr);
    EXPECT_EQ(Act->GetClientCount(), 0);
    EXPECT_EQ(Item->GetCaption(), "&Save");
}

TEST_F(TMenuActionTest, ALoadingActionOnlyFillsDefaults) {
    Item->SetCaption("Own");
    Item->SetHint("Own hint");
    Act->SetComponentStateFlag(csLoading, true);
    Item->SetAction(Act);
    Act->SetComponentStateFlag(csLoading, false);
    EXPECT_EQ(Item->GetCaption(), "Own");
    EXPECT_EQ(Item->GetHint(), "Own hint");
    EXPECT_EQ(Item->GetImageIndex(), 4);
}

TEST_F(TMenuActionTest, TheLinkPassesAPropertyOnlyToItemsThatStillFollowIt) {
    using TCase = TActionLinkCase<TMenuItem, TMenuActionLink>;
    const TCase Cases[] = {
        {"caption", &TMenuActionLink::IsCaptionLinked, [](TMenuItem* I) { I->SetCaption("Mine"); },
         [](TAction* A) { A->SetCaption("Store"); }, [](TMenuItem* I) { return I->GetCaption() == "Store"; }},
        {"checked", &TMenuActionLink::IsCheckedLinked, [](TMenuItem* I) { I->SetChecked(true); },
         [](TAction* A) { A->SetChecked(true); }, nullptr},
        {"enabled", &TMenuActionLink::IsEnabledLinked, [](TMenuItem* I) { I->SetEnabled(false); },
         [](TAction* A) { A->SetEnabled(false); }, nullptr},
        {"visible", &TMenuActionLink::IsVisibleLinked, [](TMenuItem* I) { I->SetVisible(false); },
         [](TAction* A) { A->SetVisible(false); }, nullptr},
        {"hint", &TMenuActionLink::IsHintLinked, [](TMenuItem* I) { I->SetHint("Mine"); },
         [](TAction* A) { A->SetHint("New hint"); }, [](TMenuItem* I) { return I->GetHint() == "New hint"; }},
        {"image index", &TMenuActionLink::IsImageIndexLinked, [](TMenuItem* I) { I->SetImageIndex(9); },
         [](TAction* A) { A->SetImageIndex(2); }, [](TMenuItem* I) { return I->GetImageIndex() == 2; }},
        {"shortcut", &TMenuActionLink::IsShortCutLinked, [](TMenuItem* I) { I->SetShortCut(VK_F5); },
         [](TAction* A) { A->SetShortCut(VK_F2); }, [](TMenuItem* I) { return I->GetShortCut() == VK_F2; }},
        {"execute handler", &TMenuActionLink::IsOnExecuteLinked,
         [](TMenuItem* I) { I->OnClick = [](TObject*) {}; },
         [](TAction* A) { A->SetOnExecute([](TObject*) {}); },
         [](TMenuItem* I) { return I->OnClick == I->GetAction()->GetOnExecute(); }},
    };
    for (const TCase& C : Cases) {
        auto* A = new TAction(F);
        A->SetCaption("Act");
        A->SetHint("Hint");
        A->SetImageIndex(1);
        A->SetShortCut(VK_F1);
        A->SetOnExecute([](TObject*) {});
        auto* Follower = new TQuietItem(F);
        auto* Rebel = new TQuietItem(F);
        Menu->GetItems()->Add(Follower);
        Menu->GetItems()->Add(Rebel);
        Follower->SetAction(A);
        Rebel->SetAction(A);
        Follower->Quiet = Rebel->Quiet = true;
        ExpectOnlyTheFollowerTakesTheChange<TMenuItem, TMenuActionLink>(C, A, Follower, Rebel);
        Follower->Free();
        Rebel->Free();
        A->Free();
    }
}

TEST_F(TMenuActionTest, AClickRunsTheActionUnlessTheItemHasItsOwnHandler) {
    Item->SetAction(Act);
    Item->Click();
    EXPECT_EQ(Log, (Strings{"execute TAction from SaveItem"}));
    EXPECT_EQ(Act->GetActionComponent(), nullptr);
    // A disabled action does not run, and its item does not click.
    Log.clear();
    Act->SetEnabled(false);
    Item->Click();
    EXPECT_TRUE(Log.empty());
    Act->SetEnabled(true);
    // The item's own handler wins over the action.
    Item->OnClick = [this](TObject*) { Log.push_back("own click"); };
    Item->Click();
    EXPECT_EQ(Log, (Strings{"own click"}));
    // Without an action the handler runs as before.
    Log.clear();
    Item->SetAction(nullptr);
    Item->Click();
    EXPECT_EQ(Log, (Strings{"own click"}));
}

TEST_F(TMenuActionTest, AutoCheckFollowsTheActionOnce) {
    Act->SetAutoCheck(true);
    Item->SetAction(Act);
    EXPECT_TRUE(Item->GetAutoCheck());
    Item->Click();
    // The action toggles itself and the item follows: one toggle, not two.
    EXPECT_TRUE(Act->GetChecked());
    EXPECT_TRUE(Item->GetChecked());
    Item->Click();
    EXPECT_FALSE(Act->GetChecked());
    EXPECT_FALSE(Item->GetChecked());
}

TEST_F(TMenuActionTest, TheFormsIdlePassUpdatesTheActionsOfItsMenusItems) {
    Strings Updates;
    Act->OnUpdate = [&](TObject* Sender) { Updates.push_back(static_cast<TAction*>(Sender)->GetCaption()); };
    auto* Sub = new TAction(F);
    Sub->SetCaption("Sub");
    Sub->OnUpdate = Act->OnUpdate;
    Item->SetAction(Act);
    auto* SubItem = new TMenuItem(F);
    Item->Add(SubItem);
    SubItem->SetAction(Sub);
    auto* Popup = new TPopupMenu(F);
    auto* PopupItem = new TMenuItem(F);
    Popup->GetItems()->Add(PopupItem);
    auto* Pop = new TAction(F);
    Pop->SetCaption("Pop");
    Pop->OnUpdate = Act->OnUpdate;
    PopupItem->SetAction(Pop);
    // Not shown yet: no update.
    IdlePass();
    EXPECT_TRUE(Updates.empty());
    F->Show();
    IdlePass();
    EXPECT_EQ(Updates, (Strings{"&Save", "Sub", "Pop"}));
    // The update may change what the items show.
    Act->OnUpdate = [&](TObject*) { Act->SetEnabled(false); };
    IdlePass();
    EXPECT_FALSE(Item->GetEnabled());
}

// Among many components of other kinds, every menu the form owns is found,
// whatever its class, and none it does not own.
TEST_F(TMenuActionTest, TheIdlePassFindsEveryMenuAmongTheFormsComponents) {
    Strings Updates;
    const auto Note = [&](TObject* Sender) {
        Updates.push_back(static_cast<TAction*>(Sender)->GetCaption());
    };
    auto NewAction = [&](TComponent* Owner, const char* Caption) {
        auto* A = new TAction(Owner);
        A->SetCaption(Caption);
        A->OnUpdate = Note;
        return A;
    };
    for (int I = 0; I < 20; ++I)
        new TActionList(F);
    auto* Plain = new TPlainPopup(F);
    auto* PlainItem = new TMenuItem(F);
    Plain->GetItems()->Add(PlainItem);
    PlainItem->SetAction(NewAction(F, "Plain"));
    for (int I = 0; I < 20; ++I)
        new TActionList(F);
    // A menu of another owner is not this form's to update.
    auto* Elsewhere = new TPopupMenu(Application);
    auto* ElsewhereItem = new TMenuItem(Application);
    Elsewhere->GetItems()->Add(ElsewhereItem);
    ElsewhereItem->SetAction(NewAction(Application, "Elsewhere"));
    F->Show();
    IdlePass();
    EXPECT_EQ(Updates, (Strings{"Plain"}));
    Elsewhere->Free();
}

TEST_F(TMenuActionTest, APopupUpdatesItsItemsActionsBeforeItShows) {
    auto* Popup = new TPopupMenu(F);
    auto* PopupItem = new TMenuItem(F);
    Popup->GetItems()->Add(PopupItem);
    PopupItem->SetAction(Act);
    Act->OnUpdate = [&](TObject*) { Act->SetCaption("Updated"); };
    std::string Seen;
    TPopupMenuRunner Old = SetPopupMenuRunner([&](TPopupMenu* M, TPoint) {
        Seen = M->GetItems()->GetItem(0)->GetCaption();
        return M->GetItems()->GetItem(0);
    });
    Popup->Popup(10, 10);
    SetPopupMenuRunner(Old);
    EXPECT_EQ(Seen, "Updated");
    EXPECT_EQ(Log.size(), 1u);
}

TEST_F(TMenuActionTest, FreeingEitherSideUnlinks) {
    Item->SetAction(Act);
    Act->Free();
    Act = nullptr;
    EXPECT_EQ(Item->GetAction(), nullptr);
    Item->Click(); // nothing left to run
    auto* A = new TAction(F);
    Item->SetAction(A);
    EXPECT_EQ(A->GetClientCount(), 1);
    Item->Free();
    EXPECT_EQ(A->GetClientCount(), 0);
}
