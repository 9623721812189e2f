// Feeds arbitrary text as a band script to the report's own interpreter: the
// names, calls and assignments go to a report (the library value list keeps
// what the script assigns, so texts can grow from step to step), and the
// script is stopped as a user would stop it, by a Cancel that waits in the
// message queue until the script's stop hook (the report's) looks. Compiling
// never fails the input; running ends, or raises an Exception, without
// running out of memory or time.
#include "report/engine/Interpretator.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frReport.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr UINT CancelMessage = WM_USER + 40;

// Stands for the progress window's Cancel: the message it handles sets the
// report's stop flag.
class TCancelWindow : public TForm {
public:
    explicit TCancelWindow(TfrReport* AReport) : TForm(nullptr), Report(AReport) {}
    void WndProc(TMessage& Message) override {
        if (Message.Msg == CancelMessage) {
            Report->StopRequested = true;
            return;
        }
        TForm::WndProc(Message);
    }
    TfrReport* Report;
};

struct TWorld {
    TWorld() {
        InitApplication();
        Globals = std::make_unique<TfrGlobals>();
        Report = std::make_unique<TfrReport>();
        Report->SetName("Report1");
        Report->Activate();
        Cancel = std::make_unique<TCancelWindow>(Report.get());
        // INPUT and MESSAGEBOX are cancelled, as a user might.
        SetDialogResponder([](const TDialogRequest&, TDialogAnswer& Answer) {
            Answer.Result = IDCANCEL;
            return true;
        });
    }
    std::unique_ptr<TfrGlobals> Globals;
    std::unique_ptr<TfrReport> Report;
    std::unique_ptr<TCancelWindow> Cancel;
};

// Never destroyed: its windows would outlive the window layer's tables at
// exit; it stays reachable instead.
TWorld& World() {
    static TWorld* W = new TWorld;
    return *W;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, size_t Size) {
    TWorld& W = World();
    TInterpretator* I = frInterpreter();
    if (!I) std::abort();
    W.Report->Activate();
    W.Report->StopRequested = false;
    frLibraryValues()->Clear();
    TStringList Script, Errors;
    Script.SetText(AnsiString(reinterpret_cast<const char*>(Data), Size));
    I->PrepareScript(&Script, &Script, &Errors);
    if (Errors.GetCount() > 1) std::abort();
    PostMessageA(W.Cancel->GetHandle(), CancelMessage, 0, 0);
    try {
        I->DoScript(&Script);
    } catch (const Exception&) {
    }
    // A script that ended before it looked leaves the Cancel waiting.
    Application->ProcessMessages();
    frLibraryValues()->Clear();
    return 0;
}
