// The pattern editor's modal run, played by the test: Script runs on the
// editor from a timer of Owner once the editor's modal run has started (a
// modal run keeps the timers going); the editor is closed as by "Exit"
// when the script leaves it open.
#pragma once

#include "core/PatternEditor.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include <functional>

// The editor in its modal run, or none.
inline TfrmPattern* ModalPatternEditor() {
    for (Integer I = 0; Screen != nullptr && I < Screen->GetFormCount(); ++I)
        if (auto* E = dynamic_cast<TfrmPattern*>(Screen->GetForms(I)); E != nullptr &&
                                                                      E->GetFormState().Contains(fsModal))
            return E;
    return nullptr;
}

inline void WhenPatternEditorRuns(TComponent* Owner, std::function<void(TfrmPattern*)> Script) {
    auto* Timer = new TTimer(Owner);
    Timer->SetInterval(10);
    Timer->SetOnTimer([Timer, Script](TObject*) {
        TfrmPattern* Editor = ModalPatternEditor();
        if (Editor == nullptr) return;
        Timer->SetEnabled(false);
        ScopeGuard Close([Editor] {
            if (Editor->GetModalResult() == mrNone) Editor->Close();
        });
        Script(Editor);
    });
    Timer->SetEnabled(true);
}
