#include "report-demo/ReportExportDemo.h"

#include "report/engine/frReport.h"
#include "report/objects/PsfrRTFExport.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Files.h"

void ApplyPrintFormSettings(TPsfrRTFExport* Filter) {
    Filter->Default = true;
    Filter->ShowDialog = false;
    Filter->Author = "Keldro";
    Filter->Creator = "Keldro";
    Filter->Title = "Order";
    Filter->ImagePixelFormat = pf32bit;
    Filter->SetExportImageFormat(ifJPG);
    Filter->GraphicDataInBinary = true;
}

TReportExportDemo::TReportExportDemo(TfrReport* AReport)
    : Owner(std::make_unique<TComponent>(nullptr)), Report(AReport) {
    RTFExport = new TPsfrRTFExport(Owner.get());
    RTFExport->SetName("RTFExport");
    ApplyPrintFormSettings(RTFExport);
    // The demonstration shows what the user would set.
    RTFExport->ShowDialog = true;
}

TReportExportDemo::~TReportExportDemo() = default;

bool TReportExportDemo::SaveRTF(const AnsiString& FileName) {
    DeleteFileIfExists(FileName);
    Report->ExportTo(RTFExport, FileName);
    return FileExists(FileName);
}
