// The XML form of a report template (".fr3", written only): every page and
// object is one element on its own line, the object and page scripts become
// event procedures of the report's script text.
//
// Document (lines end with CR LF; UTF-8, the 8-bit texts converted):
//   <?xml version="1.0" encoding="utf-8"?>
//   <TfrxReport ScriptLanguage= ScriptText.text= Propdata= ReportOptions.* >
//   per page: <TfrxReportPage .../> when empty, else <TfrxReportPage ...>,
//     one element per object (<TfrxMemoView .../> ...), </TfrxReportPage>
//     (dialog pages: TfrxDialogPage)
//   </TfrxReport>
// Attribute values pass through EscapeXmlCharacters: CR, LF, '"', '<', '>'
// and '&' as numeric references, characters XML cannot carry left out.
// Paper sizes and margins in millimetres: round(px / 3.77953 x 1.0477...),
// halves to even; object bounds in report pixels, a report page's objects
// moved left by the page's left margin.
//
// Propdata of the report (component streaming format, as hexadecimal):
//   "Datasets" 14 { 1 "DataSet" 13 "DataSetName" <string> 0 }* 0
//   "Variables" 14 { 1 "Name" <string> "Value" <string> 0 }* 0
#pragma once

#include "report/engine/Forward.h"

#include "platform/rtl/Types.h"

class TStream;
class TStrings;

// The whole document into Stream.
void WriteFR3Report(TfrReport* Report, TStream* Stream);

// Report pixels as whole millimetres of the document.
Integer frPixelsToFR3Millimetres(Integer Pixels);
// The script text of the report element for these pages' scripts.
void frFR3ScriptText(TfrReport* Report, TStrings* Lines);

// What the elements are written with (8-bit text; the document is
// converted as a whole when complete).
void frWriteFR3Text(TStream* Stream, const AnsiString& Text);
// One blank, Name, '=', the escaped value in double quotes.
void frWriteFR3Attribute(TStream* Stream, const AnsiString& Name, const AnsiString& Value);
void frWriteFR3Attribute(TStream* Stream, const AnsiString& Name, Integer Value);
// DataSet and DataField when the first memo line names a data set's field.
void frWriteFR3DataBinding(TfrView* View, TStream* Stream);
