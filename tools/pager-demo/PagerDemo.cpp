// Opens the pager demo: the backup page's seven-page pager. Options: see
// common/DemoOptions.h.
#include "PagerDemoForm.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TPagerDemoForm>(Argc, Argv, "Keldro pager");
}
