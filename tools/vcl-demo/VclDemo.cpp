// Opens the demo form: an edit, a button, a check box, a list box and a
// string grid. Options: see common/DemoOptions.h.
#include "common/DemoOptions.h"
#include "DemoForm.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int Argc, char** Argv) {
    TDemoOptions Options;
    if (const int Status = ParseDemoOptions(Argc, Argv, Options); Status >= 0) return Status;
    const char* Snapshot = Options.Snapshot;
    const int Seconds = Options.Seconds;
    ChooseWinBackend();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("backend: %s\n", IsX11Backend() ? "X11" : "headless");
    InitApplication();
    int Status = 0;
    {
        Application->Initialize();
        Application->SetTitle("Keldro controls");
        TDemoForm* Form = nullptr;
        Application->CreateForm(Form);
        // Without a display nobody could close the form: show it, paint it
        // and end.
        if (Seconds <= 0 && !Snapshot && !IsX11Backend()) {
            std::printf("no display: the form was shown and closed\n");
            Application->ProcessMessages();
            Form->Close();
            Application->ProcessMessages();
        } else if (Seconds > 0) {
            auto* Quit = new TTimer(Application);
            Quit->SetInterval(static_cast<Cardinal>(Seconds) * 1000);
            Quit->SetOnTimer([](TObject*) { Application->Terminate(); });
        }
        if (Snapshot) {
            // Once the form has been shown and painted for a moment.
            auto* Shot = new TTimer(Application);
            Shot->SetInterval(500);
            Shot->SetOnTimer([Form, Snapshot, Shot, &Status](TObject*) {
                Shot->SetEnabled(false);
                bool Ok = SaveWindowPng(Form->GetHandle(), Snapshot);
                std::printf("snapshot %s: %s\n", Snapshot, Ok ? "written" : "failed");
                if (!Ok) Status = 1;
                Application->Terminate();
            });
        }
        if (Seconds > 0 || Snapshot || IsX11Backend()) Application->Run();
    }
    DoneApplication();
    return Status;
}
