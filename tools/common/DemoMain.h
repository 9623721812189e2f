#pragma once
// The main of a demonstration program that shows one form: the shared
// command line (DemoOptions.h), the backend chosen by the environment, an
// optional snapshot of the form once painted and an optional time limit.
// The system's timers are used directly, so that no framework unit with
// names of its own is pulled into the demo.
#include "common/DemoOptions.h"

#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include <cstdio>
#include <functional>

namespace DemoMainDetail {
inline TForm* Form = nullptr;
inline const char* Snapshot = nullptr;
inline int Status = 0;

inline void Quit(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    Application->Terminate();
}

inline void Shoot(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    bool Ok = SaveWindowPng(Form->GetHandle(), Snapshot);
    std::printf("snapshot %s: %s\n", Snapshot, Ok ? "written" : "failed");
    if (!Ok) Status = 1;
    Application->Terminate();
}
} // namespace DemoMainDetail

// Shown is called once the form exists (to show it, open a popup ...).
template <class TDemoForm>
int RunDemoForm(int Argc, char** Argv, const char* Title, std::function<void(TDemoForm*)> Shown = {}) {
    using namespace DemoMainDetail;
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
        Application->SetTitle(Title);
        TDemoForm* DemoForm = nullptr;
        Application->CreateForm(DemoForm);
        Form = DemoForm;
        if (Shown) Shown(DemoForm);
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
