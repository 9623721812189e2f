// The print road on a real display (run under xvfb-run) with the display's
// own input through XTest: backups marked in the print list by clicks on
// their check cells, "Print selected" clicked, the cards seen in the
// preview (the frame's grey read back from the window), the zoom slider's
// thumb dragged to its end, a value searched with F3 and Escape closing the
// form; the print dialog's OK clicked, a queue added while the program runs
// chosen there, the Save dialog's types, Page Setup's margins, "Edit
// report", and the archive and the print list on the same backup. The
// forms' modal runs are walked by a timer that their loops run. Last, the
// whole road in a run of the program of its own, ended as a user or a
// desktop ends it.
#include "ChildWait.h"
#include "CoreTestSupport.h"
#include "OutsideTool.h"
#include "PatternEditorSupport.h"
#include "PrintTestSupport.h"
#include "PrivateScheduler.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/DetectorCommand.h"
#include "core/DetectorLink.h"
#include "core/LiveValues.h"
#include "core/MainForm.h"
#include "core/PageLayout.h"
#include "core/PatternEditor.h"
#include "core/PatternGrid.h"
#include "core/PatternSlots.h"
#include "core/PrintForm.h"
#include "core/Program.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/db/Field.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/MenuBar.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/SysColors.h"
#include "report/designer/frDesign.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPage.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frPreview.h"
#include "report/engine/frPrintForm.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frReport.h"
#include "report/engine/frTBButton.h"
#include "report/objects/frObjects.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEditViewInfo.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxSpinEdit.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableViewInfo.h"
// Xlib last: its macros would clash with the framework's names.
#include "MainFormX11Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t CardFrameGrey = 0x8C8C8C;
// Where the detector keeps the values the journey edits: the offsets of
// the preferences' contrast and the universal settings' volume limit in
// their upload payloads.
constexpr std::size_t JourneyContrastOffset = 13, JourneyVolumeLimitOffset = 5;
using TStep = std::function<bool()>;

// A point of Control in Form's client coordinates.
TPoint At(TControl* Form, TControl* Control, int X, int Y) {
    return Form->ScreenToClient(Control->ClientToScreen(TPoint{X, Y}));
}

TfrmTisk* ModalPrintForm() {
    for (Integer I = 0; I < Screen->GetFormCount(); ++I)
        if (auto* F = dynamic_cast<TfrmTisk*>(Screen->GetForms(I)))
            if (F->GetFormState().Contains(fsModal)) return F;
    return nullptr;
}

Integer PrintForms() {
    Integer Count = 0;
    for (Integer I = 0; I < Screen->GetFormCount(); ++I)
        Count += dynamic_cast<TfrmTisk*>(Screen->GetForms(I)) != nullptr;
    return Count;
}

// The longest horizontal run of Colour in the part of Control that Form's
// window shows, read back from the display.
int LongestRun(TForm* Form, TControl* Control, std::uint32_t Colour) {
    std::vector<std::uint32_t> Pixels;
    int W = 0, H = 0;
    if (!ReadWindowPixels(Form->GetHandle(), Pixels, W, H)) return 0;
    TRect Frame;
    GetWindowRect(Form->GetHandle(), &Frame);
    const TPoint Origin = Control->ClientToScreen(TPoint{0, 0});
    const int X0 = Origin.X - Frame.Left, Y0 = Origin.Y - Frame.Top;
    int Longest = 0;
    for (int Y = std::max(0, Y0); Y < std::min(H, Y0 + Control->GetHeight()); ++Y) {
        int Run = 0;
        for (int X = std::max(0, X0); X < std::min(W, X0 + Control->GetWidth()); ++X) {
            Run = (Pixels[std::size_t(Y) * W + X] & 0xFFFFFF) == Colour ? Run + 1 : 0;
            Longest = std::max(Longest, Run);
        }
    }
    return Longest;
}

// A click of the display's pointer in the middle of Control of Window.
bool ClickIn(TCustomForm* Window, TControl* Control) {
    const TPoint P = At(Window, Control, Control->GetWidth() / 2, Control->GetHeight() / 2);
    return PointerOnDisplay(Window->GetHandle(), P.X, P.Y, 1);
}
// A click on item Index of Box's dropped list, which lies outside the
// dialog's window.
bool ClickListItem(TCustomForm* Dialog, TComboBox* Box, int Index) {
    HWND List = Box->GetListHandle();
    if (List == nullptr || !IsWindowVisible(List)) return false;
    TRect R;
    GetWindowRect(List, &R);
    const int H = Box->GetItemHeight();
    const TPoint P = Dialog->ScreenToClient(TPoint{(R.Left + R.Right) / 2, R.Top + 1 + Index * H + H / 2});
    return PointerOnDisplay(Dialog->GetHandle(), P.X, P.Y, 1);
}
// The step that waits for the print form on the display with its page.
TStep PrintFormShown() {
    return [] {
        TfrmTisk* F = ModalPrintForm();
        return F != nullptr && IsOnDisplay(F->GetHandle()) && F->GetWindowState() == wsMaximized &&
               F->frPreview->GetPageCount() >= 1;
    };
}
// The step that clicks a tool button of the print form.
TStep ClickTool(TfrTBButton* TfrmTisk::*Button) {
    return [Button] {
        TfrmTisk* F = ModalPrintForm();
        return F != nullptr && Screen->GetActiveForm() == F && ClickIn(F, F->*Button);
    };
}
// The step that closes the print form with Escape.
TStep EscapeThePrintForm() {
    return [] {
        TfrmTisk* F = ModalPrintForm();
        return F != nullptr && Screen->GetActiveForm() == F && TypeKeys(F->GetHandle(), {XK_Escape});
    };
}

class PrintJourneyX11Test : public TMainFormX11Test {
protected:
    // The report library as the program brings it up.
    void SetUp() override {
        TMainFormX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        frInitDesigner();
        Globals = std::make_unique<TfrGlobals>();
        frInitReportObjects();
        Started = true;
    }
    void TearDown() override {
        if (Started) {
            if (Form != nullptr) Form->Free();
            Form = nullptr;
            frDoneReportObjects();
            Globals.reset();
            frDoneDesigner();
        }
        TMainFormX11Test::TearDown();
    }
    TPoint Centre(TControl* Control) const {
        return At(Form, Control, Control->GetWidth() / 2, Control->GetHeight() / 2);
    }
    // The main window on the display with Backups backups saved, sounds off.
    void StartWithBackups(int Backups) {
        {
            std::FILE* Ini = std::fopen((Dir.OS() + "/Keldro.ini").c_str(), "wb");
            ASSERT_NE(nullptr, Ini);
            std::fputs("[frmMain]\r\nsound=0\r\n", Ini);
            std::fclose(Ini);
        }
        Application->CreateForm(Form);
        Form->SetSoundOn(false);
        Form->Show();
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(Form->GetHandle()); }));
        for (int I = 0; I < Backups; ++I)
            Form->btnBSaveAsNew->Click();
    }
    // The backup page and its overview's print page, by clicks.
    void ShowPrintList() {
        const HWND W = Form->GetHandle();
        const TPoint Page = Centre(Form->JvTransparentButton5);
        ASSERT_TRUE(PointerOnDisplay(W, Page.X, Page.Y, 1));
        ASSERT_TRUE(Pump([&] { return Form->pcMain->GetActivePage() == Form->tsBackup; }));
        TAdvOfficePager* Pager = Form->AdvOfficePager1;
        const TRect Tab = Pager->GetTabRect(6);
        const TPoint T = At(Form, Pager, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
        ASSERT_TRUE(PointerOnDisplay(W, T.X, T.Y, 1));
        ASSERT_TRUE(Pump([&] { return Pager->GetActivePageIndex() == 6; }));
        ASSERT_TRUE(
            Pump([&] { return Form->gridBackupP->HandleAllocated() && Form->gridBackupP->GetShowing(); }));
    }
    // Every backup's print mark, in the archive's order.
    std::vector<bool> Marks() {
        TkbmMemTable* B = Form->GetTables()->tbBm;
        std::vector<bool> M;
        for (B->First(); !B->GetEof(); B->Next())
            M.push_back(B->FieldByName("PRINT")->GetAsBoolean());
        return M;
    }
    // Marks the backups of these rows (from 0) by clicks on their check cells.
    void MarkByClicks(const std::vector<int>& Rows, int Count) {
        const HWND W = Form->GetHandle();
        TkbmMemTable* B = Form->GetTables()->tbBm;
        TcxGridDBTableView* View = Form->viewBackupP;
        ASSERT_TRUE(Pump([&] { return View->GetViewInfo()->GetRowsViewInfo()->GetCount() == Count; }));
        for (int Row : Rows) {
            SCOPED_TRACE(Row);
            auto* Info =
                static_cast<TcxGridDataRowViewInfo*>(View->GetViewInfo()->GetRowsViewInfo()->GetItem(Row));
            const TRect Box = Info->GetCellViewInfo(0)->GetContentBounds();
            const TPoint P =
                At(Form, View->GetSite(), (Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2);
            auto Toggled = [&] {
                return B->FieldByName("IDX")->GetAsInteger() == Row + 1 &&
                       B->FieldByName("PRINT")->GetAsBoolean();
            };
            // One click focuses the record and toggles its box, whichever
            // record was current before.
            ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
            ASSERT_TRUE(Pump(Toggled)) << "one click toggles the box";
            B->CheckBrowseMode();
        }
    }
    // Runs Steps one after another from a timer, which every modal loop
    // runs too: a step is asked each tick until it answers true (a step
    // that acts answers true once it has acted). Start sets it going (a
    // click). True once every step ran and no print form is left; a walk
    // that stalls closes every modal form and tells in Where the step it
    // stopped at.
    bool Walk(const std::function<bool()>& Start, const std::vector<std::pair<const char*, TStep>>& Steps,
              std::string& Where) {
        std::size_t Next = 0;
        int Rounds = 0;
        auto* T = new TTimer(Form);
        T->SetInterval(10);
        T->SetOnTimer([&](TObject*) {
            if (Next >= Steps.size()) return;
            if (++Rounds > 4000) {
                Where = Steps[Next].first;
                Next = Steps.size() + 1;
                for (Integer I = Screen->GetFormCount() - 1; I >= 0; --I)
                    if (Screen->GetForms(I)->GetFormState().Contains(fsModal))
                        Screen->GetForms(I)->SetModalResult(mrCancel);
                return;
            }
            if (Steps[Next].second()) ++Next;
        });
        T->SetEnabled(true);
        const bool Began = Start();
        for (int I = 0; I < 8000 && !(Next >= Steps.size() && PrintForms() == 0); ++I) {
            PumpTestMessages();
            GetWinBackend()->Pump(10);
        }
        T->SetEnabled(false);
        T->Free();
        if (Next < Steps.size()) Where = Steps[Next].first;
        return Began && Next == Steps.size() && PrintForms() == 0;
    }
    bool ClickPrintSelected() {
        const TPoint Print = Centre(Form->btnPrint);
        return PointerOnDisplay(Form->GetHandle(), Print.X, Print.Y, 1);
    }
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    std::unique_ptr<TfrGlobals> Globals;
    bool Started = false;
};

// The modal form on the display of that class, once it can take input.
template <class T> T* ShownDialog() {
    auto* D = dynamic_cast<T*>(Screen->GetActiveForm());
    return D != nullptr && D->GetFormState().Contains(fsModal) && IsOnDisplay(D->GetHandle()) ? D : nullptr;
}
TCustomForm* ShownDialogCalled(const char* Caption) {
    TCustomForm* D = Screen->GetActiveForm();
    return D != nullptr && D->GetCaption() == Caption && D->GetFormState().Contains(fsModal) &&
                   IsOnDisplay(D->GetHandle())
               ? D
               : nullptr;
}

TEST_F(PrintJourneyX11Test, MarkTwoPrintSeeZoomSearchAndClose) {
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(5));
    const HWND W = Form->GetHandle();
    TkbmMemTable* B = Form->GetTables()->tbBm;
    B->Last();
    EditAndPost(B, [&] { B->FieldByName("USERNAME")->SetAsString("Brin"); });
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    // The second and the fifth backup marked by clicks on their check cells.
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({1, 4}, 5));
    ASSERT_EQ((std::vector<bool>{false, true, false, false, true}), Marks());

    // The print form's modal run, walked step by step.
    enum TStep { WaitShown, SeeCard, Grab, Drag, Zoomed, Find, Type, Found, Closing };
    TStep Step = WaitShown;
    int LongestFrame = 0, Rounds = 0;
    double Zoom = 0;
    int Slider = 0;
    bool FoundBrin = false;
    auto* Walk = new TTimer(Form);
    Walk->SetInterval(10);
    Walk->SetOnTimer([&](TObject*) {
        // However the walk goes wrong, the form is closed in the end.
        if (++Rounds > 3000) {
            if (TfrmTisk* F = ModalPrintForm()) F->Close();
            Walk->SetEnabled(false);
            return;
        }
        TfrmTisk* F = ModalPrintForm();
        if (F == nullptr) return;
        const HWND FH = F->GetHandle();
        TcxTrackBar* Bar = F->tbSlideBarZoom;
        switch (Step) {
        case WaitShown:
            if (IsOnDisplay(FH) && F->GetWindowState() == wsMaximized && F->frPreview->GetPageCount() == 1)
                Step = SeeCard;
            break;
        case SeeCard:
            // A card's frame: a long grey line in the preview.
            LongestFrame = LongestRun(F, F->frPreview, CardFrameGrey);
            if (LongestFrame >= 100) Step = Grab;
            break;
        case Grab: {
            auto* Info = static_cast<TcxCustomTrackBarViewInfo*>(Bar->GetViewInfo());
            const TRect Thumb = Info->ThumbRect;
            const TPoint From = At(F, Bar, (Thumb.Left + Thumb.Right) / 2, (Thumb.Top + Thumb.Bottom) / 2);
            if (PressOnDisplay(FH, From.X, From.Y)) Step = Drag;
            break;
        }
        case Drag:
            // Once the bar holds the pointer, it is moved to the bar's end.
            if (GetCapture() == Bar->GetHandle()) {
                const TPoint To = At(F, Bar, Bar->GetWidth() - 2, Bar->GetHeight() / 2);
                PointerOnDisplay(FH, (To.X + Centre(Bar).X) / 2, To.Y);
                PointerOnDisplay(FH, To.X, To.Y);
                ReleaseOnDisplay(FH, To.X, To.Y);
                Step = Zoomed;
            }
            break;
        case Zoomed:
            Zoom = F->frPreview->GetZoom();
            Slider = Bar->GetPosition();
            if (Zoom == 200 && Slider == 200 && !GetCapture()) Step = Find;
            break;
        case Find:
            if (TypeKeys(FH, {XK_F3})) Step = Type;
            break;
        case Type:
            if (auto* D = dynamic_cast<TfrPreviewSearchForm*>(Screen->GetActiveForm());
                D != nullptr && IsOnDisplay(D->GetHandle()) && D->Edit1->Focused()) {
                TypeKeys(D->GetHandle(), {XK_B, XK_r, XK_i, XK_n, XK_Return});
                Step = Found;
            }
            break;
        case Found:
            if (dynamic_cast<TfrPreviewSearchForm*>(Screen->GetActiveForm()) == nullptr &&
                F->frPreview->GetWindow()->StrFound) {
                FoundBrin = F->frPreview->CurrentPage() == 1 && F->frPreview->GetWindow()->FoundMarkRect().Width() > 0;
                if (Screen->GetActiveForm() == F && TypeKeys(FH, {XK_Escape})) Step = Closing;
            }
            break;
        case Closing:
            break;
        }
    });
    Walk->SetEnabled(true);
    const TPoint Print = Centre(Form->btnPrint);
    ASSERT_TRUE(PointerOnDisplay(W, Print.X, Print.Y, 1));
    // The click opens the form; its modal run ends with the walk.
    EXPECT_TRUE(Pump([&] { return Step == Closing && PrintForms() == 0; })) << "stopped at step " << Step;
    Walk->SetEnabled(false);
    EXPECT_GE(LongestFrame, 100) << "a card's frame in the preview";
    EXPECT_EQ(200, Zoom);
    EXPECT_EQ(200, Slider);
    EXPECT_TRUE(FoundBrin) << "the found text marked on its page";
    EXPECT_EQ(0, PrintForms()) << "freed when its run ended";
    EXPECT_TRUE(Form->GetVisible());
    EXPECT_TRUE(Form->GetEnabled()) << "the main window takes input again";
    EXPECT_TRUE(Pump([&] { return Screen->GetActiveForm() == Form; })) << "and is active";
}

// The print dialog as the print form opens it: the form's Print button and
// the dialog's OK, each clicked with the pointer; the scheduler receives
// the job.
TEST_F(PrintJourneyX11Test, APointerClickOnTheDialogsOkPrints) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(3));
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({0, 2}, 3));
    std::string Where;
    EXPECT_TRUE(Walk([&] { return ClickPrintSelected(); },
                     {{"the print form", PrintFormShown()},
                      {"Print", ClickTool(&TfrmTisk::TBButtonPrint)},
                      {"OK",
                       [] {
                           // The display's headers take the OK button's member name for a number.
                           auto* D = ShownDialog<TfrPrintForm>();
                           auto* Ok = D ? dynamic_cast<TControl*>(D->FindComponent("Button1")) : nullptr;
                           return Ok != nullptr && ClickIn(D, Ok);
                       }},
                      {"the job",
                       [] {
                           return ShownDialog<TfrPrintForm>() == nullptr && !Printer()->GetPrinting() &&
                                  Printer()->GetLastJobId() > 0;
                       }},
                      {"Escape", EscapeThePrintForm()}},
                     Where))
        << "stopped at " << Where;
    const std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
    ASSERT_EQ(1u, Jobs.size());
    EXPECT_TRUE(std::filesystem::exists(Jobs[0].Document)) << "the job's document";
}

// The form's Print double-clicked, as a hasty user does: the first click
// opens the print dialog; the second reaches the form the dialog disables,
// where it must do nothing (no second dialog behind the first). The
// dialog's OK, clicked with the pointer, then prints once.
TEST_F(PrintJourneyX11Test, PrintDoubleClickedOpensOneDialogWhoseOkPrints) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(1));
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({0}, 1));
    int Dialogs = 0, Ticks = 0;
    std::string Where;
    auto PrintDialogs = [] {
        int N = 0;
        for (Integer I = 0; I < Screen->GetFormCount(); ++I)
            N += dynamic_cast<TfrPrintForm*>(Screen->GetForms(I)) != nullptr;
        return N;
    };
    EXPECT_TRUE(Walk(
        [&] { return ClickPrintSelected(); },
        {{"the print form", PrintFormShown()},
         {"Print, double-clicked",
          [] {
              TfrmTisk* F = ModalPrintForm();
              return F != nullptr && Screen->GetActiveForm() == F && ClickIn(F, F->TBButtonPrint) &&
                     ClickIn(F, F->TBButtonPrint);
          }},
         {"the dialog",
          [&] {
              // Some ticks more: the second click has been taken from
              // the display by then.
              if (ShownDialog<TfrPrintForm>() == nullptr || ++Ticks < 30) return false;
              Dialogs = PrintDialogs();
              return true;
          }},
         {"OK",
          [] {
              auto* D = ShownDialog<TfrPrintForm>();
              auto* Ok = D ? dynamic_cast<TControl*>(D->FindComponent("Button1")) : nullptr;
              return Ok != nullptr && ClickIn(D, Ok);
          }},
         {"the job",
          [&] { return PrintDialogs() == 0 && !Printer()->GetPrinting() && Printer()->GetLastJobId() > 0; }},
         {"Escape", EscapeThePrintForm()}},
        Where))
        << "stopped at " << Where;
    EXPECT_EQ(1, Dialogs) << "one print dialog";
    EXPECT_EQ(1u, Scheduler.Jobs().size());
}

// A raw queue added while the program runs is offered the next time the
// print dialog opens; chosen there (the list dropped by the pointer, the
// queue picked with the keys) it takes the job.
TEST_F(PrintJourneyX11Test, AQueueAddedWhileTheProgramRunsIsOfferedAndARawQueuePrints) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    if (!HavePoppler()) OUTSIDE_TOOL_MISSING() << "no poppler-utils";
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(2));
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({1}, 2));
    ASSERT_TRUE(Scheduler.AddRawPrinter("Raw")) << Scheduler.Log();
    std::vector<std::string> Offered;
    std::string Where;
    EXPECT_TRUE(Walk([&] { return ClickPrintSelected(); },
                     {{"the print form", PrintFormShown()},
                      {"Print", ClickTool(&TfrmTisk::TBButtonPrint)},
                      {"the printer list",
                       [&] {
                           auto* D = ShownDialog<TfrPrintForm>();
                           if (D == nullptr) return false;
                           for (Integer I = 0; I < D->CB1->GetItems()->GetCount(); ++I)
                               Offered.push_back(D->CB1->GetItems()->Get(I));
                           return ClickIn(D, D->CB1);
                       }},
                      {"Raw",
                       [] {
                           auto* D = ShownDialog<TfrPrintForm>();
                           return D != nullptr && D->CB1->GetDroppedDown() && ClickListItem(D, D->CB1, 1);
                       }},
                      {"OK",
                       [] {
                           auto* D = ShownDialog<TfrPrintForm>();
                           auto* Ok = D ? dynamic_cast<TControl*>(D->FindComponent("Button1")) : nullptr;
                           return Ok != nullptr && !D->CB1->GetDroppedDown() && D->CB1->GetItemIndex() == 1 &&
                                  ClickIn(D, Ok);
                       }},
                      {"the job",
                       [] {
                           return ShownDialog<TfrPrintForm>() == nullptr && !Printer()->GetPrinting() &&
                                  Printer()->GetLastJobId() > 0;
                       }},
                      {"Escape", EscapeThePrintForm()}},
                     Where))
        << "stopped at " << Where;
    EXPECT_EQ((std::vector<std::string>{"Office", "Raw"}), Offered);
    const std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
    ASSERT_EQ(1u, Jobs.size());
    EXPECT_EQ("Raw", Jobs[0].Printer);
    TPdfFacts Pdf;
    ASSERT_TRUE(ReadPdf(Jobs[0].Document, Pdf)) << "the platform's print path: a PDF";
    EXPECT_EQ(1, Pdf.Pages);
}

// The preview's Save offers every type whole in a list that drops down,
// opens on the form's default filter (its RTF export) and saves a prepared
// report when that type is chosen.
TEST_F(PrintJourneyX11Test, TheSaveDialogOffersEveryTypeWholeAndSavesThePreparedReport) {
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(1));
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({0}, 1));
    const std::string Saved = Dir.OS() + "/cards.frp";
    char Here[4096];
    ASSERT_NE(nullptr, ::getcwd(Here, sizeof(Here)));
    ASSERT_EQ(0, ::chdir(Dir.OS().c_str()));
    ScopeGuard Back([&] { (void)!::chdir(Here); });
    std::vector<std::string> Types;
    std::string Shown, Where;
    int Widest = 0, Room = 0;
    auto Types_ = [] {
        return ShownDialogCalled("Save As")
                   ? dynamic_cast<TComboBox*>(ShownDialogCalled("Save As")->FindComponent("Filter"))
                   : nullptr;
    };
    EXPECT_TRUE(Walk(
        [&] { return ClickPrintSelected(); },
        {{"the print form", PrintFormShown()},
         {"Save", ClickTool(&TfrmTisk::TBButtonSave)},
         {"the types",
          [&] {
              TComboBox* C = Types_();
              if (C == nullptr) return false;
              Shown = C->GetItemIndex() >= 0 ? std::string(C->GetItems()->Get(C->GetItemIndex())) : "";
              for (Integer I = 0; I < C->GetItems()->GetCount(); ++I) {
                  Types.push_back(C->GetItems()->Get(I));
                  Widest = std::max<int>(Widest, C->GetCanvas()->TextWidth(C->GetItems()->Get(I)));
              }
              Room = C->GetClientWidth() - GetSystemMetrics(SM_CXVSCROLL);
              return ClickIn(ShownDialogCalled("Save As"), C);
          }},
         {"the report file type",
          [&] {
              TComboBox* C = Types_();
              return C != nullptr && C->GetDroppedDown() && ClickListItem(ShownDialogCalled("Save As"), C, 0);
          }},
         {"the name's box",
          [&] {
              TComboBox* C = Types_();
              TCustomForm* D = ShownDialogCalled("Save As");
              auto* Name = D ? dynamic_cast<TEdit*>(D->FindComponent("FileName")) : nullptr;
              return C != nullptr && Name != nullptr && !C->GetDroppedDown() && C->GetItemIndex() == 0 &&
                     ClickIn(D, Name);
          }},
         {"the name",
          [&] {
              TCustomForm* D = ShownDialogCalled("Save As");
              auto* Name = D ? dynamic_cast<TEdit*>(D->FindComponent("FileName")) : nullptr;
              return Name != nullptr && Name->Focused() &&
                     TypeKeys(D->GetHandle(), {XK_c, XK_a, XK_r, XK_d, XK_s, XK_Return});
          }},
         {"the file", [&] { return Types_() == nullptr && std::filesystem::exists(Saved); }},
         {"Escape", EscapeThePrintForm()}},
        Where))
        << "stopped at " << Where;
    EXPECT_EQ(
        (std::vector<std::string>{"Report file (*.frp)", "RTF Document (*.rtf)", "Excel Document (*.xls)"}),
        Types);
    EXPECT_EQ("RTF Document (*.rtf)", Shown) << "the form's default filter";
    EXPECT_GT(Widest, 0);
    EXPECT_LE(Widest, Room) << "every type shows whole";
    EXPECT_TRUE(std::filesystem::exists(Saved));
}

// Page Setup labels its margin boxes and gives their unit; a margin typed
// there in millimetres becomes the pages' margin.
TEST_F(PrintJourneyX11Test, PageSetupsMarginsAreLabelledInMillimetres) {
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    TFreshPrinterScope Fresh;
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(1));
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({0}, 1));
    std::map<std::string, std::string> Labels;
    std::string Group, LeftBefore, Where;
    Integer LeftAfter = -1;
    auto Setup = [] { return ShownDialogCalled("Page Setup"); };
    EXPECT_TRUE(
        Walk([&] { return ClickPrintSelected(); },
             {{"the print form", PrintFormShown()},
              {"Page properties", ClickTool(&TfrmTisk::TBButtonPageSetting)},
              {"the margins",
               [&] {
                   TCustomForm* D = Setup();
                   auto* Left = D ? dynamic_cast<TEdit*>(D->FindComponent("Left")) : nullptr;
                   if (Left == nullptr) return false;
                   if (auto* G = dynamic_cast<TGroupBox*>(D->FindComponent("Margins")))
                       Group = G->GetCaption();
                   for (Integer I = 0; I < D->GetComponentCount(); ++I)
                       if (auto* L = dynamic_cast<TLabel*>(D->GetComponent(I)); L && L->GetFocusControl())
                           Labels[L->GetFocusControl()->GetName()] = L->GetCaption();
                   LeftBefore = Left->GetText();
                   return ClickIn(D, Left);
               }},
              {"20 mm",
               [&] {
                   TCustomForm* D = Setup();
                   auto* Left = D ? dynamic_cast<TEdit*>(D->FindComponent("Left")) : nullptr;
                   return Left != nullptr && Left->Focused() &&
                          TypeKeys(D->GetHandle(), {XK_End, XK_BackSpace, XK_BackSpace, XK_BackSpace,
                                                    XK_BackSpace, XK_BackSpace, XK_2, XK_0});
               }},
              {"OK",
               [&] {
                   TCustomForm* D = Setup();
                   auto* Left = D ? dynamic_cast<TEdit*>(D->FindComponent("Left")) : nullptr;
                   auto* Ok = D ? dynamic_cast<TControl*>(D->FindComponent("OK")) : nullptr;
                   return Left != nullptr && Ok != nullptr && Left->GetText() == "20" && ClickIn(D, Ok);
               }},
              {"the new pages",
               [&] {
                   TfrmTisk* F = ModalPrintForm();
                   if (Setup() != nullptr || F == nullptr) return false;
                   auto* Pages = dynamic_cast<TfrPages*>(F->frReport->GetPages());
                   if (Pages == nullptr || Pages->GetCount() == 0) return false;
                   LeftAfter = Pages->GetPage(0)->pgMargins.Left;
                   return true;
               }},
              {"Escape", EscapeThePrintForm()}},
             Where))
        << "stopped at " << Where;
    EXPECT_EQ("Margins (millimetres)", Group);
    EXPECT_EQ((std::map<std::string, std::string>{
                  {"Bottom", "&Bottom:"}, {"Left", "&Left:"}, {"Right", "&Right:"}, {"Top", "&Top:"}}),
              Labels);
    EXPECT_EQ("10", LeftBefore) << "the template's 10 mm";
    EXPECT_EQ(2000 * 18 / 500, LeftAfter) << "20 mm in report pixels";
}

// Focusing a backup in either list focuses it in the other: the print
// list, the archive and the User page show the same backup.
TEST_F(PrintJourneyX11Test, ThePrintListAndTheArchiveFocusTheSameBackup) {
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(3));
    TkbmMemTable* B = Form->GetTables()->tbBm;
    const char* const Users[] = {"Ann", "Ben", "Cyd"};
    int I = 0;
    for (B->First(); !B->GetEof(); B->Next())
        EditAndPost(B, [&] { B->FieldByName("USERNAME")->SetAsString(Users[I++]); });
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    const HWND W = Form->GetHandle();
    auto Row = [&](TcxGridDBTableView* View, int Index) {
        auto* Info =
            static_cast<TcxGridDataRowViewInfo*>(View->GetViewInfo()->GetRowsViewInfo()->GetItem(Index));
        const TRect Cell = Info->GetCellViewInfo(1)->Bounds();
        return At(Form, View->GetSite(), (Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2);
    };
    auto* UserName = dynamic_cast<TControl*>(Form->FindComponent("edQUserName"));
    ASSERT_NE(nullptr, UserName);
    struct TCase {
        TcxGridDBTableView* TfrmMain::*Clicked;
        TcxGridDBTableView* TfrmMain::*Other;
        int Row;
    } Cases[] = {{&TfrmMain::viewBackup, &TfrmMain::viewBackupP, 0},
                 {&TfrmMain::viewBackupP, &TfrmMain::viewBackup, 1},
                 {&TfrmMain::viewBackup, &TfrmMain::viewBackupP, 2},
                 {&TfrmMain::viewBackupP, &TfrmMain::viewBackup, 0}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Row);
        TcxGridDBTableView* Clicked = Form->*C.Clicked;
        TcxGridDBTableView* Other = Form->*C.Other;
        const TPoint P = Row(Clicked, C.Row);
        ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
        auto Record = [](TcxGridDBTableView* View) {
            return View->GetDataController()->GetFocusedRowIndex();
        };
        EXPECT_TRUE(Pump(
            [&] { return Record(Clicked) == C.Row && B->FieldByName("IDX")->GetAsInteger() == C.Row + 1; }));
        EXPECT_TRUE(Pump([&] { return Record(Other) == C.Row; }))
            << "the other list shows row " << Record(Other);
        EXPECT_EQ(AnsiString(Users[C.Row]), UserName->GetText()) << "the User page";
    }
}

// A tool button that opens a dialog is drawn up again once the dialog has
// closed and the pointer has left it: its corners show the button's face,
// neither the pressed nor the raised frame.
TEST_F(PrintJourneyX11Test, AToolButtonIsDrawnUpAgainAfterItsDialog) {
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(1));
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({0}, 1));
    const COLORREF Face = ColorToRGB(clBtnFace);
    const std::uint32_t FacePixel = (Face & 0xFF) << 16 | (Face & 0xFF00) | (Face >> 16 & 0xFF);
    for (TfrTBButton* TfrmTisk::*Tool : {&TfrmTisk::TBButtonSearch, &TfrmTisk::TBButtonOpen}) {
        std::vector<std::uint32_t> Corners;
        auto ReadCorners = [&](TfrmTisk* F) {
            TfrTBButton* B = F->*Tool;
            std::vector<std::uint32_t> Pixels;
            int W = 0, H = 0;
            Corners.clear();
            if (!ReadWindowPixels(F->GetHandle(), Pixels, W, H)) return false;
            TRect Frame;
            GetWindowRect(F->GetHandle(), &Frame);
            const TPoint O = B->ClientToScreen(TPoint{0, 0});
            for (const TPoint P : {TPoint{0, 0}, TPoint{B->GetWidth() - 1, B->GetHeight() - 1}}) {
                const int X = O.X - Frame.Left + P.X, Y = O.Y - Frame.Top + P.Y;
                if (X < 0 || Y < 0 || X >= W || Y >= H) return false;
                Corners.push_back(Pixels[std::size_t(Y) * W + X] & 0xFFFFFF);
            }
            return true;
        };
        std::string Where;
        EXPECT_TRUE(Walk([&] { return ClickPrintSelected(); },
                         {{"the print form", PrintFormShown()},
                          {"the tool button", ClickTool(Tool)},
                          {"its dialog, closed",
                           [] {
                               TCustomForm* D = Screen->GetActiveForm();
                               return D != nullptr && D != ModalPrintForm() &&
                                      D->GetFormState().Contains(fsModal) && IsOnDisplay(D->GetHandle()) &&
                                      TypeKeys(D->GetHandle(), {XK_Escape});
                           }},
                          {"the pointer away",
                           [] {
                               TfrmTisk* F = ModalPrintForm();
                               if (F == nullptr || Screen->GetActiveForm() != F) return false;
                               const TPoint P = At(F, F->frPreview, F->frPreview->GetWidth() / 2,
                                                   F->frPreview->GetHeight() / 2);
                               return PointerOnDisplay(F->GetHandle(), P.X, P.Y);
                           }},
                          {"the button drawn up",
                           [&] {
                               TfrmTisk* F = ModalPrintForm();
                               return F != nullptr && ReadCorners(F) && Corners[0] == FacePixel &&
                                      Corners[1] == FacePixel;
                           }},
                          {"Escape", EscapeThePrintForm()}},
                         Where))
            << "stopped at " << Where << "; corners " << std::hex << (Corners.empty() ? 0 : Corners[0]) << " "
            << (Corners.size() < 2 ? 0 : Corners[1]) << ", face " << FacePixel;
    }
}

// "Edit report" opens the page shown in the designer (not the template):
// a designer on one prepared page, its document untitled.
TEST_F(PrintJourneyX11Test, EditReportOpensThePageShownInTheDesigner) {
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(1));
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({0}, 1));
    bool FirstInstance = true, OnAPage = false;
    AnsiString Document;
    std::string Where;
    EXPECT_TRUE(Walk([&] { return ClickPrintSelected(); },
                     {{"the print form", PrintFormShown()},
                      {"Edit report", ClickTool(&TfrmTisk::TBButtonEdit)},
                      {"the designer",
                       [&] {
                           auto* D = ShownDialog<TfrDesignerForm>();
                           if (D == nullptr) return false;
                           FirstInstance = D->FirstInstance;
                           OnAPage = D->Page != nullptr;
                           Document = D->DocumentName;
                           D->Close();
                           return true;
                       }},
                      {"Escape", EscapeThePrintForm()}},
                     Where))
        << "stopped at " << Where;
    EXPECT_FALSE(FirstInstance) << "the designer of a prepared page";
    EXPECT_TRUE(OnAPage);
    EXPECT_EQ("Untitled", Document);
}

// The display's pointer gives the zoom slider the keys (a click on its
// thumb); a click on the page gives them back to the preview: Ctrl+PgDn and
// Ctrl+PgUp page, Down scrolls instead of zooming, and Escape closes.
TEST_F(PrintJourneyX11Test, AClickOnThePageGivesThePreviewTheKeysBackFromTheSlider) {
#ifndef KELDRO_HAVE_XTEST
    FAIL() << "the walk needs the display's XTest extension";
#else
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(3));
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({0, 1, 2}, 3));
    double Zoom = 0;
    std::string Where;
    auto Keys = [](std::function<bool(TfrmTisk*)> Typed) -> TStep {
        return [Typed] {
            TfrmTisk* F = ModalPrintForm();
            return F != nullptr && Screen->GetActiveForm() == F && Typed(F);
        };
    };
    auto Holds = [](std::function<bool(TfrmTisk*)> Condition) -> TStep {
        return [Condition] {
            TfrmTisk* F = ModalPrintForm();
            return F != nullptr && Condition(F);
        };
    };
    EXPECT_TRUE(Walk(
        [&] { return ClickPrintSelected(); },
        {{"the print form", PrintFormShown()},
         {"two pages", Holds([](TfrmTisk* F) { return F->frPreview->GetPageCount() == 2; })},
         {"a click on the slider's thumb", Keys([&](TfrmTisk* F) {
              TcxTrackBar* Bar = F->tbSlideBarZoom;
              const TRect Thumb = static_cast<TcxCustomTrackBarViewInfo*>(Bar->GetViewInfo())->ThumbRect;
              const TPoint P = At(F, Bar, (Thumb.Left + Thumb.Right) / 2, (Thumb.Top + Thumb.Bottom) / 2);
              return PointerOnDisplay(F->GetHandle(), P.X, P.Y, 1);
          })},
         {"the slider has the keys",
          Holds([](TfrmTisk* F) { return GetFocus() == F->tbSlideBarZoom->GetHandle() && !GetCapture(); })},
         {"a click on the first page", Keys([&](TfrmTisk* F) {
              TfrPreviewForm* W = F->frPreview->GetWindow();
              const TRect Page = W->EMFPages->GetPageInfo(0).R;
              Zoom = F->frPreview->GetZoom();
              const TPoint P = At(F, W->PBox, Page.Left + 40 + W->OfsX, Page.Top + 40 + W->OfsY);
              return PointerOnDisplay(F->GetHandle(), P.X, P.Y, 1);
          })},
         {"on the first page", Holds([](TfrmTisk* F) { return F->frPreview->CurrentPage() == 1; })},
         {"Ctrl+PgDn", Keys([](TfrmTisk* F) { return ChordOnDisplay(F->GetHandle(), XK_Control_L, XK_Next); })},
         {"the second page", Holds([](TfrmTisk* F) { return F->frPreview->CurrentPage() == 2; })},
         {"Ctrl+PgUp",
          Keys([](TfrmTisk* F) { return ChordOnDisplay(F->GetHandle(), XK_Control_L, XK_Prior); })},
         {"the first page again", Holds([](TfrmTisk* F) {
              return F->frPreview->CurrentPage() == 1 && F->frPreview->GetWindow()->VScrollBar->GetPosition() == 0;
          })},
         {"Down", Keys([](TfrmTisk* F) { return TypeKeys(F->GetHandle(), {XK_Down}); })},
         {"scrolled, not zoomed", Holds([&](TfrmTisk* F) {
              return F->frPreview->GetWindow()->VScrollBar->GetPosition() == 10 && F->frPreview->GetZoom() == Zoom &&
                     F->tbSlideBarZoom->GetPosition() == static_cast<int>(std::lround(Zoom));
          })},
         {"Escape", EscapeThePrintForm()}},
        Where))
        << "stopped at " << Where;
#endif
}

// Help in the designer that "Edit report" opens, by the display's keys and
// pointer: F1, the "?" menu's "Help contents", and the help tool by the "?"
// tool button, the menu's item and Shift+F1, each followed by a click on a
// control, each answered by one message saying that the library's help
// file cannot be shown (there is no help viewer), whether a file of that
// name is there or not.
TEST_F(PrintJourneyX11Test, EveryHelpRoadOfTheDesignerSaysItsOneMessage) {
#ifndef KELDRO_HAVE_XTEST
    FAIL() << "the walk needs the display's XTest extension";
#else
    ASSERT_NO_FATAL_FAILURE(StartWithBackups(1));
    ASSERT_NO_FATAL_FAILURE(ShowPrintList());
    ASSERT_NO_FATAL_FAILURE(MarkByClicks({0}, 1));
    const std::string NoHelp = "Cannot show the help file DEvuvi.hlp: there is no help viewer.";
    // Where help would look for a file of that name: the current folder and
    // the program's.
    const AnsiString Home = GetCurrentDir();
    ScopeGuard Back([&] {
        DeleteFile(Dir.Path() + "DEvuvi.hlp");
        SetCurrentDir(Home);
    });
    ASSERT_TRUE(SetCurrentDir(Dir.Path()));
    auto Designer = [] { return ShownDialog<TfrDesignerForm>(); };
    auto OnDisplay = [](TfrDesignerForm* D, TControl* C) {
        const TPoint P = At(D, C, C->GetWidth() / 2, C->GetHeight() / 2);
        return PointerOnDisplay(D->GetHandle(), P.X, P.Y, 1);
    };
    // The "?" menu dropped down by a click, then its item Index by the keys.
    auto HelpMenuItem = [Designer](int Index) {
        return [Designer, Index] {
            TfrDesignerForm* D = Designer();
            if (D == nullptr || D->GetMenuBar() == nullptr) return false;
            TMenuBar* Bar = D->GetMenuBar();
            const TRect R = Bar->ItemRect(Bar->ItemCount() - 1);
            const TPoint P = At(D, Bar, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
            if (!PointerOnDisplay(D->GetHandle(), P.X, P.Y, 1)) return false;
            std::vector<KeySym> Keys(size_t(Index + 1), XK_Down);
            Keys.push_back(XK_Return);
            return TypeKeys(D->GetHandle(), Keys);
        };
    };
    for (bool Present : {false, true}) {
        SCOPED_TRACE(Present ? "a file of the help file's name there" : "no such file");
        if (Present) {
            std::FILE* F = std::fopen((Dir.OS() + "/DEvuvi.hlp").c_str(), "wb");
            ASSERT_NE(nullptr, F);
            std::fputs("?", F);
            std::fclose(F);
        }
        std::vector<std::string> Said;
        // Each message box: its text kept, its OK clicked.
        const TStep Answered = [&Said] {
            TCustomForm* Box = ShownDialogCalled("Help");
            auto* Message = Box != nullptr ? dynamic_cast<TLabel*>(Box->FindComponent("Message")) : nullptr;
            auto* Ok = Box != nullptr ? dynamic_cast<TControl*>(Box->FindComponent("OK")) : nullptr;
            if (Message == nullptr || Ok == nullptr) return false;
            Said.push_back(Message->GetCaption());
            return ClickIn(Box, Ok);
        };
        const TStep BackInTheDesigner = [Designer] {
            TfrDesignerForm* D = Designer();
            return D != nullptr && Screen->GetActiveForm() == D && !D->HelpToolArmed;
        };
        std::string Where;
        EXPECT_TRUE(Walk(
            [&] { return ClickPrintSelected(); },
            {{"the print form", PrintFormShown()},
             {"Edit report", ClickTool(&TfrmTisk::TBButtonEdit)},
             {"the designer", [Designer] { return Designer() != nullptr; }},
             {"F1", [Designer] { return Designer() && TypeKeys(Designer()->GetHandle(), {XK_F1}); }},
             {"F1's message", Answered},
             {"back after F1", BackInTheDesigner},
             {"Help contents", HelpMenuItem(0)},
             {"Help contents' message", Answered},
             {"back after Help contents", BackInTheDesigner},
             {"the ? tool button", [&] { return Designer() && OnDisplay(Designer(), Designer()->HelpBtn); }},
             {"armed", [Designer] { return Designer() && Designer()->HelpToolArmed; }},
             {"a click on a control", [&] { return OnDisplay(Designer(), Designer()->OB2); }},
             {"the tool button's message", Answered},
             {"back after the tool button", BackInTheDesigner},
             {"the Help tool item", HelpMenuItem(1)},
             {"armed by the item", [Designer] { return Designer() && Designer()->HelpToolArmed; }},
             {"a click on another control", [&] { return OnDisplay(Designer(), Designer()->OB1); }},
             {"the item's message", Answered},
             {"back after the item", BackInTheDesigner},
             {"Shift+F1",
              [Designer] { return Designer() && ChordOnDisplay(Designer()->GetHandle(), XK_Shift_L, XK_F1); }},
             {"armed by Shift+F1", [Designer] { return Designer() && Designer()->HelpToolArmed; }},
             {"a click on a third control", [&] { return OnDisplay(Designer(), Designer()->FileBtn3); }},
             {"Shift+F1's message", Answered},
             {"back after Shift+F1", BackInTheDesigner},
             {"closed",
              [Designer] {
                  Designer()->Close();
                  return true;
              }},
             {"Escape", EscapeThePrintForm()}},
            Where))
            << "stopped at " << Where;
        EXPECT_EQ(Said, std::vector<std::string>(5, NoHelp));
    }
#endif
}

// The whole print road in a process of the program's own: the program's
// start (RunKeldro) on the test's display, walked with the pointer only:
// the backup page, two backups saved and both marked in the print list,
// "Print selected", the print form's Print, the dialog's OK, the form's
// Exit, then the program ended with its exit button, or by SIGTERM while a
// file dialog is open, as a desktop's logout ends it. The process ends as
// the program does, its exit handlers included: with status 0, without a
// sanitizer report, and the scheduler holds the job's document.
// ExitButton and SigtermInAFileDialog walk the print road alone;
// WholeJourney walks the detector's pages and the pattern editor first and
// ends with the exit button.
enum class TEnding { ExitButton, SigtermInAFileDialog, WholeJourney };

// What the journey's detector holds before it: contrast 9, volume limit 12,
// every slot its own striped pattern.
void SeedJourneyDetector(TDetectorModel& Model) {
    Model.SetPreferencesByte(JourneyContrastOffset, 9);
    Model.SetUniversalByte(JourneyVolumeLimitOffset, 12);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Model.SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
}

// A point of a spin edit's button (cxSpinUp or cxSpinDown) in Form's
// client coordinates; false while the editor has no buttons laid out.
bool SpinButtonAt(TCustomForm* Form, TcxDBSpinEdit* Spin, int Kind, TPoint& P) {
    auto* Info = dynamic_cast<TcxCustomEditViewInfo*>(Spin->GetViewInfo());
    if (Info == nullptr) return false;
    for (int I = 0; I < Info->GetButtonCount(); ++I) {
        const TcxEditButtonViewInfo* B = Info->GetButton(I);
        if (B->Index != Kind || B->Bounds.Width() <= 2 || B->Bounds.Height() <= 2) continue;
        P = At(Form, Spin, (B->Bounds.Left + B->Bounds.Right) / 2, (B->Bounds.Top + B->Bounds.Bottom) / 2);
        return true;
    }
    return false;
}

class PrintJourneyProgramX11Test : public ::testing::TestWithParam<TEnding> {
protected:
    // The child's exit code when its walk did not reach the end.
    static constexpr int WalkStopped = 90;
    // The child's exit code when the pattern editor's Save As showed an
    // error (the rest of the journey still walked).
    static constexpr int EditorSaveAsFailed = 91;
    static inline TDetectorEmulator* JourneyDetector = nullptr;
    static inline std::string EditorSaveAsError;
    // A sanitized run on a loaded machine may be slow: this only keeps a
    // broken program from holding the run for ever.
    static constexpr int PatienceSeconds = 300;

    // The program's run in a process of its own, started afresh from this
    // test program (a fork of this process would share what earlier tests
    // left: display connections, objects made on first use): Home is its
    // directory; it never returns into the test runner.
    [[noreturn]] static void Program(const std::string& Home, TEnding Ending) {
        const int Err = ::open((Home + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (Err >= 0) ::dup2(Err, 2);
        int Code = WalkStopped;
        try {
            InitHeadlessHid();
            ::unsetenv("KELDRO_HEADLESS");
            TProgramDirectoryScope Scope(PathFromOS(Home) + "\\");
            std::string Where = "the start";
            bool Done = false;
            // The journey's detector lives in the program's process, behind
            // the same HID layer a real one is found through.
            std::unique_ptr<TDetectorEmulator> Detector;
            if (Ending == TEnding::WholeJourney) {
                Detector = std::make_unique<TDetectorEmulator>();
                SeedJourneyDetector(Detector->GetModel());
            }
            JourneyDetector = Detector.get();
            Code = RunKeldro([&](TfrmMain* Form) { StartWalk(Form, Ending, Where, Done); });
            if (!Done) {
                std::fprintf(stderr, "the walk stopped at %s\n", Where.c_str());
                if (Code == 0) Code = WalkStopped;
            }
            if (!EditorSaveAsError.empty()) {
                std::fprintf(stderr, "the pattern editor's Save As failed: %s\n", EditorSaveAsError.c_str());
                if (Code == 0) Code = EditorSaveAsFailed;
            }
            JourneyDetector = nullptr;
        } catch (...) {
            std::fputs("the run raised\n", stderr);
        }
        // As main returns: the exit handlers run.
        std::exit(Code);
    }

    // Starts this test program again, running only this test, as the
    // program's run in Home.
    static pid_t StartProgram(const std::string& Home) {
        const ::testing::TestInfo* Test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string Filter =
            std::string("--gtest_filter=") + Test->test_suite_name() + "." + Test->name();
        std::fflush(nullptr);
        const pid_t Pid = ::fork();
        if (Pid != 0) return Pid;
        const int Null = ::open("/dev/null", O_WRONLY);
        if (Null >= 0) ::dup2(Null, 1);
        ::setenv(HomeVariable, Home.c_str(), 1);
        // The one test named runs, whichever share of the program this is.
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
        ::unsetenv("GTEST_SHARD_STATUS_FILE");
        char* const Argv[] = {const_cast<char*>("core_PrintJourneyX11Test"),
                              const_cast<char*>(Filter.c_str()), nullptr};
        ::execv("/proc/self/exe", Argv);
        ::_exit(127);
    }
    static constexpr const char* HomeVariable = "KELDRO_PRINT_JOURNEY_HOME";

    static void StartWalk(TfrmMain* Form, TEnding Ending, std::string& Where, bool& Done) {
        TkbmMemTable* B = Form->GetTables()->tbBm;
        auto Centre = [Form](TControl* C) { return At(Form, C, C->GetWidth() / 2, C->GetHeight() / 2); };
        auto Click = [Form, Centre](TControl* C) {
            const TPoint P = Centre(C);
            return PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1);
        };
        auto Marked = [B](int Row) {
            return B->FieldByName("IDX")->GetAsInteger() == Row + 1 &&
                   B->FieldByName("PRINT")->GetAsBoolean();
        };
        // A check cell clicked again while the mark has not come: the first
        // click may only focus the record.
        auto Mark = [Form, Marked](int Row, int& Wait) {
            return [Form, Marked, Row, &Wait] {
                if (Marked(Row)) return true;
                if (Wait-- > 0) return false;
                TcxGridDBTableView* View = Form->viewBackupP;
                if (View->GetViewInfo()->GetRowsViewInfo()->GetCount() <= Row) return false;
                auto* Info = static_cast<TcxGridDataRowViewInfo*>(
                    View->GetViewInfo()->GetRowsViewInfo()->GetItem(Row));
                const TRect Box = Info->GetCellViewInfo(0)->GetContentBounds();
                const TPoint P =
                    At(Form, View->GetSite(), (Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2);
                Wait = 50;
                PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1);
                return false;
            };
        };
        static int WaitFirst = 0, WaitSecond = 0;
        WaitFirst = WaitSecond = 0;
        auto Saved = [B](int Count) { return [B, Count] { return B->GetRecordCount() == Count; }; };
        std::vector<std::pair<const char*, TStep>> Steps = {
            {"the window", [Form] { return IsOnDisplay(Form->GetHandle()); }}};
        if (Ending == TEnding::WholeJourney) JourneySteps(Form, Steps);
        std::vector<std::pair<const char*, TStep>> PrintSteps = {
            {"the backup page", [=] { return Click(Form->JvTransparentButton5); }},
            {"Save As",
             [=] { return Form->pcMain->GetActivePage() == Form->tsBackup && Click(Form->btnBSaveAsNew); }},
            {"the first backup", Saved(1)},
            {"Save As again", [=] { return Click(Form->btnBSaveAsNew); }},
            {"the second backup", Saved(2)},
            {"the print page",
             [=] {
                 TAdvOfficePager* Pager = Form->AdvOfficePager1;
                 const TRect Tab = Pager->GetTabRect(6);
                 const TPoint T = At(Form, Pager, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
                 return PointerOnDisplay(Form->GetHandle(), T.X, T.Y, 1);
             }},
            {"the print list",
             [=] {
                 return Form->AdvOfficePager1->GetActivePageIndex() == 6 && Form->gridBackupP->GetShowing() &&
                        Form->viewBackupP->GetViewInfo()->GetRowsViewInfo()->GetCount() == 2;
             }},
            {"the first mark", Mark(0, WaitFirst)},
            {"the second mark", Mark(1, WaitSecond)},
            {"Print selected",
             [=] {
                 B->CheckBrowseMode();
                 return Click(Form->btnPrint);
             }},
            {"the print form", PrintFormShown()},
            {"Print", ClickTool(&TfrmTisk::TBButtonPrint)},
            {"OK",
             [] {
                 auto* D = ShownDialog<TfrPrintForm>();
                 auto* Ok = D ? dynamic_cast<TControl*>(D->FindComponent("Button1")) : nullptr;
                 return Ok != nullptr && ClickIn(D, Ok);
             }},
            {"the job",
             [] {
                 return ShownDialog<TfrPrintForm>() == nullptr && !Printer()->GetPrinting() &&
                        Printer()->GetLastJobId() > 0;
             }},
            {"the print form's Exit", ClickTool(&TfrmTisk::TBButtonClose)},
            {"the main window again",
             [Form] { return PrintForms() == 0 && Screen->GetActiveForm() == Form; }},
        };
        Steps.insert(Steps.end(), PrintSteps.begin(), PrintSteps.end());
        if (Ending != TEnding::SigtermInAFileDialog) {
            Steps.push_back({"the exit button", [=] { return Click(Form->btnExit); }});
        } else {
            Steps.push_back({"Export", [=] { return Click(Form->btnBExport); }});
            Steps.push_back({"SIGTERM in the file dialog", [Form] {
                                 TCustomForm* D = Screen->GetActiveForm();
                                 if (D == nullptr || D == Form || !D->GetFormState().Contains(fsModal) ||
                                     !IsOnDisplay(D->GetHandle()))
                                     return false;
                                 return ::kill(::getpid(), SIGTERM) == 0;
                             }});
        }
        auto* Walk = new TTimer(Form);
        Walk->SetInterval(10);
        auto Next = std::make_shared<std::size_t>(0);
        auto Rounds = std::make_shared<int>(0);
        Walk->SetOnTimer([Steps, Next, Rounds, Walk, Form, &Where, &Done](TObject*) {
            if (*Next >= Steps.size()) {
                Done = true;
                Walk->SetEnabled(false);
                return;
            }
            Where = Steps[*Next].first;
            if (++*Rounds > 6000) {
                // Stalled: everything closes, and the child says where.
                Walk->SetEnabled(false);
                for (Integer I = Screen->GetFormCount() - 1; I >= 0; --I)
                    if (Screen->GetForms(I)->GetFormState().Contains(fsModal))
                        Screen->GetForms(I)->SetModalResult(mrCancel);
                Form->Close();
                return;
            }
            if (Steps[*Next].second()) {
                ++*Next;
                *Rounds = 0;
                // The last step may end the program before another tick.
                Done = *Next >= Steps.size();
            }
        });
        Walk->SetEnabled(true);
    }

    // The detector's pages and the pattern editor, with the pointer only:
    // the detector plugged in, uploads allowed, the preferences downloaded,
    // the contrast's thumb dragged to its end and the volume limit stepped
    // up by its spin button, both uploaded and found on the detector; then
    // SmartFind opened in the pattern editor, saved there with Save As into
    // the pattern archive, and the editor left.
    static void JourneySteps(TfrmMain* Form, std::vector<std::pair<const char*, TStep>>& Steps) {
        auto Centre = [Form](TControl* C) { return At(Form, C, C->GetWidth() / 2, C->GetHeight() / 2); };
        auto Click = [Form, Centre](TControl* C) {
            const TPoint P = Centre(C);
            return PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1);
        };
        TDetectorEmulator* D = JourneyDetector;
        // The pages' buttons live in their layout tables, by name.
        auto Named = [Form](const char* Name) { return dynamic_cast<TControl*>(Form->FindComponent(Name)); };
        TControl* PreferencesDownload = Named("btnPreferencesDownload");
        TControl* PreferencesUpload = Named("btnPreferencesUpload");
        TControl* UniversalDownload = Named("btnUniversalSettingsDownload");
        TControl* UniversalUpload = Named("btnUniversalSettingsUpload");
        auto Field = [Form](const char* Name) {
            return Form->GetTables()->t[0]->FieldByName(Name)->GetAsInteger();
        };
        auto* Bar = PageComponent<TcxDBTrackBar>(Form, "tbContrast");
        auto* Spin = PageComponent<TcxDBSpinEdit>(Form, "seAudioVolumeLimit");
        static Integer VolumeBefore = 0;
        static int Wait = 0;
        Wait = 0;
        const std::vector<std::pair<const char*, TStep>> Journey = {
            {"the detector plugged in",
             [D] {
                 D->Plug();
                 return true;
             }},
            {"connected", [=] { return PreferencesDownload->GetEnabled(); }},
            {"read only off",
             [=] {
                 if (!Form->cbReadOnly->GetChecked()) return true;
                 if (Wait-- > 0) return false;
                 Wait = 50;
                 Click(Form->cbReadOnly);
                 return false;
             }},
            {"the preferences page",
             [=] { return PreferencesUpload->GetEnabled() && Click(Form->JvTransparentButton1); }},
            {"Download",
             [=] {
                 return Form->pcMain->GetActivePage() == Form->tsPreferences && Click(PreferencesDownload);
             }},
            {"the downloaded values",
             [=] {
                 return Field("_contrast") == 9 && Bar->GetPosition() == 9 &&
                        Form->GetLink()->GetRunningCommand().empty();
             }},
            {"the universal settings too", [=] { return Click(UniversalDownload); }},
            {"the downloaded universal settings",
             [=] {
                 return Form->GetLink()->GetRunningCommand().empty() && Field("_audio_volume_limit") == 12;
             }},
            {"the track bar's thumb",
             [=] {
                 auto* Info = static_cast<TcxCustomTrackBarViewInfo*>(Bar->GetViewInfo());
                 const TRect Thumb = Info->ThumbRect;
                 if (Thumb.Width() <= 0) return false;
                 const TPoint P =
                     At(Form, Bar, (Thumb.Left + Thumb.Right) / 2, (Thumb.Top + Thumb.Bottom) / 2);
                 return PressOnDisplay(Form->GetHandle(), P.X, P.Y);
             }},
            {"the drag",
             [=] {
                 // Once the bar holds the pointer, it goes to the bar's end.
                 if (GetCapture() != Bar->GetHandle()) return false;
                 const TPoint To = At(Form, Bar, Bar->GetWidth() - 2, Bar->GetHeight() / 2);
                 PointerOnDisplay(Form->GetHandle(), (To.X + Centre(Bar).X) / 2, To.Y);
                 PointerOnDisplay(Form->GetHandle(), To.X, To.Y);
                 return ReleaseOnDisplay(Form->GetHandle(), To.X, To.Y);
             }},
            {"the dragged contrast", [=] { return GetCapture() == nullptr && Field("_contrast") == 30; }},
            {"the spin button",
             [=] {
                 TPoint P;
                 if (!SpinButtonAt(Form, Spin, cxSpinUp, P)) return false;
                 VolumeBefore = Field("_audio_volume_limit");
                 return PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1);
             }},
            {"the stepped volume limit",
             [=] { return GetCapture() == nullptr && Field("_audio_volume_limit") > VolumeBefore; }},
            {"Upload", [=] { return Click(PreferencesUpload); }},
            {"Upload the universal settings", [=] { return Click(UniversalUpload); }},
            {"the values on the detector",
             [=] {
                 return D->GetModel().GetPreferencesByte(JourneyContrastOffset) == 30 &&
                        D->GetModel().GetUniversalByte(JourneyVolumeLimitOffset) ==
                            Field("_audio_volume_limit");
             }},
            {"the patterns page", [=] { return Click(Form->JvTransparentButton3); }},
            {"SmartFind",
             [=] {
                 return Form->pcMain->GetActivePage() == Form->tsPatterns && Click(Form->gridPSmartfind);
             }},
            {"Edit", [=] { return Form->GetPatterns().SelectedPatternSlot == 1 && Click(Form->btnPEdit); }},
            {"the editor's Save As",
             [] {
                 TfrmPattern* E = ModalPatternEditor();
                 return E != nullptr && IsOnDisplay(E->GetHandle()) && Screen->GetActiveForm() == E &&
                        ClickIn(E, E->btnSaveAs);
             }},
            {"the saved pattern",
             [Form] {
                 if (Form->GetTables()->tbPm->GetRecordCount() == 1 &&
                     Form->GetTables()->tbPm->GetState() == dsBrowse)
                     return true;
                 // An error shown instead: told at the end; its OK clicked
                 // so that the rest of the journey still walks.
                 TCustomForm* Box = Screen->GetActiveForm();
                 auto* Message =
                     Box != nullptr ? dynamic_cast<TLabel*>(Box->FindComponent("Message")) : nullptr;
                 auto* Ok = Box != nullptr ? dynamic_cast<TControl*>(Box->FindComponent("OK")) : nullptr;
                 if (Message == nullptr || Ok == nullptr || !IsOnDisplay(Box->GetHandle())) return false;
                 EditorSaveAsError = Message->GetCaption();
                 ClickIn(Box, Ok);
                 return true;
             }},
            {"the editor's Exit",
             [] {
                 TfrmPattern* E = ModalPatternEditor();
                 return E != nullptr && Screen->GetActiveForm() == E && ClickIn(E, E->btnExit);
             }},
            {"the main window",
             [Form] { return ModalPatternEditor() == nullptr && Screen->GetActiveForm() == Form; }},
        };
        Steps.insert(Steps.end(), Journey.begin(), Journey.end());
    }

    static std::string ProgramErrors(const TCoreTempDir& Home) {
        std::ifstream F(Home.OS() + "/stderr.txt");
        return std::string(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
    }
};

TEST_P(PrintJourneyProgramX11Test, MarkPrintWithTheMouseAndEndWithStatusZero) {
    // Started again as the program's run (by the test below, in this test).
    if (const char* Home = std::getenv(HomeVariable)) Program(Home, GetParam());
    if (TestDisplay() == nullptr) GTEST_SKIP() << "no display";
    TCoreTempDir Home;
    TPrivateScheduler Scheduler;
    if (!Scheduler.Started()) OUTSIDE_TOOL_MISSING() << Scheduler.Why();
    if (!HavePoppler()) OUTSIDE_TOOL_MISSING() << "no poppler-utils";
    ASSERT_TRUE(Scheduler.AddPrinter("Office", TestPpd(), true)) << Scheduler.Log();
    std::ofstream(Home.OS() + "/Keldro.ini", std::ios::binary) << "[frmMain]\r\nsound=0\r\n";
    const pid_t Pid = StartProgram(Home.OS());
    ASSERT_GT(Pid, 0);
    // (Xlib takes the usual name of a wait status for a type.)
    int Exit = 0;
    const bool Ended = WaitForChild(Pid, std::chrono::seconds(PatienceSeconds), &Exit);
    if (!Ended) {
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, &Exit, 0);
    }
    const std::string Errors = ProgramErrors(Home);
    ASSERT_TRUE(Ended) << "the program never ended\n" << Errors;
    EXPECT_TRUE(WIFEXITED(Exit)) << "ended by signal " << (WIFSIGNALED(Exit) ? WTERMSIG(Exit) : 0) << "\n"
                                 << Errors;
    EXPECT_EQ(0, WIFEXITED(Exit) ? WEXITSTATUS(Exit) : -1) << Errors;
    for (const char* Report : {"Sanitizer", "runtime error", "double free", "corruption"})
        EXPECT_EQ(std::string::npos, Errors.find(Report)) << Errors;
    const std::vector<TSchedulerJob> Jobs = Scheduler.Jobs();
    ASSERT_EQ(1u, Jobs.size());
    TPdfFacts Pdf;
    ASSERT_TRUE(ReadPdf(Jobs[0].Document, Pdf)) << "the job's document";
    ASSERT_GE(Pdf.Pages, 1);
    for (const char* Card : {"My Backup #001", "My Backup #002"})
        EXPECT_NE(std::string::npos, Pdf.Texts[0].find(Card)) << Card << " in\n" << Pdf.Texts[0];
    EXPECT_TRUE(std::filesystem::exists(Home.OS() + "/backup.dbf")) << "the close wrote the tables";
    if (GetParam() != TEnding::WholeJourney) return;
    // The pattern saved in the editor is in the archive the close wrote: a
    // dBase table's record count stands at bytes 4 to 7.
    std::ifstream Patterns(Home.OS() + "/patterns.dbf", std::ios::binary);
    unsigned char Header[8] = {};
    ASSERT_TRUE(Patterns.read(reinterpret_cast<char*>(Header), 8)) << "patterns.dbf";
    EXPECT_EQ(1u, Header[4] | Header[5] << 8 | Header[6] << 16 | unsigned(Header[7]) << 24);
    std::ifstream Log(Home.OS() + "/Keldro.log");
    const std::string Lines((std::istreambuf_iterator<char>(Log)), std::istreambuf_iterator<char>());
    for (const char* Line : {" E-Trac detector connected", " COMMAND> Download Preferences",
                             " COMMAND> Upload Preferences", " COMMAND> Upload Universal Settings"})
        EXPECT_NE(std::string::npos, Lines.find(Line)) << Line;
}

INSTANTIATE_TEST_SUITE_P(Endings, PrintJourneyProgramX11Test,
                         ::testing::Values(TEnding::ExitButton, TEnding::SigtermInAFileDialog,
                                           TEnding::WholeJourney),
                         [](const ::testing::TestParamInfo<TEnding>& I) {
                             return I.param == TEnding::ExitButton             ? "ExitButton"
                                    : I.param == TEnding::SigtermInAFileDialog ? "SigtermInAFileDialog"
                                                                               : "WholeJourney";
                         });

} // namespace
