// The radio group: values to items and back (a caption for an item
// without a value, compared exactly), DefaultValue and DefaultCaption for
// no item, ItemIndex clamped, the focus checking a button (and posting with
// ImmediatePost), a read-only group keeping its choice, and its features.
#include "ui/editors/cxRadioGroup.h"

#include "ControlTestSupport.h"
#include "TestThemeSupport.h"
#include "platform/rtl/ClassRegistry.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditDataBinding.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/foundation/cxCanvas.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Exercises a radio group at three levels: its properties alone, a live control with child
// buttons, and view data with view info that paint into a bitmap. The fixture puts one group on
// the form with item "A", added without a value, and item "B" with value 2. Tests then drive it
// through setters, focus, messages or the mouse, usually call Pump, and compare the group's
// ItemIndex and edit value with the state of its buttons. The streaming tests build their own
// panels as roots, since they need a component tree to write and read back. The cell tests use no
// control at all and judge the result by pixels and by the calls a scripted theme library
// recorded.
struct RadioGroupTest : TControlTest {
    TcxRadioGroup* Group = nullptr;
    int Posts = 0;
    // The base SetUp runs first because the group takes Form as both owner and parent.
    // AfterConstruction is called by hand after the constructor, as in the other tests here that
    // place a group on a parent. Items go in through the properties, and Pump lets the group
    // settle before a test reads its buttons.
    void SetUp() override {
        TControlTest::SetUp();
        Group = new TcxRadioGroup(Form);
        Group->AfterConstruction();
        Group->SetParent(Form);
        Group->SetBounds(10, 10, 200, 100);
        Props()->GetRadioItems()->AddItem("A");
        Props()->GetRadioItems()->AddItem("B", Variant(2));
        Props()->SetDefaultCaption(u"none");
        Pump();
    }
    TcxRadioGroupProperties* Props() { return Group->GetRadioGroupProperties(); }
    bool Checked(int I) { return Group->GetButton(I)->GetChecked(); }
};

TEST(RadioGroupProperties, RegisteredWithItsFeatures) {
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    // The ASSERT below ends the test when the class is not registered, before a negative index
    // could reach GetDescription.
    const int I = R->IndexOfClass(TcxRadioGroupProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "RadioGroup|Represents a group of radio buttons");
    TcxRadioGroupProperties P;
    EXPECT_EQ(P.GetSpecialFeatures(), 399);
    P.GetRadioItems()->AddItem("x");
    // Going from 399 to 415 adds 16, a single bit that is clear in 399: having at least one item
    // turns on one more feature and leaves the others as they were.
    EXPECT_EQ(P.GetSpecialFeatures(), 415);
    EXPECT_TRUE(VarIsNull(P.GetDefaultValue()));
    EXPECT_TRUE(VarIsNull(static_cast<TcxRadioGroupItem*>(P.GetItems()->Add())->GetValue())) << "a new item";
}

TEST_F(RadioGroupTest, StartsAt185By105) {
    // Built without owner, parent or items, so the size and the missing choice come from the
    // constructor alone and not from the fixture's SetUp.
    TcxRadioGroup G(nullptr);
    EXPECT_EQ(G.GetWidth(), 185);
    EXPECT_EQ(G.GetHeight(), 105);
    EXPECT_EQ(G.GetItemIndex(), -1);
    EXPECT_TRUE(G.GetTabStop());
}

TEST_F(RadioGroupTest, ValuesCheckTheirItems) {
    // "A" was added without a value, so its caption is compared; "B" has the value 2, so 2 finds
    // it and the text "B" does not. "a" fails because the comparison is exact, and 3 belongs to no
    // item. The three values that find nothing show the DefaultCaption "none" from SetUp.
    const struct {
        Variant Value;
        int Index;
        const char16_t* Shown;
    } Cases[] = {{Variant("A"), 0, u"A"},
                 {Variant(2), 1, u"B"},
                 {Variant("a"), -1, u"none"},
                 {Variant(3), -1, u"none"},
                 {Variant("B"), -1, u"none"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Index);
        Group->SetEditValue(C.Value);
        Pump();
        EXPECT_EQ(Group->GetItemIndex(), C.Index);
        // With an index of -1 both comparisons come out false, so the same two lines also demand
        // that no button stays checked from the row before.
        EXPECT_EQ(Checked(0), C.Index == 0);
        EXPECT_EQ(Checked(1), C.Index == 1);
        WideString Text;
        // The same value takes a second path here, through the properties without the control, and
        // must lead to the same item as the buttons did.
        Props()->GetDisplayText(C.Value, Text, true);
        EXPECT_EQ(Text, WideString(C.Shown));
    }
}

TEST_F(RadioGroupTest, ItemsGiveTheirValueOrCaption) {
    // A DefaultValue other than Null makes the value left by Clear recognisable below. This -1 is
    // an edit value and has nothing to do with the -1 that ItemIndex gives for no item.
    Props()->SetDefaultValue(Variant(-1));
    Group->SetItemIndex(0);
    EXPECT_EQ(VarToStr(Group->GetEditValue()), "A");
    // VarToStr would also turn a number into text, so the type is checked separately: an item
    // without a value hands out its caption as a string.
    EXPECT_TRUE(VarIsStr(Group->GetEditValue()));
    Group->SetItemIndex(1);
    EXPECT_EQ(Group->GetEditValue().AsInteger(), 2);
    Group->Clear();
    EXPECT_EQ(Group->GetItemIndex(), -1);
    EXPECT_EQ(Group->GetEditValue().AsInteger(), -1) << "DefaultValue";
    EXPECT_FALSE(Checked(0) || Checked(1));
}

TEST_F(RadioGroupTest, ItemIndexIsClamped) {
    Props()->GetRadioItems()->AddItem("C");
    Pump();
    // Three items make 0 to 2 the valid indexes, with -1 for no item as the lowest value allowed.
    // So 10 is cut to 2, -5 is raised to -1, and 1 passes unchanged.
    const struct { int Set, Got; } Cases[] = {{10, 2}, {-5, -1}, {1, 1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Set);
        Group->SetItemIndex(C.Set);
        EXPECT_EQ(Group->GetItemIndex(), C.Got);
    }
}

TEST_F(RadioGroupTest, TheFocusChecksAndImmediatePostPosts) {
    Group->OnPostEditValue = [this](TObject*) { ++Posts; };
    // No click or key is sent: moving the focus to the button is enough to check it and to move
    // ItemIndex.
    Group->GetButton(1)->SetFocus();
    Pump();
    EXPECT_EQ(Group->GetItemIndex(), 1);
    EXPECT_TRUE(Checked(1));
    Props()->ImmediatePost = true;
    int Changes = 0;
    Props()->OnEditValueChanged = [&](TObject*) { ++Changes; };
    Group->GetButton(0)->SetFocus();
    Pump();
    EXPECT_EQ(Group->GetItemIndex(), 0);
    EXPECT_EQ(VarToStr(Group->GetEditValue()), "A");
    // At least one notification is required but the exact number is left open, so the test holds
    // if one change is reported more than once.
    EXPECT_GE(Changes, 1);
    // Arrows move the focus, and so the check.
    Word K = VK_DOWN;
    // The focus is on button 0 at this point, so Down moves it to button 1, and the check goes
    // with it.
    Group->DoEditKeyDown(K, TShiftState());
    Pump();
    EXPECT_EQ(Group->GetItemIndex(), 1);
}

TEST_F(RadioGroupTest, ActivationFocusesTheCheckedButton) {
    // The loop variable hides the fixture's Checked() inside this test. Without a choice, -1, the
    // first button must get the focus; with item 1 chosen, that item's button must.
    for (int Checked : {-1, 1}) {
        SCOPED_TRACE(Checked);
        // Takes the focus out of the group, so that the second round cannot pass on the focus left
        // by the first.
        Form->SetFocus();
        Group->SetItemIndex(Checked);
        // Whatever Activate leaves in this pointer is deleted by the test at the end of the round;
        // if it stays null, the delete does nothing.
        TcxCustomEditData* Data = nullptr;
        Group->Activate(Data);
        Pump();
        EXPECT_TRUE(Group->GetButton(Checked < 0 ? 0 : Checked)->Focused());
        delete Data;
    }
}

// The caption's accelerator focuses the first button in the tab order
// (the checked one: a radio button is a tab stop while checked); the
// group's private message focuses the button of an item and ignores an
// index past them.
TEST_F(RadioGroupTest, MessagesFocusItsButtons) {
    Props()->GetRadioItems()->AddItem("C");
    // Checks button 1 so that the accelerator has to skip button 0, which comes earlier in item
    // order but is no tab stop while unchecked.
    Group->SetItemIndex(1);
    Pump();
    Group->SetText("&Pick");
    Form->SetFocus();
    Pump();
    // Perform gives 0 when the character was not taken and 1 when it was. The caption "&Pick"
    // answers to a lower-case 'p', so the match ignores case.
    EXPECT_EQ(Group->Perform(CM_DIALOGCHAR, 'q', 0), 0) << "not the accelerator";
    EXPECT_FALSE(Group->GetButton(1)->Focused());
    EXPECT_EQ(Group->Perform(CM_DIALOGCHAR, 'p', 0), 1);
    Pump();
    EXPECT_TRUE(Group->GetButton(1)->Focused());
    // The order of the rows matters. The second one puts the focus on button 0, and the last two
    // must leave it there: 3 is one past the last item, and -1 becomes a huge number because
    // WPARAM is unsigned.
    const struct {
        WPARAM Index;
        int Focused;
    } Cases[] = {{2, 2}, {0, 0}, {3, 0}, {static_cast<WPARAM>(-1), 0}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(static_cast<int>(C.Index));
        Group->Perform(CM_FOCUSRADIOITEM, C.Index, 0);
        Pump();
        EXPECT_TRUE(Group->GetButton(C.Focused)->Focused());
    }
}

// Opened by a click in a cell, the group passes the press to the button
// under the point (given in the parent's coordinates); elsewhere nothing.
TEST_F(RadioGroupTest, AnActivatingClickPressesTheButtonUnderIt) {
    Pump();
    // A button's Bounds count from the group's own corner, while ActivateByMouse takes the
    // parent's coordinates, so the group's Left and Top are added. The point lies 3 pixels inside
    // the button's left edge and halfway down it.
    const TRect B = Group->GetViewInfo()->GetButton(1)->Bounds;
    const TPoint Inside{Group->GetLeft() + B.Left + 3, Group->GetTop() + (B.Top + B.Bottom) / 2};
    for (bool Hit : {false, true}) {
        SCOPED_TRACE(Hit);
        Form->SetFocus();
        // Clears the choice, so the index read at the end of the round comes from this activation
        // and not from the previous one.
        Group->SetItemIndex(-1);
        TcxCustomEditData* Data = nullptr;
        Group->ActivateByMouse(TShiftState{ssLeft}, Hit ? Inside.X : Group->GetLeft() + 1,
                               Hit ? Inside.Y : Group->GetTop() + 1, Data);
        Pump();
        // Holding the mouse capture shows that the press really reached the button. For the point
        // one pixel inside the group's corner, which misses the buttons, button 1 must not have
        // it.
        EXPECT_EQ(GetCapture() == Group->GetButton(1)->GetHandle(), Hit);
        if (Hit) {
            EXPECT_EQ(Group->GetButton(1)->GetButtonState(), 3) << "pressed";
            // The release goes to the window that holds the capture, in that window's own
            // coordinates, so the press ends as a complete click instead of leaving the button
            // down.
            SendMessage(GetCapture(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
            Pump();
        }
        // Activation alone focuses, and so checks, the first button.
        EXPECT_EQ(Group->GetItemIndex(), Hit ? 1 : 0);
        delete Data;
    }
}

// Tab reaches the buttons, not the group; the group counts as focused
// while a button is, and its buttons follow its Enabled.
TEST_F(RadioGroupTest, TheButtonsStandInTheGroupsPlace) {
    for (bool TabStop : {true, false}) {
        SCOPED_TRACE(TabStop);
        Group->SetTabStop(TabStop);
        // Collects the windows that Tab would visit on the form. The group must be missing in both
        // rounds, while its TabStop decides whether its buttons are listed.
        std::vector<TWinControl*> L;
        Form->GetTabOrderList(L);
        EXPECT_EQ(std::count(L.begin(), L.end(), Group), 0);
        const auto B0 = std::find(L.begin(), L.end(), Group->GetButton(0));
        const auto B1 = std::find(L.begin(), L.end(), Group->GetButton(1));
        EXPECT_EQ(B0 != L.end(), TabStop);
        EXPECT_EQ(B1 != L.end(), TabStop);
        if (TabStop) {
            // Both iterators point into the same vector, so comparing them compares places in the
            // tab order.
            EXPECT_LT(B0, B1) << "in item order";
        }
    }
    // The loop ended with TabStop off; it is turned on again before the focus checks.
    Group->SetTabStop(true);
    Group->GetButton(1)->SetFocus();
    Pump();
    EXPECT_TRUE(Group->Focused());
    // Disabling first and enabling after makes both rounds a real change and leaves the group
    // usable at the end.
    for (bool Enabled : {false, true}) {
        Group->SetEnabled(Enabled);
        EXPECT_EQ(Group->GetButton(0)->GetEnabled(), Enabled);
        EXPECT_EQ(Group->GetButton(1)->GetEnabled(), Enabled);
    }
}

// The buttons draw in the look of the group's border.
TEST_F(RadioGroupTest, TheButtonsLookFollowsTheBorder) {
    // Single and flat borders both give flat buttons. The 3D row stands between them, so the
    // expected look differs from one row to the next and a look that failed to update would be
    // noticed.
    const struct {
        TcxEditBorderStyle Border;
        TcxLookAndFeelKind Kind;
    } Cases[] = {{ebsUltraFlat, lfUltraFlat}, {ebsSingle, lfFlat}, {ebs3D, lfStandard}, {ebsFlat, lfFlat}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Border);
        Group->GetStyle()->SetBorderStyle(C.Border);
        Pump();
        EXPECT_EQ(Group->GetButton(0)->GetLookAndFeel()->GetKind(), C.Kind);
        EXPECT_EQ(Group->GetButton(1)->GetLookAndFeel()->GetKind(), C.Kind);
    }
}

TEST_F(RadioGroupTest, AReadOnlyGroupKeepsItsChoice) {
    // The choice is made while the group can still be changed, so there is one for the read-only
    // state to keep.
    Group->SetItemIndex(0);
    Props()->SetReadOnly(true);
    Pump();
    char Space = ' ';
    Group->GetButton(1)->SetFocus();
    Pump();
    EXPECT_EQ(Group->GetItemIndex(), 0) << "the focus does not check a button";
    // The space character, the space key going down and up, and then a mouse click are the usual
    // ways to check a button by hand. They go straight to button 1, which already has the focus,
    // and must not move the choice.
    SendMessage(Group->GetButton(1)->GetHandle(), WM_CHAR, static_cast<WPARAM>(Space), 0);
    SendMessage(Group->GetButton(1)->GetHandle(), WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(Group->GetButton(1)->GetHandle(), WM_KEYUP, VK_SPACE, 0);
    Pump();
    Click(Group->GetButton(1), 5, 5);
    Pump();
    EXPECT_EQ(Group->GetItemIndex(), 0);
    EXPECT_TRUE(Checked(0));
    EXPECT_FALSE(Checked(1));
}

// The buttons take the group's cursor, drag mode and kind and background.
TEST_F(RadioGroupTest, TheButtonsTakeTheGroupsCursorDragAndBackground) {
    Group->SetCursor(crHandPoint);
    Group->SetDragMode(dmAutomatic);
    Group->SetDragKind(dkDock);
    Group->SetParentBackground(false);
    // The group hears of its background when it next paints.
    Group->Repaint();
    Pump();
    for (int I = 0; I < 2; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Group->GetButton(I)->GetCursor(), crHandPoint);
        EXPECT_EQ(Group->GetButton(I)->GetDragMode(), dmAutomatic);
        EXPECT_EQ(Group->GetButton(I)->GetDragKind(), dkDock);
        EXPECT_FALSE(Group->GetButton(I)->GetParentBackground());
    }
    // Goes back to the parent's background to show that the buttons follow the change in both
    // directions, not just the first time.
    Group->SetParentBackground(true);
    Group->Repaint();
    Pump();
    EXPECT_TRUE(Group->GetButton(1)->GetParentBackground());
}

// With the group dragging automatically, a press on a button drags the
// group; the button neither drags itself nor checks.
TEST_F(RadioGroupTest, APressOnAButtonDragsTheAutomaticGroup) {
    Group->SetDragMode(dmAutomatic);
    int Starts = 0;
    TObject* Started = nullptr;
    Group->OnStartDrag = [&](TObject* Sender) {
        ++Starts;
        Started = Sender;
    };
    // The press lands on button 1, yet the drag must belong to the group: it starts once, with the
    // group as Sender, and the button is not dragging.
    Press(Group->GetButton(1), 5, 5);
    EXPECT_TRUE(Group->Dragging());
    EXPECT_FALSE(Group->GetButton(1)->Dragging());
    EXPECT_EQ(Starts, 1);
    EXPECT_EQ(Started, Group);
    Release(Group->GetButton(1), 5, 5);
    EXPECT_FALSE(Group->Dragging());
    // The fixture chooses no item, so -1 here means that the press and the release together did
    // not check the button.
    EXPECT_EQ(Group->GetItemIndex(), -1);
}

// A binding that takes one action.
struct TActionBinding : TcxEditDataBinding {
    using TcxEditDataBinding::TcxEditDataBinding;
    // The one action this binding accepts. It is compared by address, so another TAction with
    // equal contents would still be refused.
    TBasicAction* Taken = nullptr;
    int Executed = 0, Updated = 0;
    // True tells the caller that the action was dealt with, false that it was not. Refused actions
    // leave the counters alone, so these count accepted calls.
    bool ExecuteAction(TBasicAction* Action) override {
        if (Action != Taken) return false;
        ++Executed;
        return true;
    }
    bool UpdateAction(TBasicAction* Action) override {
        if (Action != Taken) return false;
        ++Updated;
        return true;
    }
};

class TActionRadioGroup : public TcxRadioGroup {
public:
    using TcxRadioGroup::TcxRadioGroup;
    // Gives the group a TActionBinding, which the static_cast in the test below relies on. A
    // virtual call made from the base constructor would not reach this override, so the binding
    // must be created after construction has finished.
    TcxEditDataBinding* CreateDataBinding() override { return new TActionBinding(this); }
};

TEST_F(RadioGroupTest, AButtonHandsActionsToTheGroupsBinding) {
    auto* G = new TActionRadioGroup(Form);
    G->AfterConstruction();
    G->SetParent(Form);
    G->GetRadioGroupProperties()->GetRadioItems()->AddItem("A");
    Pump();
    auto* Binding = static_cast<TActionBinding*>(G->GetDataBinding());
    TAction Taken(nullptr), Other(nullptr);
    Binding->Taken = &Taken;
    TcxCustomRadioGroupButton* B = G->GetButton(0);
    ASSERT_TRUE(B);
    // The button is asked, but the counters belong to the group's binding, so a count of 1 shows
    // that the call travelled from button to group to binding. Other is refused along the same
    // path and adds nothing.
    EXPECT_TRUE(B->ExecuteAction(&Taken));
    EXPECT_TRUE(B->UpdateAction(&Taken));
    EXPECT_FALSE(B->ExecuteAction(&Other));
    EXPECT_EQ(Binding->Executed, 1);
    EXPECT_EQ(Binding->Updated, 1);
}

// The device context a button paints on is known to the group (its
// themed erase draws the frame under such a button).
TEST_F(RadioGroupTest, TheGroupKnowsItsButtonsDeviceContexts) {
    HDC Seen = nullptr;
    bool Known = false;
    TcxCustomRadioGroupButton* B = Group->GetButton(1);
    TControlCanvas* C = B->GetControlCanvas();
    ASSERT_TRUE(C);
    // A VCL control canvas obtains its device context on demand, so the handle is fetched before
    // the group is asked whether it knows it.
    Seen = C->GetHandle();
    Known = Group->IsButtonDC(Seen);
    EXPECT_TRUE(Known);
    // A bitmap brings a genuine device context of its own, so the refusal shows that the group
    // looks for its buttons' contexts and does not accept just any handle that exists.
    TBitmap Other;
    Other.SetWidth(4);
    Other.SetHeight(4);
    EXPECT_FALSE(Group->IsButtonDC(Other.GetCanvas()->GetHandle()));
    EXPECT_FALSE(Group->IsButtonDC(nullptr));
}

TEST_F(RadioGroupTest, AStoredGroupComesBackWithItsItemsAndChoice) {
    // The reader creates components by class name, so the class must be in the registry before the
    // stream is read. The entry is removed at the end because the registry is shared with other
    // tests.
    RegisterClass(TcxRadioGroup::ClassRef());
    TPanel Root(nullptr);
    Root.SetName("Root");
    auto* G = new TcxRadioGroup(&Root);
    G->AfterConstruction();
    G->SetName("Group1");
    G->SetParent(&Root);
    G->GetRadioGroupProperties()->GetRadioItems()->AddItem("A");
    G->GetRadioGroupProperties()->GetRadioItems()->AddItem("B", Variant(2));
    G->SetItemIndex(1);
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Root);
    // Writing left the position at the end of the stream; reading has to start at the beginning.
    Stream.SetPosition(0);
    TPanel Copy(nullptr);
    ReadComponentFromStream(&Stream, &Copy);
    auto* Read = dynamic_cast<TcxRadioGroup*>(Copy.FindComponent("Group1"));
    ASSERT_NE(Read, nullptr);
    ASSERT_EQ(Read->GetRadioGroupProperties()->GetItems()->GetCount(), 2);
    // Item 1 carries the value 2, so index and edit value must come back as a matching pair.
    EXPECT_EQ(Read->GetItemIndex(), 1);
    EXPECT_EQ(Read->GetEditValue().AsInteger(), 2);
    // Read without a window: the buttons come with the items.
    EXPECT_FALSE(Read->HandleAllocated());
    ASSERT_EQ(Read->GetButtonControls().size(), 2u);
    EXPECT_EQ(Read->GetButton(0)->GetCaption(), "A");
    EXPECT_EQ(Read->GetButton(1)->GetCaption(), "B");
    EXPECT_FALSE(Read->GetButton(0)->GetChecked());
    EXPECT_TRUE(Read->GetButton(1)->GetChecked());
    UnRegisterClass(TcxRadioGroup::ClassRef());
}

// Every published setting of the group outlives a form stream; a group
// left at its defaults writes none of them.
TEST_F(RadioGroupTest, AStoredGroupKeepsItsLayoutDragMenuAndLook) {
    // The popup menu is stored beside the group, so the reader needs its class as well.
    RegisterClasses({TcxRadioGroup::ClassRef(), TPopupMenu::ClassRef()});
    TPanel Root(nullptr);
    Root.SetName("Root");
    auto* Menu = new TPopupMenu(&Root);
    Menu->SetName("Menu1");
    auto* G = new TcxRadioGroup(&Root);
    G->AfterConstruction();
    G->SetName("Group1");
    G->SetParent(&Root);
    // These settings are moved away from their defaults on purpose, because a value equal to its
    // default is not written and would prove nothing.
    G->SetAlign(alTop);
    G->SetParentBackground(false);
    G->SetParentBiDiMode(false);
    G->SetBiDiMode(bdRightToLeft);
    G->SetParentCtl3D(false);
    G->SetCtl3D(false);
    G->SetDragCursor(crHandPoint);
    G->SetDragKind(dkDock);
    G->SetPopupMenu(Menu);
    TMemoryStream Stream;
    WriteComponentToStream(&Stream, &Root);
    Stream.SetPosition(0);
    TPanel Copy(nullptr);
    ReadComponentFromStream(&Stream, &Copy);
    auto* Read = dynamic_cast<TcxRadioGroup*>(Copy.FindComponent("Group1"));
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->GetAlign(), alTop);
    EXPECT_FALSE(Read->GetParentBackground());
    EXPECT_FALSE(Read->GetParentBiDiMode());
    EXPECT_EQ(Read->GetBiDiMode(), bdRightToLeft);
    EXPECT_FALSE(Read->GetParentCtl3D());
    EXPECT_FALSE(Read->GetCtl3D());
    EXPECT_EQ(Read->GetDragCursor(), crHandPoint);
    EXPECT_EQ(Read->GetDragKind(), dkDock);
    // The reference must lead to the menu created inside Copy. A pointer to the original Menu
    // would mean that the link was not resolved again by name.
    EXPECT_EQ(Read->GetPopupMenu(), Copy.FindComponent("Menu1"));

    TPanel Plain(nullptr);
    auto* D = new TcxRadioGroup(&Plain);
    D->AfterConstruction();
    D->SetName("Group2");
    D->SetParent(&Plain);
    TMemoryStream Defaults;
    WriteComponentToStream(&Defaults, &Plain);
    // Property names stand as plain text in the binary form, so a text search over the raw bytes
    // shows whether one was written.
    const std::string Bytes(static_cast<const char*>(Defaults.GetMemory()),
                            static_cast<std::size_t>(Defaults.GetSize()));
    // A name is found anywhere in the bytes, so "BiDiMode" also catches "ParentBiDiMode", and
    // "Ctl3D" also catches "ParentCtl3D".
    for (const char* Name : {"ParentBackground", "BiDiMode", "Ctl3D", "DragCursor", "DragKind", "Align"}) {
        SCOPED_TRACE(Name);
        EXPECT_EQ(Bytes.find(Name), std::string::npos);
    }
    UnRegisterClass(TPopupMenu::ClassRef());
    UnRegisterClass(TcxRadioGroup::ClassRef());
}

TEST_F(RadioGroupTest, ButtonMetrics) {
    // NewViewData hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<TcxCustomRadioGroupViewData> D(
        static_cast<TcxCustomRadioGroupViewData*>(Group->NewViewData()));
    TcxButtonMetrics M;
    D->GetButtonMetrics(false, nullptr, M);
    EXPECT_EQ(M.FirstColumnIndent, 6);
    EXPECT_EQ(M.BoundsWidthCorrection, -6);
    EXPECT_EQ(M.ColumnSpace, 0);
    // The same object is asked again, so the metrics are worked out from IsInplace on each call:
    // the indent falls from 6 to 1 and the width correction goes from -6 to -2.
    D->IsInplace = true;
    D->GetButtonMetrics(false, nullptr, M);
    EXPECT_EQ(M.FirstColumnIndent, 1);
    EXPECT_EQ(M.BoundsWidthCorrection, -2);
}

// The size the items ask for: columns side by side without a width; with
// one, rows as high as the word-wrapped captions need.
TEST_F(RadioGroupTest, MeasuresItsItems) {
    std::unique_ptr<TcxCustomRadioGroupViewData> D(
        static_cast<TcxCustomRadioGroupViewData*>(Group->NewViewData()));
    TBitmap B;
    B.SetWidth(10);
    B.SetHeight(10);
    TcxCanvas Canvas(B.GetCanvas());
    // The expected sizes are measured with the group's own font; with the bitmap's default font,
    // Row and Alpha would not match what the group computes.
    Canvas.GetCanvas()->GetFont()->Assign(Group->GetStyle()->GetFont());
    const int Row = Canvas.TextHeight("Zg") + 4;
    const int Alpha = Canvas.TextWidth("Alpha");
    const TSize G = RadioGlyphSize;
    auto Measure = [&](int Width) {
        TcxEditSizeProperties S;
        S.Width = Width;
        TSize Size{};
        // Starts at -1 so that the 0 expected below proves the call has set it.
        int Correction = -1;
        D->GetEditConstantPartSize(&Canvas, S, Size, nullptr, Correction);
        EXPECT_EQ(Correction, 0);
        return Size;
    };
    // The view data was made before this change, yet the sizes below follow it: it reads the live
    // properties and keeps no copy of the items.
    Props()->GetItems()->Clear();
    EXPECT_EQ(Measure(-1), (TSize{0, Row})) << "no items: one text row";
    EXPECT_EQ(Measure(185), (TSize{185, Row}));
    for (const char* C : {"Alpha", "B", "C", "D", "E"})
        Props()->GetRadioItems()->AddItem(C);
    Props()->SetColumns(3);
    // Five items in three columns need two rows. Columns are as wide as the widest caption
    // requires: if "Alpha" took 30 pixels and the glyph 12, the width would be (30 + 7 + 12) * 3 +
    // 6 = 153.
    EXPECT_EQ(Measure(-1), (TSize{(Alpha + 7 + G.cx) * 3 + 6, std::max<int>(G.cy, Row) * 2}));
    EXPECT_EQ(Measure(185), (TSize{185, Row * 2}));
    EXPECT_EQ(D->GetDrawTextFlags(), 609);
    Props()->SetWordWrap(true);
    Props()->GetRadioItems()->GetRadioItem(0)->SetCaption("one two three four five six");
    const TSize Wrapped = Measure(185);
    EXPECT_EQ(D->GetDrawTextFlags(), 1697) << "word wrap in an automatic height";
    // Row already holds one line of text. Two more text heights for each of the two rows mean that
    // the long caption was broken into three lines or more.
    EXPECT_GT(Wrapped.cy, Row * 2 + 2 * Canvas.TextHeight("Zg")) << "at least three lines in a row";
    EXPECT_EQ(Wrapped.cy % 2, 0) << "every row as high as the highest";
}

// A cell has no button controls: the view info draws each item, the
// checked one with its dot, every one with its caption.
TEST(RadioGroupCell, DrawsEachItemWithTheValuesDot) {
    TcxRadioGroupProperties P;
    P.GetRadioItems()->AddItem("A");
    P.GetRadioItems()->AddItem("B", Variant(2));
    P.GetRadioItems()->AddItem("C");
    TcxEditStyle Style{nullptr, false};
    Style.SetColor(clWhite);
    const struct {
        Variant Value;
        int Dot;
    } Cases[] = {{Variant(2), 1}, {Variant(AnsiString("A")), 0}, {Variant(AnsiString("a")), -1}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Dot);
        TcxCustomRadioGroupViewData D(&P, &Style, true);
        TcxCustomRadioGroupViewInfo V;
        TBitmap B;
        B.SetWidth(240);
        B.SetHeight(60);
        TcxCanvas Canvas(B.GetCanvas());
        // The mouse position (-1, -1) lies outside the cell, so no item is drawn as hot.
        D.Calculate(&Canvas, TRect{0, 0, 240, 60}, TPoint{-1, -1}, mbLeft, TShiftState(), &V, false);
        D.ValueToDisplay(C.Value, &V);
        EXPECT_EQ(V.ItemIndex, C.Dot);
        ASSERT_EQ(V.GetButtonCount(), 3);
        V.Paint(&Canvas);
        for (int I = 0; I < 3; ++I) {
            const TRect& R = V.GetGroupButton(I)->Bounds;
            // The glyph stands at the left edge of the item and is centred in its height, so this
            // is the middle of the circle, where the dot would be.
            const int GX = R.Left + RadioGlyphSize.cx / 2;
            const int GY = R.Top + (R.Height() - RadioGlyphSize.cy) / 2 + RadioGlyphSize.cy / 2;
            const TColor Centre = B.GetCanvas()->GetPixel(GX, GY);
            // An unchecked circle is filled with the window colour, so a different colour at its
            // centre means a dot. ColorToRGB turns the system colour into the real one that
            // GetPixel reports.
            EXPECT_EQ(Centre != static_cast<TColor>(ColorToRGB(clWindow)), I == C.Dot) << "item " << I;
            int Ink = 0;
            for (int Y = R.Top; Y < R.Bottom; ++Y)
                for (int X = R.Left + RadioGlyphSize.cx + 5; X < R.Right; ++X)
                    Ink += B.GetCanvas()->GetPixel(X, Y) != clWhite;
            EXPECT_GT(Ink, 5) << "the caption of item " << I;
        }
    }
}

// Themed, a cell draws each item as the theme's radio part in the state of
// its check and mouse, at the theme's part size, and the glyph stays
// whether the part is see-through (drawn over the filled cell) or solid
// (the cell filled around it); the captions start 3 pixels after it.
TEST(RadioGroupCell, ThemedItemsAreTheThemesRadioPart) {
    TThemeScript Script;
    Script.PartSizes[{"BUTTON", 2, 1}] = TSize{20, 20};
    Script.PartiallyTransparent.insert({"BUTTON", 2, 5});
    TTestThemeLibrary Themes(Script);
    TcxRadioGroupProperties P;
    P.GetRadioItems()->AddItem("A");
    P.GetRadioItems()->AddItem("B", Variant(2));
    P.GetRadioItems()->AddItem("C");
    TcxEditStyle Style{nullptr, false};
    Style.SetColor(clWhite);
    Style.GetLookAndFeel()->SetNativeStyle(true);
    TcxCustomRadioGroupViewData D(&P, &Style, true);
    TcxCustomRadioGroupViewInfo V;
    TBitmap B;
    B.SetWidth(240);
    B.SetHeight(60);
    TcxCanvas Canvas(B.GetCanvas());
    TcxButtonMetrics M;
    D.GetButtonMetrics(false, &Canvas, M);
    EXPECT_EQ(M.GlyphWidth, 20);
    EXPECT_EQ(M.GlyphHeight, 20);
    // The value goes in before Calculate, unlike in the test above, so the checked item is known
    // when the items are laid out. Whether an item's part is see-through depends on its state, and
    // the script makes just state 5 so.
    D.ValueToDisplay(Variant(2), &V);
    D.Calculate(&Canvas, TRect{0, 0, 240, 60}, TPoint{-1, -1}, mbLeft, TShiftState(), &V, false);
    ASSERT_EQ(V.GetButtonCount(), 3);
    // Drops the calls recorded while measuring and laying out, so that the three drawings counted
    // below come from Paint.
    Themes.Calls().clear();
    V.Paint(&Canvas);
    const auto Drawn = Themes.CallsOf("DrawThemeBackground");
    ASSERT_EQ(Drawn.size(), 3u);
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        const TRect& R = V.GetGroupButton(I)->Bounds;
        // The glyph has the scripted size of 20 by 20 and is centred in the item's height: in an
        // item 24 pixels high it would start 2 pixels below the top.
        const TRect Glyph{R.Left, R.Top + (R.Height() - 20) / 2, R.Left + 20, R.Top + (R.Height() - 20) / 2 + 20};
        EXPECT_EQ(V.GetGroupButton(I)->IsThemePartTransparent, I == 1);
        EXPECT_EQ(Drawn[static_cast<std::size_t>(I)].Class, "BUTTON");
        EXPECT_EQ(Drawn[static_cast<std::size_t>(I)].Part, 2);
        EXPECT_EQ(Drawn[static_cast<std::size_t>(I)].State, I == 1 ? 5 : 1);
        EXPECT_EQ(Drawn[static_cast<std::size_t>(I)].R, Glyph);
        // The expected blue channel carries the drawn state, 0xC5 for the checked item and 0xC1
        // for the others, so the pixel shows both that the part survived and which state was
        // drawn.
        EXPECT_EQ(B.GetCanvas()->GetPixel(Glyph.Left + 10, Glyph.Top + 10),
                  static_cast<TColor>(RGB(0x42, 0x80, 0xC0 + (I == 1 ? 5 : 1))))
            << "the part is not painted over";
        int Ink = 0, Gap = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            for (int X = Glyph.Right; X < Glyph.Right + 3; ++X)
                Gap += B.GetCanvas()->GetPixel(X, Y) != clWhite;
            for (int X = Glyph.Right + 3; X < R.Right; ++X)
                Ink += B.GetCanvas()->GetPixel(X, Y) != clWhite;
        }
        EXPECT_EQ(Gap, 0);
        EXPECT_GT(Ink, 5) << "the caption";
    }
}

} // namespace
