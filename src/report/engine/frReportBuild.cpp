// The report's build: preparing (the passes over every design page, the
// template saved before and loaded back after) and handing prepared pages to
// the printing side.
#include "report/engine/frReport.h"

#include "report/engine/ReportStream.h"
#include "report/engine/frBandEngine.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frDataset.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frProgress.h"
#include "report/engine/frScriptMemory.h"
#include "report/engine/frView.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/List.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/StdCtrls.h"

#include <vector>

namespace {

constexpr Integer ErrorCaptionText = 55206, PreparingText = 55203, FirstPassText = 55204,
                  ProcessingText = 55205, PrintingText = 55208;

std::vector<TfrPage*> DesignPages(TfrReport* Report) {
    std::vector<TfrPage*> Pages;
    TfrPagesBase* All = Report->GetPages();
    for (Integer I = 0; I < All->GetCount(); ++I)
        if (auto* P = dynamic_cast<TfrPage*>(All->GetPage(I))) Pages.push_back(P);
    return Pages;
}

// The IDs of every design page's objects, page by page.
std::vector<std::vector<Integer>> ObjectIDs(TfrReport* Report) {
    std::vector<std::vector<Integer>> IDs;
    for (TfrPage* P : DesignPages(Report)) {
        IDs.emplace_back();
        for (TfrView* V : P->Objects)
            IDs.back().push_back(V->ID);
    }
    return IDs;
}

// The template read back after a build is made of new objects: where it has
// the pages and objects it had, each takes the ID of the one it replaces,
// so that what names objects by ID (the designer's undo steps) still finds
// them.
void RestoreObjectIDs(TfrReport* Report, const std::vector<std::vector<Integer>>& IDs) {
    const std::vector<TfrPage*> Pages = DesignPages(Report);
    if (Pages.size() != IDs.size()) return;
    for (size_t P = 0; P < Pages.size(); ++P)
        if (Pages[P]->Objects.size() != IDs[P].size()) return;
    for (size_t P = 0; P < Pages.size(); ++P)
        for (size_t I = 0; I < IDs[P].size(); ++I)
            Pages[P]->Objects[I]->ID = IDs[P][I];
}

} // namespace

bool TfrReport::ShowBuildWindow(Integer Stage) {
    TfrProgressForm* Form = frProgressForm();
    AnsiString Caption = LoadReportString(PreparingText);
    if (!Title.empty()) Caption += " - " + Title;
    Form->SetCaption(Caption);
    Form->FirstCaption = LoadReportString(Stage);
    Form->Label1->SetCaption(Form->FirstCaption + " 1");
    if (FBuildWindow) return true;
    Form->OnBeforeModal = [this](TfrProgressForm* F) {
        FBuildWindow = F;
        ScopeGuard Forget([this] { FBuildWindow = nullptr; });
        DoBuildPass();
    };
    ScopeGuard Clear([Form] { Form->OnBeforeModal = nullptr; });
    return Form->Show(this) != mrCancel;
}

bool TfrReport::RunBuild() {
    StopRequested = false;
    frScriptMemory::Reset();
    frBuild.FirstPass = false;
    FinalPass = true;
    PageIndex = 0;
    EMFPages->Clear();
    if (TwoPass) {
        frBuild.FirstPass = true;
        FinalPass = false;
        if (!BuildUsesWindow()) {
            DoBuildPass();
            return true;
        }
        return ShowBuildWindow(FirstPassText);
    }
    if (!BuildUsesWindow()) {
        TwoPass = SavedTwoPass;
        DoBuildPass();
        return true;
    }
    if (FBuildWindow && SavedTwoPass) {
        // The final pass of a two-pass build, inside the window already shown.
        ShowBuildWindow(ProcessingText);
        TwoPass = true;
        DoBuildPass();
        return true;
    }
    TotalPageCount = 0;
    return ShowBuildWindow(ProcessingText);
}

void TfrReport::DoBuildPass() {
    DoBuildReport();
    if (FinalPass) {
        if (FBuildWindow) FBuildWindow->SetModalResult(StopRequested ? mrCancel : mrOk);
        return;
    }
    TotalPageCount = EMFPages->GetCount();
    TwoPass = false;
    if (StopRequested) {
        EMFPages->Clear();
        if (FBuildWindow) FBuildWindow->SetModalResult(mrCancel);
    } else {
        RunBuild();
    }
    TwoPass = true;
}

void TfrReport::DoBuildReport() {
    const bool FinalOfTwo = FinalPass && SavedTwoPass;
    // What the program posted before asking for the report happens first,
    // window or not.
    if (Application) Application->ProcessMessages();
    Rebuildable = true;
    DocMode = 1;
    Activate();
    InstallBandEngineHooks();
    Dictionary->ClearCache();
    ErrorFlag = false;
    const bool Multiple = Dataset && ReportType == rtMultiple;
    std::vector<TfrPage*> Pages = DesignPages(this);
    try {
        if (Multiple) {
            Dataset->Init();
            Dataset->First();
        }
        if (!FinalOfTwo) {
            if (TfrGlobals::Instance() && TfrGlobals::Instance()->HookList)
                TfrGlobals::Instance()->HookList->Clear();
            for (TfrPage* P : Pages)
                P->SkipPage = false;
            DialogCancelled = false;
        }
        for (TfrPage* P : Pages)
            if (P->PageType == ptDialog && !DialogCancelled) P->PreparePage();
        if (!DialogCancelled) {
            if (!FinalOfTwo && CrossTabBuildHook) CrossTabBuildHook();
            for (TfrPage* P : Pages)
                if (P->PageType == ptReport) P->PreparePage();
            if (!FinalOfTwo)
                // Every page's fields and aggregates, even after a failure
                // on an earlier page.
                for (TfrPage* P : Pages)
                    if (P->PageType == ptReport) P->BindObjectData();
            frBuild.Append = false;
            frBuild.PrevFooter = false;
            frBuild.MostCrossColumns = 0;
            frBuild.EndedPages = 0;
            do {
                ReportProgress(PageIndex + 1);
                // The stop is tested before each page: a page begun after a
                // stop would print no band, only a blank sheet.
                for (size_t J = 0; J < Pages.size() && !StopRequested; ++J) {
                    TfrPage* P = Pages[J];
                    CurPage = P;
                    if (!P->Visible) P->RunScript(P->Script);
                    if (!P->SkipPage && P->PageType == ptReport && P->Visible) {
                        P->BuildPage();
                        frBuild.Append = false;
                        if (J + 1 < Pages.size() && Pages[J + 1]->PrintToPrevPage) {
                            --PageIndex;
                            frBuild.Append = true;
                        }
                        if (!frBuild.Append) {
                            PageIndex = EMFPages->GetCount();
                            ReportProgress(PageIndex);
                        }
                    }
                }
                ReportProgress(PageIndex);
                if (Multiple) Dataset->Next();
            } while (!StopRequested && Multiple && !Dataset->Eof());
        }
    } catch (const Exception& E) {
        FormatCalcError(E);
    }
    for (TfrPage* P : Pages)
        if (P->PageType == ptReport) P->ReleaseBuild();
    for (TfrPage* P : Pages)
        if (P->PageType == ptDialog) P->ReleaseBuild();
    if (Multiple) Dataset->Exit();
}

bool TfrReport::PrepareReportPages() {
    SelectPrinterByName(PrinterName);
    const Integer SavedDocMode = DocMode;
    DocMode = 1;
    BuildDate = Date();
    BuildTime = Time();
    if (auto* Pages = dynamic_cast<TfrPages*>(GetPages())) Pages->LayoutAlignedObjects();
    CurPage = nullptr;
    CurBand = nullptr;
    Activate();
    SavedTwoPass = TwoPass != 0;
    if (!SavedTwoPass) TotalPageCount = 0;
    ErrorText.clear();
    BuildNotes.clear();
    FNoteKeys.clear();
    TMemoryStream Template;
    SaveToStream(&Template);
    const std::vector<std::vector<Integer>> IDs = ObjectIDs(this);
    if (OnBeginDoc) OnBeginDoc();
    const bool Built = RunBuild();
    // A first pass that stopped (cancelled or failed) has no final pass to
    // release its bands and data sets: they are released here.
    frBuild.FirstPass = false;
    for (TfrPage* P : DesignPages(this))
        if (P->Initialized) P->ReleaseBuild();
    if (OnEndDoc) OnEndDoc();
    const bool Failed = ErrorFlag;
    const AnsiString Error = ErrorStr;
    Template.SetPosition(0);
    LoadFromStream(&Template);
    RestoreObjectIDs(this, IDs);
    FinalPass = false;
    frBuild.FirstPass = false;
    frBuild.ActivePage = nullptr;
    CurBand = nullptr;
    CurPage = nullptr;
    DocMode = SavedDocMode;
    if (Failed) {
        ErrorText = Error;
        EMFPages->Clear();
        return false;
    }
    if (DialogCancelled) {
        EMFPages->Clear();
        return false;
    }
    return Built;
}

bool TfrReport::PrepareReport() {
    const bool Result = PrepareReportPages();
    if (!ErrorText.empty() && Application)
        Application->MessageBox(ErrorText, LoadReportString(ErrorCaptionText), MB_OK | MB_ICONHAND);
    if (Result && !BuildNotes.empty() && Application) {
        // Told once, before the pages show; a long list names its first ones.
        constexpr size_t Shown = 10;
        AnsiString Text;
        for (size_t I = 0; I < BuildNotes.size() && I < Shown; ++I)
            Text += (I ? "\r\r" : "") + BuildNotes[I];
        if (BuildNotes.size() > Shown)
            Text += "\r\r... and " + IntToStr(Int64(BuildNotes.size() - Shown)) + " more";
        Application->MessageBox(Text, LoadReportString(ErrorCaptionText), MB_OK | MB_ICONWARNING);
    }
    return Result;
}

void TfrReport::PrintPreparedReport(const AnsiString& PageNumbers, Integer Copies, Integer Which,
                                    bool Collate) {
    Activate();
    StopRequested = false;
    PrintPageNumbers = PageNumbers;
    PrintCopies = Copies;
    PrintWhich = Which;
    PrintCollate = Collate;
    auto Print = [this] {
        if (PrintHandler)
            PrintHandler();
        else
            DoPrintReport(PrintPageNumbers, PrintCopies, PrintWhich, PrintCollate);
    };
    // Whether any of a stopped print went out: a change of paper hands the
    // pages before it over as a job of their own.
    const int JobsBefore = PrintHandler ? 0 : Printer()->GetLastJobId();
    {
        // A connected panel holds the pages: it lends them for the print.
        TfrPreview* Holder = FPreview && EMFPages->GetCount() == 0 ? FPreview : nullptr;
        if (Holder) Holder->Disconnect();
        ScopeGuard Reconnect([&] {
            if (Holder) Holder->Connect(this);
        });
        if (OnProgress || !ShowProgress) {
            const TMouseOverObjectEvent SavedMouseOver = OnMouseOverObject;
            OnMouseOverObject = nullptr;
            ScopeGuard Restore([&] { OnMouseOverObject = SavedMouseOver; });
            Print();
        } else {
            // The printing runs in the progress window's loop, which closes
            // with OK when it is done.
            TfrProgressForm* Form = frProgressForm();
            AnsiString Caption = LoadReportString(PreparingText);
            if (!Title.empty()) Caption += " - " + Title;
            Form->SetCaption(Caption);
            Form->FirstCaption = LoadReportString(PrintingText);
            Form->Label1->SetCaption(Form->FirstCaption);
            Form->OnBeforeModal = [Print](TfrProgressForm* F) {
                // The modal loop must end even when the printing fails.
                ScopeGuard Close([F] { F->SetModalResult(mrOk); });
                Print();
            };
            ScopeGuard Clear([Form] { Form->OnBeforeModal = nullptr; });
            Form->Show(this);
        }
    }
    // A print the user stopped is told, once its window is gone and a
    // connected panel has its pages back.
    if (StopRequested && Application) {
        AnsiString Text = "Printing was cancelled.";
        if (!PrintHandler)
            Text += Printer()->GetLastJobId() == JobsBefore ? " Nothing was sent to the printer."
                                                            : " Nothing more was sent to the printer.";
        MessageBoxText(Text, Application->GetTitle(), MB_OK | MB_ICONINFORMATION);
    }
}
