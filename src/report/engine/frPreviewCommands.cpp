// The preview's commands on the report behind its pages: open and save
// prepared reports, export, print, page setup, edit, add and delete pages,
// context help.
#include "report/engine/frPreview.h"

#include "report/engine/frDesigner.h"
#include "report/engine/frExportFilter.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frPageList.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPrintForm.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frSpeedButton.h"

#include "platform/os/FileReplace.h"
#include "platform/os/GlobalMemory.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HelpEntry.h"
#include "platform/vcl/PrintDialogs.h"
#include "platform/vcl/Printers.h"
#include "platform/win/Windows.h"

#include <memory>

namespace {
constexpr Integer ReportFileText = 55211, RemovePageText = 55005, ConfirmText = 55006, PrintCaptionText = 53040,
                  RefusedCaptionText = 55206;

// Pages read from a file hold their layout as it was when they were
// prepared; the report behind them is the template, not what made them.
const char* const LoadedPagesKeepTheirSetupText =
    "The pages shown were loaded from a prepared report file: their page properties were fixed when "
    "the report was prepared and cannot be changed here. Change the page properties of the report "
    "and prepare it again.";

AnsiString PreparedFilter() {
    return LoadReportString(ReportFileText) + " (*.frp)|*.frp";
}

// What the print dialog chose that selects none of the Count pages.
AnsiString NoPageText(const AnsiString& Pages, Integer Which, Integer Count) {
    const AnsiString Kind = Which == 1 ? "odd page" : Which == 2 ? "even page" : "page";
    const AnsiString Range = Pages.empty() ? AnsiString("Printing all pages") : "The page range \"" + Pages + "\"";
    return Range + " selects no " + Kind + " of this report, which has " + IntToStr(Count) +
           (Count == 1 ? " page" : " pages") + ". Nothing was printed.";
}
} // namespace

// ---------------------------------------------------------------- report side

void TfrReport::LoadPreparedReport(const AnsiString& AFileName) {
    TFileStream Stream(AFileName, fmOpenRead | fmShareDenyWrite);
    // Read into a set of its own and taken only whole: a file that does not
    // read leaves the pages, the report information, Rebuildable and the
    // printer (which the file names) as they were.
    auto Read = std::make_unique<TfrEMFPages>(this);
    const AnsiString OldPrinterName = PrinterName;
    const Integer OldPrinterIndex = ReportPrinter ? ReportPrinter->GetPrinterIndex() : -1;
    bool Taken = false;
    ScopeGuard Restore([&] {
        if (Taken) return;
        PrinterName = OldPrinterName;
        if (ReportPrinter && OldPrinterIndex >= 0 && ReportPrinter->GetPrinterIndex() != OldPrinterIndex)
            ReportPrinter->SetPrinterIndex(OldPrinterIndex);
    });
    try {
        Read->LoadFromStream(&Stream);
    } catch (const EReadError& E) {
        // The file is named once, with what was found.
        const AnsiString Shown = ShownFileName(AFileName);
        const AnsiString Prefix = "Stream read error in \"" + Shown + "\": ";
        AnsiString Why = E.GetMessage();
        if (Why.rfind(Prefix, 0) == 0) {
            Why.erase(0, Prefix.size());
            if (!Why.empty() && Why.back() == '.') Why.pop_back();
        }
        EReadError Named("Cannot read the prepared report \"" + Shown + "\": " + Why + ". It was not opened.");
        Named.ErrorCode = E.ErrorCode;
        throw Named;
    }
    Taken = true;
    InfoComment.clear();
    InfoName.clear();
    InfoAuthor.clear();
    InfoVersionMajor.clear();
    InfoVersionMinor.clear();
    InfoVersionRelease.clear();
    InfoVersionBuild.clear();
    InfoPassword.clear();
    delete EMFPages;
    EMFPages = Read.release();
    // What is shown came from the file, not from the template.
    Rebuildable = false;
}

void TfrReport::SavePreparedReport(const AnsiString& AFileName) {
    // Written whole first, then beside the file and over it: a failure, a
    // full disk included, leaves the file as it was.
    TMemoryStream Pages;
    EMFPages->SaveToStream(&Pages);
    SaveStreamReplacing(AFileName, &Pages);
}

// ---------------------------------------------------------------- window

void TfrPreviewForm::LoadBtnClick() {
    // Another file may replace one that held no page.
    if (!EMFPages || !Report) return;
    OpenDialog->SetFilter(PreparedFilter());
    if (OpenDialog->Execute()) LoadPreparedFile(OpenDialog->GetFileName());
}

void TfrPreviewForm::LoadPreparedFile(const AnsiString& AFileName) {
    // The report reads the file whole into its own set first: a file that
    // does not read raises there and the pages shown stay.
    Report->EMFPages->Clear();
    Report->LoadPreparedReport(AFileName);
    AttachReport(Report);
    CurPage = 1;
    FormResize();
    PaintAllowed = false;
    UpdatePageLabel();
    ShowCurrentPage();
    PaintAllowed = true;
    PBox->Invalidate();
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
    if (!HasPages() || !Report || !Printer()) return;
    // A printer added or removed since the list was read is offered as the
    // scheduler has it now.
    if (Printer()->Refresh() && ReportPrinter) ReportPrinter->SetPrinter(Printer());
    if (Printer()->GetPrinters()->GetCount() == 0) return;
    auto* Dialog = new TfrPrintForm(nullptr);
    ScopeGuard Free([Dialog] { Dialog->Free(); });
    Dialog->E1->SetText(IntToStr(Report->DefaultCopies));
    Dialog->CollateCB->SetChecked(Report->DefaultCollate);
    const Integer OldIndex = ReportPrinter ? ReportPrinter->GetPrinterIndex() : 0;
    if (Report->ShowPrintDialog) {
        const Integer Result = ShowDialogForm(Dialog);
        if (Result != mrOk) {
            // However the dialog was left, the printer chosen in it goes.
            Dialog->SetModalResult(Result == mrNone ? mrCancel : Result);
            Dialog->FormDeactivate();
            return;
        }
    }
    const Integer NewIndex = ReportPrinter ? ReportPrinter->GetPrinterIndex() : OldIndex;
    if (Report->RebuildPrinter && NewIndex != OldIndex && Report->Rebuildable) {
        if (!Report->ChangePrinter(OldIndex, NewIndex)) return;
        // A build stopped or failed half-way prints nothing: the pages shown
        // stay, with the printer they were made for.
        bool Stopped = false;
        if (!PreparedWhole(&Stopped)) {
            Report->ChangePrinter(NewIndex, OldIndex);
            // Told as a print stopped before its first page is; a build that
            // failed has had its error shown.
            if (Stopped && Application)
                MessageBoxText("Printing was cancelled. Nothing was sent to the printer.", Application->GetTitle(),
                               MB_OK | MB_ICONINFORMATION);
            return;
        }
        AttachReport(Report);
    }
    AnsiString Pages;
    if (Dialog->RB2->GetChecked())
        Pages = IntToStr(CurPage);
    else if (!Dialog->RB1->GetChecked())
        Pages = Dialog->E2->GetText();
    const Integer Copies = StrToInt(Dialog->E1->GetText());
    const Integer Which = Dialog->CB2->GetItemIndex();
    // A range that selects none of the pages is said, not printed as nothing.
    const Integer Count = EMFPages->GetCount();
    if (frFirstPrintedPage(frParsePageList(Pages, Count), Count, Which) < 0) {
        MessageBoxText(NoPageText(Pages, Which, Count), LoadReportString(PrintCaptionText), MB_OK | MB_ICONWARNING);
        return;
    }
    DetachPages();
    ScopeGuard Attach([&] {
        AttachReport(Report);
        ResetView(false);
    });
    Report->PrintPreparedReport(Pages, Copies, Which, Dialog->CollateCB->GetChecked());
}

void TfrPreviewForm::PageSetupBtnClick() {
    if (!HasPages() || !Report || !ReportPrinter) return;
    // Preparing again would build the template over the loaded pages, and a
    // later Save would write that over the user's file: refused, before
    // anything (the printer included) is changed.
    if (!Report->Rebuildable) {
        MessageBoxText(LoadedPagesKeepTheirSetupText, LoadReportString(RefusedCaptionText),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    PAGESETUPDLGA Setup{};
    Setup.lStructSize = PageSetupRecordSize;
    Setup.hwndOwner = ScrollBox1 ? ScrollBox1->GetHandle() : nullptr;
    Setup.hDevMode = ReportPrinter->DeviceMode;
    Setup.hDevNames = nullptr;
    Setup.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS;
    const TRect& M = EMFPages->GetPageInfo(0).pgMargins;
    // Report pixels to hundredths of a millimetre and back, truncating.
    auto ToHundredths = [](Integer V) { return V * 500 / 18; };
    auto ToPixels = [](Integer V) { return V * 18 / 500; };
    Setup.rtMargin = {ToHundredths(M.Left), ToHundredths(M.Top), ToHundredths(M.Right), ToHundredths(M.Bottom)};
    if (!PageSetupDlgA(&Setup)) return;
    if (Setup.hDevNames) {
        if (auto* Block = static_cast<char*>(GlobalLock(Setup.hDevNames))) {
            const auto* Names = reinterpret_cast<const DEVNAMES*>(Block);
            Printer()->SetPrinter(Block + Names->wDeviceOffset, Block + Names->wDriverOffset,
                                  Block + Names->wOutputOffset, Setup.hDevMode);
            GlobalUnlock(Setup.hDevNames);
        }
        GlobalFree(Setup.hDevNames);
    }
    ReportPrinter->SetPrinter(Printer());
    ReportPrinter->Refresh();
    if (auto* Design = dynamic_cast<TfrPages*>(Report->GetPages()))
        for (Integer I = 0; I < Design->GetCount(); ++I) {
            TfrPage* Page = Design->GetPage(I);
            if (!Page || Page->PageType != ptReport) continue;
            Page->pgMargins = {ToPixels(Setup.rtMargin.Left), ToPixels(Setup.rtMargin.Top),
                               ToPixels(Setup.rtMargin.Right), ToPixels(Setup.rtMargin.Bottom)};
            Page->ChangePaper(ReportPrinter->PaperSize, 0, 0, ReportPrinter->Orientation, ReportPrinter->Bin);
            // The report's own page changed: a designer behind the preview
            // has it to save.
            Report->Modified = true;
        }
    // A build stopped or failed half-way leaves the pages shown as they were.
    if (!PreparedWhole()) return;
    AttachReport(Report);
    ResetView(true);
}

bool TfrPreviewForm::PreparedWhole(bool* Stopped) {
    // The report prepares into its own set while the window keeps the pages
    // it shows; what a stopped or failed build made is dropped.
    const bool Built = Report->PrepareReport();
    if (Built && !Report->StopRequested) return true;
    if (Stopped) *Stopped = Report->StopRequested && Report->ErrorText.empty();
    Report->EMFPages->Clear();
    return false;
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

void TfrPreviewForm::HelpContents() {
    // The help file is the library's while the window is active; a window
    // embedded in a host form never is, so it is set for the request.
    const AnsiString Saved = Application ? Application->GetHelpFile() : AnsiString();
    if (Application) Application->SetHelpFile(frHelpFile);
    ScopeGuard Back([&] {
        if (Application) Application->SetHelpFile(Saved);
    });
    HelpCommand(HELP_FINDER, 0);
}

void TfrPreviewForm::HelpBtnClick() {
    HelpMode = true;
    if (Screen) Screen->SetCursor(crHelp);
    SetCapture(GetHandle());
    // The mouse is captured away from the button: its hover look goes.
    HelpBtn->Perform(CM_MOUSELEAVE, 0, 0);
}
