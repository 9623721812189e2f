/*
 * Drives the base editor through activation, focus, keys, mouse and clipboard messages, both
 * stand-alone and in place as a cell. Small subclasses supply what a concrete editor would, such
 * as the inner control, content size and edit data, and record what the base asks of them. Make
 * builds an editor on the form and pumps its messages; the tests then send input, pump again where
 * focus or hot state has to settle, and read the counters and logs. Edit data handed out by
 * activation is deleted by the test.
 */
#include "ControlTestSupport.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editframework/cxEditButtons.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditStyle.h"
#include "ui/editframework/cxEditViewData.h"
#include "ui/editframework/cxEditViewInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An inner control as the text editor's would be, recording what the base
// asks of it.
class TTestInnerEdit : public TWinControl, public IcxCustomInnerEdit {
    K_CLASS(TTestInnerEdit, TWinControl)
public:
    explicit TTestInnerEdit(TComponent* AOwner = nullptr) : TWinControl(AOwner) {}
    // Not counted: the editor owns the control.
    HRESULT QueryInterface(const TGUID& IID, void** Obj) override { return QueryInterfaceOf(this, IID, Obj); }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    TWinControl* GetControl() override { return this; }
    // The container is found through the owner, not the parent, and is null when the owner is some
    // other kind of component.
    TcxContainer* GetControlContainer() override { return dynamic_cast<TcxContainer*>(GetOwner()); }
    Variant GetEditValue() override { return Variant(FText); }
    TNotifyEvent GetOnChange() override { return FOnChange; }
    bool GetReadOnly() override { return FReadOnly; }
    void LockBounds(bool) override {}
    void SafelySetFocus() override {
        ++SafeFocusCalls;
        if (CanFocus()) SetFocus();
    }
    void SetEditValue(const Variant& Value) override { FText = Value.AsString(); }
    void SetParent(TWinControl* Value) override { TWinControl::SetParent(Value); }
    void SetOnChange(const TNotifyEvent& Value) override { FOnChange = Value; }
    void SetReadOnly(bool Value) override { FReadOnly = Value; }
    // Stands in for typing: it fires the handler installed through SetOnChange, and does nothing
    // while none is set.
    void Change() {
        if (FOnChange) FOnChange(this);
    }
    int SafeFocusCalls = 0;

private:
    AnsiString FText;
    TNotifyEvent FOnChange;
    bool FReadOnly = false;
};

// A view data whose content is one 17-pixel row, so auto height has
// something to measure.
class TRowViewData : public TcxCustomEditViewData {
    K_CLASS(TRowViewData, TcxCustomEditViewData)
public:
    using TcxCustomEditViewData::TcxCustomEditViewData;
    // The answer ignores canvas, value and properties, so fonts cannot shift the 17 from which the
    // auto-height test builds its expected heights.
    void GetContentSize(TcxCanvas*, const Variant&, TSize& ASize, const TcxEditSizeProperties&) override {
        ASize = TSize{30, 17};
    }
};

class TKeptData : public TcxCustomEditData {
    K_CLASS(TKeptData, TcxCustomEditData)
public:
    using TcxCustomEditData::TcxCustomEditData;
};

class TProbeEdit : public TcxCustomEdit {
    K_CLASS(TProbeEdit, TcxCustomEdit)
public:
    explicit TProbeEdit(TComponent* AOwner = nullptr) : TcxCustomEdit(AOwner) {}
    const TComponentMeta* GetInnerEditClass() override {
        return WithInner ? TTestInnerEdit::ClassRef() : nullptr;
    }
    TcxCustomEditViewData* CreateViewData() override {
        return new TRowViewData(GetActiveProperties(), GetStyle(), GetIsInplace());
    }
    TcxCustomEditDataFactory GetEditDataClass() override {
        return [](TcxCustomEdit* E) -> TcxCustomEditData* { return new TKeptData(E); };
    }
    void ResetEditData() override { ++Resets; }
    // The user-action flag is read during the call, so the log shows whether the base had it set
    // at that moment, not just before or after.
    void CopyToClipboard() override { Log.push_back(std::string("copy") + (GetUserAction() ? "+user" : "")); }
    void CutToClipboard() override { Log.push_back(std::string("cut") + (GetUserAction() ? "+user" : "")); }
    void PasteFromClipboard() override {
        Log.push_back(std::string("paste") + (GetUserAction() ? "+user" : ""));
    }
    void DoEditKeyUp(Word& Key, TShiftState) override { KeyUps.push_back(Key); }
    // Accepting every character leaves the read-only state as the reason for a refusal in the
    // key-press test.
    bool CanKeyPressModifyEdit(char) override { return true; }
    // Static because the setting must be in place before the editor is constructed, when there is
    // no object yet to carry it. Without it GetInnerEditClass returns null and the editor has no
    // inner control.
    static inline bool WithInner = false;
    int Resets = 0;
    std::vector<std::string> Log;
    std::vector<Word> KeyUps;
};

// A binding that takes every action, as a data-aware one passes them to its link.
class TActionBinding : public TcxEditDataBinding {
    K_CLASS(TActionBinding, TcxEditDataBinding)
public:
    using TcxEditDataBinding::TcxEditDataBinding;
    bool ExecuteAction(TBasicAction*) override {
        ++Executed;
        return true;
    }
    bool UpdateAction(TBasicAction*) override {
        ++Updated;
        return true;
    }
    int Executed = 0, Updated = 0;
};

class TActionEdit : public TcxCustomEdit {
    K_CLASS(TActionEdit, TcxCustomEdit)
public:
    using TcxCustomEdit::TcxCustomEdit;
    // Replaces the default binding, which is what lets the action test cast GetDataBinding to
    // TActionBinding.
    TcxEditDataBinding* CreateDataBinding() override { return new TActionBinding(this); }
};

struct TcxEditActivationTest : TControlTest {
    // The form owns the editor. A stand-alone one is built with plain new, so AfterConstruction
    // has to be called by hand; CreateInplace needs no such call here. The inner-control switch
    // goes back to false at once so that it does not affect the next editor. Tests rely on the
    // position 10, 10 and size 120 by 40 set here.
    TProbeEdit* Make(bool Inplace, bool WithInner = false) {
        TProbeEdit::WithInner = WithInner;
        TProbeEdit* E = Inplace ? TcxCustomEdit::CreateInplace<TProbeEdit>(Form) : new TProbeEdit(Form);
        if (!Inplace) E->AfterConstruction();
        TProbeEdit::WithInner = false;
        E->SetParent(Form);
        E->SetBounds(10, 10, 120, 40);
        Pump();
        return E;
    }
};

TEST_F(TcxEditActivationTest, AutoHeightFollowsTheContentStandAloneOnly) {
    TProbeEdit* Alone = Make(false);
    struct TCase {
        TcxEditBorderStyle Border;
        bool HotTrack, Shadow;
        int Height;
    };
    // Heights are the 17-pixel content plus the frame: a single border adds 1 pixel at top and
    // bottom, a thick one 2. Hot tracking makes the single border count as 2 as well, and a shadow
    // adds 3 below, so the last case is 17 + 2 + 3 = 22.
    const TCase Cases[] = {
        {ebsNone, false, false, 17},          {ebsSingle, false, false, 17 + 2},
        {ebsThick, false, false, 17 + 4},     {ebsSingle, true, false, 17 + 4},
        {ebsSingle, false, true, 17 + 2 + 3},
    };
    // Switched off first, since a transparent border would add 4 to each case and hide the
    // differences between styles.
    Alone->GetStyle()->SetTransparentBorder(false);
    for (const TCase& C : Cases) {
        Alone->GetStyle()->SetBorderStyle(C.Border);
        Alone->GetStyle()->SetHotTrack(C.HotTrack);
        Alone->GetStyle()->SetShadow(C.Shadow);
        // Asking for 40 again makes each case compute its own height instead of keeping the one
        // before.
        Alone->SetBounds(10, 10, 120, 40);
        EXPECT_EQ(Alone->GetHeight(), C.Height) << "border " << C.Border << " hot " << C.HotTrack;
    }
    Alone->GetStyle()->SetShadow(false);
    Alone->GetStyle()->SetTransparentBorder(true);
    Alone->SetBounds(10, 10, 120, 40);
    EXPECT_EQ(Alone->GetHeight(), 17 + 4) << "a transparent border is 2 pixels whatever the style";
    Alone->SetAutoSize(false);
    Alone->SetBounds(10, 10, 120, 40);
    EXPECT_EQ(Alone->GetHeight(), 40);

    TProbeEdit* Cell = Make(true);
    EXPECT_FALSE(Cell->GetAutoSize());
    Cell->SetAutoSize(true);
    EXPECT_FALSE(Cell->GetAutoSize()) << "a cell's height is its owner's";
    EXPECT_EQ(Cell->GetHeight(), 40);
}

TEST_F(TcxEditActivationTest, InnerEditIsPlacedInTheClientAreaAndFollowsReadOnly) {
    TProbeEdit* E = Make(false, true);
    // With auto size on, the requested height of 40 would be replaced by the content's height.
    E->SetAutoSize(false);
    E->SetBounds(10, 10, 120, 40);
    Pump();
    ASSERT_NE(E->GetInnerEdit(), nullptr);
    auto* Inner = static_cast<TTestInnerEdit*>(E->GetInnerEdit()->GetControl());
    EXPECT_EQ(Inner->GetParent(), E);
    EXPECT_FALSE(Inner->GetParentShowHint());
    EXPECT_EQ(Inner->GetBoundsRect(), E->GetViewInfo()->ClientRect);
    E->GetActiveProperties()->SetReadOnly(true);
    EXPECT_TRUE(Inner->GetReadOnly());
    E->GetActiveProperties()->SetReadOnly(false);
    EXPECT_FALSE(Inner->GetReadOnly());

    int Changes = 0;
    E->GetActiveProperties()->OnChange = [&](TObject*) { ++Changes; };
    // The change is reported without focus too, but it counts as a user modification only once the
    // editor has focus, which the second half checks.
    Inner->Change();
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(E->GetModifiedAfterEnter()) << "an unfocused editor's change is no user edit";
    E->SetFocus();
    Pump();
    Inner->Change();
    EXPECT_EQ(Changes, 2);
    EXPECT_TRUE(E->GetModifiedAfterEnter());
    // The handler refers to the local counter, and the editor belongs to the form and outlives
    // this function, so the handler is removed before the counter goes.
    E->GetActiveProperties()->OnChange = nullptr;
}

TEST_F(TcxEditActivationTest, EditDataIsMadeOnceAndResetWhenCleared) {
    TProbeEdit* E = Make(true);
    TcxCustomEditData* Data = nullptr;
    // Data is passed by reference: a null pointer comes back filled with a new object from the
    // editor's factory, while the later call with a non-null one keeps it and does not reset.
    E->Activate(Data);
    ASSERT_NE(Data, nullptr);
    EXPECT_EQ(Data->GetEdit(), E);
    EXPECT_EQ(E->GetEditData(), Data);
    EXPECT_EQ(E->Resets, 1) << "new data starts cleared";
    EXPECT_TRUE(E->GetVisible());
    E->Activate(Data);
    EXPECT_EQ(E->Resets, 1) << "kept data is not reset again";
    Data->Clear();
    EXPECT_EQ(E->Resets, 2) << "clearing data in use resets at once";
    EXPECT_FALSE(Data->GetCleared());
    delete Data;
    EXPECT_EQ(E->GetEditData(), nullptr) << "the editor forgets freed data";
}

TEST_F(TcxEditActivationTest, EditDataForgetsAFreedEditor) {
    TProbeEdit* E = Make(true);
    TcxCustomEditData* Data = nullptr;
    E->Activate(Data);
    // The editor goes first here, so the data must drop its pointer to it. Clear then has no
    // editor to reset and leaves the cleared flag set, whereas data in use drops the flag at once.
    delete E;
    EXPECT_EQ(Data->GetEdit(), nullptr);
    Data->Clear();
    EXPECT_TRUE(Data->GetCleared());
    delete Data;
}

TEST_F(TcxEditActivationTest, ClickSoonAfterActivationByMouseIsADoubleClickExceptOnAButton) {
    TProbeEdit* E = Make(true);
    auto* B = static_cast<TcxEditButton*>(E->GetActiveProperties()->GetButtons()->Add());
    // With a width of 20 in a 120-pixel editor, a click at 110 lands on the button and one at 20
    // lands beside it.
    B->SetWidth(20);
    Pump();
    E->UpdateStateAtCursor(false);
    int DblClicks = 0;
    E->OnDblClick = [&](TObject*) { ++DblClicks; };
    TcxCustomEditData* Data = nullptr;
    // ActivateByMouse takes parent coordinates and Click the editor's own. With the editor at 10,
    // 10, this point is the same spot as 20, 10 inside it.
    const TPoint InParent{10 + 20, 10 + 10};
    E->ActivateByMouse(TShiftState{ssLeft}, InParent.X, InParent.Y, Data);
    EXPECT_TRUE(E->GetDblClickTimer()->GetEnabled());
    EXPECT_NE(GetCapture(), E->GetHandle()) << "the opening press is over";
    Click(E, 20, 10);
    EXPECT_EQ(DblClicks, 1);
    EXPECT_FALSE(E->GetDblClickTimer()->GetEnabled());

    E->ActivateByMouse(TShiftState{ssLeft}, InParent.X, InParent.Y, Data);
    Click(E, 110, 10);
    EXPECT_EQ(DblClicks, 1) << "a press on an edit button stays a press";

    E->ActivateByMouse(TShiftState{ssLeft}, InParent.X, InParent.Y, Data);
    // Moving time past the double-click interval lets the timer run out and switch itself off, so
    // the next click is counted on its own.
    Advance(GetDoubleClickTime() + 10);
    EXPECT_FALSE(E->GetDblClickTimer()->GetEnabled());
    Click(E, 20, 10);
    EXPECT_EQ(DblClicks, 1) << "a late click is a single click";
    delete Data;
}

TEST_F(TcxEditActivationTest, ActivationKeyBecomesTheFirstCharacter) {
    TProbeEdit* E = Make(true);
    std::vector<char> Chars;
    E->OnKeyPress = [&](TObject*, char& Key) { Chars.push_back(Key); };
    TcxCustomEditData* Data = nullptr;
    E->ActivateByKey('q', Data);
    EXPECT_EQ(Chars, (std::vector<char>{'q'}));
    delete Data;
}

TEST_F(TcxEditActivationTest, ClipboardMessagesRespectReadOnlyAndMarkUserAction) {
    struct TCase {
        UINT Msg;
        bool ReadOnly;
        std::vector<std::string> Log;
    };
    // A cut on read-only text falls back to a copy but keeps the user mark, a plain copy carries
    // no mark, and a paste is dropped without any call.
    const TCase Cases[] = {
        {WM_CUT, false, {"cut+user"}}, {WM_CUT, true, {"copy+user"}},     {WM_COPY, false, {"copy"}},
        {WM_COPY, true, {"copy"}},     {WM_PASTE, false, {"paste+user"}}, {WM_PASTE, true, {}},
    };
    TProbeEdit* E = Make(false);
    for (const TCase& C : Cases) {
        E->Log.clear();
        E->GetActiveProperties()->SetReadOnly(C.ReadOnly);
        SendMessage(E->GetHandle(), C.Msg, 0, 0);
        EXPECT_EQ(E->Log, C.Log) << "message " << C.Msg << " read-only " << C.ReadOnly;
        // The mark must be gone after each message, or a later clipboard call made by code would
        // pass for a user's.
        EXPECT_FALSE(E->GetUserAction());
    }
}

TEST_F(TcxEditActivationTest, TabInPlaceMovesFocusThroughTheForm) {
    TProbeEdit* E = Make(true);
    auto* Before = new TProbeEdit(Form);
    Before->AfterConstruction();
    Before->SetParent(Form);
    Before->SetTabOrder(0);
    auto* After = new TProbeEdit(Form);
    After->AfterConstruction();
    After->SetParent(Form);
    // The editor was created before its neighbours, so the orders 0, 1 and 2 are set by hand to
    // place it between them.
    E->SetTabOrder(1);
    After->SetTabOrder(2);
    Pump();

    struct TCase {
        TShiftState Shift;
        TWinControl* Expected;
    };
    const TCase Cases[] = {{TShiftState(), After}, {TShiftState{ssShift}, Before}, {TShiftState{ssCtrl}, E}};
    for (const TCase& C : Cases) {
        // The previous case may have moved the focus away, so each one starts from the editor
        // again. Ctrl+Tab is expected to leave it there.
        E->SetFocus();
        Pump();
        Word Key = VK_TAB;
        E->DoEditKeyDown(Key, C.Shift);
        Pump();
        EXPECT_EQ(Form->GetActiveControl(), C.Expected);
    }
}

TEST_F(TcxEditActivationTest, RefusedAndNavigationKeysGoToTheOwner) {
    TProbeEdit* E = Make(true);
    std::vector<Word> Passed;
    E->OnAfterKeyDown = [&](TObject*, Word& Key, TShiftState) { Passed.push_back(Key); };
    Word Key = VK_DOWN;
    E->DoEditKeyDown(Key, TShiftState());
    // The key is zeroed as handled, yet the owner's handler still received VK_DOWN, so it must be
    // called before the zeroing.
    EXPECT_EQ(Key, 0);
    EXPECT_EQ(Passed, (std::vector<Word>{VK_DOWN}));
}

TEST_F(TcxEditActivationTest, RefusedCharacterIsDropped) {
    TProbeEdit* E = Make(false);
    char Key = 'a';
    E->ValidateKeyPress(Key);
    EXPECT_EQ(Key, 'a');
    E->GetActiveProperties()->SetReadOnly(true);
    // The same variable goes in again, still holding 'a', so read-only is the one thing that
    // changed between the two calls.
    E->ValidateKeyPress(Key);
    EXPECT_EQ(Key, 0) << "a read-only editor refuses a modifying character";
}

TEST_F(TcxEditActivationTest, KeyUpReachesTheEditor) {
    TProbeEdit* E = Make(false);
    E->SetFocus();
    Pump();
    TestKey('A', true);
    TestKey('A', false);
    Pump();
    EXPECT_EQ(E->KeyUps, (std::vector<Word>{'A'}));
}

TEST_F(TcxEditActivationTest, MouseWheelInPlaceNeedsTheFlagOrCtrl) {
    struct TCase {
        bool Inplace, Flag;
        TShiftState Shift;
        bool Expected;
    };
    const TCase Cases[] = {
        {false, false, TShiftState(), true},
        {true, true, TShiftState(), true},
        {true, false, TShiftState(), false},
        {true, false, TShiftState{ssCtrl}, true},
    };
    for (const TCase& C : Cases) {
        // In-place mode is fixed at creation, so each case needs its own editor.
        TProbeEdit* E = Make(C.Inplace);
        E->GetActiveProperties()->SetWheelFlag(C.Flag);
        EXPECT_EQ(E->CanHandleMouseWheel(C.Shift), C.Expected);
    }
}

TEST_F(TcxEditActivationTest, LeavingReturnsHotButtonsToNormal) {
    TProbeEdit* E = Make(false);
    E->SetAutoSize(false);
    E->SetBounds(10, 10, 120, 40);
    static_cast<TcxEditButton*>(E->GetActiveProperties()->GetButtons()->Add())->SetWidth(20);
    Pump();
    MoveTo(E, 110, 10);
    Pump();
    ASSERT_EQ(E->GetViewInfo()->GetButtonCount(), 1);
    ASSERT_EQ(E->GetViewInfo()->GetButton(0)->State, ebsHotState);
    // This point lies outside the editor, which ends at 130, 50, so the mouse leaves both the
    // button and the control.
    MoveTo(Form, 300, 250);
    Pump();
    EXPECT_EQ(E->GetViewInfo()->GetButton(0)->State, ebsNormalState);
    EXPECT_EQ(E->GetViewInfo()->HotButton, -1);
}

TEST_F(TcxEditActivationTest, FocusChangeIsReportedOncePerFlip) {
    TProbeEdit* E = Make(false);
    TProbeEdit* Other = Make(false);
    int Reports = 0;
    E->OnFocusChanged = [&](TObject*) { ++Reports; };
    E->SetFocus();
    Pump();
    EXPECT_TRUE(E->GetFocusedActive());
    EXPECT_EQ(Reports, 1);
    // Calling it directly while the focus is unchanged must not raise the event, because reports
    // follow a change of state and not the number of calls.
    E->FocusChanged();
    EXPECT_EQ(Reports, 1) << "no flip, no report";
    Other->SetFocus();
    Pump();
    EXPECT_FALSE(E->GetFocusedActive());
    EXPECT_EQ(Reports, 2);
}

TEST_F(TcxEditActivationTest, ActionsTheControlLeavesGoToTheBinding) {
    auto* E = new TActionEdit(Form);
    E->AfterConstruction();
    // Nothing is attached to this action, so the control has no handling of its own for it and
    // passes it on to the binding, whose true becomes the editor's answer.
    TBasicAction Action(Form);
    auto* B = static_cast<TActionBinding*>(E->GetDataBinding());
    EXPECT_TRUE(E->ExecuteAction(&Action));
    EXPECT_TRUE(E->UpdateAction(&Action));
    EXPECT_EQ(B->Executed, 1);
    EXPECT_EQ(B->Updated, 1);
}

} // namespace
