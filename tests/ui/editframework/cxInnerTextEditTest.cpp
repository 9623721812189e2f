/*
 * Checks which requests the inner edit of a text editor keeps for itself and which it passes to
 * the editor around it. The fixture creates a TActionTextEdit, whose data binding records the
 * actions it receives, and the tests send actions, keys and window messages to the inner control.
 * What they compare afterwards is state on the editor's side: the binding's lists, the click
 * count, the points given to OnContextPopup.
 */
#include "ui/editframework/cxInnerTextEdit.h"

#include "TextEditTestSupport.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxTextEdit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A binding that takes the actions its editor hands it and counts them.
class TActionBinding : public TcxEditDataBinding {
public:
    using TcxEditDataBinding::TcxEditDataBinding;
    bool ExecuteAction(TBasicAction* Action) override {
        Executed.push_back(Action);
        return true;
    }
    bool UpdateAction(TBasicAction* Action) override {
        Updated.push_back(Action);
        return true;
    }
    std::vector<TBasicAction*> Executed, Updated;
};

class TActionTextEdit : public TcxTextEdit {
    K_CLASS(TActionTextEdit, TcxTextEdit)
public:
    using TcxTextEdit::TcxTextEdit;
    TcxEditDataBinding* CreateDataBinding() override { return new TActionBinding(this); }
    // The cast holds because CreateDataBinding makes nothing but a TActionBinding.
    TActionBinding* Binding() { return static_cast<TActionBinding*>(GetDataBinding()); }
};

// An action that only a control of one kind carries out itself.
class TTargetAction : public TAction {
    K_CLASS(TTargetAction, TAction)
public:
    using TAction::TAction;
    // With Own null no live control matches, so the action has to find another taker.
    bool HandlesTarget(TObject* Target) override { return Target == Own; }
    void ExecuteTarget(TObject*) override { ++OwnRuns; }
    // Shares the counter with ExecuteTarget, so one execute and one update handled by the edit add
    // up to 2.
    void UpdateTarget(TObject*) override { ++OwnRuns; }
    TObject* Own = nullptr;
    int OwnRuns = 0;
};

using cxInnerTextEditTest = TTextEditFixture<TActionTextEdit>;

TEST_F(cxInnerTextEditTest, ActionsTheEditDoesNotTakeGoToTheEditorsBinding) {
    TcxCustomInnerTextEdit* E = Edit->GetInnerEditControl();
    TTargetAction Action(nullptr);
    const struct {
        bool EditTakesIt;
        int OwnRuns;
        std::size_t BindingCalls;
    } Cases[] = {{true, 1, 0}, {false, 0, 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.EditTakesIt);
        Action.Own = C.EditTakesIt ? static_cast<TObject*>(E) : nullptr;
        Action.OwnRuns = 0;
        // The binding lives through both cases, so its lists are emptied before each one.
        Edit->Binding()->Executed.clear();
        Edit->Binding()->Updated.clear();
        EXPECT_TRUE(E->ExecuteAction(&Action));
        EXPECT_TRUE(E->UpdateAction(&Action));
        // The edit's own case gives 2 runs and empty lists; the other gives 0 runs and one entry
        // in each list.
        EXPECT_EQ(Action.OwnRuns, 2 * C.OwnRuns);
        EXPECT_EQ(Edit->Binding()->Executed.size(), C.BindingCalls);
        EXPECT_EQ(Edit->Binding()->Updated.size(), C.BindingCalls);
    }
}

TEST_F(cxInnerTextEditTest, TheEditUsesTheEditorsPopupMenu) {
    auto* Menu = new TPopupMenu(Form);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption("Clear");
    Item->SetShortCut(ShortCut('K', {ssAlt}));
    int Clicks = 0;
    Item->OnClick = [&Clicks](TObject*) { ++Clicks; };
    Menu->GetItems()->Add(Item);
    TcxCustomInnerTextEdit* E = Edit->GetInnerEditControl();
    EXPECT_EQ(E->GetEffectivePopupMenu(), nullptr);
    Edit->SetPopupMenu(Menu);
    EXPECT_EQ(E->GetEffectivePopupMenu(), Menu);
    EXPECT_EQ(E->GetPopupMenu(), nullptr) << "the edit's own property stays unset";
    // The menu's shortcut works while the edit has the keyboard.
    Focus();
    // Bit 29 of the key data (0x20000000) says that Alt is down, which makes this Alt+K, the
    // item's shortcut.
    E->Perform(CN_KEYDOWN, 'K', 0x20000000);
    EXPECT_EQ(Clicks, 1);
    // Without the menu the same key must no longer reach the item, so the count stays at 1.
    Edit->SetPopupMenu(nullptr);
    E->Perform(CN_KEYDOWN, 'K', 0x20000000);
    EXPECT_EQ(Clicks, 1);
}

TEST_F(cxInnerTextEditTest, TheEditCanTakeTheFocusExactlyWhenItsEditorCan) {
    TcxCustomInnerTextEdit* E = Edit->GetInnerEditControl();
    EXPECT_TRUE(E->CanFocus());
    // A disabled form lets none of its editors take the focus.
    Form->SetEnabled(false);
    // The qualified name calls the base version directly, past any override.
    EXPECT_TRUE(Edit->TcxCustomEdit::CanFocus()) << "the plain test looks no further than the form";
    EXPECT_FALSE(E->CanFocus());
    Form->SetEnabled(true);
    // The form is enabled again by now, so only the editor's own state can refuse the focus.
    Edit->SetEnabled(false);
    EXPECT_FALSE(E->CanFocus());
}

} // namespace

namespace {

TEST_F(cxInnerTextEditTest, AContextMenuOverTheEditIsTheEditors) {
    auto* Menu = new TPopupMenu(Form);
    Edit->SetPopupMenu(Menu);
    std::vector<TPoint> Asked;
    Edit->OnContextPopup = [&Asked](TObject*, TPoint P, bool& Handled) {
        Asked.push_back(P);
        Handled = true;
    };
    Focus();
    ASSERT_TRUE(Edit->NeedsInnerEdit());
    TcxCustomInnerTextEdit* E = Edit->GetInnerEditControl();
    // WM_CONTEXTMENU carries screen coordinates, so the edit's point (3, 4) is converted first.
    const TPoint Screen = E->ClientToScreen(TPoint{3, 4});
    SendMessage(Inner, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Inner), MAKELPARAM(Screen.X, Screen.Y));
    // Keyboard: no point.
    SendMessage(Inner, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Inner), MAKELPARAM(0xFFFF, 0xFFFF));
    ASSERT_EQ(Asked.size(), 2u) << "the editor hears each request once";
    EXPECT_EQ(Asked[0], (TPoint{3 + E->GetLeft(), 4 + E->GetTop()})) << "in the editor's coordinates";
    // Each 0xFFFF half reads as a signed 16-bit -1, and that pair reaches the handler without
    // being shifted by the edit's position.
    EXPECT_EQ(Asked[1], (TPoint{-1, -1}));
}

} // namespace
