// The preview of a report's prepared pages: TfrPreviewForm, the window with
// its tool bar, page area, scroll strips, status strip and zoom menu;
// TfrPBox, the page area's drawing surface; TfrPreview, the panel a host
// form embeds, which moves the window's page area (and, if asked, its tool
// bar) into itself.
//
// While a window is attached to a report it owns the report's prepared
// pages and the report holds an empty set; every command that needs the
// report to see its pages detaches them and attaches them again.
//
// Layout (preview pixels, zoom z): pages in rows of as many columns as fit
// the box's width W, each round(page width x z) wide, 10 pixels apart and
// 10 from the edges; one column of pages narrower than W is centred.
// Zoom modes: pzPageWidth (W - 20) / w, pzOnePage (H - 20) / h (one
// column), pzTwoPages (W - 30) / 2w (two columns), pzDefault keeps the factor.
// The zoom factor and mode last chosen in any window are remembered for the
// next one.
//
// Commands (frPreviewCommands.cpp) and search (frPreviewSearch.cpp) act
// through the same window.
#pragma once

#include "report/engine/Forward.h"
#include "report/engine/frPreparedPages.h"
#include "report/engine/frReport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScrollTypes.h"

#include <functional>

class TBevel;
class TEdit;
class TCheckBox;
class TLabel;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
class TRadioButton;
class TSaveDialog;
class TScrollBar;
class TScrollBox;
class TfrEMFPages;
class TfrPreview;
class TfrPreviewForm;
class TfrSpeedButton;
class TfrTBSeparator;

class TfrPBox : public TPanel {
    K_CLASS(TfrPBox, TPanel)
public:
    explicit TfrPBox(TComponent* AOwner = nullptr);

    TfrPreviewForm* Preview = nullptr;
    bool Down = false;          // hand scrolling with the left button
    bool SkipMouseDown = false; // the down after a double click
    Integer LastX = 0, LastY = 0;
    Integer LastClicked = 0; // page number, 0 = none
    static constexpr UINT WM_FRTELLPICTURES = WM_APP + 0x146;

protected:
    // Each page on the box is drawn once and kept as a bitmap, so that a
    // repaint or a scroll step copies it whatever the page holds: a page of
    // up to twice the box's area whole, a larger one the part of it within
    // half the box's width and its height around the view (drawn again when
    // the view passes that part), each at most six times the box's area. A
    // page that leaves the box, a new layout or zoom, and any change of the
    // pages (ResetView) drop what is kept.
    void Paint() override;
    void WMEraseBkgnd(TMessage& M) override;
    // A paint that met pictures too large to draw posts WM_FRTELLPICTURES
    // to the box, whose handler names them: no box opens inside the paint.
    void WndProc(TMessage& Message) override;
    // The pages are laid out again for the new size: a box that gets its
    // size after the pages were connected (its window laid out later) would
    // otherwise keep the layout of its first size.
    void Resize() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;

private:
    // Page Index (layout rectangle R and target rectangle Target moved by
    // the offsets) from what is kept of it, drawn afresh when that does not
    // hold what this paint shows.
    void DrawPage(Integer Index, TCanvas* C, const TRect& R, const TRect& Target);
    bool FTellPosted = false;
};

// Positions the preview asks for are clamped to the bar's range.
void SetBarPosition(TScrollBar* Bar, Integer Position);

// The zoom every new preview starts with: the last one chosen anywhere.
extern Double frRememberedZoom;
extern TfrPreviewZoom frRememberedZoomMode;

class TfrPreviewForm : public TForm {
    K_CLASS(TfrPreviewForm, TForm)
public:
    explicit TfrPreviewForm(TComponent* AOwner = nullptr);
    ~TfrPreviewForm() override;

    void Localize();
    void ShowReport(TfrReport* AReport);
    // Takes the report's prepared pages (the report gets an empty set).
    void AttachReport(TfrReport* AReport);
    // Gives the pages back to the report.
    void DetachPages();
    void ApplyReportSettings();
    void SetGrayedButtons(bool Value);
    void ResetView(bool ToFirstPage);
    void FormResize();
    void ShowCurrentPage();
    void UpdatePageLabel();
    void FormKeyDown(Word& Key, TShiftState Shift);
    void MouseWheelUp();
    void MouseWheelDown();
    void ZoomBtnClick();
    void N3Click(TMenuItem* Item);
    void VScrollBarChange();
    void HScrollBarChange();
    void PgUpClick();
    void PgDownClick();
    void ExitBtnClick();
    // Commands (frPreviewCommands.cpp).
    void LoadBtnClick();
    void LoadPreparedFile(const AnsiString& AFileName);
    void SaveBtnClick();
    void SavePreparedFile(const AnsiString& AFileName);
    // The save dialog's filter text and starting index.
    static AnsiString SaveFilterText();
    static Integer SaveFilterIndex();
    void PrintBtnClick();
    void PageSetupBtnClick();
    // Prepares the report again into the report's own set; false, with that
    // set emptied, when the build was stopped or failed (*Stopped tells a
    // stop by the user from a failure, whose error was shown).
    bool PreparedWhole(bool* Stopped = nullptr);
    void EditBtnClick();
    void NewPageBtnClick();
    void DelPageBtnClick();
    void HelpBtnClick();
    // The library's help (F1; a host's help button): what the designer's
    // help contents answer, with the library's help file, also where the
    // window is embedded and never active itself.
    void HelpContents();
    // Search (frPreviewSearch.cpp).
    void FindBtnClick();
    void FindNext();
    // The current-page rule of F3 and "Current page": a search resumes after
    // the last hit only on that hit's page.
    void ContinueSearchOnCurrentPage();
    // The mark of the last hit as the page box shows it.
    TRect FoundMarkRect() const;

    Integer GetPageCount() const;
    // A loaded file may hold no page: the box stays empty and the commands
    // that act on pages return.
    bool HasPages() const { return EMFPages && EMFPages->GetCount() > 0; }

    TfrReport* Report = nullptr;
    TfrEMFPages* EMFPages = nullptr;
    Integer CurPage = 1;
    Integer OfsX = 0, OfsY = 0;
    Integer LastHPos = 0, LastVPos = 0;
    Double Zoom = 1;
    TfrPreviewZoom ZoomMode = pzDefault;
    bool PaintAllowed = true;
    // Search state.
    AnsiString FindStr;
    bool CaseSensitive = false;
    bool StrFound = false;
    TRect StrBounds{0, 0, 0, 0};
    Integer LastFoundPage = 0;
    Integer LastFoundObject = 0;
    AnsiString SavedHelpFile;
    std::function<void()> OnPageChanged;
    Integer WheelFactor = 1;
    bool HelpMode = false;

    // Components of the layout.
    TPanel* ToolPanel = nullptr; // named "TPanel"
    TBevel* Bevel2 = nullptr;
    TPanel* Panel1 = nullptr;
    TfrSpeedButton *ZoomBtn = nullptr, *LoadBtn = nullptr, *SaveBtn = nullptr, *PrintBtn = nullptr,
                   *PageSetupBtn = nullptr, *FindBtn = nullptr, *HelpBtn = nullptr, *ExitBtn = nullptr;
    TfrTBSeparator *frTBSeparator1 = nullptr, *frTBSeparator2 = nullptr, *frTBSeparator3 = nullptr;
    TPanel* PreviewPanel = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TPanel* RPanel = nullptr;
    TScrollBar* VScrollBar = nullptr;
    TfrSpeedButton *PgUp = nullptr, *PgDown = nullptr;
    TPanel* BPanel = nullptr;
    TBevel *Bevel1 = nullptr, *Bevel3 = nullptr;
    TLabel *Label1 = nullptr, *Label2 = nullptr;
    TScrollBar* HScrollBar = nullptr;
    TPopupMenu* ProcMenu = nullptr;
    TMenuItem *N2001 = nullptr, *N1501 = nullptr, *N1001 = nullptr, *N751 = nullptr, *N501 = nullptr,
              *N251 = nullptr, *N101 = nullptr, *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr,
              *N5 = nullptr, *N6 = nullptr, *N7 = nullptr;
    TOpenDialog* OpenDialog = nullptr;
    TSaveDialog* SaveDialog = nullptr;
    TfrPBox* PBox = nullptr;

protected:
    void DoShow() override;
    void DoClose(TCloseAction& Action) override;
    void WndProc(TMessage& Message) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void Resize() override;

private:
    void BuildLayout();
    void CheckZoomItem();
    void RememberZoom();
    // The page under the point of the page box (1-based), 0 for none.
    friend class TfrPBox;
};

using TfrPageChangedEvent = TMethodPtr<void(TfrPreview* Sender, Integer PageNo)>;

class TfrPreview : public TPanel {
    K_CLASS(TfrPreview, TPanel)
public:
    explicit TfrPreview(TComponent* AOwner = nullptr);
    ~TfrPreview() override;
    static void Published(TPublisher& P);

    void Connect(TfrReport* Report);
    void Disconnect();
    Integer CurrentPage() const;
    void SetCurrentPage(Integer N);
    Integer GetPageCount() const;
    Double GetZoom() const;
    void SetZoom(Double Percent);
    void OnePage();
    void PageWidth();
    void First();
    void Next();
    void Prev();
    void Last();
    void SaveToFile();
    void LoadFromFile();
    void Print();
    void PageSetup();
    void Edit();
    void Find();
    // The window's HelpContents: the help road of a host's "?" button.
    void ShowHelp();
    TScrollStyle GetScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool GetShowToolbar() const { return FShowToolbar; }
    void SetShowToolbar(bool Value);
    void NotifyPageChanged();
    TfrPreviewForm* GetWindow() const { return FWindow; }

    TfrPageChangedEvent OnPageChanged;

protected:
    void Resize() override;
    // A freed report takes its pages' window state with it: the panel drops
    // the pages it held for it and shows the empty box.
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TfrPreviewForm* FWindow;
    TScrollStyle FScrollBars = ssBoth;
    bool FShowToolbar = false;
};

// The search dialog.
class TfrPreviewSearchForm : public TForm {
    K_CLASS(TfrPreviewSearchForm, TForm)
public:
    explicit TfrPreviewSearchForm(TComponent* AOwner = nullptr);
    TLabel* Label1 = nullptr;
    TEdit* Edit1 = nullptr;
    TCheckBox* CB1 = nullptr;
    TRadioButton *RB1 = nullptr, *RB2 = nullptr;

protected:
    void DoShow() override;
};
