// Opens the editors demo: the text and mask editors and the data-bound
// editors on a memory table. Options: see
// common/DemoOptions.h.
#include "EditorsDemoForm.h"
#include "common/DemoMain.h"

int main(int Argc, char** Argv) {
    return RunDemoForm<TEditorsDemoForm>(Argc, Argv, "Keldro editors",
                                         [](TEditorsDemoForm* Form) { Form->Show(); });
}
