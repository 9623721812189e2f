// The editors demo's filter windows on a real display (for example under
// xvfb-run); skipped without one. The builder and the custom filter dialog
// are opened from the demo's buttons and run modally; the user's part is
// played from a window timer inside their modal loops, through the
// display's pointer and keyboard. The file dialogs are answered.
#include "editors-demo/EditorsDemoForm.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxFilterControlDialog.h"
#include "ui/editors/cxFilterControlViewInfo.h"
#include "ui/editors/cxFilterDialog.h"
#include "ui/editors/cxRadioButton.h"
#include "ui/foundation/cxButtons.h"
// The display's headers define names like KeyPress: they come after the editors'.
#include "../../platform/vcl/VclDemoX11Support.h"

#include "platform/rtl/ScopeGuard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

class FilterDemoX11Test : public TX11DemoTest {
protected:
    void SetUp() override {
        TX11DemoTest::SetUp();
        if (!FStarted) return;
        FFltPath = std::string("/tmp/keldro-filter-demo-") + std::to_string(getpid()) + ".flt";
        FOldResponder = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind == dkOpenFile || R.Kind == dkSaveFile) {
                ++FFileDialogs;
                A = TDialogAnswer(IDOK, FFltPath.c_str());
                return true;
            }
            return false;
        });
    }
    void TearDown() override {
        if (FStarted) {
            SetDialogResponder(FOldResponder);
            std::remove(FFltPath.c_str());
        }
        TX11DemoTest::TearDown();
    }
    TEditorsDemoForm* ShowDemo() {
        auto* F = new TEditorsDemoForm(Application);
        F->AfterConstruction();
        F->Show();
        return F;
    }
    // Runs Script once from a window timer of the modal form; the form is
    // cancelled when the script leaves it open (a failed step), so that the
    // test never hangs in the modal loop.
    static void RunFromTimer(TForm* Form, std::function<void(TForm*)> Script) {
        auto* T = new TTimer(Form);
        T->SetInterval(10);
        T->SetOnTimer([T, Form, Script](TObject*) {
            T->SetEnabled(false);
            ScopeGuard Close([Form] {
                if (Form->GetModalResult() == mrNone) Form->SetModalResult(mrCancel);
            });
            Script(Form);
        });
        T->SetEnabled(true);
    }
    // Runs Script on the first form of class T that becomes active, from a
    // window timer of Owner: the modal run of a dialog keeps the timers going.
    template <class T> static void RunOnActive(TComponent* Owner, std::function<void(TForm*)> Script) {
        auto* Timer = new TTimer(Owner);
        Timer->SetInterval(10);
        Timer->SetOnTimer([Timer, Script](TObject*) {
            auto* Form = dynamic_cast<T*>(Screen->GetActiveForm());
            if (!Form) return;
            Timer->SetEnabled(false);
            ScopeGuard Close([Form] {
                if (Form->GetModalResult() == mrNone) Form->SetModalResult(mrCancel);
            });
            Script(Form);
        });
        Timer->SetEnabled(true);
    }
    static TPoint Centre(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
    // A point of a control's client area in the form's client area.
    static TPoint InForm(TForm* F, TControl* C, TPoint P) { return F->ScreenToClient(C->ClientToScreen(P)); }
    bool ClickAt(TForm* F, TControl* C, TPoint P) {
        const TPoint Q = InForm(F, C, P);
        return PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), Q.X, Q.Y, 1); });
    }
    // Clicks row Index of a combo's open list.
    bool ClickListRow(TForm* F, TcxComboBox* Combo, int Index) {
        TcxComboBoxListBox* List = Combo->GetComboLookupData()->GetComboList();
        if (!PumpUntil([&] { return IsOnDisplay(Combo->GetPopupWindow()->GetHandle()); })) return false;
        const int IH = List->GetItemHeight(0);
        return ClickAt(F, List, TPoint{10, Index * IH + IH / 2});
    }
    void Snapshot(TForm* F, const char* Name) {
        if (const char* Dir = std::getenv("KELDRO_SNAPSHOTS"))
            SaveWindowPng(F->GetHandle(), (std::string(Dir) + "/" + Name).c_str());
    }
    std::string FFltPath;
    TDialogResponder FOldResponder;
    int FFileDialogs = 0;
};

// The builder: a condition added with the add-condition button, its item
// picked from the list with the mouse, its operator with the keys, its
// value typed; Apply filters the table; the filter goes to a file and comes
// back from it; OK keeps it.
TEST_F(FilterDemoX11Test, TheBuilderAddsAConditionAppliesSavesAndLoadsIt) {
    TEditorsDemoForm* F = ShowDemo();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    bool Played = false;
    F->OnFilterBuilderShow = [&](TObject* Sender) {
        RunFromTimer(static_cast<TForm*>(Sender), [&](TForm* Form) {
            auto* D = static_cast<TfmFilterControlDialog*>(Form);
            ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
            EXPECT_EQ(D->GetCaption(), "Filter builder - [untitled.flt]");
            TcxFilterControl* C = D->GetFilterControl();
            Snapshot(D, "filter-builder-empty.png");

            // The add-condition button.
            ASSERT_TRUE(ClickAt(D, C, Centre(C->GetViewInfo()->NewConditionBounds)));
            ASSERT_TRUE(PumpUntil([&] { return C->GetRowCount() == 2; }));
            auto* Cond = dynamic_cast<TcxConditionViewInfo*>(C->GetRow(1));
            ASSERT_NE(Cond, nullptr);
            EXPECT_EQ(Cond->ItemTitle, "IDX");

            // The item list by the mouse: its third row is QTY.
            ASSERT_TRUE(ClickAt(D, C, Centre(Cond->ItemBounds)));
            ASSERT_TRUE(PumpUntil([&] { return C->GetComboBox()->HasPopupWindow(); }));
            EXPECT_EQ(C->GetOpenState(), fcsItemList);
            ASSERT_TRUE(ClickListRow(D, C->GetComboBox(), 2));
            ASSERT_TRUE(PumpUntil([&] { return C->GetOpenState() == fcsNone && Cond->ItemTitle == "QTY"; }))
                << Cond->ItemTitle.c_str();
            EXPECT_EQ(C->FocusedInfo.Part, rpOperator);

            // The operator list by the keys: Enter opens it, four rows down
            // from "equals" is "is greater than", Enter takes it.
            ASSERT_TRUE(PumpUntil([&] { return C->Focused(); }));
            ASSERT_TRUE(TypeKeys(D->GetHandle(), {XK_Return}));
            ASSERT_TRUE(PumpUntil([&] { return C->GetComboBox()->HasPopupWindow(); }));
            ASSERT_TRUE(
                PumpUntil([&] { return IsOnDisplay(C->GetComboBox()->GetPopupWindow()->GetHandle()); }));
            ASSERT_TRUE(TypeKeys(D->GetHandle(), {XK_Down, XK_Down, XK_Down, XK_Down, XK_Return}));
            ASSERT_TRUE(PumpUntil([&] {
                return C->GetOpenState() == fcsNone && Cond->Operator == coGreater;
            })) << Cond->GetOperatorText().c_str();
            EXPECT_EQ(C->FocusedInfo.Part, rpValue);

            // A digit opens the value editor with it; Enter takes the value.
            ASSERT_TRUE(PumpUntil([&] { return C->Focused(); }));
            ASSERT_TRUE(TypeKeys(D->GetHandle(), {XK_5}));
            ASSERT_TRUE(PumpUntil([&] { return C->GetOpenState() == fcsValueEditor; }));
            ASSERT_TRUE(TypeKeys(D->GetHandle(), {XK_Return}));
            ASSERT_TRUE(PumpUntil([&] {
                return C->GetOpenState() == fcsNone && VarToStr(Cond->GetValues()->GetValue(0)->Value) == "5";
            })) << VarToStr(Cond->GetValues()->GetValue(0)->Value).c_str();

            // Apply filters the table: quantities above 5.
            ASSERT_TRUE(ClickAt(D, D->btApply, TPoint{10, 10}));
            ASSERT_TRUE(PumpUntil([&] { return F->FilterKeptCount() == 3; })) << F->FilterKeptCount();
            EXPECT_EQ(F->FilterKept->GetCaption(), "3 of 8 records kept");
            // The rows were rebuilt from the applied filter.
            ASSERT_EQ(C->GetRowCount(), 2);
            Cond = dynamic_cast<TcxConditionViewInfo*>(C->GetRow(1));
            ASSERT_NE(Cond, nullptr);

            // The dotted level line to the condition's button alternates the
            // dark shadow with the control's colour.
            TcxCustomRowViewInfo* Row = C->GetRow(1);
            const int LineY = Row->RowBounds.Top + (Row->RowBounds.Bottom - Row->RowBounds.Top) / 2;
            const int X0 =
                C->GetRoot()->ButtonBounds.Left + (Row->ButtonBounds.Right - Row->ButtonBounds.Left) / 2;
            const int X1 = Row->ButtonBounds.Left - 3;
            ASSERT_GT(X1 - X0, 4);
            auto Dotted = [&] {
                if (!Grab(D)) return false;
                int Dark = 0, Face = 0, Alternations = 0;
                for (int X = X0; X < X1; ++X) {
                    const TPoint P = InForm(D, C, TPoint{X, LineY});
                    const std::uint32_t Px = At(P.X, P.Y);
                    Dark += Px == Rgb(cl3DDkShadow);
                    Face += Px == Rgb(clBtnFace);
                    if (X > X0) {
                        const TPoint Q = InForm(D, C, TPoint{X - 1, LineY});
                        Alternations += At(Q.X, Q.Y) != Px;
                    }
                }
                return Dark >= 2 && Face >= 2 && Alternations == X1 - X0 - 1;
            };
            EXPECT_TRUE(PumpUntil(Dotted)) << "the dotted level line on the display";

            // The value under the pointer turns hot: drawn on the window
            // colour, at least twelve noughts wide.
            const TRect V0 = Cond->GetValues()->GetValue(0)->ValueBounds;
            auto WindowPixels = [&](const TRect& R) {
                int N = 0;
                for (int X = R.Left + 2; X < R.Right - 2; ++X) {
                    const TPoint P = InForm(D, C, TPoint{X, R.Top + 2});
                    N += At(P.X, P.Y) == Rgb(clWindow);
                }
                return N;
            };
            ASSERT_TRUE(Grab(D));
            EXPECT_EQ(WindowPixels(V0), 0) << "a value not hot is on the control's colour";
            const TPoint Over = InForm(D, C, TPoint{V0.Left + 3, Centre(V0).Y});
            ASSERT_TRUE(PointerOnDisplay(D->GetHandle(), Over.X, Over.Y));
            ASSERT_TRUE(PumpUntil([&] { return C->HotInfo.Part == rpValue; }));
            const TRect V1 = Cond->GetValues()->GetValue(0)->ValueBounds;
            EXPECT_GE(V1.Right - V1.Left, C->GetViewInfo()->ValueMinWidth);
            EXPECT_TRUE(PumpUntil([&] { return Grab(D) && WindowPixels(V1) > (V1.Right - V1.Left) / 2; }))
                << "the hot value on the window colour";
            Snapshot(D, "filter-builder.png");

            // Save As writes the file; the caption names it.
            ASSERT_TRUE(ClickAt(D, D->btSave, TPoint{10, 10}));
            ASSERT_TRUE(PumpUntil([&] { return FFileDialogs == 1; }));
            const AnsiString Caption = AnsiString("Filter builder - [") + FFltPath.c_str() + "]";
            ASSERT_TRUE(PumpUntil([&] { return D->GetCaption() == Caption; })) << D->GetCaption().c_str();
            EXPECT_GT(std::ifstream(FFltPath, std::ios::binary | std::ios::ate).tellg(), 0);

            // Cleared, then opened from the file: the condition comes back.
            C->Clear();
            ASSERT_EQ(C->GetRowCount(), 1);
            ASSERT_TRUE(ClickAt(D, D->btOpen, TPoint{10, 10}));
            ASSERT_TRUE(PumpUntil([&] { return FFileDialogs == 2 && C->GetRowCount() == 2; }));
            auto* Back = dynamic_cast<TcxConditionViewInfo*>(C->GetRow(1));
            ASSERT_NE(Back, nullptr);
            EXPECT_EQ(Back->ItemTitle, "QTY");
            EXPECT_EQ(Back->Operator, coGreater);
            EXPECT_EQ(VarToStr(Back->GetValues()->GetValue(0)->Value), "5");

            ASSERT_TRUE(ClickAt(D, D->btOk, TPoint{10, 10}));
            ASSERT_TRUE(PumpUntil([&] { return D->GetModalResult() == mrOk; }));
            Played = true;
        });
    };
    const TRect B = TEditorsDemoForm::FilterBuilderButtonRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), B.Left + 10, B.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return Played; })) << "the builder's script ran to its end";
    EXPECT_TRUE(PumpUntil([&] { return F->FilterKept->GetCaption() == "3 of 8 records kept"; }));
    EXPECT_TRUE(F->FilterLink.Controller.GetFilter()->GetActive());
}

// The custom filter dialog on the NAME column: both operators picked from
// their lists with keys, OR picked with the mouse, two names typed; OK
// keeps the two records.
TEST_F(FilterDemoX11Test, TheCustomFilterDialogJoinsTwoNamesWithOr) {
    TEditorsDemoForm* F = ShowDemo();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the form reaches the display";
    bool Played = false;
    RunOnActive<TcxFilterDialog>(F, [&](TForm* Form) {
        auto* D = static_cast<TcxFilterDialog*>(Form);
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
        EXPECT_EQ(D->GetCaption(), "Custom Filter");
        // A string column starts at like, with the wildcard hints shown.
        AnsiString Op;
        D->cbOperator1->GetDisplayText(Op);
        EXPECT_EQ(Op, "like");
        EXPECT_TRUE(D->lblSingle->GetVisible());
        Snapshot(D, "custom-filter-start.png");

        // The first operator: six rows up from like is equals.
        ASSERT_TRUE(ClickAt(D, D->cbOperator1, TPoint{20, 10}));
        ASSERT_TRUE(PumpUntil([&] { return D->cbOperator1->HasPopupWindow(); }));
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->cbOperator1->GetPopupWindow()->GetHandle()); }));
        ASSERT_TRUE(TypeKeys(D->GetHandle(), {XK_Up, XK_Up, XK_Up, XK_Up, XK_Up, XK_Up, XK_Return}));
        ASSERT_TRUE(PumpUntil([&] {
            AnsiString S;
            D->cbOperator1->GetDisplayText(S);
            return !D->cbOperator1->HasPopupWindow() && S == "equals";
        }));
        // The second: one row down from the empty one.
        ASSERT_TRUE(ClickAt(D, D->cbOperator2, TPoint{20, 10}));
        ASSERT_TRUE(PumpUntil([&] { return D->cbOperator2->HasPopupWindow(); }));
        ASSERT_TRUE(ClickListRow(D, D->cbOperator2, 1));
        ASSERT_TRUE(PumpUntil([&] {
            AnsiString S;
            D->cbOperator2->GetDisplayText(S);
            return !D->cbOperator2->HasPopupWindow() && S == "equals";
        }));
        EXPECT_FALSE(D->lblSingle->GetVisible()) << "no like: no hints";

        // The two names, and OR.
        ASSERT_TRUE(ClickAt(D, D->GetEdit1(), TPoint{4, 10}));
        ASSERT_TRUE(PumpUntil([&] { return D->GetEdit1()->Focused(); }));
        ASSERT_TRUE(TypeKeys(D->GetHandle(), {XK_A, XK_m, XK_b, XK_e, XK_r}));
        ASSERT_TRUE(ClickAt(D, D->GetEdit2(), TPoint{4, 10}));
        ASSERT_TRUE(PumpUntil([&] { return D->GetEdit2()->Focused(); }));
        ASSERT_TRUE(TypeKeys(D->GetHandle(), {XK_H, XK_a, XK_z, XK_e, XK_l}));
        ASSERT_TRUE(ClickAt(D, D->rbOr, TPoint{4, D->rbOr->GetHeight() / 2}));
        ASSERT_TRUE(PumpUntil([&] { return D->rbOr->GetChecked(); }));
        Snapshot(D, "custom-filter.png");

        ASSERT_TRUE(ClickAt(D, D->btnOK, TPoint{10, 10}));
        ASSERT_TRUE(PumpUntil([&] { return D->GetModalResult() == mrOk; }));
        Played = true;
    });
    const TRect B = TEditorsDemoForm::CustomFilterButtonRect();
    ASSERT_TRUE(PumpUntil([&] { return ClickOnDisplay(F->GetHandle(), B.Left + 10, B.Top + 10, 1); }));
    ASSERT_TRUE(PumpUntil([&] { return Played; })) << "the dialog's script ran to its end";
    EXPECT_TRUE(PumpUntil([&] { return F->FilterKeptCount() == 2; })) << F->FilterKeptCount();
    EXPECT_EQ(F->FilterKept->GetCaption(), "2 of 8 records kept");
}

} // namespace
