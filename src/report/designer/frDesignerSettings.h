// The designer's options between runs: stored in the current user's
// registry below the library's registry key, one section per window.
//
//   Form\TfrDesignerForm   GridSize (int), GridAlign, GridShow, Units (int),
//                          GrayButtons, EditAfterInsert, Selection (int),
//                          PagePosition (int), BandTitles, LocalizedPropNames,
//                          UnlimitedHeight, DisableUndo, SyntaxHighlight
//   Form\TfrInspForm       SplitPos (int), isVisible
//   Form\TfrInsFieldsForm  isVisible
//
// Booleans are stored as "1"/"0" by the registry's ini view; window and
// tool-bar placement sit in the same sections (frWindowPositions.h).
#pragma once

#include "platform/rtl/Registry.h"
#include "platform/rtl/Types.h"

constexpr const char* frDesignerSection = "Form\\TfrDesignerForm";
constexpr const char* frInspectorSection = "Form\\TfrInspForm";
constexpr const char* frFieldsWindowSection = "Form\\TfrInsFieldsForm";
constexpr Integer frDefaultGridSize = 4;
constexpr Integer frDefaultSplitPos = 75;
constexpr Integer frMinSplitPos = 20;

struct TfrDesignerOptions {
    Integer GridSize = frDefaultGridSize;
    bool GridAlign = true;
    bool GridShow = true;
    Byte Units = 0;
    bool GrayButtons = false;
    bool EditAfterInsert = true;
    Byte ShowContentsWhileMoving = 1; // stored as "Selection"
    Byte PagePosition = 5;            // 3 left, 4 right, 5 centre
    bool BandTitles = true;
    bool LocalizedPropNames = false;
    bool UnlimitedHeight = false;
    bool DisableUndo = false;
    bool SyntaxHighlight = true;
    Integer SplitPos = frDefaultSplitPos;
    bool InspectorVisible = true;
    bool FieldsWindowVisible = true;
};

// The options stored below the library's registry key; missing or unreadable
// entries, and values no option takes (units other than 0..2, a page position
// other than 3..5, a moving mode other than 0 and 1), give the defaults; a
// grid size of 0 or below gives 4 and a split position under 20 gives 20. The DB fields window's visibility
// is read only with FirstInstance (else it stays false).
TfrDesignerOptions frReadDesignerOptions(bool FirstInstance);
// Writes the options in the designer's order: GridShow, GridAlign, GridSize,
// Units, GrayButtons, EditAfterInsert, Selection, PagePosition, BandTitles;
// the inspector's isVisible and SplitPos; the fields window's isVisible;
// LocalizedPropNames, UnlimitedHeight, DisableUndo, SyntaxHighlight.
void frWriteDesignerOptions(const TfrDesignerOptions& Options);
// Whether the inspector's place was stored (it has been closed once).
bool frInspectorPlaceStored();

// A text setting: a value stored as another type (a number, bytes) is no
// text and gives Default, as a missing one does.
AnsiString frReadDesignerText(TRegIniFile& Ini, const char* Section, const char* Ident,
                              const AnsiString& Default);

// Sizes in the designer's units (0 pixels, 1 millimetres, 2 inches; any
// other value shows pixels).
double frPixelsToUnits(double Pixels, Byte Units);
double frUnitsToPixels(double Value, Byte Units);
