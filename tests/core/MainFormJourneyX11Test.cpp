// The program's journey on a real display (run under xvfb-run), every step
// taken with the display's own pointer and keyboard through XTest on the
// real windows: the simulated detector is plugged in and claimed; the
// backup page downloads everything; the pattern editor, opened from the
// patterns page, rejects a range dragged across its grid and accepts it
// into the slot, which is uploaded; the backup page saves a backup, named
// in its list; both windows are sized by their corners; the program
// closes. Readers of their own then read the tables and "Keldro.ini", and a
// second start in the same directory finds the window sizes and the backup
// again, and the edited pattern loaded from it.
#include "CoreTestSupport.h"
#include "OutsideTool.h"
#include "PatternEditorSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorCommand.h"
#include "core/DetectorFrame.h"
#include "core/DetectorLink.h"
#include "core/DeviceRecords.h"
#include "core/LiveValues.h"
#include "core/MainForm.h"
#include "core/PatternEditor.h"
#include "core/PatternSlots.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/TransferBatches.h"
#include "core/hid/HidTestSupport.h"
#include "detector-emulator/DetectorEmulator.h"
#include "platform/db/Field.h"
#include "platform/os/VirtualHid.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEdit.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridEditingController.h"
#include "ui/grid/cxGridSite.h"
#include "ui/grid/cxGridTableController.h"
#include "ui/grid/cxGridTableDataCellViewInfo.h"
#include "ui/grid/cxGridTableRows.h"
#include "ui/grid/cxGridTableViewInfo.h"
// Xlib last: its macros would clash with the framework's names.
#include "MainFormX11Support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The detector's state before the journey: every mode and slot different.
// The slots are set last: where the detector keeps a My Mode's pattern in
// its slot, the slot's pattern is the one both downloads bring.
void SeedDetector(TDetectorModel& Model) {
    SeedDistinctModes(Model);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Model.SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
    Model.SetPreferencesByte(13, 9); // contrast
}

class MainFormJourneyX11Test : public TMainFormX11Test {
protected:
    void TearDown() override {
        Current = nullptr;
        TMainFormX11Test::TearDown();
    }
    TPatternArrays& Patterns() { return Form->GetPatterns(); }

    // A point of Control in Window's client coordinates.
    static TPoint At(TWinControl* Window, TControl* Control, int X, int Y) {
        return Window->ScreenToClient(Control->ClientToScreen(TPoint{X, Y}));
    }
    // A click of the display's pointer in the middle of Control.
    static bool ClickOn(TCustomForm* Window, TControl* Control) {
        const TPoint P = At(Window, Control, Control->GetWidth() / 2, Control->GetHeight() / 2);
        return PointerOnDisplay(Window->GetHandle(), P.X, P.Y, 1);
    }
    bool ClickOn(TControl* Control) const { return ClickOn(Form, Control); }
    bool ShowPage(TJvTransparentButton* Button, TcxTabSheet* Page) {
        return ClickOn(Button) && Pump([&] { return Form->pcMain->GetActivePage() == Page; });
    }
    // Drags Window's bottom right corner by (DX, DY). The press starts the
    // window's own sizing loop, which reads the rest of the drag itself, so
    // the whole drag is on the display before the loop runs.
    static bool DragCorner(TCustomForm* Window, int DX, int DY) {
        const HWND W = Window->GetHandle();
        const int X = Window->GetClientWidth() - 2, Y = Window->GetClientHeight() - 2;
        const int Width = Window->GetClientWidth() + DX, Height = Window->GetClientHeight() + DY;
        return PressOnDisplay(W, X, Y) && PointerOnDisplay(W, X + DX / 2, Y + DY / 2) &&
               PointerOnDisplay(W, X + DX, Y + DY) && ReleaseOnDisplay(W, X + DX, Y + DY) &&
               Pump([&] { return Window->GetClientWidth() == Width && Window->GetClientHeight() == Height; });
    }
    // Drags a range across the editor's grid from one cell to another.
    static bool DragRange(TfrmPattern* E, TGridRect Range) {
        auto Middle = [E](int Col, int Row) {
            const TRect R = E->gridPattern->CellRect(Col, Row);
            return At(E, E->gridPattern, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
        };
        const HWND W = E->GetHandle();
        const TPoint From = Middle(Range.Left, Range.Top), To = Middle(Range.Right, Range.Bottom);
        if (!PressOnDisplay(W, From.X, From.Y)) return false;
        for (int K = 0; K < 20; ++K) { // the press arrives
            PumpTestMessages();
            GetWinBackend()->Pump(10);
        }
        return PointerOnDisplay(W, (From.X + To.X) / 2, (From.Y + To.Y) / 2) &&
               PointerOnDisplay(W, To.X, To.Y) && ReleaseOnDisplay(W, To.X, To.Y) &&
               Pump([&] { return E->gridPattern->GetSelection() == Range; });
    }

    // Types Keys over the text of the first record's cell of Column: a click
    // focuses the cell, Escape closes what the click opened, Enter opens
    // the editor with its text selected, Enter writes the new text.
    bool TypeName(TcxGridDBTableView* View, int Column, const std::vector<KeySym>& Keys) {
        if (!Pump([&] { return View->GetViewInfo()->GetRowsViewInfo()->GetCount() > 0; })) return false;
        auto* Row = static_cast<TcxGridDataRowViewInfo*>(View->GetViewInfo()->GetRowsViewInfo()->GetItem(0));
        const TRect Cell = Row->GetCellViewInfo(Column)->Bounds();
        const TPoint P = At(Form, View->GetSite(), Cell.Left + 4, (Cell.Top + Cell.Bottom) / 2);
        TcxGridTableController* C = View->GetController();
        if (!PointerOnDisplay(Form->GetHandle(), P.X, P.Y, 1) ||
            !Pump([&] { return C->GetFocusedItem() == View->GetColumn(Column); }) ||
            !TypeKeys(View->GetSite()->GetHandle(), {XK_Escape, XK_Return}) ||
            !Pump([&] { return C->IsEditing(); }))
            return false;
        TcxCustomEdit* Edit = C->GetEditingController()->GetEdit();
        std::vector<KeySym> Typed = Keys;
        Typed.push_back(XK_Return);
        return Edit != nullptr && Pump([&] { return IsOnDisplay(Edit->GetHandle()); }) &&
               TypeKeys(Edit->GetHandle(), Typed) && Pump([&] { return !C->IsEditing(); });
    }
    // Starts the program's window in the directory and waits for it.
    void Start() {
        Application->CreateForm(Form);
        Form->Show();
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(Form->GetHandle()); }));
    }
    // Closes the program with its exit button, as the user does.
    void Close() {
        ASSERT_TRUE(ClickOn(Form->btnExit));
        ASSERT_TRUE(Pump([&] { return Application->GetTerminated(); }));
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(Dir.OS()) / "Keldro.log"));
        Form->Free();
        Form = nullptr;
        // A new application and window system for the next start.
        DoneApplication();
        ResetWindowSystem();
        InitApplication();
    }

    // The batches' waits run until every report the detector sent has
    // reached the window, so that no item is skipped on a slow machine.
    static void BatchPump() {
        if (Application != nullptr) Application->ProcessMessages();
        if (Current == nullptr) return;
        TfrmMain* F = Current->Form;
        TDetectorEmulator& D = Current->Detector;
        PumpUntil([&] {
            return static_cast<std::size_t>(F->GetLink()->GetReadCounter()) == D.GetSentReports().size();
        });
    }

    TCoreTempDir Dir;
    TProgramDirectoryScope Scope{Dir.Path()};
    TDetectorEmulator Detector;
    static inline MainFormJourneyX11Test* Current = nullptr;
};

// The readers' script run on the program's directory; its exit status, with
// everything it printed in Output.
int ReadWhatTheProgramLeft(const std::string& Directory, std::string& Output) {
    return RunCommand("/usr/bin/python3 '" KELDRO_JOURNEY_READERS "' '" + Directory + "'", Output);
}

TEST_F(MainFormJourneyX11Test, DownloadEditUploadSaveCloseAndStartAgain) {
    {
        std::FILE* Ini = std::fopen((Dir.OS() + "/Keldro.ini").c_str(), "wb");
        ASSERT_NE(nullptr, Ini);
        std::fputs("[frmMain]\r\nsound=0\r\n", Ini);
        std::fclose(Ini);
    }
    SeedDetector(Detector.GetModel());
    const TGridRect Range{3, 4, 5, 6};
    TPatternGrid Edited = StripedPattern(1);
    for (int C = Range.Left; C <= Range.Right; ++C)
        for (int R = Range.Top; R <= Range.Bottom; ++R)
            Edited.Set(C, R, 1);
    ASSERT_NE(StripedPattern(1), Edited);

    // The first run: the detector plugged in once the window shows.
    ASSERT_NO_FATAL_FAILURE(Start());
    Current = this;
    SetDelayPump(&BatchPump);
    Detector.Plug();
    ASSERT_TRUE(Pump([&] { return Form->btnBDownload->GetEnabled(); }));
    ASSERT_TRUE(Form->cbReadOnly->GetChecked());
    ASSERT_TRUE(ClickOn(Form->cbReadOnly));
    ASSERT_TRUE(Pump([&] { return !Form->cbReadOnly->GetChecked(); }));

    // Everything downloaded from the backup page.
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    ASSERT_TRUE(ClickOn(Form->btnBDownload));
    ASSERT_TRUE(
        Pump([&] { return Patterns().Slot(12) == StripedPattern(12) && !Form->GetBatches()->IsRunning(); }));
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(StripedPattern(Slot), Patterns().Slot(Slot)) << Slot;
    for (int K = 0; K < LiveModeCount; ++K)
        EXPECT_EQ(DistinctModeSettings(K), ReadMode(Form->GetTables()->Live(K), LiveModeNames())) << K;
    EXPECT_EQ(StripedPattern(40), Patterns().CurrentModePattern);
    EXPECT_EQ(9, Form->GetTables()->Live(0)->FieldByName("_contrast")->GetAsInteger());

    // SmartFind edited: a range rejected, accepted into the slot; the
    // editor sized by its corner on the way.
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton3, Form->tsPatterns));
    ASSERT_TRUE(ClickOn(Form->gridPSmartfind));
    ASSERT_TRUE(Pump([&] { return Patterns().SelectedPatternSlot == 1; }));
    bool Ran = false;
    TPoint EditorSize;
    WhenPatternEditorRuns(Form, [&](TfrmPattern* E) {
        Ran = true;
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(E->GetHandle()); }));
        EXPECT_EQ(StripedPattern(1), E->EditorPattern);
        ASSERT_TRUE(DragRange(E, Range));
        ASSERT_TRUE(ClickOn(E, E->btnReject));
        ASSERT_TRUE(Pump([&] { return E->EditorPattern == Edited; }));
        ASSERT_TRUE(DragCorner(E, 41, 27));
        EditorSize = {E->GetClientWidth(), E->GetClientHeight()};
        ASSERT_TRUE(ClickOn(E, E->btnAcceptAndClose));
        ASSERT_TRUE(Pump([&] { return E->GetModalResult() != mrNone; }));
    });
    ASSERT_TRUE(ClickOn(Form->btnPEdit));
    ASSERT_TRUE(Pump([&] { return Ran && ModalPatternEditor() == nullptr; }));
    ASSERT_EQ(Edited, Patterns().Slot(1));

    // The slot uploaded: the detector holds the edit.
    ASSERT_EQ(1, Patterns().SelectedPatternSlot);
    ASSERT_TRUE(ClickOn(Form->btnPUpload));
    const Byte SmartFind = PatternSlotSelector(1);
    EXPECT_TRUE(Pump([&] { return Detector.GetModel().GetSlotPattern(SmartFind) == PackedBytes(Edited); }));

    // A backup saved, named in the list and saved again.
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    ASSERT_TRUE(ClickOn(Form->btnBSaveAsNew));
    TkbmMemTable* Backups = Form->GetTables()->tbBm;
    ASSERT_TRUE(Pump([&] { return Backups->GetRecordCount() == 1 && Backups->GetState() == dsBrowse; }));
    EXPECT_EQ("My Backup #001", Backups->FieldByName("NAME")->GetAsString());
    ASSERT_TRUE(TypeName(Form->viewBackup, 1, {XK_B, XK_e, XK_a, XK_c, XK_h}));
    ASSERT_TRUE(ClickOn(Form->btnBSave));
    ASSERT_TRUE(Pump([&] { return Backups->GetState() == dsBrowse; }));
    EXPECT_EQ("Beach", Backups->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(PatternToText(Edited), Backups->FieldByName("PATTERNSF")->GetAsString());

    // The main window sized by its corner, then closed.
    ASSERT_TRUE(DragCorner(Form, 60, 40));
    const TPoint MainSize{Form->GetClientWidth(), Form->GetClientHeight()};
    Current = nullptr;
    ASSERT_NO_FATAL_FAILURE(Close());

    // What the close left, as other readers see it.
    std::string Out;
    ASSERT_EQ(0, ReadWhatTheProgramLeft(Dir.OS(), Out)) << Out;
    const std::string Expected = "backup records 1\nname Beach\ncontrast 9\nvolume gains 10 11 12 13 14\n"
                                 "patternsf " +
                                 PatternToText(Edited) + "\npatternmy1 " + PatternToText(StripedPattern(3)) +
                                 "\npatterncm " + PatternToText(StripedPattern(40)) +
                                 "\npattern archive records 0\n" + "frmMain " + std::to_string(MainSize.X) +
                                 " " + std::to_string(MainSize.Y) + " 0\n" + "frmPattern " +
                                 std::to_string(EditorSize.X) + " " + std::to_string(EditorSize.Y) + "\n";
    EXPECT_EQ(Expected, Out);

    // The second run in the same directory.
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(MainSize.X, Form->GetClientWidth());
    EXPECT_EQ(MainSize.Y, Form->GetClientHeight());
    EXPECT_FALSE(Form->cbReadOnly->GetChecked());
    Backups = Form->GetTables()->tbBm;
    ASSERT_EQ(1, Backups->GetRecordCount());
    EXPECT_EQ("Beach", Backups->FieldByName("NAME")->GetAsString());
    ASSERT_EQ(TPatternGrid(), Patterns().Slot(1));

    // The backup loaded: the pattern and every mode are back.
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton5, Form->tsBackup));
    ASSERT_TRUE(ClickOn(Form->btnBLoad));
    ASSERT_TRUE(Pump([&] { return Patterns().Slot(1) == Edited; }));
    EXPECT_EQ(StripedPattern(3), Patterns().Slot(3));
    EXPECT_EQ(StripedPattern(40), Patterns().CurrentModePattern);
    for (int K = 0; K < LiveModeCount; ++K)
        EXPECT_EQ(DistinctModeSettings(K), ReadMode(Form->GetTables()->Live(K), LiveModeNames())) << K;

    // The editor opens at its stored size on the loaded pattern.
    ASSERT_TRUE(ShowPage(Form->JvTransparentButton3, Form->tsPatterns));
    ASSERT_TRUE(ClickOn(Form->gridPSmartfind));
    ASSERT_TRUE(Pump([&] { return Patterns().SelectedPatternSlot == 1; }));
    Ran = false;
    WhenPatternEditorRuns(Form, [&](TfrmPattern* E) {
        Ran = true;
        ASSERT_TRUE(Pump([&] { return IsOnDisplay(E->GetHandle()); }));
        EXPECT_EQ(EditorSize.X, E->GetClientWidth());
        EXPECT_EQ(EditorSize.Y, E->GetClientHeight());
        EXPECT_EQ(Edited, E->EditorPattern);
        ASSERT_TRUE(ClickOn(E, E->btnExit));
        ASSERT_TRUE(Pump([&] { return E->GetModalResult() != mrNone; }));
    });
    ASSERT_TRUE(ClickOn(Form->btnPEdit));
    ASSERT_TRUE(Pump([&] { return Ran && ModalPatternEditor() == nullptr; }));
    EXPECT_EQ(Edited, Patterns().Slot(1));
}

} // namespace

// The program in a folder its user cannot write: the start says, in a box
// answered with the pointer, that the files are kept in the user's data
// folder; the window works there, and the close writes the tables, the
// settings and the log there, as outside readers see them.
TEST_F(MainFormJourneyX11Test, AProgramFolderItCannotWriteTellsOnceWhereItsFilesAreKept) {
    if (!TFileRightsDropped::Works()) GTEST_SKIP() << "needs root, to drop the rights over files";
    ASSERT_NO_FATAL_FAILURE(StartIn(Dir.OS()));
    ASSERT_NO_FATAL_FAILURE(Close());
    TCoreTempDir Home;
    for (const auto& E : std::filesystem::directory_iterator(Dir.OS()))
        ::chmod(E.path().c_str(), 0444);
    ::chmod(Dir.OS().c_str(), 0555);
    ::chmod(Home.OS().c_str(), 0755);
    const char* OldXdg = std::getenv("XDG_DATA_HOME");
    const std::string Saved = OldXdg != nullptr ? OldXdg : "";
    ::setenv("XDG_DATA_HOME", Home.OS().c_str(), 1);

    // The box comes while the window is made: a timer of the application
    // reads it and clicks its OK.
    std::string Told;
    auto* Answer = new TTimer(nullptr);
    Answer->SetInterval(20);
    Answer->SetOnTimer(TNotifyEvent([&](TObject*) {
        TCustomForm* D = Screen->GetActiveForm();
        if (D == nullptr || D->GetCaption() != "Warning" || !D->GetFormState().Contains(fsModal) ||
            !IsOnDisplay(D->GetHandle()))
            return;
        auto* Message = dynamic_cast<TLabel*>(D->FindComponent("Message"));
        auto* Ok = dynamic_cast<TControl*>(D->FindComponent("OK"));
        if (Message != nullptr && Ok != nullptr && Told.empty()) {
            Told = Message->GetCaption();
            ClickOn(D, Ok);
        }
    }));
    Answer->SetEnabled(true);
    {
        TFileRightsDropped Drop;
        ASSERT_NO_FATAL_FAILURE(Start());
        Answer->SetEnabled(false);
        EXPECT_NE(std::string::npos,
                  Told.find("cannot be written, so Keldro keeps its tables, settings and log in " +
                            Home.OS() + "/keldro"))
            << Told;
        ASSERT_TRUE(ClickOn(Form->btnExit));
        ASSERT_TRUE(Pump([&] { return Application->GetTerminated(); }));
    }
    Answer->Free();
    if (OldXdg != nullptr)
        ::setenv("XDG_DATA_HOME", Saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    std::string Out;
    const int Code = RunSystemPython(
        "import sys, os, dbfread\n"
        "d = sys.argv[1]\n"
        "for t in ('prefer', 'uniset', 'modes', 'patterns', 'backup'):\n"
        "    dbfread.DBF(os.path.join(d, t + '.dbf'), load=True)\n"
        "log = open(os.path.join(d, 'Keldro.log'), encoding='cp1252').read()\n"
        "print(log.count(' Application Keldro started'), log.count(' Application Keldro closed'))\n",
        {Home.OS() + "/keldro"}, Out);
    if (Code != 0 && Out.find("No module named 'dbfread'") != std::string::npos)
        OUTSIDE_TOOL_MISSING() << Out;
    EXPECT_EQ("1 1\n", Out);
}
