// The designer window's key rows, the object editor chosen by the object's
// kind and a band's type, and the context menu's items by selection.
#include "DesignerSurfaceSupport.h"

#include "report/designer/frDesignerEntries.h"

#include "report/engine/frBandView.h"
#include "report/engine/frComboBox.h"
#include "report/engine/frSpeedButton.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {
// Drives the designer form without real keyboard input: a test puts objects on the page, sets the
// selection, then calls the form's key handler or clicks a control and checks the page, the
// selection, the clipboard and the button states. Commands that would open a window or editor go
// through frDesignerEntries, whose callbacks the tests replace with lambdas that only count or
// record the call. The page, SelectedCount, the object clipboard and the form's settings are
// shared state, so table-driven tests reset what the next row depends on, or rely on the rows
// running in order.
class DesignerKeys : public DesignerSurface {
protected:
    // K is a copy, so whatever the handler does with its argument stays out of the caller's
    // tables.
    void Key(Word K, TShiftState Shift = {}) { Form->CommandKeyDown(K, Shift); }
};
} // namespace

// The rows run in order against counters that are never reset, so a row expecting no effect
// repeats the count left by the row before it. Moving a row means working out its expected count
// again.
TEST_F(DesignerKeys, KeyRowsRunTheirCommands) {
    TfrView* M = Add(gtMemo, 10, 10, 80, 20);
    std::vector<Integer> Formats;
    frDesignerEntries.FormatCommand = [&](TfrDesignerForm*, Integer Tag) { Formats.push_back(Tag); };
    Integer FieldsWindows = 0;
    // Returning null means no window is made; the counter alone shows that the command got as far
    // as asking for one.
    frDesignerEntries.CreateFieldsWindow = [&](TfrDesignerForm*) -> TForm* {
        ++FieldsWindows;
        return nullptr;
    };
    Integer AllLines = 0, NoLines = 0;
    Form->FrB5->OnClick = [&](TObject*) { ++AllLines; };
    Form->FrB6->OnClick = [&](TObject*) { ++NoLines; };
    // The inspector is hidden first, so the F11 row can pass only if the key shows it.
    Form->InspectorShow(false);
    Form->ScrollBox1->SetVertPosition(0);
    // The position is read back from the box, so the PgUp row compares with what the box reports
    // and not with the value requested.
    const Integer Start = Form->ScrollBox1->GetVertPosition();

    struct Row {
        const char* What;
        Word Key;
        TShiftState Shift;
        bool Selected;
        std::function<bool()> Done;
    };
    const bool GridBefore = Form->GridShow;
    // Ins raises FieldsWindows to 1 and Ctrl+Ins must leave it at 1. In the same way Ctrl+3
    // records one format tag with M selected, and the next row, without a selection, still expects
    // exactly one. PgUp can return to Start only because the PgDn row ran just before it.
    const Row Rows[] = {
        {"F11 shows the inspector", VK_F11, {}, false, [&] { return Form->InspectorShowing(); }},
        {"Ins opens the fields window", VK_INSERT, {}, false, [&] { return FieldsWindows == 1; }},
        {"Ctrl+Ins is no fields window", VK_INSERT, {ssCtrl}, false, [&] { return FieldsWindows == 1; }},
        {"Ctrl+3 sets the frame width", '3', {ssCtrl}, true,
         [&] { return Form->C4->GetComboText() == "3" && Formats == std::vector<Integer>{Form->C4->GetTag()}; }},
        {"Ctrl+3 without a selection", '3', {ssCtrl}, false, [&] { return Formats.size() == 1; }},
        {"Ctrl+F: all frame lines", 'F', {ssCtrl}, true, [&] { return AllLines == 1; }},
        {"Ctrl+F without a selection", 'F', {ssCtrl}, false, [&] { return AllLines == 1; }},
        {"Ctrl+D: no frame", 'D', {ssCtrl}, true, [&] { return NoLines == 1; }},
        {"Ctrl+G: the grid", 'G', {ssCtrl}, false, [&] { return Form->GridShow != GridBefore; }},
        {"PgDn scrolls a page down", VK_NEXT, {}, false,
         [&] { return Form->ScrollBox1->GetVertPosition() > Start; }},
        {"PgUp scrolls back", VK_PRIOR, {}, false, [&] { return Form->ScrollBox1->GetVertPosition() == Start; }},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.What);
        // The selection is set anew for each row, since the frame keys are expected to act only
        // when something is selected.
        if (R.Selected)
            Select({M});
        else
            Select({});
        Key(R.Key, R.Shift);
        EXPECT_TRUE(R.Done());
    }
}

// Each replaced editor entry appends a word to Opened, so comparing the whole list catches a wrong
// editor, a second editor and an editor opened where none belongs.
TEST_F(DesignerKeys, TheObjectEditorFollowsTheKindAndTheBandType) {
    std::vector<std::string> Opened;
    frDesignerEntries.EditText = [&](TfrDesignerForm*, TfrView*) {
        Opened.push_back("text");
        return false;
    };
    frDesignerEntries.EditPicture = [&](TfrDesignerForm*, TfrView*) {
        Opened.push_back("picture");
        return false;
    };
    frDesignerEntries.EditBand = [&](TfrDesignerForm*, TfrView* V) {
        // The cast is unchecked and holds only while this entry is called for bands. The type
        // number becomes part of the recorded word: btMasterData gives "band 5", btCrossData "band
        // 19".
        Opened.push_back("band " + std::to_string(static_cast<TfrBandView*>(V)->GetBandType()));
        return false;
    };
    struct Case {
        const char* What;
        // A function rather than an object, so the object is created only when its row runs. The
        // page is not cleared between rows; earlier objects stay on it unselected.
        std::function<TfrView*()> Make;
        std::vector<std::string> Expected;
    };
    const Case Cases[] = {
        {"text", [&] { return Add(gtMemo, 10, 10, 80, 20); }, {"text"}},
        {"picture", [&] { return Add(gtPicture, 10, 10, 80, 20); }, {"picture"}},
        {"master data", [&] { return AddBand(btMasterData, 0, 100, 300, 30); }, {"band 5"}},
        {"detail data", [&] { return AddBand(btDetailData, 0, 100, 300, 30); }, {"band 8"}},
        {"subdetail data", [&] { return AddBand(btSubDetailData, 0, 100, 300, 30); }, {"band 11"}},
        {"group header", [&] { return AddBand(btGroupHeader, 0, 100, 300, 30); }, {"band 16"}},
        {"cross data", [&] { return AddBand(btCrossData, 0, 100, 30, 300); }, {"band 19"}},
        {"report title: nothing", [&] { return AddBand(btReportTitle, 0, 100, 300, 30); }, {}},
        {"page footer: nothing", [&] { return AddBand(btPageFooter, 0, 100, 300, 30); }, {}},
        {"contents not to be edited", [&] {
             TfrView* V = Add(gtMemo, 10, 10, 80, 20);
             // The assignment replaces the whole restriction mask. With this flag set, the same
             // kind of object that opened "text" in the first row must open nothing.
             V->Restrictions = frrfDontEditContents;
             return V;
         }, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // Without this the words of earlier rows would pile up and the comparison with Expected
        // would fail.
        Opened.clear();
        Select({C.Make()});
        Key(VK_RETURN);
        EXPECT_EQ(Opened, C.Expected);
    }
    // Ctrl+Enter: the text editor whatever the object.
    Opened.clear();
    // A picture is used because plain Enter gives "picture" for it in the table above, so "text"
    // here can come only from Ctrl.
    Select({Add(gtPicture, 10, 10, 80, 20)});
    Key(VK_RETURN, {ssCtrl});
    EXPECT_EQ(Opened, std::vector<std::string>{"text"});
}

TEST_F(DesignerKeys, TheContextMenuAddsTheItemsOfAlikeSelections) {
    TfrView* M1 = Add(gtMemo, 10, 10, 80, 20);
    TfrView* M2 = Add(gtMemo, 10, 40, 80, 20);
    TfrView* L = Add(gtLine, 10, 80, 80, 0);
    TfrView* P = Add(gtPicture, 10, 100, 80, 40);
    TfrView* B = AddBand(btMasterData, 0, 200, 300, 30);
    struct Case {
        const char* What;
        std::vector<TfrView*> Selection;
        // True when the menu should hold more than its fixed items for this selection.
        bool ObjectItems;
    };
    const Case Cases[] = {
        {"one text object", {M1}, true},
        {"two text objects", {M1, M2}, true},
        {"text and a line", {M1, L}, false},
        {"one picture", {P}, true},
        {"one band", {B}, true},
        {"a text object and a band on top", {M1, B}, false},
        {"nothing", {}, false},
    };
    TMenuItem* Items = Form->Popup1->GetItems();
    // One menu is prepared again and again, with rows that add items followed by rows that must
    // not. Items left over from "two text objects" would make "text and a line" fail.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // The selection is kept in two places, the Selected mark of each object and SelectedCount.
        // Both are reset and then set together so that they agree when the menu is prepared.
        for (TfrView* V : Page->Objects)
            V->Selected = 0;
        SelectedCount = 0;
        for (TfrView* V : C.Selection) {
            V->Selected = 1;
            ++SelectedCount;
        }
        Form->PrepareObjectMenu();
        // The fixed items take indexes 0 to 6, with N6 last, so a count above 7 means that object
        // items were added after them.
        EXPECT_EQ(Items->GetCount() > 7, C.ObjectItems) << Items->GetCount();
        // The fixed items stay, whatever was added before.
        EXPECT_EQ(Items->GetItem(6), Form->N6);
    }
}

// Shift+Del cuts, Ctrl+Ins copies and Shift+Ins pastes what was copied;
// Del deletes; Ctrl+B, Ctrl+I and Ctrl+U toggle their style buttons and
// apply them, with one object selected only.
TEST_F(DesignerKeys, ClipboardDeleteAndStyleKeys) {
    TfrView* M = Add(gtMemo, 10, 10, 80, 20, "Kept");
    Select({M});
    Key(VK_INSERT, {ssCtrl});
    EXPECT_EQ(frObjectClipboard().size(), 1u);
    EXPECT_EQ(Page->Objects.size(), 1u);
    Key(VK_DELETE, {ssShift});
    EXPECT_TRUE(Page->Objects.empty());
    // The copy had already put one object on the clipboard; still one after the cut shows that the
    // cut replaced the contents instead of adding to them.
    EXPECT_EQ(frObjectClipboard().size(), 1u);
    Key(VK_INSERT, {ssShift});
    ASSERT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(Page->Objects[0]->Name, "Kept");
    // The pasted object is reached through the page's list, because M was removed by the cut and
    // must not be used again.
    Select({Page->Objects[0]});
    Key(VK_DELETE);
    EXPECT_TRUE(Page->Objects.empty());

    std::vector<Integer> Applied;
    frDesignerEntries.FormatCommand = [&](TfrDesignerForm*, Integer Tag) { Applied.push_back(Tag); };
    TfrView* A = Add(gtMemo, 10, 10, 80, 20);
    TfrView* B = Add(gtMemo, 10, 40, 80, 20);
    const std::pair<Word, TfrSpeedButton*> Styles[] = {
        {'B', Form->FnB1}, {'I', Form->FnB2}, {'U', Form->FnB3}};
    for (auto [Letter, Button] : Styles) {
        SCOPED_TRACE(std::string(1, char(Letter)));
        Applied.clear();
        Select({A});
        // The state is read before the key and compared with its opposite afterwards, so the test
        // does not depend on whether the button starts up or down.
        const bool Down = Button->GetDown();
        Key(Letter, {ssCtrl});
        EXPECT_EQ(Button->GetDown(), !Down);
        EXPECT_EQ(Applied, std::vector<Integer>{Button->GetTag()});
        // Applied is not cleared here: it still holds the one tag from the single selection, so a
        // size of 1 means this second key press added nothing.
        Select({A, B});
        Key(Letter, {ssCtrl});
        EXPECT_EQ(Applied.size(), 1u) << "not with two selected";
    }
}

// Every button and menu item of the command table runs its command.
TEST_F(DesignerKeys, EveryControlRunsItsCommand) {
    Form->GridAlign = false;
    // The lambdas capture these by reference. Fresh destroys the old objects and assigns new ones,
    // so the checks in Rows see the current A and B.
    TfrView *A = nullptr, *B = nullptr;
    // Rebuilds the page as A then B and selects by index, 0 for A and 1 for B. The marks are
    // written directly, so SelectionFollows is called last to let the form catch up with them.
    auto Fresh = [&](std::initializer_list<int> Chosen) {
        Page->Clear();
        A = Add(gtMemo, 5, 10, 80, 20, "A");
        B = Add(gtMemo, 10, 40, 80, 20, "B");
        std::vector<TfrView*> Views{A, B};
        for (TfrView* V : Page->Objects)
            V->Selected = 0;
        SelectedCount = 0;
        for (int I : Chosen) {
            Views[size_t(I)]->Selected = 1;
            ++SelectedCount;
        }
        Form->SelectionFollows();
    };
    // Joins the names in list order, where the last object is the front one: bringing A to the
    // front turns "AB" into "BA".
    auto Order = [&] {
        std::string S;
        for (TfrView* V : Page->Objects)
            S += V->Name;
        return S;
    };
    struct Row {
        std::vector<TComponent*> Controls;
        // An initializer_list only refers to its values. They live as long as Rows because the
        // rows are initialised in place from braces; a Row copied out of the array would not keep
        // them alive.
        std::initializer_list<int> Chosen;
        std::function<bool()> Done;
    };
    // The controls of one row are alternatives for the same command, and each gets a fresh page.
    // Paste expects 3 objects, A and B plus the one on the clipboard; GB3 moves A from 5, off the
    // grid, to 4.
    const Row Rows[] = {
        {{Form->CopyB, Form->N12, Form->N1},
         {0},
         [&] { return frObjectClipboard().size() == 1 && Order() == "AB"; }},
        {{Form->CutB, Form->N11, Form->N2}, {0}, [&] { return Order() == "B"; }},
        {{Form->N27, Form->N5}, {1}, [&] { return Order() == "A"; }},
        {{Form->PstB, Form->N13, Form->N3}, {}, [&] { return Page->Objects.size() == 3; }},
        {{Form->SelAllB, Form->N28, Form->N16}, {}, [&] { return SelectedCount == 2; }},
        {{Form->ZB1, Form->N32}, {0}, [&] { return Order() == "BA"; }},
        {{Form->ZB2, Form->N33}, {1}, [&] { return Order() == "BA"; }},
        {{Form->GB3}, {0}, [&] { return A->Left == 4; }},
        {{Form->N36, Form->N6}, {0}, [&] { return EditorsShown == 1; }},
    };
    for (const Row& R : Rows)
        for (TComponent* C : R.Controls) {
            SCOPED_TRACE(C->GetName());
            frClearObjectClipboard();
            // A is selected only to fill the clipboard; the page is then rebuilt with the
            // selection the row asks for.
            Fresh({0});
            Form->CopyCommand(); // something to paste
            Fresh(R.Chosen);
            // The copy row must start with an empty clipboard, otherwise the object placed there
            // just above would satisfy its check even if the control did nothing.
            if (R.Controls[0] == Form->CopyB) frClearObjectClipboard();
            EditorsShown = 0;
            // A control that is not a menu item is taken to be a speed button without a check, so
            // only these two types may be listed in Rows.
            if (auto* Item = dynamic_cast<TMenuItem*>(C))
                Item->Click();
            else
                static_cast<TfrSpeedButton*>(C)->Click();
            EXPECT_TRUE(R.Done());
        }
    // Undo and Redo: a deletion taken back and done again.
    for (auto [Undo, Redo] : {std::pair<TComponent*, TComponent*>{Form->UndoB, Form->RedoB},
                              std::pair<TComponent*, TComponent*>{Form->N46, Form->N48}}) {
        SCOPED_TRACE(Undo->GetName());
        Fresh({0});
        Form->DeleteCommand();
        ASSERT_EQ(Order(), "B");
        auto Run = [](TComponent* C) {
            if (auto* Item = dynamic_cast<TMenuItem*>(C))
                Item->Click();
            else
                static_cast<TfrSpeedButton*>(C)->Click();
        };
        Run(Undo);
        // Undo is checked by the number of objects, and A and B are not used after the deletion;
        // Redo must leave B alone again.
        EXPECT_EQ(Page->Objects.size(), 2u);
        Run(Redo);
        EXPECT_EQ(Order(), "B");
    }
    // The grid buttons set what they show.
    Form->GB1->SetDown(!Form->GridShow);
    // The button was first set to the opposite of the form's flag, so the two can agree afterwards
    // only if the click brought them together.
    Form->GB1->Click();
    EXPECT_EQ(Form->GridShow, Form->GB1->GetDown());
    Form->GB2->SetDown(!Form->GridAlign);
    Form->GB2->Click();
    EXPECT_EQ(Form->GridAlign, Form->GB2->GetDown());
}

// Bring to front and Send to back keep the bands ahead of every other
// object in the page's list (they are drawn under them): a band brought to
// the front stays ahead, an object sent to the back goes just behind the
// bands.
TEST_F(DesignerKeys, OrderKeepsTheBandsFirst) {
    TfrView* Band = AddBand(btMasterData, 0, 100, 300, 40);
    TfrView* A = Add(gtMemo, 10, 110, 80, 20, "A");
    TfrView* B = Add(gtMemo, 100, 110, 80, 20, "B");
    auto Order = [&] { return std::vector<TfrView*>(Page->Objects.begin(), Page->Objects.end()); };
    struct Case {
        const char* What;
        TfrSpeedButton* Button;
        std::vector<TfrView*> Chosen, After;
    };
    // Bands and other objects are ordered separately. Bringing Band and A to the front moves A
    // behind B in the list but leaves Band first; sending A and B back together keeps their own
    // order.
    const Case Cases[] = {
        {"the band to the front", Form->ZB1, {Band}, {Band, A, B}},
        {"the band and A to the front", Form->ZB1, {Band, A}, {Band, B, A}},
        {"B to the back", Form->ZB2, {B}, {Band, B, A}},
        {"A and B to the back", Form->ZB2, {A, B}, {Band, A, B}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        // The rows share the same three objects and only put the list back in its starting order,
        // so no row depends on what the previous click left.
        Page->Objects = {Band, A, B};
        for (TfrView* V : Page->Objects)
            V->Selected = 0;
        SelectedCount = 0;
        for (TfrView* V : C.Chosen) {
            V->Selected = 1;
            ++SelectedCount;
        }
        Form->SelectionFollows();
        C.Button->Click();
        EXPECT_EQ(Order(), C.After);
    }
}

// Ctrl+G turns the grid over and the grid button shows it; PgDn and PgUp
// scroll the work area 200 pixels.
TEST_F(DesignerKeys, CtrlGShowsOnTheGridButtonAndPageKeysScroll200Pixels) {
    // Two rounds cover both directions, turning the grid over and back, whatever state it starts
    // in.
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        const bool Before = Form->GridShow;
        Key('G', {ssCtrl});
        EXPECT_EQ(Form->GridShow, !Before);
        EXPECT_EQ(Form->GB1->GetDown(), Form->GridShow);
    }
    Form->ScrollBox1->SetVertPosition(0);
    ASSERT_EQ(Form->ScrollBox1->GetVertPosition(), 0);
    Key(VK_NEXT);
    EXPECT_EQ(Form->ScrollBox1->GetVertPosition(), 200);
    // The second press shows that the step is added to the current position: 0, 200, 400, then
    // back to 200.
    Key(VK_NEXT);
    EXPECT_EQ(Form->ScrollBox1->GetVertPosition(), 400);
    Key(VK_PRIOR);
    EXPECT_EQ(Form->ScrollBox1->GetVertPosition(), 200);
}

// Cut lets go of the anchor of a Shift-click selection: the object it
// named is gone.
TEST_F(DesignerKeys, CutLetsGoOfTheSelectionAnchor) {
    TfrView* A = Add(gtMemo, 10, 10, 80, 20, "A");
    Add(gtMemo, 10, 40, 80, 20, "B");
    Select({A});
    // The anchor is set by hand to stand for an earlier Shift-click. If the cut left it in place,
    // it would point to an object no longer on the page.
    AnchorObject = A;
    Key(VK_DELETE, {ssShift});
    ASSERT_EQ(Page->Objects.size(), 1u);
    EXPECT_EQ(AnchorObject, nullptr);
}
