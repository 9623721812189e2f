// The patterns page: the detector's twelve pattern slots as small grids on
// three sub-pages, one slot selected at a time (entering its grid), the
// buttons that work on it (editor, detector, ".ptrn" files, the archive) or
// on all slots, and the pattern archive with its preview. The archive page
// lists the same archive with its own preview and "Edit Pattern".
//
// Every slot button works on the selected slot and does nothing without
// one; after a sub-page or a main page is chosen no slot is selected and
// every slot button is disabled until a slot grid is entered again.
//
// The patterns page (page coordinates at the design size 800 x 514; 784 x 530
// at the smallest window):
//   left, x 12..498
//     8         the three sub-page buttons
//     42..322   the sub-pages: per slot its name and its grid in a panel of
//               154 x 109 (three columns, two rows)
//     334       Edit, Download, Upload, Export, Import (the selected slot)
//     370       Download All, Upload All
//   right, x 514..788 (the list grows with the window)
//     8         the archive's title
//     34..334   the archive list
//     342       Save As, Save, Load (between the slot and the archive)
//     381..506  the archive preview with its caption
// The archive page: the list from x 12 with the preview and "Edit Pattern"
// in a column at the right edge.
#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/MainForm.h"
#include "core/PageLayout.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "core/Sounds.h"
#include "core/Transfers.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Grids.h"
#include "storage/memtable/MemTable.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridDBTableView.h"

namespace {

constexpr TColor SelectedSlotColor = 0x0000FF;
constexpr TColor OtherSlotColor = 0x404040;
constexpr TColor ActiveSubPageColor = 0x515151;
constexpr TColor OtherSubPageColor = 0x808080;
// The sub-page buttons' tags: 11 + the sub-page's index; the handler
// colours every transparent button tagged 11..19.
constexpr Integer FirstSubPageTag = 11, LastSubPageTag = 19;
// The archive marker in the tags of Save and Load.
constexpr Integer ArchiveHasRecords = -1, ArchiveEmpty = 0;

// The page's columns and rows (see the picture above).
constexpr Integer L = 12, SlotsWidth = 486;
constexpr Integer R = 514, RightWidth = 800 - 12 - R;
constexpr Integer SubPagesTop = 42, SubPagesHeight = 280;
constexpr Integer SlotButtonsTop = 334, AllSlotsTop = 370;
constexpr Integer ButtonHeight = 28;
constexpr Integer ListTop = 34, ArchiveButtonsTop = 342, PreviewCaptionTop = 381;
constexpr Integer PreviewTop = 514 - 8 - SmallGridHeight;
// A slot: its name, and under it its panel with the grid 2 pixels inside.
constexpr Integer SlotPanelWidth = SmallGridWidth + 4, SlotPanelHeight = SmallGridHeight + 4;
constexpr Integer SlotColumnPitch = SlotPanelWidth + 12, SlotRowPitch = 146;
constexpr Integer SlotNameHeight = 17, SlotPanelTop = 22;

constexpr TPageItem Title(const char* Name, Integer Left, Integer Top, const char* Text) {
    return {.Name = Name, .Kind = TPageItemKind::Label, .Left = Left, .Top = Top, .Width = 200, .Height = 20,
            .Caption = Text, .FontColor = clSilver, .Bold = true};
}
constexpr TPageItem SubPageButton(const char* Name, Integer Left, Integer Width, const char* Text,
                                  Integer Tag, TColor Color) {
    return {.Name = Name, .Kind = TPageItemKind::TransparentButton, .Left = Left, .Top = 8, .Width = Width,
            .Height = 26, .Caption = Text, .Tag = Tag, .Events = "OnClick=btnPatternsClick", .Color = Color,
            .FontColor = clWhite};
}
constexpr TPageItem SlotName(const char* Name, const char* Sheet, Integer Col, Integer Row,
                             const char* Text) {
    return {.Name = Name, .Kind = TPageItemKind::Label, .Parent = Sheet, .Left = SlotColumnPitch * Col,
            .Top = SlotRowPitch * Row + 2, .Width = SlotPanelWidth, .Height = SlotNameHeight,
            .Caption = Text};
}
constexpr TPageItem SlotPanel(const char* Name, const char* Sheet, Integer Col, Integer Row, Integer Slot) {
    return {.Name = Name, .Kind = TPageItemKind::Panel, .Parent = Sheet, .Left = SlotColumnPitch * Col,
            .Top = SlotRowPitch * Row + SlotPanelTop, .Width = SlotPanelWidth, .Height = SlotPanelHeight,
            .Caption = "", .Tag = Slot, .Color = OtherSlotColor};
}
// Entering the grid selects its slot; a double click opens it in the editor.
constexpr TPageItem SlotGrid(const char* Name, const char* Panel, Integer Slot) {
    return {.Name = Name, .Kind = TPageItemKind::Custom, .Parent = Panel, .Left = 2, .Top = 2,
            .Width = SmallGridWidth, .Height = SmallGridHeight, .Tag = Slot,
            .Events = "OnEnter=gridPSmartfindEnter;OnDblClick=btnPEditClick", .Create = MakePatternPreview};
}
constexpr TPageItem Button(const char* Name, Integer Left, Integer Top, Integer Width, const char* Text,
                           const char* Events, TAnchors Anchors = TAnchors{akLeft, akTop}) {
    // Every button starts disabled: a slot, the connection or the archive's
    // records enable it.
    return {.Name = Name, .Kind = TPageItemKind::ImageButton, .Left = Left, .Top = Top, .Width = Width,
            .Height = ButtonHeight, .Anchors = Anchors, .Caption = Text, .Events = Events, .Enabled = false};
}

TControl* MakePatternsList(TComponent* Owner, const TPageItem&);
TControl* MakePatternsAList(TComponent* Owner, const TPageItem&);

constexpr const char* Current = "tsCurrentPatterns";
constexpr const char* Mine = "tsMyPatterns";
constexpr const char* Modes = "tsMyModePatterns";
constexpr TAnchors BottomLeft{akLeft, akBottom};

constexpr TPageItem PatternsItems[] = {
    Into<&TfrmMain::btnCurrentPatterns>(
        SubPageButton("btnCurrentPatterns", L, 132, " Current Patterns ", 11, ActiveSubPageColor)),
    Into<&TfrmMain::btnMyPatterns>(
        SubPageButton("btnMyPatterns", L + 138, 104, " My Patterns ", 12, OtherSubPageColor)),
    Into<&TfrmMain::btnMyModePatterns>(
        SubPageButton("btnMyModePatterns", L + 248, 140, " My Mode Patterns ", 13, OtherSubPageColor)),

    SlotName("lblPSmartfind", Current, 0, 0, "SmartFind"),
    SlotPanel("pnlPSmartfind", Current, 0, 0, 1),
    Into<&TfrmMain::gridPSmartfind>(SlotGrid("gridPSmartfind", "pnlPSmartfind", 1)),
    SlotName("lblPQuickMask", Current, 1, 0, "QuickMask"),
    SlotPanel("pnlPQuickMask", Current, 1, 0, 2),
    Into<&TfrmMain::gridPQuickMask>(SlotGrid("gridPQuickMask", "pnlPQuickMask", 2)),

    SlotName("lblPMyPattern1", Mine, 0, 0, "My Pattern 1"),
    SlotPanel("pnlPMyPattern1", Mine, 0, 0, 3),
    Into<&TfrmMain::gridPMyPattern1>(SlotGrid("gridPMyPattern1", "pnlPMyPattern1", 3)),
    SlotName("lblPMyPattern2", Mine, 1, 0, "My Pattern 2"),
    SlotPanel("pnlPMyPattern2", Mine, 1, 0, 4),
    Into<&TfrmMain::gridPMyPattern2>(SlotGrid("gridPMyPattern2", "pnlPMyPattern2", 4)),
    SlotName("lblPMyPattern3", Mine, 2, 0, "My Pattern 3"),
    SlotPanel("pnlPMyPattern3", Mine, 2, 0, 5),
    Into<&TfrmMain::gridPMyPattern3>(SlotGrid("gridPMyPattern3", "pnlPMyPattern3", 5)),
    SlotName("lblPMyPattern4", Mine, 0, 1, "My Pattern 4"),
    SlotPanel("pnlPMyPattern4", Mine, 0, 1, 6),
    Into<&TfrmMain::gridPMyPattern4>(SlotGrid("gridPMyPattern4", "pnlPMyPattern4", 6)),
    SlotName("lblPMyPattern5", Mine, 1, 1, "My Pattern 5"),
    SlotPanel("pnlPMyPattern5", Mine, 1, 1, 7),
    Into<&TfrmMain::gridPMyPattern5>(SlotGrid("gridPMyPattern5", "pnlPMyPattern5", 7)),
    SlotName("lblPMyPattern6", Mine, 2, 1, "My Pattern 6"),
    SlotPanel("pnlPMyPattern6", Mine, 2, 1, 8),
    Into<&TfrmMain::gridPMyPattern6>(SlotGrid("gridPMyPattern6", "pnlPMyPattern6", 8)),

    SlotName("lblPMyMode1", Modes, 0, 0, "My Mode 1"),
    SlotPanel("pnlPMyMode1", Modes, 0, 0, 9),
    Into<&TfrmMain::gridPMyMode1>(SlotGrid("gridPMyMode1", "pnlPMyMode1", 9)),
    SlotName("lblPMyMode2", Modes, 1, 0, "My Mode 2"),
    SlotPanel("pnlPMyMode2", Modes, 1, 0, 10),
    Into<&TfrmMain::gridPMyMode2>(SlotGrid("gridPMyMode2", "pnlPMyMode2", 10)),
    SlotName("lblPMyMode3", Modes, 0, 1, "My Mode 3"),
    SlotPanel("pnlPMyMode3", Modes, 0, 1, 11),
    Into<&TfrmMain::gridPMyMode3>(SlotGrid("gridPMyMode3", "pnlPMyMode3", 11)),
    SlotName("lblPMyMode4", Modes, 1, 1, "My Mode 4"),
    SlotPanel("pnlPMyMode4", Modes, 1, 1, 12),
    Into<&TfrmMain::gridPMyMode4>(SlotGrid("gridPMyMode4", "pnlPMyMode4", 12)),

    // No slot: entered by the sub-page buttons' handler, never by the user.
    {.Name = "gridS",
     .Kind = TPageItemKind::Custom,
     .Left = L,
     .Top = AllSlotsTop,
     .Width = SmallGridWidth,
     .Height = SmallGridHeight,
     .Tag = 0,
     .Events = "OnEnter=gridPSmartfindEnter",
     .Visible = false,
     .Create = MakePatternPreview,
     .Ref = PageRef<&TfrmMain::gridS>()},

    Into<&TfrmMain::btnPEdit>(Button("btnPEdit", L, SlotButtonsTop, 90, "Edit", "OnClick=btnPEditClick")),
    Into<&TfrmMain::btnPDownload>(
        Button("btnPDownload", L + 99, SlotButtonsTop, 90, "Download", "OnClick=btnPDownloadClick")),
    Into<&TfrmMain::btnPUpload>(
        Button("btnPUpload", L + 198, SlotButtonsTop, 90, "Upload", "OnClick=btnPUploadClick")),
    Into<&TfrmMain::btnPExport>(
        Button("btnPExport", L + 297, SlotButtonsTop, 90, "Export", "OnClick=btnPExportClick")),
    Into<&TfrmMain::btnPImport>(
        Button("btnPImport", L + 396, SlotButtonsTop, 90, "Import", "OnClick=btnPImportClick")),
    Into<&TfrmMain::btnPDownloadAll>(
        Button("btnPDownloadAll", L, AllSlotsTop, 120, "Download All", "OnClick=btnPDownloadAllClick")),
    Into<&TfrmMain::btnPUploadAll>(
        Button("btnPUploadAll", L + 129, AllSlotsTop, 120, "Upload All", "OnClick=btnPUploadAllClick")),

    Title("lblPatternArchive", R, 8, "Pattern Archive"),
    {.Name = "gridPatterns",
     .Kind = TPageItemKind::Custom,
     .Left = R,
     .Top = ListTop,
     .Width = RightWidth,
     .Height = ArchiveButtonsTop - 8 - ListTop,
     .Anchors = TAnchors{akLeft, akTop, akRight, akBottom},
     .Create = MakePatternsList},
    Into<&TfrmMain::btnPSaveAsNew>(Button("btnPSaveAsNew", R, ArchiveButtonsTop, 80, "Save As",
                                          "OnClick=btnPSaveAsNewClick", BottomLeft)),
    Into<&TfrmMain::btnPSave>(
        Button("btnPSave", R + 87, ArchiveButtonsTop, 80, "Save", "OnClick=btnPSaveClick", BottomLeft)),
    Into<&TfrmMain::btnPLoad>(
        Button("btnPLoad", R + 174, ArchiveButtonsTop, 80, "Load", "OnClick=btnPLoadClick", BottomLeft)),
    {.Name = "lblPpreview",
     .Kind = TPageItemKind::Label,
     .Left = R,
     .Top = PreviewCaptionTop,
     .Width = SmallGridWidth,
     .Height = 17,
     .Anchors = BottomLeft,
     .Caption = "Archive Preview"},
    {.Name = "gridPpreview",
     .Kind = TPageItemKind::Custom,
     .Left = R,
     .Top = PreviewTop,
     .Width = SmallGridWidth,
     .Height = SmallGridHeight,
     .Anchors = BottomLeft,
     .Events = "OnDblClick=btnEditPatternAClick",
     .Create = MakePatternPreview,
     .Ref = PageRef<&TfrmMain::gridPpreview>()},
};

// The archive page: the list, and at the right edge the preview with its
// caption and "Edit Pattern".
constexpr Integer ArchiveColumn = 800 - 12 - SmallGridWidth;
constexpr TAnchors TopRight{akTop, akRight};
constexpr TPageItem ArchiveItems[] = {
    Title("lblPatternArchiveA", L, 8, "Pattern Archive"),
    {.Name = "gridPatternsA",
     .Kind = TPageItemKind::Custom,
     .Left = L,
     .Top = ListTop,
     .Width = ArchiveColumn - 16 - L,
     .Height = 514 - 8 - ListTop,
     .Anchors = TAnchors{akLeft, akTop, akRight, akBottom},
     .Create = MakePatternsAList},
    {.Name = "lblPatternA",
     .Kind = TPageItemKind::Label,
     .Left = ArchiveColumn,
     .Top = ListTop,
     .Width = SmallGridWidth,
     .Height = 17,
     .Anchors = TopRight,
     .Caption = "Pattern"},
    {.Name = "gridPatternA",
     .Kind = TPageItemKind::Custom,
     .Left = ArchiveColumn,
     .Top = ListTop + 20,
     .Width = SmallGridWidth,
     .Height = SmallGridHeight,
     .Anchors = TopRight,
     .Events = "OnDblClick=btnEditPatternAClick",
     .Enabled = false,
     .Create = MakePatternPreview,
     .Ref = PageRef<&TfrmMain::gridPatternA>()},
    Into<&TfrmMain::btnEditPatternA>(Button("btnEditPatternA", ArchiveColumn,
                                            ListTop + 20 + SmallGridHeight + 12, SmallGridWidth,
                                            "Edit Pattern", "OnClick=btnEditPatternAClick", TopRight)),
};

// The archive's columns on each page.
// The patterns page's list is narrow: the date and a saved copy's whole
// name keep their width, the description takes what is left.
constexpr TSavedCopyColumn PatternsColumns[] = {{"date", "DATE", " Date", 78},
                                                {"name", "NAME", " Name", 114},
                                                {"descript", "DESCRIPT", " Description", 66}};
constexpr TSavedCopyColumn PatternsAColumns[] = {{"date", "DATE", " Date", 80},
                                                 {"name", "NAME", " Name", 150},
                                                 {"author", "AUTHOR", " Author", 120},
                                                 {"descript", "DESCRIPT", " Description", 200}};

TControl* MakeArchiveList(TComponent* Owner, TSavedCopyView* TfrmMain::*Into, const char* Grid,
                          const char* View, std::span<const TSavedCopyColumn> Columns) {
    auto* Form = static_cast<TfrmMain*>(Owner);
    // Read-only in the grid: a pattern is changed only through the slots
    // and the editor.
    Form->*Into = new TSavedCopyView(Owner, Form->GetEventLog(), {Grid, View, "NAME", Columns, false},
                                     Form->GetTables()->dsP);
    return (Form->*Into)->GetGrid();
}
TControl* MakePatternsList(TComponent* Owner, const TPageItem&) {
    return MakeArchiveList(Owner, &TfrmMain::PatternsCopies, "gridPatterns", "viewPatterns", PatternsColumns);
}
TControl* MakePatternsAList(TComponent* Owner, const TPageItem&) {
    return MakeArchiveList(Owner, &TfrmMain::PatternsACopies, "gridPatternsA", "viewPatternsA",
                           PatternsAColumns);
}

// The sub-pages of pcPatterns, in order.
constexpr const char* SubPages[][2] = {{"tsCurrentPatterns", "Current Patterns"},
                                       {"tsMyPatterns", "My Patterns"},
                                       {"tsMyModePatterns", "My Mode patterns"}};

} // namespace

void TfrmMain::BuildPatternsPage() {
    // The page measures its anchors from its size: it gets it first.
    BuildPage(this, tsPatterns, {});
    pcPatterns = new TcxPageControl(this);
    pcPatterns->SetName("pcPatterns");
    pcPatterns->SetParent(tsPatterns);
    pcPatterns->SetBounds(L, SubPagesTop, SlotsWidth, SubPagesHeight);
    pcPatterns->SetHideTabs(true);
    pcPatterns->SetColor(clBlack);
    for (const auto& [Name, Caption] : SubPages) {
        auto* Sheet = new TcxTabSheet(this);
        Sheet->SetName(Name);
        Sheet->SetCaption(Caption);
        Sheet->SetColor(clBlack);
        Sheet->SetPageControl(pcPatterns);
    }
    pcPatterns->SetActivePageIndex(0);

    BuildPage(this, tsPatterns, PatternsItems);

    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        PatternSlotGrid(Slot)->OnDrawCell = TDrawCellEvent(this, &TfrmMain::gridPSlotDrawCell);
    gridS->OnDrawCell = TDrawCellEvent(this, &TfrmMain::gridPSlotDrawCell);
    gridPpreview->OnDrawCell = TDrawCellEvent(this, &TfrmMain::gridPpreviewDrawCell);
    FTransfers->OnSlotReceived = [this](Integer Slot) { RepaintPatternSlot(Slot); };

    TcxGridDBTableView* View = PatternsCopies->GetView();
    View->OnFocusedRecordChanged =
        TcxGridFocusedRecordChangedEvent(this, &TfrmMain::viewPatternsFocusedRecordChanged);
    BindPageEvent(this, View, "OnDblClick", "btnEditPatternAClick");
    PatternsCopies->SetOnRecordCountChanged(
        [this](Integer) { viewPatternsDataControllerDataChanged(PatternsCopies); });
}

void TfrmMain::BuildArchivePage() {
    BuildPage(this, tsArchive, ArchiveItems);
    gridPatternA->OnDrawCell = TDrawCellEvent(this, &TfrmMain::gridPatternADrawCell);

    TcxGridDBTableView* View = PatternsACopies->GetView();
    View->OnFocusedRecordChanged =
        TcxGridFocusedRecordChangedEvent(this, &TfrmMain::viewPatternsAFocusedRecordChanged);
    BindPageEvent(this, View, "OnDblClick", "btnEditPatternAClick");
    PatternsACopies->SetOnRecordCountChanged(
        [this](Integer) { viewPatternsADataControllerDataChanged(PatternsACopies); });
}

void TfrmMain::PublishPatterns(TPublisher& P) {
    P.Method("btnPatternsClick", &TfrmMain::btnPatternsClick);
    P.Method("gridPSmartfindEnter", &TfrmMain::gridPSmartfindEnter);
    P.Method("viewPatternsDataControllerDataChanged", &TfrmMain::viewPatternsDataControllerDataChanged);
    P.Method("viewPatternsADataControllerDataChanged", &TfrmMain::viewPatternsADataControllerDataChanged);
    P.Method("viewPatternsFocusedRecordChanged", &TfrmMain::viewPatternsFocusedRecordChanged);
    P.Method("viewPatternsAFocusedRecordChanged", &TfrmMain::viewPatternsAFocusedRecordChanged);
    P.Method("gridPSlotDrawCell", &TfrmMain::gridPSlotDrawCell);
    P.Method("gridPpreviewDrawCell", &TfrmMain::gridPpreviewDrawCell);
    P.Method("gridPatternADrawCell", &TfrmMain::gridPatternADrawCell);
}

TStringGrid* TfrmMain::PatternSlotGrid(Integer Slot) const {
    const TStringGrid* const Grids[] = {gridPSmartfind,  gridPQuickMask,  gridPMyPattern1, gridPMyPattern2,
                                        gridPMyPattern3, gridPMyPattern4, gridPMyPattern5, gridPMyPattern6,
                                        gridPMyMode1,    gridPMyMode2,    gridPMyMode3,    gridPMyMode4};
    return IsPatternSlot(Slot) ? const_cast<TStringGrid*>(Grids[Slot - 1]) : nullptr;
}

void TfrmMain::RepaintPatternSlot(Integer Slot) {
    if (IsDestroying()) return;
    if (TStringGrid* Grid = PatternSlotGrid(Slot)) Grid->Invalidate();
    // gridS draws the QuickMask slot; slots 9..12 are the My Modes' patterns.
    if (Slot == 2 && gridS != nullptr) gridS->Invalidate();
    if (Slot > 8 && gridModesPattern != nullptr) gridModesPattern->Invalidate();
}

void TfrmMain::SelectPatternSlot(Integer Slot) {
    if (!IsPatternSlot(Slot)) Slot = 0;
    for (Integer S = 1; S <= PatternSlotCount; ++S)
        if (TStringGrid* Grid = PatternSlotGrid(S); Grid != nullptr && Grid->GetParent() != nullptr)
            Grid->GetParent()->SetColor(S == Slot ? SelectedSlotColor : OtherSlotColor);
    FPatterns.SelectedPatternSlot = Slot;
    // A slot grid that kept the focus while another slot (or none) became
    // the selected one would not be entered again: a click into it could
    // not select its slot.
    for (Integer S = 1; S <= PatternSlotCount; ++S)
        if (S != Slot && GetActiveControl() != nullptr && GetActiveControl() == PatternSlotGrid(S))
            SetActiveControl(nullptr);
    if (btnPEdit == nullptr) return; // the page is not built yet
    const bool Selected = Slot > 0;
    for (TJvImgBtn* B : {btnPEdit, btnPExport, btnPImport, btnPSaveAsNew})
        B->SetEnabled(Selected);
    for (TJvImgBtn* B : {btnPSave, btnPLoad})
        B->SetEnabled(Selected && B->GetTag() == ArchiveHasRecords);
    const bool Connected = Selected && timerConnection->GetEnabled();
    btnPDownload->SetEnabled(Connected);
    btnPUpload->SetEnabled(Connected && !cbReadOnly->GetChecked());
    // No slot: Upload All goes with the others; while a slot is selected it
    // follows the connection and the read-only switch.
    if (!Selected || !timerConnection->GetEnabled()) btnPUploadAll->SetEnabled(false);
    else btnPUploadAll->SetEnabled(!cbReadOnly->GetChecked());
}

void TfrmMain::gridPSmartfindEnter(TObject* Sender) {
    auto* Grid = dynamic_cast<TControl*>(Sender);
    if (Grid == nullptr) return;
    PlayClickSound();
    SelectPatternSlot(Grid->GetTag());
}

void TfrmMain::btnPatternsClick(TObject* Sender) {
    auto* Button = dynamic_cast<TJvTransparentButton*>(Sender);
    if (Button == nullptr) return;
    gridPSmartfindEnter(gridS);
    for (Integer I = 0; I < GetComponentCount(); ++I)
        if (auto* B = dynamic_cast<TJvTransparentButton*>(GetComponent(I));
            B != nullptr && B->GetTag() >= FirstSubPageTag && B->GetTag() <= LastSubPageTag)
            B->SetColor(OtherSubPageColor);
    pcPatterns->SetActivePageIndex(Button->GetTag() - FirstSubPageTag);
    Button->SetColor(ActiveSubPageColor);
}

void TfrmMain::viewPatternsDataControllerDataChanged(TObject*) {
    const bool Any = PatternsCopies->GetRecordCount() > 0;
    for (TJvImgBtn* B : {btnPSave, btnPLoad}) {
        B->SetTag(Any ? ArchiveHasRecords : ArchiveEmpty);
        // They come back when a slot grid is entered again.
        if (Any && FPatterns.SelectedPatternSlot > 0) B->SetEnabled(false);
    }
    // Save rewrote the current record: the previews show it as it is now.
    ShowArchivePreviews();
}

void TfrmMain::viewPatternsADataControllerDataChanged(TObject*) {
    const bool Any = PatternsACopies->GetRecordCount() > 0;
    btnEditPatternA->SetEnabled(Any);
    gridPatternA->SetEnabled(Any);
    gridPpreview->SetVisible(Any);
}

void TfrmMain::ShowArchivePreviews() {
    TDataSet* Archive = FTables->tbPm;
    const bool Any = Archive->GetActive() && !Archive->IsEmpty();
    const AnsiString Text = Any ? Archive->FieldByName("PATTERN")->GetAsString() : AnsiString();
    FPatterns.ArchivePreviewPattern = PatternFromText(Text);
    FPatterns.ArchivePattern = FPatterns.ArchivePreviewPattern;
    if (gridPpreview != nullptr) gridPpreview->Invalidate();
    if (gridPatternA != nullptr) gridPatternA->Invalidate();
}

void TfrmMain::viewPatternsFocusedRecordChanged(TcxCustomGridTableView* Sender, TcxCustomGridRecord* APrev,
                                                TcxCustomGridRecord* AFocused, bool ANew) {
    ArchiveRecordFocused(PatternsCopies, PatternsACopies, Sender, APrev, AFocused, ANew);
}

void TfrmMain::viewPatternsAFocusedRecordChanged(TcxCustomGridTableView* Sender, TcxCustomGridRecord* APrev,
                                                 TcxCustomGridRecord* AFocused, bool ANew) {
    ArchiveRecordFocused(PatternsACopies, PatternsCopies, Sender, APrev, AFocused, ANew);
}

void TfrmMain::ArchiveRecordFocused(TSavedCopyView* Moved, TSavedCopyView* Other,
                                    TcxCustomGridTableView* Sender, TcxCustomGridRecord* APrev,
                                    TcxCustomGridRecord* AFocused, bool ANew) {
    // The previews may already be gone while the window closes.
    if (IsDestroying() || Moved == nullptr) return;
    Moved->FocusedRecordChanged(Sender, APrev, AFocused, ANew);
    Moved->Guarded("preview", [this, Other] {
        ShowArchivePreviews();
        // A list moving the archive by its key does not tell the other list
        // showing it: the other one is brought to the archive's record here.
        if (Other == nullptr || Other->GetView() == nullptr || FFollowingArchive) return;
        FFollowingArchive = true;
        ScopeGuard Done([this] { FFollowingArchive = false; });
        Other->GetView()->GetDataController()->CheckFocusedRow();
    });
}

void TfrmMain::gridPSlotDrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
    auto* Grid = dynamic_cast<TStringGrid*>(Sender);
    if (Grid == nullptr) return;
    // gridS, standing for no slot, draws the QuickMask slot.
    const Integer Slot = Grid == gridS ? 2 : Grid->GetTag();
    if (!IsPatternSlot(Slot)) return;
    DrawSmallGridCell(Grid->GetCanvas(), Rect, FPatterns.Slot(Slot), ACol, ARow);
}

void TfrmMain::gridPpreviewDrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
    DrawSmallGridCell(gridPpreview->GetCanvas(), Rect, FPatterns.ArchivePreviewPattern, ACol, ARow);
}

void TfrmMain::gridPatternADrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
    DrawSmallGridCell(gridPatternA->GetCanvas(), Rect, FPatterns.ArchivePattern, ACol, ARow);
}
