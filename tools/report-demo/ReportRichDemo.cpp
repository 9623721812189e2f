/*
 * Builds a one-page report by hand, with no stored form: a title band and a rich-text object on
 * page 0. The constructor leaves Report and Rich ready, EditRich changes Rich in place, and
 * ShowPreview prepares the report anew, so it shows the edits made before it.
 */
#include "report-demo/ReportRichDemo.h"

#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreview.h"
#include "report/engine/frReport.h"
#include "report/objects/frObjects.h"
#include "report/objects/frRichView.h"

#include "platform/rtl/Component.h"
#include "platform/vcl/ComCtrls.h"

TReportRichDemo::TReportRichDemo(const char* Rtf)
    : Globals(TfrGlobals::Instance() ? nullptr : std::make_unique<TfrGlobals>()),
      Owner(std::make_unique<TComponent>(nullptr)) {
    // Runs before the first report object is made; the destructor undoes it once the report is
    // gone.
    frInitReportObjects();
    Report = new TfrReport(Owner.get());
    Report->SetName("RichReport");
    Report->ShowProgress = false;
    Report->ModalPreview = false;
    Report->Title = "Rich text";
    auto* Pages = new TfrPages(Report);
    Report->SetPages(Pages);
    Report->Activate();
    Pages->Add();
    TfrPage* Page = Pages->GetPage(0);
    auto* Band = new TfrBandView;
    Band->SetBandType(btReportTitle);
    Band->Name = "Title";
    Band->SetBounds(0, 40, 700, 60);
    // The page link and the place in Objects are set separately; both are needed.
    Band->ObjectPage = Page;
    Page->Objects.push_back(Band);
    Rich = new TfrRichView;
    Rich->Name = "Rich1";
    Rich->SetBounds(40, 44, 500, 40);
    Rich->FrameTyp = 0;
    Rich->ObjectPage = Page;
    Rich->RichEdit->LoadRtf(Rtf);
    Page->Objects.push_back(Rich);
}

TReportRichDemo::~TReportRichDemo() {
    // The windows go with the report, before the objects' start-up state.
    Owner.reset();
    frDoneReportObjects();
    // Does nothing when the program had its own globals, as Globals is then null.
    Globals.reset();
}

void TReportRichDemo::EditRich() {
    Rich->ShowEditor();
}

TfrPreviewForm* TReportRichDemo::ShowPreview() {
    Report->PrepareReportPages();
    Report->ShowPreparedReport();
    TfrPreviewForm* Window = nullptr;
    // The last preview form among the report's components wins; with none, the result is null.
    for (Integer I = 0; I < Report->GetComponentCount(); ++I)
        if (auto* W = dynamic_cast<TfrPreviewForm*>(Report->GetComponent(I))) Window = W;
    if (Window) {
        Window->SetWindowState(wsNormal);
        Window->SetBounds(40, 40, 800, 600);
    }
    return Window;
}
