/*
 * Drives the filter control through key, character and mouse messages and checks its rows, its
 * focused part and the value stored in each condition. The fixture places the control on a form
 * above a plain button that serves as the other focus stop. Tests build rows with Condition, place
 * the focus with Focus, send input with Key, KeyWith and Type, and read the outcome with Focused
 * and EditorText. At most one editor, list or menu is open at a time, which GetOpenState reports.
 * Several tests depend on layout, so changes to size or rows are followed by Pump or Calculate
 * before bounds are read.
 */
#include "ui/editors/cxFilterControl.h"

#include "ControlTestSupport.h"
#include "FilterControlTestSupport.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxFilterControlViewInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::vector<TFilterFixtureData::TRow> Rows = {{1, "alpha", 5}, {2, "beta", 7}, {3, "gamma", 1}};

// Halves with integer division; the result lies inside any rectangle that is at least one pixel
// wide and high, so it can serve as a click position.
TPoint Centre(const TRect& R) {
    return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// The item indexes of the fixture's link.
constexpr Integer IdxItem = 0, NameItem = 1;

} // namespace

// Holds one control over the fixture's link and a button beside it. The helpers add rows in a
// fixed order of steps and turn the control's state into plain values that can be compared.
class cxFilterControlEditingTest : public TControlTest {
public:
    void SetUp() override {
        TControlTest::SetUp();
        D = std::make_unique<TFilterFixtureData>(Rows);
        Control = new TcxFilterControl(Form);
        Control->SetParent(Form);
        Control->SetBounds(0, 0, 400, 240);
        Control->SetLinkComponent(&D->Link);
        // Stands below the control, which ends at 240, and gives Tab and SetFocus somewhere to go
        // outside it.
        Other = new TButton(Form);
        Other->SetParent(Form);
        Other->SetBounds(0, 250, 80, 24);
        Pump();
    }
    void TearDown() override {
        // The runners of the menu tests capture local variables by reference and must not be
        // called after the test's body.
        SetPopupMenuRunner(nullptr);
        Control = nullptr;
        TControlTest::TearDown();
        // The control is linked to D->Link and is owned by Form, so the data is released only
        // after the base has torn down.
        D.reset();
    }
    // Adds a condition with exactly the given item, operator and values. The item comes first
    // because choosing it can change the operator and the values, the operator second, and the
    // values last over an emptied list.
    TcxConditionViewInfo* Condition(Integer Item, TcxConditionOperator O, std::initializer_list<Variant> Values,
                                    TcxGroupViewInfo* Group = nullptr) {
        TcxConditionViewInfo* C = Control->AddCondition(Group);
        C->SetItemIndex(Item);
        C->SetOperator(O);
        C->GetValues()->Clear();
        for (const Variant& V : Values)
            C->GetValues()->AddValue(V, VarIsNull(V) ? AnsiString() : VarToStr(V));
        // The values were written past the control, so it has to be told before its layout is
        // used.
        Control->Changed();
        return C;
    }
    // Puts the focus on one part without any key or click. The control takes the keyboard focus
    // first and the messages are run, so that nothing pending overwrites FocusedInfo afterwards.
    // ValueIndex counts only for the value parts and stays -1 for the others.
    void Focus(TcxCustomRowViewInfo* Row, TcxFilterRowPart Part, Integer ValueIndex = -1) {
        Control->SetFocus();
        Pump();
        Control->FocusedInfo = TcxFilterRowPartInfo{Part, {}, {}, Row, ValueIndex};
        Control->SetFocusedRow(Row);
        Control->MakeFocusedVisible();
    }
    // Through the application's loop, so that dialog keys reach the form.
    void Key(Word K) {
        TestKey(K, true);
        TestKey(K, false);
        Application->ProcessMessages();
        Pump();
    }
    // The modifier is pressed before the key and released after it, so it is down for the whole
    // stroke.
    void KeyWith(Word Modifier, Word K) {
        TestKey(Modifier, true);
        TestKey(K, true);
        TestKey(K, false);
        TestKey(Modifier, false);
        Application->ProcessMessages();
        Pump();
    }
    void Type(const char* Text) {
        for (const char* C = Text; *C; ++C) {
            // The focus is asked for again with each character: the first one may open an editor,
            // and the next ones then have to go there. The cast to BYTE keeps characters above 127
            // from becoming negative.
            SendMessage(GetFocus(), WM_CHAR, static_cast<BYTE>(*C), 0);
            Pump();
        }
    }
    Integer RowIndex(TcxCustomRowViewInfo* R) {
        for (Integer I = 0; I < Control->GetRowCount(); ++I)
            if (Control->GetRow(I) == R) return I;
        // A row that is no longer in the list gives -1.
        return -1;
    }
    // The focused part as (part, row index, value index).
    std::tuple<int, int, int> Focused() {
        // The add button belongs to no row and most parts to no value, so whatever is left in
        // those fields is turned into -1 before comparing.
        const TcxFilterRowPartInfo& F = Control->FocusedInfo;
        return {F.Part, F.Part == rpAddCondition ? -1 : RowIndex(F.Row),
                F.Part == rpValue || F.Part == rpAddValue ? F.ValueIndex : -1};
    }
    AnsiString EditorText() {
        TcxCustomEdit* E = Control->GetValueEditor();
        // Tells an editor that is not there from one with empty text.
        AnsiString S = "<closed>";
        if (E) E->GetDisplayText(S);
        return S;
    }
    // Picks the list's item with that text and closes the list.
    void Pick(const char* Text) {
        // A failure here leaves Pick only; the calling test goes on.
        ASSERT_TRUE(Control->GetComboBox()->GetDroppedDown());
        TStrings* Items = Control->GetComboBox()->GetComboBoxProperties()->GetItems();
        // The choice is set while the list is open, and closing the list then makes the control
        // take it.
        Control->GetComboBox()->SetItemIndex(Items->IndexOf(Text));
        Control->GetComboBox()->SetDroppedDown(false);
        Pump();
    }
    std::unique_ptr<TFilterFixtureData> D;
    TcxFilterControl* Control = nullptr;
    TButton* Other = nullptr;
};

TEST_F(cxFilterControlEditingTest, TabWalksThePartsOnlyWithWantTabs) {
    Condition(NameItem, coInList, {Variant("a"), Variant("b")});
    Condition(IdxItem, coEqual, {Variant(1)});
    Focus(Control->GetRoot(), rpButton);
    // First pass with WantTabs still off: the form handles Tab and moves to the button.
    Key(VK_TAB);
    EXPECT_TRUE(Other->Focused()) << "without WantTabs Tab leaves the control";

    Control->SetWantTabs(true);
    Focus(Control->GetRoot(), rpButton);
    // The stops after each of 13 Tabs, starting on the root's button. The list condition has a
    // stop for each value and one for its add button, which carries the index of the last value;
    // the equals condition has no such button. The last stop appears twice because Tab stays on
    // the add-condition button.
    const std::vector<std::tuple<int, int, int>> Walk = {
        {rpBoolOperator, 0, -1}, {rpButton, 1, -1}, {rpItem, 1, -1},  {rpOperator, 1, -1}, {rpValue, 1, 0},
        {rpValue, 1, 1},         {rpAddValue, 1, 1}, {rpButton, 2, -1}, {rpItem, 2, -1},    {rpOperator, 2, -1},
        {rpValue, 2, 0},         {rpAddCondition, -1, -1}, {rpAddCondition, -1, -1}};
    for (std::size_t I = 0; I < Walk.size(); ++I) {
        Key(VK_TAB);
        EXPECT_EQ(Focused(), Walk[I]) << "after Tab " << I + 1;
        EXPECT_TRUE(Control->Focused()) << I;
    }
    // Shift+Tab walks back.
    Focus(Control->GetRow(2), rpButton);
    // Going back from row 2 lands on the last stop of row 1, which is its add-value button and not
    // its last value.
    KeyWith(VK_SHIFT, VK_TAB);
    EXPECT_EQ(Focused(), std::make_tuple(int(rpAddValue), 1, 1));
}

TEST_F(cxFilterControlEditingTest, ArrowsStopAtTheEnds) {
    Condition(NameItem, coEqual, {Variant("a")});
    TcxConditionViewInfo* Last = Condition(IdxItem, coEqual, {Variant(1)});
    // A starting part, a key and the part expected after it. On the add button the row is given
    // only because Focus needs one; Focused reports it as -1.
    struct TCase {
        const char* Name;
        TcxCustomRowViewInfo* Row;
        TcxFilterRowPart Part;
        Integer Value;
        Word Key;
        std::tuple<int, int, int> Expected;
    };
    // Moving up or down to a condition lands on its item, whichever part was left. Rows count from
    // the root at 0, so Last is row 2.
    const TCase Cases[] = {
        {"Right on the last value", Last, rpValue, 0, VK_RIGHT, {rpValue, 2, 0}},
        {"Right on the root's operator", Control->GetRoot(), rpBoolOperator, -1, VK_RIGHT, {rpBoolOperator, 0, -1}},
        {"Down on the last row", Last, rpItem, -1, VK_DOWN, {rpAddCondition, -1, -1}},
        {"Down on the add button", Last, rpAddCondition, -1, VK_DOWN, {rpAddCondition, -1, -1}},
        {"Up on the root", Control->GetRoot(), rpBoolOperator, -1, VK_UP, {rpBoolOperator, 0, -1}},
        {"Up from the add button", Last, rpAddCondition, -1, VK_UP, {rpItem, 2, -1}},
        {"Left on a value", Last, rpValue, 0, VK_LEFT, {rpOperator, 2, -1}},
        {"Down to the next row", Control->GetRoot(), rpBoolOperator, -1, VK_DOWN, {rpItem, 1, -1}},
    };
    for (const TCase& C : Cases) {
        // Every case sets its own start, so the result of one does not carry into the next.
        Focus(C.Row, C.Part, C.Value);
        Key(C.Key);
        EXPECT_EQ(Focused(), C.Expected) << C.Name;
    }
}

// Keys typed into an open value editor: the row keys and Tab end the editor
// keeping the value and move on in the control, Ctrl+Delete drops the typed
// text and removes the row, leaving the control keeps the value.
TEST_F(cxFilterControlEditingTest, KeysInTheValueEditorEndItAndActOnTheControl) {
    Control->SetWantTabs(true);
    // Key 0 stands for moving the focus to the other button instead of pressing a key. Stored is
    // null where the condition itself is removed.
    struct TCase {
        const char* Name;
        Word Modifier, Key;
        const char* Stored;
        Integer Rows;
        std::tuple<int, int, int> Expected;
    };
    // The three rows are the root and two conditions, and the editor is open on row 2. Up keeps x
    // and goes to row 1, while Esc brings back b and stays on the value.
    const TCase Cases[] = {
        {"Up", 0, VK_UP, "x", 3, {rpItem, 1, -1}},
        {"Down", 0, VK_DOWN, "x", 3, {rpAddCondition, -1, -1}},
        {"Tab", 0, VK_TAB, "x", 3, {rpAddCondition, -1, -1}},
        {"Shift+Tab", VK_SHIFT, VK_TAB, "x", 3, {rpOperator, 2, -1}},
        {"Enter", 0, VK_RETURN, "x", 3, {rpValue, 2, 0}},
        {"Esc", 0, VK_ESCAPE, "b", 3, {rpValue, 2, 0}},
        {"Ctrl+Delete", VK_CONTROL, VK_DELETE, nullptr, 2, {rpItem, 1, -1}},
        {"leaving the control", 0, 0, "x", 3, {rpValue, 2, 0}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // Takes the rows off from the end until only the root is left. The count is read again
        // each time, because removing a row can take its group along.
        while (Control->GetRowCount() > 1)
            Control->RemoveRow(Control->GetRow(Control->GetRowCount() - 1));
        Condition(NameItem, coEqual, {Variant("a")});
        TcxConditionViewInfo* Second = Condition(NameItem, coEqual, {Variant("b")});
        Focus(Second, rpValue, 0);
        // Opens the editor on b. The x typed next replaces that text, which is why x and not bx is
        // stored.
        Control->ShowValueEditor(veaPlain);
        ASSERT_EQ(Control->GetOpenState(), fcsValueEditor);
        Type("x");
        if (C.Key == 0) {
            Other->SetFocus();
            Pump();
        } else if (C.Modifier) {
            KeyWith(C.Modifier, C.Key);
        } else {
            Key(C.Key);
        }
        EXPECT_EQ(Control->GetOpenState(), fcsNone);
        EXPECT_EQ(Control->GetValueEditor(), nullptr);
        // ASSERT_ because Second may be read below only if the expected rows are there.
        ASSERT_EQ(Control->GetRowCount(), C.Rows);
        // After Ctrl+Delete the condition is gone and Second points to nothing that may be read.
        if (C.Stored) {
            EXPECT_EQ(VarToStr(Second->GetValues()->GetValue(0)->Value), C.Stored);
        }
        EXPECT_EQ(Focused(), C.Expected);
        // The control has the focus again in each case but the one where the button took it.
        EXPECT_EQ(Control->Focused(), C.Key != 0) << "the control has the focus back";
    }
}

// Ctrl+Tab always leaves the control, also when Tab walks its parts.
TEST_F(cxFilterControlEditingTest, CtrlTabLeavesTheControl) {
    Condition(NameItem, coEqual, {Variant("a")});
    Control->SetWantTabs(true);
    // The same start with and without Ctrl: plain Tab walks on inside the control, Ctrl+Tab goes
    // to the button.
    const struct {
        Word Modifier;
        bool Stays;
    } Cases[] = {{0, true}, {VK_CONTROL, false}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Modifier);
        // The root's button has further parts after it, so plain Tab has somewhere to go inside
        // the control.
        Focus(Control->GetRoot(), rpButton);
        if (C.Modifier)
            KeyWith(C.Modifier, VK_TAB);
        else
            Key(VK_TAB);
        EXPECT_EQ(Control->Focused(), C.Stays);
        EXPECT_EQ(Other->Focused(), !C.Stays);
    }
}

// Moving row by row with the keys keeps the focused row inside the client
// area, scrolling down and back up as far as needed.
TEST_F(cxFilterControlEditingTest, MovingByKeysKeepsTheFocusedRowInView) {
    // With the root this makes 15 rows, so 14 steps lead from the root to the last condition and
    // 14 back.
    for (int I = 0; I < 14; ++I)
        Condition(NameItem, coEqual, {Variant("a")});
    // Made low only after the rows are there, so that they cannot all fit.
    Control->SetBounds(0, 0, 400, 120);
    Pump();
    // Taken after the resize; the client area must not change again while the loop compares with
    // it.
    const TRect Client = Control->GetClientBounds();
    Focus(Control->GetRoot(), rpBoolOperator);
    // Looks up the focused row at each call, since both the row and its bounds change with every
    // key.
    auto InView = [&] {
        const TRect& R = Control->FocusedInfo.Row->RowBounds;
        return R.Top >= Client.Top && R.Bottom <= Client.Bottom;
    };
    const struct {
        Word Key;
        int Times;
        bool Scrolled;
    } Steps[] = {{VK_DOWN, 14, true}, {VK_UP, 14, false}};
    for (const auto& S : Steps) {
        for (int I = 0; I < S.Times; ++I) {
            Key(S.Key);
            EXPECT_TRUE(InView()) << S.Key << " " << I;
        }
        // At the lower end the first row has scrolled away; back on the root the top row must be 0
        // again.
        EXPECT_EQ(Control->GetTopRow() > 0, S.Scrolled) << S.Key;
    }
}

// A value added to a list scrolls the columns so that the widest row ends
// two pixels before the client's right edge.
TEST_F(cxFilterControlEditingTest, AnAddedValueScrollsToTheEndOfTheWidestRow) {
    TcxConditionViewInfo* C =
        Condition(NameItem, coInList, {Variant("first value"), Variant("second value")});
    // Narrow enough that the row with its values does not fit.
    Control->SetBounds(0, 0, 140, 240);
    Pump();
    // The add button takes the index of the last value, here 1 of two.
    Focus(C, rpAddValue, 1);
    Control->SetLeftPos(0);
    Control->AddValue();
    ASSERT_EQ(C->GetValues()->GetCount(), 3);
    // The widest row is measured after the value was added, so the expected position includes the
    // new value's width.
    const Integer Expected =
        std::max<Integer>(Control->GetViewInfo()->WidestRow - Control->GetClientBounds().Right + 2, 0);
    // Otherwise the limit of 0 would let a control that does not scroll at all pass.
    EXPECT_GT(Expected, 0) << "the row is wider than the control";
    EXPECT_EQ(Control->GetLeftPos(), Expected);
    // The added value is the third, index 2, and takes the focus.
    EXPECT_EQ(Focused(), std::make_tuple(int(rpValue), 1, 2));
}

// In an open list Space picks the item as Enter does.
TEST_F(cxFilterControlEditingTest, SpaceInAnOpenListPicksLikeEnter) {
    for (Word K : {Word(VK_RETURN), Word(VK_SPACE)}) {
        SCOPED_TRACE(K);
        // Each pass adds a condition of its own, so the second key starts from equals again and
        // not from the first pass's choice.
        TcxConditionViewInfo* C = Condition(IdxItem, coEqual, {Variant(1)});
        Focus(C, rpOperator);
        Key(VK_RETURN);
        ASSERT_EQ(Control->GetOpenState(), fcsOperatorList);
        ASSERT_TRUE(Control->GetComboBox()->GetDroppedDown());
        const int Before = Control->GetComboBox()->GetItemIndex();
        // With the list open, Down moves inside the list; the condition changes only when K picks.
        Key(VK_DOWN);
        Key(K);
        EXPECT_EQ(Control->GetOpenState(), fcsNone);
        EXPECT_FALSE(Control->GetComboBox()->GetDroppedDown());
        EXPECT_NE(C->Operator, coEqual) << "the next operator was taken (from " << Before << ")";
        EXPECT_TRUE(Control->Focused());
    }
}

TEST_F(cxFilterControlEditingTest, RemovingRowsTakesEmptiedGroupsAlong) {
    // Each new group comes with one condition, which is what makes five rows out of two calls.
    TcxGroupViewInfo* Outer = Control->AddGroup(nullptr);
    TcxGroupViewInfo* Inner = Control->AddGroup(Outer);
    ASSERT_EQ(Control->GetRowCount(), 5); // root, outer, its condition, inner, its condition
    Focus(Inner->GetRow(0), rpItem);
    // Rows 4 and 3 go together. The row before them is now row 2, the outer group's own condition.
    KeyWith(VK_CONTROL, VK_DELETE);
    ASSERT_EQ(Control->GetRowCount(), 3) << "the inner group went with its only condition";
    EXPECT_EQ(Control->GetRow(1), Outer);
    EXPECT_EQ(Focused(), std::make_tuple(int(rpItem), 2, -1)) << "the row before takes the focus";
    Focus(Outer->GetRow(0), rpItem);
    KeyWith(VK_CONTROL, VK_DELETE);
    EXPECT_EQ(Control->GetRowCount(), 1) << "the root's child group emptied goes too";
    // The root has no item part, so the focus falls on its operator.
    EXPECT_EQ(Focused(), std::make_tuple(int(rpBoolOperator), 0, -1));
    Focus(Control->GetRoot(), rpBoolOperator);
    // The root cannot be removed, not even when it is empty.
    KeyWith(VK_CONTROL, VK_DELETE);
    EXPECT_EQ(Control->GetRowCount(), 1) << "the root stays";
}

// Only Ctrl+Delete removes: a Delete meant for a value must not take the
// whole condition, on whichever part the focus stands.
TEST_F(cxFilterControlEditingTest, OnlyCtrlDeleteRemovesTheFocusedCondition) {
    // Three rows are the root and two conditions, so 3 means that nothing was removed and 2 that
    // the second condition went.
    const struct {
        const char* Name;
        Word Modifier;
        int Part;
        Integer Rows;
    } Cases[] = {
        {"Delete on the item", 0, rpItem, 3},         {"Delete on the operator", 0, rpOperator, 3},
        {"Delete on the value", 0, rpValue, 3},       {"Shift+Delete on the item", VK_SHIFT, rpItem, 3},
        {"Ctrl+Delete on the item", VK_CONTROL, rpItem, 2}, {"Ctrl+Delete on the operator", VK_CONTROL, rpOperator, 2},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        while (Control->GetRowCount() > 1)
            Control->RemoveRow(Control->GetRow(Control->GetRowCount() - 1));
        Condition(NameItem, coEqual, {Variant("a")});
        TcxConditionViewInfo* Second = Condition(NameItem, coEqual, {Variant("b")});
        // Only the value part needs an index; the conditions here have a single value at 0.
        Focus(Second, static_cast<TcxFilterRowPart>(C.Part), C.Part == rpValue ? 0 : -1);
        if (C.Modifier)
            KeyWith(C.Modifier, VK_DELETE);
        else
            Key(VK_DELETE);
        EXPECT_EQ(Control->GetRowCount(), C.Rows);
    }
}

TEST_F(cxFilterControlEditingTest, CtrlDeleteOnAListValueRemovesOneValueOrTheCondition) {
    TcxConditionViewInfo* C = Condition(NameItem, coInList, {Variant("a"), Variant("b"), Variant("c")});
    // Index 1 is b, so a and c must be left.
    Focus(C, rpValue, 1);
    KeyWith(VK_CONTROL, VK_DELETE);
    ASSERT_EQ(C->GetValues()->GetCount(), 2);
    EXPECT_EQ(VarToStr(C->GetValues()->GetValue(0)->Value), "a");
    EXPECT_EQ(VarToStr(C->GetValues()->GetValue(1)->Value), "c");
    EXPECT_EQ(Control->FocusedInfo.ValueIndex, 0) << "the previous value takes the focus";
    // The focus is on a at index 0 now. Removing it leaves c alone, and the stroke after that
    // takes the whole condition, as a condition is not left without values.
    KeyWith(VK_CONTROL, VK_DELETE);
    ASSERT_EQ(C->GetValues()->GetCount(), 1);
    KeyWith(VK_CONTROL, VK_DELETE);
    EXPECT_EQ(Control->GetRowCount(), 1) << "the last value goes with its condition";
}

TEST_F(cxFilterControlEditingTest, ALetterOpensTheEditorWithItAndEscKeepsTheOldValue) {
    TcxConditionViewInfo* C = Condition(NameItem, coEqual, {Variant("old")});
    Focus(C, rpValue, 0);
    // The character reaches the control, which opens the editor and passes it on. The text is x
    // alone: the old value is replaced, not extended.
    Type("x");
    ASSERT_EQ(Control->GetOpenState(), fcsValueEditor);
    EXPECT_EQ(EditorText(), "x");
    // The focus rectangle stays while the row's editor has the focus.
    EXPECT_FALSE(Control->Focused());
    EXPECT_TRUE(Control->HasFocusWithin());
    // The rectangle belongs to the layout, which is worked out afresh so that the check does not
    // read the state from before the editor opened.
    Control->GetViewInfo()->Calculate();
    EXPECT_GT(Control->GetViewInfo()->FocusRect.Right, Control->GetViewInfo()->FocusRect.Left);
    // These go to the editor, since it has the focus now.
    Type("yz");
    Key(VK_RETURN);
    EXPECT_EQ(Control->GetOpenState(), fcsNone);
    EXPECT_EQ(EditorText(), "<closed>");
    EXPECT_EQ(VarToStr(C->GetValues()->GetValue(0)->Value), "xyz");
    EXPECT_TRUE(Control->Focused());

    // Enter left the focus on the value, so another letter opens the editor again without a click.
    // Esc then drops the q and xyz stays.
    Type("q");
    ASSERT_EQ(Control->GetOpenState(), fcsValueEditor);
    Key(VK_ESCAPE);
    EXPECT_EQ(Control->GetOpenState(), fcsNone);
    EXPECT_EQ(VarToStr(C->GetValues()->GetValue(0)->Value), "xyz");
}

// A number column's spin editor: the digit that opens it and those typed
// after it count as typed, and Enter stores them.
TEST_F(cxFilterControlEditingTest, DigitsTypedIntoANumberColumnAreStoredOnEnter) {
    // Starts from Null, so any stored digits can only come from typing.
    TcxConditionViewInfo* C = Condition(IdxItem, coGreater, {Null()});
    Focus(C, rpValue, 0);
    Type("5");
    ASSERT_EQ(Control->GetOpenState(), fcsValueEditor);
    EXPECT_EQ(EditorText(), "5");
    Type("2");
    Key(VK_RETURN);
    EXPECT_EQ(Control->GetOpenState(), fcsNone);
    EXPECT_EQ(VarToStr(C->GetValues()->GetValue(0)->Value), "52");
    // The caption is what the row shows and is kept beside the value, so both have to follow.
    EXPECT_EQ(C->GetValues()->GetValue(0)->ValueCaption, "52");
}

TEST_F(cxFilterControlEditingTest, AnInvalidValueKeepsTheEditorOpenAndTheTypedText) {
    TcxConditionViewInfo* C = Condition(IdxItem, coEqual, {Variant(4)});
    Focus(C, rpValue, 0);
    Control->ShowValueEditor(veaPlain);
    ASSERT_NE(Control->GetValueEditor(), nullptr);
    // Set as a value instead of typed, so the text gets into the number column's editor whatever
    // keys that editor accepts.
    Control->GetValueEditor()->SetEditValue(Variant("abc"));
    EXPECT_THROW(Control->EndEdit(true), EcxFilterControlError);
    EXPECT_EQ(Control->GetOpenState(), fcsValueEditor);
    EXPECT_NE(Control->GetValueEditor(), nullptr);
    // The rejected text is already in the condition when the exception leaves EndEdit.
    EXPECT_EQ(VarToStr(C->GetValues()->GetValue(0)->Value), "abc");
    // False closes without accepting, so the text is not checked again and nothing is thrown.
    Control->EndEdit(false);
    EXPECT_EQ(Control->GetValueEditor(), nullptr);
}

TEST_F(cxFilterControlEditingTest, WildcardsTypedUnderLikeGoWhenTheOperatorBecomesEquals) {
    TcxConditionViewInfo* C = Condition(NameItem, coLike, {Variant("")});
    Focus(C, rpValue, 0);
    Type("a%b_");
    Key(VK_RETURN);
    // Under like, the percent sign and the underscore belong to the pattern and are stored as
    // typed.
    EXPECT_EQ(VarToStr(C->GetValues()->GetValue(0)->Value), "a%b_");
    Focus(C, rpOperator);
    Key(VK_RETURN);
    ASSERT_EQ(Control->GetOpenState(), fcsOperatorList);
    Pick("equals");
    EXPECT_EQ(C->Operator, coEqual);
    EXPECT_EQ(Focused(), std::make_tuple(int(rpValue), 1, 0)) << "the list moves the focus to the value";
    Control->ShowValueEditor(veaPlain);
    // The editor opens without the wildcards: a%b_ becomes ab.
    EXPECT_EQ(EditorText(), "ab");
    // Accepting writes the shortened text back to the condition.
    Control->EndEdit(true);
    EXPECT_EQ(VarToStr(C->GetValues()->GetValue(0)->Value), "ab");
}

TEST_F(cxFilterControlEditingTest, ChoosingItems) {
    TcxConditionViewInfo* C = Condition(NameItem, coEqual, {Variant("x")});
    Focus(C, rpItem);
    Key(VK_RETURN);
    ASSERT_EQ(Control->GetOpenState(), fcsItemList);
    // The link has three items, so the list shows 3 rows and not its limit of 12.
    EXPECT_EQ(Control->GetComboBox()->GetComboBoxProperties()->GetDropDownRows(), 3) << "min(12, count)";
    // NAME is the item the condition already has. Choosing it still resets the operator but leaves
    // the value.
    Pick("NAME");
    EXPECT_EQ(C->Operator, coLike) << "re-choosing a string item turns the operator to like";
    EXPECT_EQ(VarToStr(C->GetValues()->GetValue(0)->Value), "x") << "the same item keeps its values";
    EXPECT_EQ(Focused(), std::make_tuple(int(rpOperator), 1, -1));
    Focus(C, rpItem);
    Key(VK_RETURN);
    // A different item clears more: the operator goes to equals and a single Null takes the place
    // of the values.
    Pick("QTY");
    EXPECT_EQ(C->ItemTitle, "QTY");
    EXPECT_EQ(C->Operator, coEqual);
    ASSERT_EQ(C->GetValues()->GetCount(), 1);
    EXPECT_TRUE(VarIsNull(C->GetValues()->GetValue(0)->Value)) << "another item resets the values";
    Focus(Control->GetRoot(), rpBoolOperator);
    Key(VK_RETURN);
    ASSERT_EQ(Control->GetOpenState(), fcsBoolOperatorList);
    Pick("NOT OR");
    EXPECT_EQ(Control->GetRoot()->BoolOperator, fboNotOr);
    EXPECT_EQ(Control->GetOpenState(), fcsNone);
}

TEST_F(cxFilterControlEditingTest, TheRowMenuAddsAndRemoves) {
    // Tag is the index of the chosen menu entry. Index 3 serves as Clear All on the root and as
    // Remove Row elsewhere. Shown has one digit for each row, its level in the tree.
    struct TCase {
        const char* Name;
        bool OnRoot;
        int Tag;
        const char* Shown; // the rows after, as levels
    };
    // Each case starts from 0112: root, condition, group and the group's condition. Adding to the
    // root appends a 1, or 12 for a group with its condition. Removing the nested condition takes
    // its group along and leaves 01.
    const TCase Cases[] = {
        {"add a condition to the root", true, 0, "01121"},
        {"add a group to the root", true, 1, "011212"},
        {"clear all", true, 3, "0"},
        {"add a condition beside a nested one", false, 0, "01122"},
        {"remove a row", false, 3, "01"},
    };
    for (const TCase& T : Cases) {
        Control->Clear();
        Control->AddCondition(nullptr);
        // Target stays valid only until the menu acts; after that the rows are read from the
        // control alone.
        TcxGroupViewInfo* G = Control->AddGroup(nullptr);
        TcxCustomRowViewInfo* Target = T.OnRoot ? static_cast<TcxCustomRowViewInfo*>(Control->GetRoot())
                                                : G->GetRow(0);
        Focus(Target, rpButton);
        std::vector<std::string> Captions;
        // Stands in for the menu on screen: notes the visible captions in order and returns the
        // entry that the user would pick.
        SetPopupMenuRunner([&](TPopupMenu* M, TPoint) -> TMenuItem* {
            for (int I = 0; I < M->GetItems()->GetCount(); ++I)
                if (M->GetItems()->GetItem(I)->GetVisible())
                    Captions.push_back(M->GetItems()->GetItem(I)->GetCaption());
            return M->GetItems()->GetItem(T.Tag);
        });
        // Enter on the row's button runs the menu to its end before Key returns, so the captions
        // and the new rows can be checked right after.
        Key(VK_RETURN);
        const std::vector<std::string> Expected = {"Add &Condition", "Add &Group", "-",
                                                   T.OnRoot ? "Clear &All" : "&Remove Row"};
        EXPECT_EQ(Captions, Expected) << T.Name;
        std::string Levels;
        for (Integer I = 0; I < Control->GetRowCount(); ++I)
            Levels += std::to_string(Control->GetRow(I)->GetLevel());
        EXPECT_EQ(Levels, T.Shown) << T.Name;
        EXPECT_EQ(Control->GetOpenState(), fcsNone) << T.Name;
    }
    // An empty root offers only the two adds.
    Control->Clear();
    Focus(Control->GetRoot(), rpButton);
    int Visible = 0;
    SetPopupMenuRunner([&](TPopupMenu* M, TPoint) -> TMenuItem* {
        for (int I = 0; I < M->GetItems()->GetCount(); ++I)
            Visible += M->GetItems()->GetItem(I)->GetVisible() ? 1 : 0;
        // Null means that the menu was closed without a choice.
        return nullptr;
    });
    Key(VK_RETURN);
    // The separator and the fourth entry are hidden when there is nothing to clear.
    EXPECT_EQ(Visible, 2);
}

TEST_F(cxFilterControlEditingTest, ClicksWhileAMenuOrListIsOpenDoNothing) {
    Condition(NameItem, coEqual, {Variant("x")});
    // Bounds are valid only after a calculation. The position is used until the end of the test,
    // which works because the rows do not change before the last click.
    Control->GetViewInfo()->Calculate();
    const TPoint Add = Centre(Control->GetViewInfo()->NewConditionBounds);
    Focus(Control->GetRoot(), rpButton);
    // Stays -1 if the menu did not open, so the check below fails in that case too.
    Integer RowsWhileOpen = -1;
    SetPopupMenuRunner([&](TPopupMenu*, TPoint) -> TMenuItem* {
        // Sent and not posted, so that the click is handled while the menu is still open.
        SendMessage(Control->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Add.x, Add.y));
        SendMessage(Control->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(Add.x, Add.y));
        RowsWhileOpen = Control->GetRowCount();
        return nullptr;
    });
    Key(VK_RETURN);
    // The root and one condition: the click on the add button added nothing.
    EXPECT_EQ(RowsWhileOpen, 2);
    Focus(Control->GetRow(1), rpItem);
    Control->ShowItemList();
    ASSERT_EQ(Control->GetOpenState(), fcsItemList);
    SendMessage(Control->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Add.x, Add.y));
    SendMessage(Control->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(Add.x, Add.y));
    EXPECT_EQ(Control->GetRowCount(), 2);
    Control->GetComboBox()->SetDroppedDown(false);
    Pump();
    // Once closed, the same click adds.
    Click(Control, Add.x, Add.y);
    EXPECT_EQ(Control->GetRowCount(), 3);
    // The new condition is row 2 and the focus goes to its item.
    EXPECT_EQ(Focused(), std::make_tuple(int(rpItem), 2, -1));
}

TEST_F(cxFilterControlEditingTest, AddingValuesAndConditionsByMouseAndKeys) {
    TcxConditionViewInfo* C = Condition(NameItem, coInList, {Variant("a")});
    // The bounds are from the layout that Condition brought up to date.
    const TPoint Plus = Centre(C->GetValues()->PlusBounds);
    Click(Control, Plus.x, Plus.y);
    ASSERT_EQ(C->GetValues()->GetCount(), 2);
    // A value added by mouse starts as Null and takes the focus.
    EXPECT_TRUE(VarIsNull(C->GetValues()->GetValue(1)->Value));
    EXPECT_EQ(Focused(), std::make_tuple(int(rpValue), 1, 1));
    // Insert adds a condition, not a value, even though the focus is on a value.
    Key(VK_INSERT);
    ASSERT_EQ(Control->GetRowCount(), 3);
    EXPECT_EQ(Focused(), std::make_tuple(int(rpItem), 2, -1));
    const TPoint V = Centre(C->GetValues()->GetValue(0)->ValueBounds);
    Click(Control, V.x, V.y);
    EXPECT_EQ(Control->GetOpenState(), fcsValueEditor) << "a click on a value opens its editor";
    EXPECT_EQ(EditorText(), "a");
}

TEST_F(cxFilterControlEditingTest, SavingClosesAnOpenEditorAcceptingItsValue) {
    TcxConditionViewInfo* C = Condition(NameItem, coEqual, {Variant("a")});
    Focus(C, rpValue, 0);
    // The b is in the editor only; the condition still holds a until the editor ends.
    Type("b");
    ASSERT_EQ(Control->GetOpenState(), fcsValueEditor);
    Control->ApplyFilter();
    EXPECT_EQ(Control->GetOpenState(), fcsNone);
    // The text has b, so the editor was accepted before the criteria were written.
    EXPECT_EQ(D->Link.Controller.GetFilter()->GetFilterText(), "(NAME = 'b')");
}

// --- hot tracking ----------------------------------------------------------------------------

TEST_F(cxFilterControlEditingTest, AMouseMoveAcrossAValueRepaintsOnlyItsRow) {
    // The tracked row lies between two others, so a repaint reaching above or below it would show
    // in the update rectangle.
    Condition(NameItem, coEqual, {Variant("a")});
    TcxConditionViewInfo* C = Condition(IdxItem, coEqual, {Variant(1)});
    Condition(NameItem, coEqual, {Variant("c")});
    Pump();
    // A copy, because hovering changes the bounds themselves.
    const TRect Before = C->GetValues()->GetValue(0)->ValueBounds;
    const TPoint P = Centre(Before);
    // The cursor goes there too, so that tracking finds it inside.
    auto Move = [&](int X, int Y) {
        // The cursor is placed in screen coordinates, while the message carries the control's own.
        const TPoint S = At(Control, X, Y);
        TestMouseMove(S.x, S.y);
        SendMessage(Control->GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(X, Y));
    };
    Move(P.x, P.y);
    EXPECT_EQ(Control->HotInfo.Part, rpValue);
    TRect Update{};
    // Reads the pending area without erasing, so the area stays for Pump to paint.
    ASSERT_TRUE(GetUpdateRect(Control->GetHandle(), &Update, false));
    EXPECT_EQ(Update.Top, C->RowBounds.Top);
    EXPECT_EQ(Update.Bottom, C->RowBounds.Bottom);
    const TRect& After = C->GetValues()->GetValue(0)->ValueBounds;
    EXPECT_GE(After.Right - After.Left, Control->GetViewInfo()->ValueMinWidth) << "the hot value widens";
    EXPECT_EQ(Control->GetCursor(), crHandPoint);
    // Paints what is pending; without this the next check would find the old update area.
    Pump();
    // Moving within the same value repaints nothing.
    Move(P.x + 1, P.y);
    EXPECT_FALSE(GetUpdateRect(Control->GetHandle(), &Update, false))
        << Update.Left << "," << Update.Top << "," << Update.Right << "," << Update.Bottom;
    // Over plain text nothing is hot-trackable: the row gives its hot value back.
    const TPoint T = Centre(C->ItemBounds);
    Move(T.x, T.y);
    EXPECT_EQ(Control->HotInfo.Part, rpItem);
    EXPECT_EQ(Control->GetCursor(), crHandPoint);
    // The value has to shrink back, so the row is painted again although the item itself does not
    // change its look.
    EXPECT_TRUE(GetUpdateRect(Control->GetHandle(), &Update, false));
    Pump();
    Control->MouseLeave();
    EXPECT_EQ(Control->HotInfo.Part, rpNone);
}

// While a value is typed its editor shows it in FontValue, as the row shows
// it, on the window colour.
TEST_F(cxFilterControlEditingTest, TheOpenEditorShowsTheValueInFontValue) {
    TcxConditionViewInfo* C = Condition(NameItem, coEqual, {Variant("old")});
    // The first pass uses the colour that the control starts with, the second one that differs
    // from it, so a fixed colour in the editor would fail.
    for (TColor Colour : {Control->GetFontValue()->GetColor(), TColor(clRed)}) {
        SCOPED_TRACE(Colour);
        Control->GetFontValue()->SetColor(Colour);
        Focus(C, rpValue, 0);
        Type("x");
        TcxCustomEdit* E = Control->GetValueEditor();
        ASSERT_NE(E, nullptr);
        EXPECT_EQ(E->GetStyle()->GetFont()->GetColor(), Colour);
        // The style holds the setting, the view info what is drawn; both are checked.
        EXPECT_EQ(E->GetViewInfo()->TextColor, Colour);
        EXPECT_EQ(E->GetStyle()->GetColor(), clWindow);
        // Closes the editor without storing x, so the next pass opens a new one with the new
        // colour.
        Key(VK_ESCAPE);
    }
}

// Scrolling a part into view sets it off the client's right edge by two
// pixels, or its left edge on the client's left when it is wider; the part
// itself counts, not its focus rectangle.
TEST_F(cxFilterControlEditingTest, AFocusedPartScrollsIntoViewByItsOwnBounds) {
    TcxConditionViewInfo* C =
        Condition(NameItem, coEqual, {Variant("a value long enough to leave the control at the right")});
    Control->SetBounds(0, 0, 100, 240);
    Pump();
    const TRect Client = Control->GetClientBounds();
    // Reads the bounds anew at each call, as scrolling moves them, and returns a copy.
    auto PartOf = [&](TcxFilterRowPart P) {
        switch (P) {
        case rpItem:
            return C->ItemBounds;
        case rpOperator:
            return C->OperatorBounds;
        default:
            return C->GetValues()->GetValue(0)->ValueBounds;
        }
    };
    for (TcxFilterRowPart P : {rpOperator, rpValue}) {
        SCOPED_TRACE(P);
        // Every part starts from the unscrolled position, and the layout has to follow before the
        // bounds are checked.
        Control->SetLeftPos(0);
        Control->GetViewInfo()->Calculate();
        ASSERT_GE(PartOf(P).Right, Client.Right) << "the part starts out of view";
        // Focus ends with MakeFocusedVisible, which does the scrolling under test.
        Focus(C, P, P == rpValue ? 0 : -1);
        const TRect R = PartOf(P);
        // The part fits if it is no wider than the client less the two pixels. If so its right
        // edge decides, otherwise its left edge, so that the start of a long value can be read.
        if (R.Right - R.Left <= Client.Right - 2 - Client.Left)
            EXPECT_EQ(R.Right, Client.Right - 2);
        else
            EXPECT_EQ(R.Left, Client.Left);
        // Both parts began beyond the right edge, so the columns must have moved.
        EXPECT_GT(Control->GetLeftPos(), 0);
    }
}
