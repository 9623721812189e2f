/*
 * Moves the designer's options between the registry and the form. frReadDesignerOptions fills a
 * TfrDesignerOptions with checked values. SettingsRead spreads it over the form's setters, the
 * text editor, the inspector, the tool bars and the docks, and SettingsWrite collects the same
 * state back for frWriteDesignerOptions. SettingsWrite does nothing while FirstShow is set, so
 * reading has to come first. PlaceInspector keeps the inspector beside the drawing area until the
 * user moves it, and two plain functions convert sizes between pixels and the chosen units.
 */
#include "report/designer/frDesignerSettings.h"

#include "report/designer/frDesign.h"
#include "report/designer/frDesignerEntries.h"
#include "report/designer/frInspector.h"

#include "report/engine/frBandView.h"
#include "report/engine/frDock.h"
#include "report/engine/frLocale.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Registry.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

namespace {

constexpr Integer UnitsNameText = 55330; // + units
constexpr Integer ExtraToolsMinSize = 26;
// Serves as the default when reading a coordinate. Zero and negative positions are real places, so
// the smallest integer stands for "no entry".
constexpr Integer NotStored = INT32_MIN;

// A byte option: a stored value outside Low..High keeps the default.
Byte ReadByte(TRegIniFile& Ini, const char* Section, const char* Ident, Byte Default, Integer Low,
              Integer High) {
    // The range is tested on the full integer, before narrowing to a byte: a stored 258 cast first
    // would become 2 and pass for 0..2, while here it gives Default.
    const Integer V = Ini.ReadInteger(Section, Ident, Default);
    return V >= Low && V <= High ? Byte(V) : Default;
}

} // namespace

// O starts with the defaults of its struct, and each read passes the field's present value as the
// default, so a missing entry leaves the field as it was.
TfrDesignerOptions frReadDesignerOptions(bool FirstInstance) {
    TfrDesignerOptions O;
    TRegIniFile Ini(ReportRegistryKey);
    const char* D = frDesignerSection;
    O.GridSize = Ini.ReadInteger(D, "GridSize", O.GridSize);
    // A grid of no step would leave nothing to snap to.
    if (O.GridSize <= 0) O.GridSize = frDefaultGridSize;
    O.GridAlign = Ini.ReadBool(D, "GridAlign", O.GridAlign);
    O.GridShow = Ini.ReadBool(D, "GridShow", O.GridShow);
    O.Units = ReadByte(Ini, D, "Units", O.Units, 0, 2);
    O.GrayButtons = Ini.ReadBool(D, "GrayButtons", O.GrayButtons);
    O.EditAfterInsert = Ini.ReadBool(D, "EditAfterInsert", O.EditAfterInsert);
    O.ShowContentsWhileMoving = ReadByte(Ini, D, "Selection", O.ShowContentsWhileMoving, 0, 1);
    O.PagePosition = ReadByte(Ini, D, "PagePosition", O.PagePosition, 3, 5);
    O.BandTitles = Ini.ReadBool(D, "BandTitles", O.BandTitles);
    O.LocalizedPropNames = Ini.ReadBool(D, "LocalizedPropNames", O.LocalizedPropNames);
    O.UnlimitedHeight = Ini.ReadBool(D, "UnlimitedHeight", O.UnlimitedHeight);
    O.DisableUndo = Ini.ReadBool(D, "DisableUndo", O.DisableUndo);
    O.SyntaxHighlight = Ini.ReadBool(D, "SyntaxHighlight", O.SyntaxHighlight);
    O.SplitPos = std::max(frMinSplitPos, Ini.ReadInteger(frInspectorSection, "SplitPos", O.SplitPos));
    O.InspectorVisible = Ini.ReadBool(frInspectorSection, "isVisible", O.InspectorVisible);
    // Without FirstInstance the && stops before the registry is read and the result is false.
    O.FieldsWindowVisible = FirstInstance && Ini.ReadBool(frFieldsWindowSection, "isVisible", true);
    return O;
}

// Just ERegistryException is turned into Default; any other exception reaches the caller.
AnsiString frReadDesignerText(TRegIniFile& Ini, const char* Section, const char* Ident,
                              const AnsiString& Default) {
    try {
        return Ini.ReadString(Section, Ident, Default);
    } catch (const ERegistryException&) {
        return Default;
    }
}

// Values are written as they come, without a range check; the checks are made when they are read
// again.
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

// The scale is 18 pixels to 5 millimetres: 36 pixels give 36 * 5 / 18 = 10 mm, and 10 / 25.4 is
// about 0.39 inches.
double frPixelsToUnits(double Pixels, Byte Units) {
    switch (Units) {
    case 1:
        return Pixels * 5 / 18;
    case 2:
        return Pixels * 5 / 18 / 25.4;
    default:
        return Pixels;
    }
}

// The inverse of frPixelsToUnits: 10 mm give 10 / 5 * 18 = 36 pixels, and 1 inch gives 25.4 / 5 *
// 18 = 91.44. The result is not rounded.
double frUnitsToPixels(double Value, Byte Units) {
    switch (Units) {
    case 1:
        return Value / 5 * 18;
    case 2:
        return Value * 25.4 / 5 * 18;
    default:
        return Value;
    }
}

// --- the designer window's side ----------------------------------------------------

void TfrDesignerForm::SetGridSizeValue(Integer Value) {
    if (Value == GridSize) return;
    GridSize = Value;
    SurfaceRedraw();
}

// The buttons follow the value even when it stays: a window opens with both
// switches on and its toggle buttons up, and a stored "on" must press them.
void TfrDesignerForm::SetGridShowValue(bool Value) {
    if (GB1) GB1->SetDown(Value);
    if (Value == GridShow) return;
    GridShow = Value;
    SurfaceRedraw();
}

void TfrDesignerForm::SetGridAlignValue(bool Value) {
    if (GB2) GB2->SetDown(Value);
    GridAlign = Value;
}

// A value above 2 is kept but blanks the status panel. The inspector and the status line are
// refreshed after Units has changed, so that they can show sizes in the new unit.
void TfrDesignerForm::SetUnitsValue(Byte Value) {
    Units = Value;
    if (StatusBar1)
        StatusBar1->SetPanelText(0, Value <= 2 ? LoadReportString(UnitsNameText + Value) : AnsiString());
    InspectorRefresh();
    UpdateStatus();
}

// Looks at the direct children of each bar; controls that are not TfrSpeedButton, and bars that do
// not exist, are passed over.
void TfrDesignerForm::SetGrayButtonsValue(bool Value) {
    GrayButtons = Value;
    for (TfrToolBar* Bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6}) {
        if (!Bar) continue;
        for (Integer I = 0; I < Bar->GetControlCount(); ++I)
            if (auto* B = dynamic_cast<TfrSpeedButton*>(Bar->GetControl(I))) B->SetGrayedInactive(Value);
    }
}

// Flips the setting rather than taking a value, so call it just when the other editor is wanted.
// Both pointers are cleared before the new editor is created, so neither is left pointing to a
// deleted one if creation throws.
void TfrDesignerForm::SwapTextEditor() {
    delete HighlightEditor;
    delete PlainEditor;
    HighlightEditor = PlainEditor = nullptr;
    SyntaxHighlight = !SyntaxHighlight;
    if (SyntaxHighlight)
        HighlightEditor = frCallEntry(frDesignerEntries.CreateTextEditor, this, true);
    else
        PlainEditor = frCallEntry(frDesignerEntries.CreateTextEditor, this, false);
}

void TfrDesignerForm::SettingsRead() {
    const TfrDesignerOptions O = frReadDesignerOptions(FirstInstance);
    SetGridSizeValue(O.GridSize);
    SetGridAlignValue(O.GridAlign);
    SetGridShowValue(O.GridShow);
    SetUnitsValue(O.Units);
    SetGrayButtonsValue(O.GrayButtons);
    EditAfterInsert = O.EditAfterInsert;
    ShowContentsWhileMoving = O.ShowContentsWhileMoving;
    PagePosition = O.PagePosition;
    frShowBandTitles = O.BandTitles;
    // This option lives in the report locale, not in the form; SettingsWrite fetches it from there
    // again.
    GetReportLocale()->LocalizedPropNames = O.LocalizedPropNames;
    UnlimitedHeight = O.UnlimitedHeight;
    DisableUndo = O.DisableUndo;
    if (O.SyntaxHighlight != SyntaxHighlight) SwapTextEditor();

    if (Inspector) {
        RestoreFormPosition(Inspector);
        Inspector->SetNameColumnWidth(O.SplitPos);
        InspectorShow(O.InspectorVisible);
    }
    if (FirstInstance && O.FieldsWindowVisible) ShowFieldsWindow(true);

    for (TfrToolBar* Bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6})
        if (Bar) RestoreToolBarPosition(Bar);
    // Runs after the stored placement is restored, so a width or height below 26 is raised to 26
    // and a bar with fewer than two controls ends up hidden whatever was restored.
    if (Panel6) {
        Panel6->SetBounds(Panel6->GetLeft(), Panel6->GetTop(),
                          std::max(Panel6->GetWidth(), ExtraToolsMinSize),
                          std::max(Panel6->GetHeight(), ExtraToolsMinSize));
        if (Panel6->GetControlCount() < 2) Panel6->SetVisibleState(false);
    }
    // The docks are adjusted once the bars have their final places, sizes and visibility.
    for (TfrDock* Dock : {frDock1, frDock2, frDock3, frDock4})
        if (Dock) Dock->AdjustBounds();
    RestoreFormPosition(this);
}

bool frInspectorPlaceStored() {
    TRegIniFile Ini(ReportRegistryKey);
    return Ini.ReadInteger(frInspectorSection, "XPosition", NotStored) != NotStored;
}

void TfrDesignerForm::PlaceInspector() {
    if (!InspectorFollows || !Inspector || !ScrollBox1) return;
    // Not yet placed, or where it was placed last.
    const bool Placed = InspectorPlacedAt.Right != InspectorPlacedAt.Left;
    if (Placed && Inspector->GetBoundsRect() != InspectorPlacedAt) {
        InspectorFollows = false; // moved by the user: it stays where it was put
        return;
    }
    // The top right corner of the scroll box in screen coordinates. With the corner at x = 900 and
    // an inspector 200 wide, its left edge goes to 700; the lower limit of 0 keeps that edge from
    // going negative.
    const TPoint Corner = ScrollBox1->ClientToScreen(TPoint{ScrollBox1->GetClientWidth(), 0});
    Inspector->SetBounds(std::max<Integer>(0, Corner.x - Inspector->GetWidth()), Corner.y,
                         Inspector->GetWidth(), Inspector->GetHeight());
    // The bounds are read back instead of reusing the requested ones. If the window settles on
    // other bounds, the next call does not take the difference for a move by the user.
    InspectorPlacedAt = Inspector->GetBoundsRect();
}

void TfrDesignerForm::SettingsWrite() {
    // A window that was never shown read nothing: writing would replace the
    // user's options with the defaults.
    if (FirstShow) return;
    TfrDesignerOptions O;
    O.GridSize = GridSize;
    O.GridAlign = GridAlign;
    O.GridShow = GridShow;
    O.Units = Units;
    O.GrayButtons = GrayButtons;
    O.EditAfterInsert = EditAfterInsert;
    O.ShowContentsWhileMoving = ShowContentsWhileMoving;
    O.PagePosition = PagePosition;
    O.BandTitles = frShowBandTitles;
    O.LocalizedPropNames = GetReportLocale()->LocalizedPropNames;
    O.UnlimitedHeight = UnlimitedHeight;
    O.DisableUndo = DisableUndo;
    O.SyntaxHighlight = SyntaxHighlight;
    O.InspectorVisible = InspectorShowing();
    O.SplitPos = Inspector ? Inspector->GetNameColumnWidth() : frDefaultSplitPos;
    O.FieldsWindowVisible = FieldsWindow && FieldsWindow->GetVisible();
    frWriteDesignerOptions(O);

    // Each bar's position is saved before the bar is hidden, so the stored placement describes it
    // as the user left it. The bars stay hidden afterwards, which makes this a step for closing
    // the window.
    for (TfrToolBar* Bar : {Panel1, Panel2, Panel3, Panel4, Panel5, Panel6}) {
        if (!Bar) continue;
        // The extra tools exist only in a designer of the template.
        if (Bar != Panel6 || FirstInstance) SaveToolBarPosition(Bar);
        Bar->SetVisibleState(false);
    }
    if (Inspector) SaveFormPosition(Inspector);
    SaveFormPosition(this);
}
