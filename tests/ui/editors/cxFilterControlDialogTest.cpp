/*
 * Runs the modal filter builder with a scripted user and checks its layout, its remembered place,
 * its buttons and its files. Run installs a dialog responder that hands the open form to the
 * test's callback and answers the file dialogs with a temporary path. The callback's return value
 * becomes the modal result, and Run gives back the dialog's answer. The link and the remembered
 * bounds outlive a single Run, so a test can open the dialog twice and see what the first opening
 * left behind.
 */
#include "ui/editors/cxFilterControlDialog.h"

#include "ControlTestSupport.h"
#include "FilterControlTestSupport.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Icons.h"
#include "platform/win/Windows.h"
#include "ui/foundation/cxButtons.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// The first number of each row is what KeptByController reports, so a filter that keeps everything
// gives {1, 2, 3}.
const std::vector<TFilterFixtureData::TRow> Rows = {{1, "alpha", 5}, {2, "beta", 7}, {3, "gamma", 1}};

// Reads in binary, so that the comparison with the stream is exact. A file that cannot be opened
// gives an empty string, not a failure; callers have to make sure that they expect some content.
std::string ReadFile(const AnsiString& Path) {
    std::string S;
    if (FILE* F = std::fopen(Path.c_str(), "rb")) {
        char Buf[512];
        for (std::size_t N; (N = std::fread(Buf, 1, sizeof Buf, F)) > 0;)
            S.append(Buf, N);
        std::fclose(F);
    }
    return S;
}

// A button's click as the user's press runs it.
void PressButton(TcxButton* B) {
    // Calls the handler directly, without mouse, focus or modal loop, so an exception from the
    // handler comes straight back to the test.
    B->GetOnClick()(B);
}

} // namespace

// Shared set-up for the dialog tests. The form exists only while Run is active, so the checks on
// it stand inside the callback, and only values copied out may be used afterwards.
class cxFilterControlDialogTest : public TControlTest {
public:
    void SetUp() override {
        TControlTest::SetUp();
        // The bounds live outside the form and would carry over from an earlier test, where the
        // first opening must be centred.
        FilterControlDialogBounds() = TFilterControlDialogBounds{};
        D = std::make_unique<TFilterFixtureData>(Rows);
        // The process id keeps test processes that run side by side from using the same file.
        Path = testing::TempDir() + "keldro-builder-" + std::to_string(getpid()) + ".flt";
    }
    void TearDown() override {
        // The responder holds this fixture's address, so it must go before the fixture does.
        SetDialogResponder(nullptr);
        std::remove(Path.c_str());
        TControlTest::TearDown();
        // Released after the base has torn down, so the link stays valid until then.
        D.reset();
    }
    // Runs the builder; AOnForm plays the user and gives the modal result.
    // File dialogs are answered with Path.
    bool Run(std::function<Integer(TfmFilterControlDialog*)> AOnForm) {
        // AOnForm is captured by value. The responder is entered again while it runs when the
        // callback presses Open or Save, because the file dialog asks the same responder.
        SetDialogResponder([this, AOnForm](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind == dkForm) {
                A.Result = AOnForm(static_cast<TfmFilterControlDialog*>(R.Form));
                return true;
            }
            if (R.Kind == dkOpenFile || R.Kind == dkSaveFile) {
                // The request is kept as the dialog made it, before the answer, so that tests can
                // check its title and starting name.
                FileRequests.push_back(R);
                A = TDialogAnswer(IDOK, Path);
                return true;
            }
            // Other kinds of dialog are left unanswered.
            return false;
        });
        return ShowFilterControlDialog(&D->Link, nullptr, clDefault, "/tmp", TNotifyEvent(), TNotifyEvent());
    }
    std::unique_ptr<TFilterFixtureData> D;
    AnsiString Path;
    // Grows over all Runs of one test, so the second file dialog is at index 1 even when it
    // belongs to another opening.
    std::vector<TDialogRequest> FileRequests;
};

TEST_F(cxFilterControlDialogTest, TheFormHasItsPartsTextsAndPlaces) {
    Run([this](TfmFilterControlDialog* F) {
        EXPECT_EQ(F->GetCaption(), "Filter builder - [untitled.flt]");
        EXPECT_EQ(F->GetWidth(), 526);
        EXPECT_EQ(F->GetHeight(), 363);
        EXPECT_EQ(F->GetConstraints()->GetMinWidth(), 520);
        EXPECT_EQ(F->GetConstraints()->GetMinHeight(), 165);
        EXPECT_EQ(F->GetPosition(), poScreenCenter) << "the first opening is centred";
        EXPECT_EQ(F->pnlBottom->GetHeight(), 38);
        EXPECT_EQ(F->pnlBottomRight->GetWidth(), 248);
        // One button with its parent and its place inside that parent: X of btOk counts from the
        // left of pnlBottomRight, not of the form.
        struct TCase {
            TcxButton* Button;
            TWinControl* Parent;
            int X, Y, W, H;
            const char* Caption;
            const char* Hint;
        };
        const TCase Cases[] = {
            {F->btOpen, F->pnlBottom, 6, 8, 74, 23, "&Open...", "Open|Opens an existing filter"},
            {F->btSave, F->pnlBottom, 85, 8, 76, 23, "&Save As...", "Save As|Saves the active filter with a new name"},
            {F->btOk, F->pnlBottomRight, 7, 8, 74, 23, "OK", ""},
            {F->btCancel, F->pnlBottomRight, 88, 8, 75, 23, "Cancel", ""},
            {F->btApply, F->pnlBottomRight, 167, 8, 75, 23, "&Apply", ""},
        };
        for (const TCase& C : Cases) {
            EXPECT_EQ(C.Button->GetParent(), C.Parent) << C.Caption;
            EXPECT_EQ(C.Button->GetLeft(), C.X) << C.Caption;
            EXPECT_EQ(C.Button->GetTop(), C.Y) << C.Caption;
            EXPECT_EQ(C.Button->GetWidth(), C.W) << C.Caption;
            EXPECT_EQ(C.Button->GetHeight(), C.H) << C.Caption;
            EXPECT_EQ(C.Button->GetCaption(), C.Caption);
            EXPECT_EQ(C.Button->GetHint(), C.Hint) << C.Caption;
        }
        EXPECT_TRUE(F->btCancel->GetCancel());
        EXPECT_EQ(F->OpenDialog->GetTitle(), "Open an existing filter");
        EXPECT_EQ(F->SaveDialog->GetTitle(), "Save the active filter to file");
        // The cast gives both list entries the same pointer type, without which the loop's list
        // type could not be deduced.
        for (TOpenDialog* Dlg : {F->OpenDialog, static_cast<TOpenDialog*>(F->SaveDialog)}) {
            EXPECT_EQ(Dlg->GetDefaultExt(), "flt");
            EXPECT_EQ(Dlg->GetFilter(), "Filters (*.flt)|*.flt");
            EXPECT_EQ(Dlg->GetInitialDir(), "/tmp");
        }
        EXPECT_TRUE(F->SaveDialog->GetOptions().Contains(ofOverwritePrompt));
        EXPECT_EQ(F->GetFilterControl()->GetAlign(), alClient);
        EXPECT_EQ(F->GetFilterControl()->GetLinkComponent(), &D->Link);
        return mrCancel;
    });
}

TEST_F(cxFilterControlDialogTest, ReopeningRestoresPlaceAndSize) {
    Run([](TfmFilterControlDialog* F) {
        // Closing with mrCancel is enough for the bounds to be kept.
        F->SetBounds(40, 30, 600, 400);
        return mrCancel;
    });
    Run([](TfmFilterControlDialog* F) {
        // Still centring here would override the restored left and top.
        EXPECT_EQ(F->GetPosition(), poDesigned);
        EXPECT_EQ(F->GetLeft(), 40);
        EXPECT_EQ(F->GetTop(), 30);
        EXPECT_EQ(F->GetWidth(), 600);
        EXPECT_EQ(F->GetHeight(), 400);
        return mrCancel;
    });
}

TEST_F(cxFilterControlDialogTest, ApplyThenCancelKeepsTheFilterAndAnswersFalse) {
    // As the grid does: the applied filter is activated.
    D->Link.Controller.GetFilter()->SetActive(true);
    const bool Answer = Run([](TfmFilterControlDialog* F) {
        // The new condition keeps its default item and operator; only the value is set. With 2 it
        // lets row 2 through.
        TcxConditionViewInfo* C = F->GetFilterControl()->AddCondition(nullptr);
        C->GetValues()->GetValue(0)->Value = Variant(2);
        // Apply writes to the link at once. The cancel that follows does not take it back, but the
        // dialog's answer is false all the same.
        PressButton(F->btApply);
        return mrCancel;
    });
    EXPECT_FALSE(Answer);
    EXPECT_EQ(D->KeptByController(), (std::set<int>{2}));
    const bool Ok = Run([](TfmFilterControlDialog* F) {
        // Two rows are the root group and the one condition.
        EXPECT_EQ(F->GetFilterControl()->GetRowCount(), 2) << "the builder shows the applied filter";
        // OK on an emptied builder removes the applied condition from the link, so all three rows
        // come back.
        F->GetFilterControl()->Clear();
        PressButton(F->btOk);
        EXPECT_EQ(F->GetModalResult(), mrOk);
        return F->GetModalResult();
    });
    EXPECT_TRUE(Ok);
    EXPECT_EQ(D->KeptByController(), (std::set<int>{1, 2, 3}));
}

TEST_F(cxFilterControlDialogTest, SavingWritesTheCriteriaStreamAndOpeningRestoresTheRows) {
    std::string Expected;
    Run([&](TfmFilterControlDialog* F) {
        TcxFilterControl* C = F->GetFilterControl();
        TcxConditionViewInfo* Row = C->AddCondition(nullptr);
        // Item 1 is the NAME column. Choosing a string item also sets the operator to like, which
        // the check after reopening relies on.
        Row->SetItemIndex(1);
        Row->GetValues()->GetValue(0)->Value = Variant("al%");
        Row->GetValues()->GetValue(0)->ValueCaption = "al%";
        // A new group brings a condition of its own, so the tree has four rows: root, condition,
        // group and the group's condition.
        C->AddGroup(nullptr);
        PressButton(F->btSave);
        EXPECT_EQ(F->GetCaption(), "Filter builder - [" + Path + "]") << "the caption follows the file";
        // The expected bytes come from the control in the state it was saved in, so the test does
        // not depend on the details of the format.
        TMemoryStream S;
        C->SaveToStream(&S);
        Expected.assign(static_cast<const char*>(S.GetMemory()), static_cast<std::size_t>(S.GetSize()));
        return mrCancel;
    });
    ASSERT_EQ(FileRequests.size(), 1u);
    EXPECT_EQ(FileRequests[0].Kind, dkSaveFile);
    EXPECT_EQ(FileRequests[0].Title, "Save the active filter to file");
    EXPECT_EQ(FileRequests[0].Value, "untitled.flt") << "the save dialog starts on the current name";
    // Without this check an unwritten file would pass, since ReadFile answers it with an empty
    // string.
    EXPECT_FALSE(Expected.empty());
    EXPECT_EQ(ReadFile(Path), Expected) << "the file is the criteria stream, byte for byte";

    // The first opening was cancelled without applying, so these rows can only come from the file.
    Run([&](TfmFilterControlDialog* F) {
        PressButton(F->btOpen);
        TcxFilterControl* C = F->GetFilterControl();
        EXPECT_EQ(C->GetRowCount(), 4);
        auto* Row = dynamic_cast<TcxConditionViewInfo*>(C->GetRow(1));
        EXPECT_TRUE(Row && Row->ItemTitle == "NAME" && Row->Operator == coLike);
        EXPECT_EQ(F->GetCaption(), "Filter builder - [" + Path + "]");
        return mrCancel;
    });
    ASSERT_EQ(FileRequests.size(), 2u);
    EXPECT_EQ(FileRequests[1].Kind, dkOpenFile);
    EXPECT_EQ(FileRequests[1].Value, "") << "the open dialog starts empty";
}

TEST_F(cxFilterControlDialogTest, ARefusedFileLeavesTheDialogAsItWas) {
    {
        FILE* F = std::fopen(Path.c_str(), "wb");
        ASSERT_NE(F, nullptr);
        std::fputs("not a filter", F);
        std::fclose(F);
    }
    Run([&](TfmFilterControlDialog* F) {
        // One condition on top of the root gives the two rows that must survive the failed load.
        F->GetFilterControl()->AddCondition(nullptr);
        EXPECT_THROW(PressButton(F->btOpen), Exception);
        EXPECT_EQ(F->GetFilterControl()->GetRowCount(), 2);
        // The caption takes the new name only after a load that worked.
        EXPECT_EQ(F->GetCaption(), "Filter builder - [untitled.flt]");
        return mrCancel;
    });
}

TEST_F(cxFilterControlDialogTest, EscInTheControlClosesTheDialog) {
    Run([](TfmFilterControlDialog* F) {
        char Key = '\x1b';
        // The control passes its key presses on through OnKeyPress; calling the handler directly
        // checks the dialog's part alone.
        F->GetFilterControl()->OnKeyPress(F->GetFilterControl(), Key);
        EXPECT_EQ(F->GetModalResult(), mrCancel);
        return F->GetModalResult();
    });
}

TEST_F(cxFilterControlDialogTest, TheFormHasItsOwnSmallIcon) {
    Run([](TfmFilterControlDialog* F) {
        TGraphic* G = F->GetIcon()->GetGraphic();
        // EXPECT_ does not stop the test, so each check tests G for null first.
        EXPECT_TRUE(G && G->InheritsFrom(TIcon::ClassRef()));
        EXPECT_FALSE(G && G->GetEmpty());
        EXPECT_EQ(F->GetIcon()->GetWidth(), 16);
        EXPECT_EQ(F->GetIcon()->GetHeight(), 16);
        TIcon* I = F->GetIcon()->GetIcon();
        EXPECT_TRUE(I->TransparentAt(0, 0)) << "the corners are clear";
        EXPECT_FALSE(I->TransparentAt(8, 5)) << "the funnel's body is drawn";
        EXPECT_NE(I->GetHandle(), nullptr);
        return mrCancel;
    });
}

TEST_F(cxFilterControlDialogTest, TheWindowIsOwnedByTheActiveFormUnlessAFormStaysOnTop) {
    struct TCase {
        const char* Name;
        bool StayOnTop; // a second form, stay-on-top, is present
        bool OwnedByActive;
    };
    const TCase Cases[] = {{"an active form", false, true}, {"a stay-on-top form present", true, false}};
    for (const TCase& C : Cases) {
        auto* Main = new TForm(nullptr);
        // The guards also run when the ASSERT_ below leaves the test early. They run in reverse
        // order, so the form on top is freed before Main.
        ScopeGuard FreeMain([Main] { Main->Free(); });
        Main->SetBounds(0, 0, 200, 150);
        Main->Show();
        TForm* OnTop = nullptr;
        if (C.StayOnTop) {
            // This form is not shown here; its existence is enough to change the owner.
            OnTop = new TForm(nullptr);
            OnTop->SetFormStyle(fsStayOnTop);
            OnTop->SetBounds(300, 0, 100, 80);
        }
        ScopeGuard FreeOnTop([OnTop] {
            if (OnTop) OnTop->Free();
        });
        // The dialog looks at the active form when it opens, so Main has to be active by then.
        Main->SetFocus();
        Pump();
        ASSERT_EQ(Screen->GetActiveForm(), Main) << C.Name;
        // Neither expected answer is -1, so a callback that did not run cannot pass for a window
        // without owner.
        HWND Owner = reinterpret_cast<HWND>(-1);
        Run([&Owner](TfmFilterControlDialog* F) {
            Owner = GetWindow(F->GetHandle(), GW_OWNER);
            return mrCancel;
        });
        // With a stay-on-top form the window has no owner at all.
        EXPECT_EQ(Owner, C.OwnedByActive ? Main->GetHandle() : nullptr) << C.Name;
    }
}
