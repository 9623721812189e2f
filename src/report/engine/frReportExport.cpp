// The report's side of an export (see frExportFilter.h): the filter's calls
// in their order, the output file, the progress window.
#include "report/engine/frReport.h"

#include "report/engine/frExportFilter.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frProgress.h"
#include "report/engine/frView.h"

#include "platform/os/FileReplace.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <exception>
#include <memory>

namespace {
constexpr Integer PreparingText = 55203, ProcessingText = 55205;

// The user stopped the export: the file is as it was, and the user hears so.
void TellExportStopped(const AnsiString& FileName, bool Existed) {
    if (!Application) return;
    const AnsiString Text = "Saving \"" + ShownFileName(FileName) + "\" was cancelled. " +
                            (Existed ? "The file keeps its previous content." : "No file was written.");
    MessageBoxText(Text, Application->GetTitle(), MB_OK | MB_ICONINFORMATION);
}
} // namespace

void TfrReport::ExportTo(TfrExportFilter* Filter, const AnsiString& AFileName) {
    DocMode = 1;
    ActiveExportFilter = Filter;
    Filter->FileName = AFileName;
    // A connected panel holds the pages: they come back for the export.
    TfrPreview* Holder = FPreview && EMFPages->GetCount() == 0 ? FPreview : nullptr;
    if (Holder) Holder->Disconnect();
    // On every way out, a raising filter included.
    bool Reconnected = false;
    const auto ReconnectNow = [&] {
        if (Reconnected) return;
        Reconnected = true;
        if (Holder) Holder->Connect(this);
        ActiveExportFilter = nullptr;
    };
    ScopeGuard Reconnect(ReconnectNow);
    bool Continue = true;
    if (Filter->OnBeforeExport) Filter->OnBeforeExport(Filter->FileName, Continue);
    if (!Continue) return;
    if (Filter->ShowModal() != mrOk) return;
    // The name the filter reports afterwards is the one written. The
    // export goes beside the file and replaces it only once whole and not
    // stopped: a filter that fails, a disk that runs full or a Cancel in
    // the progress window leaves the file as it was.
    const bool Existed = FileExists(Filter->FileName);
    auto File = std::make_unique<TReplacingFileStream>(Filter->FileName);
    {
        Filter->Stream = File.get();
        ScopeGuard Forget([&] { Filter->Stream = nullptr; });
        Activate();
        TotalPageCount = EMFPages->GetCount();
        auto SavedView = frExportView;
        auto SavedText = frExportText;
        frExportView = [this](TfrView* View) { ExportData(View); };
        frExportText = [this](const TRect& R, Integer X, Integer Y, const AnsiString& Text, Integer Frame,
                              TfrView* View) { ExportText(R, X, Y, Text, Frame, View); };
        ExportingPages = true;
        ScopeGuard Restore([&] {
            frExportView = SavedView;
            frExportText = SavedText;
            ExportingPages = false;
        });
        StopRequested = false;
        Filter->OnBeginDoc();
        if (ShowProgress && !OnProgress && Application) {
            TfrProgressForm* Form = frProgressForm();
            AnsiString Caption = LoadReportString(PreparingText);
            if (!Title.empty()) Caption += " - " + Title;
            Form->SetCaption(Caption);
            Form->FirstCaption = LoadReportString(ProcessingText);
            Form->Label1->SetCaption(Form->FirstCaption + " 1");
            // A failure inside the window's loop ends the loop and passes
            // to the caller, as it does without the window: shown there
            // and then, it would leave the window open over a half-written
            // export.
            std::exception_ptr Failure;
            Form->OnBeforeModal = [this, &Failure](TfrProgressForm* Window) {
                try {
                    ExportPages();
                } catch (...) {
                    Failure = std::current_exception();
                    Window->SetModalResult(mrCancel);
                }
            };
            ScopeGuard Clear([Form] { Form->OnBeforeModal = nullptr; });
            Form->Show(this);
            if (Failure) std::rethrow_exception(Failure);
        } else {
            ExportPages();
        }
    }
    if (StopRequested) {
        // What was written of a stopped export goes with its copy; the
        // after-export event is for a file that was written.
        File.reset();
        // Told once a connected panel has its pages back: behind the
        // message the user sees the report whose file was kept.
        ReconnectNow();
        TellExportStopped(Filter->FileName, Existed);
        return;
    }
    File->Commit();
    File.reset();
    if (Filter->OnAfterExport) Filter->OnAfterExport(Filter->FileName);
}

void TfrReport::ExportPages() {
    TfrExportFilter* Filter = ActiveExportFilter;
    if (Application) Application->ProcessMessages();
    for (Integer I = 0; I < EMFPages->GetCount() && !StopRequested; ++I) {
        Filter->OnBeginPage();
        EMFPages->ExportPage(I);
        ReportProgress(I + 1);
        if (Application) Application->ProcessMessages();
        Filter->OnEndPage();
    }
    Filter->OnEndDoc();
    if (ShowProgress && !OnProgress && Application) frProgressForm()->SetModalResult(mrOk);
}

void TfrReport::ExportData(TfrView* View) {
    if (ActiveExportFilter) ActiveExportFilter->OnData(View->Left, View->Top, View);
}

void TfrReport::ExportText(const TRect& DrawRect, Integer X, Integer Y, const AnsiString& Text,
                           Integer FrameTyp, TfrView* View) {
    if (ActiveExportFilter) ActiveExportFilter->OnText(DrawRect, X, Y, Text, FrameTyp, View);
}
