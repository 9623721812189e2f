// The report library's process-wide objects and state. TfrGlobals makes the
// objects (parser, interpreter, the two value lists, the function catalogue,
// the compressor, scratch objects, the dialog host form) and frees them; the
// program's start-up and test fixtures create it explicitly, never a static
// initialiser. Everything here is used from the GUI thread only.
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

#include <array>
#include <functional>

class TComponent;
class TDataSet;
class TStream;
class TStringList;
class TList;
class TBitmap;
class TForm;

class TfrGlobals {
public:
    // Requires: no other TfrGlobals exists.
    TfrGlobals();
    ~TfrGlobals();
    TfrGlobals(const TfrGlobals&) = delete;
    TfrGlobals& operator=(const TfrGlobals&) = delete;

    static TfrGlobals* Instance() { return FInstance; }

    TfrParser* Parser = nullptr;
    TInterpretator* Interpreter = nullptr;
    // Names scripts assign that are neither dictionary variables nor object
    // properties, and the SETARRAY cells; sorted.
    TfrVariables* LibraryValues = nullptr;
    // The predefined constants (colours, modal results, styles ...); sorted.
    TfrVariables* ScriptConstants = nullptr;
    TfrInstalledFunctions* InstalledFunctions = nullptr;
    TfrCompressor* Compressor = nullptr;
    TStringList* ScratchLines = nullptr;
    // 8 x 8 checkerboard: white where x + y is even, silver elsewhere.
    TBitmap* PatternBitmap = nullptr;
    TBitmap* ScratchBitmap = nullptr;
    // Objects asking to be told after each memo object is printed.
    TList* HookList = nullptr;
    // Hidden host of the dialog pages: "DialogForm" at (-100, -100), 10 x 10.
    TForm* DialogForm = nullptr;

private:
    static inline TfrGlobals* FInstance = nullptr;
};

// Shorthands for the objects of the one TfrGlobals (null without one).
TfrParser* frParser();
TInterpretator* frInterpreter();
TfrVariables* frLibraryValues();
TfrVariables* frScriptConstants();
TfrInstalledFunctions* frInstalledFunctions();

// --- Texts loaded at start-up ----------------------------------------------
constexpr int MaxBandTypes = 51;
extern Integer frCharset;                                // text 55337
extern std::array<AnsiString, MaxBandTypes> frBandNames; // texts 55077 + type
extern std::array<AnsiString, 4> frBoolFormats;          // texts 55170-55173
extern std::array<AnsiString, 4> frDateFormats;          // texts 55175-55178
extern std::array<AnsiString, 4> frTimeFormats;          // texts 55179-55182
// Reads the tables above from the string tables.
void LoadReportTables();

// --- The named colours -------------------------------------------------------
// The 16 basic colours, clTransparent and the 25 system colours, in the order
// scripts and the designer list them.
constexpr int frColorCount = 42;
// Empty and 0 outside 0 .. frColorCount - 1.
const char* frColorName(int Index);
std::uint32_t frColorValue(int Index);

// --- State of the report being built ---------------------------------------
class TfrPage;
class TfrBand;
extern TfrReport* CurReport;    // whose expressions are evaluated; its owner resolves paths
extern TfrReport* MasterReport; // whose prepared pages and stop flag are in use
extern TfrPage* CurPage;
extern TfrBand* CurBand;
extern TfrView* CurView;
class TfrReportDesigner;
extern TfrReportDesigner* frDesigner;
extern Integer DocMode; // 0 designing, 1 building and printing
extern bool DisableDrawing;
extern Integer frVersion; // format version byte of the stream being read or written
// The report stream's object entry around the record being read or
// written: entries store where their record ends (version 24 on, when not
// 0). Reading: the stream and the position the entry gives as its record's
// end, as stored (it may point anywhere); writing: the stream, End 0. A null
// Stream outside such an entry. A record that keeps bytes it cannot read
// itself (another program's embedded document) takes its bounds from it,
// after asking FirstEntryFrom whether End is where the next entry begins.
// End of a frame whose entries store no end (a prepared page's).
constexpr Int64 frEndUntold = -(Int64(1) << 62);
struct TfrEntryFrame {
    TStream* Stream = nullptr;
    Int64 End = 0;
    // Reading: the first position from From on at which the rest of the
    // stream reads as object entries, each ending where its end offset
    // says, then the dictionary and the trailer (or a template's end); in
    // a prepared page (End frEndUntold), as whole entries to the page's
    // end. -1 when there is none. Empty when writing.
    std::function<Int64(Int64 From)> FirstEntryFrom;
};
extern TfrEntryFrame frReadingEntry;
extern TfrEntryFrame frWritingEntry;
extern bool ErrorFlag;
extern AnsiString ErrorStr;
extern bool PrinterReady;
extern Integer PageIndex;
extern Integer TotalPageCount;
extern TDateTime BuildDate;
extern TDateTime BuildTime;
extern Variant CurrentValue;
extern AnsiString CurrentVariable;
extern AnsiString EvaluatingName;
extern bool CollectAggregates;
extern TObject* AggregateDataBand;

// --- Hooks the higher layers install ---------------------------------------
// The output report's stop flag; a running script ends when it answers true.
extern std::function<bool()> ScriptStopRequested;
// Script assignments the report handles (dictionary variables, MODALRESULT,
// CURY, PROGRESS, object properties); answers false to leave the name to the
// library value list.
extern std::function<bool(const AnsiString& Name, const Variant& Value)> ReportAssignValue;
// The band engine's side of SUM, AVG, MIN, MAX and COUNT: the kind (11-15),
// the band name, expression and flag texts; Val arrives holding "0".
extern std::function<void(Integer Kind, const AnsiString& BandName, const AnsiString& Expression,
                          const AnsiString& Flag, Variant& Val)>
    AggregateHandler;
// The data set FIELDISNULL resolves bare field names against (the active
// band's, when the report uses default data-set names), or null.
extern std::function<TDataSet*()> DefaultDataSet;
