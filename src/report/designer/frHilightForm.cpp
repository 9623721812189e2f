/*
 * Edits one highlight in a modal dialog and hands it back only after OK. frShowHilightForm copies
 * the caller's highlight into the controls with Show, runs the dialog and rebuilds the value with
 * Result. The colours have no control that holds them: they live in FFontColor, FColor and
 * FOtherColor, and the two buttons merely picture them as glyphs. Each change of background
 * therefore has to pass through UpdateBack, which derives FColor from the radio buttons and
 * repaints the button.
 */
#include "report/designer/frHilightForm.h"

#include "report/designer/frAttrEditorForm.h"
#include "report/designer/frColorSelector.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerFormat.h"
#include "report/designer/frExprForm.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frFormLayout.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// Show tests these bits and Result puts them together again, so bold with underline is 2 | 4 = 6.
// A bit outside these three does not survive a trip through the dialog.
constexpr Word StyleBold = 2, StyleItalic = 1, StyleUnderline = 4;

// Color is both the dialog's starting colour and its result. On cancel it stays as it was, so
// callers can simply return.
bool PickColor(std::uint32_t& Color) {
    TColorDialog Dialog(nullptr);
    Dialog.SetColor(TColor(Color));
    if (!Dialog.Execute()) return false;
    Color = std::uint32_t(Dialog.GetColor());
    return true;
}

} // namespace

std::unique_ptr<TBitmap> frColorButtonGlyph(std::uint32_t Color) {
    auto Bmp = std::make_unique<TBitmap>();
    Bmp->SetWidth(32);
    Bmp->SetHeight(16);
    TCanvas* C = Bmp->GetCanvas();
    C->GetBrush()->SetColor(clOlive); // the glyph's transparent colour
    C->FillRect(Rect(0, 0, 32, 16));
    // The bitmap holds two 16 x 16 pictures side by side, matching SetNumGlyphs(2) on the buttons.
    // The second one, at X = 16, repeats the first with a gray frame and bar.
    for (int Half = 0; Half < 2; ++Half) {
        const int X = 16 * Half;
        // The palette: a frame with a colour bar below it.
        C->GetPen()->SetColor(Half ? clGray : clBlack);
        C->GetBrush()->SetColor(clWhite);
        C->Rectangle(X + 3, 1, X + 13, 10);
        const TColor Bar = Color == frTransparentColor ? clBtnFace : TColor(Color);
        C->GetBrush()->SetColor(Half ? clGray : Bar);
        C->FillRect(Rect(X + 1, 12, X + 15, 15));
        // The outline covers rows 12 to 14, because Rectangle leaves out its bottom edge, and the
        // face coloured line then overwrites row 13. What remains is two shadow lines with a gap
        // between them. The brush goes back to solid because the next half fills with it.
        if (Color == frTransparentColor) {
            C->GetPen()->SetColor(clBtnShadow);
            C->GetBrush()->SetStyle(bsClear);
            C->Rectangle(X + 1, 12, X + 15, 15);
            C->GetBrush()->SetStyle(bsSolid);
            C->GetPen()->SetColor(clBtnFace);
            C->MoveTo(X + 1, 13);
            C->LineTo(X + 15, 13);
        }
    }
    return Bmp;
}

TfrHilightForm::TfrHilightForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frHilightForm");
    frSetUpDialog(this, 298, 236, "Conditional highlightning");
    GroupBox1 = PlaceOnForm<TGroupBox>(this, {"GroupBox1", 8, 8, 282, 50});
    GroupBox1->SetCaption("&Condition");
    Edit1 = PlaceInside<TfrComboEdit>(GroupBox1, this, {"Edit1", 8, 20, 266, 21});
    Edit1->SetButtonHint("Insert expression");
    frSetPickerGlyph(Edit1);
    // The builder works on a copy of the text, so the edit box changes only when it reports
    // success.
    Edit1->SetOnButtonClick([this](TObject*) {
        AnsiString Text = Edit1->GetComboText();
        if (frShowExpressionBuilder(this, Text)) Edit1->SetComboText(Text);
    });
    GroupBox2 = PlaceOnForm<TGroupBox>(this, {"GroupBox2", 8, 62, 136, 132});
    GroupBox2->SetCaption("Font");
    SB1 = PlaceInside<TfrSpeedButton>(GroupBox2, this, {"SB1", 12, 20, 112, 25});
    SB1->SetCaption("C&olor...");
    SB1->SetNumGlyphs(2);
    SB1->OnClick = [this](TObject*) { ChooseFontColor(); };
    CB1 = PlaceInside<TCheckBox>(GroupBox2, this, {"CB1", 12, 54, 112, 17});
    CB1->SetCaption("&Bold");
    CB2 = PlaceInside<TCheckBox>(GroupBox2, this, {"CB2", 12, 78, 112, 17});
    CB2->SetCaption("&Italic");
    CB3 = PlaceInside<TCheckBox>(GroupBox2, this, {"CB3", 12, 102, 112, 17});
    CB3->SetCaption("&Underline");
    GroupBox3 = PlaceOnForm<TGroupBox>(this, {"GroupBox3", 154, 62, 136, 132});
    GroupBox3->SetCaption("Background");
    RB1 = PlaceInside<TRadioButton>(GroupBox3, this, {"RB1", 12, 22, 112, 17});
    RB1->SetCaption("&Transparent");
    RB2 = PlaceInside<TRadioButton>(GroupBox3, this, {"RB2", 12, 46, 112, 17});
    RB2->SetCaption("Ot&her");
    RB1->OnClick = [this](TObject*) { UpdateBack(); };
    RB2->OnClick = [this](TObject*) { UpdateBack(); };
    SB2 = PlaceInside<TfrSpeedButton>(GroupBox3, this, {"SB2", 12, 76, 112, 25});
    SB2->SetCaption("Co&lor...");
    SB2->SetNumGlyphs(2);
    SB2->OnClick = [this](TObject*) { ChooseBackColor(); };
    OkBtn = frPlaceOkButton(this, {"OkBtn", 134, 203, 75, 25});
    CancelBtn = frPlaceCancelButton(this, {"CancelBtn", 215, 203, 75, 25});
}

void TfrHilightForm::Show(const TfrHighlight& H) {
    Edit1->SetComboText(H.Condition);
    FFontColor = H.FontColor;
    FColor = H.Color;
    // FOtherColor remembers the last real colour while FColor may be transparent. Switching to
    // "Transparent" and back thus restores the colour; a highlight that arrives transparent leaves
    // FOtherColor unchanged, white in a new form.
    if (H.Color != frTransparentColor) FOtherColor = H.Color;
    SB1->SetGlyph(frColorButtonGlyph(FFontColor).get());
    CB1->SetChecked(H.FontStyle & StyleBold);
    CB2->SetChecked(H.FontStyle & StyleItalic);
    CB3->SetChecked(H.FontStyle & StyleUnderline);
    if (H.Color == frTransparentColor)
        RB1->SetChecked(true);
    else
        RB2->SetChecked(true);
    // Called directly so that the button and FColor are right without relying on SetChecked to
    // raise a click.
    UpdateBack();
}

void TfrHilightForm::UpdateBack() {
    const bool Other = RB2->GetChecked();
    SB2->SetEnabled(Other);
    FColor = Other ? FOtherColor : frTransparentColor;
    SB2->SetGlyph(frColorButtonGlyph(FColor).get());
}

void TfrHilightForm::ChooseFontColor() {
    if (!PickColor(FFontColor)) return;
    SB1->SetGlyph(frColorButtonGlyph(FFontColor).get());
}

void TfrHilightForm::ChooseBackColor() {
    // The pick goes to FOtherColor and not to FColor, since UpdateBack overwrites FColor from it.
    if (!RB2->GetChecked() || !PickColor(FOtherColor)) return;
    UpdateBack();
}

TfrHighlight TfrHilightForm::Result() const {
    TfrHighlight H;
    H.Condition = Edit1->GetComboText();
    H.FontColor = FFontColor;
    H.Color = FColor;
    H.FontStyle = Word((CB1->GetChecked() ? StyleBold : 0) | (CB2->GetChecked() ? StyleItalic : 0) |
                       (CB3->GetChecked() ? StyleUnderline : 0));
    return H;
}

bool frShowHilightForm(TComponent* Owner, TfrHighlight& H) {
    auto* Form = new TfrHilightForm(Owner);
    // Frees the form on each way out, and only after Result has been copied into H.
    ScopeGuard Free([Form] { Form->Free(); });
    Form->Show(H);
    if (ShowDialogForm(Form) != mrOk) return false;
    H = Form->Result();
    return true;
}
