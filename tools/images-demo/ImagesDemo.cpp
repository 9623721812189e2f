// Opens the image controls demo. Options: see common/DemoOptions.h.
#include "ImagesDemoForm.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TImagesDemoForm>(Argc, Argv, "Keldro image controls");
}
