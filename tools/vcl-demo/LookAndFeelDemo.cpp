// Opens the look-and-feel demo: the standard, flat and ultra-flat painters
// side by side. Options: see common/DemoOptions.h.
#include "LookAndFeelDemoForm.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TLookAndFeelDemoForm>(Argc, Argv, "Keldro look and feel", [](TLookAndFeelDemoForm* Form) {
        Form->Show();
        Form->OpenPopup();
    });
}
