// The text editors' share of the editor painting routines: text margins
// and rectangles, measuring the size a text needs, and painting a text
// editor's background, text and focus.
#pragma once

#include "platform/rtl/Alignment.h"
#include "platform/rtl/Types.h"
#include "platform/win/DrawDefs.h"

class TcxCanvas;
class TcxCustomEditViewData;
class TcxCustomTextEditViewData;
class TcxCustomTextEditViewInfo;
struct TcxEditSizeProperties;

// Horizontal (cx) and vertical (cy) content margins of a text editor.
void GetTextEditContentMargins(TcxCustomEditViewData* AViewData, TSize& AMargins);
// Text margins (left, top, right, bottom) for the alignment, mode and style.
void GetTextEditTextMargins(TcxCustomTextEditViewData* AViewData, TRect& R);
// The common part of a calculation, then the text rectangle as below.
void CalculateTextAreaRect(TcxCustomTextEditViewData* AViewData, TcxCustomTextEditViewInfo* AViewInfo);
// TextRect := the client rectangle less the text margins.
void CalculateEditTextRect(TcxCustomTextEditViewData* AViewData, TcxCustomTextEditViewInfo* AViewInfo);
// The size AText needs in the style's font with the text flags AFlags.
void CalculateTextEditSize(TcxCanvas* ACanvas, TcxCustomTextEditViewData* AViewData, const AnsiString& AText,
                           TSize& ASize, bool AAddMargin, const TcxEditSizeProperties& ASizeProperties,
                           int AFlags);
// A cell that grows to its text wraps it when it needs more than one row.
void AdjustTextEditDrawFlags(TcxCanvas* ACanvas, TcxCustomTextEditViewData* AViewData,
                             TcxCustomTextEditViewInfo* AViewInfo);
void DrawTextEdit(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
// The text in the view info's font and colour (the highlight text colour
// when the selection is inverted), laid out once, with its selection.
void DrawTextEditText(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
// The same for a memo, always in its text colour.
void DrawMemoText(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
// Lays out the view info's text once (until the text or rectangle changes).
void LayoutEditTextRows(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
void DrawEditTextRows(TcxCanvas* ACanvas, TcxCustomTextEditViewInfo* AViewInfo);
