// TfrRichForm: the editor window of the rich-text object: a tool bar
// (files, undo, styles, alignment, list, font, name and size, expression,
// help, cancel and OK), the indent ruler and the rich edit that every rich
// object also measures and prints with.
#pragma once

#include "platform/vcl/Forms.h"

class TRichEdit;
class TPanel;
class TLabel;
class TComboBox;
class TfrSpeedButton;
class TTextAttributes;

class TfrRichForm : public TForm {
    K_CLASS(TfrRichForm, TForm)
public:
    explicit TfrRichForm(TComponent* AOwner = nullptr);
    ~TfrRichForm() override;

    TRichEdit* RichEdit1 = nullptr;
    TPanel* ToolBar = nullptr;
    TPanel* Ruler = nullptr;
    TLabel *FirstInd = nullptr, *LeftInd = nullptr, *RightInd = nullptr;
    TComboBox *FontName = nullptr, *FontSize = nullptr;
    TfrSpeedButton *OpenButton = nullptr, *SaveButton = nullptr, *UndoButton = nullptr, *BoldButton = nullptr,
                   *ItalicButton = nullptr, *UnderlineButton = nullptr, *LeftAlign = nullptr,
                   *CenterAlign = nullptr, *RightAlign = nullptr, *BulletsButton = nullptr,
                   *FontButton = nullptr, *ExprButton = nullptr, *HelpButton = nullptr, *CancelButton = nullptr,
                   *OkButton = nullptr;
    // The help context of the control clicked in help mode (0: none yet).
    Integer HelpRequested = 0;

    // The tool bar and ruler follow the selection.
    void SelectionChange(TObject* Sender);
    // Marker positions of the ruler for the current paragraph.
    void SetupRuler();

protected:
    void Resize() override;
    void Paint() override;

private:
    bool Command(TObject* Sender);
    void FileOpen(TObject* Sender);
    void FileSave(TObject* Sender);
    void EditUndo(TObject* Sender);
    void StyleClick(TObject* Sender);
    void AlignClick(TObject* Sender);
    void BulletsClick(TObject* Sender);
    void FontClick(TObject* Sender);
    void FontNameChange(TObject* Sender);
    void FontSizeChange(TObject* Sender);
    void ExprClick(TObject* Sender);
    void HelpClick(TObject* Sender);
    void CancelClick(TObject* Sender);
    void OkClick(TObject* Sender);
    void MarkerDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MarkerMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void MarkerUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    TTextAttributes* CurrText();
    bool FUpdating = false;
    bool FHelpMode = false;
    bool FDragging = false;
    int FDragOfs = 0;
};
