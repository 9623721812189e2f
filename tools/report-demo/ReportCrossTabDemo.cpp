/*
 * Fills a memory table with generated sales, builds a one-page report with a title and a cross-tab
 * over that table, and prepares it, all in the constructor. When asked to show it, the constructor
 * also opens the preview and keeps a pointer to its window. The table and the report belong to one
 * owner component, which the destructor frees before it shuts down the add-in objects, and it
 * shuts those down only if this object started them.
 */
#include "report-demo/ReportCrossTabDemo.h"

#include "report/objects/frCrossView.h"
#include "report/objects/frObjects.h"

#include "report/engine/frBandView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreview.h"
#include "report/engine/frReport.h"
#include "storage/memtable/MemTable.h"

#include "platform/db/Field.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/StringList.h"

TReportCrossTabDemo::TReportCrossTabDemo(bool Show) : Owner(std::make_unique<TComponent>(nullptr)) {
    // Must be read before the next call, which would make the answer true in either case. It keeps
    // the destructor from shutting down add-in objects that someone else had started.
    InitedObjects = !frReportObjectsInitialized();
    frInitReportObjects();
    Table = new TkbmMemTable(Owner.get());
    Table->SetName("SalesTable");
    Table->GetFieldDefs()->Add("REGION", ftString, 20);
    Table->GetFieldDefs()->Add("PRODUCT", ftString, 20);
    Table->GetFieldDefs()->Add("QUARTER", ftInteger);
    Table->GetFieldDefs()->Add("AMOUNT", ftFloat);
    Table->Open();
    const char* Regions[] = {"North", "South", "West"};
    const char* Products[] = {"Coil", "Headphones", "Pinpointer"};
    Integer N = 0;
    for (const char* Region : Regions)
        for (const char* Product : Products)
            for (Integer Quarter = 1; Quarter <= 4; ++Quarter)
                for (Integer Sale = 0; Sale < 2; ++Sale, ++N) {
                    Table->Append();
                    Table->FieldByName("REGION")->SetAsString(Region);
                    Table->FieldByName("PRODUCT")->SetAsString(Product);
                    Table->FieldByName("QUARTER")->SetAsInteger(Quarter);
                    // N counts the sales through all four loops, 0 to 71, and gives repeatable
                    // amounts from 10 to 99: 10, 47, 84, 31 and so on. As 37 and 90 share no
                    // factor, no amount occurs twice, so the largest in a cell is never a tie.
                    Table->FieldByName("AMOUNT")->SetAsFloat(10 + (N * 37) % 90);
                    Table->Post();
                }

    Report = new TfrReport(Owner.get());
    Report->SetName("CrossTabReport");
    auto* Pages = new TfrPages(Report);
    Report->SetPages(Pages);
    Report->Activate();
    TfrPage* Page = Pages->GetPage(Pages->Add());
    Page->Name = "Page1";
    auto* Title = new TfrBandView;
    Title->SetBandType(btReportTitle);
    Title->Name = "Title";
    Title->SetBounds(0, 10, 700, 40);
    Title->ObjectPage = Page;
    Page->Objects.push_back(Title);
    auto* Caption = new TfrMemoView;
    Caption->Name = "TitleText";
    Caption->SetBounds(10, 14, 400, 18);
    Caption->Memo->SetText("Sales by region and quarter");
    Caption->ObjectPage = Page;
    Page->Objects.push_back(Caption);
    auto* Cross = new TfrCrossView;
    Cross->Name = "Cross1";
    Cross->SetBounds(10, 60, 348, 94);
    // One line each for the table, the row fields, the column fields and the cell values. The
    // first line must match the name set on the table above. AMOUNT stands twice, once for the sum
    // and once with "max" for the largest.
    Cross->Memo->SetText("SalesTable\r\nREGION+;PRODUCT;\r\nQUARTER;\r\nAMOUNT+;AMOUNT+max;");
    // The left sides repeat entries of the memo's field lists, so a change to an entry there has
    // to be made here as well.
    Cross->Dictionary->SetText("AMOUNT+=Sum\r\nAMOUNT+max=Largest\r\nQUARTER=Quarter");
    Cross->ObjectPage = Page;
    Page->Objects.push_back(Cross);
    Cross->CreateTemplateMemos();

    Report->ShowProgress = false;
    // With a preview that is not modal, ShowPreparedReport returns while the window is open, and
    // the code below can find and place it.
    Report->ModalPreview = false;
    Report->Title = "Cross-tab";
    Prepared = Report->PrepareReportPages();
    // Window stays null on this path, so callers must test it before use.
    if (!Show || !Prepared) return;
    Report->ShowPreparedReport();
    // The preview form is looked up among the report's components; if there were several, the last
    // would be kept.
    for (Integer I = 0; I < Report->GetComponentCount(); ++I)
        if (auto* W = dynamic_cast<TfrPreviewForm*>(Report->GetComponent(I))) Window = W;
    if (Window) {
        Window->SetWindowState(wsNormal);
        Window->SetBounds(80, 80, 900, 720);
    }
}

TReportCrossTabDemo::~TReportCrossTabDemo() {
    // Freed by hand because members are destroyed only after this body has run: the report and its
    // cross-tab would otherwise outlive the add-in objects' shutdown below.
    Owner.reset();
    if (InitedObjects)
        frDoneReportObjects();
}
