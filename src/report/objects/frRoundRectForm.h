// TfrRoundRectForm: the rounded rectangle's editor: its text, and either the
// shadow (width, colour, rounded corners and their size) or the gradient
// (begin and end colours, style), with a sample redrawn on every change.
//
// The form holds two colours: the first is the shadow's (the gradient's end
// colour), the second the fill (the gradient's begin colour).
//
// Layout (client 412 x 263): the text 280 x 112 at 8, 8 with the expression
// and field buttons beside it; the gradient box under it; the shadow and
// gradient panels at the same place under the box; the sample at the right;
// OK and Cancel at the bottom right.
#pragma once

#include "platform/vcl/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TMemo;
class TPaintBox;
class TPanel;
class TfrRoundRectView;

class TfrRoundRectForm : public TForm {
    K_CLASS(TfrRoundRectForm, TForm)
public:
    explicit TfrRoundRectForm(TComponent* AOwner = nullptr);

    // Takes the object's text, colours and settings.
    void Fill(TfrRoundRectView* View);
    // Gives them back (the designer is told a change begins first).
    void Store(TfrRoundRectView* View);
    // The sample as the settings stand, into Rect.
    void DrawSample(TCanvas* Canvas, const TRect& Rect);
    // A swatch's colour chosen: Tag 1 (begin colour) sets the second colour,
    // any other the first.
    void ColorChosen(Integer Tag, TColor Color);

    TMemo* M1 = nullptr;
    TButton* ExprButton = nullptr;
    TButton* FieldButton = nullptr;
    TCheckBox* GradientBox = nullptr;
    TPanel* ShadowPanel = nullptr;
    TEdit* ShadowEdit = nullptr;
    TPanel* ShadowSwatch = nullptr;
    TCheckBox* CurveBox = nullptr;
    TEdit* CurveEdit = nullptr;
    TPanel* GradientPanel = nullptr;
    TPanel* BeginSwatch = nullptr;
    TPanel* EndSwatch = nullptr;
    TComboBox* StyleBox = nullptr;
    TLabel* SampleLabel = nullptr;
    TPaintBox* Sample = nullptr;
    TButton* OkButton = nullptr;
    TButton* CancelButton = nullptr;

    TColor Color1 = clGray;
    TColor Color2 = clWhite;

private:
    void GradientClick();
    void SwatchClick(TPanel* Swatch);
    void InsertExpression();
    void ShowPanels();
    void SettingsChanged();

    TColor FFrameColor = clBlack;
    bool FFramed = true;
};

// Runs the editor on View; the window is freed however it ends.
void frEditRoundRect(TfrRoundRectView* View);
