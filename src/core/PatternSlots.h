// The main window's sixteen pattern arrays, the selected slot, and what is
// known of each of the detector's twelve pattern slots.
//
// Slot table (selector and download check as in DetectorCommand.h):
//   slot  text            grid              backup field  ".duzuz" offset
//    1    SmartFind       gridPSmartfind    PATTERNSF       42
//    2    QuickMask       gridPQuickMask    PATTERNQM     1518
//    3-8  My Pattern 1-6  gridPMyPattern1-6 PATTERNMY1-6  1784 + 266(k-3)
//    9-12 My Mode 1-4     gridPMyMode1-4    PATTERNMM1-4   336 + 294(k-9)
// Slots 9..12 double as the patterns of the modes My Mode 1..4.
//
// Small grids (slot grids, previews): 50 columns by 35 rows, no fixed rows
// or lines, 3 x 3 pixels a cell, so 150 x 105 pixels.
#pragma once

#include "core/PatternGrid.h"

#include <array>

struct TRect;

// The text, selector and download check of a slot: PatternSlotText and
// PatternSlotSelectors (DetectorCommand.h).
struct TPatternSlotInfo {
    Integer Slot;
    const char* GridName;
    const char* BackupField;
    Integer ImageOffset;
};

// Slot 1..12; null for any other number.
const TPatternSlotInfo* PatternSlotInfo(Integer Slot);
bool IsPatternSlot(Integer Slot);

// The five editable modes, by number: 0 Current Mode, 1..4 My Mode 1..4.
constexpr int LiveModeCount = 5;
bool IsLiveMode(Integer Mode);
// "Current Mode", "My Mode 1" ..; "" for any other number.
const char* LiveModeText(Integer Mode);
// The number of a mode text; -1 when it names none of the five.
Integer LiveModeOf(const AnsiString& Text);

class TPatternArrays {
public:
    TPatternGrid CurrentModePattern;
    // Index 1..12; index 0 is never used (no slot selected).
    std::array<TPatternGrid, PatternSlotCount + 1> SlotPattern;
    TPatternGrid BackupPreviewPattern;
    TPatternGrid ArchivePattern;
    TPatternGrid ArchivePreviewPattern;
    // 0 for none, else 1..12.
    Integer SelectedPatternSlot = 0;

    // Requires: IsPatternSlot(Slot).
    TPatternGrid& Slot(Integer Slot);
    // The pattern of a mode: CurrentModePattern, or slot 8 + Mode.
    // Requires: IsLiveMode(Mode).
    TPatternGrid& ModePattern(Integer Mode);
};

constexpr int SmallGridCellSize = 3;
constexpr int SmallGridWidth = PatternColumns * SmallGridCellSize; // 150
constexpr int SmallGridHeight = PatternRows * SmallGridCellSize;   // 105

// The pattern editor's colours.
constexpr Integer EditorAcceptColor = 0xC0DCC0;         // clMoneyGreen
constexpr Integer EditorRejectColor = 0x808080;         // clGray
constexpr Integer EditorSelectedAcceptColor = 0xF0CAA6; // clSkyBlue
constexpr Integer EditorSelectedRejectColor = 0xE39C5B;
// The editor's area label before its first computation.
constexpr const char* DiscriminatedAreaInitialText = "Discriminated area: ";

// The colour a small grid shows for a cell value (accept for 0, reject for
// 1, accept for anything else, which packing also reads as accept).
Integer SmallGridCellColor(Integer Cell);
// Fills Rect, the cell at grid column Col and row Row (0-based) of a small
// grid, with the colour of pattern cell (Col + 1, Row + 1).
void DrawSmallGridCell(TCanvas* Canvas, const TRect& Rect, const TPatternGrid& Pattern, Integer Col,
                       Integer Row);
