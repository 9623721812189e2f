// The popup edit: its defaults, the hosted control taken into the popup and
// put back as it was, and the refused circular control.
#include "ControlTestSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxEditRegisteredProperties.h"
#include "ui/editors/cxPopupEdit.h"
#include "ui/foundation/cxRegisteredClasses.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens a popup edit on a form and checks what happens to the control it hosts. The OnPopup
// handler set in SetUp notes the control's parent, alignment and visibility while the popup is
// open, runs the test's optional WhileOpen step and posts the message that closes the popup.
// DropDown therefore returns only after the popup has closed, and a test can compare the state
// noted inside with the state found afterwards. A control must be assigned before opening, since
// the handler reads it.
struct TcxPopupEditTest : TControlTest {
    TcxPopupEdit* Edit = nullptr;
    // What the popup's show saw of the hosted control.
    TWinControl* ParentWhileOpen = nullptr;
    TAlign AlignWhileOpen = alNone;
    bool VisibleWhileOpen = false;
    // Often captures a test's locals by reference, so a test that opens the popup again has to
    // replace or clear it once they no longer apply.
    std::function<void()> WhileOpen;

    void SetUp() override {
        TControlTest::SetUp();
        Edit = new TcxPopupEdit(Form);
        Edit->AfterConstruction();
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 21);
        // The three values are noted before WhileOpen runs, because that step may delete the
        // control; C is not touched after it.
        Edit->GetPopupProperties()->OnPopup = [this](TObject*) {
            TControl* C = Edit->GetPopupProperties()->GetPopupControl();
            ParentWhileOpen = C->GetParent();
            AlignWhileOpen = C->GetAlign();
            VisibleWhileOpen = C->GetVisible();
            if (WhileOpen) WhileOpen();
            // The popup runs its own loop: the close comes from the queue.
            PostMessage(Edit->GetPopupWindow()->GetHandle(), CM_CLOSEPOPUPWINDOW, 0, 0);
        };
        Pump();
    }
    // The editor takes the focus before it drops down, and the last pump handles what the closing
    // popup left in the queue.
    void OpenAndClose() {
        Edit->SetFocus();
        Pump();
        Edit->DropDown();
        Pump();
    }
};

TEST(PopupEditProperties, Defaults) {
    TcxPopupEditProperties P;
    EXPECT_EQ(P.GetPopupWidth(), 250);
    EXPECT_EQ(P.GetPopupHeight(), 200);
    EXPECT_EQ(P.GetPopupMinWidth(), 100);
    EXPECT_EQ(P.GetPopupMinHeight(), 100);
    EXPECT_TRUE(P.GetPopupSizeable());
    EXPECT_TRUE(P.GetPopupAutoSize());
    EXPECT_TRUE(P.GetImmediateDropDown());
    EXPECT_TRUE(P.GetImmediatePopup());
    EXPECT_TRUE(P.PopupTakesFocus());
    EXPECT_FALSE(P.IsLookupListInPopup());
    // The minimums hold the size up.
    P.SetPopupWidth(40);
    EXPECT_EQ(P.GetPopupWidth(), 100);
    TcxPopupEdit Probe(nullptr);
    TcxRegisteredClasses* R = GetRegisteredEditProperties();
    const int I = R->IndexOfClass(TcxPopupEditProperties::ClassRef());
    ASSERT_GE(I, 0);
    EXPECT_EQ(R->GetDescription(I), "PopupEdit|Represents an edit control with a dropdown list");
}

TEST(PopupEditProperties, AFreedControlIsForgotten) {
    TcxPopupEditProperties P;
    // The panel has no owner, so the test deletes it, and the properties must notice the deletion
    // by themselves.
    auto* Panel = new TPanel(nullptr);
    P.SetPopupControl(Panel);
    EXPECT_EQ(P.GetPopupControl(), Panel);
    delete Panel;
    EXPECT_EQ(P.GetPopupControl(), nullptr);
}

TEST(PopupEditProperties, AReplacedControlIsNoLongerWatchedAndAssignCopiesTheControl) {
    TcxPopupEditProperties P;
    auto* First = new TPanel(nullptr);
    auto* Second = new TPanel(nullptr);
    P.SetPopupControl(First);
    P.SetPopupControl(Second);
    // The properties have moved on to Second, so deleting First must not clear the control.
    delete First;
    EXPECT_EQ(P.GetPopupControl(), Second);
    TcxPopupEditProperties Copy;
    // Assign copies the reference and not the panel. Both objects then watch Second for
    // themselves, which is why a single delete empties both.
    Copy.Assign(&P);
    EXPECT_EQ(Copy.GetPopupControl(), Second);
    EXPECT_EQ(Copy.GetPopupWidth(), 250);
    delete Second;
    EXPECT_EQ(P.GetPopupControl(), nullptr);
    EXPECT_EQ(Copy.GetPopupControl(), nullptr);
}

TEST_F(TcxPopupEditTest, APanelGoesBackAsItWas) {
    // Runs once with a shown and once with a hidden panel: the popup shows either one, and
    // afterwards the hidden one must be hidden again.
    for (const bool Visible : {true, false}) {
        auto* Panel = new TPanel(Form);
        Panel->SetParent(Form);
        Panel->SetBounds(200, 40, 90, 70);
        Panel->SetAlign(alNone);
        Panel->SetVisible(Visible);
        Edit->GetPopupProperties()->SetPopupControl(Panel);
        // Cleared so that a parent noted in the first round cannot pass for the second.
        ParentWhileOpen = nullptr;
        OpenAndClose();
        EXPECT_EQ(ParentWhileOpen, Edit->GetPopupWindow()) << Visible;
        EXPECT_EQ(AlignWhileOpen, alClient) << Visible;
        EXPECT_TRUE(VisibleWhileOpen) << Visible;
        EXPECT_FALSE(Edit->HasPopupWindow());
        EXPECT_EQ(Panel->GetParent(), Form) << Visible;
        EXPECT_EQ(Panel->GetAlign(), alNone) << Visible;
        // SetBounds takes a size while TRect holds edges: 200 plus 90 is 290, and 40 plus 70 is
        // 110. Filling the popup must not leave the panel with another size.
        EXPECT_EQ(Panel->GetBoundsRect(), (TRect{200, 40, 290, 110})) << Visible;
        EXPECT_EQ(Panel->GetVisible(), Visible);
    }
}

TEST_F(TcxPopupEditTest, ThePopupTakesThePanelsSizeAndFrame) {
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(200, 40, 150, 120);
    Edit->GetPopupProperties()->SetPopupControl(Panel);
    int W = 0, H = 0;
    TRect Extent{};
    // Measured while the popup is open, because its window is gone after the close. The extent is
    // the frame on each side, so the window must be the panel's 150 by 120 plus the frame.
    WhileOpen = [&] {
        W = Edit->GetPopupWindow()->GetWidth();
        H = Edit->GetPopupWindow()->GetHeight();
        Edit->GetPopupWindow()->GetPopupViewInfo()->GetClientExtent(Extent);
    };
    OpenAndClose();
    EXPECT_EQ(W, 150 + Extent.Left + Extent.Right);
    EXPECT_EQ(H, 120 + Extent.Top + Extent.Bottom);
}

TEST_F(TcxPopupEditTest, AFormLosesItsBorderInThePopupAndGetsItBack) {
    auto* Child = new TForm(Form);
    Child->SetBorderStyle(bsSizeable);
    Child->SetBounds(0, 0, 120, 100);
    Edit->GetPopupProperties()->SetPopupControl(Child);
    // Starts with the form's normal style, so the check for bsNone fails if the step never runs.
    TBorderStyle While = bsSizeable;
    WhileOpen = [&] { While = Child->GetBorderStyle(); };
    OpenAndClose();
    EXPECT_EQ(While, bsNone);
    EXPECT_EQ(Child->GetBorderStyle(), bsSizeable);
    EXPECT_FALSE(Edit->HasPopupWindow());
}

TEST_F(TcxPopupEditTest, TheEditsOwnParentIsRefused) {
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 50, 200, 60);
    // With the editor inside the panel, hosting that panel would put the editor's own parent into
    // the editor's popup.
    Edit->SetParent(Panel);
    Edit->GetPopupProperties()->SetPopupControl(Panel);
    Edit->SetFocus();
    Pump();
    try {
        Edit->DropDown();
        FAIL() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(E.GetMessage(), "Circular referencing is not allowed");
    }
    Pump();
    // The refusal has to come before anything is moved: no popup window is left and the panel is
    // still on the form.
    EXPECT_FALSE(Edit->HasPopupWindow());
    EXPECT_EQ(Panel->GetParent(), Form);
    // Without a control the popup never opens.
    Edit->GetPopupProperties()->SetPopupControl(nullptr);
    EXPECT_FALSE(Edit->CanDropDown());
}

TEST_F(TcxPopupEditTest, APanelFreedWhileShownIsNotPutBack) {
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(200, 40, 90, 70);
    Edit->GetPopupProperties()->SetPopupControl(Panel);
    // Deletes the panel while the popup hosts it, so there is nothing to put back when the popup
    // closes.
    WhileOpen = [&] { delete Panel; };
    OpenAndClose();
    EXPECT_FALSE(Edit->HasPopupWindow());
    EXPECT_EQ(Edit->GetPopupProperties()->GetPopupControl(), nullptr);
    EXPECT_FALSE(Edit->CanDropDown());
    // Another panel is hosted and put back as usual afterwards.
    auto* Next = new TPanel(Form);
    Next->SetParent(Form);
    Next->SetBounds(10, 60, 80, 50);
    Edit->GetPopupProperties()->SetPopupControl(Next);
    // Cleared because the old step would delete the first panel a second time.
    WhileOpen = nullptr;
    OpenAndClose();
    EXPECT_EQ(ParentWhileOpen, Edit->GetPopupWindow());
    EXPECT_EQ(Next->GetParent(), Form);
    EXPECT_EQ(Next->GetBoundsRect(), (TRect{10, 60, 90, 110}));
    // Its old parent freed meanwhile: the panel stays with no parent.
    auto* Holder = new TPanel(Form);
    Holder->SetParent(Form);
    // Holder becomes the parent to return to. While the popup is open the panel is no longer its
    // child, so deleting Holder leaves the panel alive but with nowhere to go.
    Next->SetParent(Holder);
    WhileOpen = [&] { delete Holder; };
    OpenAndClose();
    EXPECT_FALSE(Edit->HasPopupWindow());
    EXPECT_EQ(Next->GetParent(), nullptr);
    delete Next;
}

TEST_F(TcxPopupEditTest, AnEditFreedWithItsPanelInThePopupPutsThePanelBackFirst) {
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(200, 40, 90, 70);
    Panel->SetVisible(false);
    Edit->GetPopupProperties()->SetPopupControl(Panel);
    // Moves the panel into the popup without running the popup's loop, so the test keeps control
    // while the panel is hosted.
    Edit->SetupPopupWindow();
    ASSERT_EQ(Panel->GetParent(), Edit->GetPopupWindow());
    // The panel has to leave the popup window before that window is destroyed, since a VCL window
    // control frees the controls it still contains.
    delete Edit;
    Edit = nullptr;
    EXPECT_EQ(Panel->GetParent(), Form);
    EXPECT_EQ(Panel->GetBoundsRect(), (TRect{200, 40, 290, 110}));
    EXPECT_FALSE(Panel->GetVisible());
}

} // namespace
