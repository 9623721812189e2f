// The controls a report tool bar holds: buttons, separators and panels.
// Each lines up along its bar: placed on a panel (a bar is one) it aligns
// alTop when that panel sits in an alLeft or alRight parent, else alLeft.
#pragma once

#include "report/engine/frSpeedButton.h"

#include "platform/vcl/ExtCtrls.h"

class TfrTBButton : public TfrSpeedButton {
    K_CLASS(TfrTBButton, TfrSpeedButton)
public:
    explicit TfrTBButton(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    void SetParent(TWinControl* AParent) override;
};

class TfrTBSeparator : public TGraphicControl {
    K_CLASS(TfrTBSeparator, TGraphicControl)
public:
    explicit TfrTBSeparator(TComponent* AOwner = nullptr);
    static void Published(TPublisher& P);
    void SetParent(TWinControl* AParent) override;
    bool GetDrawBevel() const { return FDrawBevel; }
    void SetDrawBevel(bool Value);

protected:
    void Paint() override;

private:
    bool FDrawBevel = true;
};

class TfrTBPanel : public TPanel {
    K_CLASS(TfrTBPanel, TPanel)
public:
    explicit TfrTBPanel(TComponent* AOwner = nullptr);
    void SetParent(TWinControl* AParent) override;

protected:
    void Paint() override;
};

// The alignment a bar's control takes on Parent: alTop in a bar of a side
// dock, else alLeft; alNone off panels.
TAlign frBarControlAlign(TWinControl* Parent);
