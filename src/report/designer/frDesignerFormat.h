// The designer's formatting tools: the Text and Rectangle bars' tools
// applied to the selection (and made the defaults of new objects), the bars
// following the selection, the colour buttons with their glyphs and the
// colour picker, the line-style panel, the highlight attributes and the
// Alignment palette.
//
// Colour glyph of ClB2 (font), ClB1 (fill), ClB3 (frame): 32 x 16, two
// states of 16 x 16 cut from column 0, 1 or 2 of the strip Image1 (96 x 16);
// the strip's pure red (0x0000FF) is the colour bar at rows 13 and 14,
// x 1..14. A glyph shows its colour there; without a colour row 14 is grey
// and row 13 button face, so that the pixel at (2, 14) equals the one at
// (1, 13) exactly when a colour is shown.
#pragma once

#include "report/designer/Forward.h"

#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

class TWinControl;
class TfrSpeedButton;
class TfrView;

// Set while the bars follow the selection: the tools ignore their events.
extern bool UpdatingControls;
// The colour button that opened the picker last.
extern TfrSpeedButton* LastColorButton;

// The highlight attributes of a text object, as "Hilight attributes" edits them.
struct TfrHighlightAttributes {
    Integer FontColor = 0;
    Integer FillColor = 0xFFFFFF;
    Word FontStyle = 2; // report style code: 1 italic, 2 bold, 4 underline
    AnsiString Condition;
};
// The small editors' "Hilight attributes" dialog: true after OK.
extern std::function<bool(TfrDesignerForm*, TfrHighlightAttributes& Attributes)> frHighlightDialog;
// The colour picker is told the colour of the button that opens it.
extern std::function<void(TWinControl* Picker, Integer Color)> frPickerShowColor;

// The colour button whose tool has Tag (5, 17, 19); null for another.
TfrSpeedButton* frColorButton(TfrDesignerForm* Designer, Integer Tag);
void frSetColorGlyph(TfrDesignerForm* Designer, TfrSpeedButton* Button, Integer Color);
// The colour a button's glyph shows; 0x1FFFFFFF for none.
Integer frGlyphColor(TfrSpeedButton* Button);

// The tool of a control's tag applied to the selection. Raises
// EConvertError, changing nothing and recording no undo step, when the size
// or frame width is no number.
void frRunFormatTool(TfrDesignerForm* Designer, Integer Tag);
// The bars show the selection's attributes.
void frToolBarsFollow(TfrDesignerForm* Designer);
// A colour button pressed: the picker opens below it (or closes).
void frColorButtonDown(TfrDesignerForm* Designer, TfrSpeedButton* Button);
// The picker chose Color: LastColorButton shows it and its tool runs.
void frColorChosen(TfrDesignerForm* Designer, Integer Color);
// StB1: the line-style panel opens below it (or closes).
void frLineStyleDown(TfrDesignerForm* Designer);
// HlB1: the highlight of the object at TopSelected, given to the selection.
void frHighlightCommand(TfrDesignerForm* Designer);

// Objects ordered by x (or y) value; among equal values the one later in
// Objects comes first.
std::vector<TfrView*> frOrderedBy(const std::vector<TfrView*>& Objects, bool ByY);
// Align1 .. Align10 (Index 1 .. 10).
void frAlignCommand(TfrDesignerForm* Designer, Integer Index);

// The bars' controls get their handlers and the combos their lists.
void frBindFormatTools(TfrDesignerForm* Designer);
