/*
 * Checks the chart object's dialog in both directions, from object to controls and back. One test
 * runs the whole editor with a responder in the user's place; another calls Fill and Apply
 * directly to see a failing entry. The designer's change count tells whether the object was
 * reported as modified.
 */
#include "report/objects/frChartForm.h"

#include "report/objects/frChartView.h"

#include "report/engine/frDesigner.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frSpeedButton.h"

#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"

#include "ReportObjectsSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using ChartEditor = ReportObjectEditor;

TEST_F(ChartEditor, OneFormWithTheStringTableTexts) {
    TfrChartForm* F = frChartForm();
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->GetCaption(), "Chart object");
    EXPECT_EQ(F->Pages[2]->GetCaption(), "Marks");
    EXPECT_EQ(F->CB[0]->GetCaption(), "&3D");
    EXPECT_EQ(F->RB[3]->GetCaption(), "Label and Percent");
    EXPECT_EQ(F->bCancel->GetCaption(), "Cancel");
}

TEST_F(ChartEditor, ShowsTheObjectAndReadsEveryFieldBack) {
    TfrChartView V;
    V.Options.ChartType = 3;
    V.Options.MarksStyle = 2;
    V.Options.ShowAxis = 0;
    V.LegendObj = "Names";
    V.Options.Top10Num = 4;
    // Has to be set before frChartEditor, which runs the dialog to its end inside the call. The
    // checks in it therefore see the form already filled, and false is returned for a form of
    // another kind.
    SetDialogResponder([](const TDialogRequest& R, TDialogAnswer& A) {
        auto* F = dynamic_cast<TfrChartForm*>(R.Form);
        if (!F) return false;
        EXPECT_EQ(F->PageControl->GetActivePage(), F->Pages[0]);
        EXPECT_TRUE(F->SB[3]->GetDown());
        EXPECT_TRUE(F->RB[2]->GetChecked());
        EXPECT_FALSE(F->CB[3]->GetChecked());
        // Dim3D was not set above: the object starts with it on.
        EXPECT_TRUE(F->CB[0]->GetChecked());
        EXPECT_EQ(F->E1->GetText(), "Names");
        EXPECT_EQ(F->E3->GetText(), "4");
        F->SB[5]->SetDown(true);
        EXPECT_FALSE(F->SB[3]->GetDown()); // one type at a time
        F->RB[4]->SetChecked(true);
        F->CB[3]->SetChecked(true);
        F->CB[0]->SetChecked(false);
        F->E2->SetText("Amounts");
        F->E3->SetText("7");
        F->E4->SetText("Others");
        // Accepting the dialog is what makes the edited controls go back into the object.
        A.Result = mrOk;
        return true;
    });
    frChartEditor(&V);
    EXPECT_EQ(Designer->Changes, 1);
    EXPECT_EQ(V.Options.ChartType, 5);
    EXPECT_EQ(V.Options.MarksStyle, 4);
    EXPECT_EQ(V.Options.ShowAxis, 1);
    EXPECT_EQ(V.Options.Dim3D, 0);
    EXPECT_EQ(V.ValueObj, "Amounts");
    EXPECT_EQ(V.Options.Top10Num, 7);
    EXPECT_EQ(V.Top10Label, "Others");
}

TEST_F(ChartEditor, CountThatIsNoIntegerRaisesAndChangesNothing) {
    TfrChartView V;
    TfrChartForm* F = frChartForm();
    // Filled first, so that the two edits below are the only differences from the object.
    F->Fill(&V);
    F->E3->SetText("ten");
    F->E1->SetText("X");
    EXPECT_THROW(F->Apply(&V), Exception);
    // The legend box held a valid new text, yet nothing was stored: the count is converted before
    // any field is written.
    EXPECT_EQ(V.LegendObj, "");
    EXPECT_EQ(Designer->Changes, 0);
}

} // namespace
