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
#include <vector>

namespace {
class DesignerKeys : public DesignerSurface {
protected:
    void Key(Word K, TShiftState Shift = {}) { Form->CommandKeyDown(K, Shift); }
};
} // namespace

TEST_F(DesignerKeys, KeyRowsRunTheirCommands) {
    TfrView* M = Add(gtMemo, 10, 10, 80, 20);
    std::vector<Integer> Formats;
    frDesignerEntries.FormatCommand = [&](TfrDesignerForm*, Integer Tag) { Formats.push_back(Tag); };
    Integer FieldsWindows = 0;
    frDesignerEntries.CreateFieldsWindow = [&](TfrDesignerForm*) -> TForm* {
        ++FieldsWindows;
        return nullptr;
    };
    Integer AllLines = 0, NoLines = 0;
    Form->FrB5->OnClick = [&](TObject*) { ++AllLines; };
    Form->FrB6->OnClick = [&](TObject*) { ++NoLines; };
    Form->InspectorShow(false);
    Form->ScrollBox1->SetVertPosition(0);
    const Integer Start = Form->ScrollBox1->GetVertPosition();

    struct Row {
        const char* What;
        Word Key;
        TShiftState Shift;
        bool Selected;
        std::function<bool()> Done;
    };
    const bool GridBefore = Form->GridShow;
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
        if (R.Selected)
            Select({M});
        else
            Select({});
        Key(R.Key, R.Shift);
        EXPECT_TRUE(R.Done());
    }
}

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
        Opened.push_back("band " + std::to_string(static_cast<TfrBandView*>(V)->GetBandType()));
        return false;
    };
    struct Case {
        const char* What;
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
             V->Restrictions = frrfDontEditContents;
             return V;
         }, {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        Opened.clear();
        Select({C.Make()});
        Key(VK_RETURN);
        EXPECT_EQ(Opened, C.Expected);
    }
    // Ctrl+Enter: the text editor whatever the object.
    Opened.clear();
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
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.What);
        for (TfrView* V : Page->Objects)
            V->Selected = 0;
        SelectedCount = 0;
        for (TfrView* V : C.Selection) {
            V->Selected = 1;
            ++SelectedCount;
        }
        Form->PrepareObjectMenu();
        EXPECT_EQ(Items->GetCount() > 7, C.ObjectItems) << Items->GetCount();
        // The fixed items stay, whatever was added before.
        EXPECT_EQ(Items->GetItem(6), Form->N6);
    }
}
