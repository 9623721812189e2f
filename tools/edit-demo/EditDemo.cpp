// Opens the editor framework's demo: bare editors in every border style,
// with buttons in every button style and a hot-tracking row. Options: see
// common/DemoOptions.h.
#include "EditDemoForm.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TEditDemoForm>(Argc, Argv, "Keldro editors",
                                      [](TEditDemoForm* Form) { Form->Show(); });
}
