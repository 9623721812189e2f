// The preview's commands on the report behind its pages: open and save
// prepared reports, export, edit, add and delete pages, context help.
#include "report/engine/frPreview.h"

#include "report/engine/frExportFilter.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Printers.h"
#include "platform/win/Windows.h"

namespace {
constexpr Integer ReportFileText = 55211, RemovePageText = 55005, ConfirmText = 55006;

AnsiString PreparedFilter() {
    return LoadReportString(ReportFileText) + " (*.frp)|*.frp";
}
} // namespace

// ---------------------------------------------------------------- report side

void TfrReport::LoadPreparedReport(const AnsiString& AFileName) {
    InfoComment.clear();
    InfoName.clear();
    InfoAuthor.clear();
    InfoVersionMajor.clear();
    InfoVersionMinor.clear();
    InfoVersionRelease.clear();
    InfoVersionBuild.clear();
    InfoPassword.clear();
    TFileStream Stream(AFileName, fmOpenRead | fmShareDenyWrite);
    EMFPages->LoadFromStream(&Stream);
    Rebuildable = false;
}

void TfrReport::SavePreparedReport(const AnsiString& AFileName) {
    // Written whole first: a failure leaves no half-written file.
    TMemoryStream Pages;
    EMFPages->SaveToStream(&Pages);
    TFileStream Stream(AFileName, fmCreate);
    Pages.SetPosition(0);
    Stream.CopyFrom(&Pages, Pages.GetSize());
}

// ---------------------------------------------------------------- window

void TfrPreviewForm::LoadBtnClick() {
    // Another file may replace one that held no page.
    if (!EMFPages || !Report) return;
    OpenDialog->SetFilter(PreparedFilter());
    if (OpenDialog->Execute()) LoadPreparedFile(OpenDialog->GetFileName());
}

void TfrPreviewForm::LoadPreparedFile(const AnsiString& AFileName) {
    delete EMFPages;
    EMFPages = nullptr;
    // The report reads into its own set; the pages come back in every case.
    ScopeGuard Attach([&] {
        AttachReport(Report);
        CurPage = 1;
        FormResize();
        PaintAllowed = false;
        UpdatePageLabel();
        ShowCurrentPage();
        PaintAllowed = true;
        PBox->Invalidate();
    });
    Report->EMFPages->Clear();
    Report->LoadPreparedReport(AFileName);
}

AnsiString TfrPreviewForm::SaveFilterText() {
    AnsiString Filter = PreparedFilter();
    for (Integer I = 0; I < frFilterCount(); ++I)
        Filter += "|" + frFilter(I).FilterDesc + "|" + frFilter(I).FilterExt;
    return Filter;
}

Integer TfrPreviewForm::SaveFilterIndex() {
    for (Integer I = 0; I < frFilterCount(); ++I) {
        auto* F = dynamic_cast<TfrExportFilter*>(frFilter(I).Filter);
        if (F && F->Default) return 2 + I;
    }
    return 1;
}

void TfrPreviewForm::SaveBtnClick() {
    if (!HasPages() || !Report) return;
    SaveDialog->SetFilter(SaveFilterText());
    SaveDialog->SetFilterIndex(SaveFilterIndex());
    if (!SaveDialog->Execute()) return;
    const Integer Index = SaveDialog->GetFilterIndex();
    AnsiString Name = SaveDialog->GetFileName();
    if (Index <= 1 || Index - 2 >= frFilterCount()) {
        SavePreparedFile(ChangeFileExt(Name, ".frp"));
        return;
    }
    const TfrExportFilterInfo& Info = frFilter(Index - 2);
    auto* Filter = dynamic_cast<TfrExportFilter*>(Info.Filter);
    if (!Filter) return;
    Name = ChangeFileExt(Name, Info.FilterExt.substr(1));
    DetachPages();
    ScopeGuard Attach([&] {
        AttachReport(Report);
        ResetView(false);
    });
    Report->ExportTo(Filter, Name);
}

void TfrPreviewForm::SavePreparedFile(const AnsiString& AFileName) {
    DetachPages();
    ScopeGuard Attach([&] { AttachReport(Report); });
    Report->SavePreparedReport(ChangeFileExt(AFileName, ".frp"));
}

void TfrPreviewForm::PrintBtnClick() {
    // Printing with its dialog belongs to the printing side of the library.
    if (!HasPages() || !Report || !Printer() || Printer()->GetPrinters()->GetCount() == 0) return;
    if (Report->ShowPrintDialog) return;
    DetachPages();
    ScopeGuard Attach([&] {
        AttachReport(Report);
        ResetView(false);
    });
    Report->PrintPreparedReport("", Report->DefaultCopies, 0, Report->DefaultCollate);
}

void TfrPreviewForm::PageSetupBtnClick() {
    // The page-setup dialog belongs to the printing side of the library.
}

void TfrPreviewForm::EditBtnClick() {
    if (!HasPages() || !Report || !Report->ModifyPrepared) return;
    DetachPages();
    ScopeGuard Attach([&] {
        AttachReport(Report);
        ResetView(false);
    });
    Report->EditPreparedReport(CurPage - 1);
}

void TfrPreviewForm::NewPageBtnClick() {
    if (!HasPages() || !Report) return;
    auto* Pages = dynamic_cast<TfrPages*>(Report->GetPages());
    if (!Pages || Pages->GetCount() == 0) return;
    EMFPages->Insert(CurPage - 1, Pages->GetPage(0));
    ResetView(false);
}

void TfrPreviewForm::DelPageBtnClick() {
    if (!HasPages() || !Report || EMFPages->GetCount() <= 1) return;
    if (MessageBoxText(LoadReportString(RemovePageText), LoadReportString(ConfirmText),
                       MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    EMFPages->Delete(CurPage - 1);
    ResetView(true);
}

void TfrPreviewForm::HelpBtnClick() {
    HelpMode = true;
    if (Screen) Screen->SetCursor(crHelp);
    SetCapture(GetHandle());
    // The mouse is captured away from the button: its hover look goes.
    HelpBtn->Perform(CM_MOUSELEAVE, 0, 0);
}
