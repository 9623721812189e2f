#include "core/Program.h"

#include "core/MainForm.h"
#include "corelib/JclUnitVersioning.h"
#include "platform/os/PlatformOS.h"
#include "platform/os/UserLocale.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/CloseRequests.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"
#include "report/designer/frDesign.h"
#include "report/engine/frGlobals.h"
#include "report/objects/frObjects.h"
#include "storage/dbf/DbfLang.h"
#include "support/JvControlUtils.h"

#include <cstdio>
#include <memory>

int RunKeldro(const std::function<void(TfrmMain*)>& Started) {
    InitPlatformOS();
    // The user's regional settings: formats, the code page of typed and
    // shown text, and the language driver of tables made from now on.
    UseEnvironmentLocale();
    DbfGlobals()->FollowUserLocale();
    ChooseWinBackend();
    InitApplication();
    // The support library's units start: each adds its version record, and
    // the drag code gets its cursor slots. A version registry that cannot be
    // set up (its mutex or its shared block) fails the start.
    try {
        InitializeSupportUnits(HInstance);
    } catch (const Exception& E) {
        ShutDownUnitVersionRegistry();
        std::fprintf(stderr, "Keldro: cannot start: %s\n", E.GetMessage().c_str());
        DoneApplication();
        return 1;
    }
    InitializeControlUtils();
    // Before the window: a signal during the start is a close request too.
    TCloseRequests Outside;
    Application->Initialize();
    Application->SetTitle("Keldro v1.08 BETA");
    // The report library's state and its add-in objects, which the print
    // form's template and preview work with.
    auto ReportGlobals = std::make_unique<TfrGlobals>();
    frInitReportObjects();
    // The designer unit's start-up: it names the library's registry key
    // after the title, and new text takes the library's default character
    // set, read with the library's texts just now.
    frInitDesigner();
    TfrmMain* frmMain = nullptr;
    Application->CreateForm(frmMain);
    int Status = 0;
    if (frmMain->GetRefused()) {
        // Another copy works on the same files: this one has said so and
        // ends without a loop, having opened nothing.
        Status = 1;
    } else {
        if (Started) Started(frmMain);
        if (!IsX11Backend()) {
            // Without a display nobody could ever close the window: start up,
            // handle what is queued (the first device scan) and end.
            std::fputs(
                "Keldro: no display (DISPLAY is not set or cannot be opened); start it under one, e.g. "
                "xvfb-run -a make run.\n",
                stderr);
            Application->ProcessMessages();
            frmMain->Close();
            Application->ProcessMessages();
            Status = 1;
        } else {
            Application->Run();
            if (IsDisplayLost() && Application->GetCloseOnRequestFailed()) Status = 1;
        }
    }
    // The loop ends on the close's terminate without taking the quit it
    // posted (and without a display no loop runs): take it here, or it stays
    // pending and ends the next message loop of this thread at once (a later
    // run's, or any window's painting after this one).
    MSG Quit;
    PeekMessageA(&Quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    // Signals after this are swallowed: everything is written.
    Outside.Stop();
    frDoneDesigner();
    frDoneReportObjects();
    ReportGlobals.reset();
    // The support library's units end: the registry is emptied.
    FinalizeSupportUnits(HInstance);
    DoneApplication();
    return Status;
}
