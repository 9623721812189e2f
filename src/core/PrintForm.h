// The print form: the prepared cards of the backups marked for printing in
// the report engine's preview panel, under a tool bar whose every button is
// one call into the preview. "Print selected" on the main window creates it,
// prepares the stored template against the backup archive, shows the pages
// and runs it modally; it is freed when that run ends.
//
// Built in code under the loading protocol, 800 x 600 client, centred on
// the desktop:
//   0..30     the tool bar, left to right: Print, Page properties | Load,
//             Save | Search, Edit | first, previous, next, last page |
//             original size, page, page width, zoom out, the zoom slider,
//             zoom in | Show help ("?", shown for the report's pbHelp) |
//             Exit
//   30..600   frPreview, the pages with scroll bars in both directions
//
// The zoom slider (10..200 %) follows every zoom the form makes, rounded;
// moving it sets the zoom. The form takes Enter and F6 (print), Escape
// (close), Insert (edit), the numeric pad's plus and minus (zoom by 10), F3
// (search) and F1 (the library's help, as "?") while it or the slider has
// the focus; every other key goes to the preview's own key handling. A
// click on the page, like the end of a dialog, gives the keys back to the
// form (and so to the preview) when the slider had them. 10 ms
// after it is shown it maximizes itself, once.
#pragma once

#include "platform/vcl/Forms.h"

class TDataSource;
class TPanel;
class TPsfrEXCELExport;
class TPsfrRTFExport;
class TRichEdit;
class TTimer;
class TcxTrackBar;
class TfrDBDataSet;
class TfrDesigner;
class TfrPreview;
class TfrReport;
class TfrRichObject;
class TfrTBButton;

class TfrmTisk : public TForm {
    K_CLASS(TfrmTisk, TForm)
public:
    // Backups: the data source the report walks (the main window's dsB);
    // the template is loaded into frReport as the form is built.
    TfrmTisk(TComponent* AOwner, TDataSource* Backups);
    ~TfrmTisk() override;
    static void Published(TPublisher& P);

    // Components, by their names in the form.
    TfrPreview* frPreview = nullptr;
    TfrReport* frReport = nullptr;
    TfrDBDataSet* frDBDataSet = nullptr;
    TfrRichObject* frRichObject1 = nullptr;
    TfrDesigner* frDesigner = nullptr;
    TPsfrRTFExport* RTFExport = nullptr;
    TPsfrEXCELExport* PsfrEXCELExport1 = nullptr;
    TTimer* Timer1 = nullptr;
    TRichEdit* MEMO1 = nullptr;
    TPanel* TBToolbar = nullptr;
    TfrTBButton* TBButtonPrint = nullptr;
    TfrTBButton* TBButtonPageSetting = nullptr;
    TfrTBButton* TBButtonOpen = nullptr;
    TfrTBButton* TBButtonSave = nullptr;
    TfrTBButton* TBButtonSearch = nullptr;
    TfrTBButton* TBButtonEdit = nullptr;
    TfrTBButton* TBButtonFirst = nullptr;
    TfrTBButton* TBButtonPrevious = nullptr;
    TfrTBButton* TBButtonNext = nullptr;
    TfrTBButton* TBButtonLast = nullptr;
    TfrTBButton* TBButtonZoom100 = nullptr;
    TfrTBButton* TBButtonZoomPage = nullptr;
    TfrTBButton* TBButtonZoomWidth = nullptr;
    TfrTBButton* TBButtonZoomOut = nullptr;
    TcxTrackBar* tbSlideBarZoom = nullptr;
    TfrTBButton* TBButtonZoomIn = nullptr;
    TfrTBButton* TBButtonHelp = nullptr;
    TfrTBButton* TBButtonClose = nullptr;

    // --- handlers, by their names in the form ---
    void TBButtonPrintClick(TObject* Sender);
    void TBButtonPageSettingClick(TObject* Sender);
    void TBButtonOpenClick(TObject* Sender);
    void TBButtonSaveClick(TObject* Sender);
    void TBButtonSearchClick(TObject* Sender);
    void TBButtonEditClick(TObject* Sender);
    void TBButtonFirstClick(TObject* Sender);
    void TBButtonPreviousClick(TObject* Sender);
    void TBButtonNextClick(TObject* Sender);
    void TBButtonLastClick(TObject* Sender);
    void TBButtonZoom100Click(TObject* Sender);
    void TBButtonZoomPageClick(TObject* Sender);
    void TBButtonZoomWidthClick(TObject* Sender);
    void TBButtonZoomOutClick(TObject* Sender);
    void TBButtonZoomInClick(TObject* Sender);
    // The report library's help, as the designer's help answers it.
    void TBButtonHelpClick(TObject* Sender);
    void TBButtonCloseClick(TObject* Sender);
    // The template in the designer; no control of the form calls it.
    void TBButtonCustomizeClick(TObject* Sender);
    void tbSlideBarZoomPropertiesChange(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormShow(TObject* Sender);
    void Timer1Timer(TObject* Sender);

private:
    void BuildComponents(TDataSource* Backups);
    void BuildToolBar();
    // Zoom := Percent (free zoom), then the slider follows.
    void ZoomTo(Double Percent);
    // The form's own key commands; false for a key that is not one.
    bool RunKeyCommand(Word Key);
    // The slider shows the preview's zoom, rounded, without setting it back.
    void FollowZoom();
    bool FFollowingZoom = false;
    // The keys to the form itself, from which they reach the preview: on
    // every activation (after any dialog) and on a click on the page.
    void TakeKeys();

protected:
    void WndProc(TMessage& Message) override;
};
