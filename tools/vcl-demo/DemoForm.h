// The demo's form: an edit, a button that adds the edit's text to a list
// box, a check box and a string grid, with a context menu on the list box.
// The demo program shows it; the real-display test builds the same form.
#pragma once

#include "platform/vcl/Grids.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"

// The constructor builds the whole form. The form owns each control, so the pointers below are
// plain and stay valid as long as the form does.
class TDemoForm : public TForm {
    K_CLASS(TDemoForm, TForm)
public:
    explicit TDemoForm(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Keldro controls");
        SetBorderStyle(bsSingle);
        SetBounds(80, 60, 460, 300);
        // The client size comes after the outer bounds and overrides their size, so the layout has
        // 440 by 260 whatever the border takes.
        SetClientWidth(440);
        SetClientHeight(260);
        SetColor(clBtnFace);

        NameLabel = new TLabel(this);
        NameLabel->SetParent(this);
        NameLabel->SetBounds(12, 15, 90, 16);
        NameLabel->SetCaption("&Pattern name:");

        Edit = new TEdit(this);
        Edit->SetParent(this);
        Edit->SetBounds(108, 12, 200, 22);
        Edit->SetText("Gold");
        // Lets the label's Alt+P shortcut move the focus to the edit.
        NameLabel->SetFocusControl(Edit);

        AddButton = new TButton(this);
        AddButton->SetParent(this);
        AddButton->SetBounds(318, 10, 108, 26);
        AddButton->SetCaption("&Add to list");
        // Enter pressed in the edit clicks this button.
        AddButton->SetDefault(true);
        // List is made further down; the handler reads it through this at the click, when it
        // exists. Empty text is not added, while duplicates are.
        AddButton->OnClick = [this](TObject*) {
            if (!Edit->GetText().empty()) List->GetItems()->Add(Edit->GetText());
        };

        Sound = new TCheckBox(this);
        Sound->SetParent(this);
        Sound->SetBounds(12, 44, 160, 20);
        Sound->SetCaption("&Sound on");
        Sound->SetChecked(true);

        List = new TListBox(this);
        List->SetParent(this);
        List->SetBounds(12, 72, 140, 176);
        const char* Items[] = {"Iron", "Silver", "Copper", "Aluminium", "Bronze"};
        for (const char* I : Items)
            List->GetItems()->Add(I);
        // Index 1 is the second item, "Silver".
        List->SetItemIndex(1);

        Grid = new TStringGrid(this);
        Grid->SetParent(this);
        Grid->SetColCount(4);
        Grid->SetRowCount(6);
        Grid->SetDefaultColWidth(64);
        Grid->SetDefaultRowHeight(20);
        // Each column takes 64 plus a grid line and each row 20 plus one, with 4 over for the
        // border: 264 by 130.
        Grid->SetBounds(164, 72, 4 * 65 + 4, 6 * 21 + 4);
        const char* Head[] = {"", "Depth", "Value", "Tone"};
        // Starts at 1, so the corner cell above the row numbers stays untouched.
        for (Integer C = 1; C < 4; ++C)
            Grid->SetCells(C, 0, Head[C]);
        // Row 1 reads "#1", "5 cm", "31", "high"; row 2 reads "#2", "10 cm", "42", "low".
        for (Integer R = 1; R < 6; ++R) {
            Grid->SetCells(0, R, "#" + std::to_string(R));
            Grid->SetCells(1, R, std::to_string(R * 5) + " cm");
            Grid->SetCells(2, R, std::to_string(20 + R * 11));
            Grid->SetCells(3, R, R % 2 ? "high" : "low");
        }

        Menu = new TPopupMenu(this);
        // The "-" becomes a separator but still counts as an item, so Remove is 0 and Sort is 2 in
        // the lines that attach the handlers.
        const char* Captions[] = {"&Remove", "-", "&Sort"};
        for (const char* C : Captions) {
            auto* Item = new TMenuItem(this);
            Item->SetCaption(C);
            Menu->GetItems()->Add(Item);
        }
        // The index is -1 with nothing selected, and then nothing is deleted.
        Menu->GetItems()->GetItem(0)->OnClick = [this](TObject*) {
            if (List->GetItemIndex() >= 0) List->GetItems()->Delete(List->GetItemIndex());
        };
        // Sorting stays on, so text added later goes to its sorted place.
        Menu->GetItems()->GetItem(2)->OnClick = [this](TObject*) { List->SetSorted(true); };
        List->SetPopupMenu(Menu);
        SetActiveControl(Edit);
    }

    TLabel* NameLabel;
    TEdit* Edit;
    TButton* AddButton;
    TCheckBox* Sound;
    TListBox* List;
    TStringGrid* Grid;
    TPopupMenu* Menu;
};
