// TColorSelector: the colour grid that drops down from the designer's
// colour buttons. A panel of 96 x 132: sixteen flat 22 x 22 buttons in four
// rows of four at (4 + 22 x column, 4 + 22 x row), each showing one of the
// library's first sixteen colours (white .. aqua) in a 16 x 16 square
// outlined in the button shadow; "Transparent" at (4, 92) and "Other..." at
// (4, 110), both 88 x 18. The eighteen buttons are one group: the button of
// the colour shown stays down.
#pragma once

#include "report/designer/Forward.h"

#include "platform/vcl/ExtCtrls.h"

#include <array>
#include <cstdint>

class TfrSpeedButton;

constexpr Integer frGridColorCount = 16;
constexpr std::uint32_t frTransparentColor = 0x1FFFFFFF;

class TColorSelector : public TPanel {
    K_CLASS(TColorSelector, TPanel)
public:
    explicit TColorSelector(TComponent* AOwner = nullptr);

    std::uint32_t GetColor() const { return FColor; }
    // Presses the button of Color (one of the sixteen, or transparent) and
    // clears the glyph of "Other..."; any other colour presses none and
    // shows itself on "Other...".
    void SetColor(std::uint32_t Color);
    // A click's work: hides the panel, takes the colour, tells OnColorSelected.
    void Choose(std::uint32_t Color);
    // "Other...": the platform's colour dialog on the current colour;
    // Cancel there chooses nothing.
    void ChooseOther();

    std::array<TfrSpeedButton*, frGridColorCount> ColorButtons{};
    TfrSpeedButton* TransparentBtn = nullptr;
    TfrSpeedButton* OtherBtn = nullptr;
    TNotifyEvent OnColorSelected;

private:
    std::uint32_t FColor = 0;
};

// The designer's colour grid entry: a hidden selector on the designer window.
void frRegisterColorSelector();
