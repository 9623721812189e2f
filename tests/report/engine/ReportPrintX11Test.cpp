// Printing the report demonstration from its preview on a real display
// (for example under xvfb-run) to a private scheduler: Ctrl+P opens the
// print dialog, a click into the page list chooses "&Pages:", the keyboard
// types the range and the copies, OK confirms; the scheduler receives one
// collated job. Skipped without a display or XTest; without the
// scheduler or poppler-utils it fails in CI and is skipped elsewhere.
#include "report-demo/ReportPreviewDemo.h"
#include "report/engine/frPreview.h"
#include "report/engine/frPrintForm.h"
#include "report/engine/frSpeedButton.h"

#include "PrivateScheduler.h"

#include "platform/rtl/Conversions.h"
#include "platform/vcl/Printers.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Gdi.h"
// The display's headers define names like KeyPress: they come last.
#include "../../platform/vcl/VclDemoX11Support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

#ifdef KELDRO_HAVE_XTEST
bool TypeChord(HWND Wnd, KeySym Modifier, KeySym Key) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    XSetInputFocus(D, GetNativeWindowHandle(Wnd), RevertToParent, CurrentTime);
    const KeyCode M = XKeysymToKeycode(D, Modifier), K = XKeysymToKeycode(D, Key);
    XTestFakeKeyEvent(D, M, True, CurrentTime);
    XTestFakeKeyEvent(D, K, True, CurrentTime);
    XTestFakeKeyEvent(D, K, False, CurrentTime);
    XTestFakeKeyEvent(D, M, False, CurrentTime);
    XSync(D, False);
    XCloseDisplay(D);
    return true;
}

// A point of a control of the dialog in the dialog's client coordinates:
// the display knows only the dialog's own window.
TPoint InDialog(TForm* F, TControl* C, int X, int Y) {
    return F->ScreenToClient(C->ClientToScreen(TPoint{X, Y}));
}
bool ClickIn(TForm* F, TControl* C, int X, int Y) {
    const TPoint P = InDialog(F, C, X, Y);
    return ClickOnDisplay(F->GetHandle(), P.X, P.Y, 1);
}

// The dialog runs its own modal loop, inside the preview's key handler: a
// timer, which that loop runs, works it step by step once it is on the
// display, each step waiting until the one before has taken effect.
int Step = 0, Ticks = 0;
std::string Seen;
void WorkTheDialog(HWND, UINT, UINT_PTR Id, DWORD) {
    auto* F = dynamic_cast<TfrPrintForm*>(Screen->GetActiveForm());
    // A dialog the input never reaches must not hold the test for ever.
    if (++Ticks > 600) {
        KillTimer(nullptr, Id);
        if (F) F->SetModalResult(mrCancel);
        return;
    }
    if (!F || !IsOnDisplay(F->GetHandle())) return;
    Seen = std::string(F->RB3->GetChecked() ? "pages" : "not pages") + (F->E2->Focused() ? ", list focused" : "") +
           ", list \"" + F->E2->GetText() + "\", copies \"" + F->E1->GetText() + "\"";
    switch (Step) {
    case 0:
        // Clicking the page list's field chooses "&Pages:".
        if (ClickIn(F, F->E2, 20, F->E2->GetHeight() / 2)) ++Step;
        break;
    case 1:
        if (F->RB3->GetChecked() && F->E2->Focused() && TypeKeys(F->GetHandle(), {XK_2, XK_minus, XK_3})) ++Step;
        break;
    case 2:
        if (F->E2->GetText() == "2-3" && ClickIn(F, F->E1, F->E1->GetWidth() / 4, F->E1->GetHeight() / 2)) ++Step;
        break;
    case 3:
        if (F->E1->Focused() && TypeKeys(F->GetHandle(), {XK_End, XK_BackSpace, XK_2})) ++Step;
        break;
    case 4:
        // The display's headers take the OK button's member name for a number.
        if (auto* Ok = dynamic_cast<TControl*>(F->FindComponent("Button1"));
            Ok && F->E1->GetText() == "2" && ClickIn(F, Ok, Ok->GetWidth() / 2, Ok->GetHeight() / 2)) {
            ++Step;
            KillTimer(nullptr, Id);
        }
        break;
    }
}
#endif

class ReportPrintX11Test : public TX11DemoTest {
protected:
    void SetUp() override {
        char Dir[] = "/tmp/keldro-print-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Dir));
        ConfigDir = Dir;
        setenv("XDG_CONFIG_HOME", Dir, 1);
        TX11DemoTest::SetUp();
    }
    void TearDown() override {
        TX11DemoTest::TearDown();
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(ConfigDir);
    }
    std::string ConfigDir;
};

TEST_F(ReportPrintX11Test, CtrlPPrintsTheTypedPagesAsOneCollatedJob) {
#ifndef KELDRO_HAVE_XTEST
    GTEST_SKIP() << "no XTest";
#else
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    if (!HavePoppler()) OUTSIDE_TOOL_MISSING() << "no poppler-utils";
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    // The printed pages carry their text only in the real faces.
    SetFixedFontMetrics(false);
    TPrinter* Old = ::SetPrinter(new TPrinter);
    struct TRestore {
        TPrinter* Old;
        ~TRestore() { delete ::SetPrinter(Old); }
    } Restore{Old};
    std::vector<AnsiString> Errors;
    Application->OnException = [&](TObject*, Exception& E) { Errors.push_back(E.GetMessage()); };
    {
        TReportPreviewDemo Demo;
        TfrPreviewForm* F = Demo.Window;
        ASSERT_NE(F, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); }));
        const Integer Pages = F->GetPageCount();
        ASSERT_GE(Pages, 3);
        EXPECT_TRUE(F->PrintBtn->GetEnabled());
        Step = Ticks = 0;
        SetTimer(nullptr, 0, 50, &WorkTheDialog);
        ASSERT_TRUE(TypeChord(F->GetHandle(), XK_Control_L, XK_p));
        ASSERT_TRUE(PumpUntil([&] { return Step == 5 && !Printer()->GetPrinting() && Printer()->GetLastJobId() > 0; }))
            << "step " << Step << ": " << Seen;
        std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
        ASSERT_EQ(Jobs.size(), 1u);
        EXPECT_EQ(Jobs[0].Copies, 1) << "collated: the job repeats the pages itself";
        EXPECT_EQ(Jobs[0].Title, "Demo");
        TPdfFacts Pdf;
        ASSERT_TRUE(ReadPdf(Jobs[0].Document, Pdf));
        ASSERT_EQ(Pdf.Pages, 4);
        const std::string Total = "/" + std::to_string(Pages);
        const int Want[] = {2, 3, 2, 3};
        for (int I = 0; I < 4; ++I)
            EXPECT_NE(Pdf.Texts[static_cast<std::size_t>(I)].find("Page " + std::to_string(Want[I]) + Total),
                      std::string::npos)
                << Pdf.Texts[static_cast<std::size_t>(I)];
        for (const auto& [W, H] : Pdf.Sizes) {
            EXPECT_NEAR(W, 595, 1);
            EXPECT_NEAR(H, 842, 1);
        }
    }
    for (const AnsiString& E : Errors)
        ADD_FAILURE() << E;
#endif
}

} // namespace
