// TfrGEditorForm ("Picture"): the picture of a picture object. A working
// copy is loaded from a file, pasted (Shift+Insert, Ctrl+V) or cleared, and
// replaces the object's picture after OK.
//
// Layout (client 396 x 262): the preview PB1 8, 8, 380 x 210 on a sunken
// panel; "&Load..." and "&Clear" at 8 and 89, y 228; OK and Cancel at 232
// and 313, y 228.
#pragma once

#include "report/designer/Forward.h"
#include "report/engine/frDesigner.h"

class TButton;
class TPaintBox;
class TPanel;
class TPicture;

// The file filter of "&Load...".
AnsiString frPictureFileFilter();
// Where a W x H picture is drawn in a box of BoxW x BoxH: stretched over
// the whole box when larger in either direction, else centred at its size.
TRect frPicturePreviewRect(int W, int H, int BoxW, int BoxH);

class TfrGEditorForm : public TfrObjEditorForm {
    K_CLASS(TfrGEditorForm, TfrObjEditorForm)
public:
    explicit TfrGEditorForm(TComponent* AOwner = nullptr);
    ~TfrGEditorForm() override;
    Integer ShowEditor(TfrView* View) override;
    void LoadPicture();
    void ClearPicture();
    void PastePicture();

    TPanel* Panel1 = nullptr;
    TPaintBox* PB1 = nullptr;
    TButton* LoadBtn = nullptr;
    TButton* ClearBtn = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TPicture* Picture = nullptr; // the working copy

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    // The working copy, or the placeholder with the reason when it cannot
    // be drawn (for its size: as the rest of the program says it).
    void PaintPreview();
    // A message box when the working copy is larger than any picture may be
    // drawn, naming the object and the picture's size.
    void TellIfTooLarge();
    AnsiString FViewName; // the picture object's name, once ShowEditor has one
};

// The designer's picture editor entry.
void frRegisterPictureEditor();
