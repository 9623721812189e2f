// The designer on a sample report, in a window of its own.
#include "designer-demo/DesignerDemo.h"

#include "common/DemoOptions.h"
#include "report/designer/frDesign.h"

#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include <cstdio>

namespace {

// Timer callbacks get no pointer to data of their own, so main shares the file name, the window
// and the exit code with them here.
const char* Snapshot = nullptr;
HWND Shown = nullptr;
int Status = 0;

void Quit(HWND, UINT, UINT_PTR Id, DWORD) {
    // A timer repeats until killed; the system chose this Id because the timer belongs to no
    // window.
    KillTimer(nullptr, Id);
    Application->Terminate();
}

void Shoot(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    const bool Ok = SaveWindowPng(Shown, Snapshot);
    std::printf("snapshot %s: %s\n", Snapshot, Ok ? "written" : "failed");
    if (!Ok) Status = 1;
    Application->Terminate();
}

} // namespace

int main(int Argc, char** Argv) {
    TDemoOptions Options;
    // A code of 0 or more ends the program with that exit code; a negative one means carry on.
    if (const int Code = ParseDemoOptions(Argc, Argv, Options); Code >= 0) return Code;
    Snapshot = Options.Snapshot;
    ChooseWinBackend();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("backend: %s\n", IsX11Backend() ? "X11" : "headless");
    InitApplication();
    {
        // The inner block destroys Demo before DoneApplication takes the application object away.
        Application->Initialize();
        Application->SetTitle("Keldro designer demo");
        TDesignerDemo Demo;
        Shown = Demo.Window->GetHandle();
        Demo.Window->OnClose = [](TObject*, TCloseAction&) { Application->Terminate(); };
        if (Options.Seconds > 0) SetTimer(nullptr, 0, UINT(Options.Seconds) * 1000, &Quit);
        if (Snapshot) SetTimer(nullptr, 0, 800, &Shoot);
        // Headless with no timer set, nothing here would end the loop, so pending messages are
        // handled once instead.
        if (Options.Seconds > 0 || Snapshot || IsX11Backend())
            Application->Run();
        else
            Application->ProcessMessages();
    }
    DoneApplication();
    return Status;
}
