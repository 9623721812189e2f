// Keldro's entry: the platform first, then the window backend (real windows
// on a display, the headless backend without one), the application object,
// its title, the main window, and the message loop until the window closes.
#include "core/MainForm.h"
#include "platform/os/PlatformOS.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"

#include <cstdio>

int main() {
    InitPlatformOS();
    ChooseWinBackend();
    InitApplication();
    Application->Initialize();
    Application->SetTitle("Keldro v1.08 BETA");
    TfrmMain* frmMain = nullptr;
    Application->CreateForm(frmMain);
    if (!IsX11Backend()) {
        // Without a display nobody could ever close the window: start up,
        // handle what is queued (the first device scan) and end.
        std::fputs("Keldro: no display (DISPLAY is not set or cannot be opened); start it under one, e.g. xvfb-run -a make run.\n",
                   stderr);
        Application->ProcessMessages();
        frmMain->Close();
        Application->ProcessMessages();
        DoneApplication();
        return 1;
    }
    Application->Run();
    DoneApplication();
    return 0;
}
