/*
 * Carries changes of an action over to the glow button it is assigned to. The setters for the
 * checked state, the group and the help values ask the matching test first, and that test compares
 * the action's present value with the button's, so a value the button has changed by itself is not
 * overwritten. Two of the tests also store their answer in the button.
 */
#include "controls/AdvGlowButtonActionLink.h"

#include "controls/AdvGlowButton.h"
#include "platform/vcl/ActnList.h"

namespace {

// Gives null for no action and for one that is not a TCustomAction; the tests then answer false.
TCustomAction* ActionOf(TBasicAction* A) {
    return dynamic_cast<TCustomAction*>(A);
}

} // namespace

void TAdvGlowButtonActionLink::AssignClient(TObject* AClient) {
    TControlActionLink::AssignClient(AClient);
    FButton = dynamic_cast<TAdvCustomGlowButton*>(AClient);
}

bool TAdvGlowButtonActionLink::IsCheckedLinked() {
    TCustomAction* A = ActionOf(GetAction());
    bool Linked =
        TControlActionLink::IsCheckedLinked() && FButton && A && A->GetChecked() == FButton->GetDown();
    // SetLinkFlags writes both flags, so the other one is passed back as it stands.
    if (FButton) FButton->SetLinkFlags(Linked, FButton->GetGroupIndexLinked());
    return Linked;
}

bool TAdvGlowButtonActionLink::IsGroupIndexLinked() {
    TCustomAction* A = ActionOf(GetAction());
    bool Linked = FButton && A && A->GetGroupIndex() == FButton->GetGroupIndex();
    if (FButton) FButton->SetLinkFlags(FButton->GetCheckedLinked(), Linked);
    return Linked;
}

bool TAdvGlowButtonActionLink::IsImageIndexLinked() {
    TCustomAction* A = ActionOf(GetAction());
    return TControlActionLink::IsImageIndexLinked() && A && A->GetImageIndex() == FImageIndex;
}

bool TAdvGlowButtonActionLink::IsHelpLinked() {
    TCustomAction* A = ActionOf(GetAction());
    return FButton && A && A->GetHelpContext() == FButton->GetHelpContext() &&
           A->GetHelpKeyword() == FButton->GetHelpKeyword() && A->GetHelpType() == FButton->GetHelpType();
}

void TAdvGlowButtonActionLink::SetImageIndex(Integer Value) {
    if (!IsGroupIndexLinked()) return;
    FImageIndex = Value;
    if (FButton) FButton->Invalidate();
}

void TAdvGlowButtonActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked() && FButton) FButton->SetDown(Value);
}

void TAdvGlowButtonActionLink::SetGroupIndex(Integer Value) {
    if (IsGroupIndexLinked() && FButton) FButton->SetGroupIndex(Value);
}

void TAdvGlowButtonActionLink::SetHelpContext(Integer Value) {
    if (IsHelpLinked() && FButton) FButton->SetHelpContext(Value);
}

void TAdvGlowButtonActionLink::SetHelpKeyword(const AnsiString& Value) {
    if (IsHelpLinked() && FButton) FButton->SetHelpKeyword(Value);
}

void TAdvGlowButtonActionLink::SetHelpType(THelpType Value) {
    if (IsHelpLinked() && FButton) FButton->SetHelpType(Value);
}
