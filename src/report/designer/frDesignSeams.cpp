// What the designer window needs of its surface, history, commands,
// settings and inspector, in one place. Until those are linked in, each
// does the least that keeps the window whole: commands and settings do
// nothing, the page options answer through the dialogs' entry table.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerPage.h"

#include "report/engine/frPage.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

void TfrDesignerForm::SurfaceCreate() {
    Surface = new TfrDesignerPage(this);
    Surface->SetName("Surface");
    Surface->SetParent(ScrollBox1);
    Surface->SetShowHint(true);
    Surface->SetPopupMenu(Popup1);
}

TWinControl* TfrDesignerForm::SurfaceControl() const {
    return Surface ? static_cast<TWinControl*>(Surface) : SurfaceStandIn;
}

void TfrDesignerForm::SurfacePlace() {
    if (Surface) Surface->Place();
}

void TfrDesignerForm::SurfaceRedraw() {
    if (Surface && Surface->HandleAllocated()) Surface->Draw(10000, nullptr);
}

void TfrDesignerForm::SurfaceResetMouse() {
    if (Surface) Surface->ResetMouseState();
}

void TfrDesignerForm::SurfaceComputeBounds() {
    if (Surface) Surface->ComputeSelectionBounds();
}

void TfrDesignerForm::SurfaceSortBands() {
    if (Page) SortBands(Page->Objects);
}

void TfrDesignerForm::SurfaceAfterChange() {
    if (!Surface || !Surface->HandleAllocated() || !Page) return;
    Surface->DrawMarks(1);
    Surface->Draw(Surface->TopSelected(), nullptr);
}

void TfrDesignerForm::SurfaceObjectFreeing(TObject* Freed) {
    if (Surface) Surface->ObjectFreeing(Freed);
}

void TfrDesignerForm::CommandPageOptions() {
    LastSaveSucceeded = frCallEntry(frDesignerEntries.PageOptions, this);
}

// The settings (frDesignerSettings.cpp) and the inspector's hooks
// (frDesignerInspector.cpp) are defined with their areas.
