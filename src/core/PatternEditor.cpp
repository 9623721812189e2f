/*
 * Builds and runs the editor window for one discrimination pattern, a grid of 50 columns by 35
 * rows where 0 accepts a cell and 1 rejects it. BuildComponents lays the window out from constant
 * tables through BuildPage, then binds the record editors and the list to the main window's
 * archive; FormCreate reads the stored size and list layout, and FormClose posts pending edits and
 * writes them back. EditorPattern is the state the handlers share, and PatternChanged repaints
 * both grids and the area text from it. A download may fill it, so the editing handlers ask
 * TransferActionsWait first. btnAcceptAndCloseClick hands the result back according to CallerTag,
 * while Exit closes without doing so.
 */
#include "core/PatternEditor.h"

#include "controls/JvImageButton.h"
#include "controls/JvTransparentButton.h"
#include "core/BorderlessWindow.h"
#include "core/EventLog.h"
#include "core/FileTransfers.h"
#include "core/LiveValues.h"
#include "core/MainForm.h"
#include "core/NamedCopies.h"
#include "core/PageLayout.h"
#include "core/PatternSlots.h"
#include "core/PendingEdits.h"
#include "core/ProgramDirectory.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "core/Sounds.h"
#include "core/Transfers.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/StoredBounds.h"
#include "platform/win/Windows.h"
#include "storage/memtable/MemTable.h"
#include "support/JvAppIniStorage.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxDBEditDataBinding.h"
#include "ui/editors/cxGroupBox.h"
#include "ui/editors/cxLabel.h"
#include "ui/editors/cxMemo.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridComponentMeta.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxNavigatorControlButtons.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// FormCreate reads the client size from this section and FormClose writes it back under the same
// keys, so both must go on using the same section and file name.
constexpr const char* SettingsSection = "frmPattern";
constexpr const char* SettingsFileName = "Keldro.ini";

// The window's design size, which is also its least.
constexpr Integer DesignWidth = 863, DesignHeight = 732;
// The inside of a cell, without its line. The line adds one pixel, which is why the sizes below
// multiply by CellSize + 1.
constexpr Integer CellSize = 12;
// The grid with its lines: 51 columns by 36 rows of 13 pixels.
constexpr Integer GridWidth = (PatternColumns + 1) * (CellSize + 1);
// The added row and column hold the headings. With 50 by 35 cells this gives 51 * 13 = 663 pixels
// across and 36 * 13 = 468 down.
constexpr Integer GridHeight = (PatternRows + 1) * (CellSize + 1);
constexpr TColor HeaderColor = clSilver;
constexpr TColor OutlineColor = 0x0000FF;

// Rows of the window (see PatternEditor.h).
constexpr Integer PagesTop = 32, PagesHeight = 540;
// Each row starts from the end of the one above: the bar at 32 + 540 + 4 = 576, the list at 576 +
// 22 + 2 = 600, and the list's height is what is left, 732 - 4 - 600 = 128. A taller page area
// therefore takes its height from the list.
constexpr Integer ArchiveBarTop = PagesTop + PagesHeight + 4, ArchiveBarHeight = 22;
constexpr Integer ArchiveListTop = ArchiveBarTop + ArchiveBarHeight + 2;
constexpr Integer ArchiveListHeight = DesignHeight - 4 - ArchiveListTop;
constexpr Integer PagesWidth = DesignWidth - 8;

// SlotOfText finds the slot by comparing the shown text with PatternSlotText, not by its place in
// this list. A text changed here alone would no longer match and would give slot 0.
constexpr const char* SlotItems = "SmartFind\nQuickMask\nMy Pattern 1\nMy Pattern 2\nMy Pattern 3\nMy Pattern 4\n"
                                  "My Pattern 5\nMy Pattern 6\nMy Mode 1\nMy Mode 2\nMy Mode 3\nMy Mode 4";
// The twelve slots show whole in the open list.
constexpr Integer SlotRows = 15;

// The editors the tables make as Custom items; they finish their
// construction in a second step, as the builder's own do.
template <class T> TControl* MakeEdit(TComponent* Owner, const TPageItem&) {
    auto* E = new T(Owner);
    E->AfterConstruction();
    return E;
}

// The description keeps its lines as written: long ones scroll sideways
// rather than wrap.
TControl* MakeDescriptionMemo(TComponent* Owner, const TPageItem& Item) {
    // The cast holds because MakeEdit was asked for exactly this class and returns it as a plain
    // TControl.
    auto* Memo = static_cast<TcxDBMemo*>(MakeEdit<TcxDBMemo>(Owner, Item));
    TcxMemoProperties* P = Memo->GetMemoProperties();
    P->SetScrollBars(ssBoth);
    P->SetWordWrap(false);
    return Memo;
}

// Makes the editing grid with one extra row and column for the headings, so cell (1, 1) of the
// grid is cell (1, 1) of the pattern. Its drawing and mouse events are attached later, in
// BuildComponents.
TControl* MakePatternGrid(TComponent* Owner, const TPageItem&) {
    auto* Grid = new TStringGrid(Owner);
    Grid->SetColCount(PatternColumns + 1);
    Grid->SetRowCount(PatternRows + 1);
    Grid->SetFixedCols(1);
    Grid->SetFixedRows(1);
    Grid->SetDefaultColWidth(CellSize);
    Grid->SetDefaultRowHeight(CellSize);
    // goRangeSelect lets the user drag out the range that ApplyRange works on. Without goEditing
    // the cells take no typed text.
    Grid->SetOptions(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
    // The grid paints no cell contents by itself; gridPatternDrawCell fills the headings as well
    // as the pattern cells.
    Grid->SetDefaultDrawing(false);
    return Grid;
}

// Declared ahead because the ArchiveItems table names it before its body, which in turn needs the
// column table.
TControl* MakeArchiveList(TComponent* Owner, const TPageItem&);

// A table row for a command button of the common height of 25. It carries no Ref, so a button the
// code needs later is wrapped in Into, which adds the field that receives it.
constexpr TPageItem Button(const char* Name, const char* Parent, Integer Left, Integer Top, Integer Width,
                           const char* Caption, const char* Events, bool Enabled = true) {
    return {.Name = Name, .Kind = TPageItemKind::ImageButton, .Parent = Parent, .Left = Left, .Top = Top,
            .Width = Width, .Height = 25, .Caption = Caption, .Events = Events, .Enabled = Enabled};
}
// A table row for a group box, white on black like the page around it. Children name it as their
// Parent and are placed relative to the box, not to the page.
constexpr TPageItem Group(const char* Name, const char* Parent, Integer Left, Integer Top, Integer Width,
                          Integer Height, const char* Caption) {
    return {.Name = Name, .Kind = TPageItemKind::Custom, .Parent = Parent, .Left = Left, .Top = Top,
            .Width = Width, .Height = Height, .Caption = Caption, .Color = clBlack, .FontColor = clWhite,
            .Create = MakeEdit<TcxGroupBox>};
}
constexpr TPageItem Label(const char* Name, const char* Parent, Integer Left, Integer Top, Integer Width,
                          const char* Caption) {
    return {.Name = Name, .Kind = TPageItemKind::Label, .Parent = Parent, .Left = Left, .Top = Top, .Width = Width,
            .Height = 17, .Caption = Caption};
}
// A text editor on a field of the current archive record (its data
// source, the main window's dsP, is set once the window is built). Boxes
// with a text of their own write it dark, whatever the group around them.
constexpr TPageItem FieldEdit(const char* Name, const char* Parent, Integer Left, Integer Top, Integer Width,
                              const char* Field) {
    // ImmediatePost stays off, so typed text remains a pending edit of the record until something
    // posts it. PostArchiveEdit and FormClose exist for that state.
    return {.Name = Name, .Kind = TPageItemKind::Custom, .Parent = Parent, .Left = Left, .Top = Top,
            .Width = Width, .Height = 21, .DataField = Field, .FontColor = clWindowText,
            .Create = MakeEdit<TcxDBTextEdit>};
}
// The fixed width of 124 lets two columns share a target group: the left one ends at 8 + 124 =
// 132, before TargetRight at 138, and the right one ends at 138 + 124 = 262 in a box 270 wide. A
// tick is posted to the record at once, unlike typed text.
constexpr TPageItem FieldCheck(const char* Name, const char* Parent, Integer Left, Integer Top,
                               const char* Caption, const char* Field) {
    return {.Name = Name, .Kind = TPageItemKind::DBCheckBox, .Parent = Parent, .Left = Left, .Top = Top,
            .Width = 124, .Height = 21, .Caption = Caption, .DataField = Field, .ImmediatePost = true};
}
// The three automatic boxes share one handler, which tells them apart by its Sender and keeps at
// most one of them ticked.
constexpr TPageItem AutoCheck(const char* Name, Integer Top, const char* Caption) {
    return {.Name = Name, .Kind = TPageItemKind::CheckBox, .Parent = "gbRange", .Left = 8, .Top = Top,
            .Width = 148, .Height = 21, .Caption = Caption, .Events = "Properties.OnChange=cbAutoPropertiesChange"};
}

// The frame: the one button along the top, Maximize and Exit at the right;
// the word on the link between them, from StatusLeft.
constexpr Integer StatusLeft = 8 + 240 + 12;
// Maximize and Exit are placed from the design width, at 805 and 832, and anchored to the right.
// BuildComponents sets the client width before it builds this table, so the anchors keep the gap
// of 4 pixels when the window grows.
constexpr TPageItem FrameItems[] = {
    {.Name = "btnAcceptAndClose",
     .Kind = TPageItemKind::ImageButton,
     .Left = 8,
     .Top = 4,
     .Width = 240,
     .Height = 24,
     .Caption = "Accept Changes and Close Editor",
     .Events = "OnClick=btnAcceptAndCloseClick",
     .Ref = PageRef<&TfrmPattern::btnAcceptAndClose>()},
    {.Name = "btnMaximize",
     .Kind = TPageItemKind::TransparentButton,
     .Left = DesignWidth - 4 - 54,
     .Top = 2,
     .Width = 27,
     .Height = 27,
     .Anchors = TAnchors{akTop, akRight},
     .Hint = "Maximize",
     .Events = "OnClick=btnMaximizeClick",
     .Color = clBlack,
     .Ref = PageRef<&TfrmPattern::btnMaximize>()},
    {.Name = "btnExit",
     .Kind = TPageItemKind::TransparentButton,
     .Left = DesignWidth - 4 - 27,
     .Top = 2,
     .Width = 27,
     .Height = 27,
     .Anchors = TAnchors{akTop, akRight},
     .Hint = "Exit",
     .Events = "OnClick=btnExitClick",
     .Color = clBlack,
     .Ref = PageRef<&TfrmPattern::btnExit>()},
};

// The "Pattern" page (855 x 540): the grid at the left with "Fe", the
// position and "Co" above it and the rejected area below; at the right,
// 164 wide, the pattern's exchanges, the range tools, "Show Details" and
// the archive record's name, author and date.
constexpr Integer GridLeft = 8, GridTop = 24;
// The side column starts at 8 + 663 + 12 = 683 and ends at 683 + 164 = 847, which leaves 8 pixels
// to the page's right edge at 855.
constexpr Integer SideLeft = GridLeft + GridWidth + 12, SideWidth = 164;
// Places inside a side group: a full-width button spans 8 to 156, and two halves of 72 with a gap
// of 4 cover the same span, 8 to 80 and 84 to 156.
constexpr Integer Half = 72, HalfRight = 84, Full = 148;
// Below the pattern group, which starts at 4 and is 225 high, with a gap of 8: 237. Changing that
// group's height means changing the number here too.
constexpr Integer RangeTop = 4 + 225 + 8;
constexpr Integer ShowDetailsTop = RangeTop + 124 + 10;
// With the range group at 237, Show Details falls at 371 and the record's fields at 404. The date
// box then ends at 404 + 105 + 21 = 530, inside the page's 540.
constexpr Integer RecordTop = ShowDetailsTop + 25 + 8;

// A group stands before the items that name it as Parent, because the builder works through the
// table in order and looks a parent up among controls already built. Download and Upload start
// disabled; FormCreate enables them when the link allows it.
constexpr TPageItem PatternItems[] = {
    Label("lblFe", nullptr, GridLeft, 4, 24, "Fe"),
    // The position in large type, centred over the grid (BuildComponents
    // centres the text in the box).
    {.Name = "lblPos",
     .Kind = TPageItemKind::Label,
     .Left = GridLeft + GridWidth / 2 - 50,
     .Top = 1,
     .Width = 100,
     .Height = GridTop - 1,
     .Caption = "",
     .FontSize = 12,
     .Bold = true,
     .Ref = PageRef<&TfrmPattern::lblPos>()},
    Label("lblCo", nullptr, GridLeft + GridWidth - 18, 4, 18, "Co"),
    {.Name = "gridPattern",
     .Kind = TPageItemKind::Custom,
     .Left = GridLeft,
     .Top = GridTop,
     .Width = GridWidth,
     .Height = GridHeight,
     .Create = MakePatternGrid,
     .Ref = PageRef<&TfrmPattern::gridPattern>()},
    {.Name = "lblDiscrim",
     .Kind = TPageItemKind::Label,
     .Left = GridLeft,
     .Top = GridTop + GridHeight + 6,
     .Width = 320,
     .Height = 17,
     .Caption = DiscriminatedAreaInitialText,
     .Ref = PageRef<&TfrmPattern::lblDiscrim>()},

    Group("gbPattern", nullptr, SideLeft, 4, SideWidth, 225, " Pattern"),
    Into<&TfrmPattern::btnPatternDownload>(Button("btnPatternDownload", "gbPattern", 8, 22, Full, "Download",
                                                  "OnClick=btnPatternDownloadClick", false)),
    {.Name = "cbPatternDownload",
     .Kind = TPageItemKind::ComboBox,
     .Parent = "gbPattern",
     .Left = 8,
     .Top = 50,
     .Width = Full,
     .Height = 21,
     .Items = SlotItems,
     .DropDownRows = SlotRows,
     .FontColor = clWindowText,
     .Ref = PageRef<&TfrmPattern::cbPatternDownload>()},
    Into<&TfrmPattern::btnPatternUpload>(Button("btnPatternUpload", "gbPattern", 8, 78, Full, "Upload",
                                                "OnClick=btnPatternUploadClick", false)),
    {.Name = "cbPatternUpload",
     .Kind = TPageItemKind::ComboBox,
     .Parent = "gbPattern",
     .Left = 8,
     .Top = 106,
     .Width = Full,
     .Height = 21,
     .Items = SlotItems,
     .DropDownRows = SlotRows,
     .FontColor = clWindowText,
     .Ref = PageRef<&TfrmPattern::cbPatternUpload>()},
    Into<&TfrmPattern::btnLoad>(Button("btnLoad", "gbPattern", 8, 136, Half, "Load", "OnClick=btnLoadClick")),
    Into<&TfrmPattern::btnSave>(
        Button("btnSave", "gbPattern", HalfRight, 136, Half, "Save", "OnClick=btnSaveClick")),
    Into<&TfrmPattern::btnSaveAs>(
        Button("btnSaveAs", "gbPattern", 8, 165, Full, "Save As", "OnClick=btnSaveAsClick")),
    Into<&TfrmPattern::btnImport>(
        Button("btnImport", "gbPattern", 8, 194, Half, "Import", "OnClick=btnImportClick")),
    Into<&TfrmPattern::btnExport>(
        Button("btnExport", "gbPattern", HalfRight, 194, Half, "Export", "OnClick=btnExportClick")),

    Group("gbRange", nullptr, SideLeft, RangeTop, SideWidth, 124, " Selected range"),
    Into<&TfrmPattern::btnAccept>(
        Button("btnAccept", "gbRange", 8, 22, 46, "Accept", "OnClick=btnAcceptClick")),
    Into<&TfrmPattern::btnReject>(
        Button("btnReject", "gbRange", 58, 22, 46, "Reject", "OnClick=btnRejectClick")),
    Into<&TfrmPattern::btnInvert>(
        Button("btnInvert", "gbRange", 108, 22, 48, "Invert", "OnClick=btnInvertClick")),
    Into<&TfrmPattern::cbAutoAccept>(AutoCheck("cbAutoAccept", 52, "Auto accept focused")),
    Into<&TfrmPattern::cbAutoReject>(AutoCheck("cbAutoReject", 74, "Auto reject focused")),
    Into<&TfrmPattern::cbAutoInvert>(AutoCheck("cbAutoInvert", 96, "Auto invert focused")),

    Into<&TfrmPattern::btnShowDetails>(Button("btnShowDetails", nullptr, SideLeft, ShowDetailsTop, SideWidth,
                                              "Show Details", "OnClick=btnShowDetailsClick")),
    Label("lblName", nullptr, SideLeft, RecordTop, SideWidth, " Name"),
    FieldEdit("edName", nullptr, SideLeft, RecordTop + 17, SideWidth, "NAME"),
    Label("lblAuthor", nullptr, SideLeft, RecordTop + 44, SideWidth, " Author"),
    FieldEdit("edAuthor", nullptr, SideLeft, RecordTop + 61, SideWidth, "AUTHOR"),
    Label("lblDate", nullptr, SideLeft, RecordTop + 88, SideWidth, " Date"),
    {.Name = "edDate",
     .Kind = TPageItemKind::Custom,
     .Left = SideLeft,
     .Top = RecordTop + 105,
     .Width = SideWidth,
     .Height = 21,
     .DataField = "DATE",
     .FontColor = clWindowText,
     .ImmediatePost = true,
     .Create = MakeEdit<TcxDBDateEdit>},
};

// The "Details" page (855 x 540) in three columns: the notes at the left
// with the picture of the pattern; the targets and the expert settings in
// the middle; the sensitivity and the audio at the right.
constexpr Integer NotesLeft = 8, NoteCaptionWidth = 96, NoteEditLeft = NotesLeft + 100, NoteEditWidth = 168;
// The three columns stand side by side: the note editors end at 108 + 168 = 276, the middle column
// runs from 288 to 558, and the right one from 566 to 847.
constexpr Integer MiddleLeft = 288, MiddleWidth = 270;
constexpr Integer RightLeft = 566, RightWidth = PagesWidth - 8 - RightLeft;
// Note rows count from 0, 26 pixels apart, below the description memo, which ends at 22 + 96 =
// 118. Row 0 is at 126 and row 7 at 308; the preview uses row 8 plus 12, that is 346.
constexpr Integer NoteRow(Integer Row) {
    return 126 + 26 * Row;
}
// Positions inside a target group, whose caption takes the first 22 pixels. Row 5 starts at 132
// and its box ends at 153, within the group's height of 160.
constexpr Integer TargetRow(Integer Row) {
    return 22 + 22 * Row;
}
// Rows of a settings group. The group's own height is the row after its last one plus 6: five rows
// give 22 + 24 * 5 + 6 = 148, nine give 244. A row added to a group must raise that number too.
constexpr Integer SettingRow(Integer Row) {
    return 22 + 24 * Row;
}
constexpr Integer TargetRight = 138;
constexpr Integer SettingCaptionWidth = 150, SettingEditLeft = 160;

// The label is 17 high and the editor beside it 21, so a shift of 2 centres the caption on the
// editor's row.
constexpr TPageItem NoteCaption(const char* Name, Integer Row, const char* Caption) {
    return Label(Name, nullptr, NotesLeft, NoteRow(Row) + 2, NoteCaptionWidth, Caption);
}
constexpr TPageItem NoteEdit(const char* Name, Integer Row, const char* Field) {
    return FieldEdit(Name, nullptr, NoteEditLeft, NoteRow(Row), NoteEditWidth, Field);
}
// Group is the box's name, used as Parent, so the row is counted inside that box rather than on
// the page.
constexpr TPageItem SettingCaption(const char* Name, const char* Group, Integer Row, const char* Caption) {
    return Label(Name, Group, 8, SettingRow(Row) + 2, SettingCaptionWidth, Caption);
}
// The editor fills the group from 160 to 8 pixels before its right edge, so the group's width has
// to be passed in: 270 gives 102, and the right column's 281 gives 113.
constexpr TPageItem SettingEdit(const char* Name, const char* Group, Integer Row, Integer GroupWidth,
                                const char* Field) {
    return FieldEdit(Name, Group, SettingEditLeft, SettingRow(Row), GroupWidth - SettingEditLeft - 8, Field);
}

// The field names must match the archive table's own, which keep to the ten characters a dBase
// table allows. AUTHOR is shown here and on the Pattern page, so both editors work on the same
// value. The preview is disabled and takes no mouse or keys; it just mirrors the pattern edited on
// the other page.
constexpr TPageItem DetailsItems[] = {
    Label("lblDescription", nullptr, NotesLeft, 4, NoteCaptionWidth, " Description"),
    {.Name = "memDescription",
     .Kind = TPageItemKind::Custom,
     .Left = NotesLeft,
     .Top = 22,
     .Width = NoteCaptionWidth + 4 + NoteEditWidth,
     .Height = 96,
     .DataField = "DESCRIPT",
     .FontColor = clWindowText,
     .Create = MakeDescriptionMemo},
    NoteCaption("lblLocation", 0, " Location"),
    NoteEdit("edLocation", 0, "LOCATION"),
    NoteCaption("lblSoilConditions", 1, " Soil Conditions"),
    NoteEdit("edSoilConditions", 1, "SOILCOND"),
    NoteCaption("lblEMI", 2, " EMI"),
    NoteEdit("edEMI", 2, "EMI"),
    NoteCaption("lblTrash", 3, " Trash"),
    NoteEdit("edTrash", 3, "TRASH"),
    NoteCaption("lblIron", 4, " Iron"),
    NoteEdit("edIron", 4, "IRON"),
    NoteCaption("lblAuthorD", 5, " Author"),
    NoteEdit("edAuthorD", 5, "AUTHOR"),
    NoteCaption("lblModes", 6, " User Modes"),
    NoteEdit("edModes", 6, "MODES"),
    NoteCaption("lblDPattern", 7, " Discrimination"),
    NoteEdit("edDPattern", 7, "DPATTERN"),
    {.Name = "gridPreview",
     .Kind = TPageItemKind::Custom,
     .Left = NotesLeft,
     .Top = NoteRow(8) + 12,
     .Width = SmallGridWidth,
     .Height = SmallGridHeight,
     .Enabled = false,
     .Create = MakePatternPreview,
     .Ref = PageRef<&TfrmPattern::gridPreview>()},
    Into<&TfrmPattern::btnShowPattern>(Button("btnShowPattern", nullptr, NotesLeft + SmallGridWidth + 10,
                                              NoteRow(8) + 12, 108, "Show Pattern",
                                              "OnClick=btnShowPatternClick")),

    Group("gbTargetsAccepted", nullptr, MiddleLeft, 4, MiddleWidth, 160, " Targets Accepted"),
    FieldCheck("cbCladCoins", "gbTargetsAccepted", 8, TargetRow(0), "Clad Coins", "CLADCOINS"),
    FieldCheck("cbSilverCoins", "gbTargetsAccepted", 8, TargetRow(1), "Silver Coins", "AGCOINS"),
    FieldCheck("cbGoldCoins", "gbTargetsAccepted", 8, TargetRow(2), "Gold Coins", "AUCOINS"),
    FieldCheck("cbGoldJewelry", "gbTargetsAccepted", 8, TargetRow(3), "Gold Jewelry", "AUJEWELRY"),
    FieldCheck("cbGoldNuggets", "gbTargetsAccepted", 8, TargetRow(4), "Gold Nuggets", "AUNUGGETS"),
    FieldCheck("cbSilverJewelry", "gbTargetsAccepted", 8, TargetRow(5), "Silver Jewelry", "AGJEWELRY"),
    FieldCheck("cbButtons", "gbTargetsAccepted", TargetRight, TargetRow(0), "Buttons", "BUTTONS"),
    FieldCheck("cbBullets", "gbTargetsAccepted", TargetRight, TargetRow(1), "Bullets", "BULLETS"),
    FieldCheck("cbBeltPlates", "gbTargetsAccepted", TargetRight, TargetRow(2), "Belt Plates", "BELTPLAT"),
    FieldCheck("cbAIron", "gbTargetsAccepted", TargetRight, TargetRow(3), "Iron", "AIRON"),
    FieldCheck("cbOther", "gbTargetsAccepted", TargetRight, TargetRow(4), "Other", "OTHER"),
    FieldCheck("cbRelics", "gbTargetsAccepted", TargetRight, TargetRow(5), "Relics", "RELICS"),

    Group("gbTargetsRejected", nullptr, MiddleLeft, 170, MiddleWidth, 138, " Targets Rejected"),
    FieldCheck("cbFoils", "gbTargetsRejected", 8, TargetRow(0), "Foils", "FOIL"),
    FieldCheck("cbPulltabs", "gbTargetsRejected", 8, TargetRow(1), "Pulltabs", "PULLTABS"),
    FieldCheck("cbBeaverTails", "gbTargetsRejected", 8, TargetRow(2), "Beaver Tails", "BTAILS"),
    FieldCheck("cbCrownCaps", "gbTargetsRejected", 8, TargetRow(3), "Crown Caps", "CROWNCAPS"),
    FieldCheck("cbScrewCaps", "gbTargetsRejected", 8, TargetRow(4), "Screw Caps", "SCREWCAPS"),
    FieldCheck("cbNails", "gbTargetsRejected", TargetRight, TargetRow(0), "Nails", "NAILS"),
    FieldCheck("cbRIron", "gbTargetsRejected", TargetRight, TargetRow(1), "Iron", "RIRON"),
    FieldCheck("cbIronCoins", "gbTargetsRejected", TargetRight, TargetRow(2), "Iron Coins", "IRONCOINS"),
    FieldCheck("cbROther", "gbTargetsRejected", TargetRight, TargetRow(3), "Other", "ROTHER"),

    Group("gbExpert", nullptr, MiddleLeft, 316, MiddleWidth, SettingRow(5) + 6, " Expert"),
    SettingCaption("lblRecoveryDeep", "gbExpert", 0, "Recovery Deep"),
    SettingEdit("edRecoveryDeep", "gbExpert", 0, MiddleWidth, "RECDEEP"),
    SettingCaption("lblRecoveryFast", "gbExpert", 1, "Recovery Fast"),
    SettingEdit("edRecoveryFast", "gbExpert", 1, MiddleWidth, "RECFAST"),
    SettingCaption("lblTrashDensity", "gbExpert", 2, "Trash Density"),
    SettingEdit("edTrashDensity", "gbExpert", 2, MiddleWidth, "TRASHDENS"),
    SettingCaption("lblGround", "gbExpert", 3, "Ground"),
    SettingEdit("edGround", "gbExpert", 3, MiddleWidth, "GROUND"),
    SettingCaption("lblNoiseCancel", "gbExpert", 4, "Noise Cancel"),
    SettingEdit("edNoiseCancel", "gbExpert", 4, MiddleWidth, "NOISECANCL"),

    Group("gbSensitivity", nullptr, RightLeft, 4, RightWidth, SettingRow(3) + 6, " Sensitivity"),
    SettingCaption("lblSensitivityMode", "gbSensitivity", 0, "Sensitivity Mode"),
    SettingEdit("edSensitivityMode", "gbSensitivity", 0, RightWidth, "SENSMODE"),
    SettingCaption("lblManualSensitivity", "gbSensitivity", 1, "Manual Sensitivity Level"),
    SettingEdit("edManualSensitivity", "gbSensitivity", 1, RightWidth, "MANSENSLVL"),
    SettingCaption("lblAutoSensitivity", "gbSensitivity", 2, "Auto Sensitivity Level"),
    SettingEdit("edAutoSensitivity", "gbSensitivity", 2, RightWidth, "AUTSENSLVL"),

    Group("gbAudio", nullptr, RightLeft, 112, RightWidth, SettingRow(9) + 6, " Audio"),
    SettingCaption("lblTresholdLevel", "gbAudio", 0, "Treshold Level"),
    SettingEdit("edTresholdLevel", "gbAudio", 0, RightWidth, "TRESHVOLVL"),
    SettingCaption("lblVolumeLimit", "gbAudio", 1, "Volume limit"),
    SettingEdit("edVolumeLimit", "gbAudio", 1, RightWidth, "VOLLIMIT"),
    SettingCaption("lblVolumeGain", "gbAudio", 2, "Volume Gain"),
    SettingEdit("edVolumeGain", "gbAudio", 2, RightWidth, "VOLUMEGAIN"),
    SettingCaption("lblResponse", "gbAudio", 3, "Response"),
    SettingEdit("edResponse", "gbAudio", 3, RightWidth, "RESPONSE"),
    SettingCaption("lblToneIDNoOfTones", "gbAudio", 4, "Tone ID No. of Tones"),
    SettingEdit("edToneIDNoOfTones", "gbAudio", 4, RightWidth, "IDNOTONES"),
    SettingCaption("lblToneIDSounds", "gbAudio", 5, "Tone ID Sounds"),
    SettingEdit("edToneIDSounds", "gbAudio", 5, RightWidth, "IDSOUNDS"),
    SettingCaption("lblToneIDVariability", "gbAudio", 6, "Tonde ID Variability"),
    SettingEdit("edToneIDVariability", "gbAudio", 6, RightWidth, "IDVARIABIL"),
    SettingCaption("lblToneIDLimits", "gbAudio", 7, "Tone ID Limits"),
    SettingEdit("edToneIDLimits", "gbAudio", 7, RightWidth, "IDLIMITS"),
    SettingCaption("lblTresholdPitch", "gbAudio", 8, "Treshold Pitch"),
    SettingEdit("edTresholdPitch", "gbAudio", 8, RightWidth, "TRESHPITCH"),
};

// Under the pages: the archive's caption bar and list.
constexpr TPageItem ArchiveItems[] = {
    {.Name = "pnlArchive",
     .Kind = TPageItemKind::Panel,
     .Left = 4,
     .Top = ArchiveBarTop,
     .Width = PagesWidth,
     .Height = ArchiveBarHeight,
     .Anchors = TAnchors{akLeft, akTop, akRight},
     .Caption = "  Patterns Archive",
     .Color = 0x404040,
     .FontColor = clWhite,
     .Bold = true,
     .Ref = PageRef<&TfrmPattern::pnlArchive>()},
    {.Name = "gridPatterns",
     .Kind = TPageItemKind::Custom,
     .Left = 4,
     .Top = ArchiveListTop,
     .Width = PagesWidth,
     .Height = ArchiveListHeight,
     .Anchors = TAnchors{akLeft, akTop, akRight, akBottom},
     .Create = MakeArchiveList,
     .Ref = PageRef<&TfrmPattern::gridPatterns>()},
};

// One column of the archive list. Suffix completes the column component's name, so "Date" gives
// ViewPatternsDate, and it must differ from row to row because component names are unique within
// the window.
struct TArchiveColumn {
    const char* Suffix;
    const char* Field;
    const char* Caption;
    Integer Width;
};
// The order matters: MakeArchiveList picks the description by its place, index 2. A column put in
// before it would pass the description's special treatment to the wrong one.
constexpr TArchiveColumn ArchiveColumns[] = {{"Date", "DATE", "  Date", 80},
                                             {"Name", "NAME", " Name", 200},
                                             {"Description", "DESCRIPT", "  Description", 300},
                                             {"Author", "AUTHOR", "  Author", 150}};

// The list: read-only, deleting through the navigator without asking, no
// inserting, incremental search; bound to the archive once the window is
// built.
TControl* MakeArchiveList(TComponent* Owner, const TPageItem&) {
    // Makes the grid, its level and its view as three components and joins them: the level goes
    // under the grid's root level, and the view into the level. The data source is left out here,
    // because BuildComponents sets it after posting any pending edit.
    auto* Grid = cxCreateGridComponent<TcxGrid>(Owner);
    // Named before its level and view: renaming a grid renames them.
    Grid->SetName("gridPatterns");
    Grid->SetTabStop(true);
    auto* Level = new TcxGridLevel(Owner);
    Level->SetName("gridPatternsLevel");
    Grid->GetRootLevel()->AddChild(Level);
    auto* View = cxCreateGridComponent<TcxGridDBTableView>(Owner);
    View->SetName("ViewPatterns");
    Level->SetGridView(View);
    // The list tells records apart by this key field rather than by their row.
    View->GetDataController()->SetKeyFieldNames("IDX");
    for (const TArchiveColumn& C : ArchiveColumns) {
        // A data-bound table view makes columns of its own bound class, so the cast down is to the
        // class that was really created.
        auto* Column = static_cast<TcxGridDBColumn*>(View->CreateColumn());
        Column->SetName(AnsiString("ViewPatterns") + C.Suffix);
        Column->GetDataBinding()->SetFieldName(C.Field);
        Column->SetCaption(C.Caption);
        Column->SetWidth(C.Width);
    }
    // Index 2 is the Description row of ArchiveColumns.
    SetDescriptionColumn(View->GetColumn(2));
    SetArchiveListOptions(View, false);
    // The view is no control of the table's: the window gets it from here.
    if (auto* Form = dynamic_cast<TfrmPattern*>(Owner)) Form->ViewPatterns = View;
    return Grid;
}

// Every grid table view the editor owns.
std::vector<TcxGridDBTableView*> GridViews(TComponent* Owner) {
    // Searches the window's own components, so a view has to be created with the window as its
    // owner to have its layout stored and restored.
    std::vector<TcxGridDBTableView*> Views;
    for (Integer I = 0; I < Owner->GetComponentCount(); ++I)
        if (auto* V = dynamic_cast<TcxGridDBTableView*>(Owner->GetComponent(I))) Views.push_back(V);
    return Views;
}

// Reads what the box shows rather than its item index. It serves the two slot boxes here and the
// main window's mode box.
AnsiString ComboText(TcxCustomEdit* Combo) {
    AnsiString Text;
    Combo->GetDisplayText(Text);
    return Text;
}

// The slot a slot box names; 0 for none.
Integer SlotOfText(const AnsiString& Text) {
    // Slots count from 1, which leaves 0 free to mean that no slot has this text. The comparison
    // is exact, including case and spaces.
    for (Integer Slot = 1; Slot <= PatternSlotCount; ++Slot)
        if (Text == PatternSlotText(Slot)) return Slot;
    return 0;
}

// Pads to at least two digits, so 7 gives "07" and 35 gives "35". The headings and the position
// label use the same form.
AnsiString TwoDigits(Integer Value) {
    return Format("%.2d", {Value});
}

} // namespace

// FMain is set before the body runs, and BuildComponents uses its tables, event log and styles
// without a check, so Main must be given and have these ready. The form has no owner component
// that would free it.
TfrmPattern::TfrmPattern(TfrmMain* Main) : TForm(nullptr), FMain(Main) {
    ConstructLoaded(this, [this] { BuildComponents(); });
}

// Defined here rather than in the class, where the object that FSettings holds is a complete type
// and can be deleted.
TfrmPattern::~TfrmPattern() = default;

// Cuts the main window's ties to this one while the controls still exist. FormClose also reports
// the editor closed; doing it here covers a window that is freed without having been closed.
void TfrmPattern::BeforeDestruction() {
    // A reply that completes after the window is gone has nowhere to go.
    if (FMain != nullptr && FMain->GetTransfers() != nullptr) FMain->GetTransfers()->EditorClosed();
    // The echo label belongs to this window, so the main window must let go of it before it is
    // destroyed.
    if (FMain != nullptr) FMain->SetTransferStatusEcho(nullptr);
    TForm::BeforeDestruction();
}

// Builds the window in a fixed order: size, frame, pages, archive list, events, and the data
// source last. Later steps use fields that BuildPage filled in earlier ones, so a step cannot
// simply be moved up.
void TfrmPattern::BuildComponents() {
    SetName("frmPattern");
    SetCaption("Keldro");
    SetBorderStyle(bsNone);
    SetBorderIcons(TBorderIcons{});
    SetColor(clBlack);
    // Set before any control is built, because the controls anchored to the right or the bottom
    // measure their distance from the size the window has at that moment.
    SetClientWidth(DesignWidth);
    SetClientHeight(DesignHeight);
    GetConstraints()->SetMinWidth(DesignWidth);
    GetConstraints()->SetMinHeight(DesignHeight);
    SetPosition(poDesktopCenter);

    // The bevel draws the raised edge that a window without a border lacks. It comes first so that
    // the controls made after it lie on top.
    bvlFrame = new TBevel(this);
    bvlFrame->SetName("bvlFrame");
    bvlFrame->SetParent(this);
    bvlFrame->SetAlign(alClient);
    bvlFrame->SetShape(bsFrame);
    bvlFrame->SetStyle(bsRaised);

    // The table's Refs fill btnAcceptAndClose, btnMaximize and btnExit, so the glyphs can be
    // loaded straight after it.
    BuildPage(this, this, FrameItems);
    LoadButtonGlyph(btnMaximize, "maximize");
    LoadButtonGlyph(btnExit, "exit");
    // Along the top, between "Accept Changes and Close Editor" and Maximize.
    lblTransferStatus = new TStaticText(this);
    lblTransferStatus->SetName("lblTransferStatus");
    lblTransferStatus->SetParent(this);
    // From 260 with a width of 863 - 4 - 54 - 8 - 260 = 537 the label ends at 797, 8 pixels before
    // Maximize at 805. The anchors on both sides stretch it with the window.
    lblTransferStatus->SetBounds(StatusLeft, 8, DesignWidth - 4 - 54 - 8 - StatusLeft, 17);
    lblTransferStatus->SetAnchors(TAnchors{akLeft, akTop, akRight});
    lblTransferStatus->SetCaption("");
    lblTransferStatus->GetFont()->SetColor(clWhite);
    lblTransferStatus->SetShowHint(true);

    pcPattern = new TcxPageControl(this);
    pcPattern->SetName("pcPattern");
    pcPattern->SetParent(this);
    pcPattern->SetBounds(4, PagesTop, PagesWidth, PagesHeight);
    // The pages widen with the window but keep their height. Extra height goes to the archive
    // list, which is anchored to the bottom.
    pcPattern->SetAnchors(TAnchors{akLeft, akTop, akRight});
    // Without tabs the user changes pages through Show Details and Show Pattern.
    pcPattern->SetHideTabs(true);
    pcPattern->SetColor(clBlack);
    // Walks pointers to the two fields so that both sheets are made alike. They have to exist
    // before BuildPage can place controls on them.
    for (auto [Sheet, Name, Caption] : {std::tuple{&tsPattern, "tsPattern", "Pattern"},
                                        std::tuple{&tsDetails, "tsDetails", "Details"}}) {
        *Sheet = new TcxTabSheet(this);
        (*Sheet)->SetName(Name);
        (*Sheet)->SetCaption(Caption);
        (*Sheet)->SetColor(clBlack);
        (*Sheet)->SetPageControl(pcPattern);
    }
    BuildPage(this, tsPattern, PatternItems);
    lblPos->GetLabelProperties()->GetAlignment()->SetHorz(taCenter);
    lblPos->GetLabelProperties()->GetAlignment()->SetVert(taVCenter);
    BuildPage(this, tsDetails, DetailsItems);
    // Made before the list it serves, so that it outlives the list's events.
    FHighlight = new TFocusedCellHighlight(this, FMain->GetEventLog());
    FHighlight->SetName("ViewPatternsHighlight");
    FHighlight->SetColumnStyle(FMain->Content2);
    BuildPage(this, this, ArchiveItems);

    pnlArchive->SetAlignment(taLeftJustify);
    // Selects the first slot, so that a download or upload pressed straight away has a slot to
    // name.
    for (TcxComboBox* Box : {cbPatternDownload, cbPatternUpload})
        Box->SetItemIndex(0);

    // These events are attached by member pointer, not through the tables' Events text, so their
    // handlers need no entry in Published to work.
    gridPattern->OnDrawCell = TDrawCellEvent(this, &TfrmPattern::gridPatternDrawCell);
    gridPattern->OnSelectCell = TSelectCellEvent(this, &TfrmPattern::gridPatternSelectCell);
    gridPattern->OnMouseDown = TMouseEvent(this, &TfrmPattern::gridPatternMouseDown);
    gridPattern->OnMouseMove = TMouseMoveEvent(this, &TfrmPattern::gridPatternMouseMove);
    gridPreview->OnDrawCell = TDrawCellEvent(this, &TfrmPattern::gridPreviewDrawCell);

    // Every editor of the record, and the list, show the main window's
    // archive. The list reads the whole archive as it binds, which drops an
    // edit still pending on the current record: one left by another window
    // is posted first.
    PostArchiveEdit();
    TDataSource* Archive = FMain->GetTables()->dsP;
    // Finds the record's editors by their kind of binding, so a new field row in a table is
    // connected without a change here. The slot boxes and the automatic check boxes have no
    // database binding and are passed over.
    for (Integer I = 0; I < GetComponentCount(); ++I)
        if (auto* Edit = dynamic_cast<TcxCustomEdit*>(GetComponent(I)))
            if (auto* Binding = dynamic_cast<TcxDBEditDataBinding*>(Edit->GetDataBinding()))
                Binding->SetDataSource(Archive);
    ViewPatterns->GetDataController()->SetDataSource(Archive);
    FHighlight->Attach(gridPatterns, ViewPatterns);
    // Attached after the list is bound, so a focus change raised during the binding call does not
    // load a pattern into the editor.
    ViewPatterns->OnFocusedRecordChanged =
        TcxGridFocusedRecordChangedEvent(this, &TfrmPattern::ViewPatternsFocusedRecordChanged);
    ViewPatterns->GetDataController()->OnDataChanged =
        TcxDataControllerNotifyEvent(this, &TfrmPattern::ViewPatternsDataControllerDataChanged);
    // Called once by hand, because the binding above ran before the handler was attached. It sets
    // Load, Save and the editors' read-only state for the archive as it is now.
    ViewPatternsDataControllerDataChanged(nullptr);

    // FormCreate works on the grids, buttons and view made above, so it must not run before this
    // point.
    SetOnCreate(TNotifyEvent(this, &TfrmPattern::FormCreate));
    OnClose = TCloseEvent(this, &TfrmPattern::FormClose);
    // From here on the main window holds a pointer to this window's label; BeforeDestruction takes
    // it back.
    FMain->SetTransferStatusEcho(lblTransferStatus);
}

// Registers handlers under the names that the tables' Events texts use. BuildPage raises an error
// for a name it cannot find here, so a handler renamed in one place must be renamed in the other.
void TfrmPattern::Published(TPublisher& P) {
    P.Method("FormCreate", &TfrmPattern::FormCreate);
    P.Method("FormClose", &TfrmPattern::FormClose);
    P.Method("gridPatternDrawCell", &TfrmPattern::gridPatternDrawCell);
    P.Method("gridPreviewDrawCell", &TfrmPattern::gridPreviewDrawCell);
    P.Method("btnAcceptClick", &TfrmPattern::btnAcceptClick);
    P.Method("btnRejectClick", &TfrmPattern::btnRejectClick);
    P.Method("btnInvertClick", &TfrmPattern::btnInvertClick);
    P.Method("cbAutoPropertiesChange", &TfrmPattern::cbAutoPropertiesChange);
    P.Method("btnShowDetailsClick", &TfrmPattern::btnShowDetailsClick);
    P.Method("btnShowPatternClick", &TfrmPattern::btnShowPatternClick);
    P.Method("btnLoadClick", &TfrmPattern::btnLoadClick);
    P.Method("btnSaveClick", &TfrmPattern::btnSaveClick);
    P.Method("btnSaveAsClick", &TfrmPattern::btnSaveAsClick);
    P.Method("btnImportClick", &TfrmPattern::btnImportClick);
    P.Method("btnExportClick", &TfrmPattern::btnExportClick);
    P.Method("btnPatternDownloadClick", &TfrmPattern::btnPatternDownloadClick);
    P.Method("btnPatternUploadClick", &TfrmPattern::btnPatternUploadClick);
    P.Method("btnAcceptAndCloseClick", &TfrmPattern::btnAcceptAndCloseClick);
    P.Method("btnMaximizeClick", &TfrmPattern::btnMaximizeClick);
    P.Method("btnExitClick", &TfrmPattern::btnExitClick);
}

// The base call comes first because it fills in the style that is then changed. Clearing the bit
// before it would have no effect.
void TfrmPattern::CreateParams(TCreateParams& Params) {
    TForm::CreateParams(Params);
    // Not a pop-up: a pop-up without a caption bypasses the window manager.
    Params.Style &= ~WS_POPUP;
}

// The default answer to a hit test is worked out first and left in the message, so that
// BorderlessHitTest can start from it and replace it. Other messages pass straight through.
void TfrmPattern::Dispatch(TMessage& M) {
    if (M.Msg == WM_NCHITTEST) {
        TForm::Dispatch(M);
        BorderlessHitTest(this, M);
        return;
    }
    TForm::Dispatch(M);
}

// The main window's own table, not a copy: its current record and its edit state are shared with
// whatever else uses it.
TDataSet* TfrmPattern::Archive() const {
    return FMain->GetTables()->tbPm;
}

void TfrmPattern::PostArchiveEdit() {
    TDataSet* T = Archive();
    // CheckBrowseMode posts a changed record and cancels an untouched one. It raises an error on a
    // closed table, so the test of the state also keeps that case out.
    if (T->GetState() == dsEdit || T->GetState() == dsInsert) T->CheckBrowseMode();
}

void TfrmPattern::PlayClickSound() {
    if (FMain->GetSoundOn()) FMain->PlaySound(SoundClick);
}

namespace {

// Where the main window keeps its files (its own folder, or the user's data
// folder when that cannot be written); a window that never started has none
// yet.
AnsiString SettingsDirectory(const TfrmMain* Main) {
    const AnsiString& Files = Main->GetProgramDirectory();
    return Files.empty() ? ProgramDirectory() : Files;
}

} // namespace

// Brings the built window to its starting state: buttons from the link, size and list filter from
// the settings file, headings, first page and area text.
void TfrmPattern::FormCreate(TObject*) {
    // The exchanges follow the connection as it is now, for the whole run.
    const bool Connected = FMain->timerConnection != nullptr && FMain->timerConnection->GetEnabled();
    btnPatternDownload->SetEnabled(Connected);
    // An upload needs the connection and also the main window's read-only box unticked. If that
    // box does not exist, uploading stays off.
    btnPatternUpload->SetEnabled(Connected && FMain->cbReadOnly != nullptr && !FMain->cbReadOnly->GetChecked());

    const AnsiString IniName = SettingsDirectory(FMain) + "\\" + SettingsFileName;
    // Kept open in FSettings until FormClose writes the new size through it.
    FSettings = std::make_unique<TIniFile>(IniName);
    // The file can hold anything: sizes are held to the screen.
    SetClientHeight(
        FitStoredClientHeight(this, FSettings->ReadInteger(SettingsSection, "ClientHeight", 600), 600, 100));
    // The fallbacks of 800 by 600 lie below the least size of 863 by 732 set in BuildComponents,
    // so with nothing stored the constraints decide how large the window is.
    SetClientWidth(
        FitStoredClientWidth(this, FSettings->ReadInteger(SettingsSection, "ClientWidth", 800), 800, 100));

    // gridPatternDrawCell takes the heading texts from the cells themselves: 01 to 50 across the
    // top and 01 to 35 down the side. The corner cell stays empty.
    for (Integer C = 1; C <= PatternColumns; ++C)
        gridPattern->SetCells(C, 0, TwoDigits(C));
    for (Integer R = 1; R <= PatternRows; ++R)
        gridPattern->SetCells(0, R, TwoDigits(R));

    pcPattern->SetHideTabs(true);
    pcPattern->SetActivePage(tsPattern);
    // The focused cell's place shows from the first paint, before it moves.
    lblPos->SetCaption(TwoDigits(gridPattern->GetRow()) + "-" + TwoDigits(gridPattern->GetCol()));

    for (TcxGridDBTableView* V : GridViews(this)) {
        // A damaged section costs the list its stored layout, not the editor.
        try {
            // Restores the list's filter along with its layout. The catch is inside the loop, so
            // one view that fails does not stop the next.
            V->RestoreLayoutFromIni(IniName, false, "", TcxGridLayoutOptions{gloFilter}, false);
        } catch (const Exception& E) {
            FMain->GetEventLog()->LogEvent(" Layout of " + V->GetName() + " not restored: " + E.GetMessage());
        }
    }
    calculate_discriminated_area();
}

// Saves in a fixed order: pending edits first, then the end of the exchanges, then the size, and
// the list layout last. It also runs for Accept and Exit, since both leave through Close.
void TfrmPattern::FormClose(TObject*, TCloseAction&) {
    // What was typed into the record's details belongs to the record, however
    // the window closes: the next list to read the archive would drop it. A
    // value the record cannot take costs that value alone, and is named as
    // the main window's close names it.
    const AnsiString NotKept = NotPostedMessage(PostPendingEdits({{Archive(), "patterns.dbf"}}));
    if (!NotKept.empty()) FMain->TellNotKept(NotKept);
    // Tells the link that a reply has no editor to go to any more. BeforeDestruction calls this
    // again, so a second call has to be harmless.
    FMain->GetTransfers()->EditorClosed();
    // A run that saves nothing, or a settings file too large to be read,
    // leaves the settings file as it was.
    if (!FMain->GetSavesSettings()) FSettings.reset();
    if (FSettings) {
        // ShowForArchive makes the window lower by FHiddenHeight, so that part is added back. A
        // window of 582 with 150 hidden is stored as 732, and the next one with its list opens at
        // full height.
        FSettings->WriteInteger(SettingsSection, "ClientHeight", GetClientHeight() + FHiddenHeight);
        FSettings->WriteInteger(SettingsSection, "ClientWidth", GetClientWidth());
        // Let go before the views below write their layout into the same file.
        FSettings.reset();
    }
    // The store writes back only what changed through it, so the keys just
    // written stay.
    if (FMain->storageMain != nullptr) FMain->storageMain->SetFileName("..\\Keldro.ini");
    if (!FMain->GetSavesSettings()) return;
    const AnsiString IniName = SettingsDirectory(FMain) + "\\" + SettingsFileName;
    for (TcxGridDBTableView* V : GridViews(this))
        V->StoreLayoutToIni(IniName, false, "", TcxGridLayoutOptions{gloFilter});
}

// Turns the window into the form without the archive list: hides the list and the buttons that
// work on it, and shrinks by their height. A non-zero FHiddenHeight marks it as done, so a second
// call changes nothing.
void TfrmPattern::ShowForArchive() {
    if (FHiddenHeight != 0) return;
    // At the design size this is 22 + 128 = 150. It is measured before the window shrinks, because
    // the list is anchored to the bottom and changes height with it.
    const Integer Lower = pnlArchive->GetHeight() + gridPatterns->GetHeight();
    FHiddenHeight = Lower;
    pnlArchive->SetVisible(false);
    gridPatterns->SetVisible(false);
    btnSaveAs->SetVisible(false);
    btnLoad->SetVisible(false);
    btnSave->SetVisible(false);
    // Import and Export move up into the places of the hidden Load and Save. The four buttons
    // share one width, so the row keeps its shape.
    btnImport->SetBounds(btnLoad->GetLeft(), btnLoad->GetTop(), btnImport->GetWidth(), btnImport->GetHeight());
    btnExport->SetBounds(btnSave->GetLeft(), btnSave->GetTop(), btnExport->GetWidth(), btnExport->GetHeight());
    // The least height has to come down first, for example from 732 to 582; otherwise the
    // constraint would stop the window from shrinking on the next line.
    GetConstraints()->SetMinHeight(GetConstraints()->GetMinHeight() - Lower);
    SetHeight(GetHeight() - Lower);
}

// Replaces the whole pattern, unsaved changes included, and refreshes what shows it. Load, Import
// and the list's focus go through here.
void TfrmPattern::SetPattern(const TPatternGrid& Pattern) {
    EditorPattern = Pattern;
    PatternChanged();
}

// Call this after EditorPattern has been changed as a whole or over a range. A download writes to
// EditorPattern directly and uses this as its callback. gridPatternSelectCell changes a single
// cell and repaints less.
void TfrmPattern::PatternChanged() {
    gridPattern->Invalidate();
    gridPreview->Invalidate();
    calculate_discriminated_area();
}

void TfrmPattern::calculate_discriminated_area() {
    lblDiscrim->SetCaption(RejectedAreaText(EditorPattern));
}

// Paints one cell of the editing grid: a heading, a plain cell, or a selected cell with the part
// of the red outline that falls in it. EditorPattern is read at paint time, so a change shows once
// the cell is invalidated.
void TfrmPattern::gridPatternDrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
    TCanvas* C = gridPattern->GetCanvas();
    C->GetBrush()->SetStyle(bsSolid);
    if (ACol < 1 || ARow < 1) {
        C->GetBrush()->SetColor(HeaderColor);
        C->FillRect(Rect);
        TFont* Font = C->GetFont();
        Font->SetName("Tahoma");
        Font->SetSize(6);
        Font->SetStyle(TFontStyles{});
        Font->SetColor(clBlack);
        const TRect Inner{Rect.Left + 2, Rect.Top + 2, Rect.Right - 2, Rect.Bottom - 2};
        // With a clear brush the text is drawn over the silver already filled in, without a box of
        // its own behind it.
        C->GetBrush()->SetStyle(bsClear);
        C->TextRect(Inner, Inner.Left, Inner.Top, gridPattern->GetCells(ACol, ARow));
        return;
    }
    // Get is asked just for cells 1 to 50 by 1 to 35, the range the pattern covers.
    if (ACol > PatternColumns || ARow > PatternRows) return;
    const bool Reject = EditorPattern.Get(ACol, ARow) == 1;
    const TGridRect S = gridPattern->GetSelection();
    // The selection includes its right and bottom cells, hence the comparisons with <=.
    const bool Selected = ACol >= S.Left && ACol <= S.Right && ARow >= S.Top && ARow <= S.Bottom;
    if (!Selected) {
        C->GetBrush()->SetColor(Reject ? EditorRejectColor : EditorAcceptColor);
        C->FillRect(Rect);
        return;
    }
    C->GetBrush()->SetColor(Reject ? EditorSelectedRejectColor : EditorSelectedAcceptColor);
    C->FillRect(Rect);
    // The outline runs two pixels wide inside the selection's edge cells.
    C->GetBrush()->SetColor(OutlineColor);
    // For a cell from 13 to 25 the left strip covers 13 and 14 and the right strip 23 and 24, as
    // the right edge of a rectangle is not part of it. An inner cell gets no strip, and a
    // selection of one cell gets all four.
    if (ACol == S.Left) C->FillRect(TRect{Rect.Left, Rect.Top, Rect.Left + 2, Rect.Bottom});
    if (ACol == S.Right) C->FillRect(TRect{Rect.Right - 2, Rect.Top, Rect.Right, Rect.Bottom});
    if (ARow == S.Top) C->FillRect(TRect{Rect.Left, Rect.Top, Rect.Right, Rect.Top + 2});
    if (ARow == S.Bottom) C->FillRect(TRect{Rect.Left, Rect.Bottom - 2, Rect.Right, Rect.Bottom});
}

// Applies the ticked automatic change to the cell about to take the focus and shows its position.
// The last argument, which could refuse the cell, is left untouched, so the focus moves in each
// case.
void TfrmPattern::gridPatternSelectCell(TObject*, Integer ACol, Integer ARow, bool&) {
    // The cell taking the focus, by a click or a key: once per change.
    if (ACol < 1 || ARow < 1 || ACol > PatternColumns || ARow > PatternRows) return;
    // The cell takes the focus; an automatic change waits for a transfer.
    const bool Auto = cbAutoAccept->GetChecked() || cbAutoReject->GetChecked() || cbAutoInvert->GetChecked();
    if (Auto && FMain->TransferActionsWait()) {
        lblPos->SetCaption(TwoDigits(ARow) + "-" + TwoDigits(ACol));
        return;
    }
    const Integer Old = EditorPattern.Get(ACol, ARow);
    Integer New = Old;
    // At most one box is ticked, so one of these lines applies at most. Invert turns 0 into 1 - 0
    // = 1 and 1 into 0.
    if (cbAutoAccept->GetChecked()) New = 0;
    if (cbAutoReject->GetChecked()) New = 1;
    if (cbAutoInvert->GetChecked()) New = 1 - New;
    // A cell that already has the wanted value is left alone. Otherwise just this cell is
    // repainted in the grid, while the small preview is redrawn whole.
    if (New != Old) {
        EditorPattern.Set(ACol, ARow, New);
        gridPattern->InvalidateCell(ACol, ARow);
        gridPreview->Invalidate();
    }
    calculate_discriminated_area();
    // The arguments are used rather than the grid's row and column, because the event comes before
    // the focus moves and the grid still reports the old cell.
    lblPos->SetCaption(TwoDigits(ARow) + "-" + TwoDigits(ACol));
}

void TfrmPattern::gridPatternMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    // Remembers the cell under the press, so that gridPatternMouseMove can tell a drag to another
    // cell from a small movement within the same one.
    FPressed = gridPattern->MouseCoord(X, Y);
}

void TfrmPattern::gridPatternMouseMove(TObject*, TShiftState Shift, int X, int Y) {
    if (!Shift.Contains(ssLeft)) return;
    if (gridPattern->MouseCoord(X, Y) == FPressed) return;
    // The outline moves with the growing range.
    const TGridRect S = gridPattern->GetSelection();
    // The whole range is repainted, not just its rim: a cell that was on the edge a moment ago may
    // now lie inside and still carry its strip of outline.
    for (Integer R = S.Top; R <= S.Bottom; ++R)
        for (Integer C = S.Left; C <= S.Right; ++C)
            gridPattern->InvalidateCell(C, R);
}

// The preview has no headings, so its cells count from 0 while the pattern counts from 1: preview
// cell (0, 0) shows pattern cell (1, 1), and (49, 34) shows (50, 35).
void TfrmPattern::gridPreviewDrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
    if (ACol < 0 || ARow < 0 || ACol >= PatternColumns || ARow >= PatternRows) return;
    TCanvas* C = gridPreview->GetCanvas();
    C->GetBrush()->SetStyle(bsSolid);
    C->GetBrush()->SetColor(EditorPattern.Get(ACol + 1, ARow + 1) == 1 ? EditorRejectColor : EditorAcceptColor);
    C->FillRect(Rect);
}

// Sets or flips the selected cells, which is the focused cell alone when nothing has been dragged
// out. A refused call returns before the click sound, so silence means that nothing changed.
void TfrmPattern::ApplyRange(TRangeOperation Operation) {
    // A download fills the pattern being edited.
    if (FMain->TransferActionsWait()) return;
    const TGridRect S = gridPattern->GetSelection();
    // The bounds are held to the pattern, so a selection that touched a heading row or column
    // would not write outside it.
    for (Integer Col = std::max(1, S.Left); Col <= std::min(PatternColumns, S.Right); ++Col)
        for (Integer Row = std::max(1, S.Top); Row <= std::min(PatternRows, S.Bottom); ++Row) {
            // Invert goes by each cell's own value, so a mixed range swaps its accepted and
            // rejected cells instead of becoming uniform.
            const Integer Old = EditorPattern.Get(Col, Row);
            EditorPattern.Set(Col, Row,
                              Operation == TRangeOperation::Accept   ? 0
                              : Operation == TRangeOperation::Reject ? 1
                                                                     : 1 - Old);
        }
    PatternChanged();
    PlayClickSound();
}

void TfrmPattern::btnAcceptClick(TObject*) {
    ApplyRange(TRangeOperation::Accept);
}

void TfrmPattern::btnRejectClick(TObject*) {
    ApplyRange(TRangeOperation::Reject);
}

void TfrmPattern::btnInvertClick(TObject*) {
    ApplyRange(TRangeOperation::Invert);
}

// Makes the three boxes exclusive. Unticking another box raises this event again for that box, but
// as it is no longer ticked the nested call clears nothing and the chain ends. Unticking the last
// box leaves plain editing.
void TfrmPattern::cbAutoPropertiesChange(TObject* Sender) {
    if (auto* Box = dynamic_cast<TcxCheckBox*>(Sender); Box != nullptr && Box->GetChecked())
        for (TcxCheckBox* Other : {cbAutoAccept, cbAutoReject, cbAutoInvert})
            if (Other != Box && Other->GetChecked()) Other->SetChecked(false);
    PlayClickSound();
}

void TfrmPattern::btnShowDetailsClick(TObject*) {
    PlayClickSound();
    pcPattern->SetActivePage(tsDetails);
}

void TfrmPattern::btnShowPatternClick(TObject*) {
    PlayClickSound();
    pcPattern->SetActivePage(tsPattern);
}

// Passes the change to the highlight first, then loads the focused record's pattern into the
// editor. The pattern comes from the table's current record, not from AFocusedRecord, which is
// just tested for null.
void TfrmPattern::ViewPatternsFocusedRecordChanged(TcxCustomGridTableView* Sender,
                                                   TcxCustomGridRecord* APrevFocusedRecord,
                                                   TcxCustomGridRecord* AFocusedRecord,
                                                   bool ANewItemRecordFocusingChanged) {
    FHighlight->FocusedRecordChanged(Sender, APrevFocusedRecord, AFocusedRecord, ANewItemRecordFocusingChanged);
    FHighlight->Guarded("focused record", [&] {
        // Save As clears FFollowArchiveFocus while it adds its record. A null record or an empty
        // archive has no pattern to take.
        if (!FFollowArchiveFocus || AFocusedRecord == nullptr || Archive()->GetRecordCount() == 0) return;
        // Taking the focused record's pattern is a Load: the editor's download
        // under way would replace it.
        if (FMain->TransferActionsWait()) return;
        SetPattern(PatternFromText(Archive()->FieldByName("PATTERN")->GetAsString()));
    });
}

// Runs when the list's data change and sets what depends on there being a record. The same test
// covers both directions, so the editors open again as soon as a first record arrives.
void TfrmPattern::ViewPatternsDataControllerDataChanged(TcxCustomDataController*) {
    // The buttons may already be gone while the window is freed.
    if (IsDestroying()) return;
    FHighlight->Guarded("data changed", [this] {
        const bool Any = ViewPatterns != nullptr && ViewPatterns->GetDataController()->GetRecordCount() > 0;
        // Load reads the current record and Save writes to an existing one, so both need at least
        // one. Save As makes its own record and stays enabled.
        btnLoad->SetEnabled(Any);
        btnSave->SetEnabled(Any);
        // The archive takes no record from here but by "Save As": typed into
        // an empty archive, text would make an unlisted record and be lost,
        // so the record's editors wait for a record.
        for (Integer I = 0; I < GetComponentCount(); ++I)
            if (auto* Edit = dynamic_cast<TcxCustomEdit*>(GetComponent(I)))
                if (dynamic_cast<TcxDBEditDataBinding*>(Edit->GetDataBinding()) != nullptr)
                    Edit->GetProperties()->SetReadOnly(!Any);
    });
}

// Focusing a record has already loaded its pattern; this reads it again from the archive and so
// drops the changes made since.
void TfrmPattern::btnLoadClick(TObject*) {
    PlayClickSound();
    if (FMain->TransferActionsWait()) return;
    if (Archive()->GetRecordCount() == 0) return;
    SetPattern(PatternFromText(Archive()->FieldByName("PATTERN")->GetAsString()));
}

void TfrmPattern::btnSaveClick(TObject*) {
    PlayClickSound();
    if (FMain->TransferActionsWait()) return;
    FMain->GetCopies()->SavePattern(EditorPattern);
}

void TfrmPattern::btnSaveAsClick(TObject*) {
    PlayClickSound();
    if (FMain->TransferActionsWait()) return;
    // The new record takes the focus; the pattern being edited stays.
    FFollowArchiveFocus = false;
    // The guard sets the flag again however the method is left, including by an exception. If it
    // stayed false, the list would stop loading patterns for the rest of the window's life.
    ScopeGuard Follow([this] { FFollowArchiveFocus = true; });
    FMain->GetCopies()->SavePatternAs(EditorPattern);
}

void TfrmPattern::btnImportClick(TObject*) {
    PlayClickSound();
    if (FMain->TransferActionsWait()) return;
    // An empty name means that no file was chosen, and the pattern stays as it is.
    const AnsiString Name = AskFileName(FMain->OpenDialog, EditorPatternFileKind);
    if (Name.empty()) return;
    // The file is read before SetPattern runs, so an import that raises an error leaves the edited
    // pattern unchanged.
    SetPattern(FMain->GetFiles()->ImportPattern(Name));
}

void TfrmPattern::btnExportClick(TObject*) {
    PlayClickSound();
    if (FMain->TransferActionsWait()) return;
    const AnsiString Name = AskFileName(FMain->SaveDialog, EditorPatternFileKind);
    if (!Name.empty()) FMain->GetFiles()->ExportPattern(EditorPattern, Name);
}

// Hands the link a pointer to EditorPattern and a callback that uses this window. Both are good
// just as long as the window lives, which is why FormClose and BeforeDestruction report the editor
// closed.
void TfrmPattern::btnPatternDownloadClick(TObject*) {
    // The link plays the click, and refuses while a download runs.
    FMain->GetTransfers()->DownloadPatternForEditor(SlotOfText(ComboText(cbPatternDownload)), &EditorPattern,
                                                    [this] { PatternChanged(); });
}

void TfrmPattern::btnPatternUploadClick(TObject*) {
    // Sends the pattern as it stands in the editor; it need not have been saved to the archive
    // first.
    FMain->GetTransfers()->UploadPattern(SlotOfText(ComboText(cbPatternUpload)), EditorPattern);
}

// Writes the edited pattern back to where the editor was opened from, then closes. CallerTag
// chooses the target, and the selected slot is updated as well whichever caller it was.
void TfrmPattern::btnAcceptAndCloseClick(TObject*) {
    // What is accepted would be the pattern from before a download that
    // still runs; Exit still leaves.
    if (FMain->TransferActionsWait()) return;
    TPatternArrays& Patterns = FMain->GetPatterns();
    if (CallerTag == PatternEditorCallerMode) {
        // The mode is read from the main window's box at this moment, not from when the editor
        // opened. Without that box the value is -1, and IsLiveMode decides whether a mode pattern
        // is written at all.
        const Integer Mode = FMain->cbMode != nullptr ? LiveModeOf(ComboText(FMain->cbMode)) : -1;
        if (IsLiveMode(Mode)) Patterns.ModePattern(Mode) = EditorPattern;
    } else if (CallerTag == PatternEditorCallerArchive) {
        // The pattern in memory and the PATTERN field of the current record are both set, so that
        // they agree. With an empty archive just the one in memory is set.
        Patterns.ArchivePattern = EditorPattern;
        TDataSet* T = Archive();
        if (T->GetRecordCount() > 0)
            EditAndPost(T, [&] { T->FieldByName("PATTERN")->SetAsString(PatternToText(EditorPattern)); });
    }
    // Checked on its own, after the branches above: the selected slot's copy takes the same
    // pattern, provided the number is a real slot.
    if (IsPatternSlot(Patterns.SelectedPatternSlot)) Patterns.Slot(Patterns.SelectedPatternSlot) = EditorPattern;
    Close();
}

// The button shows what the next click will do, so glyph and hint change together with the
// window's state.
void TfrmPattern::btnMaximizeClick(TObject*) {
    PlayClickSound();
    if (GetWindowState() == wsMaximized) {
        SetWindowState(wsNormal);
        LoadButtonGlyph(btnMaximize, "maximize");
        btnMaximize->SetHint("Maximize");
    } else {
        SetWindowState(wsMaximized);
        LoadButtonGlyph(btnMaximize, "restore");
        btnMaximize->SetHint("Restore");
    }
}

// Closes without handing EditorPattern back. Edits to the record's details are still posted,
// because FormClose does that for each way of closing.
void TfrmPattern::btnExitClick(TObject*) {
    PlayClickSound();
    Close();
}
