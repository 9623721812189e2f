// The small borderless pop-up that shows a keyboard shortcut letter next to a
// control: a vertical gradient from Color to ColorTo, the caption centred on
// one line, a grey rounded outline. It is never narrower than the letter "O"
// plus 8 pixels.
#pragma once

#include "platform/vcl/Controls.h"

class TShortCutHintWindow : public THintWindow {
    K_CLASS(TShortCutHintWindow, THintWindow)
public:
    explicit TShortCutHintWindow(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);

    TColor GetColor() const { return FColor; }
    void SetColor(TColor Value);
    TColor GetColorTo() const { return FColorTo; }
    void SetColorTo(TColor Value);

protected:
    void CreateParams(TCreateParams& Params) override;
    void Paint() override;
    void Resize() override;
    void WMEraseBkgnd(TMessage& M) override;

private:
    TColor FColor = clWhite;
    TColor FColorTo = clWhite;
};
