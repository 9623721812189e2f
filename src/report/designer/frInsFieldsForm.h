// TfrInsFieldsForm: the designer's non-modal "DB fields" tool window. The
// dictionary's data sets over a splitter, the chosen one's fields below,
// dragged from there onto the page (the dragged field's text is what the
// designer inserts). A double-click on the caption rolls it up to its
// caption and back.
//
// Settings (the library's key + "Form\TfrInsFieldsForm"): SplitterPos (the
// data-set list's height, 120), and the window's position.
#pragma once

#include "report/designer/Forward.h"
#include "report/designer/frFieldsForm.h"

#include "platform/vcl/Forms.h"

#include <functional>

class TListBox;
class TPanel;

class TfrInsFieldsForm : public TForm {
    K_CLASS(TfrInsFieldsForm, TForm)
public:
    explicit TfrInsFieldsForm(TComponent* AOwner);
    ~TfrInsFieldsForm() override;

    // The lists read again, keeping the chosen data set while it is listed.
    void Refresh();
    // The field text of the selected field; remembers the chosen data set.
    AnsiString FieldText();
    // A double-click on the caption: rolled up to nothing, or back when it
    // is 30 pixels high or less; then the roll-up callback.
    void ToggleRollUp();
    // Shown again: unrolled.
    void ShowUnrolled();
    bool RolledUp() const { return GetHeight() <= RolledUpHeight; }
    // The splitter dragged from one height to another: the data-set list
    // changes by the movement.
    void SplitterDragged(Integer FromY, Integer ToY);
    Integer SplitterPos() const;

    TListBox* DatasetsLB = nullptr;
    TPanel* Splitter = nullptr;
    TListBox* FieldsLB = nullptr;
    TfrFieldLists Lists;
    std::function<void()> OnRollChanged;
    Integer UnrolledHeight = 300;

    static constexpr Integer RolledUpHeight = 30;

protected:
    void WndProc(TMessage& Message) override;
    void DoShow() override;

private:
    Integer FSplitterPos = 120;
    Integer FDragY = -1;
};
