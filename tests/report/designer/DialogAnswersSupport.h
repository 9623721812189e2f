// Dialogs answered as a user would work them: a form dialog by the handler
// registered for its caption (unanswered without one), message boxes with
// OK and colour dialogs with ColorAnswer (cancelled while it is below 0),
// each recorded.
#pragma once

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WindowDefs.h"

#include <functional>
#include <map>
#include <vector>

struct TDialogAnswers {
    using Handler = std::function<Integer(TCustomForm*)>;
    void Install() {
        Previous = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            switch (R.Kind) {
            case dkMessageBox:
                Messages.push_back(R.Text);
                A.Result = IDOK;
                return true;
            case dkColor:
                Shown.push_back("colour");
                if (ColorAnswer >= 0) {
                    A.Result = IDOK;
                    A.Color = ColorAnswer;
                }
                return true;
            case dkForm: {
                Shown.push_back(R.Title);
                auto It = Handlers.find(R.Title);
                if (It == Handlers.end()) return false;
                A.Result = It->second(R.Form);
                return true;
            }
            default:
                return false;
            }
        });
    }
    void Uninstall() { SetDialogResponder(Previous); }

    std::map<AnsiString, Handler> Handlers;
    std::vector<AnsiString> Shown, Messages;
    Integer ColorAnswer = -1;
    TDialogResponder Previous;
};

// The user's part in a modal dialog of class T, played from a window timer
// of Owner once the dialog is the active form (a modal run keeps the timers
// going); the dialog is cancelled when the script leaves it open.
template <class T> void PlayInDialog(TComponent* Owner, std::function<void(T*)> Script) {
    auto* Timer = new TTimer(Owner);
    Timer->SetInterval(10);
    Timer->SetOnTimer([Timer, Script](TObject*) {
        auto* Form = dynamic_cast<T*>(Screen->GetActiveForm());
        if (!Form) return;
        Timer->SetEnabled(false);
        ScopeGuard Close([Form] {
            if (Form->GetModalResult() == mrNone) Form->SetModalResult(mrCancel);
        });
        Script(Form);
    });
    Timer->SetEnabled(true);
}
