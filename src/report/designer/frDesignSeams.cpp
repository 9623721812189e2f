// What the designer window needs of its surface, history, commands,
// settings and inspector, in one place. Until those are linked in, each
// does the least that keeps the window whole: commands and settings do
// nothing, the page options answer through the dialogs' entry table.
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerInspector.h"
#include "report/designer/frDesignerPage.h"
#include "report/designer/frDesignerSettings.h"
#include "report/designer/frInspector.h"

#include "report/engine/frBandView.h"
#include "report/engine/frDock.h"
#include "report/engine/frLocale.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frWindowPositions.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

void TfrDesignerForm::SurfaceCreate() {
    Surface = new TfrDesignerPage(this);
    Surface->SetName("Surface");
    Surface->SetParent(ScrollBox1);
    Surface->SetShowHint(true);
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

void TfrDesignerForm::CommandPageOptions() {
    LastSaveSucceeded = frCallEntry(frDesignerEntries.PageOptions, this);
}

void TfrDesignerForm::EditorHooksInstall() {}
void TfrDesignerForm::SettingsRead() {
    const TfrDesignerOptions O = frReadDesignerOptions(FirstInstance);
    GridSize = O.GridSize;
    GridAlign = O.GridAlign;
    GridShow = O.GridShow;
    Units = O.Units;
    GrayButtons = O.GrayButtons;
    EditAfterInsert = O.EditAfterInsert;
    ShowContentsWhileMoving = O.ShowContentsWhileMoving;
    PagePosition = O.PagePosition;
    frShowBandTitles = O.BandTitles;
    GetReportLocale()->LocalizedPropNames = O.LocalizedPropNames;
    UnlimitedHeight = O.UnlimitedHeight;
    DisableUndo = O.DisableUndo;
    SyntaxHighlight = O.SyntaxHighlight;
    GB1->SetDown(GridShow);
    GB2->SetDown(GridAlign);
    if (Inspector) {
        RestoreFormPosition(Inspector);
        Inspector->SetNameColumnWidth(O.SplitPos);
        InspectorShow(O.InspectorVisible);
    }
    if (FirstInstance && O.FieldsWindowVisible) ShowFieldsWindow(true);
    for (TfrToolBar* Bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        RestoreToolBarPosition(Bar);
    Panel6->SetBounds(Panel6->GetLeft(), Panel6->GetTop(), std::max(26, Panel6->GetWidth()),
                      std::max(26, Panel6->GetHeight()));
    if (Panel6->GetControlCount() < 2) Panel6->Hide();
    for (TfrDock* D : {frDock1, frDock2, frDock3, frDock4})
        D->AdjustBounds();
    RestoreFormPosition(this);
    UpdateStatus();
}

void TfrDesignerForm::SettingsWrite() {
    TfrDesignerOptions O;
    O.GridSize = GridSize;
    O.GridAlign = GridAlign;
    O.GridShow = GridShow;
    O.Units = Units;
    O.GrayButtons = GrayButtons;
    O.EditAfterInsert = EditAfterInsert;
    O.ShowContentsWhileMoving = ShowContentsWhileMoving;
    O.PagePosition = PagePosition;
    O.BandTitles = frShowBandTitles;
    O.LocalizedPropNames = GetReportLocale()->LocalizedPropNames;
    O.UnlimitedHeight = UnlimitedHeight;
    O.DisableUndo = DisableUndo;
    O.SyntaxHighlight = SyntaxHighlight;
    O.InspectorVisible = InspectorShowing();
    if (Inspector) O.SplitPos = Inspector->GetNameColumnWidth();
    O.FieldsWindowVisible = FieldsWindow && FieldsWindow->GetVisible();
    frWriteDesignerOptions(O);
    for (TfrToolBar* Bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6}) {
        if (Bar != Panel6 || FirstInstance) SaveToolBarPosition(Bar);
        Bar->Hide();
    }
    if (Inspector) SaveFormPosition(Inspector);
    SaveFormPosition(this);
}

void TfrDesignerForm::SettingsSetUnits(Byte Value) {
    Units = Value;
    InspectorRefresh();
}

namespace {

// What the inspector needs of this window.
TfrInspectorSite SiteOf(TfrDesignerForm* F) {
    TfrInspectorSite Site;
    Site.Page = F->Page;
    Site.PageNumber = F->CurrentPageIndex + 1;
    Site.Units = F->Units;
    Site.RecordEditUndo = [F] { F->HistoryRecordEdit(); };
    Site.SetModified = [F] { F->SetModified(true); };
    Site.ShowPage = [F] { F->SetCurrentPage(F->CurrentPageIndex); };
    Site.AfterApply = [F] {
        F->RedrawPage();
        frCallEntry(frDesignerEntries.SelectionChanged, F);
        F->UpdateStatus();
    };
    return Site;
}

} // namespace

void TfrDesignerForm::InspectorCreate() {
    if (!Inspector) Inspector = new TfrInspForm(nullptr);
    Inspector->ClearRows();
    Inspector->OnRowChanged = [this](Integer Index) {
        TfrInspectorSite Site = SiteOf(this);
        frApplyInspectorRow(Inspector, Site, Index);
    };
    Inspector->OnRollChanged = [this](TObject*) { ArrangeToolWindows(); };
    Inspector->OnObjectChosen = [this](const AnsiString& Name) { SelectObject(Name); };
    Inspector->OnListObjects = [this](TStrings* Items) {
        auto* Pages = Report() ? dynamic_cast<TfrPages*>(Report()->GetPages()) : nullptr;
        frListInspectorObjects(Page, Pages ? Pages->GetCount() : 0, Items);
    };
}

void TfrDesignerForm::InspectorRefresh() {
    if (!Inspector) return;
    TfrInspectorSite Site = SiteOf(this);
    frFillInspector(Inspector, Site);
}

void TfrDesignerForm::InspectorFree() {
    delete Inspector;
    Inspector = nullptr;
}

void TfrDesignerForm::InspectorShow(bool Show) {
    if (!Inspector) return;
    if (Show)
        Inspector->Show();
    else
        Inspector->Hide();
}

bool TfrDesignerForm::InspectorShowing() const {
    return Inspector && Inspector->GetVisible();
}

TForm* TfrDesignerForm::InspectorWindow() const {
    return Inspector;
}
