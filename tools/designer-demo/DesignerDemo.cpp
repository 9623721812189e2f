/*
 * Builds a small report in memory and opens the report designer on it. The constructor prepares
 * the designer and the add-in objects, adds two pages, turns each row of a constant table into a
 * view on one of them, and shows the window last, published through the global frDesigner. The
 * destructor clears that pointer, then frees the window, the report and the add-ins before it
 * closes the designer.
 */
#include "designer-demo/DesignerDemo.h"

#include "report/designer/frDesign.h"
#include "report/engine/frBandView.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frLineView.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"
#include "report/objects/frObjects.h"

#include "platform/rtl/StringList.h"

namespace {

// Kind, name, page, bounds, band type or sub-report target, first line.
struct TSampleObject {
    Byte Kind;
    const char* Name;
    Integer Page;
    Integer X, Y, W, H;
    // Page targets count from 0, so the 1 in the Notes row names the second page. Memos leave it
    // 0.
    Integer Extra;
    const char* Text;
};
constexpr TSampleObject Sample[] = {
    {gtBand, "Title", 0, 0, 40, 718, 40, btReportTitle, ""},
    {gtMemo, "Heading", 0, 20, 48, 300, 24, 0, "Finds of the season"},
    {gtBand, "Master", 0, 0, 120, 718, 24, btMasterData, ""},
    {gtMemo, "Depth", 0, 20, 122, 96, 20, 0, "[Depth]"},
    {gtMemo, "Target", 0, 130, 122, 200, 20, 0, "[Target]"},
    {gtSubReport, "Notes", 0, 20, 200, 300, 40, 1, ""},
    {gtMemo, "Note", 1, 20, 40, 400, 20, 0, "Notes on the ground"},
};

} // namespace

TDesignerDemo::TDesignerDemo() : Globals(std::make_unique<TfrGlobals>()), Report(std::make_unique<TfrReport>()) {
    frInitDesigner();
    // The add-in objects the program registers: their buttons on the
    // Objects bar, and a report holding one opens as in the program. A test
    // that registered them already keeps them its own.
    OwnsAddIns = !frReportObjectsInitialized();
    if (OwnsAddIns) frInitReportObjects();
    Report->SetName("SampleReport");
    Report->Activate();
    auto* Pages = static_cast<TfrPages*>(Report->GetPages());
    // Both pages must exist before the table is walked, because its rows address them by index.
    for (Integer I = 0; I < 2; ++I)
        Pages->GetPage(Pages->Add())->CreateUniqueName();
    for (const TSampleObject& O : Sample) {
        TfrView* V = CreateReportObject(O.Kind, "");
        V->Name = O.Name;
        V->Left = O.X;
        V->Top = O.Y;
        V->Width = O.W;
        V->Height = O.H;
        if (auto* Band = dynamic_cast<TfrBandView*>(V)) Band->SetBandType(Byte(O.Extra));
        if (auto* Sub = dynamic_cast<TfrSubReportView*>(V)) Sub->SubReportPageIndex = O.Extra;
        if (*O.Text && V->Memo) V->Memo->Add(O.Text);
        Pages->GetPage(O.Page)->Objects.push_back(V);
    }
    Window = std::make_unique<TfrDesignerForm>(true);
    frDesigner = Window.get();
    Window->SetWindowState(wsNormal);
    Window->SetBounds(0, 0, 1000, 700);
    Window->Show();
}

TDesignerDemo::~TDesignerDemo() {
    // Compared while Window still holds the address, and left alone if another designer has taken
    // its place.
    if (frDesigner == Window.get()) frDesigner = nullptr;
    // Freed by hand, since members would otherwise live until after frDoneReportObjects and
    // frDoneDesigner have run.
    Window.reset();
    Report.reset();
    if (OwnsAddIns) frDoneReportObjects();
    frDoneDesigner();
}
