// The band engine: TfrBand, the build-time form of a band object, and the
// build state shared by the pages of one build. The page side (constructing
// bands, the page and data loops, page and column breaks) is TfrPage's build
// block (frPage.h, frBandEngine.cpp); showing one band is frBandOutput.cpp.
//
// Band types are TfrBandType (frBandView.h), 0..22. A band is in use when it
// has a band object, or when it is the type-22 band and holds objects.
//
// Aggregate entries (AggregateValues of a data band): the key is
// [column prefix, 1,] band name, 1, kind (11 SUM, 12 MIN, 13 MAX, 14 AVG,
// 15 COUNT) as one character, 1, expression, 1, all-rows flag ("1" or ""), 1.
// MIN and MAX keep a "no value yet" mark: before their first row they read
// as 0 and take the first row's value whatever its sign.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <memory>
#include <vector>

class TStringList;
class TfrBandView;
class TfrPage;
class TfrView;

constexpr Integer frBandTypeCount = 23;

struct TfrAggregateEntry {
    AnsiString Key;
    Variant Value;
    bool HasValue = false; // MIN and MAX: a row was taken
};

class TfrBand : public TObject {
    K_CLASS(TfrBand, TObject)
public:
    TfrBand(Byte AType, TfrPage* APage);
    // Frees the rest of its chain and releases its data sets.
    ~TfrBand() override;

    void SetDataSource(const AnsiString& Text);
    void SetCrossDataSource(const AnsiString& Text);
    void ReleaseDataSets();
    void ReleaseCrossDataSet();
    // The data-set lookup of a data source: a count ("5") or a data set's
    // component path; null when it names none.
    static TfrDataset* FindDataSet(const AnsiString& Name, bool& Owned);
    // The data set the cross columns of this band walk: the cross data
    // band's own, else the band's CrossDataSet.
    TfrDataset* CrossColumns() const;

    // Band output (frBandOutput.cpp).
    bool Output();
    void OutputContents();
    Integer MeasureHeight();
    Integer MeasureWithCross();
    Integer MeasureObjects(bool All);
    bool BreakIfNoRoom(Integer Y, Integer H, bool TestOnly);
    void ExtendObjects(Integer H);
    void RestoreObjectHeights();
    void OutputSplit();
    void ShiftBelow(TfrView* View, Integer Amount);
    bool OutputObjects();
    void StartSubReports();
    // Continuing: the rest of sub-reports passed on, on a new page.
    void OutputSubReports(bool Continuing = false);
    void OutputObject(TfrView* View);
    bool HasCrossObjects() const { return CrossObjects; }
    void OutputCross();
    void OutputCrossCell(TfrBand* Cross, TfrBand* Band, Integer X);
    void CrossPageBreak(Integer W);
    void ResetAggregates();
    // InColumn: once for each cross column of the row, into the column's copies.
    void AccumulateAggregates(bool InColumn = false);
    // The object stands in a cross band too (a cell of the cross columns).
    bool IsCrossCell(const TObject* View) const;
    // The Left of the cross band whose objects hold View (their x is
    // relative to it); 0 when none does.
    Integer CrossLeftOf(const TfrView* View) const;
    void AddAggregate(const AnsiString& Key, const Variant& Initial);
    Variant GetAggregate(const AnsiString& Key) const;

    bool IsDataBand() const;

    TfrPage* OwnerPage;
    TfrBandView* BandView = nullptr;
    Byte Typ;
    Word Flags = 0;
    AnsiString Name;
    Integer Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;
    bool PrintIfSubsetEmpty = false, FormNewPage = false, Stretched = false, Breaked = false,
         PrintChildIfInvisible = false;
    TfrBand* NextBand = nullptr;
    TfrBand* PrevBand = nullptr;
    TfrBand* GroupNext = nullptr;
    TfrBand* GroupFirst = nullptr;
    TfrBand* GroupLast = nullptr;
    TfrBand* ChildBandRef = nullptr;
    TfrBand* AggregateSource = nullptr;
    TfrBand* HeaderLink = nullptr;
    TfrBand* FooterLink = nullptr;
    TfrBand* ChainLast = nullptr;
    Integer LineNo = 1, LineThroughNo = 1;
    Variant CurrentGroupValue;
    bool HasGroupValue = false;
    std::vector<TfrAggregateEntry> AggregateValues;
    Integer AggregateRows = 0;
    bool KeepAggregates = false;
    Integer CalculatedHeight = -1;
    Integer StretchedHeight = 0;
    Integer ColumnNo = 1, ColumnStartX = 0;
    bool ScriptDone = false;
    bool KeepScriptY = false;
    Integer NewPageCount = 0, NewColumnCount = 0;
    bool Outputting = false;   // on the current chain of child bands
    bool CrossObjects = false; // holds objects of a cross band
    size_t SubReportIndex = 0; // the first sub-report object being shown
    std::vector<bool> SubReportDone;
    std::vector<bool> SubReportStarted; // its page was built to be played here
    bool SubReportsDone = true; // false: passed on unfinished
    Integer CrossX = 0; // x of the next cross cell while OutputCross runs
    Integer CrossStartPage = 0;
    std::vector<TfrView*> Objects;
    std::vector<Integer> SavedHeights;
    TStringList* Script;
    TfrDataset* DataSet = nullptr;
    bool OwnsDataSet = false;
    // The data set of this band's cross columns, from the cross data band's
    // "band=data set;" list.
    TfrDataset* CrossDataSet = nullptr;
    bool OwnsCrossDataSet = false;
    AnsiString ConditionPostfix;
};

bool BandInUse(const TfrBand* Band);

// State of the build in progress (GUI thread only).
struct TfrBuildState {
    bool FirstPass = false;  // first pass of a two-pass build: nothing printed
    bool Append = false;     // the next design page continues the current prepared page
    bool PrevFooter = false; // the previous design page already showed its footer
    Integer PrevPageY = 0, PrevPageBottom = 0;
    TfrPage* ActivePage = nullptr;
    Integer MostCrossColumns = 0; // the most cross columns a row showed
    // Prepared pages already ended (OnEndPage) in this pass: each is ended
    // once, in order, even when a later design page continues it.
    Integer EndedPages = 0;
};
extern TfrBuildState frBuild;

// The band being output, or null.
TfrBand* ActiveBand();

// Installs the engine's answers to build values, procedures and aggregates
// (frReport.h, frGlobals.h).
void InstallBandEngineHooks();
