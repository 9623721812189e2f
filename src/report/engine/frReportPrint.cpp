// Printing prepared pages: the report's print job through the report
// printer and the platform's printer object.
#include "report/engine/frReport.h"

#include "report/engine/frLocale.h"
#include "report/engine/frPageList.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPrintPage.h"
#include "report/engine/frPrinter.h"

#include "platform/rtl/Arith.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"

namespace {
constexpr Integer UntitledText = 55209;

Integer Scale(Integer Value, Integer Device, Integer Pixels) {
    return Pixels ? static_cast<Integer>(Round(static_cast<double>(Value) * Device / Pixels)) : 0;
}

bool Wanted(Integer PageNo, Integer Which) {
    return !(Which == 1 && PageNo % 2 == 0) && !(Which == 2 && PageNo % 2 == 1);
}
} // namespace

TRect frPrintPageRect(const TfrPageInfo& Info) {
    const TfrPageMetrics& M = Info.PrnInfo;
    if (Info.UseMargins)
        return {-M.DevOffsetX, -M.DevOffsetY, M.DevPageWidth - M.DevOffsetX, M.DevPageHeight - M.DevOffsetY};
    const TRect& G = Info.pgMargins;
    return {Scale(G.Left, M.DevPrintableWidth, M.PrintableWidth),
            Scale(G.Top, M.DevPrintableHeight, M.PrintableHeight),
            M.DevPrintableWidth - Scale(G.Right, M.DevPrintableWidth, M.PrintableWidth),
            M.DevPrintableHeight - Scale(G.Bottom, M.DevPrintableHeight, M.PrintableHeight)};
}

void TfrReport::DoPrintReport(const AnsiString& PageNumbers, Integer Copies, Integer Which, bool Collate) {
    TPrinter* Device = Printer();
    ReportPrinter->SetPrinter(Device);
    const Integer Count = EMFPages->GetCount();
    const TfrPageList List = frParsePageList(PageNumbers, Count);
    if (Copies <= 0) Copies = 1;
    // A choice that selects no page starts no job at all.
    const Integer First = frFirstPrintedPage(List, Count, Which);
    if (First < 0) return;

    auto Apply = [&](const TfrPageInfo& Info) {
        ReportPrinter->SetPrinterInfo(Info.pgSize, Info.pgWidth, Info.pgHeight, Info.pgBin, Info.pgOr, true);
        // Applying a paper resets the device's copies; a job that repeats
        // its pages in the driver keeps its count across a paper change.
        Device->SetCopies(Collate ? 1 : Copies);
    };
    // The first page that prints sets the sheet: a job opened on another
    // page's paper would go out as a blank sheet ahead of it.
    TfrPageInfo& FirstInfo = EMFPages->GetPageInfo(First);
    Apply(FirstInfo);
    ReportPrinter->FillPrnInfo(FirstInfo.PrnInfo);
    Device->SetTitle(Title.empty() ? LoadReportString(UntitledText) : Title);
    if (OnPrintReport) OnPrintReport();

    const Integer Passes = Collate ? Copies : 1;
    Device->BeginDoc();
    try {
        bool FirstInJob = true;
        for (Integer Pass = 0; Pass < Passes; ++Pass)
            for (Integer I = 0; I < Count; ++I) {
                if (!List.Contains(I + 1) || !Wanted(I + 1, Which)) continue;
                TfrPageInfo& Info = EMFPages->GetPageInfo(I);
                if (ReportPrinter->IsEqual(Info.pgSize, Info.pgWidth, Info.pgHeight, Info.pgBin, Info.pgOr)) {
                    if (!FirstInJob) Device->NewPage();
                } else {
                    Device->EndDoc();
                    Apply(Info);
                    Device->BeginDoc();
                }
                FirstInJob = false;
                ReportPrinter->FillPrnInfo(Info.PrnInfo);
                Info.Visible = true;
                EMFPages->Draw(I, Device->GetCanvas(), frPrintPageRect(Info));
                Info.Visible = false;
                EMFPages->Draw(I, Device->GetCanvas(), TRect{0, 0, 0, 0});
                ReportProgress(I + 1);
                if (Application) Application->ProcessMessages();
                if (StopRequested) {
                    Device->Abort();
                    EMFPages->TellPicturesNotDrawn();
                    return;
                }
            }
        Device->EndDoc();
    } catch (...) {
        // A failed page leaves no half job behind.
        Device->Abort();
        throw;
    }
    EMFPages->TellPicturesNotDrawn();
}
