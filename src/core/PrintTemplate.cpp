// A plain template until the card is drawn: one page, one data band "data"
// over the print form's frDBDataSet, one line per backup with its name.
#include "core/PrintTemplate.h"

#include "report/engine/frBandView.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"

#include "platform/rtl/StringList.h"

void LoadPrintTemplate(TfrReport* Report) {
    Report->Clear();
    auto* Pages = dynamic_cast<TfrPages*>(Report->GetPages());
    if (Pages == nullptr) return;
    TfrPage* Page = Pages->GetPage(Pages->Add());
    Page->Name = "Page1";

    auto* Band = new TfrBandView;
    Band->SetBandType(btMasterData);
    Band->Name = "data";
    Band->SetBounds(0, 40, 700, 40);
    Band->DisplayFormatText = "frDBDataSet";
    Band->ObjectPage = Page;
    Page->Objects.push_back(Band);

    auto* Memo = new TfrMemoView;
    Memo->Name = "Memo1";
    Memo->SetBounds(40, 48, 600, 24);
    Memo->Memo->SetText("Backup [LINE#]");
    Memo->ObjectPage = Page;
    Page->Objects.push_back(Memo);
}
