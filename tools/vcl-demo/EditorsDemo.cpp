// Opens the editors demo: a text editor and a date mask editor. Options: see
// common/DemoOptions.h.
#include "EditorsDemoForm.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TEditorsDemoForm>(Argc, Argv, "Keldro editors",
                                         [](TEditorsDemoForm* Form) { Form->Show(); });
}
