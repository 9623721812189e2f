/*
 * Lays out the password dialog from fixed rectangles and runs it for one answer: frAskPassword
 * makes the form, waits for its result and copies the entry out before the form is freed.
 */
#include "report/engine/frPasswForm.h"

#include "report/engine/frFormLayout.h"
#include "report/engine/frLocale.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr Integer CaptionText = 55653, PromptText = 55654,
                  RetypeText = 55655;

// The hidden retype prompt stands where the prompt stands: it only holds
// the text the prompt takes when a password is confirmed.
constexpr int ClientW = 276, ClientH = 93;
constexpr TfrFormLayout Prompt{"L1", 8, 8, 260, 13};
constexpr TfrFormLayout Retype{"L2", 8, 8, 260, 13};
constexpr TfrFormLayout Entry{"E1", 8, 28, 260, 21};
constexpr TfrFormLayout Ok{"B1", 110, 60, 75, 25};
// Ends at 193 + 75 = 268, level with the edit (8 + 260), leaving 8 of the 276 client width as
// margin.
constexpr TfrFormLayout Cancel{"B2", 193, 60, 75, 25};

} // namespace

TfrPasswForm::TfrPasswForm(TComponent* AOwner) : TForm(AOwner) {
    frSetUpDialog(this, ClientW, ClientH, LoadReportString(CaptionText));
    L1 = PlaceOnForm<TLabel>(this, Prompt);
    L1->SetCaption(LoadReportString(PromptText));
    L2 = PlaceOnForm<TLabel>(this, Retype);
    L2->SetCaption(LoadReportString(RetypeText));
    L2->SetVisible(false);
    E1 = PlaceOnForm<TEdit>(this, Entry);
    E1->SetPasswordChar('*');
    E1->SetText("");
    L1->SetFocusControl(E1);
    B1 = frPlaceOkButton(this, Ok);
    B2 = frPlaceCancelButton(this, Cancel);
    SetActiveControl(E1);
}

bool frAskPassword(AnsiString& Password) {
    auto* Form = new TfrPasswForm(nullptr);
    // The form has no owner, so this guard frees it on every way out, exceptions included.
    ScopeGuard Free([Form] { Form->Free(); });
    // Any other result leaves the caller's Password as it was.
    if (ShowDialogForm(Form) != mrOk) return false;
    // An empty entry confirmed with OK still returns true.
    Password = Form->E1->GetText();
    return true;
}
