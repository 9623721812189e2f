// Opens the labels demo: the welcome labels and the about page's link label.
// Options: see common/DemoOptions.h.
#include "LabelsDemoForm.h"
#include "common/DemoOptions.h"

#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
TLabelsDemoForm* DemoForm = nullptr;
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
    TDemoOptions Options;
    if (const int Code = ParseDemoOptions(Argc, Argv, Options); Code >= 0) return Code;
    Snapshot = Options.Snapshot;
    const int Seconds = Options.Seconds;
    ChooseWinBackend();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("backend: %s\n", IsX11Backend() ? "X11" : "headless");
    InitApplication();
    {
        Application->Initialize();
        Application->SetTitle("Keldro labels");
        Application->CreateForm(DemoForm);
        if (Seconds > 0) SetTimer(nullptr, 0, static_cast<UINT>(Seconds) * 1000, &Quit);
        // Once the form has been shown and painted for a moment.
        if (Snapshot) SetTimer(nullptr, 0, 500, &Shoot);
        if (Seconds > 0 || Snapshot || IsX11Backend()) {
            Application->Run();
        } else {
            // Without a display nobody could close the form: paint it and end.
            std::printf("no display: the form was shown and closed\n");
            Application->ProcessMessages();
        }
    }
    DoneApplication();
    return Status;
}
