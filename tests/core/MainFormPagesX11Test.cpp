// The main window's pages on a real display (run under xvfb-run) with the
// display's own input through XTest: the page buttons switch pages and the
// active one is painted in its colour; a track bar's thumb dragged and a
// spin edit typed into change the live value both are bound to.
#include "CoreTestSupport.h"
#include "PatternEditorSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "core/LiveValues.h"
#include "core/MainForm.h"
#include "core/NamedCopies.h"
#include "core/PageLayout.h"
#include "core/PatternEditor.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/os/VirtualHid.h"
#include "platform/rtl/OSNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "storage/memtable/MemTable.h"
#include "ui/data/cxDataFilter.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxListBox.h"
#include "ui/editors/cxTrackBar.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridColumnHeaderViewInfo.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridEditingController.h"
#include "ui/grid/cxGridFilterPopup.h"
#include "ui/grid/cxGridHeaderViewInfo.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableViewInfo.h"
#include "ui/grid/cxNavigatorButton.h"
#include "ui/grid/cxNavigatorControlButtons.h"
#include "ui/grid/cxNavigatorViewInfo.h"
// Xlib last: its macros would clash with the framework's names.
#include "MainFormX11Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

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

    // Starts the program's window, silent.
    void Start() { ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS())); }
    // Closes the program with its exit button, as the user does, and starts
    // it again over the same folder with the settings the close wrote.
    void CloseAndStartAgain() {
        ASSERT_TRUE(ClickOn(Form->btnExit));
        ASSERT_TRUE(Pump([&] { return Application->GetTerminated(); }));
        Form->Free();
        Form = nullptr;
        DoneApplication();
        ResetWindowSystem();
        InitApplication();
        Application->CreateForm(Form);
        Form->Show();
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(Form->GetHandle()); }));
    }
    bool ClickOn(TControl* Control) const {
        const TPoint P = Centre(Control);
        return PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1);
    }
    // Two clicks in a row at the middle of Control: a double click.
    bool DoubleClickOn(TControl* Control) const { return ClickOn(Control) && ClickOn(Control); }
    bool ShowPage(TControl* Button, TcxTabSheet* Page) {
        return ClickOn(Button) && Pump([&] { return Form->pcMain->GetActivePage() == Page; });
    }
    template <class T> T* Named(const char* Name) const {
        return dynamic_cast<T*>(Form->FindComponent(Name));
    }
    // The keyboard focus is in Control (or in its inner control).
    static bool HoldsFocus(TWinControl* Control) {
        const HWND F = GetFocus();
        return Control->HandleAllocated() && F != nullptr &&
               (F == Control->GetHandle() || IsChild(Control->GetHandle(), F));
    }
    // The cell of Column in the Row-th row on screen, in the site's
    // coordinates.
    static bool CellOf(TcxGridDBTableView* View, int Row, int Column, TRect& Cell) {
        TcxGridRowsViewInfo* Rows = View->GetViewInfo()->GetRowsViewInfo();
        if (Rows->GetCount() <= Row) return false;
        Cell = static_cast<TcxGridDataRowViewInfo*>(Rows->GetItem(Row))->GetCellViewInfo(Column)->Bounds();
        return true;
    }
    bool ClickCell(TcxGridDBTableView* View, int Row, int Column) {
        TRect Cell;
        if (!Pump([&] { return CellOf(View, Row, Column, Cell); })) return false;
        const TPoint P = At(View->GetSite(), Cell.Left + 4, (Cell.Top + Cell.Bottom) / 2);
        return PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1);
    }
    // The navigator's button's place in the site, once laid out.
    static bool NavigatorButtonBounds(TcxGridDBTableView* View, Integer Button, TRect& Bounds) {
        TcxNavigatorViewInfo* Bar = View->GetViewInfo()->GetNavigatorViewInfo();
        const Integer I =
            Bar != nullptr ? Bar->IndexOfButton(View->GetNavigatorButtons()->GetButton(Button)) : -1;
        if (I < 0) return false;
        Bounds = Bar->GetItem(I).Bounds;
        return Bounds.Width() > 0 && Bounds.Height() > 0;
    }
    // The navigator's button as drawn now: shown and enabled.
    static bool NavigatorButtonLit(TcxGridDBTableView* View, Integer Button) {
        TcxNavigatorViewInfo* Bar = View->GetViewInfo()->GetNavigatorViewInfo();
        const Integer I =
            Bar != nullptr ? Bar->IndexOfButton(View->GetNavigatorButtons()->GetButton(Button)) : -1;
        return I >= 0 && Bar->GetItem(I).Enabled;
    }

    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
};

// The file dialogs answered with File (cancelled while it is empty) and
// every message box with OK, its text kept.
class TAnswers {
public:
    TAnswers() {
        FPrevious = SetDialogResponder([this](const TDialogRequest& R, TDialogAnswer& A) {
            if (R.Kind == dkMessageBox) {
                Messages.push_back(R.Text);
                A = TDialogAnswer(IDOK);
            } else
                A = File.empty() ? TDialogAnswer(IDCANCEL) : TDialogAnswer(IDOK, File);
            return true;
        });
    }
    ~TAnswers() { SetDialogResponder(FPrevious); }
    TAnswers(const TAnswers&) = delete;
    TAnswers& operator=(const TAnswers&) = delete;
    AnsiString File;
    std::vector<AnsiString> Messages;

private:
    TDialogResponder FPrevious;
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
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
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

// The patterns page's Download and Upload stay off while no slot is
// selected, however the connection and the read-only switch change; a
// double click on a slot grid opens the editor on that slot, and one on the
// modes page's pattern box opens it on the shown mode's pattern.
TEST_F(MainFormPagesX11Test, SlotButtonsWaitForASlotAndDoubleClicksOpenTheEditor) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TDetectorEmulator Detector;
    Detector.Plug();
    ASSERT_TRUE(Pump([&] { return Form->btnBDownload->GetEnabled(); }));
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton3, Form->tsPatterns));
    ASSERT_EQ(0, Form->GetPatterns().SelectedPatternSlot);
    auto Off = [&](const char* When) {
        SCOPED_TRACE(When);
        EXPECT_FALSE(Form->btnPUpload->GetEnabled());
        EXPECT_FALSE(Form->btnPDownload->GetEnabled());
    };
    Off("connected, read only");
    ASSERT_TRUE(ClickOn(Form->cbReadOnly));
    ASSERT_TRUE(Pump([&] { return !Form->cbReadOnly->GetChecked(); }));
    Off("read only switched off");
    Detector.Unplug();
    ASSERT_TRUE(Pump([&] { return !Form->btnBDownload->GetEnabled(); }));
    Detector.Plug();
    ASSERT_TRUE(Pump([&] { return Form->btnBDownload->GetEnabled(); }));
    Off("connected again, read only off");

    // A double click on QuickMask: the first click selects the slot.
    Form->GetPatterns().Slot(2) = StripedPattern(2);
    bool Ran = false;
    WhenPatternEditorRuns(Form, [&](TfrmPattern* E) {
        Ran = true;
        EXPECT_EQ(StripedPattern(2), E->EditorPattern);
        EXPECT_EQ("", E->CallerTag);
    });
    ASSERT_TRUE(DoubleClickOn(Form->gridPQuickMask));
    ASSERT_TRUE(Pump([&] { return Ran && ModalPatternEditor() == nullptr; }));
    EXPECT_EQ(2, Form->GetPatterns().SelectedPatternSlot);
    EXPECT_TRUE(Form->btnPUpload->GetEnabled());
    EXPECT_TRUE(Form->btnPDownload->GetEnabled());

    // The modes page's pattern box.
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton2, Form->tsModes));
    Form->GetPatterns().CurrentModePattern = StripedPattern(7);
    Ran = false;
    WhenPatternEditorRuns(Form, [&](TfrmPattern* E) {
        Ran = true;
        EXPECT_EQ(StripedPattern(7), E->EditorPattern);
        EXPECT_EQ(PatternEditorCallerMode, E->CallerTag);
    });
    ASSERT_TRUE(DoubleClickOn(Form->gridModesPattern));
    ASSERT_TRUE(Pump([&] { return Ran && ModalPatternEditor() == nullptr; }));
}

// Import on the modes and patterns pages, clicked with the pointer: a file
// that is not of its kind (noise, empty, cut short, a wrong sum) is refused
// with a message naming it, and the shown mode or the slot stays as it was.
TEST_F(MainFormPagesX11Test, ImportsRefuseFilesNotOfTheirKind) {
    ASSERT_NO_FATAL_FAILURE(Start());
    TAnswers Answers;
    TPatternArrays& Patterns = Form->GetPatterns();
    TDataSet* T0 = Form->GetTables()->Live(0);
    Patterns.CurrentModePattern = StripedPattern(4);
    const TModeValues Mode = ReadMode(T0, LiveModeNames());
    std::vector<Byte> Noise(4096);
    for (std::size_t I = 0; I < Noise.size(); ++I)
        Noise[I] = static_cast<Byte>((I * 7919u + 13u) >> 3);
    std::vector<Byte> FF(302, 0xFF);
    struct TCase {
        const char* File;
        std::vector<Byte> Bytes;
    };
    const TCase Modes[] = {{"noise.mode", Noise}, {"empty.mode", {}}, {"ff.mode", FF}};
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton2, Form->tsModes));
    for (const TCase& C : Modes) {
        SCOPED_TRACE(C.File);
        WriteFileBytes(Dir / C.File, C.Bytes);
        Answers.File = Dir / C.File;
        const std::size_t Shown = Answers.Messages.size();
        ASSERT_TRUE(ClickOn(Form->btnModesImport));
        ASSERT_TRUE(Pump([&] { return Answers.Messages.size() == Shown + 1; }));
        EXPECT_NE(AnsiString::npos, Answers.Messages.back().find("is not a mode file"))
            << Answers.Messages.back();
        EXPECT_NE(AnsiString::npos, Answers.Messages.back().find(C.File)) << Answers.Messages.back();
        EXPECT_EQ(Mode, ReadMode(T0, LiveModeNames()));
        EXPECT_EQ(StripedPattern(4), Patterns.CurrentModePattern);
        EXPECT_EQ(dsBrowse, T0->GetState());
    }

    ASSERT_TRUE(ShowPage(Form->JvTransparentButton3, Form->tsPatterns));
    ASSERT_TRUE(ClickOn(Form->gridPSmartfind));
    ASSERT_TRUE(Pump([&] { return Patterns.SelectedPatternSlot == 1; }));
    Patterns.Slot(1) = StripedPattern(1);
    const TCase Slots[] = {{"noise.ptrn", Noise}, {"short.ptrn", std::vector<Byte>(100, 0xFF)}};
    for (const TCase& C : Slots) {
        SCOPED_TRACE(C.File);
        WriteFileBytes(Dir / C.File, C.Bytes);
        Answers.File = Dir / C.File;
        const std::size_t Shown = Answers.Messages.size();
        ASSERT_TRUE(ClickOn(Form->btnPImport));
        ASSERT_TRUE(Pump([&] { return Answers.Messages.size() == Shown + 1; }));
        EXPECT_NE(AnsiString::npos, Answers.Messages.back().find("is not a pattern file"))
            << Answers.Messages.back();
        EXPECT_EQ(StripedPattern(1), Patterns.Slot(1));
    }
}

// A name typed into a saved copy's cell and confirmed with Enter shows in
// the cell at once, with no other key; the record stays in edit (Post and
// Cancel lit) until it is posted, and the navigator's Post clicked posts it.
TEST_F(MainFormPagesX11Test, ANameTypedIntoASavedCopyShowsAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct TCase {
        TJvTransparentButton* PageButton;
        TcxTabSheet* Page;
        const char* SaveButton;
        TSavedCopyView* List;
        TDataSet* Table;
        const char* NameField;
    };
    TProgramTables* T = Form->GetTables();
    const TCase Cases[] = {
        {Form->JvTransparentButton1, Form->tsPreferences, "btnpreferencesSave", Form->PreferencesCopies,
         T->T0am, "ID"},
        {Form->JvTransparentButton2, Form->tsModes, "btnModesSaveAsNew", Form->ModesCopies, T->tbMm, "NAME"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.SaveButton);
        ASSERT_TRUE(ShowPage(C.PageButton, C.Page));
        ASSERT_TRUE(ClickOn(Named<TControl>(C.SaveButton)));
        ASSERT_TRUE(Pump([&] { return C.Table->GetRecordCount() == 1; }));
        TcxGridDBTableView* View = C.List->GetView();
        TcxGridTableController* Controller = View->GetController();
        ASSERT_TRUE(ClickCell(View, 0, 1));
        ASSERT_TRUE(Pump([&] { return Controller->GetFocusedItem() == View->GetColumn(1); }));
        ASSERT_TRUE(TypeKeys(View->GetSite()->GetHandle(), {XK_Escape, XK_Return}));
        ASSERT_TRUE(Pump([&] { return Controller->IsEditing(); }));
        TcxCustomEdit* Edit = Controller->GetEditingController()->GetEdit();
        ASSERT_NE(nullptr, Edit);
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(Edit->GetHandle()); }));
        ASSERT_TRUE(TypeKeys(Edit->GetHandle(), {XK_B, XK_e, XK_a, XK_c, XK_h, XK_Return}));
        ASSERT_TRUE(Pump([&] { return !Controller->IsEditing(); }));
        auto Shown = [&] {
            TcxGridRowsViewInfo* Rows = View->GetViewInfo()->GetRowsViewInfo();
            return Rows->GetCount() > 0 &&
                   static_cast<TcxGridDataRowViewInfo*>(Rows->GetItem(0))->GetCellViewInfo(1)->GetText() ==
                       "Beach";
        };
        EXPECT_TRUE(Pump(Shown)) << "the cell shows the new name";
        EXPECT_EQ("Beach", C.Table->FieldByName(C.NameField)->GetAsString());
        ASSERT_EQ(dsEdit, C.Table->GetState());
        EXPECT_TRUE(Pump([&] {
            return NavigatorButtonLit(View, NBDI_POST) && NavigatorButtonLit(View, NBDI_CANCEL);
        })) << "the edit is offered for posting";

        TRect Post;
        ASSERT_TRUE(Pump([&] { return NavigatorButtonBounds(View, NBDI_POST, Post); }));
        const TPoint P = At(View->GetSite(), (Post.Left + Post.Right) / 2, (Post.Top + Post.Bottom) / 2);
        ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1));
        EXPECT_TRUE(Pump([&] { return C.Table->GetState() == dsBrowse; }));
        EXPECT_TRUE(Pump([&] {
            return !NavigatorButtonLit(View, NBDI_POST) && !NavigatorButtonLit(View, NBDI_CANCEL);
        })) << "Post and Cancel are out";
        EXPECT_TRUE(Pump(Shown)) << "the posted name stays shown";
        EXPECT_EQ("Beach", C.Table->FieldByName(C.NameField)->GetAsString());
    }
}

// The archive sorted by a click on its Name header, descending: the
// focused-cell highlight sits on the row shown selected, the focused
// record's, not on the row that record had before. The sort is part of the
// list's stored layout: after a close and a new start over the same folder
// the list comes back sorted, and the row shown selected is the one
// highlighted again.
TEST_F(MainFormPagesX11Test, ASortedArchiveHighlightsTheSelectedRow) {
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int K = 0; K < 3; ++K)
        Form->GetCopies()->SavePatternAs(StripedPattern(K));
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton4, Form->tsArchive));
    TcxGridDBTableView* View = Form->PatternsACopies->GetView();
    TcxGridTableController* Controller = View->GetController();
    ASSERT_TRUE(ClickCell(View, 0, 1));
    ASSERT_TRUE(Pump([&] {
        return Controller->GetFocusedRecord() != nullptr && Controller->GetFocusedRecord()->GetIndex() == 0 &&
               View->GetTag() == 1;
    }));
    const Integer Record = Controller->GetFocusedRecord()->GetRecordIndex();
    TcxGridColumn* Name = View->GetColumn(1);
    // The two clicks fall apart, or they would make a double click, which
    // opens the pattern editor.
    int Offset = 8;
    for (TcxDataSortOrder Order : {soAscending, soDescending}) {
        TcxGridColumnHeaderViewInfo* Header = nullptr;
        ASSERT_TRUE(Pump(
            [&] { return (Header = View->GetViewInfo()->GetHeaderViewInfo()->FindItem(Name)) != nullptr; }));
        const TRect H = Header->Bounds();
        const TPoint P = At(View->GetSite(), H.Left + Offset, (H.Top + H.Bottom) / 2);
        Offset += 16;
        ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1));
        ASSERT_TRUE(Pump([&] { return Name->GetSortOrder() == Order; }));
    }
    // The record that was first is the last row now.
    ASSERT_TRUE(Pump([&] {
        TcxCustomGridRecord* F = Controller->GetFocusedRecord();
        return F != nullptr && F->GetRecordIndex() == Record && F->GetIndex() == 2;
    }));
    auto Background = [&](int Row, std::uint32_t& Pixel) {
        TRect Cell;
        return CellOf(View, Row, 1, Cell) && PixelOf(View->GetSite(), Cell.Right - 4, Cell.Top + 3, Pixel);
    };
    std::uint32_t Pixel = 0;
    EXPECT_TRUE(Pump([&] { return Background(2, Pixel) && Pixel == 0xE3F0E3; })) << std::hex << Pixel;
    EXPECT_TRUE(Pump([&] { return Background(0, Pixel) && Pixel != 0xE3F0E3; })) << std::hex << Pixel;

    ASSERT_NO_FATAL_FAILURE(CloseAndStartAgain());
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton4, Form->tsArchive));
    View = Form->PatternsACopies->GetView();
    Controller = View->GetController();
    Name = View->GetColumn(1);
    ASSERT_EQ(soDescending, Name->GetSortOrder()) << "the sort is restored";
    // Not entered yet, the list marks no cell: its focused row is the
    // table's current record, shown selected without the highlight.
    ASSERT_TRUE(Pump([&] {
        TcxCustomGridRecord* F = Controller->GetFocusedRecord();
        return F != nullptr && F->GetRecordIndex() == Record && F->GetIndex() == 2 && View->GetTag() == 0;
    }));
    for (int Other = 0; Other < 3; ++Other)
        EXPECT_TRUE(Pump([&] { return Background(Other, Pixel) && Pixel != 0xE3F0E3; }))
            << Other << " " << std::hex << Pixel;
    // The selected row's cell in the column focused at the start, clicked:
    // the cell is highlighted and its column has the focused column's shade.
    const Integer StartColumn = Controller->GetFocusedItem()->GetIndex();
    ASSERT_TRUE(ClickCell(View, 2, StartColumn));
    ASSERT_TRUE(Pump([&] { return View->GetTag() == 1; }));
    auto CellPixel = [&](int Row, int Column, std::uint32_t& P) {
        TRect Cell;
        return CellOf(View, Row, Column, Cell) && PixelOf(View->GetSite(), Cell.Right - 4, Cell.Top + 3, P);
    };
    EXPECT_TRUE(Pump([&] { return CellPixel(2, StartColumn, Pixel) && Pixel == 0xE3F0E3; }))
        << std::hex << Pixel;
    for (int Other : {0, 1})
        EXPECT_TRUE(Pump([&] { return CellPixel(Other, StartColumn, Pixel) && Pixel == 0xF1F8F1; }))
            << Other << " " << std::hex << Pixel;
    // Each row, clicked, is the one shown selected and the one highlighted
    // (the rows lie too far apart for two clicks to make a double click).
    for (int Row : {2, 1, 0}) {
        SCOPED_TRACE(Row);
        ASSERT_TRUE(ClickCell(View, Row, 1));
        ASSERT_TRUE(Pump([&] {
            TcxCustomGridRecord* F = Controller->GetFocusedRecord();
            return F != nullptr && F->GetIndex() == Row && View->GetTag() == 1;
        }));
        for (int Other = 0; Other < 3; ++Other) {
            const bool Lit = Other == Row;
            EXPECT_TRUE(Pump([&] { return Background(Other, Pixel) && (Pixel == 0xE3F0E3) == Lit; }))
                << Other << " " << std::hex << Pixel;
        }
    }
}

// A value chosen in the archive's Name drop-down leaves one record: the
// preview shows that record and the navigator has nowhere to go.
TEST_F(MainFormPagesX11Test, AFilteredArchiveShowsTheRecordItLeaves) {
    ASSERT_NO_FATAL_FAILURE(Start());
    for (int K = 0; K < 3; ++K)
        Form->GetCopies()->SavePatternAs(StripedPattern(K));
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton4, Form->tsArchive));
    TcxGridDBTableView* View = Form->PatternsACopies->GetView();
    TcxGridTableController* Controller = View->GetController();
    ASSERT_TRUE(ClickCell(View, 2, 1));
    ASSERT_TRUE(Pump([&] { return Form->GetPatterns().ArchivePattern == StripedPattern(2); }));

    TcxGridColumn* Name = View->GetColumn(1);
    TcxGridColumnHeaderViewInfo* Header = nullptr;
    ASSERT_TRUE(
        Pump([&] { return (Header = View->GetViewInfo()->GetHeaderViewInfo()->FindItem(Name)) != nullptr; }));
    auto* Button = static_cast<TcxGridColumnHeaderFilterButtonViewInfo*>(
        Header->FindArea(TcxGridColumnHeaderFilterButtonViewInfo::ClassRef()));
    ASSERT_NE(nullptr, Button);
    const TRect B = Button->Bounds();
    TcxGridFilterPopup* Popup = Controller->GetFilterPopup();
    bool Clicked = false;
    // The list runs its own loop: the value is chosen from inside it.
    Popup->OnShowed = [&](TObject*) {
        // The press that opened the list holds the pointer until its
        // release is taken: a click before that would go to the grid.
        if (!Pump([&] { return IsOnDisplay(Popup->GetHandle()) && GetCapture() == nullptr; })) return;
        TcxListBox* List = Popup->GetListBox();
        Integer I = -1;
        for (Integer K = 0; K < List->GetItems()->GetCount(); ++K)
            if (List->GetItems()->Get(K) == "My Pattern #000000") I = K;
        if (I < 0) return;
        const Integer IH = List->GetItemHeight();
        const TPoint S = List->GetInnerListBox()->ClientToScreen(TPoint{10, I * IH + IH / 2});
        const TPoint F = Form->ScreenToClient(S);
        Clicked = PointerOnDisplay(Form->GetHandle(), F.X, F.Y, 1);
    };
    const TPoint P = At(View->GetSite(), (B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2);
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1));
    TcxCustomDataController* D = View->GetDataController();
    ASSERT_TRUE(Pump([&] { return Clicked && !Popup->IsShown() && D->GetFilter()->GetActive(); }));
    ASSERT_EQ(1, D->GetFilteredRecordCount());
    EXPECT_TRUE(Pump([&] { return Form->GetPatterns().ArchivePattern == StripedPattern(0); }))
        << "the preview shows the record left";
    EXPECT_EQ("My Pattern #000000", Form->GetTables()->tbPm->FieldByName("NAME")->GetAsString());
    EXPECT_TRUE(Pump([&] {
        for (Integer N : {NBDI_FIRST, NBDI_PRIORPAGE, NBDI_PRIOR, NBDI_NEXT, NBDI_NEXTPAGE, NBDI_LAST})
            if (NavigatorButtonLit(View, N)) return false;
        return true;
    })) << "no move is offered";
}

// Each page of the backup overview, its tab clicked, closes its inner
// border at both bottom corners alike: the border's bottom line meets the
// side lines with no pixel of the page's colour between them.
TEST_F(MainFormPagesX11Test, TheBackupOverviewPagesBordersJoinAtTheirCorners) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Form->btnBSaveAsNew->Click();
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    TAdvOfficePager* Pager = Form->AdvOfficePager1;
    ASSERT_GT(Pager->GetPageCount(), 1);
    for (Integer I = 0; I < Pager->GetPageCount(); ++I) {
        SCOPED_TRACE(I);
        const TRect Tab = Pager->GetTabRect(I);
        const TPoint T = At(Pager, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
        ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), T.X, T.Y, 1));
        ASSERT_TRUE(Pump([&] { return Pager->GetActivePageIndex() == I; }));
        TAdvOfficePage* Page = Pager->GetPage(I);
        const Integer W = Page->GetWidth(), H = Page->GetHeight();
        std::uint32_t Border = 0, Fill = 0, Left = 0, Right = 0;
        // Drawn once the page shows: its border and its body differ.
        auto Drawn = [&] {
            return PixelOf(Page, W / 2, H - 2, Border) && PixelOf(Page, W / 2, H - 6, Fill) && Border != Fill;
        };
        ASSERT_TRUE(Pump(Drawn)) << std::hex << Border << " " << Fill;
        ASSERT_TRUE(PixelOf(Page, 2, H - 2, Left));
        ASSERT_TRUE(PixelOf(Page, W - 3, H - 2, Right));
        EXPECT_EQ(Border, Left) << "the bottom line reaches the left corner " << std::hex << Left;
        EXPECT_EQ(Border, Right) << "the bottom line reaches the right corner " << std::hex << Right;
    }
}

// The backup overview's User page: Tab walks its edits in reading order
// (Name, Nick Name, Country, then the avatar) with no stop on a caption
// between them, and Ctrl+A selects an edit's whole text.
TEST_F(MainFormPagesX11Test, TheUserPagesEditsTakeTabInOrderAndCtrlA) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Form->btnBSaveAsNew->Click();
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    TAdvOfficePager* Pager = Form->AdvOfficePager1;
    const TRect Tab = Pager->GetTabRect(0);
    const TPoint T = At(Pager, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
    ASSERT_TRUE(PointerOnDisplay(Form->GetHandle(), T.X, T.Y, 1));
    ASSERT_TRUE(Pump([&] { return Pager->GetActivePageIndex() == 0; }));
    auto* Name = Named<TcxDBTextEdit>("edQUserName");
    auto* Nick = Named<TcxDBTextEdit>("edQUserNick");
    auto* Country = Named<TcxDBTextEdit>("edQUserCountry");
    ASSERT_TRUE(Name != nullptr && Nick != nullptr && Country != nullptr);
    ASSERT_TRUE(Pump([&] { return Name->GetShowing() && Name->HandleAllocated(); }));
    ASSERT_TRUE(ClickOn(Name));
    ASSERT_TRUE(Pump([&] { return HoldsFocus(Name); }));
    for (TcxDBTextEdit* Next : {Nick, Country}) {
        SCOPED_TRACE(Next->GetName());
        ASSERT_TRUE(TypeKeys(GetFocus(), {XK_Tab}));
        EXPECT_TRUE(Pump([&] { return HoldsFocus(Next); }));
    }
    ASSERT_TRUE(HoldsFocus(Country));
    ASSERT_TRUE(TypeKeys(GetFocus(), {XK_C, XK_h, XK_i, XK_l, XK_e, XK_Home}));
    ASSERT_TRUE(Pump([&] { return Country->GetText() == "Chile" && Country->GetSelStart() == 0; }));
    ASSERT_TRUE(ChordOnDisplay(GetFocus(), XK_Control_L, XK_a));
    EXPECT_TRUE(Pump([&] { return Country->GetSelStart() == 0 && Country->GetSelLength() == 5; }))
        << Country->GetSelStart() << "+" << Country->GetSelLength();
    ASSERT_TRUE(TypeKeys(GetFocus(), {XK_Tab}));
    EXPECT_TRUE(Pump([&] { return HoldsFocus(Form->cxDBImage1); }));
}

} // namespace

// The modes page by the display's pointer: a spin edit steps down by its
// button at the left end and up by the one at the right.
TEST_F(MainFormPagesX11Test, ASpinEditStepsByItsEndButtons) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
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

// The modes page's two data-aware combos by the display's keyboard: a prefix
// typed into the cleared text completes to the first item it starts, and
// Tab stores that item in the shown mode; a key that continues no item is
// refused, and a text cleared and left is not stored: the field keeps its
// item and the combo shows it again.
TEST_F(MainFormPagesX11Test, TheModeCombosCompleteTypedPrefixesAndRefuseOtherText) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton2, Form->tsModes));
    TDataSet* Mode = Form->GetTables()->t[0];
    struct TCase {
        TcxDBComboBox* TfrmMain::*Combo;
        const char* Field;
        std::vector<KeySym> Prefix;
        const char* Completed;
        KeySym Stranger; // continues no item, and starts none
    } Cases[] = {
        {&TfrmMain::cbAudioResponse, LiveField::AudioResponse, {XK_P, XK_i}, "Pitch Hold", XK_Q},
        {&TfrmMain::cbAudioResponse, LiveField::AudioResponse, {XK_s}, "Smooth", XK_x},
        {&TfrmMain::cbAudioNoOfTones, LiveField::AudioNoOfTones, {XK_m, XK_u}, "Multi", XK_3},
        {&TfrmMain::cbAudioNoOfTones, LiveField::AudioNoOfTones, {XK_2}, "2", XK_x},
    };
    const auto Stored = [&](const char* Field) { return Mode->FieldByName(Field)->GetAsString(); };
    for (const TCase& C : Cases) {
        TcxDBComboBox* Combo = Form->*C.Combo;
        SCOPED_TRACE(AnsiString(Combo->GetName()) + " " + C.Completed);
        ASSERT_TRUE(Pump([&] { return Combo->HandleAllocated() && IsOnDisplay(Combo->GetHandle()); }));
        // Into the text, clear of the drop-down button.
        const TPoint P = At(Combo, 12, Combo->GetHeight() / 2);
        const auto Type = [&](std::vector<KeySym> Keys, bool Clear) {
            if (!PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1) || !Pump([&] { return HoldsFocus(Combo); }))
                return false;
            Keys.insert(Keys.begin(), XK_End);
            if (Clear) Keys.insert(Keys.begin() + 1, 12, XK_BackSpace);
            return TypeKeys(GetFocus(), Keys);
        };
        ASSERT_TRUE(Type(C.Prefix, true));
        EXPECT_TRUE(Pump([&] { return Combo->GetText() == C.Completed; })) << Combo->GetText();
        ASSERT_TRUE(TypeKeys(GetFocus(), {XK_Tab}));
        EXPECT_TRUE(Pump([&] { return Stored(C.Field) == C.Completed; })) << Stored(C.Field);

        // The stranger key after the item, then into the cleared text.
        for (bool Clear : {false, true}) {
            SCOPED_TRACE(Clear ? "cleared" : "after the item");
            ASSERT_TRUE(Type({C.Stranger, XK_Tab}, Clear));
            EXPECT_TRUE(Pump([&] { return !HoldsFocus(Combo); }));
            PumpTestMessages();
            EXPECT_EQ(C.Completed, Stored(C.Field));
            EXPECT_EQ(C.Completed, Combo->GetText());
        }
    }
}

// The settings pages' track bars as the display shows them: nothing of the
// track (its green) shows inside a thumb, down to the pixels along the
// slanted edges of its point.
TEST_F(MainFormPagesX11Test, NoTrackShowsThroughTheThumbs) {
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    struct TCase {
        TControl* Button;
        TcxTabSheet* Page;
        std::vector<const char*> Bars;
    } Cases[] = {
        {Form->JvTransparentButton1,
         Form->tsPreferences,
         {"tbContrast", "tbSensitivityManualLevel", "tbSensitivityAutoLevel", "tbAudioTresholdLevel",
          "tbAudioVolumeLimit", "tbaudioTresholdPitch", "tbNoiseCancel"}},
        {Form->JvTransparentButton2,
         Form->tsModes,
         {"tbVolumeGain", "tbAudioToneIDVariability", "tbAudioToneIDLimits"}},
    };
    constexpr std::uint32_t Track = 0xC0DCC0; // the track's colour, as the display shows it
    for (const TCase& C : Cases) {
        ASSERT_TRUE(ShowPage(C.Button, C.Page));
        for (const char* Name : C.Bars) {
            SCOPED_TRACE(Name);
            auto* Bar = Named<TcxDBTrackBar>(Name);
            ASSERT_NE(nullptr, Bar);
            ASSERT_TRUE(Pump([&] { return Bar->HandleAllocated() && IsOnDisplay(Bar->GetHandle()); }));
            auto* Info = static_cast<TcxCustomTrackBarViewInfo*>(Bar->GetViewInfo());
            ASSERT_NE(nullptr, Info);
            // The thumb is laid out in the editor's client area.
            TRect R = Info->ThumbRect;
            OffsetRect(&R, Info->ClientRect.Left, Info->ClientRect.Top);
            const int Half = Info->ThumbWidth / 2;
            ASSERT_GT(R.Width(), 2 * Half - 1);
            // The thumb as drawn: it is on the display once its top shows.
            std::uint32_t Pixel = 0;
            ASSERT_TRUE(Pump([&] { return PixelOf(Bar, R.Left + Half, R.Top + 2, Pixel) && Pixel != 0; }));
            std::vector<std::uint32_t> Pixels;
            int W = 0, H = 0;
            ASSERT_TRUE(ReadWindowPixels(Form->GetHandle(), Pixels, W, H));
            const auto At_ = [&](int X, int Y) {
                const TPoint P = At(Bar, X, Y);
                return Pixels[static_cast<std::size_t>(P.Y) * W + P.X] & 0xFFFFFF;
            };
            // The body, then the point narrowing a pixel a row on each side.
            for (int Y = R.Top + 1; Y <= R.Bottom - Half; ++Y)
                for (int X = R.Left + 1; X < R.Right - 1; ++X)
                    EXPECT_NE(Track, At_(X, Y)) << X - R.Left << "," << Y - R.Top;
            for (int K = 1; K <= Half - 2; ++K)
                for (int X = R.Left + K + 1; X <= R.Right - K - 3; ++X)
                    EXPECT_NE(Track, At_(X, R.Bottom - Half + K))
                        << X - R.Left << "," << R.Bottom - Half + K - R.Top;
        }
    }
}

namespace {

// A run of the program's file dialogs driven on the display: each step runs
// once, on the next modal window that shows, and ends when its clicks have
// been handled. A window still open when the loop comes back to it is
// cancelled, so that a broken dialog cannot hang the run.
using TDialogStep = std::function<void(TCustomForm* Window)>;

TCustomForm* ModalWindow() {
    for (Integer I = Screen->GetFormCount() - 1; I >= 0; --I)
        if (Screen->GetForms(I)->GetFormState().Contains(fsModal)) return Screen->GetForms(I);
    return nullptr;
}

void DriveDialogs(const std::function<void()>& Start, std::vector<TDialogStep> Steps) {
    std::size_t Next = 0;
    TCustomForm* Last = nullptr;
    bool Running = false;
    auto* T = new TTimer(Application);
    T->SetInterval(30);
    T->SetOnTimer([&](TObject*) {
        if (Running) return;
        TCustomForm* F = ModalWindow();
        if (F == nullptr || Next >= Steps.size() || !IsOnDisplay(F->GetHandle())) return;
        if (F == Last) {
            ADD_FAILURE() << "the window \"" << F->GetCaption() << "\" stayed open after its step";
            F->SetModalResult(mrCancel);
            return;
        }
        Last = F;
        Running = true;
        ScopeGuard Done([&] { Running = false; });
        Steps[Next++](F);
    });
    Start();
    T->Free();
    EXPECT_EQ(Next, Steps.size()) << "every expected window showed";
}

// Runs the loop inside a dialog until Done, at most about a minute.
template <class F> bool WaitInDialog(F Done) {
    for (int I = 0; I < 6000 && !Done(); ++I) {
        GetWinBackend()->Pump(10);
        Application->ProcessMessages();
    }
    return Done();
}

// The file dialog's parts.
struct TFileDialogParts {
    explicit TFileDialogParts(TCustomForm* F)
        : Window(F), Folder(dynamic_cast<TEdit*>(F->FindComponent("Folder"))),
          Files(dynamic_cast<TListBox*>(F->FindComponent("Files"))),
          Name(dynamic_cast<TEdit*>(F->FindComponent("FileName"))),
          Ok(dynamic_cast<TButton*>(F->FindComponent("OK"))) {}
    bool Found() const { return Folder && Files && Name && Ok; }
    // The list's entries as the user reads them.
    std::vector<std::string> Shown() const {
        std::vector<std::string> R;
        for (Integer I = 0; I < Files->GetItems()->GetCount(); ++I)
            R.push_back(ShownUtf8(Files->GetItems()->Get(I)));
        return R;
    }
    // Clicks the entry the user reads as Entry (twice for a double click).
    bool ClickEntry(const std::string& Entry, int Clicks) const {
        const std::vector<std::string> S = Shown();
        const auto It = std::find(S.begin(), S.end(), Entry);
        if (It == S.end()) return false;
        const TRect R = Files->ItemRect(static_cast<Integer>(It - S.begin()));
        const TPoint P =
            Window->ScreenToClient(Files->ClientToScreen(TPoint{R.Left + 8, (R.Top + R.Bottom) / 2}));
        for (int K = 0; K < Clicks; ++K)
            if (!PointerOnDisplay(Window->GetHandle(), P.X, P.Y, 1)) return false;
        return true;
    }
    // Opens the folder entry the user reads as "[Entry]" and waits for it.
    bool OpenFolder(const std::string& Entry) const {
        const std::string Before = ShownUtf8(Folder->GetText());
        return ClickEntry("[" + Entry + "]", 2) &&
               WaitInDialog([&] { return ShownUtf8(Folder->GetText()) == Before + "/" + Entry; });
    }
    bool ClickOk() const {
        const TPoint P =
            Window->ScreenToClient(Ok->ClientToScreen(TPoint{Ok->GetWidth() / 2, Ok->GetHeight() / 2}));
        return PointerOnDisplay(Window->GetHandle(), P.X, P.Y, 1);
    }
    TCustomForm* Window;
    TEdit* Folder;
    TListBox* Files;
    TEdit* Name;
    TButton* Ok;
};

} // namespace

// A mode exported through the save dialog into folders named outside the
// code page, over a file whose name is outside it too, and imported back
// through the open dialog: every step with the display's pointer. The list
// shows each name as the system holds it, and the file picked is the file
// written and read.
TEST_F(MainFormPagesX11Test, AModeGoesOutAndComesBackThroughFoldersNamedOutsideTheCodePage) {
    namespace fs = std::filesystem;
    const std::string Documents = "\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B";
    const std::string Photos = "\xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x98\x80";
    // A space leads the name: a name picked in the list is the name, whole.
    const std::string File = " u_p\xE2\x98\x83 \xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.mode";
    const fs::path Inner = fs::path(Dir.OS()) / Documents / Photos;
    fs::create_directories(Inner);
    std::ofstream(Inner / File, std::ios::binary).flush();
    std::ofstream(Inner / "u_p? ????.mode", std::ios::binary) << "the lossy name's file";
    ASSERT_NO_FATAL_FAILURE(Start());
    Form->SaveDialog->SetInitialDir(Dir.Path());
    Form->OpenDialog->SetInitialDir(Dir.Path());
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton2, Form->tsModes));
    TDataSet* T0 = Form->GetTables()->Live(0);
    TPatternArrays& Patterns = Form->GetPatterns();
    T0->Edit();
    AssignMode(T0, LiveModeNames(), DistinctModeSettings(1));
    T0->Post();
    Patterns.CurrentModePattern = StripedPattern(5);
    const TModeValues Exported = ReadMode(T0, LiveModeNames());

    // Into the folders, the file picked in the list, replaced when asked.
    auto Pick = [&](TCustomForm* F) {
        const TFileDialogParts D(F);
        ASSERT_TRUE(D.Found());
        ASSERT_TRUE(D.OpenFolder(Documents)) << ShownUtf8(D.Folder->GetText());
        ASSERT_TRUE(D.OpenFolder(Photos)) << ShownUtf8(D.Folder->GetText());
        const std::vector<std::string> Shown = D.Shown();
        EXPECT_EQ(std::set<std::string>(Shown.begin(), Shown.end()),
                  (std::set<std::string>{"[..]", File, "u_p? ????.mode"}));
        ASSERT_TRUE(D.ClickEntry(File, 1));
        ASSERT_TRUE(WaitInDialog([&] { return ShownUtf8(D.Name->GetText()) == File; }))
            << "[" << ShownUtf8(D.Name->GetText()) << "]";
        ASSERT_TRUE(D.ClickOk());
        EXPECT_TRUE(WaitInDialog([&] { return F->GetModalResult() == mrOk; })) << "the name was taken";
    };
    auto Replace = [](TCustomForm* F) {
        auto* Yes = dynamic_cast<TButton*>(F->FindComponent("Yes"));
        ASSERT_NE(nullptr, Yes) << F->GetCaption();
        const TPoint P =
            F->ScreenToClient(Yes->ClientToScreen(TPoint{Yes->GetWidth() / 2, Yes->GetHeight() / 2}));
        ASSERT_TRUE(PointerOnDisplay(F->GetHandle(), P.X, P.Y, 1));
        EXPECT_TRUE(WaitInDialog([&] { return F->GetModalResult() != mrNone; }));
    };
    // The dialogs are the layer's own windows on the display.
    TDialogResponder Previous = SetDialogResponder(nullptr);
    ScopeGuard Restore([&] { SetDialogResponder(std::move(Previous)); });
    DriveDialogs(
        [&] {
            ASSERT_TRUE(ClickOn(Form->btnModesExport));
            ASSERT_TRUE(Pump([&] { return fs::file_size(Inner / File) > 0; }));
        },
        {Pick, Replace});
    EXPECT_GT(fs::file_size(Inner / File), 0u) << "the export wrote the file picked";

    // Other values, then the file read back through the open dialog.
    T0->Edit();
    AssignMode(T0, LiveModeNames(), DistinctModeSettings(3));
    T0->Post();
    Patterns.CurrentModePattern = StripedPattern(6);
    DriveDialogs(
        [&] {
            ASSERT_TRUE(ClickOn(Form->btnModesImport));
            ASSERT_TRUE(Pump([&] { return ReadMode(T0, LiveModeNames()) == Exported; }));
        },
        {Pick});
    EXPECT_EQ(Exported, ReadMode(T0, LiveModeNames()));
    EXPECT_EQ(StripedPattern(5), Patterns.CurrentModePattern);
    std::set<std::string> Left;
    for (const auto& E : fs::directory_iterator(Inner))
        Left.insert(E.path().filename().string());
    EXPECT_EQ(Left, (std::set<std::string>{File, "u_p? ????.mode"}));
}
