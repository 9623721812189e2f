/*
 * Builds a panel of colour buttons and turns a click on it into one chosen colour. Grid and
 * transparent clicks go straight to Choose, while "Other..." first asks the colour dialog and then
 * joins the same path, so hiding, storing and notifying keep one order. SetColor is the only place
 * that changes the stored colour and the pressed button, and it notifies nobody. The registered
 * factory puts a hidden selector on the designer window and passes each choice on to
 * frColorChosen.
 */
#include "report/designer/frColorSelector.h"

#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerFormat.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Conversions.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"

#include <memory>

namespace {

constexpr int Cell = 22, Margin = 4, WideW = 88, WideH = 18;
constexpr Integer SelectorGroup = 1;

TfrSpeedButton* MakeButton(TColorSelector* Panel, const char* Name, int X, int Y, int W, int H) {
    auto* B = new TfrSpeedButton(Panel);
    B->SetName(Name);
    B->SetParent(Panel);
    B->SetBounds(X, Y, W, H);
    B->SetFlat(true);
    B->SetGrayedInactive(false);
    B->SetGroupIndex(SelectorGroup);
    // The whole group may be up, which SetColor needs for a colour that has no button.
    B->SetAllowAllUp(true);
    return B;
}

// A Size x Size square of Color outlined in the button shadow, on a glyph
// of GlyphW x GlyphH whose bottom-left pixel (the transparent colour) is
// the button face.
std::unique_ptr<TBitmap> SquareGlyph(int GlyphW, int GlyphH, int Size, std::uint32_t Color) {
    auto Bmp = std::make_unique<TBitmap>();
    Bmp->SetWidth(GlyphW);
    Bmp->SetHeight(GlyphH);
    TCanvas* C = Bmp->GetCanvas();
    C->GetBrush()->SetColor(clBtnFace);
    C->FillRect(Rect(0, 0, GlyphW, GlyphH));
    C->GetPen()->SetColor(clBtnShadow);
    C->GetBrush()->SetColor(TColor(Color));
    C->Rectangle(0, 0, Size, Size);
    // The bottom-left pixel is the glyph's transparent colour: the face, so
    // that neither the outline nor the colour vanish.
    C->SetPixel(0, GlyphH - 1, clBtnFace);
    return Bmp;
}

} // namespace

TColorSelector::TColorSelector(TComponent* AOwner) : TPanel(AOwner) {
    SetName("ColorSelector");
    SetCaption("");
    SetBevelInner(bvNone);
    SetBevelOuter(bvRaised);
    SetBounds(0, 0, 96, 132);
    for (Integer I = 0; I < frGridColorCount; ++I) {
        const std::uint32_t Color = frColorValue(I);
        // Column is I % 4 and row is I / 4: I = 6 gives column 2, row 1, so the button sits at (4
        // + 44, 4 + 22) = (48, 26).
        auto* B = MakeButton(this, "", Margin + Cell * (I % 4), Margin + Cell * (I / 4), Cell, Cell);
        B->SetName("ColorBtn" + IntToStr(I + 1));
        B->SetHint(frColorName(I));
        B->SetGlyph(SquareGlyph(16, 16, 16, Color).get());
        // Color is captured by value because the click comes long after this loop pass has ended.
        B->OnClick = [this, Color](TObject*) { Choose(Color); };
        ColorButtons[size_t(I)] = B;
    }
    TransparentBtn = MakeButton(this, "TransparentBtn", Margin, 92, WideW, WideH);
    TransparentBtn->SetCaption("Transparent");
    TransparentBtn->OnClick = [this](TObject*) { Choose(frTransparentColor); };
    OtherBtn = MakeButton(this, "OtherBtn", Margin, 110, WideW, WideH);
    OtherBtn->SetCaption("Other...");
    OtherBtn->OnClick = [this](TObject*) { ChooseOther(); };
}

void TColorSelector::SetColor(std::uint32_t Color) {
    FColor = Color;
    TfrSpeedButton* Pressed = Color == frTransparentColor ? TransparentBtn : nullptr;
    for (Integer I = 0; I < frGridColorCount && !Pressed; ++I)
        if (frColorValue(I) == Color) Pressed = ColorButtons[size_t(I)];
    if (Pressed) {
        // Only the match is pressed; releasing the button that was down before is left to the
        // shared group.
        Pressed->SetDown(true);
        TBitmap Empty;
        OtherBtn->SetGlyph(&Empty);
        return;
    }
    for (TfrSpeedButton* B : ColorButtons) B->SetDown(false);
    TransparentBtn->SetDown(false);
    OtherBtn->SetDown(false);
    // The glyph is one row taller than its 12 x 12 square, so the transparent pixel at (0, 12)
    // lies below the outline instead of on its corner.
    OtherBtn->SetGlyph(SquareGlyph(12, 13, 12, Color).get());
}

void TColorSelector::Choose(std::uint32_t Color) {
    Hide();
    SetColor(Color);
    // The handler runs last, so GetColor already returns the new colour inside it.
    if (OnColorSelected) OnColorSelected(this);
}

void TColorSelector::ChooseOther() {
    Hide();
    TColorDialog Dialog(nullptr);
    Dialog.SetColor(TColor(FColor));
    if (!Dialog.Execute()) {
        SetColor(FColor); // the "Other..." button does not stay down
        return;
    }
    Choose(std::uint32_t(Dialog.GetColor()));
}

namespace {

TWinControl* CreateColorPicker(TfrDesignerForm* Designer) {
    if (!Designer) return nullptr;
    auto* Picker = new TColorSelector(Designer);
    Picker->SetParent(Designer);
    Picker->Hide();
    // The handler is stored in the picker it captures, and the picker is owned by the designer, so
    // neither pointer outlives its object here.
    Picker->OnColorSelected = [Designer, Picker](TObject*) { frColorChosen(Designer, Integer(Picker->GetColor())); };
    return Picker;
}

} // namespace

void frRegisterColorSelector() {
    frDesignerEntries.CreateColorPicker = &CreateColorPicker;
}
