/*
 * Defines the library's process-wide state and makes and frees the objects behind it. The
 * TfrGlobals constructor publishes itself first, since later steps reach its members through the
 * accessor functions, then loads the texts, registers the function libraries and fills the script
 * constants. The destructor unregisters the libraries while the catalogue still exists and
 * withdraws the instance last. The accessors therefore answer null before, after and for members
 * not yet made.
 */
#include "report/engine/frGlobals.h"

#include "report/engine/DatabaseFunctionLibrary.h"
#include "report/engine/Interpretator.h"
#include "report/engine/frCompressor.h"
#include "report/engine/frFunctionLibrary.h"
#include "report/engine/frLocale.h"
#include "report/engine/frObjectRegistry.h"
#include "report/engine/frParser.h"
#include "report/engine/frPrinter.h"
#include "report/engine/frProgress.h"
#include "report/engine/frStdFunctionLibrary.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/Conversions.h"
#include "platform/rtl/List.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <cassert>

Integer frCharset = 0;
std::array<AnsiString, MaxBandTypes> frBandNames;
std::array<AnsiString, 4> frBoolFormats;
std::array<AnsiString, 4> frDateFormats;
std::array<AnsiString, 4> frTimeFormats;

TfrReport* CurReport = nullptr;
TfrReport* MasterReport = nullptr;
TfrPage* CurPage = nullptr;
TfrBand* CurBand = nullptr;
TfrView* CurView = nullptr;
TfrReportDesigner* frDesigner = nullptr;
Integer DocMode = 0;
bool DisableDrawing = false;
Integer frVersion = 0;
TfrEntryFrame frReadingEntry;
TfrEntryFrame frWritingEntry;
bool ErrorFlag = false;
AnsiString ErrorStr;
bool PrinterReady = false;
Integer PageIndex = 0;
Integer TotalPageCount = 0;
TDateTime BuildDate = 0;
TDateTime BuildTime = 0;
Variant CurrentValue;
AnsiString CurrentVariable;
AnsiString EvaluatingName;
bool CollectAggregates = false;
TObject* AggregateDataBand = nullptr;

// These hooks start empty, and calling an empty std::function throws, so test one before calling
// it.
std::function<bool()> ScriptStopRequested;
std::function<bool(const AnsiString&, const Variant&)> ReportAssignValue;
std::function<void(Integer, const AnsiString&, const AnsiString&, const AnsiString&, Variant&)>
    AggregateHandler;
std::function<TDataSet*()> DefaultDataSet;

namespace {

constexpr Integer CharsetText = 55337, FirstBandName = 55077, BandNameCount = 23, FirstBoolFormat = 55170,
                  FirstDateFormat = 55175, FirstTimeFormat = 55179;

// The script constants in the order they are inserted; a later entry of a
// name overwrites the earlier one (psDashDotDot and psDouble come twice).
const char* const ColourNames[] = {"clWhite",
                                   "clBlack",
                                   "clMaroon",
                                   "clGreen",
                                   "clOlive",
                                   "clNavy",
                                   "clPurple",
                                   "clTeal",
                                   "clGray",
                                   "clSilver",
                                   "clRed",
                                   "clLime",
                                   "clYellow",
                                   "clBlue",
                                   "clFuchsia",
                                   "clAqua",
                                   "clTransparent",
                                   "clScrollBar",
                                   "clBackground",
                                   "clActiveCaption",
                                   "clInactiveCaption",
                                   "clMenu",
                                   "clWindow",
                                   "clWindowFrame",
                                   "clMenuText",
                                   "clWindowText",
                                   "clCaptionText",
                                   "clActiveBorder",
                                   "clInactiveBorder",
                                   "clAppWorkSpace",
                                   "clHighlight",
                                   "clHighlightText",
                                   "clBtnFace",
                                   "clBtnShadow",
                                   "clGrayText",
                                   "clBtnText",
                                   "clInactiveCaptionText",
                                   "clBtnHighlight",
                                   "cl3DDkShadow",
                                   "cl3DLight",
                                   "clInfoText",
                                   "clInfoBk"};
// frColorName checks its index against frColorCount only, so the table must have exactly that many
// names. Order matters too: a name's position decides its value in frColorValue.
static_assert(std::size(ColourNames) == frColorCount);
// Parallel to the first 16 names. Red is the lowest byte and blue the highest: 0xFF is clRed,
// 0xFF0000 is clBlue.
const std::uint32_t BasicColours[16] = {0xFFFFFF, 0,        0x80,     0x8000,   0x8080, 0x800000,
                                        0x800080, 0x808000, 0x808080, 0xC0C0C0, 0xFF,   0xFF00,
                                        0xFFFF,   0xFF0000, 0xFF00FF, 0xFFFF00};

struct TByteConstant {
    const char* Name;
    unsigned char Value;
};
// The numbers are those of the Windows dialog results, hence the jump from 2 to 6.
const TByteConstant ModalResults[] = {{"mrNone", 0}, {"mrOk", 1}, {"mrCancel", 2}, {"mrYes", 6}, {"mrNo", 7}};
// The fs, frft and frta values are single bits or 0 and can be added: fsBold + fsItalic is 3. The
// ba and ps values are plain numbers and cannot: baLeft + baRight is also 3, which means baCenter.
// A button set and an icon of the mb_ group add up as well: mb_YesNo + mb_IconQuestion is 36.
const TByteConstant StyleConstants[] = {
    {"fsBold", 2},          {"fsItalic", 1},      {"fsUnderline", 4},      {"fsStrikeOut", 8},
    {"frftNone", 0},        {"frftRight", 1},     {"frftBottom", 2},       {"frftLeft", 4},
    {"frftTop", 8},         {"frtaLeft", 0},      {"frtaRight", 1},        {"frtaCenter", 2},
    {"frtaVertical", 4},    {"frtaMiddle", 8},    {"frtaDown", 16},        {"baNone", 0},
    {"baLeft", 1},          {"baRight", 2},       {"baCenter", 3},         {"baWidth", 4},
    {"baBottom", 5},        {"baTop", 6},         {"baRest", 7},           {"psSolid", 0},
    {"psDash", 1},          {"psDot", 2},         {"psDashDot", 3},        {"psDashDotDot", 4},
    {"psDouble", 5},        {"mb_Ok", 0},         {"mb_OkCancel", 1},      {"mb_YesNo", 4},
    {"mb_YesNoCancel", 3},  {"mb_IconError", 16}, {"mb_IconQuestion", 32}, {"mb_IconInformation", 64},
    {"mb_IconWarning", 48}, {"psDashDotDot", 4},  {"psDouble", 5}};

void FillScriptConstants(TfrVariables* C) {
    // Colours are stored as signed numbers, so the system colours come out negative: clScrollBar,
    // 0xFF000000, is -16777216 to a script.
    for (int I = 0; I < frColorCount; ++I)
        C->SetVariable(frColorName(I), static_cast<int>(frColorValue(I)));
    for (const TByteConstant& K : ModalResults)
        C->SetVariable(K.Name, K.Value);
    C->SetVariable("CRLF", AnsiString("\r\n"));
    C->SetVariable("Null", Null());
    for (const TByteConstant& K : StyleConstants)
        C->SetVariable(K.Name, K.Value);
}

// Requires a bitmap already sized to at least 8 x 8; the size is not set here.
void PaintCheckerboard(TBitmap* Bitmap) {
    TCanvas* Canvas = Bitmap->GetCanvas();
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            Canvas->SetPixel(X, Y, (X + Y) % 2 == 0 ? TColor(0xFFFFFF) : TColor(0xC0C0C0));
}

// Takes the pointer by reference so that it ends up null even when the destructor raises, and
// nothing can free the object a second time.
template <class T> void FreeQuietly(T*& Object) {
    try {
        FreeAndNil(Object);
    } catch (...) {
        // Shut-down goes on whatever one window raises while it closes.
        Object = nullptr;
    }
}

// Undoes LoadReportTables, so no text of the loaded language stays behind once the globals are
// gone.
void ClearReportTables() {
    frCharset = 0;
    for (auto* Table : {&frBoolFormats, &frDateFormats, &frTimeFormats})
        Table->fill(AnsiString());
    frBandNames.fill(AnsiString());
}

} // namespace

void LoadReportTables() {
    // The result is ignored: a text that is no number does not stop the start-up.
    TryStrToInt(LoadReportString(CharsetText), frCharset);
    // Fills slots 0 to 22 from texts 55077 to 55099. The other 28 of the 51 slots are not written
    // here, so a band type from 23 on has no name from this table.
    for (Integer I = 0; I < BandNameCount; ++I)
        frBandNames[size_t(I)] = LoadReportString(FirstBandName + I);
    for (Integer I = 0; I < 4; ++I) {
        frBoolFormats[size_t(I)] = LoadReportString(FirstBoolFormat + I);
        frDateFormats[size_t(I)] = LoadReportString(FirstDateFormat + I);
        frTimeFormats[size_t(I)] = LoadReportString(FirstTimeFormat + I);
    }
}

TfrGlobals::TfrGlobals() {
    assert(!FInstance && "one TfrGlobals at a time");
    // Set before any member is made, because code called below looks the instance up; until a
    // member is assigned, its accessor answers null.
    FInstance = this;
    LoadReportTables();
    InitReportPrinter();

    ScratchLines = new TStringList;
    PatternBitmap = new TBitmap;
    PatternBitmap->SetSize(8, 8);
    ScratchBitmap = new TBitmap;
    ScratchBitmap->SetSize(8, 8);
    PaintCheckerboard(PatternBitmap);

    // Must come before the libraries are registered: DescribeFunction finds the catalogue through
    // frInstalledFunctions() and drops the description when there is none.
    InstalledFunctions = new TfrInstalledFunctions;
    frRegisterFunctionLibrary(TfrStdFunctionLibrary::ClassRef());
    frRegisterFunctionLibrary(TDatabaseFunctionLibrary::ClassRef());
    RegisterStandardObjects();

    Parser = new TfrParser;
    Interpreter = new TInterpretator;
    LibraryValues = new TfrVariables;
    // Sorting is switched on while the list is still empty, before any name goes in.
    LibraryValues->SetSorted(true);
    ScriptConstants = new TfrVariables;
    ScriptConstants->SetSorted(true);
    FillScriptConstants(ScriptConstants);

    Compressor = new TfrCompressor;
    HookList = new TList;
    DialogForm = static_cast<TForm*>(nullptr);
    // Has no owner, so the destructor must free it. The bounds reach from -100 to -90 on both
    // axes, left of and above the screen's origin.
    auto* Form = new TForm(nullptr);
    Form->SetName("DialogForm");
    Form->SetBounds(-100, -100, 10, 10);
    // Assigned only now, so DialogForm never shows a form that is not yet named and placed.
    DialogForm = Form;
}

TfrGlobals::~TfrGlobals() {
    DoneReportPrinter();
    FreeReportLocale();
    FreeAndNil(PatternBitmap);
    FreeAndNil(ScratchBitmap);
    FreeAndNil(ScratchLines);
    // Closing a window can run code that raises; an exception leaving this destructor would end
    // the program.
    FreeQuietly(DialogForm);
    frFreeProgressForm();

    // Needs InstalledFunctions alive: unregistering removes the library's descriptions from it
    // before the library is freed.
    frUnregisterFunctionLibrary(TfrStdFunctionLibrary::ClassRef());
    frUnregisterFunctionLibrary(TDatabaseFunctionLibrary::ClassRef());

    FreeAndNil(Parser);
    FreeAndNil(Interpreter);
    FreeAndNil(LibraryValues);
    FreeAndNil(ScriptConstants);
    FreeAndNil(Compressor);
    FreeAndNil(HookList);
    FreeAndNil(InstalledFunctions);
    ClearReportTables();
    // Comes last, so code run by the steps above can still use the accessors; they answer null for
    // members FreeAndNil has already cleared.
    FInstance = nullptr;
}

TfrParser* frParser() {
    return TfrGlobals::Instance() ? TfrGlobals::Instance()->Parser : nullptr;
}
TInterpretator* frInterpreter() {
    return TfrGlobals::Instance() ? TfrGlobals::Instance()->Interpreter : nullptr;
}
TfrVariables* frLibraryValues() {
    return TfrGlobals::Instance() ? TfrGlobals::Instance()->LibraryValues : nullptr;
}
TfrVariables* frScriptConstants() {
    return TfrGlobals::Instance() ? TfrGlobals::Instance()->ScriptConstants : nullptr;
}
TfrInstalledFunctions* frInstalledFunctions() {
    return TfrGlobals::Instance() ? TfrGlobals::Instance()->InstalledFunctions : nullptr;
}

// An index out of range gives an empty string, not null, so the result can be used as text without
// a test.
const char* frColorName(int Index) {
    return Index >= 0 && Index < frColorCount ? ColourNames[Index] : "";
}

// Indexes 0 to 15 read the table, 16 is clTransparent, and from 17 on the value is 0xFF000000 plus
// the Windows system colour number: the last, 41, gives 0xFF000018 for clInfoBk. The 0 for a bad
// index is also clBlack's value, so it cannot serve as an error sign.
std::uint32_t frColorValue(int Index) {
    if (Index < 0 || Index >= frColorCount) return 0;
    return Index < 16 ? BasicColours[Index] : Index == 16 ? 0x1FFFFFFFu : 0xFF000000u + std::uint32_t(Index - 17);
}
