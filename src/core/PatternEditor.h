// The pattern editor: the second window of the program, in which one
// discrimination pattern is edited cell by cell. The main window creates it
// on demand, copies a pattern into EditorPattern, sets the caller tag and
// runs it modally; "Accept Changes and Close Editor" writes the pattern back
// to where it came from, every other way of closing drops it.
//
// Like the main window it is built in code under the loading protocol from
// layout tables (PageLayout.h), border-less and black, at least 863 x 732:
//   0..30      "Accept Changes and Close Editor"; Maximize and Exit at the right
//   32..572    pcPattern, tabs hidden: the "Pattern" and "Details" pages
//   576..598   the caption bar "  Patterns Archive"
//   600..H-4   the archive list ViewPatterns, growing with the window
// Opened from the archive the bar and the list are hidden and the window is
// as much lower (ShowForArchive).
//
// Painting never changes the pattern: an automatic accept, reject or
// invert of the focused cell happens once per focus change (a click or a
// key), a range button changes the cells of the selection rectangle and
// then repaints.
//
// "Keldro.ini", section "frmPattern": ClientHeight (600), ClientWidth (800);
// the list's layout under the grid's own sections.
#pragma once

#include "core/PatternGrid.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Grids.h"

#include <memory>

class TBevel;
class TDataSet;
class TFocusedCellHighlight;
class TIniFile;
class TJvImgBtn;
class TJvTransparentButton;
class TPanel;
class TStaticText;
class TcxCheckBox;
class TcxComboBox;
class TcxCustomDataController;
class TcxCustomGridRecord;
class TcxCustomGridTableView;
class TcxGrid;
class TcxGridDBTableView;
class TcxLabel;
class TcxPageControl;
class TcxTabSheet;
class TfrmMain;

// What opened the editor; Accept writes back by it (and always into the
// selected slot, when one is selected).
constexpr const char* PatternEditorCallerMode = "Mode";
constexpr const char* PatternEditorCallerArchive = "Archive";

class TfrmPattern : public TForm {
    K_CLASS(TfrmPattern, TForm)
public:
    // Main: the window whose link, tables, pattern arrays, dialogs and sound
    // switch the editor works with; it must outlive the editor.
    explicit TfrmPattern(TfrmMain* Main);
    ~TfrmPattern() override;
    void BeforeDestruction() override;
    static void Published(TPublisher& P);
    // Only "Exit", "Accept Changes and Close Editor" and the close box end
    // the editor; Escape in a note would only undo what is being typed.
    bool EndsByEscape() const override { return false; }

    // The pattern being edited: all accept when the window is created.
    TPatternGrid EditorPattern;
    // "Mode", "Archive" or empty (a slot of the patterns page).
    AnsiString CallerTag;

    // Components, by their names in the window.
    TBevel* bvlFrame = nullptr;
    TJvImgBtn* btnAcceptAndClose = nullptr;
    TJvTransparentButton* btnMaximize = nullptr;
    TJvTransparentButton* btnExit = nullptr;
    // The main window's word on the link (a download running or waiting, a
    // click not taken), told here too: the editor covers the main window's
    // status strip.
    TStaticText* lblTransferStatus = nullptr;
    TcxPageControl* pcPattern = nullptr;
    TcxTabSheet* tsPattern = nullptr;
    TcxTabSheet* tsDetails = nullptr;
    TStringGrid* gridPattern = nullptr;
    TcxLabel* lblPos = nullptr;
    TcxLabel* lblDiscrim = nullptr;
    TJvImgBtn* btnPatternDownload = nullptr;
    TcxComboBox* cbPatternDownload = nullptr;
    TJvImgBtn* btnPatternUpload = nullptr;
    TcxComboBox* cbPatternUpload = nullptr;
    TJvImgBtn* btnLoad = nullptr;
    TJvImgBtn* btnSave = nullptr;
    TJvImgBtn* btnSaveAs = nullptr;
    TJvImgBtn* btnImport = nullptr;
    TJvImgBtn* btnExport = nullptr;
    TJvImgBtn* btnAccept = nullptr;
    TJvImgBtn* btnReject = nullptr;
    TJvImgBtn* btnInvert = nullptr;
    TcxCheckBox* cbAutoAccept = nullptr;
    TcxCheckBox* cbAutoReject = nullptr;
    TcxCheckBox* cbAutoInvert = nullptr;
    TJvImgBtn* btnShowDetails = nullptr;
    TJvImgBtn* btnShowPattern = nullptr;
    TStringGrid* gridPreview = nullptr;
    TPanel* pnlArchive = nullptr;
    TcxGrid* gridPatterns = nullptr;
    TcxGridDBTableView* ViewPatterns = nullptr;

    // The layout of an editor opened from the archive: no list and no
    // panel above it, no "Save As", "Load" or "Save"; "Import" and "Export"
    // in the places of "Load" and "Save"; the window lower by the list and
    // the panel.
    void ShowForArchive();
    // The opener's copy: EditorPattern := Pattern, the grids repainted.
    void SetPattern(const TPatternGrid& Pattern);

    // --- handlers, by their names in the window ---
    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void calculate_discriminated_area();
    void gridPatternDrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State);
    void gridPatternSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
    void gridPatternMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void gridPatternMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void gridPreviewDrawCell(TObject* Sender, Integer ACol, Integer ARow, TRect Rect, TGridDrawState State);
    void btnAcceptClick(TObject* Sender);
    void btnRejectClick(TObject* Sender);
    void btnInvertClick(TObject* Sender);
    void cbAutoPropertiesChange(TObject* Sender);
    void btnShowDetailsClick(TObject* Sender);
    void btnShowPatternClick(TObject* Sender);
    void btnLoadClick(TObject* Sender);
    void btnSaveClick(TObject* Sender);
    void btnSaveAsClick(TObject* Sender);
    void btnImportClick(TObject* Sender);
    void btnExportClick(TObject* Sender);
    void btnPatternDownloadClick(TObject* Sender);
    void btnPatternUploadClick(TObject* Sender);
    void btnAcceptAndCloseClick(TObject* Sender);
    void btnMaximizeClick(TObject* Sender);
    void btnExitClick(TObject* Sender);
    void ViewPatternsFocusedRecordChanged(TcxCustomGridTableView* Sender, TcxCustomGridRecord* APrevFocusedRecord,
                                          TcxCustomGridRecord* AFocusedRecord, bool ANewItemRecordFocusingChanged);
    void ViewPatternsDataControllerDataChanged(TcxCustomDataController* Sender);

protected:
    // Routes the hit test: the window moves and sizes itself.
    void Dispatch(TMessage& M) override;
    // A border-less window that stays the window manager's.
    void CreateParams(TCreateParams& Params) override;

private:
    enum class TRangeOperation { Accept, Reject, Invert };
    void BuildComponents();
    void ApplyRange(TRangeOperation Operation);
    void PatternChanged();
    // Not the control's click: the sound a button plays when the switch is on.
    void PlayClickSound();
    TDataSet* Archive() const;
    // Posts an edit pending on the current archive record.
    void PostArchiveEdit();

    TfrmMain* FMain;
    std::unique_ptr<TIniFile> FSettings;
    TFocusedCellHighlight* FHighlight = nullptr;
    // The grid cell of the last press on gridPattern.
    TGridCoord FPressed{-1, -1};
    // Save As appends without the new record reloading the grid.
    bool FFollowArchiveFocus = true;
    // The height the archive layout hides: the size kept is the whole
    // window's, however it was opened.
    Integer FHiddenHeight = 0;
};
