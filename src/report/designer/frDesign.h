// The designer: the component a program places to link it in (TfrDesigner),
// the designer window (TfrDesignerForm, the engine's designer class) and the
// state the whole library shares while a report is designed: the one
// component, the last save's outcome, the selection, the defaults of new
// objects, the object clipboard and the grid bitmap.
//
// The window's definitions are split by area: frDesign.cpp (component,
// library state, start-up), frDesignForm.cpp (window creation, layout,
// showing, closing), frDesignPages.cpp (pages, tabs, status bar, tool
// windows), frDesignMenus.cpp (owner-drawn menus, help); the other areas
// add theirs in their own sections below and their own files.
#pragma once

#include "report/designer/Forward.h"
#include "report/designer/frDesignerCommands.h"
#include "report/designer/frDesignerInspector.h"
#include "report/designer/frDesignerUndo.h"
#include "report/engine/frDesigner.h"

#include "platform/rtl/Object.h"
#include "platform/win/Windows.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class TBevel;
class TBitmap;
class TCanvas;
class TImage;
class TImageList;
class TList;
class TMainMenu;
class TMemoryStream;
class TMenuItem;
class TPaintBox;
class TPanel;
class TPopupMenu;
class TScrollBox;
class TStatusBar;
class TStringList;
class TTabControl;
class TWinControl;
class TfrComboBox;
class TfrDock;
class TfrFontComboBox;
class TfrReport;
class TfrSpeedButton;
class TfrTBButton;
class TfrTBPanel;
class TfrTBSeparator;
class TfrToolBar;
class TfrView;

using TLoadReportEvent = TMethodPtr<void(TfrReport* Report, AnsiString& ReportName, bool& Opened)>;
using TSaveReportEvent =
    TMethodPtr<void(TfrReport* Report, AnsiString& ReportName, bool SaveAs, bool& Saved)>;

// The link between a program and the designer; at most one exists.
class TfrDesigner : public TComponent {
    K_CLASS(TfrDesigner, TComponent)
public:
    // Raises "You already have one TfrDesigner component" when one exists.
    explicit TfrDesigner(TComponent* AOwner = nullptr);
    ~TfrDesigner() override;
    static void Published(TPublisher& P);

    bool GetCloseQuery() const { return FCloseQuery; }
    void SetCloseQuery(bool Value) { FCloseQuery = Value; }
    bool GetHideDisabledButtons() const { return FHideDisabledButtons; }
    void SetHideDisabledButtons(bool Value) { FHideDisabledButtons = Value; }
    const AnsiString& GetOpenDir() const { return FOpenDir; }
    void SetOpenDir(const AnsiString& Value) { FOpenDir = Value; }
    const AnsiString& GetSaveDir() const { return FSaveDir; }
    void SetSaveDir(const AnsiString& Value) { FSaveDir = Value; }
    const AnsiString& GetTemplateDir() const { return FTemplateDir; }
    void SetTemplateDir(const AnsiString& Value) { FTemplateDir = Value; }

    TLoadReportEvent OnLoadReport;
    TSaveReportEvent OnSaveReport;
    TNotifyEvent OnShow;

private:
    bool FCloseQuery = true;
    bool FHideDisabledButtons = true;
    AnsiString FOpenDir, FSaveDir, FTemplateDir;
};

// An owner-drawn menu item and the tool-bar button whose glyph it shows.
class TfrMenuItemInfo : public TObject {
    K_CLASS(TfrMenuItemInfo, TObject)
public:
    TfrMenuItemInfo(TMenuItem* AMenuItem, TfrSpeedButton* AButton) : MenuItem(AMenuItem), Button(AButton) {}
    TMenuItem* MenuItem = nullptr;
    TfrSpeedButton* Button = nullptr;
};

// ---- Library-wide state

extern TfrDesigner* DesignerInstance;
// Set by the save commands and by Page options; read by their callers.
extern bool LastSaveSucceeded;

// The selection, shared by the whole designer (one window at a time).
extern Integer SelectedCount;
extern TfrView* AnchorObject;
extern bool SelectionBoundsValid;
// The frame being dragged or shown (named apart from the system's FrameRect).
extern TRect FrameRectangle;
extern TRect SavedRect;
extern bool ShowFrame;
extern bool KeepInsertTool;
extern bool UndoPending;
extern HRGN SelectionRegion;

// Defaults of new objects (changed by the text and frame tools).
struct TfrNewObjectDefaults {
    AnsiString FontName = "Arial";
    Integer FontSize = 10;
    Integer FontColor = 0;
    Integer FontStyle = 0; // the library's style code: 1 italic, 2 bold, 4 underline, 8 strike-out
    Integer Charset = 0;
    Integer Alignment = 0;
    Integer FrameLines = 0;
    Double FrameWidth = 1.0;
    Double LineWidth = 2.0;
    Integer FrameColor = 0;
    Integer FillColor = 0x1FFFFFFF;
};
extern TfrNewObjectDefaults frNewObjectDefaults;
// Width and height of an object inserted by a click.
TSize frDefaultObjectSize(Integer GridSize);

// The object clipboard: one stream per copied object, kept for the life of
// the program.
std::vector<std::unique_ptr<TMemoryStream>>& frObjectClipboard();
void frClearObjectClipboard();
// The 8 x 8 bitmap every object of a newly shown page is drawn onto once.
TBitmap* frGridBitmap();

// The library's registry key for an application title.
AnsiString frDesignerRegistryKey(const AnsiString& Title);

// The expression builder's text as one bracketed expression: kept when it
// is one already, else wrapped in "[" "]".
AnsiString frWrapExpression(const AnsiString& Text);

// Unit start-up (after the program's title is set): the designer class,
// the clipboard, the grid bitmap, the defaults and the registry key; and
// shut-down.
void frInitDesigner();
void frDoneDesigner();

// ---- The designer window

class TfrDesignerForm : public TfrReportDesigner {
    K_CLASS(TfrDesignerForm, TfrReportDesigner)
public:
    explicit TfrDesignerForm(bool AFirstInstance);
    ~TfrDesignerForm() override;
    // The engine's class reference.
    static TfrReportDesigner* CreateDesigner(bool AFirstInstance);

    // -- The engine's designer operations
    bool GetModified() override;
    void SetModified(bool Value) override;
    void BeforeChange() override;
    void AfterChange() override;
    void RedrawPage() override;
    void SelectObject(const AnsiString& ObjName) override;
    AnsiString InsertDBField() override;
    AnsiString InsertExpression() override;
    // A page or object is being freed: the window lets go of its page
    // when it is that one (and of the selection on it), the surface and the
    // inspector of what they keep of it. The roads that free pages then
    // make a page current again, which refills the inspector.
    void ObjectFreeing(TObject* Freed) override;

    // -- Operations the other areas use
    void SetCurrentPage(Integer Index);
    void SetDocumentName(const AnsiString& Name);
    void UpdatePageTabs();
    void AddPage();
    void AddDialogPage();
    void RemovePageCommand();
    void RemovePage(Integer Index);
    // A menu item is enabled or disabled; a button hidden or disabled.
    void SetCommandAvailable(TComponent* ItemOrButton, bool Available);
    // After buttons were shown or hidden: every bar lays out what it shows
    // in its order and takes its length; a bar pushes the next one in its
    // row along, and one that would reach past its dock's end takes a row
    // of its own, so no button falls off a bar or under another bar.
    void ArrangeBars();
    // The designer's report (the library's current report).
    TfrReport* Report() const;
    TfrPage* GetCurrentPage() const { return Page; }

    // -- Window
    void Localize();
    void AddObjectButton(Integer Index);
    void AddToolItem(const AnsiString& Caption, TBitmap* Glyph, const TNotifyEvent& Handler);
    void SwapObjectButtons();
    void FormResize();
    // The close query's answer: true when the window may close.
    bool CloseAllowed();
    bool CloseQuery() override;
    void UpdateStatus();
    void StatusBarMouseDown(Integer X);
    void StatusBarDblClick();
    void OwnerDrawMenus();
    void MeasureMenuItem(TMenuItem* Item, TCanvas* Canvas, Integer& Width, Integer& Height);
    void DrawMenuItem(TMenuItem* Item, TCanvas* Canvas, const TRect& Rect, bool Selected);
    void HelpContents();
    void HelpTool();
    // The help tool's click: the context of the control under the point.
    void HelpToolClick(TControl* Control);
    void SetToolVisible(Integer Tag, bool Visible);
    void ShowFieldsWindow(bool Show);
    void ArrangeToolWindows();
    void UpdateToolbarMenu();
    // Page tabs: a change, the right button's menu, dragging a page.
    void TabChange();
    void TabMouseDown(TMouseButton Button, Integer X, Integer Y);
    void TabMouseMove();
    void TabMouseUp();
    void TabDrop(Integer X, Integer Y);
    void MovePage(Integer From, Integer To);
    void UnselectAll();
    void SelectAll();
    void ResetSelection();
    // Draws every object of the current page once onto the grid bitmap.
    void DrawObjectsOnGridBitmap();

    // -- State
    TfrDesignerPage* Surface = nullptr;
    TForm* DialogWindow = nullptr;
    TfrInspForm* Inspector = nullptr;
    TForm* HighlightEditor = nullptr;
    TForm* PlainEditor = nullptr;
    TForm* FieldsWindow = nullptr;
    TWinControl* ColorPicker = nullptr;
    std::vector<std::unique_ptr<TfrMenuItemInfo>> MenuGlyphs;
    std::unique_ptr<TStringList> MenuWidths;
    Integer CurrentPageIndex = 0;
    Byte CurrentPageType = 0;
    Integer GridSize = 4;
    bool GridShow = true;
    bool GridAlign = true;
    Byte Units = 0;
    bool GrayButtons = false;
    bool EditAfterInsert = true;
    Byte ShowContentsWhileMoving = 1;
    Byte PagePosition = 5;
    bool UnlimitedHeight = false;
    bool DisableUndo = false;
    bool SyntaxHighlight = true;
    AnsiString DocumentName;
    AnsiString TitleText;
    bool FirstShow = true;
    bool TabDragArmed = false;
    bool UnitsPanelClicked = false;
    Integer WidestItem = 0, WidestShortCut = 0;
    // The help tool waits for its click.
    bool HelpToolArmed = false;
    // A button was shown or hidden since the bars were last arranged.
    bool BarsChanged = false;
    // Bars that took a row of their own for want of room, with the place
    // across the dock of the row they came from.
    std::map<TfrToolBar*, Integer> WrappedBars;
    bool Destroying = false;

    // -- The window's controls (names as in its form)
    TBevel* Bevel1 = nullptr;
    TfrDock *frDock1 = nullptr, *frDock2 = nullptr, *frDock3 = nullptr, *frDock4 = nullptr;
    TfrToolBar *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr, *Panel5 = nullptr,
               *Panel6 = nullptr;
    TfrSpeedButton *FileBtn1 = nullptr, *FileBtn2 = nullptr, *FileBtn3 = nullptr, *FileBtn4 = nullptr,
                   *CutB = nullptr, *CopyB = nullptr, *PstB = nullptr, *UndoB = nullptr, *RedoB = nullptr,
                   *ZB1 = nullptr, *ZB2 = nullptr, *SelAllB = nullptr, *PgB1 = nullptr, *PgB4 = nullptr,
                   *PgB2 = nullptr, *PgB3 = nullptr, *GB1 = nullptr, *GB2 = nullptr, *GB3 = nullptr,
                   *HelpBtn = nullptr, *ExitB = nullptr;
    TfrTBPanel *TextComboPanel = nullptr, *FrameComboPanel = nullptr;
    TfrFontComboBox* C2 = nullptr;
    TfrComboBox *C3 = nullptr, *C4 = nullptr;
    TfrSpeedButton *FnB1 = nullptr, *FnB2 = nullptr, *FnB3 = nullptr, *ClB2 = nullptr, *HlB1 = nullptr,
                   *AlB1 = nullptr, *AlB3 = nullptr, *AlB2 = nullptr, *AlB8 = nullptr, *AlB6 = nullptr,
                   *AlB5 = nullptr, *AlB7 = nullptr, *AlB4 = nullptr;
    TfrSpeedButton *FrB1 = nullptr, *FrB2 = nullptr, *FrB3 = nullptr, *FrB4 = nullptr, *FrB5 = nullptr,
                   *FrB6 = nullptr, *ClB1 = nullptr, *ClB3 = nullptr, *StB1 = nullptr;
    TfrSpeedButton *OB1 = nullptr, *OB2 = nullptr, *OB3 = nullptr, *OB4 = nullptr, *OB5 = nullptr,
                   *OB6 = nullptr;
    TfrSpeedButton *Align1 = nullptr, *Align2 = nullptr, *Align3 = nullptr, *Align4 = nullptr,
                   *Align5 = nullptr, *Align6 = nullptr, *Align7 = nullptr, *Align8 = nullptr,
                   *Align9 = nullptr, *Align10 = nullptr;
    TTabControl* Tab1 = nullptr;
    TScrollBox* ScrollBox1 = nullptr;
    TImage *Image1 = nullptr, *Image2 = nullptr;
    TPanel* LinePanel = nullptr;
    TfrSpeedButton *frSpeedButton1 = nullptr, *frSpeedButton2 = nullptr, *frSpeedButton3 = nullptr,
                   *frSpeedButton4 = nullptr, *frSpeedButton5 = nullptr, *frSpeedButton6 = nullptr;
    TPanel* Panel7 = nullptr;
    TPaintBox* PBox1 = nullptr;
    TStatusBar* StatusBar1 = nullptr;
    TImageList* ImageList1 = nullptr;
    TMainMenu* MainMenu1 = nullptr;
    TMenuItem *FileMenu = nullptr, *N23 = nullptr, *N19 = nullptr, *N20 = nullptr, *N17 = nullptr,
              *N42 = nullptr, *N8 = nullptr, *N25 = nullptr, *N39 = nullptr, *N10 = nullptr;
    TMenuItem *EditMenu = nullptr, *N46 = nullptr, *N48 = nullptr, *N11 = nullptr, *N12 = nullptr,
              *N13 = nullptr, *N27 = nullptr, *N28 = nullptr, *N36 = nullptr, *N29 = nullptr, *N15 = nullptr,
              *N30 = nullptr, *N32 = nullptr, *N33 = nullptr;
    TMenuItem *ToolMenu = nullptr, *N37 = nullptr, *Pan2 = nullptr, *Pan3 = nullptr, *Pan1 = nullptr,
              *Pan4 = nullptr, *Pan6 = nullptr, *Pan7 = nullptr, *Pan5 = nullptr, *Pan8 = nullptr,
              *MastMenu = nullptr, *N14 = nullptr;
    TMenuItem *HelpMenu = nullptr, *N22 = nullptr, *N35 = nullptr, *N34 = nullptr;
    TPopupMenu* Popup1 = nullptr;
    TMenuItem *N2 = nullptr, *N1 = nullptr, *N3 = nullptr, *N5 = nullptr, *N16 = nullptr, *N6 = nullptr;
    TPopupMenu* Popup2 = nullptr;
    TMenuItem *N41 = nullptr, *N45 = nullptr, *N43 = nullptr, *N44 = nullptr;

    // ---- Surface and selection (the design surface's area)
    // Tag of the Objects bar's pressed tool (-1 the select tool, 4 the line
    // tool, 10 and above the add-in objects), and pressing one.
    Integer PressedTool() const;
    void PressTool(Integer Tag);
    // A button of the Objects bar going down: with Shift an object tool stays
    // after an insertion; the select tool lets it go.
    void ObjectToolDown(Integer Tag, TShiftState Shift);
    void HookObjectTool(TfrSpeedButton* Button);
    // The current page is the target of a sub-report object.
    bool PageShownBySubReport() const;
    // An undo step of the surface's mouse editing (0 insert, 2 edit).
    void SurfaceRecordUndo(Byte Action);
    // Each step the surface recorded, with the number of objects selected
    // at that moment (a band's carried objects among them).
    std::vector<std::pair<Byte, Integer>> SurfaceUndoLog;
    // The context menu at a point of the surface.
    void SurfaceContextMenu(Integer X, Integer Y);
    // The selected object's editor; TextEditor: its text in the text editor.
    void SurfaceShowEditor(bool TextEditor);

    // ---- Undo (the undo and redo area; frDesignerUndo.cpp)
    TfrDesignerUndo History;
    // Records the current page's selection (every object for an order
    // change) as an undo step of Action and marks the report modified;
    // DisableUndo records nothing.
    void AddUndoAction(Byte Action);
    void AddUndoEntry(TfrUndoBufferKind Buffer, Byte Action, const std::vector<TfrUndoPair>& Pairs);
    // Undo (ubUndo) or Redo (ubRedo) on the current page: nothing while the
    // newest entry belongs to another page.
    void PerformUndo(TfrUndoBufferKind Buffer);
    void ClearUndo();
    void ClearRedo();
    // Undo and Redo are available exactly while their buffers hold entries.
    void UndoCommandsUpdate();
    // Runs a command of the tool bars or menus. One that leaves every object
    // of the page as it was (left alignment of a left-aligned text, the
    // front object brought to the front) is no change: an unmodified report
    // stays unmodified and the step it recorded goes.
    void RunCommand(const std::function<void()>& Command);
    // The inspector at the top right corner of the work area, where it
    // opens when no place of its own is stored; it keeps to that corner as
    // the window is sized until the user moves it.
    void PlaceInspector();
    bool InspectorFollows = false;
    TRect InspectorPlacedAt{0, 0, 0, 0};

    // ---- Commands (the commands area; frDesignerCommands.cpp)
    // The selection kind: 1 a band, 2 a text object, 4 another object, 8
    // several; plus 16 while the object clipboard holds entries.
    Integer SelectionKind() const;
    // The last selected object of the page's list, or null.
    TfrView* TopSelectedObject() const;
    // The tool bars, command states, inspector and status follow the selection.
    void SelectionFollows();
    void ArrowCommand(TfrArrow Arrow, TShiftState Shift);
    void SetGridShown(bool Show);
    void CopyCommand();
    void CutCommand();
    void PasteCommand();
    void DeleteCommand();
    // Delete without an undo step of its own (Cut records one).
    void DeleteObjects();
    void SelectAllCommand();
    void OrderCommand(bool ToFront);
    void FitToGridCommand();
    // The object editor, and the text editor, of the last selected object.
    void EditCommand();
    void TextEditCommand();
    // The save question of New and Open: false stops the command.
    bool SaveQuestion();
    void NewCommand();
    void NewFromTemplateCommand();
    void OpenCommand();
    void SaveAsCommand();
    void ReportOptionsCommand();
    void PageOptionsCommand();
    void DataDictionaryCommand();
    void PreviewCommand();
    void CloseCommand();
    // Items of the context menu: the seven fixed ones, then the selected
    // object's own.
    void PrepareObjectMenu();
    // Save as a template: the file the "New template" entry writes, and the
    // template folder.
    AnsiString TemplateFileName;
    AnsiString TemplateDir;

    // ---- Object editors (the editor hooks' area, frDesignerEditors.cpp)
    // Points the library's object-editor hooks at this window; Remove takes
    // them back when they are still this window's.
    void EditorHooksInstall();
    void EditorHooksRemove();
    // A hook's object: the one passed, else the last selected one.
    TfrView* EditorTarget(TObject* Passed) const;
    // False when the last selected object's contents may not be edited;
    // else the handles are erased.
    bool EditorGuard();
    void EditorDone();
    // The selected objects an editor's result goes to (Object alone when
    // nothing is selected), without those restricted by Forbidden.
    std::vector<TfrView*> EditorTargets(TfrView* Object, Word Forbidden) const;
    void EditTextHook(TfrView* V);
    void EditTagHook(TfrView* V);
    void EditRestrictionsHook(TfrView* V);
    void EditFontHook(TfrView* V);
    void EditDisplayFormatHook(TfrView* V);
    void EditHighlightHook(TfrView* V);
    void EditPictureHook(TfrView* V);
    void EditDataFieldHook(TfrView* V);
    void EditDataSourceHook(TfrView* V);

    // ---- Settings (the settings area, frDesignerSettings.cpp)
    // The options' setters: each changes what shows the option.
    void SetGridSizeValue(Integer Value);
    void SetGridShowValue(bool Value);
    void SetGridAlignValue(bool Value);
    void SetGrayButtonsValue(bool Value);
    // Frees the text editor window and makes the other kind.
    void SwapTextEditor();

    // ---- Inspector hooks (the inspector area, frDesignerInspector.cpp)
    // What filling and applying the inspector's rows need of the window,
    // brought up to date.
    TfrInspectorSite& InspectorSite();
    TfrInspectorSite InspSite;

    // ---- Seams to the other areas (frDesignSeams.cpp): what the window
    // needs of the surface, undo, commands, settings and inspector, in one
    // place, so the window's own code does not depend on how they are built.
    void SurfaceCreate();
    TWinControl* SurfaceControl() const;
    void SurfacePlace();
    void SurfaceRedraw();
    void SurfaceResetMouse();
    void SurfaceComputeBounds();
    void SurfaceSortBands();
    // Handles erased, the page redrawn up to the last selected object.
    void SurfaceAfterChange();
    // The surface lets go of what it keeps of Freed.
    void SurfaceObjectFreeing(TObject* Freed);
    void HistoryClear();
    void HistoryRecordEdit();
    void CommandsBind();
    void CommandStatesUpdate();
    void CommandSave();
    // Page options of the current page; sets LastSaveSucceeded on OK.
    void CommandPageOptions();
    void CommandKeyDown(Word& Key, TShiftState Shift);
    // Key is one a tool bar's text box (font name, font size, frame
    // width) edits its text with, and the focus is in that box: the key is
    // the box's, not a command of the window's.
    bool ToolBoxEditingKey(Word Key, TShiftState Shift);
    void SettingsRead();
    void SettingsWrite();
    void SetUnitsValue(Byte Value);
    void InspectorCreate();
    void InspectorRefresh();
    // While a print preview shows: no rows drawn or edited.
    void InspectorSuppressRows(bool Suppressed);
    void InspectorFree();
    // The inspector forgets its rows when they were read from Freed.
    void InspectorObjectFreeing(TObject* Freed);
    void InspectorShow(bool Show);
    bool InspectorShowing() const;
    TForm* InspectorWindow() const;
    // Until the surface is linked in: a plain panel in its place.
    TWinControl* SurfaceStandIn = nullptr;

protected:
    void DoShow() override;
    void Resize() override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void WndProc(TMessage& Message) override;

private:
    void BuildLayout();
    void BuildMenus();
    void BuildGlyphs();
    void ShowWindowState();
};
