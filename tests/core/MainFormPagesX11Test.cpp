// The main window's pages on a real display (run under xvfb-run) with the
// display's own input through XTest: the page buttons switch pages and the
// active one is painted in its colour; a track bar's thumb dragged and a
// spin edit typed into change the live value both are bound to.
#include "CoreTestSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/MainForm.h"
#include "core/PageLayout.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/hid/HidTestSupport.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/VirtualHid.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxDBEdit.h"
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

namespace {

class MainFormPagesX11Test : public TMainFormX11Test {
protected:
    // A point of Control in the window's client coordinates.
    TPoint At(TControl* Control, int X, int Y) const {
        TPoint P = Control->ClientToScreen(TPoint{X, Y});
        return Form->ScreenToClient(P);
    }
    TPoint Centre(TControl* Control) const { return At(Control, Control->GetWidth() / 2, Control->GetHeight() / 2); }
    // The displayed colour of a point of Control, as 0xRRGGBB.
    bool PixelOf(TControl* Control, int X, int Y, std::uint32_t& Pixel) const {
        std::vector<std::uint32_t> Pixels;
        int W = 0, H = 0;
        if (!ReadWindowPixels(Form->GetHandle(), Pixels, W, H)) return false;
        const TPoint P = At(Control, X, Y);
        if (P.X < 0 || P.Y < 0 || P.X >= W || P.Y >= H) return false;
        Pixel = Pixels[static_cast<std::size_t>(P.Y) * W + P.X] & 0xFFFFFF;
        return true;
    }
    Integer Contrast() const { return Form->GetTables()->t[0]->FieldByName("_contrast")->GetAsInteger(); }

    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
};

// The preferences page's contrast pair; a page not laid out yet gets one
// made here from a table as the pages make theirs.
void EnsureContrastPair(TfrmMain* Form) {
    if (Form->FindComponent("tbContrast") != nullptr) return;
    static constexpr TPageItem Pair[] = {
        {.Name = "tbContrast", .Kind = TPageItemKind::DBTrackBar, .Left = 16, .Top = 16, .Width = 240, .Height = 32,
         .DataSource = "dsT0", .DataField = "_contrast", .Min = 1, .Max = 30, .ImmediatePost = true},
        {.Name = "seContrast", .Kind = TPageItemKind::DBSpinEdit, .Left = 264, .Top = 20, .Width = 64, .Height = 21,
         .DataSource = "dsT0", .DataField = "_contrast", .Min = 1, .Max = 30, .ImmediatePost = true},
    };
    BuildPage(Form, Form->tsPreferences, Pair);
}

TEST_F(MainFormPagesX11Test, PageButtonsTrackBarAndSpinEditTakeTheDisplaysInput) {
    {
        std::FILE* Ini = std::fopen((Dir.OS() + "/Keldro.ini").c_str(), "wb");
        ASSERT_NE(nullptr, Ini);
        std::fputs("[frmMain]\r\nsound=0\r\n", Ini);
        std::fclose(Ini);
    }
    Application->CreateForm(Form);
    Form->Show();
    ASSERT_TRUE(Pump([&] { return IsOnDisplay(Form->GetHandle()); }));
    const HWND W = Form->GetHandle();

    // The page buttons, clicked where they show their colour (clear of the
    // caption).
    for (TJvTransparentButton* B : {Form->JvTransparentButton2, Form->JvTransparentButton1}) {
        SCOPED_TRACE(B->GetName());
        const TPoint P = Centre(B);
        ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
        ASSERT_TRUE(Pump([&] { return Form->pcMain->GetActivePageIndex() == B->GetTag() - 1; }));
        std::uint32_t Pixel = 0;
        EXPECT_TRUE(Pump([&] { return PixelOf(B, 2, 2, Pixel) && Pixel == 0x808080; })) << std::hex << Pixel;
        TJvTransparentButton* Other = B == Form->JvTransparentButton2 ? Form->JvTransparentButton5 : Form->JvTransparentButton2;
        EXPECT_TRUE(Pump([&] { return PixelOf(Other, 2, 2, Pixel) && Pixel == 0; })) << std::hex << Pixel;
    }
    ASSERT_EQ(Form->tsPreferences, Form->pcMain->GetActivePage());

    EnsureContrastPair(Form);
    auto* Bar = dynamic_cast<TcxDBTrackBar*>(Form->FindComponent("tbContrast"));
    auto* Spin = dynamic_cast<TcxDBSpinEdit*>(Form->FindComponent("seContrast"));
    ASSERT_NE(nullptr, Bar);
    ASSERT_NE(nullptr, Spin);
    ASSERT_TRUE(Pump([&] { return Bar->GetViewInfo() != nullptr && Bar->HandleAllocated(); }));
    PumpTestMessages();
    const Integer Before = Contrast();

    // The thumb dragged to the bar's right end.
    auto* Info = static_cast<TcxCustomTrackBarViewInfo*>(Bar->GetViewInfo());
    const TRect Thumb = Info->ThumbRect;
    ASSERT_GT(Thumb.Width(), 0);
    const TPoint From = At(Bar, (Thumb.Left + Thumb.Right) / 2, (Thumb.Top + Thumb.Bottom) / 2);
    const TPoint To = At(Bar, Bar->GetWidth() - 2, (Thumb.Top + Thumb.Bottom) / 2);
    ASSERT_TRUE(PressOnDisplay(W, From.X, From.Y));
    for (int K = 0; K < 20; ++K) { // the press arrives
        PumpTestMessages();
        GetWinBackend()->Pump(10);
    }
    ASSERT_TRUE(PointerOnDisplay(W, (From.X + To.X) / 2, To.Y));
    ASSERT_TRUE(PointerOnDisplay(W, To.X, To.Y));
    ASSERT_TRUE(ReleaseOnDisplay(W, To.X, To.Y));
    EXPECT_TRUE(Pump([&] { return Contrast() == 30; })) << Before << " -> " << Contrast();
    // The spin edit bound to the same field follows.
    EXPECT_TRUE(Pump([&] { return Spin->GetEditValue().AsString() == "30"; }));

    // A value typed into the spin edit and confirmed.
    const TPoint S = Centre(Spin);
    ASSERT_TRUE(PointerOnDisplay(W, S.X, S.Y, 1));
    ASSERT_TRUE(Pump([&] { return Spin->Focused(); }));
    ASSERT_TRUE(TypeKeys(W, {XK_End, XK_BackSpace, XK_BackSpace, XK_BackSpace, XK_7, XK_Return}));
    EXPECT_TRUE(Pump([&] { return Contrast() == 7; })) << Contrast();
    EXPECT_TRUE(Pump([&] { return Bar->GetPosition() == 7; }));
}

// The patterns page by the display's pointer: a click into a slot grid
// selects its slot and paints its panel's frame red; a sub-page button
// shows its slots, paints itself 0x515151 and selects none.
TEST_F(MainFormPagesX11Test, AClickIntoASlotGridMarksItsPanel) {
    Application->CreateForm(Form);
    Form->SetSoundOn(false);
    Form->Show();
    ASSERT_TRUE(Pump([&] { return IsOnDisplay(Form->GetHandle()); }));
    const HWND W = Form->GetHandle();
    TPoint P = Centre(Form->JvTransparentButton3);
    ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
    ASSERT_TRUE(Pump([&] { return Form->pcMain->GetActivePage() == Form->tsPatterns; }));

    TPanel* Panel = dynamic_cast<TPanel*>(Form->gridPQuickMask->GetParent());
    ASSERT_NE(nullptr, Panel);
    P = Centre(Form->gridPQuickMask);
    ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
    ASSERT_TRUE(Pump([&] { return Form->GetPatterns().SelectedPatternSlot == 2; }));
    std::uint32_t Pixel = 0;
    EXPECT_TRUE(Pump([&] { return PixelOf(Panel, 0, 0, Pixel) && Pixel == 0xFF0000; })) << std::hex << Pixel;
    EXPECT_TRUE(Pump([&] { return PixelOf(Form->gridPSmartfind->GetParent(), 0, 0, Pixel) && Pixel == 0x404040; }))
        << std::hex << Pixel;
    EXPECT_TRUE(Form->btnPExport->GetEnabled());

    P = Centre(Form->btnMyPatterns);
    ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
    ASSERT_TRUE(Pump([&] { return Form->pcPatterns->GetActivePage()->GetName() == "tsMyPatterns"; }));
    EXPECT_EQ(0, Form->GetPatterns().SelectedPatternSlot);
    EXPECT_FALSE(Form->btnPExport->GetEnabled());
    EXPECT_TRUE(Pump([&] { return PixelOf(Form->btnMyPatterns, 2, 2, Pixel) && Pixel == 0x515151; }))
        << std::hex << Pixel;
    EXPECT_TRUE(Pump([&] { return PixelOf(Form->btnCurrentPatterns, 2, 2, Pixel) && Pixel == 0x808080; }))
        << std::hex << Pixel;
}

// The backup page: the overview's "Print" tab clicked with the pointer shows
// the print list, and a click on a record's print box marks it for printing.
TEST_F(MainFormPagesX11Test, TheBackupOverviewsTabAndPrintBoxTakeTheDisplaysInput) {
    Application->CreateForm(Form);
    Form->SetSoundOn(false);
    Form->Show();
    ASSERT_TRUE(Pump([&] { return IsOnDisplay(Form->GetHandle()); }));
    const HWND W = Form->GetHandle();
    for (int I = 0; I < 2; ++I)
        Form->btnBSaveAsNew->Click();
    TkbmMemTable* B = Form->GetTables()->tbBm;
    const TPoint Page = Centre(Form->JvTransparentButton5);
    ASSERT_TRUE(PointerOnDisplay(W, Page.X, Page.Y, 1));
    ASSERT_TRUE(Pump([&] { return Form->pcMain->GetActivePage() == Form->tsBackup; }));

    TAdvOfficePager* Pager = Form->AdvOfficePager1;
    const TRect Tab = Pager->GetTabRect(6);
    const TPoint T = At(Pager, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
    ASSERT_TRUE(PointerOnDisplay(W, T.X, T.Y, 1));
    ASSERT_TRUE(Pump([&] { return Pager->GetActivePageIndex() == 6; }));
    ASSERT_TRUE(Pump([&] { return Form->gridBackupP->HandleAllocated() && Form->gridBackupP->GetShowing(); }));

    // The second record's print box.
    TcxGridDBTableView* View = Form->viewBackupP;
    ASSERT_TRUE(Pump([&] { return View->GetViewInfo()->GetRowsViewInfo()->GetCount() == 2; }));
    auto* Row = static_cast<TcxGridDataRowViewInfo*>(View->GetViewInfo()->GetRowsViewInfo()->GetItem(1));
    const TRect Box = Row->GetCellViewInfo(0)->GetContentBounds();
    const TPoint P = At(View->GetSite(), (Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2);
    auto Marked = [&] {
        std::vector<bool> Marks;
        for (B->First(); !B->GetEof(); B->Next())
            Marks.push_back(B->FieldByName("PRINT")->GetAsBoolean());
        return Marks;
    };
    ASSERT_EQ((std::vector<bool>{false, false}), Marked());
    // A click focuses the record (and the cell); the box toggles on the
    // click in the focused cell at the latest. The value is the record's
    // once it is posted.
    auto Toggled = [&] { return B->FieldByName("PRINT")->GetAsBoolean(); };
    ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
    int Steps = 0;
    Pump([&] { return Toggled() || ++Steps > 100; });
    if (!Toggled()) {
        ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
        Pump(Toggled);
    }
    EXPECT_EQ(2, B->FieldByName("IDX")->GetAsInteger());
    B->CheckBrowseMode();
    EXPECT_EQ((std::vector<bool>{false, true}), Marked());
}

} // namespace

// The modes page by the display's pointer: a spin edit steps down by its
// button at the left end and up by the one at the right.
TEST_F(MainFormPagesX11Test, ASpinEditStepsByItsEndButtons) {
    {
        std::FILE* Ini = std::fopen((Dir.OS() + "/Keldro.ini").c_str(), "wb");
        ASSERT_NE(nullptr, Ini);
        std::fputs("[frmMain]\r\nsound=0\r\n", Ini);
        std::fclose(Ini);
    }
    Application->CreateForm(Form);
    Form->Show();
    ASSERT_TRUE(Pump([&] { return IsOnDisplay(Form->GetHandle()); }));
    const HWND W = Form->GetHandle();
    const TPoint Page = Centre(Form->JvTransparentButton2);
    ASSERT_TRUE(PointerOnDisplay(W, Page.X, Page.Y, 1));
    ASSERT_TRUE(Pump([&] { return Form->pcMain->GetActivePage() == Form->tsModes; }));
    TDataSet* Mode = Form->GetTables()->t[0];
    const auto Gain = [&] { return Mode->FieldByName(LiveField::AudioVolumeGain)->GetAsInteger(); };
    TcxDBSpinEdit* Spin = Form->seVolumeGain;
    ASSERT_TRUE(Pump([&] { return Spin->HandleAllocated() && IsOnDisplay(Spin->GetHandle()); }));
    const Integer Before = Gain();
    ASSERT_GT(Before, 1);
    ASSERT_LT(Before, 30);

    const TPoint Down = At(Spin, 4, Spin->GetHeight() / 2);
    ASSERT_TRUE(ClickOnDisplay(W, Down.X, Down.Y, 1));
    EXPECT_TRUE(Pump([&] { return Gain() == Before - 1; })) << Gain();
    const TPoint Up = At(Spin, Spin->GetWidth() - 5, Spin->GetHeight() / 2);
    ASSERT_TRUE(ClickOnDisplay(W, Up.X, Up.Y, 1));
    ASSERT_TRUE(ClickOnDisplay(W, Up.X, Up.Y, 1));
    EXPECT_TRUE(Pump([&] { return Gain() == Before + 1; })) << Gain();
}
