// Opens the demo form: an edit, a button, a check box, a list box and a
// string grid. Options:
//   --snapshot FILE.png   write the form as displayed once painted, then quit
//   --seconds N           quit after N seconds (default: run until closed; without a
//                         display, quit once painted, as nobody could close it)
//   --help                list these options
#include "DemoForm.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int Argc, char** Argv) {
    const char* Snapshot = nullptr;
    int Seconds = 0;
    for (int I = 1; I < Argc; ++I) {
        if (!std::strcmp(Argv[I], "--snapshot") && I + 1 < Argc)
            Snapshot = Argv[++I];
        else if (!std::strcmp(Argv[I], "--seconds") && I + 1 < Argc)
            Seconds = std::atoi(Argv[++I]);
        else {
            const bool Help = !std::strcmp(Argv[I], "--help");
            std::fprintf(Help ? stdout : stderr,
                         "usage: %s [--snapshot FILE.png] [--seconds N]\n"
                         "  --snapshot FILE.png   write the form as displayed once painted, then quit\n"
                         "  --seconds N           quit after N seconds (default: run until closed;\n"
                         "                        without a display, quit once painted)\n",
                         Argv[0]);
            return Help ? 0 : 2;
        }
    }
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
