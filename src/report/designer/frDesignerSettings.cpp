#include "report/designer/frDesignerSettings.h"

#include "report/engine/frLocale.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Registry.h"
#include "platform/vcl/Forms.h"

#include <algorithm>

namespace {

constexpr Integer UnitsNameText = 55330; // + units
constexpr const char* BaseKey = "Software\\RariDudore\\";

// A byte option: a stored value that does not fit keeps the default.
Byte ReadByte(TRegIniFile& Ini, const char* Section, const char* Ident, Byte Default) {
    const Integer V = Ini.ReadInteger(Section, Ident, Default);
    return V >= 0 && V <= 255 ? Byte(V) : Default;
}

} // namespace

AnsiString frDesignerRegistryKey(const AnsiString& ApplicationTitle) { return BaseKey + ApplicationTitle; }

void frSetDesignerRegistryKey() { ReportRegistryKey = frDesignerRegistryKey(Application->GetTitle()); }

TfrDesignerOptions frReadDesignerOptions(bool FirstInstance) {
    TfrDesignerOptions O;
    TRegIniFile Ini(ReportRegistryKey);
    const char* D = frDesignerSection;
    O.GridSize = Ini.ReadInteger(D, "GridSize", O.GridSize);
    // A grid of no step would leave nothing to snap to.
    if (O.GridSize <= 0) O.GridSize = frDefaultGridSize;
    O.GridAlign = Ini.ReadBool(D, "GridAlign", O.GridAlign);
    O.GridShow = Ini.ReadBool(D, "GridShow", O.GridShow);
    O.Units = ReadByte(Ini, D, "Units", O.Units);
    O.GrayButtons = Ini.ReadBool(D, "GrayButtons", O.GrayButtons);
    O.EditAfterInsert = Ini.ReadBool(D, "EditAfterInsert", O.EditAfterInsert);
    O.ShowContentsWhileMoving = ReadByte(Ini, D, "Selection", O.ShowContentsWhileMoving);
    O.PagePosition = ReadByte(Ini, D, "PagePosition", O.PagePosition);
    O.BandTitles = Ini.ReadBool(D, "BandTitles", O.BandTitles);
    O.LocalizedPropNames = Ini.ReadBool(D, "LocalizedPropNames", O.LocalizedPropNames);
    O.UnlimitedHeight = Ini.ReadBool(D, "UnlimitedHeight", O.UnlimitedHeight);
    O.DisableUndo = Ini.ReadBool(D, "DisableUndo", O.DisableUndo);
    O.SyntaxHighlight = Ini.ReadBool(D, "SyntaxHighlight", O.SyntaxHighlight);
    O.SplitPos = std::max(frMinSplitPos, Ini.ReadInteger(frInspectorSection, "SplitPos", O.SplitPos));
    O.InspectorVisible = Ini.ReadBool(frInspectorSection, "isVisible", O.InspectorVisible);
    O.FieldsWindowVisible = FirstInstance && Ini.ReadBool(frFieldsWindowSection, "isVisible", true);
    return O;
}

void frWriteDesignerOptions(const TfrDesignerOptions& O) {
    TRegIniFile Ini(ReportRegistryKey);
    const char* D = frDesignerSection;
    Ini.WriteBool(D, "GridShow", O.GridShow);
    Ini.WriteBool(D, "GridAlign", O.GridAlign);
    Ini.WriteInteger(D, "GridSize", O.GridSize);
    Ini.WriteInteger(D, "Units", O.Units);
    Ini.WriteBool(D, "GrayButtons", O.GrayButtons);
    Ini.WriteBool(D, "EditAfterInsert", O.EditAfterInsert);
    Ini.WriteInteger(D, "Selection", O.ShowContentsWhileMoving);
    Ini.WriteInteger(D, "PagePosition", O.PagePosition);
    Ini.WriteBool(D, "BandTitles", O.BandTitles);
    Ini.WriteBool(frInspectorSection, "isVisible", O.InspectorVisible);
    Ini.WriteInteger(frInspectorSection, "SplitPos", O.SplitPos);
    Ini.WriteBool(frFieldsWindowSection, "isVisible", O.FieldsWindowVisible);
    Ini.WriteBool(D, "LocalizedPropNames", O.LocalizedPropNames);
    Ini.WriteBool(D, "UnlimitedHeight", O.UnlimitedHeight);
    Ini.WriteBool(D, "DisableUndo", O.DisableUndo);
    Ini.WriteBool(D, "SyntaxHighlight", O.SyntaxHighlight);
}

double frPixelsToUnits(double Pixels, Byte Units) {
    switch (Units) {
    case 1: return Pixels * 5 / 18;
    case 2: return Pixels * 5 / 18 / 25.4;
    default: return Pixels;
    }
}

double frUnitsToPixels(double Value, Byte Units) {
    switch (Units) {
    case 1: return Value / 5 * 18;
    case 2: return Value * 25.4 / 5 * 18;
    default: return Value;
    }
}

AnsiString frUnitsName(Byte Units) { return Units <= 2 ? LoadReportString(UnitsNameText + Units) : AnsiString(); }

Byte frNextUnits(Byte Units) { return Units >= 2 ? 0 : Byte(Units + 1); }
