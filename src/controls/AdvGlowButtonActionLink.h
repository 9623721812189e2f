// The glow button's link to an action: Checked follows Down and GroupIndex
// the button's group while the two agree, and the help values follow while
// all three agree. The link notes in the button whether Checked and
// GroupIndex are linked, so that a release leaves Down to the action.
#pragma once

#include "platform/vcl/Controls.h"

class TAdvCustomGlowButton;

class TAdvGlowButtonActionLink : public TControlActionLink {
    K_CLASS(TAdvGlowButtonActionLink, TControlActionLink)
public:
    explicit TAdvGlowButtonActionLink(TObject* AClient) : TControlActionLink(AClient) {}
    void AssignClient(TObject* AClient) override;
    bool IsCheckedLinked() override;
    bool IsGroupIndexLinked() override;
    bool IsImageIndexLinked() override;
    bool IsHelpLinked() override;
    void SetImageIndex(Integer Value) override;
    void SetChecked(bool Value) override;
    void SetGroupIndex(Integer Value) override;
    void SetHelpContext(Integer Value) override;
    void SetHelpKeyword(const AnsiString& Value) override;
    void SetHelpType(THelpType Value) override;

private:
    TAdvCustomGlowButton* FButton = nullptr;
    Integer FImageIndex = -1;
};
