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
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <vector>

class TStringList;
class TStrings;
class TfrDataDictionary;
class TfrDataset;
class TfrObject;
class TfrView;
class TfrEMFPages;
class TfrPage;
class TStream;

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
enum TfrPreviewZoom { pzDefault, pzPageWidth, pzOnePage, pzTwoPages };
enum TfrPreviewButton { pbZoom, pbLoad, pbSave, pbPrint, pbFind, pbHelp, pbExit, pbPageSetup };

using TDetailEvent = TMethodPtr<void(const AnsiString& ParName, Variant& ParValue)>;
using TEnterRectEvent = TMethodPtr<void(TStringList* Memo, TfrView* View)>;
// --- Building and prepared pages ---
using TBeginPageEvent = TMethodPtr<void(Integer PageNo)>;
using TEndPageEvent = TMethodPtr<void(Integer PageNo)>;
using TBeginBandEvent = TMethodPtr<void(TObject* Band)>;
using TEndBandEvent = TMethodPtr<void(TObject* Band)>;
using TBeginDocEvent = TMethodPtr<void()>;
using TEndDocEvent = TMethodPtr<void()>;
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

    // Published, with their constructor defaults.
    TfrDataset* Dataset = nullptr;
    Integer DefaultCopies = 1;
    bool DefaultCollate = true;
    bool GrayedButtons = false;
    TfrPreviewZoom InitialZoom = pzDefault;
    bool MDIPreview = false;
    bool ModalPreview = true;
    bool ModifyPrepared = true;
    Integer PreviewButtons = 0x7F;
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

    // --- Building and prepared pages ---
    // The whole build without any window: saves the template, runs the
    // passes, loads the template back. True when pages were prepared; on an
    // error the pages are freed and ErrorText holds the message.
    bool PrepareReportPages();
    // Shows the build's error (caption "Error") and frees the pages.
    bool PrepareReport();
    // Prints the prepared pages through PrintHandler (the printing side),
    // without a progress window.
    void PrintPreparedReport(const AnsiString& PageNumbers, Integer Copies, bool Collate);
    // Prepared pages loaded from a ".frp": the printer they name, unless the
    // default printer is to be used.
    void SelectPreparedPrinter(const AnsiString& Name);
    TfrEMFPages* EMFPages = nullptr;
    bool Rebuildable = true;
    bool DialogCancelled = false;
    AnsiString ErrorText;
    AnsiString PrintPageNumbers;
    Integer PrintCopies = 1;
    bool PrintCollate = true;
    bool SavedTwoPass = false;
    TBeginPageEvent OnBeginPage;
    TEndPageEvent OnEndPage;
    TBeginBandEvent OnBeginBand;
    TEndBandEvent OnEndBand;
    TBeginDocEvent OnBeginDoc;
    TEndDocEvent OnEndDoc;
    TManualBuildEvent OnManualBuild;
    TObjectClickEvent OnObjectClick;
    TMouseOverObjectEvent OnMouseOverObject;
    // Hooks of the sides not built here: a progress step of the build (the
    // progress window), the template's save and load around a build, the
    // printing of prepared pages.
    std::function<void(Integer N)> ProgressHandler;
    std::function<void(TStream* Stream)> SaveTemplate;
    std::function<void(TStream* Stream)> LoadTemplate;
    std::function<void()> PrintHandler;
    // Called once per build before the report pages' bands are made (not in
    // the final pass of two): cross-tab objects add their bands here.
    std::function<void()> CrossTabBuildHook;
    // --- end of building and prepared pages ---

private:
    void ClearInfo();
    TfrPagesBase* FPages = nullptr;
};

// Frames the error text a failed calculation shows (resource texts 55200 to
// 55202) for Report, the active object View (may be null) and Message.
AnsiString frCalcErrorText(const AnsiString& ReportName, TfrView* View, const AnsiString& Message);
