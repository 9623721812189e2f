// Opens a form of glow buttons in each state. Options: see
// common/DemoOptions.h.
#include "GlowDemoForm.h"
#include "common/DemoOptions.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Backend.h"

#include <cstdio>

// Shows the form, then either handles the pending messages once or runs the message loop until the
// application terminates. Once the options are accepted, the exit status is 0 unless a snapshot
// fails.
int main(int Argc, char** Argv) {
    TDemoOptions Options;
    // A negative status means carry on; zero or more is the exit code.
    if (const int Status = ParseDemoOptions(Argc, Argv, Options); Status >= 0) return Status;
    ChooseWinBackend();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("backend: %s\n", IsX11Backend() ? "X11" : "headless");
    InitApplication();
    int Status = 0;
    {
        Application->Initialize();
        auto* Form = new TGlowDemoForm(Application);
        Form->Show();
        Form->ShowStates();
        // Headless with neither a time limit nor a snapshot, no timer would end the loop, so it is
        // not entered.
        if (Options.Seconds <= 0 && !Options.Snapshot && !IsX11Backend()) {
            std::printf("no display: the form was shown and closed\n");
            Application->ProcessMessages();
        } else {
            if (Options.Seconds > 0) {
                auto* Quit = new TTimer(Application);
                Quit->SetInterval(static_cast<Cardinal>(Options.Seconds) * 1000);
                Quit->SetOnTimer([](TObject*) { Application->Terminate(); });
            }
            if (const char* Snapshot = Options.Snapshot) {
                auto* Shot = new TTimer(Application);
                // Half a second falls before the shortest time limit, 1000 ms, so both options can
                // be combined.
                Shot->SetInterval(500);
                Shot->SetOnTimer([Form, Snapshot, Shot, &Status](TObject*) {
                    // Stopped first, so the snapshot is taken once even if messages are handled
                    // before termination.
                    Shot->SetEnabled(false);
                    bool Ok = SaveWindowPng(Form->GetHandle(), Snapshot);
                    std::printf("snapshot %s: %s\n", Snapshot, Ok ? "written" : "failed");
                    if (!Ok) Status = 1;
                    Application->Terminate();
                });
            }
            Application->Run();
        }
    }
    DoneApplication();
    return Status;
}
