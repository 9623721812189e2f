// The main window, as far as the detector link goes: the HID controller
// `USB`, the link state (frame and read buffers, counters, RunningCommand),
// the event log with its hidden log control, the sound switch with its
// button, the status strip's lamps and counters, and the hidden 50 x 35
// image the backup's pattern picture is drawn in. It is built in code under
// the loading protocol, so the controller is created while the form loads
// (its first scan runs from the message loop).
//
// It owns the program's tables, the sixteen pattern arrays and the
// transfers between them, the detector and files; the handlers below are
// those of the buttons that need no page state beyond the selected slot
// (MainFormTransfers.cpp). Its life (creation and close, with the stored
// tables, the settings and the log file) is in MainFormLifecycle.cpp, the
// connection handling (claiming the detector, the status strip, the
// transfer buttons' states) in MainFormConnection.cpp. The chrome (frame,
// page buttons, the page control with the start and hidden pages) is in
// MainFormChrome.cpp; each working page is built from its layout table
// (PageLayout.h) in a file of its own, named in its section below.
#pragma once

#include "core/PatternSlots.h"
#include "core/TableAsLoaded.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"
// Complete: the pages hand the dialogs to AskFileName as TOpenDialog.
#include "support/JvDialogs.h"

#include <array>
#include <memory>
#include <vector>

class TDetectorLink;
class TFilesFolderLock;
struct TTableDamage;
enum class TStoredTable;
class TDetectorTransfers;
class TEventLog;
class TFileTransfers;
class THourGlass;
class TNamedCopies;
class TProgramTables;
class TTransferBatches;
struct TBatchOutcome;
class TJvHidDevice;
class TJvHidDeviceController;
class TcxStyle;
class TcxStyleRepository;
class TJvLED;
class TJvTransparentButton;
class TcxCheckBox;
class TcxPageControl;
class TcxDBCheckBox;
class TcxDBTrackBar;
class TField;
class TJvImgBtn;
class TSavedCopyView;
class TcxTabSheet;
class TImage;
class TCheckBox;
class TControl;
class TIniFile;
class TJvAppIniFileStorage;
class TJvFormStorage;
class TLabel;
class TPanel;
class TRichEdit;
class TStaticText;
class TTimer;

// The tray icon's and the about page's components.
class TCoolTrayIcon;
class TJvLinkLabel;
class TMenuItem;
class TPopupMenu;

// The backup page's components.
class TAdvOfficePage;
class TAdvOfficePager;
class TDataSet;
class TFocusedCellHighlight;
class TcxCustomGridRecord;
class TcxCustomGridTableItem;
class TcxCustomGridTableView;
class TcxDBImage;
class TcxGrid;
class TcxGridDBTableView;
class TcxLabel;

// The modes page's components.
class TcxComboBox;
class TcxDBCheckBox;
class TcxDBComboBox;
class TcxDBSpinEdit;
class TcxDBTrackBar;
class TField;
class TJvImgBtn;
class TStringGrid;

// The patterns and archive pages' components.
class TcxCustomGridRecord;
class TcxCustomGridTableView;

class TfrmMain : public TForm {
    K_CLASS(TfrmMain, TForm)
public:
    explicit TfrmMain(TComponent* AOwner = nullptr);
    ~TfrmMain() override;
    void BeforeDestruction() override;
    // Refused while a batch runs: the window closes when it ends.
    bool CloseQuery() override;
    // The handlers, by name, for streaming and the settings store.
    static void Published(TPublisher& P);
    static void PublishTransferHandlers(TPublisher& P);
    static void PublishLifecycle(TPublisher& P);

    // Components, by their names in the window.
    TJvHidDeviceController* USB = nullptr;
    TJvLED* ledDUZUZ = nullptr;
    TJvLED* ledWrite = nullptr;
    TJvLED* ledRead = nullptr;
    TTimer* timerLED = nullptr;
    TTimer* timerConnection = nullptr;
    TStaticText* lblConnectionStatus = nullptr;
    TStaticText* lblTime = nullptr;
    // The read-only switch: downloads only while it is checked.
    TcxCheckBox* cbReadOnly = nullptr;
    TJvAppIniFileStorage* storageMain = nullptr;
    TJvFormStorage* fsMain = nullptr;
    TStaticText* lblWriteC = nullptr;
    TStaticText* lblReadC = nullptr;
    // What the link is doing, and a click it could not take.
    TStaticText* lblTransferStatus = nullptr;
    TJvTransparentButton* btnSound = nullptr;
    TRichEdit* log = nullptr;
    TImage* bmp = nullptr;
    // Every import and export asks through these: title "Keldro"; the save
    // dialog asks before replacing a file, both refuse a folder that does
    // not exist and the open dialog a file that does not.
    TJvSaveDialog* SaveDialog = nullptr;
    TJvOpenDialog* OpenDialog = nullptr;
    // The window's styles: ContentEven is the content of the focused column
    // in every list of the window, Content2 in the pattern editor's list.
    TcxStyleRepository* StyleRepository = nullptr;
    TcxStyle* ContentEven = nullptr;
    TcxStyle* Content2 = nullptr;

    TDetectorLink* GetLink() const { return FLink; }
    TProgramTables* GetTables() const { return FTables.get(); }
    TPatternArrays& GetPatterns() { return FPatterns; }
    TDetectorTransfers* GetTransfers() const { return FTransfers.get(); }
    TTransferBatches* GetBatches() const { return FBatches.get(); }
    TNamedCopies* GetCopies() const { return FCopies.get(); }
    TFileTransfers* GetFiles() const { return FFiles.get(); }
    TEventLog* GetEventLog() const { return FEventLog; }
    bool GetSoundOn() const;
    void SetSoundOn(bool Value);

    // The link's operations under the window's names.
    void WriteToDevice(const Byte* Frame, Byte Sequence);
    void ClearBuffer();
    void ClearRBuff();
    Byte FrameCheckByte(const AnsiString& Text, Integer Count);
    // Plays one sound resource (callers test the switch).
    void PlaySound(const AnsiString& Name);
    // The editors' click: "click" when the switch is on.
    void PlaySoundonClick(TObject* Sender);
    // Toggles the switch; the sound of the new state's opposite plays first,
    // whatever the switch says.
    void btnSoundClick(TObject* Sender);
    // Draws Pattern into the hidden image, one pixel per cell.
    void RenderPatternBitmap(const TPatternGrid& Pattern);
    // True, after telling the user, while a batch runs or a download runs or
    // waits: an action that reads or changes the live values and patterns
    // (or the pattern editor's, which its download fills) would take or
    // leave them half from before the transfer and half from after it (a
    // copy, a file, a load, the defaults, an edited pattern).
    bool TransferActionsWait();
    // A window that covers this one (the pattern editor) shows the status
    // strip's word on the link, a refused click's included, in Echo as well,
    // where the user is looking; null ends that.
    void SetTransferStatusEcho(TStaticText* Echo);

    // --- life (MainFormLifecycle.cpp) ---
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    const AnsiString& GetProgramDirectory() const { return FProgramDirectory; }
    bool GetMirrorLoaded(Integer Index) const { return FMirrorLoaded.at(static_cast<std::size_t>(Index)); }
    // Another copy of the program works on the same files: this one opened
    // none of them and ends at once.
    bool GetRefused() const { return FRefused; }
    // Whether the close writes the settings file: not when nothing is saved
    // in this run, nor when the file is larger than the program reads.
    bool GetSavesSettings() const { return FFilesWritable && FSettingsLeft.empty(); }
    // What a close could not keep of a value being typed, told as the main
    // window's close tells it: in the log, and in a box (on the terminal once
    // a close was asked for from outside).
    void TellNotKept(const AnsiString& Text);
    // The notice at the foot of the pages: what is told there while the user
    // goes on typing (letters the code page lacks); it takes no key and no
    // focus, and stays until its OK is clicked. Hidden while it tells
    // nothing.
    TPanel* GetNotice() const { return FNotice; }
    AnsiString GetNoticeText() const;
    TJvTransparentButton* GetNoticeOk() const { return FNoticeOk; }

    // --- connection (MainFormConnection.cpp) ---
    bool USBEnumerate(TJvHidDevice* HidDev, Integer Idx);
    void USBDeviceUnplug(TJvHidDevice* HidDev);
    void USBDeviceChange(TObject* Sender);
    void USBArrival(TJvHidDevice* HidDev);
    void USBRemoval(TJvHidDevice* HidDev);
    void timerConnectionTimer(TObject* Sender);
    void cbReadOnlyPropertiesChange(TObject* Sender);
    TDateTime GetConnectionStart() const { return FConnectionStart; }
    // A detector is plugged in whose node this user may not open for
    // reading and writing: shown as not usable, never claimed.
    bool GetDetectorNotUsable() const { return FNotUsableDetector != 0; }
    // The twelve transfer buttons that exist in the window (the pages bring
    // them), downloads first, by their names in the window.
    std::vector<TControl*> TransferButtons(bool Downloads, bool Uploads) const;

    // The controller's data events.
    void USBDeviceData(TJvHidDevice* HidDev, Byte ReportID, const void* Data, Word Size);
    void USBDeviceDataError(TJvHidDevice* HidDev, Cardinal Error);
    // The reply parsers, named as the commands whose replies they take: the
    // data handler calls the one the running command names. Each reads the
    // read buffer and ends with the command name empty.
    void DownloadPreferences();
    void DownloadUniversalSettings();
    void DownloadModes();
    void DownloadPattern();
    void DownloadPatternE();
    // Every 300 ms: the read and write lamps go off; a download without a
    // complete reply is abandoned once it is too old.
    void timerLEDTimer(TObject* Sender);

    // --- preferences and universal settings ---
    void btnPreferencesRestoreDefaultsClick(TObject* Sender);
    void btnUniversalSettingsRestoreDefaultsClick(TObject* Sender);
    void btnpreferencesSaveClick(TObject* Sender);
    void btnUniversalSettingsSaveClick(TObject* Sender);
    void btnPreferencesLoadClick(TObject* Sender);
    void btnUniversalSettingsLoadClick(TObject* Sender);
    void btnPreferencesDownloadClick(TObject* Sender);
    void btnUniversalSettingsDownloadClick(TObject* Sender);
    void btnPreferencesUploadClick(TObject* Sender);
    void btnUniversalSettingsUploadClick(TObject* Sender);
    void btnUniversalSettingsExportClick(TObject* Sender);
    void btnUniversalSettingsImportClick(TObject* Sender);

    // === Preferences and universal settings page (MainFormPreferences.cpp) ===
    // Its components and handlers, by their names in the window.
    // The track bars and check boxes whose marks and captions follow t0.
    TcxDBTrackBar* tbContrast = nullptr;
    TcxDBTrackBar* tbSensitivityManualLevel = nullptr;
    TcxDBTrackBar* tbSensitivityAutoLevel = nullptr;
    TcxDBTrackBar* tbAudioTresholdLevel = nullptr;
    TcxDBTrackBar* tbAudioVolumeLimit = nullptr;
    TcxDBTrackBar* tbaudioTresholdPitch = nullptr;
    TcxDBTrackBar* tbNoiseCancel = nullptr;
    TcxDBCheckBox* cbPinpointMode = nullptr;
    TcxDBCheckBox* cbShowSensitivity = nullptr;
    TcxDBCheckBox* cbShowModeInfo = nullptr;
    TcxDBCheckBox* cbDisplayTimeout = nullptr;
    TcxDBCheckBox* cbSensitivity = nullptr;
    TJvImgBtn* btnPreferencesLoad = nullptr;
    TJvImgBtn* btnUniversalSettingsLoad = nullptr;
    TJvImgBtn* btnPreferencesDownload = nullptr;
    TJvImgBtn* btnPreferencesUpload = nullptr;
    TJvImgBtn* btnUniversalSettingsDownload = nullptr;
    TJvImgBtn* btnUniversalSettingsUpload = nullptr;
    // The saved copies, T0am and T0bm.
    TSavedCopyView* PreferencesCopies = nullptr;
    TSavedCopyView* UniversalSettingsCopies = nullptr;
    // The field change handlers of t0.
    void t0_contrastChange(TField* Sender);
    void t0_pinpoint_modeChange(TField* Sender);
    void t0_show_sensitivityChange(TField* Sender);
    void t0_show_mode_infoChange(TField* Sender);
    void t0_display_timeoutChange(TField* Sender);
    void t0_sensitivityChange(TField* Sender);
    void t0_sensitivity_manual_levelChange(TField* Sender);
    void t0_sensitivity_auto_levelChange(TField* Sender);
    void t0_audio_treshold_levelChange(TField* Sender);
    void t0_audio_volume_limitChange(TField* Sender);
    void t0_audio_treshold_pitchChange(TField* Sender);
    void t0_noise_cancelChange(TField* Sender);
    // Load is offered while its list holds a copy.
    void ViewPreferencesDataControllerDataChanged(TObject* Sender);
    void viewUniversalSettingsDataControllerDataChanged(TObject* Sender);
    // === end of the preferences and universal settings page ===

    // === Modes page (MainFormModes.cpp) ===
    // Its components and handlers, by their names in the window.
    // The shown mode: cbMode's choice; the thirteen editors tagged 101 are
    // bound to its live table, and cbGround's data source names it.
    TcxComboBox* cbMode = nullptr;
    TcxComboBox* cbModeDownload = nullptr;
    TcxComboBox* cbModeUpload = nullptr;
    TcxDBCheckBox* cbRecoveryDeep = nullptr;
    TcxDBCheckBox* cbRecoveryFast = nullptr;
    TcxDBCheckBox* cbTrashDensity = nullptr;
    TcxDBCheckBox* cbGround = nullptr;
    TcxDBCheckBox* cbAudioToneIDSounds = nullptr;
    TcxDBTrackBar* tbVolumeGain = nullptr;
    TcxDBSpinEdit* seVolumeGain = nullptr;
    TcxDBTrackBar* tbAudioToneIDVariability = nullptr;
    TcxDBSpinEdit* seAudiTOneIDVariability = nullptr;
    TcxDBTrackBar* tbAudioToneIDLimits = nullptr;
    TcxDBSpinEdit* seAudioToneIDLimits = nullptr;
    TcxDBComboBox* cbAudioResponse = nullptr;
    TcxDBComboBox* cbAudioNoOfTones = nullptr;
    TStringGrid* gridModesPattern = nullptr;
    TJvImgBtn* btnModesRestoreDefaults = nullptr;
    TJvImgBtn* btnModesSaveAsNew = nullptr;
    TJvImgBtn* btnModesSave = nullptr;
    TJvImgBtn* btnModesLoad = nullptr;
    TJvImgBtn* btnModesDownload = nullptr;
    TJvImgBtn* btnModesUpload = nullptr;
    TJvImgBtn* btnModesExport = nullptr;
    TJvImgBtn* btnModesImport = nullptr;
    // The saved modes (gridModes, viewModes) with their highlight.
    TSavedCopyView* ModesCopies = nullptr;
    // Marks the mode editors, which follow the shown mode.
    static constexpr Integer ModeEditorTag = 101;

    // 0 Current Mode, 1..4 My Mode 1..4.
    Integer ShownMode() const;
    void cbModePropertiesChange(TObject* Sender);
    // The two mode combos take only their items.
    void ModeComboValidate(TObject* Sender, Variant& DisplayValue, AnsiString& ErrorText, bool& Error);
    void btnModesRestoreDefaultsClick(TObject* Sender);
    void btnModesSaveAsNewClick(TObject* Sender);
    void btnModesSaveClick(TObject* Sender);
    void btnModesLoadClick(TObject* Sender);
    void btnModesDownloadClick(TObject* Sender);
    void btnModesUploadClick(TObject* Sender);
    void btnModesExportClick(TObject* Sender);
    void btnModesImportClick(TObject* Sender);
    // Load and Save follow the saved modes' record count.
    void viewModesDataControllerDataChanged(TObject* Sender);
    void gridModesPatternDrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect,
                                  TGridDrawState State);
    void t0_recovery_deepChange(TField* Sender);
    void t0_recovery_fastChange(TField* Sender);
    void t0_trash_densityChange(TField* Sender);
    void t0_groundChange(TField* Sender);
    void t0_audio_volume_gainChange(TField* Sender);
    void t0_audio_tone_id_limitsChange(TField* Sender);
    void t0_audio_tone_id_variabilityChange(TField* Sender);
    void t0_audio_tone_id_soundsChange(TField* Sender);
    // === end of the modes page ===

    // === Patterns and archive pages (MainFormPatterns.cpp) ===
    // Its components and handlers, by their names in the window.
    // The sub-pages of the slots (tabs hidden), chosen by the three buttons
    // tagged 11..13.
    TcxPageControl* pcPatterns = nullptr;
    TJvTransparentButton* btnCurrentPatterns = nullptr;
    TJvTransparentButton* btnMyPatterns = nullptr;
    TJvTransparentButton* btnMyModePatterns = nullptr;
    // The slot grids, each tagged with its slot inside a panel of the same
    // tag whose colour marks the selected slot; gridS (tag 0) stands for none.
    TStringGrid* gridPSmartfind = nullptr;
    TStringGrid* gridPQuickMask = nullptr;
    TStringGrid* gridPMyPattern1 = nullptr;
    TStringGrid* gridPMyPattern2 = nullptr;
    TStringGrid* gridPMyPattern3 = nullptr;
    TStringGrid* gridPMyPattern4 = nullptr;
    TStringGrid* gridPMyPattern5 = nullptr;
    TStringGrid* gridPMyPattern6 = nullptr;
    TStringGrid* gridPMyMode1 = nullptr;
    TStringGrid* gridPMyMode2 = nullptr;
    TStringGrid* gridPMyMode3 = nullptr;
    TStringGrid* gridPMyMode4 = nullptr;
    TStringGrid* gridS = nullptr;
    TJvImgBtn* btnPEdit = nullptr;
    TJvImgBtn* btnPDownload = nullptr;
    TJvImgBtn* btnPUpload = nullptr;
    TJvImgBtn* btnPDownloadAll = nullptr;
    TJvImgBtn* btnPUploadAll = nullptr;
    TJvImgBtn* btnPExport = nullptr;
    TJvImgBtn* btnPImport = nullptr;
    // Save and Load carry the archive marker in their tags: -1 while the
    // archive holds records, 0 while it is empty.
    TJvImgBtn* btnPSaveAsNew = nullptr;
    TJvImgBtn* btnPSave = nullptr;
    TJvImgBtn* btnPLoad = nullptr;
    // The archive on both pages (viewPatterns, viewPatternsA over dsP) with
    // its previews.
    TSavedCopyView* PatternsCopies = nullptr;
    TSavedCopyView* PatternsACopies = nullptr;
    TStringGrid* gridPpreview = nullptr;
    TStringGrid* gridPatternA = nullptr;
    TJvImgBtn* btnEditPatternA = nullptr;

    // The slot grid of Slot 1..12; null for any other number.
    TStringGrid* PatternSlotGrid(Integer Slot) const;
    // Every grid that shows Slot's pattern is drawn again.
    void RepaintPatternSlot(Integer Slot);
    // Slot 0..12 becomes the selected one: the panels mark it and the slot
    // buttons follow it (all disabled for 0). No sound.
    void SelectPatternSlot(Integer Slot);
    void btnPatternsClick(TObject* Sender);
    void gridPSmartfindEnter(TObject* Sender);
    void viewPatternsDataControllerDataChanged(TObject* Sender);
    void viewPatternsADataControllerDataChanged(TObject* Sender);
    void viewPatternsFocusedRecordChanged(TcxCustomGridTableView* Sender, TcxCustomGridRecord* APrev,
                                          TcxCustomGridRecord* AFocused, bool ANew);
    void viewPatternsAFocusedRecordChanged(TcxCustomGridTableView* Sender, TcxCustomGridRecord* APrev,
                                           TcxCustomGridRecord* AFocused, bool ANew);
    void gridPSlotDrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState);
    void gridPpreviewDrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState);
    void gridPatternADrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState);
    // === end of the patterns and archive pages ===
    // === Tray icon, links and about page (MainFormTray.cpp) ===
    // The notification-area icon "Keldro" and its menu: Restore, a line, Exit.
    TCoolTrayIcon* TrayIcon = nullptr;
    TPopupMenu* PopupMenuTray = nullptr;
    TMenuItem* Restore1 = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* Konec1 = nullptr;
    // The about page's two pictures and its mail link.
    TImage* imgMAKER_Logo = nullptr;
    TImage* imgDUZUZ_Logo = nullptr;
    TJvLinkLabel* lblMail = nullptr;
    // The menu's Restore, and a click or double click on the icon.
    void Restore1Click(TObject* Sender);
    // The menu's Exit: a click of btnExit.
    void Konec1Click(TObject* Sender);
    // The pictures play the click and open nothing.
    void imgMAKER_LogoClick(TObject* Sender);
    void imgDUZUZ_LogoClick(TObject* Sender);
    // Opens a new mail with the subject "Keldro" (no click).
    void lblMailLinkClick(TObject* Sender, Integer LinkNumber, const AnsiString& LinkText,
                          const AnsiString& LinkParam);
    // === end of the tray icon, links and about page ===

    // === Backup page (MainFormBackup.cpp) ===
    // Its components and handlers, by their names in the window.
    TJvImgBtn* btnBSaveAsNew = nullptr;
    TJvImgBtn* btnBSave = nullptr;
    TJvImgBtn* btnBLoad = nullptr;
    TJvImgBtn* btnBDownload = nullptr;
    TJvImgBtn* btnBUpload = nullptr;
    TJvImgBtn* btnBExport = nullptr;
    TJvImgBtn* btnBImport = nullptr;
    // The archive (gridBackup, viewBackup) with its highlight.
    TSavedCopyView* BackupCopies = nullptr;
    TcxGrid* gridBackup = nullptr;
    TcxGridDBTableView* viewBackup = nullptr;
    // The overview of the current record; AdvOfficePager0 is its first page.
    TAdvOfficePager* AdvOfficePager1 = nullptr;
    TAdvOfficePage* AdvOfficePager0 = nullptr;
    TStringGrid* gridPSmartFindB = nullptr;
    TcxDBImage* cxDBImage1 = nullptr;
    // The eleven labels the program writes from the current record.
    TcxLabel* lblQsens = nullptr;
    TcxLabel* lblQsensalvl = nullptr;
    TcxLabel* lblQsounds = nullptr;
    TcxLabel* lblQRecoveryDeep = nullptr;
    TcxLabel* lblQRecoveryFast = nullptr;
    TcxLabel* lblQTrashDensity = nullptr;
    TcxLabel* lblQGround = nullptr;
    TcxLabel* lblQPinpointMode = nullptr;
    TcxLabel* lblQShowSensitivity = nullptr;
    TcxLabel* lblQShowModeInfo = nullptr;
    TcxLabel* lblQDisplayTimeout = nullptr;
    // The print selection (gridBackupP, viewBackupP) and its menu; btnPrint
    // opens the print form (btnPrintClick).
    TJvImgBtn* btnPrint = nullptr;
    TcxGrid* gridBackupP = nullptr;
    TcxGridDBTableView* viewBackupP = nullptr;
    TFocusedCellHighlight* BackupPrintHighlight = nullptr;
    TPopupMenu* pmBackupP = nullptr;
    TMenuItem* SelectAll1 = nullptr;
    TMenuItem* DeselectAll1 = nullptr;

    // Bitmap, preview and overview of the record being posted.
    void tbBmBeforePost(TDataSet* DataSet);
    void viewBackupFocusedRecordChanged(TcxCustomGridTableView* Sender,
                                        TcxCustomGridRecord* APrevFocusedRecord,
                                        TcxCustomGridRecord* AFocusedRecord,
                                        bool ANewItemRecordFocusingChanged);
    void viewBackupFocusedItemChanged(TcxCustomGridTableView* Sender,
                                      TcxCustomGridTableItem* APrevFocusedItem,
                                      TcxCustomGridTableItem* AFocusedItem);
    void gridBackupEnter(TObject* Sender);
    void gridBackupExit(TObject* Sender);
    void viewBackupPFocusedRecordChanged(TcxCustomGridTableView* Sender,
                                         TcxCustomGridRecord* APrevFocusedRecord,
                                         TcxCustomGridRecord* AFocusedRecord,
                                         bool ANewItemRecordFocusingChanged);
    void viewBackupPFocusedItemChanged(TcxCustomGridTableView* Sender,
                                       TcxCustomGridTableItem* APrevFocusedItem,
                                       TcxCustomGridTableItem* AFocusedItem);
    void gridBackupPEnter(TObject* Sender);
    void gridBackupPExit(TObject* Sender);
    // Load and Save follow the archive's record count (both lists).
    void viewBackupDataControllerDataChanged(TObject* Sender);
    void SelectAll1Click(TObject* Sender);
    void DeselectAll1Click(TObject* Sender);
    void cxDBImage1DblClick(TObject* Sender);
    // The avatar shown cannot be drawn (a picture stored by an earlier
    // version or another program): told once in the status strip and the
    // log; the backup keeps it as it was.
    void cxDBImage1PictureNotDrawn(TObject* Sender, const AnsiString& Reason);
    void AdvOfficePager1TabClick(TObject* Sender, Integer PageIndex);
    void gridPSmartFindBDrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect,
                                 TGridDrawState State);
    // === end of the backup page ===

    // === Print form (MainFormPrint.cpp) ===
    // "Print selected": the marked backups prepared and shown in the print
    // form, run modally and freed; refused (and told) while a transfer runs.
    void btnPrintClick(TObject* Sender);
    // === end of the print form ===

    // --- chrome (MainFormChrome.cpp) ---
    // The page control with its hidden tabs, pages in this order.
    TcxPageControl* pcMain = nullptr;
    TcxTabSheet* tsBackup = nullptr;
    TcxTabSheet* tsPreferences = nullptr;
    TcxTabSheet* tsModes = nullptr;
    TcxTabSheet* tsPatterns = nullptr;
    TcxTabSheet* tsArchive = nullptr;
    TcxTabSheet* tsAbout = nullptr;
    TcxTabSheet* tsStart = nullptr;
    TcxTabSheet* tsHidden = nullptr; // disabled: holds the log control
    // The page buttons, tags 1..6 selecting pages 0..5.
    TJvTransparentButton* JvTransparentButton5 = nullptr;
    TJvTransparentButton* JvTransparentButton1 = nullptr;
    TJvTransparentButton* JvTransparentButton2 = nullptr;
    TJvTransparentButton* JvTransparentButton3 = nullptr;
    TJvTransparentButton* JvTransparentButton4 = nullptr;
    TJvTransparentButton* JvTransparentButton8 = nullptr;
    TJvTransparentButton* btnMin = nullptr;
    TJvTransparentButton* btnMax = nullptr;
    TJvTransparentButton* btnExit = nullptr;
    void WMNCHitTest(TMessage& Message);
    void btnExitClick(TObject* Sender);
    void btnMaxClick(TObject* Sender);
    void btnMinClick(TObject* Sender);
    void TabButtonClick(TObject* Sender);

    // --- the selected pattern slot ---
    void btnPDownloadClick(TObject* Sender);
    void btnPUploadClick(TObject* Sender);
    void btnPDownloadAllClick(TObject* Sender);
    void btnPUploadAllClick(TObject* Sender);
    void btnPExportClick(TObject* Sender);
    void btnPImportClick(TObject* Sender);
    void btnPSaveAsNewClick(TObject* Sender);
    void btnPSaveClick(TObject* Sender);
    void btnPLoadClick(TObject* Sender);
    // --- the pattern editor's openers (MainFormPatternEditor.cpp) ---
    // The selected slot's pattern; the archive's current record; the shown mode's.
    void btnPEditClick(TObject* Sender);
    void btnEditPatternAClick(TObject* Sender);
    void btnModeEditPatternClick(TObject* Sender);
    static void PublishPatternEditorOpeners(TPublisher& P);
    // --- the whole detector ---
    void btnBSaveAsNewClick(TObject* Sender);
    void btnBSaveClick(TObject* Sender);
    void btnBLoadClick(TObject* Sender);
    void btnBDownloadClick(TObject* Sender);
    void btnBUploadClick(TObject* Sender);
    void btnBExportClick(TObject* Sender);
    void btnBImportClick(TObject* Sender);

protected:
    // Routes the hit test to WMNCHitTest (chrome).
    void Dispatch(TMessage& M) override;
    // A border-less window that stays the window manager's: it closes on its
    // request and keeps its task-bar entry.
    void CreateParams(TCreateParams& Params) override;
    // The user cannot size the window below 784 x 616.
    void WMGetMinMaxInfo(TMessage& Message);
    // Posted once a run, after a key typed letters the user's code page
    // lacks: tells the user of them (FLackingLetters) in the notice, which
    // leaves the keys that follow to the box being typed into.
    static constexpr UINT WM_LACKINGLETTERS = WM_APP + 1;
    void WMLackingLetters(TMessage& Message);

private:
    // === Preferences and universal settings page (MainFormPreferences.cpp) ===
    // Fills tsPreferences; called once while the window loads.
    void BuildPreferencesPage();
    // === end of the preferences and universal settings page ===

    // === Tray icon, links and about page (MainFormTray.cpp) ===
    // The icon and its menu; the file dialogs' settings; tsAbout.
    void BuildTray();
    void BuildFileDialogs();
    void BuildAboutPage();
    static void PublishTray(TPublisher& P);
    // === end of the tray icon, links and about page ===

    // === Modes page (MainFormModes.cpp) ===
    // Fills tsModes; called once while the window loads.
    void BuildModesPage();
    static void PublishModes(TPublisher& P);
    // Once the tables are open: the mode fields' change handlers, and the
    // captions and marks of the shown mode.
    void LoadedModesPage();
    // Rebinds the mode editors to Mode's data source and shows its state.
    void ShowMode(Integer Mode);
    // Whether Field belongs to the shown mode's live table.
    bool IsShownModeField(TField* Field) const;
    // A check box's caption and a track bar's mark from the shown mode's field.
    void ShowModeState(TcxDBCheckBox* Box, TField* Field, const char* On, const char* Off);
    void ShowModeLevel(TcxDBTrackBar* Bar, TField* Field);
    // === end of the modes page ===

    // === Patterns and archive pages (MainFormPatterns.cpp) ===
    // Fill tsPatterns and tsArchive; called once while the window loads.
    void BuildPatternsPage();
    void BuildArchivePage();
    static void PublishPatterns(TPublisher& P);
    // The archive's current record's pattern into both previews.
    void ShowArchivePreviews();
    // Moved's record focus: the highlight, both previews, and Other's
    // focused record brought to the archive's current one.
    void ArchiveRecordFocused(TSavedCopyView* Moved, TSavedCopyView* Other, TcxCustomGridTableView* Sender,
                              TcxCustomGridRecord* APrev, TcxCustomGridRecord* AFocused, bool ANew);
    bool FFollowingArchive = false;
    // === end of the patterns and archive pages ===

    // === Backup page (MainFormBackup.cpp) ===
    // Fills tsBackup; called once while the window loads.
    void BuildBackupPage();
    static void PublishBackup(TPublisher& P);
    // Once the tables are open: the backup table's BeforePost, the batches'
    // mode selection, the overview of the current record.
    void LoadedBackupPage();
    // The overview's labels and preview from Record (the current backup).
    void ShowBackupOverview(TDataSet* Record);
    // Every record's print flag set to Print.
    void MarkAllForPrint(bool Print);
    // The mode selector a running whole-detector batch sets with cbMode.
    TcxComboBox* FBatchModeSelector = nullptr;
    // === end of the backup page ===

    // --- chrome (MainFormChrome.cpp) ---
    void BuildPages();
    static void PublishChrome(TPublisher& P);

    void BuildComponents();
    void BuildConnection();
    // Seams for the pages: the start page, the grid views' layouts in
    // "Keldro.ini" and the page buttons come with them.
    void ShowStartPage();
    void RestoreGridLayouts(const AnsiString& IniFileName);
    void StoreGridLayouts(const AnsiString& IniFileName);
    void OpenStoredTable(TStoredTable T, std::vector<TTableDamage>& Damage);
    void OpenBackup(std::vector<TTableDamage>& Damage);
    void SetAsideDamaged(TStoredTable T, const AnsiString& Reason, std::vector<TTableDamage>& Damage);
    void LoadMirrors(std::vector<TTableDamage>& Damage);
    // A warning of the start or the close, in a box; on the terminal (in
    // UTF-8) without a display or once a close was asked for from outside.
    void TellWarning(const AnsiString& Text);
    // Once a close was asked for from outside, a warning outside the close
    // goes to the log and the terminal, not into a box: true when told so.
    bool TellWithoutBox(const AnsiString& Text);
    // Writes back every loaded mirror; the tables not saved, each with why.
    // A file another program put in a table's place is kept aside first
    // (KeptAside) unless it holds what was read at start.
    std::vector<AnsiString> RewriteStoredTables(std::vector<TTableDamage>& KeptAside);
    bool DiskHoldsWhatWasRead(TStoredTable T) const;
    // Glyph and hint of btnSound for the switch's state On.
    void ShowSoundSwitch(bool On);

    void BuildTransfers();
    void LoadedTransfers();
    // Not the control's click: the sound a button plays when the switch is on.
    void PlayClickSound();
    // True, after telling the user, while a batch steps through the
    // detector's items: a slot's own action, or a single transfer, would
    // race it (the batch moves the shown mode and the selected slot).
    bool SlotActionsWait();
    // The word for a click refused because a download runs or waits.
    void NoteDownloadBusy();
    // A live record about to be edited: refused (silently aborted, told in
    // the status strip) while a transfer moves the live values, unless the
    // edit is a reply being taken.
    void LiveBeforeEdit(TDataSet* DataSet);
    Integer FTakingReply = 0;
    // Tells which parts of a batch reached the detector, or came from it,
    // when any did not, and what its replies brought that was not taken.
    void ShowBatchOutcome(const TBatchOutcome& Outcome);
    // What a reply brought that was not taken, told once the reply (or, in
    // a batch, the batch) has ended: a value out of range, a download given
    // up on.
    AnsiString SkippedValueNote(TDataSet* DataSet, const AnsiString& FieldName, Integer Value) const;
    void NoteAbandoned(const AnsiString& Command, const AnsiString& Reason);
    void NoteReply(const AnsiString& Note);
    void ShowReplyNotes();
    std::vector<AnsiString> FReplyNotes;
    TTimer* FReplyNoticeTimer = nullptr;
    // The status strip's word on the link: the download running or held
    // (with the hourglass while it lasts), or a click just refused because
    // one runs or waits, told there instead of in a box.
    void BuildTransferStatus();
    void ShowTransferState();
    void NoteRefusedClick(const AnsiString& Text, const AnsiString& Why);
    AnsiString FRefusedNote, FRefusedNoteHint;
    TStaticText* FTransferStatusEcho = nullptr;
    TTimer* FRefusedNoteTimer = nullptr;
    std::unique_ptr<THourGlass> FDownloadWait;
    // Click, hourglass while Body runs, then "done" (when the switch is on).
    template <class F> void Busy(F&& Body);

    TEventLog* FEventLog = nullptr;
    TDetectorLink* FLink = nullptr;
    TPatternArrays FPatterns;
    std::unique_ptr<TProgramTables> FTables;
    std::unique_ptr<TDetectorTransfers> FTransfers;
    std::unique_ptr<TTransferBatches> FBatches;
    std::unique_ptr<TNamedCopies> FCopies;
    std::unique_ptr<TFileTransfers> FFiles;
    bool FCloseAfterBatch = false;
    AnsiString FProgramDirectory;
    // The lock on the files folder, held from the start to the end of the
    // close; whether anything can be saved there; refused for another copy.
    std::shared_ptr<TFilesFolderLock> FFilesLock;
    bool FFilesWritable = true;
    // Why the settings file is neither read nor written in this run (it is
    // larger than the program reads); empty when it is used.
    AnsiString FSettingsLeft;
    bool FRefused = false;
    // Letters typed that the user's code page lacks: told once a run, in
    // the notice.
    bool FLackingLettersTold = false;
    WideString FLackingLetters;
    void BuildNotice();
    void ShowNotice(const AnsiString& Text);
    void NoticeOkClick(TObject* Sender);
    TPanel* FNotice = nullptr;
    TLabel* FNoticeText = nullptr;
    TJvTransparentButton* FNoticeOk = nullptr;
    std::unique_ptr<TIniFile> FSettings;
    TDateTime FConnectionStart = 0;
    // The detector plugged in that cannot be used (its instance, 0 for
    // none): told once for as long as it stays plugged in.
    DWORD FNotUsableDetector = 0;
    void ShowDetectorNotUsable(TJvHidDevice* HidDev);
    // Per mirror (tbBm, T0am, T0bm, tbMm, tbPm): loaded from its table, so
    // the close may write it back.
    std::array<bool, 5> FMirrorLoaded{};
    // Per mirror, the same order: what the close needs of its table as loaded.
    std::array<TTableAsLoaded, 5> FLoaded;
};
