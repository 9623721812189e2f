// TfrHilightForm ("Conditional highlightning"): a text object's highlight,
// the condition under which it applies, its font colour and style bits
// (2 bold, 1 italic, 4 underline) and its background (0x1FFFFFFF:
// transparent).
//
// Layout (client 298 x 236): group "&Condition" 8, 8, 282 x 50 with Edit1;
// group "Font" 8, 62, 136 x 132 with "C&olor..." and the three style boxes;
// group "Background" 154, 62, 136 x 132 with "&Transparent", "Ot&her" and
// "Co&lor..."; OK and Cancel at y 203.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/Forms.h"

#include <cstdint>
#include <memory>

class TBitmap;
class TButton;
class TCheckBox;
class TGroupBox;
class TRadioButton;
class TfrComboEdit;
class TfrSpeedButton;

struct TfrHighlight {
    AnsiString Condition;
    std::uint32_t FontColor = 0;
    std::uint32_t Color = 0x1FFFFFFF;
    Word FontStyle = 0;
};

// The 32 x 16 glyph of a colour button: the colour bar of the designer's
// colour buttons (x 1..14, y 12..14) in Color; transparent leaves a face
// coloured line at y 13.
std::unique_ptr<TBitmap> frColorButtonGlyph(std::uint32_t Color);

class TfrHilightForm : public TForm {
    K_CLASS(TfrHilightForm, TForm)
public:
    explicit TfrHilightForm(TComponent* AOwner = nullptr);
    void Show(const TfrHighlight& H);
    // The style bits from the boxes, strike-out cleared.
    TfrHighlight Result() const;
    void ChooseFontColor();
    void ChooseBackColor();

    TGroupBox* GroupBox1 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TfrComboEdit* Edit1 = nullptr;
    TfrSpeedButton* SB1 = nullptr; // font colour
    TfrSpeedButton* SB2 = nullptr; // background colour
    TCheckBox* CB1 = nullptr;      // bold
    TCheckBox* CB2 = nullptr;      // italic
    TCheckBox* CB3 = nullptr;      // underline
    TRadioButton* RB1 = nullptr;   // transparent
    TRadioButton* RB2 = nullptr;   // other
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    void UpdateBack();
    std::uint32_t FFontColor = 0, FColor = 0x1FFFFFFF, FOtherColor = 0xFFFFFF;
};

// Shows the dialog on H; true with H edited after OK.
bool frShowHilightForm(TComponent* Owner, TfrHighlight& H);
