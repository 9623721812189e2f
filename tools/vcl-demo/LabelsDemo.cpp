// Opens the labels demo: the welcome labels and the about page's link label.
// Options: see common/DemoOptions.h.
#include "LabelsDemoForm.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TLabelsDemoForm>(Argc, Argv, "Keldro labels");
}
