#include "report-demo/ReportPreviewDemo.h"

#include "report-demo/ReportDemo.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPreview.h"
#include "report/engine/frReport.h"

TReportPreviewDemo::TReportPreviewDemo(Integer Records)
    : Globals(std::make_unique<TfrGlobals>()), Demo(std::make_unique<TReportDemo>(Records)) {
    TfrReport* Report = Demo->Report;
    Report->ShowProgress = false;
    Report->ModalPreview = false;
    Report->Title = "Demo";
    Report->PrepareReportPages();
    Report->ShowPreparedReport();
    for (Integer I = 0; I < Report->GetComponentCount(); ++I)
        if (auto* W = dynamic_cast<TfrPreviewForm*>(Report->GetComponent(I))) Window = W;
    // Beside the controls window rather than over the whole screen.
    if (Window) {
        Window->SetWindowState(wsNormal);
        Window->SetBounds(40, 40, 900, 720);
    }
}

TReportPreviewDemo::~TReportPreviewDemo() {
    // The windows go with the report, before the library's state.
    Demo.reset();
    Globals.reset();
}
