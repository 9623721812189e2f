// Opens the demo form: an edit, a button, a check box, a list box and a
// string grid. Options: see common/DemoOptions.h.
#include "DemoForm.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TDemoForm>(Argc, Argv, "Keldro controls");
}
