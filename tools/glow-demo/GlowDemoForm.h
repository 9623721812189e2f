// Glow buttons in each of their states side by side: normal, hot, pressed,
// checked, disabled, a split drop-down button, a picture button and a
// captioned one. Shared by the demonstration program and its display test.
#pragma once

#include "controls/AdvGlowButton.h"
#include "controls/GDIPicture.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

class TGlowDemoForm : public TForm {
public:
    explicit TGlowDemoForm(TComponent* AOwner) : TForm(AOwner) {
        SetCaption("Keldro glow buttons");
        SetBounds(100, 100, 560, 170);
        SetColor(clBtnFace);
        Normal = Add("Normal", 10, 10);
        Hot = Add("Hot", 120, 10);
        Pressed = Add("Pressed", 230, 10);
        Checked = Add("Checked", 340, 10);
        Checked->SetGroupIndex(1);
        Checked->SetDown(true);
        Disabled = Add("Disabled", 450, 10);
        Disabled->SetEnabled(false);
        Split = Add("Split", 10, 70);
        Split->SetDropDownButton(true);
        Picture = Add("", 120, 70);
        Picture->GetPicture()->LoadFromResourceName(HInstance, "PGRAONEXT");
        TwoLines = Add("Backup\\nRestore", 230, 70);
        Styled = Add("Style 0", 340, 70);
        Styled->SetComponentStyle(0);
    }
    // Shows the hot and pressed looks without a pointer.
    void ShowStates() {
        Hot->Perform(CM_MOUSEENTER, 0, 0);
        Pressed->Perform(WM_KEYDOWN, 0x20, 0);
    }
    TAdvGlowButton *Normal, *Hot, *Pressed, *Checked, *Disabled, *Split, *Picture, *TwoLines, *Styled;

private:
    TAdvGlowButton* Add(const char* Caption, int X, int Y) {
        auto* B = new TAdvGlowButton(this);
        B->SetParent(this);
        B->SetBounds(X, Y, 100, 41);
        B->SetCaption(Caption);
        return B;
    }
};
