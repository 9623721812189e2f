// The print road on a real display (run under xvfb-run) with the display's
// own input through XTest: two backups marked in the print list by clicks
// on their check cells, "Print selected" clicked, the cards seen in the
// preview (the frame's grey read back from the window), the zoom slider's
// thumb dragged to its end, a value searched with F3 and Escape closing the
// form. The form's modal run is walked by a timer that its loop runs.
#include "CoreTestSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/LiveValues.h"
#include "core/MainForm.h"
#include "core/PrintForm.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "platform/db/Field.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "report/engine/frPreparedPages.h"
#include "report/designer/frDesign.h"
#include "report/engine/frGlobals.h"
#include "report/engine/frPreview.h"
#include "report/objects/frObjects.h"
#include "report/engine/frPrinter.h"
#include "platform/rtl/StringList.h"
#include "report/engine/frReport.h"
#include "storage/memtable/MemTable.h"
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

#include <cstdio>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t CardFrameGrey = 0x8C8C8C;

// A point of Control in Form's client coordinates.
TPoint At(TForm* Form, TControl* Control, int X, int Y) {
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
    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    std::unique_ptr<TfrGlobals> Globals;
    bool Started = false;
};

TEST_F(PrintJourneyX11Test, MarkTwoPrintSeeZoomSearchAndClose) {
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
    const HWND W = Form->GetHandle();
    for (int I = 0; I < 5; ++I)
        Form->btnBSaveAsNew->Click();
    TkbmMemTable* B = Form->GetTables()->tbBm;
    B->Last();
    EditAndPost(B, [&] { B->FieldByName("USERNAME")->SetAsString("Brin"); });

    // The backup page, its overview's print page.
    const TPoint Page = Centre(Form->JvTransparentButton5);
    ASSERT_TRUE(PointerOnDisplay(W, Page.X, Page.Y, 1));
    ASSERT_TRUE(Pump([&] { return Form->pcMain->GetActivePage() == Form->tsBackup; }));
    TAdvOfficePager* Pager = Form->AdvOfficePager1;
    const TRect Tab = Pager->GetTabRect(6);
    const TPoint T = At(Form, Pager, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
    ASSERT_TRUE(PointerOnDisplay(W, T.X, T.Y, 1));
    ASSERT_TRUE(Pump([&] { return Pager->GetActivePageIndex() == 6; }));
    ASSERT_TRUE(Pump([&] { return Form->gridBackupP->HandleAllocated() && Form->gridBackupP->GetShowing(); }));

    // The second and the fifth backup marked by clicks on their check cells.
    TcxGridDBTableView* View = Form->viewBackupP;
    ASSERT_TRUE(Pump([&] { return View->GetViewInfo()->GetRowsViewInfo()->GetCount() == 5; }));
    auto Marks = [&] {
        std::vector<bool> M;
        for (B->First(); !B->GetEof(); B->Next())
            M.push_back(B->FieldByName("PRINT")->GetAsBoolean());
        return M;
    };
    for (int Row : {1, 4}) {
        SCOPED_TRACE(Row);
        auto* Info = static_cast<TcxGridDataRowViewInfo*>(View->GetViewInfo()->GetRowsViewInfo()->GetItem(Row));
        const TRect Box = Info->GetCellViewInfo(0)->GetContentBounds();
        const TPoint P = At(Form, View->GetSite(), (Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2);
        auto Toggled = [&] {
            return B->FieldByName("IDX")->GetAsInteger() == Row + 1 && B->FieldByName("PRINT")->GetAsBoolean();
        };
        // A click focuses the record; the box toggles on a click in the
        // focused cell at the latest.
        ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
        int Steps = 0;
        Pump([&] { return Toggled() || ++Steps > 100; });
        if (!Toggled()) {
            ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
            ASSERT_TRUE(Pump(Toggled));
        }
        B->CheckBrowseMode();
    }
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

} // namespace
