// Opens the look-and-feel demo: the standard, flat and ultra-flat painters
// side by side. Options:
//   --snapshot FILE.png   write the form as displayed once painted, then quit
//   --seconds N           quit after N seconds (default: run until closed)
#include "LookAndFeelDemoForm.h"

#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The framework's timer unit declares its own alignment type beside the
// one the painters use, so the demo takes the system's timers directly.
namespace {
TLookAndFeelDemoForm* DemoForm = nullptr;
const char* Snapshot = nullptr;
int Status = 0;

void Quit(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    Application->Terminate();
}

void Shoot(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    bool Ok = SaveWindowPng(DemoForm->GetHandle(), Snapshot);
    std::printf("snapshot %s: %s\n", Snapshot, Ok ? "written" : "failed");
    if (!Ok) Status = 1;
    Application->Terminate();
}
} // namespace

int main(int Argc, char** Argv) {
    int Seconds = 0;
    for (int I = 1; I < Argc; ++I) {
        if (!std::strcmp(Argv[I], "--snapshot") && I + 1 < Argc)
            Snapshot = Argv[++I];
        else if (!std::strcmp(Argv[I], "--seconds") && I + 1 < Argc)
            Seconds = std::atoi(Argv[++I]);
    }
    ChooseWinBackend();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("backend: %s\n", IsX11Backend() ? "X11" : "headless");
    InitApplication();
    {
        Application->Initialize();
        Application->SetTitle("Keldro look and feel");
        Application->CreateForm(DemoForm);
        DemoForm->Show();
        DemoForm->OpenPopup();
        if (Seconds > 0) SetTimer(nullptr, 0, static_cast<UINT>(Seconds) * 1000, &Quit);
        // Once the form has been shown and painted for a moment.
        if (Snapshot) SetTimer(nullptr, 0, 500, &Shoot);
        Application->Run();
    }
    DoneApplication();
    return Status;
}
