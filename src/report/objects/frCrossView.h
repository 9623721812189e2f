// TfrCrossView: the add-in object that prints a cross-tab. It never reaches a
// page itself; while a report is built it makes an engine over its data set
// and adds bands and memos to its page, whose texts, sizes and frames a
// before-print hook fills cell by cell.
//
// Definition: the first four lines of Memo: data set, row fields, column
// fields, cell fields (each name followed by ";"; "+" asks for subtotals, on
// cell fields "+" and a function: sum, min, max, avg, count).
//
// Record after the common record (RecordRevision written as 3):
//   field           width                     read when revision
//   InternalFrame   byte 0/1                  always
//   RepeatCaptions  byte                      always
//   ShowHeader      byte                      always
//   ShowGrandTotal  byte                      >= 1 (else true)
//   DataWidth       int32                     >= 1 (else -1)
//   HeaderWidth     int32                     >= 1 (else -1)
//   Dictionary      string, lines by CR LF    >= 2 (else empty)
//   MaxNameLen      int32                     >= 2 (else 100)
//   DataCaption     string                    >= 3 (else "Data")
//
// Hooks: the objects of one report chain on that report's CrossTabBuildHook,
// OnBeforePrint, OnPrintColumn and OnEndDoc; the report's own handlers run
// after theirs and come back when its last cross-tab goes.
#pragma once

#include "report/objects/Forward.h"

#include "report/engine/frView.h"

#include "platform/rtl/Object.h"

#include <functional>
#include <memory>

class TStringList;
class TfrCross;
class TfrMemoView;
class TdeVuviDataset;
class TfrReport;
class TfrBandView;
class TfrPage;
class TQuickIntArray;

class TfrCrossView : public TfrView {
    K_CLASS(TfrCrossView, TfrView)
public:
    TfrCrossView();
    ~TfrCrossView() override;

    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    void DefineProperties() override;
    // Makes the template memos first when they are missing: drawing may add
    // objects to the page.
    void Draw(TCanvas* ACanvas) override;
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void ShowEditor() override;

    // The base's items, then three check items (55605..55607) that change
    // this object alone.
    void DefinePopupMenu(TPopupMenu* Popup) override;

    // Makes the seven template memos on the object's page when missing.
    void CreateTemplateMemos();
    // The template memo of that role ("CellMemo", ...), or null.
    TfrMemoView* TemplateMemo(const AnsiString& Role) const;
    // The shown name of a field through Dictionary, abbreviated to asterisks
    // when longer than MaxNameLen (recorded in LongNames).
    AnsiString DisplayName(const AnsiString& FieldName, bool Abbreviate = true);

    // The hook handlers; the report's chain runs them newest first, then the
    // report's own handler.
    void CrossTabBuild();
    void BeforePrint(TStringList* Memo, TfrView* View);
    void PrintColumn(Integer ColNo, Integer& Width);
    void EndDoc();
    // The design page that holds the object (null when none does).
    TfrPage* HoldingPage() const;
    // The object is one of the bands and memos this cross-tab generated.
    bool OwnsObject(const AnsiString& ObjectName) const;

    std::unique_ptr<TfrCross> Engine;
    std::unique_ptr<TQuickIntArray> ColumnWidths, HeaderRowHeights, HeaderBreakColumns;
    bool Measuring = false;
    bool NotBuilt = true;
    TdeVuviDataset* RowDataSet = nullptr;    // owned by the report's owner
    TdeVuviDataset* ColumnDataSet = nullptr; // owned by the report's owner
    bool RepeatCaptions = false;
    TfrReport* Report = nullptr;
    Integer GrandTotalHeight = 0, CellHeight = 0;
    Integer TitleBreakColumn = 0;
    Integer RowHeight = 18;
    AnsiString LongestCellCaption;
    std::unique_ptr<TStringList> LongNames;
    bool ShowHeader = true, InternalFrame = false, ShowGrandTotal = true;
    Integer DataWidth = -1, HeaderWidth = -1;
    TStringList* Dictionary = nullptr; // owned
    Integer MaxNameLen = 100;
    AnsiString DataCaption = "Data";

private:
    bool DefinitionComplete() const;
    void Prepare();
    void CreateBandsAndMemos();
    void Measure(const std::vector<TfrMemoView*>& CellMemos);
    void FillMemo(TfrMemoView* M, TStrings* Lines);
    void FreeBuild();
    TfrView* AddObject(TfrView* View);
    TfrMemoView* AddMemo(const AnsiString& AName, Integer ALeft, Integer ATop, Integer AWidth,
                         Integer AHeight);
    TfrBandView* AddBand(const AnsiString& AName, Byte Type, Integer ALeft, Integer ATop, Integer AWidth,
                         Integer AHeight);
    Integer ColumnWidth(Integer Col) const;
};

// Opens the cross-tab's editor dialog (the designer fills it in); without
// one ShowEditor does nothing.
extern std::function<void(TfrCrossView*)> frCrossEditor;
// Opens the display-name dictionary's editor on Lines (OK returns true).
extern std::function<bool(TfrCrossView*, TStringList* Lines)> frCrossDictionaryEditor;
// Fills an empty Dictionary with one "name=" line per row, column and cell
// field, as the dictionary editor shows it first.
void frFillCrossDictionary(TfrCrossView* View);

// Unit start-up and shut-down (run by frInitReportObjects).
void frInitCrossView();
void frDoneCrossView();
// The cross-tabs of Report, oldest first.
std::vector<TfrCrossView*> frCrossViewsOf(TfrReport* Report);
