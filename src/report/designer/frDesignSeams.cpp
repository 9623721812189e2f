// What the designer window needs of its surface, history, commands,
// settings and inspector, in one place. Until those are linked in, each
// does the least that keeps the window whole: a plain panel stands for the
// surface, commands and settings do nothing, the page options answer
// through the dialogs' entry table.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"

#include "report/engine/frPage.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

void TfrDesignerForm::SurfaceCreate() {
    auto* P = new TPanel(this);
    P->SetName("Surface");
    P->SetCaption("");
    P->SetBevelOuter(bvNone);
    P->SetColor(clWhite);
    P->SetParent(ScrollBox1);
    P->SetPopupMenu(Popup1);
    P->SetShowHint(true);
    SurfaceStandIn = P;
}

TWinControl* TfrDesignerForm::SurfaceControl() const {
    return SurfaceStandIn;
}

void TfrDesignerForm::SurfacePlace() {
    if (!SurfaceStandIn || !Page || CurrentPageType == 1) return;
    const Integer W = Page->PrnInfo.PageWidth, H = Page->PrnInfo.PageHeight;
    SurfaceStandIn->SetBounds(10, 10, W, UnlimitedHeight ? 3 * H : H);
}

void TfrDesignerForm::SurfaceRedraw() {
    if (SurfaceStandIn) SurfaceStandIn->Invalidate();
}

void TfrDesignerForm::SurfaceResetMouse() {}
void TfrDesignerForm::SurfaceComputeBounds() {}
void TfrDesignerForm::SurfaceSortBands() {}

void TfrDesignerForm::SurfaceAfterChange() {
    SurfaceRedraw();
}

void TfrDesignerForm::HistoryClear() {}
void TfrDesignerForm::HistoryRecordEdit() {
    SetModified(true);
}
void TfrDesignerForm::CommandsBind() {}
void TfrDesignerForm::CommandStatesUpdate() {}
void TfrDesignerForm::CommandSave() {}

void TfrDesignerForm::CommandPageOptions() {
    LastSaveSucceeded = frCallEntry(frDesignerEntries.PageOptions, this);
}

void TfrDesignerForm::CommandKeyDown(Word&, TShiftState) {}
void TfrDesignerForm::EditorHooksInstall() {}
// The settings (frDesignerSettings.cpp) and the inspector's hooks
// (frDesignerInspector.cpp) are defined with their areas.
