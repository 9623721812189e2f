// The patterns and archive pages end to end: the slot grids select a slot
// (its panel marked, the slot buttons following the connection, the
// read-only switch and the archive), the buttons work on the selected slot
// against the simulated detector, the files and the archive, and the two
// archive lists with their previews follow the archive's records.
#include "core/MainForm.h"

#include "CoreTestSupport.h"
#include "MainFormPagesSupport.h"
#include "MainFormSession.h"
#include "MainWindowTestSupport.h"
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/DetectorCommand.h"
#include "core/EventLog.h"
#include "core/LiveValues.h"
#include "core/PatternGrid.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/os/Sound.h"
#include "platform/rtl/Conversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/TypInfo.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridSite.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr TColor Red = 0x0000FF, Unmarked = 0x404040;

class MainFormPatternsTest : public TMainFormSessionTest {
protected:
    TfrmMain* F() { return S->Form; }
    bool Done() { return S->Answered(); }
    void Settled() {
        for (int I = 0; I < 5; ++I)
            Application->ProcessMessages();
        F()->Update();
    }
    // The window's own connection handler offered the claimed detector (the
    // session claims it without the handler); disconnected: the window
    // takes the detector as connected while its connection clock runs.
    void SetConnected(bool On) {
        if (On)
            F()->USBEnumerate(F()->GetLink()->GetClaimedDevice(), 0);
        else
            F()->timerConnection->SetEnabled(false);
    }
    void ShowPatternsPage() {
        F()->Show();
        F()->TabButtonClick(F()->JvTransparentButton3);
        Settled();
    }
    // Enters Slot's grid as the user does: its sub-page shown, the grid focused.
    void Enter(Integer Slot) {
        const Integer SubPage = Slot <= 2 ? 0 : Slot <= 8 ? 1 : 2;
        TJvTransparentButton* Buttons[] = {F()->btnCurrentPatterns, F()->btnMyPatterns,
                                           F()->btnMyModePatterns};
        if (F()->pcPatterns->GetActivePageIndex() != SubPage) Buttons[SubPage]->Click();
        TStringGrid* Grid = F()->PatternSlotGrid(Slot);
        ASSERT_TRUE(Grid->CanFocus()) << Slot;
        Grid->SetFocus();
        Settled();
        ASSERT_EQ(Slot, Patterns().SelectedPatternSlot);
    }
    TColor PanelColor(Integer Slot) { return F()->PatternSlotGrid(Slot)->GetParent()->GetColor(); }
    // The displayed colour of cell (Col, Row), 0-based, of a small grid, as 0xRRGGBB.
    std::uint32_t CellShown(TControl* Grid, Integer Col, Integer Row) { return ShownGridCell(F(), Grid, Col, Row); }
    // The ten buttons of the page that follow the selected slot, in this order.
    std::vector<TJvImgBtn*> SlotButtons() {
        return {F()->btnPEdit, F()->btnPExport,   F()->btnPImport, F()->btnPSaveAsNew, F()->btnPSave,
                F()->btnPLoad, F()->btnPDownload, F()->btnPUpload, F()->btnPUploadAll};
    }
    std::string EnabledOf(const std::vector<TJvImgBtn*>& Buttons) {
        std::string Shown;
        for (TJvImgBtn* B : Buttons)
            Shown += B->GetEnabled() ? '1' : '0';
        return Shown;
    }
    TkbmMemTable* Archive() { return F()->GetTables()->tbPm; }
    void AddArchiveRecord(const TPatternGrid& Pattern) {
        const Integer Idx = Archive()->GetRecordCount() + 1;
        Archive()->Append();
        Archive()->FieldByName("IDX")->SetAsInteger(Idx);
        Archive()->FieldByName("NAME")->SetAsString("kept " + IntToStr(Idx));
        Archive()->FieldByName("PATTERN")->SetAsString(PatternToText(Pattern));
        Archive()->Post();
    }
    const void* Handler(const char* Name) { return MethodAddress(F(), Name); }
    const void* Bound(TObject* Target, const char* Event) { return GetMethodProp(Target, Event).Code; }

    TScriptedDialogs Dialogs;
    std::vector<TDialogRequest>& Asked = Dialogs.Asked;
    AnsiString& Answer = Dialogs.Answer;
    TCoreTempDir Dir;
};

const char* const SlotGridNames[] = {"gridPSmartfind",  "gridPQuickMask",  "gridPMyPattern1",
                                     "gridPMyPattern2", "gridPMyPattern3", "gridPMyPattern4",
                                     "gridPMyPattern5", "gridPMyPattern6", "gridPMyMode1",
                                     "gridPMyMode2",    "gridPMyMode3",    "gridPMyMode4"};

} // namespace

TEST_F(MainFormPatternsTest, EveryComponentOfBothPages) {
    const TExpectedComponent Table[] = {
        {.Name = "pcPatterns", .Class = "TcxPageControl", .Parent = "tsPatterns", .Page = "tsPatterns"},
        {.Name = "btnCurrentPatterns",
         .Class = "TJvTransparentButton",
         .Parent = "tsPatterns",
         .Tag = 11,
         .Caption = " Current Patterns ",
         .Color = 0x515151},
        {.Name = "btnMyPatterns",
         .Class = "TJvTransparentButton",
         .Parent = "tsPatterns",
         .Tag = 12,
         .Caption = " My Patterns ",
         .Color = 0x808080},
        {.Name = "btnMyModePatterns",
         .Class = "TJvTransparentButton",
         .Parent = "tsPatterns",
         .Tag = 13,
         .Caption = " My Mode Patterns ",
         .Color = 0x808080},
        {.Name = "tsCurrentPatterns",
         .Class = "TcxTabSheet",
         .Parent = "pcPatterns",
         .Caption = "Current Patterns"},
        {.Name = "tsMyPatterns", .Class = "TcxTabSheet", .Parent = "pcPatterns", .Caption = "My Patterns"},
        {.Name = "tsMyModePatterns",
         .Class = "TcxTabSheet",
         .Parent = "pcPatterns",
         .Caption = "My Mode patterns"},
        {.Name = "gridS", .Class = "TStringGrid", .Tag = 0, .Page = "tsPatterns"},
        {.Name = "btnPEdit", .Class = "TJvImgBtn", .Caption = "Edit", .Page = "tsPatterns"},
        {.Name = "btnPDownload", .Class = "TJvImgBtn", .Caption = "Download", .Page = "tsPatterns"},
        {.Name = "btnPUpload", .Class = "TJvImgBtn", .Caption = "Upload", .Page = "tsPatterns"},
        {.Name = "btnPDownloadAll", .Class = "TJvImgBtn", .Caption = "Download All", .Page = "tsPatterns"},
        {.Name = "btnPUploadAll", .Class = "TJvImgBtn", .Caption = "Upload All", .Page = "tsPatterns"},
        {.Name = "btnPExport", .Class = "TJvImgBtn", .Caption = "Export", .Page = "tsPatterns"},
        {.Name = "btnPImport", .Class = "TJvImgBtn", .Caption = "Import", .Page = "tsPatterns"},
        {.Name = "btnPSaveAsNew", .Class = "TJvImgBtn", .Caption = "Save As", .Page = "tsPatterns"},
        {.Name = "btnPSave", .Class = "TJvImgBtn", .Caption = "Save", .Page = "tsPatterns"},
        {.Name = "btnPLoad", .Class = "TJvImgBtn", .Caption = "Load", .Page = "tsPatterns"},
        {.Name = "gridPatterns", .Class = "TcxGrid", .Page = "tsPatterns"},
        {.Name = "lblPpreview", .Caption = "Archive Preview", .Page = "tsPatterns"},
        {.Name = "gridPpreview", .Class = "TStringGrid", .Page = "tsPatterns"},
        {.Name = "gridPatternsA", .Class = "TcxGrid", .Page = "tsArchive"},
        {.Name = "gridPatternA", .Class = "TStringGrid", .Page = "tsArchive"},
        {.Name = "btnEditPatternA", .Class = "TJvImgBtn", .Caption = "Edit Pattern", .Page = "tsArchive"},
    };
    ExpectComponents(F(), Table);

    // The slots: the grid tagged with its slot in a 154 x 109 panel of the
    // same tag, on its sub-page, named after the slot.
    const char* const SlotSheets[] = {"tsCurrentPatterns", "tsCurrentPatterns", "tsMyPatterns",
                                      "tsMyPatterns",      "tsMyPatterns",      "tsMyPatterns",
                                      "tsMyPatterns",      "tsMyPatterns",      "tsMyModePatterns",
                                      "tsMyModePatterns",  "tsMyModePatterns",  "tsMyModePatterns"};
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot) {
        SCOPED_TRACE(Slot);
        TStringGrid* Grid = F()->PatternSlotGrid(Slot);
        ASSERT_NE(nullptr, Grid);
        EXPECT_EQ(SlotGridNames[Slot - 1], Grid->GetName());
        EXPECT_EQ(Grid, F()->FindComponent(PatternSlotInfo(Slot)->GridName));
        EXPECT_EQ(Slot, Grid->GetTag());
        EXPECT_EQ(50, Grid->GetColCount());
        EXPECT_EQ(35, Grid->GetRowCount());
        EXPECT_EQ(Rect(147, 102, 150, 105), Grid->CellRect(49, 34));
        auto* Panel = dynamic_cast<TPanel*>(Grid->GetParent());
        ASSERT_NE(nullptr, Panel);
        EXPECT_EQ(Slot, Panel->GetTag());
        EXPECT_EQ(154, Panel->GetWidth());
        EXPECT_EQ(109, Panel->GetHeight());
        EXPECT_EQ(Unmarked, Panel->GetColor());
        EXPECT_EQ(SlotSheets[Slot - 1], Panel->GetParent()->GetName());
        EXPECT_EQ(Handler("gridPSmartfindEnter"), Bound(Grid, "OnEnter"));
        EXPECT_EQ(Handler("btnPEditClick"), Bound(Grid, "OnDblClick"));
    }
    EXPECT_FALSE(F()->gridS->GetVisible());
    EXPECT_EQ(Handler("gridPSmartfindEnter"), Bound(F()->gridS, "OnEnter"));

    // The handlers by name.
    const std::pair<TObject*, const char*> Clicks[] = {
        {F()->btnCurrentPatterns, "btnPatternsClick"},
        {F()->btnMyPatterns, "btnPatternsClick"},
        {F()->btnMyModePatterns, "btnPatternsClick"},
        {F()->btnPEdit, "btnPEditClick"},
        {F()->btnPDownload, "btnPDownloadClick"},
        {F()->btnPUpload, "btnPUploadClick"},
        {F()->btnPDownloadAll, "btnPDownloadAllClick"},
        {F()->btnPUploadAll, "btnPUploadAllClick"},
        {F()->btnPExport, "btnPExportClick"},
        {F()->btnPImport, "btnPImportClick"},
        {F()->btnPSaveAsNew, "btnPSaveAsNewClick"},
        {F()->btnPSave, "btnPSaveClick"},
        {F()->btnPLoad, "btnPLoadClick"},
        {F()->btnEditPatternA, "btnEditPatternAClick"},
    };
    for (const auto& [Target, Name] : Clicks) {
        ASSERT_NE(nullptr, Handler(Name)) << Name;
        EXPECT_EQ(Handler(Name), Bound(Target, "OnClick")) << Name;
    }
    for (TObject* Target :
         {static_cast<TObject*>(F()->gridPpreview), static_cast<TObject*>(F()->gridPatternA),
          static_cast<TObject*>(F()->PatternsCopies->GetView()),
          static_cast<TObject*>(F()->PatternsACopies->GetView())})
        EXPECT_EQ(Handler("btnEditPatternAClick"), Bound(Target, "OnDblClick"));

    // The two lists over the archive: read-only, deleting without asking,
    // no inserting, keyed by IDX.
    struct TList {
        TSavedCopyView* Copies;
        const char* View;
        std::vector<std::pair<AnsiString, AnsiString>> Columns;
    };
    const TList Lists[] = {
        {F()->PatternsCopies,
         "viewPatterns",
         {{" Date", "DATE"}, {" Name", "NAME"}, {" Description", "DESCRIPT"}}},
        {F()->PatternsACopies,
         "viewPatternsA",
         {{" Date", "DATE"}, {" Name", "NAME"}, {" Author", "AUTHOR"}, {" Description", "DESCRIPT"}}},
    };
    for (const TList& List : Lists) {
        SCOPED_TRACE(List.View);
        TcxGridDBTableView* View = List.Copies->GetView();
        EXPECT_EQ(List.View, View->GetName());
        EXPECT_EQ(F()->GetTables()->dsP, View->GetDataController()->GetDataSource());
        EXPECT_EQ("IDX", View->GetDataController()->GetKeyFieldNames());
        EXPECT_FALSE(View->GetOptionsData()->GetEditing());
        EXPECT_FALSE(View->GetOptionsData()->GetInserting());
        EXPECT_TRUE(View->GetOptionsData()->GetDeleting());
        EXPECT_FALSE(View->GetOptionsData()->GetDeletingConfirmation());
        std::vector<std::pair<AnsiString, AnsiString>> Columns;
        for (Integer I = 0; I < View->GetColumnCount(); ++I)
            Columns.emplace_back(View->GetColumn(I)->GetCaption(),
                                 View->GetColumn(I)->GetDataBinding()->GetFieldName());
        EXPECT_EQ(List.Columns, Columns);
    }
}

// Entering a slot grid marks its panel and sets the slot buttons: with a
// slot, by the connection, the read-only switch and the archive marker.
TEST_F(MainFormPatternsTest, EnteringASlotSetsItsButtons) {
    struct TCase {
        bool Connected, ReadOnly, ArchiveHasRecords;
        // Edit, Export, Import, Save As, Save, Load, Download, Upload, Upload All.
        const char* Enabled;
    };
    const TCase Cases[] = {
        {false, false, false, "111100000"}, {false, true, true, "111111000"},
        {true, false, false, "111100111"},  {true, true, false, "111100100"},
        {true, false, true, "111111111"},   {true, true, true, "111111100"},
    };
    ShowPatternsPage();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string("connected ") + (C.Connected ? "1" : "0") + " read-only " +
                     (C.ReadOnly ? "1" : "0") + " records " + (C.ArchiveHasRecords ? "1" : "0"));
        Archive()->EmptyTable();
        if (C.ArchiveHasRecords) AddArchiveRecord(StripedPattern(1));
        SetConnected(C.Connected);
        F()->cbReadOnly->SetChecked(C.ReadOnly);
        F()->btnCurrentPatterns->Click(); // no slot
        EXPECT_EQ("000000000", EnabledOf(SlotButtons()));
        const Integer Marker = C.ArchiveHasRecords ? -1 : 0;
        EXPECT_EQ(Marker, F()->btnPSave->GetTag());
        EXPECT_EQ(Marker, F()->btnPLoad->GetTag());
        Enter(1);
        EXPECT_EQ(C.Enabled, EnabledOf(SlotButtons()));
    }
}

TEST_F(MainFormPatternsTest, TheQuickMaskGridMarksItsPanelAndDownloadsItsSlot) {
    Model().SetSlotPattern(PatternSlotSelector(2), PackedBytes(StripedPattern(7)));
    SetConnected(true);
    ShowPatternsPage();
    TSoundNames Sounds;
    auto Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    F()->SetSoundOn(true);
    Enter(2);
    WaitForSoundIdle();
    F()->SetSoundOn(false);
    SetSoundSink(CreateSilentSoundSink());
    EXPECT_EQ(std::vector<AnsiString>{"click"}, Sounds.Names(*Sink)) << "entering the grid clicks";
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(Slot == 2 ? Red : Unmarked, PanelColor(Slot)) << Slot;

    ASSERT_TRUE(F()->btnPDownload->GetEnabled());
    F()->btnPDownload->Click();
    ASSERT_TRUE(Done());
    const TDetectorRequest Request = S->Detector.GetRequests().back();
    EXPECT_EQ(0x29, Request.Selector);
    EXPECT_EQ(0x7E, Request.Check);
    EXPECT_EQ((TDetectorBytes{0x29, 0x00}), Request.Payload);
    EXPECT_EQ(StripedPattern(7), Patterns().Slot(2));
    Settled();
    // The grid shows what arrived.
    const TPatternGrid& P = Patterns().Slot(2);
    for (const auto& [C, R] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}, std::pair{50, 35}})
        EXPECT_EQ(P.Get(C, R) == 1 ? 0x646464u : 0xC0DCC0u, CellShown(F()->gridPQuickMask, C - 1, R - 1))
            << C << "," << R;

    // Entering another slot moves the mark.
    Enter(1);
    EXPECT_EQ(Red, PanelColor(1));
    EXPECT_EQ(Unmarked, PanelColor(2));
}

TEST_F(MainFormPatternsTest, SubPageButtonsShowTheirSlotsAndSelectNone) {
    SetConnected(true);
    ShowPatternsPage();
    TJvTransparentButton* Buttons[] = {F()->btnCurrentPatterns, F()->btnMyPatterns, F()->btnMyModePatterns};
    const Integer FirstSlotOf[] = {1, 3, 9};
    for (Integer Page = 0; Page < 3; ++Page) {
        SCOPED_TRACE(Page);
        Enter(FirstSlotOf[(Page + 1) % 3]);
        Buttons[Page]->Click();
        EXPECT_EQ(Page, F()->pcPatterns->GetActivePageIndex());
        for (Integer B = 0; B < 3; ++B)
            EXPECT_EQ(B == Page ? 0x515151 : 0x808080, Buttons[B]->GetColor()) << B;
        EXPECT_EQ(0, Patterns().SelectedPatternSlot);
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            EXPECT_EQ(Unmarked, PanelColor(Slot)) << Slot;
        EXPECT_EQ("000000000", EnabledOf(SlotButtons()));
    }
}

// After a main page is chosen no slot is selected: every slot button is
// disabled, and the slot operations called anyway do nothing.
TEST_F(MainFormPatternsTest, APageSwitchLeavesNoSlotAndNoSlotButton) {
    SetConnected(true);
    F()->cbReadOnly->SetChecked(false);
    AddArchiveRecord(StripedPattern(3));
    ShowPatternsPage();
    Enter(4);
    ASSERT_EQ("111111111", EnabledOf(SlotButtons()));
    for (TJvTransparentButton* Page : {F()->JvTransparentButton4, F()->JvTransparentButton3}) {
        F()->TabButtonClick(Page);
        EXPECT_EQ(0, Patterns().SelectedPatternSlot);
        EXPECT_EQ("000000000", EnabledOf(SlotButtons()));
        EXPECT_EQ(Unmarked, PanelColor(4));
    }
    const std::size_t Requests = S->Detector.GetRequests().size();
    Answer = Dir / "x.ptrn";
    for (TJvImgBtn* B : SlotButtons())
        if (B != F()->btnPEdit && B != F()->btnPUploadAll) B->Click();
    ASSERT_TRUE(Done());
    EXPECT_EQ(Requests, S->Detector.GetRequests().size());
    EXPECT_TRUE(Asked.empty());
    EXPECT_EQ(1, Archive()->GetRecordCount());
    EXPECT_EQ(TPatternGrid(), Patterns().Slot(4));
}

// Download All fills every slot through the page's button, a late reply in
// its own slot, the next slot asked for once it came; afterwards the last
// slot stepped through, My Mode 4, is the selected and marked one.
TEST_F(MainFormPatternsTest, DownloadAllFillsTheSlotsAndEndsOnTheLastSlot) {
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Model().SetSlotPattern(PatternSlotSelector(Slot), PackedBytes(StripedPattern(Slot)));
    SetConnected(true);
    F()->cbReadOnly->SetChecked(false);
    ShowPatternsPage();
    Enter(2);
    // Slot 5's reply comes 450 ms after its request, past the batch's wait.
    S->Detector.HoldNextReplyTo(PatternSlotSelector(5));
    UInt64 HeldSince = 0;
    S->OnWaitStep = [&] {
        if (S->Detector.GetHeldReportCount() == 0) return;
        if (HeldSince == 0) HeldSince = S->Clock.Now();
        if (S->Clock.Now() - HeldSince >= 450) {
            S->Detector.ReleaseHeldReplies();
            S->Settle();
        }
    };
    ASSERT_TRUE(F()->btnPDownloadAll->GetEnabled());
    F()->btnPDownloadAll->Click();
    S->OnWaitStep = nullptr;
    EXPECT_NE(0u, HeldSince);
    // Slot 6 is asked for once slot 5's late reply came.
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(StripedPattern(Slot), Patterns().Slot(Slot)) << Slot;
    EXPECT_EQ(PatternSlotCount, Patterns().SelectedPatternSlot);
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(Slot == PatternSlotCount ? Red : Unmarked, PanelColor(Slot)) << Slot;
    EXPECT_EQ("111100111", EnabledOf(SlotButtons()));
    // The late slot's grid shows its pattern.
    F()->btnMyPatterns->Click();
    Settled();
    const TPatternGrid& P = Patterns().Slot(5);
    for (const auto& [C, R] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 3}, std::pair{50, 35}})
        EXPECT_EQ(P.Get(C, R) == 1 ? 0x646464u : 0xC0DCC0u, CellShown(F()->gridPMyPattern3, C - 1, R - 1))
            << C << "," << R;
}

TEST_F(MainFormPatternsTest, UploadAllSendsEverySlot) {
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        Patterns().Slot(Slot) = StripedPattern(Slot + 30);
    SetConnected(true);
    F()->cbReadOnly->SetChecked(false);
    ShowPatternsPage();
    Enter(1);
    const auto Logged = [this](const char* Text) {
        Integer N = 0;
        for (const AnsiString& L : F()->GetEventLog()->GetLines())
            N += L.find(Text) != AnsiString::npos;
        return N;
    };
    const Integer UploadsLogged = Logged(" COMMAND> Upload Pattern");
    ASSERT_TRUE(F()->btnPUploadAll->GetEnabled());
    F()->btnPUploadAll->Click();
    ASSERT_TRUE(Done());
    EXPECT_EQ(UploadsLogged + PatternSlotCount, Logged(" COMMAND> Upload Pattern"));
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        EXPECT_EQ(PackedBytes(StripedPattern(Slot + 30)), Model().GetSlotPattern(PatternSlotSelector(Slot)))
            << Slot;
    EXPECT_EQ(Unmarked, PanelColor(1)) << "the mark went with the batch";
    EXPECT_EQ(Red, PanelColor(12));
    EXPECT_EQ(PatternSlotCount, Patterns().SelectedPatternSlot);

    // One slot through Upload: an all-accept SmartFind.
    Patterns().Slot(1) = TPatternGrid();
    Enter(1);
    F()->btnPUpload->Click();
    ASSERT_TRUE(Done());
    EXPECT_EQ(PackedBytes(TPatternGrid()), Model().GetSlotPattern(PatternSlotSelector(1)));
}

// Every batch steps through the slots and ends on My Mode 4: whichever slot
// was marked before, slot 12 is then the selected one, its panel the marked
// one, and Upload and Download ask for slot 12 (selector 0x27).
TEST_F(MainFormPatternsTest, AfterABatchTheSlotButtonsWorkOnTheMarkedLastSlot) {
    SetConnected(true);
    F()->cbReadOnly->SetChecked(false);
    ShowPatternsPage();
    const struct {
        const char* Name;
        Integer Marked;
    } Cases[] = {{"btnPDownloadAll", 2}, {"btnPUploadAll", 5}, {"btnBDownload", 1}, {"btnBUpload", 9}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Enter(C.Marked);
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            Patterns().Slot(Slot) = StripedPattern(Slot);
        auto* Batch = dynamic_cast<TJvImgBtn*>(F()->FindComponent(C.Name));
        ASSERT_NE(nullptr, Batch);
        Batch->Click();
        ASSERT_TRUE(Done());
        Settled();
        EXPECT_EQ(PatternSlotCount, Patterns().SelectedPatternSlot);
        for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
            EXPECT_EQ(Slot == PatternSlotCount ? Red : Unmarked, PanelColor(Slot)) << Slot;
        EXPECT_EQ("111100111", EnabledOf(SlotButtons()));

        Patterns().Slot(PatternSlotCount) = StripedPattern(77);
        F()->btnPUpload->Click();
        ASSERT_TRUE(Done());
        const TDetectorRequest Upload = S->Detector.GetRequests().back();
        EXPECT_EQ(0x27, Upload.Selector);
        ASSERT_GE(Upload.Payload.size(), 2u);
        EXPECT_EQ(0x01, Upload.Payload[1]);
        EXPECT_EQ(PackedBytes(StripedPattern(77)), Model().GetSlotPattern(0x27));

        F()->btnPDownload->Click();
        ASSERT_TRUE(Done());
        const TDetectorRequest Download = S->Detector.GetRequests().back();
        EXPECT_EQ((TDetectorBytes{0x27, 0x00}), Download.Payload);
        EXPECT_EQ(0x71, Download.Check);
    }
}

// ".ptrn" through the page's buttons: the dialogs ask, the file holds the
// selected slot, and importing it fills another slot and shows it.
TEST_F(MainFormPatternsTest, PatternFilesGoThroughTheButtons) {
    ShowPatternsPage();
    Enter(1);
    Answer = Dir / "smartfind.ptrn";
    F()->btnPExport->Click();
    ASSERT_EQ(1u, Asked.size());
    EXPECT_EQ(dkSaveFile, Asked[0].Kind);
    EXPECT_EQ("ptrn", Asked[0].DefaultExt);
    EXPECT_EQ("E-Trac Pattern Files (*.ptrn)|*.ptrn", Asked[0].Filter);
    const std::vector<Byte> Accepting = ReadFileBytes(Dir / "smartfind.ptrn");
    ASSERT_EQ(274u, Accepting.size());
    EXPECT_EQ((std::vector<Byte>{0xC7, 0, 0, 0}), std::vector<Byte>(Accepting.end() - 4, Accepting.end()));

    Patterns().Slot(3) = StripedPattern(11);
    Enter(3);
    Answer = Dir / "mine.ptrn";
    F()->btnPExport->Click();
    Enter(8);
    F()->btnPImport->Click();
    ASSERT_EQ(3u, Asked.size());
    EXPECT_EQ(dkOpenFile, Asked[2].Kind);
    EXPECT_EQ(StripedPattern(11), Patterns().Slot(8));
    Settled();
    const TPatternGrid& P = Patterns().Slot(8);
    for (const auto& [C, R] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 3}, std::pair{50, 35}})
        EXPECT_EQ(P.Get(C, R) == 1 ? 0x646464u : 0xC0DCC0u, CellShown(F()->gridPMyPattern6, C - 1, R - 1))
            << C << "," << R;

    // Cancelled: nothing changes.
    Answer = "";
    F()->btnPImport->Click();
    EXPECT_EQ(StripedPattern(11), Patterns().Slot(8));
}

// Save As, Save and Load between the selected slot and the archive; the
// data change marks the buttons and takes Save and Load away until a slot
// grid is entered again.
TEST_F(MainFormPatternsTest, TheArchiveKeepsTheSelectedSlot) {
    ShowPatternsPage();
    for (int K = 0; K < 3; ++K)
        AddArchiveRecord(StripedPattern(20 + K));
    Patterns().Slot(2) = StripedPattern(9);
    Enter(2);
    ASSERT_TRUE(F()->btnPSave->GetEnabled());
    F()->btnPSaveAsNew->Click();
    ASSERT_EQ(4, Archive()->GetRecordCount());
    EXPECT_EQ("My Pattern #000003", Archive()->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(4, Archive()->FieldByName("IDX")->GetAsInteger());
    EXPECT_EQ(CurrentUserName(), Archive()->FieldByName("AUTHOR")->GetAsString());
    EXPECT_EQ(PatternToText(StripedPattern(9)), Archive()->FieldByName("PATTERN")->GetAsString());
    EXPECT_EQ(Date(), Archive()->FieldByName("DATE")->GetAsDateTime());
    EXPECT_FALSE(F()->btnPSave->GetEnabled());
    EXPECT_FALSE(F()->btnPLoad->GetEnabled());
    EXPECT_EQ(-1, F()->btnPSave->GetTag());
    EXPECT_EQ(-1, F()->btnPLoad->GetTag());
    // The previews show the record just written.
    EXPECT_EQ(StripedPattern(9), Patterns().ArchivePreviewPattern);

    // Save rewrites the current record with another slot's pattern.
    Archive()->First();
    Patterns().Slot(3) = StripedPattern(12);
    Enter(3);
    ASSERT_TRUE(F()->btnPSave->GetEnabled());
    F()->btnPSave->Click();
    EXPECT_EQ(PatternToText(StripedPattern(12)), Archive()->FieldByName("PATTERN")->GetAsString());
    EXPECT_EQ("kept 1", Archive()->FieldByName("NAME")->GetAsString());
    EXPECT_EQ(4, Archive()->GetRecordCount());
    EXPECT_EQ(StripedPattern(12), Patterns().ArchivePattern);

    // Load brings the record into the selected slot and its grid.
    Enter(10);
    ASSERT_TRUE(F()->btnPLoad->GetEnabled());
    F()->btnPLoad->Click();
    EXPECT_EQ(StripedPattern(12), Patterns().Slot(10));
    Settled();
    EXPECT_EQ(StripedPattern(12).Get(1, 1) == 1 ? 0x646464u : 0xC0DCC0u, CellShown(F()->gridPMyMode2, 0, 0));

    // An emptied archive: the marker goes to 0, the buttons stay as they are.
    Archive()->EmptyTable();
    EXPECT_EQ(0, F()->btnPSave->GetTag());
    EXPECT_EQ(0, F()->btnPLoad->GetTag());
    Enter(9);
    EXPECT_FALSE(F()->btnPSave->GetEnabled());
    EXPECT_FALSE(F()->btnPLoad->GetEnabled());
}

// The archive page's data change: "Edit Pattern" and its preview follow the
// archive's records, and so does the patterns page's preview.
TEST_F(MainFormPatternsTest, TheArchiveListsFollowTheRecords) {
    EXPECT_EQ(0, Archive()->GetRecordCount());
    EXPECT_FALSE(F()->btnEditPatternA->GetEnabled());
    EXPECT_FALSE(F()->gridPatternA->GetEnabled());
    EXPECT_FALSE(F()->gridPpreview->GetVisible());
    AddArchiveRecord(StripedPattern(4));
    EXPECT_TRUE(F()->btnEditPatternA->GetEnabled());
    EXPECT_TRUE(F()->gridPatternA->GetEnabled());
    EXPECT_TRUE(F()->gridPpreview->GetVisible());
    // Deleted through the list's navigator path: the last record goes.
    F()->PatternsACopies->GetView()->GetDataController()->DeleteFocused();
    EXPECT_EQ(0, Archive()->GetRecordCount());
    EXPECT_FALSE(F()->btnEditPatternA->GetEnabled());
    EXPECT_FALSE(F()->gridPatternA->GetEnabled());
    EXPECT_FALSE(F()->gridPpreview->GetVisible());
}

// Moving in either list moves the other (one data set) and loads the
// focused record's pattern into both previews.
TEST_F(MainFormPatternsTest, TheFocusedRecordFillsBothPreviews) {
    for (int K = 0; K < 3; ++K)
        AddArchiveRecord(StripedPattern(40 + K));
    F()->Show();
    F()->TabButtonClick(F()->JvTransparentButton4);
    Settled();
    for (int K : {1, 0, 2}) {
        SCOPED_TRACE(K);
        TcxGridDBTableView* Moved = (K % 2 == 0 ? F()->PatternsACopies : F()->PatternsCopies)->GetView();
        TcxGridDBTableView* Other = (K % 2 == 0 ? F()->PatternsCopies : F()->PatternsACopies)->GetView();
        Moved->GetDataController()->ChangeFocusedRecordIndex(K);
        Settled();
        EXPECT_EQ(K + 1, Archive()->FieldByName("IDX")->GetAsInteger());
        EXPECT_EQ(K, Other->GetDataController()->GetFocusedRecordIndex());
        EXPECT_EQ(StripedPattern(40 + K), Patterns().ArchivePattern);
        EXPECT_EQ(StripedPattern(40 + K), Patterns().ArchivePreviewPattern);
        const TPatternGrid& P = Patterns().ArchivePattern;
        for (const auto& [C, R] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 3}})
            EXPECT_EQ(P.Get(C, R) == 1 ? 0x646464u : 0xC0DCC0u, CellShown(F()->gridPatternA, C - 1, R - 1))
                << C << "," << R;
    }
    // The highlight remembers the record too.
    EXPECT_EQ(2, F()->PatternsACopies->GetFocusedRowIndex());
}

// Every sub-page and both pages laid out at the smallest window and the
// default size: inside their parents, nothing overlapping.
TEST_F(MainFormPatternsTest, LaidOutAtTheSmallestWindowWithoutOverlaps) {
    AddArchiveRecord(StripedPattern(1)); // the preview shows
    F()->Show();
    for (const auto& [W, H] : {std::pair{784, 616}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        F()->SetClientWidth(W);
        F()->SetClientHeight(H);
        for (Integer Page = 0; Page < F()->pcPatterns->GetPageCount(); ++Page) {
            F()->pcMain->SetActivePage(F()->tsPatterns);
            F()->pcPatterns->SetActivePageIndex(Page);
            ExpectControlsInsideAndApart(F()->pcPatterns->GetPage(Page));
            for (Integer I = 0; I < F()->pcPatterns->GetPage(Page)->GetControlCount(); ++I)
                if (auto* Panel = dynamic_cast<TPanel*>(F()->pcPatterns->GetPage(Page)->GetControl(I)))
                    ExpectControlsInsideAndApart(Panel);
        }
        for (const std::string& Fault : LayoutFaults(F()))
            ADD_FAILURE() << Fault;
        // The narrow archive list shows a saved copy's whole name.
        TBitmap Measure;
        Measure.GetCanvas()->GetFont()->Assign(F()->PatternsCopies->GetGrid()->GetFont());
        TcxGridDBTableView* View = F()->PatternsCopies->GetView();
        EXPECT_LE(Measure.GetCanvas()->TextWidth("My Pattern #000000") + 6, View->GetColumn(1)->GetWidth());
        Integer Columns = 0;
        for (Integer I = 0; I < View->GetColumnCount(); ++I)
            Columns += View->GetColumn(I)->GetWidth();
        EXPECT_LE(Columns, F()->PatternsCopies->GetGrid()->GetClientWidth()) << "no sideways scrolling";
    }
}

// Entering a slot grid and the slot buttons begin with "click" when the
// sound switch is on and stay silent when it is off.
TEST_F(MainFormPatternsTest, TheSlotButtonsClickWhenTheSoundIsOn) {
    SetConnected(true);
    F()->cbReadOnly->SetChecked(false);
    AddArchiveRecord(StripedPattern(2));
    ShowPatternsPage();
    TSoundNames Sounds;
    for (bool On : {true, false}) {
        SCOPED_TRACE(On);
        for (TJvImgBtn* B : {F()->btnPDownload, F()->btnPUpload, F()->btnPExport, F()->btnPImport,
                             F()->btnPSaveAsNew, F()->btnPSave, F()->btnPLoad}) {
            SCOPED_TRACE(B->GetName());
            F()->btnMyPatterns->Click();
            Enter(3); // Save and Load are offered again
            auto Sink = std::make_shared<TRecordingSoundSink>();
            SetSoundSink(Sink);
            F()->SetSoundOn(On);
            ASSERT_TRUE(B->GetEnabled());
            B->Click(); // the file dialogs are cancelled
            ASSERT_TRUE(Done());
            WaitForSoundIdle();
            F()->SetSoundOn(false);
            EXPECT_EQ(Sounds.Names(*Sink), On ? std::vector<AnsiString>{"click"} : std::vector<AnsiString>{});
        }
    }
    SetSoundSink(CreateSilentSoundSink());
    EXPECT_EQ(4u, Asked.size());
}

// A sub-page button deselects the slot as entering gridS does: one "click"
// with the sound switch on, none with it off.
TEST_F(MainFormPatternsTest, SubPageButtonsClickOnceWhenTheSoundIsOn) {
    ShowPatternsPage();
    TSoundNames Sounds;
    for (bool On : {true, false}) {
        SCOPED_TRACE(On);
        Enter(4);
        auto Sink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sink);
        F()->SetSoundOn(On);
        F()->btnCurrentPatterns->Click();
        WaitForSoundIdle();
        F()->SetSoundOn(false);
        EXPECT_EQ(Sounds.Names(*Sink), On ? std::vector<AnsiString>{"click"} : std::vector<AnsiString>{});
        EXPECT_EQ(0, Patterns().SelectedPatternSlot);
    }
    SetSoundSink(CreateSilentSoundSink());
}

// The batches click for each slot's transfer only and end with "done".
TEST_F(MainFormPatternsTest, BatchesEndWithDoneWhenTheSoundIsOn) {
    SetConnected(true);
    F()->cbReadOnly->SetChecked(false);
    ShowPatternsPage();
    Enter(1);
    TSoundNames Sounds;
    for (TJvImgBtn* B : {F()->btnPDownloadAll, F()->btnPUploadAll}) {
        SCOPED_TRACE(B->GetName());
        auto Sink = std::make_shared<TRecordingSoundSink>();
        SetSoundSink(Sink);
        F()->SetSoundOn(true);
        B->Click();
        ASSERT_TRUE(Done());
        WaitForSoundIdle();
        F()->SetSoundOn(false);
        const std::vector<AnsiString> Heard = Sounds.Names(*Sink);
        ASSERT_FALSE(Heard.empty());
        EXPECT_EQ("done", Heard.back());
        EXPECT_EQ(1, std::count(Heard.begin(), Heard.end(), AnsiString("done")));
        EXPECT_EQ(Heard.size() - 1,
                  static_cast<std::size_t>(std::count(Heard.begin(), Heard.end(), AnsiString("click"))));
    }
    SetSoundSink(CreateSilentSoundSink());
}

// Save keeps the record's name, author and place and dates it today.
TEST_F(MainFormPatternsTest, SaveDatesTheRecordAndKeepsItsNameAuthorAndPlace) {
    ShowPatternsPage();
    AddArchiveRecord(StripedPattern(1));
    AddArchiveRecord(StripedPattern(2));
    Archive()->First();
    EditAndPost(Archive(), [&] {
        Archive()->FieldByName("DATE")->SetAsDateTime(Date() - 30);
        Archive()->FieldByName("AUTHOR")->SetAsString("someone else");
    });
    Patterns().Slot(6) = StripedPattern(6);
    Enter(6);
    ASSERT_TRUE(F()->btnPSave->GetEnabled());
    F()->btnPSave->Click();
    ASSERT_EQ(2, Archive()->GetRecordCount());
    EXPECT_EQ(1, Archive()->FieldByName("IDX")->GetAsInteger());
    EXPECT_EQ("kept 1", Archive()->FieldByName("NAME")->GetAsString());
    EXPECT_EQ("someone else", Archive()->FieldByName("AUTHOR")->GetAsString());
    EXPECT_EQ(Date(), Archive()->FieldByName("DATE")->GetAsDateTime());
    EXPECT_EQ(PatternToText(StripedPattern(6)), Archive()->FieldByName("PATTERN")->GetAsString());
    // The other record is untouched.
    Archive()->Next();
    EXPECT_EQ(PatternToText(StripedPattern(2)), Archive()->FieldByName("PATTERN")->GetAsString());

    // A cancelled export writes nothing.
    Answer = "";
    F()->btnPExport->Click();
    EXPECT_EQ(1u, Asked.size());
}

// A program started over an archive that holds records offers Save and Load
// as soon as a slot is entered, and both previews show the current record.
class MainFormPatternsRestartTest : public TMainWindowTest {
protected:
    TCoreTempDir Dir;
};

TEST_F(MainFormPatternsRestartTest, AStoredArchiveIsOfferedAtStart) {
    {
        TProgramDirectoryScope Scope(Dir.Path());
        TfrmMain* F = Start();
        F->GetPatterns().Slot(3) = StripedPattern(13);
        F->GetPatterns().Slot(4) = StripedPattern(14);
        F->GetPatterns().SelectedPatternSlot = 3;
        F->btnPSaveAsNewClick(nullptr);
        F->GetPatterns().SelectedPatternSlot = 4;
        F->btnPSaveAsNewClick(nullptr);
        ASSERT_EQ(2, F->GetTables()->tbPm->GetRecordCount());
        F->Close();
        F->Free();
    }
    TProgramDirectoryScope Scope(Dir.Path());
    TfrmMain* F = Start();
    TkbmMemTable* Archive = F->GetTables()->tbPm;
    ASSERT_EQ(2, Archive->GetRecordCount());
    // Nothing is selected at start.
    EXPECT_EQ(0, F->GetPatterns().SelectedPatternSlot);
    for (TJvImgBtn* B : {F->btnPEdit, F->btnPExport, F->btnPImport, F->btnPSaveAsNew, F->btnPSave, F->btnPLoad})
        EXPECT_FALSE(B->GetEnabled()) << B->GetName();
    EXPECT_EQ(-1, F->btnPSave->GetTag());
    EXPECT_EQ(-1, F->btnPLoad->GetTag());
    EXPECT_TRUE(F->btnEditPatternA->GetEnabled());
    EXPECT_TRUE(F->gridPatternA->GetEnabled());
    EXPECT_TRUE(F->gridPpreview->GetVisible());
    const TPatternGrid Current = PatternFromText(Archive->FieldByName("PATTERN")->GetAsString());
    EXPECT_NE(TPatternGrid(), Current);
    EXPECT_EQ(Current, F->GetPatterns().ArchivePreviewPattern);
    EXPECT_EQ(Current, F->GetPatterns().ArchivePattern);

    F->Show();
    F->TabButtonClick(F->JvTransparentButton3);
    F->gridPSmartfind->SetFocus();
    for (int I = 0; I < 5; ++I)
        Application->ProcessMessages();
    ASSERT_EQ(1, F->GetPatterns().SelectedPatternSlot);
    EXPECT_TRUE(F->btnPSave->GetEnabled());
    EXPECT_TRUE(F->btnPLoad->GetEnabled());
    F->btnPLoad->Click();
    EXPECT_EQ(Current, F->GetPatterns().Slot(1));
    F->Free();
}

// Deleting a record through a list numbers the rest 1..n again, so that the
// next Save As keeps the numbers unique, and the previews show the record
// the archive moved to.
TEST_F(MainFormPatternsTest, DeletingFromAListKeepsTheNumbersAndThePreviews) {
    for (int K = 0; K < 3; ++K)
        AddArchiveRecord(StripedPattern(50 + K));
    ShowPatternsPage();
    TcxGridDBTableView* View = F()->PatternsCopies->GetView();
    View->GetDataController()->ChangeFocusedRecordIndex(1);
    Settled();
    ASSERT_EQ(2, Archive()->FieldByName("IDX")->GetAsInteger());
    View->GetDataController()->DeleteFocused();
    Settled();
    ASSERT_EQ(2, Archive()->GetRecordCount());
    const TPatternGrid Current = PatternFromText(Archive()->FieldByName("PATTERN")->GetAsString());
    EXPECT_NE(PatternToText(StripedPattern(51)), Archive()->FieldByName("PATTERN")->GetAsString());
    EXPECT_EQ(Current, Patterns().ArchivePreviewPattern);
    EXPECT_EQ(Current, Patterns().ArchivePattern);
    for (const auto& [C, R] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 3}, std::pair{50, 35}})
        EXPECT_EQ(Current.Get(C, R) == 1 ? 0x646464u : 0xC0DCC0u, CellShown(F()->gridPpreview, C - 1, R - 1))
            << C << "," << R;

    Enter(1);
    F()->btnPSaveAsNew->Click();
    EXPECT_EQ("My Pattern #000002", Archive()->FieldByName("NAME")->GetAsString());
    std::vector<Integer> Numbers;
    for (Archive()->First(); !Archive()->GetEof(); Archive()->Next())
        Numbers.push_back(Archive()->FieldByName("IDX")->GetAsInteger());
    std::sort(Numbers.begin(), Numbers.end());
    EXPECT_EQ((std::vector<Integer>{1, 2, 3}), Numbers);
}

// While one slot's download waits for its reply, Download on another slot
// only clicks: nothing is sent and the reply still lands in its own slot.
TEST_F(MainFormPatternsTest, ADownloadWhileAnotherRunsOnlyClicks) {
    Model().SetSlotPattern(PatternSlotSelector(3), PackedBytes(StripedPattern(23)));
    Model().SetSlotPattern(PatternSlotSelector(4), PackedBytes(StripedPattern(24)));
    SetConnected(true);
    ShowPatternsPage();
    Enter(3);
    S->Detector.HoldNextReplyTo(PatternSlotSelector(3));
    F()->btnPDownload->Click();
    ASSERT_TRUE(S->Settle());
    const std::size_t Requests = S->Detector.GetRequests().size();
    ASSERT_EQ("DownloadPattern", F()->GetLink()->GetRunningCommand());

    Enter(4);
    TSoundNames Sounds;
    auto Sink = std::make_shared<TRecordingSoundSink>();
    SetSoundSink(Sink);
    F()->SetSoundOn(true);
    F()->btnPDownload->Click();
    WaitForSoundIdle();
    F()->SetSoundOn(false);
    SetSoundSink(CreateSilentSoundSink());
    EXPECT_EQ(std::vector<AnsiString>{"click"}, Sounds.Names(*Sink));
    EXPECT_EQ(Requests, S->Detector.GetRequests().size());

    S->Detector.ReleaseHeldReplies();
    ASSERT_TRUE(Done());
    EXPECT_EQ(StripedPattern(23), Patterns().Slot(3));
    EXPECT_EQ(TPatternGrid(), Patterns().Slot(4));
}

// The archive lists on both pages keep the navigator and the horizontal
// scroll bar in one row: at every window width the bar is either wide
// enough for its two arrows and a thumb or not shown, never a sliver.
TEST_F(MainFormPatternsTest, TheArchiveListsShowNoSliverOfAScrollBar) {
    ShowPatternsPage();
    for (Integer Width : {784, 800, 900}) {
        SCOPED_TRACE(Width);
        F()->SetClientWidth(Width);
        for (TcxTabSheet* Page : {F()->tsPatterns, F()->tsArchive}) {
            F()->pcMain->SetActivePage(Page);
            Settled();
            for (const char* Name : {"viewPatterns", "viewPatternsA"}) {
                auto* View = dynamic_cast<TcxGridDBTableView*>(F()->FindComponent(Name));
                ASSERT_NE(nullptr, View) << Name;
                if (!View->GetSite()->GetShowing()) continue;
                const TRect R = static_cast<TcxControl*>(View->GetSite())->GetHScrollBarBounds();
                EXPECT_TRUE(R.Width() <= 0 || R.Width() >= 3 * R.Height())
                    << Name << ": a bar " << R.Width() << " wide, " << R.Height() << " high";
            }
        }
    }
}
