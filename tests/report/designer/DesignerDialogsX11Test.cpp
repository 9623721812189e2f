// The designer's text editor, expression builder and data field picker, and
// the cross-tab editor, worked through the display's pointer on the
// demonstration's report (skipped without a display): a field inserted into
// a memo through the builder, and fields dragged into the cross-tab's rows,
// columns and cells.
#include "designer-demo/DesignerDemo.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerSettings.h"
#include "report/designer/frEditorForm.h"
#include "report/designer/frExprForm.h"
#include "report/designer/frFieldsForm.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frView.h"
#include "report/objects/frCrossForm.h"
#include "report/objects/frCrossView.h"
#include "report/objects/frObjects.h"

#include "platform/db/FieldDefs.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Backend.h"
// The display's headers define names like KeyPress: they come last.
#include "../../platform/vcl/VclDemoX11Support.h"
#include "DesignerX11Support.h"
#include "DialogAnswersSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// The form that FindFinds may return. The lookup is registered as a plain function, which cannot
// capture the fixture, so the form is passed through this variable; it is null outside a running
// test.
TComponent* FindsForm = nullptr;
// Compares names without regard to case and returns null for other names, or when no form is set.
TComponent* FindFinds(const AnsiString& Name) {
    return FindsForm && SameText(Name, FindsForm->GetName()) ? FindsForm : nullptr;
}

// The demonstration with a data set of finds (DEPTH, TARGET, VALUE) on a
// form of its own, settings from an empty per-user store, no editor after
// inserting.
class DesignerDialogsX11Test : public TDesignerX11Test {
protected:
    void SetUp() override {
        TDesignerX11Test::SetUp();
        Finds = new TForm(Application);
        Finds->SetName("frmFinds");
        auto* Table = new TArrayDataSet(Finds);
        Table->SetName("tbFinds");
        // The order matters: the tests pick fields by list index, with DEPTH at 0, TARGET at 1 and
        // VALUE at 2.
        for (const char* F : {"DEPTH", "TARGET", "VALUE"}) Table->GetFieldDefs()->Add(F, ftInteger);
        FindsForm = Finds;
        RegisterFindGlobalComponentProc(&FindFinds);
    }
    // The lookup is withdrawn and the pointer cleared before the form is deleted, so that no name
    // search can reach a destroyed form. The base fixture goes down last, as it came up first.
    void TearDown() override {
        UnregisterFindGlobalComponentProc(&FindFinds);
        FindsForm = nullptr;
        delete Finds;
        TDesignerX11Test::TearDown();
    }
    // A click in the middle of Control, through the display's pointer.
    bool ClickOn(TCustomForm* F, TControl* Control) {
        const TPoint P = InForm(F, Control, Control->GetWidth() / 2, Control->GetHeight() / 2);
        return PointerOnDisplay(F->GetHandle(), P.X, P.Y, 1);
    }
    // A list item pressed, dragged in steps to a point of Target and dropped.
    void DragItem(TCustomForm* F, TListBox* From, Integer Item, TControl* Target) {
        // Start and end are both turned into coordinates of the form, because the display helpers
        // take positions relative to the form's window. A failed assertion here ends only this
        // helper, not the calling test, so callers also wait for the target list to change.
        const TRect R = From->ItemRect(Item);
        const TPoint A = InForm(F, From, R.Left + 10, (R.Top + R.Bottom) / 2);
        const TPoint B = InForm(F, Target, Target->GetWidth() / 2, Target->GetHeight() / 2);
        ASSERT_TRUE(PressOnDisplay(F->GetHandle(), A.X, A.Y));
        // Moving before the list box has entered its drag would count as plain pointer movement,
        // so the press must take effect first.
        ASSERT_TRUE(PumpUntil([&] { return From->Dragging(); })) << "the press began a drag";
        for (int I = 1; I <= 6; ++I) {
            // Multiplying before dividing keeps the integer steps even, and I = 6 lands exactly on
            // the target. From X 30 to X 330 the pointer visits 80, 130, 180, 230, 280 and 330.
            ASSERT_TRUE(PointerOnDisplay(F->GetHandle(), A.X + (B.X - A.X) * I / 6, A.Y + (B.Y - A.Y) * I / 6));
            // Messages are processed between steps so that the drag can follow the pointer along
            // the way instead of meeting all the moves at once.
            for (int K = 0; K < 5; ++K) Application->ProcessMessages(), GetWinBackend()->Pump(10);
        }
        ASSERT_TRUE(ReleaseOnDisplay(F->GetHandle(), B.X, B.Y));
    }
    TForm* Finds = nullptr;
};

#ifdef KELDRO_HAVE_XTEST
// A double-click at a point of the designer's surface.
bool DoubleClickOnSurface(TfrDesignerForm* F, int X, int Y) {
    // The surface point goes to screen coordinates and then has the form's client origin taken
    // off. With the surface at screen (150, 220) and the form at (100, 100), surface point (20,
    // 10) becomes (70, 130) in the form. The second click is sent only if the first one succeeded.
    const TPoint S = F->SurfaceControl()->ClientToScreen(TPoint{X, Y});
    const TPoint O = F->ClientToScreen(TPoint{0, 0});
    return PointerOnDisplay(F->GetHandle(), S.X - O.X, S.Y - O.Y, 1) &&
           PointerOnDisplay(F->GetHandle(), S.X - O.X, S.Y - O.Y, 1);
}
#endif

TEST_F(DesignerDialogsX11Test, AFieldInsertedThroughTheExpressionBuilderLandsInTheMemo) {
#ifndef KELDRO_HAVE_XTEST
    FAIL() << "the session needs the display's XTest extension";
#else
    frInitDesigner();
    // The options are written before the demonstration creates its designer window, so the setting
    // is already stored when the window starts.
    TfrDesignerOptions Options;
    Options.EditAfterInsert = false;
    frWriteDesignerOptions(Options);
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); }));
    TfrView* Depth = nullptr;
    for (TfrView* V : F->Page->Objects)
        if (V->Name == "Depth") Depth = V;
    ASSERT_NE(Depth, nullptr);

    // All three scripts are set up before the double-click, because the dialogs nest: the text
    // editor's script opens the builder, and the builder's script opens the picker. They therefore
    // finish from the inside out. Each script raises the count as its last step, so a failed
    // assertion in one leaves the total below 3.
    int Played = 0;
    // The data field picker: TARGET of the finds, OK.
    PlayInDialog<TfrFieldsForm>(F, [&](TfrFieldsForm* D) {
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
        EXPECT_EQ(D->GetCaption(), "Insert data field");
        // Index 1 below means TARGET only while this data set's fields are listed, so the
        // selection is checked first.
        ASSERT_EQ(D->DatasetsLB->GetItems()->Get(D->DatasetsLB->GetItemIndex()), "frmFinds.tbFinds");
        const TRect R = D->FieldsLB->ItemRect(1);
        const TPoint P = InForm(D, D->FieldsLB, R.Left + 30, (R.Top + R.Bottom) / 2);
        bool Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            // The condition runs many times while waiting. Sent lets the click be retried until it
            // has gone out, and then only the result is polled; the same pattern serves the
            // buttons below.
            if (!Sent) Sent = PointerOnDisplay(D->GetHandle(), P.X, P.Y, 1);
            return D->FieldsLB->GetItemIndex() == 1;
        })) << "TARGET chosen by the click";
        Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (!Sent) Sent = ClickOn(D, D->OkBtn);
            return D->GetModalResult() == mrOk;
        }));
        ++Played;
    });
    // The expression builder: "Data field...", then OK once the field shows.
    PlayInDialog<TfrExprForm>(F, [&](TfrExprForm* D) {
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
        EXPECT_EQ(D->GetCaption(), "Expression builder");
        bool Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            // A repeated click here would open the picker again, which is why Sent guards it. The
            // text appears once the picker's script has pressed OK.
            if (!Sent) Sent = ClickOn(D, D->FieldBtn);
            return D->ExprMemo->GetText() == "[frmFinds.tbFinds.\"TARGET\"]";
        })) << "the field in the builder: " << D->ExprMemo->GetText();
        Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (!Sent) Sent = ClickOn(D, D->OkBtn);
            return D->GetModalResult() == mrOk;
        }));
        ++Played;
    });
    // The text editor: "Insert expression", then OK once the memo holds it.
    PlayInDialog<TfrEditorForm>(F, [&](TfrEditorForm* D) {
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
        EXPECT_EQ(D->GetCaption(), "Text editor");
        bool Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (!Sent) Sent = ClickOn(D, D->InsExprBtn);
            // A search rather than an equality test, because the memo already holds the object's
            // own text.
            return D->M1->GetText().find("[frmFinds.tbFinds.\"TARGET\"]") != AnsiString::npos;
        })) << "the field in the memo: " << D->M1->GetText();
        ASSERT_TRUE(PumpUntil([&] { return Grab(D); }));
        // A picture is saved only when the environment variable names a file.
        if (const char* Shot = std::getenv("KELDRO_TEXT_EDITOR_PNG")) SaveWindowPng(D->GetHandle(), Shot);
        Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (!Sent) Sent = ClickOn(D, D->OkBtn);
            return D->GetModalResult() == mrOk;
        }));
        ++Played;
    });
    ASSERT_TRUE(DoubleClickOnSurface(F, Depth->Left + 20, Depth->Top + 10));
    ASSERT_TRUE(PumpUntil([&] { return Played == 3; })) << "three dialogs played, " << Played;
    // The field goes in ahead of the existing [Depth], and the string list's text ends each line
    // with a line break.
    EXPECT_EQ(Depth->Memo->GetText(), "[frmFinds.tbFinds.\"TARGET\"][Depth]\r\n");
    Demo.Report->Activate();
#endif
}

TEST_F(DesignerDialogsX11Test, FieldsDraggedIntoTheCrossTabEditorDefineTheCrossTab) {
#ifndef KELDRO_HAVE_XTEST
    FAIL() << "the session needs the display's XTest extension";
#else
    frInitReportObjects();
    // Declared before Demo, so it runs after Demo and its window are destroyed, also when an
    // assertion leaves the test early.
    ScopeGuard Done([] { frDoneReportObjects(); });
    frInitDesigner();
    TfrDesignerOptions Options;
    Options.EditAfterInsert = false;
    frWriteDesignerOptions(Options);
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    // A cross-tab with nothing chosen yet, below the sub-report.
    auto* Cross = new TfrCrossView;
    Cross->Name = "Cross1";
    Cross->SetBounds(20, 300, 348, 94);
    Cross->ObjectPage = F->Page;
    F->Page->Objects.push_back(Cross);
    F->RedrawPage();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); }));

    bool Played = false;
    PlayInDialog<TfrCrossForm>(F, [&](TfrCrossForm* D) {
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
        EXPECT_EQ(D->GetCaption(), "Cross-tab editor");
        ASSERT_EQ(D->FieldsLB->GetCount(), 3);
        // A dropped field leaves the source list, so later indices shift. Taking TARGET from index
        // 1 leaves DEPTH, VALUE; taking DEPTH from index 0 leaves VALUE at index 0. Each wait on a
        // target's count must therefore finish before the next drag begins.
        DragItem(D, D->FieldsLB, 1, D->ListBox2); // TARGET down the rows
        ASSERT_TRUE(PumpUntil([&] { return D->ListBox2->GetCount() == 1; })) << "TARGET in the rows " << D->FieldsLB->GetItemIndex() << " " << D->FieldsLB->Dragging() << " fields " << D->FieldsLB->GetCount();
        DragItem(D, D->FieldsLB, 0, D->ListBox3); // DEPTH across the columns
        ASSERT_TRUE(PumpUntil([&] { return D->ListBox3->GetCount() == 1; })) << "DEPTH in the columns";
        DragItem(D, D->FieldsLB, 0, D->ListBox4); // VALUE in the cells
        ASSERT_TRUE(PumpUntil([&] { return D->ListBox4->GetCount() == 1; })) << "VALUE in the cells";
        ASSERT_TRUE(PumpUntil([&] { return Grab(D); }));
        if (const char* Shot = std::getenv("KELDRO_CROSS_EDITOR_PNG")) SaveWindowPng(D->GetHandle(), Shot);
        bool Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (!Sent) Sent = ClickOn(D, D->OkBtn);
            return D->GetModalResult() == mrOk;
        }));
        Played = true;
    });
    // With the bounds set above, this is surface point (60, 340), inside the cross-tab. The script
    // must already be in place, since this click opens the editor.
    ASSERT_TRUE(DoubleClickOnSurface(F, Cross->Left + 40, Cross->Top + 40));
    ASSERT_TRUE(PumpUntil([&] { return Played; })) << "the cross-tab editor played";
    // The memo keeps the definition line by line: the data set, then the row, column and cell
    // fields.
    EXPECT_EQ(Cross->Memo->GetText(), "frmFinds.tbFinds\r\nTARGET+;\r\nDEPTH+;\r\nVALUE+;\r\n");
    Demo.Report->Activate();
#endif
}

} // namespace
