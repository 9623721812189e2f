// Opens the grid's demo: a data-set-bound table view over 10,000 records with its header,
// indicator, group-by box, footer sum, new-item row and filter bar; the top master row opens
// with its detail finds shown.
// Options: see common/DemoOptions.h.
#include "GridDemoForm.h"
#include "ui/grid/cxGridRows.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TGridDemoForm>(Argc, Argv, "Keldro grid", [](TGridDemoForm* Form) {
        Form->Show();
        if (Form->View->GetViewData()->GetRecordCount() > 0) Form->View->GetViewData()->GetRecord(0)->Expand(false);
    });
}
