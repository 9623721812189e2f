// The report demonstration: the demo report prepared and shown in the
// preview window, and beside it the library's own controls (a dock with two
// tool bars, the font combo and the script editor) and the add-in objects'
// sheets; the preview saves through the RTF and the workbook filters and
// their options dialogs.
// Options as every
// demonstration program's (DemoOptions.h); the snapshot is the preview's.
#include "common/DemoOptions.h"
#include "report-demo/ReportAddInsDemo.h"
#include "report-demo/ReportControlsDemo.h"
#include "report-demo/ReportCrossTabDemo.h"
#include "report-demo/ReportDemo.h"
#include "report-demo/ReportExportDemo.h"
#include "report-demo/ReportObjectsDemo.h"
#include "report-demo/ReportPreviewDemo.h"
#include "report-demo/ReportRichDemo.h"
#include "report/engine/frPreview.h"
#include "report/objects/frObjects.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include <cstdio>
#include <memory>

namespace {
TForm* Shown = nullptr;
const char* Snapshot = nullptr;
int Status = 0;

void Quit(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    Application->Terminate();
}

void Shoot(HWND, UINT, UINT_PTR Id, DWORD) {
    KillTimer(nullptr, Id);
    const bool Ok = SaveWindowPng(Shown->GetHandle(), Snapshot);
    std::printf("snapshot %s: %s\n", Snapshot, Ok ? "written" : "failed");
    if (!Ok) Status = 1;
    Application->Terminate();
}
} // namespace

int main(int Argc, char** Argv) {
    TDemoOptions Options;
    if (const int Code = ParseDemoOptions(Argc, Argv, Options); Code >= 0) return Code;
    Snapshot = Options.Snapshot;
    ChooseWinBackend();
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("backend: %s\n", IsX11Backend() ? "X11" : "headless");
    InitApplication();
    {
        Application->Initialize();
        Application->SetTitle("Keldro report demo");
        TReportPreviewDemo Demo;
        // The add-in units go before the library's state does.
        ScopeGuard Units([] { frDoneReportObjects(); });
        // These go before the demo, whose library state they use.
        std::unique_ptr<TReportCrossTabDemo> CrossTab;
        std::unique_ptr<TReportRichDemo> Rich;
        // The export filters: the preview's save command offers them.
        std::unique_ptr<TReportExportDemo> Exports;
        Shown = Demo.Window;
        if (!Shown) {
            std::printf("the report prepared no pages\n");
            Status = 1;
        } else {
            // Closing the preview ends the program.
            Shown->OnClose = [](TObject*, TCloseAction&) { Application->Terminate(); };
            auto* Controls = new TReportControlsForm(Application);
            Controls->SetLeft(Shown->GetLeft() + Shown->GetWidth() + 10);
            Controls->Show();
            frInitReportObjects();
            Exports = std::make_unique<TReportExportDemo>(Demo.Demo->Report);
            auto* Objects = new TReportObjectsForm(Application);
            Objects->SetLeft(Controls->GetLeft());
            Objects->SetTop(Controls->GetTop() + Controls->GetHeight() + 10);
            Objects->Show();
            // The cross-tab report in a preview of its own, below the first.
            CrossTab = std::make_unique<TReportCrossTabDemo>();
            // The rich-text object's page in a preview of its own.
            Rich = std::make_unique<TReportRichDemo>(
                "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}{\\colortbl ;\\red0\\green0\\blue192;}"
                "\\pard\\qc\\f0\\fs28\\b Rich text\\b0\\par\\pard\\fs20 Formatted with "
                "{\\i italic}, {\\ul underlined} and {\\cf1 coloured} words.\\par}");
            if (TForm* RichPreview = Rich->ShowPreview()) RichPreview->SetTop(Shown->GetTop() + 60);
            auto* AddIns = new TReportAddInsForm(Application);
            AddIns->SetLeft(Objects->GetLeft() + Objects->GetWidth() + 10);
            AddIns->SetTop(Objects->GetTop());
            AddIns->Show();
            if (Options.Seconds > 0) SetTimer(nullptr, 0, UINT(Options.Seconds) * 1000, &Quit);
            if (Snapshot) SetTimer(nullptr, 0, 800, &Shoot);
            if (Options.Seconds > 0 || Snapshot || IsX11Backend())
                Application->Run();
            else
                Application->ProcessMessages();
        }
    }
    DoneApplication();
    return Status;
}
