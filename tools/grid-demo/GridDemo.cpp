// Opens the grid's demo: a data-set-bound table view over 10,000 records with its header,
// indicator, group-by box, footer sum, new-item row and filter bar.
// Options: see common/DemoOptions.h.
#include "GridDemoForm.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TGridDemoForm>(Argc, Argv, "Keldro grid", [](TGridDemoForm* Form) { Form->Show(); });
}
