// TfrCrossForm: "Cross-tab editor", the cross-tab object's definition put
// together from a data set's fields by dragging them into the row, column
// and cell lists, with subtotals and cell functions, and a sketch of the
// table below. TDictionaryForm: "Dictionary editor", the object's display
// names as "name=shown" lines. Both are made for one edit and freed after.
//
// Layout (client 560 x 400): the data group (data sets over fields) at the
// left, the view group (swap button, columns across the top, rows down the
// left, cells, subtotals and function below) beside it, OK and Cancel at
// the right, the sketch docked at the bottom (client height - 244).
#pragma once

#include "report/objects/Forward.h"

#include "platform/vcl/Forms.h"

#include <array>

class TButton;
class TCanvas;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TListBox;
class TMemo;
class TPaintBox;
class TPanel;
class TStrings;
class TfrCrossView;
class TfrDataDictionary;
class TfrSpeedButton;

// A cell field's function by its suffix: 0 none, 1 sum ("+" or "+sum"),
// 2 min, 3 max, 4 avg, 5 count; and the suffix of a function.
Integer frCrossFunctionIndex(const AnsiString& Item);
AnsiString frCrossFunctionSuffix(Integer Index);

class TfrCrossForm : public TForm {
    K_CLASS(TfrCrossForm, TForm)
public:
    explicit TfrCrossForm(TComponent* AOwner, TfrDataDictionary* Dictionary);

    // Fills the lists from View's four memo lines.
    void Fill(TfrCrossView* View);
    void ChooseDataSet();
    // An item of a list chosen: the subtotal and function boxes follow.
    void ChooseItem(TListBox* List);
    void ToggleSubtotal();
    void ChooseFunction();
    // A drop of Source's item SourceIndex on Target at TargetIndex (-1: no
    // item there); false when refused.
    bool Drop(TListBox* Source, Integer SourceIndex, TListBox* Target, Integer TargetIndex);
    // Rows and columns change places.
    void Swap();
    // The four memo lines as the lists stand.
    void Apply(TfrCrossView* View);
    void PaintSketch(TCanvas* Canvas);

    TGroupBox* GroupBox1 = nullptr; // "Cross-tab dataset"
    TGroupBox* GroupBox2 = nullptr; // "Cross-tab view"
    TListBox* DatasetsLB = nullptr;
    TListBox* FieldsLB = nullptr;
    TListBox* ListBox2 = nullptr; // rows
    TListBox* ListBox3 = nullptr; // columns
    TListBox* ListBox4 = nullptr; // cells
    TCheckBox* CheckBox1 = nullptr;
    TLabel* FunctionLabel = nullptr;
    TComboBox* ComboBox2 = nullptr;
    TfrSpeedButton* SpeedButton1 = nullptr;
    TPanel* SketchPanel = nullptr;
    TPaintBox* Sketch = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    void DrawItem(TListBox* List, Integer Index, const TRect& Rect);
    void HookList(TListBox* List);
    TfrDataDictionary* FDictionary;
    bool FFilling = false;
};

class TDictionaryForm : public TForm {
    K_CLASS(TDictionaryForm, TForm)
public:
    explicit TDictionaryForm(TComponent* AOwner = nullptr);
    TMemo* Memo1 = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
};

// Puts the two dialogs behind the object's editor and its "Dictionary"
// property; and takes them away.
void frRegisterCrossForms();
void frUnregisterCrossForms();
