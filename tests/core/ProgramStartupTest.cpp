// The program's start-up links the report designer in under the program's
// own registry key and brings up the report library with its add-in
// objects; its shut-down takes them out again.
#include "CoreTestSupport.h"
#include "core/MainForm.h"
#include "core/PatternEditor.h"
#include "core/PrintForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/hid/HidTestSupport.h"
#include "corelib/JclUnitVersioning.h"
#include "platform/os/PlatformOS.h"
#include "platform/rtl/Resources.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/Headless.h"
#include "platform/win/SysColors.h"
#include "report/designer/frDesign.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frWindowPositions.h"
#include "report/objects/frObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

void ResetWindowSystem();

TEST(ProgramStartup, TheDesignerIsLinkedInUnderTheProgramsKey) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
    TCoreTempDir Home;
    TProgramDirectoryScope Scope(Home.Path());
    AnsiString Key;
    bool Linked = false;
    const int Code = RunKeldro([&](TfrmMain*) {
        Key = ReportRegistryKey;
        Linked = frDesignerClass == &TfrDesignerForm::CreateDesigner;
    });
    EXPECT_EQ(Code, 1) << "no display";
    EXPECT_EQ(Key, "Software\\RariDudore\\Keldro v1.08 BETA");
    EXPECT_TRUE(Linked);
    EXPECT_EQ(frDesignerClass, nullptr);
}

// New text objects take the library's default character set (its text
// 55337, "1"), which the library reads as it starts.
TEST(ProgramStartup, NewTextTakesTheLibrarysDefaultCharacterSet) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
    TCoreTempDir Home;
    TProgramDirectoryScope Scope(Home.Path());
    Integer Charset = -1, Default = -1;
    RunKeldro([&](TfrmMain*) {
        Charset = frNewObjectDefaults.Charset;
        Default = frCharset;
    });
    EXPECT_EQ(Default, 1);
    EXPECT_EQ(Charset, Default);
}

// The main window is the only form of the program's own that the start
// makes, and the application's main form: the pattern editor and the print
// form are made when asked for.
TEST(ProgramStartup, TheMainWindowIsTheOnlyFormOfTheProgramMadeAtStart) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
    TCoreTempDir Home;
    TProgramDirectoryScope Scope(Home.Path());
    int Windows = 0, Editors = 0, PrintForms = 0;
    bool Main = false;
    RunKeldro([&](TfrmMain* Form) {
        Main = Application->GetMainForm() == Form;
        for (Integer I = 0; I < Screen->GetFormCount(); ++I) {
            TCustomForm* F = Screen->GetForms(I);
            Windows += dynamic_cast<TfrmMain*>(F) != nullptr;
            Editors += dynamic_cast<TfrmPattern*>(F) != nullptr;
            PrintForms += dynamic_cast<TfrmTisk*>(F) != nullptr;
        }
    });
    EXPECT_TRUE(Main);
    EXPECT_EQ(1, Windows);
    EXPECT_EQ(0, Editors);
    EXPECT_EQ(0, PrintForms);
}

// The print form prepares and shows reports: the library's state and the
// add-in objects live while the program runs.
TEST(ProgramStartup, TheReportLibraryAndItsAddInsLiveWhileTheProgramRuns) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
    TCoreTempDir Home;
    TProgramDirectoryScope Scope(Home.Path());
    bool Up = false, AddIns = false;
    RunKeldro([&](TfrmMain*) {
        Up = TfrGlobals::Instance() != nullptr;
        AddIns = frReportObjectsInitialized();
    });
    EXPECT_TRUE(Up);
    EXPECT_TRUE(AddIns);
    EXPECT_EQ(nullptr, TfrGlobals::Instance());
    EXPECT_FALSE(frReportObjectsInitialized());
}

// Without a display the run starts, closes its window and ends by itself;
// the quit its close made must end nothing after it. A window shown later in
// the same process is painted (a pending quit stops every loop at once, and
// the window would stay unpainted), and a second run starts as the first.
TEST(ProgramStartup, ARunWithoutADisplayLeavesLaterWindowsToBePainted) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
    TCoreTempDir Home;
    TProgramDirectoryScope Scope(Home.Path());
    for (int Run = 0; Run < 2; ++Run) {
        SCOPED_TRACE("run " + std::to_string(Run + 1));
        bool Started = false;
        EXPECT_EQ(1, RunKeldro([&](TfrmMain*) { Started = true; })) << "no display";
        EXPECT_TRUE(Started);
        InitApplication();
        auto* Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 120, 90);
        Form->SetColor(static_cast<TColor>(0x80C0FF));
        Form->Show();
        PumpMessages();
        EXPECT_EQ(COLORREF(0x80C0FF), GetWindowPixel(Form->GetHandle(), 10, 10));
        Form->Free();
        ResetWindowSystem();
    }
}

// The drag code finds the screen's drag and multi-drag cursors in slots 368
// to 371 once the program has started.
TEST(ProgramStartup, TheDragCursorSlotsAreSetAtStart) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
    TCoreTempDir Home;
    TProgramDirectoryScope Scope(Home.Path());
    InitPlatformOS();
    InitApplication();
    auto MakeCursor = [] {
        HBITMAP Mask = CreateBitmap(16, 32, 1, 1, nullptr);
        ICONINFO Info{};
        Info.fIcon = FALSE;
        Info.hbmMask = Mask;
        HCURSOR H = CreateIconIndirect(&Info);
        DeleteObject(Mask);
        return H;
    };
    // Cursors of their own, so that each slot shows which one it took.
    const HCURSOR Drag = MakeCursor(), MultiDrag = MakeCursor();
    Screen->SetCursors(crDrag, Drag);
    Screen->SetCursors(crMultiDrag, MultiDrag);
    std::vector<HCURSOR> Slots;
    RunKeldro([&](TfrmMain*) {
        for (Integer Slot : {368, 369, 370, 371})
            Slots.push_back(Screen->GetCursors(Slot));
    });
    EXPECT_EQ(Slots, (std::vector<HCURSOR>{MultiDrag, Drag, MultiDrag, MultiDrag}));
}

// The support library's units register their versions while the program
// runs, and the registry is emptied at its end. The registry lives once per
// process, so a process of its own checks it.
TEST(ProgramStartup, TheVersionRegistryIsFilledWhileTheProgramRuns) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int Records = -1;
            {
                InitHeadlessHid();
                TNoDisplayScope NoDisplay;
                TCoreTempDir Home;
                TProgramDirectoryScope Scope(Home.Path());
                RunKeldro([&](TfrmMain*) {
                    TUnitVersioning* R = AcquireUnitVersionRegistry();
                    if (R && R->GetModuleCount() == 1 && R->GetModule(0)->GetInstance() == HInstance)
                        Records = R->GetModule(0)->GetCount();
                });
            }
            if (Records != 28) std::exit(3);
            std::exit(AcquireUnitVersionRegistry() ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A registry whose mutex cannot be made fails the start: the reason is
// told and no window is made.
TEST(ProgramStartup, ARegistryThatCannotBeSetUpFailsTheStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int Code = -1;
            {
                InitHeadlessHid();
                TNoDisplayScope NoDisplay;
                TCoreTempDir Home;
                TProgramDirectoryScope Scope(Home.Path());
                // Nobody may create files in /proc: no named mutex can be made.
                setenv("XDG_RUNTIME_DIR", "/proc", 1);
                setenv("TMPDIR", "/proc", 1);
                bool Started = false;
                Code = RunKeldro([&](TfrmMain*) { Started = true; });
                if (Started) Code = 5;
            }
            std::exit(Code);
        },
        ::testing::ExitedWithCode(1), "Keldro: cannot start: .*Failed to create mutex");
}

// A Warning of the start shows over the window in its place: the window is
// centred on the screen before the Warning shows, not moved there after it.
TEST(ProgramStartup, TheWindowIsCentredBeforeAStartWarningShows) {
    InitHeadlessHid();
    TNoDisplayScope NoDisplay;
    TCoreTempDir Home;
    // A damaged table: the start tells it.
    WriteFileBytes(Home / "prefer.dbf", std::vector<Byte>(100, 0x41));
    TProgramDirectoryScope Scope(Home.Path());
    std::vector<TRect> AtWarning;
    TDialogResponder Old = SetDialogResponder([&](const TDialogRequest& R, TDialogAnswer& A) {
        if (R.Kind != dkMessageBox) return false;
        for (Integer I = 0; I < Screen->GetFormCount(); ++I)
            if (auto* Main = dynamic_cast<TfrmMain*>(Screen->GetForms(I)))
                AtWarning.push_back(Main->GetBoundsRect());
        A.Result = IDOK;
        return true;
    });
    TRect Shown{};
    RunKeldro([&](TfrmMain* Form) {
        Form->Show();
        Shown = Form->GetBoundsRect();
    });
    SetDialogResponder(std::move(Old));
    ASSERT_EQ(1u, AtWarning.size()) << "one Warning, with the window there";
    const TRect& R = AtWarning[0];
    const Integer Width = R.Right - R.Left, Height = R.Bottom - R.Top;
    ASSERT_GT(GetSystemMetrics(SM_CXSCREEN), Width) << "a screen where the centre is not the corner";
    EXPECT_EQ(R.Left, (GetSystemMetrics(SM_CXSCREEN) - Width) / 2);
    EXPECT_EQ(R.Top, (GetSystemMetrics(SM_CYSCREEN) - Height) / 2);
    EXPECT_EQ(Shown.Left, R.Left) << "showing it does not move it";
    EXPECT_EQ(Shown.Top, R.Top);
}
