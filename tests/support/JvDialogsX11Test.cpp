// The program's file dialogs on a real display (for example under
// xvfb-run), where their window is the layer's own modal form: OnShow once
// the window is up, and the OK-button and file-type-label captions changed
// while it is shown showing at once. Skipped without a display.
// The framework's headers come before the display's, whose macros would
// clash with their names.
#include "support/JvDialogs.h"

#include "platform/rtl/Files.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "VclDemoX11Support.h"

#include <functional>
#include <memory>

namespace {

class JvDialogsX11Test : public TX11VclTest {
protected:
    // Runs Call; Step runs once, with the dialog's window, once the window
    // is on the display. A window the step leaves open is cancelled.
    void Drive(const std::function<void()>& Call, const std::function<void(TCustomForm*)>& Step) {
        bool Ran = false;
        auto* T = new TTimer(Application);
        T->SetInterval(30);
        T->SetOnTimer([&](TObject*) {
            if (Ran) return;
            TCustomForm* F = ModalForm();
            std::vector<std::uint32_t> Pixels;
            int W = 0, H = 0;
            if (F == nullptr || !ReadWindowPixels(F->GetHandle(), Pixels, W, H) ||
                !IsOnDisplay(F->GetHandle()))
                return;
            Ran = true;
            Step(F);
            F->SetModalResult(mrCancel);
        });
        Call();
        T->Free();
        EXPECT_TRUE(Ran) << "the dialog showed";
    }
    static TCustomForm* ModalForm() {
        for (Integer I = Screen->GetFormCount() - 1; I >= 0; --I)
            if (Screen->GetForms(I)->GetFormState().Contains(fsModal)) return Screen->GetForms(I);
        return nullptr;
    }
    static AnsiString CaptionOf(TCustomForm* F, const char* Name) {
        if (auto* B = dynamic_cast<TButton*>(F->FindComponent(Name))) return B->GetCaption();
        if (auto* L = dynamic_cast<TLabel*>(F->FindComponent(Name))) return L->GetCaption();
        ADD_FAILURE() << "no " << Name;
        return "";
    }
};

} // namespace

// Both dialogs: OnShow fires once the window is up (with the program's
// captions already on it); captions set while it is shown change the button
// and the label at once; an empty caption leaves the shown one; the window
// is forgotten when it goes.
TEST_F(JvDialogsX11Test, OnShowFiresAndCaptionsChangeWhileShown) {
    struct TCase {
        const char* What;
        std::function<TJvOpenDialog*()> Make;
        const char* OwnOk; // the OK button's text without a caption of the program's
    };
    const TCase Cases[] = {
        {"open", [] { return new TJvOpenDialog(nullptr); }, "&Open"},
        {"save", [] { return new TJvSaveDialog(nullptr); }, "&Save"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        std::unique_ptr<TJvOpenDialog, void (*)(TJvOpenDialog*)> D(C.Make(),
                                                                   [](TJvOpenDialog* P) { P->Free(); });
        D->SetInitialDir(GetTempDir());
        D->SetFilter("Settings (*.glb)|*.glb");
        D->SetFilterLabelCaption("Kind of file:");
        int Shown = 0;
        TCustomForm* WindowAtShow = nullptr;
        AnsiString LabelAtShow;
        D->OnShow = [&](TObject* Sender) {
            EXPECT_EQ(Sender, D.get());
            ++Shown;
            WindowAtShow = D->GetWindow();
            if (WindowAtShow != nullptr) LabelAtShow = CaptionOf(WindowAtShow, "FilterLabel");
        };
        Drive([&] { EXPECT_FALSE(D->Execute()); },
              [&](TCustomForm* F) {
                  EXPECT_EQ(1, Shown);
                  EXPECT_EQ(F, WindowAtShow);
                  EXPECT_EQ("Kind of file:", LabelAtShow);
                  EXPECT_EQ(C.OwnOk, CaptionOf(F, "OK"));
                  D->SetDefBtnCaption("&Take");
                  EXPECT_EQ("&Take", CaptionOf(F, "OK"));
                  D->SetFilterLabelCaption("Files:");
                  EXPECT_EQ("Files:", CaptionOf(F, "FilterLabel"));
                  D->SetDefBtnCaption("");
                  EXPECT_EQ("&Take", CaptionOf(F, "OK")) << "an empty caption leaves the shown one";
              });
        EXPECT_EQ(1, Shown);
        EXPECT_EQ(nullptr, D->GetWindow());
        // Set while no window is up: stored for the next showing only.
        D->SetDefBtnCaption("&Use");
        EXPECT_EQ("&Use", D->GetDefBtnCaption());
    }
}
