// The backup page " Backup && Restore ": everything the detector holds as one
// record of the backup archive (tbBm), the whole-detector download and
// upload, the ".duzuz" image, and below the archive an overview of the
// current record on a seven-page pager, whose last page selects the records
// to print.
//
// The page, top to bottom (page coordinates at the design size 800 x 514;
// 784 x 530 at the smallest window):
//   8          Save As, Save, Load | Download, Upload | Export, Import
//   40..228    the archive, growing with the window
//   236..506   the overview pager (48-pixel tabs on a silver strip), kept at
//              the bottom, growing in width
// On the overview's pages (AdvOfficePager0 and AdvOfficePager2..7, in tab
// order) the values stand in two columns of captions and values, 28 pixels
// a row; the print page holds "Print selected" and the print list.
#include "controls/GlowButtonAppearance.h"
#include "controls/JvImageButton.h"
#include "controls/pager/AdvOfficePager.h"
#include "controls/pager/AdvOfficePagerStylers.h"
#include "core/EventLog.h"
#include "core/MainForm.h"
#include "core/NamedCopies.h"
#include "core/PageLayout.h"
#include "core/ProgramTables.h"
#include "core/SavedCopyView.h"
#include "core/Sounds.h"
#include "core/TransferBatches.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/Menus.h"
#include "storage/memtable/MemTable.h"
#include "ui/editframework/cxEditProperties.h"
#include "ui/editors/cxCheckBox.h"
#include "ui/editors/cxComboBox.h"
#include "ui/editors/cxDBEdit.h"
#include "ui/editors/cxDBEditDataBinding.h"
#include "ui/editors/cxImage.h"
#include "ui/editors/cxLabel.h"
#include "ui/foundation/cxLookAndFeel.h"
#include "ui/foundation/cxPageControl.h"
#include "ui/grid/cxGrid.h"
#include "ui/grid/cxGridComponentMeta.h"
#include "ui/grid/cxGridDBTableView.h"
#include "ui/grid/cxGridLevel.h"
#include "ui/grid/cxNavigatorControlButtons.h"

namespace {

// The page (see the picture above).
constexpr Integer Left = 12, ButtonsTop = 8, ButtonHeight = 25, ButtonWidth = 88;
constexpr Integer PageHeight = 514, PageWidth = 800;
constexpr Integer PagerHeight = 270, PagerTop = PageHeight - 8 - PagerHeight;
constexpr Integer ListTop = 40, ListBottom = PagerTop - 8;
constexpr Integer FullWidth = PageWidth - 2 * Left;

// The overview's pages: grey, black captions, values in bold: the record's
// own numbers and texts (bound labels, each in a small grey panel) money
// green, the ones the program words from the record white.
constexpr TColor OverviewColor = clGray;
constexpr Integer ColumnA = 16, ColumnB = 400, ValueOffset = 150, ValueWidth = 200;
constexpr Integer CaptionWidth = 144, RowTop0 = 12, RowPitch = 28;
constexpr Integer OverviewTabHeight = 48;
constexpr TColor OverviewTabGround = clSilver;

constexpr const char* OverviewPages[] = {"AdvOfficePager0", "AdvOfficePager2", "AdvOfficePager3",
                                         "AdvOfficePager4", "AdvOfficePager5", "AdvOfficePager6",
                                         "AdvOfficePager7"};
// The tabs' texts, blanks as the window has them.
constexpr const char* OverviewCaptions[] = {"User    ", "Discrim. ", "Sensitiv.",   "Audio   ",
                                            "Expert  ", "Prefer. ",  "Print       "};

constexpr Integer RowTop(Integer Row) {
    return RowTop0 + RowPitch * Row;
}

constexpr TPageItem Button(const char* Name, Integer X, const char* Text, const char* Events,
                           bool Enabled = true) {
    return {.Name = Name,
            .Kind = TPageItemKind::ImageButton,
            .Left = X,
            .Top = ButtonsTop,
            .Width = ButtonWidth,
            .Height = ButtonHeight,
            .Caption = Text,
            .Events = Events,
            .Enabled = Enabled};
}

// A caption on an overview page, in column X, row Row.
constexpr TPageItem Caption(const char* Name, const char* Page, Integer X, Integer Row, const char* Text) {
    return {.Name = Name,
            .Kind = TPageItemKind::Label,
            .Parent = Page,
            .Left = X,
            .Top = RowTop(Row) + 2,
            .Width = CaptionWidth,
            .Height = 17,
            .Caption = Text,
            .Color = OverviewColor,
            .FontColor = clBlack};
}
// A value the program writes from the record, in column X, row Row.
constexpr TPageItem Value(const char* Name, const char* Page, Integer X, Integer Row) {
    return {.Name = Name,
            .Kind = TPageItemKind::Label,
            .Parent = Page,
            .Left = X + ValueOffset,
            .Top = RowTop(Row) + 2,
            .Width = ValueWidth,
            .Height = 17,
            .Caption = "",
            .Color = OverviewColor,
            .FontColor = clWhite,
            .Bold = true};
}
// A value bound to its field on dsB: the label inside a small grey panel of
// its own (BoundPanel, in column X, row Row), the label where Value would
// stand it.
constexpr Integer BoundInset = 2;
constexpr TPageItem BoundPanel(const char* Panel, const char* Page, Integer X, Integer Row) {
    return {.Name = Panel,
            .Kind = TPageItemKind::Panel,
            .Parent = Page,
            .Left = X + ValueOffset - BoundInset,
            .Top = RowTop(Row) + 2 - BoundInset,
            .Width = ValueWidth + 2 * BoundInset,
            .Height = 17 + 2 * BoundInset,
            .Color = OverviewColor};
}
constexpr TPageItem BoundValue(const char* Name, const char* Panel, const char* Field) {
    return {.Name = Name,
            .Kind = TPageItemKind::DBLabel,
            .Parent = Panel,
            .Left = BoundInset,
            .Top = BoundInset,
            .Width = ValueWidth,
            .Height = 17,
            .DataSource = "dsB",
            .DataField = Field,
            .Color = OverviewColor,
            .FontColor = clMoneyGreen,
            .Bold = true};
}
TControl* MakeArchive(TComponent* Owner, const TPageItem&) {
    auto* Form = static_cast<TfrmMain*>(Owner);
    Form->BackupCopies = new TSavedCopyView(Owner, Form->GetEventLog(), {"gridBackup", "viewBackup", "NAME"},
                                            Form->GetTables()->dsB);
    return Form->BackupCopies->GetGrid();
}

TControl* MakePager(TComponent* Owner, const TPageItem&) {
    // The grey look the whole overview shares.
    auto* Styler = new TAdvOfficePagerOfficeStyler(Owner);
    Styler->SetName("AdvOfficePagerOfficeStyler1");
    TTabAppearance* T = Styler->GetTabAppearance();
    for (Integer I = tcColor; I <= tcColorMirrorDisabledTo; ++I)
        T->SetColorValue(I, clGray);
    for (Integer I = tcHighLightColor; I <= tcHighLightColorDown; ++I)
        T->SetColorValue(I, clGray);
    T->SetColorValue(tcColor, clBlack);
    T->SetColorValue(tcColorTo, clBlack);
    T->SetColorValue(tcColorMirror, clBlack);
    T->SetColorValue(tcColorMirrorTo, clBlack);
    T->SetBorderColor(clGray);
    T->SetBorderColorSelected(clGray);
    T->SetBorderColorSelectedHot(clGray);
    T->SetBorderColorDisabled(clGray);
    T->SetBorderColorHot(clSilver);
    T->SetBorderColorDown(clNone);
    T->SetTextColor(clSilver);
    T->SetTextColorHot(clWhite);
    T->SetTextColorSelected(clBlack);
    T->SetTextColorDisabled(clGray);
    T->SetShadowColor(clBlack);
    T->GetFont()->SetStyle(TFontStyles{fsBold});
    T->GetBackGround()->SetColor(clBlack);
    T->GetBackGround()->SetColorTo(clBlack);
    TVistaBackground* P = Styler->GetPageAppearance();
    P->SetColor(OverviewColor);
    P->SetColorTo(OverviewColor);
    P->SetColorMirror(OverviewColor);
    P->SetColorMirrorTo(OverviewColor);
    P->SetBorderColor(clGray);
    TGlowButtonAppearance* G = Styler->GetGlowButtonAppearance();
    for (Integer I = 0; I < gcCount; ++I)
        G->SetColorValue(I, clGray);

    auto* Pager = new TAdvOfficePager(Owner);
    Pager->SetAdvOfficePagerStyler(Styler);
    Pager->GetButtonSettings()->SetCloseButton(false);
    Pager->GetButtonSettings()->SetPageListButton(false);
    Pager->GetButtonSettings()->SetClosedListButton(false);
    // Tall tabs with plain captions, drawn over the page behind.
    Pager->GetTabSettings()->SetHeight(OverviewTabHeight);
    Pager->SetAntiAlias(aaNone);
    Pager->SetTabReorderIndicatorColor(clMoneyGreen);
    Pager->SetTransparent(true);
    Pager->SetTabStop(true);
    return Pager;
}

TControl* MakeTextEdit(TComponent* Owner, const TPageItem&) {
    auto* Edit = new TcxDBTextEdit(Owner);
    Edit->AfterConstruction();
    return Edit;
}
// A user field of the current backup, edited in place, in column X, row Row.
constexpr TPageItem UserEdit(const char* Name, const char* Page, Integer X, Integer Row, const char* Field) {
    return {.Name = Name,
            .Kind = TPageItemKind::Custom,
            .Parent = Page,
            .Left = X + ValueOffset,
            .Top = RowTop(Row),
            .Width = ValueWidth,
            .Height = 21,
            .DataSource = "dsB",
            .DataField = Field,
            .Create = MakeTextEdit};
}

TControl* MakeAvatar(TComponent* Owner, const TPageItem&) {
    auto* Image = new TcxDBImage(Owner);
    Image->AfterConstruction();
    TcxImageProperties* P = Image->GetImageProperties();
    P->SetStretch(true);
    P->SetGraphicClass(TJPEGImage::ClassRef());
    // The picture is shown, not worked in: no dotted frame over it.
    P->SetShowFocusRect(false);
    return Image;
}

// The print selection: the print flag as a check box (its only editable
// column), name and description; deletion as in the archive.
TControl* MakePrintList(TComponent* Owner, const TPageItem&) {
    auto* Form = static_cast<TfrmMain*>(Owner);
    // Made first, so that it outlives the grid whose events it serves.
    auto* Highlight = new TFocusedCellHighlight(Owner, Form->GetEventLog());
    Highlight->SetName("viewBackupPHighlight");
    Form->BackupPrintHighlight = Highlight;
    auto* Grid = cxCreateGridComponent<TcxGrid>(Owner);
    Grid->SetName("gridBackupP");
    Grid->SetTabStop(true);
    Grid->GetLookAndFeel()->SetKind(lfUltraFlat);
    Grid->GetRootLevelOptions()->SetDetailFrameColor(clGray);
    auto* Level = new TcxGridLevel(Owner);
    Level->SetName("gridBackupPLevel");
    Grid->GetRootLevel()->AddChild(Level);
    auto* View = cxCreateGridComponent<TcxGridDBTableView>(Owner);
    View->SetName("viewBackupP");
    Level->SetGridView(View);
    Form->viewBackupP = View;

    struct TColumnDef {
        const char* Name;
        const char* Field;
        const char* Caption;
        Integer Width;
    };
    static constexpr TColumnDef Columns[] = {{"viewBackupPprint", "PRINT", " Print", 50},
                                             {"viewBackupPname", "NAME", " Name", 180},
                                             {"viewBackupPdescript", "DESCRIPT", " Description", 240}};
    TcxGridDBDataController* D = View->GetDataController();
    D->SetKeyFieldNames("IDX");
    for (const TColumnDef& C : Columns) {
        auto* Column = static_cast<TcxGridDBColumn*>(View->CreateColumn());
        Column->SetName(C.Name);
        Column->GetDataBinding()->SetFieldName(C.Field);
        Column->SetCaption(C.Caption);
        Column->SetWidth(C.Width);
    }
    auto* Print = View->GetColumn(0);
    Print->SetPropertiesClass(TcxCheckBoxProperties::ClassRef());
    Print->GetProperties()->ImmediatePost = true;
    // A record never marked is not printed: it shows as unmarked.
    static_cast<TcxCheckBoxProperties*>(Print->GetProperties())->SetNullStyle(nssUnchecked);
    SetDescriptionColumn(View->GetColumn(2));
    View->GetColumn(1)->GetOptions()->SetEditing(false);
    View->GetColumn(2)->GetOptions()->SetEditing(false);
    D->SetDataSource(Form->GetTables()->dsB);

    SetArchiveListOptions(View, true);
    Highlight->Attach(Grid, View);
    return Grid;
}

constexpr const char* U = "AdvOfficePager0";  // User
constexpr const char* Di = "AdvOfficePager2"; // Discrim.
constexpr const char* Se = "AdvOfficePager3"; // Sensitiv.
constexpr const char* Au = "AdvOfficePager4"; // Audio
constexpr const char* Ex = "AdvOfficePager5"; // Expert
constexpr const char* Pr = "AdvOfficePager6"; // Prefer.
constexpr const char* Pt = "AdvOfficePager7"; // Print
constexpr Integer A = ColumnA, B = ColumnB;

constexpr TPageItem BackupItems[] = {
    // "Save" shares the handler of "Save As": the sender tells which.
    Into<&TfrmMain::btnBSaveAsNew>(Button("btnBSaveAsNew", Left, "Save As", "OnClick=btnBSaveAsNewClick")),
    Into<&TfrmMain::btnBSave>(Button("btnBSave", Left + 92, "Save", "OnClick=btnBSaveAsNewClick", false)),
    Into<&TfrmMain::btnBLoad>(Button("btnBLoad", Left + 184, "Load", "OnClick=btnBLoadClick", false)),
    // Transfer buttons start disabled: the connection enables them.
    Into<&TfrmMain::btnBDownload>(
        Button("btnBDownload", Left + 292, "Download", "OnClick=btnBDownloadClick", false)),
    Into<&TfrmMain::btnBUpload>(Button("btnBUpload", Left + 384, "Upload", "OnClick=btnBUploadClick", false)),
    Into<&TfrmMain::btnBExport>(Button("btnBExport", Left + 492, "Export", "OnClick=btnBExportClick")),
    Into<&TfrmMain::btnBImport>(Button("btnBImport", Left + 584, "Import", "OnClick=btnBImportClick")),
    {.Name = "gridBackup",
     .Kind = TPageItemKind::Custom,
     .Left = Left,
     .Top = ListTop,
     .Width = FullWidth,
     .Height = ListBottom - ListTop,
     .Anchors = TAnchors{akLeft, akTop, akRight, akBottom},
     .Create = MakeArchive},
    // The overview's tabs are drawn over what lies behind the pager: the
    // tabs not selected show only their black captions, which need a light
    // ground (the page itself is black).
    {.Name = "pnlOverview",
     .Kind = TPageItemKind::Panel,
     .Left = Left,
     .Top = PagerTop,
     .Width = FullWidth,
     .Height = PagerHeight,
     .Anchors = TAnchors{akLeft, akRight, akBottom},
     .Color = OverviewTabGround},
    {.Name = "AdvOfficePager1",
     .Kind = TPageItemKind::Custom,
     .Parent = "pnlOverview",
     .Left = 0,
     .Top = 0,
     .Width = FullWidth,
     .Height = PagerHeight,
     .Anchors = TAnchors{akLeft, akTop, akRight, akBottom},
     .Create = MakePager,
     .Ref = PageRef<&TfrmMain::AdvOfficePager1>()},
};

// The overview's pages' contents, once the pages exist.
constexpr TPageItem OverviewItems[] = {
    Caption("lblQUserName", U, A, 0, "Name"),
    UserEdit("edQUserName", U, A, 0, "USERNAME"),
    Caption("lblQUserNick", U, A, 1, "Nick Name"),
    UserEdit("edQUserNick", U, A, 1, "USERNICK"),
    Caption("lblQUserCountry", U, A, 2, "Country"),
    UserEdit("edQUserCountry", U, A, 2, "USERCNTRY"),
    Caption("lblQUserAvatar", U, B, 0, "Avatar"),
    {.Name = "cxDBImage1",
     .Kind = TPageItemKind::Custom,
     .Parent = U,
     .Left = B + ValueOffset,
     .Top = RowTop(0),
     .Width = 160,
     .Height = 200,
     .Hint = "Double click to load a picture",
     .DataSource = "dsB",
     .DataField = "USERAVATAR",
     .Events = "OnDblClick=cxDBImage1DblClick",
     .ImmediatePost = true,
     .Create = MakeAvatar,
     .Ref = PageRef<&TfrmMain::cxDBImage1>()},

    Caption("lblQSmartFind", Di, A, 0, "SmartFind"),
    {.Name = "gridPSmartFindB",
     .Kind = TPageItemKind::Custom,
     .Parent = Di,
     .Left = A + ValueOffset,
     .Top = RowTop(0),
     .Width = SmallGridWidth,
     .Height = SmallGridHeight,
     .Create = MakePatternPreview,
     .Ref = PageRef<&TfrmMain::gridPSmartFindB>()},

    Caption("lblQSensitivity", Se, A, 0, "Sensitivity"),
    Into<&TfrmMain::lblQsens>(Value("lblQsens", Se, A, 0)),
    Caption("lblQManualLevel", Se, A, 1, "Manual Level"),
    BoundPanel("pnlQsensmlvl", Se, A, 1),
    BoundValue("lblQsensmlvl", "pnlQsensmlvl", "SMANLVL"),
    Caption("lblQAutoLevel", Se, A, 2, "Auto Level"),
    Into<&TfrmMain::lblQsensalvl>(Value("lblQsensalvl", Se, A, 2)),

    Caption("lblQThresholdLevel", Au, A, 0, "Threshold Level"),
    BoundPanel("pnlQaudiotrlvl", Au, A, 0),
    BoundValue("lblQaudiotrlvl", "pnlQaudiotrlvl", "AUDIOTRLVL"),
    Caption("lblQVolumeLimit", Au, A, 1, "Volume Limit"),
    BoundPanel("pnlQaudiovolim", Au, A, 1),
    BoundValue("lblQaudiovolim", "pnlQaudiovolim", "AUDIOVOLIM"),
    Caption("lblQThresholdPitch", Au, A, 2, "Threshold Pitch"),
    BoundPanel("pnlQaudiotrpit", Au, A, 2),
    BoundValue("lblQaudiotrpit", "pnlQaudiotrpit", "AUDIOTRPIT"),
    Caption("lblQVolumeGain", Au, A, 3, "Volume Gain"),
    BoundPanel("pnlQavolgain", Au, A, 3),
    BoundValue("lblQavolgain", "pnlQavolgain", "AVOLGAIN"),
    Caption("lblQResponse", Au, B, 0, "Response"),
    BoundPanel("pnlQaresponse", Au, B, 0),
    BoundValue("lblQaresponse", "pnlQaresponse", "ARESPONSE"),
    Caption("lblQNoOfTones", Au, B, 1, "Number of Tones"),
    BoundPanel("pnlQanooftone", Au, B, 1),
    BoundValue("lblQanooftone", "pnlQanooftone", "ANOOFTONE"),
    Caption("lblQToneIDSounds", Au, B, 2, "Tone ID Sounds"),
    Into<&TfrmMain::lblQsounds>(Value("lblQsounds", Au, B, 2)),
    Caption("lblQToneIDVariability", Au, B, 3, "Tone ID Variability"),
    BoundPanel("pnlQatoneidva", Au, B, 3),
    BoundValue("lblQatoneidva", "pnlQatoneidva", "ATONEIDVA"),
    Caption("lblQToneIDLimits", Au, B, 4, "Tone ID Limits"),
    BoundPanel("pnlQatoneidli", Au, B, 4),
    BoundValue("lblQatoneidli", "pnlQatoneidli", "ATONEIDLI"),

    Caption("lblQRecoveryDeepCaption", Ex, A, 0, "Recovery Deep"),
    Into<&TfrmMain::lblQRecoveryDeep>(Value("lblQRecoveryDeep", Ex, A, 0)),
    Caption("lblQRecoveryFastCaption", Ex, A, 1, "Recovery Fast"),
    Into<&TfrmMain::lblQRecoveryFast>(Value("lblQRecoveryFast", Ex, A, 1)),
    Caption("lblQTrashDensityCaption", Ex, A, 2, "Trash Density"),
    Into<&TfrmMain::lblQTrashDensity>(Value("lblQTrashDensity", Ex, A, 2)),
    Caption("lblQGroundCaption", Ex, A, 3, "Ground"),
    Into<&TfrmMain::lblQGround>(Value("lblQGround", Ex, A, 3)),
    Caption("lblQNoiseCancel", Ex, B, 0, "Noise Cancel"),
    BoundPanel("pnlQncancel", Ex, B, 0),
    BoundValue("lblQncancel", "pnlQncancel", "NCANCEL"),

    Caption("lblQContrastCaption", Pr, A, 0, "Contrast"),
    BoundPanel("pnlQcontrast", Pr, A, 0),
    BoundValue("lblQcontrast", "pnlQcontrast", "CONTRAST"),
    Caption("lblQPinpointModeCaption", Pr, A, 1, "Pinpoint Mode"),
    Into<&TfrmMain::lblQPinpointMode>(Value("lblQPinpointMode", Pr, A, 1)),
    Caption("lblQShowSensitivityCaption", Pr, A, 2, "Show Sensitivity"),
    Into<&TfrmMain::lblQShowSensitivity>(Value("lblQShowSensitivity", Pr, A, 2)),
    Caption("lblQShowModeInfoCaption", Pr, A, 3, "Show Mode Info"),
    Into<&TfrmMain::lblQShowModeInfo>(Value("lblQShowModeInfo", Pr, A, 3)),
    Caption("lblQDisplayTimeoutCaption", Pr, A, 4, "Display Timeout"),
    Into<&TfrmMain::lblQDisplayTimeout>(Value("lblQDisplayTimeout", Pr, A, 4)),

    // Its handler opens the print form (MainFormPrint.cpp).
    {.Name = "btnPrint",
     .Kind = TPageItemKind::ImageButton,
     .Parent = Pt,
     .Left = A,
     .Top = RowTop(0),
     .Width = 120,
     .Height = ButtonHeight,
     .Caption = "Print selected",
     .Events = "OnClick=btnPrintClick",
     .Ref = PageRef<&TfrmMain::btnPrint>()},
    {.Name = "gridBackupP",
     .Kind = TPageItemKind::Custom,
     .Parent = Pt,
     .Left = A + ValueOffset,
     .Top = 8,
     .Width = 0,
     .Height = 0,
     .Anchors = TAnchors{akLeft, akTop, akRight, akBottom},
     .Create = MakePrintList,
     .Ref = PageRef<&TfrmMain::gridBackupP>()},
};

// The eleven labels written from the current record (the first text for
// true, the second for false; the auto level has its own texts).
struct TOverviewLabel {
    TcxLabel* TfrmMain::*Label;
    const char* Field;
    const char* OnText;
    const char* OffText;
};
constexpr TOverviewLabel OverviewLabels[] = {
    {&TfrmMain::lblQsens, "SENS", "Manual", "Auto"},
    {&TfrmMain::lblQsounds, "ATONEIDSN", "Conduct", "Ferrous"},
    {&TfrmMain::lblQRecoveryDeep, "RECDEEP", "ON", "OFF"},
    {&TfrmMain::lblQRecoveryFast, "RECFAST", "ON", "OFF"},
    {&TfrmMain::lblQTrashDensity, "TRASHDENS", "Low", "High"},
    {&TfrmMain::lblQGround, "GROUND", "Neutral", "Difficult"},
    {&TfrmMain::lblQPinpointMode, "PPMODE", "Sizing", "Normal"},
    {&TfrmMain::lblQShowSensitivity, "SHOWSENS", "ON", "OFF"},
    {&TfrmMain::lblQShowModeInfo, "SHOWMODINF", "ON", "OFF"},
    {&TfrmMain::lblQDisplayTimeout, "DISPLTOUT", "ON", "OFF"},
};

// The auto level's text: "A" for 0, signed otherwise; null outside -3..3.
const char* AutoLevelText(Integer Level) {
    static constexpr const char* Texts[] = {"-3", "-2", "-1", "A", "+1", "+2", "+3"};
    return Level >= -3 && Level <= 3 ? Texts[Level + 3] : nullptr;
}

} // namespace

void TfrmMain::BuildBackupPage() {
    BuildPage(this, tsBackup, BackupItems);
    gridBackup = BackupCopies->GetGrid();
    viewBackup = BackupCopies->GetView();

    // The pages, once the pager has its place.
    TAdvOfficePage* Pages[std::size(OverviewPages)];
    for (std::size_t I = 0; I < std::size(OverviewPages); ++I) {
        auto* Page = new TAdvOfficePage(this);
        Page->SetName(OverviewPages[I]);
        Page->SetCaption(OverviewCaptions[I]);
        Page->SetShowClose(false);
        Page->SetAdvOfficePager(AdvOfficePager1);
        Pages[I] = Page;
    }
    AdvOfficePager0 = Pages[0];
    AdvOfficePager1->SetActivePage(AdvOfficePager0);
    AdvOfficePager1->OnTabClick = TTabClickEvent(this, &TfrmMain::AdvOfficePager1TabClick);
    // The print list fills its page less its left column, at the page's size.
    TAdvOfficePage* PrintPage = Pages[6];
    std::vector<TPageItem> Items(std::begin(OverviewItems), std::end(OverviewItems));
    TPageItem& PrintList = Items.back();
    PrintList.Width = PrintPage->GetClientWidth() - PrintList.Left - 8;
    PrintList.Height = PrintPage->GetClientHeight() - 2 * PrintList.Top;
    const std::vector<TControl*> Built = BuildPage(this, tsBackup, Items);

    gridPSmartFindB->OnDrawCell = TDrawCellEvent(this, &TfrmMain::gridPSmartFindBDrawCell);
    // Numbers and texts alike start at the value column.
    for (std::size_t I = 0; I < Items.size(); ++I)
        if (Items[I].Kind == TPageItemKind::DBLabel)
            static_cast<TcxDBLabel*>(Built[I])->GetProperties()->GetAlignment()->SetHorz(taLeftJustify);

    pmBackupP = new TPopupMenu(this);
    pmBackupP->SetName("pmBackupP");
    SelectAll1 = new TMenuItem(this);
    SelectAll1->SetName("SelectAll1");
    SelectAll1->SetCaption("Select All");
    SelectAll1->SetOnClick(TNotifyEvent(this, &TfrmMain::SelectAll1Click));
    DeselectAll1 = new TMenuItem(this);
    DeselectAll1->SetName("DeselectAll1");
    DeselectAll1->SetCaption("Deselect All");
    DeselectAll1->SetOnClick(TNotifyEvent(this, &TfrmMain::DeselectAll1Click));
    pmBackupP->GetItems()->Add(SelectAll1);
    pmBackupP->GetItems()->Add(DeselectAll1);
    gridBackupP->SetPopupMenu(pmBackupP);

    // The lists' events go through the window's own handlers, which keep
    // the highlight's bookkeeping and add the page's.
    gridBackup->SetOnEnter(TNotifyEvent(this, &TfrmMain::gridBackupEnter));
    gridBackup->SetOnExit(TNotifyEvent(this, &TfrmMain::gridBackupExit));
    viewBackup->OnFocusedItemChanged =
        TcxGridFocusedItemChangedEvent(this, &TfrmMain::viewBackupFocusedItemChanged);
    viewBackup->OnFocusedRecordChanged =
        TcxGridFocusedRecordChangedEvent(this, &TfrmMain::viewBackupFocusedRecordChanged);
    gridBackupP->SetOnEnter(TNotifyEvent(this, &TfrmMain::gridBackupPEnter));
    gridBackupP->SetOnExit(TNotifyEvent(this, &TfrmMain::gridBackupPExit));
    viewBackupP->OnFocusedItemChanged =
        TcxGridFocusedItemChangedEvent(this, &TfrmMain::viewBackupPFocusedItemChanged);
    viewBackupP->OnFocusedRecordChanged =
        TcxGridFocusedRecordChangedEvent(this, &TfrmMain::viewBackupPFocusedRecordChanged);
    BackupCopies->SetOnRecordCountChanged(
        [this](Integer) { viewBackupDataControllerDataChanged(viewBackup); });
    viewBackupP->GetDataController()->OnDataChanged =
        TcxDataControllerNotifyEvent([this](TcxCustomDataController*) {
            if (IsDestroying()) return;
            BackupPrintHighlight->Guarded("data changed",
                                          [this] { viewBackupDataControllerDataChanged(viewBackupP); });
        });
}

void TfrmMain::LoadedBackupPage() {
    TkbmMemTable* B = FTables->tbBm;
    B->BeforePost = TDataSetNotifyEvent(this, &TfrmMain::tbBmBeforePost);
    cxDBImage1->SetShowHint(true);
    cxDBImage1->OnPictureNotDrawn = TcxImageNotDrawnEvent(this, &TfrmMain::cxDBImage1PictureNotDrawn);
    // The avatar's own menu (by the right button or the menu key) loads and
    // saves the picture through a file dialog, which opened from inside a
    // batch's wait would hold the batch as the double click's would: it is
    // refused and told while a batch runs.
    cxDBImage1->SetWindowProc(TWndMethod([this, Own = cxDBImage1->GetWindowProc()](TMessage& M) {
        if (M.Msg == WM_CONTEXTMENU && SlotActionsWait()) {
            M.Result = 1;
            return;
        }
        Own(M);
    }));
    // Its "Load..." and "Save..." items are refused in the same way, for any
    // road to them other than the menu's own message.
    cxDBImage1->PreparePopupMenu();
    TMenuItem* AvatarItems = cxDBImage1->GetEditPopupMenu()->GetItems();
    for (Integer I = 0; I < AvatarItems->GetCount(); ++I)
        if (TMenuItem* Item = AvatarItems->GetItem(I); Item->GetTag() == pmiLoad || Item->GetTag() == pmiSave)
            Item->OnClick = TNotifyEvent([this, Command = Item->GetTag()](TObject*) {
                if (!SlotActionsWait()) cxDBImage1->RunMenuCommand(static_cast<int>(Command));
            });
    // A whole-detector batch shows each mode it works on in cbMode and in
    // the selector of its direction.
    FBatches->OnShownModeChanged = [this](Integer Mode) {
        cbMode->SetItemIndex(Mode);
        if (FBatchModeSelector != nullptr) FBatchModeSelector->SetItemIndex(Mode);
        cbModePropertiesChange(cbMode);
    };
    if (!B->IsEmpty()) ShowBackupOverview(B);
}

void TfrmMain::PublishBackup(TPublisher& P) {
    P.Method("tbBmBeforePost", &TfrmMain::tbBmBeforePost);
    P.Method("viewBackupDataControllerDataChanged", &TfrmMain::viewBackupDataControllerDataChanged);
    P.Method("SelectAll1Click", &TfrmMain::SelectAll1Click);
    P.Method("DeselectAll1Click", &TfrmMain::DeselectAll1Click);
    P.Method("cxDBImage1DblClick", &TfrmMain::cxDBImage1DblClick);
    P.Method("AdvOfficePager1TabClick", &TfrmMain::AdvOfficePager1TabClick);
    P.Method("gridPSmartFindBDrawCell", &TfrmMain::gridPSmartFindBDrawCell);
    P.Method("gridBackupEnter", &TfrmMain::gridBackupEnter);
    P.Method("gridBackupExit", &TfrmMain::gridBackupExit);
    P.Method("gridBackupPEnter", &TfrmMain::gridBackupPEnter);
    P.Method("gridBackupPExit", &TfrmMain::gridBackupPExit);
    P.Method("btnPrintClick", &TfrmMain::btnPrintClick);
}

void TfrmMain::ShowBackupOverview(TDataSet* Record) {
    for (const TOverviewLabel& L : OverviewLabels)
        if (TcxLabel* Label = this->*L.Label)
            Label->SetCaption(Record->FieldByName(L.Field)->GetAsBoolean() ? L.OnText : L.OffText);
    if (TField* Level = Record->FieldByName("SAUTOLVL"); lblQsensalvl != nullptr && !Level->IsNull())
        if (const char* Text = AutoLevelText(Level->GetAsInteger())) lblQsensalvl->SetCaption(Text);
    if (gridPSmartFindB != nullptr) gridPSmartFindB->Invalidate();
}

void TfrmMain::tbBmBeforePost(TDataSet* DataSet) {
    // The picture is part of the record; the overview only while the window stands.
    FCopies->tbBmBeforePost(DataSet);
    if (!IsDestroying()) ShowBackupOverview(DataSet);
}

void TfrmMain::viewBackupFocusedRecordChanged(TcxCustomGridTableView* Sender,
                                              TcxCustomGridRecord* APrevFocusedRecord,
                                              TcxCustomGridRecord* AFocusedRecord,
                                              bool ANewItemRecordFocusingChanged) {
    if (IsDestroying()) return;
    BackupCopies->FocusedRecordChanged(Sender, APrevFocusedRecord, AFocusedRecord,
                                       ANewItemRecordFocusingChanged);
    BackupCopies->Guarded("overview", [this] {
        TDataSet* B = FTables->tbBm;
        if (B->IsEmpty()) return;
        FPatterns.BackupPreviewPattern = PatternFromText(B->FieldByName("PATTERNSF")->GetAsString());
        ShowBackupOverview(B);
    });
}

void TfrmMain::viewBackupFocusedItemChanged(TcxCustomGridTableView* Sender,
                                            TcxCustomGridTableItem* APrevFocusedItem,
                                            TcxCustomGridTableItem* AFocusedItem) {
    if (!IsDestroying()) BackupCopies->FocusedItemChanged(Sender, APrevFocusedItem, AFocusedItem);
}

void TfrmMain::gridBackupEnter(TObject* Sender) {
    if (!IsDestroying()) BackupCopies->GridEnter(Sender);
}

void TfrmMain::gridBackupExit(TObject* Sender) {
    if (!IsDestroying()) BackupCopies->GridExit(Sender);
}

void TfrmMain::viewBackupPFocusedRecordChanged(TcxCustomGridTableView* Sender,
                                               TcxCustomGridRecord* APrevFocusedRecord,
                                               TcxCustomGridRecord* AFocusedRecord,
                                               bool ANewItemRecordFocusingChanged) {
    if (!IsDestroying())
        BackupPrintHighlight->FocusedRecordChanged(Sender, APrevFocusedRecord, AFocusedRecord,
                                                   ANewItemRecordFocusingChanged);
}

void TfrmMain::viewBackupPFocusedItemChanged(TcxCustomGridTableView* Sender,
                                             TcxCustomGridTableItem* APrevFocusedItem,
                                             TcxCustomGridTableItem* AFocusedItem) {
    if (!IsDestroying()) BackupPrintHighlight->FocusedItemChanged(Sender, APrevFocusedItem, AFocusedItem);
}

void TfrmMain::gridBackupPEnter(TObject* Sender) {
    if (!IsDestroying()) BackupPrintHighlight->GridEnter(Sender);
}

void TfrmMain::gridBackupPExit(TObject* Sender) {
    if (!IsDestroying()) BackupPrintHighlight->GridExit(Sender);
}

void TfrmMain::viewBackupDataControllerDataChanged(TObject*) {
    if (IsDestroying() || btnBLoad == nullptr) return;
    const bool Any = BackupCopies->GetRecordCount() > 0;
    btnBLoad->SetEnabled(Any);
    btnBSave->SetEnabled(Any);
    // The list takes no record from here but by "Save As": typed into an
    // empty list, text would make an unlisted record and be lost, so the
    // record's editors wait for a record.
    for (Integer I = 0; I < GetComponentCount(); ++I)
        if (auto* Edit = dynamic_cast<TcxCustomEdit*>(GetComponent(I)))
            if (auto* Binding = dynamic_cast<TcxDBEditDataBinding*>(Edit->GetDataBinding());
                Binding != nullptr && Binding->GetDataSource() == FTables->dsB)
                Edit->GetProperties()->SetReadOnly(!Any);
}

void TfrmMain::MarkAllForPrint(bool Print) {
    TDataSet* B = FTables->tbBm;
    B->First();
    while (!B->GetEof()) {
        B->Edit();
        B->FieldByName("PRINT")->SetAsBoolean(Print);
        B->Post();
        B->Next();
    }
    B->First();
}

void TfrmMain::SelectAll1Click(TObject*) {
    MarkAllForPrint(true);
}

void TfrmMain::DeselectAll1Click(TObject*) {
    MarkAllForPrint(false);
}

void TfrmMain::cxDBImage1DblClick(TObject*) {
    // The picture is asked for in a dialog, which opened from inside a
    // batch's wait would hold the batch for as long as it stays open.
    if (SlotActionsWait()) return;
    // The picture goes into USERAVATAR at once (the editor posts it).
    cxDBImage1->LoadFromFile();
}

void TfrmMain::cxDBImage1PictureNotDrawn(TObject*, const AnsiString& Reason) {
    if (IsDestroying()) return;
    const AnsiString Name =
        FTables->tbBm->IsEmpty() ? AnsiString() : FTables->tbBm->FieldByName("NAME")->GetAsString();
    if (FEventLog != nullptr) FEventLog->LogEvent(" WARNING: The avatar of \"" + Name + "\": " + Reason);
    NoteRefusedClick("The avatar of \"" + Name + "\" cannot be drawn",
                     Reason + " The backup keeps it as it was; double-click the avatar to pick another.");
}

void TfrmMain::AdvOfficePager1TabClick(TObject*, Integer) {
    if (GetSoundOn()) PlaySound(SoundClick);
}

void TfrmMain::gridPSmartFindBDrawCell(TObject*, Integer ACol, Integer ARow, TRect Rect, TGridDrawState) {
    DrawSmallGridCell(gridPSmartFindB->GetCanvas(), Rect, FPatterns.BackupPreviewPattern, ACol, ARow);
}
