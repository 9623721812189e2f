// The designer's DB fields window: its lists and remembered data set, the
// splitter and its stored position, rolling up and back, refreshing, and a
// field dragged from it onto the page.
#include "report/designer/frInsFieldsForm.h"

#include "DesignerSurfaceSupport.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "report/designer/frDesignerDialogs.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frDesignerSettings.h"
#include "report/designer/frExprForm.h"
#include "report/engine/frMemoView.h"
#include "report/engine/frWindowPositions.h"

#include "platform/db/FieldDefs.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/WindowDefs.h"

#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include "report/engine/DialogPictureSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// FindMainForm is a plain function without access to the fixture, so the form is handed to it
// here. Null makes the lookup find nothing.
TComponent* MainForm = nullptr;
TComponent* FindMainForm(const AnsiString& Name) {
    return MainForm && SameText(Name, MainForm->GetName()) ? MainForm : nullptr;
}

// frmMain holds tbBm (SMANLVL, NAME) and tbCu (CITY).
class FieldsWindow : public DesignerSurface {
protected:
    void SetUp() override {
        DesignerSurface::SetUp();
        // Choices remembered by an earlier test would change which data set opens selected.
        frPickerMemory() = {};
        Main = new TForm(Application);
        Main->SetName("frmMain");
        auto* Bm = new TArrayDataSet(Main);
        Bm->SetName("tbBm");
        Bm->GetFieldDefs()->Add("SMANLVL", ftInteger);
        Bm->GetFieldDefs()->Add("NAME", ftString, 10);
        auto* Cu = new TArrayDataSet(Main);
        Cu->SetName("tbCu");
        Cu->GetFieldDefs()->Add("CITY", ftString, 10);
        MainForm = Main;
        RegisterFindGlobalComponentProc(&FindMainForm);
    }
    // The lookup is withdrawn and its pointer cleared before the form dies. Deleting Main also
    // frees the data sets it owns.
    void TearDown() override {
        UnregisterFindGlobalComponentProc(&FindMainForm);
        MainForm = nullptr;
        delete Main;
        DesignerSurface::TearDown();
    }
    // Setting the index raises no click, so OnClick is called to make the dependent field list
    // follow.
    static void Pick(TListBox* L, Integer I) {
        L->SetItemIndex(I);
        if (L->OnClick) L->OnClick(L);
    }
    TForm* Main = nullptr;
};

TEST_F(FieldsWindow, ListsTheDataSetsAndRemembersTheChosenOne) {
    auto* W = new TfrInsFieldsForm(Form);
    EXPECT_EQ(W->GetCaption(), "Insert data field");
    EXPECT_EQ(W->GetBorderStyle(), bsSizeToolWin);
    EXPECT_EQ(W->DatasetsLB->GetItems()->GetText(), "frmMain.tbBm\r\nfrmMain.tbCu\r\n");
    EXPECT_EQ(W->FieldsLB->GetItems()->GetText(), "SMANLVL\r\nNAME\r\n");
    // A press on a field chooses it and starts its drag.
    W->FieldsLB->OnMouseDown(W->FieldsLB, mbLeft, {}, 5, W->FieldsLB->ItemRect(1).Top + 2);
    EXPECT_EQ(W->FieldsLB->GetItemIndex(), 1);
    EXPECT_TRUE(W->FieldsLB->Dragging());
    // Ends the drag without a drop, so that it isn't still running during the following steps.
    W->FieldsLB->EndDrag(false);
    LookAt(W, "db-fields");
    // The click refills the field list and chooses its first entry, so FieldText has CITY without
    // a further pick.
    Pick(W->DatasetsLB, 1);
    EXPECT_EQ(W->FieldText(), "frmMain.tbCu.\"CITY\"");
    delete W;
    W = new TfrInsFieldsForm(Form); // the data set chosen last
    EXPECT_EQ(W->DatasetsLB->GetItemIndex(), 1);
    EXPECT_EQ(frPickerMemory().FieldsDataSet, ""); // the data field dialog keeps its own
    // A refresh keeps the chosen data set while it is listed.
    Pick(W->DatasetsLB, 0);
    W->Refresh();
    EXPECT_EQ(W->DatasetsLB->GetItemIndex(), 0);
    delete W;
}

TEST_F(FieldsWindow, TheSplitterMovesTheDataSetListAndIsStored) {
    auto* W = new TfrInsFieldsForm(Form);
    W->Show();
    EXPECT_EQ(W->SplitterPos(), 120);
    EXPECT_EQ(W->DatasetsLB->GetHeight(), 120);
    EXPECT_EQ(W->Splitter->GetCursor(), crVSplit);
    // From y = 1 to y = -39 is 40 pixels up, so the list shrinks from 120 to 80. The field list
    // then starts at 82, leaving two pixels for the splitter.
    W->Splitter->OnMouseDown(W->Splitter, mbLeft, {}, 3, 1);
    W->Splitter->OnMouseMove(W->Splitter, {ssLeft}, 3, -39);
    W->Splitter->OnMouseUp(W->Splitter, mbLeft, {}, 3, -39);
    EXPECT_EQ(W->DatasetsLB->GetHeight(), 80);
    EXPECT_EQ(W->FieldsLB->GetTop(), 82);
    // The offset is added to the current height: 80 - 500 is held at 0, and the next drag by 60
    // therefore gives exactly 60, the value stored.
    W->SplitterDragged(0, -500); // never below nothing
    EXPECT_EQ(W->DatasetsLB->GetHeight(), 0);
    W->SplitterDragged(0, 60);
    // The position must have reached the registry by the time the window is gone, as it is read
    // back right after.
    delete W;
    TRegIniFile Ini(ReportRegistryKey);
    EXPECT_EQ(Ini.ReadInteger(frFieldsWindowSection, "SplitterPos", 0), 60);
    W = new TfrInsFieldsForm(Form);
    EXPECT_EQ(W->DatasetsLB->GetHeight(), 60);
    delete W;
}

TEST_F(FieldsWindow, ACaptionDoubleClickRollsItUpAndBack) {
    auto* W = new TfrInsFieldsForm(Form);
    Integer Rolled = 0;
    W->OnRollChanged = [&Rolled] { ++Rolled; };
    W->Show();
    // Taken while the window is unrolled; each way back has to restore exactly this height.
    const Integer Height = W->GetHeight();
    // Sent straight to the window in place of a real double click on the caption. It does the same
    // as ToggleRollUp, so the next toggle rolls the window back down.
    W->Perform(WM_NCLBUTTONDBLCLK, 0, 0);
    EXPECT_EQ(W->GetClientHeight(), 0);
    EXPECT_LE(W->GetHeight(), TfrInsFieldsForm::RolledUpHeight);
    EXPECT_FALSE(W->DatasetsLB->GetVisible());
    EXPECT_EQ(Rolled, 1);
    W->ToggleRollUp();
    EXPECT_EQ(W->GetHeight(), Height);
    EXPECT_TRUE(W->DatasetsLB->GetVisible());
    EXPECT_EQ(Rolled, 2);
    W->ToggleRollUp();
    W->Hide();
    W->Show(); // showing again unrolls it
    EXPECT_EQ(W->GetHeight(), Height);
    delete W;
}

TEST_F(FieldsWindow, AFieldDroppedOnThePageBecomesABracketedText) {
    frRegisterDesignerDialogs();
    // Opened through the designer, not constructed directly, so that Form->FieldsWindow refers to
    // it and the hiding step can be checked.
    Form->ShowFieldsWindow(true);
    auto* W = dynamic_cast<TfrInsFieldsForm*>(Form->FieldsWindow);
    ASSERT_NE(W, nullptr);
    W->FieldsLB->SetItemIndex(1);
    // Starts as false, so a true afterwards can only come from the surface. It is reset before the
    // second drag for the same reason.
    bool Accept = false;
    Surface->DragOver(W->FieldsLB, 100, 100, dsDragEnter, Accept);
    EXPECT_TRUE(Accept);
    Surface->DragDrop(W->FieldsLB, 100, 100);
    ASSERT_EQ(Page->Objects.size(), 1u);
    // The field text contains quotes and so gets brackets; the memo's text ends its line with CR
    // LF.
    EXPECT_EQ(Page->Objects[0]->Memo->GetText(), "[frmMain.tbBm.\"NAME\"]\r\n");
    // A real drag hands the surface the list's drag object.
    TDragControlObject Drag(W->FieldsLB);
    W->FieldsLB->SetItemIndex(0);
    Accept = false;
    Surface->DragOver(&Drag, 200, 100, dsDragEnter, Accept);
    EXPECT_TRUE(Accept);
    Surface->DragDrop(&Drag, 200, 100);
    ASSERT_EQ(Page->Objects.size(), 2u);
    EXPECT_EQ(Page->Objects[1]->Memo->GetText(), "[frmMain.tbBm.\"SMANLVL\"]\r\n");
    // Hiding lets the designer forget the window.
    W->Hide();
    EXPECT_EQ(Form->FieldsWindow, nullptr);
    // Hiding cleared the designer's pointer but did not destroy the window, so it is deleted here.
    delete W;
}

} // namespace
