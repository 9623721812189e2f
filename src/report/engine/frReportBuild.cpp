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
#include "report/engine/frPrinter.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/List.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"

namespace {

constexpr Integer ErrorCaptionText = 55206;

std::vector<TfrPage*> DesignPages(TfrReport* Report) {
    std::vector<TfrPage*> Pages;
    TfrPagesBase* All = Report->GetPages();
    for (Integer I = 0; I < All->GetCount(); ++I)
        if (auto* P = dynamic_cast<TfrPage*>(All->GetPage(I))) Pages.push_back(P);
    return Pages;
}

// Without the report stream's save and load, the build keeps the design
// pages as page records and object records and restores them from these.
void SaveDesignSnapshot(TfrReport* Report, TStream* S) {
    frVersion = frCurrentVersion;
    for (TfrPage* P : DesignPages(Report)) {
        P->SaveToStream(S);
        WriteStreamInteger(S, Integer(P->Objects.size()));
        for (TfrView* V : P->Objects) {
            const Byte SavedMode = V->StreamMode;
            V->StreamMode = 0;
            WriteStreamByte(S, V->Kind);
            if (V->Kind == gtAddIn) WriteStreamString(S, V->ClassName());
            V->SaveToStream(S);
            V->StreamMode = SavedMode;
        }
    }
}

void LoadDesignSnapshot(TfrReport* Report, TStream* S) {
    frVersion = frCurrentVersion;
    CurView = nullptr;
    for (TfrPage* P : DesignPages(Report)) {
        P->LoadFromStream(S);
        P->Clear();
        const Integer Count = ReadStreamInteger(S);
        for (Integer I = 0; I < Count; ++I) {
            const Byte Kind = ReadStreamByte(S);
            AnsiString Class;
            if (Kind == gtAddIn) Class = ReadStreamString(S);
            std::unique_ptr<TfrView> V(CreateReportObject(Kind, Class));
            if (!V) throw EReadError("Stream read error");
            V->LoadFromStream(S);
            V->ObjectPage = P;
            P->Objects.push_back(V.release());
        }
    }
}

struct TBuildRun {
    TfrReport* Report;
    void RunBuild();
    void DoBuildPass();
    void DoBuildReport();
};

void TBuildRun::RunBuild() {
    TfrReport* R = Report;
    R->StopRequested = false;
    frBuild.FirstPass = false;
    R->FinalPass = true;
    PageIndex = 0;
    R->EMFPages->Clear();
    if (R->TwoPass) {
        frBuild.FirstPass = true;
        R->FinalPass = false;
        DoBuildPass();
        return;
    }
    R->TwoPass = R->SavedTwoPass;
    DoBuildPass();
}

void TBuildRun::DoBuildPass() {
    TfrReport* R = Report;
    DoBuildReport();
    if (R->FinalPass) return;
    TotalPageCount = R->EMFPages->GetCount();
    R->TwoPass = false;
    if (R->StopRequested)
        R->EMFPages->Clear();
    else
        RunBuild();
    R->TwoPass = true;
}

void TBuildRun::DoBuildReport() {
    TfrReport* R = Report;
    const bool FinalOfTwo = R->FinalPass && R->SavedTwoPass;
    R->Rebuildable = true;
    DocMode = 1;
    R->Activate();
    InstallBandEngineHooks();
    R->Dictionary->ClearCache();
    ErrorFlag = false;
    const bool Multiple = R->Dataset && R->ReportType == rtMultiple;
    std::vector<TfrPage*> Pages = DesignPages(R);
    try {
        if (Multiple) {
            R->Dataset->Init();
            R->Dataset->First();
        }
        if (!FinalOfTwo) {
            if (TfrGlobals::Instance() && TfrGlobals::Instance()->HookList)
                TfrGlobals::Instance()->HookList->Clear();
            for (TfrPage* P : Pages)
                P->SkipPage = false;
            R->DialogCancelled = false;
        }
        for (TfrPage* P : Pages)
            if (P->PageType == ptDialog && !R->DialogCancelled) P->PreparePage();
        if (!R->DialogCancelled) {
            if (!FinalOfTwo && R->CrossTabBuildHook) R->CrossTabBuildHook();
            for (TfrPage* P : Pages)
                if (P->PageType == ptReport) P->PreparePage();
            if (!FinalOfTwo)
                for (TfrPage* P : Pages)
                    if (P->PageType == ptReport && !R->StopRequested) P->BindObjectData();
            frBuild.Append = false;
            frBuild.PrevFooter = false;
            frBuild.MostCrossColumns = 0;
            do {
                if (R->ProgressHandler) R->ProgressHandler(PageIndex + 1);
                for (size_t J = 0; J < Pages.size() && !R->StopRequested; ++J) {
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
                            PageIndex = R->EMFPages->GetCount();
                            if (R->ProgressHandler) R->ProgressHandler(PageIndex);
                        }
                    }
                }
                if (R->ProgressHandler) R->ProgressHandler(PageIndex);
                if (Multiple) R->Dataset->Next();
            } while (!R->StopRequested && Multiple && !R->Dataset->Eof());
        }
    } catch (const Exception& E) {
        R->FormatCalcError(E.GetMessage());
    }
    for (TfrPage* P : Pages)
        if (P->PageType == ptReport) P->ReleaseBuild();
    for (TfrPage* P : Pages)
        if (P->PageType == ptDialog) P->ReleaseBuild();
    if (Multiple) R->Dataset->Exit();
}

} // namespace

bool TfrReport::PrepareReportPages() {
    SelectPreparedPrinter(PrinterName);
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
    TMemoryStream Template;
    if (SaveTemplate)
        SaveTemplate(&Template);
    else
        SaveDesignSnapshot(this, &Template);
    if (OnBeginDoc) OnBeginDoc();
    TBuildRun Run{this};
    Run.RunBuild();
    // A first pass that stopped (cancelled or failed) has no final pass to
    // release its bands and data sets: they are released here.
    frBuild.FirstPass = false;
    for (TfrPage* P : DesignPages(this))
        if (P->Initialized) P->ReleaseBuild();
    if (OnEndDoc) OnEndDoc();
    const bool Failed = ErrorFlag;
    const AnsiString Error = ErrorStr;
    Template.SetPosition(0);
    if (LoadTemplate)
        LoadTemplate(&Template);
    else
        LoadDesignSnapshot(this, &Template);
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
    return true;
}

bool TfrReport::PrepareReport() {
    const bool Result = PrepareReportPages();
    if (!ErrorText.empty() && Application)
        Application->MessageBox(ErrorText, LoadReportString(ErrorCaptionText), MB_OK | MB_ICONHAND);
    return Result;
}

void TfrReport::PrintPreparedReport(const AnsiString& PageNumbers, Integer Copies, bool Collate) {
    Activate();
    StopRequested = false;
    PrintPageNumbers = PageNumbers;
    PrintCopies = Copies;
    PrintCollate = Collate;
    const TMouseOverObjectEvent SavedMouseOver = OnMouseOverObject;
    OnMouseOverObject = nullptr;
    ScopeGuard Restore([&] { OnMouseOverObject = SavedMouseOver; });
    if (PrintHandler) PrintHandler();
}

void TfrReport::SelectPreparedPrinter(const AnsiString& Name) {
    if (!UseDefaultPrinter && ReportPrinter) {
        const Integer Index = ReportPrinter->Printers->IndexOf(Name);
        if (Index >= 0) ReportPrinter->SetPrinterIndex(Index);
    }
    PrinterName = Name;
}
