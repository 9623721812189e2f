// Design pages: TfrPage, a report page (paper, margins, page columns and the
// objects the band engine turns into prepared pages) or a dialog page (a
// form shown before the build), and TfrPages, the report's list of them.
//
// A page always holds the paper the report printer applied; a paper the
// printer refuses becomes the custom paper 256 of the requested size.
//
// Page record (little-endian; v = frVersion of the stream being read, 25
// when written; "string"/"list" as in ReportStream.h):
//   marker -1 int32 (absent in older records: the first int32 is then the
//   paper size and no script follows) | paper size int32 | width, height
//   int32 (tenths of a mm) | margins 4 x int32 (left, top, right, bottom,
//   report pixels) | orientation 1 | 6 unused bytes (v < 23) | bin int32
//   (v >= 24) | PrintToPrevPage 16 | use margins 16 | Columns int32 |
//   ColumnGap int32 | from v 24: page type 1 | Name string | BorderStyle 1
//   (old 0, 1 read as 3, 2) | Caption string | Color int32 | Left, Top,
//   Width, Height 4 x int32 | Position 1 (nonzero reads as 4) | then, after
//   a marker, the script list.
#pragma once

#include "report/engine/frPrinter.h"
#include "report/engine/frReport.h"
#include "report/engine/frView.h"

#include <array>
#include <vector>

class TForm;
class TStream;
class TStringList;
class TStrings;
class TfrBand;

constexpr Byte ptReport = 0, ptDialog = 1;
// The most page columns a page may have: on the widest page a report holds
// (frGeometryLimit) each is still a pixel wide. A count above it, or a
// column gap outside the bounds of positions, is held to them when a page
// record is read and refused when it is set (frPageColumns,
// frPageColumnGap). A count of 0 or less means one column, as it always
// has.
constexpr Integer frMaxPageColumns = frGeometryLimit - 1;
// The count, or the gap, a script, the inspector or the page options set;
// EParserError naming the bounds when out of them.
Integer frPageColumns(const Variant& Value);
Integer frPageColumnGap(const Variant& Value);

class TfrPage : public TfrObject {
    K_CLASS(TfrPage, TfrObject)
public:
    TfrPage(Integer ASize, Integer AWidth, Integer AHeight, Byte AOr, Integer ABin);
    ~TfrPage() override;

    void SetPropValue(const AnsiString& Name, const Variant& Value) override;
    Variant GetPropValue(const AnsiString& Name) override;
    void DefineProperties() override;

    // Applies the paper through the report printer and takes what it applied.
    void ChangePaper(Integer ASize, Integer AWidth, Integer AHeight, Byte AOr, Integer ABin);
    void Clear();
    void Delete(Integer Index);
    Integer FindObjectByID(Integer ID) const;
    // Any case; null when none.
    TfrView* FindObject(const AnsiString& AName) const;
    // Edges of the printable area, report pixels.
    Integer TopMargin() const;
    Integer LeftMargin() const;
    Integer BottomMargin() const;
    Integer RightMargin() const;
    // "Page" + the lowest number no page of the active report is named with.
    void CreateUniqueName();
    // The designer's script editor edits the page script (through a
    // scratch dialog control, which shows the script alone); nothing
    // happens while no designer is open.
    void ShowScriptEditor();
    // The inspector's editor of the script rows ("OnActivate",
    // "OnBeforePrint"); empty while no designer is open.
    TfrPropEditor ScriptEditor();
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);

    AnsiString Name;
    Byte PageType = ptReport;
    bool Visible = true;
    Integer pgSize = 0, pgWidth = 0, pgHeight = 0;
    Byte pgOr = 0;
    Integer pgBin = 0xFFFF;
    TRect pgMargins{0, 0, 0, 0};
    Word PrintToPrevPage = 0;
    SmallInt UseMargins = -1;
    TfrPageMetrics PrnInfo;
    Integer Columns = 0;
    Integer ColumnWidth = 0;
    Integer ColumnGap = 0;
    std::vector<TfrView*> Objects; // owned, in z order
    TStringList* Script = nullptr;
    Byte BorderStyle = 3;
    AnsiString Caption = "Form";
    std::uint32_t Color = clBtnFaceColor;
    Integer Left = 220, Top = 120, Width = 380, Height = 300;
    Byte Position = 4;
    // A dialog page's form while the report is built.
    TForm* Form = nullptr;
    // Set by the band engine while building: the height of the page footer
    // in use, 0 when the page has none.
    Integer PageFooterHeight = 0;

    // --- Build (band engine, frBandEngine.cpp) ---
    void PreparePage();
    // A dialog page: its form with the page's controls, shown modally unless
    // the page script ends it; Cancel cancels the build.
    void ShowDialog();
    void ReleaseDialog();
    void InitReport();
    void BindObjectData();
    void BuildPage();
    void RunDataLevel(Integer Level);
    void ShowBand(TfrBand* Band);
    // The first band of that object name (any case), types 0..22 in order.
    void ShowBandNamed(const AnsiString& BandName);
    void NewPage();
    void NewColumn(TfrBand* Band);
    void FinishPages();
    // Raises OnEndPage for prepared page Index unless it was ended already.
    void EndPage(Integer Index);
    void ResetLineNo(TfrBand* Band, Integer Value);
    void RunScript(TStrings* PageScript);
    void ReleaseBuild();
    TfrBand* Band(Byte Type) const { return BandsByType[Type]; }
    // Pages shown through sub-report objects: built in collect mode into
    // the play list, then played into the sub-report's space.
    void AddPlayRecord(TfrBand* Band, Byte Action);
    // True when a band did not fit: playing continues on the next page.
    bool PlayBands();
    void ClearPlayList();
    struct TPlayRecord {
        TfrBand* Band;
        Byte Action; // 0 show, 1 first record, 2 next record
    };
    std::vector<TPlayRecord> PlayList;
    size_t PlayPosition = 0;
    Byte BuildMode = 0; // 0 normal, 1 collect
    TfrBand* PendingBand = nullptr;
    // Its play list is being played by a sub-report: a sub-report further
    // in that shows this page again would start it over without end.
    bool SubReportPlaying = false;
    std::array<TfrBand*, 23> BandsByType{};
    bool SkipPage = false;
    bool Initialized = false;
    bool NoRepeatHeaders = false;
    Integer ColumnNo = 0;
    Integer ColumnTopY = 0;
    // Where the bands of the current page or column begin below its
    // headers: a band standing there has the page or column to itself.
    Integer BodyTopY = 0;
    Integer OffsetX = 0;
    Integer ColumnPos = 1;
    Integer RecordPos = 1;
    Integer CurY = 0;
    Integer BottomY = 0;
    Integer LastLevel = 1;
    TfrBand* PreviousBand = nullptr;
    // Nesting of NewPage: a band that does not fit while a new page shows its
    // headers is split there rather than asking for yet another page.
    Integer NewPageDepth = 0;
    // Nesting of breaks (new page, new column, page footers): a band shown by
    // a break asks for no further break, so a header or footer whose script
    // or flags ask for a new page cannot start one page after another.
    Integer BreakDepth = 0;
    // Bands shown only when the level below produces output.
    std::vector<TfrBand*> PendingBands;
    // --- end of build ---
};

class TfrPages : public TfrPagesBase {
    K_CLASS(TfrPages, TfrPagesBase)
public:
    explicit TfrPages(TfrReport* AReport = nullptr);
    ~TfrPages() override;

    Integer GetCount() const override { return static_cast<Integer>(FPages.size()); }
    TfrPage* GetPage(Integer Index) const override;
    void GetObjects(Integer Index, std::vector<TfrView*>& Objects) const override;
    void Clear() override;
    // A page of the report printer's default paper (A4 when no printer gave
    // one), portrait, default bin.
    Integer Add();
    void Delete(Integer Index);
    void Move(Integer From, Integer To);
    // Draws every object with a band alignment once on the scratch canvas,
    // its page active, so that the alignment places it.
    void LayoutAlignedObjects();
    TfrReport* GetReport() const { return FReport; }
    // The report stream's items 2 to 8 (frReportFile.cpp).
    void SaveToStream(TStream* Stream);
    void LoadFromStream(TStream* Stream);
    // A page that stays its owner's (a prepared page opened in the
    // designer), and emptying the list without freeing such pages.
    void Append(TfrPage* Page) { FPages.push_back(Page); }
    void Release() { FPages.clear(); }

private:
    TfrReport* FReport;
    std::vector<TfrPage*> FPages;
};
