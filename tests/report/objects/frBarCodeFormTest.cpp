/*
 * Tests the bar code editor both as a whole, through frShowBarCodeEditor, and in its parts on a
 * form that is not shown modally. Fill copies the object's settings into the controls, CodeIsValid
 * judges the code against the chosen type, and Apply writes the controls back. A responder set
 * with SetDialogResponder answers the dialogs in place of a user, and the fixture's Designer
 * counts changes and supplies the expression the code button asks for.
 */
#include "report/objects/frBarCodeForm.h"

#include "report/objects/frBarCodeView.h"

#include "report/engine/frComboEdit.h"
#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

#include "ReportObjectsSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using BarCodeEditor = ReportObjectEditor;

TEST_F(BarCodeEditor, TextsAndTypeList) {
    TfrBarCodeForm F;
    EXPECT_EQ(F.GetCaption(), "Barcode editor");
    EXPECT_EQ(F.Labels[0]->GetCaption(), "&Code");
    EXPECT_EQ(F.ckCheckSum->GetCaption(), "Check&sum");
    EXPECT_EQ(F.bOk->GetCaption(), "OK");
    // The list's order matters: the editor uses a type's position as the object's BarType, so a
    // name moved or inserted here would select another symbol.
    ASSERT_EQ(F.cbType->GetItems()->GetCount(), 23);
    EXPECT_EQ(F.cbType->GetItems()->Get(12), "Codebar");
    EXPECT_EQ(F.cbType->GetItems()->Get(14), "EAN13");
    EXPECT_EQ(F.cbType->GetItemIndex(), 0);
}

TEST_F(BarCodeEditor, FillsFromTheObjectAndWritesBackOnOk) {
    TfrBarCodeView V;
    V.Angle = 45; // any other angle selects 270
    V.Zoom = 1.5;
    // The responder runs while the dialog is open, after the object has filled it, so it can check
    // the controls first and then change them as a user would.
    SetDialogResponder([](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkForm) return false;
        auto* F = dynamic_cast<TfrBarCodeForm*>(R.Form);
        EXPECT_EQ(F->M1->GetComboText(), "12345678");
        EXPECT_EQ(F->cbType->GetItemIndex(), bcCode39);
        EXPECT_TRUE(F->RB4->GetChecked());
        EXPECT_EQ(F->eZoom->GetText(), "1.5");
        F->cbType->SetItemIndex(bcCodeEAN13);
        F->M1->SetComboText("400638133393");
        F->RB2->SetChecked(true);
        F->ckViewText->SetChecked(false);
        F->frSpeedButton1->Click(); // 2.5
        A.Result = mrOk;
        return true;
    });
    ASSERT_TRUE(frShowBarCodeEditor(&V));
    EXPECT_EQ(Designer->Changes, 1);
    EXPECT_EQ(V.Memo->GetText(), "400638133393\r\n");
    EXPECT_EQ(V.BarType, bcCodeEAN13);
    EXPECT_EQ(V.Angle, 90);
    EXPECT_EQ(V.ShowText, 0);
    EXPECT_EQ(V.Zoom, 2.5);

    // Cancel changes nothing.
    SetDialogResponder([](const TDialogRequest&, TDialogAnswer& A) {
        A.Result = mrCancel;
        return true;
    });
    // The count stays at 1, left by the OK above, so a cancelled dialog has not reported a change.
    EXPECT_FALSE(frShowBarCodeEditor(&V));
    EXPECT_EQ(Designer->Changes, 1);
}

TEST_F(BarCodeEditor, CodeTypedIntoTheCodeBoxIsTheOneTaken) {
    TfrBarCodeView V;
    TfrBarCodeForm F;
    F.Fill(&V);
    // The box's inner edit exists only once its window has been created, so this must come before
    // GetEditHandle.
    F.M1->HandleNeeded();
    ASSERT_NE(F.M1->GetEditHandle(), nullptr);
    char Shown[32] = {};
    GetWindowTextA(F.M1->GetEditHandle(), Shown, sizeof Shown);
    EXPECT_STREQ(Shown, "12345678");
    // What typing leaves in the box's edit.
    SetWindowTextA(F.M1->GetEditHandle(), "12a");
    EXPECT_FALSE(F.CodeIsValid()); // Code 39 has no lower case
    F.cbType->SetItemIndex(bcCodeEAN13);
    EXPECT_FALSE(F.CodeIsValid());
    SetWindowTextA(F.M1->GetEditHandle(), "400638133393");
    EXPECT_TRUE(F.CodeIsValid());
    // The text was set on the edit window and not through SetComboText, so Apply must read what
    // the edit holds now.
    F.Apply(&V);
    EXPECT_EQ(V.Memo->GetText(), "400638133393\r\n");
}

TEST_F(BarCodeEditor, ZoomThatIsNoNumberChangesNothing) {
    TfrBarCodeView V;
    TfrBarCodeForm F;
    F.Fill(&V);
    // Code and angle are changed along with the zoom, so an Apply that wrote them before it read
    // the zoom would show in the checks below.
    F.M1->SetComboText("999");
    F.RB3->SetChecked(true);
    F.eZoom->SetText("two");
    EXPECT_THROW(F.Apply(&V), Exception);
    EXPECT_EQ(Designer->Changes, 0);
    EXPECT_EQ(V.Memo->GetText(), "12345678\r\n");
    EXPECT_EQ(V.Angle, 0);
    EXPECT_EQ(V.Zoom, 1);
}

TEST_F(BarCodeEditor, CodeButtonAsksTheDesignerForAnExpression) {
    TfrBarCodeForm F;
    F.M1->SetComboText("1");
    // An empty expression, as when none was chosen, must leave the code alone; a given one
    // replaces the whole code.
    Designer->Expression = "";
    F.M1->GetOnButtonClick()(F.M1); // what its button runs
    EXPECT_EQ(F.M1->GetComboText(), "1");
    Designer->Expression = "[Sum]";
    F.M1->GetOnButtonClick()(F.M1); // what its button runs
    EXPECT_EQ(F.M1->GetComboText(), "[Sum]");
}

TEST_F(BarCodeEditor, OkChecksTheCodeFirst) {
    TfrBarCodeForm F;
    F.cbType->SetItemIndex(bcCodeEAN13);
    struct Case {
        const char* Code;
        bool Valid;
    } Cases[] = {{"400638133393", true}, {"12a", false}, {"[Anything]", true}, {"", true}};
    // A code in brackets is an expression whose value is not known until printing, so it passes,
    // as does an empty code.
    for (const Case& C : Cases) {
        F.M1->SetComboText(C.Code);
        EXPECT_EQ(F.CodeIsValid(), C.Valid) << C.Code;
    }
    // A rejected code: the message box, and the dialog stays open.
    AnsiString Shown, Caption;
    SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        Shown = R.Text;
        Caption = R.Title;
        A.Result = IDOK;
        return R.Kind == dkMessageBox;
    });
    F.M1->SetComboText("12a");
    // Cleared first, so that mrNone after the click shows that the rejected code did not close the
    // dialog.
    F.SetModalResult(mrNone);
    F.bOk->Click();
    EXPECT_EQ(Shown, "Error in barcode");
    EXPECT_EQ(Caption, "Error");
    EXPECT_EQ(F.GetModalResult(), mrNone);
    // The type is still EAN13: a number shorter than its twelve digits is accepted.
    F.M1->SetComboText("123");
    F.bOk->Click();
    EXPECT_EQ(F.GetModalResult(), mrOk);
}

// The buttons step by one and hold the result at 1 or more: 0.5 less one would be -0.5 and becomes
// 1. Text that is no number counts as 1, so plus turns "x" into 2.
TEST_F(BarCodeEditor, ZoomButtonsNeverGoBelowOne) {
    TfrBarCodeForm F;
    struct Case {
        const char* Start;
        bool Plus;
        const char* After;
    } Cases[] = {{"1", false, "1"}, {"1", true, "2"}, {"3.5", false, "2.5"}, {"0.5", false, "1"}, {"x", true, "2"}};
    for (const Case& C : Cases) {
        F.eZoom->SetText(C.Start);
        (C.Plus ? F.frSpeedButton1 : F.frSpeedButton2)->Click();
        EXPECT_EQ(F.eZoom->GetText(), C.After) << C.Start;
    }
}

} // namespace
