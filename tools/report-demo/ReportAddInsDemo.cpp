/*
 * Builds a form with a paint box and two buttons, and holds a bar code view and a chart view that
 * are drawn onto the paint box by hand. A button runs its view's editor and then invalidates the
 * sheet, so the next paint shows what the editor left in the view. Painting changes the report
 * library's global DocMode while the views draw and puts it back afterwards.
 */
#include "report-demo/ReportAddInsDemo.h"

#include "report/engine/frFormLayout.h"
#include "report/engine/frGlobals.h"
#include "report/objects/frBarCodeView.h"
#include "report/objects/frBarcod.h"
#include "report/objects/frChartView.h"

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

namespace {

constexpr int ClientW = 560, ClientH = 392;
constexpr TfrFormLayout SheetPlace{"Sheet", 8, 8, 544, 340};
constexpr TfrFormLayout BarCodeButtonPlace{"BarCodeButton", 8, 358, 120, 25};
constexpr TfrFormLayout ChartButtonPlace{"ChartButton", 136, 358, 120, 25};

} // namespace

TReportAddInsForm::TReportAddInsForm(TComponent* AOwner)
    : TForm(AOwner), BarCode(std::make_unique<TfrBarCodeView>()), Chart(std::make_unique<TfrChartView>()) {
    SetCaption("Bar code and chart");
    SetColor(clBtnFace);
    SetClientWidth(ClientW);
    SetClientHeight(ClientH);
    Sheet = PlaceOnForm<TPaintBox>(this, SheetPlace);
    Sheet->OnPaint = [this](TObject*) { PaintSheet(); };
    BarCodeButton = PlaceOnForm<TButton>(this, BarCodeButtonPlace);
    BarCodeButton->SetCaption("Bar code...");
    BarCodeButton->OnClick = [this](TObject*) {
        BarCode->ShowEditor();
        Sheet->Invalidate();
    };
    ChartButton = PlaceOnForm<TButton>(this, ChartButtonPlace);
    ChartButton->SetCaption("Chart...");
    ChartButton->OnClick = [this](TObject*) {
        Chart->ShowEditor();
        Sheet->Invalidate();
    };

    // Its width follows the symbol when drawn.
    BarCode->SetBounds(30, 30, 100, 100);
    // Code 128 set C packs two digits into each symbol, so the text must be digits and even in
    // number; the eight here make four pairs.
    BarCode->BarType = bcCode128C;
    BarCode->Memo->Clear();
    BarCode->Memo->Add("20261213");

    Chart->SetBounds(300, 30, 230, 200);
    Chart->FrameTyp = 15;
    Chart->Options.ChartType = 0;
    Chart->Options.ShowAxis = 1;
    Chart->Memo->Clear();
    // The two lines are read side by side: the first names the points, the second gives their
    // values in the same order, so Jan is 4 and Apr is 9.
    Chart->Memo->Add("Jan;Feb;Mar;Apr;");
    Chart->Memo->Add("4;7;3;9;");
}

TReportAddInsForm::~TReportAddInsForm() = default;

void TReportAddInsForm::PaintSheet() {
    TCanvas* C = Sheet->GetCanvas();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(clWhite);
    C->FillRect(Sheet->GetClientRect());
    // As a prepared page shows them.
    const Integer SavedMode = DocMode;
    // The guard restores the mode on leaving the method, also when a Draw throws; other users of
    // the global would otherwise stay in mode 1.
    ScopeGuard Restore([SavedMode] { DocMode = SavedMode; });
    DocMode = 1;
    BarCode->Draw(C);
    Chart->Draw(C);
}
