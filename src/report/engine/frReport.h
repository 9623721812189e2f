// TfrReport: the component a form carries to hold one report. Here: its
// parts (design pages, data dictionary, report information), the name lookup
// and procedure handling it answers for the expression evaluator and the
// script interpreter while a report is built, and the display formats of
// bracketed references.
//
// Name lookup (GetValue), the first step that yields a value wins:
//   OnGetValue; the dictionary; "VALUE", "PAGE#", "DATE", "TIME", the build's
//   counters, "TOTALPAGES", the report information, "CALCWIDTH" (compared
//   with case); the library value list; GetScriptValue (CURY ..., object
//   properties, script constants); last the name evaluated as an expression.
//   A name that comes back to itself there raises "Undefined symbol" with the
//   quoted name (0 while aggregates are collected).
//
// Display-format word: byte 3 (low four bits) kind (0 text, 1 number, 2 date,
// 3 time, 4 Boolean), byte 2 sub-kind (4 = the custom format text), byte 1
// decimals, byte 0 the decimal separator.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/TypInfo.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"
#include "platform/win/DrawDefs.h"

#include <functional>
#include <vector>

class TBitmap;
class TFiler;
class TMemoryStream;
class TPublisher;
class TStream;
class TStringList;
class TStrings;
class TfrBand;
class TfrDataDictionary;
class TfrDataset;
class TfrObject;
class TfrView;
class TfrEMFPages;
class TfrPage;
class TfrExportFilter;
class TfrPreview;
class TfrProgressForm;

// What the report needs of its design pages; the design pages derive from it.
class TfrPagesBase : public TObject {
    K_CLASS(TfrPagesBase, TObject)
public:
    virtual Integer GetCount() const { return 0; }
    virtual TfrObject* GetPage(Integer) const { return nullptr; }
    // The objects of page Index in page order.
    virtual void GetObjects(Integer, std::vector<TfrView*>&) const {}
    virtual void Clear() {}
};

enum TfrReportType { rtSimple, rtMultiple };
K_ENUM_INFO(TfrReportType, rtSimple, rtMultiple)
enum TfrPreviewZoom { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };
K_ENUM_INFO(TfrPreviewZoom, pzDefault, pzPageWidth, pzOnePage, pzTwoPages)
enum TfrPreviewButton { pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit, pbPageSetup };
K_ENUM_INFO(TfrPreviewButton, pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit, pbPageSetup)
using TfrPreviewButtons = TSet<TfrPreviewButton, 8>;
K_SET_INFO(TfrPreviewButtons)

using TDetailEvent = TMethodPtr<void(const AnsiString& ParName, Variant& ParValue)>;
using TEnterRectEvent = TMethodPtr<void(TStringList* Memo, TfrView* View)>;
// --- Building and prepared pages ---
using TBeginPageEvent = TMethodPtr<void(Integer PageNo)>;
using TEndPageEvent = TMethodPtr<void(Integer PageNo)>;
using TBeginBandEvent = TMethodPtr<void(TObject* Band)>;
// Before the cross bands of a band are shown or measured.
using TBeginColumnEvent = TMethodPtr<void(TfrBand* Band)>;
// Before each cross column; the handler may change its width.
using TPrintColumnEvent = TMethodPtr<void(Integer ColNo, Integer& Width)>;
using TEndBandEvent = TMethodPtr<void(TObject* Band)>;
using TBeginDocEvent = TMethodPtr<void()>;
using TEndDocEvent = TMethodPtr<void()>;
using TPrintReportEvent = TMethodPtr<void()>;
using TManualBuildEvent = TMethodPtr<void(TfrPage* Page)>;
using TObjectClickEvent = TMethodPtr<void(TfrView* View)>;
using TMouseOverObjectEvent = TMethodPtr<void(TfrView* View, SmallInt& Cursor)>; // a TCursor
// --- end of building and prepared pages ---
using TfrUserFunctionEvent = TMethodPtr<void(const AnsiString& Name, const Variant& P1, const Variant& P2,
                                             const Variant& P3, Variant& Val)>;

// Values that depend on the build in progress (LINE#, LINETHROUGH#,
// COLUMN#, CURRENT#, CURY, FREESPACE, PAGEHEIGHT, PAGEWIDTH); false when
// the name is none of them or nothing is being built.
extern std::function<bool(const AnsiString& Name, Variant& Value)> frBuildValue;
// The build's procedures (NEWPAGE, NEWCOLUMN, SHOWBAND with P1) and its
// assignments (MODALRESULT, CURY, PROGRESS); false when not handled.
extern std::function<bool(const AnsiString& Name, const Variant& P1)> frBuildProcedure;

class TfrReport : public TComponent {
    K_CLASS(TfrReport, TComponent)
public:
    explicit TfrReport(TComponent* AOwner = nullptr);
    ~TfrReport() override;

    void Clear();
    // The first object of that name (any case) on the design pages.
    TfrView* FindObject(const AnsiString& Name) const;
    // Takes ownership of the design pages (replacing the empty set).
    void SetPages(TfrPagesBase* Value);
    TfrPagesBase* GetPages() const { return FPages; }

    // Makes this the active report: the evaluator, interpreter and objects
    // reach it for names, calls, assignments and object lookups.
    void Activate();

    void GetValue(const AnsiString& Name, Variant& Value);
    // False when the name is no script-level name.
    bool GetScriptValue(const AnsiString& Name, Variant& Value);
    void DoFunction(const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                    Variant& Value);
    void DoInterpFunction(const AnsiString& Name, const Variant& P1, const Variant& P2, const Variant& P3,
                          Variant& Value);
    void GetFormattedValue(const AnsiString& Reference, AnsiString& Text);
    static void ApplyDisplayFormat(const Variant& Value, Integer Format, AnsiString& Text,
                                   const AnsiString& CustomFormat);
    void DoBeforePrint(TStrings* Memo, TfrView* View);
    // Script assignments the report takes (dictionary variables, build
    // state, object properties); false leaves the name to the library list.
    bool AssignValue(const AnsiString& Name, const Variant& Value);
    // The build's error text for Message; sets the error flag and the stop
    // request.
    void FormatCalcError(const AnsiString& Message);
    // The same for an exception; EAbort (a stop asked for while a value was
    // calculated) only sets the stop request.
    void FormatCalcError(const Exception& E);

    // Published, with their constructor defaults.
    TfrDataset* Dataset = nullptr;
    Integer DefaultCopies = 1;
    bool DefaultCollate = true;
    bool GrayedButtons = false;
    TfrPreviewZoom InitialZoom = pzDefault;
    bool MDIPreview = false;
    bool ModalPreview = true;
    bool ModifyPrepared = true;
    TfrPreviewButtons PreviewButtons{pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit};
    bool PrintIfEmpty = true;
    TfrReportType ReportType = rtSimple;
    bool ShowPrintDialog = true;
    bool ShowProgress = true;
    bool StoreInDFM = false;
    AnsiString Title;
    bool RebuildPrinter = false;
    bool UseDefaultDataSetName = false;
    TDetailEvent OnGetValue;
    TEnterRectEvent OnBeforePrint;
    TfrUserFunctionEvent OnUserFunction;

    TfrDataDictionary* Dictionary = nullptr;
    AnsiString FileName;
    // Changed in the designer since it was opened, loaded or saved there;
    // not stored with the report.
    bool Modified = false;
    AnsiString PrinterName;
    Word UseDefaultPrinter = 0;
    Word TwoPass = 0;
    bool FinalPass = false;
    bool StopRequested = false;
    AnsiString InfoComment, InfoName, InfoAuthor, InfoVersionMajor, InfoVersionMinor, InfoVersionRelease,
        InfoVersionBuild, InfoPassword;
    Byte InfoGenerator = 88;
    Byte InfoProtected = 0;
    TDateTime InfoCreated = 0, InfoChanged = 0;

    // What the last LoadFromStream, LoadFromFile or template load made of
    // its stream: all of it; the pages with objects left out or not plugged
    // in (said in a message); a refusal (an unreadable stream or a refused
    // password: one empty page from a stream, the report as it was from a
    // file); or nothing, the report as it was (a version above 25). Only the
    // first is the file itself again.
    enum TLoadResult { lrWhole, lrPartly, lrRefused, lrUnchanged };
    TLoadResult LastLoad = lrWhole;

    // ---- Report files, the form property, printers and progress
    // (frReportFile.cpp). Report stream layout: see frReportFile.h.
    static void Published(TPublisher& P);
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);
    // False without any other effect when the file does not exist. A file
    // that is refused (LastLoad lrRefused or lrUnchanged) or that raises
    // leaves the report as it was.
    bool LoadFromFile(const AnsiString& AFileName);
    void SaveToFile(const AnsiString& AFileName);
    // The XML form (frXMLExport.h) into AFileName with the extension ".fr3".
    void SaveToFR3File(const AnsiString& AFileName);
    void SaveTemplate(const AnsiString& AFileName, TStrings* Desc, TBitmap* Bmp);
    void LoadTemplate(const AnsiString& AFileName, TStrings* Desc, TBitmap* Bmp, bool Load);
    // The same from a stream that holds a template file.
    void LoadTemplateFromStream(TStream* Stream, TStrings* Desc, TBitmap* Bmp, bool Load);
    // The form property "ReportForm": int32 25 [+ int32 size + report
    // stream when StoreInDFM].
    void DefineProperties(TFiler* Filer) override;
    void WriteBinaryData(TStream* Stream);
    void ReadBinaryData(TStream* Stream);
    void Loaded() override;
    // A removed data set is no longer the report's.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Selects the report printer's printer of that name (unless
    // UseDefaultPrinter); PrinterName takes the name in every case.
    void SelectPrinterByName(const AnsiString& Name);
    bool ChangePrinter(Integer OldIndex, Integer NewIndex);
    // The progress window's first line (or OnProgress) for page n.
    void ReportProgress(Integer N);
    // The modal result of the designer (Cancel without a designer class).
    Integer DesignReport();
    // Opens the designer on prepared page PageIndex (nothing without a
    // designer class or prepared pages).
    void EditPreparedReport(Integer PageIndex);
    TMethodPtr<void(Integer N)> OnProgress;
    // Copy of TwoPass taken when preparing starts; set while pages are
    // exported (the progress line then counts against TotalPageCount).
    bool SavedTwoPass = false;
    bool ExportingPages = false;
    TMemoryStream* DesignStream = nullptr;
    bool WritesFR3 = false;
    // ---- Export (frReportExport.cpp)
    // Writes the prepared pages into AFileName through Filter: its dialog,
    // the file (under the name OnBeforeExport leaves), then document, page,
    // object and text-line calls in page order. Stopped (StopRequested, the
    // progress window's Cancel), the file keeps what it held, or is not
    // made, the user is told, and the after-export event is not raised.
    void ExportTo(TfrExportFilter* Filter, const AnsiString& AFileName);
    // The page loop of an export (directly or as the progress window's work).
    void ExportPages();
    void ExportData(TfrView* View);
    void ExportText(const TRect& DrawRect, Integer X, Integer Y, const AnsiString& Text, Integer FrameTyp,
                    TfrView* View);
    TfrExportFilter* ActiveExportFilter = nullptr;
    // Prepared-report files (".frp", frPreparedPages.h); loading clears the
    // report information and makes the pages not rebuildable.
    void LoadPreparedReport(const AnsiString& AFileName);
    void SavePreparedReport(const AnsiString& AFileName);
    // The preview panel the report shows its pages in, when connected. The
    // link holds both ways: freeing either side clears the other's.
    TfrPreview* GetPreview() const { return FPreview; }
    void SetPreview(TfrPreview* Value);
    // ---- end of the report files block
    // --- Building and prepared pages ---
    // The whole build without any window: saves the template, runs the
    // passes, loads the template back. True when pages were prepared; on an
    // error the pages are freed and ErrorText holds the message.
    bool PrepareReportPages();
    // Shows the build's error (caption "Error") and frees the pages.
    bool PrepareReport();
    // The prepared pages in the connected preview panel, else in a preview
    // window of their own; nothing without pages.
    void ShowPreparedReport();
    // Prints the prepared pages (DoPrintReport, or PrintHandler when set)
    // inside the progress window ("Printing page:") unless OnProgress is set
    // or ShowProgress is off; then directly, the hover event detached.
    // Which: 0 all pages, 1 odd ones, 2 even ones.
    void PrintPreparedReport(const AnsiString& PageNumbers, Integer Copies, Integer Which, bool Collate);
    // One build run over every design page (frReportBuild.cpp): dialog pages,
    // band construction, data binding, then every report page built once,
    // or once per record of Dataset for a multiple report. A descendant
    // report may build its pages its own way.
    virtual void DoBuildReport();
    // Starts a build: its passes run directly, or as the progress window's
    // work unless OnProgress is set or ShowProgress is off. True unless the
    // window closed with Cancel.
    bool RunBuild();
    // One pass (the progress window's start action): the build run, then
    // either the window closed or, after a first pass, the final pass.
    void DoBuildPass();
    // The print job (frReportPrint.cpp): the pages of the page list and
    // the odd/even choice, Copies times (repeated by the job when collated,
    // by the printer otherwise); each paper change starts a new job. A
    // malformed page list raises before anything is sent.
    virtual void DoPrintReport(const AnsiString& PageNumbers, Integer Copies, Integer Which, bool Collate);
    TPrintReportEvent OnPrintReport;
    TfrEMFPages* EMFPages = nullptr;
    bool Rebuildable = true;
    bool DialogCancelled = false;
    AnsiString ErrorText;
    // What the last build placed otherwise than designed, each named once
    // (a line taller than an empty page, printed clipped on a page of its
    // own); PrepareReport shows them after a build that made pages.
    std::vector<AnsiString> BuildNotes;
    // Adds Text to BuildNotes unless a note of the same Key was made.
    void NoteOnce(const AnsiString& Key, const AnsiString& Text);
    AnsiString PrintPageNumbers;
    Integer PrintCopies = 1;
    Integer PrintWhich = 0;
    bool PrintCollate = true;
    TBeginPageEvent OnBeginPage;
    TEndPageEvent OnEndPage;
    TBeginBandEvent OnBeginBand;
    TBeginColumnEvent OnBeginColumn;
    TPrintColumnEvent OnPrintColumn;
    void BeginColumn(TfrBand* Band) {
        if (OnBeginColumn) OnBeginColumn(Band);
    }
    void PrintColumn(Integer ColNo, Integer& Width) {
        if (OnPrintColumn) OnPrintColumn(ColNo, Width);
    }
    TEndBandEvent OnEndBand;
    TBeginDocEvent OnBeginDoc;
    TEndDocEvent OnEndDoc;
    TManualBuildEvent OnManualBuild;
    TObjectClickEvent OnObjectClick;
    TMouseOverObjectEvent OnMouseOverObject;
    // Runs instead of DoPrintReport when set (a caller's own printing).
    std::function<void()> PrintHandler;
    // Called once per build before the report pages' bands are made (not in
    // the final pass of two): cross-tab objects add their bands here.
    std::function<void()> CrossTabBuildHook;
    // --- end of building and prepared pages ---

private:
    // Shows the progress window for a pass with its stage text; the pass
    // runs as its start action.
    bool ShowBuildWindow(Integer Stage);
    bool BuildUsesWindow() const { return !OnProgress && ShowProgress; }
    // Set while the progress window runs the passes in its modal loop.
    TfrProgressForm* FBuildWindow = nullptr;
    TfrPreview* FPreview = nullptr;
    void ClearInfo();
    TfrPagesBase* FPages = nullptr;
    std::vector<AnsiString> FNoteKeys;
};

// Frames the error text a failed calculation shows (resource texts 55200 to
// 55202) for Report, the active object View (may be null) and Message.
AnsiString frCalcErrorText(const AnsiString& ReportName, TfrView* View, const AnsiString& Message);
