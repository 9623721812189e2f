/*
 * Runs a tool window with data sets above and their fields below, divided by a hand-made splitter.
 * Lists ties the two list boxes to the current dictionary and is refilled at creation and by
 * Refresh, while frPickerMemory keeps the last chosen data set beyond the window's life.
 * FSplitterPos is the height of the upper list, read from the registry in the constructor and
 * written back in the destructor. Whether the window is rolled up is judged from its height alone,
 * with UnrolledHeight holding the height to return to.
 */
#include "report/designer/frInsFieldsForm.h"

#include "report/designer/frDesignerSettings.h"
#include "report/designer/frExprForm.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Registry.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"

#include <algorithm>

namespace {

constexpr Integer DefaultSplitterPos = 120, SplitterH = 2, DefaultHeight = 300, DefaultWidth = 180;

} // namespace

TfrInsFieldsForm::TfrInsFieldsForm(TComponent* AOwner) : TForm(AOwner) {
    SetName("frInsFieldsForm");
    SetCaption("Insert data field");
    SetBorderStyle(bsSizeToolWin);
    SetBounds(0, 0, DefaultWidth, DefaultHeight);
    {
        TRegIniFile Ini(ReportRegistryKey);
        FSplitterPos = std::max<Integer>(0, Ini.ReadInteger(frFieldsWindowSection, "SplitterPos", DefaultSplitterPos));
    }
    DatasetsLB = new TListBox(this);
    DatasetsLB->SetName("DatasetsLB");
    DatasetsLB->SetParent(this);
    DatasetsLB->SetAlign(alTop);
    DatasetsLB->SetHeight(FSplitterPos);
    Splitter = new TPanel(this);
    Splitter->SetName("Splitter");
    Splitter->SetParent(this);
    Splitter->SetBevelOuter(bvNone);
    Splitter->SetCaption("");
    Splitter->SetAlign(alTop);
    Splitter->SetHeight(SplitterH);
    // Controls aligned to the top stack by their Top, so this keeps the splitter below the
    // data-set list.
    Splitter->SetTop(FSplitterPos);
    Splitter->SetCursor(crVSplit);
    Splitter->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int, int Y) {
        if (Button == mbLeft) FDragY = Y;
    };
    // Y is measured from the splitter, which moves along with the drag, so FDragY stays fixed.
    // Pressed at 1 and moved to 6, the splitter goes down 5, and the mouse is then at 1 on it
    // again. An FDragY of -1 means no drag is on.
    Splitter->OnMouseMove = [this](TObject*, TShiftState, int, int Y) {
        if (FDragY >= 0) SplitterDragged(FDragY, Y);
    };
    Splitter->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) { FDragY = -1; };
    FieldsLB = new TListBox(this);
    FieldsLB->SetName("FieldsLB");
    FieldsLB->SetParent(this);
    FieldsLB->SetAlign(alClient);
    // A press chooses the field under it and may start its drag (an
    // automatic drag would take the press from the list).
    FieldsLB->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
        if (Button != mbLeft) return;
        const Integer I = FieldsLB->ItemAtPos(TPoint{X, Y}, true);
        if (I < 0) return;
        FieldsLB->SetItemIndex(I);
        FieldsLB->BeginDrag(false);
    };
    // Both list boxes must exist by now, because Lists works on these pointers in the click
    // handler and in Fill.
    Lists = {frCurrentDictionary(), DatasetsLB, FieldsLB};
    frShowPickerIcons(DatasetsLB, TfrPickerIcon::DataSet);
    frShowPickerIcons(FieldsLB, TfrPickerIcon::Field);
    DatasetsLB->OnClick = [this](TObject*) {
        Lists.ChooseDataSet();
        frPickerMemory().InsFieldsDataSet = Lists.ChosenDataSet();
    };
    RestoreFormPosition(this);
    if (GetHeight() < RolledUpHeight) SetHeight(DefaultHeight);
    UnrolledHeight = GetHeight();
    Lists.Fill(frPickerMemory().InsFieldsDataSet);
}

TfrInsFieldsForm::~TfrInsFieldsForm() {
    // Going away says nothing more to the designer, which may be going too.
    OnHide = nullptr;
    OnRollChanged = nullptr;
    TRegIniFile Ini(ReportRegistryKey);
    Ini.WriteInteger(frFieldsWindowSection, "SplitterPos", FSplitterPos);
    // Rolled up, the window is stored at the height it unrolls to.
    if (RolledUp()) SetHeight(UnrolledHeight);
    SaveFormPosition(this);
}

// The dictionary may have changed since the last fill, so it is fetched anew. The choice is read
// before Fill rebuilds the lists, and the remembered data set stands in when nothing is chosen.
void TfrInsFieldsForm::Refresh() {
    Lists.Dictionary = frCurrentDictionary();
    const AnsiString Chosen = Lists.ChosenDataSet();
    Lists.Fill(Chosen.empty() ? frPickerMemory().InsFieldsDataSet : Chosen);
}

AnsiString TfrInsFieldsForm::FieldText() {
    // With no data set chosen, the remembered one is left as it is.
    if (!Lists.ChosenDataSet().empty()) frPickerMemory().InsFieldsDataSet = Lists.ChosenDataSet();
    return Lists.FieldText();
}

Integer TfrInsFieldsForm::SplitterPos() const {
    return FSplitterPos;
}

void TfrInsFieldsForm::SplitterDragged(Integer FromY, Integer ToY) {
    // The field list keeps at least the splitter's height of room.
    const Integer Limit = std::max<Integer>(0, GetClientHeight() - 2 * SplitterH);
    FSplitterPos = std::clamp<Integer>(FSplitterPos + (ToY - FromY), 0, Limit);
    DatasetsLB->SetHeight(FSplitterPos);
    Splitter->SetTop(FSplitterPos);
}

void TfrInsFieldsForm::ToggleRollUp() {
    if (RolledUp()) {
        SetHeight(UnrolledHeight);
        DatasetsLB->SetVisible(true);
    } else {
        // The height has to be saved before the client area shrinks to nothing, as unrolling and
        // the destructor both restore it from here.
        UnrolledHeight = GetHeight();
        SetClientHeight(0);
        DatasetsLB->SetVisible(false);
    }
    if (OnRollChanged) OnRollChanged();
}

void TfrInsFieldsForm::ShowUnrolled() {
    if (RolledUp()) ToggleRollUp();
}

void TfrInsFieldsForm::DoShow() {
    TForm::DoShow();
    // A window hidden while rolled up comes back at full height; this goes through ToggleRollUp,
    // so OnRollChanged fires as well.
    ShowUnrolled();
}

void TfrInsFieldsForm::WndProc(TMessage& Message) {
    // Returning without the inherited handler keeps the system's own response to a caption
    // double-click from running too.
    if (Message.Msg == WM_NCLBUTTONDBLCLK) {
        ToggleRollUp();
        return;
    }
    TForm::WndProc(Message);
}
