/*
 * Creates an RTF filter and a workbook filter with preset options and saves a given report through
 * either one. The presets switch the options dialogs off, and the constructor switches them on
 * again afterwards, so that order matters. The filters belong to the owner component, while the
 * report is only borrowed and must outlive the saves.
 */
#include "report-demo/ReportExportDemo.h"

#include "report/engine/frReport.h"
#include "report/objects/PsfrEXCELExport.h"
#include "report/objects/PsfrRTFExport.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Files.h"

// Sets ShowDialog to false as well, so a caller who wants the dialog must set it after this call.
void ApplyPrintFormSettings(TPsfrRTFExport* Filter) {
    Filter->Default = true;
    Filter->ShowDialog = false;
    Filter->Author = "Keldro";
    Filter->Creator = "Keldro";
    Filter->Title = "Order";
    Filter->ImagePixelFormat = pf32bit;
    Filter->SetExportImageFormat(PsFR_E::ifJPG);
    Filter->GraphicDataInBinary = true;
}

void ApplyPrintFormSettings(TPsfrEXCELExport* Filter) {
    // The workbook is set up to carry neither pictures nor frames, and the line below turns rich
    // text into plain text.
    Filter->ShowDialog = false;
    Filter->ExportImages = false;
    Filter->ExportFrames = false;
    Filter->SetLineSpacing(lsActual);
    Filter->GetPositionalGridDimensions()->SetWidth(15346);
    Filter->GetPositionalGridDimensions()->SetHeight(4234);
    Filter->SetRichTextEncodingType(rtPlainText);
}

TReportExportDemo::TReportExportDemo(TfrReport* AReport)
    : Owner(std::make_unique<TComponent>(nullptr)), Report(AReport) {
    RTFExport = new TPsfrRTFExport(Owner.get());
    RTFExport->SetName("RTFExport");
    ApplyPrintFormSettings(RTFExport);
    // The demonstration shows what the user would set.
    RTFExport->ShowDialog = true;
    WorkbookExport = new TPsfrEXCELExport(Owner.get());
    WorkbookExport->SetName("PsfrEXCELExport1");
    ApplyPrintFormSettings(WorkbookExport);
    WorkbookExport->ShowDialog = true;
}

TReportExportDemo::~TReportExportDemo() = default;

bool TReportExportDemo::SaveRTF(const AnsiString& FileName) {
    // Removed first so that the check at the end can only find a file written by this export. A
    // cancelled dialog therefore also costs the earlier file of that name.
    DeleteFileIfExists(FileName);
    Report->ExportTo(RTFExport, FileName);
    return FileExists(FileName);
}

bool TReportExportDemo::SaveWorkbook(const AnsiString& FileName) {
    DeleteFileIfExists(FileName);
    Report->ExportTo(WorkbookExport, FileName);
    return FileExists(FileName);
}
