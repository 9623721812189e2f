// The program's file dialogs on a real display (for example under
// xvfb-run), where their window is the layer's own modal form: OnShow once
// the window is up, the OK-button and file-type-label captions changed
// while it is shown showing at once, Width and Height raised to the natural
// size as soon as the window is up, and the window dragged larger and back
// by its corner with the display's pointer, the list taking what the window
// gains. Skipped without a display.
// The framework's headers come before the display's, whose macros would
// clash with their names.
#include "support/JvDialogs.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "VclDemoX11Support.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>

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

// The window sizes itself, so the program's dialogs change nothing of it:
// asked to be resizable and sized, theirs has the style of the platform's
// own dialog.
TEST_F(JvDialogsX11Test, TheProgramsDialogLeavesTheWindowsStyle) {
    LONG_PTR Plain = 0, Ex = 0;
    TOpenDialog Platform(nullptr);
    Platform.SetInitialDir(GetTempDir());
    Drive([&] { Platform.Execute(); },
          [&](TCustomForm* F) {
              Plain = GetWindowLongPtr(F->GetHandle(), GWL_STYLE);
              Ex = GetWindowLongPtr(F->GetHandle(), GWL_EXSTYLE);
          });
    ASSERT_TRUE(Plain & WS_THICKFRAME) << "the platform's dialog sizes itself";
    std::unique_ptr<TJvOpenDialog, void (*)(TJvOpenDialog*)> D(new TJvOpenDialog(nullptr),
                                                               [](TJvOpenDialog* P) { P->Free(); });
    D->SetInitialDir(GetTempDir());
    D->SetOptions({ofHideReadOnly, ofEnableSizing});
    D->SetUseUserSize(true);
    D->SetWidth(600);
    Drive([&] { D->Execute(); },
          [&](TCustomForm* F) {
              EXPECT_EQ(Plain, GetWindowLongPtr(F->GetHandle(), GWL_STYLE));
              EXPECT_EQ(Ex, GetWindowLongPtr(F->GetHandle(), GWL_EXSTYLE));
          });
}

#ifdef KELDRO_HAVE_XTEST
namespace {

// Drags a window's bottom right corner by (DX, DY) with the display's
// pointer: press on the frame's corner, move, release, all queued at once
// (the window's sizing loop takes them in order).
bool DragCorner(HWND Wnd, int DX, int DY) {
    TRect W;
    GetWindowRect(Wnd, &W);
    TPoint Origin{0, 0};
    ClientToScreen(Wnd, &Origin);
    const int X = W.Right - 2 - Origin.X, Y = W.Bottom - 2 - Origin.Y;
    return PressOnDisplay(Wnd, X, Y) && PointerOnDisplay(Wnd, X + DX / 2, Y + DY / 2) &&
           PointerOnDisplay(Wnd, X + DX, Y + DY) && ReleaseOnDisplay(Wnd, X + DX, Y + DY);
}

// The window painted and on the display, for its picture.
void Painted(TCustomForm* F) {
    F->Update();
    for (int I = 0; I < 3; ++I) {
        Application->ProcessMessages();
        GetWinBackend()->Pump(0);
    }
}

// Where each named control of the dialog lies, in the window's client area,
// with the file name's label (the label that leads to the name box).
std::map<std::string, TRect> Layout(TCustomForm* F) {
    std::map<std::string, TRect> R;
    for (const char* Name :
         {"Folder", "Columns", "Files", "FileName", "OK", "Filter", "FilterLabel", "Cancel"})
        if (auto* C = dynamic_cast<TControl*>(F->FindComponent(Name))) R[Name] = C->GetBoundsRect();
    for (Integer I = 0; I < F->GetControlCount(); ++I)
        if (auto* L = dynamic_cast<TLabel*>(F->GetControl(I));
            L != nullptr && L->GetFocusControl() == F->FindComponent("FileName"))
            R["FileNameLabel"] = L->GetBoundsRect();
    return R;
}

// The dialog's window as the display shows it.
class TDialogPixels : public TFormPixels {
public:
    using TFormPixels::At;
    using TFormPixels::Grab;
    using TFormPixels::Rgb;
};

// The grip in the client area's bottom right corner: a pixel at (R - a,
// B - b) lies on the grip's line a + b from the corner, shadow lines at 4,
// 5, 8, 9, 12 and 13, lines of the window colour at 2, 6, 10 and 14, the
// dialog's own colour between them and beyond.
void ExpectSizeGrip(TCustomForm* F) {
    auto* Form = dynamic_cast<TForm*>(F);
    ASSERT_NE(nullptr, Form);
    TDialogPixels P;
    ASSERT_TRUE(P.Grab(Form));
    const int R = F->GetClientWidth(), B = F->GetClientHeight();
    for (int D = 2; D <= 16; ++D) {
        SCOPED_TRACE(D);
        const int A = D / 2;
        const TColor Expected = (D % 4 == 0 || D % 4 == 1) && D <= 13 ? clBtnShadow
                                : D % 4 == 2 && D <= 14               ? clWindow
                                                                      : F->GetColor();
        EXPECT_EQ(TDialogPixels::Rgb(Expected), P.At(R - A, B - (D - A)));
    }
}

} // namespace

// Both dialogs as the program holds them: the window comes up at its
// natural size, to which Width and Height are raised at once; dragged
// larger by its corner, the list takes all it gains, the buttons and the
// name and type rows keep to the bottom and right edges and the folder row
// widens; dragged far smaller it stops at the natural size, laid out as it
// came up.
TEST_F(JvDialogsX11Test, TheWindowSizesWithTheListFollowing) {
    // In the display's real fonts, as the program shows the dialog.
    SetFixedFontMetrics(false);
    ScopeGuard Fixed([] { SetFixedFontMetrics(true); });
    struct TCase {
        const char* What;
        std::function<TJvOpenDialog*()> Make;
    };
    const TCase Cases[] = {
        {"open", [] { return new TJvOpenDialog(nullptr); }},
        {"save in details",
         [] {
             auto* D = new TJvSaveDialog(nullptr);
             D->SetWidth(571);
             D->SetHeight(423);
             D->SetActiveStyle(asReport);
             return D;
         }},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        std::unique_ptr<TJvOpenDialog, void (*)(TJvOpenDialog*)> D(C.Make(),
                                                                   [](TJvOpenDialog* P) { P->Free(); });
        D->SetInitialDir(GetTempDir());
        D->SetFilter("Settings (*.glb)|*.glb|All files|*.*");
        const Integer AskedW = D->GetWidth(), AskedH = D->GetHeight();
        Drive([&] { D->Execute(); },
              [&](TCustomForm* F) {
                  const int W0 = F->GetWidth(), H0 = F->GetHeight();
                  EXPECT_EQ(D->GetWidth(), std::max(AskedW, W0)) << "raised while the window is up";
                  EXPECT_EQ(D->GetHeight(), std::max(AskedH, H0));
                  EXPECT_TRUE(GetWindowLongPtr(F->GetHandle(), GWL_STYLE) & WS_THICKFRAME);
                  const auto Before = Layout(F);
                  ASSERT_TRUE(Before.count("Files"));
                  ASSERT_TRUE(Before.count("FileNameLabel"));

                  constexpr int DX = 160, DY = 120;
                  ASSERT_TRUE(DragCorner(F->GetHandle(), DX, DY));
                  ASSERT_TRUE(PumpUntil([&] {
                      return F->GetWidth() == W0 + DX && F->GetHeight() == H0 + DY && GetCapture() == nullptr;
                  })) << F->GetWidth()
                      << " x " << F->GetHeight();
                  const auto Larger = Layout(F);
                  for (const auto& [Name, R] : Before) {
                      SCOPED_TRACE(Name);
                      const TRect& L = Larger.at(Name);
                      // Moved by (MoveX, MoveY), widened by Wider, made taller by Taller.
                      int MoveX = 0, MoveY = 0, Wider = 0, Taller = 0;
                      if (Name == "OK" || Name == "Cancel")
                          MoveX = DX, MoveY = DY;
                      else if (Name == "FileName" || Name == "Filter")
                          MoveY = DY, Wider = DX;
                      else if (Name == "FilterLabel" || Name == "FileNameLabel")
                          MoveY = DY;
                      else if (Name == "Folder" || Name == "Columns")
                          Wider = DX;
                      else if (Name == "Files")
                          Wider = DX, Taller = DY;
                      EXPECT_EQ(L.Left, R.Left + MoveX);
                      EXPECT_EQ(L.Top, R.Top + MoveY);
                      EXPECT_EQ(L.Width(), R.Width() + Wider);
                      EXPECT_EQ(L.Height(), R.Height() + Taller);
                  }
                  Painted(F);
                  ExpectSizeGrip(F);
                  EXPECT_TRUE(SaveWindowPng(F->GetHandle(),
                                            (testing::TempDir() + "keldro-file-dialog-" +
                                             (Before.count("Columns") ? "details" : "list") + "-larger.png")
                                                .c_str()));

                  ASSERT_TRUE(DragCorner(F->GetHandle(), -2 * W0, -2 * H0));
                  ASSERT_TRUE(PumpUntil([&] {
                      return F->GetWidth() == W0 && F->GetHeight() == H0 && GetCapture() == nullptr;
                  })) << F->GetWidth()
                      << " x " << F->GetHeight();
                  EXPECT_EQ(Layout(F), Before) << "laid out as it came up";
                  // Nothing lies outside the client area or over another row.
                  const TRect Client = F->GetClientRect();
                  for (const auto& [Name, R] : Layout(F)) {
                      SCOPED_TRACE(Name);
                      EXPECT_GE(R.Left, 0);
                      EXPECT_GE(R.Top, 0);
                      EXPECT_LE(R.Right, Client.Right);
                      EXPECT_LE(R.Bottom, Client.Bottom);
                  }
                  EXPECT_LE(Before.at("Files").Bottom, Before.at("FileName").Top);
                  EXPECT_LE(Before.at("FileName").Bottom, Before.at("Filter").Top);
                  Painted(F);
                  EXPECT_TRUE(SaveWindowPng(F->GetHandle(),
                                            (testing::TempDir() + "keldro-file-dialog-" +
                                             (Before.count("Columns") ? "details" : "list") + "-least.png")
                                                .c_str()));
              });
        EXPECT_EQ(D->GetWidth(), std::max<Integer>(AskedW, D->GetNaturalWidth()));
    }
}
#endif
